// CP437 <-> Unicode: the standard glyph table of the PC's character set.
// Every code 0..255 has a glyph (control codes show their symbols); code 0
// is shown as a blank (U+0020) and code 255 as a no-break space (U+00A0).
#pragma once
#include <cstdint>
#include <string_view>

namespace xtaldiv {

// The character shown for a CP437 code.
char32_t cp437_to_unicode(std::uint8_t code);
// The same character as UTF-8 (1 to 3 bytes).
std::string_view cp437_to_utf8(std::uint8_t code);
// The CP437 code whose glyph is `c`; -1 when the table has none. U+0020
// gives 32 (not 0, whose glyph it also is).
int cp437_from_unicode(char32_t c);

}  // namespace xtaldiv
