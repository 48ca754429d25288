/*
 * Checks append_sgr_colour against one table that pairs a colour mode, a layer and a PC colour
 * number with the text wanted. Each row gets its own buffer holding one byte, and the whole buffer
 * is compared after the call. That way bytes lost in front of the parameters are noticed as well
 * as wrong parameters.
 */
#include "platform/sgr_colour.h"

#include <gtest/gtest.h>

namespace xtaldiv {
namespace {

struct SgrColourCase {
    ColourMode mode;
    ColourLayer layer;
    int pc;
    // Bare parameters, without the escape introducer or the closing m; empty where the mode emits
    // no colour.
    const char* want;
};

constexpr ColourLayer fg = ColourLayer::foreground;
constexpr ColourLayer bg = ColourLayer::background;

TEST(SgrColour, ParametersOfEachMode) {
    // In basic16, PC colour 1 (blue) is the terminal's 4, so it gives 30 + 4 = 34 in front and 40
    // + 4 = 44 behind. Colour 9 is its bright form and counts from 90: 94.
    const SgrColourCase cases[] = {
        // The terminal's own 16 colours, red and blue swapped into its order.
        {ColourMode::basic16, fg, 0, "30"},
        {ColourMode::basic16, fg, 1, "34"},
        {ColourMode::basic16, fg, 4, "31"},
        {ColourMode::basic16, fg, 6, "33"},
        {ColourMode::basic16, fg, 7, "37"},
        {ColourMode::basic16, fg, 8, "90"},
        {ColourMode::basic16, fg, 9, "94"},
        {ColourMode::basic16, fg, 15, "97"},
        {ColourMode::basic16, bg, 0, "40"},
        {ColourMode::basic16, bg, 1, "44"},
        {ColourMode::basic16, bg, 3, "46"},
        {ColourMode::basic16, bg, 7, "47"},
        // The nearest of 16-255, never the theme's 0-15.
        {ColourMode::indexed256, fg, 7, "38;5;248"},
        {ColourMode::indexed256, fg, 15, "38;5;231"},
        {ColourMode::indexed256, fg, 0, "38;5;16"},
        {ColourMode::indexed256, fg, 6, "38;5;130"},
        {ColourMode::indexed256, bg, 0, "48;5;16"},
        {ColourMode::indexed256, bg, 4, "48;5;124"},
        // The PC's own values.
        {ColourMode::true_colour, fg, 7, "38;2;170;170;170"},
        {ColourMode::true_colour, fg, 15, "38;2;255;255;255"},
        {ColourMode::true_colour, fg, 6, "38;2;170;85;0"},
        {ColourMode::true_colour, bg, 0, "48;2;0;0;0"},
        {ColourMode::true_colour, bg, 1, "48;2;0;0;170"},
        {ColourMode::monochrome, fg, 15, ""},
        {ColourMode::monochrome, bg, 0, ""},
    };
    for (const SgrColourCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " layer "
                                          << static_cast<int>(c.layer) << " colour " << c.pc);
        OutputBuffer out{64};
        // Makes a call that overwrites or clears the buffer, instead of appending, fail.
        out += 'x';
        append_sgr_colour(out, c.mode, c.layer, c.pc);
        EXPECT_EQ(out.view(), std::string("x") + c.want);
    }
}

}  // namespace
}  // namespace xtaldiv
