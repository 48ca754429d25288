// The same operations as soft_extended.h, carried out by the x87 unit, one
// instruction each. Only usable where coprocessor_present() is true. The
// flags are read from the x87 status word, whose fault flags reset() and
// every operation leave clear; nothing else in the program uses the x87.
#pragma once
#include <bit>
#include <cstdint>

#include "divisor_table/real/exception_flags.h"
#include "divisor_table/real/extended.h"

namespace xtaldiv::x87 {

Extended add(Extended a, Extended b, ExceptionFlags& flags);
Extended subtract(Extended a, Extended b, ExceptionFlags& flags);
Extended multiply(Extended a, Extended b, ExceptionFlags& flags);
Extended divide(Extended a, Extended b, ExceptionFlags& flags);
Extended round_to_integer(Extended a, ExceptionFlags& flags);
std::uint32_t store_single(Extended a, ExceptionFlags& flags);
std::int16_t store_int16(Extended a, ExceptionFlags& flags);
// Establishes the x87 settings: extended precision, nearest even, every
// exception masked in the hardware, flags clear (control and status words only).
void reset();

#if defined(XTALDIV_HAVE_X87)
// A value kept in an x87 register between operations. The long double is
// only a carrier for the compiler's register allocation: nothing but the
// asm statements below touches it, so the compiler can only move it between
// registers or spill it (FSTP m80 and FLD m80, exact for every 80-bit
// pattern, and raising no exception). Made from an Extended by its bit image.
class Register {
public:
    // Implicit: a chain's operands are Extended.
    Register(Extended v) : value_(std::bit_cast<long double>(Image{v.sig, v.sign_exp, {}})) {}

    // The stores (exact, to a Single, to a 16-bit integer), each returning
    // the status word read after it: its fault flags are those of the store
    // and of every unchecked operation since they were last cleared.
    std::uint16_t store(Extended& value) const {
        Image image;
        std::uint16_t status;
        __asm__ volatile("fstpt %[r]\n\tfnstsw %[s]" : [r] "=m"(image), [s] "=a"(status) : "t"(value_) : "st");
        value = Extended{image.sign_exp, image.sig};
        return status;
    }
    std::uint16_t store(std::uint32_t& bits) const {
        std::uint16_t status;
        __asm__ volatile("fstps %[r]\n\tfnstsw %[s]" : [r] "=m"(bits), [s] "=a"(status) : "t"(value_) : "st");
        return status;
    }
    std::uint16_t store(std::int16_t& value) const {
        std::uint16_t status;
        __asm__ volatile("fistps %[r]\n\tfnstsw %[s]" : [r] "=m"(value), [s] "=a"(status) : "t"(value_) : "st");
        return status;
    }

private:
    // The 80-bit image FLD m80 reads and FSTP m80 writes: significand, then
    // sign and exponent.
    struct Image {
        std::uint64_t sig;
        std::uint16_t sign_exp;
        std::uint16_t padding[(sizeof(long double) - 10) / 2];
    };
    static_assert(sizeof(Image) == sizeof(long double));

    Register() = default;
    long double value_;

    friend struct Unchecked;
};

// The x87's add, subtract, multiply and divide without a look at the status
// word: the fault flags they raise stay set, for the look of the store that
// ends their chain (Arithmetic::store_single_of) or of the store of their
// result (the checked operations). Each is the instruction "OP %st(1), %st"
// on a in st(0) and b in st(1), the result in st(0) (the form whose operand
// order is the same in every assembler syntax).
struct Unchecked {
#define XTALDIV_X87_UNCHECKED(name, instruction)                                                        \
    static Register name(Register a, Register b) {                                                      \
        Register r;                                                                                     \
        __asm__ volatile(instruction " %%st(1), %%st" : "=t"(r.value_) : "0"(a.value_), "u"(b.value_)); \
        return r;                                                                                       \
    }
    XTALDIV_X87_UNCHECKED(add, "fadd")
    XTALDIV_X87_UNCHECKED(subtract, "fsub")
    XTALDIV_X87_UNCHECKED(multiply, "fmul")
    XTALDIV_X87_UNCHECKED(divide, "fdiv")
#undef XTALDIV_X87_UNCHECKED
    // A divide of two loaded values: FDIV (the checked divide's too).
    static Register divide(Extended a, Extended b) { return divide(Register(a), Register(b)); }
    // A chain's value divided by an Extended (a constant divisor, whose test
    // folds away). When it is a power of two whose reciprocal is normal
    // too, the multiply by that reciprocal: both round the same real number
    // once, neither can divide by zero, and every other operand (zero,
    // infinity, NaN, denormal, the patterns the unit refuses) comes out the
    // same, with the same flags. FMUL waits a fraction of FDIV's latency.
    static Register divide(Register a, Extended b) {
        const int exp = b.exp();
        if (b.sig != 0x8000000000000000ULL || exp < 1 || exp > Extended::max_exp - 2) return divide(a, Register(b));
        const auto reciprocal_exp = static_cast<std::uint16_t>(2 * Extended::bias - exp);
        return multiply(a, Extended{static_cast<std::uint16_t>((b.sign_exp & 0x8000) | reciprocal_exp), b.sig});
    }
    // A chain's operands loaded from their stored forms, not from a
    // GPR-built 80-bit image. A Single: FLDS m32 when it is a normal value
    // (exact, raising nothing), else its exact image. An int16: FILD m16
    // (exact for every int16, raising nothing). Loads raise no flag, so the
    // compiler may move them; the operands by reference, so that a value the
    // loop keeps in memory is read there, not copied to a fresh slot.
    static Register single(const SingleOperand& operand) {
        const std::uint32_t exp = (operand.bits >> 23) & 0xFF;
        if (exp == 0 || exp == 0xFF) return operand.value;
        Register r;
        __asm__("flds %[m]" : "=t"(r.value_) : [m] "m"(operand.bits));
        return r;
    }
    static Register int16(const std::int16_t& value) {
        Register r;
        __asm__("filds %[m]" : "=t"(r.value_) : [m] "m"(value));
        return r;
    }
    // FRNDINT, for the checked round_to_integer.
    static Register round_to_integer(Register a) {
        Register r;
        __asm__ volatile("frndint" : "=t"(r.value_) : "0"(a.value_));
        return r;
    }
};

// The x87 status word's exception bits: invalid (0), zero divide (2), overflow (3).
constexpr std::uint16_t status_invalid = 1u << 0;
constexpr std::uint16_t status_zero_divide = 1u << 2;
constexpr std::uint16_t status_overflow = 1u << 3;

// True when the status word `status` holds no fault flag (invalid, zero
// divide, overflow); else false, the flags cleared.
inline bool fault_free(std::uint16_t status) {
    if ((status & (status_invalid | status_zero_divide | status_overflow)) == 0) return true;
    __asm__ volatile("fnclex");
    return false;
}

// The stores that end an unchecked chain, with its one look at the status
// word: true, and the value stored, when it finds no fault flag (of the
// store or of the chain); else false, the flags cleared.
inline bool stored(Register a, std::uint32_t& bits) { return fault_free(a.store(bits)); }
inline bool stored(Register a, std::int16_t& value) { return fault_free(a.store(value)); }
inline bool stored(Register a, Extended& value) { return fault_free(a.store(value)); }
#endif

}  // namespace xtaldiv::x87
