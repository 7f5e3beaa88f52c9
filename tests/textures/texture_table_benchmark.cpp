// TextureTable::use: 1M uses over 4,096 slots, frames of 4,096 uses, an eviction every 60 frames
// and evicted hashes added again when a draw asks for them.
#include <qeld/textures/texture_table.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace QELD;

void BM_TextureTableUse(benchmark::State& state) {
    constexpr uint32_t kSlots = 4096, kUses = 1 << 20, kUsesPerFrame = 4096;
    std::vector<uint64_t> hashes(kSlots);
    std::mt19937_64 rng(7);
    for (uint64_t& hash : hashes) hash = rng();
    std::vector<uint32_t> order(kUses);
    for (uint32_t& index : order) index = uint32_t(rng() % kSlots);
    std::vector<uint64_t> evicted;
    // Each iteration starts with an empty table, so the first use of every hash misses and pays
    // for an add; later misses come from evictions.
    for (auto _ : state) {
        TextureTable table;
        TextureUse use;
        for (uint32_t i = 0; i < kUses; i++) {
            const uint64_t frame = i / kUsesPerFrame;
            const uint64_t hash = hashes[order[i]];
            if (!table.use(hash, frame, use)) {
                auto texture = std::make_unique<Texture>();
                texture->width = 8;
                texture->height = 8;
                table.add(hash, frame, std::move(texture));
            }
            // True on the last use of every 60th frame: i = 245759 is in frame 59, the next in
            // frame 119. The 1,048,576 uses span 256 frames, which gives four evictions per
            // iteration.
            if (i % (kUsesPerFrame * 60) == kUsesPerFrame * 60 - 1) {
                table.evict(frame, evicted);
                // The list owns the evicted textures, so clearing it frees them here and keeps it
                // from growing over the run.
                table.deleteList.clear();
            }
        }
        benchmark::DoNotOptimize(use.slot);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kUses);
}
BENCHMARK(BM_TextureTableUse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
