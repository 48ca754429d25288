// One key event of the Windows console as a PC key code (character code in
// the low byte, PC scan code in the high byte), as the terminal keyboard
// gives it:
//   a key with a character -> its scan code and the character (CP437; 0 when
//     CP437 has none): Enter 0x1C0D, Backspace 0x0E08, Esc 0x011B, Ctrl+C 0x2E03
//   Alt+key -> the scan code, character code 0 (Alt+1..Alt+= 0x78..0x83)
//   cursor, editing and function keys -> their PC codes with character code 0,
//     plain and with Shift, Ctrl or Alt, from the same table as the terminal's
//     escape sequences (Left 0x4B00, Ctrl+Left 0x7300)
//   Shift, Ctrl, Alt, the lock keys and the Windows keys alone -> no key
#pragma once
#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace xtaldiv {

struct ConsoleKeyEvent {
    std::uint16_t virtual_key = 0;    // VK_*
    std::uint16_t scan_code = 0;      // the virtual scan code
    char16_t character = 0;           // UTF-16 unit; 0 for keys without one
    std::uint32_t control_state = 0;  // *_PRESSED flags of the console
};

std::optional<KeyCode> console_key_code(const ConsoleKeyEvent& event);

}  // namespace xtaldiv
