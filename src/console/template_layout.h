// Laying out one numeric field with a value's decimal digits: the fixed form
// (rounding, grouping, sign, currency, fill) and the exponent form, with the
// field widened and marked with "%" when the value does not fit.
#pragma once
#include <array>
#include <cstddef>

#include "console/decimal_digits.h"
#include "console/template_field.h"

namespace xtaldiv {

inline constexpr char fill_character = '*';
inline constexpr char currency_character = '$';
inline constexpr char separator_character = ',';
inline constexpr char point_character = '.';
inline constexpr char overflow_mark = '%';

// Where a laid-out field's characters go: asked once for room for all of
// them, when their number is known.
class FieldDestination {
public:
    virtual char* room(std::size_t width) = 0;

protected:
    FieldDestination() = default;
    FieldDestination(const FieldDestination&) = default;
    FieldDestination& operator=(const FieldDestination&) = default;
    ~FieldDestination() = default;
};

// A field with what its layout takes from the field alone (the signs, the
// positions left for digits, the fixed characters), worked out once.
class FieldLayout {
public:
    explicit FieldLayout(const NumericField& field);

    // Writes the printed field: the field's width after any widening,
    // preceded by the overflow mark when it was widened for its value.
    void lay_out(const ScaledDecimal& digits, FieldDestination& out) const;

    // What depends on the value's sign.
    struct BySign {
        char leading_sign = 0;   // 0: none
        char trailing_sign = 0;  // 0: none
        int positions = 0;       // integer positions left for digits
        bool widened = false;    // by one, for a sign with no position left
        int fixed_characters = 0;
    };

private:
    NumericField field_;
    std::array<BySign, 2> by_sign_;  // positive, negative
};

}  // namespace xtaldiv
