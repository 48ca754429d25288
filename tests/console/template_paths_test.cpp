// The two arithmetic paths give the same decimal digits and the same item
// texts on a large generated set of values: random bits over the whole
// extended range, and the table line's own values (every 16-bit divisor, and
// Single frequencies times 1000).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/formatted_output.h"
#include "divisor_table/divisor_constants.h"

namespace xtaldiv {
namespace {

namespace positions = divisor_table::positions;

Extended random_normal(std::mt19937_64& rng) {
    Extended v;
    v.sign_exp = static_cast<std::uint16_t>(rng());
    if ((v.sign_exp & 0x7FFF) == 0x7FFF) v.sign_exp ^= 1;  // finite values only
    v.sig = rng() | 0x8000000000000000ULL;
    return v;
}

// Values near the decimal orders met in fields: 10^-30 .. 10^30 in magnitude.
Extended random_moderate(std::mt19937_64& rng) {
    Extended v = random_normal(rng);
    const int e = static_cast<int>(rng() % 200) - 100;
    return Extended::make(v.sign(), Extended::bias + e, v.sig);
}

TEST(ArithmeticPathsAgree, DecimalDigitsOfGeneratedValues) {
    if (!coprocessor_present()) GTEST_SKIP() << "only the software path is built here";
    Arithmetic software(ArithmeticPath::software);
    Arithmetic coprocessor(ArithmeticPath::coprocessor);
    std::mt19937_64 rng(20240601);
    for (int i = 0; i < 200000; ++i) {
        const Extended v = i % 2 ? random_normal(rng) : random_moderate(rng);
        const DecimalDigits s = to_decimal_digits(software, v);
        const DecimalDigits c = to_decimal_digits(coprocessor, v);
        ASSERT_TRUE(s.digits == c.digits && s.exponent == c.exponent && s.negative == c.negative) << to_hex(v);
    }
}

TEST(ArithmeticPathsAgree, ItemTextsOfGeneratedValues) {
    if (!coprocessor_present()) GTEST_SKIP() << "only the software path is built here";
    const std::vector<std::string> templates = {
        "\xF6 #### \xF6 2    =    ##.##### kHz", "+#,###.##-", "**$##.##^^^^", ".###^^^^^^", "$$##,###.#####+", "#"};
    Arithmetic software(ArithmeticPath::software);
    Arithmetic coprocessor(ArithmeticPath::coprocessor);
    TemplateStatement by_software(software);
    TemplateStatement by_coprocessor(coprocessor);
    std::mt19937_64 rng(7);
    auto same = [&](const std::string& t, Extended v) {
        by_software.begin_template(t);
        by_coprocessor.begin_template(t);
        ASSERT_EQ(by_software.format_number_item(v, positions::table_line),
                  by_coprocessor.format_number_item(v, positions::table_line))
            << t << " with " << to_hex(v);
    };
    for (int n = -32768; n <= 32767; ++n) same(templates[0], Arithmetic::load_int16(static_cast<std::int16_t>(n)));
    const Extended thousand = Arithmetic::load_uint64(1000);
    for (int i = 0; i < 50000; ++i) {
        // A Single in the band's neighbourhood, times 1000 (exact).
        const std::uint32_t bits = 0x3D800000u + static_cast<std::uint32_t>(rng() % 0x800000u * 2);
        same(templates[0], software.multiply(Arithmetic::load_single(bits), thousand));
        const Extended v = i % 2 ? random_normal(rng) : random_moderate(rng);
        same(templates[static_cast<std::size_t>(i) % templates.size()], v);
    }
}

}  // namespace
}  // namespace xtaldiv
