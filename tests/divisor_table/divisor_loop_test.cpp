// The divisor loop against a recording stand-in for the screen and keyboard:
// which lines are printed, their colour, the exact value handed over, and
// where the program ends. Every case runs on both arithmetic paths.
#include "divisor_table/divisor_loop.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "divisor_table/divisor_constants.h"
#include "frame/ending.h"

namespace xtaldiv {
namespace {

namespace positions = divisor_table::positions;

// A float literal is already rounded to binary32, so passing on its bits gives exactly that
// Single; 0.138f here is not the decimal 0.138.
Extended typed_single(float value) { return Arithmetic::load_single(std::bit_cast<std::uint32_t>(value)); }

struct Line {
    int divisor;
    int colour;
    Extended khz;
};

class RecordingIo final : public TableIo {
public:
    explicit RecordingIo(std::vector<Extended> typed) : typed_(std::move(typed)) {}

    void clear_screen() override { ++clears; }
    void set_foreground(int colour, ProgramPosition) override { colour_ = colour; }
    Extended read_frequency() override {
        // A script with no values left ends the program. end_program() must not return here,
        // because typed_[next_] would then read past the last element. Tests that pass a single
        // value rely on this to stop the second cycle.
        if (next_ == typed_.size()) end_program();
        ++reads;
        return typed_[next_++];
    }
    void print_table_line(Extended divisor, Extended khz) override {
        // The colour is the one set_foreground() was last given, so the loop has to set it before
        // printing; a line printed earlier would carry the start value -1.
        lines.push_back({static_cast<int>(integral_magnitude(divisor)) * (divisor.sign() ? -1 : 1), colour_, khz});
    }
    void end_line() override { ++line_ends; }

    std::vector<Line> lines;
    int clears = 0, reads = 0, line_ends = 0;

private:
    std::vector<Extended> typed_;
    std::size_t next_ = 0;
    int colour_ = -1;
};

enum class Ending { normal, error };

struct Outcome {
    Ending ending;
    int number = 0;
    ProgramPosition position = ProgramPosition::none;
};

// vars belongs to the caller, so last_divisor and divisor can still be read after an exception has
// unwound the loop. A plain return from loop.run() and a NormalEnd give the same outcome.
Outcome run(RecordingIo& io, ArithmeticPath path, LoopVariables& vars) {
    Arithmetic arithmetic(path);
    DivisorLoop loop(io, arithmetic, vars);
    try {
        loop.run();
    } catch (const NormalEnd&) {
        return {Ending::normal};
    } catch (const RunTimeError& e) {
        return {Ending::error, e.number, static_cast<ProgramPosition>(e.position)};
    }
    return {Ending::normal};
}

class DivisorLoopTest : public ::testing::TestWithParam<ArithmeticPath> {
protected:
    void SetUp() override {
        if (GetParam() == ArithmeticPath::coprocessor && !coprocessor_present()) GTEST_SKIP() << "no x87";
    }
};

struct CycleCase {
    const char* name;
    Extended typed;
    Outcome outcome;    // after this one cycle (a 0 follows it for normal cycles)
    int first_divisor;  // -99 (both): the cycle ends before they are computed
    int last_divisor;
    // Can be shorter than the range: 1.0 MHz has the range 8 to 6, but 8 gives 62.5 kHz and 6
    // gives 83.3 kHz, both outside 69 to 79, so just 7 (71.4 kHz) is printed.
    std::vector<int> divisors;  // the printed lines, in order
    std::vector<int> colours;
};

const ProgramPosition no_pos = ProgramPosition::none;

// The expected range ends lie one past the rounded quotients: 10 / 0.1432 is 69.8, so first is 70
// + 1 = 71, and 10 / 0.1488 is 67.2, so last is 67 - 1 = 66. Of these, 69 and 68 give 72.46 and
// 73.53 kHz and are bright (15); the others are grey (7). A value exactly on a band edge is
// printed (0.138 / 2 is 69 kHz), one exactly on a target edge stays grey. Small frequencies reach
// divisor 0 and stop with error 11.
std::vector<CycleCase> cycle_cases() {
    return {
        {"worked_10", typed_single(10.0f), {Ending::normal}, 71, 66, {71, 70, 69, 68, 67, 66}, {7, 7, 15, 15, 7, 7}},
        {"worked_20",
         typed_single(20.0f),
         {Ending::normal},
         141,
         133,
         {141, 140, 139, 138, 137, 136, 135, 134, 133},
         {7, 7, 15, 15, 15, 15, 15, 7, 7}},
        {"worked_4_194304", typed_single(4.194304f), {Ending::normal}, 30, 27, {30, 29, 28, 27}, {7, 15, 7, 7}},
        {"one_line_at_1", typed_single(1.0f), {Ending::normal}, 8, 6, {7}, {7}},
        {"half_prints_nothing", typed_single(0.5f), {Ending::normal}, 4, 2, {}, {}},
        {"just_above_error_range", typed_single(0.22321f), {Ending::normal}, 3, 1, {}, {}},
        {"band_low_edge", typed_single(0.138f), {Ending::error, 11, positions::output_value}, 2, 0, {1}, {7}},
        {"band_high_edge", typed_single(0.158f), {Ending::error, 11, positions::output_value}, 2, 0, {1}, {7}},
        {"target_low_edge_is_grey",
         typed_single(0.1432f),
         {Ending::error, 11, positions::output_value},
         2,
         0,
         {1},
         {7}},
        {"target_high_edge_is_grey",
         typed_single(0.1488f),
         {Ending::error, 11, positions::output_value},
         2,
         0,
         {1},
         {7}},
        {"min_frequency_divides_by_zero",
         typed_single(0.01f),
         {Ending::error, 11, positions::output_value},
         1,
         -1,
         {},
         {}},
        {"error_range_top", typed_single(0.2232f), {Ending::error, 11, positions::output_value}, 3, 0, {}, {}},
        {"below_min_ends", typed_single(0.0099999f), {Ending::normal}, -99, -99, {}, {}},
        {"zero_ends", Extended{}, {Ending::normal}, -99, -99, {}, {}},
        {"negative_ends", typed_single(-5.0f), {Ending::normal}, -99, -99, {}, {}},
        {"divisor_past_16_bits",
         typed_single(4692.163f),
         {Ending::error, 6, positions::divisor_range},
         -99,
         -99,
         {},
         {}},
        {"overflow_value_fits_single",
         Extended::make(false, Extended::bias + 127, 0x8000000000000000ULL),
         {Ending::error, 6, positions::divisor_range},
         -99,
         -99,
         {},
         {}},
        {"minus_1e39_fails_before_end_test",
         Extended::make(true, Extended::bias + 129, 0xBC00000000000000ULL),
         {Ending::error, 6, positions::store_crystal},
         -99,
         -99,
         {},
         {}},
        {"plus_1e39",
         Extended::make(false, Extended::bias + 129, 0xBC00000000000000ULL),
         {Ending::error, 6, positions::store_crystal},
         -99,
         -99,
         {},
         {}},
    };
}

TEST_P(DivisorLoopTest, CycleCases) {
    for (const CycleCase& c : cycle_cases()) {
        SCOPED_TRACE(c.name);
        // The zero after the typed value ends the second cycle as a frequency below the minimum;
        // cycles that end in an error do not get that far.
        RecordingIo io({c.typed, Extended{}});
        LoopVariables vars;
        const Outcome out = run(io, GetParam(), vars);
        EXPECT_EQ(out.ending, c.outcome.ending);
        EXPECT_EQ(out.number, c.outcome.number);
        EXPECT_EQ(out.position,
                  c.outcome.position == no_pos && c.outcome.ending == Ending::normal ? no_pos : c.outcome.position);
        // One clear for the whole run, even when a normal cycle has gone on to ask for a second
        // frequency.
        EXPECT_EQ(io.clears, 1);
        std::vector<int> divisors, colours;
        for (const Line& l : io.lines) {
            divisors.push_back(l.divisor);
            colours.push_back(l.colour);
        }
        EXPECT_EQ(divisors, c.divisors);
        EXPECT_EQ(colours, c.colours);
        if (c.last_divisor != -99) {
            EXPECT_EQ(vars.last_divisor, c.last_divisor);
            // The first divisor as the loop computes it from the stored frequency.
            Arithmetic arithmetic(GetParam());
            const DivisorRange range = divisor_range(arithmetic, arithmetic.store_single(c.typed));
            EXPECT_EQ(range.first, c.first_divisor);
            EXPECT_EQ(range.last, c.last_divisor);
            EXPECT_EQ(arithmetic.fault_number(), 0u);
        }
        // A normal cycle ends with one line end and asks again; the 0 then ends the run.
        if (c.outcome.ending == Ending::normal && c.last_divisor != -99) {
            EXPECT_EQ(io.line_ends, 1);
            EXPECT_EQ(io.reads, 2);
        }
    }
}

// The values handed to the formatted output, to the bit: Single-rounded
// quotients times 1000, exact (not rounded to Single again).
TEST_P(DivisorLoopTest, HandedValuesAreExactProducts) {
    // Twenty hex digits: four of sign and exponent, sixteen of significand. 40058cd8... has the
    // exponent 0x4005 - 0x3FFF = 6 and a significand of about 1.1003, so 64 * 1.1003 = 70.42 kHz,
    // which is 10 / 71 / 2 * 1000. A Single has 24 significant bits and 1000 = 125 * 8 adds at
    // most 7, so the product fits in 31; nonzero digits after the sixth of the significand, such
    // as da, show that it was not cut back to 24.
    struct Case {
        float typed;
        std::vector<std::string> khz_hex;
    } cases[] = {
        {10.0f,
         {"40058cd856da00000000", "40058edb6e2200000000", "400590ed72b400000000", "4005930f0f7600000000",
          "40059540f43000000000", "40059783e14400000000"}},
        {4.194304f, {"40058bcf64ae00000000", "400590a194d400000000", "400595cbec5c00000000", "40059b58371600000000"}},
        {0.138f, {"400589ffffc600000000"}},  // 68.999998271...: exactly band_low_mhz * 1000
        {0.158f, {"40059e00007a00000000"}},
        {0.1432f, {"40058f3332e200000000"}},
        {0.1488f, {"400594ccccd600000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RecordingIo io({typed_single(c.typed)});
        LoopVariables vars;
        // The outcome is not compared: the runs with 10.0 and 4.194304 end when the script is
        // empty, the others at divisor 0, and the lines printed before that are kept either way.
        run(io, GetParam(), vars);
        std::vector<std::string> got;
        for (const Line& l : io.lines) got.push_back(to_hex(l.khz));
        EXPECT_EQ(got, c.khz_hex);
    }
}

TEST_P(DivisorLoopTest, LargestTableHas1236LinesOf1233Bright) {
    // 4692.1626f is the last Single that still works: the next one up is 4692.163f, the overflow
    // case in cycle_cases(). 4692.16 / 0.1432 is about 32766.48, so the first divisor is 32766 + 1
    // = 32767, the 16-bit maximum.
    for (float typed : {4692.16f, 4692.1626f}) {
        RecordingIo io({typed_single(typed)});
        LoopVariables vars;
        run(io, GetParam(), vars);
        ASSERT_EQ(io.lines.size(), 1236u);
        EXPECT_EQ(io.lines.front().divisor, 32767);
        EXPECT_EQ(io.lines.back().divisor, 31532);
        EXPECT_EQ(vars.last_divisor, 31532);
        int bright = 0;
        for (const Line& l : io.lines) bright += l.colour == 15;
        EXPECT_EQ(bright, 1233);
        // The grey lines are the first and the last two, which leaves 1236 - 3 = 1233 bright:
        // 32767 gives 71.599 kHz, just under 71.6, while 31533 and 31532 give slightly more than
        // 74.4.
        EXPECT_EQ(io.lines[0].colour, 7);
        EXPECT_EQ(io.lines[1234].colour, 7);
        EXPECT_EQ(io.lines[1235].colour, 7);
    }
}

TEST_P(DivisorLoopTest, FiveDigitDivisorsFromTheThreshold) {
    // The quotient by 0.1432 is about 9998.5, where rounding goes up to 9999, and the one added
    // makes 10000.
    RecordingIo io({Arithmetic::load_single(0x44B2F920)});  // 1431.78515625
    LoopVariables vars;
    run(io, GetParam(), vars);
    ASSERT_FALSE(io.lines.empty());
    EXPECT_EQ(io.lines.front().divisor, 10000);
}

TEST_P(DivisorLoopTest, MinimumFrequencyIsNotBelowItself) {
    // 0.01 typed gives exactly min_crystal_mhz: no normal end; divisors 1 then 0.
    RecordingIo io({Arithmetic::load_single(divisor_table::min_crystal_mhz)});
    LoopVariables vars;
    const Outcome out = run(io, GetParam(), vars);
    EXPECT_EQ(out.ending, Ending::error);
    EXPECT_EQ(out.number, 11);
    // The range runs from 1 down to -1, so -1 is the planned end, while divisor stays at 0, the
    // value that could not be divided by.
    EXPECT_EQ(vars.last_divisor, -1);
    EXPECT_EQ(vars.divisor, 0);
}

TEST(DivisorConstants, SingleBitsMatchTheirDecimalText) {
    // The bit patterns are the nearest binary32 values of the decimals they were written as.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(0.01f), divisor_table::min_crystal_mhz);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(0.1432f), divisor_table::divided_low_mhz);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(0.1488f), divisor_table::divided_high_mhz);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(0.069f), divisor_table::band_low_mhz);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(0.079f), divisor_table::band_high_mhz);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(0.0716f), divisor_table::target_low_mhz);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(0.0744f), divisor_table::target_high_mhz);
    // The targets are exactly half of the divided constants.
    EXPECT_EQ(divisor_table::target_low_mhz, divisor_table::divided_low_mhz - (1u << 23));
    EXPECT_EQ(divisor_table::target_high_mhz, divisor_table::divided_high_mhz - (1u << 23));
    EXPECT_EQ(divisor_table::prompt_text.size(), 27u);
    EXPECT_EQ(divisor_table::line_template.size(), 31u);
    // The cast matters where char is signed: the byte would otherwise compare as -10.
    EXPECT_EQ(static_cast<unsigned char>(divisor_table::line_template[0]), 0xF6);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, DivisorLoopTest,
                         ::testing::Values(ArithmeticPath::coprocessor, ArithmeticPath::software),
                         [](const auto& info) {
                             // gtest adds these words to the test names, so they must differ and
                             // hold only letters, digits and underscores.
                             return info.param == ArithmeticPath::coprocessor ? "coprocessor" : "software";
                         });

}  // namespace
}  // namespace xtaldiv
