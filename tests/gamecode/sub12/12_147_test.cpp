// Object behaviour routines between 0x802EA4EC and 0x802EFEF4.
#include "game_test_kit.h"
#include "object_steps.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <array>
#include <string>
#include <vector>

using namespace gvda;
using namespace object_steps;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Drives object behaviour routines through single steps and compares the memory and calls left
// behind. A test builds the fixture, puts in fakes for the callees, overwrites the fields the step
// reads and then runs the routine; the fixture comes first because its constructor fills those
// fields. The routines are given no object argument: global words lead them to the object and to
// the reference object. Fakes hand back the child, the random draws and the test results, which
// lets a case choose the branch taken.
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t ref = 0x80301000;
constexpr uint32_t child = 0x80310000;
constexpr uint32_t whole = 0x260;

struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        // The filler differs by offset, which lets a test prove that a word was not written:
        // 0x0100014C still standing at 0x14C means the state was left alone.
        for (uint32_t off = 0x88; off < 0x1B4; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    // The child gets the same span as the object because spawning routines write into the record
    // that the fake returns.
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {child, whole}}); }
};

} // namespace

TEST(Group12_147, HeldOrPutBack) {
    // Value 2 shows that the check is for exactly 1: it takes the same path as 0, not that of a
    // nonzero value.
    for (uint32_t interaction : {1u, 0u, 2u}) {
        Object h;
        Fake<fn::func_802EA258> held;
        Fake<fn::func_8029F464> animate;
        Fake<fn::func_802EA3F0> a;
        Fake<fn::func_802E98C0> b;
        Fake<fn::func_802E9A4C> walk;
        Fake<fn::func_802E5360> hide;
        h.word(0x134, interaction);
        h.run(func_802EA4EC);
        if (interaction == 1) {
            EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802EA258, fn::func_8029F464, fn::func_802E5360}));
            EXPECT_EQ(animate.calls()[0].a[0], 1u);
            EXPECT_EQ(h.word(0x14C), 0x0100014Cu);
            EXPECT_EQ(h.word(0x154), 0x01000154u);
        } else {
            EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8029F464, fn::func_802EA3F0, fn::func_802E98C0,
                                                       fn::func_802E9A4C, fn::func_802E5360}));
            EXPECT_EQ(animate.calls()[0].a[0], 0u);
            EXPECT_EQ(walk.calls()[0].a[0], 0u);
            EXPECT_EQ(walk.calls()[0].a[1], 10u);
            EXPECT_EQ(h.word(0x14C), 0u);
            EXPECT_EQ(h.word(0x154), 0u);
        }
        EXPECT_EQ(hide.calls()[0].a[0], cur);
        EXPECT_EQ(hide.calls()[0].a[1], 2000u);
    }
}

TEST(Group12_147, Dispatchers) {
    struct Case {
        velkor_func_t* func;
        uint32_t field;
        int32_t value;
        std::vector<fn::Id> calls;
    };
    // The two dispatchers read different fields, 0x124 and 0x14C. Values without a routine, 4 and
    // -1 for the first and 2 for the second, must fall through without a call.
    const Case cases[] = {
        {func_802EA7E0, 0x124, 0, {fn::func_802E4E90}}, {func_802EA7E0, 0x124, 1, {fn::func_8029F66C}},
        {func_802EA7E0, 0x124, 2, {fn::func_802EA75C}}, {func_802EA7E0, 0x124, 3, {fn::func_802EA6F8}},
        {func_802EA7E0, 0x124, 4, {}},                  {func_802EA7E0, 0x124, -1, {}},
        {func_802ECBA4, 0x14C, 0, {fn::func_802EC9F0}}, {func_802ECBA4, 0x14C, 1, {fn::func_802EC4E0}},
        {func_802ECBA4, 0x14C, 2, {}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802E4E90> motion;
        Fake<fn::func_8029F66C> hide;
        Fake<fn::func_802EA75C> thrown;
        Fake<fn::func_802EA6F8> dropped;
        Fake<fn::func_802EC9F0> s0;
        Fake<fn::func_802EC4E0> s1;
        h.word(c.field, static_cast<uint32_t>(c.value));
        h.run(c.func);
        EXPECT_EQ(callees(), c.calls) << c.field << " " << c.value;
    }
}

TEST(Group12_147, VanishesOnEverySixteenthFrame) {
    struct Case {
        uint32_t counter;
        bool ends;
    };
    // The low four bits of the counter decide. 32 and 0x7FFFFFF0 have them clear and end the
    // object; 0x18 is a multiple of 8 but not of 16 and does not.
    const Case cases[] = {{32, true}, {33, false}, {0, true}, {0x7FFFFFF0, true}, {0x1F, false}, {0x18, false}};
    for (const Case& c : cases) {
        Object h;
        h.rdram.write_words(0x8032D5D4, {c.counter});
        // Starting from 0x21 instead of 1 shows that the whole halfword is cleared, not just its
        // low bit.
        h.rdram.plant_table<int16_t>(cur + 0x74, {0x21});
        h.run(func_802EAA50);
        EXPECT_EQ(h.rdram.half(cur + 0x74), c.ends ? 0u : 0x21u) << c.counter;
    }
}

TEST(Group12_147, ThrowsAChildUp) {
    struct Case {
        int32_t angle;
        float r;
    };
    const Case cases[] = {{0x1000, 0.5f}, {-0x9000, 0.999f}, {0x7FFF0000, 0.25f}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, child); }};
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_80383CB4> rnd{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.r); }};
        h.word(0x108, static_cast<uint32_t>(c.angle));
        h.f32(0xA4, 40.5f);
        h.run(func_802EB7E0);
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[1], 116u);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x13003068u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x38300081u);
        EXPECT_EQ(h.rdram.f32(child + 0xB8), 10.0f);
        EXPECT_EQ(h.rdram.f32(child + 0xB0), 100.0f);
        // The child starts 310 above the parent's 40.5f.
        EXPECT_EQ(h.rdram.f32(child + 0xA4), 350.5f);
        // The sum is made in float and cut toward zero. For 0x1000 and 0.5f it is 36864 + 512 =
        // 37376; for -0x9000 and 0.999f it is -4096 + 1022.976, which gives -3073 and not -3074.
        // The angle is not reduced to 16 bits, as the 0x7FFF0000 case shows.
        const int32_t heading = static_cast<int32_t>(c.r * 1024.0f + static_cast<float>(c.angle + 0x8000));
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(child + 0xC8)), heading) << c.angle;
    }
}

TEST(Group12_147, BreaksAndDropsWhenItsTestReports) {
    for (uint32_t result : {0u, 1u, 2u}) {
        Object h;
        Fake<fn::func_802E5B18> test{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, result); }};
        Fake<fn::func_802A37AC> shake;
        Fake<fn::func_802F2B88> drop;
        h.rdram.write_f32(0x80338598, 123.25f);
        h.run(func_802EBC88);
        // A result of 2 must do nothing, so the routine compares with 1 instead of testing for
        // nonzero.
        ASSERT_EQ(drop.calls().size(), result == 1 ? 1u : 0u) << result;
        EXPECT_EQ(shake.calls().size(), result == 1 ? 1u : 0u);
        if (result == 1) {
            EXPECT_EQ(drop.calls()[0].f12, 123.25f);
            EXPECT_EQ(drop.calls()[0].f14, 600.0f);
            EXPECT_EQ(drop.calls()[0].a[2], 0xC5ABE000u);
        }
    }
}

TEST(Group12_147, LinksItsNewChild) {
    Object h;
    Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, child); }};
    h.run(func_802EC7CC);
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[0], cur);
    EXPECT_EQ(spawn.calls()[0].a[1], 0u);
    EXPECT_EQ(spawn.calls()[0].a[2], 0x130037E0u);
    EXPECT_EQ(h.rdram.word(cur + 0x68), child);
}

TEST(Group12_147, GrowsFadesAndEndsAtTwentyEight) {
    struct Case {
        int32_t timer, level;
        uint32_t counter_after;
        int32_t level_after;
        bool ends;
    };
    // The level falls by 10, and a result under 10 becomes 0: 20 leaves 10, but 19 would leave 9
    // and gives 0. A level already below zero also ends at 0. Timer 28 ends the object and 29 does
    // not, so passing 28 is not enough.
    const Case cases[] = {{0, 255, 8, 245, false}, {3, 20, 7, 10, false}, {7, 19, 7, 0, false},
                          {28, 15, 8, 0, true},    {29, -50, 7, 0, false}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029F430> scale;
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x17C, static_cast<uint32_t>(c.level));
        h.word(0xF0, 7);
        h.f32(0xA4, 10.0f);
        h.f32(0xB0, 2.5f);
        h.rdram.plant_table<int16_t>(cur + 0x74, {1});
        h.run(func_802ECEA0);
        ASSERT_EQ(scale.calls().size(), 1u);
        const float t = static_cast<float>(c.timer);
        // The division is done in float and the rest in double before rounding back, and the bits
        // must match exactly, so arithmetic in another precision could fail here. Timer 28 gives
        // 28 / 14 * 9 + 1 = 19.
        EXPECT_EQ(f32_to_bits(scale.calls()[0].f12), f32_to_bits(static_cast<float>(static_cast<double>(t / 14.0f) * 9.0 + 1.0)))
            << c.timer;
        EXPECT_EQ(h.word(0xF0), c.counter_after) << c.timer;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x17C)), c.level_after) << c.timer;
        EXPECT_EQ(h.f32(0xA4), 12.5f);
        EXPECT_EQ(h.rdram.half(cur + 0x74), c.ends ? 0u : 1u);
    }
}

TEST(Group12_147, EffectThenGoneAndSetUps) {
    {
        Object h;
        Fake<fn::func_802AAE8C> effect;
        h.rdram.plant_table<int16_t>(cur + 0x74, {1});
        h.run(func_802ED45C);
        ASSERT_EQ(effect.calls().size(), 1u);
        EXPECT_EQ(effect.calls()[0].a[0], 0u);
        EXPECT_EQ(effect.calls()[0].a[1], 10u);
        // A float that follows integer arguments travels in an integer register, so its raw bits
        // are compared.
        EXPECT_EQ(effect.calls()[0].a[2], f32_to_bits(30.0f));
        EXPECT_EQ(h.rdram.half(cur + 0x74), 0u);
    }
    struct Case {
        velkor_func_t* func;
        float g;
        bool animated;
    };
    const Case cases[] = {{func_802EE124, 3.0f, true}, {func_802EF21C, 12.0f, false}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029F464> animate;
        h.run(c.func);
        EXPECT_EQ(h.f32(0xE4), c.g);
        EXPECT_EQ(h.f32(0x170), 1.0f);
        EXPECT_EQ(h.f32(0x174), 2.0f);
        ASSERT_EQ(animate.calls().size(), c.animated ? 1u : 0u);
        if (c.animated) {
            EXPECT_EQ(animate.calls()[0].a[0], 0u);
        }
        EXPECT_EQ(h.word(0x17C), c.animated ? 0u : 0x0100017Cu);
    }
}

TEST(Group12_147, FiresOnceWhenTheReferenceComesNear) {
    struct Case {
        int32_t state;
        uint32_t near;
        int32_t state_after;
        bool fires;
    };
    // State 1 is an object that has already fired: a near reference changes nothing, and the
    // distance routine is not even called. That is what keeps the spawn and the sound to one time.
    const Case cases[] = {{0, 1, 1, true}, {0, 0, 0, false}, {1, 1, 1, false}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A34A4> block;
        Fake<fn::func_802E5208> within{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.near); }};
        Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, child); }};
        Fake<fn::func_802CA1E0> sound;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        // Planted nonzero in all three cases, because the word must be cleared whether or not the
        // object fires.
        h.word(0x134, 0xFFFF);
        h.rdram.plant_table<float>(cur + 0xA0, {1.5f, 2.5f, 3.5f});
        h.run(func_802EE8F4);
        EXPECT_EQ(block.calls()[0].a[0], cur);
        EXPECT_EQ(block.calls()[0].a[1], 0x803326A4u);
        ASSERT_EQ(within.calls().size(), c.state == 0 ? 1u : 0u);
        if (c.state == 0) {
            EXPECT_EQ(within.calls()[0].f12, 1.5f);
            EXPECT_EQ(within.calls()[0].f14, 2.5f);
            // The first two floats go in f12 and f14; the third lands in an integer register as
            // raw bits, with the integer 400 after it.
            EXPECT_EQ(within.calls()[0].a[2], f32_to_bits(3.5f));
            EXPECT_EQ(within.calls()[0].a[3], 400u);
        }
        ASSERT_EQ(spawn.calls().size(), c.fires ? 1u : 0u);
        if (c.fires) {
            EXPECT_EQ(spawn.calls()[0].a[1], 102u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x130039A0u);
            EXPECT_EQ(sound.calls()[0].a[0], 0x30762081u);
        }
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after);
        EXPECT_EQ(h.word(0x134), 0u);
    }
}

TEST(Group12_147, SinkingStates) {
    struct Case {
        int32_t state, timer;
        uint32_t standing;
        float y, vy;
        int32_t state_after;
        float y_after, vy_after;
    };
    const float home = 300.0f;
    // State 0 waits until the reference's word at 0x214 holds this object's address. State 2 sets
    // the speed to -10 and moves before it compares: 130 drops to 120 and is raised to 128 with
    // state 3, while 138 lands on exactly 128 and stays in state 2. In state 3, timer 8 puts the
    // height at 128 and clears the speed.
    const Case cases[] = {
        {0, 3, cur, 500.0f, 1.0f, 1, 500.0f, 1.0f},
        {0, 3, ref, 500.0f, 1.0f, 0, 500.0f, 1.0f},
        {1, 3, 0, 500.0f, 1.0f, 1, home - table_sine((3 * 4096 & 0xFFFF) >> 4) * 10.0f, 1.0f},
        {1, 8, 0, 500.0f, 1.0f, 2, home - table_sine((8 * 4096 & 0xFFFF) >> 4) * 10.0f, 1.0f},
        {2, 9, 0, 130.0f, 1.0f, 3, 128.0f, -10.0f},
        {2, 9, 0, 138.0f, 1.0f, 2, 128.0f, -10.0f},
        {3, 7, 0, 0.0f, -10.0f, 3, table_sine((7 * 4096 & 0xFFFF) >> 4) * 10.0f + 128.0f, -10.0f},
        {3, 8, 0, 0.0f, -10.0f, 3, 128.0f, 0.0f},
        {4, 8, cur, 9.0f, -1.0f, 4, 9.0f, -1.0f},
    };
    for (const Case& c : cases) {
        Object h;
        plant_sine_table(h);
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.rdram.write_words(ref + 0x214, {c.standing});
        h.f32(0xA4, c.y);
        h.f32(0xB0, c.vy);
        h.f32(0x168, home);
        h.run(func_802EFEF4);
        const std::string tag = std::to_string(c.state) + "/" + std::to_string(c.timer);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after) << tag;
        EXPECT_EQ(h.f32(0xA4), c.y_after) << tag;
        EXPECT_EQ(h.f32(0xB0), c.vy_after) << tag;
    }
}
