// The five start-up options, read from the process environment.
#pragma once
#include <string_view>

#include "divisor_table/real/arithmetic.h"

namespace xtaldiv {

enum class OptionValue { yes, no, absent };

// Scans the NAME=value entries in order (an empty entry or the end stops the
// scan). An entry matches when it begins with `name` exactly and the byte
// after it is "=", a space or the end; the first match decides. Its one value
// character after the "=" or space, folded to upper case: T/Y yes, F/N no,
// anything else absent.
OptionValue read_option(const char* const* environment, std::string_view name);

// "87": no -> software; yes or absent -> the coprocessor where there is one.
ArithmeticPath arithmetic_path_for(OptionValue coprocessor_option);

}  // namespace xtaldiv
