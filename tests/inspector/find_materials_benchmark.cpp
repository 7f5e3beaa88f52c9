// Material resolution for one workload: 2,000 draw calls of 200 distinct keys against 50 presets,
// after the keys were resolved once. Target: under 100 ns per draw call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "qeld/preset_draw_call.h"

namespace {

void FindMaterialsPerWorkload(benchmark::State& state) {
    QELD::DrawCallPresets library;
    QELD::MaterialPresets materials;
    for (int i = 0; i < 50; i++) {
        const std::string name = "preset" + std::to_string(i);
        materials["material" + std::to_string(i % 10)];
        QELD::PresetDrawCall& preset = library.presets[name];
        preset.materialPresetName = "material" + std::to_string(i % 10);
        preset.mask.attribute = QELD::DrawCallMask::Combine;
        // Presets sit at 0, 4, up to 196 while the keys run from 0 to 199, so one distinct key in
        // four equals a preset's combineL: key 8 meets "preset2", key 9 meets none.
        preset.key.combineL = uint32_t(i * 4);
    }
    std::vector<QELD::DrawCallKey> keys(2000);
    for (size_t i = 0; i < keys.size(); i++) {
        // Each of the 200 distinct keys comes up ten times, 200 entries apart.
        keys[i].combineL = uint32_t(i % 200);
        keys[i].tmemHashes[0] = 0x1000 + i % 200;
    }
    // Resolves the keys before timing starts, so the loop below measures repeated lookups only.
    for (const auto& key : keys) library.findMaterials(key, materials);
    for (auto _ : state) {
        size_t applied = 0;
        for (const auto& key : keys) {
            auto [first, last] = library.findMaterials(key, materials);
            for (auto it = first; it != last; ++it) applied += it->second;
        }
        // Keeps the optimizer from dropping the lookups, whose sum is otherwise unused.
        benchmark::DoNotOptimize(applied);
    }
    // Counts draw calls, not passes over the workload, so the reported rate compares with the
    // target per draw call.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(keys.size()));
}
BENCHMARK(FindMaterialsPerWorkload);

} // namespace

BENCHMARK_MAIN();
