// Camera look-around step and the interpolated transition.
#include "camera_support.h"

using namespace gvda;
using namespace camera_test;
using gvda::testing::Fake;

namespace {

// The two view records sit back to back, 0x20 bytes each, so writing past offset 0x1F of the start
// view would land in the end view.
constexpr uint32_t start_view = 0x8033C790;
constexpr uint32_t end_view = 0x8033C7B0;

// Adds the vector at a1 into the one at a0, in place. The transition test needs a real sum here,
// because it reads the focus back as subject position plus interpolated offset.
void add_vec3(uint8_t* rdram, velkor_context* ctx) {
    for (uint32_t k = 0; k < 12; k += 4) {
        const uint32_t a = gpr(ctx, reg::a0) + k;
        swc1(rdram, a, lwc1(rdram, a) + lwc1(rdram, gpr(ctx, reg::a1) + k));
    }
}

// Writes a view record: offset vector at 0, distance at 0x18, then pitch and yaw as adjacent
// halfwords at 0x1C. Bytes 0x0C to 0x17 are not written.
void plant_view(CameraHarness& h, uint32_t at, float fx, float fy, float fz, float d, int16_t pitch, int16_t yaw) {
    h.vec(at, fx, fy, fz);
    h.rdram.write_f32(at + 0x18, d);
    h.rdram.plant_table<int16_t>(at + 0x1C, {pitch, yaw});
}

} // namespace

// An axis counts ten units per 1.0, truncated toward zero; pitch adds it and yaw subtracts it.
// After the limits (-8192 to 14563 for pitch, 21845 either way for yaw) the subject gets three
// quarters: 14000 + 1000 is held to 14563, and 14563 x 3 / 4 gives 10922.
TEST(Group12_118, LookAngles) {
    struct Case {
        float pitch_axis, yaw_axis;
        int16_t pitch, yaw;
        int16_t pitch_after, yaw_after, subject_pitch, subject_yaw;
    };
    const Case cases[] = {
        {0.05f, 0.05f, 100, 100, 100, 100, 75, 75},        // 0.5 truncates to 0
        {100.0f, 0.0f, 14000, 0, 14563, 0, 10922, 0},      // held to 14563
        {-0.15f, 0.5f, 0, 0, -1, -5, 0, -3},               // -1.5 -> -1; 3 x -1 / 4 -> 0; -15 / 4 -> -3
        {0.0f, -1000.0f, 0, 20000, 0, 21845, 0, 16383},
        {0.0f, 1000.0f, 0, -20000, 0, -21845, 0, -16383},
        {-50.0f, 0.0f, -8000, 0, -8192, 0, -6144, 0},
        {3000.0f, 0.0f, 14000, 0, -8192, 0, -6144, 0},     // 44000 wraps to -21536 first
    };
    for (const Case& c : cases) {
        CameraHarness h;
        // The pad holds the yaw axis before the pitch axis, while the angle pair on the next line
        // is stored pitch first.
        h.rdram.plant_table<float>(pad + 4, {c.yaw_axis, c.pitch_axis});
        h.rdram.plant_table<int16_t>(0x8033C770, {c.pitch, c.yaw});
        h.call(func_802858A4, {{0x8033C770, 4}, {subject + 0x16, 4}});
        EXPECT_EQ(h.s16_at(0x8033C770), c.pitch_after) << c.pitch_axis;
        EXPECT_EQ(h.s16_at(0x8033C772), c.yaw_after) << c.yaw_axis;
        EXPECT_EQ(h.s16_at(subject + 0x16), c.subject_pitch);
        EXPECT_EQ(h.s16_at(subject + 0x18), c.subject_yaw);
    }
}

// The view yaw is the subject's heading plus the look yaw plus a half turn of 0x8000. Here the sum
// is 0x11000, which wraps to 0x1000 as a 16-bit angle; the pitch passes through unchanged.
TEST(Group12_118, LookPlacement) {
    Fake<fn::func_8027FE20> place;
    CameraHarness h;
    h.s16(subject + 0x12, 0x7000);
    h.rdram.plant_table<int16_t>(0x8033C770, {-0x123, 0x2000});
    h.args({camera, camera + 4, camera + 0x10}).sets({reg::v0}).call(func_80285808);
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a,
              (std::array<uint32_t, 4>{camera + 4, camera + 0x10, f32_to_bits(125.0f), f32_to_bits(125.0f)}));
    EXPECT_EQ(place.calls()[0].stack_words<3>(),
              (std::array<uint32_t, 3>{f32_to_bits(250.0f), s16w(-0x123), s16w(0x7000 + 0x2000 + 0x8000)}));
    EXPECT_EQ(h.v0(), 0x7000u);
}

// Runs a transition of length 10 from step 0 to step 9. Each step is placed before the counter
// goes up, so the last one shows nine tenths of the way (distance 280) and not the end view
// itself.
TEST(Group12_118, TransitionTenSteps) {
    Fake<fn::func_8037888C> add(add_vec3);
    Fake<fn::func_8037A788> place;
    CameraHarness h;
    h.subject_at(1000.0f, 2000.0f, 3000.0f);
    plant_view(h, start_view, 10.0f, 20.0f, 30.0f, 100.0f, 0, 30000);
    plant_view(h, end_view, 30.0f, 20.0f, -70.0f, 300.0f, -7, -30000);
    // Length first, then the step counter that the routine advances at 0x8033C78E.
    h.rdram.plant_table<int16_t>(0x8033C78C, {10, 0});
    h.rdram.plant_table<uint16_t>(0x8033C848, {0x0155});
    // Nonzero angles are planted so that the zeroing checked after the first step is visible.
    h.rdram.plant_table<int16_t>(subject + 0x16, {5, 6});
    const std::initializer_list<gvda::testing::Range> changes = {
        {camera + 4, 12}, {0x8033C78E, 2}, {0x8033C848, 2}, {subject + 0x16, 4}};
    for (int n = 0; n < 10; ++n) {
        h.args({camera}).call(func_80285A2C, changes);
        // This must stop the test on failure, since the next line indexes the recorded calls with
        // n.
        ASSERT_EQ(place.calls().size(), static_cast<size_t>(n + 1));
        const auto& c = place.calls()[n];
        EXPECT_EQ(c.a[0], camera + 4);
        EXPECT_EQ(c.a[1], camera + 0x10);
        // The product is formed before the division, here and for the focus below. The floats are
        // compared exactly, so dividing first could round differently.
        EXPECT_EQ(bits_to_f32(c.a[2]), 100.0f + (200.0f * static_cast<float>(n)) / 10.0f) << n;
        EXPECT_EQ(c.a[3], s16w((n * -7) / 10)) << n;                 // toward zero: -0.7 -> 0, -6.3 -> -6
        // From 30000 to -30000 is -60000 the long way, or +5536 after adding 65536. Step 5 gives
        // 32768, which wraps to -32768.
        EXPECT_EQ(c.stack[0], s16w(30000 + (n * 5536) / 10)) << n;    // the short way round
        EXPECT_EQ(h.rdram.f32(camera + 4), 1000.0f + 10.0f + (20.0f * static_cast<float>(n)) / 10.0f);
        EXPECT_EQ(h.rdram.f32(camera + 12), 3000.0f + 30.0f + (-100.0f * static_cast<float>(n)) / 10.0f);
        EXPECT_EQ(h.s16_at(0x8033C78E), n + 1);
        // Bit 0x0100 marks a running transition: it survives steps 0 to 8 and is dropped at step
        // 9, leaving the other status bits alone.
        EXPECT_EQ(h.rdram.half(0x8033C848), n < 9 ? 0x0155u : 0x0055u) << n;
        EXPECT_EQ(h.rdram.half(subject + 0x16), 0u);
        EXPECT_EQ(h.rdram.half(subject + 0x18), 0u);
    }
    // n = 0 shows the start view exactly; the half-way yaw is -32768.
    EXPECT_EQ(bits_to_f32(place.calls()[0].a[2]), 100.0f);
    EXPECT_EQ(place.calls()[0].stack[0], s16w(30000));
    EXPECT_EQ(place.calls()[5].stack[0], s16w(-32768));
}

// Every interpolated value is divided by the length, so a length of 0 has no result and the call
// is expected to end in a break instead of returning.
TEST(Group12_118, TransitionOfLengthZeroBreaks) {
    Fake<fn::func_8037888C> add(add_vec3);
    Fake<fn::func_8037A788> place;
    CameraHarness h;
    h.rdram.plant_table<int16_t>(0x8033C78C, {0, 0});
    EXPECT_GAME_EXIT(h.args({camera}).call(func_80285A2C), "Encountered break at original vram 0x80285A2C");
}

// Status picks the path: 0x0100 runs the transition and returns 1, 0x0200 with control bit 0x0800
// holds the view, and no bits at all gives free look. In the last row control lacks 0x0800, so
// 0x2200 is cleared while 0x0004 stays.
TEST(Group12_118, LookModeStep) {
    struct Case {
        uint16_t look_bits, status, control, keys;
        uint32_t v0;
        uint16_t status_after;
        bool transition, held, look, hold_view;
    };
    const Case cases[] = {
        {0, 0x0100, 0, 0, 1, 0x2100, true, false, false, false},
        {1, 0x0000, 0, 0, 0, 0x0000, false, false, true, false},
        {1, 0x0000, 0, 0x4000, 0, 0x0000, false, false, true, true},
        {1, 0x0000, 0, 0x0008, 0, 0x0000, false, false, true, false},
        {1, 0x2200, 0x0800, 0x0001, 0, 0x2200, false, true, false, true},
        {1, 0x2204, 0x0000, 0, 0, 0x0004, false, false, false, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8028B850> beep;
        Fake<fn::func_80285A2C> transition;
        Fake<fn::func_802858A4> angles;
        Fake<fn::func_80285808> placement;
        Fake<fn::func_8028976C> toward(approach_s16);
        Fake<fn::func_80285370> hold;
        CameraHarness h;
        h.rdram.plant_table<uint16_t>(0x8033C68C, {c.look_bits});
        h.rdram.plant_table<uint16_t>(0x8033C848, {c.status, c.control});
        h.rdram.plant_table<uint16_t>(pad + 0x12, {c.keys});
        // A nonzero start value tells the paths apart: the transition leaves 9.0 in place and the
        // others reset it to 0.
        h.rdram.write_f32(0x8033C77C, 9.0f);
        h.subject_at(100.0f, 200.0f, 300.0f);
        h.rdram.plant_table<int16_t>(subject + 0x16, {3000, -500});
        h.vec(0x8033C808, 1.0f, 2.0f, 3.0f);
        h.vec(0x8033C814, 4.0f, 5.0f, 6.0f);
        h.args({camera}).sets({reg::v0}).call(
            func_80285D20, {{0x8033C68C, 2}, {0x8033C848, 2}, {0x8033C77C, 4}, {camera + 4, 24}, {subject + 0x16, 4}});
        EXPECT_EQ(h.v0(), c.v0);
        // The beep belongs to entering the mode: it sounds when the look bits were 0, and the call
        // then sets bit 0, which keeps later steps silent.
        EXPECT_EQ(beep.calls().size(), c.look_bits ? 0u : 1u);
        EXPECT_EQ(h.rdram.half(0x8033C68C), c.look_bits | 1u);
        EXPECT_EQ(h.rdram.half(0x8033C848), c.status_after);
        ASSERT_EQ(transition.calls().size(), c.transition ? 1u : 0u);
        if (c.transition) {
            EXPECT_EQ(transition.calls()[0].a[0], camera);
            EXPECT_EQ(h.rdram.f32(0x8033C77C), 9.0f);
            // The transition row ends here because the remaining checks expect the 0x8033C77C
            // reset, which that path does not make.
            continue;
        }
        EXPECT_EQ(h.rdram.f32(0x8033C77C), 0.0f);
        EXPECT_EQ(hold.calls().size(), c.hold_view ? 1u : 0u);
        EXPECT_EQ(angles.calls().size(), c.look ? 1u : 0u);
        ASSERT_EQ(placement.calls().size(), c.look ? 1u : 0u);
        if (c.look) {
            EXPECT_EQ(placement.calls()[0].a[0], camera);
            EXPECT_EQ(placement.calls()[0].a[1], camera + 4);
            EXPECT_EQ(placement.calls()[0].a[2], camera + 0x10);
        }
        ASSERT_EQ(toward.calls().size(), c.held ? 2u : 0u);
        if (c.held) {
            // The held view is the subject position plus two stored offsets: the one at 0x8033C808
            // gives the camera position (100 + 1) and the one at 0x8033C814 gives the focus (100 +
            // 4).
            EXPECT_EQ(h.rdram.f32(camera + 0x10), 101.0f);
            EXPECT_EQ(h.rdram.f32(camera + 0x18), 303.0f);
            EXPECT_EQ(h.rdram.f32(camera + 0x04), 104.0f);
            EXPECT_EQ(h.rdram.f32(camera + 0x0C), 306.0f);
            // The fourth word is filled from the recorded call itself, so the comparison pins only
            // the first three.
            EXPECT_EQ(toward.calls()[0].a, (std::array<uint32_t, 4>{subject + 0x16, 0, 1024, toward.calls()[0].a[3]}));
            EXPECT_EQ(toward.calls()[1].a[0], subject + 0x18);
            EXPECT_EQ(toward.calls()[1].a[2], 1024u);
            // Each angle moves toward 0 by at most 1024 per call: 3000 becomes 1976, while -500 is
            // within one step and lands on 0.
            EXPECT_EQ(h.s16_at(subject + 0x16), 3000 - 1024);
            EXPECT_EQ(h.s16_at(subject + 0x18), 0);
        }
    }
}
