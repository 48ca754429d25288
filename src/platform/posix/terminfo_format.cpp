#include "platform/posix/terminfo_format.h"

#include <cstdint>
#include <cstring>

namespace xtaldiv {

namespace {

// The magic numbers: numbers as 16-bit values, or as 32-bit ones.
constexpr int legacy_magic = 0432;
constexpr int wide_number_magic = 01036;

// The capabilities' places in the standard order of each section.
constexpr std::size_t auto_right_margin = 1;   // am
constexpr std::size_t eat_newline_glitch = 4;  // xenl
constexpr std::size_t generic_type = 6;        // gn
constexpr std::size_t hard_copy = 7;           // hc
constexpr std::size_t back_color_erase = 28;   // bce
constexpr std::size_t max_colors = 13;         // colors
constexpr std::size_t erase_chars = 37;        // ech

int from_16_bits(const unsigned char* at) { return static_cast<std::int16_t>(at[0] | at[1] << 8); }

int from_32_bits(const unsigned char* at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                     static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24);
}

// Where each section starts, checked to lie within the entry.
struct Layout {
    const unsigned char* booleans;
    std::size_t boolean_count;
    const unsigned char* numbers;
    std::size_t number_count;
    std::size_t number_size;
    const unsigned char* string_offsets;
    std::size_t string_count;
    const char* string_table;
    std::size_t string_table_size;

    bool flag(std::size_t index) const { return index < boolean_count && booleans[index] == 1; }

    // A number, or -1 when absent (-1) or cancelled (-2): any negative.
    int number(std::size_t index) const {
        if (index >= number_count) return -1;
        const unsigned char* at = numbers + index * number_size;
        const int value = number_size == 2 ? from_16_bits(at) : from_32_bits(at);
        return value >= 0 ? value : -1;
    }

    // A string, or nullptr when absent, cancelled or not ended in the table.
    const char* string(std::size_t index) const {
        if (index >= string_count) return nullptr;
        const int offset = from_16_bits(string_offsets + 2 * index);
        if (offset < 0 || static_cast<std::size_t>(offset) >= string_table_size) return nullptr;
        const char* text = string_table + offset;
        const bool ended = std::memchr(text, '\0', string_table_size - static_cast<std::size_t>(offset)) != nullptr;
        return ended ? text : nullptr;
    }
};

std::optional<Layout> layout_of(const unsigned char* bytes, std::size_t size) {
    constexpr std::size_t header_size = 12;
    if (size < header_size) return std::nullopt;
    int header[6];
    for (std::size_t i = 0; i < 6; ++i) {
        header[i] = from_16_bits(bytes + 2 * i);
        if (header[i] < 0) return std::nullopt;
    }
    Layout layout{};
    if (header[0] == legacy_magic) {
        layout.number_size = 2;
    } else if (header[0] == wide_number_magic) {
        layout.number_size = 4;
    } else {
        return std::nullopt;
    }
    const auto count = [&](std::size_t i) { return static_cast<std::size_t>(header[i]); };
    std::size_t at = header_size + count(1);  // past the names
    layout.boolean_count = count(2);
    const std::size_t booleans_at = at;
    at += layout.boolean_count;
    at += at % 2;  // the numbers start at an even offset
    layout.number_count = count(3);
    const std::size_t numbers_at = at;
    at += layout.number_count * layout.number_size;
    layout.string_count = count(4);
    const std::size_t offsets_at = at;
    at += layout.string_count * 2;
    layout.string_table_size = count(5);
    const std::size_t table_at = at;
    at += layout.string_table_size;
    // What follows the string table (the extended capabilities) is not used.
    if (at > size) return std::nullopt;
    layout.booleans = bytes + booleans_at;
    layout.numbers = bytes + numbers_at;
    layout.string_offsets = bytes + offsets_at;
    layout.string_table = reinterpret_cast<const char*>(bytes + table_at);
    return layout;
}

}  // namespace

std::optional<TerminalCapabilities> parse_terminfo_entry(const unsigned char* bytes, std::size_t size) {
    const std::optional<Layout> layout = layout_of(bytes, size);
    if (!layout) return std::nullopt;
    TerminalCapabilities capabilities;
    // A printing terminal, or a generic type (a line, a network), is none
    // to draw a screen on: its entry gives the defaults.
    if (layout->flag(generic_type) || layout->flag(hard_copy)) return capabilities;
    capabilities.back_colour_erase = layout->flag(back_color_erase);
    capabilities.deferred_wrap = layout->flag(auto_right_margin) && layout->flag(eat_newline_glitch);
    const char* ech = layout->string(erase_chars);
    capabilities.erase_characters = ech != nullptr && std::strcmp(ech, "\x1b[%p1%dX") == 0;
    capabilities.colours = layout->number(max_colors);
    return capabilities;
}

}  // namespace xtaldiv
