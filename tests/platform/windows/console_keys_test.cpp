// The Windows console's key events as PC key codes, and grid cells as
// console cells.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/console_display.h"
#include "platform/windows/console_keys.h"

namespace xtaldiv {
namespace {

// Checks two conversions at the Windows console's edge, each from a table: console_key_code turns
// a key event into an optional PC key code, and console_cell turns a grid cell into the CHAR_INFO
// the console draws. An event lists its virtual key, scan code, UTF-16 unit and control key state,
// in that order. An empty code means the event yields no key, which differs from the code 0.
struct KeyCase {
    const char* name;
    ConsoleKeyEvent event;
    std::optional<KeyCode> code;
};

// Windows has separate bits for the left and right Ctrl and Alt keys; these two are the left ones.
// The AltGr case combines right Alt with left Ctrl.
constexpr std::uint32_t ctrl = LEFT_CTRL_PRESSED;
constexpr std::uint32_t alt = LEFT_ALT_PRESSED;
constexpr std::uint32_t shift = SHIFT_PRESSED;

TEST(ConsoleKeys, EventsGiveTheTerminalsCodes) {
    // Plain keys join scan code and character: 0x2D and 'x' (0x78) give 0x2D78. F12 shows that the
    // scan code is not always copied, 0x58 becoming 0x86. Left Alt clears the character, but AltGr
    // keeps it: 0x10 with '@' gives 0x1040. A surrogate pair arrives as two events and gives one
    // code, at its second half.
    const KeyCase cases[] = {
        {"x", {'X', 0x2D, u'x', 0}, 0x2D78},
        {"Enter", {VK_RETURN, 0x1C, u'\r', 0}, keys::enter},
        {"Backspace", {VK_BACK, 0x0E, u'\b', 0}, keys::backspace},
        {"Esc with its character", {VK_ESCAPE, 0x01, 0x1B, 0}, keys::escape},
        {"Esc without a character (wine)", {VK_ESCAPE, 0x01, 0, 0}, keys::escape},
        {"Ctrl+C is code 3", {'C', 0x2E, 3, ctrl}, 0x2E03},
        {"Left", {VK_LEFT, 0x4B, 0, 0}, keys::left_arrow},
        {"Left on the number pad", {VK_LEFT, 0x4B, 0, ENHANCED_KEY}, keys::left_arrow},
        {"Ctrl+Left", {VK_LEFT, 0x4B, 0, ctrl}, 0x7300},
        {"Alt+Left", {VK_LEFT, 0x4B, 0, alt}, 0x9B00},
        {"Up", {VK_UP, 0x48, 0, 0}, 0x4800},
        {"Delete", {VK_DELETE, 0x53, 0, 0}, 0x5300},
        {"Ctrl+Page Up", {VK_PRIOR, 0x49, 0, ctrl}, 0x8400},
        {"F1", {VK_F1, 0x3B, 0, 0}, 0x3B00},
        {"Shift+F1", {VK_F1, 0x3B, 0, shift}, 0x5400},
        {"F10", {VK_F10, 0x44, 0, 0}, 0x4400},
        {"F12", {VK_F12, 0x58, 0, 0}, 0x8600},
        {"Alt+F12", {VK_F12, 0x58, 0, alt}, 0x8C00},
        {"Alt+x", {'X', 0x2D, u'x', alt}, 0x2D00},
        {"Alt+1", {'1', 0x02, u'1', alt}, 0x7800},
        {"Alt+=", {VK_OEM_PLUS, 0x0D, u'=', alt}, 0x8300},
        {"AltGr character", {'Q', 0x10, u'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED}, 0x1040},
        {"Shift+Tab", {VK_TAB, 0x0F, u'\t', shift}, 0x0F00},
        {"Tab", {VK_TAB, 0x0F, u'\t', 0}, 0x0F09},
        {"division sign in CP437", {VK_OEM_2, 0x35, u'\u00F7', 0}, 0x35F6},
        {"character CP437 lacks", {'E', 0x12, u'\u20AC', 0}, 0x1200},
        {"high surrogate waits for its pair", {0, 0, 0xD83D, 0}, std::nullopt},
        {"low surrogate", {0, 0, 0xDE00, 0}, 0x0000},
        {"Shift alone", {VK_SHIFT, 0x2A, 0, shift}, std::nullopt},
        {"Ctrl alone", {VK_CONTROL, 0x1D, 0, ctrl}, std::nullopt},
        {"Caps Lock", {VK_CAPITAL, 0x3A, 0, 0}, std::nullopt},
        {"a key without a character", {VK_PAUSE, 0x45, 0, 0}, 0x4500},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(console_key_code(c.event), c.code) << c.name;
    }
}

TEST(ConsoleCells, GlyphAndTheLowSevenAttributeBits) {
    // The attribute is masked to its low seven bits, so 0x8C comes out as 0x0C.
    struct {
        Cell cell;
        wchar_t glyph;
        WORD attributes;
    } cases[] = {
        {{'A', 0x07}, L'A', 0x07},      {{0, 0x0F}, L' ', 0x0F},  // code 0 is a blank
        {{246, 0x1E}, L'\u00F7', 0x1E},                           // yellow on blue
        {{3, 0x8C}, L'\u2665', 0x0C},                             // blink is not shown
        {{255, 0x70}, L'\u00A0', 0x70},
    };
    for (const auto& c : cases) {
        const CHAR_INFO info = console_cell(c.cell);
        // The code is printed as an int, since a byte would be streamed as a character.
        EXPECT_EQ(info.Char.UnicodeChar, c.glyph) << int(c.cell.code);
        EXPECT_EQ(info.Attributes, c.attributes) << int(c.cell.code);
    }
}

}  // namespace
}  // namespace xtaldiv
