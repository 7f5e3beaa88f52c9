// Player dispatcher and handlers of the states 0x0340-0x0372 and 0x054C-0x054F.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Tests plant fields at offsets from ps, read them back after the call, and expect ps itself as
// the first argument of the player helpers. The address of body is planted at ps + 0x88, which is
// where the routines find it.
constexpr uint32_t ps = 0x8033B170;
constexpr uint32_t body = 0x8033D488;
constexpr uint32_t floor_surface = 0x80380000, wall = 0x80380100;
// A range handed to call covers memory that the routine is expected to change. Calls that should
// leave memory alone, such as the under-water test below, pass no range.
constexpr gvda::testing::Range player_area{ps, 0xC8};
constexpr gvda::testing::Range body_area{body, 0x260};

void answer(velkor_context* c, uint32_t v) { set_gpr(c, reg::v0, v); }
// The high byte goes first because the emulated memory is big-endian. For example -500 is 0xFE0C
// and is written as FE, 0C.
void set_s16(Harness& h, uint32_t at, int16_t v) { h.rdram.write(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }

// Fills just the quarter-turn entries of the sine table, with the cosine read 1024 entries after
// the sine. An angle of 0x4000 has index 0x4000 >> 4 = 0x400, so its sine is 1 and its cosine, at
// entry 2048, is 0. Overlapping writes agree: entry 1024 gets 1 both as the cosine of 0 and as the
// sine of 0x4000. Tests that use this table must keep to multiples of 0x4000.
void plant_quarters(Harness& h) {
    const float s[4] = {0, 1, 0, -1};
    for (uint32_t q = 0; q < 4; ++q) {
        h.rdram.write_f32(0x80386000 + 4 * (0x400 * q), s[q]);
        h.rdram.write_f32(0x80386000 + 4 * (0x400 * q + 1024), s[(q + 1) % 4]);
    }
}

} // namespace

// The dispatcher runs the water test first. On 0 it clears ps + 0xC0 and calls the handler that
// matches the state word at ps + 0x0C, passing ps and returning the handler's result. The fakes
// answer 7, a value the water test does not give, so a result of 7 must have come from a handler.
TEST(Group16_123, DispatcherByStateCode) {
    struct Case {
        uint32_t code;
        fn::Id handler;
    } cases[] = {{0x0800034B, fn::func_8025F6C0}, {0x0000054D, fn::func_8025F970}, {0x00020370, fn::func_8025FB90},
                 {0x00100345, fn::func_8025EA30}, {0x12345678, fn::count}};
    for (const Case& c : cases) {
        Fake<fn::func_80260568> water([](uint8_t*, velkor_context* ctx) { answer(ctx, 0); });
        Fake<fn::func_8025F6C0> h1([](uint8_t*, velkor_context* ctx) { answer(ctx, 7); });
        Fake<fn::func_8025F970> h2([](uint8_t*, velkor_context* ctx) { answer(ctx, 7); });
        Fake<fn::func_8025FB90> h3([](uint8_t*, velkor_context* ctx) { answer(ctx, 7); });
        Fake<fn::func_8025EA30> h4([](uint8_t*, velkor_context* ctx) { answer(ctx, 7); });
        Harness h;
        h.rdram.write_words(ps + 0x0C, {c.code});
        h.rdram.write_f32(ps + 0xC0, 9.0f);
        h.args({ps}).sets({reg::v0}).call(func_802605D0, {player_area});
        EXPECT_EQ(h.rdram.f32(ps + 0xC0), 0.0f);
        // fn::count stands for a code without a handler: the result is then 0, the water test is
        // the sole call, and ps + 0xC0 has still been cleared.
        if (c.handler == fn::count) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(call_log().size(), 1u);
            continue;
        }
        EXPECT_EQ(h.v0(), 7u);
        ASSERT_EQ(call_log().size(), 2u);
        EXPECT_EQ(call_log()[1].callee, c.handler);
        EXPECT_EQ(call_log()[1].a[0], ps);
    }
    // A non-zero answer from the water test ends the dispatch at once and becomes its result.
    Fake<fn::func_80260568> water([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
    Harness h;
    h.rdram.write_f32(ps + 0xC0, 9.0f);
    h.args({ps}).sets({reg::v0}).call(func_802605D0);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.f32(ps + 0xC0), 9.0f); // not cleared after the under-water entry
}

TEST(Group16_123, UnderWaterTest) {
    // the water height is signed: a surface at -500 puts the limit at -600
    for (auto [water, y, enters] : {std::tuple{900, 799.0f, true}, std::tuple{900, 800.0f, false},
                                    std::tuple{-500, -550.0f, false}, std::tuple{-500, -601.0f, true}}) {
        Fake<fn::func_80253488> surface([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
        Harness h;
        h.rdram.write_f32(ps + 0x40, y);
        // The limit is the water height minus 100, and y must be strictly below it: with 900, y =
        // 799 enters and y = 800 does not. Read as unsigned, -500 would be 65036, and y = -550
        // would enter by mistake.
        set_s16(h, ps + 0x76, static_cast<int16_t>(water));
        h.args({ps}).sets({reg::v0}).call(func_80260568);
        EXPECT_EQ(h.v0(), enters ? 1u : 0u);
        ASSERT_EQ(surface.calls().size(), enters ? 1u : 0u);
        if (enters) {
            EXPECT_EQ(surface.calls()[0].a[0], ps);
        }
    }
}

// Each row sets up one path through the handler, and several rows differ from a neighbour in a
// single value to pin a limit or the order of the checks. An outcome is either the shared exit
// routine, a new state, or staying, and the result is 1 except when the player stays.
TEST(Group16_123, HangingHandler) {
    struct Case {
        const char* what;
        uint16_t input;
        // The gap is the difference between the heights at ps + 0x6C and ps + 0x70. The rows show
        // 160 counting as near and 100 as not near; normal_y is compared with the limit 0.5
        // planted at 0x80336944, and a value equal to it does not exit.
        float ceiling_gap, normal_y;
        // The counter is raised before it is tested, so a start of 9 reaches 10 and opens the
        // 0x0001 branch, while 8 gives 9 and is too early. The intended angle may differ by up to
        // 0x4000 either way, inclusive; 0x4001 takes the group exit instead.
        int16_t counter, intended;
        float behind_floor;
        uint32_t interaction, flags;
        fn::Id exit; // group exit, or fn::count
        // State code expected as the second argument of the state setter, with 0 for no state
        // change.
        uint32_t entered;
        uint8_t b2_after;
    } cases[] = {
        {"steep floor", 0, 200, 0.1f, 0, 0, 0, 0, 0, fn::func_8025F384, 0, 0},
        {"input 0x8004", 0x8004, 200, 0.9f, 0, 0, 0, 0, 0, fn::func_8025F384, 0, 0},
        {"0x0002 before 0x0400", 0x0402, 200, 0.9f, 0, 0, 0, 0, 0, fn::count, 0x54F, 0},
        {"0x0400 hit, flag", 0x0400, 100, 0.9f, 0, 0, 0, 0x02, 0x10, fn::func_8025F384, 0, 12},
        {"0x0400 hit", 0x0400, 100, 0.9f, 0, 0, 0, 0x02, 0, fn::func_8025F384, 0, 18},
        {"0x0400", 0x0400, 100, 0.9f, 0, 0, 0, 0, 0, fn::func_8025F384, 0, 0},
        {"0x0001 facing away", 0x0001, 200, 0.9f, 9, 0x4001, 900, 0, 0, fn::func_8025F384, 0, 0},
        {"0x0001 at a quarter", 0x0001, 200, 0.9f, 9, 0x4000, 900, 0, 0, fn::count, 0x54C, 0},
        {"0x0001 too early", 0x0001, 200, 0.9f, 8, 0, 950, 0, 0, fn::count, 0x54F, 0},
        {"low behind", 0, 200, 0.9f, 0, 0, 950, 0, 0, fn::count, 0x54F, 0},
        {"stays", 0, 100, 0.9f, 0, 0, 950, 0, 0, fn::count, 0, 0},
        {"a gap of 160 is near", 0x0002, 160, 0.9f, 0, 0, 950, 0, 0, fn::count, 0x54F, 0},
        {"100 above behind stays", 0, 200, 0.9f, 0, 0, 900, 0, 0, fn::count, 0, 0},
        {"a floor normal at the limit stays", 0, 100, 0.5f, 0, 0, 950, 0, 0, fn::count, 0, 0},
        {"0x0001 at the other quarter", 0x0001, 200, 0.9f, 9, -0x4000, 900, 0, 0, fn::count, 0x54C, 0},
        {"0x0001 facing away the other way", 0x0001, 200, 0.9f, 9, -0x4001, 900, 0, 0, fn::func_8025F384, 0, 0},
        {"0x0001 at 10, not near", 0x0001, 100, 0.9f, 9, 0, 950, 0, 0, fn::count, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8025F384> group_exit([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
        Fake<fn::func_80252CF4> set([](uint8_t*, velkor_context* ctx) { answer(ctx, 1); });
        Fake<fn::func_80251F24> behind([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.behind_floor); });
        Fake<fn::func_80251120> once;
        Fake<fn::func_802559B0> stand;
        Fake<fn::func_802509B8> play;
        Harness h;
        set_s16(h, ps + 0x02, static_cast<int16_t>(c.input));
        h.rdram.write_words(ps + 0x04, {c.flags});
        set_s16(h, ps + 0x1A, c.counter);
        set_s16(h, ps + 0x24, c.intended);
        // The player stands at 1000, so a floor behind at 950 is 50 below and leads to 0x54F when
        // the gap is near, while one at 900 is exactly 100 below and does not.
        h.rdram.write_f32(ps + 0x40, 1000.0f);
        h.rdram.write_f32(ps + 0x6C, 900.0f + c.ceiling_gap);
        h.rdram.write_f32(ps + 0x70, 900.0f);
        h.rdram.write_words(ps + 0x68, {floor_surface});
        h.rdram.write_f32(floor_surface + 0x20, c.normal_y);
        h.rdram.write_f32(0x80336944, 0.5f);
        h.rdram.write_words(ps + 0x88, {body});
        h.rdram.write_words(body + 0x134, {c.interaction});
        h.rdram.write(ps + 0xB2, {0});
        h.args({ps}).sets({reg::v0}).call(func_8025F6C0, {player_area});
        for (const auto& call : call_log()) {
            EXPECT_EQ(call.a[0], ps) << c.what << " " << call.callee;
        }
        EXPECT_EQ(group_exit.calls().size(), c.exit == fn::count ? 0u : 1u) << c.what;
        ASSERT_EQ(set.calls().size(), c.entered != 0 ? 1u : 0u) << c.what;
        if (c.entered != 0) {
            EXPECT_EQ(set.calls()[0].a[1], c.entered) << c.what;
            EXPECT_EQ(set.calls()[0].a[2], 0u) << c.what;
        }
        EXPECT_EQ(h.rdram.byte(ps + 0xB2), c.b2_after) << c.what;
        EXPECT_EQ(h.rdram.half(ps + 0x1A), static_cast<uint16_t>(c.counter < 10 ? c.counter + 1 : c.counter));
        const bool stays = c.exit == fn::count && c.entered == 0;
        EXPECT_EQ(h.v0(), stays ? 0u : 1u) << c.what;
        if (stays) {
            EXPECT_EQ(once.calls().size(), 1u);
            EXPECT_EQ(once.calls()[0].a[1], 0x2408C081u);
            EXPECT_EQ(once.calls()[0].a[2], 0x20000u);
            EXPECT_EQ(stand.calls().size(), 1u);
            EXPECT_EQ(play.calls()[0].a[1], 51u);
        }
        if (!behind.calls().empty()) {
            // The angle is -0x8000 sign-extended to 32 bits, a half turn, so the probe looks
            // behind the player. The distance 30.0 arrives as raw bits in a2, because a float that
            // follows integer arguments travels in an integer register.
            EXPECT_EQ(behind.calls()[0].a[1], 0xFFFF8000u);
            EXPECT_EQ(bits_to_f32(behind.calls()[0].a[2]), 30.0f);
        }
    }
}

TEST(Group16_123, AcceleratingStepTowardThePointBehind) {
    for (float speed : {1.0f, 3.5f}) {
        // Stands in for the approach routine: it moves the signed value in a0 toward 0 by 2048 and
        // stops at 0 instead of crossing it.
        Fake<fn::func_8037A860> step([](uint8_t*, velkor_context* ctx) {
            const int32_t cur = gpr_s(ctx, reg::a0);
            answer(ctx, static_cast<uint32_t>(cur > 2048 ? cur - 2048 : cur < -2048 ? cur + 2048 : 0));
        });
        std::array<float, 3> target{};
        // The three floats behind a1 are copied while the call runs, since the caller's array need
        // not outlive it.
        Fake<fn::func_8025EB50> move([&](uint8_t* r, velkor_context* ctx) {
            for (uint32_t i = 0; i < 3; ++i) {
                target[i] = lwc1(r, gpr(ctx, reg::a1) + 4 * i);
            }
            answer(ctx, 2);
        });
        Harness h;
        plant_quarters(h);
        set_s16(h, ps + 0x24, 0x4000);
        set_s16(h, ps + 0x2E, 0x4000);
        h.rdram.write_f32(ps + 0x54, speed);
        h.rdram.write_f32(ps + 0x3C, 100.0f);
        h.rdram.write_f32(ps + 0x40, 200.0f);
        h.rdram.write_f32(ps + 0x44, 300.0f);
        h.rdram.write_words(ps + 0x64, {wall});
        h.rdram.write_f32(wall + 0x20, 2.0f);
        h.rdram.write_words(ps + 0x88, {body});
        // The outer two halfwords start as junk so that their clearing shows, and the middle one
        // starts at 0 so that the facing written there shows.
        h.rdram.write(body + 0x1A, {0x77, 0x77, 0, 0, 0x77, 0x77});
        h.args({ps}).sets({reg::v0}).call(func_8025ECFC, {player_area, body_area});
        // The speed grows by 1 and is capped at 4: 1.0 gives 2.0, while 3.5 would give 4.5 and
        // becomes 4.0.
        const float s = speed + 1.0f > 4.0f ? 4.0f : speed + 1.0f;
        EXPECT_EQ(h.v0(), 2u);
        ASSERT_EQ(step.calls().size(), 1u); // the difference moved toward 0 by 2048 either way
        EXPECT_EQ(step.calls()[0].a, (std::array<uint32_t, 4>{0, 0, 2048, 2048}));
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].a[0], ps);
        EXPECT_EQ(h.rdram.f32(ps + 0x54), s);
        EXPECT_EQ(h.rdram.half(ps + 0x38), 0x4000u);
        EXPECT_EQ(h.rdram.f32(ps + 0x48), s);
        EXPECT_EQ(h.rdram.f32(ps + 0x4C), 0.0f);
        // The step is scaled by the 2.0 planted at wall + 0x20 and subtracted, so x goes to 100 -
        // 2 * 2 = 96 in the first pass and 100 - 2 * 4 = 92 in the second. The cosine at 0x4000 is
        // 0, which leaves z alone.
        EXPECT_EQ(target, (std::array<float, 3>{100.0f - 2.0f * s, 200.0f, 300.0f}));
        // The faked move does not change the player's position, so the body receives the current
        // x, 100, and not the target.
        EXPECT_EQ(h.rdram.f32(body + 0x20), 100.0f);
        EXPECT_EQ(h.rdram.half(body + 0x1C), 0x4000u);
        EXPECT_EQ(h.rdram.half(body + 0x1A), 0u);
        EXPECT_EQ(h.rdram.half(body + 0x1E), 0u);
    }
}

// The player moves 14 units along the facing: at 0x4000 the sine is 1 and the cosine 0, so x goes
// from 1 to 15 and z stays 2. The new position is then copied to the body.
TEST(Group16_123, StepAlongTheFacing) {
    Fake<fn::func_802509B8> play;
    Harness h;
    plant_quarters(h);
    set_s16(h, ps + 0x2E, 0x4000);
    h.rdram.write_f32(ps + 0x3C, 1.0f);
    h.rdram.write_f32(ps + 0x44, 2.0f);
    h.rdram.write_words(ps + 0x88, {body});
    h.args({ps}).call(func_8025F4B4, {player_area, body_area});
    EXPECT_EQ(play.calls()[0].a[1], 195u);
    EXPECT_EQ(h.rdram.f32(ps + 0x3C), 15.0f);
    EXPECT_EQ(h.rdram.f32(ps + 0x44), 2.0f);
    EXPECT_EQ(h.rdram.f32(body + 0x20), 15.0f);
    EXPECT_EQ(h.rdram.f32(body + 0x28), 2.0f);
}

// At yaw 0 the same 14 units go to z, 2 to 16. Together with the previous test this catches a swap
// of sine and cosine.
TEST(Group16_123, StepAlongTheFacingAtYawZero) {
    Fake<fn::func_802509B8> play;
    Harness h;
    plant_quarters(h);
    set_s16(h, ps + 0x2E, 0);
    h.rdram.write_f32(ps + 0x3C, 1.0f);
    h.rdram.write_f32(ps + 0x44, 2.0f);
    h.rdram.write_words(ps + 0x88, {body});
    h.args({ps}).call(func_8025F4B4, {player_area, body_area});
    EXPECT_EQ(h.rdram.f32(ps + 0x3C), 1.0f);
    EXPECT_EQ(h.rdram.f32(ps + 0x44), 16.0f);
    EXPECT_EQ(h.rdram.f32(body + 0x28), 16.0f);
}
