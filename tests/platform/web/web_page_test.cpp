// The web page's parts that are plain C++, built natively: the keydown key
// table, the rows as the page's operations, the options from the query
// string.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frame/options.h"
#include "platform/web/page_screen.h"
#include "platform/web/query_environment.h"
#include "platform/web/web_keys.h"

namespace xtaldiv {
namespace {

// Feeds known inputs to the key table, the page screen and the query reader, and compares whole
// results, so a missing, extra or reordered item fails too. In the screen tests a Grid holds cells
// and change marks, its view goes to PageScreen::take, and drain hands back the pending operations
// packed in one UTF-16 string. read_operations unpacks that string into Operation values, which
// are matched against those built by row_op, scroll_op and cursor_op. The tests call begin with
// the page size before the first take.
struct KeyCase {
    const char* key;
    WebModifiers modifiers;
    // Empty when the keydown gives no key at all, as for Shift alone. That differs from 0, which
    // is a code in itself: the euro sign gives 0, not an empty value.
    std::optional<KeyCode> code;
};

constexpr WebModifiers none{};
// The flags are positional: shift, ctrl, alt. So {true, true, false} in the table below is Shift
// with Ctrl.
constexpr WebModifiers shift{true, false, false};
constexpr WebModifiers ctrl{false, true, false};
constexpr WebModifiers alt{false, false, true};

TEST(WebKeys, KeydownsGiveTheTerminalsCodes) {
    // The low byte is the character and the high byte belongs to the key: "a" gives 0x1E61, where
    // 0x61 is 'a'. Alt with "x" leaves the character byte zero, 0x2D00, while a character such as
    // U+00F7 has a zero key byte, 0x00F6.
    const KeyCase cases[] = {
        {"Enter", none, keys::enter},
        {"Enter", ctrl, 0x1C0A},
        {"Backspace", none, keys::backspace},
        {"Escape", none, keys::escape},
        {"ArrowLeft", none, keys::left_arrow},
        {"ArrowLeft", ctrl, 0x7300},
        {"ArrowLeft", alt, 0x9B00},
        {"ArrowLeft", {true, true, false}, 0},  // no PC code for two modifiers
        {"ArrowUp", none, 0x4800},
        {"ArrowRight", none, 0x4D00},
        {"Home", none, 0x4700},
        {"End", ctrl, 0x7500},
        {"Insert", none, 0x5200},
        {"Delete", none, 0x5300},
        {"PageUp", ctrl, 0x8400},
        {"PageDown", none, 0x5100},
        {"F1", none, 0x3B00},
        {"F1", shift, 0x5400},
        {"F5", none, 0x3F00},
        {"F10", none, 0x4400},
        {"F12", none, 0x8600},
        {"F12", alt, 0x8C00},
        {"Tab", none, 0x0F09},
        {"Tab", shift, 0x0F00},
        {"a", none, 0x1E61},
        {"A", shift, 0x1E41},
        {" ", none, 0x3920},
        {"1", none, 0x0231},
        {"c", ctrl, 0x2E03},  // Ctrl+C is an ordinary character
        {"C", {true, true, false}, 0x2E03},
        {"[", ctrl, keys::escape},  // as a terminal sends it: ESC
        {"]", ctrl, 0x1B1D},
        {"x", alt, 0x2D00},
        {"1", alt, 0x7800},
        {"=", alt, 0x8300},
        {"@", {false, true, true}, 0x0340},  // AltGr (Ctrl+Alt) types its character
        {"\u00F7", none, 0x00F6},            // the division sign is CP437 246
        {"\u00E9", none, 0x0082},
        {"\u263A", none, 0x0001},
        {"\u20AC", none, 0x0000},  // CP437 has no euro sign
        {"Shift", shift, std::nullopt},
        {"Control", ctrl, std::nullopt},
        {"Dead", none, std::nullopt},
        {"Unidentified", none, std::nullopt},
        {"", none, std::nullopt},
        {"ab", none, std::nullopt},
        {"\xC3", none, std::nullopt},  // cut-off UTF-8
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(web_key_code(c.key, c.modifiers), c.code)
            << c.key << " shift " << c.modifiers.shift << " ctrl " << c.modifiers.ctrl << " alt " << c.modifiers.alt;
    }
}

// A row operation read back: its row and runs of (look, text).
struct RowRun {
    int look;
    std::u16string text;
    bool operator==(const RowRun&) const = default;
};
// Fields that an operation does not carry stay at their defaults, so comparing whole values works
// for every kind of operation.
struct Operation {
    int op;
    int row = 0;  // row: the row; cursor: the row
    std::vector<RowRun> runs;
    int column = 0;
    bool visible = false;
    bool operator==(const Operation&) const = default;
};

// Unpacks the drained string. A row is its op, the row, the number of runs, then look, length and
// text for each run; a cursor is its op, column, row and visibility. Any other op is taken as a
// single unit without operands, as a scroll is.
std::vector<Operation> read_operations(const std::u16string& ops) {
    std::vector<Operation> out;
    std::size_t at = 0;
    while (at < ops.size()) {
        Operation o{ops[at++], 0, {}, 0, false};
        if (o.op == PageScreen::op_row) {
            o.row = ops[at++];
            int runs = ops[at++];
            while (runs-- > 0) {
                const int look = ops[at++];
                const std::size_t length = ops[at++];
                o.runs.push_back({look, ops.substr(at, length)});
                at += length;
            }
        } else if (o.op == PageScreen::op_cursor) {
            // The column comes before the row in the string, the reverse of their order in
            // Operation.
            o.column = ops[at];
            o.row = ops[at + 1];
            o.visible = ops[at + 2] != 0;
            at += 3;
        }
        out.push_back(o);
    }
    return out;
}

// An 80 x 25 grid of blanks in attribute 7, with the rows changed.
struct Grid {
    std::vector<Cell> cells = std::vector<Cell>(80 * 25, Cell{32, 7});
    // The row cases mark only row 2 and expect only that row back, so they count on reset leaving
    // no row marked.
    ChangedRows changes = [] {
        ChangedRows rows;
        rows.reset(25);
        return rows;
    }();

    // Column and row count from 1, so column 1 of row 25 is index 24 * 80 = 1920. The text must
    // fit in its row, because only that row is marked. Each byte is a character code, and the cast
    // keeps "\xF6" at 246 where char is signed.
    void put(int column, int row, const std::string& text, std::uint8_t attr) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            cells[static_cast<std::size_t>((row - 1) * 80 + column - 1) + i] =
                Cell{static_cast<std::uint8_t>(text[i]), attr};
        }
        changes.mark(row, {1, 80});
    }
    // The same cells with nothing changed.
    Grid unchanged() const {
        Grid copy = *this;
        copy.changes.clear();
        return copy;
    }
    // A view of the grid; valid while the grid is.
    ScreenView view(int cursor_column = 1, int cursor_row = 1, bool visible = true) const {
        ScreenView v;
        v.cells = cells;
        v.changes = &changes;
        v.cursor_column = cursor_column;
        v.cursor_row = cursor_row;
        v.cursor_visible = visible;
        return v;
    }
};

Operation scroll_op() { return Operation{PageScreen::op_scroll, 0, {}, 0, false}; }
Operation row_op(int row, std::vector<RowRun> runs) {
    return Operation{PageScreen::op_row, row, std::move(runs), 0, false};
}
Operation cursor_op(int column, int row, bool visible) {
    return Operation{PageScreen::op_cursor, row, {}, column, visible};
}

// A blank shows only its background, so its foreground need not break a run: "A" in 15, a blank in
// 7 and "B" in 15 make one run of look 15. A change of background does break it. Blanks on
// background 0 at the row's end are left out: the first case fills 42 cells, and the other 38
// appear in no run.
TEST(PageScreen, RowsAreRunsOfOneLookWithBlanksJoiningTheirNeighbours) {
    struct RowCase {
        const char* name;
        std::vector<std::pair<std::string, std::uint8_t>> pieces;  // from column 1 on
        std::vector<RowRun> runs;
    };
    const std::u16string spaces39(39, u' ');
    // The string with code 0 is given its length, 5, since construction from a plain literal would
    // stop at the zero byte.
    const RowCase cases[] = {
        {"a bright table line: the blanks before it take its look",
         {{std::string(39, ' '), 7}, {"\xF6 1", 15}},
         {{15, spaces39 + u"\u00F7 1"}}},
        {"grey text, blanks, then another background", {{"AB  ", 7}, {"C", 0x1F}}, {{7, u"AB  "}, {0x1F, u"C"}}},
        {"blanks on a background are kept to the end",
         {{"X", 7}, {std::string(79, ' '), 0x17}},
         {{7, u"X"}, {0x17, std::u16string(79, u' ')}}},
        {"blanks in another foreground join the run", {{"A", 15}, {" ", 7}, {"B", 15}}, {{15, u"A B"}}},
        {"code 0 is a blank, 255 a no-break space, 1 its face",
         {{std::string("a\0b\xFF\x01", 5), 7}},
         {{7, u"a b\u00A0\u263A"}}},
        {"blink is a look of its own", {{"A", 0x87}, {"B", 7}}, {{0x87, u"A"}, {7, u"B"}}},
        {"a blank row has no runs", {}, {}},
    };
    for (const RowCase& c : cases) {
        Grid grid;
        int column = 1;
        for (const auto& [text, attr] : c.pieces) {
            grid.put(column, 2, text, attr);
            column += static_cast<int>(text.size());
        }
        // Needed for the case without pieces: put never runs there, and an unmarked row would not
        // be sent at all.
        grid.changes.mark(2, {1, 80});
        PageScreen screen;
        screen.begin(80, 25);
        screen.take(grid.view());
        const std::vector<Operation> ops = read_operations(screen.drain());
        // Stops the test here on a wrong count, since the next lines index both operations.
        ASSERT_EQ(ops.size(), 2U) << c.name;
        EXPECT_EQ(ops[0], row_op(2, c.runs)) << c.name;
        EXPECT_EQ(ops[1], cursor_op(1, 1, true)) << c.name;
    }
}

// A fresh 80 x 25 page screen and the console's grid beside it.
class PageScreenRun : public testing::Test {
protected:
    // The test framework builds a new fixture for each test, so no marks or pending operations
    // carry over.
    void SetUp() override { screen.begin(80, 25); }
    Grid grid;
    PageScreen screen;
};

TEST_F(PageScreenRun, OnlyChangedRowsAndTheCursorAreSentOnce) {
    grid.put(1, 3, "10", 7);
    screen.take(grid.view(3, 3, true));
    EXPECT_EQ(read_operations(screen.drain()), (std::vector{row_op(3, {{7, u"10"}}), cursor_op(3, 3, true)}));
    EXPECT_TRUE(screen.drain().empty());  // nothing new

    // Row 3 keeps its text but loses its mark, so the hidden cursor is the only news.
    const Grid unchanged = grid.unchanged();
    screen.take(unchanged.view(3, 3, false));
    EXPECT_EQ(read_operations(screen.drain()), (std::vector{cursor_op(3, 3, false)}));
    // Before the first clear the cells mean nothing.
    ScreenView unused = grid.view(1, 1, false);
    // Row 3 is still marked in this grid; that no row comes out shows that this flag overrules the
    // marks.
    unused.cells_in_use = false;
    screen.take(unused);
    EXPECT_EQ(read_operations(screen.drain()), (std::vector{cursor_op(1, 1, false)}));
}

// Row 25 must go out before the first scroll, or its text would be missing from what the page
// moves up. The first new row, blank in attribute 7, gets no operation, while the one in 0x17 is
// sent as 80 blanks. The cursor comes once, at the end.
TEST_F(PageScreenRun, AScrollSendsTheRowsBeforeItThenTheNewRowWhereItShows) {
    grid.put(1, 25, "last", 7);
    screen.take(grid.view(1, 25, true));
    screen.scroll(Cell{32, 7});
    grid.put(1, 24, "last", 7);  // the console's grid after the scroll
    // Drops the mark that put left on row 24: the page's own scroll has already moved that text,
    // so it must not be sent again.
    const Grid unchanged = grid.unchanged();
    screen.take(unchanged.view(1, 25, true));
    screen.scroll(Cell{32, 0x17});  // a new row on blue
    EXPECT_EQ(read_operations(screen.drain()),
              (std::vector{row_op(25, {{7, u"last"}}), scroll_op(), scroll_op(),
                           row_op(25, {{0x17, std::u16string(80, u' ')}}), cursor_op(1, 25, true)}));
}

TEST(QueryEnvironment, EachPartIsAnEntryForTheOptionRules) {
    struct QueryCase {
        const char* query;
        std::vector<std::string> entries;
    };
    // A leading "?" and empty parts vanish, and a malformed escape such as "%zz" stays as written.
    // Entries are C strings, so "x%00y" ends at the decoded zero and reads as "x".
    const QueryCase cases[] = {
        {"87=N", {"87=N"}},
        {"?87=N&VGA=Y", {"87=N", "VGA=Y"}},
        {"87%3dN", {"87=N"}},
        {"87+n", {"87 n"}},
        {"&&87=N&", {"87=N"}},
        {"", {}},
        {"a%2&b%zz", {"a%2", "b%zz"}},
        {"x%00y&HERC=T", {"x", "HERC=T"}},
    };
    for (const QueryCase& c : cases) {
        const QueryEnvironment environment(c.query);
        std::vector<std::string> got;
        // The list ends with a null pointer, so an empty query gives a list whose first element is
        // null.
        for (const char* const* e = environment.entries(); *e != nullptr; ++e) got.emplace_back(*e);
        EXPECT_EQ(got, c.entries) << c.query;
    }
    // The first matching entry wins, "87 n" over "87=Y". The temporary environment lives until the
    // full expression ends, so its entries outlast the call.
    EXPECT_EQ(read_option(QueryEnvironment("87+n&87=Y").entries(), "87"), OptionValue::no);
    // Names match by case: "vga=Y" is passed over and "VGA=F" decides.
    EXPECT_EQ(read_option(QueryEnvironment("vga=Y&VGA=F").entries(), "VGA"), OptionValue::no);
    EXPECT_EQ(read_option(QueryEnvironment("").entries(), "87"), OptionValue::absent);
}

}  // namespace
}  // namespace xtaldiv
