// 1M common RDP setters walked through the F3D table: the time per command, and a counting
// allocator that shows the walk allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "dl_kit.h"

namespace {
std::atomic<uint64_t> allocations{0};
}

namespace {
void* allocate(size_t size) {
    allocations++;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace QELD;
using namespace QELD::test;

void WalkCommonSetters(benchmark::State& bench) {
    constexpr uint32_t kCommands = 1u << 20;
    Rig rig(16u << 20);
    std::fflush(stderr);
    rig.useF3D();
    const uint32_t pattern[8][2] = {{0xFB000000, 0x11223344}, {0xFA000510, 0x10203040}, {0xF9000000, 0x50607080},
                                    {0xF7000000, 0x00010001}, {0xF5101000, 0x07094250}, {0xEF382C30, 0x00504240},
                                    {0xED000000, 0x005003C0}, {0xFC127E03, 0xFFFFF7F8}};
    std::vector<uint32_t> words;
    words.reserve(kCommands * 2 + 2);
    for (uint32_t i = 0; i < kCommands; i++) words.insert(words.end(), {pattern[i % 8][0], pattern[i % 8][1]});
    words.insert(words.end(), {0xB8000000, 0});
    rig.rdram.writeWords(0x100000, words);
    rig.runAt(0x100000);
    const uint64_t before = allocations.load();
    for (auto _ : bench) rig.runAt(0x100000);
    const uint64_t allocated = allocations.load() - before;
    bench.counters["ns_per_command"] =
        benchmark::Counter(double(kCommands), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    bench.counters["allocations"] = double(allocated);
    if (allocated != 0) bench.SkipWithError("the walk allocated");
}
BENCHMARK(WalkCommonSetters)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
