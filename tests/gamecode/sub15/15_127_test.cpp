// Anchor-following orbit of the mode record and its sequence scripts.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <algorithm>
#include <map>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Registers and memory words are compared as raw bits, so floats go through fb first. A match must
// then be exact, with no tolerance for rounding.
uint32_t fb(float v) { return f32_to_bits(v); }
// Cuts the value to 16 bits and sign-extends it, the form a signed half takes in a 32-bit
// register. For example, -0x400 becomes 0xFFFFFC00, while 0x1800 stays as it is.
uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
// The records lie 0x1000 bytes apart, so the offsets used below can't run into a neighbour. The
// code under test reaches P, Q and R through pointer words, which a test must store before the
// call; M is passed in a0.
constexpr uint32_t M = 0x80203000, P = 0x80202000, R = 0x80204000, Q = 0x80205000;
constexpr uint32_t flags = 0x8033C84A, counter = 0x8033CA5C, orbit = 0x8033CA64, anchor = 0x8033CAD0;
using Words = std::array<uint32_t, 4>;
// The bit pattern of -1, which several script pieces carry in a3.
constexpr uint32_t none = 0xFFFFFFFF;

// Stores the pointer to P and fills its first words: the state, then x, y and z at P + 4, P + 8
// and P + 0xC. A test that needs another half at P + 0x12 must write it after this call, or 0x1234
// replaces it.
void subject(Harness& h, uint32_t state) {
    h.rdram.write_words(0x8032DF60, {P});
    h.rdram.write_words(P, {state, fb(10.0f), fb(20.5f), fb(-30.0f)});
    half(h, P + 0x12, 0x1234);
}

// Keeps a0 to a3 of each call in call order, so one comparison checks the number of calls, their
// order and their register arguments.
std::vector<Words> firsts(const gvda::testing::CallList& calls) {
    std::vector<Words> out;
    for (const auto& c : calls) {
        out.push_back(c.a);
    }
    return out;
}

// One canned answer of func_8037A69C. The angles are signed halves, so a full turn is 0x10000 and
// sums wrap.
struct Polar {
    float d;
    int16_t pitch, yaw;
};

// func_802893F4 and func_802894B4, as their callers use them.
void ease_f32(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    float f = bits_to_f32(gpr(ctx, reg::a2));
    // A fraction above 1 is cut to 1, so the value stops at its target and can't overshoot. Below
    // that it covers part of the gap: 9000 toward 400 by 0.05 gives 8570.
    f = f > 1.0f ? 1.0f : f;
    const float v = lwc1(rdram, at);
    swc1(rdram, at, v + (bits_to_f32(gpr(ctx, reg::a1)) - v) * f);
    set_gpr(ctx, reg::v0, 1);
}
void ease_s16(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    // The target is read as a signed half, but the divisor uses the whole signed register.
    const int32_t v = lh(rdram, at), target = static_cast<int16_t>(gpr(ctx, reg::a1)), div = gpr_s(ctx, reg::a2);
    // A zero divisor jumps straight to the target, which also avoids dividing by zero. The gap
    // isn't wrapped to 16 bits and the division truncates toward zero: 0x100 toward 0x1800 by 32
    // moves 0x1700 / 32 = 0xB8 and gives 0x1B8.
    sh(rdram, at, static_cast<uint16_t>(div == 0 ? target : v + (target - v) / div));
    set_gpr(ctx, reg::v0, 1);
}

// func_8037A788 that writes (distance, pitch, yaw) as floats, so a copy of the result can be recognised.
void place_marks(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t out = gpr(ctx, reg::a1);
    swc1(rdram, out, bits_to_f32(gpr(ctx, reg::a2)));
    swc1(rdram, out + 4, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3))));
    // The fifth argument is on the stack at sp + 0x10, because the calling convention reserves the
    // 16 bytes below it for a0 to a3.
    swc1(rdram, out + 8, static_cast<float>(static_cast<int16_t>(lw(rdram, gpr(ctx, reg::sp) + 0x10))));
}

} // namespace

// Runs func_80294428 with its callees faked, so each row can trace which branch was taken from the
// measurements, placements and easing calls it caused. The same inputs go into every row except
// the preset, the level, the distance and the last pitch.
TEST(Group15_127, Orbit) {
    struct Case {
        const char* name;
        uint8_t preset;
        int16_t level;
        float far;            // distance from the anchor to M's second point
        int16_t final_pitch;  // pitch from M's second point to its first
        // expectations
        float placed_d;
        int16_t placed_pitch, placed_yaw;
        // The pitch between M's two points is held within -0x3000 to 0x3000. The rows cover both
        // sides of the limit: 0x3500 is cut, while 0x3000 and -0x2FFF pass unchanged.
        int16_t clamped;
        size_t measures;
        // These tell the three ways of moving the orbit point apart: copied from the anchor, eased
        // by func_80289610, or, when both of the first two are false, placed by func_8037A788. The
        // row at exactly 8000 shows that the far branch needs a greater distance.
        bool orbit_is_anchor, ease_point, flag_cleared, heading;
    };
    // d = 400.0, p = 0x1800; the anchor measure gives pitch 0x100, yaw 0x200.
    const std::vector<Case> cases = {
        {"far in preset 150, level 36", 150, 36, 9000.0f, 0x3500, 1540.0f, 0x1800, 0x0ABC, 0x3000, 2, true, false, true, true},
        {"far in preset 150, other level", 150, 35, 9000.0f, -0x3500, 1540.0f, 0x1800, 0x200, -0x3000, 2, true, false, true, false},
        {"at 8000 in preset 150", 150, 36, 8000.0f, 0x3000, 7620.0f, 0x100 + (0x1800 - 0x100) / 32, 0x200, 0x3000, 4, false, false, false, false},
        {"far in another preset", 151, 36, 9000.0f, -0x2FFF, 8570.0f, 0x100 + (0x1800 - 0x100) / 32, 0x200, -0x2FFF, 2, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers are keyed by the two addresses passed, not by call order. A pair that isn't
        // listed makes at() throw, so an unexpected measurement can't slip through with a default
        // answer.
        std::map<std::pair<uint32_t, uint32_t>, Polar> answers = {
            {{anchor, M + 0x10}, {c.far, 0x100, 0x200}},
            {{M + 0x10, orbit}, {300.0f, 0x0500, -0x0600}},
            {{M + 0x10, anchor}, {500.0f, 0x0B00, -0x0900}},
            {{M + 0x10, M + 4}, {250.0f, c.final_pitch, 0x4444}},
        };
        Fake<fn::func_8037A69C> measure([&](uint8_t* rdram, velkor_context* ctx) {
            const Polar p = answers.at({gpr(ctx, reg::a0), gpr(ctx, reg::a1)});
            swc1(rdram, gpr(ctx, reg::a2), p.d);
            sh(rdram, gpr(ctx, reg::a3), static_cast<uint16_t>(p.pitch));
            // Here the fifth argument is itself an address, so the yaw needs two steps: load the
            // pointer from the stack, then store through it.
            sh(rdram, lw(rdram, gpr(ctx, reg::sp) + 0x10), static_cast<uint16_t>(p.yaw));
        });
        Fake<fn::func_802893F4> ease(ease_f32);
        Fake<fn::func_802894B4> ease_angle(ease_s16);
        Fake<fn::func_8037A788> place(place_marks);
        // Eases x, y and z of a0 toward a1 by the fractions a2, a3 and sp+0x10, as func_802893F4 eases one.
        Fake<fn::func_80289610> ease_point([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t at = gpr(ctx, reg::a0), to = gpr(ctx, reg::a1);
            const uint32_t fractions[3] = {gpr(ctx, reg::a2), gpr(ctx, reg::a3), lw(rdram, gpr(ctx, reg::sp) + 0x10)};
            for (uint32_t k = 0; k < 3; ++k) {
                const float v = lwc1(rdram, at + 4 * k), f = std::min(bits_to_f32(fractions[k]), 1.0f);
                swc1(rdram, at + 4 * k, v + (lwc1(rdram, to + 4 * k) - v) * f);
            }
        });
        // The words must be captured during the call. Afterwards func_8037A788 writes M + 4 again,
        // and the copy of the orbit point would be gone.
        std::vector<uint32_t> first_at_turn;
        Fake<fn::func_802909D0> turn_first([&](uint8_t* rdram, velkor_context*) {
            for (uint32_t k = 0; k < 12; k += 4) first_at_turn.push_back(lw(rdram, M + 4 + k));
        });
        // The value has a bit above the low 16, so the expected yaw of 0x0ABC also proves that
        // only the low half is used.
        Fake<fn::func_8037A9A8> heading(gives(0x10ABC));
        Harness h;
        h.rdram.write(M + 0x30, {c.preset});
        half(h, 0x8032DDF8, c.level);
        h.rdram.write_words(anchor, {fb(100.0f), fb(200.0f), fb(300.0f)});
        // The orbit point starts unlike the anchor on each axis, so a copy, an easing step and an
        // untouched point give different results.
        h.rdram.write_words(orbit, {fb(-1.0f), fb(-2.0f), fb(-3.0f)});
        h.rdram.write_words(M + 0x28, {fb(40.0f), fb(-60.0f)});
        // The z fraction comes from memory, while x and y use 0.1. A value other than 0.1 exposes
        // a mix-up between them.
        h.rdram.write_f32(0x803373FC, 0.125f);
        // Two bits are set so that the far branch can be seen to clear bit 0 alone, leaving
        // 0x0100.
        half(h, flags, 0x0101);
        h.stack_args({sx(-0x400)});
        // The 24 bytes at M + 4 span both of M's points, three floats each, at M + 4 and M + 0x10.
        h.args({M, fb(400.0f), 0x1800, 0x0200}).call(func_80294428, {{orbit, 12}, {M + 4, 24}, {flags, 2}});
        ASSERT_EQ(measure.calls().size(), c.measures);
        EXPECT_EQ(h.rdram.half(flags), c.flag_cleared ? 0x0100u : 0x0101u);
        // The heading is asked for only in the far branch of preset 150 at level 36. At level 35
        // the measured yaw of 0x200 is kept instead.
        ASSERT_EQ(heading.calls().size(), c.heading ? 1u : 0u);
        if (c.heading) {
            EXPECT_EQ(heading.calls()[0].f12, 360.0f);  // 300 - (-60)
            EXPECT_EQ(heading.calls()[0].f14, 60.0f);   // 100 - 40
        }
        ASSERT_EQ(ease_point.calls().size(), c.ease_point ? 1u : 0u);
        if (c.ease_point) {
            EXPECT_EQ(ease_point.calls()[0].a, (Words{orbit, anchor, fb(0.1f), fb(0.1f)}));
            EXPECT_EQ(ease_point.calls()[0].stack[0], fb(0.125f));
        }
        // the orbit point step of the near case, then M's second point, then M's first point
        const size_t n = c.measures == 4 ? 3 : 2;
        ASSERT_EQ(place.calls().size(), n);
        if (n == 3) {
            // The distance moves by a tenth, 300 + (500 - 300) * 0.1 = 320, and the angles by a
            // fifteenth: the pitch gains 0x600 / 15 = 0x66 and becomes 0x566, and the yaw goes
            // from -0x600 to -0x633.
            EXPECT_EQ(place.calls()[0].a, (Words{M + 0x10, orbit, fb(320.0f), sx(0x0500 + (0x0B00 - 0x0500) / 15)}));
            EXPECT_EQ(place.calls()[0].stack[0], sx(-0x0600 + (-0x0900 + 0x0600) / 15));
        }
        const auto& second = place.calls()[n - 2];
        // M's second point is placed around the anchor, and the first point is then placed around
        // the second. That order matters, since the first placement reads the address the second
        // has just filled.
        EXPECT_EQ(second.a, (Words{anchor, M + 0x10, fb(c.placed_d), sx(c.placed_pitch)}));
        EXPECT_EQ(second.stack[0], sx(c.placed_yaw));
        const auto& first = place.calls()[n - 1];
        EXPECT_EQ(first.a, (Words{M + 0x10, M + 4, fb(250.0f), sx(c.clamped)}));
        // Only the pitch is limited; the measured yaw goes through unchanged.
        EXPECT_EQ(first.stack[0], 0x4444u);
        // M's first point was the orbit point's copy before the turn.
        ASSERT_EQ(turn_first.calls().size(), 1u);
        EXPECT_EQ(turn_first.calls()[0].a[0], M);
        EXPECT_EQ(turn_first.calls()[0].a[1], 0x0200u);
        EXPECT_EQ(turn_first.calls()[0].a[2], sx(-0x400));
        // The captured words must equal the orbit point as it stands after the call, so the orbit
        // point has to be moved before it is copied to M + 4.
        EXPECT_EQ(first_at_turn, (std::vector<uint32_t>{h.rdram.word(orbit), h.rdram.word(orbit + 4), h.rdram.word(orbit + 8)}));
        if (c.orbit_is_anchor) {
            EXPECT_EQ(h.rdram.f32(orbit), 100.0f);
            EXPECT_EQ(h.rdram.f32(orbit + 8), 300.0f);
        } else if (c.ease_point) {
            // On x the step is -1 + 101 * 0.1 = 9.1, and on z it is -3 + 303 * 0.125 = 34.875.
            EXPECT_EQ(h.rdram.f32(orbit), -1.0f + (100.0f + 1.0f) * 0.1f);
            EXPECT_EQ(h.rdram.f32(orbit + 4), -2.0f + (200.0f + 2.0f) * 0.1f);
            EXPECT_EQ(h.rdram.f32(orbit + 8), -3.0f + (300.0f + 3.0f) * 0.125f);
        } else {
            // place_marks stores the distance as the first float, so 320 here shows that the orbit
            // point came from func_8037A788.
            EXPECT_EQ(h.rdram.f32(orbit), 320.0f);
        }
    }
}

// The wrappers only choose the numbers given to func_80294428, so it is faked and its arguments
// are checked, including the fifth one on the stack.
TEST(Group15_127, OrbitWrappers) {
    struct Case {
        velkor_func_t* func;
        float d;
        int32_t pitch, c1, c2;
    };
    for (const Case& c : std::vector<Case>{{func_80294D48, 400.0f, 0x1800, 0, -0x400},
                                           {func_802953DC, 1200.0f, 0x2000, 0x200, 0}}) {
        Fake<fn::func_80294428> o;
        Harness h;
        h.args({M}).call(c.func);
        ASSERT_EQ(o.calls().size(), 1u);
        EXPECT_EQ(o.calls()[0].a, (Words{M, fb(c.d), sx(c.pitch), sx(c.c1)}));
        EXPECT_EQ(o.calls()[0].stack[0], sx(c.c2));
    }
    // func_80295140 also keeps M + 0x14 at least 130 above the height func_80381D3C returns. With
    // 50 the floor is 180: 100 is raised, while 180 and 181 stay.
    struct Level {
        const char* name;
        float level, height, after;
    };
    for (const Level& c : std::vector<Level>{{"raised", 50.0f, 100.0f, 180.0f},
                                             {"already at level + 130", 50.0f, 180.0f, 180.0f},
                                             {"above", 50.0f, 181.0f, 181.0f},
                                             {"no level", 20000.0f, 100.0f, 100.0f}}) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80294428> o;
        Fake<fn::func_80381D3C> level([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.level); });
        Harness h;
        subject(h, 0);
        // The returned height equals this word in the last row, so equality must already count as
        // no level. Otherwise 20000 + 130 would replace 100.
        h.rdram.write_f32(0x80337404, 20000.0f);  // far above, so only the test keeps M+0x14
        h.rdram.write_f32(M + 0x14, c.height);
        h.args({M}).call(func_80295140, {{M + 0x14, 4}});
        ASSERT_EQ(o.calls().size(), 1u);
        EXPECT_EQ(o.calls()[0].a, (Words{M, fb(400.0f), 0x2800, 0x200}));
        EXPECT_EQ(o.calls()[0].stack[0], 0u);
        ASSERT_EQ(level.calls().size(), 1u);
        // The height is asked for at the x and z of P, with y left out.
        EXPECT_EQ(level.calls()[0].f12, 10.0f);
        EXPECT_EQ(level.calls()[0].f14, -30.0f);
        EXPECT_EQ(h.rdram.f32(M + 0x14), c.after);
    }
}

TEST(Group15_127, StopStartAndEnd) {
    {
        Fake<fn::func_80293708> frame_of;
        Fake<fn::func_8028603C> start;
        Harness h;
        subject(h, 0);
        // Replaces the half from subject. Adding 0x4000 to 0x5000 gives 0x9000, which is past the
        // largest signed half, so the expected value also covers the wrap.
        half(h, P + 0x12, 0x5000);
        h.rdram.write(M + 0x30, {150});
        h.rdram.write_words(0x8032DF30, {R});
        // Bit 1 is set beforehand to show that 0x4000 is added to the flags without dropping what
        // was there.
        half(h, flags, 0x0002);
        h.args({M}).call(func_802938C8, {{M + 0x30, 1}, {flags, 2}, {0x8033C772, 2}, {R + 0x88, 4}});
        ASSERT_EQ(frame_of.calls().size(), 1u);
        ASSERT_EQ(start.calls().size(), 1u);
        EXPECT_EQ(start.calls()[0].a[0], M);
        EXPECT_EQ(start.calls()[0].a[1], 20u);
        EXPECT_EQ(h.rdram.byte(M + 0x30), 0u);
        EXPECT_EQ(h.rdram.half(flags), 0x4002u);
        EXPECT_EQ(h.rdram.half(0x8033C772), 0x9000u);
        EXPECT_EQ(h.rdram.word(R + 0x88), 2u);
    }
    {
        Fake<fn::func_80290098> yaws;
        Harness h;
        // The preset starts nonzero so that the zero expected later proves a store.
        h.rdram.write(M + 0x30, {150});
        half(h, counter, 40);
        h.args({M}).call(func_80293ED8, {{M + 0x30, 1}, {flags, 2}, {counter, 2}});
        ASSERT_EQ(yaws.calls().size(), 1u);
        EXPECT_EQ(yaws.calls()[0].a[0], M);
        // The ending leaves 0x8000, the lowest signed half, in the counter instead of letting it
        // go on from 40.
        EXPECT_EQ(h.rdram.half(counter), 0x8000u);
        EXPECT_EQ(h.rdram.byte(M + 0x30), 0u);
        EXPECT_EQ(h.rdram.half(flags), 0x0001u);
    }
    {
        // This ending leaves the same preset, counter and flag as func_80293ED8, but it hands M to
        // func_802907F4 instead of func_80290098.
        Fake<fn::func_802907F4> restore;
        Harness h;
        h.rdram.write(M + 0x30, {150});
        h.args({M}).call(func_80294A94, {{M + 0x30, 1}, {flags, 2}, {counter, 2}});
        ASSERT_EQ(restore.calls().size(), 1u);
        EXPECT_EQ(restore.calls()[0].a[0], M);
        EXPECT_EQ(h.rdram.byte(M + 0x30), 0u);
        EXPECT_EQ(h.rdram.half(counter), 0x8000u);
        EXPECT_EQ(h.rdram.half(flags), 0x0001u);
    }
    {
        // func_80290784 runs for real.
        Fake<fn::func_80287E28> anchor_copy([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 12; k += 4) {
                sw(rdram, gpr(ctx, reg::a0) + k, lw(rdram, gpr(ctx, reg::a1) + 0xA0 + k));
            }
        });
        Fake<fn::func_8037897C> angles;
        Harness h;
        // Six different values make a swapped or shifted copy visible.
        h.rdram.write_words(M + 4, {fb(1), fb(2), fb(3), fb(4), fb(5), fb(6)});
        h.rdram.write_words(0x8032DF24, {Q});
        h.rdram.write_words(Q + 0xA0, {fb(7), fb(8), fb(9)});
        h.rdram.write_words(0x8033C77C, {0x31, 0x32});
        h.args({M}).call(func_80294718,
                         {{0x8033C828, 24}, {0x8033C840, 8}, {orbit, 12}, {0x8033CAAC, 4}, {anchor, 12}});
        // The two points are saved in reverse order: M + 0x10 goes to 0x8033C828 and M + 4 to
        // 0x8033C834. So 1 is found at the second address, and 6, the last float of M's second
        // point, ends the first block.
        EXPECT_EQ(h.rdram.f32(0x8033C834), 1.0f);
        EXPECT_EQ(h.rdram.f32(0x8033C828 + 8), 6.0f);
        EXPECT_EQ(h.rdram.word(0x8033C844), 0x32u);
        // The orbit point starts from M's first point, while the anchor is filled separately from
        // Q + 0xA0.
        EXPECT_EQ(h.rdram.f32(orbit), 1.0f);
        EXPECT_EQ(h.rdram.f32(orbit + 8), 3.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CAAC), 30.0f);
        ASSERT_EQ(anchor_copy.calls().size(), 1u);
        EXPECT_EQ(anchor_copy.calls()[0].a[0], anchor);
        EXPECT_EQ(anchor_copy.calls()[0].a[1], Q);
        ASSERT_EQ(angles.calls().size(), 1u);
        EXPECT_EQ(angles.calls()[0].a, (Words{0x8033CB30, 0, 0, 0}));
    }
}

TEST(Group15_127, Easing) {
    {
        // The fake fills two points whose addresses the caller supplies. The test can't know those
        // addresses beforehand, so it takes them from this call and expects them again in the
        // easing calls.
        Fake<fn::func_802826A0> targets([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a1), 1.0f);
            swc1(rdram, gpr(ctx, reg::a2), 2.0f);
        });
        Fake<fn::func_80289610> ease_point;
        Harness h;
        // Each point has its own z fraction, so the two stack arguments show which word went with
        // which point.
        h.rdram.write_words(0x803373EC, {fb(0.3f), fb(0.4f)});
        h.args({M}).call(func_80293B70);
        ASSERT_EQ(targets.calls().size(), 1u);
        EXPECT_EQ(targets.calls()[0].a[0], M);
        const uint32_t t1 = targets.calls()[0].a[1], t2 = targets.calls()[0].a[2];
        EXPECT_NE(t1, t2);
        ASSERT_EQ(ease_point.calls().size(), 2u);
        EXPECT_EQ(ease_point.calls()[0].a, (Words{M + 4, t1, fb(0.2f), fb(0.2f)}));
        EXPECT_EQ(ease_point.calls()[0].stack[0], fb(0.3f));
        EXPECT_EQ(ease_point.calls()[1].a, (Words{M + 0x10, t2, fb(0.2f), fb(0.2f)}));
        EXPECT_EQ(ease_point.calls()[1].stack[0], fb(0.4f));
    }
    {
        Fake<fn::func_802893F4> ease;
        Harness h;
        h.rdram.write_words(0x8032DF24, {Q});
        h.rdram.write_words(Q + 0xA0, {fb(7.5f), fb(8), fb(-9.25f)});
        h.args({M}).call(func_80294024);
        // Only x and z are eased. No call may carry the middle value 8, and the addresses skip M +
        // 8.
        ASSERT_EQ(ease.calls().size(), 2u);
        EXPECT_EQ(ease.calls()[0].a[0], M + 4);
        EXPECT_EQ(ease.calls()[0].a[1], fb(7.5f));
        EXPECT_EQ(ease.calls()[0].a[2], fb(0.15f));
        EXPECT_EQ(ease.calls()[1].a[0], M + 0xC);
        EXPECT_EQ(ease.calls()[1].a[1], fb(-9.25f));
        EXPECT_EQ(ease.calls()[1].a[2], fb(0.15f));
    }
    {
        Fake<fn::func_80289610> ease_point;
        Harness h;
        h.rdram.write_f32(0x80337408, 0.005f);
        h.args({M}).call(func_80295518, {{flags, 2}});
        ASSERT_EQ(ease_point.calls().size(), 1u);
        EXPECT_EQ(ease_point.calls()[0].a, (Words{M + 4, anchor, fb(0.02f), fb(0.02f)}));
        EXPECT_EQ(ease_point.calls()[0].stack[0], fb(0.005f));
        EXPECT_EQ(h.rdram.half(flags), 0x0001u);
    }
    {
        // The function turns a point around P: measure the distance and angles, ease the yaw
        // alone, and place the point again with the distance and pitch unchanged.
        Fake<fn::func_8037A69C> measure([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a2), 700.0f);
            sh(rdram, gpr(ctx, reg::a3), 0x0300);
            sh(rdram, lw(rdram, gpr(ctx, reg::sp) + 0x10), 0x1000);
        });
        Fake<fn::func_802894B4> ease_angle(ease_s16);
        Fake<fn::func_8037A788> place;
        Harness h;
        subject(h, 0);
        half(h, P + 0x12, -0x7000);
        h.args({M}).call(func_80294AE8);
        ASSERT_EQ(measure.calls().size(), 1u);
        EXPECT_EQ(measure.calls()[0].a[0], P + 4);
        EXPECT_EQ(measure.calls()[0].a[1], M + 0x10);
        // distance, pitch and yaw in the 0x30-byte frame at sp+0x2C, +0x2A and +0x28
        const uint32_t frame = gpr(h.ctx.get(), reg::sp) - 0x30;
        EXPECT_EQ(measure.calls()[0].a[2], frame + 0x2C);
        EXPECT_EQ(measure.calls()[0].a[3], frame + 0x2A);
        EXPECT_EQ(measure.calls()[0].stack[0], frame + 0x28);
        ASSERT_EQ(ease_angle.calls().size(), 1u);
        // The yaw must be eased in the same slot the measurement filled, because the placement
        // reads it from there afterwards.
        EXPECT_EQ(ease_angle.calls()[0].a[0], measure.calls()[0].stack[0]);
        EXPECT_EQ(ease_angle.calls()[0].a[1], 0x6000u);  // -0x7000 - 0x3000 wraps
        EXPECT_EQ(ease_angle.calls()[0].a[2], 8u);
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a, (Words{P + 4, M + 0x10, fb(700.0f), 0x0300}));
        // A divisor of 8 gives 0x1000 + 0x5000 / 8 = 0x1A00.
        EXPECT_EQ(place.calls()[0].stack[0], 0x1000u + (0x6000 - 0x1000) / 8);
    }
}

// Each script is a list of func_8029A2F8 calls, with a function address in a0 and M in a1. The
// runner is faked, so the pieces are recorded but not run.
TEST(Group15_127, Scripts) {
    struct Case {
        const char* name;
        velkor_func_t* func;
        std::vector<Words> pieces;
        // Zero means that func_80288888 must not be called at all, not that it gets 0.
        int preset;
    };
    const std::vector<Case> cases = {
        {"C5C", func_80294C5C, {{0x80294BB4, M, 0, 0}, {0x80294C28, M, 0, none}}, 0},
        {"EE8", func_80294EE8, {{0x80294E24, M, 0, 0}, {0x80294EA8, M, 0, none}}, 1},
        {"270", func_80295270,
         {{0x80294CC4, M, 0, 0}, {0x802951F0, M, 0, none}, {0x80295140, M, 0, none}, {0x802950B0, M, 50, none}},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029A2F8> run;
        Fake<fn::func_80288888> preset;
        Harness h;
        // The bit already set must survive, so each script has to add bit 0 to the flags and not
        // overwrite them.
        half(h, flags, 0x0200);
        h.args({M}).call(c.func, {{flags, 2}});
        EXPECT_EQ(firsts(run.calls()), c.pieces);
        EXPECT_EQ(h.rdram.half(flags), 0x0201u);
        ASSERT_EQ(preset.calls().size(), c.preset ? 1u : 0u);
        if (c.preset) {
            EXPECT_EQ(preset.calls()[0].a[0], static_cast<uint32_t>(c.preset));
        }
    }
    {
        Harness h;
        h.call(func_802942CC, {{0x8033C5A4, 4}});
        EXPECT_EQ(h.rdram.f32(0x8033C5A4), 60.0f);
    }
    Fake<fn::func_8027F8B8> request;
    Harness h;
    h.call(func_80295740);
    ASSERT_EQ(request.calls().size(), 1u);
    EXPECT_EQ(request.calls()[0].a[0], 8u);
}
