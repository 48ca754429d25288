// The start of a transcript row converted before: its cells and their
// UTF-8. A row whose text starts with the same cells copies those bytes
// instead of converting each cell again (a prompt that starts row after
// row). It learns from each row that misses: it keeps what that row shares
// with it, or, when that is too short to pay, the whole new row.
#pragma once
#include <array>
#include <cstddef>

#include "platform/display.h"

namespace xtaldiv {

class RowStart {
public:
    static constexpr int most_cells = 80;

    struct Taken {
        int cells = 0;
        std::size_t bytes = 0;
    };
    // When the text of a row (its first `end` cells) starts with the known
    // cells, their bytes are copied to `out`; else nothing is taken.
    Taken take(const Cell* cells, int end, char* out) const;
    // After a row whose text (its first `end` cells) was converted to the
    // `size` bytes at `line` without take. Kept apart: most rows take.
    [[gnu::noinline]] void learn(const Cell* cells, int end, const char* line, std::size_t size);

private:
    // Fewer shared cells than this cost more to compare and copy than to
    // convert.
    static constexpr int shortest = 8;

    std::array<Cell, most_cells> cells_;
    std::array<char, std::size_t{most_cells} * 3> bytes_;
    int count_ = 0;  // the known cells: cells_[0, count_), as bytes_[0, size_)
    std::size_t size_ = 0;
};

}  // namespace xtaldiv
