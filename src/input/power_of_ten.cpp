#include "input/power_of_ten.h"

#include <cstdlib>

namespace xtaldiv {

// Nearest extended values of 10^8, 10^16, ..., 10^4096 (round to nearest
// even); tests/input/power_of_ten_test.cpp derives each one with exact
// integer arithmetic.
const std::array<Extended, 10> PowerOfTenTable::large{
    Extended{0x4019, 0xbebc200000000000ULL},
    Extended{0x4034, 0x8e1bc9bf04000000ULL},
    Extended{0x4069, 0x9dc5ada82b70b59eULL},
    Extended{0x40d3, 0xc2781f49ffcfa6d5ULL},
    Extended{0x41a8, 0x93ba47c980e98ce0ULL},
    Extended{0x4351, 0xaa7eebfb9df9de8eULL},
    Extended{0x46a3, 0xe319a0aea60e91c7ULL},
    Extended{0x4d48, 0xc976758681750c17ULL},
    Extended{0x5a92, 0x9e8b3b5dc53d5de5ULL},
    Extended{0x7525, 0xc46052028a20979bULL},
};

Extended scale_by_power_of_ten(Arithmetic& arithmetic, Extended x, int k) {
    const Extended& largest = PowerOfTenTable::large[9];
    if (k > 4096) {
        x = arithmetic.multiply(x, largest);
        k -= 4096;
    } else if (k < -4096) {
        x = arithmetic.divide(x, largest);
        k += 4096;
    }
    if (k == 0) return x;
    const int magnitude = std::abs(k);
    Extended p = Arithmetic::load_uint64(PowerOfTenTable::exact[static_cast<std::size_t>(magnitude % 8)]);
    bool p_is_one = magnitude % 8 == 0;
    const int steps = magnitude / 8;
    for (int j = 0; j < 10; ++j) {
        if (!(steps & (1 << j))) continue;
        const Extended& factor = PowerOfTenTable::large[static_cast<std::size_t>(j)];
        // 1 times a normal value is that value, exactly and without a flag:
        // the product is taken as it is.
        p = p_is_one ? factor : arithmetic.multiply(p, factor);
        p_is_one = false;
    }
    return k > 0 ? arithmetic.multiply(x, p) : arithmetic.divide(x, p);
}

}  // namespace xtaldiv
