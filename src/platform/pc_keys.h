// The PC key codes of what a terminal sends, in tables indexed the way the
// terminal names its keys: a byte on its own by its value, CSI n ~ by the
// parameter n, CSI and SS3 keys by their final byte. Lookups only; the
// KeyDecoder finds the bytes and parameters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/keyboard.h"

namespace xtaldiv::pc_keys {

constexpr KeyCode key(unsigned scan, unsigned character = 0) { return static_cast<KeyCode>((scan << 8) | character); }

// A key without a character, with the codes the PC gives it plain and with
// one modifier (0 where the PC has no code of its own).
struct KeyVariants {
    KeyCode plain, shift, ctrl, alt;
};

// The code for the xterm modifier parameter 1 + (1 shift, 2 alt, 4 ctrl,
// 8 meta). Only a single Shift, Alt or Ctrl has PC codes; other
// combinations give 0.
KeyCode with_modifier(const KeyVariants& key, int modifier);

// A byte below 0x80 typed on its own.
KeyCode plain_key(std::uint8_t byte);
// Printable ASCII: 0x20 .. 0x7E.
constexpr bool printable(std::uint8_t byte) { return static_cast<std::uint8_t>(byte - 0x20) < 0x5F; }
// How many bytes from `bytes` on are printable ASCII: each typed on its own
// is the key of that character. A byte that is not must come after them (a
// stop byte: the pipe keyboard keeps a 0 after what it has read), so that
// only the bytes themselves are tested. Inline: a pipe's every look runs it.
inline std::size_t printable_length(const std::uint8_t* bytes) {
    const std::uint8_t* byte = bytes;
    while (printable(*byte)) ++byte;
    return static_cast<std::size_t>(byte - bytes);
}
// plain_key of the bytes from the front of `bytes` that are printable ASCII
// (0x20 .. 0x7E), into `out`, up to the first other byte or as many as `out`
// holds. Returns how many.
std::size_t printable_keys(std::span<const std::uint8_t> bytes, std::span<KeyCode> out);
// Alt with a printable key, where the keyboard says Alt was held (a page's
// keydown); a terminal's ESC and a key are Esc, then the key.
KeyCode alt_key(std::uint8_t byte);
// CSI n ~ (VT220 and rxvt numbering); no key (all 0) for other n.
const KeyVariants& tilde_key(int n);
// CSI and SS3 keys named by a final letter ('@'..'Z'): cursor keys, F1..F4.
const KeyVariants& letter_key(std::uint8_t final_byte);
// SS3 and a final byte below 0x80: the letter keys and the application keypad.
KeyCode ss3_key(std::uint8_t final_byte);
// ESC [ [ and a final byte: F1..F5 of the Linux console for A..E.
KeyCode linux_function_key(std::uint8_t final_byte);

inline constexpr KeyCode shift_tab = key(0x0F);  // CSI Z

}  // namespace xtaldiv::pc_keys
