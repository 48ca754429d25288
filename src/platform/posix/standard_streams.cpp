/*
 * Ignores SIGPIPE process-wide, so writing to a closed pipe fails instead of killing the process.
 */
#include "platform/standard_streams.h"

#include <signal.h>

namespace xtaldiv {

void prepare_standard_streams() { signal(SIGPIPE, SIG_IGN); }

}  // namespace xtaldiv
