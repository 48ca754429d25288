/*
 * Drives a console against an in-memory display and compares what both report afterwards: cells,
 * cursor, attribute, scrolls and number of presents. Cases mostly sit in tables; their steps are
 * small callables acting on a console, and a helper struct builds a fresh, cleared console and
 * display, so no state carries over. Rows and columns count from 1. Column 0 means a pending wrap:
 * a character has filled the bottom-right cell and the scroll waits until more output needs the
 * next row. Many expected positions and scroll counts rest on that rule.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "divisor_table/divisor_constants.h"
#include "platform/memory_display.h"

namespace xtaldiv {
namespace {

namespace positions = divisor_table::positions;

using Step = std::function<void(Console&)>;

// A console on a memory display, initialised and cleared like the program's
// first step.
struct Screen {
    // Initialise comes first because it takes size and cursor from the display. After the clear
    // the cursor is at (1, 1) and nothing has scrolled, so the tables can count scrolls from zero.
    explicit Screen(DisplayFacts facts = {}) : display(facts), console(display) {
        console.initialise();
        console.clear_window();
    }
    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) step(console);
    }
    // Reads glyph codes only, so a wrong colour does not show here. Blanks are kept up to the full
    // width, so a comparison also covers what stands after the text.
    std::string row_text(int row) const {
        std::string text;
        for (int column = 1; column <= console.width(); ++column) {
            text += static_cast<char>(console.cell(column, row).code);
        }
        return text;
    }
    std::string row_start(int row, std::size_t length) const { return row_text(row).substr(0, length); }
    // Must stay declared before console: members are constructed in declaration order, and the
    // console is built on this display.
    MemoryDisplay display;
    Console console;
};

DisplayFacts facts(int columns, int rows) { return DisplayFacts{columns, rows, 1, 1}; }

// Captures the string by value, because the steps sit in a table and run after the argument is
// gone.
Step text(std::string s) {
    return [s](Console& c) { c.write_text(s); };
}
Step line() {
    return [](Console& c) { c.new_line(); };
}
Step to_column(int n) {
    return [n](Console& c) { c.move_to_column(n); };
}
Step room(int n) {
    return [n](Console& c) { c.ensure_room(n); };
}
Step back() {
    return [](Console& c) { c.step_back(); };
}
Step repeat(std::uint8_t code, int n) {
    return [code, n](Console& c) { c.write_repeated(code, n); };
}
// Moves the cursor to (column, row) by writing from the top-left.
Step go(int column, int row) {
    // The clear wipes earlier content, so this belongs first in a list of steps. For a target on
    // the screen it neither scrolls nor wraps: go(71, 25) on 80x25 makes 24 new lines, then writes
    // 70 dots and stops at column 71. The dots stay in the cells left of the cursor.
    return [column, row](Console& c) {
        c.clear_window();
        for (int r = 1; r < row; ++r) c.new_line();
        c.write_repeated('.', column - 1);
    };
}
// --- Geometry --------------------------------------------------------------

struct GeometryCase {
    const char* name;
    DisplayFacts facts;
    int width, height, column, row;
};

// Builds the console by hand, since the clear in Screen would send the cursor home and lose the
// start-up position. A row count of 0 from the display must give a height of 25.
TEST(ConsoleGeometry, ComesFromTheDisplayAtInitialise) {
    const GeometryCase cases[] = {
        {"80x25", {80, 25, 1, 1}, 80, 25, 1, 1},
        {"40 columns", {40, 25, 1, 1}, 40, 25, 1, 1},
        {"rows unknown", {80, 0, 1, 1}, 80, 25, 1, 1},
        {"43 rows", {80, 43, 1, 1}, 80, 43, 1, 1},
        {"50 rows, 40 columns", {40, 50, 1, 1}, 40, 50, 1, 1},
        {"cursor where the display had it", {80, 25, 17, 9}, 80, 25, 17, 9},
        {"cursor bottom-right", {40, 25, 40, 25}, 40, 25, 40, 25},
    };
    for (const auto& c : cases) {
        MemoryDisplay display(c.facts);
        Console console(display);
        console.initialise();
        EXPECT_EQ(console.width(), c.width) << c.name;
        EXPECT_EQ(console.height(), c.height) << c.name;
        EXPECT_EQ(console.column(), c.column) << c.name;
        EXPECT_EQ(console.row(), c.row) << c.name;
        EXPECT_EQ(console.attribute(), 7) << c.name;
        EXPECT_TRUE(console.cursor_hidden()) << c.name;
        EXPECT_FALSE(display.screen().cursor_visible) << c.name;
    }
}

TEST(ConsoleGeometry, OutputGoesOnAtTheStartUpCursorUntilTheFirstClear) {
    MemoryDisplay display({80, 25, 5, 3});
    Console console(display);
    console.initialise();
    console.write_text("ab");
    EXPECT_EQ(console.cell(5, 3).code, 'a');
    EXPECT_EQ(console.cell(6, 3).code, 'b');
    EXPECT_EQ(console.column(), 7);
}

TEST(ConsoleClear, FirstClearLeavesBlackScreenAndCursorTopLeft) {
    MemoryDisplay display({80, 25, 30, 12});
    Console console(display);
    console.initialise();
    console.clear_window();
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) EXPECT_EQ(console.cell(column, row), (Cell{32, 7}));
    EXPECT_EQ(console.column(), 1);
    EXPECT_EQ(console.row(), 1);
}

// --- Writing and wrapping ---------------------------------------------------

struct WriteCase {
    const char* name;
    DisplayFacts facts;
    std::vector<Step> steps;
    int column, row;  // column() afterwards: 0 while a wrap is pending
    int scrolls;      // scrolls caused by the steps
};

// A full row wraps at once, except the bottom one: there the scroll is put off and column() reads
// 0. Writing 80 characters from (1, 25) gives 0 scrolls; one more, in the same text or the next,
// gives 1 and leaves the cursor at column 2. A new_line after a pending wrap scrolls twice, once
// for the wrap and once for itself. An empty write or a repeat of 0 must leave the wrap pending.
TEST(ConsoleWrite, CursorAndScrollsAfterSequences) {
    const std::string w80(80, 'a'), w40(40, 'a');
    // In the 40x5 case 120 characters start on row 5: the 41st and the 81st each force a scroll,
    // and the 120th fills the row again, which leaves 2 scrolls and a pending wrap.
    const std::vector<WriteCase> cases = {
        {"empty text does nothing", facts(80, 25), {text("")}, 1, 1, 0},
        {"one character", facts(80, 25), {text("a")}, 2, 1, 0},
        {"width characters wrap to the next row", facts(80, 25), {text(w80)}, 1, 2, 0},
        {"width+1 characters", facts(80, 25), {text(w80 + "b")}, 2, 2, 0},
        {"ending in bottom-right: pending, no scroll", facts(80, 25), {go(1, 25), text(w80)}, 0, 25, 0},
        {"ending in bottom-right of a 40x25 screen", facts(40, 25), {go(1, 25), text(w40)}, 0, 25, 0},
        {"bottom row, more bytes follow: scroll at once", facts(80, 25), {go(1, 25), text(w80 + "b")}, 2, 25, 1},
        {"pending, then a write: scrolls first", facts(80, 25), {go(1, 25), text(w80), text("b")}, 2, 25, 1},
        {"pending, then empty write: stays pending", facts(80, 25), {go(1, 25), text(w80), text("")}, 0, 25, 0},
        {"pending, then new_line: two scrolls", facts(80, 25), {go(1, 25), text(w80), line()}, 1, 25, 2},
        {"pending, repeat 0: stays pending", facts(80, 25), {go(1, 25), text(w80), repeat('x', 0)}, 0, 25, 0},
        {"pending, repeat 1: scrolls", facts(80, 25), {go(1, 25), text(w80), repeat('x', 1)}, 2, 25, 1},
        {"repeat ending in right column wraps", facts(80, 25), {go(71, 3), repeat('x', 10)}, 1, 4, 0},
        {"repeat ending in bottom-right: pending", facts(80, 25), {go(71, 25), repeat('x', 10)}, 0, 25, 0},
        {"31 characters from column 40 of a 40-column screen",
         facts(40, 25),
         {go(40, 1), text(std::string(31, 't'))},
         31,
         2,
         0},
        {"text over three bottom rows scrolls twice", facts(40, 5), {go(1, 5), text(std::string(120, 'a'))}, 0, 5, 2},
        {"new_line on a row above the bottom", facts(80, 25), {go(7, 4), line()}, 1, 5, 0},
        {"new_line on the bottom row scrolls", facts(80, 25), {go(7, 25), line()}, 1, 25, 1},
        {"one-row screen: every new_line scrolls", facts(80, 1), {text("a"), line(), line()}, 1, 1, 2},
    };
    for (const auto& c : cases) {
        Screen s(c.facts);
        s.run(c.steps);
        EXPECT_EQ(s.console.column(), c.column) << c.name;
        EXPECT_EQ(s.console.row(), c.row) << c.name;
        // The count runs from construction, yet equals that of the steps under test, as neither
        // the first clear nor go() scrolls.
        EXPECT_EQ(s.display.scrolls(), c.scrolls) << c.name;
    }
}

// Column 0 is no real cell, so during a pending wrap the display is given column 1 of the bottom
// row as its cursor, while the full row stays where it is.
TEST(ConsoleWrite, PendingWrapShowsCursorAtLeftOfBottomRow) {
    Screen s;
    s.run({go(1, 25), text(std::string(80, 'z'))});
    EXPECT_EQ(s.console.column(), 0);
    EXPECT_TRUE(s.console.wrap_pending());
    EXPECT_EQ(s.display.screen().cursor_column, 1);
    EXPECT_EQ(s.display.screen().cursor_row, 25);
    EXPECT_EQ(s.row_text(25), std::string(80, 'z'));  // unscrolled
}

TEST(ConsoleWrite, PendingWrapThenWriteMovesTextUpOneRow) {
    Screen s;
    s.run({go(1, 25), text(std::string(80, 'z')), text("next")});
    EXPECT_EQ(s.row_text(24), std::string(80, 'z'));
    EXPECT_EQ(s.row_start(25, 5), "next ");
}

TEST(ConsoleWrite, FortyColumnTableLineWrapsAtColumn40) {
    Screen s(facts(40, 25));
    s.run({go(40, 1), text("1234567890123456789012345678901")});
    EXPECT_EQ(s.console.cell(40, 1).code, '1');
    EXPECT_EQ(s.row_start(2, 31), "234567890123456789012345678901 ");
}

// A text of exactly `width` characters from column 1, then new_line: one
// empty line follows it, on every row of the screen.
TEST(ConsoleWrite, FullWidthLineThenNewLineLeavesOneEmptyLineOnEveryRow) {
    for (int width : {40, 80}) {
        for (int height : {3, 25}) {
            for (int row = 1; row <= height; ++row) {
                Screen s(facts(width, height));
                s.run({go(1, row), text(std::string(static_cast<std::size_t>(width), 'w')), line()});
                // The cursor ends two rows below the start of the text wherever it began. On a
                // height of 3, starting at row 1 needs no scroll, row 2 needs one and row 3 two;
                // each time the text is on row 1 and the cursor on row 3. Fewer than 3 rows could
                // not hold this.
                const int text_row = s.console.row() - 2;
                const std::string where =
                    std::to_string(width) + "x" + std::to_string(height) + " row " + std::to_string(row);
                ASSERT_GE(text_row, 1) << where;
                EXPECT_EQ(s.console.column(), 1) << where;
                EXPECT_EQ(s.row_text(text_row), std::string(static_cast<std::size_t>(width), 'w')) << where;
                EXPECT_EQ(s.row_text(text_row + 1), std::string(static_cast<std::size_t>(width), ' ')) << where;
                EXPECT_EQ(s.console.row(), std::min(row + 2, height)) << where;
            }
        }
    }
}

// Code 200 goes to column 200 % 80 + 1 = 41 of row 200 / 80 + 1 = 3, and after all 256 the cursor
// is at column 17 of row 4. Code 0 comes first, so the text must be taken by length and not end at
// a zero byte.
TEST(ConsoleWrite, EveryByteIsAGlyphAndAdvancesOneCell) {
    Screen s;
    std::string all;
    for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
    s.console.write_text(all);
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(s.console.cell(code % 80 + 1, code / 80 + 1), (Cell{static_cast<std::uint8_t>(code), 7})) << code;
    }
    EXPECT_EQ(s.console.column(), 256 % 80 + 1);
    EXPECT_EQ(s.console.row(), 256 / 80 + 1);
    EXPECT_EQ(s.display.scrolls(), 0);
}

// Bell, tab, line feed, carriage return and backspace are written as glyphs, so six bytes from
// column 5 end at column 11. The fifth, 0xF6, is in column 9 and the sixth, 0x08, in column 10.
TEST(ConsoleWrite, ControlBytesDoNotMoveTheCursorSpecially) {
    Screen s;
    s.run({go(5, 10), text("\x07\x09\x0a\x0d\xf6\x08")});
    EXPECT_EQ(s.console.column(), 11);
    EXPECT_EQ(s.console.row(), 10);
    EXPECT_EQ(s.console.cell(9, 10).code, 0xF6);
    EXPECT_EQ(s.console.cell(10, 10).code, 0x08);
}

TEST(ConsoleWrite, TextTakesTheAttributeInForce) {
    Screen s;
    s.console.set_colour(15, std::nullopt, std::nullopt, ProgramPosition::none);
    s.console.write_text("hi");
    s.console.set_colour(7, std::nullopt, std::nullopt, ProgramPosition::none);
    s.console.write_text("!");
    EXPECT_EQ(s.console.cell(1, 1), (Cell{'h', 15}));
    EXPECT_EQ(s.console.cell(2, 1), (Cell{'i', 15}));
    EXPECT_EQ(s.console.cell(3, 1), (Cell{'!', 7}));
}

// --- Scrolling --------------------------------------------------------------

TEST(ConsoleScroll, ScrolledInRowTakesTheAttributeInForceAtTheScroll) {
    // The colour change touches only the row that comes in: 'grey' and the blank after it move to
    // row 24 still in 7, while the new row 25 is blank in 15 over its full width.
    Screen s;
    s.run({go(1, 25), text("grey")});
    s.console.set_colour(15, std::nullopt, std::nullopt, ProgramPosition::none);
    s.console.new_line();
    EXPECT_EQ(s.console.cell(1, 24), (Cell{'g', 7}));
    EXPECT_EQ(s.console.cell(5, 24), (Cell{32, 7}));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(s.console.cell(column, 25), (Cell{32, 15})) << column;
}

// On 3 rows the first two new lines only move down; the third, made on row 3, pushes 'top' out. By
// then the display must have received that row, as the grid no longer holds it.
TEST(ConsoleScroll, TopRowIsHandedToTheDisplayBeforeItIsLost) {
    Screen s(facts(40, 3));
    s.run({text("top"), line(), text("mid"), line(), text("bot"), line()});
    ASSERT_EQ(s.display.scrolled_rows().size(), 1u);
    EXPECT_EQ(s.display.scrolled_rows()[0][0].code, 't');
    EXPECT_EQ(s.row_start(1, 3), "mid");
    EXPECT_EQ(s.row_start(2, 3), "bot");
    EXPECT_EQ(s.row_start(3, 3), "   ");
}

TEST(ConsoleScroll, ManyScrollsKeepTheGridAndTheViewInStep) {
    // More scrolls than the console keeps spare rows for, on both widths and
    // on a grid taller than the 32 spare rows: the grid, the view and the
    // rows handed over stay the lines written.
    for (const auto& [columns, rows] : {std::pair{40, 25}, std::pair{80, 25}, std::pair{80, 100}}) {
        Screen s(facts(columns, rows));
        const int lines = 1000;
        for (int i = 1; i <= lines; ++i) {
            s.console.write_text(std::to_string(i));
            s.console.new_line();
        }
        const auto& scrolled = s.display.scrolled_rows();
        ASSERT_EQ(scrolled.size(), static_cast<std::size_t>(lines - rows + 1)) << columns;
        EXPECT_EQ(scrolled.back()[0].code, std::to_string(lines - rows + 1)[0]) << columns;
        const ScreenView view = s.console.view();
        ASSERT_EQ(view.cells.size(), static_cast<std::size_t>(columns * rows));
        for (int row = 1; row < rows; ++row) {
            const std::string expected = std::to_string(lines - rows + 1 + row);
            EXPECT_EQ(s.row_start(row, expected.size()), expected) << columns << " row " << row;
            EXPECT_EQ(view.at(1, row), s.console.cell(1, row));
        }
        EXPECT_EQ(s.row_text(rows), std::string(static_cast<std::size_t>(columns), ' '));
    }
}

TEST(ConsoleScroll, EveryCellStaysAsWrittenThroughScrollsColoursAndBlanks) {
    // Rows come in by a scroll blank in one attribute and are written in
    // another, or in the same one: spaces up to a column, a text, blanks over
    // its end and past it. Past the spare rows' cycle, on three geometries;
    // after every line every cell of the grid is checked.
    for (const auto& [columns, rows] : {std::pair{40, 25}, std::pair{80, 25}, std::pair{80, 100}}) {
        Screen s(facts(columns, rows));
        std::vector<std::vector<Cell>> lines;  // each line as its row holds it
        TextAttribute blank = 7;               // the attribute the cursor row came in with
        for (int i = 0; i < 300; ++i) {
            // Evaluates as 7 + ((i / 2) % 3), so the colours run 7, 7, 8, 8, 9, 9 and repeat. Once
            // rows scroll in, an odd line is written in the attribute its row came in with and an
            // even line in a different one.
            s.console.set_colour(7 + i / 2 % 3, std::nullopt, std::nullopt, ProgramPosition::none);
            const TextAttribute a = s.console.attribute();
            // Lies in 1 to 20 on 40 columns and in 1 to 40 on 80, and the word has 2 to 12
            // letters. So no line reaches the right edge and wraps, and two steps back stay inside
            // the word.
            const int to = 1 + i * 7 % (columns / 2);
            const std::string word(static_cast<std::size_t>(i % 11 + 2), static_cast<char>('a' + i % 26));
            s.console.move_to_column(to);
            s.console.write_text(word);
            s.console.step_back();
            s.console.step_back();
            // Starts on the second-last letter: two blanks erase the last two letters and the
            // third lands one cell past the word.
            s.console.write_repeated(' ', 3);
            // The expected row, worked out without the console. For i = 1 on 40 columns, to is 8,
            // the word is 'bbb' and end is 10: columns 1 to 7 are spaces, column 8 keeps its 'b'
            // and columns 9 to 11 are blanks, all in the line's attribute. Columns 12 to 40 keep
            // the attribute the row came in with.
            std::vector<Cell> line(static_cast<std::size_t>(columns), Cell{32, blank});
            const auto end = static_cast<std::size_t>(to - 1) + word.size();
            for (std::size_t c = 0; c < end + 1; ++c)
                line[c] = Cell{c < end - 2 && c >= static_cast<std::size_t>(to - 1) ? static_cast<std::uint8_t>(word[0])
                                                                                    : std::uint8_t{32},
                               a};
            lines.push_back(line);
            s.console.new_line();
            if (i + 1 >= rows) blank = a;  // the next row comes in by a scroll
            const int first = std::max(0, static_cast<int>(lines.size()) - rows + 1);
            for (int row = 1; row <= rows; ++row) {
                const auto index = static_cast<std::size_t>(first + row - 1);
                // A row without a line is blank in 7 from the first clear, unless it is the bottom
                // row once scrolling has begun; that one has the attribute of the last scroll.
                const std::vector<Cell> want =
                    index < lines.size()
                        ? lines[index]
                        : std::vector<Cell>(static_cast<std::size_t>(columns),
                                            Cell{32, row == rows && i + 1 >= rows ? blank : TextAttribute{7}});
                std::vector<Cell> got;
                for (int column = 1; column <= columns; ++column) got.push_back(s.console.cell(column, row));
                ASSERT_EQ(got, want) << columns << "x" << rows << " line " << i << " row " << row;
            }
        }
    }
}

// --- Moving to a column -----------------------------------------------------

struct MoveCase {
    const char* name;
    DisplayFacts facts;
    int start_column, start_row, n;
    int column, row;  // afterwards
    int spaces;       // cells from the start position that became spaces
};

// Here 0, -5 and 257 count as 1, and the other targets are folded into the width: 256 on 80
// columns becomes 255 % 80 + 1 = 16. For a target left of the cursor a new line comes first, so
// going from column 55 to 40 writes 39 spaces on the next row. The target cell itself is not
// written.
TEST(ConsoleMoveToColumn, TargetsAndNewLines) {
    const MoveCase cases[] = {
        {"40 from column 1", facts(80, 25), 1, 3, 40, 40, 3, 39},
        {"40 from column 1, 40 columns", facts(40, 25), 1, 3, 40, 40, 3, 39},
        {"40 from column 30 (after the prompt)", facts(80, 25), 30, 3, 40, 40, 3, 10},
        {"40 from column 40: nothing", facts(80, 25), 40, 3, 40, 40, 3, 0},
        {"40 from column 55: new line, 39 spaces", facts(80, 25), 55, 3, 40, 40, 4, 39},
        {"40 from column 55 on the bottom row", facts(80, 25), 55, 25, 40, 40, 25, 39},
        {"1 from column 1", facts(80, 25), 1, 3, 1, 1, 3, 0},
        {"0 counts as 1", facts(80, 25), 5, 3, 0, 1, 4, 0},
        {"-5 counts as 1", facts(80, 25), 5, 3, -5, 1, 4, 0},
        {"257 counts as 1", facts(80, 25), 5, 3, 257, 1, 4, 0},
        {"256 is column 16 on 80 columns", facts(80, 25), 1, 3, 256, 16, 3, 15},
        {"256 is column 16 on 40 columns", facts(40, 25), 1, 3, 256, 16, 3, 15},
        {"81 is column 1 on 80 columns", facts(80, 25), 1, 3, 81, 1, 3, 0},
        {"80 from column 1", facts(80, 25), 1, 3, 80, 80, 3, 79},
        {"60 on 40 columns is column 20", facts(40, 25), 30, 3, 60, 20, 4, 19},
        {"40 from column 1 on 40 columns", facts(40, 25), 1, 3, 40, 40, 3, 39},
        {"41 is column 1 on 40 columns", facts(40, 25), 1, 3, 41, 1, 3, 0},
    };
    for (const auto& c : cases) {
        Screen s(c.facts);
        // The marks fill the screen exactly, which leaves a wrap pending and no scroll. Stepping
        // back then walks from the bottom-right cell, so the start must be a cell of the screen or
        // the loop would not meet it.
        Console& k = s.console;
        // Every cell marked, then the cursor stepped back to the start cell.
        k.write_text(std::string(static_cast<std::size_t>(k.width() * k.height()), '#'));
        while (k.column() != c.start_column || k.row() != c.start_row) k.step_back();
        const int presents = s.display.presents();
        k.move_to_column(c.n);
        EXPECT_EQ(k.column(), c.column) << c.name;
        EXPECT_EQ(k.row(), c.row) << c.name;
        EXPECT_EQ(s.display.presents(), presents + 1) << c.name;
        // A new line on the bottom row keeps the row number, so it is told by the column going
        // back, as from 55 to 40 on row 25.
        const bool scrolled = c.start_row == k.height() && c.row == c.start_row && c.column < c.start_column;
        EXPECT_EQ(s.display.scrolls(), scrolled ? 1 : 0) << c.name;
        // All other cells hold marks, so a space can come only from the move. A new line above the
        // bottom does not clear the row it enters: there just the cells before the target count.
        int spaces = 0;
        for (int row = 1; row <= k.height(); ++row)
            for (int column = 1; column <= k.width(); ++column) spaces += k.cell(column, row).code == 32;
        if (scrolled) {
            // The new line on the bottom row scrolled in a blank row.
            EXPECT_EQ(spaces, k.width()) << c.name;
        } else {
            EXPECT_EQ(spaces, c.spaces) << c.name;
        }
    }
}

// The pending wrap becomes column 1 of a fresh bottom row, so one scroll is enough to reach 40.
// That row is blank in 15 throughout, partly from the scroll and partly from the 39 written
// spaces.
TEST(ConsoleMoveToColumn, PendingWrapIsResolvedFirst) {
    Screen s;
    s.run({go(1, 25), text(std::string(80, 'e'))});
    s.console.set_colour(15, std::nullopt, std::nullopt, ProgramPosition::none);
    s.console.move_to_column(40);
    EXPECT_EQ(s.display.scrolls(), 1);
    EXPECT_EQ(s.console.column(), 40);
    EXPECT_EQ(s.console.row(), 25);
    EXPECT_EQ(s.row_text(24), std::string(80, 'e'));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(s.console.cell(column, 25), (Cell{32, 15}));
}

// Three steps back from column 6 lead to column 3. The move to 5 then writes columns 3 and 4 and
// leaves the 'x' in the target cell.
TEST(ConsoleMoveToColumn, SpacesTakeTheAttributeInForce) {
    Screen s;
    s.console.write_text("xxxxx");
    s.console.step_back();
    s.console.step_back();
    s.console.step_back();
    s.console.set_colour(15, std::nullopt, std::nullopt, ProgramPosition::none);
    s.console.move_to_column(5);
    EXPECT_EQ(s.console.cell(2, 1), (Cell{'x', 7}));
    EXPECT_EQ(s.console.cell(3, 1), (Cell{32, 15}));
    EXPECT_EQ(s.console.cell(4, 1), (Cell{32, 15}));
    EXPECT_EQ(s.console.cell(5, 1), (Cell{'x', 7}));
}

// --- Making room ------------------------------------------------------------

struct RoomCase {
    const char* name;
    DisplayFacts facts;
    std::vector<Step> setup;
    int length;
    bool new_line;
};

// A text fits when column + length - 1 is at most the width: 50 + 31 - 1 = 80 fits, 51 + 31 - 1 =
// 81 does not. One longer than a whole line would wrap in any case, so it gets no new line. A
// pending wrap already stands for a fresh row and is left pending.
TEST(ConsoleEnsureRoom, NewLineOnlyWhenTheTextWouldNotFitButFitsALine) {
    const std::vector<RoomCase> cases = {
        {"31 from column 50 fits exactly", facts(80, 25), {go(50, 2)}, 31, false},
        {"31 from column 51 does not fit", facts(80, 25), {go(51, 2)}, 31, true},
        {"80 from column 1 fits", facts(80, 25), {go(1, 2)}, 80, false},
        {"80 from column 2 starts a new line", facts(80, 25), {go(2, 2)}, 80, true},
        {"81 from column 2: longer than a line, wraps", facts(80, 25), {go(2, 2)}, 81, false},
        {"0 from column 80", facts(80, 25), {go(80, 2)}, 0, false},
        {"1 from column 80", facts(80, 25), {go(80, 2)}, 1, false},
        {"2 from column 80", facts(80, 25), {go(80, 2)}, 2, true},
        {"31 from column 40 on 40 columns: longer than the room, fits a line", facts(40, 25), {go(40, 2)}, 31, true},
        {"41 from column 40 on 40 columns", facts(40, 25), {go(40, 2)}, 41, false},
        {"pending wrap: column reads 0", facts(80, 25), {go(1, 25), text(std::string(80, 'p'))}, 80, false},
        {"pending wrap, 81", facts(80, 25), {go(1, 25), text(std::string(80, 'p'))}, 81, false},
    };
    for (const auto& c : cases) {
        Screen s(c.facts);
        s.run(c.setup);
        const int row = s.console.row();
        const int scrolls = s.display.scrolls();
        const int column = s.console.column();
        s.console.ensure_room(c.length);
        // The row alone is not enough, since a new line on the bottom row scrolls and keeps the
        // row number.
        const bool moved = s.console.row() != row || s.display.scrolls() != scrolls || s.console.column() != column;
        EXPECT_EQ(moved, c.new_line) << c.name;
        if (c.new_line) {
            EXPECT_EQ(s.console.column(), 1) << c.name;
        }
    }
}

// --- Stepping back ----------------------------------------------------------

TEST(ConsoleStepBack, MovesOneCellBackWithoutChangingCells) {
    struct Case {
        const char* name;
        std::vector<Step> setup;
        int column, row;
    };
    // After 80 characters on row 3 the cursor is at (1, 4), and a step back returns to (80, 3).
    // During a pending wrap the step goes to (80, 25) and drops the wrap, so its scroll does not
    // happen.
    const std::vector<Case> cases = {
        {"inside a row", {go(5, 3)}, 4, 3},
        {"from the left column to the row above", {go(1, 3)}, 80, 2},
        {"during a pending wrap: bottom-right", {go(1, 25), text(std::string(80, 'q'))}, 80, 25},
        {"after a wrap to the next row", {go(1, 3), text(std::string(80, 'q'))}, 80, 3},
    };
    for (const auto& c : cases) {
        Screen s;
        s.run(c.setup);
        const ScreenShot before = s.display.screen();
        const int scrolls = s.display.scrolls();
        s.console.step_back();
        EXPECT_EQ(s.console.column(), c.column) << c.name;
        EXPECT_EQ(s.console.row(), c.row) << c.name;
        EXPECT_FALSE(s.console.wrap_pending()) << c.name;
        EXPECT_EQ(s.display.screen().cells, before.cells) << c.name;
        EXPECT_EQ(s.display.scrolls(), scrolls) << c.name;
    }
}

// The step back lands on the last 'q' and the 'r' replaces it. That fills the bottom-right cell
// again, so the wrap is pending once more and column() reads 0.
TEST(ConsoleStepBack, AfterPendingWrapTheNextWriteOverwritesTheBottomRightCell) {
    Screen s;
    s.run({go(1, 25), text(std::string(80, 'q')), back(), text("r")});
    EXPECT_EQ(s.display.scrolls(), 0);
    EXPECT_EQ(s.console.cell(80, 25).code, 'r');
    EXPECT_EQ(s.console.column(), 0);
}

// --- Clearing ---------------------------------------------------------------

TEST(ConsoleClear, AreaCodes) {
    struct Case {
        int area;
        bool all_blank, last_row_blank, home;
    };
    // Codes -1, 0 and 2 blank the screen and send the cursor home; 1 only sends it home; 3 blanks
    // the bottom row and keeps the cursor; the other codes listed change nothing. Going home also
    // ends a pending wrap.
    const Case cases[] = {
        {-1, true, true, true},  {0, true, true, true},    {2, true, true, true},     {1, false, false, true},
        {3, false, true, false}, {4, false, false, false}, {-2, false, false, false}, {255, false, false, false},
    };
    for (const auto& c : cases) {
        for (bool pending : {false, true}) {
            Screen s(facts(40, 5));
            // On 40x5, 200 characters fill the screen and leave a wrap pending; 150 end at column
            // 30 of row 4, with the cursor at (31, 4).
            s.console.write_text(std::string(pending ? 200 : 150, 'k'));
            // The text and the first clear used 7, so 15 marks just the cells blanked by the clear
            // under test.
            s.console.set_colour(15, std::nullopt, std::nullopt, ProgramPosition::none);
            const int column = s.console.column(), row = s.console.row();
            s.console.clear_window(c.area);
            const std::string where = "area " + std::to_string(c.area) + (pending ? " pending" : "");
            for (int r = 1; r <= 5; ++r) {
                const bool blank = c.all_blank || (r == 5 && c.last_row_blank);
                for (int col = 1; col <= 40; ++col) {
                    // (r - 1) * 40 + col is the cell's place in writing order: of 150 characters
                    // the last is at column 30 of row 4, and column 31, number 151, is still a
                    // blank in 7.
                    const Cell expected =
                        blank ? Cell{32, 15}
                              : ((r - 1) * 40 + col <= (pending ? 200 : 150) ? Cell{'k', 7} : Cell{32, 7});
                    EXPECT_EQ(s.console.cell(col, r), expected) << where << " at " << col << "," << r;
                }
            }
            if (c.home) {
                EXPECT_EQ(s.console.column(), 1) << where;
                EXPECT_EQ(s.console.row(), 1) << where;
                EXPECT_FALSE(s.console.wrap_pending()) << where;
            } else {
                // With a wrap pending this column is 0, and it must stay 0 even when area 3 has
                // just blanked the row that caused the wrap.
                EXPECT_EQ(s.console.column(), column) << where;
                EXPECT_EQ(s.console.row(), row) << where;
            }
        }
    }
}

TEST(ConsoleClear, BlanksEveryCellWhateverWasWrittenInWhichAttribute) {
    // Texts and blanks, in the clear's attribute and in another one, over
    // whole rows and parts of them; then a clear in attribute 7, twice.
    const auto in = [](int foreground) {
        return
            [foreground](Console& c) { c.set_colour(foreground, std::nullopt, std::nullopt, ProgramPosition::none); };
    };
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"text in the same attribute", {text("abc"), line(), to_column(30), text("d")}},
        {"blanks in another attribute over a whole row", {in(15), repeat(' ', 80)}},
        {"blanks in another attribute, then the same one", {in(15), repeat(' ', 40), in(7), repeat(' ', 20)}},
        {"spaces to a column in another attribute", {line(), in(15), to_column(60)}},
        {"blanks over a text", {text("abcdef"), back(), back(), back(), repeat(' ', 2)}},
        {"a text that wraps, then blanks to the end", {text(std::string(100, 'w')), repeat(' ', 60)}},
    };
    for (const auto& [name, steps] : cases) {
        Screen s(facts(80, 5));
        s.run(steps);
        // The second clear meets a screen already blank in 7 and must leave it so. Setting 7 first
        // is needed because some lists end in 15.
        for (int clear = 0; clear < 2; ++clear) {
            s.console.set_colour(7, std::nullopt, std::nullopt, ProgramPosition::none);
            s.console.clear_window();
            for (int row = 1; row <= 5; ++row) {
                for (int column = 1; column <= 80; ++column) {
                    ASSERT_EQ(s.console.cell(column, row), (Cell{32, 7})) << name << " at " << column << "," << row;
                }
            }
        }
    }
}

// --- Colour -----------------------------------------------------------------

struct ColourCase {
    const char* name;
    int start;  // attribute before
    std::optional<int> foreground, background, border;
    bool raises;
    int attribute, border_after;
};

// The attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and blink in
// bit 7. Foreground 31 sets blink and gives 0x8F; background 15 loses its top bit, so over 0x87 it
// gives 0xF7. Foreground, background and border are applied in that order until one is out of
// range: 16, 3, 99 has already made 0xB0 when the border raises.
TEST(ConsoleSetColour, PartsInOrderWithErrorFive) {
    const std::nullopt_t none = std::nullopt;
    const ColourCase cases[] = {
        {"foreground 7", 0x0F, 7, none, none, false, 0x07, 0},
        {"foreground 15", 0x07, 15, none, none, false, 0x0F, 0},
        {"foreground 0", 0x07, 0, none, none, false, 0x00, 0},
        {"foreground 16 blinks black", 0x07, 16, none, none, false, 0x80, 0},
        {"foreground 31", 0x07, 31, none, none, false, 0x8F, 0},
        {"foreground keeps background", 0x47, 2, none, none, false, 0x42, 0},
        {"foreground replaces blink", 0x87, 7, none, none, false, 0x07, 0},
        {"foreground 32 raises, unchanged", 0x07, 32, none, none, true, 0x07, 0},
        {"foreground -1 raises, unchanged", 0x07, -1, none, none, true, 0x07, 0},
        {"foreground 65536 is 0", 0x07, 65536, none, none, false, 0x00, 0},
        {"background 1", 0x07, none, 1, none, false, 0x17, 0},
        {"background 8 is 0", 0x17, none, 8, none, false, 0x07, 0},
        {"background 15 is 7", 0x87, none, 15, none, false, 0xF7, 0},
        {"background 16 raises", 0x07, none, 16, none, true, 0x07, 0},
        {"background -1 raises", 0x07, none, -1, none, true, 0x07, 0},
        {"border 15", 0x07, none, none, 15, false, 0x07, 15},
        {"border 16 raises", 0x07, none, none, 16, true, 0x07, 0},
        {"foreground applied before a bad background", 0x07, 15, 16, 3, true, 0x0F, 0},
        {"a bad foreground stops the rest", 0x07, 40, 1, 3, true, 0x07, 0},
        {"both applied before a bad border", 0x07, 16, 3, 99, true, 0xB0, 0},
        {"all three", 0x07, 14, 1, 9, false, 0x1E, 9},
    };
    for (const auto& c : cases) {
        Screen s;
        s.console.set_attribute(static_cast<TextAttribute>(c.start));
        bool raised = false;
        try {
            s.console.set_colour(c.foreground, c.background, c.border, positions::colour);
        } catch (const RunTimeError& e) {
            raised = true;
            EXPECT_EQ(e.number, 5) << c.name;
            EXPECT_EQ(e.position, static_cast<std::uint16_t>(positions::colour)) << c.name;
        }
        // The state is checked after a raise as well, because parts applied before the bad one
        // stay in force.
        EXPECT_EQ(raised, c.raises) << c.name;
        EXPECT_EQ(s.console.attribute(), c.attribute) << c.name;
        EXPECT_EQ(s.console.border(), c.border_after) << c.name;
    }
}

// --- Cursor visibility and the display protocol ------------------------------

TEST(ConsoleCursor, VisibilityFollowsShowHideAndRestore) {
    // Writing must take the display's cursor along, here to column 4 after 'abc', and
    // restore_display shows a hidden cursor again without moving it.
    Screen s;
    EXPECT_FALSE(s.display.screen().cursor_visible);
    s.console.show_cursor();
    EXPECT_TRUE(s.display.screen().cursor_visible);
    s.console.write_text("abc");
    EXPECT_TRUE(s.display.screen().cursor_visible);
    EXPECT_EQ(s.display.screen().cursor_column, 4);
    s.console.hide_cursor();
    EXPECT_FALSE(s.display.screen().cursor_visible);
    s.console.restore_display();
    EXPECT_TRUE(s.display.screen().cursor_visible);
    EXPECT_EQ(s.display.screen().cursor_column, 4);
}

// From (10, 5) on an 80x5 screen a new line scrolls. move_to_column(2) and ensure_room(80) each
// include one, and 400 characters scroll five times; these inner steps must not present by
// themselves. An empty write still presents once.
TEST(ConsoleDisplay, EveryOperationPresentsExactlyOnce) {
    const std::vector<std::pair<const char*, Step>> operations = {
        {"clear_window", [](Console& c) { c.clear_window(); }},
        {"clear_window 7", [](Console& c) { c.clear_window(7); }},
        {"set_colour", [](Console& c) { c.set_colour(15, 0, std::nullopt, ProgramPosition::none); }},
        {"write_text", text("hello")},
        {"write_text empty", text("")},
        {"write_text scrolling", text(std::string(400, 'a'))},
        {"write_repeated", repeat('-', 5)},
        {"new_line", line()},
        {"move_to_column with new line", to_column(2)},
        {"ensure_room with new line", room(80)},
        {"step_back", back()},
        {"show_cursor", [](Console& c) { c.show_cursor(); }},
        {"hide_cursor", [](Console& c) { c.hide_cursor(); }},
        {"restore_display", [](Console& c) { c.restore_display(); }},
    };
    for (const auto& [name, operation] : operations) {
        Screen s(facts(80, 5));
        s.run({go(10, 5)});
        const int presents = s.display.presents();
        operation(s.console);
        EXPECT_EQ(s.display.presents(), presents + 1) << name;
    }
}

// Foreground 99 is out of range. The present has to happen before the exception leaves, or parts
// applied ahead of a bad one would not reach the display.
TEST(ConsoleDisplay, SetColourPresentsAlsoWhenItRaises) {
    Screen s;
    const int presents = s.display.presents();
    EXPECT_THROW(s.console.set_colour(99, std::nullopt, std::nullopt, ProgramPosition::none), RunTimeError);
    EXPECT_EQ(s.display.presents(), presents + 1);
}

TEST(ConsoleDisplay, CloseHandsTheFinalStateToTheDisplay) {
    Screen s;
    s.console.write_text("end");
    s.console.restore_display();
    s.console.close();
    EXPECT_TRUE(s.display.closed());
    EXPECT_EQ(s.display.screen().row_text(1).substr(0, 3), "end");
    EXPECT_TRUE(s.display.screen().cursor_visible);
}

// Only cells outside the text columns are checked, so a range that is too narrow fails and one
// that is too wide passes. Checking after each step matters, because a later step can overwrite
// the cell that broke the rule.
TEST(ConsoleDisplay, EveryViewSaysWhereEachRowMayHoldText) {
    // After every step, each cell outside its row's text columns is blank
    // (code 32 or 0).
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"a text, a move, a text", {text("ab"), to_column(30), text("c")}},
        {"blanks and code 0 only", {text(std::string(" \0 ", 3)), repeat(0, 5), repeat(' ', 7)}},
        {"copies of a glyph across rows", {to_column(70), repeat(0xB0, 30)}},
        {"a text that wraps and scrolls", {go(60, 3), text(std::string(200, 'w')), text("x")}},
        {"erasing as the editor does", {text("12345"), back(), text(" "), back(), back(), text(" ")}},
        {"a pending wrap, then a new line", {go(1, 3), text(std::string(40, 'p')), line(), text("q")}},
        {"clears of every area",
         {text("top"), line(), text("next"), [](Console& c) { c.clear_window(3); },
          [](Console& c) { c.clear_window(1); }, text("over"), [](Console& c) { c.clear_window(0); }, text("again")}},
    };
    for (const auto& [name, steps] : cases) {
        Screen s(facts(40, 3));
        for (std::size_t step = 0; step < steps.size(); ++step) {
            steps[step](s.console);
            const ScreenView view = s.console.view();
            ASSERT_EQ(view.text.size(), 3u) << name;
            for (int row = 1; row <= 3; ++row) {
                const ChangedColumns text = view.text[static_cast<std::size_t>(row - 1)];
                for (int column = 1; column <= 40; ++column) {
                    if (column >= text.first && column <= text.last) continue;
                    const std::uint8_t code = view.at(column, row).code;
                    EXPECT_TRUE(code == 32 || code == 0) << name << ", step " << step << " at " << column << "," << row;
                }
            }
        }
    }
}

}  // namespace
}  // namespace xtaldiv
