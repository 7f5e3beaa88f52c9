// 1M common RDP setters walked through the F3D table, and a synthetic F3D frame (20,000
// commands, 10,000 vertices, 1,000 draw calls; goal under 1.5 ms) walked into a reset workload:
// the time, and a counting allocator that shows the walks allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <cstring>
#include <vector>

#include "dl_kit.h"
#include "fake_render.h"
#include "qeld/dl/tmem_loads.h"
#include "qeld/shaderlib/shader_library.h"
#include "qeld/textures/texture_cache.h"

namespace {
// Raised by the replaced global operator new below, from whichever thread allocates. The
// benchmarks never reset it: they read it right before and right after their timed loop and report
// the difference.
std::atomic<uint64_t> allocations{0};
}

namespace {
// malloc(0) may return null, which operator new must not do, so a zero size asks for one byte. The
// count rises before the attempt, so it counts requests rather than successes.
void* allocate(size_t size) {
    allocations++;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
} // namespace

// Both new forms share one malloc path, so each delete form must end in free. The sized ones
// ignore the size, which free doesn't need.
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
    // 1,048,576 is a multiple of 8, so each of the eight patterns runs exactly 131,072 times. The
    // list takes just over 8 MiB from 0x100000 and fits in the 16 MiB RDRAM.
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
    // Ends the walk; without it the interpreter would go on into the RDRAM behind the list.
    words.insert(words.end(), {0xB8000000, 0});
    rig.rdram.writeWords(0x100000, words);
    // One uncounted walk, so that whatever is allocated only on a first pass stays out of the
    // difference.
    rig.runAt(0x100000);
    const uint64_t before = allocations.load();
    for (auto _ : bench) rig.runAt(0x100000);
    // Read before any counter is set, because inserting into the counters map allocates.
    const uint64_t allocated = allocations.load() - before;
    // The rate flag gives commands per second over all iterations and kInvert turns it into
    // seconds per command, which the library prints with an SI suffix. At 10 ms a walk, 1,048,576
    // commands come out as about 9.5n.
    bench.counters["ns_per_command"] =
        benchmark::Counter(double(kCommands), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    bench.counters["allocations"] = double(allocated);
    if (allocated != 0) bench.SkipWithError("the walk allocated");
}
BENCHMARK(WalkCommonSetters)->Unit(benchmark::kMillisecond);

void WalkF3DFrame(benchmark::State& bench) {
    constexpr uint32_t kDrawCalls = 1000, kVertices = 0x200000, kMatrices = 0x300000;
    Rig rig(16u << 20);
    std::fflush(stderr);
    rig.useF3D();
    // Row vectors: clip w is -z, and pushBack moves z by -50. The vertices' z of -5 to 4 becomes
    // -55 to -46, so w is 46 to 55 while |x| is at most 15: every vertex stays inside the view
    // volume.
    const float perspective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -1}, {0, 0, -2, 0}};
    const float pushBack[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -50, 1}};
    writeFixedMatrix(rig.rdram, kMatrices, perspective);
    writeFixedMatrix(rig.rdram, kMatrices + 64, pushBack);
    // Viewport and scissor are in quarter pixels: a scale of 640 by 480 is half of a 320x240
    // screen, and the scissor of 1280 by 960 is all of it.
    writeViewport(rig.rdram, kMatrices + 128, {640, 480, 511, 0}, {640, 480, 511, 0});
    std::vector<ConsoleVertex> vertices;
    for (int i = 0; i < 10; i++) vertices.push_back({int16_t(i * 3 - 15), int16_t((i % 3) * 4 - 4), int16_t(i - 5)});
    writeVertices(rig.rdram, kVertices, vertices);
    ListBuilder list;
    list.setColorImage(0, 2, 320, 0x400000).setScissor(0, 0, 1280, 960).viewport(kMatrices + 128)
        .matrix(kMatrices, 3).matrix(kMatrices + 64, 2).setGeometryMode(0x2200);
    // Per draw call 20 commands: a colour, ten vertices and eighteen triangles.
    for (uint32_t d = 0; d < kDrawCalls; d++) {
        // The colour is the draw call's index, so it differs from the one before and neighbouring
        // draws can't be merged. The check after the loop relies on this.
        list.raw(0xFB000000, d).vertices(0, 10, kVertices);
        // Three neighbouring vertices each time; t % 8 + 2 is at most 9, the last of the ten
        // loaded.
        for (uint32_t t = 0; t < 18; t++) list.triangle(t % 8, t % 8 + 1, t % 8 + 2);
    }
    list.end();
    rig.rdram.writeWords(0x100000, list.words());
    Workload& workload = rig.state->workload();
    // Two uncounted frames let the buffers grow to the frame's size; the counted frames should
    // then need no new memory.
    for (int warm = 0; warm < 2; warm++) {
        workload.begin(rig.state.get());
        rig.runAt(0x100000);
        rig.state->flush();
    }
    const uint64_t before = allocations.load();
    for (auto _ : bench) {
        workload.begin(rig.state.get());
        rig.runAt(0x100000);
        rig.state->flush();
    }
    const uint64_t allocated = allocations.load() - before;
    bench.counters["vertices"] = double(workload.drawData.positions.size());
    bench.counters["drawCalls"] = double(workload.drawData.drawCalls.size());
    bench.counters["allocations"] = double(allocated);
    // The workload begins anew each frame, so after the loop it holds the last frame alone and the
    // count is 1,000 however many iterations ran.
    if (workload.drawData.drawCalls.size() != kDrawCalls) bench.SkipWithError("not one draw call per colour");
    if (allocated != 0) bench.SkipWithError("a frame into a reset workload allocated");
}
BENCHMARK(WalkF3DFrame)->Unit(benchmark::kMillisecond);

// The same frame with a 16x16 texture loaded before every other draw call (500 loads), walked and
// closed by the full sync (copy to RAM off, the texture cache on the recording backend): goal
// under 3 ms for both.
void WalkAndFullSyncF3DFrame(benchmark::State& bench) {
    constexpr uint32_t kDrawCalls = 1000, kVertices = 0x200000, kMatrices = 0x300000, kImages = 0x500000;
    test::FakeDevice device;
    vlarn::RenderWorker direct{&device, "Texture Direct", vlarn::RenderCommandListType::DIRECT};
    vlarn::RenderWorker copy{&device, "Texture Copy", vlarn::RenderCommandListType::COPY};
    ShaderLibrary library{false, false};
    library.textureDecodePipeline = std::make_unique<test::FakePipeline>();
    library.textureDecodeLayout = std::make_unique<test::FakePipelineLayout>();
    auto cache = std::make_unique<TextureCache>(&direct, &copy, 1, &library);
    Rig rig(16u << 20);
    std::fflush(stderr);
    rig.useF3D();
    // Starts from the current setup to keep the interpreter pointer that the Rig put there, and
    // changes the texture cache alone.
    StateSetup setup = rig.state->stateSetup();
    setup.textureCache = cache.get();
    rig.state->setup(setup);
    const float perspective[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -1}, {0, 0, -2, 0}};
    const float pushBack[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -50, 1}};
    writeFixedMatrix(rig.rdram, kMatrices, perspective);
    writeFixedMatrix(rig.rdram, kMatrices + 64, pushBack);
    writeViewport(rig.rdram, kMatrices + 128, {640, 480, 511, 0}, {640, 480, 511, 0});
    // The multiplier is odd, so different offsets give different words modulo 2^32 and no two
    // images are alike. The 32 images use the first 16 KiB of the 64 KiB filled.
    for (uint32_t i = 0; i < 0x10000; i += 4) rig.rdram.setWord(kImages + i, i * 2654435761u);
    std::vector<ConsoleVertex> vertices;
    for (int i = 0; i < 10; i++) {
        vertices.push_back({int16_t(i * 3 - 15), int16_t((i % 3) * 4 - 4), int16_t(i - 5), 0, int16_t(i * 50),
                            int16_t(i * 30)});
    }
    writeVertices(rig.rdram, kVertices, vertices);
    ListBuilder list;
    list.setColorImage(0, 2, 320, 0x400000).setScissor(0, 0, 1280, 960).viewport(kMatrices + 128)
        .matrix(kMatrices, 3).matrix(kMatrices + 64, 2).setGeometryMode(0x2200).texture(0, 0, 1, 0xFFFF, 0xFFFF);
    // Tile 0, which the triangles sample: 4 TMEM words a row are 32 bytes, or 16 texels of 16
    // bits, and the size ends at texel 15 in quarter texels.
    list.raw(0xF5100000u | (4u << 9), 0).raw(0xF2000000u, (15u * 4) << 12 | 15u * 4);
    for (uint32_t d = 0; d < kDrawCalls; d++) {
        if (d % 2 == 0) {
            // 32 different images, each 512 bytes.
            list.raw(0xFD100000u | 15, kImages + 512 * (d / 2 % 32)).raw(0xF5100000u | (4u << 9), 7u << 24);
            // Loads through tile 7: last texel 255 means 256 texels, 512 bytes. The step 0x200 is
            // a quarter of 2048, so a row ends after 4 words, matching tile 0.
            list.raw(0xF3000000u, (7u << 24) | (255u << 12) | 0x200);
        }
        list.raw(0xFB000000, d).vertices(0, 10, kVertices);
        for (uint32_t t = 0; t < 18; t++) list.triangle(t % 8, t % 8 + 1, t % 8 + 2);
    }
    list.end();
    rig.rdram.writeWords(0x100000, list.words());
    Workload& workload = rig.state->workload();
    const auto frame = [&] {
        workload.begin(rig.state.get());
        rig.runAt(0x100000);
        rig.state->fullSync();
    };
    // An untimed frame meets all 32 images first, so the timed frames repeat known textures.
    frame();
    for (auto _ : bench) frame();
    bench.counters["drawCalls"] = double(workload.drawData.drawCalls.size());
    bench.counters["loads"] = double(workload.drawData.loadOperations.size());
    bench.counters["textures"] = double(rig.state->textureHashSets.seen.size());
    if (workload.drawData.loadOperations.size() != kDrawCalls / 2) bench.SkipWithError("not one load per two draws");
    // 500 loads go round 32 images, so equal images must share one entry.
    if (rig.state->textureHashSets.seen.size() != 32) bench.SkipWithError("not 32 textures");
    // The cache goes only after the gate is open, and while the workers, library and device it was
    // built on still exist.
    device.fenceGate.open();
    cache.reset();
}
BENCHMARK(WalkAndFullSyncF3DFrame)->Unit(benchmark::kMillisecond);

// The replay of one load that fills TMEM (goal under 3 us each), beside a 4 KiB memcpy.
LoadOperation fullTMEMLoad(LoadOperationType type) {
    LoadOperation load;
    load.type = type;
    load.textureImage = {0x1000, 0, 2, 64};
    load.tile.siz = 2;
    if (type == LoadOperationType::Tile) {
        load.tile.line = 16;  // 64x32 16-bit texels
        load.tile.lrs = 63 * 4;
        load.tile.lrt = 31 * 4;
    } else if (type == LoadOperationType::Block) {
        // A block load counts texels: 2048 of 2 bytes fill the 4096 bytes. Here lrt holds the row
        // step, and 2048 / 0x80 gives 16 words a row, the same as the tile load.
        load.tile.lrs = 2047;
        load.tile.lrt = 0x80;
    } else {
        load.tile.siz = 0;
        load.tile.lrs = 511 * 4;  // 512 entries, each four times
    }
    return load;
}

void ReplayLoad(benchmark::State& bench, LoadOperationType type) {
    std::vector<uint8_t> ram(1u << 20, 0x5A);
    const RDRAMView view{ram.data(), ram.size()};
    const LoadOperation load = fullTMEMLoad(type);
    alignas(8) uint8_t tmem[4096] = {};
    for (auto _ : bench) {
        replayLoad(tmem, view, load);
        // Without these two the compiler could drop replays whose result nobody reads.
        benchmark::DoNotOptimize(tmem);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(ReplayLoad, tile, LoadOperationType::Tile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReplayLoad, block, LoadOperationType::Block)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReplayLoad, tlut, LoadOperationType::TLUT)->Unit(benchmark::kMicrosecond);

// Writes as many bytes as one full load, which gives the replays a plain copy to be measured
// against.
void Memcpy4KiB(benchmark::State& bench) {
    std::vector<uint8_t> from(4096, 0x5A), to(4096);
    for (auto _ : bench) {
        std::memcpy(to.data(), from.data(), 4096);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Memcpy4KiB)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
