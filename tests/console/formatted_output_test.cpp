// Formatted output statements: the field tables (one-field templates that
// hold only the field), the points where our reading of the general rules
// decides, statements with several values and literal text, the table lines
// of the worked examples and run-time error 5. Every value case runs on both
// arithmetic paths.
#include "console/formatted_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "divisor_table/divisor_constants.h"

namespace xtaldiv {
namespace {

namespace positions = divisor_table::positions;

// These names become the suffixes of the instantiated tests, so they must differ from each other
// and hold only letters, digits or underscores.
const char* path_name(ArithmeticPath path) { return path == ArithmeticPath::software ? "software" : "coprocessor"; }

// Dereferences the parse result unchecked, so the text must be a valid image: 20 hex digits, the
// first four for sign and exponent and the other 16 for the significand with its explicit leading
// bit. For 4001a000000000000000 the exponent is 4001 - 3fff = 2 and the significand a000... is
// 1.25, which gives 1.25 * 4 = 5.
Extended hex(const char* text) { return *extended_from_hex(text); }

// Values as exact extended bits (nearest extended value where the decimal is
// not a binary fraction).
namespace v {
constexpr const char* zero = "00000000000000000000";
// Only the sign bit is set. The fields that take this value print it without a minus, and with a
// plus where the field asks for a sign.
constexpr const char* negative_zero = "80000000000000000000";
constexpr const char* half = "3ffe8000000000000000";
// The image of 0.5 with the top bit of its first digit set: 3 becomes b.
constexpr const char* minus_half = "bffe8000000000000000";
constexpr const char* five = "4001a000000000000000";
constexpr const char* six = "4001c000000000000000";
constexpr const char* seven = "4001e000000000000000";
constexpr const char* twelve = "4002c000000000000000";
constexpr const char* minus_twelve = "c002c000000000000000";
// Its half makes the rounding visible: a field without decimals prints 1235, one with two decimals
// 1234.50.
constexpr const char* v1234_5 = "40099a50000000000000";
// Not exact: 10^30 contains 5^30, which needs 70 bits, more than the 64 of the significand.
constexpr const char* ten_to_30 = "4062c9f2c9cd04674edf";
}  // namespace v

// Feeds the values in order to one TemplateStatement, so that the template position carries over
// from one value to the next, and returns one text per value. Joining the texts gives the whole
// output of the statement.
std::vector<std::string> statement(ArithmeticPath path, std::string_view text_template,
                                   const std::vector<const char*>& values) {
    // A new Arithmetic for each statement keeps a fault of one case from showing up in the next.
    Arithmetic arithmetic(path);
    TemplateStatement s(arithmetic);
    s.begin_template(text_template);
    std::vector<std::string> items;
    // The result becomes a string of its own before the next call, so later values cannot change
    // what is compared.
    for (const char* value : values) items.emplace_back(s.format_number_item(hex(value), positions::table_line));
    // Rounding, widening and the switch to exponent form must leave no numeric fault pending.
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_EQ(arithmetic.fault_number(), 0);
    return items;
}

// One value gives exactly one text, so front() has something to return. The template must contain
// a field: without one the RunTimeError passes through to the calling test.
std::string item(ArithmeticPath path, std::string_view text_template, const char* value) {
    return statement(path, text_template, {value}).front();
}

struct FieldCase {
    const char* field;
    const char* value;
    // Used only in the failure trace. It gives the value in decimal, or the rule the case stands
    // for, since the hex image is hard to read.
    const char* name;
    // The complete text including padding. A leading % means that the number did not fit, and the
    // text is then longer than the field.
    const char* printed;
};

// Each case's value printed in its field on `path`, named in a failure.
void expect_printed(ArithmeticPath path, const std::vector<FieldCase>& cases) {
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " with " + c.name);
        EXPECT_EQ(item(path, c.field, c.value), c.printed);
    }
}

// Holds no state: the parameter is the arithmetic path, and the tests build their own Arithmetic
// and TemplateStatement from it.
class FormattedOutputTest : public ::testing::TestWithParam<ArithmeticPath> {};

TEST_P(FormattedOutputTest, FieldEdgeCases) {
    // Halves round away from zero: 2.5 gives 3 and -0.5 gives -1. Rounding comes before the fit is
    // judged, so 9.999995 becomes 10.00000 and still fills eight characters, while 99.999995
    // becomes 100.00000 and gets the %. A negative value that rounds to zero keeps its minus, as
    // in -0.00000. Very large values change to exponent form behind the %, with the integer
    // positions filled: 123456789012345 in ##.##### is 12.34568E+13.
    const std::vector<FieldCase> cases = {
        {"####", "4003e800000000000000", "29", "  29"},
        {"####", v::zero, "0", "   0"},
        {"####", "400c9c3c000000000000", "9999", "9999"},
        {"####", "400c9c40000000000000", "10000", "%10000"},
        {"####", "4000a000000000000000", "2.5 rounds half up", "   3"},
        {"####", v::half, "0.5", "   1"},
        {"####", v::minus_half, "-0.5", "  -1"},
        {"####", "c008f9c0000000000000", "-999", "-999"},
        {"####", "c008fa00000000000000", "-1000", "%-1000"},
        {"####", "4041ad78ebc5ac620000", "10^20", "%1000E+17"},
        {"##.#####", "400590a194d400000000", "72.31558859348297119140625", "72.31559"},
        {"##.#####", "40058bcf64ae00000000", "69.905065000057220458984375", "69.90507"},
        {"##.#####", "40059b58371600000000", "77.672295272350311279296875", "77.67230"},
        {"##.#####", v::zero, "0", " 0.00000"},
        {"##.#####", v::half, "0.5", " 0.50000"},
        {"##.#####", "3feda7c5ac471b478423", "0.000005", " 0.00001"},
        {"##.#####", "3fed8637bd05af6c69b6", "0.000004", " 0.00000"},
        {"##.#####", "bfeb8637bd05af6c69b6", "-0.000001", "-0.00000"},
        {"##.#####", "c001a000000000000000", "-5", "-5.00000"},
        {"##.#####", "40029ffffac1d29dc726", "9.999995", "10.00000"},
        {"##.#####", "4005c7ffff583a53b8e5", "99.999995", "%100.00000"},
        {"##.#####", "c005909999999999999a", "-72.3", "%-72.30000"},
        {"##.#####", "40209502f90000000000", "10^10", "%10000000000.00000"},
        {"##.#####", "402de0910c1bbef20000", "123456789012345", "%12.34568E+13"},
        // Integers at the top of what a plain field writes plainly: 17 digits
        // and decimal places together.
        {"##.#####", "4023e5f4c8d0a0000000", "123456789012", "%123456789012.00000"},
        {"####", "4036ffffffffffffff00", "2^56 - 1", "%72057594037927935"},
    };
    expect_printed(GetParam(), cases);
}

TEST_P(FormattedOutputTest, SignFillCurrencyGroupingAndExponentFields) {
    // One field with its three results: 12, the same value negative, and 1234.5, which has enough
    // digits to reach the grouping comma and to push fill and currency sign to the left.
    struct Row {
        const char* field;
        const char* for_12;
        const char* for_minus_12;
        const char* for_1234_5;
    };
    // Sign and $ stand directly before the digits, after any fill: **-$12. A comma counts as a
    // position, but grouping goes by threes from the point wherever the comma stands, so ##,##.##
    // prints 1,234.50. In exponent form a field without a sign character gives up one integer
    // position for the sign: ##.##^^^^ prints 12 as 1.20E+01 after a blank. With +.##^^^^ nothing
    // is given up, and .##^^^^ has no position to give, so the sign place is added and the %
    // appears.
    const std::vector<Row> rows = {
        {"+####", "  +12", "  -12", "+1235"},
        {"####+", "  12+", "  12-", "1235+"},
        {"####-", "  12 ", "  12-", "1235 "},
        {"**####", "****12", "***-12", "**1235"},
        {"$$####", "   $12", "  -$12", " $1235"},
        {"**$###", "***$12", "**-$12", "*$1235"},
        {"#,###", "   12", "  -12", "1,235"},
        {"##,##.##", "   12.00", "  -12.00", "1,234.50"},
        {"##.##^^^^", " 1.20E+01", "-1.20E+01", " 1.23E+03"},
        {"+.##^^^^", "+.12E+02", "-.12E+02", "+.12E+04"},
        {".##^^^^", "% .12E+02", "%-.12E+02", "% .12E+04"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.field);
        EXPECT_EQ(item(GetParam(), r.field, v::twelve), r.for_12);
        EXPECT_EQ(item(GetParam(), r.field, v::minus_twelve), r.for_minus_12);
        EXPECT_EQ(item(GetParam(), r.field, v::v1234_5), r.for_1234_5);
    }
}

TEST_P(FormattedOutputTest, FurtherFieldCases) {
    // A zero before the point is dropped when there is no room for it: -0.5 in #.## is -.50, and
    // -0.3 in # leaves only the minus. The value zero itself does need its digit, so .## prints
    // %0.00 although 0.5 fits as .50. The carets hold the E, the sign and the exponent digits: ^^^
    // has room for one digit, so an exponent of 30 widens the field, and ^^^^^^ pads it to four,
    // as in E+0031. Reserving the sign place in #.##^^^^^^ leaves no integer digit, hence .10 and
    // exponent 31 for 10^30.
    const std::vector<FieldCase> cases = {
        {"##.##^^^^", v::zero, "zero in exponent form", " 0.00E+00"},
        {"##.##^^^^", v::negative_zero, "negative zero counts as non-negative", " 0.00E+00"},
        {"##.##^^^", v::ten_to_30, "exponent wider than its carets", "% 1.00E+30"},
        {"#.##", v::half, "0.5", "0.50"},
        {"#.##", v::minus_half, "-0.5: the sign takes the only integer position", "-.50"},
        {".##", v::half, "0.5 without integer positions", ".50"},
        {".##", v::zero, "zero is one integer digit", "%0.00"},
        {".##", v::minus_half, "a minus without any integer position", "%-.50"},
        {"+####", v::zero, "zero with a leading plus", "   +0"},
        {"+####", v::negative_zero, "negative zero with a leading plus", "   +0"},
        {"##.#####", v::negative_zero, "negative zero", " 0.00000"},
        {"####-", v::zero, "zero with a trailing minus", "   0 "},
        {"####+", v::negative_zero, "negative zero with a trailing plus", "   0+"},
        {"####", "3feda7c5ac471b478423", "0.000005 with no decimal places", "   0"},
        {"#,###,###", "40209502f90000000000", "10^10 grouped, overflowing", "%10,000,000,000"},
        {"#,###^^^^", v::v1234_5, "carets switch grouping off", " 1235E+00"},
        {"##########.#########", "401d932c05a43f35ba6e", "19 digits: the one past 18 is 0", "1234567890.123456790"},
        {"#.####################^^^^", "3ffbcccccccccccccccd", "20 digit positions in exponent form",
         " .10000000000000000000E+00"},
        {"#.##################################################", "3ffdaaaaaaaaaaaaaaab", "1/3 to 50 places: switched",
         "%3.33333333333333333000000000000000000000000000000000E-01"},
        {"#.##################################################", "3f69b6afdd85c477a7ab",
         "9.99996E-46 to 50 places: the carry runs into the zeros",
         "0.00000000000000000000000000000000000000000000100000"},
        {"#.##^^^^^^", v::ten_to_30, "four exponent digits, sign position reserved", " .10E+0031"},
        {"##.##^^^^-", v::minus_twelve, "exponent with a trailing minus", "12.00E+00-"},
        {"+##.##^^^^", v::twelve, "exponent with a leading plus", "+12.00E+00"},
        {"##.##", "7ffeccdd2d17a3b40133", "huge value switched: four exponent digits", "%95.21E+4930"},
        {"##.##", "0001a15c600000000000", "tiny value", " 0.00"},
        {"$$#.##", "4003e800000000000000", "currency", "$29.00"},
        {"**#.##", v::minus_half, "fill with a minus", "*-0.50"},
        {".#", "3ffef5c28f5c28f5c28f", "0.96 rounds up past the missing integer positions", "%1.0"},
        {"#", "bffd999999999999999a", "-0.3 in a one-position field", "-"},
        {"#^^^^", v::five, "no digit shown at all", " E+01"},
        {"+#^^^^", v::five, "exponent field with an explicit sign: no reserved position", "+5E+00"},
    };
    expect_printed(GetParam(), cases);
}

// A plain field (fixed form, no sign character, currency or grouping) lays a
// value out by itself when its integer digits and decimal places are 17 at
// most; one digit more, a negative value or a value below 1 go the general
// way. Both sides of each edge.
TEST_P(FormattedOutputTest, PlainFieldsOnBothSidesOfTheirEdges) {
    // The count is integer digits of the value plus decimal places of the field: 8589934592.5 with
    // seven places is 10 + 7 = 17, and 68719476736.5 is 11 + 7 = 18. The printed text must not
    // show which way was taken. A carry can add a digit after the count: 9.5 in # becomes 10, and
    // 49997.5 in #### needs five digits plus the %.
    const std::vector<FieldCase> cases = {
        {"##########.#######", "40208000000020000000", "8589934592.5: 17 digits", "8589934592.5000000"},
        {"###########.#######", "40238000000004000000", "68719476736.5: 18 digits", "68719476736.5000000"},
        {"#########.########", "401c800000000c000000", "536870912.01171875: 17 digits", "536870912.01171875"},
        {"##########.########", "40208000000000c00000", "8589934592.01171875: 18 digits", "8589934592.01171875"},
        {"#################", "40348e1bc9bf04000400", "10^16 + 1: 17 digits", "10000000000000001"},
        {"##################", "4037b1a2bc2ec5000080", "10^17 + 1: 18 digits", "100000000000000001"},
        {"####", "400ec34d800000000000", "49997.5: widened by two", "%49998"},
        {"**###.##", "4004c0e4000000000000", "48.22265625 with fill", "***48.22"},
        {"**###.##", "c004c0e4000000000000", "-48.22265625 with fill", "**-48.22"},
        {"###.", "4000e000000000000000", "3.5: a point without decimals", "  4."},
        {"#", "40029800000000000000", "9.5: the carry widens the field", "%10"},
    };
    expect_printed(GetParam(), cases);
}

TEST_P(FormattedOutputTest, LiteralTextBeforeAndAfterFields) {
    const ArithmeticPath p = GetParam();
    // Text before the first field is printed with the first value, and text after a field with the
    // value of that field. The third value finds the template used up and starts it again, with
    // its leading A.
    EXPECT_EQ(statement(p, "A ## B ## C", {v::five, v::six, v::seven}),
              (std::vector<std::string>{"A  5 B ", " 6 C", "A  7 B "}));
    // With one value the output stops where the next field begins: the B is printed, the C is not.
    EXPECT_EQ(statement(p, "A ## B ## C", {v::five}), (std::vector<std::string>{"A  5 B "}));
    // The plus leaves the literal text and becomes the leading sign of the field, although other
    // text stands between them. The field is therefore three wide.
    EXPECT_EQ(item(p, "a+b = ##", v::five), "ab =  +5");
    // The underscore makes the next character plain text, so this # is printed and does not open a
    // field.
    EXPECT_EQ(item(p, "a_#b ##", v::five), "a#b  5");
    // The period is taken as the decimal point of the field, which then has two decimals and no
    // integer position. The 5 does not fit, hence the %.
    EXPECT_EQ(item(p, "Mr. ##", v::five), "Mr %5.00");
    // The ! gives a field of no characters, so any digit is too wide for it, and the ## behind it
    // is not reached.
    EXPECT_EQ(item(p, "!##", v::five), "%5");
    // A "!" left for the next value: each value gets an empty field there.
    EXPECT_EQ(statement(p, "##!x", {v::five, v::six}), (std::vector<std::string>{" 5", "%6"}));
    // After a field "+" and "." stand for themselves.
    EXPECT_EQ(statement(p, "## + . ,x", {v::five, v::six}), (std::vector<std::string>{" 5 + . ,x", " 6 + . ,x"}));
    // An underscore at the end of the template has nothing to escape and is printed itself.
    EXPECT_EQ(item(p, "## _", v::five), " 5 _");
}

// The position is the index in the template where the next value starts reading, and 0 when the
// template begins again.
TEST_P(FormattedOutputTest, TemplatePositionFollowsTheFields) {
    Arithmetic arithmetic(GetParam());
    TemplateStatement s(arithmetic);
    s.begin_template("A ## B ## C");
    EXPECT_EQ(s.template_position(), 0);
    s.format_number_item(hex(v::five), positions::table_line);
    // Index 7 is the second ##: the text between the fields has already gone out with the first
    // value.
    EXPECT_EQ(s.template_position(), 7);
    s.format_number_item(hex(v::six), positions::table_line);
    EXPECT_EQ(s.template_position(), 0);
    // Leaves the statement in the middle of the template, so the 0 below must come from
    // begin_template and not from running off the end.
    s.format_number_item(hex(v::seven), positions::table_line);
    s.begin_template("A ## B ## C");
    EXPECT_EQ(s.template_position(), 0);
    EXPECT_EQ(s.format_number_item(hex(v::five), positions::table_line), "A  5 B ");
    // Keeps the template but goes back to its start: the next value prints with the leading A
    // instead of in the second field.
    s.restart();
    EXPECT_EQ(s.template_position(), 0);
    EXPECT_EQ(s.format_number_item(hex(v::six), positions::table_line), "A  6 B ");
}

TEST_P(FormattedOutputTest, ItemTextsAsFieldsWidenAndNarrowAgain) {
    // Each item's literal parts are kept around the room for its field; a
    // widened field and the next narrow one must leave them as they are.
    const std::vector<const char*> values = {
        v::five,                 // 5
        "3fffc000000000000000",  // 1.5
        "400c9c40000000000000",  // 10000
        "4002c400000000000000",  // 12.25
        v::seven,
        "400fc350000000000000",  // 100000
        "c000c000000000000000",  // -3
        v::half,
    };
    EXPECT_EQ(statement(GetParam(), "A #### B ##.## C", values),
              (std::vector<std::string>{"A    5 B ", " 1.50 C", "A %10000 B ", "12.25 C", "A    7 B ", "%100000.00 C",
                                        "A   -3 B ", " 0.50 C"}));
    // With a single field the same item serves all four values, so the wide text with % is
    // followed directly by a narrower one in the same place.
    EXPECT_EQ(statement(GetParam(), "<####>", {v::twelve, "400ff120000000000000", v::minus_twelve, v::twelve}),
              (std::vector<std::string>{"<  12>", "<%123456>", "< -12>", "<  12>"}));
}

// The space after \xF6 also ends the hex escape, which would otherwise take in any following hex
// digit. The fields start at index 2 and index 19, and the template is 31 characters long.
const std::string line_template = "\xF6 #### \xF6 2    =    ##.##### kHz";

// Prints a table line as two items of one statement, the divisor and then the value, and joins
// them. The position checks show that the first item stops at the second field and that the second
// uses up the template.
std::string table_line(ArithmeticPath path, std::int16_t divisor, const char* value) {
    Arithmetic arithmetic(path);
    TemplateStatement s(arithmetic);
    s.begin_template(line_template);
    std::string line(s.format_number_item(Arithmetic::load_int16(divisor), positions::table_line));
    EXPECT_EQ(s.template_position(), 19);
    line += s.format_number_item(hex(value), positions::table_line);
    EXPECT_EQ(s.template_position(), 0);
    return line;
}

// Shows where the line is divided between its two items: everything up to the second field belongs
// to the divisor, and only the unit follows the value.
TEST_P(FormattedOutputTest, TableLineItems) {
    Arithmetic arithmetic(GetParam());
    TemplateStatement s(arithmetic);
    s.begin_template(line_template);
    EXPECT_EQ(s.format_number_item(Arithmetic::load_int16(29), positions::table_line), "\xF6   29 \xF6 2    =    ");
    EXPECT_EQ(s.format_number_item(hex("400590a194d400000000"), positions::table_line), "72.31559 kHz");
}

TEST_P(FormattedOutputTest, WorkedExampleTableLines) {
    struct Line {
        // Used only to name the case in a failure.
        const char* crystal;
        std::int16_t divisor;
        const char* value;  // output_mhz * 1000, exact
        const char* field;
    };
    // The printed number is the crystal frequency in kHz divided by twice the divisor: 10 MHz with
    // 71 gives 10000 / 142 = 70.42254. The images carry the rounding of the earlier Single result,
    // so 0.138 MHz with 1 lies slightly below 69 and must still print 69.00000.
    const std::vector<Line> lines = {
        {"10", 71, "40058cd856da00000000", "70.42254"},       {"10", 70, "40058edb6e2200000000", "71.42857"},
        {"10", 69, "400590ed72b400000000", "72.46377"},       {"10", 68, "4005930f0f7600000000", "73.52941"},
        {"10", 67, "40059540f43000000000", "74.62686"},       {"10", 66, "40059783e14400000000", "75.75758"},
        {"20", 141, "40058dd80eb800000000", "70.92199"},      {"20", 139, "40058fe288a000000000", "71.94245"},
        {"20", 137, "400591fc42d400000000", "72.99270"},      {"20", 135, "40059425ed1c00000000", "74.07407"},
        {"20", 133, "400596603d1c00000000", "75.18797"},      {"4.194304", 30, "40058bcf64ae00000000", "69.90507"},
        {"4.194304", 29, "400590a194d400000000", "72.31559"}, {"4.194304", 28, "400595cbec5c00000000", "74.89829"},
        {"4.194304", 27, "40059b58371600000000", "77.67230"}, {"0.138", 1, "400589ffffc600000000", "69.00000"},
        {"0.158", 1, "40059e00007a00000000", "79.00000"},     {"0.1432", 1, "40058f3332e200000000", "71.60000"},
        {"0.1488", 1, "400594ccccd600000000", "74.40000"},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(std::string(l.crystal) + " MHz, divisor " + std::to_string(l.divisor));
        std::string divisor = std::to_string(l.divisor);
        // Right-aligns the divisor in four places. It must have at most four digits, because the
        // unsigned count would wrap below zero for a longer one; the five-digit divisor is
        // therefore checked separately below.
        divisor.insert(0, 4 - divisor.size(), ' ');
        EXPECT_EQ(table_line(GetParam(), l.divisor, l.value),
                  "\xF6 " + divisor + " \xF6 2    =    " + l.field + " kHz");
    }
    const std::string widened = table_line(GetParam(), 10476, "40058f2f366000000000");
    EXPECT_EQ(widened, "\xF6 %10476 \xF6 2    =    71.59221 kHz");
    // The usual 31 characters plus two: the fifth digit and the %.
    EXPECT_EQ(widened.size(), 33u);
}

TEST_P(FormattedOutputTest, NoFieldRaisesErrorFive) {
    // Templates in which the search finds no usable field: none at all, a caret before any field,
    // one, two or seven carets after the digits, ** or **$ with nothing behind it, and a final
    // underscore, which is plain text.
    const std::vector<std::string> templates = {"",   "no field here", "^##", "a ^ ##", "##^^",
                                                "#^", "##^^^^^^^",     "**",  "x**$",   "x_"};
    for (const std::string& t : templates) {
        SCOPED_TRACE(t);
        Arithmetic arithmetic(GetParam());
        TemplateStatement s(arithmetic);
        // Stands outside the try: setting a template without a field must be accepted, and the
        // error belongs to the first value.
        s.begin_template(t);
        // A catch block instead of EXPECT_THROW, because the number and the position carried by
        // the error are checked too.
        try {
            s.format_number_item(hex(v::five), positions::table_line);
            ADD_FAILURE() << "no error";
        } catch (const RunTimeError& e) {
            EXPECT_EQ(e.number, 5);
            EXPECT_EQ(e.position, static_cast<std::uint16_t>(positions::table_line));
        }
    }
}

TEST_P(FormattedOutputTest, SearchFailingAfterAFieldRaisesAtTheNextValue) {
    Arithmetic arithmetic(GetParam());
    TemplateStatement s(arithmetic);
    // The pair ** ends the literal text after the first field as if a new field began there, but
    // nothing follows it. The first value must still print normally, and only the second runs into
    // the failed search.
    s.begin_template("##**");
    EXPECT_EQ(s.format_number_item(hex(v::five), positions::table_line), " 5");
    EXPECT_EQ(s.template_position(), 2);
    EXPECT_THROW(s.format_number_item(hex(v::six), positions::table_line), RunTimeError);
}

// Runs each TEST_P above once per arithmetic path, against the same expected texts.
INSTANTIATE_TEST_SUITE_P(BothPaths, FormattedOutputTest,
                         ::testing::Values(ArithmeticPath::coprocessor, ArithmeticPath::software),
                         [](const auto& info) { return std::string(path_name(info.param)); });

}  // namespace
}  // namespace xtaldiv
