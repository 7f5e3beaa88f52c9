// Per-node steps of a body's nodes.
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

namespace {

constexpr uint32_t node = 0x80290000;
constexpr uint32_t body = 0x80280000;
constexpr Range node_range{node, 0x240};
constexpr Range segment{0x801A8000, 0x16000};


// The steps find the body through the word at 0x801BAC80, not through an argument. Its position
// has three different parts, so a mixed-up axis shows in the sums.
struct Body {
    Harness h;
    Body() {
        h.rdram.write_words(0x801BAC80, {body});
        plant_vec3(h.rdram, body + 0x14, 100, 200, 300);
    }
};

// The turn of a vector by a matrix's upper rows, here a swap of x and y.
void swap_xy(uint8_t* rdram, velkor_context* ctx) {
    // Both parts are read before either is stored, because the turn works in place on the vector
    // at a0. z isn't touched.
    const uint32_t v = gpr(ctx, reg::a0);
    const float x = lwc1(rdram, v), y = lwc1(rdram, v + 4);
    swc1(rdram, v, y);
    swc1(rdram, v + 4, x);
}

} // namespace

TEST(Group11_143, PlacingTurnsTheHomeIntoTheBodysFrame) {
    Body w;
    Fake<fn::func_80196680> turn(swap_xy);
    // Home (1, 2, 3) turns to (2, 1, 3), stored at +0x48 and +0x3C; adding the body's (100, 200,
    // 300) gives (102, 201, 303) at +0x14. The 7s at +0x1A8 must be cleared.
    plant_vec3(w.h.rdram, node + 0x54, 1, 2, 3);
    plant_vec3(w.h.rdram, node + 0x1A8, 7, 7, 7);
    w.h.rdram.write_words(0x801B9F50, {4});
    w.h.args({node}).call(func_80191360, {node_range, segment});
    EXPECT_EQ(vec3_at(w.h.rdram, node + 0x48), (std::array<float, 3>{2, 1, 3}));
    EXPECT_EQ(vec3_at(w.h.rdram, node + 0x3C), (std::array<float, 3>{2, 1, 3}));
    EXPECT_EQ(vec3_at(w.h.rdram, node + 0x14), (std::array<float, 3>{102, 201, 303}));
    EXPECT_EQ(vec3_at(w.h.rdram, node + 0x1A8), (std::array<float, 3>{0, 0, 0}));
    // The turn overwrites its input, so it has to work on a copy; otherwise the home would change
    // with every placing.
    EXPECT_EQ(vec3_at(w.h.rdram, node + 0x54), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(w.h.rdram.word(0x801B9F50), 5u);
    EXPECT_EQ(turn.calls()[0].a[1], body + 0x128);
}

TEST(Group11_143, TheTransformedVectorAndTheFollowingMatrix) {
    Body w;
    Fake<fn::func_80196570> transform(swap_xy);
    Fake<fn::func_801964A0> copy;
    plant_vec3(w.h.rdram, node + 0xC0, 5, 6, 7);
    w.h.args({node}).call(func_801912E8, {node_range});
    EXPECT_EQ(vec3_at(w.h.rdram, node + 0xCC), (std::array<float, 3>{6, 5, 7}));
    EXPECT_EQ(vec3_at(w.h.rdram, node + 0xC0), (std::array<float, 3>{5, 6, 7}));
    EXPECT_EQ(transform.calls()[0].a[1], body + 0x128);
    // Velocity from the last move; previous position catches up.
    plant_vec3(w.h.rdram, node + 0x14, 10, 20, 30);
    plant_vec3(w.h.rdram, node + 0x30, 7, 25, 30);
    w.h.args({node}).call(func_80191530, {node_range});
    // The difference must be taken before +0x30 is overwritten: (10, 20, 30) - (7, 25, 30) = (3,
    // -5, 0). In the other order the velocity would be 0.
    EXPECT_EQ(vec3_at(w.h.rdram, node + 0x78), (std::array<float, 3>{3, -5, 0}));
    EXPECT_EQ(vec3_at(w.h.rdram, node + 0x30), (std::array<float, 3>{10, 20, 30}));
    ASSERT_EQ(copy.calls().size(), 1u);
    EXPECT_EQ(copy.calls()[0].a[0], body + 0x128);
    EXPECT_EQ(copy.calls()[0].a[1], node + 0xE8);
}

TEST(Group11_143, SmallSteps) {
    Body w;
    Fake<fn::func_801819D4> push;
    w.h.args({node}).call(func_80191500);
    ASSERT_EQ(push.calls().size(), 1u);
    EXPECT_EQ(push.calls()[0].a[0], node);
    w.h.args({node}).call(func_80191638);
    plant_vec3(w.h.rdram, node + 0x14, 4, 5, 6);
    w.h.args({node}).call(func_80191F94, {node_range});
    EXPECT_EQ(vec3_at(w.h.rdram, node + 0x3C), (std::array<float, 3>{4, 5, 6}));
    // Only an anchor takes the body's position.
    for (const auto& [flags, want] : {std::pair{0x41u, 100.0f}, {0x40u, 4.0f}}) {
        // Planted again for each case, since the anchor case overwrites both positions. Both flag
        // words have 0x40 set, so bit 0 alone decides.
        plant_vec3(w.h.rdram, node + 0x14, 4, 5, 6);
        plant_vec3(w.h.rdram, node + 0x3C, 4, 5, 6);
        w.h.rdram.write_words(node + 0x1BC, {flags});
        w.h.args({node}).call(func_80191964, {node_range});
        EXPECT_EQ(w.h.rdram.f32(node + 0x14), want);
        EXPECT_EQ(w.h.rdram.f32(node + 0x3C), flags & 1 ? 100.0f : 4.0f);
    }
}

TEST(Group11_143, TheScaledMoveAddsATenthOfTheTranslation) {
    Harness h;
    Fake<fn::func_80196680> turn(swap_xy);
    constexpr uint32_t m = 0x80280000, v = 0x80281000;
    plant_vec3(h.rdram, m + 0x30, 10, -25, 0.3f);
    h.rdram.write_f32(m + 0x3C, 1.0f); // the corner past the translation moves nothing
    plant_vec3(h.rdram, v, 1, 1, 1);
    h.args({m, v}).call(func_8019164C, {{v, 12}});
    // The tenth is added before the turn: (1, 1, 1) + (1, -2.5, 0.03) = (2, -1.5, 1.03), which the
    // swap makes (-1.5, 2, 1.03). The z part is divided in double and rounded to single before the
    // sum.
    EXPECT_EQ(vec3_at(h.rdram, v), (std::array<float, 3>{-1.5f, 2, 1 + static_cast<float>(0.3f / 10.0)}));
    EXPECT_EQ(turn.calls()[0].a[0], v);
    EXPECT_EQ(turn.calls()[0].a[1], m);
}

TEST(Group11_143, AResetPutsTheNodeHomeAndBuildsItsMatrices) {
    Body w;
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_8019429C> scale;
    Fake<fn::func_80194360> rotate;
    Fake<fn::func_80194424> translate;
    Fake<fn::func_801964A0> copy;
    plant_vec3(w.h.rdram, node + 0x54, 1, 2, 3);
    // All seven vectors start at 9, so one that the reset skipped would show.
    for (const uint32_t at : {0x14u, 0x30u, 0x3Cu, 0x78u, 0x84u, 0x90u, 0x1A8u}) {
        plant_vec3(w.h.rdram, node + at, 9, 9, 9);
    }
    w.h.args({node}).call(func_80191744, {node_range});
    // The home is used as it stands, with neither turn nor body position: (1, 2, 3), not (101,
    // 202, 303).
    for (const uint32_t at : {0x14u, 0x30u, 0x3Cu}) {
        EXPECT_EQ(vec3_at(w.h.rdram, node + at), (std::array<float, 3>{1, 2, 3})) << at;
    }
    for (const uint32_t at : {0x78u, 0x84u, 0x90u, 0x1A8u}) {
        EXPECT_EQ(vec3_at(w.h.rdram, node + at), (std::array<float, 3>{0, 0, 0})) << at;
    }
    // Order matters because matrix products don't commute: +0x168 goes from identity through
    // scale, rotation and translation, and is copied to +0xE8 only when complete. +0x128 gets just
    // the translation to the home. The number beside each function is how many arguments are
    // compared.
    EXPECT_EQ(logged({{fn::func_801963C0, 1}, {fn::func_8019429C, 2}, {fn::func_80194360, 2}, {fn::func_80194424, 2},
                      {fn::func_801964A0, 2}}),
              (std::vector<Logged>{{fn::func_801963C0, {node + 0x168}},
                                   {fn::func_8019429C, {node + 0x168, node + 0x9C}},
                                   {fn::func_80194360, {node + 0x168, node + 0x6C}},
                                   {fn::func_80194424, {node + 0x168, node + 0x200}},
                                   {fn::func_801964A0, {node + 0x168, node + 0xE8}},
                                   {fn::func_801963C0, {node + 0x128}},
                                   {fn::func_80194424, {node + 0x128, node + 0x54}}}));
}

namespace {

// Records each vector passed on to the propagation and moves nothing, so a test sees only what the
// floor step itself changed. The parts arrive as raw bits in integer registers.
struct Floor : Body {
    std::vector<std::array<float, 3>> drags;
    Fake<fn::func_8019107C> drag{[this](uint8_t*, velkor_context* ctx) {
        drags.push_back({bits_to_f32(gpr(ctx, reg::a1)), bits_to_f32(gpr(ctx, reg::a2)), bits_to_f32(gpr(ctx, reg::a3))});
        EXPECT_EQ(gpr(ctx, reg::a0), node);
    }};
    Floor(uint32_t flags, float working_y, std::array<float, 3> velocity) {
        h.rdram.write_words(node + 0x1BC, {flags});
        plant_vec3(h.rdram, node + 0x3C, 0, working_y, 0);
        plant_vec3(h.rdram, node + 0x78, velocity[0], velocity[1], velocity[2]);
        h.rdram.write_f32(0x801A81E8, 10.0f); // floor; contact at 40
        // These doubles scale the response: the vertical part first, then x, then z. All are
        // powers of two, so the plain cases compare exactly.
        h.rdram.write_f64(0x801B8700, 0.5);
        h.rdram.write_f64(0x801B8708, 0.25);
        h.rdram.write_f64(0x801B8710, 2.0);
    }
};

} // namespace

TEST(Group11_143, GravityAndTheFloorFeedThePropagation) {
    struct Case {
        uint32_t flags;
        float y;
        std::array<float, 3> v;
        float y_after;
        bool response;
        std::array<float, 3> d;
    };
    // A response needs both a height below 40 after the drop of 2 and a downward velocity. For the
    // anchor h = 30 - 40 = -10 and vy = -2, so -12 x 0.5 = -6 and the push is 6 up.
    const Case cases[] = {
        // 38 after gravity: h = -2, vy = -6: e = -4, d = (-4 x 0.25, 4, -1 x 2).
        {0x0, 40.0f, {4, -6, 1}, 38.0f, true, {-1, 4, -2}},
        {0x0, 42.0f, {4, -6, 1}, 40.0f, false, {}},   // exactly at the floor
        {0x0, 40.0f, {4, 3, 1}, 38.0f, false, {}},    // moving up
        {0x1, 30.0f, {0, -2, 0}, 30.0f, true, {0, 6, 0}}, // an anchor: no gravity
    };
    for (const Case& c : cases) {
        Floor f(c.flags, c.y, c.v);
        f.h.args({node}).call(func_80191D38, {node_range});
        EXPECT_EQ(f.h.rdram.f32(node + 0x40), c.y_after);
        // With a response the propagation runs twice, d first; the last call passes a zero vector
        // in every case.
        ASSERT_EQ(f.drags.size(), c.response ? 2u : 1u) << c.y;
        if (c.response) {
            EXPECT_EQ(f.drags[0], c.d);
        }
        EXPECT_EQ(f.drags.back(), (std::array<float, 3>{0, 0, 0}));
    }
}

TEST(Group11_143, TheFloorResponseProductsAreTakenInDouble) {
    // h + vy = -1 - 6 = -7 times 0.9, -vx = -3 times 0.3, -vz = 7 times 0.6, each in double:
    // in single they would end ...99, ...67 and ...67.
    Floor f(0x0, 41.0f, {3, -6, -7});
    // Replaces the constructor's factors, which are exact in binary and couldn't tell single from
    // double products.
    f.h.rdram.write_f64(0x801B8700, 0.9);
    f.h.rdram.write_f64(0x801B8708, 0.3);
    f.h.rdram.write_f64(0x801B8710, 0.6);
    f.h.args({node}).call(func_80191D38, {node_range});
    ASSERT_EQ(f.drags.size(), 2u);
    EXPECT_EQ(f.drags[0], (std::array<float, 3>{bits_to_f32(0xBF666666), bits_to_f32(0x40C9999A),
                                                 bits_to_f32(0x40866666)}));
}

TEST(Group11_143, TheDampingProductsAreTakenInDouble) {
    Harness h;
    plant_vec3(h.rdram, node + 0x14, 10, 20, 30);
    plant_vec3(h.rdram, node + 0x3C, 11, 20.5f, 32);
    plant_vec3(h.rdram, node + 0x78, 2, 1, 5);
    h.rdram.write_f64(0x801B8718, 0.9);
    h.rdram.write_f64(0x801B8720, 0.3);
    h.rdram.write_f64(0x801B8728, 0.6);
    h.args({node}).call(func_80191EA0, {node_range});
    // (3, 1.5, 7) damped in double; single products would end ...CC, ...67 and ...67.
    const std::array<uint32_t, 3> v = {0x402CCCCD, 0x3EE66666, 0x40866666};
    // The velocity grows by +0x3C less +0x14, (1, 0.5, 2), before damping gives about (2.7, 0.45,
    // 4.2). Bits are compared because the two ways of rounding differ only in the last place.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(h.rdram.word(node + 0x78 + 4 * i), v[i]) << i;
    }
    EXPECT_EQ(vec3_at(h.rdram, node + 0x14),
              (std::array<float, 3>{10 + bits_to_f32(v[0]), 20 + bits_to_f32(v[1]), 30 + bits_to_f32(v[2])}));
}

TEST(Group11_143, VelocityGrowsByTheWorkingOffsetAndIsDamped) {
    Harness h;
    plant_vec3(h.rdram, node + 0x14, 10, 20, 30);
    plant_vec3(h.rdram, node + 0x3C, 14, 18, 30);
    plant_vec3(h.rdram, node + 0x78, 2, 1, 5);
    h.rdram.write_f64(0x801B8718, 0.5);
    h.rdram.write_f64(0x801B8720, 0.25);
    h.rdram.write_f64(0x801B8728, 2.0);
    h.args({node}).call(func_80191EA0, {node_range});
    // By axis: (2 + 4) x 0.5 = 3, (1 - 2) x 0.25 = -0.25, (5 + 0) x 2 = 10. The new position
    // starts from +0x14, so x is 10 + 3 = 13, not 14 + 3.
    EXPECT_EQ(vec3_at(h.rdram, node + 0x78), (std::array<float, 3>{3, -0.25f, 10}));
    EXPECT_EQ(vec3_at(h.rdram, node + 0x14), (std::array<float, 3>{13, 19.75f, 40}));
}

// func_80191D38 alters the working position, func_80191EA0 turns its offset from +0x14 into
// velocity and movement, and func_80191F94 copies the new position to +0x3C, so the next round
// starts with no offset. Copying earlier would lose the offset.
TEST(Group11_143, TheGroupStepRunsItsThreeWalksInOrder) {
    Harness h;
    Fake<fn::func_8017E520> walk;
    h.args({0x80297000}).call(func_80191FC8);
    EXPECT_EQ(logged({{fn::func_8017E520, 3}}),
              (std::vector<Logged>{{fn::func_8017E520, {4, 0x80191D38, 0x80297000}},
                                   {fn::func_8017E520, {4, 0x80191EA0, 0x80297000}},
                                   {fn::func_8017E520, {4, 0x80191F94, 0x80297000}}}));
}

namespace {

// Two fakes share the word at 0x801A83E4: select stores an object there and position copies out
// that object's +0x3C, so the right select must come before each position call. The two planted
// links meet in the node at 0x80285000.
struct Push {
    Harness h;
    static constexpr uint32_t previous = 0x80280000, link = 0x80281000;
    static constexpr uint32_t a = 0x80282000, nb = 0x80283000, b2 = 0x80284000;
    Fake<fn::func_80194EF8> dot{scene_test::dot_body};
    Fake<fn::func_80186C84> select{[](uint8_t* rdram, velkor_context* ctx) { sw(rdram, 0x801A83E4, gpr(ctx, reg::a0)); }};
    Fake<fn::func_80187C80> position{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t o = lw(rdram, 0x801A83E4);
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, o + 0x3C + i));
        }
    }};
    Fake<fn::func_80194D34> normalise{scene_test::normalise_body};
    Fake<fn::func_8019107C> drag;
    Push() {
        // Two-member groups: the previous link (a, x), this link (x, nb).
        for (const auto& [l, first, second] : {std::tuple{previous, a, 0x80285000u}, std::tuple{link, 0x80285000u, nb}}) {
            // Each group has its first entry at +0x1C, and the entries are {previous, next,
            // member}, with 0 closing the list at both ends.
            const uint32_t g = l + 0x200;
            h.rdram.write_words(l + 0x10C, {g});
            h.rdram.write_words(g + 0x1C, {g + 0x40});
            h.rdram.write_words(g + 0x40, {0, g + 0x50, first});
            h.rdram.write_words(g + 0x50, {g + 0x40, 0, second});
        }
        plant_vec3(h.rdram, a + 0x3C, 0, 0, 0);
        plant_vec3(h.rdram, nb + 0x3C, 3, 4, 0);
    }
};

} // namespace

TEST(Group11_143, ALinkTurningBackPushesItsSecondNodeAway) {
    Push p;
    plant_vec3(p.h.rdram, Push::previous + 0x40, 1, 0, 0);
    plant_vec3(p.h.rdram, Push::link + 0x40, -0.5f, 0.25f, 0);
    // The link seen before is remembered in this word. The dot product of the two +0x40 vectors, 1
    // x -0.5 + 0 x 0.25 = -0.5, is kept at the link's +0x118, and its negative sign brings on the
    // push.
    p.h.rdram.write_words(0x801A8464, {Push::previous});
    p.h.args({Push::link}).call(func_80191B5C, {{0x801A8464, 4}, {0x801A83E4, 4}, {Push::link + 0x118, 4}});
    EXPECT_EQ(p.h.rdram.f32(Push::link + 0x118), -0.5f);
    // u = (0.6, 0.8, 0), s = 25.
    ASSERT_EQ(p.drag.calls().size(), 1u);
    // The push points from a, the first node of the previous link, to nb: (3, 4, 0) has length 5
    // and squared length 25, so nb is handed (15, 20, 0).
    EXPECT_EQ(p.drag.calls()[0].a, (std::array<uint32_t, 4>{Push::nb, b(0.6f * 25), b(0.8f * 25), b(0)}));
    EXPECT_EQ(p.select.calls()[0].a[0], Push::nb);
    EXPECT_EQ(p.select.calls()[1].a[0], Push::a);
    EXPECT_EQ(p.h.rdram.word(0x801A8464), Push::link);
    // An anchor is not pushed; a link that goes on the same way pushes nothing.
    p.h.rdram.write_words(Push::nb + 0x1BC, {1});
    // Each call leaves its own link in this word; without planting it again the link would be
    // compared with itself.
    p.h.rdram.write_words(0x801A8464, {Push::previous});
    p.h.args({Push::link}).call(func_80191B5C, {{0x801A8464, 4}, {0x801A83E4, 4}, {Push::link + 0x118, 4}});
    EXPECT_EQ(p.drag.calls().size(), 1u);
    // A dot product of exactly 0 counts as going on. nb is still an anchor here, so the missing
    // push alone proves nothing; the select count below does.
    plant_vec3(p.h.rdram, Push::link + 0x40, 0, 1, 0);
    p.h.rdram.write_words(0x801A8464, {Push::previous});
    p.h.args({Push::link}).call(func_80191B5C, {{0x801A8464, 4}, {Push::link + 0x118, 4}});
    EXPECT_EQ(p.h.rdram.f32(Push::link + 0x118), 0.0f);
    EXPECT_EQ(p.select.calls().size(), 4u); // the second call's two, none in the third
}

// The word at 0x801A8464 is still 0, so the link serves as its own predecessor: 2 x 2 + 1 x 1 = 5.
// Such a product can't be negative, so the first link pushes nothing.
TEST(Group11_143, TheFirstLinkSeenIsComparedWithItself) {
    Push p;
    plant_vec3(p.h.rdram, Push::link + 0x40, 2, 0, 1);
    p.h.args({Push::link}).call(func_80191B5C, {{0x801A8464, 4}, {Push::link + 0x118, 4}});
    EXPECT_EQ(p.dot.calls()[0].a[0], Push::link + 0x40);
    EXPECT_EQ(p.dot.calls()[0].a[1], Push::link + 0x40);
    EXPECT_EQ(p.h.rdram.f32(Push::link + 0x118), 5.0f);
    EXPECT_TRUE(p.drag.calls().empty());
    EXPECT_EQ(p.h.rdram.word(0x801A8464), Push::link);
}
