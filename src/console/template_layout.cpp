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
// Held on the stack for the counts a template usually has: the buffer is
// all zeros, and the converted digits are copied as one block of eighteen;
// what lands past `count` is not part of the digits.
class RetainedDigits {
public:
    RetainedDigits(const DecimalDigits& d, int leading_zeros, int count) {
        const std::size_t size = static_cast<std::size_t>(std::max(count, 0));
        const std::size_t room = size + converted_digits + 1;
        if (room <= near_.size()) {
            near_.fill('0');
            data_ = near_.data();
        } else {
            far_.assign(room, '0');
            data_ = far_.data();
        }
        size_ = size;
        if (leading_zeros < count) std::memcpy(data_ + leading_zeros, d.digits.data(), converted_digits);
        const int after = count - leading_zeros;  // the digit rounded on
        if (after < 0 || after >= converted_digits || d.digits[static_cast<std::size_t>(after)] < '5') return;
        for (std::size_t i = size; i-- > 0;) {
            if (data_[i] != '9') {
                ++data_[i];
                return;
            }
            data_[i] = '0';
        }
        data_[size_++] = '0';
        data_[0] = '1';
        carried_ = true;
    }
    RetainedDigits(const RetainedDigits&) = delete;
    RetainedDigits& operator=(const RetainedDigits&) = delete;

    bool carried() const { return carried_; }
    std::string_view text() const { return {data_, size_}; }
    void drop_last() { --size_; }

private:
    std::array<char, 64> near_;
    std::string far_;
    char* data_ = nullptr;
    std::size_t size_ = 0;
    bool carried_ = false;
};

std::string grouped(std::string_view integer) {
    std::string out;
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator_character;
        out += integer[i];
    }
    return out;
}

int decimal_length(int n) {
    int length = 1;
    for (n = std::abs(n); n >= 10; n /= 10) ++length;
    return length;
}

// The pieces of a laid-out field, filled in from the right. The texts are
// views of what the form that fills them in keeps.
struct Layout {
    int widened = 0;
    bool overflow = false;
    std::string_view integer;
    std::string_view decimals;
    std::string_view exponent;
};

// The body (sign, currency, digits, point, exponent, trailing sign) after
// the overflow mark and the fill that widen it to the field's width.
void assemble(const NumericField& f, bool negative, const Layout& l, std::string& out) {
    char leading_sign = 0;
    if (negative && f.trailing_sign == Sign::none) {
        leading_sign = '-';
    } else if (f.leading_plus) {
        leading_sign = '+';
    }
    char trailing_sign = 0;
    if (f.trailing_sign == Sign::plus) trailing_sign = negative ? '-' : '+';
    if (f.trailing_sign == Sign::minus) trailing_sign = negative ? '-' : ' ';
    const std::size_t body = (leading_sign != 0) + f.currency + l.integer.size() + f.decimal_point + l.decimals.size() +
                             l.exponent.size() + (trailing_sign != 0);

    const int width = f.field_width + l.widened;
    const auto fill = static_cast<std::size_t>(std::max(0, width - static_cast<int>(body)));
    // Sized once with the fill character throughout, then written in place:
    // the fill is already there, and no other bytes are set twice.
    std::size_t at = out.size();
    out.append(l.overflow + fill + body, f.asterisk_fill ? fill_character : ' ');
    char* const text = out.data();
    const auto put = [&](char c) { text[at++] = c; };
    const auto put_text = [&](std::string_view piece) {
        piece.copy(text + at, piece.size());
        at += piece.size();
    };
    if (l.overflow) put(overflow_mark);
    at += fill;
    if (leading_sign != 0) put(leading_sign);
    if (f.currency) put(currency_character);
    put_text(l.integer);
    if (f.decimal_point) put(point_character);
    put_text(l.decimals);
    put_text(l.exponent);
    if (trailing_sign != 0) put(trailing_sign);
}

// The exponent form, for a field with carets (switched false) or a fixed-form
// field whose value has too many digits (switched true). `p` is the number of
// integer positions left for digits. The digits are taken as they come, also
// when the first is a 0 (a tiny value whose order estimate was one too high).
void exponent_form(const NumericField& f, const DecimalDigits& d, int p, bool switched, Layout l, std::string& out) {
    const int c = p;  // digits before the point; the first significant digit leads
    int e = d.exponent - c;
    const int count = c + f.decimal_places;
    // No digits when count <= 0, and nothing rounded on either.
    RetainedDigits retained(d, 0, count > 0 ? count : -1);
    if (retained.carried()) {
        retained.drop_last();  // "1" and zeros: same count, one order higher
        ++e;
    }
    const std::string_view digits = retained.text();
    l.integer = digits.substr(0, static_cast<std::size_t>(c));
    std::string grouped_integer;
    if (switched && f.grouping) l.integer = grouped_integer = grouped(l.integer);
    l.decimals = digits.substr(static_cast<std::size_t>(c));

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
void fixed_form(const NumericField& f, const DecimalDigits& d, std::string& out) {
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

    const std::string_view digits = retained.text();
    std::string grouped_integer;
    if (x == 0) {
        l.integer = p >= 1 ? "0" : "";
    } else {
        l.integer = digits.substr(0, static_cast<std::size_t>(x));
        if (f.grouping) l.integer = grouped_integer = grouped(l.integer);
    }
    const int length = static_cast<int>(l.integer.size());
    if (length > p) {
        l.widened += length - p;
        l.overflow = true;
    }
    l.decimals = digits.substr(static_cast<std::size_t>(x));
    assemble(f, d.negative, l, out);
}

// A field with carets reserves a sign position for every value unless it
// has a sign of its own.
void caret_form(const NumericField& f, const DecimalDigits& d, std::string& out) {
    Layout l;
    const int p = has_sign_position(f) ? f.integer_positions : positions_beside_sign(f, l);
    exponent_form(f, d, p, false, l, out);
}

}  // namespace

void lay_out_field(const NumericField& field, const DecimalDigits& digits, std::string& out) {
    if (field.exponent_digits == 0) {
        fixed_form(field, digits, out);
    } else {
        caret_form(field, digits, out);
    }
}

}  // namespace xtaldiv
