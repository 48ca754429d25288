#include "console/decimal_digits.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "divisor_table/real/soft_core.h"
#include "input/power_of_ten.h"

namespace xtaldiv {
namespace {

// 17 - k from 0 to 27: the scaling is one product with an exact power of
// ten (power_of_ten.cpp), 5^n * 2^n. For those the extended product and the
// rounding to an integer are taken in integers, bit for bit as the
// arithmetic takes them: the 128-bit product of the significands rounded
// once to 64 bits (nearest even), then that value rounded to an integer
// (nearest even). No fault can come of them for a normal operand there: the
// result lies between 10^16 and 2^64.
constexpr int exact_scale_limit = 27;

// 5^0 .. 5^27, each below 2^64, shifted up to the top bit: the factor and
// its shift, made once.
struct NormalisedPower {
    std::uint64_t factor;  // 5^n << shift
    int shift;
};
constexpr auto normalised_powers_of_five = [] {
    std::array<NormalisedPower, exact_scale_limit + 1> powers{};
    std::size_t n = 0;
    for (const std::uint64_t five_to_n : integer_powers<5, exact_scale_limit + 1>()) {
        const int shift = std::countl_zero(five_to_n);
        powers[n++] = {five_to_n << shift, shift};
    }
    return powers;
}();

// round_to_integer(|value| * 10^n) for a normal value, n in 0..27; 0 when
// the integer would not be below 10^18 (the general steps take that one).
std::uint64_t scaled_in_integers(Extended value, int n) {
    using soft::u128;
    const auto [factor, shift] = normalised_powers_of_five[static_cast<std::size_t>(n)];
    // value = sig * 2^(e - 63), 10^n = (5^n << shift) * 2^(n - shift): the
    // product is x * 2^(e + n - shift - 63) with x below 2^128.
    const u128 x = static_cast<u128>(value.sig) * factor;
    // Both factors have their top bit set: x has bit 127 or bit 126. Taken
    // without branches, as the rounding below: either is as likely as not.
    const bool top = (x >> 127) != 0;
    const u128 normalised = top ? x : x << 1;
    int weight = value.exp() - Extended::bias + n - shift - (top ? 63 : 64) + 64;  // of bit 0 of the high half
    // The extended product: the high 64 bits, rounded on the low 64.
    std::uint64_t product = soft::round_by(static_cast<std::uint64_t>(normalised >> 64),
                                           static_cast<std::uint64_t>(normalised), soft::integer_bit);
    if (product == 0) {  // carried out past all ones: 2^64 is 2^63 one place up
        product = soft::integer_bit;
        ++weight;
    }
    if (weight >= 0) return 0;  // at least 2^63: not below 10^18
    // Rounded to an integer, nearest even. The integer is at least 10^16
    // for a normal value here, so the point is never 64 or more places in.
    const int point = -weight;  // bits after the binary point
    if (point >= 64) return 0;
    const std::uint64_t integer = soft::round_shifted(product, point);
    return integer < ten_to_18 ? integer : 0;
}

ScaledDecimal scaled(std::uint64_t significand, int exponent, bool negative) {
    ScaledDecimal result;
    result.significand = significand;
    result.exponent = exponent;
    result.negative = negative;
    return result;
}

// Infinities and NaNs never reach a field in this program; they print as the
// largest 18-digit number one order above the extended range.
ScaledDecimal not_finite(bool negative) { return scaled(ten_to_18 - 1, 4933, negative); }

bool at_least(Extended a, Extended b) {
    const Comparison c = Arithmetic::compare(a, b);
    return c == Comparison::greater || c == Comparison::equal;
}

// The general steps, in the arithmetic: the scaling, the rounding to an
// integer, and the division by 10 when the estimate was one too low. Kept
// out of line, so that the integer paths save no registers for it.
[[gnu::noinline]] ScaledDecimal by_extended_steps(Arithmetic& arithmetic, Extended value, int k) {
    const Arithmetic::Masked masked(arithmetic);
    Extended s = scale_by_power_of_ten(arithmetic, value.magnitude(), 17 - k);
    s = arithmetic.round_to_integer(s);
    // Rounding again is needed only after the division: an integral value
    // rounds to itself.
    if (at_least(s, Arithmetic::load_uint64(ten_to_18))) {
        s = arithmetic.divide(s, Arithmetic::load_uint64(10));
        s = arithmetic.round_to_integer(s);
        ++k;
    }

    if (s.exp() == Extended::max_exp || s.exp() - Extended::bias >= 64) return not_finite(value.sign());
    // Below 10^18 for every finite value; 18 digits kept regardless.
    return scaled(integral_magnitude(s) % ten_to_18, k + 1, value.sign());
}

}  // namespace

ScaledDecimal to_scaled_decimal_in_general(Arithmetic& arithmetic, Extended value) {
    if (value.exp() == 0) return ScaledDecimal{};  // zero of either sign, or below the normal range
    if (value.exp() == Extended::max_exp) return not_finite(value.sign());

    const int k = decimal_order_estimate(value.exp() - Extended::bias);
    if (17 - k >= 0 && 17 - k <= exact_scale_limit && (value.sig >> 63) != 0) {
        const std::uint64_t integer = scaled_in_integers(value, 17 - k);
        if (integer != 0) return scaled(integer, k + 1, value.sign());
    }

    return by_extended_steps(arithmetic, value, k);
}

DecimalDigits to_decimal_digits(Arithmetic& arithmetic, Extended value) {
    const ScaledDecimal s = to_scaled_decimal(arithmetic, value);
    DecimalDigits result;
    write_digits_back(s.significand, converted_digits, result.digits.data());
    result.exponent = s.exponent;
    result.negative = s.negative;
    return result;
}

}  // namespace xtaldiv
