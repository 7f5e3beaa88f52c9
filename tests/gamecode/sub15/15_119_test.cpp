// Per-frame steps of the mode record: follow angles, point smoothing and the height guard.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// M is the record passed in a0, and P is the block that the tests reach through the pointer word
// at 0x8032DF60. The three halves in the next line are globals, so their values carry over from
// one step to the next.
constexpr uint32_t M = 0x80200000, P = 0x80210000;
constexpr uint32_t flags_at = 0x8033C848, limits_at = 0x8033C688, follow_at = 0x8033C772;
uint32_t fb(float v) { return f32_to_bits(v); }
// Cuts a value to 16 bits and sign-extends it to a full register, the form in which the expected
// s16 arguments and results appear. For example, 0x9000 becomes 0xFFFF9000.
uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// func_8028976C: the s16 at a0 moves toward a1 by a2; 0 once it is there.
void approach_s16(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    const int32_t cur = lh(rdram, at), target = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t step = static_cast<int16_t>(gpr(ctx, reg::a2));
    // The min and max stop the value at the target, so it cannot overshoot: 300 moving to 0 by
    // 4096 gives 0, not -3796. The arithmetic is done in 32 bits, so a step past the s16 range is
    // clamped before it is stored.
    const int32_t next = cur < target ? std::min(cur + step, target) : std::max(cur - step, target);
    sh(rdram, at, static_cast<uint16_t>(next));
    set_gpr(ctx, reg::v0, next == target ? 0 : 1);
}

} // namespace

// func_80280970 adds two stored angles, derives a third from the sum through func_80280368, and
// hands all of it to func_8027FE20. Its return value is the sum, except at place 370, where
// func_80289F88 supplies the result instead.
TEST(Group15_119, PlacementFeedAndAngle) {
    struct Case {
        const char* name;
        int32_t place;
        int16_t a1, a2;  // the two summed angles
        uint32_t result;
    };
    // In the second row 0x7000 + 0x2000 is 0x9000, which as an s16 is -28672. The third row uses
    // the same angles as the first, so only the place number accounts for the different result.
    const std::vector<Case> cases = {
        {"other place keeps the sum", 369, 0x1234, 0x0101, 0x1335},
        {"the sum wraps as s16", 371, 0x7000, 0x2000, sx(-28672)},
        {"place 370 takes the extra step", 370, 0x1234, 0x0101, sx(-77)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80280368> pitch(gives(sx(-300)));
        // The fake writes its two results through a0 and a3. They come back as offsets from 125 in
        // the func_8027FE20 call: 125 + 2.5 = 127.5 and 125 - 7.25 = 117.75.
        Fake<fn::func_8027FC18> limits([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a0), 2.5f);
            swc1(rdram, gpr(ctx, reg::a3), -7.25f);
        });
        Fake<fn::func_8027FE20> place;
        Fake<fn::func_802804F4> after;
        Fake<fn::func_80289F88> extra(gives(sx(-77)));
        Harness h;
        half(h, 0x8033C778, c.a1);
        half(h, 0x8033C776, c.a2);
        // This value is added to 1000 to form the fifth argument of func_8027FE20, so -250 gives
        // 750.
        half(h, 0x8033C75E, -250);
        h.rdram.write_words(0x80337170, {fb(0.625f), fb(11.0f), fb(-13.0f)});
        h.rdram.write_words(0x8032DF38, {static_cast<uint32_t>(c.place)});
        h.args({M, 0x80220000, 0x80230000}).call(func_80280970, {{0x8033C75A, 2}});
        EXPECT_EQ(gpr(h.ctx.get(), reg::v0), c.result);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C75A)), -300);
        const uint32_t a = sx(c.a1 + c.a2);
        ASSERT_EQ(pitch.calls().size(), 1u);
        EXPECT_EQ(pitch.calls()[0].a[0], a);
        ASSERT_EQ(limits.calls().size(), 1u);
        EXPECT_EQ(limits.calls()[0].a[1], fb(1.0f));
        EXPECT_EQ(limits.calls()[0].a[2], fb(200.0f));
        EXPECT_EQ(limits.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{fb(0.625f), fb(200.0f)}));
        ASSERT_EQ(place.calls().size(), 1u);
        // The first two arguments are integers, so under the MIPS o32 calling convention the
        // floats after them travel in a2 and a3 as raw bits, and the fifth argument onward goes on
        // the stack.
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{0x80220000, 0x80230000, fb(127.5f), fb(117.75f)}));
        EXPECT_EQ(place.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{fb(750.0f), sx(-300), a}));
        ASSERT_EQ(after.calls().size(), 1u);
        EXPECT_EQ(after.calls()[0].a[0], M);
        ASSERT_EQ(extra.calls().size(), c.place == 370 ? 1u : 0u);
        if (c.place == 370) {
            // The two pointers arrive in the opposite order from the func_8027FE20 call. The last
            // two values come from the second and third words at 0x80337170; the first word,
            // 0.625, goes to func_8027FC18.
            EXPECT_EQ(extra.calls()[0].a, (std::array<uint32_t, 4>{0x80230000, 0x80220000, fb(6839.0f), fb(995.0f)}));
            EXPECT_EQ(extra.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{fb(11.0f), fb(-13.0f)}));
        }
    }
}

// The angle at follow_at is driven in one of three ways: by the bits at flags_at, by settling on
// the angle from func_8028F914 when r is 3, or by a speed step in mode 1. Whatever the path, the
// result is held within -21844 and 21844.
TEST(Group15_119, FollowAngle) {
    struct Case {
        const char* name;
        uint8_t mode;
        // In flags, bit 1 steers toward 0, bit 4 toward the upper bound and bit 8 toward the lower
        // one; the bit is cleared on arrival. Bit 0x10 cuts the step from 4096 to 512. In limits,
        // bits 4 and 8 widen the matching bound from 10922 to 19114.
        uint16_t flags, limits;
        // The values 110, 111 and 112 start a move only in the frame where they first appear. With
        // 110 in both fields nothing starts and the angle stays at 2000.
        int16_t now, before;     // 0x8033C5F0, 0x8033C608
        int16_t follow;
        int32_t r;
        int16_t g, toward, pair; // func_8028F914's angle, func_8028AAD8, func_8037A9A8
        float speed;
        int16_t follow_after;
        uint16_t flags_after, limits_after;
        std::vector<int32_t> targets;  // func_8028976C targets in order
        // At most one target is listed, because the settle path runs once or not at all in a call.
        std::vector<int32_t> settle;   // func_802894B4 target, when called
    };
    // When r is 3, an angle more than 16 past g in the direction it is moving away from snaps to g
    // and clears its flag: 5000 against 1000 becomes 1000. At exactly 16 past, 1016 against 1000,
    // the move goes on to 1016 + 4096 = 5112. The settle target is g less the pair angle, held
    // within -19114 and 19114. A g of -20000 is first turned by 32768 to 12768, while -16384 is
    // kept.
    const std::vector<Case> cases = {
        {"flag 1 reaches 0 and clears", 0, 0x0001, 0, 0, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0, {0}, {}},
        {"value 110 starts flag 0x11, slow step", 0, 0, 0, 110, 0, 2000, 0, 0, 0, 0, 0, 1488, 0x0011, 0, {0}, {}},
        {"value 110 seen last frame starts nothing", 0, 0, 0, 110, 110, 2000, 0, 0, 0, 0, 0, 2000, 0, 0, {}, {}},
        {"value 111 starts flag 0x14", 0, 0, 0, 111, 3, 0, 0, 0, 0, 0, 0, 512, 0x0014, 0, {10922}, {}},
        {"value 112 starts flag 0x18", 0, 0, 0, 112, 3, 0, 0, 0, 0, 0, 0, -512, 0x0018, 0, {-10922}, {}},
        {"flag 4 toward the upper bound", 0, 0x0004, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4096, 0x0004, 0, {10922}, {}},
        {"flag 8 reaches the lower bound", 0, 0x0008, 0, 0, 0, -8000, 0, 0, 0, 0, 0, -10922, 0, 0, {-10922}, {}},
        {"limit 4 reaches 19114 and clears both", 0, 0x0004, 0x0006, 0, 0, 19000, 0, 0, 0, 0, 0, 19114, 0, 0x0002,
         {19114}, {}},
        {"limit 8 on the way to -19114", 0, 0x0008, 0x0008, 0, 0, 0, 0, 0, 0, 0, 0, -4096, 0x0008, 0x0008, {-19114},
         {}},
        {"g well below takes the angle", 0, 0x0004, 0x0004, 0, 0, 5000, 3, 1000, 0, 0, 0, 1000, 0, 0x0004, {}, {1000}},
        {"g 16 below keeps the angle", 0, 0x0004, 0x0004, 0, 0, 1016, 3, 1000, 0, 0, 0, 5112, 0x0004, 0x0004, {19114},
         {}},
        {"g well above takes the angle", 0, 0x0008, 0x0008, 0, 0, -5000, 3, -1000, 0, 0, 0, -1000, 0, 0x0008, {},
         {-1000}},
        {"g 16 above keeps the angle", 0, 0x0008, 0, 0, 0, -1016, 3, -1000, 0, 0, 0, -5112, 0x0008, 0, {-10922}, {}},
        {"r 3 settles toward g less the pair", 0, 0, 0, 0, 0, 0, 3, 9000, 0, 2000, 0, 700, 0, 0, {}, {7000}},
        {"r 3 in mode 1 settles, no speed step", 1, 0, 0, 0, 0, 0, 3, 9000, 0, 2000, 10.3f, 700, 0, 0, {}, {7000}},
        {"g behind turns half round", 0, 0, 0, 0, 0, 0, 3, -20000, 0, 0, 0, 1276, 0, 0, {}, {12768}},
        {"g just ahead keeps its side", 0, 0, 0, 0, 0, 0, 3, -16384, 0, 0, 0, -1638, 0, 0, {}, {-16384}},
        {"g clamped above", 0, 0, 0, 0, 0, 0, 3, 10000, 0, -15000, 0, 1911, 0, 0, {}, {19114}},
        {"the final clamp holds the settled angle", 0, 0, 0, 0, 0, 30000, 3, 19114, 0, 0, 0, 21844, 0, 0, {}, {19114}},
        {"g wrapped and clamped below", 0, 0, 0, 0, 0, 0, 3, 30000, 0, -10000, 0, -1911, 0, 0, {}, {-19114}},
        {"mode 1 follows h by the speed step", 1, 0, 0, 0, 0, 0, 0, 0, 1500, 500, 10.3f, 41, 0, 0, {1000}, {}},
        {"mode 1 h clamped above", 1, 0, 0, 0, 0, 10900, 0, 0, 20000, 1000, 32.0f, 10922, 0, 0, {10922}, {}},
        {"mode 1 h clamped below", 1, 0, 0, 0, 0, -10900, 0, 0, -20000, 1000, 32.0f, -10922, 0, 0, {-10922}, {}},
        {"the final clamp holds 21844", 0, 0, 0, 0, 0, 30000, 0, 0, 0, 0, 0, 21844, 0, 0, {}, {}},
        {"the final clamp holds -21844", 0, 0, 0, 0, 0, -30000, 0, 0, 0, 0, 0, -21844, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8028AAD8> toward(gives(sx(c.toward)));
        std::vector<std::pair<float, float>> pairs;
        // func_8037A9A8 takes its two floats in f12 and f14, so they are read from the float
        // registers and kept as pairs for the checks below.
        Fake<fn::func_8037A9A8> pair([&](uint8_t*, velkor_context* ctx) {
            pairs.push_back({bits_to_f32(get_fpr_bits(ctx, 12)), bits_to_f32(get_fpr_bits(ctx, 14))});
            set_gpr(ctx, reg::v0, sx(c.pair));
        });
        // The angle is handed back through the pointer in a2 while r is the return value. The
        // caller therefore needs both, since g counts only when r is 3.
        Fake<fn::func_8028F914> probe([&](uint8_t* rdram, velkor_context* ctx) {
            sh(rdram, gpr(ctx, reg::a2), static_cast<uint16_t>(c.g));
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(c.r));
        });
        std::vector<int32_t> targets;
        // Records the target before the shared step changes the angle, so the list shows the order
        // of moves even where a move reaches its target at once.
        Fake<fn::func_8028976C> approach([&](uint8_t* rdram, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a0), follow_at);
            targets.push_back(static_cast<int16_t>(gpr(ctx, reg::a1)));
            approach_s16(rdram, ctx);
        });
        // Moves the s16 at a0 toward a1 by the difference over a2 (toward zero); v0 = 1 while they differ.
        Fake<fn::func_802894B4> settle([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0);
            const int32_t v = static_cast<int16_t>(lhu(rdram, at)), t = static_cast<int16_t>(gpr(ctx, reg::a1));
            const int32_t d = gpr_s(ctx, reg::a2);
            // Integer division drops the remainder toward zero: from 0 to -16384 over 10 gives
            // -1638, not -1639. A gap smaller than the divisor gives a step of 0, so the value
            // then stays where it is and v0 remains 1.
            const int32_t next = d == 0 ? t : v + (t - v) / d;
            sh(rdram, at, static_cast<uint16_t>(next));
            set_gpr(ctx, reg::v0, static_cast<int16_t>(next) != t ? 1 : 0);
        });
        Fake<fn::func_8028B50C> facing(gives(sx(-2222)));
        Harness h;
        h.rdram.write(M, {c.mode});
        h.rdram.write_words(M + 0x28, {fb(1.5f), fb(-3.0f)});
        h.rdram.write_words(0x8032DF60, {P});
        h.rdram.write_words(P + 0x04, {fb(11.5f), fb(99.0f), fb(6.0f)});
        half(h, flags_at, static_cast<int16_t>(c.flags));
        half(h, limits_at, static_cast<int16_t>(c.limits));
        half(h, 0x8033C5F0, c.now);
        half(h, 0x8033C608, c.before);
        half(h, follow_at, c.follow);
        // In mode 1 the step is four times this speed, cut to an integer: 10.3 * 4 = 41.2 moves
        // the angle by 41. The target is the func_8028AAD8 angle less the pair angle, 1500 - 500 =
        // 1000, held within -10922 and 10922.
        h.rdram.write_words(0x8033B1C4, {fb(c.speed)});
        h.args({M}).call(func_80280B00, {{flags_at, 2}, {limits_at, 2}, {follow_at, 2}});
        // The final hold comes after settling: 30000 moves toward 19114 by 1088 to 28912 and is
        // then cut to 21844.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(follow_at)), c.follow_after);
        EXPECT_EQ(h.rdram.half(flags_at), c.flags_after);
        EXPECT_EQ(h.rdram.half(limits_at), c.limits_after);
        EXPECT_EQ(targets, c.targets);
        ASSERT_EQ(settle.calls().size(), c.settle.size());
        if (!c.settle.empty()) {
            EXPECT_EQ(settle.calls()[0].a[0], follow_at);
            EXPECT_EQ(settle.calls()[0].a[1], sx(c.settle[0]));
            EXPECT_EQ(settle.calls()[0].a[2], 10u);
        }
        ASSERT_EQ(toward.calls().size(), 1u);
        EXPECT_EQ(toward.calls()[0].a[0], P + 0x04);
        EXPECT_EQ(toward.calls()[0].a[1], M + 0x10);
        ASSERT_EQ(probe.calls().size(), 1u);
        EXPECT_EQ(probe.calls()[0].a[0], M);
        EXPECT_EQ(probe.calls()[0].a[1], M + 0x10);
        EXPECT_EQ(probe.calls()[0].a[3], 1024u);
        ASSERT_FALSE(pairs.empty());
        // The arguments are differences from P to M, third coordinate first: 6.0 - (-3.0) = 9.0
        // from the words at P + 0x0C and M + 0x2C, then 11.5 - 1.5 = 10.0 from P + 0x04 and M +
        // 0x28.
        EXPECT_EQ(pairs[0], (std::pair<float, float>{9.0f, 10.0f}));
        EXPECT_TRUE(facing.calls().empty());
    }
}

// Mode 2 bypasses the stepped moves: func_8028B50C returns the angle, which is stored as it comes.
// That call needs a second func_8037A9A8 angle, taken with both differences negated, which is the
// opposite direction.
TEST(Group15_119, FollowAngleOfModeTwo) {
    Fake<fn::func_8028AAD8> toward(gives(0));
    std::vector<std::pair<float, float>> pairs;
    Fake<fn::func_8037A9A8> pair([&](uint8_t*, velkor_context* ctx) {
        pairs.push_back({bits_to_f32(get_fpr_bits(ctx, 12)), bits_to_f32(get_fpr_bits(ctx, 14))});
        // The same value answers both calls, so the check on a1 shows that one of these angles is
        // passed on but not which of the two.
        set_gpr(ctx, reg::v0, 0x1111);
    });
    Fake<fn::func_8028F914> probe(gives(0));
    Fake<fn::func_8028976C> approach(approach_s16);
    Fake<fn::func_8028B50C> facing(gives(sx(-2222)));
    Harness h;
    h.rdram.write(M, {2});
    h.rdram.write_words(M + 0x28, {fb(1.5f), fb(-4.0f)});
    h.rdram.write_words(0x8032DF60, {P});
    h.rdram.write_words(P + 0x04, {fb(11.5f), fb(99.0f), fb(7.0f)});
    h.args({M}).call(func_80280B00, {{flags_at, 2}, {follow_at, 2}});
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (std::pair<float, float>{11.0f, 10.0f}));
    EXPECT_EQ(pairs[1], (std::pair<float, float>{-11.0f, -10.0f}));
    ASSERT_EQ(facing.calls().size(), 1u);
    EXPECT_EQ(facing.calls()[0].a[0], M);
    EXPECT_EQ(facing.calls()[0].a[1], 0x1111u);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(follow_at)), -2222);
    EXPECT_TRUE(approach.calls().empty());
}

TEST(Group15_119, SmallSteps) {
    {
        Harness h;
        half(h, 0x8033C7AE, -30000);
        half(h, 0x8033C75A, 10000);
        h.rdram.write_words(0x8033C7A8, {fb(1.75f)});
        half(h, flags_at, static_cast<int16_t>(0x0181));
        h.args({M}).call(func_802813EC, {{follow_at, 2}, {0x8033C75E, 2}, {flags_at, 2}});
        // The first angle less the second is -30000 - 10000 = -40000, which does not fit an s16
        // and wraps to 25536.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(follow_at)), static_cast<int16_t>(-40000));
        // 1000 is taken from the float at 0x8033C7A8 before the conversion. The placement test
        // above shows the same 1000 being added back to this half.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C75E)), -998);  // -998.25 truncated
        // Only bit 0x0100 is cleared; bits 0x0080 and 0x0001 must survive.
        EXPECT_EQ(h.rdram.half(flags_at), 0x0081);
    }
    {
        Harness h;
        h.args({0x11, 0x22, 0x33});
        // The stack pointer is read before the call because the expected write range depends on
        // it. func_80283A18 stores its three arguments in the caller's argument slots, starting
        // right at sp.
        const uint32_t sp = gpr(h.ctx.get(), reg::sp);
        h.call(func_80283A18, {{sp, 12}});
        EXPECT_EQ(h.rdram.word(sp), 0x11u);
        EXPECT_EQ(h.rdram.word(sp + 4), 0x22u);
        EXPECT_EQ(h.rdram.word(sp + 8), 0x33u);
    }
    {
        // The upper half of this result is dropped, since the destination at M + 0x3A is only 16
        // bits wide.
        Fake<fn::func_80283340> yaw(gives(0xFFFF8123));
        Harness h;
        h.args({M}).call(func_80283A34, {{M + 0x3A, 2}});
        ASSERT_EQ(yaw.calls().size(), 1u);
        EXPECT_EQ(yaw.calls()[0].a[0], M);
        EXPECT_EQ(h.rdram.half(M + 0x3A), 0x8123u);
    }
    {
        // The fake changes P + 0x12 during the call. The old 0x1234 must go out as an argument
        // while the new 0x8765 is returned, so the function has to read this half again after
        // func_8027FE20 comes back.
        Fake<fn::func_8027FE20> place([](uint8_t* rdram, velkor_context*) { sh(rdram, P + 0x12, 0x8765); });
        Harness h;
        h.rdram.write_words(0x8032DF60, {P});
        half(h, P + 0x10, -5);
        half(h, P + 0x12, 0x1234);
        h.rdram.write_words(0x8033C780, {fb(-0.5f)});
        h.args({M, 0x80220000, 0x80230000}).call(func_80285ED8, {{P + 0x12, 2}});
        ASSERT_EQ(place.calls().size(), 1u);
        // The third argument is 125 plus the float at 0x8033C780, 125 - 0.5 = 124.5; the fourth is
        // a plain 125.
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{0x80220000, 0x80230000, fb(124.5f), fb(125.0f)}));
        EXPECT_EQ(place.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{fb(800.0f), sx(-5), 0x1234u}));
        EXPECT_EQ(gpr(h.ctx.get(), reg::v0), sx(0x8765));
    }
}

// One frame runs from goal points through smoothing to the ground guard and the final bound. The
// helpers are faked, so each stage's output is a known copy of the stage before: the first point
// starts at (10, 122, 30) and the second at (-1, -2, -3).
TEST(Group15_119, FrameStep) {
    struct Case {
        const char* name;
        // step_flags is 0 in all of these rows; bit 0x8000 takes the short path tested by
        // FrameStepHeldStillBounds. A mode_flags value of 0x4002 ends as 0, while values with
        // neither of those bits gain bit 1.
        uint16_t step_flags, mode_flags;
        // The byte at M + 0x30 does two things when set: it adds the stored offset to the second
        // point and it turns the ground guard off.
        uint8_t mode, no_guard;
        uint32_t kind, last_kind;  // P's +0x00, the word at 0x8033C750
        float ground;              // func_80381900's height
        float first_y;             // the first point's y after the step
        int16_t holding;           // 0x80361180 after
        uint16_t mode_flags_after;
    };
    const float none = -11000.0f;  // the planted no-ground height
    // The guard keeps the first point at least 100 above the ground: 40 + 100 = 140 lifts it from
    // 122, while 22 + 100 = 122 leaves it alone. A NaN height fails the comparison, so y stays.
    // The 7 planted at 0x80361180 survives where the guard does not run.
    const std::vector<Case> cases = {
        {"ground raises the point", 0, 0x4002, 1, 0, 0x0188088A, 0, 40.0f, 140.0f, 1, 0x0000},
        {"ground plus 100 equal stays", 0, 0x0000, 1, 0, 0, 0, 22.0f, 122.0f, 0, 0x0001},
        {"ground just below stays", 0, 0x0100, 1, 0, 0x0188088A, 0x0188088A, 21.5f, 122.0f, 0, 0x0101},
        {"a height that is not a number", 0, 0x0000, 1, 0, 0, 0, std::nanf(""), 122.0f, 0, 0x0001},
        {"no ground found", 0, 0x0000, 3, 0, 0, 0, none, 122.0f, 1, 0x0001},
        {"mode 6 has no guard", 0, 0x0000, 6, 0, 0, 0, 500.0f, 122.0f, 7, 0x0001},
        {"extra offset, no guard", 0, 0x0000, 1, 1, 0, 0, 500.0f, 122.0f, 7, 0x0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8028CE24> goals([](uint8_t* rdram, velkor_context* ctx) {
            const float g1[3] = {10.0f, 122.0f, 30.0f}, g2[3] = {-1.0f, -2.0f, -3.0f};
            for (int k = 0; k < 3; ++k) {
                swc1(rdram, gpr(ctx, reg::a0) + 4 * k, g1[k]);
                swc1(rdram, gpr(ctx, reg::a1) + 4 * k, g2[k]);
            }
            set_gpr(ctx, reg::v0, sx(-1234));
        });
        Fake<fn::func_8028993C> turn;
        // Copying the goal straight to the current point removes the smoothing, so the later
        // coordinates can be predicted exactly.
        Fake<fn::func_80289684> smooth([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 12; k += 4) {
                sw(rdram, gpr(ctx, reg::a0) + k, lw(rdram, gpr(ctx, reg::a1) + k));
            }
        });
        Fake<fn::func_8028935C> ease;
        Fake<fn::func_8037888C> add([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 12; k += 4) {
                const uint32_t to = gpr(ctx, reg::a0) + k;
                swc1(rdram, to, lwc1(rdram, to) + lwc1(rdram, gpr(ctx, reg::a1) + k));
            }
        });
        Fake<fn::func_8037A69C> measure;
        Fake<fn::func_8028B218> follow_a;
        Fake<fn::func_8028B32C> follow_b;
        // The 5 is only a starting value. Two stored halves are added to it afterwards, 5 + 30 -
        // 400 = -365, so func_8028B438 must run before that addition.
        Fake<fn::func_8028B438> roll([](uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0), 5); });
        Fake<fn::func_802889B0> follow_c;
        Fake<fn::func_8027F590> request;
        Fake<fn::func_80381900> ground([&](uint8_t*, velkor_context* ctx) {
            set_fpr_bits(ctx, 0, f32_to_bits(c.ground));
        });
        Fake<fn::func_80289214> bound;
        Harness h;
        h.rdram.write(M, {c.mode, 9});
        half(h, M + 0x02, 0x0222);
        h.rdram.write_words(M + 0x04, {fb(1.0f), fb(2.0f), fb(3.0f), fb(4.0f), fb(5.0f), fb(6.0f)});
        h.rdram.write(M + 0x30, {c.no_guard});
        half(h, M + 0x3A, -0x3333);
        h.rdram.write_words(0x8032DF60, {P});
        h.rdram.write_words(P, {c.kind, fb(7.0f), fb(8.0f), fb(9.0f)});
        h.rdram.write_words(0x8033C750, {c.last_kind});
        half(h, 0x8032DF34, 0x0444);
        half(h, flags_at, static_cast<int16_t>(c.step_flags));
        half(h, 0x8033C84A, static_cast<int16_t>(c.mode_flags));
        h.rdram.write_words(0x8033C73C, {fb(0.1f), fb(0.2f), fb(0.3f), fb(0.4f)});
        h.rdram.write_words(0x8033C588, {fb(0.5f), fb(0.25f), fb(-1.0f)});
        h.rdram.write_words(0x8033C594, {0xA5A5A5A5});  // the word after the offset stays
        half(h, 0x8033C678, 30);
        half(h, 0x8033C74C, -400);
        half(h, 0x80361180, 7);
        // The height that stands for no ground is read from memory, so the test plants it here and
        // returns the same value from the ground fake. In that row y stays at 122 and 0x80361180
        // still becomes 1.
        h.rdram.write_words(0x80337214, {fb(none)});
        h.args({M}).call(func_80286420, {{0x8033C568, 0x1C}, {0x8033C588, 12}, {0x8033C5D4, 12}, {0x8033C698, 0x18},
                                         {0x8033C6B0, 0x18}, {0x8033C6D4, 2}, {0x8033C712, 6}, {0x8033C718, 0x18},
                                         {0x8033C84A, 2}, {0x80361180, 2}});
        ASSERT_EQ(goals.calls().size(), 1u);
        EXPECT_EQ(goals.calls()[0].a[2], M + 0x10);
        EXPECT_EQ(goals.calls()[0].a[3], M + 0x04);
        EXPECT_EQ(goals.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{0x8033C568, 0x8033C578, sx(-0x3333)}));
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], M + 0x02);
        // The angle returned by func_8028CE24 is the target of this turn, which makes the order of
        // the two calls matter.
        EXPECT_EQ(turn.calls()[0].a[1], sx(-1234));
        EXPECT_EQ(turn.calls()[0].a[2], 0x0444u);
        ASSERT_EQ(smooth.calls().size(), 2u);
        // The two points use separate factor pairs, the third and fourth words at 0x8033C73C here
        // and the first and second for the next call. The first factor of a pair is passed again
        // on the stack.
        EXPECT_EQ(smooth.calls()[0].a[0], 0x8033C6A4u);
        EXPECT_EQ(smooth.calls()[0].a[2], fb(0.3f));
        EXPECT_EQ(smooth.calls()[0].a[3], fb(0.4f));
        EXPECT_EQ(smooth.calls()[0].stack[0], fb(0.3f));
        EXPECT_EQ(smooth.calls()[1].a[0], 0x8033C698u);
        EXPECT_EQ(smooth.calls()[1].a[2], fb(0.1f));
        EXPECT_EQ(smooth.calls()[1].a[3], fb(0.2f));
        EXPECT_EQ(smooth.calls()[1].stack[0], fb(0.1f));
        ASSERT_EQ(ease.calls().size(), 4u);
        // All four smoothing factors are eased by 0.05, the first toward 0.8 and the other three
        // toward 0.3.
        const uint32_t eased[4][2] = {{0x8033C73C, fb(0.8f)}, {0x8033C740, fb(0.3f)}, {0x8033C744, fb(0.3f)},
                                      {0x8033C748, fb(0.3f)}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(ease.calls()[k].a[0], eased[k][0]);
            EXPECT_EQ(ease.calls()[k].a[1], eased[k][1]);
            EXPECT_EQ(ease.calls()[k].a[2], fb(0.05f));
        }
        EXPECT_EQ(h.rdram.word(0x8033C568), fb(10.0f));
        EXPECT_EQ(h.rdram.word(0x8033C57C), fb(-2.0f));
        EXPECT_EQ(h.rdram.half(0x8033C714), 0x0222u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C716)), -0x3333);
        EXPECT_EQ(h.rdram.word(0x8033C6BC), fb(4.0f));
        EXPECT_EQ(h.rdram.word(0x8033C6B0), fb(1.0f));
        EXPECT_EQ(h.rdram.half(0x8033C84A), c.mode_flags_after);
        ASSERT_EQ(add.calls().size(), c.no_guard ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(0x8033C718), fb(c.no_guard ? -0.5f : -1.0f));
        // The offset is used up when applied: the second point goes from -1.0 to -0.5 and the
        // stored offset is zeroed. When the byte at M + 0x30 is 0, the offset stays in place.
        EXPECT_EQ(h.rdram.word(0x8033C588), c.no_guard ? 0u : fb(0.5f));
        ASSERT_EQ(measure.calls().size(), 1u);
        EXPECT_EQ(measure.calls()[0].a, (std::array<uint32_t, 4>{0x8033C724, 0x8033C718, 0x8033C6E0, 0x8033C6E4}));
        EXPECT_EQ(measure.calls()[0].stack[0], 0x8033C6E6u);
        ASSERT_EQ(roll.calls().size(), 1u);
        EXPECT_EQ(roll.calls()[0].a[0], 0x8033C712u);
        ASSERT_EQ(follow_a.calls().size(), 1u);
        ASSERT_EQ(follow_b.calls().size(), 1u);
        ASSERT_EQ(follow_c.calls().size(), 1u);
        for (const auto* follow : {&follow_a.calls(), &follow_b.calls()}) {
            EXPECT_EQ((*follow)[0].a[0], 0x8033C724u);
            EXPECT_EQ((*follow)[0].a[1], 0x8033C718u);
        }
        EXPECT_EQ(follow_c.calls()[0].a[0], 0x8033C724u);
        EXPECT_EQ(follow_c.calls()[0].a[1], 0x8033C718u);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C712)), 5 + 30 - 400);
        // The request goes out only when P's first word changes to this value. The third row has
        // it in both places and expects no call.
        const bool asks = c.kind == 0x0188088A && c.last_kind != 0x0188088A;
        ASSERT_EQ(request.calls().size(), asks ? 1u : 0u);
        if (asks) {
            EXPECT_EQ(request.calls()[0].a[0], 8u);
        }
        const bool guard = c.mode != 6 && c.no_guard == 0;
        ASSERT_EQ(ground.calls().size(), guard ? 1u : 0u);
        if (guard) {
            EXPECT_EQ(ground.calls()[0].f12, 10.0f);
            // The ground is looked up from 20 above the first point, 122 + 20 = 142, not from the
            // point itself. The third float travels in a2 because only the first two go in f12 and
            // f14.
            EXPECT_EQ(ground.calls()[0].f14, 142.0f);
            EXPECT_EQ(ground.calls()[0].a[2], fb(30.0f));
        }
        EXPECT_EQ(h.rdram.word(0x8033C728), fb(c.first_y));
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80361180)), c.holding);
        // P's position is saved at 0x8033C5D4 only when the guard runs; otherwise the word keeps
        // its initial 0.
        EXPECT_EQ(h.rdram.word(0x8033C5D4), guard ? fb(7.0f) : 0u);
        ASSERT_EQ(bound.calls().size(), 1u);
        // The last two arguments are the same limit with both signs, 0x3E00 and -0x3E00.
        EXPECT_EQ(bound.calls()[0].a, (std::array<uint32_t, 4>{0x8033C724, 0x8033C718, 0x3E00, 0xFFFFC200}));
        EXPECT_EQ(h.rdram.byte(0x8033C6D4), c.mode);
        EXPECT_EQ(h.rdram.byte(0x8033C6D5), 9u);
    }
}

// With bit 0x8000 set, the frame builds no goals and looks up no ground, but the points are still
// bounded and the first two bytes of M are still copied. Those two bytes are the only range named,
// and the flags at 0x8033C84A lie outside it.
TEST(Group15_119, FrameStepHeldStillBounds) {
    Fake<fn::func_8028CE24> goals;
    Fake<fn::func_80381900> ground;
    Fake<fn::func_80289214> bound;
    Harness h;
    h.rdram.write(M, {4, 2});
    half(h, flags_at, static_cast<int16_t>(0x8000));
    half(h, 0x8033C84A, 0x4002);
    h.args({M}).call(func_80286420, {{0x8033C6D4, 2}});
    EXPECT_TRUE(goals.calls().empty());
    EXPECT_TRUE(ground.calls().empty());
    ASSERT_EQ(bound.calls().size(), 1u);
    EXPECT_EQ(bound.calls()[0].a, (std::array<uint32_t, 4>{0x8033C724, 0x8033C718, 0x3E00, 0xFFFFC200}));
    EXPECT_EQ(h.rdram.byte(0x8033C6D4), 4u);
    EXPECT_EQ(h.rdram.byte(0x8033C6D5), 2u);
}
