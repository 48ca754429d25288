#include "divisor_table/real/soft_core.h"

namespace xtaldiv::soft {

Extended invalid_result(ExceptionFlags& flags) {
    flags.raise(ExceptionFlags::invalid_bit);
    return indefinite;
}

namespace {

constexpr Extended quieted(Extended nan) { return {nan.sign_exp, nan.sig | quiet_bit}; }

}  // namespace

Extended propagate_nan(Extended a, Unpacked ua, Extended b, Unpacked ub, ExceptionFlags& flags) {
    if (ua.kind == Kind::signalling_nan || ub.kind == Kind::signalling_nan) flags.raise(ExceptionFlags::invalid_bit);
    if (!ua.is_nan()) return quieted(b);
    if (!ub.is_nan()) return quieted(a);
    // A quiet NaN wins over a signalling one; of two of a kind the larger
    // significand wins, and of two equal ones the positive.
    if (ua.kind != ub.kind) return ua.kind == Kind::quiet_nan ? a : b;
    if (a.sig != b.sig) return quieted(a.sig < b.sig ? b : a);
    return quieted(a.sign() ? b : a);
}

Extended propagate_nan(Extended a, Unpacked ua, ExceptionFlags& flags) {
    if (ua.kind == Kind::signalling_nan) flags.raise(ExceptionFlags::invalid_bit);
    return quieted(a);
}

Rounded round_to_format(std::int32_t exp, u128 x, Format format, ExceptionFlags& flags) {
    if (exp <= 0) {
        // Denormalise to the smallest normal exponent; the integer bit is 0.
        x = shift_right_jam(x, 1 - exp);
        exp = 0;
    }
    const std::uint64_t top_bit = 1ULL << (format.digits - 1);
    u128 sig = round_high_half(shift_right_jam(x, 64 - format.digits));
    if ((sig >> format.digits) != 0) {  // carried out of the top: 2^digits is 1.0 one binade up
        sig >>= 1;
        ++exp;
    }
    if (exp == 0 && (sig & top_bit) != 0) exp = 1;  // rounded up into the normal range
    if (exp >= format.max_exp) {
        flags.raise(ExceptionFlags::overflow_bit);
        return {format.max_exp, top_bit};
    }
    return {exp, static_cast<std::uint64_t>(sig)};
}

Extended round_pack_edge(bool sign, std::int32_t exp, std::uint64_t sig, std::uint64_t rest, ExceptionFlags& flags) {
    const Rounded r = round_to_format(exp, (static_cast<u128>(sig) << 64) | rest, extended_format, flags);
    return Extended::make(sign, r.exp, r.sig);
}

Extended divide_edge(bool sign, std::int32_t exp, std::uint64_t high, std::uint64_t low, std::uint64_t d,
                     ExceptionFlags& flags) {
    std::uint64_t r;
    const std::uint64_t q = divide_below(high, low, d, r);
    return round_pack_edge(sign, exp, q, rest_of_quotient(r, d), flags);
}

}  // namespace xtaldiv::soft
