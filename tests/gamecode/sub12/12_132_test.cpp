// Object behaviour steps, fifth group.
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

constexpr uint32_t cur = 0x80300000;
constexpr uint32_t whole = 0x260;

// Sets up one current object for a step without arguments. Fields nobody writes keep a value that
// names their own offset, which the checks for untouched halfwords and states depend on.
struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        // The fill runs up to +0x21C so that it also covers the surface owner at +0x214.
        for (uint32_t off = 0x88; off < 0x220; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    void run(velkor_func_t* func) { call(func, {{cur, whole}}); }
};

// Equals the fill value of +0x14C and so stands for a step that did not switch the state.
constexpr int32_t untouched_state = 0x0100014C;

} // namespace

// The object first moves with the owner remembered from the last step, then looks for the surface
// below and remembers that surface's owner for the next one. The old owner must therefore be used
// before +0x214 is overwritten.
TEST(Group12_132, RidesTheSurfaceOwnerAndFindsTheNext) {
    struct Case {
        uint32_t owner;   // +0x214 before
        uint32_t surface; // found below (0: none)
        uint32_t surface_owner;
        uint32_t fell;
        uint32_t owner_after;
    };
    // The first row carries with 0x80305000 and ends with 0x80306000. The second has no owner, so
    // nothing carries it, and its fall result moves the state to 2. In the third the search finds
    // nothing, and the owner becomes 0 even though a valid owner is still stored at 0x80320000 +
    // 0x2C.
    const Case cases[] = {
        {0x80305000, 0x80320000, 0x80306000, 0, 0x80306000},
        {0, 0x80320000, 0, 1, 0},
        {0x80305000, 0, 0x80306000, 0, 0}, // nothing below clears it
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802C8BC8> carry;
        Fake<fn::func_802A2320> step;
        Fake<fn::func_802A3E30> table;
        Fake<fn::func_802A2348> ground;
        Fake<fn::func_802B711C> falls{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.fell); }};
        // The search has two results: the surface goes through the pointer in a3, and the height
        // is returned in f0.
        Fake<fn::func_80381900> floor{[&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), c.surface);
            set_f32(ctx, 0, -1.0f);
        }};
        Fake<fn::func_802CA040> sounds;
        h.rdram.write_words(0x80320000 + 0x2C, {c.surface_owner});
        h.word(0x214, c.owner);
        h.f32(0xA0, 1.0f);
        h.f32(0xA4, 2.0f);
        h.f32(0xA8, 3.0f);
        h.run(func_802B71E4);
        std::vector<fn::Id> expected;
        // The carry call is skipped entirely without an owner, so the expected list begins with it
        // only when there is one.
        if (c.owner != 0) {
            expected.push_back(fn::func_802C8BC8);
        }
        expected.insert(expected.end(), {fn::func_802A2320, fn::func_802A3E30, fn::func_802A2348, fn::func_802B711C,
                                         fn::func_80381900, fn::func_802CA040});
        EXPECT_EQ(callees(), expected);
        if (c.owner != 0) {
            EXPECT_EQ(carry.calls()[0].a[0], 0u);
            EXPECT_EQ(carry.calls()[0].a[1], c.owner);
        }
        // The clear is 16 bits wide: the upper half at +0x10C still shows 0x0100 from the fill.
        EXPECT_EQ(h.rdram.half(cur + 0x10E), 0u);
        EXPECT_EQ(h.rdram.half(cur + 0x10C), 0x0100u);
        EXPECT_EQ(table.calls()[0].a[0], 0x803304C8u);
        // This is -78 as a 32-bit word.
        EXPECT_EQ(ground.calls()[0].a[0], 0xFFFFFFB2u);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.fell ? 2 : untouched_state);
        // The position is passed by the MIPS o32 convention: the first two floats go in f12 and
        // f14, the third as raw bits in a2.
        EXPECT_EQ(floor.calls()[0].f12, 1.0f);
        EXPECT_EQ(floor.calls()[0].f14, 2.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(3.0f));
        EXPECT_EQ(h.word(0x214), c.owner_after);
        EXPECT_EQ(sounds.calls()[0].a[0], 0x80330518u);
    }
}

// The stage number is turned into a small index, 1 for stage 33, 2 for stage 34 and 0 for anything
// else, and that index picks one byte from each of two tables.
TEST(Group12_132, SetUpByTheStageNumber) {
    struct Case {
        int16_t stage;
        uint32_t g;
    };
    // 32 and 35 lie just outside the two special stages, and -1 checks a negative halfword. All
    // three must fall back to index 0.
    const Case cases[] = {{33, 1}, {34, 2}, {32, 0}, {35, 0}, {-1, 0}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A1930> publish;
        h.rdram.plant_table<int16_t>(0x8032DDF8, {c.stage});
        // The fourth byte of each table is a filler that no index from 0 to 2 may reach.
        h.rdram.plant_table<int8_t>(0x803305F0, {-7, 8, -9, 0x55});
        h.rdram.plant_table<int8_t>(0x803305F4, {10, -11, -128, 0x66});
        h.run(func_802B7878);
        EXPECT_EQ(h.word(0x144), c.g) << c.stage;
        // The table bytes are signed. For stage 34 the second table yields -128, which must be
        // sign-extended to a full word at +0x184 and not read as 128.
        const int8_t a[] = {-7, 8, -9}, b[] = {10, -11, -128};
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(cur + 0x1B2)), a[c.g]);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x184)), b[c.g]);
        // Another halfword store: +0x110 becomes 1 while +0x112 keeps its half of the fill.
        EXPECT_EQ(h.rdram.half(cur + 0x110), 1u);
        EXPECT_EQ(h.rdram.half(cur + 0x112), 0x0110u);
        EXPECT_EQ(h.word(0x17C), 255u);
        EXPECT_EQ(h.rdram.half(cur + 0x1AC), 255u);
        EXPECT_EQ(h.rdram.half(cur + 0x1AE), 0u);
        EXPECT_EQ(h.rdram.half(cur + 0x1B0), 0u);
        EXPECT_EQ(h.word(0x14C), 5u);
        ASSERT_EQ(publish.calls().size(), 1u);
        EXPECT_EQ(publish.calls()[0].a[0], cur);
        EXPECT_EQ(publish.calls()[0].a[1], 4u);
    }
}

// The count is the random number times ten with the fraction dropped. As the random number stays
// below 1, the result is at most 9.
TEST(Group12_132, RandomCountFromZeroToNine) {
    struct Case {
        float r;
        uint32_t count;
    };
    // 0.0999 gives 0.999 and so 0, while 0.1 gives 1. These two rows show truncation, since
    // rounding would make both 1.
    const Case cases[] = {{0.0f, 0}, {0.0999f, 0}, {0.1f, 1}, {0.99998f, 9}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A308C> nudge;
        Fake<fn::func_80383CB4> rnd{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.r); }};
        h.run(func_802B8960);
        EXPECT_EQ(h.f32(0xB8), 30.0f);
        ASSERT_EQ(nudge.calls().size(), 1u);
        EXPECT_EQ(nudge.calls()[0].a[0], cur);
        // The float follows an integer argument, so o32 passes it as bits in a1 and not in a float
        // register.
        EXPECT_EQ(nudge.calls()[0].a[1], f32_to_bits(80.0f));
        EXPECT_EQ(h.word(0xF0), c.count) << c.r;
        EXPECT_EQ(h.f32(0xF4), 3.0f);
    }
}

// The state goes up by one only when the timer is strictly greater than the limit. The motion
// fields are written in either case.
TEST(Group12_132, TimedAdvanceAfterTheLimit) {
    struct Case {
        int32_t limit, timer, state_after;
    };
    // The rows with limit -1 need a signed comparison: 0 is greater than -1 and advances, but as
    // unsigned numbers -1 would be the largest value and nothing could pass it.
    const Case cases[] = {{30, 30, 4}, {30, 31, 5}, {-1, 0, 5}, {-1, -1, 4}};
    for (const Case& c : cases) {
        Object h;
        h.word(0x14C, 4);
        h.word(0x154, static_cast<uint32_t>(c.timer));
        // The speed comes in a1 as float bits and the limit in a2. The filler in a0 must not show
        // up in any result.
        h.args({0xDEADBEEF, f32_to_bits(-12.5f), static_cast<uint32_t>(c.limit)});
        h.run(func_802B9A78);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after) << c.limit << " " << c.timer;
        EXPECT_EQ(h.word(0xC4), 0u);
        EXPECT_EQ(h.word(0x114), 0u);
        EXPECT_EQ(h.f32(0xB8), 0.0f);
        EXPECT_EQ(h.f32(0xB0), -12.5f);
    }
}

// Maps the animation frame to a value at +0xF4 in steps: 0 up to frame 37, a plateau for 38 to 48,
// a ramp for 49 to 57, single values for 58 and 59, and 1 from 60 on. A separate loop checks the
// release once the timer has run out.
TEST(Group12_132, ValueByAnimationFrame) {
    // The test plants its own constants, so a result matches only if the routine loads each one
    // from its proper address.
    const float plateau = 0.37f, slope = 0.111f, f58 = 0.81f, f59 = 0.93f;
    const double base = 0.6000000000000001;
    // The ramp is centred on frame 53. Frame 49 gives 0.6 - 4 * 0.111, about 0.156, and frame 57
    // about 1.044. The product is single precision and the sum double, so the order of the casts
    // matters for the bit comparison.
    auto ramp = [&](int f) { return static_cast<float>(base + static_cast<double>(slope * static_cast<float>(f - 53))); };
    struct Case {
        int16_t frame;
        float value;
    };
    // The frames sit on both sides of each boundary, with -5 and 300 as values far outside the
    // range.
    const Case cases[] = {{-5, 0.0f},      {37, 0.0f},      {38, plateau},   {48, plateau},
                          {49, ramp(49)},  {53, static_cast<float>(base)},   {57, ramp(57)},
                          {58, f58},       {59, f59},       {60, 1.0f},      {300, 1.0f}};
    for (const Case& c : cases) {
        Object h;
        h.rdram.write_f32(0x80337BC4, plateau);
        h.rdram.write_f32(0x80337BC8, slope);
        h.rdram.write_f64(0x80337BD0, base);
        h.rdram.write_f32(0x80337BD8, f58);
        h.rdram.write_f32(0x80337BDC, f59);
        h.rdram.plant_table<int16_t>(cur + 0x40, {c.frame});
        // The animation call moves the frame: the value uses the frame taken before it.
        Fake<fn::func_8029F4B4> animate{[](uint8_t* rdram, velkor_context*) { sh(rdram, cur + 0x40, 100); }};
        // Keeps the timer under the release limit. The fill value of +0x154 is far above 150 and
        // would send this loop into the release path.
        h.word(0x154, 10);
        h.run(func_802BA2F8);
        ASSERT_EQ(animate.calls().size(), 1u);
        EXPECT_EQ(animate.calls()[0].a[0], 0u);
        EXPECT_EQ(f32_to_bits(h.f32(0xF4)), f32_to_bits(c.value)) << c.frame;
    }
    // The limit itself does not release; 151 is the first timer value that does.
    for (int32_t timer : {150, 151}) {
        Object h;
        Fake<fn::func_8029F4B4> animate;
        Fake<fn::func_802A0568> release;
        h.word(0x154, static_cast<uint32_t>(timer));
        h.run(func_802BA2F8);
        ASSERT_EQ(release.calls().size(), timer > 150 ? 1u : 0u);
        if (timer > 150) {
            EXPECT_EQ(release.calls()[0].a[0], cur);
        }
    }
}

// Only parameter 1 reacts. The distance result is considered first and leads to state 0 with a
// stop call; otherwise any contact bit within 0x78 leads to state 5.
TEST(Group12_132, FarOrSideContactSwitchesTheState) {
    struct Case {
        int32_t parameter;
        uint32_t far, contact;
        int32_t state;
        std::vector<fn::Id> calls;
    };
    // The first row has both conditions and ends in state 0, so distance wins over contact. 0x40
    // and 0x8 are the highest and lowest bit of the mask, and 0xFF87 holds the other bits of the
    // low half. For parameters 0 and 2 even the distance query must not run.
    const Case cases[] = {
        {1, 1, 0x78, 0, {fn::func_802A3F48, fn::func_802A188C}},
        {1, 0, 0x40, 5, {fn::func_802A3F48}},
        {1, 0, 0x8, 5, {fn::func_802A3F48}},
        {1, 0, 0xFF87, untouched_state, {fn::func_802A3F48}},
        {0, 1, 0x78, untouched_state, {}},
        {2, 1, 0x78, untouched_state, {}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A3F48> far{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.far); }};
        Fake<fn::func_802A188C> stop;
        h.word(0x144, static_cast<uint32_t>(c.parameter));
        h.word(0xEC, c.contact);
        h.run(func_802BA7E0);
        EXPECT_EQ(callees(), c.calls) << c.parameter << c.far << c.contact;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << c.parameter << c.far << c.contact;
    }
}

// A finished turn selects state 0, but a distance condition can replace that with state 1. Which
// distance limit applies depends on the result of func_802BA868.
TEST(Group12_132, TurnsAndSwitchesByDistance) {
    struct Case {
        int32_t timer;
        uint32_t turned, near_test;
        float distance;
        int32_t state;
    };
    // Without the near result, state 1 needs a distance below 300: 299.9 switches and 300 does
    // not. With it, the distance must exceed 500: 500.5 switches, while 500 and 100 do not. The
    // rows at 299.9 and 500.5 also have a finished turn and still end in state 1. A turn result of
    // 2 is not taken as finished.
    const Case cases[] = {
        {0, 1, 0, 1000.0f, 0},          {4, 0, 0, 1000.0f, 7},           {4, 2, 0, 1000.0f, 7},
        {4, 1, 0, 299.9f, 1},           {4, 0, 0, 300.0f, 7},            {4, 0, 1, 500.0f, 7},
        {4, 1, 1, 500.5f, 1},           {4, 0, 1, 100.0f, 7},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_80383CB4> rnd{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.25f); }};
        Fake<fn::func_8029F4B4> animate;
        Fake<fn::func_8029E5EC> turn{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.turned); }};
        Fake<fn::func_802BA868> near{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.near_test); }};
        h.word(0x14C, 7);
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x160, 0xFFFFA000);
        h.f32(0x15C, c.distance);
        h.f32(0xB8, 9.0f);
        h.run(func_802BAF64);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << c.turned << " " << c.near_test << " " << c.distance;
        EXPECT_EQ(rnd.calls().size(), c.timer == 0 ? 1u : 0u);
        // The speed is drawn once, when the timer is 0: 0.25 * 3 + 2 = 2.75. Later frames keep the
        // speed they have and must not ask for a random number.
        EXPECT_EQ(h.f32(0xB8), c.timer == 0 ? 0.25f * 3.0f + 2.0f : 9.0f);
        EXPECT_EQ(animate.calls()[0].a[0], 11u);
        ASSERT_EQ(turn.calls().size(), 1u);
        // The target angle is the signed word at +0x160, passed on unchanged together with a step
        // of 2048.
        EXPECT_EQ(turn.calls()[0].a[0], 0xFFFFA000u);
        EXPECT_EQ(turn.calls()[0].a[1], 2048u);
        EXPECT_EQ(near.calls().size(), 1u);
    }
}
