// Keys from a terminal. Construction puts the terminal into raw mode (no
// echo, no line editing, CR and Ctrl+S/Ctrl+Q passed through, Ctrl+C and
// Ctrl+Z ordinary characters, Ctrl+\ still sends SIGQUIT, the break key);
// destruction, or leave_raw_mode() before it, restores the saved modes
// exactly. Bytes go through the KeyDecoder; an ESC sequence left unfinished
// for escape_timeout_ms is ended there (so ESC alone is the Esc key).
#pragma once
#include <termios.h>

#include <chrono>
#include <deque>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace xtaldiv {

class TerminalKeyboard final : public Keyboard {
public:
    static constexpr int escape_timeout_ms = 50;
    static constexpr int read_size = 256;

    explicit TerminalKeyboard(int fd);
    ~TerminalKeyboard() override;
    TerminalKeyboard(const TerminalKeyboard&) = delete;
    TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

    // True while the terminal is in raw mode (entering it can fail, e.g.
    // when fd is not a terminal; keys are read all the same).
    bool raw_mode() const { return raw_; }
    void leave_raw_mode() { set_raw_mode(false); }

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
    void set_raw_mode(bool on);
    void read_waiting_bytes();
    void take(const DecodedKeys& decoded);

    int fd_;
    termios saved_{};
    bool raw_ = false;
    bool ended_ = false;
    KeyDecoder decoder_{KeyDecoder::EscapeMode::alt_prefix};
    std::deque<KeyCode> keys_;
    Clock::time_point sequence_deadline_{};
};

}  // namespace xtaldiv
