// Row spawner, bobbing, tilting platform and spawn-on-event routines.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// The word at this address is a pointer cell. Tests store obj in it, and the routine under test
// then works on the fields at obj plus an offset, so it has to be written before the call.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
// Base of a block of child records 0x260 bytes apart. The make fakes hand out child number n at
// children + 0x260 * n.
constexpr uint32_t children = 0x80320000;

// Overwrites four table entries with exact values so that positions can be compared with
// EXPECT_EQ. It has to follow plant_sine, whose entries it replaces. The table has 4096 floats a
// turn and a cosine is read 1024 entries further on, so the cosine of a half turn is entry 2048 +
// 1024 = 3072.
void plant_exact_sine(Harness& h) {
    plant_sine(h);
    h.rdram.plant_table<float>(0x80386000, {0.0f});          // sin 0
    h.rdram.plant_table<float>(0x80386000 + 4 * 1024, {1.0f}); // cos 0
    h.rdram.plant_table<float>(0x80386000 + 4 * 2048, {0.0f}); // sin of a half turn
    h.rdram.plant_table<float>(0x80386000 + 4 * 3072, {-1.0f}); // cos of a half turn
}

} // namespace

// A row along a quarter turn: x grows by 200 and then 150 a child, added to what the child
// held, and z stays.
TEST(Group15_147, ARowAlongAQuarterTurn) {
    int made = 0;
    // The new child starts with x 5 and z -3, so a routine that stored its offset instead of
    // adding it would give 200 for the first child and not 205.
    Fake<fn::func_8029EDCC> make([&](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t child = children + 0x260 * static_cast<uint32_t>(made++);
        swc1(rdram, child + 0xF4, 5.0f);
        swc1(rdram, child + 0xFC, -3.0f);
        set_gpr(ctx, reg::v0, child);
    });
    Fake<fn::func_8029F3D0> scale;
    Harness h;
    plant_exact_sine(h); // the quarter turn's sine is entry 1024 (1.0), its cosine entry 2048 (0.0)
    h.rdram.write_words(active_object, {obj});
    // 1 in this word selects rows of three children; the next test shows that 0 gives four.
    h.rdram.write_words(obj + 0x144, {1});
    h.rdram.write_f32(obj + 0xA4, 50.0f);
    // 0x4000 is a quarter of the 0x10000 units in a turn; divided by 16 it gives table entry 1024.
    // The braces pair an address with a byte count and cover the memory the test expects to
    // change.
    h.args({0x4000}).call(func_802BC348, {{children, 0x260 * 3}});
    ASSERT_EQ(make.calls().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t c = children + 0x260 * i;
        // The last child, i = 2, ends at 5 + 200 + 300 = 505. These sums are exact in float, so no
        // tolerance is needed.
        EXPECT_EQ(h.rdram.f32(c + 0xF4), 5.0f + 200.0f + 150.0f * static_cast<float>(i)) << i;
        EXPECT_EQ(h.rdram.f32(c + 0xF8), -150.0f) << i;
        EXPECT_EQ(h.rdram.f32(c + 0xFC), -3.0f) << i;
    }
}

// Runs the routine that lays two opposite rows, once for each row length. The first row uses angle
// 0 and the second a half turn, so x stays 0 and only the sign of z differs.
TEST(Group15_147, RowsOfChildren) {
    for (const int32_t variant : {0, 1}) {
        SCOPED_TRACE(variant);
        int made = 0;
        // These children get no starting position, so the expected offsets are the plain row
        // distances.
        Fake<fn::func_8029EDCC> make([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, children + 0x260 * static_cast<uint32_t>(made++)); });
        Fake<fn::func_8029F3D0> scale;
        Harness h;
        plant_exact_sine(h);
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(variant)});
        h.rdram.write_f32(obj + 0xA4, 50.0f);
        // This word and the one at 0xC8 start nonzero so that the clearing checked at the end is
        // visible.
        h.rdram.write_words(obj + 0x118, {5});
        h.rdram.write_words(obj + 0xC8, {0x1234});
        h.call(func_802BC538, {{children, 0x260 * 8}, {obj + 0x118, 4}, {obj + 0xC8, 4}, {obj + 0x14C, 4}});
        const uint32_t n = variant == 0 ? 4 : 3;
        // Stops the test on a wrong count, because the loops below index the recorded calls.
        ASSERT_EQ(make.calls().size(), 2 * n);
        for (uint32_t row = 0; row < 2; ++row) {
            for (uint32_t i = 0; i < n; ++i) {
                // Children are numbered in creation order, with the first row finished before the
                // second begins. With four a row, row 1 and i = 2 is child 6.
                const uint32_t c = children + 0x260 * (row * n + i);
                EXPECT_EQ(make.calls()[row * n + i].a[1], 144u);
                EXPECT_EQ(make.calls()[row * n + i].a[2], 0x13001DCCu);
                EXPECT_EQ(h.rdram.f32(c + 0xF4), 0.0f);
                EXPECT_EQ(h.rdram.f32(c + 0xF8), -150.0f);
                // With four a row, the last child of the second row is at -(200 + 450) = -650.
                EXPECT_EQ(h.rdram.f32(c + 0xFC), (row == 0 ? 1.0f : -1.0f) * (200.0f + 150.0f * static_cast<float>(i)));
                EXPECT_EQ(scale.calls()[row * n + i].a[0], c);
                // After an integer first argument the MIPS calling convention passes floats in
                // integer registers, so the scale is compared by its bits.
                EXPECT_EQ(scale.calls()[row * n + i].a[1], f32_to_bits(6.0f));
                EXPECT_EQ(scale.calls()[row * n + i].a[3], f32_to_bits(6.0f));
            }
        }
        EXPECT_EQ(h.rdram.word(obj + 0x118), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), 2u);
    }
}

// Three short routines share one harness; the fakes only record what the second and third pass on.
TEST(Group15_147, SmallRoutines) {
    Fake<fn::func_802BCCE8> bob;
    Fake<fn::func_802BCE9C> build;
    Harness h;
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(obj + 0x14C, {3});
    h.call(func_802BC5FC, {{obj + 0x14C, 4}});
    EXPECT_EQ(h.rdram.word(obj + 0x14C), 0u);
    h.call(func_802BCE58);
    // The first argument is a float and goes in f12. It still uses up the first slot, so the
    // integer after it arrives in a1 and not a0.
    EXPECT_EQ(bob.calls()[0].f12, 0.5f);
    EXPECT_EQ(bob.calls()[0].a[1], 256u);
    // The starting vector differs from the upright (0, 1, 0) in all three parts, so the reset
    // shows in each of them.
    h.rdram.plant_table<float>(obj + 0xF4, {0.25f, 0.5f, 0.75f});
    h.call(func_802BCF40, {{obj + 0xF4, 12}});
    EXPECT_EQ(h.rdram.f32(obj + 0xF4), 0.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xF8), 1.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xFC), 0.0f);
    // The same upright vector goes on to the matrix builder as raw bits. Here 0 stands for 0.0f,
    // which has the same bit pattern.
    EXPECT_EQ(build.calls()[0].a, (std::array<uint32_t, 4>{obj + 0x21C, 0, f32_to_bits(1.0f), 0}));
}

// Follows one frame of the platform: choose a target normal, step the stored normal toward it,
// rebuild the matrix, then move the rider. The rider is moved only if it stands on the platform
// now and the word at 0x10C was already 1 from before.
TEST(Group15_147, TiltingPlatform) {
    struct Case {
        const char* name;
        bool standing;
        uint32_t carried_before;
        float px, pz;
        std::array<float, 3> target;
        bool carries;
        uint32_t square = 0; // the squared length's bits, when given
    };
    // In the second-frame case the rider is 300 and 400 away in x and z. The target is (300, 500,
    // 400) over its length, the root of 500000, about 707.10678. The 500 is fixed: the real height
    // difference of 70 plays no part.
    const Case cases[] = {
        {"free", false, 1, 30.0f, 40.0f, {0.0f, 1.0f, 0.0f}, false},
        {"first frame on it", true, 0, 0.0f, 0.0f, {0.0f, 1.0f, 0.0f}, false},
        {"second frame on it", true, 1, 300.0f, 400.0f, {300.0f / 707.10678f, 500.0f / 707.10678f, 400.0f / 707.10678f}, true},
        // x² + 500² + z² left to right; the last two summed first give 0x48C2E21A
        {"off the grid", true, 0, 370.4f, 109.2f, {0.5862985f, 0.7914397f, 0.1728504f}, false, 0x48C2E219},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802C8B4C> read_carried([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a0), 10.0f);
            swc1(rdram, gpr(ctx, reg::a1), 20.0f);
            swc1(rdram, gpr(ctx, reg::a2), 30.0f);
        });
        // The counter restarts for each case. The first transform leaves the offset (300, 70, 400)
        // as it is and the second doubles it, so the difference between them is again (300, 70,
        // 400).
        int transformed = 0;
        Fake<fn::func_8029F200> transform([&](uint8_t* rdram, velkor_context* ctx) {
            const float k = transformed++ == 0 ? 1.0f : 2.0f; // the rebuilt matrix doubles
            for (uint32_t i = 0; i < 3; ++i) {
                swc1(rdram, gpr(ctx, reg::a1) + 4 * i, lwc1(rdram, gpr(ctx, reg::a2) + 4 * i) * k);
            }
        });
        // Kept as bits because the order of the additions changes the last bit, which a comparison
        // with tolerance would miss.
        std::vector<uint32_t> squares;
        Fake<fn::func_80323A50> root([&](uint8_t*, velkor_context* ctx) {
            squares.push_back(f32_to_bits(get_f32(ctx, 12)));
            set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12)));
        });
        std::vector<float> targets;
        // Takes the target in f12, the current value in f14 and the step in a2. It always returns
        // the current value plus 0.01, so the stored result shows which current value was passed,
        // while the targets are recorded separately.
        Fake<fn::func_802BCFC4> approach([&](uint8_t*, velkor_context* ctx) {
            targets.push_back(get_f32(ctx, 12));
            EXPECT_EQ(gpr(ctx, reg::a2), f32_to_bits(0.01f));
            set_f32(ctx, 0, get_f32(ctx, 14) + 0.01f);
        });
        Fake<fn::func_802BCE9C> build;
        Fake<fn::func_802C8B8C> store;
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(primary_object, {primary});
        // The primary's word at 0x214 names the object it stands on, so standing means that it
        // equals obj.
        h.rdram.write_words(primary + 0x214, {c.standing ? obj : 0u});
        h.rdram.plant_table<float>(primary + 0xA0, {c.px, 77.0f, c.pz});
        h.rdram.plant_table<float>(obj + 0xA0, {0.0f, 7.0f, 0.0f});
        h.rdram.plant_table<float>(obj + 0xF4, {0.0f, 0.9f, 0.0f});
        h.rdram.write_words(obj + 0x10C, {c.carried_before});
        h.call(func_802BD058, {{obj + 0xF4, 12}, {obj + 0x10C, 4}, {obj + 0x50, 4}});
        // The flag is rewritten on each call, to 1 when stood on and 0 when not. That is why the
        // first frame does not carry but the next one can.
        EXPECT_EQ(h.rdram.word(obj + 0x10C), c.standing ? 1u : 0u);
        if (c.square != 0) {
            EXPECT_EQ(squares, std::vector<uint32_t>{c.square});
        }
        ASSERT_EQ(targets.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // The expected targets are rounded decimals, hence the tolerance. The stepped normal
            // below repeats the fake's own float sum and is compared exactly.
            EXPECT_NEAR(targets[i], c.target[i], 1e-6) << i;
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), 0.9f + 0.01f);
        ASSERT_EQ(build.calls().size(), 1u);
        EXPECT_EQ(build.calls()[0].a[0], obj + 0x21C);
        // The matrix must be built from the stepped normal, 0.91, and not from the 0.9 held before
        // the call.
        EXPECT_EQ(build.calls()[0].a[2], f32_to_bits(0.9f + 0.01f));
        EXPECT_EQ(h.rdram.word(obj + 0x50), obj + 0x21C);
        ASSERT_EQ(store.calls().size(), c.carries ? 1u : 0u);
        if (c.carries) {
            // moved by the offset's change: (300, 70, 400) more
            EXPECT_EQ(store.calls()[0].f12, 310.0f);
            EXPECT_EQ(store.calls()[0].f14, 90.0f);
            EXPECT_EQ(bits_to_f32(store.calls()[0].a[2]), 430.0f);
        }
    }
}

// Checks both sides of the strict limit of 10 on the planted speed: 10.5 makes the extra debris
// object and exactly 10.0 does not. The last part covers a child raised or lowered by a float
// argument.
TEST(Group15_147, SpawnsOnEvents) {
    for (const float speed : {10.5f, 10.0f}) {
        constexpr uint32_t child = 0x80330000;
        Fake<fn::func_8029EDCC> make;
        Fake<fn::func_8029EEB8> debris([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
        // A constant 0.5 makes the values checked below repeatable.
        Fake<fn::func_80383CB4> unit([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.5f); });
        Fake<fn::func_802A308C> offset;
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_f32(0x8033B1C4, speed);
        h.call(func_802BD3E4, {{child + 0xB0, 4}});
        EXPECT_EQ(make.calls()[0].a[1], 163u);
        EXPECT_EQ(make.calls()[0].a[2], 0x13002DB0u);
        ASSERT_EQ(debris.calls().size(), speed > 10.0f ? 1u : 0u);
        if (speed > 10.0f) {
            EXPECT_EQ(debris.calls()[0].a, (std::array<uint32_t, 4>{obj, 164, 0x13002C60, f32_to_bits(1.5f)}));
            EXPECT_EQ(h.rdram.f32(child + 0xB0), 15.0f);
            EXPECT_EQ(offset.calls()[0].a[1], f32_to_bits(110.0f));
        }
    }
    constexpr uint32_t child = 0x80330000;
    Fake<fn::func_8029EDCC> make([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
    Harness h;
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_f32(child + 0xA4, 5.0f);
    h.float_args(-2.5f).call(func_802BD62C, {{child + 0xA4, 4}});
    // The fourth argument is compared with itself, so only the first three are pinned.
    EXPECT_EQ(make.calls()[0].a, (std::array<uint32_t, 4>{obj, 0, 0x13002AF0, make.calls()[0].a[3]}));
    // The argument is added to the height the child already had: 5 - 2.5 = 2.5.
    EXPECT_EQ(h.rdram.f32(child + 0xA4), 2.5f);
}
