// What the system's terminal database (terminfo, through libtinfo) says
// about the terminal named by TERM, read once at start. A TERM without an
// entry (or no database at all) gives the defaults: no capability assumed.
#pragma once

namespace xtaldiv {

struct TerminalCapabilities {
    // bce: erasing, and the blank row a line feed scrolls in, take the
    // background colour in force.
    bool back_colour_erase = false;
    // ech is ESC [ n X: n cells from the cursor erased, the cursor staying.
    bool erase_characters = false;
    // colors: how many colours the terminal can show at once; -1 when the
    // entry names none.
    int colours = -1;
    // am and xenl: the terminal wraps, but a glyph in the last column only
    // leaves the wrap pending until the next glyph, and any cursor motion
    // cancels it.
    bool deferred_wrap = false;
};

// The capabilities of terminal type `term` (nullptr or empty: none known).
// `fd` is the terminal's descriptor, or -1. The entry is read in a child
// process; one that ends without an answer (libtinfo ends the process when
// memory runs out) throws std::bad_alloc.
TerminalCapabilities read_terminal_capabilities(const char* term, int fd = -1);

}  // namespace xtaldiv
