#include "platform/transcript_display.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"

namespace xtaldiv {

namespace {

// The end of the row's text: trailing blanks (codes 32 and 0) left out.
int text_end(const Cell* cells, int end) {
    while (end > 0 && cells[end - 1].blank()) --end;
    return end;
}

// The glyphs of cells[from, end) after the `size` bytes at `out`; returns
// the new size.
std::size_t append_glyphs(const Cell* cells, int from, int end, char* out, std::size_t size) {
    // Each glyph copies all four bytes; the next one overwrites what is not
    // part of it. Four glyphs a pass: a glyph is five steps, and the loop's
    // own three would be a third of the work.
#pragma GCC unroll 4
    for (int column = from; column < end; ++column) {
        const Utf8Glyph& glyph = cp437_utf8_glyphs[cells[column].code];
        std::memcpy(out + size, glyph.bytes, sizeof glyph.bytes);
        size += glyph.size;
    }
    return size;
}

// The line of `row` whose cells outside `text` are blank.
std::size_t write_text_columns(const ScreenView& screen, int row, ChangedColumns text, char* out) {
    const Cell* cells = &screen.at(1, row);
    const int end = text_end(cells, std::min(text.last, screen.width));
    std::size_t size = 0;
    if (text.first <= end) {
        size = static_cast<std::size_t>(text.first - 1);
        std::memset(out, ' ', size);
        size = append_glyphs(cells, text.first - 1, end, out, size);
    }
    out[size++] = '\n';
    return size;
}

// The line of a row whose text starts at the left column (its cells after
// `last` blank): the cells it starts with are copied from `start` when it
// knows them; else the row teaches it.
std::size_t write_known_start(const ScreenView& screen, int row, int last, char* out, RowStart& start) {
    const Cell* cells = &screen.at(1, row);
    const int end = text_end(cells, std::min(last, screen.width));
    const RowStart::Taken taken = start.take(cells, end, out);
    std::size_t size = append_glyphs(cells, taken.cells, end, out, taken.bytes);
    if (taken.cells == 0) start.learn(cells, end, out, size);
    out[size++] = '\n';
    return size;
}

}  // namespace

std::size_t write_transcript_line(const ScreenView& screen, int row, char* out) {
    return write_text_columns(screen, row, ChangedColumns{1, screen.width}, out);
}

void TranscriptDisplay::add_line(const ScreenView& screen, int row) {
    // Only the columns that may hold text are read, where the view says which.
    const ChangedColumns text =
        screen.text.empty() ? ChangedColumns{1, screen.width} : screen.text[static_cast<std::size_t>(row - 1)];
    char* const out = pending_.data() + used_;
    if (!text.any()) {  // a blank row, as every other line of a short table
        *out = '\n';
        ++used_;
    } else {
        used_ += text.first == 1 ? write_known_start(screen, row, text.last, out, start_)
                                 : write_text_columns(screen, row, text, out);
    }
    if (used_ >= flush_bound) flush();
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

void TranscriptDisplay::before_scroll(const ScreenView& screen) { add_line(screen, 1); }

void TranscriptDisplay::close(const ScreenView& screen) {
    // Written line by line past the bound: the grid may hold more than the
    // room left after the last flush.
    for (int row = 1; row <= screen.cursor_row; ++row) {
        add_line(screen, row);
    }
    flush();
}

}  // namespace xtaldiv
