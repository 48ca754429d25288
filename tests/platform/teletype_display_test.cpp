// The teletype display: what the console's operations print on a terminal
// without cursor control, byte for byte, and the whole program's output
// there for the worked examples and the line editor's keys.
#include "platform/teletype_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "console/console.h"
#include "frame/program.h"
#include "platform/scripted_keyboard.h"
#include "platform/transcript_display.h"

namespace xtaldiv {
namespace {

// A temporary file as the display's descriptor, read back whole.
class Paper {
public:
    // tmpfile gives a file that disappears when it is closed, so there is no name to clean up.
    Paper() : file_(std::tmpfile()) {}
    ~Paper() { std::fclose(file_); }
    // The display writes through this descriptor while the stream is used only for reading. The
    // descriptor belongs to the stream and is valid only as long as the Paper lives.
    int fd() const { return fileno(file_); }
    std::string text() const {
        // Stream and descriptor share one file position. Reading from the start through to the end
        // leaves it at the end again, so a display can go on writing after a look at the text, as
        // WritesBeforeTheProgramWaits does.
        std::rewind(file_);
        std::string all;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) all.append(buffer, n);
        return all;
    }

private:
    std::FILE* file_;
};

// One console of the given size, the calls made on it, and the exact bytes expected on the paper.
struct ConsoleCase {
    const char* name;
    int columns;
    int rows;
    std::function<void(Console&)> operations;
    std::string printed;  // including the CR LF of close
};

TEST(TeletypeDisplay, PrintsTheConsoleOperationsAsATeletype) {
    const ConsoleCase cases[] = {
        {"text and new lines", 80, 25,
         [](Console& c) {
             c.write_text("ab");
             c.new_line();
             c.new_line();
             c.write_text("c");
         },
         "ab\r\n\r\nc\r\n"},
        {"a column reached with spaces", 80, 25,
         [](Console& c) {
             c.write_text("ab");
             // Columns count from 1: after "ab" the head is in column 3, so column 6 is three
             // spaces away.
             c.move_to_column(6);
             c.write_text("x");
             // Column 3 lies left of the head, which is reached by a fresh line and two spaces,
             // not by a run of backspaces.
             c.move_to_column(3);
         },
         "ab   x\r\n  \r\n"},
        {"erasing is BS space BS", 80, 25,
         [](Console& c) {
             c.write_text("12");
             for (int i = 0; i < 2; ++i) {
                 // Each round prints BS, space, BS: back onto the character, blank over it, and
                 // back again so that the next text lands there.
                 c.step_back();
                 c.write_text(" ");
                 c.step_back();
             }
             c.write_text("3");
         },
         "12\b \b\b \b3\r\n"},
        {"colours and the cursor print nothing", 80, 25,
         [](Console& c) {
             c.set_colour(15, 1, std::nullopt, ProgramPosition{1});
             c.show_cursor();
             // Byte 0xF6 is the division sign in the PC character set and comes out as the two
             // UTF-8 bytes C3 B7.
             c.write_text("\xF6");
             c.hide_cursor();
         },
         "\xC3\xB7\r\n"},
        {"the grid's wrap is CR LF", 40, 25, [](Console& c) { c.write_text(std::string(42, 'w')); },
         std::string(40, 'w') + "\r\nww\r\n"},
        {"a pending wrap keeps the head at the edge until text follows", 40, 2,
         [](Console& c) {
             // Moves to the second and last row of this grid, so that the wrap after the 40
             // characters has to scroll as well.
             c.new_line();
             c.write_text(std::string(40, 'p'));
             c.write_text("q");
         },
         "\r\n" + std::string(40, 'p') + "\r\nq\r\n"},
        {"erasing back over a wrap prints the row above again", 40, 25,
         [](Console& c) {
             // The b fills column 40 and the c wraps to the next row. Paper cannot go up, so
             // stepping back onto the b prints a new line with the 39 a's again, and the space
             // then stands where the b was.
             c.write_text(std::string(39, 'a') + "bc");
             c.step_back();  // onto c
             c.step_back();  // onto b, a row up
             c.write_text(" ");
         },
         std::string(39, 'a') + "b\r\nc\b\r\n" + std::string(39, 'a') + " \r\n\r\n"},
        {"rows scrolled off keep the paper going", 80, 2,
         [](Console& c) {
             // Two rows hold less than the three lines written, yet each line must be on the paper
             // exactly once.
             for (const char* line : {"one", "two", "three"}) {
                 c.write_text(line);
                 c.new_line();
             }
         },
         "one\r\ntwo\r\nthree\r\n\r\n"},
        {"a clear starts a fresh line", 80, 25,
         [](Console& c) {
             c.write_text("old");
             c.clear_window();
             c.write_text("new");
         },
         "old\r\nnew\r\n"},
    };
    for (const ConsoleCase& k : cases) {
        Paper paper;
        TeletypeDisplay display(paper.fd(), k.columns, k.rows);
        Console console(display);
        console.initialise();
        k.operations(console);
        // close has to come before the comparison, since it writes the last CR LF that every
        // expected text includes.
        console.close();
        EXPECT_EQ(paper.text(), k.printed) << k.name;
    }
}

TEST(TeletypeDisplay, WritesBeforeTheProgramWaits) {
    Paper paper;
    TeletypeDisplay display(paper.fd(), 80, 25);
    Console console(display);
    console.initialise();
    console.write_text("prompt ");
    console.write_text("1");
    // Text is held back until before_wait; a user would otherwise be asked for a key without
    // seeing the prompt.
    EXPECT_EQ(paper.text(), "");
    display.before_wait();
    EXPECT_EQ(paper.text(), "prompt 1");
}

// Only facts is asked for, so -1 serves as the descriptor. A width of 132 is cut to 80, and 79,
// one short of 80, falls to 40; the number of rows is passed on as it is.
TEST(TeletypeDisplay, ReportsTheGridSizeOfTheTerminal) {
    EXPECT_EQ(TeletypeDisplay(-1, 132, 50).facts().columns, 80);
    EXPECT_EQ(TeletypeDisplay(-1, 79, 50).facts().columns, 40);
    EXPECT_EQ(TeletypeDisplay(-1, 80, 50).facts().rows, 50);
}

// Queues all the typing before the program starts, runs it to its end on the given display, and
// expects exit code 0.
void run_on(Display& display, const std::string& typed) {
    ScriptedKeyboard keyboard;
    keyboard.push_text(typed);
    BreakRequest break_request;
    EXPECT_EQ(run_program(display, keyboard, break_request, MachineProfile{}), 0);
}

// The paper's lines without their trailing blanks, each ending in LF.
std::string lines_of(const std::string& paper) {
    std::string out;
    for (std::size_t at = 0; at < paper.size();) {
        std::size_t end = paper.find("\r\n", at);
        // A last line without CR LF runs to the end of the text.
        if (end == std::string::npos) end = paper.size();
        std::string line = paper.substr(at, end - at);
        // For a line that is empty or all blanks find_last_not_of gives npos, and npos + 1 is 0,
        // so the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
        at = end + 2;
    }
    return out;
}

TEST(TeletypeDisplay, WholeProgramPrintsTheTranscriptLineByLine) {
    // Typing without editing (the last case scrolls): the paper shows what
    // the transcript holds.
    for (const std::string typed :
         {"10\r0\r", "20\r4.194304\r1\r\r", "0.15\r", "5000\r", "0.5\r10.0000000000\r0\r", "20\r20\r20\r0\r"}) {
        Paper teletype;
        Paper transcript;
        TeletypeDisplay t(teletype.fd(), 80, 25);
        TranscriptDisplay s(transcript.fd());
        run_on(t, typed);
        run_on(s, typed);
        // The two displays run the same keys separately. Only the paper is normalised: its CR LF
        // becomes LF and trailing blanks go, to match what the transcript writes by itself.
        EXPECT_EQ(lines_of(teletype.text()), transcript.text()) << typed;
        EXPECT_EQ(teletype.text().find('\x1b'), std::string::npos) << typed;
    }
}

TEST(TeletypeDisplay, WholeProgramEchoesTheLineEditor) {
    Paper paper;
    TeletypeDisplay display(paper.fd(), 80, 25);
    // The literal is split after \x1b because a hex escape takes in all hex digits that follow it,
    // and would swallow the 0 of 0.15.
    run_on(display,
           "12\b\b4.19\x1b"
           "0.15\r");
    const std::string prompt = "Crystal frequency  (MHz)   ";
    // Each of the two backspaces erases one digit with BS, space, BS. Escape wipes the line the
    // same way, four times for the four characters of 4.19, before 0.15 is echoed.
    EXPECT_EQ(paper.text(), prompt + "12\b \b\b \b4.19" + "\b \b\b \b\b \b\b \b" +
                                "0.15        \xC3\xB7    1 \xC3\xB7 2    =    75.00000 kHz\r\n\r\n" +
                                "Error 11 at pgm-ctr: 114\r\n");
}

}  // namespace
}  // namespace xtaldiv
