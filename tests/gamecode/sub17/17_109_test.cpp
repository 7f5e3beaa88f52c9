// Scene-node child lists and node routines.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Nodes sit 0x100 apart, so the range {0x80220000, 0x400} covers the parent and all three
// children.
constexpr uint32_t parent = 0x80220000;
constexpr uint32_t n1 = 0x80220100;
constexpr uint32_t n2 = 0x80220200;
constexpr uint32_t n3 = 0x80220300;
constexpr uint32_t traversing = 0x8032DEF0;

void lone(Harness& h, uint32_t n, uint16_t flags = 1) {
    // Word 0 holds type 0 in its high half and the flags in its low half. Previous (+4) and next
    // (+8) point at the node itself; parent (+0x0C) and first child (+0x10) are 0.
    h.rdram.write_words(n, {static_cast<uint32_t>(flags), n, n, 0, 0});
}
// The children of p in ring order from the first child, checking both directions.
std::vector<uint32_t> children(Harness& h, uint32_t p) {
    std::vector<uint32_t> out;
    const uint32_t first = h.rdram.word(p + 0x10);
    uint32_t n = first;
    // The ring has no null end, so the walk stops on returning to the first child; the limit of 8
    // ends it if the links never come back. The parent must have at least one child, since the
    // first node is visited before the condition is tested.
    do {
        out.push_back(n);
        EXPECT_EQ(h.rdram.word(n + 0x0C), p);
        EXPECT_EQ(h.rdram.word(h.rdram.word(n + 8) + 4), n);
        n = h.rdram.word(n + 8);
    } while (n != first && out.size() < 8);
    return out;
}
void append(Harness& h, uint32_t p, uint32_t child) {
    h.args({p, child}).sets({reg::v0});
    // The separate range for p is needed when the parent lies outside the node block, as data_node
    // does below.
    h.call(func_8037C044, {{0x80220000, 0x400}, {p, 0x14}});
    EXPECT_EQ(h.v0(), child);
}

} // namespace

TEST(Group17_109, AppendingBuildsTheRingInOrder) {
    Harness h;
    lone(h, parent);
    lone(h, n1);
    lone(h, n2);
    lone(h, n3);
    append(h, parent, n1);
    EXPECT_EQ(h.rdram.word(n1 + 4), n1);
    EXPECT_EQ(h.rdram.word(n1 + 8), n1);
    append(h, parent, n2);
    append(h, parent, n3);
    EXPECT_EQ(children(h, parent), (std::vector<uint32_t>{n1, n2, n3}));
    EXPECT_EQ(h.rdram.word(n1 + 4), n3); // the first child's previous is the last
    append(h, parent, 0);                // nothing written
    EXPECT_EQ(children(h, parent), (std::vector<uint32_t>{n1, n2, n3}));
}

TEST(Group17_109, MovingToTheFrontKeepsTheOthersInOrder) {
    struct Case {
        uint32_t moved;
        std::vector<uint32_t> expected;
    };
    // Moving the last child is a plain rotation of the ring, while n2 has to be cut out and linked
    // in again between n3 and n1; n1 is already first.
    const Case cases[] = {
        {n3, {n3, n1, n2}},
        {n2, {n2, n1, n3}},
        {n1, {n1, n2, n3}},
    };
    for (const Case& c : cases) {
        Harness h;
        lone(h, parent);
        for (uint32_t n : {n1, n2, n3}) {
            lone(h, n);
            append(h, parent, n);
        }
        h.args({c.moved}).sets({reg::v0});
        h.call(func_8037C138, {{0x80220000, 0x400}});
        EXPECT_EQ(h.v0(), parent);
        EXPECT_EQ(children(h, parent), c.expected);
    }
    Harness h;
    lone(h, parent);
    lone(h, n1);
    append(h, parent, n1);
    h.args({n1});
    h.call(func_8037C138); // the only child: nothing changes
    EXPECT_EQ(children(h, parent), (std::vector<uint32_t>{n1}));
}

TEST(Group17_109, EnteringChildrenHoldsTheNodeDuringTheTraversal) {
    // The word at traversing holds the node only while the children are visited, so it has to be
    // captured inside the fake; once the call returns it is 0 again.
    uint32_t seen = 0;
    Fake<fn::func_8037C1E4> traverse([&](uint8_t* rdram, velkor_context*) { seen = lw(rdram, traversing); });
    {
        Harness h;
        // The marker shows that a node with bit 0 clear returns early without even zeroing the
        // word.
        h.rdram.write_words(traversing, {0x12345678});
        lone(h, parent, 0x0100); // bit 0 clear
        h.args({parent, 0x55});
        h.call(func_8037C360);
        EXPECT_EQ(h.rdram.word(traversing), 0x12345678u);
        EXPECT_TRUE(traverse.calls().empty());
    }
    {
        Harness h;
        lone(h, parent, 0x0001); // no children
        h.args({parent, 0x55});
        h.call(func_8037C360, {{traversing, 4}});
        EXPECT_EQ(h.rdram.word(traversing), 0u);
        EXPECT_TRUE(traverse.calls().empty());
    }
    Harness h;
    lone(h, parent, 0x0021);
    lone(h, n1);
    append(h, parent, n1);
    h.args({parent, 0x55});
    h.call(func_8037C360, {{traversing, 4}});
    ASSERT_EQ(traverse.calls().size(), 1u);
    EXPECT_EQ(traverse.calls()[0].a[0], n1);
    EXPECT_EQ(traverse.calls()[0].a[1], 0x55u);
    EXPECT_EQ(seen, parent);
    EXPECT_EQ(h.rdram.word(traversing), 0u);
}

TEST(Group17_109, TheFixedNodeBecomesTheDataNodesLastChildInactive) {
    constexpr uint32_t data_node = 0x8038BD88;
    // The copies need no behaviour, because only their source addresses are checked.
    Fake<fn::func_80378800> copy_f32;
    Fake<fn::func_8037893C> copy_s16;
    Fake<fn::func_80278AB8> alloc;
    Harness h;
    lone(h, data_node);
    lone(h, n1);
    append(h, data_node, n1);
    h.args({n2});
    // n1 is writable because appending n2 changes its links. n2 gets no header beforehand: the
    // call itself builds the 96-byte type 24 node there.
    h.call(func_8037C3D0, {{n1, 0x20}, {n2, 96}, {data_node, 0x14}});
    EXPECT_EQ(children(h, data_node), (std::vector<uint32_t>{n1, n2}));
    EXPECT_EQ(h.rdram.half(n2), 24u);
    // The type 24 constructor sets flags 0x21; clearing bit 0 leaves 0x20, and func_8037C360 does
    // not enter a node without that bit.
    EXPECT_EQ(h.rdram.half(n2 + 2), 0x20u);
    EXPECT_TRUE(alloc.calls().empty());
    ASSERT_EQ(copy_f32.calls().size(), 2u);
    EXPECT_EQ(copy_f32.calls()[0].a[1], 0x80385FD0u);
    EXPECT_EQ(copy_f32.calls()[1].a[1], 0x80385FE4u);
    ASSERT_EQ(copy_s16.calls().size(), 1u);
    EXPECT_EQ(copy_s16.calls()[0].a[1], 0x80385FDCu);
    EXPECT_EQ(h.rdram.word(n2 + 0x14), 0u);
}
