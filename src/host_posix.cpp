// The program on a POSIX system: picks the display and keyboard for what
// standard output and input are (terminal, terminal without cursor control,
// pipe), installs the break and job-control signals and runs the frame. A
// terminal display takes its size from COLUMNS and LINES when the terminal
// reports none, and shows its colours in the mode chosen from NO_COLOR,
// XTALDIV_COLORS, COLORTERM and terminfo.
#include "host.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/posix/emergency_restore.h"
#include "platform/posix/job_control.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_keyboard.h"
#include "platform/posix/terminal_session.h"
#include "platform/posix/terminfo.h"
#include "platform/stream_keyboard.h"
#include "platform/teletype_display.h"
#include "platform/terminal_display.h"
#include "platform/transcript_display.h"

extern char** environ;

namespace xtaldiv {

namespace {

// A terminal that can place the cursor: a tty whose TERM is set and not "dumb".
bool drawable_terminal(int fd) {
    if (!isatty(fd)) return false;
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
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
    const bool screen_on_terminal = drawable_terminal(STDOUT_FILENO);
    // Without a terminal the signals keep their default actions: a stop
    // then needs no terminal handling and must not wait for a key. With one,
    // they are caught before its modes change, so no stop finds them changed.
    std::optional<JobSignals> job_signals;
    if (keys_from_terminal || screen_on_terminal) job_signals.emplace(job_flags);

    // The display first: what can fail before the program's own ending
    // exists (the terminal database, the size) is done before the
    // terminal's modes change.
    std::unique_ptr<Display> display;
    TerminalDisplay* terminal_display = nullptr;
    if (screen_on_terminal) {
        TerminalCapabilities capabilities = read_terminal_capabilities(std::getenv("TERM"), STDOUT_FILENO);
        // A size the terminal does not report (COLUMNS and LINES, or 80 x 25)
        // may be wider than it is: autowrap then stays off, so a row drawn past
        // the real last column is cut there instead of wrapping and scrolling.
        if (!query_terminal_size(STDOUT_FILENO)) capabilities.deferred_wrap = false;
        auto terminal = std::make_unique<TerminalDisplay>(
            STDOUT_FILENO, size_from_environment(std::getenv("COLUMNS"), std::getenv("LINES")),
            colour_mode_of_process(capabilities.colours), capabilities);
        terminal->never_block_after(break_request.signal_mark());
        terminal_display = terminal.get();
        display = std::move(terminal);
    } else if (isatty(STDOUT_FILENO)) {
        const TerminalSize size =
            terminal_size(STDOUT_FILENO, size_from_environment(std::getenv("COLUMNS"), std::getenv("LINES")));
        auto teletype = std::make_unique<TeletypeDisplay>(STDOUT_FILENO, size.columns, size.rows);
        teletype->never_block_after(break_request.signal_mark());
        display = std::move(teletype);
    } else {
        // A reader that has gone away ends the program as the break key does:
        // nothing more can be shown, and endless input would otherwise run on.
        auto transcript = std::make_unique<TranscriptDisplay>(STDOUT_FILENO, &break_request.flag());
        transcript->never_block_after(break_request.signal_mark());
        display = std::move(transcript);
    }

    // The terminal's modes, entered and left in one place: raw mode from
    // here on when the keys come from a terminal (else, on a terminal drawn
    // with cursor control, whose stops are then serviced, output processing
    // off), and back on every way out.
    TerminalSession session(keys_from_terminal ? STDIN_FILENO : -1, &emergency,
                            screen_on_terminal ? STDOUT_FILENO : -1);
    // Keys from a terminal left in the shell's modes would come a line at
    // a time and be echoed by the terminal itself: the program ends instead.
    if (keys_from_terminal && !session.raw_mode()) {
        throw std::system_error(session.mode_error(), std::generic_category(), "cannot set the terminal's modes");
    }
    if (terminal_display != nullptr) {
        terminal_display->set_session(session);
        session.attach_screen(*terminal_display);
    }

    std::unique_ptr<Keyboard> keyboard;
    if (keys_from_terminal) {
        auto terminal = std::make_unique<TerminalKeyboard>(STDIN_FILENO);
        terminal->wake_on(job_flags);
        keyboard = std::move(terminal);
    } else {
        auto stream = std::make_unique<StreamKeyboard>(STDIN_FILENO);
        stream->wake_on(job_flags);
        keyboard = std::move(stream);
    }
    keyboard->set_flush_before_wait([&shown = *display] { shown.before_wait(); });
    if (job_signals) job.attach(session);
    JobControlledKeyboard keys(*keyboard, job);

    return run_program(*display, keys, break_request, profile, &failure);
}

}  // namespace xtaldiv
