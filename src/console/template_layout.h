// Laying out one numeric field with a value's decimal digits: the fixed form
// (rounding, grouping, sign, currency, fill) and the exponent form, with the
// field widened and marked with "%" when the value does not fit.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "console/decimal_digits.h"
#include "console/template_field.h"

namespace xtaldiv {

inline constexpr char fill_character = '*';
inline constexpr char currency_character = '$';
inline constexpr char separator_character = ',';
inline constexpr char point_character = '.';
inline constexpr char overflow_mark = '%';

// A text with room for one field: `width` characters from `at` on. A field
// of that width is written into the room; one of another width resizes it.
class FieldText {
public:
    FieldText(std::string text, std::size_t at, std::size_t width) : text_(std::move(text)), at_(at), width_(width) {}

    const std::string& text() const { return text_; }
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
    void lay_out(const ScaledDecimal& digits, FieldText& out) const;

    // What depends on the value's sign.
    struct BySign {
        char leading_sign = 0;   // 0: none
        char trailing_sign = 0;  // 0: none
        int positions = 0;       // integer positions left for digits
        bool widened = false;    // by one, for a sign with no position left
        bool plain = false;      // fixed form; no sign character, currency or grouping
        int fixed_characters = 0;
    };

private:
    NumericField field_;
    char fill_;
    std::array<BySign, 2> by_sign_;  // positive, negative
};

}  // namespace xtaldiv
