// The break signals: SIGQUIT (Ctrl+\ on a terminal), SIGINT, SIGTERM and
// SIGHUP. While a BreakSignals lives, each of them only sets the break flag
// registered with it; its destructor puts the previous handlers back.
// Keyboards block break_signal_set() around their test of the flag and let
// the signals in only inside the wait, so a signal always wakes the wait.
//
// The job-control signals: SIGTSTP (stop), SIGCONT (continued) and SIGWINCH
// (the terminal's size changed). While a JobSignals lives, each of them only
// sets its flag in the JobSignalFlags registered with it; the work is done on
// the program's thread (JobControl). A wait handed the flags lets these
// signals in as well and does not block while one is set.
#pragma once
#include <signal.h>

#include <array>
#include <atomic>

namespace xtaldiv {

// The four break signals.
sigset_t break_signal_set();

// The three job-control signals.
sigset_t job_signal_set();

// What the job-control signals have asked for since the flags were last
// taken. Each is set by its handler and cleared by the program's thread.
struct JobSignalFlags {
    std::atomic<bool> stop{false};     // SIGTSTP
    std::atomic<bool> resumed{false};  // SIGCONT
    std::atomic<bool> resized{false};  // SIGWINCH
    bool any() const { return stop.load() || resumed.load() || resized.load(); }
};

// Blocks until `fd` is readable (or at its end), `timeout_ms` passed (-1:
// no limit) or a break signal came. `wake` is tested with the break signals
// blocked, and they are let in only inside the wait itself, so a signal that
// sets it just before the wait still ends the wait at once. With `job`, the
// job-control signals are treated the same way and any of its flags ends
// the wait too.
void wait_for_input(int fd, const std::atomic<bool>& wake, int timeout_ms, const JobSignalFlags* job = nullptr);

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

// SIGTSTP, SIGCONT and SIGWINCH set the flags of `flags`. A SIGTSTP that was
// ignored when the program started (a shell without job control) stays
// ignored. The destructor puts the previous handlers back.
class JobSignals {
public:
    explicit JobSignals(JobSignalFlags& flags);
    ~JobSignals();
    JobSignals(const JobSignals&) = delete;
    JobSignals& operator=(const JobSignals&) = delete;

private:
    static constexpr std::array<int, 3> numbers{SIGTSTP, SIGCONT, SIGWINCH};
    std::array<struct sigaction, numbers.size()> previous_{};
    std::array<bool, numbers.size()> installed_{};
    JobSignalFlags* previous_flags_ = nullptr;
};

}  // namespace xtaldiv
