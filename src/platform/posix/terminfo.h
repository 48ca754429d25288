// What the system's terminal database (terminfo, its compiled entries read
// by the program itself) says about the terminal named by TERM, read once
// at start. A TERM without an entry (or no database at all) gives the
// defaults: no capability assumed.
#pragma once
#include "platform/terminal_capabilities.h"

namespace xtaldiv {

// Where entries are looked for: the values of TERMINFO, HOME and
// TERMINFO_DIRS (nullptr: unset).
struct TerminfoPlaces {
    const char* terminfo = nullptr;
    const char* home = nullptr;
    const char* terminfo_dirs = nullptr;
};

// The places this process's environment names.
TerminfoPlaces terminfo_places_of_process();

// The capabilities of terminal type `term` (nullptr or empty: none known).
// The directories searched, in turn: TERMINFO alone if set; else
// HOME/.terminfo, each of TERMINFO_DIRS (an empty one: the system's), then
// the system's /etc/terminfo, /lib/terminfo and /usr/share/terminfo; in
// each, the entry as FIRST-CHARACTER/NAME or as HEX-OF-IT/NAME. The first
// whole entry found counts. No memory is allocated: an entry is read into a
// fixed buffer, and one larger than it counts as none.
TerminalCapabilities read_terminal_capabilities(const char* term, const TerminfoPlaces& places);
// The same, in the places of this process.
TerminalCapabilities read_terminal_capabilities(const char* term);

}  // namespace xtaldiv
