// The building blocks every software operation shares: reading an operand
// into sign / exp / sig, the NaN rules of the x87, and the one rounding step
// that every result leaves through. Integer code only.
#pragma once
#include <cstdint>

#include "divisor_table/real/exception_flags.h"
#include "divisor_table/real/extended.h"

namespace xtaldiv::soft {

__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t integer_bit = 0x8000000000000000ULL;
constexpr std::uint64_t quiet_bit = 0x4000000000000000ULL;
// The exponent bias of a Single (binary32).
constexpr std::int32_t single_bias = 127;

enum class Kind {
    zero,
    finite,  // normal, denormal or pseudo-denormal
    infinity,
    quiet_nan,
    signalling_nan,
    unsupported,  // unnormal, pseudo-zero, pseudo-NaN, pseudo-infinity
};

// A finite operand is held normalised: sig has bit 63 set and the value is
// sig * 2^(exp - bias - 63). A denormal gets an exp below 1 for that.
struct Unpacked {
    Kind kind;
    bool sign;
    std::int32_t exp;
    std::uint64_t sig;

    constexpr bool is_nan() const { return kind == Kind::quiet_nan || kind == Kind::signalling_nan; }
};

inline Unpacked unpack(Extended value) {
    const bool sign = value.sign();
    const std::int32_t exp = value.exp();
    const std::uint64_t sig = value.sig;
    if (exp == Extended::max_exp) {
        if (!(sig & integer_bit)) return {Kind::unsupported, sign, exp, sig};
        if (sig == integer_bit) return {Kind::infinity, sign, exp, sig};
        return {(sig & quiet_bit) ? Kind::quiet_nan : Kind::signalling_nan, sign, exp, sig};
    }
    if (exp == 0) {
        if (sig == 0) return {Kind::zero, sign, 0, 0};
        // Denormals and pseudo-denormals both weigh their significand with
        // the smallest normal exponent.
        const int shift = __builtin_clzll(sig);
        return {Kind::finite, sign, 1 - shift, sig << shift};
    }
    if (!(sig & integer_bit)) return {Kind::unsupported, sign, exp, sig};
    return {Kind::finite, sign, exp, sig};
}

// A normal operand (the usual one): no kind to sort out, and unpack_normal
// is all unpack would do.
constexpr bool is_normal(Extended value) {
    return value.exp() != 0 && value.exp() != Extended::max_exp && (value.sig & integer_bit) != 0;
}
constexpr Unpacked unpack_normal(Extended value) { return {Kind::finite, value.sign(), value.exp(), value.sig}; }

constexpr Extended zero(bool negative) { return Extended::make(negative, 0, 0); }
constexpr Extended infinity(bool negative) { return Extended::make(negative, Extended::max_exp, integer_bit); }

// The result of an operation with an invalid operand or an invalid
// combination: the invalid flag and the indefinite quiet NaN.
Extended invalid_result(ExceptionFlags& flags);

// Result of a binary operation when at least one operand is a NaN (the other
// of any kind): the NaN the x87 delivers, quiet, with invalid for a
// signalling one.
Extended propagate_nan(Extended a, Unpacked ua, Extended b, Unpacked ub, ExceptionFlags& flags);
// The same for one operand.
Extended propagate_nan(Extended a, Unpacked ua, ExceptionFlags& flags);

// Shifts right by `count` (any count >= 0), or-ing every bit shifted out into
// bit 0, so that rounding still sees that something was lost.
constexpr u128 shift_right_jam(u128 x, std::int32_t count) {
    if (count <= 0) return x;
    if (count >= 128) return x != 0 ? 1 : 0;
    return (x >> count) | ((x << (128 - count)) != 0 ? 1 : 0);
}

// The high 64 bits of x rounded by the low 64, nearest even: above half-way
// rounds up, exactly half-way only to an even result (bits jammed into bit 0
// count as above). In 128 bits, so that a carry out of the top shows.
constexpr u128 round_high_half(u128 x) {
    const u128 high = x >> 64;
    const auto rest = static_cast<std::uint64_t>(x);
    const bool up = rest > integer_bit || (rest == integer_bit && (high & 1) != 0);
    return up ? high + 1 : high;
}

// kept rounded by rest, the bits below it, to nearest even: up when rest is
// above half, or at half and kept is odd (modulo 2^64). Without branches
// (rounding up is as likely as not).
constexpr std::uint64_t round_by(std::uint64_t kept, std::uint64_t rest, std::uint64_t half) {
    const bool up = (rest > half) | ((rest == half) & ((kept & 1) != 0));
    return kept + static_cast<std::uint64_t>(up);
}

// The quotient's bits below its last place as round_pack_normalised reads
// them, from the remainder r of a division by d (r < d): half (bit 63) when
// 2r is d, above half when 2r is more, and bit 0 for "not exact". Rounding
// at that place, or higher up for a denormal result, asks no more of them
// than whether they are below, at or above half, and whether they are zero.
// Formed without branches: whether 2r is above or below d is as likely as
// not, a branch on it guessed wrong half the time.
constexpr std::uint64_t rest_of_quotient(std::uint64_t r, std::uint64_t d) {
    const std::uint64_t rest_of_d = d - r;  // 2r compared with d, without overflow
    const std::uint64_t half = static_cast<std::uint64_t>(r >= rest_of_d) << 63;
    return half | static_cast<std::uint64_t>((r != 0) & (r != rest_of_d));
}

// sig * 2^-count rounded to an integer, nearest even (count > 0).
constexpr std::uint64_t round_shifted(std::uint64_t sig, std::int32_t count) {
    if (count > 64) return 0;  // below one half
    if (count == 64) return round_by(0, sig, integer_bit);
    const std::uint64_t one = 1;
    return round_by(sig >> count, sig & ((one << count) - 1), one << (count - 1));
}

// (high * 2^64 + low) / d for high < d: the quotient, below 2^64, and the
// remainder, from one 128-by-64-bit division.
inline std::uint64_t divide_below(std::uint64_t high, std::uint64_t low, std::uint64_t d, std::uint64_t& remainder) {
    const auto quotient = static_cast<std::uint64_t>(((u128{high} << 64) | low) / d);
    remainder = low - quotient * d;  // exact modulo 2^64: the remainder is below d
    return quotient;
}

// A binary format: significand bits (the integer bit included) and the
// all-ones biased exponent of its infinities and NaNs.
struct Format {
    int digits;
    std::int32_t max_exp;
};
inline constexpr Format extended_format{64, Extended::max_exp};
inline constexpr Format single_format{24, 0xFF};

// A finite result in a format's fields: the biased exponent and the
// significand with its integer bit at bit digits - 1.
struct Rounded {
    std::int32_t exp;
    std::uint64_t sig;
};

// Rounds the exact value x * 2^(exp - bias - 127), x with bit 127 set and
// exp biased for `format`, once to the format's significand, nearest even.
// Results below the normal range are denormalised first and then rounded
// (gradual underflow); results too large give the infinity's fields and the
// overflow flag.
Rounded round_to_format(std::int32_t exp, u128 x, Format format, ExceptionFlags& flags);

// round_pack_normalised for the results that may leave the normal range:
// through round_to_format (out of line, so that the usual case keeps no
// register for after it).
[[gnu::cold]] Extended round_pack_edge(bool sign, std::int32_t exp, std::uint64_t sig, std::uint64_t rest,
                                       ExceptionFlags& flags);

// Whether a result of biased exponent `exp` stays normal however it rounds
// (a carry up one binade included): exp 1 to max_exp - 2.
constexpr bool in_normal_range(std::int32_t exp) { return exp >= 1 && exp <= Extended::max_exp - 2; }

// A significand rounded in the normal range packed after the sign and
// exponent in `packed` (its significand unused; packed first, it is one
// value to keep while a division runs): rounded up past all ones it is 0,
// and 2^64 is 2^63 one binade up. The exponent, at most max_exp - 2
// (in_normal_range), does not carry into the sign.
constexpr Extended pack_rounded(Extended packed, std::uint64_t rounded) {
    if (rounded == 0) return {static_cast<std::uint16_t>(packed.sign_exp + 1), integer_bit};
    return {packed.sign_exp, rounded};
}
// The same from the sign and the biased exponent.
constexpr Extended pack_rounded(bool sign, std::int32_t exp, std::uint64_t rounded) {
    return pack_rounded(Extended::make(sign, exp, 0), rounded);
}

// Rounds the exact value (sig + rest / 2^64) * 2^(exp - bias - 63), sig with
// bit 63 set, once to an extended value. Inline for the results that stay in
// the normal range whichever way they round; the others go through
// round_to_format.
inline Extended round_pack_normalised(bool sign, std::int32_t exp, std::uint64_t sig, std::uint64_t rest,
                                      ExceptionFlags& flags) {
    if (!in_normal_range(exp)) return round_pack_edge(sign, exp, sig, rest, flags);
    return pack_rounded(sign, exp, round_by(sig, rest, integer_bit));
}

// (high * 2^64 + low) / d (high < d, d with bit 63 set, the quotient in
// [2^63, 2^64)) rounded once, with the biased exponent `exp`: divide_below's
// quotient rounded by its remainder r. In the normal range that is r against
// d - r as round_by compares a rest with its half (up when 2r is above d, or
// is d and the quotient odd), which is what the rest formed by
// rest_of_quotient decides, in fewer steps after the division. Whether the
// result may leave the normal range is known from `exp` before dividing:
// such a quotient is divided out of line, so that only the operands live
// across the division.
[[gnu::cold]] Extended divide_edge(bool sign, std::int32_t exp, std::uint64_t high, std::uint64_t low, std::uint64_t d,
                                   ExceptionFlags& flags);
inline Extended divide_rounded(bool sign, std::int32_t exp, std::uint64_t high, std::uint64_t low, std::uint64_t d,
                               ExceptionFlags& flags) {
    if (!in_normal_range(exp)) return divide_edge(sign, exp, high, low, d, flags);
    const Extended packed = Extended::make(sign, exp, 0);  // packed before dividing: one value less across it
    std::uint64_t r;
    const std::uint64_t q = divide_below(high, low, d, r);
    return pack_rounded(packed, round_by(q, r, d - r));
}

// round_pack for an x with bit 127 or bit 126 set (a product of two
// significands, a sum of two aligned ones): normalised by one shift at most.
inline Extended round_pack_top(bool sign, std::int32_t exp_at_127, u128 x, ExceptionFlags& flags) {
    const bool top = (x >> 127) != 0;
    const u128 normalised = top ? x : x << 1;
    return round_pack_normalised(sign, exp_at_127 - (top ? 0 : 1), static_cast<std::uint64_t>(normalised >> 64),
                                 static_cast<std::uint64_t>(normalised), flags);
}

// A finite value as round_pack_normalised takes it: sig with bit 63 set,
// rest the bits below it.
struct Normalised {
    std::int32_t exp;
    std::uint64_t sig;
    std::uint64_t rest;
};

// The exact, non-zero value (high * 2^64 + low) * 2^(exp_at_127 - bias -
// 127) normalised. In 64-bit words: as one 128-bit value, its shift went
// through the stack and back.
inline Normalised normalise(std::int32_t exp_at_127, std::uint64_t high, std::uint64_t low) {
    if (high == 0) {
        const int lead = __builtin_clzll(low);
        return {exp_at_127 - 64 - lead, low << lead, 0};
    }
    const int lead = __builtin_clzll(high);
    // low's top `lead` bits move up; (low >> 1) >> 63 is 0 for lead 0.
    const std::uint64_t top = (high << lead) | ((low >> 1) >> (63 - lead));
    return {exp_at_127 - lead, top, low << lead};
}

// Rounds that value once to an extended value.
inline Extended round_pack(bool sign, std::int32_t exp_at_127, std::uint64_t high, std::uint64_t low,
                           ExceptionFlags& flags) {
    const Normalised n = normalise(exp_at_127, high, low);
    return round_pack_normalised(sign, n.exp, n.sig, n.rest, flags);
}

}  // namespace xtaldiv::soft
