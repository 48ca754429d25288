// FdWriter: whole buffers to a file descriptor, for the displays and the
// start-up messages. The one place where a failed write is told apart:
// a reader that has gone (EPIPE, or EIO from a terminal that has hung up) is
// remembered quietly, any other failure is thrown as a WriteError toward the
// frame.
#pragma once
#include <atomic>
#include <cstddef>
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
//
// Once the flag given to never_block_after() is set (a break signal has
// come), no write blocks any more: each piece waits at most
// unblocked_wait_ms for room, and what still cannot be written (a reader
// that never reads, a terminal stopped by Ctrl+S) is dropped, with every
// later write, so the program ends within a blink; a reader that reads
// still gets everything, the terminal's restoring bytes too. A break
// signal interrupts a write already blocked (its handler has no
// SA_RESTART).
class FdWriter {
public:
    // Once the flag is set: the longest wait for room, and the most written
    // in one go (a terminal that reports room takes this much without
    // blocking).
    static constexpr int unblocked_wait_ms = 250;
    static constexpr std::size_t unblocked_piece = 256;

    explicit FdWriter(int fd);
    void write(std::string_view bytes);
    void never_block_after(const std::atomic<bool>& flag) { never_block_ = &flag; }
    bool failed() const { return failed_; }
    bool reader_gone() const { return reader_gone_; }  // failed with EPIPE

private:
    void fail(int error);
    // With the flag set: whether a write would not block, waiting for room
    // at most unblocked_wait_ms.
    bool may_write() const;

    int fd_;
    const std::atomic<bool>* never_block_ = nullptr;
    // Asked at construction: once a terminal has hung up, isatty fails too.
    bool terminal_;
    bool failed_ = false;
    bool reader_gone_ = false;
};

}  // namespace xtaldiv
