// The console put back when the process is about to die of a fault the
// program does not handle (an access violation, a stack overflow, abort()).
// While a ConsoleEmergency lives, the process's unhandled-exception filter
// and its SIGABRT handler set the kept input mode, the kept output mode and
// code page (for a console drawn with sequences, after the bytes that reset
// the colours, show the cursor and turn autowrap on) and the kept
// cursor shape and colours, each if kept, and then let the process end as it would have:
// the filter hands the fault on to the one before it (or the system's
// report), abort() goes on to end the process. The destructor puts the
// previous filter and handler back and forgets what was kept.
//
// Whoever changes the console keeps what undoes it, and forgets it once the
// console is as it was found (the keyboard its saved input mode, the
// display the cursor and colours it found, the console terminal its output
// mode and code page).
#pragma once
#include <windows.h>

namespace xtaldiv {

class ConsoleEmergency {
public:
    ConsoleEmergency();
    ~ConsoleEmergency();
    ConsoleEmergency(const ConsoleEmergency&) = delete;
    ConsoleEmergency& operator=(const ConsoleEmergency&) = delete;

    void keep_input_mode(HANDLE input, DWORD mode) noexcept;
    void forget_input_mode() noexcept;
    void keep_output(HANDLE output, DWORD mode, UINT code_page, bool sequences) noexcept;
    void forget_output() noexcept;
    void keep_cursor(HANDLE output, const CONSOLE_CURSOR_INFO& cursor, WORD attributes) noexcept;
    void forget_cursor() noexcept;

private:
    LPTOP_LEVEL_EXCEPTION_FILTER previous_filter_;
    void (*previous_abort_)(int);
};

}  // namespace xtaldiv
