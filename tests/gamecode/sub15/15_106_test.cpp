// Action routines of the object-interaction action group.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <algorithm>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Runs one frame of an action routine at a time against emulated memory, with the routines it
// calls replaced by fakes, then checks the calls it made, the fields it left and the value in v0.
// Table rows pick the branch through the timer at state+0x18, the half at +0x1A, the argument at
// +0x1C and the flag words. Some fakes only record; others return a row's value or write memory,
// because the routine goes on to use that result. plant_state links the state block to its object
// and record, so it has to run before the harness call.
constexpr uint32_t state = 0x80330000; // R
constexpr uint32_t own = 0x80312000;   // R's object
constexpr uint32_t body = 0x80314000;  // the record at R+0x98
constexpr uint32_t other = 0x80316000; // the object R works with
constexpr uint32_t held = 0x80318000;

// Links the two records that the routines reach through pointers and plants a position. The three
// floats differ in size and sign, so a swapped or skipped component shows up: the middle one,
// -2.5, is read back at own+0x24 in one test and at state+0x40 in another.
void plant_state(Harness& h) {
    h.rdram.write_words(state + 0x88, {own});
    h.rdram.write_words(state + 0x98, {body});
    h.rdram.write_words(state + 0x3C, {f32_to_bits(1.5f), f32_to_bits(-2.5f), f32_to_bits(3.25f)});
}

// Both counters are adjacent 16-bit fields, written high byte first to match the big-endian
// memory. For example t = 8 and second = 0x0100 write the bytes 00 08 01 00, which timer_of and
// second_of read back as 8 and 0x0100.
void timers(Harness& h, uint16_t t, uint16_t second) {
    h.rdram.write(state + 0x18, {static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t),
                                 static_cast<uint8_t>(second >> 8), static_cast<uint8_t>(second)});
}
uint16_t timer_of(Harness& h) { return h.rdram.half(state + 0x18); }
uint16_t second_of(Harness& h) { return h.rdram.half(state + 0x1A); }

// func_8037897C: three s16 values at a0.
void store_three(uint8_t* rdram, velkor_context* ctx) {
    for (int i = 0; i < 3; ++i) {
        // The register index moves by one while the address moves by two, so a1, a2 and a3 land at
        // a0+0, +2 and +4. The cast keeps only the low half, so memory can't tell 0x0000FD00 from
        // 0xFFFFFD00; the tests check the registers for that.
        sh(rdram, gpr(ctx, reg::a0) + 2 * i, static_cast<uint16_t>(gpr(ctx, reg::a1 + i)));
    }
}

// Only the first of the three halves carries a value; the other two must be written as zero. It
// depends on store_three being installed, because the fake is what puts the angles into memory.
void expect_body_tilt(Harness& h, uint16_t second) {
    EXPECT_EQ(h.rdram.half(body + 0x12), second);
    EXPECT_EQ(h.rdram.half(body + 0x14), 0u);
    EXPECT_EQ(h.rdram.half(body + 0x16), 0u);
}

} // namespace

TEST(Group15_106, FlagsAndSound) {
    Fake<fn::func_8031EB00> sound;
    Harness h;
    plant_state(h);
    // The low byte goes from 0x18 to 0x28: bit 0x10 goes off, bit 0x20 goes on, and 0x08 stays
    // with the upper bits. Bit 0x20 of this same word later picks action 0x133D in the turning
    // test.
    h.rdram.write_words(state + 0x04, {0x12345618});
    h.args({state}).call(func_802574E8, {{state + 0x04, 4}});
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x043D8081u);
    EXPECT_EQ(sound.calls()[0].a[1], own + 0x54);
    EXPECT_EQ(h.rdram.word(state + 0x04), 0x12345628u);
}

TEST(Group15_106, TurnTowardAndTake) {
    // t is the timer before the frame and timer_after the value behind it. A bearing is a full
    // word of which the low half counts, while facing is signed, so 0xD000 is a turn of -0x3000.
    struct Case {
        const char* name;
        uint32_t argument;
        uint16_t t;
        uint32_t flags, held_object;
        uint32_t bearing;
        int16_t facing;
        uint32_t animation; // 0: none
        int16_t facing_after;
        uint16_t second_after, timer_after;
        uint32_t entered; // 0: none
    };
    // The timer splits the action into phases. Rows 0 and 7 turn and animate, 8 waits while
    // state+0x7C is zero, 9 and 16 undo the swing, 17 and 22 only count, and 23 picks the next
    // action. The argument sets the swing per frame: 2 gives -0x400 and later +0x400, 3 gives
    // +0x180 and later -0x180, 5 gives none. From 0x0100 that makes 0xFD00 or 0x0500 for argument
    // 2, and 0x0280 or 0xFF80 for argument 3. At 23, flag 0x20 comes before the held object, and
    // 0x1F shows that the lower bits don't count.
    const Case cases[] = {
        {"turns by at most 2048", 2, 0, 0, 0, 0x00013000, 0, 194, 0x0800, 0xFD00, 1, 0},
        {"close enough faces it", 3, 7, 0, held, 0x0100, 0, 63, 0x0100, 0x0280, 8, 0},
        {"turns the other way", 5, 0, 0, 0, 0xD000, 0, 194, -0x0800, 0x0100, 1, 0},
        {"waits at 8", 2, 8, 0, 0, 0, 0x1234, 0, 0x1234, 0x0100, 8, 0},
        {"swings back from 9", 2, 9, 0, 0, 0, 0x1234, 0, 0x1234, 0x0500, 10, 0},
        {"swings back up to 16", 3, 16, 0, 0, 0, 0x1234, 0, 0x1234, 0xFF80, 17, 0},
        {"17 holds", 2, 17, 0, 0, 0, 0x1234, 0, 0x1234, 0x0100, 18, 0},
        {"22 holds", 2, 22, 0, held, 0, 0x1234, 0, 0x1234, 0x0100, 23, 0},
        {"23 with flag 0x20", 2, 23, 0x20, held, 0, 0x1234, 0, 0x1234, 0, 1, 0x133D},
        {"23 holding", 2, 23, 0x1F, held, 0, 0x1234, 0, 0x1234, 0, 1, 0x08000207},
        {"23 empty-handed", 2, 23, 0, 0, 0, 0x1234, 0, 0x1234, 0, 1, 0x0C400201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8024C16C> bearing(gives(c.bearing));
        // The routine subtracts what this returns from the bearing to get the new facing. With
        // bearing 0x3000 and facing 0 the expected facing is 0x0800, so 0x2800 of the difference
        // is left after a step of 2048.
        Fake<fn::func_8037A860> step(approach_angle);
        Fake<fn::func_802509B8> animate;
        // This fake changes state as well as recording. Rows that enter an action expect second 0
        // and timer 1 instead of 24, so the count restarts with the change and the frame's own
        // increment still follows it.
        Fake<fn::func_80252CF4> change(set_action_as_stated);
        Fake<fn::func_80378800> copy(copy_three_words);
        Fake<fn::func_8037897C> angles(store_three);
        Harness h;
        plant_state(h);
        h.rdram.write_words(state + 0x04, {c.flags});
        h.rdram.write_words(state + 0x1C, {c.argument});
        // Two neighbouring words: the held object at +0x7C, which may be zero, and the target at
        // +0x80, which the bearing is taken to.
        h.rdram.write_words(state + 0x7C, {c.held_object, other});
        half(h, state + 0x2E, c.facing);
        timers(h, c.t, 0x0100);
        h.sets({reg::v0}).args({state});
        // The ranges span the fields checked below. The 0x12 bytes from own+0x1A hold three 16-bit
        // angles up to 0x1F and then three floats up to 0x2B; the 0x14 bytes from state+0x0C take
        // in both counters and the argument.
        h.call(func_80257748, {{state + 0x0C, 0x14}, {state + 0x2E, 2}, {own + 0x1A, 0x12}, {body + 0x12, 6}});
        ASSERT_EQ(bearing.calls().size(), c.t < 8 ? 1u : 0u);
        ASSERT_EQ(step.calls().size(), c.t < 8 ? 1u : 0u);
        if (c.t < 8) {
            EXPECT_EQ(bearing.calls()[0].a[0], state);
            EXPECT_EQ(bearing.calls()[0].a[1], other);
            // The difference has to wrap at 16 bits before it is widened again. 0x00013000 becomes
            // 0x3000, and 0xD000 becomes -0x3000, so the turn takes the short way round.
            const int16_t difference = static_cast<int16_t>(static_cast<int16_t>(c.bearing) - c.facing);
            EXPECT_EQ(step.calls()[0].a[0], static_cast<uint32_t>(static_cast<int32_t>(difference)));
            EXPECT_EQ(step.calls()[0].a[1], 0u);
            EXPECT_EQ(step.calls()[0].a[2], 2048u);
            EXPECT_EQ(step.calls()[0].a[3], 2048u);
        }
        ASSERT_EQ(animate.calls().size(), c.animation ? 1u : 0u);
        if (c.animation) {
            EXPECT_EQ(animate.calls()[0].a[0], state);
            EXPECT_EQ(animate.calls()[0].a[1], c.animation);
        }
        ASSERT_EQ(change.calls().size(), c.entered ? 1u : 0u);
        if (c.entered) {
            EXPECT_EQ(change.calls()[0].a[0], state);
            EXPECT_EQ(change.calls()[0].a[1], c.entered);
            EXPECT_EQ(change.calls()[0].a[2], 0u);
        }
        // v0 is 1 only on the frame that enters another action; waiting, turning and swinging all
        // give 0.
        EXPECT_EQ(h.v0(), c.entered ? 1u : 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(state + 0x2E)), c.facing_after);
        EXPECT_EQ(second_of(h), c.second_after);
        EXPECT_EQ(timer_of(h), c.timer_after);
        // Position and angles are copied to the object on every frame, including the one that
        // changes action.
        ASSERT_EQ(copy.calls().size(), 1u);
        EXPECT_EQ(copy.calls()[0].a[0], own + 0x20);
        EXPECT_EQ(copy.calls()[0].a[1], state + 0x3C);
        EXPECT_EQ(h.rdram.f32(own + 0x24), -2.5f);
        ASSERT_EQ(angles.calls().size(), 2u);
        EXPECT_EQ(angles.calls()[0].a[0], own + 0x1A);
        // The facing is passed sign-extended, so -0x0800 arrives as 0xFFFFF800. The swing checked
        // next is zero-extended instead: 0xFD00 arrives as 0x0000FD00.
        EXPECT_EQ(angles.calls()[0].a[2], static_cast<uint32_t>(static_cast<int32_t>(c.facing_after)));
        EXPECT_EQ(angles.calls()[1].a[1], static_cast<uint32_t>(c.second_after)); // zero-extended
        EXPECT_EQ(h.rdram.half(own + 0x1A), 0u);
        EXPECT_EQ(h.rdram.half(own + 0x1E), 0u);
        expect_body_tilt(h, c.second_after);
    }
}

TEST(Group15_106, PostsARequestAndWaits) {
    // The row names count the frame after its increment, so "swings up from 11" starts with t =
    // 10. previous is the word at state+0x10, and it decides both the early animation and the
    // action entered at the end.
    struct Case {
        const char* name;
        uint16_t t; // before the frame
        uint32_t previous, argument;
        int16_t pending;
        uint8_t flag;
        bool starts, ends;
        uint32_t animation;
        uint32_t posted_hi, posted_lo; // hi 0: func_802D8C88 when posted_lo != 0
        uint16_t second_after, timer_after;
        uint32_t entered;
    };
    // Frames 0 to 7 swing by -0x400 and 10 to 17 by +0x400, with the rows sitting on both edges.
    // Frame 1 alone calls func_802A4704, 8 posts the request, 9 holds until it is consumed, 18 to
    // 23 only count, and 24 calls func_802A4728 and leaves. An argument of 0x00050006 is split
    // into 5 and 6 for func_802D8CC4; with a zero upper half, 0x8007 goes to func_802D8C88 without
    // sign extension.
    const Case cases[] = {
        {"first frame", 0, 0x1234, 0, -1, 0, false, false, 194, 0, 0, 0xFD00, 1, 0},
        {"second frame starts", 1, 0x1303, 0, -1, 0, true, false, 178, 0, 0, 0xFD00, 2, 0},
        {"eighth frame", 7, 0x132F, 0, -1, 0, false, false, 194, 0, 0, 0xFD00, 8, 0},
        {"a request with two values", 8, 0, 0x00050006, -1, 0, false, false, 0, 5, 6, 0x0100, 9, 0},
        {"a request with one value", 8, 0, 0x00008007, -1, 0, false, false, 0, 0, 0x8007, 0x0100, 9, 0},
        {"pending holds", 9, 0, 0, 3, 0, false, false, 0, 0, 0, 0x0100, 9, 0},
        {"pending 0 holds", 9, 0, 0, 0, 0, false, false, 0, 0, 0, 0x0100, 9, 0},
        {"consumed goes on", 9, 0, 0, -1, 0, false, false, 0, 0, 0, 0x0100, 10, 0},
        {"swings up from 11", 10, 0, 0, -1, 0, false, false, 0, 0, 0, 0x0500, 11, 0},
        {"swings up to 18", 17, 0, 0, -1, 0, false, false, 0, 0, 0, 0x0500, 18, 0},
        {"19 holds still", 18, 0, 0, -1, 0, false, false, 0, 0, 0, 0x0100, 19, 0},
        {"24 holds still", 23, 0x1303, 0, -1, 0, false, false, 0, 0, 0, 0x0100, 24, 0},
        {"after 0x1303", 24, 0x1303, 0, -1, 0, false, true, 0, 0, 0, 0, 0, 0x380022C0},
        {"after 0x132F, music", 24, 0x132F, 0, -1, 1, false, true, 0, 0, 0, 0, 0, 0x04000440},
        {"after another", 24, 0x1330, 0, -1, 0, false, true, 0, 0, 0, 0, 0, 0x0C400201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A4704> start;
        Fake<fn::func_802A4728> end;
        Fake<fn::func_802509B8> animate;
        Fake<fn::func_802D8CC4> post_two;
        Fake<fn::func_802D8C88> post_one;
        // The value is widened with its sign, so -1 fills the register. Only -1 lets the timer go
        // from 9 to 10; 0 still counts as pending and holds, so a test for nonzero would be wrong
        // here.
        Fake<fn::func_802D8C6C> pending(gives(static_cast<uint32_t>(static_cast<int32_t>(c.pending))));
        Fake<fn::func_802492D0> music;
        Fake<fn::func_80252CF4> change(set_action_as_stated);
        Fake<fn::func_8037897C> angles(store_three);
        Harness h;
        plant_state(h);
        h.rdram.write_words(state + 0x10, {c.previous});
        h.rdram.write_words(state + 0x1C, {c.argument});
        h.rdram.write(0x8033B26E, {c.flag});
        timers(h, c.t, 0x0100);
        h.sets({reg::v0}).args({state});
        h.call(func_80257AB0, {{state + 0x0C, 0x14}, {body + 0x12, 6}, {0x8033B26E, 1}});
        EXPECT_EQ(start.calls().size(), c.starts ? 1u : 0u);
        EXPECT_EQ(end.calls().size(), c.ends ? 1u : 0u);
        ASSERT_EQ(animate.calls().size(), c.animation ? 1u : 0u);
        if (c.animation) {
            EXPECT_EQ(animate.calls()[0].a[0], state);
            EXPECT_EQ(animate.calls()[0].a[1], c.animation);
        }
        ASSERT_EQ(post_two.calls().size(), c.posted_hi ? 1u : 0u);
        // Exactly one of the two posting routines runs, and only when the row has something to
        // post.
        ASSERT_EQ(post_one.calls().size(), !c.posted_hi && c.posted_lo ? 1u : 0u);
        if (c.posted_hi) {
            EXPECT_EQ(post_two.calls()[0].a[0], c.posted_hi);
            EXPECT_EQ(post_two.calls()[0].a[1], c.posted_lo);
        } else if (c.posted_lo) {
            EXPECT_EQ(post_one.calls()[0].a[0], c.posted_lo);
        }
        EXPECT_EQ(pending.calls().size(), c.t == 9 ? 1u : 0u);
        // func_802492D0 runs only when the byte at 0x8033B26E is set on the last frame. The byte
        // is then cleared, while on earlier frames it must keep its value.
        ASSERT_EQ(music.calls().size(), c.flag && c.ends ? 1u : 0u);
        if (c.flag && c.ends) {
            EXPECT_EQ(music.calls()[0].a[0], 4u);
        }
        EXPECT_EQ(h.rdram.byte(0x8033B26E), c.ends ? 0u : c.flag);
        ASSERT_EQ(change.calls().size(), c.entered ? 1u : 0u);
        if (c.entered) {
            EXPECT_EQ(change.calls()[0].a[0], state);
            EXPECT_EQ(change.calls()[0].a[1], c.entered);
            EXPECT_EQ(change.calls()[0].a[2], 0u);
        }
        EXPECT_EQ(h.v0(), c.entered ? 1u : 0u);
        // The timer is 0 after a change here, unlike the turning test where it is 1, so no
        // increment follows the change on this path.
        EXPECT_EQ(timer_of(h), c.timer_after);
        EXPECT_EQ(second_of(h), c.second_after);
        // Just the record at state+0x98 gets angles; this routine makes no second call for the
        // object.
        ASSERT_EQ(angles.calls().size(), 1u);
        EXPECT_EQ(angles.calls()[0].a[1], static_cast<uint32_t>(c.second_after));
        expect_body_tilt(h, c.second_after);
    }
}

TEST(Group15_106, CarriedByTheObject) {
    // counter is the half at +0x1A, not the timer. at_end is what func_80250940 returns, and in
    // rows with checks_end false it must not even be asked.
    struct Case {
        const char* name;
        uint16_t counter;
        uint32_t argument, at_end;
        uint32_t animation, status; // 0: not set
        bool asks_end, checks_end;
        int16_t facing_after;
        uint16_t counter_after;
        bool enters;
    };
    // Counter 0 picks animation and status from bit 0x01. Bit 0x04 replaces the end check with a
    // request made at exactly 16, so 15 and 17 do nothing and the action never leaves by itself,
    // even with at_end 1. Bit 0x02 matters only on release, where it adds a half turn: 0xC000 +
    // 0x8000 wraps to 0x4000. On release the counter ends at 1, not 6, because it restarts before
    // the increment.
    const Case cases[] = {
        {"first frame, bit 0x01", 0, 0x01, 0, 95, 0x10000, false, true, -0x4000, 1, false},
        {"first frame", 0, 0x10, 0, 96, 0x20000, false, true, -0x4000, 1, false},
        {"released at the end", 5, 0x00, 1, 0, 0, false, true, -0x4000, 1, true},
        {"released turned round", 5, 0x02, 1, 0, 0, false, true, 0x4000, 1, true},
        {"not yet at the end", 5, 0x02, 0, 0, 0, false, true, -0x4000, 6, false},
        {"bit 0x04 asks at 16", 16, 0x04, 1, 0, 0, true, false, -0x4000, 17, false},
        {"bit 0x04 waits at 15", 15, 0x04, 1, 0, 0, false, false, -0x4000, 16, false},
        {"bits 0x04 and 0x02 never release", 17, 0x06, 1, 0, 0, false, false, -0x4000, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802509B8> animate;
        Fake<fn::func_80251020> displace;
        Fake<fn::func_802559B0> settle;
        Fake<fn::func_8024A9CC> end_request;
        Fake<fn::func_80250940> at_end(gives(c.at_end));
        Fake<fn::func_80252CF4> change(set_action_as_stated);
        Harness h;
        plant_state(h);
        h.rdram.write_words(state + 0x1C, {c.argument});
        h.rdram.write_words(state + 0x78, {held, 0, other});
        h.rdram.write_words(held + 0x134, {0x77});
        h.rdram.write_words(other + 0xA0, {f32_to_bits(40.0f), f32_to_bits(50.0f), f32_to_bits(60.0f)});
        // The facing is the low half of this word: 0x0001C000 gives 0xC000, which is -0x4000 as a
        // signed value.
        h.rdram.write_words(other + 0xC8, {0x0001C000});
        timers(h, 0x0009, c.counter);
        call_log().clear();
        h.sets({reg::v0}).args({state});
        h.call(func_80259264, {{state + 0x0C, 0x14}, {state + 0x2E, 2}, {state + 0x3C, 12}, {held + 0x134, 4}});
        ASSERT_EQ(animate.calls().size(), c.animation ? 1u : 0u);
        if (c.animation) {
            EXPECT_EQ(animate.calls()[0].a[0], state);
            EXPECT_EQ(animate.calls()[0].a[1], c.animation);
        }
        EXPECT_EQ(h.rdram.word(held + 0x134), c.status ? c.status : 0x77u);
        EXPECT_EQ(h.rdram.f32(state + 0x3C), 40.0f);
        // x and z follow the other object, but y keeps its planted -2.5 although that object is at
        // 50.
        EXPECT_EQ(h.rdram.f32(state + 0x40), -2.5f);
        EXPECT_EQ(h.rdram.f32(state + 0x44), 60.0f);
        ASSERT_EQ(displace.calls().size(), 1u);
        EXPECT_EQ(displace.calls()[0].a[0], state);
        ASSERT_EQ(settle.calls().size(), 1u);
        EXPECT_EQ(settle.calls()[0].a[0], state);
        ASSERT_EQ(end_request.calls().size(), c.asks_end ? 1u : 0u);
        if (c.asks_end) {
            EXPECT_EQ(end_request.calls()[0].a[0], state);
            EXPECT_EQ(end_request.calls()[0].a[1], 3u);
        }
        ASSERT_EQ(at_end.calls().size(), c.checks_end ? 1u : 0u);
        if (c.checks_end) {
            EXPECT_EQ(at_end.calls()[0].a[0], state);
        }
        ASSERT_EQ(change.calls().size(), c.enters ? 1u : 0u);
        if (c.enters) {
            EXPECT_EQ(change.calls()[0].a[0], state);
            EXPECT_EQ(change.calls()[0].a[1], 0x0C400201u);
            EXPECT_EQ(change.calls()[0].a[2], 0u);
        }
        EXPECT_EQ(h.v0(), c.enters ? 1u : 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(state + 0x2E)), c.facing_after);
        EXPECT_EQ(second_of(h), c.counter_after);
    }
}

TEST(Group15_106, AnimationIntoTheNextAction) {
    struct Case {
        velkor_func_t* func;
        uint32_t action;
        uint32_t ended;
        uint8_t count = 0; // +0xAD
    };
    // The two routines share the animation call and differ in what follows it. The last two rows
    // differ only in the count: 5 drops to 4, while 0 wraps to 0xFF.
    for (const Case c : {Case{func_80259854, 0x1327, 0}, Case{func_80259854, 0x1327, 1}, Case{func_80259CE8, 0x0C000232, 0},
                         Case{func_80259CE8, 0x0C000232, 1}, Case{func_80259CE8, 0x0C000232, 1, 5}}) {
        SCOPED_TRACE(c.action + c.ended);
        Fake<fn::func_80258B24> animate(gives(c.ended));
        Fake<fn::func_8031EB00> sound;
        Harness h;
        plant_state(h);
        h.rdram.write_words(state + 0x08, {0x30});
        h.rdram.write(state + 0xAC, {0x00, c.count, 0x12, 0x34}); // +0xAD, +0xAE = 0x1234
        h.rdram.write(state + 0xB3, {0x05});
        half(h, own + 0x1C, 0x1234);
        h.sets({reg::v0}).args({state});
        h.call(c.func, {{state + 0x08, 4}, {state + 0xAD, 3}, {state + 0xB3, 1}, {own + 0x1C, 2}});
        ASSERT_EQ(animate.calls().size(), 1u);
        EXPECT_EQ(animate.calls()[0].a[0], state);
        EXPECT_EQ(animate.calls()[0].a[1], c.action);
        EXPECT_EQ(animate.calls()[0].a[2], 86u);
        EXPECT_EQ(animate.calls()[0].a[3], 0u);
        // The result stays 0 even when the animation reports its end with 1, so that value must
        // not leak through in v0.
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.byte(state + 0xB3), c.ended ? 31u : 5u);
        if (c.func == func_80259854) {
            EXPECT_TRUE(sound.calls().empty());
            // 0x1234 + 0x8000 is 0x9234, a half turn. Like bit 0x08 in the flags (0x30 to 0x38),
            // it is applied whether or not the animation has ended.
            EXPECT_EQ(h.rdram.half(own + 0x1C), 0x9234u);
            EXPECT_EQ(h.rdram.word(state + 0x08), 0x38u);
            EXPECT_EQ(h.rdram.half(state + 0xAE), 0x1234u);
            continue;
        }
        ASSERT_EQ(sound.calls().size(), c.ended ? 1u : 0u);
        if (c.ended) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x240BD081u);
            EXPECT_EQ(sound.calls()[0].a[1], own + 0x54);
        }
        // The count drops only when the animation ends, and the cast makes 0 - 1 compare as 0xFF.
        // The half at +0xAE is set to 256 in both cases.
        EXPECT_EQ(h.rdram.byte(state + 0xAD), static_cast<uint8_t>(c.count - (c.ended ? 1 : 0)));
        EXPECT_EQ(h.rdram.half(state + 0xAE), 256u);
        EXPECT_EQ(h.rdram.half(own + 0x1C), 0x1234u);
        EXPECT_EQ(h.rdram.word(state + 0x08), 0x30u);
    }
}

TEST(Group15_106, SharedActionBody) {
    // Returning 1 shows that the routine drops this result, since v0 must still be 0. Four
    // arguments travel in registers and the last two on the stack.
    Fake<fn::func_8025AEA8> run(gives(1));
    Harness h;
    h.sets({reg::v0}).args({state});
    h.call(func_8025AFFC);
    ASSERT_EQ(run.calls().size(), 1u);
    EXPECT_EQ(run.calls()[0].a[0], state);
    EXPECT_EQ(run.calls()[0].a[1], 57u);
    EXPECT_EQ(run.calls()[0].a[2], 96u);
    EXPECT_EQ(run.calls()[0].a[3], 105u);
    EXPECT_EQ(run.calls()[0].stack[0], 135u);
    EXPECT_EQ(run.calls()[0].stack[1], 0x0C400201u);
    EXPECT_EQ(h.v0(), 0u);
}
