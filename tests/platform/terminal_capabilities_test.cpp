#include "platform/posix/terminal_capabilities.h"

#include <gtest/gtest.h>

namespace xtaldiv {
namespace {

// The terminal database of the system: xterm-256color has bce, screen and
// vt100 have not; a type without an entry, or none, counts as without.
// Colours: 256 for the -256color entries, 8 for xterm and linux, none named
// for vt100.
TEST(TerminalCapabilities, BackColourEraseAndColoursFromTheTerminalDatabase) {
    struct Case {
        const char* term;
        bool bce;
        int colours;
    };
    const Case cases[] = {
        {"xterm-256color", true, 256}, {"screen-256color", false, 256}, {"tmux-256color", false, 256},
        {"xterm", true, 8},            {"linux", true, 8},              {"screen", false, 8},
        {"vt100", false, -1},          {"no-such-terminal-type", false, -1}, {"", false, -1},
        {nullptr, false, -1},
    };
    for (const auto& c : cases) {
        const TerminalCapabilities got = read_terminal_capabilities(c.term);
        EXPECT_EQ(got.back_colour_erase, c.bce) << (c.term ? c.term : "(unset)");
        EXPECT_EQ(got.colours, c.colours) << (c.term ? c.term : "(unset)");
    }
}

}  // namespace
}  // namespace xtaldiv
