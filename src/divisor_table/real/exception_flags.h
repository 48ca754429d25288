// The exceptions an operation reports, on either arithmetic path.
#pragma once
#include <cstdint>

namespace xtaldiv {

// The exceptions an operation can meet that are unmasked faults; the others
// (denormal operand, underflow, inexact) never are. One bit each in one
// byte: a chain's flags are cleared by one store and looked at by one test.
struct ExceptionFlags {
    static constexpr std::uint8_t invalid_bit = 1;
    static constexpr std::uint8_t divide_by_zero_bit = 2;
    static constexpr std::uint8_t overflow_bit = 4;
    std::uint8_t bits = 0;

    constexpr bool invalid() const { return (bits & invalid_bit) != 0; }
    constexpr bool divide_by_zero() const { return (bits & divide_by_zero_bit) != 0; }
    constexpr bool overflow() const { return (bits & overflow_bit) != 0; }
    constexpr bool any() const { return bits != 0; }
    constexpr void raise(std::uint8_t bit) { bits = static_cast<std::uint8_t>(bits | bit); }
};

}  // namespace xtaldiv
