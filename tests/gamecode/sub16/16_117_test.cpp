// Segmented addresses, main pool loads and free-list release.
#include "game_test_kit.h"

#include <utility>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// One word per segment, indexed by the top byte of a segmented address: segment 4 has its base at
// 0x8033B410.
constexpr uint32_t segment_table = 0x8033B400;
constexpr uint32_t pool_top = 0x8033B490;

// Main pool from its allocator's contract: (n rounded up to 16) + 16 bytes from the low
// end upward or from the high end downward, the block 16 bytes past its header.
struct MainPool {
    // low is where the next header goes at the low end, high is the lowest header taken from the
    // top, and free is the gap between them. They are static because the fakes are plain
    // functions, so they outlast a test, and each test that allocates has to call reset first.
    static inline uint32_t low = 0, high = 0, free = 0;
    static void reset(uint32_t l, uint32_t h) {
        low = l;
        high = h;
        free = h - l;
    }
    static void alloc(uint8_t*, velkor_context* c) {
        // A request for 16 takes 32 bytes, one for 1 takes the same, and one for 0 still takes 16
        // for the header.
        const uint32_t size = ((gpr(c, reg::a0) + 15) & ~15u) + 16;
        // Comparing with what is free keeps the two ends from crossing; a refused request leaves
        // the pool as it was.
        if (size > free) {
            set_gpr(c, reg::v0, 0);
            return;
        }
        free -= size;
        uint32_t header;
        if (gpr(c, reg::a1) == 0) {
            header = low;
            low += size;
        } else {
            high -= size;
            header = high;
        }
        set_gpr(c, reg::v0, header + 16);
    }
    // Releases the block and every later one of the low end.
    static void release(uint8_t*, velkor_context* c) {
        // This works only for blocks from the low end. Everything from the header up to low is
        // returned at once, so releasing an early block takes the later ones with it.
        const uint32_t header = gpr(c, reg::a0) - 16;
        free += low - header;
        low = header;
        set_gpr(c, reg::v0, free);
    }
};

// The cartridge as the ROM copy routine sees it: word i of the image at ROM 0x00400000 + 4i.
constexpr uint32_t rom_base = 0x00400000;
// Shared by the tests in this file, so a test that uses rom_copy has to fill it first.
std::vector<uint32_t> rom_words;

// The ROM copy where its bytes do not matter. It has no result and ends on a wait for its
// transfer on the queue at 0x8033AF48: a0 and v0 are left as that wait leaves them.
void copy_without_result(uint8_t*, velkor_context* c) {
    // Overwriting both registers makes the callers prove that they keep the block address across
    // the copy: a load that returned whatever v0 held afterwards would give 0.
    set_gpr(c, reg::a0, 0x8033AF48);
    set_gpr(c, reg::v0, 0);
}

void rom_copy(uint8_t* r, velkor_context* c) {
    const uint32_t dest = gpr(c, reg::a0);
    const uint32_t start = gpr(c, reg::a1);
    // a2 is the end address, not a length, and the copy goes in units of 16 bytes: asking for 4
    // bytes still writes 16, so the destination needs that much room. Words past the end of the
    // image are written as 0.
    const uint32_t length = (gpr(c, reg::a2) - start + 15) & ~15u;
    for (uint32_t i = 0; i < length; i += 4) {
        const uint32_t index = (start - rom_base + i) / 4;
        sw(r, dest + i, index < rom_words.size() ? rom_words[index] : 0);
    }
    copy_without_result(r, c);
}

} // namespace

TEST(Group16_117, SegmentedAddressIsBasePlusOffsetInKseg0) {
    // The offset is the low 24 bits: 0x04001234 with base 0x00200000 gives 0x00201234 and then
    // 0x80201234. Bit 31 is set rather than added, otherwise the third case would carry out of the
    // word and lose it.
    struct Case {
        uint32_t segment, base, address, expected;
    } cases[] = {
        {4, 0x00200000, 0x04001234, 0x80201234},
        {7, 0x00000000, 0x07000ABC, 0x80000ABC}, // an empty entry gives the offset alone
        {2, 0x80100000, 0x02FFFFF0, 0x810FFFF0}, // a base with bit 31 set stays so
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(segment_table + 4 * c.segment, {c.base});
        h.args({c.address}).sets({reg::v0}).call(func_80277F50);
        EXPECT_EQ(h.v0(), c.expected) << std::hex << c.address;
    }
}

TEST(Group16_117, RomLoadAsksForTheLengthRoundedTo16AndCopiesOnlyWithABlock) {
    struct Case {
        uint32_t start, end, pool_end, block;
        // The rounding applies only to the request: 0x31 bytes ask for 0x40, while the copy is
        // given the true end address. An empty range still asks for 0 bytes and still copies if it
        // gets a block.
        uint32_t asked;
    } cases[] = {
        {0x1000, 0x1001, 0, 0x80100010, 16},
        {0x1000, 0x1000, 1, 0x80100010, 0},
        {0x2000, 0x2031, 0, 0x80100010, 0x40},
        {0x2000, 0x2031, 1, 0, 0x40}, // the pool is full: nothing is copied
    };
    for (const Case& c : cases) {
        Fake<fn::func_80278120> alloc([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.block); });
        Fake<fn::func_80278504> copy(copy_without_result);
        Harness h;
        h.args({c.start, c.end, c.pool_end}).sets({reg::v0}).call(func_80278610);
        EXPECT_EQ(h.v0(), c.block);
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], c.asked);
        EXPECT_EQ(alloc.calls()[0].a[1], c.pool_end);
        if (c.block == 0) {
            EXPECT_TRUE(copy.calls().empty());
        } else {
            ASSERT_EQ(copy.calls().size(), 1u);
            EXPECT_EQ(copy.calls()[0].a[0], c.block);
            EXPECT_EQ(copy.calls()[0].a[1], c.start);
            EXPECT_EQ(copy.calls()[0].a[2], c.end);
        }
    }
}

TEST(Group16_117, FixedLoadTakesThePoolTopDownToTheDestination) {
    Fake<fn::func_80278120> alloc(MainPool::alloc);
    Fake<fn::func_80324570> zero;
    Fake<fn::func_80322F40_velkor> hook;
    Fake<fn::func_80278504> copy(copy_without_result);
    Fake<fn::func_80324610_velkor> writeback;
    Fake<fn::osInvalDCache_velkor> invalidate;
    Harness h;
    const uint32_t top = 0x80300000, dest = 0x802FEFFF; // room 0x1001, rounded to 0x1010
    MainPool::reset(0x80100000, top);
    // The load reads this word to find out how much lies between the destination and the top. The
    // address passed is 0x802FEFF0, which is 0x1010 below it.
    h.rdram.write_words(pool_top, {top});
    h.args({dest - 15, 0x5000, 0x5800}).sets({reg::v0}).call(func_802786F0);
    const uint32_t room = 0x1010;
    EXPECT_EQ(h.v0(), top - room);
    // The pool takes 0x1010 + 16 bytes off the top, which puts the header at 0x802FEFE0 and the
    // block exactly at the requested address.
    EXPECT_EQ(h.v0(), dest - 15); // the header lies just below the destination
    const auto& log = call_log();
    // Order is part of the check: the block is zeroed before the copy, since zeroing it later
    // would wipe what was loaded. Only 0x800 bytes are copied, so the remaining 0x810 stay zero.
    // The last two calls cover the whole block, not just the copied part.
    const std::vector<std::pair<fn::Id, std::array<uint32_t, 3>>> expected = {
        {fn::func_80278120, {room, 1, 0}},
        {fn::func_80324570, {top - room, room, 0}},
        {fn::func_80322F40_velkor, {0, 0, 0}},
        {fn::func_80278504, {top - room, 0x5000, 0x5800}},
        {fn::func_80324610_velkor, {top - room, room, 0}},
        {fn::osInvalDCache_velkor, {top - room, room, 0}},
    };
    ASSERT_EQ(log.size(), expected.size());
    // One log shared by all the fakes shows the order between different functions, which their
    // separate call lists could not.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[i].callee, expected[i].first) << i;
        if (expected[i].first == fn::func_80322F40_velkor) {
            continue; // takes no arguments
        }
        EXPECT_EQ(log[i].a[0], expected[i].second[0]) << i;
        EXPECT_EQ(log[i].a[1], expected[i].second[1]) << i;
        if (expected[i].first == fn::func_80278504) {
            EXPECT_EQ(log[i].a[2], expected[i].second[2]) << i;
        }
    }
}

TEST(Group16_117, FixedLoadTooCloseToThePoolTopDoesNothing) {
    Fake<fn::func_80278120> alloc;
    Fake<fn::func_80278504> copy;
    Harness h;
    h.rdram.write_words(pool_top, {0x80300000});
    // The data is 0x101 bytes and the room 0x100, so the load gives up before it asks the pool.
    h.args({0x80300000 - 0x100, 0x5000, 0x5101}).sets({reg::v0}).call(func_802786F0);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_TRUE(call_log().empty());
}

TEST(Group16_117, FixedLoadWithRoomButAFullPoolDoesNothingMore) {
    Fake<fn::func_80278120> alloc([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Fake<fn::func_80324570> zero;
    Fake<fn::func_80278504> copy(copy_without_result);
    Harness h;
    h.rdram.write_words(pool_top, {0x80300000});
    // Here the data fills the 0x100 bytes exactly, which is still allowed, so the pool is asked.
    // The load has to stop when that gives 0, or it would zero and copy to address 0.
    h.args({0x80300000 - 0x100, 0x5000, 0x5100}).sets({reg::v0}).call(func_802786F0);
    EXPECT_EQ(h.v0(), 0u);
    ASSERT_EQ(alloc.calls().size(), 1u);
    EXPECT_EQ(alloc.calls()[0].a[0], 0x100u);
    EXPECT_TRUE(zero.calls().empty());
    EXPECT_TRUE(copy.calls().empty());
}

namespace {

constexpr uint32_t free_pool = 0x80200000;
// A free block as its header describes it: the next block's address at +0 and the size at +4. The
// size includes the 8-byte header, so two blocks touch when at + size equals the other's at.
struct Block {
    uint32_t at, size;
    // Lets whole lists be compared with EXPECT_EQ.
    bool operator==(const Block&) const = default;
};

void plant_free_list(Harness& h, const std::vector<Block>& blocks) {
    // The head of the list is the third word of the pool, at +8, and 0 there means an empty list.
    h.rdram.write_words(free_pool, {0x10000, 0, blocks.empty() ? 0 : blocks[0].at});
    for (size_t i = 0; i < blocks.size(); ++i) {
        h.rdram.write_words(blocks[i].at, {i + 1 < blocks.size() ? blocks[i + 1].at : 0, blocks[i].size});
    }
}

std::vector<Block> free_list(Harness& h) {
    std::vector<Block> blocks;
    // The walk ends after 16 blocks, so a list that a faulty release has tied into a loop fails
    // the comparison instead of hanging the test.
    for (uint32_t b = h.rdram.word(free_pool + 8); b != 0 && blocks.size() < 16; b = h.rdram.word(b)) {
        blocks.push_back({b, h.rdram.word(b + 4)});
    }
    return blocks;
}

} // namespace

TEST(Group16_117, ReleaseKeepsTheFreeListInAddressOrderAndMergesNeighbours) {
    constexpr uint32_t a = 0x80201000, b = 0x80202000, c = 0x80203000;
    struct Case {
        const char* what;
        std::vector<Block> before;
        Block released;
        std::vector<Block> after;
    } cases[] = {
        {"into an empty list", {}, {b, 0x40}, {{b, 0x40}}},
        {"before the head, apart", {{b, 0x40}}, {a, 0x40}, {{a, 0x40}, {b, 0x40}}},
        {"before the head, touching it", {{b, 0x40}}, {b - 0x80, 0x80}, {{b - 0x80, 0xC0}}},
        {"between two, touching both", {{a, 0x100}, {a + 0x180, 0x40}}, {a + 0x100, 0x80}, {{a, 0x1C0}}},
        {"between two, touching the lower", {{a, 0x100}, {c, 0x40}}, {a + 0x100, 0x80}, {{a, 0x180}, {c, 0x40}}},
        {"between two, touching the upper", {{a, 0x100}, {c, 0x40}}, {c - 0x80, 0x80}, {{a, 0x100}, {c - 0x80, 0xC0}}},
        {"between two, apart", {{a, 0x100}, {c, 0x40}}, {b, 0x80}, {{a, 0x100}, {b, 0x80}, {c, 0x40}}},
        {"after the last, touching it", {{a, 0x100}, {b, 0x40}}, {b + 0x40, 0x20}, {{a, 0x100}, {b, 0x60}}},
        {"after the last, apart", {{a, 0x100}}, {c, 0x20}, {{a, 0x100}, {c, 0x20}}},
    };
    for (const Case& k : cases) {
        Harness h;
        plant_free_list(h, k.before);
        // The junk link stands for what the block held while in use. The release has to replace
        // it; left in place, it would send the walk to a wrong address.
        h.rdram.write_words(k.released.at, {0xDEADBEEF, k.released.size});
        // The caller passes the address after the header, so the function has to step back 8 bytes
        // to find the size.
        h.args({free_pool, k.released.at + 8}).call(func_80278D74, {{free_pool + 8, 4}, {a, 0x3000}});
        EXPECT_EQ(free_list(h), k.after) << k.what;
    }
}

TEST(Group16_117, ReleaseIntoACircularListEndsAtTheBound) {
    Harness h;
    constexpr uint32_t a = 0x80201000, b = 0x80202000;
    h.rdram.write_words(free_pool, {0x100, 0, a}); // a pool of 0x100 bytes: at most 32 steps
    h.rdram.write_words(a, {b, 0x40});
    h.rdram.write_words(b, {a, 0x40}); // broken: b links back to a
    // The released block lies above both a and b, so the search for its place meets neither a
    // higher block nor an end of the list, and only the step limit stops it.
    h.rdram.write_words(0x80208000, {0, 0x40});
    ::testing::internal::CaptureStderr();
    h.args({free_pool, 0x80208008}).call(func_80278D74, {{a, 8}, {b, 8}, {0x80208000, 8}});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("free list"), std::string::npos);
}

TEST(Group16_117, CountedTableLoadsItsCountThenTheWholeTable) {
    Fake<fn::func_80278120> alloc(MainPool::alloc);
    Fake<fn::func_80278238> release(MainPool::release);
    Fake<fn::func_80278504> copy(rom_copy);
    // Word 0 is the count, word 1 is a slot the loader fills in, and three pairs follow.
    rom_words = {3, 0, 0x11, 0x12, 0x21, 0x22, 0x31, 0x32};
    MainPool::reset(0x80100000, 0x80200000);
    Harness h;
    h.args({rom_base}).sets({reg::v0}).call(func_80278FA0, {{0x80100000, 0x100}});
    // The count is read into a temporary block of 16 bytes, which is released before the table is
    // requested. The table therefore gets the same address, and no hole is left at the low end.
    const uint32_t table = 0x80100010; // the count's block was given back first
    EXPECT_EQ(h.v0(), table);
    ASSERT_EQ(alloc.calls().size(), 2u);
    EXPECT_EQ(alloc.calls()[0].a[0], 16u);
    EXPECT_EQ(alloc.calls()[0].a[1], 0u);
    EXPECT_EQ(alloc.calls()[1].a[0], 32u); // 3 * 8 + 8 rounded to 16
    EXPECT_EQ(alloc.calls()[1].a[1], 0u);
    ASSERT_EQ(release.calls().size(), 1u);
    EXPECT_EQ(release.calls()[0].a[0], table);
    ASSERT_EQ(copy.calls().size(), 2u);
    EXPECT_EQ(copy.calls()[0].a[2], rom_base + 4);
    EXPECT_EQ(copy.calls()[1].a[2], rom_base + 32);
    EXPECT_EQ(h.rdram.word(table), 3u);
    // The word after the count holds 0 in the image and is replaced by the table's ROM address
    // once the copy is done.
    EXPECT_EQ(h.rdram.word(table + 4), rom_base);
    EXPECT_EQ(h.rdram.word(table + 8 + 16), 0x31u);
}

TEST(Group16_117, CountedTableGivesZeroWhenThePoolIsFull) {
    Fake<fn::func_80278238> release(MainPool::release);
    Fake<fn::func_80278504> copy(rom_copy);
    // With 32 bytes the count's block fits exactly, 16 and its header. The table of 100 entries
    // then needs 808 bytes, rounded to 816, plus 16, so the second request is the one refused.
    for (uint32_t room : {0u, 32u}) { // no room for the count, or none for the table
        Fake<fn::func_80278120> alloc(MainPool::alloc);
        rom_words = {100, 0};
        MainPool::reset(0x80100000, 0x80100000 + room);
        Harness h;
        h.args({rom_base}).sets({reg::v0}).call(func_80278FA0, {{0x80100000, 0x20}});
        EXPECT_EQ(h.v0(), 0u) << room;
    }
}
