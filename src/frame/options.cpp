/*
 * Turns start-up options from the environment into yes, no or absent, and the coprocessor option
 * into the choice of arithmetic; nothing is stored between calls.
 */
#include "frame/options.h"

#include <cstring>

namespace xtaldiv {

OptionValue read_option(const char* const* environment, std::string_view name) {
    if (environment == nullptr) return OptionValue::absent;
    for (const char* const* entry = environment; *entry != nullptr && **entry != '\0'; ++entry) {
        const std::string_view text(*entry);
        if (text.substr(0, name.size()) != name) continue;
        if (text.size() == name.size()) return OptionValue::absent;
        const char after = text[name.size()];
        // A longer name that merely begins with this one is passed over, and the scan goes on.
        if (after != '=' && after != ' ') continue;
        if (text.size() == name.size() + 1) return OptionValue::absent;
        // Only this character counts: for 87=no it is n, folded to N, so the answer is no.
        char value = text[name.size() + 1];
        if (value >= 'a' && value <= 'z') value = static_cast<char>(value - 'a' + 'A');
        switch (value) {
            case 'T':
            case 'Y': return OptionValue::yes;
            case 'F':
            case 'N': return OptionValue::no;
            default: return OptionValue::absent;
        }
    }
    return OptionValue::absent;
}

ArithmeticPath arithmetic_path_for(OptionValue coprocessor_option) {
    if (coprocessor_option == OptionValue::no || !coprocessor_present()) return ArithmeticPath::software;
    return ArithmeticPath::coprocessor;
}

}  // namespace xtaldiv
