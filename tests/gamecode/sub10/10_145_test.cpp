// Rumble in state handlers, sixth group.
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

// Rows reach scene memory as one of these bases plus an offset, and the expected call strings
// print the same letters: "M+0x54" in a trace stands for the address M + 0x54.
constexpr uint32_t R = Scene::R, M = Scene::M, H = Scene::H;

} // namespace

// Both handlers read the halfword at R + 0x1A and release at a single value of it: 6 in
// func_80275794, 12 in func_802758C0. The rows at 5 and 7, and the row at 6 in the second table,
// show that another frame gives no rumble.
TEST(Group10_145, ThrowsRumbleAtTheirReleaseFrame) {
    // The order of the strings is the order of the calls. join puts the animation call behind
    // these four, because the handler still runs it after the release.
    const Trace release7{"8024C780(R)", "80251120(R,0x24078081,0x20000)", "80251120(R,0x4358081,0x10000)",
                         "rumble(3,50)"};
    // Row names count frames from 1, while memory holds the value before the handler steps it, so
    // at(6) is "frame 7". The inner lambda copies counter and input because it runs after at has
    // returned.
    auto at = [](uint16_t counter, uint16_t input = 0) {
        return [=](Scene& s) {
            s.half(R + 0x1A, counter);
            s.half(R + 0x02, input);
        };
    };
    // A row holds a name, a setup, the expected return value, the expected calls and, where
    // needed, a check of memory afterwards. The drop and put down rows keep the counter at the
    // release value 6, yet their traces have no rumble: the input is acted on before the release
    // and ends the handler with 1.
    run_cases(func_80275794,
              {
                  {"heavy object", [](Scene& s) {
                       s.word(R + 0x7C, H);
                       // Bit 0x10 of this byte sends the handler to state 0x387. The next row
                       // stores 0xEF, the other seven bits, and must carry on to the animation.
                       s.byte(H + 0x193, 0x10);
                   },
                   1, {"state(R,0x387,0)"}},
                  {"light object, frame 6",
                   [&](Scene& s) {
                       at(5)(s);
                       s.word(R + 0x7C, H);
                       s.byte(H + 0x193, 0xEF);
                   },
                   0, {"80274EB0(R,0x65,0xC400201)"}},
                  {"frame 7", at(6), 0, join(release7, {"80274EB0(R,0x65,0xC400201)"}),
                   [](Scene& s) { EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{2, 50, 3, 0})); }},
                  {"frame 8", at(7), 0, {"80274EB0(R,0x65,0xC400201)"}},
                  {"drop", at(6, 0x0400), 1, {"80253178(R,0x20226,0)"}},
                  {"put down", at(6, 0x0004), 1, {"80253178(R,0x100088C,0)"}},
              });
    const Trace release13{"8024C6C0(R)", "80251120(R,0x24078081,0x20000)", "80251120(R,0x4358081,0x10000)",
                          "rumble(3,50)"};
    // The drop row sets 0x0400 and 0x0004 together and expects the answer that 0x0400 alone gives
    // in the first table.
    run_cases(func_802758C0,
              {
                  {"heavy object ignored",
                   [&](Scene& s) {
                       at(3)(s);
                       s.word(R + 0x7C, H);
                       s.byte(H + 0x193, 0x10);
                   },
                   0, {"80274EB0(R,0xB9,0xC400201)"}},
                  {"frame 13", at(12), 0, join(release13, {"80274EB0(R,0xB9,0xC400201)"})},
                  {"frame 7", at(6), 0, {"80274EB0(R,0xB9,0xC400201)"}},
                  {"drop", at(12, 0x0404), 1, {"80253178(R,0x20226,0)"}},
              });
}

// The halfword at R + 0x18 marks the first frame. At 0 the handler makes its one-time calls and
// sets it to 1; at 1 just the calls from anim onward remain.
TEST(Group10_145, PickUpRumblesInTheFirstFrame) {
    run_cases(func_80275A80,
              {
                  {"first frame", [](Scene& s) { s.half(R + 0x34, 0x0800); }, 0,
                   {"8024C66C(R)", "rumble(5,80)", "sound(0x24068081,M+0x54)", "anim(R,0xB5)", "80250940(R)",
                    "80255A34(R)"},
                   [](Scene& s) {
                       // The setup plants 0x0800 so that the clearing can be seen. The later row
                       // plants it again and expects it kept, which ties the clearing to the first
                       // frame.
                       EXPECT_EQ(s.half(R + 0x34), 0u);
                       EXPECT_EQ(s.half(R + 0x18), 1u);
                       EXPECT_EQ(s.byte(Scene::B + 0x0A), 3u);
                   }},
                  {"later", [](Scene& s) {
                       s.half(R + 0x18, 1);
                       s.half(R + 0x34, 0x0800);
                   },
                   0, {"anim(R,0xB5)", "80250940(R)", "80255A34(R)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x34), 0x0800u); }},
                  {"done", [](Scene& s) {
                       s.half(R + 0x18, 1);
                       // At 39 the handler asks for the next state, but it still makes its last
                       // call and returns 0, so a state change here does not mean a return value
                       // of 1.
                       s.half(M + 0x40, 39);
                   },
                   0, {"anim(R,0xB5)", "80250940(R)", "state(R,0x391,0)", "80255A34(R)"}},
              });
}

// Two conditions must hold: the signed 16-bit angle wraps in this frame, and the speed is at least
// 256 in size.
TEST(Group10_145, SwingRumblesOnlyWhenTheFacingAnglePassesTheHalfTurn) {
    struct Row {
        const char* what;
        int16_t yaw, speed;
        bool rumble;
    };
    // 0x7F80 + 256 gives 0x8080, which is negative as int16_t, so the angle has passed the half
    // turn. With 255 it wraps as well, to 0x807F, and stays silent because of the speed. Backward,
    // 0x8040 - 256 gives 0x7F40.
    const Row rows[] = {
        {"passing forward at 256", 0x7F80, 256, true},
        {"passing forward at 255", 0x7F80, 255, false},
        {"turning forward, no pass", 0x1000, 0x0800, false},
        {"passing backward at -256", static_cast<int16_t>(0x8040), -256, true},
        {"passing backward at -255", static_cast<int16_t>(0x8040), -255, false},
        {"turning backward, no pass", 0x1000, -0x0800, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.half(R + 0x2E, static_cast<uint16_t>(r.yaw));
        s.half(R + 0x34, static_cast<uint16_t>(r.speed));
        s.flt(R + 0x20, 10.0f); // no stick: the speed approaches 0 by 0x40 first
        // Returning the first argument switches the slowing off, so the speed in the row is the
        // speed that turns the angle.
        s.on(fn::func_8037A860, [](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0)); });
        EXPECT_EQ(s.run_v0(func_80275B34), 0u);
        const Trace t = r.rumble ? Trace{"rumble(4,20)", "sound(0x50070081,M+0x54)"} : Trace{};
        EXPECT_EQ(s.trace({fn::func_80801A50, fn::func_8031EB00}), t);
        // The sum is formed as int and can leave the 16-bit range; the cast wraps it as the stored
        // angle wraps: 32640 + 256 becomes -32640.
        EXPECT_EQ(s.shalf(R + 0x2E), static_cast<int16_t>(r.yaw + r.speed));
        EXPECT_EQ(s.shalf(M + 0x1A), static_cast<int16_t>(-std::abs(r.speed)));
    }
}

// The word at R + 0x1C tells whether the stick was already held. A magnitude of exactly 20 still
// counts as released, 20.5 as held.
TEST(Group10_145, SwingSpeedFollowsTheStick) {
    struct Row {
        const char* what;
        float magnitude;
        uint32_t argument;
        int16_t target, spin, speed;
        int16_t speed_after, spin_after;
        uint32_t argument_after;
        Trace calls;
    };
    // While the stick is held, the speed changes by (target - spin) / 0x80, cut to 0x80: 0x0800 /
    // 0x80 = 0x10 gives 0x110, and 0x7000 would give 0xE0 but adds 0x80. The division truncates
    // toward zero: -0x101 / 0x80 is -2, hence 0x0FE. The result is held within 0x1000 either way.
    // The taken row copies the target and leaves the speed alone.
    const Row rows[] = {
        {"stick released", 20.0f, 1, 0, 0, 0x100, 0xC0, 0, 0, {"8037A860(256,0,64,64)"}},
        {"stick taken", 20.5f, 0, 0x1234, 0, 0x100, 0x100, 0x1234, 1, {}},
        {"stick turning", 30.0f, 1, 0x1000, 0x0800, 0x100, 0x110, 0x1000, 1, {}},
        {"stick turning back, inexact", 30.0f, 1, 0x07FF, 0x0900, 0x100, 0x0FE, 0x07FF, 1, {}},
        {"stick turning fast", 30.0f, 1, 0x7000, 0x0000, 0x100, 0x180, 0x7000, 1, {}},
        {"at the limit", 30.0f, 1, 0x1000, 0x0000, 0x0FF0, 0x1000, 0x1000, 1, {}},
        {"at the negative limit", 30.0f, 1, 0x0000, 0x1000, -0x0FF0, -0x1000, 0x0000, 1, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.flt(R + 0x20, r.magnitude);
        s.word(R + 0x1C, r.argument);
        s.half(R + 0x24, static_cast<uint16_t>(r.target));
        s.half(R + 0x3A, static_cast<uint16_t>(r.spin));
        s.half(R + 0x34, static_cast<uint16_t>(r.speed));
        s.run_v0(func_80275B34);
        EXPECT_EQ(s.shalf(R + 0x34), r.speed_after);
        EXPECT_EQ(s.shalf(R + 0x3A), r.spin_after);
        EXPECT_EQ(s.word(R + 0x1C), r.argument_after);
        // The slowing call belongs to the released stick alone, so the held rows expect an empty
        // trace.
        EXPECT_EQ(s.trace({fn::func_8037A860}), r.calls);
    }
}

// Letting go is handled before anything else: those traces hold a sound and a state change and no
// animation. The sound depends on the size of the speed, with 0x0E00 as the first fast value in
// both directions.
TEST(Group10_145, SwingLetsGoOrWaits) {
    run_cases(func_80275B34,
              {
                  {"let go, fast", [](Scene& s) {
                       s.half(R + 0x02, 0x2000);
                       s.half(R + 0x34, 0x0E00);
                   },
                   1, {"sound(0x24368081,M+0x54)", "state(R,0x392,0)"}},
                  {"let go, slow", [](Scene& s) {
                       s.half(R + 0x02, 0x2000);
                       s.half(R + 0x34, 0x0DFF);
                   },
                   1, {"sound(0x240C8081,M+0x54)", "state(R,0x392,0)"}},
                  {"let go, backward slow", [](Scene& s) {
                       s.half(R + 0x02, 0x2000);
                       s.half(R + 0x34, static_cast<uint16_t>(-0x0DFF));
                   },
                   1, {"sound(0x240C8081,M+0x54)", "state(R,0x392,0)"}},
                  {"let go, backward fast", [](Scene& s) {
                       s.half(R + 0x02, 0x2000);
                       s.half(R + 0x34, static_cast<uint16_t>(-0x0E00));
                   },
                   1, {"sound(0x24368081,M+0x54)", "state(R,0x392,0)"}},
                  {"still, frame 120", [](Scene& s) { s.half(R + 0x1A, 120); }, 0,
                   {"anim(R,0xB8)", "8037A860(0,0,64,64)", "80255A34(R)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x1A), 121u); }},
                  {"still, frame 121", [](Scene& s) { s.half(R + 0x1A, 121); }, 1, {"state(R,0x392,0x1)"}},
                  {"turning", [](Scene& s) {
                       s.half(R + 0x1A, 50);
                       // 0x10 is below the slowing step of 64, yet the frame counts as turning and
                       // resets the wait counter, because the speed is judged before it is slowed.
                       s.half(R + 0x34, 0x10);
                   },
                   0, {"anim(R,0xB6)", "8037A860(16,0,64,64)", "80255A34(R)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x1A), 0u); }},
              });
}

// The first frame is the one that finds 0 at R + 0x1A. The word at R + 0x1C then picks the
// strength: 1 gives rumble(4,50), the untouched 0 of the weak row gives rumble(5,50).
TEST(Group10_145, SpinEndRumblesByItsStrengthInTheFirstFrame) {
    run_cases(func_80275E78,
              {
                  {"strong", [](Scene& s) {
                       s.word(R + 0x1C, 1);
                       s.half(R + 0x34, 0x300);
                   },
                   0, {"rumble(4,50)", "8024C6C0(R)", "80274EB0(R,0xB7,0xC400201)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x34), 0u); }},
                  {"weak", {}, 0, {"rumble(5,50)", "8024C780(R)", "80274EB0(R,0xB7,0xC400201)"}},
                  {"later", [](Scene& s) { s.half(R + 0x1A, 1); }, 0, {"80274EB0(R,0xB7,0xC400201)"},
                   [](Scene& s) { EXPECT_EQ(s.half(R + 0x1A), 2u); }},
              });
}

// Here the row names give the stored counter itself: 46 still shakes, 47 changes the state.
TEST(Group10_145, ShakeRumblesFor70FramesOnceOrWhenEnded) {
    // 4660 is 0x1234, the angle that the setup shared by all rows puts at R + 0x2E.
    const Trace shake_tail{"speed(R,0)", "80378840(R+0x48,0,0,0)", "80378800(M+0x20,R+0x3C)",
                           "8037897C(M+0x1A,0,4660,0)", "anim(R,0xE)"};
    run_cases(func_80262980,
              {
                  {"ended by the model", [](Scene& s) {
                       // Bit 0x10 ends the shake, and it rumbles although counter 9 is not the
                       // first frame. 0xEF and 0xED both lack that bit and differ in 0x02, which
                       // selects the shaken off result. That row is a first frame and an ending at
                       // once, and still expects one rumble.
                       s.byte(M + 0x137, 0x10);
                       s.half(R + 0x1A, 9);
                   },
                   1, {"rumble(70,40)", "802531C4(R,0x20338,0,4)"}},
                  {"first frame, shaken off", [](Scene& s) { s.byte(M + 0x137, 0xEF); }, 1,
                   {"rumble(70,40)", "802531C4(R,0x20462,0,12)"}},
                  {"first frame", [](Scene& s) { s.byte(M + 0x137, 0xED); }, 0, join({"rumble(70,40)"}, shake_tail),
                   [](Scene& s) { EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{2, 40, 70, 0})); }},
                  {"frame 5", [](Scene& s) { s.half(R + 0x1A, 5); }, 0, shake_tail},
                  {"frame 47", [](Scene& s) { s.half(R + 0x1A, 47); }, 1, {"state(R,0xC400201,0)"}},
                  {"frame 46", [](Scene& s) { s.half(R + 0x1A, 46); }, 0, shake_tail},
              },
              [](Scene& s) { s.half(R + 0x2E, 0x1234); });
}

// The sine is taken without its sign, and the factor is 8 k + 4: 44 for k = 5 and 36 for k = 4.
// The offset grows by 0x400 a frame and wraps at 0x4000, the size of 4096 floats.
TEST(Group10_145, ShakeHeightFollowsTheSine) {
    struct Row {
        uint16_t counter;
        float y;
    };
    // counter + 1 = 9: k = 5, offset 0x2400 (sine -0.5): 0.5 * 44 + 100 = 122.
    // counter + 1 = 16: k = 4, offset 0x0000 (sine 0): 100. counter + 1 = 17: k = 4,
    // offset 0x0400 (sine 0.25): 0.25 * 36 + 100 = 109.
    for (const Row& r : {Row{8, 122.0f}, Row{15, 100.0f}, Row{16, 109.0f}}) {
        SCOPED_TRACE(r.counter);
        Scene s;
        // The fill must come before the single entries. A lookup at a wrong offset then reads 0.75
        // and misses the expected height, for instance 133 in place of 122.
        s.h.rdram.plant_table<float>(0x80386000, std::vector<float>(4096, 0.75f));
        s.flt(0x80386000 + 0x2400, -0.5f);
        s.flt(0x80386000 + 0x0000, 0.0f);
        s.flt(0x80386000 + 0x0400, 0.25f);
        s.half(R + 0x1A, r.counter);
        s.flt(R + 0x70, 100.0f);
        s.run_v0(func_80262980);
        EXPECT_EQ(s.flt(R + 0x40), r.y);
    }
}
