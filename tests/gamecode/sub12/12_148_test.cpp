// Object behaviour routines between 0x802F0104 and 0x802F24F4.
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

// Runs setup and per-step routines on a planted object and checks the motion, links and calls they
// produce. The fixture puts the object's address in a global word and fills its fields; a test
// then adds the fields in play and its fakes, and runs the routine last. Several routines read
// constants from fixed addresses, so the tests plant values of their own there and look for them
// in the result. Fakes return the objects, flags and draws that pick the branch.
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t other = 0x80301000;
constexpr uint32_t child = 0x80310000;
constexpr uint32_t whole = 0x260;

struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        for (uint32_t off = 0x88; off < 0x1B4; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {child, whole}}); }
};

} // namespace

TEST(Group12_148, ScaledAndGoneWhenTheOtherKindMoved) {
    struct Case {
        uint32_t found;
        int32_t state;
        bool gone;
    };
    // State -1 counts as much as 1, so the check is for nonzero. In the last row nothing is found,
    // and the state of 1 still lying in memory must have no effect.
    const Case cases[] = {{other, 1, true}, {other, 0, false}, {other, -1, true}, {0, 1, false}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_8029F95C> find{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.found); }};
        h.rdram.write_f32(0x803386B0, 0.35f);
        h.rdram.write_words(other + 0x14C, {static_cast<uint32_t>(c.state)});
        h.rdram.plant_table<int16_t>(cur + 0x74, {1});
        h.run(func_802F0104);
        EXPECT_EQ(scale.calls()[0].f12, 0.35f);
        EXPECT_EQ(find.calls()[0].a[0], 0x13003B60u);
        EXPECT_EQ(h.rdram.half(cur + 0x74), c.gone ? 0u : 1u) << c.found << " " << c.state;
    }
}

TEST(Group12_148, SwayBobSpinAndSparks) {
    struct Case {
        int32_t timer, spin;
        float vy;
        int32_t spin_after;
        float vy_after;
        bool sparks;
        int32_t state;
    };
    // The fixture's filler for 0x14C, so it stands for a state that was not written.
    const int32_t keep = 0x0100014C;
    // Above timer 59 the spin grows by 256 a step and stops at 6144: 6000 would reach 6256, while
    // 100 becomes 356. The speed at 0xB0 is set to 5.0f at timer 60 and left alone at 61. Sparks
    // still come at 89 and have stopped at 90; timer 150 moves to state 2.
    const Case cases[] = {
        {59, 6000, 1.5f, 6000, 1.5f, true, keep},
        {60, 6000, 1.5f, 6144, 5.0f, true, keep}, // 6256 capped
        {61, 5888, 1.5f, 6144, 1.5f, true, keep}, // exactly 6144 is not above
        {89, 100, -2.0f, 356, -2.0f, true, keep},
        {90, 100, -2.0f, 356, -2.0f, false, keep},
        {150, 100, -2.0f, 356, -2.0f, false, 2},
    };
    for (const Case& c : cases) {
        Object h;
        plant_sine_table(h);
        Fake<fn::func_802E3F68> absolute{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); }};
        Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, child); }};
        int n = 0;
        // The first draw differs from the next, so the child's fields at 0xB8 and 0xE4 would
        // change if the draws were swapped.
        Fake<fn::func_80383CB4> rnd{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, n++ == 0 ? 0.25f : 0.75f); }};
        // Bit 15 is set, and the child must get 0x0000C001, so the value is not sign-extended.
        Fake<fn::func_80383BB0> bits{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xC001); }};
        h.rdram.write_f32(0x803386B4, 0.6f);
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x118, static_cast<uint32_t>(c.spin));
        h.word(0xD4, 0x100);
        h.f32(0xB0, c.vy);
        h.f32(0xA4, 50.0f);
        h.f32(0x164, 10.0f);
        h.f32(0x168, 20.0f);
        h.run(func_802F0288);
        const std::string tag = std::to_string(c.timer);
        const uint32_t t = static_cast<uint32_t>(c.timer);
        // The angle repeats every 4 timer steps: timer 59 gives 49152 and index 3072, timer 60
        // gives 0. The swing is around the value at 0x164, not the current 0xA0, so it does not
        // drift.
        EXPECT_EQ(h.f32(0xA0), 10.0f + table_sine(((t * 16384u) & 0xFFFF) >> 4) * 40.0f) << tag;
        if (c.timer > 59) {
            EXPECT_EQ(static_cast<int32_t>(h.word(0x118)), c.spin_after) << tag;
            EXPECT_EQ(h.f32(0xB0), c.vy_after) << tag;
            // Both additions use values already updated in this step: with a spin of 100, 0xD4
            // grows by 356.
            EXPECT_EQ(static_cast<int32_t>(h.word(0xD4)), 0x100 + c.spin_after) << tag;
            EXPECT_EQ(h.f32(0xA4), 50.0f + c.vy_after) << tag;
            EXPECT_TRUE(absolute.calls().empty());
        } else {
            EXPECT_EQ(static_cast<int32_t>(h.word(0x118)), c.spin) << tag;
            ASSERT_EQ(absolute.calls().size(), 1u);
            // This angle repeats every 8 steps, half the rate of the sway. The absolute value then
            // keeps the height at or above 20.0f.
            const float s = table_sine(((t * 8192u) & 0xFFFF) >> 4) * 10.0f;
            EXPECT_EQ(absolute.calls()[0].f12, s);
            EXPECT_EQ(h.f32(0xA4), 20.0f + std::fabs(s)) << tag;
        }
        ASSERT_EQ(spawn.calls().size(), c.sparks ? 1u : 0u) << tag;
        if (c.sparks) {
            EXPECT_EQ(spawn.calls()[0].a[0], cur);
            EXPECT_EQ(spawn.calls()[0].a[1], 138u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13003BECu);
            EXPECT_EQ(h.rdram.f32(child + 0xB8), 22.5f);
            EXPECT_EQ(h.rdram.word(child + 0xC8), 0xC001u);
            EXPECT_EQ(h.rdram.f32(child + 0xF4), 0.6f);
            EXPECT_EQ(h.rdram.f32(child + 0xE4), 2.75f);
        }
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << tag;
    }
}

TEST(Group12_148, RollerAndSoundSetUps) {
    {
        Object h;
        Fake<fn::func_8029F430> scale;
        h.rdram.write_f32(0x803386B8, 0.9f);
        h.f32(0xF4, 1.75f);
        h.run(func_802F06A8);
        EXPECT_EQ(h.f32(0x170), 0.9f);
        EXPECT_EQ(h.f32(0x174), 2.0f);
        EXPECT_EQ(h.word(0xF0), 3u);
        EXPECT_EQ(scale.calls()[0].f12, 1.75f);
    }
    {
        Object h;
        Fake<fn::func_802CA190> sound;
        h.run(func_802F07F4);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x40010001u);
    }
}

TEST(Group12_148, BallSetUpWithDriverAndCompanion) {
    // The search may find nothing; the link at 0x68 is then 0, and the companion is still made.
    for (uint32_t driver : {other, 0u}) {
        Object h;
        Fake<fn::func_8029F95C> find{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, driver); }};
        Fake<fn::func_8029E9AC> make{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, child); }};
        h.rdram.write_f32(0x803386BC, 0.4f);
        h.rdram.write_f32(0x803386C0, 0.05f);
        h.rdram.plant_table<float>(cur + 0xA0, {1.0f, 2.0f, 3.0f});
        h.run(func_802F0A40);
        EXPECT_EQ(h.f32(0x164), 1.0f);
        EXPECT_EQ(h.f32(0x168), 2.0f);
        EXPECT_EQ(h.f32(0x16C), 3.0f);
        EXPECT_EQ(h.f32(0xE4), 10.0f);
        EXPECT_EQ(h.f32(0x170), 0.4f);
        EXPECT_EQ(h.f32(0x174), 2.0f);
        EXPECT_EQ(h.f32(0xB0), 0.0f);
        EXPECT_EQ(h.f32(0xB8), 0.0f);
        EXPECT_EQ(h.f32(0xF4), 0.05f);
        EXPECT_EQ(find.calls()[0].a[0], 0x13003D0Cu);
        EXPECT_EQ(h.word(0x68), driver != 0 ? driver : 0u);
        ASSERT_EQ(make.calls().size(), 1u);
        EXPECT_EQ(make.calls()[0].a, (std::array<uint32_t, 4>{cur, 0, 0, 0x13003D34}));
        EXPECT_EQ(make.calls()[0].stack_words<6>(),
                  (std::array<uint32_t, 6>{0xFFFFFE6Eu, 461, 0xFFFFF4AEu, 0, 0, 0}));
    }
}

TEST(Group12_148, RollAndFadeCappedAtOne) {
    struct Case {
        float r, speed, fade;
        int32_t d0_step;
        float fade_after;
    };
    const double rate = 0.0125;
    // The step fits speed * 100 / r cut toward zero: 10 and 4 give 250, -10 and 3 give -333. The
    // fade gains rate * speed and stops at 1: 0.95 + 0.125 would be 1.075.
    const Case cases[] = {
        {4.0f, 10.0f, 0.5f, 250, static_cast<float>(rate * 10.0 + 0.5)},
        {4.0f, 10.0f, 0.95f, 250, 1.0f},
        {3.0f, -10.0f, 0.2f, -333, static_cast<float>(rate * -10.0 + static_cast<double>(0.2f))},
        {0.5f, 1000.0f, 0.0f, 3392, 1.0f}, // 200000: the low 16 bits only
    };
    for (const Case& c : cases) {
        Object h;
        // The rate is a double, and the new fade is rounded to float only at the end. The bits are
        // compared, so working in float throughout could fail.
        h.rdram.write_f64(0x803386C8, rate);
        h.f32(0xB8, c.speed);
        h.f32(0xF4, c.fade);
        h.word(0xD0, 0x10000);
        h.float_args(c.r);
        h.run(func_802F0BD4);
        EXPECT_EQ(static_cast<int32_t>(h.word(0xD0)), 0x10000 + c.d0_step) << c.r;
        EXPECT_EQ(f32_to_bits(h.f32(0xF4)), f32_to_bits(c.fade_after)) << c.r;
    }
}

TEST(Group12_148, RollLandsAndSquashes) {
    struct Case {
        uint32_t flags;
        float vy;
        uint32_t f4;
        bool floor, squash;
        uint32_t f4_after;
        float vy_after;
    };
    // Bit 0 of the motion result leads to the floor call. A nonzero speed at 0xB0 then makes it a
    // landing: 0xF4 becomes 1 and the squash runs in the same step. The last row has no floor but
    // 0xF4 already at 1, so the squash goes on; at 2 it does not run.
    const Case cases[] = {
        {0x1, -3.0f, 0, true, true, 1, 0.0f},
        {0x1, -0.0f, 0, true, false, 0, -0.0f}, // -0.0 is zero
        {0x1, 0.0f, 2, true, false, 2, 0.0f},
        {0xFFFE, -3.0f, 1, false, true, 1, -3.0f},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802E4E90> motion{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.flags); }};
        Fake<fn::func_802F1A10> floor;
        Fake<fn::func_802F1DC0> squash;
        h.f32(0xB8, 2.5f);
        h.word(0xD4, 1000);
        h.word(0xD0, 0xFFFFFF00);
        h.f32(0xB0, c.vy);
        h.word(0xF4, c.f4);
        h.run(func_802F2284);
        EXPECT_EQ(static_cast<int32_t>(h.word(0xD4)), 1320);
        const bool landed = c.floor && c.vy != 0.0f;
        // A landing resets the angle to 0 and loses the 200 that the step adds. Otherwise -256
        // becomes -56.
        EXPECT_EQ(static_cast<int32_t>(h.word(0xD0)), landed ? 0 : -256 + 200) << c.vy;
        EXPECT_EQ(floor.calls().size(), c.floor ? 1u : 0u);
        EXPECT_EQ(squash.calls().size(), c.squash ? 1u : 0u) << c.vy;
        EXPECT_EQ(h.word(0xF4), c.f4_after);
        // Bits are compared because -0.0f equals 0.0f, and the routine must leave the sign alone.
        EXPECT_EQ(f32_to_bits(h.f32(0xB0)), f32_to_bits(c.vy_after));
    }
}

TEST(Group12_148, RollingObjectStep) {
    struct Case {
        int32_t state;
        float speed;
        int16_t active;
        uint32_t hit;
        std::vector<fn::Id> calls;
    };
    // Speed -1.5 records the position and 0.9 does not. A zero at 0x74 brings in func_802F21E0,
    // but the hit test still follows it. Hit result 1 sets the flag, and 2 does not.
    const Case cases[] = {
        {0, 0.9f, 1, 0, {fn::func_802F2284, fn::func_802F1954}},
        {3, -1.5f, 1, 0, {fn::func_802E4E90, fn::func_802F1BB8, fn::func_8027A418, fn::func_802F1954}},
        {0, 0.0f, 0, 1, {fn::func_802F2284, fn::func_802F21E0, fn::func_802F1954, fn::func_8027A0F4}},
        {0, 0.0f, 1, 2, {fn::func_802F2284, fn::func_802F1954}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802F2284> roll;
        Fake<fn::func_802E4E90> motion;
        Fake<fn::func_802F1BB8> floor_states;
        Fake<fn::func_8027A418> record;
        Fake<fn::func_802F21E0> gone;
        Fake<fn::func_802F1954> hit{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.hit); }};
        Fake<fn::func_8027A0F4> flag;
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.f32(0xB8, c.speed);
        // Coordinates are cut toward zero when recorded: -10.7 becomes -10, or 0xFFFFFFF6, where
        // rounding down would give -11.
        h.rdram.plant_table<float>(cur + 0xA0, {-10.7f, 20.2f, 30.9f});
        h.rdram.plant_table<int16_t>(cur + 0x74, {c.active});
        h.run(func_802F23A8);
        EXPECT_EQ(callees(), c.calls) << c.state << " " << c.speed;
        if (!record.calls().empty()) {
            EXPECT_EQ(record.calls()[0].a[0], 0xFFFFFFF6u);
            EXPECT_EQ(record.calls()[0].a[1], 20u);
            EXPECT_EQ(record.calls()[0].a[2], 30u);
        }
        if (!flag.calls().empty()) {
            EXPECT_EQ(flag.calls()[0].a[0], 0x10000u);
        }
    }
}

TEST(Group12_148, ModelByTheSavedBit) {
    struct Case {
        int32_t top;
        uint32_t value;
        bool first;
    };
    // 33 picks bit 1 just as 1 does, while -1 does not pick bit 7 even though 0x80 is set. 0xBF
    // has all its bits but bit 6 set, so index 6 takes the second model.
    const Case cases[] = {{33, 0x02, true}, {1, 0x02, true}, {0, 0x02, false}, {7, 0x80, true}, {-1, 0x80, false}, {6, 0xBF, false}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8027A1C8> saved{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x7F00 | c.value); }};
        Fake<fn::func_802A34A4> block;
        h.rdram.plant_table<int16_t>(0x8032DDF4, {3});
        h.rdram.plant_table<int16_t>(0x8033BAC6, {-1}); // read signed
        h.rdram.write_words(0x8032DDC4, {0x80330000});
        h.rdram.write_words(0x80330000 + 0x1E4, {0x80400121, 0x80400122});
        // The index is the top byte; the lower 24 bits are all ones to show that they are ignored.
        h.word(0x188, (static_cast<uint32_t>(c.top) << 24) | 0x00FFFFFF);
        h.run(func_802F24F4);
        ASSERT_EQ(saved.calls().size(), 1u);
        // Both arguments are the planted halfwords less one: 3 gives 2, and -1 gives -2, which
        // would be 65534 if the halfword were read unsigned.
        EXPECT_EQ(saved.calls()[0].a[0], 2u);
        EXPECT_EQ(saved.calls()[0].a[1], 0xFFFFFFFEu);
        EXPECT_EQ(h.word(0x14), c.first ? 0x80400121u : 0x80400122u) << c.top;
        EXPECT_EQ(block.calls()[0].a[0], cur);
        EXPECT_EQ(block.calls()[0].a[1], 0x80332784u);
    }
}
