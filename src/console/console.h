// The text console: a grid of CP437 cells with a TextAttribute each, the
// cursor (counted from 1; column 0 while a wrap is pending), wrapping and
// scrolling inside the window (the whole screen), clearing and colour.
// No byte has a control meaning; line ends come only from new_line.
// The grid is shown through a Display after every operation.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "frame/ending.h"
#include "platform/display.h"

namespace xtaldiv {

using TextAttribute = std::uint8_t;

class Console {
public:
    explicit Console(Display& display);

    // Learns geometry and cursor from the display, window = whole screen,
    // attribute 7, no pending wrap, cursor hidden.
    void initialise();

    // Area codes -1 (none) / 0 / 2: all blank, cursor top-left; 1: cursor
    // top-left only; 3: last row blank, cursor stays; others: nothing.
    void clear_window(int area = -1);
    // Parts applied in the order foreground, background, border; a part out
    // of range raises run-time error 5 at `position` (earlier parts stay).
    void set_colour(std::optional<int> foreground, std::optional<int> background,
                    std::optional<int> border, ProgramPosition position);
    // Text is bytes (CP437); every byte is a glyph.
    void write_text(std::string_view text);
    void write_repeated(std::uint8_t code, int count);
    void new_line();
    void move_to_column(int n);
    void ensure_room(int length);
    void step_back();
    void show_cursor();
    void hide_cursor();
    // Cursor back on, in its start-up shape, at the cursor cell.
    void restore_display();
    // The last step of the run: hands the final state to the display.
    void close();

    int column() const { return pending_wrap_ ? 0 : column_; }
    int row() const { return row_; }
    int width() const { return width_; }
    int height() const { return height_; }
    TextAttribute attribute() const { return attribute_; }
    void set_attribute(TextAttribute attribute) { attribute_ = attribute; }
    bool cursor_hidden() const { return hidden_; }
    int border() const { return border_; }

    const Cell& cell(int column, int row) const;
    ScreenView view() const;

private:
    void scroll_up();
    void put(std::uint8_t code, bool more_follow);
    void resolve_pending_wrap();
    void present();

    Display& display_;
    int width_ = 80;
    int height_ = 25;
    std::vector<Cell> cells_;
    int column_ = 1;
    int row_ = 1;
    bool pending_wrap_ = false;
    TextAttribute attribute_ = 7;
    int border_ = 0;
    bool hidden_ = true;
};

}  // namespace xtaldiv
