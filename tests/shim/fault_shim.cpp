// A fault planted in the program for the end-to-end tests, loaded with
// LD_PRELOAD: at the Nth call of one kind (malloc, counting calloc and
// realloc with it; write, read, ioctl, tcsetattr, tcgetattr, poll, ppoll)
// it raises a signal just before the call, or makes that call fail, or
// makes every call from the Nth on fail (malloc gives nullptr, the others
// -1 with EIO). Set by XTALDIV_FAULT=KIND:N:ACTION, ACTION a signal number,
// "fail" (from N on) or "once" (the Nth call only); when the fault first
// acts, the file XTALDIV_FAULT_FIRED names (if set) is created, so a test
// knows the program got that far. A child the program forks counts on from
// the parent's calls and fails as it would; a signal is only raised in the
// program's own process (a break signal is sent to the program).
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* old, size_t size);
}

namespace {

enum Kind { k_malloc, k_write, k_read, k_ioctl, k_tcsetattr, k_tcgetattr, k_poll, k_ppoll, k_none };
constexpr std::array<const char*, k_none> kind_names = {"malloc",    "write",     "read", "ioctl",
                                                        "tcsetattr", "tcgetattr", "poll", "ppoll"};

enum class Action { fail_from, fail_once, raise_signal };

struct Plan {
    bool read = false;
    pid_t owner = 0;
    Kind kind = k_none;
    long at = 0;
    Action action = Action::fail_from;
    int signal = 0;
    bool fired = false;
    std::array<long, k_none> calls{};
};

Plan plan;

// Parses XTALDIV_FAULT without allocating: getenv and the C string calls only.
void read_plan() {
    plan.read = true;
    plan.owner = ::getpid();
    const char* text = std::getenv("XTALDIV_FAULT");
    if (text == nullptr) return;
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) return;
    for (int k = 0; k < k_none; ++k) {
        const std::size_t length = std::strlen(kind_names[static_cast<std::size_t>(k)]);
        if (static_cast<std::size_t>(colon - text) == length &&
            std::strncmp(text, kind_names[static_cast<std::size_t>(k)], length) == 0) {
            plan.kind = static_cast<Kind>(k);
        }
    }
    char* rest = nullptr;
    plan.at = std::strtol(colon + 1, &rest, 10);
    if (rest == nullptr || *rest != ':') plan.kind = k_none;
    const char* action = rest != nullptr && *rest == ':' ? rest + 1 : "";
    if (std::strcmp(action, "fail") == 0) {
        plan.action = Action::fail_from;
    } else if (std::strcmp(action, "once") == 0) {
        plan.action = Action::fail_once;
    } else {
        plan.action = Action::raise_signal;
        plan.signal = std::atoi(action);
        if (plan.signal <= 0) plan.kind = k_none;
    }
}

void report_fired() {
    if (plan.fired) return;
    plan.fired = true;
    if (const char* path = std::getenv("XTALDIV_FAULT_FIRED")) {
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
}

// Counts a call of `kind`; true when it is to fail. A signal is raised here.
bool planted(Kind kind) {
    if (!plan.read) read_plan();
    if (kind != plan.kind) return false;
    const long call = ++plan.calls[static_cast<std::size_t>(kind)];
    switch (plan.action) {
        case Action::raise_signal:
            if (call == plan.at && ::getpid() == plan.owner) {
                report_fired();
                ::raise(plan.signal);
            }
            return false;
        case Action::fail_once:
            if (call != plan.at) return false;
            break;
        case Action::fail_from:
            if (call < plan.at) return false;
            break;
    }
    report_fired();
    return true;
}

// The real function, looked up at its first call (no static guard: the
// shim needs nothing of the C++ runtime).
template <typename Function>
Function next(Function& slot, const char* name) {
    if (slot == nullptr) slot = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    return slot;
}

ssize_t (*real_write)(int, const void*, size_t) = nullptr;
ssize_t (*real_read)(int, void*, size_t) = nullptr;
int (*real_ioctl)(int, unsigned long, void*) = nullptr;
int (*real_tcsetattr)(int, int, const struct termios*) = nullptr;
int (*real_tcgetattr)(int, struct termios*) = nullptr;
int (*real_poll)(struct pollfd*, nfds_t, int) = nullptr;
int (*real_ppoll)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*) = nullptr;

}  // namespace

extern "C" {

void* malloc(size_t size) {
    if (planted(k_malloc)) return nullptr;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    if (planted(k_malloc)) return nullptr;
    return __libc_calloc(count, size);
}

void* realloc(void* old, size_t size) {
    if (planted(k_malloc)) return nullptr;
    return __libc_realloc(old, size);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    const auto real = next(real_write, "write");
    if (planted(k_write)) return errno = EIO, -1;
    return real(fd, bytes, count);
}

ssize_t read(int fd, void* bytes, size_t count) {
    const auto real = next(real_read, "read");
    if (planted(k_read)) return errno = EIO, -1;
    return real(fd, bytes, count);
}

int ioctl(int fd, unsigned long request, ...) {
    const auto real = next(real_ioctl, "ioctl");
    va_list list;
    va_start(list, request);
    void* argument = va_arg(list, void*);
    va_end(list);
    if (planted(k_ioctl)) return errno = EIO, -1;
    return real(fd, request, argument);
}

int tcsetattr(int fd, int when, const struct termios* modes) {
    const auto real = next(real_tcsetattr, "tcsetattr");
    if (planted(k_tcsetattr)) return errno = EIO, -1;
    return real(fd, when, modes);
}

int tcgetattr(int fd, struct termios* modes) {
    const auto real = next(real_tcgetattr, "tcgetattr");
    if (planted(k_tcgetattr)) return errno = EIO, -1;
    return real(fd, modes);
}

int poll(struct pollfd* fds, nfds_t count, int timeout) {
    const auto real = next(real_poll, "poll");
    if (planted(k_poll)) return errno = EIO, -1;
    return real(fds, count, timeout);
}

int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
    const auto real = next(real_ppoll, "ppoll");
    if (planted(k_ppoll)) return errno = EIO, -1;
    return real(fds, count, timeout, mask);
}
}
