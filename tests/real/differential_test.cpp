// The software path against the x87 on generated operand pairs: every
// operation, identical bits and identical flags. A million pairs by default;
// XTALDIV_DIFF_SCALE (a decimal factor, e.g. 0.1) scales the count for slow
// builds, XTALDIV_DIFF_SEED picks another sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "real/paths.h"

namespace xtaldiv::real_test {
namespace {

constexpr std::uint64_t integer_bit = 0x8000000000000000ULL;

// Operands biased toward the places where rounding and special handling go
// wrong: random patterns of every class, denormals and pseudo-denormals,
// ties and near-ties of each rounding (64-bit, binary32, integer), the edges
// of the extended and binary32 ranges, and cancelling pairs.
class OperandGenerator {
public:
    explicit OperandGenerator(std::uint64_t seed) : rng_(seed) {}

    std::pair<Extended, Extended> next() {
        switch (below(13)) {
            case 0: return {any(), any()};
            case 1: return cancellation();
            case 2: return product_edge();
            case 3: return quotient_edge();
            case 4: return denormal_tie();
            case 5: return alignment();
            case 6: return short_divisor();
            default: return {operand(), operand()};
        }
    }

private:
    Extended operand() {
        switch (below(14)) {
            case 0: return any();
            case 1: return special();
            case 2: return Extended::make(bit(), 0, patterned() >> below(64));   // denormal
            case 3: return Extended::make(bit(), 0, patterned() | integer_bit);  // pseudo-denormal
            case 4: return single_overflow_edge();
            case 5: return near_half_integer();
            case 6: return normal(static_cast<int>(below(Extended::max_exp - 1)) + 1);
            case 7: return normal(Extended::max_exp - 1 - static_cast<int>(below(70)));
            case 8: return normal(1 + static_cast<int>(below(70)));
            case 9: return normal(Extended::bias - 126 - static_cast<int>(below(30)));  // Single subnormals
            case 10: return near_fraction_tie();
            case 11: return near_single_tie();
            default: return normal(Extended::bias - 40 + static_cast<int>(below(80)));
        }
    }

    std::uint64_t word() { return rng_(); }
    std::uint64_t below(std::uint64_t n) { return word() % n; }
    bool bit() { return (word() & 1) != 0; }
    // A small signed nudge: 0, ±1, ±2.
    std::uint64_t nudge(std::uint64_t value) {
        const std::uint64_t step = below(3);
        return bit() ? value + step : value - step;
    }

    // Random bits, or runs of ones and zeros that make rounding carry far.
    std::uint64_t patterned() {
        switch (below(4)) {
            case 0: return word();
            case 1: return ~0ULL >> below(64) << below(64);
            case 2: return word() & (~0ULL << below(64));
            default: return word() | (~0ULL >> below(64));
        }
    }
    Extended normal(int exp) { return Extended::make(bit(), exp, patterned() | integer_bit); }
    Extended any() { return Extended{static_cast<std::uint16_t>(word()), patterned()}; }

    Extended special() {
        static constexpr Extended table[] = {
            {0x0000, 0},
            {0x8000, 0},
            {0x7FFF, 0x8000000000000000ULL},  // infinities
            {0xFFFF, 0x8000000000000000ULL},
            {0xFFFF, 0xC000000000000000ULL},  // indefinite
            {0x7FFF, 0xC000000000000001ULL},  // quiet NaN
            {0x7FFF, 0x8000000000000001ULL},  // signalling NaN
            {0xFFFF, 0xA000000000000000ULL},
            {0x7FFF, 0x4000000000000000ULL},  // pseudo-NaN
            {0x7FFF, 0},                      // pseudo-infinity
            {0x3FFF, 0x4000000000000000ULL},  // unnormal
            {0x3FFF, 0},                      // pseudo-zero
            {0x0001, 0x8000000000000000ULL},  // smallest normal
            {0x0000, 1},                      // smallest denormal
            {0x7FFE, 0xFFFFFFFFFFFFFFFFULL},  // largest finite
            {0x0000, 0x8000000000000000ULL},  // pseudo-denormal
        };
        Extended v = table[below(std::size(table))];
        if (bit() && v.exp() == Extended::max_exp && (v.sig & 0x3FFFFFFFFFFFFFFFULL)) {
            v.sig ^= word() & 0x3FFFFFFFFFFFFFFFULL;  // another NaN of the same kind
        }
        return bit() ? v : v.negated();
    }

    // Around the largest binary32 and the rounding threshold above it.
    Extended single_overflow_edge() {
        const std::uint64_t base = bit() ? 0xFFFFFF0000000000ULL : 0xFFFFFF8000000000ULL;
        const std::uint64_t delta = below(1ULL << below(44));
        return Extended::make(bit(), Extended::bias + 127 + static_cast<int>(below(3)) - 1,
                              bit() ? base + delta : base - delta);
    }
    // k + 1/2, give or take a unit in the last place, k in and around int16.
    Extended near_half_integer() {
        const int k = static_cast<int>(below(70000)) - 35000;
        std::uint64_t sig = 2 * static_cast<std::uint64_t>(k < 0 ? -k : k) + 1;  // 2 (|k| + 1/2)
        int exp = 63;
        while (!(sig & integer_bit)) {
            sig <<= 1;
            --exp;
        }
        sig = nudge(sig);
        if (!(sig & integer_bit)) sig = integer_bit;
        return Extended::make(k < 0, Extended::bias + exp - 1, sig);
    }
    // Fraction of exactly one half, give or take, at any magnitude where a
    // fraction exists: the ties of round_to_integer and the integer store.
    Extended near_fraction_tie() {
        const int fraction_bits = 1 + static_cast<int>(below(63));
        const std::uint64_t mask = (1ULL << fraction_bits) - 1;
        const std::uint64_t sig = (patterned() | integer_bit) & ~mask;
        return Extended::make(bit(), Extended::bias + 63 - fraction_bits, nudge(sig | (1ULL << (fraction_bits - 1))));
    }
    // Ties of the binary32 rounding, in the normal and the subnormal range.
    Extended near_single_tie() {
        const int exp32 = static_cast<int>(below(280)) - 25;  // biased binary32 exponent
        const int dropped = 40 + (exp32 < 1 ? 1 - exp32 : 0);
        const std::uint64_t mask = dropped >= 64 ? ~0ULL : (1ULL << dropped) - 1;
        std::uint64_t sig = (patterned() | integer_bit) & ~mask;
        if (dropped <= 64) sig = nudge(sig | (1ULL << (dropped - 1)));
        if (!(sig & integer_bit)) sig = integer_bit;
        return Extended::make(bit(), exp32 - 127 + Extended::bias, sig);
    }

    std::pair<Extended, Extended> cancellation() {
        Extended a = operand();
        if (a.exp() == Extended::max_exp) a = normal(static_cast<int>(below(Extended::max_exp - 1)) + 1);
        Extended b = a.negated();
        switch (below(3)) {
            case 0: b.sig = nudge(b.sig); break;
            case 1: b.sig ^= 1ULL << below(64); break;
            default:
                if (b.exp() > 1) b.sign_exp -= 1;
                break;
        }
        return {a, bit() ? b : b.negated()};
    }
    // Exponents whose sum lands on the edges of the extended range.
    std::pair<Extended, Extended> product_edge() {
        const int target = bit() ? Extended::max_exp - 1 + Extended::bias - static_cast<int>(below(4))
                                 : Extended::bias - static_cast<int>(below(70)) + 2;
        const int exp_a = 1 + static_cast<int>(below(Extended::max_exp - 2));
        return {normal(exp_a), normal(clamp_exp(target - exp_a))};
    }
    std::pair<Extended, Extended> quotient_edge() {
        const int target = bit() ? Extended::max_exp - 1 - Extended::bias + static_cast<int>(below(4))
                                 : -Extended::bias + static_cast<int>(below(70)) - 2;
        const int exp_b = 1 + static_cast<int>(below(Extended::max_exp - 2));
        return {normal(clamp_exp(target + exp_b)), normal(exp_b)};
    }
    // A significand whose low s bits are a tie (give or take), scaled by a
    // power of two so that the result is denormalised by exactly s bits.
    std::pair<Extended, Extended> denormal_tie() {
        const int s = 1 + static_cast<int>(below(63));
        const std::uint64_t mask = (1ULL << s) - 1;
        const std::uint64_t sig = nudge(((patterned() | integer_bit) & ~mask) | (1ULL << (s - 1)));
        const int exp_a = 1 + static_cast<int>(below(Extended::bias - 64));
        const Extended a = Extended::make(bit(), exp_a, sig | integer_bit);
        if (bit()) return {a, Extended::make(bit(), Extended::bias + 1 - s - exp_a, integer_bit)};
        return {a, Extended::make(bit(), exp_a + Extended::bias - 1 + s, integer_bit)};
    }
    // Two normal operands whose exponents differ by 0 to 135 (every way the
    // smaller one's bits fall below the larger one's, and beyond), in the
    // middle of the range and at its edges (carries into overflow,
    // differences into the denormals).
    std::pair<Extended, Extended> alignment() {
        const int d = static_cast<int>(below(136));
        int exp_a = Extended::bias - 20 + static_cast<int>(below(40));
        if (below(4) == 0)
            exp_a = bit() ? Extended::max_exp - 1 - static_cast<int>(below(3)) : d + 1 + static_cast<int>(below(3));
        const Extended a = normal(exp_a), b = normal(exp_a - d);
        return bit() ? std::pair{a, b} : std::pair{b, a};
    }
    // A divisor of 1 to 34 significant bits (the division takes those of up
    // to 32 apart) over a multiple of it, give or take a little (exact
    // quotients and remainders next to 0 and to the divisor), or anything;
    // the quotient in the middle of the range, in the denormals (where it
    // can round at an exact half) or past the largest finite.
    std::pair<Extended, Extended> short_divisor() {
        const int width = 1 + static_cast<int>(below(34));
        const std::uint64_t d = patterned() >> (64 - width) | (1ULL << (width - 1));
        std::uint64_t multiple = d * (bit() ? word() >> width : below(1ULL << below(64 - width)) + 1);
        if (bit()) multiple = nudge(multiple);
        if (multiple == 0) multiple = d;
        const std::uint64_t sig = below(3) == 0 ? patterned() | integer_bit : multiple << __builtin_clzll(multiple);
        // The quotient's biased exponent, then a divisor's that leaves the
        // dividend's in range.
        int target = Extended::bias + static_cast<int>(below(40)) - 20;
        if (below(3) == 0) target = static_cast<int>(below(70)) - 68;
        if (below(8) == 0) target = Extended::max_exp - 3 + static_cast<int>(below(4));
        const int low = std::max(1, Extended::bias - target + 1);
        const int high = std::min(Extended::max_exp - 1, Extended::max_exp - 1 + Extended::bias - target);
        const int exp_b = low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1)));
        return {Extended::make(bit(), target + exp_b - Extended::bias, sig),
                Extended::make(bit(), exp_b, d << (64 - width))};
    }
    static int clamp_exp(int exp) { return exp < 1 ? 1 : exp > Extended::max_exp - 1 ? Extended::max_exp - 1 : exp; }

    std::mt19937_64 rng_;
};

// XTALDIV_DIFF_SCALE as a decimal number of the form digits[.digits].
std::uint64_t pair_count() {
    constexpr std::uint64_t full = 1000000;
    const char* text = std::getenv("XTALDIV_DIFF_SCALE");
    if (!text || !*text) return full;
    std::uint64_t numerator = 0, denominator = 1;
    bool fraction = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '.' && !fraction) {
            fraction = true;
        } else if (*p >= '0' && *p <= '9' && denominator < 1000000000) {
            numerator = numerator * 10 + static_cast<std::uint64_t>(*p - '0');
            if (fraction) denominator *= 10;
        } else {
            break;
        }
    }
    const std::uint64_t count = full * numerator / denominator;
    return count == 0 ? 1 : count;
}

std::uint64_t seed() {
    const char* text = std::getenv("XTALDIV_DIFF_SEED");
    return text && *text ? std::strtoull(text, nullptr, 0) : 0x5eed0187ULL;
}

class Mismatches {
public:
    template <typename Result>
    void check(const char* op, Extended a, Extended b, Result soft, ExceptionFlags soft_flags, Result x87,
               ExceptionFlags x87_flags) {
        if (soft == x87 && flag_text(soft_flags) == flag_text(x87_flags)) return;
        if (count_++ < 20) {
            examples_ << op << "(" << to_hex(a) << ", " << to_hex(b) << "): software " << text(soft) << " "
                      << flag_text(soft_flags) << ", x87 " << text(x87) << " " << flag_text(x87_flags) << "\n";
        }
    }
    std::uint64_t count() const { return count_; }
    std::string examples() const { return examples_.str(); }

private:
    static std::string text(Extended v) { return to_hex(v); }
    static std::string text(std::uint32_t v) {
        std::ostringstream out;
        out << std::hex << v;
        return out.str();
    }
    static std::string text(std::int16_t v) { return std::to_string(v); }

    std::uint64_t count_ = 0;
    std::ostringstream examples_;
};

TEST(Differential, SoftwareMatchesX87BitForBit) {
    const std::vector<OperationSet> sets = available_operations();
    if (sets.size() < 2) GTEST_SKIP() << "no x87 here";
    const OperationSet& soft = sets[0];
    const OperationSet& x87 = sets[1];
    x87.reset();

    OperandGenerator generator(seed());
    Mismatches mismatches;
    const std::uint64_t pairs = pair_count();
    for (std::uint64_t i = 0; i < pairs; ++i) {
        const auto [a, b] = generator.next();
        const struct {
            const char* name;
            Extended (*soft)(Extended, Extended, ExceptionFlags&);
            Extended (*x87)(Extended, Extended, ExceptionFlags&);
        } binaries[] = {
            {"add", soft.add, x87.add},
            {"subtract", soft.subtract, x87.subtract},
            {"multiply", soft.multiply, x87.multiply},
            {"divide", soft.divide, x87.divide},
        };
        for (const auto& op : binaries) {
            ExceptionFlags fs, fx;
            const Extended rs = op.soft(a, b, fs);
            const Extended rx = op.x87(a, b, fx);
            mismatches.check(op.name, a, b, rs, fs, rx, fx);
        }
        for (const Extended v : {a, b}) {
            ExceptionFlags fs, fx;
            const Extended rs = soft.round_to_integer(v, fs);
            const Extended rx = x87.round_to_integer(v, fx);
            mismatches.check("round_to_integer", v, Extended{}, rs, fs, rx, fx);
            ExceptionFlags gs, gx;
            const std::uint32_t ss = soft.store_single(v, gs);
            const std::uint32_t sx = x87.store_single(v, gx);
            mismatches.check("store_single", v, Extended{}, ss, gs, sx, gx);
            ExceptionFlags hs, hx;
            const std::int16_t is = soft.store_int16(v, hs);
            const std::int16_t ix = x87.store_int16(v, hx);
            mismatches.check("store_int16", v, Extended{}, is, hs, ix, hx);
        }
    }
    EXPECT_EQ(mismatches.count(), 0u) << pairs << " pairs, seed " << seed() << "; first mismatches:\n"
                                      << mismatches.examples();
}

}  // namespace
}  // namespace xtaldiv::real_test
