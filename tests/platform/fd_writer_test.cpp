#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/fd_writer.h"

namespace xtaldiv {
namespace {

TEST(FdWriter, NonBlockingPipeGetsEveryByteInOrder) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    std::string data;
    for (int i = 0; i < (1 << 20); ++i) data += static_cast<char>('a' + i % 23);
    std::string received;
    std::thread reader([&] {
        char buffer[1000];  // small reads: the writer sees a full pipe often
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    });
    FdWriter writer(fds[1]);
    writer.write(data);
    EXPECT_FALSE(writer.failed());
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(received, data);
}

}  // namespace
}  // namespace xtaldiv
