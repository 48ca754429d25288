#include "platform/pc_keys.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace xtaldiv::pc_keys {

namespace {

constexpr KeyVariants none{0, 0, 0, 0};
constexpr KeyVariants up{key(0x48), 0, key(0x8D), key(0x98)};
constexpr KeyVariants down{key(0x50), 0, key(0x91), key(0xA0)};
constexpr KeyVariants right{key(0x4D), 0, key(0x74), key(0x9D)};
constexpr KeyVariants left{key(0x4B), 0, key(0x73), key(0x9B)};
constexpr KeyVariants home{key(0x47), 0, key(0x77), key(0x97)};
constexpr KeyVariants end{key(0x4F), 0, key(0x75), key(0x9F)};
constexpr KeyVariants centre{key(0x4C), 0, key(0x8F), 0};
constexpr KeyVariants page_up{key(0x49), 0, key(0x84), key(0x99)};
constexpr KeyVariants page_down{key(0x51), 0, key(0x76), key(0xA1)};
constexpr KeyVariants insert{key(0x52), 0, key(0x92), key(0xA2)};
constexpr KeyVariants del{key(0x53), 0, key(0x93), key(0xA3)};

constexpr std::array<KeyVariants, 12> function_keys = {{
    {key(0x3B), key(0x54), key(0x5E), key(0x68)},  // F1
    {key(0x3C), key(0x55), key(0x5F), key(0x69)},
    {key(0x3D), key(0x56), key(0x60), key(0x6A)},
    {key(0x3E), key(0x57), key(0x61), key(0x6B)},
    {key(0x3F), key(0x58), key(0x62), key(0x6C)},  // F5
    {key(0x40), key(0x59), key(0x63), key(0x6D)},
    {key(0x41), key(0x5A), key(0x64), key(0x6E)},
    {key(0x42), key(0x5B), key(0x65), key(0x6F)},
    {key(0x43), key(0x5C), key(0x66), key(0x70)},
    {key(0x44), key(0x5D), key(0x67), key(0x71)},  // F10
    {key(0x85), key(0x87), key(0x89), key(0x8B)},  // F11
    {key(0x86), key(0x88), key(0x8A), key(0x8C)},  // F12
}};
constexpr const std::array<KeyVariants, 12>& f = function_keys;

// CSI n ~ by n.
constexpr std::array<KeyVariants, 25> tilde_keys = {
    none,  home, insert, del,  end,  page_up, page_down, home,   // 0..7 (7 and 8: rxvt)
    end,   none, none,   f[0], f[1], f[2],    f[3],      f[4],   // 8..15
    none,  f[5], f[6],   f[7], f[8], f[9],    none,      f[10],  // 16..23
    f[11],                                                       // 24
};

// CSI and SS3 final letters, from '@'.
constexpr std::array<KeyVariants, 27> letter_keys = {
    none, up,   down, right, left, centre, end,  none, home,  // @ A B C D E F G H
    none, none, none, none,  none, none,   none,              // I..O
    f[0], f[1], f[2], f[3],                                   // P Q R S
    none, none, none, none,  none, none,   none,              // T..Z
};

// The scan code of the key that carries each printable ASCII character on a
// US layout (shifted characters share their key); 0 for none.
constexpr std::array<std::uint8_t, 128> scan_codes = [] {
    std::array<std::uint8_t, 128> codes{};
    const auto row = [&codes](std::string_view keys, std::string_view shifted, unsigned first) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const auto code = static_cast<std::uint8_t>(first + i);
            codes[static_cast<unsigned char>(keys[i])] = code;
            codes[static_cast<unsigned char>(shifted[i])] = code;
        }
    };
    row("1234567890-=", "!@#$%^&*()_+", 0x02);
    row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
    row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
    row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
    codes[' '] = 0x39;
    return codes;
}();

constexpr std::array<KeyCode, 128> plain_keys = [] {
    std::array<KeyCode, 128> keys{};
    for (unsigned c = 0x20; c < 0x80; ++c) keys[c] = key(scan_codes[c], c);
    for (unsigned c = 0x01; c < 0x20; ++c) keys[c] = key(scan_codes['a' + c - 1], c);  // Ctrl+letter
    keys[0x00] = key(0x03);                                                            // Ctrl+@ (Ctrl+2)
    keys[0x08] = keys::backspace;
    keys[0x09] = key(0x0F, 0x09);  // Tab
    // LF is Enter too: an Enter typed while the terminal was in the shell's
    // modes (before start-up, during a stop) arrives as LF, and some
    // terminals (an editor's shell buffer) send LF for every Enter.
    keys[0x0A] = keys::enter;
    keys[0x0D] = keys::enter;
    keys[0x1B] = keys::escape;
    keys[0x1C] = key(0x2B, 0x1C);  // Ctrl+backslash
    keys[0x1D] = key(0x1B, 0x1D);  // Ctrl+]
    keys[0x1E] = key(0x07, 0x1E);  // Ctrl+^
    keys[0x1F] = key(0x0C, 0x1F);  // Ctrl+_
    keys[0x7F] = keys::backspace;
    return keys;
}();

constexpr std::array<KeyCode, 128> ss3_keys = [] {
    std::array<KeyCode, 128> keys{};
    for (unsigned c = '@'; c <= 'Z'; ++c) keys[c] = letter_keys[c - '@'].plain;
    keys['M'] = keys::enter;  // keypad Enter
    keys['X'] = key(0x0D, '=');
    keys['j'] = key(0x37, '*');
    keys['k'] = key(0x4E, '+');
    keys['l'] = key(0x33, ',');
    keys['m'] = key(0x4A, '-');
    keys['n'] = key(0x53, '.');
    keys['o'] = key(0x35, '/');
    // p..y: keypad 0..9
    constexpr std::array<unsigned, 10> digit_scan = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (unsigned i = 0; i < 10; ++i) keys['p' + i] = key(digit_scan[i], '0' + i);
    return keys;
}();

}  // namespace

KeyCode with_modifier(const KeyVariants& key, int modifier) {
    switch (modifier) {
        case 1: return key.plain;
        case 2: return key.shift;
        case 3: return key.alt;
        case 5: return key.ctrl;
        default: return 0;
    }
}

KeyCode plain_key(std::uint8_t byte) { return byte < 0x80 ? plain_keys[byte] : KeyCode{0}; }

std::size_t printable_keys(std::span<const std::uint8_t> bytes, std::span<KeyCode> out) {
    const std::size_t limit = std::min(bytes.size(), out.size());
    std::size_t taken = 0;
    for (; taken < limit && printable(bytes[taken]); ++taken) {
        out[taken] = plain_keys[bytes[taken]];
    }
    return taken;
}

// The digit row has Alt codes of its own (Alt+1 .. Alt+= are 0x78 .. 0x83).
KeyCode alt_key(std::uint8_t byte) {
    const unsigned position = byte < 0x80 ? scan_codes[byte] : 0;
    if (position >= 0x02 && position <= 0x0D) return key(0x78 + position - 0x02);
    return key(position);
}

const KeyVariants& tilde_key(int n) {
    return n >= 0 && static_cast<std::size_t>(n) < tilde_keys.size() ? tilde_keys[static_cast<std::size_t>(n)] : none;
}

const KeyVariants& letter_key(std::uint8_t final_byte) {
    return final_byte >= '@' && final_byte <= 'Z' ? letter_keys[final_byte - '@'] : none;
}

KeyCode ss3_key(std::uint8_t final_byte) { return final_byte < 0x80 ? ss3_keys[final_byte] : KeyCode{0}; }

KeyCode linux_function_key(std::uint8_t final_byte) {
    return final_byte >= 'A' && final_byte <= 'E' ? function_keys[final_byte - 'A'].plain : KeyCode{0};
}

}  // namespace xtaldiv::pc_keys
