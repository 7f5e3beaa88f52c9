// Vector helpers, on/off requests, value and angle approach, random spread and the cubic spline.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Floats travel as raw bits, so an exact check through this helper tells 0.0 from -0.0 and catches
// a difference in the last bit that a tolerance would let through.
uint32_t fb(float v) { return f32_to_bits(v); }
// Keeps the low 16 bits and sign-extends them to a full register, the form these tests expect for
// 16-bit values: sx(-7) is 0xFFFFFFF9 and sx(0x8000) is 0xFFFF8000.
uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
// Four 16-bit flag words; steps and modes are neighbours, so a write wider than a half to one of
// them would change the other. In requests the cases use 0x0001 for the first state, 0x0004 for
// the second, and 0x0002 as the saved copy of bit 0x0002 of steps. In modes, bit 0x0001 selects
// the gradual approach.
constexpr uint32_t requests = 0x8033C684, events = 0x8033C68C, steps = 0x8033C848, modes = 0x8033C84A;
constexpr uint32_t V = 0x80200000;

} // namespace

// The same table drives two forms of the step: func_8028976C changes a half in memory and reports
// whether it is still short of the target, while func_8028984C takes the value in a register and
// returns the next one. A change to one form that the other lacks shows up here.
TEST(Group15_120, AngleSteps) {
    struct Case {
        int16_t current, target, step, next;
    };
    // The sign of the step does not matter, as the distance decides the direction: 100 to 0 by -30
    // gives 70. The distance wraps at 16 bits, so from 0x7FF0 to -0x7FF0 is 0x20 upward: a step of
    // 0x10 lands on -0x8000, and one of 0x40 would overshoot and stops at the target.
    const std::vector<Case> cases = {
        {0, 100, 30, 30},       {90, 100, 30, 100},         {100, 0, -30, 70},     {10, 0, 10, 0},
        {5, 5, 0, 5},           {0x7FF0, -0x7FF0, 0x10, -0x8000}, {0x7FF0, -0x7FF0, 0x40, -0x7FF0},
        {-0x7FF0, 0x7FF0, 0x10, 0x8000 - 0x10000}, {-50, -60, 9, -59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.current << " to " << c.target << " by " << c.step);
        Harness h;
        half(h, V, c.current);
        h.args({V, sx(c.target), sx(c.step)}).call(func_8028976C, {{V, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(V)), c.next);
        // The result is 1 while the value still differs from the target and 0 on arrival, also
        // when it started there, as with 5 to 5 by 0.
        EXPECT_EQ(gpr(h.ctx.get(), reg::v0), c.next != c.target ? 1u : 0u);
        Harness k;
        k.args({sx(c.current), sx(c.target), sx(c.step)}).call(func_8028984C);
        EXPECT_EQ(gpr(k.ctx.get(), reg::v0), sx(c.next));
    }
}

TEST(Group15_120, DividedApproachAndHalfTurn) {
    struct Div {
        int16_t current, target, divisor, result;
    };
    // The value moves by its distance divided by the divisor, truncated toward zero: 100 to 0 by 3
    // moves 33 and gives 67. A divisor of 0 goes straight to the target. The distance is a wrapped
    // 16-bit one, so 0x7000 to -0x7000 is 0x2000 upward and half of it ends at -0x8000. A negative
    // divisor moves away: 30 to 40 by -4 gives 28.
    for (const Div& c : std::vector<Div>{{100, 0, 1, 0}, {100, 0, 0, 0}, {100, 0, 3, 67}, {-100, 0, 3, -67},
                                         {0x7000, -0x7000, 2, -0x8000}, {30, 40, -4, 28}}) {
        SCOPED_TRACE(::testing::Message() << c.current << " " << c.target << " " << c.divisor);
        Harness h;
        h.args({sx(c.current), sx(c.target), sx(c.divisor)}).call(func_8028956C);
        EXPECT_EQ(gpr(h.ctx.get(), reg::v0), sx(c.result));
    }
    struct Turn {
        int16_t a, b, result;
    };
    // b comes back unchanged when it lies a quarter turn or more from a, and otherwise turned by
    // 0x8000. The two edges differ: a difference of 0x4000 is kept, but -0x4000 is turned and
    // gives 0x4000. The rows with a = 0x1000 show that the difference counts and not b alone.
    for (const Turn& c : std::vector<Turn>{{0, 0x4000, 0x4000}, {0, 0, -0x8000}, {0, 0x3FFF, -0x4001},
                                           {0, -0x4001, -0x4001}, {0, -0x4000, 0x4000}, {0x1000, 0x5000, 0x5000},
                                           {0x1000, 0x4FFF, 0x4FFF - 0x8000}}) {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b);
        Harness h;
        h.args({sx(c.a), sx(c.b)}).call(func_8028A080);
        EXPECT_EQ(gpr(h.ctx.get(), reg::v0), sx(c.result));
    }
}

TEST(Group15_120, VectorHelpers) {
    Harness h;
    h.rdram.write_words(V, {fb(1.5f), fb(-2.0f), fb(3.25f)});
    h.rdram.write_words(V + 0x20, {fb(0.5f), fb(2.0f), fb(-1.0f)});
    // Subtracts the second vector from the first in place. The components are exactly
    // representable, so the bits can be compared: 1.5 - 0.5 is 1.0 and 3.25 - (-1.0) is 4.25.
    h.args({V, V + 0x20}).call(func_80287DE8, {{V, 12}});
    EXPECT_EQ(h.rdram.word(V), fb(1.0f));
    EXPECT_EQ(h.rdram.word(V + 4), fb(-4.0f));
    EXPECT_EQ(h.rdram.word(V + 8), fb(4.25f));
    Harness k;
    // Three different patterns rather than one, so that a swapped or repeated word in the copy to
    // offset 0xA0 would be seen.
    k.rdram.write_words(V + 0x200, {0x11111111, 0x22222222, 0x33333333});
    k.args({V, V + 0x200}).call(func_80287E50, {{V + 0xA0, 12}});
    EXPECT_EQ(k.rdram.word(V + 0xA0), 0x11111111u);
    EXPECT_EQ(k.rdram.word(V + 0xA4), 0x22222222u);
    EXPECT_EQ(k.rdram.word(V + 0xA8), 0x33333333u);

    struct Eq {
        float x, y, z;
        uint32_t same;
    };
    // One differing component is enough for a 0. The -0.0 row must answer 1 against a stored 0.0,
    // which holds for a float comparison but would fail if the words were compared as bits.
    for (const Eq& c : std::vector<Eq>{{1.0f, 2.0f, 3.0f, 1}, {1.5f, 2.0f, 3.0f, 0}, {1.0f, 2.5f, 3.0f, 0},
                                       {1.0f, 2.0f, 3.5f, 0}, {-0.0f, 2.0f, 3.0f, 1}}) {
        Harness e;
        // The sign bit serves as the marker for the -0.0 row: there x is stored as 0.0, while the
        // other rows store 1.0, so that 1.5 really differs from memory.
        e.rdram.write_words(V, {fb(std::signbit(c.x) ? 0.0f : 1.0f), fb(2.0f), fb(3.0f)});
        e.args({V, fb(c.x), fb(c.y), fb(c.z)}).call(func_80289198);
        EXPECT_EQ(gpr(e.ctx.get(), reg::v0), c.same);
    }
}

// Both functions under test choose by bit 0x0001 of modes: with it set they hand their three
// arguments on to a gradual step, and without it they write the target themselves. The gradual
// steps are faked here, so the test covers the choice, the arguments and the result, not the
// arithmetic of the step.
TEST(Group15_120, ApproachOrSet) {
    struct Case {
        const char* name;
        uint16_t modes;
        float start, moved, target;  // moved: what func_802893F4 leaves
        float after;
        uint32_t v0;
        size_t smooth_calls;
    };
    // The result comes from comparing the value with the target after the step: 0.5 against 1.0
    // gives 1, and 1.0 against 1.0 gives 0. In the last row moved is 0.5 but must not appear, as
    // the fake is not called.
    const std::vector<Case> cases = {
        {"smooth, still moving", 0x0001, 0.0f, 0.5f, 1.0f, 0.5f, 1, 1},
        {"smooth, arrived", 0x0003, 0.0f, 1.0f, 1.0f, 1.0f, 0, 1},
        {"set at once", 0x0002, 0.0f, 0.5f, 1.0f, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802893F4> smooth([&](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a0), c.moved);
        });
        Harness h;
        h.rdram.write_words(V, {fb(c.start)});
        half(h, modes, static_cast<int16_t>(c.modes));
        h.args({V, fb(c.target), fb(0.25f)}).call(func_8028935C, {{V, 4}});
        EXPECT_EQ(h.rdram.word(V), fb(c.after));
        EXPECT_EQ(gpr(h.ctx.get(), reg::v0), c.v0);
        ASSERT_EQ(smooth.calls().size(), c.smooth_calls);
        if (c.smooth_calls) {
            EXPECT_EQ(smooth.calls()[0].a[0], V);
            EXPECT_EQ(smooth.calls()[0].a[1], fb(c.target));
            EXPECT_EQ(smooth.calls()[0].a[2], fb(0.25f));
        }
    }
    struct Angle {
        const char* name;
        uint16_t modes;
        int16_t moved, target, after;
        uint32_t v0;
        size_t step_calls;
    };
    for (const Angle& c : std::vector<Angle>{{"smooth, moving", 0x0001, 40, 100, 40, 1, 1},
                                             {"smooth, arrived", 0x0001, 100, 100, 100, 0, 1},
                                             {"set at once", 0x0004, 40, -100, -100, 0, 0}}) {
        SCOPED_TRACE(c.name);
        // Leaves the chosen angle in memory but sets no result, so the caller's v0 has to agree
        // with the angle it finds there.
        Fake<fn::func_8028976C> step([&](uint8_t* rdram, velkor_context* ctx) {
            sh(rdram, gpr(ctx, reg::a0), static_cast<uint16_t>(c.moved));
        });
        Harness h;
        half(h, V, 10);
        half(h, modes, static_cast<int16_t>(c.modes));
        h.args({V, sx(c.target), 30}).call(func_8028993C, {{V, 2}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(V)), c.after);
        EXPECT_EQ(gpr(h.ctx.get(), reg::v0), c.v0);
        ASSERT_EQ(step.calls().size(), c.step_calls);
        if (c.step_calls) {
            EXPECT_EQ(step.calls()[0].a[0], V);
            EXPECT_EQ(step.calls()[0].a[1], sx(c.target));
            EXPECT_EQ(step.calls()[0].a[2], 30u);
        }
    }
}

TEST(Group15_120, RandomSpread) {
    // One draw per component, in the order x, y, z. The result is the spread times (draw - 0.5),
    // truncated toward zero: 100 with 0.25 gives -25, and -7 with 0.75 gives -1.75, stored as -1.
    // Halving -7 as an integer would give -2 instead.
    std::vector<float> draws = {0.25f, 0.75f, 0.0f};
    size_t next = 0;
    Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) {
        // The modulo keeps a surplus draw inside the vector, so that it is reported by the count
        // below instead of reading past the end.
        set_fpr_bits(ctx, 0, f32_to_bits(draws[next++ % 3]));
    });
    Harness h;
    h.args({V, 100, sx(-7), 3}).call(func_80289C00, {{V, 6}});
    ASSERT_EQ(random.calls().size(), 3u);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(V)), -25);
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(V + 2)), -1);  // -1.75
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(V + 4)), -1);  // -1.5
}

// Request 1 turns a state on, 2 turns it off, and the other values tried, 0 and 5, just ask. The
// answer is the state afterwards, 1 for on and 2 for off. Events are raised on a change and not
// when the state already fits.
TEST(Group15_120, Requests) {
    struct Case {
        const char* name;
        bool second;  // func_80288624, else func_80288718
        uint32_t request;
        uint16_t req, step;
        uint16_t req_after, events_after, step_after;
        uint32_t v0;
    };
    // Turning the first state on moves bit 0x0002 of steps into requests: steps 0x0103 becomes
    // 0x0101 and requests becomes 0x0003. Turning it off puts the saved bit back, clearing it in
    // steps if none was saved. Turning the second off also turns the first off, so requests 0x0007
    // ends at 0, both off events are raised (0x0010 + 0x0004 = 0x0014) and the saved bit returns
    // to steps.
    const std::vector<Case> cases = {
        {"first on saves the step bit", false, 1, 0x0000, 0x0102, 0x0003, 0x0002, 0x0100, 1},
        {"first on moves only the step bit 0x0002", false, 1, 0x0000, 0x0103, 0x0003, 0x0002, 0x0101, 1},
        {"first on without the step bit", false, 1, 0x0000, 0x0100, 0x0001, 0x0002, 0x0100, 1},
        {"first on when on", false, 1, 0x0001, 0x0002, 0x0001, 0x0000, 0x0002, 1},
        {"first off restores the bit", false, 2, 0x0003, 0x0100, 0x0000, 0x0004, 0x0102, 2},
        {"first off clears the bit", false, 2, 0x0001, 0x0102, 0x0000, 0x0004, 0x0100, 2},
        {"first off when off", false, 2, 0x0002, 0x0000, 0x0002, 0x0000, 0x0000, 2},
        {"first query", false, 0, 0x0001, 0x0002, 0x0001, 0x0000, 0x0002, 1},
        {"second on", true, 1, 0x0000, 0x0000, 0x0004, 0x0008, 0x0000, 1},
        {"second off turns the first off", true, 2, 0x0007, 0x0000, 0x0000, 0x0014, 0x0002, 2},
        {"second off when off", true, 2, 0x0001, 0x0000, 0x0001, 0x0000, 0x0000, 2},
        {"second query", true, 5, 0x0004, 0x0000, 0x0004, 0x0000, 0x0000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        half(h, requests, static_cast<int16_t>(c.req));
        half(h, steps, static_cast<int16_t>(c.step));
        h.args({c.request}).call(c.second ? func_80288624 : func_80288718, {{requests, 2}, {events, 2}, {steps, 2}});
        EXPECT_EQ(h.rdram.half(requests), c.req_after);
        EXPECT_EQ(h.rdram.half(events), c.events_after);
        EXPECT_EQ(h.rdram.half(steps), c.step_after);
        EXPECT_EQ(gpr(h.ctx.get(), reg::v0), c.v0);
    }
}

// Checks how the answers of the two request functions become one word of bits, which is both
// returned and passed to func_802E3B1C.
TEST(Group15_120, RequestBits) {
    struct Case {
        const char* name;
        uint8_t fixed;   // M+0x30
        uint16_t shown;  // the record's +0x10
        uint32_t second, first;
        uint16_t step;
        uint32_t r;
        size_t second_calls, first_calls;
    };
    // Bit 0x0010 of the record decides whether the second state is asked at all; if it is off, the
    // first is not asked. An off answer gives 0x02 for the first and 0x04 for the second. Step bit
    // 0x0002 adds 0x08 and 0x2000 adds 0x10, so first off with 0x0002 gives 0x0A. The fixed row
    // gives 0x1C without asking either.
    const std::vector<Case> cases = {
        {"fixed point", 1, 0x0010, 2, 1, 0x2002, 0x1C, 0, 0},
        {"no flag, first on", 0, 0x00EF, 2, 1, 0, 0x01, 0, 1},
        {"no flag, first off", 0, 0x0000, 1, 2, 0x0002, 0x0A, 0, 1},
        {"flag, second on asks the first", 0, 0x0010, 1, 1, 0, 0x01, 1, 1},
        {"flag, second off", 0, 0x0010, 2, 1, 0x2000, 0x14, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80288624> second(gives(c.second));
        Fake<fn::func_80288718> first(gives(c.first));
        Fake<fn::func_802E3B1C> show;
        Harness h;
        h.rdram.write(V + 0x30, {c.fixed});
        // The half is reached through a pointer, so the record can lie anywhere; its offset 0x10
        // is V + 0x110 here.
        h.rdram.write_words(0x8032D5E4, {V + 0x100});
        half(h, V + 0x110, static_cast<int16_t>(c.shown));
        half(h, steps, static_cast<int16_t>(c.step));
        h.args({V}).call(func_80288E68);
        EXPECT_EQ(gpr(h.ctx.get(), reg::v0), c.r);
        ASSERT_EQ(second.calls().size(), c.second_calls);
        ASSERT_EQ(first.calls().size(), c.first_calls);
        if (c.second_calls) {
            // The argument must be 0, a pure query: with 1 or 2, building the display word would
            // itself change the state.
            EXPECT_EQ(second.calls()[0].a[0], 0u);
        }
        if (c.first_calls) {
            EXPECT_EQ(first.calls()[0].a[0], 0u);
        }
        ASSERT_EQ(show.calls().size(), 1u);
        EXPECT_EQ(show.calls()[0].a[0], c.r);
    }
}

TEST(Group15_120, SplineAgainstDoubleReference) {
    // Double copies of the four constants that the function reads from memory, planted below as
    // floats.
    const double K[4] = {0.6666667, 0.1666667, 0.5, 0.5};
    const float pts[4][3] = {{0.0f, 10.0f, -4.0f}, {100.0f, 30.0f, 8.0f}, {250.0f, -20.0f, 60.0f},
                             {300.0f, 5.0f, 120.0f}};
    // 0.0 and 1.0 are the ends of the curve segment, and 1.5 must give the same as 1.0 because the
    // parameter is capped there.
    for (const float t_in : {0.0f, 0.3f, 0.75f, 1.0f, 1.5f}) {
        SCOPED_TRACE(t_in);
        std::vector<std::pair<float, float>> angles;
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) {
            set_fpr_bits(ctx, 0, f32_to_bits(std::sqrt(bits_to_f32(get_fpr_bits(ctx, 12)))));
        });
        Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) {
            angles.push_back({bits_to_f32(get_fpr_bits(ctx, 12)), bits_to_f32(get_fpr_bits(ctx, 14))});
            // The two calls return different angles, so that the stores below show which result
            // goes to which address.
            set_gpr(ctx, reg::v0, angles.size() == 1 ? sx(-0x1234) : 0x2345u);
        });
        Harness h;
        h.rdram.write_words(0x803372F4, {fb(static_cast<float>(K[0])), fb(static_cast<float>(K[1])),
                                         fb(static_cast<float>(K[2])), fb(static_cast<float>(K[3]))});
        for (uint32_t i = 0; i < 4; ++i) {
            h.rdram.write_words(V + 0x10 * i, {fb(pts[i][0]), fb(pts[i][1]), fb(pts[i][2])});
        }
        // The first argument is a float in f12 and uses up the place of a0, hence the 0 in that
        // position. The output and two points follow in a1 to a3, and the third and fourth point
        // go on the stack from sp + 0x10.
        const uint32_t sp = gpr(h.ctx.get(), reg::sp);
        h.rdram.write_words(sp + 0x10, {V + 0x20, V + 0x30});
        h.float_args(t_in).args({0, V + 0x100, V, V + 0x10});
        h.call(func_80287EA0, {{V + 0x100, 12}, {0x8033C622, 4}});
        const double t = std::min(1.0, static_cast<double>(t_in));
        // Weights of the four points, adding up to one. At t = 0 they are 1/6, 2/3, 1/6 and 0,
        // which puts x at 66.67 + 41.67, about 108.33: the curve passes near the second point, not
        // through it.
        const double w[4] = {std::pow(1 - t, 3) / 6, t * t * t / 2 - t * t + K[0],
                             -t * t * t / 2 + t * t / 2 + t / 2 + K[1], t * t * t / 6};
        const double v[4] = {-t * t / 2 + t - K[2], 1.5 * t * t - 2 * t - 0.5, -1.5 * t * t + t + 1, t * t / 2 - K[3]};
        double d[3];
        for (uint32_t i = 0; i < 3; ++i) {
            double o = 0;
            d[i] = 0;
            for (int k = 0; k < 4; ++k) {
                o += w[k] * pts[k][i];
                d[i] += v[k] * pts[k][i];
            }
            // The tolerance grows with the size of the coordinate, since the function works in
            // single precision and the reference in double.
            EXPECT_NEAR(bits_to_f32(h.rdram.word(V + 0x100 + 4 * i)), o, 1e-3 * (1 + std::fabs(o)));
        }
        ASSERT_EQ(angles.size(), 2u);
        // The first angle is taken from the horizontal length and the y part of the direction, the
        // second from its z and x parts, in this order of arguments.
        EXPECT_NEAR(angles[0].first, std::sqrt(d[0] * d[0] + d[2] * d[2]), 1e-2);
        EXPECT_NEAR(angles[0].second, d[1], 1e-2);
        EXPECT_NEAR(angles[1].first, d[2], 1e-2);
        EXPECT_NEAR(angles[1].second, d[0], 1e-2);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033C622)), -0x1234);
        EXPECT_EQ(h.rdram.half(0x8033C624), 0x2345u);
    }
}

// Values whose last bit tells the single-precision sums in the written order from double or reordered sums.
TEST(Group15_120, SplineInSingleInTheWrittenOrder) {
    const float pts[4][3] = {{0.0f, 10.0f, -4.0f}, {100.0f, 30.0f, 8.0f}, {250.0f, -20.0f, 60.0f},
                             {300.0f, 5.0f, 120.0f}};
    // The expected bits of the point and of the direction. The direction is not stored by the
    // function, so the test sees it through the arguments of the root and angle calls.
    struct Case {
        float t;
        std::array<uint32_t, 3> out, d;
    };
    const Case cases[] = {
        {0.3f, {0x4313688A, 0x41355F92, 0x41CF61A1}, {0x42690000, 0xC263E667, 0x4108F5BC}},
        {0.75f, {0x434D9956, 0xC01A2AA8, 0x423EAAAB}, {0x42354000, 0xC258E000, 0x41980000}},
        // t3 / 2 - t2 + k1 and -t2 / 2 + t - k3 left to right; regrouped on the right the point's x
        // is 0x42F2600F and the direction's y 0xC243525B.
        {0.101f, {0x42F2600E, 0x4183E3BB, 0x4190C70D}, {0x425923C0, 0xC243525C, 0x3FF03A60}},
        // -t3 / 2 + t2 / 2 + t / 2 + k2 left to right; t2 / 2 + t / 2 first gives the point 0x434F400F
        {0.7637746334075928f, {0x434F4010, 0xC0317B5D, 0x424197C9}, {0x4231BFD7, 0xC256AF57, 0x4199BD25}},
        // -1.5 t2 + t + 1 left to right; t + 1 first gives the direction's x 0x421A0B2B
        {0.8474337458610535f, {0x4359006E, 0xC099C9BC, 0x42539B51}, {0x421A0B27, 0xC247050C, 0x41A341A1}},
        // u · u · u / 6 left to right; u / 6 first gives the point's y 0x4189E3F7
        {0.064f, {0x42E8DBC0, 0x4189E3F6, 0x41865C8D}, {0x42539238, 0xC23ABB6F, 0x3EFD2A00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        std::vector<uint32_t> roots;
        // Returns a fixed 77.0 instead of a real root, which makes the first angle argument known
        // exactly and keeps the rounding of a square root out of the test.
        Fake<fn::func_80323A50> root([&](uint8_t*, velkor_context* ctx) {
            roots.push_back(get_fpr_bits(ctx, 12));
            set_fpr_bits(ctx, 0, fb(77.0f));
        });
        std::vector<std::pair<uint32_t, uint32_t>> angles;
        Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) {
            angles.push_back({get_fpr_bits(ctx, 12), get_fpr_bits(ctx, 14)});
            set_gpr(ctx, reg::v0, 0);
        });
        Harness h;
        h.rdram.write_words(0x803372F4, {fb(0.6666667f), fb(0.1666667f), fb(0.5f), fb(0.5f)});
        for (uint32_t i = 0; i < 4; ++i) {
            h.rdram.write_words(V + 0x10 * i, {fb(pts[i][0]), fb(pts[i][1]), fb(pts[i][2])});
        }
        const uint32_t sp = gpr(h.ctx.get(), reg::sp);
        h.rdram.write_words(sp + 0x10, {V + 0x20, V + 0x30});
        h.float_args(c.t).args({0, V + 0x100, V, V + 0x10});
        h.call(func_80287EA0, {{V + 0x100, 12}, {0x8033C622, 4}});
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(h.rdram.word(V + 0x100 + 4 * i), c.out[i]) << i;
        }
        const float dx = bits_to_f32(c.d[0]), dz = bits_to_f32(c.d[2]);
        ASSERT_EQ(roots.size(), 1u);
        // The sum of squares is formed in float from the expected parts, x first, so it must match
        // the function's argument to the last bit.
        EXPECT_EQ(roots[0], fb(dx * dx + dz * dz));
        ASSERT_EQ(angles.size(), 2u);
        EXPECT_EQ(angles[0], (std::pair<uint32_t, uint32_t>{fb(77.0f), c.d[1]}));
        EXPECT_EQ(angles[1], (std::pair<uint32_t, uint32_t>{c.d[2], c.d[0]}));
    }
}
