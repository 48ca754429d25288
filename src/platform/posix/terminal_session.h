// The program's hold on the terminal, in one place: the keyboard's raw mode
// (no echo, no line editing, CR and Ctrl+S/Ctrl+Q passed through, Ctrl+C
// and Ctrl+Z ordinary characters, Ctrl+\ still sends SIGQUIT, the break key;
// output not post-processed)
// and the screen's modes (autowrap off while the program draws, unless the
// terminal defers a wrap to the next glyph; colours reset, cursor shown and
// autowrap on when it gives the screen back).
//
// Construction saves the keyboard terminal's modes and enters raw mode;
// destruction leaves it, whatever happened before, so no order of
// construction or explicit reset is needed for the terminal to be restored.
// With keys from elsewhere (a file), the terminal drawn on is held the same
// way, with only its output processing off.
// The display appends the screen's entering and leaving bytes from here.
//
// As the one TerminalClient of the job control: before a stop the screen is
// given back (by the attached screen, which knows where the cursor belongs)
// and then the saved modes; after a continue raw mode comes back first,
// then the screen is repainted; a resize goes to the screen. With an
// EmergencyRestore, a fatal signal meanwhile puts back what is entered.
#pragma once
#include <termios.h>

#include "platform/output_buffer.h"
#include "platform/posix/emergency_restore.h"
#include "platform/posix/job_control.h"
#include "platform/terminal_host.h"

namespace xtaldiv {

class TerminalSession final : public TerminalClient, public ScreenModes {
public:
    // `keyboard_fd` is the terminal keys come from, -1 for none (keys from
    // a pipe); `output_fd`, used when there is none, the terminal drawn on,
    // -1 for none. Entering the modes can fail (fd not a terminal); keys are
    // read and the screen drawn all the same.
    explicit TerminalSession(int keyboard_fd = -1, EmergencyRestore* restore = nullptr, int output_fd = -1);
    ~TerminalSession() override;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // The screen that is left and repainted around a stop, and resized.
    void attach_screen(TerminalClient& screen) { screen_ = &screen; }

    bool raw_mode() const { return raw_; }
    // Why the modes could not be entered (errno of the call that failed; 0
    // when they were, or when there is no terminal).
    int mode_error() const { return mode_error_; }
    void leave_raw_mode() { set_raw_mode(false); }

    // Appends the bytes that enter the screen's modes to `out` (none with
    // `wrap_deferred`); a fatal signal from now on writes the bytes that
    // leave them, to `fd`.
    void enter_screen(int fd, OutputBuffer& out, bool wrap_deferred = false) override;
    // leave_screen appends the bytes that leave them; once those are
    // written, the screen is as it was found (given_back()).
    void given_back() override;

    void suspend() override;
    void resume() override;
    void resized() override;

private:
    // Raw mode is entered and left here only; the modes are saved the
    // first time only.
    void set_raw_mode(bool on);
    static void make_keys_raw(termios& raw);

    int fd_;
    bool keys_;  // fd_ is the keyboard's (else only the output is held)
    EmergencyRestore* restore_;
    TerminalClient* screen_ = nullptr;
    termios saved_{};
    bool saved_known_ = false;
    bool raw_ = false;
    int mode_error_ = 0;
};

}  // namespace xtaldiv
