// test_break, the break key's safe points: before each look at the keyboard,
// before each printed item, at the start of the program. A break ends the
// program with the keyboard's type-ahead discarded, so it joins the break
// request with the keyboard.
#pragma once
#include <atomic>

#include "frame/ending.h"
#include "platform/keyboard.h"

namespace xtaldiv {

class BreakCheck {
public:
    BreakCheck(BreakRequest& request, Keyboard& keyboard) : request_(request), keyboard_(keyboard) {}

    // A pending request is cleared, type-ahead discarded, and the program
    // ends normally. Otherwise returns at once.
    void test_break() const {
        if (request_.pending() && request_.take()) {  // a plain load while none is pending
            keyboard_.discard_waiting();
            end_program();
        }
    }
    // What a blocking key wait wakes on.
    const std::atomic<bool>& request_flag() const { return request_.flag(); }

private:
    BreakRequest& request_;
    Keyboard& keyboard_;
};

}  // namespace xtaldiv
