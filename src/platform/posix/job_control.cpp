#include "platform/posix/job_control.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace xtaldiv {

void stop_this_process(const std::atomic<bool>& continued) {
    // SIGCONT held back while deciding: one that comes now stays pending and
    // is seen below (it still continues the process if it comes later).
    sigset_t cont_signal;
    sigemptyset(&cont_signal);
    sigaddset(&cont_signal, SIGCONT);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, &cont_signal, &mask);
    struct sigaction stop_default {};
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    struct sigaction previous {};
    sigaction(SIGTSTP, &stop_default, &previous);
    sigset_t stop_signal;
    sigemptyset(&stop_signal);
    sigaddset(&stop_signal, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop_signal, nullptr);
    sigset_t pending;
    sigpending(&pending);
    // A continue sent right after the stop (kill -TSTP, kill -CONT) would
    // otherwise leave the process stopped with nothing to continue it.
    // An unblocked signal raised by the thread itself is acted upon before
    // raise returns: the process stops here. (In an orphaned process group
    // the system discards it and the program simply goes on.)
    if (!continued.load() && sigismember(&pending, SIGCONT) != 1) raise(SIGTSTP);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGTSTP, &previous, nullptr);
}

JobControl::JobControl(JobSignalFlags& flags, StopProcess stop) : flags_(flags), stop_(std::move(stop)) {}

void JobControl::attach(TerminalClient& client) { clients_.push_back(&client); }

void JobControl::service() {
    // A signal that comes while this runs is taken by the next round.
    while (flags_.any()) {
        const bool stop = flags_.stop.exchange(false);
        bool resumed = flags_.resumed.exchange(false);
        const bool resized = flags_.resized.exchange(false);
        if (stop) {
            for (auto client = clients_.rbegin(); client != clients_.rend(); ++client) (*client)->suspend();
            stop_(flags_.resumed);
            // The continue that ended the stop belongs to it.
            flags_.resumed.store(false);
            resumed = true;
        }
        if (resumed) {
            // Resuming includes taking the terminal's size again.
            for (TerminalClient* client : clients_) client->resume();
        } else if (resized) {
            for (TerminalClient* client : clients_) client->resized();
        }
    }
}

void JobControlledKeyboard::wait(const std::atomic<bool>& wake) {
    if (!job_.pending()) keys_.wait(wake);
    job_.service();
}

}  // namespace xtaldiv
