// PowerOfTenTable, ten_to_the and scale_by_power_of_ten: exact 10^0..10^7 and the
// extended values nearest to 10^(8*2^j), j = 0..9; x * 10^k by the binary
// decomposition of |k| div 8, every step an extended operation (for
// |k| <= 27 the power is exact, so it comes whole from a table).
#pragma once
#include <array>
#include <cstdint>

#include "divisor_table/real/arithmetic.h"

namespace xtaldiv {

struct PowerOfTenTable {
    static constexpr std::array<std::uint32_t, 8> exact{1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    // large[j] is the extended value nearest to 10^(8 * 2^j).
    static const std::array<Extended, 10> large;
};

// 10^k for 0 <= k <= 8192, exactly as scale_by_power_of_ten(arithmetic, 1,
// k) forms it, faults included; for k <= 27 without an operation.
Extended ten_to_the(Arithmetic& arithmetic, int k);

// x * 10^k for k >= 0, x / 10^-k for k < 0; |k| <= 8192. Overflow is
// recorded as a fault by the arithmetic.
Extended scale_by_power_of_ten(Arithmetic& arithmetic, Extended x, int k);

}  // namespace xtaldiv
