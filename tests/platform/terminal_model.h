// A small terminal model for the terminal display's tests: applies the
// sequences the display uses and fails the test on anything else; and the
// checks that it shows what the console holds.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/cp437.h"

namespace xtaldiv {

// A small terminal model: applies the sequences the terminal display uses and
// fails the test on anything else.
class TerminalModel {
public:
    // Foreground of a cell blanked by a line feed or ECH on a terminal that
    // erases in the background colour (bce): the background is that in
    // force, the foreground none.
    static constexpr int erased = -2;

    struct Shown {
        char32_t glyph = 0;  // 0: never drawn (or scrolled in without bce)
        int foreground = -1, background = -1;
        bool blink = false;
        bool bold = false;
    };

    TerminalModel(int columns, int rows, bool back_colour_erase = false)
        : columns_(columns), rows_(rows), bce_(back_colour_erase), cells_(static_cast<std::size_t>(columns * rows)) {}

    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                std::size_t j = i + 2;
                while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
                ASSERT_LT(j, bytes.size());
                control(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
            } else if (b == '\n') {
                line_feed();
                ++i;
            } else if (b == '\r') {
                column_ = 1;
                wrap_pending_ = false;
                ++i;
            } else if (b == '\b') {
                if (column_ > 1) --column_;
                wrap_pending_ = false;
                ++i;
            } else {
                ASSERT_GE(b, 0x20) << "unexpected control byte " << int(b);
                const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
                glyph(bytes.substr(i, n));
                i += n;
            }
        }
    }

    const Shown& at(int column, int row) const {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
    }
    int column() const { return column_; }
    int row() const { return row_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool autowrap() const { return autowrap_; }
    int scrolled_off() const { return scrolled_off_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // What a shell might leave behind: every cell overwritten, the cursor
    // elsewhere (in the last column, its wrap pending) and shown, autowrap
    // on, a colour in force.
    void scribble() {
        for (auto& cell : cells_) cell = Shown{U'$', 1, 2, false, false};
        column_ = columns_;
        row_ = 1;
        cursor_visible_ = true;
        autowrap_ = true;
        wrap_pending_ = true;
        foreground_ = 3;
    }

private:
    // Terminal colour order (black red green yellow blue magenta cyan white)
    // to PC colour numbers (black blue green cyan red magenta brown grey).
    static constexpr int pc_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

    // The parameters; an empty one is 0 (each sequence's default applies).
    static std::vector<int> numbers(std::string_view params) {
        std::vector<int> out{0};
        for (char c : params) {
            if (c == ';') {
                out.push_back(0);
            } else if (c >= '0' && c <= '9') {
                out.back() = out.back() * 10 + (c - '0');
            }
        }
        return out;
    }
    void control(std::string_view params, char final) {
        if (!params.empty() && params[0] == '?') {
            const int mode = numbers(params.substr(1))[0];
            ASSERT_TRUE(final == 'h' || final == 'l');
            if (mode == 25) {
                cursor_visible_ = final == 'h';
            } else {
                ASSERT_EQ(mode, 7);
                autowrap_ = final == 'h';
            }
        } else if (final == 'H') {
            wrap_pending_ = false;
            auto n = numbers(params);
            ASSERT_LE(n.size(), 2u);
            n.resize(2);
            const int row = std::max(n[0], 1), column = std::max(n[1], 1);
            ASSERT_TRUE(row <= rows_ && column <= columns_) << row << ";" << column;
            row_ = row;
            column_ = column;
        } else if (final == 'G') {
            wrap_pending_ = false;
            const auto n = numbers(params);
            ASSERT_EQ(n.size(), 1u);
            ASSERT_TRUE(n[0] >= 1 && n[0] <= columns_) << n[0];
            column_ = n[0];
        } else if (final == 'C') {
            wrap_pending_ = false;
            const auto n = numbers(params);
            ASSERT_EQ(n.size(), 1u);
            ASSERT_LE(column_ + std::max(n[0], 1), columns_) << "moved past the right edge";
            column_ += std::max(n[0], 1);
        } else if (final == 'X') {
            const auto n = numbers(params);
            ASSERT_EQ(n.size(), 1u);
            // ECH: blank in the background in force with bce, never drawn
            // without; the cursor stays.
            const Shown erased_cell = bce_ ? Shown{U' ', erased, background_, false, false} : Shown{};
            const auto row_start = cells_.begin() + (row_ - 1) * columns_;
            std::fill(row_start + (column_ - 1), row_start + std::min(columns_, column_ - 1 + std::max(n[0], 1)),
                      erased_cell);
        } else if (final == 'm') {
            for (int p : numbers(params)) {
                if (p == 0) {
                    foreground_ = background_ = -1;
                    blink_ = bold_ = false;
                } else if (p == 1) {
                    bold_ = true;
                } else if (p == 22) {
                    bold_ = false;
                } else if (p == 25) {
                    blink_ = false;
                } else if (p >= 30 && p <= 37) {
                    foreground_ = pc_colour[p - 30];
                } else if (p >= 90 && p <= 97) {
                    foreground_ = pc_colour[p - 90] + 8;
                } else if (p >= 40 && p <= 47) {
                    background_ = pc_colour[p - 40];
                } else {
                    ASSERT_EQ(p, 5);
                    blink_ = true;
                }
            }
        } else {
            FAIL() << "unexpected sequence final " << final;
        }
    }
    // With autowrap on, a glyph in the last column leaves the wrap pending
    // (as terminals with xenl do) and only a cursor motion cancels it; the
    // display must never let a glyph wrap.
    void glyph(std::string_view utf8) {
        if (wrap_pending_) {
            ADD_FAILURE() << "a glyph wrapped after one in the last column";
            wrap_pending_ = false;
            column_ = 1;
            line_feed();
        }
        char32_t c = static_cast<unsigned char>(utf8[0]);
        if (utf8.size() == 2) c = ((c & 0x1F) << 6) | (utf8[1] & 0x3F);
        if (utf8.size() == 3) c = ((c & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
        cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))] =
            Shown{c, foreground_, background_, blink_, bold_};
        if (column_ < columns_) {
            ++column_;
        } else if (autowrap_) {
            wrap_pending_ = true;
        }
    }
    void line_feed() {
        wrap_pending_ = false;
        if (row_ < rows_) {
            ++row_;
            return;
        }
        ++scrolled_off_;
        std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
        const Shown scrolled_in = bce_ ? Shown{U' ', erased, background_, false, false} : Shown{};
        std::fill(cells_.end() - columns_, cells_.end(), scrolled_in);
    }

    int columns_, rows_;
    bool bce_;
    std::vector<Shown> cells_;
    int column_ = 1, row_ = 1;
    int foreground_ = -1, background_ = -1;
    bool blink_ = false;
    bool bold_ = false;
    bool cursor_visible_ = true;
    bool autowrap_ = true;
    bool wrap_pending_ = false;
    int scrolled_off_ = 0;
};

// The model shows what the console holds, in the cells the terminal has.
inline void expect_shows(const TerminalModel& term, const Console& console, int term_columns,
                         const std::string& where) {
    const int columns = std::min(console.width(), term_columns);
    for (int row = 1; row <= console.height(); ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Cell& cell = console.cell(column, row);
            const TerminalModel::Shown& shown = term.at(column, row);
            ASSERT_EQ(shown.glyph, cp437_to_unicode(cell.code)) << where << " at " << column << "," << row;
            ASSERT_EQ(shown.background, (cell.attr >> 4) & 0x07) << where << " at " << column << "," << row;
            // A blank erased in its background shows no foreground or blink.
            if (shown.foreground == TerminalModel::erased && cell.code == 32) continue;
            ASSERT_EQ(shown.foreground, cell.attr & 0x0F) << where << " at " << column << "," << row;
            ASSERT_EQ(shown.blink, (cell.attr & 0x80) != 0) << where << " at " << column << "," << row;
        }
    }
    const ScreenView view = console.view();
    ASSERT_EQ(term.column(), std::min(view.cursor_column, term_columns)) << where;
    ASSERT_EQ(term.row(), view.cursor_row) << where;
    ASSERT_EQ(term.cursor_visible(), view.cursor_visible) << where;
}

// The model shows the grid's part that fits the terminal: from the top-left,
// or on a terminal shorter than the grid the rows around the cursor (the
// window, found from the cursor's row: the terminal's cursor stands on the
// console's); terminal cells outside the grid were never drawn.
inline void expect_shows_clipped(const TerminalModel& term, const Console& console, const std::string& where) {
    const int columns = std::min(console.width(), term.columns());
    const int rows = std::min(console.height(), term.rows());
    const ScreenView view = console.view();
    const int window = view.cursor_row - term.row();
    ASSERT_TRUE(window >= 0 && window <= console.height() - rows)
        << where << ": cursor on terminal row " << term.row() << " for grid row " << view.cursor_row;
    for (int row = 1; row <= term.rows(); ++row) {
        for (int column = 1; column <= term.columns(); ++column) {
            const TerminalModel::Shown& shown = term.at(column, row);
            // Only a failing check builds the message.
            const auto at = [&] { return where + " at " + std::to_string(column) + "," + std::to_string(row); };
            if (column > columns || row > rows) {
                if (column > console.width() && row <= rows) continue;  // right of the grid: blank or old
                ASSERT_EQ(shown.glyph, U'\0') << at() << ": drawn outside the grid";
                continue;
            }
            const Cell& cell = console.cell(column, row + window);
            ASSERT_EQ(shown.glyph, cp437_to_unicode(cell.code)) << at();
            ASSERT_EQ(shown.background, (cell.attr >> 4) & 0x07) << at();
            if (shown.foreground == TerminalModel::erased && cell.code == 32) continue;
            ASSERT_EQ(shown.foreground, cell.attr & 0x0F) << at();
            ASSERT_EQ(shown.blink, (cell.attr & 0x80) != 0) << at();
        }
    }
    ASSERT_EQ(term.column(), std::min(view.cursor_column, term.columns())) << where;
    ASSERT_EQ(term.cursor_visible(), view.cursor_visible) << where;
}

}  // namespace xtaldiv
