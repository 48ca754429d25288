// The break key of the Windows console. While a ConsoleBreak lives, the
// console control events Ctrl+Break, closing the window, logging off and
// shutting down only set the break flag and signal wake_event(), which ends
// a keyboard's wait. For the events after which the system ends the process
// (close, log-off, shutdown), the handler waits until the program has
// restored the console (done(), or the destructor) before it lets the
// system go on.
//
// Ctrl+C is an ordinary character. With the console keyboard's processed
// input off the console gives it as a key; a CTRL_C_EVENT that comes all the
// same (wine's console on a terminal turns the typed Ctrl+C into one) is put
// back into the console's input as that key once keys_from(input) was
// called. Without a console keyboard it is a break, as SIGINT is on POSIX.
#pragma once
#include <windows.h>

#include <atomic>

namespace xtaldiv {

class ConsoleBreak {
public:
    explicit ConsoleBreak(std::atomic<bool>& flag);
    ~ConsoleBreak();
    ConsoleBreak(const ConsoleBreak&) = delete;
    ConsoleBreak& operator=(const ConsoleBreak&) = delete;

    // Signalled (auto-reset) by every break.
    HANDLE wake_event() const;
    // Ctrl+C events become the Ctrl+C key in `input`.
    void keys_from(HANDLE input);
    // The console is restored: a pending close may end the process now.
    void done();
};

}  // namespace xtaldiv
