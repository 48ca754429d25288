// The page's options: its query string (xtaldiv.html?87=N&VGA=Y) as the
// entries of an environment, in order, for the same matching rules as the
// process environment elsewhere. Each &-separated part is one entry, '+'
// a space and %HH its byte; empty parts are left out (an empty entry would
// end the list).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace xtaldiv {

class QueryEnvironment {
public:
    explicit QueryEnvironment(std::string_view query);
    // NAME=value strings, then a null pointer.
    const char* const* entries() const { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
};

}  // namespace xtaldiv
