// Micro benchmarks: the extended operations on both paths, text to real and
// one table line's item texts.
#include <benchmark/benchmark.h>

#include "console/formatted_output.h"
#include "divisor_table/divisor_constants.h"
#include "input/text_to_real.h"

namespace xtaldiv {
namespace {

ArithmeticPath path_of(const benchmark::State& state) {
    return state.range(0) ? ArithmeticPath::coprocessor : ArithmeticPath::software;
}

void BM_DivideAndStore(benchmark::State& state) {
    Arithmetic a(path_of(state));
    const Extended crystal = Arithmetic::load_single(0x41200000);  // 10
    std::int16_t d = 1;
    for (auto _ : state) {
        const Extended q = a.divide(a.divide(crystal, Arithmetic::load_int16(d)), Arithmetic::load_int16(2));
        benchmark::DoNotOptimize(a.store_single(q));
        d = static_cast<std::int16_t>(d % 30000 + 1);
    }
}
BENCHMARK(BM_DivideAndStore)->Arg(0)->Arg(1);

// The same as one chain ending in the store (the loop's way): on the x87 the
// values stay in registers from the operands' loads to the store, and the
// status word is read once, by the store.
void BM_DivideAndStoreAsAChain(benchmark::State& state) {
    Arithmetic a(path_of(state));
    const Extended crystal = Arithmetic::load_single(0x41200000);  // 10
    std::int16_t d = 1;
    for (auto _ : state) {
        const Extended divisor = Arithmetic::load_int16(d);
        benchmark::DoNotOptimize(a.store_single_of(
            [&](auto& s) { return s.divide(s.divide(crystal, divisor), Arithmetic::load_int16(2)); }));
        d = static_cast<std::int16_t>(d % 30000 + 1);
    }
}
BENCHMARK(BM_DivideAndStoreAsAChain)->Arg(0)->Arg(1);

void BM_TextToReal(benchmark::State& state) {
    Arithmetic a(path_of(state));
    for (auto _ : state) benchmark::DoNotOptimize(text_to_real(a, "4692.1626e0"));
}
BENCHMARK(BM_TextToReal)->Arg(0)->Arg(1);

void BM_TableLineItems(benchmark::State& state) {
    Arithmetic a(path_of(state));
    const Extended divisor = Arithmetic::load_int16(29);
    const Extended khz = a.multiply(Arithmetic::load_single(0x3D941A72), Arithmetic::load_int16(1000));
    for (auto _ : state) {
        TemplateStatement statement(a);
        statement.begin_template(divisor_table::line_template);
        benchmark::DoNotOptimize(statement.format_number_item(divisor, divisor_table::positions::table_line));
        benchmark::DoNotOptimize(statement.format_number_item(khz, divisor_table::positions::table_line));
    }
}
BENCHMARK(BM_TableLineItems)->Arg(0)->Arg(1);

}  // namespace
}  // namespace xtaldiv
