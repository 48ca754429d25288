#include "divisor_table/divisor_loop.h"

#include "divisor_table/divisor_constants.h"
#include "frame/ending.h"

namespace xtaldiv {

namespace dt = divisor_table;

DivisorRange divisor_range(Arithmetic& a, std::uint32_t crystal_mhz) {
    const Extended crystal = Arithmetic::load_single(crystal_mhz);
    const Extended margin = Arithmetic::load_int16(dt::divisor_margin);
    DivisorRange range;
    range.last = a.store_int16_of(
        [&](auto& s) { return s.subtract(s.divide(crystal, Arithmetic::load_single(dt::divided_high_mhz)), margin); });
    range.first = a.store_int16_of(
        [&](auto& s) { return s.add(s.divide(crystal, Arithmetic::load_single(dt::divided_low_mhz)), margin); });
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

Comparison DivisorLoop::compare_single(std::uint32_t a, std::uint32_t b, ProgramPosition position) {
    const Comparison result = Arithmetic::compare_single(a, b);
    check_point(arithmetic_, position);
    return result;
}

void DivisorLoop::cycle() {
    Arithmetic& a = arithmetic_;
    io_.set_foreground(dt::normal_colour, dt::positions::prompt_colour);

    // Input, stored as a Single.
    vars_.crystal_mhz = a.store_single(io_.read_frequency());
    check_point(a, dt::positions::store_crystal);

    // End test: a frequency below min_crystal_mhz ends the program; equality goes on.
    if (compare_single(dt::min_crystal_mhz, vars_.crystal_mhz, dt::positions::end_test) == Comparison::greater) {
        end_program();
    }

    // Divisor range: both conversions, then one check point.
    const Extended crystal = Arithmetic::load_single(vars_.crystal_mhz);
    const DivisorRange range = divisor_range(a, vars_.crystal_mhz);
    vars_.last_divisor = range.last;
    vars_.divisor = range.first;
    check_point(a, dt::positions::divisor_range);

    while (vars_.divisor >= vars_.last_divisor) {
        const Extended divisor = Arithmetic::load_int16(vars_.divisor);
        vars_.output_mhz = a.store_single_of(
            [&](auto& s) { return s.divide(s.divide(crystal, divisor), Arithmetic::load_int16(dt::fixed_divide)); });
        check_point(a, dt::positions::output_value);

        const bool in_band =
            compare_single(dt::band_low_mhz, vars_.output_mhz, dt::positions::band_low_test) != Comparison::greater &&
            compare_single(dt::band_high_mhz, vars_.output_mhz, dt::positions::band_high_test) != Comparison::less;
        if (in_band) {
            const bool highlighted = compare_single(vars_.output_mhz, dt::target_low_mhz,
                                                    dt::positions::target_low_test) == Comparison::greater &&
                                     compare_single(vars_.output_mhz, dt::target_high_mhz,
                                                    dt::positions::target_high_test) == Comparison::less;
            io_.set_foreground(highlighted ? dt::highlight_colour : dt::normal_colour, dt::positions::colour);
            const Extended output_khz =
                a.multiply(Arithmetic::load_single(vars_.output_mhz), Arithmetic::load_int16(dt::khz_per_mhz));
            io_.print_table_line(divisor, output_khz);
            check_point(a, dt::positions::table_line);
        }

        // The 16-bit decrement.
        if (vars_.divisor == INT16_MIN) raise_error(error_number::overflow, dt::positions::divisor_decrement);
        vars_.divisor = static_cast<std::int16_t>(vars_.divisor - 1);
    }
    io_.end_line();
}

}  // namespace xtaldiv
