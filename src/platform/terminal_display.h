// The display used when standard output is a terminal: the grid drawn with
// ECMA-48/xterm sequences (CUP, SGR, DECTCEM, DECAWM), from the terminal's
// top-left, no alternate screen. Only cells that differ from what the
// terminal shows are sent, each with explicit colours; a scroll is a line
// feed on the bottom row, so scrolled rows enter the terminal's scrollback.
// Each present (with the scrolls before it) is one buffer and one write().
// Autowrap is off from the first present until close. The terminal modes
// (termios) belong to the keyboard, not to this class.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/transcript_display.h"

namespace xtaldiv {

// A terminal's size in character cells.
struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

// The size the terminal on `fd` reports (TIOCGWINSZ); none when it reports
// none or a zero size.
std::optional<TerminalSize> query_terminal_size(int fd);

class TerminalDisplay final : public Display {
public:
    // The size comes from the terminal; `fallback` is used when it reports
    // none (a hook for COLUMNS and LINES); 80 x 25 when neither is known.
    explicit TerminalDisplay(int fd, std::optional<TerminalSize> fallback = std::nullopt);

    // Width 80 when the terminal has at least 80 columns, else 40; the
    // terminal's rows; the cursor taken as standing at the top-left.
    DisplayFacts facts() override;
    // Draws what changed, then scrolls the terminal with a line feed on the
    // bottom row; the new bottom row counts as unknown.
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView& screen) override;
    // Colours reset, cursor visible on the console's cursor cell, autowrap
    // on, then CR LF.
    void close(const ScreenView& screen) override;

    TerminalSize size() const { return size_; }

private:
    struct Shown {
        Cell cell;
        bool known = false;
    };

    void begin(const ScreenView& screen);
    void draw_changes(const ScreenView& screen);
    bool redraw_gap(const ScreenView& screen, int column, int row);
    void go_to(const ScreenView& screen, int column, int row);
    void move_cursor(int column, int row);
    void set_attribute(std::uint8_t attr);
    void flush();

    FdWriter out_;
    TerminalSize size_;
    std::string buffer_;
    std::vector<Shown> shown_;  // what the terminal shows, per console cell
    int shown_width_ = 0;
    bool started_ = false;
    // The terminal's state as far as this class knows it.
    bool cursor_known_ = false;
    int cursor_column_ = 1;
    int cursor_row_ = 1;
    std::optional<std::uint8_t> attribute_;  // SGR in force, within one refresh
    std::optional<bool> cursor_visible_;
};

}  // namespace xtaldiv
