// xtaldiv-conform: answers one request a line on standard input with one
// line on standard output (flushed), so that the conversions and the
// formatter can be checked against accepted answers on either arithmetic
// path. Each request starts with a fresh arithmetic and no pending fault.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "console/formatted_output.h"
#include "divisor_table/divisor_constants.h"
#include "divisor_table/real/arithmetic.h"
#include "frame/ending.h"
#include "frame/options.h"
#include "frame/program.h"
#include "input/power_of_ten.h"
#include "input/text_to_real.h"
#include "platform/standard_streams.h"
#include "request_text.h"

namespace xtaldiv::conform {
namespace {

// Answers conversion requests read from standard input: main passes each line to answer, which
// cuts off the first word and gives the rest to the matching answer_ function. Those functions
// parse their operands, run one operation on the Arithmetic that answer made for the line, and
// turn the result into text. Most of them read fault_number after the operation, so that order
// must stay. A malformed operand gets the same reply as an unknown word.
constexpr std::string_view unknown = "unknown request";
constexpr int scale_limit = 8192;

std::string fault(const Arithmetic& arithmetic) { return "fault " + std::to_string(arithmetic.fault_number()); }

std::string answer_real(Arithmetic& arithmetic, std::string_view argument) {
    const Conversion c = text_to_real(arithmetic, unescape(argument));
    const std::string used = std::to_string(c.used);
    // The count of used characters is given with a fault as well, so both forms of the answer end
    // with it.
    if (arithmetic.fault_number() != 0) return fault(arithmetic) + " " + used;
    return to_hex(c.value) + " " + used;
}

std::string answer_scale(Arithmetic& arithmetic, std::string_view argument) {
    const auto fields = split(argument, ' ');
    // split keeps empty fields, so two spaces between the operands make three fields and the
    // request is refused.
    if (fields.size() != 2) return std::string(unknown);
    const auto value = extended_from_hex(fields[0]);
    const auto k = parse_int(fields[1]);
    // Both limits are accepted: 8192 and -8192 are scaled, 8193 is not.
    if (!value || !k || *k < -scale_limit || *k > scale_limit) return std::string(unknown);
    const Extended result = scale_by_power_of_ten(arithmetic, *value, *k);
    return arithmetic.fault_number() != 0 ? fault(arithmetic) : to_hex(result);
}

std::string answer_single(Arithmetic& arithmetic, std::string_view argument) {
    const auto value = extended_from_hex(argument);
    if (!value) return std::string(unknown);
    const std::uint32_t bits = arithmetic.store_single(*value);
    if (arithmetic.fault_number() != 0) return fault(arithmetic);
    // Eight hex digits, zero-padded, and the terminating null; 1.0 gives 3f800000.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(bits));
    return text;
}

std::string answer_int16(Arithmetic& arithmetic, std::string_view argument) {
    const auto value = extended_from_hex(argument);
    if (!value) return std::string(unknown);
    const std::int16_t result = arithmetic.store_int16(*value);
    return arithmetic.fault_number() != 0 ? fault(arithmetic) : std::to_string(result);
}

std::string answer_digits(Arithmetic& arithmetic, std::string_view argument) {
    const auto value = extended_from_hex(argument);
    if (!value) return std::string(unknown);
    const DecimalDigits d = to_decimal_digits(arithmetic, *value);
    return std::string(d.digits.data(), d.digits.size()) + " " + std::to_string(d.exponent) + " " +
           (d.negative ? "1" : "0");
}

std::string answer_using(Arithmetic& arithmetic, std::string_view argument) {
    // The fields are split before unescape runs, so a template can hold a tab written as \x09.
    // split returns at least one field, so fields[0] exists even for an empty argument.
    const auto fields = split(argument, '\t');
    std::vector<Extended> values;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const auto value = extended_from_hex(fields[i]);
        // All values are parsed before formatting starts, so a bad one refuses the whole request
        // instead of leaving half an answer.
        if (!value) return std::string(unknown);
        values.push_back(*value);
    }
    TemplateStatement statement(arithmetic);
    statement.begin_template(unescape(fields[0]));
    std::string answer;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) answer += '\t';
        try {
            // escape writes a tab in the output as \x09, so a bare tab in the answer can only
            // separate items.
            answer += escape(statement.format_number_item(values[i], divisor_table::positions::table_line));
        } catch (const RunTimeError& error) {
            // Items already formatted stay: if the second of three values fails, the answer is the
            // first text, a tab and the error, and the third is not tried.
            answer += "error " + std::to_string(reported_error_number(arithmetic.take_fault(), error.number));
            break;
        }
    }
    return answer;
}

std::string answer(ArithmeticPath path, std::string_view line) {
    const std::size_t space = line.find(' ');
    // Without a space, find returns npos and substr takes the whole line as the word.
    const std::string_view word = line.substr(0, space);
    const std::string_view argument = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    Arithmetic arithmetic(path);
    if (word == "real") return answer_real(arithmetic, argument);
    if (word == "scale") return answer_scale(arithmetic, argument);
    if (word == "single") return answer_single(arithmetic, argument);
    if (word == "int16") return answer_int16(arithmetic, argument);
    if (word == "digits") return answer_digits(arithmetic, argument);
    if (word == "using") return answer_using(arithmetic, argument);
    return std::string(unknown);
}

}  // namespace
}  // namespace xtaldiv::conform

int main() {
    using namespace xtaldiv;
    // Requests and answers are bytes: no CR LF translation.
    prepare_standard_streams();
    const ArithmeticPath path = arithmetic_path_for(read_option(environ, "87"));
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::string reply = conform::answer(path, line) + "\n";
        std::fwrite(reply.data(), 1, reply.size(), stdout);
        // Without the flush, a caller that waits for each answer before its next request could
        // wait forever.
        std::fflush(stdout);
    }
    return 0;
}
