// CPU-write detection over four 320x240 16-bit framebuffers against one XXH3 of the same bytes, with
// the synchronous round trips a frame costs (one per changed framebuffer, by its change count).
#include <benchmark/benchmark.h>

#include <xxhash.h>

#include <random>
#include <vector>

#include "qeld/fb/framebuffer_manager.h"

namespace QELD {
namespace {

constexpr uint32_t Base = 0x100000;
constexpr uint32_t FramebufferBytes = 320 * 240 * 2;

std::vector<uint8_t> makeRDRAM() {
    std::vector<uint8_t> rdram(Base + 4 * FramebufferBytes);
    std::mt19937 random(3);
    for (uint8_t& byte : rdram) byte = uint8_t(random());
    return rdram;
}

void FindChangedFramebuffers(benchmark::State& state) {
    std::vector<uint8_t> rdram = makeRDRAM();
    FramebufferManager manager;
    for (uint32_t i = 0; i < 4; i++) manager.get(Base + i * FramebufferBytes, 2, 320, 240);
    manager.hashAtFrameEnd(rdram.data(), rdram.size());
    std::vector<Framebuffer*> changed;
    uint64_t frames = 0;
    uint64_t roundTrips = 0;
    for (auto _ : state) {
        // The CPU writes one pixel of one framebuffer each frame.
        rdram[Base + (frames % 4) * FramebufferBytes + 100]++;
        manager.findChangedFramebuffers(rdram.data(), rdram.size(), changed, true);
        roundTrips += changed.size();
        frames++;
        benchmark::DoNotOptimize(changed.data());
    }
    state.SetBytesProcessed(int64_t(frames) * 4 * FramebufferBytes);
    state.counters["round_trips_per_frame"] = frames != 0 ? double(roundTrips) / double(frames) : 0.0;
}
BENCHMARK(FindChangedFramebuffers);

void OneShotHashOfTheSameBytes(benchmark::State& state) {
    const std::vector<uint8_t> rdram = makeRDRAM();
    for (auto _ : state) benchmark::DoNotOptimize(XXH3_64bits(rdram.data() + Base, 4 * FramebufferBytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * 4 * FramebufferBytes);
}
BENCHMARK(OneShotHashOfTheSameBytes);

} // namespace
} // namespace QELD

BENCHMARK_MAIN();
