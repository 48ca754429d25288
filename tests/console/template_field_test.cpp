// Reading a template: every row of the search phase and of the digit phase,
// the comma run, the failures, and the literal text after a field with the
// pairs that begin the next one.
#include "console/template_field.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace xtaldiv {

// Lets GoogleTest show a readable field when a comparison fails. It is found through the namespace
// of NumericField, so it must stay in xtaldiv and outside the unnamed namespace below.
void PrintTo(const NumericField& f, std::ostream* os) {
    // Indexed by the numeric value of TrailingSign, so the order must follow that enumeration.
    const char* signs[] = {"none", "plus", "minus"};
    *os << "{width " << f.field_width << ", int " << f.integer_positions << ", dec " << f.decimal_places << ", exp "
        << f.exponent_digits << (f.leading_plus ? ", leading +" : "") << ", trailing "
        << signs[static_cast<int>(f.trailing_sign)] << (f.asterisk_fill ? ", **" : "") << (f.currency ? ", $" : "")
        << (f.grouping ? ", grouping" : "") << (f.decimal_point ? ", point" : "") << "}";
}

namespace {

using Sign = NumericField::TrailingSign;

// One template with what read_field must deliver from position 0. The unnamed namespace keeps this
// type apart from the FieldCase of the formatted output tests.
struct FieldCase {
    std::string text_template;
    // Characters that turn out to belong to the field, such as a plus or a period further back,
    // are missing here.
    std::string literal;  // appended before the field
    // Members not named in an initializer keep their defaults, so a case also checks that no other
    // property was set.
    NumericField field;
    // Index of the first character after the field. It cannot be derived from the width: the field
    // of "Mr. ##" is three wide but ends at 6.
    std::size_t end;
};

// Width counts each place the field occupies. In **$## the $ adds width but no digit position,
// giving 5 and 4; a comma before the point adds both, so ##,## is 5 and 5. Carets add their number
// to the width and give two fewer exponent digits: #^^^^^^- is 1 + 6 + 1 = 8 wide with four, and
// they clear grouping. A leading plus excludes a trailing sign, so +##- ends at 3. Some openings
// end the field at once: ****# stops after two stars, and ! gives an empty field at 0.
const std::vector<FieldCase> field_cases = {
    // The two fields of the table line.
    {"\xF6 #### \xF6 2", "\xF6 ", {.field_width = 4, .integer_positions = 4}, 6},
    {"##.##### kHz", "", {.field_width = 8, .integer_positions = 2, .decimal_places = 5, .decimal_point = true}, 8},
    // Search phase, row by row.
    {"_##", "#", {.field_width = 1, .integer_positions = 1}, 3},
    {"__#", "_", {.field_width = 1, .integer_positions = 1}, 3},
    {"+##", "", {.field_width = 3, .integer_positions = 2, .leading_plus = true}, 3},
    {"++##", "", {.field_width = 1, .leading_plus = true}, 1},
    {"a+b = ##", "ab = ", {.field_width = 3, .integer_positions = 2, .leading_plus = true}, 8},
    {"Mr. ##", "Mr ", {.field_width = 3, .decimal_places = 2, .decimal_point = true}, 6},
    {"..##", "", {.field_width = 1, .decimal_point = true}, 1},
    {"**##", "", {.field_width = 4, .integer_positions = 4, .asterisk_fill = true}, 4},
    {"**$##", "", {.field_width = 5, .integer_positions = 4, .asterisk_fill = true, .currency = true}, 5},
    {"****#", "", {.field_width = 2, .integer_positions = 2, .asterisk_fill = true}, 2},
    {"$$*##", "", {.field_width = 2, .integer_positions = 1, .currency = true}, 2},
    {"a*b##", "a*b", {.field_width = 2, .integer_positions = 2}, 5},
    {"$$##", "", {.field_width = 4, .integer_positions = 3, .currency = true}, 4},
    {"$$$##", "", {.field_width = 2, .integer_positions = 1, .currency = true}, 2},
    {"**$$##", "", {.field_width = 3, .integer_positions = 2, .asterisk_fill = true, .currency = true}, 3},
    {"$a##", "$a", {.field_width = 2, .integer_positions = 2}, 4},
    {"x$", "x", {}, 1},
    {"!##", "", {}, 0},
    {"&##", "", {}, 0},
    {"\\##", "", {}, 0},
    {"=-\xF6 9#", "=-\xF6 9", {.field_width = 1, .integer_positions = 1}, 6},
    // Comma run.
    {",##", "", {.field_width = 3, .integer_positions = 3, .grouping = true}, 3},
    {",,x", "", {.field_width = 2, .integer_positions = 2, .grouping = true}, 2},
    {",", "", {.field_width = 1, .integer_positions = 1, .grouping = true}, 1},
    {",.,,#",
     "",
     {.field_width = 5, .integer_positions = 1, .decimal_places = 3, .grouping = true, .decimal_point = true},
     5},
    {",.x", "", {.field_width = 2, .integer_positions = 1, .grouping = true, .decimal_point = true}, 2},
    {",+#", "", {.field_width = 2, .integer_positions = 1, .trailing_sign = Sign::plus, .grouping = true}, 2},
    {",-#", "", {.field_width = 2, .integer_positions = 1, .trailing_sign = Sign::minus, .grouping = true}, 2},
    {"+,-", "", {.field_width = 2, .integer_positions = 1, .leading_plus = true, .grouping = true}, 2},
    {".,##", "", {.field_width = 1, .decimal_point = true}, 1},
    // Digit phase.
    {",####", "", {.field_width = 5, .integer_positions = 5, .grouping = true}, 5},
    {"##,##", "", {.field_width = 5, .integer_positions = 5, .grouping = true}, 5},
    {"####,", "", {.field_width = 5, .integer_positions = 5, .grouping = true}, 5},
    {"##,.##",
     "",
     {.field_width = 6, .integer_positions = 3, .decimal_places = 2, .grouping = true, .decimal_point = true},
     6},
    {"##.#,#", "", {.field_width = 4, .integer_positions = 2, .decimal_places = 1, .decimal_point = true}, 4},
    {"#.#.#", "", {.field_width = 3, .integer_positions = 1, .decimal_places = 1, .decimal_point = true}, 3},
    {"##+#", "", {.field_width = 3, .integer_positions = 2, .trailing_sign = Sign::plus}, 3},
    {"##--", "", {.field_width = 3, .integer_positions = 2, .trailing_sign = Sign::minus}, 3},
    {"+##+", "", {.field_width = 3, .integer_positions = 2, .leading_plus = true}, 3},
    {"+##-", "", {.field_width = 3, .integer_positions = 2, .leading_plus = true}, 3},
    {"##^^^^ x", "", {.field_width = 6, .integer_positions = 2, .exponent_digits = 2}, 6},
    {"#,#^^^", "", {.field_width = 6, .integer_positions = 3, .exponent_digits = 1}, 6},
    {"#^^^^^^-", "", {.field_width = 8, .integer_positions = 1, .exponent_digits = 4, .trailing_sign = Sign::minus}, 8},
    {"+#^^^^-", "", {.field_width = 6, .integer_positions = 1, .exponent_digits = 2, .leading_plus = true}, 6},
    {"#x", "", {.field_width = 1, .integer_positions = 1}, 1},
};

TEST(ReadField, EveryRowOfBothPhases) {
    for (const FieldCase& c : field_cases) {
        SCOPED_TRACE(c.text_template);
        // Starts empty for each case, because read_field appends to the text it is given.
        std::string literal;
        const std::optional<FieldRead> read = read_field(c.text_template, 0, literal);
        // Must stop the test here, since the lines below dereference the result.
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->field, c.field);
        EXPECT_EQ(read->end, c.end);
        EXPECT_EQ(literal, c.literal);
    }
}

// Begins at the second field of the table line, as happens for the second value of a statement.
TEST(ReadField, StartsAtTheGivenPosition) {
    std::string literal;
    const auto read = read_field("\xF6 #### \xF6 2    =    ##.##### kHz", 19, literal);
    ASSERT_TRUE(read.has_value());
    // The end counts from the start of the template, not from the given position: 19 + 8 = 27.
    EXPECT_EQ(read->end, 27u);
    EXPECT_EQ(read->field.decimal_places, 5);
    // The field begins exactly at 19, so no text is collected before it.
    EXPECT_EQ(literal, "");
}

// A failed search still leaves the text collected so far in the literal, and the cases pin that
// down.
struct FailureCase {
    std::string text_template;
    std::string literal;  // built before the failure
};

TEST(ReadField, SearchFails) {
    // Three to six carets make an exponent, so two and seven both fail, and the digits before them
    // are lost too. A lone star stays in the text, as in "a*", but the pair ** counts as the start
    // of a field and is left out, even though nothing completes it.
    const std::vector<FailureCase> cases = {
        {"", ""},          {"no field", "no field"},
        {"a*", "a*"},      {"^##", ""},
        {"x^##", "x"},     {"**", ""},
        {"a**$", "a"},     {"x_", "x_"},
        {"#^", ""},        {"##^^", ""},
        {"##^^^^^^^", ""}, {"#^^^^^^^^^", ""},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.text_template);
        std::string literal;
        EXPECT_FALSE(read_field(c.text_template, 0, literal).has_value());
        EXPECT_EQ(literal, c.literal);
    }
}

// Describes the text that goes out together with the field before it.
struct LiteralCase {
    std::string text_template;
    // Index just after that field, the same value that read_field reports as its end.
    std::size_t from;
    std::string literal;
    // Where the next field begins, or 0 when the text ran to the end and the template starts over.
    std::size_t next;  // the template position afterwards
};

TEST(LiteralAfterField, EveryRule) {
    // A #, ! or & ends the text alone; + . , * $ and the backslash do so only with a suitable
    // second character. So "a+#" stops at 3, while "a+" at the end is all text. A comma before #
    // is no such pair: it is printed, and the next field starts at 4. An underscore is dropped and
    // the character behind it kept, so _#_! gives #!, but a final one stays. A caret is plain text
    // here, whereas it makes the search before a field fail.
    const std::vector<LiteralCase> cases = {
        {"\xF6 #### \xF6 2    =    ##.##### kHz", 6, " \xF6 2    =    ", 19},
        {"\xF6 #### \xF6 2    =    ##.##### kHz", 27, " kHz", 0},
        {"##", 2, "", 0},
        {"##_", 2, "_", 0},
        {"##__x", 2, "_x", 0},
        {"##_#_!x", 2, "#!x", 0},
        {"##a#", 2, "a", 3},
        {"##a!", 2, "a", 3},
        {"##a&", 2, "a", 3},
        {"##a+", 2, "a+", 0},
        {"##+x.,$*\\x", 2, "+x.,$*\\x", 0},
        {"##a+#", 2, "a", 3},
        {"##a+.", 2, "a", 3},
        {"##a.#", 2, "a", 3},
        {"##a**", 2, "a", 3},
        {"##a$$", 2, "a", 3},
        {"##a,.", 2, "a", 3},
        {"##a,,", 2, "a", 3},
        {"##a\\\\", 2, "a", 3},
        {"##a\\ ", 2, "a", 3},
        {"##a,#", 2, "a,", 4},
        {"##a^b", 2, "a^b", 0},
    };
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(c.text_template);
        std::string literal;
        // This call fills the literal, so it has to come before the comparison below.
        EXPECT_EQ(append_literal_after(c.text_template, c.from, literal), c.next);
        EXPECT_EQ(literal, c.literal);
    }
}

// The expected result of reading a template once in advance: a list of items linked by index,
// which a statement can follow for any number of values.
struct TemplateCase {
    const char* text_template;
    // Per item: where it starts, whether it has a field, its literal texts,
    // the index of the next item.
    struct Item {
        // Position in the template where reading of this item starts, before its leading text.
        std::size_t from;
        bool field;
        const char* before;
        const char* after;
        // An index into the list of items, not a template position; 0 leads back to the first
        // item.
        std::size_t next;
    };
    std::vector<Item> items;
};

TEST(ReadTemplate, ItemsAsAStatementMeetsThem) {
    // The walk follows the positions of the two phases: in A ## B ## C the first item ends at 7,
    // the second starts there, and its text runs to the end, so next is 0. In ##** the second item
    // has no field, which a statement meets only at its second value. In A! the empty field stays
    // at position 1; reading from there gives a second item without the A, and that one leads to
    // itself, so the list stays finite.
    const std::vector<TemplateCase> cases = {
        {"", {{0, false, "", "", 0}}},
        {"no field", {{0, false, "no field", "", 0}}},
        {"A ## B ## C", {{0, true, "A ", " B ", 1}, {7, true, "", " C", 0}}},
        {"\xF6 #### \xF6 2    =    ##.##### kHz",
         {{0, true, "\xF6 ", " \xF6 2    =    ", 1}, {19, true, "", " kHz", 0}}},
        {"##**", {{0, true, "", "", 1}, {2, false, "", "", 0}}},
        // A field of no characters leaves the position: the same item again.
        {"A!", {{0, true, "A", "", 1}, {1, true, "", "", 1}}},
        {"x#!", {{0, true, "x", "", 1}, {2, true, "", "", 1}}},
    };
    for (const TemplateCase& c : cases) {
        const std::vector<TemplateItem> items = read_template(c.text_template);
        // Ends the test on a different length, because the loop uses the same index for the
        // expected items.
        ASSERT_EQ(items.size(), c.items.size()) << c.text_template;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& want = c.items[i];
            EXPECT_EQ(items[i].from, want.from) << c.text_template << " item " << i;
            // Compares only whether a field exists; its properties are covered by the read_field
            // cases.
            EXPECT_EQ(items[i].field.has_value(), want.field) << c.text_template << " item " << i;
            EXPECT_EQ(items[i].before, want.before) << c.text_template << " item " << i;
            EXPECT_EQ(items[i].after, want.after) << c.text_template << " item " << i;
            EXPECT_EQ(items[i].next, want.next) << c.text_template << " item " << i;
        }
    }
}

}  // namespace
}  // namespace xtaldiv
