// TMEM hashing throughput on 4 KiB tiles, beside a plain memcpy of the same bytes and the
// library's one-shot XXH3, against which the hasher's speed is stated.
#include <qeld/textures/tmem_hasher.h>

#include "benchmark_ratio.h"

#include <benchmark/benchmark.h>
#define XXH_DISPATCH_DISABLE_REPLACE
#include <xxh_x86dispatch.h>

#include <array>
#include <cstring>
#include <random>

namespace {

std::array<uint8_t, 4096> randomTMEM() {
    std::array<uint8_t, 4096> tmem{};
    std::mt19937 rng(5);
    for (uint8_t& b : tmem) {
        b = uint8_t(rng());
    }
    return tmem;
}

void BM_Memcpy4KiB(benchmark::State& state) {
    const auto tmem = randomTMEM();
    std::array<uint8_t, 4096> copy{};
    for (auto _ : state) {
        memcpy(copy.data(), tmem.data(), tmem.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096);
}

// The library's own one-shot XXH3 of the same bytes: the ceiling for the hasher.
void BM_XXH3OneShot4KiB(benchmark::State& state) {
    const auto tmem = randomTMEM();
    for (auto _ : state) {
        benchmark::DoNotOptimize(XXH3_64bits_dispatch(tmem.data(), tmem.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096);
}

// A 64 x 32 RGBA16 tile: the whole of TMEM in one span.
void BM_TMEMHash4KiB(benchmark::State& state) {
    const auto tmem = randomTMEM();
    QELD::TileDescriptor tile;
    tile.fmt = 0;
    tile.siz = 2;
    tile.line = 16;
    const auto version = uint32_t(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(QELD::TMEMHasher::hash(tmem.data(), tile, 64, 32, 0, version));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096);
}

// A 64 x 32 CI8 tile with a TLUT: 2 KiB of texels plus the palette entries they use.
void BM_TMEMHashCI8(benchmark::State& state) {
    const auto tmem = randomTMEM();
    QELD::TileDescriptor tile;
    tile.fmt = 2;
    tile.siz = 1;
    tile.line = 8;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QELD::TMEMHasher::hash(tmem.data(), tile, 64, 32, 0x8000, 5));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048);
}

} // namespace

BENCHMARK(BM_Memcpy4KiB);
BENCHMARK(BM_XXH3OneShot4KiB);
BENCHMARK(BM_TMEMHash4KiB)->Arg(5)->Arg(1);
BENCHMARK(BM_TMEMHashCI8);

int main(int argc, char** argv) {
    return velkor::bench::run_with_ratios(
        argc, argv,
        {{"TMEM hash v5, 4 KiB", "BM_TMEMHash4KiB/5", "BM_XXH3OneShot4KiB", 0.9},
         {"TMEM hash v1, 4 KiB", "BM_TMEMHash4KiB/1", "BM_XXH3OneShot4KiB", 0.9}});
}
