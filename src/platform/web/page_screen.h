// What the web page is to show, as a list of operations for its script:
// the cells of the rows that changed (as runs of one look), a scroll, the
// cursor. The display copies each present's changed rows here and sends the
// operations in batches; the page keeps the rows that scroll off above the
// grid, as a terminal's scrollback.
//
// The operations, in 16-bit units (the glyphs are all in the BMP):
//   row:    op_row, row (from 1), run count, then per run: look, length, the
//           glyphs (cp437_to_unicode). Trailing blanks on black are left out.
//   scroll: op_scroll (the grid's top row becomes scrollback; a new empty
//           bottom row, its cells to come as a row operation if not black)
//   cursor: op_cursor, column, row, 1 when visible else 0
// A look is the PC attribute (foreground bits 0-3, background 4-6, blink 7).
// Blanks (codes 32 and 0) show only their background, so they join the run
// beside them where the background is the same.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/display.h"

namespace xtaldiv {

class PageScreen {
public:
    static constexpr char16_t op_row = 1;
    static constexpr char16_t op_scroll = 2;
    static constexpr char16_t op_cursor = 3;

    // A new grid of blank rows on black, as the page starts it.
    void begin(int width, int height);
    // The rows that changed in `screen`, and its cursor.
    void take(const ScreenView& screen);
    // After take: the grid scrolls up one row, the new row filled with `blank`.
    void scroll(const Cell& blank);
    // The operations since the last drain: the rows changed since then and
    // the cursor last. Empty when nothing changed.
    std::u16string drain();
    // The operations gathered so far, in 16-bit units (some 75 a table line).
    std::size_t gathered() const { return ops_.size(); }

private:
    void encode_row(int row);
    void encode_changed_rows();
    Cell* row_cells(int row) { return &cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width_)]; }

    int width_ = 80;
    int height_ = 25;
    std::vector<Cell> cells_;
    std::vector<bool> changed_;
    int cursor_column_ = 1;
    int cursor_row_ = 1;
    bool cursor_visible_ = false;
    bool cursor_changed_ = true;
    std::u16string ops_;
};

}  // namespace xtaldiv
