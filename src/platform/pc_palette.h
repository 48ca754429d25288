// The PC's 16 text colours (the CGA/VGA palette) as RGB values, and the
// colour of the fixed 256-colour terminal set that comes nearest to each.
// Colour numbers are the PC's: bit 0 blue, bit 1 green, bit 2 red, bit 3
// bright; 6 is brown (170, 85, 0), not dark yellow.
#pragma once
#include <cstdint>

namespace xtaldiv {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// PC colour 0-15 (only the low four bits are used).
Rgb pc_colour_rgb(int pc);

// The index 16-255 of the 256-colour set whose colour is nearest to PC
// colour `pc` (least squared RGB distance; 7 -> 248, 15 -> 231, 0 -> 16).
// The set: 16-231 the 6 x 6 x 6 cube with the levels 0, 95, 135, 175, 215,
// 255; 232-255 the grey ramp 8, 18, ..., 238. Indices 0-15 are never used:
// the terminal's theme decides them.
int nearest_indexed_colour(int pc);

}  // namespace xtaldiv
