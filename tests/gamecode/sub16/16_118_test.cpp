// Player motion routines: standing step, gravity, velocity and small tests.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t ps = 0x8033B170;
// The tests store this address as a pointer at ps + 0x88, so a routine reaches it through that
// word and not through an argument.
constexpr uint32_t body = 0x8033D488;
// Equal to ps + 0x240 and so outside player_area; the gravity test therefore lists a separate
// range for the byte it expects to change here.
constexpr uint32_t body_state = 0x8033B3B0;
// The 0xC8 bytes run up to the end of the float at ps + 0xC4, the highest field these tests plant.
constexpr gvda::testing::Range player_area{ps, 0xC8};

} // namespace

// Both floor routines answer 0, so the step does its own work: the height at ps + 0x40 drops from
// 300 to the 120 stored at ps + 0x70, and the result is 1 without func_80255D88 being called.
TEST(Group16_118, StandingStepOnAFloorThatDoesNotPush) {
    Fake<fn::func_80251708> speed;
    Fake<fn::func_8025570C> current([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0); });
    Fake<fn::func_8025580C> belt([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0); });
    Fake<fn::func_80255D88> ground;
    Fake<fn::func_80378800> copy;
    Fake<fn::func_8037897C> angles;
    Harness h;
    h.rdram.write_words(ps + 0x88, {body});
    h.rdram.write_f32(ps + 0x40, 300.0f);
    h.rdram.write_f32(ps + 0x70, 120.0f);
    // Memory is big-endian, so these two bytes read back as the angle 0x1234, which must arrive as
    // the third argument of func_8037897C.
    h.rdram.write(ps + 0x2E, {0x12, 0x34});
    h.args({ps}).sets({reg::v0}).call(func_80255A34, {player_area});
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.f32(ps + 0x40), 120.0f);
    ASSERT_EQ(speed.calls().size(), 1u);
    EXPECT_EQ(speed.calls()[0].a[0], ps);
    // The float follows an integer argument, so the MIPS calling convention passes it as raw bits
    // in a1 and the test has to convert it back.
    EXPECT_EQ(bits_to_f32(speed.calls()[0].a[1]), 0.0f);
    EXPECT_TRUE(ground.calls().empty());
    EXPECT_EQ(current.calls()[0].a[0], ps);
    EXPECT_EQ(belt.calls()[0].a[0], ps);
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a[0], body + 0x20);
    EXPECT_EQ(copy.calls()[0].a[1], ps + 0x3C);
    ASSERT_EQ(angles.calls().size(), 1u);
    EXPECT_EQ(angles.calls()[0].a, (std::array<uint32_t, 4>{body + 0x1A, 0, 0x1234, 0}));
}

TEST(Group16_118, StandingStepOnAPushingFloorTakesTheGroundStep) {
    // Either answer alone is enough to take the ground step. The pair 1, 0 also shows that the
    // second routine is still called after the first has answered 1.
    for (auto [a, b] : {std::pair{1u, 0u}, std::pair{0u, 1u}, std::pair{1u, 1u}}) {
        Fake<fn::func_80251708> speed;
        Fake<fn::func_8025570C> current([a](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, a); });
        Fake<fn::func_8025580C> belt([b](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, b); });
        Fake<fn::func_80255D88> ground([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 2); });
        Harness h;
        h.rdram.write_f32(ps + 0x40, 300.0f);
        h.args({ps}).sets({reg::v0}).call(func_80255A34);
        // The 2 comes from the fake ground step, so its result is handed on unchanged.
        EXPECT_EQ(h.v0(), 2u);
        ASSERT_EQ(current.calls().size(), 1u); // both floor routines run
        ASSERT_EQ(belt.calls().size(), 1u);
        EXPECT_EQ(current.calls()[0].a[0], ps);
        EXPECT_EQ(belt.calls()[0].a[0], ps);
        EXPECT_EQ(ground.calls()[0].a[0], ps);
        // The height keeps its 300 because this path leaves it to the ground step, which the fake
        // does not carry out.
        EXPECT_EQ(h.rdram.f32(ps + 0x40), 300.0f);
    }
}

// Each row gives the value at ps + 0x4C before and after one call. Most rows subtract a rate and
// stop at a floor: -74.5 - 1 would be -75.5 and is held at -75. Hovering instead divides by four,
// 40 to 10. Gliding subtracts 2 and, once below -37.5, adds 4 back up to that limit: -50 gives
// -52, then -48, while -36 gives -38, then -37.5.
TEST(Group16_118, GravityByState) {
    struct Case {
        const char* what;
        uint32_t code, flags;
        uint16_t input;
        uint32_t hovering;
        float vy, expected;
    } cases[] = {
        {"0x00880898 clamped", 0x00880898, 0, 0, 0, -74.5f, -75.0f},
        {"0x00880898", 0x00880898, 0, 0, 0, 10.0f, 9.0f},
        {"two a frame", 0x03000888, 0, 0, 0, 10.0f, 8.0f},
        {"two a frame, 0x018008AA", 0x018008AA, 0, 0, 0, 10.0f, 8.0f},
        {"two a frame, 0x1535", 0x00001535, 0, 0, 0, -74.0f, -75.0f},
        {"the game's rate", 0x010208B7, 0, 0, 0, -64.0f, -65.0f},
        {"the game's rate, 0x1904", 0x00001904, 0, 0, 0, 0.0f, -1.5f},
        {"the state's rate", 0x010208B8, 0, 0, 0, 0.0f, -0.25f},
        {"hovering", 0x02000880, 0, 0, 1, 40.0f, 10.0f},
        {"metal", 0x00004000, 0, 0, 0, -15.9f, -16.0f},
        {"metal unclamped", 0x00004000, 0, 0, 0, 0.0f, -0.5f},
        {"gliding", 0x00000880, 0x08, 0x0080, 0, -36.0f, -37.5f},
        {"gliding slowly", 0x00000880, 0x08, 0x0080, 0, -10.0f, -12.0f},
        {"gliding fast", 0x00000880, 0x08, 0x0080, 0, -50.0f, -48.0f},
        {"rising: plain gravity", 0x00000880, 0x08, 0x0080, 0, 5.0f, 1.0f},
        {"at rest: plain gravity", 0x00000880, 0x08, 0x0080, 0, 0.0f, -4.0f},
        {"no glide without the input", 0x00000880, 0x08, 0x0000, 0, -10.0f, -14.0f},
        {"the falling state at rest: plain gravity", 0x108008A4, 0, 0, 0, 0.0f, -4.0f},
        {"plain", 0x00000880, 0, 0, 0, -73.0f, -75.0f},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80256584> hover([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.hovering); });
        Fake<fn::func_802564E0> fall;
        Harness h;
        h.rdram.write_words(ps + 0x0C, {c.code});
        h.rdram.write_words(ps + 0x04, {c.flags});
        h.rdram.write(ps + 0x02, {static_cast<uint8_t>(c.input >> 8), static_cast<uint8_t>(c.input)});
        h.rdram.write_f32(ps + 0x4C, c.vy);
        // Read by the row with the state's own rate, where 0 becomes -0.25.
        h.rdram.write_f32(ps + 0xC4, 0.25f);
        // This 1.5 is the game's rate: 0 becomes -1.5, and -64 would reach -65.5 but is held at
        // -65. The 0.5 after it is the metal rate.
        h.rdram.write_f32(0x803366B0, 1.5f);
        h.rdram.write_f32(0x803366B4, 0.5f);
        h.rdram.write_words(ps + 0x98, {body_state});
        h.args({ps}).call(func_8025661C, {player_area, {body_state + 7, 1}});
        EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x4C), c.expected) << c.what;
        // The byte becomes 1 just for a glide, which needs the flag, a downward velocity and the
        // input together; dropping one of them must leave it 0.
        EXPECT_EQ(h.rdram.byte(body_state + 7), c.flags != 0 && c.vy < 0 && c.input != 0 ? 1u : 0u) << c.what;
        // The table has the falling state at rest only, and that row must not reach its special
        // routine.
        EXPECT_TRUE(fall.calls().empty());
        for (const auto& call : hover.calls()) {
            EXPECT_EQ(call.a[0], ps);
        }
    }
}

// The special routine takes over strictly below 0. At -1 it is called and, being a fake, leaves
// the value alone; at 1 plain gravity gives 1 - 4 = -3.
TEST(Group16_118, GravityOfTheFallingStateIsItsOwnRoutine) {
    for (float vy : {-1.0f, 1.0f}) {
        Fake<fn::func_802564E0> fall;
        Fake<fn::func_80256584> hover([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0); });
        Harness h;
        h.rdram.write_words(ps + 0x0C, {0x108008A4});
        h.rdram.write_f32(ps + 0x4C, vy);
        h.args({ps}).call(func_8025661C, {player_area});
        EXPECT_EQ(fall.calls().size(), vy < 0 ? 1u : 0u);
        EXPECT_EQ(h.rdram.f32(ps + 0x4C), vy < 0 ? vy : vy - 4.0f);
    }
}

TEST(Group16_118, VelocityFromSpeedPitchAndYaw) {
    Harness h;
    // The table holds 4096 floats per turn, so an angle is shifted right by 4 to get its index:
    // 0x1000 becomes 0x100. The cosine sits a quarter turn, 1024 entries, further on.
    h.rdram.write_f32(0x80386000 + 4 * 0x100, 0.5f);          // sin of pitch 0x1000
    h.rdram.write_f32(0x80386000 + 4 * (0x100 + 1024), 0.8f); // its cosine
    h.rdram.write_f32(0x80386000 + 4 * 0x400, 1.0f);          // sin of yaw 0x4000
    h.rdram.write_f32(0x80386000 + 4 * (0x400 + 1024), 0.0f);
    h.rdram.write(ps + 0x2C, {0x10, 0x00, 0x40, 0x00});
    h.rdram.write_f32(ps + 0x54, 10.0f);
    h.args({ps}).call(func_80256CD8, {player_area});
    // 0.8 · 10 · 1 = 8 along x, 0.5 · 10 = 5 upward, and 0 along z because the cosine of the yaw
    // is 0.
    EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x48), 8.0f);
    EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x4C), 5.0f);
    EXPECT_FLOAT_EQ(h.rdram.f32(ps + 0x50), 0.0f);
    // cos(pitch) · speed · sin or cos(yaw) left to right: x 0x3ED7D06C, z 0x3F7EF391; the speed
    // times the yaw's factor first gives 0x3ED7D06D and 0x3F7EF390.
    h.rdram.write_f32(0x80386000 + 4 * (0x100 + 1024), 0.312f);
    h.rdram.write_f32(0x80386000 + 4 * 0x400, 0.193f);
    h.rdram.write_f32(0x80386000 + 4 * (0x400 + 1024), 0.456f);
    h.rdram.write_f32(ps + 0x54, 7.0f);
    h.args({ps}).call(func_80256CD8, {player_area});
    // Compared as words, since EXPECT_FLOAT_EQ accepts a few units in the last place and the two
    // orders differ by just one.
    EXPECT_EQ(h.rdram.word(ps + 0x48), 0x3ED7D06Cu);
    EXPECT_EQ(h.rdram.f32(ps + 0x4C), 3.5f);
    EXPECT_EQ(h.rdram.word(ps + 0x50), 0x3F7EF391u);
}

// A space counts 4 and other bytes 7, so 'a', ' ', 'b' gives 18. Counting ends at the zero byte:
// the 'y' behind it adds nothing, and 0xFF is an ordinary character.
TEST(Group16_118, TextWidth) {
    struct Case {
        std::vector<uint8_t> text;
        uint32_t width;
    } cases[] = {{{0}, 0}, {{'a', ' ', 'b', 0}, 18}, {{' ', ' ', 0}, 8}, {{0xFF, 'x', 0, 'y'}, 14}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write(0x80200001, std::span<const uint8_t>(c.text));
        h.args({0x80200001}).sets({reg::v0}).call(func_80256E00);
        EXPECT_EQ(h.v0(), c.width);
    }
}

TEST(Group16_118, FlagsAndSoundAtTheCharacter) {
    Fake<fn::func_8031EB00> sound;
    Harness h;
    h.rdram.write_words(ps + 0x04, {0x00000121});
    h.rdram.write_words(ps + 0x88, {body});
    h.args({ps}).call(func_80257548, {player_area});
    // Bit 0x20 is cleared and 0x10 set; the unrelated bits 0x100 and 0x01 must survive.
    EXPECT_EQ(h.rdram.word(ps + 0x04), 0x00000111u);
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x043E8081u);
    EXPECT_EQ(sound.calls()[0].a[1], body + 0x54);
}

TEST(Group16_118, PlayerStateTestForObjects) {
    struct Case {
        uint32_t code, result;
    } cases[] = {{0x0000130A, 1}, {0x0C400201, 1}, {0x00000440, 1}, {0x04000440 | 0x00010000, 0}, {0x0C000227, 0},
                 {0x00000880, 0}, {0x0000010A, 0}, {0x00020000, 0}};
    for (const Case& c : cases) {
        Harness h;
        // The routine gets no argument and finds the player through this global pointer.
        h.rdram.write_words(0x8032D93C, {ps});
        h.rdram.write_words(ps + 0x0C, {c.code});
        h.sets({reg::v0}).call(func_802575A8);
        EXPECT_EQ(h.v0(), c.result) << std::hex << c.code;
    }
}
