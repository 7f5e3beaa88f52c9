// Body impulses and transform propagation.
#include "scene_test_support.h"

#include <cmath>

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

// One object record at a fixed address, shared by the impulse, torque and rotation tests. They use
// its triples at +0x74 (summed impulses), +0x80 (summed torques), +0xA4 (rotation vector) and
// +0xB0 (centre), and the matrix at +0x128. The impulse test names only the 12 bytes at +0x74 as
// its range, while the torque test names the whole record.
constexpr uint32_t body = 0x80290000;
constexpr Range body_range{body, 0x220};


// Computes first x second in single precision. All six components are loaded before the first
// store, so the output may lie on either input. Swapping the operands flips every sign: (0, 1, 0)
// x (0, 0, 20) is (20, 0, 0), the other way round it is (-20, 0, 0).
void cross_body(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t a = gpr(ctx, reg::a0), c = gpr(ctx, reg::a1), out = gpr(ctx, reg::a2);
    const float ax = lwc1(rdram, a), ay = lwc1(rdram, a + 4), az = lwc1(rdram, a + 8);
    const float bx = lwc1(rdram, c), by = lwc1(rdram, c + 4), bz = lwc1(rdram, c + 8);
    swc1(rdram, out, ay * bz - by * az);
    swc1(rdram, out + 4, az * bx - bz * ax);
    swc1(rdram, out + 8, ax * by - bx * ay);
}

// Supplies the helpers and constants the impulse routine needs. The constructor has to run before
// each case because the routine adds to the triple at +0x74 and would otherwise carry the sum of
// one case into the next.
struct Impulse {
    Harness h;
    Fake<fn::func_80194D34> normalise{scene_test::normalise_body};
    Fake<fn::func_80194E54> cross{cross_body};
    // The root works in double precision: the argument is taken from f12 and the result goes back
    // in f0.
    Fake<fn::func_8019B49C> root{[](uint8_t*, velkor_context* ctx) { set_f64(ctx, 0, std::sqrt(get_f64(ctx, 12))); }};
    Impulse() {
        // The bound and the divisor are doubles in the console's memory, so they must be planted
        // before the call. With 30 and 2000, a turn of 20 costs one hundredth of the force.
        h.rdram.write_f64(0x801B5E70, 30.0);
        h.rdram.write_f64(0x801B5E78, 2000.0);
        // Starting from ones rather than zeros tells an addition from an overwrite: a force of 2
        // along y with k = 1 must leave 3, not 2.
        plant_vec3(h.rdram, body + 0x74, 1, 1, 1);
    }
};

} // namespace

// Follows the fourth case: u = (0, 1, 0) and the point (0, 0, 31) give c = (31, 0, 0), so s = 31
// exceeds 30 and becomes 1000. Then k = 1 - 1000 / 2000 = 0.5, and the y sum goes from 1 to 1 +
// 0.5 x 4 = 3. At s = 30 the same force still adds 3.94.
TEST(Group11_114, AForceAddsLessTheMoreItTurnsAboutThePoint) {
    struct Case {
        std::array<float, 3> point, force;
        float k;
    };
    // c = u x point; s = |c.xz|, over 30 taken as 1000; k = 1 - s / 2000.
    const Case cases[] = {
        {{0, 8, 0}, {0, 2, 0}, 1.0f},        // along the force: no turn
        {{0, 0, 20}, {0, 4, 0}, 0.99f},      // u = y, c = (20, 0, 0): s = 20
        {{0, 0, 30}, {0, 4, 0}, 0.985f},     // s = 30: not above the bound
        {{0, 0, 31}, {0, 4, 0}, 0.5f},       // above: 1000
    };
    for (const Case& c : cases) {
        Impulse i;
        constexpr uint32_t point = 0x80280000, force = 0x80280010;
        plant_vec3(i.h.rdram, point, c.point[0], c.point[1], c.point[2]);
        plant_vec3(i.h.rdram, force, c.force[0], c.force[1], c.force[2]);
        i.h.rdram.write_f32(force + 12, 7.0f); // past the force: not added
        i.h.args({body, point, force}).call(func_8017E6C4, {{body + 0x74, 12}});
        // Goes back from the listed k to s and then forward again in double with a single
        // narrowing at the end, because the comparison below is exact. For 0.99 the recovered s is
        // about 20. The capped case is passed as 1000 directly, since its distance of 31 does not
        // appear in k.
        const float k = static_cast<float>(1.0 - static_cast<double>(c.k == 0.5f ? 1000.0f : (1.0f - c.k) * 2000.0f) / 2000.0);
        EXPECT_EQ(vec3_at(i.h.rdram, body + 0x74),
                  (std::array<float, 3>{1 + k * c.force[0], 1 + k * c.force[1], 1 + k * c.force[2]}))
            << c.point[2];
        EXPECT_EQ(vec3_at(i.h.rdram, force), c.force); // the force itself is not normalised
    }
}

TEST(Group11_114, ATorqueIsClampedToFive) {
    Harness h;
    // Shifts y by 10 in place of a matrix product, so a centre used without the transform would
    // give a different arm. The matrix address is checked separately through the recorded second
    // argument.
    Fake<fn::func_80196570> transform([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0) + 4, lwc1(rdram, gpr(ctx, reg::a0) + 4) + 10.0f);
    });
    Fake<fn::func_80194E54> cross(cross_body);
    // The limit arrives as float bits in an integer register because the first argument is a
    // pointer. Raising to -l first and then lowering to l needs l to be at least 0; with 5, a 7
    // becomes 5 and a -7 becomes -5.
    Fake<fn::func_801948B0> clamp([](uint8_t* rdram, velkor_context* ctx) {
        const float l = bits_to_f32(gpr(ctx, reg::a1));
        for (uint32_t i = 0; i < 12; i += 4) {
            const uint32_t at = gpr(ctx, reg::a0) + i;
            swc1(rdram, at, std::fmin(std::fmax(lwc1(rdram, at), -l), l));
        }
    });
    // The transformed centre is (1, 10, 0). The later calls with the same point expect the same
    // arm, so this triple must come through a call unchanged; a shift kept here would move the
    // centre to y = 20 the second time.
    plant_vec3(h.rdram, body + 0xB0, 1, 0, 0);
    // One factor for each axis of the arm, in the order x, y, z. They differ so that a mixed-up
    // axis shows in the result.
    h.rdram.write_f64(0x801B5E80, 2.0);
    h.rdram.write_f64(0x801B5E88, 0.5);
    h.rdram.write_f64(0x801B5E90, 1.0);
    // With halves as the start, the torque (2, 4, 0) must end as (2.5, 4.5, 0.5): each component
    // is added and none is limited yet.
    plant_vec3(h.rdram, body + 0x80, 0.5f, 0.5f, 0.5f);
    constexpr uint32_t point = 0x80280000, force = 0x80280010;
    // C = (1, 10, 0); r = (2 x 2, -4 x 0.5, 3.5) = (4, -2, 3.5); t = f x r.
    plant_vec3(h.rdram, point, 3, 6, 3.5f);
    plant_vec3(h.rdram, force, 0, 0, 1); // t = (0 x 3.5 - (-2) x 1, 1 x 4 - 0, 0) = (2, 4, 0)
    h.args({body, point, force}).call(func_8017E978, {body_range});
    EXPECT_EQ(vec3_at(h.rdram, body + 0x80), (std::array<float, 3>{2.5f, 4.5f, 0.5f}));
    EXPECT_EQ(transform.calls()[0].a[1], body + 0x128);
    EXPECT_EQ(clamp.calls()[0].a[1], b(5.0f));
    // A component of 7 is added as 5, one of -7 as -5.
    plant_vec3(h.rdram, force, 0, 0, 3.5f); // t = (7, 14, 0)
    // The sum is cleared before each further call so that the limited torque can be read from it
    // directly. The limit applies to the torque being added, not to the running sum.
    plant_vec3(h.rdram, body + 0x80, 0, 0, 0);
    h.args({body, point, force}).call(func_8017E978, {body_range});
    EXPECT_EQ(vec3_at(h.rdram, body + 0x80), (std::array<float, 3>{5, 5, 0}));
    // The opposite force gives t = (-7, -14, 0), which tests the lower limit on both components.
    plant_vec3(h.rdram, force, 0, 0, -3.5f);
    plant_vec3(h.rdram, body + 0x80, 0, 0, 0);
    h.args({body, point, force}).call(func_8017E978, {body_range});
    EXPECT_EQ(vec3_at(h.rdram, body + 0x80), (std::array<float, 3>{-5, -5, 0}));
    // A centre off the axes: p - C = (3, 3, 3), each times its factor in double
    // (0.9 gives 0x402CCCCD, 0.6 gives 0x3FE66666; single would end ...CC and ...67);
    // the force (1, 0, 0) gives t = (0, -r.z, r.y).
    plant_vec3(h.rdram, body + 0xB0, 1, 0, 2);
    plant_vec3(h.rdram, point, 4, 13, 5);
    plant_vec3(h.rdram, force, 1, 0, 0);
    plant_vec3(h.rdram, body + 0x80, 0, 0, 0);
    // New factors that have no exact binary form, so the last bit of the products shows whether
    // the multiplication is done in double and narrowed afterwards. The arm is (0.9, 1.8, 2.7).
    h.rdram.write_f64(0x801B5E80, 0.3);
    h.rdram.write_f64(0x801B5E88, 0.6);
    h.rdram.write_f64(0x801B5E90, 0.9);
    h.args({body, point, force}).call(func_8017E978, {body_range});
    // Whole words are compared because neighbouring floats must not pass for each other. A zero
    // word also rules out a negative zero, which an ordinary float comparison would accept.
    EXPECT_EQ(h.rdram.word(body + 0x80), 0u);
    EXPECT_EQ(h.rdram.word(body + 0x84), 0xC02CCCCDu);
    EXPECT_EQ(h.rdram.word(body + 0x88), 0x3FE66666u);
    // The force (0, 0, 1) gives t = (-r.y, r.x, 0): r.x = 3 x 0.3 in double is 0x3F666666 (single: ...67).
    plant_vec3(h.rdram, force, 0, 0, 1);
    plant_vec3(h.rdram, body + 0x80, 0, 0, 0);
    h.args({body, point, force}).call(func_8017E978, {body_range});
    EXPECT_EQ(h.rdram.word(body + 0x80), 0xBFE66666u);
    EXPECT_EQ(h.rdram.word(body + 0x84), 0x3F666666u);
    EXPECT_EQ(h.rdram.word(body + 0x88), 0u);
}

// The vector (0, 0, 3) has a single non-zero component, which lets the fakes for normalising and
// length look at z alone and still give the right answers. The angle passed on is the length 3
// with its sign changed.
TEST(Group11_114, TheRotationStepTurnsByMinusTheVectorsLength) {
    Harness h;
    Fake<fn::func_80194D34> normalise([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0) + 8, 1.0f);
    });
    Fake<fn::func_80194CD8> length([](uint8_t* rdram, velkor_context* ctx) {
        set_f32(ctx, 0, lwc1(rdram, gpr(ctx, reg::a0) + 8));
    });
    std::array<float, 3> axis{};
    // The axis is copied out during the call because the address handed over may be reused once
    // the routine goes on.
    Fake<fn::func_80196334> rotation([&axis](uint8_t* rdram, velkor_context* ctx) {
        axis = {lwc1(rdram, gpr(ctx, reg::a1)), lwc1(rdram, gpr(ctx, reg::a1) + 4), lwc1(rdram, gpr(ctx, reg::a1) + 8)};
    });
    Fake<fn::func_80196754> multiply;
    plant_vec3(h.rdram, body + 0xA4, 0, 0, 3);
    h.args({body}).call(func_8017EB2C);
    EXPECT_EQ(axis, (std::array<float, 3>{0, 0, 1}));
    // The stored vector keeps its length, so normalising has to happen on a copy. Otherwise the
    // angle and the next step would both start from a length of 1.
    EXPECT_EQ(vec3_at(h.rdram, body + 0xA4), (std::array<float, 3>{0, 0, 3}));
    EXPECT_EQ(length.calls()[0].a[0], body + 0xA4);
    EXPECT_EQ(rotation.calls()[0].a[2], b(-3.0f));
    // The same matrix is the left operand and the destination, so the new rotation is accumulated
    // in it. The fourth register is not an argument here; comparing it with itself lets the whole
    // array be compared whatever it holds.
    EXPECT_EQ(multiply.calls()[0].a, (std::array<uint32_t, 4>{0x801B9F58, rotation.calls()[0].a[0], 0x801B9F58,
                                                               multiply.calls()[0].a[3]}));
}

namespace {

// Objects whose matrices lie at fixed offsets: rotation +0x100, full +0x140, local +0x180;
// each object's children are listed in the group at its +0x1F8.
struct Tree {
    Harness h;
    // Selecting records the object in the word that the accessor fakes read. Each address they
    // return is therefore an offset from the object selected last, and a logged matrix address
    // tells which object was current when it was fetched.
    Fake<fn::func_80186C84> select{[](uint8_t* rdram, velkor_context* ctx) { sw(rdram, 0x801A83E4, gpr(ctx, reg::a0)); }};
    static uint32_t current(uint8_t* rdram) { return lw(rdram, 0x801A83E4); }
    Fake<fn::func_8018B4D4> rotation{[](uint8_t* rdram, velkor_context* ctx) { returns(ctx, current(rdram) + 0x100); }};
    Fake<fn::func_8018B2E8> full{[](uint8_t* rdram, velkor_context* ctx) { returns(ctx, current(rdram) + 0x140); }};
    Fake<fn::func_8018B5E8> local{[](uint8_t* rdram, velkor_context* ctx) { returns(ctx, current(rdram) + 0x180); }};
    Fake<fn::func_80188030> scale{[](uint8_t* rdram, velkor_context* ctx) {
        copy_words_into(rdram, current(rdram) + 0x1C0, gpr(ctx, reg::a0));
    }};
    Fake<fn::func_80187E78> children{[](uint8_t* rdram, velkor_context* ctx) { returns(ctx, lw(rdram, current(rdram) + 0x1F8)); }};
    // These four only log their arguments. No matrix is calculated, so the tree tests check which
    // matrices are combined and in which order, not their contents.
    Fake<fn::func_80196754> multiply;
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_801964A0> copy;
    Fake<fn::func_8019429C> apply_scale;
    // Copies three words one at a time. The member fakes above can use it before its declaration
    // because default member initialisers see the complete class.
    static void copy_words_into(uint8_t* rdram, uint32_t from, uint32_t to) {
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, to + i, lw(rdram, from + i));
        }
    }
    // Plants a doubly linked list of {previous, next, member} entries, 0x10 apart, from +0x40 of a
    // group at object + 0x200. For root with a and c, the first entry lies at root + 0x240 and the
    // second at root + 0x250. The group's +0x1C points to the first entry, whose next word is
    // filled in when the second is written.
    void children_of(uint32_t object, std::vector<uint32_t> kids) {
        const uint32_t g = object + 0x200;
        h.rdram.write_words(object + 0x1F8, {g});
        uint32_t previous = 0;
        for (uint32_t i = 0; i < kids.size(); ++i) {
            const uint32_t e = g + 0x40 + 0x10 * i;
            h.rdram.write_words(e, {previous, 0, kids[i]});
            // A zero previous marks the first entry, which is linked from the group; later ones
            // are linked from the next word of the entry before them.
            h.rdram.write_words(previous == 0 ? g + 0x1C : previous + 4, {e});
            previous = e;
        }
    }
};

} // namespace

TEST(Group11_114, BothWorldMatricesComeFromTheParentsDownTheTree) {
    Tree t;
    constexpr uint32_t root = 0x80280000, kid = 0x80281000;
    t.children_of(root, {kid});
    // The second argument is the parent; 0 means there is none, so the root takes the identity as
    // its rotation and its own local matrix as its full matrix.
    t.h.args({root, 0}).sets({reg::v0}).call(func_8017F194, {{0x801A83E4, 4}});
    EXPECT_EQ(t.h.v0(), 0u);
    // The root: rotation identity, full = copy of local, scaled; then the child: rotation =
    // local x parent rotation, full = local x parent full.
    EXPECT_EQ(logged({{fn::func_801963C0, 1}, {fn::func_801964A0, 2}, {fn::func_80196754, 3}, {fn::func_8019429C, 1}}),
              (std::vector<Logged>{
                  {fn::func_80186C84, {}}, {fn::func_8018B5E8, {}}, {fn::func_8018B2E8, {}}, {fn::func_80188030, {}},
                  {fn::func_8018B4D4, {}}, {fn::func_801963C0, {root + 0x100}}, {fn::func_801964A0, {root + 0x180, root + 0x140}},
                  {fn::func_8019429C, {root + 0x140}}, {fn::func_80186C84, {}}, {fn::func_80187E78, {}},
                  {fn::func_80186C84, {}}, {fn::func_8018B4D4, {}}, {fn::func_8018B2E8, {}}, {fn::func_80186C84, {}},
                  {fn::func_8018B5E8, {}}, {fn::func_8018B2E8, {}}, {fn::func_80188030, {}}, {fn::func_8018B4D4, {}},
                  {fn::func_80196754, {kid + 0x180, root + 0x100, kid + 0x100}},
                  {fn::func_80196754, {kid + 0x180, root + 0x140, kid + 0x140}}, {fn::func_8019429C, {kid + 0x140}},
                  {fn::func_80186C84, {}}, {fn::func_80187E78, {}}}));
    // The accessors know only the current object. The parent's matrix addresses must be fetched
    // before the child is selected, and an object is selected again before its children are asked
    // for.
    ASSERT_EQ(t.select.calls().size(), 5u);
    EXPECT_EQ(t.select.calls()[2].a[0], root); // the child starts by selecting its parent
    EXPECT_EQ(t.select.calls()[3].a[0], kid);
    EXPECT_EQ(t.select.calls()[4].a[0], kid);
}

TEST(Group11_114, TheFullMatrixPassCountsTheObjects) {
    Tree t;
    constexpr uint32_t root = 0x80280000, a = 0x80281000, c = 0x80282000, d = 0x80283000;
    // An object without a planted group counts as one. It also has no parent, so it adds nothing
    // to the multiplications counted below.
    t.h.args({d, 0}).sets({reg::v0}).call(func_8017F350, {{0x801A83E4, 4}});
    EXPECT_EQ(t.h.v0(), 1u);
    EXPECT_TRUE(t.rotation.calls().empty());
    t.children_of(root, {a, c});
    t.children_of(a, {d});
    t.h.args({root, 0}).sets({reg::v0}).call(func_8017F350, {{0x801A83E4, 4}});
    EXPECT_EQ(t.h.v0(), 4u);
    EXPECT_TRUE(t.rotation.calls().empty());
    EXPECT_TRUE(t.identity.calls().empty());
    // Four objects give three products, since the root only copies its local matrix. The second
    // product belongs to d, not to c: the children of a are finished before its sibling, and d
    // builds on the full matrix of a.
    ASSERT_EQ(t.multiply.calls().size(), 3u);
    EXPECT_EQ(t.multiply.calls()[1].a[0], d + 0x180);
    EXPECT_EQ(t.multiply.calls()[1].a[1], a + 0x140);
    EXPECT_EQ(t.multiply.calls()[1].a[2], d + 0x140);
}

namespace {

// Two key frames of nine floats each, seen as three triples, with fakes that catch what each
// matrix step receives. The lambdas hold a pointer to this fixture, so it must stay where it was
// built.
struct Keys {
    Harness h;
    static constexpr uint32_t a = 0x80280000, c = 0x80280100;
    std::array<float, 3> angles{}, scale{};
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_8019429C> first;
    // Takes the values at the time of the call, since a blended triple may lie in a temporary
    // buffer that does not last.
    Fake<fn::func_80194360> rotate{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t v = gpr(ctx, reg::a1);
        angles = {lwc1(rdram, v), lwc1(rdram, v + 4), lwc1(rdram, v + 8)};
    }};
    Fake<fn::func_80194424> third{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t v = gpr(ctx, reg::a1);
        scale = {lwc1(rdram, v), lwc1(rdram, v + 4), lwc1(rdram, v + 8)};
    }};
    Fake<fn::func_80189240> setter;
    Fake<fn::func_8018B3A4> store;
    // The order of the three matrix steps in the call log.
    static std::vector<fn::Id> steps() {
        std::vector<fn::Id> order;
        for (const auto& c : call_log()) {
            if (c.callee == fn::func_8019429C || c.callee == fn::func_80194360 || c.callee == fn::func_80194424) {
                order.push_back(c.callee);
            }
        }
        return order;
    }
    Keys() {
        // Element i is i in the first frame and 10i + 4 in the second, so the halfway blend is
        // 5.5i + 2. Element 3 gives 18.5 and element 8 gives 46, and every element has its own
        // result.
        for (uint32_t i = 0; i < 9; ++i) {
            h.rdram.write_f32(a + 4 * i, static_cast<float>(i));
            h.rdram.write_f32(c + 4 * i, static_cast<float>(10 * i + 4));
        }
    }
};

} // namespace

TEST(Group11_114, KeyFramesBlendTheirSecondAndThirdTriples) {
    Keys k;
    k.h.args({Keys::a, Keys::c, b(0.5f)}).call(func_8017F564);
    // A: (0 1 2) (3 4 5) (6 7 8); B: (4 14 24) (34 44 54) (64 74 84).
    EXPECT_EQ(k.angles, (std::array<float, 3>{18.5f, 24, 29.5f}));
    EXPECT_EQ(k.scale, (std::array<float, 3>{35, 40.5f, 46}));
    ASSERT_EQ(k.first.calls().size(), 1u);
    // The first triple is not blended: the step receives the address of the first frame itself.
    EXPECT_EQ(k.first.calls()[0].a[1], Keys::a);
    EXPECT_TRUE(k.setter.calls().empty());
    // One matrix runs through the whole sequence: cleared to the identity, changed by each step
    // and finally handed to the store.
    const uint32_t m = k.identity.calls()[0].a[0];
    EXPECT_EQ(k.first.calls()[0].a[0], m);
    EXPECT_EQ(Keys::steps(), (std::vector<fn::Id>{fn::func_8019429C, fn::func_80194360, fn::func_80194424}));
    ASSERT_EQ(k.store.calls().size(), 1u);
    EXPECT_EQ(k.store.calls()[0].a[0], m);
}

TEST(Group11_114, AtBlendZeroTheFirstTripleGoesThroughTheSetter) {
    Keys k;
    // Blend zero needs no temporary triples, so the second and third steps get addresses inside
    // the first frame, at +0x0C and +0x18.
    k.h.args({Keys::a, Keys::c, b(0.0f)}).call(func_8017F564);
    ASSERT_EQ(k.setter.calls().size(), 1u);
    EXPECT_EQ(k.setter.calls()[0].f12, 0.0f);
    EXPECT_EQ(k.setter.calls()[0].f14, 1.0f);
    // The first two floats travel in f12 and f14, the third as bits in a2.
    EXPECT_EQ(k.setter.calls()[0].a[2], b(2.0f));
    EXPECT_TRUE(k.first.calls().empty());
    EXPECT_EQ(k.rotate.calls()[0].a[1], Keys::a + 0x0C);
    EXPECT_EQ(k.third.calls()[0].a[1], Keys::a + 0x18);
    EXPECT_EQ(Keys::steps(), (std::vector<fn::Id>{fn::func_80194360, fn::func_80194424}));
    EXPECT_EQ(k.store.calls().size(), 1u);
}

TEST(Group11_114, SmallRoutines) {
    Harness h;
    Fake<fn::func_80196570> transform;
    // The word holds a pointer, and it is the pointer's value, not the address of this word, that
    // must reach the transform.
    h.rdram.write_words(0x801B9FD8, {0x80285000});
    h.args({0x80280000}).call(func_8017F50C);
    ASSERT_EQ(transform.calls().size(), 1u);
    EXPECT_EQ(transform.calls()[0].a[0], 0x80280020u);
    EXPECT_EQ(transform.calls()[0].a[1], 0x80285000u);
    // The float occupies the first argument position, so a0 is unused and the integers start at
    // a1. All three are stored in the argument slots of the caller's stack, the float in the slot
    // that belongs to a0.
    h.float_args(2.5f).args({0, 0x11, 0x22}).call(func_8017F544);
    EXPECT_EQ(h.rdram.f32(gvda::testing::stack_top), 2.5f);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), 0x11u);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 8), 0x22u);
}
