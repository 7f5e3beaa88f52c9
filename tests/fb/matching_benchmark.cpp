// Matching time per batch for a small and a large frame, and the pair sort against std::sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "qeld/fb/matching.h"

namespace QELD {
namespace {

struct FrameShape {
    uint32_t draws, transforms, tiles, vertices;
};

// The generator has a fixed seed, so two calls with one shape make the same frame apart from
// shift, which moves the x translation of the transforms and the uls of the tiles.
// shape.transforms must not be 0, since it is used as a divisor.
void fill(Workload& w, const FrameShape& shape, float shift) {
    w.reset();
    DrawData& d = w.drawData;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    for (uint32_t t = 0; t < shape.transforms; t++) {
        mat4 m = mat4::identity();
        m[3] = {coordinate(rng) + shift, coordinate(rng), coordinate(rng), 1.0f};
        d.transforms.push_back(m);
        d.transformGroupIndices.push_back(0);
        w.transformFirstVertices.push_back(t * (shape.vertices / shape.transforms));
    }
    for (uint32_t v = 0; v < shape.vertices; v++) {
        d.positions.push_back({coordinate(rng), coordinate(rng), coordinate(rng)});
        d.texcoords.push_back({});
        // Transform numbers start at 1, as in the draws below. With 3000 vertices and 150
        // transforms a block is 20 long: vertices 0 to 19 use transform 1 and vertex 2999 uses
        // 150.
        d.transformIndices.push_back(uint16_t(1 + v / std::max(1u, shape.vertices / shape.transforms)));
    }
    for (uint32_t t = 0; t < shape.tiles; t++) {
        RDPTile tile{};
        tile.masks = tile.maskt = 5;
        tile.uls = float(t % 7) + shift;
        d.tileParams.emplace_back();
        writeRDPTile(d.tileParams.back(), tile);
        d.textures.emplace_back();
    }
    FramebufferPair& pair = w.framebufferPairs[0];
    pair.projections.assign(1, ProjectionRecord());
    pair.projections[0].type = 1;
    pair.projectionCount = 1;
    w.framebufferPairCount = 1;
    for (uint32_t k = 0; k < shape.draws; k++) {
        DrawCallHead head;
        head.firstTransform = head.lastTransform = uint16_t(1 + k % shape.transforms);
        // About three draws share each key, as repeated materials do.
        head.combinerLow = k % 1499;
        // The count cycles through 2 to 6. Draws k and k + 1499 share a combiner key but differ in
        // count, since 1499 % 5 is 4. In the small frame, with 200 draws, no key repeats.
        head.triangleCount = 2 + k % 5;
        // The small frame has no tiles, so the test avoids a modulo by zero.
        if (shape.tiles > 0) head.firstTile = k % shape.tiles, head.tileCount = 1;
        d.drawCalls.emplace_back();
        writeDrawCallHead(d.drawCalls.back(), head);
        pair.projections[0].drawCalls.push_back(uint32_t(d.drawCalls.size() - 1));
    }
}

void matchBatches(benchmark::State& state, const FrameShape& shape) {
    static Workload ring[4];
    fill(ring[0], shape, 0.0f);
    fill(ring[1], shape, 0.5f);
    WorkloadMatchState states[2];
    uint32_t slots[2] = {0, 1};
    uint32_t current = 0;
    // State 0 is grouped on frame 0 before timing, so the first pass, on state 1 and frame 1, has
    // something to match against. Later passes alternate, moving the frame by -0.5 and +0.5.
    // Grouping is part of the measured time.
    states[0].groupProjections(ring, &slots[0], 1);
    for (auto _ : state) {
        current ^= 1;
        states[current].groupProjections(ring, &slots[current], 1);
        benchmark::DoNotOptimize(states[current].matchWorkloads(nullptr, ring, states[current ^ 1], nullptr));
    }
}

void BM_MatchSmallFrame(benchmark::State& state) { matchBatches(state, {200, 150, 0, 3000}); }
void BM_MatchLargeFrame(benchmark::State& state) { matchBatches(state, {5000, 3000, 1000, 60000}); }

std::vector<uint64_t> pairs() {
    std::mt19937 rng(9);
    std::vector<uint64_t> values(100000);
    // Packs two numbers below 3000 into the high and low 32 bits. The fixed seed gives both sorts
    // the same input.
    for (uint64_t& v : values) v = (uint64_t(rng() % 3000) << 32) | (rng() % 3000);
    return values;
}

void BM_PairRadixSort(benchmark::State& state) {
    const std::vector<uint64_t> source = pairs();
    std::vector<uint64_t> values, scratch;
    for (auto _ : state) {
        // Copied afresh on each pass, since the list is already sorted after the first. The
        // std::sort version pays for the same copy, so the two times stay comparable.
        values = source;
        radixSort64(values, scratch);
        benchmark::DoNotOptimize(values.data());
    }
}

void BM_PairStdSort(benchmark::State& state) {
    const std::vector<uint64_t> source = pairs();
    std::vector<uint64_t> values;
    for (auto _ : state) {
        values = source;
        std::sort(values.begin(), values.end());
        benchmark::DoNotOptimize(values.data());
    }
}

BENCHMARK(BM_MatchSmallFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchLargeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PairRadixSort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PairStdSort)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace QELD

BENCHMARK_MAIN();
