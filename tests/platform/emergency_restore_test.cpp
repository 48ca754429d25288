// The emergency restore, in a child process on a pseudo-terminal: a fatal
// signal writes the kept reset, puts the kept modes back and still ends the
// process by that signal; an ignored signal stays ignored; nothing kept,
// nothing written.
#include "platform/posix/emergency_restore.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/pty_fixture.h"

namespace xtaldiv {
namespace {

using testing_support::Pty;

std::string read_waiting(int fd) {
    std::string out;
    char buffer[256];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 100) > 0) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// Runs `body` in a child with an EmergencyRestore that keeps the pty's
// modes and a reset, after changing the modes; returns the wait status.
template <typename Body>
int in_child(Pty& pty, bool keep, Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        EmergencyRestore restore;
        const termios found = pty.modes();
        if (keep) {
            restore.keep_modes(pty.follower, found);
            restore.keep_reset(pty.follower, "RESET");
        }
        termios raw = found;
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
        tcsetattr(pty.follower, TCSANOW, &raw);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(EmergencyRestore, FatalSignalPutsTheTerminalBackAndStillEndsTheProcess) {
    int rt = SIGRTMIN;
    for (int number : {SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, rt}) {
        SCOPED_TRACE(strsignal(number));
        Pty pty;
        ASSERT_TRUE(pty.ok());
        const termios before = pty.modes();
        const int status = in_child(pty, true, [number] { raise(number); });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), number);
        EXPECT_EQ(read_waiting(pty.leader), "RESET");
        const termios after = pty.modes();
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
    }
}

// Uses up any stack (`stop` is never set); the volatile array keeps each frame.
int recurse(const volatile bool& stop, int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (stop) return 0;
    return recurse(stop, depth + 1) + frame[0];
}

TEST(EmergencyRestore, StackOverflowStillRestores) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const termios before = pty.modes();
    const int status = in_child(pty, true, [] {
        const rlimit small_stack{1 << 20, 1 << 20};  // an overflow within a megabyte
        setrlimit(RLIMIT_STACK, &small_stack);
        const volatile bool stop = false;
        recurse(stop, 0);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(read_waiting(pty.leader), "RESET");
    EXPECT_EQ(pty.modes().c_lflag, before.c_lflag);
}

TEST(EmergencyRestore, NothingKeptNothingWritten) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const int status = in_child(pty, false, [] { raise(SIGUSR1); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGUSR1);
    EXPECT_EQ(read_waiting(pty.leader), "");
}

TEST(EmergencyRestore, IgnoredSignalStaysIgnored) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const int status = in_child(pty, true, [] {
        signal(SIGUSR2, SIG_IGN);
        {
            // Made while SIGUSR2 is ignored: it stays so.
            EmergencyRestore inner;
            raise(SIGUSR2);
        }
        struct sigaction now {};
        sigaction(SIGUSR2, nullptr, &now);
        if (now.sa_handler != SIG_IGN) _exit(2);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace xtaldiv
