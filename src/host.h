// The program on this system's devices: the display and keyboard for what
// standard input and output are, the break key, the run. One implementation
// per system (host_posix.cpp, host_windows.cpp); main() answers the command
// line and runs the start-up checks first.
#pragma once
#include "frame/program.h"
#include "frame/start_up.h"

namespace xtaldiv {

// The process's environment: NAME=value strings, then a null pointer.
const char* const* host_environment();

// Returns the exit code; `failure` receives the text of an unexpected failure.
int run_on_host(const MachineProfile& profile, FailureText& failure);

}  // namespace xtaldiv
