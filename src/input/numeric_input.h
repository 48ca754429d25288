// The numeric input statement: read_entry_line (prompt and line editor) and
// read_real_item (the first item of the line, through text_to_real).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "divisor_table/real/arithmetic.h"
#include "frame/ending.h"
#include "platform/keyboard.h"

namespace xtaldiv {

struct PromptedEntry {
    std::string_view prompt;  // CP437 bytes; empty for none
    bool question_mark = false;
    bool newline_after_entry = false;
};

struct EntryLine {
    static constexpr int entry_capacity = 255;
    std::array<std::uint8_t, entry_capacity + 1> characters{};  // terminated by 0
    int entry_length = 0;
    int read_position = 0;
    int remaining_length = 0;
};

class NumericInput {
public:
    NumericInput(Console& console, Keyboard& keyboard, BreakRequest& break_request, Arithmetic& arithmetic,
                 bool enhanced_keyboard);

    void read_entry_line(const PromptedEntry& entry);
    Extended read_real_item();
    const EntryLine& entry() const { return line_; }

private:
    KeyCode wait_for_key();
    void erase_one();

    Console& console_;
    Keyboard& keyboard_;
    BreakRequest& break_request_;
    Arithmetic& arithmetic_;
    bool enhanced_keyboard_;
    EntryLine line_;
};

}  // namespace xtaldiv
