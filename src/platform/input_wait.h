// Waiting for bytes on a file descriptor, as the system does it (POSIX:
// posix/signals.cpp; Windows: windows/input_wait.cpp). The stream keyboard
// uses these two and nothing else of the system.
#pragma once
#include <atomic>

namespace xtaldiv {

// POSIX's job-control signal flags (posix/signals.h); Windows has none.
struct JobSignalFlags;

// True when a read of `fd` would not block: bytes are waiting or the input
// has ended.
bool input_readable(int fd);

// Blocks until `fd` is readable (or at its end), `timeout_ms` passed (-1:
// no limit) or a break came. `wake` is tested with the break signals
// blocked, and they are let in only inside the wait itself, so a signal that
// sets it just before the wait still ends the wait at once. With `job`, the
// job-control signals are treated the same way and any of its flags ends
// the wait too.
void wait_for_input(int fd, const std::atomic<bool>& wake, int timeout_ms, const JobSignalFlags* job = nullptr);

}  // namespace xtaldiv
