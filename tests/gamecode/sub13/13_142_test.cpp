// Scheduled follow actions at 0x80297148.
#include "follow_fakes.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

namespace {

// func_8028CBF0 recorded with the origin and the offset it was given.
struct Offsets {
    // Each call adds one entry to both, so given[i] and origins[i] belong to offset.calls()[i].
    // The numbers are copied during the call because the routine under test may write over that
    // memory afterwards.
    std::vector<std::array<float, 3>> given, origins;
    Fake<gvda::fn::func_8028CBF0> offset{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t o = gpr(ctx, reg::a2), b = gpr(ctx, reg::a1);
        given.push_back({rf(rdram, o), rf(rdram, o + 4), rf(rdram, o + 8)});
        // The origin has to be read before the output is stored: in CirclingClimb a0 and a1 are
        // both x + 4, and a later read would give 1, 2, 3 instead of the origin.
        origins.push_back({rf(rdram, b), rf(rdram, b + 4), rf(rdram, b + 8)});
        const uint32_t out = gpr(ctx, reg::a0);
        wf(rdram, out, 1.0f);
        wf(rdram, out + 4, 2.0f);
        wf(rdram, out + 8, 3.0f);
    }};
};

} // namespace

TEST(Group13_142, WorkingVectorsFromXAndP) {
    {
        // Each block has its own fakes and memory, so its call counts start from zero.
        Vectors vectors;
        Offsets offsets;
        Follow h;
        h.point(x + 4, 1.5f, 2.5f, 3.5f);
        h.point(x + 0x10, 4.5f, 5.5f, 6.5f);
        h.args({x}).call(func_80297148, {{0x8033CA64, 12}, {0x8033CA88, 12}, {0x8033CAAC, 12}, {0x8033CAD0, 12}});
        // The two points are stored crosswise, the one at x + 0x10 first and the one at x + 4
        // second; six different numbers make a swap visible.
        EXPECT_EQ(h.vec(0x8033CA64), v3(4.5f, 5.5f, 6.5f));
        EXPECT_EQ(h.vec(0x8033CA88), v3(1.5f, 2.5f, 3.5f));
        ASSERT_EQ(offsets.offset.calls().size(), 2u);
        // The four vectors lie 0x24 bytes apart: 0x8033CA64 and 0x8033CA88 are copies, 0x8033CAAC
        // and 0x8033CAD0 are filled through func_8028CBF0.
        EXPECT_EQ(offsets.offset.calls()[0].a[0], 0x8033CAACu);
        EXPECT_EQ(offsets.offset.calls()[1].a[0], 0x8033CAD0u);
        for (const auto& c : offsets.offset.calls()) {
            EXPECT_EQ(c.a[1], p + 4);
            EXPECT_EQ(c.a[3], p + 0x10);
        }
        // The entries follow the call order, so the first offset belongs to 0x8033CAAC and the
        // second to 0x8033CAD0.
        EXPECT_EQ(offsets.given[0], v3(-206.0f, 108.0f, 234.0f));
        EXPECT_EQ(offsets.given[1], v3(48.0f, 104.0f, -193.0f));
    }
    {
        Vectors vectors;
        Follow h;
        h.point(p + 4, 7.0f, 8.0f, 9.0f);
        h.rdram.plant_table<int16_t>(p + 0x10, {1, 2, 3});
        h.call(func_8029819C, {{0x8033CA64, 12}, {0x8033CA7C, 6}, {0x8033CA88, 12}});
        EXPECT_EQ(h.vec(0x8033CA88), v3(7.0f, 8.0f, 9.0f));
        EXPECT_EQ(h.rdram.half(0x8033CA7C), 1u);
        EXPECT_EQ(h.rdram.half(0x8033CA80), 3u);
        EXPECT_EQ(h.vec(0x8033CA64), v3(80.0f, 325.0f, 200.0f));
        ASSERT_EQ(vectors.copy16.calls().size(), 1u);
        EXPECT_EQ(vectors.copy16.calls()[0].a[1], p + 0x10);
    }
    {
        Vectors vectors;
        Follow h;
        h.point(x + 4, 1.5f, 2.5f, 3.5f);
        h.point(x + 0x10, 4.5f, 5.5f, 6.5f);
        h.args({x}).call(func_80299100, {{0x8033CA64, 12}, {0x8033CA88, 12}});
        EXPECT_EQ(h.vec(0x8033CA64), v3(4.5f, 5.5f, 6.5f));
        EXPECT_EQ(h.vec(0x8033CA88), v3(1.5f, 2.5f, 3.5f));
    }
}

TEST(Group13_142, SmallActions) {
    Fake<fn::func_802D8C88> dialog;
    Fake<fn::func_8029AB94> preset;
    Fake<fn::func_802899CC> ease;
    // One harness and one set of fakes serve all four calls, so a count of one per fake also shows
    // that the other actions leave that callee alone.
    Follow h;
    h.args({x}).call(func_802977F4);
    h.args({x}).call(func_80297A38);
    h.args({x}).call(func_80298254);
    // The effect of this call is a0 stored at stack_top, so it must stay last: a further routine
    // could overwrite that word.
    h.args({0x55667788}).call(func_802984A0);
    ASSERT_EQ(dialog.calls().size(), 1u);
    EXPECT_EQ(dialog.calls()[0].a[0], 33u);
    ASSERT_EQ(preset.calls().size(), 1u);
    EXPECT_EQ(preset.calls()[0].a[0], 2u);
    ASSERT_EQ(ease.calls().size(), 1u);
    // 0x8033CA68 is the middle component of the vector at 0x8033CA64; the target 125 and the step
    // 10 travel as raw float bits in a1 and a2.
    EXPECT_EQ(a3(ease.calls()[0]), (std::array<uint32_t, 3>{0x8033CA68, f32_to_bits(125.0f), f32_to_bits(10.0f)}));
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x55667788u);
}

TEST(Group13_142, OffsetsEasedAndPlaced) {
    // The eased offsets go through the real offset-by-angles routine: pitch 0, yaw a quarter
    // turn (sine 1, cosine 0), so V = centre + (-off.z, off.y, -off.x).
    Fake<fn::func_802893F4> ease(approach_f32);
    Vectors vectors;
    Follow h;
    // One table word serves twice, as the cosine of pitch 0 and as the sine of the quarter-turn
    // yaw.
    h.rdram.write_f32(0x80387000, 1.0f);
    h.point(0x8033CA64, 1000.0f, 2000.0f, 3000.0f);
    h.rdram.plant_table<uint16_t>(0x8033CA88, {0, 0x4000});
    h.point(0x8033CAAC, 100.0f, 7.0f, 400.0f);
    // The 99 has to survive: the outer components are replaced by the placed point, while its
    // height, 2000 + 7, is dropped.
    h.point(x + 0x10, 9.0f, 99.0f, 9.0f);
    h.args({x}).call(func_8029894C, {{x + 0x10, 12}, {0x8033CAAC, 12}});
    ASSERT_EQ(ease.calls().size(), 2u);
    // Just the outer components are eased. 100 covers 0.05 of the 78 left to 178 and becomes
    // 103.9; 400 covers 0.05 of 489 and becomes 424.45.
    EXPECT_EQ(a3(ease.calls()[0]), (std::array<uint32_t, 3>{0x8033CAAC, f32_to_bits(178.0f), 0x3D4CCCCD}));
    EXPECT_EQ(a3(ease.calls()[1]), (std::array<uint32_t, 3>{0x8033CAB4, f32_to_bits(889.0f), 0x3D4CCCCD}));
    // The offsets eased to (103.9, 7, 424.45); the height is kept.
    EXPECT_EQ(h.vec(0x8033CAAC), v3(103.9f, 7.0f, 424.45f));
    EXPECT_EQ(h.vec(x + 0x10), v3(1000.0f - 424.45f, 99.0f, 3000.0f - 103.9f));
}

TEST(Group13_142, CirclingClimb) {
    struct Case {
        uint32_t followed;
        float ground;
        // The larger of 62 and ground + 100. Ground -38.5 gives 61.5, so 62 stays; -37.5 gives
        // 62.5 and lifts the point; 0 gives 100.
        float y_after;
    };
    const uint32_t o = object_at(4);
    // X+0x14 starts at 50; the anchor height 10 + 2 is added: 62.
    const Case cases[] = {{0, -100.0f, 62.0f}, {0, -38.5f, 62.0f}, {0, -37.5f, 62.5f}, {o, 0.0f, 100.0f}};
    for (const Case& c : cases) {
        Fake<fn::func_8029A2F8> scheduler;
        Fake<fn::func_8028976C> ease(step_s16);
        Fake<fn::func_8037A788> place(place_point);
        // Returning a fixed 250 lets the check on 0x8033CA90 show that the returned value itself
        // is stored.
        Fake<fn::func_8037A8B4> distance([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 250.0f); });
        Offsets offsets;
        Fake<fn::func_80381900> ground([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.ground); });
        Follow h;
        h.rdram.plant_table<uint16_t>(flags, {0x0100});
        // The placement at pitch 0 (0x0080 eased to 0) and yaw 0x7FF0, whose sine and cosine the
        // test plants as 0 and -1: X's second point lands 200 behind the centre (5, 50, 206).
        h.rdram.write_f32(0x80387000, 1.0f);
        // The table index is the angle shifted right by 4, so 0x7FF0 selects entry 0x7FF, the last
        // one before the half turn.
        h.rdram.write_f32(0x80387000 + 4 * (0x7FF0 >> 4), -1.0f);
        h.point(0x8033CA64, 5.0f, 50.0f, 206.0f);
        h.rdram.write_f32(0x8033CA90, 200.0f);
        // The pitch 0x0080 is 128, so a single step of 128 brings it exactly to 0 before the
        // placement reads it.
        h.rdram.plant_table<int16_t>(0x8033CAA0, {0x0080, 0x7FF0});
        h.rdram.plant_table<int16_t>(0x8033CAC4, {-0x0100});
        h.rdram.write_f32(0x8033CAD4, 10.0f);
        h.point(x + 0x10, 1.0f, 2.0f, 3.0f);
        // These numbers must still be there when no object is followed; with one, the point is
        // replaced.
        h.point(x + 4, 7.0f, 8.0f, 9.0f);
        h.rdram.write_words(p + 0x20, {c.followed});
        h.rdram.plant_table<float>(o + 0xA0, {11.0f, 12.0f, 13.0f});
        // The upper halves differ from the lower ones so that the cut to 16 bits shows: 0x00011234
        // has to arrive as 0x1234.
        h.rdram.write_words(o + 0xC4, {0x00011234, 0xFFFF8000, 0x00000042});
        h.args({x}).call(func_80298D9C, {{flags, 2}, {0x8033CA68, 4}, {0x8033CA90, 4}, {0x8033CAA0, 4}, {0x8033CAC4, 2},
                                         {0x8033CAD4, 4}, {x + 4, 0x18}});
        ASSERT_EQ(scheduler.calls().size(), 1u);
        EXPECT_EQ(scheduler.calls()[0].a, (std::array<uint32_t, 4>{0x80290A5C, x, 70, 70}));
        // Bit 0 is set and the planted bit 8 is kept.
        EXPECT_EQ(h.rdram.half(flags), 0x0101u);
        ASSERT_EQ(ease.calls().size(), 2u);
        EXPECT_EQ(a3(ease.calls()[0]), (std::array<uint32_t, 3>{0x8033CAA0, 0, 128}));
        EXPECT_EQ(a3(ease.calls()[1]), (std::array<uint32_t, 3>{0x8033CAC4, 0, 128}));
        ASSERT_EQ(place.calls().size(), 1u);
        // The placement still uses the old distance 200 and the old yaw 0x7FF0; the new values 250
        // and 0x8030 do not affect this call.
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{0x8033CA64, x + 0x10, f32_to_bits(200.0f), 0}));
        EXPECT_EQ(place.calls()[0].stack[0], 0x7FF0u);
        EXPECT_EQ(h.rdram.half(0x8033CAC4), static_cast<uint16_t>(-0x0080));
        ASSERT_EQ(distance.calls().size(), 1u);
        // MIPS o32 passes the first two floats in f12 and f14 and the next two in a2 and a3, where
        // they are compared as bits.
        EXPECT_EQ(distance.calls()[0].f12, 200.0f);
        EXPECT_EQ(distance.calls()[0].f14, 400.0f);
        EXPECT_EQ(distance.calls()[0].a[2], f32_to_bits(5.0f));
        EXPECT_EQ(distance.calls()[0].a[3], f32_to_bits(5.0f));
        EXPECT_EQ(h.rdram.f32(0x8033CA90), 250.0f);
        // The yaw advances by 0x40 and may run past the half turn: 0x7FF0 + 0x40 = 0x8030,
        // negative when read as s16.
        EXPECT_EQ(h.rdram.half(0x8033CAA2), 0x8030u);
        EXPECT_EQ(h.rdram.f32(0x8033CAD4), 12.0f);
        ASSERT_EQ(ground.calls().size(), 1u);
        EXPECT_EQ(ground.calls()[0].f12, 5.0f);
        // The query starts 500 above the height already raised by 12: 50 + 12 + 500 = 562. Asking
        // before the raise would give 550.
        EXPECT_EQ(ground.calls()[0].f14, 562.0f);
        EXPECT_EQ(ground.calls()[0].a[2], f32_to_bits(6.0f));
        EXPECT_EQ(ground.calls()[0].a[3] % 4, 0u); // the surface word on a word boundary
        EXPECT_EQ(h.rdram.f32(x + 0x10), 5.0f);
        EXPECT_EQ(h.rdram.f32(x + 0x18), 6.0f);
        EXPECT_EQ(h.rdram.f32(x + 0x14), c.y_after) << c.ground;
        if (c.followed == 0) {
            EXPECT_TRUE(offsets.offset.calls().empty());
            EXPECT_EQ(h.vec(x + 4), v3(7.0f, 8.0f, 9.0f));
        } else {
            EXPECT_EQ(h.rdram.f32(0x8033CA68), 12.0f);
            ASSERT_EQ(offsets.offset.calls().size(), 1u);
            const auto& call = offsets.offset.calls()[0];
            // Output and origin are the same point, so the offset is applied in place.
            EXPECT_EQ(call.a[0], x + 4);
            EXPECT_EQ(call.a[1], x + 4);
            EXPECT_EQ(offsets.given[0], v3(0.0f, 100.0f, 0.0f));
            EXPECT_EQ(offsets.origins[0], v3(11.0f, 12.0f, 13.0f)); // X's first point set to the object's position
            EXPECT_EQ(call.a[2] % 4, 0u); // U and T lie on word and halfword boundaries of the frame
            EXPECT_EQ(call.a[3] % 2, 0u);
            // The object's angles, low halves, on the stack.
            EXPECT_EQ(h.rdram.half(call.a[3]), 0x1234u);
            EXPECT_EQ(h.rdram.half(call.a[3] + 2), 0x8000u);
            EXPECT_EQ(h.rdram.half(call.a[3] + 4), 0x0042u);
            EXPECT_EQ(h.vec(x + 4), v3(1.0f, 2.0f, 3.0f));
        }
    }
}
