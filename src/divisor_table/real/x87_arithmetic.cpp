// Escape hatch to the x87 unit. Each operation is one asm statement: load
// the operands from their 80-bit memory images, run the one x87 instruction,
// store the result and read the status word. The compiler sees no
// floating-point value, so nothing is folded, reordered or kept in another
// precision. The hardware runs with every exception masked; the flags say
// which fault the program takes as unmasked.
//
// The fault flags (invalid, zero divide, overflow) are clear before every
// operation: reset clears them, and an operation that raised one clears
// them after reading it. So no operation pays for clearing the flags
// (FNCLEX costs more than the arithmetic) unless it faulted. The other flags
// (precision, underflow, denormal) mean nothing here and may stay set.
#include "divisor_table/real/x87_arithmetic.h"

#include "divisor_table/real/arithmetic.h"

#if defined(XTALDIV_HAVE_X87)
namespace xtaldiv::x87 {
namespace {

// The 80-bit memory image FLD m80 reads and FSTP m80 writes: significand,
// then sign and exponent. Filled with one store per field: the 10-byte load
// that follows is served from the two stores sooner than from one 16-byte
// store of both.
struct alignas(16) Native {
    std::uint64_t sig;
    std::uint16_t sign_exp;
    std::uint16_t padding[3];
};

Native native(Extended v) {
    Native n;
    n.sig = v.sig;
    n.sign_exp = v.sign_exp;
    return n;
}

Extended extended(const Native& n) { return Extended{n.sign_exp, n.sig}; }

// The x87 status word's exception bits: invalid (0), zero divide (2), overflow (3).
constexpr std::uint16_t status_invalid = 1u << 0;
constexpr std::uint16_t status_zero_divide = 1u << 2;
constexpr std::uint16_t status_overflow = 1u << 3;

void take_flags(std::uint16_t status, ExceptionFlags& flags) {
    if ((status & (status_invalid | status_zero_divide | status_overflow)) == 0) return;
    flags.invalid |= (status & status_invalid) != 0;
    flags.divide_by_zero |= (status & status_zero_divide) != 0;
    flags.overflow |= (status & status_overflow) != 0;
    __asm__ volatile("fnclex");
}

}  // namespace

// The operation `name`, a OP b for an instruction "OP %st(1), %st": st(0) = a,
// st(1) = b, the result in st(0) (the form whose operand order is the same in
// every assembler syntax), then both registers popped. The four differ only
// in the instruction. Each comes twice: reading the status word after it, and
// without that look (Unchecked), leaving its flags for a later one.
#define XTALDIV_X87_STATEMENT(instruction) \
    "fldt %[y]\n\tfldt %[x]\n\t" instruction " %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)"
#define XTALDIV_X87_BINARY(name, instruction)                                 \
    Extended name(Extended a, Extended b, ExceptionFlags& flags) {            \
        const Native x = native(a), y = native(b);                            \
        Native r;                                                             \
        std::uint16_t status;                                                 \
        __asm__ volatile(XTALDIV_X87_STATEMENT(instruction) "\n\tfnstsw %[s]" \
                         : [r] "=m"(r), [s] "=a"(status)                      \
                         : [x] "m"(x), [y] "m"(y)                             \
                         : "st", "st(1)");                                    \
        take_flags(status, flags);                                            \
        return extended(r);                                                   \
    }

XTALDIV_X87_BINARY(add, "fadd")
XTALDIV_X87_BINARY(subtract, "fsub")
XTALDIV_X87_BINARY(multiply, "fmul")
XTALDIV_X87_BINARY(divide, "fdiv")

#undef XTALDIV_X87_BINARY
#undef XTALDIV_X87_STATEMENT

Extended round_to_integer(Extended a, ExceptionFlags& flags) {
    const Native x = native(a);
    Native r;
    std::uint16_t status;
    __asm__ volatile("fldt %[x]\n\tfrndint\n\tfstpt %[r]\n\tfnstsw %[s]"
                     : [r] "=m"(r), [s] "=a"(status)
                     : [x] "m"(x)
                     : "st");
    take_flags(status, flags);
    return extended(r);
}

std::uint32_t store_single(Extended a, ExceptionFlags& flags) {
    const Native x = native(a);
    std::uint32_t bits;
    std::uint16_t status;
    __asm__ volatile("fldt %[x]\n\tfstps %[r]\n\tfnstsw %[s]" : [r] "=m"(bits), [s] "=a"(status) : [x] "m"(x) : "st");
    take_flags(status, flags);
    return bits;
}

std::int16_t store_int16(Extended a, ExceptionFlags& flags) {
    const Native x = native(a);
    std::int16_t r;
    std::uint16_t status;
    __asm__ volatile("fldt %[x]\n\tfistps %[r]\n\tfnstsw %[s]" : [r] "=m"(r), [s] "=a"(status) : [x] "m"(x) : "st");
    take_flags(status, flags);
    return r;
}

void reset() {
    // The status flags cleared and the control word set: every exception
    // masked in the hardware, 64-bit precision, round to nearest. That is
    // all of the x87 state these operations depend on (the register stack
    // is empty between them), so the rest of the environment stays.
    const std::uint16_t control = 0x037F;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory");
}

}  // namespace xtaldiv::x87
#endif
