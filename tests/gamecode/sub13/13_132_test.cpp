// Follow input handling, placement offsets and shake.
#include "follow_fakes.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

namespace {

constexpr uint32_t input = 0x80320000;
constexpr uint32_t a_point = 0x80320100, b_point = 0x80320110;

// Dropping the low four bits means 16 neighbouring angles share an entry: 0x1230 to 0x123F all
// read entry 0x123. The pair need not be a true sine and cosine, so values can be chosen that
// expose a swap.
void plant_sine(Harness& h, uint16_t angle, float s, float c) {
    h.rdram.write_f32(0x80386000 + 4 * (angle >> 4), s);
    h.rdram.write_f32(0x80387000 + 4 * (angle >> 4), c);
}

} // namespace

TEST(Group13_132, ShakeDisplacesThePitch) {
    struct Case {
        int16_t magnitude, second;
        // A zero answer means the shake has run out, and the phase is then cleared for the next
        // one.
        uint32_t eased; // what func_8028976C answers
        int16_t pitch_after;
        uint16_t phase_after;
        int16_t pitch = 0x0800; // what func_8037A69C writes
        int16_t phase_step = 0x0345, decay = 9;
    };
    // Phase 0x1230: sine 0.35; pitch + 0.35 x magnitude, truncated toward zero (a negative
    // sum -2083.35 gives -2083, where rounding down would give -2084).
    const Case cases[] = {{100, 0, 1, 2083, 0x1230}, {-101, 0, 1, 2012, 0x1230}, {0, 7, 0, 2048, 0}, {0, 0, 0, 0, 0x1230},
                          {-101, 0, 1, -2083, 0x1230, -0x0800},
                          {100, 0, 1, 2083, 0x1230, 0x0800, -0x0345, -9}}; // negative steps pass sign-extended
    for (const Case& c : cases) {
        Orbits orbits;
        orbits.pitch = c.pitch;
        Fake<fn::func_8028B1D0> advance;
        Fake<fn::func_8028976C> decay([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.eased); });
        Harness h;
        plant_sine(h, 0x1230, 0.35f, 0.9f);
        h.rdram.plant_table<int16_t>(0x8033C6EA, {c.magnitude, c.second});
        // Phase, phase step and decay are three halfwords in a row; the last two are those a shake
        // request fills at 0x8033C6F2 and 0x8033C6F4.
        h.rdram.plant_table<int16_t>(0x8033C6F0, {0x1230, c.phase_step, c.decay});
        // The phase is the one store listed, because advancing it and easing the magnitude are
        // left to the two faked routines.
        h.args({a_point, b_point}).call(func_8028B218, {{0x8033C6F0, 2}});
        if (c.magnitude == 0 && c.second == 0) {
            // With both magnitudes zero the routine must return before measuring anything, so not
            // even the orbit is placed again.
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        ASSERT_EQ(orbits.measure.calls().size(), 1u);
        EXPECT_EQ(orbits.measure.calls()[0].a[0], a_point);
        EXPECT_EQ(orbits.measure.calls()[0].a[1], b_point);
        ASSERT_EQ(orbits.place.calls().size(), 1u);
        EXPECT_EQ(orbits.placed(0), (Orbits::Placed{a_point, b_point, 500.0f, c.pitch_after, 0x1000})) << c.magnitude;
        ASSERT_EQ(advance.calls().size(), 1u);
        EXPECT_EQ(advance.calls()[0].a[0], 0x8033C6F0u);
        EXPECT_EQ(advance.calls()[0].a[1], static_cast<uint32_t>(c.phase_step));
        ASSERT_EQ(decay.calls().size(), 1u);
        // The magnitude is eased towards 0 in place: its address, the target 0 and the decay
        // amount are passed on.
        EXPECT_EQ(a3(decay.calls()[0]), (std::array<uint32_t, 3>{0x8033C6EA, 0, static_cast<uint32_t>(c.decay)}));
        // The fake for advancing does not touch the phase, so a value of 0 here can only come from
        // the clearing after a zero answer.
        EXPECT_EQ(h.rdram.half(0x8033C6F0), c.phase_after);
    }
}

TEST(Group13_132, FixedSounds) {
    // 0xB holds the other three of the low four bits, so the second row shows that bit 0x4 alone
    // triggers the sound.
    for (auto [bits, calls] : {std::pair<uint16_t, size_t>{0x4, 1}, {0xB, 0}}) {
        Fake<fn::func_8028B8EC> sound;
        Harness h;
        h.rdram.write_words(0x8032D5E4, {input});
        h.rdram.plant_table<uint16_t>(input + 0x12, {bits});
        h.call(func_8028B784);
        EXPECT_EQ(sound.calls().size(), calls);
    }
    Fake<fn::func_8031EB00> request;
    Harness h;
    h.call(func_8028B920);
    ASSERT_EQ(request.calls().size(), 1u);
    EXPECT_EQ(request.calls()[0].a[0], 0x701A8081u);
    EXPECT_EQ(request.calls()[0].a[1], 0x803331F0u);
}

TEST(Group13_132, ButtonsOfTheFollowMode) {
    struct Case {
        uint16_t flags, pressed;
        uint8_t mode;
        int16_t angle;
        uint16_t flags_after, turn_after;
        std::vector<fn::Id> calls;
    };
    using S = std::vector<fn::Id>;
    // Buttons 0x1 and 0x2 mirror each other around angle 0. With flag 0x10 set, -2048 for 0x1 or
    // 2048 for 0x2 goes back to flag 0x1; otherwise 0x4 or 0x8 is set. In mode 1 the turn value 4
    // or 8 is also stored once the angle reaches 8875 or -8875. The choice of sound depends on the
    // mode too: 10922 plays func_8028B8EC in mode 0 but func_8028B8B8 in mode 1, where 19114 gives
    // func_8028B8EC.
    const Case cases[] = {
        {0x0010, 0x1, 0, -2048, 0x0001, 0, S{fn::func_8028B850}},
        {0x0010, 0x1, 0, -2047, 0x0004, 0, S{fn::func_8028B8B8}},          // -2047 is not below -2047
        {0x0000, 0x1, 0, 10922, 0x0004, 0, S{fn::func_8028B8EC}},
        {0x0000, 0x1, 1, 10922, 0x0004, 4, S{fn::func_8028B8B8}},
        {0x0000, 0x1, 1, 8874, 0x0004, 0, S{fn::func_8028B8B8}},
        {0x0000, 0x1, 1, 8875, 0x0004, 4, S{fn::func_8028B8B8}},
        {0x0000, 0x1, 1, 19114, 0x0004, 4, S{fn::func_8028B8EC}},
        {0x0010, 0x2, 0, 2048, 0x0001, 0, S{fn::func_8028B850}},
        {0x0000, 0x2, 0, 2047, 0x0008, 0, S{fn::func_8028B8B8}},
        {0x0000, 0x2, 0, -10922, 0x0008, 0, S{fn::func_8028B8EC}},
        {0x0000, 0x2, 1, -8875, 0x0008, 8, S{fn::func_8028B8B8}},
        {0x0000, 0x2, 1, -8874, 0x0008, 0, S{fn::func_8028B8B8}},
        {0x0000, 0x2, 1, -19114, 0x0008, 8, S{fn::func_8028B8EC}},
        {0x0001, 0x3, 0, 0, 0x0001, 0, S{}},                                 // F & 0xD set and no 0x10: skipped
        {0x0012, 0x8, 0, 0, 0x0010, 0, S{fn::func_8028B850}},
        {0x0013, 0x8, 0, 0, 0x0011, 0, S{fn::func_8028B850}},             // only bit 0x2 is cleared
        {0x0000, 0x8, 0, 0, 0x0000, 0, S{fn::func_802852F4}},
        {0x0002, 0x4, 0, 0, 0x1002, 0, S{fn::func_8028B784}},
        {0x0000, 0x4, 0, 0, 0x0002, 0, S{fn::func_8028B884}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8028B850> s1;
        Fake<fn::func_8028B884> s2;
        Fake<fn::func_8028B8B8> s3;
        Fake<fn::func_8028B8EC> s4;
        Fake<fn::func_802852F4> zoom;
        Fake<fn::func_8028B784> again;
        Follow h;
        h.rdram.write_words(0x8032D5E4, {input});
        h.rdram.plant_table<uint16_t>(input + 0x12, {c.pressed});
        h.rdram.plant_table<uint16_t>(mode_flags, {c.flags});
        h.rdram.plant_table<int16_t>(0x8033C772, {c.angle});
        h.rdram.write(x, {c.mode});
        // The frame is 0x20 bytes, so the halfword lies at its offset 0x1E. It has to be planted
        // before the call, since the routine returns it without storing to it.
        h.rdram.plant_table<int16_t>(gvda::testing::stack_top - 0x20 + 0x1E, {-0x1235}); // the frame's unwritten s16
        h.args({x, 0}).sets({reg::v0}).call(func_8028B9C4, {{mode_flags, 2}, {0x8033C688, 2}});
        EXPECT_EQ(h.v0(), static_cast<uint32_t>(-0x1235)); // returned as it lay, sign-extended
        EXPECT_EQ(h.rdram.half(mode_flags), c.flags_after) << c.flags << " " << c.pressed << " " << c.angle;
        EXPECT_EQ(h.rdram.half(0x8033C688), c.turn_after);
        // The whole call list is compared, so an extra sound or a different order fails as well as
        // a missing one.
        EXPECT_EQ(callees(), c.calls);
        if (!zoom.calls().empty()) {
            EXPECT_EQ(zoom.calls()[0].a[0], x);
        }
    }
}

// The displacement (1, -20.5, 3) is added to eight stored points, and its y also moves the
// halfword at 0x8033B1E6.
TEST(Group13_132, MovingTheStoredPoints) {
    Vectors vectors;
    Harness h;
    h.rdram.write_words(0x8032DDCC, {0x80320000});
    // The byte is signed: 0xFE must count as -2, since read as 254 it would make the stored word
    // 398 instead of 142.
    h.rdram.write(0x80320000, {0xFE}); // -2
    h.rdram.plant_table<int16_t>(0x8032DDF8, {9});
    h.rdram.plant_table<int16_t>(0x8033B1E6, {-100});
    // The last two ranges hold four points each. The 0x30 range is filled completely by its
    // points, while the 0x38 range has an 8-byte gap from 0x8033C7A8 to 0x8033C7B0.
    h.float_args(1.0f, -20.5f).args({0, 0, f32_to_bits(3.0f)}).call(func_8028C7A0,
                                                                   {{0x8032DF38, 4}, {0x8033B1E6, 2}, {0x8033C698, 0x30}, {0x8033C790, 0x38}});
    EXPECT_EQ(h.rdram.word(0x8032DF38), 142u); // -2 + 16 x 9
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033B1E6)), -120); // -20.5 + -100 truncates toward zero
    const std::vector<uint32_t> order = {0x8033C6A4, 0x8033C698, 0x8033C6BC, 0x8033C6B0,
                                         0x8033C790, 0x8033C79C, 0x8033C7B0, 0x8033C7BC};
    ASSERT_EQ(vectors.add.calls().size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(vectors.add.calls()[i].a[0], order[i]);
        // Each addition takes the same source address, so the displacement is built once and must
        // not be altered between the calls.
        EXPECT_EQ(vectors.add.calls()[i].a[1], vectors.add.calls()[0].a[1]);
        EXPECT_EQ(h.rdram.f32(order[i]), 1.0f);
        EXPECT_EQ(h.rdram.f32(order[i] + 4), -20.5f);
        EXPECT_EQ(h.rdram.f32(order[i] + 8), 3.0f);
    }
    EXPECT_EQ(callees()[4], fn::func_8037888C);
}

TEST(Group13_132, PlacedAtAnOffsetFromP) {
    Fake<fn::func_8027FC18> offsets([](uint8_t* rdram, velkor_context* ctx) {
        // Both outputs share one address, so the order in which the callee writes them decides the
        // height: 33 survives and 11 is lost.
        EXPECT_EQ(gpr(ctx, reg::a0), gpr(ctx, reg::a3));
        wf(rdram, gpr(ctx, reg::a0), 11.0f);
        wf(rdram, gpr(ctx, reg::a3), 33.0f); // the second output is what stays
    });
    Follow h;
    plant_sine(h, 0x3000, 0.6f, 0.8f);
    h.point(p + 4, 100.0f, 200.0f, 300.0f);
    // The halfword at p + 0x12 is added to the angle on the stack, 0x1000 + 0x2000 = 0x3000, which
    // is the one table entry planted above.
    h.rdram.plant_table<int16_t>(p + 0x12, {0x1000});
    h.rdram.write_words(0x80337368, {0x3E800000});
    h.args({x, f32_to_bits(10.0f), f32_to_bits(5.0f), f32_to_bits(50.0f)}).stack_args({0x2000});
    h.call(func_8028C9CC, {{x + 4, 12}});
    ASSERT_EQ(offsets.calls().size(), 1u);
    EXPECT_EQ(offsets.calls()[0].a[1], f32_to_bits(1.0f));
    EXPECT_EQ(offsets.calls()[0].a[2], f32_to_bits(200.0f));
    EXPECT_EQ(offsets.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{0x3E800000, f32_to_bits(200.0f)}));
    // Forward runs along (sine, cosine) in x and z, and sideways along (cosine, -sine). That gives
    // z = 300 + 40 - 6 = 334, x = 100 + 30 + 8 = 138 and y = 33 + 205 = 238.
    EXPECT_EQ(h.rdram.f32(x + 0xC), (300.0f + 0.8f * 50.0f) - 10.0f * 0.6f);
    EXPECT_EQ(h.rdram.f32(x + 0x4), (100.0f + 0.6f * 50.0f) + 10.0f * 0.8f);
    EXPECT_EQ(h.rdram.f32(x + 0x8), 33.0f + (5.0f + 200.0f));
}

TEST(Group13_132, PlacedAtAnOffsetFromPInTheGivenOrder) {
    // Values whose sums round differently in any other grouping.
    Fake<fn::func_8027FC18> offsets([](uint8_t* rdram, velkor_context* ctx) { wf(rdram, gpr(ctx, reg::a3), 268.9f); });
    Follow h;
    plant_sine(h, 0x3000, 0.6f, 0.8f);
    h.point(p + 4, 214.5f, 417.6f, 29.2f);
    h.rdram.plant_table<int16_t>(p + 0x12, {0x1000});
    h.args({x, f32_to_bits(-94.9f), f32_to_bits(332.7f), f32_to_bits(-140.2f)}).stack_args({0x2000});
    h.call(func_8028C9CC, {{x + 4, 12}});
    // Exact bits are expected, so regrouping these sums fails here even if the result stays equal
    // in algebra.
    EXPECT_EQ(h.rdram.word(x + 0xC), 0xC1D028F0u); // (z + c forward) - side s
    EXPECT_EQ(h.rdram.word(x + 0x4), 0x4259D70Au); // (x + s forward) + side c
    EXPECT_EQ(h.rdram.word(x + 0x8), 0x447ECCCEu); // h + (height + y)
}

TEST(Group13_132, OffsetByPitchAndYaw) {
    constexpr uint32_t out = 0x80320000, base = 0x80320010, off = 0x80320020, angles = 0x80320030;
    Vectors vectors;
    Harness h;
    plant_sine(h, 0x1000, 0.25f, 0.75f);  // pitch
    plant_sine(h, 0xC000, -1.0f, 0.125f); // yaw
    h.rdram.plant_table<float>(base, {1.0f, 2.0f, 3.0f});
    h.rdram.plant_table<float>(off, {4.0f, 5.0f, 6.0f});
    h.rdram.plant_table<uint16_t>(angles, {0x1000, 0xC000});
    h.args({out, base, off, angles}).call(func_8028CBF0, {{out, 12}});
    // The offset is first turned by the pitch about x, which gives T = (4, 5.25, -3.25). The yaw
    // then turns T about y before the base is added: out is (4.75, 7.25, 6.59375).
    const float tz = -(0.75f * 6.0f - 5.0f * 0.25f), ty = 0.25f * 6.0f + 5.0f * 0.75f, tx = 4.0f;
    EXPECT_EQ(h.rdram.f32(out), (1.0f + -1.0f * tz) + tx * 0.125f);
    EXPECT_EQ(h.rdram.f32(out + 4), 2.0f + ty);
    EXPECT_EQ(h.rdram.f32(out + 8), (3.0f + 0.125f * tz) - tx * -1.0f);
    ASSERT_EQ(vectors.copy.calls().size(), 1u);
    EXPECT_EQ(vectors.copy.calls()[0].a[1], base);

    // Values whose sums round differently in any other grouping.
    plant_sine(h, 0x1000, 0.3f, 0.7f);
    plant_sine(h, 0xC000, -0.45f, 0.61f);
    h.rdram.plant_table<float>(base, {1.99f, 4.72f, 4.33f});
    h.rdram.plant_table<float>(off, {-7.64f, 1.81f, 4.86f});
    h.args({out, base, off, angles}).call(func_8028CBF0, {{out, 12}});
    EXPECT_EQ(h.rdram.word(out), 0xBFB12200u);     // (base.x + s T.z) + T.x c
    EXPECT_EQ(h.rdram.word(out + 4), 0x40EE3D70u);
    EXPECT_EQ(h.rdram.word(out + 8), 0xBF5A1C04u); // (base.z + c T.z) - T.x s
    // The last case reuses ty, tz and tx from above, so the angles and the offset must be put back
    // to the values those were computed from.
    plant_sine(h, 0x1000, 0.25f, 0.75f);
    plant_sine(h, 0xC000, -1.0f, 0.125f);
    h.rdram.plant_table<float>(off, {4.0f, 5.0f, 6.0f});

    // With out = base, out.x is written before base.y and base.z are read.
    h.rdram.plant_table<float>(base, {1.0f, 2.0f, 3.0f});
    // Writing in place works because each output component reads only the same component of the
    // base: x is already 4.75 when y and z are computed, yet they still start from 2 and 3.
    h.args({base, base, off, angles}).call(func_8028CBF0, {{base, 12}});
    EXPECT_EQ(h.rdram.f32(base + 4), 2.0f + ty);
    EXPECT_EQ(h.rdram.f32(base + 8), (3.0f + 0.125f * tz) - tx * -1.0f);
}

// The offset arrives as three floats, one in a3 and two on the stack. They are gathered into a
// vector in the frame whose address becomes the third argument, which moves the angles pointer
// from third place to fourth.
TEST(Group13_132, OffsetGivenByValue) {
    Vectors vectors;
    Fake<fn::func_8028CBF0> offset;
    Harness h;
    h.args({0x80320000, 0x80320010, 0x80320030, f32_to_bits(1.0f)}).stack_args({f32_to_bits(2.0f), f32_to_bits(3.0f)});
    h.call(func_8028CD94);
    ASSERT_EQ(vectors.set.calls().size(), 1u);
    const auto& s = vectors.set.calls()[0];
    EXPECT_EQ(s.a[0] % 4, 0u); // the 3-float vector lies on a word boundary of the frame
    EXPECT_EQ((std::array<uint32_t, 3>{s.a[1], s.a[2], s.a[3]}),
              (std::array<uint32_t, 3>{f32_to_bits(1.0f), f32_to_bits(2.0f), f32_to_bits(3.0f)}));
    ASSERT_EQ(offset.calls().size(), 1u);
    EXPECT_EQ(offset.calls()[0].a, (std::array<uint32_t, 4>{0x80320000, 0x80320010, s.a[0], 0x80320030}));
}
