// The SGR parameters that select one PC colour as the foreground or the
// background, in each colour mode that shows colours:
//   basic16     foreground 30-37 / 90-97, background 40-47 (the terminal's
//               order: red 1 and blue 4, where the PC has blue 1, red 4)
//   indexed256  38;5;N / 48;5;N, N the nearest colour of 16-255
//   true_colour 38;2;R;G;B / 48;2;R;G;B, the PC's own RGB value
#pragma once
#include "platform/colour_mode.h"
#include "platform/output_buffer.h"

namespace xtaldiv {

enum class ColourLayer { foreground, background };

// Appends the parameters for PC colour `pc` (foreground 0-15, background
// 0-7) to `out`, without a separator before or after. Nothing in
// monochrome.
void append_sgr_colour(OutputBuffer& out, ColourMode mode, ColourLayer layer, int pc);

}  // namespace xtaldiv
