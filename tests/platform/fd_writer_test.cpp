#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/fd_writer.h"
#include "platform/posix/signals.h"
#include "pty_fixture.h"

namespace xtaldiv {
namespace {

TEST(FdWriter, AReaderThatReadsGetsEveryByteInOrder) {
    // A non-blocking pipe (the writer sees it full often), and a blocking
    // one once the flag of never_block_after is set.
    for (const bool non_blocking : {true, false}) {
        SCOPED_TRACE(non_blocking ? "non-blocking" : "after the flag");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        if (non_blocking) ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
        std::string data;
        for (int i = 0; i < (1 << 20); ++i) data += static_cast<char>('a' + i % 23);
        std::string received;
        std::thread reader([&] {
            char buffer[1000];  // small reads
            ssize_t n;
            while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
                received.append(buffer, static_cast<std::size_t>(n));
        });
        const std::atomic<bool> flag{true};
        FdWriter writer(fds[1]);
        if (!non_blocking) writer.never_block_after(flag);
        writer.write(data);
        EXPECT_FALSE(writer.failed());
        ::close(fds[1]);
        reader.join();
        ::close(fds[0]);
        EXPECT_EQ(received, data);
    }
}

// A pipe whose reader never reads, filled up.
struct FullPipe {
    FullPipe() {
        EXPECT_EQ(::pipe(fds), 0);
        ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
        const std::string chunk(4096, 'x');
        while (::write(fds[1], chunk.data(), chunk.size()) > 0) {
        }
        ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) & ~O_NONBLOCK);
    }
    ~FullPipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int fds[2] = {-1, -1};
};

TEST(FdWriter, ABreakSignalEndsAWriteBlockedOnAReaderThatNeverReads) {
    FullPipe pipe;
    std::atomic<bool> request{false};
    std::atomic<bool> mark{false};
    BreakSignals signals(request, &mark);
    FdWriter writer(pipe.fds[1]);
    writer.never_block_after(mark);
    const pthread_t main_thread = pthread_self();
    std::thread sender([&] {
        while (!mark.load()) {  // until the handler has run
            pthread_kill(main_thread, SIGTERM);
            std::this_thread::yield();
        }
    });
    writer.write(std::string(1 << 20, 'y'));  // blocks until the signal
    sender.join();
    EXPECT_TRUE(mark.load());
    EXPECT_TRUE(writer.failed());
    EXPECT_FALSE(writer.reader_gone());
    writer.write("later");  // dropped at once
    EXPECT_TRUE(writer.failed());
}

// A terminal that has hung up is a reader gone, remembered quietly; a real
// failure throws. (A pipe's reader gone: transcript_display_test.)
TEST(FdWriter, HungUpTerminalIsReaderGoneFullDeviceThrows) {
    {  // a terminal that has hung up: its leader side closed, writes fail with EIO
        testing_support::Pty pty;
        ASSERT_TRUE(pty.ok());
        FdWriter writer(pty.follower);
        ::close(pty.leader);
        pty.leader = -1;
        EXPECT_NO_THROW(writer.write("x"));
        EXPECT_TRUE(writer.failed());
        EXPECT_TRUE(writer.reader_gone());
    }
    {  // a full device
        const int fd = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0);
        FdWriter writer(fd);
        try {
            writer.write("x");
            ADD_FAILURE() << "no WriteError";
        } catch (const WriteError& e) {
            EXPECT_EQ(e.error(), ENOSPC);
        }
        EXPECT_FALSE(writer.reader_gone());
        ::close(fd);
    }
}

}  // namespace
}  // namespace xtaldiv
