// Decimal digits of an extended value: the magnitude rounded to 18
// significant digits, as 0.d1d2...d18 x 10^X, and the sign.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "divisor_table/real/arithmetic.h"

namespace xtaldiv {

inline constexpr int converted_digits = 18;

// base^0 .. base^(count - 1).
template <std::uint64_t base, std::size_t count>
constexpr std::array<std::uint64_t, count> integer_powers() {
    std::array<std::uint64_t, count> powers{};
    std::uint64_t p = 1;
    for (std::uint64_t& power : powers) {
        power = p;
        p *= base;
    }
    return powers;
}

// 10^0 .. 10^18.
inline constexpr auto integer_powers_of_ten = integer_powers<10, converted_digits + 1>();

// The eighteen digits as one integer below 10^18: d1 is its digit of
// 10^17, so a leading 0 is a value below 10^17.
struct ScaledDecimal {
    std::uint64_t significand = 0;
    int exponent = 1;  // X: value = 0.d1d2... * 10^X
    bool negative = false;
    // The magnitude itself when it is an integer the integer steps took
    // (significand = integer * 10^(18 - X)); 0 when not known.
    std::uint64_t integer = 0;
};

// The same, spelled out.
struct DecimalDigits {
    std::array<char, converted_digits> digits{};  // '0'..'9'
    int exponent = 1;
    bool negative = false;
};

inline constexpr std::uint64_t ten_to_18 = integer_powers_of_ten[converted_digits];

// k = floor(e * log10(2)) for a binary exponent e, estimated as the high half
// of the 32-bit product e * 19728 (19728 / 65536 is just below log10(2)).
inline int decimal_order_estimate(std::int32_t e) { return static_cast<int>((e * 19728) >> 16); }

// Scales |value| by 10^(17-k), k the decimal order estimated from the binary
// exponent, and rounds it to an integer of 18 digits (one division by 10 when
// the estimate was one too low); values whose scaling is one exact power of
// ten (10^-10 to 10^17) by the same steps in integers.
// Runs with every exception masked and records no fault; the settings in
// force before are back on return.
// Zero and values below the normal range give 0 (eighteen '0'), X = 1,
// positive.
ScaledDecimal to_scaled_decimal_in_general(Arithmetic& arithmetic, Extended value);

// The same, and integers below 2^56 (binary exponent e from 0 to 55, k exact
// there, so 17 - k is 1 to 17) by an integer product: every step is exact
// for them. N * 10^(17-k) < 2 * 10^18 < 2^64 is the scaled value, rounding it
// to an integer changes nothing, and the division by 10 that follows an
// estimate one too low leaves an integer.
inline ScaledDecimal to_scaled_decimal(Arithmetic& arithmetic, Extended value) {
    const std::int32_t e = value.exp() - Extended::bias;
    if (e < 0 || e >= 56 || (value.sig >> 63) == 0 || (value.sig << (e + 1)) != 0) {
        return to_scaled_decimal_in_general(arithmetic, value);
    }
    int k = decimal_order_estimate(e);
    const std::uint64_t n = value.sig >> (63 - e);
    std::uint64_t integer = n * integer_powers_of_ten[static_cast<std::size_t>(17 - k)];
    if (integer >= ten_to_18) {
        integer /= 10;
        ++k;
    }
    return ScaledDecimal{integer, k + 1, value.sign(), n};
}
DecimalDigits to_decimal_digits(Arithmetic& arithmetic, Extended value);

// The first `count` (0 to 17) of the eighteen digits as an integer, rounded
// half up on the digit after them; 10^count, carried, when the carry runs out
// of the first.
struct LeadingDigits {
    std::uint64_t digits = 0;
    bool carried = false;
};
inline LeadingDigits leading_digits(std::uint64_t significand, int count) {
    const auto n = static_cast<std::size_t>(count);
    const std::uint64_t through_next = significand / integer_powers_of_ten[converted_digits - 1 - n];
    LeadingDigits result;
    result.digits = (through_next + 5) / 10;  // half up on the digit after them
    result.carried = result.digits == integer_powers_of_ten[n];
    return result;
}

// "00" to "99", two bytes each.
inline constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The `count` lowest decimal digits of n, most significant first, into
// out[0..count); returns the digits above them, n / 10^count. Each pair is
// one two-byte copy, so the compiler keeps the stores apart instead of
// gathering the bytes into wider words.
template <typename Unsigned>
Unsigned write_digits_back_as(Unsigned n, int count, char* out) {
    for (; count >= 2; count -= 2) {
        std::memcpy(out + count - 2, digit_pairs.data() + 2 * static_cast<std::size_t>(n % 100), 2);
        n /= 100;
    }
    if (count == 1) {
        out[0] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return n;
}

// The same, in 32-bit steps where n allows (the digits a field shows mostly).
// Inline at every call: a table line calls it three times, and the call
// with its saved registers cost about as much as the digits themselves.
[[gnu::always_inline]] inline std::uint64_t write_digits_back(std::uint64_t n, int count, char* out) {
    if (n <= 0xFFFFFFFFU) return write_digits_back_as(static_cast<std::uint32_t>(n), count, out);
    return write_digits_back_as(n, count, out);
}

}  // namespace xtaldiv
