// The display stand-in: what the console's cell grid is shown on, e.g.
// TerminalDisplay (a real terminal, escape sequences), TeletypeDisplay (a
// terminal without cursor control: printed as a teletype),
// TranscriptDisplay (standard output is not a terminal: the grid's text as
// lines) and MemoryDisplay (tests). The console owns the grid; a display
// only shows it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace xtaldiv {

struct Cell {
    std::uint8_t code = 32;  // CP437
    std::uint8_t attr = 7;   // TextAttribute
    constexpr bool operator==(const Cell&) const = default;
    // Shown as nothing: a space or code 0. A row's text ends before its last
    // cell that is not.
    constexpr bool blank() const { return code == 32 || code == 0; }
};

// What the display reports about itself when the console is initialised.
struct DisplayFacts {
    int columns = 80;       // the text mode's width: 40 or 80
    int rows = 0;           // rows the display reports; 0 when unknown (the console uses 25)
    int cursor_column = 1;  // where the display's cursor stands, from 1
    int cursor_row = 1;
};

// The columns of one row that changed (none when first > last).
struct ChangedColumns {
    int first = 1;
    int last = 0;
    bool any() const { return first <= last; }
    // These columns and `other` (not empty) together, with what lies between.
    ChangedColumns with(ChangedColumns other) const {
        return any() ? ChangedColumns{std::min(first, other.first), std::max(last, other.last)} : other;
    }
};

// The rows of a grid (from 1) and the columns of each that changed: the
// console marks what an operation changes, a display what it has still to
// draw.
class ChangedRows {
public:
    // `rows` rows, none changed.
    void reset(int rows) {
        columns_.assign(static_cast<std::size_t>(rows), ChangedColumns{});
        first_ = 1;
        last_ = 0;
    }
    int first() const { return first_; }  // the range of rows with changes
    int last() const { return last_; }    // (none when first > last)
    ChangedColumns columns(int row) const { return columns_[static_cast<std::size_t>(row - 1)]; }
    // Adds `changed` (not empty) to the row's columns.
    void mark(int row, ChangedColumns changed) {
        ChangedColumns& columns = columns_[static_cast<std::size_t>(row - 1)];
        columns = columns.with(changed);
        first_ = first_ <= last_ ? std::min(first_, row) : row;
        last_ = std::max(last_, row);
    }
    // Adds every change of `other` (as many rows or fewer).
    void add(const ChangedRows& other) {
        for (int row = other.first_; row <= other.last_; ++row) {
            if (other.columns(row).any()) mark(row, other.columns(row));
        }
    }
    // Every change forgotten.
    void clear() {
        for (int row = first_; row <= last_; ++row) columns_[static_cast<std::size_t>(row - 1)] = ChangedColumns{};
        first_ = 1;
        last_ = 0;
    }

private:
    std::vector<ChangedColumns> columns_;
    int first_ = 1;
    int last_ = 0;
};

// A view of the console's state for the display to show.
struct ScreenView {
    int width = 80;
    int height = 25;
    std::span<const Cell> cells;  // row-major, width * height
    // What changed since the last present. None (always, for a display that
    // does not show presents): every cell counts as changed.
    const ChangedRows* changes = nullptr;
    // The cell a scroll fills the new bottom row with.
    Cell blank;
    // For each row, the columns outside which every cell is blank (code 32
    // or 0; none for a blank row). Empty: not known, any column may hold
    // something else.
    std::span<const ChangedColumns> text;
    int cursor_column = 1;  // the cell where the cursor is shown (1-based;
    int cursor_row = 1;     // the left column of the bottom row during a pending wrap)
    bool cursor_visible = false;
    // False from initialise until the first cell changes (the program's first
    // clear): until then the cells say nothing, and a display leaves what the
    // device shows as it is.
    bool cells_in_use = true;
    const Cell& at(int column, int row) const {
        const auto row_start = static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width);
        return cells[row_start + static_cast<std::size_t>(column - 1)];
    }
};

class Display {
public:
    virtual ~Display() = default;
    // Called once by the console's initialise.
    virtual DisplayFacts facts() = 0;
    // The grid as it stands just before it scrolls up one line (the top row
    // is about to be lost). The display shows this state, then the scroll.
    virtual void before_scroll(const ScreenView& screen) = 0;
    // The end of a console operation: show the grid, the cursor and its
    // visibility. A display may hold what it draws back until before_wait.
    virtual void present(const ScreenView& screen) = 0;
    // False for a display whose present does nothing (it takes the grid only
    // before a scroll and at close): the console then never calls present,
    // and keeps no changes: its views have no `changes` (every cell counts
    // as changed).
    virtual bool shows_present() const { return true; }
    // The program is about to wait for input that has not arrived: what the
    // display holds back is written now (the keyboard's flush-before-wait hook).
    virtual void before_wait() {}
    // The program's very last step, after everything else was written: leave
    // the device as it was found (cursor on the console's cursor cell and
    // visible, colours reset, one line end), or write the final transcript.
    virtual void close(const ScreenView& screen) = 0;
};

}  // namespace xtaldiv
