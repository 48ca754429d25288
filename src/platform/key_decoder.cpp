#include "platform/key_decoder.h"

#include <cstddef>

#include "platform/cp437.h"

namespace xtaldiv {

namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr int absent = -1;        // a CSI parameter left out
constexpr int param_ceiling = 10000;  // larger parameters all mean "unknown"

constexpr KeyCode key(unsigned scan, unsigned character = 0) {
    return static_cast<KeyCode>((scan << 8) | character);
}

// A key without a character, with the codes the PC gives it plain and with
// one modifier (0 where the PC has no code of its own).
struct KeyVariants {
    KeyCode plain, shift, ctrl, alt;
};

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
constexpr KeyVariants none{0, 0, 0, 0};

// F1..F12 (index 0..11).
constexpr KeyVariants function_key(int index) {
    if (index < 10) {
        const unsigned i = static_cast<unsigned>(index);
        return {key(0x3B + i), key(0x54 + i), key(0x5E + i), key(0x68 + i)};
    }
    const unsigned i = static_cast<unsigned>(index - 10);
    return {key(0x85 + i), key(0x87 + i), key(0x89 + i), key(0x8B + i)};
}

// The xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
// Only a single Shift, Alt or Ctrl has PC codes; other combinations give 0.
KeyCode with_modifier(const KeyVariants& k, int modifier) {
    switch (modifier) {
        case 1: return k.plain;
        case 2: return k.shift;
        case 3: return k.alt;
        case 5: return k.ctrl;
        default: return 0;
    }
}

// The ESC [ n ~ keys (VT220 and rxvt numbering).
KeyVariants tilde_key(int n) {
    switch (n) {
        case 1: case 7: return home;
        case 2: return insert;
        case 3: return del;
        case 4: case 8: return end;
        case 5: return page_up;
        case 6: return page_down;
        case 11: case 12: case 13: case 14: case 15: return function_key(n - 11);
        case 17: case 18: case 19: case 20: case 21: return function_key(n - 12);
        case 23: case 24: return function_key(n - 13);
        default: return none;
    }
}

// Keys named by a final letter: CSI A..H and SS3 A..H, P..S.
KeyVariants letter_key(std::uint8_t final_byte) {
    switch (final_byte) {
        case 'A': return up;
        case 'B': return down;
        case 'C': return right;
        case 'D': return left;
        case 'E': return centre;
        case 'F': return end;
        case 'H': return home;
        case 'P': case 'Q': case 'R': case 'S': return function_key(final_byte - 'P');
        default: return none;
    }
}

// Scan code of the key that carries a printable ASCII character on a US
// layout (shifted characters share their key); 0 for none.
unsigned key_position(std::uint8_t c) {
    static constexpr char top[] = "1234567890-=";
    static constexpr char top_shifted[] = "!@#$%^&*()_+";
    static constexpr char qwerty[] = "qwertyuiop[]";
    static constexpr char qwerty_shifted[] = "QWERTYUIOP{}";
    static constexpr char home_row[] = "asdfghjkl;'`";
    static constexpr char home_shifted[] = "ASDFGHJKL:\"~";
    static constexpr char bottom[] = "\\zxcvbnm,./";
    static constexpr char bottom_shifted[] = "|ZXCVBNM<>?";
    auto find = [c](const char* row, const char* shifted, unsigned first) -> unsigned {
        for (unsigned i = 0; row[i] != '\0'; ++i)
            if (static_cast<std::uint8_t>(row[i]) == c || static_cast<std::uint8_t>(shifted[i]) == c) return first + i;
        return 0;
    };
    if (c == ' ') return 0x39;
    if (unsigned s = find(top, top_shifted, 0x02)) return s;
    if (unsigned s = find(qwerty, qwerty_shifted, 0x10)) return s;
    if (unsigned s = find(home_row, home_shifted, 0x1E)) return s;
    if (unsigned s = find(bottom, bottom_shifted, 0x2B)) return s;
    return 0;
}

// A byte below 0x80 typed on its own.
KeyCode plain_key(std::uint8_t c) {
    switch (c) {
        case 0x00: return key(0x03);        // Ctrl+@ (Ctrl+2)
        case 0x08: case 0x7F: return keys::backspace;
        case 0x09: return key(0x0F, 0x09);  // Tab
        case 0x0A: return key(0x1C, 0x0A);  // Ctrl+Enter
        case 0x0D: return keys::enter;
        case 0x1B: return keys::escape;
        case 0x1C: return key(0x2B, c);     // Ctrl+backslash
        case 0x1D: return key(0x1B, c);     // Ctrl+]
        case 0x1E: return key(0x07, c);     // Ctrl+^
        case 0x1F: return key(0x0C, c);     // Ctrl+_
        default: break;
    }
    if (c < 0x20) return key(key_position(static_cast<std::uint8_t>('a' + c - 1)), c);  // Ctrl+letter
    return key(key_position(c), c);
}

// Alt with a printable key: character code 0; the digit row has codes of
// its own (Alt+1 .. Alt+= are 0x78 .. 0x83).
KeyCode alt_key(std::uint8_t c) {
    const unsigned position = key_position(c);
    if (position >= 0x02 && position <= 0x0D) return key(0x78 + position - 0x02);
    return key(position);
}

// The application-keypad and other SS3 keys.
KeyCode ss3_key(std::uint8_t c) {
    switch (c) {
        case 'M': return keys::enter;  // keypad Enter
        case 'X': return key(0x0D, '=');
        case 'j': return key(0x37, '*');
        case 'k': return key(0x4E, '+');
        case 'l': return key(0x33, ',');
        case 'm': return key(0x4A, '-');
        case 'n': return key(0x53, '.');
        case 'o': return key(0x35, '/');
        default: break;
    }
    if (c >= 'p' && c <= 'y') {
        static constexpr std::uint8_t pad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        return key(pad[c - 'p'], c - 'p' + '0');
    }
    return letter_key(c).plain;
}

KeyCode cp437_key(char32_t code_point) {
    const int code = cp437_from_unicode(code_point);
    return code < 0 ? KeyCode{0} : static_cast<KeyCode>(code);
}

bool in(std::uint8_t byte, std::uint8_t low, std::uint8_t high) { return byte >= low && byte <= high; }

}  // namespace

DecodedKeys KeyDecoder::feed(std::uint8_t byte) {
    DecodedKeys out;
    decode(byte, out);
    out.need_more = collecting();
    return out;
}

DecodedKeys KeyDecoder::finish() {
    DecodedKeys out;
    if (state_ != State::ground && state_ != State::skip) out.add(unfinished_key());
    reset();
    return out;
}

void KeyDecoder::decode(std::uint8_t byte, DecodedKeys& out) {
    switch (state_) {
        case State::ground: ground_byte(byte, out); return;
        case State::escape: escape_byte(byte, out); return;
        case State::csi: csi_byte(byte, out); return;
        case State::linux_function:
            // ESC [ [ A .. ESC [ [ E: F1..F5 of the Linux console.
            if (in(byte, 0x20, 0x7E)) {
                out.add(in(byte, 'A', 'E') ? function_key(byte - 'A').plain : KeyCode{0});
                reset();
                return;
            }
            break;
        case State::ss3:
            if (in(byte, 0x20, 0x7E)) {
                out.add(ss3_key(byte));
                reset();
                return;
            }
            break;
        case State::skip:
            if (in(byte, 0x20, 0x3F)) return;
            reset();
            if (in(byte, 0x40, 0x7E)) return;  // the final byte of the sequence given up
            ground_byte(byte, out);
            return;
        case State::utf8: utf8_byte(byte, out); return;
    }
    // A byte that cannot continue the sequence: the sequence is one key,
    // the byte starts afresh.
    out.add(unfinished_key());
    reset();
    ground_byte(byte, out);
}

void KeyDecoder::ground_byte(std::uint8_t byte, DecodedKeys& out) {
    if (byte == esc) {
        state_ = State::escape;
        return;
    }
    if (byte < 0x80) {
        out.add(plain_key(byte));
        return;
    }
    // A UTF-8 lead byte, with the range its first continuation byte must be
    // in (no overlong forms, no surrogates, nothing above U+10FFFF).
    next_low_ = 0x80;
    next_high_ = 0xBF;
    if (in(byte, 0xC2, 0xDF)) {
        continuation_needed_ = 1;
        code_point_ = byte & 0x1Fu;
    } else if (in(byte, 0xE0, 0xEF)) {
        continuation_needed_ = 2;
        code_point_ = byte & 0x0Fu;
        if (byte == 0xE0) next_low_ = 0xA0;
        if (byte == 0xED) next_high_ = 0x9F;
    } else if (in(byte, 0xF0, 0xF4)) {
        continuation_needed_ = 3;
        code_point_ = byte & 0x07u;
        if (byte == 0xF0) next_low_ = 0x90;
        if (byte == 0xF4) next_high_ = 0x8F;
    } else {
        out.add(0);  // a byte that never starts a character
        return;
    }
    state_ = State::utf8;
}

void KeyDecoder::escape_byte(std::uint8_t byte, DecodedKeys& out) {
    if (byte == '[') {
        start_csi();
        return;
    }
    if (byte == 'O') {
        state_ = State::ss3;
        return;
    }
    if (byte == esc) {
        out.add(keys::escape);  // the first ESC is Esc; the second starts anew
        return;
    }
    if (mode_ == EscapeMode::alt_prefix && in(byte, 0x20, 0x7E)) {
        out.add(alt_key(byte));
        reset();
        return;
    }
    out.add(keys::escape);
    reset();
    ground_byte(byte, out);
}

void KeyDecoder::start_csi() {
    state_ = State::csi;
    length_ = 2;
    params_.fill(absent);
    param_count_ = 0;
    has_digits_ = false;
    unusual_ = false;
}

void KeyDecoder::csi_byte(std::uint8_t byte, DecodedKeys& out) {
    if (in(byte, 0x40, 0x7E)) {
        if (byte == '[' && length_ == 2) {
            state_ = State::linux_function;
            return;
        }
        out.add(csi_key(byte));
        reset();
        return;
    }
    if (!in(byte, 0x20, 0x3F)) {
        out.add(unfinished_key());
        reset();
        ground_byte(byte, out);
        return;
    }
    ++length_;
    if (byte <= 0x2F) {
        unusual_ = true;  // intermediate bytes: no key of ours has them
    } else if (byte >= '0' && byte <= '9') {
        if (param_count_ == 0) param_count_ = 1;
        if (param_count_ <= param_slots) {
            int& p = params_[static_cast<std::size_t>(param_count_ - 1)];
            p = (p == absent ? 0 : p) * 10 + (byte - '0');
            if (p > param_ceiling) p = param_ceiling;
        }
    } else if (byte == ';') {
        if (param_count_ == 0) param_count_ = 1;
        ++param_count_;
        if (param_count_ > param_slots) unusual_ = true;
    } else {
        unusual_ = true;  // sub-parameters and private markers
    }
    if (length_ >= sequence_limit) {
        out.add(0);
        state_ = State::skip;
    }
}

KeyCode KeyDecoder::csi_key(std::uint8_t final_byte) const {
    if (unusual_) return 0;
    const int first = params_[0];
    const int modifier = params_[1] == absent ? 1 : params_[1];
    if (final_byte == '~') return first == absent ? KeyCode{0} : with_modifier(tilde_key(first), modifier);
    if (final_byte == 'Z') return param_count_ == 0 ? key(0x0F) : KeyCode{0};  // Shift+Tab
    if (first != absent && first != 1) return 0;
    // Only the plain ESC [ D is the Left arrow.
    if (final_byte == 'D' && param_count_ != 0 && modifier == 1) return 0;
    return with_modifier(letter_key(final_byte), modifier);
}

void KeyDecoder::utf8_byte(std::uint8_t byte, DecodedKeys& out) {
    if (!in(byte, next_low_, next_high_)) {
        out.add(0);  // the character is cut short
        reset();
        ground_byte(byte, out);
        return;
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
    next_low_ = 0x80;
    next_high_ = 0xBF;
    if (--continuation_needed_ == 0) {
        out.add(cp437_key(code_point_));
        reset();
    }
}

KeyCode KeyDecoder::unfinished_key() const {
    const bool alt = mode_ == EscapeMode::alt_prefix;
    switch (state_) {
        case State::escape: return keys::escape;
        case State::csi: return alt && length_ == 2 ? alt_key('[') : KeyCode{0};
        case State::ss3: return alt ? alt_key('O') : KeyCode{0};
        default: return 0;
    }
}

}  // namespace xtaldiv
