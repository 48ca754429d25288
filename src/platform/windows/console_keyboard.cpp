/*
 * Turns console input records into queued key codes, with the handle's mode changed for the
 * object's lifetime. Polling moves records from the console into the queue, taking a key only
 * empties that queue, and waiting reads nothing. So callers poll before taking a key and again
 * after each wait.
 */
#include "platform/windows/console_keyboard.h"

#include <array>

#include "platform/windows/console_keys.h"

namespace xtaldiv {

ConsoleKeyboard::ConsoleKeyboard(HANDLE input, HANDLE break_event, ConsoleEmergency* emergency)
    : input_(input), break_event_(break_event), emergency_(emergency) {
    if (GetConsoleMode(input_, &saved_mode_)) {
        mode_saved_ = true;
        // Mouse and window records would end a wait without a key; virtual-terminal input would
        // deliver arrow keys as escape characters instead of virtual keys.
        DWORD mode =
            saved_mode_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                              ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
        // Kept before the mode changes, so a fault between the two calls still finds it.
        if (emergency_ != nullptr) emergency_->keep_input_mode(input_, saved_mode_);
        SetConsoleMode(input_, mode);
    }
}

ConsoleKeyboard::~ConsoleKeyboard() {
    if (!mode_saved_) return;
    SetConsoleMode(input_, saved_mode_);
    if (emergency_ != nullptr) emergency_->forget_input_mode();
}

void ConsoleKeyboard::read_events() {
    DWORD waiting = 0;
    // ReadConsoleInputW blocks on an empty buffer, hence the count first. A batch of releases
    // alone queues nothing, so reading goes on.
    while (keys_.empty() && GetNumberOfConsoleInputEvents(input_, &waiting) && waiting > 0) {
        std::array<INPUT_RECORD, 64> records{};
        DWORD got = 0;
        if (!ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &got)) return;
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
            if (!k.bKeyDown) continue;
            const auto code =
                console_key_code(ConsoleKeyEvent{k.wVirtualKeyCode, k.wVirtualScanCode,
                                                 static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState});
            if (!code) continue;
            // A count of 0 still gives one key; 3 gives three.
            for (WORD n = 0; n < (k.wRepeatCount == 0 ? 1 : k.wRepeatCount); ++n) keys_.add(*code);
        }
    }
}

bool ConsoleKeyboard::key_waiting() {
    read_events();
    return !keys_.empty();
}

KeyCode ConsoleKeyboard::take_key() { return keys_.take(); }

void ConsoleKeyboard::wait(const std::atomic<bool>& wake) {
    if (!keys_.empty() || wake.load()) return;
    flush_before_wait();
    const std::array<HANDLE, 2> handles{input_, break_event_};
    // Any input record ends this, even a key release, so returning does not promise a key.
    WaitForMultipleObjects(break_event_ != nullptr ? 2 : 1, handles.data(), FALSE, INFINITE);
}

void ConsoleKeyboard::discard_waiting() {
    keys_.clear();
    FlushConsoleInputBuffer(input_);
}

}  // namespace xtaldiv
