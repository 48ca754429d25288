// DivisorLoop: the program's own logic. Clears the screen once, then for
// ever: ask for a crystal frequency, work out the divisor range, print one
// line for each divisor whose frequency (divided by 2) lies in the band,
// bright when inside the target range, and end with one line end.
// Never returns: the ways out are the exceptions of frame/ending.h.
#pragma once
#include <cstdint>

#include "divisor_table/real/arithmetic.h"
#include "divisor_table/table_io.h"

namespace xtaldiv {

// The program's four variables; all zero when the loop starts.
struct LoopVariables {
    std::uint32_t crystal_mhz = 0;  // Single bits
    std::int16_t divisor = 0;
    std::int16_t last_divisor = 0;
    std::uint32_t output_mhz = 0;  // Single bits
};

// The cycle's divisors from the stored frequency (Single bits): the last,
// then the first, each stored as a 16-bit integer; a fault is left pending
// for the check point.
struct DivisorRange {
    std::int16_t first = 0;
    std::int16_t last = 0;
};
DivisorRange divisor_range(Arithmetic& arithmetic, std::uint32_t crystal_mhz);

class DivisorLoop {
public:
    DivisorLoop(TableIo& io, Arithmetic& arithmetic, LoopVariables& variables)
        : io_(io), arithmetic_(arithmetic), vars_(variables) {}

    [[noreturn]] void run();

private:
    // One cycle after the screen is cleared: input, range, table, line end.
    void cycle();
    // The output value against the band, from the bit patterns.
    static bool in_band(std::uint32_t output_mhz);
    // A divisor in the band: colour by the target range, its line, a check point.
    void print_line(std::int16_t divisor, std::uint32_t output_mhz);

    TableIo& io_;
    Arithmetic& arithmetic_;
    LoopVariables& vars_;
};

}  // namespace xtaldiv
