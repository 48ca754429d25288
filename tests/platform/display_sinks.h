// Output sinks for display tests: a memory file (everything written, read
// back whole) and a socket pair that keeps the boundaries of writes.
#pragma once
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace xtaldiv {

// A memory file: everything written, read back whole.
class MemFile {
public:
    MemFile() : fd_(::memfd_create("display_test", MFD_CLOEXEC)) {}
    ~MemFile() { ::close(fd_); }
    int fd() const { return fd_; }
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
    std::vector<std::string> take() {
        std::vector<std::string> packets;
        ssize_t n;
        while ((n = ::recv(fds_[0], buffer_.data(), buffer_.size(), MSG_DONTWAIT)) >= 0) {
            packets.emplace_back(buffer_.data(), static_cast<std::size_t>(n));
        }
        return packets;
    }
    std::string take_all() {
        std::string all;
        for (const auto& p : take()) all += p;
        return all;
    }

private:
    int fds_[2] = {-1, -1};
    // Room for the largest packet, allocated once: a fresh megabyte for
    // every take is most of what a test that takes after each step costs
    // (under the sanitizers 37 s of the random-operations test).
    std::vector<char> buffer_ = std::vector<char>(1 << 20);
};

}  // namespace xtaldiv
