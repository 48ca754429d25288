// The whole program in-process on the terminal display: what it costs in
// bytes to draw the shapes that matter, and that everything drawn is on the
// terminal whenever the program waits for a key.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "frame/program.h"
#include "platform/display_sinks.h"
#include "platform/terminal_display.h"
#include "platform/terminal_model.h"
#include "platform/transcript_display.h"

namespace xtaldiv {
namespace {

// Keys that arrive one at a time, each only after a wait: at every wait the
// bytes written so far are what a user at the terminal sees.
class KeysAfterWaits final : public Keyboard {
public:
    explicit KeysAfterWaits(std::string typed, std::function<void()> at_wait)
        : keys_(typed.begin(), typed.end()), at_wait_(std::move(at_wait)) {}

    bool key_waiting() override { return arrived_ > 0; }
    int taken() const { return taken_; }
    KeyCode take_key() override {
        --arrived_;
        ++taken_;
        const auto c = static_cast<std::uint8_t>(keys_.front());
        keys_.pop_front();
        return c == '\r' ? keys::enter : c == '\b' ? keys::backspace : c;
    }
    bool input_ended() override { return keys_.empty(); }
    void wait(const std::atomic<bool>&) override {
        flush_before_wait();
        at_wait_();
        if (arrived_ < static_cast<int>(keys_.size())) ++arrived_;
    }
    void discard_waiting() override {}

private:
    std::deque<char> keys_;
    int arrived_ = 0;
    int taken_ = 0;
    std::function<void()> at_wait_;
};

struct TerminalRun {
    Packets packets;
    std::vector<std::string> at_waits;  // all bytes written, at the wait after each key taken
    std::string all;
    int writes = 0;

    TerminalRun(const std::string& typed, TerminalSize size, bool bce, ColourMode colours) {
        TerminalDisplay display(packets.fd(), size, colours, TerminalCapabilities{bce, bce});
        KeysAfterWaits* waiting = nullptr;
        KeysAfterWaits keys(typed, [&] {
            at_waits.resize(static_cast<std::size_t>(waiting->taken()) + 1);
            at_waits.back() = take();
        });
        waiting = &keys;
        keys.set_flush_before_wait([&] { display.before_wait(); });
        BreakRequest break_request;
        EXPECT_EQ(run_program(display, keys, break_request, MachineProfile{}), 0);
        take();
    }
    const std::string& take() {
        const std::vector<std::string> written = packets.take();
        writes += static_cast<int>(written.size());
        for (const auto& p : written) all += p;
        return all;
    }
};

std::string transcript_of(const std::string& typed) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    KeysAfterWaits keys(typed, [] {});
    BreakRequest break_request;
    EXPECT_EQ(run_program(display, keys, break_request, MachineProfile{}), 0);
    return file.contents();
}

// Bytes from the wait after `before` keys to the wait after `after` keys.
std::size_t bytes_between(const TerminalRun& run, std::size_t before, std::size_t after) {
    return run.at_waits[after].size() - run.at_waits[before].size();
}

TEST(TerminalOutputBudget, TheShapesThatMatter) {
    // The wait after k keys: 0 the first prompt, 1 after "4", ..., 8 the
    // next prompt after the 1,236 lines of the 4692.16 table (nearly all
    // drawn after a scroll), 13 the prompt after the 6 lines of 10.
    const std::string typed = "4692.16\r1\b10\r0\r";
    const std::string transcript = transcript_of(typed);
    const std::size_t table_lines = 1236;
    // Every colour mode: a colour is sent only where it changes, so a mode
    // with longer colour sequences costs only their length where the
    // highlight starts and ends (2 changes in the table of 10).
    struct Mode {
        ColourMode colours;
        const char* name;
        std::size_t longer;  // than SGR 97: 38;5;231 and 38;2;255;255;255
    };
    for (const Mode mode : {Mode{ColourMode::basic16, "16 colours", 0}, Mode{ColourMode::indexed256, "256 colours", 6},
                            Mode{ColourMode::true_colour, "true colour", 14}}) {
        for (const bool bce : {true, false}) {
            SCOPED_TRACE(std::string(mode.name) + (bce ? ", bce" : ", no bce"));
            TerminalRun run(typed, TerminalSize{80, 25}, bce, mode.colours);
            ASSERT_EQ(run.at_waits.size(), typed.size());  // no wait after the last key
            EXPECT_LE(bytes_between(run, 0, 1), 1u) << "a typed digit";
            EXPECT_LE(bytes_between(run, 8, 9), 1u) << "a digit after a table";
            EXPECT_LE(bytes_between(run, 9, 10), 3u) << "Backspace: back, a blank, back";
            // A table line: its text, a line feed and one cursor motion; the
            // blank rows scrolled in are written out only without bce.
            const std::size_t blank_rows = bce ? 0 : (table_lines + 2) * 81;
            EXPECT_LE(bytes_between(run, 7, 8), transcript.size() * 60 / 100 + blank_rows) << "the 4692.16 table";
            // Six table lines, a blank line and the prompt, each after a scroll.
            EXPECT_LE(bytes_between(run, 12, 13), 300u + 2 * mode.longer + (bce ? 0 : 8 * 81))
                << "a short table and the prompt";
            // Writes: one a wait, one more for each 16 KiB.
            EXPECT_LE(run.writes, static_cast<int>(run.all.size() / (16 * 1024) + run.at_waits.size()) + 1);
        }
    }
}

// On a terminal with bce and ECH the other shapes of the table keep within
// the same budget: on 40 columns (each line a row of its own after a row of
// padding) and on 80 x 400, whose first clear is erased, not written, so
// the table's padding over it costs nothing either.
TEST(TerminalOutputBudget, TheTableOnOtherSizesWithBackColourErase) {
    const std::string typed = "4692.16\r0\r";
    const std::size_t transcript = transcript_of(typed).size();
    struct Size {
        TerminalSize size;
        std::size_t first_screen;  // bytes up to the first prompt
    };
    for (const Size c : {Size{{40, 25}, 400}, Size{{80, 400}, 400 * 8 + 200}}) {
        SCOPED_TRACE(std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows));
        TerminalRun run(typed, c.size, true, ColourMode::indexed256);
        ASSERT_EQ(run.at_waits.size(), typed.size());
        EXPECT_LE(run.at_waits[0].size(), c.first_screen) << "the first clear and the prompt";
        EXPECT_LE(bytes_between(run, 7, 8), transcript * 60 / 100) << "the 4692.16 table";
    }
}

// Whenever the program waits for a key, the terminal shows everything drawn
// so far: the prompt, then each key typed, then a whole table.
TEST(TerminalOutputBudget, AWaitForAKeyFindsEverythingOnTheTerminal) {
    const std::string typed =
        "12\x08"
        "0.15\r0\r";
    TerminalModel term(80, 25);
    std::vector<std::string> shown;  // the cursor's row, up to the cursor, at each wait
    Packets packets;
    TerminalDisplay display(packets.fd(), TerminalSize{80, 25});
    KeysAfterWaits keys(typed, [&] {
        for (const auto& p : packets.take()) term.feed(p);
        std::string row;
        for (int column = 1; column < term.column(); ++column)
            row += static_cast<char>(term.at(column, term.row()).glyph);
        shown.push_back(row);
    });
    keys.set_flush_before_wait([&] { display.before_wait(); });
    BreakRequest break_request;
    ASSERT_EQ(run_program(display, keys, break_request, MachineProfile{}), 0);
    const std::string prompt = "Crystal frequency  (MHz)   ";
    ASSERT_GE(shown.size(), 9u);
    EXPECT_EQ(shown[0], prompt);
    EXPECT_EQ(shown[1], prompt + "1");
    EXPECT_EQ(shown[2], prompt + "12");
    EXPECT_EQ(shown[3], prompt + "1");
    EXPECT_EQ(shown[7], prompt + "10.15");
    // After Enter: the table, a blank line and the next prompt.
    EXPECT_EQ(shown[8], prompt);
    EXPECT_GT(term.row(), 3);
}

}  // namespace
}  // namespace xtaldiv
