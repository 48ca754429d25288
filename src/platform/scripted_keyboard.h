// Keys from a list, for tests. The input ends when the list is used up,
// unless it is held open: then a wait with nothing left stands for the break
// key pressed while the program waits, and sets the break flag given.
#pragma once
#include <atomic>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keyboard.h"

namespace xtaldiv {

class ScriptedKeyboard final : public Keyboard {
public:
    ScriptedKeyboard() = default;
    explicit ScriptedKeyboard(std::vector<KeyCode> keys) : keys_(std::move(keys)) {}

    void push(KeyCode key) { keys_.push_back(key); }
    // Each byte as a key with that character code (CR is pushed as Enter).
    void push_text(std::string_view text);
    void hold_open_with_break(std::atomic<bool>& break_flag) { break_flag_ = &break_flag; }

    bool key_waiting() override { return next_ < keys_.size(); }
    KeyCode take_key() override { return keys_[next_++]; }
    bool input_ended() override { return break_flag_ == nullptr && next_ >= keys_.size(); }
    void wait(const std::atomic<bool>& wake) override;
    void discard_waiting() override;

    std::size_t keys_left() const { return keys_.size() - next_; }
    int waits() const { return waits_; }
    int discards() const { return discards_; }

private:
    std::vector<KeyCode> keys_;
    std::size_t next_ = 0;
    std::atomic<bool>* break_flag_ = nullptr;
    int waits_ = 0;
    int discards_ = 0;
};

}  // namespace xtaldiv
