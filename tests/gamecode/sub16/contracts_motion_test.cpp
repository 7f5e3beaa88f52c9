// What the other subsystems' callers expect of the object motion, search, floor-step and door
// routines.
#include "sub16_support.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

using namespace gvda;
using namespace sub16;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The word at this address holds the address of the current object. Routines that take no object
// argument find their object through it.
constexpr uint32_t current_pointer = 0x80361160;
// Objects lie 0x260 bytes apart, so slot 6 starts at 0x8033D488 + 0xE40 = 0x8033E2C8 and slot 11
// at 0x8033EEA8. Two different slots let a test tell the current object from one passed as an
// argument.
constexpr uint32_t cur = 0x8033D488 + 6 * 0x260;
constexpr uint32_t other = 0x8033D488 + 11 * 0x260;
constexpr Range objects{0x8033D488, 240 * 0x260};

// Plants cur as the current object before the test body runs. Without this word a routine that
// works on the current object would start from whatever that address holds.
struct Current : Harness {
    Current() { rdram.write_words(current_pointer, {cur}); }
};

} // namespace

// The fake only records its calls, so this checks which two fields are passed and with what
// factor. The factor arrives in f12 but goes on in a1 as raw bits, because the calling convention
// passes a float in an integer register once an address comes before it.
TEST(Contracts16, DragIsAppliedToBothHorizontalVelocities) {
    Fake<fn::func_802A069C> drag;
    Current h;
    h.float_args(0.75f).call(func_802A079C);
    ASSERT_EQ(drag.calls().size(), 2u);
    EXPECT_EQ(drag.calls()[0].a[0], cur + 0xAC);
    EXPECT_EQ(drag.calls()[1].a[0], cur + 0xB4);
    for (const auto& call : drag.calls()) EXPECT_EQ(bits_to_f32(call.a[1]), 0.75f);
}

// The callers pass 78 or -78: the magnitude gives the cosine, the sign the variant; the
// forward speed afterwards is the horizontal length with its old sign.
TEST(Contracts16, PhysicsStepWithTheSlopeLimitOfTheCallers) {
    struct Row {
        int32_t slope;
        float speed_before, vx, vz;
        uint32_t inverted;
        float speed_after;
    };
    for (const Row& row : {Row{78, 2.0f, 6.0f, 8.0f, 0, 10.0f}, Row{-78, -2.0f, -6.0f, 8.0f, 1, -10.0f}}) {
        Fake<fn::func_802A1308> velocity;
        Fake<fn::func_802A069C> drag;
        // The fake stands for the move and leaves the velocity that the speed is then taken from:
        // (6, 8) has length sqrt(36 + 64) = 10. Squaring loses the sign, so the second row, which
        // starts at -2, must end at -10.
        Fake<fn::func_802A07E8> move([&](uint8_t* r, velkor_context*) {
            swc1(r, cur + 0xAC, row.vx);
            swc1(r, cur + 0xB4, row.vz);
        });
        Fake<fn::func_802A0E68> vertical;
        Current h;
        plant_sine_table(h);
        // The table holds 4096 steps to a turn: (78 * 91) >> 3 = 887, and 1024 more steps turn the
        // sine into a cosine, giving entry 1911. This write must follow plant_sine_table, which
        // would otherwise replace 0.2 with the true cosine.
        h.rdram.write_f32(0x80386000 + 4 * ((((78 * 91) >> 3) & 0xFFF) + 1024), 0.2f);
        h.rdram.write_f32(cur + 0xB8, row.speed_before);
        // The four values differ so that a swapped field shows: 0x12C goes to the drag, while
        // 0xE4, 0x158 and 0x174 go to the vertical step in that order, the last one as raw bits in
        // a2.
        h.rdram.plant_table<float>(cur + 0xE4, {-4.0f});
        h.rdram.plant_table<float>(cur + 0x12C, {0.1f});
        h.rdram.plant_table<float>(cur + 0x158, {0.3f});
        h.rdram.plant_table<float>(cur + 0x174, {1.2f});
        h.args({static_cast<uint32_t>(row.slope)}).call(func_802A2348, {objects});
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].f12, 0.2f) << row.slope;
        EXPECT_EQ(move.calls()[0].a[1], row.inverted) << row.slope;
        EXPECT_EQ(velocity.calls().size(), 1u);
        ASSERT_EQ(drag.calls().size(), 2u);
        EXPECT_EQ(bits_to_f32(drag.calls()[0].a[1]), 0.1f);
        ASSERT_EQ(vertical.calls().size(), 1u);
        EXPECT_EQ(vertical.calls()[0].f12, -4.0f);
        EXPECT_EQ(vertical.calls()[0].f14, 0.3f);
        EXPECT_EQ(bits_to_f32(vertical.calls()[0].a[2]), 1.2f);
        EXPECT_EQ(h.rdram.f32(cur + 0xB8), row.speed_after) << row.slope;
    }
}

// The current object is cur while the argument is other, so a routine that used the current
// pointer by mistake would leave other + 0xD0 unchanged and fail here.
TEST(Contracts16, ObjectServiceWorksOnTheObjectGiven) {
    Current h;
    h.rdram.write_words(other + 0xC4, {0x1111, 0x2222, 0x3333});
    h.args({other}).call(func_8029F8EC, {{other + 0xD0, 12}});
    EXPECT_EQ(h.rdram.read(other + 0xD0, 12), h.rdram.read(other + 0xC4, 12));
    EXPECT_EQ(h.rdram.read(cur + 0xD0, 12), std::vector<uint8_t>(12, 0));
}

// The caller's search: behaviour 0x130020E0 within 1000 units answers non-zero, else zero.
TEST(Contracts16, NearSearchAnswersZeroOnlyWhenNoneIsWithinTheLimit) {
    // A list head takes 0x68 bytes and only the one with index 4, at 0x803701A0, is planted, so
    // the search has to walk that list.
    constexpr uint32_t heads = 0x80370000, head = heads + 4 * 0x68;
    for (float distance : {999.0f, 1000.0f}) {
        // The measured distance is replaced, so the objects need no positions. 999 is found and
        // 1000 is not: the limit itself is already too far.
        Fake<fn::func_8029E2F8> measure([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, distance); });
        Current h;
        // Segment 0x13 starts at 0x00200000, so 0x130020E0 resolves to 0x802020E0, the value
        // planted at other + 0x20C. Objects hold the resolved address, and the search must convert
        // its argument before comparing.
        h.rdram.write_words(0x8033B400 + 4 * 0x13, {0x00200000});
        h.rdram.write_words(0x803610E8, {heads});
        h.rdram.write_words(head + 0x60, {other});
        // Closes the ring: the head leads to other and other back to the head, which is where the
        // walk ends.
        h.rdram.write_words(other + 0x60, {head});
        h.rdram.write_words(other + 0x20C, {0x802020E0});
        h.rdram.write(other + 0x74, {0, 1});
        h.rdram.write_words(other + 0x124, {1});
        h.args({0x130020E0, f32_to_bits(1000.0f)}).sets({reg::v0}).call(func_8029FC9C);
        EXPECT_EQ(h.v0() != 0, distance < 1000.0f) << distance;
        EXPECT_EQ(measure.calls().size(), 1u);
    }
}

TEST(Contracts16, FloorStepAnswersOneWhenTheObjectMayMoveOn) {
    constexpr uint32_t floor = 0x80380000;
    // The object's y stays at 0, so the sign of height says whether the floor is above or below
    // it. Only a steep floor (ny 0.3) above the object stops it; a level floor at 40 and a steep
    // one at -40 both let it go on.
    struct Row {
        float ny, height;
        uint32_t may_move;
    };
    for (const Row& row : {Row{1.0f, 40.0f, 1}, Row{0.3f, -40.0f, 1}, Row{0.3f, 40.0f, 0}}) {
        Fake<fn::func_802E3FAC> reflect;
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0x4000); });
        Current h;
        // These are the three components of the floor's normal, so ny lands at floor + 0x20.
        h.rdram.plant_table<float>(floor + 0x1C, {0.0f, row.ny, 0.0f});
        h.args({floor, f32_to_bits(row.height), f32_to_bits(3.0f), f32_to_bits(4.0f)}).sets({reg::v0});
        h.call(func_802E41A4, {objects});
        EXPECT_EQ(h.v0(), row.may_move) << row.ny << " " << row.height;
    }
}

// The caller tests the answer against the save flags: one bit per door, a different one for
// each.
TEST(Contracts16, DoorBitsAreSingleAndDistinct) {
    std::set<uint32_t> bits;
    // Kind 1 is told apart by its y (900 or 0) and kind 3 by the sign of its x; 8, 30 and 50 need
    // the kind alone. The kind sits in the top byte of the word at 0x188.
    for (const auto& [kind, x, y] : {std::tuple{1u, 0.0f, 900.0f}, std::tuple{1u, 0.0f, 0.0f}, std::tuple{3u, -5.0f, 0.0f},
                                     std::tuple{3u, 5.0f, 0.0f}, std::tuple{8u, 0.0f, 0.0f}, std::tuple{30u, 0.0f, 0.0f},
                                     std::tuple{50u, 0.0f, 0.0f}}) {
        Harness h;
        h.rdram.write_words(other + 0x188, {kind << 24});
        h.rdram.plant_table<float>(other + 0xA0, {x, y});
        h.args({other}).sets({reg::v0}).call(func_8024E2FC);
        EXPECT_EQ(std::popcount(h.v0()), 1) << kind;
        bits.insert(h.v0());
    }
    // The set drops duplicates, so seven entries from seven doors prove that no two doors share a
    // bit.
    EXPECT_EQ(bits.size(), 7u);
}

namespace {


} // namespace

// A single-precision cosine of f12 in radians (the test's own constants: 1/pi, pi in two
// parts, the sine series); 0.0 for very large magnitudes and a quiet NaN for a NaN, as the
// stored words give them.
TEST(Contracts16, CosineInSinglePrecision) {
    Harness h;
    const double high = 3.1415926218032837;
    h.rdram.write_f64(0x803397F8, 1.0 / M_PI);
    // The two parts add up to pi. The high part has its low bits clear, so a small whole or half
    // multiple of it is exact in a double, and the low part, about 3.2e-8, then corrects the
    // reduced angle.
    h.rdram.write_f64(0x80339800, high);
    h.rdram.write_f64(0x80339808, M_PI - high);
    h.rdram.write_f64(0x803397D8, -1.0 / 6);
    h.rdram.write_f64(0x803397E0, 1.0 / 120);
    h.rdram.write_f64(0x803397E8, -1.0 / 5040);
    h.rdram.write_f64(0x803397F0, 1.0 / 362880);
    h.rdram.write_words(0x803399D0, {0x7FC00000});
    h.rdram.write_f32(0x80339810, 0.0f);
    struct Row {
        float x, cosine;
    };
    for (const Row& row : {Row{0.0f, 1.0f}, Row{static_cast<float>(M_PI / 3), 0.5f}, Row{static_cast<float>(M_PI), -1.0f},
                           Row{static_cast<float>(-M_PI / 2), 0.0f}, Row{static_cast<float>(2 * M_PI / 3), -0.5f}}) {
        h.float_args(row.x).sets_float({0}).call(func_80325310);
        // At a reduced angle of pi/2 the first term left out, x^11 / 11!, is about 3.6e-6, which
        // the tolerance of 1e-5 covers.
        EXPECT_NEAR(h.f0(), row.cosine, 1e-5) << row.x; // the series ends at the ninth power
    }
    h.float_args(1.0e9f).sets_float({0}).call(func_80325310);
    EXPECT_EQ(h.f0(), 0.0f);
    h.float_args(std::nanf("")).sets_float({0}).call(func_80325310);
    // A NaN compares unequal even to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(h.f0()));
}
