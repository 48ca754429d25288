#include "platform/posix/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/signals.h"

namespace xtaldiv {

TerminalKeyboard::TerminalKeyboard(int fd, EmergencyRestore* restore) : fd_(fd), restore_(restore) {
    set_raw_mode(true);
}

TerminalKeyboard::~TerminalKeyboard() { set_raw_mode(false); }

void TerminalKeyboard::set_raw_mode(bool on) {
    if (on == raw_) return;
    if (!on) {
        while (tcsetattr(fd_, TCSADRAIN, &saved_) != 0 && errno == EINTR) {
        }
        raw_ = false;
        if (restore_ != nullptr) restore_->forget_modes();
        return;
    }
    if (!saved_known_) {
        if (tcgetattr(fd_, &saved_) != 0) return;
        saved_known_ = true;
    }
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;  // Ctrl+\ stays the quit signal
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    raw.c_cc[VQUIT] = 0x1C;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // A fatal signal from here on puts the saved modes back.
    if (restore_ != nullptr) restore_->keep_modes(fd_, saved_);
    // TCSANOW: keys typed ahead stay in the queue for the first prompt.
    while (tcsetattr(fd_, TCSANOW, &raw) != 0) {
        if (errno != EINTR) return;
    }
    raw_ = true;
}

void TerminalKeyboard::resume() {
    // After a stop by another hand (SIGSTOP) raw mode is still recorded as
    // in force, but the shell may have changed the modes meanwhile.
    raw_ = false;
    set_raw_mode(true);
}

void TerminalKeyboard::read_waiting_bytes() {
    pollfd entry{fd_, POLLIN, 0};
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
    if (keys_.empty() && decoder_.collecting() && Clock::now() >= sequence_deadline_) keys_.add(decoder_.finish());
    return !keys_.empty();
}

KeyCode TerminalKeyboard::take_key() { return keys_.take(); }

bool TerminalKeyboard::input_ended() { return ended_ && keys_.empty(); }

void TerminalKeyboard::wait(const std::atomic<bool>& wake) {
    if (!keys_.empty() || ended_) return;
    int timeout_ms = -1;
    if (decoder_.collecting()) {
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
