#include "platform/web/web_keys.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace xtaldiv {

namespace {

// A named key as the escape sequence a terminal sends for it, without its
// modifier parameter: the final letter, or the number before '~'.
struct NamedKey {
    std::string_view name;
    char final_byte;  // 'A'..'H', 'P'..'S' or '~'
    int number = 0;   // for '~'
};

constexpr std::array<NamedKey, 23> named_keys = {{
    {"ArrowUp", 'A'},     {"ArrowDown", 'B'}, {"ArrowRight", 'C'}, {"ArrowLeft", 'D'}, {"Clear", 'E'},
    {"End", 'F'},         {"Home", 'H'},      {"Insert", '~', 2},  {"Delete", '~', 3}, {"PageUp", '~', 5},
    {"PageDown", '~', 6}, {"F1", 'P'},        {"F2", 'Q'},         {"F3", 'R'},        {"F4", 'S'},
    {"F5", '~', 15},      {"F6", '~', 17},    {"F7", '~', 18},     {"F8", '~', 19},    {"F9", '~', 20},
    {"F10", '~', 21},     {"F11", '~', 23},   {"F12", '~', 24},
}};

// The one character of `key` (UTF-8), or -1 when it is a key name.
char32_t single_character(std::string_view key) {
    if (key.empty()) return static_cast<char32_t>(-1);
    const auto lead = static_cast<std::uint8_t>(key[0]);
    if (lead < 0x80) return key.size() == 1 ? lead : static_cast<char32_t>(-1);
    Utf8Reader reader;
    if (reader.start(lead) != Utf8Reader::Step::more) return static_cast<char32_t>(-1);
    for (std::size_t i = 1; i < key.size(); ++i) {
        const Utf8Reader::Step step = reader.next(static_cast<std::uint8_t>(key[i]));
        if (step == Utf8Reader::Step::complete) return i + 1 == key.size() ? reader.code_point() : char32_t(-1);
        if (step == Utf8Reader::Step::invalid) break;
    }
    return static_cast<char32_t>(-1);
}

// Ctrl with a character: the control character it types, or -1.
int control_character(char32_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 1);
    if (c >= '@' && c <= '_') return static_cast<int>(c - '@');  // Ctrl+@ [ \ ] ^ _ and upper case
    return -1;
}

}  // namespace

std::optional<KeyCode> web_key_code(std::string_view name, WebModifiers m) {
    for (const NamedKey& named : named_keys) {
        if (named.name != name) continue;
        const pc_keys::KeyVariants& variants = named.final_byte == '~'
                                                   ? pc_keys::tilde_key(named.number)
                                                   : pc_keys::letter_key(static_cast<std::uint8_t>(named.final_byte));
        return pc_keys::with_modifier(variants, 1 + (m.shift ? 1 : 0) + (m.alt ? 2 : 0) + (m.ctrl ? 4 : 0));
    }
    // Ctrl+Enter is the PC's own key (a terminal's LF, its byte, is Enter).
    if (name == "Enter") return m.ctrl ? pc_keys::key(0x1C, '\n') : keys::enter;
    if (name == "Backspace") return keys::backspace;
    if (name == "Escape") return keys::escape;
    if (name == "Tab") return m.shift ? pc_keys::shift_tab : pc_keys::plain_key('\t');

    const char32_t c = single_character(name);
    if (c == static_cast<char32_t>(-1)) return std::nullopt;
    if (m.ctrl && !m.alt) {
        const int control = control_character(c);
        if (control >= 0) return pc_keys::plain_key(static_cast<std::uint8_t>(control));
    }
    if (m.alt && !m.ctrl && c < 0x80) return pc_keys::alt_key(static_cast<std::uint8_t>(c));
    if (c < 0x80) return pc_keys::plain_key(static_cast<std::uint8_t>(c));
    const int code = cp437_from_unicode(c);
    return pc_keys::key(0, code < 0 ? 0U : static_cast<unsigned>(code));
}

}  // namespace xtaldiv
