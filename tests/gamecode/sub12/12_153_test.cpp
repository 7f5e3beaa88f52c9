// Object behaviour routines of 0x8030C0F0-0x80314098.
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

// Three objects far enough apart for their windows not to meet. `parent` is the target of the
// +0x68 link, and `ref` is reached through 0x80361158.
constexpr uint32_t cur = 0x80300000;
constexpr uint32_t ref = 0x80301000;
constexpr uint32_t parent = 0x80302000;
constexpr uint32_t whole = 0x260;

// The fill runs on to +0x208 here, because one of the small steps checks that +0x208 stays
// untouched.
struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        for (uint32_t off = 0x88; off < 0x20C; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
        rdram.write_words(cur + 0x68, {parent});
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {parent, whole}}); }
};

// The fill pattern at +0x14C; expecting it means that the routine must not change the state.
constexpr int32_t untouched_state = 0x0100014C;

} // namespace

// Each stage opens the next: speed first, then animation, then turning on two axes and growing as
// the timer rises. The motion call closes every path.
TEST(Group12_153, SpeedUpThenAnimateTurnAndGrow) {
    struct Case {
        uint32_t reached, ended;
        int32_t timer;
        std::vector<fn::Id> calls;
        int32_t state;
    };
    // Reading down the rows, the timer opens the first turn between 5 and 6, and by 10 and 20 the
    // second turn and the growth have joined. The end of the animation goes before all of these:
    // at timer 30 it moves to state 2 without turning.
    const Case cases[] = {
        {0, 0, 30, {fn::func_802FA5D0, fn::func_802A2644}, untouched_state},
        {1, 1, 30, {fn::func_802FA5D0, fn::func_802FA360, fn::func_802A2644}, 2},
        {1, 0, 5, {fn::func_802FA5D0, fn::func_802FA360, fn::func_802A2644}, untouched_state},
        {1, 0, 6, {fn::func_802FA5D0, fn::func_802FA360, fn::func_802FA6D4, fn::func_802A2644}, untouched_state},
        {1, 0, 10, {fn::func_802FA5D0, fn::func_802FA360, fn::func_802FA6D4, fn::func_802FA7BC, fn::func_802A2644}, untouched_state},
        {1, 0, 20,
         {fn::func_802FA5D0, fn::func_802FA360, fn::func_802FA6D4, fn::func_802FA7BC, fn::func_802FA544, fn::func_802A2644},
         untouched_state},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802FA5D0> speed{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.reached); }};
        Fake<fn::func_802FA360> anim{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.ended); }};
        Fake<fn::func_802FA6D4> turn_x;
        Fake<fn::func_802FA7BC> turn_z;
        Fake<fn::func_802FA544> grow;
        Fake<fn::func_802A2644> motion;
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.f32(0xB8, 1.5f);
        h.run(func_8030C0F0);
        EXPECT_EQ(callees(), c.calls) << c.reached << c.ended << " " << c.timer;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state);
        EXPECT_EQ(speed.calls()[0].f12, 3.0f);
        EXPECT_EQ(speed.calls()[0].f14, 1.0f);
        // The fake doesn't change the speed, so 1.5 stays until the reply says that it was
        // reached. The routine then sets exactly 3, or 0 when the animation has ended.
        EXPECT_EQ(h.f32(0xB8), c.reached == 0 ? 1.5f : c.ended ? 0.0f : 3.0f);
        if (!anim.calls().empty()) {
            EXPECT_EQ(anim.calls()[0].a[0], 2u);
        }
        if (!turn_x.calls().empty()) {
            // The target is the fill pattern at +0xF4, which shows which field is handed over; the
            // second turn takes +0xF8 in the same way.
            EXPECT_EQ(turn_x.calls()[0].a[0], 0x010000F4u);
            EXPECT_EQ(turn_x.calls()[0].a[1], 2000u);
        }
        if (!turn_z.calls().empty()) {
            EXPECT_EQ(turn_z.calls()[0].a[0], 0x010000F8u);
            EXPECT_EQ(turn_z.calls()[0].a[1], 2000u);
        }
        if (!grow.calls().empty()) {
            EXPECT_EQ(grow.calls()[0].a[0], cur + 0x2C);
            EXPECT_EQ(grow.calls()[0].a[1], f32_to_bits(3.0f));
            EXPECT_EQ(grow.calls()[0].a[2], f32_to_bits(0.2f));
        }
    }
}

// The dash waits until the timer is above 3. At 3 the state and the speed keep their patterns,
// although the speed and motion calls are made on both frames.
TEST(Group12_153, DashAfterThreeFrames) {
    for (int32_t timer : {3, 4}) {
        Object h;
        Fake<fn::func_802FA5D0> speed;
        Fake<fn::func_802A2644> motion;
        h.word(0x154, static_cast<uint32_t>(timer));
        h.run(func_8030C2C8);
        EXPECT_EQ(h.word(0x180), 1u);
        EXPECT_EQ(h.word(0x198), 0u);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), timer > 3 ? 2 : untouched_state);
        EXPECT_EQ(h.word(0xB8), timer > 3 ? f32_to_bits(50.0f) : 0x010000B8u);
        EXPECT_EQ(speed.calls()[0].f12, 50.0f);
        EXPECT_EQ(speed.calls()[0].f14, 2.0f);
        EXPECT_EQ(motion.calls().size(), 1u);
    }
}

namespace {

// Shared set-up for the runner's branch of func_8030D640, with each callee faked. The `approach`
// reply is read from `reached` at call time, so tests set it after construction.
struct Runner : Object {
    uint32_t reached = 0;
    Fake<fn::func_802A2320> step;
    Fake<fn::func_802FA544> approach{[this](uint8_t*, velkor_context* ctx) { set_v0(ctx, reached); }};
    Fake<fn::func_8029E5EC> turn;
    Fake<fn::func_802FA1F8> speed;
    Fake<fn::func_802A2348> ground;
    Fake<fn::func_8029EEB8> trail;
    Fake<fn::func_8029EFFC> drop;
    Fake<fn::func_802FA964> delay{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 13); }};
    Fake<fn::func_802FB938> actions;
    Fake<fn::func_802FB128> finish;
    Runner() {
        // An upper half of 1 selects the runner; the puff test clears that half and runs the same
        // function.
        word(0x188, 0x00010000);
        f32(0x2C, 2.0f);
        f32(0x30, 3.0f);
        // A fraction, to show how the value is converted when it is passed on: it must arrive as
        // -7.
        f32(0xDC, -7.9f);
        f32(0xF4, 1.5f);
        f32(0xF8, 4.0f);
        word(0xFC, 55);
        // The distance travelled so far; a run adds the speed of 1.5 to it.
        f32(0x104, 10.0f);
        word(0xEC, 0);
        word(0x14C, 4);
        rdram.write_f32(0x80338C6C, 0.25f);
        rdram.write_f32(0x80338C70, 100.0f);
    }
};

} // namespace

// Checks the periodic drop: what it passes on, how it restarts the timer, and what happens in the
// frames between drops.
TEST(Group12_153, RunnerDropsChildrenAfterItsDelay) {
    struct Case {
        int32_t timer, delay;
        bool drops;
    };
    // The timer must exceed the delay, so 10 against 10 does nothing. The last row needs a signed
    // comparison: read as unsigned, -1 would be the largest value and 0 could never pass it.
    const Case cases[] = {{10, 10, false}, {11, 10, true}, {0, -1, true}};
    for (const Case& c : cases) {
        Runner h;
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x100, static_cast<uint32_t>(c.delay));
        h.run(func_8030D640);
        EXPECT_EQ(h.approach.calls()[0].a, (std::array<uint32_t, 4>{cur + 0xF4, f32_to_bits(4.0f), f32_to_bits(0.6f),
                                                                    h.approach.calls()[0].a[3]}));
        EXPECT_TRUE(h.turn.calls().empty());
        EXPECT_EQ(h.speed.calls()[0].f12, 1.5f);
        EXPECT_EQ(h.ground.calls()[0].a[0], 0xFFFFFFB2u);
        EXPECT_EQ(h.trail.calls()[0].a, (std::array<uint32_t, 4>{cur, 55, 0x13005158, f32_to_bits(0.5f)}));
        ASSERT_EQ(h.drop.calls().size(), c.drops ? 1u : 0u) << c.timer;
        if (c.drops) {
            // The third argument is -7: the old -7.9 from +0xDC cut towards zero, where rounding
            // down would give -8. It must therefore be read before +0xDC is set to 45 at the end
            // of the run.
            EXPECT_EQ(h.drop.calls()[0].a, (std::array<uint32_t, 4>{1, 0, 0xFFFFFFF9u, 0}));
            EXPECT_EQ(h.drop.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{f32_to_bits(2.0f), cur, 55, 0x130051AC}));
            EXPECT_EQ(h.delay.calls()[0].a[0], 8u);
            EXPECT_EQ(h.delay.calls()[0].a[1], 15u);
            // The drawn delay replaces the old one and the timer restarts from 0, so the next drop
            // comes after 13 more frames.
            EXPECT_EQ(h.word(0x100), 13u);
            EXPECT_EQ(h.word(0x154), 0u);
        } else {
            EXPECT_EQ(h.word(0x154), static_cast<uint32_t>(c.timer));
        }
        EXPECT_EQ(h.actions.calls()[0].a[0], 0x80332C74u);
        EXPECT_EQ(h.actions.calls()[0].a[1], 4u);
        // 10 + 1.5: the distance grows by the current speed.
        EXPECT_EQ(h.f32(0x104), 11.5f);
        EXPECT_TRUE(h.finish.calls().empty());
        // 15 times the 3.0 at +0x30.
        EXPECT_EQ(h.f32(0xDC), 45.0f);
    }
}

// Turning depends on the `approach` reply, while the end depends on distance or contact; the two
// don't affect each other.
TEST(Group12_153, RunnerTurnsWhenAtSpeedAndEndsFarOrOnContact) {
    struct Case {
        uint32_t reached;
        float travelled;
        uint32_t contact;
        bool ends;
    };
    // The distance is compared after the speed has been added, and must exceed 100: 98.5 + 1.5 is
    // exactly 100 and goes on, 98.6 + 1.5 ends. For contacts, 0x8 and 0x200 end the run, while
    // 0xFD87, which is 0xFFFF without 0x278, contains no bit that does.
    const Case cases[] = {{1, 10.0f, 0, false}, {0, 98.5f, 0, false}, {0, 98.6f, 0, true}, {0, 0.0f, 0x8, true},
                          {0, 0.0f, 0x200, true}, {0, 0.0f, 0xFD87, false}};
    for (const Case& c : cases) {
        Runner h;
        h.reached = c.reached;
        h.word(0x154, 0);
        // The delay stays ahead of the timer, so no drop takes place in these cases.
        h.word(0x100, 5);
        h.f32(0x104, c.travelled);
        h.word(0xEC, c.contact);
        h.word(0x160, 0xFFFF8000);
        h.run(func_8030D640);
        ASSERT_EQ(h.turn.calls().size(), c.reached ? 1u : 0u);
        if (c.reached) {
            EXPECT_EQ(h.turn.calls()[0].a[0], 0xFFFF8000u);
            EXPECT_EQ(h.turn.calls()[0].a[1], 512u);
        }
        EXPECT_EQ(h.finish.calls().size(), c.ends ? 1u : 0u) << c.travelled << " " << c.contact;
    }
}

// A timer below 1, negative values included, gives the puff its shape; from 1 on it is released
// with its size left alone.
TEST(Group12_153, PuffTakesARandomShapeThenEnds) {
    for (int32_t timer : {0, -2, 1}) {
        Object h;
        Fake<fn::func_80383CB4> rnd{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.75f); }};
        Fake<fn::func_80383BB0> bits{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xBEEF); }};
        Fake<fn::func_802A0568> release;
        // The upper half is 0 and the lower half all ones, so the branch must look at the upper
        // half by itself.
        h.word(0x188, 0x0000FFFF);
        h.word(0x154, static_cast<uint32_t>(timer));
        h.f32(0x34, 2.0f);
        h.f32(0x30, 1.0f);
        h.f32(0x2C, 1.0f);
        h.rdram.write_f32(0x80338C64, 0.4f);
        h.rdram.write_f32(0x80338C68, 1.1f);
        h.run(func_8030D640);
        if (timer < 1) {
            // The fake's 0.75 enters both sizes as 0.25: the height is 2 * (0.1 + 1) = 2.2 and the
            // width 2 * (1.1 - 0.125) = 1.95.
            EXPECT_EQ(h.f32(0x30), 2.0f * (0.25f * 0.4f + 1.0f));
            EXPECT_EQ(h.f32(0x2C), 2.0f * (1.1f - 0.25f * 0.5f));
            EXPECT_EQ(h.word(0xF0), 0xBEEFu);
            EXPECT_TRUE(release.calls().empty());
        } else {
            ASSERT_EQ(release.calls().size(), 1u);
            EXPECT_EQ(release.calls()[0].a[0], cur);
            EXPECT_EQ(h.f32(0x30), 1.0f);
        }
        // Worked out from +0x30 after any reshaping, so 2.2 gives 33 and the released puff gives
        // 15.
        EXPECT_EQ(h.f32(0xDC), h.f32(0x30) * 15.0f);
    }
}

// Release, finish, bounce and airborne motion are checked as separate outcomes, one per row at
// most.
TEST(Group12_153, HopperTurnsBackWhenHitAndEnds) {
    struct Case {
        std::string name;
        uint16_t active;
        int32_t timer, state;
        float distance, gravity;
        uint32_t hit, contact;
        bool released, finished, bounced, airborne;
    };
    // Distance releases the hopper beyond 500, but not on the frame where the timer is still 0;
    // the extra 0x8 in the flag word does so at once. A nonzero +0xE4 selects the airborne path
    // and skips the ground steps. Contact 0x200 finishes, while 0xFDFC, which lacks it, doesn't.
    const Case cases[] = {
        {"far", 1, 1, 0, 600.0f, 0.0f, 0, 0, true, false, false, false},
        {"far on the first frame", 1, 0, 0, 600.0f, 0.0f, 0, 0, false, false, false, false},
        {"at the leave distance", 1, 1, 0, 500.0f, 0.0f, 0, 0, false, false, false, false}, // not beyond it
        {"flagged", 0x9, 0, 0, 0.0f, 0.0f, 0, 0, true, false, false, false},
        {"airborne", 1, 1, 0, 0.0f, -4.0f, 0, 0, false, false, false, true},
        {"hit", 1, 1, 0, 0.0f, 0.0f, 1, 0, false, false, true, false},
        {"state 1", 1, 1, 1, 0.0f, 0.0f, 0, 0, false, true, false, false},
        {"side contact", 1, 1, 0, 0.0f, 0.0f, 0, 0x200, false, true, false, false},
        {"other contact", 1, 1, 0, 0.0f, 0.0f, 0, 0xFDFC, false, false, false, false},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A0568> release;
        Fake<fn::func_802A2644> motion;
        Fake<fn::func_802A2320> step;
        Fake<fn::func_802FA1F8> speed;
        Fake<fn::func_802FB938> actions{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.hit); }};
        Fake<fn::func_802A05B4> out;
        Fake<fn::func_802FB128> finish;
        Fake<fn::func_802A2348> ground;
        h.rdram.write_f32(0x80338C74, 500.0f);
        h.rdram.write_f32(0x80338C78, 0.5f);
        h.rdram.plant_table<uint16_t>(cur + 0x74, {c.active});
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x14C, static_cast<uint32_t>(c.state));
        h.f32(0x15C, c.distance);
        h.f32(0xE4, c.gravity);
        h.word(0xEC, c.contact);
        h.word(0xC8, 0x1000);
        h.f32(0xB8, 8.0f);
        h.run(func_8030DFC4);
        const std::string& tag = c.name;
        EXPECT_EQ(release.calls().size(), c.released ? 1u : 0u) << tag;
        EXPECT_EQ(motion.calls().size(), c.airborne ? 1u : 0u) << tag;
        // Also expected in the released rows, so a release doesn't end the run early.
        EXPECT_EQ(ground.calls().size(), c.airborne ? 0u : 1u) << tag;
        if (!c.airborne) {
            EXPECT_EQ(ground.calls()[0].a[0], 78u);
            EXPECT_EQ(speed.calls()[0].f12, 40.0f);
            EXPECT_EQ(actions.calls()[0].a[0], 0x80332C94u);
            EXPECT_EQ(actions.calls()[0].a[1], 1u);
        }
        EXPECT_EQ(finish.calls().size(), c.finished ? 1u : 0u) << tag;
        // Finishing also writes -1 here; otherwise the fill pattern remains.
        EXPECT_EQ(h.word(0x1C4), c.finished ? 0xFFFFFFFFu : 0x010001C4u) << tag;
        // Adding 0x8000 is half a turn, so the hopper heads back the way it came, at half its
        // speed.
        EXPECT_EQ(h.word(0xC8), c.bounced ? 0x9000u : 0x1000u) << tag;
        EXPECT_EQ(h.f32(0xB8), c.bounced ? 4.0f : 8.0f) << tag;
        if (c.bounced) {
            EXPECT_EQ(h.f32(0xB0), 30.0f);
            // This nonzero value is the condition for the airborne path, so the next run after a
            // bounce moves through the air.
            EXPECT_EQ(h.f32(0xE4), -4.0f);
            EXPECT_EQ(out.calls().size(), 1u);
        }
    }
}

// Short routines checked at their limits. Each block builds its own object, so nothing carries
// over.
TEST(Group12_153, SmallSteps) {
    {
        Object h;
        h.f32(0xB0, 3.0f);
        h.f32(0xB8, 4.0f);
        h.run(func_8031126C);
        EXPECT_EQ(h.word(0xB0), 0u);
        EXPECT_EQ(h.word(0xB8), 0u);
    }
    {
        Object h;
        h.run(func_8031326C);
        EXPECT_EQ(h.word(0xF4), 0x46000000u);
    }
    struct Near {
        int16_t held;
        float distance, ref_z;
        uint16_t flag_after;
    };
    // The flag is set when nothing is held, the distance is below 1000 and the z of `ref` is below
    // the object's 10. Each later row breaks one of these conditions; equal values fail too, and
    // the 7 stays.
    const Near nears[] = {{0, 999.0f, 9.0f, 1}, {0, 1000.0f, 9.0f, 7}, {0, 999.0f, 10.0f, 7}, {1, 999.0f, 9.0f, 7}};
    for (const Near& c : nears) {
        Object h;
        // Plants two halfwords in a row: the flag at +0x1AE and the held value at +0x1B0.
        h.rdram.plant_table<int16_t>(parent + 0x1AE, {7, c.held});
        h.f32(0x15C, c.distance);
        h.f32(0xA8, 10.0f);
        h.rdram.write_f32(ref + 0xA8, c.ref_z);
        h.run(func_80312168);
        EXPECT_EQ(h.rdram.half(parent + 0x1AE), c.flag_after) << c.held << " " << c.distance << " " << c.ref_z;
    }
    for (float distance : {499.9f, 500.0f}) {
        Object h;
        h.rdram.plant_table<int16_t>(parent + 0x1B2, {7});
        h.f32(0x15C, distance);
        h.run(func_80312200);
        EXPECT_EQ(h.rdram.half(parent + 0x1B2), distance < 500.0f ? 1u : 7u);
    }
    // Either of the bits 0x20 and 0x80 keeps the object. 0x5F has all the other bits of the low
    // byte, so it shows that none of them does.
    for (uint32_t flags : {0x20u, 0x80u, 0x5Fu}) {
        Object h;
        Fake<fn::func_8027A16C> saved{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, flags); }};
        Fake<fn::func_802A0568> release;
        h.word(0x144, 0xFFFFFFFD);
        h.run(func_803136CC);
        const bool kept = (flags & 0xA0) != 0;
        EXPECT_EQ(release.calls().size(), kept ? 0u : 1u) << flags;
        EXPECT_EQ(h.f32(0x208), kept ? 100.0f : bits_to_f32(0x01000208));
        // The number -3 is taken as signed and multiplied by 100.
        EXPECT_EQ(h.f32(0xF8), kept ? -300.0f : bits_to_f32(0x010000F8));
    }
}

// Below 0x4000 the part swings up; once there it rests, rattles and then returns to state 0, as
// the timer decides.
TEST(Group12_153, SwingUpAndRattle) {
    struct Case {
        int32_t d0, timer;
        uint32_t frame;
        int32_t state, d8;
        size_t sounds;
        bool swings;
    };
    // The rattle runs from above 30 up to and including 60, and its direction follows the frame
    // word: -200 on frame 4, 200 on frame 5. At 61 it ends and +0xD8 is cleared; at 30 it hasn't
    // begun, so +0xD8 keeps its pattern.
    const Case cases[] = {
        {0x4000, 61, 4, 0, 0, 0, false},         {0x4000, 60, 4, untouched_state, -200, 1, false},
        {0x4000, 40, 5, untouched_state, 200, 0, false}, {0x4000, 30, 4, untouched_state, 0x010000D8, 0, false},
        {0x3000, 40, 4, untouched_state, 0x010000D8, 0, true},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029E530> approach{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x123); }};
        Fake<fn::func_802FA6D4> turn;
        h.word(0xD0, static_cast<uint32_t>(c.d0));
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0x114, 0x55);
        h.rdram.write_words(0x8032D5D4, {c.frame});
        h.run(func_8031262C);
        const std::string tag = std::to_string(c.d0) + "/" + std::to_string(c.timer);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0xD8)), c.d8) << tag;
        ASSERT_EQ(sound.calls().size(), c.sounds) << tag;
        if (c.sounds != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x315B0081u);
        }
        if (c.swings) {
            EXPECT_EQ(approach.calls()[0].a, (std::array<uint32_t, 4>{0x55, 1000, 200, approach.calls()[0].a[3]}));
            // The new rate is stored and also passed to the turn in the same run, so the approach
            // call has to come first. Once the angle is reached, the rate is cleared.
            EXPECT_EQ(h.word(0x114), 0x123u);
            EXPECT_EQ(turn.calls()[0].a[0], 0x4000u);
            EXPECT_EQ(turn.calls()[0].a[1], 0x123u);
        } else {
            EXPECT_EQ(h.word(0x114), 0u);
            EXPECT_TRUE(turn.calls().empty());
        }
    }
}

// Thirteen children are spawned in a fan from -45 degrees to just under 45.
TEST(Group12_153, FanOfThirteenOnFrameEight) {
    Object h;
    plant_sine_table(h);
    Fake<fn::func_802F9730> shown{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 1); }};
    Fake<fn::func_802FA39C> frame{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 1); }};
    Fake<fn::func_8029EF64> spawn;
    // The last timer value at which the fan may still be made; 151 takes the other path.
    h.word(0x154, 150);
    h.run(func_80312900);
    EXPECT_EQ(frame.calls()[0].a[0], 1u);
    EXPECT_EQ(frame.calls()[0].a[1], 8u);
    ASSERT_EQ(spawn.calls().size(), 13u);
    for (uint32_t k = 0; k < 13; ++k) {
        // 1365 is 16384 / 12 rounded down, so the last angle is -8192 + 16380 = 8188 and not quite
        // 8192.
        const int32_t a = -8192 + 1365 * static_cast<int32_t>(k);
        // The cast brings negative angles into one turn before the shift: -8192 becomes 57344,
        // which is index 3584.
        const uint32_t i = static_cast<uint16_t>(a) >> 4;
        const int32_t x = static_cast<int32_t>(table_sine(i) * 100.0f);
        const int32_t z = static_cast<int32_t>(table_sine(i + 1024) * 100.0f);
        const auto& s = spawn.calls()[k];
        EXPECT_EQ(s.a, (std::array<uint32_t, 4>{0, static_cast<uint32_t>(x), 30, static_cast<uint32_t>(z)})) << k;
        // These arguments go on the stack, after the four passed in registers.
        EXPECT_EQ(s.stack_words<3>(), (std::array<uint32_t, 3>{cur, 168, 0x130002E4})) << k;
    }
    EXPECT_EQ(static_cast<int32_t>(spawn.calls()[0].a[1]), -70); // sin(-45 deg) * 100 = -70.7, truncated
}

// Follows the paths that spawn nothing, including a timer past its limit and a part that isn't
// shown.
TEST(Group12_153, FanEndsAfter150AndFrameThirty) {
    struct Case {
        int32_t timer;
        uint32_t shown, at8, at30;
        int32_t state;
        bool out;
    };
    // At 151 the state returns to 0 before the frame check is made. Not being shown calls `out`
    // even though the frame reply is 1. When frame 8 isn't reported, frame 30 decides.
    const Case cases[] = {{151, 1, 1, 1, 0, false}, {10, 0, 1, 1, untouched_state, true},
                          {10, 1, 0, 1, untouched_state, true}, {10, 1, 0, 0, untouched_state, false}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802F9730> shown{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.shown); }};
        Fake<fn::func_802FA39C> frame{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.at8); }};
        Fake<fn::func_802A0008> at{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.at30); }};
        Fake<fn::func_8029EF64> spawn;
        Fake<fn::func_802A05B4> out;
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.run(func_80312900);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state);
        EXPECT_TRUE(spawn.calls().empty());
        EXPECT_EQ(frame.calls().size(), c.timer <= 150 && c.shown ? 1u : 0u);
        EXPECT_EQ(out.calls().size(), c.out ? 1u : 0u) << c.timer << c.shown << c.at8;
        if (!at.calls().empty()) {
            EXPECT_EQ(at.calls()[0].a[0], 30u);
        }
    }
}

// The checks have an order: a turn in progress goes first, then distance from home, a wall, a
// chase, and last the countdown to a new heading.
TEST(Group12_153, WandererNearHome) {
    struct Case {
        std::string name;
        uint32_t turning;
        int32_t gap;
        float distance;
        uint32_t contact;
        int32_t timer, countdown;
        uint32_t turning_after;
        int32_t countdown_after, state;
        uint16_t target_after;
    };
    // A turn ends when the gap is below 800, so 800 goes on. Beyond 2500 the target becomes the
    // low half of +0x160, whose pattern gives 0x0160, and the drawn 25 drops to 24 in the same
    // run. A chase needs a distance below 2000 and a timer above 30; missing either one leaves the
    // countdown to run, from 9 to 8, or to draw 150 and a new heading at 0.
    const Case cases[] = {
        {"turning, not yet", 512, 800, 5000.0f, 0, 0, 9, 512, 9, untouched_state, 0x8777},
        {"turning, done", 512, 799, 5000.0f, 0, 0, 9, 0, 9, untouched_state, 0x8777},
        {"far: heads to the target", 0, 0, 3000.0f, 0, 0, 9, 0, 24, untouched_state, 0x0160},
        {"wall", 0, 0, 100.0f, 0x200, 0, 9, 512, 9, untouched_state, 0x4321},
        {"near and late: chase", 0, 0, 1999.0f, 0, 31, 9, 0, 9, 1, 0x8777},
        {"counting down", 0, 0, 2000.0f, 0, 31, 9, 0, 8, untouched_state, 0x8777},
        {"new heading", 0, 0, 100.0f, 0, 30, 0, 0, 150, untouched_state, 0x2468},
    };
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A1634> home{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 321.0f); }};
        Fake<fn::func_802FBAB4> keep;
        Fake<fn::func_802FA1B0> pitch{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x0001ABCD); }};
        Fake<fn::func_802FA544> approach;
        Fake<fn::func_802A11A8> diff{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, static_cast<uint32_t>(c.gap)); }};
        int r = 0;
        // The first draw of the far row answers 25 and other draws 150, so the two uses can be
        // told apart by the countdown they leave.
        Fake<fn::func_802FA964> random{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, r++ == 0 && c.name[0] == 'f' ? 25 : 150); }};
        Fake<fn::func_802A3268> reflect{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x4321); }};
        // Wider than 16 bits, to show that just the low half, 0x2468, is stored as the target.
        Fake<fn::func_802FAA64> aside{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0x12468); }};
        h.rdram.write_f32(0x80338D88, 2500.0f);
        h.word(0xFC, c.turning);
        h.f32(0x15C, c.distance);
        h.word(0xEC, c.contact);
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0xF8, static_cast<uint32_t>(c.countdown));
        h.word(0xC8, 0x1111);
        h.rdram.plant_table<uint16_t>(cur + 0x1AE, {0x8777}); // a target angle above 0x7FFF: handed on signed
        h.run(func_80314098);
        const std::string& tag = c.name;
        EXPECT_EQ(keep.calls()[0].f12, 2000.0f);
        EXPECT_EQ(pitch.calls()[0].f12, 321.0f);
        EXPECT_EQ(h.word(0xF0), 0u);
        // The pitch reply 0x0001ABCD is likewise cut to its low half.
        EXPECT_EQ(h.rdram.half(cur + 0x1AC), 0xABCDu);
        EXPECT_EQ(approach.calls()[0].a[0], cur + 0xF4);
        EXPECT_EQ(approach.calls()[0].a[1], f32_to_bits(5.0f));
        EXPECT_EQ(approach.calls()[0].a[2], f32_to_bits(0.5f));
        EXPECT_EQ(h.word(0xFC), c.turning_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0xF8)), c.countdown_after) << tag;
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << tag;
        EXPECT_EQ(h.rdram.half(cur + 0x1AE), c.target_after) << tag;
        if (c.turning != 0) {
            EXPECT_EQ(diff.calls()[0].a[0], 0x1111u);
            // 0x8777 sign-extended to 32 bits.
            EXPECT_EQ(diff.calls()[0].a[1], 0xFFFF8777u);
        }
        if (tag == "new heading") {
            EXPECT_EQ(aside.calls()[0].a[0], 0x2000u);
            EXPECT_EQ(random.calls()[0].a[0], 100u);
            EXPECT_EQ(random.calls()[0].a[1], 100u);
        }
        if (tag[0] == 'f') {
            EXPECT_EQ(random.calls()[0].a[0], 20u);
            EXPECT_EQ(random.calls()[0].a[1], 30u);
        }
    }
}
