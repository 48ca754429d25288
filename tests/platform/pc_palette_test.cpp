#include "platform/pc_palette.h"

#include <gtest/gtest.h>

namespace xtaldiv {
namespace {

struct PaletteEntry {
    Rgb rgb;
    int nearest;  // worked out by hand from the cube levels and the grey ramp
};

// Every PC colour: its RGB value and its nearest colour of the 256-colour set.
constexpr PaletteEntry palette[16] = {
    {{0, 0, 0}, 16},         // black: cube 0,0,0
    {{0, 0, 170}, 19},       // blue: cube 0,0,175
    {{0, 170, 0}, 34},       // green
    {{0, 170, 170}, 37},     // cyan
    {{170, 0, 0}, 124},      // red
    {{170, 0, 170}, 127},    // magenta
    {{170, 85, 0}, 130},     // brown: cube 175,95,0
    {{170, 170, 170}, 248},  // light grey: ramp 168, nearer than cube 175
    {{85, 85, 85}, 240},     // dark grey: ramp 88
    {{85, 85, 255}, 63},     // bright blue: cube 95,95,255
    {{85, 255, 85}, 83},     // bright green
    {{85, 255, 255}, 87},    // bright cyan
    {{255, 85, 85}, 203},    // bright red
    {{255, 85, 255}, 207},   // bright magenta
    {{255, 255, 85}, 227},   // yellow
    {{255, 255, 255}, 231},  // white: cube 255,255,255 (the ramp ends at 238)
};

TEST(PcPalette, EveryColourAndItsNearestIndexedColour) {
    for (int pc = 0; pc < 16; ++pc) {
        SCOPED_TRACE(pc);
        const Rgb rgb = pc_colour_rgb(pc);
        EXPECT_EQ(rgb, palette[pc].rgb);
        EXPECT_EQ(nearest_indexed_colour(pc), palette[pc].nearest);
    }
}

}  // namespace
}  // namespace xtaldiv
