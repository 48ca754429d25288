#include <io.h>
#include <windows.h>

#include "platform/terminal_display.h"

namespace xtaldiv {

// The console's window, not its buffer: the grid is as tall as what is seen.
std::optional<TerminalSize> query_terminal_size(int fd) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(handle, &info) == 0) return std::nullopt;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (columns <= 0 || rows <= 0) return std::nullopt;
    return TerminalSize{columns, rows};
}

}  // namespace xtaldiv
