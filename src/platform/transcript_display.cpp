#include "platform/transcript_display.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xtaldiv {

namespace {

static_assert(sizeof(Cell) == 2, "a cell is its code byte, then its attribute byte");

#if defined(__SSE2__)
// The codes of 8 cells as one vector: each cell's code in the low byte of a
// 16-bit lane.
__m128i codes_of_8(const Cell* cells) {
    return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells)), _mm_set1_epi16(0x00FF));
}
#endif

// The end of the row's text: trailing blanks (codes 32 and 0) left out.
int text_end(const Cell* cells, int end) {
#if defined(__SSE2__)
    while (end >= 8) {
        const __m128i codes = codes_of_8(cells + end - 8);
        const __m128i blank =
            _mm_or_si128(_mm_cmpeq_epi16(codes, _mm_set1_epi16(32)), _mm_cmpeq_epi16(codes, _mm_setzero_si128()));
        if (_mm_movemask_epi8(blank) != 0xFFFF) break;
        end -= 8;
    }
#endif
    while (end > 0 && (cells[end - 1].code == 32 || cells[end - 1].code == 0)) --end;
    return end;
}

// How many of the next 8 cells, from the first, are ASCII glyphs (0x20..0x7E,
// each its own one-byte UTF-8); their codes are at `out`, which has room
// for 8 bytes (what follows them there is to be overwritten). 0 where no
// vector unit is used.
int ascii_prefix_of_8([[maybe_unused]] const Cell* cells, [[maybe_unused]] char* out) {
#if defined(__SSE2__)
    const __m128i codes = codes_of_8(cells);
    const __m128i ascii =
        _mm_and_si128(_mm_cmpgt_epi16(codes, _mm_set1_epi16(0x1F)), _mm_cmplt_epi16(codes, _mm_set1_epi16(0x7F)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(codes, codes));
    const auto not_ascii = static_cast<unsigned>(~_mm_movemask_epi8(ascii)) & 0xFFFFu;
    return not_ascii == 0 ? 8 : std::countr_zero(not_ascii) / 2;
#else
    return 0;
#endif
}

}  // namespace

std::size_t write_transcript_line(const ScreenView& screen, int row, char* out) {
    const Cell* cells = &screen.at(1, row);
    const int end = text_end(cells, screen.width);
    // Runs of ASCII go up to 8 cells at a time. Other glyphs copy all four
    // bytes; the next glyph overwrites what is not part of this one.
    std::size_t size = 0;
    int column = 0;
    while (column < end) {
        if (end - column >= 8) {
            const int ascii = ascii_prefix_of_8(cells + column, out + size);
            column += ascii;
            size += static_cast<std::size_t>(ascii);
            if (ascii == 8) continue;
        }
        const Utf8Glyph& glyph = cp437_utf8_glyphs[cells[column].code];
        std::memcpy(out + size, glyph.bytes, sizeof glyph.bytes);
        size += glyph.size;
        ++column;
    }
    out[size++] = '\n';
    return size;
}

void TranscriptDisplay::add_line(const ScreenView& screen, int row) {
    used_ += write_transcript_line(screen, row, pending_.data() + used_);
}

void TranscriptDisplay::flush() {
    if (used_ == 0) return;
    const std::size_t used = used_;
    used_ = 0;
    out_.write(std::string_view(pending_.data(), used));
    if (out_.reader_gone() && reader_gone_ != nullptr && !reader_gone_told_) {
        reader_gone_told_ = true;
        reader_gone_->store(true, std::memory_order_relaxed);
    }
}

void TranscriptDisplay::before_scroll(const ScreenView& screen) {
    add_line(screen, 1);
    if (used_ >= flush_bound) flush();
}

void TranscriptDisplay::close(const ScreenView& screen) {
    // Written line by line past the bound: the grid may hold more than the
    // room left after the last flush.
    for (int row = 1; row <= screen.cursor_row; ++row) {
        add_line(screen, row);
        if (used_ >= flush_bound) flush();
    }
    flush();
}

}  // namespace xtaldiv
