#include "divisor_table/table_io.h"

namespace xtaldiv {

namespace {

// One item text of a formatted output statement: a break ends the program
// before any of the item is written; an item that would pass the right
// column starts on a new line.
void print_item_text(Console& console, const BreakCheck& break_check, std::string_view text) {
    break_check.test_break();
    console.ensure_room(static_cast<int>(text.size()));
    console.write_text(text);
}

}  // namespace

void ConsoleTableIo::clear_screen() { console_.clear_window(); }

void ConsoleTableIo::set_foreground(int colour, ProgramPosition position) { console_.set_foreground(colour, position); }

Extended ConsoleTableIo::read_frequency() {
    input_.read_entry_line(PromptedEntry{divisor_table::prompt_text, false, false});
    return input_.read_real_item();
}

void ConsoleTableIo::print_table_line(Extended divisor, Extended output_khz) {
    console_.move_to_column(divisor_table::table_column);
    statement_.restart();
    for (const Extended& value : {divisor, output_khz}) {
        print_item_text(console_, break_check_,
                        statement_.format_number_item(value, divisor_table::positions::table_line));
    }
    console_.new_line();
}

void ConsoleTableIo::end_line() { console_.new_line(); }

}  // namespace xtaldiv
