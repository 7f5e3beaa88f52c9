// Spline path evaluation.
#include "game_test_kit.h"

#include <array>
#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// These three consecutive words are the whole spline state: the address of the segment's first
// point, the float position within that segment, and the state 1 to 5 that picks the weight
// formulas. Being adjacent, they are covered by the single writable range {segment, 12} in the
// calls below.
constexpr uint32_t segment = 0x8038BC90;
constexpr uint32_t parameter = 0x8038BC94;
constexpr uint32_t state = 0x8038BC98;
constexpr uint32_t weights = 0x80230000;
constexpr uint32_t path = 0x80240000;
constexpr uint32_t position = 0x80230100;
constexpr uint32_t start_triple = 0x80385FD0;

// The test's coefficients: those of a uniform cubic B-spline with clamped ends.
void plant_coefficients(Harness& h) {
    // Sixteen floats fill 0x8038BAAC to 0x8038BAE8 in the order the formulas use them: two for
    // state 1, four each for states 2, 3 and 4, two for state 5. The 2/3 at 0x8038BAC8, for
    // example, is the constant term of w1 in state 3, so moving an entry breaks the formula that
    // reads it.
    h.rdram.plant_table<float>(0x8038BAAC, {11.0f / 12, 1.0f / 6, 7.0f / 12, 7.0f / 12, 1.0f / 6, 1.0f / 6, 1.0f / 6,
                                            2.0f / 3, 1.0f / 6, 1.0f / 6, 1.0f / 6, 1.0f / 6, 7.0f / 12, 7.0f / 12,
                                            1.0f / 6, 11.0f / 12});
}
// The parameter goes in as the float's bit pattern in an integer argument. Nothing is cleared
// first, so a state that writes no weights returns whatever the memory held; the out-of-range
// check below depends on this.
std::vector<float> weights_at(Harness& h, int32_t s, float t) {
    h.rdram.write_words(state, {static_cast<uint32_t>(s)});
    h.args({weights, f32_to_bits(t), 0x77});
    h.call(func_8037ABEC, {{weights, 16}});
    return {h.rdram.f32(weights), h.rdram.f32(weights + 4), h.rdram.f32(weights + 8), h.rdram.f32(weights + 12)};
}
// Each point takes 8 bytes, four signed halfwords: speed, x, y, z. The points lie back to back, so
// the next segment starts 8 bytes further on.
void plant_path(Harness& h, std::initializer_list<std::array<int16_t, 4>> points) {
    uint32_t p = path;
    for (const auto& point : points) {
        h.rdram.plant_table<int16_t>(p, std::span<const int16_t>(point));
        p += 8;
    }
}

// func_80378800: the triple at a1 copied to a0.
void copy_triple(uint8_t* rdram, velkor_context* ctx) {
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, gpr(ctx, reg::a1) + i));
    }
}

} // namespace

TEST(Group17_107, WeightsFollowTheSegmentFormulas) {
    Harness h;
    plant_coefficients(h);
    for (double t : {0.0, 0.3, 0.75}) {
        const double u = 1 - t;
        // Row s - 1 belongs to state s. States 5 and 4 mirror states 1 and 2: swap t with u and
        // reverse the four weights. At t = 0 state 1 gives (1, 0, 0, 0) and state 3 gives (1/6,
        // 2/3, 1/6, 0).
        const std::vector<std::array<double, 4>> expected = {
            {u * u * u, 1.75 * t * t * t - 4.5 * t * t + 3 * t, 1.5 * t * t - 11.0 / 12 * t * t * t, t * t * t / 6},
            {u * u * u / 4, 7.0 / 12 + 7.0 / 12 * t * t * t - 1.25 * t * t + 0.25 * t, 1.0 / 6 + 0.5 * (t * t - t * t * t + t), t * t * t / 6},
            {u * u * u / 6, 2.0 / 3 + 0.5 * t * t * t - t * t, 1.0 / 6 + 0.5 * (t * t - t * t * t + t), t * t * t / 6},
            {u * u * u / 6, 1.0 / 6 + 0.5 * (u * u - u * u * u + u), 7.0 / 12 + 7.0 / 12 * u * u * u - 1.25 * u * u + 0.25 * u, t * t * t / 4},
            {u * u * u / 6, 1.5 * u * u - 11.0 / 12 * u * u * u, 1.75 * u * u * u - 4.5 * u * u + 3 * u, t * t * t},
        };
        for (int s = 1; s <= 5; ++s) {
            const std::vector<float> w = weights_at(h, s, static_cast<float>(t));
            double sum = 0;
            for (int i = 0; i < 4; ++i) {
                // The expected values are doubles and the results singles, so a small tolerance is
                // needed here; exact bits are compared in the last test of the file.
                EXPECT_NEAR(w[i], expected[s - 1][i], 2e-6) << "state " << s << " t " << t << " w" << i;
                sum += w[i];
            }
            EXPECT_NEAR(sum, 1.0, 1e-5) << "state " << s << " t " << t; // a partition of unity
        }
    }
    h.rdram.plant_table<float>(weights, {9, 9, 9, 9});
    // States outside 1 to 5 match no formula and must leave the 9s planted above.
    for (int s : {0, 6, -1}) {
        EXPECT_EQ(weights_at(h, s, 0.5f), (std::vector<float>{9, 9, 9, 9}));
    }
}

TEST(Group17_107, StartThenStepOnePointPerCallUntilTheEnd) {
    Fake<fn::func_80378800> copy(copy_triple);
    Harness h;
    plant_coefficients(h);
    h.rdram.plant_table<float>(start_triple, {1, 2, 3});
    // Speeds: 1000 moves one point per call; the state becomes 4 once the point two ahead of the
    // new first point has speed 0, and at 5 each wrap reports the end (a speed 0 no longer wraps).
    plant_path(h, {{{1000, 10, 20, 30}}, {{1000, 40, 50, 60}}, {{1000, 0, 0, 0}}, {{1000, 5, 5, 5}},
                   {{1000, 7, 7, 7}}, {{1000, 1, 1, 1}}, {{0, 2, 2, 2}}, {{0, 3, 3, 3}}, {{0, 4, 4, 4}}});
    // Starting only records the path, zeroes the parameter and sets state 1; the position is first
    // written by the step call.
    h.args({path});
    h.call(func_8037AFB8, {{segment, 12}});
    EXPECT_EQ(h.rdram.word(segment), path);
    EXPECT_EQ(h.rdram.f32(parameter), 0.0f);
    EXPECT_EQ(h.rdram.word(state), 1u);

    // At t = 0 in the first segment the weights are (1, 0, 0, 0): the first point plus the start triple.
    h.args({position}).sets({reg::v0});
    // The position is taken from the old segment before the state moves on: point 0 plus (1, 2, 3)
    // gives (11, 22, 33), although the same call already leaves the segment at point 1.
    h.call(func_8037AFE8, {{segment, 12}, {position, 12}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.f32(position), 11.0f);
    EXPECT_EQ(h.rdram.f32(position + 4), 22.0f);
    EXPECT_EQ(h.rdram.f32(position + 8), 33.0f);
    EXPECT_EQ(h.rdram.word(segment), path + 8);
    EXPECT_EQ(h.rdram.word(state), 2u);
    EXPECT_EQ(h.rdram.f32(parameter), 0.0f);

    // Calls two to seven, as state and result. Points 2, 3, 4 and 5 become the first point in
    // turn; point 6 has speed 0, so arriving at point 4 sets state 4, and arriving at point 5 sets
    // state 5. The sixth of these steps overall is a wrap at state 5 and returns 1. The seventh
    // starts from a speed of 0, cannot wrap, and returns 0.
    const std::vector<std::pair<uint32_t, uint32_t>> states = {{3, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 0}};
    for (const auto& [expected_state, expected_result] : states) {
        h.args({position}).sets({reg::v0});
        h.call(func_8037AFE8, {{segment, 12}, {position, 12}});
        EXPECT_EQ(h.rdram.word(state), expected_state);
        EXPECT_EQ(h.v0(), expected_result);
    }
}

TEST(Group17_107, ASlowPointOnlyMovesTheParameter) {
    // The fake is given no behaviour, since the position is not checked here.
    Fake<fn::func_80378800> copy;
    Harness h;
    plant_coefficients(h);
    plant_path(h, {{{250, 0, 0, 0}}, {{250, 0, 0, 0}}, {{250, 0, 0, 0}}, {{250, 0, 0, 0}}});
    // Speed counts thousandths of a segment per call: 250 takes t from 0.5 to 0.75, then to 1.0,
    // which wraps to 0 on the next point. Quarters are exact in binary, so plain equality holds.
    h.rdram.write_words(segment, {path, f32_to_bits(0.5f), 2});
    h.args({position}).sets({reg::v0});
    h.call(func_8037AFE8, {{segment, 12}, {position, 12}});
    EXPECT_EQ(h.rdram.f32(parameter), 0.75f);
    EXPECT_EQ(h.rdram.word(segment), path);
    EXPECT_EQ(h.rdram.word(state), 2u);
    h.args({position});
    h.call(func_8037AFE8, {{segment, 12}, {position, 12}});
    EXPECT_EQ(h.rdram.f32(parameter), 0.0f);
    EXPECT_EQ(h.rdram.word(segment), path + 8);
    EXPECT_EQ(h.rdram.word(state), 3u);
}

// Mid-segment the position is the start triple plus the weights at the stored t times the points: at t = 0.5 of
// the first segment w1 is 0.59375, and only point 1 lies off the origin.
TEST(Group17_107, MidSegmentPositionTakesTheWeightsAtTheStoredParameter) {
    Fake<fn::func_80378800> copy(copy_triple);
    Harness h;
    plant_coefficients(h);
    h.rdram.plant_table<float>(start_triple, {1, 2, 3});
    // With w1 = 0.59375 the offsets are 23.75, -47.5 and 71.25; adding (1, 2, 3) gives the
    // expected position. Speed 100 raises t only to about 0.6, after the position is taken, so the
    // state stays 1.
    plant_path(h, {{{100, 0, 0, 0}}, {{100, 40, -80, 120}}, {{100, 0, 0, 0}}, {{100, 0, 0, 0}}});
    h.rdram.write_words(segment, {path, f32_to_bits(0.5f), 1});
    h.args({position}).sets({reg::v0});
    h.call(func_8037AFE8, {{segment, 12}, {position, 12}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.f32(position), 24.75f);
    EXPECT_EQ(h.rdram.f32(position + 4), -45.5f);
    EXPECT_EQ(h.rdram.f32(position + 8), 74.25f);
    EXPECT_EQ(h.rdram.word(state), 1u);
}

// The weights in single, grouped as the formulas are: a double step or another grouping moves low bits.
TEST(Group17_107, WeightsKeepTheirSingleOperationOrder) {
    Harness h;
    plant_coefficients(h);
    // Coefficients are read back from the planted table, so both sides work with the same rounded
    // singles.
    const auto k = [&](uint32_t a) { return h.rdram.f32(a); };
    for (const float t : {0.37f, 0.123f, 0.8137f, 0.551f, 0.9071f, 0.0419f}) {
        const float u = 1.0f - t, u2 = u * u, u3 = u2 * u, t2 = t * t, t3 = t * t2;
        const std::array<float, 4> expected[5] = {
            {u3, (t3 * 1.75f - t2 * 4.5f) + t * 3.0f, t2 * 1.5f + k(0x8038BAAC) * (-t3), k(0x8038BAB0) * t3},
            {u3 * 0.25f, k(0x8038BAB8) + ((k(0x8038BAB4) * t3 - t2 * 1.25f) + t * 0.25f),
             k(0x8038BABC) + ((t2 * 0.5f + t3 * (-0.5f)) + t * 0.5f), k(0x8038BAC0) * t3},
            {k(0x8038BAC4) * u3, k(0x8038BAC8) + (t3 * 0.5f - t2), k(0x8038BACC) + ((t2 * 0.5f + t3 * (-0.5f)) + t * 0.5f),
             k(0x8038BAD0) * t3},
            {k(0x8038BAD4) * u3, k(0x8038BAD8) + ((u2 * 0.5f + u3 * (-0.5f)) + u * 0.5f),
             k(0x8038BAE0) + ((k(0x8038BADC) * u3 - u2 * 1.25f) + u * 0.25f), t3 * 0.25f},
            {k(0x8038BAE4) * u3, u2 * 1.5f + k(0x8038BAE8) * (-u3), (u3 * 1.75f - u2 * 4.5f) + u * 3.0f, t3},
        };
        for (int s = 1; s <= 5; ++s) {
            const std::vector<float> w = weights_at(h, s, t);
            for (int i = 0; i < 4; ++i) {
                // Bit patterns are compared so that one differing low bit, or a zero of the other
                // sign, fails.
                EXPECT_EQ(f32_to_bits(w[i]), f32_to_bits(expected[s - 1][i])) << "state " << s << " w" << i << " t " << t;
            }
    }
    }
}
