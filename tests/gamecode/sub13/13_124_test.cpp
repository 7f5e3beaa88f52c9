// Memory pools, ROM loading and a geometry-mode callback.
#include "game_test_kit.h"
#include "gvda/records.h"
#include "velkor/pi.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t pool = 0x80300000;
// This word and the next bound the free space. Allocation from the top lowers dl_end and must not
// take it below dl_head.
constexpr uint32_t dl_head = 0x8033B06C;
constexpr uint32_t dl_end = 0x8033B070;

// The ROM copy as its service text says: ROM a1..a2, the length rounded up to 16, to
// RDRAM at a0 through the host ROM reader.
void rom_copy(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t start = gpr(ctx, reg::a1);
    // a2 is the exclusive end, so the length is the difference. For 0x1123 to 0x1133 that is 16,
    // which the rounding leaves at 16; a length of 17 would become 32.
    const uint32_t size = (gpr(ctx, reg::a2) - start + 15) & ~15u;
    // Cartridge ROM appears at 0x10000000 in the peripheral address space, so the plain ROM offset
    // is added to that base for the reader.
    velkor::do_rom_read(rdram, gpr_s(ctx, reg::a0), 0x10000000 + start, size);
}

// Display-list top allocation as its service text says.
void top_allocation(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t size = (gpr(ctx, reg::a0) + 7) & ~7u;
    const uint32_t top = lw(rdram, dl_end);
    // The comparison is unsigned and lets the block end exactly at dl_head. When it fails, dl_end
    // stays as it was and the caller gets 0.
    if (top - size >= lw(rdram, dl_head)) {
        sw(rdram, dl_end, top - size);
        set_gpr(ctx, reg::v0, top - size);
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

std::vector<uint8_t> rom_image(size_t size) {
    std::vector<uint8_t> rom(size);
    for (size_t i = 0; i < size; ++i) {
        // 31 is odd, so the 256 bytes of a page all differ, and the i >> 8 term shifts each page
        // by one. A copy taken from an address 256 bytes off therefore shows up as wrong data.
        rom[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    }
    return rom;
}

} // namespace

// Against a model of the pool: the size rounds up to words; a request that does not fit,
// or a size of 0 or less, gives 0 and changes nothing.
TEST(Group13_124, PoolAllocationAgainstAModel) {
    struct Case {
        int32_t capacity, used, size;
        bool fits;
        int32_t taken;
    };
    // The fit is judged on the rounded size: 9 becomes 12, and 56 + 12 exceeds 64, while 93
    // becomes 96 and 4 + 96 fills 100 exactly. Rounding 0x7FFFFFFE up to a word passes the largest
    // signed value, and such a request must be refused too.
    const Case cases[] = {
        {64, 0, 5, true, 8},     {64, 0, 1, true, 4},     {64, 0, 0, false, 0},   {64, 0, -1, false, 0},
        {64, 0, -8, false, 0},   {64, 56, 8, true, 8},    {64, 56, 6, true, 8},   {64, 56, 9, false, 0},
        {64, 60, 4, true, 4},    {64, 64, 1, false, 0},   {100, 4, 93, true, 96}, {16, 0, 0x7FFFFFFE, false, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        // Deliberately not the start plus the used count, so the result can be seen to come from
        // the fourth word of the pool.
        constexpr uint32_t next = 0x80310040;
        h.rdram.write_words(pool, {static_cast<uint32_t>(c.capacity), static_cast<uint32_t>(c.used), 0x80310000, next});
        h.sets({reg::v0}).args({pool, static_cast<uint32_t>(c.size)}).call(func_80278AB8, {{pool, 16}});
        const std::string what = std::to_string(c.size) + " bytes with " + std::to_string(c.used) + " used";
        EXPECT_EQ(h.v0(), c.fits ? next : 0u) << what;
        // The used count and the next pointer advance by the same rounded amount. The caller
        // receives the pointer from before the advance.
        EXPECT_EQ(h.rdram.word(pool + 4), static_cast<uint32_t>(c.used + c.taken)) << what;
        EXPECT_EQ(h.rdram.word(pool + 8), 0x80310000u);
        EXPECT_EQ(h.rdram.word(pool + 12), next + static_cast<uint32_t>(c.taken)) << what;
    }
}

// A ROM table entry reaches RDRAM through the peripheral ROM reader with the console's
// byte order; loading the same entry again copies nothing.
TEST(Group13_124, RomTableEntryLoadsOnce) {
    constexpr uint32_t loader = 0x80300100;
    constexpr uint32_t table = 0x80300200;
    constexpr uint32_t buffer = 0x80320000;
    velkor::set_rom_contents(rom_image(0x2000));
    Fake<fn::func_80278504> copy(rom_copy);
    Harness h;
    // The middle word remembers the ROM address of the entry loaded last. It starts at 0, which
    // matches neither entry of the table.
    h.rdram.write_words(loader, {table, 0, buffer});
    // The table holds a count of 2, a ROM base of 0x1000, then an offset and a size for each
    // entry. Entry 1 is therefore 0x1000 + 0x123 = 0x1123, running for 0x10 bytes to 0x1133.
    h.rdram.write_words(table, {2, 0x1000, 0x000, 0x20, 0x123, 0x10});
    const std::initializer_list<gvda::testing::Range> changes = {{loader + 4, 4}, {buffer, 0x40}};

    h.sets({reg::v0}).args({loader, 1}).call(func_80279084, changes);
    EXPECT_EQ(h.v0(), 1u);
    ASSERT_EQ(copy.calls().size(), 1u);
    // The fourth argument is compared with itself, so whatever it holds passes.
    EXPECT_EQ(copy.calls()[0].a, (std::array<uint32_t, 4>{buffer, 0x1123, 0x1133, copy.calls()[0].a[3]}));
    EXPECT_EQ(h.rdram.word(loader + 4), 0x1123u);
    const std::vector<uint8_t> rom = rom_image(0x2000);
    EXPECT_EQ(h.rdram.read(buffer, 16), std::vector<uint8_t>(rom.begin() + 0x1123, rom.begin() + 0x1133));

    // The remembered address is already 0x1123, so the routine returns 0 without calling the copy.
    h.sets({reg::v0}).args({loader, 1}).call(func_80279084);
    EXPECT_EQ(h.v0(), 0u);
    // With a count of 2 the valid indexes are 0 and 1, so an index equal to the count is refused.
    h.sets({reg::v0}).args({loader, 2}).call(func_80279084); // the entry count
    EXPECT_EQ(h.v0(), 0u);
    // Read as signed, this index would be -1, which is below the count and would pass the check.
    h.sets({reg::v0}).args({loader, 0xFFFFFFFF}).call(func_80279084); // unsigned compare
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(copy.calls().size(), 1u);

    // Just one address is remembered, so asking for another entry overwrites both that word and
    // the buffer.
    h.sets({reg::v0}).args({loader, 0}).call(func_80279084, changes);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.word(loader + 4), 0x1000u);
    EXPECT_EQ(h.rdram.read(buffer, 32), std::vector<uint8_t>(rom.begin() + 0x1000, rom.begin() + 0x1020));
}

// The engine segment: its whole place cleared, then ROM 0xF5580-0x108A10 copied to it.
TEST(Group13_124, EngineSegmentClearedThenCopiedFromRom) {
    constexpr uint32_t engine = 0x80378800;
    velkor::set_rom_contents(rom_image(0x110000));
    Fake<fn::func_80278504> copy(rom_copy);
    Fake<fn::func_80322F40_velkor> hook;
    Fake<fn::func_80324610_velkor> writeback;
    Fake<fn::osInvalDCache_velkor> invalidate;
    Harness h;
    // The ROM copy covers 0x13490 of the segment's 0x17000 bytes. These last 16 lie beyond it, so
    // they can end up zero only through the clearing.
    h.rdram.write(engine + 0x16FF0, std::vector<uint8_t>(16, 0xEE));
    h.call(func_80278974, {{engine, 0x17000}});

    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].callee, fn::func_80322F40_velkor);
    EXPECT_EQ(log[1].callee, fn::func_80278504);
    EXPECT_EQ(log[1].a[0], engine);
    EXPECT_EQ(log[1].a[1], 0xF5580u);
    EXPECT_EQ(log[1].a[2], 0x108A10u);
    EXPECT_EQ(log[2].callee, fn::func_80324610_velkor);
    EXPECT_EQ(log[3].callee, fn::osInvalDCache_velkor);
    // Both calls after the copy take the whole 0x17000 bytes, not just the copied part, so the
    // cleared tail is covered as well.
    for (const auto& call : {log[2], log[3]}) {
        EXPECT_EQ(call.a[0], engine);
        EXPECT_EQ(call.a[1], 0x17000u);
    }
    const std::vector<uint8_t> rom = rom_image(0x110000);
    EXPECT_EQ(h.rdram.read(engine, 0x13490), std::vector<uint8_t>(rom.begin() + 0xF5580, rom.begin() + 0x108A10));
    EXPECT_EQ(h.rdram.read(engine + 0x16FF0, 16), std::vector<uint8_t>(16, 0));
}

TEST(Group13_124, CullingCallbackSwapsTheCullingBits) {
    constexpr uint32_t node = 0x80300300;
    constexpr uint32_t drawn_node = 0x8032DF00;
    struct Case {
        uint32_t kind, drawn, selector;
        bool builds;
        uint32_t cleared, set;
    };
    // A list is built only when the kind is 1 and the word at drawn_node is 0x8033B350; each of
    // the last three rows breaks one of these. A selector of 5 clears 0x1000 and sets 0x2000, and
    // 0 does the reverse.
    const Case cases[] = {
        {1, 0x8033B350, 5, true, 0x1000, 0x2000},
        {1, 0x8033B350, 0, true, 0x2000, 0x1000},
        {0, 0x8033B350, 5, false, 0, 0},
        {2, 0x8033B350, 5, false, 0, 0},
        {1, 0x8033B354, 5, false, 0, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80278F2C> allocate(top_allocation);
        Harness h;
        h.rdram.write_words(dl_head, {0x80200000, 0x80280000});
        h.rdram.write_words(drawn_node, {c.drawn});
        // The selector is the seventh word, at node + 0x18. The low half of the first word,
        // 0xABCD, is there to show which byte of it changes.
        h.rdram.write_words(node, {0x0000ABCD, 0, 0, 0, 0, 0, c.selector});
        h.sets({reg::v0}).args({c.kind, node, 0}).call(func_80277D6C,
                                                     {{dl_end, 4}, {0x80280000 - 24, 24}, {node, 4}});
        if (!c.builds) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(h.rdram.half(node + 2), 0xABCDu);
            EXPECT_TRUE(allocate.calls().empty());
            continue;
        }
        // The fake allocator takes from the top, so 24 bytes below the old dl_end is where the
        // list must lie. They hold three commands of two words: the bits to clear, the bits to
        // set, and a last one with a zero operand.
        const uint32_t list = 0x80280000 - 24;
        EXPECT_EQ(h.v0(), list);
        ASSERT_EQ(allocate.calls().size(), 1u);
        EXPECT_EQ(allocate.calls()[0].a[0], 24u);
        EXPECT_EQ(h.rdram.word(list + 0), 0xB6000000u);
        EXPECT_EQ(h.rdram.word(list + 4), c.cleared);
        EXPECT_EQ(h.rdram.word(list + 8), 0xB7000000u);
        EXPECT_EQ(h.rdram.word(list + 12), c.set);
        EXPECT_EQ(h.rdram.word(list + 16), 0xB8000000u);
        EXPECT_EQ(h.rdram.word(list + 20), 0u);
        // Only the upper byte of the halfword becomes 1; the lower byte 0xCD survives.
        EXPECT_EQ(h.rdram.half(node + 2), 0x01CDu);
    }
}

// A failed allocation: nothing is written through it, v0 is 0 and the node is marked.
TEST(Group13_124, CullingCallbackWithoutRoomWritesNoList) {
    constexpr uint32_t node = 0x80300300;
    Fake<fn::func_80278F2C> allocate(top_allocation);
    Harness h;
    // Sixteen bytes are free and the list needs 24: 0x80280010 - 24 is 0x8027FFF8, below dl_head,
    // so the allocator returns 0.
    h.rdram.write_words(dl_head, {0x80280000, 0x80280010});
    h.rdram.write_words(0x8032DF00, {0x8033B350});
    h.rdram.write_words(node, {0x00001234});
    h.sets({reg::v0}).args({1, node, 0}).call(func_80277D6C, {{node, 4}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.half(node + 2), 0x0134u);
}
