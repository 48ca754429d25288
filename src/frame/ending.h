// The ways the program ends, as exceptions thrown toward the frame, and the
// break request. The frame catches them, reports, restores and returns the
// exit code from main. Every folder may use this header; it uses nothing of
// the program's own.
#pragma once
#include <atomic>
#include <cstdint>

namespace xtaldiv {

// The run-time error numbers the program itself raises.
namespace error_number {
inline constexpr unsigned illegal_call = 5;  // an argument out of range, a template without a field
inline constexpr unsigned overflow = 6;
inline constexpr unsigned division_by_zero = 11;
}  // namespace error_number

// end_program: the normal end.
struct NormalEnd {};

struct RunTimeError {
    std::uint8_t number = error_number::illegal_call;
    std::uint16_t position = 0;  // 0: no place known
};

// A fixed program position: where a run-time error was raised, reported as
// " at pgm-ctr: N". The divisor loop names its positions beside its constants.
enum class ProgramPosition : std::uint16_t { none = 0 };

[[noreturn]] inline void end_program() { throw NormalEnd{}; }

// Raises run-time error `number` at `position`. The frame completes the
// error when it catches it: the arithmetic reset, a pending fault reported
// instead of `number` (and cleared), 0 taken as 5.
[[noreturn]] inline void raise_error(unsigned number, ProgramPosition position) {
    throw RunTimeError{static_cast<std::uint8_t>(number), static_cast<std::uint16_t>(position)};
}

// One flag, set asynchronously (signal handler, key handler), tested and
// cleared on the program's thread. A break signal's handler also sets the
// signal mark (first, then the flag), which stays set: start-up's clear
// keeps a request a signal has raised, so a signal that comes while the
// program starts is never lost, and once the mark is set the displays'
// writes no longer wait (FdWriter::never_block_after). clear() and the
// handler use sequentially consistent stores, so a handler that
// interrupts clear() between its two steps is seen by the second.
class BreakRequest {
public:
    void set() noexcept { flag_.store(true, std::memory_order_relaxed); }
    // Start-up's clear: forgets a request of the break key's or of an
    // earlier run, not one a break signal has raised.
    void clear() noexcept {
        flag_.store(false);
        if (signalled_.load()) flag_.store(true);
    }
    bool pending() const noexcept { return flag_.load(std::memory_order_relaxed); }
    bool take() noexcept { return flag_.exchange(false, std::memory_order_relaxed); }
    std::atomic<bool>& flag() noexcept { return flag_; }
    std::atomic<bool>& signal_mark() noexcept { return signalled_; }

private:
    std::atomic<bool> flag_{false};
    std::atomic<bool> signalled_{false};
};

}  // namespace xtaldiv
