// Rumble in state handlers, seventh group.
#include "scene_kit.h"

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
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

// The expected traces print these base letters too. The two plain addresses hold halfwords, which
// is why the calls below list them with a size of 2.
constexpr uint32_t R = Scene::R, M = Scene::M, O = Scene::O, H = Scene::H;
constexpr uint32_t level = 0x8032DD34, latch = 0x8033B342;

} // namespace

// The handler pulses while the stored counter is 0 to 4, and again when a repeat restarts it. The
// button is noted at R + 0x18 in an earlier frame and takes effect at counter 8; at counter 9 a
// noted button no longer does anything.
TEST(Group10_146, RunUpPulsesInItsFirstFramesAndAfterTheRepeat) {
    // Row names are one ahead of the stored counter, so frame(8) is "frame 9". The level starts at
    // 80 in every row, so an 80271704 call with 160 shows that it was replaced.
    auto frame = [](uint16_t counter, uint32_t argument = 1, uint16_t phase = 0, uint32_t input = 0) {
        return [=](Scene& s) {
            s.half(R + 0x1A, counter);
            s.word(R + 0x1C, argument);
            s.half(R + 0x18, phase);
            s.word(R + 0x00, input);
            s.flt(R + 0x54, 10.0f);
            s.half(level, 80);
        };
    };
    const Trace tail{"anim(R,0xAA)"};
    auto speed_is = [](float v) { return [v](Scene& s) { EXPECT_EQ(s.flt(R + 0x54), v); }; };
    // From a speed of 10 the early frames add 0.5, frames 6 and 8 add nothing and frame 9 adds
    // 1.5. Argument 0 in the first frame gives level 160 and one sound, argument 1 keeps 80 and
    // gives the other. A repeat uses the sound and the level of argument 0 although its argument
    // is 1.
    run_cases(
        func_80271AA0,
        {
            {"frame 1, level reset", frame(0, 0), 0,
             {"8027197C(R)", "sound(0x4338081,M+0x54)", "802715EC(R)", "pulse4()", "anim(R,0xAA)",
              "80271704(R,160)"},
             speed_is(10.5f)},
            {"frame 1, level kept", frame(0), 0,
             {"8027197C(R)", "sound(0x447A081,M+0x54)", "802715EC(R)", "pulse4()", "anim(R,0xAA)", "80271704(R,80)"}},
            {"frame 2 with the button", frame(1, 1, 0, 0x2), 0,
             {"8027197C(R)", "pulse4()", "anim(R,0xAA)", "80271704(R,80)"},
             [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 1u); }},
            {"frame 1 with the button", frame(0, 1, 0, 0x2), 0,
             {"8027197C(R)", "sound(0x447A081,M+0x54)", "802715EC(R)", "pulse4()", "anim(R,0xAA)", "80271704(R,80)"},
             [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 0u); }},
            {"frame 5", frame(4), 0, {"8027197C(R)", "pulse4()", "anim(R,0xAA)", "80271704(R,80)"}, speed_is(10.5f)},
            {"frame 6", frame(5), 0, {"8027197C(R)", "anim(R,0xAA)", "80271704(R,80)"}, speed_is(10.0f)},
            {"frame 8", frame(7), 0, {"8027197C(R)", "anim(R,0xAA)", "80271704(R,80)"}, speed_is(10.0f)},
            {"frame 9", frame(8), 0, {"8027197C(R)", "anim(R,0xAA)", "80271704(R,80)"}, speed_is(11.5f)},
            {"frame 9, repeated", frame(8, 1, 1), 0,
             {"8027197C(R)", "80250C7C(R,0)", "sound(0x4338081,M+0x54)", "802715EC(R)", "pulse4()", "anim(R,0xAA)",
              "80271704(R,160)"},
             [](Scene& s) {
                 // One word read covers two halfwords: the upper one at R + 0x18 is back to 0 and
                 // the lower one, the counter at R + 0x1A, is 1. The repeat has thus cleared its
                 // mark and restarted the frames.
                 EXPECT_EQ(s.word(R + 0x18), 1u);
                 EXPECT_EQ(s.half(0x80877E3C), 4u);
                 EXPECT_EQ(s.half(0x80877E40), 4u);
             }},
            {"frame 10, phase 1", frame(9, 1, 1), 0, {"8027197C(R)", "anim(R,0xAA)", "80271704(R,80)"}},
            {"frame 14", frame(13), 1, {"state(R,0x300024D2,0)"}},
            {"taken over", [&](Scene& s) {
                 frame(3)(s);
                 // A result of 1 from this call makes the handler return 1 at once, with no
                 // animation, sound or pulse.
                 s.returns(fn::func_8027197C, {1});
             },
             1, {"8027197C(R)"}},
            {"metal", [&](Scene& s) {
                 frame(3)(s);
                 // The trace has no 8027197C call, so this flag is tested before it. The same
                 // holds for button 0x2000 in the next row.
                 s.word(R + 0x04, 0x4);
             },
             1, {"state(R,0x42F4,0x1)"}},
            {"button 0x2000", [&](Scene& s) {
                 frame(3)(s);
                 // This has to follow frame(3)(s), which writes the whole word at R + 0x00 and
                 // would wipe the halfword at R + 0x02.
                 s.half(R + 0x02, 0x2000);
             },
             1, {"state(R,0x300024E1,0)"}},
        },
        {}, {Scene::R}, {{level, 2}});
}

// The rumble belongs to the single counter value 5; the rows at 4 and 6 run the same calls without
// it.
TEST(Group10_146, LandingRollRumblesAtFrameFive) {
    // 1024 is the 0x400 that the shared setup stores at B + 0x12. The call eases it toward 0 by
    // 512, which leaves the 0x200 checked in the first row. The row with a negative value spells
    // its calls out because this list has 1024 built in.
    const Trace head{"80270E40(R)", "80270FD8(R)", "80270C94(R,16)", "80270918(R)", "80270A74(R)", "anim(R,0xB1)",
                     "80251120(R,0x4338081,0x10000)", "8037A860(1024,0,512,512)"};
    run_cases(func_80272778,
              {
                  {"frame 5", [](Scene& s) { s.half(R + 0x1A, 5); }, 0,
                   join(head, {"8024C780(R)", "rumble(3,50)", "80250940(R)"}),
                   [](Scene& s) {
                       EXPECT_EQ(s.half(Scene::B + 0x12), 0x200u);
                       EXPECT_EQ(s.half(R + 0x1A), 6u);
                   }},
                  {"frame 4", [](Scene& s) { s.half(R + 0x1A, 4); }, 0, join(head, {"80250940(R)"})},
                  {"frame 6", [](Scene& s) { s.half(R + 0x1A, 6); }, 0, join(head, {"80250940(R)"})},
                  {"end", [](Scene& s) { s.half(M + 0x40, 39); }, 0, join(head, {"80250940(R)", "state(R,0x380022C0,0)"})},
                  {"a negative half eased up to 0", [](Scene& s) { s.half(Scene::B + 0x12, 0xFD00); }, 0,
                   {"80270E40(R)", "80270FD8(R)", "80270C94(R,16)", "80270918(R)", "80270A74(R)", "anim(R,0xB1)",
                    "80251120(R,0x4338081,0x10000)", "8037A860(-768,0,512,512)", "80250940(R)"},
                   [](Scene& s) { EXPECT_EQ(s.half(Scene::B + 0x12), 0xFF00u); }},
              },
              [](Scene& s) { s.half(Scene::B + 0x12, 0x400); });
}

// Phase 0 marks the first frame, which plays the entry sound. Bit 0x800 of the previous state adds
// the rumble; a drop of more than 1150 adds a second sound, without a rumble.
TEST(Group10_146, FallIntoTheWaterRumblesOnlyInItsFirstFrameAfterAJump) {
    // The defaults keep the other conditions out of the way: a drop of 100 is far below the limit,
    // and a vertical speed of -20 is too fast for the fall to end in this frame.
    auto fall = [](uint16_t phase, uint32_t previous, float drop = 100.0f) {
        return [=](Scene& s) {
            // The table holds six states followed by six animations in the same order, so an
            // animation lies six words after its state: 0x300022C2 goes with 0xAD.
            s.h.rdram.plant_table<uint32_t>(0x80810898, {0x300022C2, 0x300022C3, 0x300024D2, 0x300024D5, 0x42F4, 0x42F5,
                                                         0xAD, 0xA2, 0xAC, 0xA1, 0x56, 0x43});
            s.half(R + 0x18, phase);
            // The row from 1150 passes 0x7FF, all bits below 0x800, and must stay without a
            // rumble. Its drop of exactly 1150 must also leave out the second sound, which 1150.5
            // brings.
            s.word(R + 0x10, previous);
            s.flt(R + 0x40, 0.0f);
            s.flt(R + 0xBC, drop);
            s.flt(R + 0x4C, -20.0f);
            s.half(latch, 7);
        };
    };
    const Trace head{"802701CC(R)", "80270B4C(R)", "80270918(R)"};
    run_cases(func_80272E3C,
              {
                  {"first frame after a jump", fall(0, 0x00000800), 0,
                   join(head, {"sound(0x430C081,M+0x54)", "rumble(5,80)", "anim(R,0xAD)"}),
                   [](Scene& s) {
                       EXPECT_EQ(s.half(R + 0x18), 1u);
                       EXPECT_EQ(s.word(R + 0x08), 0x240u);
                       // The 7 planted by the setup survives as long as the state does not change;
                       // the next test expects 0 after a change.
                       EXPECT_EQ(s.half(latch), 7u);
                   }},
                  {"first frame, from high up", fall(0, 0x00000000, 1150.5f), 0,
                   join(head, {"sound(0x430C081,M+0x54)", "sound(0x2411F081,M+0x54)", "anim(R,0xAD)"})},
                  {"first frame, from 1150", fall(0, 0x000007FF, 1150.0f), 0,
                   join(head, {"sound(0x430C081,M+0x54)", "anim(R,0xAD)"})},
                  {"later frame after a jump", fall(1, 0x00000800), 0, join(head, {"anim(R,0xAD)"})},
              },
              {}, {Scene::R}, {{latch, 2}});
}

// The flag 0x4 outranks the rest: the metal row also has the dive bit and the button set and still
// gets 0x42F4. Without it, the dive bit 0x00080000 and the button 0x80 lead to the same pair, and
// a held object then chooses the second entry of that pair.
TEST(Group10_146, FallIntoTheWaterTakesItsStateAndAnimationByKind) {
    struct Row {
        const char* what;
        bool held;
        uint32_t flags, previous, input;
        uint32_t state, animation;
    };
    const Row rows[] = {
        {"plain", false, 0, 0, 0, 0x300022C2, 0xAD},
        {"holding", true, 0, 0, 0, 0x300022C3, 0xA2},
        {"after a dive", false, 0, 0x00080000, 0, 0x300024D2, 0xAC},
        {"button held", false, 0, 0, 0x80, 0x300024D2, 0xAC},
        {"holding, after a dive", true, 0, 0x00080000, 0, 0x300024D5, 0xA1},
        {"metal", false, 0x4, 0x00080000, 0x80, 0x42F4, 0x56},
        {"metal, holding", true, 0x4, 0, 0, 0x42F5, 0x43},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.h.rdram.plant_table<uint32_t>(0x80810898, {0x300022C2, 0x300022C3, 0x300024D2, 0x300024D5, 0x42F4, 0x42F5,
                                                     0xAD, 0xA2, 0xAC, 0xA1, 0x56, 0x43});
        // Phase 1 skips the work of the first frame, so what changes here comes from the choice of
        // state alone.
        s.half(R + 0x18, 1);
        if (r.held) {
            // A value other than 0 at R + 0x7C is what counts as holding.
            s.word(R + 0x7C, H);
        }
        s.word(R + 0x04, r.flags);
        s.word(R + 0x10, r.previous);
        s.word(R + 0x00, r.input);
        // The state change hangs on this result of 1. With the speed and the counter left at their
        // defaults, it is the trigger that the test controls.
        s.returns(fn::func_80270918, {1});
        s.half(latch, 7);
        EXPECT_EQ(s.run_v0(func_80272E3C, {R}, {{latch, 2}}), 0u); // the new state runs from the next frame
        EXPECT_EQ(s.word(R + 0x0C), r.state);
        EXPECT_EQ(s.half(M + 0x38), r.animation);
        EXPECT_EQ(s.half(latch), 0u);
    }
}

// The fall ends once the vertical speed is no longer below a limit: -5 when func_802701CC returns
// 0, and 0 when it returns 1. Apart from that, a stored counter of 20 ends it at any speed, while
// 19 does not.
TEST(Group10_146, FallIntoTheWaterEndsByTheSpeedOrTheFrames) {
    struct Row {
        uint32_t shallow; // v0 of func_802701CC
        float vy;
        uint16_t counter;
        bool ends;
    };
    // The last row fixes the direction of the comparison. NaN is not below anything, so a test for
    // "below the limit" fails and the fall ends; a test for "at or above the limit" would let it
    // go on.
    const Row rows[] = {{0, -5.5f, 3, false}, {0, -5.0f, 3, true},  {1, -0.5f, 3, false}, {1, 0.0f, 3, true},
                        {0, -9.0f, 19, false}, {0, -9.0f, 20, true}, {0, std::nanf(""), 3, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.vy << " " << r.counter);
        Scene s;
        s.half(R + 0x18, 1);
        s.flt(R + 0x4C, r.vy);
        s.half(R + 0x1A, r.counter);
        s.returns(fn::func_802701CC, {r.shallow});
        // One table word is enough: with no object, flag or button set, the handler takes the
        // first entry.
        s.word(0x80810898, 0x300022C2);
        s.run_v0(func_80272E3C, {R}, {{latch, 2}});
        EXPECT_EQ(s.trace({fn::func_80252CF4}), r.ends ? Trace{"state(R,0x300022C2,0)"} : Trace{});
    }
}

// The offsets 12 and 16 give a distance of 20. At that range the radius is 16, so the arguments of
// the angle call are 16 * 16 / 20 = 12.8 and 12 * 16 / 20 = 9.6.
TEST(Group10_146, OrbitSinksTowardTheObjectWithAPulse) {
    auto orbit = [](float dx, float dz) {
        return [=](Scene& s) {
            s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f));
            s.flt(O + 0xA0, 100.0f);
            s.flt(O + 0xA4, 50.0f);
            s.flt(O + 0xA8, 200.0f);
            s.flt(R + 0x3C, 100.0f + dx);
            s.flt(R + 0x44, 200.0f + dz);
            s.flt(M + 0x110, 30.0f);
            s.flt(R + 0x4C, -2.0f);
            // The angle that comes back is turned by 0x8000: 0x1234 becomes 0x9234, which the call
            // below shows as the signed value -28108.
            s.returns(fn::func_8037A9A8, {0x1234});
        };
    };
    run_cases(func_80273160,
              {
                  {"near", orbit(12.0f, 16.0f), 0,
                   {"8037A9A8(12.8,9.6)", "anim(R,0x56)", "80378800(M+0x20,R+0x3C)", "8037897C(M+0x1A,0,-28108,0)",
                    "pulse()"},
                   [](Scene& s) {
                       // The old speed of -2 moves the height from 30 to 28 before the new speed
                       // is stored. 28 on top of the object's 50 gives the 78 checked next, and
                       // the new speed is -640 / (16 + 16) = -20.
                       EXPECT_EQ(s.flt(M + 0x110), 28.0f);
                       EXPECT_EQ(s.flt(R + 0x40), 78.0f);
                       EXPECT_EQ(s.flt(R + 0x4C), -20.0f); // r = 16
                       EXPECT_EQ(s.half(R + 0x2E), 0x9234u);
                   }},
              });
}

// x = u s + w c + object x summed left to right: u = 12.8, w = 9.6 (d = 20, r = 16) and sine and cosine 0.5 at
// entry 0x180 give 0x42DE6666 (u s + (w c + 100) gives 0x42DE6667); z = u c - w s + 200 gives 0x4349999A
// (u c - (w s - 200) gives 0x43499999).
TEST(Group10_146, OrbitSumsTheOffsetAndThePositionInOrder) {
    Scene s;
    // Sine and cosine share one table. The cosine starts 0x1000 bytes, or 1024 entries, after the
    // sine, so 4096 + 1024 = 5120 floats cover both.
    s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f));
    s.flt(0x80386000 + 4 * 0x180, 0.5f);
    s.flt(0x80387000 + 4 * 0x180, 0.5f);
    s.flt(O + 0xA0, 100.0f);
    s.flt(O + 0xA8, 200.0f);
    s.flt(R + 0x3C, 112.0f);
    s.flt(R + 0x44, 216.0f);
    s.flt(R + 0x4C, -1.0f);
    s.flt(M + 0x110, 30.0f);
    s.run_v0(func_80273160);
    // Comparing the raw bits catches a difference in the last place, which is all that separates
    // one order of summing from the other.
    EXPECT_EQ(s.word(R + 0x3C), 0x42DE6666u);
    EXPECT_EQ(s.word(R + 0x44), 0x4349999Au);
    // u = (dz x r) / d and w = (dx x r) / d in that order: the player at (99.6, 188.5) gives x 0x42B77417 (dz x
    // (r / d): 0x42B77418), at (109.5, 181) x 0x42C0D837 (dx x (r / d): 0x42C0D836).
    for (const auto& [px, pz, x] : {std::tuple{99.6f, 188.5f, 0x42B77417u}, std::tuple{109.5f, 181.0f, 0x42C0D837u}}) {
        s.flt(R + 0x3C, px);
        s.flt(R + 0x44, pz);
        // The height has to be set again because a run uses it up. The first run leaves 29 here
        // and a speed of -20, so without this line the second run of the loop would sink below 0.
        s.flt(M + 0x110, 30.0f);
        s.run_v0(func_80273160);
        EXPECT_EQ(s.word(R + 0x3C), x) << px;
    }
}

// Up to a distance of 28 the radius stays at 16 and the entry at 0x180. Beyond that the rows
// follow 7168 - 20 d for the angle: d = 28.5 gives 6598, and 6598 / 16 cut to a whole number is
// 412, or 0x19C. The row at 28 would otherwise expect a radius of 16.875.
TEST(Group10_146, OrbitRadiusAndTurnByTheDistance) {
    struct Row {
        float d;
        float radius;
        uint32_t entry;
    };
    // d = 28: r 16, entry 0x180; d = 100: r = 100 + 3.125 - 12 = 91.125, entry =
    // (trunc(5168) & 0xFFF0) >> 4 = 0x143; d = 256: r = 252, entry 0x80. d = 50.7 sums left to right:
    // (d + d / 32) - 12 = 40.284374 (d + (d / 32 - 12) = 40.284378).
    for (const Row& r : {Row{28.0f, 16.0f, 0x180}, Row{100.0f, 91.125f, 0x143}, Row{256.0f, 252.0f, 0x80},
                         Row{28.5f, 17.390625f, 0x19C}, Row{50.7f, 40.284374f, 0x180}}) {
        SCOPED_TRACE(r.d);
        Scene s;
        s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f));
        // Since the rest of the table is 0, a lookup at any neighbouring entry would give x = 0
        // and not the radius.
        s.flt(0x80386000 + 4 * r.entry, 1.0f); // sine 1, cosine 0 at the entry
        s.flt(O + 0xA0, 0.0f);
        s.flt(O + 0xA8, 0.0f);
        s.flt(R + 0x3C, 0.0f);
        s.flt(R + 0x44, r.d); // dz = d, dx = 0
        s.run_v0(func_80273160);
        EXPECT_EQ(s.flt(R + 0x4C), -640.0f / (r.radius + 16.0f));
        // u = dz r / d = r, w = 0: x = u s = r, z = u c = 0.
        EXPECT_EQ(s.flt(R + 0x3C), r.radius);
        EXPECT_EQ(s.flt(R + 0x44), 0.0f);
    }
}

// Below a distance of 1 the direction to the object is replaced by the yaw at R + 0x2E. The offset
// of 0.5 along x must therefore not influence the result.
TEST(Group10_146, OrbitAtTheCentreUsesTheFacingAngle) {
    Scene s;
    s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f));
    // entry 0x180: sine 0.5, cosine 0.25; yaw 0x4000: offset 0x1000, sine 1, cosine 0.
    s.flt(0x80386000 + 4 * 0x180, 0.5f);
    s.flt(0x80387000 + 4 * 0x180, 0.25f);
    s.flt(0x80386000 + 0x1000, 1.0f);
    s.half(R + 0x2E, 0x4000);
    s.flt(R + 0x3C, 0.5f);
    s.flt(R + 0x4C, -1.0f);
    s.flt(M + 0x110, 0.5f);
    s.half(R + 0x1A, 16);
    s.run_v0(func_80273160);
    // d = 0.5 < 1: u = 16 * 0 = 0, w = 16 * 1 = 16: x = 0 + 16 * 0.25 = 4, z = 0 - 16 * 0.5 = -8.
    EXPECT_EQ(s.flt(R + 0x3C), 4.0f);
    EXPECT_EQ(s.flt(R + 0x44), -8.0f);
    // 0.5 - 1 would be -0.5; the height is held at 0.
    EXPECT_EQ(s.flt(M + 0x110), 0.0f);
    EXPECT_EQ(s.half(R + 0x1A), 17u);
    // The call comes in the frame that finds 16 in the counter. A row in the last test starts from
    // 15, reaches 16 and makes no call.
    EXPECT_EQ(s.trace({fn::func_8024A9CC}), (Trace{"8024A9CC(R,0x12)"}));
}

TEST(Group10_146, OrbitAtDistanceOneUsesTheDirection) {
    Scene s;
    s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f));
    // entry 0x180: sine 0.5, cosine 0.25; yaw 0 would give cosine 1, sine 0.
    s.flt(0x80386000 + 4 * 0x180, 0.5f);
    s.flt(0x80387000 + 4 * 0x180, 0.25f);
    // These entries tell the two branches apart: using yaw 0 would give u = 16 and w = 0, hence x
    // = 8 and z = 4 in place of 4 and -8.
    s.flt(0x80387000, 1.0f);
    s.flt(R + 0x3C, 1.0f); // dx = 1, dz = 0: d = 1 exactly
    s.flt(R + 0x4C, -1.0f);
    s.flt(M + 0x110, 0.5f);
    s.run_v0(func_80273160);
    // u = dz r / d = 0, w = dx r / d = 16: x = 16 * 0.25 = 4, z = -16 * 0.5 = -8.
    EXPECT_EQ(s.flt(R + 0x3C), 4.0f);
    EXPECT_EQ(s.flt(R + 0x44), -8.0f);
}

// A frame counts when both conditions hold; otherwise the counter keeps its value and is not
// reset. The first row starts at 16, where one more counted frame would make the call, and must
// stay there.
TEST(Group10_146, OrbitCountsOnlyWhileSunkAndNear) {
    struct Row {
        float height, d;
        uint16_t counter, after;
    };
    // Sunk means below 0 (a height of exactly 0 is not) and near means below 16.1 (16.1 itself is not).
    for (const Row& r : {Row{1.5f, 5.0f, 16, 16}, Row{0.5f, 16.0f, 15, 16}, Row{0.5f, 16.125f, 15, 15},
                         Row{1.0f, 5.0f, 15, 15}, Row{0.5f, 16.1f, 15, 15}}) {
        Scene s;
        s.flt(M + 0x110, r.height);
        // The speed of -1 is added before the height is judged: 1.5 becomes 0.5 and 1.0 becomes
        // exactly 0, neither of them sunk, while 0.5 becomes -0.5.
        s.flt(R + 0x4C, -1.0f);
        // The other coordinates stay at 0, so this one value is the whole distance.
        s.flt(R + 0x44, r.d);
        s.half(R + 0x1A, r.counter);
        s.run_v0(func_80273160);
        EXPECT_EQ(s.half(R + 0x1A), r.after);
        EXPECT_TRUE(s.trace({fn::func_8024A9CC}).empty());
    }
}
