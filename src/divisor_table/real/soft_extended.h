// Software extended arithmetic: sign / exp / sig, denormals, correct rounding
// to nearest even at 64 bits, IEEE masked responses. Integer code only.
// Every operation reports the exceptions it met in `flags` (accumulated).
#pragma once
#include <cstdint>

#include "divisor_table/real/arithmetic.h"
#include "divisor_table/real/extended.h"

namespace xtaldiv::soft {

Extended add(Extended a, Extended b, ExceptionFlags& flags);
Extended subtract(Extended a, Extended b, ExceptionFlags& flags);
Extended multiply(Extended a, Extended b, ExceptionFlags& flags);
Extended divide(Extended a, Extended b, ExceptionFlags& flags);
Extended round_to_integer(Extended a, ExceptionFlags& flags);
// Masked responses: overflow gives infinity, NaN gives the quiet NaN.
std::uint32_t store_single(Extended a, ExceptionFlags& flags);
// Out of range (and NaN, infinity) is invalid and gives -32768.
std::int16_t store_int16(Extended a, ExceptionFlags& flags);

}  // namespace xtaldiv::soft
