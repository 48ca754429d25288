#include "platform/posix/sgr_encoder.h"

#include <charconv>

namespace xtaldiv {

namespace {

constexpr std::uint8_t bright = 0x08;
constexpr std::uint8_t blinking = 0x80;

// PC colour number (bit 0 blue, bit 2 red) to terminal colour number (bit 0
// red, bit 2 blue).
constexpr int terminal_colour(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// SGR parameters separated by ';'.
class Parameters {
public:
    void add(int value) {
        if (!text_.empty()) text_ += ';';
        char digits[4];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        text_.append(digits, result.ptr);
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

int foreground_parameter(std::uint8_t look) {
    const int foreground = look & 0x0F;
    return (foreground < 8 ? 30 : 90) + terminal_colour(foreground & 7);
}

int background_parameter(std::uint8_t look) { return 40 + terminal_colour((look >> 4) & 7); }

// Everything about `look`, after a reset.
Parameters whole(ColourMode mode, std::uint8_t look) {
    Parameters p;
    p.add(0);
    if (mode == ColourMode::colour) {
        p.add(foreground_parameter(look));
        p.add(background_parameter(look));
    } else if (look & bright) {
        p.add(1);
    }
    if (look & blinking) p.add(5);
    return p;
}

// Only what differs between `from` and `to`.
Parameters difference(ColourMode mode, std::uint8_t from, std::uint8_t to) {
    Parameters p;
    if (mode == ColourMode::colour) {
        if ((from & 0x0F) != (to & 0x0F)) p.add(foreground_parameter(to));
        if ((from & 0x70) != (to & 0x70)) p.add(background_parameter(to));
    } else if ((from & bright) != (to & bright)) {
        p.add(to & bright ? 1 : 22);
    }
    if ((from & blinking) != (to & blinking)) p.add(to & blinking ? 5 : 25);
    return p;
}

}  // namespace

ColourMode colour_mode_from_environment(const char* no_color) {
    return no_color != nullptr && *no_color != '\0' ? ColourMode::monochrome : ColourMode::colour;
}

std::uint8_t SgrEncoder::look(std::uint8_t attr) const {
    return mode_ == ColourMode::monochrome ? static_cast<std::uint8_t>(attr & (bright | blinking)) : attr;
}

void SgrEncoder::set(std::uint8_t attr, std::string& out) {
    const std::uint8_t to = look(attr);
    if (in_force_ == to) return;
    Parameters p = whole(mode_, to);
    if (in_force_) {
        Parameters shorter = difference(mode_, *in_force_, to);
        if (shorter.text().size() < p.text().size()) p = shorter;
    }
    in_force_ = to;
    out += "\x1b[";
    out += p.text();
    out += 'm';
}

}  // namespace xtaldiv
