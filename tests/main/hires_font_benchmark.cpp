// The font pack generator's costs: walks over frames whose tiles are all known, and the
// first draw of a new 16 x 16 tile (upscale, mips and the DDS file on tmpfs).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>

#include "hires_font.h"
#include "velkor/platform/virtual_memory.h"

namespace gvda::hires_font {
namespace {

namespace fs = std::filesystem;

constexpr size_t rdram_size = size_t(512) << 20;

struct Memory {
    uint8_t* base = static_cast<uint8_t*>(velkor::platform::reserve_memory(rdram_size));
    Memory() { velkor::platform::commit_memory(base, rdram_size); }
    ~Memory() { velkor::platform::release_memory(base, rdram_size); }
    uint32_t at = 0x100000;
    void command(uint32_t w0, uint32_t w1) {
        std::memcpy(base + at, &w0, 4);
        std::memcpy(base + at + 4, &w1, 4);
        at += 8;
    }
    // A 16 x 16 IA 4-bit tile loaded and drawn: seven commands.
    void tile(uint32_t image) {
        command(0xFD100000, image);
        command(0xF5000000 | (3 << 21) | (2 << 19), 0x07000000);
        command(0xF3000000, 0x07000000 | (63 << 12) | 2048);
        command(0xF5000000 | (3 << 21) | (1 << 9), 0);
        command(0xF2000000, (60 << 12) | 60);
        command(0xBB000001, 0xFFFFFFFF);
        command(0xBF000000, 0x00000A14);
    }
    // Texels with alpha, the seed's bytes at the front: a new seed is a new tile.
    void image(uint32_t physical, uint32_t seed) {
        for (uint32_t i = 0; i < 128; i++) base[(physical + i) ^ 3] = i < 4 ? uint8_t(seed >> (8 * i)) : uint8_t(i * 7 + 1);
    }
};

void start_walk(Memory& memory) {
    GeneratorState& s = generator_state();
    s.rdram = memory.base;
    s.in_font_region = false;
    s.texture_on = false;
    s.command_budget = 1000000;
    s.tmem_loaded.fill(false);
    s.captured_tiles.clear();
}

// Walks the frame at 0x80100000 once so that its tiles are known, then times its walks.
void time_walks(benchmark::State& state, Memory& memory) {
    start_walk(memory);
    walk_display_list(0x80100000, 0);
    for (auto _ : state) {
        start_walk(memory);
        walk_display_list(0x80100000, 0);
        benchmark::DoNotOptimize(generator_state().captured_tiles.size());
    }
}

void BM_WalkOfKnownTiles(benchmark::State& state) {
    Memory memory;
    std::memcpy(memory.base + 0x011AC0, "\0\0\0\xB8", 4); // the region list: an end of list
    memory.image(0x200000, 0);
    memory.command(0x06000000, 0x02011AC0);
    while (memory.at < 0x100000 + 8 * 9990) memory.tile(0x200000);
    memory.command(0xB8000000, 0);
    time_walks(state, memory);
}

// The same frame drawing two known tiles in turn: every load changes TMEM, so every draw is
// hashed and looked up again.
void BM_WalkOfKnownTilesLoadedInTurn(benchmark::State& state) {
    Memory memory;
    std::memcpy(memory.base + 0x011AC0, "\0\0\0\xB8", 4);
    memory.image(0x200000, 0);
    memory.image(0x201000, 1);
    memory.command(0x06000000, 0x02011AC0);
    for (uint32_t n = 0; memory.at < 0x100000 + 8 * 9990; n++) memory.tile(0x200000 + (n & 1) * 0x1000);
    memory.command(0xB8000000, 0);
    time_walks(state, memory);
}

void BM_FirstDrawOfANewTile(benchmark::State& state) {
    const fs::path app = fs::path("/dev/shm") / "hires_font_benchmark";
    fs::create_directories(app);
    const fs::path previous = fs::current_path();
    fs::current_path(app);
    std::ofstream("portable.txt") << "";
    scan_pack_folder();
    set_enabled(true);
    Memory memory;
    std::memcpy(memory.base + 0x011AC0, "\0\0\0\xB8", 4);
    memory.command(0x06000000, 0x02011AC0);
    memory.tile(0x200000);
    memory.command(0xB8000000, 0);
    velkor_context ctx{};
    ctx.gpr[4] = uint64_t(int64_t(int32_t(0x80100000)));
    uint32_t seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        memory.image(0x200000, ++seed);
        state.ResumeTiming();
        generate_textures(memory.base, &ctx);
    }
    set_enabled(false);
    fs::current_path(previous);
    fs::remove_all(app);
}

BENCHMARK(BM_WalkOfKnownTiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkOfKnownTilesLoadedInTurn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstDrawOfANewTile)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace gvda::hires_font

BENCHMARK_MAIN();
