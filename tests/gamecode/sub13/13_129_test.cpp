// Height, offset and mode routines of the follow record.
#include "follow_fakes.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

namespace {

// Heights are kept as floats at fixed addresses. Each test plants those its routine reads.
constexpr uint32_t base_height = 0x8033C5EC;
constexpr uint32_t water_top = 0x8033C5FC;
constexpr uint32_t extra_height = 0x8033C6C0;

// func_8028C8F0: X+0x14 to the goal, or stepped toward it while bit 0x1
// of the follow flags is set.
void height_step(uint8_t* rdram, velkor_context* ctx) {
    // The record comes in a0, goal and step as float bits in a1 and a2. The min and max stop the
    // step at the goal: from 450 by 20 the result is 470 toward 500, and 430 toward 425.
    const uint32_t rec = gpr(ctx, reg::a0);
    const float goal = bits_to_f32(gpr(ctx, reg::a1)), step = bits_to_f32(gpr(ctx, reg::a2));
    float y = rf(rdram, rec + 0x14);
    if ((lhu(rdram, flags) & 1) == 0) {
        y = goal;
    } else if (y < goal) {
        y = std::min(y + step, goal);
    } else {
        y = std::max(y - step, goal);
    }
    wf(rdram, rec + 0x14, y);
}

} // namespace

// A known mode makes one shake call with fixed numbers plus the caller's position, and for modes 1
// to 3 also a burst call. Modes 0 and 5 do neither.
TEST(Group13_129, PresetShakes) {
    struct Case {
        uint32_t mode;
        std::array<uint32_t, 4> args;
        uint32_t kind; // 0: no second call
    };
    // The burst kind is not the mode: 1, 2, 3 give 1, 3, 4. Mode 0x10004 shakes without a burst.
    const Case cases[] = {{1, {128, 8, 0x4000, 0x457A0000}, 1}, {2, {192, 8, 0x4000, 0x45BB8000}, 3},
                          {3, {256, 8, 0x3000, 0x45FA0000}, 4}, {0x10004, {40, 8, 0x4000, 0x44FA0000}, 0},
                          {0, {}, 0},                           {5, {}, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_8028B068> shake;
        Fake<fn::func_8029AC30> burst;
        Harness h;
        h.args({c.mode, f32_to_bits(1.0f), f32_to_bits(2.0f), f32_to_bits(3.0f)}).call(func_8027F9F0);
        // Rows for unknown modes leave the arguments at zero, so a nonzero first argument marks a
        // known mode.
        const bool known = c.args[0] != 0;
        ASSERT_EQ(shake.calls().size(), known ? 1u : 0u) << c.mode;
        if (known) {
            EXPECT_EQ(shake.calls()[0].a, c.args);
            // The position follows as the fifth to seventh argument and therefore lies on the
            // stack.
            EXPECT_EQ(shake.calls()[0].stack_words<3>(),
                      (std::array<uint32_t, 3>{f32_to_bits(1.0f), f32_to_bits(2.0f), f32_to_bits(3.0f)}));
        }
        ASSERT_EQ(burst.calls().size(), c.kind != 0 ? 1u : 0u);
        if (c.kind != 0) {
            EXPECT_EQ(burst.calls()[0].a,
                      (std::array<uint32_t, 4>{c.kind, f32_to_bits(1.0f), f32_to_bits(2.0f), f32_to_bits(3.0f)}));
        }
    }
}

TEST(Group13_129, ClampedOffsets) {
    // The two outputs are neighbours, so the single 8-byte range in the call covers both.
    constexpr uint32_t out1 = 0x80320000, out2 = 0x80320004;
    const uint32_t platform = object_at(5);
    struct Case {
        uint32_t state;
        float floor;              // what func_80381BA0 answers
        float gain1, limit1, gain2, limit2;
        float platform_y;         // +0xA4; the platform's +0x1FC is 100, the scale 0.5
        float o1, o2;
        size_t floor_calls;
    };
    // Base height 50, P's y 20.
    const Case cases[] = {
        {0, 60, 1, 200, 2, 200, 0, 40, 80, 1},                // the floor is higher
        {0, 40, 1, 200, 2, 200, 0, 30, 60, 1},                // the base is higher
        {0x4000, 999, 1, 200, 2, 200, 0, 30, 60, 0},          // no floor query
        {0x4000, 0, 10, 200, 20, 200, 0, 200, 200, 0},        // 300 and 600 clamped
        {0x4000, 0, -10, 200, 1, 20, 0, -200, 20, 0},
        {0x4000, 0, 1, -10, 1, 200, 0, 10, 30, 0},            // a negative limit: both clamps fire
        {0x104000, 0, 50, 200, 50, 200, 50, 1200, 200, 0},     // base >= platform y, 20 < 100 x 0.5 + 50
        {0x104000, 0, 50, 200, 50, 200, 50.5f, 200, 200, 0},   // base below the platform
        {0x104000, 0, 50, 200, 50, 200, -30, 200, 200, 0},     // 20 is not below 100 x 0.5 - 30
    };
    for (const Case& c : cases) {
        // The floor height is a float result, returned in f0.
        Fake<fn::func_80381BA0> floor([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); });
        Follow h;
        h.rdram.write_words(p, {c.state});
        h.point(p + 4, 7.0f, 20.0f, 9.0f);
        h.rdram.write_f32(base_height, 50.0f);
        h.rdram.write_words(0x8033B1F0, {platform});
        h.rdram.write_f32(platform + 0xA4, c.platform_y);
        h.rdram.write_f32(platform + 0x1FC, 100.0f);
        h.rdram.write_f32(0x80337148, 0.5f);
        // Four arguments fit in registers; the second gain and limit go on the stack.
        h.args({out1, f32_to_bits(c.gain1), f32_to_bits(c.limit1), out2})
            .stack_args({f32_to_bits(c.gain2), f32_to_bits(c.limit2)})
            .call(func_8027FC18, {{out1, 8}});
        EXPECT_EQ(h.rdram.f32(out1), c.o1) << std::hex << c.state << " " << c.gain1 << " " << c.platform_y;
        EXPECT_EQ(h.rdram.f32(out2), c.o2);
        ASSERT_EQ(floor.calls().size(), c.floor_calls);
        if (c.floor_calls != 0) {
            // The floor is asked for at P's x and z.
            EXPECT_EQ(floor.calls()[0].f12, 7.0f);
            EXPECT_EQ(floor.calls()[0].f14, 9.0f);
        }
    }
}

// Checks the branch taken with state bit 0x200000, where the goal is worked out from the water top
// and the base height and not taken from the argument.
TEST(Group13_129, HeightUnderWater) {
    struct Case {
        float a, b, py, goal;
    };
    // goal = 0.25 x (a - b) + b with b raised to a - 400, then at least P's y - 400.
    const Case cases[] = {{1000, 800, 700, 850}, {1000, 0, 700, 700}, {1000, 800, 1500, 1100}};
    for (const Case& c : cases) {
        Fake<fn::func_80381264> ceiling([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 5000.0f); });
        Fake<fn::func_80381900> ground;
        // Records the call without moving anything, so X+0x14 keeps its 2.0 below.
        Fake<fn::func_8028C8F0> step;
        Follow h;
        h.rdram.write_words(p, {0x200000});
        h.point(p + 4, 0, c.py, 0);
        h.point(x + 0x10, 1.0f, 2.0f, 3.0f);
        h.rdram.write_f32(water_top, c.a);
        h.rdram.write_f32(base_height, c.b);
        h.rdram.write_f32(extra_height, 300.0f);
        h.rdram.write_f32(0x8033714C, 0.25f);
        // The goal of -1 passed in must have no effect on the height handed to the step.
        h.args({x, f32_to_bits(-1.0f)}).call(func_8027FFF8);
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(step.calls().back().a[0], x);
        EXPECT_EQ(bits_to_f32(step.calls().back().a[1]), c.goal) << c.a << " " << c.b << " " << c.py;
        EXPECT_EQ(bits_to_f32(step.calls().back().a[2]), 5.0f);
        // The ground is not queried in this branch, and the step is 5 where the branch above the
        // ground uses 20.
        EXPECT_TRUE(ground.calls().empty());
        EXPECT_EQ(h.rdram.f32(x + 0x14), 2.0f);
        ASSERT_EQ(ceiling.calls().size(), 1u);
        EXPECT_EQ(ceiling.calls()[0].f12, 1.0f);
        EXPECT_EQ(ceiling.calls()[0].f14, 250.0f);
        EXPECT_EQ(ceiling.calls()[0].a[2], f32_to_bits(3.0f));
    }
}

// Goes through the other branch: the goal is raised to 125 above the higher of ground and base,
// the step is applied, and then a ceiling may pull the height down to 125 below itself.
TEST(Group13_129, HeightAboveTheGround) {
    struct Case {
        uint32_t state;
        float goal, ground, y, ceiling, water;
        float step_goal, y_after;
        uint16_t gradual = 0; // bit 0 of the flags: the step moves by 20
    };
    // Base height 100; no-ceiling marker 20000, no-water marker -11000.
    const Case cases[] = {
        {0, 500, 300, 450, 20000, -11000, 500, 500},       // goal above the ground: X+0x14 to the goal (no flag bit)
        {0, 200, 300, 450, 20000, -11000, 425, 425},       // raised to ground + 125
        {0, 200, -100, 450, 20000, -11000, 225, 225},      // raised to base + 125
        {0x0002033B, 500, 300, 2000, 20000, -11000, 500, 500},
        {0, 500, 300, 450, 400, -11000, 500, 275},         // a ceiling at 400: 275 < 500 and above 225
        {0, 500, 300, 450, 300, -11000, 500, 500},         // 175 is not above 225
        {0, 500, 300, 450, 300, 250, 500, 175},            // but the water top 250 lies above it
        {0, 500, 300, 450, 300, -11000.0f, 500, 500},
        {0, 425, 300, 450, 20000, -11000, 425, 430, 1},    // a goal at ground + 125 is not raised: X+0x14 kept
        {0, 500, 300, 450, 350, -11000, 500, 470, 1},      // 225 is not above base + 125
        {0, 500, 300, 450, 300, 175, 500, 470, 1},         // a water top at 175 is not above 175
    };
    for (const Case& c : cases) {
        Fake<fn::func_80381264> ceiling([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.ceiling); });
        Fake<fn::func_80381900> ground([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.ground); });
        // This one really moves X+0x14, because the ceiling test works on the height after the
        // step.
        Fake<fn::func_8028C8F0> step(height_step);
        Follow h;
        h.rdram.write_words(p, {c.state});
        h.point(x + 0x10, 1.0f, c.y, 3.0f);
        h.rdram.write_f32(base_height, 100.0f);
        h.rdram.write_f32(water_top, c.water);
        // -11000 equals the marker planted at 0x80337154 and stands for no water; 20000 likewise
        // for no ceiling.
        h.rdram.write_f32(0x80337150, 20000.0f);
        h.rdram.write_f32(0x80337154, -11000.0f);
        h.rdram.plant_table<uint16_t>(flags, {c.gradual});
        h.args({x, f32_to_bits(c.goal)}).call(func_8027FFF8, {{x + 0x14, 4}});
        ASSERT_EQ(ground.calls().size(), 1u);
        EXPECT_EQ(ground.calls()[0].f12, 1.0f);
        // The ground query starts 100 above the current height, for example at 550 for y = 450.
        EXPECT_EQ(ground.calls()[0].f14, c.y + 100.0f);
        EXPECT_EQ(ground.calls()[0].a[2], f32_to_bits(3.0f));
        EXPECT_EQ(ground.calls()[0].a[3], ceiling.calls()[0].a[3]); // the same stack word
        // A word of its own frame: aligned, above the callee's home area, under the caller's sp.
        EXPECT_EQ(ground.calls()[0].a[3] % 4, 0u);
        EXPECT_GE(ground.calls()[0].a[3], ground.calls()[0].sp + 0x10);
        EXPECT_LE(ground.calls()[0].a[3] + 4, gvda::testing::stack_top);
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(bits_to_f32(step.calls()[0].a[1]), c.step_goal) << c.goal << " " << c.ground << " " << c.ceiling;
        EXPECT_EQ(bits_to_f32(step.calls()[0].a[2]), 20.0f);
        EXPECT_EQ(h.rdram.f32(x + 0x14), c.y_after);
    }
    // A distant height snaps only in the three listed states, beyond 1000.
    for (auto [state, y, snapped] : {std::tuple{0x0002033Au, 1501.0f, true}, {0x0002033Cu, 1501.0f, true},
                                     {0x0002033Bu, 1500.0f, false}, {0x0002033Du, 1501.0f, false}}) {
        Fake<fn::func_80381264> ceiling([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 20000.0f); });
        Fake<fn::func_80381900> ground([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.0f); });
        // Without a body the step moves nothing, so a change in X+0x14 can only come from the
        // snap. With goal 500, a height of 1501 is 1001 away and snaps; 1500 is exactly 1000 away
        // and does not.
        Fake<fn::func_8028C8F0> step;
        Follow h;
        h.rdram.write_words(p, {state});
        h.point(x + 0x10, 1.0f, y, 3.0f);
        h.rdram.write_f32(0x80337150, 20000.0f);
        h.args({x, f32_to_bits(500.0f)}).call(func_8027FFF8, {{x + 0x14, 4}});
        EXPECT_EQ(h.rdram.f32(x + 0x14), snapped ? 500.0f : y) << std::hex << state;
    }
}

// Follows a vector through three turns: into the followed yaw and back, to find which side to lean
// to, then with the smoothed offset to move X's first point.
TEST(Group13_129, SidewaysShift) {
    struct Case {
        uint32_t state;
        uint16_t flags;
        float target; // what the smoothed offset is eased toward
    };
    // V = (6, -7.3, 8); turned there and back, V.x = 6 or -6. No byte of y is zero, so a
    // copy that misses one of its bytes shows.
    const Case cases[] = {{0, 0, 6}, {0x03000888, 0, -6}, {0x00100000, 0, -6}, {0x00100345, 0, 6}, {0x03000888, 0x40, 0}};
    for (const Case& c : cases) {
        Vectors vectors;
        Orbits orbits;
        orbits.d = 1000.0f;
        orbits.yaw = 0x4000;
        std::vector<std::array<float, 3>> turned_in;
        Fake<fn::func_8028AD4C> turn([&](uint8_t* rdram, velkor_context* ctx) {
            // Input is read in full before the output is written, so both may be the same vector.
            // Turning by 0x4000 takes (x, y, z) to (z, y, -x).
            const uint32_t o = gpr(ctx, reg::a0), in = gpr(ctx, reg::a1);
            const uint16_t a = static_cast<uint16_t>(gpr(ctx, reg::a2));
            const float lx = rf(rdram, in), ly = rf(rdram, in + 4), lz = rf(rdram, in + 8);
            turned_in.push_back({lx, ly, lz});
            // The angle's upper 12 bits index the sine table. The cosine is read 0x1000 bytes
            // further on, that is 1024 entries or a quarter turn ahead.
            const float s = lwc1(rdram, 0x80386000 + 4 * (a >> 4)), co = lwc1(rdram, 0x80387000 + 4 * (a >> 4));
            wf(rdram, o, s * lz + lx * co);
            wf(rdram, o + 4, ly);
            wf(rdram, o + 8, co * lz - lx * s);
        });
        Fake<fn::func_802893F4> ease(approach_f32);
        Follow h;
        plant_sine_table(h);
        // Overwrites one entry after the table is planted, so the order matters. 0x300 / 4 = 0xC0
        // is the entry for angle 0x0C00, and an exact 0.5 makes V.z exactly 1000 x 0.5 = 500.
        h.rdram.write_f32(0x80386300, 0.5f);
        h.rdram.write_words(p, {c.state});
        h.rdram.plant_table<int16_t>(p + 0x12, {0x4000});
        h.rdram.plant_table<uint16_t>(flags, {c.flags});
        h.rdram.plant_table<float>(0x8032DFF0, {6.0f, -7.3f, 8.0f});
        h.rdram.write_f32(0x8033C77C, 2.0f);
        h.point(x + 4, 100.0f, 200.0f, 300.0f);
        h.args({x}).call(func_802804F4, {{0x8033C77C, 4}, {x + 4, 12}});
        ASSERT_EQ(orbits.measure.calls().size(), 1u);
        EXPECT_EQ(orbits.measure.calls()[0].a[0], x + 0x10);
        EXPECT_EQ(orbits.measure.calls()[0].a[1], p + 4);
        ASSERT_EQ(turn.calls().size(), 3u);
        // The planted z of 8 does not reach the first turn; the distance times the sine takes its
        // place.
        EXPECT_EQ(turned_in[0], v3(6.0f, -7.3f, 500.0f)); // V.z = d x sine(0x0C00)
        EXPECT_EQ(static_cast<int16_t>(turn.calls()[0].a[2]), 0x4000);
        // The second turn undoes the first, since both yaws are 0x4000 here.
        EXPECT_EQ(static_cast<int16_t>(turn.calls()[1].a[2]), -0x4000);
        EXPECT_EQ(static_cast<int16_t>(turn.calls()[2].a[2]), 0x4000);
        EXPECT_EQ(turned_in[2][2], 0.0f);
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(ease.calls()[0].a[0], 0x8033C77Cu);
        EXPECT_NEAR(bits_to_f32(ease.calls()[0].a[1]), c.target, 1e-3) << std::hex << c.state;
        EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(0.025f));
        const float smoothed = h.rdram.f32(0x8033C77C);
        // One easing step from 2: toward 6 it gives 2.1, toward -6 it gives 1.8, toward 0 it gives
        // 1.95.
        EXPECT_NEAR(smoothed, 2.0f + 0.025f * (c.target - 2.0f), 1e-4);
        EXPECT_EQ(turned_in[2][0], smoothed);
        // The last turn by 0x4000 maps (s, y, 0) to (0, y, -s), added to X's first point.
        ASSERT_EQ(vectors.add.calls().size(), 1u);
        EXPECT_EQ(vectors.add.calls()[0].a[0], x + 4);
        EXPECT_NEAR(h.rdram.f32(x + 4), 100.0f, 1e-3);
        EXPECT_NEAR(h.rdram.f32(x + 8), 192.7f, 1e-3);
        // With a smoothed offset of 2.1 this is 297.9. The y line above it is 200 - 7.3.
        EXPECT_NEAR(h.rdram.f32(x + 12), 300.0f - smoothed, 1e-3);
    }
}

// Checks how the yaw is put together and which numbers reach the placement call; the helpers
// return fixed values so each sum can be followed.
TEST(Group13_129, FollowYawAndPlacement) {
    Fake<fn::func_8037A9A8> atan([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x1000); });
    // The upper half is there to be dropped: only 0x7777 may arrive at the placement.
    Fake<fn::func_80280368> sample([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x00017777); });
    Fake<fn::func_8027FC18> offsets([](uint8_t* rdram, velkor_context* ctx) {
        wf(rdram, gpr(ctx, reg::a0), 10.0f);
        wf(rdram, gpr(ctx, reg::a3), 20.0f);
    });
    Fake<fn::func_8027FE20> place;
    Follow h;
    // With X's pair at +0x28 being (40, 20), the differences are 100 - 40 = 60 and 50 - 20 = 30.
    h.point(p + 4, 100.0f, 0.0f, 50.0f);
    h.rdram.plant_table<float>(x + 0x28, {40.0f, 20.0f});
    h.rdram.plant_table<int16_t>(0x8033C772, {0x2000});
    h.rdram.plant_table<int16_t>(0x8033C75E, {-300});
    h.rdram.write_words(0x8033717C, {0x3F000000});
    h.args({x, 0xAAAA0001, 0xAAAA0002}).sets({reg::v0}).call(func_802816A0, {{0x8033C75A, 2}});
    ASSERT_EQ(atan.calls().size(), 1u);
    EXPECT_EQ(atan.calls()[0].f12, 30.0f); // dz
    EXPECT_EQ(atan.calls()[0].f14, 60.0f); // dx
    // The sum 0xB000 is negative as a signed halfword, so v0 holds it sign-extended, 0xFFFFB000.
    const int16_t yaw = static_cast<int16_t>(0x1000 + 0x2000 + 0x8000);
    EXPECT_EQ(h.v0(), static_cast<uint32_t>(yaw));
    ASSERT_EQ(sample.calls().size(), 1u);
    EXPECT_EQ(sample.calls()[0].a[0], static_cast<uint32_t>(yaw));
    // The angle is stored as the arctangent gave it, before the two additions.
    EXPECT_EQ(h.rdram.half(0x8033C75A), 0x1000u);
    ASSERT_EQ(offsets.calls().size(), 1u);
    const auto& o = offsets.calls()[0];
    EXPECT_EQ(o.a[1], f32_to_bits(1.0f));
    EXPECT_EQ(o.a[2], f32_to_bits(200.0f));
    EXPECT_EQ(o.stack_words<2>(), (std::array<uint32_t, 2>{0x3F000000, f32_to_bits(200.0f)}));
    ASSERT_EQ(place.calls().size(), 1u);
    const auto& c = place.calls()[0];
    // The two offsets each arrive with 125 added: 10 and 20 become 135 and 145.
    EXPECT_EQ(c.a, (std::array<uint32_t, 4>{0xAAAA0001, 0xAAAA0002, f32_to_bits(135.0f), f32_to_bits(145.0f)}));
    // 1000 plus the planted -300.
    EXPECT_EQ(bits_to_f32(c.stack[0]), 700.0f);
    EXPECT_EQ(static_cast<int16_t>(c.stack[1]), 0x7777);
    EXPECT_EQ(static_cast<int16_t>(c.stack[2]), yaw);
}

// Two short mode routines, each in its own block so that its fakes are gone before the next
// begins. The order of the inner calls is part of the check.
TEST(Group13_129, ModeSteps) {
    {
        Fake<fn::func_8028B9C4> buttons;
        Fake<fn::func_8029AB94> preset;
        // Only the low half of the result is kept, 0x8123, in the halfword at X+0x3A.
        Fake<fn::func_80281904> mode([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFF8123); });
        Fake<fn::func_8028976C> ease;
        Follow h;
        h.args({x}).call(func_80282C7C, {{x + 0x3A, 2}});
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8028B9C4, fn::func_8029AB94, fn::func_80281904, fn::func_8028976C}));
        EXPECT_EQ(buttons.calls()[0].a[0], x);
        EXPECT_EQ(buttons.calls()[0].a[1], 0u);
        EXPECT_EQ(preset.calls()[0].a[0], 2u);
        EXPECT_EQ(a3(mode.calls()[0]), (std::array<uint32_t, 3>{x, x + 4, x + 0x10}));
        EXPECT_EQ(h.rdram.half(x + 0x3A), 0x8123u);
        EXPECT_EQ(ease.calls()[0].a[1], 0u);
        EXPECT_EQ(ease.calls()[0].a[2], 1024u);
        // The eased value is a temporary, so its address must lie between the stack pointer at the
        // call and the top of the stack.
        EXPECT_LT(ease.calls()[0].a[0], gvda::testing::stack_top); // a slot of its own frame
        EXPECT_GE(ease.calls()[0].a[0], ease.calls()[0].sp);
    }
    {
        Fake<fn::func_8029AB94> preset;
        Fake<fn::func_80283AF8> mode([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x4567); });
        Fake<fn::func_802804F4> shift;
        Follow h;
        h.args({x}).call(func_80284CB8, {{x + 0x3A, 2}});
        // The sideways shift comes last, after the mode routine has run.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8029AB94, fn::func_80283AF8, fn::func_802804F4}));
        EXPECT_EQ(preset.calls()[0].a[0], 2u);
        EXPECT_EQ(mode.calls()[0].a[0], x);
        EXPECT_EQ(h.rdram.half(x + 0x3A), 0x4567u);
        EXPECT_EQ(shift.calls()[0].a[0], x);
    }
}
