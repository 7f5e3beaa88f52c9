// Falling and homing objects and spawn bursts.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Slot 3 of a table of 0x260-byte objects. The object tests let a call change just this one slot.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 3;
uint32_t bits(float f) { return f32_to_bits(f); }

// Removal only clears the halfword at +0x74, so the object's other fields remain readable for the
// checks after the call.
void remove_body(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }

// Makes the object current, with flags 0x1232, a nonzero halfword at +0x74, x = 31 and z = -47.
// The word at +0xD4 is a marker that shows whether the first-frame step replaced it.
void plant_object(Harness& h) {
    h.rdram.write_words(current_object, {obj});
    h.rdram.write(obj + 2, {0x12, 0x32});
    h.rdram.write(obj + 0x74, {0, 1});
    h.rdram.write_f32(obj + 0xA0, 31.0f);
    h.rdram.write_f32(obj + 0xA8, -47.0f);
    h.rdram.write_words(obj + 0xD4, {0x0BADF00D});
}
} // namespace

// The speed drops by 4 first and the height then moves by the new speed: from 100 with speed 2,
// the speed becomes -2 and the height 98. Landing and the time limit both need a negative speed,
// while a floor below the lowest height removes the object whatever its speed.
TEST(Group13_160, FallingObject) {
    struct Case {
        int32_t timer;
        uint32_t found;
        float speed, y, floor, lowest;
        bool flag_step, lands;
        int removals;
        uint16_t flags;
    };
    const Case cases[] = {
        {0, 1, 10.0f, 100.0f, 500.0f, -1000.0f, true, false, 0, 0x1232},  // rising: step 4 never removes
        {0, 0, 10.0f, 100.0f, 0.0f, -1000.0f, true, false, 0, 0x1236},
        {1, 0, 2.0f, 100.0f, 98.5f, -1000.0f, false, true, 1, 0x1232},    // lands: floor above the new height
        {1, 0, 2.0f, 100.0f, 98.0f, -1000.0f, false, false, 0, 0x1232},   // floor equal to the new height
        {21, 0, 2.0f, 100.0f, 50.0f, -1000.0f, false, false, 1, 0x1232},  // falling past its time
        {20, 0, 2.0f, 100.0f, 50.0f, -1000.0f, false, false, 0, 0x1232},
        {20, 0, 4.0f, 100.0f, 50.0f, -1000.0f, false, false, 0, 0x1232},  // speed 0 after the step
        {20, 0, 4.0f, 100.0f, 150.0f, -1000.0f, false, false, 0, 0x1232}, // speed 0 over a higher floor: no landing
        {3, 0, 10.0f, 100.0f, -1001.0f, -1000.0f, false, false, 1, 0x1232}, // below the lowest height
        {3, 0, 10.0f, 100.0f, -1000.0f, -1000.0f, false, false, 0, 0x1232},
        {30, 0, 1.0f, 100.0f, -1001.0f, -1000.0f, false, false, 2, 0x1232},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80381BA0> floor([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); });
        Fake<fn::func_802A4F04> lookup([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.found); });
        Fake<fn::func_80383BB0> random([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xBEEF); });
        Fake<fn::func_8029EE24> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80350000); });
        Fake<fn::func_802A0568> remove(remove_body);
        Harness h;
        plant_object(h);
        h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(c.timer)});
        h.rdram.write_f32(obj + 0xB0, c.speed);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(0x80337DD8, c.lowest);
        h.call(func_802C7B14, {{obj, 0x260}});
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 31.0f);
        EXPECT_EQ(floor.calls()[0].f14, -47.0f);
        ASSERT_EQ(lookup.calls().size(), c.flag_step ? 1u : 0u);
        ASSERT_EQ(random.calls().size(), c.flag_step ? 1u : 0u);
        if (c.flag_step) {
            EXPECT_EQ(lookup.calls()[0].a[0], 185u);
            EXPECT_EQ(h.rdram.word(obj + 0xD4), 0xBEEFu);
        } else {
            EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x0BADF00Du);
        }
        EXPECT_EQ(h.rdram.half(obj + 2), c.flags) << c.timer;
        // The speed and height checks hold for removed objects as well, since the move comes
        // before the tests that remove.
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.speed - 4.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y + (c.speed - 4.0f));
        // Only landing spawns something in the object's place; removal by time or by a low floor
        // leaves nothing behind.
        ASSERT_EQ(spawn.calls().size(), c.lands ? 1u : 0u) << c.timer << " " << c.floor;
        if (c.lands) {
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{0, bits(1.0f), obj, 165}));
            EXPECT_EQ(spawn.calls()[0].stack[0], 0x13002C7Cu);
        }
        ASSERT_EQ(remove.calls().size(), static_cast<size_t>(c.removals)) << c.timer << " " << c.floor;
        for (const auto& call : remove.calls()) {
            EXPECT_EQ(call.a[0], obj);
        }
    }
}

// On the first frame the object looks up its target, scatters its position and sets its speeds and
// angle. On each frame it then moves, and is removed when nearer than 300 to the target or when
// its timer is above 15.
TEST(Group13_160, HomingObject) {
    constexpr uint32_t target = 0x8033D488 + 0x260 * 9;
    struct Case {
        int32_t timer;
        bool has_target;
        float tx, tz;
        int removals;
        bool off;
    };
    // The object stands at (31, -47); 300 away is (31 + 180, -47 + 240).
    const Case cases[] = {
        {0, true, 211.0f, 193.0f, 0, false},  // exactly 300
        {0, true, 210.0f, 193.0f, 1, true},   // just inside
        {5, false, 0.0f, 0.0f, 0, false},     // no target: no distance test
        {16, false, 0.0f, 0.0f, 1, false},    // past its time
        {15, true, 1000.0f, 1000.0f, 0, false},
        {16, true, 31.0f, -47.0f, 2, true},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A34A4> parameters;
        Fake<fn::func_8029F95C> find([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.has_target ? target : 0); });
        // Scatter: each coordinate += r * range - range * 0.5, r = 0.625, 0.25, 0.375 in turn.
        Fake<fn::func_802A2FC0> scatter([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t o = gpr(ctx, reg::a0);
            const float range = bits_to_f32(gpr(ctx, reg::a1));
            const float r[] = {0.625f, 0.25f, 0.375f};
            for (uint32_t i = 0; i < 3; ++i) {
                swc1(rdram, o + 0xA0 + 4 * i, lwc1(rdram, o + 0xA0 + 4 * i) + (r[i] * range - range * 0.5f));
            }
        });
        Fake<fn::func_802A2F14> spread([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -10.5f); });
        // One movement step: velocity from the forward speed along the angle at +0xCA, then the move.
        Fake<fn::func_802A2644> step([](uint8_t* rdram, velkor_context*) {
            // The halfword at +0xCA is the low half of the angle word at +0xC8. Both angles used
            // here, 0 and 10, shift down to index 0, so the same table slot serves the first frame
            // and later ones.
            const uint32_t idx = lhu(rdram, obj + 0xCA) >> 4;
            const float speed = lwc1(rdram, obj + 0xB8);
            swc1(rdram, obj + 0xAC, speed * lwc1(rdram, 0x80386000 + 4 * idx));
            swc1(rdram, obj + 0xB4, speed * lwc1(rdram, 0x80387000 + 4 * idx));
            swc1(rdram, obj + 0xA0, lwc1(rdram, obj + 0xA0) + lwc1(rdram, obj + 0xAC));
            swc1(rdram, obj + 0xA8, lwc1(rdram, obj + 0xA8) + lwc1(rdram, obj + 0xB4));
        });
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
        Fake<fn::func_802A0568> remove(remove_body);
        Fake<fn::func_802A05B4> off([](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0x9C, 0xFFFFFFFF); });
        Harness h;
        plant_object(h);
        // The whole table comes first because the single slots set below overwrite parts of it;
        // the other way round the chosen sines and cosines would be lost.
        plant_sine_table(h);
        // Exact moves: speed 50 on the first frame (cosine 0.5 at 0x2345), else the planted 8;
        // the step's angle (index 0) moves by (speed / 2, speed / 4).
        h.rdram.write_f32(0x80387000 + 4 * (0x2345 >> 4), 0.5f);
        h.rdram.write_f32(0x80386000, 0.5f);
        h.rdram.write_f32(0x80387000, 0.25f);
        h.rdram.write_f32(obj + 0xB8, 8.0f);
        const bool first_frame = c.timer == 0;
        // First frame: the speed is 0.5 x 100 = 50, so the step adds 25 and 12.5 to the scatter.
        // Later frames use the planted speed 8, which gives 4 and 2.
        const float moved_x = first_frame ? 12.5f + 25.0f : 4.0f, moved_z = first_frame ? -12.5f + 12.5f : 2.0f;
        h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(c.timer)});
        h.rdram.write_words(obj + 0xC4, {0x00002345, 10});
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(-3)});
        // On the first frame the link is left empty so that a target can only come from the
        // lookup; later frames must rely on the stored one.
        h.rdram.write_words(obj + 0xF4, {c.has_target && c.timer != 0 ? target : 0});
        h.rdram.write_words(obj + 0x17C, {7});
        // Targets are given from the object's place after its moves.
        h.rdram.write_f32(target + 0x100, c.tx + moved_x);
        h.rdram.write_f32(target + 0x104, c.tz + moved_z);
        h.call(func_802C7F98, {{obj, 0x260}});
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 31.0f + moved_x);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), -47.0f + moved_z);
        ASSERT_EQ(parameters.calls().size(), 1u);
        EXPECT_EQ(parameters.calls()[0].a[0], obj);
        EXPECT_EQ(parameters.calls()[0].a[1], 0x80330D9Cu);
        // The parameters must be set before anything else happens, on later frames as well as the
        // first.
        EXPECT_EQ(callees().front(), fn::func_802A34A4);
        ASSERT_EQ(step.calls().size(), 1u);
        const bool first = c.timer == 0;
        ASSERT_EQ(find.calls().size(), first ? 1u : 0u);
        ASSERT_EQ(scatter.calls().size(), first ? 1u : 0u);
        ASSERT_EQ(spread.calls().size(), first ? 1u : 0u);
        if (first) {
            EXPECT_EQ(find.calls()[0].a[0], 0x13002E58u);
            EXPECT_EQ(scatter.calls()[0].a[0], obj);
            EXPECT_EQ(scatter.calls()[0].a[1], bits(100.0f));
            EXPECT_EQ(spread.calls()[0].f12, -1500.0f);
            EXPECT_EQ(h.rdram.word(obj + 0xF4), c.has_target ? target : 0u);
            const float s = h.rdram.f32(0x80386000 + 4 * (0x2345 >> 4));
            const float co = h.rdram.f32(0x80387000 + 4 * (0x2345 >> 4));
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), co * 100.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), s * -100.0f);
            // The spread of -10.5 added to the angle 10 gives -0.5, which truncates to 0; rounding
            // down would store -1.
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0u); // trunc(-10.5 + 10) toward zero
            EXPECT_EQ(h.rdram.word(obj + 0x17C), 100u);
        } else {
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 10u);
            EXPECT_EQ(h.rdram.word(obj + 0x17C), 7u);
        }
        // Without a target no root is taken, so the distance test is skipped as a whole and only
        // the timer can remove the object.
        ASSERT_EQ(root.calls().size(), c.has_target ? 1u : 0u);
        if (c.has_target) {
            const float dx = c.tx - 31.0f, dz = c.tz + 47.0f;
            EXPECT_EQ(root.calls()[0].f12, dz * dz + dx * dx);
        }
        ASSERT_EQ(remove.calls().size(), static_cast<size_t>(c.removals)) << c.timer << " " << c.tx;
        EXPECT_EQ(off.calls().size(), c.off ? 1u : 0u);
        // The switch-off goes with the distance test and not with the time limit, and it is the
        // last call made.
        if (c.off) {
            EXPECT_EQ(callees().back(), fn::func_802A05B4);
        }
    }
}

// An odd frame gives three spawns, starting with one of size 0.5 and kind 158; an even frame gives
// two, starting with kind 142 at the given scale. The rest are kind 0 at that scale.
TEST(Group13_160, SpawnBurstByFrameParity) {
    struct Spawn {
        uint32_t size, kind, script;
    };
    const uint32_t scale = bits(1.25f);
    struct Case {
        uint32_t frame;
        std::vector<Spawn> spawns;
    };
    const Case cases[] = {
        {7, {{bits(0.5f), 158, 0x13002E04}, {scale, 0, 0x13002E20}, {scale, 0, 0x13002E20}}},
        {0x12, {{scale, 142, 0x13002E20}, {scale, 0, 0x13002E20}}},
        {0x80000001, {{bits(0.5f), 158, 0x13002E04}, {scale, 0, 0x13002E20}, {scale, 0, 0x13002E20}}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029EFFC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80350000); });
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.args({0x1234ABCD, scale, bits(-1.7f), bits(2.9f)}).stack_args({bits(-3.7f), bits(9.9f)}).call(func_802C81B4);
        ASSERT_EQ(spawn.calls().size(), c.spawns.size());
        for (size_t i = 0; i < c.spawns.size(); ++i) {
            const auto& call = spawn.calls()[i];
            // The coordinates become integers by dropping the fraction: -1.7 gives -1, 2.9 gives 2
            // and -3.7 gives -3. Rounding down would give -2 and -4 for the negative ones.
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{0x1234ABCD, static_cast<uint32_t>(-1), 2, static_cast<uint32_t>(-3)})) << i;
            EXPECT_EQ(call.stack_words<4>(), (std::array<uint32_t, 4>{c.spawns[i].size, obj, c.spawns[i].kind,
                                                                      c.spawns[i].script}))
                << i;
        }
    }
}

TEST(Group13_160, PointStored) {
    Harness h;
    // By the MIPS calling convention the first two floats travel in f12 and f14 and use up the a0
    // and a1 places, so the third one arrives as raw bits in a2.
    h.args({0, 0, bits(-3.5f)}).float_args(1.25f, 2.5f).call(func_802C8B8C, {{0x8033B1AC, 12}});
    EXPECT_EQ(h.rdram.f32(0x8033B1AC), 1.25f);
    EXPECT_EQ(h.rdram.f32(0x8033B1B0), 2.5f);
    EXPECT_EQ(h.rdram.f32(0x8033B1B4), -3.5f);
}
