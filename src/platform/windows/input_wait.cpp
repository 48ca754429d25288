// Windows: a pipe has no wait that a break could end, so a wait for one
// looks at it every poll_interval_ms; files and devices never block.
#include "platform/input_wait.h"

#include <io.h>
#include <windows.h>

namespace xtaldiv {

namespace {

constexpr DWORD poll_interval_ms = 10;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

bool input_readable(int fd) {
    const HANDLE h = handle_of(fd);
    if (GetFileType(h) != FILE_TYPE_PIPE) return true;
    DWORD available = 0;
    // A pipe whose writer has gone fails here: the read then sees the end.
    if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr)) return true;
    return available > 0;
}

void wait_for_input(int fd, const std::atomic<bool>& wake, int timeout_ms, const JobSignalFlags*) {
    const ULONGLONG start = GetTickCount64();
    while (!wake.load() && !input_readable(fd)) {
        if (timeout_ms >= 0 && GetTickCount64() - start >= static_cast<ULONGLONG>(timeout_ms)) return;
        Sleep(poll_interval_ms);
    }
}

}  // namespace xtaldiv
