// The extended intermediate: the 80-bit double-extended format.
// sign (bit 15 of sign_exp), 15-bit biased exponent (bias 16383), and a 64-bit
// significand whose integer bit (bit 63) is explicit. Plain data: the
// operations live in Arithmetic.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xtaldiv {

struct Extended {
    std::uint16_t sign_exp = 0;
    std::uint64_t sig = 0;

    static constexpr int bias = 16383;
    static constexpr std::uint16_t max_exp = 0x7FFF;

    constexpr bool sign() const { return (sign_exp & 0x8000) != 0; }
    constexpr int exp() const { return sign_exp & 0x7FFF; }
    constexpr bool is_zero() const { return exp() == 0 && sig == 0; }
    constexpr bool is_inf() const { return exp() == max_exp && sig == 0x8000000000000000ULL; }
    constexpr bool is_nan() const { return exp() == max_exp && (sig & 0x7FFFFFFFFFFFFFFFULL) != 0; }
    constexpr Extended negated() const { return {static_cast<std::uint16_t>(sign_exp ^ 0x8000), sig}; }
    constexpr Extended magnitude() const { return {static_cast<std::uint16_t>(sign_exp & 0x7FFF), sig}; }
    constexpr Extended with_sign(bool negative) const {
        return {static_cast<std::uint16_t>((sign_exp & 0x7FFF) | (negative ? 0x8000 : 0)), sig};
    }
    constexpr bool operator==(const Extended&) const = default;

    static constexpr Extended make(bool negative, int biased_exp, std::uint64_t sig) {
        return {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (biased_exp & 0x7FFF)), sig};
    }
};

// A Single as the operand of a chain (Arithmetic::store_single_of): its bit
// pattern and its exact load, made once (Arithmetic::single_operand), so
// that each path loads it its own way.
struct SingleOperand {
    std::uint32_t bits;
    Extended value;
};

// The value every faulting operation delivers on both paths: the x87
// "indefinite" quiet NaN. Nothing reads it, since the fault ends the run.
inline constexpr Extended indefinite{0xFFFF, 0xC000000000000000ULL};

// 20 lower-case hex digits: the sign-and-exponent word, then the significand.
std::string to_hex(Extended value);
std::optional<Extended> extended_from_hex(std::string_view text);

// The integer value of a finite integral Extended whose magnitude is below
// 2^64 (bits above the binary point only; exact, no rounding).
std::uint64_t integral_magnitude(Extended value);

}  // namespace xtaldiv
