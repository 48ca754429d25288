#include "platform/windows/console_display.h"

#include <algorithm>

#include "platform/cp437.h"

namespace xtaldiv {

namespace {

WCHAR console_char(std::uint8_t code) {
    // Code 0 shows as a blank; every other code's glyph is one UTF-16 unit.
    return code == 0 ? L' ' : static_cast<WCHAR>(cp437_to_unicode(code));
}

constexpr WORD console_attribute(std::uint8_t attr) { return static_cast<WORD>(attr & 0x7F); }

}  // namespace

CHAR_INFO console_cell(Cell cell) {
    CHAR_INFO info{};
    info.Char.UnicodeChar = static_cast<WCHAR>(cp437_to_unicode(cell.code));
    info.Attributes = console_attribute(cell.attr);
    return info;
}

ConsoleDisplay::ConsoleDisplay(HANDLE output, ConsoleEmergency* emergency) : out_(output), emergency_(emergency) {
    known_ = GetConsoleScreenBufferInfo(out_, &start_) && GetConsoleCursorInfo(out_, &start_cursor_) &&
             GetConsoleMode(out_, &start_mode_);
    if (!known_) return;
    origin_ = start_.srWindow.Top;
    if (emergency_ != nullptr) {
        emergency_->keep_cursor(out_, start_cursor_, start_.wAttributes);
        emergency_->keep_output(out_, start_mode_, GetConsoleOutputCP(), false);
    }
    // Text written for scrolled rows: line ends and wrapping by the console.
    SetConsoleMode(out_, start_mode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
}

DisplayFacts ConsoleDisplay::facts() {
    if (!known_) return DisplayFacts{80, 0, 1, 1};
    const int columns = start_.srWindow.Right - start_.srWindow.Left + 1;
    const int rows = start_.srWindow.Bottom - start_.srWindow.Top + 1;
    DisplayFacts facts;
    facts.columns = columns >= 80 ? 80 : 40;
    facts.rows = rows;
    facts.cursor_column = std::clamp(start_.dwCursorPosition.X + 1, 1, facts.columns);
    facts.cursor_row = std::clamp(start_.dwCursorPosition.Y - origin_ + 1, 1, rows);
    return facts;
}

int ConsoleDisplay::drawable_columns(const ScreenView& screen) const {
    return std::min<int>(screen.width, start_.dwSize.X);
}

void ConsoleDisplay::write_scrolled(const ScreenView& screen) {
    const int columns = drawable_columns(screen);
    const auto width = static_cast<std::size_t>(screen.width);
    // The scrolled rows, then the grid's rows but the bottom one: each row
    // of text ends where the next begins, so the console scrolls as the
    // text passes its buffer's end.
    const int rows = scrolled_rows_ + screen.height - 1;
    const auto row_at = [&](int i) {
        return i < scrolled_rows_ ? scrolled_.data() + static_cast<std::size_t>(i) * width
                                  : &screen.at(1, i - scrolled_rows_ + 1);
    };
    SetConsoleCursorPosition(out_, COORD{0, static_cast<SHORT>(origin_)});
    // One call per run of text in one attribute.
    std::optional<std::uint8_t> attr;
    const auto write_text = [this] {
        DWORD written = 0;
        if (!text_.empty()) WriteConsoleW(out_, text_.data(), static_cast<DWORD>(text_.size()), &written, nullptr);
        text_.clear();
    };
    for (int i = 0; i < rows; ++i) {
        const Cell* cells = row_at(i);
        for (int c = 0; c < columns; ++c) {
            if (attr != cells[c].attr) {
                write_text();
                attr = cells[c].attr;
                SetConsoleTextAttribute(out_, console_attribute(*attr));
            }
            text_ += console_char(cells[c].code);
        }
        // A row as wide as the buffer ends by the console's own wrap.
        if (columns < start_.dwSize.X) text_ += L'\n';
    }
    write_text();
    SetConsoleTextAttribute(out_, start_.wAttributes);
    // The grid's bottom row is the one the cursor now stands on.
    CONSOLE_SCREEN_BUFFER_INFO now{};
    if (GetConsoleScreenBufferInfo(out_, &now)) origin_ = now.dwCursorPosition.Y - (screen.height - 1);
    scrolled_.clear();
    scrolled_rows_ = 0;
    // What the text wrote is shown; the bottom row is drawn as cells.
    const std::size_t size = width * static_cast<std::size_t>(screen.height);
    shown_.assign(screen.cells.begin(), screen.cells.begin() + static_cast<std::ptrdiff_t>(size - width));
    shown_.resize(size, Cell{0, 0xFF});
}

void ConsoleDisplay::draw(const ScreenView& screen) {
    if (!screen.cells_in_use || !known_) return;
    if (scrolled_rows_ > 0) write_scrolled(screen);
    const std::size_t size = static_cast<std::size_t>(screen.width * screen.height);
    if (shown_.size() != size) shown_.assign(size, Cell{0, 0xFF});  // nothing known: every cell differs
    const int drawable = drawable_columns(screen);
    row_cells_.resize(static_cast<std::size_t>(drawable));
    for (int row = 1; row <= screen.height; ++row) {
        const std::size_t base = static_cast<std::size_t>((row - 1) * screen.width);
        int first = 0;
        while (first < drawable && screen.cells[base + first] == shown_[base + first]) ++first;
        if (first == drawable) continue;
        int last = drawable - 1;
        while (screen.cells[base + last] == shown_[base + last]) --last;
        for (int c = first; c <= last; ++c) {
            row_cells_[static_cast<std::size_t>(c - first)] = console_cell(screen.cells[base + c]);
            shown_[base + c] = screen.cells[base + c];
        }
        const SHORT y = static_cast<SHORT>(origin_ + row - 1);
        SMALL_RECT region{static_cast<SHORT>(first), y, static_cast<SHORT>(last), y};
        WriteConsoleOutputW(out_, row_cells_.data(), COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0},
                            &region);
    }
}

void ConsoleDisplay::before_scroll(const ScreenView& screen) {
    if (!known_ || closed_ || !screen.cells_in_use) return;
    // The top row leaves the grid as it is now; the rest of the grid is
    // drawn as it will be.
    // Enough gathered: written with the grid as it stands; the top row is
    // then written again in its place, as the first of the next run.
    if (static_cast<std::size_t>(scrolled_rows_) >= scrolled_bound) draw(screen);
    scrolled_.insert(scrolled_.end(), screen.cells.begin(), screen.cells.begin() + screen.width);
    ++scrolled_rows_;
}

void ConsoleDisplay::place_cursor(const ScreenView& screen, bool visible) {
    const int column = std::min<int>(screen.cursor_column - 1, start_.dwSize.X - 1);
    SetConsoleCursorPosition(out_,
                             COORD{static_cast<SHORT>(column), static_cast<SHORT>(origin_ + screen.cursor_row - 1)});
    if (cursor_visible_ == visible) return;
    cursor_visible_ = visible;
    CONSOLE_CURSOR_INFO info = start_cursor_;
    info.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(out_, &info);
}

void ConsoleDisplay::present(const ScreenView& screen) {
    if (!known_ || closed_) return;
    last_ = screen;
    // The cursor shown or hidden is drawn at once, as on a terminal.
    if (cursor_visible_ != screen.cursor_visible) before_wait();
}

void ConsoleDisplay::before_wait() {
    if (!known_ || closed_ || !last_) return;
    draw(*last_);
    place_cursor(*last_, last_->cursor_visible);
    last_.reset();
}

void ConsoleDisplay::close(const ScreenView& screen) {
    if (!known_ || closed_) return;
    last_.reset();
    draw(screen);
    closed_ = true;
    place_cursor(screen, true);
    SetConsoleCursorInfo(out_, &start_cursor_);
    SetConsoleTextAttribute(out_, start_.wAttributes);
    // One line end, so that what comes next starts on a fresh line.
    DWORD written = 0;
    WriteConsoleW(out_, L"\r\n", 2, &written, nullptr);
    SetConsoleMode(out_, start_mode_);
    if (emergency_ != nullptr) {
        emergency_->forget_cursor();
        emergency_->forget_output();
    }
}

}  // namespace xtaldiv
