// Laying out one numeric field with a value's decimal digits: the fixed form
// (rounding, grouping, sign, currency, fill) and the exponent form, with the
// field widened and marked with "%" when the value does not fit.
#pragma once
#include <string>

#include "console/decimal_digits.h"
#include "console/template_field.h"

namespace xtaldiv {

inline constexpr char fill_character = '*';
inline constexpr char currency_character = '$';
inline constexpr char separator_character = ',';
inline constexpr char point_character = '.';
inline constexpr char overflow_mark = '%';

// Appends the printed field to `out`: the field's width after any widening,
// preceded by the overflow mark when it was widened for its value.
void lay_out_field(const NumericField& field, const DecimalDigits& digits, std::string& out);

}  // namespace xtaldiv
