// What the terminal display (terminal_display.h) needs of the system it runs
// on, so that one display serves every system: the screen's modes entered
// and left (ScreenModes; POSIX's TerminalSession also keeps what a fatal
// signal puts back, the Windows console's session its console modes), and
// the stop-and-continue protocol (TerminalClient).
#pragma once
#include <string_view>

#include "platform/output_buffer.h"

namespace xtaldiv {

// A part of the program that holds the terminal in a state of its own.
class TerminalClient {
public:
    virtual ~TerminalClient() = default;
    // Before the process stops: leave the terminal as it was found.
    virtual void suspend() = 0;
    // After the process has been continued: take the terminal over again.
    virtual void resume() = 0;
    // The terminal's size has changed.
    virtual void resized() {}
};

// The screen's modes: autowrap off while the program draws, unless the
// terminal defers a wrap to the next glyph; colours reset, cursor shown and
// autowrap on when the screen is given back. This base only appends the
// bytes.
class ScreenModes {
public:
    // Autowrap off; not needed where the terminal defers a wrap (see
    // TerminalCapabilities::deferred_wrap) and the display never writes a
    // glyph after one in the last column without a cursor motion between.
    static constexpr std::string_view screen_entry = "\x1b[?7l";
    static constexpr std::string_view screen_exit = "\x1b[0m\x1b[?25h\x1b[?7h";

    virtual ~ScreenModes() = default;
    // Appends the bytes that enter the screen's modes to `out` (none with
    // `wrap_deferred`); `fd` is where they are written.
    virtual void enter_screen([[maybe_unused]] int fd, OutputBuffer& out, bool wrap_deferred = false) {
        if (!wrap_deferred) out += screen_entry;
    }
    // Appends the bytes that leave them.
    virtual void leave_screen(OutputBuffer& out) const { out += screen_exit; }
    // The bytes of leave_screen are written: the screen is as it was found.
    virtual void given_back() {}
};

}  // namespace xtaldiv
