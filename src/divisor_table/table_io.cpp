/*
 * Carries the divisor loop's requests to the console, the input statement and the formatted
 * output; a table line is formatted value by value, gathered, then written out.
 */
#include "divisor_table/table_io.h"

namespace xtaldiv {

void ConsoleTableIo::clear_screen() { console_.clear_window(); }

void ConsoleTableIo::set_foreground(int colour, ProgramPosition position) { console_.set_foreground(colour, position); }

Extended ConsoleTableIo::read_frequency() {
    input_.read_entry_line(PromptedEntry{divisor_table::prompt_text, false, false});
    return input_.read_real_item();
}

void ConsoleTableIo::print_table_line(Extended divisor, Extended output_khz) {
    console_.move_to_column(divisor_table::table_column);
    // The template is begun once, in the constructor, and shared by all lines, so every line
    // restarts the statement before its first value.
    statement_.restart();
    try {
        for (const Extended& value : {divisor, output_khz}) {
            items_.print(statement_.format_number_item(value, divisor_table::positions::table_line));
        }
    } catch (...) {
        items_.write_gathered();  // the items before the way out are written, as one by one
        throw;
    }
    items_.write_gathered();
    console_.new_line();
}

void ConsoleTableIo::end_line() { console_.new_line(); }

}  // namespace xtaldiv
