/*
 * Turns a PC colour number into SGR parameters for the chosen mode, masking it to the layer's
 * range first. Only basic16 needs the red and blue bits swapped; the other modes look the colour
 * up by its PC number.
 */
#include "platform/sgr_colour.h"

#include "platform/pc_palette.h"

namespace xtaldiv {

namespace {

// PC colour number (bit 0 blue, bit 2 red) to SGR colour number (bit 0
// red, bit 2 blue).
constexpr int sgr_order(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

}  // namespace

void append_sgr_colour(OutputBuffer& out, ColourMode mode, ColourLayer layer, int pc) {
    const bool foreground = layer == ColourLayer::foreground;
    pc &= foreground ? 15 : 7;
    switch (mode) {
        case ColourMode::basic16:
            // Foreground 12 is bright red: 90 plus sgr_order(4), which is 1, gives 91. Background
            // 1 is blue: 40 plus 4 gives 44.
            append_number(out, (foreground ? (pc < 8 ? 30 : 90) : 40) + sgr_order(pc & 7));
            return;
        case ColourMode::indexed256:
            out += foreground ? "38;5;" : "48;5;";
            append_number(out, nearest_indexed_colour(pc));
            return;
        case ColourMode::true_colour: {
            const Rgb rgb = pc_colour_rgb(pc);
            out += foreground ? "38;2;" : "48;2;";
            append_number(out, rgb.red);
            out += ';';
            append_number(out, rgb.green);
            out += ';';
            append_number(out, rgb.blue);
            return;
        }
        case ColourMode::monochrome: return;
    }
}

}  // namespace xtaldiv
