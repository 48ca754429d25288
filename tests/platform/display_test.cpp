/*
 * Drives a Console over two displays and checks the bytes they write. The transcript display
 * writes plain UTF-8 lines to a memory file. The terminal display writes to a socket pair, so a
 * test sees how many writes an operation took, and its bytes are either compared exactly or fed to
 * TerminalModel, whose cells are then compared with the console's grid. Later tests cover suspend
 * and resume, resizing, a stop request, output without colours, and the size and colour choice
 * taken from environment values.
 */
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "platform/cp437.h"
#include "platform/posix/job_control.h"
#include "platform/posix/terminal_display.h"
#include "platform/transcript_display.h"

namespace xtaldiv {
namespace {

// --- Output sinks -------------------------------------------------------------

// A memory file: everything written, read back whole.
class MemFile {
public:
    MemFile() : fd_(::memfd_create("display_test", MFD_CLOEXEC)) {}
    ~MemFile() { ::close(fd_); }
    int fd() const { return fd_; }
    // Reads with pread at its own offset, so the file position used by the writer does not move. A
    // test can therefore look at the contents halfway through and later writes still go to the
    // end.
    std::string contents() const {
        std::string all;
        char buffer[4096];
        off_t offset = 0;
        ssize_t n;
        while ((n = ::pread(fd_, buffer, sizeof buffer, offset)) > 0) {
            all.append(buffer, static_cast<std::size_t>(n));
            offset += n;
        }
        return all;
    }

private:
    int fd_;
};

// A socket pair that keeps the boundaries of writes: each write() arrives as
// one packet.
class Packets {
public:
    Packets() { ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_); }
    ~Packets() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int fd() const { return fds_[1]; }
    // Empties the queue without waiting: with nothing left, MSG_DONTWAIT makes recv return -1 and
    // the loop ends. The writing end must stay open while this runs, because an end of file would
    // be reported as 0 and the loop would go on.
    std::vector<std::string> take() {
        std::vector<std::string> packets;
        // One mebibyte bounds a single packet; recv cuts off whatever does not fit in the buffer
        // and drops the rest.
        std::vector<char> buffer(1 << 20);
        ssize_t n;
        while ((n = ::recv(fds_[0], buffer.data(), buffer.size(), MSG_DONTWAIT)) >= 0) {
            packets.emplace_back(buffer.data(), static_cast<std::size_t>(n));
        }
        return packets;
    }
    // Joins the packets, so it suits tests that compare bytes spread over several refreshes; use
    // take() where the number of writes matters.
    std::string take_all() {
        std::string all;
        for (const auto& p : take()) all += p;
        return all;
    }

private:
    int fds_[2] = {-1, -1};
};

// The text is 31 columns wide, so from column 40 it ends in column 70 and does not wrap on an
// 80-column row. Byte F6 is the division sign of code page 437.
std::string table_line_text() { return "\xF6    7 \xF6 2    =    71.42857 kHz"; }

// --- Transcript ---------------------------------------------------------------

TEST(TranscriptDisplay, ReportsAnUnsizedEightyColumnDisplay) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    const DisplayFacts f = display.facts();
    EXPECT_EQ(f.columns, 80);
    // Zero rows means the display has no height of its own; the console then falls back to 25, as
    // checked below.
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
    // The prompt and its answer fill columns 1 to 28, so the move leaves 11 blanks, columns 29 to
    // 39, which the expected text holds as spaces.
    console.move_to_column(40);
    console.write_text(table_line_text());
    console.new_line();
    console.new_line();
    console.write_text("Crystal frequency  (MHz)   ");
    console.write_text("0");
    console.restore_display();
    EXPECT_EQ(file.contents(), "");  // nothing has scrolled yet
    // Closing writes the rows from the top down to the cursor's row and ends the last one with a
    // line feed.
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

TEST(TranscriptDisplay, TrailingBlanksGoCodeTwoFiftyFiveStaysBlankRowsAreEmptyLines) {
    MemFile file;
    TranscriptDisplay display(file.fd());
    Console console(display);
    console.initialise();
    console.clear_window();
    // The length is passed because a plain C string would end at the first code 0. The row ends in
    // a mix of codes 32 and 0, and both are trimmed, which leaves only the a.
    console.write_text(std::string("a \0 \0", 5));
    console.new_line();
    console.new_line();  // an empty row
    console.write_text("b\xFF");
    console.new_line();
    // Code 0 in front of a visible character is not trimmed; it comes out as a space to keep the c
    // in column 2.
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
    // Column 0 is how the console reports a pending wrap: 2000 characters fill the 25 rows
    // exactly, and the move to the next row waits for another character. Closing in this state
    // must neither lose the bottom row nor add an empty one.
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
    // The 400 characters fill rows 1 to 5. With the cursor back in row 1, closing writes that row
    // alone, with its first cell replaced by the s.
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
    // Codes 7, 10 and 13 are drawn as symbols by write_text; they do not ring, feed a line or
    // return the cursor.
    console.write_text("\x01\x07\x0A\x0D\xB0\xDB\xF6");
    console.close();
    EXPECT_EQ(file.contents(), "\xE2\x98\xBA\xE2\x80\xA2\xE2\x97\x99\xE2\x99\xAA\xE2\x96\x91\xE2\x96\x88\xC3\xB7\n");
}

TEST(TranscriptDisplay, ClosedReaderStopsTheOutputSilently) {
    // With SIGPIPE ignored, writing to a pipe without a reader fails with an error instead of
    // ending the test process.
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
        // A hundred lines scroll far past the 25-row screen, so there is much more to write than
        // one row, and the console must keep working after the output has failed.
        for (int i = 0; i < 100; ++i) {
            console.write_text("gone");
            console.new_line();
        }
        console.close();
    }
    ::close(fds[1]);
    // The handler belongs to the whole process, so the old one is put back for the tests that
    // follow.
    std::signal(SIGPIPE, old);
    // The first write that met the closed reader raised the flag the program
    // passes as its break request.
    EXPECT_TRUE(reader_gone.load());
}

TEST(FdWriter, NonBlockingPipeGetsEveryByteInOrder) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    std::string data;
    // The letters repeat with period 23, so a lost or repeated block is noticed unless its length
    // is a multiple of 23; block sizes that are powers of two never are.
    for (int i = 0; i < (1 << 20); ++i) data += static_cast<char>('a' + i % 23);
    std::string received;
    // The reader has to run before the write starts: a megabyte is more than a pipe holds by
    // default, and the writer can finish only while somebody drains it.
    std::thread reader([&] {
        char buffer[1000];  // small reads: the writer sees a full pipe often
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    });
    FdWriter writer(fds[1]);
    writer.write(data);
    EXPECT_FALSE(writer.failed());
    ::close(fds[1]);
    // The write end is closed before this join, since only the end of file lets the reader's loop
    // finish; in the other order the join would wait forever.
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(received, data);
}

// --- Terminal: what a terminal would show -------------------------------------

// A small terminal model: applies the sequences the terminal display uses and
// fails the test on anything else.
class TerminalModel {
public:
    struct Shown {
        char32_t glyph = 0;  // 0: never drawn (or scrolled in)
        // -1 stands for the terminal's default colour, in force at the start and after a reset. No
        // cell of the grid has it, so a cell drawn before its colour was set does not pass as grey
        // on black.
        int foreground = -1, background = -1;
        bool blink = false;
        bool bold = false;
    };

    TerminalModel(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

    // Splits the bytes into control sequences, line feeds, carriage returns and glyphs, and keeps
    // cursor, colours and modes from one call to the next. A sequence has to be complete within
    // one call. The ASSERT macros only leave the function they stand in, so callers that loop look
    // at HasFatalFailure themselves.
    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                // The parameters run up to the first byte from 0x40 to 0x7E, which is the final
                // byte. In ESC[1;40H the parameters are 1;40 and the final is H.
                std::size_t j = i + 2;
                while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
                ASSERT_LT(j, bytes.size());
                control(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
            } else if (b == '\n') {
                // A line feed keeps the column; the display has to move the cursor itself if it
                // wants column 1.
                line_feed();
                ++i;
            } else if (b == '\r') {
                column_ = 1;
                ++i;
            } else {
                ASSERT_GE(b, 0x20) << "unexpected control byte " << int(b);
                // The lead byte gives the length; three bytes are enough for the glyphs of code
                // page 437.
                const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
                glyph(bytes.substr(i, n));
                i += n;
            }
        }
    }

    // Column and row count from 1 and are not checked. In an 80-column model, column 2 of row 3 is
    // cell 161.
    const Shown& at(int column, int row) const {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
    }
    int column() const { return column_; }
    int row() const { return row_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool autowrap() const { return autowrap_; }
    int scrolled_off() const { return scrolled_off_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // What a shell might leave behind: every cell overwritten, the cursor
    // elsewhere and shown, autowrap on, a colour in force.
    void scribble() {
        for (auto& cell : cells_) cell = Shown{U'$', 1, 2, false, false};
        column_ = columns_;
        row_ = 1;
        cursor_visible_ = true;
        autowrap_ = true;
        // A repaint that relied on the old colour would now draw in colour 3 and differ from the
        // grid.
        foreground_ = 3;
    }

private:
    // Terminal colour order (black red green yellow blue magenta cyan white)
    // to PC colour numbers (black blue green cyan red magenta brown grey).
    static constexpr int pc_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

    // Starts with one zero and adds another at each semicolon, so an empty parameter counts as 0:
    // nothing gives {0}, which makes a bare ESC[m a reset, and 1;40 gives {1, 40}. Characters
    // other than digits and semicolons are passed over.
    static std::vector<int> numbers(std::string_view params) {
        std::vector<int> out{0};
        for (char c : params) {
            if (c == ';') {
                out.push_back(0);
            } else if (c >= '0' && c <= '9') {
                out.back() = out.back() * 10 + (c - '0');
            }
        }
        return out;
    }
    // Accepts private modes 25 (cursor) and 7 (autowrap), cursor positions and SGR. Anything else
    // fails the test, so a new sequence in the display has to be taught to the model first.
    void control(std::string_view params, char final) {
        if (!params.empty() && params[0] == '?') {
            const int mode = numbers(params.substr(1))[0];
            ASSERT_TRUE(final == 'h' || final == 'l');
            if (mode == 25) {
                cursor_visible_ = final == 'h';
            } else {
                ASSERT_EQ(mode, 7);
                autowrap_ = final == 'h';
            }
        } else if (final == 'H') {
            const auto n = numbers(params);
            ASSERT_EQ(n.size(), 2u);
            // A real terminal would pull a position outside the screen back to the edge; here it
            // fails, because the display is expected to clip positions itself.
            ASSERT_TRUE(n[0] >= 1 && n[0] <= rows_ && n[1] >= 1 && n[1] <= columns_) << n[0] << ";" << n[1];
            row_ = n[0];
            column_ = n[1];
        } else if (final == 'm') {
            // Parameters act from left to right: 0;91;44;5 first clears everything, then sets
            // foreground 12, background 1 and blink. Colour 91 is terminal red, entry 1 of the
            // table, which is PC colour 4, plus 8 for bright.
            for (int p : numbers(params)) {
                if (p == 0) {
                    foreground_ = background_ = -1;
                    blink_ = bold_ = false;
                } else if (p == 1) {
                    bold_ = true;
                } else if (p >= 30 && p <= 37) {
                    foreground_ = pc_colour[p - 30];
                } else if (p >= 90 && p <= 97) {
                    foreground_ = pc_colour[p - 90] + 8;
                } else if (p >= 40 && p <= 47) {
                    background_ = pc_colour[p - 40];
                } else {
                    ASSERT_EQ(p, 5);
                    blink_ = true;
                }
            }
        } else {
            FAIL() << "unexpected sequence final " << final;
        }
    }
    void glyph(std::string_view utf8) {
        // With autowrap on, a glyph in the last column could move the cursor or scroll the screen,
        // so the display must have turned it off before it draws.
        EXPECT_FALSE(autowrap_) << "drawing with autowrap on";
        char32_t c = static_cast<unsigned char>(utf8[0]);
        // Puts the code point together from the payload bits: C3 B7 gives 3 shifted by six, or C0,
        // and with 37 added F7, the division sign.
        if (utf8.size() == 2) c = ((c & 0x1F) << 6) | (utf8[1] & 0x3F);
        if (utf8.size() == 3) c = ((c & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
        cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))] =
            Shown{c, foreground_, background_, blink_, bold_};
        // Without autowrap the cursor stays in the last column, so a full row leaves it there and
        // another glyph would overwrite that cell.
        if (column_ < columns_) ++column_;
    }
    void line_feed() {
        if (row_ < rows_) {
            ++row_;
            return;
        }
        ++scrolled_off_;
        std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
        // The row scrolled in counts as never drawn. Glyph 0 differs from a space, so the
        // comparison fails unless the display paints the new row in full, blanks included.
        std::fill(cells_.end() - columns_, cells_.end(), Shown{});
    }

    int columns_, rows_;
    std::vector<Shown> cells_;
    int column_ = 1, row_ = 1;
    int foreground_ = -1, background_ = -1;
    bool blink_ = false;
    bool bold_ = false;
    bool cursor_visible_ = true;
    bool autowrap_ = true;
    int scrolled_off_ = 0;
};

// The model shows what the console holds, in the cells the terminal has.
void expect_shows(const TerminalModel& term, const Console& console, int term_columns, const std::string& where) {
    // A terminal narrower than the grid shows only its left part. The model must have at least as
    // many rows as the console, since rows are not clipped here; expect_shows_clipped does that.
    const int columns = std::min(console.width(), term_columns);
    for (int row = 1; row <= console.height(); ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Cell& cell = console.cell(column, row);
            const TerminalModel::Shown& shown = term.at(column, row);
            ASSERT_EQ(shown.glyph, cp437_to_unicode(cell.code)) << where << " at " << column << "," << row;
            // The low four bits of the attribute are the foreground, the next three the background
            // and the top bit is blink: 0x9F is bright white on blue, blinking.
            ASSERT_EQ(shown.foreground, cell.attr & 0x0F) << where << " at " << column << "," << row;
            ASSERT_EQ(shown.background, (cell.attr >> 4) & 0x07) << where << " at " << column << "," << row;
            ASSERT_EQ(shown.blink, (cell.attr & 0x80) != 0) << where << " at " << column << "," << row;
        }
    }
    const ScreenView view = console.view();
    // A cursor to the right of the terminal's edge is shown in its last column.
    ASSERT_EQ(term.column(), std::min(view.cursor_column, term_columns)) << where;
    ASSERT_EQ(term.row(), view.cursor_row) << where;
    ASSERT_EQ(term.cursor_visible(), view.cursor_visible) << where;
}

struct TerminalCase {
    const char* name;
    TerminalSize size;
};

// Random console operations; after each one the terminal shows the grid,
// and each operation was at most one write.
TEST(TerminalDisplay, RandomOperationsKeepTheTerminalEqualToTheGrid) {
    const TerminalCase cases[] = {
        {"80x25", {80, 25}}, {"80x6", {80, 6}}, {"120x8 (cells right of 80 unused)", {120, 8}},
        {"40x5", {40, 5}},   {"30x4 (cells right of 30 not drawn)", {30, 4}},
    };
    for (const auto& c : cases) {
        Packets packets;
        TerminalDisplay display(packets.fd(), c.size);
        Console console(display);
        TerminalModel term(c.size.columns, c.size.rows);
        // The seed is fixed, so a failing step number can be reached again by running the same
        // build.
        std::mt19937 random(12345);
        const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        console.initialise();
        console.clear_window();
        for (const auto& p : packets.take()) term.feed(p);
        for (int step = 0; step < 1500; ++step) {
            const int op = pick(0, 11);
            std::string what;
            switch (op) {
                case 0:
                case 1:
                case 2: {
                    // Up to 90 characters is longer than either grid width, so wraps and scrolls
                    // within one write come up often. About one character in five is any of the
                    // 256 codes, including those that would be controls if sent raw.
                    std::string text(static_cast<std::size_t>(pick(0, 90)), ' ');
                    for (char& ch : text) ch = static_cast<char>(pick(0, 4) == 0 ? pick(0, 255) : pick('a', 'z'));
                    console.write_text(text);
                    what = "write_text";
                    break;
                }
                case 3:
                    console.new_line();
                    what = "new_line";
                    break;
                case 4:
                    // The range passes both edges of the grid on purpose, so columns below 1 and
                    // beyond the width are tried as well.
                    console.move_to_column(pick(-2, 90));
                    what = "move_to_column";
                    break;
                case 5:
                    console.set_colour(pick(0, 31), pick(0, 3) == 0 ? std::optional<int>(pick(0, 7)) : std::nullopt,
                                       std::nullopt, ProgramPosition::none);
                    what = "set_colour";
                    break;
                case 6:
                    // The step back is left out in the top-left cell, where there is no cell
                    // before the cursor.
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
            const auto written = packets.take();
            // One operation may give no write, when nothing visible changed, but never two: even a
            // long text that scrolls several times has to reach the terminal in one piece.
            ASSERT_LE(written.size(), 1u) << c.name << " step " << step << " " << what;
            for (const auto& p : written) term.feed(p);
            expect_shows(term, console, c.size.columns, std::string(c.name) + " step " + std::to_string(step) + " " + what);
            // A failed ASSERT in expect_shows ends only that helper. Without this return the
            // remaining steps would go on and repeat the failure.
            if (testing::Test::HasFatalFailure()) return;
        }
        // After the random steps the cursor may be hidden, and autowrap has been off since the
        // first present; closing has to hand both back to the shell switched on.
        console.restore_display();
        console.close();
        for (const auto& p : packets.take()) term.feed(p);
        EXPECT_TRUE(term.autowrap()) << c.name;
        EXPECT_TRUE(term.cursor_visible()) << c.name;
    }
}

TEST(TerminalDisplay, GeometryFromTheTerminalSize) {
    struct Case {
        std::optional<TerminalSize> size;
        int columns, rows;
    };
    // The grid is 80 columns wide if the terminal has at least 80 and otherwise 40, even when the
    // terminal is narrower than that; the rows are taken over as they are. So 132 by 50 gives 80
    // by 50, 79 by 25 gives 40 by 25 and 20 by 5 gives 40 by 5. A missing size or one of zeros
    // gives 80 by 25.
    const Case cases[] = {
        {TerminalSize{80, 24}, 80, 24},   {TerminalSize{132, 50}, 80, 50}, {TerminalSize{79, 25}, 40, 25},
        {TerminalSize{40, 10}, 40, 10},   {TerminalSize{20, 5}, 40, 5},    {std::nullopt, 80, 25},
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
    explicit Drawn(TerminalSize size = {80, 25}) : display(packets.fd(), size), console(display) {
        console.initialise();
        console.clear_window();
        first = packets.take();
    }
    // The declaration order matters: the display needs the descriptor of packets and the console
    // needs the display, so they are built in this order and destroyed in the reverse one.
    Packets packets;
    TerminalDisplay display;
    Console console;
    std::vector<std::string> first;
};

TEST(TerminalDisplay, FirstPresentTurnsAutowrapOffAndHidesTheCursor) {
    Drawn d;
    ASSERT_GE(d.first.size(), 1u);
    // A search from the end limited to position 0 is a test for a prefix: autowrap must go off
    // before anything else is sent. The last check starts at position 1 and so finds a second
    // copy, if there is one.
    EXPECT_EQ(d.first[0].rfind("\x1b[?7l", 0), 0u);
    EXPECT_NE(d.first[0].find("\x1b[?25l"), std::string::npos);
    EXPECT_EQ(d.first[0].find("\x1b[?7l", 1), std::string::npos);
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
    const std::vector<std::string> before = packets.take();
    ASSERT_FALSE(before.empty());
    for (const std::string& packet : before) {
        // Blank cells are drawn as spaces, and the sequences sent at this stage contain none, so a
        // single space would show that a cell was drawn.
        EXPECT_EQ(packet.find(' '), std::string::npos) << "a cell was drawn before the first clear";
        EXPECT_EQ(packet.find("\x1b[0;"), std::string::npos) << "colours set before the first clear";
    }
    EXPECT_NE(before.front().find("\x1b[?25l"), std::string::npos);
    console.clear_window();
    const std::vector<std::string> clear = packets.take();
    ASSERT_EQ(clear.size(), 1u);
    // All 2000 cells must be sent although they are blank: what the terminal showed before is
    // unknown, so none of them may be skipped as unchanged.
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
    // The byte counts decide how a gap is crossed. Three unchanged blanks cost three bytes against
    // six for a cursor move, so they are written again. Six blanks cost as much as ESC[1;8H, and
    // on a tie the move is taken. The colour is sent again in each refresh that draws, even if it
    // is the same as before.
    const std::vector<Case> cases = {
        {"one character in the cursor cell", [](Console& c) { c.write_text("A"); }, "\x1b[0;37;40mA"},
        {"set_colour alone writes nothing; then one SGR for two cells",
         [](Console& c) {
             c.set_colour(15, std::nullopt, std::nullopt, ProgramPosition::none);
             c.write_text("AB");
         },
         "\x1b[0;97;40mAB"},
        {"division sign", [](Console& c) { c.write_text("\xF6"); }, "\x1b[0;37;40m\xC3\xB7"},
        {"a space over a space: only the cursor moves", [](Console& c) { c.write_text(" "); }, "\x1b[1;2H"},
        {"nothing changes", [](Console& c) { c.ensure_room(3); }, ""},
        {"cursor shown", [](Console& c) { c.show_cursor(); }, "\x1b[?25h"},
        {"cursor shown twice", [](Console& c) { c.show_cursor(); c.show_cursor(); }, "\x1b[?25h"},
        {"move to column 40 over blanks", [](Console& c) { c.move_to_column(40); }, "\x1b[1;40H"},
        {"step back from column 1 of row 2",
         [](Console& c) {
             // The new line and the step back are two refreshes, hence two moves; from column 1
             // the step goes to column 80 of the row above.
             c.new_line();
             c.step_back();
         },
         "\x1b[2;1H\x1b[1;80H"},
        {"a changed cell away from the cursor, then the cursor back",
         [](Console& c) {
             c.write_text("ab");
             c.step_back();
             c.step_back();
             // Only the first cell differs, but writing the b again takes one byte and leaves the
             // cursor in column 3, where the console has it, so no move follows.
             c.write_text("Xb");
         },
         // the unchanged "b" is shorter than a cursor move
         "\x1b[0;37;40mab\x1b[1;2H\x1b[1;1H\x1b[0;37;40mXb"},
        {"a short gap of unchanged cells is written again",
         [](Console& c) { c.write_text("a   b"); }, "\x1b[0;37;40ma   b"},
        {"a gap as long as a cursor move is skipped",
         [](Console& c) { c.write_text("a      b"); }, "\x1b[0;37;40ma\x1b[1;8Hb"},
        {"a cell in a new colour over a blank",
         [](Console& c) {
             c.write_text("a");
             c.set_colour(15, std::nullopt, std::nullopt, ProgramPosition::none);
             // The blank looks the same but its attribute changes from 7 to 15, so it counts as a
             // changed cell and is drawn.
             c.write_text(" b");
         },
         "\x1b[0;37;40ma\x1b[0;97;40m b"},
    };
    for (const auto& c : cases) {
        // A new console for each case, because the expected bytes depend on the cursor, the
        // colours and the cells that earlier operations left.
        Drawn d;
        c.operations(d.console);
        EXPECT_EQ(d.packets.take_all(), c.bytes) << c.name;
    }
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
    // The test needs the view to refer to this vector, not to hold a copy: the cells changed
    // further down must be seen by the next present. The vector therefore must not be resized or
    // go away while the view is in use.
    view.cells = cells;
    cells[1] = Cell{'Q', 15};
    view.cursor_column = 1;
    display.present(view);
    packets.take();
    cells[0] = Cell{'b', 7};
    cells[2] = Cell{'c', 7};
    view.cursor_column = 4;
    display.present(view);
    // Cells 1 and 3 changed, and the Q between them did not. Writing it again would need its own
    // colour and then the old one back, far more than the six bytes of the move. After the c the
    // cursor already stands in column 4, as the view asks, so nothing follows.
    EXPECT_EQ(packets.take_all(), "\x1b[0;37;40mb\x1b[1;3Hc");
}

TEST(TerminalDisplay, ColoursAreExplicitOnEveryCell) {
    struct Case {
        int foreground, background;
        const char* sgr;
    };
    // PC colours: 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey;
    // terminal colours: 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan.
    const Case cases[] = {
        {7, 0, "\x1b[0;37;40m"},    {15, 0, "\x1b[0;97;40m"}, {0, 7, "\x1b[0;30;47m"},
        {12, 0, "\x1b[0;91;40m"},   {8, 1, "\x1b[0;90;44m"},  {28, 1, "\x1b[0;91;44;5m"},
        {16, 0, "\x1b[0;30;40;5m"}, {14, 4, "\x1b[0;93;41m"}, {1, 3, "\x1b[0;34;46m"},
        {2, 6, "\x1b[0;32;43m"},    {5, 5, "\x1b[0;35;45m"},  {11, 2, "\x1b[0;96;42m"},
    };
    for (const auto& c : cases) {
        Drawn d;
        // Foregrounds from 16 to 31 are colours 0 to 15 with blink: 28 is 16 plus 12, so it gives
        // 91 for light red and a 5 at the end, while background 1, blue, becomes 44.
        d.console.set_colour(c.foreground, c.background, std::nullopt, ProgramPosition::none);
        d.console.write_text("xy");
        // One SGR for the two cells of one refresh.
        EXPECT_EQ(d.packets.take_all(), std::string(c.sgr) + "xy") << c.foreground << "/" << c.background;
    }
}

TEST(TerminalDisplay, NewLineOnTheBottomRowScrollsWithALineFeedAndRedrawsTheRow) {
    Drawn d({80, 3});
    d.console.new_line();
    // The second new line puts the cursor on row 3, the bottom row, so the new line measured below
    // has to scroll.
    d.console.new_line();
    d.console.write_text("abc");
    d.packets.take();
    d.console.new_line();
    const auto packets = d.packets.take();
    ASSERT_EQ(packets.size(), 1u);
    // The cursor goes to column 1 first and the line feed keeps it there, so the 80 blanks of the
    // new row need no move before them. Drawing them leaves the cursor at the right edge, which is
    // why a last move brings it back.
    EXPECT_EQ(packets[0], "\x1b[3;1H\n\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[3;1H");
}

TEST(TerminalDisplay, ScrollDrawsPendingChangesBeforeTheLineFeed) {
    Drawn d({40, 2});
    d.console.new_line();
    d.packets.take();
    d.console.write_text(std::string(40, 'a') + "b");  // the bottom row scrolls within the write
    const auto packets = d.packets.take();
    ASSERT_EQ(packets.size(), 1u);
    const std::string& p = packets[0];
    const auto feed = p.find('\n');
    ASSERT_NE(feed, std::string::npos);
    // The letters must be on the terminal before the line feed, which carries them up to row 1;
    // the b belongs to the row that the feed brings in.
    EXPECT_NE(p.substr(0, feed).find(std::string(40, 'a')), std::string::npos);
    EXPECT_NE(p.substr(feed).find('b'), std::string::npos);
}

TEST(TerminalDisplay, CellsBeyondTheRightEdgeAreNotDrawn) {
    Drawn d({30, 5});
    // The grid is 40 wide on a terminal of 30 columns, so columns 31 to 40 exist in the console
    // but have no place on the screen.
    ASSERT_EQ(d.console.width(), 40);
    d.console.write_text(std::string(35, 'z'));
    const std::string all = d.packets.take_all();
    EXPECT_EQ(std::count(all.begin(), all.end(), 'z'), 30);
    // The cursor in column 36 is shown in the terminal's last column.
    EXPECT_EQ(all.substr(all.size() - 7), "\x1b[1;30H");
}

TEST(TerminalDisplay, CloseResetsColoursShowsTheCursorTurnsAutowrapOnAndEndsTheLine) {
    Drawn d;
    d.console.write_text("end");
    d.packets.take();
    d.console.close();
    // Colours are reset first, then the cursor is put after the text and shown, autowrap comes
    // back on, and the line end comes last so that the shell's prompt starts on a fresh line.
    EXPECT_EQ(d.packets.take_all(), "\x1b[0m\x1b[1;4H\x1b[?25h\x1b[?7h\r\n");
}

TEST(TerminalDisplay, CloseDuringPendingWrapPutsTheCursorAtTheBottomLeft) {
    Drawn d({40, 4});
    // 160 characters fill the grid of 40 by 4 exactly and leave the wrap pending, with no column
    // to return to; closing then uses column 1 of the bottom row.
    d.console.write_text(std::string(160, 'w'));
    ASSERT_EQ(d.console.column(), 0);
    d.packets.take();
    d.console.close();
    EXPECT_EQ(d.packets.take_all(), "\x1b[0m\x1b[4;1H\x1b[?25h\x1b[?7h\r\n");
}

// --- Terminal: stop and continue, resize, no colours ---------------------------

// The model shows the grid's part that fits the terminal, from the top-left;
// terminal cells outside the grid were never drawn.
void expect_shows_clipped(const TerminalModel& term, const Console& console, const std::string& where) {
    const int columns = std::min(console.width(), term.columns());
    const int rows = std::min(console.height(), term.rows());
    for (int row = 1; row <= term.rows(); ++row) {
        for (int column = 1; column <= term.columns(); ++column) {
            const TerminalModel::Shown& shown = term.at(column, row);
            const std::string at = where + " at " + std::to_string(column) + "," + std::to_string(row);
            // A terminal cell is outside the grid only where the terminal is the larger one: with
            // 100 by 30 against a grid of 80 by 25 these are columns 81 to 100 and rows 26 to 30.
            if (column > columns || row > rows) {
                if (column > console.width() && row <= rows) continue;  // right of the grid: blank or old
                // What remains here are rows below the grid; glyph 0 shows that neither the
                // repaint nor a later scroll has touched them.
                ASSERT_EQ(shown.glyph, U'\0') << at << ": drawn outside the grid";
                continue;
            }
            const Cell& cell = console.cell(column, row);
            ASSERT_EQ(shown.glyph, cp437_to_unicode(cell.code)) << at;
            ASSERT_EQ(shown.foreground, cell.attr & 0x0F) << at;
            ASSERT_EQ(shown.background, (cell.attr >> 4) & 0x07) << at;
            ASSERT_EQ(shown.blink, (cell.attr & 0x80) != 0) << at;
        }
    }
    const ScreenView view = console.view();
    ASSERT_EQ(term.column(), std::min(view.cursor_column, term.columns())) << where;
    // Unlike expect_shows, this also clips the row: with the cursor in grid row 25 and a terminal
    // of 3 rows, it has to be shown in row 3.
    ASSERT_EQ(term.row(), std::min(view.cursor_row, term.rows())) << where;
    ASSERT_EQ(term.cursor_visible(), view.cursor_visible) << where;
}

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
        case 3:
            console.new_line();
            break;
        case 4:
            console.move_to_column(pick(1, 60));
            break;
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
    d.packets.take();
    d.display.suspend();
    const auto packets = d.packets.take();
    ASSERT_EQ(packets.size(), 1u);
    // The cursor stays right after the text, in column 4, without a carriage return or line feed,
    // so stopping does not add a line to the screen.
    EXPECT_EQ(packets[0], "\x1b[0m\x1b[1;4H\x1b[?25h\x1b[?7h");
}

TEST(TerminalDisplay, SuspendBeforeAnyPresentOrAfterCloseWritesNothing) {
    Packets packets;
    TerminalDisplay display(packets.fd(), TerminalSize{80, 25});
    // Before the first present the terminal has not been changed, so there is nothing to undo or
    // to repaint. After close the same holds, as the second half checks.
    display.suspend();
    display.resume();
    EXPECT_TRUE(packets.take().empty());
    Console console(display);
    console.initialise();
    console.clear_window();
    console.close();
    packets.take();
    display.suspend();
    display.resume();
    EXPECT_TRUE(packets.take().empty());
}

// Whatever the terminal showed, a resume shows the grid and the cursor again,
// in one write.
TEST(TerminalDisplay, ResumeRepaintsEveryCellAndTheCursorInOneWrite) {
    for (const bool visible : {true, false}) {
        Packets packets;
        TerminalDisplay display(packets.fd(), TerminalSize{80, 25});
        Console console(display);
        TerminalModel term(80, 25);
        console.initialise();
        console.clear_window();
        fill_screen(console);
        // fill_screen ends with the cursor shown, so only the hidden case needs a call.
        if (!visible) console.hide_cursor();
        for (const auto& p : packets.take()) term.feed(p);
        display.suspend();
        for (const auto& p : packets.take()) term.feed(p);
        EXPECT_TRUE(term.autowrap());
        // Suspending shows the cursor even if the console keeps it hidden; resuming has to bring
        // back the console's own state.
        EXPECT_TRUE(term.cursor_visible());
        // The model now differs from what the display last sent, so a resume that sent only
        // changed cells would leave dollar signs behind.
        term.scribble();
        display.resume();
        const auto written = packets.take();
        ASSERT_EQ(written.size(), 1u);
        term.feed(written[0]);
        EXPECT_FALSE(term.autowrap());
        expect_shows(term, console, 80, visible ? "cursor shown" : "cursor hidden");
    }
}

// After a resize to any size the terminal shows the clipped grid, and goes on
// showing it through scrolls and every other operation; growing back shows
// the whole grid.
TEST(TerminalDisplay, ResizedTerminalShowsTheClippedGridThroughEveryOperation) {
    const TerminalCase cases[] = {
        {"30x8", {30, 8}},         {"80x10 (shorter)", {80, 10}}, {"100x30 (larger than the grid)", {100, 30}},
        {"40x25", {40, 25}},       {"20x3", {20, 3}},             {"80x1", {80, 1}},
        {"1x1", {1, 1}},           {"80x25 (unchanged)", {80, 25}},
    };
    for (const auto& c : cases) {
        Packets packets;
        TerminalDisplay display(packets.fd(), TerminalSize{80, 25});
        Console console(display);
        console.initialise();
        console.clear_window();
        fill_screen(console);
        packets.take();
        // The new size is drawn at once, without waiting for the next console operation. The
        // console keeps its grid of 80 by 25; only the part that is shown changes.
        display.set_size(c.size);
        TerminalModel small(c.size.columns, c.size.rows);  // a fresh model: the repaint must draw it all
        auto written = packets.take();
        ASSERT_EQ(written.size(), 1u) << c.name;
        small.feed(written[0]);
        expect_shows_clipped(small, console, std::string(c.name) + " after the resize");
        if (testing::Test::HasFatalFailure()) return;
        std::mt19937 random(777);
        for (int step = 0; step < 600; ++step) {
            random_operation(console, random);
            written = packets.take();
            ASSERT_LE(written.size(), 1u) << c.name << " step " << step;
            // The same model is fed through all the steps, so one wrong line feed or a skipped
            // cell stays visible in later comparisons.
            for (const auto& p : written) small.feed(p);
            expect_shows_clipped(small, console, std::string(c.name) + " step " + std::to_string(step));
            if (testing::Test::HasFatalFailure()) return;
        }
        display.set_size(TerminalSize{80, 25});
        // A fresh model again: cells that were hidden while the terminal was small must be sent
        // now, and those shown before as well.
        TerminalModel whole(80, 25);
        written = packets.take();
        ASSERT_EQ(written.size(), 1u) << c.name;
        whole.feed(written[0]);
        expect_shows(whole, console, 80, std::string(c.name) + " grown back");
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(TerminalDisplay, ScrollOnAShorterTerminalIsALineFeedOnItsBottomRow) {
    Drawn d;
    d.display.set_size(TerminalSize{80, 3});
    // The grid's cursor reaches row 25 while the terminal shows it in row 3, its last. Grid and
    // terminal are then both at the bottom, so one line feed scrolls the visible part correctly.
    for (int i = 0; i < 24; ++i) d.console.new_line();
    d.packets.take();
    d.console.new_line();  // the grid's bottom row: a scroll
    // The cursor stood on the terminal's bottom row already: the line feed,
    // the row scrolled in (grid row 3 now) drawn, the cursor shown there.
    EXPECT_EQ(d.packets.take_all(), "\n\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[3;1H");
}

TEST(TerminalDisplay, ScrollOnATallerTerminalRedrawsInsteadOfALineFeed) {
    Drawn d;
    d.display.set_size(TerminalSize{80, 40});
    for (int i = 0; i < 24; ++i) d.console.new_line();
    d.console.write_text("x");
    d.packets.take();
    d.console.new_line();
    const std::string all = d.packets.take_all();
    // On 40 rows a line feed in row 25 would only move the cursor down to row 26, not scroll, so
    // the changed cells have to be drawn again instead.
    EXPECT_EQ(all.find('\n'), std::string::npos);
    EXPECT_NE(all.find("\x1b[24;1H"), std::string::npos);  // "x" drawn again one row up
}

TEST(TerminalDisplay, ASizeWithAZeroPartIsIgnoredButRepaints) {
    Drawn d({60, 10});
    d.display.set_size(TerminalSize{0, 5});
    EXPECT_EQ(d.display.size().columns, 60);
    // The size is refused as a whole: the 5 rows are not taken over although only the column count
    // is zero. The repaint still comes, so the terminal shows the grid again.
    EXPECT_EQ(d.display.size().rows, 10);
    EXPECT_FALSE(d.packets.take().empty());
}

// A stop asked for while the program prints: the next present leaves the
// terminal, stops, and repaints the current screen.
TEST(TerminalDisplay, PresentServicesAPendingStop) {
    Drawn d;
    JobSignalFlags flags;
    std::vector<std::string> at_stop;
    // The callback runs at the point of stopping. It collects what has been written so far, which
    // splits the output into the part before the stop and the part after it.
    JobControl job(flags, [&] { at_stop = d.packets.take(); });
    job.attach(d.display);
    // Both directions are needed: the job control has to reach the display to suspend and resume
    // it, and the display has to find the job control when it presents.
    d.display.set_job_control(&job);
    TerminalModel term(80, 25);
    for (const auto& p : d.first) term.feed(p);
    // Setting the flag plays the part of the signal; nothing happens until the write below makes
    // the display present.
    flags.stop = true;
    d.console.write_text("x");
    ASSERT_EQ(at_stop.size(), 1u);
    term.feed(at_stop[0]);
    EXPECT_TRUE(term.autowrap());
    const auto after = d.packets.take();
    ASSERT_EQ(after.size(), 1u);
    term.feed(after[0]);
    // The model compares equal only if the x is on the screen, so the operation that was
    // interrupted by the stop is not lost.
    expect_shows(term, d.console, 80, "after the stop");
    // The request was used up, so the next present does not stop a second time.
    EXPECT_FALSE(job.pending());
}

TEST(TerminalDisplay, WithoutColoursBrightIsBoldAndBlinkIsBlink) {
    struct Case {
        int foreground, background;
        const char* sgr;
    };
    const Case cases[] = {
        {7, 0, "\x1b[0m"},    {15, 0, "\x1b[0;1m"}, {23, 0, "\x1b[0;5m"}, {31, 0, "\x1b[0;1;5m"},
        {4, 7, "\x1b[0m"},    {12, 1, "\x1b[0;1m"}, {8, 0, "\x1b[0;1m"},  {0, 0, "\x1b[0m"},
    };
    for (const auto& c : cases) {
        Packets packets;
        TerminalDisplay display(packets.fd(), TerminalSize{80, 25}, ColourMode::monochrome);
        Console console(display);
        console.initialise();
        console.clear_window();
        packets.take();
        // The bit of value 8 becomes bold and the bit of value 16 blink; the rest of the colour
        // and the background are dropped. So 31, which is 16 plus 8 plus 7, gives 0;1;5, and 4 on
        // 7 gives a plain reset.
        console.set_colour(c.foreground, c.background, std::nullopt, ProgramPosition::none);
        console.write_text("xy");
        // One SGR for the two cells of one refresh.
        EXPECT_EQ(packets.take_all(), std::string(c.sgr) + "xy") << c.foreground << "/" << c.background;
    }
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
        for (const auto& p : packets.take()) {
            term.feed(p);
            // The raw bytes are kept next to the model, because the cells show only what was left
            // at the end, while the last check is about each sequence ever sent.
            all += p;
        }
    }
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = console.cell(column, row);
            const TerminalModel::Shown& shown = term.at(column, row);
            ASSERT_EQ(shown.glyph, cp437_to_unicode(cell.code)) << column << "," << row;
            // -1 means that no colour was in force when the cell was drawn; the grid still holds
            // its colours, which the display leaves out.
            ASSERT_EQ(shown.foreground, -1) << column << "," << row;
            ASSERT_EQ(shown.background, -1) << column << "," << row;
            ASSERT_EQ(shown.bold, (cell.attr & 0x08) != 0) << column << "," << row;
            ASSERT_EQ(shown.blink, (cell.attr & 0x80) != 0) << column << "," << row;
        }
    }
    // Every SGR is 0, 1 or 5.
    for (std::size_t at = all.find("\x1b["); at != std::string::npos; at = all.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < all.size() && (all[end] < 0x40 || all[end] > 0x7E)) ++end;
        // Cursor moves and mode switches end in other letters and are passed over; only SGR
        // sequences are checked.
        if (all[end] != 'm') continue;
        const std::string params = all.substr(at + 2, end - at - 2);
        EXPECT_TRUE(params == "0" || params == "0;1" || params == "0;5" || params == "0;1;5") << params;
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
        {"0", "10", TerminalSize{80, 10}},     // 0 counts as unset
        {"abc", "", std::nullopt},
        {"-5", "5", TerminalSize{80, 5}},
        {"12a", "7", TerminalSize{80, 7}},
        {"10000", "5", TerminalSize{80, 5}},   // more than four digits
        {"9999", "9999", TerminalSize{9999, 9999}},
        {" 40", "6 ", std::nullopt},
        {"", "", std::nullopt},
        {"1", "1", TerminalSize{1, 1}},
    };
    for (const auto& c : cases) {
        const auto got = size_from_environment(c.columns, c.lines);
        const std::string name = std::string(c.columns ? c.columns : "(unset)") + " x " + (c.lines ? c.lines : "(unset)");
        // Each value is read by itself. If one is usable, the other falls back to 80 columns or 25
        // rows, so 12a and 7 give 80 by 7; if neither is, there is no size at all and the caller
        // keeps its own default.
        ASSERT_EQ(got.has_value(), c.size.has_value()) << name;
        if (got) {
            EXPECT_EQ(got->columns, c.size->columns) << name;
            EXPECT_EQ(got->rows, c.size->rows) << name;
        }
    }
}

TEST(TerminalEnvironment, NoColorSetAndNotEmptyTurnsColoursOff) {
    EXPECT_EQ(colour_mode_from_environment(nullptr), ColourMode::colour);
    EXPECT_EQ(colour_mode_from_environment(""), ColourMode::colour);
    EXPECT_EQ(colour_mode_from_environment("1"), ColourMode::monochrome);
    // The value is not read as a number or a truth value: 0 and a single space turn colours off
    // just as 1 does.
    EXPECT_EQ(colour_mode_from_environment("0"), ColourMode::monochrome);
    EXPECT_EQ(colour_mode_from_environment(" "), ColourMode::monochrome);
}

TEST(TerminalEnvironment, TheFallbackSizeGivesTheGeometryOfASizelessTerminal) {
    MemFile file;  // reports no size
    // The 30 columns pass through the usual geometry rule and give a grid of 40, while the 6 rows
    // are used unchanged.
    TerminalDisplay display(file.fd(), size_from_environment("30", "6"));
    const DisplayFacts f = display.facts();
    EXPECT_EQ(f.columns, 40);
    EXPECT_EQ(f.rows, 6);
}

}  // namespace
}  // namespace xtaldiv
