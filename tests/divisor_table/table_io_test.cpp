// The table line as the console shows it: from column 40, on a new line when
// it does not fit in the rest of the row, and nothing of it once a break is
// pending.
#include "divisor_table/table_io.h"

#include <gtest/gtest.h>

#include <string>

#include "input/input_rig.h"

namespace xtaldiv {
namespace {

struct Screen : InputRig {
    explicit Screen(int columns) : InputRig(DisplayFacts{.columns = columns, .rows = 25}) {}
    void print_line() { io.print_table_line(Arithmetic::load_int16(29), *extended_from_hex("400590a194d400000000")); }
    std::string row(int r) const {
        std::string text = display.screen().row_text(r);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    ConsoleTableIo io{console, input, arithmetic, break_check};
};

constexpr const char* line_text = "\xF6   29 \xF6 2    =    72.31559 kHz";

TEST(ConsoleTableIo, PrintsTheLineFromColumnFortyOnAnEightyColumnScreen) {
    Screen s(80);
    s.print_line();
    EXPECT_EQ(s.row(1), std::string(39, ' ') + line_text);
    EXPECT_EQ(s.console.row(), 2);
    EXPECT_EQ(s.console.column(), 1);
}

TEST(ConsoleTableIo, StartsANewRowWhenAnItemDoesNotFit) {
    Screen s(40);
    s.print_line();
    EXPECT_EQ(s.row(1), "");
    EXPECT_EQ(s.row(2), line_text);
}

TEST(ConsoleTableIo, PendingBreakEndsBeforeAnyItem) {
    Screen s(80);
    s.break_request.set();
    EXPECT_THROW(s.print_line(), NormalEnd);
    EXPECT_FALSE(s.break_request.pending());
    EXPECT_EQ(s.keyboard.discards(), 1);
    EXPECT_EQ(s.row(1), "");
    EXPECT_EQ(s.console.row(), 1);
}

}  // namespace
}  // namespace xtaldiv
