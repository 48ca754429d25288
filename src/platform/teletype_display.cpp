#include "platform/teletype_display.h"

#include <algorithm>

#include "platform/cp437.h"

namespace xtaldiv {

namespace {

constexpr std::uint8_t blank = 32;
constexpr std::size_t flush_bound = std::size_t{16} * 1024;

}  // namespace

DisplayFacts TeletypeDisplay::facts() { return DisplayFacts{columns_ >= 80 ? 80 : 40, rows_, 1, 1}; }

void TeletypeDisplay::before_scroll(const ScreenView& screen) {
    print_changes(screen);
    // The grid moves up under the head; the new bottom row is blank.
    const auto width = static_cast<std::ptrdiff_t>(screen.width);
    std::copy(printed_.begin() + width, printed_.end(), printed_.begin());
    std::fill(printed_.end() - width, printed_.end(), blank);
    head_row_ = std::max(head_row_ - 1, 0);
}

void TeletypeDisplay::present(const ScreenView& screen) {
    print_changes(screen);
    follow_cursor(screen);
    if (buffer_.size() >= flush_bound) flush();
}

void TeletypeDisplay::close(const ScreenView& screen) {
    print_changes(screen);
    follow_cursor(screen);
    buffer_ += "\r\n";
    flush();
}

void TeletypeDisplay::print_changes(const ScreenView& screen) {
    const auto size = static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height);
    if (printed_.size() != size) printed_.assign(size, blank);
    bool changed = false;
    bool all_blank = true;
    for (std::size_t i = 0; i < size; ++i) {
        changed = changed || screen.cells[i].code != printed_[i];
        all_blank = all_blank && screen.cells[i].code == blank;
    }
    if (!changed) return;
    if (all_blank) {
        // A clear: paper cannot be wiped, so the screen starts on a fresh line.
        if (head_column_ > 1) buffer_ += "\r\n";
        std::fill(printed_.begin(), printed_.end(), blank);
        head_column_ = 1;
        head_row_ = 1;
        return;
    }
    for (int row = 1; row <= screen.height; ++row) {
        for (int column = 1; column <= screen.width; ++column) {
            if (screen.at(column, row).code ==
                printed_[static_cast<std::size_t>((row - 1) * screen.width + column - 1)])
                continue;
            head_to(screen, column, row);
            print_cell(screen, column, row);
        }
    }
}

void TeletypeDisplay::follow_cursor(const ScreenView& screen) {
    // During a pending wrap the cursor is shown at the start of the row the
    // head has just filled: the head stays at the edge until text follows.
    const bool wrap_pending =
        screen.cursor_column == 1 && screen.cursor_row == head_row_ && head_column_ == screen.width + 1;
    if (!wrap_pending) head_to(screen, screen.cursor_column, screen.cursor_row);
}

void TeletypeDisplay::head_to(const ScreenView& screen, int column, int row) {
    if (row < head_row_) {
        // The head cannot go up: that row is printed again on a new line.
        buffer_ += "\r\n";
        head_row_ = row;
        head_column_ = 1;
    }
    while (head_row_ < row) {
        buffer_ += "\r\n";
        ++head_row_;
        head_column_ = 1;
        if (head_row_ < row) {
            // A row passed over is printed as it stands.
            int end = screen.width;
            while (end > 0 && screen.at(end, head_row_).code == blank) --end;
            for (int c = 1; c <= end; ++c) print_cell(screen, c, head_row_);
        }
    }
    while (head_column_ < column) print_cell(screen, head_column_, row);
    if (head_column_ > column) {
        buffer_.append(static_cast<std::size_t>(head_column_ - column), '\b');
        head_column_ = column;
    }
}

void TeletypeDisplay::print_cell(const ScreenView& screen, int column, int row) {
    const std::uint8_t code = screen.at(column, row).code;
    buffer_ += cp437_to_utf8(code);
    printed_[static_cast<std::size_t>((row - 1) * screen.width + column - 1)] = code;
    head_column_ = column + 1;
}

void TeletypeDisplay::flush() {
    if (buffer_.empty()) return;
    out_.write(buffer_);
    buffer_.clear();
}

}  // namespace xtaldiv
