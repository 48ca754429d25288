// Laying out one numeric field with a value's decimal digits: the fixed form
// (rounding, grouping, sign, currency, fill) and the exponent form, with the
// field widened and marked with "%" when the value does not fit.
#pragma once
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

// Writes the printed field: the field's width after any widening, preceded
// by the overflow mark when it was widened for its value.
void lay_out_field(const NumericField& field, const ScaledDecimal& digits, FieldDestination& out);

}  // namespace xtaldiv
