#include "input/text_to_real.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input/power_of_ten.h"

namespace xtaldiv {
namespace {

// Reads characters from the front of the text; used() counts those taken.
class Scanner {
public:
    explicit Scanner(const char* text) : text_(text) {}

    // The next character; 0 at the end (0 is not part of any form, so no
    // character is ever taken past it).
    unsigned char peek() const { return static_cast<unsigned char>(text_[position_]); }
    void take() { ++position_; }
    int used() const { return static_cast<int>(position_); }

private:
    const char* text_;
    std::size_t position_ = 0;
};

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

Extended signed_zero(bool negative) { return Extended{}.with_sign(negative); }

// Takes a "+" or "-" if there is one; true for "-".
bool take_sign(Scanner& in) {
    const unsigned char c = in.peek();
    if (c != '+' && c != '-') return false;
    in.take();
    return c == '-';
}

// What a decimal text says: the value is 0.d1d2d3... * 10^(point_offset +
// exponent), d1 the first significant digit.
struct DecimalText {
    bool negative = false;
    std::uint64_t significand = 0;  // the first 18 significant digits, exact
    int digit_count = 0;            // significant digits, also those after the 18th
    int point_offset = 0;           // the point's place counted from the first significant digit
    int exponent = 0;
};

// The exponent after E, e, D or d (limited to exponent_limit); 0 without one.
int scan_exponent(Scanner& in) {
    const unsigned char letter = in.peek();
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return 0;
    in.take();
    const bool negative = take_sign(in);
    int exponent = 0;
    while (is_digit(in.peek())) {
        exponent = std::min(10 * exponent + (in.peek() - '0'), exponent_limit);
        in.take();
    }
    return negative ? -exponent : exponent;
}

// The least significand with significant_digit_limit digits: one below it
// takes one more digit.
constexpr std::uint64_t full_significand = [] {
    std::uint64_t power = 1;
    for (int i = 1; i < significant_digit_limit; ++i) power *= 10;
    return power;
}();

// The digits from the front of the text, into the significand; returns how
// many were taken. Zeros before the first significant digit are counted in
// `leading_zeros`: they are told apart by the significand still being 0, in
// the one loop, so that whether a number starts with 0 is no branch to guess.
int take_digits(Scanner& in, std::uint64_t& significand, int& leading_zeros) {
    const int start = in.used();
    std::uint64_t value = significand;  // in registers while the loop runs
    int zeros = leading_zeros;
    // A digit's value as unsigned: anything else (0 at the end) is above 9.
    for (unsigned digit = in.peek() - unsigned{'0'}; digit <= 9; digit = in.peek() - unsigned{'0'}) {
        in.take();
        if (value < full_significand) value = 10 * value + digit;
        zeros += value == 0 ? 1 : 0;
    }
    significand = value;
    leading_zeros = zeros;
    return in.used() - start;
}

// Sign, digits with at most one point, and an exponent when at least one
// digit came before it. Leading zeros are no significant digits, and each
// one after the point moves the point left of the first significant digit:
// so the point comes as many significant digits after it as there are
// digits after the point fewer.
DecimalText scan_decimal(Scanner& in) {
    DecimalText text;
    text.negative = take_sign(in);
    int leading_zeros = 0;
    const int whole = take_digits(in, text.significand, leading_zeros);
    int fraction = 0;
    if (in.peek() == '.') {
        in.take();
        fraction = take_digits(in, text.significand, leading_zeros);
    }
    text.digit_count = whole + fraction - leading_zeros;
    text.point_offset = text.digit_count - fraction;
    if (whole + fraction > 0) text.exponent = scan_exponent(in);  // a digit came first
    return text;
}

Extended decimal_value(Arithmetic& arithmetic, const DecimalText& text) {
    if (text.digit_count == 0) return signed_zero(text.negative);
    const int order = text.point_offset + text.exponent;
    if (order >= decimal_exponent_limit) {
        return Arithmetic::load_single(overflow_value_bits).with_sign(text.negative);
    }
    if (order <= -decimal_exponent_limit) return signed_zero(text.negative);

    // value = significand * 10^scale
    const int scale = order - std::min(text.digit_count, significant_digit_limit);
    Extended value = Arithmetic::load_uint64(text.significand);
    if (scale != 0) {
        // 10^|scale| is formed whole and then applied in one operation.
        // scale_by_power_of_ten(value, scale) would instead apply 10^4096 to
        // the significand first and the rest of the power after it, which
        // rounds differently once |scale| passes 4096.
        const Extended power = ten_to_the(arithmetic, std::abs(scale));
        value = scale > 0 ? arithmetic.multiply(value, power) : arithmetic.divide(value, power);
    }
    return value.with_sign(text.negative);
}

// The value of a base-form digit character (0-9, A-Z, a-z), else 36.
unsigned digit_value(unsigned char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 36;
}

// The base form after "&": H, O or Q, B, or octal by default; 16 bits.
Extended base_form(Scanner& in) {
    in.take();  // the "&"
    unsigned base = 8;
    switch (in.peek()) {
        case 'H':
        case 'h':
            base = 16;
            in.take();
            break;
        case 'O':
        case 'o':
        case 'Q':
        case 'q':
            base = 8;
            in.take();
            break;
        case 'B':
        case 'b':
            base = 2;
            in.take();
            break;
        default: break;
    }
    std::uint32_t a = 0;
    for (unsigned digit = digit_value(in.peek()); digit < base; digit = digit_value(in.peek())) {
        in.take();
        a = a * base + digit;
        if (a > 0xFFFF) {
            a = 0;
            break;
        }
    }
    const auto as_int16 =
        static_cast<std::int16_t>(a >= 0x8000 ? static_cast<std::int32_t>(a) - 0x10000 : static_cast<std::int32_t>(a));
    return Arithmetic::load_int16(as_int16);
}

}  // namespace

Extended text_to_real(Arithmetic& arithmetic, const char* text, int& used) {
    Scanner in(text);
    if (in.peek() == '&') {
        const Extended value = base_form(in);
        used = in.used();
        return value;
    }
    const DecimalText decimal = scan_decimal(in);
    used = in.used();
    return decimal_value(arithmetic, decimal);
}

Conversion text_to_real(Arithmetic& arithmetic, std::string_view text) {
    const std::string terminated(text);  // the characters available, then a 0
    Conversion conversion;
    conversion.value = text_to_real(arithmetic, terminated.c_str(), conversion.used);
    return conversion;
}

}  // namespace xtaldiv
