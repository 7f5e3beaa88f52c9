// Timed effects, home-point and path-following objects (0x802ED28C-0x802EEEB4).
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Slots 39 and 40 of the same 0x260-byte record array.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 39;
constexpr uint32_t ref = 0x8033D488 + 0x260 * 40;
uint32_t bits(float f) { return f32_to_bits(f); }
// Unlike the earlier home-point set-up, home gets its own height of 12.0. It differs from the
// object's 2.0, so a routine that took the wrong one would be noticed.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, ref, state, timer);
    h.rdram.write(obj + 0x74, {0, 1});
    h.rdram.plant_table<float>(obj + 0xA0, {1.0f, 2.0f, 3.0f});
    h.rdram.plant_table<float>(obj + 0x164, {11.0f, 12.0f, 13.0f});
}
} // namespace

TEST(Group13_174, GrowingSpin) {
    struct Case {
        int32_t timer, flag;
        bool scales, gone;
        float size;
    };
    // While the timer is below 10 the object scales and turns by 0x1000 a frame, from 0x100 to
    // 0x1100. The flag only slows the growth, dividing by 30 instead of 10: timer 9 gives 0.3
    // instead of 0.9. Later it stops scaling, and at 59 it is switched off.
    const Case cases[] = {{0, 0, true, false, 0.0f}, {9, 0, true, false, 0.9f}, {9, 1, true, false, 0.3f},
                          {10, 0, false, false, 0.0f}, {59, 0, false, true, 0.0f}, {58, 1, false, false, 0.0f}};
    for (const Case& c : cases) {
        Fake<fn::func_8029F430> size;
        Harness h;
        plant(h, 0, c.timer);
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.flag)});
        h.rdram.write_words(obj + 0xD4, {0x100});
        // A negative halfword shows that the angle is sign-extended when it is copied to the word
        // at +0xD4.
        write_s16(h, ref + 0x1C, -0x1234);
        h.call(func_802ED28C, {{obj + 0xD4, 4}, {obj + 0x74, 2}});
        ASSERT_EQ(size.calls().size(), c.scales ? 1u : 0u);
        if (c.scales) {
            EXPECT_EQ(size.calls()[0].f12, static_cast<float>(static_cast<double>(c.timer) / (c.flag != 0 ? 30.0 : 10.0)));
            EXPECT_EQ(h.rdram.word(obj + 0xD4), 0x1100u);
        } else {
            EXPECT_EQ(h.rdram.word(obj + 0xD4), static_cast<uint32_t>(-0x1234));
        }
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.gone ? 0u : 1u);
    }
    // The companion routine lowers y by 15 in one frame, 2 - 15 = -13, and clears the halfword at
    // +0x74 at timer 12 but not at 11.
    for (int32_t timer : {11, 12}) {
        Harness h;
        plant(h, 0, timer);
        h.call(func_802ED40C, {{obj + 0xA4, 4}, {obj + 0x74, 2}});
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), -13.0f);
        EXPECT_EQ(h.rdram.half(obj + 0x74), timer == 12 ? 0u : 1u);
    }
}

TEST(Group13_174, RandomStart) {
    // Parameters 0 and 4 lie just outside the handled range 1 to 3; for them the planted -1 at
    // +0xF4 must survive.
    for (auto [parameter, range] : {std::pair{1u, 10.0f}, {2u, 15.0f}, {3u, 20.0f}, {0u, -1.0f}, {4u, -1.0f}}) {
        Fake<fn::func_80383CB4> random([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.4567f); });
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x144, {parameter});
        h.rdram.write_words(obj + 0xD4, {0x100});
        h.rdram.write_f32(obj + 0xF4, -1.0f);
        h.call(func_802EDDFC, {{obj + 0xD4, 4}, {obj + 0xA0, 4}, {obj + 0x164, 4}, {obj + 0xF4, 4}, {obj + 0x154, 4}});
        // A quarter turn is subtracted without wrapping to 16 bits, so the word becomes
        // 0xFFFFC100.
        EXPECT_EQ(h.rdram.word(obj + 0xD4), static_cast<uint32_t>(0x100 - 0x4000));
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 3.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x164), 3.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), range);
        EXPECT_EQ(h.rdram.word(obj + 0x154), 45u);
    }
}

TEST(Group13_174, HomeSeeker) {
    struct Case {
        int16_t status;
        int32_t flag;
        uint32_t home, near;
        int32_t next_flag;
        uint32_t state;
        uint32_t hit = 0; // +0x134
    };
    // A hit (0xC000) sets state 5 in func_802EE1A0, which the home and proximity tests then override.
    const Case cases[] = {{9, 0, 0, 0, 5, 1},         {9, 2, 0, 0, 2, 1},         {8, 0, 0, 0, 0, 1},
                          {0, 3, 1, 0, 0, 4},         {0, 3, 0, 1, 0, 2},         {9, 0, 1, 1, 0, 2},
                          {0, 3, 0, 0, 3, 5, 0xC000}, {0, 3, 1, 0, 0, 4, 0xC000}, {0, 3, 0, 1, 0, 2, 0xC000}};
    for (const Case& c : cases) {
        // The angle comes back as a sign-extended halfword, and the check on the turning step
        // expects it to be passed on in that form.
        Fake<fn::func_8037A9A8> atan([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFF9000); });
        Fake<fn::func_8029E530> approach([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x4444); });
        Fake<fn::func_802E4E90> motion([&](uint8_t* rdram, velkor_context* ctx) {
            EXPECT_EQ(lw(rdram, obj + 0xC8), 0x4444u); // the step moves along the turned heading
            returns(ctx, static_cast<uint32_t>(c.status));
        });
        Fake<fn::func_802EE268> a;
        // Repeats the effect on the state that the caller depends on: both bits of 0xC000 must be
        // set, and the hit word is cleared afterwards either way. Without it, the rows with a hit
        // could not show which later test overrides state 5.
        Fake<fn::func_802EE1A0> b([](uint8_t* rdram, velkor_context*) {
            const uint32_t o = lw(rdram, current_object);
            if ((lw(rdram, o + 0x134) & 0xC000) == 0xC000) {
                sw(rdram, o + 0x14C, 5);
            }
            sw(rdram, o + 0x134, 0);
        });
        Fake<fn::func_802E52B8> at_home([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.home); });
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029F464> animate;
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); });
        Harness h;
        plant(h, 1);
        h.rdram.write_words(obj + 0xC8, {0x100});
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(c.flag)});
        h.rdram.write_words(obj + 0x134, {c.hit});
        h.rdram.write_f32(obj + 0xA8, -7.0f); // home 20 away in z, 10 in x
        h.call(func_802EE598, {{obj + 0xC8, 4}, {obj + 0xF4, 4}, {obj + 0x14C, 4}, {obj + 0x134, 4}});
        // The order matters: the heading is turned before the motion step uses it, and the hit
        // handling runs before the home test that may replace its state.
        std::vector<fn::Id> order = {fn::func_8037A9A8, fn::func_8029E530, fn::func_802E4E90, fn::func_802EE268,
                                     fn::func_802EE1A0, fn::func_802E52B8};
        if (c.home != 0) {
            // Arriving at home adds three calls between the home test and the proximity test,
            // which still runs afterwards.
            order.insert(order.end(), {fn::func_8029EDCC, fn::func_802CA1E0, fn::func_8029F464});
        }
        order.push_back(fn::func_802E5208);
        EXPECT_EQ(callees(), order);
        EXPECT_EQ(atan.calls()[0].f12, 20.0f); // dz
        EXPECT_EQ(atan.calls()[0].f14, 10.0f); // dx
        // Current heading, target and step: the heading may turn by up to 2048 a frame towards
        // home.
        EXPECT_EQ(a3(approach.calls()[0]), (std::array<uint32_t, 3>{0x100, 0xFFFF9000, 2048}));
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x4444u);
        // The status is a signed halfword, so it is widened with its sign before the comparison
        // with the register.
        EXPECT_EQ(a.calls()[0].a[0], static_cast<uint32_t>(static_cast<int32_t>(c.status)));
        EXPECT_EQ(at_home.calls()[0].a, (std::array<uint32_t, 4>{obj, bits(11.0f), bits(12.0f), bits(13.0f)}));
        EXPECT_EQ(at_home.calls()[0].stack[0], 100u);
        EXPECT_EQ(within.calls()[0].f12, 11.0f);
        EXPECT_EQ(within.calls()[0].f14, 12.0f);
        EXPECT_EQ(within.calls()[0].a[2], bits(13.0f));
        EXPECT_EQ(within.calls()[0].a[3], 800u);
        // The home result is 0 or 1, so it serves directly as the expected number of spawns.
        ASSERT_EQ(spawn.calls().size(), c.home);
        if (c.home != 0) {
            EXPECT_EQ(a3(spawn.calls()[0]), (std::array<uint32_t, 3>{obj, 116, 0x130039D4}));
            EXPECT_EQ(sound.calls()[0].a[0], 0x30762081u);
            EXPECT_EQ(animate.calls()[0].a[0], 0u);
        }
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF4)), c.next_flag);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
    }
}

TEST(Group13_174, PathFollower) {
    struct Case {
        int32_t r;
        uint32_t near;
        int16_t status;
        float speed, vy;
        float next_speed;
        bool gone, shake, sound;
    };
    // Speed limit 69.5.
    const Case cases[] = {{0, 0, 0, 69.5f, 0.0f, 69.5f, false, false, false}, {0, 0, 0, 70.5f, 0.0f, 70.0f, false, false, false},
                          {-1, 1, 0, 10.0f, 0.0f, 10.0f, true, true, false},  {-1, 0, 0, 10.0f, 0.0f, 10.0f, true, false, false},
                          {0, 0, 1, 10.0f, 5.5f, 10.0f, false, false, true},  {0, 0, 1, 10.0f, 5.0f, 10.0f, false, false, false},
                          {0, 0, 2, 10.0f, 9.0f, 10.0f, false, false, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802EEA7C> model;
        // The motion step moves the object; the path step writes the yaw to its point.
        Fake<fn::func_802E4E90> motion([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t x = lw(rdram, current_object) + 0xA0;
            swc1(rdram, x, lwc1(rdram, x) + 0.5f);
            returns(ctx, static_cast<uint32_t>(c.status));
        });
        Fake<fn::func_802A2C5C> path([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, lw(rdram, current_object) + 0x10C, 0x3333);
            returns(ctx, static_cast<uint32_t>(c.r));
        });
        Fake<fn::func_8029E530> approach([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x2222); });
        Fake<fn::func_802EEA24> after;
        Fake<fn::func_802E5208> within([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.near); });
        Fake<fn::func_802A37AC> gone;
        Fake<fn::func_802AAE8C> shake;
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant(h, 1);
        h.rdram.write_f64(0x80338680, 69.5);
        // An old yaw that the path step replaces with 0x3333. If the routine read it too early,
        // 0x1111 would turn up at +0xF4 and in the turning step.
        h.rdram.write_words(obj + 0x10C, {0x1111});
        h.rdram.write_words(obj + 0xC8, {0x100});
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.call(func_802EEB64, {{obj + 0xF4, 4}, {obj + 0xC8, 4}, {obj + 0xB8, 4}, {obj + 0x74, 2}, {obj + 0xA0, 4}, {obj + 0x10C, 4}});
        const std::vector<fn::Id> first = {fn::func_802EEA7C, fn::func_802E4E90, fn::func_802A2C5C, fn::func_8029E530, fn::func_802EEA24};
        const std::vector<fn::Id> ran = callees();
        // Without five entries, begin() + 5 would run past the end of the vector, so a shorter
        // list has to stop the test here. Calls after the fifth depend on the case and are checked
        // one by one below.
        ASSERT_GE(ran.size(), 5u);
        EXPECT_EQ(std::vector<fn::Id>(ran.begin(), ran.begin() + 5), first);
        EXPECT_EQ(h.rdram.word(obj + 0xF4), 0x3333u);
        EXPECT_EQ(a3(approach.calls()[0]), (std::array<uint32_t, 3>{0x100, 0x3333, 1024}));
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x2222u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.next_speed);
        EXPECT_EQ(after.calls().size(), 1u);
        // The radius is tested only at the end of the path. Its x of 1.5 is the planted 1.0 plus
        // the motion, so the position is read after the step.
        ASSERT_EQ(within.calls().size(), c.r == -1 ? 1u : 0u);
        if (c.r == -1) {
            EXPECT_EQ(within.calls()[0].f12, 1.5f);
            EXPECT_EQ(within.calls()[0].f14, 2.0f);
            EXPECT_EQ(within.calls()[0].a[2], bits(3.0f));
            EXPECT_EQ(within.calls()[0].a[3], 7000u);
        }
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.gone ? 0u : 1u);
        ASSERT_EQ(shake.calls().size(), c.shake ? 1u : 0u);
        if (c.shake) {
            EXPECT_EQ(a3(shake.calls()[0]), (std::array<uint32_t, 3>{0, 0, bits(92.0f)}));
            EXPECT_EQ(gone.calls().size(), 1u);
        }
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30400081u);
        }
    }
}

TEST(Group13_174, PathStartAndValues) {
    struct Case {
        uint32_t parameter;
        float speed;
        bool small;
    };
    // Parameter 4 shares the speed of parameter 1 but is also scaled down and gets 39.0 at +0xDC.
    // Parameter 5 is not handled, so the planted -1 remains.
    const Case cases[] = {{0, 20.0f, false}, {1, 10.0f, false}, {2, 20.0f, false}, {3, 25.0f, false}, {4, 10.0f, true}, {5, -1.0f, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802EEA7C> model;
        Fake<fn::func_802A2C5C> path([](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, lw(rdram, current_object) + 0x10C, 0x5151);
            returns(ctx, 0);
        });
        Fake<fn::func_8029F430> size;
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x144, {c.parameter});
        h.rdram.write_words(obj + 0x10C, {0x1111});
        h.rdram.write_f32(obj + 0xB8, -1.0f);
        h.rdram.write_f32(0x8033869C, 0.625f);
        h.call(func_802EECB8, {{obj + 0xC8, 4}, {obj + 0xB8, 4}, {obj + 0xDC, 4}, {obj + 0x10C, 4}});
        EXPECT_EQ(callees()[0], fn::func_802EEA7C);
        EXPECT_EQ(callees()[1], fn::func_802A2C5C);
        // At the start the heading takes the path's yaw at once, with no gradual turn as in the
        // following state.
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x5151u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        ASSERT_EQ(size.calls().size(), c.small ? 1u : 0u);
        if (c.small) {
            EXPECT_EQ(size.calls()[0].f12, 0.625f);
            EXPECT_EQ(h.rdram.f32(obj + 0xDC), 39.0f);
        }
    }
    struct Values {
        uint32_t parameter;
        float f4, f8;
    };
    // Parameters 0 and 2 load their first value from two different memory constants, planted with
    // distinct numbers so that a swap shows. Parameter 1 yields 8000 with nothing planted for it,
    // and parameter 3 leaves both fields as they were.
    for (const Values& v : {Values{0, 1234.5f, 2.0f}, Values{1, 8000.0f, 1.0f}, Values{2, 4321.5f, 2.0f}, Values{3, -1.0f, -2.0f}}) {
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x144, {v.parameter});
        h.rdram.write_f32(0x803386A0, 1234.5f);
        h.rdram.write_f32(0x803386A4, 4321.5f);
        h.rdram.write_f32(obj + 0xF4, -1.0f);
        h.rdram.write_f32(obj + 0xF8, -2.0f);
        h.call(func_802EEEB4, {{obj + 0xF4, 8}});
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), v.f4);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), v.f8);
    }
}
