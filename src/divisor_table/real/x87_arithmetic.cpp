// Escape hatch to the x87 unit. Each operation clears the status flags, runs
// one x87 instruction on volatile operands (so that nothing is folded or
// reordered), and reads the flags back. The hardware runs with every
// exception masked; the flags say which unmasked fault the contract sees.
#include "divisor_table/real/x87_arithmetic.h"

#if defined(XTALDIV_HAVE_X87)
#include <cfenv>
#include <cstring>

namespace xtaldiv::x87 {
namespace {

long double to_native(Extended v) {
    long double x = 0.0L;
    std::memcpy(&x, &v.sig, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &v.sign_exp, 2);
    return x;
}

Extended from_native(long double x) {
    Extended v;
    std::memcpy(&v.sig, &x, 8);
    std::memcpy(&v.sign_exp, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
    return v;
}

void read_flags(ExceptionFlags& flags) {
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    flags.invalid |= (raised & FE_INVALID) != 0;
    flags.divide_by_zero |= (raised & FE_DIVBYZERO) != 0;
    flags.overflow |= (raised & FE_OVERFLOW) != 0;
}

template <typename Op>
Extended binary(Extended a, Extended b, ExceptionFlags& flags, Op op) {
    volatile long double x = to_native(a);
    volatile long double y = to_native(b);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double r = op(x, y);
    read_flags(flags);
    return from_native(r);
}

}  // namespace

Extended add(Extended a, Extended b, ExceptionFlags& flags) {
    return binary(a, b, flags, [](long double x, long double y) { return x + y; });
}
Extended subtract(Extended a, Extended b, ExceptionFlags& flags) {
    return binary(a, b, flags, [](long double x, long double y) { return x - y; });
}
Extended multiply(Extended a, Extended b, ExceptionFlags& flags) {
    return binary(a, b, flags, [](long double x, long double y) { return x * y; });
}
Extended divide(Extended a, Extended b, ExceptionFlags& flags) {
    return binary(a, b, flags, [](long double x, long double y) { return x / y; });
}

Extended round_to_integer(Extended a, ExceptionFlags& flags) {
    long double x = to_native(a);
    std::feclearexcept(FE_ALL_EXCEPT);
    long double r;
    __asm__ volatile("frndint" : "=t"(r) : "0"(x));
    read_flags(flags);
    return from_native(r);
}

std::uint32_t store_single(Extended a, ExceptionFlags& flags) {
    volatile long double x = to_native(a);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile float f = static_cast<float>(x);
    read_flags(flags);
    const float stored = f;
    std::uint32_t bits;
    std::memcpy(&bits, &stored, 4);
    return bits;
}

std::int16_t store_int16(Extended a, ExceptionFlags& flags) {
    long double x = to_native(a);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::int16_t r;
    __asm__ volatile("fistps %0" : "=m"(r) : "t"(x) : "st");
    read_flags(flags);
    return r;
}

void reset() {
    // Default environment: extended precision, round to nearest, flags clear.
    std::fesetenv(FE_DFL_ENV);
    std::uint16_t control = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(control));
}

}  // namespace xtaldiv::x87
#endif
