#include "platform/posix/job_control.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_keyboard.h"
#include "platform/posix/terminal_session.h"
#include "platform/pty_fixture.h"
#include "platform/scripted_keyboard.h"
#include "platform/terminal_display.h"
#include "platform/terminal_model.h"

namespace xtaldiv {
namespace {

// --- JobControl: what each set of flags leads to --------------------------------

// A client that writes down what it was asked to do.
class Recorder final : public TerminalClient {
public:
    Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void suspend() override { log_.push_back(name_ + ".suspend"); }
    void resume() override { log_.push_back(name_ + ".resume"); }
    void resized() override { log_.push_back(name_ + ".resized"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

struct Flags {
    bool stop, resumed, resized;
};

using Log = std::vector<std::string>;

TEST(JobControl, EachFlagSetLeadsToItsSteps) {
    struct Case {
        const char* name;
        Flags flags;
        Log steps;
    };
    const Log stop_and_resume{"display.suspend", "keyboard.suspend", "stop", "keyboard.resume", "display.resume"};
    const std::vector<Case> cases = {
        {"nothing", {false, false, false}, {}},
        // Left the terminal last attached first; taken over first attached first.
        {"stop", {true, false, false}, stop_and_resume},
        // Continued after a stop by another hand (SIGSTOP): raw mode and repaint.
        {"continued", {false, true, false}, {"keyboard.resume", "display.resume"}},
        {"resized", {false, false, true}, {"keyboard.resized", "display.resized"}},
        // Resuming takes the size again: no separate resize.
        {"stop and resize", {true, false, true}, stop_and_resume},
        {"continue and resize", {false, true, true}, {"keyboard.resume", "display.resume"}},
        // A continue already pending belongs to the stop: one resume only.
        {"stop and continue", {true, true, false}, stop_and_resume},
    };
    for (const auto& c : cases) {
        Log log;
        JobSignalFlags flags;
        JobControl job(flags, [&](const std::atomic<bool>&, const std::function<void()>& give_back) {
            give_back();
            log.push_back("stop");
        });
        Recorder keyboard("keyboard", log);
        Recorder display("display", log);
        job.attach(keyboard);
        job.attach(display);
        flags.stop = c.flags.stop;
        flags.resumed = c.flags.resumed;
        flags.resized = c.flags.resized;
        EXPECT_EQ(job.pending(), c.flags.stop || c.flags.resumed || c.flags.resized) << c.name;
        job.service();
        EXPECT_EQ(log, c.steps) << c.name;
        EXPECT_FALSE(job.pending()) << c.name;
    }
}

TEST(JobControl, SignalsDuringTheStopAreTakenInTheSameService) {
    Log log;
    JobSignalFlags flags;
    // The continue that ends the stop sets its flag, as SIGCONT does; a
    // resize while stopped arrives with it.
    JobControl job(flags, [&](const std::atomic<bool>&, const std::function<void()>& give_back) {
        give_back();
        log.push_back("stop");
        flags.resumed = true;
        flags.resized = true;
    });
    Recorder display("display", log);
    job.attach(display);
    flags.stop = true;
    job.service();
    EXPECT_EQ(log, (Log{"display.suspend", "stop", "display.resume", "display.resized"}));
    EXPECT_FALSE(job.pending());
}

TEST(JobControl, AStopDuringTheResumeIsServedBeforeReturning) {
    Log log;
    JobSignalFlags flags;
    int stops = 0;
    JobControl job(flags, [&](const std::atomic<bool>&, const std::function<void()>& give_back) {
        give_back();
        log.push_back("stop");
        if (++stops == 1) flags.stop = true;  // stopped again at once
    });
    Recorder display("display", log);
    job.attach(display);
    flags.stop = true;
    job.service();
    EXPECT_EQ(log, (Log{"display.suspend", "stop", "display.resume", "display.suspend", "stop", "display.resume"}));
}

TEST(JobControlledKeyboard, PendingFlagsAreServedInsteadOfWaiting) {
    Log log;
    JobSignalFlags flags;
    JobControl job(flags, [&](const std::atomic<bool>&, const std::function<void()>& give_back) {
        give_back();
        log.push_back("stop");
    });
    Recorder display("display", log);
    job.attach(display);
    ScriptedKeyboard inner({'1'});
    JobControlledKeyboard keyboard(inner, job);
    const std::atomic<bool> wake{false};

    flags.resized = true;
    keyboard.wait(wake);
    EXPECT_EQ(inner.waits(), 0);
    EXPECT_EQ(log, (Log{"display.resized"}));

    keyboard.wait(wake);  // nothing pending: the keyboard's own wait
    EXPECT_EQ(inner.waits(), 1);
    EXPECT_EQ(log.size(), 1u);
    ASSERT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.take_key(), '1');
    EXPECT_TRUE(keyboard.input_ended());
}

// Each way of looking at the keys serves what is pending first.
TEST(JobControlledKeyboard, EachLookServesPendingFlagsFirst) {
    for (const bool as_run : {false, true}) {
        SCOPED_TRACE(as_run ? "take_run" : "key_waiting");
        Log log;
        JobSignalFlags flags;
        JobControl job(flags, [](const std::atomic<bool>&, const std::function<void()>&) {});
        Recorder display("display", log);
        job.attach(display);
        ScriptedKeyboard inner({'1', '2', keys::enter, '3'});
        JobControlledKeyboard keyboard(inner, job);
        flags.resized = true;
        if (as_run) {
            std::array<KeyCode, 8> run{};
            EXPECT_EQ(keyboard.take_run(run).keys(), 3u);
        } else {
            EXPECT_TRUE(keyboard.key_waiting());
        }
        EXPECT_EQ(log, (Log{"display.resized"}));
    }
}

// --- The signals --------------------------------------------------------------

// A stop asked for: its flag, or SIGTSTP held pending (JobSignalFlags).
bool stop_asked(const JobSignalFlags& flags) {
    return flags.stop.load() || (flags.stop_fd >= 0 && stop_signal_pending());
}

TEST(JobSignals, EachSignalSetsItsFlagAndHandlersAreRestored) {
    for (int number : {SIGTSTP, SIGCONT, SIGWINCH}) {
        struct sigaction before {};
        sigaction(number, nullptr, &before);
        JobSignalFlags flags;
        {
            JobSignals signals(flags);
            raise(number);  // the handler only sets the flag (or SIGTSTP stays pending): no stop
            EXPECT_EQ(stop_asked(flags), number == SIGTSTP) << number;
            EXPECT_EQ(flags.resumed.load(), number == SIGCONT) << number;
            EXPECT_EQ(flags.resized.load(), number == SIGWINCH) << number;
        }
        struct sigaction after {};
        sigaction(number, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << number;
    }
}

TEST(JobSignals, AnIgnoredStopSignalStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    sigaction(SIGTSTP, &ignore, &before);
    JobSignalFlags flags;
    {
        JobSignals signals(flags);
        struct sigaction now {};
        sigaction(SIGTSTP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        raise(SIGTSTP);
        EXPECT_FALSE(flags.stop.load());
    }
    struct sigaction after {};
    sigaction(SIGTSTP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    sigaction(SIGTSTP, &before, nullptr);
}

TEST(JobSignals, TheSetHoldsTheThreeSignals) {
    const sigset_t set = job_signal_set();
    for (int number : {SIGTSTP, SIGCONT, SIGWINCH}) EXPECT_EQ(sigismember(&set, number), 1) << number;
    EXPECT_EQ(sigismember(&set, SIGINT), 0);
}

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int fds[2] = {-1, -1};
};

TEST(JobSignals, APendingFlagEndsTheWaitAtOnce) {
    Pipe p;  // never written
    const std::atomic<bool> wake{false};
    for (int which = 0; which < 3; ++which) {
        JobSignalFlags flags;
        (which == 0 ? flags.stop : which == 1 ? flags.resumed : flags.resized) = true;
        wait_for_input(p.fds[0], wake, -1, &flags);  // would block for ever otherwise
        SUCCEED();
    }
}

TEST(JobSignals, EachSignalWakesABlockedWait) {
    for (int number : {SIGTSTP, SIGCONT, SIGWINCH}) {
        Pipe p;
        const std::atomic<bool> wake{false};
        JobSignalFlags flags;
        JobSignals signals(flags);
        const pthread_t waiter = pthread_self();
        std::atomic<bool> done{false};
        std::thread sender([&] {
            while (!done.load()) {
                pthread_kill(waiter, number);
                std::this_thread::yield();
            }
        });
        // With the job-control signals blocked around it, the wait must
        // still let them in.
        sigset_t job = job_signal_set();
        sigset_t old;
        pthread_sigmask(SIG_BLOCK, &job, &old);
        wait_for_input(p.fds[0], wake, -1, &flags);
        done = true;
        sender.join();
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        EXPECT_TRUE(flags.any() || stop_asked(flags)) << number;
    }
}

TEST(JobSignals, AContinueAfterAStopCallsItOff) {
    // kill -TSTP and kill -CONT back to back, before the program looks:
    // nothing is left to stop for, only the continue to follow.
    JobSignalFlags flags;
    JobSignals signals(flags);
    raise(SIGTSTP);
    raise(SIGCONT);
    EXPECT_FALSE(stop_asked(flags));
    EXPECT_TRUE(flags.resumed.load());
    // The other order is a stop that is meant.
    flags.resumed = false;
    raise(SIGCONT);
    raise(SIGTSTP);
    EXPECT_TRUE(stop_asked(flags));
    EXPECT_TRUE(flags.resumed.load());
}

// Runs `body` in a child with the job-control signals caught, in a process
// group of its own with the parent outside it: not orphaned, so a stop is
// not discarded. The child exits with what `body` returns.
pid_t stoppable_child(const std::function<int(JobSignalFlags&)>& body) {
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        JobSignalFlags flags;
        JobSignals signals(flags);
        _exit(body(flags));
    }
    return child;
}

TEST(StopThisProcess, AContinueWhileTheTerminalIsGivenBackCallsTheStopOff) {
    // A continue seen before, or one that comes after the stop was taken,
    // while the terminal is given back: the process must not stop (nothing
    // would continue it).
    const pid_t child = stoppable_child([](JobSignalFlags& flags) {
        for (const bool already : {true, false}) {
            flags.resumed = already;
            int gave_back = 0;
            stop_this_process(flags.resumed, [&] {
                ++gave_back;
                kill(getpid(), SIGCONT);
            });
            if (gave_back != (already ? 0 : 1)) return 3;
        }
        return flags.resumed.load() ? 0 : 4;
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    if (WIFSTOPPED(status)) {
        kill(child, SIGCONT);
        waitpid(child, &status, 0);
        FAIL() << "stopped although continued";
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StopThisProcess, StopsForRealAndGoesOnWhenContinued) {
    const pid_t child = stoppable_child([](JobSignalFlags& flags) {
        struct sigaction installed {};
        sigaction(SIGTSTP, nullptr, &installed);
        const std::atomic<bool> continued{false};
        stop_this_process(continued, [] {});
        struct sigaction after {};
        sigaction(SIGTSTP, nullptr, &after);
        // The handler is back and the continue was seen.
        return after.sa_handler == installed.sa_handler && flags.resumed.load() ? 0 : 3;
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// --- The keyboard and the display on a pseudo-terminal ---------------------------

using testing_support::Pty;

bool same_modes(const termios& a, const termios& b) {
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag)
        return false;
    for (std::size_t i = 0; i < NCCS; ++i) {
        if (a.c_cc[i] != b.c_cc[i]) return false;
    }
    return true;
}

bool raw(const termios& t) { return (t.c_lflag & (ECHO | ICANON)) == 0 && t.c_cc[VSUSP] == _POSIX_VDISABLE; }

TEST(TerminalSessionJobControl, SuspendGivesTheSavedModesResumeRawModeFromThem) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    const termios before = pty.modes();
    TerminalSession session(pty.follower);
    ASSERT_TRUE(raw(pty.modes()));
    const termios raw_modes = pty.modes();

    session.suspend();
    EXPECT_TRUE(same_modes(pty.modes(), before));
    EXPECT_FALSE(session.raw_mode());
    // The shell changes the modes while the program is stopped.
    termios changed = before;
    changed.c_lflag &= ~static_cast<tcflag_t>(ECHOE);
    changed.c_cc[VERASE] = 0x08;
    ASSERT_EQ(tcsetattr(pty.follower, TCSANOW, &changed), 0);
    session.resume();
    EXPECT_TRUE(session.raw_mode());
    EXPECT_TRUE(same_modes(pty.modes(), raw_modes));  // from the modes saved at start
    session.leave_raw_mode();
    EXPECT_TRUE(same_modes(pty.modes(), before));
}

TEST(TerminalSessionJobControl, ResumeAfterAStopByAnotherHandEntersRawModeAgain) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    const termios before = pty.modes();
    {
        TerminalSession session(pty.follower);
        const termios raw_modes = pty.modes();
        // SIGSTOP: no suspend; the shell puts its own modes back.
        ASSERT_EQ(tcsetattr(pty.follower, TCSANOW, &before), 0);
        session.resume();
        EXPECT_TRUE(same_modes(pty.modes(), raw_modes));
    }
    EXPECT_TRUE(same_modes(pty.modes(), before));  // and the end restores them
}

// The one order of a stop and a continue: the screen is given back while
// the modes are still raw, the modes after; after a continue raw mode comes
// back before the screen is repainted.
TEST(TerminalSessionJobControl, TheScreenIsLeftBeforeTheModesAndRepaintedAfter) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    struct Screen final : TerminalClient {
        const Pty* pty = nullptr;
        std::vector<std::string> steps;
        void suspend() override { steps.push_back(raw(pty->modes()) ? "leave, raw" : "leave, not raw"); }
        void resume() override { steps.push_back(raw(pty->modes()) ? "repaint, raw" : "repaint, not raw"); }
        void resized() override { steps.push_back("resized"); }
    } screen;
    screen.pty = &pty;
    TerminalSession session(pty.follower);
    session.attach_screen(screen);
    session.suspend();
    session.resume();
    session.resized();
    EXPECT_EQ(screen.steps, (std::vector<std::string>{"leave, raw", "repaint, raw", "resized"}));
}

TEST(TerminalKeyboardJobControl, AWaitEndsForAPendingFlagAndForTheSignals) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    TerminalSession session(pty.follower);
    TerminalKeyboard keyboard(pty.follower);
    JobSignalFlags flags;
    keyboard.wake_on(flags);
    const std::atomic<bool> wake{false};
    flags.resized = true;
    keyboard.wait(wake);  // no input: only the flag ends it
    EXPECT_FALSE(keyboard.key_waiting());

    flags.resized = false;
    JobSignals signals(flags);
    const pthread_t waiter = pthread_self();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        while (!done.load()) {
            pthread_kill(waiter, SIGWINCH);
            std::this_thread::yield();
        }
    });
    keyboard.wait(wake);
    done = true;
    sender.join();
    EXPECT_TRUE(flags.resized.load());
}

// Everything the leader side can read now.
std::string drain(int leader) {
    std::string all;
    char buffer[4096];
    const int flags = fcntl(leader, F_GETFL);
    fcntl(leader, F_SETFL, flags | O_NONBLOCK);
    ssize_t n;
    while ((n = read(leader, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(n));
    fcntl(leader, F_SETFL, flags);
    return all;
}

TEST(TerminalDisplayJobControl, ResizedTakesTheSizeTheTerminalNowReports) {
    Pty pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(ioctl(pty.follower, TIOCSWINSZ, &ws), 0);
    TerminalDisplay display(pty.follower);
    Console console(display);
    console.initialise();
    console.clear_window();
    console.write_text(std::string(79, 'a') + "Z");
    display.flush();
    drain(pty.leader);

    ws.ws_col = 30;
    ws.ws_row = 8;
    ASSERT_EQ(ioctl(pty.follower, TIOCSWINSZ, &ws), 0);
    display.resized();
    EXPECT_EQ(display.size().columns, 30);
    EXPECT_EQ(display.size().rows, 8);
    const std::string small = drain(pty.leader);
    EXPECT_NE(small.find(std::string(30, 'a')), std::string::npos);
    EXPECT_EQ(small.find('Z'), std::string::npos);        // column 80 is not drawn
    EXPECT_EQ(small.find("\x1b[9;"), std::string::npos);  // nor row 9

    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(ioctl(pty.follower, TIOCSWINSZ, &ws), 0);
    display.resized();
    TerminalModel grown(80, 25);
    grown.feed(drain(pty.leader));
    expect_shows(grown, console, 80, "grown back");
    console.close();
}

}  // namespace
}  // namespace xtaldiv
