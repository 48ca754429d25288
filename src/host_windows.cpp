// The program on Windows: the console in place of the terminal. Installs the
// break key (console control events), picks the display and keyboard for
// what standard output and input are (a console, or a pipe or file) and
// runs the frame. A console that takes virtual-terminal output is drawn by
// the terminal display, as a terminal is on POSIX; one that refuses it (or
// any, with XTALDIV_CONSOLE_CELLS set and not empty) by the cell display. Pipes and files are read and written in binary mode
// (main), so the keys and the transcript are byte for byte those of POSIX.
#include "host.h"

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/standard_streams.h"
#include "platform/stream_keyboard.h"
#include "platform/terminal_display.h"
#include "platform/transcript_display.h"
#include "platform/windows/console_break.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_emergency.h"
#include "platform/windows/console_keyboard.h"
#include "platform/windows/console_terminal.h"

namespace xtaldiv {

namespace {

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

bool cells_forced() {
    const char* value = std::getenv("XTALDIV_CONSOLE_CELLS");
    return value != nullptr && *value != '\0';
}

}  // namespace

const char* const* host_environment() { return _environ; }

int run_on_host(const MachineProfile& profile, FailureText& failure) {
    BreakRequest break_request;
    // First in, last out: a closing window waits until the console is restored.
    ConsoleBreak console_break(break_request.flag());
    // A fault that would end the process puts the console back first.
    ConsoleEmergency emergency;

    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    std::unique_ptr<Keyboard> keyboard;
    if (is_console(input)) {
        keyboard = std::make_unique<ConsoleKeyboard>(input, console_break.wake_event(), &emergency);
        console_break.keys_from(input);
    } else {
        keyboard = std::make_unique<StreamKeyboard>(standard_input);
    }
    // The console's output mode and code page, held while the terminal
    // display draws; put back after it has closed.
    std::optional<ConsoleTerminal> console_terminal;
    std::unique_ptr<Display> display;
    if (is_console(output) && !cells_forced()) console_terminal.emplace(output, &emergency);
    if (console_terminal && console_terminal->accepted()) {
        const char* wt_session = std::getenv("WT_SESSION");
        auto terminal = std::make_unique<TerminalDisplay>(
            standard_output, std::nullopt,
            console_colour_mode(std::getenv("NO_COLOR"), std::getenv("XTALDIV_COLORS"), wt_session),
            console_terminal_capabilities(wt_session));
        terminal->set_session(*console_terminal);
        display = std::move(terminal);
    } else if (is_console(output)) {
        display = std::make_unique<ConsoleDisplay>(output, &emergency);
    } else {
        // A reader that has gone away ends the program as the break key does.
        display = std::make_unique<TranscriptDisplay>(standard_output, &break_request.flag());
    }
    keyboard->set_flush_before_wait([&shown = *display] { shown.before_wait(); });

    const int code = run_program(*display, *keyboard, break_request, profile, &failure);
    // The keyboard puts the input mode back after the display has been
    // closed, the console terminal the output mode.
    console_break.keys_from(nullptr);
    keyboard.reset();
    display.reset();
    console_terminal.reset();
    console_break.done();
    return code;
}

}  // namespace xtaldiv
