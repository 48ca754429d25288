// The two implementations of the operations side by side, so that one table
// of cases runs on both.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "divisor_table/real/arithmetic.h"

namespace xtaldiv::real_test {

// A path's operations with its name, for test parameters.
struct OperationSet : PathOperations {
    const char* name;
    ArithmeticPath path;
};

inline const OperationSet software_operations{path_operations(ArithmeticPath::software), "software",
                                              ArithmeticPath::software};

// The sets this machine can run: the software one always, the x87 one where
// it is built.
inline std::vector<OperationSet> available_operations() {
    std::vector<OperationSet> sets{software_operations};
    if (coprocessor_present()) {
        sets.push_back({path_operations(ArithmeticPath::coprocessor), "x87", ArithmeticPath::coprocessor});
    }
    return sets;
}

inline void PrintTo(const OperationSet& set, std::ostream* os) { *os << set.name; }

inline Extended hex(const char* text) { return extended_from_hex(text).value(); }

inline std::string flag_text(ExceptionFlags f) {
    std::string text;
    if (f.invalid()) text += 'I';
    if (f.divide_by_zero()) text += 'Z';
    if (f.overflow()) text += 'O';
    return text.empty() ? "-" : text;
}

}  // namespace xtaldiv::real_test
