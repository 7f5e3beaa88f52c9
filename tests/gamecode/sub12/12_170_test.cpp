// Table relocation, counter take and empty routines.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Plants small tables and block trees in game memory, runs one routine on them through a Harness,
// and checks the words left behind. The address and size pairs given to call name the memory a
// routine is expected to write. Values just past a count or beside a moved word are checked too,
// so a walk that goes too far shows up. The counter test fakes the routine's two callees and
// follows the value passed between them.
constexpr uint32_t table = 0x80200000;
constexpr uint32_t item = 0x80201000;
constexpr uint32_t base = 0x80300000;
constexpr uint32_t leaf_base = 0x80400000;

} // namespace

// The second header halfword is a signed entry count, and each 8-byte entry after it begins with
// the offset to move. With count 3, entry 2 goes from 0x200 to 0x00B0D200 and entry 3 stays 0x300;
// with -2 nothing moves.
TEST(Group12_170, OffsetTableRelocation) {
    struct Case {
        int16_t count;
        uint32_t relocated;
    };
    for (const Case& c : {Case{3, 3}, Case{0, 0}, Case{-2, 0}, Case{1, 1}}) {
        Harness h;
        // Taken as the count, the filler 0x7777 would move all four entries.
        h.rdram.plant_table<int16_t>(table, {0x7777, c.count});
        for (uint32_t i = 0; i < 4; ++i) {
            h.rdram.write_words(table + 4 + 8 * i, {0x100 * i, 0xAA00 + i});
        }
        h.args({table, 0x00B0D000}).call(func_80325CD8, {{table + 4, 32}});
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(h.rdram.word(table + 4 + 8 * i), 0x100 * i + (i < c.relocated ? 0x00B0D000 : 0)) << c.count;
            EXPECT_EQ(h.rdram.word(table + 8 + 8 * i), 0xAA00 + i);
        }
    }
}

TEST(Group12_170, BlockTreeRelocatedOnce) {
    Harness h;
    // Item: two parts sharing one leaf-less part pattern: part A (offset 0x100), part B (0x200),
    // and a second item later pointing at part A again.
    h.rdram.plant_table<int16_t>(item + 0x0C, {0, 2});
    h.rdram.write_words(item + 0x10, {0x100, 0x200, 0x380}); // the third slot is past the count
    h.rdram.write_words(base + 0x100, {0x11, 0x22, 0x300}); // part A, leaf at 0x300
    h.rdram.write_words(base + 0x200, {0x33, 0x44, 0x300}); // part B shares the leaf
    // The third word holds the kind in byte 8 and the done mark in byte 9.
    h.rdram.write_words(base + 0x300, {0x55, 0, 0, 0x66, 0x77}); // leaf kind 0
    h.args({item, base, 0xDEAD, leaf_base}).call(func_80325AE0, {{item, 0x20}, {base, 0x400}});
    EXPECT_EQ(h.rdram.byte(item + 3), 1u);
    EXPECT_EQ(h.rdram.word(item + 0x10), base + 0x100);
    EXPECT_EQ(h.rdram.word(item + 0x14), base + 0x200);
    EXPECT_EQ(h.rdram.word(item + 0x18), 0x380u);
    EXPECT_EQ(h.rdram.word(base + 0x100), base + 0x11);
    EXPECT_EQ(h.rdram.word(base + 0x104), base + 0x22);
    EXPECT_EQ(h.rdram.word(base + 0x108), base + 0x300);
    EXPECT_EQ(h.rdram.byte(base + 0x10E), 1u);
    EXPECT_EQ(h.rdram.word(base + 0x200), base + 0x33);
    EXPECT_EQ(h.rdram.word(base + 0x300), leaf_base + 0x55); // once, although two parts lead to it
    EXPECT_EQ(h.rdram.word(base + 0x30C), base + 0x66);
    EXPECT_EQ(h.rdram.word(base + 0x310), base + 0x77);
    EXPECT_EQ(h.rdram.byte(base + 0x309), 1u);
    // A second call on the item changes nothing.
    const auto before = h.rdram.read(base, 0x400);
    // Another addition of base would wrap the first slot from 0x80300100 to 0x00600100.
    h.args({item, base, 0, leaf_base}).call(func_80325AE0, {{item, 0x20}, {base, 0x400}});
    EXPECT_EQ(h.rdram.read(base, 0x400), before);
    EXPECT_EQ(h.rdram.word(item + 0x10), base + 0x100);
    // The part count is signed: -1 relocates nothing.
    Harness n;
    // As an unsigned halfword this count would be 65535 slots. The item is marked done even though
    // no slot moves.
    n.rdram.plant_table<int16_t>(item + 0x0C, {0, -1});
    n.rdram.write_words(item + 0x10, {0x100});
    n.args({item, base, 0, leaf_base}).call(func_80325AE0, {{item, 0x20}, {base, 0x400}});
    EXPECT_EQ(n.rdram.byte(item + 3), 1u);
    EXPECT_EQ(n.rdram.word(item + 0x10), 0x100u);
}

// Kind 0 moves the words at +0x0C and +0x10, kind 1 just +0x0C, kind 2 neither; the first word
// gets leaf_base for all three. A zero at +0x0C stays zero instead of becoming base.
TEST(Group12_170, LeafKinds) {
    struct Case {
        uint8_t kind;
        uint32_t w0c, w10;
        uint32_t w0c_after, w10_after;
    };
    const Case cases[] = {{0, 0, 0x77, 0, base + 0x77},       {0, 0x66, 0x77, base + 0x66, base + 0x77},
                          {1, 0, 0x77, 0, 0x77},              {1, 0x66, 0x77, base + 0x66, 0x77},
                          {2, 0x66, 0x77, 0x66, 0x77}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.plant_table<int16_t>(item + 0x0C, {0, 1});
        h.rdram.write_words(item + 0x10, {0x100});
        h.rdram.write_words(base + 0x100, {0, 0, 0x300});
        h.rdram.write_words(base + 0x300, {0x55, 0, 0, c.w0c, c.w10});
        // Written after the words, because the line above clears this byte.
        h.rdram.write(base + 0x308, {c.kind});
        h.args({item, base, 0, leaf_base}).call(func_80325AE0, {{item, 0x20}, {base, 0x400}});
        EXPECT_EQ(h.rdram.word(base + 0x300), leaf_base + 0x55);
        EXPECT_EQ(h.rdram.word(base + 0x30C), c.w0c_after) << int(c.kind);
        EXPECT_EQ(h.rdram.word(base + 0x310), c.w10_after) << int(c.kind);
    }
}

// A nonzero counter drops by one and v0 is 1; at zero it stays put and v0 is 0. The value that
// enter returns must reach leave as its first argument.
TEST(Group12_170, CounterTake) {
    Fake<fn::func_803274D0_velkor> enter([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x1234); });
    Fake<fn::func_803274F0_velkor> leave;
    Harness h;
    constexpr uint32_t counter = 0x80202000;
    h.rdram.write_words(counter, {1});
    h.args({counter}).sets({reg::v0}).call(func_8032B200, {{counter, 4}});
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.word(counter), 0u);
    ASSERT_EQ(leave.calls().size(), 1u);
    EXPECT_EQ(leave.calls()[0].a[0], 0x1234u);
    h.args({counter}).sets({reg::v0}).call(func_8032B200, {{counter, 4}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.word(counter), 0u);
    EXPECT_EQ(enter.calls().size(), 2u);
    // Negative if read as signed, so this count is taken only when the test is for nonzero.
    h.rdram.write_words(counter, {0xFFFFFFFF});
    h.args({counter}).sets({reg::v0}).call(func_8032B200, {{counter, 4}});
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.word(counter), 0xFFFFFFFEu);
}

TEST(Group12_170, EmptyRoutinesChangeNothing) {
    for (velkor_func_t* f : {func_80325AD0, func_80325AD8, func_80325BCC, func_8032AA80, func_8032AACC, func_8032ACE0}) {
        Harness h;
        h.call(f); // the harness fails on any change of memory or preserved registers
    }
}
