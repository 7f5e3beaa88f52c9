// Game loop and controller input.
#include "game_test_kit.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// As used below, pad starts with the raw stick x and y as signed halfwords; the conditioned x, y
// and magnitude follow as floats at +4, +8 and +12, and the held buttons at +0x10.
constexpr uint32_t pad = 0x8033AF90;
constexpr uint32_t player1_pointer = 0x8032D5E4;
constexpr uint32_t record = 0x8032D5F8;

// Takes the argument from f12 and returns the result in f0, where the o32 convention puts them.
void square_root(uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); }

// Thrown by a fake to get out of the game loop, which does not return by itself.
struct LoopEnd {};

} // namespace

// Raw values from -7 to 7 count as 0. Beyond that, 6 is taken off towards zero, so 8 gives 2 and
// -128 gives -122. If the resulting vector is longer than 64, both axes are scaled to bring it to
// 64: for (80, 80), 74 * 64 / 104.65 = 45.2548.
TEST(Group16_109, StickConditioningDeadZoneOffsetAndLimit) {
    struct Case {
        int16_t raw_x, raw_y;
        float x, y, magnitude;
    } cases[] = {
        {7, -7, 0.0f, 0.0f, 0.0f},           // the dead zone
        {8, -8, 2.0f, -2.0f, 2.8284271f},    // just outside it
        {0, 70, 0.0f, 64.0f, 64.0f},         // exactly at the limit: not scaled
        {80, 80, 45.2548f, 45.2548f, 64.0f}, // 74 each, 104.65 long, scaled to 64
        {-128, 0, -64.0f, 0.0f, 64.0f},      // -122 scaled down to the limit
    };
    for (const Case& c : cases) {
        Fake<fn::func_80323A50> sqrt_fake(square_root);
        Harness h;
        h.rdram.write(pad, {static_cast<uint8_t>(c.raw_x >> 8), static_cast<uint8_t>(c.raw_x),
                            static_cast<uint8_t>(c.raw_y >> 8), static_cast<uint8_t>(c.raw_y)});
        // Stale values, so the dead-zone row shows that zeros are really written and not just left
        // over.
        h.rdram.write_f32(pad + 4, 99.0f);
        h.rdram.write_f32(pad + 8, 99.0f);
        h.args({pad}).call(func_80248304, {{pad + 4, 12}});
        EXPECT_NEAR(h.rdram.f32(pad + 4), c.x, 1e-3) << c.raw_x << "," << c.raw_y;
        EXPECT_NEAR(h.rdram.f32(pad + 8), c.y, 1e-3) << c.raw_x << "," << c.raw_y;
        EXPECT_NEAR(h.rdram.f32(pad + 12), c.magnitude, 1e-4) << c.raw_x << "," << c.raw_y;
    }
}

TEST(Group16_109, StickConditioningTakesTheRootOfTheSquaredLength) {
    Fake<fn::func_80323A50> sqrt_fake(square_root);
    Harness h;
    h.rdram.write(pad, {0, 80, 0, 80});
    h.args({pad}).call(func_80248304, {{pad + 4, 12}});
    ASSERT_EQ(sqrt_fake.calls().size(), 1u);
    // Raw 80 becomes 74 on both axes before squaring, so the root is taken of 10952.
    EXPECT_FLOAT_EQ(sqrt_fake.calls()[0].f12, 74.0f * 74.0f * 2);
}

// Each axis is multiplied by the quotient 64 / magnitude: raw (9, 81) gives (3, 75), length
// 0x42961EB5; the quotient first rounds both axes one bit away from (axis * 64) / magnitude.
TEST(Group16_109, StickScaleMultipliesByTheQuotient) {
    Fake<fn::func_80323A50> sqrt_fake(square_root);
    Harness h;
    h.rdram.write(pad, {0, 9, 0, 81});
    h.args({pad}).call(func_80248304, {{pad + 4, 12}});
    // Compared as bit patterns, since the two ways of scaling differ by one bit and a tolerance
    // would hide that. The values are about 2.558 and 63.949.
    EXPECT_EQ(h.rdram.word(pad + 4), 0x4023B586u);
    EXPECT_EQ(h.rdram.word(pad + 8), 0x427FCBA2u);
    EXPECT_EQ(h.rdram.f32(pad + 12), 64.0f);
}

// The record is four bytes: a frame count, then the x, y and buttons that were held for that long.
// Equal input adds one to the count, and a change stores the new input with count 1. A count of
// 255 has no room left in its byte, so it also starts again at 1. The buttons byte joins the top
// and bottom four bits of the held halfword: 0x3007 gives 0x37, and 0x0FF0 gives 0.
TEST(Group16_109, RecorderCountsUnchangedInputAndStartsAgainOnAChange) {
    struct Case {
        const char* what;
        std::array<uint8_t, 4> before; // frames, x, y, buttons
        int16_t raw_x, raw_y;
        uint16_t held;
        std::array<uint8_t, 4> after;
    } cases[] = {
        {"unchanged", {5, 10, 0xEC, 0x33}, 10, -20, 0x3003, {6, 10, 0xEC, 0x33}},
        {"unchanged for 255 frames", {255, 10, 0xEC, 0x33}, 10, -20, 0x3003, {1, 10, 0xEC, 0x33}},
        {"stick x changed", {5, 10, 0xEC, 0x33}, 11, -20, 0x3003, {1, 11, 0xEC, 0x33}},
        {"stick y changed", {5, 10, 0xEC, 0x33}, 10, -21, 0x3003, {1, 10, 0xEB, 0x33}},
        {"buttons changed", {5, 10, 0xEC, 0x33}, 10, -20, 0x3007, {1, 10, 0xEC, 0x37}},
        {"dead zone reads 0", {5, 0, 0, 0}, 7, -7, 0, {6, 0, 0, 0}},
        {"middle buttons are not kept", {5, 0, 0, 0}, 0, 0, 0x0FF0, {6, 0, 0, 0}},
        {"top and bottom buttons", {5, 0, 0, 0}, 0, 0, 0xF00F, {1, 0, 0, 0xFF}},
        {"top buttons unchanged", {5, 0, 0, 0xFF}, 0, 0, 0xF00F, {6, 0, 0, 0xFF}},
        {"truncated to a signed byte", {5, 0, 0, 0}, 0x0180, 0x0107, 0, {1, 0x80, 0, 0}},
    };
    for (const Case& c : cases) {
        Harness h;
        // The recorder finds the pad through this pointer, so it takes no arguments.
        h.rdram.write_words(player1_pointer, {pad});
        h.rdram.write(pad, {static_cast<uint8_t>(c.raw_x >> 8), static_cast<uint8_t>(c.raw_x),
                            static_cast<uint8_t>(c.raw_y >> 8), static_cast<uint8_t>(c.raw_y)});
        h.rdram.write(pad + 0x10, {static_cast<uint8_t>(c.held >> 8), static_cast<uint8_t>(c.held)});
        h.rdram.write(record, c.before);
        h.call(func_802481E0, {{record, 4}});
        const auto bytes = h.rdram.read(record, 4);
        EXPECT_EQ((std::array<uint8_t, 4>{bytes[0], bytes[1], bytes[2], bytes[3]}), c.after) << c.what;
    }
}

// One run of the loop: set-up, a pass held in the reset routine, a full pass with the
// controllers present and the free-space print, a pass with neither, and the start of a
// fourth (the test ends the loop there).
TEST(Group16_109, GameLoopSetUpAndOneFrameInOrder) {
    Harness h;
    // These three bytes steer the passes. All start at 1, and a fake clears each one after its
    // first use: the hold routine clears stop_counter, the frame end clears controllers_present
    // and the print clears show_free. The first full pass therefore takes every optional branch
    // and the next one takes none.
    constexpr uint32_t stop_counter = 0x8032D584, controllers_present = 0x8033B078, show_free = 0x8032D598;
    h.rdram.write_words(0x8033B400 + 4 * 0x10, {0x00180000}); // the level script's segment
    h.rdram.write(stop_counter, {1});
    h.rdram.write(controllers_present, {1});
    h.rdram.write(show_free, {1});
    // The two ends of the free space; their difference, 0x3000, is the number the print must
    // receive.
    h.rdram.write_words(0x8033B06C, {0x80210000, 0x80213000});

    int stamps = 0;
    std::vector<uint32_t> script_args;
    Fake<fn::func_80248964> loop_setup;
    Fake<fn::func_80248824> controller_setup;
    Fake<fn::func_802799DC> save_load;
    Fake<fn::func_80246B14> retrace_client;
    Fake<fn::func_803219AC> sequence;
    Fake<fn::func_8027A5B4> sound_mode([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 2); });
    Fake<fn::func_80248E08> apply_mode;
    Fake<fn::func_80247F08> first_frame;
    // Without this the loop would be held again on the next pass. A held pass makes no other call,
    // so the stamp follows directly in the expected order.
    Fake<fn::func_80247DB4> hold([](uint8_t* rdram, velkor_context*) { sb(rdram, 0x8032D584, 0); });
    Fake<fn::func_8027E3E0> stamp([&](uint8_t*, velkor_context*) {
        // The held pass takes no stamp, so the third stamp opens the pass after the full and the
        // bare one.
        if (++stamps == 3) {
            throw LoopEnd{};
        }
    });
    Fake<fn::osContStartReadData_velkor> read;
    Fake<fn::func_802494D8> sound_frame;
    Fake<fn::func_80247FDC> frame_start;
    Fake<fn::func_80248638> read_pads;
    // The returned address must come back as the next pass's argument, which shows that the loop
    // keeps the script position: 0x80180000 first, then 0x80180040.
    Fake<fn::func_803805C8> level_script([&](uint8_t*, velkor_context* ctx) {
        script_args.push_back(gpr(ctx, reg::a0));
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 0x40);
    });
    // Cleared at the end of the frame, after the read has been started, so the change shows in the
    // following pass.
    Fake<fn::func_80248090> frame_end([](uint8_t* rdram, velkor_context*) { sb(rdram, 0x8033B078, 0); });
    Fake<fn::func_802D62D8> print([](uint8_t* rdram, velkor_context*) { sb(rdram, 0x8032D598, 0); });
    h.args({0});
    // The exception unwinds through the game function itself; the log and the fakes' records stay
    // available for the checks below.
    EXPECT_THROW(h.call(func_80248AF0), LoopEnd);

    const std::vector<fn::Id> setup = {fn::func_80248964, fn::func_80248824, fn::func_802799DC,
                                       fn::func_80246B14, fn::func_803219AC, fn::func_8027A5B4,
                                       fn::func_80248E08, fn::func_80247F08, fn::func_80247DB4};
    const std::vector<fn::Id> full_pass = {fn::func_8027E3E0, fn::osContStartReadData_velkor, fn::func_802494D8,
                                           fn::func_80247FDC, fn::func_80248638, fn::func_803805C8,
                                           fn::func_80248090, fn::func_802D62D8};
    const std::vector<fn::Id> bare_pass = {fn::func_8027E3E0, fn::func_802494D8, fn::func_80247FDC,
                                           fn::func_80248638, fn::func_803805C8, fn::func_80248090};
    std::vector<fn::Id> expected = setup;
    expected.insert(expected.end(), full_pass.begin(), full_pass.end());
    expected.insert(expected.end(), bare_pass.begin(), bare_pass.end());
    // The stamp that throws is in the log too, so it has to be expected.
    expected.push_back(fn::func_8027E3E0);
    std::vector<fn::Id> seen;
    for (const auto& call : call_log()) {
        seen.push_back(call.callee);
    }
    EXPECT_EQ(seen, expected);

    ASSERT_EQ(retrace_client.calls().size(), 1u);
    EXPECT_EQ(retrace_client.calls()[0].a, (std::array<uint32_t, 4>{2, 0x8033B048, 0x8033B010, 1}));
    ASSERT_EQ(sequence.calls().size(), 1u);
    EXPECT_EQ(sequence.calls()[0].a[0], 2u);
    EXPECT_EQ(sequence.calls()[0].a[1], 0u);
    EXPECT_EQ(sequence.calls()[0].a[2], 0u);
    EXPECT_EQ(apply_mode.calls()[0].a[0], 2u);
    EXPECT_EQ(stamp.calls()[0].a[0], 0u);
    EXPECT_EQ(read.calls()[0].a[0], 0x8033AF78u);
    EXPECT_EQ(script_args, (std::vector<uint32_t>{0x80180000, 0x80180040}));
    ASSERT_EQ(print.calls().size(), 1u);
    EXPECT_EQ(print.calls()[0].a, (std::array<uint32_t, 4>{180, 20, 0x80335B80, 0x3000}));
}
