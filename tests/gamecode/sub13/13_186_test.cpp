// Object behaviour routines 0x8030B2F4-0x80313FC0.
#include "object_lists.h"

#include <algorithm>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Slots 56, 57 and 58 of the same array of 0x260-byte objects. The third is for tests where a link
// or pointer must lead to neither the current object nor its reference object.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 56;
constexpr uint32_t ref = 0x8033D488 + 0x260 * 57;
constexpr uint32_t other = 0x8033D488 + 0x260 * 58;
uint32_t bits(float f) { return f32_to_bits(f); }
// Makes obj the current object with an active half of 0x4001 and a known position. Values a test
// wants to differ at +0x74 or +0xA0 have to be written afterwards.
void plant(Harness& h, uint32_t state, int32_t timer = 0) {
    plant_current(h, obj, ref, state, timer);
    h.rdram.write(obj + 0x74, {0x40, 1});
    h.rdram.plant_table<float>(obj + 0xA0, {1.5f, 2.5f, 3.5f});
}
// Looks up an angle as the routines do: the low 16 bits, one float for every 16 units, so 4096
// entries to a full turn.
float table(Harness& h, uint32_t base, uint32_t angle) { return h.rdram.f32(base + 4 * ((angle & 0xFFFF) >> 4)); }
float sin_t(Harness& h, uint32_t a) { return table(h, 0x80386000, a); }
// The cosine table starts 0x1000 bytes, or 1024 entries, into the sine table, which is a quarter
// turn. Its last entry is therefore number 5119 of the planted floats.
float cos_t(Harness& h, uint32_t a) { return table(h, 0x80387000, a); }
} // namespace

// Checks func_8030B2F4, which keeps a platform's swing distance within limits and moves it up or
// down by a speed at +0xFC. It first limits the distance and corrects x and z, then works out the
// sinking, then runs the state's action, all between two calls of func_802F9904.
TEST(Group13_186, SwingingSinkingPlatform) {
    struct Case {
        // True when the reference object's +0x214 points to this platform.
        bool standing;
        uint32_t pressed; // v0 of func_802A3754; its low half is kept
        float f8, fc;
        float distance; // f0 of func_802A1634
        float next_f8, next_fc;
        // When set, the distance was outside its limits and x and z must be worked out again from
        // the home position.
        bool clamped;
        uint32_t state;
    };
    // The depth moves by the old speed, and only then does the speed step by 1 towards 3: -10 + 2
    // = -8 with the speed going to 3. Someone standing on a platform at 0 or above first sets the
    // speed to -15 or -6, so 0.5 - 6 = -5.5 and the speed ends at -5. A speed of 0 counts as
    // rising, as the eighth case shows.
    const Case cases[] = {
        {false, 0, -10.0f, 2.0f, 300.0f, -8.0f, 3.0f, false, 0},
        {false, 0, -1.0f, 2.0f, 300.0f, 0.0f, 3.0f, false, 1},     // a rising platform stops at 0
        {true, 1, 0.0f, 9.0f, 300.0f, -15.0f, -14.0f, false, 2},   // pressed: sinks at 15
        {true, 0x10000, 0.0f, 9.0f, 300.0f, -6.0f, -5.0f, false, 3}, // not pressed: at 6
        {true, 0, 0.5f, 9.0f, 300.0f, -5.5f, -5.0f, false, 0},
        {true, 1, -20.0f, 2.5f, 300.0f, -17.5f, 3.0f, false, 0},   // below -17 while rising: kept
        {true, 1, -16.0f, 2.5f, 300.0f, -17.0f, 3.0f, false, 0},   // rising past -17: held there
        {true, 1, -0.5f, 0.0f, 300.0f, -17.0f, 1.0f, false, 0},
        {false, 0, -3.0f, -2.0f, 300.0f, -5.0f, -1.0f, false, 0},  // sinking: no limit
        {false, 0, -3.0f, 0.0f, 5000.0f, -3.0f, 1.0f, true, 0},
        {false, 0, -3.0f, 0.0f, -5000.0f, -3.0f, 1.0f, true, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802F9904> keep;
        Fake<fn::func_802A2644> move;
        // The upper half is filled on purpose: only 0x3000 may be stored and used as the angle.
        Fake<fn::func_802A2748> toward([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x7FFF3000); });
        Fake<fn::func_802A1634> distance([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.distance); });
        Fake<fn::func_802FA2BC> clamp([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0);
            const float v = lwc1(rdram, at), lo = bits_to_f32(gpr(ctx, reg::a1)), hi = bits_to_f32(gpr(ctx, reg::a2));
            // A value that lies on a limit is unchanged, so the fake reports 1 only when it really
            // moved the value.
            const float w = v <= lo ? lo : v >= hi ? hi : v;
            swc1(rdram, at, w);
            returns(ctx, w != v ? 1 : 0);
        });
        Fake<fn::func_802A3754> press([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.pressed); });
        Fake<fn::func_802FA544> approach([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0);
            const float v = lwc1(rdram, at), target = bits_to_f32(gpr(ctx, reg::a1)), step = bits_to_f32(gpr(ctx, reg::a2));
            // min and max stop the step at the target, so 2.5 becomes 3.0 and not 3.5.
            swc1(rdram, at, v < target ? std::min(v + step, target) : std::max(v - step, target));
            returns(ctx, lwc1(rdram, at) == target ? 1 : 0);
        });
        Fake<fn::func_8030AE9C> a0;
        Fake<fn::func_8030B0F0> a1;
        Fake<fn::func_8030B220> a2;
        Harness h;
        plant(h, c.state);
        plant_sine_table(h);
        // This angle minus the one at +0xC8 is 0x2000 - 0x3800 = -0x1800, which the table lookup
        // reads as 0xE800.
        h.rdram.write_words(obj + 0x160, {0x2000});
        h.rdram.write_words(obj + 0xC8, {0x3800});
        h.rdram.write_f32(obj + 0x15C, 250.0f);
        write_s16(h, obj + 0x1B0, 0x2400);
        // The limits are read from memory and are relative to the swing reach, not to 0.
        h.rdram.write_f32(0x80338C28, -1000.0f);
        h.rdram.write_f32(0x80338C2C, 1000.0f);
        // The home position, chosen far from the current position so that coordinates rebuilt from
        // it stand out.
        h.rdram.plant_table<float>(obj + 0x164, {100.0f, 50.0f, -200.0f});
        h.rdram.write_f32(obj + 0xF8, c.f8);
        h.rdram.write_f32(obj + 0xFC, c.fc);
        // The platform compares this link with itself; a link to another object counts as nobody
        // standing on it.
        h.rdram.write_words(ref + 0x214, {c.standing ? obj : other});
        h.call(func_8030B2F4, {{obj + 0x100, 4}, {obj + 0x1AC, 4}, {obj + 0xF4, 12}, {obj + 0xA0, 12}});
        // State 3 also ends up with the last choice here, but the check below keeps it out of the
        // list, as it has no action.
        const fn::Id action = c.state == 1 ? fn::func_8030B0F0 : c.state == 2 ? fn::func_8030B220 : fn::func_8030AE9C;
        std::vector<fn::Id> calls = {fn::func_802F9904, fn::func_802A2644, fn::func_802A2748, fn::func_802A1634,
                                     fn::func_802FA2BC, fn::func_802A3754, fn::func_802FA544};
        if (c.state <= 2) {
            calls.push_back(action);
        }
        calls.push_back(fn::func_802F9904);
        EXPECT_EQ(callees(), calls);
        EXPECT_EQ(keep.calls()[0].a[0], 0u);
        EXPECT_EQ(keep.calls()[1].a[0], 1u);
        EXPECT_EQ(h.rdram.f32(obj + 0x100), 250.0f * cos_t(h, 0xE800)); // 0x2000 - 0x3800
        EXPECT_EQ(h.rdram.half(obj + 0x1AE), 0x3000u);
        const float d = cos_t(h, 0x2400) * 440.0f * cos_t(h, 0x0800); // 0x3800 - 0x3000
        ASSERT_EQ(clamp.calls().size(), 1u);
        // Both limits are shifted by the same reach d before the call, and the distance is clamped
        // in place at +0xF4.
        EXPECT_EQ(a3(clamp.calls()[0]), (std::array<uint32_t, 3>{obj + 0xF4, bits(d + -1000.0f), bits(d + 1000.0f)}));
        const float r = h.rdram.f32(obj + 0xF4);
        if (c.clamped) {
            EXPECT_EQ(r, c.distance > 0.0f ? d + 1000.0f : d - 1000.0f);
            // x and z lie at the clamped distance from home, back along the angle 0x3000.
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), 100.0f - r * sin_t(h, 0x3000));
            EXPECT_EQ(h.rdram.f32(obj + 0xA8), -200.0f - r * cos_t(h, 0x3000));
        } else {
            EXPECT_EQ(r, c.distance);
            // Within the limits x and z stay as the move left them; the fake move changes nothing,
            // so the planted values remain.
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1.5f);
            EXPECT_EQ(h.rdram.f32(obj + 0xA8), 3.5f);
        }
        EXPECT_EQ(h.rdram.half(obj + 0x1AC), c.pressed & 0xFFFF);
        ASSERT_EQ(approach.calls().size(), 1u);
        // The speed is stepped through its address, so the routine has to store a new sinking
        // speed before this call.
        EXPECT_EQ(a3(approach.calls()[0]), (std::array<uint32_t, 3>{obj + 0xFC, bits(3.0f), bits(1.0f)}));
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.next_f8) << c.f8 << " " << c.fc;
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.next_fc) << c.f8 << " " << c.fc;
        // The height is set from the home height in every case, clamped or not: 50 - 8 = 42 in the
        // first.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 50.0f + c.next_f8);
    }
    {
        Fake<fn::func_802F9904> keep;
        Harness h;
        plant(h, 0);
        // The 0x8 bit is set, so not even the first func_802F9904 call may happen, and no write is
        // listed.
        write_s16(h, obj + 0x74, 0x0009);
        h.call(func_8030B2F4);
        EXPECT_TRUE(callees().empty());
    }
}

// The swing reach is (cos(tilt) x 440) x cos(back), left to right: tilt 0x10 and back 0x6F0 give 0x43D8D17A
// (cos(tilt) x (440 x cos(back)) would give 0x43D8D179), seen with bounds of 0 around it.
TEST(Group13_186, SwingReachMultipliesInOrder) {
    Fake<fn::func_802F9904> keep;
    Fake<fn::func_802A2644> move;
    Fake<fn::func_802A2748> toward([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x3000); });
    Fake<fn::func_802A1634> distance;
    Fake<fn::func_802FA2BC> clamp;
    Fake<fn::func_802A3754> press;
    Fake<fn::func_802FA544> approach;
    Fake<fn::func_8030AE9C> a0;
    Harness h;
    plant(h, 0);
    plant_sine_table(h);
    h.rdram.write_words(obj + 0xC8, {0x36F0}); // back = 0x36F0 - 0x3000
    write_s16(h, obj + 0x1B0, 0x0010);
    // With both limits at 0 the two clamp arguments are the bare reach, so no later addition can
    // hide the last bit.
    h.rdram.write_f32(0x80338C28, 0.0f);
    h.rdram.write_f32(0x80338C2C, 0.0f);
    // The whole object may change here, since only the clamp arguments are of interest.
    h.call(func_8030B2F4, {{obj, 0x260}});
    ASSERT_EQ(clamp.calls().size(), 1u);
    // Compared as raw words, as a comparison with a tolerance would accept the wrong order.
    EXPECT_EQ(clamp.calls()[0].a[1], 0x43D8D17Au);
    EXPECT_EQ(clamp.calls()[0].a[2], 0x43D8D17Au);
}

// Checks three routines that choose an action by state. The first also obeys the 0x8 bit of the
// active half, the second does nothing but dispatch, and the third runs common calls around the
// action.
TEST(Group13_186, Dispatchers) {
    using V = std::vector<fn::Id>;
    struct Case {
        uint16_t active;
        uint32_t state;
        V calls;
    };
    for (const Case& c : {Case{0x4001, 0, V{fn::func_8030BD2C}}, Case{0x4001, 1, V{fn::func_8030BDF8}}, Case{0x4001, 2, V{}},
                          Case{0x4008, 0, V{}}, Case{0x4007, 1, V{fn::func_8030BDF8}}}) {
        Fake<fn::func_8030BD2C> a;
        Fake<fn::func_8030BDF8> b;
        Harness h;
        plant(h, c.state);
        write_s16(h, obj + 0x74, static_cast<int16_t>(c.active));
        h.rdram.write_words(obj + 0xC8, {0x1000});
        // A value the routine does not produce, so an object that is switched off can be seen to
        // keep it.
        h.rdram.write_words(obj + 0xD4, {0x7777});
        h.call(func_8030BFD0, {{obj + 0xD4, 4}});
        EXPECT_EQ(callees(), c.calls) << c.active << " " << c.state;
        // With 0x1000 at +0xC8 the result is -0x3000, that is 0x1000 - 0x4000, stored as a full
        // signed word. State 2 gets it too, although it has no action.
        EXPECT_EQ(h.rdram.word(obj + 0xD4), (c.active & 8) != 0 ? 0x7777u : 0xFFFFD000u);
    }
    const V five = {fn::func_8030E488, fn::func_8030E52C, fn::func_8030E688, fn::func_8030E6D4, fn::func_8030E9E0};
    // 5 is the first state past the end, and 0xFFFFFFFF tests a state that is negative when
    // signed.
    for (uint32_t state : {0u, 1u, 2u, 3u, 4u, 5u, 0xFFFFFFFFu}) {
        Fake<fn::func_8030E488> s0;
        Fake<fn::func_8030E52C> s1;
        Fake<fn::func_8030E688> s2;
        Fake<fn::func_8030E6D4> s3;
        Fake<fn::func_8030E9E0> s4;
        Harness h;
        plant(h, state);
        h.call(func_8030EA9C);
        // The list is indexed only when the state is below 5, so the last two cases do not read
        // past it.
        EXPECT_EQ(callees(), state < 5 ? V{five[state]} : V{}) << state;
    }
    const V four = {fn::func_8031381C, fn::func_803139F0, fn::func_80313BE4, fn::func_80313E1C};
    for (uint32_t state : {0u, 1u, 2u, 3u, 4u}) {
        Fake<fn::func_802A2320> prepare;
        Fake<fn::func_8031381C> s0;
        Fake<fn::func_803139F0> s1;
        Fake<fn::func_80313BE4> s2;
        Fake<fn::func_80313E1C> s3;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802FA1F8> speed;
        Fake<fn::func_802A2348> step;
        Harness h;
        plant(h, state);
        // The two floats at +0xF4 and +0xF8 go to the scale and the speed call. They differ in
        // size and sign, so a swap would be noticed.
        h.rdram.plant_table<float>(obj + 0xF4, {0.625f, -12.5f});
        h.call(func_80313FC0);
        V expected = {fn::func_802A2320};
        if (state < 4) {
            expected.push_back(four[state]);
        }
        // State 4 has no action but still gets these three calls.
        for (fn::Id id : {fn::func_8029F430, fn::func_802FA1F8, fn::func_802A2348}) {
            expected.push_back(id);
        }
        EXPECT_EQ(callees(), expected) << state;
        EXPECT_EQ(scale.calls()[0].f12, 0.625f);
        EXPECT_EQ(speed.calls()[0].f12, -12.5f);
        EXPECT_EQ(step.calls()[0].a[0], 78u);
    }
}

// Checks two timed states: one that waits until the reference object has been noticed and then for
// the timer to pass 60, and one that follows a linked object until the timer passes 85.
TEST(Group13_186, WaitAndFollow) {
    struct Case {
        // Current value of the flag at +0xF8. As -1 behaves like 1 here, the routine looks for
        // non-zero and not for 1.
        int32_t seen, timer;
        uint32_t test;
        int32_t next_seen;
        uint32_t state;
        bool tested;
    };
    // 61 frames with the flag set move to state 2 and clear the flag, while 60 change nothing.
    // With the flag clear, a timer of 99 has no effect, and the result of the test becomes the new
    // flag.
    const Case cases[] = {{1, 61, 0, 0, 2, false}, {1, 60, 1, 1, 0, false}, {0, 99, 1, 1, 0, true}, {0, 99, 0, 0, 0, true},
                          {-1, 61, 0, 0, 2, false}};
    for (const Case& c : cases) {
        Fake<fn::func_802F9890> test([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.test); });
        Harness h;
        plant(h, 0, c.timer);
        h.rdram.write_words(obj + 0xF8, {static_cast<uint32_t>(c.seen)});
        h.call(func_8030C60C, {{obj + 0xF8, 4}, {obj + 0x14C, 4}});
        ASSERT_EQ(test.calls().size(), c.tested ? 1u : 0u);
        if (c.tested) {
            EXPECT_EQ(test.calls()[0].f12, 500.0f);
            // The float takes the first argument's place in f12, so the integer after it is found
            // in a1 and not in a0.
            EXPECT_EQ(test.calls()[0].a[1], 0x3000u);
        }
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF8)), c.next_seen);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
    }
    // 85 is the last value that still follows; 86 changes to state 4. Fresh memory is built for
    // each value.
    for (int32_t timer : {85, 86, 0}) {
        Harness h;
        plant(h, 3, timer);
        // The object to follow is reached through the link at +0x68.
        h.rdram.write_words(obj + 0x68, {other});
        h.rdram.write_f32(other + 0xA0, -20.25f);
        h.rdram.write_f32(obj + 0xB8, 7.0f);
        h.call(func_8030C828, {{obj + 0xA0, 4}, {obj + 0xB8, 4}, {obj + 0x14C, 4}});
        const bool done = timer > 85;
        EXPECT_EQ(h.rdram.word(obj + 0x14C), done ? 4u : 3u);
        // The difference is taken before x is overwritten: -20.25 - 1.5 = -21.75. In the other
        // order it would be 0.
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), done ? 7.0f : -21.75f);
        // The call that changes state no longer follows, so x and the difference both keep their
        // old values.
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), done ? 1.5f : -20.25f);
    }
}

// Checks a callback that, for mode 1, writes the current object's size divided by 1000 into a
// float of the node that its argument points to. For other modes it writes nothing; the result is
// 0 either way.
TEST(Group13_186, NodeScaleCallback) {
    constexpr uint32_t node = 0x80460000, scaled = 0x80460100;
    struct Case {
        uint32_t mode;
        int16_t size;
        bool writes;
    };
    // The size is signed: -250 gives -0.25. Mode 0x101 has 1 in its low byte and must not write,
    // so the whole word is compared.
    for (const Case& c : {Case{1, -250, true}, Case{1, 333, true}, Case{0, 500, false}, Case{2, 500, false}, Case{0x101, 500, false}}) {
        Harness h;
        plant(h, 0);
        // The callback finds its object through this word, so the size has to come from other. It
        // is written after plant so that it takes effect.
        h.rdram.write_words(0x8032DF00, {other});
        write_s16(h, other + 0x1B2, c.size);
        // The float to change is not in the node passed in but in the one whose address is stored
        // at its +8.
        h.rdram.write_words(node + 8, {scaled});
        // 9.0 is the value that must survive in the modes that do not write.
        h.rdram.write_f32(scaled + 0x18, 9.0f);
        // v0 is named as a register the call may change, because the result is read from it below.
        h.sets({reg::v0}).args({c.mode, node, 0x12345678}).call(func_8030D9AC, {{scaled + 0x18, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.f32(scaled + 0x18), c.writes ? static_cast<float>(c.size) / 1000.0f : 9.0f) << c.mode;
    }
}

// Checks a start routine that asks for the save flags only when the parameter is 0. It then
// remembers its position at +0x104, and bit 0x20000 decides between +0xF0 = 1 and a change to
// state 2.
TEST(Group13_186, StartBySaveFlags) {
    struct Case {
        int32_t parameter;
        uint32_t flags;
        int32_t f0;
        uint32_t state;
    };
    // 0x1FFFF has all the bits below 0x20000 set but not that one, and so takes the same path as
    // 0. 0x30001 has it among others and takes the path of 0x20000. A parameter of -1 counts as
    // non-zero and gives 2.
    for (const Case& c : {Case{3, 0x20000, 2, 0}, Case{-1, 0, 2, 0}, Case{0, 0x20000, 1, 0}, Case{0, 0x1FFFF, 9, 2}, Case{0, 0x30001, 1, 0},
                          Case{0, 0, 9, 2}}) {
        Fake<fn::func_8027A16C> save([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flags); });
        Harness h;
        plant(h, 0);
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.parameter)});
        // 9 is not a result of the routine, so finding it later means that the field was not
        // written.
        h.rdram.write_words(obj + 0xF0, {9});
        h.call(func_80310498, {{obj + 0xF0, 4}, {obj + 0x104, 12}, {obj + 0x14C, 4}});
        EXPECT_EQ(save.calls().size(), c.parameter == 0 ? 1u : 0u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0xF0)), c.f0);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.state);
        // The position is stored on both paths that follow a parameter of 0.
        if (c.parameter == 0) {
            EXPECT_EQ(h.rdram.f32(obj + 0x104), 1.5f);
            EXPECT_EQ(h.rdram.f32(obj + 0x108), 2.5f);
            EXPECT_EQ(h.rdram.f32(obj + 0x10C), 3.5f);
        }
    }
    Harness h;
    plant(h, 0);
    h.call(func_803137F4, {{obj + 0x34, 4}});
    EXPECT_EQ(h.rdram.f32(obj + 0x34), 0.75f);
}

// Checks the part of func_80312370 that runs with +0xD0 at 0x10 and a parameter of 1. The turning
// speed grows towards -2000 and is used to turn the object; when the turn reports its end, the
// sound and the burst follow.
TEST(Group13_186, DetectorSpringsOpen) {
    // 2 is included because any non-zero result means that the end was reached.
    for (uint32_t reached : {1u, 0u, 2u}) {
        Fake<fn::func_8029E530> approach([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFFFC18); }); // -1000
        Fake<fn::func_802FA6D4> turn([&](uint8_t*, velkor_context* ctx) { returns(ctx, reached); });
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802F9904> keep;
        Fake<fn::func_802F9820> circle;
        Fake<fn::func_802AE334> burst;
        Harness h;
        plant(h, 0, 44);
        h.rdram.write_words(obj + 0x144, {1});
        // The first word makes the routine take this path; the second is the angle from which the
        // final +0xC8 is worked out.
        h.rdram.write_words(obj + 0xD0, {0x10, 0x5000});
        h.rdram.write_words(obj + 0xC8, {0x1111});
        h.rdram.write_words(obj + 0x114, {static_cast<uint32_t>(-300)});
        h.call(func_80312370, {{obj + 0x114, 4}, {obj + 0xC8, 4}, {obj + 0x154, 4}});
        EXPECT_EQ(a3(approach.calls()[0]), (std::array<uint32_t, 3>{static_cast<uint32_t>(-300), static_cast<uint32_t>(-2000), 200}));
        // The speed is the value returned by func_8029E530, not one written through a pointer.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x114)), -1000);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], 0u);
        // The speed is negative but is handed over as a positive step: -1000 becomes 1000.
        EXPECT_EQ(turn.calls()[0].a[1], 1000u);
        if (reached != 0) {
            EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8029E530, fn::func_802FA6D4, fn::func_802CA1E0, fn::func_802F9904,
                                                      fn::func_802F9820, fn::func_802AE334, fn::func_802F9904}));
            EXPECT_EQ(sound.calls()[0].a[0], 0x315B0081u);
            // func_802F9904 is called with 0 before the circle and the burst, and with 2 after
            // them, so the order of the calls matters.
            EXPECT_EQ(keep.calls()[0].a[0], 0u);
            EXPECT_EQ(keep.calls()[1].a[0], 2u);
            EXPECT_EQ(circle.calls()[0].f12, 200.0f);
            // 0x1000 is the planted angle 0x5000 minus a quarter turn of 0x4000.
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x1000u);
        } else {
            EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8029E530, fn::func_802FA6D4}));
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x1111u);
        }
        // The timer goes from 44 back to 0 whether or not the end was reached.
        EXPECT_EQ(h.rdram.word(obj + 0x154), 0u);
    }
    {
        Harness h;
        plant(h, 0, 44);
        // With a parameter of 0 the same +0xD0 value leads to no calls at all, and no write is
        // listed.
        h.rdram.write_words(obj + 0x144, {0});
        h.rdram.write_words(obj + 0xD0, {0x10});
        h.call(func_80312370);
        EXPECT_TRUE(callees().empty());
    }
}

// Checks the waiting part of the same routine, where +0xD0 is 0. It wakes when the timer, the
// distance or action, the height and finally the place of the reference object within a rectangle
// turned with the object all fit.
TEST(Group13_186, DetectorWakes) {
    // The reference object at the current position (1.5, 2.5, 3.5) + (dx, dy, dz).
    struct Case {
        uint16_t facing;
        int32_t timer;
        float distance;
        uint32_t action;
        float dx, dy, dz;
        // measured says that the sideways offset was worked out, which happens only after the
        // timer, distance and height checks have passed; wakes is the final outcome.
        bool measured, wakes;
    };
    // The limits are strict: timer above 60, distance above 100, height difference below 200 with
    // no lower limit, sideways below 140, and lengthwise between -450 and 150. A distance of
    // exactly 100 passes only with action 131897. Turned by 0x4000, a dx of 300 counts as -300
    // lengthwise and wakes, while -300 counts as 300 and does not.
    const Case cases[] = {
        {0, 61, 101.0f, 0, 139.0f, 199.0f, 149.0f, true, true},
        {0, 60, 101.0f, 0, 0.0f, 0.0f, 0.0f, false, false},
        {0, 61, 100.0f, 0, 0.0f, 0.0f, 0.0f, false, false},
        {0, 61, 100.0f, 131897, 0.0f, 0.0f, 0.0f, true, true},
        {0, 61, 101.0f, 0, 0.0f, 200.0f, 0.0f, false, false},
        {0, 61, 101.0f, 0, -140.0f, 0.0f, 0.0f, true, false},
        {0, 61, 101.0f, 0, -139.5f, 0.0f, 0.0f, true, true},
        {0, 61, 101.0f, 0, 0.0f, -500.0f, 150.0f, true, false},
        {0, 61, 101.0f, 0, 0.0f, 0.0f, -450.0f, true, false},
        {0, 61, 101.0f, 0, 0.0f, 0.0f, -449.0f, true, true},
        {0x4000, 61, 101.0f, 0, 300.0f, 0.0f, 100.0f, true, true},   // turned a quarter: dz across, dx ahead
        {0x4000, 61, 101.0f, 0, -300.0f, 0.0f, 100.0f, true, false},
        {0, 61, 101.0f, 0, 300.0f, 0.0f, 100.0f, true, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A3634> absolute([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); });
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant(h, 0, c.timer);
        plant_sine_table(h);
        h.rdram.write_words(obj + 0x144, {5});
        // The upper half is filled to show that only the low half of +0xD4 is used as the facing.
        h.rdram.write_words(obj + 0xD0, {0, 0xABCD0000u | c.facing});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        // Non-zero at the start, so that the reset checked at the end is visible.
        h.rdram.write_words(obj + 0x114, {0x1234});
        // The action is read through a pointer: the word here leads to a structure whose +0xC
        // holds it.
        h.rdram.write_words(0x8032D93C, {0x8033B170});
        h.rdram.write_words(0x8033B170 + 0xC, {c.action});
        h.rdram.plant_table<float>(ref + 0xA0, {1.5f + c.dx, 2.5f + c.dy, 3.5f + c.dz});
        h.call(func_80312370, {{obj + 0x114, 4}, {obj + 0x14C, 4}});
        // Tells a refusal by the early checks from one by the rectangle, which a look at the state
        // alone could not do.
        ASSERT_EQ(absolute.calls().size(), c.measured ? 1u : 0u) << c.dx << " " << c.dy << " " << c.dz;
        if (c.measured) {
            const float co = cos_t(h, c.facing), s = sin_t(h, c.facing);
            // The position is added and subtracted again, as in the planted floats, so that any
            // rounding is the same on both sides.
            const float dx = (1.5f + c.dx) - 1.5f, dz = (3.5f + c.dz) - 3.5f;
            // The argument is the signed sideways offset: at facing 0 it is dx, and at 0x4000 it
            // is dz.
            EXPECT_EQ(absolute.calls()[0].f12, s * dz + co * dx);
        }
        ASSERT_EQ(sound.calls().size(), c.wakes ? 1u : 0u) << c.facing << " " << c.dx << " " << c.dz;
        if (c.wakes) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x315A0081u);
        }
        // Waking moves to state 1; any refusal leaves state 0, so the checks are repeated on the
        // next call.
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.wakes ? 1u : 0u);
        // The turning speed is cleared on every path, including those that refuse early.
        EXPECT_EQ(h.rdram.word(obj + 0x114), 0u);
    }
}
