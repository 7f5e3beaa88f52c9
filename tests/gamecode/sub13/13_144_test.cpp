// Object list set-up, spawning and math routines.
#include "object_lists.h"

#include <array>
#include <span>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Two separate objects, so a write to the wrong one of them shows up.
const uint32_t obj = object_at(12);
const uint32_t reference = object_at(13);

// Writes one 0x20-byte spawn record: six halfwords from the start, position then angles, and from
// + 0x10 the parameters, the behaviour, a zero word and the link to the next record. A next of 0
// ends the list.
void write_spawn(Harness& h, uint32_t r, std::initializer_list<int16_t> place, uint32_t parameters, uint32_t behaviour,
                 uint32_t next) {
    h.rdram.plant_table<int16_t>(r, place);
    h.rdram.write_words(r + 0x10, {parameters, behaviour, 0, next});
}

} // namespace

TEST(Group13_144, RestoreFromTheSaveRecordOfTheObject) {
    // The object takes record 0 when it is also the reference object, and record 1 otherwise.
    for (bool is_reference : {true, false}) {
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(reference_object, {is_reference ? obj : reference});
        for (uint32_t k = 0; k < 2; ++k) {
            // The records are 200 bytes apart. Adding k to some fields makes the two
            // distinguishable: + 0x0C starts with 1 in record 0 and with 2 in record 1.
            const uint32_t record = 0x8033B1A0 + 200 * k;
            h.rdram.plant_table<int16_t>(record + 2, {static_cast<int16_t>(-10 - k), -20, static_cast<int16_t>(0x8000)});
            h.rdram.plant_table<float>(record + 0x0C, {1.0f + k, 2, 3, 4.0f + k, 5, 6});
        }
        // The angles come from the object's own halfwords at + 0x1A, not from the record.
        h.rdram.plant_table<int16_t>(obj + 0x1A, {0x1000, -0x2000, 0x7FFF});
        h.call(func_8029C780, {{obj + 0xA0, 0x18}, {obj + 0xC4, 0x18}, {obj + 0x114, 12}});
        const uint32_t k = is_reference ? 0 : 1;
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1.0f + k);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), 3.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xAC), 4.0f + k);
        EXPECT_EQ(h.rdram.f32(obj + 0xB4), 6.0f);
        // Both angle triples get the same values, widened with their sign: -0x2000 becomes
        // 0xFFFFE000.
        for (uint32_t triple : {0xC4u, 0xD0u}) {
            EXPECT_EQ(h.rdram.word(obj + triple), 0x1000u);
            EXPECT_EQ(h.rdram.word(obj + triple + 4), 0xFFFFE000u);
            EXPECT_EQ(h.rdram.word(obj + triple + 8), 0x7FFFu);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x114), static_cast<uint32_t>(-10 - static_cast<int32_t>(k)));
        // 0xFFFFFFEC is -20; the halfword 0x8000 likewise becomes 0xFFFF8000, so these three are
        // sign-extended too.
        EXPECT_EQ(h.rdram.word(obj + 0x118), 0xFFFFFFECu);
        EXPECT_EQ(h.rdram.word(obj + 0x11C), 0xFFFF8000u);
    }
}

// Three records: the second is skipped (bits 8-15 all set) but its link is followed; the
// third becomes the reference object.
TEST(Group13_144, SpawnListSetUp) {
    constexpr uint32_t r1 = 0x80300000, r2 = 0x80300020, r3 = 0x80300040;
    const uint32_t o1 = object_at(30), o3 = object_at(31);
    // The allocator hands these out in order, one for each record that is not skipped.
    std::vector<uint32_t> made = {o1, o3};
    size_t next = 0;
    Fake<fn::func_802C8F28> clear;
    // Adding 1 makes a resolved address differ from the raw one, so 0x13001001 further down proves
    // that the result of the call was used.
    Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 1); });
    Fake<fn::func_802C9F04> allocate([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, made[next++]); });
    Fake<fn::func_8037C138> mark;
    Fake<fn::func_8037C51C> prepare;
    Harness h;
    write_spawn(h, r1, {10, -20, 30, 0x100, -0x100, 0x4000}, 0x00AB0000, 0x13001000, r2);
    write_spawn(h, r2, {1, 1, 1, 1, 1, 1}, 0x0012FF00, 0x13002000, r3);
    // The low byte of the parameters is 1 here and 0 in the first record; this is what makes the
    // object the reference object.
    write_spawn(h, r3, {-5, 0, 5, 0, 0, 0}, 0x12340001, 0x13003000, 0);
    // All bits are planted so that the reset to 0 can be seen; the two halfwords at 0x80361262
    // start non-zero for the same reason.
    h.rdram.write_words(0x8033D480, {0xFFFFFFFF});
    write_s16(h, 0x8033BACA, 2);
    write_s16(h, 0x8036125C, 0x10);
    write_s16(h, 0x80361262, 5);
    write_s16(h, 0x80361264, 6);
    h.args({0x77, r1}).call(func_8029CFB0, {{0x803610E8, 4},
                                            {0x8033D480, 4},
                                            {0x8036125C, 2},
                                            {0x80361262, 4},
                                            {reference_object, 4},
                                            {o1, object_size},
                                            {o3, object_size}});
    EXPECT_EQ(h.rdram.word(0x803610E8), 0x8033CBE0u);
    EXPECT_EQ(h.rdram.word(0x8033D480), 0u);
    EXPECT_EQ(h.rdram.half(0x80361262), 0u);
    EXPECT_EQ(h.rdram.half(0x80361264), 0u);
    // Bit 0 is added to the planted 0x10 rather than replacing it.
    EXPECT_EQ(h.rdram.half(0x8036125C), 0x11u);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x77u);
    // The behaviour is resolved for the skipped record as well: three lookups, but just two
    // allocations.
    EXPECT_EQ(resolve.calls().size(), 3u);
    ASSERT_EQ(allocate.calls().size(), 2u);
    EXPECT_EQ(allocate.calls()[0].a[0], 0x13001001u);
    EXPECT_EQ(allocate.calls()[1].a[0], 0x13003001u);
    // The order per record is resolve, allocate, then prepare; the skipped record stops after
    // resolve. The call to func_8037C138 comes between allocate and prepare, and just for the
    // reference object.
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802C8F28, fn::func_80277F50, fn::func_802C9F04, fn::func_8037C51C,
                                              fn::func_80277F50, fn::func_80277F50, fn::func_802C9F04, fn::func_8037C138,
                                              fn::func_8037C51C}));

    EXPECT_EQ(h.rdram.word(o1 + 0x188), 0x00AB0000u);
    // Bits 16-23 of the parameters are kept on their own: 0x00AB0000 gives 0xAB.
    EXPECT_EQ(h.rdram.word(o1 + 0x144), 0xABu);
    EXPECT_EQ(h.rdram.word(o1 + 0x20C), 0x13001001u);
    EXPECT_EQ(h.rdram.f32(o1 + 0x1C8), 0.0f);
    EXPECT_EQ(h.rdram.half(o1 + 0x1F6), 1u);
    // The object keeps the address of the parameter word inside the record, not a copy, so the
    // record must stay in place while that pointer is used.
    EXPECT_EQ(h.rdram.word(o1 + 0x25C), r1 + 0x10);
    EXPECT_EQ(h.rdram.f32(o1 + 0xA0), 10.0f);
    EXPECT_EQ(h.rdram.f32(o1 + 0xA4), -20.0f);
    EXPECT_EQ(h.rdram.f32(o1 + 0xA8), 30.0f);
    for (uint32_t triple : {0xC4u, 0xD0u}) {
        EXPECT_EQ(h.rdram.word(o1 + triple), 0x100u);
        EXPECT_EQ(h.rdram.word(o1 + triple + 4), 0xFFFFFF00u);
        EXPECT_EQ(h.rdram.word(o1 + triple + 8), 0x4000u);
    }
    EXPECT_EQ(prepare.calls()[0].a[1], r1);
    EXPECT_EQ(h.rdram.word(reference_object), o3);
    EXPECT_EQ(mark.calls()[0].a[0], o3);
    // From 0x12340001 the top byte 0x12 is dropped and 0x34 remains.
    EXPECT_EQ(h.rdram.word(o3 + 0x144), 0x34u);
}

TEST(Group13_144, ListPassOverTheNamedLists) {
    Fake<fn::func_8029CD98> pass;
    Harness h;
    h.rdram.write_words(0x803610E8, {list_heads});
    // A byte list of list numbers, ended by 0xFF. The 4 behind the end mark must not be visited.
    h.rdram.write(0x8032FEC0, {9, 0, 12, 0xFF, 4});
    h.rdram.write_words(0x8033D480, {0x00000103});
    h.call(func_8029D428, {{0x8033D480, 4}});
    ASSERT_EQ(pass.calls().size(), 3u);
    // The passes run in the order of the byte list, 9, 0, 12, and not by ascending number.
    EXPECT_EQ(pass.calls()[0].a[0], list_head(9));
    EXPECT_EQ(pass.calls()[1].a[0], list_head(0));
    EXPECT_EQ(pass.calls()[2].a[0], list_head(12));
    // Bit 0 is cleared and the others stay: 0x103 becomes 0x102.
    EXPECT_EQ(h.rdram.word(0x8033D480), 0x102u);
}

TEST(Group13_144, CyclingCounterCallback) {
    constexpr uint32_t node = 0x80300000;
    constexpr uint32_t holder = 0x80300100;
    struct Case {
        uint32_t kind;
        int32_t counter;
        int16_t limit;
        bool through_holder;
        // The counter is not advanced here. It becomes 0 once it is equal to or above the limit
        // and is left alone below it.
        uint32_t after;
    };
    // Rows one to three are below, at and above the limit. With -3 against -4 the comparison must
    // be signed, and -3 is above, so 0 follows. 0x7FFE stays just below the largest s16 limit.
    // Kind 0 changes nothing, even with 9 over 5.
    const Case cases[] = {{1, 4, 5, false, 4}, {1, 5, 5, false, 0}, {1, 9, 5, true, 0}, {1, -3, -4, false, 0},
                          {1, 0x7FFE, 0x7FFF, false, 0x7FFE}, {0, 9, 5, false, 9}};
    for (const Case& c : cases) {
        Harness h;
        const uint32_t o = c.through_holder ? reference : obj;
        h.rdram.write_words(0x8032DF00, {obj});
        // A non-zero holder takes precedence: its word at + 0x1C names the object, although
        // 0x8032DF00 still points to obj.
        h.rdram.write_words(0x8032DF04, {c.through_holder ? holder : 0});
        h.rdram.write_words(holder + 0x1C, {reference});
        h.rdram.write_words(o + 0xF0, {static_cast<uint32_t>(c.counter)});
        // 0x7777 marks the output halfword, so a call with kind 0 can be seen to leave it
        // untouched.
        h.rdram.plant_table<int16_t>(node + 0x1C, {c.limit, 0x7777});
        h.sets({reg::v0}).args({c.kind, node}).call(func_8029DB48, {{o + 0xF0, 4}, {node + 0x1E, 2}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.word(o + 0xF0), c.after);
        // The node receives the counter after the reset, cut to its low half.
        EXPECT_EQ(h.rdram.half(node + 0x1E), c.kind == 1 ? (c.after & 0xFFFF) : 0x7777u);
    }
}

// Against a double reference: for a rigid A (rotation R, translation t) the result is B
// times the inverse of A; B = A gives the identity.
TEST(Group13_144, TimesTheInverseOfARigidTransform) {
    constexpr uint32_t out = 0x80300000, b = 0x80300100, a = 0x80300200;
    const double c = std::cos(0.5), s = std::sin(0.5);
    // Vectors are rows here: the upper three rows hold a turn about the y axis, the fourth the
    // translation (10, -4, 7).
    const double A[4][4] = {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {10, -4, 7, 1}};
    // B is deliberately not rigid. Only A has to be, because its inverse is built from the
    // transposed rotation, which would be wrong for a scaled A.
    const double B[4][4] = {{2, 0, 0, 0}, {0, 1, 1, 0}, {1, 0, 3, 0}, {5, 6, -2, 1}};
    for (bool same : {false, true}) {
        Harness h;
        for (int r = 0; r < 4; ++r) {
            const double* row = same ? A[r] : B[r];
            h.rdram.plant_table<float>(a + 16 * r, {float(A[r][0]), float(A[r][1]), float(A[r][2]), float(A[r][3])});
            h.rdram.plant_table<float>(b + 16 * r, {float(row[0]), float(row[1]), float(row[2]), float(row[3])});
        }
        h.args({out, b, a}).call(func_8029DE80, {{out, 64}});
        for (int r = 0; r < 4; ++r) {
            const double* row = same ? A[r] : B[r];
            for (int col = 0; col < 4; ++col) {
                // inverse(A) = [R^T 0; -t R^T 1]; (B inv A)(r, col) = B_r . R_col - B_r3 * (t . R_col).
                double expected = 0;
                // The last column is the fixed 0, 0, 0, 1 and does not come from the sums.
                if (col == 3) {
                    expected = r == 3 ? 1 : 0;
                } else {
                    for (int k = 0; k < 3; ++k) {
                        expected += row[k] * A[col][k];
                    }
                    // Only the translation row loses t . R_col. With B = A, row 3 and column 1
                    // this is -4 - (-4) = 0, as the identity needs.
                    if (r == 3) {
                        for (int k = 0; k < 3; ++k) {
                            expected -= A[3][k] * A[col][k];
                        }
                    }
                }
                // The reference is computed in double and the routine in single precision, so the
                // comparison allows a small difference.
                EXPECT_NEAR(h.rdram.f32(out + 16 * r + 4 * col), expected, 1e-4) << r << "," << col;
            }
        }
    }
}

TEST(Group13_144, LinkANewObject) {
    struct Case {
        uint32_t flags, behaviour;
        int32_t kind;
    };
    // With flag 0x400 three behaviour addresses select the numbers 1, 2 and 3. Any other address
    // leaves the planted 9 in place.
    const Case cases[] = {{0x400, 0x13003464, 1}, {0x400, 0x13003474, 2}, {0x400, 0x1300346C, 3}, {0x400, 0x13000000, 9}};
    for (const Case& c : cases) {
        Fake<fn::func_80277F50> resolve;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(reference + 0x8C, {c.flags});
        h.rdram.write_words(reference + 0x124, {9});
        h.args({reference, c.behaviour}).call(func_8029E1B0, {{reference + 0x68, 4}, {reference + 0x124, 4}});
        EXPECT_EQ(h.rdram.word(reference + 0x68), obj);
        EXPECT_EQ(h.rdram.word(reference + 0x124), static_cast<uint32_t>(c.kind));
        // The behaviour is compared as the raw address, without resolving it first.
        EXPECT_TRUE(resolve.calls().empty());
    }
    Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80401000); });
    Harness h;
    h.rdram.write_words(current_object, {obj});
    // The flag 0x400 is not planted from here on, so the same address 0x13003464 takes the other
    // path: it is resolved and stored at + 0x1CC, and this 5 is reset to 0.
    h.rdram.write_words(reference + 0x1D0, {5});
    h.args({reference, 0x13003464}).call(func_8029E1B0, {{reference + 0x68, 4}, {reference + 0x1CC, 8}});
    EXPECT_EQ(resolve.calls()[0].a[0], 0x13003464u);
    EXPECT_EQ(h.rdram.word(reference + 0x1CC), 0x80401000u);
    EXPECT_EQ(h.rdram.word(reference + 0x1D0), 0u);
}

TEST(Group13_144, StepTowardATargetWithClamp) {
    constexpr uint32_t at = 0x80300000;
    struct Case {
        float value, target, step, after;
        // Set to 1 only when the stepped value lies beyond the target; landing exactly on it, as 6
        // + 4 = 10 does, gives 0.
        uint32_t clamped;
    };
    // The sign of the step chooses which side counts as beyond. 8 + 4 = 12 is over 10 and is cut
    // back to 10. In the last row 1 + 4 = 5 is above -10 while the step is positive, so the value
    // jumps to -10 at once. A step of 0 counts as positive: 12 is cut to 10.
    const Case cases[] = {{1, 10, 4, 5, 0}, {8, 10, 4, 10, 1}, {6, 10, 4, 10, 0}, {1, -10, -4, -3, 0},
                          {-8, -10, -4, -10, 1}, {-6, -10, -4, -10, 0}, {12, 10, 0, 10, 1}, {1, -10, 4, -10, 1}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f32(at, c.value);
        // The first argument is a pointer, so under MIPS o32 the floats after it travel in integer
        // registers, as bits.
        h.sets({reg::v0}).args({at, f32_to_bits(c.target), f32_to_bits(c.step)}).call(func_8029E3E8, {{at, 4}});
        EXPECT_EQ(h.rdram.f32(at), c.after) << c.value << " " << c.step;
        EXPECT_EQ(h.v0(), c.clamped) << c.value << " " << c.step;
    }
}

// Only all eight bits 8-15 skip a record: a partly set mask spawns it.
TEST(Group13_144, APartlySetSkipMaskStillSpawns) {
    constexpr uint32_t r1 = 0x80300000, r2 = 0x80300020, r3 = 0x80300040, r4 = 0x80300060;
    // Three objects for four records: made.at throws if the routine asks for a fourth, instead of
    // reading past the end.
    std::vector<uint32_t> made = {object_at(30), object_at(31), object_at(32)};
    size_t next = 0;
    Fake<fn::func_802C8F28> clear;
    Fake<fn::func_80277F50> resolve;
    Fake<fn::func_802C9F04> allocate([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, made.at(next++)); });
    Fake<fn::func_8037C51C> prepare;
    Harness h;
    // The masks miss bit 8, miss bit 15, are complete, and have a single bit set. The low bytes
    // are all 0, so no record becomes the reference object.
    write_spawn(h, r1, {0, 0, 0, 0, 0, 0}, 0x0000FE00, 0x13001000, r2);
    write_spawn(h, r2, {0, 0, 0, 0, 0, 0}, 0x00007F00, 0x13001000, r3);
    write_spawn(h, r3, {0, 0, 0, 0, 0, 0}, 0x0000FF00, 0x13001000, r4);
    write_spawn(h, r4, {0, 0, 0, 0, 0, 0}, 0x00000100, 0x13001000, 0);
    h.args({0, r1}).call(func_8029CFB0, {{0x803610E8, 4}, {0x8033D480, 4}, {0x8036125C, 2}, {0x80361262, 4},
                                         {object_at(30), 3 * object_size}});
    ASSERT_EQ(allocate.calls().size(), 3u);
    EXPECT_EQ(h.rdram.word(made[0] + 0x188), 0x0000FE00u);
    EXPECT_EQ(h.rdram.word(made[1] + 0x188), 0x00007F00u);
    // The third object carries the parameters of the fourth record, so the third was passed over
    // and its link still followed.
    EXPECT_EQ(h.rdram.word(made[2] + 0x188), 0x00000100u);
}

namespace {

// B times the inverse of A as the routine states it, element by element in its order, on
// memory where the output may be B or A: each sum (x0 y0 + x1 y1) + x2 y2 in single precision.
std::array<float, 16> stated_inverse_product(std::array<float, 16> a, std::array<float, 16> b, int out_is) {
    // Both matrices were passed by value, so writing over a or b here leaves the caller's arrays
    // as they were.
    std::array<float, 16> separate{};
    // With 1 the output is b itself, with 2 it is a, and with anything else a third matrix. Later
    // sums then read what earlier ones have already stored.
    std::array<float, 16>& out = out_is == 1 ? b : out_is == 2 ? a : separate;
    // Row i of x with row j of y, without the fourth element. Taking rows of A instead of columns
    // is what applies its transpose.
    auto dot = [](const std::array<float, 16>& x, int i, const std::array<float, 16>& y, int j) {
        return (x[4 * i] * y[4 * j] + x[4 * i + 1] * y[4 * j + 1]) + x[4 * i + 2] * y[4 * j + 2];
    };
    // The products with the translation row are taken before anything is stored, so they keep the
    // original A even when the output overwrites it.
    float d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = dot(a, i, a, 3);
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            const float p = dot(b, r, a, c);
            // When the output is b, this store changes the row still being read. With the matrices
            // of the last test, b[0] turns from 1.5 into 0.7, so column 2 of row 0 becomes 0.7 *
            // 0.8 + 0.25 * 0.6 = 0.71, where a separate output gives 1.35.
            out[4 * r + c] = r == 3 ? p - d[c] : p;
        }
    }
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
    return out;
}

} // namespace

TEST(Group13_144, TheInverseProductSumsInItsOrder) {
    constexpr uint32_t out = 0x80300000, b = 0x80300100, a = 0x80300200;
    // (1e8 - 1e8) + 1 = 1; any other order of the three terms gives 0
    const std::array<float, 16> A = {1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e8f, -1e8f, 1, 1};
    // Near 1e8 neighbouring floats are 8 apart, so a 1 added to a large term is lost; it survives
    // only when the two large terms cancel first.
    const std::array<float, 16> B = {1e8f, -1e8f, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Harness h;
    h.rdram.plant_table<float>(a, std::span<const float>(A));
    h.rdram.plant_table<float>(b, std::span<const float>(B));
    h.args({out, b, a}).call(func_8029DE80, {{out, 64}});
    EXPECT_EQ(h.rdram.word(out), f32_to_bits(1.0f));       // B row 0 . A row 0
    EXPECT_EQ(h.rdram.word(out + 48), f32_to_bits(-1.0f)); // 0 - (A row 0 . A row 3)
    EXPECT_EQ(h.rdram.word(out + 60), f32_to_bits(1.0f));
}

TEST(Group13_144, TheInverseProductWritesOverBOrAAsItGoes) {
    constexpr uint32_t b = 0x80300100, a = 0x80300200;
    const std::array<float, 16> A = {0.6f, 0.0f, -0.8f, 0, 0.0f, 1.0f, 0.0f, 0, 0.8f, 0.0f, 0.6f, 0, 3, -2, 5, 1};
    // The 9s in the fourth column must have no influence: that column is never read and is
    // overwritten with 0.
    const std::array<float, 16> B = {1.5f, -2, 0.25f, 9, 3, 0.5f, -1, 9, -4, 2, 7, 9, 10, 20, -30, 1};
    for (const int out_is : {1, 2}) {
        SCOPED_TRACE(out_is == 1 ? "out = a1" : "out = a2");
        Harness h;
        h.rdram.plant_table<float>(a, std::span<const float>(A));
        h.rdram.plant_table<float>(b, std::span<const float>(B));
        const uint32_t out = out_is == 1 ? b : a;
        h.args({out, b, a}).call(func_8029DE80, {{out, 64}});
        const std::array<float, 16> want = stated_inverse_product(A, B, out_is);
        for (uint32_t i = 0; i < 16; ++i) {
            // Compared bit for bit, because a different order of reads, stores or additions may
            // change no more than the last digits.
            EXPECT_EQ(h.rdram.word(out + 4 * i), f32_to_bits(want[i])) << i;
        }
        // the result differs from the one into a separate matrix
        EXPECT_NE(want, stated_inverse_product(A, B, 0));
    }
}
