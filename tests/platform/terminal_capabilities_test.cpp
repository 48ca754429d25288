#include "platform/posix/terminal_capabilities.h"

#include <gtest/gtest.h>

namespace xtaldiv {
namespace {

// The terminal database of the system: xterm-256color has bce, screen and
// vt100 have not; a type without an entry, or none, counts as without.
TEST(TerminalCapabilities, BackColourEraseFromTheTerminalDatabase) {
    struct Case {
        const char* term;
        bool bce;
    };
    const Case cases[] = {
        {"xterm-256color", true}, {"screen", false},  {"vt100", false},
        {"no-such-terminal-type", false}, {"", false}, {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_terminal_capabilities(c.term).back_colour_erase, c.bce) << (c.term ? c.term : "(unset)");
    }
}

}  // namespace
}  // namespace xtaldiv
