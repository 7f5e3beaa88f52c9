// Oscillation record and mode value.
#include "camera_support.h"

using namespace gvda;
using namespace camera_test;
using gvda::testing::Fake;

namespace {

constexpr uint32_t record = 0x80329000;
// The table holds one float for every 16 phase units, so a phase of 0xF000 reads slot 0xF00, at
// byte offset 0x3C00.
constexpr uint32_t cosine = 0x80387000;

// Fake body for func_8037A8B4. The current value and target arrive in f12 and f14, the up and down
// steps as float bits in a2 and a3, and the result goes back in f0. Both directions stop at the
// target: 44 toward 45 by 2 gives 45, not 46.
void approach_toward(uint8_t*, velkor_context* ctx) {
    const float cur = get_f32(ctx, 12), target = get_f32(ctx, 14);
    const float up = bits_to_f32(gpr(ctx, reg::a2)), down = bits_to_f32(gpr(ctx, reg::a3));
    set_f32(ctx, 0, cur < target ? std::min(cur + up, target) : std::max(cur - down, target));
}

} // namespace

// A start replaces the running oscillation when its strength, taken as a signed halfword, is
// greater than the running float. The three fields change together or not at all, so a refused
// start must leave 11 and 22 in place.
TEST(Group12_127, StartOnlyWhenStronger) {
    struct Case {
        float running;
        uint32_t m;
        bool replaced;
    };
    // Equal strength does not replace. The value -5 stays below 0, and 0x10100 is cut to its low
    // half 0x0100, so it starts as 256.
    const Case cases[] = {{256.0f, 256, false}, {256.0f, 300, true}, {0.0f, s16w(-5), false},
                          {0.0f, 0x10100, true}, {1024.0f, 768, false}};
    for (const Case& c : cases) {
        CameraHarness h;
        h.rdram.write_f32(0x8033C5B0, c.running);
        h.rdram.plant_table<int16_t>(0x8033C5B6, {11, 22});
        // The second argument carries a high half of 7 that must be dropped, leaving 0x30. The
        // ranges skip the halfword at 0x8033C5B4, which the Advance test uses as the phase.
        h.args({c.m, 0x00070030, s16w(-32768)}).call(func_8029A3B4, {{0x8033C5B0, 4}, {0x8033C5B6, 4}});
        EXPECT_EQ(h.rdram.f32(0x8033C5B0), c.replaced ? static_cast<float>(static_cast<int16_t>(c.m)) : c.running);
        EXPECT_EQ(h.s16_at(0x8033C5B8), c.replaced ? 0x30 : 22);
        EXPECT_EQ(h.s16_at(0x8033C5B6), c.replaced ? -32768 : 11);
    }
}

// Both calls share one harness, so the second meets the record the first one left. The final
// values equal those of kind 2 in FixedOscillations: 1024, 32 and 16384.
TEST(Group12_127, StrongerOscillationOfTheShotSurvives) {
    CameraHarness h;
    h.args({camera}).call(func_80293488, {{0x8033C5B0, 12}});
    h.args({camera}).call(func_80292A4C, {{0x8033C5B0, 12}});
    EXPECT_EQ(h.rdram.f32(0x8033C5B0), 1024.0f);
    EXPECT_EQ(h.s16_at(0x8033C5B8), 32);
    EXPECT_EQ(h.s16_at(0x8033C5B6), 16384);
}

// One step writes strength * cosine / 256 as the offset, adds it to the float at record + 0x1C,
// moves the phase on and lowers the strength toward zero.
TEST(Group12_127, Advance) {
    struct Case {
        float m;
        uint16_t phase;
        int16_t step, decay;
        float cos;
        float offset, m_after;
        uint16_t phase_after;
    };
    // In the second row the phase wraps in 16 bits, 0xF000 + 0x2000 = 0x1000, and a decay of 400
    // stops 300 at zero instead of passing it.
    const Case cases[] = {
        {256.0f, 0, 0x3000, 48, 1.0f, 1.0f, 208.0f, 0x3000},
        {300.0f, 0xF000, 0x2000, 400, -0.25f, 300.0f * -0.25f / 256.0f, 0.0f, 0x1000},
        {0.0f, 0x1234, 0x100, 4, 1.0f, 0.0f, 0.0f, 0},
        {-0.0f, 0x1234, 0x100, 4, 1.0f, 0.0f, -0.0f, 0},
        {100.0f, 0, 0x100, -48, 1.0f, 100.0f / 256.0f, 52.0f, 0x100}, // the decay step is a signed halfword
    };
    for (const Case& c : cases) {
        Fake<fn::func_802899CC> toward(approach_f32);
        CameraHarness h;
        h.rdram.write_f32(0x8033C5A8, 9.0f);
        h.rdram.write_f32(0x8033C5B0, c.m);
        h.rdram.plant_table<uint16_t>(0x8033C5B4, {c.phase, static_cast<uint16_t>(c.step), static_cast<uint16_t>(c.decay)});
        // The cosine is planted at the slot of the phase before the step, so the offset has to be
        // taken before the phase moves on.
        h.rdram.write_f32(cosine + 4 * (c.phase >> 4), c.cos);
        h.rdram.write_f32(record + 0x1C, 10.0f);
        h.args({record}).call(func_8029A4D0, {{0x8033C5A8, 0x10}, {record + 0x1C, 4}});
        EXPECT_EQ(h.rdram.half(0x8033C5B4), c.phase_after);
        // Zero strength resets the phase and leaves both offsets alone. Negative zero compares
        // equal to 0.0f and takes the same path.
        if (c.m == 0.0f) {
            EXPECT_TRUE(toward.calls().empty());
            EXPECT_EQ(h.rdram.f32(record + 0x1C), 10.0f);
            EXPECT_EQ(h.rdram.f32(0x8033C5A8), 9.0f);
            continue;
        }
        EXPECT_EQ(h.rdram.f32(0x8033C5A8), c.offset);
        EXPECT_EQ(h.rdram.f32(record + 0x1C), 10.0f + c.offset);
        ASSERT_EQ(toward.calls().size(), 1u);
        EXPECT_EQ(toward.calls()[0].a[0], 0x8033C5B0u);
        EXPECT_EQ(toward.calls()[0].a[1], f32_to_bits(0.0f));
        EXPECT_EQ(toward.calls()[0].a[2], f32_to_bits(static_cast<float>(c.decay)));
        EXPECT_EQ(h.rdram.f32(0x8033C5B0), c.m_after);
    }
}

TEST(Group12_127, ModeValue) {
    {
        CameraHarness h;
        h.call(func_8029A5E8, {{0x8033C5A4, 4}});
        EXPECT_EQ(h.rdram.f32(0x8033C5A4), 30.0f);
    }
    // The step is a sixtieth of the distance to 30 and keeps its sign. From 0 it is 0.5, giving
    // 0.5; from 42 it is -12 / 60 = -0.2, giving 41.8.
    for (float v : {0.0f, 42.0f}) {
        Fake<fn::func_802899CC> toward(approach_f32);
        CameraHarness h;
        h.rdram.write_f32(0x8033C5A4, v);
        h.call(func_8029A694, {{0x8033C5A4, 4}});
        ASSERT_EQ(toward.calls().size(), 1u);
        EXPECT_EQ(toward.calls()[0].a[0], 0x8033C5A4u);
        EXPECT_EQ(toward.calls()[0].a[1], f32_to_bits(30.0f));
        EXPECT_EQ(toward.calls()[0].a[2], f32_to_bits((30.0f - v) / 60.0f));
        EXPECT_EQ(h.rdram.f32(0x8033C5A4), v == 0.0f ? 0.5f : 41.8f);
    }
    struct Case {
        float v, after;
    };
    // The target is 45 with a step of 2 either way: 44 is capped at 45, 50 drops to 48 and 10
    // rises to 12.
    for (const Case& c : {Case{44.0f, 45.0f}, Case{50.0f, 48.0f}, Case{10.0f, 12.0f}}) {
        Fake<fn::func_8037A8B4> toward(approach_toward);
        CameraHarness h;
        h.rdram.write_f32(0x8033C5A4, c.v);
        h.call(func_8029A8D0, {{0x8033C5A4, 4}});
        ASSERT_EQ(toward.calls().size(), 1u);
        EXPECT_EQ(toward.calls()[0].f12, c.v);
        EXPECT_EQ(toward.calls()[0].f14, 45.0f);
        EXPECT_EQ(toward.calls()[0].a[2], f32_to_bits(2.0f));
        EXPECT_EQ(toward.calls()[0].a[3], f32_to_bits(2.0f));
        EXPECT_EQ(h.rdram.f32(0x8033C5A4), c.after);
    }
}

TEST(Group12_127, FixedOscillations) {
    struct Case {
        uint32_t kind;
        bool starts;
        uint32_t m, decay, step;
    };
    // The low byte picks the kind, so 0x101 acts like 1. Kinds 0 and 3 start nothing.
    const Case cases[] = {{0, false, 0, 0, 0},
                          {1, true, 256, 48, s16w(-32768)},
                          {2, true, 1024, 32, 16384},
                          {3, false, 0, 0, 0},
                          {0x101, true, 256, 48, s16w(-32768)}};
    for (const Case& c : cases) {
        Fake<fn::func_8029A3B4> start;
        CameraHarness h;
        h.args({c.kind}).call(func_8029ABB0);
        ASSERT_EQ(start.calls().size(), c.starts ? 1u : 0u) << c.kind;
        if (c.starts) {
            EXPECT_EQ(start.calls()[0].a[0], c.m);
            EXPECT_EQ(start.calls()[0].a[1], c.decay);
            EXPECT_EQ(start.calls()[0].a[2], c.step);
        }
    }
}

TEST(Group12_127, FixedOscillationsAtAPosition) {
    struct Case {
        uint32_t kind;
        uint32_t m, decay, step;
        float limit;
    };
    // Here kinds 3 and 4 also start an oscillation, and 0x104 again counts by its low byte. A
    // strength of 0 marks the rows that expect no call.
    const Case cases[] = {{1, 256, 48, s16w(-32768), 3000.0f},
                          {2, 2048, 32, 16384, 3000.0f},
                          {3, 512, 48, s16w(-32768), 4000.0f},
                          {0x104, 768, 48, s16w(-32768), 6000.0f},
                          {0, 0, 0, 0, 0.0f},
                          {5, 0, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        Fake<fn::func_8029A41C> scaled;
        CameraHarness h;
        h.args({c.kind, f32_to_bits(1.5f), f32_to_bits(-2.5f), f32_to_bits(3.5f)}).call(func_8029AC30);
        ASSERT_EQ(scaled.calls().size(), c.m != 0 ? 1u : 0u) << c.kind;
        if (c.m != 0) {
            // The limit is the fourth argument after three integers, so it travels as float bits
            // in a3. The position follows unchanged on the stack.
            EXPECT_EQ(scaled.calls()[0].a, (std::array<uint32_t, 4>{c.m, c.decay, c.step, f32_to_bits(c.limit)}));
            EXPECT_EQ(scaled.calls()[0].stack_words<3>(),
                      (std::array<uint32_t, 3>{f32_to_bits(1.5f), f32_to_bits(-2.5f), f32_to_bits(3.5f)}));
        }
    }
}
