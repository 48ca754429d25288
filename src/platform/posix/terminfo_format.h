// The compiled form of a terminfo entry (term(5)): the capabilities the
// display uses, taken from the bytes of one entry's file.
#pragma once
#include <cstddef>
#include <optional>

#include "platform/terminal_capabilities.h"

namespace xtaldiv {

// The capabilities in the compiled entry `bytes` (16-bit or 32-bit
// numbers); nullopt when the bytes are not a whole entry (another magic, a
// negative count, sections that run past the end). A hardcopy or generic
// type's entry gives the defaults.
std::optional<TerminalCapabilities> parse_terminfo_entry(const unsigned char* bytes, std::size_t size);

}  // namespace xtaldiv
