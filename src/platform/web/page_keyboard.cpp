/*
 * Turns the page's inputs into one queue of key codes, asking for more only while the queue is
 * empty. A key goes into it directly, while a paste part is kept and fed byte by byte to a decoder
 * that lives across parts, so a sequence split between two parts is still decoded as one.
 */
#include "platform/web/page_keyboard.h"

#include <cstdint>

#include "platform/web/page_bridge.h"
#include "platform/web/web_keys.h"

namespace xtaldiv {

bool PageKeyboard::take_input() {
    const page::Input input = page::take_input(input_);
    switch (input.kind) {
        case page::Input::Kind::none: return false;
        case page::Input::Kind::key:
            if (const auto code = web_key_code(input.text, {input.shift, input.ctrl, input.alt})) keys_.add(*code);
            // True even when the key has no code, so that key_waiting goes on to the next input
            // instead of stopping.
            return true;
        case page::Input::Kind::paste_part:
        case page::Input::Kind::paste_end:
            paste_.assign(input.text);
            paste_position_ = 0;
            paste_ends_ = input.kind == page::Input::Kind::paste_end;
            if (paste_.empty() && paste_ends_) finish_paste();
            return true;
    }
    return false;
}

void PageKeyboard::finish_paste() {
    keys_.add(paste_decoder_.finish());
    paste_decoder_ = PipeKeyDecoder();
}

bool PageKeyboard::key_waiting() {
    while (keys_.empty()) {
        if (paste_position_ < paste_.size()) {
            keys_.add(paste_decoder_.feed(static_cast<std::uint8_t>(paste_[paste_position_++])));
            if (paste_position_ == paste_.size() && paste_ends_) finish_paste();
        } else if (!take_input()) {
            break;
        }
    }
    return !keys_.empty();
}

void PageKeyboard::wait(const std::atomic<bool>& wake) {
    if (wake.load(std::memory_order_relaxed) || key_waiting()) return;
    flush_before_wait();
    page::wait_input();
}

void PageKeyboard::discard_waiting() {
    keys_.clear();
    paste_.clear();
    paste_position_ = 0;
    // Drops a half-read sequence too, which would otherwise join the next paste's bytes.
    paste_decoder_ = PipeKeyDecoder();
    page::discard_input();
}

}  // namespace xtaldiv
