// The operations of both paths on bit-exact edge operands, by edge class:
// rounding ties and carries, cancellation and signed zeros, gradual
// underflow, overflow, the invalid combinations, NaN propagation and the
// formats the x87 refuses.
#include <gtest/gtest.h>

#include <string>

#include "real/paths.h"

namespace xtaldiv::real_test {
namespace {

// Operands and expected results are written as hex text, decoded, passed through one arithmetic
// path, and compared as exact bit patterns together with the flags that were raised. Every test
// takes its operations from the same parameter, so each path must meet identical expectations, and
// the path is reset before each test. The edge tables state their answers outright, and the binary
// table also supplies the operands for checking add against subtract. Two further tests use no
// table: they generate their inputs and judge the results with plain integer arithmetic that
// shares nothing with the division or the store being tested.
constexpr const char* one = "3fff8000000000000000";
constexpr const char* minus_one = "bfff8000000000000000";
constexpr const char* two = "40008000000000000000";
// The first four digits hold the sign bit and the 15-bit exponent, biased by 16383 (3fff). The
// other sixteen are the significand, whose top bit is an explicit integer bit. Here 4000 gives 2^1
// and c000... gives 1.5, so the value is 3.
constexpr const char* three = "4000c000000000000000";
constexpr const char* half = "3ffe8000000000000000";
constexpr const char* plus_zero = "00000000000000000000";
constexpr const char* minus_zero = "80000000000000000000";
constexpr const char* min_normal = "00018000000000000000";
// Exponent field 0 has the same scale as field 1, so this is 2^-63 times min_normal: one unit in
// the last place at the bottom of the range.
constexpr const char* min_denormal = "00000000000000000001";
constexpr const char* max_denormal = "00007fffffffffffffff";
// The integer bit is set although the exponent field is 0. The value equals min_normal, so a
// result that passes it through must come back in the normal encoding, with exponent field 1.
constexpr const char* pseudo_denormal = "00008000000000000000";
constexpr const char* max_finite = "7ffeffffffffffffffff";
constexpr const char* plus_inf = "7fff8000000000000000";
constexpr const char* minus_inf = "ffff8000000000000000";
// The negative quiet NaN with an otherwise empty fraction, which the tables expect from every
// invalid combination that has no NaN operand to pass on.
constexpr const char* indefinite_nan = "ffffc000000000000000";
constexpr const char* quiet_nan = "7fffc000000000000123";
// Differs from quiet_nan in bit 62 alone, so quietening it must give exactly quiet_nan. The low
// digits 123 show that the rest of the fraction survives.
constexpr const char* signalling_nan = "7fff8000000000000123";
// This and the three constants below have a non-zero exponent field but a clear integer bit. The
// tables expect such operands to be rejected as invalid, not read as the number their bits would
// suggest.
constexpr const char* unnormal = "3fff4000000000000000";
constexpr const char* pseudo_zero = "3fff0000000000000000";
constexpr const char* pseudo_inf = "7fff0000000000000000";
constexpr const char* pseudo_nan = "7fff4000000000000001";

class Operations : public ::testing::TestWithParam<OperationSet> {
protected:
    // Runs the path's own reset, so a test does not depend on what an earlier one left behind.
    void SetUp() override { GetParam().reset(); }
};

enum class Binary { add, subtract, multiply, divide };

// One row: operands and expected result in the hex form above, with the operation given by
// enumerator so that the same row serves any path.
struct BinaryCase {
    const char* edge;
    Binary op;
    const char* a;
    const char* b;
    const char* expected;
    // Must match flag_text: the letters I, Z and O in that order for invalid, zero divide and
    // overflow, or "-" for none of them. Rounding and underflow have no letter, so an inexact or
    // denormal result still expects "-".
    const char* flags;
};

// The tie rows follow from the spacing of the format. Just above 1 the last place is 2^-63, so
// adding 2^-64 (3fbf8000...) is a tie: it falls back to one, whose significand is even, but lifts
// ...0001 to ...0002. Just below 1 the spacing is 2^-64, so subtracting 2^-64 is exact and the tie
// moves down to 2^-65 (3fbe8000...).
const BinaryCase binary_cases[] = {
    // Ties and carries of the one rounding step.
    {"tie rounds down to even", Binary::add, one, "3fbf8000000000000000", one, "-"},
    {"tie rounds up to even", Binary::add, "3fff8000000000000001", "3fbf8000000000000000", "3fff8000000000000002", "-"},
    {"just above a tie", Binary::add, one, "3fbf8000000000000001", "3fff8000000000000001", "-"},
    {"tie below one rounds up to one", Binary::subtract, one, "3fbe8000000000000000", one, "-"},
    {"just past that tie, by a bit shifted far out", Binary::subtract, one, "3fbe8000000000000001",
     "3ffeffffffffffffffff", "-"},
    {"below one is exact", Binary::subtract, one, "3fbf8000000000000000", "3ffeffffffffffffffff", "-"},
    {"carry out of the significand", Binary::add, "3fffffffffffffffffff", "3fbf8000000000000000", two, "-"},
    {"far smaller addend only sticks", Binary::add, one, min_denormal, one, "-"},
    {"far smaller subtrahend borrows then rounds back", Binary::subtract, one, min_denormal, one, "-"},
    {"third times three", Binary::multiply, "3ffdaaaaaaaaaaaaaaab", three, one, "-"},
    {"one third", Binary::divide, one, three, "3ffdaaaaaaaaaaaaaaab", "-"},
    {"two thirds", Binary::divide, two, three, "3ffeaaaaaaaaaaaaaaab", "-"},
    {"quotient of equal significands", Binary::divide, "4005c000000000000000", "3fffc000000000000000",
     "40058000000000000000", "-"},
    // Cancellation and the sign of zero.
    {"x - x is +0", Binary::subtract, "4012b456789abcdef012", "4012b456789abcdef012", plus_zero, "-"},
    {"-x + x is +0", Binary::add, "c012b456789abcdef012", "4012b456789abcdef012", plus_zero, "-"},
    {"-0 + -0 is -0", Binary::add, minus_zero, minus_zero, minus_zero, "-"},
    {"-0 - +0 is -0", Binary::subtract, minus_zero, plus_zero, minus_zero, "-"},
    {"+0 + -0 is +0", Binary::add, plus_zero, minus_zero, plus_zero, "-"},
    {"-0 - -0 is +0", Binary::subtract, minus_zero, minus_zero, plus_zero, "-"},
    {"near-equal values leave one ulp", Binary::subtract, "3fff8000000000000001", one, "3fc08000000000000000", "-"},
    // Cancellation of the top bits, normalised from both words of the
    // difference: all of it below the larger operand's last place, bits
    // moved up from the lower word, and a tie left in the lower word.
    {"cancellation below the last place", Binary::subtract, one, "3ffeffffffffffffffff", "3fbf8000000000000000", "-"},
    {"cancellation moves lower bits up", Binary::subtract, one, "3ffeffffffffffffff37", "3fc6c900000000000000", "-"},
    {"one place cancelled, then a tie up to even", Binary::subtract, one, "3ffd8000000000000001",
     "3ffec000000000000000", "-"},
    {"-0 times a positive", Binary::multiply, minus_zero, three, minus_zero, "-"},
    {"-0 divided by a negative", Binary::divide, minus_zero, minus_one, plus_zero, "-"},
    // Denormal operands and gradual underflow.
    {"cancellation to a denormal", Binary::subtract, "00018000000000000001", min_normal, min_denormal, "-"},
    {"denormals add up to a normal", Binary::add, "00004000000000000000", "00004000000000000000", min_normal, "-"},
    {"pseudo-denormal plus zero is normalised", Binary::add, pseudo_denormal, plus_zero, min_normal, "-"},
    {"pseudo-denormal times one is normalised", Binary::multiply, pseudo_denormal, one, min_normal, "-"},
    {"denormal times one stays", Binary::multiply, max_denormal, one, max_denormal, "-"},
    {"halving the smallest normal", Binary::multiply, min_normal, half, "00004000000000000000", "-"},
    {"denormal result tie to even", Binary::multiply, min_normal, "3ffe8000000000000001", "00004000000000000000", "-"},
    {"denormal result tie up to even", Binary::multiply, min_normal, "3ffe8000000000000003", "00004000000000000002",
     "-"},
    {"half the smallest denormal is +0", Binary::multiply, min_denormal, half, plus_zero, "-"},
    {"half the smallest denormal keeps its sign", Binary::multiply, "80000000000000000001", half, minus_zero, "-"},
    {"three quarters of the smallest denormal", Binary::multiply, min_denormal, "3ffec000000000000000", min_denormal,
     "-"},
    {"largest denormal rounds into the normals", Binary::multiply, max_denormal, "3fff8000000000000001", min_normal,
     "-"},
    {"quotient down to the smallest denormal", Binary::divide, min_normal, "403e8000000000000000", min_denormal, "-"},
    {"quotient at half the smallest denormal", Binary::divide, min_normal, "403f8000000000000000", plus_zero, "-"},
    {"quotient above half the smallest denormal", Binary::divide, min_normal, "403effffffffffffffff", min_denormal,
     "-"},
    {"product far below the denormals", Binary::multiply, min_denormal, min_denormal, plus_zero, "-"},
    // Divisors of few significant bits (3, 5, 10 times powers of two).
    {"exact quotient at 1.5 denormal units: to even", Binary::divide, "00289000000000000000", "4064c000000000000000",
     "00000000000000000002", "-"},
    {"exact quotient at 2.5 denormal units: to even", Binary::divide, "0028f000000000000000", "4064c000000000000000",
     "00000000000000000002", "-"},
    {"short divisor, exact quotient", Binary::divide, "4002a000000000000000", "4001a000000000000000",
     "40008000000000000000", "-"},
    {"short divisor, dividend's significand smaller", Binary::divide, "4001e000000000000000", "4001a000000000000000",
     "3fffb333333333333333", "-"},
    {"one tenth", Binary::divide, one, "4002a000000000000000", "3ffbcccccccccccccccd", "-"},
    {"short divisor, quotient overflows", Binary::divide, max_finite, "3ffdc000000000000000", plus_inf, "O"},
    // A remainder just below or just above half the divisor (an odd one):
    // down with an odd quotient, up with an even one.
    {"short divisor, remainder just below half", Binary::divide, "3fff80000000b7fffffb", "3fffc000000300000000",
     "3ffeaaaaaaa8f5555555", "-"},
    {"short divisor, remainder just above half", Binary::divide, "3fff8000000007fffff8", "3fffc000000300000000",
     "3ffeaaaaaaa80aaaaaab", "-"},
    {"remainder just below half", Binary::divide, "3fffcfe9b12dd6649fc4", "3fff977219d30e7a269f",
     "3fffafb9aeebaeedbaaf", "-"},
    {"remainder just above half", Binary::divide, "3ffff66c9c4b5509d419", "3fff977219d30e7a269f",
     "3fffd046511451124551", "-"},
    // Quotients at the edges of the normal range, where the rounding by the
    // remainder hands over to the general route (divisors 0.75, 1.25 and 1.5
    // are short; those ending in 1 are not).
    {"lowest normal binade, rounded up", Binary::divide, "00018000000000000000", "3ffec000000000000000",
     "0001aaaaaaaaaaaaaaab", "-"},
    {"lowest normal binade, long divisor, rounded down", Binary::divide, "00018000000000000000", "3ffec000000000000001",
     "0001aaaaaaaaaaaaaaaa", "-"},
    {"lowest normal binade from a denormal dividend", Binary::divide, "00008000000000000000", "3ffec000000000000000",
     "0001aaaaaaaaaaaaaaab", "-"},
    {"just below the normals", Binary::divide, "00018000000000000000", "3fffc000000000000000", "00005555555555555555",
     "-"},
    {"just below the normals, long divisor", Binary::divide, "00018000000000000000", "3fffc000000000000001",
     "00005555555555555555", "-"},
    {"highest binade rounded as usual", Binary::divide, "7ffdc000000000000000", "3fffa000000000000000",
     "7ffd999999999999999a", "-"},
    {"highest finite binade", Binary::divide, "7ffe8000000000000000", "3ffec000000000000000", "7ffeaaaaaaaaaaaaaaab",
     "-"},
    {"highest finite binade, long divisor, rounded down", Binary::divide, "7ffec000000000000000",
     "3fffa000000000000001", "7ffe9999999999999999", "-"},
    {"long divisor, quotient overflows", Binary::divide, max_finite, "3ffec000000000000001", plus_inf, "O"},
    // Overflow: infinity with the overflow flag.
    {"largest finite times one", Binary::multiply, max_finite, one, max_finite, "-"},
    {"largest finite doubled", Binary::multiply, max_finite, two, plus_inf, "O"},
    {"overflow by rounding", Binary::multiply, max_finite, "3fff8000000000000001", plus_inf, "O"},
    {"negative sum overflows", Binary::add, "fffeffffffffffffffff", "fffeffffffffffffffff", minus_inf, "O"},
    {"quotient overflows", Binary::divide, max_finite, half, plus_inf, "O"},
    {"product of tiny and huge is finite", Binary::multiply, min_denormal, max_finite, "3fc1ffffffffffffffff", "-"},
    // Division by zero and the invalid combinations.
    {"x / 0", Binary::divide, one, plus_zero, plus_inf, "Z"},
    {"x / -0", Binary::divide, one, minus_zero, minus_inf, "Z"},
    {"denormal / 0", Binary::divide, "80000000000000000001", plus_zero, minus_inf, "Z"},
    {"0 / 0", Binary::divide, plus_zero, minus_zero, indefinite_nan, "I"},
    {"inf / inf", Binary::divide, plus_inf, minus_inf, indefinite_nan, "I"},
    {"0 * inf", Binary::multiply, plus_zero, plus_inf, indefinite_nan, "I"},
    {"inf - inf", Binary::subtract, plus_inf, plus_inf, indefinite_nan, "I"},
    {"inf + -inf", Binary::add, minus_inf, plus_inf, indefinite_nan, "I"},
    {"inf + inf", Binary::add, plus_inf, plus_inf, plus_inf, "-"},
    {"inf / 0 is no division by zero", Binary::divide, minus_inf, plus_zero, minus_inf, "-"},
    {"x / inf", Binary::divide, minus_one, plus_inf, minus_zero, "-"},
    {"inf * -x", Binary::multiply, plus_inf, minus_one, minus_inf, "-"},
    {"x - inf", Binary::subtract, one, plus_inf, minus_inf, "-"},
    // NaN propagation.
    {"quiet NaN passes", Binary::add, quiet_nan, one, quiet_nan, "-"},
    {"quiet NaN passes as divisor", Binary::divide, one, quiet_nan, quiet_nan, "-"},
    {"signalling NaN is quietened", Binary::add, one, signalling_nan, quiet_nan, "I"},
    {"quiet beats signalling", Binary::multiply, "7fff8000000000000fff", "ffffc000000000000001", "ffffc000000000000001",
     "I"},
    {"larger significand of two quiet", Binary::multiply, "7fffc000000000000001", "ffffc000000000000002",
     "ffffc000000000000002", "-"},
    {"larger significand of two signalling", Binary::subtract, "ffff8000000000000003", "7fff8000000000000002",
     "ffffc000000000000003", "I"},
    {"equal significands: the positive", Binary::divide, "ffffc000000000000123", quiet_nan, quiet_nan, "-"},
    {"equal significands: the positive, either order", Binary::add, quiet_nan, "ffffc000000000000123", quiet_nan, "-"},
    {"NaN against infinity", Binary::subtract, plus_inf, quiet_nan, quiet_nan, "-"},
    {"NaN against zero in a division", Binary::divide, plus_zero, quiet_nan, quiet_nan, "-"},
    // Formats the x87 refuses.
    {"unnormal", Binary::add, unnormal, one, indefinite_nan, "I"},
    {"pseudo-zero", Binary::multiply, one, pseudo_zero, indefinite_nan, "I"},
    {"pseudo-infinity", Binary::subtract, pseudo_inf, one, indefinite_nan, "I"},
    {"pseudo-NaN", Binary::divide, one, pseudo_nan, indefinite_nan, "I"},
    {"unsupported beats a NaN", Binary::add, quiet_nan, unnormal, indefinite_nan, "I"},
    {"unsupported beats a zero divisor", Binary::divide, unnormal, plus_zero, indefinite_nan, "I"},
};

// Turns a row's enumerator into a call and returns the result as text, so that signed zeros and
// NaN fractions take part in the comparison and a failure prints readable bits.
std::string run(const OperationSet& ops, Binary op, Extended a, Extended b, ExceptionFlags& flags) {
    switch (op) {
        case Binary::add: return to_hex(ops.add(a, b, flags));
        case Binary::subtract: return to_hex(ops.subtract(a, b, flags));
        case Binary::multiply: return to_hex(ops.multiply(a, b, flags));
        case Binary::divide: return to_hex(ops.divide(a, b, flags));
    }
    // Reached only for a value outside the enumeration. The empty text matches no expected result,
    // so such a row would fail instead of passing unnoticed.
    return {};
}

TEST_P(Operations, BinaryEdgeCases) {
    for (const BinaryCase& c : binary_cases) {
        // Declared inside the loop, so a flag raised by one row cannot show up in the next.
        ExceptionFlags flags;
        const std::string result = run(GetParam(), c.op, hex(c.a), hex(c.b), flags);
        // An EXPECT lets the remaining rows run after a mismatch, so one run shows all the failing
        // edges.
        EXPECT_EQ(result, c.expected) << c.edge << ": " << c.a << ", " << c.b;
        EXPECT_EQ(flag_text(flags), c.flags) << c.edge;
    }
}

// Add and subtract are one operation: a - b is a + (-b), bit for bit, and
// the sum does not depend on the order of its operands (NaNs apart).
TEST_P(Operations, SubtractIsAddOfTheNegationAndAddCommutes) {
    // Only the operands are used here. The row's own operation and expected result are ignored, so
    // pairs listed for multiply and divide are added and subtracted too.
    for (const BinaryCase& c : binary_cases) {
        const Extended a = hex(c.a), b = hex(c.b);
        // Negating a NaN changes the sign that is propagated. Infinity minus quiet_nan gives
        // quiet_nan, but infinity plus the negated NaN would give ffffc000000000000123, so the
        // identity does not hold bit for bit.
        if (a.is_nan() || b.is_nan()) continue;
        // One flag object for each of the four calls. They are filled by the result comparisons,
        // so each flag comparison has to come after its pair of calls.
        ExceptionFlags f1, f2, f3, f4;
        // Comparing text keeps zeros apart: -0 - +0 and -0 + -0 must both give -0, which a numeric
        // comparison could not tell from +0.
        EXPECT_EQ(to_hex(GetParam().subtract(a, b, f1)), to_hex(GetParam().add(a, b.negated(), f2))) << c.edge;
        EXPECT_EQ(flag_text(f1), flag_text(f2)) << c.edge;
        EXPECT_EQ(to_hex(GetParam().add(a, b, f3)), to_hex(GetParam().add(b, a, f4))) << c.edge;
        EXPECT_EQ(flag_text(f3), flag_text(f4)) << c.edge;
    }
}

struct UnaryCase {
    const char* edge;
    const char* a;
    const char* expected;
    const char* flags;
};

TEST_P(Operations, RoundToIntegerEdgeCases) {
    // Ties go to the even integer, and a negative value that rounds to zero keeps its sign. At
    // 2^62 the last place is worth 1/2, so 403dffffffffffffffff is 2^63 - 1/2, a tie between an
    // odd and an even integer that carries into the next exponent. From 2^63 upwards the last
    // place is at least 1, so finite values there are already integral and must come back
    // unchanged.
    const UnaryCase cases[] = {
        {"half to +0", half, plus_zero, "-"},
        {"-half to -0", "bffe8000000000000000", minus_zero, "-"},
        {"just above half", "3ffe8000000000000001", one, "-"},
        {"1.5 to 2", "3fffc000000000000000", two, "-"},
        {"2.5 to 2", "4000a000000000000000", two, "-"},
        {"-2.5 to -2", "c000a000000000000000", "c0008000000000000000", "-"},
        {"3.5 to 4", "4000e000000000000000", "40018000000000000000", "-"},
        {"-0.3 to -0", "bffd9999999999999999", minus_zero, "-"},
        {"2^63 - 1/2 to 2^63", "403dffffffffffffffff", "403e8000000000000000", "-"},
        {"2^62 + 1/2 to 2^62", "403d8000000000000001", "403d8000000000000000", "-"},
        {"2^62 + 3/2 to 2^62 + 2", "403d8000000000000003", "403d8000000000000004", "-"},
        {"integral already", "403e8000000000000001", "403e8000000000000001", "-"},
        {"huge", max_finite, max_finite, "-"},
        {"denormal", "80000000000000000001", minus_zero, "-"},
        {"pseudo-denormal", pseudo_denormal, plus_zero, "-"},
        {"zero", minus_zero, minus_zero, "-"},
        {"infinity", minus_inf, minus_inf, "-"},
        {"quiet NaN", quiet_nan, quiet_nan, "-"},
        {"signalling NaN", signalling_nan, quiet_nan, "I"},
        {"unnormal", unnormal, indefinite_nan, "I"},
        {"pseudo-infinity", pseudo_inf, indefinite_nan, "I"},
    };
    for (const UnaryCase& c : cases) {
        ExceptionFlags flags;
        EXPECT_EQ(to_hex(GetParam().round_to_integer(hex(c.a), flags)), c.expected) << c.edge;
        EXPECT_EQ(flag_text(flags), c.flags) << c.edge;
    }
}

struct SingleCase {
    const char* edge;
    const char* a;
    // The Single as a raw bit pattern. As a float, -0 would compare equal to +0 and a NaN would
    // not even equal itself.
    std::uint32_t expected;
    const char* flags;
};

TEST_P(Operations, StoreSingleEdgeCases) {
    // A normal Single keeps 24 of the 64 significand bits, so low 40 bits of 8000000000 make a
    // tie. Below 2^-126 (exponent 3f81) the last place stays at 2^-149, so fewer bits are kept:
    // 3f80ffffff0000000000 would fit in 24 bits, but only 23 remain there, which makes it a tie
    // that rounds up to the smallest normal. A NaN keeps its upper fraction bits and gains the
    // quiet bit: a00001 at the top of the significand becomes fraction 600001, stored as FFE00001
    // with sign and exponent.
    const SingleCase cases[] = {
        {"one", one, 0x3F800000, "-"},
        {"tie to even in the normals", "3fff8000008000000000", 0x3F800000, "-"},
        {"tie up with carry to the next binade", "3fffffffff8000000000", 0x40000000, "-"},
        {"negative, carried to the next binade", "bfffffffff8000000000", 0xC0000000, "-"},
        {"carried out of the lowest normal binade", "3f81ffffff8000000000", 0x01000000, "-"},
        {"carried into the highest binade", "407dffffff8000000000", 0x7F000000, "-"},
        {"the lowest normal binade, rounded down", "3f81ffffff7fffffffff", 0x00FFFFFF, "-"},
        {"largest Single", "407effffff0000000000", 0x7F7FFFFF, "-"},
        {"3.4028234E38", "407efffffeac35c1a19c", 0x7F7FFFFF, "-"},
        {"just below the overflow threshold", "407effffff7fffffffff", 0x7F7FFFFF, "-"},
        {"at the overflow threshold", "407effffff8000000000", 0x7F800000, "O"},
        {"1E39", "4080bc143fa4e250eb31", 0x7F800000, "O"},
        {"-1E39", "c080bc143fa4e250eb31", 0xFF800000, "O"},
        {"far beyond", max_finite, 0x7F800000, "O"},
        {"smallest normal Single", "3f818000000000000000", 0x00800000, "-"},
        {"largest subnormal rounds up to normal", "3f80ffffff0000000000", 0x00800000, "-"},
        {"largest subnormal", "3f80fffffe0000000000", 0x007FFFFF, "-"},
        {"smallest subnormal", "3f6a8000000000000000", 0x00000001, "-"},
        {"half the smallest subnormal to +0", "3f698000000000000000", 0x00000000, "-"},
        {"above half the smallest subnormal", "3f698000000000000001", 0x00000001, "-"},
        {"three halves of the smallest subnormal to 2", "3f6ac000000000000000", 0x00000002, "-"},
        {"negative tiny keeps its sign", "bf698000000000000000", 0x80000000, "-"},
        {"extended denormal", max_denormal, 0x00000000, "-"},
        {"-0", minus_zero, 0x80000000, "-"},
        {"infinity", minus_inf, 0xFF800000, "-"},
        {"quiet NaN keeps its top fraction bits", "7fffe000000000000123", 0x7FE00000, "-"},
        {"quiet NaN low bits are dropped", quiet_nan, 0x7FC00000, "-"},
        {"indefinite", indefinite_nan, 0xFFC00000, "-"},
        {"signalling NaN is quietened", "ffffa000010000000000", 0xFFE00001, "I"},
        {"unnormal", unnormal, 0xFFC00000, "I"},
        {"pseudo-NaN", pseudo_nan, 0xFFC00000, "I"},
    };
    for (const SingleCase& c : cases) {
        ExceptionFlags flags;
        EXPECT_EQ(GetParam().store_single(hex(c.a), flags), c.expected) << c.edge;
        EXPECT_EQ(flag_text(flags), c.flags) << c.edge;
    }
}

struct Int16Case {
    const char* edge;
    const char* a;
    std::int16_t expected;
    // Needed to tell two outcomes apart, because -32768 is both a valid result and the value
    // stored on an invalid conversion. -32768.5 gives it with "-", 65536 gives it with "I".
    const char* flags;
};

TEST_P(Operations, StoreInt16EdgeCases) {
    // The range is judged after rounding, which makes the limits lopsided: 32767.5 ties to 32768
    // and is refused, while -32768.5 ties to -32768 and is accepted. 65536 has all its low 16 bits
    // zero, so plain truncation would store 0 instead of the invalid value.
    const Int16Case cases[] = {
        {"32767.49", "400dfffefae147ae147b", 32767, "-"},
        {"32767.5 rounds out of range", "400dffff000000000000", -32768, "I"},
        {"-32768.5 rounds to even -32768", "c00e8000800000000000", -32768, "-"},
        {"just beyond -32768.5", "c00e8000800000000001", -32768, "I"},
        {"-0.5 to 0", "bffe8000000000000000", 0, "-"},
        {"1.5 to 2", "3fffc000000000000000", 2, "-"},
        {"2.5 to 2", "4000a000000000000000", 2, "-"},
        {"-2.5 to -2", "c000a000000000000000", -2, "-"},
        {"just above half", "3ffe8000000000000001", 1, "-"},
        {"65536", "400f8000000000000000", -32768, "I"},
        {"huge", max_finite, -32768, "I"},
        {"denormal", "80000000000000000001", 0, "-"},
        {"-0", minus_zero, 0, "-"},
        {"infinity", plus_inf, -32768, "I"},
        {"quiet NaN", quiet_nan, -32768, "I"},
        {"unnormal", unnormal, -32768, "I"},
        {"pseudo-zero", pseudo_zero, -32768, "I"},
    };
    for (const Int16Case& c : cases) {
        ExceptionFlags flags;
        EXPECT_EQ(GetParam().store_int16(hex(c.a), flags), c.expected) << c.edge;
        EXPECT_EQ(flag_text(flags), c.flags) << c.edge;
    }
}

// Every 16-bit integer and every half-integer around them, each exactly
// and one unit in the last place either side: the store keeps integers,
// breaks ties to even and faults exactly outside -32768..32767.
TEST_P(Operations, StoreInt16AllHalfIntegers) {
    // Counts in halves, so x runs from -32769.5 to 32768.5 and passes both limits of the range by
    // at least one whole step.
    for (int twice = -2 * 32769 - 1; twice <= 2 * 32768 + 1; ++twice) {
        // The loader takes an unsigned number, so the magnitude goes in and the sign is put back
        // when the value is halved. At most 17 bits are in use, so the load is exact.
        const Extended exact = Arithmetic::load_uint64(static_cast<std::uint64_t>(twice < 0 ? -twice : twice));
        // twice / 2: one less in the exponent; zero stays zero.
        const Extended value = exact.is_zero() ? exact : Extended::make(twice < 0, exact.exp() - 1, exact.sig);
        for (int nudge = -1; nudge <= 1; ++nudge) {
            Extended v = value;
            // Zero is left alone and is simply tested three times. Stepping up cannot carry,
            // because these significands have at most 17 leading bits in use. Stepping down from
            // 2^63 must lower the exponent as well: 1.0 becomes 3ffeffffffffffffffff, while a bare
            // decrement would clear the integer bit and produce an unnormal.
            if (!v.is_zero() && nudge != 0) {
                // One unit in the last place away from zero (+1) or toward it (-1).
                if (nudge > 0) v.sig += 1;
                else if (v.sig == 0x8000000000000000ULL) v = Extended::make(twice < 0, v.exp() - 1, ~0ULL);
                else v.sig -= 1;
            }
            // The nearest integer: halves go to the even neighbour, nudges decide.
            int magnitude2 = twice < 0 ? -twice : twice;  // 2|x| before the nudge
            int nearest = magnitude2 / 2;
            // A whole number nudged by one unit is still nearest to itself, so only halves need a
            // decision. For |x| = 2.5 the start is 2: the exact tie stays at the even 2, a nudge
            // up gives 3 and a nudge down gives 2. For 1.5 the start is the odd 1, so the exact
            // tie goes up to 2.
            if (magnitude2 % 2 == 1) {
                if (nudge > 0 || (nudge == 0 && nearest % 2 == 1)) ++nearest;
            }
            // The sign can wait until here because ties to even treat both signs alike and the
            // nudges were made on the magnitude.
            if (twice < 0) nearest = -nearest;
            // Worked out in int, where 32768 and -32769 can still be represented and recognised as
            // out of range.
            const bool fits = nearest >= -32768 && nearest <= 32767;
            ExceptionFlags flags;
            const std::int16_t stored = GetParam().store_int16(v, flags);
            // ASSERT stops at the first mismatch; a systematic error would otherwise report itself
            // for a large share of nearly 400,000 stores.
            ASSERT_EQ(flags.invalid(), !fits) << to_hex(v);
            ASSERT_EQ(stored, fits ? nearest : -32768) << to_hex(v);
        }
    }
}

// Every normal quotient is the exact one rounded to nearest: with a = sa,
// b = sb and the result s, each a significand scaled by its exponent, the
// exact quotient is X = sa * 2^m / sb in the result's last place, and
// |s - X| < 1/2 (no tie is possible: sb * odd would need 2^64 | sb), that
// is |s * sb - sa * 2^m| * 2 < sb, checked in 128-bit integers. Divisors of
// every shape the long division meets: a high half only (the loop's 16-bit
// divisors), low halves of all ones and all zeros, the smallest top half,
// dividends just below and above the divisor, and quotients that are exact.
TEST_P(Operations, NormalQuotientsAreTheExactOnesRounded) {
    // The product of two 64-bit significands needs up to 128 bits. The __extension__ keeps
    // pedantic builds quiet about the non-standard type.
    __extension__ typedef unsigned __int128 u128;
    constexpr std::uint64_t top = 0x8000000000000000ULL;
    // The seed is fixed, so both paths see the same operands and a failure can be repeated. It
    // must not be zero, since the shifts and exclusive-ors below would then yield zero for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto random = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // Every shape leaves bit 63 set, so the operand is a normal number. Shapes 6 and 7 fall to the
    // default and are unrestricted random significands.
    const auto significand = [&](int shape) -> std::uint64_t {
        const std::uint64_t r = random() | top;
        switch (shape) {
            case 0: return r & 0xFFFF000000000000ULL;  // a 16-bit integer
            case 1: return r | 0xFFFFFFFFULL;          // low half all ones
            case 2: return r & 0xFFFFFFFF00000000ULL;  // low half zero
            case 3: return top | (r & 0xFFFFFFFFULL);  // smallest top half
            case 4: return ~std::uint64_t{0} - (r & 0xFF);
            case 5: return r & (~std::uint64_t{0} << (63 - random() % 33));  // 1 to 33 significant bits
            // The shift count runs from 31 to 63, so it stays below the width of the type and bit
            // 63 always survives the mask.
            default: return r;
        }
    };
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t sb = significand(i % 8);
        // The dividend's shape moves on once in eight rounds while the divisor's moves on in each,
        // so 64 consecutive rounds pair every shape with every other, before the two overrides
        // below.
        std::uint64_t sa = significand((i / 8) % 8);
        // Offsets from -2 to +1. The sum may fall below 2^63 or wrap round to 0.
        if (i % 11 == 0) sa = sb + (random() & 3) - 2;             // next to the divisor
        if (i % 13 == 0) sa = top | (sb >> ((random() & 1) + 1));  // halves and quarters of it
        // Restores the integer bit after such a step: a sum that wrapped to 0 becomes 2^63.
        // Without it the dividend could be an unnormal, which the divide has to refuse.
        if ((sa & top) == 0) sa |= top;
        // Both exponents lie within 32 of the bias, so the quotient is far from overflow and from
        // the denormals. That is why no flag at all may be raised below.
        const int ea = 16383 + static_cast<int>(random() % 64) - 32, eb = 16383 + static_cast<int>(random() % 64) - 32;
        const Extended a{static_cast<std::uint16_t>(ea), sa}, b{static_cast<std::uint16_t>(eb), sb};
        ExceptionFlags flags;
        const Extended q = GetParam().divide(a, b, flags);
        ASSERT_FALSE(flags.any()) << to_hex(a) << " / " << to_hex(b);
        // Checked before m is derived, since the last place is 2^-63 of the leading bit only for a
        // normalised quotient.
        ASSERT_TRUE((q.sig & top) != 0) << to_hex(a) << " / " << to_hex(b);
        // Each value is its significand times 2^(exponent - 16383 - 63). In the quotient of a and
        // b those offsets cancel, and dividing by the quotient's last place brings one back. For
        // 1/3 the exponents are 16383, 16384 and 16381, so m is 64.
        const int m = ea - eb - q.exp() + 16383 + 63;
        // m is 63 when sa is at least sb and 64 when it is smaller; anything else means a wrong
        // exponent. The check also keeps the shift below within 128 bits.
        ASSERT_TRUE(m == 63 || m == 64) << to_hex(a) << " / " << to_hex(b) << " = " << to_hex(q);
        const u128 product = static_cast<u128>(q.sig) * sb, scaled = static_cast<u128>(sa) << m;
        // The type is unsigned, so the smaller number is taken from the larger.
        const u128 error = product > scaled ? product - scaled : scaled - product;
        // For 1/3, sb is 3 * 2^62 and the significand aaaaaaaaaaaaaaab gives a product of 2^127 +
        // 2^62 against 2^127. Twice the error is 2^63, which is less than sb. The neighbour ending
        // in aa would be off by 2^63, and twice that exceeds sb.
        ASSERT_LT(error * 2, static_cast<u128>(sb)) << to_hex(a) << " / " << to_hex(b) << " = " << to_hex(q);
    }
}

// Creates every test above once for each available set and labels it with the set's name. The test
// framework requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothPaths, Operations, ::testing::ValuesIn(available_operations()),
                         [](const ::testing::TestParamInfo<OperationSet>& info) { return info.param.name; });

}  // namespace
}  // namespace xtaldiv::real_test
