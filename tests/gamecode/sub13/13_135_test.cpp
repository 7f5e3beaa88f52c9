// Object spawn and animation routines.
#include "game_test_kit.h"

#include <limits>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// This cell holds a pointer to the current object, not the object itself. Tests plant an address
// here, and the routines reach the object's fields through it.
constexpr uint32_t current_object = 0x80361160;
constexpr uint32_t obj_a = 0x8033D488;
// The three records lie 0x260 bytes apart, so a write to the wrong object lands in a different
// range.
constexpr uint32_t obj_b = obj_a + 0x260;
constexpr uint32_t child = obj_a + 2 * 0x260;

// func_8029E8BC and func_8029E96C as their service texts say.
void place_body(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t obj = gpr(ctx, reg::a0);
    // The low half of the register is read as signed and converted to a float, so 0xFF38 becomes
    // -200.0.
    swc1(rdram, obj + 0x138, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1))));
    swc1(rdram, obj + 0x13C, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a2))));
    swc1(rdram, obj + 0x140, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3))));
}
void angles_body(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t obj = gpr(ctx, reg::a0);
    // The three angles sit in consecutive registers from a1. Each is sign-extended to a word and
    // stored in two triples, at 0xD0 and at 0xC4.
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a1 + k))));
        sw(rdram, obj + 0xD0 + 4 * k, v);
        sw(rdram, obj + 0xC4 + 4 * k, v);
    }
}

} // namespace

// Place (x, y, z) from a3 and two stack halfwords, angles (A, B, z); the high halves of
// the slots are ignored and the arguments are spilled to their home slots.
TEST(Group13_135, SpawnAtAPlaceWithAngles) {
    // The fake returns a child but fills in nothing, so the fields checked below come from the
    // routine and the two bodies above.
    Fake<fn::func_8029ED20> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
    Fake<fn::func_8029E8BC> place(place_body);
    Fake<fn::func_8029E96C> angles(angles_body);
    Harness h;
    h.rdram.write_words(child + 0x8C, {0x00000001});
    // The high halves are filled with noise: 0xABCD0064 counts as x = 100, 0x1234FF38 as y = -200
    // and 0x0000C000 as the angle -16384.
    h.sets({reg::v0})
        .args({obj_a, 0x55, 0x13000100, 0xABCD0064})
        .stack_args({0x1234FF38, 0x00000300, 0xFFFF4000, 0x0000C000, 0x77777777});
    h.call(func_8029EA24, {{child + 0x8C, 4}, {child + 0xC4, 0x18}, {child + 0x138, 12}});
    EXPECT_EQ(h.v0(), child);
    const uint32_t sp = gvda::testing::stack_top;
    // The home slots keep the full words as passed, including the high half of a3 that the placing
    // ignores.
    EXPECT_EQ(h.rdram.word(sp + 0), obj_a);
    EXPECT_EQ(h.rdram.word(sp + 4), 0x55u);
    EXPECT_EQ(h.rdram.word(sp + 8), 0x13000100u);
    EXPECT_EQ(h.rdram.word(sp + 12), 0xABCD0064u);
    ASSERT_EQ(spawn.calls().size(), 1u);
    // The spawn call has an extra 0 as its second argument, which moves 0x55 and 0x13000100 one
    // register on.
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{obj_a, 0, 0x55, 0x13000100}));
    // Bit 0x200 is added to the planted 0x1, so the word is updated and not overwritten.
    EXPECT_EQ(h.rdram.word(child + 0x8C), 0x201u);
    EXPECT_EQ(h.rdram.f32(child + 0x138), 100.0f);
    EXPECT_EQ(h.rdram.f32(child + 0x13C), -200.0f);
    EXPECT_EQ(h.rdram.f32(child + 0x140), 768.0f);
    ASSERT_EQ(angles.calls().size(), 1u);
    // The angles are sign-extended on the way: the halfword 0xC000 is passed as 0xFFFFC000.
    EXPECT_EQ(angles.calls()[0].a, (std::array<uint32_t, 4>{child, 0x4000, 0xFFFFC000, 0x300}));
    EXPECT_EQ(h.rdram.word(child + 0xD8), 0x300u); // the third angle is z
    EXPECT_EQ(h.rdram.word(child + 0xCC), 0x300u);
}

TEST(Group13_135, SpawnFlagsTheChild) {
    Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); });
    Harness h;
    h.rdram.write_words(child + 0x8C, {0x00010001});
    h.sets({reg::v0}).args({obj_a, 7, 0x13001000}).call(func_8029EAAC, {{child + 0x8C, 4}});
    EXPECT_EQ(h.v0(), child);
    EXPECT_EQ(spawn.calls()[0].a[0], obj_a);
    EXPECT_EQ(spawn.calls()[0].a[1], 7u);
    EXPECT_EQ(spawn.calls()[0].a[2], 0x13001000u);
    // The routine adds bits 0x820 to the planted word: 0x00010001 becomes 0x00010821.
    EXPECT_EQ(h.rdram.word(child + 0x8C), 0x00010821u);
}

TEST(Group13_135, MoveByVelocityAndCopyTheWorkingWord) {
    Harness h;
    h.rdram.write_words(current_object, {obj_a});
    // The first three floats are the position and the next three the velocity, added once per
    // call: 1.5 + 0.25 = 1.75, and 100 - 100.5 = -0.5.
    h.rdram.plant_table<float>(obj_a + 0xA0, {1.5f, -2.0f, 100.0f, 0.25f, 3.0f, -100.5f});
    h.call(func_8029F070, {{obj_a + 0xA0, 12}});
    EXPECT_EQ(h.rdram.f32(obj_a + 0xA0), 1.75f);
    EXPECT_EQ(h.rdram.f32(obj_a + 0xA4), 1.0f);
    EXPECT_EQ(h.rdram.f32(obj_a + 0xA8), -0.5f);
    EXPECT_EQ(h.rdram.f32(obj_a + 0xAC), 0.25f);

    h.rdram.write_words(obj_b + 0xDC, {0xDEADBEEF});
    // The destination comes first and the source second. The copied word must arrive bit for bit.
    h.args({obj_a, obj_b}).call(func_8029F0C8, {{obj_a + 0xDC, 4}});
    EXPECT_EQ(h.rdram.word(obj_a + 0xDC), 0xDEADBEEFu);
}

TEST(Group13_135, AnimationSelectionThroughTheTables) {
    constexpr uint32_t table_a = 0x80300000;
    constexpr uint32_t table_b = 0x80300100;
    // Records the current object's index at the moment of the call, which shows whether it is
    // stored before or after.
    std::vector<uint32_t> seen_index;
    Fake<fn::func_8037C658> select([&](uint8_t* rdram, velkor_context*) {
        seen_index.push_back(lw(rdram, lw(rdram, current_object) + 0x178));
    });
    Harness h;
    h.rdram.write_words(current_object, {obj_a});
    h.rdram.write_words(obj_a + 0x120, {table_a});
    // The objects have different tables, so an address taken from obj_b's own table would be
    // noticed.
    h.rdram.write_words(obj_b + 0x120, {table_b});
    h.rdram.write_words(obj_a + 0x178, {9});
    h.rdram.write_words(obj_b + 0x178, {9});

    // Another object, the current object's table, no index recorded.
    h.args({obj_b, 3}).call(func_8029F1B0);
    // The callee gets the address of the table entry, at four bytes per index: 3 gives table_a +
    // 12.
    EXPECT_EQ(select.calls()[0].a[0], obj_b);
    EXPECT_EQ(select.calls()[0].a[1], table_a + 12);

    // The current object: the index is recorded after the call.
    h.args({5}).call(func_8029F4B4, {{obj_a + 0x178, 4}});
    EXPECT_EQ(select.calls()[1].a[0], obj_a);
    EXPECT_EQ(select.calls()[1].a[1], table_a + 20);
    // The old 9 is still in place while the callee runs; the 5 appears afterwards.
    EXPECT_EQ(seen_index[1], 9u);
    EXPECT_EQ(h.rdram.word(obj_a + 0x178), 5u);

    // This routine takes the table as an argument and stores it in the object together with the
    // index, so neither the current object nor obj_b's earlier table matters.
    h.args({obj_b, table_a, 0xFFFFFFFF}).call(func_8029F59C, {{obj_b + 0x120, 4}, {obj_b + 0x178, 4}});
    EXPECT_EQ(select.calls()[2].a[0], obj_b);
    EXPECT_EQ(select.calls()[2].a[1], table_a - 4); // signed index, no bound
    EXPECT_EQ(h.rdram.word(obj_b + 0x120), table_a);
    EXPECT_EQ(h.rdram.word(obj_b + 0x178), 0xFFFFFFFFu);
}

// The current object pointer is read again after the callee, which may change it.
TEST(Group13_135, AnimationIndexGoesToTheObjectCurrentAfterTheCall) {
    // The fake switches the current object from obj_a to obj_b during the call.
    Fake<fn::func_8037C658> select([](uint8_t* rdram, velkor_context*) { sw(rdram, current_object, obj_b); });
    Harness h;
    h.rdram.write_words(current_object, {obj_a});
    // The table still comes from obj_a, because it is needed before the callee makes the switch.
    h.rdram.write_words(obj_a + 0x120, {0x80300000});
    h.args({2}).call(func_8029F4B4, {{current_object, 4}, {obj_b + 0x178, 4}});
    EXPECT_EQ(h.rdram.word(obj_b + 0x178), 2u);
    EXPECT_EQ(h.rdram.word(obj_a + 0x178), 0u);
}

TEST(Group13_135, DisplayFlagClearAndSet) {
    Harness h;
    h.rdram.write_words(current_object, {obj_a});
    h.rdram.write_words(obj_a, {0x1234FFFF});
    h.call(func_8029F694, {{obj_a, 4}});
    // Bit 0x10 is the one cleared: 0xFFFF becomes 0xFFEF, with the upper half untouched.
    EXPECT_EQ(h.rdram.word(obj_a), 0x1234FFEFu);
    h.call(func_8029F6BC, {{obj_a, 4}});
    EXPECT_EQ(h.rdram.word(obj_a), 0x1234FFFFu);
    // Starting with the other bits clear shows that setting adds 0x10 alone and does not restore a
    // fixed word.
    h.rdram.write_words(obj_a, {0x00000001});
    h.call(func_8029F6BC, {{obj_a, 4}});
    EXPECT_EQ(h.rdram.word(obj_a), 0x00000011u);
}

// Against a double reference; the fourth row and column are never read (NaN there).
TEST(Group13_135, VectorTimesRotationAndItsTranspose) {
    constexpr uint32_t m = 0x80300000;
    constexpr uint32_t in = 0x80300100;
    constexpr uint32_t out = 0x80300200;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A read of the fourth row or column would make the sum NaN, and a NaN fails the near
    // comparison.
    const float M[4][4] = {{0.5f, 2, -1, nan}, {3, -0.25f, 4, nan}, {1.5f, 6, 0.75f, nan}, {nan, nan, nan, nan}};
    const float v[3] = {2, -3, 0.5f};
    for (bool transposed : {false, true}) {
        Harness h;
        for (int r = 0; r < 4; ++r) {
            // Rows are 16 bytes apart, so the unused fourth float takes part in the addressing.
            h.rdram.plant_table<float>(m + 16 * r, {M[r][0], M[r][1], M[r][2], M[r][3]});
        }
        h.rdram.plant_table<float>(in, {v[0], v[1], v[2]});
        // The output is the second argument and the input the third.
        h.args({m, out, in}).call(transposed ? func_8029F274 : func_8029F200, {{out, 12}});
        for (int i = 0; i < 3; ++i) {
            double expected = 0;
            for (int k = 0; k < 3; ++k) {
                // The plain form sums down a column: output 0 is 2 x 0.5 - 3 x 3 + 0.5 x 1.5 =
                // -7.25. The transposed form sums along a row: 2 x 0.5 - 3 x 2 - 0.5 x 1 = -5.5.
                expected += double{v[k]} * (transposed ? M[i][k] : M[k][i]);
            }
            EXPECT_NEAR(h.rdram.f32(out + 4 * i), expected, 1e-5) << i << (transposed ? " transposed" : "");
        }
    }
}

// In place: each round reads the input again, so earlier outputs feed later rounds.
TEST(Group13_135, VectorTimesRotationInPlaceRereadsTheInput) {
    constexpr uint32_t m = 0x80300000;
    constexpr uint32_t v = 0x80300100;
    Harness h;
    // This matrix swaps the first two components, so with a separate output (2, 3, 4) would become
    // (3, 2, 4).
    h.rdram.plant_table<float>(m, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
    h.rdram.plant_table<float>(v, {2, 3, 4});
    h.args({m, v, v}).call(func_8029F200, {{v, 12}});
    // out0 = in1 = 3; out1 = new in0 = 3; out2 = in2 = 4.
    EXPECT_EQ(h.rdram.f32(v + 0), 3.0f);
    EXPECT_EQ(h.rdram.f32(v + 4), 3.0f);
    EXPECT_EQ(h.rdram.f32(v + 8), 4.0f);
}

// The sum is (in0·m0 + in1·m1) + in2·m2 in single precision: column 0 is 0 only if the first
// two terms are added first, column 1 only if the third is added last (and either is 1 in double).
TEST(Group13_135, VectorTimesRotationSumsInTheStatedOrder) {
    constexpr uint32_t m = 0x80300000;
    constexpr uint32_t in = 0x80300100;
    constexpr uint32_t out = 0x80300200;
    // Floats near 1e8 are 8 apart, so 1e8 + 1 rounds back to 1e8 and adding -1e8 then leaves 0.
    // Cancelling the large terms first would leave 1. Column 2 has small terms, 3 + 5 + 7 = 15,
    // which do not depend on the order.
    const float M[3][3] = {{1, 1e8f, 3}, {1e8f, 1, 5}, {-1e8f, -1e8f, 7}};
    for (bool transposed : {false, true}) {
        Harness h;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // For the transposed routine the matrix is planted mirrored, so both routines add
                // the same terms and share the expected values.
                h.rdram.plant_table<float>(m + 16 * r + 4 * c, {transposed ? M[c][r] : M[r][c]});
            }
        }
        h.rdram.plant_table<float>(in, {1, 1, 1});
        h.args({m, out, in}).call(transposed ? func_8029F274 : func_8029F200, {{out, 12}});
        EXPECT_EQ(h.rdram.f32(out + 0), 0.0f) << transposed;
        EXPECT_EQ(h.rdram.f32(out + 4), 0.0f) << transposed;
        EXPECT_EQ(h.rdram.f32(out + 8), 15.0f) << transposed;
    }
}
