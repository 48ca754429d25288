// The x87 chains' divide by an Extended power of two (a multiply by its
// reciprocal where that is normal) against the checked divide: dividends of
// every class, divisors of significand 2^63 at every exponent near the ends
// of the range and around 1, both signs; the same bits and the same flags.
#include <gtest/gtest.h>

#include <vector>

#include "real/paths.h"

#if defined(XTALDIV_HAVE_X87)
namespace xtaldiv::real_test {
namespace {

constexpr std::uint64_t integer_bit = 0x8000000000000000ULL;

// Zeros, denormals and pseudo-denormals, unnormals and pseudo-zeros,
// normals at the ends of the range and around 1, infinities and the
// pseudo-infinity, NaNs quiet and signalling and the pseudo-NaN; the
// significands with one low bit set make the quotient a tie where it is
// denormalised by that many bits.
std::vector<Extended> dividends() {
    const int exps[] = {
        0, 1, 2, 3, 63, 64, 65, Extended::bias - 1, Extended::bias, Extended::bias + 1, 0x7FFC, 0x7FFD, 0x7FFE, 0x7FFF};
    const std::uint64_t sigs[] = {0,
                                  1,
                                  0x4000000000000000ULL,
                                  0x7FFFFFFFFFFFFFFFULL,
                                  integer_bit,
                                  integer_bit | 1,
                                  integer_bit | 1ULL << 10,
                                  integer_bit | 1ULL << 40,
                                  integer_bit | 3ULL << 61,
                                  0xC000000000000001ULL,
                                  0xAAAAAAAAAAAAAAAAULL,
                                  0xFFFFFFFFFFFFFFFFULL};
    std::vector<Extended> values;
    for (const int exp : exps) {
        for (const std::uint64_t sig : sigs) {
            values.push_back(Extended::make(false, exp, sig));
            values.push_back(Extended::make(true, exp, sig));
        }
    }
    return values;
}

// The fault flags of an x87 status word, cleared after the look.
ExceptionFlags status_flags(std::uint16_t status) {
    ExceptionFlags flags;
    if ((status & 0x01) != 0) flags.raise(ExceptionFlags::invalid_bit);
    if ((status & 0x04) != 0) flags.raise(ExceptionFlags::divide_by_zero_bit);
    if ((status & 0x08) != 0) flags.raise(ExceptionFlags::overflow_bit);
    x87::fault_free(status);
    return flags;
}

TEST(X87PowerOfTwoDivide, GivesTheCheckedDivideBitsAndFlags) {
    x87::reset();
    std::vector<int> divisor_exps;
    for (int exp = 0; exp <= 200; ++exp) divisor_exps.push_back(exp);
    for (int exp = Extended::bias - 200; exp <= Extended::bias + 200; ++exp) divisor_exps.push_back(exp);
    for (int exp = Extended::max_exp - 200; exp <= Extended::max_exp; ++exp) divisor_exps.push_back(exp);
    for (const Extended a : dividends()) {
        for (const int exp : divisor_exps) {
            for (const bool negative : {false, true}) {
                const Extended b = Extended::make(negative, exp, integer_bit);
                ExceptionFlags expected_flags;
                const Extended expected = x87::divide(a, b, expected_flags);
                Extended got;
                const ExceptionFlags flags = status_flags(x87::Unchecked::divide(x87::Register(a), b).store(got));
                ASSERT_EQ(to_hex(got), to_hex(expected)) << to_hex(a) << " / " << to_hex(b);
                ASSERT_EQ(flag_text(flags), flag_text(expected_flags)) << to_hex(a) << " / " << to_hex(b);
            }
        }
    }
}

}  // namespace
}  // namespace xtaldiv::real_test
#endif
