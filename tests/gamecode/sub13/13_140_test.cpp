// Scheduled follow actions at 0x80293328.
#include "follow_fakes.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

namespace {

// Gathers a0 of each recorded call in call order. Comparing the result with a one-element vector
// therefore checks the number of calls as well as the argument, and a fake that was not called
// gives an empty vector.
std::vector<uint32_t> first_args(const gvda::testing::CallList& calls) {
    std::vector<uint32_t> out;
    for (const auto& c : calls) out.push_back(c.a[0]);
    return out;
}

} // namespace

TEST(Group13_140, SmallActions) {
    {
        Fake<fn::func_80288888> mode;
        Follow h;
        h.args({x}).call(func_80293328);
        EXPECT_EQ(first_args(mode.calls()), std::vector<uint32_t>{1});
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), x);
    }
    {
        Fake<fn::func_802921FC> front;
        Follow h;
        h.args({x}).call(func_80293354);
        ASSERT_EQ(front.calls().size(), 1u);
        // The third argument is a float passed in an integer register: 0x3E4CCCCD is the bit
        // pattern of 0.2f.
        EXPECT_EQ(a3(front.calls()[0]), (std::array<uint32_t, 3>{x, 0, 0x3E4CCCCD}));
    }
    {
        const uint32_t o = object_at(7);
        Follow h;
        h.rdram.write_words(0x8032DF30, {o});
        // The argument is an arbitrary word instead of x, so the stack check below shows that the
        // passed word itself was stored. The pair in braces is an address and a length in bytes,
        // covering the one word expected to change.
        h.args({0x12345678}).call(func_802934B4, {{o + 0x88, 4}});
        EXPECT_EQ(h.rdram.word(o + 0x88), 1u);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x12345678u);
    }
    {
        Fake<fn::func_802903B8> count;
        Follow h;
        h.args({x}).call(func_80293708);
        EXPECT_EQ(first_args(count.calls()), std::vector<uint32_t>{0});
    }
    {
        Follow h;
        // The planted flag lies outside bit 0, so the expected 0x0101 shows that bit 0 is set and
        // the other bits are kept.
        h.rdram.plant_table<uint16_t>(flags, {0x0100});
        h.rdram.plant_table<int16_t>(count, {55});
        h.rdram.write(x + 0x30, {9});
        h.args({x}).call(func_80293D5C, {{flags, 2}, {count, 2}, {x + 0x30, 1}});
        EXPECT_EQ(h.rdram.half(flags), 0x0101u);
        // Read as an unsigned half, 0x8000 is the lowest s16 value, so the 55 is replaced and not
        // counted down.
        EXPECT_EQ(h.rdram.half(count), 0x8000u);
        EXPECT_EQ(h.rdram.byte(x + 0x30), 0u);
    }
    {
        const uint32_t o = object_at(9);
        Fake<fn::func_802893F4> ease;
        Follow h;
        // The word holds a pointer to o. The goal of the ease is read through it at o + 0xA4, and
        // 0x3DCCCCCD is 0.1f.
        h.rdram.write_words(0x8032DF24, {o});
        h.rdram.write_f32(o + 0xA4, 321.0f);
        h.args({x}).call(func_80294088);
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(a3(ease.calls()[0]), (std::array<uint32_t, 3>{x + 8, f32_to_bits(321.0f), 0x3DCCCCCD}));
    }
}

TEST(Group13_140, ScheduleOfNine) {
    Fake<fn::func_8029A2F8> scheduler;
    Follow h;
    h.args({x}).call(func_8029338C);
    // Each row is a0 to a3 of one scheduler call, beginning with a function address and x. The
    // rows are in call order, which is not sorted by the third column: 11 comes after 52.
    const std::vector<std::array<uint32_t, 4>> rows = {
        {0x8029228C, x, 0, 10}, {0x80293354, x, 0, 10},  {0x80293164, x, 0, 0},   {0x802931C0, x, 20, 20},
        {0x80293220, x, 35, 35}, {0x8029328C, x, 52, 52}, {0x802930F0, x, 11, 0xFFFFFFFF}, {0x802932F4, x, 54, 54},
        {0x80293328, x, 52, 0xFFFFFFFF},
    };
    // This has to stop the test on a mismatch, because the loop indexes the calls by the number of
    // rows.
    ASSERT_EQ(scheduler.calls().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(scheduler.calls()[i].a, rows[i]) << i;
    }
}

TEST(Group13_140, OrbitActions) {
    {
        Fake<fn::func_80294428> orbit;
        Fake<fn::func_8028976C> ease;
        Fake<fn::func_80288888> mode;
        Follow h;
        h.rdram.plant_table<int16_t>(0x8033CB32, {-0x1234});
        h.args({x}).call(func_802947A4);
        ASSERT_EQ(orbit.calls().size(), 1u);
        EXPECT_EQ(orbit.calls()[0].a, (std::array<uint32_t, 4>{x, 0x43960000, 0x2000, 0}));
        EXPECT_EQ(static_cast<int16_t>(orbit.calls()[0].stack[0]), -0x1234);
        EXPECT_EQ(orbit.calls()[0].stack[0], 0xFFFFEDCCu); // the s16 passed as a word, widened with its sign
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(a3(ease.calls()[0]), (std::array<uint32_t, 3>{0x8033CB32, 1024, 17}));
        EXPECT_EQ(first_args(mode.calls()), std::vector<uint32_t>{1});
        // The order matters: the orbit call receives the angle as it was before this step eases
        // it. The faked ease changes nothing, so a swapped order would show up only here.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_80294428, fn::func_8028976C, fn::func_80288888}));
    }
    {
        Fake<fn::func_80294428> orbit;
        Follow h;
        h.args({x}).call(func_80294B78);
        ASSERT_EQ(orbit.calls().size(), 1u);
        EXPECT_EQ(orbit.calls()[0].a, (std::array<uint32_t, 4>{x, 0x43C80000, 4096, 768}));
        EXPECT_EQ(orbit.calls()[0].stack[0], 0u);
    }
    {
        // The function run for real in the block above is faked here, which leaves only the
        // forwarding of x and the mode change to check.
        Fake<fn::func_80294B78> orbit;
        Fake<fn::func_80288888> mode;
        Follow h;
        h.args({x}).call(func_80294C28);
        EXPECT_EQ(first_args(orbit.calls()), std::vector<uint32_t>{x});
        EXPECT_EQ(first_args(mode.calls()), std::vector<uint32_t>{4});
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_80294B78, fn::func_80288888}));
    }
    {
        Vectors vectors;
        Follow h;
        h.point(x + 4, 1.0f, 2.0f, 3.0f);
        h.point(p + 4, 4.0f, 5.0f, 6.0f);
        h.args({x}).call(func_80294BB4, {{0x8033CA64, 12}, {0x8033CAD0, 12}});
        EXPECT_EQ(h.vec(0x8033CA64), v3(1.0f, 2.0f, 3.0f));
        // P's point is (4, 5, 6); x and z are copied and y is raised by 70, giving 75.
        EXPECT_EQ(h.vec(0x8033CAD0), v3(4.0f, 75.0f, 6.0f));
    }
}

TEST(Group13_140, EasingOrSnappingBothPoints) {
    struct Case {
        float distance, divisor, divisor_after;
        bool eases;
    };
    // The distance limit is exclusive: 7999.5 eases and exactly 8000 snaps. The divisor drops by
    // one only while it is above 1, so 3 becomes 2 and 1.5 becomes 0.5, but 1 and 0.5 stay. That
    // happens whether the points ease or snap.
    const Case cases[] = {{7999.5f, 3.0f, 2.0f, true}, {8000.0f, 1.5f, 0.5f, false}, {100.0f, 1.0f, 1.0f, true},
                          {9000.0f, 0.5f, 0.5f, false}};
    for (const Case& c : cases) {
        Vectors vectors;
        Fake<fn::func_8028AC28> distance([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.distance); });
        Fake<fn::func_8029480C> ease;
        Follow h;
        h.point(0x8033C828, 10.0f, 11.0f, 12.0f);
        h.point(0x8033C834, 13.0f, 14.0f, 15.0f);
        h.rdram.write_f32(0x8033CAAC, c.divisor);
        h.rdram.plant_table<uint16_t>(flags, {0x0003});
        h.args({x}).call(func_802948A0, {{x + 4, 0x18}, {flags, 2}, {0x8033CAAC, 4}});
        ASSERT_EQ(distance.calls().size(), 1u);
        // One measurement, from the point at x + 0x10 to its goal, decides for both points.
        EXPECT_EQ(distance.calls()[0].a[0], x + 0x10);
        EXPECT_EQ(distance.calls()[0].a[1], 0x8033C828u);
        if (c.eases) {
            ASSERT_EQ(ease.calls().size(), 6u);
            // The goals are crossed: the first stored point (10, 11, 12) belongs to x + 0x10 and
            // the second to x + 4. Each component is eased by a call of its own.
            const uint32_t at[] = {x + 0x10, x + 0x14, x + 0x18, x + 4, x + 8, x + 12};
            const float to[] = {10, 11, 12, 13, 14, 15};
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(ease.calls()[i].a[0], at[i]);
                EXPECT_EQ(ease.calls()[i].a[1], f32_to_bits(to[i]));
            }
            EXPECT_EQ(h.rdram.half(flags), 0x0003u);
        } else {
            EXPECT_TRUE(ease.calls().empty());
            EXPECT_EQ(h.vec(x + 4), v3(13.0f, 14.0f, 15.0f));
            EXPECT_EQ(h.vec(x + 0x10), v3(10.0f, 11.0f, 12.0f));
            // Snapping clears bit 0 and leaves bit 1, so 0x0003 becomes 0x0002.
            EXPECT_EQ(h.rdram.half(flags), 0x0002u);
        }
        EXPECT_EQ(h.rdram.f32(0x8033CAAC), c.divisor_after);
    }
}
