// The display used when standard output is a terminal: the grid drawn with
// ECMA-48/xterm sequences from the terminal's top-left, no alternate screen.
// Only the cells of changed rows that differ from what the terminal shows
// are sent (how, and why, is told in terminal_display.cpp). Output is
// collected and written by flush() (before each wait for a key), at a stop,
// a repaint or close, and whenever it passes flush_bound bytes.
//
// The console's geometry is fixed at start; the terminal's size may change
// later: only the cells inside both are drawn, and a terminal shorter than
// the grid shows the rows around the cursor, so the line being typed stays
// in sight. As the session's screen,
// suspend() leaves the terminal as close() does but without the line end;
// resume() and resized() take the terminal's size again and repaint the
// whole grid and the cursor. The screen's modes are entered and left
// through the system's session (terminal_host.h: POSIX's TerminalSession,
// which also holds the keyboard's; the Windows console's ConsoleTerminal).
#pragma once
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/fd_writer.h"
#include "platform/output_buffer.h"
#include "platform/sgr_encoder.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_host.h"

namespace xtaldiv {

// A terminal's size in character cells.
struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

// The size the terminal on `fd` reports (POSIX: TIOCGWINSZ; Windows: the
// console's window); none when it reports none or a zero size. Made per
// system.
std::optional<TerminalSize> query_terminal_size(int fd);

// The size that the COLUMNS and LINES variables give (each a decimal number
// from 1 to 9999; a missing or other value counts as unset): none when both
// are unset, else the unset one as in 80 x 25.
std::optional<TerminalSize> size_from_environment(const char* columns, const char* lines);

// The size the terminal on `fd` reports, else `fallback` (when both parts
// are positive), else 80 x 25.
TerminalSize terminal_size(int fd, std::optional<TerminalSize> fallback);

class TerminalDisplay final : public Display, public TerminalClient {
public:
    // Collected output is written once it reaches this many bytes.
    static constexpr std::size_t flush_bound = std::size_t{32} * 1024;

    // The size comes from the terminal; `fallback` is used when it reports
    // none (a hook for COLUMNS and LINES); 80 x 25 when neither is known.
    explicit TerminalDisplay(int fd, std::optional<TerminalSize> fallback = std::nullopt,
                             ColourMode colours = ColourMode::basic16, TerminalCapabilities capabilities = {});

    // Width 80 when the terminal has at least 80 columns, else 40; the
    // terminal's rows; the cursor taken as standing at the top-left.
    DisplayFacts facts() override;
    // Draws what changed, then scrolls the terminal with a line feed on the
    // bottom row.
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView& screen) override;
    void before_wait() override { flush(); }
    // Puts the cursor on the last present's cursor cell and writes out
    // what was collected.
    void flush();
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

    // The session whose screen modes this display enters and leaves (by
    // default the bytes alone).
    void set_session(ScreenModes& session) { session_ = &session; }
    // Once `flag` is set, output that cannot be written at once is dropped
    // (FdWriter::never_block_after).
    void never_block_after(const std::atomic<bool>& flag) { out_.never_block_after(flag); }

    TerminalSize size() const { return size_; }

private:
    // What the terminal shows in one cell, as far as this class knows it.
    struct Shown {
        Cell cell;
        bool known = false;
        // Blanked in cell's background (bce), cell a blank: no foreground.
        bool erased = false;
    };

    void begin(const ScreenView& screen);
    // `attr`'s look put in force (sgr_encoder.h).
    void set_look(std::uint8_t attr);
    // The session's screen modes entered (or entered again).
    void enter_screen();
    Shown* shown_row(int row);  // the row's first cell
    void forget_terminal();
    void repaint();
    void leave(const ScreenView& screen);
    int visible_rows(const ScreenView& screen) const;
    // The grid row on the terminal's last row shown.
    int last_shown_row(const ScreenView& screen) const { return window_ + visible_rows(screen); }
    // The window that keeps the screen's cursor row in sight, moved as
    // little as it can from where it is.
    int window_for(const ScreenView& screen) const;
    // The window moved to window_for: down by line feeds on the terminal's
    // bottom row, up by drawing it anew.
    void follow_cursor(const ScreenView& screen);
    int visible_columns(const ScreenView& screen) const;
    void show_cursor_cell(const ScreenView& screen);
    // Adds the screen's changes to those not drawn yet.
    void gather(const ScreenView& screen);
    // Rows first..last to be compared whole at the next drawing.
    void mark_whole(int first, int last, int width);
    // The window follows the cursor, then its changes are drawn.
    void draw_changes(const ScreenView& screen);
    // Draws the changes in the window's rows and drops those outside it.
    void draw_window(const ScreenView& screen);
    // The terminal shows `cell` already where it shows `drawn`; a blank over
    // an erased cell looks the same whatever its foreground.
    bool shows(const Shown& drawn, const Cell& cell) const {
        if (drawn.known && drawn.cell == cell) return true;
        return drawn.erased && cell.code == 32 && ((cell.attr ^ drawn.cell.attr) & background_mask_) == 0;
    }
    // The first column from `column` to `last` whose cell the terminal does
    // not show yet; last + 1 when there is none.
    int next_to_draw(const Cell* cells, const Shown* shown, int column, int last) const;
    void draw_cell(const ScreenView& screen, int column, int row, Shown& drawn);
    int draw_run(const Cell* cells, Shown* shown, int column, int last, bool blanks);
    // A code's glyph onto the output: all four bytes copied, its own kept.
    void append_glyph(std::uint8_t code) {
        const Utf8Glyph& glyph = cp437_utf8_glyphs[code];
        char* const at = buffer_.room(4);
        std::memcpy(at, glyph.bytes, 4);
        buffer_.added(at + glyph.size);
    }
    int blank_run(const ScreenView& screen, int column, int last, int row, const Shown* shown, int& scanned) const;
    void erase_cells(const ScreenView& screen, int column, int row, int count);
    void scroll_terminal(const ScreenView& screen);
    static void fill_shown(Shown* shown, int count, Shown value);
    struct Motion;  // a cursor motion put together, before it is chosen
    static int fewest_along(int from, int to);
    void along_row(Motion& motion, const ScreenView& screen, int from, int to, int row) const;
    // The cursor to a cell, by the shortest motion (none when it is there).
    void go_to(const ScreenView& screen, int column, int row) {
        if (!row_known_ || !column_known_ || cursor_row_ != row || cursor_column_ != column)
            move_cursor(screen, column, row);
    }
    void move_cursor(const ScreenView& screen, int column, int row);
    void write_if_full();
    void write_out();

    int fd_;
    FdWriter out_;
    TerminalSize size_;
    SgrEncoder sgr_;
    std::uint8_t background_mask_;  // the attribute bits of a background shown
    TerminalCapabilities capabilities_;
    ScreenModes own_session_;
    ScreenModes* session_ = &own_session_;
    bool closed_ = false;
    bool presented_ = false;
    // The last screen presented (a view of the console's grid), for
    // repainting it whole.
    ScreenView last_;
    OutputBuffer buffer_{flush_bound + 4096};
    // What the terminal shows, per console cell, rows in ring order from
    // shown_top_.
    std::vector<Shown> shown_;
    int shown_width_ = 0;
    int shown_height_ = 0;
    int shown_top_ = 0;
    // Grid rows above the terminal's first row: a terminal shorter than the
    // grid shows rows window_ + 1 on, around the cursor (the window).
    int window_ = 0;
    // The changes not drawn yet.
    ChangedRows pending_;
    bool started_ = false;
    // The terminal's cursor as far as this class knows it: after a cell in
    // the terminal's last column the column is not known.
    bool row_known_ = false;
    bool column_known_ = false;
    int cursor_column_ = 1;
    int cursor_row_ = 1;
    std::optional<bool> cursor_visible_;
    // The last present's cursor cell is still to be shown (at flush()).
    bool cursor_due_ = false;
};

}  // namespace xtaldiv
