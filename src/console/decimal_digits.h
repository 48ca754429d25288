// Decimal digits of an extended value: the magnitude rounded to 18
// significant digits, as 0.d1d2...d18 x 10^X, and the sign.
#pragma once
#include <array>
#include <cstdint>

#include "divisor_table/real/arithmetic.h"

namespace xtaldiv {

inline constexpr int converted_digits = 18;

// 10^0 .. 10^18.
inline constexpr std::array<std::uint64_t, converted_digits + 1> integer_powers_of_ten = [] {
    std::array<std::uint64_t, converted_digits + 1> powers{};
    std::uint64_t p = 1;
    for (std::uint64_t& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

// The eighteen digits as one integer below 10^18: d1 is its digit of
// 10^17, so a leading 0 is a value below 10^17.
struct ScaledDecimal {
    std::uint64_t significand = 0;
    int exponent = 1;  // X: value = 0.d1d2... * 10^X
    bool negative = false;
};

// The same, spelled out.
struct DecimalDigits {
    std::array<char, converted_digits> digits{};  // '0'..'9'
    int exponent = 1;
    bool negative = false;
};

// Scales |value| by 10^(17-k), k the decimal order estimated from the binary
// exponent, and rounds it to an integer of 18 digits (one division by 10 when
// the estimate was one too low); integers below 2^56, for which every one of
// those steps is exact, by an integer product, and values whose scaling is
// one exact power of ten (10^-10 to 10^17) by the same steps in integers.
// Runs with every exception masked and records no fault; the settings in
// force before are back on return.
// Zero and values below the normal range give eighteen '0', X = 1, positive.
ScaledDecimal to_scaled_decimal(Arithmetic& arithmetic, Extended value);
DecimalDigits to_decimal_digits(Arithmetic& arithmetic, Extended value);

// The first `count` (0 to 17) of the eighteen digits as an integer, rounded
// half up on the digit after them; 10^count, carried, when the carry runs out
// of the first.
struct LeadingDigits {
    std::uint64_t digits = 0;
    bool carried = false;
};
LeadingDigits leading_digits(std::uint64_t significand, int count);

// The `count` lowest decimal digits of n, most significant first, into
// out[0..count).
void write_digits(std::uint64_t n, int count, char* out);

}  // namespace xtaldiv
