// The two implementations of the operations side by side, so that one table
// of cases runs on both.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "divisor_table/real/arithmetic.h"
#include "divisor_table/real/soft_extended.h"
#include "divisor_table/real/x87_arithmetic.h"

namespace xtaldiv::real_test {

struct OperationSet {
    const char* name;
    ArithmeticPath path;
    Extended (*add)(Extended, Extended, ExceptionFlags&);
    Extended (*subtract)(Extended, Extended, ExceptionFlags&);
    Extended (*multiply)(Extended, Extended, ExceptionFlags&);
    Extended (*divide)(Extended, Extended, ExceptionFlags&);
    Extended (*round_to_integer)(Extended, ExceptionFlags&);
    std::uint32_t (*store_single)(Extended, ExceptionFlags&);
    std::int16_t (*store_int16)(Extended, ExceptionFlags&);
    void (*reset)();
};

inline const OperationSet software_operations{
    "software",           ArithmeticPath::software, soft::add,          soft::subtract,
    soft::multiply,       soft::divide,             soft::round_to_integer, soft::store_single,
    soft::store_int16,    [] {},
};

// The sets this machine can run: the software one always, the x87 one where
// it is built.
inline std::vector<OperationSet> available_operations() {
    std::vector<OperationSet> sets{software_operations};
#if defined(XTALDIV_HAVE_X87)
    sets.push_back({"x87", ArithmeticPath::coprocessor, x87::add, x87::subtract, x87::multiply, x87::divide,
                    x87::round_to_integer, x87::store_single, x87::store_int16, x87::reset});
#endif
    return sets;
}

inline void PrintTo(const OperationSet& set, std::ostream* os) { *os << set.name; }

inline Extended hex(const char* text) { return extended_from_hex(text).value(); }

inline std::string flag_text(ExceptionFlags f) {
    std::string text;
    if (f.invalid) text += 'I';
    if (f.divide_by_zero) text += 'Z';
    if (f.overflow) text += 'O';
    return text.empty() ? "-" : text;
}

}  // namespace xtaldiv::real_test
