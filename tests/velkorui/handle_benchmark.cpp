// Resolving resource handles in a context of 10,000 resources, against a hash map of the same
// ids: ns per lookup.
#include "velkorui/style.h"
#include "velkorui/ui_context.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kResources = 10'000;
constexpr int kLookups = 1'000'000;

// Built once and shared, so that both benchmarks look up the same ids in the same sequence.
struct Fixture {
    Fixture() {
        context = velkorui::create_context_record(nullptr);
        context.open();
        for (int i = 0; i < kResources; ++i) {
            velkorui::Style* style = context.create_style();
            ids.push_back(style->get_resource_id());
            map[style->get_resource_id().slot_map_key] = style;
        }
        // The fixed seed repeats the same order on every run, and drawing it up front keeps the
        // generator out of the timing.
        std::mt19937 random(42);
        for (int i = 0; i < kLookups; ++i) order.push_back(ids[random() % ids.size()]);
    }
    velkorui::ContextId context{};
    std::vector<velkorui::ResourceId> ids, order;
    std::unordered_map<uint32_t, velkorui::Style*> map;
};

Fixture& fixture() {
    // Built on the first call, which each benchmark makes before its timed loop.
    static Fixture f;
    return f;
}

void BM_ResolveHandle(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        for (velkorui::ResourceId id : f.order) benchmark::DoNotOptimize(id.get());
    }
    // One iteration is the whole pass of 1,000,000 lookups, so the milliseconds shown per
    // iteration equal nanoseconds per lookup: 5 ms means 5 ns each.
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_ResolveHandle)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapLookup(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        for (velkorui::ResourceId id : f.order) benchmark::DoNotOptimize(f.map.find(id.slot_map_key)->second);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
