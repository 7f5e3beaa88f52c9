// Object behaviour steps, first group.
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
constexpr uint32_t ref = 0x80301000;
constexpr uint32_t whole = 0x260;

// The constructor points the two global object pointers at cur and ref, then fills the fields with
// their own offsets. A test sets its inputs after that, and a field nobody wrote still reads as
// the fill, such as 0x0100014C at +0x14C.
struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        // A distinct value in every word the routines may read.
        for (uint32_t off = 0x88; off < 0x1A0; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    // The range starts at the object and spans 0x260 bytes, which takes in the offsets that the
    // tests of this group check in the object.
    void run(velkor_func_t* func) { call(func, {{cur, whole}}); }
};

// func_8029F430: sets the current object's three scales (+0x2C, +0x30, +0x34) to f12.
void scale_all(uint8_t* rdram, velkor_context* ctx) {
    // The object is looked up through the global pointer at call time, so the fake writes to
    // whatever object is current when the routine calls it.
    const uint32_t o = lw(rdram, 0x80361160);
    for (uint32_t off : {0x2Cu, 0x30u, 0x34u}) {
        swc1(rdram, o + off, get_f32(ctx, 12));
    }
}

// func_8029E5EC: turns the current object's heading (+0xC8) toward a0 by at most a1 (16-bit angles).
void turn_heading(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t o = lw(rdram, 0x80361160);
    // Just the low half of the heading word counts. It is sign-extended here so that the
    // subtraction below works on 16-bit angles.
    const int32_t heading = static_cast<int16_t>(lw(rdram, o + 0xC8));
    const int32_t step = static_cast<int32_t>(gpr(ctx, reg::a1));
    // Cutting the difference to a signed halfword makes the turn take the shorter way round. From
    // 0x2000 to 0x9000 it is 0x7000, so a limit of 1024 gives 0x2400; to 0x1234 it is -3532, so a
    // limit of 2048 gives 0x1800.
    const int32_t d = static_cast<int16_t>(static_cast<uint16_t>(gpr(ctx, reg::a0) - static_cast<uint32_t>(heading)));
    const int32_t moved = d > step ? step : (d < -step ? -step : d);
    // The sum wraps in 16 bits and is stored sign-extended over the whole word, which drops any
    // earlier upper half.
    sw(rdram, o + 0xC8, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(heading + moved))));
}

} // namespace

// The set-up raises the object by 71, scales it to 0.5 and spawns one child. State 3 and the
// lifted scale at +0x30 need a stage other than 32 and at least one flag shared with the mask;
// otherwise the state is 1.
TEST(Group12_128, HangingSetUpSpawnsTheChildAndPicksTheStateByStageAndFlags) {
    struct Case {
        int16_t stage;
        uint32_t flags, mask;
        int32_t state;
        bool lifted, asked;
    };
    const Case cases[] = {
        {32, 0xFFFFFFFF, 0xFFFFFFFF, 1, false, false}, // stage 32: no flag query
        {31, 0x00000110, 0x00000100, 3, true, true},   // a partly matching mask
        {33, 0x00000110, 0x00000001, 1, false, true},
        {0, 0, 0xFFFFFFFF, 1, false, true},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029F430> scale{scale_all};
        // The child gets an address apart from cur and ref, so a write meant for the child cannot
        // pass for a write to either of them.
        Fake<fn::func_8029EFFC> spawn{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x80302000); }};
        Fake<fn::func_8027A16C> flags{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.flags); }};
        h.rdram.plant_table<int16_t>(0x8032DDF8, {c.stage});
        h.word(0x144, 3);
        // The parameter 3 set at +0x144 selects the fourth word of the mask table, hence the 12
        // bytes.
        h.rdram.write_words(0x80330020 + 12, {c.mask});
        h.rdram.write_f32(0x803378F8, 0.75f);
        // A leftover scale of 9 shows that the routine really writes +0x30 in each case, lifted or
        // not.
        h.f32(0x30, 9.0f);
        h.f32(0xA4, 100.5f);
        h.run(func_802A6EE4);
        EXPECT_EQ(h.word(0xF0), 3u);
        EXPECT_EQ(h.f32(0xA4), 171.5f);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 0.5f);
        ASSERT_EQ(spawn.calls().size(), 1u);
        // The third word, 0xFFFFFFB9, is -71, the opposite of the 71 added to the object's own
        // height.
        EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{0, 0, 0xFFFFFFB9u, 0}));
        EXPECT_EQ(spawn.calls()[0].stack_words<4>(),
                  (std::array<uint32_t, 4>{f32_to_bits(0.5f), cur, 86, 0x130001AC}));
        EXPECT_EQ(flags.calls().size(), c.asked ? 1u : 0u) << c.stage;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << c.stage;
        EXPECT_EQ(h.f32(0x2C), 0.5f);
        EXPECT_EQ(h.f32(0x30), c.lifted ? 0.75f : 0.5f) << c.stage; // the lift follows the scale call
        EXPECT_EQ(h.f32(0x34), 0.5f);
    }
}

TEST(Group12_128, PushOnPassesItsThreeArguments) {
    Object h;
    Fake<fn::func_802A958C> push;
    h.run(func_802A7230);
    ASSERT_EQ(push.calls().size(), 1u);
    // Two leading floats go in f12 and f14 and use up the a0 and a1 slots, so the integer that
    // follows is found in a2.
    EXPECT_EQ(push.calls()[0].f12, 50.0f);
    EXPECT_EQ(push.calls()[0].f14, 50.0f);
    EXPECT_EQ(push.calls()[0].a[2], 64u);
}

// The draws have a fixed order: the first moves +0xA4, the second +0xA0 and the third +0xA8. With
// 0.25, 0.75 and 0.125 the shifts are 6.75, 2.5 and -3.75, so swapped draws would show up at once.
TEST(Group12_128, JitterTakesThreeDrawsAndPulsesInDouble) {
    Object h;
    plant_sine_table(h);
    // Doubles whose product with the sine rounds differently in single precision.
    const double d1 = 0.1000000000000001, d2 = -0.333333333333333;
    h.rdram.write_f64(0x80337920, d1);
    h.rdram.write_f64(0x80337928, d2);
    const float draws[] = {0.25f, 0.75f, 0.125f};
    int n = 0;
    // The index wraps, so an extra draw stays inside the array and is then reported by the call
    // count.
    Fake<fn::func_80383CB4> rnd{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws[n++ % 3]); }};
    h.f32(0xA0, 10.0f);
    h.f32(0xA4, 20.0f);
    h.f32(0xA8, 30.0f);
    h.word(0xF4, 0x00011000);  // low half 0x1000: a quarter turn
    h.word(0xF8, 0x7FFF0555);  // low half 0x0555
    h.word(0xFC, 0xFFFFFF00);  // -256
    h.word(0x100, 0x00000010);
    h.run(func_802A870C);
    ASSERT_EQ(rnd.calls().size(), 3u);
    EXPECT_EQ(h.f32(0xA4), 20.0f + (0.25f * 3.0f + 6.0f));
    EXPECT_EQ(h.f32(0xA0), 10.0f + (0.75f * 10.0f - 5.0f));
    EXPECT_EQ(h.f32(0xA8), 30.0f + (0.125f * 10.0f - 5.0f));
    // The sine is narrowed to float first and widened again, because the product must start from a
    // single-precision sine and round just once more, at the final store.
    const double s1 = static_cast<float>(std::sin(2.0 * std::numbers::pi * (0x1000 >> 4) / 4096.0));
    const double s2 = static_cast<float>(std::sin(2.0 * std::numbers::pi * (0x0555 >> 4) / 4096.0));
    EXPECT_EQ(f32_to_bits(h.f32(0x2C)), f32_to_bits(static_cast<float>(d1 * s1 + 1.0)));
    EXPECT_EQ(f32_to_bits(h.f32(0x30)), f32_to_bits(static_cast<float>(d2 * s2 + 1.0)));
    // The speeds are added to the full angle words, which keeps the upper halves: 0x00011000 -
    // 0x100 = 0x00010F00. The scales above come from the angles before this addition.
    EXPECT_EQ(h.word(0xF4), 0x00010F00u);
    EXPECT_EQ(h.word(0xF8), 0x7FFF0565u);
}

// Below a distance of 500 the object is shown and its events are looked at; from 500 on it is
// hidden and +0x10C is cleared. Event bit 0x8000 starts state 4 unless bit 0x800000 is set too.
TEST(Group12_128, ReturnHomeShowsNearAndReactsToTheEventWithoutTheGuard) {
    struct Case {
        int32_t timer;
        float distance;
        uint32_t events;
        int32_t state_after;
        uint32_t events_after, f8_after, flag_after;
        std::vector<fn::Id> calls;
    };
    // These are the fill values of the constructor, so they mean that the routine did not write
    // the field.
    const uint32_t untouched_f8 = 0x010000F8;
    const int32_t untouched_state = 0x0100014C;
    // An accepted event stays in the event word, while a near pass without one clears it. The far
    // row at timer 5 leaves it alone. The row with timer 0 runs the first-frame set-up, which
    // shows the object and clears the events, before the distance test hides it again.
    const Case cases[] = {
        {5, 499.9f, 0x8000, 4, 0x8000, 1, 1, {fn::func_802A05D4, fn::func_8029F620}},
        {5, 499.9f, 0x808000, untouched_state, 0, untouched_f8, 0x0100010C, {fn::func_802A05D4, fn::func_8029F620}},
        {5, 499.9f, 0x4000, untouched_state, 0, untouched_f8, 0x0100010C, {fn::func_802A05D4, fn::func_8029F620}},
        {5, 500.0f, 0x8000, untouched_state, 0x8000, untouched_f8, 0, {fn::func_802A05B4, fn::func_8029F66C}},
        {0, 600.0f, 0x8000, untouched_state, 0, untouched_f8, 0,
         {fn::func_8029F620, fn::func_802A05D4, fn::func_802A05B4, fn::func_8029F66C}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029F620> show;
        Fake<fn::func_802A05D4> in;
        Fake<fn::func_802A05B4> out;
        Fake<fn::func_8029F66C> hide;
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.f32(0x15C, c.distance);
        h.word(0x134, c.events);
        // The low byte is read as signed and scaled by 256, so 0xFE gives a heading of -512. The
        // 0x12 above it must have no effect.
        h.word(0x144, 0x000012FE); // low byte -2
        h.f32(0x164, 1.0f);
        h.f32(0x168, 2.0f);
        h.f32(0x16C, 3.0f);
        h.run(func_802A8DC0);
        EXPECT_EQ(callees(), c.calls) << c.distance << " " << c.events;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after) << c.events;
        EXPECT_EQ(h.word(0x134), c.events_after) << c.events;
        EXPECT_EQ(h.word(0xF8), c.f8_after) << c.events;
        EXPECT_EQ(h.word(0x10C), c.flag_after) << c.events;
        // On the first frame the object goes back to the position stored at +0x164 to +0x16C and
        // its angles are reset. Later frames must keep what is there.
        if (c.timer == 0) {
            EXPECT_EQ(h.f32(0xA0), 1.0f);
            EXPECT_EQ(h.f32(0xA4), 2.0f);
            EXPECT_EQ(h.f32(0xA8), 3.0f);
            EXPECT_EQ(h.word(0xC4), 0u);
            EXPECT_EQ(static_cast<int32_t>(h.word(0xC8)), -512);
            EXPECT_EQ(h.word(0xF4), 0u);
        } else {
            EXPECT_EQ(h.word(0xC8), 0x010000C8u);
            EXPECT_EQ(h.word(0xF4), 0x010000F4u);
        }
    }
}

TEST(Group12_128, StateThree) {
    Object h;
    h.run(func_802A9440);
    EXPECT_EQ(h.word(0x14C), 3u);
}

namespace {

// The approach routine with fakes for every callee; `gap` is the heading difference,
// `far` the reference object's distance from home, `own` the object's.
struct Approach : Object {
    // The fakes below capture this and read these three values when they are called, so a test can
    // set them after construction but has to do so before run.
    float far = 0.0f, own = 0.0f;
    int32_t gap = 0;
    // The angle toward the reference object is fixed at 0x9000, sign-extended to a full word as
    // the later argument checks expect.
    Fake<fn::func_8029E694> toward{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xFFFF9000u); }};
    Fake<fn::func_802A15AC> reference_home{[this](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, far); }};
    Fake<fn::func_802A1634> own_home{[this](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, own); }};
    Fake<fn::func_8029E5EC> turn{turn_heading};
    Fake<fn::func_802A11A8> diff{[this](uint8_t*, velkor_context* ctx) { set_v0(ctx, static_cast<uint32_t>(gap)); }};
    // The fake puts the target straight into the speed field instead of easing toward it, so the
    // speed after a run is the speed that the sub-state asked for.
    Fake<fn::func_802A98C4> move{[](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0), bits_to_f32(gpr(ctx, reg::a1)));
    }};
    Fake<fn::func_802A2748> home_heading{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x1234); }};
    Fake<fn::func_8029F4B4> animate;
    Fake<fn::func_802CA190> sound;
    Fake<fn::func_802CA568> print;
    Approach() { rdram.write_f32(0x80337940, 1500.0f); }
};

} // namespace

// Each run handles one sub-state and then the counter at +0xFC. The counter goes up by one while
// the sub-state stays and returns to 0 when it changes, and the limits are tested on the value
// before the increment.
TEST(Group12_128, ApproachSubStatesAndTheirCounter) {
    struct Case {
        int32_t s, timer, counter;
        float far, own, speed;
        int32_t gap;
        int32_t s_after, counter_after;
        float speed_after;
        uint32_t turn_target, turn_step; // 0 step: no turn
    };
    // Sub-state 0 ends when the counter is above 40 or the gap is below 4096, and goes to 3 once
    // the reference object is 2000 or more from home. Sub-state 1 needs more than 2000 for that
    // and a gap above 16384 for 2. Sub-state 2 goes back to 0 when the counter comes in at 49.
    const Case cases[] = {
        {0, 3, 41, 1999.0f, 0, 5.0f, 30000, 1, 0, 0.0f, 0xFFFF9000u, 1024}, // counter past 40 wins
        {0, 3, 40, 1999.0f, 0, 5.0f, 4096, 0, 41, 0.0f, 0xFFFF9000u, 1024},
        {0, 3, 40, 1999.0f, 0, 5.0f, 4095, 1, 0, 0.0f, 0xFFFF9000u, 1024},
        {0, 0, 99, 1999.0f, 0, 5.0f, 30000, 0, 1, 0.0f, 0xFFFF9000u, 1024}, // first frame clears it
        {0, 3, 7, 2000.0f, 0, 5.0f, 0, 3, 0, 0.0f, 0, 0},
        {1, 3, 7, 2000.0f, 0, 5.0f, 16384, 1, 8, 30.0f, 0, 0},
        {1, 3, 7, 2000.0f, 0, 5.0f, 16385, 2, 0, 30.0f, 0, 0},
        {1, 3, 7, 2000.5f, 0, 5.0f, 16385, 3, 0, 30.0f, 0, 0}, // the far test overrides
        {2, 3, 48, 2000.0f, 0, 5.0f, 0, 2, 49, 0.0f, 0, 0},
        {2, 3, 49, 2000.0f, 0, 5.0f, 0, 0, 0, 0.0f, 0, 0},
        {3, 3, 4, 1500.0f, 499.0f, 5.0f, 0, 3, 5, 0.0f, 0, 0},
        {3, 3, 4, 1499.0f, 500.0f, 5.0f, 0, 0, 0, 10.0f, 0x1234, 2048},
        {7, 3, 4, 0.0f, 0.0f, 5.0f, 0, 7, 5, 5.0f, 0, 0}, // unknown sub-state: only the counter
    };
    for (const Case& c : cases) {
        Approach h;
        h.far = c.far;
        h.own = c.own;
        h.gap = c.gap;
        h.word(0x150, static_cast<uint32_t>(c.s));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0xFC, static_cast<uint32_t>(c.counter));
        // The start heading lies within 16 bits and far enough from both turn targets that each
        // turn uses its full step.
        h.word(0xC8, 0x00002000);
        h.f32(0xB8, c.speed);
        h.run(func_802A9994);
        const std::string tag = "s " + std::to_string(c.s) + " far " + std::to_string(c.far) + " gap " + std::to_string(c.gap);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x150)), c.s_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0xFC)), c.counter_after) << tag;
        EXPECT_EQ(h.f32(0xB8), c.speed_after) << tag;
        // The field first gets the angle toward the reference object. The turn toward home, the
        // one with step 2048, replaces it with the home heading.
        EXPECT_EQ(h.word(0x160), c.turn_step == 2048 ? 0x1234u : 0xFFFF9000u) << tag;
        ASSERT_EQ(h.toward.calls().size(), 1u);
        EXPECT_EQ(h.toward.calls()[0].a[0], cur);
        EXPECT_EQ(h.toward.calls()[0].a[1], ref);
        if (c.turn_step != 0) {
            ASSERT_EQ(h.turn.calls().size(), 1u) << tag;
            EXPECT_EQ(h.turn.calls()[0].a[0], c.turn_target) << tag;
            EXPECT_EQ(h.turn.calls()[0].a[1], c.turn_step) << tag;
        } else {
            EXPECT_TRUE(h.turn.calls().empty()) << tag;
        }
        // The difference is taken from the heading the turn left (0x2000 turned by 1024 toward 0x9000).
        for (const auto& d : h.diff.calls()) {
            // A value of 0x2000 after a 1024 turn would mean that the gap was measured before the
            // turn, and the sub-state would be chosen from an old heading.
            EXPECT_EQ(d.a[0], c.turn_step == 1024 ? 0x2400u : 0x2000u) << tag;
            EXPECT_EQ(d.a[1], 0xFFFF9000u);
        }
        for (const auto& m : h.move.calls()) {
            EXPECT_EQ(m.a[0], cur + 0xB8);
            EXPECT_EQ(m.a[2], f32_to_bits(4.0f));
        }
        ASSERT_EQ(h.animate.calls().size(), 1u);
        EXPECT_EQ(h.animate.calls()[0].a[0], 4u);
        ASSERT_EQ(h.print.calls().size(), 2u);
        EXPECT_EQ(h.print.calls()[0].a[0], 0x80337854u);
        EXPECT_EQ(h.print.calls()[1].a[0], 0x8033785Cu);
        // The second print takes the speed as it is after the sub-state has run, not the speed the
        // frame began with.
        EXPECT_EQ(h.print.calls()[1].a[1], static_cast<uint32_t>(static_cast<int32_t>(c.speed_after)));
    }
}

// The sound needs a speed strictly above 1, so 1.0 and negative speeds stay silent. The printed
// value is cut toward zero: 1.5 prints 1 and -2.5 prints -2.
TEST(Group12_128, ApproachSoundAboveSpeedOneAndTheTruncatedSpeedPrint) {
    struct Case {
        float speed;
        bool sound;
        uint32_t printed;
    };
    const Case cases[] = {{1.0f, false, 1}, {1.5f, true, 1}, {-2.5f, false, 0xFFFFFFFEu}};
    for (const Case& c : cases) {
        Approach h;
        h.far = 5000.0f;
        // Sub-state 7 matches no branch and leaves the speed as set, so the limit is tested on
        // exactly the value in the row.
        h.word(0x150, 7);
        h.f32(0xB8, c.speed);
        h.run(func_802A9994);
        ASSERT_EQ(h.sound.calls().size(), c.sound ? 1u : 0u) << c.speed;
        if (c.sound) {
            EXPECT_EQ(h.sound.calls()[0].a[0], 0x600A4001u);
        }
        ASSERT_EQ(h.print.calls().size(), 2u);
        EXPECT_EQ(h.print.calls()[1].a[1], c.printed) << c.speed;
    }
}

// Bits 0x1, 0x8, 0x10, 0x20, 0x40 and 0x200 break the object, each one alone. Together they are
// 0x279, and the last row sets every other bit of the word to show that none of those does.
TEST(Group12_128, BreaksOnTheContactBits) {
    struct Case {
        uint32_t bits;
        bool breaks;
    };
    const Case cases[] = {{0, false}, {0x186, false}, {0x1, true}, {0x8, true}, {0x10, true},
                          {0x20, true}, {0x40, true}, {0x200, true}, {0xFFFFFD86, false}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A0568> release;
        Fake<fn::func_802A1B8C> puffs;
        Fake<fn::func_802A37DC> shake;
        h.word(0xEC, c.bits);
        h.run(func_802A9FC8);
        if (!c.breaks) {
            EXPECT_TRUE(callees().empty()) << c.bits;
            continue;
        }
        // The order matters as well as the set: release first, then the puffs, then the shake.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A0568, fn::func_802A1B8C, fn::func_802A37DC}));
        ASSERT_EQ(puffs.calls().size(), 1u);
        EXPECT_EQ(release.calls()[0].a[0], cur);
        EXPECT_EQ(puffs.calls()[0].a[0], cur);
        EXPECT_EQ(puffs.calls()[0].a[1], 5u);
        EXPECT_EQ(puffs.calls()[0].a[2], f32_to_bits(20.0f));
        EXPECT_EQ(shake.calls()[0].a[0], 0x516E0081u);
    }
}

// The secondary state picks one step, with 2 and 3 sharing the same one. The scale call comes
// before it and the print after it, and values outside 0 to 3 run no step.
TEST(Group12_128, CarriedObjectStepsBySecondaryState) {
    struct Case {
        int32_t secondary;
        std::vector<fn::Id> calls;
    };
    const Case cases[] = {
        {0, {fn::func_8029F430, fn::func_802AA02C, fn::func_802CA568}},
        {1, {fn::func_8029F430, fn::func_802A01D8, fn::func_802CA568}},
        {2, {fn::func_8029F430, fn::func_802A0380, fn::func_802CA568}},
        {3, {fn::func_8029F430, fn::func_802A0380, fn::func_802CA568}},
        {4, {fn::func_8029F430, fn::func_802CA568}},
        {-1, {fn::func_8029F430, fn::func_802CA568}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_8029F430> scale;
        // The state changes of the three steps; the debug print shows the result.
        Fake<fn::func_802AA02C> held{[](uint8_t* rdram, velkor_context*) {
            const uint32_t o = lw(rdram, 0x80361160);
            if ((lw(rdram, o + 0x134) & 0x800) != 0) {
                sw(rdram, o + 0x14C, 1);
                sw(rdram, o + 0x88, 1);
            }
        }};
        Fake<fn::func_802A01D8> drop{[](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, lw(rdram, 0x80361160) + 0x14C, gpr(ctx, reg::a1));
        }};
        // This step needs bit 0x10 of +0x190 to be clear and a speed other than zero. The word
        // 0x00F000E6 meets the first condition, so the state becomes the one passed in a2.
        Fake<fn::func_802A0380> thrown{[](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t o = lw(rdram, 0x80361160);
            if ((lw(rdram, o + 0x190) & 0x10) == 0 && get_f32(ctx, 12) != 0.0f) {
                sw(rdram, o + 0x14C, gpr(ctx, reg::a2));
            }
        }};
        Fake<fn::func_802CA568> print;
        h.word(0x124, static_cast<uint32_t>(c.secondary));
        h.word(0x190, 0x00F000E2);
        h.word(0x134, 0xFFFF);
        h.word(0x14C, 6);
        h.run(func_802AA0AC);
        EXPECT_EQ(callees(), c.calls) << c.secondary;
        EXPECT_EQ(scale.calls()[0].f12, 2.0f);
        // Bit 0x4 is added to the flags and the bits already there stay: 0xE2 becomes 0xE6.
        EXPECT_EQ(h.word(0x190), 0x00F000E6u);
        EXPECT_EQ(h.word(0x134), 0u);
        ASSERT_EQ(print.calls().size(), 1u);
        EXPECT_EQ(print.calls()[0].a[0], 0x80337868u);
        // The print has to read the state after the step. The steps leave 1, 0 or 2, and without a
        // step it is still the 6 set above.
        const uint32_t printed = c.secondary == 0 ? 1u : c.secondary == 1 ? 0u : (c.secondary == 2 || c.secondary == 3) ? 2u : 6u;
        EXPECT_EQ(print.calls()[0].a[1], printed) << c.secondary;
        if (!drop.calls().empty()) {
            EXPECT_EQ(drop.calls()[0].a[0], 2u);
            EXPECT_EQ(drop.calls()[0].a[1], 0u);
        }
        if (!thrown.calls().empty()) {
            EXPECT_EQ(thrown.calls()[0].f12, 20.0f);
            EXPECT_EQ(thrown.calls()[0].f14, 50.0f);
            EXPECT_EQ(thrown.calls()[0].a[2], 2u);
        }
    }
}

// The action word has to match 0x00880898 exactly; a value one higher leads to func_802A05B4 and
// nothing else. With the right action the contact test runs, and a contact presses the switch
// whether or not the script query succeeds. The query decides just the extra call to
// func_803220F0.
TEST(Group12_128, SwitchWorksOnlyInThePoweredActionAndOnContact) {
    struct Case {
        uint32_t action, contact, script;
        std::vector<fn::Id> calls;
    };
    const std::vector<fn::Id> pressed_tail = {fn::func_802CA144, fn::func_802A4440};
    const Case cases[] = {
        {0x00880899, 1, 1, {fn::func_802A05B4}},
        {0x00880898, 0, 1, {fn::func_802A05D4, fn::func_802A1424}},
        {0x00880898, 1, 0, {fn::func_802A05D4, fn::func_802A1424, fn::func_802A14FC, fn::func_802CA144, fn::func_802A4440}},
        {0x00880898, 1, 1,
         {fn::func_802A05D4, fn::func_802A1424, fn::func_802A14FC, fn::func_803220F0, fn::func_802CA144,
          fn::func_802A4440}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A05B4> out;
        Fake<fn::func_802A05D4> in;
        Fake<fn::func_802A1424> touch{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.contact); }};
        Fake<fn::func_802A14FC> is{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.script); }};
        Fake<fn::func_803220F0> jingle;
        Fake<fn::func_802CA144> child;
        Fake<fn::func_802A4440> defeat;
        h.rdram.write_words(0x8033B17C, {c.action});
        h.run(func_802AA1B8);
        EXPECT_EQ(callees(), c.calls) << c.action << c.contact << c.script;
        const bool pressed = c.action == 0x00880898 && c.contact != 0;
        // Without a press both fields keep their fill, so neither may be written before the
        // contact test has passed.
        EXPECT_EQ(h.word(0x130), pressed ? 8u : 0x01000130u);
        EXPECT_EQ(h.word(0x180), pressed ? 1u : 0x01000180u);
        if (!touch.calls().empty()) {
            EXPECT_EQ(touch.calls()[0].a[0], cur);
            EXPECT_EQ(touch.calls()[0].a[1], ref);
        }
        if (pressed) {
            EXPECT_EQ(is.calls()[0].a[0], 0x13000624u);
            ASSERT_EQ(child.calls().size(), 1u);
            EXPECT_EQ(child.calls()[0].a[0], 0x300F0081u);
            ASSERT_EQ(defeat.calls().size(), 1u);
            EXPECT_EQ(defeat.calls()[0].f12, 80.0f);
            EXPECT_EQ(defeat.calls()[0].a[1], 0u);
        }
    }
}

// The top byte of +0x188 is a signed speed in units of 16. 0xFF gives -16, 0x7F gives 0x7F0 and
// 0x80 gives -0x800; the lower three bytes are ignored. The table row is applied at timer 0 alone.
TEST(Group12_128, TableSetUpOnTheFirstFrameAndSpinByTheTopByte) {
    struct Case {
        int32_t timer;
        uint32_t word188;
        int32_t speed;
    };
    const Case cases[] = {{0, 0xFF123456, -16}, {1, 0x7F000000, 0x7F0}, {2, 0x80FFFFFF, -0x800}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A44F4> behaviour;
        Fake<fn::func_8029F430> scale;
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x188, c.word188);
        h.word(0x144, 2);
        h.word(0xD4, 0x00010000);
        // Row 2 of the 12-byte table at 0x803301A8: halves at +2 and +8, word at +4.
        h.rdram.plant_table<int16_t>(0x803301A8 + 24 + 2, {-3});
        h.rdram.write_words(0x803301A8 + 24 + 4, {0x13004444});
        h.rdram.plant_table<int16_t>(0x803301A8 + 24 + 8, {-250});
        h.rdram.write_f32(0x80337944, 0.3f);
        h.run(func_802AA830);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x118)), c.speed);
        // The new speed is added to the angle in the same frame, the first one included.
        EXPECT_EQ(static_cast<int32_t>(h.word(0xD4)), 0x10000 + c.speed);
        if (c.timer == 0) {
            ASSERT_EQ(behaviour.calls().size(), 1u);
            EXPECT_EQ(behaviour.calls()[0].a[0], cur);
            EXPECT_EQ(behaviour.calls()[0].a[1], 0x13004444u);
            // The halfword at +8 of the row is signed and is stored as a float, so -250 becomes
            // -250.0.
            EXPECT_EQ(h.f32(0x194), -250.0f);
            ASSERT_EQ(scale.calls().size(), 1u);
            EXPECT_EQ(scale.calls()[0].f12, 0.3f * -3.0f);
        } else {
            EXPECT_TRUE(behaviour.calls().empty());
            EXPECT_TRUE(scale.calls().empty());
            EXPECT_EQ(h.word(0x194), 0x01000194u);
        }
    }
}

// The secondary state picks a step, and event bit 0x400000 then breaks the object by itself. With
// secondary state 3 and that bit set, the release and the shake therefore run twice.
TEST(Group12_128, BreakableStepsBySecondaryStateAndTheBreakingEvent) {
    struct Case {
        int32_t secondary;
        uint32_t events;
        std::vector<fn::Id> calls;
    };
    // 0x3FFFFF and 0xBFFFFF surround the breaking bit with set bits, to show that no neighbour
    // triggers it.
    const Case cases[] = {
        {0, 0x3FFFFF, {fn::func_802AA948}},
        {1, 0, {fn::func_802A01D8}},
        {2, 0, {fn::func_802A0568, fn::func_802A37AC}},
        {3, 0x400000, {fn::func_802A0568, fn::func_802A37AC, fn::func_802A0568, fn::func_802A37AC}},
        {5, 0x400000, {fn::func_802A0568, fn::func_802A37AC}},
        {5, 0xBFFFFF, {}},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802AA948> setup;
        Fake<fn::func_802A01D8> drop;
        Fake<fn::func_802A0568> release;
        Fake<fn::func_802A37AC> shake;
        h.word(0x124, static_cast<uint32_t>(c.secondary));
        h.word(0x134, c.events);
        h.run(func_802AA97C);
        EXPECT_EQ(callees(), c.calls) << c.secondary << " " << c.events;
        // The event word is cleared in every case, whether or not an event was acted on.
        EXPECT_EQ(h.word(0x134), 0u);
        for (const auto& r : release.calls()) {
            EXPECT_EQ(r.a[0], cur);
        }
        if (!drop.calls().empty()) {
            EXPECT_EQ(drop.calls()[0].a[0], 0xFFFFFFFFu);
            EXPECT_EQ(drop.calls()[0].a[1], 0u);
        }
    }
}
