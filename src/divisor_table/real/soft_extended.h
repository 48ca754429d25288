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

// The quotient of two finite significands (bit 63 set) as one 64-bit
// quotient digit in [2^63, 2^64): the dividend is halved when it is the
// larger one. Its remainder decides the rounding alone.
inline Extended divide_significands(bool sign, std::int32_t exp_a, std::uint64_t sig_a, std::int32_t exp_b,
                                    std::uint64_t sig_b, ExceptionFlags& flags) {
    const bool halved = sig_a >= sig_b;
    const std::int32_t exp = exp_a - exp_b + Extended::bias - (halved ? 0 : 1);
    return divide_rounded(sign, exp, halved ? sig_a >> 1 : sig_a, halved ? sig_a << 63 : 0, sig_b, flags);
}

inline Extended divide(Extended a, Extended b, ExceptionFlags& flags) {
    if (!is_normal(a) || !is_normal(b)) return divide_special(a, b, flags);
    const bool sign = a.sign() != b.sign();
    // A divisor of significand 2^63 (a power of two, such as 2) leaves the
    // dividend's significand as the quotient, exact: in the normal range
    // there is nothing to round.
    if (b.sig == integer_bit) {
        const std::int32_t exp = a.exp() - b.exp() + Extended::bias;
        if (!in_normal_range(exp)) return round_pack_edge(sign, exp, a.sig, 0, flags);
        return Extended::make(sign, exp, a.sig);
    }
    return divide_significands(sign, a.exp(), a.sig, b.exp(), b.sig, flags);
}

// Masked responses: overflow gives infinity, NaN gives the quiet NaN.
inline std::uint32_t store_single(Extended a, ExceptionFlags& flags) {
    // A normal value that stays normal as a Single whichever way it rounds:
    // its top 24 bits rounded by the other 40.
    const std::int32_t single_exp = a.exp() - Extended::bias + single_bias;
    if (!is_normal(a) || single_exp < 1 || single_exp > 0xFD) return store_single_general(a, flags);
    const std::uint64_t rounded = round_by(a.sig >> 40, a.sig & 0xFFFFFFFFFF, 0x8000000000);
    // Added to the exponent field below it, the integer bit (2^23) makes it
    // single_exp, and a carry to 2^24 one binade up, with a zero fraction.
    return (a.sign() ? 0x80000000u : 0) |
           ((static_cast<std::uint32_t>(single_exp - 1) << 23) + static_cast<std::uint32_t>(rounded));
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
