// Airborne action handlers and the flight step.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Fixed places in the emulated memory where the tests plant their data. The handlers get m in a0
// and reach the other four records through pointers that plant_state stores in m, so a test that
// skips plant_state, as FlightStep does, can work with m's own fields alone.
constexpr uint32_t m = 0x80330000;
constexpr uint32_t own = 0x80312000;
constexpr uint32_t body = 0x80314000;
constexpr uint32_t floor_record = 0x80316000;
constexpr uint32_t held = 0x80318000;

// Gives a float's bit pattern, for comparison with a float argument that a fake recorded as a
// plain word.
uint32_t bits(float f) { return f32_to_bits(f); }

// Links the records by storing their addresses in m. It fills in no fields of the records, so each
// test still has to plant the ones its handler reads.
void plant_state(Harness& h) {
    h.rdram.write_words(m + 0x68, {floor_record});
    h.rdram.write_words(m + 0x7C, {held});
    h.rdram.write_words(m + 0x88, {own});
    h.rdram.write_words(m + 0x98, {body});
}

// The cast changes the type but not the bits: 0xFFFF goes in as -1 and lies in memory as 0xFFFF.
void input(Harness& h, uint16_t flags) { half(h, m + 0x02, static_cast<int16_t>(flags)); }
// Both halfwords go in as one word. The state takes the upper half and so lands at 0x18, the timer
// the lower half at 0x1A; state 1 with timer 30 is stored as 0x0001001E.
void state_and_timer(Harness& h, uint16_t state, uint16_t timer) {
    h.rdram.write_words(m + 0x18, {static_cast<uint32_t>(state) << 16 | timer});
}

// The shift drops the low four bits, so 65536 angle units become 4096 steps and neighbouring
// angles share a value. 0x2000 is step 512, an eighth of a turn. The product is worked out in
// double and rounded to float once.
float table_sin(uint16_t a) { return static_cast<float>(std::sin(2 * M_PI * (a >> 4) / 4096.0)); }
// Cosine as a sine read 1024 steps, a quarter turn, further on. The step is not wrapped, which
// does no harm since std::sin accepts angles beyond a full turn.
float table_cos(uint16_t a) { return static_cast<float>(std::sin(2 * M_PI * ((a >> 4) + 1024) / 4096.0)); }

// What the handlers call around the airborne step; action changes give 1.
struct AirFakes {
    // Both forms of the action change also affect the state: the tests below plant state 1 and
    // expect 0 after a change, so an expected state of 0 can be the result of the change and not
    // of the handler.
    Fake<fn::func_80252CF4> change{set_action_as_stated};
    Fake<fn::func_80253178> change_releasing{set_action_as_stated};
    // The step's result picks the handler's branch. In the cases below 0 means still in the air, 1
    // a landing, 2 a wall and 6 the third kind.
    Fake<fn::func_80256B24> step;
    Fake<fn::func_8025163C> requests;
    Fake<fn::func_802509B8> animate;
    Fake<fn::func_8026AA48> control;
    Fake<fn::func_8026A818> control_b;
    Fake<fn::func_80251708> speed;
    Fake<fn::func_8026A12C> third_kind;
    Fake<fn::func_802514AC> landing;
    Fake<fn::func_8031EB00> sound;
    // The frame is what the animation call returns. It matters to a handler that acts on a certain
    // frame, and the other tests leave it at 0.
    AirFakes(uint32_t step_result, uint32_t frame = 0) : step(gives(step_result)), animate(gives(frame)) {}
};

// Every call took m in a0, but the sound requests and the angle of a pair.
void expect_calls_on_m() {
    // Goes through the whole call log, so it belongs after the handler has run. An empty log
    // passes, which is why the tests count the calls they need separately.
    for (const auto& call : call_log()) {
        if (call.callee != fn::func_8031EB00 && call.callee != fn::func_8037A9A8) {
            EXPECT_EQ(call.a[0], m) << call.callee;
        }
    }
}

} // namespace

TEST(Group15_113, FlightStep) {
    struct Case {
        const char* name;
        // The drag is planted as a global constant, the rest as fields of m. The speed and pitch
        // come first as inputs and then as expected results.
        float drag, speed;
        int16_t pitch, pitch_rate, yaw_rate, yaw;
        float speed_after;
        int16_t pitch_after;
    };
    // Pitch change by the new speed: above 16 it is (speed - 32) x 6, above 4 it is (speed - 32) x
    // 10, otherwise -0x400. So 16 gives -160, 16.5 gives -93 and 4.5 gives -275. The clamp rows
    // choose a drag that cancels the pitch's share of the loss, which keeps the speed at 4. In the
    // last row the fraction is cut off after adding to the pitch: -5196 + 1.4 = -5194.6 becomes
    // -5194.
    const Case cases[] = {
        {"16 takes the x10 branch", 0, 16.0f, 0, 7, 0, 0x2000, 16.0f, -160 + 7},
        {"16.5 takes the x6 branch", 0, 16.5f, 0, 0, 0, 0x2000, 16.5f, -93},
        {"a negative truncation goes toward zero", 0, 16.3f, 0, 0, 0, 0x2000, 16.3f, -94},
        {"4 climbs down by 0x400", 0, 4.0f, 0, 0, 0, 0x2000, 4.0f, -0x400},
        {"4.5 takes the x10 branch", 0, 4.5f, 0, 0, 0, -0x4000, 4.5f, -275},
        {"a stall stops at 0", 2.0f, 1.0f, 0, 0, 0, 0, 0.0f, -0x400},
        {"10923 is clamped", -(10923 + 1024) / 8192.0f, 4.0f, 10923 + 1024, 0, 0, 0, 4.0f, 10922},
        {"10922 stays", -(10922 + 1024) / 8192.0f, 4.0f, 10922 + 1024, 0, 0, 0, 4.0f, 10922},
        {"-10923 is clamped", (10923 - 1024) / 8192.0f, 4.0f, -10923 + 1024, 0, 0, 0, 4.0f, -10922},
        // 31.7 - (0.1 + -5196 / 8192) is 0x4200EFE7 (31.7 - 0.1 first gives 0x4200EFE6), and the
        // velocity's cos x speed x sin in this order differs from cos x (speed x sin) by one ulp
        {"the loss and the velocity in their order", 0.1f, 31.7f, -5196, 0, 0, 0x7E96, 32.23427963256836f, -5194},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With both rate updates faked, the rates planted at 0x32 and 0x34 reach the step
        // unchanged.
        Fake<fn::func_8026B004> pitch_rate;
        Fake<fn::func_8026AE5C> yaw_rate;
        Harness h;
        // The step takes its sines from a table in memory, so the table must be in place before
        // the call.
        plant_sine(h);
        h.rdram.write_f32(0x80336C18, c.drag);
        h.rdram.write_f32(m + 0x54, c.speed);
        half(h, m + 0x2C, c.pitch);
        half(h, m + 0x2E, c.yaw);
        half(h, m + 0x32, c.pitch_rate);
        half(h, m + 0x34, c.yaw_rate);
        // Empties the log so that the exact count and the positions checked below belong to this
        // call alone.
        call_log().clear();
        // The two ranges cover what the step writes: the pitch halfword, then 0x18 bytes holding
        // the velocity at 0x48 to 0x50, the speed at 0x54 and the two copies at 0x58 and 0x5C.
        h.args({m}).call(func_8026B17C, {{m + 0x2C, 2}, {m + 0x48, 0x18}});
        ASSERT_EQ(call_log().size(), 2u);
        EXPECT_EQ(call_log()[0].callee, fn::func_8026B004);
        EXPECT_EQ(call_log()[0].a[0], m);
        EXPECT_EQ(call_log()[1].callee, fn::func_8026AE5C);
        EXPECT_EQ(h.rdram.f32(m + 0x54), c.speed_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(m + 0x2C)), c.pitch_after);
        // The velocity is built from the pitch and speed after their update, not the planted ones.
        // As an unsigned halfword a negative pitch counts back from a full turn: -0x400 is 0xFC00,
        // step 4032 of 4096.
        const uint16_t p = static_cast<uint16_t>(c.pitch_after), y = static_cast<uint16_t>(c.yaw);
        const float s = c.speed_after;
        // Exact equality is intended here: the factors must be multiplied in this order, because
        // another grouping can round to a different float.
        EXPECT_EQ(h.rdram.f32(m + 0x48), table_cos(p) * s * table_sin(y));
        EXPECT_EQ(h.rdram.f32(m + 0x4C), s * table_sin(p));
        EXPECT_EQ(h.rdram.f32(m + 0x50), table_cos(p) * s * table_cos(y));
        // The two horizontal components are repeated at 0x58 and 0x5C. Comparing words instead of
        // floats checks them bit for bit.
        EXPECT_EQ(h.rdram.word(m + 0x58), h.rdram.word(m + 0x48));
        EXPECT_EQ(h.rdram.word(m + 0x5C), h.rdram.word(m + 0x50));
    }
    // The speed loss of the pitch and of the turn: 20 - (0.25 + 4096 / 8192) - (1 - cos) / 2.
    Fake<fn::func_8026B004> pitch_rate;
    Fake<fn::func_8026AE5C> yaw_rate;
    Harness h;
    plant_sine(h);
    h.rdram.write_f32(0x80336C18, 0.25f);
    h.rdram.write_f32(m + 0x54, 20.0f);
    // The loss uses the pitch as it was before the step, 4096 / 8192 = 0.5, although the same step
    // then changes the pitch.
    half(h, m + 0x2C, 4096);
    half(h, m + 0x34, -0x2000);
    h.args({m}).call(func_8026B17C, {{m + 0x2C, 2}, {m + 0x48, 0x18}});
    // The turn rate -0x2000 reads as 0xE000, whose cosine is about 0.7071, so the turn costs about
    // 0.146 and the speed ends near 19.104. This loss comes off in a second subtraction; folding
    // it into the first could round differently.
    const float loss = (1.0f - table_cos(0xE000)) * 0.5f;
    EXPECT_EQ(h.rdram.f32(m + 0x54), (20.0f - (0.25f + 4096.0f / 8192.0f)) - loss);
}

TEST(Group15_113, JumpWhileHolding) {
    struct Case {
        const char* name;
        uint32_t status;
        uint16_t input;
        uint32_t held_flags;
        // Tells which form of the action change is expected. fn::count serves as the marker for no
        // change at all.
        fn::Id how;
        uint32_t action;
        bool air_body;
    };
    // The object's bit is tested first and wins over any input. Next, input 0x8000 starts the dive
    // if 0x2000 is missing or the held object has flag 0x10; without 0x8000 the same situations
    // run the air body. Values such as 0xF7 and 0xEF set every low bit except the tested one,
    // which shows that the neighbours don't count.
    const Case cases[] = {
        {"the object's bit 0x08", 0x08, 0xFFFF, 0, fn::func_80253178, 0x0100088C, false},
        {"no 0x2000, dive", 0, 0xDFFF, 0, fn::func_80253178, 0x008008A9, false},
        {"no 0x2000", 0xF7, 0x5FFF, 0, fn::count, 0, true},
        {"held flag 0x10", 0, 0x2000, 0x10, fn::count, 0, true},
        {"held flag 0x10, dive", 0, 0xA000, 0x10, fn::func_80253178, 0x008008A9, false},
        {"carries on", 0, 0xA000, 0xEF, fn::func_80252CF4, 0x830008AB, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AirFakes f(0);
        Fake<fn::func_8026B444> air;
        Harness h;
        plant_state(h);
        input(h, c.input);
        h.rdram.write_words(own + 0x134, {c.status});
        h.rdram.write_words(held + 0x190, {c.held_flags});
        h.sets({reg::v0}).args({m});
        // The 0x14 bytes from 0x0C take in the action word as well as the state and the timer,
        // which an action change touches.
        h.call(func_8026BAB8, {{m + 0x0C, 0x14}});
        expect_calls_on_m();
        const auto& changes = c.how == fn::func_80253178 ? f.change_releasing.calls() : f.change.calls();
        // Adding up both forms catches a change made through the wrong one, since the list picked
        // above would then be empty while the sum is still 1.
        EXPECT_EQ(f.change.calls().size() + f.change_releasing.calls().size(), c.how == fn::count ? 0u : 1u);
        if (c.how != fn::count) {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0].a[1], c.action);
            EXPECT_EQ(changes[0].a[2], 0u);
        }
        // The handler gives 1 when it has changed the action and 0 when it has gone through the
        // air body.
        EXPECT_EQ(h.v0(), c.how == fn::count ? 0u : 1u);
        // Sound request and air body go together: both run when the action stays and neither runs
        // when it changes.
        ASSERT_EQ(air.calls().size(), c.air_body ? 1u : 0u);
        ASSERT_EQ(f.requests.calls().size(), c.air_body ? 1u : 0u);
        if (c.air_body) {
            EXPECT_EQ(f.requests.calls()[0].a[1], 0x04008081u);
            EXPECT_EQ(f.requests.calls()[0].a[2], 0u);
            EXPECT_EQ(air.calls()[0].a[0], m);
            EXPECT_EQ(air.calls()[0].a[1], 0x474u);
            EXPECT_EQ(air.calls()[0].a[2], 65u);
            EXPECT_EQ(air.calls()[0].a[3], 1u);
        }
    }
}

TEST(Group15_113, SpinningJump) {
    // One pass for each result of the step that the handler tells apart, with 0 as the result that
    // needs no reaction.
    for (const uint32_t r : {0u, 1u, 2u, 6u}) {
        SCOPED_TRACE(r);
        AirFakes f(r);
        Harness h;
        plant_state(h);
        h.rdram.write_f32(own + 0x24, 1.5f);
        h.sets({reg::v0}).args({m});
        h.call(func_8026BF40, {{m + 0x0C, 0x14}, {own + 0x24, 4}});
        expect_calls_on_m();
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(f.requests.calls().size(), 1u);
        EXPECT_EQ(f.requests.calls()[0].a[1], 0x04008081u);
        ASSERT_EQ(f.animate.calls().size(), 1u);
        EXPECT_EQ(f.animate.calls()[0].a[1], 74u);
        ASSERT_EQ(f.control.calls().size(), 1u);
        ASSERT_EQ(f.step.calls().size(), 1u);
        EXPECT_EQ(f.step.calls()[0].a[1], 0u);
        // Landing is the one result that changes the action, and here the change carries the
        // argument 1. The handler still returns 0.
        ASSERT_EQ(f.change.calls().size(), r == 1 ? 1u : 0u);
        if (r == 1) {
            EXPECT_EQ(f.change.calls()[0].a[1], 0x20810446u);
            EXPECT_EQ(f.change.calls()[0].a[2], 1u);
        }
        ASSERT_EQ(f.speed.calls().size(), r == 2 ? 1u : 0u);
        if (r == 2) {
            EXPECT_EQ(f.speed.calls()[0].a[1], 0u);
        }
        EXPECT_EQ(f.third_kind.calls().size(), r == 6 ? 1u : 0u);
        // The height is raised by 42, from 1.5 to 43.5, whatever the step returned, even after a
        // landing has changed the action.
        EXPECT_EQ(h.rdram.f32(own + 0x24), 43.5f);
    }
}

TEST(Group15_113, KnockedIntoTheAir) {
    struct Case {
        velkor_func_t* func;
        // What the faked func_8026D33C returns. The last row sets 1 although its handler must not
        // ask, so a stray call would show in the count.
        uint32_t takes_over;
        uint32_t tested, after, animation;
        float speed;
        uint32_t v0;
    };
    const Case cases[] = {
        {func_8026D43C, 1, 0, 0, 0, 0, 1},
        {func_8026D43C, 0, 0x00020463, 0x00020461, 45, 16.0f, 0},
        {func_8026D4B0, 1, 0x00020460, 0x00020460, 2, -16.0f, 0},
    };
    for (const Case& c : cases) {
        // An animation of 0 marks the row in which the other action takes over and nothing more
        // may run.
        SCOPED_TRACE(c.animation);
        Fake<fn::func_8026D33C> take_over(gives(c.takes_over));
        Fake<fn::func_8026A090> request;
        Fake<fn::func_8026D1B0> air;
        Harness h;
        h.sets({reg::v0}).args({m}).call(c.func);
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(take_over.calls().size(), c.func == func_8026D43C ? 1u : 0u);
        const bool runs = c.animation != 0;
        ASSERT_EQ(request.calls().size(), runs ? 1u : 0u);
        ASSERT_EQ(air.calls().size(), runs ? 1u : 0u);
        if (runs) {
            EXPECT_EQ(request.calls()[0].a[0], m);
            EXPECT_EQ(air.calls()[0].a[0], m);
            EXPECT_EQ(air.calls()[0].a[1], c.tested);
            EXPECT_EQ(air.calls()[0].a[2], c.after);
            EXPECT_EQ(air.calls()[0].a[3], c.animation);
            // The speed is the fifth argument, so it is passed on the stack instead of in a0 to a3
            // and is compared by its bits.
            EXPECT_EQ(air.calls()[0].stack[0], bits(c.speed));
        }
    }
}

TEST(Group15_113, BackflipLikeJump) {
    struct Case {
        const char* name;
        uint16_t state;
        uint32_t r, frame, anim_end;
        // Animations expected in order of call. The list is empty for the rows where the step
        // returns something other than 0, since the handler animates just while it stays in the
        // air.
        std::vector<uint32_t> animations;
        bool sound;
        uint32_t entered;
        uint16_t state_after;
        float vy_after;
    };
    // State 0 sets the upward speed to 30 and moves to state 1, state 1 moves to 2 when its
    // animation ends, and state 2 plays the falling animation. The landing row ends in state 0
    // because the action change resets it.
    const std::vector<Case> cases = {
        {"first frame launches", 0, 0, 3, 0, {111}, false, 0, 1, 30.0f},
        {"frame 4 sounds", 1, 0, 4, 0, {111}, true, 0, 1, -2.0f},
        {"the animation ends", 1, 0, 5, 1, {111}, false, 0, 2, -2.0f},
        {"falling", 2, 0, 5, 1, {86}, false, 0, 2, -2.0f},
        {"lands", 1, 1, 5, 1, {}, false, 0x0C000232, 0, -2.0f},
        {"a wall", 1, 2, 5, 0, {}, false, 0, 1, -2.0f},
        {"the third kind", 2, 6, 5, 1, {}, false, 0, 2, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AirFakes f(c.r, c.frame);
        Fake<fn::func_8025097C> ended(gives(c.anim_end));
        Harness h;
        plant_state(h);
        state_and_timer(h, c.state, 0);
        // Starting from -2 shows whether the launch wrote the speed: it reads 30 after state 0 and
        // stays -2 in the later states.
        h.rdram.write_f32(m + 0x4C, -2.0f);
        h.sets({reg::v0}).args({m});
        h.call(func_8026DB54, {{m + 0x0C, 0x14}, {m + 0x4C, 4}});
        expect_calls_on_m();
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(f.requests.calls().size(), 1u);
        EXPECT_EQ(f.requests.calls()[0].a[1], 0x04008081u);
        ASSERT_EQ(f.animate.calls().size(), c.animations.size());
        for (size_t i = 0; i < c.animations.size(); ++i) {
            EXPECT_EQ(f.animate.calls()[i].a[1], c.animations[i]);
        }
        ASSERT_EQ(f.sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(f.sound.calls()[0].a[0], 0x04378081u);
            // The sound call takes an address inside the object as its second argument and has no
            // m in a0, hence its exemption in expect_calls_on_m.
            EXPECT_EQ(f.sound.calls()[0].a[1], own + 0x54);
        }
        ASSERT_EQ(f.change.calls().size(), c.entered ? 1u : 0u);
        ASSERT_EQ(f.landing.calls().size(), c.entered ? 1u : 0u);
        if (c.entered) {
            EXPECT_EQ(f.change.calls()[0].a[1], c.entered);
            EXPECT_EQ(f.change.calls()[0].a[2], 0u);
            EXPECT_EQ(f.landing.calls()[0].a[1], 0x04088081u);
        }
        EXPECT_EQ(f.speed.calls().size(), c.r == 2 ? 1u : 0u);
        EXPECT_EQ(f.third_kind.calls().size(), c.r == 6 ? 1u : 0u);
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        EXPECT_EQ(h.rdram.f32(m + 0x4C), c.vy_after);
    }
}

TEST(Group15_113, BouncingFalls) {
    struct Case {
        const char* name;
        velkor_func_t* func;
        uint32_t status;
        uint16_t state, timer;
        float height, vy, normal_y;
        uint32_t r;
        uint32_t entered, argument;
        fn::Id how;
        uint16_t state_after, timer_after;
        float vy_after;
        uint32_t v0;
    };
    constexpr auto A = func_8026E088;
    constexpr auto B = func_8026E59C;
    constexpr fn::Id plain = fn::func_80252CF4;
    constexpr fn::Id rel = fn::func_80253178;
    // The timer counts up before it is tested: 29 becomes 30 and passes, 30 becomes 31 and, more
    // than 500 above the floor, ends the fall. A bounce needs state 0 and a downward speed, and
    // turns -5 into 2.5. A also wants a floor normal of at least 0.7, while B bounces at 0.1. B's
    // bounce clears the timer, so 5 ends as 0, but A's keeps its count of 1.
    const Case cases[] = {
        {"A: the object's bit 0x08", A, 0x08, 0, 40, 600, -5, 1, 0, 0x010008A1, 1, rel, 0, 0, -5, 1},
        {"A: the 31st frame high up", A, 0, 0, 30, 600.5f, -5, 1, 0, 0x010008A1, 1, plain, 0, 0, -5, 1},
        {"A: the 30th frame", A, 0, 0, 29, 600.5f, -5, 1, 0, 0, 0, plain, 0, 30, -5, 0},
        {"A: 500 up is not high", A, 0, 0, 40, 600.0f, -5, 1, 0, 0, 0, plain, 0, 41, -5, 0},
        {"A: bounce", A, 0, 0, 0, 110, -5, 0.8f, 1, 0, 0, plain, 1, 1, 2.5f, 0},
        {"A: bounce on the least flat floor", A, 0, 0, 0, 110, -5, 0.7f, 1, 0, 0, plain, 1, 1, 2.5f, 0},
        {"A: too steep to bounce", A, 0, 0, 0, 110, -5, 0.69f, 1, 0x00840454, 0, plain, 0, 0, -5, 0},
        {"A: rising lands", A, 0, 0, 0, 110, 0, 0.8f, 1, 0x00840454, 0, plain, 0, 0, 0, 0},
        {"A: second landing", A, 0, 1, 0, 110, -5, 0.8f, 1, 0x00840454, 0, plain, 0, 0, -5, 0},
        {"A: a wall stops rising", A, 0, 1, 0, 110, 5, 0.8f, 2, 0x010208B0, 0, plain, 0, 0, 0, 0},
        {"A: a wall keeps falling", A, 0, 1, 0, 110, -5, 0.8f, 2, 0x010208B0, 0, plain, 0, 0, -5, 0},
        {"A: the third kind", A, 0, 1, 0, 110, -5, 0.8f, 6, 0, 0, plain, 1, 1, -5, 0},
        {"B: the 31st frame high up", B, 0x08, 1, 30, 600.5f, -5, 1, 0, 0x0100088C, 2, plain, 0, 0, -5, 1},
        {"B: 500 up is not high", B, 0, 1, 30, 600.0f, -5, 1, 0, 0, 0, plain, 1, 31, -5, 0},
        {"B: bounce", B, 0, 0, 5, 110, -5, 0.1f, 1, 0, 0, plain, 1, 0, 2.5f, 0},
        {"B: second landing", B, 0, 1, 5, 110, -5, 0.1f, 1, 0x0080045A, 0, plain, 0, 0, -5, 0},
        {"B: rising lands", B, 0, 0, 5, 110, 0, 0.1f, 1, 0x0080045A, 0, plain, 0, 0, 0, 0},
        {"B: a wall", B, 0, 1, 5, 110, 5, 0.1f, 2, 0x010208B0, 0, plain, 0, 0, 0, 0},
        {"B: the third kind", B, 0, 1, 5, 110, 5, 0.1f, 6, 0, 0, plain, 1, 6, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AirFakes f(c.r);
        Fake<fn::func_8024C6C0> put_down;
        // B asks for an angle while in state 0, so the call is faked here too; the pitch it leads
        // to is checked in DivePitchFollowsTheFall.
        Fake<fn::func_8037A9A8> angle(gives(0x1000));
        Harness h;
        plant_state(h);
        h.rdram.write_words(own + 0x134, {c.status});
        // A bit that is already set shows that the wall adds its flag 0x02 to the word, giving
        // 0x42, and does not overwrite it.
        h.rdram.write_words(m + 0x08, {0x40});
        state_and_timer(h, c.state, c.timer);
        h.rdram.write_f32(m + 0x40, c.height);
        // The floor's height. The case heights are measured from it: 600.5 is 500.5 up and counts
        // as high, 600 is exactly 500 up and does not.
        h.rdram.write_f32(m + 0x70, 100.0f);
        h.rdram.write_f32(m + 0x4C, c.vy);
        h.rdram.write_f32(m + 0x54, 12.0f);
        // The limit for A's bounce is read from memory. Planting the same float as in the 0.7 row
        // makes that row an exact tie, which still bounces.
        h.rdram.write_f32(0x80336C50, 0.7f);
        h.rdram.write_f32(floor_record + 0x20, c.normal_y);
        h.sets({reg::v0}).args({m});
        h.call(c.func, {{m + 0x08, 4}, {m + 0x0C, 0x14}, {m + 0x4C, 4}, {own + 0x1A, 2}});
        expect_calls_on_m();
        EXPECT_EQ(h.v0(), c.v0);
        const auto& changes = c.how == rel ? f.change_releasing.calls() : f.change.calls();
        ASSERT_EQ(f.change.calls().size() + f.change_releasing.calls().size(), c.entered ? 1u : 0u);
        if (c.entered) {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0].a[1], c.entered);
            EXPECT_EQ(changes[0].a[2], c.argument);
        }
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        EXPECT_EQ(h.rdram.half(m + 0x1A), c.timer_after);
        EXPECT_EQ(h.rdram.f32(m + 0x4C), c.vy_after);
        // A return of 1 means the action changed before the step, so the step must not have run
        // and the checks that depend on it are skipped.
        if (c.v0) {
            EXPECT_TRUE(f.step.calls().empty());
            continue;
        }
        ASSERT_EQ(f.step.calls().size(), 1u);
        EXPECT_EQ(f.control_b.calls().size(), c.func == A ? 1u : 0u);
        EXPECT_EQ(f.control.calls().size(), c.func == A ? 0u : 1u);
        // Result 1 makes the landing call on a bounce as well as on a real landing.
        EXPECT_EQ(f.landing.calls().size(), c.r == 1 ? 1u : 0u);
        EXPECT_EQ(f.third_kind.calls().size(), c.r == 6 ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(m + 0x08), c.r == 2 ? 0x42u : 0x40u);
        // A wall makes A put down what it holds; B has no such call.
        EXPECT_EQ(put_down.calls().size(), c.func == A && c.r == 2 ? 1u : 0u);
        if (c.func == A) {
            ASSERT_FALSE(f.animate.calls().empty());
            // Looks at the last animation call because A may have made others before it.
            EXPECT_EQ(f.animate.calls().back().a[1], 69u);
        }
    }
}

TEST(Group15_113, DivePitchFollowsTheFall) {
    struct Case {
        uint16_t state, timer;
        uint32_t angle;
        int16_t pitch;
        bool starts;
    };
    // The angle is cut to a signed halfword, so 0x00010800 counts as 0x0800, and then limited to
    // 0x1800 upward; -0x1000 passes through. Sound and animation start only with state and timer
    // both 0, and in state 1 the planted pitch 0x0777 is left alone.
    for (const Case c : {Case{0, 0, 0x1000, 0x1000, true}, Case{0, 3, 0x1800, 0x1800, false},
                         Case{0, 3, 0x1801, 0x1800, false}, Case{0, 3, 0xFFFFF000, -0x1000, false},
                         Case{0, 3, 0x00010800, 0x0800, false}, // the angle is a halfword
                         Case{1, 0, 0x1000, 0x0777, false}}) {
        SCOPED_TRACE(c.angle);
        AirFakes f(0);
        Fake<fn::func_8037A9A8> angle(gives(c.angle));
        Harness h;
        plant_state(h);
        state_and_timer(h, c.state, c.timer);
        half(h, own + 0x1A, 0x0777);
        h.rdram.write_f32(m + 0x54, 12.0f);
        h.rdram.write_f32(m + 0x4C, -3.0f);
        h.args({m}).call(func_8026E59C, {{m + 0x1A, 2}, {own + 0x1A, 2}});
        ASSERT_EQ(angle.calls().size(), c.state == 0 ? 1u : 0u);
        if (c.state == 0) {
            EXPECT_EQ(angle.calls()[0].f12, 12.0f);
            // The fall speed is passed with its sign turned, 3 for -3, so a steeper fall gives a
            // larger angle.
            EXPECT_EQ(angle.calls()[0].f14, 3.0f);
        }
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(own + 0x1A)), c.pitch);
        ASSERT_EQ(f.requests.calls().size(), c.starts ? 1u : 0u);
        ASSERT_EQ(f.animate.calls().size(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(f.requests.calls()[0].a[1], 0x04008081u);
            EXPECT_EQ(f.requests.calls()[0].a[2], 0x24038081u);
            EXPECT_EQ(f.animate.calls()[0].a[1], 140u);
        }
    }
}

TEST(Group15_113, GroundPoundLikeFall) {
    struct Case {
        const char* name;
        uint16_t state;
        int16_t frame;
        uint32_t r, lands_elsewhere;
        bool marks_body, sets_flag, enters;
    };
    // The flag is set for frames 0 to 7. Frame 8 and frame -1 mark the two ends of that range, and
    // -1 shows that the frame is a signed value with a lower limit.
    const Case cases[] = {
        {"first frame", 0, 0, 0, 0, true, true, false},
        {"frame 7", 1, 7, 0, 0, false, true, false},
        {"frame 8", 1, 8, 0, 0, false, false, false},
        {"frame -1", 1, -1, 0, 0, false, false, false},
        {"lands", 1, 9, 1, 0, false, false, true},
        {"lands elsewhere", 1, 9, 1, 1, false, false, false},
        {"a wall", 1, 9, 2, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AirFakes f(c.r);
        Fake<fn::func_80251120> sound;
        Fake<fn::func_8026A598> elsewhere(gives(c.lands_elsewhere));
        Harness h;
        plant_state(h);
        state_and_timer(h, c.state, 0);
        h.rdram.write_words(m + 0x04, {0x11});
        half(h, own + 0x38, 12);
        half(h, own + 0x40, c.frame);
        h.rdram.write(body + 0x0B, {0x05});
        h.sets({reg::v0}).args({m});
        h.call(func_8026E810, {{m + 0x04, 4}, {m + 0x0C, 0x14}, {own + 0x38, 2}, {body + 0x0B, 1}});
        expect_calls_on_m();
        EXPECT_EQ(h.v0(), 0u);
        const bool first = c.state == 0;
        ASSERT_EQ(sound.calls().size(), first ? 1u : 0u);
        ASSERT_EQ(f.animate.calls().size(), first ? 1u : 0u);
        if (first) {
            EXPECT_EQ(sound.calls()[0].a[1], 0x241F8081u);
            EXPECT_EQ(sound.calls()[0].a[2], 0x10000u);
            EXPECT_EQ(f.animate.calls()[0].a[1], 79u);
        }
        EXPECT_EQ(h.rdram.half(own + 0x38), first ? 0xFFFFu : 12u);
        // The byte is replaced, not combined: 134 joined with the old 5 would read 135. It happens
        // in state 0 only, so frame 7 in state 1 leaves the 5.
        EXPECT_EQ(h.rdram.byte(body + 0x0B), c.marks_body ? 134u : 5u);
        EXPECT_EQ(h.rdram.word(m + 0x04), c.sets_flag ? 0x00200011u : 0x11u);
        ASSERT_EQ(elsewhere.calls().size(), c.r == 1 ? 1u : 0u);
        if (c.r == 1) {
            // On landing func_8026A598 is asked first, and the handler changes the action itself
            // only if the answer is 0.
            EXPECT_EQ(elsewhere.calls()[0].a[1], 0x00020460u);
        }
        ASSERT_EQ(f.change.calls().size(), c.enters ? 1u : 0u);
        if (c.enters) {
            EXPECT_EQ(f.change.calls()[0].a[1], 0x04000471u);
            EXPECT_EQ(f.change.calls()[0].a[2], 0u);
        }
        EXPECT_EQ(f.speed.calls().size(), c.r == 2 ? 1u : 0u);
        // State 0 moves on to 1 at once. It reads 0 again only where the handler's own action
        // change has reset it.
        EXPECT_EQ(h.rdram.half(m + 0x18), c.enters ? 0u : 1u);
    }
}

TEST(Group15_113, PreCheck) {
    struct Case {
        const char* name;
        float height;
        uint16_t input;
        int16_t floor_kind;
        uint32_t action;
        fn::Id how;
        uint32_t entered;
        // A row that leaves this out gets 200.
        int16_t reference = 200;
    };
    // The order is level, input 0x40, then floor; the first row and the 0x40 row plant the later
    // triggers as well to prove it. The limit lies 100 below the reference: 200 gives 100, where
    // 99.5 is below and 100 is not. A reference of -200 gives -300, so the halfword has to be read
    // as signed.
    const Case cases[] = {
        {"below the reference level", 99.5f, 0x40, 56, 0x01000000, fn::func_80253488, 0},
        {"at the reference level", 100.0f, 0, 0, 0, fn::count, 0},
        {"input 0x40", 100.0f, 0x40, 56, 0x01000000, fn::func_80253178, 0x00020339},
        {"floor 56 with bit 0x01000000", 100.0f, 0xFFBF, 56, 0x01000000, fn::func_80253178, 0x1008089C},
        {"floor 56 without it", 100.0f, 0, 56, 0xFEFFFFFF, fn::count, 0},
        {"floor 57", 100.0f, 0, 57, 0x01000000, fn::count, 0},
        {"a negative reference level", -250.0f, 0, 0, 0, fn::count, 0, -200},
        {"below a negative reference level", -300.5f, 0, 0, 0, fn::func_80253488, 0, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80253488> drown(gives(1));
        // Unlike the fakes in AirFakes, this one just answers 1, so m's action word stays as
        // planted.
        Fake<fn::func_80253178> change_releasing(gives(1));
        Harness h;
        plant_state(h);
        input(h, c.input);
        h.rdram.write_words(m + 0x0C, {c.action});
        half(h, floor_record, c.floor_kind);
        half(h, m + 0x76, c.reference);
        h.rdram.write_f32(m + 0x40, c.height);
        h.rdram.write_f32(m + 0xC0, 3.0f);
        h.sets({reg::v0}).args({m}).call(func_8026FA18, {{m + 0xC0, 4}});
        expect_calls_on_m();
        EXPECT_EQ(drown.calls().size(), c.how == fn::func_80253488 ? 1u : 0u);
        ASSERT_EQ(change_releasing.calls().size(), c.how == fn::func_80253178 ? 1u : 0u);
        if (c.how == fn::func_80253178) {
            EXPECT_EQ(change_releasing.calls()[0].a[1], c.entered);
            EXPECT_EQ(change_releasing.calls()[0].a[2], 0u);
        }
        EXPECT_EQ(h.v0(), c.how == fn::count ? 0u : 1u);
        // The value at 0xC0 is cleared only when no check has fired. A check that fires returns
        // first and leaves the 3.
        EXPECT_EQ(h.rdram.f32(m + 0xC0), c.how == fn::count ? 0.0f : 3.0f);
    }
}
