#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/cp437.h"
#include "platform/display_sinks.h"
#include "platform/transcript_display.h"

namespace xtaldiv {
namespace {

std::string table_line_text() { return "\xF6    7 \xF6 2    =    71.42857 kHz"; }

TEST(TranscriptDisplay, ReportsAnUnsizedEightyColumnDisplay) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    const DisplayFacts f = display.facts();
    EXPECT_EQ(f.columns, 80);
    EXPECT_EQ(f.rows, 0);
    Console console(display);
    console.initialise();
    EXPECT_EQ(console.width(), 80);
    EXPECT_EQ(console.height(), 25);
}

TEST(TranscriptDisplay, TwoCyclesGiveTheDocumentedTranscript) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    Console console(display);
    console.initialise();
    console.clear_window();
    console.set_colour(7, std::nullopt, std::nullopt, ProgramPosition::none);
    console.write_text("Crystal frequency  (MHz)   ");
    console.write_text("1");
    console.move_to_column(40);
    console.write_text(table_line_text());
    console.new_line();
    console.new_line();
    console.write_text("Crystal frequency  (MHz)   ");
    console.write_text("0");
    console.restore_display();
    EXPECT_EQ(file.contents(), "");  // nothing has scrolled yet
    console.close();
    EXPECT_EQ(file.contents(),
              "Crystal frequency  (MHz)   1           \xC3\xB7    7 \xC3\xB7 2    =    71.42857 kHz\n"
              "\n"
              "Crystal frequency  (MHz)   0\n");
}

TEST(TranscriptDisplay, ScrolledRowsAreWrittenBeforeTheProgramWaits) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    Console console(display);
    console.initialise();
    console.clear_window();
    for (int i = 1; i <= 25; ++i) {
        console.write_text("line " + std::to_string(i));
        console.new_line();
    }
    // 25 lines and the cursor on a 26th row: one row has scrolled off; it is
    // held until the program waits for input.
    EXPECT_EQ(file.contents(), "");
    display.before_wait();
    EXPECT_EQ(file.contents(), "line 1\n");
    console.write_text("x");
    console.close();
    std::string expected;
    for (int i = 1; i <= 25; ++i) expected += "line " + std::to_string(i) + "\n";
    expected += "x\n";
    EXPECT_EQ(file.contents(), expected);
}

TEST(TranscriptDisplay, EveryCodeAtEveryColumnIsItsGlyph) {
    // Each code 0..255 in runs of ASCII of every length and alignment.
    std::vector<Cell> cells(80 * 25, Cell{32, 7});
    ScreenView view;
    view.cells = cells;
    std::string expected;
    for (int code = 0; code < 256; ++code) {
        const int row = code % 25 + 1;
        const int column = code % 13 + 1;
        for (int i = 1; i <= 80; ++i) cells[static_cast<std::size_t>((row - 1) * 80 + i - 1)] = Cell{'a', 7};
        cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)] = Cell{static_cast<std::uint8_t>(code), 7};
        std::string line(transcript_line_room, '\0');
        line.resize(write_transcript_line(view, row, line.data()));
        std::string want;
        for (int i = 1; i <= 80; ++i)
            want += i == column ? std::string(cp437_to_utf8(static_cast<std::uint8_t>(code))) : "a";
        EXPECT_EQ(line, want + "\n") << "code " << code << " at column " << column;
    }
}

// The transcript read from every cell of the grid, row by row: the
// reference for the lines read in their text columns only.
class GridTranscript final : public Display {
public:
    DisplayFacts facts() override { return DisplayFacts{80, 0, 1, 1}; }
    void before_scroll(const ScreenView& screen) override { add(screen, 1); }
    void present(const ScreenView&) override {}
    bool shows_present() const override { return false; }
    void close(const ScreenView& screen) override {
        for (int row = 1; row <= screen.cursor_row; ++row) add(screen, row);
    }
    std::string text;

private:
    void add(const ScreenView& screen, int row) {
        std::string line(transcript_line_room, '\0');
        line.resize(write_transcript_line(screen, row, line.data()));
        text += line;
    }
};

// A TranscriptDisplay and the reference, each on a console of its own,
// given the same operations.
struct TwinConsoles {
    MemFile file;
    TranscriptDisplay kept{file.fd()};
    GridTranscript grid;
    Console a{kept};
    Console b{grid};
    template <typename Operation>
    void both(Operation operation) {
        operation(a);
        operation(b);
    }
};

TEST(TranscriptDisplay, LinesReadInTheirTextColumnsAreTheWholeRows) {
    // Random console operations, the same on both: texts of every kind of
    // code (blanks, 0, ASCII, two- and three-byte glyphs), runs of one code,
    // moves to a column, line ends, erasing as the line editor does (a step
    // back, a blank, a step back), the clears; enough to wrap, scroll and
    // leave a wrap pending.
    std::mt19937 random(41);
    const std::string codes = std::string("  \0\0abcXYZ019.,=") + "\xF6\xFF\x01\xB3\xE0\xDB\x7F";
    for (int session = 0; session < 40; ++session) {
        TwinConsoles twin;
        const auto both = [&](auto operation) { twin.both(operation); };
        both([](Console& c) {
            c.initialise();
            c.clear_window();
        });
        for (int step = 0; step < 400; ++step) {
            switch (random() % 9) {
                case 0:
                case 1:
                case 2: {
                    std::string text(random() % 30, ' ');
                    for (char& ch : text) ch = codes[random() % codes.size()];
                    both([&](Console& c) { c.write_text(text); });
                    break;
                }
                case 3: {
                    const auto code = static_cast<std::uint8_t>(codes[random() % codes.size()]);
                    const int count = static_cast<int>(random() % 90);
                    both([&](Console& c) { c.write_repeated(code, count); });
                    break;
                }
                case 4: {
                    const int column = static_cast<int>(random() % 100);
                    both([&](Console& c) { c.move_to_column(column); });
                    break;
                }
                case 5: both([](Console& c) { c.new_line(); }); break;
                case 6: {
                    const int erases = static_cast<int>(random() % 12);
                    both([&](Console& c) {
                        for (int i = 0; i < erases; ++i) {
                            c.step_back();
                            c.write_text(" ");
                            c.step_back();
                        }
                    });
                    break;
                }
                case 7: {
                    const int length = static_cast<int>(random() % 90);
                    both([&](Console& c) { c.ensure_room(length); });
                    break;
                }
                default: {
                    const int area = static_cast<int>(random() % 5) - 1;
                    if (random() % 8 == 0) both([&](Console& c) { c.clear_window(area); });
                    break;
                }
            }
        }
        both([](Console& c) { c.close(); });
        ASSERT_EQ(twin.file.contents(), twin.grid.text) << "session " << session;
    }
}

TEST(TranscriptDisplay, RowsThatStartAlikeAreTheGridsRows) {
    // Rows that start with the cells of rows before them, with fewer of
    // them, with the same codes in another colour, or with a start that is
    // then written over (erasing as the line editor does, which climbs back
    // to the rows above): a start known from earlier rows is copied only
    // where the grid holds it.
    std::mt19937 random(43);
    const std::vector<std::string> starts = {"Crystal frequency  (MHz)   ",
                                             "Crystal frequency  (kHz)   ",
                                             "Crystal fr",
                                             "Crys",
                                             "\xF6\xB3 glyphs first \xDB",
                                             "  blanks first",
                                             std::string("\0\0zeros first", 13)};
    const std::string codes = std::string("  \0abc019.", 10) + "\xF6\xFF\x01\xB3";
    for (int session = 0; session < 40; ++session) {
        TwinConsoles twin;
        twin.both([](Console& c) {
            c.initialise();
            c.clear_window();
        });
        for (int step = 0; step < 300; ++step) {
            // The first start half the time: so a start is known over
            // several rows, and rows with nothing after its blanks follow it.
            const std::string& start = starts[random() % 2 == 0 ? 0 : random() % starts.size()];
            std::string tail(random() % 4 == 0 ? 0 : random() % 20, ' ');
            for (char& ch : tail) ch = codes[random() % codes.size()];
            const int colour = random() % 8 == 0 ? 15 : 7;
            const int erases = random() % 3 == 0 ? static_cast<int>(random() % 40) : 0;
            const int column = static_cast<int>(random() % 70);
            const int line_ends = static_cast<int>(random() % 3);
            twin.both([&](Console& c) {
                c.set_foreground(colour, ProgramPosition::none);
                c.write_text(start);
                c.write_text(tail);
                for (int i = 0; i < erases; ++i) {
                    c.step_back();
                    c.write_text(" ");
                    c.step_back();
                }
                c.move_to_column(column);
                c.write_text(tail);
                for (int i = 0; i < line_ends; ++i) c.new_line();
            });
        }
        twin.both([](Console& c) { c.close(); });
        ASSERT_EQ(twin.file.contents(), twin.grid.text) << "session " << session;
    }
}

TEST(TranscriptDisplay, LongOutputGoesOutInWholeLinesOnceTheBoundIsPassed) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    Console console(display);
    console.initialise();
    console.clear_window();
    const std::string row(79, 'w');  // 80 bytes a line with its line end
    const std::size_t lines_to_bound = TranscriptDisplay::flush_bound / 80 + 1;
    for (std::size_t i = 0; i < lines_to_bound + 24 - 1; ++i) {
        console.write_text(row);
        console.new_line();
    }
    EXPECT_EQ(file.contents(), "");  // one line short of the bound
    console.write_text(row);
    console.new_line();
    EXPECT_EQ(file.contents().size(), lines_to_bound * 80);
    console.close();
    EXPECT_EQ(file.contents().size(), (lines_to_bound + 25) * 80 - 79);  // the empty cursor row: "\n"
}

TEST(TranscriptDisplay, TrailingBlanksGoCodeTwoFiftyFiveStaysBlankRowsAreEmptyLines) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    Console console(display);
    console.initialise();
    console.clear_window();
    console.write_text(std::string("a \0 \0", 5));
    console.new_line();
    console.new_line();  // an empty row
    console.write_text("b\xFF");
    console.new_line();
    console.write_text(std::string("\0c", 2));
    console.new_line();
    console.write_text(std::string(" \0 ", 3));  // only blanks
    console.close();
    EXPECT_EQ(file.contents(), "a\n\nb\xC2\xA0\n c\n\n");
}

TEST(TranscriptDisplay, PendingWrapAtCloseWritesTheBottomRow) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    Console console(display);
    console.initialise();
    console.clear_window();
    console.write_text(std::string(80 * 25, 'p'));
    ASSERT_EQ(console.column(), 0);
    console.close();
    std::string expected;
    for (int i = 0; i < 25; ++i) expected += std::string(80, 'p') + "\n";
    EXPECT_EQ(file.contents(), expected);
}

TEST(TranscriptDisplay, RowsBelowTheCursorAreNotWritten) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    Console console(display);
    console.initialise();
    console.clear_window();
    console.write_text(std::string(80 * 5, 'r'));
    console.clear_window(1);  // cursor home, contents stay
    console.write_text("s");
    console.close();
    EXPECT_EQ(file.contents(), "s" + std::string(79, 'r') + "\n");
}

TEST(TranscriptDisplay, GlyphsAreUtf8) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    Console console(display);
    console.initialise();
    console.clear_window();
    console.write_text("\x01\x07\x0A\x0D\xB0\xDB\xF6");
    console.close();
    EXPECT_EQ(file.contents(), "\xE2\x98\xBA\xE2\x80\xA2\xE2\x97\x99\xE2\x99\xAA\xE2\x96\x91\xE2\x96\x88\xC3\xB7\n");
}

TEST(TranscriptDisplay, ClosedReaderStopsTheOutputSilently) {
    const auto old = std::signal(SIGPIPE, SIG_IGN);  // as the program does
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    std::atomic<bool> reader_gone{false};
    {
        TranscriptDisplay display(fds[1], &reader_gone);
        Console console(display);
        console.initialise();
        console.clear_window();
        EXPECT_FALSE(reader_gone.load());  // nothing written yet
        for (int i = 0; i < 100; ++i) {
            console.write_text("gone");
            console.new_line();
        }
        console.close();
    }
    ::close(fds[1]);
    std::signal(SIGPIPE, old);
    // The first write that met the closed reader raised the flag the program
    // passes as its break request.
    EXPECT_TRUE(reader_gone.load());
}

}  // namespace
}  // namespace xtaldiv
