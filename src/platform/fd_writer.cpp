#include "platform/fd_writer.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace xtaldiv {

namespace {

// The error of the write to `fd` that just failed, with a reader that has
// gone as EPIPE. Windows' C library reports a pipe whose reader has gone as
// EINVAL, with a system error that varies (the pipe closing, not connected;
// under wine at times "not supported"); a pipe fails a write for no other
// reason. A terminal that has hung up (its window closed, the line dropped)
// fails every write with EIO.
int write_error([[maybe_unused]] int fd, [[maybe_unused]] bool terminal) {
#if defined(_WIN32)
    if (errno == EINVAL && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_PIPE) return EPIPE;
#else
    if (errno == EIO && terminal) return EPIPE;
#endif
    return errno;
}

bool is_terminal([[maybe_unused]] int fd) {
#if defined(_WIN32)
    return false;
#else
    return ::isatty(fd) != 0;
#endif
}

}  // namespace

const char* WriteError::what() const noexcept { return std::strerror(error_); }

FdWriter::FdWriter(int fd) : fd_(fd), terminal_(is_terminal(fd)) {}

void FdWriter::fail(int error) {
    failed_ = true;
    if (error == EPIPE) {
        reader_gone_ = true;
        return;
    }
    throw WriteError(error);
}

bool FdWriter::may_write() const {
#if defined(_WIN32)
    return true;
#else
    // Signals that interrupt the wait do not make it longer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(unblocked_wait_ms);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLOUT, 0};
        const int ready = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready >= 0 || errno != EINTR || left.count() <= 0) return ready > 0 && (p.revents & POLLOUT) != 0;
    }
#endif
}

void FdWriter::write(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        std::size_t size = bytes.size();
        if (never_block_ != nullptr && never_block_->load()) {
            if (!may_write()) {
                failed_ = true;  // dropped for good: the program is ending
                return;
            }
            size = std::min(size, unblocked_piece);
        }
        const ssize_t n = ::write(fd_, bytes.data(), size);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0) {
            fail(EIO);  // nothing taken of a non-empty buffer: it never will be
        } else if (errno == EINTR) {
            continue;  // a break signal: the flag is looked at again
#if !defined(_WIN32)   // Windows descriptors are never non-blocking
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) fail(errno);  // EINTR: as above
#endif
        } else {
            fail(write_error(fd_, terminal_));
        }
    }
}

}  // namespace xtaldiv
