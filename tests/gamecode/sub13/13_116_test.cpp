// Action group 0x0C0: level-surface routines and handlers 0x080042F0-0x44F3.
#include "c0_handlers.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::c0;
using gvda::testing::Fake;

namespace {

// Addresses of floats that the walking routines read as data, so a case writes the ones it depends
// on before the call. rise, gain and slope feed func_80273618, steer feeds func_802737F4, and
// carry scales the magnitude at m + 0x20 in func_80273E74.
constexpr uint32_t rise = 0x80336E48, gain = 0x80336E4C, slope = 0x80336E50, steer = 0x80336E54, carry = 0x80336E58;

// The table index is the angle without its low four bits, so 0x7300 and 0x730F share an entry. The
// cosine base lies 0x1000 bytes, or 1024 entries, after the sine base in the same table. Planting
// two angles a quarter turn apart would therefore overwrite one value with the other.
void plant_sine(Player& h, uint16_t angle, float s, float c) {
    h.rdram.write_f32(0x80386000 + 4 * (angle >> 4), s);
    h.rdram.write_f32(0x80387000 + 4 * (angle >> 4), c);
}

} // namespace

TEST(Group13_116, FootstepSoundMarksTheFrame) {
    for (uint32_t flags : {0x0u, 0x10000u}) {
        // 0x100 has a zero low byte, so it shows that the whole argument is compared with zero and
        // not just its lowest byte.
        for (uint32_t second : {0u, 1u, 0x100u}) {
            Fake<fn::func_80251120> once;
            Player h;
            h.flags(flags);
            // Bit 0x2 is planted to prove that the mark is merged in: 0x2 becomes 0x10002. This
            // word is separate from the one h.flags fills, which decides whether the mark is made.
            h.rdram.write_words(m + 0x08, {0x2});
            h.args({m, second}).call(func_80273518, {{m + 0x08, 4}});
            EXPECT_EQ(h.rdram.word(m + 0x08), flags == 0 ? 0x10002u : 0x2u);
            // The call goes out even when flag 0x10000 is already up. The fake does nothing with
            // that flag, so the mark at m + 0x08 has to come from func_80273518 itself.
            ASSERT_EQ(once.calls().size(), 1u);
            EXPECT_EQ(a3(once.calls()[0]), (std::array<uint32_t, 3>{m, second != 0 ? 0x04519081u : 0x04509081u, 0x10000}));
        }
    }
}

TEST(Group13_116, StepSoundOnFramesTenAndFortyNine) {
    struct Case {
        std::vector<uint32_t> answers;
        size_t asked;
        bool sound;
    };
    // The answers are handed out in order and each list is as long as the number of questions
    // expected. A hit on frame 10 ends the asking, so {1} is enough; {0, 1} goes on to frame 49,
    // and {0, 0} stays silent.
    const Case cases[] = {{{1}, 1, true}, {{0, 1}, 2, true}, {{0, 0}, 2, false}};
    for (const Case& c : cases) {
        size_t n = 0;
        Fake<fn::func_80250D38> frame([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.answers[n++]); });
        Fake<fn::func_8031EB00> sound;
        Player h;
        h.rdram.write_words(m + 0x08, {0x100});
        h.args({m}).call(func_802735A4, {{m + 0x08, 4}});
        ASSERT_EQ(frame.calls().size(), c.asked);
        EXPECT_EQ(frame.calls()[0].a[0], m);
        EXPECT_EQ(frame.calls()[0].a[1], 10u);
        if (c.asked == 2) {
            EXPECT_EQ(frame.calls()[1].a[1], 49u);
        }
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x04529081u);
            // The second argument is an address inside the object, not a copy of what is stored
            // there.
            EXPECT_EQ(sound.calls()[0].a[1], pelbo + 0x54);
        }
        // Bit 0x1 is merged into the planted 0x100 only when the sound is played.
        EXPECT_EQ(h.rdram.word(m + 0x08), c.sound ? 0x101u : 0x100u);
    }
}

// Covers the four speed branches of func_80273618, the cap at 32 and then the heading and velocity
// built from the result. With s as the old speed: s <= 0 adds rise, s <= q adds gain - s / 43, and
// a faster s loses 1 if slope <= the floor factor, or else is kept. For example, magnitude 12
// gives q = 8, so s = 9 falls to 8 on a factor of 0.5.
TEST(Group13_116, WalkingSpeedHeadingAndVelocity) {
    struct Case {
        float magnitude, speed, floor_factor, speed_after;
    };
    // q = magnitude / 1.5; rise 0.75, gain 1.25, slope 0.5.
    const Case cases[] = {
        {30, 0.0f, 0, 0.75f},                     // s = 0 takes the first branch
        {30, -2.0f, 0, -1.25f},
        {30, 8.6f, 0, (1.25f - 8.6f / 43.0f) + 8.6f}, // q = 20 >= s
        {12, 8.0f, 0, (1.25f - 8.0f / 43.0f) + 8.0f},   // q = s exactly
        {12, 9.0f, 0.5f, 8.0f},                  // q = 8 < s, slope <= factor
        {12, 9.0f, 0.4999f, 9.0f},               // slope above the factor keeps s
        {30, 8.6f, 0.5f, (1.25f - 8.6f / 43.0f) + 8.6f}, // q >= s: the slope is not looked at
        {30, -2.0f, 0.5f, -1.25f},                       // s <= 0 likewise
        {90, 40.0f, 0, 32.0f},                    // capped
        {12, 33.0f, 0.6f, 32.0f},
    };
    for (const Case& c : cases) {
        // The eased remainder is subtracted from the target angle, so a negative answer carries
        // the heading past 0x7000. A fixed answer keeps the heading the same in every case,
        // whatever the speed.
        Fake<fn::func_8037A860> ease([](uint8_t*, velkor_context* ctx) { returns(ctx, static_cast<uint32_t>(-0x0300)); });
        Player h;
        h.rdram.write_f32(rise, 0.75f);
        h.rdram.write_f32(gain, 1.25f);
        h.rdram.write_f32(slope, 0.5f);
        h.rdram.write_f32(floor_record + 0x20, c.floor_factor);
        h.rdram.write_f32(m + 0x20, c.magnitude);
        h.speed(c.speed);
        write_s16(h, m + 0x24, 0x7000);
        write_s16(h, m + 0x2E, -0x7000); // d = 0xE000 as s16: -0x2000
        // Planted at the new heading only. A routine that looked up the sine before turning would
        // use the entry for the old heading, 0x9000, and miss these values.
        plant_sine(h, 0x7300, 0.25f, -0.5f);
        // The nines make sure all three velocity words are really written, including the vertical
        // one, which has to end at zero.
        h.rdram.plant_table<float>(m + 0x48, {9, 9, 9});
        // The 0x18 bytes from m + 0x48 take in the three velocity words, the speed at m + 0x54 and
        // the two products at m + 0x58 and m + 0x5C.
        h.args({m}).call(func_80273618, {{m + 0x2E, 2}, {m + 0x48, 0x18}});
        // Floats are compared exactly, which is why the expected values in the table spell out the
        // sum in a fixed order of operations. Regrouping the terms could change the last bit.
        EXPECT_EQ(h.speed(), c.speed_after) << c.magnitude << " " << c.speed;
        ASSERT_EQ(ease.calls().size(), 1u);
        EXPECT_EQ(ease.calls()[0].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(-0x2000), 0, 2048, 2048}));
        EXPECT_EQ(h.rdram.half(m + 0x2E), 0x7300u); // 0x7000 - (-0x300)
        EXPECT_EQ(h.rdram.f32(m + 0x58), c.speed_after * 0.25f);
        EXPECT_EQ(h.rdram.f32(m + 0x5C), c.speed_after * -0.5f);
        EXPECT_EQ(h.rdram.f32(m + 0x48), c.speed_after * 0.25f);
        // Compared as a word, so that a negative zero would not pass.
        EXPECT_EQ(h.rdram.word(m + 0x4C), 0u);
        EXPECT_EQ(h.rdram.f32(m + 0x50), c.speed_after * -0.5f);
    }
}

// func_802737F4 tests for the exit first, then steers or eases the speed, then limits it and
// writes the velocity. The exit must come first because it leaves the speed as it was: 5 stays 5
// on an exit and becomes the eased 3 otherwise.
TEST(Group13_116, StepWithItsExitTest) {
    // Level height 200: the exit needs a rising player above y 100.
    for (auto [vy, y, leaves] : {std::tuple{1.0f, 100.5f, true}, {1.0f, 100.0f, false}, {0.0f, 1.0e6f, false},
                                 {-1.0f, 1.0e6f, false}}) {
        Fake<fn::func_8037A8B4> ease([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 3.0f); });
        Player h;
        // The limit of 100 in the table belongs to this height, so the two have to change
        // together. The comparison is strict on both sides: y = 100 stays, and so does a vertical
        // speed of 0 at any height tried.
        write_s16(h, m + 0x76, 200);
        h.rdram.write_f32(m + 0x4C, vy);
        h.rdram.write_f32(m + 0x40, y);
        h.speed(5.0f);
        h.args({m}).sets({reg::v0}).call(func_802737F4, {{m + 0x2E, 2}, {m + 0x48, 0x18}});
        EXPECT_EQ(h.v0(), leaves ? 1u : 0u) << vy << " " << y;
        EXPECT_EQ(ease.calls().size(), leaves ? 0u : 1u);
        EXPECT_EQ(h.speed(), leaves ? 5.0f : 3.0f);
    }
    struct Case {
        bool steering;
        float speed, eased, speed_after;
    };
    // Steering: w = 0x0400, sine 0.3, cosine 0.5, gain 2.0; heading -1000 + 153.6 truncates to -846.
    const Case cases[] = {
        {true, 3.0f, 0, 4.0f},   {true, 15.5f, 0, 15.5f}, {true, 16.0f, 0, 16.0f}, {false, 0, 16.5f, 15.5f},
        {false, 0, 16.0f, 16.0f}, {false, 0, -0.5f, 1.5f}, {false, 0, -3.0f, -1.0f},
        {false, 0, 0.0f, 0.0f}, // 0 is not below 0
    };
    for (const Case& c : cases) {
        Fake<fn::func_8037A8B4> ease([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.eased); });
        Player h;
        // Only bit 0x1 steers. The other cases set 0x2 instead of nothing, to show that a
        // neighbouring bit does not count.
        h.input(c.steering ? 0x0001 : 0x0002);
        h.rdram.write_f32(steer, 2.0f);
        h.speed(c.speed);
        write_s16(h, m + 0x2E, -1000);
        write_s16(h, m + 0x24, -1000 + 0x0400);
        plant_sine(h, 0x0400, 0.3f, 0.5f);
        const float heading_sine = 0.1f, heading_cosine = 0.2f;
        const uint16_t heading = c.steering ? static_cast<uint16_t>(-846) : static_cast<uint16_t>(-1000);
        // This second pair belongs to the heading after the turn. -846 and -1000 fall on different
        // table entries, so using the wrong heading for the velocity shows up.
        plant_sine(h, heading, heading_sine, heading_cosine);
        h.rdram.plant_table<float>(m + 0x48, {9, -1, 9}); // falling: never leaves
        h.args({m}).sets({reg::v0}).call(func_802737F4, {{m + 0x2E, 2}, {m + 0x48, 0x18}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.speed(), c.speed_after) << c.steering << " " << c.speed << " " << c.eased;
        EXPECT_EQ(h.rdram.half(m + 0x2E), heading);
        if (c.steering) {
            EXPECT_TRUE(ease.calls().empty());
        } else {
            ASSERT_EQ(ease.calls().size(), 1u);
            EXPECT_EQ(ease.calls()[0].f12, 0.0f);
            EXPECT_EQ(ease.calls()[0].f14, 0.0f);
            // 0x3E800000 is 0.25f. After two leading float arguments in f12 and f14, the calling
            // convention passes the remaining ones in integer registers, so they are checked as
            // bits.
            EXPECT_EQ(ease.calls()[0].a[2], 0x3E800000u);
            EXPECT_EQ(ease.calls()[0].a[3], 0x3E800000u);
        }
        EXPECT_EQ(h.rdram.f32(m + 0x58), c.speed_after * heading_sine);
        EXPECT_EQ(h.rdram.f32(m + 0x48), c.speed_after * heading_sine);
        EXPECT_EQ(h.rdram.f32(m + 0x5C), c.speed_after * heading_cosine);
        EXPECT_EQ(h.rdram.f32(m + 0x50), c.speed_after * heading_cosine);
        // Unlike func_80273618, this routine leaves the vertical velocity alone.
        EXPECT_EQ(h.rdram.f32(m + 0x4C), -1.0f);
    }
    // The eased speed starts from the current one.
    Fake<fn::func_8037A8B4> ease([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 1.0f); });
    // The easing cases above all start at speed 0 and could not tell the current speed from a
    // constant zero, hence a non-zero start here.
    Player h;
    h.speed(7.25f);
    h.args({m}).call(func_802737F4, {{m + 0x48, 0x18}});
    ASSERT_EQ(ease.calls().size(), 1u);
    EXPECT_EQ(ease.calls()[0].f12, 7.25f);
}

// The leave tests run in the order flag 0x4 missing, input 0x2, input 0x1, so input 0x3 shows
// which one wins. If none applies, the state picks animation 195, 196 or 197, and each ending
// moves on 0, 1, 2 and back to 0. State 5 plays nothing yet still advances to 6.
TEST(Group13_116, StandingOnTheSurface) {
    struct Case {
        uint32_t flags;
        uint16_t input, state;
        bool ended;
        float y;
        Made changes;
        std::vector<uint32_t> played;
        uint16_t state_after;
        uint32_t frame_flags;
    };
    // Level height 200: y >= 50 marks the frame.
    const Case cases[] = {
        {0x0, 0x0003, 0, false, 0, {{0x380022C0, 0}}, {}, 0, 0},
        {0x4, 0x0003, 0, false, 0, {{0x44F8, 0}}, {}, 0, 0},
        {0x4, 0x0001, 0, false, 0, {{0x44F2, 0}}, {}, 0, 0},
        {0x4, 0, 0, false, 49.9f, {}, {195}, 0, 0},
        {0x4, 0, 0, true, 50.0f, {}, {195}, 1, 0x80},
        {0x4, 0, 1, true, 0, {}, {196}, 2, 0},
        {0x4, 0, 2, true, 0, {}, {197}, 0, 0},
        {0x4, 0, 2, false, 0, {}, {197}, 2, 0},
        {0x4, 0, 5, true, 0, {}, {}, 6, 0},
    };
    for (const Case& c : cases) {
        Animation animation;
        animation.ended = c.ended;
        Changes changes;
        Fake<fn::func_802559B0> surface;
        Player h;
        h.flags(c.flags);
        h.input(c.input);
        h.state(c.state);
        write_s16(h, m + 0x76, 200);
        h.rdram.write_f32(m + 0x40, c.y);
        h.handle(func_80273A2C);
        EXPECT_EQ(changes.made(), c.changes) << c.input << " " << c.state;
        EXPECT_EQ(h.v0(), c.changes.empty() ? 0u : 1u);
        EXPECT_EQ(animation.played(), c.played);
        // A handler that leaves must not advance the state, so the old one is expected.
        EXPECT_EQ(h.state(), c.changes.empty() ? c.state_after : c.state);
        EXPECT_EQ(surface.calls().size(), c.changes.empty() ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(m + 0x08), c.frame_flags);
    }
}

// The object test comes before all others: the first row also lacks flag 0x4 and has input 0x3,
// yet only the release happens. The remaining order matches func_80273A2C, with each action number
// one higher.
TEST(Group13_116, StandingHoldingAnObject) {
    struct Case {
        bool hit;
        uint32_t flags;
        uint16_t input;
        Made changes, released;
    };
    const Case cases[] = {
        {true, 0x0, 0x3, {}, {{0x080042F0, 0}}}, {false, 0x0, 0x3, {{0x380022C1, 0}}, {}},
        {false, 0x4, 0x3, {{0x44F9, 0}}, {}},    {false, 0x4, 0x1, {{0x44F3, 0}}, {}},
        {false, 0x4, 0x0, {}, {}},
    };
    for (const Case& c : cases) {
        Animation animation;
        Changes changes;
        Fake<fn::func_802559B0> surface;
        Player h;
        h.object_hit(c.hit);
        h.flags(c.flags);
        h.input(c.input);
        h.handle(func_80273BD4);
        EXPECT_EQ(changes.made(), c.changes);
        EXPECT_EQ(changes.released(), c.released);
        const bool stays = c.changes.empty() && c.released.empty();
        EXPECT_EQ(h.v0(), stays ? 0u : 1u);
        EXPECT_EQ(animation.played(), stays ? std::vector<uint32_t>{63} : std::vector<uint32_t>{});
        ASSERT_EQ(surface.calls().size(), stays ? 1u : 0u);
        if (stays) {
            EXPECT_EQ(surface.calls()[0].a[0], m);
            // func_802509B8 has to be the last call, after the surface routine.
            EXPECT_EQ(callees().back(), fn::func_802509B8);
        }
    }
}

TEST(Group13_116, WalkingLeaveTests) {
    struct Case {
        velkor_func_t* handler;
        bool hit;
        uint32_t flags;
        uint16_t input;
        Made changes, released;
    };
    // Inputs combine several bits to fix the order. func_80273CD0 ignores the hit and takes 0x10
    // before 0x2 and 0x2 before 0x20. func_80273E74 takes the hit first, and 0x2 ahead of 0x10 and
    // 0x20.
    const Case cases[] = {
        {func_80273CD0, true, 0x0, 0x33, {{0x380022C0, 0}}, {}},  {func_80273CD0, false, 0x4, 0x33, {{0x080042F0, 0}}, {}},
        {func_80273CD0, false, 0x4, 0x22, {{0x44F8, 0}}, {}},      {func_80273CD0, false, 0x4, 0x20, {{0x080042F0, 0}}, {}},
        {func_80273E74, true, 0x0, 0x33, {}, {{0x44F2, 0}}},       {func_80273E74, false, 0x0, 0x33, {{0x380022C1, 0}}, {}},
        {func_80273E74, false, 0x4, 0x33, {{0x44F9, 0}}, {}},      {func_80273E74, false, 0x4, 0x31, {{0x080042F1, 0}}, {}},
    };
    for (const Case& c : cases) {
        Changes changes;
        Fake<fn::func_80250B04> animate;
        Player h;
        h.object_hit(c.hit);
        h.flags(c.flags);
        h.input(c.input);
        h.rdram.write_f32(m + 0x20, 8.0f);
        h.handle(c.handler);
        EXPECT_EQ(changes.made(), c.changes) << c.input;
        EXPECT_EQ(changes.released(), c.released);
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_TRUE(animate.calls().empty());
        // Leaving happens before the magnitude is scaled by carry, so 8 must survive in both
        // handlers.
        EXPECT_EQ(h.rdram.f32(m + 0x20), 8.0f);
    }
}

// The animation rate is speed times 16384 in func_80273CD0 and times 32768 in func_80273E74, never
// below 4096. The answer k of func_80255D88 then decides: 0 changes the action, 1 does nothing and
// 2 stops the player.
TEST(Group13_116, Walking) {
    struct Case {
        velkor_func_t* handler;
        float speed;
        uint32_t k;
        uint32_t animation, rate;
        Made changes;
        float speed_after;
    };
    const Case cases[] = {
        {func_80273CD0, 0.0f, 1, 72, 4096, {}, 0.0f},            // the floor rate
        {func_80273CD0, 0.2499f, 1, 72, 4096, {}, 0.2499f},      // 4094.7 is raised
        {func_80273CD0, 1.0f, 1, 72, 16384, {}, 1.0f},
        {func_80273CD0, 1.0f, 0, 72, 16384, {{0x42F4, 1}}, 1.0f},
        {func_80273CD0, 3.0f, 2, 72, 49152, {}, 0.0f},
        {func_80273E74, 1.0f, 1, 23, 32768, {}, 1.0f},
        {func_80273E74, 0.0625f, 1, 23, 4096, {}, 0.0625f},      // exactly 2048 before the floor
        {func_80273E74, 3.0f, 0, 23, 98304, {{0x42F5, 1}}, 3.0f},
        {func_80273E74, 3.0f, 2, 23, 98304, {}, 0.0f},
    };
    for (const Case& c : cases) {
        Changes changes;
        Fake<fn::func_80250B04> animate;
        Fake<fn::func_802735A4> sound;
        Fake<fn::func_80273618> step;
        Fake<fn::func_80255D88> move([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.k); });
        Player h;
        h.flags(0x4);
        h.input(0x0001); // the stick held: no leave test takes bit 0x1
        h.speed(c.speed);
        h.rdram.write_f32(m + 0x20, 8.0f);
        h.rdram.write_f32(carry, 0.75f);
        h.handle(c.handler);
        ASSERT_EQ(animate.calls().size(), 1u);
        EXPECT_EQ(a3(animate.calls()[0]), (std::array<uint32_t, 3>{m, c.animation, c.rate})) << c.speed;
        EXPECT_EQ(changes.made(), c.changes);
        // The change after the step drops its result: the new action runs on the next frame.
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.speed(), c.speed_after);
        // Only func_80273E74 scales the magnitude, 8 * 0.75 = 6.
        EXPECT_EQ(h.rdram.f32(m + 0x20), c.handler == func_80273E74 ? 6.0f : 8.0f);
        const auto order = callees();
        ASSERT_GE(order.size(), 4u);
        // Only the first four calls are pinned, since a change may follow. The animation comes
        // before the step, so its rate is taken from the speed the step has not yet updated.
        EXPECT_EQ((std::vector<fn::Id>(order.begin(), order.begin() + 4)),
                  (std::vector<fn::Id>{fn::func_80250B04, fn::func_802735A4, fn::func_80273618, fn::func_80255D88}));
        EXPECT_EQ(sound.calls()[0].a[0], m);
        EXPECT_EQ(step.calls()[0].a[0], m);
        EXPECT_EQ(move.calls()[0].a[0], m);
    }
}
