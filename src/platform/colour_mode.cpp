/*
 * Picks a colour mode by testing the settings in falling priority, returning at the first match;
 * the environment is read in a separate function, so the choice depends on its arguments alone.
 */
#include "platform/colour_mode.h"

#include <cstdlib>
#include <cstring>

namespace xtaldiv {

namespace {

// An unset variable is null, which strcmp must not be given; the match is exact, so "TrueColor"
// fails.
bool is(const char* value, const char* wanted) { return value != nullptr && std::strcmp(value, wanted) == 0; }

}  // namespace

ColourMode choose_colour_mode(const ColourEnvironment& environment, int terminfo_colours) {
    if (environment.no_color != nullptr && *environment.no_color != '\0') return ColourMode::monochrome;
    // An unlisted value such as "8" falls through to COLORTERM.
    if (is(environment.forced, "truecolor")) return ColourMode::true_colour;
    if (is(environment.forced, "256")) return ColourMode::indexed256;
    if (is(environment.forced, "16")) return ColourMode::basic16;
    if (is(environment.colorterm, "truecolor") || is(environment.colorterm, "24bit")) return ColourMode::true_colour;
    return terminfo_colours >= 256 ? ColourMode::indexed256 : ColourMode::basic16;
}

ColourMode colour_mode_of_process(int terminfo_colours) {
    // The pointers stay owned by the environment and are not kept after the call.
    const ColourEnvironment environment{std::getenv("NO_COLOR"), std::getenv("XTALDIV_COLORS"),
                                        std::getenv("COLORTERM")};
    return choose_colour_mode(environment, terminfo_colours);
}

}  // namespace xtaldiv
