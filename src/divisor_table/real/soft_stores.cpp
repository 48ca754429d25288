// The stores to binary32 and to a 16-bit integer in software, with the
// x87's masked responses (FSTP m32, FISTP m16), for any value; the usual
// normal ones are stored inline (soft_extended.h).
#include "divisor_table/real/soft_core.h"
#include "divisor_table/real/soft_extended.h"

namespace xtaldiv::soft {
namespace {

constexpr std::uint32_t single_infinity = 0x7F800000u;
constexpr std::uint32_t single_quiet_bit = 0x00400000u;
constexpr std::uint32_t single_indefinite = 0xFFC00000u;
constexpr std::int16_t integer_indefinite = -32768;

}  // namespace

std::uint32_t store_single_general(Extended a, ExceptionFlags& flags) {
    const std::uint32_t sign = a.sign() ? 0x80000000u : 0;
    const Unpacked ua = unpack(a);
    switch (ua.kind) {
        case Kind::unsupported: flags.raise(ExceptionFlags::invalid_bit); return single_indefinite;
        case Kind::signalling_nan: flags.raise(ExceptionFlags::invalid_bit); [[fallthrough]];
        case Kind::quiet_nan:
            // The top 23 fraction bits, quiet.
            return sign | single_infinity | single_quiet_bit | static_cast<std::uint32_t>((a.sig >> 40) & 0x7FFFFF);
        case Kind::infinity: return sign | single_infinity;
        case Kind::zero: return sign;
        case Kind::finite: break;
    }
    // The binary32 fields; an infinity on overflow, and a subnormal that
    // rounds up to the smallest normal gets exponent 1.
    const Rounded rounded =
        round_to_format(ua.exp - Extended::bias + single_bias, static_cast<u128>(ua.sig) << 64, single_format, flags);
    return sign | (static_cast<std::uint32_t>(rounded.exp) << 23) | static_cast<std::uint32_t>(rounded.sig & 0x7FFFFF);
}

std::int16_t store_int16_general(Extended a, ExceptionFlags& flags) {
    const Unpacked ua = unpack(a);
    switch (ua.kind) {
        case Kind::unsupported:
        case Kind::quiet_nan:
        case Kind::signalling_nan:
        case Kind::infinity: flags.raise(ExceptionFlags::invalid_bit); return integer_indefinite;
        case Kind::zero: return 0;
        case Kind::finite: break;
    }
    // value = sig * 2^(int_exp - 63); from 2^16 on nothing can fit.
    const std::int32_t int_exp = ua.exp - Extended::bias;
    if (int_exp >= 16) {
        flags.raise(ExceptionFlags::invalid_bit);
        return integer_indefinite;
    }
    const std::uint64_t magnitude = round_shifted(ua.sig, 63 - int_exp);
    if (magnitude > (ua.sign ? 32768u : 32767u)) {
        flags.raise(ExceptionFlags::invalid_bit);
        return integer_indefinite;
    }
    return static_cast<std::int16_t>(ua.sign ? -static_cast<std::int32_t>(magnitude)
                                             : static_cast<std::int32_t>(magnitude));
}

}  // namespace xtaldiv::soft
