// Keys from a terminal. Construction puts the terminal into raw mode (no
// echo, no line editing, CR and Ctrl+S/Ctrl+Q passed through, Ctrl+C and
// Ctrl+Z ordinary characters, Ctrl+\ still sends SIGQUIT, the break key);
// destruction, or leave_raw_mode() before it, restores the saved modes
// exactly. Bytes go through the KeyDecoder; an ESC sequence left unfinished
// for escape_timeout_ms is ended there (so ESC alone is the Esc key).
// As a TerminalClient it leaves raw mode before the process stops and
// enters it again, from the modes saved at construction, once continued.
#pragma once
#include <termios.h>

#include <chrono>

#include "platform/posix/emergency_restore.h"
#include "platform/posix/job_control.h"
#include "platform/key_decoder.h"
#include "platform/key_queue.h"
#include "platform/keyboard.h"

namespace xtaldiv {

class TerminalKeyboard final : public Keyboard, public TerminalClient {
public:
    static constexpr int escape_timeout_ms = 50;
    static constexpr int read_size = 256;

    // With `restore`, the saved modes are kept there while raw mode is on.
    explicit TerminalKeyboard(int fd, EmergencyRestore* restore = nullptr);
    ~TerminalKeyboard() override;
    TerminalKeyboard(const TerminalKeyboard&) = delete;
    TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

    // True while the terminal is in raw mode (entering it can fail, e.g.
    // when fd is not a terminal; keys are read all the same).
    bool raw_mode() const { return raw_; }
    void leave_raw_mode() { set_raw_mode(false); }

    // Waits also end for the job-control signals, and do not block while
    // one of `flags` is set.
    void wake_on(const JobSignalFlags& flags) { job_flags_ = &flags; }

    // Raw mode off (the saved modes) / on again (from the same saved modes).
    void suspend() override { set_raw_mode(false); }
    void resume() override;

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

    // Raw mode is entered and left here only; raw_ tells which is in force.
    // The modes are saved the first time only.
    void set_raw_mode(bool on);
    void read_waiting_bytes();

    int fd_;
    EmergencyRestore* restore_;
    termios saved_{};
    bool saved_known_ = false;
    bool raw_ = false;
    const JobSignalFlags* job_flags_ = nullptr;
    bool ended_ = false;
    KeyDecoder decoder_{KeyDecoder::EscapeMode::alt_prefix};
    KeyQueue keys_;
    Clock::time_point sequence_deadline_{};
};

}  // namespace xtaldiv
