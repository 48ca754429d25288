// The web: the page has no standard streams, and under node the descriptors
// are node's own (bytes pass unchanged; node ignores SIGPIPE, so a reader
// that goes away is an EPIPE as on POSIX). Nothing to prepare.
#include "platform/standard_streams.h"

namespace xtaldiv {

void prepare_standard_streams() {}

}  // namespace xtaldiv
