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

// The quotient crystal / d / 2 of the table loop, as a chain's steps.
auto quotient_steps(const SingleOperand& crystal, const std::int16_t& d) {
    return [&crystal, &d](auto& s) {
        return s.divide(s.divide(s.single(crystal), s.int16(d)), Arithmetic::load_int16(dt::fixed_divide));
    };
}

// A quotient whose chain ran ahead of its place: found, and its bits, when
// the chain's look found no fault.
struct Quotient {
    bool found = false;
    std::uint32_t mhz = 0;
};

Quotient quotient_ahead(Arithmetic& a, const SingleOperand& crystal, std::int16_t d) {
    Quotient q;
    q.found = a.store_single_ahead(quotient_steps(crystal, d), q.mhz);
    return q;
}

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

    // The quotient of d - 1 runs as a chain before d's band test and line,
    // so that the band test, a branch that is hard to predict, waits for no
    // divide; a fault its look finds is replayed checked at its own place.
    Quotient quotient, ahead;
    int next = range.first;  // the divisor whose chain runs next
    for (std::int16_t d = range.first; d >= range.last; v.divisor = --d) {
        // The first divisor's own chain runs here, then the one ahead of it.
        do {
            quotient = ahead;
            if (next >= range.last) ahead = quotient_ahead(a, crystal, static_cast<std::int16_t>(next));
        } while (next-- == d);
        const std::uint32_t output_mhz =
            quotient.found ? quotient.mhz : a.store_single_checked(quotient_steps(crystal, d));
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
