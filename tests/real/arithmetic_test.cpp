// The arithmetic contract as the program meets it, on both paths: stores and
// their faults, fault numbers by kind, first fault wins, the Masked scope,
// exact loads and comparisons.
#include "divisor_table/real/arithmetic.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "real/paths.h"

namespace xtaldiv::real_test {
namespace {

constexpr std::uint32_t single_ten = 0x41200000;      // 10.0f
constexpr std::uint32_t single_forty_k = 0x471C4000;  // 40000.0f
constexpr std::uint32_t single_0_069 = 0x3D8D4FDF;    // 0.069f
const Extended one = hex("3fff8000000000000000");
const Extended zero{};
const Extended infinity = hex("7fff8000000000000000");
const Extended max_finite = hex("7ffeffffffffffffffff");
const Extended signalling_nan = hex("7fff8000000000000123");
const Extended quiet_nan = hex("7fffc000000000000123");
const Extended e39 = hex("4080bc143fa4e250eb31");              // 1E39
const Extended near_single_max = hex("407efffffeac35c1a19c");  // 3.4028234E38

class Contract : public ::testing::TestWithParam<ArithmeticPath> {
protected:
    void SetUp() override {
        if (GetParam() == ArithmeticPath::coprocessor && !coprocessor_present()) GTEST_SKIP() << "no x87 here";
    }
    Arithmetic arithmetic() const { return Arithmetic(GetParam()); }
};

TEST_P(Contract, StoreInt16RoundsToNearestEvenAndFaultsOutOfRange) {
    const struct {
        const char* value;
        const char* text;
        std::int16_t expected;
        std::uint16_t fault;
    } cases[] = {
        {"400dfffefae147ae147b", "32767.49", 32767, 0},  {"400dffff000000000000", "32767.5", -32768, 6},
        {"c00e8000800000000000", "-32768.5", -32768, 0}, {"bffe8000000000000000", "-0.5", 0, 0},
        {"3fffc000000000000000", "1.5", 2, 0},           {"4000a000000000000000", "2.5", 2, 0},
    };
    for (const auto& c : cases) {
        Arithmetic a = arithmetic();
        EXPECT_EQ(a.store_int16(hex(c.value)), c.expected) << c.text;
        EXPECT_EQ(a.fault_number(), c.fault) << c.text;
    }
}

TEST_P(Contract, DivisionByZeroFaultsAndTheFollowingStoreFaultsAgain) {
    Arithmetic a = arithmetic();
    const Extended quotient = a.divide(Arithmetic::load_single(single_ten), Arithmetic::load_int16(0));
    EXPECT_EQ(quotient, indefinite);
    EXPECT_EQ(a.fault_number(), 11);
    // The step goes on with the operand gone: the store faults (an invalid
    // integer store, 6) but 11 stays the one reported.
    EXPECT_EQ(a.store_int16(quotient), -32768);
    EXPECT_EQ(a.fault_number(), 11);
    a.store_single(a.divide(quotient, Arithmetic::load_int16(2)));
    EXPECT_EQ(a.fault_number(), 11);
}

TEST_P(Contract, FirstFaultWinsUntilTaken) {
    Arithmetic a = arithmetic();
    EXPECT_EQ(a.store_int16(Arithmetic::load_single(single_forty_k)), -32768);
    EXPECT_EQ(a.store_int16(Arithmetic::load_single(single_forty_k).negated()), -32768);
    a.divide(one, zero);
    EXPECT_EQ(a.fault_number(), 6);
    a.reset();  // a reset leaves the pending fault alone
    EXPECT_EQ(a.fault_number(), 6);
    EXPECT_EQ(a.take_fault(), 6);
    EXPECT_EQ(a.fault_number(), 0);
    a.divide(one, zero);
    EXPECT_EQ(a.fault_number(), 11);
}

TEST_P(Contract, StoreSingleOverflowFaults) {
    Arithmetic a = arithmetic();
    EXPECT_EQ(a.store_single(near_single_max), 0x7F7FFFFFu);
    EXPECT_EQ(a.fault_number(), 0);
    EXPECT_EQ(a.store_single(e39), 0x7FC00000u);
    EXPECT_EQ(a.fault_number(), 6);
}

TEST_P(Contract, SingleTimesThousandIsExact) {
    Arithmetic a = arithmetic();
    const Extended product = a.multiply(Arithmetic::load_single(single_0_069), Arithmetic::load_int16(1000));
    // 1157627875 / 2^24 = 68.999998271465301513671875, unrounded.
    EXPECT_EQ(to_hex(product), "400589ffffc600000000");
    EXPECT_EQ(a.fault_number(), 0);
}

// Every significand of a binade: the 24-bit significand times 1000 takes at
// most 34 bits, so the product must be exactly that integer, normalised.
TEST_P(Contract, EverySingleSignificandTimesThousandIsExact) {
    Arithmetic a = arithmetic();
    const Extended thousand = Arithmetic::load_int16(1000);
    for (std::uint32_t fraction = 0; fraction < (1u << 23); ++fraction) {
        const Extended product = a.multiply(Arithmetic::load_single(0x3F800000u | fraction), thousand);
        std::uint64_t sig = (0x800000u | fraction) * 1000ULL;  // times 2^-23
        int exp = Extended::bias + 63 - 23;
        while (!(sig & 0x8000000000000000ULL)) {
            sig <<= 1;
            --exp;
        }
        ASSERT_EQ(product, Extended::make(false, exp, sig)) << fraction;
    }
    EXPECT_EQ(a.fault_number(), 0);
}

TEST_P(Contract, FaultNumbersByKind) {
    using Step = std::function<void(Arithmetic&)>;
    const struct {
        const char* kind;
        Step step;
        std::uint16_t expected;
    } cases[] = {
        {"invalid integer store", [](Arithmetic& a) { a.store_int16(e39); }, 6},
        {"integer store of a NaN", [](Arithmetic& a) { a.store_int16(quiet_nan); }, 6},
        {"0 / 0", [](Arithmetic& a) { a.divide(zero, zero); }, 11},
        {"inf / inf", [](Arithmetic& a) { a.divide(infinity, infinity.negated()); }, 11},
        {"inf - inf", [](Arithmetic& a) { a.subtract(infinity, infinity); }, 5},
        {"0 * inf", [](Arithmetic& a) { a.multiply(zero, infinity); }, 5},
        {"signalling NaN operand", [](Arithmetic& a) { a.add(signalling_nan, one); }, 5},
        {"signalling NaN divided", [](Arithmetic& a) { a.divide(signalling_nan, one); }, 5},
        {"signalling NaN rounded", [](Arithmetic& a) { a.round_to_integer(signalling_nan); }, 5},
        {"signalling NaN stored", [](Arithmetic& a) { a.store_single(signalling_nan); }, 5},
        {"unnormal operand", [](Arithmetic& a) { a.multiply(hex("3fff4000000000000000"), one); }, 5},
        {"x / 0", [](Arithmetic& a) { a.divide(one.negated(), zero); }, 11},
        {"overflow of a product", [](Arithmetic& a) { a.multiply(max_finite, max_finite); }, 6},
        {"overflow of a quotient", [](Arithmetic& a) { a.divide(max_finite, hex("3ffe8000000000000000")); }, 6},
        {"overflow of a Single store", [](Arithmetic& a) { a.store_single(e39.negated()); }, 6},
        {"quiet NaN divided by zero", [](Arithmetic& a) { a.divide(quiet_nan, zero); }, 0},
        {"infinity divided by zero", [](Arithmetic& a) { a.divide(infinity, zero); }, 0},
        {"tiny Single store", [](Arithmetic& a) { a.store_single(hex("00018000000000000000")); }, 0},
    };
    for (const auto& c : cases) {
        Arithmetic a = arithmetic();
        c.step(a);
        EXPECT_EQ(a.fault_number(), c.expected) << c.kind;
    }
}

TEST_P(Contract, MaskedScopeGivesMaskedResponsesAndRecordsNothing) {
    Arithmetic a = arithmetic();
    {
        Arithmetic::Masked masked(a);
        EXPECT_EQ(to_hex(a.divide(one, zero)), "7fff8000000000000000");
        EXPECT_EQ(to_hex(a.multiply(max_finite, max_finite.negated())), "ffff8000000000000000");
        EXPECT_EQ(a.divide(zero, zero), indefinite);
        EXPECT_EQ(a.store_single(e39), 0x7F800000u);
        EXPECT_EQ(a.store_int16(e39), -32768);
        {
            Arithmetic::Masked inner(a);
            a.divide(one, zero);
        }
        a.divide(one, zero);  // still masked after the inner scope
        EXPECT_EQ(a.fault_number(), 0);
    }
    // The exceptions met while masked leave nothing behind.
    EXPECT_EQ(to_hex(a.multiply(one, one)), to_hex(one));
    EXPECT_EQ(a.store_int16(one), 1);
    EXPECT_EQ(a.fault_number(), 0);
    a.divide(one, zero);
    EXPECT_EQ(a.fault_number(), 11);
    {
        Arithmetic::Masked masked(a);
        a.store_int16(e39);
    }
    EXPECT_EQ(a.fault_number(), 11);  // a pending fault survives the scope
}

enum class Step { add, subtract, multiply, divide };

// One step of a chain on `s`, whose values are Extended (Arithmetic) or the
// path's own (an x87 register on its unchecked operations).
template <typename Operations, typename Value>
auto apply(Operations& s, Step step, Value a, Extended b) -> decltype(s.add(a, b)) {
    switch (step) {
        case Step::add: return s.add(a, b);
        case Step::subtract: return s.subtract(a, b);
        case Step::multiply: return s.multiply(a, b);
        case Step::divide: return s.divide(a, b);
    }
    return b;  // not reached
}

// A chain stored with store_single_of / store_int16_of, or taken as it is
// with value_of, gives the value and the fault number of the same
// operations (and store) made one by one: also when a fault comes mid-chain
// and the unchecked run would go on to other flags (an overflow's infinity
// minus infinity is invalid; checked, the indefinite goes on quietly), and
// when only the store faults.
TEST_P(Contract, ChainsStoreAndFaultAsTheirOperationsOneByOne) {
    const Extended ten = Arithmetic::load_single(single_ten), two = Arithmetic::load_int16(2);
    enum class To { single, int16, value };
    const struct {
        const char* chain;
        Step first;
        Step second;
        Extended x, y, z;
        To to;
        std::uint16_t fault;
    } cases[] = {
        {"10 / 29 / 2", Step::divide, Step::divide, ten, Arithmetic::load_int16(29), two, To::single, 0},
        {"10 / 0 / 2", Step::divide, Step::divide, ten, zero, two, To::single, 11},
        {"0 / 0 + 1", Step::divide, Step::add, zero, zero, one, To::single, 11},
        {"overflow, then inf - inf", Step::multiply, Step::subtract, max_finite, max_finite, infinity, To::single, 6},
        {"signalling NaN", Step::add, Step::multiply, signalling_nan, one, two, To::single, 5},
        {"only the store overflows", Step::multiply, Step::multiply, e39, one, one, To::single, 6},
        {"10 / 0.069 - 1 to int16", Step::divide, Step::subtract, ten, Arithmetic::load_single(single_0_069), one,
         To::int16, 0},
        {"out of the int16 range", Step::multiply, Step::add, Arithmetic::load_single(single_forty_k), one, one,
         To::int16, 6},
        {"x / 0 to int16", Step::divide, Step::add, one, zero, one, To::int16, 11},
        {"10 / 29 * 1000 as a value", Step::divide, Step::multiply, ten, Arithmetic::load_int16(29),
         Arithmetic::load_int16(1000), To::value, 0},
        {"1E39 as a value (no store to refuse it)", Step::multiply, Step::multiply, e39, one, one, To::value, 0},
        {"10 / 0 / 2 as a value", Step::divide, Step::divide, ten, zero, two, To::value, 11},
        {"overflow, then inf - inf as a value", Step::multiply, Step::subtract, max_finite, max_finite, infinity,
         To::value, 6},
        {"the last step overflows, as a value", Step::add, Step::multiply, max_finite, one, two, To::value, 6},
        {"a quiet NaN as a value", Step::add, Step::multiply, quiet_nan, one, two, To::value, 0},
        {"signalling NaN as a value", Step::multiply, Step::add, one, signalling_nan, two, To::value, 5},
    };
    for (const auto& c : cases) {
        const auto chain = [&c](auto& s) { return apply(s, c.second, apply(s, c.first, c.x, c.y), c.z); };
        Arithmetic by_chain = arithmetic(), one_by_one = arithmetic();
        switch (c.to) {
            case To::single:
                EXPECT_EQ(by_chain.store_single_of(chain), one_by_one.store_single(chain(one_by_one))) << c.chain;
                break;
            case To::int16:
                EXPECT_EQ(by_chain.store_int16_of(chain), one_by_one.store_int16(chain(one_by_one))) << c.chain;
                break;
            case To::value: EXPECT_EQ(to_hex(by_chain.value_of(chain)), to_hex(chain(one_by_one))) << c.chain; break;
        }
        EXPECT_EQ(one_by_one.fault_number(), c.fault) << c.chain;
        EXPECT_EQ(by_chain.fault_number(), c.fault) << c.chain;
        // The flags are clear again: the next chain starts afresh.
        by_chain.take_fault();
        EXPECT_EQ(by_chain.store_single_of([&](auto& s) { return s.divide(ten, two); }), 0x40A00000u) << c.chain;
        EXPECT_EQ(by_chain.fault_number(), 0) << c.chain;
    }
    // A fault already pending stays the one reported.
    Arithmetic a = arithmetic();
    a.store_int16(e39);
    a.store_single_of([&](auto& s) { return s.divide(ten, zero); });
    EXPECT_EQ(a.fault_number(), 6);
}

// A chain's operands loaded by its own path (s.single, s.int16: on the x87
// FLDS for a normal Single, the exact image for any other, FILD for an
// int16) give the results and faults of the exact loads and the checked
// operations: signalling NaNs load quiet and raise nothing, denormals and
// zeros keep their values, a zero divisor faults as a division by zero.
TEST_P(Contract, ChainOperandsLoadAsTheExactLoads) {
    const Extended three = Arithmetic::load_int16(3);
    const std::uint32_t singles[] = {
        single_ten, single_0_069, 0xC2F6E979,  // normal: 10, 0.069, -123.456
        0x00800000, 0x7F7FFFFF,                // the smallest and largest normal
        0x00000001, 0x807FFFFF,                // denormals
        0x00000000, 0x80000000,                // zeros
        0x7F800000, 0xFF800000,                // infinities
        0x7FC01234, 0x7F801234,   0xFFA00001,  // a quiet and two signalling NaNs
    };
    for (const std::uint32_t bits : singles) {
        const SingleOperand operand = Arithmetic::single_operand(bits);
        const auto chain = [&](auto& s) { return s.divide(s.single(operand), three); };
        Arithmetic by_chain = arithmetic(), one_by_one = arithmetic();
        EXPECT_EQ(by_chain.store_single_of(chain),
                  one_by_one.store_single(one_by_one.divide(Arithmetic::load_single(bits), three)))
            << std::hex << bits;
        EXPECT_EQ(by_chain.fault_number(), one_by_one.fault_number()) << std::hex << bits;
    }
    const std::int16_t int16s[] = {-32768, -1, 0, 1, 32767};
    const SingleOperand ten = Arithmetic::single_operand(single_ten);
    for (const std::int16_t value : int16s) {
        Arithmetic by_chain = arithmetic(), one_by_one = arithmetic();
        EXPECT_EQ(by_chain.store_single_of([&](auto& s) { return s.divide(s.single(ten), s.int16(value)); }),
                  one_by_one.store_single(
                      one_by_one.divide(Arithmetic::load_single(single_ten), Arithmetic::load_int16(value))))
            << value;
        EXPECT_EQ(by_chain.fault_number(), value == 0 ? 11 : 0) << value;
        EXPECT_EQ(one_by_one.fault_number(), by_chain.fault_number()) << value;
        EXPECT_EQ(by_chain.store_int16_of([&](auto& s) { return s.multiply(s.int16(value), one); }), value);
        EXPECT_EQ(by_chain.fault_number(), value == 0 ? 11 : 0) << value;
    }
}

// A chain on operands the compiler knows (x87: folded into the register
// loads) stores and faults as the same operations one by one on them at run
// time: every 80-bit pattern reaches the unit bit for bit, also those the
// x87 refuses. The two products bring the smallest values into the Single
// range.
template <std::uint16_t sign_exp, std::uint64_t sig>
void expect_chain_on_a_constant_as_one_by_one(ArithmeticPath path, const char* edge) {
    const auto chain = [](auto& s) {
        constexpr Extended value{sign_exp, sig};
        constexpr Extended two_to_8000{0x3fff + 8000, 0x8000000000000000ULL},
            two_to_8400{0x3fff + 8400, 0x8000000000000000ULL};
        return s.multiply(s.multiply(value, two_to_8000), two_to_8400);
    };
    Arithmetic by_chain(path), one_by_one(path);
    EXPECT_EQ(by_chain.store_single_of(chain), one_by_one.store_single(chain(one_by_one))) << edge;
    EXPECT_EQ(by_chain.fault_number(), one_by_one.fault_number()) << edge;
}

TEST_P(Contract, ChainsOnConstantOperandsKeepEveryBitPattern) {
    expect_chain_on_a_constant_as_one_by_one<0x0000, 0x0000000000000001>(GetParam(), "smallest denormal");
    expect_chain_on_a_constant_as_one_by_one<0x8000, 0x8000000000000000>(GetParam(), "pseudo-denormal");
    expect_chain_on_a_constant_as_one_by_one<0x3fff, 0x4000000000000000>(GetParam(), "unnormal");
    expect_chain_on_a_constant_as_one_by_one<0x3fff, 0x0000000000000000>(GetParam(), "pseudo-zero");
    expect_chain_on_a_constant_as_one_by_one<0x7fff, 0x0000000000000000>(GetParam(), "pseudo-infinity");
    expect_chain_on_a_constant_as_one_by_one<0x7fff, 0x4000000000000001>(GetParam(), "pseudo-NaN");
    expect_chain_on_a_constant_as_one_by_one<0x7fff, 0xA000000000000000>(GetParam(), "signalling NaN");
    expect_chain_on_a_constant_as_one_by_one<0xffff, 0xD550000000000000>(GetParam(), "quiet NaN, payload kept");
}

// Loads are exact: every 16-bit integer comes back from the integer store,
// and Single patterns (a stride through all of them) from the Single store,
// NaNs quiet.
TEST_P(Contract, LoadsRoundTripThroughStores) {
    Arithmetic a = arithmetic();
    for (int i = -32768; i <= 32767; ++i) {
        const auto value = static_cast<std::int16_t>(i);
        ASSERT_EQ(a.store_int16(Arithmetic::load_int16(value)), value);
    }
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 1021) {
        const auto pattern = static_cast<std::uint32_t>(bits);
        const bool nan = (pattern & 0x7F800000u) == 0x7F800000u && (pattern & 0x007FFFFFu) != 0;
        ASSERT_EQ(a.store_single(Arithmetic::load_single(pattern)), nan ? (pattern | 0x00400000u) : pattern)
            << std::hex << pattern;
    }
    EXPECT_EQ(a.fault_number(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, Contract, ::testing::Values(ArithmeticPath::software, ArithmeticPath::coprocessor),
                         [](const ::testing::TestParamInfo<ArithmeticPath>& info) {
                             return info.param == ArithmeticPath::software ? "software" : "coprocessor";
                         });

TEST(Compare, ExactOrder) {
    const struct {
        const char* a;
        const char* b;
        Comparison expected;
    } cases[] = {
        {"00000000000000000000", "80000000000000000000", Comparison::equal},
        {"00008000000000000000", "00018000000000000000", Comparison::equal},  // pseudo-denormal
        {"00000000000000000001", "00000000000000000002", Comparison::less},
        {"00007fffffffffffffff", "00018000000000000000", Comparison::less},
        {"80000000000000000001", "00000000000000000000", Comparison::less},
        {"3fff8000000000000001", "3fff8000000000000000", Comparison::greater},
        {"bfff8000000000000001", "bfff8000000000000000", Comparison::less},
        {"ffff8000000000000000", "fffeffffffffffffffff", Comparison::less},
        {"7fffc000000000000000", "3fff8000000000000000", Comparison::unordered},
        {"3fff8000000000000000", "ffffc000000000000000", Comparison::unordered},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Arithmetic::compare(hex(c.a), hex(c.b)), c.expected) << c.a << " " << c.b;
    }
}

// Every sign, zero, denormal, normal, infinity and NaN boundary against
// each other, and a stride through all patterns against a neighbour.
TEST(Compare, SinglesAsTheirLoads) {
    const std::uint32_t edges[] = {0x00000000, 0x00000001, 0x007FFFFF, 0x00800000, 0x3F800000, 0x3F800001,
                                   0x7F7FFFFF, 0x7F800000, 0x7F800001, 0x7FC00000, 0x7FFFFFFF};
    std::vector<std::uint32_t> patterns;
    for (const std::uint32_t e : edges) {
        patterns.push_back(e);
        patterns.push_back(e | 0x80000000u);
    }
    for (const std::uint32_t a : patterns) {
        for (const std::uint32_t b : patterns) {
            ASSERT_EQ(Arithmetic::compare_single(a, b),
                      Arithmetic::compare(Arithmetic::load_single(a), Arithmetic::load_single(b)))
                << std::hex << a << " " << b;
        }
    }
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093) {
        const auto a = static_cast<std::uint32_t>(bits);
        for (const std::uint32_t b : {a + 1, a ^ 0x80000000u, a - 0x00800000u, ~a}) {
            ASSERT_EQ(Arithmetic::compare_single(a, b),
                      Arithmetic::compare(Arithmetic::load_single(a), Arithmetic::load_single(b)))
                << std::hex << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace xtaldiv::real_test
