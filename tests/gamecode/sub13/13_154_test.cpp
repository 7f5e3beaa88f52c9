// Object routines at 0x802BFA88-0x802C1C44.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Two neighbouring records of 0x260 bytes, counted from 0x8033D488. The field offsets used below
// stay under 0x260, so writing a field of one record cannot touch the other.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 18;
constexpr uint32_t other = 0x8033D488 + 0x260 * 19;
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, other, state, timer);
}
} // namespace

// The word at obj + 0x124 selects the branch: 0, 2 and 3 each lead to a single callee, 4 to none,
// and 1 to a sequence with two conditional steps. Comparing callees() with a list checks the order
// of the calls as well as their presence.
TEST(Group13_154, Rider) {
    struct Case {
        uint32_t ride, frame, match;
        std::vector<fn::Id> calls;
    };
    // Frame 60 leaves 0 when divided by 30, so func_8031EB00 runs; 61 leaves 1 and it does not.
    // 0xFFFFFFFA is 4294967290 and leaves 10.
    const Case cases[] = {
        {0, 0, 0, {fn::func_802BFA14}},
        {1, 60, 1, {fn::func_802A01D8, fn::func_802A14FC, fn::func_802A14C4, fn::func_8029F120, fn::func_8031EB00}},
        {1, 61, 0, {fn::func_802A01D8, fn::func_802A14FC, fn::func_8029F120}},
        {1, 0xFFFFFFFA, 0, {fn::func_802A01D8, fn::func_802A14FC, fn::func_8029F120}}, // unsigned: not a multiple
        // The frame counter's remainder by 30 is unsigned: 0xFFFFFFE2 leaves 16 and is silent (signed, -30 would sound).
        {1, 0xFFFFFFE2, 0, {fn::func_802A01D8, fn::func_802A14FC, fn::func_8029F120}},
        {2, 0, 0, {fn::func_802A0380}}, {3, 0, 0, {fn::func_802A0474}}, {4, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802BFA14> a;
        Fake<fn::func_802A01D8> b;
        // The planted answer decides whether func_802A14C4 runs between this call and
        // func_8029F120; with 0 the sequence skips it.
        Fake<fn::func_802A14FC> test([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.match); });
        Fake<fn::func_802A14C4> set;
        Fake<fn::func_8029F120> copy;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802A0380> d;
        Fake<fn::func_802A0474> e;
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x124, {c.ride});
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.call(func_802BFA88);
        EXPECT_EQ(callees(), c.calls) << c.ride << " " << c.frame;
        if (c.ride == 1) {
            EXPECT_EQ(b.calls()[0].a[0], 0u);
            EXPECT_EQ(b.calls()[0].a[1], 0u);
            EXPECT_EQ(test.calls()[0].a[0], 0x130020D8u);
            EXPECT_EQ(copy.calls()[0].a[0], obj);
            EXPECT_EQ(copy.calls()[0].a[1], other);
        }
        if (!set.calls().empty()) {
            EXPECT_EQ(set.calls()[0].a[0], obj);
            EXPECT_EQ(set.calls()[0].a[1], 0x130020E8u);
        }
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x90450081u);
            EXPECT_EQ(sound.calls()[0].a[1], other + 0x54);
        }
        // Under the MIPS o32 convention two leading float arguments travel in f12 and f14, and the
        // third argument then sits in a2. Comparing a2 with 0 suits an integer 0 and 0.0f alike,
        // since both have zero bits.
        if (!d.calls().empty()) {
            EXPECT_EQ(d.calls()[0].f12, 0.0f);
            EXPECT_EQ(d.calls()[0].f14, 0.0f);
            EXPECT_EQ(d.calls()[0].a[2], 0u);
        }
    }
}

TEST(Group13_154, DisplayVariant) {
    constexpr uint32_t node = 0x80320000, viewer = 0x8033D488 + 0x260 * 20;
    struct Case {
        uint32_t mode, frame;
        uint32_t script;
        float speed;
        int16_t variant;
    };
    // Without a script match the frame's remainder by 50 decides: 42 gives 0, 43 gives 1, 45 and
    // 46 give 2, 47 is back to 1, and 95 leaves 45 and so gives 2. A script equal to the resolved
    // address gives 3, but needs a speed above 5.0: 5.5 passes, exactly 5.0 does not. A script one
    // byte off falls back to the frame rule.
    const Case cases[] = {
        {1, 42, 0, 9.0f, 0},   {1, 43, 0, 9.0f, 1},   {1, 44, 0, 9.0f, 1},  {1, 45, 0, 9.0f, 2},
        {1, 46, 0, 9.0f, 2},   {1, 47, 0, 9.0f, 1},   {1, 49, 0, 9.0f, 1},  {1, 50 + 45, 0, 9.0f, 2},
        {1, 10, 0x80412345, 5.5f, 3}, {1, 10, 0x80412345, 5.0f, 0}, {1, 45, 0x80412346, 9.0f, 2},
        {0, 45, 0x80412345, 9.0f, 77}, {2, 45, 0x80412345, 9.0f, 77},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80277F50> seg([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80412345); });
        Harness h;
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.rdram.write_words(0x8032DF00, {viewer});
        h.rdram.write_words(viewer + 0x20C, {c.script});
        h.rdram.write_f32(viewer + 0xB8, c.speed);
        // 77 is not a variant that mode 1 yields, so finding it afterwards shows that modes 0 and
        // 2 left the halfword alone.
        write_s16(h, node + 0x1E, 77);
        h.args({c.mode, node, 0x5555}).sets({reg::v0}).call(func_802BFBAC, {{node + 0x1E, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(node + 0x1E)), c.variant) << c.mode << " " << c.frame;
        // A failed ASSERT leaves the test at once, so calls()[0] below is not reached with an
        // empty list.
        ASSERT_EQ(seg.calls().size(), c.mode == 1 ? 1u : 0u);
        if (c.mode == 1) {
            EXPECT_EQ(seg.calls()[0].a[0], 0x13002088u);
        }
    }
    Fake<fn::func_802A3E30> run;
    Harness h;
    plant(h, 0);
    h.call(func_802BFF3C);
    ASSERT_EQ(run.calls().size(), 1u);
    EXPECT_EQ(run.calls()[0].a[0], 0x80330B5Cu);
}

// The states form a cycle: 0 waits for func_802A3CFC to answer nonzero, 1 sinks by 20 a run, 2
// waits, 3 rises by 10 a run up to the home height, and 4 holds until the answer is 0 again. Timer
// 133 ends state 1 and timer 111 ends state 2; one less keeps either going.
TEST(Group13_154, SinkingPlatform) {
    struct Case {
        uint32_t state;
        int32_t timer;
        uint32_t stepped;
        float y, next_y, speed;
        uint32_t next;
        bool sound;
    };
    // Home height 100.
    const Case cases[] = {
        {0, 0, 1, 50, 50, 0, 1, false},    {0, 0, 0, 50, 50, 0, 0, false},
        {1, 132, 0, 50, 30, -20, 1, true}, {1, 133, 0, 50, 30, -20, 2, true},
        {2, 110, 0, 50, 50, 0, 2, false},  {2, 111, 0, 50, 50, 0, 3, false},
        {3, 0, 0, 85, 95, 10, 3, true},    {3, 0, 0, 90, 100, 10, 4, true}, // reaches home exactly
        {3, 0, 0, 95, 100, 10, 4, true},   // clamped at home
        {4, 0, 1, 100, 100, 0, 4, false},  {4, 0, 0, 100, 100, 0, 0, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A3CFC> stepped([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.stepped); });
        Fake<fn::func_802CA190> sound;
        Harness h;
        plant(h, c.state, c.timer);
        h.rdram.write_f32(obj + 0xA4, c.y);
        // 7.0 matches no expected speed, so the resting states 0, 2 and 4 must store 0 here and
        // cannot pass by leaving the field untouched.
        h.rdram.write_f32(obj + 0xB0, 7.0f);
        h.rdram.write_f32(obj + 0x168, 100.0f);
        h.call(func_802C08A8, {{obj + 0xA4, 4}, {obj + 0xB0, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.next_y) << c.state << " " << c.y;
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.speed);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next) << c.state << " " << c.timer;
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x400D0001u);
        }
    }
}

// State 1 moves to 2 when the returned flags share a bit with the variant's mask, or when the
// parameter has a bit in its top byte. 0x04 & 0x0C is 4 and switches; 0x10 & 0x0C is 0 and does
// not. 0x00FFFFFF fills the lower three bytes and still does not switch.
TEST(Group13_154, FlagMaskSwitch) {
    struct Case {
        int32_t timer;
        uint32_t mask, parameter;
        bool switches;
    };
    // Variant 2's mask is 0x0C.
    const Case cases[] = {{0, 0x04, 0, true}, {1, 0x10, 0, false}, {1, 0x00, 0x01000000, true}, {1, 0x03, 0x00FFFFFF, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802A05B4> off;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_802A04C0> sound;
        Fake<fn::func_8027A16C> flags([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.mask); });
        Harness h;
        plant(h, 1, c.timer);
        h.rdram.write_words(obj + 0x144, {2});
        // The variant indexes this table of words. Both neighbours of entry 2, 0xF0 and 0xFF,
        // would accept 0x10, so reading the wrong entry makes the second case switch and fail.
        h.rdram.write_words(0x80330020, {0xFF, 0xF0, 0x0C, 0xFF});
        h.rdram.write_words(obj + 0x188, {c.parameter});
        h.call(func_802C13EC, {{obj + 0x14C, 4}});
        EXPECT_EQ(off.calls().size(), 1u);
        ASSERT_EQ(spawn.calls().size(), c.timer == 0 ? 1u : 0u);
        if (c.timer == 0) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 132, 0x1300227C}));
        }
        // The sounds are gathered in call order: with timer 0 and a switch in the same run, 131
        // has to come before 137.
        std::vector<uint32_t> sounds;
        for (const auto& s : sound.calls()) {
            sounds.push_back(s.a[0]);
        }
        std::vector<uint32_t> expected;
        if (c.timer == 0) {
            expected.push_back(131);
        }
        if (c.switches) {
            expected.push_back(137);
        }
        EXPECT_EQ(sounds, expected);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.switches ? 2u : 1u);
    }
}

// Timers 7 and 8 sit on either side of the state change, and the two starting speeds sit on either
// side of the landing test: 3 - 4 is -1, which clears speed and gravity, while 4 - 4 is 0, which
// keeps gravity at -4. The comparison is therefore strictly below zero.
TEST(Group13_154, Pulse) {
    for (int32_t timer : {7, 8}) {
        for (float start : {3.0f, 4.0f}) {
            // The movement step's vertical part: speed += gravity, y += speed.
            Fake<fn::func_802A2644> step([](uint8_t* rdram, velkor_context*) {
                swc1(rdram, obj + 0xB0, lwc1(rdram, obj + 0xB0) + lwc1(rdram, obj + 0xE4));
                swc1(rdram, obj + 0xA4, lwc1(rdram, obj + 0xA4) + lwc1(rdram, obj + 0xB0));
            });
            const float speed = start - 4.0f; // after the step
            Harness h;
            plant(h, 3, timer);
            plant_sine_table(h);
            h.rdram.write_f64(0x80337CF8, 1.0 / 3.0);
            h.rdram.write_words(obj + 0xFC, {0x0000F000});
            h.rdram.write_f32(obj + 0xB0, start);
            h.rdram.write_f32(obj + 0xE4, -4.0f);
            h.call(func_802C15B8, {{obj + 0x2C, 12}, {obj + 0xA4, 4}, {obj + 0xB0, 4}, {obj + 0xDC, 4}, {obj + 0xE4, 4}, {obj + 0xF4, 12}, {obj + 0x14C, 4}});
            EXPECT_EQ(step.calls().size(), 1u);
            // The sine is read back from the planted table so that the expected values start from
            // the same float as the routine. The angle is shifted right by 4 to give the index:
            // 0xF000 becomes entry 0xF00.
            const double s = h.rdram.f32(0x80386000 + 4 * (0xF000 >> 4));
            // The sums are done in double and narrowed to float once at the end; rounding earlier
            // could change the last bit and break the exact comparisons. A sine of 0 would give
            // height 1/3, width 1.5 and 26 at +0xDC.
            const float height = static_cast<float>((1.0 / 3.0) * (s + 1.0) + 0.0);
            const float width = static_cast<float>((-s + 1.0) * 0.5 + 1.0);
            EXPECT_EQ(h.rdram.f32(obj + 0xF8), height);
            EXPECT_EQ(h.rdram.f32(obj + 0xF4), width);
            EXPECT_EQ(h.rdram.f32(obj + 0xDC), static_cast<float>((-s + 1.0) * 26.0));
            // The angle advances by 0x1000 after use and is kept as a full word: 0xF000 becomes
            // 0x10000 and does not wrap to 0.
            EXPECT_EQ(h.rdram.word(obj + 0xFC), 0x00010000u);
            EXPECT_EQ(h.rdram.f32(obj + 0x2C), width * 2.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x30), height * 2.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x34), width * 2.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), speed < 0.0f ? 0.0f : speed);
            EXPECT_EQ(h.rdram.f32(obj + 0xE4), speed < 0.0f ? 0.0f : -4.0f);
            EXPECT_EQ(h.rdram.word(obj + 0x14C), timer == 7 ? 4u : 3u);
        }
    }
}

TEST(Group13_154, DistanceCountdown) {
    struct Case {
        float distance;
        int32_t countdown;
    };
    // Far beyond 1000; divisor 1000.0 (double).
    const Case cases[] = {{1000.5f, 140}, {1000.0f, 140}, {500.0f, 70}, {7.0f, 0}, {8.0f, 1}, {-7.5f, -1}};
    // The countdown is 140 times distance over 1000, capped at 140 and cut toward zero: 7.0 gives
    // 0.98 and so 0, 8.0 gives 1.12 and so 1, and -7.5 gives -1.05 and so -1, where rounding down
    // would give -2.
    for (const Case& c : cases) {
        Fake<fn::func_8029F66C> hide;
        Harness h;
        plant(h, 0);
        h.rdram.write_f32(0x80337D08, 1000.0f);
        h.rdram.write_f64(0x80337D10, 1000.0);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.call(func_802C1C44, {{obj + 0x17C, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x17C)), c.countdown) << c.distance;
        EXPECT_EQ(hide.calls().size(), 1u);
    }
}
