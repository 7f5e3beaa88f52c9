// Path interpolation, approach functions and vector math.
#include "follow_fakes.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

namespace {

constexpr uint32_t path = 0x80320000;
constexpr uint32_t out = 0x80320100;
constexpr uint32_t index_at = 0x80320200;
constexpr uint32_t progress_at = 0x80320204;

// One path entry takes 8 bytes: marker, divisor, then three s16 coordinates. A marker of -1 ends
// the path, and a divisor of 4 stands for a progress step of 1/4.
struct Point {
    int8_t marker;
    uint8_t divisor;
    int16_t x, y, z;
};

// Entries are written field by field through the harness rather than copied as a host struct,
// which keeps their layout independent of the host's byte order and padding.
void plant_path(Harness& h, std::initializer_list<Point> points) {
    uint32_t at = path;
    for (const Point& pt : points) {
        h.rdram.write(at, {static_cast<uint8_t>(pt.marker), pt.divisor});
        h.rdram.plant_table<int16_t>(at + 2, {pt.x, pt.y, pt.z});
        at += 8;
    }
}

} // namespace

// The step blends the reciprocals of the divisors at index + 1 and index + 2 by the current
// progress. In the second row 0.75 * (0.5 - 0.25) + 0.25 is 0.4375, so progress reaches 1.1875;
// the index moves on and 0.1875 is carried over. In the third row the index would become 2, whose
// third successor is the end marker, so index and progress return to 0 and v0 is 1.
TEST(Group13_131, PathStep) {
    struct Case {
        int16_t index;
        float progress;
        std::vector<uint8_t> divisors; // of points 0..4; point 5 ends the path
        float t;                       // what the curve routine is given
        int16_t first_point;           // the x of Q0
        int16_t index_after;
        float progress_after;
        uint32_t v0;
    };
    const Case cases[] = {
        {0, 0.5f, {0, 4, 2, 8, 0}, 0.5f, 0, 0, 0.875f, 0},        // step 0.5 * (0.5 - 0.25) + 0.25
        {0, 0.75f, {0, 4, 2, 8, 0}, 0.75f, 0, 1, 0.1875f, 0},      // passes 1.0
        {1, 0.5f, {0, 4, 2, 2, 0}, 0.5f, 100, 0, 0.0f, 1},         // exactly 1.0; the end is three ahead
        {-1, 0.5f, {0, 4, 2, 8, 0}, 0.0f, 0, -1, 0.625f, 0},       // clamped for the curve only
        {0, 0.25f, {0, 0, 0, 8, 0}, 0.25f, 0, 0, 0.25f, 0},        // no divisors: no step
    };
    for (const Case& c : cases) {
        // The four points lie in the caller's stack frame, so they have to be checked inside the
        // fake, while that frame is still in use. x, y and z differ in sign or size, so a mixed-up
        // coordinate fails.
        Fake<fn::func_80287EA0> curve([&](uint8_t* rdram, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a1), out);
            // The four points on the stack, converted from the path's s16.
            const uint32_t q[4] = {gpr(ctx, reg::a2), gpr(ctx, reg::a3), stack_arg(rdram, ctx, 0), stack_arg(rdram, ctx, 1)};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(lwc1(rdram, q[i]), static_cast<float>(c.first_point + 100 * i));
                EXPECT_EQ(lwc1(rdram, q[i] + 4), static_cast<float>(-(c.first_point + 100 * i)));
                EXPECT_EQ(lwc1(rdram, q[i] + 8), 7.0f);
            }
        });
        Harness h;
        plant_path(h, {{0, c.divisors[0], 0, 0, 7}, {0, c.divisors[1], 100, -100, 7}, {0, c.divisors[2], 200, -200, 7},
                       {0, c.divisors[3], 300, -300, 7}, {0, c.divisors[4], 400, -400, 7}, {-1, 0, 500, -500, 7}});
        write_s16(h, index_at, c.index);
        h.rdram.write_f32(progress_at, c.progress);
        // Index and progress lie four bytes apart, so one 8-byte range covers both.
        h.args({out, path, index_at, progress_at}).sets({reg::v0}).call(func_802882E4, {{index_at, 8}});
        ASSERT_EQ(curve.calls().size(), 1u) << c.index << " " << c.progress;
        EXPECT_EQ(curve.calls()[0].f12, c.t);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(index_at)), c.index_after);
        EXPECT_EQ(h.rdram.f32(progress_at), c.progress_after);
        EXPECT_EQ(h.v0(), c.v0);
    }
    // Two entries before the end marker: the end is met at once.
    for (int16_t index : {3, 4}) {
        Fake<fn::func_80287EA0> curve;
        Harness h;
        plant_path(h, {{0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {-1, 0, 0, 0, 0}});
        write_s16(h, index_at, index);
        h.rdram.write_f32(progress_at, 0.5f);
        h.args({out, path, index_at, progress_at}).sets({reg::v0}).call(func_802882E4);
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_TRUE(curve.calls().empty());
    }
}

// The low four bits form two opposing pairs, 0x1 with 0x2 and 0x4 with 0x8. Setting one bit clears
// its partner, so 0x8 with 0x4 set gives 0x4; asking for both at once changes nothing, so 0x1 with
// 0x3 stays 0x1. The keep mask acts on these four bits alone, which is why 0x1F0 survives a mask
// of 0xF, and the result is cut to 16 bits: 0x12345 becomes 0x2345.
TEST(Group13_131, DirectionBits) {
    struct Case {
        uint32_t state, set, keep, result;
    };
    const Case cases[] = {
        {0x1F0, 0x2, 0xF, 0x1F2}, {0x3, 0x0, 0xF, 0x3},  {0x3, 0x0, 0x0, 0x0},       {0x1, 0x3, 0xF, 0x1},
        {0x4, 0xC, 0x7, 0x4},     {0x8, 0x4, 0xF, 0x4},  {0x12345, 0x10, 0x1F, 0x2345}, {0xA, 0x1, 0xD, 0x9},
        {0x0, 0x8, 0xF, 0x8},     {0x6, 0x0, 0xB, 0x2},
    };
    for (const Case& c : cases) {
        Harness h;
        h.args({c.state, c.set, c.keep}).sets({reg::v0}).call(func_80288CE4);
        EXPECT_EQ(h.v0(), c.result) << std::hex << c.state << " " << c.set << " " << c.keep;
    }
}

// A factor of 1 or more lands on the target instead of overshooting it, so 3.0 takes 10 to 20, not
// 40. v0 is 1 while the value is still on its way and 0 once it equals the target, including when
// it started there.
TEST(Group13_131, ExponentialApproach) {
    constexpr uint32_t at = 0x80320000;
    struct Case {
        float value, target, factor, after;
        uint32_t v0;
    };
    const Case cases[] = {
        {10, 20, 3.0f, 20, 0},
        {10, 20, 1.0f, 20, 0},
        {10, 20, 0.5f, 15, 1},
        {0.1f, 0.7f, 0.3f, 0.1f + 0.3f * (0.7f - 0.1f), 1},
        {5, 5, 0.5f, 5, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f32(at, c.value);
        // The first argument is an address, so by the calling convention the two floats travel as
        // raw bits in a1 and a2.
        h.args({at, f32_to_bits(c.target), f32_to_bits(c.factor)}).sets({reg::v0}).call(func_802893F4, {{at, 4}});
        EXPECT_EQ(h.rdram.f32(at), c.after) << c.value << " " << c.factor;
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), f32_to_bits(c.target));
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 8), f32_to_bits(c.factor));
    }
}

TEST(Group13_131, LinearAndBoundedApproach) {
    // The third row has t above 1 and gives 1.5 * 10 - 5 = 10, past b, so the interpolation itself
    // does not clamp.
    for (auto [a, b, t] : {std::tuple{1.0f, 3.0f, 0.25f}, {0.1f, 0.7f, 0.3f}, {-5.0f, 5.0f, 1.5f}}) {
        Harness h;
        h.float_args(a, b).args({0, 0, f32_to_bits(t)}).sets_float({0, 12}).call(func_80289488);
        // Bits are compared because an algebraically equal form, such as a * (1 - t) + b * t, may
        // round differently.
        EXPECT_EQ(f32_to_bits(h.f0()), f32_to_bits(t * (b - a) + a));
        EXPECT_EQ(get_f32(h.ctx.get(), 12), h.f0());
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 8), f32_to_bits(t));
    }
    struct Case {
        float value, target, step, result;
    };
    // The sign of the step is ignored and its direction comes from the target: 20 towards 10 with
    // 3 or -3 gives 17. A step that would pass the target stops on it, as 10 towards 20 with 15
    // gives 20.
    const Case cases[] = {{10, 20, 3, 13}, {10, 20, -3, 13}, {10, 20, 10, 20}, {10, 20, 15, 20},
                          {20, 10, 3, 17}, {20, 10, -3, 17}, {20, 10, 30, 10}, {7, 7, 2, 7}};
    for (const Case& c : cases) {
        Harness h;
        h.float_args(c.value, c.target).args({0, 0, f32_to_bits(c.step)}).sets_float({0, 12}).call(func_80289B0C);
        EXPECT_EQ(h.f0(), c.result) << c.value << " " << c.target << " " << c.step;
        EXPECT_EQ(get_f32(h.ctx.get(), 12), c.result);
        EXPECT_EQ(h.rdram.f32(gvda::testing::stack_top + 8), std::fabs(c.step));
    }
}

TEST(Group13_131, BoxClamp) {
    constexpr uint32_t pt = 0x80320000, from = 0x80320100;
    struct Case {
        float x, z, x_after, z_after;
    };
    // Box x in [-100, 100], z in [-0.0, 50]; an upper bound equal to the point is stored
    // (shown by its sign), so is a lower one.
    const Case cases[] = {{150, 10, 100, 10}, {-150, 10, -100, 10}, {0, 60, 0, 50}, {0, -5, 0, -0.0f},
                          {0, 0.0f, 0, -0.0f}, {20, 30, 20, 30}};
    for (const Case& c : cases) {
        Fake<fn::func_8028AAD8> yaw([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x00019000); });
        Follow h;
        h.point(pt, c.x, 8, c.z);
        // The bounds come upper before lower, x in a2 and a3 and z on the stack; swapping a pair
        // would push every point to the wrong side.
        h.args({pt, from, f32_to_bits(100.0f), f32_to_bits(-100.0f)})
            .stack_args({f32_to_bits(50.0f), f32_to_bits(-0.0f)})
            .sets({reg::v0})
            .call(func_80289F88, {{pt, 12}});
        // Bits are compared because 0.0f == -0.0f holds, so an ordinary float comparison could not
        // tell whether an equal bound was stored.
        EXPECT_EQ(f32_to_bits(h.rdram.f32(pt)), f32_to_bits(c.x_after)) << c.x << " " << c.z;
        EXPECT_EQ(f32_to_bits(h.rdram.f32(pt + 8)), f32_to_bits(c.z_after));
        EXPECT_EQ(h.rdram.f32(pt + 4), 8.0f);
        ASSERT_EQ(yaw.calls().size(), 1u);
        EXPECT_EQ(yaw.calls()[0].a[0], from);
        EXPECT_EQ(yaw.calls()[0].a[1], pt);
        // Only the low half of the angle is returned, sign-extended: 0x00019000 becomes
        // 0xFFFF9000.
        EXPECT_EQ(h.v0(), 0xFFFF9000u);
    }
    // The upper x bound equal to the point.
    Fake<fn::func_8028AAD8> yaw(zero);
    Follow h;
    h.point(pt, 0.0f, 0, 0);
    h.args({pt, from, f32_to_bits(-0.0f), f32_to_bits(-100.0f)}).stack_args({f32_to_bits(50.0f), f32_to_bits(-50.0f)});
    h.call(func_80289F88, {{pt, 12}});
    EXPECT_EQ(h.rdram.word(pt), 0x80000000u);
}

TEST(Group13_131, PitchAndDistance) {
    constexpr uint32_t a = 0x80320000, b = 0x80320010;
    Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
    Fake<fn::func_8037A9A8> atan([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x0001C000); });
    Harness h;
    h.rdram.plant_table<float>(a, {1.0f, 2.0f, 3.0f});
    h.rdram.plant_table<float>(b, {4.0f, 6.0f, 15.0f});
    h.args({a, b}).sets({reg::v0}).call(func_8028AA28);
    ASSERT_EQ(root.calls().size(), 1u);
    EXPECT_EQ(root.calls()[0].f12, 153.0f); // 12^2 + 3^2
    ASSERT_EQ(atan.calls().size(), 1u);
    // The differences are (3, 4, 12). The horizontal length, the root of 153, goes in f12 and the
    // height difference 4 in f14; y must stay out of the sum under the root.
    EXPECT_EQ(atan.calls()[0].f12, std::sqrt(153.0f));
    EXPECT_EQ(atan.calls()[0].f14, 4.0f);
    EXPECT_EQ(h.v0(), 0xFFFFC000u);

    // dz^2 + (dy^2 + dx^2), in that order: 1e8 + (2.25 + 4) rounds up to 1e8 + 8, any other
    // order gives 1e8.
    // Differences (2, 1.5, 1e4) from points where any coordinate read as 0 moves the sum off 1e8 + 8.
    h.rdram.plant_table<float>(a, {4.0f, 3.0f, 1.0f});
    h.rdram.plant_table<float>(b, {6.0f, 4.5f, 1.0e4f + 1.0f});
    // Floats near 1e8 are 8 apart. Adding 6.25 at once rounds up, while adding 4 alone is a tie
    // that falls back to 1e8 and 2.25 alone is too small to count.
    h.args({a, b}).sets_float({0}).call(func_8028AC28);
    ASSERT_EQ(root.calls().size(), 2u);
    EXPECT_EQ(root.calls()[1].f12, 100000008.0f);
    EXPECT_EQ(h.f0(), std::sqrt(root.calls()[1].f12));
}

TEST(Group13_131, RotationAboutX) {
    constexpr uint32_t o = 0x80320000, in = 0x80320010;
    Vectors vectors;
    Harness h;
    // The tables are indexed by the angle's low half shifted right by 4, so 0x2340 picks entry
    // 0x234. The 0xFFFF in the argument's upper half must be dropped, or the lookup would land
    // elsewhere.
    h.rdram.write_f32(0x80386000 + 4 * (0x2340 >> 4), 0.6f);
    h.rdram.write_f32(0x80387000 + 4 * (0x2340 >> 4), 0.8f);
    h.rdram.plant_table<float>(in, {3.0f, 5.0f, 10.0f});
    h.args({o, in, 0xFFFF2340}).call(func_8028AE1C, {{o, 12}});
    EXPECT_EQ(h.rdram.f32(o), 3.0f);
    EXPECT_EQ(h.rdram.f32(o + 4), 0.6f * 10.0f + 5.0f * 0.8f);
    // With y = 5 and z = 10 the new y is 6 + 4 = 10 and the new z is -(8 - 3) = -5; the sign of z
    // is flipped as well as turned.
    EXPECT_EQ(h.rdram.f32(o + 8), -(0.8f * 10.0f - 5.0f * 0.6f));
    ASSERT_EQ(vectors.copy.calls().size(), 1u);
    EXPECT_EQ(vectors.copy.calls()[0].a[1], in);
}

// A request must be strictly greater than the stored magnitude, so 100 against 100 is refused and
// the earlier one keeps its other two values. The comparison is signed: -5 read as unsigned would
// be 65531 and would win. The second argument goes to 0x8033C6F4 and the third to 0x8033C6F2,
// opposite to their memory order.
TEST(Group13_131, StrongestShakeRequestWins) {
    for (auto [magnitude, taken] : {std::pair<int16_t, bool>{101, true}, {100, false}, {-5, false}}) {
        Harness h;
        h.rdram.plant_table<int16_t>(0x8033C6EA, {100});
        h.rdram.plant_table<int16_t>(0x8033C6F2, {11, 12});
        h.args({static_cast<uint32_t>(magnitude), 0xFFFF0007, 0x12348001}).call(func_8028AEF0, {{0x8033C6EA, 12}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C6EA)), taken ? magnitude : 100);
        EXPECT_EQ(h.rdram.half(0x8033C6F4), taken ? 7u : 12u);
        EXPECT_EQ(h.rdram.half(0x8033C6F2), taken ? 0x8001u : 11u);
    }
}
