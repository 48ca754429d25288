#include "platform/sgr_encoder.h"

#include <cstddef>

#include "platform/sgr_colour.h"

namespace xtaldiv {

namespace {

constexpr std::uint8_t bright = 0x08;
constexpr std::uint8_t blinking = 0x80;

// SGR parameters separated by ';', appended to a buffer.
class Parameters {
public:
    explicit Parameters(OutputBuffer& out) : out_(out), start_(out.size()) {}
    void add(int value) {
        separate();
        append_number(out_, value);
    }
    void add_colour(ColourMode mode, ColourLayer layer, int pc) {
        separate();
        append_sgr_colour(out_, mode, layer, pc);
    }

private:
    void separate() {
        if (out_.size() != start_) out_ += ';';
    }
    OutputBuffer& out_;
    std::size_t start_;
};

// Without colours, and with only the 16 SGR colours (where many terminals
// draw 37 and 97 almost alike), the bright bit is also shown as bold, as
// the PC's intensity bit was on the terminals of its time.
bool bright_is_bold(ColourMode mode) { return mode == ColourMode::monochrome || mode == ColourMode::basic16; }

void add_foreground(Parameters& p, ColourMode mode, std::uint8_t look) {
    p.add_colour(mode, ColourLayer::foreground, look & 0x0F);
}

void add_background(Parameters& p, ColourMode mode, std::uint8_t look) {
    p.add_colour(mode, ColourLayer::background, (look >> 4) & 0x07);
}

// Everything about `look`, after a reset.
void whole(Parameters p, ColourMode mode, std::uint8_t look) {
    p.add(0);
    if (mode != ColourMode::monochrome) {
        add_foreground(p, mode, look);
        add_background(p, mode, look);
    }
    if (bright_is_bold(mode) && (look & bright)) p.add(1);
    if (look & blinking) p.add(5);
}

// Only what differs between `from` and `to`.
void difference(Parameters p, ColourMode mode, std::uint8_t from, std::uint8_t to) {
    if (mode != ColourMode::monochrome) {
        if ((from & 0x0F) != (to & 0x0F)) add_foreground(p, mode, to);
        if ((from & 0x70) != (to & 0x70)) add_background(p, mode, to);
    }
    if (bright_is_bold(mode) && (from & bright) != (to & bright)) p.add(to & bright ? 1 : 22);
    if ((from & blinking) != (to & blinking)) p.add(to & blinking ? 5 : 25);
}

}  // namespace

void SgrEncoder::change(std::uint8_t to, OutputBuffer& out) {
    out += "\x1b[";
    // The whole state, then, where the state in force is known, only what
    // differs after it: the shorter of the two is kept.
    const std::size_t start = out.size();
    whole(Parameters(out), mode_, to);
    if (in_force_) {
        const std::size_t middle = out.size();
        difference(Parameters(out), mode_, *in_force_, to);
        const std::size_t shorter = out.size() - middle;
        if (shorter < middle - start) {
            out.replace_tail(start, middle, shorter);
        } else {
            out.replace_tail(start, start, middle - start);
        }
    }
    in_force_ = to;
    out += 'm';
}

}  // namespace xtaldiv
