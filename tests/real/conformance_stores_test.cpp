// The `single` and `int16` requests of the arithmetic conformance samples,
// answered in-process by the stores of both paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "real/paths.h"

namespace xtaldiv::real_test {
namespace {

// Replays conformance requests against their accept lines on one arithmetic path, comparing text.
// For each pair of lines the test parses the operand, has the store's outcome turned into text
// here, then looks for that text among the permitted alternatives. One Arithmetic object serves
// the whole run, so the fault is taken right after each store, and a nonzero fault replaces the
// value in the answer.
std::string answer(Arithmetic& arithmetic, const std::string& kind, Extended value) {
    std::ostringstream out;
    if (kind == "single") {
        const std::uint32_t bits = arithmetic.store_single(value);
        out << std::hex;
        // Width lasts for one insertion only, so it is set just before the bits: 0x1 prints as
        // 00000001.
        out.width(8);
        out.fill('0');
        out << bits;
    } else {
        out << arithmetic.store_int16(value);
    }
    if (const std::uint16_t fault = arithmetic.take_fault()) return "fault " + std::to_string(fault);
    return out.str();
}

// Answers allowed by one accept line: alternatives separated by " | ".
bool accepted(const std::string& line, const std::string& given) {
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = line.find(" | ", start);
        const std::string option = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (option == "?" || option == given) return true;
        if (bar == std::string::npos) return false;
        // Steps over the three separator characters: in "12 | ?" the bar is at 2 and the next
        // option starts at 5.
        start = bar + 3;
    }
}

class ConformanceStores : public ::testing::TestWithParam<ArithmeticPath> {};

TEST_P(ConformanceStores, SingleAndInt16Requests) {
    if (GetParam() == ArithmeticPath::coprocessor && !coprocessor_present()) GTEST_SKIP() << "no x87 here";
    const char* data = std::getenv("XTALDIV_TESTDATA");
    if (!data) GTEST_SKIP() << "XTALDIV_TESTDATA not set";
    const std::string folder = std::string(data) + "/conformance/arith/";
    std::ifstream requests(folder + "arith.requests");
    std::ifstream accepts(folder + "arith.accept");
    ASSERT_TRUE(requests && accepts) << folder;
    Arithmetic arithmetic(GetParam());
    std::string request, accept;
    int line = 0, checked = 0;
    // Both files advance together, even for skipped kinds, so request and accept lines stay
    // paired; the shorter file ends the loop.
    while (std::getline(requests, request) && std::getline(accepts, accept)) {
        ++line;
        const std::size_t space = request.find(' ');
        const std::string kind = request.substr(0, space);
        if (kind != "single" && kind != "int16") continue;
        const auto value = extended_from_hex(request.substr(space + 1));
        ASSERT_TRUE(value) << "line " << line;
        const std::string given = answer(arithmetic, kind, *value);
        EXPECT_TRUE(accepted(accept, given))
            << "line " << line << ": " << request << " -> " << given << ", accepted: " << accept;
        ++checked;
    }
    // Without this, empty files or ones lacking both kinds would pass.
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ConformanceStores,
                         ::testing::Values(ArithmeticPath::software, ArithmeticPath::coprocessor),
                         [](const ::testing::TestParamInfo<ArithmeticPath>& info) {
                             return info.param == ArithmeticPath::software ? "software" : "coprocessor";
                         });

}  // namespace
}  // namespace xtaldiv::real_test
