// The program on Windows: the console in place of the terminal. Installs the
// break key (console control events), picks the display and keyboard for
// what standard output and input are (a console, or a pipe or file) and
// runs the frame. Pipes and files are read and written in binary mode
// (main), so the keys and the transcript are byte for byte those of POSIX.
#include "host.h"

#include <windows.h>

#include <cstdlib>
#include <memory>

#include "platform/standard_streams.h"
#include "platform/stream_keyboard.h"
#include "platform/transcript_display.h"
#include "platform/windows/console_break.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_emergency.h"
#include "platform/windows/console_keyboard.h"

namespace xtaldiv {

namespace {

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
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
    std::unique_ptr<Display> display;
    if (is_console(output)) {
        display = std::make_unique<ConsoleDisplay>(output, &emergency);
    } else {
        // A reader that has gone away ends the program as the break key does.
        display = std::make_unique<TranscriptDisplay>(standard_output, &break_request.flag());
    }
    keyboard->set_flush_before_wait([&shown = *display] { shown.before_wait(); });

    const int code = run_program(*display, *keyboard, break_request, profile, &failure);
    // The keyboard puts the input mode back after the display has been closed.
    console_break.keys_from(nullptr);
    keyboard.reset();
    console_break.done();
    return code;
}

}  // namespace xtaldiv
