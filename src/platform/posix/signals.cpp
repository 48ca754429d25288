#include "platform/posix/signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/select.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/signalfd.h>
#endif

#include <cstddef>

#include "platform/posix/descriptors.h"

namespace xtaldiv {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
static_assert(std::atomic<const BreakSignals::Targets*>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// What the handler sets: the one piece of state a signal handler cannot be
// handed any other way.
std::atomic<const BreakSignals::Targets*> break_targets{nullptr};

extern "C" void on_break_signal(int) {
    if (const BreakSignals::Targets* targets = break_targets.load()) {
        if (targets->mark != nullptr) targets->mark->store(true);
        targets->flag->store(true);
    }
}

// The same for the job-control flags.
static_assert(std::atomic<JobSignalFlags*>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
std::atomic<JobSignalFlags*> job_flags{nullptr};

extern "C" void on_job_signal(int number) {
    JobSignalFlags* flags = job_flags.load();
    if (flags == nullptr) return;
    if (number == SIGTSTP) flags->stop.store(true);
    if (number == SIGCONT) {
        // A continue cancels a stop not yet serviced: the stop was meant to
        // end with it, and servicing it now would stop for good.
        flags->stop.store(false);
        flags->resumed.store(true);
    }
    if (number == SIGWINCH) flags->resized.store(true);
}

}  // namespace

sigset_t signal_set(SignalRole role) {
    sigset_t set;
    sigemptyset(&set);
    for (const HandledSignal& s : handled_signals) {
        if (s.role == role) sigaddset(&set, s.number);
    }
    if (role == SignalRole::fatal) {
        for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaddset(&set, number);
    }
    return set;
}

bool stop_signal_pending() {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGTSTP) == 1;
}

bool input_readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && entry.revents != 0;
}

void wait_for_input(int fd, const std::atomic<bool>& wake, int timeout_ms, const JobSignalFlags* job) {
    sigset_t wakers = break_signal_set();
    if (job != nullptr) {
        for (int number : signals_of<SignalRole::job_control>()) sigaddset(&wakers, number);
    }
    sigset_t outside;
    pthread_sigmask(SIG_BLOCK, &wakers, &outside);
    if (!wake.load() && (job == nullptr || !job->any())) {
        sigset_t inside = outside;
        for (const HandledSignal& s : handled_signals) {
            if (sigismember(&wakers, s.number) == 1) sigdelset(&inside, s.number);
        }
#if defined(__linux__)
        // A held SIGTSTP makes its signalfd readable (it stays pending).
        pollfd entries[2] = {{fd, POLLIN, 0}, {job != nullptr ? job->stop_fd : -1, POLLIN, 0}};
        timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
        ppoll(entries, entries[1].fd >= 0 ? 2 : 1, timeout_ms < 0 ? nullptr : &limit, &inside);
#else
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
        pselect(fd + 1, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &limit, &inside);
#endif
    }
    pthread_sigmask(SIG_SETMASK, &outside, nullptr);
}

BreakSignals::BreakSignals(std::atomic<bool>& flag, std::atomic<bool>* mark) : targets_{&flag, mark} {
    previous_targets_ = break_targets.exchange(&targets_);
    struct sigaction action {};
    action.sa_handler = on_break_signal;
    action.sa_mask = break_signal_set();  // one handler at a time
    // No SA_RESTART: a break interrupts whatever system call it finds
    // blocked (a write to a reader that never reads, a terminal stopped by
    // Ctrl+S), so the program can end there.
    action.sa_flags = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) sigaction(numbers[i], &action, &previous_[i]);
}

BreakSignals::~BreakSignals() {
    for (std::size_t i = 0; i < numbers.size(); ++i) sigaction(numbers[i], &previous_[i], nullptr);
    break_targets.store(previous_targets_);
}

JobSignals::JobSignals(JobSignalFlags& flags) : flags_(&flags) {
    previous_flags_ = job_flags.exchange(&flags);
    struct sigaction action {};
    action.sa_handler = on_job_signal;
    action.sa_mask = job_signal_set();
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        sigaction(numbers[i], nullptr, &previous_[i]);
        if (numbers[i] == SIGTSTP && previous_[i].sa_handler == SIG_IGN) continue;
        installed_[i] = sigaction(numbers[i], &action, nullptr) == 0;
#if defined(__linux__)
        if (numbers[i] == SIGTSTP && installed_[i]) {
            sigset_t stop;
            sigemptyset(&stop);
            sigaddset(&stop, SIGTSTP);
            const int fd = above_standard_streams(signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC));
            if (fd >= 0) {
                pthread_sigmask(SIG_BLOCK, &stop, &previous_mask_);
                flags.stop_fd = fd;
                stop_held_ = true;
            }
        }
#endif
    }
}

JobSignals::~JobSignals() {
    if (stop_held_) {
        // A stop still pending is dropped (ignoring a pending signal
        // discards it): the program is ending.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGTSTP, &ignore, nullptr);
        if (sigismember(&previous_mask_, SIGTSTP) != 1) {
            sigset_t stop;
            sigemptyset(&stop);
            sigaddset(&stop, SIGTSTP);
            pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
        }
        ::close(flags_->stop_fd);
        flags_->stop_fd = -1;
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (installed_[i]) sigaction(numbers[i], &previous_[i], nullptr);
    }
    job_flags.store(previous_flags_);
}

}  // namespace xtaldiv
