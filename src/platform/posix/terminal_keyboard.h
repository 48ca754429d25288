// Keys from a terminal, in the raw mode its TerminalSession holds. Bytes go
// through the KeyDecoder; an ESC sequence left unfinished for
// escape_timeout_ms is ended there (so ESC alone is the Esc key).
#pragma once
#include <chrono>

#include "platform/key_decoder.h"
#include "platform/key_queue.h"
#include "platform/keyboard.h"
#include "platform/posix/job_control.h"

namespace xtaldiv {

class TerminalKeyboard final : public Keyboard {
public:
    static constexpr int escape_timeout_ms = 50;
    static constexpr int read_size = 256;

    explicit TerminalKeyboard(int fd) : fd_(fd) {}

    // Waits also end for the job-control signals, and do not block while
    // one of `flags` is set.
    void wake_on(const JobSignalFlags& flags) { job_flags_ = &flags; }

    bool key_waiting() override;
    KeyCode take_key() override;
    bool input_ended() override;
    // Blocks in the poll; while an ESC sequence is unfinished, at most until
    // its timeout.
    void wait(const std::atomic<bool>& wake) override;
    // Drops decoded keys and the sequence under way, and flushes the
    // terminal's input queue.
    void discard_waiting() override;

private:
    using Clock = std::chrono::steady_clock;

    void read_waiting_bytes();

    int fd_;
    const JobSignalFlags* job_flags_ = nullptr;
    bool ended_ = false;
    KeyDecoder decoder_{KeyDecoder::EscapeMode::escape_then_key};
    KeyQueue keys_;
    Clock::time_point sequence_deadline_{};
};

}  // namespace xtaldiv
