// The text console: a grid of CP437 cells with a TextAttribute each, the
// cursor (counted from 1; column 0 while a wrap is pending), wrapping and
// scrolling inside the window (the whole screen), clearing and colour.
// No byte has a control meaning; line ends come only from new_line.
// The grid is shown through a Display: before every scroll the display gets
// the grid about to scroll, and every public operation ends with exactly one
// present (none for a display that does not show them). Each of them carries
// the rows and columns changed since the one before, so that showing an
// operation costs what it changed; a display that shows no presents is given
// none (every cell counts as changed), and they are not kept for it. Each
// view also says, for every row, the columns outside which it is blank.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "frame/ending.h"
#include "platform/display.h"

namespace xtaldiv {

using TextAttribute = std::uint8_t;

class Console {
public:
    explicit Console(Display& display);
    Console(const Console&) = delete;  // its view points into it
    Console& operator=(const Console&) = delete;

    // Learns geometry and cursor from the display: width 40 for a 40-column
    // mode, else 80; height the reported rows (0 -> 25). Window = whole
    // screen, attribute 7, no pending wrap, cursor hidden.
    void initialise();

    // Area codes -1 (none) / 0 / 2: all blank, cursor top-left; 1: cursor
    // top-left only; 3: last row blank, cursor stays; others: nothing.
    // The program clears with none; the areas serve the replay tool and tests.
    void clear_window(int area = -1);
    // Parts applied in the order foreground (0..31, 16+ blinks), background
    // (0..15, taken mod 8), border (0..15); each is read as unsigned 16-bit.
    // A part out of range raises run-time error 5 at `position` (earlier
    // parts stay applied).
    void set_colour(std::optional<int> foreground, std::optional<int> background, std::optional<int> border,
                    ProgramPosition position);
    // set_colour with the foreground only.
    void set_foreground(int foreground, ProgramPosition position);
    // Text is bytes (CP437); every byte is a glyph. A text ending in the
    // bottom-right cell sets the pending wrap instead of scrolling.
    void write_text(std::string_view text);
    // `count` copies of one code, as write_text; count <= 0 does nothing.
    // Used by the replay tool and tests (the program writes texts only).
    void write_repeated(std::uint8_t code, int count);
    void new_line();
    // Spaces up to column ((n - 1) mod width) + 1 (n outside 1..256 counts
    // as 1), after a new line when the target is left of the cursor. A
    // pending wrap is resolved first.
    void move_to_column(int n);
    // A new line, presented, when `length` characters would pass the right
    // column but fit on one line; else nothing (the screen is as the last
    // operation presented it). During a pending wrap column() is 0, so only
    // a text longer than a whole line would qualify, and it is never moved.
    void ensure_room(int length) {
        if (column() + length - 1 > width_ && length <= width_) new_line();
    }
    // One cell back, to the row above from the left column; no cell changes.
    void step_back();
    void show_cursor();
    void hide_cursor();
    // Cursor back on, in its start-up shape, at the cursor cell.
    void restore_display();
    // The last step of the run: hands the final state to the display.
    void close();

    int column() const { return pending_wrap_ ? 0 : column_; }
    int row() const { return row_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool wrap_pending() const { return pending_wrap_; }
    TextAttribute attribute() const { return attribute_; }
    void set_attribute(TextAttribute attribute) { attribute_ = attribute; }
    bool cursor_hidden() const { return hidden_; }
    int border() const { return border_; }  // not shown on a terminal; read by tests

    const Cell& cell(int column, int row) const;
    ScreenView view() const;

private:
    void allocate(int width, int height);  // all blank, grid from the first row
    Cell* grid();                          // the cell of column 1, row 1; the rows follow it
    const Cell* grid() const;
    Cell& at(int column, int row);
    // A row's cells from column `from` to the right edge, all `cell`
    // (width + 1: none known): a fill or copies over them are skipped.
    struct SameTail {
        int from = 1;
        Cell cell;
    };
    SameTail& tail(int row);
    void mark_changed(int first_column, int last_column, int row);
    ChangedColumns& text(int row);  // see ScreenView::text
    // blank_row is inlined where it is called (a scroll's new row); the
    // fill it needs after a line in another attribute is kept out of it.
    [[gnu::always_inline]] inline void blank_row(int row);  // in the attribute in force
    [[gnu::noinline]] void fill_row(std::size_t storage_row, Cell cell);
    std::size_t storage_row(int row) const { return static_cast<std::size_t>(top_ + row - 1); }
    void put_in_row(int n, const char* codes, Cell cell);
    // `n` copies of `cell` at `cells`, from the cursor on, with the row's tail.
    void put_copies(Cell* cells, Cell cell, int n, SameTail& t) const;
    void scroll_up();
    [[gnu::noinline]] void move_grid_to_start();  // kept apart: one scroll in spare_rows
    void put_run(int count, const char* codes, Cell cell);
    void put_wrapping(int count, const char* codes, Cell cell);
    void resolve_pending_wrap();
    void home();
    void line_end();
    void present();
    // The view the displays are given: view_ with the state that changes
    // between operations; grid_moved sets its cells and text columns.
    const ScreenView& current_view();
    void show_state(ScreenView& view) const;
    void grid_moved();
    [[noreturn]] void out_of_range(ProgramPosition position);  // run-time error 5, after a present
    void apply_foreground(int foreground, ProgramPosition position);

    Display& display_;
    const bool presents_;  // the display's shows_present
    int width_ = 80;
    int height_ = 25;
    std::vector<Cell> cells_;            // the grid from row top_ on, and spare rows
    std::vector<SameTail> tails_;        // one for each row of cells_
    std::vector<ChangedColumns> texts_;  // the same
    int top_ = 0;
    int last_top_ = 0;  // the last row of cells_ where the grid can start
    // Per grid row, the columns changed since the display last got the grid.
    ChangedRows changes_;
    ScreenView view_;
    // Column and row kept apart: side by side the compiler copies the two to
    // the view as one 64-bit load, which waits for the two 32-bit stores of
    // the operation before (a scroll reads them just after the last one).
    int column_ = 1;
    bool pending_wrap_ = false;
    int row_ = 1;
    TextAttribute attribute_ = 7;
    int border_ = 0;
    bool hidden_ = true;
    bool cells_in_use_ = true;  // see ScreenView::cells_in_use
};

}  // namespace xtaldiv
