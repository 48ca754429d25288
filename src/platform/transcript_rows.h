// Per grid row, the columns that may hold something other than a blank
// (code 32 or 0), learnt from the cells as the console puts them: every
// cell outside them is blank. A row that scrolls off is then written from
// its cells in those columns only: the blanks before them as spaces, none
// after them. The grid stays the truth; this only says where a row's text
// can be. Until a reset tells the grid, every column may hold text.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/display.h"

namespace xtaldiv {

class TranscriptRows {
public:
    // Every row of a grid `rows` high blank.
    void reset(int rows);
    // The cells of `row` in `columns` set to codes that may not be blank.
    void put(int row, ChangedColumns columns) {
        if (!rows_.empty()) at(row) = at(row).with(columns);
    }
    // Every cell of `row` set to `cell`.
    void fill(int row, Cell cell);
    // Row 1 leaves the grid; the others move up one; the new bottom row is
    // blank.
    void scroll();
    // The columns of `row` that may hold text (none when first > last).
    ChangedColumns text(int row) const;

private:
    ChangedColumns& at(int row) { return rows_[index(row)]; }
    std::size_t index(int row) const {
        const std::size_t i = first_ + static_cast<std::size_t>(row - 1);
        return i < rows_.size() ? i : i - rows_.size();
    }

    std::vector<ChangedColumns> rows_;
    std::size_t first_ = 0;  // the index of row 1 in rows_
};

}  // namespace xtaldiv
