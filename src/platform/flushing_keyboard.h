// Any keyboard, with the display's collected output written out before each
// blocking wait: whatever the program drew is on the device while it waits
// for a key.
#pragma once
#include "platform/display.h"
#include "platform/keyboard.h"

namespace xtaldiv {

class FlushingKeyboard final : public Keyboard {
public:
    FlushingKeyboard(Keyboard& keys, Display& display) : keys_(keys), display_(display) {}

    bool key_waiting() override { return keys_.key_waiting(); }
    KeyCode take_key() override { return keys_.take_key(); }
    bool input_ended() override { return keys_.input_ended(); }
    void wait(const std::atomic<bool>& wake) override {
        display_.flush();
        keys_.wait(wake);
    }
    void discard_waiting() override { keys_.discard_waiting(); }

private:
    Keyboard& keys_;
    Display& display_;
};

}  // namespace xtaldiv
