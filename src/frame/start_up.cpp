#include "frame/start_up.h"

#include <cstdlib>

namespace xtaldiv {

PlatformServices host_platform() {
    PlatformServices services;
    // The version check always passes here: report a version that does.
    services.os_major = 2;
    services.memory_available = [](std::size_t bytes) {
        // malloc, not new (std::nothrow): the nothrow new throws and catches
        // bad_alloc inside, and with memory this short the exception itself
        // cannot be allocated, which ends in std::terminate. The volatile
        // pointer keeps the compiler from dropping the pair as unused.
        void* volatile block = std::malloc(bytes);
        const bool got = block != nullptr;
        std::free(block);
        return got;
    };
    return services;
}

MachineProfile detect_machine(const char* const* environment, const PlatformServices& platform) {
    const OptionValue coprocessor = read_option(environment, "87");
    const OptionValue snow = read_option(environment, "CGASNOWCHK");
    const OptionValue hercules = read_option(environment, "HERC");
    const OptionValue vga = read_option(environment, "VGA");
    const OptionValue enhanced = read_option(environment, "101KEY");

    MachineProfile profile;
    profile.os_major = platform.os_major;
    profile.os_minor = platform.os_minor;
    profile.coprocessor = arithmetic_path_for(coprocessor);
    profile.display_options = DisplayOptions{snow, hercules, vga};
    // The snow check is on only when "CGASNOWCHK" asks for it; it changes
    // nothing shown.
    profile.display_class = DisplayClass{false, true, false, true, false};
    profile.snow_check = snow == OptionValue::yes;
    // The terminal keyboard delivers the separate cursor keys; only "101KEY"=no turns that off.
    profile.enhanced_keyboard = enhanced != OptionValue::no;
    return profile;
}

std::optional<std::string_view> failed_check(const ProgramRequirements& requirements, const MachineProfile& profile,
                                             const PlatformServices& platform) {
    if (profile.os_major < 2) return "No DOS 2.0+";
    if (!platform.memory_available || !platform.memory_available(requirements.memory_needed)) {
        return "Program too big";
    }
    if (requirements.needs_coprocessor && profile.coprocessor != ArithmeticPath::coprocessor) return "No 8087";
    if (profile.cpu_class != CpuClass::i80386_or_later) {
        if (requirements.needs_80386) return "No 80386+";
        if (profile.cpu_class == CpuClass::i8086 && requirements.needs_80286) return "No 80286+";
    }
    return std::nullopt;
}

}  // namespace xtaldiv
