#include "console/template_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace xtaldiv {
namespace {

using Sign = NumericField::TrailingSign;
using BySign = FieldLayout::BySign;

// The first `count` of the converted digits after `leading_zeros` zeros
// (with "0" for every digit beyond the eighteenth), rounded half up on the
// one digit after them. When the carry runs out of the first digit the
// digits are "1" followed by `count` zeros (one digit more).
//
// The rounding is taken on the digits as an integer. The digits are given
// out from the last one back, as a field is filled in from the right.
class RetainedDigits {
public:
    RetainedDigits(const ScaledDecimal& d, int leading_zeros, int count) : digits_(d.significand) {
        int start = leading_zeros;  // where the converted digits go
        taken_ = count - leading_zeros;
        if (taken_ < 0) {
            start = std::max(count, 0);
            taken_ = 0;
        } else if (taken_ < converted_digits) {
            const LeadingDigits leading = leading_digits(d.significand, taken_);
            digits_ = leading.digits;
            if (leading.carried) {  // one digit more, one place to the left
                ++taken_;
                --start;
            }
        } else {
            zeros_after_ = taken_ - converted_digits;
            taken_ = converted_digits;
        }
        carried_ = start < 0;
        zeros_before_ = std::max(start, 0);
    }

    bool carried() const { return carried_; }
    int size() const { return zeros_before_ + taken_ + zeros_after_; }
    void drop_last() {
        if (zeros_after_ > 0) {
            --zeros_after_;
        } else {
            digits_ /= 10;
            --taken_;
        }
    }

    // Writes the `n` digits before the last ones given out so that they end
    // just before `end`; returns where they begin.
    char* put_back(int n, char* end) {
        if (zeros_after_ == 0 && n <= taken_) {  // converted digits only
            end -= n;
            digits_ = write_digits_back(digits_, n, end);
            taken_ -= n;
            return end;
        }
        const int zeros = std::min(n, zeros_after_);
        end -= zeros;
        std::fill_n(end, zeros, '0');
        zeros_after_ -= zeros;
        const int digits = std::min(n - zeros, taken_);
        end -= digits;
        digits_ = write_digits_back(digits_, digits, end);
        taken_ -= digits;
        const int rest = n - zeros - digits;
        zeros_before_ -= rest;
        end -= rest;
        std::fill_n(end, rest, '0');
        return end;
    }

private:
    std::uint64_t digits_ = 0;  // the converted digits not yet given out, as an integer
    int zeros_before_ = 0;
    int taken_ = 0;  // how many converted digits there are
    int zeros_after_ = 0;
    bool carried_ = false;
};

int decimal_length(int n) {
    int length = 1;
    for (n = std::abs(n); n >= 10; n /= 10) ++length;
    return length;
}

// The pieces of a laid-out field: the integer part is the first digits
// (or "0" for none), the decimals the digits after them, then the exponent.
struct Layout {
    explicit Layout(const BySign& s) : widened(s.widened ? 1 : 0), overflow(s.widened) {}

    // The integer part: the first `digits`, with a separator before each
    // group of three from the right when grouped, or "0" for none.
    void set_integer(int digits, bool zero_shown, bool grouping) {
        integer_digits = digits;
        zero = zero_shown;
        grouped = grouping && digits > 0;
        integer_length = zero ? 1 : grouped ? digits + (digits - 1) / 3 : digits;
    }

    int widened;
    bool overflow;
    int integer_digits = 0;
    bool zero = false;
    bool grouped = false;
    int integer_length = 0;  // characters
    int decimal_digits = 0;
    int exponent = 0;
    int exponent_digits = 0;  // 0: no exponent; else "E", the sign and that many digits
};

// A value laid out in a field: the pieces and the digits they take.
struct LaidOut {
    Layout layout;
    RetainedDigits digits;
};

// The integer part, ending just before `end`; returns where it begins.
char* put_integer_back(const Layout& l, RetainedDigits& digits, char* end) {
    if (l.zero) {
        *--end = '0';
        return end;
    }
    if (!l.grouped) return digits.put_back(l.integer_digits, end);
    for (int left = l.integer_digits; left > 0; left -= 3) {
        end = digits.put_back(std::min(left, 3), end);
        if (left > 3) *--end = separator_character;
    }
    return end;
}

// The body (sign, currency, digits, point, exponent, trailing sign) after
// the overflow mark and the fill that widen it to the field's width,
// written from the right.
void write_field(const NumericField& f, const BySign& s, const Layout& l, RetainedDigits digits, FieldText& out) {
    const int exponent_length = l.exponent_digits > 0 ? l.exponent_digits + 2 : 0;
    const int body = s.fixed_characters + l.integer_length + l.decimal_digits + exponent_length;
    const int fill = std::max(0, f.field_width + l.widened - body);
    const int width = l.overflow + fill + body;
    char* const begin = out.room(static_cast<std::size_t>(width));
    char* end = begin + width;
    if (s.trailing_sign != 0) *--end = s.trailing_sign;
    if (l.exponent_digits > 0) {
        end -= l.exponent_digits;
        write_digits_back(static_cast<std::uint64_t>(std::abs(l.exponent)), l.exponent_digits, end);
        *--end = l.exponent < 0 ? '-' : '+';
        *--end = 'E';
    }
    if (l.decimal_digits > 0) end = digits.put_back(l.decimal_digits, end);
    if (f.decimal_point) *--end = point_character;
    end = put_integer_back(l, digits, end);
    if (f.currency) *--end = currency_character;
    if (s.leading_sign != 0) *--end = s.leading_sign;
    std::fill(begin + l.overflow, end, f.asterisk_fill ? fill_character : ' ');
    if (l.overflow) *begin = overflow_mark;
}

// The exponent form, for a field with carets (switched false) or a fixed-form
// field whose value has too many digits (switched true). The digits are
// taken as they come, also when the first is a 0 (a tiny value whose order
// estimate was one too high).
LaidOut exponent_form(const NumericField& f, const BySign& s, const ScaledDecimal& d, bool switched) {
    const int c = s.positions;  // digits before the point; the first significant digit leads
    int e = d.exponent - c;
    const int count = c + f.decimal_places;
    // No digits when count <= 0, and nothing rounded on either.
    RetainedDigits retained(d, 0, count > 0 ? count : -1);
    if (retained.carried()) {
        retained.drop_last();  // "1" and zeros: same count, one order higher
        ++e;
    }
    Layout l(s);
    l.overflow = l.overflow || switched;
    l.set_integer(std::min(c, retained.size()), false, switched && f.grouping);
    l.decimal_digits = retained.size() - l.integer_digits;

    int n = f.exponent_digits;
    if (switched) {
        const int spread = std::abs(d.exponent - c);
        n = spread <= 99 ? 2 : spread <= 999 ? 3 : 4;
        l.widened += n + 2;
    }
    while (decimal_length(e) > n) {
        ++n;
        ++l.widened;
        l.overflow = true;
    }
    l.exponent = e;
    l.exponent_digits = n;
    return {l, retained};
}

// The fixed form: the integer digits, grouped when the field has commas, and
// the decimal places, rounded half up; a value with more digits than the
// field can hold goes to the exponent form.
LaidOut fixed_form(const NumericField& f, const BySign& s, const ScaledDecimal& d) {
    if (d.exponent > 19 - f.decimal_places) return exponent_form(f, s, d, true);

    // Values below 0.1: zeros in front of the digits, X = 0.
    const int leading_zeros = d.exponent < 0 ? -d.exponent : 0;
    int x = d.exponent + leading_zeros;
    const RetainedDigits retained(d, leading_zeros, x + f.decimal_places);
    if (retained.carried()) ++x;

    Layout l(s);
    l.set_integer(x, x == 0 && s.positions >= 1, f.grouping);
    l.decimal_digits = f.decimal_places;  // what a carry adds goes to the integer part
    if (l.integer_length > s.positions) {
        l.widened += l.integer_length - s.positions;
        l.overflow = true;
    }
    return {l, retained};
}

// A leading plus or a trailing sign gives the field a place for the sign. A
// minus sign without a place of its own takes an integer position in the
// fixed form; a field with carets reserves one for every value. A field
// without a position left is widened by one for it.
BySign by_sign(const NumericField& f, bool negative) {
    BySign s;
    if (negative && f.trailing_sign == Sign::none) {
        s.leading_sign = '-';
    } else if (f.leading_plus) {
        s.leading_sign = '+';
    }
    if (f.trailing_sign == Sign::plus) s.trailing_sign = negative ? '-' : '+';
    if (f.trailing_sign == Sign::minus) s.trailing_sign = negative ? '-' : ' ';
    const bool sign_position = f.leading_plus || f.trailing_sign != Sign::none;
    const bool takes_position = !sign_position && (negative || f.exponent_digits != 0);
    s.positions = takes_position ? std::max(f.integer_positions - 1, 0) : f.integer_positions;
    s.widened = takes_position && f.integer_positions == 0;
    s.fixed_characters = (s.leading_sign != 0) + f.currency + f.decimal_point + (s.trailing_sign != 0);
    // A plain field's width is its integer positions, the point and the
    // decimal places.
    const bool plain = f.exponent_digits == 0 && !f.grouping && !f.currency && s.leading_sign == 0 &&
                       s.trailing_sign == 0 && !s.widened &&
                       f.field_width == s.positions + s.fixed_characters + f.decimal_places;
    if (plain) s.plain_exponents = static_cast<std::uint8_t>(std::max(converted_digits - f.decimal_places, 0));
    return s;
}

}  // namespace

FieldLayout::FieldLayout(const NumericField& field)
    : field_(field),
      fill_(field.asterisk_fill ? fill_character : ' '),
      by_sign_{by_sign(field, false), by_sign(field, true)} {}

void FieldLayout::lay_out_in_general(const BySign& s, const ScaledDecimal& d, FieldText& out) const {
    const LaidOut laid = field_.exponent_digits == 0 ? fixed_form(field_, s, d) : exponent_form(field_, s, d, false);
    write_field(field_, s, laid.layout, laid.digits, out);
}

}  // namespace xtaldiv
