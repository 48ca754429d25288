#include "platform/windows/console_display.h"

#include <algorithm>

#include "platform/cp437.h"

namespace xtaldiv {

CHAR_INFO console_cell(Cell cell) {
    CHAR_INFO info{};
    info.Char.UnicodeChar = static_cast<WCHAR>(cp437_to_unicode(cell.code));
    info.Attributes = static_cast<WORD>(cell.attr & 0x7F);
    return info;
}

ConsoleDisplay::ConsoleDisplay(HANDLE output, ConsoleEmergency* emergency) : out_(output), emergency_(emergency) {
    known_ = GetConsoleScreenBufferInfo(out_, &start_) && GetConsoleCursorInfo(out_, &start_cursor_);
    if (!known_) return;
    origin_ = start_.srWindow.Top;
    if (emergency_ != nullptr) emergency_->keep_cursor(out_, start_cursor_, start_.wAttributes);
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

void ConsoleDisplay::draw(const ScreenView& screen) {
    if (!screen.cells_in_use || !known_) return;
    const std::size_t size = static_cast<std::size_t>(screen.width * screen.height);
    if (shown_.size() != size) shown_.assign(size, Cell{0, 0xFF});  // nothing known: every cell differs
    const int drawable = std::min<int>(screen.width, start_.dwSize.X);
    std::vector<CHAR_INFO> row_cells(static_cast<std::size_t>(drawable));
    for (int row = 1; row <= screen.height; ++row) {
        const std::size_t base = static_cast<std::size_t>((row - 1) * screen.width);
        int first = 0;
        while (first < drawable && screen.cells[base + first] == shown_[base + first]) ++first;
        if (first == drawable) continue;
        int last = drawable - 1;
        while (screen.cells[base + last] == shown_[base + last]) --last;
        for (int c = first; c <= last; ++c) {
            row_cells[static_cast<std::size_t>(c - first)] = console_cell(screen.cells[base + c]);
            shown_[base + c] = screen.cells[base + c];
        }
        const SHORT y = static_cast<SHORT>(origin_ + row - 1);
        SMALL_RECT region{static_cast<SHORT>(first), y, static_cast<SHORT>(last), y};
        WriteConsoleOutputW(out_, row_cells.data(), COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0},
                            &region);
    }
}

void ConsoleDisplay::scroll_one(const ScreenView& screen) {
    const int bottom = origin_ + screen.height - 1;
    if (bottom + 1 < start_.dwSize.Y) {
        // Room below: the grid moves down one buffer row; its old top row
        // stays behind in the scrollback. The window follows.
        ++origin_;
        CONSOLE_SCREEN_BUFFER_INFO now{};
        if (GetConsoleScreenBufferInfo(out_, &now) && now.srWindow.Bottom < bottom + 1) {
            SMALL_RECT by_one{0, 1, 0, 1};
            SetConsoleWindowInfo(out_, FALSE, &by_one);
        }
    } else {
        // The buffer's end: everything moves up one row, its first row is lost.
        SMALL_RECT all{0, 1, static_cast<SHORT>(start_.dwSize.X - 1), static_cast<SHORT>(start_.dwSize.Y - 1)};
        CHAR_INFO fill = console_cell(Cell{});
        ScrollConsoleScreenBuffer(out_, &all, nullptr, COORD{0, 0}, &fill);
    }
    // The row scrolled in is written blank in grey; shown_ follows the scroll.
    DWORD written = 0;
    const COORD row_start{0, static_cast<SHORT>(origin_ + screen.height - 1)};
    FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(start_.dwSize.X), row_start, &written);
    FillConsoleOutputAttribute(out_, 0x07, static_cast<DWORD>(start_.dwSize.X), row_start, &written);
    if (shown_.size() == static_cast<std::size_t>(screen.width * screen.height)) {
        std::move(shown_.begin() + screen.width, shown_.end(), shown_.begin());
        std::fill(shown_.end() - screen.width, shown_.end(), Cell{});
    }
}

void ConsoleDisplay::before_scroll(const ScreenView& screen) {
    if (!known_) return;
    draw(screen);
    scroll_one(screen);
}

void ConsoleDisplay::place_cursor(const ScreenView& screen, bool visible) {
    const int column = std::min<int>(screen.cursor_column - 1, start_.dwSize.X - 1);
    SetConsoleCursorPosition(out_,
                             COORD{static_cast<SHORT>(column), static_cast<SHORT>(origin_ + screen.cursor_row - 1)});
    CONSOLE_CURSOR_INFO info = start_cursor_;
    info.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(out_, &info);
}

void ConsoleDisplay::present(const ScreenView& screen) {
    if (!known_ || closed_) return;
    draw(screen);
    place_cursor(screen, screen.cursor_visible);
}

void ConsoleDisplay::close(const ScreenView& screen) {
    if (!known_ || closed_) return;
    closed_ = true;
    draw(screen);
    place_cursor(screen, true);
    SetConsoleCursorInfo(out_, &start_cursor_);
    SetConsoleTextAttribute(out_, start_.wAttributes);
    if (emergency_ != nullptr) emergency_->forget_cursor();
    // One line end, so that what comes next starts on a fresh line.
    DWORD written = 0;
    WriteConsoleW(out_, L"\r\n", 2, &written, nullptr);
}

}  // namespace xtaldiv
