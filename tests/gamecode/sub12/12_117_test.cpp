// Camera follow step behind the subject with turn requests.
#include "camera_support.h"

#include <tuple>

using namespace gvda;
using namespace camera_test;
using gvda::testing::Fake;

namespace {

// Exercises one camera step that follows the subject from behind, mostly through a helper that
// plants the inputs, runs the step and collects what it handed to the final placement. The
// measured distance, pitch and yaw come from a fake, while the approach helpers do real stepping,
// so the expected numbers can be worked out by hand. Two hold counters, for yaw and pitch, carry a
// turn request over to later steps. A last test covers the codes that send the result through a
// bounds function.
constexpr uint32_t focus = 0x80324000;
constexpr uint32_t position = 0x80324100;

// The defaults describe a plain step without requests, so a case sets only what it is about. The
// measured distance of 1000 lies above the limit of 800 on purpose.
struct Input {
    uint32_t flags = 0;           // subject +0x00
    int16_t angle = 0x100;        // subject +0x10: the pitch target is its negation
    int16_t facing = 0x1000;      // subject +0x12: the yaw base is facing - 0x8000
    uint16_t options = 0;         // 0x8033C684
    uint16_t requests = 0;        // 0x8033C68E
    uint16_t keys = 0;            // control +0x12
    int16_t yaw_hold = 0, pitch_hold = 0;
    float d = 1000.0f;            // measured
    int16_t p = 0, y = 0;
    int32_t code = 100;
};

struct Output {
    float d, fy;
    int16_t p, y;
    int16_t yaw_hold, pitch_hold;
    size_t beeps, turn_sounds, distance_steps;
    uint32_t v0;
};

// Checks the calls common to each run, then returns the placement's arguments and the sound
// counts.
Output run(const Input& in) {
    Fake<fn::func_80378800> copy(copy_vec3);
    // The -1 here and the 0x7777 below are values that no expected result contains; both functions
    // are called once, but the distance and pitch come from the measurement.
    Fake<fn::func_8028AC28> length([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -1.0f); });
    Fake<fn::func_8028AA28> pitch([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x7777); });
    // The results go out through pointers: distance in a2, pitch in a3, and the yaw pointer as the
    // fifth argument on the stack.
    Fake<fn::func_8037A69C> measure([&](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a2), in.d);
        sh(rdram, gpr(ctx, reg::a3), static_cast<uint16_t>(in.p));
        sh(rdram, stack_arg(rdram, ctx, 0), static_cast<uint16_t>(in.y));
    });
    Fake<fn::func_8028976C> step(approach_s16);
    Fake<fn::func_802899CC> step_f(approach_f32);
    Fake<fn::func_8028B850> beep;
    Fake<fn::func_8028B8B8> turn_sound;
    Fake<fn::func_8037A788> place;
    Fake<fn::func_80289F88> bounds;
    CameraHarness h;
    h.subject_at(10.0f, 20.0f, 30.0f);
    h.rdram.write_words(subject, {in.flags});
    h.rdram.plant_table<int16_t>(subject + 0x10, {in.angle, in.facing});
    h.rdram.plant_table<uint16_t>(0x8033C684, {in.options});
    h.rdram.plant_table<uint16_t>(0x8033C68E, {in.requests});
    h.rdram.plant_table<uint16_t>(pad + 0x12, {in.keys});
    h.rdram.plant_table<int16_t>(0x8033C768, {in.yaw_hold, in.pitch_hold});
    h.rdram.write_words(0x8032DF38, {static_cast<uint32_t>(in.code)});
    h.args({camera, focus, position}).sets({reg::v0}).call(func_80282D78, {{focus, 12}, {0x8033C768, 4}});
    EXPECT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a[0], focus);
    EXPECT_EQ(copy.calls()[0].a[1], subject + 4);
    EXPECT_EQ(length.calls().size(), 1u);
    EXPECT_EQ(pitch.calls().size(), 1u);
    EXPECT_EQ(measure.calls().size(), 1u);
    EXPECT_EQ(measure.calls()[0].a[0], focus);
    EXPECT_EQ(measure.calls()[0].a[1], position);
    Output out{};
    // The function returns a value, so a fatal ASSERT cannot be used here. It records the failure
    // and returns zeros before the missing call is indexed.
    if (place.calls().size() != 1) {
        ADD_FAILURE() << "placed " << place.calls().size() << " times";
        return out;
    }
    const auto& c = place.calls()[0];
    EXPECT_EQ(c.a[0], focus);
    EXPECT_EQ(c.a[1], position);
    out.d = bits_to_f32(c.a[2]);
    out.p = static_cast<int16_t>(c.a[3]);
    out.y = static_cast<int16_t>(c.stack[0]);
    out.fy = h.rdram.f32(focus + 4);
    out.yaw_hold = static_cast<int16_t>(h.rdram.half(0x8033C768));
    out.pitch_hold = static_cast<int16_t>(h.rdram.half(0x8033C76A));
    out.beeps = beep.calls().size();
    out.turn_sounds = turn_sound.calls().size();
    out.distance_steps = step_f.calls().size();
    out.v0 = h.v0();
    return out;
}

// The yaw after one step from y toward target with divisor d (the approach of func_802894B4).
int16_t yaw_step(int16_t y, int16_t target, int32_t d) {
    int16_t diff = static_cast<int16_t>(y - target);
    diff = static_cast<int16_t>(diff - diff / d);
    return static_cast<int16_t>(diff + target);
}

// The direction opposite the default facing: 4096 - 32768 = -28672.
constexpr int16_t base = static_cast<int16_t>(0x1000 - 0x8000);

} // namespace

TEST(Group12_117, FollowStepDefaults) {
    const Output o = run({});
    EXPECT_EQ(o.fy, 20.0f + 125.0f);
    EXPECT_EQ(o.d, 800.0f);              // 1000 held to 800
    EXPECT_EQ(o.p, -0x80);               // toward -0x100 by 128 (no 0x6000 flag)
    EXPECT_EQ(o.y, yaw_step(0, base, 32)); // pitch 0: divisor 32
    EXPECT_EQ(o.v0, s16w(o.y));
    EXPECT_EQ(o.beeps, 0u);
}

TEST(Group12_117, NearLimitsAndPitchStep) {
    Input in;
    // Option 0x1 lowers the distance limit from 800 to 350 and the focus offset from 125 to 120.
    in.options = 0x1;
    in.flags = 0x2000;
    Output o = run(in);
    EXPECT_EQ(o.d, 350.0f);              // 1000 pulled to 350 in one step
    EXPECT_EQ(o.fy, 20.0f + 120.0f);
    EXPECT_EQ(o.p, -32);                 // the 0x2000 flag keeps the step at 32
    in = {};
    // Too near without the option: 120 is raised to the minimum of 300.
    in.d = 120.0f;
    o = run(in);
    EXPECT_EQ(o.d, 300.0f);
}

// The divisor drops by one for each full 512 of the pitch's magnitude and does not fall below 1:
// 1023 gives 32 - 1 = 31, 15360 gives 32 - 30 = 2. The pitch -32768 has no positive counterpart as
// a signed halfword and is expected to give 32.
TEST(Group12_117, YawDivisorFromThePitch) {
    struct Case {
        int16_t p;
        int32_t divisor;
    };
    const Case cases[] = {{0, 32}, {16384, 1}, {-16384, 1}, {-32768, 32}, {1023, 31}, {-1024, 30}, {15360, 2}};
    for (const Case& c : cases) {
        Input in;
        in.p = c.p;
        // The target is the negated angle, so this puts it on the measured pitch and the divisor
        // does not depend on whether it is taken before or after the pitch step.
        in.angle = static_cast<int16_t>(-c.p); // the pitch stays where it is
        const Output o = run(in);
        EXPECT_EQ(o.y, yaw_step(0, base, c.divisor)) << c.p;
    }
}

// A request sets its counter to 30 and picks the offset or pitch target; a running counter without
// a request drops by one and changes the step size. The sound depends on the keys: each yaw
// request needs its own, while request 0x4 also sounds with key 0x8.
TEST(Group12_117, HoldCountersAndRequests) {
    struct Case {
        uint16_t requests, keys;
        int16_t yaw_hold, pitch_hold;
        float d;
        // expected
        int32_t divisor;
        int16_t yaw_offset;
        int16_t pitch_target;
        int32_t pitch_step;
        int16_t yaw_hold_after, pitch_hold_after;
        float d_after;
        size_t turn_sounds;
    };
    const Case cases[] = {
        {0, 0, 10, 0, 500.0f, 8, 0, -0x100, 128, 9, 0, 500.0f, 0},
        {0, 0, 0, 10, 500.0f, 32, 0, 0, 2048, 0, 9, 500.0f, 0},
        {0x2, 0x2, 0, 0, 500.0f, 2, -16376, -0x100, 128, 30, 0, 505.0f, 1},
        {0x1, 0x0, 10, 0, 500.0f, 2, 16376, -0x100, 128, 30, 0, 505.0f, 0},    // the request wins over the counter
        {0x3, 0x3, 0, 0, 900.0f, 2, 16376, -0x100, 128, 30, 0, 800.0f, 2},    // the later request holds
        {0x4, 0x8, 0, 0, 500.0f, 32, 0, -12288, 2048, 0, 30, 505.0f, 1},
        {0xC, 0x0, 0, 0, 500.0f, 32, 0, 12288, 2048, 0, 30, 510.0f, 0},
        {0x8, 0x1, 0, 0, 800.0f, 32, 0, 12288, 2048, 0, 30, 800.0f, 0},       // key 0x1 is no pitch key
        {0x2, 0x1, 0, 0, 500.0f, 2, -16376, -0x100, 128, 30, 0, 505.0f, 0},   // each yaw request has its own key
        {0x1, 0x2, 0, 0, 500.0f, 2, 16376, -0x100, 128, 30, 0, 505.0f, 0},
    };
    for (const Case& c : cases) {
        Input in;
        in.requests = c.requests;
        in.keys = c.keys;
        in.yaw_hold = c.yaw_hold;
        in.pitch_hold = c.pitch_hold;
        in.d = c.d;
        const Output o = run(in);
        // One step from a measured pitch of 0, stopped at the target: -12288 with step 2048 gives
        // -2048, and -0x100 with step 128 gives -128.
        const int16_t p = static_cast<int16_t>(c.pitch_target < 0 ? std::max(-c.pitch_step, int32_t{c.pitch_target})
                                                                  : std::min(c.pitch_step, int32_t{c.pitch_target}));
        // The cast matters for the offset -16376: -28672 - 16376 = -45048 wraps to 20488, so the
        // yaw turns the other way, to 10244.
        EXPECT_EQ(o.y, yaw_step(0, static_cast<int16_t>(base + c.yaw_offset), c.divisor)) << c.requests;
        EXPECT_EQ(o.p, p) << c.requests;
        EXPECT_EQ(o.yaw_hold, c.yaw_hold_after);
        EXPECT_EQ(o.pitch_hold, c.pitch_hold_after);
        EXPECT_EQ(o.d, c.d_after);
        EXPECT_EQ(o.turn_sounds, c.turn_sounds);
    }
}

TEST(Group12_117, RequestsMoveTheDistanceOnlyBelowTheLimit) {
    // Two yaw requests: each moves a distance below 800 by 5; one at 800 is not moved at all.
    Input in;
    in.requests = 0x3;
    in.d = 700.0f;
    Output o = run(in);
    EXPECT_EQ(o.distance_steps, 2u);
    EXPECT_EQ(o.d, 710.0f);
    in.d = 800.0f;
    o = run(in);
    EXPECT_EQ(o.distance_steps, 0u);
    EXPECT_EQ(o.d, 800.0f);
}

TEST(Group12_117, PitchRequestsReachTheirTargets) {
    // Measured pitches within one step of the targets: the pitch lands on them exactly.
    for (const auto& [requests, p, target] : {std::tuple<uint16_t, int16_t, int16_t>{0x4, -11000, -12288},
                                             std::tuple<uint16_t, int16_t, int16_t>{0x8, 11000, 12288}}) {
        Input in;
        in.requests = requests;
        in.p = p;
        EXPECT_EQ(run(in).p, target) << requests;
    }
}

// One counter reaching 28 sounds once, unless the other stands at 5 or 28 after the same
// count-down. With the other at 0, 3 or 29 it still sounds.
TEST(Group12_117, HoldSound) {
    struct Case {
        int16_t yaw_hold, pitch_hold;
        size_t beeps;
    };
    // Counters as left by the count-down: 29 -> 28.
    const Case cases[] = {{0, 29, 1}, {29, 0, 1}, {29, 29, 0}, {6, 29, 0}, {4, 29, 1}, {29, 6, 0}, {30, 29, 1}};
    for (const Case& c : cases) {
        Input in;
        in.yaw_hold = c.yaw_hold;
        in.pitch_hold = c.pitch_hold;
        EXPECT_EQ(run(in).beeps, c.beeps) << c.yaw_hold << " " << c.pitch_hold;
    }
}

TEST(Group12_117, StageSceneBounds) {
    struct Case {
        int32_t code;
        float x_max, x_min, z_max, z_min;
    };
    const Case cases[] = {{177, 4508.0f, -3739.0f, 1.5f, -2.5f},
                          {209, 8192.0f, -8192.0f, 8192.0f, -8192.0f},
                          {210, 2458.0f, -2458.0f, 3.5f, -4.5f}};
    for (const Case& c : cases) {
        Fake<fn::func_80378800> copy(copy_vec3);
        Fake<fn::func_8028AC28> length;
        Fake<fn::func_8028AA28> pitch;
        Fake<fn::func_8037A69C> measure;
        Fake<fn::func_8028976C> step(approach_s16);
        Fake<fn::func_8037A788> place;
        // The result replaces the computed yaw, so the step must return it unchanged.
        Fake<fn::func_80289F88> bounds([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFFA000); });
        CameraHarness h;
        // Codes 177 and 210 read their z bounds from these two pairs; code 209 takes nothing from
        // them.
        h.rdram.plant_table<float>(0x803371B0, {1.5f, -2.5f, 3.5f, -4.5f});
        h.rdram.write_words(0x8032DF38, {static_cast<uint32_t>(c.code)});
        h.args({camera, focus, position}).sets({reg::v0}).call(func_80282D78, {{focus, 12}, {0x8033C768, 4}});
        ASSERT_EQ(bounds.calls().size(), 1u);
        // The position comes before the focus in this call.
        EXPECT_EQ(bounds.calls()[0].a,
                  (std::array<uint32_t, 4>{position, focus, f32_to_bits(c.x_max), f32_to_bits(c.x_min)}));
        EXPECT_EQ(bounds.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{f32_to_bits(c.z_max), f32_to_bits(c.z_min)}));
        EXPECT_EQ(h.v0(), 0xFFFFA000u);
    }
}
