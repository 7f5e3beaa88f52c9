// Rumble in state handlers, second group.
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

// Runs state handlers against a scripted scene and checks what they call and what they leave in
// memory, rumble requests included. A case plants fields and scripted return values in a Scene,
// runs the handler, then compares the call trace and, where it matters, the stored fields. A full
// trace comparison also fixes the order of calls, so an extra, missing or moved call fails it.
// Setup lambdas plant a baseline and cases override single fields afterwards, so the override has
// to follow the baseline call. The constants are bases to which the tests add field offsets.
constexpr uint32_t R = Scene::R, M = Scene::M, O = Scene::O, H = Scene::H, F = Scene::F, P = Scene::P;

// The speeds and limits of the three jumps, planted in the patch data.
void plant_jump_tables(Scene& s) {
    // Two tables of three floats lie back to back, both indexed by the jump argument: upward
    // speeds 45, 60, 100, then minimum forward speeds 32, 36, 48. Argument 1 therefore takes 60
    // and 36.
    s.h.rdram.plant_table<float>(0x8081086C, {45.0f, 60.0f, 100.0f, 32.0f, 36.0f, 48.0f});
}

} // namespace

// The forward speed is raised to the table value but never lowered in these rows: 20 becomes 32
// and 47.5 becomes 48, while 36 already meets its limit and gets no speed call. The NaN row is
// raised too, so the test has to treat an unordered comparison as below the limit.
TEST(Group10_141, TripleJumpTakesItsSpeedFromThePatchTables) {
    struct Row {
        uint32_t argument;
        float speed;
        float vy, speed_after;
        // Calls expected ahead of the ones all rows share; empty when the argument is past the
        // tables.
        Trace first;
    };
    const Row rows[] = {
        {0, 20.0f, 45.0f, 32.0f, {"sound(0x306C4081,M+0x54)", "speed(R,32)"}},
        {1, 36.0f, 60.0f, 36.0f, {"sound(0x306C4081,M+0x54)"}},
        {2, 47.5f, 100.0f, 48.0f, {"sound(0x306D4081,M+0x54)", "speed(R,48)"}},
        {2, std::nanf(""), 100.0f, 48.0f, {"sound(0x306D4081,M+0x54)", "speed(R,48)"}},
        {3, 20.0f, -7.0f, 20.0f, {}}, // past the tables: nothing is read or set
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.argument << " " << r.speed);
        Scene s;
        plant_jump_tables(s);
        s.word(R + 0x1C, r.argument);
        s.flt(R + 0x54, r.speed);
        // A value found in neither table, so the row with argument 3 can prove that the field is
        // left alone.
        s.flt(R + 0x4C, -7.0f);
        s.returns(fn::func_8037A9A8, {0x1234});
        EXPECT_EQ(s.run_v0(func_8026CF28), 0u);
        // The handler passes the speed after any raise and the negated vertical speed. Argument 0
        // gives 8037A9A8(32,-45); argument 3 keeps -7, which negated reads 7. The sign is built as
        // text because the rows hold the value before negation.
        EXPECT_EQ(s.trace(), join(r.first, {"8025163C(R,0x4008081,0)", "anim(R,0x88)", "8026AA48(R)", "move(R,0)",
                                            "8037A9A8(" + std::to_string(static_cast<int>(r.speed_after)) + "," +
                                                (r.argument <= 2 ? "-" + std::to_string(static_cast<int>(r.vy)) : "7") +
                                                ")"}));
        EXPECT_EQ(s.flt(R + 0x4C), r.vy);
        EXPECT_EQ(s.half(R + 0x1A), 1u);
        // The angle returned by 8037A9A8 must reach the model unchanged, which is why the scripted
        // result is a recognisable pattern.
        EXPECT_EQ(s.half(M + 0x1A), 0x1234u);
    }
}

// Landing with argument 0 or 1 enters the same state with the argument raised by one, so the chain
// advances; argument 2 ends it in another state. The three landings ask for the same rumble, and
// the other outcomes ask for none.
TEST(Group10_141, TripleJumpLandsIntoTheNextJumpWithARumble) {
    // Calls made before the movement outcome is examined. The vertical speed stays 0 in these
    // cases, so its negation prints as -0 in the later 8037A9A8 call.
    const Trace air{"8025163C(R,0x4008081,0)", "anim(R,0x88)", "8026AA48(R)", "move(R,0)"};
    run_cases(func_8026CF28,
              {
                  {"first landing",
                   [](Scene& s) {
                       moves(1)(s);
                       s.word(R + 0x1C, 0);
                   },
                   0, join(air, {"state(R,0x8AE,0x1)", "rumble(5,80)", "8037A9A8(0,-0)"}),
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x08), 0x10000u); }},
                  {"second landing",
                   [](Scene& s) {
                       moves(1)(s);
                       s.word(R + 0x1C, 1);
                   },
                   0, join(air, {"state(R,0x8AE,0x2)", "rumble(5,80)", "8037A9A8(0,-0)"})},
                  {"last landing drops the held object",
                   [](Scene& s) {
                       moves(1)(s);
                       s.word(R + 0x1C, 2);
                       // Without an object in this slot the drop could not be seen. The checks
                       // want both sides of the link updated: the object receives its release
                       // value and the slot returns to 0.
                       s.word(R + 0x7C, H);
                   },
                   0, join(air, {"state(R,0x8C0453,0)", "rumble(5,80)", "8037A9A8(0,-0)"}),
                   [](Scene& s) {
                       EXPECT_EQ(s.word(H + 0x134), 0x00400000u);
                       EXPECT_EQ(s.word(R + 0x7C), 0u);
                   }},
                  {"wall", moves(2), 0, join(air, {"802552FC(R,0)", "8037A9A8(0,-0)"})},
                  {"bounce", moves(6), 0, join(air, {"8026A12C(R)", "8037A9A8(0,-0)"})},
                  {"outcome 3", moves(3), 0, join(air, {"8037A9A8(0,-0)"})},
              },
              [](Scene& s) {
                  plant_jump_tables(s);
                  // A nonzero count marks a later frame, so the opening sound and the table speeds
                  // are skipped and do not appear in the traces.
                  s.half(R + 0x1A, 5);
              });
}

// The helper returns the movement outcome itself, so the expected return value follows the number
// given to step. A landing first asks for rumble(5,40), then calls 8026A494; if that returns
// nonzero, a second, stronger request follows and the normal landing state is not entered.
TEST(Group10_141, AirStepAsksForTwoRumblesWhenTheLandingTestTakesTheLanding) {
    auto step = [](uint32_t outcome, uint32_t state) {
        return [=](Scene& s) {
            moves(outcome)(s);
            s.word(R + 0x0C, state);
            // The two possible landing arguments get different values, 0x21 here and 0x33 in the
            // byte at 0xB2, so the trace shows which one the handler picked. States 0x010208BD and
            // 0x010208BE pick the byte; the other landing cases pick the word.
            s.word(R + 0x1C, 0x21);
            s.byte(R + 0xB2, 0x33);
        };
    };
    // The second argument is the state entered on landing, the third is handed to 8026A224, and
    // the fourth is the animation set while still in the air.
    const std::initializer_list<uint32_t> args{Scene::R, 0x00020462, 0x00020460, 0x2D};
    // This helper needs register arguments and a stack argument, so it is run by hand here in
    // place of run_cases.
    auto run = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Scene s;
            c.setup(s);
            // The fifth argument travels on the stack as raw float bits. It has to be planted
            // before the run, and it shows up as the -16 in the first speed call.
            s.h.stack_args({gvda::f32_to_bits(-16.0f)});
            EXPECT_EQ(s.run_v0(func_8026D1B0, args), c.v0);
            EXPECT_EQ(s.trace(), c.trace);
            if (c.check) {
                c.check(s);
            }
        }
    };
    const Trace head{"speed(R,-16)", "move(R,0)"};
    run({
        {"in the air", step(0, 0x010208B0), 0, join(head, {"anim(R,0x2D)"})},
        {"landed", step(1, 0x010208B0), 1,
         join(head, {"rumble(5,40)", "8026A494(R)", "8026A224(R,0x20460)", "state(R,0x20462,0x21)"})},
        {"landed from 0x010208BD", step(1, 0x010208BD), 1,
         join(head, {"rumble(5,40)", "8026A494(R)", "8026A224(R,0x20460)", "state(R,0x20462,0x33)"})},
        {"landed from 0x010208BE", step(1, 0x010208BE), 1,
         join(head, {"rumble(5,40)", "8026A494(R)", "8026A224(R,0x20460)", "state(R,0x20462,0x33)"})},
        {"landed from 0x010208B6", step(1, 0x010208B6), 1,
         join(head, {"8026A494(R)", "8026A224(R,0x20460)", "state(R,0x20462,0x21)"})},
        {"landing taken",
         [&](Scene& s) {
             step(1, 0x010208B0)(s);
             // A nonzero result means the landing was dealt with by 8026A494, so 8026A224 and the
             // landing state must be absent from the trace.
             s.returns(fn::func_8026A494, {1});
         },
         1,
         join(head, {"rumble(5,40)", "8026A494(R)", "sound(0x240BD081,M+0x54)", "80253178(R,0x2033C,0)",
                     "rumble(5,80)"}),
         [](Scene& s) {
             // Two requests are made in one run and the second replaces the first. The pending
             // record holds 80 before 5, the reverse of the order in the trace.
             EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{1, 80, 5, 0})); // the later request
             EXPECT_EQ(s.word(R + 0x08), 0x10000u);
         }},
        {"wall", [&](Scene& s) {
             step(2, 0x010208B0)(s);
             // An upward speed must be cleared at the wall, so it starts at 2 to make the change
             // to 0 visible. The forward speed flips as well: -16 goes in and 16 comes out.
             s.flt(R + 0x4C, 2.0f);
         },
         2, join(head, {"anim(R,0x2)", "802552FC(R,0)", "speed(R,16)"}),
         [](Scene& s) { EXPECT_EQ(s.flt(R + 0x4C), 0.0f); }},
        {"bounce", step(6, 0x010208B0), 6, join(head, {"8026A12C(R)"})},
        {"outcome 4", step(4, 0x010208B0), 4, head},
    });
}

// Floor value 1 takes the lava path: the upward speed becomes 84 and damage is added to the byte
// at 0xB2. Other floors give a weaker bounce until the bounce count or the vertical speed ends it.
// With no stick input the speed passes through 8037A8B4 first.
TEST(Group10_141, BurntJumpBouncesOnLavaWithDamage) {
    auto lava = [](uint32_t flags, uint16_t floor) {
        return [=](Scene& s) {
            // Bit 0x20000 marks the opening sound and rumble as already done, so cases that set it
            // start directly at the shared calls. Bits 0x10 and 0x4 choose the damage.
            s.word(R + 0x04, flags);
            s.half(F, floor);
            // The damage counter starts above zero to show that damage is added to it and does not
            // overwrite it.
            s.byte(R + 0xB2, 2);
            s.flt(R + 0x4C, -30.0f);
            s.flt(R + 0x54, 10.0f);
            // 0x100 is the lowest health that still counts as alive here; the out of health case
            // lowers it by one, to 0xFF, to cross the edge.
            s.half(R + 0xAE, 0x100);
            // The scripted result equals the speed that went in, so the later halving to 5 starts
            // from a known 10.
            s.returns_float(fn::func_8037A8B4, {10.0f});
            moves(1)(s);
        };
    };
    const Trace head{"8037A8B4(10,0,0.35,0.35)", "8026ACD8(R)", "move(R,0)"};
    run_cases(
        func_8026E2B4,
        {
            {"first frame on lava", lava(0x0, 1), 0,
             join(join({"80251120(R,0x2414A081,0x20000)", "rumble(5,80)"}, head),
                  join({"sound(0x2414A081,M+0x54)", "rumble(5,80)", "anim(R,0x29)", "sound(0x14100001,M+0x54)"},
                       {"pulse()"})),
             [](Scene& s) {
                 // 2 plus 18 is 20 with no flag set. With bit 0x10 the addition is 12, giving 14,
                 // and with bit 0x4 nothing is added and the second sound is left out.
                 EXPECT_EQ(s.byte(R + 0xB2), 20u);
                 EXPECT_EQ(s.flt(R + 0x4C), 84.0f);
                 EXPECT_EQ(s.word(R + 0x08), 0x800u);
                 EXPECT_EQ(s.byte(Scene::B + 0x05), 8u);
             }},
            {"on lava, light", lava(0x20010, 1), 0,
             join(head, {"sound(0x2414A081,M+0x54)", "rumble(5,80)", "anim(R,0x29)", "sound(0x14100001,M+0x54)",
                         "pulse()"}),
             [](Scene& s) { EXPECT_EQ(s.byte(R + 0xB2), 14u); }},
            {"on lava, protected", lava(0x20004, 1), 0,
             join(head, {"sound(0x2414A081,M+0x54)", "rumble(5,80)", "anim(R,0x29)", "pulse()"}),
             [](Scene& s) {
                 EXPECT_EQ(s.byte(R + 0xB2), 2u);
                 EXPECT_EQ(s.word(R + 0x08), 0u);
             }},
            {"other floor, bouncing", lava(0x20000, 0), 0,
             join(head, {"80251574(R,0x4188081)", "speed(R,5)", "anim(R,0x29)", "pulse()"}),
             [](Scene& s) {
                 // -30 times -0.4 is 12, and the forward speed is halved from 10 to 5. The bounce
                 // count goes from 0 to 1.
                 EXPECT_EQ(s.flt(R + 0x4C), 12.0f);
                 EXPECT_EQ(s.half(R + 0x18), 1u);
             }},
            // The bounce is taken in single: -2.3 x -0.4 rounds to 0x3F6B851F (0.92), in double to 0x3F6B851E.
            {"other floor, bouncing at a speed that is not exact",
             [&](Scene& s) {
                 lava(0x20000, 0)(s);
                 s.flt(R + 0x4C, -2.3f);
             },
             0, join(head, {"80251574(R,0x4188081)", "speed(R,5)", "anim(R,0x29)", "pulse()"}),
             [](Scene& s) { EXPECT_EQ(s.flt(R + 0x4C), 0.92f); }},
            {"other floor, third bounce",
             [&](Scene& s) {
                 lava(0x20000, 0)(s);
                 // Two bounces are already counted, so this contact changes the state and skips
                 // the halving of the speed.
                 s.half(R + 0x18, 2);
             },
             0, join(head, {"80251574(R,0x4188081)", "state(R,0x8000239,0)", "anim(R,0x29)", "pulse()"})},
            {"other floor, rising",
             [&](Scene& s) {
                 lava(0x20000, 0)(s);
                 // Zero is the edge: the bounce needs a speed below 0, so a standstill changes the
                 // state at once even though no bounce has been counted.
                 s.flt(R + 0x4C, 0.0f);
             },
             0, join(head, {"80251574(R,0x4188081)", "state(R,0x8000239,0)", "anim(R,0x29)", "pulse()"})},
            {"stick held: no slowing",
             [&](Scene& s) {
                 lava(0x20000, 2)(s);
                 // Stick input removes the 8037A8B4 call from the front of the trace, which is why
                 // this case cannot reuse head.
                 s.word(R + 0x00, 0x00010001);
                 moves(2)(s);
             },
             0, {"8026ACD8(R)", "move(R,0)", "802552FC(R,0)", "anim(R,0x29)", "pulse()"}},
            {"out of health",
             [&](Scene& s) {
                 lava(0x20000, 2)(s);
                 moves(6)(s);
                 s.half(R + 0xAE, 0xFF);
             },
             0, join(head, {"8026A12C(R)", "anim(R,0x29)", "8024A9CC(R,0x12)", "pulse()"})},
        });
    {
        Scene s; // rising over water terrain: no slide flag
        s.word(R + 0x04, 0x20000);
        s.half(Scene::Q + 0x02, 0xFFF2);
        s.flt(R + 0x4C, 3.0f);
        s.half(R + 0xAE, 0x100);
        s.run_v0(func_8026E2B4);
        EXPECT_EQ(s.word(R + 0x08), 0u);
    }
}

// Covers the outcomes of the shot, the angle it derives from its speeds, and the slow loss of
// speed with its lower limit of 10.
TEST(Group10_141, ShotThroughTheAirPitchesAndRumblesOnLanding) {
    auto shot = [](uint8_t mode, uint32_t outcome) {
        return [=](Scene& s) {
            // The second byte is the value expected back as the middle argument of 80286188 when
            // the shot lands or hits a wall. The first byte is the mode.
            s.h.rdram.write(P, {mode, 0x05});
            moves(outcome)(s);
            s.flt(R + 0x54, 50.0f);
            s.flt(R + 0x4C, 10.0f);
            // Mode 2 replaces this 7 by 2, while mode 3 must leave it, so the starting value has
            // to differ from 2.
            s.half(Scene::V + 0x1E, 7);
            s.returns(fn::func_8037A9A8, {0x0F00});
        };
    };
    const Trace head{"speed(R,50)", "80251120(R,0x24048081,0x20000)", "move(R,0)"};
    run_cases(func_8026E968,
              {
                  {"flying", shot(2, 0), 0, join(head, {"anim(R,0x15)", "8037A9A8(50,10)", "pulse()"}),
                   [](Scene& s) {
                       EXPECT_EQ(s.half(R + 0x2C), 0x0F00u);
                       // The model gets the negated pitch, while the player field keeps the
                       // positive one.
                       EXPECT_EQ(s.shalf(M + 0x1A), -0x0F00);
                       EXPECT_EQ(s.half(Scene::V + 0x1E), 2u);
                       // 50 less 0.05 is 49.95. In the wall case the same step starts from -16,
                       // falls below 10 and is lifted, which explains the late speed(R,10) there.
                       EXPECT_EQ(s.flt(R + 0x54), 49.95f);
                       EXPECT_EQ(s.word(R + 0x08), 0x1u);
                   }},
                  {"flying, mode 3", shot(3, 0), 0, join(head, {"anim(R,0x15)", "8037A9A8(50,10)", "pulse()"}),
                   [](Scene& s) { EXPECT_EQ(s.half(Scene::V + 0x1E), 7u); }},
                  {"landed", shot(2, 1), 0,
                   join(head, {"state(R,0x880456,0)", "80286188(P,5,1)", "rumble(5,80)", "pulse()"}),
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x2C), 0u); }},
                  {"wall", shot(2, 2), 0,
                   join(head, {"speed(R,-16)", "state(R,0x10208B0,0)", "80286188(P,5,1)", "speed(R,10)", "pulse()"}),
                   [](Scene& s) {
                       EXPECT_EQ(s.flt(R + 0x4C), 0.0f);
                       EXPECT_EQ(s.word(R + 0x08), 0x2u);
                   }},
                  {"bounce", shot(2, 6), 0, join(head, {"8026A12C(R)", "pulse()"})},
                  {"falling with the flight cap",
                   [&](Scene& s) {
                       shot(2, 3)(s);
                       s.word(R + 0x04, 0x8);
                       s.flt(R + 0x4C, -1.0f);
                   },
                   0, join(head, {"state(R,0x10880899,0)", "pulse()"})},
              });
    // Pins the lower limit of the speed loss from both sides.
    struct Slow {
        float speed;
        bool raised;
    };
    // 10.05 less 0.05 rounds to 10 and is not below the limit, so no second speed call is made.
    // 10.04 gives 9.99 and is raised to 10, as is 2.
    for (const Slow& c : {Slow{10.05f, false}, Slow{10.04f, true}, Slow{2.0f, true}}) {
        SCOPED_TRACE(c.speed);
        Scene s;
        s.flt(R + 0x54, c.speed);
        // Outcome 3 keeps the run away from the landing, wall and bounce branches, which would set
        // state or speed themselves.
        s.returns(fn::func_80256B24, {3});
        s.run_v0(func_8026E968);
        // The trace is filtered to the speed setter: one call comes from the opening of the
        // handler and a second one appears if the limit was applied.
        const auto speeds = s.trace({fn::func_80251708});
        EXPECT_EQ(speeds.size(), c.raised ? 2u : 1u);
        // The subtraction is done in double and then narrowed, so the expected value is built in
        // the same way to compare exactly.
        EXPECT_EQ(s.flt(R + 0x54), c.raised ? 10.0f : static_cast<float>(static_cast<double>(c.speed) - 0.05));
    }
}

// The rumble needs three things at once: a pitch of 0 or less before the step, a pitch above 0
// after it, and a speed not below 48. NaN is not below 48 and so passes. The fast flag is separate
// and needs a pitch above 0x800.
TEST(Group10_141, FlightRumblesFor50FramesWhenThePitchCrossesZeroFast) {
    // The crossing: outcome 0 keeps the pitch, a fake movement step raises it above 0.
    struct Cross {
        const char* what;
        int16_t before, after;
        float speed;
        bool rumble, fast_flag;
    };
    // Neighbouring rows differ around one limit: 48 against 47.5 for the speed, 0 against 1 for
    // the pitch before the step, and 0x801 against 0x800 for the flag. Going from 0x801 to 0x800
    // neither crosses zero nor exceeds the flag limit.
    const Cross crossings[] = {
        {"0 to 1 at 48", 0, 1, 48.0f, true, false},         {"-5 to 0x801 at 60", -5, 0x801, 60.0f, true, true},
        {"0 to 1 at 47.5", 0, 1, 47.5f, false, false},      {"1 to 2 at 60", 1, 2, 60.0f, false, false},
        {"0 to 0 at 60", 0, 0, 60.0f, false, false},        {"0x800 at 60", 0x801, 0x800, 60.0f, false, false},
        {"-1 to 5, speed NaN", -1, 5, std::nanf(""), true, false},
    };
    for (const Cross& c : crossings) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.h.rdram.write(P, {3, 1});
        // Without bit 0x8 the handler leaves the flight at once and returns 1, and the crossing
        // would never be reached.
        s.word(R + 0x04, 0x8);
        // Phase 1 is past the take-off animation, which keeps its calls out of the expected trace.
        s.half(R + 0x18, 1);
        s.half(R + 0x2C, static_cast<uint16_t>(c.before));
        s.flt(R + 0x54, c.speed);
        s.word(0x80226CB8, 13);
        const int16_t after = c.after;
        // The fake changes the pitch in the middle of the run. The handler must therefore read the
        // old pitch before the movement call and the new one after it; reading both on one side
        // would see no crossing.
        s.on(fn::func_80256B24, [after](uint8_t* rdram, velkor_context* ctx) {
            sh(rdram, R + 0x2C, static_cast<uint16_t>(after));
            set_gpr(ctx, reg::v0, 0);
        });
        EXPECT_EQ(s.run_v0(func_8026EC00), 0u);
        Trace t{"8026B17C(R)", "move(R,0)"};
        if (c.rumble) {
            t.insert(t.end(), {"sound(0x4568081,M+0x54)", "sound(0x242E8081,M+0x54)", "rumble(50,40)"});
        }
        t.insert(t.end(), {"sound(0x14170001,M+0x54)", "80251274(R)"});
        EXPECT_EQ(s.trace(), t);
        EXPECT_EQ(s.word(R + 0x08), c.fast_flag ? 0x1u : 0u);
        // The model must show the pitch left by the movement step, negated, and not the one from
        // before it.
        EXPECT_EQ(s.shalf(M + 0x1A), static_cast<int16_t>(-after));
    }
}

// Cancelling or losing the cap returns 1 before any movement. Otherwise the handler moves, acts on
// the outcome and finishes with the two tail calls, even after a landing or a wall has changed the
// state. The second half covers the take-off animation.
TEST(Group10_141, FlightStartsEndsAndHitsWalls) {
    auto flight = [](uint8_t mode, uint32_t outcome) {
        return [=](Scene& s) {
            s.h.rdram.write(P, {mode, 0x06});
            s.word(R + 0x04, 0x8);
            s.half(R + 0x18, 1);
            s.half(R + 0x2C, 0x0100);
            s.half(R + 0x30, 0x0123);
            s.flt(R + 0x54, 30.0f);
            moves(outcome)(s);
        };
    };
    const Trace tail{"sound(0x14170001,M+0x54)", "80251274(R)"};
    run_cases(
        func_8026EC00,
        {
            {"cancelled", [](Scene& s) {
                 // In mode 3 leaving the flight also calls 80286188 with the second byte, 6. The
                 // next case repeats the cancel in mode 2, where that call is absent.
                 s.h.rdram.write(P, {3, 0x06});
                 s.half(R + 0x02, 0x8000);
             },
             1, {"80286188(P,6,1)", "state(R,0x8008A9,0x1)"}},
            {"cancelled, other mode", [](Scene& s) {
                 s.h.rdram.write(P, {2, 0x06});
                 s.half(R + 0x02, 0x8000);
             },
             1, {"state(R,0x8008A9,0x1)"}},
            {"cap gone", [](Scene& s) { s.h.rdram.write(P, {3, 0x06}); }, 1,
             {"80286188(P,6,1)", "state(R,0x100088C,0)"}},
            {"gliding", flight(2, 0), 0, join({"80286188(P,3,1)", "8026B17C(R)", "move(R,0)"}, tail),
             [](Scene& s) {
                 EXPECT_EQ(s.shalf(M + 0x1A), -0x100);
                 EXPECT_EQ(s.half(M + 0x1E), 0x0123u);
                 EXPECT_EQ(s.half(R + 0x1A), 0u);
             }},
            {"landed", flight(3, 1), 0,
             join({"8026B17C(R)", "move(R,0)", "state(R,0x880456,0)", "anim(R,0x88)", "80250C7C(R,7)",
                   "80286188(P,6,1)", "rumble(5,60)"},
                  tail),
             [](Scene& s) { EXPECT_EQ(s.half(R + 0x2C), 0u); }},
            {"wall",
             [&](Scene& s) {
                 flight(3, 2)(s);
                 // Outcome 2 splits on this pointer: with a wall set the flight ends and the speed
                 // becomes -16, and with it zero the hit is treated as a ceiling and the flight
                 // goes on.
                 s.word(R + 0x60, Scene::W);
                 s.flt(R + 0x4C, 4.0f);
             },
             0,
             join({"8026B17C(R)", "move(R,0)", "speed(R,-16)", "sound(0x445A081,M+0x54)", "state(R,0x10208B0,0)",
                   "80286188(P,6,1)"},
                  tail),
             [](Scene& s) {
                 EXPECT_EQ(s.flt(R + 0x4C), 0.0f);
                 EXPECT_EQ(s.word(R + 0x08), 0x2u);
             }},
            {"wall, metal",
             [&](Scene& s) {
                 flight(3, 2)(s);
                 s.word(R + 0x60, Scene::W);
                 // Bit 0x4 picks the other impact sound. Bit 0x8 has to stay in the value, because
                 // losing it would end the flight before the wall.
                 s.word(R + 0x04, 0xC);
             },
             0,
             join({"8026B17C(R)", "move(R,0)", "speed(R,-16)", "sound(0x4428081,M+0x54)", "state(R,0x10208B0,0)",
                   "80286188(P,6,1)"},
                  tail)},
            {"ceiling, first frame", flight(3, 2), 0,
             join({"8026B17C(R)", "move(R,0)", "sound(0x444C081,M+0x54)"}, tail),
             [](Scene& s) {
                 // The ceiling counter goes from 0 to 1 and the sound plays on that first frame.
                 // The pitch drops by 0x200, so 0x100 becomes -0x100, stored as 0xFF00.
                 EXPECT_EQ(s.half(R + 0x1A), 1u);
                 EXPECT_EQ(s.half(R + 0x2C), 0xFF00u);
                 EXPECT_EQ(s.half(M + 0x1A), 0x0100u);
             }},
            {"ceiling, frame 29, pitch at its floor",
             [&](Scene& s) {
                 flight(3, 2)(s);
                 s.half(R + 0x1A, 29);
                 s.half(R + 0x2C, static_cast<uint16_t>(-0x2900));
             },
             0, join({"8026B17C(R)", "move(R,0)"}, tail),
             [](Scene& s) {
                 // The counter reaches 30 and wraps to 0, so the sound can play again on the next
                 // frame.
                 EXPECT_EQ(s.half(R + 0x1A), 0u);
                 // -0x2900 less 0x200 would be -0x2B00, so the result is held at the floor of
                 // -0x2AAA.
                 EXPECT_EQ(s.shalf(R + 0x2C), -0x2AAA);
             }},
            {"bounce", flight(3, 6), 0, join({"8026B17C(R)", "move(R,0)", "8026A12C(R)"}, tail)},
        });
    // The take-off animation: argument 2 ends with a sequence change.
    auto takeoff = [](uint32_t argument, int16_t frame) {
        return [=](Scene& s) {
            s.h.rdram.write(P, {3, 0});
            s.word(R + 0x04, 0x8);
            s.word(R + 0x1C, argument);
            s.half(M + 0x40, static_cast<uint16_t>(frame));
        };
    };
    run_cases(func_8026EC00,
              {
                  {"argument 1, frame 1", takeoff(1, 1), 0,
                   join({"anim(R,0xCF)", "sound(0x4378081,M+0x54)", "80250940(R)", "8026B17C(R)", "move(R,0)"}, tail)},
                  {"argument 0, last frame", takeoff(0, 39), 0,
                   join({"anim(R,0x5B)", "80250940(R)", "anim(R,0x2A)", "8026B17C(R)", "move(R,0)"}, tail),
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 1u); }},
                  {"argument 2, last frame", takeoff(2, 39), 0,
                   join({"anim(R,0xCF)", "80250940(R)", "8024983C(0)", "anim(R,0x2A)", "8026B17C(R)", "move(R,0)"},
                        tail),
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x1C), 1u); }},
              });
}

// The hold lasts while input bit 0x80 is set and model bit 0x80 is clear. Losing either one gives
// the same sound, rumble(4,40), state change and return value of 1.
TEST(Group10_141, PoleHoldsThePlayerUntilTheModelLetsGo) {
    auto pole = [](uint32_t input, uint8_t model_flags) {
        return [=](Scene& s) {
            s.word(R + 0x00, input);
            // 0x7F sets the other seven bits, so the holding case proves that bit 0x80 alone
            // releases. The input of 0x7F in the let go case does the same for the button.
            s.byte(M + 0x137, model_flags);
            s.flt(O + 0xA0, 10.0f);
            s.flt(O + 0xA4, 200.0f);
            s.flt(O + 0xA8, -30.0f);
            s.half(O + 0xCA, 0x1000);
            s.word(0x8032D5D4, 777);
        };
    };
    run_cases(func_8026F158,
              {
                  {"holding, first phase", pole(0x80, 0x7F), 0,
                   {"anim(R,0x35)", "80250940(R)", "80378840(R+0x48,0,0,0)", "80378840(M+0x20,10,107.5,-30)",
                    "8037897C(M+0x1A,0,4096,0)"},
                   [](Scene& s) {
                       // The facing is 0x4000 less the object's angle: 0x4000 less 0x1000 is
                       // 0x3000. The model itself gets the angle unchanged, printed as 4096.
                       EXPECT_EQ(s.half(R + 0x2E), 0x3000u);
                       // The height is 92.5 below that of the object, so 200 gives 107.5; the
                       // other two coordinates are copied.
                       EXPECT_EQ(s.flt(R + 0x40), 107.5f);
                   }},
                  {"holding, animation ends",
                   [&](Scene& s) {
                       pole(0x80, 0)(s);
                       s.half(M + 0x40, 39);
                   },
                   0,
                   {"anim(R,0x35)", "80250940(R)", "anim(R,0x2B)", "80378840(R+0x48,0,0,0)",
                    "80378840(M+0x20,10,107.5,-30)", "8037897C(M+0x1A,0,4096,0)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 1u); }},
                  {"holding, later phase",
                   [&](Scene& s) {
                       pole(0x80, 0)(s);
                       s.half(R + 0x18, 1);
                   },
                   0, {"80378840(R+0x48,0,0,0)", "80378840(M+0x20,10,107.5,-30)", "8037897C(M+0x1A,0,4096,0)"}},
                  {"let go", pole(0x7F, 0), 1, {"80251120(R,0x24058081,0x20000)", "rumble(4,40)", "state(R,0x100088C,0)"},
                   [](Scene& s) {
                       // The common setup plants 0x55 in this word, so reading 0 proves that
                       // letting go clears it.
                       EXPECT_EQ(s.word(O + 0x134), 0u);
                       // The value comes from the word planted at 0x8032D5D4 and is stored in the
                       // object at the moment of release.
                       EXPECT_EQ(s.word(O + 0x110), 777u);
                   }},
                  {"model lets go", pole(0x80, 0x80), 1,
                   {"80251120(R,0x24058081,0x20000)", "rumble(4,40)", "state(R,0x100088C,0)"}},
              },
              [](Scene& s) { s.word(O + 0x134, 0x55); });
}

// Follows the kick from wind-up through the kick itself to falling, landing or a wall. State
// changes for falling come before the movement, so the tail calls still follow them.
TEST(Group10_141, WallKickRumblesAtTheKick) {
    auto kick = [](uint16_t phase, int16_t frame, float vy, uint8_t mode = 2) {
        return [=](Scene& s) {
            s.half(R + 0x18, phase);
            s.half(M + 0x40, static_cast<uint16_t>(frame));
            s.flt(R + 0x4C, vy);
            s.flt(R + 0x54, 20.0f);
            s.h.rdram.write(P, {mode, 0x04});
            // The baseline outcome is 0. The landing and wall cases call moves after this lambda
            // so that their outcome takes its place.
            s.returns(fn::func_80256B24, {0});
        };
    };
    const Trace tail{"8026AA48(R)", "move(R,0)"};
    run_cases(
        func_8026F2EC,
        {
            {"cancelled by 0x2000", [](Scene& s) {
                 s.half(R + 0x02, 0x2000);
                 // Mode 3 is needed to see the 80286188 call on a cancel. The cancel by 0x8000
                 // leaves the mode at its default and expects the state change alone.
                 s.h.rdram.write(P, {3, 0x04});
             },
             1, {"80286188(P,4,1)", "state(R,0x188088A,0)"}},
            {"cancelled by 0x8000", [](Scene& s) { s.half(R + 0x02, 0x8000); }, 1, {"state(R,0x8008A9,0)"}},
            {"winding up, frame 7", kick(0, 7, 10.0f), 0,
             join({"8025163C(R,0x4008081,0x24048081)", "anim(R,0xD0)", "sound(0x4378081,M+0x54)", "8025097C(R)"},
                  tail)},
            {"the kick", kick(0, 38, 10.0f), 0,
             join({"8025163C(R,0x4008081,0x24048081)", "anim(R,0xD0)", "8025097C(R)", "anim(R,0x6F)", "rumble(8,80)"},
                  tail),
             [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 1u); }},
            {"after the kick, frame 1", kick(1, 1, 10.0f), 0,
             join({"8025163C(R,0x4008081,0x24048081)", "sound(0x4378081,M+0x54)"}, tail)},
            {"later phase, frame 1", kick(2, 1, 10.0f), 0, join({"8025163C(R,0x4008081,0x24048081)"}, tail)},
            {"falling", kick(1, 5, 3.5f), 0,
             join({"8025163C(R,0x4008081,0x24048081)", "80286188(P,3,1)", "speed(R,32)", "state(R,0x10880899,0x1)"},
                  tail)},
            {"rising at 4", kick(1, 5, 4.0f), 0, join({"8025163C(R,0x4008081,0x24048081)"}, tail)}, // not below 4
            {"falling at speed 32",
             [&](Scene& s) {
                 kick(1, 5, 3.5f)(s);
                 // 32 is the minimum speed for the fall, and a player already at it gets no speed
                 // call. The baseline of 20 is raised to 32.
                 s.flt(R + 0x54, 32.0f);
             },
             0,
             join({"8025163C(R,0x4008081,0x24048081)", "80286188(P,3,1)", "state(R,0x10880899,0x1)"}, tail)},
            {"falling, not comparable, mode 3", kick(1, 5, std::nanf(""), 3), 0,
             join({"8025163C(R,0x4008081,0x24048081)", "speed(R,32)", "state(R,0x10880899,0x1)"}, tail)},
            {"frame 10 of the state",
             [&](Scene& s) {
                 kick(1, 5, 10.0f)(s);
                 // With the vertical speed at 10 the fall test fails, so the 80286188 call in this
                 // trace comes from the frame count alone.
                 s.half(R + 0x1A, 10);
             },
             0, join({"8025163C(R,0x4008081,0x24048081)", "80286188(P,3,1)"}, tail),
             [](Scene& s) { EXPECT_EQ(s.half(R + 0x1A), 11u); }},
            {"landed",
             [&](Scene& s) {
                 kick(1, 5, 10.0f)(s);
                 moves(1)(s);
             },
             0,
             join({"8025163C(R,0x4008081,0x24048081)"},
                  join(tail, {"8026A494(R)", "8026A224(R,0x20460)", "state(R,0x4000472,0)"}))},
            {"landing taken",
             [&](Scene& s) {
                 kick(1, 5, 10.0f)(s);
                 moves(1)(s);
                 // As in the air step, a nonzero result skips the normal landing. Here a plain
                 // landing gives no rumble, so rumble(5,80) belongs to this path.
                 s.returns(fn::func_8026A494, {1});
             },
             0,
             join({"8025163C(R,0x4008081,0x24048081)"},
                  join(tail, {"8026A494(R)", "sound(0x240BD081,M+0x54)", "80253178(R,0x2033C,0)", "rumble(5,80)"}))},
            {"wall",
             [&](Scene& s) {
                 kick(1, 5, 10.0f)(s);
                 moves(2)(s);
             },
             0, join({"8025163C(R,0x4008081,0x24048081)"}, join(tail, {"802552FC(R,0)"}))},
        });
}

// The difference between stick angle and facing selects a sine and a cosine. The cosine scales the
// forward tilt and the sine the sideways tilt, both weighted by the stick magnitude over 32.
TEST(Group10_141, TwirlTiltsTheModelByTheStick) {
    Scene s;
    // The table is zero except for the two entries planted below, so reading a wrong index yields
    // a tilt of 0 and fails. 5120 floats are 0x5000 bytes: 4096 entries plus 1024 for the shifted
    // cosine.
    s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f));
    // g - f = 0x1230: byte offset 0x48C; the cosine lies 0x1000 bytes further on.
    s.flt(0x80386000 + 0x48C, 0.25f);
    s.flt(0x80387000 + 0x48C, -0.75f);
    s.half(R + 0x2E, 0x1000);
    // 0x2230 less 0x1000 is 0x1230. Dropping the low four bits gives entry 0x123, and at four
    // bytes each that is offset 0x48C.
    s.half(R + 0x24, 0x2230);
    s.flt(R + 0x20, 20.0f);
    s.half(M + 0x40, 1);
    s.half(R + 0x18, 0);
    s.returns(fn::func_80256B24, {1});
    EXPECT_EQ(s.run_v0(func_8026F660), 0u);
    EXPECT_EQ(s.trace(), (Trace{"80251120(R,0x240C8081,0x20000)", "anim(R,0xCF)", "sound(0x4378081,M+0x54)",
                                "rumble(8,80)", "8025097C(R)", "8026AA48(R)", "move(R,0)", "state(R,0x880456,0)"}));
    // k = 0.625: 0.625 * 6144 * -0.75 = -2880; 0.625 * -4096 * 0.25 = -640.
    EXPECT_EQ(s.shalf(M + 0x1A), -2880);
    EXPECT_EQ(s.shalf(M + 0x1E), -640);
    Scene later;
    // In phase 1 the same frame number gives neither the sound nor the rumble, so both belong to
    // phase 0. Outcome 2 sets the speed to -16 and leaves the state alone.
    later.half(R + 0x18, 1);
    later.half(M + 0x40, 1);
    later.returns(fn::func_80256B24, {2});
    EXPECT_EQ(later.run_v0(func_8026F660), 0u);
    EXPECT_EQ(later.trace(), (Trace{"80251120(R,0x240C8081,0x20000)", "anim(R,0x15)", "8026AA48(R)", "move(R,0)",
                                    "speed(R,-16)"}));
}

TEST(Group10_141, TwirlTruncatesTowardZero) {
    Scene s;
    s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f));
    // Both angles are 0, so the first sine and cosine entries are used, and a magnitude of 32
    // makes the factor exactly 1. Rounding down would turn both small negative products into -1.
    s.flt(0x80387000, -0.0001f);
    s.flt(0x80386000, 0.0001f);
    s.flt(R + 0x20, 32.0f);
    s.half(R + 0x18, 1);
    s.run_v0(func_8026F660);
    EXPECT_EQ(s.shalf(M + 0x1A), 0); // -0.6144 truncates to 0
    EXPECT_EQ(s.shalf(M + 0x1E), 0); // -0.4096 truncates to 0
}

// The tilt is (k x 6144) x cosine, in that order: magnitude 29.3 and cosine -0.625 give -3515.9998, truncated
// -3515 (k x (6144 x cosine) is -3516.0).
TEST(Group10_141, TwirlTiltMultipliesInOrder) {
    Scene s;
    s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f));
    s.flt(0x80387000, -0.625f);
    // 29.3 over 32 is about 0.9156, which has no exact single value. The rounding error of the
    // first product decides on which side of -3516 the result falls, and truncation turns that
    // into a difference of one whole unit.
    s.flt(R + 0x20, 29.3f);
    s.half(R + 0x18, 1);
    s.run_v0(func_8026F660);
    EXPECT_EQ(s.shalf(M + 0x1A), -3515);
}
