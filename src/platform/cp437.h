// CP437 <-> Unicode: the standard glyph table of the PC's character set.
// Every code 0..255 has a glyph (control codes show their symbols); code 0
// is shown as a blank (U+0020) and code 255 as a no-break space (U+00A0).
// Characters travel as UTF-8 both ways: cp437_to_utf8 out, Utf8Reader in.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace xtaldiv {

// A glyph's UTF-8 bytes (1 to 3; the rest of the four are 0) and their
// count; eight bytes in all, so that a code finds its glyph in one step.
struct alignas(8) Utf8Glyph {
    char bytes[4];
    std::uint8_t size;
};
// Every code's glyph as UTF-8, for callers that copy all four bytes at once.
extern const std::array<Utf8Glyph, 256> cp437_utf8_glyphs;

// The character shown for a CP437 code.
char32_t cp437_to_unicode(std::uint8_t code);
// The same character as UTF-8 (1 to 3 bytes).
std::string_view cp437_to_utf8(std::uint8_t code);
// The CP437 code whose glyph is `c`; -1 when the table has none. U+0020
// gives 32 (not 0, whose glyph it also is).
int cp437_from_unicode(char32_t c);

// Reads UTF-8 one byte at a time, taking well-formed characters only: no
// overlong forms, no surrogates, nothing above U+10FFFF.
class Utf8Reader {
public:
    enum class Step { more, complete, invalid };

    // A byte from 0x80 up: starts a character (more), or never starts one
    // (invalid).
    Step start(std::uint8_t lead);
    // The next byte of the character started: more, complete (see
    // code_point), or invalid, which cuts the character short and leaves
    // the byte untaken.
    Step next(std::uint8_t byte);
    char32_t code_point() const { return code_point_; }

private:
    char32_t code_point_ = 0;
    int continuation_needed_ = 0;
    // The range the next continuation byte must be in.
    std::uint8_t next_low_ = 0x80;
    std::uint8_t next_high_ = 0xBF;
};

}  // namespace xtaldiv
