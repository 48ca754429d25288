// FdWriter: whole buffers to a file descriptor, for the displays and the
// start-up messages.
#pragma once
#include <string_view>

namespace xtaldiv {

// Writes whole buffers to a file descriptor: retries after EINTR and partial
// writes, waits while a non-blocking descriptor is full, and stops writing
// for good, silently, once the reader has gone (EPIPE) or a write fails.
// SIGPIPE is not this class's business: the program ignores it.
class FdWriter {
public:
    explicit FdWriter(int fd) : fd_(fd) {}
    void write(std::string_view bytes);
    bool failed() const { return failed_; }
    bool reader_gone() const { return reader_gone_; }  // failed with EPIPE

private:
    int fd_;
    bool failed_ = false;
    bool reader_gone_ = false;
};

}  // namespace xtaldiv
