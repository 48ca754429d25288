// The Windows console as a terminal: where it takes virtual-terminal output
// (Windows 10 and later, Windows Terminal), the shared
// TerminalDisplay draws on it with ECMA-48 sequences and this class holds
// the console for it. Construction turns ENABLE_VIRTUAL_TERMINAL_PROCESSING
// and DISABLE_NEWLINE_AUTO_RETURN on for the output handle (a line feed
// only moves down; the display writes CR itself) and the output code page
// to UTF-8; a console that refuses the mode, or takes it but does not
// interpret the sequences (wine's), is left as it was (accepted() false: the
// cell display draws instead). Destruction puts back the output
// mode, the code page, the cursor's shape and visibility and the text
// colours exactly as found; with a ConsoleEmergency, a fatal fault
// meanwhile does the same (and resets the colours the sequences set).
#pragma once
#include <windows.h>

#include "platform/colour_mode.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_host.h"
#include "platform/windows/console_emergency.h"

namespace xtaldiv {

// What the console's virtual-terminal output gives the display: background
// colour erase and ECH; 256 colours (and true colour, below) where Windows
// Terminal runs (`wt_session`, WT_SESSION, set), else the 16 SGR colours.
// A wrap is never taken as deferred: autowrap is off while the program draws.
TerminalCapabilities console_terminal_capabilities(const char* wt_session);

// The colour mode as on POSIX (NO_COLOR, XTALDIV_COLORS), with Windows
// Terminal counting as a true-colour terminal.
ColourMode console_colour_mode(const char* no_color, const char* forced, const char* wt_session);

class ConsoleTerminal final : public ScreenModes {
public:
    explicit ConsoleTerminal(HANDLE output, ConsoleEmergency* emergency = nullptr);
    ~ConsoleTerminal() override;
    ConsoleTerminal(const ConsoleTerminal&) = delete;
    ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

    // The console draws virtual-terminal sequences.
    bool accepted() const { return accepted_; }

private:
    void restore();

    HANDLE output_;
    ConsoleEmergency* emergency_;
    bool accepted_ = false;
    DWORD saved_mode_ = 0;
    UINT saved_code_page_ = 0;
    CONSOLE_CURSOR_INFO saved_cursor_{};
    WORD saved_attributes_ = 0;
};

}  // namespace xtaldiv
