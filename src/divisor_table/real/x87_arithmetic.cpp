// Escape hatch to the x87 unit. Each operation is its one x87 instruction
// on operands in x87 registers (Unchecked, x87_arithmetic.h), then the
// store of its result with a look at the status word. The compiler sees the
// values only as registers it cannot compute with, so nothing is folded,
// reordered or kept in another precision. The hardware runs with every
// exception masked; the flags say which fault the program takes as unmasked.
//
// The fault flags (invalid, zero divide, overflow) are clear before every
// operation: reset clears them, and an operation that raised one clears
// them after reading it. So no operation pays for clearing the flags
// (FNCLEX costs more than the arithmetic) unless it faulted. The other flags
// (precision, underflow, denormal) mean nothing here and may stay set.
#include "divisor_table/real/x87_arithmetic.h"

#if defined(XTALDIV_HAVE_X87)
namespace xtaldiv::x87 {
namespace {

void take_flags(std::uint16_t status, ExceptionFlags& flags) {
    if (fault_free(status)) return;
    if ((status & status_invalid) != 0) flags.raise(ExceptionFlags::invalid_bit);
    if ((status & status_zero_divide) != 0) flags.raise(ExceptionFlags::divide_by_zero_bit);
    if ((status & status_overflow) != 0) flags.raise(ExceptionFlags::overflow_bit);
}

// An operation's result stored, and the status word's look after it.
Extended checked(Register result, ExceptionFlags& flags) {
    Extended value;
    take_flags(result.store(value), flags);
    return value;
}

}  // namespace

Extended add(Extended a, Extended b, ExceptionFlags& flags) { return checked(Unchecked::add(a, b), flags); }
Extended subtract(Extended a, Extended b, ExceptionFlags& flags) { return checked(Unchecked::subtract(a, b), flags); }
Extended multiply(Extended a, Extended b, ExceptionFlags& flags) { return checked(Unchecked::multiply(a, b), flags); }
Extended divide(Extended a, Extended b, ExceptionFlags& flags) { return checked(Unchecked::divide(a, b), flags); }

Extended round_to_integer(Extended a, ExceptionFlags& flags) { return checked(Unchecked::round_to_integer(a), flags); }

std::uint32_t store_single(Extended a, ExceptionFlags& flags) {
    std::uint32_t bits;
    take_flags(Register(a).store(bits), flags);
    return bits;
}

std::int16_t store_int16(Extended a, ExceptionFlags& flags) {
    std::int16_t value;
    take_flags(Register(a).store(value), flags);
    return value;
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
