/*
 * Bytes read from the terminal pass through the decoder into a key queue, which take_key()
 * empties. Only key_waiting() reads, so a caller alternates it with wait(), which just sleeps.
 * Keys still queued when input ends are delivered before input_ended() turns true.
 */
#include "platform/posix/terminal_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/signals.h"

namespace xtaldiv {

void TerminalKeyboard::read_waiting_bytes() {
    pollfd entry{fd_, POLLIN, 0};
    // The zero timeout keeps the read below from blocking; a hang-up also sets revents and goes on
    // to it.
    if (poll(&entry, 1, 0) <= 0 || entry.revents == 0) return;
    std::uint8_t bytes[read_size];
    const ssize_t count = read(fd_, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (count <= 0) {  // hang-up or a read error: no key will come again
        ended_ = true;
        keys_.add(decoder_.finish());
        return;
    }
    for (ssize_t i = 0; i < count; ++i) keys_.add(decoder_.feed(bytes[i]));
    sequence_deadline_ = Clock::now() + std::chrono::milliseconds(escape_timeout_ms);
}

bool TerminalKeyboard::key_waiting() {
    if (keys_.empty() && !ended_) read_waiting_bytes();
    // Tested after reading, so bytes that arrived late can still complete their sequence.
    if (keys_.empty() && decoder_.collecting() && Clock::now() >= sequence_deadline_) keys_.add(decoder_.finish());
    return !keys_.empty();
}

KeyCode TerminalKeyboard::take_key() { return keys_.take(); }

bool TerminalKeyboard::input_ended() { return ended_ && keys_.empty(); }

void TerminalKeyboard::wait(const std::atomic<bool>& wake) {
    if (!keys_.empty() || ended_) return;
    int timeout_ms = -1;
    if (decoder_.collecting()) {
        // Rounded up: 0.4 ms left waits 1 ms, where 0 would make the caller spin until the
        // deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(sequence_deadline_ - Clock::now()).count();
        timeout_ms = left < 0 ? 0 : static_cast<int>(left);
    }
    flush_before_wait();
    wait_for_input(fd_, wake, timeout_ms, job_flags_);
}

void TerminalKeyboard::discard_waiting() {
    tcflush(fd_, TCIFLUSH);
    keys_.clear();
    decoder_.finish();
}

}  // namespace xtaldiv
