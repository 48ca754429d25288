// FdWriter: whole buffers to a file descriptor, for the displays and the
// start-up messages. The one place where a failed write is told apart:
// a reader that has gone (EPIPE, or EIO from a terminal that has hung up) is
// remembered quietly, any other failure is thrown as a WriteError toward the
// frame.
#pragma once
#include <exception>
#include <string_view>

namespace xtaldiv {

// A write that failed for a reason other than a vanished reader (a full
// disk, a closed descriptor): the program ends at once (exit code 74).
class WriteError : public std::exception {
public:
    explicit WriteError(int error) noexcept : error_(error) {}
    int error() const noexcept { return error_; }
    // The system's text for the error, e.g. "No space left on device".
    const char* what() const noexcept override;

private:
    int error_;
};

// Writes whole buffers to a file descriptor: retries after EINTR and partial
// writes, waits while a non-blocking descriptor is full. Once the reader has
// gone (EPIPE) it stops writing for good, silently; any other failure stops
// it for good too and throws WriteError (once: later writes do nothing, so
// the frame can still close the display). SIGPIPE is not this class's
// business: the program ignores it.
class FdWriter {
public:
    explicit FdWriter(int fd);
    void write(std::string_view bytes);
    bool failed() const { return failed_; }
    bool reader_gone() const { return reader_gone_; }  // failed with EPIPE

private:
    void fail(int error);

    int fd_;
    // Asked at construction: once a terminal has hung up, isatty fails too.
    bool terminal_;
    bool failed_ = false;
    bool reader_gone_ = false;
};

}  // namespace xtaldiv
