/*
 * Treats the row records as a ring, so a scroll clears one slot and moves the start instead of
 * copying rows.
 */
#include "platform/transcript_rows.h"

#include <limits>

namespace xtaldiv {

namespace {
// Every column of a row, whatever the grid's width.
constexpr ChangedColumns whole_row{1, std::numeric_limits<int>::max()};
}  // namespace

void TranscriptRows::reset(int rows) {
    rows_.assign(static_cast<std::size_t>(rows), ChangedColumns{});
    first_ = 0;
}

void TranscriptRows::fill(int row, Cell cell) {
    if (!rows_.empty()) at(row) = cell.code == 32 || cell.code == 0 ? ChangedColumns{} : whole_row;
}

void TranscriptRows::scroll() {
    if (rows_.empty()) return;
    rows_[first_] = ChangedColumns{};
    // With 25 slots and first_ at 24, index(2) wraps to 0; the slot just cleared becomes row 25.
    first_ = index(2);
}

ChangedColumns TranscriptRows::text(int row) const { return rows_.empty() ? whole_row : rows_[index(row)]; }

}  // namespace xtaldiv
