// Action group 0x0C0: movement routines and handlers 0x300022D1-0x300022D6.
#include "object_lists.h"

#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Base address that nearly all the routines below take as their first argument. Its fields are
// written as offsets from it: +0x02 input, +0x18 state, +0x1A timer, +0x2C pitch, +0x40 height,
// +0x54 speed, +0x76 surface height, +0x7C held object.
constexpr uint32_t m = 0x8033B170;
const uint32_t pelbo = object_at(0);
const uint32_t held = object_at(1);
constexpr uint32_t stick = 0x80300000;
constexpr uint32_t body = 0x80300100;
constexpr uint32_t strength = 0x8032DD34;
constexpr uint32_t phase = 0x8033B340;
// Amount added to the 16-bit phase on an update. The value 0 is how the oscillation is switched
// off, so the tests check it apart from the phase.
constexpr uint32_t step = 0x8033B342;
constexpr uint32_t amplitude = 0x8033B344;


// Plants the fields shared by the handler tests. The pointers at +0x88, +0x98 and +0x9C must be in
// place before the call, since the routines reach pelbo, body and stick through them. The default
// strength of 160 is also the level that some handlers reset to, so a test that wants to see a
// reset has to pass another value, such as 200.
void setup(Harness& h, uint16_t input, uint16_t timer, int16_t s = 160) {
    h.rdram.plant_table<uint16_t>(m + 0x02, {input});
    // Two halfwords in a row: the state at +0x18 becomes 0 and the timer lands at +0x1A. A test
    // that needs another state writes +0x18 again after setup.
    h.rdram.plant_table<uint16_t>(m + 0x18, {0, timer});
    h.rdram.write_words(m + 0x88, {pelbo});
    h.rdram.write_words(m + 0x98, {body, stick});
    write_s16(h, strength, s);
}


} // namespace

// The start routine and the update routine run on one harness, because the update reads the step
// and amplitude that the start left in memory. Reordering the blocks would change the values that
// the later ones begin with.
TEST(Group13_114, OscillationStartAndSteps) {
    Harness h;
    plant_sine_table(h);
    write_s16(h, m + 0x2C, 512);
    // The pair gives an address and a byte length. Eight bytes from phase take in the 16-bit phase
    // and step and the 32-bit float amplitude.
    h.args({m}).call(func_802715EC, {{phase, 8}});
    EXPECT_EQ(h.rdram.half(phase), 0u);
    EXPECT_EQ(h.rdram.half(step), 0x800u);
    EXPECT_EQ(h.rdram.f32(amplitude), 22.0f);

    h.rdram.write_words(m + 0x88, {pelbo});
    h.rdram.write_f32(m + 0x40, 0);
    write_s16(h, m + 0x76, 80); // y 0 > 80 - 85
    h.rdram.write_f32(pelbo + 0x24, 100);
    // The update adds the step first and takes the sine of the new phase: 0 + 0x800 is 11.25
    // degrees of a 65536-unit turn, so the height becomes 100 + 22 * 0.195, about 104.29. Using
    // the old phase would leave it at 100.
    h.args({m}).call(func_8027163C, {{phase, 4}, {pelbo + 0x24, 4}});
    EXPECT_EQ(h.rdram.half(phase), 0x800u);
    EXPECT_NEAR(h.rdram.f32(pelbo + 0x24), 100 + 22 * std::sin(0x800 * 2 * M_PI / 65536), 1e-4);
    // Passing 0x7FFF turns the phase negative: the step is cleared and nothing added.
    write_s16(h, phase, 0x7800);
    h.rdram.write_f32(pelbo + 0x24, 100);
    // 0x7800 + 0x800 = 0x8000, which is negative as a signed halfword. The new phase is still
    // stored. The list has no entry for pelbo + 0x24, in line with the height staying at 100.
    h.args({m}).call(func_8027163C, {{phase, 4}});
    EXPECT_EQ(h.rdram.half(phase), 0x8000u);
    EXPECT_EQ(h.rdram.half(step), 0u);
    EXPECT_EQ(h.rdram.f32(pelbo + 0x24), 100.0f);
    // Off, below the surface, or pitched down: only the step is cleared.
    for (const auto& [y, pitch] : {std::pair{-5.0f, 0}, {0.0f, -1}}) {
        // Both values are put back for each pass, since the routine clears the step. The height
        // limit is strict: with 80 still at +0x76 the bound is 80 - 85 = -5, and a y of exactly -5
        // already counts as off.
        write_s16(h, phase, 0);
        write_s16(h, step, 0x800);
        h.rdram.write_f32(m + 0x40, y);
        write_s16(h, m + 0x2C, static_cast<int16_t>(pitch));
        h.args({m}).call(func_8027163C, {{step, 2}});
        EXPECT_EQ(h.rdram.half(step), 0u);
        EXPECT_EQ(h.rdram.half(phase), 0u);
    }
    // A level pitch (0) and a phase landing on 0 keep the oscillation going.
    write_s16(h, phase, static_cast<int16_t>(0xF800));
    // 0xF800 + 0x800 wraps round to 0. That is not negative, so the step survives, and the sine of
    // 0 adds nothing, which is why the height can be compared exactly with 100.
    write_s16(h, step, 0x800);
    h.rdram.write_f32(m + 0x40, 0);
    write_s16(h, m + 0x2C, 0);
    h.rdram.write_f32(pelbo + 0x24, 100);
    h.args({m}).call(func_8027163C, {{phase, 4}, {pelbo + 0x24, 4}});
    EXPECT_EQ(h.rdram.half(phase), 0u);
    EXPECT_EQ(h.rdram.half(step), 0x800u);
    EXPECT_EQ(h.rdram.f32(pelbo + 0x24), 100.0f);
}

// Covers the shared movement routine with its callees faked, so that r, the answer of
// func_80270918, alone picks the pitch rule. Strength is the second argument divided by 10 and
// handed to func_80270C94.
TEST(Group13_114, MovementStep) {
    struct Case {
        // Just the low 16 bits count: 0x1012C has 0x012C = 300 in them and gives 30, the same as a
        // plain 300.
        uint32_t k;
        // Answer 1 holds a downward pitch to the negated limit, so -0x3000 with limit 0x2000
        // becomes -0x2000. Answer 2 takes off 0x100 while the pitch is above -0x3000. Answer 4
        // moves the pitch 0x200 further from level, up when positive and down when zero or
        // negative, and stops at 0x3F00 either way.
        uint32_t r;
        int16_t pitch;
        // With answer 4 the pitch moves if the stick value is zero, and -0.0f must count as zero
        // too. A value of 1 leaves the pitch at 0x100.
        float stick_y;
        uint32_t limit;
        int16_t after;
        float strength;
    };
    // Rows sit on both sides of each bound. For answer 2, -0x2FFF still drops to -0x30FF while
    // -0x3000 stays. For answer 4, 0x3C00 reaches 0x3E00 uncapped, 0x3D00 lands exactly on 0x3F00,
    // and 0x3E00 would reach 0x4000 and is held at 0x3F00.
    const Case cases[] = {
        {300, 1, -0x3000, 0, 0x2000, -0x2000, 30},  {0x1012C, 1, 0, 0, 0x2000, 0, 30},
        {160, 2, -0x2FFF, 0, 0, -0x30FF, 16},       {160, 2, -0x3000, 0, 0, -0x3000, 16},
        {160, 4, 0x3E00, 0, 0, 0x3F00, 16},         {160, 4, 0x3D00, -0.0f, 0, 0x3F00, 16},
        {160, 4, 0x3C00, 0, 0, 0x3E00, 16},         {160, 4, 0, 0, 0, -512, 16},
        {160, 4, -0x3E00, 0, 0, -0x3F00, 16},       {160, 4, 0x100, 1, 0, 0x100, 16},
        {160, 4, 0x3D01, 0, 0, 0x3F00, 16}, // 0x3F01 is capped
    };
    for (const Case& c : cases) {
        // The fakes are made anew for each case, so calls()[0] is the first call of this case and
        // not one left from an earlier row.
        Fake<fn::func_80270E40> turn;
        Fake<fn::func_80270FD8> tilt;
        Fake<fn::func_80270C94> forward;
        Fake<fn::func_80270918> walls([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.r); });
        Fake<fn::func_80252000> limit([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.limit); });
        Fake<fn::func_80270A74> after;
        Fake<fn::func_8037A860> ease([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x123); });
        Fake<fn::func_8027163C> oscillation;
        Fake<fn::func_80270110> end;
        Harness h;
        setup(h, 0, 0);
        write_s16(h, m + 0x2C, c.pitch);
        h.rdram.write_f32(stick + 8, c.stick_y);
        write_s16(h, body + 0x12, 700);
        h.args({m, c.k}).call(func_80271704, {{m + 0x2C, 2}, {body + 0x12, 2}});
        // The float follows an integer argument, so it arrives as raw bits in a1 and has to be
        // compared as bits.
        EXPECT_EQ(forward.calls()[0].a[1], f32_to_bits(c.strength)) << c.k;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(m + 0x2C)), c.after) << c.r << " " << c.pitch;
        if (c.r == 1) {
            // The limit is asked for with -0x8000, sign-extended to fill the 32-bit register.
            EXPECT_EQ(limit.calls()[0].a[1], 0xFFFF8000u);
        }
        // The value at body + 0x12 is eased towards 0 with 512 for both steps, and whatever the
        // helper answers is stored back. The odd answer 0x123 proves that the store uses the
        // result.
        EXPECT_EQ(ease.calls()[0].a, (std::array<uint32_t, 4>{700, 0, 512, 512}));
        EXPECT_EQ(h.rdram.half(body + 0x12), 0x123u);
        EXPECT_EQ(end.calls()[0].a[1], 1024u);
        // func_80270110 must come last, after the pitch and the body angle have been settled.
        EXPECT_EQ(callees().back(), fn::func_80270110);
    }
}

// Two small routines shared by the handlers. The first plays a sound by the frame number at pelbo
// + 0x40; the second decides whether the update ends with an exit at the surface and, if so, sets
// the action itself.
TEST(Group13_114, FrameSoundAndExitTest) {
    // Frames 0 and 12 give one sound each, and a frame between them, 6, gives none.
    for (const auto& [frame, sounds] : {std::pair<int16_t, size_t>{0, 1}, {12, 1}, {6, 0}}) {
        Fake<fn::func_8031EB00> sound;
        Harness h;
        setup(h, 0, 0);
        write_s16(h, pelbo + 0x40, frame);
        h.args({m}).call(func_80271918);
        ASSERT_EQ(sound.calls().size(), sounds);
        if (sounds != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x04348081u);
            EXPECT_EQ(sound.calls()[0].a[1], pelbo + 0x54);
        }
    }
    struct Case {
        uint16_t input;
        float y;
        int16_t pitch;
        float stick_y;
        uint32_t held_object;
        // Zero means that no exit is expected.
        uint32_t action;
    };
    // Surface height 100: h = trunc(y + 1.5) must reach 20.
    const Case cases[] = {{2, 18.5f, 0, -61, 0, 0x01000889}, {2, 18.5f, 0, -61, held, 0x010008A3}, {2, 18.4f, 0, -61, 0, 0},
                          {0, 50, 0, -61, 0, 0},            {2, 50, -1, -61, 0, 0},                {2, 50, 0, -60, 0, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_8037897C> clear;
        Fake<fn::func_80252CF4> set_action(one);
        Harness h;
        setup(h, c.input, 0);
        h.rdram.write_f32(m + 0x40, c.y);
        write_s16(h, m + 0x2C, c.pitch);
        write_s16(h, m + 0x76, 100);
        h.rdram.write_f32(stick + 8, c.stick_y);
        h.rdram.write_words(m + 0x7C, {c.held_object});
        h.sets({reg::v0}).args({m}).call(func_8027197C, {{m + 0x4C, 4}});
        EXPECT_EQ(h.v0(), c.action != 0 ? 1u : 0u) << c.y << " " << c.stick_y;
        if (c.action == 0) {
            // A refused exit makes no calls at all, so the caller can carry on with its normal
            // step as if the test had not run.
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        EXPECT_EQ(clear.calls()[0].a, (std::array<uint32_t, 4>{m + 0x32, 0, 0, 0}));
        // The upward value is a constant, independent of the height and stick values in the two
        // accepted rows.
        EXPECT_EQ(h.rdram.f32(m + 0x4C), 62.0f);
        EXPECT_EQ(a3(set_action.calls()[0]), (std::array<uint32_t, 3>{m, c.action, 0}));
    }
}

// The exits come before the timer is advanced, so a row that leaves keeps its timer: 15 stays 15.
// A row that moves counts up by one, may reset the strength, lowers the speed from 10 to 9.75 and
// then calls the movement routine.
TEST(Group13_114, Handler300022D1) {
    struct Case {
        uint32_t flags;
        uint16_t input, timer;
        int16_t s;
        uint32_t surface;
        std::vector<uint32_t> actions;
        int16_t s_after;
        uint16_t timer_after;
    };
    // Input bit 0x80 takes effect from timer 7 on; at 6 the handler just moves. At exactly 7 it
    // also adds 10 to a strength below 280, with no cap afterwards: 275 becomes 285, while 280
    // stays. At 8 the action still changes but the bonus is gone. Without the button, a strength
    // of 200 is back at 160 by timer 9.
    const Case cases[] = {
        {4, 0, 0, 160, 0, {0x42F4}, 160, 0},           {0, 0x2000, 0, 160, 0, {0x300024E1}, 160, 0},
        {0, 0, 15, 160, 0, {0x300022C2}, 160, 15},     {0, 0, 3, 160, 1, {}, 160, 3},
        {0, 0x80, 7, 275, 0, {0x300024D0}, 285, 7},    {0, 0x80, 7, 280, 0, {0x300024D0}, 280, 7},
        {0, 0x80, 8, 200, 0, {0x300024D0}, 200, 8},    {0, 0x80, 6, 200, 0, {}, 200, 7},
        {0, 0, 9, 200, 0, {}, 160, 10},
        {0, 0, 14, 200, 0, {}, 160, 15}, // 14 is not yet past 14
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_8027197C> surface([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.surface); });
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80271704> move;
        Harness h;
        setup(h, c.input, c.timer, c.s);
        h.rdram.write_words(m + 0x04, {c.flags});
        h.rdram.write_f32(m + 0x54, 10);
        h.sets({reg::v0}).args({m}).call(func_80271D04, {{m + 0x1A, 2}, {m + 0x54, 4}, {strength, 2}});
        EXPECT_EQ(actions_set(set_action), c.actions);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(strength)), c.s_after);
        EXPECT_EQ(h.rdram.half(m + 0x1A), c.timer_after);
        // A nonzero answer from the surface test also ends the update with 1. No action shows up
        // in that row because the real routine sets its own and the fake sets none.
        const bool moved = c.actions.empty() && c.surface == 0;
        EXPECT_EQ(h.v0(), moved ? 0u : 1u);
        ASSERT_EQ(move.calls().size(), moved ? 1u : 0u);
        if (moved) {
            // The movement routine gets the strength as it is after the reset, so the reset has to
            // come first.
            EXPECT_EQ(move.calls()[0].a[1], static_cast<uint32_t>(c.s_after));
            EXPECT_EQ(animation.calls()[0].a[1], 171u);
            EXPECT_EQ(h.rdram.f32(m + 0x54), 9.75f);
        }
        if (!set_action.calls().empty()) {
            EXPECT_EQ(set_action.calls()[0].a[2], c.actions[0] == 0x42F4 || c.actions[0] == 0x300024D0 ? 1u : 0u);
        }
    }
}

// Two handlers that keep going while input bit 0x80 is held and leave when it is let go. They
// share the easing of the speed but differ in their animation, their target actions and their
// treatment of the strength.
TEST(Group13_114, GlidingHandlers) {
    struct Case {
        velkor_func_t* handler;
        uint16_t input, timer;
        // What the faked easing answers. Below 14 the handler plays its animation and the frame
        // sound; at exactly 14.0 it plays neither.
        float eased;
        int16_t s;
        std::vector<uint32_t> actions;
        uint32_t animation;
        int16_t s_after;
    };
    // Letting go at timer 0 earns 10 more strength, 200 to 210; at timer 1 it does not. While
    // gliding, func_80271EB4 writes the strength back to 160, but func_802723F0 leaves 200 in
    // memory even though it also moves with 160. Input bit 13 wins although 0x80 is still held.
    const Case cases[] = {
        {func_80271EB4, 0x80, 5, 13.9f, 200, {}, 172, 160},
        {func_80271EB4, 0x80, 5, 14.0f, 200, {}, 0, 160},
        {func_80271EB4, 0x00, 0, 0, 200, {0x300024D1}, 0, 210},
        {func_80271EB4, 0x00, 1, 0, 200, {0x300024D1}, 0, 200},
        {func_802723F0, 0x80, 5, 13, 200, {}, 161, 200},
        {func_802723F0, 0x00, 5, 13, 200, {0x300024D4}, 0, 200},
        {func_80271EB4, 0x2080, 5, 0, 200, {0x300024E1}, 0, 200},
        {func_802723F0, 0x2080, 5, 0, 200, {0x300024E0}, 0, 200},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_8037A8B4> ease([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.eased); });
        Fake<fn::func_80271918> sound;
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80271704> move;
        Harness h;
        setup(h, c.input, c.timer, c.s);
        h.rdram.write_words(m + 0x04, {0});
        h.rdram.write_words(pelbo + 0x134, {0});
        h.rdram.write_f32(m + 0x54, 20);
        h.sets({reg::v0}).args({m}).call(c.handler, {{m + 0x1A, 2}, {m + 0x54, 4}, {strength, 2}});
        EXPECT_EQ(actions_set(set_action), c.actions);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(strength)), c.s_after);
        if (!c.actions.empty()) {
            EXPECT_EQ(h.v0(), 1u);
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        // The first two floats travel in f12 and f14, the other two as raw bits in a2 and a3,
        // hence the two kinds of comparison.
        EXPECT_EQ(ease.calls()[0].f12, 20.0f);
        EXPECT_EQ(ease.calls()[0].f14, 12.0f);
        EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(0.1f));
        EXPECT_EQ(ease.calls()[0].a[3], f32_to_bits(0.15f));
        EXPECT_EQ(h.rdram.f32(m + 0x54), c.eased);
        EXPECT_EQ(sound.calls().size(), c.animation != 0 ? 1u : 0u);
        if (c.animation != 0) {
            EXPECT_EQ(animation.calls()[0].a[1], c.animation);
        }
        EXPECT_EQ(move.calls()[0].a[1], 160u);
        if (c.handler == func_80271EB4) {
            // The timer is set to 1, not counted up: it goes from 5 to 1. That closes the chance
            // of the strength bonus, which needs timer 0.
            EXPECT_EQ(h.rdram.half(m + 0x1A), 1u);
        }
    }
}

// In the row notes T is the timer after its increment. The flag and object exits come before the
// increment and keep the timer; T = 17, input bit 13 and the surface test come after it.
TEST(Group13_114, Handler300022D3) {
    struct Case {
        uint32_t flags, interaction;
        uint16_t input, timer, state;
        uint32_t surface;
        // The callee expected first in the log, which shows which check won. For rows that move it
        // is the surface test, as nothing before it makes a call.
        std::vector<fn::Id> first;
        uint16_t timer_after, state_after;
        float speed_after;
        bool moved, started;
    };
    // Speed gains 0.5 while T is below 6 and 1.5 at T = 9. Pressing 0x0002 from T = 2 to T = 5
    // stores state 1, a request for another round. At T = 9 that request is used up: timer 8
    // becomes 9, the speed goes from 10 to 11.5, and the timer and state return to 1 and 0. The
    // start sound and oscillation then run as they do at T = 1.
    const Case cases[] = {
        {4, 8, 0, 0, 0, 0, {fn::func_80252CF4}, 0, 0, 10, false, false},
        {0, 8, 0, 0, 0, 0, {fn::func_80253178}, 0, 0, 10, false, false},
        {0, 0, 0x2000, 16, 0, 0, {fn::func_80252CF4}, 17, 0, 10, false, false},  // T = 17 first
        {0, 0, 0x2000, 3, 0, 0, {fn::func_80252CF4}, 4, 0, 10, false, false},
        {0, 0, 0, 3, 0, 1, {fn::func_8027197C}, 4, 0, 10, false, false},
        {0, 0, 0x0002, 3, 0, 0, {fn::func_8027197C}, 4, 1, 10.5f, true, false},
        {0, 0, 0, 8, 1, 0, {fn::func_8027197C}, 1, 0, 11.5f, true, true},
        {0, 0, 0, 0, 0, 0, {fn::func_8027197C}, 1, 0, 10.5f, true, true},
        {0, 0, 0, 6, 0, 0, {fn::func_8027197C}, 7, 0, 10, true, false},
        {0, 0, 0, 5, 0, 0, {fn::func_8027197C}, 6, 0, 10, true, false},     // T = 6: no +0.5
        {0, 0, 0, 7, 0, 0, {fn::func_8027197C}, 8, 0, 10, true, false},     // T = 8: no +1.5
        {0, 0, 0x0002, 1, 0, 0, {fn::func_8027197C}, 2, 1, 10.5f, true, false}, // T = 2 takes the button
        {0, 0, 0x0002, 5, 0, 0, {fn::func_8027197C}, 6, 0, 10, true, false},    // T = 6 does not
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_80253178> put_down(one);
        Fake<fn::func_8027197C> surface([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.surface); });
        Fake<fn::func_80250C7C> frame;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802715EC> oscillate;
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80271704> move;
        Harness h;
        setup(h, c.input, c.timer);
        // Replaces just the state halfword, so the timer written by setup at +0x1A stays.
        h.rdram.plant_table<uint16_t>(m + 0x18, {c.state});
        h.rdram.write_words(m + 0x04, {c.flags});
        h.rdram.write_words(pelbo + 0x134, {c.interaction});
        h.rdram.write_f32(m + 0x54, 10);
        h.sets({reg::v0}).args({m}).call(func_8027202C, {{m + 0x18, 4}, {m + 0x54, 4}});
        EXPECT_EQ(callees()[0], c.first[0]);
        EXPECT_EQ(h.rdram.half(m + 0x1A), c.timer_after) << c.timer;
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        EXPECT_EQ(h.rdram.f32(m + 0x54), c.speed_after) << c.timer;
        EXPECT_EQ(h.v0(), c.moved ? 0u : 1u);
        EXPECT_EQ(move.calls().size(), c.moved ? 1u : 0u);
        EXPECT_EQ(oscillate.calls().size(), c.started ? 1u : 0u);
        EXPECT_EQ(sound.calls().size(), c.started ? 1u : 0u);
        ASSERT_EQ(frame.calls().size(), c.timer == 8 && c.state == 1 ? 1u : 0u);
        if (!frame.calls().empty()) { // back to frame 0
            EXPECT_EQ(frame.calls()[0].a[0], m);
            EXPECT_EQ(frame.calls()[0].a[1], 0u);
        }
        if (c.moved) {
            EXPECT_EQ(animation.calls()[0].a[1], 159u);
            EXPECT_EQ(move.calls()[0].a[1], 160u);
        }
        if (c.timer == 16) {
            // The row with timer 16 also has input bit 13 set, so this action shows that the
            // timeout is tested before the button.
            EXPECT_EQ(set_action.calls()[0].a[1], 0x300024D5u);
        }
    }
}

// The first exits of the six handlers: flag bit 0x4 where tested, then the object bit 0x8
// where tested, both before input bit 13.
TEST(Group13_114, HandlerFlagAndObjectExits) {
    struct Case {
        velkor_func_t* handler;
        uint32_t flags, interaction;
        fn::Id callee;
        uint32_t action, argument;
    };
    // Where both bits are set, the callee tells which is tested first. Handlers that share an exit
    // still differ in detail: two go to 0x42F4 with argument 1, three to 0x42F5 with argument 0.
    // func_80272548 gets flag 4 as well but goes straight to the object exit.
    const Case cases[] = {
        {func_80271D04, 4, 8, fn::func_80252CF4, 0x42F4, 1},     {func_80271EB4, 4, 8, fn::func_80252CF4, 0x42F4, 1},
        {func_8027202C, 4, 8, fn::func_80252CF4, 0x42F5, 0},     {func_8027226C, 4, 8, fn::func_80252CF4, 0x42F5, 0},
        {func_802723F0, 4, 8, fn::func_80252CF4, 0x42F5, 0},     {func_8027202C, 0, 8, fn::func_80253178, 0x380022C0, 0},
        {func_8027226C, 0, 8, fn::func_80253178, 0x380022C0, 0}, {func_802723F0, 0, 8, fn::func_80253178, 0x380022C0, 0},
        {func_80272548, 4, 8, fn::func_80253178, 0x380022C0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_80253178> put_down(one);
        Harness h;
        // Input bit 13 is set in all the rows, so a handler that looked at the button too early
        // would leave with another action.
        setup(h, 0x2000, 3);
        h.rdram.write_words(m + 0x04, {c.flags});
        h.rdram.write_words(pelbo + 0x134, {c.interaction});
        h.sets({reg::v0}).args({m}).call(c.handler);
        EXPECT_EQ(h.v0(), 1u);
        // The whole log must be this single call: after an exit neither the surface test nor the
        // movement runs.
        ASSERT_EQ(callees(), std::vector<fn::Id>{c.callee}) << c.flags;
        EXPECT_EQ(a3(gvda::testing::call_log()[0]), (std::array<uint32_t, 3>{m, c.action, c.argument}));
    }
}

// Follows the timing of func_80271D04: the button 0x80 counts from timer 7, and the timeout comes
// at 15 while 14 still moves. Its target actions are others, and the button brings no strength
// bonus, so strength is not among the listed writes.
TEST(Group13_114, Handler300022D4) {
    struct Case {
        uint16_t input, timer;
        std::vector<uint32_t> actions;
        bool moved;
    };
    const Case cases[] = {{0, 15, {0x300022C3}, false}, {0x2000, 3, {0x300024E0}, false}, {0x80, 7, {0x300024D3}, false},
                          {0x80, 6, {}, true},          {0, 10, {}, true},  {0, 14, {}, true}};
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_8027197C> surface(zero);
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80271704> move;
        Harness h;
        setup(h, c.input, c.timer);
        h.rdram.write_words(m + 0x04, {0});
        h.rdram.write_words(pelbo + 0x134, {0});
        h.rdram.write_f32(m + 0x54, 10);
        h.sets({reg::v0}).args({m}).call(func_8027226C, {{m + 0x1A, 2}, {m + 0x54, 4}});
        EXPECT_EQ(actions_set(set_action), c.actions);
        EXPECT_EQ(h.v0(), c.moved ? 0u : 1u);
        if (c.moved) {
            EXPECT_EQ(h.rdram.half(m + 0x1A), c.timer + 1u);
            EXPECT_EQ(h.rdram.f32(m + 0x54), 9.75f);
            EXPECT_EQ(animation.calls()[0].a[1], 160u);
            EXPECT_EQ(move.calls()[0].a[1], 160u);
        }
    }
}

// After 240 updates the held object is let go and the action changed, and the step goes on.
TEST(Group13_114, Handler300022D6) {
    // The timer is advanced before the comparison, which needs more than 240: 239 becomes 240 and
    // nothing happens, 240 becomes 241 and the object is let go.
    for (uint16_t timer : {239, 240}) {
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_8024934C> released;
        Fake<fn::func_8037A8B4> ease([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 25); });
        Fake<fn::func_80271918> sound;
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80271704> move;
        Harness h;
        setup(h, 0, timer);
        h.rdram.write_words(m + 0x04, {4}); // not tested by this handler
        h.rdram.write_words(m + 0x7C, {held});
        h.rdram.write_words(pelbo + 0x134, {0});
        h.sets({reg::v0}).args({m}).call(func_80272548, {{m + 0x1A, 2}, {m + 0x54, 4}, {m + 0x7C, 4}, {held + 0x134, 4}});
        // The result is 0 in both passes. Unlike the exits of the other handlers, the timeout does
        // not cut the update short, and the animation and movement are checked for both timers.
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.half(m + 0x1A), timer + 1u);
        EXPECT_EQ(h.rdram.f32(m + 0x54), 25.0f);
        EXPECT_EQ(ease.calls()[0].f14, 30.0f);
        EXPECT_EQ(ease.calls()[0].a[2], f32_to_bits(2.0f));
        EXPECT_EQ(ease.calls()[0].a[3], f32_to_bits(1.0f));
        EXPECT_EQ(animation.calls()[0].a[1], 161u);
        EXPECT_EQ(move.calls()[0].a[1], 300u);
        // Letting go touches both sides: the object gets its flag word at +0x134 and the link at
        // +0x7C is cleared. Leaving out either would let the two disagree about who holds what.
        if (timer == 240) {
            EXPECT_EQ(h.rdram.word(held + 0x134), 0x00400000u);
            EXPECT_EQ(h.rdram.word(m + 0x7C), 0u);
            EXPECT_EQ(released.calls().size(), 1u);
            EXPECT_EQ(actions_set(set_action), std::vector<uint32_t>{0x300024D2});
        } else {
            EXPECT_EQ(h.rdram.word(m + 0x7C), held);
            EXPECT_TRUE(set_action.calls().empty());
        }
    }
    Fake<fn::func_80252CF4> set_action(one);
    Fake<fn::func_80253178> put_down(one);
    Harness h;
    // Both the object bit and input bit 13 are present, and the object exit must win without any
    // action being set.
    setup(h, 0x2000, 0);
    h.rdram.write_words(pelbo + 0x134, {8});
    h.sets({reg::v0}).args({m}).call(func_80272548);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_80253178});
    // Without the object bit, input bit 13 leaves for 0x300024E0.
    h.rdram.write_words(pelbo + 0x134, {0});
    // The same harness is used again, so the input from setup still holds. The earlier call set no
    // action, so the one entry in the list belongs to this call.
    h.sets({reg::v0}).args({m}).call(func_80272548);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(actions_set(set_action), std::vector<uint32_t>{0x300024E0});
}
