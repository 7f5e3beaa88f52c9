// The eight 60-byte records at 0x8033B8D0.
#include "object_lists.h"

#include <algorithm>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t records = 0x8033B8D0;
constexpr uint32_t request = 0x80320000;
constexpr uint32_t selected = 0x8032DDCC;

uint32_t record(uint32_t i) { return records + 60 * i; }

// The routines reach the request through the pointer at 0x8032DDC0, so it has to be planted before
// any of them runs.
struct Areas : Harness {
    Areas() { rdram.write_words(0x8032DDC0, {request}); }
};

} // namespace

TEST(Group13_126, WarpNodeOfAnObject) {
    Fake<fn::func_8027A9C8> node([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80340000); });
    const uint32_t o = object_at(2);
    Harness h;
    h.rdram.write_words(o + 0x188, {0x12AB3456});
    h.args({o}).sets({reg::v0}).call(func_8027AA28);
    ASSERT_EQ(node.calls().size(), 1u);
    // The number is bits 16 to 23 of the word at 0x188, so 0x12AB3456 gives 0xAB.
    EXPECT_EQ(node.calls()[0].a[0], 0xABu);
    EXPECT_EQ(h.v0(), 0x80340000u);
}

TEST(Group13_126, ClearingAllEight) {
    Areas h;
    // Filling with 0x5A first makes a field that is skipped stand out from one that is set to 0.
    h.rdram.write(records, std::vector<uint8_t>(8 * 60, 0x5A));
    h.rdram.write_words(selected, {record(2)});
    h.rdram.write(0x8033BAB0, {9, 9, 9, 9});
    h.call(func_8027AB04, {{records, 8 * 60}, {selected, 4}, {0x8033BAB0, 4}, {request + 0xC, 1}});
    EXPECT_EQ(h.rdram.word(selected), 0u);
    // Of these four bytes just the first and the last are reset; the two 9s between them must
    // survive.
    EXPECT_EQ(h.rdram.read(0x8033BAB0, 4), (std::vector<uint8_t>{0, 9, 9, 0}));
    // 255 is -1 as a signed byte, an index that func_8027AE44 refuses, as the next test shows.
    EXPECT_EQ(h.rdram.byte(request + 0xC), 255u);
    for (uint32_t i = 0; i < 8; ++i) {
        std::vector<uint8_t> expected(60, 0);
        // The first byte of a record is its own number, which func_8027AFBC later compares with
        // the wanted one.
        expected[0] = static_cast<uint8_t>(i);
        expected[0x34] = expected[0x35] = 255;
        expected[0x3A] = expected[0x3B] = 0x5A; // past the last field
        EXPECT_EQ(h.rdram.read(record(i), 60), expected) << i;
    }
}

TEST(Group13_126, SelectingARecord) {
    struct Case {
        uint32_t already;
        int32_t index;
        uint32_t node;
        uint32_t setup, object;
        bool selects;
    };
    // Selecting needs no current selection, an index from 0 to 7 and a node that is not null. The
    // setup and the object are optional, and each brings its own call only when present.
    const Case cases[] = {
        {0, 3, 0x80350000, 0x80351000, 0x80352000, true}, {0, 3, 0x80350000, 0, 0, true},
        {record(1), 3, 0x80350000, 0x80351000, 0, false}, {0, 3, 0, 0x80351000, 0, false},
        {0, 8, 0x80350000, 0, 0, false},                  {0, -1, 0x80350000, 0, 0, false},
        {0, 0, 0x80350000, 0, 0, true},                   {0, 7, 0x80350000, 0, 0, true}, // the first and last records
    };
    for (const Case& c : cases) {
        Fake<fn::func_803833B8> setup;
        Fake<fn::func_8029CFB0> place;
        Fake<fn::func_8027AA74> nodes;
        Fake<fn::func_8037C360> graph;
        Areas h;
        h.rdram.write_words(selected, {c.already});
        // A ninth record is planted past the end, so index 8 finds a usable node there and can be
        // turned away only by the range check.
        for (uint32_t i = 0; i < 9; ++i) {
            h.rdram.write(record(i), {static_cast<uint8_t>(0xF0 + i)});
            h.rdram.write_words(record(i) + 4, {c.node, c.setup, 0x11, 0x22});
            h.rdram.write_words(record(i) + 0x20, {c.object});
        }
        h.args({static_cast<uint32_t>(c.index)}).call(func_8027AE44, {{selected, 4}, {0x8033BACA, 2}});
        if (!c.selects) {
            EXPECT_TRUE(gvda::testing::call_log().empty()) << c.index;
            EXPECT_EQ(h.rdram.word(selected), c.already);
            continue;
        }
        EXPECT_EQ(h.rdram.word(selected), record(static_cast<uint32_t>(c.index)));
        // The record's first byte is widened as signed: 0xF3 for index 3 is stored as -13, that is
        // 0xFFF3.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x8033BACA)), static_cast<int16_t>(static_cast<int8_t>(0xF0 + c.index)));
        ASSERT_EQ(setup.calls().size(), c.setup ? 1u : 0u);
        if (c.setup) {
            EXPECT_EQ(setup.calls()[0].a, (std::array<uint32_t, 4>{static_cast<uint32_t>(c.index), c.setup, 0x11, 0x22}));
        }
        ASSERT_EQ(place.calls().size(), c.object ? 1u : 0u);
        if (c.object) {
            EXPECT_EQ(place.calls()[0].a[0], 0u);
            EXPECT_EQ(place.calls()[0].a[1], c.object);
        }
        ASSERT_EQ(graph.calls().size(), 1u);
        EXPECT_EQ(graph.calls()[0].a[0], c.node);
        // This argument is 3 for records 0 and 7 as well, so it is a constant and not the index.
        EXPECT_EQ(graph.calls()[0].a[1], 3u);
        EXPECT_EQ(callees().back(), fn::func_8037C360);
        EXPECT_EQ(nodes.calls().size(), 1u);
    }
}

TEST(Group13_126, SelectAndCompare) {
    struct Case {
        uint32_t after; // the selection that func_8027AE44 leaves
        int8_t wanted;
        bool placed;
    };
    // Placing depends on the selection found after the call, not on the request alone. Record 1
    // while 2 is wanted, no selection at all, and a wanted -1 all leave the request unplaced.
    const Case cases[] = {{record(2), 2, true}, {record(1), 2, false}, {0, 2, false}, {record(2), -1, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8032171C> stop;
        // The fake writes the selection itself, so the test decides what the routine finds when it
        // reads it back.
        Fake<fn::func_8027AE44> select([&](uint8_t* rdram, velkor_context*) { sw(rdram, selected, c.after); });
        Fake<fn::func_8029CFB0> place;
        Areas h;
        for (uint32_t i = 0; i < 8; ++i) h.rdram.write(record(i), {static_cast<uint8_t>(i), 0x10});
        h.rdram.write(request + 0xC, {static_cast<uint8_t>(c.wanted)});
        h.call(func_8027AFBC, {{selected, 4}, {records, 8 * 60}});
        ASSERT_EQ(select.calls().size(), 1u);
        // The wanted byte is passed on sign-extended, so -1 arrives as 0xFFFFFFFF.
        EXPECT_EQ(select.calls()[0].a[0], static_cast<uint32_t>(c.wanted));
        EXPECT_EQ(callees().front(), fn::func_8032171C);
        ASSERT_EQ(place.calls().size(), c.placed ? 1u : 0u);
        if (c.placed) {
            EXPECT_EQ(place.calls()[0].a[0], 0u);
            EXPECT_EQ(place.calls()[0].a[1], request);
            // Bit 0 is added to the flags byte and the rest is kept, 0x10 becoming 0x11.
            EXPECT_EQ(h.rdram.byte(record(2) + 1), 0x11u);
        } else if (c.after != 0) {
            EXPECT_EQ(h.rdram.byte(c.after + 1), 0x10u);
        }
    }
}

TEST(Group13_126, Release) {
    struct Case {
        uint32_t sel;
        uint8_t flags, flags_after;
        bool released, freed;
    };
    // Bit 0 is what gets released. From 0x01 nothing remains, so the area is freed too; from 0x03
    // the bit 0x02 remains and keeps it. With bit 0 already clear, or with no selection, neither
    // call is made.
    const Case cases[] = {{record(4), 0x01, 0x00, true, true}, {record(4), 0x03, 0x02, true, false},
                          {record(4), 0x02, 0x02, false, false}, {0, 0, 0, false, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8029CEDC> unload;
        Fake<fn::func_8027AF48> free_area;
        Areas h;
        h.rdram.write_words(selected, {c.sel});
        h.rdram.write(record(4) + 1, {c.flags});
        h.rdram.write(request + 0xD, {0xFE});
        h.call(func_8027B038, {{record(4) + 1, 1}});
        ASSERT_EQ(unload.calls().size(), c.released ? 1u : 0u);
        if (c.released) {
            EXPECT_EQ(unload.calls()[0].a[0], 0u);
            // The byte 0xFE at request + 0xD is read as signed, so the unload call receives -2.
            EXPECT_EQ(unload.calls()[0].a[1], 0xFFFFFFFEu);
        }
        EXPECT_EQ(h.rdram.byte(record(4) + 1), c.flags_after);
        EXPECT_EQ(free_area.calls().size(), c.freed ? 1u : 0u);
    }
}
