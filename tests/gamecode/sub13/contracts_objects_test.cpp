// What the other subsystems' callers expect of the object routines, the matrix routines
// and the wall test.
#include "object_lists.h"

#include <array>
#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Stands for the current object: Current stores this address in the current_object word, and the
// tests plant and check the object's fields at offsets from it, such as +0x74, +0x134 and +0x198.
constexpr uint32_t cur = 0x80300000;

// Harness that names cur as the current object before the test body plants anything. The routines
// tested with it get no object address in their arguments, so this word is what leads them to the
// planted fields.
struct Current : Harness {
    Current() { rdram.write_words(current_object, {cur}); }
};

using M4 = std::array<std::array<double, 4>, 4>;

// Computes the product in double, so that the reference values are finer than the floats under
// test. With row vectors, multiply(a, b) applies a first and then b. The result must start zeroed
// because the inner loop adds to it.
M4 multiply(const M4& a, const M4& b) {
    M4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// A rigid transform for row vectors: rotation by `turn` radians about axis `axis` (0 x, 1 y), then `t`.
M4 rigid(int axis, double turn, std::array<double, 3> t) {
    // The signs follow from row vectors, where the image of a unit vector is the matching row. A
    // quarter turn about x takes y to +z (row 1 becomes 0, 0, 1), and a quarter turn about y takes
    // z to +x.
    const double c = std::cos(turn), s = std::sin(turn);
    M4 m{};
    // Any axis value other than 0 gives the rotation about y; there is no rotation about z.
    if (axis == 0) {
        m = {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
    } else {
        m = {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
    }
    // With row vectors the translation belongs in the bottom row. Both literals above leave that
    // row as 0, 0, 0, 1, so filling its first three places completes the transform.
    for (int k = 0; k < 3; ++k) m[3][k] = t[k];
    return m;
}

// Inverts by transposing the rotation and turning the negated translation back through it. This
// holds only for a rotation plus a translation; a matrix with scale or shear would give a wrong
// inverse.
M4 rigid_inverse(const M4& m) {
    M4 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
    // Reads the transposed rotation from r, so it must run after the loop above. For a pure
    // translation of (1, 2, 3) it leaves (-1, -2, -3) in the bottom row.
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) r[3][j] -= m[3][k] * r[k][j];
    }
    // r began as all zeros and neither loop reaches this corner.
    r[3][3] = 1.0;
    return r;
}

// Writes the matrix row by row, 16 bytes per row and 4 per element, so that element [3][3] lands
// at +60. Each value is narrowed to float here, which is one reason the comparison below needs a
// tolerance.
void plant(Harness& h, uint32_t at, const M4& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) h.rdram.write_f32(at + 16 * i + 4 * j, static_cast<float>(m[i][j]));
}

} // namespace

// The routine must yield a times the inverse of b, which is world seen from frame. The test builds
// that product by the general formula and compares all 16 elements.
TEST(Contracts13, MatrixRelativeToARigidTransform) {
    constexpr uint32_t out = 0x80310000, a = 0x80310100, b = 0x80310200;
    // The two rotations use different axes and so do not commute; a product taken in the wrong
    // order would give other numbers.
    const M4 world = rigid(0, M_PI / 4, {10.0, -5.0, 7.0});
    const M4 frame = rigid(1, M_PI / 6, {1.0, 2.0, 3.0});
    const M4 expected = multiply(world, rigid_inverse(frame));
    Harness h;
    plant(h, a, world);
    plant(h, b, frame);
    h.args({out, a, b}).call(func_8029DE80, {{out, 64}});
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(h.rdram.f32(out + 16 * i + 4 * j), expected[i][j], 1e-5) << i << j;
        }
    }
    // The corner has to be exactly 1, whereas the loop above accepts an error of 1e-5.
    EXPECT_EQ(h.rdram.f32(out + 60), 1.0f);
}

// The limiting count is planted at both addresses the code may read it from.
TEST(Contracts13, BurstSpawnsItsCountOfChildrenWithTheParameterUnlessObjectsAreMany) {
    // Address of the planted burst record: byte +0 is a parameter for the children, byte +1 the
    // signed count, byte +2 the value that reaches the spawn call as a1, and two floats stand at
    // +0x0C.
    constexpr uint32_t record = 0x80320000;
    struct Row {
        int8_t count;
        int16_t objects;
        size_t spawned;
    };
    // With 151 objects a count of 12 is cut to 10, while with 200 objects a count of 5 stays 5, so
    // the limit lowers a count but does not raise it. With 211 objects nothing is spawned, and
    // zero or negative counts spawn nothing either.
    for (const Row& row : {Row{12, 100, 12}, Row{12, 151, 10}, Row{5, 200, 5}, Row{12, 211, 0}, Row{0, 0, 0},
                           Row{-3, 0, 0}}) {
        std::vector<uint32_t> children;
        // Hands out child addresses 0x400 apart, taking the offset from the number of children
        // made so far: the third child gets 0x80330800. The largest count, 12, exactly fills the
        // 0x400 * 12 bytes named in the call.
        Fake<fn::func_8029EDCC> spawn([&](uint8_t*, velkor_context* ctx) {
            children.push_back(0x80330000 + 0x400 * static_cast<uint32_t>(children.size()));
            returns(ctx, children.back());
        });
        Fake<fn::func_80383CB4> fraction([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.5f); });
        Fake<fn::func_80383BB0> random([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x1234); });
        Fake<fn::func_8029F3D0> scale;
        Current h;
        h.rdram.plant_table<int16_t>(0x80361168, {row.objects, row.objects});
        // The count is stored as a raw byte, so -3 becomes 0xFD. The routine has to read it as
        // signed, or that row would spawn children.
        h.rdram.write(record, {0xFE, static_cast<uint8_t>(row.count), 0x6B, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        h.rdram.plant_table<float>(record + 0x0C, {1.0f, 1.0f});
        h.args({record}).call(func_802A32AC, {{0x80330000, 0x400 * 12}});
        // Has to stop the test on a mismatch, because the loop below indexes the spawn calls by
        // child.
        ASSERT_EQ(spawn.calls().size(), row.spawned) << int(row.count) << " " << row.objects;
        for (size_t k = 0; k < children.size(); ++k) {
            EXPECT_EQ(spawn.calls()[k].a[0], cur);
            EXPECT_EQ(spawn.calls()[k].a[1], 0x6Bu);
            EXPECT_EQ(spawn.calls()[k].a[2], 0x130007DCu);
            // Byte +0 of the record, 0xFE, arrives sign-extended to a full word, that is as -2.
            EXPECT_EQ(h.rdram.word(children[k] + 0x144), 0xFFFFFFFEu);
        }
    }
}

namespace {

// Release: the object leaves processing (+0x74 = 0), as its service entry says.
void release(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }

} // namespace

// Bit 0x8000 of the event word counts as handled and makes the answer 1. Together with bit 0x4000
// the object breaks instead and the answer is 0. Bit 0x4000 alone does neither.
TEST(Contracts13, EventCheckAnswersTheHandledEventAndBreaksOnTheDefeatedOne) {
    constexpr uint32_t table = 0x80320000;
    struct Row {
        uint32_t events, reset;
        uint32_t v0;
        bool breaks;
    };
    // The fourth row has a reset argument but no handled event, which shows that the reset does
    // not depend on the event. The last one adds bit 0x0001, which must not disturb the answer.
    for (const Row& row : {Row{0, 0, 0, false}, Row{0x8000, 0, 1, false}, Row{0x8000 | 0x4000, 0, 0, true},
                           Row{0x4000, 1, 0, false}, Row{0x8001, 1, 1, false}}) {
        Fake<fn::func_802A34A4> apply;
        Fake<fn::func_802A37AC> effect;
        Fake<fn::func_802A1B8C> spawn;
        // The fake clears +0x74 as the real release would, so the planted 0x0101 turning to 0
        // shows that the object was released.
        Fake<fn::func_802A0568> remove(release);
        Fake<fn::func_802CA144> reward;
        Current h;
        h.rdram.write_words(cur + 0x134, {row.events});
        h.rdram.write_words(cur + 0x198, {6});
        h.rdram.plant_table<uint16_t>(cur + 0x74, {0x0101});
        h.args({table, 0x12345678, row.reset}).sets({reg::v0}).call(func_802A4360,
                                                                     {{cur + 0x134, 4}, {cur + 0x198, 4}, {cur + 0x74, 2}});
        EXPECT_EQ(h.v0(), row.v0) << std::hex << row.events;
        // The event word is used up in all rows, including those that answer 0.
        EXPECT_EQ(h.rdram.word(cur + 0x134), 0u);
        // The apply step runs once even when no event is set.
        ASSERT_EQ(apply.calls().size(), 1u);
        EXPECT_EQ(apply.calls()[0].a[0], cur);
        EXPECT_EQ(apply.calls()[0].a[1], table);
        EXPECT_EQ(h.rdram.word(cur + 0x198), row.reset != 0 ? 0u : 6u);
        EXPECT_EQ(effect.calls().size(), row.breaks ? 1u : 0u);
        EXPECT_EQ(h.rdram.half(cur + 0x74), row.breaks ? 0u : 0x0101u);
        ASSERT_EQ(spawn.calls().size(), row.breaks ? 1u : 0u);
        ASSERT_EQ(reward.calls().size(), row.breaks ? 1u : 0u);
        if (row.breaks) {
            EXPECT_EQ(spawn.calls()[0].a[0], cur);
            // This is the word planted at +0x198, handed on as the second argument.
            EXPECT_EQ(spawn.calls()[0].a[1], 6u);
            // The float is passed in an integer register, so the test compares its bit pattern.
            EXPECT_EQ(spawn.calls()[0].a[2], f32_to_bits(20.0f));
            // The second argument of the check goes through to the reward unchanged.
            EXPECT_EQ(reward.calls()[0].a[0], 0x12345678u);
        }
    }
}

// Burst, shards and release happen in all four modes. Mode 1 adds the coins call and mode 2 the
// spread call, while modes 0 and 3 add neither.
TEST(Contracts13, BreakUpMakesItsEffectsReleasesAndRewardsByMode) {
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        Fake<fn::func_802AAE8C> burst;
        Fake<fn::func_802AE0CC> shards;
        Fake<fn::func_802A0568> remove(release);
        Fake<fn::func_802A1B8C> coins;
        Fake<fn::func_802A1B34> spread;
        Current h;
        h.rdram.write_words(cur + 0x198, {5});
        h.rdram.plant_table<uint16_t>(cur + 0x74, {0x0101});
        // The leading float travels in f12 but still uses up the slot of a0, so a filler 0 stands
        // there and the mode lands in a1.
        h.float_args(150.0f).args({0, mode}).call(func_802A4440, {{cur + 0x74, 2}});
        ASSERT_EQ(burst.calls().size(), 1u);
        EXPECT_EQ(burst.calls()[0].a[0], 0u);
        EXPECT_EQ(burst.calls()[0].a[1], 0u);
        EXPECT_EQ(burst.calls()[0].a[2], f32_to_bits(150.0f));
        ASSERT_EQ(shards.calls().size(), 1u);
        EXPECT_EQ(shards.calls()[0].a, (std::array<uint32_t, 4>{30, 138, f32_to_bits(3.0f), 4}));
        EXPECT_EQ(h.rdram.half(cur + 0x74), 0u);
        ASSERT_EQ(coins.calls().size(), mode == 1 ? 1u : 0u);
        ASSERT_EQ(spread.calls().size(), mode == 2 ? 1u : 0u);
        if (mode == 1) {
            EXPECT_EQ(coins.calls()[0].a[0], cur);
            EXPECT_EQ(coins.calls()[0].a[1], 5u);
            EXPECT_EQ(coins.calls()[0].a[2], f32_to_bits(20.0f));
        }
        if (mode == 2) {
            EXPECT_EQ(spread.calls()[0].a, (std::array<uint32_t, 4>{cur, 5, f32_to_bits(20.0f), 150}));
        }
    }
}

// Runs once with a free record at hand and once with none. In the second case the routine must
// choose a victim and then ask the free list again.
TEST(Contracts13, NewObjectRecordFromTheFreeListOrAfterFreeingRoom) {
    constexpr uint32_t list = 0x80360068, obj = 0x80340000, victim = 0x80350000;
    for (bool full : {false, true}) {
        int takes = 0;
        // When full is set, the first request answers 0 and the next one obj. When it is not, the
        // short circuit leaves takes alone and the first request already succeeds.
        Fake<fn::func_802C98A4> take([&](uint8_t*, velkor_context* ctx) { returns(ctx, full && takes++ == 0 ? 0 : obj); });
        Fake<fn::func_8029FB1C> choose([&](uint8_t*, velkor_context* ctx) { returns(ctx, victim); });
        Fake<fn::func_802C9B68> release;
        Fake<fn::func_80378EB4> identity;
        Harness h;
        // Fills +0x88 up to +0x1C8 with a non-zero pattern, so that a word the routine fails to
        // clear shows up in the checks.
        for (uint32_t k = 0; k < 80; ++k) h.rdram.write_words(obj + 0x88 + 4 * k, {0x11111111});
        h.rdram.write_words(obj + 0x6C, {7, 8});
        h.args({list}).sets({reg::v0}).call(func_802C9C00, {{obj, 0x260}});
        EXPECT_EQ(h.v0(), obj);
        ASSERT_FALSE(take.calls().empty());
        EXPECT_EQ(take.calls()[0].a[0], list);
        EXPECT_EQ(take.calls()[0].a[1], 0x803610F0u);
        EXPECT_EQ(take.calls().size(), full ? 2u : 1u);
        EXPECT_EQ(choose.calls().size(), full ? 1u : 0u);
        EXPECT_EQ(h.rdram.half(obj + 0x74), 0x0101);
        // A new record is linked to itself, while the words at +0x6C and +0x70, planted as 7 and
        // 8, are cleared.
        EXPECT_EQ(h.rdram.word(obj + 0x68), obj);
        EXPECT_EQ(h.rdram.word(obj + 0x6C), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x70), 0u);
        EXPECT_EQ(h.rdram.half(obj + 0x76), 0u);
        for (uint32_t at = obj + 0x88; at < obj + 0x180; at += 4) { // the cleared words that no later step sets
            if (at != obj + 0x9C) {
                EXPECT_EQ(h.rdram.word(at), 0u) << at - obj;
            }
        }
        // This word is set to all ones instead of zero, which is why the loop above skips it.
        EXPECT_EQ(h.rdram.word(obj + 0x9C), 0xFFFFFFFFu);
        EXPECT_EQ(h.rdram.word(obj + 0x184), 2048u);
        EXPECT_EQ(h.rdram.f32(obj + 0x194), 1000.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x1F8), 50.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x1FC), 100.0f);
        ASSERT_EQ(identity.calls().size(), 1u);
        EXPECT_EQ(identity.calls()[0].a[0], obj + 0x21C);
    }
}

// The five floats handed to the push routine are x, y, z, an offset of 10 and the radius. The push
// given back is the difference between the point after and before that call.
TEST(Contracts13, WallTestGivesThePushOfThePointTenAbove) {
    constexpr uint32_t out = 0x80310000;
    for (uint32_t walls : {0u, 2u}) {
        std::array<float, 5> record{};
        Fake<fn::func_80380E8C> push([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t r = gpr(ctx, reg::a0);
            // Copies the record before the fake moves the point, since the test checks the values
            // as they were passed in.
            for (uint32_t k = 0; k < 5; ++k) record[k] = lwc1(rdram, r + 4 * k);
            if (walls != 0) {
                swc1(rdram, r + 0, lwc1(rdram, r + 0) + 5.0f);
                swc1(rdram, r + 8, lwc1(rdram, r + 8) - 3.0f);
            }
            returns(ctx, walls);
        });
        Harness h;
        h.rdram.plant_table<float>(out, {9.0f, 9.0f, 9.0f});
        // The first argument is an integer, so the coordinates go as float bits in a1 to a3 and
        // the radius goes on the stack.
        h.args({out, f32_to_bits(100.0f), f32_to_bits(20.0f), f32_to_bits(-40.0f)}).stack_args({f32_to_bits(60.0f)});
        h.sets({reg::v0}).call(func_802E569C, {{out, 12}});
        EXPECT_EQ(record, (std::array<float, 5>{100.0f, 20.0f, -40.0f, 10.0f, 60.0f}));
        // Two walls still answer 1: the result is a flag and not the count.
        EXPECT_EQ(h.v0(), walls != 0 ? 1u : 0u);
        if (walls != 0) {
            EXPECT_EQ(h.rdram.f32(out + 0), 5.0f);
            EXPECT_EQ(h.rdram.f32(out + 4), 0.0f);
            EXPECT_EQ(h.rdram.f32(out + 8), -3.0f);
        } else {
            // Without a wall the output keeps its old contents, so a caller must look at v0 before
            // using it.
            EXPECT_EQ(h.rdram.f32(out + 0), 9.0f);
        }
    }
}

// The float matrix that goes to the fixed-point conversion (its service entry: a0 float
// matrix, a1 fixed-point destination).
TEST(Contracts13, OrthographicProjectionInFixedPointForm) {
    constexpr uint32_t fixed = 0x80310000;
    std::array<float, 16> converted{};
    uint32_t destination = 0;
    Fake<fn::func_80329550> identity([](uint8_t* rdram, velkor_context* ctx) {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix stored in a row.
        for (uint32_t k = 0; k < 16; ++k) swc1(rdram, gpr(ctx, reg::a0) + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    });
    Fake<fn::func_80329450> convert([&](uint8_t* rdram, velkor_context* ctx) {
        // Copies the matrix while the call is running, so the checks do not rely on its memory
        // staying intact afterwards.
        for (uint32_t k = 0; k < 16; ++k) converted[k] = lwc1(rdram, gpr(ctx, reg::a0) + 4 * k);
        destination = gpr(ctx, reg::a1);
    });
    Harness h;
    h.args({fixed, f32_to_bits(0.0f), f32_to_bits(320.0f), f32_to_bits(0.0f)});
    h.stack_args({f32_to_bits(240.0f), f32_to_bits(-10.0f), f32_to_bits(30.0f), f32_to_bits(2.0f)});
    h.call(func_80324D74);
    EXPECT_EQ(destination, fixed);
    // The bounds are 0 to 320, 0 to 240 and -10 to 30, and the final argument 2 scales all
    // elements, the corner included. The x factor is 2 / 320 * 2 = 0.0125, the depth factor -2 /
    // 40 * 2 = -0.1, and the depth shift -(20 / 40) * 2 = -1.
    const std::array<float, 16> expected{2.0f / 320.0f * 2.0f, 0, 0, 0, 0, 2.0f / 240.0f * 2.0f, 0, 0,
                                         0, 0, -2.0f / 40.0f * 2.0f, 0, -1.0f * 2.0f, -1.0f * 2.0f,
                                         -(20.0f / 40.0f) * 2.0f, 2.0f};
    for (uint32_t k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(converted[k], expected[k]) << k;
}

TEST(Contracts13, PerspectiveProjectionHandsItsValuesOnAndConverts) {
    constexpr uint32_t fixed = 0x80310000, normal = 0x80310100;
    std::vector<uint32_t> seen;
    uint32_t block = 0, converted_from = 0, destination = 0;
    Fake<fn::func_80324DE0> build([&](uint8_t* rdram, velkor_context* ctx) {
        block = gpr(ctx, reg::a0);
        const uint32_t sp = gpr(ctx, reg::sp);
        // The first four arguments own 16 bytes of stack even when they travel in registers, so
        // the fifth is found at sp + 16.
        seen = {gpr(ctx, reg::a1), gpr(ctx, reg::a2), gpr(ctx, reg::a3), lw(rdram, sp + 16), lw(rdram, sp + 20),
                lw(rdram, sp + 24)};
    });
    Fake<fn::func_80329450> convert([&](uint8_t*, velkor_context* ctx) {
        converted_from = gpr(ctx, reg::a0);
        destination = gpr(ctx, reg::a1);
    });
    Harness h;
    h.args({fixed, normal, f32_to_bits(45.0f), f32_to_bits(4.0f / 3.0f)});
    h.stack_args({f32_to_bits(100.0f), f32_to_bits(12800.0f), f32_to_bits(1.0f)});
    h.call(func_80325010);
    EXPECT_EQ(seen, (std::vector<uint32_t>{normal, f32_to_bits(45.0f), f32_to_bits(4.0f / 3.0f), f32_to_bits(100.0f),
                                           f32_to_bits(12800.0f), f32_to_bits(1.0f)}));
    // The conversion must read the very block that the builder was told to fill.
    EXPECT_EQ(converted_from, block);
    EXPECT_EQ(destination, fixed);
}

// Scale from 0.5 to 0.1 over 4 frames, 3 frames in (+0x154): 0.5 + 0.75 * (0.1 - 0.5) = 0.2.
TEST(Contracts13, ScaleStepOnTheAxesOfTheMask) {
    // Bit 0 stands for x, bit 1 for y and bit 2 for z, so mask 2 scales y, mask 5 scales x and z,
    // and mask 0 leaves all three at the planted 9.0.
    for (uint32_t mask : {2u, 5u, 0u}) {
        Current h;
        h.rdram.plant_table<float>(cur + 0x2C, {9.0f, 9.0f, 9.0f});
        h.rdram.write_words(cur + 0x154, {3});
        h.args({mask, 4, f32_to_bits(0.5f), f32_to_bits(0.1f)}).call(func_802A3B40, {{cur + 0x2C, 12}});
        for (uint32_t axis = 0; axis < 3; ++axis) {
            const bool scaled = (mask >> axis) & 1;
            EXPECT_NEAR(h.rdram.f32(cur + 0x2C + 4 * axis), scaled ? 0.2f : 9.0f, 1e-6f) << mask << " " << axis;
        }
    }
}
