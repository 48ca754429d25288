/*
 * Feeds scripted keys to the line editor and checks what it leaves behind: the echoed cells, the
 * cursor, the stored entry and the number read from it. Entry::read queues the keys, reads the
 * line and only then takes a number, because the number comes from the line just stored. The later
 * comparison runs the same keys through three keyboards that differ only in how they hand keys
 * over, and demands one outcome. The last tests cover a break and the end of the input, where the
 * statement can leave by throwing NormalEnd.
 */
#include "input/numeric_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "input/input_rig.h"
#include "platform/pc_keys.h"

namespace xtaldiv {
namespace {

// These are 27 characters, so on an 80-column screen the first typed character lands in column 28.
// The column numbers in the tests below follow from that.
constexpr std::string_view prompt_text = "Crystal frequency  (MHz)   ";
// The low byte of a key code is its character. Both of these keys have 0 there and differ only in
// the high byte.
constexpr KeyCode right_arrow = 0x4D00;
constexpr KeyCode ctrl_left = 0x7300;

// The input statement on a cleared in-memory screen with scripted keys.
struct Entry : InputRig {
    using InputRig::InputRig;

    // Runs the statement with the program's prompt; returns the value as
    // stored in a Single.
    std::uint32_t read(const std::vector<KeyCode>& keys, std::string_view prompt = prompt_text) {
        // Every key is queued before the statement starts. If the list has no Enter, the end of
        // the script acts as the end of the input.
        for (KeyCode key : keys) keyboard.push(key);
        input.read_entry_line(PromptedEntry{prompt});
        return arithmetic.store_single(input.read_real_item());
    }

    // Rows and columns count from 1, and cell() takes the column first. The text is as wide as the
    // console, so expected rows need padded().
    std::string row(int r) const {
        std::string text;
        for (int c = 1; c <= console.width(); ++c) text += static_cast<char>(console.cell(c, r).code);
        return text;
    }
    // The string is built from the stored length, not up to a zero, because an entry may contain
    // characters with code 0.
    std::string entry_text() const {
        const EntryLine& e = input.entry();
        return std::string(e.characters.begin(), e.characters.begin() + e.entry_length);
    }
};

std::vector<KeyCode> typed(std::string_view text) {
    std::vector<KeyCode> keys;
    // Going through unsigned char keeps a character above 127 from being sign-extended into the
    // high byte of the key code.
    for (char c : text) keys.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
    return keys;
}
// Joins key lists. Both sides must be vectors, which is why single keys in the tests are wrapped
// in one.
std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<KeyCode> enter{keys::enter};
const std::vector<KeyCode> backspace{keys::backspace};
const std::vector<KeyCode> esc{keys::escape};

std::string padded(std::string text, int width = 80) {
    // resize() also cuts, so a text longer than the width would lose its end.
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

TEST(LineEntry, EnterAloneReadsZeroAndLeavesTheCursorInColumn28) {
    Entry e;
    EXPECT_EQ(e.read(enter), 0x00000000u);
    EXPECT_EQ(e.console.column(), 28);
    EXPECT_EQ(e.console.row(), 1);
    EXPECT_EQ(e.row(1), padded(std::string(prompt_text)));
    EXPECT_EQ(e.input.entry().entry_length, 0);
    EXPECT_TRUE(e.console.cursor_hidden());
}

TEST(LineEntry, TypicalCrystalIsStoredAsItsSingle) {
    Entry e;
    EXPECT_EQ(e.read(typed("14.31818") + enter), 0x41651744u);  // 14.318180084228516
    EXPECT_EQ(e.console.column(), 36);
    EXPECT_EQ(e.console.row(), 1);
    EXPECT_EQ(e.row(1), padded(std::string(prompt_text) + "14.31818"));
    // A question mark appears only when the entry asks for one, and this prompt does not.
    EXPECT_EQ(e.row(1).find('?'), std::string::npos);
    EXPECT_TRUE(e.console.cursor_hidden());
    EXPECT_FALSE(e.display.screen().cursor_visible);
}

TEST(LineEntry, CharactersBeyond255AreNeitherStoredNorEchoed) {
    Entry e;
    e.read(typed(std::string(300, 'x')) + enter);
    EXPECT_EQ(e.input.entry().entry_length, 255);
    // The slot after the last stored character is still 0, so the 256th key did not spill past the
    // limit.
    EXPECT_EQ(e.input.entry().characters[255], 0);
    // 27 + 255 cells: three full rows and 42 cells of the fourth.
    EXPECT_EQ(e.console.row(), 4);
    EXPECT_EQ(e.console.column(), 43);
    EXPECT_EQ(e.row(4), padded(std::string(42, 'x')));
}

// The outcome is compared with a second run that only presses Enter, so the four erasing keys must
// leave the prompt alone on all 25 rows.
TEST(LineEntry, ErasingAnEmptyEntryChangesNothing) {
    Entry plain;
    plain.read(enter);
    Entry erased;
    erased.read(backspace + std::vector<KeyCode>{keys::left_arrow} + esc + backspace + enter);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(erased.row(r), plain.row(r)) << r;
    // The prompt ends in three blanks, so erasing too far could leave the row's text unchanged.
    // The cursor column would still show it.
    EXPECT_EQ(erased.console.column(), 28);
}

TEST(LineEntry, EscErasesTheWholeEntryThenTypingGoesOn) {
    Entry e;
    EXPECT_EQ(e.read(typed("12.5") + esc + typed("7") + enter), 0x40E00000u);  // 7
    EXPECT_EQ(e.row(1), padded(std::string(prompt_text) + "7"));
    EXPECT_EQ(e.console.column(), 29);
    EXPECT_EQ(e.entry_text(), "7");
}

// The entry goes from "123" to "12" with Backspace, to "1" with the Left arrow, and then to "14".
TEST(LineEntry, BackspaceAndLeftArrowEraseTheLastCharacter) {
    Entry e;
    EXPECT_EQ(e.read(typed("123") + backspace + std::vector<KeyCode>{keys::left_arrow} + typed("4") + enter),
              0x41600000u);  // 14
    EXPECT_EQ(e.entry_text(), "14");
    EXPECT_EQ(e.row(1), padded(std::string(prompt_text) + "14"));
}

// A cursor key without a character is not ignored: it enters a 0 and takes up a cell. The number
// ends at that 0 before any digit, so the 14 behind it does not count. Three cells from column 28
// leave the cursor in column 31.
TEST(LineEntry, RightArrowAppendsCodeZeroSoTheValueIsZero) {
    Entry e;
    EXPECT_EQ(e.read(std::vector<KeyCode>{right_arrow} + typed("14") + enter), 0x00000000u);
    // The literal is split because "\014" would be read as one octal escape. The length is passed
    // since the leading zero would otherwise end the string.
    EXPECT_EQ(e.entry_text(), std::string("\0"
                                          "14",
                                          3));
    EXPECT_EQ(e.console.cell(28, 1).code, 0);
    EXPECT_EQ(e.console.column(), 31);
}

// Ctrl+Left has character code 0 like the plain Left arrow's, but its high byte differs, so it
// must not be mistaken for the erasing key.
TEST(LineEntry, CtrlLeftIsAppendedNotErased) {
    Entry e;
    e.read(typed("12") + std::vector<KeyCode>{ctrl_left} + enter);
    EXPECT_EQ(e.entry_text(), std::string("12\0", 3));
}

TEST(LineEntry, Code224IsTakenAsZero) {
    Entry e;
    // 0x4BE0: the separate Left arrow of an enhanced keyboard; 0x00E0: Alt+224.
    e.read(typed("12") + std::vector<KeyCode>{0x4BE0, 0x00E0, 0x48E0} + enter);
    EXPECT_EQ(e.entry_text(), std::string("1\0\0", 3));
    EXPECT_EQ(e.console.cell(29, 1).code, 0);
}

// The tab fills one cell with code 9 and does not jump to a tab stop, so three characters end at
// column 31. Reading the number skips it.
TEST(LineEntry, TabShowsAsItsGlyphAndIsSkippedAsBlank) {
    Entry e;
    EXPECT_EQ(e.read(typed("\t14") + enter), 0x41600000u);  // 14
    EXPECT_EQ(e.console.cell(28, 1).code, 9);
    EXPECT_EQ(e.console.column(), 31);
}

// A break arrives through the break request, not through the key stream, so a typed code 3 is
// stored and echoed and leaves the request unset.
TEST(LineEntry, CtrlCIsAnOrdinaryCharacter) {
    Entry e;
    EXPECT_EQ(e.read(std::vector<KeyCode>{0x2E03} + enter), 0x00000000u);
    EXPECT_EQ(e.entry_text(), "\x03");
    EXPECT_EQ(e.console.cell(28, 1).code, 3);
    EXPECT_FALSE(e.break_request.pending());
}

// The first item of a line; where the read position stops.
TEST(ReadRealItem, FirstItemOfTheLine) {
    struct Case {
        std::string text;
        std::uint32_t single;
        // This is the zero-based index of the next unread character. In "14, 15" the digits take
        // it to 2, the comma to 3 and the blank to 4. In "14 MHz" it passes the blank and stops at
        // 3, on the "M". Where no number starts, as in "abc", it stays at 0.
        int position;
    };
    const std::vector<Case> cases = {
        {"14, 15", 0x41600000u, 4},  // past the comma and the blank after it
        {"14 MHz", 0x41600000u, 3},
        {"abc", 0x00000000u, 0},
        {"  \t\n14", 0x41600000u, 6},
        {"14  ,15", 0x41600000u, 5},
        {"", 0x00000000u, 0},
        {"-0.5", 0xBF000000u, 4},
        {std::string("2.5\0"
                     "7",
                     5),
         0x40200000u, 3},  // a key without a character enters a 0: the number ends
    };
    for (const Case& c : cases) {
        Entry e;
        EXPECT_EQ(e.read(typed(c.text) + enter), c.single) << c.text;
        EXPECT_EQ(e.input.entry().read_position, c.position) << c.text;
        // The position and the remaining length must move together, so that their sum stays the
        // length of the entry.
        EXPECT_EQ(e.input.entry().read_position + e.input.entry().remaining_length, e.input.entry().entry_length)
            << c.text;
    }
}

TEST(LineEntry, BackspaceCrossesARowBoundary) {
    Entry e;
    // 53 characters fill row 1 up to column 80; the 54th is in row 2, column 1.
    e.read(typed(std::string(54, '9')) + backspace + backspace + enter);
    EXPECT_EQ(e.console.row(), 1);
    EXPECT_EQ(e.console.column(), 80);
    EXPECT_EQ(e.console.cell(80, 1).code, ' ');
    EXPECT_EQ(e.console.cell(79, 1).code, '9');
    EXPECT_EQ(e.console.cell(1, 2).code, ' ');
    EXPECT_EQ(e.input.entry().entry_length, 52);
}

// Filling the bottom-right cell leaves the cursor on it with a wrap pending. Backspace must then
// clear that cell itself, not the one to its left, and cancel the wrap. Otherwise the next
// character would scroll the screen.
TEST(LineEntry, PendingWrapAtTheBottomRightThenBackspace) {
    Entry e(DisplayFacts{40, 2, 1, 1});
    // 13 characters end row 1, 40 more end in the bottom-right cell.
    for (KeyCode k : typed(std::string(53, '5'))) e.keyboard.push(k);
    e.keyboard.push(keys::backspace);
    e.keyboard.push(keys::enter);
    e.input.read_entry_line(PromptedEntry{prompt_text});
    EXPECT_EQ(e.display.scrolls(), 0);
    EXPECT_FALSE(e.console.wrap_pending());
    EXPECT_EQ(e.console.column(), 40);
    EXPECT_EQ(e.console.row(), 2);
    EXPECT_EQ(e.console.cell(40, 2).code, ' ');
    EXPECT_EQ(e.console.cell(39, 2).code, '5');
    EXPECT_EQ(e.input.entry().entry_length, 52);
}

// The same 53 characters followed by Enter alone: ending the line does not carry out the pending
// wrap, so nothing scrolls.
TEST(LineEntry, PendingWrapScrollsOnlyWithTheNextCharacter) {
    Entry e(DisplayFacts{40, 2, 1, 1});
    for (KeyCode k : typed(std::string(53, '5'))) e.keyboard.push(k);
    e.keyboard.push(keys::enter);
    e.input.read_entry_line(PromptedEntry{prompt_text});
    EXPECT_EQ(e.display.scrolls(), 0);
    EXPECT_TRUE(e.console.wrap_pending());
}

TEST(LineEntry, ErasingStopsOnTheTopLeftCell) {
    Entry e(DisplayFacts{40, 2, 1, 1});
    // No prompt; 81 characters scroll once, the 81st lands in row 2, column 1.
    // 41 erases reach the top-left cell; further Backspace and Esc do nothing.
    const std::vector<KeyCode> erases(42, keys::backspace);
    e.read(typed(std::string(81, '8')) + erases + esc + enter, "");
    EXPECT_EQ(e.display.scrolls(), 1);
    EXPECT_EQ(e.console.column(), 1);
    EXPECT_EQ(e.console.row(), 1);
    EXPECT_EQ(e.input.entry().entry_length, 40);  // the 40 characters of the scrolled-off row stay
    EXPECT_EQ(e.row(1), padded("", 40));
}

// With both flags set, "? " follows the prompt and the cursor moves to the start of the next row
// once Enter is pressed.
TEST(LineEntry, QuestionMarkAndNewLineAfterEntry) {
    Entry e;
    for (KeyCode k : typed("3")) e.keyboard.push(k);
    e.keyboard.push(keys::enter);
    e.input.read_entry_line(PromptedEntry{"N", true, true});
    EXPECT_EQ(e.row(1), padded("N? 3"));
    EXPECT_EQ(e.console.column(), 1);
    EXPECT_EQ(e.console.row(), 2);
}

// The keys of a ScriptedKeyboard handed out one per look.
class OneKeyAPerLook final : public Keyboard {
public:
    explicit OneKeyAPerLook(ScriptedKeyboard& keys) : keys_(keys) {}
    bool key_waiting() override { return keys_.key_waiting(); }
    KeyCode take_key() override { return keys_.take_key(); }
    // Gives one key at most, placed in out[0], with an empty text part and a count of 1. The
    // caller's span must therefore have room for at least one key. With nothing waiting the run is
    // empty.
    KeyRun take_run(std::span<KeyCode> out) override {
        if (!keys_.key_waiting()) return {};
        out[0] = keys_.take_key();
        return {{}, 1};
    }
    bool input_ended() override { return keys_.input_ended(); }
    void wait(const std::atomic<bool>& wake) override { keys_.wait(wake); }
    void discard_waiting() override { keys_.discard_waiting(); }

private:
    ScriptedKeyboard& keys_;
};

// Keys handed out as the pipe's keyboard does: the printable ASCII keys at
// the front of each look as its text, then a run of the rest.
class TextFirst final : public Keyboard {
public:
    explicit TextFirst(std::vector<KeyCode> keys) : keys_(std::move(keys)) {}
    bool key_waiting() override { return next_ < keys_.size(); }
    KeyCode take_key() override { return keys_[next_++]; }
    // The text comes before the run in key order, so an editor has to use it first. The base
    // class's take_run then supplies the keys from where the text stopped, and these may include
    // printable ones again. text_ is refilled on each look.
    KeyRun take_run(std::span<KeyCode> out) override {
        text_.clear();
        for (; next_ < keys_.size() && is_text(keys_[next_]); ++next_) text_.push_back(keys_[next_] & 0xFF);
        return {text_, Keyboard::take_run(out).keys()};
    }
    bool input_ended() override { return next_ == keys_.size(); }
    // There is nothing to wait for: all keys are there from the start, and after the last one the
    // input has ended.
    void wait(const std::atomic<bool>&) override {}
    void discard_waiting() override { next_ = keys_.size(); }

private:
    // Checking the character alone is not enough. The whole key code must be one of the two plain
    // forms, so that a key with a printable low byte but some other high byte goes into the run
    // instead.
    static bool is_text(KeyCode key) {
        const auto c = static_cast<std::uint8_t>(key & 0xFF);
        // As typed() writes them (the code alone), or as the pipe decodes them.
        return c >= 0x20 && c <= 0x7E && (key == c || key == pc_keys::plain_key(c));
    }
    std::vector<KeyCode> keys_;
    std::size_t next_ = 0;
    std::vector<std::uint8_t> text_;
};

// The ways of handing over keys that entry_outcome can choose: one key per look, the scripted
// keyboard's own runs, or leading text followed by a run.
enum class Looks { one_key, runs, text_first };

// What an entry leaves: the grid's codes, the cursor, the scrolls, the entry.
std::string entry_outcome(const std::vector<KeyCode>& keys, DisplayFacts facts, Looks looks) {
    MemoryDisplay display(facts);
    Console console(display);
    console.initialise();
    console.clear_window();
    ScriptedKeyboard scripted(keys);
    // This takes its keys out of `scripted`, so only one of the two may be read in a run.
    OneKeyAPerLook single(scripted);
    TextFirst text_first(keys);
    // The casts give the branches of the conditional a common type, a reference to Keyboard.
    Keyboard& keyboard = looks == Looks::runs         ? static_cast<Keyboard&>(scripted)
                         : looks == Looks::text_first ? static_cast<Keyboard&>(text_first)
                                                      : single;
    BreakRequest break_request;
    // The break check gets the same keyboard as the input, since a break has to discard the keys
    // waiting there.
    const BreakCheck break_check(break_request, keyboard);
    Arithmetic arithmetic(ArithmeticPath::software);
    NumericInput input(console, keyboard, break_check, arithmetic);
    input.read_entry_line(PromptedEntry{prompt_text});
    std::string outcome;
    for (int r = 1; r <= console.height(); ++r) {
        for (int c = 1; c <= console.width(); ++c) outcome += static_cast<char>(console.cell(c, r).code);
    }
    const EntryLine& e = input.entry();
    return outcome + " cursor " + std::to_string(console.column()) + "," + std::to_string(console.row()) +
           (console.wrap_pending() ? " pending" : "") + " scrolls " + std::to_string(display.scrolls()) + " entry " +
           std::string(e.characters.begin(), e.characters.begin() + e.entry_length);
}

TEST(LineEntry, KeysTakenAsARunOrAsTextEditAsKeysTakenOneAtATime) {
    constexpr KeyCode enhanced_left = 0x4BE0;  // 224 is taken as 0: the Left arrow
    const struct {
        const char* name;
        std::vector<KeyCode> keys;
        DisplayFacts facts;
    } cases[] = {
        {"characters, Backspace, Left arrows, Esc",
         typed("12x") + backspace + typed("3.5y") + std::vector{enhanced_left} + typed("e1") + esc + typed("7.25") +
             enter,
         {}},
        {"code 224, cursor keys with code 0",
         typed("1") + std::vector<KeyCode>{0x00E0, right_arrow, ctrl_left} + enter,
         {}},
        {"past the capacity, then erasing", typed(std::string(300, '4')) + backspace + typed("9") + enter, {}},
        {"a run that wraps and scrolls on a small grid", typed(std::string(90, '6')) + backspace + enter,
         DisplayFacts{40, 2, 1, 1}},
        {"a run ending in the bottom-right cell", typed(std::string(53, '5')) + enter, DisplayFacts{40, 2, 1, 1}},
        {"texts of 7 to 17 characters after others, the last cut at the capacity",
         typed("1.45338") + backspace + typed("1.453380") + backspace + typed("123456789") + esc +
             typed("0123456789abcdef") + backspace + typed("0123456789abcdefg") + esc + typed(std::string(245, '2')) +
             backspace + typed("3456789012345") + enter,
         {}},
    };
    // Taking one key per look serves as the reference, and both other ways must match it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string one_key = entry_outcome(c.keys, c.facts, Looks::one_key);
        EXPECT_EQ(entry_outcome(c.keys, c.facts, Looks::runs), one_key);
        EXPECT_EQ(entry_outcome(c.keys, c.facts, Looks::text_first), one_key);
    }
}

// No Enter is scripted. Once the two keys are used up the statement has to wait, and the break
// ends that wait. The text already echoed stays on the screen.
TEST(LineEntryBreak, BreakWhileWaitingEndsAndKeepsTheTypedText) {
    Entry e;
    e.keyboard.hold_open_with_break(e.break_request.flag());
    for (KeyCode k : typed("12")) e.keyboard.push(k);
    EXPECT_THROW(e.input.read_entry_line(PromptedEntry{prompt_text}), NormalEnd);
    EXPECT_EQ(e.row(1), padded(std::string(prompt_text) + "12"));
    EXPECT_FALSE(e.break_request.pending());  // the test cleared it
    EXPECT_EQ(e.keyboard.discards(), 1);
    EXPECT_GE(e.keyboard.waits(), 1);
}

// The prompt is still printed, but the break is tested before the first key is taken, so neither
// the "5" nor the Enter is used.
TEST(LineEntryBreak, PendingBreakDiscardsTypeAheadBeforeAnyKeyIsTaken) {
    Entry e;
    e.break_request.set();
    for (KeyCode k : typed("5\r")) e.keyboard.push(k);
    EXPECT_THROW(e.input.read_entry_line(PromptedEntry{prompt_text}), NormalEnd);
    EXPECT_EQ(e.keyboard.keys_left(), 0u);
    EXPECT_EQ(e.row(1), padded(std::string(prompt_text)));
}

// When the input ends with characters already entered, the line counts as complete and gives its
// value. The next statement starts with an empty entry and ends the program. Ended input must not
// be waited on, hence no waits.
TEST(LineEntryEndOfInput, LineUnderWayIsFinishedThenTheProgramEnds) {
    Entry e;
    EXPECT_EQ(e.read(typed("42")), 0x42280000u);  // 42
    EXPECT_EQ(e.console.column(), 30);
    EXPECT_THROW(e.input.read_entry_line(PromptedEntry{prompt_text}), NormalEnd);
    EXPECT_EQ(e.keyboard.waits(), 0);
}

// What counts is the entry at the end of the input, not whether keys were typed. An Enter on an
// empty entry would have given zero instead.
TEST(LineEntryEndOfInput, EntryErasedToEmptyEndsTheProgram) {
    Entry e;
    for (KeyCode k : typed("42") + esc) e.keyboard.push(k);
    EXPECT_THROW(e.input.read_entry_line(PromptedEntry{prompt_text}), NormalEnd);
}

}  // namespace
}  // namespace xtaldiv
