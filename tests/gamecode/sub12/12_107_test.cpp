// Slope start, rising floor, ceiling placement, a group-5 step and two animation counters.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Address of the planted floor record. Its first halfword is the floor kind, which the code
// reaches through the pointer at player + 0x68.
constexpr uint32_t floor_surface = 0x80301000;

} // namespace

// Facing strictly less than 16384 from the floor yaw slides forward: speed 16, yaw set to 0x2000.
// At exactly 16384 either way the player slides backward: speed -16, and the yaw is turned half
// round to 0x2000 + 0x8000 = 0xA000.
TEST(Group12_107, SlopeStartFacesAlongOrAgainstTheSlope) {
    struct Case {
        int16_t facing;
        float speed;
        uint16_t yaw_after;
    };
    // Floor yaw 0x2000.
    const Case cases[] = {{0x2000 - 16383, 16.0f, 0x2000}, {0x2000 - 16384, -16.0f, 0xA000},
                          {0x2000 + 16383, 16.0f, 0x2000}, {0x2000 + 16384, -16.0f, 0xA000}};
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> change([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Harness h;
        h.rdram.plant_table<int16_t>(player + 0x2E, {c.facing});
        h.rdram.plant_table<int16_t>(player + 0x74, {0x2000});
        h.args({player, 0x00880456, 3}).sets({reg::v0}).call(func_80255654, {{player + 0x2C, 4}, {player + 0x54, 4}});
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(h.rdram.f32(player + 0x54), c.speed) << c.facing;
        EXPECT_EQ(h.rdram.half(player + 0x2E), c.yaw_after) << c.facing;
        // The action and its argument must reach the action change unaltered. The fourth register
        // is compared with itself because the call has just three arguments.
        EXPECT_EQ(change.calls()[0].a, (std::array<uint32_t, 4>{player, 0x00880456, 3, change.calls()[0].a[3]}));
    }
}

// H is the player's height above the reference and T is the numerator divided by H + 200, or 50
// when H is negative. Each call adds T / 8 and stops at T. For H = 200, T is 8000 / 400 = 20, so 0
// becomes 2.5 and 19 becomes 20, not 21.5.
TEST(Group12_107, RisingFloorLiftsTowardItsLimit) {
    struct Case {
        uint32_t action;
        int16_t kind;
        float y, vy, vy_after;
        float numerator = 8000.0f;
    };
    // Reference height 1000, lower bound -100, numerator 8000 unless given.
    const Case cases[] = {
        {0, 56, 1200.0f, 0.0f, 2.5f},         // H = 200: T = 20, vy += 2.5
        {0, 56, 1200.0f, 19.0f, 20.0f},       // capped at T
        {0, 56, 1200.0f, 25.0f, 25.0f},       // already faster
        {0, 56, 1200.0f, -20.0f, -20.0f, -8000.0f}, // T = -20: a velocity equal to T is not below it
        {0, 56, 999.5f, 0.0f, 6.25f},         // H below 0: T = 50
        {0, 56, 1000.0f, 0.0f, 5.0f},         // H = 0: T = 8000 / 200
        {0, 56, 3000.0f, 0.0f, 0.0f},         // H = 2000
        {0, 56, 900.0f, 0.0f, 0.0f},          // H = -100: not above the bound
        {0, 55, 1200.0f, 0.0f, 0.0f},         // another floor
        {0x008008A9, 56, 1200.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Harness h;
        // The three neighbouring floats are the reference height, the lower bound on H and the
        // numerator. They are planted for each case because the code reads them from memory.
        h.rdram.write_f32(0x803366B8, 1000.0f);
        h.rdram.write_f32(0x803366BC, -100.0f);
        h.rdram.write_f32(0x803366C0, c.numerator);
        // The lift needs floor kind 56 and an action other than 0x008008A9. The last two rows
        // break one condition each and must leave the velocity unchanged.
        h.rdram.write_words(player + 0x0C, {c.action});
        h.rdram.write_words(player + 0x68, {floor_surface});
        h.rdram.plant_table<int16_t>(floor_surface, {c.kind});
        h.rdram.write_f32(player + 0x40, c.y);
        h.rdram.write_f32(player + 0x4C, c.vy);
        h.args({player}).call(func_802569F8, {{player + 0x4C, 4}});
        EXPECT_EQ(h.rdram.f32(player + 0x4C), c.vy_after) << c.y << " " << c.vy;
    }
}

TEST(Group12_107, AnimationCounters) {
    struct Case {
        int16_t counter;
        bool ended;
        int16_t after;
    };
    // The counter moves on only when the animation has ended, and it rests at 3, 5 and 8. A
    // counter of 6 therefore runs 7, 8 and then stays.
    const Case cases[] = {{0, true, 1}, {2, true, 3}, {3, true, 3}, {5, true, 5},
                          {6, true, 7}, {7, true, 8}, {8, true, 8}, {1, false, 1},
                          {-1, true, 0}}; // signed: -1 is below 3
    for (const Case& c : cases) {
        Fake<fn::func_8029F4B4> start;
        Fake<fn::func_8029FF04> ended([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.ended); });
        Harness h;
        h.rdram.plant_table<int16_t>(0x8033B2B8, {c.counter});
        h.call(func_80257060, {{0x8033B2B8, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033B2B8)), c.after) << c.counter;
        // The animation starts with the counter's value from before the step, sign-extended to 32
        // bits, so -1 is passed as 0xFFFFFFFF.
        EXPECT_EQ(start.calls()[0].a[0], static_cast<uint32_t>(c.counter));
    }
    constexpr uint32_t cur = 0x80302000;
    struct Side {
        float x;
        int16_t left, right, left_after, right_after;
    };
    // The sign of x picks which counter is used and stepped, and the other one stays put. Zero
    // counts as right, and so does -0.0, because it compares equal to zero. A counter of 1 holds,
    // while 0 goes to 1 and 2 goes to 3.
    const Side sides[] = {{5.0f, 0, 2, 0, 3}, {-5.0f, 0, 2, 1, 2}, {0.0f, 0, 1, 0, 1}, {-0.0f, 2, 0, 2, 1}};
    for (const Side& s : sides) {
        Fake<fn::func_8029F4B4> start;
        Fake<fn::func_8029FF04> ended([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Harness h;
        h.rdram.write_words(0x80361160, {cur});
        h.rdram.write_f32(cur + 0xA0, s.x);
        // The two counters are adjacent halfwords, left at 0x8033B2BC and right at 0x8033B2BE, so
        // one four-byte range covers both.
        h.rdram.plant_table<int16_t>(0x8033B2BC, {s.left, s.right});
        h.call(func_802570DC, {{0x8033B2BC, 4}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033B2BC)), s.left_after) << s.x;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033B2BE)), s.right_after) << s.x;
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], static_cast<uint32_t>(s.x >= 0.0f ? s.right : s.left)) << s.x;
    }
}

TEST(Group12_107, PlacesBelowTheCeiling) {
    Harness h;
    h.rdram.write_words(player + 0x88, {body});
    // Nine different values fill 0x3C through 0x5F, so a field that was kept, copied or zeroed can
    // be told apart. Only x and z are expected to keep theirs.
    h.rdram.plant_table<float>(player + 0x3C, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f});
    h.rdram.write_f32(player + 0x6C, 500.0f);
    h.rdram.plant_table<float>(0x80385FD0, {0.5f, -0.5f, 0.25f});
    h.args({player}).call(func_8025EED0, {{player + 0x3C, 0x24}, {body + 0x20, 12}});
    // The height comes from the ceiling at 0x6C, not from the old y: 500 - 160 = 340. The finished
    // position is then copied to body + 0x20.
    EXPECT_EQ(h.rdram.f32(player + 0x40), 340.0f);
    EXPECT_EQ(h.rdram.read(player + 0x48, 12), h.rdram.read(0x80385FD0, 12));
    for (uint32_t off : {0x54u, 0x58u, 0x5Cu}) EXPECT_EQ(h.rdram.f32(player + off), 0.0f);
    EXPECT_EQ(h.rdram.f32(body + 0x20), 1.0f);
    EXPECT_EQ(h.rdram.f32(body + 0x24), 340.0f);
    EXPECT_EQ(h.rdram.f32(body + 0x28), 3.0f);
}

TEST(Group12_107, GroupFiveStep) {
    struct Case {
        uint16_t input, timer;
        int16_t frame;
        std::vector<fn::Id> calls;
        uint32_t action_after;
    };
    // Input bit 0x4 is tested first: the first row also meets the timer condition, yet only the
    // fall call is made. Otherwise a timer of 28 or more with a bit of 0xF leaves the step, and 27
    // does not, even with input 0xB. The remaining rows animate and then move.
    const Case cases[] = {
        {0x0004, 30, 0, {fn::func_8025F384}, 0x100},
        {0x0001, 28, 0, {fn::func_8025F4B4, fn::func_80253218}, 0x100},
        {0x000B, 27, 0, {fn::func_8025F644, fn::func_8025F560}, 0x100},
        {0x0000, 10, 17, {fn::func_80251120, fn::func_8025F644, fn::func_8025F560}, 0x54D},
        {0x0008, 40, 0, {fn::func_8025F4B4, fn::func_80253218}, 0x100}, // bit 0x8 of 0xF alone
        {0x0010, 30, 0, {fn::func_8025F644, fn::func_8025F560}, 0x100}, // a bit outside 0xF
    };
    for (const Case& c : cases) {
        // The two exits return 5 and 6 so that the result shows which was taken. A step that
        // carries on returns 0.
        Fake<fn::func_8025F384> fall([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 5); });
        Fake<fn::func_8025F4B4> stop;
        Fake<fn::func_80253218> leave([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 6); });
        Fake<fn::func_80251120> sound;
        Fake<fn::func_8025F644> animate;
        Fake<fn::func_8025F560> move;
        Harness h;
        h.rdram.write_words(player + 0x88, {body});
        h.rdram.write_words(player + 0x0C, {0x100});
        h.rdram.plant_table<uint16_t>(player + 2, {c.input});
        h.rdram.plant_table<uint16_t>(player + 0x1A, {c.timer});
        // The frame is read from the record that the pointer at player + 0x88 leads to, so the
        // pointer has to be planted as well.
        h.rdram.plant_table<int16_t>(body + 0x40, {c.frame});
        h.args({player}).sets({reg::v0}).call(func_8025F970, {{player + 0x0C, 4}});
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), c.calls.size()) << c.timer;
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].callee, c.calls[i]);
            EXPECT_EQ(log[i].a[0], player);
        }
        const uint32_t expected_v0 = c.input & 0x4 ? 5 : c.timer >= 28 && (c.input & 0xF) ? 6 : 0;
        EXPECT_EQ(h.v0(), expected_v0);
        EXPECT_EQ(h.rdram.word(player + 0x0C), c.action_after);
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[1], 0x24098081u);
            EXPECT_EQ(sound.calls()[0].a[2], 0x20000u);
        }
        if (!animate.calls().empty()) {
            EXPECT_EQ(animate.calls()[0].a[1], 0u);
            EXPECT_EQ(animate.calls()[0].a[2], 0x0C400201u);
        }
    }
}
