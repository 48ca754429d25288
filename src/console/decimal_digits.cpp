#include "console/decimal_digits.h"

#include <cstdint>

#include "input/power_of_ten.h"

namespace xtaldiv {
namespace {

constexpr std::uint64_t ten_to_18 = 1000000000000000000ULL;

DecimalDigits from_integer(std::uint64_t s, int exponent, bool negative) {
    DecimalDigits result;
    s %= ten_to_18;  // s is below 10^18 for every finite value; keeps 18 digits regardless
    for (int i = converted_digits - 1; i >= 0; --i) {
        result.digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + s % 10);
        s /= 10;
    }
    result.exponent = exponent;
    result.negative = negative;
    return result;
}

// Infinities and NaNs never reach a field in this program; they print as the
// largest 18-digit number one order above the extended range.
DecimalDigits not_finite(bool negative) {
    DecimalDigits result;
    result.digits.fill('9');
    result.exponent = 4933;
    result.negative = negative;
    return result;
}

bool at_least(Extended a, Extended b) {
    const Comparison c = Arithmetic::compare(a, b);
    return c == Comparison::greater || c == Comparison::equal;
}

}  // namespace

DecimalDigits to_decimal_digits(Arithmetic& arithmetic, Extended value) {
    const Arithmetic::Masked masked(arithmetic);

    DecimalDigits zero;
    zero.digits.fill('0');
    if (value.exp() == 0) return zero;  // zero of either sign, or below the normal range
    if (value.exp() == Extended::max_exp) return not_finite(value.sign());

    // k = floor(e * log10(2)) estimated as the high half of the 32-bit product
    // e * 19728 (19728 / 65536 is just below log10(2)).
    const std::int32_t e = value.exp() - Extended::bias;
    int k = static_cast<int>((e * 19728) >> 16);

    Extended s = scale_by_power_of_ten(arithmetic, value.magnitude(), 17 - k);
    s = arithmetic.round_to_integer(s);
    if (at_least(s, Arithmetic::load_uint64(ten_to_18))) {
        s = arithmetic.divide(s, Arithmetic::load_uint64(10));
        ++k;
    }
    s = arithmetic.round_to_integer(s);

    if (s.exp() == Extended::max_exp || s.exp() - Extended::bias >= 64) return not_finite(value.sign());
    return from_integer(integral_magnitude(s), k + 1, value.sign());
}

}  // namespace xtaldiv
