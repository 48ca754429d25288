// Escape hatch to the x87 unit. Each operation clears the x87 status flags, runs
// one x87 instruction on volatile operands (so that nothing is folded or
// reordered), and reads the flags back. The hardware runs with every
// exception masked; the flags say which fault the program takes as unmasked.
#include "divisor_table/real/x87_arithmetic.h"

#if defined(XTALDIV_HAVE_X87)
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

// The x87 status word's exception bits: invalid (0), zero divide (2), overflow (3).
constexpr std::uint16_t status_invalid = 1u << 0;
constexpr std::uint16_t status_zero_divide = 1u << 2;
constexpr std::uint16_t status_overflow = 1u << 3;

// FNCLEX / FNSTSW act on the x87 unit alone, which is all these operations
// use; the "memory" clobbers keep them ordered with the volatile operands.
void clear_flags() { __asm__ volatile("fnclex" : : : "memory"); }

void read_flags(ExceptionFlags& flags) {
    std::uint16_t status;
    __asm__ volatile("fnstsw %0" : "=am"(status) : : "memory");
    flags.invalid |= (status & status_invalid) != 0;
    flags.divide_by_zero |= (status & status_zero_divide) != 0;
    flags.overflow |= (status & status_overflow) != 0;
}

template <typename Op>
Extended binary(Extended a, Extended b, ExceptionFlags& flags, Op op) {
    volatile long double x = to_native(a);
    volatile long double y = to_native(b);
    clear_flags();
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
    clear_flags();
    long double r;
    __asm__ volatile("frndint" : "=t"(r) : "0"(x));
    read_flags(flags);
    return from_native(r);
}

std::uint32_t store_single(Extended a, ExceptionFlags& flags) {
    volatile long double x = to_native(a);
    clear_flags();
    volatile float f = static_cast<float>(x);
    read_flags(flags);
    const float stored = f;
    std::uint32_t bits;
    std::memcpy(&bits, &stored, 4);
    return bits;
}

std::int16_t store_int16(Extended a, ExceptionFlags& flags) {
    long double x = to_native(a);
    clear_flags();
    std::int16_t r;
    __asm__ volatile("fistps %0" : "=m"(r) : "t"(x) : "st");
    read_flags(flags);
    return r;
}

void reset() {
    // The status flags cleared and the control word set: every exception
    // masked in the hardware, 64-bit precision, round to nearest. That is
    // all of the x87 state these operations depend on (the register stack
    // is empty between statements), so the rest of the environment stays.
    const std::uint16_t control = 0x037F;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory");
}

}  // namespace xtaldiv::x87
#endif
