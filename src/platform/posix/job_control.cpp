#include "platform/posix/job_control.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <utility>

namespace xtaldiv {

namespace {

// Drops a SIGTSTP that is pending and held back: a pending signal whose
// action is to be ignored is discarded.
void drop_pending_stop(const struct sigaction& handler) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTSTP, &ignore, nullptr);
    sigaction(SIGTSTP, &handler, nullptr);
}

}  // namespace

void stop_this_process(const std::atomic<bool>& continued, const std::function<void()>& give_back) {
    // SIGTSTP and SIGCONT held back while the stop is prepared.
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, &held, &mask);
    sigset_t pending;
    sigpending(&pending);
    // A SIGTSTP still pending is a stop no continue has come after (the
    // system drops a pending stop on SIGCONT). Without one the stop is sent
    // now, unless a continue has come already; held back until the
    // terminal is given back, it is dropped by a continue meanwhile too.
    if (sigismember(&pending, SIGTSTP) != 1) {
        if (continued.load() || sigismember(&pending, SIGCONT) == 1) {
            pthread_sigmask(SIG_SETMASK, &mask, nullptr);
            return;  // the stop is over before it began
        }
        kill(getpid(), SIGTSTP);
    }
    struct sigaction handler {};
    sigaction(SIGTSTP, nullptr, &handler);
    try {
        give_back();
    } catch (...) {
        drop_pending_stop(handler);
        pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        throw;
    }
    struct sigaction stop_default {};
    stop_default.sa_handler = SIG_DFL;
    sigemptyset(&stop_default.sa_mask);
    sigaction(SIGTSTP, &stop_default, nullptr);
    // SIGTSTP let in alone: the process stops here unless a continue has
    // dropped the stop. (In an orphaned process group the system discards
    // it and the program simply goes on.)
    sigset_t stop_only = held;
    sigdelset(&stop_only, SIGCONT);
    pthread_sigmask(SIG_UNBLOCK, &stop_only, nullptr);
    pthread_sigmask(SIG_BLOCK, &stop_only, nullptr);
    sigaction(SIGTSTP, &handler, nullptr);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

JobControl::JobControl(JobSignalFlags& flags, StopProcess stop) : flags_(flags), stop_(std::move(stop)) {}

void JobControl::attach(TerminalClient& client) { clients_.push_back(&client); }

void JobControl::serve_round() {
    // The continue first: one that comes after the stop clears it (its
    // handler does), so a stop taken after it came after it too and is
    // meant; one that comes later still is seen by the stop itself.
    bool resumed = flags_.resumed.exchange(false);
    const bool stop = flags_.stop.exchange(false) || stop_held();
    const bool resized = flags_.resized.exchange(false);
    if (stop) {
        stop_(flags_.resumed, [this] {
            for (auto client = clients_.rbegin(); client != clients_.rend(); ++client) (*client)->suspend();
        });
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

bool JobControlledKeyboard::key_waiting() {
    job_.service();
    return keys_.key_waiting();
}

KeyRun JobControlledKeyboard::serve_and_take_run(std::span<KeyCode> out) {
    job_.service();
    return keys_.take_run(out);
}

void JobControlledKeyboard::wait(const std::atomic<bool>& wake) {
    if (!job_.pending()) keys_.wait(wake);
    job_.service();
}

}  // namespace xtaldiv
