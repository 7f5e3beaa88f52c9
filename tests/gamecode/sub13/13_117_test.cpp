// Action group 0x0C0: handlers 0x44F8-0x44FB, 0x42F4-0x42F7 and the pre-dispatch check.
#include "c0_handlers.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::c0;
using gvda::testing::Fake;

namespace {

// Sine only, because the handlers tested here turn the heading and build no velocity from it. The
// index drops the low four bits of the angle.
void plant_sine(Player& h, uint16_t angle, float s) { h.rdram.write_f32(0x80386000 + 4 * (angle >> 4), s); }

} // namespace

// Both handlers run their leave tests, then ask func_802737F4 whether to exit, and only then
// animate and act on k. Here k = 0 does nothing and k = 1 changes the action, while in the walking
// handlers 0 makes the change and 1 does nothing.
TEST(Group13_117, RisingAboveTheSurface) {
    struct Case {
        velkor_func_t* handler;
        bool hit;
        uint32_t flags;
        uint32_t leaves; // what func_802737F4 answers
        uint32_t k;
        Made changes, released;
        std::vector<uint32_t> played;
        bool stopped;
    };
    // The hit is set in the first row of each handler. func_80274030 ignores it and leaves for the
    // missing flag 0x4, whereas func_80274134 releases the object although that flag is missing
    // too.
    const Case cases[] = {
        {func_80274030, true, 0x0, 0, 0, {{0x380022C0, 0}}, {}, {}, false},
        {func_80274030, false, 0x4, 1, 0, {{0x01000889, 1}}, {}, {}, false},
        {func_80274030, false, 0x4, 0, 0, {}, {}, {77}, false},
        {func_80274030, false, 0x4, 0, 1, {{0x44FA, 0}}, {}, {77}, false},
        {func_80274030, false, 0x4, 0, 2, {}, {}, {77}, true},
        {func_80274134, true, 0x0, 0, 0, {}, {{0x42F4, 0}}, {}, false},
        {func_80274134, false, 0x0, 0, 0, {{0x380022C1, 0}}, {}, {}, false},
        {func_80274134, false, 0x4, 1, 0, {{0x010008A3, 1}}, {}, {}, false},
        {func_80274134, false, 0x4, 0, 1, {{0x44FB, 0}}, {}, {65}, false},
        {func_80274134, false, 0x4, 0, 2, {}, {}, {65}, true},
    };
    for (const Case& c : cases) {
        Animation animation;
        Changes changes;
        Fake<fn::func_802737F4> step([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.leaves); });
        Fake<fn::func_80273518> footstep;
        Fake<fn::func_80256B24> air([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.k); });
        Player h;
        h.object_hit(c.hit);
        h.flags(c.flags);
        // A non-zero speed is needed to see the stop for k = 2. The step is a fake, so nothing
        // else in the test alters it.
        h.speed(2.5f);
        h.handle(c.handler);
        EXPECT_EQ(changes.made(), c.changes) << c.k;
        EXPECT_EQ(changes.released(), c.released);
        // A leave test returns its change's result; the change after the animation drops it.
        const bool left = !(c.changes.empty() && c.released.empty()) && c.played.empty();
        EXPECT_EQ(h.v0(), left ? 1u : 0u);
        EXPECT_EQ(animation.played(), c.played);
        // 0x40200000 is 2.5f, the planted speed. Comparing the word also demands that a stopped
        // player has exactly positive zero.
        EXPECT_EQ(h.rdram.word(m + 0x54), c.stopped ? 0u : 0x40200000u);
        if (!c.played.empty()) {
            ASSERT_EQ(footstep.calls().size(), 1u);
            EXPECT_EQ(footstep.calls()[0].a[0], m);
            // Zero selects the sound 0x04509081 in func_80273518; the handlers that end on an
            // animation pass 1 and get 0x04519081.
            EXPECT_EQ(footstep.calls()[0].a[1], 0u);
            ASSERT_EQ(air.calls().size(), 1u);
            EXPECT_EQ(air.calls()[0].a[0], m);
            EXPECT_EQ(air.calls()[0].a[1], 0u);
            EXPECT_EQ(step.calls()[0].a[0], m);
        }
    }
}

// With input 0x1 the heading moves by 1024 times the sine of the difference between target and
// heading, cut toward zero. Without that bit the heading keeps its value even though the target at
// m + 0x24 differs.
TEST(Group13_117, SinkingInPlace) {
    struct Case {
        velkor_func_t* handler;
        bool hit;
        uint32_t flags, argument;
        uint16_t input;
        int16_t heading_after;
        uint32_t walls;
        Made changes, released;
        std::vector<uint32_t> played;
    };
    // Heading -1000 toward -1000 + 0x400, sine(0x400) 0.3: -1000 + 307.2 truncates to -692;
    // a target equal to the heading gives sine 0.
    const Case cases[] = {
        {func_80274268, false, 0x0, 0, 0, -1000, 0, {{0x380022C0, 0}}, {}, {}},
        {func_80274268, false, 0x4, 0, 0x1, -692, 0, {}, {}, {86}},
        {func_80274268, false, 0x4, 2, 0x0, -1000, 3, {{0x42F6, 0}}, {}, {169}},
        {func_80274268, false, 0x4, 0, 0x0, -1000, 2, {}, {}, {86}},
        {func_80274384, true, 0x0, 0, 0, -1000, 0, {}, {{0x42F4, 0}}, {}},
        {func_80274384, false, 0x0, 0, 0, -1000, 0, {{0x380022C1, 0}}, {}, {}},
        {func_80274384, false, 0x4, 1, 0x1, -692, 1, {{0x42F7, 0}}, {}, {67}},
    };
    for (const Case& c : cases) {
        Animation animation;
        Changes changes;
        Fake<fn::func_80270B4C> in_place;
        Fake<fn::func_80270918> walls([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.walls); });
        Player h;
        h.object_hit(c.hit);
        h.flags(c.flags);
        h.input(c.input);
        h.rdram.write_words(m + 0x1C, {c.argument});
        write_s16(h, m + 0x2E, -1000);
        write_s16(h, m + 0x24, -1000 + 0x400);
        plant_sine(h, 0x400, 0.3f);
        // Entry 0 serves the rows that do not steer: a difference of 0 has to give a sine of 0 and
        // so no turn.
        plant_sine(h, 0, 0.0f);
        h.handle(c.handler);
        EXPECT_EQ(changes.made(), c.changes) << c.input;
        EXPECT_EQ(changes.released(), c.released);
        // A leave test returns its change's result; the change after the walls' answer drops it.
        EXPECT_EQ(h.v0(), !(c.changes.empty() && c.released.empty()) && c.played.empty() ? 1u : 0u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(m + 0x2E)), c.heading_after);
        EXPECT_EQ(animation.played(), c.played);
        // func_80270B4C runs once whenever the handler stays long enough to play its animation,
        // and not at all after a leave test.
        EXPECT_EQ(in_place.calls().size(), c.played.size());
    }
    // Steering toward the heading itself leaves it unchanged.
    Animation animation;
    // The fakes of the loop ended with each pass, so this part sets up its own. Here the stick is
    // held, which separates a zero difference from the rows above where steering is off.
    Fake<fn::func_80270B4C> in_place;
    Fake<fn::func_80270918> walls(zero);
    Player h;
    h.flags(0x4);
    h.input(0x1);
    write_s16(h, m + 0x2E, 0x1234);
    write_s16(h, m + 0x24, 0x1234);
    plant_sine(h, 0, 0.0f);
    h.handle(func_80274268);
    EXPECT_EQ(h.rdram.half(m + 0x2E), 0x1234u);
}

TEST(Group13_117, HandlersEndingOnAnAnimation) {
    struct Row {
        velkor_func_t* handler;
        bool holding;
        uint32_t walk, animation, then;
    };
    // One row per handler: the action for the held stick, the animation, and the action that
    // follows its end. The two that hold an object lead to actions one higher than their
    // counterparts.
    const Row rows[] = {{func_802744AC, false, 0x44F2, 78, 0x080042F0},
                        {func_80274580, true, 0x44F3, 64, 0x080042F1},
                        {func_80274688, false, 0x44F2, 87, 0x080042F0},
                        {func_8027475C, true, 0x44F3, 66, 0x080042F1}};
    struct Case {
        bool hit;
        uint32_t flags;
        uint16_t input;
        bool ended;
    };
    // The first case combines all three reasons to leave, and each later one removes the
    // strongest. In the third the animation has ended as well, which shows that the stick beats
    // the ending.
    const Case cases[] = {{true, 0x0, 0x1, false}, {false, 0x0, 0x1, false}, {false, 0x4, 0x1, true},
                          {false, 0x4, 0x0, false}, {false, 0x4, 0x0, true}};
    for (const Row& row : rows) {
        for (const Case& c : cases) {
            Animation animation;
            animation.ended = c.ended;
            Changes changes;
            Fake<fn::func_80273518> footstep;
            Fake<fn::func_802559B0> surface;
            Player h;
            h.object_hit(c.hit);
            h.flags(c.flags);
            h.input(c.input);
            h.handle(row.handler);
            Made made, released;
            bool plays = false;
            // The chain mirrors the order of the tests in the handlers: hit, flag 0x4, stick,
            // animation. Only a holding handler looks at the hit, so for the others the first case
            // falls through to the missing flag.
            if (row.holding && c.hit) {
                released = {{0x080042F0, 0}};
            } else if (c.flags == 0) {
                made = {{row.holding ? 0x380022C1u : 0x380022C0u, 0}};
            } else if (c.input & 0x1) {
                made = {{row.walk, 0}};
            } else {
                plays = true;
                // The animation is played and the surface routine called whether or not it has
                // ended; the ending just adds a change of action.
                if (c.ended) {
                    made = {{row.then, 0}};
                }
            }
            EXPECT_EQ(changes.made(), made) << row.animation << " " << c.hit << c.flags << c.input << c.ended;
            EXPECT_EQ(changes.released(), released);
            // The leave tests and the walk return their change's result; the change at the
            // animation's end drops it.
            EXPECT_EQ(h.v0(), !(made.empty() && released.empty()) && !plays ? 1u : 0u);
            EXPECT_EQ(animation.played(), plays ? std::vector<uint32_t>{row.animation} : std::vector<uint32_t>{});
            EXPECT_EQ(surface.calls().size(), plays ? 1u : 0u);
            // The footstep comes first, with a1 = 1, even when the handler then leaves.
            ASSERT_EQ(footstep.calls().size(), 1u);
            EXPECT_EQ(footstep.calls()[0].a[0], m);
            EXPECT_EQ(footstep.calls()[0].a[1], 1u);
            // The handler's first call is checked too, since the footstep has to be made before
            // any leave test can return.
            EXPECT_EQ(callees().front(), fn::func_80273518);
        }
    }
}

// func_80274864 works in two steps. A player above the line is either put back on it, when the
// second height at m + 0x70 is below the line, or leaves with v0 = 1. If the player does not
// leave, the value at m + 0xAE may still change the action.
TEST(Group13_117, PreDispatchCheck) {
    struct Case {
        float y, second;
        uint32_t action;
        uint32_t carried;
        int16_t value;
        uint32_t v0;
        float y_after;
        bool leaves, lets_go;
        Made changes;
    };
    // Level height 180: the line lies at 100.
    const Case cases[] = {
        {100.0f, 0, 0x300024D6, held, 300, 0, 100.0f, false, false, {}},             // at the line: untouched
        {100.0f, 100.0f, 0x300024D6, held, 300, 0, 100.0f, false, false, {}},        // at the line: does not leave
        {100.5f, 99.9f, 0x300024D6, held, 300, 0, 100.0f, false, false, {}},         // held at the line
        {100.5f, 100.0f, 0x300024D6, held, 300, 1, 100.5f, true, true, {}},          // second height at the line
        {100.5f, 150.0f, 0x300024D6, 0, 300, 1, 100.5f, true, false, {}},
        {100.5f, 150.0f, 0x300024D5, held, 300, 1, 100.5f, true, false, {}},
        {50.0f, 0, 0x300022C2, 0, 255, 0, 50.0f, false, false, {{0x300032C4, 0}}},
        {50.0f, 0, 0x300022C2, 0, 256, 0, 50.0f, false, false, {}},
        {50.0f, 0, 0x30001000, 0, 255, 0, 50.0f, false, false, {}},
        {50.0f, 0, 0x30020000, 0, 255, 0, 50.0f, false, false, {}},
        {100.5f, 99.0f, 0x300022C2, 0, 10, 0, 100.0f, false, false, {{0x300032C4, 0}}},
    };
    for (const Case& c : cases) {
        Changes changes;
        Fake<fn::func_802533E4> leave(one);
        Fake<fn::func_8024934C> music;
        Player h;
        write_s16(h, m + 0x76, 180);
        h.rdram.write_f32(m + 0x40, c.y);
        h.rdram.write_f32(m + 0x70, c.second);
        h.rdram.write_words(m + 0x0C, {c.action});
        h.rdram.write_words(m + 0x7C, {c.carried});
        // The planted 0x11 shows that letting go replaces the whole word with 0x00400000 and does
        // not merge a bit into it.
        h.rdram.write_words(held + 0x134, {0x11});
        write_s16(h, m + 0xAE, c.value);
        h.handle(func_80274864, {{held + 0x134, 4}});
        // The change to 0x300032C4 is not reported: v0 stays 0 there and is 1 only for a player
        // who leaves.
        EXPECT_EQ(h.v0(), c.v0) << c.y << " " << c.second;
        EXPECT_EQ(h.rdram.f32(m + 0x40), c.y_after);
        ASSERT_EQ(leave.calls().size(), c.leaves ? 1u : 0u);
        if (c.leaves) {
            EXPECT_EQ(leave.calls()[0].a[0], m);
        }
        EXPECT_EQ(music.calls().size(), c.lets_go ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(held + 0x134), c.lets_go ? 0x00400000u : 0x11u);
        EXPECT_EQ(h.rdram.word(m + 0x7C), c.lets_go ? 0u : c.carried);
        EXPECT_EQ(changes.made(), c.changes);
    }
}
