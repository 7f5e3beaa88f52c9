// Behaviour of an object with free, held and released states.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Both constants name pointer words; with_active fills them with the addresses of the two objects
// below.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;

// Action, sub-state and timer are consecutive words from +0x14C, so one write sets all three. The
// harness is returned by reference, not copied.
Harness& with_active(Harness& h, int32_t action, int32_t sub, int32_t timer, int32_t variant = 0) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(primary_object, {primary});
    h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(variant)});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action), static_cast<uint32_t>(sub), static_cast<uint32_t>(timer)});
    return h;
}

// Read as signed, since the countdown checked in later tests goes below zero.
int16_t half_at(Harness& h, uint32_t at) { return static_cast<int16_t>(h.rdram.half(at)); }

} // namespace

// Variant 1 returns the answer of the talk query, while variant 0 returns 0 without asking.
TEST(Group15_146, TalkAllowedOnlyForParameterOne) {
    for (const auto& [variant, allowed, result] : std::vector<std::tuple<int32_t, uint32_t, uint32_t>>{
             {1, 1, 1}, {1, 0, 0}, {0, 1, 0}}) {
        Fake<fn::func_8024C8FC> talk(gives(allowed));
        Harness h;
        with_active(h, 0, 0, 0, variant);
        // The routine passes on the pointer stored at this address, so the query must receive
        // 0x8033B170 and not 0x8032D93C.
        h.rdram.write_words(0x8032D93C, {0x8033B170});
        h.sets({reg::v0}).call(func_802BA868);
        EXPECT_EQ(h.v0(), result);
        if (variant == 1) {
            EXPECT_EQ(talk.calls()[0].a[0], 0x8033B170u);
        } else {
            EXPECT_TRUE(talk.calls().empty());
        }
    }
}

// Sub-state 0 draws the next sub-state and a repeat limit, then plays the drawn one in the same
// call, which is why its rows already expect animation 10 or 9. In sub-states 2 and 3 an ending
// animation adds one repeat; 2 returns to 0 at twice the limit and 3 at the limit itself. With
// limit 2, three repeats in sub-state 2 become 4 and leave, but two become 3 and stay.
TEST(Group15_146, IdleCycle) {
    struct Case {
        int32_t sub;
        float r1, r2;
        int16_t repeats, limit;
        uint32_t ended;
        int32_t sub_after;
        int16_t repeats_after;
        uint32_t animation;
    };
    const Case cases[] = {
        {0, 0.99f, 0.99f, 0, 0, 0, 4, 0, 10},   // draws 4 and a limit of 5
        {0, 0.0f, 0.0f, 0, 0, 1, 0, 0, 9},       // draws 1 and a limit of 2; animation 9 ends
        {2, 0, 0, 3, 2, 1, 0, 4, 4},             // 4 >= 2 x 2
        {2, 0, 0, 2, 2, 1, 2, 3, 4},
        {3, 0, 0, 1, 2, 1, 0, 2, 5},
        {3, 0, 0, 0, 2, 1, 3, 1, 5},
        {3, 0, 0, 0, 2, 0, 3, 0, 5},
        {5, 0, 0, 0, 2, 1, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub * 100 + c.repeats);
        int drawn = 0;
        // The order of the draws matters: the first selects the sub-state, the second the limit.
        Fake<fn::func_80383CB4> unit([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, drawn++ == 0 ? c.r1 : c.r2); });
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_8029FF04> end(gives(c.ended));
        Harness h;
        with_active(h, 0, c.sub, 0);
        h.rdram.write_f32(obj + 0xB8, 5.0f);
        half(h, obj + 0xF4, c.repeats);
        half(h, obj + 0xF6, c.limit);
        h.call(func_802BA958, {{obj + 0xB8, 4}, {obj + 0x150, 4}, {obj + 0xF4, 4}});
        // Speed is cleared in each sub-state, including 5, which plays no animation.
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x150)), c.sub_after);
        EXPECT_EQ(half_at(h, obj + 0xF4), c.repeats_after);
        if (c.sub == 0) {
            EXPECT_EQ(half_at(h, obj + 0xF6), c.r2 > 0.5f ? 5 : 2);
        }
        if (c.animation != 0) {
            EXPECT_EQ(animation.calls()[0].a[0], c.animation);
        } else {
            EXPECT_TRUE(animation.calls().empty());
        }
    }
}

// Two routines of action 3 are covered. The first turns towards the returned angle at speed 10 and
// drops to action 0 once the height is above the planted threshold of 150. The second runs the
// idle routine first and changes to action 0 when the distance test answers 1.
TEST(Group15_146, WalkHomeAndIdle) {
    for (const float y : {200.0f, 100.0f}) {
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A2748> angle(gives(0xFFFFC000));
        Harness h;
        with_active(h, 3, 0, 0);
        h.rdram.write_f32(0x80337C08, 150.0f);
        h.rdram.write_f32(obj + 0xA4, y);
        h.call(func_802BAE40, {{obj + 0xB8, 4}, {obj + 0xC8, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(animation.calls()[0].a[0], 0u);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0xFFFFC000u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 10.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), y > 150.0f ? 0u : 3u);
    }
    for (const uint32_t far : {1u, 0u}) {
        Fake<fn::func_802BA958> idle;
        Fake<fn::func_802A3F48> far_test(gives(far));
        Fake<fn::func_802A188C> home;
        Harness h;
        with_active(h, 3, 0, 0);
        h.call(func_802BAEC4, {{obj + 0x14C, 4}});
        EXPECT_EQ(idle.calls().size(), 1u);
        // The answer doubles as the expected number of calls: 1 when far, 0 when not.
        EXPECT_EQ(home.calls().size(), far);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), far ? 0u : 3u);
    }
}

// Sub-state 0 moves at speed 10 and jumps on timer 0; sub-state 1 stands still, plays animation 7
// and goes to action 1 when it ends. Landing is not looked at on the jump frame: status 0x53 at
// timer 0 keeps sub-state 0, while 0x40 at timer 3 moves to 1. Bit 0x04 lies outside the mask
// 0x53, so it does not count as landing.
TEST(Group15_146, JumpAction) {
    struct Case {
        int32_t sub, timer;
        uint32_t status, ended;
        int32_t sub_after;
        uint32_t action_after;
        bool jumps;
        float speed;
    };
    for (const Case c : {Case{1, 5, 0, 1, 1, 1, false, 0.0f}, Case{1, 5, 0, 0, 1, 6, false, 0.0f}, Case{0, 0, 0x53, 0, 0, 6, true, 10.0f},
                         Case{0, 3, 0x40, 0, 1, 6, false, 10.0f}, Case{0, 3, 0x04, 0, 0, 6, false, 10.0f},
                         Case{1, 0, 0x53, 0, 1, 6, false, 0.0f}}) { // landing on a first frame: no new jump
        SCOPED_TRACE(c.sub * 100 + c.timer);
        Fake<fn::func_802A05B4> a;
        Fake<fn::func_802A05D4> b;
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_8029FF04> end(gives(c.ended));
        Fake<fn::func_80383CB4> unit([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.5f); });
        Fake<fn::func_802A0198> jump;
        Harness h;
        with_active(h, 6, c.sub, c.timer);
        h.rdram.write_words(obj + 0xEC, {c.status});
        h.rdram.write_f32(obj + 0xB0, 9.0f);
        h.call(func_802BB288, {{obj + 0xB0, 12}, {obj + 0x14C, 8}});
        EXPECT_EQ(a.calls().size(), 1u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x150)), c.sub_after);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.action_after);
        ASSERT_EQ(jump.calls().size(), c.jumps ? 1u : 0u);
        if (c.jumps) {
            EXPECT_EQ(jump.calls()[0].f12, 50.0f);
            EXPECT_EQ(jump.calls()[0].a[1], 8u);
        }
        if (c.sub == 1) {
            EXPECT_EQ(animation.calls()[0].a[0], 7u);
            EXPECT_EQ(b.calls().size(), 1u);
        }
        // Picks out the landing case, where the vertical speed planted as 9 must be cleared.
        if (c.sub == 0 && c.timer != 0 && (c.status & 0x53)) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
        }
    }
}

// The action routine must run after the collision step and before the checks that follow, using
// this frame's flags. Action and status change together from row to row, so each expected gravity
// and sound count belongs to the pair.
TEST(Group15_146, FreeState) {
    for (const auto& [action, status, gravity, sounds] : std::vector<std::tuple<int32_t, uint32_t, int32_t, size_t>>{
             {4, 0, -88, 1}, {7, 0x08, -88, 0}, {2, 0x80, -20, 1}}) {
        gvda::testing::call_log().clear();
        // The collision step rewrites the movement flags +0xEC; the action routine reads them fresh.
        Fake<fn::func_802A2320> collide([&](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0xEC, status); });
        uint32_t flags_seen = 0;
        // The flags are sampled while the dispatch runs; reading memory after the call could not
        // show which value the action routine saw.
        Fake<fn::func_802A3E30> dispatch([&](uint8_t* rdram, velkor_context*) { flags_seen = lw(rdram, obj + 0xEC); });
        Fake<fn::func_802A2348> move;
        Fake<fn::func_802BA7E0> check;
        Fake<fn::func_802CA040> sound;
        Harness h;
        with_active(h, action, 0, 0);
        h.rdram.write_words(obj + 0xEC, {0x4800}); // last frame's flags
        h.call(func_802BB798, {{obj + 0xEC, 4}});
        EXPECT_EQ(flags_seen, status);
        EXPECT_EQ(dispatch.calls()[0].a[0], 0x803307A0u);
        EXPECT_EQ(static_cast<int32_t>(move.calls()[0].a[0]), gravity);
        EXPECT_EQ(check.calls().size(), 1u);
        ASSERT_EQ(sound.calls().size(), sounds);
        if (sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x80330738u);
        }
    }
}

// State 0 asks, state 1 waits for the answer, state 2 is accepted and state 6 is a pause after a
// refusal. Being far below the height at +0x168 overrides these: the state returns to 0 and the
// action becomes 5.
TEST(Group15_146, HeldLogic) {
    struct Case {
        const char* name;
        float y;
        int16_t state, timer;
        uint32_t ask, answer;
        int16_t state_after, timer_after;
        uint32_t flags_after, action_after;
    };
    // The pause tests the value before decrementing it: 0 becomes -1 and stays in state 6, while
    // -1 becomes -2 and returns to state 0. Answer 1 sets flag 0x40, and answer 2 loads the pause
    // with 60.
    const Case cases[] = {
        {"far below home", -100.0f, 1, 5, 0, 0, 0, 5, 0, 5},
        {"asks", 0.0f, 0, 5, 2, 0, 1, 5, 0, 7},
        {"not yet", 0.0f, 0, 5, 1, 0, 0, 5, 0, 7},
        {"yes", 0.0f, 1, 5, 0, 1, 2, 5, 0x40, 7},
        {"no", 0.0f, 1, 5, 0, 2, 6, 60, 0, 7},
        {"no answer yet", 0.0f, 1, 5, 0, 0, 1, 5, 0, 7},
        {"waiting", 0.0f, 6, 0, 0, 0, 6, -1, 0, 7},
        {"waited", 0.0f, 6, -1, 0, 0, 0, -2, 0, 7},
        {"done", 0.0f, 2, 5, 0, 0, 2, 5, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80257640> talk(gives(c.ask));
        Fake<fn::func_802D8D48> dialog;
        Harness h;
        with_active(h, 7, 0, 9);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0x168, 0.0f);
        half(h, obj + 0x1AC, c.state);
        half(h, obj + 0x1AE, c.timer);
        h.rdram.write_words(0x803314A0, {c.answer});
        h.call(func_802BB888, {{obj + 0x1AC, 4}, {obj + 0x14C, 4}, {obj + 0x154, 4}, {obj + 0x190, 4}});
        EXPECT_EQ(half_at(h, obj + 0x1AC), c.state_after);
        EXPECT_EQ(half_at(h, obj + 0x1AE), c.timer_after);
        EXPECT_EQ(h.rdram.word(obj + 0x190), c.flags_after);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.action_after);
        // The timer word was planted as 9, so 0 shows that the change of action restarts it.
        if (c.action_after == 5) {
            EXPECT_EQ(h.rdram.word(obj + 0x154), 0u);
        }
        if (c.state == 0 && c.ask == 2) {
            EXPECT_EQ(talk.calls()[0].a[0], 2u);
            EXPECT_EQ(dialog.calls()[0].a[0], 79u);
        }
        // Either answer ends the talk with argument 0; without an answer this call is not checked.
        if (c.state == 1 && c.answer != 0) {
            EXPECT_EQ(talk.calls()[0].a[0], 0u);
        }
    }
}

// Starting from 60, the calls that see 60 down to 0 make 61 frames still in state 6; the next sees
// -1 and leaves, giving 62.
TEST(Group15_146, HeldStateWaitsSixtyTwoFrames) {
    Fake<fn::func_80257640> talk;
    Harness h;
    with_active(h, 7, 0, 9);
    h.rdram.write_f32(obj + 0xA4, 0.0f);
    half(h, obj + 0x1AC, 6);
    half(h, obj + 0x1AE, 60);
    int frames = 0;
    // The cap of 100 ends the loop if the state never changes, so the count check fails instead of
    // the test hanging.
    while (half_at(h, obj + 0x1AC) == 6 && frames < 100) {
        h.call(func_802BB888, {{obj + 0x1AC, 4}});
        ++frames;
    }
    EXPECT_EQ(frames, 62);
}

// The word at +0x124 selects one path per frame: 0 runs the free behaviour, 1 the held one, and 2
// and 3 both release. The clearing of +0x134, the value at +0xF0 and the two prints happen on all
// of these paths.
TEST(Group15_146, PerFrameByHoldState) {
    for (const int32_t hold : {0, 1, 2, 3}) {
        for (const int32_t variant : {0, 1}) {
            SCOPED_TRACE(hold * 10 + variant);
            Fake<fn::func_802BB798> free_state;
            Fake<fn::func_802A01D8> held_animation;
            Fake<fn::func_8029F120> place;
            Fake<fn::func_802BBA3C> talk_held;
            Fake<fn::func_802BB888> other_held;
            Fake<fn::func_802A0474> release;
            Fake<fn::func_802CA568> print;
            Harness h;
            with_active(h, 4, 0, 0, variant);
            h.rdram.write_words(obj + 0x124, {static_cast<uint32_t>(hold)});
            half(h, obj + 0x1AE, 33);
            // The same value goes into +0x144 and +0x1B2, so the choice of held routine and the
            // value expected at +0xF0 change together.
            half(h, obj + 0x1B2, static_cast<int16_t>(variant));
            h.rdram.write_words(obj + 0x134, {0xFF});
            h.call(func_802BBC0C, {{obj + 0x1AE, 2}, {obj + 0xF0, 4}, {obj + 0x134, 4}});
            EXPECT_EQ(free_state.calls().size(), hold == 0 ? 1u : 0u);
            // Free frames reset this half, the pause countdown of HeldLogic; the other hold values
            // leave the planted 33.
            EXPECT_EQ(half_at(h, obj + 0x1AE), hold == 0 ? 0 : 33);
            if (hold == 1) {
                EXPECT_EQ(held_animation.calls()[0].a[0], 12u);
                EXPECT_EQ(held_animation.calls()[0].a[1], 0u);
                EXPECT_EQ(place.calls()[0].a[0], obj);
                EXPECT_EQ(place.calls()[0].a[1], primary);
            }
            EXPECT_EQ(talk_held.calls().size(), hold == 1 && variant == 1 ? 1u : 0u);
            EXPECT_EQ(other_held.calls().size(), hold == 1 && variant == 0 ? 1u : 0u);
            EXPECT_EQ(release.calls().size(), hold >= 2 ? 1u : 0u);
            EXPECT_EQ(h.rdram.word(obj + 0xF0), variant ? 2u : 0u);
            EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
            ASSERT_EQ(print.calls().size(), 2u);
            EXPECT_EQ(print.calls()[0].a[0], 0x80337878u);
            EXPECT_EQ(print.calls()[0].a[1], 4u);
            EXPECT_EQ(print.calls()[1].a[0], 0x80337884u);
            EXPECT_EQ(print.calls()[1].a[1], static_cast<uint32_t>(hold));
        }
    }
}
