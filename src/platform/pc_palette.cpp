/*
 * Answers both colour questions by table lookup; the table of nearest indices is filled at compile
 * time by measuring each PC colour against indices 16 to 255, so no search runs later.
 */
#include "platform/pc_palette.h"

#include <array>

namespace xtaldiv {

namespace {

constexpr std::array<Rgb, 16> pc_palette{{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

constexpr std::array<std::uint8_t, 6> cube_levels{0, 95, 135, 175, 215, 255};

// `index` must be 16 to 255: a smaller one makes `cube` negative and reads outside the levels.
constexpr Rgb indexed(int index) {
    if (index >= 232) {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    // The offset is a three-digit number in base 6, red first: index 110 gives 94, digits 2, 3, 4,
    // so (135, 175, 215).
    const int cube = index - 16;
    return {cube_levels[static_cast<std::size_t>(cube / 36)], cube_levels[static_cast<std::size_t>(cube / 6 % 6)],
            cube_levels[static_cast<std::size_t>(cube % 6)]};
}

constexpr int distance(Rgb a, Rgb b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

constexpr int nearest(Rgb colour) {
    int best = 16;
    for (int index = 17; index < 256; ++index) {
        // A tie keeps the lower index. For PC colour 7, grey 168 (index 248) at distance 12 beats
        // the cube's grey 175 at 75.
        if (distance(indexed(index), colour) < distance(indexed(best), colour)) best = index;
    }
    return best;
}

// Worked out once, at compile time.
constexpr std::array<std::uint8_t, 16> nearest_of_pc = [] {
    std::array<std::uint8_t, 16> table{};
    for (std::size_t pc = 0; pc < table.size(); ++pc) table[pc] = static_cast<std::uint8_t>(nearest(pc_palette[pc]));
    return table;
}();

}  // namespace

Rgb pc_colour_rgb(int pc) { return pc_palette[static_cast<std::size_t>(pc & 15)]; }

int nearest_indexed_colour(int pc) { return nearest_of_pc[static_cast<std::size_t>(pc & 15)]; }

}  // namespace xtaldiv
