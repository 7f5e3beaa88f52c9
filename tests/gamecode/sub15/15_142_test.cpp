// Turning, hopping and landing steps of walking objects.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Both values are addresses of pointer cells. The objects are reached by reading the pointers
// stored there.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;

// Action, step and timer are consecutive words from +0x14C, so one write sets the three of them.
// The variant at +0x144 defaults to 0.
Harness& with_active(Harness& h, int32_t action, int32_t step, int32_t timer, int32_t variant = 0) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(primary_object, {primary});
    h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(variant)});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action), static_cast<uint32_t>(step), static_cast<uint32_t>(timer)});
    return h;
}

uint32_t action_of(Harness& h) { return h.rdram.word(obj + 0x14C); }
uint32_t step_of(Harness& h) { return h.rdram.word(obj + 0x150); }

} // namespace

TEST(Group15_142, TurnThenAct) {
    struct Case {
        int32_t variant, health, step;
        uint32_t first_done, second_done, end;
        uint32_t flags;
        int32_t counter;
        int16_t difference;
        uint32_t rate;
        int32_t step_after, counter_after;
        uint32_t flags_after, action_after;
    };
    // The turn rate is 1024 for variant 1, and otherwise depends on health: 1024 at 3, 768 at 2
    // and 512 at 1. In step 1 a finished second helper raises the counter, and the step moves on
    // when the difference is below 0x2000 and flag 0x20000 is clear. The flag is dropped once the
    // counter goes past 4: 4 to 5 clears it and 3 to 4 keeps it. The call that clears it still
    // stays in step 1.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, 0, 9, 0, 1024, 0, 0, 0, 7},
        {1, 2, 0, 0, 0, 0, 0, 9, 0, 1024, 0, 0, 0, 7}, // variant 1 outranks a health of 2
        {0, 3, 0, 1, 0, 0, 0, 9, 0, 1024, 1, 0, 0, 7},
        {0, 2, 1, 0, 1, 0, 0, 3, 0x1000, 768, 2, 4, 0, 7},
        {0, 1, 1, 0, 1, 0, 0, 3, 0x2000, 512, 1, 4, 0, 7},
        {0, 1, 1, 0, 1, 0, 0x20000, 4, 0, 512, 1, 5, 0, 7},
        {0, 1, 1, 0, 1, 0, 0x20000, 3, 0, 512, 1, 4, 0x20000, 7},
        {0, 1, 1, 0, 0, 0, 0, 3, 0, 512, 1, 3, 0, 7},
        {0, 1, 2, 0, 0, 1, 0, 3, 0, 512, 2, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step * 10 + c.health);
        Fake<fn::func_802A11A8> difference(gives(static_cast<uint16_t>(c.difference)));
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802B4288> first(gives(c.first_done));
        Fake<fn::func_802B4300> second(gives(c.second_done));
        Fake<fn::func_802B4368> end(gives(c.end));
        Harness h;
        with_active(h, 7, c.step, 0, c.variant);
        h.rdram.write_words(obj + 0x184, {static_cast<uint32_t>(c.health)});
        h.rdram.write_words(obj + 0xC8, {0x100});
        h.rdram.write_words(obj + 0x160, {0x900});
        h.rdram.write_words(obj + 0xF4, {c.flags, static_cast<uint32_t>(c.counter)});
        h.call(func_802B4D14, {{obj + 0x14C, 8}, {obj + 0xF4, 8}});
        // The object's own angle goes first and the wanted one second. A swap would flip the sign
        // of the difference.
        EXPECT_EQ(difference.calls()[0].a[0], 0x100u);
        EXPECT_EQ(difference.calls()[0].a[1], 0x900u);
        EXPECT_EQ(turn.calls()[0].a[0], 0x900u);
        EXPECT_EQ(turn.calls()[0].a[1], c.rate);
        EXPECT_EQ(step_of(h), static_cast<uint32_t>(c.step_after));
        // Step 0 resets the counter whether or not its helper has finished, so the seeded 9 must
        // be gone in those rows.
        EXPECT_EQ(h.rdram.word(obj + 0xF8), static_cast<uint32_t>(c.step == 0 ? 0 : c.counter_after));
        EXPECT_EQ(h.rdram.word(obj + 0xF4), c.flags_after);
        EXPECT_EQ(action_of(h), c.action_after);
        EXPECT_EQ(end.calls().size(), c.step >= 2 ? 1u : 0u); // asked only past the first two steps
    }
}

TEST(Group15_142, Landing) {
    struct Case {
        uint32_t status;
        int32_t variant;
        float distance;
        uint32_t mark;
    };
    // The rows cover no landing, a near landing, a far one, and a near one with variant 1. With
    // variant 0, distance 100 against the planted bound of 200 gives mark 2, and 300 gives mark 1.
    // Variant 1 leaves no mark.
    for (const Case c : {Case{0, 0, 0, 0}, Case{1, 0, 100.0f, 0x2}, Case{1, 0, 300.0f, 0x1}, Case{1, 1, 100.0f, 0}}) {
        SCOPED_TRACE(c.distance);
        // The order of calls is read from the shared log at the end, so entries from the previous
        // case have to go first.
        gvda::testing::call_log().clear();
        Fake<fn::func_802AAE8C> dust;
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A1930> shake;
        Harness h;
        with_active(h, 0, 0, 0, c.variant);
        h.rdram.write_words(obj + 0xEC, {c.status});
        h.rdram.write_f32(obj + 0xB0, 5.0f);
        h.rdram.write_f32(obj + 0xB8, 6.0f);
        h.rdram.write(obj + 0x40, {0, 9});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80337AD8, 200.0f);
        h.rdram.write_words(primary + 0x134, {0x100});
        h.sets({reg::v0}).call(func_802B5444, {{obj + 0x40, 2}, {obj + 0xB0, 12}, {primary + 0x134, 4}});
        // The function returns whether it landed, and its callers use that to move on to their
        // next step.
        EXPECT_EQ(h.v0(), c.status);
        if (c.status == 0) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 5.0f);
            EXPECT_TRUE(dust.calls().empty());
            // Without a landing the helpers are not called, so the checks below, which index their
            // first call, have to be skipped.
            continue;
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(dust.calls()[0].a[2], f32_to_bits(60.0f));
        EXPECT_EQ(animation.calls()[0].a[0], 8u);
        // The animation fake changes nothing, so the frame going from 9 to 0 is the work of the
        // function itself.
        EXPECT_EQ(h.rdram.half(obj + 0x40), 0u);
        EXPECT_EQ(shake.calls()[0].a[1], 7u);
        // The mark is merged into the word of the primary object. The bit 0x100 that was already
        // there must survive.
        EXPECT_EQ(h.rdram.word(primary + 0x134), 0x100u | c.mark);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 3u);
        // The log fixes the order: dust, then the animation, then the shake.
        EXPECT_EQ(log[0].callee, fn::func_802AAE8C);
        EXPECT_EQ(log[1].callee, fn::func_8029F4B4);
        EXPECT_EQ(log[2].callee, fn::func_802A1930);
    }
}

TEST(Group15_142, HopWithTheGameSpeeds) {
    struct Case {
        int32_t step;
        uint32_t result;
        int32_t step_after;
        uint32_t action_after;
    };
    // Each step waits for its own helper: step 0 for the animation frame, step 1 for the landing
    // and step 2 for the end of the animation. A 0 keeps the step, and a 1 at step 2 leaves the
    // step alone and sets the action to 0.
    for (const Case c : {Case{0, 1, 1, 7}, Case{0, 0, 0, 7}, Case{1, 1, 2, 7}, Case{1, 0, 1, 7}, Case{2, 1, 2, 0}}) {
        SCOPED_TRACE(c.step);
        Fake<fn::func_802B53F4> frame(gives(c.result));
        Fake<fn::func_802B5444> landed(gives(c.result));
        Fake<fn::func_8029FF04> end(gives(c.result));
        Harness h;
        with_active(h, 7, c.step, 0);
        // The table holds signed big-endian halfwords: 0xFFB0 is -80 and 0x0028 is 40. Reading the
        // first as unsigned would give 65456 instead of the expected -80.
        h.rdram.write(0x8033046C, {0xFF, 0xB0, 0, 0, 0x00, 0x28});
        h.rdram.write_words(obj + 0xF8, {5});
        h.call(func_802B5798, {{obj + 0xB0, 12}, {obj + 0xF8, 4}, {obj + 0x14C, 8}});
        EXPECT_EQ(step_of(h), static_cast<uint32_t>(c.step_after));
        EXPECT_EQ(action_of(h), c.action_after);
        if (c.step == 0 && c.result) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), -80.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 40.0f);
            // The word at +0xF8 restarts from 0 on the hop, so the seeded 5 must not carry over.
            EXPECT_EQ(h.rdram.word(obj + 0xF8), 0u);
        }
    }
}

TEST(Group15_142, TurnOnTheSpot) {
    struct Case {
        int32_t step, timer, limit;
        uint32_t ended, result;
        int32_t step_after;
    };
    // In these rows the step advances where the animation reports its end. The result is 1 where
    // the timer has reached the limit, as at 6 of 6, and 0 at 5 of 6 and 3 of 9. Step 2 is the
    // last one and just holds.
    for (const Case c : {Case{0, 0, 0, 1, 1, 1}, Case{1, 5, 6, 0, 0, 1}, Case{1, 6, 6, 1, 1, 2}, Case{2, 3, 9, 0, 0, 2}}) {
        SCOPED_TRACE(c.step);
        Fake<fn::func_802A5288> animation(gives(c.ended));
        Fake<fn::func_8029F4B4> hold;
        Harness h;
        with_active(h, 7, c.step, c.timer);
        h.rdram.write_words(obj + 0xC8, {0x7F00});
        h.rdram.write_f32(obj + 0xB8, 3.0f);
        h.sets({reg::v0}).args({static_cast<uint32_t>(c.limit), 0xFFFF0200}).call(func_802B5AEC, {{obj + 0xB8, 4}, {obj + 0xC8, 4}, {obj + 0x150, 4}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(step_of(h), static_cast<uint32_t>(c.step_after));
        // The turn amount is used as a signed halfword: 0x7F00 + 0x0200 = 0x8100. Adding the full
        // register 0xFFFF0200 would leave 0xFFFF8100. The turn applies in each step, also while
        // holding.
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x8100u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        if (c.step < 2) {
            EXPECT_EQ(animation.calls()[0].a[0], c.step == 0 ? 15u : 14u);
        } else {
            EXPECT_EQ(hold.calls()[0].a[0], 12u);
        }
    }
}

TEST(Group15_142, SmallSteps) {
    // Animation 9 is started before frame 11 is asked for: starting it from another animation
    // puts the frame back to 0 (the started index is the word +0x178).
    for (const int32_t playing : {9, 8}) {
        // This fake keeps state as the comment above describes: the frame goes back to 0 when the
        // index changes and is left alone when it is the same.
        Fake<fn::func_8029F4B4> animation([](uint8_t* rdram, velkor_context* ctx) {
            if (lw_s(rdram, obj + 0x178) != gpr_s(ctx, reg::a0)) {
                sh(rdram, obj + 0x40, 0);
                sw(rdram, obj + 0x178, gpr(ctx, reg::a0));
            }
        });
        // Answers from the frame in memory at the moment of the call, so the result depends on
        // what the animation fake did before it.
        Fake<fn::func_802A0008> at([](uint8_t* rdram, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, static_cast<int16_t>(lh(rdram, obj + 0x40)) == gpr_s(ctx, reg::a0) ? 1 : 0);
        });
        Harness h;
        with_active(h, 0, 0, 0);
        h.rdram.write_words(obj + 0x178, {static_cast<uint32_t>(playing)});
        h.rdram.write(obj + 0x40, {0x00, 11});
        // The two spans are there for the writes made by the animation fake, not by the function
        // itself.
        h.sets({reg::v0}).call(func_802B53F4, {{obj + 0x40, 2}, {obj + 0x178, 4}});
        // When animation 9 already plays, frame 11 is still in place and the answer is 1. Coming
        // from 8, the start resets the frame to 0 and the answer is 0. Asking for the frame first
        // would give 1 in both cases.
        EXPECT_EQ(h.v0(), playing == 9 ? 1u : 0u) << playing;
    }
    for (const uint32_t frame : {0u, 1u}) {
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A0008> at(gives(frame));
        Harness h;
        with_active(h, 0, 0, 0);
        h.sets({reg::v0}).call(func_802B53F4);
        EXPECT_EQ(h.v0(), frame);
        EXPECT_EQ(animation.calls()[0].a[0], 9u);
        EXPECT_EQ(at.calls()[0].a[0], 11u);
    }
    struct Run {
        int32_t variant;
        uint32_t flags;
        float reach;
        float speed;
    };
    // Speed 60 needs variant 2, flag 0x10000 and a reach strictly above 1000. Each later row
    // breaks one of these conditions and must leave the old speed of 1.
    for (const Run r : {Run{2, 0x10000, 1000.5f, 60.0f}, Run{2, 0x10000, 1000.0f, 1.0f}, Run{1, 0x10000, 2000.0f, 1.0f},
                        Run{2, 0, 2000.0f, 1.0f}}) {
        Harness h;
        with_active(h, 0, 0, 0, r.variant);
        h.rdram.write_words(obj + 0xF4, {r.flags});
        h.rdram.write_f32(obj + 0xFC, r.reach);
        h.rdram.write_f32(obj + 0xB8, 1.0f);
        h.call(func_802B5554, {{obj + 0xB8, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), r.speed);
    }
    for (const uint32_t opacity : {0u, 5u}) {
        Harness h;
        with_active(h, 0, 0, 0);
        h.rdram.write_words(obj + 0x17C, {opacity});
        h.rdram.write(obj + 0x1AC, {0x12, 0x34});
        h.rdram.plant_table<float>(obj + 0xB0, {1.0f, 2.0f, 3.0f});
        h.rdram.write_f32(obj + 0xA4, 7.0f);
        h.rdram.write_f32(obj + 0x168, 50.0f);
        h.call(func_802B611C, {{obj + 0x1AC, 2}, {obj + 0xA4, 4}, {obj + 0xB0, 12}});
        EXPECT_EQ(h.rdram.half(obj + 0x1AC), 0u);
        // When the word at +0x17C is 0 the object is put 1000 below the height at +0x168, so 50
        // gives -950, and its speeds are stopped. The halfword at +0x1AC is cleared in both cases.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), opacity == 0 ? -950.0f : 7.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), opacity == 0 ? 0.0f : 3.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), opacity == 0 ? 0.0f : 1.0f);
    }
    // The two answers are opposite in each case, which shows that the sound depends on the timer
    // being in the list and the change of action on the animation ending.
    for (const auto& [listed, ended] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}, {0, 1}}) {
        Fake<fn::func_802A40B8> in_list(gives(listed));
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A5288> animation(gives(ended));
        Harness h;
        with_active(h, 4, 0, 17);
        h.call(func_802B6568, {{obj + 0x14C, 4}});
        EXPECT_EQ(in_list.calls()[0].a[0], 17u);
        EXPECT_EQ(in_list.calls()[0].a[1], 0x80330474u);
        ASSERT_EQ(sound.calls().size(), listed);
        if (listed != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50030081u);
        }
        EXPECT_EQ(animation.calls()[0].a[0], 10u);
        EXPECT_EQ(action_of(h), ended ? 0u : 4u);
    }
}

TEST(Group15_142, JumpingWalker) {
    struct Case {
        const char* name;
        int32_t step, timer, variant;
        uint32_t rotation;
        uint32_t frame, landed, ended;
        bool marked;
        float y, reach;
        int32_t step_after;
        uint32_t action_after;
        int slows, approaches, drops;
    };
    // The spin adds 2048 per call and moves on when the sum reaches a whole turn: 0xF800 + 0x800 =
    // 0x10000. The two glide rows differ only in the value at +0xFC: 50 slows down and 500 speeds
    // toward 150. On landing the step becomes 3 in both rows, while the surface and the variant
    // lead to action 13 or to action 19 with the drop helper.
    const Case cases[] = {
        {"spin", 0, 3, 0, 0x1000, 0, 0, 0, false, 0, 0, 0, 7, 0, 0, 0},
        {"spin comes round", 0, 3, 0, 0xF800, 0, 0, 0, false, 0, 0, 1, 7, 0, 0, 0},
        {"crouch", 1, 3, 0, 0, 0, 0, 0, false, 0, 0, 1, 7, 0, 0, 0},
        {"jump", 1, 3, 0, 0, 1, 0, 0, false, 0, 0, 2, 7, 0, 0, 0},
        {"glide slows", 2, 3, 0, 0, 0, 0, 0, false, 200.0f, 50.0f, 2, 7, 1, 0, 0},
        {"glide approaches", 2, 3, 0, 0, 0, 0, 0, false, 200.0f, 500.0f, 2, 7, 0, 1, 0},
        {"land on a marked surface, variant 2", 2, 3, 2, 0, 0, 1, 0, true, 50.0f, 0, 3, 13, 0, 0, 0},
        {"land elsewhere, variant 1", 2, 3, 1, 0, 0, 1, 0, false, 50.0f, 0, 3, 19, 0, 0, 1},
        {"recover", 3, 3, 0, 0, 0, 0, 1, false, 0, 0, 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr uint32_t surface = 0x80320000;
        Fake<fn::func_802B611C> hide;
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A0008> frame(gives(c.frame));
        // Returns a fixed 40 whatever it is given. The argument is checked separately below, so
        // the planted 40 steers the branch and the real difference is still verified.
        Fake<fn::func_802A3634> absolute([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 40.0f); });
        Fake<fn::func_8029E3E8> slow;
        Fake<fn::func_8029E398> approach;
        Fake<fn::func_802B5444> landed(gives(c.landed));
        Fake<fn::func_802B4184> drop;
        Fake<fn::func_802B4AF4> walk;
        Fake<fn::func_8029FF04> ended(gives(c.ended));
        Fake<fn::func_8029FEA4> after;
        Fake<fn::func_802CA568> print;
        Harness h;
        with_active(h, 7, c.step, c.timer, c.variant);
        h.rdram.write_words(obj + 0x1C0, {surface});
        // The two byte values, 0x03 and 0x02, differ in bit 0 alone.
        h.rdram.write(surface + 4, {static_cast<uint8_t>(c.marked ? 0x03 : 0x02)});
        h.rdram.write_words(obj + 0xD0, {c.rotation, 0, c.rotation});
        h.rdram.write(obj + 0x112, {0x60, 0x00});
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0x168, 100.0f);
        h.rdram.write_f32(obj + 0xE8, 30.0f);
        h.rdram.write_f32(obj + 0xFC, c.reach);
        h.rdram.write_f32(0x80337ADC, 100.0f);
        h.rdram.write_f32(obj + 0xB8, -7.5f);
        // The speed at +0xB8 is not among the spans. Changing it is left to the slow and approach
        // helpers, which are faked here, so it stays at -7.5.
        h.call(func_802B6190, {{obj + 0x14C, 8}, {obj + 0xB0, 4}, {obj + 0xC8, 4}, {obj + 0xD0, 12}, {obj + 0xF4, 8},
                               {obj + 0x12C, 4}, {obj + 0x1AC, 2}});
        EXPECT_EQ(step_of(h), static_cast<uint32_t>(c.step_after));
        EXPECT_EQ(action_of(h), c.action_after);
        EXPECT_EQ(slow.calls().size(), static_cast<size_t>(c.slows));
        EXPECT_EQ(approach.calls().size(), static_cast<size_t>(c.approaches));
        EXPECT_EQ(drop.calls().size(), static_cast<size_t>(c.drops));
        ASSERT_EQ(print.calls().size(), 1u);
        EXPECT_EQ(print.calls()[0].a[0], 0x80337870u);
        // The speed is cut toward 0 for the print, so -7.5 becomes -7, where rounding down would
        // give -8. The print happens once in every step.
        EXPECT_EQ(static_cast<int32_t>(print.calls()[0].a[1]), -7);
        // The flag is up during the whole jump and goes down in the call where the recovery
        // animation ends.
        EXPECT_EQ(h.rdram.word(obj + 0xF4), c.step == 3 && c.ended ? 0u : 0x10000u);
        if (c.step == 0) {
            EXPECT_EQ(h.rdram.word(obj + 0xD0), c.rotation + 2048);
            EXPECT_EQ(hide.calls().size(), 1u);
        }
        if (c.step == 1 && c.frame) {
            // The launch takes its direction from the halfword at +0x112, sets the upward speed to
            // 150 and restores the halfword at +0x1AC, which the helper faked in step 0 clears.
            EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x6000u);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 150.0f);
            EXPECT_EQ(h.rdram.half(obj + 0x1AC), 255u);
        }
        // This helper is reached on some paths only, so its argument is checked when there was a
        // call.
        if (!absolute.calls().empty()) {
            EXPECT_EQ(absolute.calls()[0].f12, -70.0f); // floor 30 less the saved height 100
        }
        if (c.slows) {
            // With a pointer as the first argument, o32 passes the floats that follow as raw bits
            // in the integer registers. The fourth register is left open.
            EXPECT_EQ(slow.calls()[0].a, (std::array<uint32_t, 4>{obj + 0xB8, 0, f32_to_bits(-5.0f), slow.calls()[0].a[3]}));
        }
        if (c.approaches) {
            EXPECT_EQ(approach.calls()[0].f12, 150.0f);
            EXPECT_EQ(approach.calls()[0].f14, 2.0f);
        }
        if (c.step == 2) {
            EXPECT_EQ(walk.calls().size(), 1u);
            // The word at +0x12C is 0 while gliding and becomes 10.0 in the call that lands.
            EXPECT_EQ(h.rdram.f32(obj + 0x12C), c.landed ? 10.0f : 0.0f);
        }
        if (c.step == 3) {
            EXPECT_EQ(after.calls().size(), 1u);
        }
    }
}
