// Rumble in state handlers, fifth group.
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

// Runs the handlers for crawling, sliding, stopping and slide kicks one frame at a time and checks
// the pulses, rumbles, sounds and state changes that follow from each start. Most cases turn on
// the queued result of 80255D88: 0 for leaving the ground, 1 for staying on it and 2 for meeting a
// wall. func_80267CE4 is tested directly and again as the closing part of func_802684AC and
// func_80268684, so a change to its calls also changes their expected traces. Exits taken before
// the ground step return 1, while a state change caused by the step returns 0 and the rest of the
// frame still runs.
constexpr uint32_t R = Scene::R, M = Scene::M, F = Scene::F, W = Scene::W;

} // namespace

TEST(Group10_144, CrawlPulsesWithItsStepSound) {
    auto crawl = [](uint32_t step, uint16_t floor = 0) {
        return [=](Scene& s) {
            steps(step)(s);
            s.half(F, floor);
            // Added to the ground sound: 0x14200001 + 0x30000 = 0x14230001. With a floor value of
            // 1 the sound is 0x14280001 and this word does not show in it.
            s.word(R + 0x14, 0x00030000);
            // Must reach 802661CC widened with its sign: 0xF123 - 0x10000 = -3805.
            s.half(R + 0x2E, 0xF123);
        };
    };
    const Trace tail{"802661CC(R,-3805)", "sound(0x14230001,M+0x54)", "80251274(R)", "pulse()"};
    run_cases(func_80267504,
              {
                  {"jump", [](Scene& s) { s.half(R + 0x02, 0x0002); }, 1, {"state(R,0x281089A,0)"}},
                  {"stand up slowly", [](Scene& s) {
                       // R + 0x02 is the low half of the input word at R + 0x00, so bit 0x2 in the
                       // case above is the same jump bit that other tests set through the word.
                       s.half(R + 0x02, 0x8000);
                       // Just under 24, so the speed is raised to 24 before the state change. At
                       // exactly 24 the next case expects no speed call.
                       s.flt(R + 0x54, 23.5f);
                   },
                   1, {"8024C618(R)", "speed(R,24)", "state(R,0x4808459,0)"}},
                  {"stand up", [](Scene& s) {
                       s.half(R + 0x02, 0x8000);
                       s.flt(R + 0x54, 24.0f);
                   },
                   1, {"8024C618(R)", "state(R,0x4808459,0)"}},
                  {"crawling", crawl(1), 0, join({"80264E18(R)", "anim(R,0x6D)", "80255D88(R)"}, tail)},
                  {"crawling on a soft floor", crawl(1, 1), 0,
                   {"80264E18(R)", "anim(R,0x6D)", "80255D88(R)", "802661CC(R,-3805)", "sound(0x14280001,M+0x54)",
                    "80251274(R)", "pulse()"}},
                  {"off an edge", crawl(0), 0,
                   join({"80264E18(R)", "anim(R,0x6D)", "80255D88(R)", "state(R,0x81089B,0)"}, tail)},
                  {"into a wall",
                   [&](Scene& s) {
                       crawl(2)(s);
                       // Nonzero here goes with animation 0x47; the cases that leave it unwritten
                       // expect 0x6D.
                       s.word(R + 0x1C, 1);
                   },
                   0,
                   join({"80264E18(R)", "anim(R,0x47)", "80255D88(R)", "8024C618(R)", "sound(0x445A081,M+0x54)",
                         "state(R,0x20462,0)"},
                        tail),
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x08), 0x2u); }},
                  {"metal into a wall",
                   [&](Scene& s) {
                       crawl(2)(s);
                       // Flag 0x4 replaces the wall sound 0x445A081 with 0x4428081.
                       s.word(R + 0x04, 0x4);
                   },
                   0,
                   join({"80264E18(R)", "anim(R,0x6D)", "80255D88(R)", "8024C618(R)", "sound(0x4428081,M+0x54)",
                         "state(R,0x20462,0)"},
                        tail)},
              });
}

// The order of the steps matters: the speed is first limited to 8 to 48, then eased toward 32 by
// at most 4 up or 1 down, and the move and animation rate use the result. 60 becomes 48 and then
// 47, 2 becomes 8 and then 12.
TEST(Group10_144, BellySlideSlowsTowardItsSpeedAndDrainsTheGauge) {
    auto slide = [](float speed, int16_t gauge = 0x200) {
        return [=](Scene& s) {
            s.flt(R + 0x54, speed);
            s.half(R + 0xAE, static_cast<uint16_t>(gauge));
            s.word(M + 0x110, 10);
            s.half(R + 0x76, 150);
            s.flt(R + 0x70, 100.0f);
            steps(1)(s);
        };
    };
    // The rate is the eased speed times 0x8000: 47 gives 0x178000, 12 gives 0x60000, and 30 eased
    // to 32 gives 0x100000.
    auto tail = [](std::string rate) {
        return Trace{"80264B54(R)", "80255D88(R)", "80250B04(R,0x72," + rate + ")", "80263EE4(R,9,0x2D)",
                     "sound(0x14100001,M+0x54)", "pulse()"};
    };
    run_cases(func_8026795C,
              {
                  {"jump", [](Scene& s) { s.word(R + 0x00, 0x2); }, 1, {"state(R,0x10208B4,0)"}},
                  {"too long",
                   [&](Scene& s) {
                       slide(30.0f)(s);
                       // Already too long at 159, although the counter grows by 2 a frame, as the
                       // step from 10 to 12 in the fast case shows.
                       s.word(M + 0x110, 159);
                   },
                   1, {"state(R,0x4000440,0)"}},
                  {"off the ground", [&](Scene& s) {
                       slide(30.0f)(s);
                       // 150 - 99.5 = 50.5, just over the 50 allowed between R + 0x76 and R +
                       // 0x70.
                       s.flt(R + 0x70, 99.5f);
                   },
                   1, {"sound(0x30038081,M+0x54)", "state(R,0x4000440,0)"}},
                  {"fast", slide(60.0f), 0, join({"8037A8B4(48,32,4,1)"}, tail("0x178000")),
                   [](Scene& s) {
                       EXPECT_EQ(s.flt(R + 0x54), 47.0f);
                       EXPECT_EQ(s.word(M + 0x110), 12u);
                       EXPECT_EQ(s.half(R + 0xAE), 0x1F6u);
                       EXPECT_EQ(s.byte(Scene::B + 0x05), 8u);
                       EXPECT_EQ(s.word(R + 0x08), 0x800u);
                   }},
                  {"slow", slide(2.0f), 0, join({"8037A8B4(8,32,4,1)"}, tail("0x60000"))},
                  {"gauge runs out", slide(30.0f, 0x109), 0,
                   {"8037A8B4(30,32,4,1)", "80264B54(R)", "80255D88(R)", "80250B04(R,0x72,0x100000)",
                    "80263EE4(R,9,0x2D)", "sound(0x14100001,M+0x54)", "state(R,0x21311,0)", "pulse()"},
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x0C), 0x00021311u); }},
                  {"off an edge",
                   [&](Scene& s) {
                       slide(30.0f)(s);
                       // Must follow slide(), which sets a step result of 1; the later call puts 0
                       // in its place.
                       steps(0)(s);
                   },
                   0,
                   {"8037A8B4(30,32,4,1)", "80264B54(R)", "80255D88(R)", "state(R,0x10208B5,0)",
                    "80250B04(R,0x72,0x100000)", "80263EE4(R,9,0x2D)", "sound(0x14100001,M+0x54)", "pulse()"}},
              });
    {
        Scene s; // at exactly 50 above: not off the ground
        slide(30.0f)(s);
        s.flt(R + 0x70, 100.0f);
        s.run_v0(func_8026795C);
        EXPECT_EQ(s.calls(fn::func_80264B54).size(), 1u);
    }
}

// One frame drains 10 from the gauge. 0x109 is 265, so 255 or 0xFF is left, which is enough to end
// the slide. The trace is filtered to state calls to show that there is exactly one.
TEST(Group10_144, BellySlideStatesOrderTheGaugeChangeLast) {
    Scene s;
    s.flt(R + 0x54, 30.0f);
    s.half(R + 0xAE, 0x109);
    s.half(R + 0x76, 150);
    s.flt(R + 0x70, 100.0f);
    s.returns(fn::func_80255D88, {1});
    EXPECT_EQ(s.run_v0(func_8026795C), 0u);
    EXPECT_EQ(s.trace({fn::func_80252CF4}), (Trace{"state(R,0x21311,0)"}));
    EXPECT_EQ(s.shalf(R + 0xAE), 0xFF);
}

// The yaw turns by at most 0x600 a frame and does not overshoot: 0x0F00 is 0x100 short of its
// target and lands on 0x1000. From 0x7000 to -0x7000 the shorter way leads up across 0x8000, a
// distance of 0x2000, so the yaw rises to 0x7600 instead of falling.
TEST(Group10_144, BellySlideSteersWithTheStick) {
    struct Row {
        int16_t target, yaw, after;
    };
    for (const Row& r : {Row{0x1000, 0x0000, 0x0600}, Row{0x1000, 0x0F00, 0x1000}, Row{-0x7000, 0x7000, 0x7600},
                         Row{0x0000, 0x1000, 0x0A00}}) {
        SCOPED_TRACE(r.yaw);
        Scene s;
        s.word(R + 0x00, 0x1);
        s.half(R + 0x24, static_cast<uint16_t>(r.target));
        s.half(R + 0x2E, static_cast<uint16_t>(r.yaw));
        s.flt(R + 0x54, 30.0f);
        s.half(R + 0x76, 150);
        s.flt(R + 0x70, 100.0f);
        s.half(R + 0xAE, 0x200);
        s.returns(fn::func_80255D88, {1});
        s.run_v0(func_8026795C);
        EXPECT_EQ(s.shalf(R + 0x2E), r.after);
    }
}

TEST(Group10_144, GroundStepOfASlideKeepsAWallBounceAtFourOrMore) {
    auto step = [](uint32_t r, uint32_t handled) {
        return [=](Scene& s) {
            steps(r)(s);
            // A nonzero result marks the wall as dealt with, and the 802642B4 call with state
            // 0x20466 is left out.
            s.returns(fn::func_80251BD4, {handled});
            s.word(R + 0x14, 0x00020000);
        };
    };
    const Trace head{"sound(0x14020001,M+0x54)", "pulse()", "80251274(R)", "80255D88(R)"};
    // After the first argument come the state for stopping, the state for leaving the ground and
    // the animation; the same numbers return in the expected traces.
    const std::initializer_list<uint32_t> args{Scene::R, 0x0386, 0x0100088C, 0x88};
    run_cases(func_80267CE4,
              {
                  {"off an edge", step(0, 0), 0, join(head, {"state(R,0x100088C,0)"})},
                  {"off an edge fast",
                   [&](Scene& s) {
                       step(0, 0)(s);
                       // The size of the speed counts and not its sign: -50.5 adds the extra
                       // sound, 50 does not.
                       s.flt(R + 0x54, -50.5f);
                   },
                   0, join(head, {"state(R,0x100088C,0)", "sound(0x24038081,M+0x54)"})},
                  {"off an edge at 50",
                   [&](Scene& s) {
                       step(0, 0)(s);
                       s.flt(R + 0x54, 50.0f);
                   },
                   0, join(head, {"state(R,0x100088C,0)"})},
                  {"on the ground", step(1, 0), 0, join(head, {"anim(R,0x88)", "80264024(R)"}),
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x08), 0x1u); }},
                  {"against a wall, not bounced",
                   [&](Scene& s) {
                       step(2, 0)(s);
                       // Above 16 the wall bit 0x2 is set. At exactly 16 the calls are the same
                       // but R + 0x08 stays 0.
                       s.flt(R + 0x54, 16.5f);
                   },
                   0, join(head, {"80251BD4(R)", "802642B4(R,0x20466,0x386)", "80264024(R)"}),
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x08), 0x2u); }},
                  {"against a wall at 16",
                   [&](Scene& s) {
                       step(2, 0)(s);
                       s.flt(R + 0x54, 16.0f);
                   },
                   0, join(head, {"80251BD4(R)", "802642B4(R,0x20466,0x386)", "80264024(R)"}),
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x08), 0u); }},
                  {"bounced without a wall record", step(2, 1), 0, join(head, {"80251BD4(R)", "80264024(R)"})},
              },
              {}, args);
}

// A bounce keeps nine tenths of the speed but at least 4. From (3, 4) that is 5 * 0.9 = 4.5. (1,
// 1) would give about 1.27 and is raised to 4, and 4.4444442 comes out a hair below 4 and is
// raised as well.
TEST(Group10_144, WallBounceReflectsTheDirectionAndKeepsTheSpeed) {
    struct Row {
        float vx, vz;
        float speed; // after the bounce
    };
    for (const Row& r : {Row{3.0f, 4.0f, 4.5f}, Row{1.0f, 1.0f, 4.0f}, Row{0.0f, 4.4444442f, 4.0f}}) {
        SCOPED_TRACE(r.vx);
        Scene s;
        s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(5120, 0.0f));
        // The wall's angle 0x3000 and travel direction 0x1000: 2a - d = 0x5000, flipped 0xD000;
        // byte offset 0x3400.
        s.flt(0x80386000 + 0x3400, -0.5f);
        // Differs in size and sign from the entry in the first table, so mixing up the tables or
        // the axes would show.
        s.flt(0x80387000 + 0x3400, 0.75f);
        // The reflection depends on this pointer: the bounce without a wall record in the test
        // above expects no 8037A9A8 call.
        s.word(R + 0x60, W);
        s.flt(W + 0x1C, 0.25f);
        s.flt(W + 0x24, 0.5f);
        s.half(R + 0x38, 0x1000);
        s.flt(R + 0x58, r.vx);
        s.flt(R + 0x5C, r.vz);
        s.returns(fn::func_80255D88, {2});
        s.returns(fn::func_80251BD4, {1});
        s.returns(fn::func_8037A9A8, {0x3000});
        // 1, 2 and 3 can be arbitrary, as a handled bounce makes no state or anim call with them.
        s.run_v0(func_80267CE4, {Scene::R, 1, 2, 3});
        EXPECT_EQ(s.trace({fn::func_8037A9A8}), (Trace{"8037A9A8(0.5,0.25)"}));
        EXPECT_EQ(s.half(R + 0x38), 0xD000u);
        EXPECT_EQ(s.flt(R + 0x48), -0.5f * r.speed);
        EXPECT_EQ(s.flt(R + 0x58), -0.5f * r.speed);
        EXPECT_EQ(s.flt(R + 0x50), 0.75f * r.speed);
        EXPECT_EQ(s.flt(R + 0x5C), 0.75f * r.speed);
    }
}

TEST(Group10_144, StopRumblesWhenJumpingOut) {
    // The shared setup at the end of run_cases puts 0x10000 in R + 0x14, which turns the base
    // sound 0x14000001 into this one.
    const Trace tail{"sound(0x14010001,M+0x54)"};
    run_cases(func_80268338,
              {
                  {"jump", [](Scene& s) { s.word(R + 0x00, 0x3); }, 1, {"rumble(5,80)", "802530A0(R,0x10008A6,0)"}},
                  {"stopped", [](Scene& s) {
                       s.half(M + 0x40, 39);
                       // Leaving takes both the last animation frame and a low speed: 0.5 stops,
                       // while exactly 1 keeps moving.
                       s.flt(R + 0x54, 0.5f);
                   },
                   1, {"anim(R,0x8C)", "80250940(R)", "state(R,0x8000225,0)"}},
                  {"still moving at the end", [](Scene& s) {
                       s.half(M + 0x40, 39);
                       s.flt(R + 0x54, 1.0f);
                       s.returns(fn::func_80255D88, {1});
                   },
                   0, join({"anim(R,0x8C)", "80250940(R)", "80264740(R,1)", "80255D88(R)"}, tail)},
                  {"every condition bit but the jump's", [](Scene& s) {
                       // Sets all bits except 0x2. The trace equals that of the case before, so
                       // none of the other bits may lead out of the stop.
                       s.word(R + 0x00, 0xFFFFFFFD);
                       s.half(M + 0x40, 39);
                       s.flt(R + 0x54, 1.0f);
                       s.returns(fn::func_80255D88, {1});
                   },
                   0, join({"anim(R,0x8C)", "80250940(R)", "80264740(R,1)", "80255D88(R)"}, tail)},
                  {"off an edge", [](Scene& s) { s.returns(fn::func_80255D88, {0}); }, 0,
                   join({"anim(R,0x8C)", "80250940(R)", "80264740(R,1)", "80255D88(R)", "state(R,0x100088C,0x2)"}, tail)},
                  {"wall", [](Scene& s) { s.returns(fn::func_80255D88, {2}); }, 0,
                   join({"anim(R,0x8C)", "80250940(R)", "80264740(R,1)", "80255D88(R)", "802552FC(R,1)",
                         "state(R,0x20462,0)"},
                        tail),
                   [](Scene& s) { EXPECT_EQ(s.word(R + 0x08), 0x3u); }},
              },
              [](Scene& s) { s.word(R + 0x14, 0x00010000); });
}

// The kick needs the counter to be 5 already on entry. At 4 the same button is ignored and the
// counter goes to 5, where it stays while the slide goes on; a kick resets it to 0.
TEST(Group10_144, SlideKickReadsTheButtonsOnlyInFrameFive) {
    struct Row {
        const char* what;
        // Bits 0x2 and 0x2000 ask for the kick, and 0x8 blocks it: 0x000A holds 0x2 and 0x8 and
        // slides on. 0xDFF5 has every bit but 0x2000, 0x8 and 0x2, so no other bit may start one.
        uint16_t counter, input;
        // Chooses the kick: zero and above gives 0x10008A6, below zero gives 0x10008AD.
        float speed;
        Trace trace;
        uint32_t v0;
        uint16_t counter_after;
    };
    const Trace step{"80264740(R,4)", "80267CE4(R,0x385,0x10008A1,0x89)", "sound(0x14000001,M+0x54)", "pulse()",
                     "80251274(R)", "80255D88(R)", "anim(R,0x89)", "80264024(R)"};
    const Row rows[] = {
        {"frame 5, kick", 5, 0x0002, 3.0f, {"rumble(5,80)", "80253178(R,0x10008A6,0)"}, 1, 0},
        {"frame 5, kick backward", 5, 0x2000, -3.0f, {"rumble(5,80)", "80253178(R,0x10008AD,0)"}, 1, 0},
        {"frame 5, kick, speed 0", 5, 0x2002, 0.0f, {"rumble(5,80)", "80253178(R,0x10008A6,0)"}, 1, 0},
        {"frame 5, held", 5, 0x000A, 3.0f, step, 0, 5},
        {"frame 5, no button", 5, 0xDFF5, 3.0f, step, 0, 5},
        {"frame 4, kick", 4, 0x0002, 3.0f, step, 0, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.half(R + 0x1A, r.counter);
        s.half(R + 0x02, r.input);
        s.flt(R + 0x54, r.speed);
        s.returns(fn::func_80255D88, {1});
        EXPECT_EQ(s.run_v0(func_802684AC, {Scene::R, 0x385, 0x010008A1, 0x89}), r.v0);
        EXPECT_EQ(s.trace(), r.trace);
        EXPECT_EQ(s.half(R + 0x1A), r.counter_after);
    }
    Scene s;
    // A 1 from 80264740 ends the slide at once: the first state argument is entered and the ground
    // step is skipped, so the trace holds just two calls.
    s.returns(fn::func_80264740, {1});
    EXPECT_EQ(s.run_v0(func_802684AC, {Scene::R, 0x385, 0x010008A1, 0x89}), 1u);
    EXPECT_EQ(s.trace(), (Trace{"80264740(R,4)", "state(R,0x385,0)"}));
    Scene edge; // the ground step leaves the slide: its state runs from the next frame
    edge.returns(fn::func_80255D88, {0});
    EXPECT_EQ(edge.run_v0(func_802684AC, {Scene::R, 0x385, 0x010008A1, 0x89}), 0u);
    EXPECT_EQ(edge.trace({fn::func_80252CF4}), (Trace{"state(R,0x10008A1,0)"}));
}

// A speed of 0 falls on the other side here than in func_802684AC: 0.5 gives 0x10008A6, but 0
// gives 0x10008AD.
TEST(Group10_144, SlideKickOutOfAStop) {
    const Trace step{"80267CE4(R,0x386,0x100088C,0x88)", "sound(0x14000001,M+0x54)", "pulse()", "80251274(R)",
                     "80255D88(R)", "anim(R,0x88)", "80264024(R)"};
    run_cases(func_80268684,
              {
                  {"kick", [](Scene& s) { s.half(R + 0x02, 0x2000); s.flt(R + 0x54, 0.5f); }, 1,
                   {"rumble(5,80)", "state(R,0x10008A6,0)"}},
                  {"kick at 0", [](Scene& s) { s.half(R + 0x02, 0x0002); }, 1, {"rumble(5,80)", "state(R,0x10008AD,0)"}},
                  {"held", [](Scene& s) { s.half(R + 0x02, 0x200A); }, 0,
                   join({"80251510(R,0x4188081)", "80264740(R,8)", "8024CC7C(R)"}, step)},
                  {"stopped at the end",
                   [](Scene& s) {
                       s.returns(fn::func_80264740, {1});
                       // Both conditions are needed: a stop reported by 80264740 while the
                       // animation is still running clears no speed and changes no state. Even
                       // when both hold, the frame goes on to 8024CC7C and the ground step.
                       s.half(M + 0x40, 39);
                   },
                   0,
                   join({"80251510(R,0x4188081)", "80264740(R,8)", "80250940(R)", "speed(R,0)", "state(R,0x386,0)",
                         "8024CC7C(R)"},
                        step)},
                  {"stopped at the end, then caught an object",
                   [](Scene& s) {
                       s.returns(fn::func_80264740, {1});
                       s.half(M + 0x40, 39);
                       // Catching an object still counts after the change to 0x386. 8024C66C runs,
                       // the ground step is left out and the return becomes 1.
                       s.returns(fn::func_8024CC7C, {1});
                   },
                   1,
                   {"80251510(R,0x4188081)", "80264740(R,8)", "80250940(R)", "speed(R,0)", "state(R,0x386,0)",
                    "8024CC7C(R)", "8024C66C(R)"}},
                  {"stopped, animation running", [](Scene& s) { s.returns(fn::func_80264740, {1}); }, 0,
                   join({"80251510(R,0x4188081)", "80264740(R,8)", "80250940(R)", "8024CC7C(R)"}, step)},
                  {"caught an object", [](Scene& s) { s.returns(fn::func_8024CC7C, {1}); }, 1,
                   {"80251510(R,0x4188081)", "80264740(R,8)", "8024CC7C(R)", "8024C66C(R)"},
                   [](Scene& s) { EXPECT_EQ(s.byte(Scene::B + 0x0A), 1u); }},
              },
              [](Scene& s) { s.returns(fn::func_80255D88, {1}); });
}

TEST(Group10_144, StopAgainstAWallSetsItsBitBeforeTheStateChange) {
    Scene s;
    s.returns(fn::func_80255D88, {2});
    uint32_t flags_at_change = 0;
    // Samples the flags inside the state call. The final 0x3 alone could not show the order: bit
    // 0x2 has to be there when the state changes, and bit 0x1 is added afterwards.
    s.on(fn::func_80252CF4, [&](uint8_t* rdram, velkor_context* ctx) {
        flags_at_change = lw(rdram, R + 0x08);
        set_gpr(ctx, reg::v0, 1);
    });
    EXPECT_EQ(s.run_v0(func_80268338), 0u);
    EXPECT_EQ(flags_at_change, 0x2u);
    EXPECT_EQ(s.word(R + 0x08), 0x3u);
}
