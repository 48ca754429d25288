/*
 * Builds the escape sequence that takes the terminal from the look in force to a new one. Two
 * parameter lists compete: one starts with a reset and states the whole look, the other names just
 * the changes. The second needs a known look to start from. Whichever is sent, the new look is
 * recorded as the base for the next change.
 */
#include "platform/posix/sgr_encoder.h"

#include <charconv>

#include "platform/posix/sgr_colour.h"

namespace xtaldiv {

namespace {

constexpr std::uint8_t bright = 0x08;
constexpr std::uint8_t blinking = 0x80;

// SGR parameters separated by ';'.
class Parameters {
public:
    void add(int value) {
        separate();
        char digits[4];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        text_.append(digits, result.ptr);
    }
    void add_colour(ColourMode mode, ColourLayer layer, int pc) {
        separate();
        append_sgr_colour(text_, mode, layer, pc);
    }
    const std::string& text() const { return text_; }

private:
    void separate() {
        if (!text_.empty()) text_ += ';';
    }
    std::string text_;
};

void add_foreground(Parameters& p, ColourMode mode, std::uint8_t look) {
    p.add_colour(mode, ColourLayer::foreground, look & 0x0F);
}

void add_background(Parameters& p, ColourMode mode, std::uint8_t look) {
    // Three bits only: bit 7 of the look is blink, not a bright background.
    p.add_colour(mode, ColourLayer::background, (look >> 4) & 0x07);
}

// Everything about `look`, after a reset.
Parameters whole(ColourMode mode, std::uint8_t look) {
    Parameters p;
    p.add(0);
    if (mode != ColourMode::monochrome) {
        add_foreground(p, mode, look);
        add_background(p, mode, look);
    } else if (look & bright) {
        p.add(1);
    }
    if (look & blinking) p.add(5);
    return p;
}

// Only what differs between `from` and `to`.
Parameters difference(ColourMode mode, std::uint8_t from, std::uint8_t to) {
    Parameters p;
    if (mode != ColourMode::monochrome) {
        if ((from & 0x0F) != (to & 0x0F)) add_foreground(p, mode, to);
        if ((from & 0x70) != (to & 0x70)) add_background(p, mode, to);
    } else if ((from & bright) != (to & bright)) {
        p.add(to & bright ? 1 : 22);
    }
    if ((from & blinking) != (to & blinking)) p.add(to & blinking ? 5 : 25);
    return p;
}

}  // namespace

// `to` must differ from the look in force in a bit the mode shows: otherwise the difference is
// empty and goes out as ESC [ m, which is a full reset.
void SgrEncoder::change(std::uint8_t to, std::string& out) {
    Parameters p = whole(mode_, to);
    if (in_force_) {
        Parameters shorter = difference(mode_, *in_force_, to);
        // In monochrome, 0x08 to 0x00 compares "0" with "22", so the reset is sent; equal lengths
        // also keep the reset.
        if (shorter.text().size() < p.text().size()) p = shorter;
    }
    in_force_ = to;
    out += "\x1b[";
    out += p.text();
    out += 'm';
}

}  // namespace xtaldiv
