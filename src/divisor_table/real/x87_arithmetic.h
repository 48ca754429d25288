// The same operations as soft_extended.h, carried out by the x87 unit, one
// instruction each. Only usable where coprocessor_present() is true. The
// flags are read from the x87 status word, whose fault flags reset() and
// every operation leave clear; nothing else in the program uses the x87.
#pragma once
#include <cstdint>

#include "divisor_table/real/arithmetic.h"
#include "divisor_table/real/extended.h"

namespace xtaldiv::x87 {

Extended add(Extended a, Extended b, ExceptionFlags& flags);
Extended subtract(Extended a, Extended b, ExceptionFlags& flags);
Extended multiply(Extended a, Extended b, ExceptionFlags& flags);
Extended divide(Extended a, Extended b, ExceptionFlags& flags);
Extended round_to_integer(Extended a, ExceptionFlags& flags);
std::uint32_t store_single(Extended a, ExceptionFlags& flags);
std::int16_t store_int16(Extended a, ExceptionFlags& flags);
// Establishes the x87 settings: extended precision, nearest even, every
// exception masked in the hardware, flags clear (control and status words only).
void reset();

}  // namespace xtaldiv::x87
