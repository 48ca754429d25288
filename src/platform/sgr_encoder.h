// SGR (select graphic rendition) for the PC's text attributes: the state the
// terminal is in as far as the program set it, and the shortest sequence
// from there to a cell's attribute. Only what differs is sent; the state is
// forgotten where the terminal may have changed behind the program's back,
// and the next sequence then starts with a reset and gives everything.
//
//   colours     foreground and background as the colour mode gives them
//               (sgr_colour.h); blink 5, off 25; in the 16-colour mode
//               foreground 8-15 also bold (1, off 22)
//   monochrome  (NO_COLOR) no colour at all: foreground 8-15 bold (1, off
//               22), blink 5 / 25
#pragma once
#include <cstdint>
#include <optional>
#include "platform/colour_mode.h"
#include "platform/output_buffer.h"

namespace xtaldiv {

class SgrEncoder {
public:
    explicit SgrEncoder(ColourMode mode = ColourMode::basic16) : mode_(mode) {}

    ColourMode mode() const { return mode_; }
    // What the terminal is made to show for `attr`: without colours only
    // the bright bit and blink remain.
    std::uint8_t look(std::uint8_t attr) const {
        return mode_ == ColourMode::monochrome ? static_cast<std::uint8_t>(attr & 0x88) : attr;  // bright, blink
    }
    // Appends to `out` the sequence that puts `attr` in force; nothing when
    // it is in force already.
    void set(std::uint8_t attr, OutputBuffer& out) {
        if (in_force_ != look(attr)) change(look(attr), out);
    }
    // The look in force, when known.
    std::optional<std::uint8_t> in_force() const { return in_force_; }
    // The terminal's state is not known any more.
    void forget() { in_force_.reset(); }

private:
    void change(std::uint8_t to, OutputBuffer& out);

    ColourMode mode_;
    std::optional<std::uint8_t> in_force_;
};

}  // namespace xtaldiv
