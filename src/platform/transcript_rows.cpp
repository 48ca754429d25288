#include "platform/transcript_rows.h"

#include <cstring>

#include "platform/cp437.h"

namespace xtaldiv {

namespace {
bool blank(std::uint8_t code) { return code == 32 || code == 0; }
}  // namespace

void TranscriptRows::reset(int rows) {
    rows_.assign(static_cast<std::size_t>(rows), Row{});
    first_ = 0;
}

bool TranscriptRows::forward(Row& r, int column, int count) {
    if (!r.kept) return false;
    if (column <= r.end || column + count - 1 > columns) {
        r.kept = false;
        return false;
    }
    // The cells between the last put and this one are blank.
    const int gap = column - 1 - r.end;
    if (gap > 0) {
        std::memset(r.bytes.data() + r.size, ' ', static_cast<std::size_t>(gap));
        r.size = static_cast<std::uint16_t>(r.size + gap);
    }
    r.end = static_cast<std::uint8_t>(column + count - 1);
    return true;
}

void TranscriptRows::put(int column, int row, std::string_view codes) {
    Row& r = rows_[index(row)];
    if (!forward(r, column, static_cast<int>(codes.size()))) return;
    char* out = r.bytes.data() + r.size;
    for (const char c : codes) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code >= 32 && code < 127) {  // ASCII glyphs are their own byte
            *out++ = c;
        } else {
            // All four bytes; the next glyph overwrites what is not part of this one.
            const Utf8Glyph& glyph = cp437_utf8_glyphs[code];
            std::memcpy(out, glyph.bytes, sizeof glyph.bytes);
            out += glyph.size;
        }
    }
    r.size = static_cast<std::uint16_t>(out - r.bytes.data());
}

void TranscriptRows::put_copies(int column, int row, Cell cell, int count) {
    Row& r = rows_[index(row)];
    if (!forward(r, column, count)) return;
    const Utf8Glyph& glyph = cp437_utf8_glyphs[cell.code];
    char* out = r.bytes.data() + r.size;
    if (glyph.size == 1) {
        std::memset(out, glyph.bytes[0], static_cast<std::size_t>(count));
        out += count;
    } else {
        for (int i = 0; i < count; ++i) {
            std::memcpy(out, glyph.bytes, sizeof glyph.bytes);
            out += glyph.size;
        }
    }
    r.size = static_cast<std::uint16_t>(out - r.bytes.data());
}

void TranscriptRows::fill(int row, Cell cell) {
    Row& r = rows_[index(row)];
    r.size = 0;
    r.end = 0;
    r.kept = blank(cell.code);
}

void TranscriptRows::scroll() {
    if (rows_.empty()) return;
    rows_[first_].kept = false;
    first_ = index(2);
}

std::size_t TranscriptRows::line(int row, char* out) const {
    if (rows_.empty()) return 0;  // no grid told: every row is read from the grid
    const Row& r = rows_[index(row)];
    if (!r.kept) return 0;
    // A space in UTF-8 is always the glyph of a blank (32 or 0): the
    // trailing blanks are the trailing spaces.
    std::size_t size = r.size;
    while (size > 0 && r.bytes[size - 1] == ' ') --size;
    std::memcpy(out, r.bytes.data(), size);
    out[size] = '\n';
    return size + 1;
}

}  // namespace xtaldiv
