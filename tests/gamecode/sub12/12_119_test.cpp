// Camera start-up and the smooth random wobble of the focus.
#include "camera_support.h"

#include <functional>
#include <vector>

using namespace gvda;
using namespace camera_test;
using gvda::testing::Fake;

namespace {

// Both blocks lie inside the 0x200 bytes from 0x80326000 that the start-up call is given as a
// range, so moving either one means adjusting that range.
constexpr uint32_t scene = 0x80326000;
constexpr uint32_t object = 0x80326100;

// The defaults give stage 9, scene 1, a pair that takes none of the special offsets, so a test
// sets only the fields it is about.
struct Startup {
    int16_t stage = 9;
    uint8_t scene_index = 1;
    uint8_t mode = 5;
    uint32_t hold_flag = 1;
    bool object = false;
    std::vector<uint32_t> near_answers; // v0 of the successive subject-near tests
};

struct StartupResult {
    // The offset as handed to the turning routine, before any turn, which lets the tests compare
    // it with plain table values.
    std::array<float, 3> offset;
    std::vector<uint32_t> sub_modes;
    std::vector<std::array<float, 3>> near_points;
    uint16_t status;
    uint8_t saved_mode;
    size_t floor_searches, mode_13_calls;
    float camera_y;
};

// Runs one start-up with its callees replaced and gathers what they saw. The check callback runs
// twice, once after the default memory is planted and once after the call, so it can both override
// inputs and inspect results, and must tell the two apart.
StartupResult start(const Startup& in, const std::function<void(CameraHarness&)>& check = {}) {
    size_t near_calls = 0;
    StartupResult r{};
    // With a pointer as first argument the three floats arrive in integer registers, so their bits
    // are stored as plain words.
    Fake<fn::func_80378840> set_vec([](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a0), gpr(ctx, reg::a1));
        sw(rdram, gpr(ctx, reg::a0) + 4, gpr(ctx, reg::a2));
        sw(rdram, gpr(ctx, reg::a0) + 8, gpr(ctx, reg::a3));
    });
    // Each field gets its own pattern, so a value copied to the wrong place in the saved record
    // shows up at once.
    Fake<fn::func_8028FC9C> status([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t rec = gpr(ctx, reg::a0);
        sw(rdram, rec + 0x00, 0x11111111);
        sw(rdram, rec + 0x04, 0x22222222);
        sh(rdram, rec + 0x08, 0x3333);
        sw(rdram, rec + 0x0C, 0x44444444);
        sh(rdram, rec + 0x10, 0x5555);
        sw(rdram, rec + 0x14, 0x66666666);
    });
    // The first two floats travel in f12 and f14 and the third in a2. Answers are used in call
    // order, and once the list runs out every further test is answered 0, meaning not near.
    Fake<fn::func_802892D8> near([&](uint8_t*, velkor_context* ctx) {
        r.near_points.push_back({get_f32(ctx, 12), get_f32(ctx, 14), bits_to_f32(gpr(ctx, reg::a2))});
        set_gpr(ctx, reg::v0, near_calls < in.near_answers.size() ? in.near_answers[near_calls] : 0);
        ++near_calls;
    });
    Fake<fn::func_8028C13C> sub_mode;
    // Leaving the offset unturned keeps the expected camera position a simple sum of subject and
    // offset.
    Fake<fn::func_8028CBF0> turn([&](uint8_t* rdram, velkor_context* ctx) {
        r.offset = {lwc1(rdram, gpr(ctx, reg::a2)), lwc1(rdram, gpr(ctx, reg::a2) + 4), lwc1(rdram, gpr(ctx, reg::a2) + 8)};
        for (uint32_t k = 0; k < 12; k += 4) { // destination = origin + offset, unturned
            swc1(rdram, gpr(ctx, reg::a0) + k, lwc1(rdram, gpr(ctx, reg::a1) + k) + lwc1(rdram, gpr(ctx, reg::a2) + k));
        }
    });
    Fake<fn::func_80381900> floor(Search{0x80327000, 40.0f});
    Fake<fn::func_8028D888> mode_13;
    Fake<fn::func_8028526C> hold;
    // The result is a sign-extended 16-bit angle; the halfword 0x9ABC is what the tests look for
    // in the camera and its saved copies.
    Fake<fn::func_8028AAD8> yaw([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0xFFFF9ABC); });
    CameraHarness h;
    h.subject_at(100.0f, 200.0f, 300.0f);
    h.rdram.plant_table<int16_t>(subject + 0x10, {1, 2, 3});
    h.rdram.write_words(0x8032DDCC, {scene});
    h.rdram.write(scene, {in.scene_index});
    h.s16(0x8032DDF8, in.stage);
    h.rdram.write_words(0x8032D5F0, {in.hold_flag});
    if (in.object) {
        // The name here is the address constant, not the flag of the same name in the input
        // struct.
        h.rdram.write_words(0x8032DF30, {object});
    }
    h.rdram.write(camera, {in.mode, 0x42});
    // Five different values, so the probe-point checks show which table entry feeds which
    // coordinate.
    h.rdram.plant_table<float>(0x803372E0, {1.25f, 2.25f, 3.25f, 4.25f, 5.25f});
    if (check) {
        check(h);
    }
    h.args({camera}).call(func_8028724C, {{0x80326000, 0x200}, {0x8032DF38, 8}, {0x8032DF6C, 12}, {0x8033C588, 0x660},
                                        {camera, 0x40}});
    for (const auto& c : sub_mode.calls()) {
        EXPECT_EQ(c.a[0], camera);
        r.sub_modes.push_back(c.a[1]);
    }
    r.status = h.rdram.half(0x8033C848);
    r.saved_mode = h.rdram.byte(0x8033C6D4);
    r.floor_searches = floor.calls().size();
    r.mode_13_calls = mode_13.calls().size();
    r.camera_y = h.rdram.f32(camera + 0x14);
    if (check) {
        // The fixture's state after the call, for the resets test.
        h.rdram.write_words(0x80326000, {0});
        check(h);
    }
    EXPECT_EQ(hold.calls().size(), 1u);
    EXPECT_EQ(yaw.calls().size(), 1u);
    return r;
}

} // namespace

// The first callback fills the state with leftovers such as 7, 1.0 and 0xFFFF, and the second
// checks what start-up made of them. Without the leftovers a missing reset would pass unnoticed in
// zeroed memory.
TEST(Group12_119, StartupResetsAndPlacesTheCamera) {
    int phase = 0;
    start({}, [&](CameraHarness& h) {
        if (phase++ == 0) {
            h.rdram.write_words(0x8032DF38, {0xFFFFFFFF});                   // previous code -1
            h.rdram.plant_table<int16_t>(0x8033C594, {7, 7});
            h.rdram.write(0x8033C598, {7});
            h.rdram.plant_table<uint16_t>(0x8033C684, {0xFFFF});
            h.rdram.plant_table<float>(0x8033725C, {1.5f, 2.5f, 0.0f, 3.5f});
            h.rdram.plant_table<int16_t>(0x8033C712, {7});
            h.rdram.plant_table<int16_t>(0x8033C74C, {7});
            h.rdram.plant_table<int16_t>(0x8033C754, {7});
            h.rdram.plant_table<uint16_t>(0x8033C848, {0x0100, 0xFFFF});
            h.vec(0x8033C7D0, 1.0f, 1.0f, 1.0f);
            h.vec(0x8033C588, 1.0f, 1.0f, 1.0f);
            h.rdram.plant_table<int16_t>(0x8033CA50, {7, 7, 7, 7, 7});
            h.rdram.plant_table<float>(0x8033C66C, {1.0f, 1.0f});
            h.rdram.plant_table<int16_t>(0x8033C668, {7});
            h.rdram.plant_table<int16_t>(0x8033C674, {7, 7, 7});
            h.rdram.write(camera + 0x30, {7});
            return;
        }
        EXPECT_EQ(h.rdram.word(0x8032DF38), 145u); // scene 1 of stage 9
        // A plain arithmetic shift by 4 would give -1 here, so the planted -1 tells the two ways
        // of dividing apart.
        EXPECT_EQ(h.rdram.word(0x8032DF3C), 0u);   // -1 / 16 rounds toward zero
        EXPECT_EQ(h.rdram.word(0x8033C594), 0u);
        EXPECT_EQ(h.rdram.byte(0x8033C598), 0u);
        // The halfword is replaced as a whole: all bits were set before, and only 0x4 is left.
        EXPECT_EQ(h.rdram.half(0x8033C684), 0x4u);
        EXPECT_EQ(h.rdram.byte(0x8033C6D4), 5u);
        EXPECT_EQ(h.rdram.byte(0x8033C6D5), 0x42u);
        EXPECT_EQ(h.rdram.f32(0x8033C744), 1.5f);
        EXPECT_EQ(h.rdram.f32(0x8033C748), 2.5f);
        EXPECT_EQ(h.rdram.f32(0x8033C73C), 3.5f);
        EXPECT_EQ(h.rdram.half(0x8033C712), 0u);
        EXPECT_EQ(h.rdram.half(0x8033C74C), 0u);
        EXPECT_EQ(h.rdram.half(0x8033C754), 0u);
        // Only bit 0 of the control halfword is cleared; the status halfword beside it keeps its
        // 0x0100.
        EXPECT_EQ(h.rdram.half(0x8033C84A), 0xFFFEu);
        EXPECT_EQ(h.rdram.half(0x8033C848), 0x0100u);
        EXPECT_EQ(h.rdram.read(0x8033C7D0, 12), std::vector<uint8_t>(12, 0));
        EXPECT_EQ(h.rdram.read(0x8033C588, 12), std::vector<uint8_t>(12, 0));
        EXPECT_EQ(h.rdram.word(0x8033C600), 0x11111111u);
        EXPECT_EQ(h.rdram.word(0x8033C604), 0x22222222u);
        EXPECT_EQ(h.rdram.half(0x8033C608), 0x3333u);
        EXPECT_EQ(h.rdram.word(0x8033C60C), 0x44444444u);
        // The record's last two fields change places in the saved copy: the word from 0x14 comes
        // before the halfword from 0x10.
        EXPECT_EQ(h.rdram.word(0x8033C610), 0x66666666u);
        EXPECT_EQ(h.rdram.half(0x8033C614), 0x5555u);
        // Two tables of 32 eight-byte entries follow each other, 0x8033C850 and 0x8033C950. A
        // first byte of 0xFF is the reset mark in both.
        for (uint32_t i = 0; i < 32; ++i) {
            EXPECT_EQ(h.rdram.byte(0x8033C850 + 8 * i), 0xFFu);
            EXPECT_EQ(h.rdram.byte(0x8033C851 + 8 * i), 0u);
            EXPECT_EQ(h.rdram.byte(0x8033C950 + 8 * i), 0xFFu);
        }
        // One entry past the second table is 0x8033CA50, so this catches a fill that runs on too
        // far.
        EXPECT_EQ(h.rdram.byte(0x8033C950 + 8 * 32), 0u);
        EXPECT_EQ(h.rdram.half(0x8033CA50), 0u);
        EXPECT_EQ(h.rdram.word(0x8033CA54), 0u);
        EXPECT_EQ(h.rdram.half(0x8033CA58), 0u);
        // This halfword lies between two that are cleared and must keep its old value, so the
        // reset cannot be replaced by one block clear.
        EXPECT_EQ(h.rdram.half(0x8033CA52), 7u);
        EXPECT_EQ(h.rdram.word(0x8033C66C), 0u);
        EXPECT_EQ(h.rdram.word(0x8033C670), 0u);
        EXPECT_EQ(h.rdram.half(0x8033C668), 0u);
        // These are the four 16-byte wobble points; the wobble amplitude at 0x8033C668 starts
        // right after them.
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(h.rdram.byte(0x8033C628 + 16 * i), 0xFFu);
        }
        EXPECT_EQ(h.rdram.word(0x8033C674), 0u);
        EXPECT_EQ(h.rdram.half(0x8033C678), 0u);
        EXPECT_EQ(h.rdram.byte(camera + 0x30), 0u);
        // Position: subject + (0, 125, 400), then 125 above the floor at 40; focus at the subject.
        EXPECT_EQ(h.rdram.f32(camera + 0x10), 100.0f);
        EXPECT_EQ(h.rdram.f32(camera + 0x14), 165.0f);
        EXPECT_EQ(h.rdram.f32(camera + 0x18), 700.0f);
        EXPECT_EQ(h.rdram.f32(camera + 0x04), 100.0f);
        EXPECT_EQ(h.rdram.f32(camera + 0x08), 200.0f);
        // The three saved positions equal the final camera position, so they must be copied after
        // the height has been set from the floor. Each matching focus copy in the next loop sits
        // 12 bytes lower, the same order as in the camera.
        for (uint32_t at : {0x8033C6A4u, 0x8033C6BCu, 0x8033C724u}) {
            EXPECT_EQ(h.rdram.read(at, 12), h.rdram.read(camera + 0x10, 12));
        }
        for (uint32_t at : {0x8033C698u, 0x8033C6B0u, 0x8033C718u}) {
            EXPECT_EQ(h.rdram.read(at, 12), h.rdram.read(camera + 0x04, 12));
        }
        EXPECT_EQ(h.rdram.half(0x8033C714), 0x9ABCu);
        EXPECT_EQ(h.rdram.half(0x8033C716), 0x9ABCu);
        EXPECT_EQ(h.rdram.half(camera + 0x02), 0x9ABCu);
        EXPECT_EQ(h.rdram.half(camera + 0x3A), 0x9ABCu);
    });
}

// Some rules go by stage alone and others by the code stage x 16 + scene index, such as 5 x 16 + 1
// = 81. Unless a rule applies, the offset is (0, 125, 400), no sub-mode is set and the camera's
// own mode is saved.
TEST(Group12_119, StartupOffsetsByStageAndScene) {
    struct Case {
        int16_t stage;
        uint8_t scene_index, mode;
        uint32_t hold_flag;
        bool object;
        std::vector<uint32_t> near;
        std::array<float, 3> offset;
        std::vector<uint32_t> sub_modes;
        uint16_t status_bit;
        uint8_t saved_mode;
    };
    const Case cases[] = {
        {6, 0, 5, 1, false, {}, {0.0f, 125.0f, 150.0f}, {}, 0, 5},
        {16, 0, 5, 1, false, {0, 1, 1}, {-400.0f, 125.0f, -800.0f}, {179, 180}, 0, 16},
        {16, 0, 5, 1, false, {1, 0, 0}, {0.0f, 125.0f, 400.0f}, {}, 0, 16},
        {20, 0, 5, 1, false, {}, {0.0f, 125.0f, 200.0f}, {}, 0, 5},
        {22, 0, 5, 1, false, {}, {0.0f, 125.0f, 400.0f}, {}, 2, 5},
        {26, 0, 5, 1, false, {}, {0.0f, 125.0f, -300.0f}, {}, 0, 5},
        {30, 0, 5, 0, false, {}, {0.0f, 125.0f, 400.0f}, {144}, 0, 5},
        {30, 0, 5, 1, true, {}, {0.0f, 125.0f, 400.0f}, {}, 0, 5},
        {30, 0, 5, 0, true, {}, {0.0f, 125.0f, 400.0f}, {144}, 0, 5}, // not held: the object is left alone
        {33, 0, 5, 1, false, {}, {0.0f, 125.0f, 400.0f}, {144}, 0, 5},
        {34, 0, 5, 1, false, {}, {0.0f, 125.0f, 400.0f}, {144}, 0, 5},
        {7, 0, 14, 1, false, {}, {0.0f, 125.0f, 400.0f}, {}, 2, 14},
        {5, 1, 5, 1, false, {}, {0.0f, 125.0f, 400.0f}, {}, 2, 5},       // code 81
        {5, 2, 5, 1, false, {}, {0.0f, 125.0f, -300.0f}, {}, 0, 5},      // 82
        {8, 3, 5, 1, false, {}, {0.0f, 500.0f, -100.0f}, {}, 0, 5},      // 131
        {10, 1, 5, 1, false, {1}, {0.0f, 125.0f, -300.0f}, {}, 0, 5},    // 161, near
        {10, 1, 5, 1, false, {0}, {0.0f, 125.0f, 400.0f}, {}, 0, 5},     // 161, not near
        {10, 2, 5, 1, false, {}, {0.0f, 125.0f, -300.0f}, {}, 0, 5},     // 162
        {13, 3, 5, 1, false, {}, {0.0f, 125.0f, -300.0f}, {}, 0, 5},     // 211
        {36, 1, 5, 1, false, {}, {0.0f, 125.0f, 400.0f}, {}, 0, 1},      // 577
    };
    for (const Case& c : cases) {
        Startup in;
        in.stage = c.stage;
        in.scene_index = c.scene_index;
        in.mode = c.mode;
        in.hold_flag = c.hold_flag;
        in.object = c.object;
        in.near_answers = c.near;
        uint32_t object_word = 0;
        // The callback overwrites the variable on both runs, so the value left is the one read
        // after the call.
        const StartupResult r = start(in, [&](CameraHarness& h) { object_word = h.rdram.word(object + 0x88); });
        EXPECT_EQ(r.offset, c.offset) << c.stage << " " << int(c.scene_index);
        EXPECT_EQ(r.sub_modes, c.sub_modes) << c.stage;
        EXPECT_EQ(r.status & 0x2, c.status_bit) << c.stage << " " << int(c.scene_index);
        EXPECT_EQ(r.saved_mode, c.saved_mode) << c.stage;
        // The object's word becomes 2 only if an object exists and the hold flag is nonzero.
        EXPECT_EQ(object_word, c.object && c.hold_flag != 0 ? 2u : 0u);
        // An empty answer list therefore also demands that no near test is made at all.
        EXPECT_EQ(r.near_points.size(), c.near.size());
    }
    // The probe points of stages 16 and code 161.
    Startup in;
    // No answers are given, so each test says "not near"; all three points are still probed, which
    // shows that a negative answer does not end the search.
    in.stage = 16;
    StartupResult r = start(in);
    ASSERT_EQ(r.near_points.size(), 3u);
    EXPECT_EQ(r.near_points[0], (std::array<float, 3>{-1328.0f, 260.0f, 4664.0f}));
    EXPECT_EQ(r.near_points[1], (std::array<float, 3>{1.25f, 2.25f, -6509.0f}));
    EXPECT_EQ(r.near_points[2], (std::array<float, 3>{5408.0f, 3.25f, 3637.0f}));
    in.stage = 10;
    in.scene_index = 1;
    r = start(in);
    ASSERT_EQ(r.near_points.size(), 1u);
    EXPECT_EQ(r.near_points[0], (std::array<float, 3>{4.25f, 5.25f, 1399.0f}));
}

// Mode 3 skips the floor search and keeps 200 + 125 = 325. Mode 13 does search, giving 40 + 125 =
// 165, and makes one further call of its own.
TEST(Group12_119, StartupFloorAndModeFollowUps) {
    Startup in;
    in.mode = 3;
    StartupResult r = start(in);
    EXPECT_EQ(r.floor_searches, 0u);
    EXPECT_EQ(r.camera_y, 325.0f); // the turned offset height is kept
    in.mode = 13;
    r = start(in);
    EXPECT_EQ(r.floor_searches, 1u);
    EXPECT_EQ(r.camera_y, 165.0f);
    EXPECT_EQ(r.mode_13_calls, 1u);
    in.stage = 15;
    in.mode = 5;
    start(in, [&](CameraHarness& h) {
        // The default scene index of 1 makes this word nonzero before the call, so the stage 15
        // position is checked only on the second run.
        if (h.rdram.word(0x80326000) == 0) { // after the call
            EXPECT_EQ(h.rdram.f32(0x8032DF6C), -2985.0f);
            EXPECT_EQ(h.rdram.f32(0x8032DF70), 478.0f);
            EXPECT_EQ(h.rdram.f32(0x8032DF74), -5568.0f);
        }
    });
}

namespace {

constexpr uint32_t position = 0x80328000;
constexpr uint32_t focus = 0x80328100;
constexpr uint32_t points = 0x8033C628;

// The inputs of one step: curve parameter t, its advance per step, and the angle offsets left by
// earlier steps.
struct Wobble {
    int16_t amplitude;
    float t, speed;
    int16_t pitch_offset, yaw_offset;
};

} // namespace

// Each step moves the three offsets an eighth of the way to a target: the curve point while the
// amplitude is nonzero, otherwise 0. From 0 toward 80.7 that gives 10, and from 80 toward 0 it
// gives 70. A negative amplitude also runs the curve.
TEST(Group12_119, WobbleStep) {
    struct Case {
        Wobble in;
        bool curve, shift;
        float t_after;
        int16_t pitch_after, yaw_after, third_after;
    };
    // The curve point is (80.7, -40.9, 16.9) whenever the curve is evaluated.
    const Case cases[] = {
        {{0, 0.5f, 0.2f, 80, 0}, false, false, 0.5f, 70, 0, 0},          // back toward 0 by 1/8
        {{100, 0.5f, 0.2f, 0, 0}, true, false, 0.5f + 0.2f, 10, -5, 2},
        {{100, 0.9f, 0.2f, 0, 0}, true, true, (0.9f + 0.2f) - 1.0f, 10, -5, 2},
        {{-3, 0.8f, 0.2f, 0, 0}, true, true, (0.8f + 0.2f) - 1.0f, 10, -5, 2}, // exactly 1.0 moves on
    };
    for (const Case& c : cases) {
        Fake<fn::func_80287EA0> curve([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t out = gpr(ctx, reg::a1);
            swc1(rdram, out, 80.7f);
            swc1(rdram, out + 4, -40.9f);
            swc1(rdram, out + 8, 16.9f);
        });
        // The copy has to be real, because the test later reads the first point and expects the
        // second one's 11 in it.
        Fake<fn::func_8037893C> copy_short([](uint8_t* rdram, velkor_context* ctx) {
            for (uint32_t k = 0; k < 6; k += 2) {
                sh(rdram, gpr(ctx, reg::a0) + k, lhu(rdram, gpr(ctx, reg::a1) + k));
            }
        });
        Fake<fn::func_80289C00> random_point;
        Fake<fn::func_80383CB4> random;
        // Supplies a known distance, pitch and yaw, so the placing call can be checked as these
        // values plus the new offsets.
        Fake<fn::func_8037A69C> measure([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a2), 500.0f);
            sh(rdram, gpr(ctx, reg::a3), 0x100);
            sh(rdram, stack_arg(rdram, ctx, 0), 0x200);
        });
        Fake<fn::func_8037A788> place;
        CameraHarness h;
        // Every coordinate differs between points, for example (1, -2, 3) and (31, -32, 303), so
        // swapped or skipped points are noticed.
        for (uint32_t i = 0; i < 4; ++i) {
            h.rdram.plant_table<int16_t>(points + 16 * i + 8,
                                         {static_cast<int16_t>(10 * i + 1), static_cast<int16_t>(-10 * i - 2),
                                          static_cast<int16_t>(100 * i + 3)});
        }
        h.s16(0x8033C668, c.in.amplitude);
        h.rdram.plant_table<float>(0x8033C66C, {c.in.t, c.in.speed});
        h.rdram.plant_table<int16_t>(0x8033C674, {c.in.pitch_offset, c.in.yaw_offset, 0});
        h.args({position, focus}).call(func_802889B0, {{0x8033C628, 0x58}});
        ASSERT_EQ(curve.calls().size(), c.curve ? 1u : 0u);
        if (c.curve) {
            const auto& k = curve.calls()[0];
            // The curve is evaluated at the old t; the advance comes afterwards.
            EXPECT_EQ(k.f12, c.in.t);
            // The points are stored as halfwords but the curve takes floats, so these pointers
            // lead to converted copies. They still hold the planted values in the rows where the
            // stored points move on.
            const uint32_t p[4] = {k.a[2], k.a[3], k.stack[0], k.stack[1]};
            for (uint32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(h.rdram.f32(p[i]), static_cast<float>(10 * i + 1));
                EXPECT_EQ(h.rdram.f32(p[i] + 4), static_cast<float>(-10 * static_cast<int>(i) - 2));
                EXPECT_EQ(h.rdram.f32(p[i] + 8), static_cast<float>(100 * i + 3));
            }
        }
        EXPECT_EQ(h.rdram.f32(0x8033C66C), c.t_after);
        ASSERT_EQ(copy_short.calls().size(), c.shift ? 3u : 0u);
        ASSERT_EQ(random_point.calls().size(), c.shift ? 1u : 0u);
        EXPECT_EQ(random.calls().size(), c.shift ? 1u : 0u);
        if (c.shift) {
            for (uint32_t i = 0; i < 3; ++i) {
                // The copies must run upward, each point taking its successor's value. Going
                // downward would spread the fourth point over all of them.
                EXPECT_EQ(copy_short.calls()[i].a[0], points + 16 * i + 8);
                EXPECT_EQ(copy_short.calls()[i].a[1], points + 16 * (i + 1) + 8);
            }
            EXPECT_EQ(h.s16_at(points + 8), 11);
            const int16_t e = c.in.amplitude;
            // The target 0x8033C660 is the fourth point's coordinates, the slot freed by the
            // shift. The third range is half the amplitude, truncated toward zero, so -3 gives -1.
            EXPECT_EQ(random_point.calls()[0].a,
                      (std::array<uint32_t, 4>{0x8033C660, s16w(e), s16w(e), s16w(e / 2)}));
        } else {
            EXPECT_EQ(h.s16_at(points + 8), 1);
        }
        EXPECT_EQ(h.s16_at(0x8033C674), c.pitch_after);
        EXPECT_EQ(h.s16_at(0x8033C676), c.yaw_after);
        EXPECT_EQ(h.s16_at(0x8033C678), c.third_after);
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(measure.calls()[0].a[0], position);
        EXPECT_EQ(measure.calls()[0].a[1], focus);
        // The position comes first and the focus second, so the focus is set anew at the measured
        // distance, with the offsets added to the angles.
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{position, focus, f32_to_bits(500.0f),
                                                             s16w(0x100 + c.pitch_after)}));
        EXPECT_EQ(place.calls()[0].stack[0], s16w(0x200 + c.yaw_after));
        // Amplitude and speed are used up by each step, so a wobble lasts only while they are set
        // again before every call; t and the offsets carry over.
        EXPECT_EQ(h.rdram.half(0x8033C668), 0u);
        EXPECT_EQ(h.rdram.f32(0x8033C670), 0.0f);
    }
}

// With pitch and yaw offsets both 0 after the step, the view is neither measured nor placed. The
// range passed starts at the amplitude, so the four points are outside it.
TEST(Group12_119, WobbleAtRestTurnsNothing) {
    Fake<fn::func_8037A69C> measure;
    Fake<fn::func_8037A788> place;
    CameraHarness h;
    h.rdram.plant_table<int16_t>(0x8033C674, {0, 0, 40});
    h.args({position, focus}).call(func_802889B0, {{0x8033C668, 0x12}});
    EXPECT_TRUE(measure.calls().empty());
    EXPECT_TRUE(place.calls().empty());
    EXPECT_EQ(h.s16_at(0x8033C678), 35); // the third offset still decays
}
