#include "platform/fd_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace xtaldiv {

void FdWriter::write(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            int ready;
            while ((ready = ::poll(&p, 1, -1)) < 0 && errno == EINTR) {
            }
            if (ready < 0) failed_ = true;
        } else {
            // EPIPE (the reader has gone) or any other failure: the rest of
            // the output has nowhere to go.
            failed_ = true;
            reader_gone_ = n < 0 && errno == EPIPE;
        }
    }
}

}  // namespace xtaldiv
