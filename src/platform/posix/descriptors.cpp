/*
 * Moves a descriptor numbered 0 to 2 to the lowest free number from 3.
 */
#include "platform/posix/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace xtaldiv {

int above_standard_streams(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

}  // namespace xtaldiv
