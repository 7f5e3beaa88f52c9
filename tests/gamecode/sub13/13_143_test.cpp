// Follow value easing and object orbit routines.
#include "follow_fakes.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

namespace {

// The f32 that the follow handlers ease or set. Some checks read it as raw bits, where 0x42340000
// is 45.
constexpr uint32_t value = 0x8033C5A4;
constexpr uint32_t m = 0x8033B170;
constexpr uint32_t area = 0x80320000;
constexpr uint32_t view = 0x80320100;

// Lays out the pointer chain the handlers walk: m + 0x90 leads to area and area + 0x24 to view,
// whose byte 0 is the mode and byte 0x30 the sequence. The action word sits in m itself.
struct Player : Follow {
    Player(uint32_t action, uint8_t view_mode, uint8_t sequence) {
        rdram.write_words(m + 0x0C, {action});
        rdram.write_words(m + 0x90, {area});
        rdram.write_words(area + 0x24, {view});
        rdram.write(view, {view_mode});
        rdram.write(view + 0x30, {sequence});
    }
};

// func_802899CC, as its callers use it.
void bounded(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    // The sign of the step is discarded; the direction comes from the difference alone, so a
    // negative step still moves toward the target.
    const float target = bits_to_f32(gpr(ctx, reg::a1)), step = std::fabs(bits_to_f32(gpr(ctx, reg::a2)));
    float diff = target - rf(rdram, at);
    const bool positive = diff > 0;
    // Here diff becomes the distance left after the step. From 24 toward 30 by 0.2 it goes from 6
    // to 5.8, and 30 - 5.8 is stored. If the step reaches or passes the target the sign test fails
    // and the target itself is stored, which also covers a start on the target.
    diff = positive ? diff - step : diff + step;
    wf(rdram, at, (positive ? diff > 0 : diff < 0) ? target - diff : target);
    // Returns 1 while the target is still ahead and 0 once it is reached.
    returns(ctx, rf(rdram, at) != target);
}

} // namespace

TEST(Group13_143, FollowValueHandlers) {
    {
        Fake<fn::func_802899CC> ease;
        Harness h;
        h.args({m}).call(func_8029A60C);
        h.args({m}).call(func_8029A858);
        ASSERT_EQ(ease.calls().size(), 2u);
        // The last two arguments are float bits: the first handler eases toward 20 by 0.3, the
        // second toward 30 by 1.
        EXPECT_EQ(a3(ease.calls()[0]), (std::array<uint32_t, 3>{value, 0x41A00000, 0x3E99999A}));
        EXPECT_EQ(a3(ease.calls()[1]), (std::array<uint32_t, 3>{value, 0x41F00000, 0x3F800000}));
    }
    {
        Harness h;
        h.args({m}).call(func_8029A64C, {{value, 4}});
        EXPECT_EQ(h.rdram.word(value), 0x42340000u);
        // This handler stores 45 directly, without easing; its a0 ends up in the word at
        // stack_top.
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), m);
    }
    struct Case {
        uint32_t action;
        uint8_t sequence;
        float before;
        // The target and step are what the ease call receives; after is what remains in memory
        // once the handler has finished, which can differ from the eased result.
        float target, step, after;
        uint16_t flags_after;
        uint32_t extra_after;
    };
    // Rows one and two reach target 30 by different action words and keep the flags and the extra
    // word. Row three has neither property, so the target is 45, bit 0x0040 is cleared and the
    // extra word becomes 0. In row four sequence 145 replaces the eased value with 45 after the
    // ease call, which still got 30.
    const Case cases[] = {
        {0x0C400202, 0, 24.0f, 30.0f, 0.2f, 30.0f - (6.0f - 0.2f), 0x0041, 7},
        {0x0C000203, 0, 30.0f, 30.0f, 0.0f, 30.0f, 0x0041, 7},
        {0x0C000202, 0, 39.0f, 45.0f, 0.2f, 45.0f - (6.0f - 0.2f), 0x0001, 0},
        {0x0C400202, 145, 24.0f, 30.0f, 0.2f, 45.0f, 0x0041, 7},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802899CC> ease(bounded);
        Player h(c.action, 0, c.sequence);
        h.rdram.write_f32(value, c.before);
        h.rdram.plant_table<uint16_t>(flags, {0x0041});
        h.rdram.write_words(0x8033C5AC, {7});
        h.args({m}).call(func_8029A6F4, {{value, 4}, {flags, 2}, {0x8033C5AC, 4}});
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(ease.calls()[0].a[0], value);
        EXPECT_EQ(bits_to_f32(ease.calls()[0].a[1]), c.target);
        // The step is a thirtieth of the distance left, so it shrinks as the value closes in: (30
        // - 24) / 30 = 0.2. The exact comparison fixes the division, the next one the number in
        // the table.
        EXPECT_EQ(bits_to_f32(ease.calls()[0].a[2]), (c.target - c.before) / 30.0f) << std::hex << c.action;
        EXPECT_NEAR(bits_to_f32(ease.calls()[0].a[2]), c.step, 1e-6);
        EXPECT_EQ(h.rdram.f32(value), c.after);
        EXPECT_EQ(h.rdram.half(flags), c.flags_after);
        EXPECT_EQ(h.rdram.word(0x8033C5AC), c.extra_after);
    }
    // Target 60 needs both mode 13 and sequence 0; changing either one gives 45. The first entry
    // spells out the tuple type because the braced ones after it cannot be deduced.
    for (auto [mode, sequence, target] : {std::tuple<uint8_t, uint8_t, float>{13, 0, 60.0f}, {13, 1, 45.0f}, {12, 0, 45.0f}}) {
        // 47 is neither the start nor a target, so finding it in memory means the returned value
        // was stored.
        Fake<fn::func_8037A8B4> ease([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 47.0f); });
        Player h(0, mode, sequence);
        h.rdram.write_f32(value, 44.0f);
        h.args({m}).call(func_8029A9A4, {{value, 4}});
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(ease.calls()[0].f12, 44.0f);
        EXPECT_EQ(ease.calls()[0].f14, target) << int(mode) << " " << int(sequence);
        EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(2.0f));
        EXPECT_EQ(ease.calls()[0].a[3], f32_to_bits(2.0f));
        EXPECT_EQ(h.rdram.f32(value), 47.0f);
    }
}

TEST(Group13_143, TurnTowardAPoint) {
    const uint32_t o = object_at(6);
    constexpr uint32_t point = 0x80320200;
    Orbits orbits;
    orbits.pitch = 0x0400;
    orbits.yaw = -0x3000;
    Fake<fn::func_80287E28> position([](uint8_t* rdram, velkor_context* ctx) {
        // Copies the object's position from + 0xA0, so the routine gets a real point to measure
        // from.
        const uint32_t obj = gpr(ctx, reg::a1);
        for (uint32_t i = 0; i < 12; i += 4) sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, obj + 0xA0 + i));
    });
    std::vector<std::array<uint32_t, 3>> turns;
    Fake<fn::func_8028956C> turn([&](uint8_t*, velkor_context* ctx) {
        turns.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
        // The two answers differ in their upper halves, which shows that a full word is stored for
        // each angle and that pitch is turned before yaw.
        returns(ctx, turns.size() == 1 ? 0xFFFF9001 : 0x00001234);
    });
    Harness h;
    h.rdram.plant_table<float>(o + 0xA0, {1.0f, 2.0f, 3.0f});
    h.rdram.write_words(o + 0xC4, {0x00000100, 0x00002000});
    // The first four arguments go in registers: object, point, pitch offset -0x200 and yaw offset
    // -0x100. The steps -0x40 and -0x80 follow on the stack.
    h.args({o, point, 0xFFFFFE00, 0xFFFFFF00}).stack_args({0xFFFFFFC0, 0xFFFFFF80}).call(func_8029AEF8, {{o + 0xC4, 8}});
    ASSERT_EQ(orbits.measure.calls().size(), 1u);
    // The measuring origin is a temporary in the routine's frame. Its address is not fixed, so the
    // check is that the position was written to the same place.
    const uint32_t q = orbits.measure.calls()[0].a[0];
    EXPECT_EQ(orbits.measure.calls()[0].a[1], point);
    EXPECT_EQ(position.calls()[0].a[0], q);
    EXPECT_EQ(position.calls()[0].a[1], o);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0][0], 0x100u);
    // The measured pitch is subtracted from its offset: -0x200 - 0x400 = -0x600.
    EXPECT_EQ(turns[0][1], static_cast<uint32_t>(-0x0200 - 0x0400)); // the offsets as s16
    EXPECT_EQ(turns[0][2], 0xFFFFFFC0u);
    EXPECT_EQ(turns[1][0], 0x2000u);
    // The yaw is added to its offset instead, -0x3000 - 0x100 = -0x3100; the two angles must not
    // share one formula.
    EXPECT_EQ(turns[1][1], static_cast<uint32_t>(-0x3000 - 0x100));
    EXPECT_EQ(turns[1][2], 0xFFFFFF80u); // the steps as s16
    EXPECT_EQ(h.rdram.word(o + 0xC4), 0xFFFF9001u);
    EXPECT_EQ(h.rdram.word(o + 0xC8), 0x00001234u);
}

TEST(Group13_143, OrbitPlacement) {
    const uint32_t o = object_at(8);
    // -3 eased toward 9 by 0.25 is -2.75, stored truncated toward zero as -2; 5 by 0.5 is 5.5.
    // The yaw -10.5 - 512 and -10.75 - 512 are both cut toward zero to -522.
    for (auto [start, step, stored, yaw_offset] : {std::tuple{-3, 0.25f, -2, -10.5f}, {5, 0.5f, 5, -10.75f}}) {
        Orbits orbits;
        orbits.pitch = 0x0100;
        orbits.yaw = -0x0200;
        Fake<fn::func_80287E50> move;
        Fake<fn::func_802899CC> ease([&](uint8_t* rdram, velkor_context* ctx) {
            // Object + 0x17C holds an integer, so the routine has to ease a float copy and convert
            // the result back.
            EXPECT_EQ(rf(rdram, gpr(ctx, reg::a0)), static_cast<float>(start)); // the value as f32
            bounded(rdram, ctx);
        });
        Harness h;
        // The offsets are floats, yaw at + 0x108 and pitch at + 0x10C, with the distance at +
        // 0x110. They are added to the measured angles before the cut to an integer.
        h.rdram.write_f32(o + 0x108, yaw_offset);
        h.rdram.write_f32(o + 0x10C, 20.75f);
        h.rdram.write_f32(o + 0x110, 300.0f);
        h.rdram.write_words(o + 0x17C, {static_cast<uint32_t>(start)});
        h.args({o, f32_to_bits(9.0f), f32_to_bits(step)}).call(func_8029AF98, {{o + 0x17C, 4}});
        ASSERT_EQ(orbits.measure.calls().size(), 1u);
        EXPECT_EQ(orbits.measure.calls()[0].a[0], 0x8033C724u);
        EXPECT_EQ(orbits.measure.calls()[0].a[1], 0x8033C718u);
        ASSERT_EQ(orbits.place.calls().size(), 1u);
        const auto placed = orbits.placed(0);
        EXPECT_EQ(placed.origin, 0x8033C724u);
        EXPECT_EQ(placed.d, 300.0f);
        EXPECT_EQ(placed.pitch, 276);  // 20.75 + 256 truncated
        EXPECT_EQ(placed.yaw, -522) << yaw_offset;
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].a[0], o);
        // The point written by the placement is handed on by address, so both calls must name the
        // same temporary.
        EXPECT_EQ(move.calls()[0].a[1], placed.out);
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(ease.calls()[0].a[1], f32_to_bits(9.0f));
        EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(step));
        // The fraction is lost on each call: from 5 a step of 0.5 is cut away again and the word
        // stays 5.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(o + 0x17C)), stored);
    }
}

TEST(Group13_143, RotatedPlacement) {
    const uint32_t o = object_at(10);
    constexpr uint32_t v = 0x80320300;
    Vectors vectors;
    // The fake tells the two measurements apart by their order: first x + 0x10 to x + 4, then x +
    // 0x10 to v.
    size_t asked = 0;
    Fake<fn::func_8037A69C> measure([&](uint8_t* rdram, velkor_context* ctx) {
        ++asked;
        wf(rdram, gpr(ctx, reg::a2), asked == 1 ? 111.0f : 222.0f);
        sh(rdram, gpr(ctx, reg::a3), asked == 1 ? 0x0100 : 0x0020);
        sh(rdram, stack_arg(rdram, ctx, 0), asked == 1 ? 0x7000 : 0x2000);
    });
    // Nothing is written by this fake, so v keeps the sum that the routine itself stored.
    Fake<fn::func_8037A788> place;
    Fake<fn::func_80287E50> move;
    Follow h;
    h.point(x + 0x10, 1.0f, 2.0f, 3.0f);
    h.point(v, 10.0f, 20.0f, 30.0f);
    h.args({o, v}).call(func_8029B28C, {{v, 12}});
    // The vector comes in relative to the point at x + 0x10 and that point is added in place: 10 +
    // 1, 20 + 2, 30 + 3.
    EXPECT_EQ(h.vec(v), v3(11.0f, 22.0f, 33.0f));
    ASSERT_EQ(measure.calls().size(), 2u);
    EXPECT_EQ(measure.calls()[0].a[0], x + 0x10);
    EXPECT_EQ(measure.calls()[0].a[1], x + 4);
    EXPECT_EQ(measure.calls()[1].a[0], x + 0x10);
    EXPECT_EQ(measure.calls()[1].a[1], v);
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a[0], x + 0x10);
    EXPECT_EQ(place.calls()[0].a[1], v);
    // The distance comes from the second measurement; the 111 of the first is not used. The angles
    // of both are added: 0x0100 + 0x0020 = 0x0120.
    EXPECT_EQ(bits_to_f32(place.calls()[0].a[2]), 222.0f);
    EXPECT_EQ(static_cast<int16_t>(place.calls()[0].a[3]), 0x0120);
    // The yaw sum 0x7000 + 0x2000 = 0x9000 leaves the positive s16 range, so both sides are cut to
    // 16 bits before comparing.
    EXPECT_EQ(static_cast<int16_t>(place.calls()[0].stack[0]), static_cast<int16_t>(0x9000));
    ASSERT_EQ(move.calls().size(), 1u);
    EXPECT_EQ(move.calls()[0].a[0], o);
    EXPECT_EQ(move.calls()[0].a[1], v);
}
