// One formatted output statement from any bytes: the first byte gives the
// number of values (1 to 4), then 10 bytes per value (sign-and-exponent word,
// significand, little-endian; the integer bit is set for normal exponents),
// and the rest is the template. No crash, every item text bounded by the
// template's length, the template position inside the template, and both
// arithmetic paths give the same item texts and the same error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/formatted_output.h"
#include "divisor_table/divisor_constants.h"

namespace {

using namespace xtaldiv;

constexpr std::size_t value_bytes = 10;
constexpr std::size_t template_capacity = 1024;

struct Outcome {
    std::vector<std::string> items;
    std::optional<unsigned> error;
    bool operator==(const Outcome&) const = default;
};

Outcome run(ArithmeticPath path, std::string_view text_template, const std::vector<Extended>& values) {
    Arithmetic arithmetic(path);
    TemplateStatement statement(arithmetic);
    statement.begin_template(text_template);
    Outcome outcome;
    try {
        for (const Extended& value : values) {
            const std::string item(statement.format_number_item(value, divisor_table::positions::table_line));
            // Literal text and field come from disjoint parts of the template;
            // widening adds a bounded number of characters, grouping a third.
            if (item.size() > 2 * text_template.size() + 64) std::abort();
            const int position = statement.template_position();
            if (position < 0 || static_cast<std::size_t>(position) >= text_template.size()) std::abort();
            outcome.items.push_back(std::move(item));
        }
    } catch (const RunTimeError& e) {
        if (e.number != 5) std::abort();
        outcome.error = e.number;
    }
    if (arithmetic.fault_number() != 0) std::abort();  // the conversion records no fault
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t count = 1 + data[0] % 4;
    if (size < 1 + count * value_bytes) return 0;
    std::vector<Extended> values;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + 1 + i * value_bytes;
        Extended v;
        v.sign_exp = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        for (int b = 7; b >= 0; --b) v.sig = (v.sig << 8) | p[2 + b];
        if (v.exp() != 0) v.sig |= 0x8000000000000000ULL;  // no unnormals: the program never makes one
        values.push_back(v);
    }
    std::string_view text_template(reinterpret_cast<const char*>(data) + 1 + count * value_bytes,
                                   size - 1 - count * value_bytes);
    if (text_template.size() > template_capacity) text_template = text_template.substr(0, template_capacity);

    const Outcome software = run(ArithmeticPath::software, text_template, values);
    if (coprocessor_present() && !(run(ArithmeticPath::coprocessor, text_template, values) == software)) std::abort();
    return 0;
}
