// The Windows console's side of the terminal display: what its capabilities
// and colour mode are, and the whole program drawn by the shared terminal
// display with them, read back through a terminal model cell for cell.
#include "platform/windows/console_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/program.h"
#include "platform/scripted_keyboard.h"
#include "platform/terminal_display.h"
#include "platform/terminal_model.h"

namespace xtaldiv {
namespace {

TEST(ConsoleTerminal, CapabilitiesAndColourModes) {
    struct Case {
        const char* no_color;
        const char* forced;
        const char* wt_session;
        ColourMode mode;
        int colours;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, ColourMode::basic16, 16},
        {nullptr, nullptr, "", ColourMode::basic16, 16},  // empty counts as unset
        {nullptr, nullptr, "{0b5d6c0a}", ColourMode::true_colour, 256},
        {nullptr, "256", "{0b5d6c0a}", ColourMode::indexed256, 256},
        {nullptr, "16", "{0b5d6c0a}", ColourMode::basic16, 256},
        {nullptr, "truecolor", nullptr, ColourMode::true_colour, 16},
        {nullptr, "256", nullptr, ColourMode::indexed256, 16},
        {nullptr, "24bit", nullptr, ColourMode::basic16, 16},  // not one of the three values
        {"1", "truecolor", "{0b5d6c0a}", ColourMode::monochrome, 256},
        {"", nullptr, nullptr, ColourMode::basic16, 16},  // NO_COLOR empty counts as unset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.forced ? c.forced : "-") + " " + (c.wt_session ? c.wt_session : "-"));
        EXPECT_EQ(console_colour_mode(c.no_color, c.forced, c.wt_session), c.mode);
        const TerminalCapabilities capabilities = console_terminal_capabilities(c.wt_session);
        EXPECT_EQ(capabilities.colours, c.colours);
        EXPECT_TRUE(capabilities.back_colour_erase);
        EXPECT_TRUE(capabilities.erase_characters);
        EXPECT_FALSE(capabilities.deferred_wrap);
    }
}

// A file for the display to write to, read back whole.
class OutputFile {
public:
    OutputFile() {
        char name[L_tmpnam];
        path_ = std::tmpnam(name) != nullptr ? name : "xtaldiv-console-terminal-test";
        fd_ = _open(path_.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, 0600);
    }
    ~OutputFile() {
        if (fd_ >= 0) _close(fd_);
        std::remove(path_.c_str());
    }
    int fd() const { return fd_; }
    std::string contents() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
    int fd_ = -1;
};

// The 10 MHz example as the console terminal draws it (its 16 colours, the
// model reads no others): every cell's glyph and colours, bright white on
// the two lines inside 71.6 to 74.4 kHz.
TEST(ConsoleTerminal, TheWorkedExampleCellForCell) {
    const char* const rows[] = {
        "Crystal frequency  (MHz)   10          \xc3\xb7   71 \xc3\xb7 2    =    70.42254 kHz",
        "                                       \xc3\xb7   70 \xc3\xb7 2    =    71.42857 kHz",
        "                                       \xc3\xb7   69 \xc3\xb7 2    =    72.46377 kHz",
        "                                       \xc3\xb7   68 \xc3\xb7 2    =    73.52941 kHz",
        "                                       \xc3\xb7   67 \xc3\xb7 2    =    74.62686 kHz",
        "                                       \xc3\xb7   66 \xc3\xb7 2    =    75.75758 kHz",
        "",
        "Crystal frequency  (MHz)   0",
    };
    {
        const char* const wt_session = nullptr;
        OutputFile out;
        ASSERT_GE(out.fd(), 0);
        {
            TerminalDisplay display(out.fd(), TerminalSize{80, 25}, console_colour_mode(nullptr, nullptr, wt_session),
                                    console_terminal_capabilities(wt_session));
            ScriptedKeyboard keys;
            keys.push_text("10\r0\r");
            keys.set_flush_before_wait([&] { display.before_wait(); });
            BreakRequest break_request;
            ASSERT_EQ(run_program(display, keys, break_request, MachineProfile{}), 0);
        }
        TerminalModel term(80, 25, true);
        term.feed(out.contents());
        for (int r = 1; r <= 8; ++r) {
            std::u32string want;
            for (const char* p = rows[r - 1]; *p != '\0'; ++p) {
                want += static_cast<unsigned char>(*p) == 0xc3 ? U'\u00f7' : static_cast<char32_t>(*p);
                if (static_cast<unsigned char>(*p) == 0xc3) ++p;
            }
            for (int column = 1; column <= 80; ++column) {
                const TerminalModel::Shown& shown = term.at(column, r);
                const char32_t glyph = column <= static_cast<int>(want.size()) ? want[column - 1] : U' ';
                ASSERT_EQ(shown.glyph, glyph) << "row " << r << " column " << column;
                ASSERT_EQ(shown.background, 0) << "row " << r << " column " << column;
                if (shown.foreground == TerminalModel::erased) continue;  // a blank erased in its background
                const int bright = r == 3 || r == 4 ? 15 : 7;
                ASSERT_EQ(shown.foreground, column <= static_cast<int>(want.size()) ? bright : shown.foreground)
                    << "row " << r << " column " << column;
            }
        }
    }
}

}  // namespace
}  // namespace xtaldiv
