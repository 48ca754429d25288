#include "platform/windows/console_terminal.h"

namespace xtaldiv {

namespace {

bool is_set(const char* value) { return value != nullptr && *value != '\0'; }

// Whether the console interprets the sequences it is sent: SGR 0 written at
// column 1 of the cursor's row must leave the cursor there. A console that
// takes the mode but stores a sequence's bytes as characters (wine's, up to
// version 8 at least, which then shows them again as text of its own) moves
// it; the cells the probe covered are put back.
bool interprets_sequences(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO before{};
    if (!GetConsoleScreenBufferInfo(output, &before) || before.dwSize.X < 4) return false;
    constexpr wchar_t probe[] = L"\x1b[0m";
    constexpr SHORT length = 4;
    const COORD start{0, before.dwCursorPosition.Y};
    CHAR_INFO saved[length]{};
    SMALL_RECT region{0, start.Y, length - 1, start.Y};
    const bool read = ReadConsoleOutputW(output, saved, COORD{length, 1}, COORD{0, 0}, &region) != 0;
    SetConsoleCursorPosition(output, start);
    DWORD written = 0;
    WriteConsoleW(output, probe, length, &written, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO after{};
    const bool interpreted = GetConsoleScreenBufferInfo(output, &after) && after.dwCursorPosition.X == start.X &&
                             after.dwCursorPosition.Y == start.Y;
    if (!interpreted && read) {
        region = SMALL_RECT{0, start.Y, length - 1, start.Y};
        WriteConsoleOutputW(output, saved, COORD{length, 1}, COORD{0, 0}, &region);
    }
    SetConsoleCursorPosition(output, before.dwCursorPosition);
    return interpreted;
}

}  // namespace

TerminalCapabilities console_terminal_capabilities(const char* wt_session) {
    TerminalCapabilities capabilities;
    capabilities.back_colour_erase = true;
    capabilities.erase_characters = true;
    capabilities.colours = is_set(wt_session) ? 256 : 16;
    capabilities.deferred_wrap = false;
    return capabilities;
}

ColourMode console_colour_mode(const char* no_color, const char* forced, const char* wt_session) {
    const ColourEnvironment environment{no_color, forced, is_set(wt_session) ? "truecolor" : nullptr};
    return choose_colour_mode(environment, console_terminal_capabilities(wt_session).colours);
}

ConsoleTerminal::ConsoleTerminal(HANDLE output, ConsoleEmergency* emergency) : output_(output), emergency_(emergency) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleMode(output_, &saved_mode_) || !GetConsoleCursorInfo(output_, &saved_cursor_) ||
        !GetConsoleScreenBufferInfo(output_, &info)) {
        return;
    }
    saved_attributes_ = info.wAttributes;
    saved_code_page_ = GetConsoleOutputCP();
    const DWORD vt = ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
    // Kept before the change, so that a fault at any moment finds it.
    if (emergency_ != nullptr) {
        emergency_->keep_output(output_, saved_mode_, saved_code_page_, true);
        emergency_->keep_cursor(output_, saved_cursor_, saved_attributes_);
    }
    DWORD now = 0;
    accepted_ = SetConsoleMode(output_, saved_mode_ | ENABLE_PROCESSED_OUTPUT | vt) && GetConsoleMode(output_, &now) &&
                (now & vt) == vt && interprets_sequences(output_) && SetConsoleOutputCP(CP_UTF8);
    if (!accepted_) restore();
}

ConsoleTerminal::~ConsoleTerminal() {
    if (accepted_) restore();
}

void ConsoleTerminal::restore() {
    SetConsoleMode(output_, saved_mode_);
    if (saved_code_page_ != 0) SetConsoleOutputCP(saved_code_page_);
    SetConsoleCursorInfo(output_, &saved_cursor_);
    SetConsoleTextAttribute(output_, saved_attributes_);
    if (emergency_ != nullptr) {
        emergency_->forget_output();
        emergency_->forget_cursor();
    }
}

}  // namespace xtaldiv
