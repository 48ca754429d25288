// The frame of one run: initialises the console, clears the break request,
// connects the arithmetic, runs start_program and the divisor loop, and
// turns every way of ending into the report, the restored display and an
// exit code. Runs in-process with any Display and Keyboard.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "frame/ending.h"
#include "frame/start_up.h"
#include "platform/display.h"
#include "platform/keyboard.h"

namespace xtaldiv {

inline constexpr int exit_normal = 0;
inline constexpr int exit_internal_failure = 70;  // an unexpected failure, e.g. out of memory
inline constexpr int exit_write_error = 74;       // output could not be written (EX_IOERR)

// The report line of a run-time error: "Error N" and " at pgm-ctr: P" when P is known.
std::string error_report_text(unsigned number, unsigned position);

// The number a raised run-time error reports: the pending fault's number
// when one is pending, else the raised number; 0 counts as 5.
unsigned reported_error_number(unsigned pending_fault, unsigned raised);

// What went wrong when the program could not end as planned, for standard
// error ("internal failure: ...", "write error: ..."). Kept in place, never
// allocated: running out of memory is one of the things it reports.
class FailureText {
public:
    void set(std::string_view kind, std::string_view detail) noexcept;
    std::string_view text() const noexcept { return {text_.data(), length_}; }

private:
    std::array<char, 240> text_{};
    std::size_t length_ = 0;
};

// Inside a catch block: the exit code for the exception being handled
// (exit_write_error for a WriteError, else exit_internal_failure), with its
// text put into `failure`.
int describe_failure(FailureText& failure) noexcept;

// Runs the program after the start-up checks have passed. An unexpected
// failure gives its exit code (describe_failure) and its text in `failure`;
// the display is closed on every way out.
int run_program(Display& display, Keyboard& keyboard, BreakRequest& break_request, const MachineProfile& profile,
                FailureText* failure = nullptr);

}  // namespace xtaldiv
