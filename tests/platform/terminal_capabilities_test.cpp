#include "platform/posix/terminfo.h"

#include <gtest/gtest.h>

namespace xtaldiv {
namespace {

// The terminal database of the system: xterm-256color has bce, screen and
// vt100 have not; a type without an entry, or none, counts as without.
// ECH as ESC [ n X: xterm's and linux's entries; rxvt's has bce but no ech.
// Colours: 256 for the -256color entries, 8 for xterm and linux, none named
// for vt100.
TEST(TerminalCapabilities, BackColourEraseAndColoursFromTheTerminalDatabase) {
    struct Case {
        const char* term;
        bool bce;
        int colours;
        bool ech;
    };
    const Case cases[] = {
        {"xterm-256color", true, 256, true},
        {"screen-256color", false, 256, false},
        {"tmux-256color", false, 256, false},
        {"xterm", true, 8, true},
        {"linux", true, 8, true},
        {"rxvt", true, 8, false},
        {"screen", false, 8, false},
        {"vt100", false, -1, false},
        {"no-such-terminal-type", false, -1, false},
        {"", false, -1, false},
        {nullptr, false, -1, false},
    };
    for (const auto& c : cases) {
        const TerminalCapabilities got = read_terminal_capabilities(c.term);
        EXPECT_EQ(got.back_colour_erase, c.bce) << (c.term ? c.term : "(unset)");
        EXPECT_EQ(got.colours, c.colours) << (c.term ? c.term : "(unset)");
        EXPECT_EQ(got.erase_characters, c.ech) << (c.term ? c.term : "(unset)");
    }
}

}  // namespace
}  // namespace xtaldiv
