// The break signals: SIGQUIT (Ctrl+\ on a terminal), SIGINT, SIGTERM and
// SIGHUP. While a BreakSignals lives, each of them only sets the break flag
// registered with it; its destructor puts the previous handlers back.
// Keyboards block break_signal_set() around their test of the flag and let
// the signals in only inside the wait, so a signal always wakes the wait.
#pragma once
#include <signal.h>

#include <array>
#include <atomic>

namespace xtaldiv {

// The four break signals.
sigset_t break_signal_set();

// Blocks until `fd` is readable (or at its end), `timeout_ms` passed (-1:
// no limit) or a break signal came. `wake` is tested with the break signals
// blocked, and they are let in only inside the wait itself, so a signal that
// sets it just before the wait still ends the wait at once.
void wait_for_input(int fd, const std::atomic<bool>& wake, int timeout_ms);

class BreakSignals {
public:
    explicit BreakSignals(std::atomic<bool>& flag);
    ~BreakSignals();
    BreakSignals(const BreakSignals&) = delete;
    BreakSignals& operator=(const BreakSignals&) = delete;

private:
    static constexpr std::array<int, 4> numbers{SIGQUIT, SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, numbers.size()> previous_{};
    std::atomic<bool>* previous_flag_ = nullptr;
};

}  // namespace xtaldiv
