#include "platform/posix/terminal_session.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace xtaldiv {

namespace {

// What a fatal signal writes while the screen is the program's: the modes
// left and a fresh line (the cursor's cell cannot be worked out there).
constexpr auto emergency_exit_bytes = [] {
    constexpr std::string_view line_end = "\r\n";
    std::array<char, TerminalSession::screen_exit.size() + line_end.size()> bytes{};
    std::copy(TerminalSession::screen_exit.begin(), TerminalSession::screen_exit.end(), bytes.begin());
    std::copy(line_end.begin(), line_end.end(), bytes.begin() + TerminalSession::screen_exit.size());
    return bytes;
}();
constexpr std::string_view emergency_exit(emergency_exit_bytes.data(), emergency_exit_bytes.size());

}  // namespace

TerminalSession::TerminalSession(int keyboard_fd, EmergencyRestore* restore, int output_fd)
    : fd_(keyboard_fd >= 0 ? keyboard_fd : output_fd), keys_(keyboard_fd >= 0), restore_(restore) {
    // A run in the background of its controlling terminal only draws:
    // changing the modes there would stop it (SIGTTOU), and the output is
    // right either way. (Another terminal has no foreground group: -1.)
    if (!keys_ && fd_ >= 0) {
        const pid_t foreground = tcgetpgrp(fd_);
        if (foreground > 0 && foreground != getpgrp()) fd_ = -1;
    }
    if (fd_ >= 0) set_raw_mode(true);
}

TerminalSession::~TerminalSession() { set_raw_mode(false); }

void TerminalSession::set_raw_mode(bool on) {
    if (on == raw_ || fd_ < 0) return;
    if (!on) {
        // TCSADRAIN lets the last bytes go out in raw mode; when a signal
        // interrupts that wait (output stopped by Ctrl+S, a break), the
        // modes are set at once.
        int when = TCSADRAIN;
        while (tcsetattr(fd_, when, &saved_) != 0 && errno == EINTR) when = TCSANOW;
        raw_ = false;
        if (restore_ != nullptr) restore_->forget_modes();
        return;
    }
    if (!saved_known_) {
        if (tcgetattr(fd_, &saved_) != 0) {
            mode_error_ = errno;
            return;
        }
        saved_known_ = true;
    }
    termios raw = saved_;
    // Output as written: every line end the displays write is CR LF already,
    // and without post-processing the kernel hands a write to the terminal
    // whole instead of one piece per line.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (keys_) make_keys_raw(raw);
    // A fatal signal from here on puts the saved modes back.
    if (restore_ != nullptr) restore_->keep_modes(fd_, saved_);
    // TCSANOW: keys typed ahead stay in the queue for the first prompt.
    while (tcsetattr(fd_, TCSANOW, &raw) != 0) {
        if (errno != EINTR) {
            mode_error_ = errno;
            if (restore_ != nullptr) restore_->forget_modes();
            return;
        }
    }
    mode_error_ = 0;
    raw_ = true;
}

void TerminalSession::make_keys_raw(termios& raw) {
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
}

void TerminalSession::enter_screen(int fd, OutputBuffer& out, bool wrap_deferred) {
    if (!wrap_deferred) out += screen_entry;
    if (restore_ != nullptr) restore_->keep_reset(fd, emergency_exit);
}

void TerminalSession::given_back() {
    if (restore_ != nullptr) restore_->forget_reset();
}

void TerminalSession::suspend() {
    // The screen first: its bytes go out while the modes are still raw, and
    // TCSADRAIN then waits for them.
    if (screen_ != nullptr) screen_->suspend();
    set_raw_mode(false);
}

void TerminalSession::resume() {
    // After a stop by another hand (SIGSTOP) raw mode is still recorded as
    // in force, but the shell may have changed the modes meanwhile.
    raw_ = false;
    set_raw_mode(true);
    if (screen_ != nullptr) screen_->resume();
}

void TerminalSession::resized() {
    if (screen_ != nullptr) screen_->resized();
}

}  // namespace xtaldiv
