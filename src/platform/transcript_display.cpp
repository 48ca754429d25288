#include "platform/transcript_display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"

namespace xtaldiv {

void FdWriter::write(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            int ready;
            while ((ready = ::poll(&p, 1, -1)) < 0 && errno == EINTR) {
            }
            if (ready < 0) failed_ = true;
        } else {
            // EPIPE (the reader has gone) or any other failure: the rest of
            // the output has nowhere to go.
            failed_ = true;
            reader_gone_ = n < 0 && errno == EPIPE;
        }
    }
}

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
