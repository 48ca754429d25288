#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/cp437.h"
#include "platform/display_sinks.h"
#include "platform/posix/job_control.h"
#include "platform/scripted_keyboard.h"
#include "platform/terminal_display.h"
#include "platform/terminal_model.h"

namespace xtaldiv {
namespace {

// The writes of `display` once it has written out what it collected.
std::vector<std::string> writes_of(TerminalDisplay& display, Packets& packets) {
    display.flush();
    return packets.take();
}

std::string bytes_of(TerminalDisplay& display, Packets& packets) {
    display.flush();
    return packets.take_all();
}

struct TerminalCase {
    const char* name;
    TerminalSize size;
};

// Random console operations, on terminals with and without bce, with and
// without a deferred wrap; after each one, once flushed in one write, the
// terminal shows the grid.
TEST(TerminalDisplay, RandomOperationsKeepTheTerminalEqualToTheGrid) {
    const TerminalCase sizes[] = {
        {"80x25", {80, 25}},
        {"80x6", {80, 6}},
        {"120x8 (cells right of 80 unused)", {120, 8}},
        {"40x5", {40, 5}},
        {"30x4 (cells right of 30 not drawn)", {30, 4}},
    };
    for (const bool deferred_wrap : {false, true}) {
        for (const bool bce : {false, true}) {
            for (const auto& size : sizes) {
                const TerminalCase c{size.name, size.size};
                SCOPED_TRACE(bce ? "bce" : "no bce");
                SCOPED_TRACE(deferred_wrap ? "wrap deferred" : "autowrap off");
                Packets packets;
                TerminalDisplay display(packets.fd(), c.size, ColourMode::basic16,
                                        TerminalCapabilities{bce, bce, -1, deferred_wrap});
                Console console(display);
                TerminalModel term(c.size.columns, c.size.rows, bce);
                std::mt19937 random(12345);
                const auto pick = [&](int low, int high) {
                    return std::uniform_int_distribution<int>(low, high)(random);
                };
                console.initialise();
                console.clear_window();
                for (const auto& p : writes_of(display, packets)) term.feed(p);
                for (int step = 0; step < 1500; ++step) {
                    const int op = pick(0, 11);
                    std::string what;
                    switch (op) {
                        case 0:
                        case 1:
                        case 2: {
                            std::string text(static_cast<std::size_t>(pick(0, 90)), ' ');
                            for (char& ch : text)
                                ch = static_cast<char>(pick(0, 4) == 0 ? pick(0, 255) : pick('a', 'z'));
                            console.write_text(text);
                            what = "write_text";
                            break;
                        }
                        case 3:
                            console.new_line();
                            what = "new_line";
                            break;
                        case 4:
                            console.move_to_column(pick(-2, 90));
                            what = "move_to_column";
                            break;
                        case 5:
                            console.set_colour(pick(0, 31),
                                               pick(0, 3) == 0 ? std::optional<int>(pick(0, 7)) : std::nullopt,
                                               std::nullopt, ProgramPosition::none);
                            what = "set_colour";
                            break;
                        case 6:
                            if (console.column() != 1 || console.row() != 1) console.step_back();
                            what = "step_back";
                            break;
                        case 7:
                            console.clear_window(pick(0, 20) == 0 ? -1 : 3);
                            what = "clear_window";
                            break;
                        case 8:
                            console.show_cursor();
                            what = "show";
                            break;
                        case 9:
                            console.hide_cursor();
                            what = "hide";
                            break;
                        case 10:
                            console.write_repeated(static_cast<std::uint8_t>(pick(0, 255)), pick(0, 5));
                            what = "write_repeated";
                            break;
                        default:
                            console.ensure_room(pick(0, 85));
                            what = "ensure_room";
                            break;
                    }
                    const auto written = writes_of(display, packets);
                    ASSERT_LE(written.size(), 1u) << c.name << " step " << step << " " << what;
                    for (const auto& p : written) term.feed(p);
                    expect_shows(term, console, c.size.columns,
                                 std::string(c.name) + " step " + std::to_string(step) + " " + what);
                    if (testing::Test::HasFatalFailure()) return;
                }
                console.restore_display();
                console.close();
                for (const auto& p : writes_of(display, packets)) term.feed(p);
                EXPECT_TRUE(term.autowrap()) << c.name;
                EXPECT_TRUE(term.cursor_visible()) << c.name;
            }
        }
    }
}

TEST(TerminalDisplay, GeometryFromTheTerminalSize) {
    struct Case {
        std::optional<TerminalSize> size;
        int columns, rows;
    };
    const Case cases[] = {
        {TerminalSize{80, 24}, 80, 24}, {TerminalSize{132, 50}, 80, 50}, {TerminalSize{79, 25}, 40, 25},
        {TerminalSize{40, 10}, 40, 10}, {TerminalSize{20, 5}, 40, 5},    {std::nullopt, 80, 25},
        {TerminalSize{0, 0}, 80, 25},
    };
    for (const auto& c : cases) {
        MemFile file;  // not a terminal: the size comes from the fallback
        TerminalDisplay display(file.fd(), c.size);
        const DisplayFacts f = display.facts();
        EXPECT_EQ(f.columns, c.columns);
        EXPECT_EQ(f.rows, c.rows);
        EXPECT_EQ(f.cursor_column, 1);
        EXPECT_EQ(f.cursor_row, 1);
    }
}

TEST(TerminalDisplay, NotATerminalReportsNoSize) {
    MemFile file;
    EXPECT_FALSE(query_terminal_size(file.fd()).has_value());
}

// A console on a terminal display after initialise and the first clear, with
// the output so far taken away.
struct Drawn {
    explicit Drawn(TerminalSize size = {80, 25}, TerminalCapabilities capabilities = {})
        : display(packets.fd(), size, ColourMode::basic16, capabilities), console(display) {
        console.initialise();
        console.clear_window();
        first = take();
    }
    // What was written once the display has written out what it collected.
    std::vector<std::string> take() {
        display.flush();
        return packets.take();
    }
    std::string take_all() {
        display.flush();
        return packets.take_all();
    }
    Packets packets;
    TerminalDisplay display;
    Console console;
    std::vector<std::string> first;
};

// Autowrap off first, once, unless the terminal defers its wrap.
TEST(TerminalDisplay, FirstPresentTurnsAutowrapOffWhereNeededAndHidesTheCursor) {
    for (const bool deferred_wrap : {false, true}) {
        Drawn d({80, 25}, TerminalCapabilities{false, false, -1, deferred_wrap});
        ASSERT_GE(d.first.size(), 1u);
        const std::string& first = d.first[0];
        EXPECT_EQ(first.rfind("\x1b[?7l", 0), deferred_wrap ? std::string::npos : 0u);
        EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
        EXPECT_EQ(first.find("\x1b[?7l", 1), std::string::npos);
    }
}

// Until the first clear only the cursor disappears: initialise draws no
// cell, and a run that ends there (a break at start) leaves the screen as it
// was; the clear then draws the whole grid.
TEST(TerminalDisplay, NothingIsDrawnBeforeTheFirstClear) {
    Packets packets;
    TerminalDisplay display(packets.fd(), TerminalSize{80, 25});
    Console console(display);
    console.initialise();
    console.restore_display();
    const std::vector<std::string> before = writes_of(display, packets);
    ASSERT_FALSE(before.empty());
    for (const std::string& packet : before) {
        EXPECT_EQ(packet.find(' '), std::string::npos) << "a cell was drawn before the first clear";
        EXPECT_EQ(packet.find("\x1b[0;"), std::string::npos) << "colours set before the first clear";
    }
    EXPECT_NE(before.front().find("\x1b[?25l"), std::string::npos);
    console.clear_window();
    const std::vector<std::string> clear = writes_of(display, packets);
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_GE(std::count(clear[0].begin(), clear[0].end(), ' '), 80 * 25);
}

// Bytes written after the first clear (cursor hidden in 1,1, all blank in
// light grey) for small operation sequences.
TEST(TerminalDisplay, KnownChangesAreExactBytes) {
    struct Case {
        const char* name;
        std::function<void(Console&)> operations;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"one character in the cursor cell: the clear's colours still in force", [](Console& c) { c.write_text("A"); },
         "A"},
        {"set_colour alone writes nothing; then one SGR for two cells",
         [](Console& c) {
             c.set_colour(15, std::nullopt, std::nullopt, ProgramPosition::none);
             c.write_text("AB");
         },
         "\x1b[97;1mAB"},
        {"division sign", [](Console& c) { c.write_text("\xF6"); }, "\xC3\xB7"},
        {"a space over a space: written again, shorter than a move", [](Console& c) { c.write_text(" "); }, " "},
        {"nothing changes", [](Console& c) { c.ensure_room(3); }, ""},
        {"cursor shown", [](Console& c) { c.show_cursor(); }, "\x1b[?25h"},
        {"cursor shown twice",
         [](Console& c) {
             c.show_cursor();
             c.show_cursor();
         },
         "\x1b[?25h"},
        {"move to column 40 over blanks", [](Console& c) { c.move_to_column(40); }, "\x1b[39C"},
        {"step back from column 1 of row 2",
         [](Console& c) {
             c.new_line();
             c.step_back();
         },
         // the cursor shown once, where the step back left it
         "\x1b[79C"},
        {"cells changed twice before a flush: drawn once, as they end",
         [](Console& c) {
             c.write_text("ab");
             c.step_back();
             c.step_back();
             c.write_text("Xb");
         },
         "Xb"},
        {"a changed cell away from the cursor, then the cursor back",
         [](Console& c) {
             c.write_text("ab");
             c.show_cursor();  // the drawing so far goes out here
             c.step_back();
             c.step_back();
             c.write_text("Xb");
         },
         // back to column 1 by CR, and the unchanged "b" written again
         "ab\x1b[?25h\rXb"},
        {"a short gap of unchanged cells is written again", [](Console& c) { c.write_text("a   b"); }, "a   b"},
        {"a gap as long as a cursor move is skipped", [](Console& c) { c.write_text("a      b"); }, "a\x1b[6Cb"},
        {"a cell in a new colour over a blank",
         [](Console& c) {
             c.write_text("a");
             c.set_colour(15, std::nullopt, std::nullopt, ProgramPosition::none);
             c.write_text(" b");
         },
         "a\x1b[97;1m b"},
    };
    for (const auto& c : cases) {
        Drawn d;
        c.operations(d.console);
        EXPECT_EQ(d.take_all(), c.bytes) << c.name;
    }
}

// The changes of presents that draw nothing are gathered and drawn together
// at the flush, once.
TEST(TerminalDisplay, ChangesOfSeveralPresentsAreDrawnOnce) {
    Drawn d;  // the clear has been drawn at a flush
    d.console.write_text("a");
    d.console.write_text("b");
    d.console.write_text("c");
    EXPECT_EQ(d.take_all(), "abc");
    d.console.write_text("d");
    d.console.write_text("e");
    EXPECT_EQ(d.take_all(), "de");
    EXPECT_EQ(d.take_all(), "");
}

// Views made directly (not through a console): a gap cell in another colour
// than the one in force is skipped with a cursor move, not written again.
TEST(TerminalDisplay, GapInAnotherColourIsNotWrittenAgain) {
    Packets packets;
    TerminalDisplay display(packets.fd(), TerminalSize{8, 1});
    std::vector<Cell> cells(8, Cell{32, 7});
    ScreenView view;
    view.width = 8;
    view.height = 1;
    view.cells = cells;
    cells[1] = Cell{'Q', 15};
    view.cursor_column = 1;
    display.present(view);
    writes_of(display, packets);
    cells[0] = Cell{'b', 7};
    cells[2] = Cell{'c', 7};
    view.cursor_column = 4;
    display.present(view);
    EXPECT_EQ(bytes_of(display, packets), "b\x1b[Cc");
}

// A new line on the bottom row: CR, the line feed, and the row scrolled in
// written blank, or, where the terminal erases in the background colour,
// nothing more. A blank row in another background than the one in force
// gets that background before the line feed.
TEST(TerminalDisplay, NewLineOnTheBottomRowScrollsWithALineFeed) {
    struct Case {
        const char* name;
        bool bce;
        int background;
        std::string bytes;
    };
    const Case cases[] = {
        {"no bce", false, 0, "\r\n" + std::string(80, ' ') + "\r"},
        {"bce", true, 0, "\r\n"},
        {"no bce, blue", false, 1, "\r\n\x1b[44m" + std::string(80, ' ') + "\r"},
        {"bce, blue", true, 1, "\r\x1b[44m\n"},
    };
    for (const auto& c : cases) {
        Drawn d({80, 3}, TerminalCapabilities{c.bce, c.bce});
        d.console.new_line();
        d.console.new_line();
        d.console.write_text("abc");
        d.console.set_colour(std::nullopt, c.background, std::nullopt, ProgramPosition::none);
        d.take();
        d.console.new_line();
        const auto packets = d.take();
        ASSERT_EQ(packets.size(), 1u) << c.name;
        EXPECT_EQ(packets[0], c.bytes) << c.name;
    }
}

TEST(TerminalDisplay, ScrollDrawsPendingChangesBeforeTheLineFeed) {
    Drawn d({40, 2});
    d.console.new_line();
    d.take();
    d.console.write_text(std::string(40, 'a') + "b");  // the bottom row scrolls within the write
    const auto packets = d.take();
    ASSERT_EQ(packets.size(), 1u);
    const std::string& p = packets[0];
    const auto feed = p.find('\n');
    ASSERT_NE(feed, std::string::npos);
    EXPECT_NE(p.substr(0, feed).find(std::string(40, 'a')), std::string::npos);
    EXPECT_NE(p.substr(feed).find('b'), std::string::npos);
}

TEST(TerminalDisplay, CellsBeyondTheRightEdgeAreNotDrawn) {
    Drawn d({30, 5});
    ASSERT_EQ(d.console.width(), 40);
    d.console.write_text(std::string(35, 'z'));
    const std::string all = d.take_all();
    EXPECT_EQ(std::count(all.begin(), all.end(), 'z'), 30);
    // The cursor in column 36 is shown in the terminal's last column.
    EXPECT_EQ(all.substr(all.size() - 5), "\x1b[30G");
}

TEST(TerminalDisplay, CloseResetsColoursShowsTheCursorTurnsAutowrapOnAndEndsTheLine) {
    Drawn d;
    d.console.write_text("end");
    d.take();
    d.console.close();
    // The cursor stands on its cell already.
    EXPECT_EQ(d.take_all(), "\x1b[0m\x1b[?25h\x1b[?7h\r\n");
}

TEST(TerminalDisplay, CloseDuringPendingWrapPutsTheCursorAtTheBottomLeft) {
    Drawn d({40, 4});
    d.console.write_text(std::string(160, 'w'));
    ASSERT_EQ(d.console.column(), 0);
    d.take();
    d.console.close();
    EXPECT_EQ(d.take_all(), "\x1b[0m\x1b[?25h\x1b[?7h\r\n");
}

// --- Terminal: stop and continue, resize, no colours ---------------------------

// One random console operation of the kinds the program uses.
void random_operation(Console& console, std::mt19937& random) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    switch (pick(0, 7)) {
        case 0:
        case 1:
        case 2: {
            std::string text(static_cast<std::size_t>(pick(0, 90)), ' ');
            for (char& ch : text) ch = static_cast<char>(pick(0, 4) == 0 ? pick(0, 255) : pick('a', 'z'));
            console.write_text(text);
            break;
        }
        case 3: console.new_line(); break;
        case 4: console.move_to_column(pick(1, 60)); break;
        case 5:
            console.set_colour(pick(0, 31), pick(0, 3) == 0 ? std::optional<int>(pick(0, 7)) : std::nullopt,
                               std::nullopt, ProgramPosition::none);
            break;
        case 6:
            if (console.column() != 1 || console.row() != 1) console.step_back();
            break;
        default:
            if (pick(0, 1) == 0) {
                console.show_cursor();
            } else {
                console.hide_cursor();
            }
            break;
    }
}

// Some text in both colours, over more than a screen.
void fill_screen(Console& console) {
    for (int i = 0; i < 30; ++i) {
        console.set_colour(i % 3 == 0 ? 15 : 7, std::nullopt, std::nullopt, ProgramPosition::none);
        console.write_text("line " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 3), '#'));
        console.new_line();
    }
    console.write_text("Crystal frequency  (MHz)   12");
    console.show_cursor();
}

TEST(TerminalDisplay, SuspendLeavesTheTerminalAsCloseDoesWithoutTheLineEnd) {
    Drawn d;
    d.console.write_text("end");
    d.console.show_cursor();
    d.take();
    d.display.suspend();
    const auto packets = d.take();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], "\x1b[0m\x1b[?25h\x1b[?7h");
}

TEST(TerminalDisplay, SuspendBeforeAnyPresentOrAfterCloseWritesNothing) {
    Packets packets;
    TerminalDisplay display(packets.fd(), TerminalSize{80, 25});
    display.suspend();
    display.resume();
    EXPECT_TRUE(writes_of(display, packets).empty());
    Console console(display);
    console.initialise();
    console.clear_window();
    console.close();
    writes_of(display, packets);
    display.suspend();
    display.resume();
    EXPECT_TRUE(writes_of(display, packets).empty());
}

// Whatever the terminal showed (the cursor with its wrap pending, say), a
// resume shows the grid and the cursor again, in one write.
TEST(TerminalDisplay, ResumeRepaintsEveryCellAndTheCursorInOneWrite) {
    for (const bool deferred_wrap : {false, true}) {
        for (const bool visible : {true, false}) {
            Packets packets;
            TerminalDisplay display(packets.fd(), TerminalSize{80, 25}, ColourMode::basic16,
                                    TerminalCapabilities{false, false, -1, deferred_wrap});
            Console console(display);
            TerminalModel term(80, 25);
            console.initialise();
            console.clear_window();
            fill_screen(console);
            if (!visible) console.hide_cursor();
            for (const auto& p : writes_of(display, packets)) term.feed(p);
            display.suspend();
            for (const auto& p : writes_of(display, packets)) term.feed(p);
            EXPECT_TRUE(term.autowrap());
            EXPECT_TRUE(term.cursor_visible());
            term.scribble();
            display.resume();
            const auto written = writes_of(display, packets);
            ASSERT_EQ(written.size(), 1u);
            term.feed(written[0]);
            EXPECT_EQ(term.autowrap(), deferred_wrap);
            expect_shows(term, console, 80, visible ? "cursor shown" : "cursor hidden");
        }
    }
}

// After a resize to any size the terminal shows the clipped grid, and goes on
// showing it through scrolls and every other operation; growing back shows
// the whole grid.
TEST(TerminalDisplay, ResizedTerminalShowsTheClippedGridThroughEveryOperation) {
    const TerminalCase cases[] = {
        {"30x8", {30, 8}},
        {"80x10 (shorter)", {80, 10}},
        {"100x30 (larger than the grid)", {100, 30}},
        {"40x25", {40, 25}},
        {"20x3", {20, 3}},
        {"80x1", {80, 1}},
        {"1x1", {1, 1}},
        {"80x25 (unchanged)", {80, 25}},
    };
    // With and without bce (and ECH): the line feeds that move a shorter
    // terminal's window erase its new row in the background in force there.
    for (const bool bce : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(bce ? "bce" : "no bce");
            Packets packets;
            TerminalDisplay display(packets.fd(), TerminalSize{80, 25}, ColourMode::basic16,
                                    TerminalCapabilities{bce, bce, -1, false});
            Console console(display);
            console.initialise();
            console.clear_window();
            fill_screen(console);
            writes_of(display, packets);
            display.set_size(c.size);
            TerminalModel small(c.size.columns, c.size.rows, bce);  // a fresh model: the repaint must draw it all
            auto written = writes_of(display, packets);
            ASSERT_EQ(written.size(), 1u) << c.name;
            small.feed(written[0]);
            expect_shows_clipped(small, console, std::string(c.name) + " after the resize");
            if (testing::Test::HasFatalFailure()) return;
            std::mt19937 random(777);
            for (int step = 0; step < 600; ++step) {
                random_operation(console, random);
                written = writes_of(display, packets);
                ASSERT_LE(written.size(), 1u) << c.name << " step " << step;
                for (const auto& p : written) small.feed(p);
                expect_shows_clipped(small, console, std::string(c.name) + " step " + std::to_string(step));
                if (testing::Test::HasFatalFailure()) return;
            }
            display.set_size(TerminalSize{80, 25});
            TerminalModel whole(80, 25, bce);
            written = writes_of(display, packets);
            ASSERT_EQ(written.size(), 1u) << c.name;
            whole.feed(written[0]);
            expect_shows(whole, console, 80, std::string(c.name) + " grown back");
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST(TerminalDisplay, ScrollOnAShorterTerminalIsALineFeedOnItsBottomRow) {
    Drawn d;
    d.display.set_size(TerminalSize{80, 3});
    for (int i = 0; i < 24; ++i) d.console.new_line();
    d.take();
    d.console.new_line();  // the grid's bottom row: a scroll
    // The cursor stood on the terminal's bottom row already: the line feed,
    // the row scrolled in (grid row 3 now) drawn, the cursor shown there.
    EXPECT_EQ(d.take_all(), "\n" + std::string(80, ' ') + "\r");
}

// Shrunk below the grid's height with the prompt on row 20: the terminal
// shows rows 9 to 20 and the cursor on its bottom row. Lines written then
// move the window down by line feeds (the rows that leave the top go into
// the scrollback, each as drawn); a clear brings it back to the top; growing
// back shows the whole grid from the top.
TEST(TerminalDisplay, AShorterTerminalShowsTheRowsAroundTheCursor) {
    Drawn d;
    for (int i = 1; i < 20; ++i) {
        d.console.write_text("row " + std::to_string(i));
        d.console.new_line();
    }
    d.console.write_text("Crystal frequency  (MHz)   4.1");
    d.console.show_cursor();
    d.take();
    d.display.set_size(TerminalSize{48, 12});
    TerminalModel small(48, 12);
    for (const auto& p : d.take()) small.feed(p);
    expect_shows_clipped(small, d.console, "after the resize");
    EXPECT_EQ(small.row(), 12);
    EXPECT_EQ(small.at(1, 1).glyph, U'r');  // "row 9"
    EXPECT_EQ(small.at(5, 1).glyph, U'9');
    EXPECT_EQ(small.scrolled_off(), 0);

    d.console.write_text("9");
    d.console.new_line();
    d.console.write_text("table line");
    d.console.new_line();
    for (const auto& p : d.take()) small.feed(p);
    expect_shows_clipped(small, d.console, "two rows further down");
    EXPECT_EQ(small.row(), 12);
    EXPECT_EQ(small.scrolled_off(), 2);
    EXPECT_EQ(small.at(28, 10).glyph, U'4');  // the entry, two rows up

    d.console.clear_window();
    d.console.write_text("top");
    for (const auto& p : d.take()) small.feed(p);
    expect_shows_clipped(small, d.console, "after a clear");
    EXPECT_EQ(small.row(), 1);

    d.display.set_size(TerminalSize{80, 25});
    TerminalModel whole(80, 25);
    for (const auto& p : d.take()) whole.feed(p);
    expect_shows(whole, d.console, 80, "grown back");
}

TEST(TerminalDisplay, ScrollOnATallerTerminalRedrawsInsteadOfALineFeed) {
    Drawn d;
    TerminalModel term(80, 40);
    d.display.set_size(TerminalSize{80, 40});
    for (const auto& p : d.take()) term.feed(p);
    for (int i = 0; i < 24; ++i) d.console.new_line();
    d.console.write_text("x");
    d.console.new_line();
    for (const auto& p : d.take()) term.feed(p);
    EXPECT_EQ(term.scrolled_off(), 0);
    expect_shows_clipped(term, d.console, "after the scroll");
}

TEST(TerminalDisplay, ASizeWithAZeroPartIsIgnoredButRepaints) {
    Drawn d({60, 10});
    d.display.set_size(TerminalSize{0, 5});
    EXPECT_EQ(d.display.size().columns, 60);
    EXPECT_EQ(d.display.size().rows, 10);
    EXPECT_FALSE(d.take().empty());
}

// A stop asked for while the program prints: the drawing goes on; the next
// look at the keyboard leaves the terminal, stops, and repaints the current
// screen.
TEST(TerminalDisplay, AStopIsServicedAtTheNextLookAtTheKeyboard) {
    Drawn d;
    JobSignalFlags flags;
    std::vector<std::string> at_stop;
    bool stopped = false;
    JobControl job(flags, [&](const std::atomic<bool>&, const std::function<void()>& give_back) {
        give_back();
        at_stop = d.take();
        stopped = true;
    });
    job.attach(d.display);
    ScriptedKeyboard keys({'1'});
    JobControlledKeyboard keyboard(keys, job);
    TerminalModel term(80, 25);
    for (const auto& p : d.first) term.feed(p);
    flags.stop = true;
    d.console.write_text("x");
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(keyboard.key_waiting());
    ASSERT_TRUE(stopped);
    ASSERT_EQ(at_stop.size(), 1u);
    term.feed(at_stop[0]);
    EXPECT_TRUE(term.autowrap());
    const auto after = d.take();
    ASSERT_EQ(after.size(), 1u);
    term.feed(after[0]);
    expect_shows(term, d.console, 80, "after the stop");
    EXPECT_FALSE(job.pending());
}

TEST(TerminalDisplay, WithoutColoursNoColourSequenceEverAndTheLookIsKept) {
    Packets packets;
    TerminalDisplay display(packets.fd(), TerminalSize{80, 25}, ColourMode::monochrome);
    Console console(display);
    TerminalModel term(80, 25);
    console.initialise();
    console.clear_window();
    std::mt19937 random(4242);
    std::string all;
    for (int step = 0; step < 1500; ++step) {
        random_operation(console, random);
        for (const auto& p : writes_of(display, packets)) {
            term.feed(p);
            all += p;
        }
    }
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = console.cell(column, row);
            const TerminalModel::Shown& shown = term.at(column, row);
            ASSERT_EQ(shown.glyph, cp437_to_unicode(cell.code)) << column << "," << row;
            ASSERT_EQ(shown.foreground, -1) << column << "," << row;
            ASSERT_EQ(shown.background, -1) << column << "," << row;
            ASSERT_EQ(shown.bold, (cell.attr & 0x08) != 0) << column << "," << row;
            ASSERT_EQ(shown.blink, (cell.attr & 0x80) != 0) << column << "," << row;
        }
    }
    // Every SGR parameter is 0, 1, 5 or their ends, 22 and 25.
    for (std::size_t at = all.find("\x1b["); at != std::string::npos; at = all.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < all.size() && (all[end] < 0x40 || all[end] > 0x7E)) ++end;
        if (all[end] != 'm') continue;
        const std::string params = all.substr(at + 2, end - at - 2);
        for (std::size_t from = 0; from <= params.size();) {
            std::size_t to = params.find(';', from);
            if (to == std::string::npos) to = params.size();
            const std::string p = params.substr(from, to - from);
            EXPECT_TRUE(p == "0" || p == "1" || p == "5" || p == "22" || p == "25") << params;
            from = to + 1;
        }
    }
}

TEST(TerminalEnvironment, SizeFromColumnsAndLines) {
    struct Case {
        const char* columns;
        const char* lines;
        std::optional<TerminalSize> size;
    };
    const Case cases[] = {
        {nullptr, nullptr, std::nullopt},
        {"132", "50", TerminalSize{132, 50}},
        {"40", nullptr, TerminalSize{40, 25}},
        {nullptr, "10", TerminalSize{80, 10}},
        {"0", "10", TerminalSize{80, 10}},  // 0 counts as unset
        {"abc", "", std::nullopt},
        {"-5", "5", TerminalSize{80, 5}},
        {"12a", "7", TerminalSize{80, 7}},
        {"10000", "5", TerminalSize{80, 5}},  // more than four digits
        {"9999", "9999", TerminalSize{9999, 9999}},
        {" 40", "6 ", std::nullopt},
        {"", "", std::nullopt},
        {"1", "1", TerminalSize{1, 1}},
    };
    for (const auto& c : cases) {
        const auto got = size_from_environment(c.columns, c.lines);
        const std::string name =
            std::string(c.columns ? c.columns : "(unset)") + " x " + (c.lines ? c.lines : "(unset)");
        ASSERT_EQ(got.has_value(), c.size.has_value()) << name;
        if (got) {
            EXPECT_EQ(got->columns, c.size->columns) << name;
            EXPECT_EQ(got->rows, c.size->rows) << name;
        }
    }
}

TEST(TerminalEnvironment, TheFallbackSizeGivesTheGeometryOfASizelessTerminal) {
    MemFile file;  // reports no size
    TerminalDisplay display(file.fd(), size_from_environment("30", "6"));
    const DisplayFacts f = display.facts();
    EXPECT_EQ(f.columns, 40);
    EXPECT_EQ(f.rows, 6);
}

}  // namespace
}  // namespace xtaldiv
