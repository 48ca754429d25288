#include "console/decimal_digits.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "input/power_of_ten.h"

namespace xtaldiv {
namespace {

constexpr std::uint64_t ten_to_18 = 1000000000000000000ULL;

// 10^0 .. 10^17.
constexpr std::array<std::uint64_t, 18> powers_of_ten = [] {
    std::array<std::uint64_t, 18> powers{};
    std::uint64_t p = 1;
    for (std::uint64_t& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

// Integers below 2^56 (binary exponent e from 0 to 55, k = floor(e log10 2)
// exactly there, so 17 - k is 1 to 17). Every step of the conversion is exact
// for them: N * 10^(17-k) < 2 * 10^18 < 2^64, so the product is the scaled
// value, rounding it to an integer changes nothing, and the division by 10
// that follows an estimate one too low leaves an integer. The integer
// product gives the digits of the extended steps without taking them.
constexpr std::int32_t integer_fast_path_exponents = 56;

// "00" to "99", two bytes each.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The nine decimal digits of n < 10^9 into digits[0..8], a pair at a time.
// Each pair is one two-byte copy, so the compiler keeps the stores apart
// instead of gathering the bytes into wider words.
void nine_digits(std::uint32_t n, char* digits) {
    digits[8] = static_cast<char>('0' + n % 10);
    n /= 10;
    for (int i = 6; i >= 0; i -= 2) {
        std::memcpy(digits + i, digit_pairs.data() + 2 * std::size_t{n % 100}, 2);
        n /= 100;
    }
}

DecimalDigits from_integer(std::uint64_t s, int exponent, bool negative) {
    DecimalDigits result;
    s %= ten_to_18;  // s is below 10^18 for every finite value; keeps 18 digits regardless
    constexpr std::uint64_t ten_to_9 = 1000000000;
    nine_digits(static_cast<std::uint32_t>(s / ten_to_9), result.digits.data());
    nine_digits(static_cast<std::uint32_t>(s % ten_to_9), result.digits.data() + 9);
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

    if (value.exp() == 0) {  // zero of either sign, or below the normal range
        DecimalDigits zero;
        zero.digits.fill('0');
        return zero;
    }
    if (value.exp() == Extended::max_exp) return not_finite(value.sign());

    // k = floor(e * log10(2)) estimated as the high half of the 32-bit product
    // e * 19728 (19728 / 65536 is just below log10(2)).
    const std::int32_t e = value.exp() - Extended::bias;
    int k = static_cast<int>((e * 19728) >> 16);

    if (e >= 0 && e < integer_fast_path_exponents && (value.sig >> 63) != 0 && (value.sig << (e + 1)) == 0) {
        std::uint64_t scaled = (value.sig >> (63 - e)) * powers_of_ten[static_cast<std::size_t>(17 - k)];
        if (scaled >= ten_to_18) {
            scaled /= 10;
            ++k;
        }
        return from_integer(scaled, k + 1, value.sign());
    }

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
    return from_integer(integral_magnitude(s), k + 1, value.sign());
}

}  // namespace xtaldiv
