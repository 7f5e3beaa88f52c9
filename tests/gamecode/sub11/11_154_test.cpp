// Model vertices, faces and model-wide transforms.
#include "scene_test_support.h"

#include <bit>
#include <cmath>
#include <map>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::Logged;
using menu_test::logged;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::b;
using scene_test::returns;

namespace {

// The records that Objects makes start at this address and lie 0x100 bytes apart, so the 0x20000
// bytes of scene have room for 512 of them.
constexpr uint32_t memory = 0x80300000;
constexpr Range scene{memory, 0x20000};
// The globals used below, such as the double at 0x801A87F8 and the centre at 0x801BAEC0, lie
// inside these 0x16000 bytes, which end at 0x801BE000.
constexpr Range segment{0x801A8000, 0x16000};

// Tests that need real records share this set of fakes. The maker's lambda captures this, so an
// Objects has to stay where it was built: the maker of a copy would go on advancing the next of
// the first one.
struct Objects {
    Harness h;
    uint32_t next = memory;
    std::vector<uint32_t> made;
    // A zeroed record of the kind's size (faces 76 bytes, vertices 72), 0xEE after it.
    Fake<fn::func_8017C300> create{[this](uint8_t* rdram, velkor_context* ctx) {
        // Only the two kinds under test get a tight size. For another kind the size is the full
        // 0x100, so the record is all zero and has no guard bytes behind it.
        const uint32_t kind = gpr(ctx, reg::a0), size = kind == 0x80 ? 76 : kind == 0x100 ? 72 : 0x100;
        for (uint32_t i = 0; i < 0x100; ++i) {
            // The guard starts right at the record's size: for a vertex, bytes 72 to 255 are 0xEE,
            // so a store one word too far changes the word at +72 that the tests read.
            sb(rdram, next + i, i < size ? 0 : 0xEE);
        }
        // The kind goes in after the fill, which would otherwise zero it.
        sw(rdram, next + 0x0C, kind);
        made.push_back(next);
        returns(ctx, next);
        // The step equals the filled length, so zeroing the next record never wipes the guard of
        // the one before it.
        next += 0x100;
    }};
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
};

// Scales the vector at a0 in place to length 1. All three components are loaded before the first
// store, so the length comes from the old values: (0, 0, 1000) has length 1000 and becomes (0, 0,
// 1).
void normalise_body(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t v = gpr(ctx, reg::a0);
    const float x = lwc1(rdram, v), y = lwc1(rdram, v + 4), z = lwc1(rdram, v + 8);
    const float l = std::sqrt(x * x + y * y + z * z);
    // A zero vector has no direction and stays as it is; dividing by its length would give NaN in
    // each component.
    if (l != 0) {
        swc1(rdram, v, x / l);
        swc1(rdram, v + 4, y / l);
        swc1(rdram, v + 8, z / l);
    }
}

} // namespace

TEST(Group11_154, AVertexStartsWithItsFields) {
    Objects o;
    // The maker guards only the bytes behind a record, so the 0x100 bytes in front of the first
    // one are filled here to show a store at a negative offset.
    for (uint32_t at = memory - 0x100; at < memory; at += 4) {
        o.h.rdram.write_words(at, {0xEEEEEEEE}); // before the record
    }
    // With floats as the first two arguments, x and y travel in f12 and f14 and the third goes as
    // raw bits in a2. The two zeros only fill a0 and a1.
    o.h.float_args(1, 2).args({0, 0, b(3)}).sets({reg::v0}).call(func_8019764C, {scene});
    const uint32_t v = o.h.v0();
    EXPECT_EQ(o.create.calls()[0].a[0], 0x100u);
    // The position is stored twice. The transforms tested further down read and change the copy at
    // +0x20, so both copies agree only at the start.
    EXPECT_EQ(vec3_at(o.h.rdram, v + 0x14), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(vec3_at(o.h.rdram, v + 0x20), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(vec3_at(o.h.rdram, v + 0x2C), (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(o.h.rdram.half(v + 0x38), 0xD1D4u);
    EXPECT_EQ(vec3_at(o.h.rdram, v + 0x3C), (std::array<float, 3>{1, 1, 0}));
    // Offset 72 is the first byte behind a vertex record, so this word still holds the maker's
    // guard.
    EXPECT_EQ(o.h.rdram.word(v + 72), 0xEEEEEEEEu); // nothing past the record
    for (uint32_t at = memory - 0x100; at < memory; at += 4) {
        EXPECT_EQ(o.h.rdram.word(at), 0xEEEEEEEEu) << std::hex << at;
    }
}

TEST(Group11_154, FacesOfAColourOrAMaterial) {
    Objects o;
    // Red, green and blue follow the same argument rule as a position: two in float registers, the
    // third as bits in a2.
    o.h.float_args(0.25f, 0.5f).args({0, 0, b(0.75f)}).sets({reg::v0}).call(func_80197764, {scene});
    const uint32_t f = o.h.v0();
    EXPECT_EQ(o.create.calls()[0].a[0], 0x80u);
    EXPECT_EQ(vec3_at(o.h.rdram, f + 0x14), (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
    // The word at +0x30 counts the face's vertices. A new face has none until a routine that sets
    // its corners runs.
    EXPECT_EQ(o.h.rdram.word(f + 0x30), 0u);
    // A face made from a colour has no material: all ones at +0x44 and a null pointer at +0x48.
    // The face made from a material below fills the same two words.
    EXPECT_EQ(o.h.rdram.word(f + 0x44), 0xFFFFFFFFu);
    EXPECT_EQ(o.h.rdram.word(f + 0x48), 0u);
    EXPECT_EQ(o.h.rdram.word(f + 76), 0xEEEEEEEEu); // nothing past the record
    EXPECT_EQ(o.push.calls()[0].a[0], 0x801B8A90u);
    // One pop for the one push of this call, so the name pushed on entry doesn't stay behind.
    EXPECT_EQ(o.pop.calls().size(), 1u);
    constexpr uint32_t material = 0x80290000;
    // The material's word at +0x1C is copied into the face at +0x44, beside the pointer to the
    // material itself at +0x48. The 42 is there to be recognised after the copy.
    o.h.rdram.write_words(material + 0x1C, {42});
    o.h.args({material}).sets({reg::v0}).call(func_80197810, {scene});
    const uint32_t g = o.h.v0();
    EXPECT_EQ(o.h.rdram.word(g + 0x44), 42u);
    EXPECT_EQ(o.h.rdram.word(g + 0x48), material);
    EXPECT_EQ(o.h.rdram.word(g + 0x30), 0u);
    EXPECT_EQ(o.h.rdram.word(g + 76), 0xEEEEEEEEu);
}

TEST(Group11_154, ATriangleGetsItsUnitNormal) {
    Harness h;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_80194D34> normalise(normalise_body);
    constexpr uint32_t f = memory, p = memory + 0x100, q = memory + 0x200, r = memory + 0x300;
    // The corners are read from +0x20. Here the edges are (1, 0, 0) and (0, 1, 0), their cross
    // product is (0, 0, 1), and 1000 times that normalises back to (0, 0, 1).
    plant_vec3(h.rdram, p + 0x20, 0, 0, 0);
    plant_vec3(h.rdram, q + 0x20, 1, 0, 0);
    plant_vec3(h.rdram, r + 0x20, 1, 1, 0);
    h.args({f, p, q, r}).call(func_80197904, {scene});
    EXPECT_EQ(h.rdram.word(f + 0x30), 3u);
    EXPECT_EQ(vec3_at(h.rdram, f + 0x24), (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(push.calls()[0].a[0], 0x801B8A80u);
    // A normal before normalising is 1000 times the cross product.
    Fake<fn::func_80194D34> keep;
    // The new fake has no body, so the normal stays as it was handed over. The edges are (1, 0, 0)
    // and (0, 2, 3), their cross product is (0, -3, 2), and the factor 1000 gives the values
    // expected below.
    plant_vec3(h.rdram, r + 0x20, 1, 2, 3);
    h.args({f, p, q, r, }).call(func_80197904, {scene});
    EXPECT_EQ(vec3_at(h.rdram, f + 0x24), (std::array<float, 3>{0, -3000, 2000}));
    // No component of the edges is zero: (Q - P) x (R - Q) = (3, -3, -1) x (-6, 4, 3) = (-5, -3, -6).
    plant_vec3(h.rdram, p + 0x20, 1, 2, 3);
    // The earlier triangles have zeros in their edges, which cancel many of the six products; a
    // swapped term or a wrong sign could hide there. With these corners all six products count.
    plant_vec3(h.rdram, q + 0x20, 4, -1, 2);
    plant_vec3(h.rdram, r + 0x20, -2, 3, 5);
    h.args({f, p, q, r}).call(func_80197904, {scene});
    EXPECT_EQ(vec3_at(h.rdram, f + 0x24), (std::array<float, 3>{-5000, -3000, -6000}));
    plant_vec3(h.rdram, p + 0x20, 0, 0, 0);
    plant_vec3(h.rdram, r + 0x20, 1, 2, 3);
    // P, Q and R are back at the corners of the second triangle, but the next call passes them in
    // reverse order, R first.
    plant_vec3(h.rdram, q + 0x20, 1, 0, 0);
    // Four vertices; the normal comes from the first three.
    h.args({f, r, q, p}).stack_args({0x80301111}).call(func_8019787C, {scene});
    EXPECT_EQ(h.rdram.word(f + 0x30), 4u);
    // The four corners lie from +0x34 on in the order passed: R, Q, P and then the one from the
    // stack, since the face and three corners already fill a0 to a3. No position is planted for
    // that last corner because the normal doesn't use it.
    EXPECT_EQ(h.rdram.read(f + 0x34, 16), (std::vector<uint8_t>{0x80, 0x30, 0x03, 0x00, 0x80, 0x30, 0x02, 0x00, 0x80, 0x30,
                                                                 0x01, 0x00, 0x80, 0x30, 0x11, 0x11}));
    // A face of two vertices keeps its old normal.
    plant_vec3(h.rdram, f + 0x24, 7, 7, 7);
    // A normal needs two edges and so three corners. With a count of 2 the routine has to leave
    // +0x24 alone, which the planted sevens show.
    h.rdram.write_words(f + 0x30, {2});
    h.args({f}).call(func_80197400);
    EXPECT_EQ(vec3_at(h.rdram, f + 0x24), (std::array<float, 3>{7, 7, 7}));
}

TEST(Group11_154, TheStoredAnglesTurnAVertex) {
    Harness h;
    Fake<fn::func_801949C0> pair;
    // The angles go into globals first because the walk hands its routine just an object; the
    // routine for a single vertex finds them there.
    h.float_args(0.5f, 1.5f).args({0, 0, b(2.5f)}).call(func_80198294, {segment});
    EXPECT_EQ(vec3_at(h.rdram, 0x801BADF0), (std::array<float, 3>{0.5f, 1.5f, 2.5f}));
    constexpr uint32_t v = memory;
    h.args({v}).call(func_801981BC);
    ASSERT_EQ(pair.calls().size(), 3u);
    // Each row is an angle and the offsets of the two coordinates it turns: the x angle turns y
    // and z, the y angle x and z, the z angle x and y. The order is part of the check, since turns
    // about different axes give other results in another order. The offsets are small integers,
    // which a float holds exactly.
    const std::array<std::array<float, 3>, 3> want = {{{0.5f, 0x24, 0x28}, {1.5f, 0x20, 0x28}, {2.5f, 0x20, 0x24}}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pair.calls()[i].f12, want[i][0]);
        EXPECT_EQ(pair.calls()[i].a[1], v + static_cast<uint32_t>(want[i][1]));
        EXPECT_EQ(pair.calls()[i].a[2], v + static_cast<uint32_t>(want[i][2]));
    }
    Fake<fn::func_8017E520> walk;
    // The same record now plays the model, whose word at +0x20 is the head of its vertex chain.
    h.rdram.write_words(v + 0x20, {0x80290000});
    h.args({v, 1, 2, 3}).call(func_801982C4);
    // The walk's fake runs nothing, so this checks what is passed on: the vertex kind 0x100, the
    // address of the routine called directly above, and the chain head.
    EXPECT_EQ(logged({{fn::func_8017E520, 3}}), (std::vector<Logged>{{fn::func_8017E520, {0x100, 0x801981BC, 0x80290000}}}));
}

namespace {

// Fakes for the way a transform moves one object: select it, read its position, write the new one.
// The first two have to work together through the current-object word at 0x801A83E4, while the
// write is only recorded, so the planted position stays unchanged.
struct Moves {
    Harness h;
    // Making the object current is what lets the read below find it, because that read is given
    // only a destination buffer.
    Fake<fn::func_80186C84> select{[](uint8_t* rdram, velkor_context* ctx) { sw(rdram, 0x801A83E4, gpr(ctx, reg::a0)); }};
    Fake<fn::func_80187C80> read{[](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, lw(rdram, 0x801A83E4) + 0x20 + i));
        }
    }};
    Fake<fn::func_80187794> write;
    Fake<fn::func_80186E74> also;
    Fake<fn::func_8017E520> walk;
};

} // namespace

TEST(Group11_154, ScalingStoresItsFactorsAndSkipsGroups) {
    Moves m;
    constexpr uint32_t model = memory, o = memory + 0x100;
    m.h.rdram.write_words(model + 0x20, {0x80290000});
    m.h.args({model, b(2), b(3), b(-1)}).call(func_8019848C, {segment});
    // The factors are stored as globals for the routine that the walk runs per object. The direct
    // call further down relies on these stored values.
    EXPECT_EQ(vec3_at(m.h.rdram, 0x801BAE48), (std::array<float, 3>{2, 3, -1}));
    EXPECT_EQ(logged({{fn::func_8017E520, 3}}), (std::vector<Logged>{{fn::func_8017E520, {0xFFFFFF, 0x80198330, 0x80290000}}}));
    // With an empty chain scaling returns without starting a walk, so the log of the second call
    // holds nothing at all.
    m.h.rdram.write_words(model + 0x20, {0});
    m.h.args({model, b(2), b(3), b(-1)}).call(func_8019848C, {segment});
    EXPECT_TRUE(call_log().empty());
    m.h.rdram.write_words(o + 0x0C, {0x100});
    plant_vec3(m.h.rdram, o + 0x20, 1, 2, 3);
    m.h.args({o}).call(func_80198330, {{0x801A83E4, 4}});
    ASSERT_EQ(m.write.calls().size(), 1u);
    // Each coordinate is multiplied by its own factor: 1 * 2 = 2, 2 * 3 = 6 and 3 * -1 = -3. The
    // third value travels as bits in a2.
    EXPECT_EQ(m.write.calls()[0].f12, 2.0f);
    EXPECT_EQ(m.write.calls()[0].f14, 6.0f);
    EXPECT_EQ(m.write.calls()[0].a[2], b(-3));
    ASSERT_EQ(m.also.calls().size(), 1u);
    EXPECT_EQ(m.also.calls()[0].a[2], b(-3));
    // An object of kind 1 is left before it is even selected: the log stays empty, without a
    // select or a read.
    m.h.rdram.write_words(o + 0x0C, {0x1});
    m.h.args({o}).call(func_80198330);
    EXPECT_TRUE(call_log().empty());
}

TEST(Group11_154, TranslatingTestsNoKind) {
    Moves m;
    constexpr uint32_t model = memory, o = memory + 0x100;
    m.h.args({model, b(10), b(20), b(30)}).call(func_80198514, {segment});
    EXPECT_EQ(vec3_at(m.h.rdram, 0x801BAE58), (std::array<float, 3>{10, 20, 30}));
    // No chain was planted, and the walk is still started with head 0. Scaling makes no call in
    // that case.
    EXPECT_EQ(logged({{fn::func_8017E520, 3}}), (std::vector<Logged>{{fn::func_8017E520, {0xFFFFFF, 0x801983F8, 0}}}));
    // Scaling skips this kind, but translating moves it like the rest: 1 + 10, 2 + 20 and 3 + 30.
    m.h.rdram.write_words(o + 0x0C, {0x1});
    plant_vec3(m.h.rdram, o + 0x20, 1, 2, 3);
    m.h.args({o}).call(func_801983F8, {{0x801A83E4, 4}});
    ASSERT_EQ(m.write.calls().size(), 1u);
    EXPECT_EQ(m.write.calls()[0].f12, 11.0f);
    EXPECT_EQ(m.write.calls()[0].f14, 22.0f);
    EXPECT_EQ(m.write.calls()[0].a[2], b(33));
}

TEST(Group11_154, TheUnitFitCentresAndScalesByTheLargestDistance) {
    Harness h;
    constexpr uint32_t model = memory, v1 = memory + 0x100, v2 = memory + 0x200;
    // On x the box runs from 1 to 3, so the centre is 2. The largest distance is 3, measured from
    // the origin before centring, and so the results are (1 - 2) / 3 and (3 - 2) / 3 and not -1
    // and 1.
    plant_vec3(h.rdram, v1 + 0x20, 1, 0, 0);
    plant_vec3(h.rdram, v2 + 0x20, 3, 0, 0);
    h.rdram.write_words(model + 0x20, {0x80290000});
    // The box starts inside out, so the first point sets both its lower and its upper bounds.
    std::array<float, 6> box{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    Fake<fn::func_8017BDF0> reset;
    Fake<fn::func_8017BE60> extend([&box](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 3; ++i) {
            const float p = lwc1(rdram, gpr(ctx, reg::a0) + 0x20 + 4 * i);
            box[i] = std::fmin(box[i], p);
            box[3 + i] = std::fmax(box[3 + i], p);
        }
    });
    Fake<fn::func_8017BFA0> read([&box](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 6; ++i) {
            swc1(rdram, gpr(ctx, reg::a0) + 4 * i, box[i]);
        }
    });
    // The root takes its argument as a double in f12 and returns a double in f0; a
    // single-precision fake would lose the digits compared further down.
    Fake<fn::func_8019B49C> root([](uint8_t*, velkor_context* ctx) { set_f64(ctx, 0, std::sqrt(get_f64(ctx, 12))); });
    Fake<fn::func_801970CC> stub;
    Fake<fn::func_8017E520> walk([](uint8_t* rdram, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a0), 0x100u);
        EXPECT_EQ(gpr(ctx, reg::a2), 0x80290000u);
        // The routine's address is taken out of a1 before the loop, because the routines run on
        // the same register context and may overwrite it.
        const uint32_t routine = gpr(ctx, reg::a1);
        for (const uint32_t v : {memory + 0x100, memory + 0x200}) {
            // Both passes go over the same two vertices. One routine measures the distances and
            // the other moves and scales, and the second needs the finished result of the first.
            set_gpr(ctx, reg::a0, v);
            (routine == 0x80198584 ? func_80198584 : func_80198664)(rdram, ctx);
        }
    });
    h.rdram.write_words(0x801BAECC, {0x5A5A5A5A}); // past the centre
    h.args({model}).call(func_80198728, {scene, segment});
    EXPECT_EQ(h.rdram.word(0x801BAECC), 0x5A5A5A5Au);
    // This is the high word of the double 3.0; the low word follows at 0x801A87FC.
    EXPECT_EQ(h.rdram.word(0x801A87F8), 0x40080000u); // 3.0
    EXPECT_EQ(vec3_at(h.rdram, 0x801BAEC0), (std::array<float, 3>{2, 0, 0}));
    EXPECT_EQ(vec3_at(h.rdram, v1 + 0x20), (std::array<float, 3>{static_cast<float>(-1.0 / 3.0), 0, 0}));
    EXPECT_EQ(vec3_at(h.rdram, v2 + 0x20), (std::array<float, 3>{static_cast<float>(1.0 / 3.0), 0, 0}));
    EXPECT_EQ(stub.calls()[0].a[0], 0x801B8AF8u);
    EXPECT_EQ(stub.calls()[0].a[1], 0x801BAEC0u);
    EXPECT_EQ(root.calls().size(), 2u);
    // A vertex at the origin adds nothing and takes no root.
    plant_vec3(h.rdram, v1 + 0x20, 0, 0, 0);
    // Plants a known distance of 2.0. The count of roots runs on across calls, so an unchanged 2
    // shows that the vertex at the origin took none.
    h.rdram.write_words(0x801A87F8, {0x40000000, 0}); // 2.0
    h.args({v1}).call(func_80198584);
    EXPECT_EQ(root.calls().size(), 2u);
    EXPECT_EQ(h.rdram.word(0x801A87F8), 0x40000000u);
    // The largest distance stays a double: with it rounded to single, x of the first vertex differs.
    const std::array<float, 3> p1{-1.25f, 4.375f, 3.625f}, p2{-3.0f, 0.875f, 4.625f};
    plant_vec3(h.rdram, v1 + 0x20, p1[0], p1[1], p1[2]);
    plant_vec3(h.rdram, v2 + 0x20, p2[0], p2[1], p2[2]);
    // The fake for the reset does nothing to the box, so it is turned inside out again by hand.
    // Otherwise the points of the first fit would still widen it.
    box = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    h.args({model}).call(func_80198728, {scene, segment});
    auto squared = [](const std::array<float, 3>& p) { return p[0] * p[0] + p[1] * p[1] + p[2] * p[2]; };
    // The squares are summed in single precision and widened only for the root. p1 gives 33.84375
    // and p2 gives 31.15625, so the distance of p1 is the largest.
    const double r = std::sqrt(static_cast<double>(std::fmax(squared(p1), squared(p2))));
    const uint64_t stored = static_cast<uint64_t>(h.rdram.word(0x801A87F8)) << 32 | h.rdram.word(0x801A87FC);
    EXPECT_EQ(std::bit_cast<double>(stored), r);
    for (const auto& [v, p] : {std::pair{v1, p1}, std::pair{v2, p2}}) {
        for (uint32_t i = 0; i < 3; ++i) {
            // The comparisons are exact, so each step has the precision of the routine: the bounds
            // are added as floats, halved as a double and rounded to a float. For x that is (-3 -
            // 1.25) / 2 = -2.125, and the x of p1 becomes 0.875 / r.
            const float c = static_cast<float>(static_cast<double>(std::fmin(p1[i], p2[i]) + std::fmax(p1[i], p2[i])) / 2.0);
            EXPECT_EQ(h.rdram.f32(v + 0x20 + 4 * i), static_cast<float>(static_cast<double>(p[i] - c) / r)) << i;
        }
    }
}

TEST(Group11_154, FacesAreGroupedByMaterial) {
    Harness h;
    Fake<fn::func_8017DA04> group([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80390000); });
    Fake<fn::func_8017DC14> add;
    constexpr uint32_t materials = memory, m1 = 0x80310000, m2 = 0x80310100;
    h.rdram.write_words(materials + 0x1C, {materials + 0x40});
    // A list entry is three words: the previous entry, the next one and the material. A next of 0
    // ends the list, so the order is m1 and then m2.
    h.rdram.write_words(materials + 0x40, {0, materials + 0x50, m1});
    h.rdram.write_words(materials + 0x50, {materials + 0x40, 0, m2});
    // The chain: f1 (m2) -> v (m1, not a face) -> f2 (m1) -> f3 (m2) -> stop f4 (m1).
    const uint32_t f1 = 0x80320000, v = 0x80320100, f2 = 0x80320200, f3 = 0x80320300, f4 = 0x80320400;
    const std::pair<uint32_t, uint32_t> chain[] = {{f1, m2}, {v, m1}, {f2, m1}, {f3, m2}, {f4, m1}};
    for (size_t i = 0; i < 5; ++i) {
        const uint32_t o = chain[i].first;
        h.rdram.write_words(o, {i + 1 < 5 ? chain[i + 1].first : 0});
        h.rdram.write_words(o + 0x0C, {o == v ? 0x100u : 0x80u});
        // The vertex gets m1 here too, so only the test of its kind can keep it out of the group.
        h.rdram.write_words(o + 0x48, {chain[i].second});
    }
    // The stop object itself isn't taken: f4 is a face with m1 and would show up behind f2 if it
    // were.
    h.args({materials, f1, f4}).sets({reg::v0}).call(func_801990D0);
    EXPECT_EQ(h.v0(), 0x80390000u);
    // The group starts empty and is filled material by material, not in chain order: f2 for m1
    // first, then f1 and f3 for m2.
    EXPECT_EQ(logged({{fn::func_8017DA04, 1}, {fn::func_8017DC14, 2}}),
              (std::vector<Logged>{{fn::func_8017DA04, {0}},
                                   {fn::func_8017DC14, {0x80390000, f2}},
                                   {fn::func_8017DC14, {0x80390000, f1}},
                                   {fn::func_8017DC14, {0x80390000, f3}}}));
}

TEST(Group11_154, AGridOfTwoRowsAndThreeColumns) {
    Objects o;
    // A colour is three floats, 12 bytes, and the numbers count from 1: colour 1 is at 0x801A8200
    // and colour 2 at 0x801A820C.
    Fake<fn::func_80178ED8> colours([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x801A8200 + 12 * (gpr(ctx, reg::a0) - 1)); });
    std::vector<uint32_t> materials;
    Fake<fn::func_8017D22C> material([&](uint8_t*, velkor_context* ctx) {
        materials.push_back(0x80380000 + 0x100 * gpr(ctx, reg::a2));
        returns(ctx, materials.back());
    });
    Fake<fn::func_80186C84> select;
    Fake<fn::func_8018AD00> colour;
    Fake<fn::func_8017DA04> group([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80390000); });
    Fake<fn::func_8019797C> model([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80370000); });
    std::vector<std::array<float, 3>> points;
    Fake<fn::func_8019764C> vertex([&](uint8_t*, velkor_context* ctx) {
        points.push_back({get_f32(ctx, 12), get_f32(ctx, 14), bits_to_f32(gpr(ctx, reg::a2))});
        returns(ctx, 0x80360000 + 0x10 * static_cast<uint32_t>(points.size()));
    });
    std::vector<uint32_t> face_materials;
    Fake<fn::func_80197810> face([&](uint8_t*, velkor_context* ctx) {
        face_materials.push_back(gpr(ctx, reg::a0));
        returns(ctx, 0x80350000 + 0x10 * static_cast<uint32_t>(face_materials.size()));
    });
    Fake<fn::func_80197904> corners;
    // The mask asked for becomes part of the handle, so the chain of vertices (0x100) and the
    // chain of faces (0x80) can be told apart in the model.
    Fake<fn::func_8017D76C> collect([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80340000 + gpr(ctx, reg::a0)); });
    Fake<fn::func_801990D0> by_material;
    o.h.rdram.plant_table<float>(0x801A8200, {0.1f, 0.2f, 0.3f});
    // The registers carry the kind of the points, the two colours and the spacing; the stack
    // carries 2 rows and 3 columns.
    o.h.args({0x100, 1, 2, b(5)}).stack_args({2, 3}).call(func_801998E8, {scene, {0x80370000, 0x40}, {0x80380100, 0x200}});
    EXPECT_EQ(colours.calls()[0].a[0], 1u);
    EXPECT_EQ(colours.calls()[1].a[0], 2u);
    ASSERT_EQ(material.calls().size(), 2u);
    EXPECT_EQ(material.calls()[1].a[2], 2u);
    EXPECT_EQ(colour.calls()[0].f12, 0.1f);
    EXPECT_EQ(o.h.rdram.word(materials[0] + 0x28), 64u);
    // Only the count and two members are passed, so a3 holds no argument and is compared with
    // itself.
    EXPECT_EQ(group.calls()[0].a, (std::array<uint32_t, 4>{2, materials[0], materials[1], group.calls()[0].a[3]}));
    ASSERT_EQ(model.calls().size(), 1u);
    EXPECT_EQ(model.calls()[0].a[0], 0u);
    EXPECT_EQ(model.calls()[0].a[1], 0x801B8CECu);
    // The points are made row by row with the column running fastest: x is 5 times the column and
    // z is 5 times the row.
    EXPECT_EQ(points, (std::vector<std::array<float, 3>>{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {0, 0, 5}, {5, 0, 5}, {10, 0, 5}}));
    // The grid has (2 - 1) * (3 - 1) = 2 cells of two triangles each. The first triangle of a cell
    // takes the first material and the second takes the other.
    EXPECT_EQ(face_materials, (std::vector<uint32_t>{materials[0], materials[1], materials[0], materials[1]}));
    ASSERT_EQ(corners.calls().size(), 4u);
    // The first cell: points 1, 2 above 4, 5 (handles 0x...10 ...).
    EXPECT_EQ(corners.calls()[0].a, (std::array<uint32_t, 4>{0x80350010, 0x80360010, 0x80360040, 0x80360050}));
    EXPECT_EQ(corners.calls()[1].a, (std::array<uint32_t, 4>{0x80350020, 0x80360010, 0x80360050, 0x80360020}));
    // Four faces and six points. The counts have to match the chains stored at +0x1C and +0x20.
    EXPECT_EQ(o.h.rdram.word(0x80370034), 4u);
    EXPECT_EQ(o.h.rdram.word(0x80370038), 6u);
    EXPECT_EQ(o.h.rdram.word(0x80370020), 0x80340100u);
    EXPECT_EQ(o.h.rdram.word(0x8037001C), 0x80340080u);
    EXPECT_EQ(collect.calls()[0].a[1], 0x80360010u);
    EXPECT_EQ(collect.calls()[1].a[1], 0x80350010u);
    EXPECT_EQ(by_material.calls()[0].a[0], 0x80390000u);
}

TEST(Group11_154, AGridOfKind8IsMadeOfPoints) {
    Objects o;
    Fake<fn::func_80178ED8> colours([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x801A8200); });
    Fake<fn::func_8017D22C> material([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80380000 + 0x100 * gpr(ctx, reg::a2)); });
    Fake<fn::func_80186C84> select;
    Fake<fn::func_8018AD00> colour;
    Fake<fn::func_8017DA04> group([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80390000); });
    Fake<fn::func_8019797C> model([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80370000); });
    Fake<fn::func_8019764C> vertex;
    uint32_t made = 0;
    Fake<fn::func_80182630> point([&](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80360010 + 0x10 * made++); });
    Fake<fn::func_80197810> face([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80350010); });
    Fake<fn::func_80197904> corners;
    Fake<fn::func_8017D76C> collect([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80340000 + gpr(ctx, reg::a0)); });
    Fake<fn::func_801990D0> by_material;
    // Two rows and two columns make four points but a single cell, hence the two triangles counted
    // below.
    o.h.args({8, 1, 2, b(2.5f)}).stack_args({2, 2}).call(func_801998E8, {scene, {0x80370000, 0x40}, {0x80380100, 0x200}});
    EXPECT_TRUE(vertex.calls().empty());
    ASSERT_EQ(point.calls().size(), 4u);
    // Points with flags 0 and no maker at (2.5 column, 0, 2.5 row).
    const std::array<std::array<float, 2>, 4> at = {{{0, 0}, {2.5f, 0}, {0, 2.5f}, {2.5f, 2.5f}}};
    for (uint32_t i = 0; i < 4; ++i) {
        // The first two arguments are integers here, so the floats go as bits: x in a2, y in a3
        // and z on the stack.
        EXPECT_EQ(point.calls()[i].a, (std::array<uint32_t, 4>{0, 0, b(at[i][0]), b(0)})) << i;
        EXPECT_EQ(point.calls()[i].stack[0], b(at[i][1])) << i;
    }
    EXPECT_EQ(corners.calls().size(), 2u);
    // The points are collected with their own kind as the mask; 0x100 would find none of them.
    EXPECT_EQ(collect.calls()[0].a[0], 0x8u);
    EXPECT_EQ(collect.calls()[0].a[1], 0x80360010u);
}

TEST(Group11_154, TheModelChainIsReset) {
    Harness h;
    Fake<fn::func_8017DA04> group([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80390000); });
    // Both words start out nonzero, so the zeros read back can only come from the call.
    h.rdram.write_words(0x801BADE0, {1, 2});
    h.call(func_801973C0, {segment});
    EXPECT_EQ(h.rdram.word(0x801BADE0), 0u);
    EXPECT_EQ(h.rdram.word(0x801BADE4), 0u);
    EXPECT_EQ(h.rdram.word(0x801B9D48), 0x80390000u);
    EXPECT_EQ(group.calls()[0].a[0], 0u);
}
