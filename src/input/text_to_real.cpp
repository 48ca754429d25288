#include "input/text_to_real.h"

#include <cstdint>

#include "input/power_of_ten.h"

namespace xtaldiv {
namespace {

// Reads characters from the front of the text; used() counts those taken.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool at_end() const { return position_ >= text_.size(); }
    // The next character, or 0 at the end (0 is not part of any form).
    unsigned char peek() const { return at_end() ? 0 : static_cast<unsigned char>(text_[position_]); }
    void take() { ++position_; }
    int used() const { return static_cast<int>(position_); }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

Extended signed_zero(bool negative) { return Extended{}.with_sign(negative); }

// The decimal form: sign, mantissa with at most one point, exponent.
Conversion decimal_form(Arithmetic& arithmetic, Scanner& in) {
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.take();
    }

    std::uint64_t m = 0;  // the first 18 significant digits, exact
    int n = 0;            // significant digits, also those after the 18th
    int e = 0;            // point position relative to the first significant digit
    bool point = false;
    bool any_digit = false;
    for (;;) {
        const unsigned char c = in.peek();
        if (is_digit(c)) {
            any_digit = true;
            const unsigned digit = c - '0';
            if (n == 0) {
                if (digit == 0) {
                    if (point) --e;
                } else {
                    m = digit;
                    n = 1;
                }
            } else if (++n <= significant_digit_limit) {
                m = 10 * m + digit;
            }
            in.take();
        } else if (c == '.' && !point) {
            point = true;
            e = n;
            in.take();
        } else {
            break;
        }
    }
    if (!point) e = n;
    if (!any_digit) return {signed_zero(negative), in.used()};

    int x = 0;
    const unsigned char letter = in.peek();
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
        in.take();
        bool x_negative = false;
        if (in.peek() == '+' || in.peek() == '-') {
            x_negative = in.peek() == '-';
            in.take();
        }
        while (is_digit(in.peek())) {
            x = 10 * x + (in.peek() - '0');
            if (x > exponent_limit) x = exponent_limit;
            in.take();
        }
        if (x_negative) x = -x;
    }
    const int used = in.used();

    if (n == 0) return {signed_zero(negative), used};
    const int d = e + x;  // value = 0.d1d2d3... * 10^d
    if (d >= decimal_exponent_limit) {
        return {Arithmetic::load_single(overflow_value_bits).with_sign(negative), used};
    }
    if (d <= -decimal_exponent_limit) return {signed_zero(negative), used};

    const int p = d - (n < significant_digit_limit ? n : significant_digit_limit);
    Extended value = Arithmetic::load_uint64(m);
    if (p != 0) {
        const Extended one = Arithmetic::load_uint64(1);
        const Extended power = scale_by_power_of_ten(arithmetic, one, p > 0 ? p : -p);
        value = p > 0 ? arithmetic.multiply(value, power) : arithmetic.divide(value, power);
    }
    return {value.with_sign(negative), used};
}

// The value of a base-form digit character (0-9, A-Z, a-z), else 36.
unsigned digit_value(unsigned char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 36;
}

// The base form after "&": H, O or Q, B, or octal by default; 16 bits.
Conversion base_form(Scanner& in) {
    in.take();  // the "&"
    unsigned base = 8;
    switch (in.peek()) {
        case 'H': case 'h': base = 16; in.take(); break;
        case 'O': case 'o': case 'Q': case 'q': base = 8; in.take(); break;
        case 'B': case 'b': base = 2; in.take(); break;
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
    const auto as_int16 = static_cast<std::int16_t>(a >= 0x8000 ? static_cast<std::int32_t>(a) - 0x10000
                                                                : static_cast<std::int32_t>(a));
    return {Arithmetic::load_int16(as_int16), in.used()};
}

}  // namespace

Conversion text_to_real(Arithmetic& arithmetic, std::string_view text) {
    Scanner in(text);
    if (in.peek() == '&') return base_form(in);
    return decimal_form(arithmetic, in);
}

}  // namespace xtaldiv
