// The ways the program ends, as exceptions thrown toward the frame, and the
// break request. The frame catches them, reports, restores and returns the
// exit code from main.
#pragma once
#include <atomic>
#include <cstdint>

#include "divisor_table/real/arithmetic.h"
#include "platform/keyboard.h"

namespace xtaldiv {

// end_program: the normal end.
struct NormalEnd {};

struct RunTimeError {
    std::uint8_t number = 5;
    std::uint16_t position = 0;  // 0: no place known
};

// Each place that can fail has its own fixed program position.
enum class ProgramPosition : std::uint16_t {
    none = 0,
    store_crystal = 0x0031,      // storing the typed frequency
    end_test = 0x003A,           // comparing it with min_crystal_mhz
    divisor_range = 0x0055,      // last_divisor and the first divisor
    output_value = 0x0072,       // crystal / divisor / 2
    band_low_test = 0x0080,
    band_high_test = 0x008B,
    target_low_test = 0x0096,
    target_high_test = 0x00A1,
    colour = 0x00AC,             // set_colour in the table loop
    table_line = 0x00D4,         // the formatted output statement of a table line
    divisor_decrement = 0x00E0,
    prompt_colour = 0x0014,      // set_colour at the top of a cycle
};

[[noreturn]] inline void end_program() { throw NormalEnd{}; }

// Raises run-time error `number` at `position`. The frame applies the rest
// of the raise when it catches it: the arithmetic reset, a pending fault
// reported instead of `number` (and cleared), 0 taken as 5.
[[noreturn]] inline void raise_error(unsigned number, ProgramPosition position) {
    throw RunTimeError{static_cast<std::uint8_t>(number), static_cast<std::uint16_t>(position)};
}

// The check point: a pending fault becomes a run-time error here.
inline void check_point(const Arithmetic& arithmetic, ProgramPosition position) {
    if (arithmetic.fault_number() != 0) raise_error(arithmetic.fault_number(), position);
}

// One flag, set asynchronously (signal handler, key handler), tested and
// cleared on the program's thread.
class BreakRequest {
public:
    void set() noexcept { flag_.store(true, std::memory_order_relaxed); }
    void clear() noexcept { flag_.store(false, std::memory_order_relaxed); }
    bool pending() const noexcept { return flag_.load(std::memory_order_relaxed); }
    bool take() noexcept { return flag_.exchange(false, std::memory_order_relaxed); }
    std::atomic<bool>& flag() noexcept { return flag_; }

private:
    std::atomic<bool> flag_{false};
};

// test_break: a pending request is cleared, type-ahead discarded, and the
// program ends normally. Otherwise returns at once.
inline void test_break(BreakRequest& request, Keyboard& keyboard) {
    if (request.take()) {
        keyboard.discard_waiting();
        end_program();
    }
}

}  // namespace xtaldiv
