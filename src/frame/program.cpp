#include "frame/program.h"

#include <exception>

#include "divisor_table/divisor_loop.h"
#include "divisor_table/table_io.h"
#include "input/break_check.h"
#include "input/numeric_input.h"

namespace xtaldiv {

std::string error_report_text(unsigned number, unsigned position) {
    std::string text = "Error " + std::to_string(number);
    if (position != 0) text += " at pgm-ctr: " + std::to_string(position);
    return text;
}

namespace {

// A raised run-time error, completed: the arithmetic reset, a pending fault
// reported instead of the raised number, 0 taken as 5; the display
// restored, light grey, the report on a new line.
void report_error(Console& console, Arithmetic& arithmetic, const RunTimeError& error) {
    arithmetic.reset();
    unsigned number = arithmetic.take_fault();
    if (number == 0) number = error.number;
    number &= 0xFF;
    if (number == 0) number = error_number::illegal_call;
    console.restore_display();
    console.set_attribute(7);
    console.new_line();
    console.write_text(error_report_text(number, error.position));
}

// start_program: test_break, the variables zeroed, the arithmetic reset.
void start_program(const BreakCheck& break_check, LoopVariables& variables, Arithmetic& arithmetic) {
    break_check.test_break();
    variables = LoopVariables{};
    arithmetic.reset();
}

}  // namespace

int run_program(Display& display, Keyboard& keyboard, BreakRequest& break_request, const MachineProfile& profile,
                std::string* failure) {
    Console console(display);
    Arithmetic arithmetic(profile.coprocessor);
    int exit_code = exit_normal;
    try {
        console.initialise();
        break_request.clear();
        LoopVariables variables;
        const BreakCheck break_check(break_request, keyboard);
        NumericInput input(console, keyboard, break_check, arithmetic);
        ConsoleTableIo io(console, input, arithmetic, break_check);
        DivisorLoop loop(io, arithmetic, variables);
        try {
            start_program(break_check, variables, arithmetic);
            loop.run();
        } catch (const RunTimeError& error) {
            report_error(console, arithmetic, error);
        }
        // end_program: nothing written; the display restored.
        console.restore_display();
    } catch (const NormalEnd&) {
        console.restore_display();
    } catch (const std::exception& e) {
        exit_code = exit_internal_failure;
        if (failure) *failure = e.what();
    } catch (...) {
        exit_code = exit_internal_failure;
        if (failure) *failure = "unknown failure";
    }
    try {
        console.close();
    } catch (...) {
        exit_code = exit_internal_failure;
    }
    return exit_code;
}

}  // namespace xtaldiv
