/*
 * Turns exception flags into run-time error numbers, picks a path's table of operations and orders
 * extended values. An Arithmetic binds one table at construction, and its checked operations call
 * through it. Outside a Masked scope a reported flag reaches record_fault, whose number stays
 * pending until take_fault clears it. Comparison uses neither the table nor that state.
 */
#include "divisor_table/real/arithmetic.h"

#include <cfloat>

#include "divisor_table/real/soft_extended.h"
#include "divisor_table/real/x87_arithmetic.h"
#include "frame/ending.h"

namespace xtaldiv {

bool coprocessor_present() {
#if defined(XTALDIV_HAVE_X87)
    return true;
#else
    return false;
#endif
}

ArithmeticPath default_arithmetic_path() {
    return coprocessor_present() ? ArithmeticPath::coprocessor : ArithmeticPath::software;
}

std::uint16_t fault_error_number(Operation op, ExceptionFlags flags, Extended a, Extended b) {
    // 0/0 and infinity/infinity raise invalid, yet count as division by zero; infinity minus
    // infinity is an illegal call.
    if (flags.invalid()) {
        if (op == Operation::store_int16) return error_number::overflow;
        if (op == Operation::divide && ((a.is_zero() && b.is_zero()) || (a.is_inf() && b.is_inf()))) {
            return error_number::division_by_zero;
        }
        return error_number::illegal_call;
    }
    if (flags.divide_by_zero()) return error_number::division_by_zero;
    if (flags.overflow()) return error_number::overflow;
    return 0;
}

namespace {

// Initialisers go by position: add and subtract share a signature, so swapping them would still
// compile.
constexpr PathOperations software_operations{
    soft::add,          soft::subtract,    soft::multiply, soft::divide, soft::round_to_integer,
    soft::store_single, soft::store_int16, [] {}};
#if defined(XTALDIV_HAVE_X87)
constexpr PathOperations x87_operations{
    x87::add,          x87::subtract,    x87::multiply, x87::divide, x87::round_to_integer,
    x87::store_single, x87::store_int16, x87::reset};
#endif

}  // namespace

const PathOperations& path_operations(ArithmeticPath path) {
#if defined(XTALDIV_HAVE_X87)
    if (path == ArithmeticPath::coprocessor) return x87_operations;
#endif
    (void)path;
    return software_operations;
}

// path_ is declared before ops_ and so set first: the table matches the path even after falling
// back to software.
Arithmetic::Arithmetic(ArithmeticPath path)
    : path_(coprocessor_present() ? path : ArithmeticPath::software), ops_(&path_operations(path_)) {
    reset();
}

void Arithmetic::record_fault(Operation op, ExceptionFlags flags, Extended a, Extended b) {
    // A later fault may only follow from the first one's indefinite result, so it must not replace
    // the number.
    if (fault_number_ == 0) fault_number_ = fault_error_number(op, flags, a, b);
    reset();
}

Comparison Arithmetic::compare(Extended a, Extended b) {
    if (a.is_nan() || b.is_nan()) return Comparison::unordered;
    if (a.is_zero() && b.is_zero()) return Comparison::equal;
    const bool na = a.sign() && !a.is_zero();
    const bool nb = b.sign() && !b.is_zero();
    if (a.is_zero()) return nb ? Comparison::greater : Comparison::less;
    if (b.is_zero()) return na ? Comparison::less : Comparison::greater;
    // Normalise denormals and pseudo-denormals so that (exp, sig) order is value order.
    auto key = [](Extended v) {
        // Exponent 0 has the scale of exponent 1. Significand 0x4000000000000000 there shifts once
        // to {0, 0x8000000000000000}, below the smallest normal's {1, 0x8000000000000000}.
        int e = v.exp() == 0 ? 1 : v.exp();
        std::uint64_t s = v.sig;
        while (s && !(s & 0x8000000000000000ULL) && e > 0) {
            s <<= 1;
            --e;
        }
        return std::pair<int, std::uint64_t>{e, s};
    };
    if (na != nb) return na ? Comparison::less : Comparison::greater;
    const auto ka = key(a), kb = key(b);
    if (ka == kb) return Comparison::equal;
    const bool a_larger = ka > kb;
    // Both signs agree here, and negatives reverse the order: for -3 and -2, a_larger and na are
    // both true, giving less.
    return (a_larger != na) ? Comparison::greater : Comparison::less;
}

}  // namespace xtaldiv
