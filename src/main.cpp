// xtaldiv: answers the command line, runs the start-up checks, then the
// program on this system's devices (host.h: host_posix.cpp,
// host_windows.cpp), and reports an unexpected failure on standard error.
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "frame/command_line.h"
#include "frame/program.h"
#include "frame/start_up.h"
#include "host.h"
#include "platform/fd_writer.h"
#include "platform/standard_streams.h"

namespace {

using namespace xtaldiv;

void write_all(int fd, std::string_view text) { FdWriter(fd).write(text); }

// "xtaldiv: TEXT" and a line end on standard error, in one write and
// without allocating; nothing more can be done when that fails too.
void report_failure(const FailureText& failure) noexcept {
    constexpr std::string_view name = "xtaldiv: ";
    std::array<char, name.size() + 256> line{};
    const std::string_view text = failure.text().substr(0, line.size() - name.size() - 1);
    std::copy(name.begin(), name.end(), line.begin());
    std::copy(text.begin(), text.end(), line.begin() + name.size());
    line[name.size() + text.size()] = '\n';
    try {
        write_all(standard_error, std::string_view(line.data(), name.size() + text.size() + 1));
    } catch (...) {
    }
}

// The command line's answer on standard output and error; its exit code.
int give(const CommandLineAnswer& answer) {
    write_all(standard_output, answer.out);
    write_all(standard_error, answer.err);
    return answer.exit_code;
}

// The start-up checks, then the run on this system's devices.
int run(FailureText& failure) {
    const PlatformServices platform = host_platform();
    const MachineProfile profile = detect_machine(host_environment(), platform);
    if (const auto message = failed_check(ProgramRequirements{}, profile, platform)) {
        write_all(standard_output, *message);
        return exit_normal;
    }
    return run_on_host(profile, failure);
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away must not kill the program; bytes pass unchanged.
    prepare_standard_streams();

    FailureText failure;
    int code;
    try {
        // --help, --version and usage errors answer before anything is set up.
        if (const std::optional<CommandLineAnswer> answer = answer_command_line(argc, argv)) return give(*answer);
        code = run(failure);
    } catch (...) {
        // Out of memory, or a write that failed, before or after the run:
        // the devices are gone already, the terminal restored.
        code = describe_failure(failure);
    }
    if (code != exit_normal) report_failure(failure);
    return code;
}
