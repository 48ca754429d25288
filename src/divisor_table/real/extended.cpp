/*
 * Converts an Extended to and from fixed-width hex and extracts its integer bits, working on the
 * raw fields, so to_hex output parses back bit for bit, NaNs included.
 */
#include "divisor_table/real/extended.h"

#include <cstdio>

namespace xtaldiv {

std::string to_hex(Extended value) {
    char text[21];
    std::snprintf(text, sizeof text, "%04x%016llx", static_cast<unsigned>(value.sign_exp),
                  static_cast<unsigned long long>(value.sig));
    return text;
}

std::optional<Extended> extended_from_hex(std::string_view text) {
    if (text.size() != 20) return std::nullopt;
    std::uint64_t words[2] = {0, 0};
    for (std::size_t i = 0; i < 20; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        // Four digits fill the 16-bit word and sixteen the significand, so no shift loses a digit.
        std::uint64_t& word = words[i < 4 ? 0 : 1];
        word = (word << 4) | static_cast<std::uint64_t>(digit);
    }
    return Extended{static_cast<std::uint16_t>(words[0]), words[1]};
}

std::uint64_t integral_magnitude(Extended value) {
    const int e = value.exp() - Extended::bias;  // value = sig * 2^(e - 63)
    // Magnitudes below 1 leave here, as the last shift would reach 64 or more, which is undefined.
    if (value.sig == 0 || e < 0) return 0;
    if (e >= 63) return value.sig;  // callers keep the magnitude below 2^64
    // For 5, sig is 0xA000000000000000 and e is 2: shifting by 61 leaves 5.
    return value.sig >> (63 - e);
}

}  // namespace xtaldiv
