#include "platform/screen_with_transcript.h"

#include <gtest/gtest.h>
#include <unistd.h>  // the memory file of display_sinks.h is POSIX's: not in the Windows build

#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/display_sinks.h"
#include "platform/memory_display.h"
#include "platform/transcript_display.h"

namespace xtaldiv {
namespace {

using Lines = ScreenWithTranscript::Lines;

// Forty numbered lines (fifteen scroll off a 25-row grid), then "end".
void forty_lines(Console& console) {
    console.initialise();
    console.clear_window();
    for (int i = 1; i <= 40; ++i) {
        console.write_text("line " + std::to_string(i));
        console.new_line();
    }
    console.write_text("end");
}

// What the transcript alone writes for forty_lines: the pipe's bytes.
std::string pipe_transcript() {
    MemFile file;
    TranscriptDisplay alone(file.fd());
    Console console(alone);
    forty_lines(console);
    console.close();
    return file.contents();
}

// The screen is the screen's own (of any height: an 80-column terminal of
// 40 rows here), and the transcript is the pipe's, byte for byte; written
// as it goes or, where its reader may share the terminal, only at the end.
TEST(ScreenWithTranscript, ScreenAsAloneTranscriptAsFromAPipe) {
    for (Lines lines : {Lines::as_it_goes, Lines::at_the_end}) {
        SCOPED_TRACE(lines == Lines::as_it_goes ? "as it goes" : "at the end");
        MemFile file;
        TranscriptDisplay transcript(file.fd());
        MemoryDisplay screen(DisplayFacts{80, 40, 1, 1});
        ScreenWithTranscript both(screen, transcript, lines);
        Console console(both);
        forty_lines(console);
        EXPECT_EQ(console.height(), 40);
        both.before_wait();
        // A 40-row grid has scrolled once (the pipe's 25-row one 16 times).
        EXPECT_EQ(file.contents(), lines == Lines::as_it_goes ? "line 1\n" : "");
        console.close();
        EXPECT_EQ(file.contents(), pipe_transcript());
        EXPECT_TRUE(screen.closed());
        EXPECT_EQ(screen.scrolls(), 1);
        EXPECT_EQ(screen.screen().row_text(40).substr(0, 3), "end");
    }
}

// The screen is given back (the hook) before any of the transcript goes
// out, so a reader that copies it to the terminal finds it as it was.
TEST(ScreenWithTranscript, TranscriptGoesOutAfterTheScreenIsGivenBack) {
    MemFile file;
    TranscriptDisplay transcript(file.fd());
    MemoryDisplay screen(DisplayFacts{80, 25, 1, 1});
    ScreenWithTranscript both(screen, transcript, Lines::at_the_end);
    std::vector<std::string> seen;
    both.after_screen_closed([&] {
        seen.push_back(screen.closed() ? "screen closed" : "screen open");
        seen.push_back(file.contents());
    });
    Console console(both);
    forty_lines(console);
    console.close();
    EXPECT_EQ(seen, (std::vector<std::string>{"screen closed", ""}));
    EXPECT_EQ(file.contents(), pipe_transcript());
}

// A screen that fails to close: the transcript is written all the same, and
// the failure goes on to the frame.
class FailingScreen final : public Display {
public:
    DisplayFacts facts() override { return DisplayFacts{80, 25, 1, 1}; }
    void before_scroll(const ScreenView&) override {}
    void present(const ScreenView&) override {}
    void close(const ScreenView&) override { throw std::runtime_error("screen gone"); }
};

TEST(ScreenWithTranscript, AFailingScreenLosesNoTranscript) {
    for (Lines lines : {Lines::as_it_goes, Lines::at_the_end}) {
        MemFile file;
        TranscriptDisplay transcript(file.fd());
        FailingScreen screen;
        ScreenWithTranscript both(screen, transcript, lines);
        bool hook_ran = false;
        both.after_screen_closed([&] { hook_ran = true; });
        Console console(both);
        forty_lines(console);
        EXPECT_THROW(console.close(), std::runtime_error);
        EXPECT_TRUE(hook_ran);
        EXPECT_EQ(file.contents(), pipe_transcript());
    }
}

}  // namespace
}  // namespace xtaldiv
