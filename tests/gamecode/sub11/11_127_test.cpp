// Point strips, spring links and point updates.
#include "scene_test_support.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::Logged;
using menu_test::logged;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::b;
using scene_test::returns;

namespace {

constexpr uint32_t memory = 0x80300000;
constexpr Range scene{memory, 0x10000};
constexpr Range segment{0x801A8000, 0x16000};


// Plants a strip: the count at +0x30, then the points from +0x34 on. The points may be plain tags
// such as 0xA1 where the link maker is faked and nothing follows them.
uint32_t strip(gvda::testing::Rdram& rdram, uint32_t at, std::vector<uint32_t> points) {
    rdram.write_words(at + 0x30, {static_cast<uint32_t>(points.size())});
    for (uint32_t i = 0; i < points.size(); ++i) {
        rdram.write_words(at + 0x34 + 4 * i, {points[i]});
    }
    return at;
}

} // namespace

// func_80181E54 links neighbours within a strip, then links its points to those of the strip
// remembered at 0x801BA080, and finally stores itself there. The order in which strips arrive
// therefore decides which ones are joined.
TEST(Group11_127, AStripIsLinkedInARowAndToThePreviousStrip) {
    Harness h;
    Fake<fn::func_80181D40> link;
    const uint32_t s1 = strip(h.rdram, memory, {0xA1, 0xA2, 0xA3});
    h.args({s1}).call(func_80181E54, {segment});
    // Three points give two links. No earlier strip is remembered yet, so there are no others.
    EXPECT_EQ(logged({{fn::func_80181D40, 2}}),
              (std::vector<Logged>{{fn::func_80181D40, {0xA1, 0xA2}}, {fn::func_80181D40, {0xA2, 0xA3}}}));
    EXPECT_EQ(h.rdram.word(0x801BA080), s1);
    const uint32_t s2 = strip(h.rdram, memory + 0x100, {0xB1});
    h.args({s2}).call(func_80181E54, {segment});
    // A single point has no neighbour in its row, but is linked to all three points of the earlier
    // strip.
    EXPECT_EQ(logged({{fn::func_80181D40, 2}}),
              (std::vector<Logged>{{fn::func_80181D40, {0xB1, 0xA1}}, {fn::func_80181D40, {0xB1, 0xA2}},
                                   {fn::func_80181D40, {0xB1, 0xA3}}}));
    EXPECT_EQ(h.rdram.word(0x801BA080), s2);
    // A count past the strip's four points reads no further than its record.
    h.rdram.write_words(0x801BA080, {0});
    const uint32_t s3 = strip(h.rdram, memory + 0x200, {1, 2, 3, 4});
    h.rdram.write_words(s3 + 0x30, {1000});
    h.args({s3}).call(func_80181E54, {segment});
    // Four points in a row make three links, whatever the planted count of 1000 says.
    EXPECT_EQ(call_log().size(), 3u);
}

// The link changes the velocities at +0x38 and not the positions. The point at +0x1C is pulled
// toward the one at +0x20, and the second gets the opposite force.
TEST(Group11_127, ASpringLinkPullsItsPointsTowardTheRestLength) {
    Harness h;
    Fake<fn::func_80194CD8> length(scene_test::length_body);
    Fake<fn::func_80181FF0> other;
    const uint32_t l = memory, a = memory + 0x100, c = memory + 0x200;
    h.rdram.write_words(l + 0x1C, {a, c});
    h.rdram.write_f32(l + 0x24, 3.0f);
    plant_vec3(h.rdram, a + 0x20, 3, 4, 0);
    plant_vec3(h.rdram, c + 0x20, 0, 0, 0);
    plant_vec3(h.rdram, a + 0x38, 1, 1, 1);
    plant_vec3(h.rdram, c + 0x38, 1, 1, 1);
    // Each axis has its own constant. They differ, so using the wrong one on an axis would show.
    h.rdram.write_f64(0x801B5F98, 0.5);
    h.rdram.write_f64(0x801B5FA0, 0.25);
    h.rdram.write_f64(0x801B5FA8, 2.0);
    h.args({l}).call(func_801821C8, {scene});
    // Stretch 2 along (0.6, 0.8, 0).
    EXPECT_EQ(vec3_at(h.rdram, a + 0x38), (std::array<float, 3>{1 - 0.6f, 1 - 0.4f, 1}));
    EXPECT_EQ(vec3_at(h.rdram, c + 0x38), (std::array<float, 3>{1 + 0.6f, 1 + 0.4f, 1}));
    EXPECT_TRUE(other.calls().empty());
    // With 3 in the word at +0x28 the link goes to func_80181FF0 instead. The velocities keep the
    // values of the first call, so the usual force is not added as well.
    h.rdram.write_words(l + 0x28, {3});
    h.args({l}).call(func_801821C8, {scene});
    ASSERT_EQ(other.calls().size(), 1u);
    EXPECT_EQ(other.calls()[0].a[0], l);
    EXPECT_EQ(vec3_at(h.rdram, a + 0x38), (std::array<float, 3>{1 - 0.6f, 1 - 0.4f, 1}));
}

TEST(Group11_127, ASpringForceIsTheStretchAlongTheDirectionTimesTheConstant) {
    // Inexact values: the direction is d / len, the force (stretch x direction) x the axis's
    // double constant; other groupings round differently on each axis.
    Harness h;
    Fake<fn::func_80194CD8> length(scene_test::length_body);
    const uint32_t l = memory, a = memory + 0x100, c = memory + 0x200;
    // This write also zeroes +0x24 and +0x28, so it has to come before the rest length is planted
    // at +0x24.
    h.rdram.write_words(l + 0x1C, {a, c, 0, 0});
    h.rdram.write_f32(l + 0x24, 0.7f);
    plant_vec3(h.rdram, a + 0x20, 1.3f, 2.7f, -0.9f);
    plant_vec3(h.rdram, c + 0x20, 0.1f, -0.45f, 0.35f);
    plant_vec3(h.rdram, a + 0x38, 1, 1, 1);
    plant_vec3(h.rdram, c + 0x38, 1, 1, 1);
    const double k[3] = {0.3, 0.7, 1.1};
    h.rdram.write_f64(0x801B5F98, k[0]);
    h.rdram.write_f64(0x801B5FA0, k[1]);
    h.rdram.write_f64(0x801B5FA8, k[2]);
    h.args({l}).call(func_801821C8, {scene});
    const float d[3] = {1.3f - 0.1f, 2.7f - -0.45f, -0.9f - 0.35f};
    // Float sums depend on grouping, so the squares are added in a fixed order: y and x first,
    // then z.
    const float len = std::sqrt((d[1] * d[1] + d[0] * d[0]) + d[2] * d[2]);
    const float stretch = len - 0.7f;
    for (uint32_t i = 0; i < 3; ++i) {
        // The first product stays in single precision. Only the multiplication by the constant is
        // done in double, and the result is rounded back once.
        const float f = static_cast<float>(static_cast<double>(stretch * (d[i] / len)) * k[i]);
        EXPECT_EQ(h.rdram.f32(a + 0x38 + 4 * i), 1.0f - f) << i;
        EXPECT_EQ(h.rdram.f32(c + 0x38 + 4 * i), 1.0f + f) << i;
    }
}

// The word at +0x3C is the state. State 1 builds the links and moves on to 2, state 2 steps them
// and stays there, and state 0 does nothing.
TEST(Group11_127, ASubNetworkIsBuiltThenStepped) {
    Harness h;
    Fake<fn::func_8017DA04> group([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80390000); });
    Fake<fn::func_8017E520> walk;
    Fake<fn::func_801821C8> spring;
    const uint32_t o = memory, points = memory + 0x300;
    h.rdram.write_words(o + 0x1A8, {points});
    h.rdram.write_words(o + 0x3C, {1});
    h.rdram.write_words(points + 0x1C, {0x80391000, 0x80392000});
    h.rdram.write_words(points + 0x6C, {0x80393000});
    // A leftover strip from earlier work. The build must clear it before the walk, or the first
    // new strip would be linked to it.
    h.rdram.write_words(0x801BA080, {7});
    h.args({o}).call(func_801824E0, {scene, segment});
    EXPECT_EQ(h.rdram.word(0x801BAC80), o);
    EXPECT_EQ(h.rdram.word(o + 0x1C8), 0x80392000u);
    EXPECT_EQ(h.rdram.word(o + 0x1C0), 0x80390000u);
    EXPECT_EQ(h.rdram.word(0x801BA080), 0u);
    EXPECT_EQ(h.rdram.word(o + 0x3C), 2u);
    // The build walk runs func_80181E54 over the strips, and that in turn makes the links.
    EXPECT_EQ(walk.calls()[0].a[0], 0x80u);
    EXPECT_EQ(walk.calls()[0].a[1], 0x80181E54u);
    EXPECT_EQ(walk.calls()[0].a[2], 0x80391000u);
    // State 2: every spring link of the group, then the points.
    const uint32_t links = memory + 0x400;
    h.rdram.write_words(o + 0x1C0, {links});
    // The group's +0x1C leads to the first node. A node holds the previous node, the next node and
    // its link, and a next of 0 ends the list.
    h.rdram.write_words(links + 0x1C, {links + 0x40});
    h.rdram.write_words(links + 0x40, {0, links + 0x50, 0x80394000});
    h.rdram.write_words(links + 0x50, {links + 0x40, 0, 0x80395000});
    h.args({o}).call(func_801824E0, {scene, segment});
    // Springs come before points, because they change the velocities that the point step then adds
    // to the positions.
    EXPECT_EQ(logged({{fn::func_801821C8, 1}, {fn::func_8017E520, 3}}),
              (std::vector<Logged>{{fn::func_801821C8, {0x80394000}}, {fn::func_801821C8, {0x80395000}},
                                   {fn::func_8017E520, {0x8, 0x80182DC4, 0x80393000}}}));
    EXPECT_EQ(h.rdram.word(o + 0x3C), 2u);
    h.rdram.write_words(o + 0x3C, {0});
    h.args({o}).call(func_801824E0, {scene, segment});
    EXPECT_TRUE(call_log().empty());
}

// The coordinates are passed as float bits in a2, a3 and on the stack. The first argument becomes
// the flags at +0x54 with 0x8 added, so 0x3 is stored as 0xB.
TEST(Group11_127, APointIsMadeWithItsFields) {
    Harness h;
    Fake<fn::func_8017C300> create([](uint8_t*, velkor_context* ctx) { returns(ctx, memory); });
    h.rdram.write_words(0x801B9FD0, {0x5150});
    // Filling the record first means that a 0 found later was really written by the call.
    for (uint32_t o = 0; o < 0xC0; o += 4) {
        h.rdram.write_words(memory + o, {0xEEEEEEEE});
    }
    h.args({0x3, 0x80299000, b(1), b(2)}).stack_args({b(3)}).sets({reg::v0}).call(func_80182630, {scene});
    EXPECT_EQ(h.v0(), memory);
    EXPECT_EQ(create.calls()[0].a[0], 8u);
    EXPECT_EQ(vec3_at(h.rdram, memory + 0x20), (std::array<float, 3>{1, 2, 3}));
    // The 0x5150 at +0x50 is copied from the global 0x801B9FD0. The 1 at +0xB0 marks the point as
    // new, and its first update turns that into 2.
    const std::pair<uint32_t, uint32_t> words[] = {{0x3C, 0}, {0x40, 0}, {0x58, 0x80299000}, {0x54, 0xB},
                                                   {0x5C, 0xFFFFFFFF}, {0x50, 0x5150}, {0x1C, 0}, {0xB0, 1}};
    for (const auto& [at, want] : words) {
        EXPECT_EQ(h.rdram.word(memory + at), want) << std::hex << at;
    }
    EXPECT_EQ(h.rdram.word(memory + 0x38), 0xEEEEEEEEu);
}

namespace {

struct Linking {
    Harness h;
    FatalTrap trap;
    Fake<fn::func_8019BD58> allocate{[](uint8_t*, velkor_context* ctx) { returns(ctx, memory + 0x800); }};
    Fake<fn::func_80183A50> save;
    Fake<fn::func_80183A80> restore;
    // The position fake below reads whichever object was selected last from 0x801A83E4, so a
    // position asked for before its select would belong to the wrong point.
    Fake<fn::func_80186C84> select{[](uint8_t* rdram, velkor_context* ctx) { sw(rdram, 0x801A83E4, gpr(ctx, reg::a0)); }};
    Fake<fn::func_80188B7C> position{[](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, lw(rdram, 0x801A83E4) + 0x20 + i));
        }
    }};
    Fake<fn::func_80194CD8> length{scene_test::length_body};
    static constexpr uint32_t a = memory, c = memory + 0x100;
    Linking(uint32_t kind, uint32_t fa, uint32_t fc) {
        h.rdram.write_words(a + 0x0C, {kind});
        h.rdram.write_words(a + 0x54, {fa});
        h.rdram.write_words(c + 0x54, {fc});
        // The other point stays at the origin, so the distance is the root of 36 + 64, which is
        // 10.
        plant_vec3(h.rdram, a + 0x20, 0, 6, 8);
        h.rdram.write_words(memory + 0x800 + 0x28, {0x40}); // a stale flag where the link lands
    }
};

} // namespace

// func_8018273C joins two points and takes their present distance as the rest length, so a new
// link starts without any pull.
TEST(Group11_127, ASpringLinkRestsAtItsPointsDistance) {
    struct Case {
        uint32_t kind, fa, fc, flag;
    };
    // Bit 0 of the link's flags needs kind 8 and bit 0x4 in both points. The other rows each break
    // one condition; 0xB has three low bits but not 0x4.
    const Case cases[] = {{8, 4, 4, 0x41}, {8, 4, 0, 0x40}, {8, 0xB, 4, 0x40}, {0x100, 4, 4, 0x40}};
    for (const Case& c : cases) {
        Linking l(c.kind, c.fa, c.fc);
        l.h.args({Linking::a, Linking::c}).sets({reg::v0}).call(func_8018273C, {scene, segment});
        const uint32_t link = l.h.v0();
        EXPECT_EQ(link, memory + 0x800);
        // 44 bytes are 0x2C, which ends just after the flags word at +0x28.
        EXPECT_EQ(l.allocate.calls()[0].a[0], 44u);
        EXPECT_EQ(l.h.rdram.word(link + 0x1C), Linking::a);
        EXPECT_EQ(l.h.rdram.word(link + 0x20), Linking::c);
        EXPECT_EQ(l.h.rdram.f32(link + 0x24), 10.0f);
        EXPECT_EQ(l.h.rdram.word(link + 0x28), c.flag);
        // The allocation comes first, and the calls that change the selected object sit between
        // func_80183A50 and func_80183A80.
        EXPECT_EQ(call_log().front().callee, fn::func_8019BD58);
        EXPECT_EQ(call_log()[1].callee, fn::func_80183A50);
        EXPECT_EQ(call_log().back().callee, fn::func_80183A80);
    }
    Linking none(8, 0, 0);
    // A null allocation is fatal, so the caller never gets a link of 0 back.
    Fake<fn::func_8019BD58> fail([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    none.h.args({Linking::a, Linking::c});
    EXPECT_FATAL(none.h.call(func_8018273C, {scene, segment}), 0x801B5F40);
}

namespace {

// Sets up one update of a point. The flags are left to the test, since they decide which parts of
// the step run.
struct Point {
    Harness h;
    static constexpr uint32_t p = memory, view = memory + 0x200, followed = memory + 0x400;
    Fake<fn::func_80186C84> select{[](uint8_t* rdram, velkor_context* ctx) { sw(rdram, 0x801A83E4, gpr(ctx, reg::a0)); }};
    Fake<fn::func_80188B7C> position{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t o = lw(rdram, 0x801A83E4);
        plant(rdram, gpr(ctx, reg::a0), lwc1(rdram, o + 0x14), 0, 0);
    }};
    Fake<fn::func_80183A10> seen;
    Fake<fn::func_8017DA04> group{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80390000); }};
    // The result depends on the fourth argument, so it is not a constant.
    Fake<fn::func_80182630> make{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80391000 + gpr(ctx, reg::a3)); }};
    Fake<fn::func_801828B8> place;
    Fake<fn::func_80182B48> jitter;
    Fake<fn::func_8017DC14> add;
    // It is static so that the position fake can use it without capturing this.
    static void plant(uint8_t* rdram, uint32_t at, float x, float y, float z) {
        swc1(rdram, at, x);
        swc1(rdram, at + 4, y);
        swc1(rdram, at + 8, z);
    }
    explicit Point(uint32_t flags) {
        h.rdram.write_words(p + 0x54, {flags});
        plant_vec3(h.rdram, p + 0x20, 10, 20, 30);
        plant_vec3(h.rdram, p + 0x38, 1, 2, 3);
        h.rdram.write_words(0x801A8288, {view});
        plant_vec3(h.rdram, view + 0x108, 0.5f, 1, 2);
        // The fall, added to the y velocity when bit 0 of the flags is set.
        h.rdram.write_f32(0x801B5FB0, -0.5f);
    }
    void step() { h.args({p}).call(func_80182DC4, {scene, segment}); }
};

} // namespace

TEST(Group11_127, APointMovesByItsVelocity) {
    // Bit 0x8 is needed to move and bit 0x2 stops it. Bit 0x1 adds the fall, but moves nothing
    // without 0x8.
    for (const auto& [flags, moves, fall] : {std::tuple{0x8u, true, false}, std::tuple{0x9u, true, true},
                                             std::tuple{0xAu, false, false}, std::tuple{0x1u, false, false}}) {
        Point q(flags);
        q.h.rdram.write_f32(Point::p + 0x44, 7.0f); // the word past the velocity moves nothing
        q.step();
        if (!moves) {
            EXPECT_TRUE(call_log().empty());
            EXPECT_EQ(vec3_at(q.h.rdram, Point::p + 0x20), (std::array<float, 3>{10, 20, 30}));
            continue;
        }
        // y is 22 in the falling case too, so the move uses the velocity from before the fall. The
        // lower speed of 1.5 first counts in the next step.
        EXPECT_EQ(vec3_at(q.h.rdram, Point::p + 0x20), (std::array<float, 3>{11, 22, 33}));
        // A loop that ran one component too far would add the 7 planted at +0x44 to this word.
        EXPECT_EQ(q.h.rdram.f32(Point::p + 0x2C), 0.0f);
        EXPECT_EQ(q.h.rdram.f32(Point::p + 0x3C), fall ? 1.5f : 2.0f);
        ASSERT_EQ(q.seen.calls().size(), 1u);
        EXPECT_EQ(q.seen.calls()[0].a[0], Point::p);
    }
}

TEST(Group11_127, AFacingPointTakesTheViewsDirection) {
    Point q(0x8);
    q.h.rdram.write_words(Point::p + 0x60, {3});
    q.step();
    // The view's direction (0.5, 1, 2) is scaled by 50, with x and y negated.
    EXPECT_EQ(vec3_at(q.h.rdram, Point::p + 0x40), (std::array<float, 3>{-25, -50, 100}));
    // The same direction times -20 goes to +0x34. This overlaps the velocity at +0x38, whose parts
    // become -20 and -40 from here and -25 from the vector at +0x40.
    EXPECT_EQ(vec3_at(q.h.rdram, Point::p + 0x34), (std::array<float, 3>{-10, -20, -40}));
    // The velocity it moves by is the one just set: (-20, -40, -25).
    EXPECT_EQ(vec3_at(q.h.rdram, Point::p + 0x20), (std::array<float, 3>{-10, -20, 5}));
}

TEST(Group11_127, AFollowingPointTakesItsObjectsPosition) {
    Point q(0x38);
    q.h.rdram.write_words(Point::p + 0xBC, {Point::followed});
    q.h.rdram.write_f32(Point::followed + 0x14, 500.0f);
    q.step();
    EXPECT_EQ(q.h.rdram.word(Point::p + 0x54), 0x8u); // bits 4 and 5 cleared
    // The object's position (500, 0, 0) replaces the point's own before the velocity (1, 2, 3) is
    // added in the same step.
    EXPECT_EQ(vec3_at(q.h.rdram, Point::p + 0x20), (std::array<float, 3>{501, 2, 3}));
    // A followed object in states 3 and 3 hands over to the picked object of its holder's view.
    Point r(0x8);
    const uint32_t holder = memory + 0x600, record = memory + 0x700, picked = memory + 0x800;
    // The way to the picked object is the followed object's +0xBC, then the holder's +0x18C, then
    // the record's +0x30.
    r.h.rdram.write_words(Point::p + 0xBC, {Point::followed});
    r.h.rdram.write_words(Point::followed + 0x60, {3, 3});
    r.h.rdram.write_words(Point::followed + 0xBC, {holder});
    r.h.rdram.write_words(holder + 0x18C, {record});
    r.h.rdram.write_words(record + 0x30, {picked});
    r.h.rdram.write_f32(picked + 0x14, 70.0f);
    r.step();
    // Bit 5 is set by the hand-over, on top of the 0x8 that was there.
    EXPECT_EQ(r.h.rdram.word(Point::p + 0x54), 0x28u);
    EXPECT_EQ(r.select.calls().size(), 2u);
    EXPECT_EQ(r.select.calls()[1].a[0], picked);
    EXPECT_EQ(vec3_at(r.h.rdram, Point::p + 0x20), (std::array<float, 3>{71, 2, 3}));
}

// A new point with 3 and 1 at +0x60 and +0x64 makes as many points as the first of them says. The
// word at +0xB0 guards this: it goes from 1 to 2, so a later step makes no more.
TEST(Group11_127, ANewEmittingPointMakesItsRunOnce) {
    Point q(0x8);
    q.h.rdram.write_words(Point::p + 0x58, {0x1234, 0, 3, 1});
    q.h.rdram.write_words(Point::p + 0xB0, {1});
    q.h.rdram.write_words(0x801A8288, {0}); // no view: no facing step
    q.step();
    EXPECT_EQ(q.h.rdram.word(Point::p + 0xB0), 2u);
    EXPECT_EQ(q.h.rdram.word(Point::p + 0x6C), 0x80390000u);
    EXPECT_EQ(q.h.rdram.word(Point::p + 0x58), 0u);
    ASSERT_EQ(q.make.calls().size(), 3u);
    // The points are made at (11, 22, 33), so the maker has already moved by its velocity when the
    // run starts.
    EXPECT_EQ(q.make.calls()[0].a, (std::array<uint32_t, 4>{0, Point::p, b(11), b(22)}));
    EXPECT_EQ(q.make.calls()[0].stack[0], b(33));
    for (uint32_t i = 0; i < 3; ++i) {
        // Place, add and jitter must all get the same point, and the index tells the placing how
        // far along the run it is.
        EXPECT_EQ(q.place.calls()[i].a[2], i);
        EXPECT_EQ(q.place.calls()[i].a[1], Point::p);
        EXPECT_EQ(q.add.calls()[i].a[0], 0x80390000u);
        EXPECT_EQ(q.add.calls()[i].a[1], q.place.calls()[i].a[0]);
        EXPECT_EQ(q.jitter.calls()[i].a[0], q.place.calls()[i].a[0]);
    }
    q.step();
    EXPECT_EQ(q.make.calls().size(), 3u);
    // A new point of other states only counts as seen.
    Point other(0x8);
    other.h.rdram.write_words(Point::p + 0x60, {3, 2});
    other.h.rdram.write_words(Point::p + 0xB0, {1});
    other.step();
    EXPECT_EQ(other.h.rdram.word(Point::p + 0xB0), 2u);
    EXPECT_TRUE(other.make.calls().empty());
}

// func_801828B8 places a point relative to its maker, and func_80182B48 gives it a random velocity
// with a limited speed.
TEST(Group11_127, RunPointsArePlacedAndJittered) {
    Harness h;
    const uint32_t p = memory, maker = memory + 0x100;
    plant_vec3(h.rdram, maker + 0x20, 1, 2, 3);
    h.args({p, maker, 2}).call(func_801828B8, {scene});
    // Only y changes: index 2 puts the point 30 above its maker.
    EXPECT_EQ(vec3_at(h.rdram, p + 0x20), (std::array<float, 3>{1, 32, 3}));
    std::vector<float> draws = {0.75f, 0.25f, 1.0f};
    size_t n = 0;
    // The draws are captured by reference, so they can be replaced later. Each jitter uses three,
    // so the next one starts at the first again.
    Fake<fn::func_8018D6A0> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws[n++ % 3]); });
    Fake<fn::func_80194CD8> length(scene_test::length_body);
    // (3, -3, 6): length 7.35 is cut to 5.
    h.args({p}).call(func_80182B48, {scene});
    // A draw becomes (draw - 0.5) x 12, so 0.75 gives 3. The factor is about 0.68, which cuts all
    // three parts alike and keeps the direction.
    const float k = 5.0f / std::sqrt(54.0f);
    EXPECT_EQ(vec3_at(h.rdram, p + 0x38), (std::array<float, 3>{3 * k, -3 * k, 6 * k}));
    draws = {0.5f, 0.5f, 0.75f}; // (0, 0, 3): kept
    h.args({p}).call(func_80182B48, {scene});
    EXPECT_EQ(vec3_at(h.rdram, p + 0x38), (std::array<float, 3>{0, 0, 3}));
}

TEST(Group11_127, ThePointPassAndItsSmallRoutines) {
    Harness h;
    Fake<fn::func_8018CEA0> start;
    Fake<fn::func_8018D088> stop;
    Fake<fn::func_8017E520> walk;
    h.rdram.write_words(0x801BAC80, {5});
    h.args({0x80390000}).call(func_801836B0, {segment});
    // The walk sits between the two trace calls and uses the same step and kind as the
    // sub-network's point walk.
    EXPECT_EQ(logged({{fn::func_8018CEA0, 1}, {fn::func_8017E520, 3}, {fn::func_8018D088, 1}}),
              (std::vector<Logged>{{fn::func_8018CEA0, {0x801B5F64}},
                                   {fn::func_8017E520, {0x8, 0x80182DC4, 0x80390000}},
                                   {fn::func_8018D088, {0x801B5F70}}}));
    // The current body is cleared after the pass.
    EXPECT_EQ(h.rdram.word(0x801BAC80), 0u);
    h.args({0x77}).call(func_80183A10, {segment});
    EXPECT_EQ(h.rdram.word(0x801B9FCC), 0x77u);
    // These routines store their arguments in the stack slots that the MIPS calling convention
    // keeps for a0 to a3, starting at the stack pointer on entry.
    for (velkor_func_t* f : {func_801839B0, func_801839C4, func_801839D8, func_801839F4}) {
        h.args({0x11, 0x22, 0x33}).call(f);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x11u);
        if (f == func_801839D8 || f == func_801839F4) { // the three-argument ones keep a1 and a2 beside a0
            EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), 0x22u);
            EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 8), 0x33u);
        }
    }
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 8), 0x33u);
    // The far-point report prints the point's label.
    Fake<fn::func_8017D838> label;
    Fake<fn::func_8019B53C> say;
    const uint32_t p = memory;
    plant_vec3(h.rdram, p + 0x20, 0, 150, 0);
    h.args({p}).call(func_80183708);
    EXPECT_TRUE(say.calls().empty());
    // A distance of exactly 150 is not reported, but (0, 150, 1) is about 150.003 away and is.
    plant_vec3(h.rdram, p + 0x20, 0, 150, 1);
    h.args({p}).call(func_80183708);
    ASSERT_EQ(say.calls().size(), 1u);
    EXPECT_EQ(label.calls()[0].a[1], p);
    // The buffer filled with the label must be the same one that is then printed.
    EXPECT_EQ(say.calls()[0].a[0], label.calls()[0].a[0]);
}
