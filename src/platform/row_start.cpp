#include "platform/row_start.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace xtaldiv {

RowStart::Taken RowStart::take(const Cell* cells, int end, char* out) const {
    if (count_ == 0 || end < count_) return {};
    if (std::memcmp(cells, cells_.data(), static_cast<std::size_t>(count_) * sizeof(Cell)) != 0) return {};
    std::memcpy(out, bytes_.data(), size_);
    return {count_, size_};
}

void RowStart::learn(const Cell* cells, int end, const char* line, std::size_t size) {
    if (end < shortest || end > most_cells) return;  // too short to pay, or too wide to keep
    const int most = std::min(count_, end);
    int same = 0;
    while (same < most && cells[same] == cells_[static_cast<std::size_t>(same)]) ++same;
    if (same >= shortest) {
        // The cells both rows start with, and the bytes of those.
        count_ = same;
        size_ = 0;
        for (int i = 0; i < same; ++i) size_ += cp437_utf8_glyphs[cells[i].code].size;
        return;
    }
    std::copy(cells, cells + end, cells_.begin());
    count_ = end;
    size_ = size;
    std::memcpy(bytes_.data(), line, size_);
}

}  // namespace xtaldiv
