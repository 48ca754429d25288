/*
 * Plays back listed keys and counts waits and discards; discarding moves next_ to the end, so a
 * later wait can set the break flag unless wake is set.
 */
#include "platform/scripted_keyboard.h"

namespace xtaldiv {

void ScriptedKeyboard::push_text(std::string_view text) {
    for (char c : text) push(c == '\r' ? keys::enter : static_cast<KeyCode>(static_cast<unsigned char>(c)));
}

void ScriptedKeyboard::wait(const std::atomic<bool>& wake) {
    ++waits_;
    flush_before_wait();
    if (!wake.load() && next_ >= keys_.size() && break_flag_ != nullptr) break_flag_->store(true);
}

void ScriptedKeyboard::discard_waiting() {
    ++discards_;
    next_ = keys_.size();
}

}  // namespace xtaldiv
