// Rumble in state handlers, third group.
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

// Shorter names for the kit's base addresses, so that a setup can write base plus offset. The
// expected traces below spell addresses with the same letters, as in "M+0x54".
constexpr uint32_t R = Scene::R, M = Scene::M, O = Scene::O, C = Scene::C, I = Scene::I;

// 5120 floats are 0x5000 bytes, so one table serves both lookups: sines are read from 0x80386000
// and cosines from 0x80387000, 1024 entries further on. With every entry zero, sine and cosine are
// 0 for any angle until a test writes its own entries. Call this before those writes, since it
// would overwrite them.
void plant_sines(Scene& s) { s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f)); }

} // namespace

// The first three rows leave before the stick or the object matters, so they set just the field
// that makes them leave. The later rows start from the ride baseline and change one thing at a
// time, which shows where each comparison flips.
TEST(Group10_142, RideExitsByInputHealthAndTheObject) {
    // Baseline for rows that must get past the early exits. The returned setup runs after this
    // call has ended, so it copies forward and side instead of referring to them.
    auto ride = [](float forward, float side) {
        return [=](Scene& s) {
            // Clear of the health exit, which the table shows being taken at 0xFF and not at
            // 0x100.
            s.half(R + 0xAE, 0x180);
            s.flt(I + 8, forward);
            s.flt(I + 4, side);
            s.flt(O + 0x1FC, 300.0f);
            // Sits on the height limit for the 300 written above: 300 - 100 - 0.4 = 199.6.
            // Reaching the limit is enough, so rows that keep this value count as high, and a row
            // that wants the low case has to go below it.
            s.flt(M + 0x110, 199.6f);
            s.word(O + 0x20C, 0x13000200);
            s.half(R + 0x2E, 0x0100);
        };
    };
    run_cases(func_8025E21C,
              {
                  {"jump off", [](Scene& s) { s.half(R + 0x02, 0x8000); }, 1, {"8025DD70(R)", "state(R,0x10208B6,0)"},
                   [](Scene& s) { EXPECT_EQ(s.flt(R + 0x54), -2.0f); }},
                  {"out of health", [](Scene& s) { s.half(R + 0xAE, 0xFF); }, 1, {"8025DD70(R)", "state(R,0x10208B6,0)"}},
                  {"turn back",
                   [](Scene& s) {
                       // The lowest value that does not count as out of health; the row above
                       // leaves with 0xFF. Using it here also pins that edge.
                       s.half(R + 0xAE, 0x100);
                       s.half(R + 0x02, 0x0002);
                       // Turning back adds half a turn, 0x8000, to this angle: 0x1234 becomes
                       // 0x9234.
                       s.half(R + 0x2E, 0x1234);
                   },
                   1, {"8025DD70(R)", "state(R,0x3000886,0)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x2E), 0x9234u); }},
                  {"pushing forward, low on the object",
                   [&](Scene& s) {
                       // The baseline goes first, because it writes M + 0x110 as well and would
                       // undo the override on the next line.
                       ride(16.5f, 0.0f)(s);
                       s.flt(M + 0x110, 199.5f);
                   },
                   1, {"80277FA8(0x13,0x13000200)", "state(R,0x100343,0)"}},
                  {"pushing hard, high enough",
                   [&](Scene& s) { ride(50.5f, 0.0f)(s); }, 1, {"80277FA8(0x13,0x13000200)", "state(R,0x100344,0)"}},
                  // The limit is taken in single: 200 - 100 - 0.4f rounds to 99.5999985, which 99.6f
                  // reaches; in double it would be 99.6, above 99.6f.
                  {"pushing hard, at the single limit",
                   [&](Scene& s) {
                       ride(50.5f, 0.0f)(s);
                       s.flt(O + 0x1FC, 200.0f);
                       s.flt(M + 0x110, 99.6f);
                   },
                   1, {"80277FA8(0x13,0x13000200)", "state(R,0x100344,0)"}},
                  {"pushing hard on the special object",
                   [&](Scene& s) {
                       // Same stick and height as the "high enough" row, so the value handed back
                       // by func_80277FA8 is the one difference. With it the state change
                       // disappears and the handler goes on to its normal turn and animation.
                       ride(50.5f, 0.0f)(s);
                       s.returns(fn::func_80277FA8, {0x13000118});
                   },
                   0, {"80277FA8(0x13,0x13000200)", "8025DF04(R,0)", "anim(R,0xD)"}},
                  {"pushing at 50", [&](Scene& s) { ride(50.0f, 0.0f)(s); }, 0,
                   {"80277FA8(0x13,0x13000200)", "8025DF04(R,0)", "anim(R,0xD)"}},
                  {"leaning at 16", [&](Scene& s) { ride(16.0f, 2.5f)(s); }, 0, {"8025DF04(R,0)", "anim(R,0xD)"},
                   [](Scene& s) {
                       // The stick is exactly 16 here and 80277FA8 is missing from the trace,
                       // while 16.5 does call it: the forward test is strict. The same holds for
                       // 50 against 50.5 in the rows above.
                       EXPECT_EQ(s.half(R + 0x2E), 0x00D8u); // 256 + 2.5 * -16
                       EXPECT_EQ(s.word(M + 0x10C), 0u);
                   }},
                  {"steady", [&](Scene& s) {
                       // With no side input there is nothing to turn. The 1 returned from
                       // func_8025DF04 is what drops the anim call seen in the other staying rows.
                       ride(0.0f, 0.0f)(s);
                       s.returns(fn::func_8025DF04, {1});
                   },
                   0, {"8025DF04(R,0)"}},
              });
}

// Pulling back adds twice the pull to the value kept at M + 0x10C, cuts the sum toward zero and
// caps it at 0x1000. For example 100 + 200 = 300, -300 + 32.5 = -267.5 gives -267, and 0x0F00 +
// 400 = 4240 is capped to 4096. That result, t, then drives the heading, the height and the sound
// level.
TEST(Group10_142, RideTurnsHardWithAPulseAndASoundLevel) {
    struct Row {
        const char* what;
        int32_t scratch;
        float back;
        int32_t t;
        // Low byte of twice t / 256, with the division cut toward zero. For t = 300 that is 2 * 1
        // = 2; for t = -960 it is 2 * -3 = -6, which is 0xFA as a byte. A plain arithmetic shift
        // would round the negative rows the other way, hence the + 255 in the row comments.
        uint32_t level;
        float height;
        bool flag;
    };
    // Only the "negative" row expects the flag. The inexact row has the matching object word but a
    // height of 100, and the row with -256 has the height but the other word, so neither condition
    // is enough alone.
    const Row rows[] = {
        {"gentle", 100, -100.0f, 300, 0x2, 150.0f, false},
        {"clamped", 0x0F00, -200.0f, 0x1000, 0x20, 150.0f, false},
        {"negative", -300, -16.25f, -267, 0xFE, 150.0f, true}, // (-267 + 255) >> 7 = -1
        {"negative, inexact", -1000, -20.0f, -960, 0xFA, 100.0f, false},
        {"negative, a multiple of 256", -300, -22.0f, -256, 0xFE, 150.0f, false}, // (-256 + 255) >> 7 = -1
        {"not comparable", 40, std::nanf(""), 0, 0, 150.0f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.half(R + 0xAE, 0x180);
        s.flt(I + 8, r.back);
        s.word(M + 0x10C, static_cast<uint32_t>(r.scratch));
        s.flt(M + 0x110, 10.0f);
        s.half(R + 0x2E, 0x0100);
        s.flt(R + 0x40, 400.0f);
        // The height is the difference between R + 0x40 and R + 0x70, so the second is derived
        // from the first to make the row's number come out.
        s.flt(R + 0x70, 400.0f - r.height);
        // Entry 0x13 of the table at 0x8033B400 gives the base for addresses that start with 0x13.
        // 0x13002AA4 then resolves to 0x80000000 + 0x00100000 + 0x2AA4 = 0x80102AA4, the word
        // planted next for the rows that should match.
        s.word(0x8033B400 + 4 * 0x13, 0x00100000);
        s.word(O + 0x20C, r.flag || r.height == 100.0f ? 0x80102AA4 : 0x80102AA5);
        s.run_v0(func_8025E21C);
        // NaN makes every ordered comparison false, so reaching 80277F50 shows that the hard turn
        // is entered on a failed comparison. The row's t and level are fillers, and the checks
        // below must be skipped for it.
        if (std::isnan(r.back)) {
            EXPECT_EQ(s.trace()[0], "80277F50(0x13002AA4)");
            continue;
        }
        // The level is printed in decimal, so 0xFE has to appear as 254. The pulse comes before
        // the sound level, and both come before the ordinary turn through 8025DF04.
        EXPECT_EQ(s.trace(), (Trace{"80277F50(0x13002AA4)", "8025DE1C(R,2)", "pulse()",
                                    "803218D8(1," + std::to_string(r.level) + ")", "8025DF04(R,0)", "anim(R,0xD)"}));
        EXPECT_EQ(static_cast<int32_t>(s.word(M + 0x10C)), r.t);
        // Read as signed because a negative t can take the heading below zero: 0x100 - 267 = -11.
        EXPECT_EQ(s.shalf(R + 0x2E), static_cast<int16_t>(0x100 + r.t));
        // The division is on integers and cuts toward zero, so t = -267 raises the value by 1, to
        // 11, and t = 300 lowers it by 1, to 9.
        EXPECT_EQ(s.flt(M + 0x110), 10.0f - static_cast<float>(r.t / 256));
        EXPECT_EQ(s.word(R + 0x08), r.flag ? 0x2000u : 0u);
    }
}

// The counter at R + 0x1A starts the rumble when it is 0 and is raised in the same frame, which is
// why the second frame is silent. The rumble is requested before the exits are tested: letting go
// in the first frame still gives it, followed by the state change.
TEST(Group10_142, HangingRumblesOnceAsItTakesHold) {
    // Holding on needs bit 0x80 in the input and 5 at C. In the input, 0x1 asks to move and 0x8000
    // to drop; 0x7F has every low bit except 0x80 and so lets go.
    auto hang = [](uint16_t timer, uint16_t input, uint16_t ceiling = 5) {
        return [=](Scene& s) {
            s.half(R + 0x1A, timer);
            s.half(R + 0x02, input);
            s.half(C, ceiling);
        };
    };
    // Calls of a frame that keeps hanging. They are shared so that a row shows just what comes
    // before them, the rumble, or after them, the state change.
    const Trace stay{"anim(R,0x35)", "80251120(R,0x42DA081,0x10000)", "8025EED0(R)", "80250940(R)"};
    // The counter is raised before it is compared: 30 becomes 31 and the move is allowed, while 29
    // becomes 30 and is not. Dropping wins over holding, since 0x8080 has both bits set.
    run_cases(func_8025EF58,
              {
                  {"first frame", hang(0, 0x80), 0, join({"rumble(5,80)"}, stay),
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x1A), 1u); }},
                  {"second frame", hang(1, 0x80), 0, stay},
                  {"move after 31 frames", hang(30, 0x81), 1, {"state(R,0x200349,0)"}},
                  {"move before 31 frames", hang(29, 0x81), 0, stay},
                  {"let go", hang(5, 0x7F), 1, {"state(R,0x100088C,0)"}},
                  {"drop", hang(5, 0x8080), 1, {"state(R,0x8008A9,0)"}},
                  {"no ceiling", hang(5, 0x80, 4), 1, {"state(R,0x100088C,0)"}},
                  {"first frame, let go", hang(0, 0x00), 1, {"rumble(5,80)", "state(R,0x100088C,0)"}},
                  {"animation ends",
                   [&](Scene& s) {
                       hang(3, 0x80)(s);
                       // The end of the animation is tested after the normal work of the frame, so
                       // the state change follows the four stay calls instead of replacing them.
                       s.half(M + 0x40, 39);
                   },
                   0, join(stay, {"state(R,0x200349,0)"})},
              });
}

// Sound and rumble belong to frame 12 alone, so 11 and 13 are tested on either side of it. The
// lowest bit of the argument at R + 0x1C picks the animation: 0 and 2 give 0x5D, 1 and 3 give
// 0x5C.
TEST(Group10_142, HandOverHandRumblesAtFrame12) {
    auto hang = [](int16_t frame, uint32_t argument, uint32_t input) {
        return [=](Scene& s) {
            s.half(C, 5);
            s.word(R + 0x00, input);
            s.word(R + 0x1C, argument);
            s.half(M + 0x40, static_cast<uint16_t>(frame));
        };
    };
    // At frame 38 the hand is done. Bit 0x20 then decides: without it the argument goes up by one,
    // which swaps hands; with it, as in 0xA0, the handler changes state and never reaches
    // 8025ECFC. 0x7FDF sets every bit below 0x8000 except 0x20, so it proves that no other button
    // stops the climb. A pending request lists the rumble's two numbers in reverse, so
    // rumble(1,30) is stored as 30, 1.
    run_cases(func_8025F1E4,
              {
                  {"frame 12", hang(12, 0, 0x80), 0,
                   {"anim(R,0x5D)", "sound(0x42DA081,M+0x54)", "rumble(1,30)", "8025097C(R)", "8025ECFC(R)"},
                   [](Scene& s) { EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{2, 30, 1, 0})); }},
                  {"frame 11, other hand", hang(11, 1, 0x80), 0, {"anim(R,0x5C)", "8025097C(R)", "8025ECFC(R)"}},
                  {"frame 13", hang(13, 2, 0x80), 0, {"anim(R,0x5D)", "8025097C(R)", "8025ECFC(R)"}},
                  {"hand done", hang(38, 0, 0x80), 0, {"anim(R,0x5D)", "8025097C(R)", "8025ECFC(R)"},
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x1C), 1u); }},
                  {"hand done, other buttons held", hang(38, 0, 0x7FDF), 0, {"anim(R,0x5D)", "8025097C(R)", "8025ECFC(R)"},
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x1C), 1u); }},
                  {"hand done, stopping", hang(38, 3, 0xA0), 1, {"anim(R,0x5C)", "8025097C(R)", "state(R,0x200349,0x2)"}},
                  {"off the ceiling's end",
                   [&](Scene& s) {
                       // A 2 from func_8025ECFC means the ceiling has ended, and the state change
                       // comes after that call. The next row returns 1 and must carry on, so the
                       // result cannot be tested as merely nonzero.
                       hang(5, 0, 0x80)(s);
                       s.returns(fn::func_8025ECFC, {2});
                   },
                   0, {"anim(R,0x5D)", "8025097C(R)", "8025ECFC(R)", "state(R,0x100088C,0)"}},
                  {"step 1", [&](Scene& s) {
                       hang(5, 0, 0x80)(s);
                       s.returns(fn::func_8025ECFC, {1});
                   },
                   0, {"anim(R,0x5D)", "8025097C(R)", "8025ECFC(R)"}},
                  {"let go", hang(12, 0, 0x00), 1, {"state(R,0x100088C,0)"}},
                  {"drop", hang(12, 0, 0x8080), 1, {"state(R,0x8008A9,0)"}},
              });
}

// Bit 0x4 of the flags releases the player; 0xFB has all the other low bits set and still waits.
// Bit 0x40 turns the state argument from 1 to 0. The sign of the speed picks the state: 0 counts
// as forward, and NaN goes the backward way because it fails the comparison.
TEST(Group10_142, GrabbedPoleObjectLeavesWithARumble) {
    auto pole = [](uint32_t flags, float speed) {
        return [=](Scene& s) {
            s.word(M + 0x134, flags);
            s.flt(R + 0x54, speed);
            s.word(O + 0xC8, 0xFFFF8123);
            s.flt(M + 0x24, 77.0f);
        };
    };
    run_cases(func_8025FB90,
              {
                  {"waiting", pole(0xFB, 1.0f), 0, {"anim(R,0x58)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x2E), 0u); }},
                  {"released forward", pole(0x04, 0.0f), 1,
                   {"80378800(R+0x3C,M+0x20)", "rumble(5,60)", "state(R,0x10208BD,0x1)"},
                   [](Scene& s) {
                       // Only the low half of the word at O + 0xC8 is kept: 0xFFFF8123 becomes
                       // 0x8123.
                       EXPECT_EQ(s.half(R + 0x2E), 0x8123u);
                       // The position is copied from M + 0x20 to R + 0x3C, so its second float
                       // moves from M + 0x24 to R + 0x40.
                       EXPECT_EQ(s.flt(R + 0x40), 77.0f);
                   }},
                  {"released backward", pole(0x44, -0.5f), 1,
                   {"80378800(R+0x3C,M+0x20)", "rumble(5,60)", "state(R,0x10208BE,0)"}},
                  {"released, speed not comparable", pole(0x04, std::nanf("")), 1,
                   {"80378800(R+0x3C,M+0x20)", "rumble(5,60)", "state(R,0x10208BE,0x1)"}},
              });
}

// Aiming moves an angle by ten times the stick and drops the fraction. Up by 1.25 adds 12.5, so
// the pitch goes from 0x1000 to 0x100C; side by -0.15 adds 1.5, so the turn goes from 0x200 to
// 0x201. Sound and pulse appear in the rows where the stick is pushed and are absent from the
// still one.
TEST(Group10_142, LauncherRumblesInTheFrameOfTheLaunchAndPulsesWhileAiming) {
    auto aim = [](float up, float side, uint32_t input) {
        return [=](Scene& s) {
            plant_sines(s);
            s.half(R + 0x18, 2);
            s.half(R + 0x2C, 0x1000);
            s.half(R + 0x2E, 0x2200);
            // The heading is the sum of this base and the turn on the next line: 0x2000 + 0x200 =
            // 0x2200, the 8704 in the tail trace.
            s.word(M + 0x10C, 0x2000);
            s.word(M + 0x110, 0x200);
            s.flt(I + 8, up);
            s.flt(I + 4, side);
            s.word(R + 0x00, input);
            s.word(O + 0x14C, 1);
        };
    };
    const Trace tail{"80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,8704,0)", "anim(R,0x88)"};
    run_cases(func_8025FC6C,
              {
                  {"still", aim(0.0f, 0.0f, 0), 0, tail, [](Scene& s) { EXPECT_TRUE(s.rumbles().empty()); }},
                  {"aiming up", aim(-1.25f, 0.0f, 0), 0,
                   join({"sound(0x1D192001,M+0x54)", "pulse5(0)"}, tail),
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x2C), 0x100Cu); }},
                  {"aiming left, truncated", aim(0.0f, -0.15f, 0), 0,
                   {"sound(0x1D192001,M+0x54)", "pulse5(0)", "80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,8705,0)",
                    "anim(R,0x88)"},
                   [](Scene& s) { EXPECT_EQ(s.word(M + 0x110), 0x201u); }},
                  {"aiming past the limits",
                   [&](Scene& s) {
                       // Both angles overshoot in one frame: 0x100 - 640 is below 0 and is held at
                       // 0, and 0x3F00 + 640 passes 0x4000 and is held there. The heading in the
                       // trace uses the held turn: 0x2000 + 0x4000 = 24576.
                       aim(64.0f, -64.0f, 0)(s);
                       s.half(R + 0x2C, 0x0100);
                       s.word(M + 0x110, 0x3F00);
                   },
                   0,
                   {"sound(0x1D192001,M+0x54)", "pulse5(0)", "80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,24576,0)",
                    "anim(R,0x88)"},
                   [](Scene& s) {
                       EXPECT_EQ(s.half(R + 0x2C), 0u);
                       EXPECT_EQ(s.word(M + 0x110), 0x4000u);
                   }},
                  {"aiming above the top",
                   [&](Scene& s) {
                       // 0x3800 + 640 = 14976, above the top of 0x38E3 (14563), so the pitch is
                       // held at the top.
                       aim(-64.0f, 0.0f, 0)(s);
                       s.half(R + 0x2C, 0x3800);
                   },
                   0,
                   join({"sound(0x1D192001,M+0x54)", "pulse5(0)"}, tail),
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x2C), 0x38E3u); }},
                  {"launched", aim(0.0f, 0.0f, 0x2), 0,
                   {"sound(0x4568081,M+0x54)", "sound(0x501A5081,M+0x54)", "state(R,0x880898,0)", "rumble(60,70)"},
                   [](Scene& s) {
                       // The launch frame skips the aiming tail: no position copy, no angle and no
                       // anim call. It moves the object's word from 1 to 2, sets bit 0x1 at M +
                       // 0x02 and requests the rumble after the state change.
                       EXPECT_EQ(s.word(O + 0x14C), 2u);
                       EXPECT_EQ(s.half(M + 0x02), 0x1u);
                       EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{2, 70, 60, 0}));
                   }},
              });
}

// A stick of 0.1 moves an angle by exactly one unit, the smallest step. The rows start on a limit
// and push outward, or start one unit inside and land on it, so a limit that is off by one shows
// up.
TEST(Group10_142, LauncherAimStopsAtItsLimits) {
    struct Row {
        int16_t pitch;
        int32_t turn;
        float up, side;
        int16_t pitch_after;
        int32_t turn_after;
    };
    // One unit past each limit is taken back to it.
    for (const Row& r : {Row{0x38E3, 0, -0.1f, 0.0f, 0x38E3, 0}, Row{0x38E2, 0, -0.1f, 0.0f, 0x38E3, 0},
                         Row{0, 0, 0.1f, 0.0f, 0, 0}, Row{1, 0, 0.1f, 0.0f, 0, 0},
                         Row{0x100, 0x4000, 0.0f, -0.1f, 0x100, 0x4000}, Row{0x100, -0x4000, 0.0f, 0.1f, 0x100, -0x4000},
                         Row{0x100, 0x3FFF, 0.0f, -0.1f, 0x100, 0x4000}}) {
        SCOPED_TRACE(::testing::Message() << r.pitch << " " << r.turn);
        Scene s;
        s.half(R + 0x18, 2);
        s.half(R + 0x2C, static_cast<uint16_t>(r.pitch));
        s.word(M + 0x110, static_cast<uint32_t>(r.turn));
        s.flt(I + 8, r.up);
        s.flt(I + 4, r.side);
        s.run_v0(func_8025FC6C);
        EXPECT_EQ(s.shalf(R + 0x2C), r.pitch_after);
        // Stored as an unsigned word but signed in meaning: the turn runs from -0x4000 to 0x4000,
        // while the pitch runs from 0 to 0x38E3.
        EXPECT_EQ(static_cast<int32_t>(s.word(M + 0x110)), r.turn_after);
    }
}

// Speed is the pitch's cosine times 100 and lift is its sine times 100; the starting point is
// moved by 120 along the same direction. In the first row that gives 75 and 50, and the height
// becomes 2 + 0.5 * 120 = 62.
TEST(Group10_142, LauncherShotDirection) {
    struct Case {
        float sin_pitch, cos_pitch, sin_yaw, cos_yaw;
        float x, z;
        float speed;
        uint32_t want_x, want_z;
    };
    // Pitch 0x1000: byte offset 0x400; yaw 0x2200: 0x880. The offsets are (cos(pitch) x 120) x sin(yaw) and
    // (cos(pitch) x 120) x cos(yaw), in that order: the second row gives x 0x42A4E71E and z 0x41AA7EBA, where
    // cos(pitch) x (120 x ...) would give 0x42A4E71D and 0x41AA7EBB.
    const Case cases[] = {
        {0.5f, 0.75f, 0.25f, -1.0f, 1.0f, 3.0f, 75.0f, f32_to_bits(1.0f + 22.5f), f32_to_bits(3.0f - 90.0f)},
        {0.5f, 0.139f, 0.105f, -0.359f, 80.7f, 27.3f, 13.9f, 0x42A4E71E, 0x41AA7EBA},
    };
    for (const Case& c : cases) {
        Scene s;
        plant_sines(s);
        // The zero table is already in place, so these four writes are the only nonzero entries. A
        // lookup at a wrong angle reads 0 and fails the checks below.
        s.flt(0x80386000 + 0x400, c.sin_pitch);
        s.flt(0x80387000 + 0x400, c.cos_pitch);
        s.flt(0x80386000 + 0x880, c.sin_yaw);
        s.flt(0x80387000 + 0x880, c.cos_yaw);
        s.half(R + 0x18, 2);
        s.half(R + 0x2C, 0x1000);
        s.word(M + 0x10C, 0x2000);
        s.word(M + 0x110, 0x200);
        s.word(R + 0x00, 0x2);
        s.flt(R + 0x3C, c.x);
        s.flt(R + 0x40, 2.0f);
        s.flt(R + 0x44, c.z);
        s.run_v0(func_8025FC6C);
        EXPECT_EQ(s.flt(R + 0x54), c.speed);
        EXPECT_EQ(s.flt(R + 0x4C), 50.0f);
        // Compared as bits, since the order of the multiplications shows only in the last bit of
        // the result.
        EXPECT_EQ(s.word(R + 0x3C), c.want_x);
        EXPECT_EQ(s.flt(R + 0x40), 62.0f);
        EXPECT_EQ(s.word(R + 0x44), c.want_z);
    }
}

// R + 0x18 holds the phase: 0 climbs in and goes to 1, 1 waits until the object's word at O +
// 0x14C is 1 and goes to 2, and 2 aims. Phase 3 does just the shared tail of copy, angle and
// animation.
TEST(Group10_142, LauncherClimbsInAndWaitsForTheObject) {
    run_cases(func_8025FC6C,
              {
                  {"climbing in",
                   [](Scene& s) {
                       s.half(M + 0x02, 0x0013);
                       s.flt(O + 0xA0, 5.0f);
                       s.flt(O + 0xA4, 6.0f);
                       s.flt(O + 0xA8, 7.0f);
                       s.flt(R + 0x54, 9.0f);
                       s.half(R + 0x2E, 0x0A00);
                   },
                   0, {"80378840(R+0x48,0,0,0)", "80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,2560,0)", "anim(R,0x88)"},
                   [](Scene& s) {
                       EXPECT_EQ(s.half(M + 0x02), 0x0012u);
                       EXPECT_EQ(s.word(O + 0x134), 0x8000u);
                       EXPECT_EQ(s.half(Scene::V + 0x1E), 1u);
                       EXPECT_EQ(s.word(Scene::V + 0x20), O);
                       // The object's height of 6 plus 350. M + 0x24 has the same value because
                       // the position is copied after it is raised.
                       EXPECT_EQ(s.flt(R + 0x40), 356.0f);
                       EXPECT_EQ(s.flt(M + 0x24), 356.0f);
                       EXPECT_EQ(s.half(R + 0x18), 1u);
                       EXPECT_EQ(s.flt(R + 0x54), 0.0f);
                   }},
                  {"object ready",
                   [](Scene& s) {
                       s.half(R + 0x18, 1);
                       s.word(O + 0x14C, 1);
                       s.word(O + 0xC4, 0x00011234);
                       s.word(O + 0xC8, 0x00025678);
                       s.word(M + 0x110, 9);
                   },
                   0, {"80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,22136,0)", "anim(R,0x88)"},
                   [](Scene& s) {
                       EXPECT_EQ(s.half(R + 0x2C), 0x1234u);
                       // The base keeps the whole word, while the heading takes its low half:
                       // 0x5678 = 22136. The leftover turn of 9 is cleared, so it does not shift
                       // the heading.
                       EXPECT_EQ(s.word(M + 0x10C), 0x00025678u);
                       EXPECT_EQ(s.word(M + 0x110), 0u);
                       EXPECT_EQ(s.half(R + 0x18), 2u);
                   }},
                  {"object not ready",
                   [](Scene& s) {
                       s.half(R + 0x18, 1);
                       s.word(O + 0x14C, 2);
                   },
                   0, {"80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,0,0)", "anim(R,0x88)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 1u); }},
                  {"phase 3", [](Scene& s) { s.half(R + 0x18, 3); }, 0,
                   {"80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,0,0)", "anim(R,0x88)"}},
              });
}

// Each frame adds 1 to the vertical speed, up to 60, and then adds the speed to the height, which
// is held at 0 from below. Both turn values grow by 0x100, and the raised R + 0x34 is added to the
// angle: 0x1000 + 0x3080 = 0x4080, or 16512.
TEST(Group10_142, SpinOverTheObjectRisesAndPulses) {
    auto spin = [](float vy, float height, int16_t angle) {
        return [=](Scene& s) {
            // Zero sines and cosines cancel the sideways offset, so the point always lands on the
            // object's own x and z, 10 and 20, whatever R + 0x3C and R + 0x44 hold.
            plant_sines(s);
            s.flt(R + 0x4C, vy);
            s.flt(M + 0x110, height);
            s.flt(O + 0x1FC, 500.0f);
            s.half(R + 0x3A, static_cast<uint16_t>(angle));
            s.half(R + 0x34, 0x2F80);
            s.word(M + 0x10C, 0x0F80);
            s.flt(R + 0x3C, 110.0f);
            s.flt(R + 0x44, 220.0f);
            s.flt(O + 0xA0, 10.0f);
            s.flt(O + 0xA4, 20.0f);
            s.flt(O + 0xA8, 20.0f);
            s.returns_float(fn::func_80381900, {-50.0f});
        };
    };
    // The sound marks the signed angle wrapping: 0x7000 + 0x3080 = 0xA080 reads as -24448, less
    // than before. Once height passes the 500 at O + 0x1FC the handler leaves before any other
    // call, with a speed of at least 20: 490 + 11 = 501 leaves with 20, while 490 + 31 leaves with
    // its own 31.
    run_cases(func_80260154,
              {
                  {"rising", spin(10.0f, 100.0f, 0x1000), 0,
                   {"80380DE8(local,local,local,60,50)", "80381900(10,131,20,local)", "anim(R,0x95)", "8025097C(R)",
                    "80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,16512,0)", "pulse()"},
                   [](Scene& s) {
                       EXPECT_EQ(s.flt(R + 0x4C), 11.0f);
                       EXPECT_EQ(s.flt(M + 0x110), 111.0f);
                       EXPECT_EQ(s.half(R + 0x34), 0x3080u);
                       EXPECT_EQ(s.word(M + 0x10C), 0x1080u);
                       EXPECT_EQ(s.half(R + 0x3A), 0x4080u);
                       EXPECT_EQ(s.flt(R + 0x70), -50.0f);
                       EXPECT_EQ(s.flt(R + 0x40), 131.0f);
                       EXPECT_EQ(s.half(R + 0x1A), 1u);
                   }},
                  {"at top speed, the angle wraps", spin(60.0f, 100.0f, 0x7000), 0,
                   {"80380DE8(local,local,local,60,50)", "80381900(10,180,20,local)", "anim(R,0x95)", "8025097C(R)",
                    "sound(0x4388081,M+0x54)", "80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,-24448,0)", "pulse()"},
                   [](Scene& s) { EXPECT_EQ(s.flt(R + 0x4C), 60.0f); }},
                  {"no turn: the same angle is no wrap",
                   [=](Scene& s) {
                       spin(10.0f, 100.0f, 0x1000)(s);
                       s.half(R + 0x34, 0xFF00); // -0x100 + 0x100: no turn this frame
                   },
                   0,
                   {"80380DE8(local,local,local,60,50)", "80381900(10,131,20,local)", "anim(R,0x95)", "8025097C(R)",
                    "80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,4096,0)", "pulse()"}},
                  {"sinking to the floor", spin(-200.0f, 100.0f, 0), 0,
                   {"80380DE8(local,local,local,60,50)", "80381900(10,20,20,local)", "anim(R,0x95)", "8025097C(R)",
                    "80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,12416,0)", "pulse()"},
                   [](Scene& s) { EXPECT_EQ(s.flt(M + 0x110), 0.0f); }},
                  {"animation ended",
                   [=](Scene& s) {
                       spin(10.0f, 100.0f, 0x1000)(s);
                       s.returns(fn::func_8025097C, {1});
                   },
                   0,
                   {"80380DE8(local,local,local,60,50)", "80381900(10,131,20,local)", "anim(R,0x95)", "8025097C(R)",
                    "80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,16512,0)", "pulse()"},
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x1C), 1u); }},
                  {"above the object", spin(10.0f, 490.0f, 0), 1, {"state(R,0x108008A4,0x1)"},
                   [](Scene& s) { EXPECT_EQ(s.flt(R + 0x4C), 20.0f); }},
                  {"above the object, fast", spin(30.0f, 490.0f, 0), 1, {"state(R,0x108008A4,0x1)"},
                   [](Scene& s) { EXPECT_EQ(s.flt(R + 0x4C), 31.0f); }},
              });
}

// The offset from the object shrinks to 0.95 of its length each frame and is turned by the angle
// at M + 0x10C. Here the cosine and sine differ, so swapping them or a sign would change the
// point.
TEST(Group10_142, SpinOverTheObjectPlacesThePointAndFindsTheFloor) {
    Scene s;
    plant_sines(s);
    // m+0x10C becomes 0x1000: byte offset 0x400.
    s.flt(0x80386000 + 0x400, 0.5f);
    s.flt(0x80387000 + 0x400, 0.25f);
    s.word(M + 0x10C, 0x0F00);
    s.flt(R + 0x3C, 30.0f); // dx = 20 * 0.95 = 19
    s.flt(R + 0x44, 50.0f); // dz = 40 * 0.95 = 38
    s.flt(O + 0xA0, 10.0f);
    s.flt(O + 0xA4, 5.0f);
    s.flt(O + 0xA8, 10.0f);
    s.flt(O + 0x1FC, 500.0f);
    s.flt(M + 0x110, 100.0f);
    // Stands in for the floor search: the surface goes out through the pointer in a3 and the
    // floor's height comes back in f0. The handler must store the two separately, at R + 0x68 and
    // R + 0x70.
    s.on(fn::func_80381900, [](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a3), Scene::F + 0x40);
        set_f32(ctx, 0, 7.5f);
    });
    s.run_v0(func_80260154);
    // x = 38 * 0.5 + 19 * 0.25 + 10 = 33.75; z = 38 * 0.25 - 19 * 0.5 + 10 = 10.
    EXPECT_EQ(s.calls(fn::func_80381900)[0].f12, 33.75f);
    // The object's 5 plus the new height of 101, since the speed rises from 0 to 1 before it is
    // added to 100.
    EXPECT_EQ(s.calls(fn::func_80381900)[0].f14, 106.0f);
    // The third float of the call travels in an integer register under the MIPS calling
    // convention, so its bits have to be turned back into a float.
    EXPECT_EQ(bits_to_f32(s.calls(fn::func_80381900)[0].a[2]), 10.0f);
    EXPECT_EQ(s.word(R + 0x68), Scene::F + 0x40);
    EXPECT_EQ(s.flt(R + 0x3C), 33.75f);
    EXPECT_EQ(s.flt(R + 0x40), 106.0f);
    EXPECT_EQ(s.flt(R + 0x44), 10.0f);
    EXPECT_EQ(s.flt(R + 0x70), 7.5f);
}

// With a surface found, the player takes the whole point as the wall check left it. Without one,
// x, z and the old surface stay, and the height is the larger of the floor and the point.
TEST(Group10_142, SpinOverTheObjectTakesThePointTheWallsMoved) {
    struct Row {
        const char* what;
        bool found;
        float floor;
    };
    const Row rows[] = {{"on a floor", true, 7.5f}, {"no floor, below the point", false, 7.5f},
                        {"no floor, above the point", false, 300.0f}};
    // Values picked so that single-precision rounding differs between groupings. The assertions
    // below stop the test if a change to these numbers makes the groupings agree, as it could then
    // no longer tell a wrong order from a right one.
    const float s1 = 0.3f, c1 = 0.7f, ox = 11.21f, oy = 5.3f, oz = 12.7f;
    const float dx = (31.94f - ox) * 0.95f, dz = (47.9f - oz) * 0.95f;
    const float px = dz * s1 + dx * c1 + ox, pz = dz * c1 - dx * s1 + oz;
    ASSERT_NE(px, dz * s1 + (dx * c1 + ox)); // the fixture tells the groupings apart
    ASSERT_NE(pz, dz * c1 - (dx * s1 - oz));
    ASSERT_NE(dx, static_cast<float>((31.94f - ox) * 0.95)); // and the offset's scaling in single from double
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        plant_sines(s);
        s.flt(0x80386000 + 0x400, s1);
        s.flt(0x80387000 + 0x400, c1);
        s.word(M + 0x10C, 0x0F00);
        s.flt(R + 0x3C, 31.94f);
        s.flt(R + 0x40, 1.0f);
        s.flt(R + 0x44, 47.9f);
        s.flt(O + 0xA0, ox);
        s.flt(O + 0xA4, oy);
        s.flt(O + 0xA8, oz);
        s.flt(O + 0x1FC, 500.0f);
        s.flt(M + 0x110, 100.0f);
        // Moves the point through the three addresses it is given, by a different amount on each
        // axis, so a later use of the point from before the push shows up on that axis.
        s.on(fn::func_80380DE8, [](uint8_t* rdram, velkor_context* ctx) { // pushed out of a wall
            swc1(rdram, gpr(ctx, reg::a0), lwc1(rdram, gpr(ctx, reg::a0)) + 3.5f);
            swc1(rdram, gpr(ctx, reg::a1), lwc1(rdram, gpr(ctx, reg::a1)) + 1.0f);
            swc1(rdram, gpr(ctx, reg::a2), lwc1(rdram, gpr(ctx, reg::a2)) - 2.25f);
            set_gpr(ctx, reg::v0, 1);
        });
        const uint32_t surface = r.found ? Scene::F + 0x40 : 0;
        const float floor = r.floor;
        s.on(fn::func_80381900, [=](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), surface);
            set_f32(ctx, 0, floor);
        });
        // Read before the run, because the rows without a floor check that the handler leaves this
        // word as it was.
        const uint32_t old_floor = s.word(R + 0x68);
        s.run_v0(func_80260154);
        const float y = (oy + 101.0f) + 1.0f; // h = 100 + the vertical speed 1, then the wall push
        // Must hold before the checks index the first call; an empty list would be read out of
        // bounds.
        ASSERT_EQ(s.calls(fn::func_80381900).size(), 1u);
        EXPECT_EQ(s.calls(fn::func_80381900)[0].f12, px + 3.5f);
        EXPECT_EQ(s.calls(fn::func_80381900)[0].f14, y);
        EXPECT_EQ(bits_to_f32(s.calls(fn::func_80381900)[0].a[2]), pz - 2.25f);
        EXPECT_EQ(s.flt(R + 0x70), r.floor);
        EXPECT_EQ(s.word(R + 0x68), r.found ? surface : old_floor);
        EXPECT_EQ(s.flt(R + 0x3C), r.found ? px + 3.5f : 31.94f);
        // The point is at about 107.3. Without a surface, a floor at 7.5 leaves it there and a
        // floor at 300 lifts the player to 300.
        EXPECT_EQ(s.flt(R + 0x40), r.found ? y : (r.floor > y ? r.floor : y));
        EXPECT_EQ(s.flt(R + 0x44), r.found ? pz - 2.25f : 47.9f);
    }
}
