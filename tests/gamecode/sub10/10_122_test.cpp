// Rumble in object behaviours.
#include "scene_kit.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Scene;
using Trace = std::vector<std::string>;

namespace {

constexpr uint32_t K = Scene::K;
constexpr uint32_t M = Scene::M; // the object the player interacts with (0x80361158)
// With 1 here a request is dropped behind the rumble call and not by the object, so the trace
// still shows the call while the pending request stays at zeros.
constexpr uint32_t hold_flag = 0x8032D5F0;

// One situation of a behaviour: setup plants it, trace lists the expected calls in order with
// their arguments, and check looks at memory afterwards. Setup and check may be empty.
struct Case {
    const char* what;
    std::function<void(Scene&)> setup;
    Trace trace;
    std::function<void(Scene&)> check;
};

// Each case gets its own Scene, so a phase or timer planted by one cannot leak into the next. The
// parameter more adds ranges that a behaviour changes beyond the usual ones, such as the water
// levels.
void run_cases(velkor_func_t* func, const std::vector<Case>& cases,
               std::initializer_list<gvda::testing::Range> more = {}) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        // Calling an empty std::function throws, hence this test and the one before check.
        if (c.setup) {
            c.setup(s);
        }
        s.run(func, {}, more);
        // The whole trace is compared, so a missing, extra or reordered call fails just as a wrong
        // argument does.
        EXPECT_EQ(s.trace(), c.trace);
        if (c.check) {
            c.check(s);
        }
    }
}

} // namespace

TEST(Group10_122, ObjectSoundQueuesAtTheObjectAndRumblesForThreeCodes) {
    // The request holds the numbers of the rumble call in another order: rumble(3,60) becomes
    // strength 60 for 3 frames. Its kind is 2 there and 1 for rumble(5,80).
    struct Row {
        uint32_t code;
        Trace rumble;
        std::vector<uint32_t> request; // kind, strength, frames, decay
    };
    // 0x50166080 differs from a rumbling code in its lowest bit alone and must not rumble, so the
    // high bits are not enough for a match.
    const Row rows[] = {
        {0x50684081, {"rumble(3,60)"}, {2, 60, 3, 0}},
        {0x50030081, {"rumble(3,60)"}, {2, 60, 3, 0}},
        {0x50166081, {"rumble(5,80)"}, {1, 80, 5, 0}},
        {0x50166080, {}, {0, 0, 0, 0}},
        {0x30404081, {}, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        Scene s;
        // Bit 0x01 of this byte lets the object make a sound; 0x81 has it, with another bit set
        // beside it.
        s.byte(K + 0x03, 0x81);
        s.run(func_802CA1E0, {r.code});
        char sound[40];
        std::snprintf(sound, sizeof(sound), "sound(0x%X,K+0x54)", r.code);
        Trace expected{sound};
        expected.insert(expected.end(), r.rumble.begin(), r.rumble.end());
        EXPECT_EQ(s.trace(), expected) << std::hex << r.code;
        EXPECT_EQ(s.pending_request(), r.request) << std::hex << r.code;
    }
}

TEST(Group10_122, ObjectSoundOfASilentObjectDoesNothingEvenForRumblingCodes) {
    Scene s;
    s.byte(K + 0x03, 0xFE); // every bit but 0x01
    // This code would rumble on an audible object, so the empty trace shows that the bit guards
    // the sound and the rumble alike.
    s.run(func_802CA1E0, {0x50166081});
    EXPECT_TRUE(s.trace().empty());
    EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST(Group10_122, RequestsAreIgnoredWhileTheGameHoldsThemButTheSoundStillPlays) {
    Scene s;
    s.byte(K + 0x03, 0x01);
    s.word(hold_flag, 1);
    s.run(func_802CA1E0, {0x50166081});
    EXPECT_EQ(s.trace(), (Trace{"sound(0x50166081,K+0x54)", "rumble(5,80)"}));
    EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST(Group10_122, ImpactStepRumblesOnFrameFourAndThenWaitsForItsEnd) {
    // Frames 3 and 4 begin with this step; frame 5 has the end test in its place.
    const Trace step{"802A3B40(2,4,0.5,0.1)"};
    Trace impact = step;
    impact.insert(impact.end(), {"802A50FC(1)", "802A37AC()", "802AE0CC(60,139,0.3,-5)", "rumble(5,80)"});
    run_cases(func_802A708C,
              {
                  {"frame 3", [](Scene& s) { s.word(K + 0x154, 3); }, step, {}},
                  {"frame 4",
                   [](Scene& s) {
                       s.word(K + 0x154, 4);
                       // 0xFFFB is -5 as a signed half, which is how it turns up as the last
                       // argument of 802AE0CC; read unsigned it would be 65531.
                       s.half(K + 0x146, 0xFFFB);
                   },
                   impact, {}},
                  {"frame 5, end test fires",
                   [](Scene& s) {
                       s.word(K + 0x154, 5);
                       // 7 is planted because it differs from 3, so this case and the next show
                       // whether the phase was written.
                       s.word(K + 0x14C, 7);
                       s.returns(fn::func_802A4BE4, {1});
                   },
                   {"802A4BE4(1,12,161,0)"}, [](Scene& s) { EXPECT_EQ(s.word(K + 0x14C), 3u); }},
                  {"frame 5, end test waits",
                   [](Scene& s) {
                       s.word(K + 0x154, 5);
                       s.word(K + 0x14C, 7);
                   },
                   {"802A4BE4(1,12,161,0)"}, [](Scene& s) { EXPECT_EQ(s.word(K + 0x14C), 7u); }},
              });
}

TEST(Group10_122, RestingObjectSetsUpOnItsFirstFrameAndBouncesWithRumble) {
    // These values differ from what the first frame writes, so each case shows whether the setup
    // ran: it copies 0x168 to 0xA4 and clears the words at 0x134 and 0xDC.
    auto plant = [](Scene& s, uint32_t timer) {
        s.word(K + 0x154, timer);
        s.flt(K + 0xA4, 12.5f);
        s.flt(K + 0x168, -40.25f);
        s.word(K + 0x134, 0x11);
        s.word(K + 0xDC, 0x22);
        s.word(K + 0x14C, 1);
    };
    run_cases(func_802C14B0,
              {
                  {"first frame, no bounce", [&](Scene& s) { plant(s, 0); },
                   {"802A34A4(K,0x80330B90)", "8029F694()", "802A05D4()", "802A51AC()", "803839CC()"},
                   [](Scene& s) {
                       EXPECT_EQ(s.flt(K + 0xA4), -40.25f);
                       EXPECT_EQ(s.word(K + 0x134), 0u);
                       EXPECT_EQ(s.word(K + 0xDC), 0u);
                       EXPECT_EQ(s.word(K + 0x14C), 1u);
                   }},
                  {"later frame, bounce",
                   [&](Scene& s) {
                       // At timer 9 the setup is skipped, so 12.5 and 0x11 survive. The 1 from
                       // 802A51AC starts the bounce, which rumbles, goes to phase 3 and leaves the
                       // value of 0xA4 in 0xE8.
                       plant(s, 9);
                       s.returns(fn::func_802A51AC, {1});
                   },
                   {"802A34A4(K,0x80330B90)", "802A51AC()", "802A05B4()", "rumble(5,80)", "803839CC()"},
                   [](Scene& s) {
                       EXPECT_EQ(s.flt(K + 0xA4), 12.5f);
                       EXPECT_EQ(s.word(K + 0x134), 0x11u);
                       EXPECT_EQ(s.flt(K + 0xE4), -8.0f);
                       EXPECT_EQ(s.flt(K + 0xB0), 30.0f);
                       EXPECT_EQ(s.word(K + 0xFC), 0x4000u);
                       EXPECT_EQ(s.word(K + 0x14C), 3u);
                       EXPECT_EQ(s.flt(K + 0xE8), 12.5f);
                   }},
              });
}

// Phase 0 waits for the player, 1 presses, 2 holds, 3 returns to 0, and 4 waits for a release
// before it goes to 3. Phases 1 and 3 end at timer 3, and the values 1.5 and 0.2 swap places
// between them.
TEST(Group10_122, PressSwitchPhases) {
    constexpr uint32_t player_byte_0e = 0x8033B17E;
    // Bit 0x01 at K + 0x03 is not planted here, so 802CA1E0 appears in the phase 1 trace without
    // the sound line that follows it in the platform test below.
    auto phase = [](Scene& s, uint32_t p, uint32_t timer) {
        s.word(K + 0x14C, p);
        s.word(K + 0x154, timer);
    };
    auto phase_is = [](uint32_t p) { return [p](Scene& s) { EXPECT_EQ(s.word(K + 0x14C), p); }; };
    // Phase 0 makes these two calls whether or not the player is there. The distance is asked for
    // after them, and just when the other conditions hold.
    const Trace idle{"802A04C0(0xCF)", "8029F430(1.5)"};
    Trace measured = idle;
    measured.push_back("8029E27C()");
    run_cases(func_802B1278,
              {
                  {"0: player elsewhere", [&](Scene& s) { phase(s, 0, 0); }, idle, phase_is(0)},
                  {"0: player on it, near",
                   [&](Scene& s) {
                       phase(s, 0, 0);
                       // The player counts as being on the switch when this word holds K.
                       s.word(M + 0x214, K);
                       // 0xDF has every bit but 0x20, so no other bit of this byte keeps the
                       // switch from being pressed.
                       s.byte(player_byte_0e, 0xDF);
                       s.returns_float(fn::func_8029E27C, {127.25f});
                   },
                   measured, phase_is(1)},
                  {"0: player on it, at 127.5",
                   [&](Scene& s) {
                       phase(s, 0, 0);
                       s.word(M + 0x214, K);
                       // 127.5 itself is too far and 127.25 near enough; both are exact as floats,
                       // so the limit is tested without rounding.
                       s.returns_float(fn::func_8029E27C, {127.5f});
                   },
                   measured, phase_is(0)},
                  {"0: distance not comparable",
                   [&](Scene& s) {
                       phase(s, 0, 0);
                       s.word(M + 0x214, K);
                       // An ordered comparison with NaN is false. That the phase still becomes 1
                       // pins the form of the test: stay if the distance is >= 127.5, rather than
                       // go on if it is < 127.5.
                       s.returns_float(fn::func_8029E27C, {std::nanf("")});
                   },
                   measured, phase_is(1)},
                  {"0: player's state byte has 0x20",
                   [&](Scene& s) {
                       phase(s, 0, 0);
                       s.word(M + 0x214, K);
                       // The distance call is missing from this trace, so the byte has to be
                       // tested before it.
                       s.byte(player_byte_0e, 0x20);
                   },
                   idle, phase_is(0)},
                  {"1: frame 2", [&](Scene& s) { phase(s, 1, 2); }, {"802A3B40(2,3,1.5,0.2)"}, phase_is(1)},
                  {"1: frame 3", [&](Scene& s) { phase(s, 1, 3); },
                   {"802A3B40(2,3,1.5,0.2)", "802CA1E0(0x803EC081)", "802A50FC(1)", "rumble(5,80)"}, phase_is(2)},
                  {"2: no parameter", [&](Scene& s) { phase(s, 2, 500); }, {}, phase_is(2)},
                  {"2: parameter 1, player left",
                   [&](Scene& s) {
                       phase(s, 2, 500);
                       // With parameter 1 the hold depends on the player: nothing at M + 0x214
                       // sends the phase to 3, with no sound in that frame.
                       s.word(K + 0x144, 1);
                   },
                   {}, phase_is(3)},
                  {"2: parameter 1, player on it, frame 359",
                   [&](Scene& s) {
                       phase(s, 2, 359);
                       s.word(K + 0x144, 1);
                       s.word(M + 0x214, K);
                   },
                   {"sound(0x8054F011,L)"}, phase_is(2)},
                  {"2: parameter 2, frame 360", [&](Scene& s) {
                       phase(s, 2, 360);
                       // With parameter 2 the player is not needed and the timer decides: 400
                       // still holds, 401 goes to phase 4.
                       s.word(K + 0x144, 2);
                   },
                   {"sound(0x8055F011,L)"}, phase_is(2)},
                  {"2: parameter 2, frame 400", [&](Scene& s) {
                       phase(s, 2, 400);
                       s.word(K + 0x144, 2);
                   },
                   {"sound(0x8055F011,L)"}, phase_is(2)},
                  {"2: parameter 2, frame 401", [&](Scene& s) {
                       phase(s, 2, 401);
                       s.word(K + 0x144, 2);
                   },
                   {"sound(0x8055F011,L)"}, phase_is(4)},
                  {"3: frame 3", [&](Scene& s) { phase(s, 3, 3); }, {"802A3B40(2,3,0.2,1.5)"}, phase_is(0)},
                  {"3: frame 4", [&](Scene& s) { phase(s, 3, 4); }, {"802A3B40(2,3,0.2,1.5)"}, phase_is(3)},
                  {"4: still pressed",
                   [&](Scene& s) {
                       phase(s, 4, 0);
                       // An answer of 1 keeps phase 4 waiting; in the next case nothing is planted
                       // for 802A3CFC and the phase goes on to 3.
                       s.returns(fn::func_802A3CFC, {1});
                   },
                   {"802A3CFC()"}, phase_is(4)},
                  {"4: released", [&](Scene& s) { phase(s, 4, 0); }, {"802A3CFC()"}, phase_is(3)},
                  {"5: not handled", [&](Scene& s) { phase(s, 5, 3); }, {}, phase_is(5)},
              });
}

// Phase 0 waits, 1 moves with -8, 2 rests, 3 moves with 8 and 4 goes back to 0. Moves end on frame
// 16, the rest on frame 31. 802CA1E0 rumbles for neither sound code, so rumble(35,30) comes from
// the platform itself at timer 0.
TEST(Group10_122, StepPlatformRumblesOnlyOnTheFirstFrameOfEachMove) {
    // The planted values make a write visible: 1.25 is neither speed, and 0x44 shows when the word
    // at 0x134 is cleared. Flags of 0x80 suppress both the sound and the rumble of a move, but not
    // the move.
    auto phase = [](Scene& s, uint32_t p, uint32_t timer, uint8_t flags = 0x7F) {
        s.word(K + 0x14C, p);
        s.word(K + 0x154, timer);
        s.byte(K + 0xCA, flags);
        s.byte(K + 0x03, 0x01);
        s.flt(K + 0xBC, 1.25f);
        s.word(K + 0x134, 0x44);
    };
    auto phase_is = [](uint32_t p, float step) {
        return [p, step](Scene& s) {
            EXPECT_EQ(s.word(K + 0x14C), p);
            EXPECT_EQ(s.flt(K + 0xBC), step);
        };
    };
    // This search opens the trace in each phase, so the partner is looked up even where its phase
    // has no effect.
    const std::string find = "8029F95C(0x13000000)";
    run_cases(func_802A56BC,
              {
                  {"0: nothing", [&](Scene& s) { phase(s, 0, 0); }, {find, "802A05D4()"}, phase_is(0, 1.25f)},
                  {"0: touched",
                   [&](Scene& s) {
                       phase(s, 0, 0);
                       // This byte lies inside the word that phase() sets to 0x44, so it has to be
                       // written afterwards; the word becomes 0x00020044.
                       s.byte(K + 0x135, 0x02);
                   },
                   {find, "802A05D4()"}, phase_is(1, 1.25f)},
                  {"0: partner moving",
                   [&](Scene& s) {
                       phase(s, 0, 0);
                       s.returns(fn::func_8029F95C, {Scene::O});
                       // A partner already in phase 2 starts the move without a touch.
                       s.word(Scene::O + 0x14C, 2);
                   },
                   {find, "802A05D4()"}, phase_is(1, 1.25f)},
                  {"0: partner resting",
                   [&](Scene& s) {
                       phase(s, 0, 0);
                       s.returns(fn::func_8029F95C, {Scene::O});
                       // 0xFC leaves out bits 0x01 and 0x02, and without them the byte does not
                       // count as a touch.
                       s.byte(K + 0x135, 0xFC);
                   },
                   {find, "802A05D4()"}, phase_is(0, 1.25f)},
                  {"1: first frame", [&](Scene& s) { phase(s, 1, 0); },
                   {find, "802CA1E0(0x304EC081)", "sound(0x304EC081,K+0x54)", "rumble(35,30)", "802A05B4()",
                    "802A5620()"},
                   phase_is(1, -8.0f)},
                  {"1: first frame, silenced", [&](Scene& s) { phase(s, 1, 0, 0x80); },
                   {find, "802A05B4()", "802A5620()"}, phase_is(1, -8.0f)},
                  {"1: frame 15", [&](Scene& s) { phase(s, 1, 15); }, {find, "802A05B4()", "802A5620()"},
                   phase_is(1, -8.0f)},
                  {"1: frame 16", [&](Scene& s) { phase(s, 1, 16); }, {find, "802A05B4()", "802A5620()"},
                   phase_is(2, -8.0f)},
                  {"2: frame 30", [&](Scene& s) { phase(s, 2, 30); }, {find}, phase_is(2, 1.25f)},
                  {"2: frame 31", [&](Scene& s) { phase(s, 2, 31); }, {find}, phase_is(3, 1.25f)},
                  {"3: first frame", [&](Scene& s) { phase(s, 3, 0); },
                   {find, "802CA1E0(0x304FC081)", "sound(0x304FC081,K+0x54)", "rumble(35,30)", "802A5620()"},
                   phase_is(3, 8.0f)},
                  {"3: frame 16", [&](Scene& s) { phase(s, 3, 16); }, {find, "802A5620()"}, phase_is(4, 8.0f)},
                  {"4", [&](Scene& s) { phase(s, 4, 9); }, {find},
                   [](Scene& s) {
                       EXPECT_EQ(s.word(K + 0x14C), 0u);
                       // Phase 0 reads a touch from this word, so a bit left in it would start the
                       // next move at once.
                       EXPECT_EQ(s.word(K + 0x134), 0u);
                   }},
                  {"5: not handled", [&](Scene& s) { phase(s, 5, 0); }, {find},
                   [](Scene& s) {
                       // For phase 5 the search still runs, but the planted values stay.
                       EXPECT_EQ(s.word(K + 0x14C), 5u);
                       EXPECT_EQ(s.word(K + 0x134), 0x44u);
                       EXPECT_EQ(s.flt(K + 0xBC), 1.25f);
                   }},
              });
}

// Phase 0 waits for 802A3754, 1 sinks until frame 4, 2 and 3 wait for the partner to be at 1 and
// then at 2, and 4 lowers both levels until frame 300 leads to phase 5.
TEST(Group10_122, WaterLevelObjectLowersBothLevelsWithAPulse) {
    constexpr uint32_t level = 0x80361188, second = 0x80361190;
    // 12 bytes from level take in second, which starts 8 bytes on.
    constexpr gvda::testing::Range levels{level, 12};
    auto phase = [](Scene& s, uint32_t p, uint32_t timer) {
        s.word(K + 0x14C, p);
        s.word(K + 0x154, timer);
        s.flt(K + 0xA4, 100.0f);
        s.word(level, static_cast<uint32_t>(-2000));
        s.word(second, static_cast<uint32_t>(-2447));
    };
    auto phase_is = [](uint32_t p) { return [p](Scene& s) { EXPECT_EQ(s.word(K + 0x14C), p); }; };
    const std::string find = "8029F95C(0x13001C04)";
    run_cases(
        func_802B9EFC,
        {
            {"0: waits", [&](Scene& s) { phase(s, 0, 0); }, {"802A3754()"}, phase_is(0)},
            {"0: starts",
             [&](Scene& s) {
                 phase(s, 0, 0);
                 s.returns(fn::func_802A3754, {1});
             },
             {"802A3754()", "802A37AC()"}, phase_is(1)},
            {"1: frame 3", [&](Scene& s) { phase(s, 1, 3); }, {},
             [](Scene& s) {
                 // Each case starts at 100, so 80 is a single step of 20 down; frame 4 no longer
                 // moves and goes to phase 2.
                 EXPECT_EQ(s.flt(K + 0xA4), 80.0f);
                 EXPECT_EQ(s.word(K + 0x14C), 1u);
             }},
            {"1: frame 4", [&](Scene& s) { phase(s, 1, 4); }, {},
             [](Scene& s) {
                 EXPECT_EQ(s.flt(K + 0xA4), 100.0f);
                 EXPECT_EQ(s.word(K + 0x14C), 2u);
             }},
            {"2: no partner", [&](Scene& s) { phase(s, 2, 0); }, {find}, phase_is(2)},
            {"2: partner at 1",
             [&](Scene& s) {
                 phase(s, 2, 0);
                 s.returns(fn::func_8029F95C, {Scene::O});
                 s.word(Scene::O + 0x14C, 1);
             },
             {find}, phase_is(3)},
            {"2: partner at 2",
             [&](Scene& s) {
                 phase(s, 2, 0);
                 s.returns(fn::func_8029F95C, {Scene::O});
                 // A partner already at 2 is not accepted here: phase 2 waits for exactly 1, and
                 // phase 3 then for 2, so the object has to see both in turn.
                 s.word(Scene::O + 0x14C, 2);
             },
             {find}, phase_is(2)},
            {"3: partner at 1",
             [&](Scene& s) {
                 phase(s, 3, 0);
                 s.returns(fn::func_8029F95C, {Scene::O});
                 s.word(Scene::O + 0x14C, 1);
             },
             {find}, phase_is(3)},
            {"3: partner at 2",
             [&](Scene& s) {
                 phase(s, 3, 0);
                 s.returns(fn::func_8029F95C, {Scene::O});
                 s.word(Scene::O + 0x14C, 2);
             },
             {find, "8027A0A8(0x200)", "803220F0()"}, phase_is(4)},
            {"4: frame 299", [&](Scene& s) { phase(s, 4, 299); },
             {"802CA190(0x41160001)", "8029E494(-2447,-2450,5)", "8029E494(-2000,-2450,5)", "pulse5(2)"},
             [](Scene& s) {
                 // 8029E494 takes value, target and step, and stops at the target: -2447 - 5 would
                 // be -2452, so second ends at -2450, while level has room for the full step to
                 // -2005.
                 EXPECT_EQ(s.word(second), static_cast<uint32_t>(-2450));
                 EXPECT_EQ(s.word(level), static_cast<uint32_t>(-2005));
                 EXPECT_EQ(s.word(K + 0x14C), 4u);
             }},
            {"4: frame 300", [&](Scene& s) { phase(s, 4, 300); }, {"802CA190(0x41160001)"},
             [](Scene& s) {
                 // Frame 300 still makes its sound call but neither moves a level nor sends a
                 // pulse.
                 EXPECT_EQ(s.word(level), static_cast<uint32_t>(-2000));
                 EXPECT_EQ(s.word(K + 0x14C), 5u);
             }},
        },
        {levels});
}

TEST(Group10_122, WaterLevelValueIsTruncatedTowardZero) {
    Scene s;
    constexpr uint32_t level = 0x80361188, second = 0x80361190;
    s.word(K + 0x14C, 4);
    s.word(K + 0x154, 0);
    // The answers are used in call order, second before level. Truncation gives -7 and 7, where
    // rounding down would give -8 and 7, and rounding to nearest -8 and 8.
    s.returns_float(fn::func_8029E494, {-7.75f, 7.75f});
    s.run(func_802B9EFC, {}, {{level, 12}});
    EXPECT_EQ(s.word(second), static_cast<uint32_t>(-7));
    EXPECT_EQ(s.word(level), 7u);
}

// Phase 0 settles, 1 waits for a touch, 2 moves the level to the target at 0xF8 and 3 waits for
// the touch to end. The speed at 0x118 is added to the angle at 0xD4 in each phase, so idle cases
// expect 0x00010100 + 0x30 = 0x00010130.
TEST(Group10_122, LevelSwitchTurnsWhileTheLevelMoves) {
    constexpr uint32_t level = 0x80361188, linked = 0x80361184, latch = 0x80361262;
    constexpr gvda::testing::Range vars{linked, 8};
    constexpr gvda::testing::Range latch_range{latch, 2};
    auto phase = [](Scene& s, uint32_t p, uint32_t timer) {
        s.word(linked, Scene::H);
        s.word(K + 0x14C, p);
        s.word(K + 0x154, timer);
        s.word(K + 0xD4, 0x00010100);
        s.word(K + 0x118, 0x30);
        s.word(K + 0xF8, 600);
        s.byte(K + 0x03, 0x01);
    };
    auto expect = [](uint32_t p, uint32_t angle, uint32_t speed) {
        return [=](Scene& s) {
            EXPECT_EQ(s.word(K + 0x14C), p);
            EXPECT_EQ(s.word(K + 0xD4), angle);
            EXPECT_EQ(s.word(K + 0x118), speed);
        };
    };
    const std::string touch = "802A1424(K,M)";
    run_cases(
        func_802C2A24,
        {
            {"no linked object",
             [&](Scene& s) {
                 phase(s, 0, 20);
                 // phase() plants a linked object, so the 0 has to come after it. Without one
                 // nothing runs, not even the turn, and the angle stays 0x00010100.
                 s.word(linked, 0);
             },
             {}, expect(0, 0x00010100, 0x30)},
            {"0: frame 10",
             [&](Scene& s) {
                 phase(s, 0, 10);
                 // Phase 0 takes the target from 0xA4 and truncates it toward zero, so -612.75
                 // gives -612 and not -613.
                 s.flt(K + 0xA4, -612.75f);
             },
             {},
             [](Scene& s) {
                 EXPECT_EQ(s.word(K + 0xF8), static_cast<uint32_t>(-612));
                 EXPECT_EQ(s.word(K + 0xD4), 0x30u); // cleared, then turned
                 EXPECT_EQ(s.word(K + 0x14C), 0u);
             }},
            {"0: frame 11", [&](Scene& s) { phase(s, 0, 11); }, {}, expect(1, 0x30, 0x30)},
            {"1: touched",
             [&](Scene& s) {
                 phase(s, 1, 0);
                 s.returns(fn::func_802A1424, {1});
             },
             {touch},
             [](Scene& s) {
                 EXPECT_EQ(s.word(K + 0x14C), 2u);
                 // The latch remembers the touch, so a player who stays on the switch does not
                 // start another move: with the latch set, the next case remains in phase 1.
                 EXPECT_EQ(s.half(0x80361262), 1u);
             }},
            {"1: touched, latched",
             [&](Scene& s) {
                 phase(s, 1, 0);
                 s.half(latch, 1);
                 s.returns(fn::func_802A1424, {1});
             },
             {touch}, expect(1, 0x00010130, 0x30)},
            {"2: moving, first frame",
             [&](Scene& s) {
                 phase(s, 2, 0);
                 // The step of 10 leads to 590, still short of 600, so the level counts as moving
                 // and the pulse is due. Timer 0 picks the starting sound; the next case has the
                 // one for later frames.
                 s.word(level, 580);
             },
             {"8029E494(580,600,10)", "802CA1E0(0x30668081)", "sound(0x30668081,K+0x54)", "pulse5(2)"},
             [](Scene& s) {
                 EXPECT_EQ(s.word(level), 590u);
                 EXPECT_EQ(s.word(K + 0x118), 0x800u);
                 EXPECT_EQ(s.word(K + 0xD4), 0x00010900u);
                 EXPECT_EQ(s.word(K + 0x14C), 2u);
             }},
            {"2: moving, later frame",
             [&](Scene& s) {
                 phase(s, 2, 1);
                 s.word(level, 580);
             },
             {"8029E494(580,600,10)", "802CA190(0x41160001)", "pulse5(2)"}, expect(2, 0x00010900, 0x800)},
            {"2: arrived, turned to a quarter",
             [&](Scene& s) {
                 phase(s, 2, 5);
                 s.word(level, 595);
                 // 595 + 10 is held at 600, so the level has arrived, but the turning goes on:
                 // 0x4000 in the low half is a quarter of the 0x10000 that make a whole turn.
                 s.word(K + 0xD4, 0x00014000);
             },
             {"8029E494(595,600,10)"}, expect(2, 0x00014800, 0x800)},
            {"2: arrived, turned to a whole turn",
             [&](Scene& s) {
                 phase(s, 2, 5);
                 s.word(level, 595);
                 // 0x00020000 is a multiple of 0x10000, so the turn is complete. The speed has to
                 // become 0 before it is added, or the angle would end at 0x00020800.
                 s.word(K + 0xD4, 0x00020000);
             },
             {"8029E494(595,600,10)"}, expect(3, 0x00020000, 0)},
            {"3: still touched",
             [&](Scene& s) {
                 phase(s, 3, 0);
                 s.half(latch, 1);
                 s.returns(fn::func_802A1424, {1});
             },
             {touch}, expect(3, 0x00010130, 0x30)},
            {"3: left",
             [&](Scene& s) {
                 phase(s, 3, 0);
                 // No answer is planted for 802A1424, so the touch is over: the latch is released
                 // and phase 1 can accept the next one.
                 s.half(latch, 1);
             },
             {touch},
             [](Scene& s) {
                 EXPECT_EQ(s.word(K + 0x14C), 1u);
                 EXPECT_EQ(s.half(0x80361262), 0u);
                 EXPECT_EQ(s.word(K + 0x118), 0u);
             }},
            {"4: only the turn", [&](Scene& s) { phase(s, 4, 0); }, {}, expect(4, 0x00010130, 0x30)},
        },
        {vars, latch_range});
}
