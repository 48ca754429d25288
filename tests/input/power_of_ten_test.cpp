// PowerOfTenTable, ten_to_the and scale_by_power_of_ten. The table entries are checked
// against exact powers of ten held in a small big-integer type, rounded here
// to 64 bits by hand; the scaling on both arithmetic paths.
#include "input/power_of_ten.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace xtaldiv {
namespace {

// A non-negative integer of any size, little-endian 32-bit words.
class Natural {
public:
    // The low 32 bits go in first, so words_[0] is the least significant word; 2^32 becomes the
    // words 0, 1. Zero leaves words_ empty, and the top word of any other value is nonzero, which
    // bit_length() relies on.
    explicit Natural(std::uint64_t value) {
        while (value != 0) {
            words_.push_back(static_cast<std::uint32_t>(value));
            value >>= 32;
        }
    }
    // Works from the lowest word up, passing the upper half of each product on as the carry. The
    // factor must be nonzero, or zero words would remain at the top and bit_length() would count
    // them.
    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& word : words_) {
            // Cannot overflow: the largest case is (2^32 - 1)^2 + (2^32 - 1) = 2^64 - 2^32. The
            // carry therefore fits in one word.
            const std::uint64_t product = std::uint64_t{word} * factor + carry;
            word = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
    }
    // Full words below the top one count 32 bits each, and the top word is shifted out to count
    // its own. 10^16 takes two words: 32 + 22 = 54 bits.
    int bit_length() const {
        if (words_.empty()) return 0;
        int bits = static_cast<int>(words_.size() - 1) * 32;
        for (std::uint32_t top = words_.back(); top != 0; top >>= 1) ++bits;
        return bits;
    }
    // Bits outside the stored words read as zero. The negative test comes first because a negative
    // shift count would be undefined, and nearest_extended() does ask for negative positions when
    // the number has fewer than 64 bits.
    bool bit(int i) const {
        if (i < 0) return false;
        const auto word = static_cast<std::size_t>(i / 32);
        return word < words_.size() && ((words_[word] >> (i % 32)) & 1) != 0;
    }
    bool any_bit_below(int i) const {
        for (int b = 0; b < i; ++b) {
            if (bit(b)) return true;
        }
        return false;
    }

private:
    std::vector<std::uint32_t> words_;
};

// Exact at every step, since Natural grows as needed; k = 0 gives 1.
Natural power_of_ten(int k) {
    Natural n(1);
    for (int i = 0; i < k; ++i) n.multiply(10);
    return n;
}

// The extended value nearest to n * 2^scale (n > 0, normal range), ties to even.
Extended nearest_extended(const Natural& n, int scale = 0) {
    const int length = n.bit_length();
    std::uint64_t sig = 0;
    // Collects the top 64 bits, highest first, so the leading one lands in bit 63. A short number
    // is filled with zeros from below: 10 has length 4 and gives 0xa000000000000000 with exponent
    // 3.
    for (int b = length - 1; b >= length - 64; --b) sig = (sig << 1) | (n.bit(b) ? 1 : 0);
    // The first bit cut off is worth half a unit in the last place; sticky tells whether anything
    // nonzero lies below it.
    const bool half = n.bit(length - 65);
    const bool sticky = n.any_bit_below(length - 65);
    int exponent = length - 1 + scale;
    // Rounds up when the rest is more than half a unit, or exactly half with an odd significand.
    if (half && (sticky || (sig & 1) != 0)) {
        // A significand of all ones wraps to 0 here. The true value is then 2^64, which is stored
        // as 2^63 with the exponent one higher.
        if (++sig == 0) {
            sig = 0x8000000000000000ULL;
            ++exponent;
        }
    }
    return Extended::make(false, exponent + Extended::bias, sig);
}

// The exponent field 0x3fff is the bias itself, so the exponent is 0, and the significand holds
// just its explicit leading one.
const Extended one{0x3fff, 0x8000000000000000ULL};

TEST(PowerOfTenTable, EachLargeEntryIsTheNearestExtendedValue) {
    // The entries stand for 10^(8 * 2^j): 10^8 for j = 0, 10^16 for j = 1, up to 10^4096 for j =
    // 9.
    for (int j = 0; j < 10; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(to_hex(PowerOfTenTable::large[static_cast<std::size_t>(j)]),
                  to_hex(nearest_extended(power_of_ten(8 << j))));
    }
}

TEST(PowerOfTenTable, ExactEntriesArePowersOfTen) {
    std::uint32_t power = 1;
    for (const std::uint32_t entry : PowerOfTenTable::exact) {
        EXPECT_EQ(entry, power);
        power *= 10;
    }
}

// Each test and path gets a new fixture, so a fault recorded in one test cannot show up in
// another.
class ScaleByPowerOfTen : public ::testing::TestWithParam<ArithmeticPath> {
protected:
    Arithmetic arithmetic{GetParam()};
};

// 10^k = 2^k * 5^k is exact in 64 bits while 5^k < 2^64, that is up to k = 27.
TEST_P(ScaleByPowerOfTen, PowersUpTo27AreExact) {
    for (int k = 0; k <= 27; ++k) {
        SCOPED_TRACE(k);
        const Extended power = scale_by_power_of_ten(arithmetic, one, k);
        EXPECT_EQ(to_hex(power), to_hex(nearest_extended(power_of_ten(k))));
        // The power is exact, so dividing by the same power must return exactly 1.
        EXPECT_EQ(to_hex(scale_by_power_of_ten(arithmetic, power, -k)), to_hex(one));
    }
    EXPECT_EQ(arithmetic.fault_number(), 0);
}

// ten_to_the(k) is 1 scaled by 10^k to the bit, with the same fault (from
// k = 4933 on the power overflows).
TEST_P(ScaleByPowerOfTen, TenToTheIsOneScaled) {
    for (int k = 0; k <= 8192; ++k) {
        // A new pair for each k keeps an overflow at one k from being counted at the next.
        Arithmetic scaled(GetParam());
        Arithmetic direct(GetParam());
        ASSERT_EQ(to_hex(ten_to_the(direct, k)), to_hex(scale_by_power_of_ten(scaled, one, k))) << k;
        ASSERT_EQ(direct.fault_number(), scaled.fault_number()) << k;
    }
}

TEST_P(ScaleByPowerOfTen, SignIsKept) {
    // -3 is 1.5 * 2^1 with the sign in the top bit of 0xc000. Scaled by 100 it is -1.171875 * 2^8,
    // hence the exponent 0x3fff + 8 = 0x4007, or c007 with the sign.
    const Extended minus_three{0xc000, 0xc000000000000000ULL};
    EXPECT_EQ(to_hex(scale_by_power_of_ten(arithmetic, minus_three, 2)), "c0079600000000000000");  // -300
    EXPECT_EQ(to_hex(scale_by_power_of_ten(arithmetic, Extended{}.negated(), 5)), "80000000000000000000");
}

TEST_P(ScaleByPowerOfTen, BeyondThe4096EntryTakesItFirst) {
    const Extended largest = PowerOfTenTable::large[9];
    EXPECT_EQ(to_hex(scale_by_power_of_ten(arithmetic, one, 4096)), to_hex(largest));
    // 10^4097: the 10^4096 entry times 10, rounded once.
    Natural tenfold(largest.sig);
    // The expected value starts from the rounded table entry, not from the true 10^4096, because
    // the entry's own error carries over into the product.
    tenfold.multiply(10);
    // Read as an integer, the significand is 2^63 times too large for its exponent, so the scale
    // is the unbiased exponent less 63.
    EXPECT_EQ(to_hex(scale_by_power_of_ten(arithmetic, one, 4097)),
              to_hex(nearest_extended(tenfold, largest.exp() - Extended::bias - 63)));
    // Dividing by the entry first gives exactly 1, then 1/10 rounded.
    EXPECT_EQ(to_hex(scale_by_power_of_ten(arithmetic, largest, -4096)), to_hex(one));
    // 1/10 is 1.6 * 2^-4, giving the exponent field 0x3fff - 4 = 0x3ffb; the repeating c digits
    // round up to a final d.
    EXPECT_EQ(to_hex(scale_by_power_of_ten(arithmetic, largest, -4097)), "3ffbcccccccccccccccd");
    EXPECT_EQ(arithmetic.fault_number(), 0);
}

TEST_P(ScaleByPowerOfTen, FarBelowTheRangeGivesZeroWithoutFault) {
    EXPECT_EQ(to_hex(scale_by_power_of_ten(arithmetic, one, -8192)), "00000000000000000000");
    EXPECT_EQ(arithmetic.fault_number(), 0);
}

TEST_P(ScaleByPowerOfTen, LargestPowerInRangeIsCloseToItsValueWithoutFault) {
    // Four table entries, each within half a unit, and four roundings: the
    // result lies within a few units in the last place of 10^4932.
    const Extended got = scale_by_power_of_ten(arithmetic, one, 4932);
    // The exponent 4932 splits into 4096 + 512 + 256 + 64 from the large table and 4 from the
    // exact one.
    const Extended want = nearest_extended(power_of_ten(4932));
    EXPECT_EQ(arithmetic.fault_number(), 0);
    // Significands can be compared only under equal exponents, so a difference here ends the test.
    ASSERT_EQ(got.exp(), want.exp());
    // Subtracts the smaller from the larger, as an unsigned difference would otherwise wrap.
    const std::uint64_t apart = got.sig > want.sig ? got.sig - want.sig : want.sig - got.sig;
    EXPECT_LE(apart, 4u) << to_hex(got) << " " << to_hex(want);
}

struct OverflowCase {
    const char* name;
    Extended x;
    int k;
};

class ScaleOverflow : public ::testing::TestWithParam<std::tuple<ArithmeticPath, OverflowCase>> {};

TEST_P(ScaleOverflow, RecordsFaultSix) {
    Arithmetic arithmetic(std::get<0>(GetParam()));
    const OverflowCase& c = std::get<1>(GetParam());
    scale_by_power_of_ten(arithmetic, c.x, c.k);
    EXPECT_EQ(arithmetic.fault_number(), 6);
}

// The cases overflow at different places. In the third the power is only 10 and the product leaves
// the range; in the last, 10^837 is itself in range, but 4096 + 837 = 4933 is too much.
const OverflowCase overflow_cases[] = {
    {"PowerJustBeyondTheRange", one, 4933},
    {"LargestK", one, 8192},
    {"ProductOfLargeValueAndPower", Extended{0x7ffe, 0x8000000000000000ULL}, 1},
    {"EntryTimesTheRest", Extended{0x7525, 0xc46052028a20979bULL}, 837},  // 10^4096 * 10^837
};

INSTANTIATE_TEST_SUITE_P(BothPaths, ScaleByPowerOfTen,
                         ::testing::Values(ArithmeticPath::software, ArithmeticPath::coprocessor),
                         [](const auto& info) {
                             return info.param == ArithmeticPath::software ? "software" : "coprocessor";
                         });

INSTANTIATE_TEST_SUITE_P(BothPaths, ScaleOverflow,
                         ::testing::Combine(::testing::Values(ArithmeticPath::software, ArithmeticPath::coprocessor),
                                            ::testing::ValuesIn(overflow_cases)),
                         [](const auto& info) {
                             // The std::string around the first part is needed because two
                             // character pointers cannot be joined with +.
                             return std::string(std::get<0>(info.param) == ArithmeticPath::software ? "software_"
                                                                                                    : "coprocessor_") +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace xtaldiv
