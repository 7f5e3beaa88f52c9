// Rumble in state handlers, fourth group.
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

// Runs one frame of a game state handler per case: the memory it reads is written into a Scene,
// results for the functions it calls are queued with returns, and the recorded calls and changed
// memory are compared with expected values. Handlers that need only a few varying numbers use a
// Row table and a loop, while those with more varied starts go through run_cases with setup and
// check lambdas. All writes and queued results must be in place before the run. The trace is
// compared in order, so a rumble or sound in the wrong position fails a case just as a missing one
// does.
constexpr uint32_t R = Scene::R, M = Scene::M, O = Scene::O, F = Scene::F, C = Scene::C;

} // namespace

// Rows on either side of a gate pin its frame: func_80259C30 makes no 80258B24 call with the timer
// at 15 and one at 16, func_80259EF8 none at 10 and one at 11. The rows before the gate queue a
// hit of 1 on purpose, so a handler that asked too early would count it and fail.
TEST(Group10_143, HitHandlersRumbleOnlyInTheFrameOfATakenHitAfterTheirGates) {
    struct Row {
        const char* what;
        velkor_func_t* f;
        int16_t timer;
        // Result queued for 80258B24. The row with 7 requires that a value other than 1 counts as
        // a hit too; a comparison with 1 would pass the other rows.
        uint32_t taken;
        Trace trace;
        bool counted;
        // Compared for func_80259EF8 alone; for the other two handlers the loop expects the 0x13
        // written at the start.
        uint16_t model_flags;
    };
    const std::string hit16 = "80258B24(R,0x20467,0x56,-32)";
    const std::string hit_any = "80258B24(R,0x20467,0x56,0)";
    const std::string hit11 = "80258B24(R,0x20460,0x2,-24)";
    const Row rows[] = {
        {"C30 frame 15", func_80259C30, 15, 1, {}, false, 0x12},
        {"C30 frame 16, no hit", func_80259C30, 16, 0, {hit16}, false, 0x12},
        {"C30 frame 16, hit", func_80259C30, 16, 1, {hit16, "sound(0x240BD081,M+0x54)", "rumble(5,80)"}, true, 0x12},
        {"D74 hit", func_80259D74, 0, 7, {hit_any, "sound(0x240BD081,M+0x54)", "rumble(5,80)"}, true, 0x12},
        {"D74 no hit", func_80259D74, 0, 0, {hit_any}, false, 0x12},
        {"EF8 frame 10", func_80259EF8, 10, 1, {}, false, 0x12},
        {"EF8 frame 11, hit", func_80259EF8, 11, 1, {hit11, "rumble(5,80)"}, true, 0x13},
        {"EF8 frame 11, no hit", func_80259EF8, 11, 0, {hit11}, false, 0x13},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.half(R + 0x1A, static_cast<uint16_t>(r.timer));
        s.half(M + 0x02, 0x13);
        // Starting values that differ from both results of a hit, which takes R + 0xAD down by one
        // to 3 and sets R + 0xB3 to 31. A miss must leave 4 and 2 as they are.
        s.byte(R + 0xAD, 4);
        s.byte(R + 0xB3, 2);
        s.half(R + 0xAE, 0x480);
        s.returns(fn::func_80258B24, {r.taken});
        EXPECT_EQ(s.run_v0(r.f), 0u);
        EXPECT_EQ(s.trace(), r.trace);
        EXPECT_EQ(s.byte(R + 0xAD), r.counted ? 3u : 4u);
        EXPECT_EQ(s.byte(R + 0xB3), r.counted ? 31u : 2u);
        // func_80259EF8 leaves R + 0xAE at 0x480 until its gate opens. func_80259C30 brings it to
        // 0x100 even at frame 15, so there the change does not wait for the gate.
        const bool early = r.f == func_80259EF8 && r.timer < 11;
        EXPECT_EQ(s.half(R + 0xAE), early ? 0x480u : 0x100u);
        EXPECT_EQ(s.half(M + 0x02), r.f == func_80259EF8 ? r.model_flags : 0x13u);
        if (r.f != func_80259D74) {
            EXPECT_EQ(s.half(R + 0x1A), static_cast<uint16_t>(r.timer + 1));
        }
    }
}

// The offsets are scaled 3-4-5 triangles, so each speed can be worked out by hand: half the
// horizontal distance, capped at 10. Offsets 3 and 4 give distance 5 and speed 2.5, 11.25 and 15
// give 18.75 and 9.375, and 30 and 40 give 50, which stops at the cap. At a distance of 0.625 the
// speed is 0, not 0.3125.
TEST(Group10_143, PullTowardTheObjectRisesThenRumblesOnTheGround) {
    // Puts the object at an offset from (100, 200). The 8037A9A8 entries list dz before dx, so dx
    // 3 and dz 4 are expected as 8037A9A8(4,3).
    auto pull = [](uint16_t phase, float dx, float dz) {
        return [=](Scene& s) {
            s.half(R + 0x18, phase);
            s.flt(R + 0x3C, 100.0f);
            s.flt(R + 0x44, 200.0f);
            s.flt(O + 0xA0, 100.0f + dx);
            s.flt(O + 0xA8, 200.0f + dz);
            // Nine low bits are set so that the later check for 0xFF shows that the start clears
            // 0x100 and keeps the eight below it.
            s.word(R + 0x04, 0x1FF);
            s.returns(fn::func_8037A9A8, {0x2345});
        };
    };
    run_cases(func_8025A0BC,
              {
                  {"start, on the floor",
                   [&](Scene& s) {
                       pull(0, 3.0f, 4.0f)(s);
                       s.flt(R + 0x70, 10.0f);
                       s.flt(R + 0x40, 10.0f);
                   },
                   0, {"8037A9A8(4,3)", "speed(R,2.5)", "anim(R,0x6F)", "move(R,0)"},
                   [](Scene& s) {
                       // The rise speed is sqrt(4H + 1) - 1. Here H = 10 - 10 + 512, and 4 * 512 +
                       // 1 = 2049.
                       EXPECT_EQ(s.flt(R + 0x4C), std::sqrt(2049.0f) - 1.0f); // H = 512
                       EXPECT_EQ(s.half(R + 0x18), 1u);
                       EXPECT_EQ(s.half(R + 0x1A), 100u);
                       EXPECT_EQ(s.half(R + 0x2E), 0x2345u);
                       EXPECT_EQ(s.word(R + 0x04), 0xFFu);
                   }},
                  // H = (floor - y) + 512 in that order: 256.39999 and a speed of 0x41F85326 (floor - (y - 512) is
                  // 256.39996 and gives 0x41F85324).
                  {"start: the height summed in order",
                   [&](Scene& s) {
                       pull(0, 3.0f, 4.0f)(s);
                       // Heights with inexact sums are needed here: with 10 and 10 both orders
                       // give exactly 512. The speed is compared as raw bits because the two
                       // results differ only in the last places.
                       s.flt(R + 0x70, -517.7f);
                       s.flt(R + 0x40, -262.1f);
                   },
                   0, {"8037A9A8(4,3)", "speed(R,2.5)", "anim(R,0x6F)", "move(R,0)"},
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x4C), 0x41F85326u); }},
                  {"start, far above the floor",
                   [&](Scene& s) {
                       pull(0, 30.0f, 40.0f)(s);
                       // No floor height is written for this case. With a floor at 0, H would be 0
                       // - 600 + 512 = -88 and 4H + 1 would be negative, so the expected speed is
                       // the fixed 2 and not a root.
                       s.flt(R + 0x40, 600.0f);
                       // Of the start cases this one alone writes 0 here, and it alone expects the
                       // sound.
                       s.half(M + 0x40, 0);
                   },
                   0, {"8037A9A8(40,30)", "speed(R,10)", "anim(R,0x6F)", "sound(0x4378081,M+0x54)", "move(R,0)"},
                   [](Scene& s) {
                       EXPECT_EQ(s.flt(R + 0x4C), 2.0f);
                       EXPECT_EQ(s.half(R + 0x18), 1u);
                   }},
                  {"rising, almost there",
                   [&](Scene& s) {
                       pull(1, 0.75f, 1.0f)(s);
                       s.flt(R + 0x4C, 5.0f);
                   },
                   0, {"8037A9A8(1,0.75)", "speed(R,0.625)", "anim(R,0x6F)", "move(R,0)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 1u); }},
                  {"rising, there",
                   [&](Scene& s) {
                       pull(1, 0.375f, 0.5f)(s);
                       // With the rise speed at 0 and the distance at 0.625 the phase moves on to
                       // 2. The case before it, with 5 and 1.25, stays in phase 1.
                       s.flt(R + 0x4C, 0.0f);
                   },
                   0, {"8037A9A8(0.5,0.375)", "speed(R,0)", "anim(R,0x6F)", "move(R,0)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 2u); }},
                  {"rising, far", [&](Scene& s) {
                       pull(1, 15.0f, 20.0f)(s);
                       s.flt(R + 0x4C, 5.0f);
                   },
                   0, {"8037A9A8(20,15)", "speed(R,10)", "anim(R,0x6F)", "move(R,0)"}},
                  {"rising, near", [&](Scene& s) {
                       pull(1, 12.0f, 16.0f)(s);
                       s.flt(R + 0x4C, 5.0f);
                   },
                   0, {"8037A9A8(16,12)", "speed(R,10)", "anim(R,0x6F)", "move(R,0)"}},
                  {"rising, nearer", [&](Scene& s) {
                       pull(1, 11.25f, 15.0f)(s);
                       s.flt(R + 0x4C, 5.0f);
                   },
                   0, {"8037A9A8(15,11.25)", "speed(R,9.375)", "anim(R,0x6F)", "move(R,0)"}},
              });
}

// While the model shrinks, R + 0x1A is a countdown that loses 6 a frame, and the remainder divided
// by 100 is the scale. 50 becomes 44 and 0.44, 12 becomes 6 and 0.06. Landing rumbles from phase 2
// as well as from phase 3.
TEST(Group10_143, PullFallsAndLandsWithA15FrameRumble) {
    auto falling = [](uint16_t phase, uint32_t outcome, int16_t timer) {
        return [=](Scene& s) {
            s.half(R + 0x18, phase);
            s.half(R + 0x1A, static_cast<uint16_t>(timer));
            s.returns(fn::func_80256B24, {outcome});
            // Used in call order: the first result goes to the call made before the move, the
            // second to the call that takes the fall speed, and that second value has to end up in
            // M + 0x1A.
            s.returns(fn::func_8037A9A8, {0x0100, 0x0F00});
            s.half(M + 0x40, 4);
            // Passed on negated, which is why the second 8037A9A8 call shows 3.
            s.flt(R + 0x4C, -3.0f);
        };
    };
    const Trace head{"8037A9A8(0,0)", "speed(R,0)", "move(R,0)"};
    // Calls of a frame that lands or is already in phase 3. The frame that goes from phase 2 to 3
    // does without them, although it already shrinks the model.
    const Trace x{"80251120(R,0x446A081,0x10000)", "anim(R,0x88)", "8037A9A8(0,3)"};
    // The phase 3 landing starts at 9 and expects no scale call, while starts at 11 and 12 do
    // expect one, so the shrinking ends before the countdown reaches zero.
    run_cases(func_8025A0BC,
              {
                  {"phase 2, landed", falling(2, 1, 50), 0,
                   join(head, join({"8024A9CC(R,0x2)", "rumble(15,80)"}, join(x, {"80378840(M+0x2C,0.44,0.44,0.44)"}))),
                   [](Scene& s) {
                       EXPECT_EQ(s.half(R + 0x18), 4u);
                       EXPECT_EQ(s.half(R + 0x1A), 44u);
                       EXPECT_EQ(s.half(M + 0x1A), 0x0F00u);
                       EXPECT_EQ(s.byte(R + 0xB4), 0xFFu);
                       // The request holds 80 ahead of the 15 frames, the reverse of the order in
                       // rumble(15,80). Its last value is 0 as no decay call was made.
                       EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{1, 80, 15, 0}));
                   }},
                  {"phase 2, falling", falling(2, 0, 10), 0, head,
                   [](Scene& s) {
                       EXPECT_EQ(s.half(R + 0x18), 2u);
                       // Phase 2 does not touch the countdown as long as there is neither a
                       // landing nor an animation restart.
                       EXPECT_EQ(s.half(R + 0x1A), 10u);
                   }},
                  {"phase 2, falling, animation restarted",
                   [&](Scene& s) {
                       falling(2, 0, 11)(s);
                       // Overrides the 4 from the shared setup, so it must come after it. The 0 is
                       // what moves phase 2 on to 3, and the countdown goes from 11 to 5, hence
                       // the scale of 0.05.
                       s.half(M + 0x40, 0);
                   },
                   0, join(head, {"80378840(M+0x2C,0.05,0.05,0.05)"}),
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 3u); }},
                  {"phase 3, falling", falling(3, 0, 12), 0, join(head, join(x, {"80378840(M+0x2C,0.06,0.06,0.06)"}))},
                  {"phase 3, landed", falling(3, 1, 9), 0, join(head, join({"8024A9CC(R,0x2)", "rumble(15,80)"}, x))},
                  {"phase 4", falling(4, 1, 9), 0, {"802559B0(R)"},
                   [](Scene& s) { EXPECT_EQ(s.half(M + 0x02), 0x10u); }},
                  {"phase 5", falling(5, 1, 9), 0, {}},
              });
}

// The two handlers fade in opposite directions, by 8 a frame up to frame 31. func_8025A610 gives
// 0xF8 - 8 * timer, so frame 20 is 248 - 160 = 88 = 0x58. func_8025A6FC gives 8 * timer, so frame
// 31 is 248 = 0xF8.
TEST(Group10_143, FlashingStatesRumbleOnceInTheirFirstFrame) {
    struct Row {
        velkor_func_t* f;
        int16_t timer;
        // Written to R + 0x10. In func_8025A610 the value 0x0C008220 picks animation 0x98, and its
        // neighbour 0x0C008221 must already fall back to 0xC2, so the lowest bit counts.
        uint32_t previous;
        Trace trace;
        uint8_t level;
        uint32_t flags;
    };
    const Row rows[] = {
        {func_8025A610, 0, 0x0C008220,
         {"80251120(R,0x457C081,0x10000)", "anim(R,0x98)", "rumble(30,70)", "decay(2)", "802559B0(R)"}, 0xF8, 0x80},
        {func_8025A610, 1, 0x0C008221, {"80251120(R,0x457C081,0x10000)", "anim(R,0xC2)", "802559B0(R)"}, 0xF0, 0x80},
        {func_8025A610, 20, 0, {"80251120(R,0x457C081,0x10000)", "anim(R,0xC2)", "8024A9CC(R,0x5)", "802559B0(R)"},
         0x58, 0x80},
        {func_8025A610, 31, 0, {"80251120(R,0x457C081,0x10000)", "anim(R,0xC2)", "802559B0(R)"}, 0x00, 0x80},
        {func_8025A610, 32, 0, {"80251120(R,0x457C081,0x10000)", "anim(R,0xC2)", "802559B0(R)"}, 0x77, 0x80},
        {func_8025A6FC, 0, 0, {"80251120(R,0x457C081,0x10000)", "anim(R,0xC2)", "rumble(30,70)", "decay(2)",
                               "802559B0(R)"},
         0x00, 0x80},
        {func_8025A6FC, 31, 0, {"80251120(R,0x457C081,0x10000)", "anim(R,0xC2)", "802559B0(R)"}, 0xF8, 0x80},
        {func_8025A6FC, 33, 0, {"80251120(R,0x457C081,0x10000)", "anim(R,0xC2)", "802559B0(R)"}, 0x77, 0x00},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.timer);
        Scene s;
        s.half(R + 0x1A, static_cast<uint16_t>(r.timer));
        s.word(R + 0x10, r.previous);
        // A marker that is not a multiple of 8 and so cannot come from the fade. Rows from frame
        // 32 on expect it back, which shows that the level was not written.
        s.byte(R + 0xB5, 0x77);
        // Past frame 32 func_8025A6FC has to clear 0x80, so the bit starts set there. In the other
        // rows it starts clear, so that the handler's setting it shows.
        s.word(R + 0x04, r.f == func_8025A6FC && r.timer > 32 ? 0x80 : 0);
        EXPECT_EQ(s.run_v0(r.f), 0u);
        EXPECT_EQ(s.trace(), r.trace);
        EXPECT_EQ(s.byte(R + 0xB5), r.level);
        EXPECT_EQ(s.word(R + 0x04), r.flags | 0x10000u); // with the once-per-state sound bit
        EXPECT_EQ(s.half(R + 0x1A), static_cast<uint16_t>(r.timer + 1));
        if (r.timer == 0) {
            // rumble(30,70) supplies the 70 and 30, and decay(2) the final 2.
            EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{2, 70, 30, 2}));
        }
    }
}

// The dividing line lies 100 below the water level: with R + 0x76 at 500, a y of 399.5 leads to
// 0x380022C0 and exactly 400 to 0xC400201.
TEST(Group10_143, SecondFlashingStateEndsAtFrame32ByTheWaterLevel) {
    struct Row {
        float y;
        // Written as the first byte at P. If it is already 8, the call 80286188(P,8,1) is left
        // out.
        uint8_t mode;
        Trace tail;
    };
    // The NaN row takes the same way as a y below the line. NaN makes every ordered comparison
    // false, so a plain y < 400 would send it to 0xC400201; the condition has to behave like a
    // negated y >= 400.
    const Row rows[] = {
        {399.5f, 2, {"80286188(P,8,1)", "state(R,0x380022C0,0)"}},
        {399.5f, 8, {"state(R,0x380022C0,0)"}},
        {std::nanf(""), 2, {"80286188(P,8,1)", "state(R,0x380022C0,0)"}},
        {400.0f, 2, {"state(R,0xC400201,0)"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.y);
        Scene s;
        s.half(R + 0x1A, 32);
        s.half(R + 0x76, 500);
        s.flt(R + 0x40, r.y);
        s.h.rdram.write(Scene::P, {r.mode, 1});
        EXPECT_EQ(s.run_v0(func_8025A6FC), 0u); // the new state runs from the next frame
        EXPECT_EQ(s.trace(), join(join({"80251120(R,0x457C081,0x10000)", "anim(R,0xC2)"}, r.tail), {"802559B0(R)"}));
    }
}

// The gap between R + 0x70 and R + 0x6C decides the frame. Above 160 the state is left with a
// return of 1; otherwise the model is scaled. A gap of 80 gives a height of 80 / 160 = 0.5 and a
// width of 2 - 0.5 = 1.5. Small and negative gaps get the fixed 0.05 and 1.8 together with the
// rumble.
TEST(Group10_143, SquishFlattensWithDamageAndRumble) {
    auto squish = [](float gap, uint32_t flags = 0, int16_t field = 0) {
        return [=](Scene& s) {
            s.flt(R + 0x70, 100.0f);
            s.flt(R + 0x6C, 100.0f + gap);
            s.word(R + 0x04, flags);
            s.half(R + 0x26, static_cast<uint16_t>(field));
            // Starts at 1 so that damage shows as an addition: 1 + 18 = 19, or 1 + 12 = 13 with
            // flag 0x10. With flag 0x4 it stays 1, and the sound is dropped but not the rumble.
            s.byte(R + 0xB2, 1);
            s.flt(F + 0x20, 1.0f);
            s.flt(C + 0x20, -1.0f);
            s.returns(fn::func_80255D88, {1});
        };
    };
    const Trace tail{"802559B0(R)", "anim(R,0xE)"};
    run_cases(
        func_8025A9AC,
        {
            {"room enough", squish(160.5f), 1, {"state(R,0xC400201,0)"},
             [](Scene& s) { EXPECT_EQ(s.byte(R + 0xB4), 0u); }},
            {"flattened", squish(10.0f), 0, join({"80251120(R,0x240AFF81,0x20000)", "80378840(M+0x2C,1.8,0.05,1.8)",
                                                  "rumble(10,80)"},
                                                 tail),
             [](Scene& s) {
                 EXPECT_EQ(s.byte(R + 0xB2), 19u);
                 EXPECT_EQ(s.byte(R + 0xB4), 0xFFu);
                 EXPECT_EQ(s.half(R + 0x18), 1u);
                 EXPECT_EQ(s.word(R + 0x1C), 1u);
             }},
            {"flattened, light", squish(-5.0f, 0x10), 0,
             join({"80251120(R,0x240AFF81,0x20000)", "80378840(M+0x2C,1.8,0.05,1.8)", "rumble(10,80)"}, tail),
             [](Scene& s) { EXPECT_EQ(s.byte(R + 0xB2), 13u); }},
            {"flattened, protected", squish(0.0f, 0x4), 0,
             join({"80378840(M+0x2C,1.8,0.05,1.8)", "rumble(10,80)"}, tail),
             [](Scene& s) { EXPECT_EQ(s.byte(R + 0xB2), 1u); }},
            {"flattened, half +0x26 set", squish(0.0f, 0, 1), 0,
             join({"80378840(M+0x2C,1.8,0.05,1.8)", "rumble(10,80)"}, tail)},
            {"squeezed", squish(80.0f), 0, join({"80378840(M+0x2C,1.5,0.5,1.5)"}, tail),
             [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 0u); }},
            {"at 160", squish(160.0f), 0, join({"80378840(M+0x2C,1,1,1)"}, tail)},
        });
}

// Phase 1 waits for a gap of at least 30 and phase 2 for frame 14. The handler returns 0 here even
// when it changes the state, so the tail calls still follow the state call in the same frame.
TEST(Group10_143, SquishSpringsBackAndLeavesOrIsOut) {
    auto phase = [](uint16_t p, float gap, int16_t timer = 0) {
        return [=](Scene& s) {
            s.half(R + 0x18, p);
            s.half(R + 0x1A, static_cast<uint16_t>(timer));
            s.flt(R + 0x6C, gap);
            // High enough to go on: the case that lowers it to 0xFF ends in 0x1300 instead of
            // 0xC400201.
            s.half(R + 0xAE, 0x200);
            s.flt(F + 0x20, 1.0f);
            s.flt(C + 0x20, -1.0f);
            s.returns(fn::func_80255D88, {1});
        };
    };
    const Trace tail{"802559B0(R)", "anim(R,0xE)"};
    run_cases(func_8025A9AC,
              {
                  {"1: still low", phase(1, 29.5f), 0, tail, [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 1u); }},
                  {"1: room", phase(1, 30.0f), 0, tail, [](Scene& s) { EXPECT_EQ(s.half(R + 0x18), 2u); }},
                  {"2: frame 13", phase(2, 30.0f, 13), 0, tail, [](Scene& s) { EXPECT_EQ(s.half(R + 0x1A), 14u); }},
                  {"2: frame 14", phase(2, 30.0f, 14), 0, join({"state(R,0xC400201,0)"}, tail),
                   [](Scene& s) { EXPECT_EQ(s.byte(R + 0xB4), 30u); }},
                  {"2: frame 14, damage pending",
                   [&](Scene& s) {
                       phase(2, 30.0f, 14)(s);
                       // Damage still waiting holds the exit back: frame 14 is reached, yet no
                       // state call is expected.
                       s.byte(R + 0xB2, 2);
                   },
                   0, tail},
                  {"2: frame 14, out",
                   [&](Scene& s) {
                       phase(2, 30.0f, 14)(s);
                       s.half(R + 0xAE, 0xFF);
                   },
                   0, join({"8024A9CC(R,0x12)", "state(R,0x1300,0)"}, tail)},
                  {"stuck too long",
                   [&](Scene& s) {
                       phase(3, 30.0f)(s);
                       // The limit is tested before the counter grows. 301 on entry ends the
                       // state, while 300 passes and is stored as 301.
                       s.word(R + 0x1C, 301);
                       s.byte(R + 0xB2, 9);
                   },
                   0, join({"8024A9CC(R,0x12)", "state(R,0x1300,0)"}, tail),
                   [](Scene& s) {
                       // The waiting 9 is not worked off but dropped, and R + 0xAE goes from 0x200
                       // to 0xFF in one step.
                       EXPECT_EQ(s.byte(R + 0xB2), 0u);
                       EXPECT_EQ(s.half(R + 0xAE), 0xFFu);
                   }},
                  {"stuck 300 frames",
                   [&](Scene& s) {
                       phase(3, 30.0f)(s);
                       s.word(R + 0x1C, 300);
                   },
                   0, tail, [](Scene& s) { EXPECT_EQ(s.word(R + 0x1C), 301u); }},
              });
}

// A floor_y below 0.5 or a ceiling_y above -0.5 counts as sloped; exactly 0.5 and -0.5 are flat.
// The slide gets a speed of 10 along the slope, so the planted 0.5 and -0.25 become 5 and -2.5,
// and the vertical speed of 9 is cleared.
TEST(Group10_143, SquishSlidesOffASlope) {
    auto slope = [](float floor_y, float ceiling_y, uint32_t pushed) {
        return [=](Scene& s) {
            // Has to come before the single entries are planted, since it fills the whole block
            // with zeros. The table at 0x80387000 begins 1024 floats into the same block.
            s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f));
            s.flt(0x80386000 + 0x400, 0.5f);
            s.flt(0x80387000 + 0x400, -0.25f);
            s.half(R + 0x18, 3);
            s.flt(F + 0x20, floor_y);
            s.flt(C + 0x20, ceiling_y);
            s.flt(F + 0x1C, 0.1f);
            s.flt(F + 0x24, 0.2f);
            s.flt(C + 0x1C, 0.3f);
            s.flt(C + 0x24, 0.4f);
            s.flt(R + 0x4C, 9.0f);
            s.returns(fn::func_80255D88, {pushed});
            // Read for the ceiling's angle. The ceiling is handled after the floor and overwrites
            // its speed, so with both sloped R + 0x48 ends at 10 * 0.75 = 7.5.
            s.flt(0x80386000 + 0x800, 0.75f);
            // The low four bits must be dropped for the table index: 0x100F >> 4 = 0x100, times 4
            // bytes is 0x400, and 0x2008 gives 0x800. The low digits are there to expose a handler
            // that keeps them.
            s.returns(fn::func_8037A9A8, {0x100F, 0x2008});
        };
    };
    const Trace tail{"802559B0(R)", "anim(R,0xE)"};
    run_cases(func_8025A9AC,
              {
                  {"flat", slope(0.5f, -0.5f, 1), 0, tail},
                  {"sloped floor, pushed free", slope(0.49f, -0.5f, 0), 0,
                   {"8037A9A8(0.2,0.1)", "80255D88(R)", "state(R,0xC400201,0)"},
                   [](Scene& s) {
                       EXPECT_EQ(s.flt(R + 0x48), 5.0f);
                       EXPECT_EQ(s.flt(R + 0x50), -2.5f);
                       EXPECT_EQ(s.flt(R + 0x4C), 0.0f);
                   }},
                  {"both sloped, the ceiling wins", slope(0.49f, -0.49f, 1), 0,
                   join({"8037A9A8(0.2,0.1)", "8037A9A8(0.4,0.3)", "80255D88(R)"}, tail),
                   [](Scene& s) { EXPECT_EQ(s.flt(R + 0x48), 7.5f); }},
              });
}

TEST(Group10_143, LandingAnimationStompsAtFrameA) {
    struct Row {
        const char* what;
        int16_t frame;
        uint32_t input;
        // Grows only in the rows with the button. With 4 on entry the skip happens, with 3 it does
        // not yet.
        int16_t timer;
        Trace middle;
        uint32_t v0;
    };
    const Row rows[] = {
        {"first frame", -1, 0, 0, {"80251310(R,0x4488081,1)"}, 0},
        {"stomp", 62, 0, 0, {"rumble(5,80)", "80251310(R,0x4438081,1)"}, 0},
        {"frame B", 127, 0, 0, {"802514AC(R,0x4088081)"}, 0},
        {"frame D", 136, 0, 0, {"802514AC(R,0x4088081)"}, 0},
        {"other frame", 61, 0, 0, {}, 0},
        {"skipped to the stomp", 20, 0x2, 4, {"80250C7C(R,61)"}, 0},
        {"button, not yet", 20, 0x2, 3, {}, 0},
        {"button at A - 1", 61, 0x2, 9, {}, 0},
        {"last frame", 39, 0, 0, {}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.half(M + 0x40, static_cast<uint16_t>(r.frame));
        s.word(R + 0x00, r.input);
        s.half(R + 0x1A, static_cast<uint16_t>(r.timer));
        // Fifth and sixth arguments: frame D and the state that follows the last frame. A is 62
        // and B is 127 in the register arguments.
        s.h.stack_args({136, 0x0C400201});
        EXPECT_EQ(s.run_v0(func_8025AEA8, {R, 0x38, 62, 127}), r.v0);
        Trace t{"anim(R,0x38)"};
        t.insert(t.end(), r.middle.begin(), r.middle.end());
        // A skip happens between the anim call and 802559B0, whereas the other events come after
        // 802559B0, so that call is inserted at a different place.
        if (r.middle.size() == 1 && r.middle[0] == "80250C7C(R,61)") {
            t.insert(t.begin() + 2, "802559B0(R)");
        } else {
            t.insert(t.begin() + 1, "802559B0(R)");
        }
        t.push_back("80250940(R)");
        // The state change comes last, after 80250940. Frame 39 ends the animation here while 61
        // and 127 do not, so being past 39 is not enough.
        if (r.v0 == 1) {
            t.push_back("state(R,0xC400201,0)");
        }
        EXPECT_EQ(s.trace(), t);
        EXPECT_EQ(s.half(R + 0x1A), r.input != 0 ? r.timer + 1u : static_cast<uint32_t>(r.timer));
    }
    // The frame tests go in order, each only when the one before failed: with A = -1 the first frame plays
    // its sound alone, no stomp; with B = A the stomp plays alone, no landing sound.
    struct Order {
        int16_t frame;
        uint32_t a;
        Trace middle;
    };
    for (const Order& o : {Order{-1, 0xFFFFFFFF, {"80251310(R,0x4488081,1)"}},
                           Order{62, 62, {"rumble(5,80)", "80251310(R,0x4438081,1)"}}}) {
        Scene s;
        s.half(M + 0x40, static_cast<uint16_t>(o.frame));
        s.h.stack_args({136, 0x0C400201});
        EXPECT_EQ(s.run_v0(func_8025AEA8, {R, 0x38, o.a, o.frame == -1 ? 127u : o.a}), 0u);
        Trace t{"anim(R,0x38)", "802559B0(R)"};
        t.insert(t.end(), o.middle.begin(), o.middle.end());
        t.push_back("80250940(R)");
        EXPECT_EQ(s.trace(), t) << o.frame;
    }
    // The skip hands on A - 1 cut to 16 bits and widened signed: A = 0x8001 gives 0xFFFF8000.
    Scene s;
    s.half(M + 0x40, 20);
    s.word(R + 0x00, 0x2);
    s.half(R + 0x1A, 4);
    s.h.stack_args({136, 0x0C400201});
    s.run_v0(func_8025AEA8, {R, 0x38, 0x8001, 127});
    // Entry 1 is the skip, as it directly follows the anim call. 0x8001 - 1 is 0x8000, which is
    // -32768 as a signed 16-bit number.
    EXPECT_EQ(s.trace().at(1), "80250C7C(R,-32768)");
}

// The two gaps are neighbouring floats, which pins the limit to strictly below 10.1. At 10.1 the
// height is 10.1 / 160, about 0.063, with no rumble and no change of phase.
TEST(Group10_143, SquishBoundaryAt10Point1) {
    for (float gap : {10.1f, 10.099999f}) {
        SCOPED_TRACE(gap);
        Scene s;
        s.flt(R + 0x6C, gap);
        s.flt(F + 0x20, 1.0f);
        s.flt(C + 0x20, -1.0f);
        s.returns(fn::func_80255D88, {1});
        s.run_v0(func_8025A9AC);
        const bool flat = gap < 10.1f;
        EXPECT_EQ(s.rumbles(), flat ? Trace{"rumble(10,80)"} : Trace{});
        ASSERT_EQ(s.calls(fn::func_80378840).size(), 1u);
        // The vertical scale is recorded as raw float bits and has to be converted back before it
        // can be compared.
        EXPECT_EQ(bits_to_f32(s.calls(fn::func_80378840)[0].a[2]), flat ? 0.05f : gap / 160.0f);
        EXPECT_EQ(s.half(R + 0x18), flat ? 1u : 0u);
    }
}
