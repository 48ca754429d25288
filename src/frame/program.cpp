/*
 * Carries one run from a prepared console to an exit code. Control passes through three nested
 * layers: the innermost turns a run-time error into a report on the display, the next absorbs a
 * normal end, and the outermost turns whatever else is thrown into an exit code and a text for the
 * caller. The first two leave the exit code at normal, so a reported run-time error still counts
 * as a normal exit.
 */
#include "frame/program.h"

#include <algorithm>
#include <exception>

#include "divisor_table/divisor_loop.h"
#include "divisor_table/table_io.h"
#include "input/break_check.h"
#include "input/numeric_input.h"
#include "platform/fd_writer.h"

namespace xtaldiv {

std::string error_report_text(unsigned number, unsigned position) {
    std::string text = "Error " + std::to_string(number);
    // Position 0 stands for unknown and is left out: (5, 0) gives "Error 5", (5, 120) gives "Error
    // 5 at pgm-ctr: 120".
    if (position != 0) text += " at pgm-ctr: " + std::to_string(position);
    return text;
}

unsigned reported_error_number(unsigned pending_fault, unsigned raised) {
    // The choice is made before the mask: a pending 256 wins over a raised 11, is cut to 0 and so
    // reports illegal_call.
    const unsigned number = (pending_fault != 0 ? pending_fault : raised) & 0xFF;
    return number == 0 ? error_number::illegal_call : number;
}

void FailureText::set(std::string_view kind, std::string_view detail) noexcept {
    length_ = 0;
    for (std::string_view part : {kind, detail}) {
        // Text that does not fit is cut without notice: after the 13 characters of "write error:
        // ", 227 of the 240 remain for the detail.
        const std::size_t n = std::min(part.size(), text_.size() - length_);
        std::copy_n(part.data(), n, text_.data() + length_);
        length_ += n;
    }
}

int describe_failure(FailureText& failure) noexcept {
    try {
        // Rethrows the exception in flight to sort it by type; with none being handled, this would
        // call std::terminate.
        throw;
    } catch (const WriteError& e) {
        failure.set("write error: ", e.what());
        return exit_write_error;
    } catch (const std::exception& e) {
        failure.set("internal failure: ", e.what());
    } catch (...) {
        failure.set("internal failure: ", "unknown failure");
    }
    return exit_internal_failure;
}

namespace {

// A raised run-time error, completed: the arithmetic reset, a pending fault
// reported instead of the raised number, 0 taken as 5; the display
// restored, light grey, the report on a new line.
void report_error(Console& console, Arithmetic& arithmetic, const RunTimeError& error) {
    arithmetic.reset();
    const unsigned number = reported_error_number(arithmetic.take_fault(), error.number);
    console.restore_display();
    console.set_attribute(7);
    console.new_line();
    console.write_text(error_report_text(number, error.position));
}

// start_program: test_break, the variables zeroed, the arithmetic reset.
void start_program(const BreakCheck& break_check, LoopVariables& variables, Arithmetic& arithmetic) {
    break_check.test_break();
    // Assigned in place, because the loop was already constructed on this same object.
    variables = LoopVariables{};
    arithmetic.reset();
}

}  // namespace

int run_program(Display& display, Keyboard& keyboard, BreakRequest& break_request, const MachineProfile& profile,
                FailureText* failure) {
    FailureText unreported;
    if (failure == nullptr) failure = &unreported;
    Console console(display);
    Arithmetic arithmetic(profile.coprocessor);
    int exit_code = exit_normal;
    // Runs one step of the ending; the first failure is the one reported.
    const auto attempt = [&](const auto& step) {
        try {
            step();
        } catch (...) {
            FailureText text;
            const int code = describe_failure(text);
            // A later failure leaves the first one standing: if the run gives 74 and closing then
            // gives 70, 74 is returned with its own text.
            if (exit_code == exit_normal) {
                exit_code = code;
                *failure = text;
            }
        }
    };
    attempt([&] {
        try {
            console.initialise();
            break_request.clear();
            LoopVariables variables;
            const BreakCheck break_check(break_request, keyboard);
            NumericInput input(console, keyboard, break_check, arithmetic);
            ConsoleTableIo io(console, input, arithmetic, break_check);
            DivisorLoop loop(io, arithmetic, variables);
            // Only RunTimeError stops here; a NormalEnd passes on to the outer handler, and both
            // routes reach the restore below. Other exceptions skip it and leave the display to
            // close().
            try {
                start_program(break_check, variables, arithmetic);
                loop.run();
            } catch (const RunTimeError& error) {
                report_error(console, arithmetic, error);
            }
        } catch (const NormalEnd&) {
        }
        // end_program: nothing written; the display restored.
        console.restore_display();
    });
    // A separate attempt, so the console is closed even when the run itself failed.
    attempt([&] { console.close(); });
    return exit_code;
}

}  // namespace xtaldiv
