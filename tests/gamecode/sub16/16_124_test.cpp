// Player handlers of airborne states and a frame-sound routine.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t ps = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
// Arbitrary addresses for two linked records: the test of the diving flight plants area at ps +
// 0x90 and camera at area + 0x24, the chain the routine follows.
constexpr uint32_t area = 0x80270000, camera = 0x80271000;
constexpr gvda::testing::Range player_area{ps, 0xC8};

void answer(velkor_context* c, uint32_t v) { set_gpr(c, reg::v0, v); }
void set_s16(Harness& h, uint32_t at, int16_t v) { h.rdram.write(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

} // namespace

// The sound plays when the frame at body + 0x40 equals one of the three frame arguments. The first
// is passed as 0x10002 and still matches frame 2, so its upper half has no effect; frame 3 matches
// none of them.
TEST(Group16_124, FrameSound) {
    for (auto [frame, plays] : {std::pair{2, true}, std::pair{8, true}, std::pair{20, true}, std::pair{3, false}}) {
        Fake<fn::func_8031EB00> sound;
        Harness h;
        h.rdram.write_words(ps + 0x88, {body});
        set_s16(h, body + 0x40, static_cast<int16_t>(frame));
        h.args({ps, 0x10002, 8, 20}).call(func_80269F40);
        ASSERT_EQ(sound.calls().size(), plays ? 1u : 0u) << frame;
        if (plays) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x04378081u);
            EXPECT_EQ(sound.calls()[0].a[1], body + 0x54);
        }
    }
}

// The frame is compared as a halfword: frame -1 matches an argument whose low half is 0xFFFF.
TEST(Group16_124, FrameSoundComparesHalfwords) {
    // The two arguments not under test keep the values 2, 8 or 20, so a match can come only from
    // the slot that k selects. A comparison of whole words would set -1 against 0x0000FFFF and
    // find no match.
    for (int k = 0; k < 3; ++k) { // the matching argument in a1, a2 or a3
        Fake<fn::func_8031EB00> sound;
        Harness h;
        h.rdram.write_words(ps + 0x88, {body});
        set_s16(h, body + 0x40, -1);
        h.args({ps, k == 0 ? 0xFFFFu : 2u, k == 1 ? 0xFFFFu : 8u, k == 2 ? 0xFFFFu : 20u}).call(func_80269F40);
        EXPECT_EQ(sound.calls().size(), 1u) << k;
    }
}

// The air step's code picks the outcome. Code 1 enters 0x04000470 and code 3 enters 0x0800034B
// with a second animation, both resetting the camera; code 2 sets the speed to 15, and code 6 goes
// to the wall routine. Before the step, a speed below 15 is raised to 15, and 15 itself is left
// alone.
TEST(Group16_124, DivingFlightByTheAirStepCode) {
    struct Case {
        float speed;
        uint32_t code;
        // Speeds are whole numbers, so the float argument can be compared after a cast to an
        // integer.
        std::vector<uint32_t> speeds; // set through the speed routine
        std::vector<uint32_t> entered;
        std::vector<uint32_t> animations;
        bool camera, wall;
    } cases[] = {
        {10, 0, {15}, {}, {77}, false, false},
        {20, 0, {}, {}, {77}, false, false},
        {20, 1, {}, {0x04000470}, {77}, true, false},
        {20, 2, {15}, {}, {77}, false, false},
        {20, 3, {}, {0x0800034B}, {77, 51}, true, false},
        {20, 6, {}, {}, {77}, false, true},
        {15, 0, {}, {}, {77}, false, false}, // 15 is kept
    };
    for (const Case& c : cases) {
        Fake<fn::func_80251708> speed;
        Fake<fn::func_8025163C> sound;
        Fake<fn::func_802509B8> play;
        Fake<fn::func_80256B24> step([&](uint8_t*, velkor_context* ctx) { answer(ctx, c.code); });
        Fake<fn::func_80252CF4> set;
        Fake<fn::func_80286188> cam;
        Fake<fn::func_8026A12C> wall;
        Harness h;
        h.rdram.write_f32(ps + 0x54, c.speed);
        h.rdram.write_words(ps + 0x90, {area});
        h.rdram.write_words(area + 0x24, {camera});
        // The two bytes differ, so the expected argument 7 shows that the mode comes from the
        // second byte.
        h.rdram.write(camera, {1, 7});
        h.args({ps}).sets({reg::v0}).call(func_8026C5D0);
        EXPECT_EQ(h.v0(), 0u);
        for (const auto& call : call_log()) {
            // The camera routine takes the camera as its first argument, so it is left out of this
            // check.
            if (call.callee != fn::func_80286188) {
                EXPECT_EQ(call.a[0], ps) << call.callee;
            }
        }
        std::vector<uint32_t> speeds, entered, animations;
        for (const auto& call : speed.calls()) {
            speeds.push_back(static_cast<uint32_t>(bits_to_f32(call.a[1])));
        }
        for (const auto& call : set.calls()) {
            entered.push_back(call.a[1]);
        }
        for (const auto& call : play.calls()) {
            animations.push_back(call.a[1]);
        }
        EXPECT_EQ(speeds, c.speeds) << c.code;
        EXPECT_EQ(entered, c.entered) << c.code;
        EXPECT_EQ(animations, c.animations) << c.code;
        EXPECT_EQ(sound.calls()[0].a[1], 0x04328081u);
        EXPECT_EQ(sound.calls()[0].a[2], 0u);
        EXPECT_EQ(step.calls()[0].a[1], 1u);
        ASSERT_EQ(cam.calls().size(), c.camera ? 1u : 0u) << c.code;
        if (c.camera) {
            // The fourth argument is compared with itself, which leaves it free while the first
            // three are fixed.
            EXPECT_EQ(cam.calls()[0].a, (std::array<uint32_t, 4>{camera, 7, 1, cam.calls()[0].a[3]}));
        }
        EXPECT_EQ(wall.calls().size(), c.wall ? 1u : 0u);
    }
}

// The exit needs three things at once: input bit 0x0002, a non-zero byte at ps + 0x2A, and 0x08A7
// at ps + 0x10. Each failing row breaks just one of them and expects no state change.
TEST(Group16_124, WallKickBackExit) {
    struct Case {
        uint16_t input;
        uint8_t byte_2a;
        uint32_t previous;
        uint32_t result;
    } cases[] = {{0x0002, 1, 0x08A7, 1}, {0x0002, 1, 0x08A6, 0}, {0x0002, 0, 0x08A7, 0}, {0x0001, 1, 0x08A7, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set;
        Harness h;
        set_s16(h, ps + 0x02, static_cast<int16_t>(c.input));
        h.rdram.write(ps + 0x2A, {c.byte_2a});
        h.rdram.write_words(ps + 0x10, {c.previous});
        set_s16(h, ps + 0x2E, 0x1000);
        h.args({ps}).sets({reg::v0}).call(func_8026D33C, {player_area});
        EXPECT_EQ(h.v0(), c.result);
        // Success turns the facing by half a turn, 0x1000 + 0x8000 = 0x9000; failure must leave it
        // as it was.
        EXPECT_EQ(h.rdram.half(ps + 0x2E), c.result ? 0x9000u : 0x1000u);
        ASSERT_EQ(set.calls().size(), c.result);
        if (c.result) {
            EXPECT_EQ(set.calls()[0].a[0], ps);
            EXPECT_EQ(set.calls()[0].a[1], 0x03000886u);
            EXPECT_EQ(set.calls()[0].a[2], 0u);
        }
    }
}

// The exit test runs first, and a non-zero answer ends the state with 1 before the air step.
// Otherwise the preparatory routine and the air step each run once.
TEST(Group16_124, State010208B6) {
    for (uint32_t exits : {1u, 0u}) {
        Fake<fn::func_8026D33C> exit_test([exits](uint8_t*, velkor_context* ctx) { answer(ctx, exits); });
        Fake<fn::func_8026A090> before;
        // The air step lands (code 1): the state still returns 0, not the step's code.
        Fake<fn::func_8026D1B0> air([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
        Harness h;
        h.rdram.write_f32(ps + 0x54, 12.0f);
        h.args({ps}).sets({reg::v0}).call(func_8026D6FC);
        EXPECT_EQ(h.v0(), exits);
        for (const auto& call : call_log()) {
            EXPECT_EQ(call.a[0], ps) << call.callee;
        }
        ASSERT_EQ(air.calls().size(), exits ? 0u : 1u);
        if (!exits) {
            EXPECT_EQ(before.calls().size(), 1u);
            EXPECT_EQ(air.calls()[0].a, (std::array<uint32_t, 4>{ps, 0x04000471, 0x00020460, 86}));
            // The fifth argument does not fit in the four argument registers, so the speed is read
            // from the stack.
            EXPECT_EQ(bits_to_f32(air.calls()[0].stack[0]), 12.0f);
        }
    }
}

// After an air step with code 0, the body pitch becomes the path angle plus 6144, capped at 12288.
// Thus 1000 gives 7144 and -1000 gives 5144, while 9000 would give 15144 and is cut to 12288. With
// code 1 the pitch keeps its planted 0x55. The word at ps + 0x1C picks the landing state.
TEST(Group16_124, GlideThroughTheAir) {
    struct Case {
        uint32_t argument, air_code;
        int16_t path;
        uint32_t landing;
        int16_t pitch_after;
    } cases[] = {{1, 0, 1000, 0x00020461, 7144}, {0, 0, 9000, 0x00020463, 12288}, {0, 1, 1000, 0x00020463, 0x55},
                 {0, 0, -1000, 0x00020463, 5144}}; // a path below the level: the angle is an s16
    for (const Case& c : cases) {
        Fake<fn::func_80251120> once;
        Fake<fn::func_8026D1B0> air([&](uint8_t*, velkor_context* ctx) { answer(ctx, c.air_code); });
        Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) {
            // The path is sign-extended to fill the register, as a signed halfword result would
            // be.
            answer(ctx, static_cast<uint32_t>(static_cast<int32_t>(c.path)));
        });
        Harness h;
        h.rdram.write_words(ps + 0x1C, {c.argument});
        h.rdram.write_words(ps + 0x88, {body});
        h.rdram.write_f32(ps + 0x54, 40.0f);
        h.rdram.write_f32(ps + 0x4C, -10.0f);
        h.rdram.write_f32(0x80336C40, 0.5f);
        set_s16(h, body + 0x1A, 0x55);
        // Beyond the player record, just the pitch halfword of the body is listed as changing.
        h.args({ps}).sets({reg::v0}).call(func_8026D608, {player_area, {body + 0x1A, 2}});
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(once.calls().size(), 1u);
        EXPECT_EQ(once.calls()[0].a[0], ps);
        EXPECT_EQ(once.calls()[0].a[1], 0x2410C081u);
        EXPECT_EQ(once.calls()[0].a[2], 0x20000u);
        EXPECT_EQ(air.calls()[0].a, (std::array<uint32_t, 4>{ps, c.landing, 0x00020461, 45}));
        EXPECT_EQ(bits_to_f32(air.calls()[0].stack[0]), 40.0f);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(body + 0x1A)), c.pitch_after);
        if (c.air_code == 0) {
            // The angle is taken from the forward speed of 40 and the vertical speed of -10, so
            // the forward speed has not been scaled yet at this point.
            EXPECT_EQ(angle.calls()[0].f12, 40.0f);
            EXPECT_EQ(angle.calls()[0].f14, -10.0f);
        }
        // The factor 0.5 planted at 0x80336C40 is applied last: the air step and the angle both
        // saw 40. It also applies in the row where the air step returns 1.
        EXPECT_EQ(h.rdram.f32(ps + 0x54), 20.0f);
    }
}
