// The terminal put back when the process is about to die of a signal the
// program does not otherwise handle: the fatal role of signals.h (SIGSEGV,
// SIGABRT, SIGUSR1, SIGALRM, ..., the real-time signals). While an
// EmergencyRestore lives, each of them runs a handler that does only
// async-signal-safe steps, prepared in advance: one write() of the kept
// reset bytes and one tcsetattr() of the kept modes, each if kept; then the
// signal's default action is restored and the signal raised again, so the
// process ends by that signal as its parent expects. A signal that was
// ignored when the program started stays ignored. The handler runs on a
// stack of its own, so a stack that has run out (SIGSEGV from an endless
// recursion) still restores. The destructor puts the previous handlers and
// signal stack back and forgets what was kept.
//
// Whoever changes the terminal keeps what undoes it, and forgets it once
// the terminal is as it was found (the keyboard its saved modes, the display
// its reset sequence).
#pragma once
#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace xtaldiv {

class EmergencyRestore {
public:
    // The longest reset sequence that can be kept.
    static constexpr std::size_t reset_capacity = 64;

    EmergencyRestore();
    ~EmergencyRestore();
    EmergencyRestore(const EmergencyRestore&) = delete;
    EmergencyRestore& operator=(const EmergencyRestore&) = delete;

    // The modes to set on `fd` (tcsetattr, TCSANOW).
    void keep_modes(int fd, const termios& modes) noexcept;
    void forget_modes() noexcept;
    // Bytes to write to `fd` (cut to reset_capacity).
    void keep_reset(int fd, std::string_view bytes) noexcept;
    void forget_reset() noexcept;

private:
    std::vector<std::pair<int, struct sigaction>> previous_;
    stack_t previous_stack_{};
    bool stack_set_ = false;
};

}  // namespace xtaldiv
