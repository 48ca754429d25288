// Keys from the Windows console. Construction turns line input, echo and
// processed input off (so Ctrl+C is the character 3 and the console does no
// editing of its own); destruction puts the saved input mode back exactly.
// Key events go through console_key_code; waiting blocks on the input handle
// and the break event together, so it uses no CPU and a break ends it.
// With a ConsoleEmergency, a fatal fault meanwhile puts the saved mode back.
#pragma once
#include <windows.h>

#include "platform/key_queue.h"
#include "platform/keyboard.h"
#include "platform/windows/console_emergency.h"

namespace xtaldiv {

class ConsoleKeyboard final : public Keyboard {
public:
    ConsoleKeyboard(HANDLE input, HANDLE break_event, ConsoleEmergency* emergency = nullptr);
    ~ConsoleKeyboard() override;
    ConsoleKeyboard(const ConsoleKeyboard&) = delete;
    ConsoleKeyboard& operator=(const ConsoleKeyboard&) = delete;

    bool key_waiting() override;
    KeyCode take_key() override;
    bool input_ended() override { return false; }
    void wait(const std::atomic<bool>& wake) override;
    // Drops the decoded keys and every event in the console's input buffer.
    void discard_waiting() override;

private:
    void read_events();  // what is waiting, without blocking

    HANDLE input_;
    HANDLE break_event_;
    ConsoleEmergency* emergency_;
    DWORD saved_mode_ = 0;
    bool mode_saved_ = false;
    KeyQueue keys_;
};

}  // namespace xtaldiv
