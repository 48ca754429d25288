#include "platform/posix/emergency_restore.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/posix/signals.h"

namespace xtaldiv {

namespace {

// What the handler puts back, prepared while the program runs. Each part
// is filled while its flag is off and published by turning the flag on, so
// a signal in between sees the part either whole or not at all.
struct Prepared {
    std::atomic<bool> modes_kept{false};
    int modes_fd = -1;
    termios modes{};
    std::atomic<bool> reset_kept{false};
    int reset_fd = -1;
    char reset[EmergencyRestore::reset_capacity] = {};
    std::size_t reset_length = 0;
    std::atomic<bool> restoring{false};
    // The handler's own stack (64 KiB: far above what any system's minimum
    // signal stack asks for, and the handler needs little).
    alignas(16) char stack[64 * 1024] = {};
};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

Prepared prepared;

extern "C" void on_fatal_signal(int number) {
    // Only the first fatal signal restores; one coming on top just ends.
    if (!prepared.restoring.exchange(true)) {
        if (prepared.reset_kept.load()) {
            [[maybe_unused]] const ssize_t n = ::write(prepared.reset_fd, prepared.reset, prepared.reset_length);
        }
        if (prepared.modes_kept.load()) tcsetattr(prepared.modes_fd, TCSANOW, &prepared.modes);
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(number, &default_action, nullptr);
    // Blocked while this handler runs: delivered, with the default action,
    // as soon as it returns (a fault's instruction would fault again anyway).
    raise(number);
}

}  // namespace

EmergencyRestore::EmergencyRestore() {
    stack_t stack{};
    stack.ss_sp = prepared.stack;
    stack.ss_size = sizeof prepared.stack;
    stack_set_ = sigaltstack(&stack, &previous_stack_) == 0;
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = stack_set_ ? SA_ONSTACK : 0;
    action.sa_mask = signal_set(SignalRole::fatal);  // one fatal handler at a time
    const sigset_t fatal = action.sa_mask;
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&fatal, number) != 1) continue;
        struct sigaction previous {};
        if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        if (sigaction(number, &action, nullptr) == 0) previous_.emplace_back(number, previous);
    }
}

EmergencyRestore::~EmergencyRestore() {
    for (const auto& [number, previous] : previous_) sigaction(number, &previous, nullptr);
    if (stack_set_) sigaltstack(&previous_stack_, nullptr);
    forget_modes();
    forget_reset();
}

void EmergencyRestore::keep_modes(int fd, const termios& modes) noexcept {
    prepared.modes_kept.store(false);
    prepared.modes_fd = fd;
    prepared.modes = modes;
    prepared.modes_kept.store(true);
}

void EmergencyRestore::forget_modes() noexcept { prepared.modes_kept.store(false); }

void EmergencyRestore::keep_reset(int fd, std::string_view bytes) noexcept {
    prepared.reset_kept.store(false);
    prepared.reset_fd = fd;
    prepared.reset_length = std::min(bytes.size(), reset_capacity);
    std::copy_n(bytes.data(), prepared.reset_length, prepared.reset);
    prepared.reset_kept.store(true);
}

void EmergencyRestore::forget_reset() noexcept { prepared.reset_kept.store(false); }

}  // namespace xtaldiv
