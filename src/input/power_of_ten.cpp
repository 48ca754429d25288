#include "input/power_of_ten.h"

#include <bit>
#include <cstdlib>

namespace xtaldiv {

// Nearest extended values of 10^8, 10^16, ..., 10^4096 (round to nearest
// even); tests/input/power_of_ten_test.cpp derives each one with exact
// integer arithmetic.
const std::array<Extended, 10> PowerOfTenTable::large{
    Extended{0x4019, 0xbebc200000000000ULL}, Extended{0x4034, 0x8e1bc9bf04000000ULL},
    Extended{0x4069, 0x9dc5ada82b70b59eULL}, Extended{0x40d3, 0xc2781f49ffcfa6d5ULL},
    Extended{0x41a8, 0x93ba47c980e98ce0ULL}, Extended{0x4351, 0xaa7eebfb9df9de8eULL},
    Extended{0x46a3, 0xe319a0aea60e91c7ULL}, Extended{0x4d48, 0xc976758681750c17ULL},
    Extended{0x5a92, 0x9e8b3b5dc53d5de5ULL}, Extended{0x7525, 0xc46052028a20979bULL},
};

namespace {

// 10^0 .. 10^27, each exact: 10^k = 5^k * 2^k, and 5^k < 2^64 up to k = 27.
// Each is the product the decomposition below would form, since every step
// of it is an exact product.
constexpr int exact_extended_limit = 27;
constexpr std::array<Extended, exact_extended_limit + 1> exact_extended = [] {
    std::array<Extended, exact_extended_limit + 1> powers{};
    std::uint64_t five_to_k = 1;
    for (int k = 0; k <= exact_extended_limit; ++k) {
        const int shift = std::countl_zero(five_to_k);
        powers[static_cast<std::size_t>(k)] =
            Extended::make(false, k + 63 - shift + Extended::bias, five_to_k << shift);
        five_to_k *= 5;
    }
    return powers;
}();

}  // namespace

Extended ten_to_the(Arithmetic& arithmetic, int k) {
    // 1 times an exact power is that power, exactly and without a flag.
    if (k <= exact_extended_limit) return exact_extended[static_cast<std::size_t>(k)];
    return scale_by_power_of_ten(arithmetic, Arithmetic::load_uint64(1), k);
}

Extended scale_by_power_of_ten(Arithmetic& arithmetic, Extended x, int k) {
    if (k >= -exact_extended_limit && k <= exact_extended_limit) {
        if (k == 0) return x;
        const Extended& p = exact_extended[static_cast<std::size_t>(std::abs(k))];
        return k > 0 ? arithmetic.multiply(x, p) : arithmetic.divide(x, p);
    }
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
