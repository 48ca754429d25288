// What the terminal display may rely on about the terminal, decided once at
// start: on POSIX from the terminal database (posix/terminfo.h), on Windows
// from what the console's virtual-terminal output has. The defaults assume
// no capability.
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

}  // namespace xtaldiv
