/*
 * Tests the sources of keys behind the Keyboard interface: a pipe, a script and a terminal, along
 * with the break signals and the terminal modes they work with. Callers look for a key, ask
 * input_ended only when there is none, and otherwise wait, which input or a break flag ends. The
 * pipe tests mostly write everything before the keyboard reads, so their results need no timing.
 * The terminal tests use a pseudo-terminal and are skipped where none can be opened; there a
 * TerminalSession must set the modes before keys are typed.
 */
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/display_sinks.h"
#include "platform/pc_keys.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_keyboard.h"
#include "platform/posix/terminal_session.h"
#include "platform/pty_fixture.h"
#include "platform/scripted_keyboard.h"
#include "platform/stream_keyboard.h"

namespace xtaldiv {
namespace {

// A pipe whose write end can be filled and closed.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    // A test may have closed the writer already, which close_writer allows for. Tests declare the
    // Pipe before its keyboard, so the keyboard is destroyed while the descriptor is still open.
    ~Pipe() {
        close_writer();
        close(fds[0]);
    }
    // write may take only part of the bytes, hence the loop. Most callers write before anything
    // reads, so the bytes must fit in the pipe's buffer or the write would block for good.
    void write_all(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<std::size_t>(n);
        }
    }
    void close_writer() {
        if (fds[1] >= 0) close(fds[1]);
        // Marks the end as closed, so the destructor's second call does not close a number that
        // may by then belong to another descriptor.
        fds[1] = -1;
    }
    int reader() const { return fds[0]; }
    int fds[2] = {-1, -1};
};

// One key a look: at most one key.
std::vector<KeyCode> take_one(Keyboard& keyboard) {
    // An empty result means only that no key is there now; the caller has to ask input_ended to
    // tell a pause from the end.
    if (!keyboard.key_waiting()) return {};
    return {keyboard.take_key()};
}

// The keys a look took: its text's, then those in `out`.
std::vector<KeyCode> keys_of(const KeyRun& run, std::span<const KeyCode> out) {
    std::vector<KeyCode> keys;
    // The text part holds bare character bytes, so each is widened to the full key code that
    // taking keys one at a time would give.
    for (const std::uint8_t c : run.text()) keys.push_back(pc_keys::plain_key(c));
    // keys() counts only the entries written to out, not the text. For "89" and Enter it is 1, and
    // the entries after that are not part of this look.
    keys.insert(keys.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(run.keys()));
    return keys;
}

// Every key until the input ends, the way the line editor asks for them:
// one at a time, or (in_runs) as runs of at most 5, each of which ends at
// its first key that types no character.
std::vector<KeyCode> drain(Keyboard& keyboard, bool in_runs = false) {
    // Never set, so only input or its end can finish a wait here.
    std::atomic<bool> wake{false};
    std::vector<KeyCode> keys;
    for (;;) {
        std::array<KeyCode, 5> run{};
        // Keys are taken before input_ended is asked, so what was read ahead of the end is not
        // lost.
        const std::vector<KeyCode> taken = in_runs ? keys_of(keyboard.take_run(run), run) : take_one(keyboard);
        if (!taken.empty()) {
            // Every key but the last must type a character, since one that does not ends its run.
            // Writing i + 1 < size keeps the bound from underflowing.
            for (std::size_t i = 0; i + 1 < taken.size(); ++i) EXPECT_TRUE(keys::types_character(taken[i])) << i;
            keys.insert(keys.end(), taken.begin(), taken.end());
        } else if (keyboard.input_ended()) {
            return keys;
        } else {
            keyboard.wait(wake);
        }
    }
}

// The writer is closed before the keyboard exists, so drain meets a complete input with an end and
// cannot hang waiting for more.
std::vector<KeyCode> keys_of_pipe(const std::string& bytes, bool in_runs = false) {
    Pipe p;
    p.write_all(bytes);
    p.close_writer();
    StreamKeyboard keyboard(p.reader());
    return drain(keyboard, in_runs);
}

constexpr KeyCode enter = keys::enter;
// The digit keys as the decoder gives them, with the character in the low byte: 0x0231 is 1, since
// 0x31 is its ASCII code.
constexpr KeyCode k1 = 0x0231, k2 = 0x0332, k3 = 0x0433, k4 = 0x0534, k5 = 0x0635;

// Only CR directly followed by LF is a pair. LF CR is two Enters, and \r\r\n\n splits into CR, CR
// LF and LF, which makes three.
TEST(StreamKeyboard, LfCrAndCrLfAreEachOneEnter) {
    EXPECT_EQ(keys_of_pipe("1\n2\r3\r\n4\n\r5"),
              (std::vector<KeyCode>{k1, enter, k2, enter, k3, enter, k4, enter, enter, k5}));
    EXPECT_EQ(keys_of_pipe("\r\r\n\n"), (std::vector<KeyCode>{enter, enter, enter}));
}

TEST(StreamKeyboard, CrLfSplitAcrossReadChunks) {
    // One byte short of a chunk, so the CR is the last byte of the first read and the LF the first
    // of the next. The keyboard has to remember the CR across the two reads.
    const std::string first(StreamKeyboard::chunk_size - 1, '1');
    const std::vector<KeyCode> keys = keys_of_pipe(first + "\r\n2");
    // The two extra keys are one Enter and the 2; an LF counted for itself would make three.
    ASSERT_EQ(keys.size(), first.size() + 2);
    EXPECT_EQ(keys[first.size()], enter);
    EXPECT_EQ(keys.back(), k2);
}

TEST(StreamKeyboard, EscapeSequenceSplitAcrossReadChunks) {
    // Puts the ESC at the end of the first chunk. The end of a chunk is not the end of the input,
    // so it must not settle the ESC as a key.
    const std::string first(StreamKeyboard::chunk_size - 1, '1');
    const std::vector<KeyCode> keys = keys_of_pipe(first + "\x1b[D");
    ASSERT_EQ(keys.size(), first.size() + 1);
    EXPECT_EQ(keys.back(), keys::left_arrow);
}

TEST(StreamKeyboard, KeysTakenInRunsAreTheKeysTakenOneAtATime) {
    const std::string chunk_but_one(StreamKeyboard::chunk_size - 1, '1');
    // The inputs put line ends, escape sequences and UTF-8 across the edge of a chunk, or make
    // runs longer than the five keys drain has room for. Literals are split after a hex escape
    // where a hex digit follows, which would otherwise be read as part of it.
    for (const std::string& bytes :
         {std::string("12.5\n3\r4\r\n\n\x1b[D5\x1b"
                      "6\xc3\xb7"
                      "7\x7f\n"),
          chunk_but_one + "\r\n2", chunk_but_one + "\x1b[D3\n", chunk_but_one + "2\xc3\xb7", std::string("9\x1b"),
          chunk_but_one + "\x1b[1;5D7\n", chunk_but_one + "\rabc", std::string("123456789\x1b[Dabcdef\t1\x1bOPxy"),
          std::string("ab\r\rcd\r\n\nef\n\r\ngh\r")}) {
        // The path that takes one key at a time is the reference; the faster text path must change
        // neither the keys nor their order.
        EXPECT_EQ(keys_of_pipe(bytes, true), keys_of_pipe(bytes));
    }
}

TEST(StreamKeyboard, LoneEscIsEscWithoutTiming) {
    EXPECT_EQ(keys_of_pipe("\x1b"
                           "1\n"),
              (std::vector<KeyCode>{keys::escape, k1, enter}));
    EXPECT_EQ(keys_of_pipe("1\x1b"), (std::vector<KeyCode>{k1, keys::escape}));  // cut off by the end
    EXPECT_EQ(keys_of_pipe("\x1b\n"), (std::vector<KeyCode>{keys::escape, enter}));
}

TEST(StreamKeyboard, EmptyInputHasEndedAtOnce) {
    Pipe p;
    p.close_writer();
    StreamKeyboard keyboard(p.reader());
    // A pipe with no bytes and no writer reads as the end straight away, so the look gives no key
    // and the next question is answered with yes.
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_TRUE(keyboard.input_ended());
}

TEST(StreamKeyboard, OpenPipeWithoutDataHasNotEnded) {
    Pipe p;
    StreamKeyboard keyboard(p.reader());
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_FALSE(keyboard.input_ended());
    std::atomic<bool> wake{true};
    keyboard.wait(wake);  // a break request already set: returns at once
    p.write_all("3");
    // The temporary flag lives until the call returns and nothing can set it, so only the 3
    // already in the pipe ends this wait.
    keyboard.wait(std::atomic<bool>{false});
    ASSERT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.take_key(), k3);
    EXPECT_FALSE(keyboard.input_ended());
}

TEST(StreamKeyboard, ReadsOnlyAChunkAheadOfTheKeysTaken) {
    Pipe p;
    const std::string bytes(60000, '1');  // within the pipe's buffer
    p.write_all(bytes);
    StreamKeyboard keyboard(p.reader());
    ASSERT_TRUE(keyboard.key_waiting());
    keyboard.take_key();
    int unread = 0;
    // FIONREAD reports the bytes still in the pipe. One look may take a single chunk out of it, so
    // exactly 60000 - chunk_size must be left for later.
    ASSERT_EQ(ioctl(p.reader(), FIONREAD, &unread), 0);
    EXPECT_EQ(static_cast<std::size_t>(unread), bytes.size() - StreamKeyboard::chunk_size);
}

TEST(StreamKeyboard, DiscardDropsWhatWasRead) {
    Pipe p;
    p.write_all("123");
    p.close_writer();
    StreamKeyboard keyboard(p.reader());
    ASSERT_TRUE(keyboard.key_waiting());
    // The look has already moved bytes out of the pipe, so discarding has to empty the keyboard's
    // own buffer too. The next look then finds nothing but the end.
    keyboard.discard_waiting();
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_TRUE(keyboard.input_ended());
}

TEST(StreamKeyboard, TheFlushHookRunsOnlyBeforeAWaitThatBlocks) {
    Pipe p;
    StreamKeyboard keyboard(p.reader());
    int flushes = 0;
    // The hook stands for the transcript's write; the "reply" it provokes
    // is the input that ends the wait.
    keyboard.set_flush_before_wait([&] {
        ++flushes;
        // Only this write can end the wait below, so a hook run after blocking, or not at all,
        // would hang the test. It supplies two keys, 1 and Enter.
        p.write_all("1\n");
    });
    std::atomic<bool> wake{false};
    ASSERT_FALSE(keyboard.key_waiting());
    keyboard.wait(wake);
    EXPECT_EQ(flushes, 1);
    ASSERT_TRUE(keyboard.key_waiting());
    keyboard.wait(wake);  // a key is waiting: no block, no flush
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(keyboard.take_key(), k1);
    p.close_writer();
    // The Enter was written before the close, so it must still come out before the input counts as
    // ended.
    ASSERT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.take_key(), enter);
    EXPECT_FALSE(keyboard.key_waiting());
    keyboard.wait(wake);  // the input has ended: nothing to wait for
    EXPECT_EQ(flushes, 1);
}

TEST(StreamKeyboard, Utf8IsItsCp437Code) {
    // A character without a CP437 code is still delivered, as the key 0, and not dropped.
    EXPECT_EQ(keys_of_pipe("\xc3\xb7\xe2\x82\xac"), (std::vector<KeyCode>{246, 0}));
}

TEST(Keyboard, TypesCharacterIsFalseForControlsAndKeysWithoutACharacter) {
    // The low byte decides: 0x0E7F types a character and 0x0E08 does not, though their high bytes
    // agree. 0xE0 counts as no character with either high byte.
    const struct {
        KeyCode key;
        bool types_character;
    } cases[] = {
        {k1, true},      {0x3920, true},  {0x0081, true},  {0x00FF, true},  {0x0E7F, true},
        {enter, false},  {0x0F09, false}, {0x0E08, false}, {0x011B, false}, {0x2E03, false},
        {0x4B00, false}, {0x4BE0, false}, {0x00E0, false}, {0x3B00, false}, {0x0000, false},
    };
    for (const auto& c : cases) EXPECT_EQ(keys::types_character(c.key), c.types_character) << std::hex << c.key;
}

// A look takes the keys up to its first that types no character, on the
// default take_run and on the pipe's; the pipe's reads what it can first.
TEST(Keyboard, ARunEndsAtItsFirstKeyThatTypesNoCharacter) {
    constexpr KeyCode tab = 0x0F09;
    // The key that ends a look belongs to it, so each run closes with its arrow, Tab or Enter and
    // the next look starts after it.
    const std::vector<std::vector<KeyCode>> runs{{k1, k2, keys::left_arrow}, {k3, k4, tab}, {k5, enter}};
    auto looks = [](Keyboard& keyboard) {
        std::vector<std::vector<KeyCode>> taken;
        std::array<KeyCode, 8> run{};
        // An empty run ends the loop. On an open pipe that means nothing is there now, not that
        // the input has ended.
        for (KeyRun look = keyboard.take_run(run); !look.empty(); look = keyboard.take_run(run)) {
            taken.push_back(keys_of(look, run));
        }
        return taken;
    };
    ScriptedKeyboard scripted({k1, k2, keys::left_arrow, k3, k4, tab, k5, enter});
    EXPECT_EQ(looks(scripted), runs);
    Pipe p;
    StreamKeyboard keyboard(p.reader());
    // take_run must not block: the pipe is open and empty, and the answer is simply no keys.
    EXPECT_EQ(looks(keyboard), (std::vector<std::vector<KeyCode>>{}));
    p.write_all("12\x1b[D34\t5\n");
    EXPECT_EQ(looks(keyboard), runs);
    // The printable bytes at the front of a look are its text; what the
    // decoder has queued is older and comes first, as keys.
    p.write_all(
        "56\x1b"
        "7\x1b[D89\n");
    std::array<KeyCode, 8> run{};
    // Takes 56 as text and then Esc, which ends the look. The 7 is left for the next one.
    KeyRun look = keyboard.take_run(run);
    EXPECT_EQ(std::string(look.text().begin(), look.text().end()), "56");
    EXPECT_EQ(keys_of(look, run), (std::vector<KeyCode>{k5, pc_keys::plain_key('6'), keys::escape}));
    // The decoder needed the 7 to settle the Esc before it, so the 7 is already queued there and
    // comes out as a key. That is why this look has no text although it starts with a digit.
    look = keyboard.take_run(run);
    EXPECT_TRUE(look.text().empty());
    EXPECT_EQ(keys_of(look, run), (std::vector<KeyCode>{pc_keys::plain_key('7'), keys::left_arrow}));
    look = keyboard.take_run(run);
    EXPECT_EQ(std::string(look.text().begin(), look.text().end()), "89");
    EXPECT_EQ(look.keys(), 1u);
}

TEST(ScriptedKeyboard, KeysInOrderThenTheEnd) {
    ScriptedKeyboard keyboard({k1, k2});
    // Pushed text gives bare character codes, so 3 is 0x33 and not k3, while CR becomes the full
    // Enter code.
    keyboard.push_text("3\r");
    EXPECT_EQ(drain(keyboard), (std::vector<KeyCode>{k1, k2, '3', enter}));
    // drain waits only when there is no key and no end yet, which a script that is not held open
    // never shows.
    EXPECT_EQ(keyboard.waits(), 0);
}

TEST(ScriptedKeyboard, HeldOpenAWaitIsTheBreakKey) {
    std::atomic<bool> flag{false};
    ScriptedKeyboard keyboard;
    keyboard.hold_open_with_break(flag);
    EXPECT_FALSE(keyboard.input_ended());
    // Held open, the script would have nothing to end a wait, so the wait sets the flag itself, as
    // a break would, and returns.
    keyboard.wait(flag);
    EXPECT_TRUE(flag.load());
}

// The signal handlers, put in and taken out again.
TEST(BreakSignals, EachBreakSignalSetsTheFlagAndHandlersAreRestored) {
    for (int number : {SIGQUIT, SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // With a null new action sigaction only reports the current one, so nothing is changed by
        // looking.
        sigaction(number, nullptr, &before);
        std::atomic<bool> flag{false};
        {
            // The inner scope ends before the handlers are read again, because it is the
            // destructor that puts the old ones back.
            BreakSignals signals(flag);
            // raise returns only after the handler has run, so the flag can be checked at once.
            // With no handler in place the default action of these signals would end the test
            // program.
            raise(number);
            EXPECT_TRUE(flag.load()) << number;
        }
        struct sigaction after {};
        sigaction(number, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << number;
    }
}

TEST(BreakSignals, TheSetHoldsTheFourSignals) {
    const sigset_t set = break_signal_set();
    for (int number : {SIGQUIT, SIGINT, SIGTERM, SIGHUP}) EXPECT_EQ(sigismember(&set, number), 1) << number;
    // SIGTSTP stands for the signals that are not a break and must stay out of the set.
    EXPECT_EQ(sigismember(&set, SIGTSTP), 0);
}

TEST(BreakSignals, ASignalWakesABlockedWait) {
    Pipe p;  // never written: only the signal can end the wait
    std::atomic<bool> flag{false};
    BreakSignals signals(flag);
    StreamKeyboard keyboard(p.reader());
    // Taken here, in the thread that will wait, so that pthread_kill aims at it; a signal sent to
    // the whole process could be handled by the sender thread instead.
    const pthread_t waiter = pthread_self();
    std::thread sender([&] {
        // The first signal handled sets the flag and stops the sender. The wait therefore has to
        // notice a signal that lands between its look at the flag and its block, or it would sleep
        // for good.
        while (!flag.load()) {
            pthread_kill(waiter, SIGTERM);
            std::this_thread::yield();
        }
    });
    keyboard.wait(flag);
    // Joined before signals is destroyed, so no SIGTERM can arrive once the old handlers are back.
    sender.join();
    EXPECT_TRUE(flag.load());
}

using testing_support::Pty;

// The next key, waiting as the line editor does.
KeyCode next_key(Keyboard& keyboard) {
    // The flag stays false and input_ended is not asked, so call this only when a key is sure to
    // come.
    const std::atomic<bool> wake{false};
    while (!keyboard.key_waiting()) keyboard.wait(wake);
    return keyboard.take_key();
}

TEST(TerminalSession, RawModeWhileAliveAndTheSavedModesRestoredExactly) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    termios before{};
    ASSERT_EQ(tcgetattr(pty.follower, &before), 0);
    {
        // Raw mode lasts as long as this object. The scope closes before the modes are read again,
        // so the checks below it see what the destructor restored.
        TerminalSession session(pty.follower);
        ASSERT_TRUE(session.raw_mode());
        termios raw{};
        ASSERT_EQ(tcgetattr(pty.follower, &raw), 0);
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
        // Signals stay on, but the interrupt and suspend characters are disabled. Ctrl+C thus
        // arrives as byte 3, while the quit character, 0x1C, still raises SIGQUIT, one of the
        // break signals.
        EXPECT_NE(raw.c_lflag & ISIG, 0u);
        // With ICRNL off the Enter key arrives as CR and is not turned into LF; with IXON off,
        // Ctrl+S and Ctrl+Q come through as keys.
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
        EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
        EXPECT_EQ(raw.c_cc[VQUIT], 0x1C);
        // Comparing the whole word shows that OPOST is the only output flag cleared.
        EXPECT_EQ(raw.c_oflag, before.c_oflag & ~static_cast<tcflag_t>(OPOST));
    }
    termios after{};
    ASSERT_EQ(tcgetattr(pty.follower, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(after.c_cc[i], before.c_cc[i]) << i;
}

// Keys from elsewhere: the terminal drawn on only loses its output
// processing, and gets it back; a keyboard terminal, when there is one, wins.
TEST(TerminalSession, OutputTerminalOnlyLosesOutputProcessing) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    termios before{};
    ASSERT_EQ(tcgetattr(pty.follower, &before), 0);
    {
        // -1 means there is no keyboard terminal, so the third argument, the terminal drawn on, is
        // the one held.
        TerminalSession session(-1, nullptr, pty.follower);
        termios held{};
        ASSERT_EQ(tcgetattr(pty.follower, &held), 0);
        EXPECT_EQ(held.c_oflag, before.c_oflag & ~static_cast<tcflag_t>(OPOST));
        // Echo, line editing and the control characters must stay as they were, since no keys are
        // read from this terminal.
        EXPECT_EQ(held.c_lflag, before.c_lflag);
        EXPECT_EQ(held.c_iflag, before.c_iflag);
        for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(held.c_cc[i], before.c_cc[i]) << i;
    }
    termios after{};
    ASSERT_EQ(tcgetattr(pty.follower, &after), 0);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    {
        MemFile file;  // not a terminal: nothing is held
        TerminalSession session(-1, nullptr, file.fd());
        EXPECT_FALSE(session.raw_mode());
    }
    {
        Pty other;
        ASSERT_TRUE(other.ok());
        // Both are terminals here. The first must go raw and the second keep its output
        // processing.
        TerminalSession session(pty.follower, nullptr, other.follower);
        termios keys{};
        ASSERT_EQ(tcgetattr(pty.follower, &keys), 0);
        EXPECT_EQ(keys.c_lflag & (ECHO | ICANON), 0u);
        termios output{};
        ASSERT_EQ(tcgetattr(other.follower, &output), 0);
        EXPECT_NE(output.c_oflag & OPOST, 0u) << "only one terminal is held";
    }
}

TEST(TerminalKeyboard, KeysAsTheTerminalSendsThem) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    // The session has to come first. In the terminal's usual line mode the 1 would be held back
    // until the line ended, DEL would erase and byte 3 would raise SIGINT before the keyboard saw
    // them.
    TerminalSession session(pty.follower);
    TerminalKeyboard keyboard(pty.follower);
    pty.type("1\r\x1b[D\x7f\x03\x1b[1;5D");
    const std::vector<KeyCode> want{k1, enter, keys::left_arrow, keys::backspace, 0x2E03, 0x7300};
    for (KeyCode key : want) EXPECT_EQ(next_key(keyboard), key);
}

TEST(TerminalKeyboard, EscAloneIsEscOnceTheSequenceTimesOut) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    TerminalSession session(pty.follower);
    TerminalKeyboard keyboard(pty.follower);
    pty.type("\x1b");
    // No further byte follows, so this returns only once the timeout has settled the ESC.
    EXPECT_EQ(next_key(keyboard), keys::escape);
    // In one write, as a multiplexer passes a quick Esc and the next key:
    // the Esc key, then the key.
    pty.type(
        "\x1b"
        "4");
    // The 4 arrives together with the ESC, so the timeout plays no part; the 4 itself shows that
    // no sequence follows, and both keys come out in order.
    EXPECT_EQ(next_key(keyboard), keys::escape);
    EXPECT_EQ(next_key(keyboard), 0x0534);
    // ESC [ that goes no further within the timeout: Esc, then '['.
    pty.type("\x1b[");
    EXPECT_EQ(next_key(keyboard), keys::escape);
    EXPECT_EQ(next_key(keyboard), 0x1A5B);
}

TEST(TerminalKeyboard, DiscardFlushesTypeAhead) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    TerminalSession session(pty.follower);
    TerminalKeyboard keyboard(pty.follower);
    pty.type("1");
    EXPECT_EQ(next_key(keyboard), k1);
    pty.type("2");
    keyboard.wait(std::atomic<bool>{false});  // "2" has reached the terminal's queue
    // The 2 is still in the terminal's queue and not yet read, so the discard has to flush that
    // queue as well. Without the wait before it, the 2 might arrive after the flush and survive.
    keyboard.discard_waiting();
    EXPECT_FALSE(keyboard.key_waiting());
    pty.type("3");
    // Getting 3 here shows that the 2 is gone and that the keyboard still reads after a discard.
    EXPECT_EQ(next_key(keyboard), k3);
}

}  // namespace
}  // namespace xtaldiv
