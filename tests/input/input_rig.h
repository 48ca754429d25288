// The input statement on a cleared in-memory screen with scripted keys: the
// objects the line editor and the table's output work on, shared by their
// tests.
#pragma once
#include "console/console.h"
#include "divisor_table/real/arithmetic.h"
#include "frame/ending.h"
#include "input/break_check.h"
#include "input/numeric_input.h"
#include "platform/memory_display.h"
#include "platform/scripted_keyboard.h"

namespace xtaldiv {

struct InputRig {
    explicit InputRig(DisplayFacts facts = {}) : display(facts) {
        console.initialise();
        console.clear_window();
    }

    MemoryDisplay display;
    Console console{display};
    ScriptedKeyboard keyboard;
    BreakRequest break_request;
    BreakCheck break_check{break_request, keyboard};
    Arithmetic arithmetic{ArithmeticPath::software};
    NumericInput input{console, keyboard, break_check, arithmetic};
};

}  // namespace xtaldiv
