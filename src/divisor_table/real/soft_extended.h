// Software extended arithmetic: sign / exp / sig, denormals, correct rounding
// to nearest even at 64 bits, IEEE masked responses. Integer code only.
// Every operation reports the exceptions it met in `flags` (accumulated).
// The usual cases (two normal operands; a normal value stored) are inline
// here, so that a chain of them inlines where it is written; the others are
// out of line in soft_extended.cpp and soft_stores.cpp.
#pragma once
#include <cstdint>

#include "divisor_table/real/exception_flags.h"
#include "divisor_table/real/extended.h"
#include "divisor_table/real/soft_core.h"

namespace xtaldiv::soft {

Extended multiply(Extended a, Extended b, ExceptionFlags& flags);
Extended round_to_integer(Extended a, ExceptionFlags& flags);

// The out-of-line parts of the inline operations below.
// The sum of two normal operands (b's sign that of the addend).
Extended add_normal(Extended a, Extended b, ExceptionFlags& flags);
// A sum or difference with an operand other than a normal one.
[[gnu::cold]] Extended add_special(Extended a, Extended b, bool negate_b, ExceptionFlags& flags);
// The quotient of two finite, non-zero operands, any divisor.
Extended divide_finite(bool sign, const Unpacked& ua, const Unpacked& ub, ExceptionFlags& flags);
// A quotient with an operand other than a normal one.
[[gnu::cold]] Extended divide_special(Extended a, Extended b, ExceptionFlags& flags);
// The stores of any value, by the general route.
[[gnu::cold]] std::uint32_t store_single_general(Extended a, ExceptionFlags& flags);
[[gnu::cold]] std::int16_t store_int16_general(Extended a, ExceptionFlags& flags);

inline Extended add_magnitudes(Extended a, Extended b, bool negate_b, ExceptionFlags& flags) {
    if (!is_normal(a) || !is_normal(b)) return add_special(a, b, negate_b, flags);
    return add_normal(a, negate_b ? b.negated() : b, flags);
}

inline Extended add(Extended a, Extended b, ExceptionFlags& flags) { return add_magnitudes(a, b, false, flags); }
inline Extended subtract(Extended a, Extended b, ExceptionFlags& flags) { return add_magnitudes(a, b, true, flags); }

// divide_finite for normal operands and a divisor whose low 32 bits are
// zero (every divisor of up to 32 significant bits: an integer, a Single, a
// small power of ten): with d = d_high * 2^32 the quotient's two 32-bit
// halves come from two plain divisions by d_high, each exact, and the
// remainder, in units of 2^32 as d_high is, decides the rounding.
inline Extended divide_by_short(bool sign, Extended a, Extended b, ExceptionFlags& flags) {
    const bool halved = a.sig >= b.sig;  // the dividend halved, so that the quotient is below 2^64
    const std::int32_t exp = a.exp() - b.exp() + Extended::bias - (halved ? 0 : 1);
    const std::uint64_t high = halved ? a.sig >> 1 : a.sig;
    const std::uint64_t low_half = halved ? (a.sig & 1) << 31 : 0;  // bits 32-63 of the dividend's low word
    const std::uint64_t d_high = b.sig >> 32;
    const std::uint64_t q_high = high / d_high;  // below 2^32, since high < b.sig
    const std::uint64_t n = ((high % d_high) << 32) | low_half;
    return round_pack_quotient(sign, exp, (q_high << 32) | (n / d_high), n % d_high, d_high, flags);
}

inline Extended divide(Extended a, Extended b, ExceptionFlags& flags) {
    if (!is_normal(a) || !is_normal(b)) return divide_special(a, b, flags);
    const bool sign = a.sign() != b.sign();
    // A divisor of significand 2^63 (a power of two, such as 2) leaves the
    // dividend's significand as the quotient, exact.
    if (b.sig == integer_bit) return round_pack_normalised(sign, a.exp() - b.exp() + Extended::bias, a.sig, 0, flags);
    if ((b.sig & 0xFFFFFFFF) == 0) return divide_by_short(sign, a, b, flags);
    return divide_finite(sign, unpack_normal(a), unpack_normal(b), flags);
}

// Masked responses: overflow gives infinity, NaN gives the quiet NaN.
inline std::uint32_t store_single(Extended a, ExceptionFlags& flags) {
    // A normal value that stays normal as a Single whichever way it rounds:
    // its top 24 bits rounded by the other 40.
    const std::int32_t single_exp = a.exp() - Extended::bias + single_bias;
    if (!is_normal(a) || single_exp < 1 || single_exp > 0xFD) return store_single_general(a, flags);
    const std::uint64_t rounded = round_by(a.sig >> 40, a.sig & 0xFFFFFFFFFF, 0x8000000000);
    const bool carried = (rounded >> 24) != 0;  // 2^24 is 2^23 one binade up
    return (a.sign() ? 0x80000000u : 0) | (static_cast<std::uint32_t>(single_exp + (carried ? 1 : 0)) << 23) |
           static_cast<std::uint32_t>((carried ? rounded >> 1 : rounded) & 0x7FFFFF);
}

// Out of range (and NaN, infinity) is invalid and gives -32768.
inline std::int16_t store_int16(Extended a, ExceptionFlags& flags) {
    // A normal value below 2^15: value = sig * 2^(int_exp - 63).
    const std::int32_t int_exp = a.exp() - Extended::bias;
    if (!is_normal(a) || int_exp > 14) return store_int16_general(a, flags);
    const auto magnitude = static_cast<std::int32_t>(round_shifted(a.sig, 63 - int_exp));
    if (magnitude > 32767) return store_int16_general(a, flags);  // rounded up to 2^15
    return static_cast<std::int16_t>(a.sign() ? -magnitude : magnitude);
}

// The add, subtract, multiply and divide above with the flags of a whole
// chain gathered, for one look at its end (Arithmetic::store_single_of).
struct Unchecked {
    Extended add(Extended a, Extended b) { return soft::add(a, b, flags); }
    Extended subtract(Extended a, Extended b) { return soft::subtract(a, b, flags); }
    Extended multiply(Extended a, Extended b);
    Extended divide(Extended a, Extended b) { return soft::divide(a, b, flags); }
    // A chain's operands: the exact loads (int16: Arithmetic::load_int16).
    static Extended single(const SingleOperand& operand) { return operand.value; }
    static Extended int16(std::int16_t value);
    ExceptionFlags flags;
};

}  // namespace xtaldiv::soft
