// The numeric input statement: read_entry_line (prompt and line editor) and
// read_real_item (the first item of the line, through text_to_real).
//
// Line editor keys: Enter (character 13) finishes; Backspace (character 8)
// and the Left arrow (whole code 0x4B00) erase the last character; Esc
// (character 27) erases them all; every other key appends its character
// code (224 taken as 0) and echoes it, up to 255 characters. Erasing steps
// back over the screen's cells and stops at the top-left cell. Before each
// look at the keyboard the break request is tested. At the end of the input
// a line under way is finished as by Enter; an empty one ends the program.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"
#include "divisor_table/real/arithmetic.h"
#include "input/break_check.h"
#include "platform/keyboard.h"

namespace xtaldiv {

struct PromptedEntry {
    std::string_view prompt;  // CP437 bytes; empty for none
    // Both off in this program; the statement has them, and the tests use them.
    bool question_mark = false;        // "?" and " " after the prompt
    bool newline_after_entry = false;  // a line end after Enter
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
    // Character code 224 is taken as 0 whichever keyboard variant delivers it.
    NumericInput(Console& console, Keyboard& keyboard, const BreakCheck& break_check, Arithmetic& arithmetic);

    void read_entry_line(const PromptedEntry& entry);
    Extended read_real_item();
    const EntryLine& entry() const { return line_; }

private:
    void edit_line();
    static KeyCode editor_key(KeyCode key);               // 224 taken as 0
    static bool is_editing_key(KeyCode key);              // Enter, Backspace, the Left arrow, Esc (after editor_key)
    void echo(int& from);                                 // the characters entered from `from` on; `from` moves on
    void apply_erasing_key(KeyCode key);                  // Esc, Backspace or the Left arrow
    void enter_text(std::span<const std::uint8_t> text);  // a look's text, up to the capacity
    KeyRun take_keys(std::span<KeyCode> out);             // one look that found keys, after waiting for them
    void erase_one();

    Console& console_;
    Keyboard& keyboard_;
    const BreakCheck& break_check_;
    Arithmetic& arithmetic_;
    EntryLine line_;
};

}  // namespace xtaldiv
