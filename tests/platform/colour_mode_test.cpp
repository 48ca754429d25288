#include "platform/colour_mode.h"

#include <gtest/gtest.h>

namespace xtaldiv {
namespace {

struct ModeCase {
    const char* no_color;
    const char* forced;
    const char* colorterm;
    int terminfo_colours;
    ColourMode want;
};

constexpr ColourMode truec = ColourMode::true_colour;
constexpr ColourMode i256 = ColourMode::indexed256;
constexpr ColourMode b16 = ColourMode::basic16;
constexpr ColourMode mono = ColourMode::monochrome;

TEST(ColourModeChoice, FromTheEnvironmentAndTheTerminfoColours) {
    const ModeCase cases[] = {
        // The terminal's own word: COLORTERM first, then terminfo's colours.
        {nullptr, nullptr, nullptr, 8, b16},   // xterm, linux, screen
        {nullptr, nullptr, nullptr, -1, b16},  // no entry, or no colours named
        {nullptr, nullptr, nullptr, 0, b16},
        {nullptr, nullptr, nullptr, 88, b16},
        {nullptr, nullptr, nullptr, 255, b16},
        {nullptr, nullptr, nullptr, 256, i256},        // xterm-256color, tmux-256color
        {nullptr, nullptr, nullptr, 0x1000000, i256},  // a direct-colour entry without COLORTERM
        {nullptr, nullptr, "truecolor", 8, truec},
        {nullptr, nullptr, "24bit", 256, truec},
        {nullptr, nullptr, "TrueColor", 256, i256},  // the exact words only
        {nullptr, nullptr, "yes", 8, b16},
        {nullptr, nullptr, "", 256, i256},
        // XTALDIV_COLORS forces one of its three values; any other is absent.
        {nullptr, "16", "truecolor", 256, b16},
        {nullptr, "256", nullptr, 8, i256},
        {nullptr, "truecolor", nullptr, -1, truec},
        {nullptr, "24bit", nullptr, 8, b16},
        {nullptr, "256 ", "truecolor", 8, truec},
        {nullptr, "", nullptr, 256, i256},
        // NO_COLOR set and not empty wins over everything.
        {"1", nullptr, "truecolor", 256, mono},
        {"0", "truecolor", nullptr, 256, mono},
        {" ", "16", nullptr, 8, mono},
        {"", nullptr, nullptr, 256, i256},
        {"", "truecolor", nullptr, 8, truec},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "NO_COLOR " << (c.no_color ? c.no_color : "(unset)") << ", XTALDIV_COLORS "
                     << (c.forced ? c.forced : "(unset)") << ", COLORTERM " << (c.colorterm ? c.colorterm : "(unset)")
                     << ", colors " << c.terminfo_colours);
        EXPECT_EQ(choose_colour_mode(ColourEnvironment{c.no_color, c.forced, c.colorterm}, c.terminfo_colours), c.want);
    }
}

}  // namespace
}  // namespace xtaldiv
