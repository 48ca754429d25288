// A failing allocator for tests: while an AllocationLimit lives, every
// operator new of more than `bytes` throws std::bad_alloc, as it would when
// memory runs out. (This test program replaces the global operator new.)
#pragma once
#include <cstddef>

namespace xtaldiv {

class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace xtaldiv
