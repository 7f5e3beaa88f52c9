// Action handlers of objects that rise from and return to their saved point.
#include "game_test_kit.h"
#include "sub15_kit.h"
#include "sub15_object_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t anchored = 0x8032DF30;
// Allows changes in the first 0x200 bytes of the object, which hold the fields these handlers
// write.
const Range object_bytes{obj, 0x200};

// Callee outcomes a case chooses.
struct Outcomes {
    uint32_t finished = 0;   // func_802A4BE4
    uint32_t in_reach = 0;   // func_802A48BC
    uint32_t frame = 0;      // func_802A0008
    uint32_t ended = 0;      // func_802A5288
    uint32_t contact = 0;    // func_802A52F8
    uint32_t far_above = 0;  // func_802A7384
    uint32_t angle = 0;      // func_802A2748
};

// Every callee of the group, faked from its service text.
struct Callees {
    explicit Callees(const Outcomes& o)
        : finished(gives(o.finished)), in_reach(gives(o.in_reach)), frame(gives(o.frame)), ended(gives(o.ended)),
          contact(gives(o.contact)), far_above(gives(o.far_above)), angle(gives(o.angle)) {
        // Expectations compare the whole log, so each case starts with an empty one.
        call_log().clear();
    }
    Fake<fn::func_802A34A4> collision;
    Fake<fn::func_802A3E30> handler;
    Fake<fn::func_802A4BE4> finished;
    Fake<fn::func_802A48BC> in_reach;
    Fake<fn::func_802A0008> frame;
    Fake<fn::func_802A5288> ended;
    Fake<fn::func_802A52F8> contact;
    Fake<fn::func_802A7384> far_above;
    Fake<fn::func_802A2748> angle;
    // The two overlap fakes write the word at 0x9C as well as recording the call. A test can then
    // check the final state: -1 for off, 0 for on.
    Fake<fn::func_802A05B4> overlap_off{[](uint8_t* rdram, velkor_context*) {
        sw(rdram, lw(rdram, active_object_slot) + 0x9C, 0xFFFFFFFF);
    }};
    Fake<fn::func_802A05D4> overlap_on{[](uint8_t* rdram, velkor_context*) {
        sw(rdram, lw(rdram, active_object_slot) + 0x9C, 0);
    }};
    Fake<fn::func_8029F4B4> animation;
    Fake<fn::func_802A184C> back_home;
    Fake<fn::func_80320E3C> request;
    Fake<fn::func_802A5248> animation_at;
    Fake<fn::func_8029E5EC> turn;
    Fake<fn::func_802A50FC> effect;
    Fake<fn::func_80321BAC> cue;
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_802A52C4> animation_step;
    Fake<fn::func_802B3134> jump;
};

// The values 7, 9 and 0x5A5A0001 are markers. A test that still finds them knows the handler left
// the vertical speed, the forward speed or the overlap word alone.
Harness& riser(Harness& h, int32_t action, int32_t step, int32_t timer) {
    place_objects(h, obj, primary, action, step, timer);
    h.rdram.write_f32(obj + 0xB0, 7.0f);
    h.rdram.write_f32(obj + 0xB8, 9.0f);
    h.rdram.write_words(obj + 0x9C, {0x5A5A0001});
    return h;
}

} // namespace

// After the handler has run, distance above 500 or bit 0x8 of the halfword at 0x74 resets the
// action to 0, unless the action is 3. The action is read again after the handler: one that
// switches from 1 to 3 escapes the reset, one that switches to 4 does not.
TEST(Group15_137, RiserDriver) {
    struct Case {
        const char* name;
        int32_t action, handler_sets; // handler_sets < 0: the handler keeps the action
        float distance;
        int16_t flags;
        int32_t action_after;
    };
    const Case cases[] = {
        {"beyond reach", 1, -1, 500.5f, 0, 0},
        {"at reach exactly", 1, -1, 500.0f, 0x0007, 1},
        {"hidden", 1, -1, 499.0f, 0x0008, 0},
        {"hidden, other bits", 2, -1, 499.0f, static_cast<int16_t>(0xFFF7), 2},
        {"action 3 runs on", 3, -1, 600.0f, 0x0008, 3},
        {"the handler chose action 3", 1, 3, 600.0f, 0x0008, 3},
        {"the handler chose action 4", 1, 4, 600.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Callees f({});
        // Stands in for the plain handler fake in f, since this test needs a handler that can
        // change the action in the middle of the call.
        Fake<fn::func_802A3E30> handler([&](uint8_t* rdram, velkor_context*) {
            if (c.handler_sets >= 0) {
                sw(rdram, obj + 0x14C, static_cast<uint32_t>(c.handler_sets));
            }
        });
        call_log().clear();
        Harness h;
        riser(h, c.action, 0, 0);
        h.rdram.write_f32(0x803378F4, 500.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        // 0xFFF7 has each bit but 0x8 set, which shows that the other bits do not hide the object.
        half(h, obj + 0x74, c.flags);
        h.rdram.write_words(obj + 0x134, {0x12348800});
        h.call(func_802A6B7C, {object_bytes});
        expect_calls({{fn::func_802A34A4, {obj, 0x80330084}}, {fn::func_802A3E30, {0x80330074}}});
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
        // The contact word is cleared whether or not the action was reset.
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
}

// Step 0 prepares the object again on each call and moves to step 1 when the primary object is in
// reach. Step 1 asks func_802A4BE4 and, once it answers nonzero, moves to action 2 and sets bit
// 0x400 of the word at 0x8C, from 0x00010003 to 0x00010403.
TEST(Group15_137, WaitsAtTheSavedPoint) {
    struct Case {
        const char* name;
        int32_t step;
        Outcomes outcome;
        int32_t action_after, step_after;
        uint32_t flags_after;
        std::vector<Expected> calls;
    };
    const Case cases[] = {
        {"risen, finished", 1, {.finished = 1}, 2, 1, 0x00010403, {{fn::func_802A4BE4, {2, 1, 162, 17}}}},
        {"risen, working", 1, {}, 1, 1, 0x00010003, {{fn::func_802A4BE4, {2, 1, 162, 17}}}},
        {"waiting, the primary object comes", 0, {.in_reach = 1}, 1, 1, 0x00010003,
         {{fn::func_802A05B4},
          {fn::func_8029F4B4, {5}},
          {fn::func_802A184C},
          {fn::func_802A48BC, {}, {500.0f, 100.0f}},
          {fn::func_80320E3C, {0, 60, 40}}}},
        {"waiting", 0, {}, 1, 0, 0x00010003,
         {{fn::func_802A05B4}, {fn::func_8029F4B4, {5}}, {fn::func_802A184C}, {fn::func_802A48BC, {}, {500.0f, 100.0f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Callees f(c.outcome);
        Harness h;
        riser(h, 1, c.step, 0);
        h.rdram.write_words(obj + 0x8C, {0x00010003});
        h.rdram.write_words(obj + 0x184, {9});
        // A marker that is not an object, to tell step 0, which stores obj here, from step 1,
        // which leaves the word alone.
        h.rdram.write_words(anchored, {0x80399990});
        h.call(func_802A7264, {object_bytes, {anchored, 4}});
        expect_calls(c.calls);
        // The fake that returns the object to its saved point writes nothing, so the zero speeds
        // must come from this handler, and they are zero in both steps.
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
        EXPECT_EQ(word_s(h, obj + 0x150), c.step_after);
        EXPECT_EQ(h.rdram.word(obj + 0x8C), c.flags_after);
        const bool waiting = c.step == 0;
        EXPECT_EQ(h.rdram.word(anchored), waiting ? obj : 0x80399990u);
        // Step 0 sets the count to 3; FallingBack shows how each landing takes one away.
        EXPECT_EQ(word_s(h, obj + 0x184), waiting ? 3 : 9);
        EXPECT_EQ(h.rdram.word(obj + 0x9C), waiting ? 0xFFFFFFFFu : 0x5A5A0001u);
    }
}

// Overlap is switched on first, then the height, the phase, the contact and the distance above the
// primary object are handled in that order. Later results win: with contact and far_above both
// set, the action goes to 3 and then to 0.
TEST(Group15_137, Risen) {
    struct Case {
        const char* name;
        float y;
        // Phase 0 runs animation 4 until it ends, phase 1 starts animation 11 at frame 7, and
        // phase 2 keeps it going. In phases 1 and 2 a nonzero pause counts down by one with speed
        // 0; at 0 the object walks at 3 and turns. Phase 0 leaves pause and speed alone, hence 5
        // and 9 afterwards.
        int32_t phase, pause;
        Outcomes outcome;
        int32_t action_after, phase_after, pause_after;
        float speed_after;
        uint32_t overlap_after;
        std::vector<Expected> calls;
    };
    const Expected on{fn::func_802A05D4};
    const Expected contact{fn::func_802A52F8};
    const Expected far{fn::func_802A7384, {}, {1200.0f}};
    const Case cases[] = {
        {"phase 1 starts at frame 7, pausing", 200.0f, 1, 2, {}, 1, 2, 1, 0.0f, 0,
         {on, {fn::func_802A5248, {11, 7}}, contact, far}},
        {"phase 2 walks and turns", 200.0f, 2, 0, {}, 1, 2, 0, 3.0f, 0,
         {on, {fn::func_8029F4B4, {11}}, {fn::func_8029E5EC, {0xFFFF9000, 256}}, contact, far}},
        {"phase 0 at frame 15, animation ended", 200.0f, 0, 5, {.frame = 1, .ended = 1}, 1, 1, 5, 9.0f, 0,
         {on, {fn::func_802A0008, {15}}, {fn::func_802A50FC, {1}}, {fn::func_802A5288, {4}}, contact, far}},
        {"phase 0 running", 200.0f, 0, 5, {}, 1, 0, 5, 9.0f, 0,
         {on, {fn::func_802A0008, {15}}, {fn::func_802A5288, {4}}, contact, far}},
        {"exactly 100 below the saved point", 100.0f, 2, 3, {}, 1, 2, 2, 0.0f, 0,
         {on, {fn::func_8029F4B4, {11}}, contact, far}},
        {"further below", 99.5f, 2, 3, {}, 5, 2, 2, 0.0f, 0xFFFFFFFF,
         {on, {fn::func_802A05B4}, {fn::func_8029F4B4, {11}}, contact, far}},
        {"contact", 200.0f, 2, 3, {.contact = 1}, 3, 2, 2, 0.0f, 0, {on, {fn::func_8029F4B4, {11}}, contact, far}},
        {"far above the primary object", 200.0f, 2, 3, {.contact = 1, .far_above = 1}, 0, 2, 2, 0.0f, 0,
         {on, {fn::func_8029F4B4, {11}}, contact, far, {fn::func_80321BAC, {1046}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Callees f(c.outcome);
        Harness h;
        riser(h, 1, 0, 0);
        // The limit is 100 under the saved height of 200. At 100.0 the object stays in this
        // action; at 99.5 it goes to action 5 and its overlap is switched off.
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0x168, 200.0f);
        h.rdram.write_words(obj + 0x100, {static_cast<uint32_t>(c.phase)});
        h.rdram.write_words(obj + 0x108, {static_cast<uint32_t>(c.pause)});
        // This angle is the turn target. It is passed on as a sign-extended word, 0xFFFF9000,
        // together with a step of 256.
        h.rdram.write_words(obj + 0x160, {0xFFFF9000});
        h.call(func_802A73D8, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
        EXPECT_EQ(word_s(h, obj + 0x100), c.phase_after);
        EXPECT_EQ(word_s(h, obj + 0x108), c.pause_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed_after);
        EXPECT_EQ(h.rdram.word(obj + 0x9C), c.overlap_after);
    }
}

// Over the limit of 200 - 100 = 100, bit 0x1 of the status means a landing: the speeds stop and
// the count drops, with action 6 while some are left and 7 at zero. At or under the limit the step
// decides. In step 0, bit 0x2 stops the object and comes before bit 0x1, which just plays the
// sound; in later steps animation 10 runs until it ends and leads to action 5.
TEST(Group15_137, FallingBack) {
    struct Case {
        const char* name;
        float y;
        // 0xFFFE and 0xFFFFFFFC have many other bits set, so a handler that tested for a nonzero
        // word instead of the single bits would fail these cases.
        uint32_t status;
        int32_t step, count;
        uint32_t ended;
        int32_t action_after, step_after, count_after;
        bool stopped;
        std::vector<Expected> calls;
    };
    const Expected thud{fn::func_802CA1E0, {0x50168081}};
    const Case cases[] = {
        {"lands, landings left", 150.5f, 0x1, 0, 2, 0, 6, 0, 1, true, {thud}},
        {"lands the last time", 150.5f, 0x3, 1, 1, 0, 7, 1, 0, true, {thud}},
        {"in the air above", 150.5f, 0xFFFE, 0, 2, 0, 1, 0, 2, false, {}},
        {"exactly 100 below, on the floor", 100.0f, 0x1, 0, 2, 0, 1, 0, 2, false, {thud}},
        {"below, starts falling", 50.0f, 0x2, 0, 2, 0, 1, 1, 2, true, {}},
        {"below, both bits", 50.0f, 0x3, 0, 2, 0, 1, 1, 2, true, {}},
        {"below, neither bit", 50.0f, 0xFFFFFFFC, 0, 2, 0, 1, 0, 2, false, {}},
        {"falling, animation ended", 50.0f, 0x1, 2, 2, 1, 5, 3, 2, false, {{fn::func_802A5288, {10}}}},
        {"falling", 50.0f, 0x1, 2, 2, 0, 1, 3, 2, false, {{fn::func_802A5288, {10}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Callees f({.ended = c.ended});
        Harness h;
        riser(h, 1, c.step, 0);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0x168, 200.0f);
        h.rdram.write_words(obj + 0xEC, {c.status});
        // The number of landings left. From 2 it goes to 1 and action 6; from 1 it goes to 0 and
        // action 7.
        h.rdram.write_words(obj + 0x184, {static_cast<uint32_t>(c.count)});
        h.call(func_802A7B5C, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
        // Past step 0 the step grows on each call under the limit, whether or not the animation
        // has ended, so 2 becomes 3 in both of the last cases.
        EXPECT_EQ(word_s(h, obj + 0x150), c.step_after);
        EXPECT_EQ(word_s(h, obj + 0x184), c.count_after);
        // Speeds stop on a landing over the limit or on bit 0x2 under it. The thud at exactly 100
        // leaves them at 9 and 7.
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.stopped ? 0.0f : 9.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.stopped ? 0.0f : 7.0f);
    }
}

// Step 0 climbs to the saved height and starts the jump, step 1 flies until it lands, step 2 waits
// for animation 7, step 3 for the primary object, and step 4 for func_802A4BE4, which leads to
// action 2.
TEST(Group15_137, JumpBackToTheSavedPoint) {
    struct Case {
        const char* name;
        int32_t step, timer;
        // In step 0, a height under 200 sets vy to 100 and repeats the step; 200 itself starts the
        // jump. In step 1, landing needs vy under 0 and y under 200 together, so vy 0.0 at y 150
        // and vy -0.5 at y 200 both keep flying.
        float y, vy;
        Outcomes outcome;
        int32_t action_after, step_after, moving_after;
        // Landing snaps y from 150 up to the saved 200, zeroes both speeds and sets gravity to -4.
        // When the jump starts, vy stays 7 because the jump callee is a fake that writes nothing.
        float y_after, vy_after, speed_after, gravity_after;
        int32_t heading_after;
        std::vector<Expected> calls;
    };
    const Expected walk{fn::func_802A52C4, {8}};
    // Step 3 makes both checks even when the first succeeds. Being far above sets action 0 and
    // plays the cue, and being in reach still advances the step to 4.
    const Expected far{fn::func_802A7384, {}, {1200.0f}};
    const Expected reach{fn::func_802A48BC, {}, {500.0f, 100.0f}};
    // Start and goal are passed as addresses, the saved point first and the position second; 100
    // and -4 follow as float bits in a2 and a3.
    const Expected jump{fn::func_802B3134, {obj + 0x164, obj + 0xA0, bits(100.0f), bits(-4.0f)}};
    const Case cases[] = {
        {"step 0, first frame, at the saved height", 0, 0, 200.0f, 7.0f, {.angle = 0xFFFF8000}, 1, 1, 1, 200.0f,
         7.0f, 9.0f, -1.5f, -32768,
         {{fn::func_802CA1E0, {0x50468081}}, walk, {fn::func_802A2748}, jump}},
        {"step 0 below the saved height", 0, 1, 199.5f, 7.0f, {.angle = 0x1234}, 1, 0, 1, 199.5f, 100.0f, 9.0f,
         -1.5f, 0x1234, {walk, {fn::func_802A2748}}},
        {"step 1 lands", 1, 9, 150.0f, -0.5f, {}, 1, 2, 0, 200.0f, 0.0f, 0.0f, -4.0f, 77,
         {walk, {fn::func_8029F4B4, {7}}, {fn::func_802CA1E0, {0x50168081}}, {fn::func_802A50FC, {1}}}},
        {"step 1 still rising", 1, 9, 150.0f, 0.0f, {}, 1, 1, 5, 150.0f, 0.0f, 9.0f, -1.5f, 77, {walk}},
        {"step 1 falling above", 1, 9, 200.0f, -0.5f, {}, 1, 1, 5, 200.0f, -0.5f, 9.0f, -1.5f, 77, {walk}},
        {"step 2 ends", 2, 9, 200.0f, 7.0f, {.ended = 1}, 1, 3, 5, 200.0f, 7.0f, 9.0f, -1.5f, 77,
         {{fn::func_802A5288, {7}}}},
        {"step 2 runs", 2, 9, 200.0f, 7.0f, {}, 1, 2, 5, 200.0f, 7.0f, 9.0f, -1.5f, 77, {{fn::func_802A5288, {7}}}},
        {"step 3 far above and in reach", 3, 9, 200.0f, 7.0f, {.in_reach = 1, .far_above = 1}, 0, 4, 5, 200.0f,
         7.0f, 9.0f, -1.5f, 77, {far, {fn::func_80321BAC, {1046}}, reach}},
        {"step 3 waits", 3, 9, 200.0f, 7.0f, {}, 1, 3, 5, 200.0f, 7.0f, 9.0f, -1.5f, 77, {far, reach}},
        {"step 4 finished", 4, 9, 200.0f, 7.0f, {.finished = 1}, 2, 4, 5, 200.0f, 7.0f, 9.0f, -1.5f, 77,
         {{fn::func_802A4BE4, {2, 1, 162, 128}}}},
        {"step 4 working", 4, 9, 200.0f, 7.0f, {}, 1, 4, 5, 200.0f, 7.0f, 9.0f, -1.5f, 77,
         {{fn::func_802A4BE4, {2, 1, 162, 128}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Callees f(c.outcome);
        Harness h;
        // The timer matters in step 0, where the sound plays just on frame 0; frame 1 goes
        // straight to the animation.
        riser(h, 1, c.step, c.timer);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(obj + 0x168, 200.0f);
        h.rdram.write_f32(obj + 0xE4, -1.5f);
        // 5 is a marker: step 0 sets this word to 1 and landing sets it to 0, while the other
        // steps leave it alone.
        h.rdram.write_words(obj + 0xF8, {5});
        h.rdram.write_words(obj + 0xC8, {77});
        h.call(func_802A7D14, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
        EXPECT_EQ(word_s(h, obj + 0x150), c.step_after);
        EXPECT_EQ(word_s(h, obj + 0xF8), c.moving_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), c.gravity_after);
        // Step 0 takes the heading from the angle callee as a signed word, so 0xFFFF8000 reads as
        // -32768. Later steps keep 77.
        EXPECT_EQ(word_s(h, obj + 0xC8), c.heading_after);
    }
}

TEST(Group15_137, JumpBackPastItsStepsChangesNothing) {
    // 5 and 6 lie past the last step and -1 before the first. A range check that treated the step
    // as signed and tested just the upper end would let -1 through.
    for (const int32_t step : {5, 6, -1}) {
        SCOPED_TRACE(step);
        // Each of these callees would answer yes, so a step that ran by mistake would leave calls
        // in the log.
        Callees f({.finished = 1, .in_reach = 1, .ended = 1, .far_above = 1});
        Harness h;
        riser(h, 1, step, 0);
        h.call(func_802A7D14);
        EXPECT_TRUE(call_log().empty());
    }
}

// A nonzero word at 0xF8 selects func_802A2644, and zero selects func_802A2348 with 0xFFFFFFB2,
// which is -78. The handler and the sound record come after the movement, and the show or hide
// call is last.
TEST(Group15_137, FreeStateDriver) {
    struct Case {
        const char* name;
        uint32_t moving;
        float distance;
        std::vector<Expected> calls;
    };
    const Expected flags{fn::func_802A2320};
    const Expected handler{fn::func_802A3E30, {0x803300BC}};
    const Expected sounds{fn::func_802CA040, {0x803300E0}};
    const Case cases[] = {
        {"jumping, near", 2, 299.5f, {flags, {fn::func_802A2644}, handler, sounds, {fn::func_8029F620}}},
        {"still, at the reach", 0, 300.0f, {flags, {fn::func_802A2348, {0xFFFFFFB2}}, handler, sounds, {fn::func_8029F66C}}},
        {"still, beyond", 0, 300.5f, {flags, {fn::func_802A2348, {0xFFFFFFB2}}, handler, sounds, {fn::func_8029F66C}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A2320> movement_flags;
        Fake<fn::func_802A2644> own_step;
        Fake<fn::func_802A2348> step;
        Fake<fn::func_802A3E30> handler_call;
        Fake<fn::func_802CA040> sound_record;
        Fake<fn::func_8029F620> show;
        Fake<fn::func_8029F66C> hide;
        call_log().clear();
        Harness h;
        riser(h, 1, 0, 0);
        h.rdram.write_f32(0x80337918, 300.0f);
        // The object is shown at distances under this value and hidden from it upwards: 299.5
        // shows, 300.0 already hides.
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_words(obj + 0xF8, {c.moving});
        h.call(func_802A7FBC);
        expect_calls(c.calls);
    }
}

// Each draw is scaled by 2048, offset by 2048 and cut to an integer. A draw of 0.5 gives 3072; the
// largest, 65535/65536, gives 2047.97 and so 4095, never 4096. A draw of 1/2048 is the smallest
// that reaches 2049.
TEST(Group15_137, ScalesAndRandomWords) {
    struct Case {
        float first, second;
        int32_t a, b;
    };
    const Case cases[] = {{0.5f, 65535.0f / 65536.0f, 3072, 4095}, {0.0f, 0.00048828125f, 2048, 2049}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        int draws = 0;
        Fake<fn::func_8029F3D0> scales;
        // Counts the draws so that a swap shows: the first value belongs in the word at 0xFC, the
        // second at 0x100.
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws++ == 0 ? c.first : c.second); });
        Fake<fn::func_802A2FC0> offset;
        call_log().clear();
        Harness h;
        riser(h, 1, 0, 0);
        h.call(func_802A8B18, {{obj + 0xFC, 8}});
        expect_calls({{fn::func_8029F3D0, {obj, bits(2.0f), bits(2.0f), bits(1.0f)}},
                      {fn::func_80383CB4},
                      {fn::func_80383CB4},
                      {fn::func_802A2FC0, {obj, bits(100.0f)}}});
        EXPECT_EQ(word_s(h, obj + 0xFC), c.a);
        EXPECT_EQ(word_s(h, obj + 0x100), c.b);
    }
}

// Both handlers leave action 4 when the timer exceeds a limit, 3 for the first and 100 for the
// second; a timer equal to the limit stays. Negative timers stay too, which requires a signed
// comparison.
TEST(Group15_137, TimedEnds) {
    struct Case {
        velkor_func_t* func;
        int32_t timer, action_after;
    };
    const Case cases[] = {
        {func_802A9460, 3, 4}, {func_802A9460, 4, 0}, {func_802A9460, -5, 4},
        {func_802A9F54, 100, 4}, {func_802A9F54, 101, 0}, {func_802A9F54, -200, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Fake<fn::func_8029F4B4> animation;
        call_log().clear();
        Harness h;
        riser(h, 4, 0, c.timer);
        h.call(c.func, {object_bytes});
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
        // The second handler also sets animation 4 and zeroes both speeds on each call, even on
        // the one that ends the action. The first touches neither, so the markers 9 and 7 remain.
        const bool standing = c.func == func_802A9F54;
        if (standing) {
            expect_calls({{fn::func_8029F4B4, {4}}});
        } else {
            expect_calls({});
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), standing ? 0.0f : 9.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), standing ? 0.0f : 7.0f);
    }
}
