// The whole program in-process: the frame with an in-memory display and a
// scripted keyboard. The worked examples are compared cell by cell
// (character and attribute) with the expected screen, on both arithmetic
// paths; the error reports, the break key and the endings likewise.
#include "frame/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "allocation_limit.h"
#include "platform/fd_writer.h"
#include "platform/memory_display.h"
#include "platform/scripted_keyboard.h"

namespace xtaldiv {
namespace {

const std::string prompt = "Crystal frequency  (MHz)   ";

// The exit codes the README and the manual page give.
constexpr int documented_internal_failure = 70;
constexpr int documented_write_error = 74;

// "÷ DDDD ÷ 2    =    VALUE kHz" with the division sign as CP437 F6.
std::string table_line(const std::string& divisor_field, const std::string& value_field) {
    return "\xF6 " + divisor_field + " \xF6 2    =    " + value_field + " kHz";
}

struct Row {
    std::string text;  // CP437, without trailing blanks
    int attr = 7;      // attribute of every cell from column `from` to the end of the text
    int from = 1;
    int blank_attr = 7;  // attribute of the cells after the text
};

struct Session {
    MemoryDisplay display{DisplayFacts{80, 25, 1, 1}};
    ScriptedKeyboard keyboard;
    BreakRequest break_request;
    int exit_code = -1;
    FailureText failure;
};

void run(Session& r, const std::string& typed, ArithmeticPath path) {
    r.keyboard.push_text(typed);
    MachineProfile profile;
    profile.coprocessor = path;
    r.exit_code = run_program(r.display, r.keyboard, r.break_request, profile, &r.failure);
}

// Compares rows 1..rows.size() cell by cell; the rest of the screen must be blank in attribute 7.
void expect_screen(const ScreenShot& screen, const std::vector<Row>& rows) {
    for (int row = 1; row <= screen.height; ++row) {
        const Row expected = row <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row - 1)] : Row{};
        for (int column = 1; column <= screen.width; ++column) {
            const Cell& got = screen.cells[static_cast<std::size_t>((row - 1) * screen.width + column - 1)];
            const bool in_text = column <= static_cast<int>(expected.text.size());
            const std::uint8_t want_code =
                in_text ? static_cast<std::uint8_t>(expected.text[static_cast<std::size_t>(column - 1)]) : 32;
            const int want_attr = !in_text ? expected.blank_attr : column >= expected.from ? expected.attr : 7;
            ASSERT_EQ(got.code, want_code) << "row " << row << " column " << column;
            ASSERT_EQ(got.attr, want_attr) << "row " << row << " column " << column;
        }
    }
}

class ProgramTest : public ::testing::TestWithParam<ArithmeticPath> {
protected:
    void SetUp() override {
        if (GetParam() == ArithmeticPath::coprocessor && !coprocessor_present()) GTEST_SKIP() << "no x87";
    }
};

// A line from column 40 in `attr`; the move to column 40 wrote its blanks in the same colour.
Row line_row(const std::string& line, int attr, const std::string& before = "") {
    Row row;
    row.text = before + std::string(39 - before.size(), ' ') + line;
    row.attr = attr;
    row.from = static_cast<int>(before.size()) + 1;
    row.blank_attr = attr;  // the line end leaves the rest of the row as it was: blank in... see below
    return row;
}

TEST_P(ProgramTest, WorkedExample10) {
    Session r;
    run(r, "10\r0\r", GetParam());
    EXPECT_EQ(r.exit_code, 0) << r.failure.text();
    const std::vector<Row> want = {
        line_row(table_line("  71", "70.42254"), 7, prompt + "10"),
        line_row(table_line("  70", "71.42857"), 7),
        line_row(table_line("  69", "72.46377"), 15),
        line_row(table_line("  68", "73.52941"), 15),
        line_row(table_line("  67", "74.62686"), 7),
        line_row(table_line("  66", "75.75758"), 7),
        Row{""},
        Row{prompt + "0"},
    };
    std::vector<Row> fixed = want;
    for (Row& row : fixed) row.blank_attr = 7;  // cells after a line were cleared in 7 and never written
    expect_screen(r.display.screen(), fixed);
    EXPECT_EQ(r.display.screen().cursor_row, 8);
    EXPECT_EQ(r.display.screen().cursor_column, 29);
    EXPECT_TRUE(r.display.closed());
}

TEST_P(ProgramTest, WorkedExamplesLineByLine) {
    struct Case {
        std::string typed;
        std::vector<std::pair<std::string, int>> lines;  // divisor field + value field, attribute
        std::vector<std::string> values;
    } cases[] = {
        {"20",
         {{"141", 7},
          {"140", 7},
          {"139", 15},
          {"138", 15},
          {"137", 15},
          {"136", 15},
          {"135", 15},
          {"134", 7},
          {"133", 7}},
         {"70.92199", "71.42857", "71.94245", "72.46377", "72.99270", "73.52941", "74.07407", "74.62686", "75.18797"}},
        {"4.194304", {{"30", 7}, {"29", 15}, {"28", 7}, {"27", 7}}, {"69.90507", "72.31559", "74.89829", "77.67230"}},
        {"1", {{"7", 7}}, {"71.42857"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Session r;
        run(r, c.typed + "\r0\r", GetParam());
        EXPECT_EQ(r.exit_code, 0);
        std::vector<Row> want;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            std::string field = std::string(4 - c.lines[i].first.size(), ' ') + c.lines[i].first;
            want.push_back(line_row(table_line(field, c.values[i]), c.lines[i].second, i == 0 ? prompt + c.typed : ""));
            want.back().blank_attr = 7;
        }
        want.push_back(Row{""});
        want.push_back(Row{prompt + "0"});
        expect_screen(r.display.screen(), want);
    }
}

TEST_P(ProgramTest, EdgeLinesThenErrorEleven) {
    struct Case {
        std::string typed, value;
    } cases[] = {{"0.138", "69.00000"}, {"0.158", "79.00000"}, {"0.1432", "71.60000"}, {"0.1488", "74.40000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Session r;
        run(r, c.typed + "\r", GetParam());
        EXPECT_EQ(r.exit_code, 0);
        Row first = line_row(table_line("   1", c.value), 7, prompt + c.typed);
        first.blank_attr = 7;
        expect_screen(r.display.screen(), {first, Row{""}, Row{"Error 11 at pgm-ctr: 114"}});
    }
}

TEST_P(ProgramTest, FiveDigitDivisorWidensTheLine) {
    Session r;
    run(r, "1500\r", GetParam());
    // The table scrolls: its first line is the first row that scrolled off.
    ASSERT_FALSE(r.display.scrolled_rows().empty());
    const std::vector<Cell>& first = r.display.scrolled_rows().front();
    std::string text;
    for (const Cell& c : first) text += static_cast<char>(c.code);
    EXPECT_EQ(text.substr(0, 40), prompt + "1500" + std::string(8, ' ') + "\xF6");
    EXPECT_EQ(text.substr(39, 33), table_line("%10476", "71.59221"));
    EXPECT_EQ(text.find_last_not_of(' '), 71u);  // 33 characters, to column 72
}

TEST_P(ProgramTest, ErrorReports) {
    struct Case {
        std::string typed;
        std::vector<Row> rows;
    } cases[] = {
        // The table line's own end left column 1: an empty line, then the report.
        {"0.15",
         {line_row(table_line("   1", "75.00000"), 7, prompt + "0.15"), Row{""}, Row{"Error 11 at pgm-ctr: 114"}}},
        // Right after the typed number: the report on the next line.
        {"5000", {Row{prompt + "5000"}, Row{"Error 6 at pgm-ctr: 85"}}},
        {"-1E39", {Row{prompt + "-1E39"}, Row{"Error 6 at pgm-ctr: 49"}}},
        {"1E5000", {Row{prompt + "1E5000"}, Row{"Error 6 at pgm-ctr: 85"}}},
        {"4692.163", {Row{prompt + "4692.163"}, Row{"Error 6 at pgm-ctr: 85"}}},
        {"0.01", {Row{prompt + "0.01"}, Row{"Error 11 at pgm-ctr: 114"}}},
        // 1E-4933: the conversion's own overflow, reported at the store's check point.
        {"1E-4933", {Row{prompt + "1E-4933"}, Row{"Error 6 at pgm-ctr: 49"}}},
        // After a bright white line the report is light grey.
        {"0.145",
         {line_row(table_line("   1", "72.50000"), 15, prompt + "0.145"), Row{""}, Row{"Error 11 at pgm-ctr: 114"}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Session r;
        run(r, c.typed + "\r", GetParam());
        EXPECT_EQ(r.exit_code, 0);
        for (Row& row : c.rows) row.blank_attr = 7;
        expect_screen(r.display.screen(), c.rows);
        EXPECT_TRUE(r.display.screen().cursor_visible);
    }
}

TEST_P(ProgramTest, NormalEndsWriteNothing) {
    for (const std::string typed : {"0", "", "abc", "-5", "0.0099999"}) {
        SCOPED_TRACE(typed);
        Session r;
        run(r, typed + "\r", GetParam());
        EXPECT_EQ(r.exit_code, 0);
        expect_screen(r.display.screen(), {Row{prompt + typed}});
        EXPECT_TRUE(r.display.screen().cursor_visible);
        EXPECT_EQ(r.display.screen().cursor_column, 28 + static_cast<int>(typed.size()));
    }
}

TEST_P(ProgramTest, LargestTableScrolls1236LinesOf1233Bright) {
    Session r;
    run(r, "4692.16\r0\r", GetParam());
    EXPECT_EQ(r.exit_code, 0);
    // Every table row, scrolled off or still on the screen, in order.
    std::vector<std::vector<Cell>> rows = r.display.scrolled_rows();
    const ScreenShot& screen = r.display.screen();
    for (int row = 1; row <= screen.height; ++row) {
        rows.emplace_back(screen.cells.begin() + (row - 1) * screen.width, screen.cells.begin() + row * screen.width);
    }
    int lines = 0, bright = 0;
    for (const auto& row : rows) {
        if (row[39].code != 0xF6) continue;
        ++lines;
        bright += row[39].attr == 15;
    }
    EXPECT_EQ(lines, 1236);
    EXPECT_EQ(bright, 1233);
    auto trimmed = [&](int row) {
        std::string t = screen.row_text(row);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(trimmed(23), std::string(39, ' ') + table_line("%31532", "74.40315"));
    EXPECT_EQ(trimmed(24), "");
    EXPECT_EQ(trimmed(25), prompt + "0");
}

TEST_P(ProgramTest, BreakKeyAtThePromptEndsWithoutAMessage) {
    Session r;
    r.keyboard.hold_open_with_break(r.break_request.flag());
    run(r, "12", GetParam());
    EXPECT_EQ(r.exit_code, 0);
    expect_screen(r.display.screen(), {Row{prompt + "12"}});
    EXPECT_EQ(r.keyboard.discards(), 1);
}

// A display that sets the break request once `after` items have been
// presented: the break arrives while the table prints.
class BreakingDisplay final : public Display {
public:
    BreakingDisplay(BreakRequest& request, int after) : request_(request), after_(after) {}
    DisplayFacts facts() override { return inner.facts(); }
    void before_scroll(const ScreenView& s) override { inner.before_scroll(s); }
    void present(const ScreenView& s) override {
        inner.present(s);
        if (++presents_ == after_) {
            request_.set();
            at_break = inner.screen();
        }
    }
    void close(const ScreenView& s) override { inner.close(s); }
    MemoryDisplay inner{DisplayFacts{80, 25, 1, 1}};
    ScreenShot at_break;

private:
    BreakRequest& request_;
    int after_;
    int presents_ = 0;
};

TEST_P(ProgramTest, BreakDuringStartUpIsClearedBeforeTheFirstStatement) {
    // A break request set while the console is initialised (its first
    // present) is cleared by start-up: the run goes on as usual.
    BreakRequest request;
    BreakingDisplay display(request, 1);
    ScriptedKeyboard keyboard;
    keyboard.push_text("10\r0\r");
    MachineProfile profile;
    profile.coprocessor = GetParam();
    EXPECT_EQ(run_program(display, keyboard, request, profile), 0);
    EXPECT_EQ(display.inner.screen().row_text(1).substr(39, 8), "\xF6   71 \xF6");
    EXPECT_EQ(display.inner.screen().row_text(8).substr(0, 28), prompt + "0");
    EXPECT_FALSE(request.pending());
}

TEST_P(ProgramTest, ABreakSignalDuringStartUpIsKeptAndEndsTheRunAtOnce) {
    // What a break signal's handler does while the console is initialised:
    // the mark, then the request. Start-up's clear keeps it, so the run ends
    // at start_program's break test, before the first prompt.
    class SignallingDisplay final : public Display {
    public:
        explicit SignallingDisplay(BreakRequest& request) : request_(request) {}
        DisplayFacts facts() override { return inner.facts(); }
        void before_scroll(const ScreenView& s) override { inner.before_scroll(s); }
        void present(const ScreenView& s) override {
            inner.present(s);
            if (inner.presents() == 1) {
                request_.signal_mark() = true;
                request_.flag() = true;
            }
        }
        void close(const ScreenView& s) override { inner.close(s); }
        MemoryDisplay inner{DisplayFacts{80, 25, 1, 1}};

    private:
        BreakRequest& request_;
    };
    BreakRequest request;
    SignallingDisplay display(request);
    ScriptedKeyboard keyboard;
    keyboard.push_text("10\r0\r");
    MachineProfile profile;
    profile.coprocessor = GetParam();
    EXPECT_EQ(run_program(display, keyboard, request, profile), exit_normal);
    expect_screen(display.inner.screen(), {});
    EXPECT_EQ(keyboard.discards(), 1);
}

TEST_P(ProgramTest, BreakWhileTheTablePrintsStopsBeforeTheNextItem) {
    // Count the presents of a run up to the first item of the first line.
    BreakRequest request;
    BreakingDisplay display(request, 0);
    ScriptedKeyboard keyboard;
    keyboard.push_text("10\r0\r");
    MachineProfile profile;
    profile.coprocessor = GetParam();
    run_program(display, keyboard, request, profile);
    const int total = display.inner.presents();
    ASSERT_GT(total, 10);

    // A break at any later present (the first, from initialise, comes before
    // start-up clears the request): nothing typed or printed after it appears.
    for (int after = 2; after < total; ++after) {
        BreakRequest req;
        BreakingDisplay d(req, after);
        ScriptedKeyboard k;
        k.push_text("10\r0\r");
        EXPECT_EQ(run_program(d, k, req, profile), 0);
        // After the break, at most the item already past its break test (its
        // room made, about to be written) appears: one run of at most 19
        // cells on one row. No later item and no typed key (columns 28 on);
        // the blanks of a column move, a line end and the next prompt may.
        const ScreenShot& s = d.inner.screen();
        ASSERT_EQ(s.cells.size(), d.at_break.cells.size());
        std::vector<int> changed;
        for (std::size_t i = 0; i < s.cells.size(); ++i) {
            if (s.cells[i].code == 32 || static_cast<int>(i) % s.width < 27) continue;
            if (!(s.cells[i] == d.at_break.cells[i])) changed.push_back(static_cast<int>(i));
        }
        if (!changed.empty()) {
            EXPECT_LE(changed.back() - changed.front() + 1, 19) << "after " << after;
            EXPECT_EQ(changed.front() / s.width, changed.back() / s.width) << "after " << after;
        }
    }
}

// A display that fails after `after` presents, as a failure below the frame
// would: with `failure` (the display gone) or a write error (a full disk).
class FailingDisplay final : public Display {
public:
    FailingDisplay(int after, bool write_error) : after_(after), write_error_(write_error) {}
    DisplayFacts facts() override { return DisplayFacts{80, 25, 1, 1}; }
    void before_scroll(const ScreenView&) override {}
    void present(const ScreenView&) override {
        if (++presents_ != after_) return;
        if (write_error_) throw WriteError(ENOSPC);
        throw std::runtime_error("display gone");
    }
    void close(const ScreenView&) override { ++closes; }
    int closes = 0;

private:
    int after_;
    bool write_error_;
    int presents_ = 0;
};

TEST(ProgramFrame, FailuresStillCloseTheDisplayAndGiveTheirExitCode) {
    struct Case {
        bool write_error;
        int exit_code;
        std::string text;
    };
    const Case cases[] = {
        {false, documented_internal_failure, "internal failure: display gone"},
        {true, documented_write_error, "write error: No space left on device"},
    };
    for (const Case& c : cases) {
        for (int after : {1, 2, 5, 9}) {
            SCOPED_TRACE(c.text + " after " + std::to_string(after));
            FailingDisplay display(after, c.write_error);
            ScriptedKeyboard keyboard;
            keyboard.push_text("10\r0\r");
            BreakRequest request;
            FailureText failure;
            EXPECT_EQ(run_program(display, keyboard, request, MachineProfile{}, &failure), c.exit_code);
            EXPECT_EQ(failure.text(), c.text);
            EXPECT_EQ(display.closes, 1);
        }
    }
}

TEST(ProgramFrame, GridThatCannotBeAllocatedLeavesTheConsoleConsistentAndGives70) {
    // 80 x 9999 cells do not fit under the limit; the console keeps its old
    // grid, and what the display is given at the end matches its geometry.
    MemoryDisplay display(DisplayFacts{80, 9999, 1, 1});
    ScriptedKeyboard keyboard;
    keyboard.push_text("10\r0\r");
    BreakRequest request;
    FailureText failure;
    int code;
    {
        AllocationLimit limit(1 << 20);
        code = run_program(display, keyboard, request, MachineProfile{}, &failure);
    }
    EXPECT_EQ(code, documented_internal_failure);
    EXPECT_EQ(failure.text(), "internal failure: std::bad_alloc");
    ASSERT_TRUE(display.closed());
    const ScreenShot& screen = display.screen();
    EXPECT_EQ(screen.cells.size(), static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height));
}

TEST(ProgramFrame, ErrorRaisedWithNumberZeroIsReportedAsFive) {
    // A run-time error raised with number 0 (here from below the console,
    // at the prompt of the first cycle): the report says 5.
    class RaisingDisplay final : public Display {
    public:
        DisplayFacts facts() override { return inner.facts(); }
        void before_scroll(const ScreenView& s) override { inner.before_scroll(s); }
        void present(const ScreenView& s) override {
            inner.present(s);
            if (inner.presents() == 3) throw RunTimeError{0, 20};
        }
        void close(const ScreenView& s) override { inner.close(s); }
        MemoryDisplay inner{DisplayFacts{80, 25, 1, 1}};
    } display;
    ScriptedKeyboard keyboard;
    keyboard.push_text("10\r0\r");
    BreakRequest request;
    EXPECT_EQ(run_program(display, keyboard, request, MachineProfile{}), 0);
    const ScreenShot& screen = display.inner.screen();
    bool found = false;
    for (int row = 1; row <= screen.height; ++row) {
        found = found || screen.row_text(row).rfind("Error 5 at pgm-ctr: 20", 0) == 0;
    }
    EXPECT_TRUE(found);
}

TEST(ProgramFrame, ReportedErrorNumber) {
    struct Case {
        unsigned pending, raised, reported;
    };
    const Case cases[] = {
        {0, 6, 6},                   // nothing pending: the raised number
        {11, 6, 11},                 // a pending fault replaces the raised number
        {6, 11, 6},    {0, 0, 5},    // 0 counts as 5
        {11, 0, 11},   {0, 256, 5},  // an 8-bit number: 256 is 0
        {0, 244, 244},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reported_error_number(c.pending, c.raised), c.reported) << c.pending << " " << c.raised;
    }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ProgramTest,
                         ::testing::Values(ArithmeticPath::coprocessor, ArithmeticPath::software),
                         [](const auto& info) {
                             return info.param == ArithmeticPath::coprocessor ? "coprocessor" : "software";
                         });

}  // namespace
}  // namespace xtaldiv
