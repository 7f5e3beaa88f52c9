// Object routines at 0x802BD680-0x802BEC34.
#include "object_lists.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
constexpr uint32_t obj = 0x8033D488 + 0x260 * 16;
constexpr uint32_t other = 0x8033D488 + 0x260 * 17;
void remove_body(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }
// The timer defaults to 0, so tests that leave it out run the routine as on an object's first
// step.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, other, state, timer);
    h.rdram.write(obj + 0x74, {0, 1});
}
} // namespace

TEST(Group13_153, Follower) {
    constexpr uint32_t surface = 0x80320000;
    struct Case {
        uint32_t state, events;
        float floor, y, below;
        uint32_t surface;
        int16_t kind;
        int routine; // 0 none, 1 func_802BD3E4, 2 func_802BD5DC, 3 drift
        uint32_t next;
        bool removed;
    };
    const Case cases[] = {
        {0, 0x8000, 0, 0, 0, 0, 0, 3, 1, false},       {0, 0x7FFF, 0, 0, 0, 0, 0, 3, 0, false},
        {1, 0, 109.5f, 100, 0, surface, 1, 1, 1, false},  // within 10 of the floor below
        {1, 0, 110.0f, 100, 95.5f, surface, 1, 2, 1, false}, // on a surface of kind 1
        {1, 0, 110.0f, 100, 95.0f, surface, 1, 3, 1, false}, // 5 above it
        {1, 0, 110.0f, 100, 95.5f, surface, 2, 3, 1, false},
        {1, 0, 110.0f, 100, 95.5f, 0, 1, 3, 1, false},
        {1, 0x400000, 500.0f, 100, 0, 0, 0, 3, 0, true},
        {2, 0xFF, 0, 0, 0, 0, 0, 0, 2, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A34A4> parameters;
        Fake<fn::func_8029F430> size;
        // The step reports a contact in bit 0x200 of +0xEC, which the heading copy then tests.
        Fake<fn::func_802A2320> a([](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0xEC, lw(rdram, obj + 0xEC) | 0x200); });
        // The flags are captured at the moment of the heading copy, because a check made after the
        // routine returns could not show that the step had already run.
        uint32_t flags_at_copy = 0;
        Fake<fn::func_802A452C> b([&](uint8_t* rdram, velkor_context*) { flags_at_copy = lw(rdram, obj + 0xEC); });
        Fake<fn::func_802A2348> move;
        Fake<fn::func_802BD62C> drift;
        // The fake really copies the three position words, since the later floor lookup and height
        // comparisons depend on the copied place.
        Fake<fn::func_8029F120> copy([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t i = 0; i < 3; ++i) {
                sw(rdram, gpr(ctx, reg::a0) + 0xA0 + 4 * i, lw(rdram, gpr(ctx, reg::a1) + 0xA0 + 4 * i));
            }
        });
        // This lookup has two results: the height below, left in the object's +0xE8, and the
        // surface pointer in the return register. The surface's kind is the signed halfword at its
        // start.
        Fake<fn::func_802A064C> below([&](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, obj + 0xE8, c.below);
            returns(ctx, c.surface);
        });
        Fake<fn::func_80381BA0> floor([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.floor); });
        Fake<fn::func_802A3634> absolute([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); });
        Fake<fn::func_802BD3E4> land;
        Fake<fn::func_802BD5DC> stand;
        Fake<fn::func_802A0568> remove(remove_body);
        Fake<fn::func_802A37AC> gone;
        Harness h;
        plant(h, c.state);
        h.rdram.write_words(obj + 0x134, {c.events});
        h.rdram.write_words(obj + 0xEC, {0});
        h.rdram.write_words(obj + 0xD4, {0x100});
        h.rdram.write_words(other + 0xC8, {0x7777});
        // The follower takes the other object's place; its own is stale.
        h.rdram.write_f32(other + 0xA0, 3.0f);
        h.rdram.write_f32(other + 0xA4, c.y);
        h.rdram.write_f32(other + 0xA8, 4.0f);
        h.rdram.write_f32(obj + 0xA0, -1000.0f);
        // In state 1 the follower's own height is 1000 too high, so a height comparison made
        // before the copy would pick the wrong routine.
        h.rdram.write_f32(obj + 0xA4, c.state == 1 ? c.y + 1000.0f : c.y);
        h.rdram.write_f32(obj + 0xA8, -1000.0f);
        write_s16(h, surface, c.kind);
        h.call(func_802BD680, {{obj, 0x260}});
        ASSERT_EQ(parameters.calls().size(), 1u);
        EXPECT_EQ(parameters.calls()[0].a[1], 0x80330840u);
        ASSERT_EQ(size.calls().size(), 1u);
        EXPECT_EQ(size.calls()[0].f12, 1.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.next);
        // The event word is cleared in the three states tested, even in state 2, which does not
        // act on the 0xFF planted there.
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
        if (c.state == 0) {
            EXPECT_EQ(flags_at_copy, 0x200u);
            // State 0 spins the object by adding 0x1000 to the angle at +0xD4, so 0x100 becomes
            // 0x1100.
            EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x1100u);
            ASSERT_EQ(move.calls().size(), 1u);
            EXPECT_EQ(move.calls()[0].a[0], static_cast<uint32_t>(-20));
            ASSERT_EQ(drift.calls().size(), 1u);
            EXPECT_EQ(drift.calls()[0].f12, 10.0f);
        } else if (c.state == 1) {
            ASSERT_EQ(copy.calls().size(), 1u);
            EXPECT_EQ(copy.calls()[0].a[0], obj);
            EXPECT_EQ(copy.calls()[0].a[1], other);
            ASSERT_EQ(floor.calls().size(), 1u);
            // The floor is looked up at the other object's 3.0 and 4.0. Receiving -1000 here would
            // mean the lookup ran before the copy.
            EXPECT_EQ(floor.calls()[0].f12, 3.0f);
            EXPECT_EQ(floor.calls()[0].f14, 4.0f);
            EXPECT_EQ(land.calls().size(), c.routine == 1 ? 1u : 0u);
            EXPECT_EQ(stand.calls().size(), c.routine == 2 ? 1u : 0u);
            EXPECT_EQ(drift.calls().size(), c.routine == 3 ? 1u : 0u) << c.floor << " " << c.below;
            // While following, the angle is taken from the other object's +0xC8 and replaces the
            // spin.
            EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x7777u);
            EXPECT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
            // Event 0x400000 triggers both the removal and func_802A37AC, after the step has still
            // done its following and drifting.
            EXPECT_EQ(gone.calls().size(), c.removed ? 1u : 0u);
        } else {
            EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A34A4, fn::func_8029F430}));
            EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x100u);
        }
    }
}

TEST(Group13_153, NearCheck) {
    for (auto [distance, calls] : {std::pair{99.5f, 1u}, {100.0f, 0u}}) {
        Fake<fn::func_802A50FC> check;
        Harness h;
        plant(h, 0);
        // The limit comes from memory and the comparison is strict: 99.5 makes the check and
        // exactly 100.0 does not.
        h.rdram.write_f32(0x80337C90, 100.0f);
        h.rdram.write_f32(obj + 0x15C, distance);
        h.call(func_802BD8D0);
        ASSERT_EQ(check.calls().size(), calls);
        if (calls != 0) {
            EXPECT_EQ(check.calls()[0].a[0], 1u);
        }
    }
}

TEST(Group13_153, BobbingAscent) {
    struct Case {
        int32_t timer;
        int16_t d2;
        int32_t d8_change;
        bool last;
    };
    // Entry with a3 = -2048: the change follows the sign of +0xD2.
    const Case cases[] = {{0, 5, -2048, false}, {3, -5, 2048, false}, {7, 0, -2048, true}, {-3, 1, -2048, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802A31E0> step;
        Fake<fn::func_802A3A88> next([](uint8_t*, velkor_context* ctx) { returns(ctx, 6); });
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant(h, 1, c.timer);
        plant_sine_table(h);
        h.rdram.write_f64(0x80337C98, 1.0 / 3.0);
        h.rdram.write_f32(obj + 0x168, 50.0f);
        // The signed halfword at +0xD2 is the low half of this word. The 1 in the upper half shows
        // that the sign test looks at the halfword and not at the full word.
        h.rdram.write_words(obj + 0xD0, {static_cast<uint32_t>(static_cast<uint16_t>(c.d2)) | 0x00010000u});
        h.rdram.write_words(obj + 0xD8, {1000});
        h.call(func_802BDBAC, {{obj + 0xA4, 4}, {obj + 0xB8, 4}, {obj + 0xC0, 4}, {obj + 0xD0, 4}, {obj + 0xD8, 4}, {obj + 0x14C, 4}});
        const float t = static_cast<float>(c.timer + 1);
        // The arc spans half a turn over eight steps, counted from timer + 1. Timer 0 gives 4096,
        // which is table entry 256; timer 3 gives 16384, the quarter turn; timer 7 gives 32768,
        // where the sine is back near zero.
        const float v = t / 8.0f * 32768.0f;
        // A negative angle does not wrap. Timer -3 gives -2 / 8 x 32768 = -8192, which is expected
        // to become 0xFFFF and so selects the last entry, 4095.
        const uint16_t angle = v < 0.0f ? 0xFFFF : static_cast<uint16_t>(static_cast<int32_t>(v));
        const double s = h.rdram.f32(0x80386000 + 4 * (angle >> 4));
        // The sum is made in double and narrowed once at the end. Narrowing the scaled sine first
        // could change the last bit.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), static_cast<float>(50.0 + (1.0 / 3.0) * s + 3.0)) << c.timer;
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xC0), 64.0f);
        EXPECT_EQ(h.rdram.word(obj + 0xD0), static_cast<uint32_t>(static_cast<uint16_t>(c.d2)) | 0x00010000u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xD8)), 1000 + c.d8_change) << c.d2;
        EXPECT_EQ(step.calls().size(), 1u);
        // On the final step the new state is whatever func_802A3A88 returns, 6 in this test;
        // before that, state 1 is kept.
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.last ? 6u : 1u);
        ASSERT_EQ(sound.calls().size(), c.last ? 1u : 0u);
        if (c.last) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30468081u);
        }
    }
    // The first step added as s16 to +0xD0.
    Fake<fn::func_802A31E0> step;
    Harness h;
    plant(h, 1, 2);
    h.rdram.write_words(obj + 0xD0, {0x00020000});
    // Only the low half of the third argument counts: 0xFFF0 is -16, so 0x00020000 becomes
    // 0x0001FFF0. Adding the whole word would give 0x0003FFF0. The two float arguments are stored
    // unchanged at +0xB8 and +0xC0.
    h.args({0, 0, 0x0001FFF0, 0x00000010}).float_args(1.5f, 2.5f).call(func_802BD91C, {{obj, 0x260}});
    EXPECT_EQ(h.rdram.word(obj + 0xD0), 0x0001FFF0u);
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 1.5f);
    EXPECT_EQ(h.rdram.f32(obj + 0xC0), 2.5f);
}

// The height is (home + amplitude x sine) + 3.0 in double, left to right: this home and amplitude at timer 0
// (sine of entry 256) give 0x431B4DA3 in single; home + (amplitude x sine + 3.0) would give 0x431B4DA2.
TEST(Group13_153, BobbingHeightSumsInOrder) {
    Fake<fn::func_802A31E0> step;
    Fake<fn::func_802A3A88> next;
    Fake<fn::func_802CA1E0> sound;
    Harness h;
    plant(h, 1, 0);
    plant_sine_table(h);
    h.rdram.write_f64(0x80337C98, 0x1.4c50706ed8ff5p+6);
    h.rdram.write_words(obj + 0x168, {0x42F1055D});
    h.call(func_802BDBAC, {{obj + 0xA4, 4}, {obj + 0xB8, 4}, {obj + 0xC0, 4}, {obj + 0xD0, 4}, {obj + 0xD8, 4}, {obj + 0x14C, 4}});
    // The two orders of addition differ in the last bit of the single, so the stored word is
    // compared directly.
    EXPECT_EQ(h.rdram.word(obj + 0xA4), 0x431B4DA3u);
}

TEST(Group13_153, Growth) {
    struct Case {
        int32_t timer;
        float before, after;
        uint32_t state;
    };
    // Start 0.25, step 0.125 in double.
    const Case cases[] = {{0, 9.0f, 0.375f, 3}, {1, 0.875f, 1.0f, 3}, {1, 0.9999999f, static_cast<float>(0.125 + 0.9999999f), 3},
                          {1, 1.0f, 1.0f, 0},   {1, 1.5f, 1.0f, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_8029F4B4> animate;
        Fake<fn::func_8029F430> size;
        Harness h;
        plant(h, 3, c.timer);
        h.rdram.write_f32(0x80337CA8, 0.25f);
        h.rdram.write_f64(0x80337CB0, 0.125);
        h.rdram.write_f32(obj + 0xF8, c.before);
        h.call(func_802BE278, {{obj + 0xF8, 4}, {obj + 0x14C, 4}});
        ASSERT_EQ(animate.calls().size(), 1u);
        EXPECT_EQ(animate.calls()[0].a[0], 8u);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.after) << c.before;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
        ASSERT_EQ(size.calls().size(), 1u);
        // The size call must receive the value after the step or the clamp, not the one the object
        // came in with.
        EXPECT_EQ(size.calls()[0].f12, c.after);
    }
}

TEST(Group13_153, TimedSlide) {
    struct Entry {
        velkor_func_t* func;
        float dx, dz;
    };
    // The three routines share one timeline and differ in the direction of the slide: -120 or 120
    // along the first axis, or -120 along the third.
    const Entry entries[] = {{func_802BEB54, -120.0f, 0.0f}, {func_802BEB8C, 120.0f, 0.0f}, {func_802BEBC4, 0.0f, -120.0f}};
    struct Case {
        int32_t timer;
        bool sound, steps, ends;
        float y;
    };
    // Before timer 20 the offset at +0x100 is -6 at timer 0 and 0 otherwise, negative timers
    // included. The slide steps at 20 and 23, with the sound at 20 alone. From 24 on there is no
    // step; the state becomes 2 and +0x108 is cleared.
    const Case cases[] = {{0, false, false, false, -6.0f}, {19, false, false, false, 0.0f}, {-3, false, false, false, 0.0f},
                          {20, true, true, false, 7.0f},   {23, false, true, false, 7.0f},  {24, false, false, true, 7.0f},
                          {30, false, false, true, 7.0f}};
    for (const Entry& e : entries) {
        for (const Case& c : cases) {
            Fake<fn::func_802CA1E0> sound;
            Harness h;
            plant(h, 1, c.timer);
            h.rdram.write_f32(obj + 0xFC, 10.0f);
            h.rdram.write_f32(obj + 0x100, 7.0f);
            h.rdram.write_f32(obj + 0x104, 20.0f);
            h.rdram.write_f32(obj + 0x108, 9.0f);
            h.call(e.func, {{obj + 0xFC, 16}, {obj + 0x14C, 4}});
            ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
            if (c.sound) {
                EXPECT_EQ(sound.calls()[0].a[0], 0x90192081u);
            }
            // The steps add to the offset that is already there, so the planted 10.0 and 20.0 must
            // show through in the result.
            EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.steps ? 10.0f + e.dx : 10.0f) << c.timer;
            EXPECT_EQ(h.rdram.f32(obj + 0x104), c.steps ? 20.0f + e.dz : 20.0f) << c.timer;
            EXPECT_EQ(h.rdram.f32(obj + 0x100), c.y) << c.timer;
            EXPECT_EQ(h.rdram.word(obj + 0x14C), c.ends ? 2u : 1u);
            EXPECT_EQ(h.rdram.f32(obj + 0x108), c.ends ? 0.0f : 9.0f);
        }
    }
}

TEST(Group13_153, PlacedAtHome) {
    Fake<fn::func_802BE8F4> first;
    Fake<fn::func_802A3E30> run;
    Harness h;
    plant(h, 0);
    // The position is this offset plus the home at +0x164, axis by axis. Mixed signs catch a
    // swapped axis or a subtraction, for example -2.5 + 200 = 197.5 and 3.25 - 300 = -296.75.
    h.rdram.plant_table<float>(obj + 0xFC, {1.5f, -2.5f, 3.25f});
    h.rdram.plant_table<float>(obj + 0x164, {100.0f, 200.0f, -300.0f});
    h.call(func_802BEC34, {{obj + 0xA0, 12}});
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802BE8F4, fn::func_802A3E30}));
    EXPECT_EQ(run.calls()[0].a[0], 0x80330B1Cu);
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 101.5f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 197.5f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), -296.75f);
}
