// Matching of consecutive batches, driven by scenario fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "match_fixture.h"

namespace QELD {
namespace {

using test::MatchRun;
using test::readFixture;

// The two batches of the fixture land in ring slots 0 and 1, so matches[1] describes how slot 1
// pairs with slot 0. Index 0 of modelInterp is not checked; transforms 1 and 2 reach their match
// by different routes.
TEST(WorkloadMatching, AMovingBoxIsMatchedAndLandsHalfway) {
    MatchRun run;
    run.run(readFixture("moving_box.json"));
    const WorkloadMatch& m = run.state().matches[1];
    // This has to be an ASSERT: a slot without a counterpart keeps modelInterp empty, and the
    // indexing below would then read past its end.
    ASSERT_EQ(m.valid, 1);
    EXPECT_EQ(m.prevSlot, 0u);
    EXPECT_EQ(m.viewInterp[0].matched, 1);
    const Workload& w = run.ring[1];
    const Workload& p = run.ring[0];
    // Transform 1 is matched by its id, transform 2 by its draw call.
    for (uint32_t t : {1u, 2u}) {
        const TransformInterpolation& r = m.modelInterp[t];
        ASSERT_EQ(r.matched, 1) << t;
        EXPECT_EQ(r.previousIndex, t);
        // Indexing the previous transforms with t is right here because previousIndex was just
        // found equal to t. In general the previous index comes from r. The weight 0.5 gives the
        // midpoint, so half[3] holds the mean of both translations.
        const mat4 half = TransformInterpolation::interpolate(r, 0.5f, p.drawData.transforms[t], w.drawData.transforms[t], true);
        EXPECT_FLOAT_EQ(half[3].x, t == 1 ? 5.0f : 0.0f);
        EXPECT_FLOAT_EQ(half[3].y, t == 1 ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(half[3].z, t == 1 ? 0.0f : -5.0f);
    }
    EXPECT_TRUE(m.prevModelUsed[1] && m.prevModelUsed[2]);
    EXPECT_EQ(run.results.back().uploadsSubmitted, 0) << "the vertices did not change";
}

// valid and matched are separate levels: valid says the slot has a previous workload to compare
// with, matched says that a single view or transform found its partner. After a cut the first
// stays 1 while every entry of the second is 0.
TEST(WorkloadMatching, ACameraCutMatchesNothing) {
    MatchRun run;
    run.run(readFixture("camera_cut.json"));
    const WorkloadMatch& m = run.state().matches[1];
    ASSERT_EQ(m.valid, 1);
    for (const TransformInterpolation& r : m.viewInterp) EXPECT_EQ(r.matched, 0);
    for (const TransformInterpolation& r : m.modelInterp) EXPECT_EQ(r.matched, 0);
    for (bool used : m.prevModelUsed) EXPECT_FALSE(used);
}

// Deltas must follow the vertex and not its position in the buffer: a new order alone gives zero
// motion and no upload, while moved vertices give their offset and one upload.
TEST(WorkloadMatching, ReorderedVerticesGiveNoDeltasAndMovedOnesDo) {
    MatchRun reordered;
    reordered.run(readFixture("reordered_vertices.json"));
    EXPECT_EQ(reordered.state().matches[1].modelInterp[1].matched, 1);
    for (const float3& d : reordered.ring[1].drawData.motion) EXPECT_EQ(d, float3{});
    EXPECT_EQ(reordered.results.back().uploadsSubmitted, 0);

    MatchRun animated;
    animated.run(readFixture("animated_vertices.json"));
    ASSERT_EQ(animated.ring[1].drawData.motion.size(), 8u);
    // Exact comparison works because 0.125 is a power of two and has no rounding error in a float.
    for (const float3& d : animated.ring[1].drawData.motion) EXPECT_EQ(d, (float3{0.125f, 0, 0}));
    EXPECT_EQ(animated.results.back().uploadsSubmitted, 1);
    // The list is reached through a static function and belongs to the thread, not to a MatchRun,
    // so it must be read before another run on this thread replaces it.
    const std::vector<BufferUpload>& uploads = WorkloadMatchState::threadUploads();
    ASSERT_EQ(uploads.size(), 1u);
    // Count is in floats, not vertices: 8 vertices times 3 components give 24, each with a stride
    // of 4 bytes.
    EXPECT_EQ(uploads[0].count, 24u);
    EXPECT_EQ(uploads[0].stride, 4u);
    EXPECT_EQ(uploads[0].bufferPair, &animated.ring[1].positionDeltaBuffer);
}

TEST(WorkloadMatching, TileStepsAcrossTheWrapAndJumps) {
    // Wrap 32 texels: a period of 128 quarter texels. Three frames: S starts at a, b, c.
    struct Case {
        const char* name;
        float a, b, c;
        float step, accumulated;
    };
    // A step is the difference taken modulo 128 towards the shorter way: from 124 to 0 is -124,
    // plus 128 gives 4, and two such steps accumulate 8. From 4 to 68 is 64, exactly half the
    // period, so the direction is ambiguous; the step stays at the earlier 4 and the accumulated
    // scroll drops to 0. From 4 to 67 is 63, still a valid step, but it does not continue the
    // earlier 4, so the accumulated value is 0 as well.
    const Case cases[] = {
        {"steady scroll", 0, 4, 8, 4, 8},
        {"across the wrap", 120, 124, 0, 4, 8},
        {"half the period is a jump", 0, 4, 68, 4, 0},
        {"just under half the period", 0, 4, 67, 63, 0},
    };
    const nlohmann::json base = readFixture("scrolling_tile.json");
    for (const Case& c : cases) {
        // A new run for each case, since the accumulated scroll carries over from batch to batch.
        MatchRun run;
        uint32_t slot = 0;
        for (float s : {c.a, c.b, c.c}) {
            nlohmann::json workload = base;
            // Both S corners move together and keep the width at 64, which is why step[0] and
            // step[2] must agree and the T step in step[1] must be 0.
            workload["tiles"][0]["coords"] = {s, 0, s + 64, 64};
            // A braced list of pairs that start with a string becomes a JSON object, so array() is
            // spelled out to keep the outer level a list of slot and workload entries.
            run.runBatch(nlohmann::json::array({{{"slot", slot++}, {"workload", workload}}}));
        }
        const TileInterpolation& t = run.state().matches[2].tileInterp[0];
        ASSERT_EQ(t.matched, 1) << c.name;
        EXPECT_EQ(t.step[0], c.step) << c.name;
        EXPECT_EQ(t.step[2], c.step) << c.name;
        EXPECT_EQ(t.accumulated[0], c.accumulated) << c.name;
        EXPECT_EQ(t.end[0], c.c) << c.name;
        EXPECT_EQ(t.step[1], 0.0f) << c.name;
        EXPECT_EQ(run.results.back().tileDeltas, 1) << c.name;
    }
}

TEST(WorkloadMatching, ATileMatchesOnlyAnEqualTileOfThePreviousWorkload) {
    // The second frame's tile scrolls by 4 quarter texels and may differ in one field of its record.
    const struct {
        const char* name;
        const char* key;
        nlohmann::json value;
        bool matched;
    } cases[] = {
        {"only its corners moved", "coords", {4, 0, 68, 64}, true},
        {"another format", "fmt", 2, false},
        {"another pixel size", "siz", 3, false},
        {"another TMEM address", "id", 64, false},
        {"another wrap", "wrap", {64, 32}, false},
        {"clamped", "clamp", {2, 0}, false},
        {"another shift", "shift", 1.0f, false},
    };
    const nlohmann::json base = readFixture("scrolling_tile.json");
    for (const auto& c : cases) {
        MatchRun run;
        run.runBatch(nlohmann::json::array({{{"slot", 0}, {"workload", base}}}));
        nlohmann::json workload = base;
        workload["tiles"][0]["coords"] = {4, 0, 68, 64};
        // Written after the scrolled corners, so each later row differs from the first by a single
        // field. The first row writes the same corners again and serves as the control that does
        // match.
        workload["tiles"][0][c.key] = c.value;
        run.runBatch(nlohmann::json::array({{{"slot", 1}, {"workload", workload}}}));
        const TileInterpolation& t = run.state().matches[1].tileInterp[0];
        EXPECT_EQ(t.matched, c.matched ? 1 : 0) << c.name;
        if (c.matched) {
            EXPECT_EQ(t.step[0], 4.0f) << c.name;
            EXPECT_EQ(t.end[0], 4.0f) << c.name;
        }
    }
}

TEST(WorkloadMatching, AnEmptyPreviousBatchMatchesNothing) {
    const nlohmann::json document = readFixture("moving_box.json");
    MatchRun run;
    // Running the second batch alone leaves it without a predecessor. The state itself still
    // becomes valid; the entries for the slots do not.
    const MatchingResult result = run.runBatch(document["batches"][1]);
    EXPECT_EQ(run.state().valid, 1);
    for (const WorkloadMatch& m : run.state().matches) EXPECT_EQ(m.valid, 0);
    EXPECT_EQ(result.uploadsSubmitted, 0);
    EXPECT_EQ(result.tileDeltas, 0);
}

// Workloads pair by their position in the batch: slot 2 with 0 and slot 3 with 1. The third has no
// partner at that position and must stay empty instead of reusing one already taken.
TEST(WorkloadMatching, AThirdWorkloadAfterTwoStaysUnmatched) {
    MatchRun run;
    run.run(readFixture("three_after_two.json"));
    const WorkloadMatchState& s = run.state();
    EXPECT_EQ(s.matches[2].valid, 1);
    EXPECT_EQ(s.matches[2].prevSlot, 0u);
    EXPECT_EQ(s.matches[3].valid, 1);
    EXPECT_EQ(s.matches[3].prevSlot, 1u);
    EXPECT_EQ(s.matches[0].valid, 0);
    EXPECT_TRUE(s.matches[0].modelInterp.empty());
}

TEST(WorkloadMatching, ANaNViewPairsOnlyWithANonFiniteOne) {
    const nlohmann::json document = readFixture("nan_view.json");
    MatchRun run;
    // The batches run one at a time because state() is checked after the second and again after
    // the third. The transform follows its view: where the view finds no partner, transform 1
    // finds none either.
    run.runBatch(document["batches"][0]);
    run.runBatch(document["batches"][1]);
    EXPECT_EQ(run.state().matches[1].viewInterp[0].matched, 0);
    EXPECT_EQ(run.state().matches[1].modelInterp[1].matched, 0);
    run.runBatch(document["batches"][2]);
    EXPECT_EQ(run.state().matches[2].viewInterp[0].matched, 1);
    EXPECT_EQ(run.state().matches[2].modelInterp[1].matched, 1);
}

TEST(WorkloadMatching, AnIdUsedTwiceMatchesOnlyItsFirstTransform) {
    MatchRun run;
    run.run(readFixture("id_used_twice.json"));
    const WorkloadMatch& m = run.state().matches[1];
    // The first transform with an id keeps the map entry; a later duplicate must not overwrite it,
    // or the match would move to transform 2.
    EXPECT_EQ(run.ring[1].idMap.at(85), 1u);
    EXPECT_EQ(m.modelInterp[1].matched, 1);
    EXPECT_EQ(m.modelInterp[1].previousIndex, 1u);
    EXPECT_EQ(m.modelInterp[2].matched, 0);
}

TEST(WorkloadMatching, TheSameInputGivesTheSameStatesAndUploads) {
    const nlohmann::json document = readFixture("animated_vertices.json");
    MatchRun first, second;
    first.run(document);
    // A copy, not a reference, because the second run refills the same list for this thread.
    const std::vector<BufferUpload> firstUploads = WorkloadMatchState::threadUploads();
    second.run(document);
    const std::vector<BufferUpload>& secondUploads = WorkloadMatchState::threadUploads();
    EXPECT_EQ(test::serialize(first.state()), test::serialize(second.state()));
    EXPECT_EQ(test::serialize(first.states[0]), test::serialize(second.states[0]));
    ASSERT_EQ(firstUploads.size(), secondUploads.size());
    for (size_t i = 0; i < firstUploads.size(); i++) {
        EXPECT_EQ(firstUploads[i].count, secondUploads[i].count);
        EXPECT_EQ(firstUploads[i].formats, secondUploads[i].formats);
        // The two runs own different rings, so the raw pointers differ. Their byte offsets from
        // the start of each ring show whether both uploads target the same buffer of the same
        // slot.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(firstUploads[i].bufferPair) - reinterpret_cast<const uint8_t*>(first.ring),
                  reinterpret_cast<const uint8_t*>(secondUploads[i].bufferPair) - reinterpret_cast<const uint8_t*>(second.ring));
        EXPECT_EQ(0, std::memcmp(firstUploads[i].data, secondUploads[i].data, firstUploads[i].count * 4));
    }
    for (const auto& fixture : {"moving_box.json", "camera_cut.json", "three_after_two.json", "nan_view.json"}) {
        MatchRun a, b;
        a.run(readFixture(fixture));
        b.run(readFixture(fixture));
        EXPECT_EQ(test::serialize(a.state()), test::serialize(b.state())) << fixture;
    }
}

TEST(WorkloadMatching, BadInputNeitherCrashesNorMatchesOutOfRange) {
    nlohmann::json document = readFixture("moving_box.json");
    // The same damage goes into each batch, so bad values are met both as the current and as the
    // previous workload.
    for (auto& batch : document["batches"]) {
        nlohmann::json& w = batch[0]["workload"];
        // JSON has no literal for NaN or infinity, hence the strings.
        w["transforms"][1] = {"nan", 0, 0, 0, 0, "inf", 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        w["drawCalls"].push_back({{"transforms", {2, 1}}});       // first > last
        // The workload has three transforms, so the range 40 to 50 lies wholly outside, and the
        // tile range runs backwards.
        w["drawCalls"].push_back({{"transforms", {40, 50}}, {"tiles", {9, 3}}, {"geometry", 0x60000}, {"face", 99}});
        w["firstVertices"] = {0, 6, 3};                            // not ascending
        w["pairs"][0]["projections"][0]["draws"] = {0, 1, 2, 3, 77};
        w["pairs"][0]["projections"].push_back({{"type", 2}, {"index", 9}, {"draws", nlohmann::json::array()}});
        w["viewGroups"] = {5};
        w["noDeltaArrays"] = true;
    }
    MatchRun run;
    run.run(document);
    const WorkloadMatch& m = run.state().matches[1];
    ASSERT_EQ(m.valid, 1);
    EXPECT_EQ(m.modelInterp.size(), 3u);
    // Even with noDeltaArrays set, both motion arrays must end up with one entry for each of the 8
    // vertices, all zero.
    EXPECT_EQ(run.ring[1].drawData.motion.size(), 8u) << "one delta per vertex";
    EXPECT_EQ(run.ring[1].drawData.texcoordMotion.size(), 8u);
    for (const float3& d : run.ring[1].drawData.motion) EXPECT_EQ(d, float3{});
}

TEST(WorkloadMatching, ReferencesBeyondTheirBitsTakeNoPart) {
    Workload w;
    w.reset();
    ProjectionRecord projection;
    w.drawData.drawCalls.resize(3);
    DrawCallHead empty;
    empty.firstTransform = 1;
    empty.lastTransform = 0;
    writeDrawCallHead(w.drawData.drawCalls[0], empty);
    writeDrawCallHead(w.drawData.drawCalls[1], empty);
    projection.drawCalls = {0, 1, 2};
    std::vector<DrawCallEntry> entries;
    drawCallKeys(1024, w, projection, entries);
    // 1024 needs eleven bits and the reference keeps ten for this number, so no entry is written
    // at all; a truncated one would point at number 0. 1023 is the largest that fits.
    EXPECT_TRUE(entries.empty());
    drawCallKeys(1023, w, projection, entries);
    ASSERT_EQ(entries.size(), 3u);
    // The draw call index sits above the low ten bits: 1023 + 2 * 1024 = 3071. The mask removes
    // the two flag bits at the top, which are checked separately below.
    EXPECT_EQ(entries[2].reference & 0x3FFFFFFFu, 1023u | (2u << 10));
    // An empty transform range: no id hash and no flags.
    EXPECT_EQ(entries[0].reference >> 30, 0u);
    EXPECT_EQ(entries[0].key, entries[1].key);
    EXPECT_EQ(entries[2].reference >> 30, 3u) << "the default group matches by order and by tile";
}

TEST(TileScroll, ConsistencyTable) {
    struct Case {
        float a, b, c, d;
        bool result;
    };
    // The arguments act as two pairs, (a, b) and (c, d). Each pair may differ by at most 1.5, so 1
    // and 2.5 pass and 1 and 2.6 fail, and at least one must be nonzero: no scroll at all is not a
    // consistent scroll.
    const Case cases[] = {
        {4, 4, 4, 4, true},   {4, 4, 0, 0, true},  {0, 0, 4, 4, true},  {0, 0, 0, 0, false},
        {4, -4, 4, 4, false}, {4, 1, 4, 4, false}, {1, 2.5, 0, 0, true}, {1, 2.6f, 0, 0, false},
        {4, 4, 0, 3, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tileScrollConsistent(c.a, c.b, c.c, c.d), c.result) << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
}

TEST(RadixSort, SortsLikeStdSort) {
    std::vector<uint64_t> values, scratch;
    // The xorshift state must not be zero, or every later value would be zero too. A fixed seed
    // repeats the same values on each run.
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 5000; i++) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // Every third value keeps just two of its eight bytes, which mixes small keys with many
        // zero digits among the full-width ones.
        values.push_back((i % 3 == 0) ? (x & 0xFF00FF) : x);
    }
    std::vector<uint64_t> expected = values;
    std::sort(expected.begin(), expected.end());
    radixSort64(values, scratch);
    EXPECT_EQ(values, expected);
}

} // namespace
} // namespace QELD

namespace QELD {
namespace {

TEST(WorkloadGrouping, ProjectionsGroupByMatricesAndImagesAndGetTheSceneLights) {
    Workload ring[4];
    nlohmann::json o = {
        {"views", {nlohmann::json::object(), nlohmann::json::object(), {{"translate", {1e-6, 0, 0}}}, {{"translate", {2e-6, 0, 0}}}}},
        {"projections", {nlohmann::json::object(), nlohmann::json::object(), nlohmann::json::object(), nlohmann::json::object()}},
        {"pairs",
         {{{"color", 1}, {"projections", {{{"index", 0}}, {{"index", 1}}, {{"index", 2}}, {{"index", 3}}, {{"type", 2}}, {{"type", 3}}}}},
          {{"color", 2}, {"projections", {{{"index", 0}}}}}}},
    };
    test::loadWorkload(o, ring[0]);
    ring[0].sceneLights.resize(2);
    ring[0].sceneLights[1].count = 7;
    WorkloadMatchState state;
    // A value unlike the default, so the check for 1.05 below proves that grouping resets the
    // scene settings.
    state.scene.tonemapWhite = 9.0f;
    const uint32_t slot = 0;
    state.groupProjections(ring, &slot, 1);
    // Index 2 is 1e-6 from index 0 and fits; index 3 is 2e-6 away; another colour image never fits.
    ASSERT_EQ(state.groups1.size(), 3u);
    ASSERT_EQ(state.groups1[0].size(), 3u);
    EXPECT_EQ(state.groups1[0][2].projection, 2u);
    // Index 3 is just 1e-6 from index 2, which is in the first group, yet it starts its own.
    // Distance is measured from the first member of a group, so small steps cannot chain together.
    EXPECT_EQ(state.groups1[1][0].projection, 3u);
    EXPECT_EQ(state.groups1[2][0].pair, 1u);
    EXPECT_EQ(state.groups2.size(), 1u);
    // Grouping alone does not make the state valid, but it sizes matches for all four ring slots
    // although one slot was passed.
    EXPECT_EQ(state.valid, 0);
    EXPECT_EQ(state.matches.size(), 4u);
    EXPECT_EQ(state.scene.tonemapWhite, 1.05f);
    EXPECT_TRUE(state.scene.enabled);
    const auto& projections = ring[0].framebufferPairs[0].projections;
    EXPECT_EQ(projections[0].lights.size(), 2u);
    EXPECT_EQ(projections[0].lights[1].count, 7u);
    EXPECT_TRUE(projections[4].lights.empty()) << "only perspective projections get lights";

    EXPECT_FALSE(state.anyWorkloadFlagged(ring));
    ring[0].stateFlag = 1;
    EXPECT_TRUE(state.anyWorkloadFlagged(ring));
    // The flag is looked up through the slots a state has recorded, so a state that grouped
    // nothing reports false for the same flagged ring.
    WorkloadMatchState empty;
    EXPECT_FALSE(empty.anyWorkloadFlagged(ring));
}

} // namespace
} // namespace QELD
