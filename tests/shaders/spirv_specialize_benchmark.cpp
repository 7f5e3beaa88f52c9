// Specialising the largest raster-like module for one key, optimised and not.
#include <benchmark/benchmark.h>

#include "spirv_test_support.h"

namespace {

void specializeRasterModule(benchmark::State& state) {
    const std::vector<uint32_t> words = qeld_test::readFixture("raster_like_pixel");
    QELD::SpirvSpecializer specializer;
    // The length is passed in bytes, hence the factor of four. The specialiser keeps a pointer
    // into words, so that vector must stay alive and unchanged for the whole run.
    if (!specializer.load(words.data(), words.size() * 4)) {
        state.SkipWithError("module did not load");
        return;
    }
    const std::vector<QELD::SpecConstant> constants =
        qeld_test::keyConstants({0xFC121824u, 0xFF5FFE38u, 0x00552078u, 0x00100000u, 0x0006000Au});
    // The two registered arguments give one run with optimising (1) and one that only patches the
    // constants (0).
    const bool optimize = state.range(0) != 0;
    std::vector<uint8_t> output;
    for (auto _ : state) {
        if (!QELD::specialize(specializer, constants, output, optimize)) {
            state.SkipWithError("specialisation failed");
            return;
        }
        benchmark::DoNotOptimize(output.data());
    }
    // The counters are set after the timed loop, and output still holds the last result because it
    // is declared outside it.
    state.counters["input_words"] = static_cast<double>(words.size());
    state.counters["output_words"] = static_cast<double>(output.size() / 4);
}
BENCHMARK(specializeRasterModule)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void loadRasterModule(benchmark::State& state) {
    const std::vector<uint32_t> words = qeld_test::readFixture("raster_like_pixel");
    for (auto _ : state) {
        // Construction and destruction sit inside the loop, so their cost is timed together with
        // load.
        QELD::SpirvSpecializer specializer;
        benchmark::DoNotOptimize(specializer.load(words.data(), words.size() * 4));
    }
}
BENCHMARK(loadRasterModule)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
