// Stopping, continuing and resizing while the program owns the terminal.
// The signal handlers only set JobSignalFlags (signals.h); service() does
// the work on the program's thread, where the program looks at the keyboard
// or waits for a key (JobControlledKeyboard), never inside a drawing:
//   stop     every client leaves the terminal as it was found (last
//            attached first), the process stops for real, and once it is
//            continued every client takes the terminal over again (first
//            attached first): raw mode back, the whole grid repainted;
//   resumed  (continued without a stop of ours, e.g. after SIGSTOP) the
//            clients take the terminal over again the same way;
//   resized  the clients follow the terminal's new size.
#pragma once
#include <atomic>
#include <functional>
#include <vector>

#include "platform/keyboard.h"
#include "platform/posix/signals.h"
#include "platform/terminal_host.h"

namespace xtaldiv {

// Stops the process with the default action of SIGTSTP, after
// `give_back` has left the terminal as it was found; returns once it is
// continued. A continue that has come already (`continued` set, or SIGCONT
// pending) means the stop is over before it began: then nothing is done. A
// continue that comes while the terminal is given back calls the stop off.
void stop_this_process(const std::atomic<bool>& continued, const std::function<void()>& give_back);

class JobControl {
public:
    // stop_this_process or a stand-in: gives the terminal back and stops.
    using StopProcess = std::function<void(const std::atomic<bool>& continued, const std::function<void()>& give_back)>;

    explicit JobControl(JobSignalFlags& flags, StopProcess stop = stop_this_process);

    // Clients are served in the order attached; they must outlive every
    // later service().
    void attach(TerminalClient& client);

    const JobSignalFlags& flags() const { return flags_; }
    bool pending() const { return flags_.any() || stop_held(); }
    // Takes the flags and does what they ask for; nothing when none is set.
    // A signal that comes while this runs is taken by the next round.
    void service() {
        while (pending()) serve_round();
    }

private:
    // A SIGTSTP held pending (JobSignalFlags::stop_fd).
    bool stop_held() const { return flags_.stop_fd >= 0 && stop_signal_pending(); }
    void serve_round();

    JobSignalFlags& flags_;
    StopProcess stop_;
    std::vector<TerminalClient*> clients_;
};

// Any keyboard, with the job-control flags serviced at each look at it and
// around each of its waits: a stop, a continue or a resize is done between
// two operations on the screen, at the latest when the program next asks
// for a key.
class JobControlledKeyboard final : public Keyboard {
public:
    JobControlledKeyboard(Keyboard& keys, JobControl& job) : keys_(keys), job_(job) {}

    bool key_waiting() override;
    KeyCode take_key() override { return keys_.take_key(); }
    // The common look, with no flag set, goes straight on to the keyboard.
    KeyRun take_run(std::span<KeyCode> out) override {
        if (job_.pending()) return serve_and_take_run(out);
        return keys_.take_run(out);
    }
    bool input_ended() override { return keys_.input_ended(); }
    void wait(const std::atomic<bool>& wake) override;
    void discard_waiting() override { keys_.discard_waiting(); }

private:
    [[gnu::noinline]] KeyRun serve_and_take_run(std::span<KeyCode> out);  // kept apart: flags are rarely set

    Keyboard& keys_;
    JobControl& job_;
};

}  // namespace xtaldiv
