// Camera pitch from the ground, bounded yaw, the anchored mode step and height clamping.
#include "camera_support.h"

#include <limits>

using namespace gvda;
using namespace camera_test;
using gvda::testing::Fake;

namespace {

// Runs four camera routines against planted guest memory, with the functions they call replaced by
// fakes. A fake can script what a callee returns or writes, and it records the registers and stack
// words it was given, so a case checks both the arguments passed down and the memory left behind.
// Fakes and planted values must be in place before the harness makes the call, and the recorded
// calls are read after it. The loops build new fakes and a new harness for each case, so call
// counts cover one run of the routine.
constexpr uint32_t ground = 0x80323000;
// Floats indexed by the upper 12 bits of an angle: 0x4000 >> 4 = 1024, hence the byte offset 4 *
// 1024. The cosine of the same angle sits 1024 entries further on, at 2048.
constexpr uint32_t sine = 0x80386000;
constexpr uint32_t focus = 0x80324000;
constexpr uint32_t position = 0x80324100;

} // namespace

// The result is 1456, plus the angle function's value when the ground ahead rises enough. Where
// the float at ground +0x24 is zero the rise must reach 100; with 0.5 there, a rise of 50 is
// enough and 0 is not. Ground whose first halfword is 40, or no ground found, leaves 1456.
TEST(Group12_116, PitchFromTheGround) {
    struct Case {
        bool found;
        int16_t kind;
        float nz, floor_y;
        bool angled;
    };
    // Subject y 50: the rise is floor_y - 50.
    const Case cases[] = {
        {true, 0, 0.0f, 150.0f, true},    // rise exactly 100 on a zero +0x24
        {true, 0, 0.0f, 149.9f, false},   // rise 99.9 keeps 1456
        {true, 0, -0.0f, 100.0f, false},  // either sign of zero
        {true, 0, 0.5f, 100.0f, true},
        {true, 40, 0.5f, 300.0f, false},
        {false, 0, 0.5f, 300.0f, false},
        {true, 0, 0.5f, 50.0f, false},    // no rise
        {true, 0, 0.5f, 20.0f, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80381900> floor(Search{c.found ? ground : 0, c.floor_y});
        // The scripted 0x2000 is 8192, so an angled case returns 1456 + 8192 = 9648, which cannot
        // be mistaken for the plain 1456.
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x2000); });
        CameraHarness h;
        h.subject_at(100.0f, 50.0f, 200.0f);
        // With sine 1 and cosine 0 the searched point, 40 units away from the subject, is x = 100
        // + 40 * 1 = 140 and z = 200 + 40 * 0 = 200.
        h.rdram.write_f32(sine + 4 * 1024, 1.0f); // sin(0x4000)
        h.rdram.write_f32(sine + 4 * 2048, 0.0f); // cos(0x4000)
        h.rdram.plant_table<int16_t>(ground, {c.kind});
        h.rdram.write_f32(ground + 0x24, c.nz);
        // Only the low halfword, 0x4000, is the angle. If the 5 above it were kept, the table
        // index would be 21504 instead of 1024 and the planted sine would be missed.
        h.args({0x00054000}).sets({reg::v0}).call(func_80280368);
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 140.0f);
        EXPECT_EQ(floor.calls()[0].f14, 50.0f);
        // The first two floats travel in f12 and f14, the third in an integer register, so it is
        // compared by its bits.
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(200.0f));
        // The count must stop the test on a mismatch, because the next checks index the first
        // recorded call.
        ASSERT_EQ(angle.calls().size(), c.angled ? 1u : 0u) << c.floor_y;
        if (c.angled) {
            EXPECT_EQ(angle.calls()[0].f12, 40.0f);
            EXPECT_EQ(angle.calls()[0].f14, c.floor_y - 50.0f);
        }
        EXPECT_EQ(h.v0(), c.angled ? 1456u + 0x2000u : 1456u);
    }
    // The sum wraps as an s16.
    Fake<fn::func_80381900> floor(Search{ground, 500.0f});
    // 1456 + 31744 = 33200 exceeds 32767, so as a signed halfword it becomes -32336, and the
    // returned register holds that value sign-extended.
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x7C00); });
    CameraHarness h;
    h.rdram.write_f32(ground + 0x24, 1.0f);
    h.args({0}).sets({reg::v0}).call(func_80280368);
    EXPECT_EQ(h.v0(), s16w(1456 + 0x7C00));
}

// The word at 0x8032DF38 selects the bounds handed to the clamp, whose result then replaces the
// yaw. A code without bounds returns the yaw argument untouched.
TEST(Group12_116, BoundedYawByStageScene) {
    struct Case {
        int32_t code;
        float x_max, x_min, z_max, z_min;
    };
    const Case cases[] = {
        {145, 8000.0f, -8000.0f, 111.0f, -8000.0f},
        {177, 4508.0f, -3739.0f, 222.0f, -333.0f},
        {209, 8192.0f, -8192.0f, 8192.0f, -8192.0f},
        {210, 2458.0f, -2458.0f, 444.0f, -555.0f},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80289F88> clamp([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFF9876); });
        CameraHarness h;
        // Each slot has its own value, so a read from the wrong one shows. Code 177 takes its z
        // bounds from the first two, 145 its upper z bound from the third, and 210 its z bounds
        // from the last two; 209 uses none of them.
        h.rdram.plant_table<float>(0x80337158, {222.0f, -333.0f, 111.0f, 444.0f, -555.0f});
        h.rdram.write_words(0x8032DF38, {static_cast<uint32_t>(c.code)});
        h.args({focus, position, 0x1234}).sets({reg::v0}).call(func_802806A4);
        ASSERT_EQ(clamp.calls().size(), 1u);
        const auto& call = clamp.calls()[0];
        EXPECT_EQ(call.a, (std::array<uint32_t, 4>{focus, position, f32_to_bits(c.x_max), f32_to_bits(c.x_min)}));
        // The four bounds do not fit beside the two pointers in the argument registers, so the z
        // pair goes on the stack as the fifth and sixth arguments.
        EXPECT_EQ(call.stack_words<2>(), (std::array<uint32_t, 2>{f32_to_bits(c.z_max), f32_to_bits(c.z_min)}));
        EXPECT_EQ(h.v0(), 0xFFFF9876u);
    }
    Fake<fn::func_80289F88> clamp;
    CameraHarness h;
    // 146 is one above a bounded code. The focus is put a million units out, so skipping the clamp
    // depends on the code and not on the position being inside some limit.
    h.rdram.write_words(0x8032DF38, {146});
    h.vec(focus, 1e6f, 0.0f, 1e6f);
    h.args({focus, position, 0x1234}).sets({reg::v0}).call(func_802806A4);
    EXPECT_TRUE(clamp.calls().empty());
    EXPECT_EQ(h.v0(), 0x1234u);
}

namespace {

// One run of the anchored step: the inputs first, then the expected results. A false object leaves
// the object pointer unplanted, and a false surface makes the floor search find nothing and yield
// -11000.
struct Anchored {
    bool object;
    uint32_t object_flag_word;
    int16_t event;
    float length;            // what the distance routine returns
    float threshold, far;    // 0x803371A0, 0x803371A4
    bool surface;
    int32_t code;
    int16_t stage;
    int16_t yaw_hold, look_yaw;
    // expected
    uint32_t oscillation;    // 0: none
    // Half the measured length, raised to at least 800; if that exceeds the threshold, far is
    // taken instead. For length 20000 and threshold 4000, 10000 is above 4000, so the distance is
    // 1500.
    float distance;          // of the first placement
    // Equals the first placement's distance, but at least 400: the case placed at 200 passes 400
    // on.
    float distance_floor;    // passed to func_80281188
    float py_after_floor;
    int16_t yaw_hold_after, look_yaw_after;
    float fy;
};

constexpr uint32_t object = 0x80325000;
// Guest memory the step may write, handed to the harness with the call: both vectors, the event
// halfword, the pair at 0x8033C75E that the faked func_80281188 fills, and the two yaw halfwords.
const std::initializer_list<gvda::testing::Range> changes = {
    {focus, 12}, {position, 12}, {subject + 0x1E, 2}, {0x8033C75E, 4}, {0x8033C768, 2}, {0x8033C772, 2}};
constexpr uint32_t plane = 0x80325400;

} // namespace

// The step averages subject and anchor into the focus, places the position from it, replaces the
// height with one taken from the floor, and places a second time. The yaw used throughout is the
// stored look yaw plus 0x2000.
TEST(Group12_116, AnchoredModeStep) {
    const Anchored cases[] = {
        // No object: anchor (1000, subject y, -500); length 1200 x 0.5 = 600 is raised to 800.
        {false, 0, 7, 1200.0f, 5000.0f, 1500.0f, true, 145, 1, -300, 0x100, 3, 800.0f, 800.0f, 570.0f, -44, 0x300,
         200.0f},
        {false, 0, 8, 1200.0f, 5000.0f, 1500.0f, true, 385, 1, -200, 0x100, 2, 800.0f, 800.0f, 445.0f, 0, 0x300, 200.0f},
        {false, 0, 0, 1200.0f, 5000.0f, 1500.0f, true, 100, 1, 300, 0x100, 0, 800.0f, 800.0f, 320.0f, 44, -0x100,
         200.0f},
        // Far: 0.5 x 20000 is above the threshold.
        {false, 0, 0, 20000.0f, 4000.0f, 1500.0f, false, 100, 1, 0, 0x100, 0, 1500.0f, 1500.0f, -11000.0f, 0, 0x100,
         200.0f},
        // The subject at the anchor: 0 is raised to 800 first, then the threshold replaces it; 200 -> 400 later.
        {false, 0, 0, 0.0f, 700.0f, 200.0f, false, 100, 4, 0, 0x100, 0, 200.0f, 400.0f, 777.0f, 0, 0x100, 200.0f},
        // Object anchor with flag 1: the anchor comes from the offset turned by the subject's angles.
        {true, 0x00030001, 0, 1200.0f, 5000.0f, 1500.0f, false, 100, 1, 0, 0x100, 0, 800.0f, 800.0f, -11000.0f, 0,
         0x100, 460.0f},
        // Flag 2 is not 1.
        {true, 0x00010002, 0, 1200.0f, 5000.0f, 1500.0f, false, 100, 1, 0, 0x100, 0, 800.0f, 800.0f, -11000.0f, 0,
         0x100, 350.0f},
    };
    for (const Anchored& c : cases) {
        Fake<fn::func_8028BD98> control;
        Fake<fn::func_8027F8B8> oscillate;
        // Copies the three words at object +0xA0 to the destination, so the anchor becomes (300,
        // 400, 500).
        Fake<fn::func_80287E28> object_position([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 12; k += 4) {
                sw(rdram, gpr(ctx, reg::a0) + k, lw(rdram, gpr(ctx, reg::a1) + 0xA0 + k));
            }
        });
        Fake<fn::func_8028AC28> length([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.length); });
        // Writes a fixed point instead of turning the offset. Its values differ from the object's
        // position, so the focus tells which of the two anchors was used.
        Fake<fn::func_8028CBF0> turn([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a0), 10.0f);
            swc1(rdram, gpr(ctx, reg::a0) + 4, 20.0f);
            swc1(rdram, gpr(ctx, reg::a0) + 8, 30.0f);
        });
        Fake<fn::func_8037A788> place(place_marked);
        Fake<fn::func_80381900> floor(Search{c.surface ? plane : 0, -11000.0f});
        // These halfwords must be read after this call: the second placement's distance is the 50,
        // and its pitch is 4096 + 0x100 = 0x1100.
        Fake<fn::func_80281188> extra([](uint8_t* rdram, velkor_context*) {
            sh(rdram, 0x8033C75E, 50);
            sh(rdram, 0x8033C760, 0x100);
        });
        CameraHarness h;
        h.subject_at(0.0f, 100.0f, 0.0f);
        h.rdram.plant_table<int16_t>(subject + 0x10, {0x111, 0x222, 0x333});
        h.s16(subject + 0x1E, c.event);
        h.rdram.plant_table<float>(camera + 0x28, {1000.0f, -500.0f});
        h.rdram.plant_table<float>(0x8032DFFC, {-1.0f, -2.0f, -3.0f});
        // In order: the length factor, the threshold, the far distance, the height the floor
        // search starts from, and the height used when the stage is 4.
        h.rdram.plant_table<float>(0x8033719C, {0.5f, c.threshold, c.far, 3000.0f, 777.0f});
        h.rdram.write_words(0x8032DF38, {static_cast<uint32_t>(c.code)});
        h.s16(0x8032DDF8, c.stage);
        h.s16(0x8033C768, c.yaw_hold);
        h.s16(0x8033C772, c.look_yaw);
        // Matters to the flag 1 case. The negated angle, 0x4000, hits the sine entry planted as 1,
        // which accounts for the extra 300 in the focus height: (100 + 20) / 2 + 100 + 300 = 460.
        h.s16(0x8033B1A4, -0x4000);
        h.rdram.write_f32(sine + 4 * 1024, 1.0f); // sin(0x4000)
        if (c.object) {
            h.rdram.write_words(0x8032DF30, {object});
            h.vec(object + 0xA0, 300.0f, 400.0f, 500.0f);
            h.rdram.write_words(object + 0x124, {c.object_flag_word});
        }
        // A level plane with offset -20 lies at y = 20, so the base height is 300 + 20 = 320. The
        // cases with codes 385 and 145 expect 125 and 250 more.
        h.rdram.plant_table<float>(plane + 0x1C, {0.0f, 1.0f, 0.0f, -20.0f});
        h.args({camera, focus, position}).sets({reg::v0}).call(func_802826A0, changes);

        EXPECT_EQ(control.calls()[0].a[0], camera);
        ASSERT_EQ(oscillate.calls().size(), c.oscillation ? 1u : 0u);
        if (c.oscillation) {
            EXPECT_EQ(oscillate.calls()[0].a[0], c.oscillation);
            // The event halfword is cleared once it has started an oscillation, so the same event
            // does not start another on the next step.
            EXPECT_EQ(h.rdram.half(subject + 0x1E), 0u);
        }
        ASSERT_EQ(length.calls().size(), 1u);
        EXPECT_EQ(length.calls()[0].a[0], subject + 4);
        const uint32_t anchor = length.calls()[0].a[1];
        EXPECT_EQ(object_position.calls().size(), c.object ? 1u : 0u);
        // Only the low halfword counts. The word 0x00010002 has its 1 in the upper half and must
        // not trigger the turn.
        const bool flag1 = c.object && (c.object_flag_word & 0xFFFF) == 1;
        ASSERT_EQ(turn.calls().size(), flag1 ? 1u : 0u);
        float ax = 1000.0f, az = -500.0f;
        if (c.object) {
            ax = 300.0f, az = 500.0f;
        }
        if (flag1) {
            // The third argument is compared with itself, which leaves its address open; the next
            // check compares what it points to.
            EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{anchor, subject + 4, turn.calls()[0].a[2], subject + 0x10}));
            EXPECT_EQ(h.rdram.read(turn.calls()[0].a[2], 12), h.rdram.read(0x8032DFFC, 12)); // a copy of the offset
            ax = 10.0f, az = 30.0f;
        }
        // Built from the look yaw as it was before the call. With 0x100 the step uses 0x2100, and
        // a change to 0x300 takes effect only in a later step.
        const int16_t yaw = static_cast<int16_t>(c.look_yaw + 0x2000);
        ASSERT_EQ(place.calls().size(), 2u);
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{focus, position, f32_to_bits(c.distance), 4096}));
        EXPECT_EQ(place.calls()[0].stack[0], s16w(yaw));
        const float fx = (ax + 0.0f) * 0.5f, fz = (az + 0.0f) * 0.5f;
        EXPECT_EQ(h.rdram.f32(focus), fx);
        EXPECT_EQ(h.rdram.f32(focus + 8), fz);
        ASSERT_EQ(floor.calls().size(), 1u);
        // The search is made at the planted centre (1000, -500) even when an object supplies the
        // anchor.
        EXPECT_EQ(floor.calls()[0].f12, 1000.0f);
        EXPECT_EQ(floor.calls()[0].f14, 3000.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(-500.0f));
        EXPECT_EQ(extra.calls()[0].f12, c.distance_floor);
        EXPECT_EQ(extra.calls()[0].a[1], 6144u);
        EXPECT_EQ(place.calls()[1].a, (std::array<uint32_t, 4>{position, position, f32_to_bits(50.0f), 0x1100}));
        EXPECT_EQ(place.calls()[1].stack[0], s16w(yaw));
        // The second placement adds the marks (50, 0x1100, yaw) to the position left by the floor step.
        EXPECT_EQ(h.rdram.f32(position + 4), c.py_after_floor + 4352.0f) << c.code;
        EXPECT_EQ(h.rdram.f32(position + 0), fx + c.distance + 50.0f);
        EXPECT_EQ(h.s16_at(0x8033C768), c.yaw_hold_after);
        EXPECT_EQ(h.s16_at(0x8033C772), c.look_yaw_after);
        EXPECT_EQ(h.rdram.f32(focus + 4), c.fy);
        EXPECT_EQ(h.v0(), s16w(yaw));
    }
}

TEST(Group12_116, AnchoredModeFloorPlaneHeight) {
    // A sloped plane: y = 300 - (nx x + nz z + offset) / ny at the position's x and z.
    Fake<fn::func_8028BD98> control;
    // 2000 * 0.5 = 1000 lies between the minimum of 800 and the threshold of 5000, so it reaches
    // the placement unchanged.
    Fake<fn::func_8028AC28> length([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 2000.0f); });
    Fake<fn::func_8037A788> place(place_marked);
    Fake<fn::func_80381900> floor(Search{plane, 0.0f});
    // Zeros leave the second placement with only the fixed pitch of 4096 to add to the height.
    Fake<fn::func_80281188> extra([](uint8_t* rdram, velkor_context*) { sh(rdram, 0x8033C75E, 0); sh(rdram, 0x8033C760, 0); });
    CameraHarness h;
    h.rdram.plant_table<float>(0x8033719C, {0.5f, 5000.0f, 1500.0f, 3000.0f, 777.0f});
    h.rdram.plant_table<float>(plane + 0x1C, {0.3f, 0.7f, 0.1f, -13.0f});
    h.args({camera, focus, position}).call(func_802826A0, changes);
    // Anchor and subject at 0: focus (0, 125, 0); the first placement adds (1000, 4096, 0x2000).
    const float y = 300.0f - (0.3f * 1000.0f + 0.1f * 8192.0f + -13.0f) / 0.7f;
    EXPECT_EQ(h.rdram.f32(position + 4), y + 4096.0f);
}

// The height is kept at least 125 above the floor and 125 below the ceiling. When the two limits
// cross, as 115 and -25 do, it goes to their midpoint, 45.
TEST(Group12_116, HeightClamp) {
    struct Case {
        float floor, ceiling; // found at the position y = 0
        float y_after;
    };
    const float none_floor = -11000.0f, none_ceiling = 20000.0f;
    // The ceiling limit of 100 - 125 = -25 alone would lower the height, yet 0 is expected: with
    // both bounds counted as found, the NaN also keeps the ceiling from acting.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {-10.0f, 100.0f, 45.0f},            // both: midpoint of 115 and -25
        {-10.0f, none_ceiling, 115.0f},     // floor only
        {none_floor, 100.0f, -25.0f},       // ceiling only
        {-200.0f, 500.0f, 0.0f},            // room enough
        {100.0f, 1000.0f, 225.0f},          // floor above: raised to it
        {-1000.0f, -100.0f, -225.0f},       // ceiling below: lowered to it
        {nan, 100.0f, 0.0f},                // a NaN floor differs but fails every ordered test
    };
    for (const Case& c : cases) {
        // Moves x from 10 to 11, so the searches below prove that the walls are resolved first and
        // the moved position is used.
        Fake<fn::func_80380DE8> walls([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a0), lwc1(rdram, gpr(ctx, reg::a0)) + 1.0f); // pushed in x
        });
        Fake<fn::func_80381900> floor(Search{ground, c.floor});
        Fake<fn::func_80381264> ceiling(Search{ground, c.ceiling});
        CameraHarness h;
        // The values meaning that nothing was found are read from memory. A search result equal to
        // its marker drops that bound.
        h.rdram.plant_table<float>(0x8033739C, {none_floor, none_ceiling, none_floor, none_ceiling, none_floor, none_ceiling});
        h.vec(position, 10.0f, 0.0f, 30.0f);
        h.args({position, 0x80330000}).call(func_8028F670, {{position, 12}});
        ASSERT_EQ(walls.calls().size(), 1u);
        EXPECT_EQ(walls.calls()[0].a, (std::array<uint32_t, 4>{position, position + 4, position + 8, 0}));
        EXPECT_EQ(walls.calls()[0].stack[0], f32_to_bits(100.0f));
        ASSERT_EQ(floor.calls().size(), 1u);
        ASSERT_EQ(ceiling.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 11.0f); // after the push
        EXPECT_EQ(floor.calls()[0].f14, 50.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(30.0f));
        EXPECT_EQ(ceiling.calls()[0].f12, 11.0f);
        EXPECT_EQ(ceiling.calls()[0].f14, -50.0f);
        EXPECT_EQ(h.rdram.f32(position + 4), c.y_after) << c.floor << " " << c.ceiling;
    }
    // The searches start 50 above and 50 below the position's own y.
    Fake<fn::func_80380DE8> walls;
    Fake<fn::func_80381900> floor(Search{0, -11000.0f});
    Fake<fn::func_80381264> ceiling(Search{0, 20000.0f});
    CameraHarness h;
    // A height other than 0 shows that the offsets are relative: 7.25 + 50 = 57.25 and 7.25 - 50 =
    // -42.75.
    h.vec(position, 10.0f, 7.25f, 30.0f);
    h.args({position, 0x80330000}).call(func_8028F670, {{position, 12}});
    EXPECT_EQ(floor.calls().at(0).f14, 57.25f);
    EXPECT_EQ(ceiling.calls().at(0).f14, -42.75f);
}
