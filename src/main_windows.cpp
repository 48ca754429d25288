// xtaldiv on Windows: start-up as on POSIX, with the console in place of the
// terminal. Reads the options, runs the start-up checks, installs the break
// key (console control events), picks the display and keyboard for what
// standard output and input are (a console, or a pipe or file) and runs the
// frame. Pipes and files are read and written in binary mode, so the keys and
// the transcript are byte for byte those of POSIX.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "frame/program.h"
#include "frame/start_up.h"
#include "platform/fd_writer.h"
#include "platform/stream_keyboard.h"
#include "platform/transcript_display.h"
#include "platform/windows/console_break.h"
#include "platform/windows/console_display.h"
#include "platform/windows/console_keyboard.h"

namespace {

using namespace xtaldiv;

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

void write_all(int fd, std::string_view text) { FdWriter(fd).write(text); }

}  // namespace

int main() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);

    const PlatformServices platform = host_platform();
    const MachineProfile profile = detect_machine(_environ, platform);
    if (const auto message = failed_check(ProgramRequirements{}, profile, platform)) {
        write_all(1, *message);
        return exit_normal;
    }

    BreakRequest break_request;
    // First in, last out: a closing window waits until the console is restored.
    ConsoleBreak console_break(break_request.flag());

    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    std::unique_ptr<Keyboard> keyboard;
    if (is_console(input)) {
        keyboard = std::make_unique<ConsoleKeyboard>(input, console_break.wake_event());
        console_break.keys_from(input);
    } else {
        keyboard = std::make_unique<StreamKeyboard>(0);
    }
    std::unique_ptr<Display> display;
    if (is_console(output)) {
        display = std::make_unique<ConsoleDisplay>(output);
    } else {
        // A reader that has gone away ends the program as the break key does.
        display = std::make_unique<TranscriptDisplay>(1, &break_request.flag());
    }

    std::string failure;
    const int code = run_program(*display, *keyboard, break_request, profile, &failure);
    // The keyboard puts the input mode back after the display has been closed.
    console_break.keys_from(nullptr);
    keyboard.reset();
    console_break.done();
    if (code != exit_normal) write_all(2, "xtaldiv: internal failure: " + failure + "\n");
    return code;
}
