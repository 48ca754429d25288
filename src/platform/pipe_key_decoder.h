// A pipe's bytes as keys: decoded as a terminal's, without timing (ESC not
// followed by [ or O is the Esc key), and LF, CR and the pair CR LF each
// one Enter. Serves the pipe keyboard and text pasted into the web page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/key_decoder.h"

namespace xtaldiv {

class PipeKeyDecoder {
public:
    DecodedKeys feed(std::uint8_t byte) {
        const bool pair = after_cr_ && byte == '\n';
        after_cr_ = byte == '\r';
        if (pair) return {};  // CR LF: the CR was the Enter
        return decoder_.feed(byte == '\n' ? std::uint8_t{'\r'} : byte);
    }
    // Printable ASCII from the front of `bytes` as feed decodes it, one key
    // a byte, into `out` (KeyDecoder::feed_printable); returns how many.
    std::size_t feed_printable(std::span<const std::uint8_t> bytes, std::span<KeyCode> out) {
        const std::size_t taken = decoder_.feed_printable(bytes, out);
        if (taken > 0) after_cr_ = false;
        return taken;
    }
    // The printable ASCII from `bytes` on, up to a stop byte, that feed would
    // decode each as the key of that character (KeyDecoder::printable_length),
    // taken as feed would take them; returns how many.
    std::size_t take_printable(const std::uint8_t* bytes) {
        const std::size_t taken = decoder_.printable_length(bytes);
        if (taken > 0) after_cr_ = false;
        return taken;
    }
    // Right after take_printable took some bytes: a CR or LF next is their
    // line's Enter (keys::enter); takes it as feed would and returns true.
    bool take_line_end(std::uint8_t byte) {
        if (byte != '\r' && byte != '\n') return false;
        after_cr_ = byte == '\r';
        return true;
    }
    // The bytes have ended: a sequence cut off by the end (a final ESC) is its key.
    DecodedKeys finish() { return decoder_.finish(); }

private:
    KeyDecoder decoder_{KeyDecoder::EscapeMode::lone_escape};
    bool after_cr_ = false;  // the previous byte was a CR
};

}  // namespace xtaldiv
