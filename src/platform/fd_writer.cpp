#include "platform/fd_writer.h"

#if !defined(_WIN32)
#include <poll.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace xtaldiv {

const char* WriteError::what() const noexcept { return std::strerror(error_); }

void FdWriter::fail(int error) {
    failed_ = true;
    if (error == EPIPE) {
        reader_gone_ = true;
        return;
    }
    throw WriteError(error);
}

void FdWriter::write(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0) {
            fail(EIO);  // nothing taken of a non-empty buffer: it never will be
        } else if (errno == EINTR) {
            continue;
#if !defined(_WIN32)  // Windows descriptors are never non-blocking
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{fd_, POLLOUT, 0};
            int ready;
            while ((ready = ::poll(&p, 1, -1)) < 0 && errno == EINTR) {
            }
            if (ready < 0) fail(errno);
#endif
        } else {
            fail(errno);
        }
    }
}

}  // namespace xtaldiv
