#include "input/numeric_input.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "input/text_to_real.h"

namespace xtaldiv {

namespace {

constexpr std::uint8_t enter_character = 13;
constexpr std::uint8_t backspace_character = 8;
constexpr std::uint8_t escape_character = 27;
constexpr std::uint8_t enhanced_prefix = 224;  // the separate cursor keys of 101/102-key keyboards

bool is_blank(std::uint8_t c) { return c == 32 || c == 9 || c == 10; }

}  // namespace

NumericInput::NumericInput(Console& console, Keyboard& keyboard, const BreakCheck& break_check, Arithmetic& arithmetic)
    : console_(console), keyboard_(keyboard), break_check_(break_check), arithmetic_(arithmetic) {}

void NumericInput::read_entry_line(const PromptedEntry& entry) {
    if (!entry.prompt.empty()) console_.write_text(entry.prompt);
    if (entry.question_mark) {
        console_.write_text("?");
        console_.write_text(" ");
    }
    edit_line();
    if (entry.newline_after_entry) console_.new_line();
}

void NumericInput::edit_line() {
    line_.entry_length = 0;
    line_.read_position = 0;
    line_.remaining_length = 0;
    const bool was_hidden = console_.cursor_hidden();
    if (was_hidden) console_.show_cursor();

    // The keys of each look at the keyboard are entered one by one as ever
    // (its text, keys of printable characters, all at once); the characters
    // among them are echoed together.
    std::array<KeyCode, 64> run_keys;  // each look fills what it takes
    for (bool finished = false; !finished;) {
        const KeyRun run = take_keys(run_keys);
        int echo_from = line_.entry_length;
        enter_text(run.text());
        for (std::size_t i = 0; i < run.keys(); ++i) {
            const KeyCode key = editor_key(run_keys[i]);
            if (is_editing_key(key)) {
                finished = (key & 0xFF) == enter_character;
                if (finished) break;  // the entry is echoed below
                echo(echo_from);
                apply_erasing_key(key);
            } else if (line_.entry_length < EntryLine::entry_capacity) {
                line_.characters[static_cast<std::size_t>(line_.entry_length++)] =
                    static_cast<std::uint8_t>(key & 0xFF);
            }
        }
        echo(echo_from);
    }

    line_.characters[static_cast<std::size_t>(line_.entry_length)] = 0;
    line_.read_position = 0;
    line_.remaining_length = line_.entry_length;
    if (was_hidden) console_.hide_cursor();
}

KeyCode NumericInput::editor_key(KeyCode key) {
    // Both keyboard services can deliver character code 224 (the enhanced
    // one for its cursor keys, either for Alt+keypad 224).
    return (key & 0xFF) == enhanced_prefix ? key & 0xFF00 : key;
}

bool NumericInput::is_editing_key(KeyCode key) {
    if (keys::types_character(key)) return false;  // most keys
    const auto character = static_cast<std::uint8_t>(key & 0xFF);
    return character == enter_character || character == backspace_character || key == keys::left_arrow ||
           character == escape_character;
}

void NumericInput::enter_text(std::span<const std::uint8_t> text) {
    // Characters past the capacity are dropped, as each key's would be.
    const auto room = static_cast<std::size_t>(EntryLine::entry_capacity - line_.entry_length);
    const std::size_t count = std::min(text.size(), room);
    std::uint8_t* const to = line_.characters.data() + line_.entry_length;
    if (count >= 8 && count <= 16) {
        // A typed number's usual length: two 8-byte pieces (overlapping below
        // 16), copied inline rather than by a library call.
        std::memcpy(to, text.data(), 8);
        std::memcpy(to + count - 8, text.data() + count - 8, 8);
    } else {
        std::copy_n(text.begin(), count, to);
    }
    line_.entry_length += static_cast<int>(count);
}

void NumericInput::echo(int& from) {
    if (line_.entry_length > from) {
        const auto* text = reinterpret_cast<const char*>(line_.characters.data()) + from;
        console_.write_text(std::string_view(text, static_cast<std::size_t>(line_.entry_length - from)));
    }
    from = line_.entry_length;
}

void NumericInput::apply_erasing_key(KeyCode key) {
    const auto character = static_cast<std::uint8_t>(key & 0xFF);
    if (character == escape_character) {
        while (line_.entry_length > 0) {
            const int before = line_.entry_length;
            erase_one();
            if (line_.entry_length == before) break;  // stuck on the top-left cell
        }
    } else if (line_.entry_length > 0) {  // Backspace or the Left arrow
        erase_one();
    }
}

KeyRun NumericInput::take_keys(std::span<KeyCode> out) {
    for (;;) {
        break_check_.test_break();
        const KeyRun run = keyboard_.take_run(out);
        if (!run.empty()) return run;
        if (keyboard_.input_ended()) {
            // The end of the input finishes a line under way; with nothing
            // typed it ends the program as the break key does.
            if (line_.entry_length > 0) {
                out[0] = keys::enter;
                return {{}, 1};
            }
            end_program();
        }
        keyboard_.wait(break_check_.request_flag());
    }
}

void NumericInput::erase_one() {
    // Erasing follows the screen: nothing goes back past the top-left cell.
    if (console_.column() == 1 && console_.row() == 1) return;
    --line_.entry_length;
    console_.step_back();
    console_.write_text(" ");
    console_.step_back();
}

Extended NumericInput::read_real_item() {
    auto skip_blanks = [this] {
        while (line_.remaining_length > 0 &&
               is_blank(line_.characters[static_cast<std::size_t>(line_.read_position)])) {
            ++line_.read_position;
            --line_.remaining_length;
        }
    };
    auto advance = [this](int count) {
        line_.read_position += count;
        line_.remaining_length -= count;
    };

    skip_blanks();
    const auto* start = reinterpret_cast<const char*>(line_.characters.data()) + line_.read_position;
    int used = 0;
    const Extended value = text_to_real(arithmetic_, start, used);  // the entry line ends in a 0
    advance(used);
    skip_blanks();
    if (line_.remaining_length > 0 && line_.characters[static_cast<std::size_t>(line_.read_position)] == ',') {
        advance(1);
        skip_blanks();
    }
    return value;
}

}  // namespace xtaldiv
