#include "console/template_layout.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace xtaldiv {
namespace {

using Sign = NumericField::TrailingSign;

// The first `count` of the converted digits after `leading_zeros` zeros
// (with "0" for every digit beyond the eighteenth), rounded half up on the
// one digit after them. When the carry runs out of the first digit the
// digits are "1" followed by `count` zeros (one digit more).
//
// The rounding is taken on the digits as an integer, and the digits are
// written only where the field shows them.
class RetainedDigits {
public:
    RetainedDigits(const ScaledDecimal& d, int leading_zeros, int count)
        : digits_(d.significand), start_(leading_zeros), taken_(count - leading_zeros), size_(std::max(count, 0)) {
        if (taken_ < 0) {
            taken_ = 0;
        } else if (taken_ < converted_digits) {
            const LeadingDigits leading = leading_digits(d.significand, taken_);
            digits_ = leading.digits;
            if (leading.carried) {  // one digit more, one place to the left
                ++taken_;
                --start_;
            }
        } else {
            taken_ = converted_digits;
        }
        if (start_ < 0) {
            start_ = 0;
            ++size_;
            carried_ = true;
        }
    }

    bool carried() const { return carried_; }
    int size() const { return size_; }
    void drop_last() { --size_; }

    // Writes the `n` digits from digit `from` on to `out`.
    void write(int from, int n, char* out) const {
        const int end = from + n;
        const int first = std::clamp(start_, from, end);  // the part that is converted digits
        const int last = std::clamp(start_ + taken_, first, end);
        std::fill(out, out + (first - from), '0');
        if (last > first) {
            const int below = start_ + taken_ - last;  // kept digits after the part
            const std::uint64_t high =
                below == 0 ? digits_ : digits_ / integer_powers_of_ten[static_cast<std::size_t>(below)];
            write_digits(high, last - first, out + (first - from));
        }
        std::fill(out + (last - from), out + n, '0');
    }

private:
    std::uint64_t digits_;  // the converted digits kept, as an integer
    int start_;             // where they begin
    int taken_;             // how many there are
    int size_;
    bool carried_ = false;
};

int decimal_length(int n) {
    int length = 1;
    for (n = std::abs(n); n >= 10; n /= 10) ++length;
    return length;
}

// The pieces of a laid-out field: the integer part is the first digits
// (or "0" for none), the decimals the digits after them.
struct Layout {
    int widened = 0;
    bool overflow = false;
    const RetainedDigits* digits = nullptr;
    int integer_digits = 0;
    bool zero = false;     // the integer part is "0"
    bool grouped = false;  // a separator before each group of three from the right
    int decimal_digits = 0;
    std::string_view exponent;

    int integer_length() const {
        if (zero) return 1;
        return grouped && integer_digits > 0 ? integer_digits + (integer_digits - 1) / 3 : integer_digits;
    }
};

// The integer part's digits with a separator before each group of three from
// the right; returns the characters written.
int write_grouped(const Layout& l, char* out) {
    char* const begin = out;
    int n = (l.integer_digits - 1) % 3 + 1;  // the first group may be shorter
    for (int from = 0; from < l.integer_digits; from += n, n = 3) {
        if (from > 0) *out++ = separator_character;
        l.digits->write(from, n, out);
        out += n;
    }
    return static_cast<int>(out - begin);
}

// The body (sign, currency, digits, point, exponent, trailing sign) after
// the overflow mark and the fill that widen it to the field's width.
void assemble(const NumericField& f, bool negative, const Layout& l, FieldDestination& out) {
    char leading_sign = 0;
    if (negative && f.trailing_sign == Sign::none) {
        leading_sign = '-';
    } else if (f.leading_plus) {
        leading_sign = '+';
    }
    char trailing_sign = 0;
    if (f.trailing_sign == Sign::plus) trailing_sign = negative ? '-' : '+';
    if (f.trailing_sign == Sign::minus) trailing_sign = negative ? '-' : ' ';
    const int body = (leading_sign != 0) + f.currency + l.integer_length() + f.decimal_point + l.decimal_digits +
                     static_cast<int>(l.exponent.size()) + (trailing_sign != 0);

    const int fill = std::max(0, f.field_width + l.widened - body);
    const int width = l.overflow + fill + body;
    char* text = out.room(static_cast<std::size_t>(width));
    if (l.overflow) *text++ = overflow_mark;
    text = std::fill_n(text, fill, f.asterisk_fill ? fill_character : ' ');
    if (leading_sign != 0) *text++ = leading_sign;
    if (f.currency) *text++ = currency_character;
    if (l.zero) {
        *text++ = '0';
    } else if (l.grouped) {
        text += write_grouped(l, text);
    } else {
        l.digits->write(0, l.integer_digits, text);
        text += l.integer_digits;
    }
    if (f.decimal_point) *text++ = point_character;
    l.digits->write(l.integer_digits, l.decimal_digits, text);
    text += l.decimal_digits;
    text = std::copy(l.exponent.begin(), l.exponent.end(), text);
    if (trailing_sign != 0) *text = trailing_sign;
}

// The exponent form, for a field with carets (switched false) or a fixed-form
// field whose value has too many digits (switched true). `p` is the number of
// integer positions left for digits. The digits are taken as they come, also
// when the first is a 0 (a tiny value whose order estimate was one too high).
void exponent_form(const NumericField& f, const ScaledDecimal& d, int p, bool switched, Layout l,
                   FieldDestination& out) {
    const int c = p;  // digits before the point; the first significant digit leads
    int e = d.exponent - c;
    const int count = c + f.decimal_places;
    // No digits when count <= 0, and nothing rounded on either.
    RetainedDigits retained(d, 0, count > 0 ? count : -1);
    if (retained.carried()) {
        retained.drop_last();  // "1" and zeros: same count, one order higher
        ++e;
    }
    l.digits = &retained;
    l.integer_digits = std::min(c, retained.size());
    l.grouped = switched && f.grouping;
    l.decimal_digits = retained.size() - l.integer_digits;

    int n = f.exponent_digits;
    if (switched) {
        const int spread = std::abs(d.exponent - p);
        n = spread <= 99 ? 2 : spread <= 999 ? 3 : 4;
        l.widened += n + 2;
    }
    while (decimal_length(e) > n) {
        ++n;
        ++l.widened;
        l.overflow = true;
    }
    const std::string magnitude = std::to_string(std::abs(e));
    const std::string exponent = std::string("E") + (e < 0 ? '-' : '+') +
                                 std::string(static_cast<std::size_t>(n) - magnitude.size(), '0') + magnitude;
    l.exponent = exponent;
    assemble(f, d.negative, l, out);
}

// A leading plus or a trailing sign gives the field a place for the sign.
bool has_sign_position(const NumericField& f) { return f.leading_plus || f.trailing_sign != Sign::none; }

// The integer positions left once the sign has taken one; a field without
// any is widened by one for it.
int positions_beside_sign(const NumericField& f, Layout& l) {
    if (f.integer_positions > 0) return f.integer_positions - 1;
    l.widened = 1;
    l.overflow = true;
    return 0;
}

// The fixed form: the integer digits, grouped when the field has commas, and
// the decimal places, rounded half up; a value with more digits than the
// field can hold goes to the exponent form.
void fixed_form(const NumericField& f, const ScaledDecimal& d, FieldDestination& out) {
    Layout l;
    // A minus sign without a sign position of its own takes an integer position.
    const int p = d.negative && !has_sign_position(f) ? positions_beside_sign(f, l) : f.integer_positions;
    if (d.exponent > 19 - f.decimal_places) {
        l.overflow = true;
        exponent_form(f, d, p, true, l, out);
        return;
    }

    // Values below 0.1: zeros in front of the digits, X = 0.
    const int leading_zeros = d.exponent < 0 ? -d.exponent : 0;
    int x = d.exponent + leading_zeros;
    const RetainedDigits retained(d, leading_zeros, x + f.decimal_places);
    if (retained.carried()) ++x;

    l.digits = &retained;
    l.integer_digits = x;
    l.zero = x == 0 && p >= 1;
    l.grouped = f.grouping;
    l.decimal_digits = retained.size() - x;
    const int length = l.integer_length();
    if (length > p) {
        l.widened += length - p;
        l.overflow = true;
    }
    assemble(f, d.negative, l, out);
}

// A field with carets reserves a sign position for every value unless it
// has a sign of its own.
void caret_form(const NumericField& f, const ScaledDecimal& d, FieldDestination& out) {
    Layout l;
    const int p = has_sign_position(f) ? f.integer_positions : positions_beside_sign(f, l);
    exponent_form(f, d, p, false, l, out);
}

}  // namespace

void lay_out_field(const NumericField& field, const ScaledDecimal& digits, FieldDestination& out) {
    if (field.exponent_digits == 0) {
        fixed_form(field, digits, out);
    } else {
        caret_form(field, digits, out);
    }
}

}  // namespace xtaldiv
