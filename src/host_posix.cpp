// The program on a POSIX system: picks the display and keyboard for what
// standard output and input are (terminal, terminal without cursor control,
// pipe), installs the break and job-control signals and runs the frame.
// With keys from a terminal and standard output elsewhere (`xtaldiv | tee
// log`), the screen is drawn on the controlling terminal (/dev/tty) and the
// transcript still goes to standard output. A terminal display takes its
// size from COLUMNS and LINES when the terminal reports none, and shows its
// colours in the mode chosen from NO_COLOR, XTALDIV_COLORS, COLORTERM and
// terminfo.
#include "host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/posix/descriptors.h"
#include "platform/posix/emergency_restore.h"
#include "platform/posix/job_control.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_keyboard.h"
#include "platform/posix/terminal_session.h"
#include "platform/posix/terminfo.h"
#include "platform/screen_with_transcript.h"
#include "platform/stream_keyboard.h"
#include "platform/teletype_display.h"
#include "platform/terminal_display.h"
#include "platform/transcript_display.h"

extern char** environ;

namespace xtaldiv {

namespace {

// Whether a terminal can place the cursor: TERM is set and not "dumb".
bool cursor_control_term() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// A descriptor opened here and closed at the end; -1 for none.
class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0) close(fd_);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The controlling terminal, opened to draw on; -1 when there is none. Its
// descriptor is above the standard streams: a closed standard output stays
// closed (and its writes fail as they would without the terminal).
int open_controlling_terminal() { return above_standard_streams(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)); }

// How the transcript goes out beside a screen: the reader of a pipe or a
// socket (tee, say) may write to the terminal the screen is drawn on, so
// there it is written at the end; elsewhere (a file) as it goes.
ScreenWithTranscript::Lines transcript_lines(int fd) {
    struct stat status {};
    const bool pipe = fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
    return pipe ? ScreenWithTranscript::Lines::at_the_end : ScreenWithTranscript::Lines::as_it_goes;
}

// The displays for where the screen and the transcript go: on `screen_fd`
// a terminal display (`screen_on_terminal`) or a teletype (another
// terminal), on standard output the transcript (`transcript`), and the two
// joined when there are both.
struct HostDisplays {
    std::unique_ptr<Display> screen;
    std::unique_ptr<Display> lines;
    std::unique_ptr<ScreenWithTranscript> both;
    TerminalDisplay* terminal = nullptr;  // the screen, when it is a terminal display
    Display& shown() { return both ? *both : screen ? *screen : *lines; }
};

HostDisplays open_displays(int screen_fd, bool screen_is_terminal, bool screen_on_terminal, bool transcript,
                           BreakRequest& break_request) {
    HostDisplays displays;
    if (screen_on_terminal) {
        TerminalCapabilities capabilities = read_terminal_capabilities(std::getenv("TERM"));
        // A size the terminal does not report (COLUMNS and LINES, or 80 x 25)
        // may be wider than it is: autowrap then stays off, so a row drawn past
        // the real last column is cut there instead of wrapping and scrolling.
        if (!query_terminal_size(screen_fd)) capabilities.deferred_wrap = false;
        auto terminal = std::make_unique<TerminalDisplay>(
            screen_fd, size_from_environment(std::getenv("COLUMNS"), std::getenv("LINES")),
            colour_mode_of_process(capabilities.colours), capabilities);
        terminal->never_block_after(break_request.signal_mark());
        displays.terminal = terminal.get();
        displays.screen = std::move(terminal);
    } else if (screen_is_terminal) {
        const TerminalSize size =
            terminal_size(screen_fd, size_from_environment(std::getenv("COLUMNS"), std::getenv("LINES")));
        auto teletype = std::make_unique<TeletypeDisplay>(screen_fd, size.columns, size.rows);
        teletype->never_block_after(break_request.signal_mark());
        displays.screen = std::move(teletype);
    }
    if (transcript) {
        // A reader that has gone away ends the program as the break key does:
        // nothing more can be shown, and endless input would otherwise run on.
        auto text = std::make_unique<TranscriptDisplay>(STDOUT_FILENO, &break_request.flag());
        text->never_block_after(break_request.signal_mark());
        displays.lines = std::move(text);
    }
    if (displays.screen && displays.lines) {
        displays.both =
            std::make_unique<ScreenWithTranscript>(*displays.screen, *displays.lines, transcript_lines(STDOUT_FILENO));
    }
    return displays;
}

// The keyboard on standard input, woken by the job-control signals.
template <typename KeyboardType>
std::unique_ptr<Keyboard> open_keyboard(const JobSignalFlags& job_flags) {
    auto keyboard = std::make_unique<KeyboardType>(STDIN_FILENO);
    keyboard->wake_on(job_flags);
    return keyboard;
}

}  // namespace

const char* const* host_environment() { return environ; }

int run_on_host(const MachineProfile& profile, FailureText& failure) {
    // The break request is clear from here on; a break signal, from the
    // moment its handler exists, is kept through start-up (BreakRequest).
    BreakRequest break_request;
    BreakSignals signals(break_request.flag(), &break_request.signal_mark());
    // Every other signal that would end the process puts the terminal back first.
    EmergencyRestore emergency;
    JobSignalFlags job_flags;
    JobControl job(job_flags);
    const bool keys_from_terminal = isatty(STDIN_FILENO) != 0;
    const bool transcript = isatty(STDOUT_FILENO) == 0;
    // Keys from a terminal, output elsewhere: the screen goes to the
    // controlling terminal, where one can be opened.
    const OwnedFd controlling(keys_from_terminal && transcript ? open_controlling_terminal() : -1);
    const int screen_fd = controlling.fd() >= 0 ? controlling.fd() : STDOUT_FILENO;
    // Each descriptor is asked once whether it is a terminal, so every
    // choice below sees the same answer: a screen, a transcript, or both.
    const bool screen_is_terminal = screen_fd == STDOUT_FILENO ? !transcript : isatty(screen_fd) != 0;
    const bool screen_on_terminal = screen_is_terminal && cursor_control_term();
    // Without a terminal the signals keep their default actions: a stop
    // then needs no terminal handling and must not wait for a key. With one,
    // they are caught before its modes change, so no stop finds them changed.
    std::optional<JobSignals> job_signals;
    if (keys_from_terminal || screen_on_terminal) job_signals.emplace(job_flags);
    // The displays first: what can fail before the program's own ending
    // exists (the terminal database, the size) is done before the
    // terminal's modes change.
    HostDisplays displays = open_displays(screen_fd, screen_is_terminal, screen_on_terminal, transcript, break_request);
    Display& display = displays.shown();

    // The terminal's modes, entered and left in one place: raw mode from
    // here on when the keys come from a terminal (else, on a terminal drawn
    // with cursor control, whose stops are then serviced, output processing
    // off), and back on every way out.
    TerminalSession session(keys_from_terminal ? STDIN_FILENO : -1, &emergency, screen_on_terminal ? screen_fd : -1);
    // Keys from a terminal left in the shell's modes would come a line at
    // a time and be echoed by the terminal itself: the program ends instead.
    if (keys_from_terminal && !session.raw_mode()) {
        throw std::system_error(session.mode_error(), std::generic_category(), "cannot set the terminal's modes");
    }
    if (displays.terminal != nullptr) {
        displays.terminal->set_session(session);
        session.attach_screen(*displays.terminal);
    }
    // The keyboard's modes back before the transcript goes out: its reader
    // (tee) may copy it to this terminal.
    if (displays.both) displays.both->after_screen_closed([&session] { session.leave_raw_mode(); });

    std::unique_ptr<Keyboard> keyboard =
        keys_from_terminal ? open_keyboard<TerminalKeyboard>(job_flags) : open_keyboard<StreamKeyboard>(job_flags);
    keyboard->set_flush_before_wait([&display] { display.before_wait(); });
    if (job_signals) job.attach(session);
    // Without the job-control signals caught no flag is ever set, so a
    // service at each look would find nothing to do: the keyboard is then
    // used as it is.
    JobControlledKeyboard controlled(*keyboard, job);
    Keyboard& keys = job_signals ? static_cast<Keyboard&>(controlled) : *keyboard;

    return run_program(display, keys, break_request, profile, &failure);
}

}  // namespace xtaldiv
