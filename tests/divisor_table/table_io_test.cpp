// The table line as the console shows it: from column 40, on a new line when
// it does not fit in the rest of the row, and nothing of it once a break is
// pending.
#include "divisor_table/table_io.h"

#include <gtest/gtest.h>

#include <cstdint>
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

TEST(ConsoleTableIo, ItemsThatFitTheRowShareItAsWrittenOneByOne) {
    // Widened fields make longer item texts: those that still end by the
    // right column follow the first item on its row, a longer one starts the
    // next row.
    struct Case {
        std::int16_t divisor;
        const char* khz;  // extended bits
        const char* first_row;
        const char* second_row;
        int row_after;  // a line that ends in column 80 leaves its wrap to the line end
    };
    // The first row as row() gives it, without the trailing spaces.
    const Case cases[] = {
        {29, "40209502f90000000000", "\xF6   29 \xF6 2    =    %10000000000.00000 kHz", "", 3},
        {29, "4023ba43b74000000000", "\xF6   29 \xF6 2    =", "%100000000000.00000 kHz", 3},
        {-32768, "400590a194d400000000", "\xF6 %-32768 \xF6 2    =    72.31559 kHz", "", 2},
        {-32768, "401cee6b280000000000", "\xF6 %-32768 \xF6 2    =", "%1000000000.00000 kHz", 3},
    };
    for (const Case& c : cases) {
        Screen s(80);
        s.io.print_table_line(Arithmetic::load_int16(c.divisor), *extended_from_hex(c.khz));
        EXPECT_EQ(s.row(1), std::string(39, ' ') + c.first_row) << c.khz;
        EXPECT_EQ(s.row(2), c.second_row) << c.khz;
        EXPECT_EQ(s.console.row(), c.row_after) << c.khz;
    }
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

// A screen that asks for a break as it scrolls, as the break key would
// while a line is being written.
class BreakOnScroll final : public Display {
public:
    BreakOnScroll(BreakRequest& request, DisplayFacts facts) : request_(request), shown_(facts) {}
    DisplayFacts facts() override { return shown_.facts(); }
    void before_scroll(const ScreenView& screen) override {
        request_.set();
        shown_.before_scroll(screen);
    }
    void present(const ScreenView& screen) override { shown_.present(screen); }
    void close(const ScreenView& screen) override { shown_.close(screen); }
    const MemoryDisplay& shown() const { return shown_; }

private:
    BreakRequest& request_;
    MemoryDisplay shown_;
};

TEST(ConsoleTableIo, BreakBeforeTheSecondItemLeavesTheFirstWritten) {
    // On the bottom row of a 40-column screen the first item starts a new
    // line, which scrolls and asks for the break: the first item is written,
    // and the break test before the second ends the program.
    BreakRequest request;
    BreakOnScroll display(request, DisplayFacts{.columns = 40, .rows = 25});
    Console console(display);
    console.initialise();
    console.clear_window();
    ScriptedKeyboard keyboard;
    const BreakCheck break_check(request, keyboard);
    Arithmetic arithmetic(ArithmeticPath::software);
    NumericInput input(console, keyboard, break_check, arithmetic);
    ConsoleTableIo io(console, input, arithmetic, break_check);
    for (int row = 1; row < 25; ++row) console.new_line();

    EXPECT_THROW(io.print_table_line(Arithmetic::load_int16(29), *extended_from_hex("400590a194d400000000")),
                 NormalEnd);
    EXPECT_EQ(display.shown().screen().row_text(25), std::string("\xF6   29 \xF6 2    =    ") + std::string(21, ' '));
    EXPECT_EQ(console.row(), 25);
    EXPECT_EQ(console.column(), 20);
}

}  // namespace
}  // namespace xtaldiv
