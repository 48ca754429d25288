/*
 * Asks the kernel for a terminal's columns and rows; a failed call or a zero dimension gives
 * nullopt.
 */
#include <sys/ioctl.h>

#include "platform/terminal_display.h"

namespace xtaldiv {

std::optional<TerminalSize> query_terminal_size(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
    return TerminalSize{ws.ws_col, ws.ws_row};
}

}  // namespace xtaldiv
