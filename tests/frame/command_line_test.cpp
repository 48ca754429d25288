// The command line answered in-process: help, version, usage errors.
#include "frame/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace xtaldiv {
namespace {

// The --help text of the system the program is built for, word for word.
#if defined(_WIN32)
const char* const documented_usage =
    "Usage: xtaldiv [--help | --version]\n"
    "\n"
    "Asks for the frequency of a crystal oscillator in MHz and lists every\n"
    "integer divisor N for which the frequency divided by N and by 2 lies in\n"
    "the band 69 to 79 kHz (71.6 to 74.4 kHz shown bright). A frequency below\n"
    "0.01, an empty line or text without a number ends the program.\n"
    "\n"
    "Keys: Backspace or Left arrow erases the last character, Esc the whole\n"
    "entry, Enter ends the line; Ctrl+Break, or closing the window, ends the\n"
    "program at once. Ctrl+C is an ordinary character.\n"
    "\n"
    "Pipes: when standard input is not a terminal every byte is a key (LF, CR\n"
    "and CR LF are Enter) and the end of input ends the program; when standard\n"
    "output is not a terminal the screen is written as lines of text.\n"
    "\n"
    "Options, environment variables NAME=value (T or Y yes, F or N no):\n"
    "  87          N: all arithmetic in software (the results are the same)\n"
    "  CGASNOWCHK  recorded; changes nothing on a terminal\n"
    "  HERC        recorded; changes nothing on a terminal\n"
    "  VGA         recorded; changes nothing on a terminal\n"
    "  101KEY      recorded; changes nothing on a terminal\n"
    "On a console that takes escape sequences NO_COLOR turns colours off and\n"
    "XTALDIV_COLORS=16, 256 or truecolor sends them that way (else Windows\n"
    "Terminal, WT_SESSION, decides); XTALDIV_CONSOLE_CELLS, set and not empty,\n"
    "draws with the console's cells instead.\n"
    "\n"
    "Exit status: 0 on every way of ending, 2 for a usage error, 70 for an\n"
    "internal failure, 74 when the output cannot be written.\n";
#else
// A second copy of what --help prints, so a change of wording, spacing or line ends there has to
// be made here as well. The Answers test compares the whole string, while the word lists further
// down only look for parts of it.
const char* const documented_usage =
    "Usage: xtaldiv [--help | --version]\n"
    "\n"
    "Asks for the frequency of a crystal oscillator in MHz and lists every\n"
    "integer divisor N for which the frequency divided by N and by 2 lies in\n"
    "the band 69 to 79 kHz (71.6 to 74.4 kHz shown bright). A frequency below\n"
    "0.01, an empty line or text without a number ends the program.\n"
    "\n"
    "Keys: Backspace or Left arrow erases the last character, Esc the whole\n"
    "entry, Enter ends the line; Ctrl+\\ ends the program at once, as do\n"
    "SIGINT, SIGTERM and SIGHUP.\n"
    "\n"
    "Pipes: when standard input is not a terminal every byte is a key (LF, CR\n"
    "and CR LF are Enter) and the end of input ends the program; when standard\n"
    "output is not a terminal the screen is written as lines of text.\n"
    "\n"
    "Options, environment variables NAME=value (T or Y yes, F or N no):\n"
    "  87          N: all arithmetic in software (the results are the same)\n"
    "  CGASNOWCHK  recorded; changes nothing on a terminal\n"
    "  HERC        recorded; changes nothing on a terminal\n"
    "  VGA         recorded; changes nothing on a terminal\n"
    "  101KEY      recorded; changes nothing on a terminal\n"
    "NO_COLOR turns colours off; XTALDIV_COLORS=16, 256 or truecolor sends\n"
    "them that way (else COLORTERM and terminfo decide); COLUMNS and LINES\n"
    "give the size a terminal does not report.\n"
    "\n"
    "Exit status: 0 on every way of ending, 2 for a usage error, 70 for an\n"
    "internal failure, 74 when the output cannot be written.\n"
    "\n"
    "More in the manual page: man xtaldiv\n";
#endif

// Builds the argument list as main() gets it, with the program name first and counted. The vector
// is taken by value, so the insertion leaves the caller's copy alone. Unlike main's argv it has no
// null pointer after the last entry, so only the count marks the end.
std::optional<CommandLineAnswer> answer(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "xtaldiv");
    return answer_command_line(static_cast<int>(arguments.size()), arguments.data());
}

// An empty optional means there is nothing to print and no exit code to return, so the program
// itself should run.
TEST(CommandLine, NoArgumentsRunTheProgram) { EXPECT_FALSE(answer({}).has_value()); }

// One unknown argument outweighs the valid options: --help -x exits with 2 and prints no help.
// When several are unknown the first is named. With valid options alone the first decides, so
// --version --help prints the version. An option must match in full, and an empty string counts as
// an unknown argument.
TEST(CommandLine, Answers) {
    const std::string help = documented_usage;
    // XTALDIV_TEST_VERSION has to expand to a string literal, since it is joined to its neighbours
    // as adjacent literals; a bare number would not compile.
    const std::string version =
        "xtaldiv " XTALDIV_TEST_VERSION "\nCopyright (c) 2026 the xtaldiv authors. MIT License.\n";
    const struct {
        std::vector<const char*> arguments;
        int exit_code;
        std::string out;
        // A byte outside 0x20 to 0x7E is expected as a backslash, an x and two lower-case hex
        // digits: the escape byte becomes \x1b while the [2J after it stays as text. Space and
        // tilde, the two ends of the range, are left alone; 0x1F and 0x7F just beyond them are
        // not.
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
        // DEL and the other ends of printable ASCII.
        {{"~\x7f\x1f !"}, 2, "", "xtaldiv: unknown argument '~\\x7f\\x1f !' (see xtaldiv --help)\n"},
    };
    for (const auto& k : cases) {
        const auto got = answer(k.arguments);
        // ASSERT stops the test on an empty answer, because the lines below dereference it. The
        // label reads arguments[0], so each case needs at least one argument; the empty list has
        // its own test.
        ASSERT_TRUE(got.has_value()) << k.arguments[0];
        EXPECT_EQ(got->exit_code, k.exit_code) << k.arguments[0];
        EXPECT_EQ(got->out, k.out) << k.arguments[0];
        EXPECT_EQ(got->err, k.err) << k.arguments[0];
    }
}

// The usage of the system the program is built for: its break key, the
// variables it reads, the manual page only where there is one.
#if defined(_WIN32)
constexpr std::array<const char*, 3> usage_names = {"Ctrl+Break", "WT_SESSION", "XTALDIV_CONSOLE_CELLS"};
constexpr std::array<const char*, 4> usage_not_named = {"Ctrl+\\", "SIGINT", "COLUMNS", "man xtaldiv"};
#else
constexpr std::array<const char*, 3> usage_names = {"Ctrl+\\", "SIGINT", "COLUMNS"};
// The array sizes are written by hand: one too small does not compile, one too large leaves null
// pointers that help.find() cannot take. Names of the other system must be absent, and here so
// must the word Windows itself.
constexpr std::array<const char*, 4> usage_not_named = {"Ctrl+Break", "WT_SESSION", "XTALDIV_CONSOLE_CELLS", "Windows"};
#endif

TEST(CommandLine, UsageNamesTheKeysOptionsAndExitCodes) {
    const std::string help = usage_text();
    // The 87 is looked for with the space after it, as it stands in the options column.
    for (const char* word : {"Usage: xtaldiv", "--version", "Backspace", "Esc", "Enter", "standard input", "87 ",
                             "CGASNOWCHK", "HERC", "VGA", "101KEY", "NO_COLOR", "XTALDIV_COLORS", "Exit status"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    for (const char* word : usage_names) EXPECT_NE(help.find(word), std::string::npos) << word;
    for (const char* word : usage_not_named) EXPECT_EQ(help.find(word), std::string::npos) << word;
    // Works whether char is signed or not: a byte from 0x80 up is negative in one case and above
    // 0x7E in the other. Tabs and DEL fail too.
    for (const char c : help) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "plain ASCII";
}

}  // namespace
}  // namespace xtaldiv
