/*
 * Keeps its own copies of the screens it is handed, so a test can check text, cursor and call
 * counts after the caller's grid has changed.
 */
#include "platform/memory_display.h"

#include <string>

namespace xtaldiv {

ScreenShot ScreenShot::of(const ScreenView& view) {
    ScreenShot shot;
    shot.width = view.width;
    shot.height = view.height;
    shot.cells.assign(view.cells.begin(), view.cells.end());
    shot.cursor_column = view.cursor_column;
    shot.cursor_row = view.cursor_row;
    shot.cursor_visible = view.cursor_visible;
    return shot;
}

// at() checks no bounds, so `row` must lie in 1..height.
std::string ScreenShot::row_text(int row) const {
    std::string text;
    for (int column = 1; column <= width; ++column) text += static_cast<char>(at(column, row).code);
    return text;
}

void MemoryDisplay::before_scroll(const ScreenView& screen) {
    ++scrolls_;
    // Cells run row by row: with width 80, cells 0..79 are the top row.
    scrolled_rows_.emplace_back(screen.cells.begin(), screen.cells.begin() + screen.width);
}

void MemoryDisplay::present(const ScreenView& screen) {
    ++presents_;
    screen_ = ScreenShot::of(screen);
}

// Replaces the last screen without raising presents_.
void MemoryDisplay::close(const ScreenView& screen) {
    closed_ = true;
    screen_ = ScreenShot::of(screen);
}

}  // namespace xtaldiv
