// text_to_real: the edge cases of both forms with their exact values and
// counts of characters used, on both arithmetic paths; and the two paths
// compared on a large generated set of texts.
#include "input/text_to_real.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace xtaldiv {
namespace {

// The result becomes part of a test name, so it must stay free of spaces and punctuation.
const char* path_name(ArithmeticPath path) { return path == ArithmeticPath::software ? "software" : "coprocessor"; }

struct EdgeCase {
    // A std::string rather than a character pointer, so that a case can contain a NUL byte and
    // long runs can be built by repetition.
    std::string text;
    const char* value;  // 20 hex digits, or "fault 6"
    // Counted from the start of the text, with sign, point, exponent letter and base prefix
    // included: "&H1F" uses 4. It is checked for the faulting case too.
    int used;
};

// Values: the nearest extended value of M * 10^p or M / 10^p, P from the
// power-of-ten steps, as exact rational arithmetic gives them.
const std::vector<EdgeCase> edge_cases = {
    // decimal form
    {"", "00000000000000000000", 0},
    {"14.31818", "4002e51743e963dc486b", 8},  // 1431818 / 10^5
    {"-", "80000000000000000000", 1},
    {"- 5", "80000000000000000000", 1},
    {"+3", "4000c000000000000000", 2},
    {"+-5", "00000000000000000000", 1},
    {".", "00000000000000000000", 1},
    {"-.", "80000000000000000000", 2},
    {"..", "00000000000000000000", 1},
    {"E5", "00000000000000000000", 0},
    {"-E5", "80000000000000000000", 1},
    {"0E5", "00000000000000000000", 3},
    {"-0", "80000000000000000000", 2},
    {"-0.000e7", "80000000000000000000", 8},
    {".5", "3ffe8000000000000000", 2},
    {"-.5", "bffe8000000000000000", 3},
    {"5.", "4001a000000000000000", 2},
    {"0.05", "3ffacccccccccccccccd", 4},  // 5 / 10^2
    {"00012.50", "4002c800000000000000", 8},
    {"1.5.2", "3fffc000000000000000", 3},
    {"1,5", "3fff8000000000000000", 1},
    {"5#", "4001a000000000000000", 1},
    {"1e", "3fff8000000000000000", 2},
    {"1e+", "3fff8000000000000000", 3},
    {"1E+-5", "3fff8000000000000000", 3},
    {"1E5.5", "400fc350000000000000", 3},
    {"1d2", "4005c800000000000000", 3},
    {"1D2", "4005c800000000000000", 3},
    {"1.E-0", "3fff8000000000000000", 5},
    {"1.5e-2x", "3ff8f5c28f5c28f5c28f", 6},
    {"1234567890123456789", "403b891087a3ef4c0860", 19},    // 19th digit cut off
    {"12345678901234567890", "403eab54a98ceb1f0a78", 20},   // 12345678901234567800
    {"123456789012345678999", "4041d629d3f025e6cd16", 21},  // cut, not rounded
    {"1E39", "4080bc143fa4e250eb31", 4},
    {"1E4931", "7ffbac23c22116cbf8a4", 6},
    {"1E4932", "407e8000000000000000", 6},  // D = 4933: overflow_value
    {"-1E5000", "c07e8000000000000000", 7},
    {"1E99999", "407e8000000000000000", 7},
    {"1E65540", "407e8000000000000000", 7},  // X held at 9999
    {"1E-5000", "00000000000000000000", 7},
    {"1E" + std::string(250, '9'), "407e8000000000000000", 252},  // X held at 9999 all along
    {"1E-" + std::string(250, '9'), "00000000000000000000", 253},
    {"." + std::string(240, '0') + "1E241", "3fff8000000000000000", 246},  // E = -240
    {std::string(200, '9') + "E-200", "3ffeffffffffffffffee", 205},        // (10^18 - 1) / 10^18
    {"-1E-5000", "80000000000000000000", 8},
    {"1E-4932", "0000261247c8f29357f0", 7},  // a denormal, no fault
    {"1E-4933", "fault 6", 7},               // P = 10^4933 overflows
    {"0.1E-4931", "0000261247c8f29357f0", 9},
    {"0000000000000000000000001", "3fff8000000000000000", 25},  // leading zeros are not counted
    // ... nor among the 18 digits kept, before the point or after it
    {"00123.456789012345678999", "4005f6e9e03fda64c68b", 24},
    {"0.00123456789012345678999", "3ff5a1d1396cf0728a79", 25},
    {std::string("1\0"
                 "5",
                 3),
     "3fff8000000000000000", 1},  // a NUL byte ends the number
    // base form
    {"&H1F", "4003f800000000000000", 4},
    {"&h1f", "4003f800000000000000", 4},
    {"&HFFFF", "bfff8000000000000000", 6},
    {"&H8000", "c00e8000000000000000", 6},
    {"&H10000", "00000000000000000000", 7},
    {"&H100000", "00000000000000000000", 7},  // the digits after the overflow are not used
    {"&17", "4002f000000000000000", 3},
    {"&O17", "4002f000000000000000", 4},
    {"&o17", "4002f000000000000000", 4},
    {"&Q7", "4001e000000000000000", 3},
    {"&B101", "4001a000000000000000", 5},
    {"&b1012", "4001a000000000000000", 5},
    {"&", "00000000000000000000", 1},
    {"&H", "00000000000000000000", 2},
    {"&HG", "00000000000000000000", 2},
    {"&9", "00000000000000000000", 1},
    {"&8", "00000000000000000000", 1},
    {"&X1", "00000000000000000000", 1},  // not a base letter: octal, X is not a digit
    {"-&H1", "80000000000000000000", 1},
};

// Only the arithmetic path is a parameter; the texts are looped over inside the tests, so each
// test name covers all its cases on one path.
class TextToRealEdge : public ::testing::TestWithParam<ArithmeticPath> {};

TEST_P(TextToRealEdge, ValueAndCharactersUsed) {
    for (const EdgeCase& c : edge_cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        // A new object for each case, since one of the cases is meant to record a fault and must
        // not affect those after it.
        Arithmetic arithmetic(GetParam());
        const Conversion result = text_to_real(arithmetic, c.text);
        // Once a fault is recorded, its number takes the place of the value, so the value returned
        // alongside a fault is not compared.
        const std::string value = arithmetic.fault_number() != 0 ? "fault " + std::to_string(arithmetic.fault_number())
                                                                 : to_hex(result.value);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(result.used, c.used);
    }
}

// Every text is read only as far as it is available: a number cut short at
// any length gives what the shorter text gives.
TEST_P(TextToRealEdge, UsesNothingBeyondTheAvailableLength) {
    // Holds a sign, leading zeros, a point, trailing zeros, a signed exponent with leading zeros
    // and a foreign character, so the cuts fall inside and between all of these parts.
    const std::string text = "-00012.5000E+0012x";
    // Runs from the empty text up to and including the whole one.
    for (std::size_t length = 0; length <= text.size(); ++length) {
        Arithmetic whole(GetParam()), cut(GetParam());
        const std::string prefix = text.substr(0, length);
        const Conversion expected = text_to_real(cut, prefix);
        // The view ends at length, but the rest of the text still follows it in memory, so reading
        // too far would change the result. At length 5 the view is "-0001" and the next character
        // is 2: an overrun would give -12 instead of -1.
        const Conversion in_place = text_to_real(whole, std::string_view(text.data(), length));
        EXPECT_EQ(in_place.used, expected.used);
        EXPECT_LE(in_place.used, static_cast<int>(length));
        EXPECT_EQ(to_hex(in_place.value), to_hex(expected.value));
    }
}

// The lowest digit comes out first, so each one is put in front of the others: 31 in base 16
// yields F, then 1F. The loop body runs at least once, which makes 0 the text "0". The base must
// lie between 2 and 16.
std::string in_base(unsigned value, unsigned base) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789ABCDEF"[value % base]);
        value /= base;
    } while (value != 0);
    return digits;
}

// Every 16-bit value in each base, read as a signed 16-bit integer; one digit
// more overflows to 0 and is used, the digits after it are not.
TEST_P(TextToRealEdge, BaseFormEverySixteenBitValue) {
    struct Base {
        const char* prefix;
        unsigned base;
    };
    // Covers upper and lower case letters as well as octal with and without a letter.
    const Base bases[] = {{"&H", 16}, {"&h", 16}, {"&O", 8}, {"&", 8}, {"&q", 8}, {"&B", 2}};
    Arithmetic arithmetic(GetParam());
    for (const Base& b : bases) {
        for (unsigned value = 0; value <= 0xFFFF; ++value) {
            const std::string text = b.prefix + in_base(value, b.base);
            // G is not a digit in any of the bases, so it ends the number and must not be counted
            // as used.
            const Conversion result = text_to_real(arithmetic, text + "G");
            // Values from 0x8000 up are read as two's complement: 0x8000 becomes -32768 and 0xFFFF
            // becomes -1. The subtraction is done in int, so the cast receives a value that fits.
            const auto expected = static_cast<std::int16_t>(value >= 0x8000 ? static_cast<int>(value) - 0x10000
                                                                            : static_cast<int>(value));
            ASSERT_EQ(result.value, Arithmetic::load_int16(expected)) << text;
            ASSERT_EQ(result.used, static_cast<int>(text.size())) << text;
            // Appending a 0 multiplies by the base. In base 16, 0x0FFF becomes 0xFFF0 and still
            // fits, while 0x1000 becomes 0x10000 and overflows.
            if (value * b.base > 0xFFFF) {
                // The first added 0 causes the overflow and is used; the second is there to show
                // that reading stops, hence a count of one more than the text.
                const Conversion over = text_to_real(arithmetic, text + "00");
                ASSERT_EQ(over.value, Extended{}) << text << "00";
                ASSERT_EQ(over.used, static_cast<int>(text.size()) + 1) << text << "00";
            }
        }
    }
    EXPECT_EQ(arithmetic.fault_number(), 0);
}

// Integers are exact, with any exponent that keeps them integral and below 2^64.
TEST_P(TextToRealEdge, DecimalIntegersAreExact) {
    // One object serves the whole loop, because no text here may record a fault; this is checked
    // at the end.
    Arithmetic arithmetic(GetParam());
    for (std::uint64_t value = 0; value < 100000; ++value) {
        const std::string text = std::to_string(value);
        const Conversion plain = text_to_real(arithmetic, text);
        ASSERT_EQ(plain.value, Arithmetic::load_uint64(value)) << text;
        ASSERT_EQ(plain.used, static_cast<int>(text.size())) << text;
        const Conversion scaled = text_to_real(arithmetic, text + "e12");
        // The largest product is 99999 * 10^12, just under 10^17, so neither the multiplication
        // nor the 64-bit significand loses anything.
        ASSERT_EQ(scaled.value, Arithmetic::load_uint64(value * 1000000000000ULL)) << text << "e12";
        ASSERT_EQ(scaled.used, static_cast<int>(text.size()) + 3) << text << "e12";
        // The zeros after the point must not change the value. For 0 the expected result is minus
        // zero, as for "-0" among the edge cases.
        const Conversion negative = text_to_real(arithmetic, "-" + text + ".000");
        ASSERT_EQ(negative.value, Arithmetic::load_uint64(value).negated()) << "-" << text << ".000";
    }
    EXPECT_EQ(arithmetic.fault_number(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, TextToRealEdge,
                         ::testing::Values(ArithmeticPath::software, ArithmeticPath::coprocessor),
                         [](const auto& info) { return path_name(info.param); });

// Random texts in the shapes the conversion distinguishes.
class TextGenerator {
public:
    // A fixed seed repeats the same texts on every run with a given standard library. The
    // distributions may differ between libraries, so another one can produce other texts.
    explicit TextGenerator(std::uint32_t seed) : random_(seed) {}

    // One text in eight is in the base form. The others are decimal, built from parts that may
    // each be missing or empty, so an empty text, a lone sign or a bare exponent can also come
    // out.
    std::string next() {
        std::string text;
        if (chance(8)) return base_form();
        if (chance(3)) text += pick("+-");
        if (chance(2)) text += zeros();
        // Up to 25 digits, more than the 18 that are kept, so the cutting of surplus digits is
        // exercised both before and after the point.
        text += digits(below(26));
        if (chance(2)) {
            text += '.';
            if (chance(3)) text += zeros();
            text += digits(below(26));
        }
        if (chance(2)) text += exponent();
        if (chance(2)) text += junk();
        return text;
    }

private:
    // True once in one_in calls on average; one_in must be at least 1, as below() needs a
    // non-empty range.
    bool chance(int one_in) { return below(one_in) == 0; }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // The set must not be empty, for the same reason.
    char pick(std::string_view from) { return from[static_cast<std::size_t>(below(static_cast<int>(from.size())))]; }
    std::string digits(int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>('0' + below(10));
        return s;
    }
    // Between 0 and 7 zeros, so the run may be empty.
    std::string zeros() { return std::string(static_cast<std::size_t>(below(8)), '0'); }
    std::string exponent() {
        std::string s(1, pick("EeDd"));
        if (chance(2)) s += pick("+-");
        if (chance(10)) return s;  // letter, maybe a sign, no digits
        // A third of the exponents lie between 4880 and 5000, where results overflow, become
        // denormal or vanish. Drawn evenly from 0 to 99999, few would land there.
        const int magnitude = chance(3)
                                  ? std::uniform_int_distribution<int>(4880, 5000)(random_)  // around the range limits
                                  : std::uniform_int_distribution<int>(0, 99999)(random_);
        const bool negative = !s.empty() && s.back() == '-';
        // After a minus sign just the last four digits are kept, so 12345 becomes 2345. Exponents
        // without a minus may have five digits and go beyond the 9999 at which the exponent is
        // held.
        if (negative && magnitude > 9999) return s + std::to_string(magnitude % 10000);
        return s + std::to_string(magnitude);
    }
    // One to three characters, half of them from those that mean something to the conversion and
    // half any byte at all, NUL included. A point or an exponent letter added here can also extend
    // the number instead of ending it.
    std::string junk() {
        std::string s;
        const int count = 1 + below(3);
        for (int i = 0; i < count; ++i) s += static_cast<char>(chance(2) ? pick(".+-eEdD&,x #") : below(256));
        return s;
    }
    std::string base_form() {
        std::string s = "&";
        // X and Z are not base letters, and one text in five has no letter at all; the edge cases
        // read such texts as octal.
        if (!chance(5)) s += pick("HhOoQqBbXZ");
        const int count = below(20);
        // The digits are drawn without regard to the base, so many numbers end early at one the
        // base does not have. With up to 19 of them, 16 bits can be exceeded in any base.
        for (int i = 0; i < count; ++i) s += pick("0123456789abcdefABCDEFgG");
        if (chance(2)) s += junk();
        return s;
    }

    // Each draw advances this state, so adding, removing or reordering draws changes all the texts
    // that follow.
    std::mt19937 random_;
};

TEST(TextToRealPaths, AgreeOnGeneratedTexts) {
    // Must come before any coprocessor arithmetic is set up, since the machine may not have it.
    if (!coprocessor_present()) GTEST_SKIP() << "no coprocessor path on this machine";
    TextGenerator generator(20241);
    int mismatches = 0;
    // Gives up after ten mismatches, so that a general disagreement does not flood the output.
    for (int i = 0; i < 200000 && mismatches < 10; ++i) {
        const std::string text = generator.next();
        // New objects for each text, so that the faults compared belong to this text alone.
        Arithmetic software(ArithmeticPath::software), coprocessor(ArithmeticPath::coprocessor);
        const Conversion s = text_to_real(software, text);
        const Conversion c = text_to_real(coprocessor, text);
        // The count used and the fault number must agree in every case. The values are compared
        // only without a fault, so the two paths may leave different values behind after one.
        const bool same = s.used == c.used && software.fault_number() == coprocessor.fault_number() &&
                          (software.fault_number() != 0 || s.value == c.value);
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << "text \"" << text << "\": software " << to_hex(s.value) << " used " << s.used << " fault "
                          << software.fault_number() << ", coprocessor " << to_hex(c.value) << " used " << c.used
                          << " fault " << coprocessor.fault_number();
        }
        // Checking the software count is enough, because a coprocessor count that differs has
        // already been reported as a mismatch.
        EXPECT_LE(s.used, static_cast<int>(text.size()));
    }
}

}  // namespace
}  // namespace xtaldiv
