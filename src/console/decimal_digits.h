// Decimal digits of an extended value: the magnitude rounded to 18
// significant digits, as 0.d1d2...d18 x 10^X, and the sign.
#pragma once
#include <array>

#include "divisor_table/real/arithmetic.h"

namespace xtaldiv {

inline constexpr int converted_digits = 18;

struct DecimalDigits {
    std::array<char, converted_digits> digits{};  // '0'..'9'
    int exponent = 1;                             // X: value = 0.d1d2... * 10^X
    bool negative = false;
};

// Scales |value| by 10^(17-k), k the decimal order estimated from the binary
// exponent, and rounds it to an integer of 18 digits (one division by 10 when
// the estimate was one too low); integers below 2^56, for which every one of
// those steps is exact, by an integer product, and values whose scaling is
// one exact power of ten (10^-10 to 10^17) by the same steps in integers. Runs with every exception masked and records
// no fault; the settings in force before are back on return.
// Zero and values below the normal range give eighteen '0', X = 1, positive.
DecimalDigits to_decimal_digits(Arithmetic& arithmetic, Extended value);

}  // namespace xtaldiv
