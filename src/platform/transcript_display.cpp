#include "platform/transcript_display.h"

#include "platform/cp437.h"

namespace xtaldiv {

std::string transcript_line(const ScreenView& screen, int row) {
    int end = screen.width;
    while (end > 0 && (screen.at(end, row).code == 32 || screen.at(end, row).code == 0)) --end;
    std::string line;
    for (int column = 1; column <= end; ++column) line += cp437_to_utf8(screen.at(column, row).code);
    line += '\n';
    return line;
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

void TranscriptDisplay::before_scroll(const ScreenView& screen) { pending_ += transcript_line(screen, 1); }

void TranscriptDisplay::present(const ScreenView&) { flush(); }

void TranscriptDisplay::close(const ScreenView& screen) {
    for (int row = 1; row <= screen.cursor_row; ++row) pending_ += transcript_line(screen, row);
    flush();
}

}  // namespace xtaldiv
