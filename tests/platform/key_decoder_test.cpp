/*
 * Runs byte strings through KeyDecoder and checks the key codes that come out, first with named
 * tables, then with loops over all short inputs of a kind. The tables and loops go through decode,
 * which feeds a new decoder byte by byte and then calls finish, so cases share no state and depend
 * on no timing. A key code holds its character in the low byte, and the whole code 0 answers input
 * that has no PC code. The two modes differ in how they settle an ESC that opens no complete
 * sequence.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xtaldiv {
namespace {

using Mode = KeyDecoder::EscapeMode;

// Every byte of `bytes` through one decoder, then the end of the sequence
// under way (the terminal's ESC timeout or the end of a pipe).
std::vector<KeyCode> decode(const std::string& bytes, Mode mode = Mode::escape_then_key) {
    // A new decoder for each call keeps an unfinished sequence of one case from swallowing the
    // first bytes of the next.
    KeyDecoder decoder(mode);
    std::vector<KeyCode> keys;
    auto take = [&keys](const DecodedKeys& d) {
        // An answer may hold no key or several; count says how many entries of d.keys belong to
        // it, and the rest are not read.
        for (int i = 0; i < d.count; ++i) keys.push_back(d.keys[static_cast<std::size_t>(i)]);
    };
    // The cast gives 0 to 255 even where char is signed, so 0xC3 goes in as 195 and not as a
    // negative number.
    for (char c : bytes) take(decoder.feed(static_cast<std::uint8_t>(c)));
    take(decoder.finish());
    // Checked on every call, so the tables and the exhaustive loops also verify that finish leaves
    // no sequence half collected.
    EXPECT_FALSE(decoder.collecting());
    return keys;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<KeyCode> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Decodes : public ::testing::TestWithParam<Case> {};

TEST_P(Decodes, TerminalBytesToKeyCodes) {
    const Case& c = GetParam();
    EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

// GoogleTest wants these names unique within one instantiation and made of letters, digits and
// underscores, which binds the name of each new Case.
std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// As a std::string it joins the rest with +. In a single literal, "\x1b" followed by a hex digit
// such as a or 4 would be read as one longer escape.
const std::string esc = "\x1b";

// The number after the semicolon is the modifier: 5 is Ctrl, 3 is Alt, 2 is Shift. A modified
// arrow must not pass for the plain one, so ESC [1;2D gives 0 and not 0x4B00. With ESC ESC [D the
// second ESC settles the first as a key and then opens the sequence itself.
INSTANTIATE_TEST_SUITE_P(
    EditorKeys, Decodes,
    ::testing::Values(Case{"cr_is_enter", "\r", {0x1C0D}}, Case{"del_is_backspace", "\x7f", {0x0E08}},
                      Case{"bs_is_backspace", "\b", {0x0E08}}, Case{"esc_alone_is_esc", esc, {0x011B}},
                      Case{"csi_d_is_left", esc + "[D", {0x4B00}}, Case{"ss3_d_is_left", esc + "OD", {0x4B00}},
                      Case{"ctrl_left_is_not_left", esc + "[1;5D", {0x7300}}, Case{"alt_left", esc + "[1;3D", {0x9B00}},
                      Case{"shift_left_is_not_left", esc + "[1;2D", {0x0000}},
                      Case{"left_with_parameter_is_not_left", esc + "[1D", {0x0000}},
                      Case{"esc_esc_first_is_esc", esc + esc + "[D", {0x011B, 0x4B00}},
                      Case{"esc_esc_alone", esc + esc, {0x011B, 0x011B}}),
    case_name);

// Neither numbering is even, so no single offset turns one into the other: F5 is 15 but F6 is 17,
// F10 is 21 but F11 is 23, and the codes jump from 0x4400 for F10 to 0x8500 for F11. In ESC [24;5~
// the 24 picks F12 and the 5 adds Ctrl.
INSTANTIATE_TEST_SUITE_P(
    CursorAndFunctionKeys, Decodes,
    ::testing::Values(Case{"up", esc + "[A", {0x4800}}, Case{"down", esc + "[B", {0x5000}},
                      Case{"right", esc + "[C", {0x4D00}}, Case{"home", esc + "[H", {0x4700}},
                      Case{"end", esc + "[F", {0x4F00}}, Case{"ss3_home", esc + "OH", {0x4700}},
                      Case{"ctrl_up", esc + "[1;5A", {0x8D00}}, Case{"ctrl_right", esc + "[1;5C", {0x7400}},
                      Case{"ctrl_alt_right_has_no_pc_code", esc + "[1;7C", {0x0000}},
                      Case{"home_tilde", esc + "[1~", {0x4700}}, Case{"insert", esc + "[2~", {0x5200}},
                      Case{"delete", esc + "[3~", {0x5300}}, Case{"ctrl_delete", esc + "[3;5~", {0x9300}},
                      Case{"end_tilde", esc + "[4~", {0x4F00}}, Case{"page_up", esc + "[5~", {0x4900}},
                      Case{"page_down", esc + "[6~", {0x5100}}, Case{"f1_ss3", esc + "OP", {0x3B00}},
                      Case{"f4_ss3", esc + "OS", {0x3E00}}, Case{"shift_f1_csi", esc + "[1;2P", {0x5400}},
                      Case{"f5", esc + "[15~", {0x3F00}}, Case{"f6", esc + "[17~", {0x4000}},
                      Case{"f10", esc + "[21~", {0x4400}}, Case{"f11", esc + "[23~", {0x8500}},
                      Case{"f12", esc + "[24~", {0x8600}}, Case{"ctrl_f12", esc + "[24;5~", {0x8A00}},
                      Case{"alt_f1", esc + "[11;3~", {0x6800}}, Case{"linux_console_f1", esc + "[[A", {0x3B00}},
                      Case{"shift_tab", esc + "[Z", {0x0F00}}, Case{"keypad_enter", esc + "OM", {0x1C0D}},
                      Case{"keypad_digit", esc + "Ou", {0x4C35}}),
    case_name);

// ESC [ and ESC O with nothing after them are typed keys here, so finish gives Esc and then the
// character, and a control byte such as Enter cuts them the same way. The NUL case builds its
// string from a count because the literal "\0" would convert to an empty string.
INSTANTIATE_TEST_SUITE_P(
    EscapeThenKeyAndControl, Decodes,
    ::testing::Values(
        Case{"esc_then_letter", esc + "a", {0x011B, 0x1E61}}, Case{"esc_then_capital", esc + "Q", {0x011B, 0x1051}},
        Case{"esc_then_digit", esc + "4692.16", {0x011B, 0x0534, 0x0736, 0x0A39, 0x0332, 0x342E, 0x0231, 0x0736}},
        Case{"esc_then_space", esc + " ", {0x011B, 0x3920}},
        Case{"esc_then_bracket_by_timeout", esc + "[", {0x011B, 0x1A5B}},
        Case{"esc_then_o_by_timeout", esc + "O", {0x011B, 0x184F}},
        Case{"esc_bracket_cut_by_enter", esc + "[\r", {0x011B, 0x1A5B, 0x1C0D}},
        Case{"esc_then_control_byte", esc + "\r", {0x011B, 0x1C0D}},
        Case{"esc_then_del", esc + "\x7f", {0x011B, 0x0E08}}, Case{"esc_then_utf8", esc + "\xc3\xb7", {0x011B, 246}},
        Case{"alt_from_modifier_parameter", esc + "[1;3A", {0x9800}}, Case{"line_feed_is_enter", "\n", {0x1C0D}},
        Case{"tab_is_character_9", "\t", {0x0F09}}, Case{"ctrl_c_is_character_3", "\x03", {0x2E03}},
        Case{"ctrl_z_is_character_26", "\x1a", {0x2C1A}}, Case{"nul_is_ctrl_2", std::string(1, '\0'), {0x0300}},
        Case{"digit", "7", {0x0837}}, Case{"letter", "a", {0x1E61}}, Case{"capital", "M", {0x324D}},
        Case{"space", " ", {0x3920}}),
    case_name);

// A valid character gives one key, its CP437 code or 0. A valid but unfinished beginning also
// counts once, so E2 98 at the end gives a single 0. Bytes that cannot continue are answered one
// by one: after ED the A0 is out of range, so ED A0 80 gives three zeros. The byte that cuts a
// character keeps its own meaning, as the ( after C3 shows.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Decodes,
    ::testing::Values(Case{"division_sign", "\xc3\xb7", {246}}, Case{"smiley_is_code_1", "\xe2\x98\xba", {1}},
                      Case{"e_acute", "\xc3\xa9", {0x82}}, Case{"shade", "\xe2\x96\x91", {0xB0}},
                      Case{"alpha_is_224", "\xce\xb1", {224}}, Case{"no_break_space_is_255", "\xc2\xa0", {255}},
                      Case{"euro_has_no_cp437_code", "\xe2\x82\xac", {0}},
                      Case{"four_byte_character", "\xf0\x9f\x98\x80", {0}}, Case{"stray_continuation", "\x80", {0}},
                      Case{"never_a_lead", "\xff", {0}}, Case{"overlong_slash", "\xc0\xaf", {0, 0}},
                      Case{"overlong_three_byte", "\xe0\x80\xaf", {0, 0, 0}},
                      Case{"surrogate", "\xed\xa0\x80", {0, 0, 0}},
                      Case{"beyond_unicode", "\xf4\x90\x80\x80", {0, 0, 0, 0}},
                      Case{"cut_by_ascii", "\xc3(", {0, 0x0A28}},
                      Case{"cut_by_esc", "\xe2\x98" + esc + "[D", {0, 0x4B00}}, Case{"cut_by_end", "\xe2\x98", {0}}),
    case_name);

// Once a sequence has gone past its [ it gives a single 0, whether it is unknown, malformed or
// cut, and none of its bytes leak out as typed keys. The last two cases are exactly sequence_limit
// bytes (ESC, [, limit - 3 digits, ~) and one byte more; both must still swallow the ~.
INSTANTIATE_TEST_SUITE_P(
    UnknownAndMalformed, Decodes,
    ::testing::Values(
        Case{"unknown_final", esc + "[99x", {0}}, Case{"unknown_tilde", esc + "[99~", {0}},
        Case{"private_marker", esc + "[?1h", {0}}, Case{"intermediate", esc + "[ q", {0}},
        Case{"sub_parameters", esc + "[1:5D", {0}}, Case{"too_many_parameters", esc + "[1;5;1D", {0}},
        Case{"huge_parameter", esc + "[99999999999999999999~", {0}}, Case{"mouse_report", esc + "[<0;10;5M", {0}},
        Case{"unknown_ss3", esc + "Oz", {0}}, Case{"cut_by_enter", esc + "[1\r", {0, 0x1C0D}},
        Case{"cut_by_esc", esc + "[1;5" + esc + "[D", {0, 0x4B00}}, Case{"cut_by_end", esc + "[1;5", {0}},
        Case{"ss3_cut_by_enter", esc + "O\r", {0x011B, 0x184F, 0x1C0D}},
        Case{"ss3_cut_by_utf8", esc + "O\xc3\xb7", {0x011B, 0x184F, 246}},
        Case{"long_garbage_is_one_key", esc + "[" + std::string(500, '1') + "~a", {0, 0x1E61}},
        Case{"long_garbage_cut_by_enter", esc + "[" + std::string(500, ';') + "\r", {0, 0x1C0D}},
        Case{"at_the_limit", esc + "[" + std::string(KeyDecoder::sequence_limit - 3, '1') + "~", {0}},
        Case{"just_past_the_limit", esc + "[" + std::string(KeyDecoder::sequence_limit - 2, '1') + "~", {0}}),
    case_name);

// In a pipe there is no timing: ESC not followed by [ or O is the Esc key.
TEST(KeyDecoderPipe, LoneEscapeRules) {
    // The end of a pipe settles ESC [ and ESC O as one unknown key, 0, where the terminal mode
    // gives Esc and then the character.
    const std::vector<std::pair<std::string, std::vector<KeyCode>>> cases = {
        {esc + "a", {0x011B, 0x1E61}},
        {esc + "1", {0x011B, 0x0231}},
        {esc, {0x011B}},
        {esc + esc + "7", {0x011B, 0x011B, 0x0837}},
        {esc + "[D", {0x4B00}},
        {esc + "OD", {0x4B00}},
        {esc + "[1;5D", {0x7300}},
        {esc + "[", {0}},
        {esc + "O", {0}},
    };
    // The message leaves out the leading ESC so that a failure does not send it to the terminal.
    // substr(1) needs at least one byte in each case; for ESC alone it gives an empty string.
    for (const auto& [bytes, keys] : cases) EXPECT_EQ(decode(bytes, Mode::lone_escape), keys) << bytes.substr(1);
}

TEST(KeyDecoderProgress, SequenceNeedsMoreUntilItsFinalByte) {
    KeyDecoder decoder;
    const std::string sequence = esc + "[1;5D";
    // Stops before the last byte: of the six bytes, the five in ESC [1;5 must each answer no key
    // and ask for more.
    for (std::size_t i = 0; i + 1 < sequence.size(); ++i) {
        const DecodedKeys d = decoder.feed(static_cast<std::uint8_t>(sequence[i]));
        EXPECT_EQ(d.count, 0) << i;
        EXPECT_TRUE(d.need_more) << i;
    }
    const DecodedKeys last = decoder.feed('D');
    ASSERT_EQ(last.count, 1);
    EXPECT_EQ(last.keys[0], 0x7300);
    EXPECT_FALSE(last.need_more);
}

TEST(KeyDecoderProgress, EscEscAnswersEscAndNeedsMore) {
    KeyDecoder decoder;
    decoder.feed(0x1B);
    const DecodedKeys d = decoder.feed(0x1B);
    // The second ESC completes one key and may open a sequence, so a caller has to heed both count
    // and need_more in the same answer.
    ASSERT_EQ(d.count, 1);
    EXPECT_EQ(d.keys[0], keys::escape);
    EXPECT_TRUE(d.need_more);
}

TEST(KeyDecoderProgress, FinishWithNothingUnderWayGivesNothing) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.finish().count, 0);
    // feed has already answered this key, so finish must not give it a second time.
    decoder.feed('a');
    EXPECT_EQ(decoder.finish().count, 0);
}

// Every byte, alone: exactly one key (ESC and UTF-8 lead bytes once the
// sequence is ended).
TEST(KeyDecoderExhaustive, EverySingleByteIsOneKey) {
    for (Mode mode : {Mode::escape_then_key, Mode::lone_escape}) {
        // The counter is an int because an 8-bit one would wrap to 0 and never reach 256.
        for (int b = 0; b < 256; ++b) {
            EXPECT_EQ(decode(std::string(1, static_cast<char>(b)), mode).size(), 1u) << b;
        }
    }
}

// Every pair of bytes: one or two keys, and a pair of plain ASCII
// characters is two keys with those character codes.
TEST(KeyDecoderExhaustive, EveryPairOfBytesIsOneOrTwoKeys) {
    for (Mode mode : {Mode::escape_then_key, Mode::lone_escape}) {
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                // The braces make a string of these two bytes; with parentheses the first would be
                // taken as a repeat count.
                const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
                const std::vector<KeyCode> keys = decode(bytes, mode);
                ASSERT_TRUE(keys.size() == 1 || keys.size() == 2) << a << " " << b;
                // Neither byte can open a sequence in this range, so two keys are certain. Outside
                // it a pair may be one key, as C3 B7 is.
                if (a >= 0x20 && a < 0x7F && b >= 0x20 && b < 0x7F) {
                    ASSERT_EQ(keys.size(), 2u);
                    EXPECT_EQ(keys[0] & 0xFF, a);
                    EXPECT_EQ(keys[1] & 0xFF, b);
                }
            }
        }
    }
}

// ESC and any printable byte on a terminal, the sequence then ended by the
// timeout: the Esc key, then that byte's own key.
TEST(KeyDecoderExhaustive, EscWithEveryPrintableIsEscThenThatKey) {
    for (int b = 0x20; b < 0x7F; ++b) {
        // Indexing [0] relies on a single byte always giving one key. The range includes [ and O,
        // the two that could have gone on to a sequence.
        const std::vector<KeyCode> expected = {keys::escape, decode(std::string(1, static_cast<char>(b)))[0]};
        EXPECT_EQ(decode(esc + static_cast<char>(b)), expected) << b;
    }
}

// Every two-byte UTF-8 character: its CP437 code or 0; never more than one key.
TEST(KeyDecoderExhaustive, EveryTwoByteCharacterIsOneKey) {
    // C0 and C1 could only spell overlong forms, so the two-byte leads run from C2 to DF: 30 leads
    // times 64 continuations, 1920 characters.
    for (int lead = 0xC2; lead <= 0xDF; ++lead) {
        for (int next = 0x80; next <= 0xBF; ++next) {
            const std::vector<KeyCode> keys = decode(std::string{static_cast<char>(lead), static_cast<char>(next)});
            ASSERT_EQ(keys.size(), 1u) << lead << " " << next;
            // A character from UTF-8 carries no scan code, so only the low byte may be set.
            EXPECT_EQ(keys[0] >> 8, 0);
        }
    }
}

}  // namespace
}  // namespace xtaldiv
