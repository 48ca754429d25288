// The standard streams made ready before anything is read or written, as
// the system needs it (posix/standard_streams.cpp, windows/standard_streams.cpp):
// a reader that goes away must not end the process (POSIX ignores SIGPIPE, so
// writes see EPIPE), and bytes pass unchanged (Windows reads and writes the
// descriptors in binary mode, so a line end stays LF).
#pragma once

namespace xtaldiv {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

void prepare_standard_streams();

}  // namespace xtaldiv
