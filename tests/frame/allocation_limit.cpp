/*
 * Swaps the program's global new and delete for malloc and free, refusing any request above a
 * single shared limit, which an AllocationLimit lowers while it lives and its destructor resets to
 * SIZE_MAX.
 */
#include "allocation_limit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> largest_allowed{SIZE_MAX};

void* allocate(std::size_t bytes) {
    if (bytes > largest_allowed.load()) throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhausted memory, so zero bytes are
    // requested as one.
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
    throw std::bad_alloc();
}

}  // namespace

namespace xtaldiv {

AllocationLimit::AllocationLimit(std::size_t bytes) { largest_allowed.store(bytes); }
AllocationLimit::~AllocationLimit() { largest_allowed.store(SIZE_MAX); }

}  // namespace xtaldiv

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
