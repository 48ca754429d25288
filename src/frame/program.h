// The frame of one run: initialises the console, clears the break request,
// connects the arithmetic, runs start_program and the divisor loop, and
// turns every way of ending into the report, the restored display and an
// exit code. Runs in-process with any Display and Keyboard.
#pragma once
#include <string>

#include "console/console.h"
#include "frame/ending.h"
#include "frame/start_up.h"
#include "platform/display.h"
#include "platform/keyboard.h"

namespace xtaldiv {

inline constexpr int exit_normal = 0;
inline constexpr int exit_internal_failure = 70;  // an unexpected failure, reported on standard error

// The report line of a run-time error: "Error N" and " at pgm-ctr: P" when P is known.
std::string error_report_text(unsigned number, unsigned position);

// Runs the program after the start-up checks have passed. `failure` receives
// the text of an unexpected failure (exit code 70); the display is closed on
// every way out.
int run_program(Display& display, Keyboard& keyboard, BreakRequest& break_request, const MachineProfile& profile,
                std::string* failure = nullptr);

}  // namespace xtaldiv
