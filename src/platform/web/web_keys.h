// A browser's keydown as a PC key code (character code in the low byte, PC
// scan code in the high byte), as the terminal keyboard gives it, from the
// same key tables:
//   Enter 0x1C0D (Ctrl+Enter 0x1C0A), Backspace 0x0E08, Esc 0x011B, Tab 0x0F09
//   a printable character -> its CP437 code (0 when CP437 has none), with the
//     scan code of its key on a US layout where it is ASCII
//   Ctrl+letter and Ctrl+[ \ ] ^ _ @ -> the control character (Ctrl+C 0x2E03)
//   Alt+character -> the scan code, character code 0 (Alt+1..Alt+= 0x78..0x83)
//   cursor, editing and function keys -> their PC codes with character code
//     0, plain and with Shift, Ctrl or Alt (Left 0x4B00, Ctrl+Left 0x7300)
//   anything else (Shift alone, "Dead", "Unidentified", ...) -> no key
// `name` is KeyboardEvent.key. The break key (Ctrl+Pause) is the page's own.
#pragma once
#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace xtaldiv {

struct WebModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

std::optional<KeyCode> web_key_code(std::string_view name, WebModifiers modifiers);

}  // namespace xtaldiv
