// The transcript lines of the grid's rows, built from the cells as the
// console puts them, so that a row that scrolls off is written without
// reading its cells back. A row's line is kept while the row has been
// written forward only: blank from a clear or a scroll, then cells put at
// or after the column where the last put ended. A row written over
// (Backspace's blank, a put on a cell already put, a fill that is not
// blank) is given up and read from the grid when it is written. Until a
// reset tells the grid, no row is kept (a display that shares the
// console's puts with no one else may not be told them).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace xtaldiv {

class TranscriptRows {
public:
    static constexpr int columns = 80;

    // Every row blank and kept.
    void reset(int rows);
    // CP437 codes put on `row` from `column` on, one row at most.
    void put(int column, int row, std::string_view codes);
    // `count` copies of `cell` put on `row` from `column` on.
    void put_copies(int column, int row, Cell cell, int count);
    // Every cell of `row` set to `cell`.
    void fill(int row, Cell cell);
    // Row 1 leaves the grid; the others move up one; the new bottom row is
    // given up until a fill says what it holds.
    void scroll();
    // Writes the kept line of `row` (trailing blanks removed, '\n'
    // appended) at `out`, which has room for a transcript line; returns its
    // length, or 0 when the row was given up.
    std::size_t line(int row, char* out) const;

private:
    struct Row {
        std::array<char, columns * 3 + 4> bytes;  // UTF-8 of the cells put; room for a glyph's four bytes
        std::uint16_t size = 0;                   // bytes of the cells up to `end`
        std::uint8_t end = 0;                     // the columns put so far: 1 to end; blank after it
        bool kept = true;
    };
    std::size_t index(int row) const {
        const std::size_t i = first_ + static_cast<std::size_t>(row - 1);
        return i < rows_.size() ? i : i - rows_.size();
    }
    // Whether cells from `column` on, `count` of them, can be added to the kept line.
    bool forward(Row& r, int column, int count);

    std::vector<Row> rows_;
    std::size_t first_ = 0;  // the index of row 1 in rows_
};

}  // namespace xtaldiv
