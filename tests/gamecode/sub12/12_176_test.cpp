// Menu-segment mesh conversion from packed point and face arrays.
#include "../sub11/scene_test_support.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::vec3_at;
using scene_test::b;

namespace {

// This word names the newest scene object. The conversion reads it before making points and again
// before making faces, and passes those readings on as the marks from which each new group is
// gathered.
constexpr uint32_t newest_object = 0x801BA01C;
constexpr uint32_t shape = 0x80300000;
constexpr uint32_t face_group = 0x80301000, point_group = 0x80302000;
constexpr uint32_t face_source = 0x80303000, point_source = 0x80303100;
// Planted points take 6 bytes each. The largest-count test reads 2999 of them, 17994 bytes up to
// 0x8030864A, straight across the face and material addresses, so that test must leave this
// stretch unplanted.
constexpr uint32_t packed_points = 0x80304000, packed_faces = 0x80306000;
constexpr uint32_t materials = 0x80307000;
constexpr uint32_t table = 0x80310000;
constexpr uint32_t objects = 0x80400000;
constexpr uint32_t first_mark = 0x803FF000;
constexpr uint32_t new_point_group = 0x80308000, new_face_group = 0x80308100;

struct Point {
    // Coordinates are signed halfwords, three to a point with no padding.
    int16_t x, y, z;
};
struct Face {
    // A face is four unsigned halfwords: a material number, then three zero-based indices into the
    // point array.
    uint16_t material, a, b, c;
};

using V = std::array<float, 3>;
V normalised(V v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector comes back unchanged, since dividing by its length would give NaN. Points that
    // no face uses rely on this for their expected normal.
    return l == 0 ? v : V{v[0] / l, v[1] / l, v[2] / l};
}

// The services the conversion uses, as their entries give them; objects are handed out
// 0x50 bytes apart and become the newest scene object.
struct Mesh {
    Harness h;
    // Addresses are handed out in creation order: the first object is at 0x80400000, the second at
    // 0x80400050. Faces follow the last point.
    uint32_t next = objects;
    std::vector<uint32_t> made_points, made_faces;
    Fake<fn::func_8018C44C> timer_start;
    Fake<fn::func_8018C598> timer_end;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    // The same table address is returned whatever size is asked for; the first test checks the
    // size separately.
    Fake<fn::func_8019BD90> alloc{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, table); }};
    Fake<fn::func_8019BB44> release;
    // x and y arrive in float registers but z comes as raw bits in a2, so it is stored as a word.
    // The coordinates go to 0x20, where set_points reads them back. The lambda captures this, so a
    // Mesh has to stay at the address where it was built.
    Fake<fn::func_8019764C> make_point{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = take(rdram);
        swc1(rdram, p + 0x20, get_f32(ctx, 12));
        swc1(rdram, p + 0x24, get_f32(ctx, 14));
        sw(rdram, p + 0x28, gpr(ctx, reg::a2));
        made_points.push_back(p);
        set_gpr(ctx, reg::v0, p);
    }};
    Fake<fn::func_80197764> make_face{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t f = take(rdram);
        made_faces.push_back(f);
        set_gpr(ctx, reg::v0, f);
    }};
    // The face's vertices and its unit normal (the cross product of its two first edges).
    Fake<fn::func_80197904> set_points{[](uint8_t* rdram, velkor_context* ctx) {
        // a0 is the face and a1 to a3 are its points. The fake stores the point addresses from
        // 0x34, the count 3 at 0x30 and the normal at 0x24, where the conversion picks it up for
        // the point sums.
        const uint32_t f = gpr(ctx, reg::a0);
        V p[3];
        for (int k = 0; k < 3; ++k) {
            const uint32_t q = gpr(ctx, reg::a1 + k);
            sw(rdram, f + 0x34 + 4 * k, q);
            p[k] = {lwc1(rdram, q + 0x20), lwc1(rdram, q + 0x24), lwc1(rdram, q + 0x28)};
        }
        sw(rdram, f + 0x30, 3);
        const V e1{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const V e2{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        // The order of the points decides the direction. For (0, 0, 0), (-4, 0, 0), (0, 3, 0) the
        // edges are (-4, 0, 0) and (0, 3, 0), their cross product is (0, 0, -12), and the unit
        // normal is (0, 0, -1).
        const V n = normalised({e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]});
        for (int k = 0; k < 3; ++k) {
            swc1(rdram, f + 0x24 + 4 * k, n[k]);
        }
    }};
    Fake<fn::func_80194D34> normalise{scene_test::normalise_body};
    Fake<fn::func_8017D76C> gather{[](uint8_t*, velkor_context* ctx) {
        // The first argument tells the two calls apart: 0x100 asks for the points, and anything
        // else here gets the face group.
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == 0x100 ? new_point_group : new_face_group);
    }};
    Fake<fn::func_8017B1A4> assign;

    // Hands out the next object address and records it as the newest. Without that store, the mark
    // for the faces would still be the one from before the points were made.
    uint32_t take(uint8_t* rdram) {
        const uint32_t o = next;
        next += 0x50;
        sw(rdram, newest_object, o);
        return o;
    }

    // Builds a shape with one raw source in each group. The shape points to its face group at 0x1C
    // and point group at 0x20, with the material set at 0x2C and flags at 0x44. A material set of
    // 0 means no assignment step.
    Mesh(const std::vector<Point>& points, const std::vector<Face>& faces, uint32_t shape_flags = 0,
         uint32_t material_set = 0) {
        h.rdram.write_words(newest_object, {first_mark});
        h.rdram.write_words(shape + 0x1C, {face_group, point_group});
        h.rdram.write_words(shape + 0x2C, {material_set});
        h.rdram.write_words(shape + 0x44, {shape_flags});
        scene_test::plant_group(h.rdram, face_group, {face_source});
        scene_test::plant_group(h.rdram, point_group, {point_source});
        // Bit 0 of this word marks a group as still raw. The extra 0x100 on the face group shows
        // that other bits don't matter.
        h.rdram.write_words(face_group + 0x30, {0x101});
        h.rdram.write_words(point_group + 0x30, {0x001});
        // A source is three words: the element count, a word that must be 1, and the address of
        // the packed data.
        h.rdram.write_words(face_source, {static_cast<uint32_t>(faces.size()), 1, packed_faces});
        h.rdram.write_words(point_source, {static_cast<uint32_t>(points.size()), 1, packed_points});
        std::vector<int16_t> p;
        for (const Point& q : points) {
            p.insert(p.end(), {q.x, q.y, q.z});
        }
        h.rdram.plant_table<int16_t>(packed_points, std::span<const int16_t>(p));
        std::vector<uint16_t> f;
        for (const Face& q : faces) {
            f.insert(f.end(), {q.material, q.a, q.b, q.c});
        }
        h.rdram.plant_table<uint16_t>(packed_faces, std::span<const uint16_t>(f));
    }
    void run() {
        // The table range of 12000 bytes is room for 3000 four-byte point addresses.
        h.args({shape}).call(func_80185A18, {{shape, 0x48}, {table, 12000}, {objects, 0x100000}, {newest_object, 4}});
    }
};

} // namespace

TEST(Group12_176, PointsAndFacesBecomeObjectsWithSummedUnitNormals) {
    // Two triangles on the planes z = 0 and x = 0 share points 1 and 2; point 3 is unused.
    const std::vector<Point> points = {{0, 0, 0}, {-4, 0, 0}, {0, 3, 0}, {7, 7, 7}, {0, 0, -5}};
    // Points 0 and 2 belong to both faces, points 1 and 4 to one each, and point 3 to none, so
    // sums of two, one and no normals are all covered.
    const std::vector<Face> faces = {{0xFFFF, 0, 1, 2}, {5, 4, 2, 0}};
    Mesh m(points, faces, 0xFFEF, materials); // every shape flag but 0x10
    m.run();
    ASSERT_EQ(m.alloc.calls().size(), 1u);
    EXPECT_EQ(m.alloc.calls()[0].a[0], 12000u);
    ASSERT_EQ(m.made_points.size(), 5u);
    ASSERT_EQ(m.made_faces.size(), 2u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(vec3_at(m.h.rdram, m.made_points[i] + 0x20),
                  (V{float(points[i].x), float(points[i].y), float(points[i].z)}));
        // The table maps a packed index to the object made for it; faces find their points through
        // it.
        EXPECT_EQ(m.h.rdram.word(table + 4 * static_cast<uint32_t>(i)), m.made_points[i]);
    }
    for (const auto& c : m.make_face.calls()) {
        EXPECT_EQ(b(c.f12), b(1.0f));
        EXPECT_EQ(b(c.f14), b(1.0f));
        EXPECT_EQ(c.a[2], b(1.0f));
    }
    EXPECT_EQ(m.h.rdram.word(m.made_faces[0] + 0x44), 0xFFFFu); // widened, not sign-extended
    EXPECT_EQ(m.h.rdram.word(m.made_faces[1] + 0x44), 5u);
    ASSERT_EQ(m.set_points.calls().size(), 2u);
    EXPECT_EQ(m.set_points.calls()[1].a[1], m.made_points[4]);
    EXPECT_EQ(m.set_points.calls()[1].a[2], m.made_points[2]);
    EXPECT_EQ(m.set_points.calls()[1].a[3], m.made_points[0]);
    // Face normals: (0, 0, -1) for the first, (-1, 0, 0) for the second.
    const V n0 = vec3_at(m.h.rdram, m.made_faces[0] + 0x24), n1 = vec3_at(m.h.rdram, m.made_faces[1] + 0x24);
    auto sum = [](V a, V c) { return V{a[0] + c[0], a[1] + c[1], a[2] + c[2]}; };
    // The two face normals are perpendicular unit vectors, so their sum has length about 1.414 and
    // must be normalised again.
    EXPECT_EQ(vec3_at(m.h.rdram, m.made_points[0] + 0x2C), normalised(sum(n0, n1)));
    EXPECT_EQ(vec3_at(m.h.rdram, m.made_points[1] + 0x2C), normalised(n0));
    EXPECT_EQ(vec3_at(m.h.rdram, m.made_points[2] + 0x2C), normalised(sum(n0, n1)));
    EXPECT_EQ(vec3_at(m.h.rdram, m.made_points[3] + 0x2C), (V{0, 0, 0}));
    EXPECT_EQ(vec3_at(m.h.rdram, m.made_points[4] + 0x2C), normalised(n1));
    // One call for each point, the unused one included; its sum of zero must pass through
    // unharmed.
    EXPECT_EQ(m.normalise.calls().size(), 5u);
    // The groups: points from the first mark, faces from the newest point.
    ASSERT_EQ(m.gather.calls().size(), 2u);
    // The points are gathered with the mark read before any object was made, the faces with the
    // last point as mark, so neither group takes in the other's objects.
    EXPECT_EQ(m.gather.calls()[0].a[0], 0x100u);
    EXPECT_EQ(m.gather.calls()[0].a[1], first_mark);
    EXPECT_EQ(m.gather.calls()[0].a[2], 0u);
    EXPECT_EQ(m.gather.calls()[1].a[0], 0x80u);
    EXPECT_EQ(m.gather.calls()[1].a[1], m.made_points[4]);
    EXPECT_EQ(m.gather.calls()[1].a[2], 0u);
    EXPECT_EQ(m.h.rdram.word(shape + 0x1C), new_face_group);
    EXPECT_EQ(m.h.rdram.word(shape + 0x20), new_point_group);
    ASSERT_EQ(m.release.calls().size(), 1u);
    EXPECT_EQ(m.release.calls()[0].a[0], table);
    ASSERT_EQ(m.assign.calls().size(), 1u);
    EXPECT_EQ(m.assign.calls()[0].a[0], new_face_group);
    EXPECT_EQ(m.assign.calls()[0].a[1], materials);
    ASSERT_EQ(m.timer_start.calls().size(), 1u);
    EXPECT_EQ(m.timer_start.calls()[0].a[0], 0x801B63ACu);
    ASSERT_EQ(m.push.calls().size(), 1u);
    EXPECT_EQ(m.push.calls()[0].a[0], 0x801B63BCu);
    EXPECT_EQ(m.pop.calls().size(), 1u);
    ASSERT_EQ(m.timer_end.calls().size(), 1u);
    EXPECT_EQ(m.timer_end.calls()[0].a[0], 0x801B6450u);
    // The table is freed after the normals are made and before the faces are gathered.
    const auto& log = gvda::testing::call_log();
    // Each variable keeps the last matching position in the log. For the gather routine that is
    // the second call, the one for the faces.
    size_t last_normal = 0, freed = 0, faces_gathered = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].callee == fn::func_80194D34) last_normal = i;
        if (log[i].callee == fn::func_8019BB44) freed = i;
        if (log[i].callee == fn::func_8017D76C) faces_gathered = i;
    }
    EXPECT_LT(last_normal, freed);
    EXPECT_LT(freed, faces_gathered);
}

// With flag 0x10 a point's normal is its own position scaled to length 1, and the faces have no
// part in it. (3, 0, 4) has length 5 and gives (0.6, 0, 0.8), while a point at the origin keeps a
// zero normal.
TEST(Group12_176, Flag0x10MakesEveryNormalThePointsDirection) {
    const std::vector<Point> points = {{3, 0, 4}, {0, -2, 0}, {1, 1, 1}, {0, 0, 0}};
    Mesh m(points, {{1, 0, 1, 2}}, 0x10);
    m.run();
    ASSERT_EQ(m.made_points.size(), 4u);
    EXPECT_EQ(vec3_at(m.h.rdram, m.made_points[0] + 0x2C), (V{0.6f, 0, 0.8f}));
    EXPECT_EQ(vec3_at(m.h.rdram, m.made_points[1] + 0x2C), (V{0, -1, 0}));
    EXPECT_EQ(vec3_at(m.h.rdram, m.made_points[2] + 0x2C), normalised({1, 1, 1}));
    EXPECT_EQ(vec3_at(m.h.rdram, m.made_points[3] + 0x2C), (V{0, 0, 0}));
    // The shape has no material set here, so the assignment is skipped although the conversion
    // ran.
    EXPECT_TRUE(m.assign.calls().empty());
}

TEST(Group12_176, EmptyArraysGiveEmptyGroupsAndCookedGroupsAreLeftAlone) {
    {
        Mesh m({}, {});
        m.run();
        EXPECT_EQ(m.gather.calls().size(), 2u);
        EXPECT_EQ(m.h.rdram.word(shape + 0x1C), new_face_group);
        EXPECT_EQ(m.h.rdram.word(shape + 0x20), new_point_group);
        EXPECT_EQ(m.release.calls().size(), 1u);
    }
    // One group without the raw bit is enough to stop the whole conversion, whichever it is. The
    // shape keeps both old groups, and the materials are still assigned to its face group.
    for (const uint32_t cooked : {face_group, point_group}) {
        Mesh m({{1, 2, 3}}, {}, 0, materials);
        m.h.rdram.write_words(cooked + 0x30, {0xFFFFFFFE});
        m.run();
        EXPECT_TRUE(m.alloc.calls().empty());
        EXPECT_TRUE(m.make_point.calls().empty());
        EXPECT_EQ(m.h.rdram.word(shape + 0x1C), face_group);
        EXPECT_EQ(m.h.rdram.word(shape + 0x20), point_group);
        ASSERT_EQ(m.assign.calls().size(), 1u); // the material step alone
        EXPECT_EQ(m.assign.calls()[0].a[0], face_group);
        EXPECT_EQ(m.pop.calls().size(), 1u);
    }
    // A shape lacking either group is passed over quietly when there are no materials to assign.
    for (const uint32_t missing : {0x1Cu, 0x20u}) {
        Mesh m({{1, 2, 3}}, {});
        m.h.rdram.write_words(shape + missing, {0});
        m.run();
        EXPECT_TRUE(m.alloc.calls().empty());
    }
}

TEST(Group12_176, BadSourcesStopTheGame) {
    FatalTrap trap;
    {
        // With a material set, a missing face group is fatal, because the assignment step needs
        // that group.
        Mesh m({}, {}, 0, materials);
        m.h.rdram.write_words(shape + 0x1C, {0});
        EXPECT_FATAL(m.run(), 0x801B641C);
    }
    {
        Mesh m({}, {});
        // The second source word is tried as 2 for the faces and 0 for the points. Both are
        // refused, each with its own message.
        m.h.rdram.write_words(face_source + 4, {2});
        EXPECT_FATAL(m.run(), 0x801B63CC);
    }
    {
        Mesh m({}, {});
        m.h.rdram.write_words(point_source + 4, {0});
        EXPECT_FATAL(m.run(), 0x801B63E4);
    }
    // 3000 is the first count refused. 0x80000000 would be negative as a signed number and slip
    // under the limit, so it shows the comparison is unsigned. The check comes before the table is
    // allocated.
    for (const uint32_t count : {3000u, 0x80000000u}) {
        Mesh m({}, {});
        m.h.rdram.write_words(point_source, {count});
        EXPECT_FATAL(m.run(), 0x801B63FC);
        EXPECT_TRUE(m.alloc.calls().empty());
    }
}

TEST(Group12_176, TheLargestPointCountConverts) {
    Mesh m({}, {});
    m.h.rdram.write_words(point_source, {2999}); // the packed points read as zeros
    m.run();
    EXPECT_EQ(m.made_points.size(), 2999u);
    // The last entry, 2998, is written, so the whole count was converted and not cut short.
    EXPECT_EQ(m.h.rdram.word(table + 4 * 2998), m.made_points.back());
}

// Three points allow indices 0 to 2, so index 3 is the first one past the end and must not be
// looked up in the table.
TEST(Group12_176, AFacePointIndexPastThePointsEndsTheProgram) {
    EXPECT_GAME_EXIT(
        {
            Mesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1, 3}});
            m.run();
        },
        "func_80185A18: face 0 .* uses point 3 of 3");
    // The index is an unsigned halfword.
    EXPECT_GAME_EXIT(
        {
            Mesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1, 0x8000}});
            m.run();
        },
        "func_80185A18: face 0 .* uses point 32768 of 3");
}
