// The display used when standard output is a terminal: the grid drawn with
// ECMA-48/xterm sequences (CUP, SGR, DECTCEM, DECAWM), from the terminal's
// top-left, no alternate screen. Only cells that differ from what the
// terminal shows are sent, each with explicit colours; a scroll is a line
// feed on the bottom row, so scrolled rows enter the terminal's scrollback.
// Each present (with the scrolls before it) is one buffer and one write().
// Autowrap is off from the first present until close. The terminal modes
// (termios) belong to the keyboard, not to this class.
//
// The console's geometry is fixed at start; the terminal's size may change
// later (resized()). Only the cells inside both the grid and the terminal
// are drawn, from the top-left; when the terminal is shorter than the grid a
// scroll is a line feed on the terminal's bottom row, when it is taller the
// changed rows are drawn again instead.
//
// As a TerminalClient: suspend() leaves the terminal as close() does, but
// without the line end; resume() and resized() take the terminal's size
// again and repaint the whole grid and the cursor, each in one write. With a
// JobControl set, present() services pending job-control flags first (a stop
// there writes what the scrolls before it buffered with the restore, stops,
// and the repaint then draws this present's screen).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/posix/job_control.h"
#include "platform/fd_writer.h"

namespace xtaldiv {

// A terminal's size in character cells.
struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

// The size the terminal on `fd` reports (TIOCGWINSZ); none when it reports
// none or a zero size.
std::optional<TerminalSize> query_terminal_size(int fd);

// The size that the COLUMNS and LINES variables give (each a decimal number
// from 1 to 9999; a missing or other value counts as unset): none when both
// are unset, else the unset one as in 80 x 25.
std::optional<TerminalSize> size_from_environment(const char* columns, const char* lines);

// The size the terminal on `fd` reports, else `fallback` (when both parts
// are positive), else 80 x 25.
TerminalSize terminal_size(int fd, std::optional<TerminalSize> fallback);

// colour: SGR colours on every cell. monochrome (NO_COLOR): no colour at
// all; foreground 8 to 15 bold, blink as blink.
enum class ColourMode { colour, monochrome };

// monochrome when the NO_COLOR variable is set and not empty.
ColourMode colour_mode_from_environment(const char* no_color);

class TerminalDisplay final : public Display, public TerminalClient {
public:
    // The size comes from the terminal; `fallback` is used when it reports
    // none (a hook for COLUMNS and LINES); 80 x 25 when neither is known.
    explicit TerminalDisplay(int fd, std::optional<TerminalSize> fallback = std::nullopt,
                             ColourMode colours = ColourMode::colour);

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

    void suspend() override;
    void resume() override { resized(); }
    // Takes the size the terminal now reports (the old one when it reports
    // none) and repaints.
    void resized() override;
    // Follows a terminal of `size` (ignored unless both parts are positive):
    // the grid and the cursor repainted, clipped to it.
    void set_size(TerminalSize size);

    // Job-control flags pending at a present are serviced there.
    void set_job_control(JobControl* job) { job_ = job; }

    TerminalSize size() const { return size_; }

private:
    struct Shown {
        Cell cell;
        bool known = false;
    };

    void begin(const ScreenView& screen);
    void remember(const ScreenView& screen);
    void repaint();
    std::uint8_t look(std::uint8_t attr) const;
    int visible_rows(const ScreenView& screen) const;
    void show_cursor_cell(const ScreenView& screen);
    void draw_changes(const ScreenView& screen);
    bool redraw_gap(const ScreenView& screen, int column, int row);
    void go_to(const ScreenView& screen, int column, int row);
    void move_cursor(int column, int row);
    void set_attribute(std::uint8_t attr);
    void flush();

    int fd_;
    FdWriter out_;
    TerminalSize size_;
    ColourMode colours_;
    JobControl* job_ = nullptr;
    bool closed_ = false;
    // The last screen presented, for repainting it whole.
    std::vector<Cell> last_cells_;
    ScreenView last_;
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
