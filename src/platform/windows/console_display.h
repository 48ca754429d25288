// The display on a Windows console: the grid's cells with
// WriteConsoleOutputW (the PC attribute's low seven bits are the console's
// colour bits: foreground in bits 0-3, background in bits 4-6; blink is not
// shown), the cursor with SetConsoleCursorPosition and SetConsoleCursorInfo.
// The grid stands on the buffer rows from the window's top at start; a row
// that scrolls off stays above it in the console's scrollback (the buffer
// scrolls only when the grid reaches its end). Width 80 when the window has
// at least 80 columns, else 40; height the window's rows; cells beyond the
// buffer's right edge are not drawn. No second screen buffer: the output
// stays after the end. Only cells that changed since the last present are
// written. close() restores the colours and the cursor's shape and leaves
// the cursor on the line after the console's cursor row. With a
// ConsoleEmergency, a fatal fault before then puts the colours and the
// cursor's shape back.
#pragma once
#include <windows.h>

#include <vector>

#include "platform/display.h"
#include "platform/windows/console_emergency.h"

namespace xtaldiv {

// One grid cell as the console shows it.
CHAR_INFO console_cell(Cell cell);

class ConsoleDisplay final : public Display {
public:
    explicit ConsoleDisplay(HANDLE output, ConsoleEmergency* emergency = nullptr);
    ConsoleDisplay(const ConsoleDisplay&) = delete;
    ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

    DisplayFacts facts() override;
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView& screen) override;
    void close(const ScreenView& screen) override;

private:
    void draw(const ScreenView& screen);
    void scroll_one(const ScreenView& screen);
    void place_cursor(const ScreenView& screen, bool visible);

    HANDLE out_;
    ConsoleEmergency* emergency_;
    CONSOLE_SCREEN_BUFFER_INFO start_{};
    CONSOLE_CURSOR_INFO start_cursor_{};
    bool known_ = false;       // the console answered
    int origin_ = 0;           // the buffer row of the grid's top row
    std::vector<Cell> shown_;  // what the console shows of the grid
    bool closed_ = false;
};

}  // namespace xtaldiv
