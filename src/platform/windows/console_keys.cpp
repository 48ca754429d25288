#include "platform/windows/console_keys.h"

#include <windows.h>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace xtaldiv {

namespace {

using pc_keys::key;

// The escape sequence a terminal sends for a cursor, editing or function
// key, without its modifier parameter: the final letter or the ~ number.
struct KeySequence {
    char final_byte = 0;  // 'A'..'H', 'P'..'S' or '~'
    int number = 0;       // for '~'
};

std::optional<KeySequence> sequence_of(std::uint16_t vk) {
    switch (vk) {
        case VK_UP: return KeySequence{'A'};
        case VK_DOWN: return KeySequence{'B'};
        case VK_RIGHT: return KeySequence{'C'};
        case VK_LEFT: return KeySequence{'D'};
        case VK_CLEAR: return KeySequence{'E'};
        case VK_END: return KeySequence{'F'};
        case VK_HOME: return KeySequence{'H'};
        case VK_INSERT: return KeySequence{'~', 2};
        case VK_DELETE: return KeySequence{'~', 3};
        case VK_PRIOR: return KeySequence{'~', 5};
        case VK_NEXT: return KeySequence{'~', 6};
        default: break;
    }
    if (vk >= VK_F1 && vk <= VK_F4) return KeySequence{static_cast<char>('P' + (vk - VK_F1))};
    static constexpr int tilde_numbers[] = {15, 17, 18, 19, 20, 21, 23, 24};  // F5..F12
    if (vk >= VK_F5 && vk <= VK_F12) return KeySequence{'~', tilde_numbers[vk - VK_F5]};
    return std::nullopt;
}

// The PC code of a key the terminal would send as CSI: the terminal's key
// tables, with the xterm modifier parameter.
KeyCode code_from_sequence(const KeySequence& s, int modifier) {
    const pc_keys::KeyVariants& variants = s.final_byte == '~'
                                               ? pc_keys::tilde_key(s.number)
                                               : pc_keys::letter_key(static_cast<std::uint8_t>(s.final_byte));
    return pc_keys::with_modifier(variants, modifier);
}

bool lone_modifier(std::uint16_t vk) {
    switch (vk) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
        case VK_LWIN:
        case VK_RWIN:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_LMENU:
        case VK_RMENU: return true;
        default: return false;
    }
}

}  // namespace

std::optional<KeyCode> console_key_code(const ConsoleKeyEvent& e) {
    if (lone_modifier(e.virtual_key)) return std::nullopt;
    const bool shift = (e.control_state & SHIFT_PRESSED) != 0;
    const bool ctrl = (e.control_state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    const bool alt = (e.control_state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    // AltGr arrives as right Alt with left Ctrl and types a character.
    const bool alt_gr = (e.control_state & RIGHT_ALT_PRESSED) != 0 && (e.control_state & LEFT_CTRL_PRESSED) != 0;
    const unsigned scan = e.scan_code & 0xFF;

    if (const auto sequence = sequence_of(e.virtual_key)) {
        return code_from_sequence(*sequence, 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0));
    }
    // Some consoles (wine's on a terminal) give Esc without its character.
    if (e.virtual_key == VK_ESCAPE && !alt) return keys::escape;
    if (e.character >= 0xD800 && e.character <= 0xDBFF) return std::nullopt;  // its low half follows
    if (e.character == 0) return key(scan);
    if (alt && !alt_gr) {
        if (scan >= 0x02 && scan <= 0x0D) return key(scan + 0x76);  // Alt+1..Alt+=
        return key(scan);
    }
    if (e.virtual_key == VK_TAB && shift) return key(0x0F);
    if (e.character < 0x80) return key(scan, e.character);
    const int code = cp437_from_unicode(e.character);
    return key(scan, code < 0 ? 0u : static_cast<unsigned>(code));
}

}  // namespace xtaldiv
