// How the terminal display shows the PC's colours, decided once at start
// from the environment and the terminal's entry in the terminfo database.
#pragma once

namespace xtaldiv {

// true_colour: every colour as its PC RGB value (SGR 38;2 / 48;2).
// indexed256: the nearest colour of the fixed 256-colour set (SGR 38;5 /
//   48;5, indices 16-255 only).
// basic16: the 16 SGR colours (30-37, 90-97, 40-47), as the theme shows them.
// monochrome: no colour at all; foreground 8 to 15 bold.
enum class ColourMode { true_colour, indexed256, basic16, monochrome };

// The variables that decide, each null when unset.
struct ColourEnvironment {
    const char* no_color = nullptr;   // NO_COLOR
    const char* forced = nullptr;     // XTALDIV_COLORS: "16", "256" or "truecolor"
    const char* colorterm = nullptr;  // COLORTERM
};

// NO_COLOR set and not empty: monochrome. Else XTALDIV_COLORS when it holds
// one of its three values. Else COLORTERM "truecolor" or "24bit": true
// colour; else `terminfo_colours` (the `colors` number, negative when
// unknown) of 256 or more: indexed256; else basic16.
ColourMode choose_colour_mode(const ColourEnvironment& environment, int terminfo_colours);

// The mode for this process: its three variables and `terminfo_colours`.
ColourMode colour_mode_of_process(int terminfo_colours);

}  // namespace xtaldiv
