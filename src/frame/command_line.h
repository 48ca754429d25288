// The command line: the program takes no operands. --help (or -h) answers
// with the usage, --version with "xtaldiv VERSION" and the licence line,
// both exit code 0; any other argument is a usage error: one line on
// standard error naming it (bytes outside printable ASCII as \xHH) and
// pointing at --help, exit code 2. An unknown argument wins over --help and --version; of those two the
// first decides. Nothing here touches the terminal.
#pragma once
#include <optional>
#include <string>

namespace xtaldiv {

inline constexpr int exit_usage = 2;

struct CommandLineAnswer {
    int exit_code = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// `argv` as main gets it. None when there are no arguments: the program runs.
std::optional<CommandLineAnswer> answer_command_line(int argc, const char* const* argv);

// The --help text.
std::string usage_text();

// The --version text: the version, then the copyright and licence in one line.
std::string version_text();

}  // namespace xtaldiv
