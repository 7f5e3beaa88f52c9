// Object behaviour routines, first group.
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
constexpr uint32_t parent = 0x80302000;
constexpr uint32_t child = 0x80310000;
constexpr uint32_t whole = 0x260;

// Plants a current object, a reference object and a parent link. The fields from +0x88 to +0x1B0
// are filled with 0x01000000 plus their own offset, so a field that the routine leaves alone can
// be recognised, and a value copied from the wrong field shows which one it came from.
struct Object : Harness {
    Object() {
        rdram.write_words(0x80361160, {cur});
        rdram.write_words(0x80361158, {ref});
        for (uint32_t off = 0x88; off < 0x1B4; off += 4) {
            rdram.write_words(cur + off, {0x01000000u + off});
        }
        // This has to name a real object, since some routines read the parent's state at +0x14C
        // through it.
        rdram.write_words(cur + 0x68, {parent});
    }
    void word(uint32_t off, uint32_t value) { rdram.write_words(cur + off, {value}); }
    void f32(uint32_t off, float value) { rdram.write_f32(cur + off, value); }
    uint32_t word(uint32_t off) { return rdram.word(cur + off); }
    float f32(uint32_t off) { return rdram.f32(cur + off); }
    // The two ranges name the objects that a routine in this group is expected to write to: the
    // current one and a child it spawns.
    void run(velkor_func_t* func) { call(func, {{cur, whole}, {child, whole}}); }
};

// Equals the fill value for offset 0x14C, so a case expecting it says that the routine did not
// store a state.
constexpr int32_t untouched_state = 0x0100014C;

} // namespace

TEST(Group12_135, BobsOnItsPhaseAndEndsWithTheParent) {
    struct Case {
        int32_t timer, parent_state;
        float y_after;
        bool ends;
    };
    // The low 16 bits of the phase word, shifted right by 4, index the sine table: 0x00011230
    // gives entry 0x123. The amplitude is 3.
    const float bob = table_sine(0x1230 >> 4) * 3.0f;
    // On timer 0 the height first drops by 100 and then gets the bob; later frames add the bob
    // alone. Parent state 2 releases the object and state 3 does not, so the check is for equality
    // and not for a lower bound.
    const Case cases[] = {{0, 1, (500.0f - 100.0f) + bob, false}, {3, 2, 500.0f + bob, true}, {3, 3, 500.0f + bob, false}};
    for (const Case& c : cases) {
        Object h;
        plant_sine_table(h);
        Fake<fn::func_802A0568> release;
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.word(0xF4, 0x00011230);
        h.f32(0xA4, 500.0f);
        h.rdram.write_words(parent + 0x14C, {static_cast<uint32_t>(c.parent_state)});
        h.run(func_802BC660);
        EXPECT_EQ(h.f32(0xA4), c.y_after) << c.timer;
        // The phase advances by 0x400 as a whole word, so the bit above the low half survives:
        // 0x00011230 becomes 0x00011630.
        EXPECT_EQ(h.word(0xF4), 0x00011630u);
        ASSERT_EQ(release.calls().size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(release.calls()[0].a[0], cur);
        }
    }
}

TEST(Group12_135, ClampToAWindow) {
    struct Case {
        float v, t, w, expected;
    };
    // The value is held between t - w and t + w, and the side of t it lies on decides which bound
    // is tested. With v = t = 10 and w = -1 the upper test gives 10 > 9, so 9; the lower one would
    // have given 11.
    const Case cases[] = {
        {15.0f, 10.0f, 5.0f, 15.0f},  // exactly t + w
        {14.99f, 10.0f, 5.0f, 14.99f}, {20.0f, 10.0f, 5.0f, 15.0f}, {5.0f, 10.0f, 5.0f, 5.0f},
        {5.01f, 10.0f, 5.0f, 5.01f},  {-3.0f, 10.0f, 5.0f, 5.0f},  {10.0f, 10.0f, 0.0f, 10.0f},
        {10.0f, 10.0f, -1.0f, 9.0f},  // v = t with a negative width: the upper branch
    };
    for (const Case& c : cases) {
        Harness h;
        // Under o32 the third float travels in a2 as raw bits once two floats have filled f12 and
        // f14. The two zeros merely fill a0 and a1.
        h.float_args(c.v, c.t).args({0, 0, f32_to_bits(c.w)}).sets_float({0}).call(func_802BCFC4);
        EXPECT_EQ(h.f0(), c.expected) << c.v << " " << c.t << " " << c.w;
    }
}

TEST(Group12_135, SparkStartsRandomlyGrowsAndEnds) {
    struct Case {
        int32_t timer;
        float floor, y;
        bool ends;
    };
    // Later frames fall by 1.0 in the motion step (y 10 -> 9), so the floor test sees the moved height.
    const Case cases[] = {{0, 0.0f, 10.0f, false}, {10, 0.0f, 10.0f, false}, {11, 0.0f, 10.0f, true},
                          {5, 9.5f, 10.0f, true},  {5, 9.0f, 10.0f, false}};
    // The growth is added in double and the sum narrowed: 4.0 + 0.00474 is 0x408026D5 and 5.0 + 0.00474 is
    // 0x40A026D5, where a growth narrowed before the sum would give 0x408026D4 and 0x40A026D4.
    const double growth = 0.00474;
    for (const Case& c : cases) {
        Object h;
        // The routine loads its growth step from this address as a double, so the value has to be
        // planted before the run.
        h.rdram.write_f64(0x80337C88, growth);
        Fake<fn::func_80383BB0> bits{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xABCD); }};
        int n = 0;
        // The first draw returns 0.5 and later ones 0.95, which lets the values derived from them
        // be told apart.
        Fake<fn::func_80383CB4> rnd{[&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, n++ == 0 ? 0.5f : 0.95f); }};
        Fake<fn::func_802A308C> nudge;
        float y_at_floor = 0.0f; // the height func_802A0604 finds the floor below
        // Records the height at the moment of the call and then stores the floor at +0xE8. This
        // fixes the order of floor search, motion and floor test: searching after the motion would
        // record 9 instead of 10.
        Fake<fn::func_802A0604> floor{[&](uint8_t* rdram, velkor_context*) {
            y_at_floor = lwc1(rdram, cur + 0xA4);
            swc1(rdram, cur + 0xE8, c.floor);
        }};
        // func_802A2644 (what this caller reads of it): gravity into the vertical speed, then that into y.
        Fake<fn::func_802A2644> motion{[](uint8_t* rdram, velkor_context*) {
            const float vy = lwc1(rdram, cur + 0xB0) + lwc1(rdram, cur + 0xE4);
            swc1(rdram, cur + 0xB0, vy);
            swc1(rdram, cur + 0xA4, lwc1(rdram, cur + 0xA4) + vy);
        }};
        Fake<fn::func_802A0568> release;
        Fake<fn::func_8029F430> scale;
        // Speed -1 with no gravity makes a later frame fall by exactly 1. Timer 0 overwrites both
        // fields, so these values matter to the other cases.
        h.f32(0xB0, -1.0f);
        h.f32(0xE4, 0.0f);
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.f32(0xA4, c.y);
        h.f32(0xF8, 5.0f);
        h.run(func_802BD488);
        // Timer 0 restarts the size at 4.0 and grows it in the same frame, so the planted 5.0 must
        // not show. Later frames grow the stored 5.0.
        const float grown = bits_to_f32(c.timer == 0 ? 0x408026D5 : 0x40A026D5);
        EXPECT_EQ(f32_to_bits(h.f32(0xF8)), f32_to_bits(grown)) << c.timer;
        ASSERT_EQ(scale.calls().size(), 1u);
        // The scale call has to receive the size after the growth, not the one the frame started
        // with.
        EXPECT_EQ(scale.calls()[0].f12, grown);
        ASSERT_EQ(release.calls().size(), c.ends ? 1u : 0u) << c.timer << " " << c.floor;
        EXPECT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(motion.calls().size(), 1u);
        EXPECT_EQ(y_at_floor, c.y) << "the floor is found below the spark before its step";
        if (c.timer == 0) {
            EXPECT_EQ(h.word(0xC8), 0xABCDu);
            EXPECT_EQ(h.f32(0xB0), 11.0f); // 15 from the draw, then one step of gravity -4
            EXPECT_EQ(h.f32(0xE4), -4.0f);
            // The planted height 10 plus the first step's speed of 11 gives 21, so the new speed
            // is applied in the frame that sets it.
            EXPECT_EQ(h.f32(0xA4), 21.0f);
            EXPECT_EQ(h.word(0xF0), 9u);
            ASSERT_EQ(nudge.calls().size(), 1u);
            EXPECT_EQ(nudge.calls()[0].a[0], cur);
            EXPECT_EQ(nudge.calls()[0].a[1], f32_to_bits(110.0f));
        } else {
            // After timer 0 there are no further draws, and the random bits at +0xC8 keep their
            // fill value.
            EXPECT_TRUE(rnd.calls().empty());
            EXPECT_EQ(h.word(0xC8), 0x010000C8u);
            EXPECT_EQ(h.f32(0xA4), 9.0f);
        }
    }
}

TEST(Group12_135, ForwardsPassTheirFixedArguments) {
    {
        Object h;
        Fake<fn::func_802BD91C> move;
        h.run(func_802BDB3C);
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].f12, -64.0f);
        // Comparing the bits tells a positive zero from a negative one, which a float comparison
        // would treat as equal.
        EXPECT_EQ(f32_to_bits(move.calls()[0].f14), 0u);
        // A negative integer argument arrives sign-extended: 0xFFFFF800 is -2048.
        EXPECT_EQ(move.calls()[0].a[2], 0xFFFFF800u);
        EXPECT_EQ(move.calls()[0].a[3], 0u);
    }
    {
        Object h;
        Fake<fn::func_802BE9DC> shake;
        h.run(func_802BEBFC);
        ASSERT_EQ(shake.calls().size(), 1u);
        EXPECT_EQ(f32_to_bits(shake.calls()[0].f12), 0u);
        EXPECT_EQ(shake.calls()[0].f14, 120.0f);
        EXPECT_EQ(shake.calls()[0].a[2], 4u);
        EXPECT_EQ(shake.calls()[0].a[3], 3u);
    }
    struct Case {
        velkor_func_t* func;
        uint32_t table;
        bool step;
    };
    // Both routines hand a state table to the same callee. The first also makes a second call,
    // which has to come after the table has run.
    const Case cases[] = {{func_802BDD68, 0x803308D8, true}, {func_802C0BE0, 0x80330B74, false}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A3E30> table;
        Fake<fn::func_803839CC> step;
        h.run(c.func);
        ASSERT_EQ(table.calls().size(), 1u);
        EXPECT_EQ(table.calls()[0].a[0], c.table);
        EXPECT_EQ(step.calls().size(), c.step ? 1u : 0u);
        if (c.step) {
            EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A3E30, fn::func_803839CC}));
        }
    }
}

TEST(Group12_135, RestsAboveItsHeightAndTakesTheNextStateAtTwenty) {
    struct Case {
        int32_t timer;
        int32_t state_after;
        bool first;
    };
    // Timer 0 runs the first-frame callee. The state is taken at exactly 20: at 21 the next-state
    // routine is not asked again, so a frame at which the timer skips 20 would leave the state as
    // it is.
    const Case cases[] = {{0, untouched_state, true}, {19, untouched_state, false}, {20, -3, false}, {21, untouched_state, false}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802BD8D0> first;
        // Returns -3 as a full word, which shows that the result is stored as the new state
        // without being narrowed or checked.
        Fake<fn::func_802A3A88> next{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, 0xFFFFFFFD); }};
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.f32(0x168, 70.25f);
        h.f32(0xB8, 6.0f);
        h.run(func_802BDBE4);
        EXPECT_EQ(h.f32(0xB8), 0.0f);
        // The height is derived from the one stored at +0x168 plus 3, so 70.25 gives 73.25. It is
        // set in each tested frame, as is the zero speed.
        EXPECT_EQ(h.f32(0xA4), 73.25f);
        EXPECT_EQ(first.calls().size(), c.first ? 1u : 0u);
        EXPECT_EQ(next.calls().size(), c.timer == 20 ? 1u : 0u);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state_after) << c.timer;
    }
}

TEST(Group12_135, WaitingObjectSecondTestWins) {
    struct Case {
        uint32_t ended;
        float distance;
        uint32_t ready;
        int32_t state;
        bool asked;
    };
    // An ended animation gives state 1 at either distance. Below 400 the second routine is asked
    // as well, and a yes stores state 2 over that 1. At exactly 400 it is not asked, so state 1
    // stays even though the fake would answer yes.
    const Case cases[] = {{1, 399.9f, 1, 2, true},   {1, 400.0f, 1, 1, false}, {0, 100.0f, 1, 2, true},
                          {0, 100.0f, 0, untouched_state, true}, {1, 100.0f, 0, 1, true}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802A05B4> out;
        Fake<fn::func_8029F4B4> animate;
        Fake<fn::func_8029FF04> end{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.ended); }};
        Fake<fn::func_802BE49C> fast{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.ready); }};
        h.f32(0x15C, c.distance);
        h.run(func_802BE50C);
        EXPECT_EQ(out.calls().size(), 1u);
        ASSERT_EQ(animate.calls().size(), 1u);
        EXPECT_EQ(animate.calls()[0].a[0], 6u);
        EXPECT_EQ(fast.calls().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << c.ended << " " << c.distance << " " << c.ready;
    }
}

TEST(Group12_135, ChildWithAnOffsetStateAndParameter) {
    Object h;
    Fake<fn::func_8029EDCC> spawn{[](uint8_t*, velkor_context* ctx) { set_v0(ctx, child); }};
    // The position is planted in the child in advance, so the checks below show the offsets being
    // added to what the child already holds, not replacing it.
    h.rdram.write_f32(child + 0xA0, 1.0f);
    h.rdram.write_f32(child + 0xA4, 2.0f);
    h.rdram.write_f32(child + 0xA8, 3.0f);
    // The upper bits hold junk to show the narrowing: a0 is used as a signed half word, 0xFFFE or
    // -2, and the first stack argument as a signed byte, 0xF0 or -16. Reading the latter as a half
    // word would give 0x77F0.
    h.args({0x1234FFFE, 0x13001111, f32_to_bits(-10.5f), f32_to_bits(20.25f)}).stack_args({0x777777F0, 0xCAFEF00D});
    h.sets({reg::v0});
    h.run(func_802BE628);
    EXPECT_EQ(h.v0(), child);
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[0], cur);
    EXPECT_EQ(spawn.calls()[0].a[1], 0xFFFFFFFEu);
    EXPECT_EQ(spawn.calls()[0].a[2], 0x13001111u);
    EXPECT_EQ(h.rdram.f32(child + 0xA0), -9.5f);
    // The vertical offset is fixed at 50 and is not an argument: 2 + 50 = 52. The two float
    // arguments move x and z.
    EXPECT_EQ(h.rdram.f32(child + 0xA4), 52.0f);
    EXPECT_EQ(h.rdram.f32(child + 0xA8), 23.25f);
    EXPECT_EQ(static_cast<int32_t>(h.rdram.word(child + 0x14C)), -16);
    // The last stack argument is stored twice, at +0x10C and +0x110, with its full 32 bits.
    EXPECT_EQ(h.rdram.word(child + 0x10C), 0xCAFEF00Du);
    EXPECT_EQ(h.rdram.word(child + 0x110), 0xCAFEF00Du);
}

TEST(Group12_135, TimerGatedSteps) {
    for (int32_t timer : {23, 24, 25}) {
        Object h;
        h.word(0x154, static_cast<uint32_t>(timer));
        h.run(func_802BEB14);
        // The field is cleared from timer 24 on, and 25 shows that this is a lower bound and not a
        // single frame.
        EXPECT_EQ(h.word(0x108), timer >= 24 ? 0u : 0x01000108u) << timer;
    }
    struct Case {
        int32_t timer;
        uint32_t held;
        bool sound, animates;
        int32_t state;
    };
    // The sound belongs to timer 6 alone, while the animation runs from 6 onwards. Above 25 the
    // held test is asked, and state 4 follows just when it answers 0, so timer 26 with an answer
    // of 1 keeps waiting.
    const Case cases[] = {{5, 0, false, false, untouched_state}, {6, 0, true, true, untouched_state},
                          {25, 0, false, true, untouched_state}, {26, 0, false, true, 4},
                          {26, 1, false, true, untouched_state}};
    for (const Case& c : cases) {
        Object h;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029F4B4> animate;
        Fake<fn::func_802A0154> held{[&](uint8_t*, velkor_context* ctx) { set_v0(ctx, c.held); }};
        h.word(0x154, static_cast<uint32_t>(c.timer));
        h.run(func_802BF648);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u) << c.timer;
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x501F4081u);
        }
        ASSERT_EQ(animate.calls().size(), c.animates ? 1u : 0u) << c.timer;
        if (c.animates) {
            EXPECT_EQ(animate.calls()[0].a[0], 1u);
        }
        EXPECT_EQ(held.calls().size(), c.timer > 25 ? 1u : 0u);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << c.timer << " " << c.held;
    }
}

TEST(Group12_135, RequestWordSwitchesToStateFive) {
    // Both 1 and -1 count as a request, so the word is tested for being nonzero and not for its
    // sign or for one value.
    for (uint32_t request : {0u, 1u, 0xFFFFFFFFu}) {
        Object h;
        Fake<fn::func_802A2320> step;
        int32_t state_seen = -1;
        // Captures the state as the table sees it. A request has to change the state before the
        // table runs; otherwise the old state's step would run for one more frame.
        Fake<fn::func_802A3E30> table{[&](uint8_t* rdram, velkor_context*) { state_seen = lw_s(rdram, cur + 0x14C); }};
        Fake<fn::func_802A2348> ground;
        Fake<fn::func_802BED7C> sounds;
        h.word(0x88, request);
        h.word(0x14C, 2);
        h.run(func_802BFA14);
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A2320, fn::func_802A3E30, fn::func_802A2348,
                                                   fn::func_802BED7C}));
        EXPECT_EQ(state_seen, request != 0 ? 5 : 2);
        // The word is cleared in the same frame, so a request acts once and does not force state 5
        // again on the next one.
        EXPECT_EQ(h.word(0x88), 0u);
        EXPECT_EQ(table.calls()[0].a[0], 0x80330B44u);
        // This is -78 as a signed word.
        EXPECT_EQ(ground.calls()[0].a[0], 0xFFFFFFB2u);
        EXPECT_EQ(sounds.calls()[0].a[0], 0u);
    }
}

TEST(Group12_135, StateTwoWhenTheReferenceIsFarAbove) {
    struct Case {
        float ref_y, y;
        int32_t state;
    };
    // The test is on the difference and is strict: 2100 - 100 = 2000 changes nothing, while 2000.5
    // gives state 2. The third case has both heights below zero, with a difference of 2100, and
    // shows that the height itself does not matter.
    const Case cases[] = {{2100.0f, 100.0f, untouched_state}, {2100.5f, 100.0f, 2}, {-100.0f, -2200.0f, 2}, {0.0f, 0.0f, untouched_state}};
    for (const Case& c : cases) {
        Object h;
        h.rdram.write_f32(ref + 0xA4, c.ref_y);
        h.f32(0xA4, c.y);
        h.run(func_802C0B50);
        EXPECT_EQ(static_cast<int32_t>(h.word(0x14C)), c.state) << c.ref_y << " " << c.y;
    }
}
