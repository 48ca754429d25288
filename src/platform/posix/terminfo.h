// What the system's terminal database (terminfo, through libtinfo) says
// about the terminal named by TERM, read once at start. A TERM without an
// entry (or no database at all) gives the defaults: no capability assumed.
#pragma once
#include "platform/terminal_capabilities.h"

namespace xtaldiv {

// The capabilities of terminal type `term` (nullptr or empty: none known).
// `fd` is the terminal's descriptor, or -1. The entry is read in a child
// process; one that ends without an answer (libtinfo ends the process when
// memory runs out) throws std::bad_alloc.
TerminalCapabilities read_terminal_capabilities(const char* term, int fd = -1);

}  // namespace xtaldiv
