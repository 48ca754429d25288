// The display on a Windows console that does not take virtual-terminal
// output (consoles before Windows 10, wine's): the grid's cells with
// WriteConsoleOutputW (the PC attribute's low seven bits are the console's
// colour bits: foreground in bits 0-3, background in bits 4-6; blink is not
// shown), the cursor with SetConsoleCursorPosition and SetConsoleCursorInfo.
// The grid stands on the buffer rows from the window's top at start. Width
// 80 when the window has at least 80 columns, else 40; height the window's
// rows; cells beyond the buffer's right edge are not drawn. No second screen
// buffer: the output stays after the end.
//
// Drawing is held back until the program waits for a key, the cursor is
// shown or hidden, or the display closes. Only cells that differ from what
// the console shows are written. Rows that scrolled off meanwhile are
// written once, in order, as text through WriteConsoleW (one call per run
// of rows in one colour), followed by the grid: the console moves its
// window down where the buffer has room below it, and scrolls its buffer
// where it has none, once per run of rows and not once per row; the rows
// stay in the console's scrollback (and in that of a terminal a console
// draws on, as wine's does).
//
// close() restores the colours, the cursor's shape and the output mode and
// leaves the cursor on the line after the console's cursor row. With a
// ConsoleEmergency, a fatal fault before then puts them back.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/windows/console_emergency.h"

namespace xtaldiv {

// One grid cell as the console shows it.
CHAR_INFO console_cell(Cell cell);

class ConsoleDisplay final : public Display {
public:
    // Rows scrolled off and not written yet are written once this many have
    // gathered.
    static constexpr std::size_t scrolled_bound = 4096;

    explicit ConsoleDisplay(HANDLE output, ConsoleEmergency* emergency = nullptr);
    ConsoleDisplay(const ConsoleDisplay&) = delete;
    ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

    DisplayFacts facts() override;
    void before_scroll(const ScreenView& screen) override;
    void present(const ScreenView& screen) override;
    void before_wait() override;
    void close(const ScreenView& screen) override;

private:
    void draw(const ScreenView& screen);
    // The rows scrolled off and the grid after them, as text from the
    // grid's top row on.
    void write_scrolled(const ScreenView& screen);
    void place_cursor(const ScreenView& screen, bool visible);
    int drawable_columns(const ScreenView& screen) const;

    HANDLE out_;
    ConsoleEmergency* emergency_;
    CONSOLE_SCREEN_BUFFER_INFO start_{};
    CONSOLE_CURSOR_INFO start_cursor_{};
    DWORD start_mode_ = 0;
    bool known_ = false;       // the console answered
    int origin_ = 0;           // the buffer row of the grid's top row
    std::vector<Cell> shown_;  // what the console shows of the grid
    // Rows that scrolled off since the last drawing, each the grid's width.
    std::vector<Cell> scrolled_;
    int scrolled_rows_ = 0;
    // The last screen presented and not drawn yet.
    std::optional<ScreenView> last_;
    std::optional<bool> cursor_visible_;
    std::vector<CHAR_INFO> row_cells_;
    std::wstring text_;
    bool closed_ = false;
};

}  // namespace xtaldiv
