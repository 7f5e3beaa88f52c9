// Rumble in state handlers, first group.
#include "scene_kit.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Range;
using gvda::testing::Case;
using gvda::testing::join;
using gvda::testing::moves;
using gvda::testing::run_cases;
using gvda::testing::Scene;
using gvda::testing::steps;
using Trace = std::vector<std::string>;

namespace {

// Rows reach memory as one of these bases plus a byte offset. Offsets used again and again: R +
// 0x02 is the input half, R + 0x0C the state word, R + 0x18 the phase, R + 0x1A the timer, R +
// 0x1C the state argument and R + 0x4C the vertical speed.
constexpr uint32_t R = Scene::R, M = Scene::M, F = Scene::F;
// A nonzero word here makes rumble requests leave no trace in the request fields, while the
// handlers still make the same calls. The last test runs with it at 0 and at 1.
constexpr uint32_t hold_flag = 0x8032D5F0;

} // namespace

// The rumble follows the state word as it stands after the air step, not the step's outcome. That
// is why a row with outcome 0 still rumbles if the word already holds 0x4000478, and why a landing
// that was taken over rumbles with 80 and not 40.
TEST(Group10_140, LandingRumblesOnlyWhenTheAirStepLeftTheLandingState) {
    // Calls shared by the rows that get past the cancel checks, in order, up to and including the
    // move. The cancel rows expect none of them, so a cancel has to leave before the first one.
    const Trace air{"8025163C(R,0x4008081,0)", "8026B444(R,0x4000478,0xC1,0)", "8026AA48(R)", "move(R,0)"};
    auto with = [&](Trace tail) {
        // Copies the prefix so that rows don't add to each other's trace. The tail goes between
        // the move and the closing 80269F40 call, which therefore comes after the state change and
        // the rumble.
        Trace t = air;
        t.insert(t.end(), tail.begin(), tail.end());
        t.push_back("80269F40(R,2,8,20)");
        return t;
    };
    // A row gives name, setup, expected return value, expected calls and an optional check of
    // memory. Cancels return 1, the rest 0. Input 0xA000 has both 0x2000 and 0x8000 set and must
    // give 0x188088A, so 0x2000 is tested first; 0x8FFF has 0x8000 without 0x2000.
    run_cases(func_8026B814,
              {
                  {"stop byte", [](Scene& s) { s.byte(0x8032DD94, 1); }, 1, {"state(R,0x30008AF,0)"}},
                  {"button 0x2000", [](Scene& s) { s.half(R + 0x02, 0xA000); }, 1, {"state(R,0x188088A,0)"}},
                  {"button 0x8000", [](Scene& s) { s.half(R + 0x02, 0x8FFF & ~0x2000); }, 1,
                   {"state(R,0x8008A9,0)"}},
                  {"in the air", moves(0), 0, with({"anim(R,0xC1)"})},
                  {"landed", moves(1), 0,
                   with({"8026A494(R)", "8026A224(R,0x20460)", "state(R,0x4000478,0)", "rumble(5,40)"}),
                   [](Scene& s) { EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{2, 40, 5, 0})); }},
                  {"landing taken by the landing test",
                   [](Scene& s) {
                       moves(1)(s);
                       // With 1 from this call the handler skips 8026A224 and the usual landing
                       // state, and goes to 0x2033C through 80253178. Outcome 1 is needed too,
                       // since the call is made only on the landing rows.
                       s.returns(fn::func_8026A494, {1});
                   },
                   0, with({"8026A494(R)", "sound(0x240BD081,M+0x54)", "80253178(R,0x2033C,0)", "rumble(5,80)"})},
                  {"already in the landing state, still in the air",
                   [](Scene& s) {
                       moves(0)(s);
                       // Presets the landing state while the outcome stays 0. A handler that tied
                       // its rumble to the landing branch would pass the other rows and fail here.
                       s.word(R + 0x0C, 0x04000478);
                   },
                   0, with({"anim(R,0xC1)", "rumble(5,40)"})},
              });
}

TEST(Group10_140, SecondAndThirdLandingsRumbleTheSameWay) {
    // Input 0xFFFF sets both button bits, yet this handler expects 0x8008A9, the reverse of the
    // order in the test above. The wall row stops the speed and plays the animation but expects no
    // rumble, as the state word is not the landing one.
    run_cases(func_8026B90C,
              {
                  {"button 0x8000", [](Scene& s) { s.half(R + 0x02, 0xFFFF); }, 1, {"state(R,0x8008A9,0)"}},
                  {"landed", moves(1), 0,
                   {"8025163C(R,0x4008081,0x24008081)", "8026B444(R,0x400047A,0x4,0)", "8026AA48(R)", "move(R,0)",
                    "8026A494(R)", "8026A224(R,0x20460)", "state(R,0x400047A,0)", "rumble(5,40)",
                    "80269F40(R,2,3,17)"}},
                  {"wall", moves(2), 0,
                   {"8025163C(R,0x4008081,0x24008081)", "8026B444(R,0x400047A,0x4,0)", "8026AA48(R)", "move(R,0)",
                    "anim(R,0x4)", "speed(R,0)", "80269F40(R,2,3,17)"}},
              });
    const Trace head{"8025163C(R,0x4008081,0x24048081)"};
    // This handler has no closing 80269F40 call, so a landing trace ends with the rumble.
    // Animation 0x13 is the plain case and 0x14 the deep floor case.
    run_cases(func_8026BE78,
              {
                  {"landed, scratch 0", moves(1), 0,
                   {"8025163C(R,0x4008081,0x24048081)", "8026B444(R,0x479,0x13,0x1)", "8026AA48(R)",
                    "move(R,0x1)", "8026A494(R)", "8026A224(R,0x20460)", "state(R,0x479,0)", "rumble(5,40)"}},
                  {"deep floor, scratch set",
                   [](Scene& s) {
                       // Together with 0x38 in the half at F, this selects animation 0x14, plays
                       // the extra sound before the air step and moves the phase from 0 to 1.
                       s.word(M + 0x110, 0x80);
                       s.half(F, 0x38);
                   },
                   0,
                   {"8025163C(R,0x4008081,0x24048081)", "sound(0x240C8081,M+0x54)", "8026B444(R,0x479,0x14,0x1)",
                    "8026AA48(R)", "move(R,0x1)", "anim(R,0x14)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 1u); }},
                  {"deep floor, later phase",
                   [](Scene& s) {
                       s.half(F, 0x38);
                       // In phase 2 the same floor value no longer selects 0x14 or the sound, and
                       // the phase must stay at 2 instead of going back to 1.
                       s.half(R + 0x18, 2);
                   },
                   0,
                   {"8025163C(R,0x4008081,0x24048081)", "8026B444(R,0x479,0x13,0x1)", "8026AA48(R)",
                    "move(R,0x1)", "anim(R,0x13)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 2u); }},
              });
}

// The spin speed moves toward 0x1800, or 0x2000 with input 0x0080, by at most 0x200 a frame and is
// then added to the angle. The pulse is the last call whatever the outcome, even after a landing
// has changed the state.
TEST(Group10_140, SpinTurnsFasterWithTheButtonAndPulsesEveryFrame) {
    auto spin = [](uint16_t angle, uint16_t speed, uint16_t input = 0) {
        return [=](Scene& s) {
            s.half(R + 0x3A, angle);
            s.half(R + 0x34, speed);
            s.half(R + 0x02, input);
            // A nonzero start shows that the handler adds the angle to this half and does not
            // overwrite it: 0x0100 + 0x2200 = 0x2300.
            s.half(M + 0x1C, 0x0100);
        };
    };
    run_cases(func_8026C034,
              {
                  {"speeding up", spin(0x1000, 0x1000), 0,
                   {"8037A860(4096,6144,512,512)", "anim(R,0x95)", "8025097C(R)", "8026ACD8(R)", "move(R,0)",
                    "pulse()"},
                   [](Scene& s) {
                       // 0x1000 + 0x200 = 0x1200. The angle uses the new speed, not the old one:
                       // 0x1000 + 0x1200 = 0x2200. In the next row 0x1F00 stops at 0x2000, and
                       // 0x7000 + 0x2000 = 0x9000 is negative as a signed half, so the angle
                       // counts as wrapped and the sound plays.
                       EXPECT_EQ(s.half(R + 0x34), 0x1200u);
                       EXPECT_EQ(s.half(R + 0x3A), 0x2200u);
                       EXPECT_EQ(s.half(M + 0x1C), 0x2300u);
                   }},
                  {"button held, the angle wraps", spin(0x7000, 0x1F00, 0x0080), 0,
                   {"8037A860(7936,8192,512,512)", "anim(R,0x95)", "8025097C(R)", "sound(0x4388081,M+0x54)",
                    "8026ACD8(R)", "move(R,0)", "pulse()"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x3A), 0x9000u); }},
                  {"landed",
                   [&](Scene& s) {
                       spin(0, 0x1800)(s);
                       moves(1)(s);
                       // Argument 1 selects animation 0x94 in place of 0x95. The speed already
                       // equals its target of 0x1800 here, so the step passes 6144 twice.
                       s.word(R + 0x1C, 1);
                   },
                   0,
                   {"8037A860(6144,6144,512,512)", "anim(R,0x94)", "8025097C(R)", "8026ACD8(R)", "move(R,0)",
                    "state(R,0x18800238,0)", "pulse()"}},
                  {"wall",
                   [&](Scene& s) {
                       spin(0, 0)(s);
                       moves(2)(s);
                   },
                   0,
                   {"8037A860(0,6144,512,512)", "anim(R,0x95)", "8025097C(R)", "8026ACD8(R)", "move(R,0)",
                    "802552FC(R,0)", "pulse()"}},
                  {"bounce",
                   [&](Scene& s) {
                       spin(0, 0)(s);
                       moves(6)(s);
                   },
                   0,
                   {"8037A860(0,6144,512,512)", "anim(R,0x95)", "8025097C(R)", "8026ACD8(R)", "move(R,0)",
                    "8026A12C(R)", "pulse()"}},
                  {"no turn: the same angle is no wrap",
                   [&](Scene& s) {
                       spin(0x1000, 0)(s);
                       // Without this the speed would rise from 0 to 0x200 and the angle would
                       // change. Forcing 0 keeps it at 0x1000, and the missing sound shows that a
                       // wrap needs the new angle to be strictly below the old one.
                       s.returns(fn::func_8037A860, {0});
                   },
                   0,
                   {"8037A860(0,6144,512,512)", "anim(R,0x95)", "8025097C(R)", "8026ACD8(R)", "move(R,0)", "pulse()"}},
                  {"animation near its end",
                   [&](Scene& s) {
                       spin(0, 0)(s);
                       // At animation frame 38 the argument becomes 1. This frame still plays
                       // 0x95, because the animation is chosen before the argument is written;
                       // 0x94 follows from the next frame.
                       s.half(M + 0x40, 38);
                   },
                   0,
                   {"8037A860(0,6144,512,512)", "anim(R,0x95)", "8025097C(R)", "8026ACD8(R)", "move(R,0)",
                    "pulse()"},
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x1C), 1u); }},
              });
}

// The strong rumble with state 0x2033A needs two things at once: a pitch of exactly the limit,
// -10922, and 1 from 8026A494. The rows below drop one condition at a time and then expect the
// ordinary landing.
TEST(Group10_140, DiveRumblesOnAHeadFirstLandingOnly) {
    auto dive = [](int16_t pitch, float vy, uint32_t outcome) {
        return [=](Scene& s) {
            s.half(R + 0x2C, static_cast<uint16_t>(pitch));
            s.flt(R + 0x4C, vy);
            moves(outcome)(s);
        };
    };
    const Trace head{"8025163C(R,0x4358081,0x24038081)", "anim(R,0x88)", "8024CC7C(R)", "8026AA48(R)", "move(R,0)"};
    auto with = [&](Trace tail) {
        Trace t = head;
        t.insert(t.end(), tail.begin(), tail.end());
        return t;
    };
    // The second value is the model's half, which gets the pitch with its sign changed, but only
    // on outcome 0.
    auto pitch_is = [](int16_t pitch, int16_t model) {
        return [=](Scene& s) {
            EXPECT_EQ(s.shalf(R + 0x2C), pitch);
            EXPECT_EQ(s.shalf(M + 0x1A), model);
        };
    };
    // Falling lowers the pitch by 512 down to -10922: -2000 gives -2512, while -10921 would give
    // -11433 and is clamped. Vertical speed 0.0 leaves the pitch alone, but NaN still pitches
    // down, so the handler's test must not be rewritten as a plain "less than zero". The setup at
    // the end clears the model half before each run; outcomes 3 to 5 expect it still 0.
    run_cases(
        func_8026C1E0,
        {
            {"falling, pitching down", dive(-2000, -1.0f, 0), 0, with({}), pitch_is(-2512, 2512)},
            {"falling, at the limit", dive(-10921, -1.0f, 0), 0, with({}), pitch_is(-10922, 10922)},
            {"falling, past the limit", dive(-10922, -1.0f, 0), 0, with({}), pitch_is(-10922, 10922)},
            {"falling, clamped", dive(-10500, std::nanf(""), 0), 0, with({}), pitch_is(-10922, 10922)},
            {"rising", dive(-2000, 0.0f, 0), 0, with({}), pitch_is(-2000, 2000)},
            {"head first into soft ground",
             [&](Scene& s) {
                 // 0xD556 is -10922 as a signed half, the clamp limit itself. One step short of
                 // it, 0xD557 or -10921, is no longer head first.
                 dive(static_cast<int16_t>(0xD556), -9.0f, 1)(s);
                 s.returns(fn::func_8026A494, {1});
             },
             0,
             with({"8026A494(R)", "rumble(5,80)", "sound(0x240BD081,M+0x54)", "80253178(R,0x2033A,0)"}),
             [](Scene& s) {
                 EXPECT_EQ(s.half(R + 0x2C), 0u);
                 // Only this bit is expected in the word, and the pitch is back at 0, so the next
                 // state doesn't start tilted.
                 EXPECT_EQ(s.word(R + 0x08), 0x10000u);
             }},
            {"soft ground, not head first",
             [&](Scene& s) {
                 dive(static_cast<int16_t>(0xD557), -9.0f, 1)(s);
                 s.returns(fn::func_8026A494, {1});
             },
             0, with({"8026A494(R)", "8026A224(R,0x20461)", "state(R,0x880456,0)"}),
             [](Scene& s) { EXPECT_EQ(s.half(R + 0x2C), 0u); }},
            {"head first, plain ground", dive(static_cast<int16_t>(0xD556), -9.0f, 1), 0,
             with({"8026A494(R)", "8026A224(R,0x20461)", "state(R,0x880456,0)"})},
            {"landed holding an object",
             [&](Scene& s) {
                 dive(-100, -9.0f, 1)(s);
                 // A held object changes the landing state from 0x880456 to 0x385; the calls
                 // before it stay the same.
                 s.word(R + 0x7C, Scene::H);
             },
             0, with({"8026A494(R)", "8026A224(R,0x20461)", "state(R,0x385,0)"})},
            {"landed hard",
             [&](Scene& s) {
                 dive(-100, -90.0f, 1)(s);
                 // The height the fall is measured from. With this and a speed of -90 the landing
                 // goes through 80253178 with argument 4 and rumbles with 80, though it isn't head
                 // first.
                 s.flt(R + 0xBC, 4000.0f);
             },
             0,
             with({"8026A494(R)", "8026A224(R,0x20461)", "rumble(5,80)", "8027F590(9)",
                   "sound(0x240AFF81,M+0x54)", "80253178(R,0x20461,0x4)"})},
            {"wall",
             [&](Scene& s) { dive(-100, 4.0f, 2)(s); }, 0,
             with({"802552FC(R,1)", "80253178(R,0x10208B0,0)"}),
             [](Scene& s) {
                 // The upward speed of 4 is cleared on a wall hit, so that the state that follows
                 // doesn't keep rising.
                 EXPECT_EQ(s.flt(R + 0x4C), 0.0f);
                 EXPECT_EQ(s.word(R + 0x08), 0x2u);
                 EXPECT_EQ(s.half(R + 0x2C), 0u);
             }},
            {"outcome 3", dive(-100, 4.0f, 3), 0, with({}), pitch_is(-100, 0)},
            {"outcome 4", dive(-100, 4.0f, 4), 0, with({}), pitch_is(-100, 0)},
            {"outcome 5", dive(-100, 4.0f, 5), 0, with({}), pitch_is(-100, 0)},
            {"bounce", dive(-100, 4.0f, 6), 0, with({"8026A12C(R)"})},
        },
        [](Scene& s) { s.half(M + 0x1A, 0); });
}

// A catch made in the dive state ends the handler with 1 before the air step, so no move is
// expected. In state 0x188088A the object is picked up as well, but the handler returns 0 and goes
// on to move.
TEST(Group10_140, DiveTakesAnObjectOnTheWay) {
    run_cases(func_8026C1E0,
              {
                  {"caught an object", [](Scene& s) { s.returns(fn::func_8024CC7C, {1}); }, 1,
                   {"8025163C(R,0x4358081,0x24038081)", "anim(R,0x88)", "8024CC7C(R)", "8024C66C(R)"},
                   [](Scene& s) { EXPECT_EQ(s.byte(Scene::B + 0x0A), 1u); }},
                  {"caught an object in the slide state",
                   [](Scene& s) {
                       s.returns(fn::func_8024CC7C, {1});
                       s.word(R + 0x0C, 0x0188088A);
                       s.word(R + 0x1C, 2);
                   },
                   0,
                   {"8025163C(R,0x4008081,0)", "anim(R,0x88)", "8024CC7C(R)", "8024C66C(R)", "8026AA48(R)",
                    "move(R,0)"}},
              });
}

TEST(Group10_140, CeilingStopRisesThenFallsAndRumblesOnLanding) {
    // Sets up phase 0 at a height of 100. The -1 in R + 0xBC can't be mistaken for a height the
    // handler stored, and the 30 at A + 0x08 sets when the rise ends.
    auto rising = [](int16_t t, float ceiling) {
        return [=](Scene& s) {
            s.half(R + 0x1A, static_cast<uint16_t>(t));
            s.flt(R + 0x40, 100.0f);
            s.flt(R + 0x6C, ceiling);
            s.flt(R + 0xBC, -1.0f);
            s.half(Scene::A + 0x08, 30);
        };
    };
    const Trace once{"80251120(R,0x4358081,0x10000)"};
    // The rise in a frame is 20 - 2 * timer while the timer is below 10: 20 on frame 0, 2 on frame
    // 9, none on frame 10. It is applied only if the new height plus 160 is strictly below the
    // ceiling: 100 + 2 + 160 = 262 fails against 262.0 and passes against 262.5.
    run_cases(
        func_8026C9FC,
        {
            {"first frame", rising(0, 1000.0f), 0,
             {"80251120(R,0x4358081,0x10000)", "80378800(M+0x20,R+0x3C)", "speed(R,0)", "anim(R,0x3C)",
              "sound(0x4378081,M+0x54)"},
             [](Scene& s) {
                 EXPECT_EQ(s.flt(R + 0x40), 120.0f);
                 // The rise also resets the height that falls are measured from, so a later hard
                 // landing counts from the raised position.
                 EXPECT_EQ(s.flt(R + 0xBC), 120.0f);
                 EXPECT_EQ(s.flt(M + 0x24), 120.0f);
                 EXPECT_EQ(s.flt(R + 0x4C), -50.0f);
                 EXPECT_EQ(s.half(R + 0x1A), 1u);
             }},
            {"frame 9 under a ceiling", rising(9, 262.0f), 0,
             {"80251120(R,0x4358081,0x10000)", "speed(R,0)", "anim(R,0x3C)"},
             [](Scene& s) { EXPECT_EQ(s.flt(R + 0x40), 100.0f); }},
            {"frame 9, room enough", rising(9, 262.5f), 0,
             {"80251120(R,0x4358081,0x10000)", "80378800(M+0x20,R+0x3C)", "speed(R,0)", "anim(R,0x3C)"},
             [](Scene& s) { EXPECT_EQ(s.flt(R + 0x40), 102.0f); }},
            {"frame 10", rising(10, 1000.0f), 0, {"80251120(R,0x4358081,0x10000)", "speed(R,0)", "anim(R,0x3C)"},
             [](Scene& s) { EXPECT_EQ(s.flt(R + 0x40), 100.0f); }},
            {"frame 32 with argument", [&](Scene& s) {
                 rising(32, 1000.0f)(s);
                 // Argument 1 selects animation 0x3B in place of 0x3C. The timer reaches 33 here,
                 // one short of 30 + 4, so the phase stays 0; the next row reaches 34 and switches
                 // to phase 1.
                 s.word(R + 0x1C, 1);
             },
             0, {"80251120(R,0x4358081,0x10000)", "speed(R,0)", "anim(R,0x3B)"},
             [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 0u); }},
            {"frame 33: down", rising(33, 1000.0f), 0,
             {"80251120(R,0x4358081,0x10000)", "speed(R,0)", "anim(R,0x3C)", "sound(0x24228081,M+0x54)"},
             [](Scene& s) {
                 EXPECT_EQ(s.half(R + 0x18), 1u);
                 EXPECT_EQ(s.half(R + 0x1A), 34u);
             }},
        });
    // Starts in phase 1, where the handler moves through the air step. The upward speed of 5 lets
    // the wall row show that it is cleared.
    auto falling = [](uint32_t outcome) {
        return [=](Scene& s) {
            s.half(R + 0x18, 1);
            s.flt(R + 0x4C, 5.0f);
            moves(outcome)(s);
        };
    };
    // Each landing row ends with 8027F590(2), after the state change and after the 8027F590(9) of
    // a hard landing. The ordinary landing expects no rumble; only the taken and the hard one do.
    run_cases(func_8026C9FC,
              {
                  {"in the air", falling(0), 0, {"80251120(R,0x4358081,0x10000)", "anim(R,0x3D)", "move(R,0)"}},
                  {"wall", falling(2), 0,
                   {"80251120(R,0x4358081,0x10000)", "anim(R,0x3D)", "move(R,0)", "speed(R,-16)",
                    "state(R,0x10208B0,0)"},
                   [](Scene& s) {
                       EXPECT_EQ(s.flt(R + 0x4C), 0.0f);
                       EXPECT_EQ(s.word(R + 0x08), 0x2u);
                   }},
                  {"landing taken",
                   [&](Scene& s) {
                       falling(1)(s);
                       s.returns(fn::func_8026A494, {1});
                   },
                   0,
                   {"80251120(R,0x4358081,0x10000)", "anim(R,0x3D)", "move(R,0)", "8026A494(R)", "rumble(5,80)",
                    "sound(0x240BD081,M+0x54)", "state(R,0x2033B,0)", "8027F590(2)"},
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x08), 0x10000u); }},
                  {"landed", falling(1), 0,
                   {"80251120(R,0x4358081,0x10000)", "anim(R,0x3D)", "move(R,0)", "8026A494(R)",
                    "80251574(R,0x4608081)", "8026A224(R,0x20460)", "state(R,0x80023C,0)", "8027F590(2)"},
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x08), 0x10010u); }},
                  {"landed hard",
                   [&](Scene& s) {
                       falling(1)(s);
                       s.flt(R + 0x4C, -60.0f);
                       s.flt(R + 0xBC, 4000.0f);
                   },
                   0,
                   {"80251120(R,0x4358081,0x10000)", "anim(R,0x3D)", "move(R,0)", "8026A494(R)",
                    "80251574(R,0x4608081)", "8026A224(R,0x20460)", "rumble(5,80)", "8027F590(9)",
                    "sound(0x240AFF81,M+0x54)", "80253178(R,0x20460,0x4)", "8027F590(2)"},
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x08), 0u); }},
              });
}

// The gauge loses 10 and is then raised to 255 if it ended below: 266 gives 256, 260 gives 250 and
// so 255, and 100 goes up to 255. The subtraction wraps in 16 bits before the comparison, so
// -32763 becomes 32763 and isn't clamped.
TEST(Group10_140, SlidesLowerTheGaugeToNoLessThan255AndPulse) {
    struct Row {
        int16_t gauge, after;
    };
    for (const Row& r : {Row{266, 256}, Row{265, 255}, Row{260, 255}, Row{100, 255}, Row{-32763, 32763}}) {
        for (velkor_func_t* f : {func_8026CD0C, func_8026CE50}) {
            SCOPED_TRACE(r.gauge);
            // A new scene for each handler, so the second one doesn't start from a gauge the first
            // has already lowered.
            Scene s;
            s.half(R + 0xAE, static_cast<uint16_t>(r.gauge));
            s.run_v0(f);
            EXPECT_EQ(s.shalf(R + 0xAE), r.after);
        }
    }
    run_cases(func_8026CD0C,
              {
                  {"sliding",
                   [](Scene& s) {
                       s.flt(R + 0x54, 12.5f);
                       // The handler adds 3 to this word each frame, so 7 becomes 10. Starting
                       // from something other than 0 tells adding from storing.
                       s.word(M + 0x110, 7);
                   },
                   0,
                   {"8025163C(R,0x4008081,0)", "speed(R,12.5)", "move(R,0)", "anim(R,0x4D)",
                    "sound(0x14100001,M+0x54)", "pulse()"},
                   [](Scene& s) {
                       EXPECT_EQ(s.word(M + 0x110), 10u);
                       EXPECT_EQ(s.word(R + 0x08), 0x800u);
                   }},
                  {"landed with argument",
                   [](Scene& s) {
                       // Argument 3 changes the last argument of 8025163C from 0 to 0xFFFFFFFF and
                       // the animation from 0x4D to 0x29. The animation, sound and pulse still
                       // follow the landing's state change.
                       s.word(R + 0x1C, 3);
                       moves(1)(s);
                   },
                   0,
                   {"8025163C(R,0x4008081,0xFFFFFFFF)", "speed(R,0)", "move(R,0)", "802514AC(R,0x4088081)",
                    "state(R,0x20449,0)", "anim(R,0x29)", "sound(0x14100001,M+0x54)", "pulse()"}},
              });
    // This slide makes neither the 8025163C call nor the sound call of the first one, and a
    // negative forward speed is passed on with its sign. The counter goes up by 3 here too.
    run_cases(func_8026CE50,
              {
                  {"sliding", [](Scene& s) { s.flt(R + 0x54, -3.0f); }, 0,
                   {"speed(R,-3)", "move(R,0)", "anim(R,0x56)", "pulse()"},
                   [](Scene& s) { EXPECT_EQ(s.word(M + 0x110), 3u); }},
                  {"landed", moves(1), 0,
                   {"speed(R,0)", "move(R,0)", "802514AC(R,0x4088081)", "state(R,0x20449,0)", "anim(R,0x56)",
                    "pulse()"}},
              });
}

TEST(Group10_140, RequestsAreIgnoredWhileHeldButTheHandlersRunUnchanged) {
    for (uint32_t held : {0u, 1u}) {
        SCOPED_TRACE(held);
        Scene s;
        s.word(hold_flag, held);
        // Makes the air step report a landing. With 1 from 8026A494 and the pitch at its limit,
        // this is the head first landing from the dive test, chosen because it asks for a rumble.
        s.returns(fn::func_80256B24, {1});
        s.returns(fn::func_8026A494, {1});
        s.half(R + 0x2C, 0xD556);
        EXPECT_EQ(s.run_v0(func_8026C1E0), 0u);
        EXPECT_EQ(s.word(R + 0x0C), 0x0002033Au); // the state change ran
        // The request call is made with the same arguments in both passes. The flag takes effect
        // inside the request, so only the fields checked next differ: 80 and 5 are stored when it
        // is 0, and nothing when it is 1.
        EXPECT_EQ(s.rumbles(), (Trace{"rumble(5,80)"}));
        EXPECT_EQ(s.pending_request(), held ? (std::vector<uint32_t>{0, 0, 0, 0}) : (std::vector<uint32_t>{1, 80, 5, 0}));
        // Runs in the same scene, on what the dive handler left behind, to check that the flag
        // also holds back the pulse and not just the single rumble.
        s.run_v0(func_8026C034);
        EXPECT_EQ(s.half(0x80877E3C), held ? 0u : 7u); // the pulse's tail
    }
}
