#include "divisor_table/divisor_loop.h"

#include "divisor_table/divisor_constants.h"
#include "frame/ending.h"

namespace xtaldiv {

namespace dt = divisor_table;

DivisorRange divisor_range(Arithmetic& a, std::uint32_t crystal_mhz) {
    const SingleOperand crystal = Arithmetic::single_operand(crystal_mhz);
    const Extended margin = Arithmetic::load_int16(dt::divisor_margin);
    DivisorRange range;
    range.last = a.store_int16_of([&](auto& s) {
        return s.subtract(s.divide(s.single(crystal), Arithmetic::load_single(dt::divided_high_mhz)), margin);
    });
    range.first = a.store_int16_of([&](auto& s) {
        return s.add(s.divide(s.single(crystal), Arithmetic::load_single(dt::divided_low_mhz)), margin);
    });
    return range;
}

namespace {

// The check point: a pending fault becomes a run-time error here.
void check_point(const Arithmetic& arithmetic, ProgramPosition position) {
    if (arithmetic.fault_number() != 0) raise_error(arithmetic.fault_number(), position);
}

}  // namespace

void DivisorLoop::run() {
    io_.clear_screen();
    for (;;) cycle();
}

void DivisorLoop::cycle() {
    Arithmetic& a = arithmetic_;
    LoopVariables& v = vars_;
    io_.set_foreground(dt::normal_colour, dt::positions::prompt_colour);

    // Input, stored as a Single.
    const std::uint32_t crystal_mhz = a.store_single(io_.read_frequency());
    v.crystal_mhz = crystal_mhz;
    check_point(a, dt::positions::store_crystal);

    // End test: a frequency below min_crystal_mhz ends the program; equality
    // goes on. A comparison never faults, and each one here follows a check
    // point with no operation between: nothing can be pending after it.
    if (Arithmetic::compare_single(dt::min_crystal_mhz, crystal_mhz) == Comparison::greater) end_program();

    // Divisor range: both conversions, then one check point.
    const SingleOperand crystal = Arithmetic::single_operand(crystal_mhz);
    const DivisorRange range = divisor_range(a, crystal_mhz);
    v.last_divisor = range.last;
    v.divisor = range.first;
    check_point(a, dt::positions::divisor_range);

    for (std::int16_t d = range.first; d >= range.last; v.divisor = --d) {
        const std::uint32_t output_mhz = a.store_single_of([&](auto& s) {
            return s.divide(s.divide(s.single(crystal), s.int16(d)), Arithmetic::load_int16(dt::fixed_divide));
        });
        v.output_mhz = output_mhz;
        check_point(a, dt::positions::output_value);
        if (in_band(output_mhz)) print_line(d, output_mhz);
        // The 16-bit decrement.
        if (d == INT16_MIN) raise_error(error_number::overflow, dt::positions::divisor_decrement);
    }
    io_.end_line();
}

bool DivisorLoop::in_band(std::uint32_t output_mhz) {
    return Arithmetic::compare_single(dt::band_low_mhz, output_mhz) != Comparison::greater &&
           Arithmetic::compare_single(dt::band_high_mhz, output_mhz) != Comparison::less;
}

void DivisorLoop::print_line(std::int16_t divisor, std::uint32_t output_mhz) {
    Arithmetic& a = arithmetic_;
    const bool highlighted = Arithmetic::compare_single(output_mhz, dt::target_low_mhz) == Comparison::greater &&
                             Arithmetic::compare_single(output_mhz, dt::target_high_mhz) == Comparison::less;
    io_.set_foreground(highlighted ? dt::highlight_colour : dt::normal_colour, dt::positions::colour);
    const SingleOperand output = Arithmetic::single_operand(output_mhz);
    const Extended output_khz =
        a.value_of([&](auto& s) { return s.multiply(s.single(output), Arithmetic::load_int16(dt::khz_per_mhz)); });
    io_.print_table_line(Arithmetic::load_int16(divisor), output_khz);
    check_point(a, dt::positions::table_line);
}

}  // namespace xtaldiv
