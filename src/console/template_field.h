// Reading a template: the search for the next numeric field, the field's
// characters, and the literal text after it. Templates are CP437 bytes.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xtaldiv {

// The description of one field, collected while its characters are read.
struct NumericField {
    enum class TrailingSign { none, plus, minus };
    int field_width = 0;        // template characters of the field
    int integer_positions = 0;  // one per "#", two for "**", one for "$$", one per ","
    int decimal_places = 0;
    int exponent_digits = 0;  // 0: fixed form; else the number of carets minus 2
    bool leading_plus = false;
    TrailingSign trailing_sign = TrailingSign::none;
    bool asterisk_fill = false;
    bool currency = false;
    bool grouping = false;
    bool decimal_point = false;
    constexpr bool operator==(const NumericField&) const = default;
};

struct FieldRead {
    NumericField field;
    std::size_t end = 0;  // index of the first template character after the field
};

// Searches from `from` for the next field, appending the literal text met on
// the way to `text`. Empty when the template holds no field from there on.
std::optional<FieldRead> read_field(std::string_view text_template, std::size_t from, std::string& text);

// Appends the literal text from `from` up to the next field or the end of the
// template; returns the next template position (0 when the end was reached).
std::size_t append_literal_after(std::string_view text_template, std::size_t from, std::string& text);

// One step of a statement through a template read once: from template
// position `from`, the literal text before the next field, the field, and the
// literal text after it up to the field after that (or the end).
struct TemplateItem {
    std::size_t from = 0;
    std::optional<NumericField> field;  // none: no field from `from` on (run-time error 5)
    std::string before;
    std::string after;
    std::size_t next = 0;  // index of the item that follows; 0 after the end of the template
};

// The items a statement meets, read_field and append_literal_after applied
// once from position 0 until the template ends, a position repeats or no
// field is left.
std::vector<TemplateItem> read_template(std::string_view text_template);

}  // namespace xtaldiv
