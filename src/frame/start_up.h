// Start-up: the program's requirements, the machine profile learned from the
// options and the platform, and the checks with their messages.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "divisor_table/real/arithmetic.h"
#include "frame/options.h"

namespace xtaldiv {

struct ProgramRequirements {
    bool needs_coprocessor = false;
    bool needs_80286 = false;
    bool needs_80386 = false;
    std::size_t memory_needed = 78272;
};

enum class CpuClass { i8086, i80286, i80386_or_later };

// Display-class flags (recorded; nothing on a terminal depends on them).
struct DisplayClass {
    bool monochrome = false;
    bool colour = true;
    bool ega = false;
    bool vga = false;
    bool hercules = false;
};

// The display options as read. A terminal is a colour text display of the
// VGA kind: "HERC" (for the monochrome mode) and "VGA" (assumed already)
// change nothing there, and "CGASNOWCHK" only the snow check.
struct DisplayOptions {
    OptionValue snow_check = OptionValue::absent;
    OptionValue hercules = OptionValue::absent;
    OptionValue vga = OptionValue::absent;
};

struct MachineProfile {
    int os_major = 2;
    int os_minor = 0;
    CpuClass cpu_class = CpuClass::i80386_or_later;
    ArithmeticPath coprocessor = ArithmeticPath::software;  // which arithmetic runs
    DisplayOptions display_options;
    DisplayClass display_class;
    bool snow_check = false;
    bool enhanced_keyboard = true;
};

// What start-up asks of the platform; tests replace it.
struct PlatformServices {
    int os_major = 2;
    int os_minor = 0;
    // True when the process can get `bytes` of memory.
    std::function<bool(std::size_t bytes)> memory_available;
};
PlatformServices host_platform();

// Reads the five options in order ("87", "CGASNOWCHK", "HERC", "VGA",
// "101KEY") and fills the profile as this platform maps them.
MachineProfile detect_machine(const char* const* environment, const PlatformServices& platform);

// The checks in order; the message of the first that fails, or nothing.
std::optional<std::string_view> failed_check(const ProgramRequirements& requirements, const MachineProfile& profile,
                                             const PlatformServices& platform);

}  // namespace xtaldiv
