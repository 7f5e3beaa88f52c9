// Pelbo's animation, sound and ground routines.
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Plants a player block at m, its object and an animation in the harness memory, runs one routine
// with register arguments and compares the results with tables of expected values. The block
// points to the object at 0x88 and the object to its animation at 0x3C, the path set_animation
// lays for the two frame tests. Fake stubs stand in for callees, giving fixed answers and
// recording arguments. Table cases get a fresh Harness, while the once-only sound test calls twice
// on one because the flag must carry over.
constexpr uint32_t m = 0x8033B170;
const uint32_t pelbo = object_at(0);
constexpr uint32_t anim = 0x80300000;

// Flags value 2 means backward play. A step of 0 selects whole frames, held at 0x40; otherwise the
// word at 0x44 is the position in 1/65536 of a frame and the step follows it at 0x48.
void set_animation(Harness& h, uint16_t flags, int16_t frame, int32_t fixed, int32_t step) {
    h.rdram.write_words(m + 0x88, {pelbo});
    h.rdram.write_words(pelbo + 0x3C, {anim});
    h.rdram.plant_table<uint16_t>(anim, {flags});
    write_s16(h, pelbo + 0x40, frame);
    h.rdram.write_words(pelbo + 0x44, {static_cast<uint32_t>(fixed), static_cast<uint32_t>(step)});
}

} // namespace

TEST(Group13_106, FrameIsSetOneStepBefore) {
    struct Case {
        uint16_t flags;
        int32_t step;
        int16_t frame;
        int16_t shown;
        uint32_t fixed;
    };
    // The position is put one step short, so the next advance lands on the wanted frame. For frame
    // 10 and step 0x8000, forward play stores 0x00098000 (9.5) and backward play 0x000A8000
    // (10.5). The halfword then keeps 0x55, just as the fixed word keeps 0xAAAA when the step is
    // 0.
    const Case cases[] = {{0, 0, 10, 9, 0xAAAA}, {2, 0, 10, 11, 0xAAAA}, {0, 0x8000, 10, 0x55, 0x000A0000 - 0x8000},
                          {2, 0x8000, 10, 0x55, 0x000A8000}, {0, 0, -1, -2, 0xAAAA}};
    for (const Case& c : cases) {
        Harness h;
        set_animation(h, c.flags, 0x55, 0xAAAA, c.step);
        h.args({m, static_cast<uint32_t>(static_cast<uint16_t>(c.frame))}).call(func_80250C7C, {{pelbo + 0x40, 8}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(pelbo + 0x40)), c.shown);
        EXPECT_EQ(h.rdram.word(pelbo + 0x44), c.fixed);
    }
}

TEST(Group13_106, FrameReachedInThisStep) {
    struct Case {
        uint16_t flags;
        int16_t shown;
        int32_t fixed, step;
        int16_t frame;
        uint32_t reached;
    };
    // Already standing on the frame does not count as reaching it. Near misses in the stepped
    // cases: 0x00097FFF + 0x8000 = 0x0009FFFF, one unit short of frame 10, and backward 0x000A8001
    // - 0x8000 = 0x000A0001, one unit before it.
    const Case cases[] = {
        {0, 9, 0, 0, 10, 1},  {0, 9, 0, 0, 9, 0},  {0, 9, 0, 0, 11, 0}, {2, 11, 0, 0, 10, 1}, {2, 10, 0, 0, 10, 0},
        // Fixed-point steps: forward t < F <= t + s; backward t - s <= F < t.
        {0, 0, 0x00098000, 0x8000, 10, 1}, {0, 0, 0x000A0000, 0x8000, 10, 0}, {0, 0, 0x00097FFF, 0x8000, 10, 0},
        {2, 0, 0x000A8000, 0x8000, 10, 1}, {2, 0, 0x000A0000, 0x8000, 10, 0}, {2, 0, 0x000A8001, 0x8000, 10, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        set_animation(h, c.flags, c.shown, c.fixed, c.step);
        h.sets({reg::v0}).args({m, static_cast<uint32_t>(c.frame)}).call(func_80250D38);
        EXPECT_EQ(h.v0(), c.reached) << c.flags << " " << c.fixed << " " << c.frame;
    }
}

// The three values at the frame's indices, a quarter each, turned by the angle.
TEST(Group13_106, RootTranslationTurnedByAnAngle) {
    constexpr uint32_t index_table = 0x80301000, value_table = 0x80302000, out = 0x80303000;
    struct Case {
        uint16_t angle;
        int16_t x, z;
    };
    // dx = 40 / 4 = 10, dy = -22 / 4 = -5.5 -> -5, dz = 81 / 4 = 20.25.
    // 0x1000 and 0xD000 have unequal sine and cosine: 16.99, 14.88 and -14.88 (toward zero: -14), 16.99.
    const Case cases[] = {{0x0000, 10, 20}, {0x4000, 20, -10}, {0x8000, -10, -20}, {0x1000, 16, 14}, {0xD000, -14, 16}};
    for (const Case& c : cases) {
        Fake<fn::func_8037C844> frame([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 3); });
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) | 0x80000000); });
        // An axis has a pair of count and start. Frame 3 gives x 0 + 3 = 3; y has two entries and
        // stays on its last, 20 + 2 - 1 = 21; z has one, at 30. The pointer moves on 4 bytes per
        // call, so the axes must be asked for in the order x, y, z.
        Fake<fn::func_8037C7D8> index([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t pointer = lw(rdram, gpr(ctx, reg::a1));
            const uint32_t count = lhu(rdram, pointer), start = lhu(rdram, pointer + 2);
            const uint32_t f = gpr(ctx, reg::a0);
            set_gpr(ctx, reg::v0, f < count ? start + f : start + count - 1);
            sw(rdram, gpr(ctx, reg::a1), pointer + 4);
        });
        Harness h;
        plant_sine_table(h);
        h.rdram.write_words(pelbo + 0x3C, {anim});
        // The top bit is set so that the returned flags show their sign extension to 0xFFFFFFF2.
        h.rdram.plant_table<uint16_t>(anim, {0xFFF2});
        h.rdram.write_words(anim + 0x0C, {index_table & 0x7FFFFFFF, value_table & 0x7FFFFFFF});
        h.rdram.plant_table<uint16_t>(index_table, {10, 0, 2, 20, 1, 30}); // x by frame, y clamped, z fixed
        std::vector<int16_t> values(40, 0);
        values[3] = 40;
        values[21] = -22;
        values[30] = 81;
        h.rdram.plant_table<int16_t>(value_table, std::span<const int16_t>(values));
        h.sets({reg::v0}).args({pelbo, c.angle, out}).call(func_80250E54, {{out, 6}});
        EXPECT_EQ(h.v0(), 0xFFFFFFF2u);
        EXPECT_EQ(frame.calls()[0].a[0], pelbo + 0x38);
        EXPECT_EQ(frame.calls()[0].a[1], 0u);
        ASSERT_EQ(resolve.calls().size(), 2u);
        EXPECT_EQ(resolve.calls()[0].a[0], value_table & 0x7FFFFFFF);
        EXPECT_EQ(resolve.calls()[1].a[0], index_table & 0x7FFFFFFF);
        EXPECT_EQ(index.calls().size(), 3u);
        // The turn is x = dx cos + dz sin and z = dz cos - dx sin; at 0x4000 that gives 20.25, cut
        // to 20, and -10. The y value takes no part in it.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(out + 0)), c.x) << c.angle;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(out + 2)), -5);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(out + 4)), c.z) << c.angle;
    }
}

TEST(Group13_106, GroundSoundsAndTheirParticles) {
    struct Case {
        uint32_t ground, sound, selector, flags;
        uint32_t particles, played;
    };
    // The ground word is added to the sound id: 0x24008081 + 0x20000 = 0x24028081. Ids with 0x43
    // or 0x1F already in bits 16 to 23 are played unchanged, and so is the one in the case with
    // flags 4.
    const Case cases[] = {
        {0x20000, 0x24008081, 1, 0, 0x1000, 0x24028081}, {0x20000, 0x24008081, 0, 0, 0x100, 0x24028081},
        {0x70000, 0x24008081, 0, 0, 0x8000, 0x24078081}, {0x50000, 0x24008081, 0, 4, 0x4000, 0x24008081},
        {0x30000, 0x04438081, 0, 0, 0, 0x04438081},      {0x30000, 0x241F8081, 0, 0, 0, 0x241F8081},
        {0x30000, 0x24008081, 0, 0, 0, 0x24038081},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031EB00> sound;
        Harness h;
        h.rdram.write_words(m + 0x04, {c.flags, 0x1, 0, 0, c.ground});
        h.rdram.write_words(m + 0x88, {pelbo});
        h.args({m, c.sound, c.selector}).call(func_80251310, {{m + 0x08, 4}});
        // The planted 0x1 must survive, so particle bits are ORed in, not stored over the word.
        EXPECT_EQ(h.rdram.word(m + 0x08), 0x1 | c.particles);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], c.played) << std::hex << c.sound << " on " << c.ground;
        EXPECT_EQ(sound.calls()[0].a[1], pelbo + 0x54);
    }
}

TEST(Group13_106, GroundSoundOnceUntilItsFlagIsCleared) {
    Fake<fn::func_80251310> sound;
    Harness h;
    h.rdram.write_words(m + 0x04, {0x4});
    h.args({m, 0x24008081, 1}).call(func_80251444, {{m + 0x04, 4}});
    // The first call left 0x10000 in the flags word beside the planted 0x4, so this one plays
    // nothing.
    h.args({m, 0x24008081, 1}).call(func_80251444, {{m + 0x04, 4}});
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ((std::array<uint32_t, 3>{sound.calls()[0].a[0], sound.calls()[0].a[1], sound.calls()[0].a[2]}),
              (std::array<uint32_t, 3>{m, 0x24008081, 1}));
    EXPECT_EQ(h.rdram.word(m + 0x04), 0x10004u);
}

TEST(Group13_106, SlopeLimitsByGroundClass) {
    constexpr uint32_t floor = 0x80304000, area = 0x80305000;
    struct Case {
        uint16_t mode;
        int32_t ground_class;
        float normal_y;
        uint32_t too_steep, steep;
    };
    // Limits: mode 6 (0.5 / 0.6), class 19 (0.7 / 0.75), 20 (0.8 / 0.85), 21 (0.0 / 0.9), other (0.3 / 0.35).
    const Case cases[] = {
        {6, 0, 0.45f, 1, 1},  {6, 19, 0.55f, 1, 1}, {0, 19, 0.7f, 1, 1},  {0, 19, 0.72f, 0, 1}, {0, 20, 0.8f, 1, 1},
        {0, 21, 0.0f, 1, 1},  {0, 21, 0.5f, 0, 1},  {0, 21, 0.95f, 0, 0}, {0, 2, 0.3f, 1, 1},   {0, 2, 0.34f, 0, 1},
        {0x0F, 2, 0.4f, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool second : {false, true}) {
            Fake<fn::func_8025177C> ground_class([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.ground_class); });
            Harness h;
            // Lower limits for mode 6, class 19, class 20 and other ground, then the upper limits
            // in the same order, then 0.9 for class 21, whose lower limit 0.0 has no entry.
            h.rdram.plant_table<float>(0x803365A0, {0.5f, 0.7f, 0.8f, 0.3f, 0.6f, 0.75f, 0.85f, 0.35f, 0.9f});
            h.rdram.write_words(m + 0x68, {floor});
            h.rdram.write_words(m + 0x90, {area});
            h.rdram.plant_table<uint16_t>(area + 2, {c.mode});
            h.rdram.write_f32(floor + 0x20, c.normal_y);
            h.sets({reg::v0}).args({m}).call(second ? func_80251CFC : func_80251BD4);
            EXPECT_EQ(h.v0(), second ? c.steep : c.too_steep) << c.mode << " " << c.ground_class << " " << c.normal_y;
        }
    }
}

TEST(Group13_106, GroundHeightAhead) {
    Fake<fn::func_80381900> height([](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a3), 0x80306000);
        set_f32(ctx, 0, -123.5f);
    });
    Harness h;
    plant_sine_table(h);
    // 0x3000 plus the argument 0x1000 is 0x4000, where sine is 1 and cosine 0, so the distance of
    // 50 goes wholly into x. The search height is the planted y of 200 plus 100.
    h.rdram.plant_table<int16_t>(m + 0x2E, {0x3000});
    h.rdram.plant_table<float>(m + 0x3C, {100, 200, 300});
    h.sets_float({0}).args({m, 0x1000, f32_to_bits(50.0f)}).call(func_80251F24);
    EXPECT_EQ(h.f0(), -123.5f);
    ASSERT_EQ(height.calls().size(), 1u);
    const auto& call = height.calls()[0];
    EXPECT_NEAR(call.f12, 150.0f, 1e-4); // a quarter turn: x + 50
    EXPECT_EQ(call.f14, 300.0f);
    EXPECT_NEAR(bits_to_f32(call.a[2]), 300.0f, 1e-4);
    // The ground found must be written to a temporary on the stack, not into the block at m.
    EXPECT_GE(call.a[3], call.sp);
    EXPECT_LT(call.a[3], gvda::testing::stack_top);
}
