// Display lists by key and id-table searches.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

// Two lookups share the same kind of key. func_802D0C84 returns the list address itself, or 0 when
// the key has no list. func_802D0F28 writes a command that points at the list, and the keys
// without a special list here still get 0x020175F0.
TEST(Group13_164, ListsByKey) {
    struct Case {
        uint32_t key, list;
    };
    const Case cases[] = {{0x0400, 0x07026E24}, {0x0612, 0x07079100}, {0x0851, 0x070127C8}, {0x1205, 0x0700D304},
                          {0x3601, 0x07017124}, {0x1103, 0},          {0x10702, 0},         {0, 0}};
    for (const Case& c : cases) {
        Harness h;
        h.args({c.key}).sets({reg::v0}).call(func_802D0C84);
        EXPECT_EQ(h.v0(), c.list) << std::hex << c.key;
    }
    // 0x10702 has the low half of 0x0702 yet gets the other list, so the upper half of the key
    // counts in the comparison.
    for (auto [key, list] : {std::pair{0x0702u, 0x02017630u}, {0x0851u, 0x02017630u}, {0x1205u, 0x02017630u},
                             {0x0701u, 0x020175F0u}, {0x10702u, 0x020175F0u}}) {
        Harness h;
        // The second argument is the address of a cell holding the write position, not the
        // position itself. The call stores two words there and moves the cell on by 8, ready for
        // the next command.
        h.rdram.write_words(0x80320000, {0x80330000});
        h.args({key, 0x80320000}).call(func_802D0F28, {{0x80320000, 4}, {0x80330000, 8}});
        EXPECT_EQ(h.rdram.word(0x80320000), 0x80330008u);
        EXPECT_EQ(h.rdram.word(0x80330000), 0x06000000u);
        EXPECT_EQ(h.rdram.word(0x80330004), list) << std::hex << key;
    }
}

TEST(Group13_164, IdTableSearches) {
    constexpr uint32_t node = 0x80320000;
    struct Row {
        velkor_func_t* func;
        uint32_t table;
        bool prepares;
        uint32_t builder_mode;
    };
    const Row rows[] = {{func_802D1B70, 0x80330F64, true, 0}, {func_802D1FA8, 0x8033127C, false, 1}};
    struct Case {
        int32_t mode;
        uint32_t id;
        int matched; // entry index, -1 for none
    };
    // Entries: ids 5, 7, 7; then the end.
    const Case cases[] = {{1, 7, 1}, {1, 5, 0}, {1, 9, -1}, {2, 7, -1}};
    // Id 7 sits in entries 1 and 2, and entry 1 must win because the search stops at the first
    // match. Mode 2 finds nothing although id 7 is present.
    for (const Row& row : rows) {
        for (const Case& c : cases) {
            Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0) | 0x80000000); });
            Fake<fn::func_802D1330> prepare;
            Fake<fn::func_802D18B4> build([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80350000); });
            Harness h;
            const uint32_t ids[] = {5, 7, 7};
            for (uint32_t i = 0; i < 3; ++i) {
                // An entry is 36 bytes: the id at +0, a data address still to be resolved at
                // +0x0C, and a word at +0x20 whose low byte ends up in the node.
                const uint32_t e = row.table + 36 * i;
                h.rdram.write_words(e, {ids[i]});
                h.rdram.write_words(e + 0x0C, {0x05000000 + 0x100 * i});
                h.rdram.write_words(e + 0x20, {0x10 + i});
            }
            h.rdram.plant_table<uint16_t>(node + 2, {0x1234});
            h.rdram.write_words(node + 0x18, {c.id});
            h.args({static_cast<uint32_t>(c.mode), node, 0xAAAA}).sets({reg::v0}).call(row.func, {{node + 2, 2}});
            if (c.matched < 0) {
                EXPECT_EQ(h.v0(), 0u);
                EXPECT_TRUE(build.calls().empty());
                EXPECT_EQ(h.rdram.half(node + 2), 0x1234u);
                continue;
            }
            const uint32_t e = row.table + 36 * static_cast<uint32_t>(c.matched);
            EXPECT_EQ(h.v0(), 0x80350000u);
            // Just the high byte of the node's halfword changes: a match on entry 1 turns 0x1234
            // into 0x1134.
            EXPECT_EQ(h.rdram.half(node + 2), ((0x10u + c.matched) << 8) | 0x34);
            ASSERT_EQ(resolve.calls().size(), 1u);
            EXPECT_EQ(resolve.calls()[0].a[0], 0x05000000u + 0x100 * c.matched);
            const uint32_t data = 0x85000000u + 0x100 * c.matched;
            ASSERT_EQ(prepare.calls().size(), row.prepares ? 1u : 0u);
            if (row.prepares) {
                EXPECT_EQ(prepare.calls()[0].a[0], data);
                EXPECT_EQ(prepare.calls()[0].a[1], 4u);
            }
            ASSERT_EQ(build.calls().size(), 1u);
            EXPECT_EQ(a3(build.calls()[0]), (std::array<uint32_t, 3>{data, e, row.builder_mode}));
        }
        // An empty first entry ends the search at once.
        Fake<fn::func_802D18B4> build;
        Harness h;
        // The id matches, but the entry's other fields are not planted, so a matching id alone
        // does not make an entry count.
        h.rdram.write_words(row.table, {7});
        h.rdram.write_words(node + 0x18, {7});
        h.args({1, node, 0}).sets({reg::v0}).call(row.func);
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_TRUE(build.calls().empty());
    }
}
