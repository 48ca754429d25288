// Test tool (Windows): runs a program on this console, sends it Ctrl+Break
// once a trigger file exists (a terminal emulator in front of the console
// has no key for it), or a fault when the file says "fault", and afterwards
// writes to a report file whether the console is as it was before the
// program: input and output modes, output code page, cursor shape and
// visibility, text colours. The fault is a thread of the program started at an address
// where nothing can run: an access violation that nothing handles. The break goes by
// GenerateConsoleCtrlEvent; where the console cannot send CTRL_BREAK_EVENT
// (wine's), it is delivered as the system delivers it: a thread of the
// program runs the system's control routine with CTRL_BREAK_EVENT.
//
//   xtaldiv-console-launcher REPORT_FILE TRIGGER_FILE PROGRAM
//
// Exits with the program's exit code. The tool itself ignores the break.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL WINAPI ignore_break(DWORD) { return TRUE; }

std::wstring widen(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    return wide;
}

struct ConsoleState {
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    UINT output_code_page = 0;
    CONSOLE_CURSOR_INFO cursor{};
    WORD attributes = 0;
};

ConsoleState console_state() {
    ConsoleState s;
    GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &s.input_mode);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    GetConsoleMode(out, &s.output_mode);
    s.output_code_page = GetConsoleOutputCP();
    GetConsoleCursorInfo(out, &s.cursor);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    s.attributes = info.wAttributes;
    return s;
}

std::string differences(const ConsoleState& a, const ConsoleState& b) {
    std::string text;
    auto compare = [&text](const char* what, unsigned before, unsigned after) {
        if (before == after) return;
        char line[96];
        std::snprintf(line, sizeof line, "%s %#x -> %#x\n", what, before, after);
        text += line;
    };
    compare("input mode", a.input_mode, b.input_mode);
    compare("output mode", a.output_mode, b.output_mode);
    compare("output code page", a.output_code_page, b.output_code_page);
    compare("cursor size", a.cursor.dwSize, b.cursor.dwSize);
    compare("cursor visible", a.cursor.bVisible, b.cursor.bVisible);
    compare("attributes", a.attributes, b.attributes);
    return text.empty() ? "restored\n" : text;
}

}  // namespace

// The whole console gets the break; this tool ignores it.
void send_break(const PROCESS_INFORMATION& process) {
    if (GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) return;
    const HMODULE base = GetModuleHandleW(L"kernelbase.dll");
    const FARPROC routine = base != nullptr ? GetProcAddress(base, "CtrlRoutine") : nullptr;
    if (routine == nullptr) return;
    const HANDLE thread = CreateRemoteThread(
        process.hProcess, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(routine)),
        reinterpret_cast<void*>(static_cast<ULONG_PTR>(CTRL_BREAK_EVENT)), 0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}

void send_fault(const PROCESS_INFORMATION& process) {
    const auto nowhere = reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<ULONG_PTR>(16));
    const HANDLE thread = CreateRemoteThread(process.hProcess, nullptr, 0, nowhere, nullptr, 0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}

bool says_fault(const std::wstring& path) {
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == nullptr) return false;
    char text[8] = {};
    const std::size_t n = std::fread(text, 1, 5, f);
    std::fclose(f);
    return n == 5 && std::string(text, 5) == "fault";
}

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    SetConsoleCtrlHandler(ignore_break, TRUE);
    // A program that faults ends without the system's report or debugger
    // (the program inherits the mode), so the terminal is the program's alone.
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    const std::wstring trigger = widen(argv[2]);
    std::wstring command = L"\"" + widen(argv[3]) + L"\"";
    const ConsoleState before = console_state();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return 3;
    }
    bool sent = false;
    while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
        if (!sent && GetFileAttributesW(trigger.c_str()) != INVALID_FILE_ATTRIBUTES) {
            if (says_fault(trigger)) {
                send_fault(process);
            } else {
                send_break(process);
            }
            sent = true;
        }
    }
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    const std::string report = differences(before, console_state());
    if (FILE* f = _wfopen(widen(argv[1]).c_str(), L"wb")) {
        std::fwrite(report.data(), 1, report.size(), f);
        std::fclose(f);
    }
    return static_cast<int>(code);
}
