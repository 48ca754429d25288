// Turns the bytes a terminal sends into 16-bit PC key codes, one byte at a
// time. Pure: no timing and no I/O; the caller decides when a sequence under
// way will not be completed (the terminal's ESC timeout, the end of a pipe)
// and calls finish().
//
//   CR and LF -> Enter 0x1C0D; DEL and BS -> Backspace 0x0E08; ESC alone -> Esc 0x011B
//   ESC [ D and ESC O D -> Left arrow 0x4B00 (only these plain forms)
//   other CSI / SS3 keys -> their PC codes, character code 0 (Ctrl+Left 0x7300)
//   ESC + a byte that starts no sequence -> Esc, then that byte's key (a
//     multiplexer passes a quick Esc and the next key together; Alt with a
//     key sends the same bytes and is taken the same way)
//   other bytes below 0x80 -> that character code
//   UTF-8 -> its CP437 code; 0 when CP437 has none and for invalid UTF-8
//
// Escape sequences have the ECMA-48 shape: CSI is ESC [, parameter bytes
// 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E; SS3 is
// ESC O and one byte. Every complete sequence is exactly one key (code 0 when
// unknown), so none of its bytes reaches the entry. A sequence cut short by
// a byte that cannot belong to it becomes one key and the byte is decoded
// afresh; on a terminal, ESC [ and ESC O that go no further are Esc and
// that character. A sequence longer than sequence_limit is given up as one
// key and the rest of it, up to its final byte, is dropped.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/pc_keys.h"

namespace xtaldiv {

// What one byte (or finish) produced: up to three keys, in order (ESC [
// cut short by a control byte on a terminal is Esc, '[' and that byte), and
// whether a sequence is still being collected.
struct DecodedKeys {
    std::array<KeyCode, 3> keys{};
    int count = 0;
    bool need_more = false;

    void add(KeyCode key) { keys[static_cast<std::size_t>(count++)] = key; }
};

class KeyDecoder {
public:
    enum class EscapeMode {
        // terminal: ESC [ or ESC O that goes no further is Esc, then [ or O
        escape_then_key,
        // pipe: ESC [ or ESC O that goes no further is one key without a character
        lone_escape,
    };
    static constexpr int sequence_limit = 64;

    explicit KeyDecoder(EscapeMode mode = EscapeMode::escape_then_key) : mode_(mode) {}

    DecodedKeys feed(std::uint8_t byte) {
        // Most bytes: ground_byte's first case.
        if (state_ == State::ground && byte < 0x80 && byte != esc) return DecodedKeys{{pc_keys::plain_key(byte)}, 1};
        return feed_sequence(byte);
    }
    // The bytes from the front of `bytes` that are printable ASCII (0x20 ..
    // 0x7E) while no sequence is under way, each decoded as feed decodes it
    // (one key, that character) into `out`; stops at the first other byte
    // or when `out` is full. Returns how many bytes, and keys, it took.
    std::size_t feed_printable(std::span<const std::uint8_t> bytes, std::span<KeyCode> out) const {
        return state_ == State::ground ? pc_keys::printable_keys(bytes, out) : 0;
    }
    // How many bytes from `bytes` on feed would decode each as the key of
    // that printable ASCII character (0x20 .. 0x7E, no sequence under way),
    // up to a stop byte (pc_keys::printable_length); taking them changes
    // nothing here.
    std::size_t printable_length(const std::uint8_t* bytes) const {
        return state_ == State::ground ? pc_keys::printable_length(bytes) : 0;
    }
    // The sequence under way ends here: what was collected becomes its key
    // (ESC alone is Esc). Nothing when no sequence is under way.
    DecodedKeys finish();
    bool collecting() const { return state_ != State::ground; }

private:
    enum class State { ground, escape, csi, linux_function, ss3, skip, utf8 };
    static constexpr std::uint8_t esc = 0x1B;
    static constexpr int param_slots = 2;

    DecodedKeys feed_sequence(std::uint8_t byte);  // feed, the other bytes
    void decode(std::uint8_t byte, DecodedKeys& out);
    void ground_byte(std::uint8_t byte, DecodedKeys& out);
    void escape_byte(std::uint8_t byte, DecodedKeys& out);
    void csi_byte(std::uint8_t byte, DecodedKeys& out);
    void utf8_byte(std::uint8_t byte, DecodedKeys& out);
    KeyCode csi_key(std::uint8_t final_byte) const;
    void add_unfinished(DecodedKeys& out) const;
    void start_csi();
    void reset() { state_ = State::ground; }

    EscapeMode mode_;
    State state_ = State::ground;
    // CSI under way
    int length_ = 0;  // bytes collected, ESC included
    std::array<int, param_slots> params_{};
    int param_count_ = 0;  // parameters started
    bool has_digits_ = false;
    bool unusual_ = false;  // private markers, sub-parameters, intermediates
    Utf8Reader utf8_;       // a character under way
};

}  // namespace xtaldiv
