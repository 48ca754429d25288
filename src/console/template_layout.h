// Laying out one numeric field with a value's decimal digits: the fixed form
// (rounding, grouping, sign, currency, fill) and the exponent form, with the
// field widened and marked with "%" when the value does not fit.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/decimal_digits.h"
#include "console/template_field.h"

namespace xtaldiv {

inline constexpr char fill_character = '*';
inline constexpr char currency_character = '$';
inline constexpr char separator_character = ',';
inline constexpr char point_character = '.';
inline constexpr char overflow_mark = '%';

// Spare bytes after every item text: a text of at most this length can be
// copied as one block of this size, which the compiler copies inline (a
// copy of the text's own length is a call of the library's memcpy).
inline constexpr std::size_t item_text_block = 32;

// A text with room for one field: `width` characters from `at` on, and
// item_text_block spare bytes after it. A field of that width is written
// into the room; one of another width resizes it.
class FieldText {
public:
    FieldText(std::string text, std::size_t at, std::size_t width)
        : text_(std::move(text.append(item_text_block, ' '))), at_(at), width_(width) {}

    std::string_view text() const { return {text_.data(), text_.size() - item_text_block}; }
    char* room(std::size_t width) {
        if (width != width_) {
            text_.replace(at_, width_, width, ' ');
            width_ = width;
        }
        return text_.data() + at_;
    }

private:
    std::string text_;
    std::size_t at_;
    std::size_t width_;
};

// A field with what its layout takes from the field alone (the signs, the
// positions left for digits, the fixed characters), worked out once.
class FieldLayout {
public:
    explicit FieldLayout(const NumericField& field);

    // Writes the printed field: the field's width after any widening,
    // preceded by the overflow mark when it was widened for its value.
    void lay_out(const ScaledDecimal& digits, FieldText& out) const {
        const BySign& s = by_sign_[digits.negative ? 1 : 0];
        if (static_cast<unsigned>(digits.exponent) < s.plain_exponents) {
            write_plain(s, digits, out);
        } else {
            lay_out_in_general(s, digits, out);
        }
    }

    // What depends on the value's sign.
    struct BySign {
        char leading_sign = 0;   // 0: none
        char trailing_sign = 0;  // 0: none
        int positions = 0;       // integer positions left for digits
        bool widened = false;    // by one, for a sign with no position left
        // A plain field (fixed form; no sign character, currency or
        // grouping): the values it writes plainly, X from 0 up to this
        // less one (their digits and decimal places are 17 at most); else 0.
        std::uint8_t plain_exponents = 0;
        int fixed_characters = 0;
    };

private:
    // The fixed form of a plain field for a value it writes plainly: the
    // digits are one rounded integer, the decimals its lowest ones. The
    // layout the general steps give it, without the pieces such a field
    // cannot have.
    void write_plain(const BySign& s, const ScaledDecimal& d, FieldText& out) const;
    // Every form and piece, out of line.
    void lay_out_in_general(const BySign& s, const ScaledDecimal& d, FieldText& out) const;

    NumericField field_;
    char fill_;
    std::array<BySign, 2> by_sign_;  // positive, negative
};

inline void FieldLayout::write_plain(const BySign& s, const ScaledDecimal& d, FieldText& out) const {
    const NumericField& f = field_;
    const auto dp = static_cast<std::size_t>(f.decimal_places);
    // An integer's digits through the decimal places are the integer and
    // zeros: nothing rounds or carries.
    const LeadingDigits kept = d.integer != 0 ? LeadingDigits{d.integer * integer_powers_of_ten[dp], false}
                                              : leading_digits(d.significand, d.exponent + f.decimal_places);
    const int x = d.exponent + (kept.carried ? 1 : 0);  // a carry adds an integer digit
    const int integer_length = x > 0 ? x : s.positions >= 1 ? 1 : 0;
    const int fill = s.positions - integer_length;  // negative: widened by as many
    const int overflow = fill < 0 ? 1 : 0;
    const int width = f.field_width + (fill < 0 ? 1 - fill : 0);
    char* const begin = out.room(static_cast<std::size_t>(width));
    char* end = begin + width - f.decimal_places;
    const std::uint64_t integer =
        f.decimal_places > 0 ? write_digits_back(kept.digits, f.decimal_places, end) : kept.digits;
    if (f.decimal_point) *--end = point_character;
    end -= integer_length;
    if (x > 0) {
        write_digits_back(integer, x, end);
    } else if (integer_length > 0) {
        *end = '0';
    }
    // The fill, a few characters, stored one at a time from the right. As
    // std::fill, or with the character held in a local, the compiler made it
    // a call of the library's memset, which costs more than these stores.
    for (char* p = end; p != begin + overflow;) *--p = fill_;
    if (overflow != 0) *begin = overflow_mark;
}

}  // namespace xtaldiv
