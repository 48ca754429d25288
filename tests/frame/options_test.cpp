// read_option's matching rules and the start-up checks.
#include "frame/options.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/program.h"
#include "frame/start_up.h"

namespace xtaldiv {
namespace {

// The entries come in by value, so adding the terminating null does not touch the case's own list.
// With no entries the array is just the null, which still gives read_option an end to stop at.
OptionValue lookup(std::vector<const char*> entries, const char* name) {
    entries.push_back(nullptr);
    return read_option(entries.data(), name);
}

// The expected values fit a value taken from the single character one place past the separator.
// For "87" that is index 3: "N" in "87=N", but "=" in "87 =Y", which means neither yes nor no. The
// name has to begin the entry and match in case.
TEST(ReadOption, EntriesAndTheValueTheyGive) {
    struct Case {
        std::vector<const char*> entries;
        const char* name;
        OptionValue expected;
    } cases[] = {
        {{"87=N"}, "87", OptionValue::no},
        {{"87=yes"}, "87", OptionValue::yes},
        {{"87=Y"}, "87", OptionValue::yes},
        {{"87=y"}, "87", OptionValue::yes},
        {{"87=t"}, "87", OptionValue::yes},
        {{"87=false"}, "87", OptionValue::no},
        {{"87=1"}, "87", OptionValue::absent},
        {{"87="}, "87", OptionValue::absent},
        {{"87"}, "87", OptionValue::absent},
        {{"87 =Y"}, "87", OptionValue::absent},  // the value character is the "="
        {{"87 Y"}, "87", OptionValue::yes},      // a space may stand for the "="
        {{"X87=Y"}, "87", OptionValue::absent},
        {{"870=Y"}, "87", OptionValue::absent},
        {{"cgasnowchk=y"}, "CGASNOWCHK", OptionValue::absent},
        {{"CGASNOWCHK=Y"}, "CGASNOWCHK", OptionValue::yes},
        {{"HERC=N"}, "HERC", OptionValue::no},
        {{"PATH=/bin", "87=N", "87=Y"}, "87", OptionValue::no},  // the first match decides
        {{"870=Y", "87=Y"}, "87", OptionValue::yes},             // a non-match does not stop the scan
        {{"", "87=N"}, "87", OptionValue::absent},               // an empty entry ends the scan
        {{}, "101KEY", OptionValue::absent},
    };
    for (const Case& c : cases) {
        // Calling front() on an empty vector is undefined, so the case without entries needs its
        // own label.
        SCOPED_TRACE(c.entries.empty() ? "(none)" : c.entries.front());
        EXPECT_EQ(lookup(c.entries, c.name), c.expected);
    }
}

// The option can only take the coprocessor away here: "87=Y" gives the same path as no entry. Both
// are compared with default_arithmetic_path() rather than a fixed path, so the test holds on hosts
// with and without the coprocessor.
TEST(MachineProfile, CoprocessorOptionChoosesThePath) {
    const PlatformServices platform = host_platform();
    std::vector<const char*> no = {"87=N", nullptr};
    EXPECT_EQ(detect_machine(no.data(), platform).coprocessor, ArithmeticPath::software);
    std::vector<const char*> none = {nullptr};
    EXPECT_EQ(detect_machine(none.data(), platform).coprocessor, default_arithmetic_path());
    std::vector<const char*> yes = {"87=Y", nullptr};
    EXPECT_EQ(detect_machine(yes.data(), platform).coprocessor, default_arithmetic_path());
}

// The two switches have opposite defaults: without entries the enhanced keyboard is on and the
// snow check off. Display options keep three states, so an absent entry stays distinct from a
// "no".
TEST(MachineProfile, KeyboardAndDisplayOptions) {
    const PlatformServices platform = host_platform();
    std::vector<const char*> env = {"101KEY=N", "CGASNOWCHK=Y", "HERC=Y", "VGA=N", nullptr};
    const MachineProfile p = detect_machine(env.data(), platform);
    EXPECT_FALSE(p.enhanced_keyboard);
    EXPECT_TRUE(p.snow_check);
    EXPECT_EQ(p.display_options.snow_check, OptionValue::yes);
    EXPECT_EQ(p.display_options.hercules, OptionValue::yes);
    EXPECT_EQ(p.display_options.vga, OptionValue::no);
    std::vector<const char*> none = {nullptr};
    EXPECT_TRUE(detect_machine(none.data(), platform).enhanced_keyboard);
    EXPECT_FALSE(detect_machine(none.data(), platform).snow_check);
}

TEST(StartUpChecks, MessagesInOrder) {
    ProgramRequirements requirements;
    PlatformServices platform = host_platform();
    std::vector<const char*> none = {nullptr};
    MachineProfile profile = detect_machine(none.data(), platform);
    EXPECT_EQ(failed_check(requirements, profile, platform), std::nullopt);

    PlatformServices small = platform;
    // Requests of 78272 bytes or more are refused, so the default requirements must ask for at
    // least that much to get the message.
    small.memory_available = [](std::size_t bytes) { return bytes < 78272; };
    EXPECT_EQ(failed_check(requirements, profile, small), "Program too big");

    MachineProfile old = profile;
    old.os_major = 1;
    // Both the version and the memory check would fail here, so the message shows which one runs
    // first.
    EXPECT_EQ(failed_check(requirements, old, small), "No DOS 2.0+");  // the version check comes first

    // The requirements this program does not have would give their messages.
    ProgramRequirements strict{true, true, true, 78272};
    MachineProfile no_fpu = profile;
    no_fpu.coprocessor = ArithmeticPath::software;
    EXPECT_EQ(failed_check(strict, no_fpu, platform), "No 8087");
    MachineProfile at = profile;
    at.cpu_class = CpuClass::i80286;
    // The flags stand in the order coprocessor, 80286, 80386. Setting one alone keeps another
    // check from answering first.
    EXPECT_EQ(failed_check({false, false, true, 78272}, at, platform), "No 80386+");
    MachineProfile xt = profile;
    xt.cpu_class = CpuClass::i8086;
    EXPECT_EQ(failed_check({false, true, false, 78272}, xt, platform), "No 80286+");
    EXPECT_EQ(failed_check(requirements, xt, platform), std::nullopt);  // this program runs on an 8086
}

// A location of 0 drops the whole "at pgm-ctr" part instead of printing a zero.
TEST(ErrorReport, Text) {
    EXPECT_EQ(error_report_text(11, 114), "Error 11 at pgm-ctr: 114");
    EXPECT_EQ(error_report_text(6, 0), "Error 6");
}

}  // namespace
}  // namespace xtaldiv
