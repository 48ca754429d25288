#include "platform/windows/console_emergency.h"

#include <atomic>
#include <csignal>

namespace xtaldiv {

namespace {

// What the filter puts back, prepared while the program runs. Each part is
// filled while its flag is off and published by turning the flag on, so a
// fault in between sees the part either whole or not at all.
struct Prepared {
    std::atomic<bool> input_kept{false};
    HANDLE input = nullptr;
    DWORD input_mode = 0;
    std::atomic<bool> output_kept{false};
    HANDLE vt_output = nullptr;
    DWORD output_mode = 0;
    UINT code_page = 0;
    bool sequences = false;
    std::atomic<bool> cursor_kept{false};
    HANDLE output = nullptr;
    CONSOLE_CURSOR_INFO cursor{};
    WORD attributes = 0;
    std::atomic<bool> restoring{false};
    std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> next_filter{nullptr};
};

Prepared prepared;

void restore() {
    // Only the first fault restores; one coming on top just goes on.
    if (prepared.restoring.exchange(true)) return;
    if (prepared.output_kept.load()) {
        // The screen's modes left and a fresh line, as the display's close
        // would (the cursor's cell cannot be worked out here).
        static constexpr char reset[] = "\x1b[0m\x1b[?25h\x1b[?7h\r\n";
        DWORD written = 0;
        if (prepared.sequences) WriteFile(prepared.vt_output, reset, sizeof reset - 1, &written, nullptr);
        SetConsoleMode(prepared.vt_output, prepared.output_mode);
        SetConsoleOutputCP(prepared.code_page);
    }
    if (prepared.cursor_kept.load()) {
        SetConsoleCursorInfo(prepared.output, &prepared.cursor);
        SetConsoleTextAttribute(prepared.output, prepared.attributes);
    }
    if (prepared.input_kept.load()) SetConsoleMode(prepared.input, prepared.input_mode);
}

LONG WINAPI on_unhandled_fault(EXCEPTION_POINTERS* fault) {
    restore();
    const LPTOP_LEVEL_EXCEPTION_FILTER next = prepared.next_filter.load();
    return next != nullptr ? next(fault) : EXCEPTION_CONTINUE_SEARCH;
}

extern "C" void on_abort(int) { restore(); }

}  // namespace

ConsoleEmergency::ConsoleEmergency()
    : previous_filter_(SetUnhandledExceptionFilter(on_unhandled_fault)),
      previous_abort_(std::signal(SIGABRT, on_abort)) {
    prepared.restoring.store(false);
    prepared.next_filter.store(previous_filter_);
}

ConsoleEmergency::~ConsoleEmergency() {
    SetUnhandledExceptionFilter(previous_filter_);
    std::signal(SIGABRT, previous_abort_ == SIG_ERR ? SIG_DFL : previous_abort_);
    forget_input_mode();
    forget_output();
    forget_cursor();
}

void ConsoleEmergency::keep_input_mode(HANDLE input, DWORD mode) noexcept {
    prepared.input_kept.store(false);
    prepared.input = input;
    prepared.input_mode = mode;
    prepared.input_kept.store(true);
}

void ConsoleEmergency::forget_input_mode() noexcept { prepared.input_kept.store(false); }

void ConsoleEmergency::keep_output(HANDLE output, DWORD mode, UINT code_page, bool sequences) noexcept {
    prepared.output_kept.store(false);
    prepared.vt_output = output;
    prepared.output_mode = mode;
    prepared.code_page = code_page;
    prepared.sequences = sequences;
    prepared.output_kept.store(true);
}

void ConsoleEmergency::forget_output() noexcept { prepared.output_kept.store(false); }

void ConsoleEmergency::keep_cursor(HANDLE output, const CONSOLE_CURSOR_INFO& cursor, WORD attributes) noexcept {
    prepared.cursor_kept.store(false);
    prepared.output = output;
    prepared.cursor = cursor;
    prepared.attributes = attributes;
    prepared.cursor_kept.store(true);
}

void ConsoleEmergency::forget_cursor() noexcept { prepared.cursor_kept.store(false); }

}  // namespace xtaldiv
