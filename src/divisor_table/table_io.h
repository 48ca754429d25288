// What the divisor loop needs of the screen and the keyboard, as one small
// interface: the production ConsoleTableIo joins the console, the numeric
// input statement and the formatted output; tests record the calls.
#pragma once
#include "console/console.h"
#include "console/formatted_output.h"
#include "divisor_table/divisor_constants.h"
#include "divisor_table/item_texts.h"
#include "divisor_table/real/arithmetic.h"
#include "frame/ending.h"
#include "input/break_check.h"
#include "input/numeric_input.h"

namespace xtaldiv {

class TableIo {
public:
    virtual ~TableIo() = default;
    virtual void clear_screen() = 0;
    virtual void set_foreground(int colour, ProgramPosition position) = 0;
    // The input statement: prompt, line entry, the first item as a real.
    virtual Extended read_frequency() = 0;
    // One formatted output statement: column 40, line_template with the two
    // values, then the line end.
    virtual void print_table_line(Extended divisor, Extended output_khz) = 0;
    // The statement with no items: only its line end.
    virtual void end_line() = 0;
};

class ConsoleTableIo final : public TableIo {
public:
    ConsoleTableIo(Console& console, NumericInput& input, Arithmetic& arithmetic, const BreakCheck& break_check)
        : console_(console), input_(input), statement_(arithmetic), items_(console, break_check) {
        statement_.begin_template(divisor_table::line_template);
    }

    void clear_screen() override;
    void set_foreground(int colour, ProgramPosition position) override;
    Extended read_frequency() override;
    void print_table_line(Extended divisor, Extended output_khz) override;
    void end_line() override;

private:
    Console& console_;
    NumericInput& input_;
    TemplateStatement statement_;  // one for every table line: the line template, read once
    ItemTexts items_;              // one for every table line: nothing of a line is left in it
};

}  // namespace xtaldiv
