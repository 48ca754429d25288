// The keys a keyboard has decoded and not yet handed out, oldest first.
#pragma once
#include <cstddef>
#include <deque>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace xtaldiv {

class KeyQueue {
public:
    // The keys of `decoded` from its key `from` on.
    void add(const DecodedKeys& decoded, int from = 0) {
        for (int i = from; i < decoded.count; ++i) keys_.push_back(decoded.keys[static_cast<std::size_t>(i)]);
    }
    void add(KeyCode key) { keys_.push_back(key); }
    bool empty() const { return keys_.empty(); }
    // Only called when the queue is not empty.
    KeyCode take() {
        const KeyCode key = keys_.front();
        keys_.pop_front();
        return key;
    }
    void clear() { keys_.clear(); }

private:
    std::deque<KeyCode> keys_;
};

}  // namespace xtaldiv
