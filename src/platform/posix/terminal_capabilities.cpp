#include "platform/posix/terminal_capabilities.h"

#include <curses.h>
#include <term.h>

#include <cstdint>
#include <cstring>

namespace xtaldiv {

TerminalCapabilities read_terminal_capabilities(const char* term, int fd) {
    TerminalCapabilities capabilities;
    if (term == nullptr || *term == '\0') return capabilities;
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

}  // namespace xtaldiv
