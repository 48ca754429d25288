/*
 * Keeps a copy of the grid and turns its changes into operations for the page. take() only copies
 * cells and marks rows; the marks become row operations at a scroll or a drain, so a row changed
 * several times in between is sent once, with its latest cells. Row operations use the row numbers
 * of that moment, so their order relative to scrolls matters.
 */
#include "platform/web/page_screen.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/cp437.h"

namespace xtaldiv {

namespace {

// Masks off the blink bit: 0x1F and 0x9F both give 1.
constexpr int background(std::uint8_t look) { return (look >> 4) & 7; }

}  // namespace

void PageScreen::begin(int width, int height) {
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{32, 7});
    changed_.assign(static_cast<std::size_t>(height), false);
    // Makes the first drain send the cursor, even if nothing else has changed.
    cursor_changed_ = true;
    ops_.clear();
}

void PageScreen::take(const ScreenView& screen) {
    if (screen.cells_in_use) {
        // No record of changes: every row counts as changed.
        const ChangedRows* changes = screen.changes;
        const int first = changes != nullptr ? std::max(changes->first(), 1) : 1;
        const int last = changes != nullptr ? std::min(changes->last(), height_) : height_;
        for (int row = first; row <= last; ++row) {
            if (changes != nullptr && !changes->columns(row).any()) continue;
            std::copy_n(&screen.at(1, row), width_, row_cells(row));
            changed_[static_cast<std::size_t>(row - 1)] = true;
        }
    }
    if (screen.cursor_column != cursor_column_ || screen.cursor_row != cursor_row_ ||
        screen.cursor_visible != cursor_visible_) {
        cursor_column_ = screen.cursor_column;
        cursor_row_ = screen.cursor_row;
        cursor_visible_ = screen.cursor_visible;
        cursor_changed_ = true;
    }
}

void PageScreen::scroll(const Cell& blank_cell) {
    // Marked rows must go out under their present numbers before op_scroll, as their cells are one
    // row higher afterwards. This also clears the marks, so they need not move with the cells.
    encode_changed_rows();
    ops_.push_back(op_scroll);
    std::move(cells_.begin() + width_, cells_.end(), cells_.begin());
    std::fill_n(row_cells(height_), width_, blank_cell);
    // The page's new row is empty: it needs its cells only where they show.
    changed_[static_cast<std::size_t>(height_ - 1)] = background(blank_cell.attr) != 0;
}

std::u16string PageScreen::drain() {
    encode_changed_rows();
    if (cursor_changed_ || !ops_.empty()) {
        ops_.push_back(op_cursor);
        ops_.push_back(static_cast<char16_t>(cursor_column_));
        ops_.push_back(static_cast<char16_t>(cursor_row_));
        ops_.push_back(cursor_visible_ ? 1 : 0);
        cursor_changed_ = false;
    }
    return std::exchange(ops_, std::u16string());
}

void PageScreen::encode_changed_rows() {
    for (int row = 1; row <= height_; ++row) {
        if (!changed_[static_cast<std::size_t>(row - 1)]) continue;
        changed_[static_cast<std::size_t>(row - 1)] = false;
        encode_row(row);
    }
}

void PageScreen::encode_row(int row) {
    const Cell* cells = row_cells(row);
    // A row of nothing but blanks on black ends at 0 and is still sent, with a run count of 0.
    int end = width_;
    while (end > 0 && cells[end - 1].blank() && background(cells[end - 1].attr) == 0) --end;

    ops_.push_back(op_row);
    ops_.push_back(static_cast<char16_t>(row));
    // The run count is not known yet: a 0 holds its place and is raised as runs open. "Hi" in look
    // 7 on row 3 becomes 1, 3, 1, 7, 2, H, i.
    const std::size_t count_at = ops_.size();
    ops_.push_back(0);
    std::size_t look_at = 0;  // where the current run's look and length are
    bool run_blank = false;   // the current run holds blanks only
    for (int column = 0; column < end; ++column) {
        const Cell& cell = cells[column];
        const bool open = ops_[count_at] != 0;
        const auto look = static_cast<std::uint8_t>(open ? ops_[look_at] : 0);
        const bool same_background = open && background(look) == background(cell.attr);
        // A blank joins whatever its own foreground: 'A' in look 7 and then a blank in 0x0F stay
        // one run of look 7.
        if (open && (cell.attr == look || (cell.blank() && same_background))) {
            ++ops_[look_at + 1];
        } else if (open && run_blank && same_background) {
            ops_[look_at] = cell.attr;  // the blanks so far take this cell's look
            ++ops_[look_at + 1];
        } else {
            ++ops_[count_at];
            look_at = ops_.size();
            ops_.push_back(cell.attr);
            ops_.push_back(1);
            // Starts true so that the AND below keeps it true only while each cell of the run is
            // blank.
            run_blank = true;
        }
        run_blank = run_blank && cell.blank();
        ops_.push_back(static_cast<char16_t>(cp437_to_unicode(cell.code)));
    }
}

}  // namespace xtaldiv
