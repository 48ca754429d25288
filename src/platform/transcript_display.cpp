#include "platform/transcript_display.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/cp437.h"

namespace xtaldiv {

namespace {
// The longest line: 80 cells of three UTF-8 bytes and the line end.
constexpr std::size_t longest_line = 80 * 3 + 1;
}  // namespace

void append_transcript_line(const ScreenView& screen, int row, std::string& out) {
    const Cell* cells = &screen.at(1, row);
    int end = screen.width;
    while (end > 0 && (cells[end - 1].code == 32 || cells[end - 1].code == 0)) --end;
    // Built in place, then appended in one step.
    std::array<char, longest_line> line;
    std::size_t size = 0;
    // Eight cells at a time: where all are printable ASCII, which stands for
    // itself, they are copied as they are; else one by one.
    for (int column = 0; column < end;) {
        const int n = std::min(8, end - column);
        bool ascii = true;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t code = cells[column + i].code;
            ascii &= code >= 0x20 && code < 0x7F;
            line[size + static_cast<std::size_t>(i)] = static_cast<char>(code);
        }
        if (ascii) {
            size += static_cast<std::size_t>(n);
        } else {
            for (int i = 0; i < n; ++i) {
                const std::string_view glyph = cp437_to_utf8(cells[column + i].code);
                glyph.copy(line.data() + size, glyph.size());
                size += glyph.size();
            }
        }
        column += n;
    }
    line[size++] = '\n';
    out.append(line.data(), size);
}

TranscriptDisplay::TranscriptDisplay(int fd, std::atomic<bool>* reader_gone) : out_(fd), reader_gone_(reader_gone) {
    pending_.reserve(flush_bound + longest_line);
}

void TranscriptDisplay::flush() {
    if (pending_.empty()) return;
    out_.write(pending_);
    pending_.clear();
    if (out_.reader_gone() && reader_gone_ != nullptr && !reader_gone_told_) {
        reader_gone_told_ = true;
        reader_gone_->store(true, std::memory_order_relaxed);
    }
}

void TranscriptDisplay::before_scroll(const ScreenView& screen) {
    append_transcript_line(screen, 1, pending_);
    if (pending_.size() >= flush_bound) flush();
}

void TranscriptDisplay::close(const ScreenView& screen) {
    for (int row = 1; row <= screen.cursor_row; ++row) append_transcript_line(screen, row, pending_);
    flush();
}

}  // namespace xtaldiv
