// Under node (the only place the web build reads a descriptor) a read of
// standard input blocks until bytes come or the input ends, and no signal
// can end a wait: input counts as always readable and the wait is the read.
#include "platform/input_wait.h"

namespace xtaldiv {

bool input_readable(int) { return true; }

void wait_for_input(int, const std::atomic<bool>&, int, const JobSignalFlags*) {}

}  // namespace xtaldiv
