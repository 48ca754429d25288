/*
 * Finds the terminfo entry for a terminal name and turns it into capabilities. The name is checked
 * first, then search picks directories from the given places, in_directory tries both path layouts
 * in each, and read_file loads a candidate for parse_terminfo_entry. One fixed buffer is handed
 * down through all of these and overwritten by each attempt. A candidate that is unreadable, too
 * large or malformed is passed over, and when no candidate is left the result is the default
 * capabilities.
 */
#include "platform/posix/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/posix/terminfo_format.h"

namespace xtaldiv {

namespace {

// Compiled entries are a few kilobytes; one larger than this counts as none.
constexpr std::size_t entry_limit = std::size_t{32} * 1024;
using EntryBuffer = std::array<unsigned char, entry_limit>;
using PathBuffer = std::array<char, PATH_MAX>;

constexpr std::string_view system_directories[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// `parts` joined into `path` with a terminating NUL; false when too long.
bool join(PathBuffer& path, std::initializer_list<std::string_view> parts) {
    std::size_t length = 0;
    for (const std::string_view part : parts) {
        // The >= keeps one byte free for the NUL. As length thus stays below path.size(), the
        // subtraction cannot wrap.
        if (part.size() >= path.size() - length) return false;
        std::memcpy(path.data() + length, part.data(), part.size());
        length += part.size();
    }
    path[length] = '\0';
    return true;
}

// The size of the regular file at `path` read whole into `buffer`; nullopt
// when it cannot be read or does not fit.
std::optional<std::size_t> read_file(const char* path, EntryBuffer& buffer) {
    // O_NONBLOCK keeps the open from hanging on a FIFO before fstat can reject it, and O_NOCTTY
    // keeps a terminal device from becoming the controlling one.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::optional<std::size_t> size;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        std::size_t got = 0;
        for (;;) {
            // One byte past the buffer's end tells a file that does not fit.
            unsigned char beyond = 0;
            // Once the buffer is full, one more byte is asked for. A file of exactly 32768 bytes
            // then reads 0 and is accepted; one of 32769 reads 1 and leaves the loop with size
            // still unset.
            unsigned char* into = got < buffer.size() ? buffer.data() + got : &beyond;
            const std::size_t room = got < buffer.size() ? buffer.size() - got : 1;
            const ssize_t n = ::read(fd, into, room);
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) size = got;
            if (n <= 0 || got >= buffer.size()) break;
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return size;
}

// The entry `term` in directory `directory` + `suffix`, in either layout.
std::optional<TerminalCapabilities> in_directory(std::string_view directory, std::string_view suffix,
                                                 std::string_view term, EntryBuffer& buffer) {
    static constexpr char hex[] = "0123456789abcdef";
    const auto first = static_cast<unsigned char>(term[0]);
    const char first_char[] = {term[0]};
    // Both layouts come from the first byte, so term must not be empty. For "xterm" (x is 0x78)
    // the paths end in /x/xterm and then /78/xterm.
    const char first_hex[] = {hex[first >> 4], hex[first & 15]};
    for (const std::string_view leaf : {std::string_view(first_char, 1), std::string_view(first_hex, 2)}) {
        PathBuffer path;
        if (!join(path, {directory, suffix, "/", leaf, "/", term})) continue;
        const std::optional<std::size_t> size = read_file(path.data(), buffer);
        if (!size) continue;
        if (auto found = parse_terminfo_entry(buffer.data(), *size)) return found;
    }
    return std::nullopt;
}

std::optional<TerminalCapabilities> in_system_directories(std::string_view term, EntryBuffer& buffer) {
    for (const std::string_view directory : system_directories) {
        if (auto found = in_directory(directory, "", term, buffer)) return found;
    }
    return std::nullopt;
}

std::optional<TerminalCapabilities> search(std::string_view term, const TerminfoPlaces& places, EntryBuffer& buffer) {
    // A non-empty TERMINFO ends the search here even when it holds no such entry; an empty value
    // counts as unset.
    if (places.terminfo != nullptr && *places.terminfo != '\0') {
        return in_directory(places.terminfo, "", term, buffer);
    }
    if (places.home != nullptr && *places.home != '\0') {
        if (auto found = in_directory(places.home, "/.terminfo", term, buffer)) return found;
    }
    if (places.terminfo_dirs != nullptr) {
        std::string_view rest = places.terminfo_dirs;
        for (;;) {
            // Without a colon left, substr takes the whole rest and the loop ends after this
            // directory. "/a:" gives "/a" and then an empty element, which stands for the system's
            // directories at that place in the order.
            const std::size_t colon = rest.find(':');
            const std::string_view directory = rest.substr(0, colon);
            auto found =
                directory.empty() ? in_system_directories(term, buffer) : in_directory(directory, "", term, buffer);
            if (found) return found;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return in_system_directories(term, buffer);
}

}  // namespace

TerminfoPlaces terminfo_places_of_process() {
    // These pointers refer to the environment itself, so they must be used before a variable is
    // changed.
    return {std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS")};
}

TerminalCapabilities read_terminal_capabilities(const char* term, const TerminfoPlaces& places) {
    if (term == nullptr || *term == '\0') return {};
    const std::string_view name = term;
    // A name that is a path, or a hidden file, is no terminal type.
    if (name.front() == '.' || name.find('/') != std::string_view::npos) return {};
    // Left uninitialised: the parser is given only the count of bytes actually read.
    EntryBuffer buffer;
    return search(name, places, buffer).value_or(TerminalCapabilities{});
}

TerminalCapabilities read_terminal_capabilities(const char* term) {
    return read_terminal_capabilities(term, terminfo_places_of_process());
}

}  // namespace xtaldiv
