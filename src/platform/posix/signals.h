// The break signals: SIGQUIT (Ctrl+\ on a terminal), SIGINT, SIGTERM and
// SIGHUP. While a BreakSignals lives, each of them only sets the break flag
// registered with it, and interrupts the system call it finds blocked (no
// SA_RESTART); its destructor puts the previous handlers back.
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
#include <cstddef>

#include "platform/input_wait.h"

namespace xtaldiv {

// Every signal the program handles, once, with what it does.
enum class SignalRole {
    break_request,  // ends the program as the break key does
    job_control,    // stop, continue, resize: serviced on the program's thread
    fatal,          // would end the process: the terminal put back first (emergency_restore.h)
};

struct HandledSignal {
    int number;
    SignalRole role;
};

// The real-time signals (SIGRTMIN to SIGRTMAX) are fatal too; their numbers
// are only known at run time. SIGPIPE is ignored: writes see EPIPE.
inline constexpr HandledSignal handled_signals[] = {
    {SIGQUIT, SignalRole::break_request}, {SIGINT, SignalRole::break_request}, {SIGTERM, SignalRole::break_request},
    {SIGHUP, SignalRole::break_request},  {SIGTSTP, SignalRole::job_control},  {SIGCONT, SignalRole::job_control},
    {SIGWINCH, SignalRole::job_control},  {SIGILL, SignalRole::fatal},         {SIGTRAP, SignalRole::fatal},
    {SIGABRT, SignalRole::fatal},         {SIGBUS, SignalRole::fatal},         {SIGFPE, SignalRole::fatal},
    {SIGSEGV, SignalRole::fatal},         {SIGUSR1, SignalRole::fatal},        {SIGUSR2, SignalRole::fatal},
    {SIGALRM, SignalRole::fatal},         {SIGXCPU, SignalRole::fatal},        {SIGXFSZ, SignalRole::fatal},
    {SIGVTALRM, SignalRole::fatal},       {SIGPROF, SignalRole::fatal},        {SIGSYS, SignalRole::fatal},
#ifdef SIGPOLL
    {SIGPOLL, SignalRole::fatal},
#endif
#ifdef SIGPWR
    {SIGPWR, SignalRole::fatal},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, SignalRole::fatal},
#endif
};

constexpr std::size_t signal_count(SignalRole role) {
    std::size_t count = 0;
    for (const HandledSignal& s : handled_signals) count += s.role == role ? 1 : 0;
    return count;
}

// The signals of one role, in the order of handled_signals.
template <SignalRole role>
constexpr std::array<int, signal_count(role)> signals_of() {
    std::array<int, signal_count(role)> numbers{};
    std::size_t i = 0;
    for (const HandledSignal& s : handled_signals) {
        if (s.role == role) numbers[i++] = s.number;
    }
    return numbers;
}

// The signals of one role as a set (with the real-time signals for fatal).
sigset_t signal_set(SignalRole role);

// The four break signals.
inline sigset_t break_signal_set() { return signal_set(SignalRole::break_request); }

// The three job-control signals.
inline sigset_t job_signal_set() { return signal_set(SignalRole::job_control); }

// What the job-control signals have asked for since the flags were last
// taken. Each is set by its handler and cleared by the program's thread.
//
// Where the system can tell (Linux: a signalfd), SIGTSTP itself is held
// back while a JobSignals lives and stays pending until the stop is done:
// a continue that comes after it makes the system drop it, so the order of
// a stop and a continue sent back to back is never lost. stop_fd is then
// readable while it is pending, and stop stays false.
struct JobSignalFlags {
    std::atomic<bool> stop{false};     // SIGTSTP
    std::atomic<bool> resumed{false};  // SIGCONT (which also clears stop)
    std::atomic<bool> resized{false};  // SIGWINCH
    int stop_fd = -1;                  // the signalfd of a held SIGTSTP, or -1
    bool any() const { return stop.load() || resumed.load() || resized.load(); }
};

// Whether a SIGTSTP is pending (held back, see JobSignalFlags).
bool stop_signal_pending();

// wait_for_input and input_readable: platform/input_wait.h.

// Each break signal sets `mark` (when given) and then `flag`: the request
// and the mark that keeps it through start-up (BreakRequest).
class BreakSignals {
public:
    struct Targets {
        std::atomic<bool>* flag;
        std::atomic<bool>* mark;
    };

    explicit BreakSignals(std::atomic<bool>& flag, std::atomic<bool>* mark = nullptr);
    ~BreakSignals();
    BreakSignals(const BreakSignals&) = delete;
    BreakSignals& operator=(const BreakSignals&) = delete;

private:
    static constexpr auto numbers = signals_of<SignalRole::break_request>();
    std::array<struct sigaction, numbers.size()> previous_{};
    Targets targets_;
    const Targets* previous_targets_ = nullptr;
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
    static constexpr auto numbers = signals_of<SignalRole::job_control>();
    std::array<struct sigaction, numbers.size()> previous_{};
    std::array<bool, numbers.size()> installed_{};
    JobSignalFlags* previous_flags_ = nullptr;
    JobSignalFlags* flags_;
    bool stop_held_ = false;
    sigset_t previous_mask_{};
};

}  // namespace xtaldiv
