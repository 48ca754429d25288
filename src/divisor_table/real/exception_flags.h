// The exceptions an operation reports, on either arithmetic path.
#pragma once

namespace xtaldiv {

// The exceptions an operation can meet that are unmasked faults; the others
// (denormal operand, underflow, inexact) never are.
struct ExceptionFlags {
    bool invalid = false;
    bool divide_by_zero = false;
    bool overflow = false;
    constexpr bool any() const { return invalid || divide_by_zero || overflow; }
};

}  // namespace xtaldiv
