// Keys from the web page: its keydowns through the PC key tables
// (web_keys), and pasted text typed as a pipe's bytes would be (LF, CR and
// CR LF are Enter). Waiting costs no CPU: the program sleeps until the page
// has an input or the break key. The input never ends.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

#include "platform/key_queue.h"
#include "platform/keyboard.h"
#include "platform/pipe_key_decoder.h"

namespace xtaldiv {

class PageKeyboard final : public Keyboard {
public:
    bool key_waiting() override;
    KeyCode take_key() override { return keys_.take(); }
    bool input_ended() override { return false; }
    void wait(const std::atomic<bool>& wake) override;
    void discard_waiting() override;

private:
    bool take_input();    // false when the page has none
    void finish_paste();  // a sequence cut off by the paste's end is its key

    KeyQueue keys_;
    std::string input_;  // the last input taken from the page
    std::string paste_;  // the part of a paste being typed
    std::size_t paste_position_ = 0;
    bool paste_ends_ = false;  // this part is the paste's last
    PipeKeyDecoder paste_decoder_;
};

}  // namespace xtaldiv
