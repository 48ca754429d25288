// to_decimal_digits: worked values, zero and values below the normal range,
// the extremes of the extended range, the order estimate one too low (the
// division by 10) and one too high (a leading zero kept), every 16-bit
// integer, and the masked scope around the conversion; on both paths. The
// integer helpers the layout rounds and writes digits with.
#include "console/decimal_digits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "input/power_of_ten.h"

namespace xtaldiv {
namespace {

const char* path_name(ArithmeticPath path) { return path == ArithmeticPath::software ? "software" : "coprocessor"; }

Extended hex(const char* text) { return *extended_from_hex(text); }

std::string digits_of(const DecimalDigits& d) { return std::string(d.digits.begin(), d.digits.end()); }

struct DigitsCase {
    const char* name;
    const char* value;  // 20 hex digits
    const char* digits;
    int exponent;
    bool negative;
};

const std::vector<DigitsCase> digits_cases = {
    {"divisor 29", "4003e800000000000000", "290000000000000000", 2, false},
    {"value handed over for divisor 29", "400590a194d400000000", "723155885934829712", 2, false},
    {"half", "3ffe8000000000000000", "500000000000000000", 0, false},
    {"nearest to 0.05", "3ffacccccccccccccccd", "500000000000000000", -1, false},
    {"negative twelve", "c002c000000000000000", "120000000000000000", 2, true},
    {"positive zero", "00000000000000000000", "000000000000000000", 1, false},
    {"negative zero", "80000000000000000000", "000000000000000000", 1, false},
    {"denormal", "00000000000000000001", "000000000000000000", 1, false},
    {"largest denormal", "00007fffffffffffffff", "000000000000000000", 1, false},
    {"negative denormal", "80000000000000001724", "000000000000000000", 1, false},
    {"smallest normal", "00018000000000000000", "336210314311209351", -4931, false},
    {"tiny normal", "0001a15c600000000000", "423837333448342974", -4931, false},
    {"tiny negative", "8002ef9352a4d7adf8a3", "125855855255467825", -4930, true},
    {"huge", "7ffeccdd2d17a3b40133", "952082486505844562", 4932, false},
    {"ten to the 18: estimate one low, divided by 10", "403ade0b6b3a76400000", "100000000000000000", 19, false},
    {"just below ten to the 18", "403ade0b6b3a763fff60", "999999999999999990", 18, false},
    {"ten to the 20", "4041ad78ebc5ac620000", "100000000000000000", 21, false},
    {"2^-681: estimate one high, leading zero kept", "3d568000000000000000", "099671949510975675", -204, false},
    {"2^-877: estimate one high, leading zero kept", "3c928000000000000000", "099241610332960957", -263, false},
    {"nineteen significant digits, rounded", "401d932c05a43f35ba6e", "123456789012345679", 10, false},
};

class DecimalDigitsTest : public ::testing::TestWithParam<ArithmeticPath> {};

TEST_P(DecimalDigitsTest, KnownValues) {
    for (const DigitsCase& c : digits_cases) {
        SCOPED_TRACE(c.name);
        Arithmetic arithmetic(GetParam());
        const DecimalDigits d = to_decimal_digits(arithmetic, hex(c.value));
        EXPECT_EQ(digits_of(d), c.digits);
        EXPECT_EQ(d.exponent, c.exponent);
        EXPECT_EQ(d.negative, c.negative);
        EXPECT_EQ(arithmetic.fault_number(), 0);
    }
}

TEST_P(DecimalDigitsTest, EverySixteenBitInteger) {
    Arithmetic arithmetic(GetParam());
    for (int n = -32768; n <= 32767; ++n) {
        const DecimalDigits d = to_decimal_digits(arithmetic, Arithmetic::load_int16(static_cast<std::int16_t>(n)));
        const std::string magnitude = std::to_string(n < 0 ? -n : n);
        const std::string expected = magnitude + std::string(converted_digits - magnitude.size(), '0');
        ASSERT_EQ(digits_of(d), expected) << n;
        ASSERT_EQ(d.exponent, static_cast<int>(magnitude.size())) << n;
        ASSERT_EQ(d.negative, n < 0) << n;
    }
}

TEST_P(DecimalDigitsTest, IntegersUpToEighteenDigits) {
    // Around the powers of two and of ten up to 10^18, where the order
    // estimate and the division by 10 change.
    std::vector<std::uint64_t> values;
    for (int b = 15; b <= 59; ++b) {
        for (std::uint64_t n : {(1ULL << b) - 1, 1ULL << b, (1ULL << b) + 1, (3ULL << b) / 2}) values.push_back(n);
    }
    for (std::uint64_t p = 100000; p <= 1000000000000000000ULL; p *= 10) {
        for (std::uint64_t n : {p - 1, p, p + 1, 7 * p / 10 + 12345}) values.push_back(n);
    }
    Arithmetic arithmetic(GetParam());
    for (std::uint64_t n : values) {
        if (n >= 1000000000000000000ULL) continue;  // nineteen digits: rounded
        const DecimalDigits d = to_decimal_digits(arithmetic, Arithmetic::load_uint64(n));
        const std::string magnitude = std::to_string(n);
        EXPECT_EQ(digits_of(d), magnitude + std::string(converted_digits - magnitude.size(), '0')) << n;
        EXPECT_EQ(d.exponent, static_cast<int>(magnitude.size())) << n;
    }
    // Not an integer, one fraction bit: 2^40 + 1/2.
    const DecimalDigits half = to_decimal_digits(arithmetic, hex("40278000000000400000"));
    EXPECT_EQ(digits_of(half), "109951162777650000");
    EXPECT_EQ(arithmetic.fault_number(), 0);
}

TEST_P(DecimalDigitsTest, ExactPowersOfTen) {
    // 10^0 .. 10^27 are exact extended values (5^27 < 2^64).
    Arithmetic arithmetic(GetParam());
    Extended power = Arithmetic::load_uint64(1);
    for (int k = 0; k <= 27; ++k) {
        const DecimalDigits d = to_decimal_digits(arithmetic, power);
        EXPECT_EQ(digits_of(d), "100000000000000000") << k;
        EXPECT_EQ(d.exponent, k + 1) << k;
        power = arithmetic.multiply(power, Arithmetic::load_uint64(10));
    }
    EXPECT_EQ(arithmetic.fault_number(), 0);
}

// The digits as the extended steps give them: |value| scaled by 10^(17 - k),
// rounded to an integer, divided by 10 and rounded again when that is not
// below 10^18.
std::string digits_by_extended_steps(Arithmetic& a, Extended value, int k) {
    const Arithmetic::Masked masked(a);
    Extended s = a.round_to_integer(scale_by_power_of_ten(a, value.magnitude(), 17 - k));
    const Comparison c = Arithmetic::compare(s, Arithmetic::load_uint64(1000000000000000000ULL));
    if (c == Comparison::greater || c == Comparison::equal) {
        s = a.round_to_integer(a.divide(s, Arithmetic::load_uint64(10)));
    }
    const std::string n = std::to_string(integral_magnitude(s) % 1000000000000000000ULL);
    return std::string(converted_digits - n.size(), '0') + n;
}

TEST_P(DecimalDigitsTest, ScaledInIntegersAsByTheExtendedSteps) {
    // Values from 10^-11 to 10^18, where the scaling is one exact power of
    // ten and the conversion takes it in integers: random significands, few
    // significant bits (a table line's Single times 1000, halves that make
    // the product's rounding a tie) and all ones, and both signs.
    Arithmetic arithmetic(GetParam());
    std::mt19937_64 random(29);
    std::vector<Extended> values;
    for (int e = -38; e <= 60; ++e) {
        const auto exp = static_cast<std::uint16_t>(Extended::bias + e);
        values.push_back(Extended::make(false, exp, ~0ULL));
        values.push_back(Extended::make(true, exp, 0xC000000000000001ULL));
        for (int i = 0; i < 200; ++i) {
            const std::uint64_t sig = random() | (1ULL << 63);
            values.push_back(Extended::make(i % 2 == 0, exp, sig));
            values.push_back(Extended::make(false, exp, sig & ~((1ULL << (20 + i % 40)) - 1)));
        }
    }
    // Products with the power of ten whose rounding to 64 bits carries out
    // past all ones (one place up), for each power that has one.
    for (const char* image :
         {"4031a3d70a3d70a3d70a", "4027a7c5ac471b478423", "4021d6bf94d5e57a42bc", "401a89705f4136b4a597",
          "400de12e13424bb40e13", "4009b424dc35095cd80f", "4006901d7cf73ab0acd9", "4003e69594bec44de15b",
          "3fffb877aa3236a4b449", "3ffc9392ee8e921d5d07", "3ff9ec1e4a7db69561a5", "3feff1c90080baf72cb1",
          "3fe5f79687aed3eec551"}) {
        values.push_back(hex(image));
    }
    for (int i = 0; i < 20000; ++i) {
        const auto single = static_cast<std::uint32_t>(0x3D8D4FDF + random() % 0x148000);  // 0.069 .. 0.079
        values.push_back(arithmetic.multiply(Arithmetic::load_single(single), Arithmetic::load_int16(1000)));
    }
    for (const Extended& value : values) {
        const DecimalDigits d = to_decimal_digits(arithmetic, value);
        // The order estimated from the binary exponent, as the conversion estimates it.
        const int k = static_cast<int>(((value.exp() - Extended::bias) * 19728) >> 16);
        ASSERT_EQ(digits_of(d), digits_by_extended_steps(arithmetic, value, k))
            << std::hex << value.exp() << " " << value.sig;
        ASSERT_EQ(d.negative, value.sign());
    }
    EXPECT_EQ(arithmetic.fault_number(), 0);
}

TEST_P(DecimalDigitsTest, LeavesAPendingFaultAndTheUnmaskedSettings) {
    Arithmetic arithmetic(GetParam());
    arithmetic.divide(Arithmetic::load_uint64(1), Extended{});  // fault 11 pending
    ASSERT_EQ(arithmetic.fault_number(), 11);
    to_decimal_digits(arithmetic, hex("7ffeccdd2d17a3b40133"));
    EXPECT_EQ(arithmetic.fault_number(), 11);

    Arithmetic fresh(GetParam());
    to_decimal_digits(fresh, hex("00018000000000000000"));
    EXPECT_EQ(fresh.fault_number(), 0);
    fresh.multiply(hex("7ffe8000000000000000"), hex("7ffe8000000000000000"));
    EXPECT_EQ(fresh.fault_number(), 6) << "overflow is unmasked again after the conversion";
}

TEST(LeadingDigits, RoundedHalfUpOnTheDigitAfterThem) {
    struct Case {
        std::uint64_t significand;
        int count;
        std::uint64_t digits;
        bool carried;
    };
    const std::vector<Case> cases = {
        {123456789012345678ULL, 0, 0, false},
        {500000000000000000ULL, 0, 1, true},
        {123456789012345678ULL, 3, 123, false},
        {123556789012345678ULL, 3, 124, false},
        {999499999999999999ULL, 3, 999, false},
        {999500000000000000ULL, 3, 1000, true},
        {99999999999999999ULL, 1, 1, false},  // a leading 0: 0.0999... rounds to 0.1
        {123456789012345674ULL, 17, 12345678901234567ULL, false},
        {123456789012345675ULL, 17, 12345678901234568ULL, false},
        {999999999999999999ULL, 17, 100000000000000000ULL, true},
    };
    for (const Case& c : cases) {
        const LeadingDigits d = leading_digits(c.significand, c.count);
        EXPECT_EQ(d.digits, c.digits) << c.significand << " to " << c.count;
        EXPECT_EQ(d.carried, c.carried) << c.significand << " to " << c.count;
    }
}

TEST(WriteDigitsBack, LowestDigitsZeroPaddedAndWhatIsLeft) {
    struct Case {
        std::uint64_t n;
        int count;
        const char* written;
        std::uint64_t left;
    };
    const std::vector<Case> cases = {
        {1234567, 5, "34567", 12},
        {1234567, 0, "", 1234567},
        {42, 5, "00042", 0},
        {7, 1, "7", 0},
        {999999999999999999ULL, 18, "999999999999999999", 0},
        {123456789012345678ULL, 9, "012345678", 123456789},
        {4294967296ULL, 4, "7296", 429496},  // 2^32: the 64-bit steps
    };
    for (const Case& c : cases) {
        std::string out(static_cast<std::size_t>(c.count), '?');
        EXPECT_EQ(write_digits_back(c.n, c.count, out.data()), c.left) << c.n;
        EXPECT_EQ(out, c.written) << c.n;
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, DecimalDigitsTest,
                         ::testing::Values(ArithmeticPath::coprocessor, ArithmeticPath::software),
                         [](const auto& info) { return std::string(path_name(info.param)); });

}  // namespace
}  // namespace xtaldiv
