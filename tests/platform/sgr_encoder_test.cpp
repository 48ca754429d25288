/*
 * Checks the escape sequences SgrEncoder writes when the text attribute changes, for a fresh
 * encoder, for one that already has an attribute in force, and after forget. The encoder carries
 * its state from one set to the next, so each table row builds a new one. The output buffer is
 * cleared between two calls of set, which leaves the encoder's state alone and isolates the bytes
 * of the second call.
 */
#include "platform/sgr_encoder.h"

#include <gtest/gtest.h>

#include <string>

namespace xtaldiv {
namespace {

// From an unknown state every sequence resets and gives everything.
TEST(SgrEncoder, FromAnUnknownStateEverythingIsExplicit) {
    // The attribute byte holds the foreground in its low four bits, the background in bits 4 to 6
    // and blink in bit 7. In basic16, 0x9C is thus blink (5), blue behind (44) and bright red in
    // front (91), with bold (1) for the brightness. In the 256-colour and true-colour rows a
    // bright foreground has its own colour value and no bold is added.
    struct Case {
        ColourMode mode;
        int attr;
        const char* sgr;
    };
    // PC colours: 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey;
    // terminal colours: 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan.
    const Case cases[] = {
        {ColourMode::basic16, 0x07, "\x1b[0;37;40m"},
        {ColourMode::basic16, 0x0F, "\x1b[0;97;40;1m"},
        {ColourMode::basic16, 0x70, "\x1b[0;30;47m"},
        {ColourMode::basic16, 0x0C, "\x1b[0;91;40;1m"},
        {ColourMode::basic16, 0x18, "\x1b[0;90;44;1m"},
        {ColourMode::basic16, 0x9C, "\x1b[0;91;44;1;5m"},
        {ColourMode::basic16, 0x80, "\x1b[0;30;40;5m"},
        {ColourMode::basic16, 0x4E, "\x1b[0;93;41;1m"},
        {ColourMode::basic16, 0x31, "\x1b[0;34;46m"},
        {ColourMode::basic16, 0x62, "\x1b[0;32;43m"},
        {ColourMode::basic16, 0x55, "\x1b[0;35;45m"},
        {ColourMode::basic16, 0x2B, "\x1b[0;96;42;1m"},
        {ColourMode::monochrome, 0x07, "\x1b[0m"},
        {ColourMode::monochrome, 0x0F, "\x1b[0;1m"},
        {ColourMode::monochrome, 0x87, "\x1b[0;5m"},
        {ColourMode::monochrome, 0x8F, "\x1b[0;1;5m"},
        {ColourMode::monochrome, 0x74, "\x1b[0m"},
        {ColourMode::monochrome, 0x1C, "\x1b[0;1m"},
        // The same attributes in the other colour modes (sgr_colour_test has every colour).
        {ColourMode::indexed256, 0x07, "\x1b[0;38;5;248;48;5;16m"},
        {ColourMode::indexed256, 0x9C, "\x1b[0;38;5;203;48;5;19;5m"},
        {ColourMode::true_colour, 0x0F, "\x1b[0;38;2;255;255;255;48;2;0;0;0m"},
        {ColourMode::true_colour, 0x86, "\x1b[0;38;2;170;85;0;48;2;0;0;0;5m"},
    };
    for (const auto& c : cases) {
        SgrEncoder sgr(c.mode);
        OutputBuffer out{64};
        sgr.set(static_cast<std::uint8_t>(c.attr), out);
        EXPECT_EQ(out.view(), c.sgr) << std::hex << c.attr;
        out.clear();
        // The attribute is now in force, so asking for it again must cost no bytes.
        sgr.set(static_cast<std::uint8_t>(c.attr), out);
        EXPECT_EQ(out.view(), "") << "again " << std::hex << c.attr;
    }
}

// From a known state only what differs, or a reset where that is shorter.
TEST(SgrEncoder, FromAKnownStateOnlyWhatDiffers) {
    // The wanted text is the shorter way. In basic16, 0x8F to 0x07 would take 37;22;25 piece by
    // piece, one character more than 0;37;40, so the reset wins. In monochrome, 0x8F to 0x87 takes
    // 22, as a reset would have to switch blink on again with 0;5.
    struct Case {
        ColourMode mode;
        int from, to;
        const char* sgr;
    };
    const Case cases[] = {
        // In 16 colours a bright foreground is bold as well.
        {ColourMode::basic16, 0x07, 0x0F, "\x1b[97;1m"},
        {ColourMode::basic16, 0x0F, 0x07, "\x1b[37;22m"},
        {ColourMode::basic16, 0x0F, 0x0E, "\x1b[93m"},
        {ColourMode::basic16, 0x08, 0x0F, "\x1b[97m"},
        {ColourMode::basic16, 0x8F, 0x07, "\x1b[0;37;40m"},
        {ColourMode::basic16, 0x07, 0x17, "\x1b[44m"},
        {ColourMode::basic16, 0x07, 0x87, "\x1b[5m"},
        {ColourMode::basic16, 0x87, 0x07, "\x1b[25m"},
        {ColourMode::basic16, 0x07, 0x9C, "\x1b[91;44;1;5m"},
        {ColourMode::basic16, 0x07, 0x77, "\x1b[47m"},
        {ColourMode::basic16, 0x07, 0x04, "\x1b[31m"},
        {ColourMode::monochrome, 0x07, 0x0F, "\x1b[1m"},
        {ColourMode::monochrome, 0x8F, 0x87, "\x1b[22m"},
        {ColourMode::monochrome, 0x8F, 0x07, "\x1b[0m"},
        {ColourMode::monochrome, 0x87, 0x8F, "\x1b[1m"},
        {ColourMode::monochrome, 0x07, 0x74, ""},
        {ColourMode::monochrome, 0x8F, 0x0F, "\x1b[25m"},
        {ColourMode::monochrome, 0x0F, 0x07, "\x1b[0m"},
        {ColourMode::indexed256, 0x07, 0x0F, "\x1b[38;5;231m"},
        {ColourMode::indexed256, 0x0F, 0x07, "\x1b[38;5;248m"},
        {ColourMode::indexed256, 0x07, 0x17, "\x1b[48;5;19m"},
        {ColourMode::indexed256, 0x07, 0x87, "\x1b[5m"},
        {ColourMode::true_colour, 0x07, 0x0F, "\x1b[38;2;255;255;255m"},
        {ColourMode::true_colour, 0x0F, 0x07, "\x1b[38;2;170;170;170m"},
        {ColourMode::true_colour, 0x17, 0x07, "\x1b[48;2;0;0;0m"},
        {ColourMode::true_colour, 0x87, 0x07, "\x1b[25m"},
    };
    for (const auto& c : cases) {
        SgrEncoder sgr(c.mode);
        OutputBuffer out{64};
        // Brings the encoder into a known state; the bytes of this first call are checked by the
        // test above, so they are dropped.
        sgr.set(static_cast<std::uint8_t>(c.from), out);
        out.clear();
        sgr.set(static_cast<std::uint8_t>(c.to), out);
        EXPECT_EQ(out.view(), c.sgr) << std::hex << c.from << " -> " << c.to;
        // The state must follow even where nothing was printed, as for 0x07 to 0x74 in monochrome;
        // otherwise the next difference would be taken from a stale attribute.
        EXPECT_EQ(sgr.in_force(), sgr.look(static_cast<std::uint8_t>(c.to)));
    }
}

// Without forget the second set of 0x0F would print nothing, because that attribute is already in
// force. After it the full form with the leading reset is due, here in the 16-colour form although
// no mode is passed.
TEST(SgrEncoder, ForgottenStateStartsOverWithAReset) {
    SgrEncoder sgr;
    OutputBuffer out{64};
    sgr.set(0x0F, out);
    sgr.forget();
    EXPECT_FALSE(sgr.in_force().has_value());
    out.clear();
    sgr.set(0x0F, out);
    EXPECT_EQ(out.view(), "\x1b[0;97;40;1m");
}

}  // namespace
}  // namespace xtaldiv
