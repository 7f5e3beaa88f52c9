// Dispatcher of action group 4 and seven of its step routines.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The record addresses lie 0x1000 bytes apart, so the fields planted here, up to offset 0x144,
// cannot run from one record into the next.
constexpr uint32_t other = 0x80301000;
constexpr uint32_t touched = 0x80302000;
constexpr uint32_t linked = 0x80303000;

// Links the records that a step routine reaches through the player. A test that needs a different
// pointer or argument overwrites the word after construction and before the call.
struct Player : PlayerHarness {
    Player() {
        // The five words land at +0x78, +0x7C, +0x80, +0x84 and +0x88 in turn, so their order is
        // the layout. The standing test later replaces the zero at +0x7C.
        rdram.write_words(player + 0x78, {touched, 0, other, 0, body});
        rdram.write_words(player + 0x98, {linked});
    }
    void state(uint16_t s) { rdram.plant_table<uint16_t>(player + 0x18, {s}); }
    void timer(uint16_t t) { rdram.plant_table<uint16_t>(player + 0x1A, {t}); }
    uint16_t state() { return rdram.half(player + 0x18); }
};

// Keeps call order and repeats, so comparing the result with an expected list checks which sounds
// were requested, how often and in what sequence.
std::vector<uint32_t> sounds_of(const gvda::testing::CallList& calls) {
    std::vector<uint32_t> out;
    for (const auto& c : calls) out.push_back(c.a[0]);
    return out;
}

} // namespace

TEST(Group12_108, DispatcherFindsTheStepByExactActionWord) {
    // One dispatch: check is the answer of the early check, step_result the answer of whichever
    // step runs, and frame_flags the word expected at player + 8 afterwards.
    struct Case {
        uint32_t action;
        uint32_t check, step_result;
        uint16_t input;
        uint32_t result, frame_flags;
        int which; // 0 none, 1 .. 4 the faked routines
    };
    // Input 0x200 raises frame flag 0x80 only when the dispatch ends with 0: the first row gets
    // 0x80, the second, whose step answers 1, gets 0. Action 0x00001301 differs from 0x04001301
    // only in its high bits and must reach no step, yet its flag is still raised. In the last row
    // the check answers 1, which ends the dispatch before the step and the flag.
    const Case cases[] = {
        {0x00001300, 0, 0, 0x200, 0, 0x80, 1}, {0x00001300, 0, 1, 0x200, 1, 0, 1},
        {0x00020339, 0, 0, 0, 0, 0, 2},        {0x20001306, 0, 1, 0, 1, 0, 3},
        {0x04001301, 0, 0, 0, 0, 0, 4},        {0x00001301, 0, 0, 0x200, 0, 0x80, 0},
        {0x00001300, 1, 0, 0x200, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8025D70C> check([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.check); });
        // All four steps give the same answer, so the result alone cannot tell which one ran; the
        // call counts below do that.
        auto step = [&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.step_result); };
        Fake<fn::func_80257A0C> s1(step);
        Fake<fn::func_8025A9AC> s2(step);
        Fake<fn::func_80257748> s3(step);
        Fake<fn::func_8025B58C> s4(step);
        Player h;
        h.action(c.action);
        h.rdram.plant_table<uint16_t>(player + 2, {c.input});
        h.args({player}).sets({reg::v0}).call(func_8025D798, {{player + 8, 4}});
        EXPECT_EQ(h.v0(), c.result) << std::hex << c.action;
        EXPECT_EQ(h.rdram.word(player + 8), c.frame_flags) << std::hex << c.action;
        const size_t counts[] = {s1.calls().size(), s2.calls().size(), s3.calls().size(), s4.calls().size()};
        // Checks every fake, not just the expected one, so a second step run by mistake fails as
        // well. With which = 0 all four counts must be 0.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(counts[i], c.which == i + 1 ? 1u : 0u) << std::hex << c.action;
        if (c.which == 1) {
            EXPECT_EQ(s1.calls()[0].a[0], player);
        }
    }
}

TEST(Group12_108, StandsWithTheBodyPlaced) {
    // The word at +0x7C chooses the animation: 194 when it is zero, 63 when it is any pointer,
    // here 0x80305000.
    for (uint32_t held : {0u, 0x80305000u}) {
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_8037897C> angles;
        Player h;
        h.rdram.write_words(player + 0x7C, {held});
        h.rdram.plant_table<int16_t>(player + 0x2E, {-0x1234});
        h.rdram.plant_table<float>(player + 0x3C, {1.0f, 2.0f, 3.0f});
        h.args({player}).sets({reg::v0}).call(func_80257980, {{body + 0x20, 12}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(animation.calls()[0].a[1], held ? 63u : 194u);
        // Compares the twelve bytes of x, y and z directly, so the copy from player to body must
        // be bit exact.
        EXPECT_EQ(h.rdram.read(body + 0x20, 12), h.rdram.read(player + 0x3C, 12));
        // The heading is a signed halfword and reaches the call sign-extended: -0x1234 becomes
        // 0xFFFFEDCC, not 0x0000EDCC.
        EXPECT_EQ(angles.calls()[0].a, (std::array<uint32_t, 4>{body + 0x1A, 0, 0xFFFFEDCC, 0}));
    }
}

// Runs one harness through the whole movement, because the routine keeps its state, timer, heading
// and position in the records between calls. The second half continues from the state the first
// half left.
TEST(Group12_108, StepsAlongTheObjectForElevenFrames) {
    Fake<fn::func_80251120> sound;
    Fake<fn::func_8028BD34> camera;
    Fake<fn::func_802A4704> freeze;
    Fake<fn::func_802509B8> animation;
    Fake<fn::func_802D8D08> open;
    Fake<fn::func_8037897C> angles;
    Player h;
    // The body holds the totals for the whole movement: a turn of -21 and a shift of 22 in x and
    // -11 in z. Each frame applies an eleventh, so x gains 2 and z loses 1. The integer turn
    // truncates to -1, which leaves 89 after eleven frames instead of 79.
    h.rdram.write_words(body + 0x108, {static_cast<uint32_t>(-21)});
    h.rdram.plant_table<float>(body + 0x10C, {22.0f, -11.0f});
    h.rdram.write_words(other + 0x144, {0x77});
    h.rdram.plant_table<int16_t>(player + 0x2E, {100});
    const std::initializer_list<gvda::testing::Range> changes = {{player, 0x60}, {body, 0x40}};
    for (int frame = 0; frame < 11; ++frame) h.args({player}).call(func_80257CE4, changes);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(player + 0x2E)), 89); // -21 / 11 = -1 each frame
    EXPECT_EQ(h.rdram.f32(player + 0x3C), 22.0f);
    EXPECT_EQ(h.rdram.f32(player + 0x44), -11.0f);
    EXPECT_EQ(h.rdram.half(player + 0x1A), 11u);
    EXPECT_EQ(h.state(), 2u);
    // Eleven frames must produce a single request, made with the word planted at other + 0x144. A
    // request on each frame would give eleven.
    ASSERT_EQ(open.calls().size(), 1u);
    EXPECT_EQ(open.calls()[0].a[0], 0x77u);
    EXPECT_EQ(camera.calls().size(), 1u);
    EXPECT_EQ(camera.calls()[0].a[0], 1u);
    EXPECT_EQ(sound.calls()[0].a[1], 0x045BFF81u);
    EXPECT_EQ(sound.calls()[0].a[2], 0x10000u);
    EXPECT_EQ(angles.calls().size(), 11u);

    // State 2: leaves once the camera record's byte +0x30 is 0.
    Fake<fn::func_802A4728> unfreeze;
    Fake<fn::func_80252CF4> change;
    constexpr uint32_t cam = 0x80304000;
    // The routine finds the camera record through the pointer stored at 0x8033CBD0, so both the
    // pointer and the record byte have to be planted.
    h.rdram.write_words(0x8033CBD0, {cam});
    h.rdram.write(cam + 0x30, {1});
    h.args({player}).call(func_80257CE4, changes);
    EXPECT_TRUE(change.calls().empty());
    // Waiting in state 2 does not advance the timer; it stays at the 11 left by the movement.
    EXPECT_EQ(h.rdram.half(player + 0x1A), 11u);
    h.rdram.write(cam + 0x30, {0});
    h.args({player}).call(func_80257CE4, changes);
    ASSERT_EQ(change.calls().size(), 1u);
    EXPECT_EQ(change.calls()[0].a[1], 0x0C400201u);
    EXPECT_EQ(unfreeze.calls().size(), 1u);
}

TEST(Group12_108, StepSoundAtFrameForty) {
    // Frame 39 is the near miss: the terrain sound belongs to frame 40 exactly, while the other
    // sound is requested on both.
    for (uint32_t frame : {40u, 39u}) {
        Fake<fn::func_80251120> once;
        Fake<fn::func_802586CC> animate([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, frame); });
        Fake<fn::func_80251574> terrain;
        Player h;
        h.args({player}).sets({reg::v0}).call(func_8025888C);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(once.calls()[0].a[1], 0x2415FF81u);
        // The fourth slot is filled from the call itself, so only the player, 3 and 54 are pinned
        // and the last argument may hold anything.
        EXPECT_EQ(animate.calls()[0].a, (std::array<uint32_t, 4>{player, 3, 54, animate.calls()[0].a[3]}));
        ASSERT_EQ(terrain.calls().size(), frame == 40 ? 1u : 0u);
        if (frame == 40) {
            EXPECT_EQ(terrain.calls()[0].a[1], 0x04188081u);
        }
    }
}

// Follows the timer through its phases: the first frame computes the aim and the step, frames 15
// to 34 apply the step, frames 35 to 47 walk by the heading, and frame 48 changes the action.
TEST(Group12_108, WalksAroundTheObjectAndIdlesAtFortyEight) {
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x2222); });
    Fake<fn::func_802509B8> animation;
    Fake<fn::func_80250B04> walk;
    Fake<fn::func_802559B0> settle;
    Fake<fn::func_80252CF4> change;
    Player h;
    plant_sine_table(h);
    h.rdram.write_words(player + 0x1C, {0});
    h.rdram.plant_table<float>(player + 0x3C, {0.0f, 0.0f, 0.0f});
    h.rdram.plant_table<float>(other + 0xA0, {100.0f, 0.0f, 200.0f});
    // The routine adds 5461 to this angle, and the 16-bit sum wraps to 0. With sine 0 and cosine 1
    // the target is (100 + 0, 200 + 150) = (100, 350).
    h.rdram.write_words(other + 0xC8, {0x10000 - 5461}); // Y = 0: the point 150 along +z
    const std::initializer_list<gvda::testing::Range> changes = {{player, 0x60}, {body, 0x200}, {touched + 0x134, 4}};
    h.args({player}).call(func_80258F94, changes);
    EXPECT_EQ(h.rdram.word(touched + 0x134), 0x10000u);
    EXPECT_NEAR(h.rdram.f32(body + 0x10C), 5.0f, 1e-4);  // (100 - 0) / 20
    EXPECT_NEAR(h.rdram.f32(body + 0x110), 17.5f, 1e-4); // (350 - 0) / 20
    // The z difference goes in the first float argument and the x difference in the second;
    // swapping them would mirror the heading.
    EXPECT_NEAR(angle.calls()[0].f12, 350.0f, 1e-3);
    EXPECT_NEAR(angle.calls()[0].f14, 100.0f, 1e-3);
    EXPECT_EQ(h.rdram.half(player + 0x2E), 0x2222u);
    EXPECT_EQ(h.rdram.half(player + 0x1A), 1u);
    EXPECT_EQ(animation.calls()[0].a[1], 194u);
    // Stops one frame short of the change, so the empty change list proves that the routine does
    // not leave early.
    for (int frame = 2; frame <= 47; ++frame) h.args({player}).call(func_80258F94, changes);
    EXPECT_TRUE(change.calls().empty());
    EXPECT_EQ(walk.calls().size(), 47u - 14u); // frames 15 .. 47
    EXPECT_EQ(walk.calls()[0].a, (std::array<uint32_t, 4>{player, 72, 0x28000, walk.calls()[0].a[3]}));
    // Frames 15 .. 34 move by the step; 35 .. 47 by 12 along the object's heading (-5461).
    const double yaw = ((65536 - 5461) >> 4) * 16 / 65536.0 * 2 * std::numbers::pi; // the table's step
    // Twenty steps of 5 bring x to 100, the target, and thirteen frames of 12 add 156 units along
    // the heading. The tolerance covers the rounding gathered over the separate float additions.
    EXPECT_NEAR(h.rdram.f32(player + 0x3C), 20 * 5.0 + 13 * 12 * std::sin(yaw), 0.05);
    EXPECT_NEAR(h.rdram.f32(player + 0x44), 20 * 17.5 + 13 * 12 * std::cos(yaw), 0.05);
    h.args({player}).call(func_80258F94, changes);
    ASSERT_EQ(change.calls().size(), 1u);
    EXPECT_EQ(change.calls()[0].a[1], 0x0C400201u);
    // The settling call is made on every frame, including the first fourteen, which do not move,
    // and the last, which changes the action.
    EXPECT_EQ(settle.calls().size(), 48u);
}

// Repeats the first frame alone, with an angle where both sine and cosine contribute. Since
// walking starts at frame 15, no walk fake is needed.
TEST(Group12_108, WalkAroundAimsAtThePointBesideTheObject) {
    struct Case {
        float player_x, player_z, object_x, object_z;
        uint32_t dx, dz, step_x, step_z; // the aim and its twentieth
    };
    // Y = 0x1000: sine and cosine differ. The aim is (object + sine x 150) - player, summed in that order: the
    // second row gives 0x43F03387 and 0x43DCF0E2, where object + (sine x 150 - player) would give 0x43F03386 and
    // 0x43DCF0E4.
    const Case cases[] = {{10.0f, -30.0f, 100.0f, 200.0f, 0x4313670B, 0x43B84A7C, 0x40EBD812, 0x41936ECA},
                          {207.4f, -923.8f, 630.4f, -620.5f, 0x43F03387, 0x43DCF0E2, 0x41C02939, 0x41B0C0B5}};
    for (const Case& c : cases) {
        Fake<fn::func_8037A9A8> angle;
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_802559B0> settle;
        Player h;
        plant_sine_table(h);
        h.rdram.write_words(player + 0x1C, {0});
        h.rdram.plant_table<float>(player + 0x3C, {c.player_x, 0.0f, c.player_z});
        h.rdram.plant_table<float>(other + 0xA0, {c.object_x, 0.0f, c.object_z});
        // Adding the routine's 5461 leaves 0x1000, a sixteenth of a turn or 22.5 degrees. In the
        // first row x is 100 + 57.4 - 10 = 147.4 and z is 200 + 138.6 + 30 = 368.6.
        h.rdram.write_words(other + 0xC8, {0x10000 + 0x1000 - 5461});
        h.args({player}).call(func_80258F94, {{player, 0x60}, {body, 0x200}, {touched + 0x134, 4}});
        // Compares bit patterns because the two orders of summing differ by only one or two units
        // in the last place, which a tolerance would hide.
        EXPECT_EQ(f32_to_bits(angle.calls()[0].f14), c.dx);
        EXPECT_EQ(f32_to_bits(angle.calls()[0].f12), c.dz);
        EXPECT_EQ(h.rdram.word(body + 0x10C), c.step_x);
        EXPECT_EQ(h.rdram.word(body + 0x110), c.step_z);
    }
}

TEST(Group12_108, FallingActionBelowTheTestLevel) {
    Fake<fn::func_8024983C> music;
    // Answers 9, a value that the step would not produce by chance, to show that this answer is
    // handed back unchanged.
    Fake<fn::func_80253488> lost([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 9); });
    Fake<fn::func_80251708> speed;
    Player h;
    // The limit is the level less 100, here 400, so a height of 399 is just below it. The step
    // then ends before the speed routine is called.
    h.rdram.plant_table<int16_t>(player + 0x76, {500});
    h.rdram.write_f32(player + 0x40, 399.0f);
    h.args({player}).sets({reg::v0}).call(func_80259608);
    EXPECT_EQ(h.v0(), 9u);
    EXPECT_EQ(music.calls()[0].a[0], 0u);
    EXPECT_TRUE(speed.calls().empty());
}

TEST(Group12_108, FallingActionLandsOrFalls) {
    struct Case {
        float y;
        uint16_t state;
        uint32_t landed, frame;
        uint16_t state_after;
        std::vector<uint32_t> animations, sounds;
        int16_t level = 300; // the test level: below it less 100 the fall ends
    };
    // The floor is at 100, so 800 is 700 above it and selects animation 111 with state 0, and 350
    // is 250 above it and moves on to state 1 with animation 86. The sound belongs to frame 0,
    // hence none at frame 5. State 1 does not go back, even at 800.
    const Case cases[] = {
        {800.0f, 0, 0, 0, 0, {111}, {0x04378081}}, {800.0f, 0, 0, 5, 0, {111}, {}},
        {350.0f, 0, 0, 0, 1, {86}, {}},            {800.0f, 1, 1, 0, 1, {86}, {}},
        {400.0f, 0, 0, 0, 1, {86}, {}}, // exactly 300 over the floor is not above it
        {400.0f, 0, 0, 0, 1, {86}, {}, 500}, // exactly at the level less 100 the fall goes on
    };
    for (const Case& c : cases) {
        Fake<fn::func_80251708> speed;
        Fake<fn::func_80256B24> land([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.landed); });
        Fake<fn::func_802514AC> terrain;
        Fake<fn::func_80252CF4> change;
        Fake<fn::func_802509B8> animation([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.frame); });
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_8024983C> music;
        Fake<fn::func_80253488> lost;
        Player h;
        // The default level of 300 puts the limit at 200, below every height in the table, so only
        // the last row comes near it.
        h.rdram.plant_table<int16_t>(player + 0x76, {c.level});
        h.rdram.write_f32(player + 0x40, c.y);
        h.rdram.write_f32(player + 0x70, 100.0f);
        h.rdram.write_f32(player + 0x54, 7.0f);
        h.state(c.state);
        h.args({player}).sets({reg::v0}).call(func_80259608, {{player + 0x18, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_TRUE(lost.calls().empty()) << c.y;
        // The float at +0x54 travels in an integer argument register, so the expected value is its
        // bit pattern.
        EXPECT_EQ(speed.calls()[0].a[1], f32_to_bits(7.0f));
        EXPECT_EQ(h.state(), c.state_after);
        // The animation number is the second argument, whereas sounds_of reads the first, so it is
        // gathered separately.
        std::vector<uint32_t> animations;
        for (const auto& call : animation.calls()) animations.push_back(call.a[1]);
        EXPECT_EQ(animations, c.animations) << c.y;
        EXPECT_EQ(sounds_of(sound.calls()), c.sounds) << c.y;
        // The landing answer is 0 or 1 and so serves directly as the expected number of action
        // changes.
        EXPECT_EQ(change.calls().size(), c.landed);
        if (c.landed) {
            EXPECT_EQ(terrain.calls()[0].a[1], 0x04088081u);
            EXPECT_EQ(change.calls()[0].a[1], 0x00001325u);
        }
    }
}

TEST(Group12_108, SceneStagesByState) {
    struct Case {
        // The frame is signed because one row has the animation routine answer -1.
        uint16_t state;
        int32_t frame;
        uint32_t flags;
        uint8_t course;
        uint32_t done;
        std::vector<uint32_t> sounds;
        uint16_t state_after;
        uint8_t byte5, byte6;
    };
    // The rows pin the edges of each window. In state 2, byte 5 is 2 from frame 109 to 153, and
    // byte 6 is 1 from 18 to 54 and again from 112 to 133. State 0 waits until the animation is
    // done; then flag 0x10 leads to state 3 and its absence to state 2, but courses 16 and 17 lead
    // to state 1 even with the flag set.
    const Case cases[] = {
        {1, 83, 0, 0, 0, {0x043F8081, 0x045C8081}, 1, 0, 0},
        {1, -1, 0, 0, 0, {0x04368081, 0x043F8081, 0x045C8081}, 1, 0, 0},
        {1, 84, 0, 0, 0, {}, 1, 0, 0},
        {2, 120, 0, 0, 0, {}, 2, 2, 1},
        {2, 140, 0, 0, 0, {}, 2, 2, 0},
        {3, 37, 0, 0, 0, {0x04408081}, 3, 0, 0},
        {0, 0, 0x10, 0, 1, {}, 3, 0, 0},
        {0, 0, 0x00, 0, 1, {}, 2, 0, 0},
        {0, 0, 0x10, 17, 1, {}, 1, 0, 0},
        {0, 0, 0x10, 0, 0, {}, 0, 0, 0},
        {0, 0, 0x10, 16, 1, {}, 1, 0, 0},
        {1, 67, 0, 0, 0, {0x04368081, 0x043F8081, 0x045C8081}, 1, 0, 0},
        {1, 111, 0, 0, 0, {0x045C8081}, 1, 0, 0},
        {2, 17, 0, 0, 0, {}, 2, 0, 0},  {2, 18, 0, 0, 0, {}, 2, 0, 1},  {2, 54, 0, 0, 0, {}, 2, 0, 1},
        {2, 55, 0, 0, 0, {}, 2, 0, 0},  {2, 108, 0, 0, 0, {}, 2, 0, 0}, {2, 109, 0, 0, 0, {}, 2, 2, 0},
        {2, 112, 0, 0, 0, {}, 2, 2, 1}, {2, 133, 0, 0, 0, {}, 2, 2, 1}, {2, 134, 0, 0, 0, {}, 2, 2, 0},
        {2, 153, 0, 0, 0, {}, 2, 2, 0}, {2, 154, 0, 0, 0, {}, 2, 0, 0},
        {3, 12, 0, 0, 0, {}, 3, 0, 0},  {3, 53, 0, 0, 0, {0x04408081}, 3, 0, 0}, {3, 82, 0, 0, 0, {}, 3, 0, 0},
        {4, 0, 0, 0, 0, {}, 4, 0, 0}, // any other state: only the turn
    };
    for (const Case& c : cases) {
        Fake<fn::func_80255A34> a;
        Fake<fn::func_80251510> b;
        Fake<fn::func_802509B8> animation(
            [&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(c.frame)); });
        Fake<fn::func_8025097C> done([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.done); });
        Fake<fn::func_802A4704> freeze;
        Fake<fn::func_802DA810> request;
        Fake<fn::func_80257450> spawn;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_8025733C> tail;
        Fake<fn::func_802574E8> e;
        Fake<fn::func_80257548> f;
        Player h;
        h.state(c.state);
        h.rdram.write_words(player + 4, {c.flags});
        h.rdram.write(0x8032DD80, {c.course});
        // Starts from 5 so that the clearing to 0, checked at the end for a finished state 0, is
        // visible.
        h.rdram.plant_table<int16_t>(0x8033BAD0, {5});
        // The body angle is turned by 0x8000 in every state, so 0x1000 has to read 0x9000
        // afterwards, even in state 4.
        h.rdram.plant_table<int16_t>(body + 0x1C, {0x1000});
        h.args({player}).sets({reg::v0}).call(func_802598D0, {{player + 0x18, 2}, {linked, 8}, {body + 0x1C, 2}, {0x8033BAD0, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(sounds_of(sound.calls()), c.sounds) << c.state << " " << c.frame;
        EXPECT_EQ(h.state(), c.state_after) << c.state << " " << c.frame;
        EXPECT_EQ(h.rdram.byte(linked + 5), c.byte5);
        EXPECT_EQ(h.rdram.byte(linked + 6), c.byte6);
        EXPECT_EQ(h.rdram.half(body + 0x1C), 0x9000u);
        EXPECT_EQ(spawn.calls().size(), c.frame == -1 ? 1u : 0u);
        // The closing call belongs to states 1 to 3; the opening state and an unknown state go
        // without it.
        EXPECT_EQ(tail.calls().size(), c.state >= 1 && c.state <= 3 ? 1u : 0u);
        ASSERT_EQ(b.calls().size(), 1u);
        EXPECT_EQ(b.calls()[0].a[1], 0x04088081u);
        EXPECT_EQ(a.calls().size(), 1u);
        EXPECT_EQ(e.calls().size(), c.state == 3 && c.frame == 12 ? 1u : 0u);
        EXPECT_EQ(f.calls().size(), c.state == 3 && c.frame == 82 ? 1u : 0u);
        // Indexed by state, which is why the guard below must keep state 4 out of the array.
        const uint32_t animations[] = {87, 49, 94, 55};
        if (c.state <= 3) {
            ASSERT_EQ(animation.calls().size(), 1u);
            EXPECT_EQ(animation.calls()[0].a[1], animations[c.state]);
        } else {
            EXPECT_TRUE(animation.calls().empty());
        }
        if (c.state == 0 && c.done) {
            EXPECT_EQ(request.calls()[0].a[0], 2u);
            // Courses 16 and 17 skip the freeze but still make the request and clear the halfword.
            EXPECT_EQ(freeze.calls().size(), c.course == 16 || c.course == 17 ? 0u : 1u);
            EXPECT_EQ(h.rdram.half(0x8033BAD0), 0u);
        }
    }
}

TEST(Group12_108, SceneOpensWithAnotherAnimationForAnArgument) {
    Fake<fn::func_80255A34> a;
    Fake<fn::func_80251510> b;
    Fake<fn::func_802509B8> animation;
    // Keeps the opening animation unfinished, so the state stays 0 and the body angle is the only
    // memory listed as changing.
    Fake<fn::func_8025097C> done(returns_zero);
    Player h;
    h.state(0);
    h.rdram.write_words(player + 0x1C, {1});
    h.args({player}).call(func_802598D0, {{body + 0x1C, 2}});
    ASSERT_EQ(animation.calls().size(), 1u);
    EXPECT_EQ(animation.calls()[0].a[1], 78u);
}

TEST(Group12_108, WalkAroundFromTheOtherSide) {
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x2222); });
    Fake<fn::func_802509B8> animation;
    Fake<fn::func_80250B04> walk;
    Fake<fn::func_802559B0> settle;
    Fake<fn::func_80252CF4> change;
    Player h;
    plant_sine_table(h);
    h.rdram.write_words(player + 0x1C, {2}); // bit 0x2: the far side
    h.rdram.plant_table<float>(player + 0x3C, {0.0f, 0.0f, 0.0f});
    h.rdram.plant_table<float>(other + 0xA0, {100.0f, 0.0f, 200.0f});
    h.rdram.write_words(other + 0xC8, {0x10000 - 5461 - 21846}); // Y = 0 again with the far side's turn
    const std::initializer_list<gvda::testing::Range> changes = {{player, 0x60}, {body, 0x200}, {touched + 0x134, 4}};
    h.args({player}).call(func_80258F94, changes);
    EXPECT_NEAR(angle.calls()[0].f12, 350.0f, 1e-3);
    EXPECT_NEAR(angle.calls()[0].f14, 100.0f, 1e-3);
    // Jumps straight to the phase that walks by the heading, since the next call counts the timer
    // up to 35.
    h.timer(34);
    // Clears the position again so that it holds exactly one movement after the call.
    h.rdram.plant_table<float>(player + 0x3C, {0.0f, 0.0f, 0.0f});
    h.args({player}).call(func_80258F94, changes); // frame 35: faces the heading turned by 0x8000
    // The sum is 70997 and the cast wraps it to 5461, just as the 16-bit heading field does.
    const uint16_t yaw = static_cast<uint16_t>(0x10000 - 5461 - 21846 + 0x8000);
    EXPECT_EQ(h.rdram.half(player + 0x2E), yaw);
    // Exact equality is possible here because a single product is added to zero. The entries are
    // four bytes wide, and 5461 >> 4 selects entry 341.
    EXPECT_EQ(h.rdram.f32(player + 0x3C), h.rdram.f32(0x80386000 + 4 * (yaw >> 4)) * 12.0f);
    // The cosine is read from the same table a quarter turn further on: 1024 entries of 16 angle
    // units make 0x4000.
    EXPECT_EQ(h.rdram.f32(player + 0x44), h.rdram.f32(0x80386000 + 4 * ((yaw >> 4) + 1024)) * 12.0f);
}

TEST(Group12_108, StandsUpThenIdles) {
    // Serves both as the answer of the last-frame check and as the expected number of action
    // changes.
    for (uint32_t ended : {0u, 1u}) {
        Fake<fn::func_80251510> sound;
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_802559B0> settle;
        Fake<fn::func_80250940> last([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, ended); });
        Fake<fn::func_8024983C> music;
        Fake<fn::func_80252CF4> change;
        Player h;
        h.args({player}).sets({reg::v0}).call(func_8025A040);
        // The step returns 0 even on the frame that changes the action, so its result does not
        // report the change.
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(animation.calls()[0].a[1], 87u);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], player);
        EXPECT_EQ(sound.calls()[0].a[1], 0x04088081u);
        EXPECT_EQ(change.calls().size(), ended);
        if (ended) {
            EXPECT_EQ(change.calls()[0].a[1], 0x0C400201u);
        }
    }
}
