#include "platform/windows/console_break.h"

#include <array>

namespace xtaldiv {

namespace {

// The handler's prepared state, set up before it is installed. The events
// stay open for the process's life: a handler thread may still be running.
struct Prepared {
    std::atomic<std::atomic<bool>*> flag{nullptr};
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HANDLE> ctrl_c_input{nullptr};
};
Prepared prepared;

// How long a closing window waits for the program to restore the console;
// the system itself allows a few seconds.
constexpr DWORD close_wait_ms = 4000;

// The Ctrl+C key as the console gives it with processed input off.
void put_ctrl_c(HANDLE input) {
    std::array<INPUT_RECORD, 2> records{};
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].EventType = KEY_EVENT;
        KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
        k.bKeyDown = i == 0 ? TRUE : FALSE;
        k.wRepeatCount = 1;
        k.wVirtualKeyCode = 'C';
        k.wVirtualScanCode = 0x2E;
        k.uChar.UnicodeChar = 3;
        k.dwControlKeyState = LEFT_CTRL_PRESSED;
    }
    DWORD written = 0;
    WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written);
}

BOOL WINAPI on_control_event(DWORD type) {
    std::atomic<bool>* flag = prepared.flag.load();
    if (flag == nullptr) return FALSE;
    if (type == CTRL_C_EVENT) {
        if (const HANDLE input = prepared.ctrl_c_input.load()) {
            put_ctrl_c(input);
            return TRUE;
        }
    }
    flag->store(true);
    SetEvent(prepared.wake);
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) {
        WaitForSingleObject(prepared.done, close_wait_ms);
    }
    return TRUE;
}

}  // namespace

ConsoleBreak::ConsoleBreak(std::atomic<bool>& flag) {
    ResetEvent(prepared.done);
    prepared.flag.store(&flag);
    SetConsoleCtrlHandler(on_control_event, TRUE);
}

ConsoleBreak::~ConsoleBreak() {
    done();
    SetConsoleCtrlHandler(on_control_event, FALSE);
    prepared.ctrl_c_input.store(nullptr);
    prepared.flag.store(nullptr);
}

HANDLE ConsoleBreak::wake_event() const { return prepared.wake; }

void ConsoleBreak::keys_from(HANDLE input) { prepared.ctrl_c_input.store(input); }

void ConsoleBreak::done() { SetEvent(prepared.done); }

}  // namespace xtaldiv
