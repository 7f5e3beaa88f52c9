// Object behaviour routines, third group.
#include "object_test_kit.h"

#include <cmath>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Address planted in the pointer word at 0x8033CBD0, so a routine that follows that pointer ends
// up at this record.
constexpr uint32_t camera_record = 0x8030D000;

// Two writes are needed because the mode is reached through a pointer: first the record's address
// at 0x8033CBD0, then the mode byte at offset 0 of the record. A routine under test sees the mode
// only when both are in place.
void camera_mode(Harness& h, uint8_t mode) {
    h.rdram.write_words(0x8033CBD0, {camera_record});
    h.rdram.write(camera_record, {mode});
}

} // namespace

// Runs three sound routines against camera modes and object parameters and checks the sound word
// handed to func_802CA190. With mode 1, func_802F0898 picks a word by parameter (0, 1 and 2 have
// one, 3 has none), and in mode 3 it stays quiet even for parameter 0.
TEST(Group14_175, Sounds) {
    struct Case {
        velkor_func_t* func;
        uint8_t camera;
        int32_t parameter;
        // Zero doubles as "no call expected", so it sets both the expected call count and whether
        // the argument is looked at.
        uint32_t want; // 0: none
    };
    const Case cases[] = {
        {func_802F0820, 3, 0, 0x41030001}, {func_802F0898, 1, 0, 0x90524001}, {func_802F0898, 1, 1, 0x80504001},
        {func_802F0898, 1, 2, 0x50514001}, {func_802F0898, 1, 3, 0},          {func_802F0898, 3, 0, 0},
        {func_802F09A4, 2, 0, 0x400E0001}, {func_802F09A4, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.camera) << " " << c.parameter << " " << std::hex << c.want);
        Fake<fn::func_802CA190> sound;
        Harness h;
        setup(h);
        camera_mode(h, c.camera);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        h.call(c.func);
        // ASSERT leaves the test on a wrong count, so calls()[0] below is not read from an empty
        // list.
        ASSERT_EQ(sound.calls().size(), c.want != 0 ? 1u : 0u);
        if (c.want != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], c.want);
        }
    }
}

// The object is taken out once the faked sum reaches 120. The loop brackets that limit: 119 keeps
// the halfword at O + 0x74 at 1, while 120 and 121 clear it to 0, which shows that the limit
// itself counts as reached.
TEST(Group14_175, RemovedByTheSaveFilesCount) {
    for (int32_t count : {119, 120, 121}) {
        SCOPED_TRACE(count);
        // Capturing count by value lets the fake return this round's total in v0, so no save data
        // has to be built.
        Fake<fn::func_8027A010> sum{[count](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, static_cast<uint32_t>(count)); }};
        Harness h;
        setup(h);
        put_s16(h, 0x8032DDF4, 3);
        put_s16(h, O + 0x74, 1);
        h.call(func_802F09F0, {object_pool});
        ASSERT_EQ(sum.calls().size(), 1u);
        // The halfword planted as 3 at 0x8032DDF4 arrives as 2, one less, so passing it on
        // unchanged would fail here.
        EXPECT_EQ(sum.calls()[0].a[0], 2u);
        EXPECT_EQ(sum.calls()[0].a[1], 0u);
        EXPECT_EQ(sum.calls()[0].a[2], 24u);
        EXPECT_EQ(h.rdram.half(O + 0x74), count >= 120 ? 0u : 1u);
    }
}

// Walks the action word at O + 0x14C through its states, one call per row: talking moves 0 to 1,
// step bit 0x8 moves 2 to 3, sinking below the planted height moves 3 to 4, and talking again
// moves 4 back to 1 with the reward.
TEST(Group14_175, TalkingFallingObject) {
    struct Case {
        const char* name;
        int32_t action;
        // Return values of the two faked calls. Rows such as "1 nothing" and "other" set both
        // although neither call is expected, so a routine that asked in the wrong state would show
        // up.
        uint32_t talk, step_bits;
        float y;
        int32_t want_action;
        float want_y;
        // landed expects the sound and jingle of the 3 to 4 step; rewarded expects the burst and
        // reward of the 4 to 1 step.
        bool landed, rewarded;
    };
    // Edge values matter here: step bits 0x7 hold every low bit except 0x8 and must not end the
    // fall, and a height of exactly 100 must stay in action 3 because the comparison is strict.
    const Case cases[] = {
        {"0 waits", 0, 0, 0, 500.0f, 0, 500.0f, false, false},
        {"0 talked", 0, 1, 0, 500.0f, 1, 500.0f, false, false},
        {"1 nothing", 1, 1, 8, 500.0f, 1, 500.0f, false, false},
        {"2 falls", 2, 0, 0x7, 500.0f, 2, 500.0f, false, false},
        {"2 lands", 2, 0, 0x8, 500.0f, 3, 500.0f, false, false},
        {"3 above", 3, 0, 0, 100.0f, 3, 100.0f, false, false},
        {"3 below", 3, 0, 0, 99.0f, 4, 250.0f, true, false},
        {"4 waits", 4, 0, 0, 500.0f, 4, 500.0f, false, false},
        {"4 talked", 4, 1, 0, 500.0f, 1, 500.0f, false, true},
        {"other", 7, 1, 8, 500.0f, 7, 500.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802E5948> talk{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.talk); }};
        Fake<fn::func_802E5114> step{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.step_bits); }};
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_803220F0> jingle;
        Fake<fn::func_802A37AC> burst;
        Fake<fn::func_802F2B88> reward;
        Fake<fn::func_802A390C> tail;
        Harness h;
        setup(h);
        action(h, O, c.action, 0);
        h.rdram.write_f32(O + 0xA4, c.y);
        // These three floats are constants the routine reads from memory: the height limit 100,
        // the height 250 that replaces y after landing, and the reward's first coordinate 33. A y
        // of 99 is below 100, so it becomes 250.
        h.rdram.write_f32(0x80338730, 100.0f);
        h.rdram.write_f32(0x80338734, 250.0f);
        h.rdram.write_f32(0x80338738, 33.0f);
        h.call(func_802F1370, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_action);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y);
        if (c.action == 0 || c.action == 4) {
            ASSERT_EQ(talk.calls().size(), 1u);
            EXPECT_EQ(talk.calls()[0].a[0], O + 0xF4);
            // The two talking states differ in all three remaining arguments: state 0 passes 109,
            // 400.0 and 1, state 4 passes 111, 700.0 and 2. The float travels in an integer
            // register, hence the comparison by bits.
            EXPECT_EQ(talk.calls()[0].a[1], c.action == 0 ? 109u : 111u);
            EXPECT_EQ(talk.calls()[0].a[2], f32_to_bits(c.action == 0 ? 400.0f : 700.0f));
            EXPECT_EQ(talk.calls()[0].a[3], c.action == 0 ? 1u : 2u);
        } else {
            EXPECT_TRUE(talk.calls().empty());
        }
        // The step runs in actions 2 and 3 alike, although its result matters to the rows of
        // action 2 alone.
        EXPECT_EQ(step.calls().size(), c.action == 2 || c.action == 3 ? 1u : 0u);
        ASSERT_EQ(sound.calls().size(), c.landed ? 1u : 0u);
        if (c.landed) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x5065D081u);
        }
        EXPECT_EQ(jingle.calls().size(), c.landed ? 1u : 0u);
        EXPECT_EQ(burst.calls().size(), c.rewarded ? 1u : 0u);
        ASSERT_EQ(reward.calls().size(), c.rewarded ? 1u : 0u);
        if (c.rewarded) {
            EXPECT_EQ(reward.calls()[0].f12, 33.0f);
            EXPECT_EQ(reward.calls()[0].f14, -1024.0f);
            // The third coordinate arrives in a2 as raw float bits, while the first two use f12
            // and f14.
            EXPECT_EQ(reward.calls()[0].a[2], f32_to_bits(1890.0f));
        }
        ASSERT_EQ(tail.calls().size(), 1u);
        EXPECT_EQ(tail.calls()[0].f12, 180.0f);
        EXPECT_EQ(tail.calls()[0].f14, 150.0f);
        // func_802A390C must be the last logged call in every row, including the unknown action 7,
        // so no state may return early and skip it.
        EXPECT_EQ(call_log().back().callee, fn::func_802A390C);
    }
}

// Checks three independent effects of one step: a burst with sound on a hard landing, a cap on the
// speed, and removal far below the ground.
TEST(Group14_175, RollingStep) {
    struct Case {
        // Result of the faked step. The burst needs bit 0x1 set and bit 0x8 clear: 0x1 and 0x7
        // give it, 0x9 and 0x2 do not.
        uint32_t bits;
        float vy, speed, y;
        bool burst;
        float want_speed;
        uint16_t want_active;
    };
    // Each limit is strict and has a row on it: a vertical speed of 10.5 bursts but 10.0 does not,
    // a speed of 65.5 becomes 70 but 65.0 stays, and a y of -1000.5 clears the active halfword but
    // -1000.0 keeps it.
    const Case cases[] = {
        {0x1, 10.5f, 60.0f, 0.0f, true, 60.0f, 1},   {0x9, 10.5f, 60.0f, 0.0f, false, 60.0f, 1},
        {0x1, 10.0f, 60.0f, 0.0f, false, 60.0f, 1},  {0x2, 10.5f, 60.0f, 0.0f, false, 60.0f, 1}, {0x7, 10.5f, 60.0f, 0.0f, true, 60.0f, 1},
        {0x0, 0.0f, 65.5f, 0.0f, false, 70.0f, 1},   {0x0, 0.0f, 65.0f, 0.0f, false, 65.0f, 1},
        {0x0, 0.0f, 1.0f, -1000.5f, false, 1.0f, 0}, {0x0, 0.0f, 1.0f, -1000.0f, false, 1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bits << " " << c.vy << " " << c.speed << " " << c.y);
        Fake<fn::func_802E5114> step{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.bits); }};
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A37AC> burst;
        Harness h;
        setup(h);
        // This limit is stored as a double, unlike the float constants planted in the other tests,
        // so it has to be written with write_f64 to fill all eight bytes.
        h.rdram.write_f64(0x80338740, 65.0);
        put_s16(h, O + 0x74, 1);
        h.rdram.write_f32(O + 0xA4, c.y);
        h.rdram.write_f32(O + 0xB0, c.vy);
        h.rdram.write_f32(O + 0xB8, c.speed);
        h.call(func_802F162C, {object_pool});
        ASSERT_EQ(sound.calls().size(), c.burst ? 1u : 0u);
        if (c.burst) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30480081u);
        }
        EXPECT_EQ(burst.calls().size(), c.burst ? 1u : 0u);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_speed);
        EXPECT_EQ(h.rdram.half(O + 0x74), c.want_active);
    }
}

// Covers a blink that starts after a timer limit, then two set-up routines that fill the same four
// fields from different sources.
TEST(Group14_175, BlinkOutAndSetUps) {
    // 300 is the last quiet frame and 301 the first that blinks; the limit 300 itself is also
    // passed on as the second argument.
    for (int32_t timer : {300, 301}) {
        Fake<fn::func_802E5824> blink;
        Harness h;
        setup(h);
        action(h, O, 1, timer);
        h.call(func_802F19C8);
        ASSERT_EQ(blink.calls().size(), timer > 300 ? 1u : 0u);
        if (timer > 300) {
            EXPECT_EQ(blink.calls()[0].a[0], O);
            EXPECT_EQ(blink.calls()[0].a[1], 300u);
        }
    }
    // One harness serves both set-up calls below. Their expected values differ in all four fields,
    // so values left by the first call cannot pass for results of the second.
    Harness h;
    setup(h);
    h.rdram.write_f32(0x803387F8, -2.5f);
    h.rdram.write_f32(0x803387FC, -70.0f);
    h.call(func_802F1FD0, {object_pool});
    EXPECT_EQ(h.rdram.f32(O + 0xE4), -2.5f);
    EXPECT_EQ(h.rdram.f32(O + 0x170), -70.0f);
    // No constant is planted for this 1.5 or for the 255 below, so the routine supplies them
    // itself; func_802F2498 instead takes its 0.75 from memory.
    EXPECT_EQ(h.rdram.f32(O + 0x174), 1.5f);
    EXPECT_EQ(h.rdram.word(O + 0x17C), 255u);
    h.rdram.write_f32(0x8033880C, -1.25f);
    h.rdram.write_f32(0x80338810, -30.0f);
    h.rdram.write_f32(0x80338814, 0.75f);
    h.call(func_802F2498, {object_pool});
    EXPECT_EQ(h.rdram.f32(O + 0xE4), -1.25f);
    EXPECT_EQ(h.rdram.f32(O + 0x170), -30.0f);
    EXPECT_EQ(h.rdram.f32(O + 0x174), 0.75f);
    EXPECT_EQ(h.rdram.word(O + 0x17C), 150u);
}

// Sets up a flight from (10, 20, 30) to (40, 80, -10) that takes 30 steps. The differences are 30,
// 60 and -40, chosen so that the horizontal distance is exactly 50.
TEST(Group14_175, FlightHome) {
    struct Case {
        int32_t parameter;
        int16_t selector;
        uint32_t want_model;
    };
    // Parameter 0 gives 173 and, for the other parameters, selector 5 also gives 173 while 4 and 6
    // give 176. The rows with parameter 1 differ in the selector alone.
    for (const Case& c : {Case{0, 1, 173}, Case{1, 5, 173}, Case{1, 4, 176}, Case{2, 6, 176}}) {
        SCOPED_TRACE(::testing::Message() << c.parameter << " " << c.selector);
        // A negative angle shows that the sign survives the store to the word at O + 0xC8.
        Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(-0x1000)); }};
        Fake<fn::func_8029000C> model;
        Fake<fn::func_802A4750> step;
        Fake<fn::func_802A05B4> solid;
        Harness h;
        setup(h);
        h.rdram.write_f32(O + 0xA0, 10.0f);
        h.rdram.write_f32(O + 0xA4, 20.0f);
        h.rdram.write_f32(O + 0xA8, 30.0f);
        h.rdram.write_f32(O + 0x164, 40.0f);
        h.rdram.write_f32(O + 0x168, 80.0f);
        h.rdram.write_f32(O + 0x16C, -10.0f);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        put_s16(h, 0x8033BAC6, c.selector);
        // 0x101 carries a bit above the low byte, so the later check for 0x121 proves that 0x20 is
        // added to the halfword and nothing else is lost.
        put_s16(h, O + 0x74, 0x101);
        h.call(func_802F2614, {object_pool});
        ASSERT_EQ(angle.calls().size(), 1u);
        // The z difference goes first and the x difference second: -10 - 30 = -40 and 40 - 10 =
        // 30. Swapping them would turn the flight by the wrong angle.
        EXPECT_EQ(angle.calls()[0].f12, -40.0f);
        EXPECT_EQ(angle.calls()[0].f14, 30.0f);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xC8)), -0x1000);
        EXPECT_EQ(h.rdram.f32(O + 0xF4), 50.0f);
        // Vertical speed is the height difference over 30 steps, (80 - 20) / 30 = 2; the forward
        // speed below is 50 / 30 by the same rule.
        EXPECT_EQ(h.rdram.f32(O + 0xB0), 2.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), 50.0f / 30.0f);
        // The starting height 20 is kept apart from the current one at O + 0xA4.
        EXPECT_EQ(h.rdram.f32(O + 0xFC), 20.0f);
        ASSERT_EQ(model.calls().size(), 1u);
        EXPECT_EQ(model.calls()[0].a[0], c.want_model);
        EXPECT_EQ(model.calls()[0].a[1], O);
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(step.calls()[0].a[0], 10u);
        EXPECT_EQ(h.rdram.half(O + 0x74), 0x121u);
        EXPECT_EQ(solid.calls().size(), 1u);
    }
}

// Checks how float coordinates become the integer arguments of the spawn call, and which fields of
// the new object are filled, cleared or left alone.
TEST(Group14_175, SpawnsTheFlyingReward) {
    Fake<fn::func_8029E9AC> spawn{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, child); }};
    Harness h;
    setup(h);
    // The three coordinates exercise the conversion: -10.7 and 20.9 are cut toward zero to -10 and
    // 20, and 70000 does not fit 16 bits, so it wraps to 70000 - 65536 = 4464.
    h.rdram.write_f32(O + 0xA0, -10.7f);
    h.rdram.write_f32(O + 0xA4, 20.9f);
    h.rdram.write_f32(O + 0xA8, 70000.0f);
    h.rdram.write_words(O + 0x188, {0x00120000});
    // Distinct values tell the three words apart: the first and third must become 0 and the middle
    // one must stay 6.
    h.rdram.write_words(child + 0xD0, {5, 6, 7});
    // Without this fill, an argument word that the routine forgot to write could read as zero and
    // pass the checks for zero below.
    for (uint32_t at = gvda::testing::stack_top - 0x100; at < gvda::testing::stack_top; at += 4) {
        h.rdram.write_words(at, {0xEEEEEEEE}); // stale words where the frame's arguments go
    }
    // The target floats are handed over as raw bits in a1 to a3 because the first argument is an
    // integer, which under this calling convention keeps later floats out of the float registers.
    h.args({0x55, f32_to_bits(1.0f), f32_to_bits(2.0f), f32_to_bits(3.0f)}).sets({reg::v0}).call(func_802F2AA0, {object_pool});
    EXPECT_EQ(h.v0(), child);
    ASSERT_EQ(spawn.calls().size(), 1u);
    const auto& s = spawn.calls()[0];
    EXPECT_EQ(s.a, (std::array<uint32_t, 4>{O, 0, 122, 0x13003E64}));
    EXPECT_EQ(s.stack_words<6>(), (std::array<uint32_t, 6>{static_cast<uint32_t>(-10), 20, 70000 - 65536, 0, 0, 0}));
    EXPECT_EQ(h.rdram.word(child + 0x188), 0x00120000u);
    EXPECT_EQ(h.rdram.f32(child + 0x164), 1.0f);
    EXPECT_EQ(h.rdram.f32(child + 0x168), 2.0f);
    EXPECT_EQ(h.rdram.f32(child + 0x16C), 3.0f);
    EXPECT_EQ(h.rdram.word(child + 0xD0), 0u);
    EXPECT_EQ(h.rdram.word(child + 0xD4), 6u);
    EXPECT_EQ(h.rdram.word(child + 0xD8), 0u);
}

// Bit 0x8000 of the interaction word marks a collection. It raises the parent's count, shows the
// new number and plays a sound that climbs with the count; a missing parent skips all three but
// still finishes the collection.
TEST(Group14_175, CollectedCountsUp) {
    struct Case {
        uint32_t interaction;
        bool has_parent;
        int32_t count;
        bool counted, shown;
    };
    // Going from 7 to 8 counts without showing a number, while 8 to 9 shows one again, so the
    // exception is the new count 8 and not everything from 8 up. The value 0x7FFF sets all lower
    // bits to prove that none of them triggers.
    const Case cases[] = {
        {0x8000, true, 0, true, true}, {0x8000, true, 7, true, false}, {0x8000, true, 8, true, true},
        {0x8000, false, 0, false, false}, {0x7FFF, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.interaction << " " << c.has_parent << " " << c.count);
        Fake<fn::func_802E5C6C> shown;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802E5EA4> after;
        Harness h;
        setup(h);
        if (!c.has_parent) {
            // A zero parent pointer stands for the missing parent; the count at the usual parent
            // address is still checked to stay unchanged.
            h.rdram.write_words(O + 0x68, {0});
        }
        h.rdram.write_words(parent + 0xF4, {static_cast<uint32_t>(c.count)});
        h.rdram.write_words(O + 0x134, {c.interaction});
        h.call(func_802F2F2C, {object_pool});
        EXPECT_EQ(h.rdram.word(parent + 0xF4), static_cast<uint32_t>(c.count + (c.counted ? 1 : 0)));
        ASSERT_EQ(shown.calls().size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(shown.calls()[0].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(c.count + 1), 0, 0, 0}));
        }
        ASSERT_EQ(sound.calls().size(), c.counted ? 1u : 0u);
        if (c.counted) {
            // The new count is added in the third byte from the right: a count of 0 gives
            // 0x78289081 and a count of 7 gives 0x782F9081.
            EXPECT_EQ(sound.calls()[0].a[0], 0x78279081u + static_cast<uint32_t>(c.count + 1) * 0x10000u);
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
        }
        // Clearing the interaction word and calling func_802E5EA4 depend on the bit alone, not on
        // the parent, so an orphan is finished too.
        const bool handled = c.interaction & 0x8000;
        EXPECT_EQ(after.calls().size(), handled ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(O + 0x134), handled ? 0u : c.interaction);
    }
}

// Reaching 8 moves action 0 to 1, and a timer of 3 in action 1 releases the reward at the object's
// own position and removes the object. A timer of 2 still waits.
TEST(Group14_175, CounterReleasesTheReward) {
    struct Case {
        int32_t action, timer, count;
        int32_t want_action;
        bool released;
    };
    // The count 0x108 in the last row does not fit a byte, so the mirrored value must be its low
    // byte, 8.
    const Case cases[] = {{0, 0, 7, 0, false}, {0, 0, 8, 1, false}, {1, 2, 8, 1, false}, {1, 3, 0x108, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " " << c.timer << " " << c.count);
        Fake<fn::func_802F2C24> reward;
        Fake<fn::func_802A37AC> burst;
        Harness h;
        setup(h);
        action(h, O, c.action, c.timer);
        h.rdram.write_words(O + 0xF4, {static_cast<uint32_t>(c.count)});
        h.rdram.write_f32(O + 0xA0, 1.0f);
        h.rdram.write_f32(O + 0xA4, 2.0f);
        h.rdram.write_f32(O + 0xA8, 3.0f);
        put_s16(h, O + 0x74, 1);
        // The second range covers the single byte that the routine writes outside the object pool.
        h.call(func_802F328C, {object_pool, {0x803613FE, 1}});
        EXPECT_EQ(h.rdram.byte(0x803613FE), static_cast<uint8_t>(c.count));
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_action);
        ASSERT_EQ(reward.calls().size(), c.released ? 1u : 0u);
        if (c.released) {
            EXPECT_EQ(reward.calls()[0].f12, 1.0f);
            EXPECT_EQ(reward.calls()[0].f14, 2.0f);
            EXPECT_EQ(reward.calls()[0].a[2], f32_to_bits(3.0f));
        }
        EXPECT_EQ(burst.calls().size(), c.released ? 1u : 0u);
        EXPECT_EQ(h.rdram.half(O + 0x74), c.released ? 0u : 1u);
    }
}

// Rolls an object over a disc: the changed roll speed divided by 64 gives the forward speed, the
// facing splits it into x and z, and a step that would leave the disc is taken back.
TEST(Group14_175, RollingOnADisc) {
    struct Case {
        const char* name;
        // For 624 + 16 = 640 the speed is 640 / 64 = 10, moving x by 10 * 0.5 = 5 and z by 10 *
        // 0.75 = 7.5. For -49 - 16 = -65 the division rounds toward zero to -1; an arithmetic
        // shift would give -2.
        int32_t roll, lean, angle;
        float x, z;
        // From z 215 the step reaches (105, 222.5), whose squared distance 25 + 506.25 = 531.25
        // exceeds 400, so position, speed and velocity must all show the undone step.
        bool inside, sound;
        float want_x, want_z, want_speed;
    };
    // Centre (100, 200), squared radius 400 (radius 20); facing 0: sin 0.5, cos 0.75 planted.
    // The regulator changes the roll speed by `lean` before the step takes it.
    const Case cases[] = {
        {"rolls inside", 624, 16, 0, 100.0f, 200.0f, true, false, 105.0f, 207.5f, 10.0f},
        {"speed toward zero", -49, -16, 0, 100.0f, 200.0f, true, false, 99.5f, 199.25f, -1.0f},
        {"step out is undone", 624, 16, 0, 100.0f, 215.0f, false, false, 100.0f, 215.0f, 0.0f},
        {"sound near the angle wrap", 624, 16, 0x3F00, 100.0f, 200.0f, true, true, 105.0f, 207.5f, 10.0f},
        {"no roll, no sound", 0, 0, 0, 100.0f, 200.0f, true, false, 100.0f, 200.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // func_802F341C with the player on the object: R += 16 leaning forward, -= 16 back.
        Fake<fn::func_802F341C> roll_speed{[&c](uint8_t* rdram, velkor_context*) {
            const uint32_t r = O + 0x114;
            sw(rdram, r, lw(rdram, r) + static_cast<uint32_t>(c.lean));
        }};
        // This fake computes the real absolute value, since the routine goes on to use the result
        // when it decides about the sound.
        Fake<fn::func_802E3F68> absolute{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); }};
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        setup(h);
        plant_sine(h, 0, 0.5f);
        plant_sine(h, 0x4000, 0.75f);
        h.rdram.write_f32(O + 0xA0, c.x);
        h.rdram.write_f32(O + 0xA8, c.z);
        h.rdram.write_f32(O + 0xF4, 400.0f);
        h.rdram.write_f32(O + 0xF8, 100.0f);
        h.rdram.write_f32(O + 0xFC, 200.0f);
        // Both horizontal velocities start at 1.0, so a routine that left them untouched could not
        // pass the row that expects zero.
        h.rdram.write_words(O + 0xAC, {0x3F800000, 0, 0x3F800000});
        h.rdram.write_words(O + 0xD0, {static_cast<uint32_t>(c.angle)});
        h.rdram.write_words(O + 0x114, {static_cast<uint32_t>(c.roll)});
        h.call(func_802F36A4, {object_pool});
        EXPECT_EQ(roll_speed.calls().size(), 1u);
        EXPECT_EQ(h.rdram.f32(O + 0xA0), c.want_x);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), c.want_z);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_speed);
        EXPECT_EQ(h.rdram.f32(O + 0xAC), c.inside ? c.want_speed * 0.5f : 0.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xB4), c.inside ? c.want_speed * 0.75f : 0.0f);
        // The angle advances by the full roll speed even when the step is undone.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xD0)), c.angle + c.roll + c.lean);
        ASSERT_EQ(absolute.calls().size(), 1u);
        // The angle is reduced to its low 13 bits before use. From 0x3F00, adding 640 gives 16768,
        // which reduces to 384 and sounds; the plain rows give 640 and stay silent.
        EXPECT_EQ(absolute.calls()[0].f12, static_cast<float>((c.angle + c.roll + c.lean) & 0x1FFF));
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x32250081u);
        }
    }
}

// Up to timer 4 the hop sets a vertical speed of 40 and leaves pitch and forward speed alone. From
// timer 5 it spins by -4096 each call and derives both speeds from the new pitch.
TEST(Group14_175, Hop) {
    struct Case {
        int32_t timer;
        float want_vy, want_speed;
        int32_t want_pitch;
    };
    // Pitch starts at 0x5000: after the spin 0x4000, cos 0.25 (sin of 0x8000), sin 0.5.
    for (const Case& c : {Case{4, 40.0f, 9.0f, 0x5000}, Case{5, 0.25f * 30.0f + 2.0f, 0.5f * -30.0f, 0x4000}}) {
        SCOPED_TRACE(c.timer);
        Harness h;
        setup(h);
        action(h, O, 3, c.timer);
        plant_sine(h, 0x4000, 0.5f);
        plant_sine(h, 0x8000, 0.25f);
        h.rdram.write_words(O + 0xC4, {0x5000});
        h.rdram.write_f32(O + 0xB8, 9.0f);
        h.call(func_802F3DD0, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_vy);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_speed);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xC4)), c.want_pitch);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x114)), c.timer < 5 ? 0 : -4096);
    }
}

// The object stays hidden until its count equals its parameter, then hops out in action 3, lands
// and goes on in action 1.
TEST(Group14_175, HiddenNumberedObject) {
    struct Case {
        const char* name;
        int32_t action, timer, parameter, count;
        int32_t want_action;
        // Bit 0x0010 is the hidden flag: waiting sets it over the starting 0x0001, and coming up
        // leaves it clear.
        uint16_t want_flags;
        size_t want_sparkles;
        bool hop, rest;
    };
    // Landing happens on frame 37 alone. The row with timer 38 keeps action 3 and gets no rest
    // call, so the test is for equality, and sparkles start at 18, not 17.
    const Case cases[] = {
        {"0 waits hidden", 0, 0, 2, 1, 0, 0x0011, 0, false, false},
        {"0 comes up", 0, 0, 2, 2, 3, 0x0001, 0, false, false},
        {"1 steps", 1, 0, 2, 2, 1, 0x0001, 1, false, false},
        {"2 blinks", 2, 0, 2, 2, 2, 0x0001, 0, false, false},
        {"3 early", 3, 17, 2, 2, 3, 0x0001, 0, true, false},
        {"3 sparkles", 3, 18, 2, 2, 3, 0x0001, 1, true, false},
        {"3 lands and walks on", 3, 37, 2, 2, 1, 0x0001, 1, true, true},
        {"3 after the landing frame", 3, 38, 2, 2, 3, 0x0001, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value has its top bits set, so the check on the first argument of func_802F401C
        // shows that it arrives as the negative number -0x7FF7.
        Fake<fn::func_802E4E90> ground{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFF8009); }};
        Fake<fn::func_802F401C> step;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_802F3C54> patch_step;
        Fake<fn::func_802E5824> blink;
        Fake<fn::func_802F3DD0> hop;
        Fake<fn::func_802A05D4> rest;
        Fake<fn::func_8031EB00> sound;
        Harness h;
        setup(h);
        action(h, O, c.action, c.timer);
        put_s16(h, O + 0x02, 0x0001);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        h.rdram.write_words(O + 0xF4, {static_cast<uint32_t>(c.count)});
        h.rdram.write_f32(O + 0xB8, 1.0f);
        h.call(func_802F4710, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_action);
        EXPECT_EQ(h.rdram.half(O + 0x02), c.want_flags);
        // Action 0 must not ask for the ground, even on the call in which it switches to action 3;
        // the hop too waits for the next call.
        EXPECT_EQ(ground.calls().size(), c.action >= 1 ? 1u : 0u);
        ASSERT_EQ(spawn.calls().size(), c.want_sparkles);
        if (c.want_sparkles != 0) {
            EXPECT_EQ(spawn.calls()[0].a[0], O);
            EXPECT_EQ(spawn.calls()[0].a[1], 0u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13002AF0u);
        }
        if (c.action == 0 && c.want_action == 3) {
            EXPECT_EQ(h.rdram.f32(O + 0xB0), 40.0f);
            ASSERT_EQ(sound.calls().size(), 1u);
            EXPECT_EQ(sound.calls()[0].a[0], 0x8063D081u);
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
        } else {
            EXPECT_TRUE(sound.calls().empty());
        }
        ASSERT_EQ(step.calls().size(), c.action == 1 ? 1u : 0u);
        if (c.action == 1) {
            EXPECT_EQ(static_cast<int32_t>(step.calls()[0].a[0]), -0x7FF7);
        }
        EXPECT_EQ(patch_step.calls().size(), c.action == 2 ? 1u : 0u);
        ASSERT_EQ(blink.calls().size(), c.action == 2 ? 1u : 0u);
        if (c.action == 2) {
            EXPECT_EQ(blink.calls()[0].a[0], O);
            EXPECT_EQ(blink.calls()[0].a[1], 30u);
        }
        EXPECT_EQ(hop.calls().size(), c.hop ? 1u : 0u);
        EXPECT_EQ(rest.calls().size(), c.rest ? 1u : 0u);
        // Landing sets the forward speed to 8; the other rows keep the planted 1.0.
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.rest ? 8.0f : 1.0f);
    }
}

// A touch result of exactly 1 removes the object and raises the count of the object found by
// func_8029F95C. If none is found the object still goes, and a result of 2 does nothing.
TEST(Group14_175, TouchedCounter) {
    struct Case {
        uint32_t touched;
        uint32_t counter;
        bool counted, removed;
    };
    for (const Case& c : {Case{1, child, true, true}, Case{1, 0, false, true}, Case{0, child, false, false}, Case{2, child, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.touched << " " << c.counter);
        Fake<fn::func_802A1424> touch{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.touched); }};
        Fake<fn::func_8029F95C> find{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.counter); }};
        Harness h;
        setup(h);
        put_s16(h, O + 0x74, 1);
        // The count starts at 4 in the row without a counter as well, to show that it is not
        // touched when the search returns zero.
        h.rdram.write_words(child + 0xF4, {4});
        h.call(func_802F4B00, {object_pool});
        ASSERT_EQ(touch.calls().size(), 1u);
        EXPECT_EQ(touch.calls()[0].a[0], O);
        EXPECT_EQ(touch.calls()[0].a[1], player);
        ASSERT_EQ(find.calls().size(), c.touched == 1 ? 1u : 0u);
        if (c.touched == 1) {
            EXPECT_EQ(find.calls()[0].a[0], 0x13004148u);
        }
        EXPECT_EQ(h.rdram.word(child + 0xF4), c.counted ? 5u : 4u);
        EXPECT_EQ(h.rdram.half(O + 0x74), c.removed ? 0u : 1u);
    }
}

// One call spawns four side objects around the block, numbers them 1 to 4, clears the hit byte and
// saves the block's height at O + 0xFC.
TEST(Group14_175, FourSides) {
    uint32_t next = child;
    Fake<fn::func_8029EA24> spawn{[&next](uint8_t*, velkor_context* c) {
        set_gpr(c, reg::v0, next);
        // Moving on by 0x260 gives every spawn its own record, so the four numbers written at
        // offset 0x144 do not overwrite each other.
        next += 0x260;
    }};
    Harness h;
    setup(h);
    h.rdram.write_f32(O + 0xA4, 321.0f);
    h.rdram.write(0x803327A4, {9});
    h.call(func_802F4EB4, {{O, 8 * 0x260}, {0x803327A4, 1}});
    ASSERT_EQ(spawn.calls().size(), 4u);
    // Offsets and yaws share an index: the sides at +z, -z, +x and -x face 0, -0x8000, 0x4000 and
    // -0x4000, so each one looks away from the centre.
    const int32_t offsets[4][3] = {{0, 51, 204}, {0, 51, -204}, {204, 51, 0}, {-204, 51, 0}};
    const int32_t yaws[4] = {0, -0x8000, 0x4000, -0x4000};
    for (uint32_t k = 0; k < 4; ++k) {
        const auto& s = spawn.calls()[k];
        EXPECT_EQ(s.a, (std::array<uint32_t, 4>{O, 55, 0x130041F0, static_cast<uint32_t>(offsets[k][0])}));
        EXPECT_EQ(s.stack_words<5>(), (std::array<uint32_t, 5>{static_cast<uint32_t>(offsets[k][1]), static_cast<uint32_t>(offsets[k][2]), 0,
                                                             static_cast<uint32_t>(yaws[k]), 0}));
        EXPECT_EQ(h.rdram.word(child + 0x260 * k + 0x144), k + 1);
    }
    EXPECT_EQ(h.rdram.byte(0x803327A4), 0u);
    EXPECT_EQ(h.rdram.f32(O + 0xFC), 321.0f);
}

// The block tilts with the player's offset from its centre when the player stands on it or on the
// side object that the search returns. Six hits reset it in the row where the player is on the
// block, but not in the row where the player is elsewhere.
TEST(Group14_175, TiltsUnderThePlayer) {
    struct Case {
        const char* name;
        uint32_t standing_on, found;
        uint8_t hits;
        bool tilts, reset;
    };
    const Case cases[] = {
        {"on the block", O, 0, 6, true, true},
        {"on a side", child, child, 5, true, false},
        {"elsewhere", parent, child, 6, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F95C> find{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.found); }};
        Harness h;
        setup(h);
        action(h, O, 2, 40);
        put_s16(h, O + 0x02, 0x0011);
        h.rdram.write_f32(O + 0xA0, 100.0f);
        h.rdram.write_f32(O + 0xA8, 200.0f);
        // The offsets are 10.7 in x and -19.5 in z. Cut toward zero they become 10 and -19, and
        // rounding down would give -20 instead.
        h.rdram.write_f32(player + 0x20, 110.7f);
        h.rdram.write_f32(player + 0x28, 180.5f);
        h.rdram.write_words(player + 0x214, {c.standing_on});
        h.rdram.write_words(O + 0xD0, {1, 2, 3});
        h.rdram.write(0x803327A4, {c.hits});
        h.call(func_802F547C, {object_pool, {0x803327A4, 1}});
        // Standing on the block itself answers the question at once, so the search is not made in
        // that row.
        EXPECT_EQ(find.calls().size(), c.standing_on == O ? 0u : 1u);
        // The z offset drives the first rate, -19 * 4 = -76, and the negated x offset the third,
        // -10 * 4 = -40. Without a player on top, the planted 1 and 3 stay as they are instead of
        // going to zero.
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xD0)), c.tilts ? -19 * 4 : 1);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xD8)), c.tilts ? -10 * 4 : 3);
        // A reset clears the hit byte, restarts the timer word and drops flag 0x0010 together; at
        // five hits all three keep their planted values.
        EXPECT_EQ(h.rdram.byte(0x803327A4), c.reset ? 0u : c.hits);
        EXPECT_EQ(h.rdram.word(O + 0x154), c.reset ? 0u : 40u);
        EXPECT_EQ(h.rdram.half(O + 0x02), c.reset ? 0x0001u : 0x0011u);
    }
}
