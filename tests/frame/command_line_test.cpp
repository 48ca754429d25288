// The command line answered in-process: help, version, usage errors.
#include "frame/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace xtaldiv {
namespace {

std::optional<CommandLineAnswer> answer(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "xtaldiv");
    return answer_command_line(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, NoArgumentsRunTheProgram) { EXPECT_FALSE(answer({}).has_value()); }

TEST(CommandLine, Answers) {
    const std::string help = usage_text();
    const std::string version = "xtaldiv " XTALDIV_TEST_VERSION "\n";
    const struct {
        std::vector<const char*> arguments;
        int exit_code;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--help"}, 0, help, ""},
        {{"-h"}, 0, help, ""},
        {{"--version"}, 0, version, ""},
        {{"--version", "--help"}, 0, version, ""},
        {{"-h", "--version"}, 0, help, ""},
        {{"10"}, 2, "", "xtaldiv: unknown argument '10' (see xtaldiv --help)\n"},
        {{"--help", "-x"}, 2, "", "xtaldiv: unknown argument '-x' (see xtaldiv --help)\n"},
        {{"--hel"}, 2, "", "xtaldiv: unknown argument '--hel' (see xtaldiv --help)\n"},
        {{""}, 2, "", "xtaldiv: unknown argument '' (see xtaldiv --help)\n"},
        {{"a", "b"}, 2, "", "xtaldiv: unknown argument 'a' (see xtaldiv --help)\n"},
        // Control bytes and 8-bit bytes never reach the terminal as they are.
        {{"\x1b[2J\x9b\xc3\xb7"}, 2, "", "xtaldiv: unknown argument '\\x1b[2J\\x9b\\xc3\\xb7' (see xtaldiv --help)\n"},
    };
    for (const auto& k : cases) {
        const auto got = answer(k.arguments);
        ASSERT_TRUE(got.has_value()) << k.arguments[0];
        EXPECT_EQ(got->exit_code, k.exit_code) << k.arguments[0];
        EXPECT_EQ(got->out, k.out) << k.arguments[0];
        EXPECT_EQ(got->err, k.err) << k.arguments[0];
    }
}

TEST(CommandLine, UsageNamesTheKeysOptionsAndExitCodes) {
    const std::string help = usage_text();
    for (const char* word :
         {"Usage: xtaldiv", "--version", "Backspace", "Esc", "Enter", "Ctrl+\\", "standard input", "87 ", "CGASNOWCHK",
          "HERC", "VGA", "101KEY", "NO_COLOR", "XTALDIV_COLORS", "COLUMNS", "LINES", "Exit status"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    for (const char c : help) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "plain ASCII";
}

}  // namespace
}  // namespace xtaldiv
