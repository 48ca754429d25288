// SGR (select graphic rendition) for the PC's text attributes: the state the
// terminal is in as far as the program set it, and the shortest sequence
// from there to a cell's attribute. Only what differs is sent; the state is
// forgotten where the terminal may have changed behind the program's back,
// and the next sequence then starts with a reset and gives everything.
//
//   colour      foreground 0-7 SGR 30-37, 8-15 SGR 90-97; background 0-7
//               SGR 40-47 (the PC numbers, blue 1 and red 4, in the
//               terminal's order, red 1 and blue 4); blink 5, off 25
//   monochrome  (NO_COLOR) no colour at all: foreground 8-15 bold (1, off
//               22), blink 5 / 25
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace xtaldiv {

enum class ColourMode { colour, monochrome };

// monochrome when the NO_COLOR variable is set and not empty.
ColourMode colour_mode_from_environment(const char* no_color);

class SgrEncoder {
public:
    explicit SgrEncoder(ColourMode mode = ColourMode::colour) : mode_(mode) {}

    ColourMode mode() const { return mode_; }
    // What the terminal is made to show for `attr`: without colours only
    // the bright bit and blink remain.
    std::uint8_t look(std::uint8_t attr) const;
    // Appends to `out` the sequence that puts `attr` in force; nothing when
    // it is in force already.
    void set(std::uint8_t attr, std::string& out);
    // The look in force, when known.
    std::optional<std::uint8_t> in_force() const { return in_force_; }
    // The terminal's state is not known any more.
    void forget() { in_force_.reset(); }

private:
    ColourMode mode_;
    std::optional<std::uint8_t> in_force_;
};

}  // namespace xtaldiv
