// text_to_real: the longest beginning of a text that is a number, in the
// decimal form (sign, digits, one point, exponent with E e D d) or the "&"
// base form (H, O, Q, B, default octal); never an error for malformed text.
#pragma once
#include <string_view>

#include "divisor_table/real/arithmetic.h"

namespace xtaldiv {

struct Conversion {
    Extended value;
    int used = 0;  // characters used
};

inline constexpr int significant_digit_limit = 18;
inline constexpr int exponent_limit = 9999;
inline constexpr int decimal_exponent_limit = 4933;
inline constexpr std::uint32_t overflow_value_bits = 0x7F000000;  // 2^127 as a Single

// The line editor's form: `text` ends in a 0 byte (an entry line does),
// which no form contains, so the scan ends at it, or at any 0 before it,
// without counting characters. The value comes back in registers and `used`
// is set, which spares the caller from reading the value back through
// memory.
Extended text_to_real(Arithmetic& arithmetic, const char* text, int& used);

// `text` holds exactly the characters available (CP437 bytes).
Conversion text_to_real(Arithmetic& arithmetic, std::string_view text);

}  // namespace xtaldiv
