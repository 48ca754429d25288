/*
 * Decides from the arguments alone whether the program runs or only answers. The answer is built
 * as text with an exit code and handed back, so printing and exiting are left to the caller. The
 * arguments are walked once: a known one fills the answer if it is still empty, an unknown one
 * returns an error at once. The usage joins common text with pieces chosen at build time for the
 * system.
 */
#include "frame/command_line.h"

#include <cstdio>
#include <string_view>

namespace xtaldiv {

namespace {

// An argument as it can be shown safely on a terminal.
std::string shown(std::string_view argument) {
    std::string text;
    for (const char c : argument) {
        // Where char is signed, a byte such as 0xE9 is negative; unconverted, it would be widened
        // with its sign and print as ffffffe9 instead of e9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            // Backslash, x, two digits and the closing null fill the five places exactly: byte
            // 0x1B becomes \x1b.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            text += hex;
        }
    }
    return text;
}

}  // namespace

namespace {

// What the usage says about the keys, the variables of the display and the
// manual, for the system the program is built for.
#if defined(_WIN32)
constexpr const char* usage_keys =
    "Keys: Backspace or Left arrow erases the last character, Esc the whole\n"
    "entry, Enter ends the line; Ctrl+Break, or closing the window, ends the\n"
    "program at once. Ctrl+C is an ordinary character.\n";
constexpr const char* usage_display =
    "On a console that takes escape sequences NO_COLOR turns colours off and\n"
    "XTALDIV_COLORS=16, 256 or truecolor sends them that way (else Windows\n"
    "Terminal, WT_SESSION, decides); XTALDIV_CONSOLE_CELLS, set and not empty,\n"
    "draws with the console's cells instead.\n";
constexpr const char* usage_manual = "";
#else
constexpr const char* usage_keys =
    "Keys: Backspace or Left arrow erases the last character, Esc the whole\n"
    "entry, Enter ends the line; Ctrl+\\ ends the program at once, as do\n"
    "SIGINT, SIGTERM and SIGHUP.\n";
constexpr const char* usage_display =
    "NO_COLOR turns colours off; XTALDIV_COLORS=16, 256 or truecolor sends\n"
    "them that way (else COLORTERM and terminfo decide); COLUMNS and LINES\n"
    "give the size a terminal does not report.\n";
// Brings its own leading blank line, so that where this piece is empty the usage ends right after
// the exit status.
constexpr const char* usage_manual =
    "\n"
    "More in the manual page: man xtaldiv\n";
#endif

}  // namespace

std::string usage_text() {
    // The first piece is made a std::string because the named pieces are plain pointers, which +
    // cannot join to a literal.
    return std::string(
               "Usage: xtaldiv [--help | --version]\n"
               "\n"
               "Asks for the frequency of a crystal oscillator in MHz and lists every\n"
               "integer divisor N for which the frequency divided by N and by 2 lies in\n"
               "the band 69 to 79 kHz (71.6 to 74.4 kHz shown bright). A frequency below\n"
               "0.01, an empty line or text without a number ends the program.\n"
               "\n") +
           usage_keys +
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
           "  101KEY      recorded; changes nothing on a terminal\n" +
           usage_display +
           "\n"
           "Exit status: 0 on every way of ending, 2 for a usage error, 70 for an\n"
           "internal failure, 74 when the output cannot be written.\n" +
           usage_manual;
}

std::string version_text() {
    return "xtaldiv " XTALDIV_VERSION
           "\n"
           "Copyright (c) 2026 the xtaldiv authors. MIT License.\n";
}

std::optional<CommandLineAnswer> answer_command_line(int argc, const char* const* argv) {
    if (argc <= 1) return std::nullopt;
    std::optional<CommandLineAnswer> answer;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            // The first known argument fills the answer, and the loop goes on, since a later
            // unknown one still has to win: --help --version x gives the error.
            if (!answer) answer = CommandLineAnswer{0, usage_text(), {}};
        } else if (argument == "--version") {
            if (!answer) answer = CommandLineAnswer{0, version_text(), {}};
        } else {
            return CommandLineAnswer{exit_usage,
                                     {},
                                     "xtaldiv: unknown argument '" + shown(argument) + "' (see xtaldiv --help)\n"};
        }
    }
    // Never empty here: with argc above 1 the loop ran, and each pass either left an answer set or
    // returned.
    return answer;
}

}  // namespace xtaldiv
