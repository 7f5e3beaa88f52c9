// Node and link objects, spring motion and link frames.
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

// Start of the area from which World hands out objects, groups and list entries.
constexpr uint32_t memory = 0x80300000;
constexpr Range scene{memory, 0x40000};
// Covers 0x801A8000 up to 0x801BE000, which takes in the chain heads, counters and published axis
// that the routines update.
constexpr Range segment{0x801A8000, 0x16000};


// Objects and groups as their service texts give them, in zeroed memory.
struct World {
    Harness h;
    // Next unused address, shared by the fakes below and by node(). Nothing is given back, so
    // addresses depend on the order of creation.
    uint32_t next = memory;
    // Stores the requested kind at +0x0C, because joining later checks that field.
    Fake<fn::func_8017C300> create{[this](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, next + 0x0C, gpr(ctx, reg::a0));
        returns(ctx, next);
        next += 0x400;
    }};
    Fake<fn::func_8017DA04> group{[this](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, next + 0x0C, 1);
        returns(ctx, next);
        next += 0x400;
    }};
    // Appends an entry after the last one, counts the member.
    Fake<fn::func_8017DC14> add{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t g = gpr(ctx, reg::a0), member = gpr(ctx, reg::a1);
        // A list entry is 0x10 bytes: previous at +0, next at +4 and member at +8.
        const uint32_t e = next;
        next += 0x10;
        sw(rdram, e + 8, member);
        // The group keeps its first entry at +0x1C and its last at +0x20. In an empty group the
        // new entry becomes both; otherwise it is hooked on behind the old last one.
        const uint32_t last = lw(rdram, g + 0x20);
        if (last == 0) {
            sw(rdram, g + 0x1C, e);
        } else {
            sw(rdram, last + 4, e);
        }
        sw(rdram, e, last);
        sw(rdram, g + 0x20, e);
        // Gathers the kinds of the members as a bit mask, so two nodes of kind 4 leave the mask at
        // 4 while the count below reaches 2.
        sw(rdram, g + 0x24, lw(rdram, g + 0x24) | lw(rdram, member + 0x0C));
        sw(rdram, g + 0x28, lw(rdram, g + 0x28) + 1);
    }};
    // Builds a node by hand with no more than a kind and a position. It does not go through
    // create, so create.calls() records just what the tested routine made.
    uint32_t node(float x, float y, float z) {
        const uint32_t n = next;
        next += 0x400;
        h.rdram.write_words(n + 0x0C, {4});
        plant_vec3(h.rdram, n + 0x14, x, y, z);
        return n;
    }
};

} // namespace

// A new node goes to the front of a doubly linked chain and takes its number from a running
// counter. A second counter rises for the first node but not for the anchor.
TEST(Group11_141, ANodeIsMadeChainedAndCounted) {
    World w;
    Fake<fn::func_801963C0> identity;
    w.h.rdram.write_words(0x801BA014, {0x80280000});
    w.h.rdram.write_words(0x801BAB04, {6, 2});
    // The old head is in the list of ranges because its back link at +0x24 is rewritten to point
    // at the new node.
    w.h.args({0x40, b(1), b(2), b(3)}).sets({reg::v0}).call(func_8018F188, {scene, segment, {0x80280000, 0x30}});
    const uint32_t n = w.h.v0();
    EXPECT_EQ(n, memory);
    EXPECT_EQ(w.create.calls()[0].a[0], 4u);
    // Three words change together: the new node's +0x28 names the old head, the old head's +0x24
    // names the new node, and the global head moves to it.
    EXPECT_EQ(w.h.rdram.word(n + 0x28), 0x80280000u);
    EXPECT_EQ(w.h.rdram.word(0x80280024), n);
    EXPECT_EQ(w.h.rdram.word(0x801BA014), n);
    // The counter is raised first and then stored, so 6 becomes number 7.
    EXPECT_EQ(w.h.rdram.word(n + 0x1B4), 7u);
    EXPECT_EQ(w.h.rdram.word(0x801BAB04), 7u);
    EXPECT_EQ(w.h.rdram.word(0x801BAB08), 3u);
    EXPECT_EQ(w.h.rdram.word(n + 0x1BC), 0x40u);
    EXPECT_EQ(w.h.rdram.word(n + 0x1C8), 9u);
    ASSERT_EQ(identity.calls().size(), 2u);
    EXPECT_EQ(identity.calls()[0].a[0], n + 0xE8);
    EXPECT_EQ(identity.calls()[1].a[0], n + 0x128);
    // The position is kept in five places that must agree at the start; the spring code later
    // reads +0x54 as home and +0x158 as the moving position.
    for (const uint32_t at : {0x14u, 0x30u, 0x3Cu, 0x54u, 0x158u}) {
        EXPECT_EQ(vec3_at(w.h.rdram, n + at), (std::array<float, 3>{1, 2, 3})) << at;
    }
    EXPECT_EQ(vec3_at(w.h.rdram, n + 0x9C), (std::array<float, 3>{1, 1, 1}));
    // An anchor node of an empty chain: +0x1C8 = 2, the free count stays.
    w.h.rdram.write_words(0x801BA014, {0});
    w.h.args({0x1, 0, 0, 0}).sets({reg::v0}).call(func_8018F188, {scene, segment});
    const uint32_t anchor = w.h.v0();
    // With an empty chain there is no older node to point to or to update, so no range for one was
    // needed above.
    EXPECT_EQ(w.h.rdram.word(anchor + 0x28), 0u);
    EXPECT_EQ(w.h.rdram.word(anchor + 0x1C8), 2u);
    EXPECT_EQ(w.h.rdram.word(0x801BAB08), 3u);
    // The anchor still takes the next number, although the other count stands still.
    EXPECT_EQ(w.h.rdram.word(anchor + 0x1B4), 8u);
}

// Creating a link with both nodes also joins them and measures the distance once: (3, 4, 12) gives
// 13. With one node missing, the link is made but stays unjoined.
TEST(Group11_141, ALinkJoinsItsNodesAndMeasuresItsRestLength) {
    World w;
    Fake<fn::func_801963C0> identity;
    // Takes a double in f12 and returns a double in f0.
    Fake<fn::func_8019B49C> root([](uint8_t*, velkor_context* ctx) { set_f64(ctx, 0, std::sqrt(get_f64(ctx, 12))); });
    Fake<fn::func_80194D34> normalise(scene_test::normalise_body);
    Fake<fn::func_80194498> orient;
    const uint32_t a = w.node(1, 2, 3), c = w.node(4, 6, 15);
    w.h.rdram.write_words(0x801BA018, {0x80280000});
    w.h.rdram.write_words(0x801B86E8, {0x11, 0x22});
    w.h.rdram.write_words(0x801BAB0C, {4});
    w.h.args({0x8, a, c}).sets({reg::v0}).call(func_8018FEDC, {scene, segment, {0x80280000, 0x30}});
    const uint32_t link = w.h.v0();
    EXPECT_EQ(w.create.calls()[0].a[0], 2u);
    // The link number comes from a counter of its own, raised from 4 to 5 before it is stored.
    EXPECT_EQ(w.h.rdram.word(link + 0x108), 5u);
    // Links are chained like nodes but through other fields: older at +0x24, newer at +0x20.
    EXPECT_EQ(w.h.rdram.word(link + 0x24), 0x80280000u);
    EXPECT_EQ(w.h.rdram.word(0x80280020), link);
    EXPECT_EQ(w.h.rdram.word(0x801BA018), link);
    EXPECT_EQ(w.h.rdram.word(link + 0x104), 0x8u);
    EXPECT_EQ(w.h.rdram.word(link + 0x110), 0x11u);
    EXPECT_EQ(w.h.rdram.word(link + 0x114), 0x22u);
    EXPECT_EQ(identity.calls()[0].a[0], link + 0x70);
    // Both nodes are in the link's group, the link in each node's group.
    const uint32_t nodes = w.h.rdram.word(link + 0x10C);
    EXPECT_EQ(w.h.rdram.word(nodes + 0x28), 2u);
    for (const uint32_t n : {a, c}) {
        const uint32_t links = w.h.rdram.word(n + 0x1C4);
        // A missing group must stop the test here, since the next line reads through its address.
        ASSERT_NE(links, 0u);
        EXPECT_EQ(w.h.rdram.word(w.h.rdram.word(links + 0x1C) + 8), link);
    }
    // Rest length 13 in all three words; midpoint and unit direction.
    for (const uint32_t at : {0xF4u, 0xF8u, 0xFCu}) {
        EXPECT_EQ(w.h.rdram.f32(link + at), 13.0f);
    }
    ASSERT_EQ(root.calls().size(), 1u);
    // Halfway between the nodes: (1 + 4) / 2, (2 + 6) / 2 and (3 + 15) / 2.
    EXPECT_EQ(vec3_at(w.h.rdram, link + 0x14), (std::array<float, 3>{2.5f, 4.0f, 9.0f}));
    // Points from the first node to the second, divided by the length 13.
    EXPECT_EQ(vec3_at(w.h.rdram, link + 0x58), (std::array<float, 3>{3.0f / 13, 4.0f / 13, 12.0f / 13}));
    ASSERT_EQ(orient.calls().size(), 1u);
    EXPECT_EQ(orient.calls()[0].a[0], link + 0xB0);
    EXPECT_EQ(orient.calls()[0].a[1], link + 0x58);
    EXPECT_EQ(orient.calls()[0].a[2], 0u);
    // Without both nodes nothing is joined; the rest length starts at 100.
    w.h.args({0, a, 0}).sets({reg::v0}).call(func_8018FEDC, {scene, segment});
    const uint32_t lone = w.h.v0();
    EXPECT_EQ(w.h.rdram.word(lone + 0x10C), 0u);
    // This default stands because the distance is not measured; the square root count below stays
    // at 1.
    EXPECT_EQ(w.h.rdram.f32(lone + 0xF8), 100.0f);
    EXPECT_EQ(root.calls().size(), 1u);
}

// The squared rest length is (dx dx + dy dy) + dz dz, summed in that order: these nodes give 7248.44 and a rest
// length of 0x42AA468A (dx dx + (dy dy + dz dz) is 7248.4395, 0x42AA4689).
TEST(Group11_141, TheRestLengthSumsTheSquaresInOrder) {
    World w;
    Fake<fn::func_801963C0> identity;
    Fake<fn::func_8019B49C> root([](uint8_t*, velkor_context* ctx) { set_f64(ctx, 0, std::sqrt(get_f64(ctx, 12))); });
    Fake<fn::func_80194D34> normalise(scene_test::normalise_body);
    Fake<fn::func_80194498> orient;
    const uint32_t a = w.node(42.2f, 40.6f, -61.8f), c = w.node(0, 0, 0);
    w.h.rdram.write_words(0x801BA018, {0x80280000});
    w.h.args({0x8, a, c}).sets({reg::v0}).call(func_8018FEDC, {scene, segment, {0x80280000, 0x30}});
    // Checked as a bit pattern, because the two orders of adding differ by one unit in the last
    // place.
    EXPECT_EQ(w.h.rdram.word(w.h.v0() + 0xF8), 0x42AA468Au);
}

// A link is measured at the moment its second node arrives. One node is too few, and a third joins
// without a new measurement.
TEST(Group11_141, JoiningReportsANonNodeAndMeasuresOnTheSecond) {
    World w;
    FatalTrap trap;
    Fake<fn::func_8018FC98> measure;
    // A zeroed block serves as the link. It has no group yet, so the first join must make one.
    const uint32_t link = w.next;
    w.next += 0x400;
    const uint32_t a = w.node(0, 0, 0), c = w.node(1, 0, 0), d = w.node(2, 0, 0);
    w.h.args({link, a}).call(func_8018FDE4, {scene});
    EXPECT_TRUE(measure.calls().empty());
    w.h.args({link, c}).call(func_8018FDE4, {scene});
    ASSERT_EQ(measure.calls().size(), 1u);
    EXPECT_EQ(measure.calls()[0].a[0], link);
    w.h.args({link, d}).call(func_8018FDE4, {scene});
    // The third join leaves the count at 1, so the trigger is reaching two members, not having at
    // least two.
    EXPECT_EQ(measure.calls().size(), 1u);
    EXPECT_EQ(w.group.calls().size(), 4u); // the link's group once, one per node
    // Turns a node that was already accepted into another kind, so the report can come from the
    // kind alone.
    w.h.rdram.write_words(d + 0x0C, {0x8});
    w.h.args({link, d});
    EXPECT_FATAL(w.h.call(func_8018FDE4), 0x801B85B0);
}

// Bit 0x1000 of the node's flags decides whether the published axis is copied to +0xB4. 0x1001 has
// it; 0x0FFF has all the lower bits but not this one.
TEST(Group11_141, TheConstraintAxisFollowsThePublishedOne) {
    Harness h;
    constexpr uint32_t n = 0x80290000;
    plant_vec3(h.rdram, 0x801BAAF8, 0.5f, 0.25f, -1);
    h.rdram.write_words(n + 0x1BC, {0x1001});
    h.args({n}).call(func_8018F60C, {{n + 0xB4, 12}});
    EXPECT_EQ(vec3_at(h.rdram, n + 0xB4), (std::array<float, 3>{0.5f, 0.25f, -1}));
    h.rdram.write_words(n + 0x1BC, {0x0FFF});
    // Clears the copy made by the first call, which would otherwise look like a second one.
    plant_vec3(h.rdram, n + 0xB4, 0, 0, 0);
    h.args({n}).call(func_8018F60C, {{n + 0xB4, 12}});
    EXPECT_EQ(vec3_at(h.rdram, n + 0xB4), (std::array<float, 3>{0, 0, 0}));
}

namespace {

// A link whose group already holds two nodes, written out directly. Its midpoint is (1, 2, 3), and
// the walk over the nodes is recorded without visiting them.
struct Linked : World {
    uint32_t link, a, c;
    Fake<fn::func_8017E520> walk;
    Linked() {
        link = next;
        next += 0x400;
        a = node(0, 0, 0);
        c = node(2, 4, 6);
        const uint32_t g = next;
        next += 0x100;
        h.rdram.write_words(link + 0x10C, {g});
        h.rdram.write_words(g + 0x1C, {g + 0x40});
        // Entries in the order previous, next, member: the first leads to a, the second back to
        // the first and on to c.
        h.rdram.write_words(g + 0x40, {0, g + 0x50, a});
        h.rdram.write_words(g + 0x50, {g + 0x40, 0, c});
    }
};

} // namespace

// The link's old and new directions give a rotation axis and an angle, which turn the matrix at
// +0x70 in place. The third row then becomes the published axis for the nodes.
TEST(Group11_141, TheTurningFrameRotatesByTheScaledChangeOfDirection) {
    Linked l;
    // Copies taken inside the fakes, because the routine may reuse or release its vectors before
    // the test can look at them.
    std::array<float, 3> seen_dir{}, seen_delta{}, seen_unit{};
    Fake<fn::func_80194E54> cross([&](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = gpr(ctx, reg::a0), q = gpr(ctx, reg::a1), r = gpr(ctx, reg::a2);
        seen_dir = {lwc1(rdram, p), lwc1(rdram, p + 4), lwc1(rdram, p + 8)};
        seen_delta = {lwc1(rdram, q), lwc1(rdram, q + 4), lwc1(rdram, q + 8)};
        swc1(rdram, r, 0.0f);
        swc1(rdram, r + 4, 0.0f);
        swc1(rdram, r + 8, 0.5f);
    });
    // Makes the unit axis differ from the raw one, 1.0 against 0.5, so the test can tell which is
    // used for the angle and which for the direction.
    Fake<fn::func_80194D34> normalise([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0) + 8, 1.0f);
    });
    Fake<fn::func_80194CD8> length([](uint8_t* rdram, velkor_context* ctx) {
        set_f32(ctx, 0, lwc1(rdram, gpr(ctx, reg::a0) + 8)); // 0.5: the axis, not its unit copy
    });
    Fake<fn::func_80196334> rotation([&](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t u = gpr(ctx, reg::a1);
        seen_unit = {lwc1(rdram, u), lwc1(rdram, u + 4), lwc1(rdram, u + 8)};
    });
    Fake<fn::func_80196754> multiply([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t out = gpr(ctx, reg::a2);
        swc1(rdram, out + 0x20, 7.0f); // the third row
        swc1(rdram, out + 0x24, 8.0f);
        swc1(rdram, out + 0x28, 9.0f);
    });
    const uint32_t link = l.link;
    plant_vec3(l.h.rdram, link + 0x58, 0.6f, 0.8f, 0);
    // The direction from the previous frame. The call must store the current one here, ready to be
    // compared in the next frame.
    plant_vec3(l.h.rdram, link + 0x64, 0.8f, 0.6f, 0);
    l.h.rdram.write_f32(link + 0xF8, 4.0f);
    l.h.rdram.write_f64(0x801B86E0, 2.0); // s = 2 / 4
    l.h.args({link}).call(func_8018F660, {scene, segment});
    EXPECT_EQ(vec3_at(l.h.rdram, link + 0x14), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(vec3_at(l.h.rdram, link + 0x64), (std::array<float, 3>{0.6f, 0.8f, 0}));
    EXPECT_EQ(vec3_at(l.h.rdram, link + 0x58), (std::array<float, 3>{0.6f, 0.8f, 0}));
    // The current direction (0.6, 0.8, 0) times s = 0.5.
    EXPECT_EQ(seen_dir, (std::array<float, 3>{0.3f, 0.4f, 0}));
    // New direction minus old, scaled by the same s: about (-0.1, 0.1, 0).
    EXPECT_EQ(seen_delta, (std::array<float, 3>{(0.6f - 0.8f) * 0.5f, (0.8f - 0.6f) * 0.5f, 0}));
    EXPECT_EQ(seen_unit, (std::array<float, 3>{0, 0, 1}));
    ASSERT_EQ(rotation.calls().size(), 1u);
    // The angle is the length of the raw cross product, while the axis passed along with it is the
    // unit copy.
    EXPECT_EQ(rotation.calls()[0].a[2], b(0.5f));
    ASSERT_EQ(multiply.calls().size(), 1u);
    // Source and destination are the same matrix, so the rotation builds up from frame to frame.
    EXPECT_EQ(multiply.calls()[0].a[0], link + 0x70);
    EXPECT_EQ(multiply.calls()[0].a[1], rotation.calls()[0].a[0]);
    EXPECT_EQ(multiply.calls()[0].a[2], link + 0x70);
    // Row three of the product, at +0x20 in the matrix. It must be published before the walk,
    // whose callback copies it into nodes.
    EXPECT_EQ(vec3_at(l.h.rdram, 0x801BAAF8), (std::array<float, 3>{7, 8, 9}));
    EXPECT_EQ(l.h.rdram.word(0x801BAAF4), link + 0x70);
    ASSERT_EQ(l.walk.calls().size(), 1u);
    EXPECT_EQ(l.walk.calls()[0].a[0], 4u);
    EXPECT_EQ(l.walk.calls()[0].a[1], 0x8018F60Cu);
    EXPECT_EQ(l.walk.calls()[0].a[2], l.h.rdram.word(link + 0x10C));
}

// Here the frame is computed afresh from the link's own matrix at +0xB0 and the body's at +0x128,
// so nothing builds up over time.
TEST(Group11_141, TheFixedFrameFollowsTheCurrentBody) {
    Linked l;
    constexpr uint32_t body = 0x80280000;
    // Fills each element with its index, so a value read back names the element it came from.
    Fake<fn::func_80196754> multiply([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t out = gpr(ctx, reg::a2);
        for (uint32_t i = 0; i < 16; ++i) {
            swc1(rdram, out + 4 * i, static_cast<float>(i));
        }
    });
    Fake<fn::func_801964A0> copy([](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 64; i += 4) {
            sw(rdram, gpr(ctx, reg::a1) + i, lw(rdram, gpr(ctx, reg::a0) + i));
        }
    });
    l.h.rdram.write_words(0x801BAC80, {body});
    l.h.args({l.link}).call(func_8018F9DC, {scene, segment});
    ASSERT_EQ(multiply.calls().size(), 1u);
    EXPECT_EQ(multiply.calls()[0].a[0], l.link + 0xB0);
    EXPECT_EQ(multiply.calls()[0].a[1], body + 0x128);
    // The product goes to a temporary first and is then copied to +0x70.
    EXPECT_EQ(copy.calls()[0].a[0], multiply.calls()[0].a[2]);
    EXPECT_EQ(copy.calls()[0].a[1], l.link + 0x70);
    // Elements 8, 9 and 10, the third row, with the sign reversed; the turning frame publishes
    // that row unchanged.
    EXPECT_EQ(vec3_at(l.h.rdram, 0x801BAAF8), (std::array<float, 3>{-8, -9, -10}));
    EXPECT_EQ(l.h.rdram.word(0x801BAAF4), l.link + 0x70);
    EXPECT_EQ(vec3_at(l.h.rdram, l.link + 0x14), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(l.walk.calls()[0].a[1], 0x8018F60Cu);
}

TEST(Group11_141, TheLinkFlagsChooseTheFrameUpdate) {
    Harness h;
    Fake<fn::func_8018F9DC> fixed;
    Fake<fn::func_8018F660> turning;
    constexpr uint32_t link = 0x80290000;
    // Either 0x2 or 0x8 is enough for the fixed frame. 0xFFF5 sets the other low bits and leaves
    // out these two, so none of them matters to the choice.
    for (const auto& [flags, is_fixed] : {std::pair{0x2u, true}, {0x8u, true}, {0xFFF5u, false}, {0x0u, false}}) {
        h.rdram.write_words(link + 0x104, {flags});
        h.args({link}).call(func_8018FBA8);
        // The log covers the latest call alone, so it holds one entry on each pass.
        EXPECT_EQ(call_log().size(), 1u);
        EXPECT_EQ(call_log()[0].callee, is_fixed ? fn::func_8018F9DC : fn::func_8018F660) << flags;
        EXPECT_EQ(call_log()[0].a[0], link);
    }
}

TEST(Group11_141, ANodeCollectsTheObjectsItMakes) {
    World w;
    // Puts the word argument into the address, so the object made for word 2 is 0x80280200.
    Fake<fn::func_8017D6F4> make([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80280000 + (gpr(ctx, reg::a1) << 8)); });
    const uint32_t n = w.node(0, 0, 0);
    for (const uint32_t word : {1u, 2u}) {
        w.h.args({n, word, 0x77, b(0.5f)}).sets({reg::v0}).call(func_8018FC08, {scene});
        EXPECT_EQ(w.h.v0(), 1u);
        EXPECT_EQ(make.calls().back().a, (std::array<uint32_t, 4>{0, word, 0x77, b(0.5f)}));
    }
    // The node's group at +0x1F4 is made for the first object and used again for the second.
    EXPECT_EQ(w.group.calls().size(), 1u);
    const uint32_t g = w.h.rdram.word(n + 0x1F4);
    EXPECT_EQ(w.h.rdram.word(g + 0x28), 2u);
    EXPECT_EQ(w.add.calls()[1].a[1], 0x80280200u);
}

namespace {

// A node with home at +0x54, moving position at +0x158 and velocity at +0x78, plus one attached
// object. The fake for the matrix routine records how far that object is dragged.
struct Spring {
    Harness h;
    static constexpr uint32_t n = 0x80290000;
    Fake<fn::func_80178254> raise;
    Fake<fn::func_80186C84> select;
    Fake<fn::func_8018B4D4> matrix_of{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80298000); }};
    // Values are copied during the call, since the argument is just an address. Declared before
    // the fake that fills it.
    std::vector<std::array<float, 3>> drags;
    Fake<fn::func_80194424> add{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t v = gpr(ctx, reg::a1);
        drags.push_back({lwc1(rdram, v), lwc1(rdram, v + 4), lwc1(rdram, v + 8)});
    }};
    Spring(std::array<float, 3> home, std::array<float, 3> at, std::array<float, 3> velocity) {
        plant_vec3(h.rdram, n + 0x54, home[0], home[1], home[2]);
        plant_vec3(h.rdram, n + 0x158, at[0], at[1], at[2]);
        plant_vec3(h.rdram, n + 0x78, velocity[0], velocity[1], velocity[2]);
        // This double and the next two are the damping factors for x, y and z.
        h.rdram.write_f64(0x801B86B8, 0.5);
        h.rdram.write_f64(0x801B86C0, 0.25);
        h.rdram.write_f64(0x801B86C8, 1.0);
        h.rdram.write_f64(0x801B86D0, 0.5);
        h.rdram.write_f64(0x801B86D8, 0.25);
        // One attached object.
        h.rdram.write_words(n + 0x1F8, {0x80297000});
        // The attached object is reached through the group at +0x1F8, its first entry and that
        // entry's member word at +8.
        h.rdram.write_words(0x8029701C, {0x80297040});
        h.rdram.write_words(0x80297048, {0x80296000});
    }
    void step() { h.args({n}).call(func_8018E660, {{n, 0x220}, segment}); }
};

} // namespace

TEST(Group11_141, ASpringPullsTheNodeHomeWithDamping) {
    // d = (4, -8, 2); v = ((0 - 2) x 0.5, (1 + 4) x 0.25, (0 - 1) x 1).
    Spring s({10, 20, 30}, {14, 12, 32}, {0, 1, 0});
    s.step();
    EXPECT_EQ(vec3_at(s.h.rdram, Spring::n + 0x78), (std::array<float, 3>{-1, 1.25f, -1}));
    // The new velocity moves the node in the same step: 14 - 1, 12 + 1.25 and 32 - 1.
    EXPECT_EQ(vec3_at(s.h.rdram, Spring::n + 0x158), (std::array<float, 3>{13, 13.25f, 31}));
    ASSERT_EQ(s.drags.size(), 1u);
    // The drag is the distance from home after the move, 13 - 10 = 3 in x, not the distance d the
    // step began with.
    EXPECT_EQ(s.drags[0], (std::array<float, 3>{3, -6.75f, 1}));
    EXPECT_EQ(s.select.calls()[0].a[0], 0x80296000u);
    // The shift is added to the matrix returned for the attached object, which must therefore be
    // selected first.
    EXPECT_EQ(s.add.calls()[0].a[0], 0x80298000u);
    EXPECT_TRUE(s.raise.calls().empty());
}

TEST(Group11_141, TheSpringPullAndItsDampingAreEachTakenInDouble) {
    // v = (v - d x 0.5) rounded to single, then x the damping factor in double: single steps
    // would give 0x3FBE147A, 0x3FA8F5C3 and 0x3FAEB851.
    Spring s({0, 0, 0}, {1.3f, 1.3f, 0.7f}, {2.3f, 2.3f, 2.3f});
    // For x, 2.3 - 1.3 x 0.5 is 1.65, and 1.65 x 0.9 is 1.485. The result depends on where
    // rounding to single happens, so the velocities are checked bit for bit.
    s.h.rdram.write_f64(0x801B86B8, 0.9);
    s.h.rdram.write_f64(0x801B86C0, 0.8);
    s.h.rdram.write_f64(0x801B86C8, 0.7);
    s.step();
    EXPECT_EQ(s.h.rdram.word(Spring::n + 0x78), 0x3FBE147Bu);
    EXPECT_EQ(s.h.rdram.word(Spring::n + 0x7C), 0x3FA8F5C2u);
    EXPECT_EQ(s.h.rdram.word(Spring::n + 0x80), 0x3FAEB852u);
    EXPECT_EQ(vec3_at(s.h.rdram, Spring::n + 0x158),
              (std::array<float, 3>{1.3f + bits_to_f32(0x3FBE147B), 1.3f + bits_to_f32(0x3FA8F5C2),
                                    0.7f + bits_to_f32(0x3FAEB852)}));
}

// Both the sum of the distances from home and the sum of the new speeds must be below 1.0; a sum
// of exactly 1.0 keeps the node moving. The last two cases also fix the order in which the three
// terms are added.
TEST(Group11_141, ASpringComesToRestOnlyUnderBothThresholds) {
    struct Case {
        std::array<float, 3> at, velocity;
        bool rests;
    };
    // Home (0, 0, 0), damping (0.5, 0.25, 1.0).
    const Case cases[] = {
        {{0.25f, 0.25f, 0.25f}, {0, 0, 0}, true},    // |d| = 0.75, |v| small
        {{0.5f, 0.25f, 0.25f}, {0, 0, 0}, false},    // |d| = 1.0 exactly
        {{0, 0, 0}, {1.0f, 0, 0.5f}, false},         // |v| = 0.5 + 0.5 = 1.0 exactly
        {{0, 0, 0}, {1.0f, 0, 0.25f}, true},         // |v| = 0.75
        {{0.276f, 0.506f, 0.218f}, {0, 0, 0}, true}, // (|y| + |x|) + |z| = 0.99999994; |y| + (|x| + |z|) is 1.0
        {{0, 0, 0}, {0.552f, 2.024f, 0.218f}, true}, // |v| = (0.506 + 0.276) + 0.218 likewise
    };
    for (const Case& c : cases) {
        Spring s({0, 0, 0}, c.at, c.velocity);
        s.step();
        const auto v = vec3_at(s.h.rdram, Spring::n + 0x78);
        if (c.rests) {
            // At rest the velocity is cleared and the position is set to home exactly, so no small
            // remainder is left.
            EXPECT_EQ(v, (std::array<float, 3>{0, 0, 0}));
            EXPECT_EQ(vec3_at(s.h.rdram, Spring::n + 0x158), (std::array<float, 3>{0, 0, 0}));
            // The attached object still gets its call, now with a zero shift.
            EXPECT_EQ(s.drags[0], (std::array<float, 3>{0, 0, 0}));
        } else {
            EXPECT_NE(v, (std::array<float, 3>{0, 0, 0})) << c.at[0] << " " << c.velocity[0];
        }
    }
}

// While bit 4 at +0x10 is set, the old velocity is ignored and replaced by minus a quarter of the
// distance from home: (4, -8, 2) gives (-1, 2, -0.5). The step also leaves a flag for the frame
// after release.
TEST(Group11_141, APushedNodeTakesAQuarterBackAndEasesThePoint) {
    Spring s({0, 0, 0}, {4, -8, 2}, {9, 9, 9});
    s.h.rdram.write_words(Spring::n + 0x10, {0x00000004});
    // The point being followed; the pair written next is the eased copy that moves toward it.
    s.h.rdram.write_words(0x801B9B68, {100, static_cast<uint32_t>(-40)});
    s.h.rdram.write_words(0x801B9B80, {10, 13});
    s.step();
    EXPECT_EQ(vec3_at(s.h.rdram, Spring::n + 0x78), (std::array<float, 3>{-1, 2, -0.5f}));
    EXPECT_EQ(vec3_at(s.h.rdram, Spring::n + 0x158), (std::array<float, 3>{3, -6, 1.5f}));
    EXPECT_EQ(s.h.rdram.word(Spring::n + 0x1BC), 0x2000u);
    // 10 - (10 - 100) x 0.5 = 55; 13 - (13 + 40) x 0.25 = -0.25, truncated to 0.
    EXPECT_EQ(s.h.rdram.word(0x801B9B80), 55u);
    // Rounding down would give -1 here.
    EXPECT_EQ(s.h.rdram.word(0x801B9B84), 0u);
    EXPECT_TRUE(s.raise.calls().empty());
    // Released: the next normal frame consumes the one-shot flag and raises frame flag 32.
    s.h.rdram.write_words(Spring::n + 0x10, {0});
    // The flag 0x2000 set while pushed is consumed by this step, so the step after it raises
    // nothing.
    s.step();
    ASSERT_EQ(s.raise.calls().size(), 1u);
    EXPECT_EQ(s.raise.calls()[0].a[0], 32u);
    EXPECT_EQ(s.h.rdram.word(Spring::n + 0x1BC), 0u);
    s.step();
    EXPECT_EQ(s.raise.calls().size(), 1u);
}

// With the global switch on, the velocity is cleared and the position stays put, but attached
// objects still receive the current distance from home.
TEST(Group11_141, AFrozenSpringStopsButStillDragsItsObjects) {
    Spring s({0, 0, 0}, {4, -8, 2}, {9, 9, 9});
    s.h.rdram.write_words(0x801B9AF8, {1});
    s.h.rdram.write_words(Spring::n + 0x1BC, {0x2000});
    s.step();
    EXPECT_EQ(vec3_at(s.h.rdram, Spring::n + 0x78), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(vec3_at(s.h.rdram, Spring::n + 0x158), (std::array<float, 3>{4, -8, 2}));
    ASSERT_EQ(s.drags.size(), 1u);
    EXPECT_EQ(s.drags[0], (std::array<float, 3>{4, -8, 2}));
    EXPECT_TRUE(s.raise.calls().empty());
    // A frozen step does not consume the flag, so the release can still be noticed once the freeze
    // ends.
    EXPECT_EQ(s.h.rdram.word(Spring::n + 0x1BC), 0x2000u);
}

namespace {

// A node whose matrix puts it at (5, 7, 9), an eased point chosen by the test, and one attached
// object whose shift is recorded.
struct Dragged {
    Harness h;
    static constexpr uint32_t n = 0x80290000;
    Fake<fn::func_80186C84> select;
    Fake<fn::func_8018B2E8> matrix_of{[](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80298000); }};
    // Works in place and moves x by 100, so a routine that used the unprojected point would be 100
    // off.
    Fake<fn::func_80179CDC> project{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t p = gpr(ctx, reg::a0);
        swc1(rdram, p, lwc1(rdram, p) + 100.0f);
    }};
    Fake<fn::func_80194CD8> length{scene_test::length_body};
    // Leaves z alone; the drag vector has z = 0, so x and y decide its length.
    Fake<fn::func_80194D34> normalise{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t v = gpr(ctx, reg::a0);
        const float x = lwc1(rdram, v), y = lwc1(rdram, v + 4);
        const float l = std::sqrt(x * x + y * y);
        swc1(rdram, v, x / l);
        swc1(rdram, v + 4, y / l);
    }};
    std::vector<std::array<float, 3>> drags;
    Fake<fn::func_80194424> add{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t v = gpr(ctx, reg::a1);
        drags.push_back({lwc1(rdram, v), lwc1(rdram, v + 4), lwc1(rdram, v + 8)});
    }};
    explicit Dragged(std::array<int32_t, 2> eased) {
        // The two view addresses passed to the projection. A zero in the first word switches
        // dragging off.
        h.rdram.write_words(0x801B9F48, {0x80293000, 0x80294000});
        h.rdram.write_words(0x801B9B80, {static_cast<uint32_t>(eased[0]), static_cast<uint32_t>(eased[1])});
        // The position words of the matrix, at +0x30 from the address matrix_of returns.
        plant_vec3(h.rdram, 0x80298030, 5, 7, 9);
        h.rdram.write_words(n + 0x1F8, {0x80297000});
        h.rdram.write_words(0x8029701C, {0x80297040});
        h.rdram.write_words(0x80297048, {0x80296000});
    }
};

} // namespace

// The last case gives 2 x (12, 16) = (24, 32), length 40. Normalised to (0.6, 0.8) and multiplied
// by 30 it becomes (18, 24), the same result as the case that reaches 30 by itself.
TEST(Group11_141, TheEasedPointDragsAttachedObjectsUpTo30) {
    // The node projects to (105, 7): v = 2 (x - 105, -(y - 7)).
    struct Case {
        std::array<int32_t, 2> eased;
        std::array<float, 3> want;
        size_t scaled;
    };
    const Case cases[] = {
        {{108, 3}, {6, 8, 0}, 0},       // length 10
        {{114, -5}, {18, 24, 0}, 0},    // exactly 30: kept, not normalised
        {{117, -9}, {18, 24, 0}, 1},    // 40: scaled to 30
    };
    for (const Case& c : cases) {
        Dragged d(c.eased);
        d.h.args({Dragged::n}).call(func_8018ED28);
        ASSERT_EQ(d.drags.size(), 1u);
        EXPECT_EQ(d.drags[0], c.want) << c.eased[0];
        // A length of exactly 30 must skip the normalising, so the limit applies above 30 and not
        // at it.
        EXPECT_EQ(d.normalise.calls().size(), c.scaled) << c.eased[0];
        EXPECT_EQ(d.project.calls()[0].a[1], 0x80293000u);
        EXPECT_EQ(d.project.calls()[0].a[2], 0x80294000u);
        // The node is selected first to read its own matrix, then the attached object to change
        // that one's.
        EXPECT_EQ(d.select.calls()[0].a[0], Dragged::n);
        EXPECT_EQ(d.select.calls()[1].a[0], 0x80296000u);
        EXPECT_EQ(d.add.calls()[0].a[0], 0x80298000u);
    }
    // Without the drag view, or for an owner not in state 7, nothing happens.
    Dragged off({108, 3});
    off.h.rdram.write_words(0x801B9F48, {0});
    off.h.args({Dragged::n}).call(func_8018ED28);
    EXPECT_TRUE(call_log().empty());
    // The owner is found at +0x1D0 and its state at +0x4C. The cases above have no owner at all
    // and move freely.
    for (const auto& [state, moves] : {std::pair{6u, false}, {7u, true}}) {
        Dragged owned({108, 3});
        owned.h.rdram.write_words(Dragged::n + 0x1D0, {0x80295000});
        owned.h.rdram.write_words(0x8029504C, {state});
        owned.h.args({Dragged::n}).call(func_8018ED28);
        EXPECT_EQ(owned.drags.size(), moves ? 1u : 0u);
    }
}

// Follows the chain through +0x24 from the first node to the last, adding the offset to each
// position. The last node is included, and a null offset means nothing is moved.
TEST(Group11_141, ARunOfNodesMovesByTheOffset) {
    Harness h;
    constexpr uint32_t a = 0x80290000, c = 0x80290400, d = 0x80290800;
    h.rdram.write_words(a + 0x24, {c});
    h.rdram.write_words(c + 0x24, {d});
    plant_vec3(h.rdram, a + 0x14, 1, 1, 1);
    plant_vec3(h.rdram, c + 0x14, 2, 2, 2);
    plant_vec3(h.rdram, d + 0x14, 3, 3, 3);
    plant_vec3(h.rdram, 0x80280000, 10, 20, 30);
    Fake<fn::func_8018F0B8> place;
    h.args({a, c, 0x80280000}).call(func_8018EF9C);
    // Node a goes from (1, 1, 1) to (11, 21, 31) and c from (2, 2, 2) to (12, 22, 32). Node d lies
    // beyond the given end and gets no call.
    EXPECT_EQ(logged({{fn::func_8018F0B8, 4}}),
              (std::vector<Logged>{{fn::func_8018F0B8, {a, b(11), b(21), b(31)}}, {fn::func_8018F0B8, {c, b(12), b(22), b(32)}}}));
    // A last node never met: to the end of the chain.
    h.args({c, 0x80299999, 0x80280000}).call(func_8018EF9C);
    // The walk ends at the null link after d, so an end node that is not in the chain does no
    // harm.
    EXPECT_EQ(call_log().size(), 2u);
    EXPECT_EQ(call_log()[1].a[0], d);
    h.args({a, c, 0}).call(func_8018EF9C);
    EXPECT_TRUE(call_log().empty());
    // The real setter writes all five vectors.
    Harness k;
    k.args({a, b(4), b(5), b(6)}).call(func_8018F0B8, {{a, 0x200}});
    // The same five places the node maker fills; moving a node must keep them equal, or the spring
    // would pull it back to its old home.
    for (const uint32_t at : {0x14u, 0x30u, 0x3Cu, 0x54u, 0x158u}) {
        EXPECT_EQ(vec3_at(k.rdram, a + at), (std::array<float, 3>{4, 5, 6}));
    }
}

TEST(Group11_141, SmallNodeRoutines) {
    Harness h;
    constexpr uint32_t a = 0x80290000, c = 0x80290400;
    plant_vec3(h.rdram, a + 0x84, 5, 5, 5);
    plant_vec3(h.rdram, c + 0x84, 1, 2, 3);
    h.rdram.write_words(c + 0x1BC, {0x40});
    // The lowest flag bit of the second node decides. 0x40 lacks it, so the first node's vector
    // stays (5, 5, 5).
    h.args({a, c}).call(func_80190068, {{a + 0x84, 12}});
    EXPECT_EQ(vec3_at(h.rdram, a + 0x84), (std::array<float, 3>{5, 5, 5}));
    h.rdram.write_words(c + 0x1BC, {0x41});
    h.args({a, c}).call(func_80190068, {{a + 0x84, 12}});
    // With 0x41 the second vector is subtracted from the first: (5 - 1, 5 - 2, 5 - 3).
    EXPECT_EQ(vec3_at(h.rdram, a + 0x84), (std::array<float, 3>{4, 3, 2}));
    Fake<fn::func_8019B53C> say;
    // One call fewer than the argument, so 4 gives 3. 0xFFFFFFFF counts as -1 and gives none, so
    // the loop bound must be compared as a signed number.
    for (const auto& [n, calls] : {std::pair{0u, 0u}, {1u, 0u}, {4u, 3u}, {0xFFFFFFFFu, 0u}}) {
        h.args({n}).call(func_801900C8);
        EXPECT_EQ(call_log().size(), calls) << n;
    }
    EXPECT_EQ(say.calls().back().a[0], 0x801B85F0u);
    h.args({a}).call(func_80190054);
}
