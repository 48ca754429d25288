// A pseudo-terminal for tests: the code under test uses the follower side,
// the test types on (and reads from) the leader side.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace xtaldiv::testing_support {

struct Pty {
    Pty() {
        leader = posix_openpt(O_RDWR | O_NOCTTY);
        if (leader < 0 || grantpt(leader) != 0 || unlockpt(leader) != 0) return;
        follower = open(ptsname(leader), O_RDWR | O_NOCTTY);
    }
    ~Pty() {
        if (follower >= 0) close(follower);
        if (leader >= 0) close(leader);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return follower >= 0; }
    void type(const std::string& bytes) { ASSERT_EQ(write(leader, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    termios modes() const {
        termios t{};
        tcgetattr(follower, &t);
        return t;
    }

    int leader = -1;
    int follower = -1;
};

}  // namespace xtaldiv::testing_support
