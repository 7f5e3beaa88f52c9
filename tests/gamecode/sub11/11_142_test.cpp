// Displacement propagation through nodes and links.
#include "scene_test_support.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::plant_vec3;
using menu_test::vec3_at;
using scene_test::b;

namespace {

// Blocks for the planted graph are handed out from here upward; together they must fit in the
// 0x80000 bytes that scene covers.
constexpr uint32_t memory = 0x80300000;
constexpr Range scene{memory, 0x80000};
constexpr Range segment{0x801A8000, 0x16000};

// A planted graph of nodes and links, with their groups, in zeroed memory.
struct Graph {
    Harness h;
    uint32_t next = memory;
    // Reads three floats at a0, works in double and returns a single in f0, so (3, 4, 0) gives
    // exactly 5.
    Fake<fn::func_80194CD8> length{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t v = gpr(ctx, reg::a0);
        const double x = lwc1(rdram, v), y = lwc1(rdram, v + 4), z = lwc1(rdram, v + 8);
        set_f32(ctx, 0, static_cast<float>(std::sqrt(x * x + y * y + z * z)));
    }};
    uint32_t take(uint32_t bytes) {
        const uint32_t at = next;
        next += bytes;
        return at;
    }
    // Lays out a doubly linked list: the group holds its first entry at +0x1C and the member count
    // at +0x28, and each entry is {previous, next, member}. With no members both words are 0. A
    // member of 0 still gets an entry and is counted.
    uint32_t group(std::vector<uint32_t> members) {
        const uint32_t g = take(0x80);
        uint32_t previous = 0;
        for (const uint32_t m : members) {
            const uint32_t e = take(0x10);
            h.rdram.write_words(e, {previous, 0, m});
            if (previous == 0) {
                h.rdram.write_words(g + 0x1C, {e});
            } else {
                h.rdram.write_words(previous + 4, {e});
            }
            previous = e;
        }
        h.rdram.write_words(g + 0x28, {static_cast<uint32_t>(members.size())});
        return g;
    }
    uint32_t node(uint32_t flags, float x = 0, float y = 0, float z = 0) {
        const uint32_t n = take(0x240);
        h.rdram.write_words(n + 0x0C, {4});
        h.rdram.write_words(n + 0x1BC, {flags});
        plant_vec3(h.rdram, n + 0x3C, x, y, z);
        // New nodes go in front, so the chain runs from newest to oldest; the clearing test finds
        // its nodes through it, not through links.
        h.rdram.write_words(n + 0x28, {h.rdram.word(0x801BA014)}); // the chain of all nodes
        h.rdram.write_words(0x801BA014, {n});
        return n;
    }
    // A node constrained to the x axis, at the origin.
    uint32_t axis_node() {
        const uint32_t n = node(0x1000);
        plant_vec3(h.rdram, n + 0xB4, 1, 0, 0);
        return n;
    }
    std::map<uint32_t, std::vector<uint32_t>> links_of;
    // The link's own group is written at once, in the order (a, c). The nodes learn of the link
    // only through close(), which keeps the order of the link() calls.
    uint32_t link(uint32_t a, uint32_t c) {
        const uint32_t l = take(0x120);
        h.rdram.write_words(l + 0x0C, {2});
        h.rdram.write_words(l + 0x10C, {group({a, c})});
        links_of[a].push_back(l);
        links_of[c].push_back(l);
        return l;
    }
    // Gives every node its group of links.
    void close() {
        // Has to run after the last link() and before the call under test. A node without links
        // isn't in the map and keeps 0 at +0x1C4.
        for (const auto& [n, ls] : links_of) {
            h.rdram.write_words(n + 0x1C4, {group(ls)});
        }
    }
    std::array<float, 3> at(uint32_t n) { return vec3_at(h.rdram, n + 0x3C); }
};

} // namespace

// s is first in l1 and l3 but second in l2, so the neighbour must be found on either side. The
// third argument, d, is the node to leave out: l3 and d are dropped together, which keeps links[i]
// paired with nodes[i].
TEST(Group11_142, NeighboursAreTheOtherNodesOfTheNodesLinks) {
    Graph g;
    const uint32_t s = g.node(0), a = g.node(0), c = g.node(0), d = g.node(0);
    const uint32_t l1 = g.link(s, a), l2 = g.link(c, s), l3 = g.link(s, d);
    g.close();
    const uint32_t links = 0x80280000, nodes = 0x80281000;
    g.h.args({links, nodes, d, s}).sets({reg::v0}).call(func_80190128, {{links, 0x100}, {nodes, 0x100}});
    ASSERT_EQ(g.h.v0(), 2u);
    EXPECT_EQ(g.h.rdram.word(links), l1);
    EXPECT_EQ(g.h.rdram.word(nodes), a);
    EXPECT_EQ(g.h.rdram.word(links + 4), l2);
    EXPECT_EQ(g.h.rdram.word(nodes + 4), c);
    static_cast<void>(l3);
    // A node without links has none; a member cell holding 0 is passed over.
    const uint32_t lone = g.node(0);
    g.h.args({links, nodes, 0, lone}).sets({reg::v0}).call(func_80190128);
    EXPECT_EQ(g.h.v0(), 0u);
    // lone is neither end of l1, so both s and a count as other nodes: the 0 cell adds nothing and
    // l1 adds two.
    g.h.rdram.write_words(lone + 0x1C4, {g.group({0, l1})});
    g.h.args({links, nodes, 0, lone}).sets({reg::v0}).call(func_80190128, {{links, 0x100}, {nodes, 0x100}});
    EXPECT_EQ(g.h.v0(), 2u);
}

// Each array has room for 32 words, 128 bytes. The words right after them carry marks to catch a
// 33rd store, and the result is the number stored, not the 40 that exist.
TEST(Group11_142, MoreThan32NeighboursAreNotStoredPastTheArrays) {
    Graph g;
    const uint32_t hub = g.node(0);
    for (int i = 0; i < 40; ++i) {
        g.link(hub, g.node(0));
    }
    g.close();
    const uint32_t links = 0x80280000, nodes = 0x80281000;
    g.h.rdram.write_words(links + 128, {0xAAAA});
    g.h.rdram.write_words(nodes + 128, {0xBBBB});
    g.h.args({links, nodes, 0, hub}).sets({reg::v0}).call(func_80190128, {{links, 128}, {nodes, 128}});
    EXPECT_EQ(g.h.v0(), 32u);
    EXPECT_EQ(g.h.rdram.word(links + 128), 0xAAAAu);
    EXPECT_EQ(g.h.rdram.word(nodes + 128), 0xBBBBu);
}

TEST(Group11_142, AConstrainedNodeTakesOnlyItsAxisPart) {
    struct Case {
        uint32_t flags;
        std::array<float, 3> moved, rest;
    };
    // Axis (0.5, 0.75, 0), d = (5, 0, 2): along = 2.5, part (1.25, 1.875, 0).
    const Case cases[] = {
        {0x1000, {11.25f, 1.875f, 0}, {3.75f, -1.875f, 2}},
        {0x1001, {15, 0, 2}, {0, 0, 0}},
        {0x0040, {15, 0, 2}, {0, 0, 0}},
    };
    // Bit 0x1000 alone restricts the node; with bit 0 set as well, or without 0x1000, it takes all
    // of d and the rest is 0.
    for (const Case& c : cases) {
        Graph g;
        const uint32_t n = g.node(c.flags, 10, 0, 0);
        // The axis isn't of unit length and is used as it stands: along is the plain dot product 5
        // x 0.5 + 0 x 0.75 + 2 x 0, not divided by anything.
        plant_vec3(g.h.rdram, n + 0xB4, 0.5f, 0.75f, 0);
        constexpr uint32_t out = 0x80280000;
        plant_vec3(g.h.rdram, out, 9, 9, 9);
        g.h.args({n, out, b(5), b(0)}).stack_args({b(2)}).call(func_80190528, {scene, {out, 12}});
        EXPECT_EQ(g.at(n), c.moved) << c.flags;
        EXPECT_EQ(vec3_at(g.h.rdram, out), c.rest) << c.flags;
    }
}

TEST(Group11_142, TheAxisPartSumsTheProductsInAxisOrder) {
    // d = (3, 4, 7) on the axis (0.3, 0.4, 0.866): (3 x 0.3 + 4 x 0.4) + 7 x 0.866 gives
    // 0x4108FDF4; 3 x 0.3 + (4 x 0.4 + 7 x 0.866) would give 0x4108FDF3.
    const float along = bits_to_f32(0x4108FDF4);
    // Checks the chosen numbers themselves: if both groupings rounded alike, the comparison below
    // couldn't tell them apart.
    ASSERT_NE(f32_to_bits(3.0f * 0.3f + (4.0f * 0.4f + 7.0f * 0.866f)), 0x4108FDF4u);
    Graph g;
    const uint32_t n = g.node(0x1000, 0, 0, 0);
    plant_vec3(g.h.rdram, n + 0xB4, 0.3f, 0.4f, 0.866f);
    constexpr uint32_t out = 0x80280000;
    g.h.args({n, out, b(3), b(4)}).stack_args({b(7)}).call(func_80190528, {scene, {out, 12}});
    const std::array<float, 3> p = {along * 0.3f, along * 0.4f, along * 0.866f};
    EXPECT_EQ(g.at(n), p);
    EXPECT_EQ(vec3_at(g.h.rdram, out), (std::array<float, 3>{3.0f - p[0], 4.0f - p[1], 7.0f - p[2]}));
}

// A free node takes the whole move (3, 4, 0), length 5. For the other node the dot product with
// its axis is 0, so it stays put and 0 comes back. Without links the count of ends at 0x801BABB8
// stays 0.
TEST(Group11_142, AMoveALoneNodeTakesIsTheDistanceReturned) {
    for (const auto& [flags, want] : {std::pair{0u, 5.0f}, {0x1000u, 0.0f}}) {
        Graph g;
        const uint32_t n = g.node(flags, 1, 2, 3);
        plant_vec3(g.h.rdram, n + 0xB4, 0, 0, 1); // the axis is at right angles to the move
        g.h.args({n, b(3), b(4), b(0)}).sets_float({0}).call(func_8019107C, {scene, segment});
        EXPECT_EQ(g.h.f0(), want);
        EXPECT_EQ(g.h.rdram.word(0x801BABB8), 0u);
    }
}

TEST(Group11_142, WhatAnAxisNodeCannotTakeTravelsToTheAnchorAndBack) {
    // S (axis x) - N (free) - A (anchor): S takes (3, 0, 0), N takes the rest (0, 4, 0),
    // the anchor records the end; the second pass moves N back from there.
    Graph g;
    const uint32_t s = g.node(0x1000, 0, 0, 0), n = g.node(0, 10, 0, 0), a = g.node(0x1, 20, 0, 0);
    plant_vec3(g.h.rdram, s + 0xB4, 1, 0, 0);
    g.link(s, n);
    g.link(n, a);
    g.close();
    g.h.args({s, b(3), b(4), b(0)}).sets_float({0}).call(func_8019107C, {scene, segment});
    // The result is how far S itself moved, the length of (3, 0, 0), not the 5 that was asked for.
    EXPECT_EQ(g.h.f0(), 3.0f);
    EXPECT_EQ(g.at(s), (std::array<float, 3>{3, 0, 0}));
    EXPECT_EQ(g.at(n), (std::array<float, 3>{10, 0, 0}));
    EXPECT_EQ(g.at(a), (std::array<float, 3>{20, 0, 0}));
    // An anchor keeps its position; what reached it is left at +0x90 instead.
    EXPECT_EQ(vec3_at(g.h.rdram, a + 0x90), (std::array<float, 3>{0, 4, 0}));
    EXPECT_EQ(g.h.rdram.word(0x801BABB8), 1u);
    // The recorded end is N, the node before the anchor, and the vector kept with it is the
    // negated remainder, which takes N from (10, 4, 0) back to its start.
    EXPECT_EQ(g.h.rdram.word(0x801BABC4), n);
    EXPECT_EQ(vec3_at(g.h.rdram, 0x801BABF4), (std::array<float, 3>{0, -4, 0}));
    EXPECT_EQ(g.h.rdram.word(0x801BAB10), 1u); // the second pass's end, not used
}

TEST(Group11_142, VisitBitsStopAWalkAtTheSameOrAShallowerLevel) {
    struct Case {
        uint32_t level;
        uint32_t visited; // the neighbour's bits before the walk
        bool entered;
    };
    // A level is a single bit, and a lower bit is a shallower level. A neighbour is refused if it
    // has a bit at or below the walk's own: level 2 is stopped by 0x1 and 0x2 but not by 0x4.
    const Case cases[] = {{1, 0x1, false}, {2, 0x1, false}, {2, 0x2, false}, {1, 0x2, true}, {2, 0x4, true}};
    for (const Case& c : cases) {
        Graph g;
        const uint32_t s = g.node(0x1000, 0, 0, 0), n = g.node(0, 10, 0, 0);
        plant_vec3(g.h.rdram, s + 0xB4, 1, 0, 0);
        g.link(s, n);
        g.close();
        g.h.rdram.write_words(n + 0x1C0, {c.visited});
        // Arguments are the level, the node come from (0 for none), the node to start at and the
        // vector, whose y and z go on the stack.
        g.h.args({c.level, 0, s, b(3)}).stack_args({b(4), b(0)}).call(func_801906B4, {scene, segment});
        EXPECT_EQ(g.h.rdram.word(s + 0x1C0), c.level);
        EXPECT_EQ(g.at(n), (std::array<float, 3>{10, c.entered ? 4.0f : 0.0f, 0})) << c.level << " " << c.visited;
    }
}

// Besides S the hub has two more neighbours, x and y, so it is a branch: its visit bit is 2
// although the walk began at level 1. With func_801902A8 faked, the hub gets no movement and x
// isn't visited.
TEST(Group11_142, ABranchingNodeIsWalkedOneLevelDeeper) {
    Graph g;
    const uint32_t s = g.node(0x1000, 0, 0, 0), hub = g.node(0, 10, 0, 0), x = g.node(0), y = g.node(0);
    plant_vec3(g.h.rdram, s + 0xB4, 1, 0, 0);
    const uint32_t first = g.link(s, hub);
    g.link(hub, x);
    g.link(hub, y);
    g.close();
    Fake<fn::func_801902A8> per_link; // does nothing; handed the link, its two nodes and the vector
    g.h.args({1, 0, s, b(3)}).stack_args({b(4), b(0)}).call(func_801906B4, {scene, segment});
    ASSERT_FALSE(per_link.calls().empty());
    EXPECT_EQ(per_link.calls()[0].a[0], first);
    EXPECT_EQ(per_link.calls()[0].a[1], s);
    EXPECT_EQ(per_link.calls()[0].a[2], hub);
    EXPECT_EQ(g.h.rdram.word(hub + 0x1C0), 2u);
    EXPECT_EQ(g.at(hub), (std::array<float, 3>{10, 0, 0})); // the deeper walk gets v, still 0
    EXPECT_EQ(g.h.rdram.word(x + 0x1C0), 0u);
}

TEST(Group11_142, TheNodeTheWalkCameFromIsLeftOut) {
    // S (axis x) is linked to P first, then to N; coming from P, only N takes the rest (0, 4, 0).
    Graph g;
    const uint32_t s = g.axis_node(), p = g.node(0, 20, 0, 0), n = g.node(0, 10, 0, 0);
    // P comes first in S's list, so a walk that ignored its second argument would reach P before
    // N.
    g.link(s, p);
    g.link(s, n);
    g.close();
    g.h.args({1, p, s, b(3)}).stack_args({b(4), b(0)}).call(func_801906B4, {scene, segment});
    EXPECT_EQ(g.at(p), (std::array<float, 3>{20, 0, 0}));
    EXPECT_EQ(g.at(n), (std::array<float, 3>{10, 4, 0}));
}

TEST(Group11_142, AWalk15DeepIsFatal) {
    Graph g;
    // Throwing leaves func_801906B4 at the report, so nothing after it runs; EXPECT_FATAL is given
    // the expected first argument, 0x801B85F4.
    Fake<fn::func_8018D1F8> fatal([](uint8_t*, velkor_context* ctx) {
        throw menu_test::FatalReport{gpr(ctx, reg::a0), 0, 0, 0};
    });
    const uint32_t s = g.node(0);
    g.h.args({0x8000, 0, s, 0}).stack_args({0, 0});
    EXPECT_FATAL(g.h.call(func_801906B4, {scene, segment}), 0x801B85F4);
    g.h.args({0x4000, 0, s, 0}).stack_args({0, 0}).call(func_801906B4, {scene, segment});
    EXPECT_EQ(g.h.rdram.word(s + 0x1C0), 0x4000u);
}

TEST(Group11_142, AtMostNineEndsAreRecorded) {
    // Ten chains from an axis node, each ending in an anchor.
    Graph g;
    const uint32_t s = g.node(0x1000, 0, 0, 0);
    plant_vec3(g.h.rdram, s + 0xB4, 1, 0, 0);
    std::vector<uint32_t> mids;
    // An x-axis node can take nothing of (0, 4, 0), so the vector passes unchanged through each
    // middle node to its anchor: ten ends for nine places.
    for (int i = 0; i < 10; ++i) {
        const uint32_t m = g.node(0x1000), a = g.node(0x1);
        plant_vec3(g.h.rdram, m + 0xB4, 1, 0, 0); // keeps the remainder going on
        g.link(s, m);
        g.link(m, a);
        mids.push_back(m);
    }
    g.close();
    g.h.rdram.write_words(0x801BAB10, {0});
    g.h.rdram.write_words(0x801BAB18 + 40, {0xCCCC}); // the word after entry 9
    g.h.args({1, 0, s, b(0)}).stack_args({b(4), b(0)}).call(func_801906B4, {scene, segment});
    EXPECT_EQ(g.h.rdram.word(0x801BAB10), 9u);
    EXPECT_EQ(g.h.rdram.word(0x801BAB18 + 40), 0xCCCCu);
    // The list is counted from 1: entry i is at 0x801BAB18 + 4 x i, so the ninth is at +36 and +40
    // must keep its mark. Entries name the middle nodes in link order, and the tenth, mids[9], is
    // dropped.
    EXPECT_EQ(g.h.rdram.word(0x801BAB18 + 4), mids[0]);
    EXPECT_EQ(g.h.rdram.word(0x801BAB18 + 36), mids[8]);
}

TEST(Group11_142, ClearingResetsEveryNodesVisitBits) {
    Graph g;
    const uint32_t a = g.node(0), c = g.node(0);
    g.h.rdram.write_words(a + 0x1C0, {7});
    g.h.rdram.write_words(c + 0x1C0, {3});
    g.h.rdram.write_words(0x801A8460, {9});
    g.h.call(func_80190AF4, {scene, segment});
    EXPECT_EQ(g.h.rdram.word(a + 0x1C0), 0u);
    EXPECT_EQ(g.h.rdram.word(c + 0x1C0), 0u);
    EXPECT_EQ(g.h.rdram.word(0x801A8460), 0u);
}

TEST(Group11_142, AChainFollowsItsHeadByTheStretchOfEachLink) {
    Graph g;
    Fake<fn::func_80194D34> normalise(scene_test::normalise_body);
    Fake<fn::func_80194E54> cross;
    Fake<fn::func_80196334> rotation;
    Fake<fn::func_80196754> multiply;
    // +0x20C leads to the next node of the chain. The last block has 8 at +0x0C, which ends the
    // chain: it isn't moved and isn't in the list of all nodes.
    const uint32_t head = g.node(0, 0, 0, 0), second = g.node(0, -10, 0, 0), stop = g.take(0x240);
    g.h.rdram.write_words(head + 0x20C, {second});
    g.h.rdram.write_words(second + 0x20C, {stop});
    g.h.rdram.write_words(stop + 0x0C, {8});
    g.h.rdram.write_f32(head + 0x228, 6.0f);
    g.h.rdram.write_words(0x801B86F0, {0x40080000, 0}); // 3.0
    g.h.args({head, b(4), b(0), b(0)}).call(func_80190FA8, {scene, segment});
    // The head takes the step; the second is 14 behind a link of 6 and takes 8.
    EXPECT_EQ(g.at(head), (std::array<float, 3>{4, 0, 0}));
    EXPECT_EQ(g.at(second), (std::array<float, 3>{-2, 0, 0}));
    EXPECT_EQ(vec3_at(g.h.rdram, 0x801BAC60), (std::array<float, 3>{8, 0, 0}));
    ASSERT_EQ(cross.calls().size(), 1u);
    ASSERT_EQ(multiply.calls().size(), 1u);
    EXPECT_EQ(multiply.calls()[0].a[0], second + 0xE8);
    EXPECT_EQ(multiply.calls()[0].a[2], second + 0xE8);
    EXPECT_EQ(multiply.calls()[0].a[1], rotation.calls()[0].a[0]);
    EXPECT_EQ(g.at(stop), (std::array<float, 3>{0, 0, 0}));
}

// With 0 at +0x20C there is no follower; the step is applied once and left at 0x801BAC60, where
// func_80190C94 looks for the step of the node ahead.
TEST(Group11_142, AChainOfOneTakesTheWholeStep) {
    Graph g;
    const uint32_t head = g.node(0, 1, 2, 3);
    g.h.args({head, b(1.5f), b(-2.0f), b(0.25f)}).call(func_80190FA8, {scene, segment});
    EXPECT_EQ(g.at(head), (std::array<float, 3>{2.5f, 0, 3.25f}));
    EXPECT_EQ(vec3_at(g.h.rdram, 0x801BAC60), (std::array<float, 3>{1.5f, -2.0f, 0.25f}));
}

TEST(Group11_142, AChainStepScalesItsVectorsBeforeTheCross) {
    Graph g;
    Fake<fn::func_80194D34> normalise([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0), 1.0f); // e along x
    });
    // The operands are copied during the call, because the memory they lie in may be reused before
    // it returns.
    std::array<float, 6> seen{};
    Fake<fn::func_80194E54> cross([&seen](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 3; ++i) {
            seen[i] = lwc1(rdram, gpr(ctx, reg::a0) + 4 * i);
            seen[3 + i] = lwc1(rdram, gpr(ctx, reg::a1) + 4 * i);
        }
        swc1(rdram, gpr(ctx, reg::a2) + 8, 2.0f);
    });
    Fake<fn::func_80196334> rotation;
    Fake<fn::func_80196754> multiply;
    const uint32_t prev = g.node(0, 10, 0, 0), n = g.node(0, 0, 0, 0);
    g.h.rdram.write_f32(prev + 0x228, 4.0f);
    g.h.rdram.write_words(0x801B86F0, {0x40000000, 0}); // 2.0: s = 0.5
    plant_vec3(g.h.rdram, 0x801BAC60, 2, 6, 0);
    g.h.args({n, prev, 0}).call(func_80190C94, {scene, segment});
    // Both operands are halved: the offset (10, 0, 0) between the nodes becomes (5, 0, 0) and the
    // previous step (2, 6, 0) becomes (1, 3, 0).
    EXPECT_EQ(seen, (std::array<float, 6>{5, 0, 0, 1, 3, 0}));
    EXPECT_EQ(rotation.calls()[0].a[2], b(2.0f)); // the length before normalising
    // Distance 10 less the link length 4 leaves 6 along e; the halving doesn't enter the move. The
    // previous step is read at 0x801BAC60, the new one left at 0x801BAC70.
    EXPECT_EQ(g.at(n), (std::array<float, 3>{6, 0, 0}));
    EXPECT_EQ(vec3_at(g.h.rdram, 0x801BAC70), (std::array<float, 3>{6, 0, 0}));
}
