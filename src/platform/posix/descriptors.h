// The program's own descriptors stay above the standard streams: with
// standard output closed, the first descriptor opened would otherwise be 1,
// and the transcript would go into it instead of failing as it should.
#pragma once

namespace xtaldiv {

// `fd` itself when it is above 2 (or -1), else a close-on-exec copy above 2
// with `fd` closed; -1 when no copy can be made.
int above_standard_streams(int fd);

}  // namespace xtaldiv
