// The four operations and FRNDINT in software. Each one settles the special
// operands first (unsupported formats, NaNs, infinities, zeros), then forms
// the exact result of the finite operands, with every lost bit jammed into
// bit 0, and leaves through round_pack or round_pack_normalised. The usual
// cases, two normal operands, are inline in soft_extended.h; these are the
// parts they call.
#include "divisor_table/real/soft_extended.h"

#include "divisor_table/real/soft_core.h"

namespace xtaldiv::soft {
namespace {

// A significand shifted right by d places, as the part above the binary
// point of the larger operand's last place and 64 bits below it; what falls
// further is jammed into bit 0.
struct Aligned {
    std::uint64_t high;
    std::uint64_t low;
};

Aligned align(std::uint64_t sig, std::int32_t d) {
    if (d == 0) return {sig, 0};
    if (d < 64) return {sig >> d, sig << (64 - d)};
    if (d == 64) return {0, sig};
    if (d < 128) return {0, (sig >> (d - 64)) | ((sig << (128 - d)) != 0 ? 1 : 0)};
    return {0, 1};
}

// Whether the magnitude of (exp_a, sig_a) is at least that of (exp_b,
// sig_b), both normalised.
constexpr bool not_smaller(std::int32_t exp_a, std::uint64_t sig_a, std::int32_t exp_b, std::uint64_t sig_b) {
    return exp_a > exp_b || (exp_a == exp_b && sig_a >= sig_b);
}

// The sum of two finite, non-zero operands, big at least as large as small
// in magnitude (small's sign already that of the addend), rounded once:
// small aligned below big, 64 guard bits, in 64-bit words.
[[gnu::always_inline]] inline Extended add_ordered(const Unpacked& big, const Unpacked& small, ExceptionFlags& flags) {
    const Aligned s = align(small.sig, big.exp - small.exp);
    Normalised sum;
    if (big.sign == small.sign) {
        const std::uint64_t high = big.sig + s.high;
        if (high >= big.sig) {
            sum = {big.exp, high, s.low};
        } else {
            // Carried out of the top: one place up, the bit shifted out kept.
            sum = {big.exp + 1, integer_bit | (high >> 1), (high << 63) | (s.low >> 1) | (s.low & 1)};
        }
    } else {
        const std::uint64_t low = 0 - s.low;
        const std::uint64_t high = big.sig - s.high - (s.low != 0 ? 1 : 0);
        if (high == 0 && low == 0) return zero(false);  // exact cancellation: +0 when rounding to nearest
        sum = (high & integer_bit) != 0 ? Normalised{big.exp, high, low} : normalise(big.exp, high, low);
    }
    // One way out through the rounding, so that it is written once here.
    return round_pack_normalised(big.sign, sum.exp, sum.sig, sum.rest, flags);
}

// x when `first`, else y: field by field, so that the choice stays in
// registers (a choice of the whole value put both through the stack).
constexpr Extended either(bool first, Extended x, Extended y) {
    return {first ? x.sign_exp : y.sign_exp, first ? x.sig : y.sig};
}

}  // namespace

// Two normal operands come in registers, not as Unpacked in memory.
Extended add_normal(Extended a, Extended b, ExceptionFlags& flags) {
    const bool a_larger = not_smaller(a.exp(), a.sig, b.exp(), b.sig);
    return add_ordered(unpack_normal(either(a_larger, a, b)), unpack_normal(either(a_larger, b, a)), flags);
}

// The operands other than two normal ones: their kinds settled, then the
// finite ones added as above.
Extended add_special(Extended a, Extended b, bool negate_b, ExceptionFlags& flags) {
    Unpacked ua = unpack(a);
    Unpacked ub = unpack(b);
    if (ua.kind == Kind::unsupported || ub.kind == Kind::unsupported) return invalid_result(flags);
    if (ua.is_nan() || ub.is_nan()) return propagate_nan(a, ua, b, ub, flags);
    ub.sign = ub.sign != negate_b;
    if (ua.kind == Kind::infinity) {
        if (ub.kind == Kind::infinity && ua.sign != ub.sign) return invalid_result(flags);
        return infinity(ua.sign);
    }
    if (ub.kind == Kind::infinity) return infinity(ub.sign);
    if (ua.kind == Kind::zero && ub.kind == Kind::zero) return zero(ua.sign && ub.sign);
    // x + 0 is x, normalised (a pseudo-denormal comes back with exponent 1).
    if (ua.kind == Kind::zero) return round_pack(ub.sign, ub.exp, ub.sig, 0, flags);
    if (ub.kind == Kind::zero) return round_pack(ua.sign, ua.exp, ua.sig, 0, flags);
    if (not_smaller(ua.exp, ua.sig, ub.exp, ub.sig)) return add_ordered(ua, ub, flags);
    return add_ordered(ub, ua, flags);
}

namespace {

// sig_a * sig_b * 2^(exp_a + exp_b - 2 bias - 126), rounded once. The
// product of two significands with bit 63 set has bit 127 or bit 126 set.
Extended multiply_finite(bool sign, const Unpacked& ua, const Unpacked& ub, ExceptionFlags& flags) {
    const u128 product = static_cast<u128>(ua.sig) * ub.sig;
    return round_pack_top(sign, ua.exp + ub.exp - Extended::bias + 1, product, flags);
}

// The operands other than two normal ones, as add_special. Out of line, so
// that the usual call with two normal operands saves no registers for it.
[[gnu::noinline]] Extended multiply_special(Extended a, Extended b, ExceptionFlags& flags) {
    const Unpacked ua = unpack(a);
    const Unpacked ub = unpack(b);
    if (ua.kind == Kind::unsupported || ub.kind == Kind::unsupported) return invalid_result(flags);
    if (ua.is_nan() || ub.is_nan()) return propagate_nan(a, ua, b, ub, flags);
    const bool sign = ua.sign != ub.sign;
    if (ua.kind == Kind::infinity || ub.kind == Kind::infinity) {
        if (ua.kind == Kind::zero || ub.kind == Kind::zero) return invalid_result(flags);
        return infinity(sign);
    }
    if (ua.kind == Kind::zero || ub.kind == Kind::zero) return zero(sign);
    return multiply_finite(sign, ua, ub, flags);
}

}  // namespace

Extended divide_special(Extended a, Extended b, ExceptionFlags& flags) {
    const Unpacked ua = unpack(a);
    const Unpacked ub = unpack(b);
    if (ua.kind == Kind::unsupported || ub.kind == Kind::unsupported) return invalid_result(flags);
    if (ua.is_nan() || ub.is_nan()) return propagate_nan(a, ua, b, ub, flags);
    const bool sign = ua.sign != ub.sign;
    if (ua.kind == Kind::infinity) {
        if (ub.kind == Kind::infinity) return invalid_result(flags);
        return infinity(sign);
    }
    if (ub.kind == Kind::infinity) return zero(sign);
    if (ua.kind == Kind::zero) {
        if (ub.kind == Kind::zero) return invalid_result(flags);
        return zero(sign);
    }
    if (ub.kind == Kind::zero) {
        flags.raise(ExceptionFlags::divide_by_zero_bit);
        return infinity(sign);
    }
    return divide_significands(sign, ua.exp, ua.sig, ub.exp, ub.sig, flags);
}

Extended multiply(Extended a, Extended b, ExceptionFlags& flags) {
    if (is_normal(a) && is_normal(b))
        return multiply_finite(a.sign() != b.sign(), unpack_normal(a), unpack_normal(b), flags);
    return multiply_special(a, b, flags);
}

Extended Unchecked::multiply(Extended a, Extended b) { return soft::multiply(a, b, flags); }

Extended round_to_integer(Extended a, ExceptionFlags& flags) {
    const Unpacked ua = unpack(a);
    switch (ua.kind) {
        case Kind::unsupported: return invalid_result(flags);
        case Kind::quiet_nan:
        case Kind::signalling_nan: return propagate_nan(a, ua, flags);
        case Kind::infinity:
        case Kind::zero: return a;
        case Kind::finite: break;
    }
    // Bits below the binary point: 63 - (exp - bias). None left means the
    // value is integral already.
    const std::int32_t fraction_bits = 63 - (ua.exp - Extended::bias);
    if (fraction_bits <= 0) return a;
    const std::uint64_t integer = round_shifted(ua.sig, fraction_bits);
    if (integer == 0) return zero(ua.sign);
    // An integer below 2^63 fits 64 bits exactly: round_pack only normalises.
    return round_pack(ua.sign, Extended::bias + 127, 0, integer, flags);
}

}  // namespace xtaldiv::soft
