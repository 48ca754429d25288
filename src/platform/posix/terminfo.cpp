#include "platform/posix/terminfo.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace xtaldiv {

namespace {

static_assert(std::is_trivially_copyable_v<TerminalCapabilities>, "sent through a pipe as bytes");

TerminalCapabilities read_entry(const char* term, int fd) {
    TerminalCapabilities capabilities;
    int status = 0;
    // With a status pointer setupterm reports a missing entry instead of
    // printing and exiting.
    if (setupterm(term, fd, &status) != OK) return capabilities;
    TERMINAL* entry = cur_term;
    // tigetflag: 1 present, 0 absent, -1 not a boolean capability.
    capabilities.back_colour_erase = tigetflag(const_cast<char*>("bce")) == 1;
    capabilities.deferred_wrap = tigetflag(const_cast<char*>("am")) == 1 && tigetflag(const_cast<char*>("xenl")) == 1;
    // tigetstr: the string, nullptr absent, (char*)-1 not a string capability.
    const char* ech = tigetstr(const_cast<char*>("ech"));
    capabilities.erase_characters =
        ech != nullptr && reinterpret_cast<std::intptr_t>(ech) != -1 && std::strcmp(ech, "\x1b[%p1%dX") == 0;
    // tigetnum: the number, -1 absent, -2 not a numeric capability.
    const int colours = tigetnum(const_cast<char*>("colors"));
    capabilities.colours = colours >= 0 ? colours : -1;
    del_curterm(entry);
    return capabilities;
}

// Reads into `bytes` until it is full or the pipe ends; the count read.
std::size_t read_all(int fd, char* bytes, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return got;
}

}  // namespace

// libtinfo ends the process itself when an allocation fails while it reads
// an entry (its own message and exit code 1; at times a crash). So the
// entry is read in a child process, which sends the capabilities back
// through a pipe, with its standard error silenced: a child that does not
// is memory that ran out, and the program ends as on any allocation
// failure. Without a pipe or a child the
// entry is read here.
TerminalCapabilities read_terminal_capabilities(const char* term, int fd) {
    if (term == nullptr || *term == '\0') return {};
    int channel[2];
    if (::pipe(channel) != 0) return read_entry(term, fd);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return read_entry(term, fd);
    }
    if (child == 0) {
        ::close(channel[0]);
        // The library's own message is not the program's: its ending is
        // reported by the parent.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
        const TerminalCapabilities found = read_entry(term, fd);
        const bool sent = ::write(channel[1], &found, sizeof found) == static_cast<ssize_t>(sizeof found);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    TerminalCapabilities found;
    const std::size_t got = read_all(channel[0], reinterpret_cast<char*>(&found), sizeof found);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != sizeof found) throw std::bad_alloc();
    return found;
}

}  // namespace xtaldiv
