/*
 * Checks the table between code page 437 codes and Unicode glyphs in both directions, and the
 * UTF-8 text of each glyph. The UTF-8 text goes through a decoder written here, so a mistake in
 * the tested encoder cannot hide itself. Loops cover ranges of codes for general rules, and a list
 * of known glyphs ties the table to fixed values.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace xtaldiv {
namespace {

// An independent UTF-8 decoder for one character; -1 on malformed input.
long decode_one(std::string_view s) {
    if (s.empty()) return -1;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The lead byte gives the length. Four-byte forms get 0 and are refused, since these glyphs
    // need three bytes at most.
    std::size_t n = b(0) < 0x80 ? 1 : (b(0) & 0xE0) == 0xC0 ? 2 : (b(0) & 0xF0) == 0xE0 ? 3 : 0;
    if (n == 0 || s.size() != n) return -1;
    long c = n == 1 ? b(0) : n == 2 ? (b(0) & 0x1F) : (b(0) & 0x0F);
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return -1;
        // Each continuation byte adds six bits: E2 98 BA gives 2, then 0x98, then 0x263A.
        c = (c << 6) | (b(i) & 0x3F);
    }
    // Indexed by length: a two-byte form must reach 0x80 and a three-byte form 0x800.
    const long smallest[] = {0, 0, 0x80, 0x800};
    return c >= smallest[n] ? c : -1;  // no overlong forms
}

TEST(Cp437, EveryCodeRoundTripsThroughItsGlyph) {
    // Code 0 is left out because it shares its glyph with code 32, so it cannot read back as
    // itself.
    for (int code = 1; code < 256; ++code) {
        const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
        EXPECT_EQ(cp437_from_unicode(glyph), code) << code;
    }
    // Code 0 is shown blank; the blank reads back as the space.
    EXPECT_EQ(cp437_to_unicode(0), U' ');
    EXPECT_EQ(cp437_from_unicode(U' '), 32);
}

TEST(Cp437, Utf8FormIsTheGlyphWellFormed) {
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(decode_one(cp437_to_utf8(c)), static_cast<long>(cp437_to_unicode(c))) << code;
    }
}

TEST(Cp437, ControlCodesShowSymbolsNotControls) {
    std::set<char32_t> seen;
    for (int code = 1; code < 32; ++code) {
        const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
        // From 0xA0 upwards a glyph lies past both ranges of control characters and past ASCII.
        EXPECT_GE(glyph, 0xA0u) << code;
        seen.insert(glyph);
    }
    EXPECT_EQ(seen.size(), 31u);
    EXPECT_EQ(cp437_to_unicode(127), U'\u2302');
}

TEST(Cp437, PrintableAsciiIsItself) {
    // Stops before 127, which has a symbol of its own.
    for (int code = 32; code < 127; ++code)
        EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(code)), char32_t(code));
}

TEST(Cp437, KnownGlyphs) {
    struct Case {
        std::uint8_t code;
        char32_t glyph;
        const char* utf8;
    };
    const Case cases[] = {
        {0x01, U'\u263A', "\xE2\x98\xBA"},  // smiling face
        {0x07, U'\u2022', "\xE2\x80\xA2"},  // bullet
        {0x09, U'\u25CB', "\xE2\x97\x8B"},
        {0x0A, U'\u25D9', "\xE2\x97\x99"},
        {0x0D, U'\u266A', "\xE2\x99\xAA"},
        {0x14, U'\u00B6', "\xC2\xB6"},
        {0x1B, U'\u2190', "\xE2\x86\x90"},
        {0x80, U'\u00C7', "\xC3\x87"},
        {0x9E, U'\u20A7', "\xE2\x82\xA7"},
        {0xB0, U'\u2591', "\xE2\x96\x91"},
        {0xC5, U'\u253C', "\xE2\x94\xBC"},
        {0xDB, U'\u2588', "\xE2\x96\x88"},
        {0xE1, U'\u00DF', "\xC3\x9F"},
        {0xE6, U'\u00B5', "\xC2\xB5"},
        {0xF6, U'\u00F7', "\xC3\xB7"},  // the division sign of the table lines
        {0xFA, U'\u00B7', "\xC2\xB7"},
        {0xFE, U'\u25A0', "\xE2\x96\xA0"},
        {0xFF, U'\u00A0', "\xC2\xA0"},  // no-break space
        {0x00, U' ', " "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << int(c.code);
        EXPECT_EQ(cp437_to_utf8(c.code), std::string_view(c.utf8)) << int(c.code);
    }
}

TEST(Cp437, CharactersOutsideTheTableHaveNoCode) {
    for (char32_t c : {U'\0', U'\x07', U'\x0A', U'\x7F', U'\u0080', U'\u00A4', U'\u00C0', U'\u20AC', U'\u2603',
                       U'\U0001F600', char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        EXPECT_EQ(cp437_from_unicode(c), -1) << static_cast<unsigned long>(c);
    }
}

}  // namespace
}  // namespace xtaldiv
