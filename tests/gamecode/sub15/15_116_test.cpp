// Segment table, two-ended memory pool and display-list buffer allocation.
#include "game_test_kit.h"

#include <random>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Checks the segment table, a pool that hands out blocks from both ends, and an allocator that
// takes display-list space from the top of its buffer. The pool tests plant its free count and
// both ends, call func_80278120, and compare addresses, counts and header links with values worked
// out here. func_80278358 is tested on top of that, with the release routine it calls replaced by
// release_from_below. A pool block is its size rounded up to 16 plus a 16-byte header, and callers
// get the address after the header.
constexpr uint32_t segment_table = 0x8033B400;
constexpr uint32_t dl_head = 0x8033B06C;
constexpr uint32_t dl_top = 0x8033B070;
constexpr uint32_t pool_free = 0x8033B480;
constexpr uint32_t pool_bottom = 0x8033B48C;
constexpr uint32_t pool_top = 0x8033B490;
constexpr uint32_t pool_start = 0x80200000;

// 0x14 bytes from the free count reach past the word at pool_top, so all three pool variables are
// covered.
constexpr gvda::testing::Range pool_globals{pool_free, 0x14};

void plant_pool(Harness& h, uint32_t bytes) {
    h.rdram.write_words(pool_free, {bytes});
    // One write sets both ends, as pool_top is the word after pool_bottom. The free count equals
    // top minus bottom from the start, and each allocation keeps it so.
    h.rdram.write_words(pool_bottom, {pool_start, pool_start + bytes});
}

// The release routine of the pool as its callers know it: frees the given block and every
// later block from below, moving the bottom back to the block's header.
void release_from_below(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t header = gpr(ctx, reg::a0) - 16;
    // Read before the stores, since the freed amount is the old bottom less the header. With a
    // block at 0x80200010 and the bottom at 0x80200060, 0x60 bytes go back to the free count.
    const uint32_t bottom = lw(rdram, pool_bottom);
    sw(rdram, pool_free, lw(rdram, pool_free) + (bottom - header));
    sw(rdram, pool_bottom, header);
}

} // namespace

TEST(Group15_116, SegmentBaseIsStoredPhysical) {
    Harness h;
    // Entry 5 is at offset 20. The top bits of the address are dropped, and the same value is
    // returned and stored.
    h.sets({reg::v0}).args({5, 0x80123456}).call(func_80277EE0, {{segment_table + 20, 4}});
    EXPECT_EQ(h.v0(), 0x00123456u);
    EXPECT_EQ(h.rdram.word(segment_table + 20), 0x00123456u);
}

TEST(Group15_116, SegmentLoadsAreSixteenCommandsInOrder) {
    Harness h;
    constexpr uint32_t buffer = 0x80250000;
    for (uint32_t n = 0; n < 16; ++n) {
        // Each entry gets a different value, so a load from the wrong entry would show.
        h.rdram.write_words(segment_table + 4 * n, {0x00100000 * n + n});
    }
    h.rdram.write_words(dl_head, {buffer});
    h.call(func_80277FF0, {{dl_head, 4}, {buffer, 128}});
    EXPECT_EQ(h.rdram.word(dl_head), buffer + 128);
    EXPECT_EQ(h.rdram.word(buffer), 0xBC000006u);
    // A command takes 8 bytes, and its first word carries the entry's byte offset times 0x100:
    // entry 1 gives 0x0400, entry 15 gives 0x3C00. The second word is the base.
    EXPECT_EQ(h.rdram.word(buffer + 8), 0xBC000406u);
    EXPECT_EQ(h.rdram.word(buffer + 120), 0xBC003C06u);
    EXPECT_EQ(h.rdram.word(buffer + 124), 0x00F0000Fu);
    EXPECT_EQ(h.rdram.word(buffer + 12), 0x00100001u);
}

TEST(Group15_116, PoolEdgeSizes) {
    struct Case {
        uint32_t free;
        uint32_t size;
        uint32_t side;
        bool taken;
    };
    const Case cases[] = {
        {0x100, 0, 0, true},              // header only
        {0x100, 0, 1, true},
        {0x100, 0xF0, 0, true},           // the free count less 16: leaves 0
        {0x100, 0xE1, 1, true},           // rounds to 0xF0
        {0x100, 0xF1, 0, false},          // rounds past the free count
        {0x100, 0xFFFFFFF0, 0, false},    // the rounded size wraps to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Harness h;
        plant_pool(h, c.free);
        // For 0xE1: rounded up to 0xF0, plus 16 for the header, 0x100 in all. For 0xFFFFFFF0 the
        // sum wraps to 0, which a plain comparison with the free count would accept, yet the row
        // expects a refusal.
        const uint32_t s = ((c.size + 15) & ~15u) + 16;
        // The range runs 16 bytes past the pool because links are also written to the header
        // position at its end, as when the first block is taken from the top.
        h.sets({reg::v0}).args({c.size, c.side}).call(func_80278120, {pool_globals, {pool_start, c.free + 16}});
        if (!c.taken) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(h.rdram.word(pool_free), c.free);
            continue;
        }
        EXPECT_EQ(h.rdram.word(pool_free), c.free - s);
        if (c.side == 0) {
            EXPECT_EQ(h.v0(), pool_start + 16);
            EXPECT_EQ(h.rdram.word(pool_bottom), pool_start + s);
        } else {
            EXPECT_EQ(h.v0(), pool_start + c.free - s + 16);
            EXPECT_EQ(h.rdram.word(pool_top), pool_start + c.free - s);
        }
    }
}

// Random allocations from both ends against a model of the pool: addresses, free count and
// the header links.
TEST(Group15_116, PoolAgainstAModel) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(66);
    for (int round = 0; round < 5; ++round) {
        Harness h;
        const uint32_t bytes = 0x1000;
        plant_pool(h, bytes);
        uint32_t free = bytes, bottom = pool_start, top = pool_start + bytes;
        // Data address of the newest block from below; 0 means that the round has none, and the
        // resize is skipped.
        uint32_t last_below = 0;
        for (int step = 0; step < 30; ++step) {
            const uint32_t size = random() % 0x180;
            const uint32_t side = random() % 2;
            h.sets({reg::v0}).args({size, side}).call(func_80278120, {pool_globals, {pool_start, bytes + 16}});
            const uint32_t s = ((size + 15) & ~15u) + 16;
            // A refused request leaves the model as it was, and later, smaller ones may still fit.
            if (s > free) {
                ASSERT_EQ(h.v0(), 0u);
                continue;
            }
            free -= s;
            if (side != 0) {
                const uint32_t previous = top;
                top -= s;
                ASSERT_EQ(h.v0(), top + 16);
                // The newest top block has 0 in its first word and the previous top in its second;
                // the previous header's first word is then pointed back at the new block.
                EXPECT_EQ(h.rdram.word(top), 0u);
                EXPECT_EQ(h.rdram.word(top + 4), previous);
                EXPECT_EQ(h.rdram.word(previous), top);
            } else {
                ASSERT_EQ(h.v0(), bottom + 16);
                EXPECT_EQ(h.rdram.word(bottom + 4), bottom + s);
                // The back link is written ahead, into the place where the next header from below
                // will go.
                EXPECT_EQ(h.rdram.word(bottom + s), bottom);
                last_below = bottom + 16;
                bottom += s;
            }
            ASSERT_EQ(h.rdram.word(pool_free), free);
            ASSERT_EQ(h.rdram.word(pool_bottom), bottom);
            ASSERT_EQ(h.rdram.word(pool_top), top);
        }
        if (last_below != 0) {
            // The last block from below re-sizes in place.
            Fake<fn::func_80278238> release(release_from_below);
            // What is free once the last block is given back, header included. The resize releases
            // first and then allocates again, so the block returns at the same address.
            const uint32_t old_free = free + (bottom - (last_below - 16));
            const uint32_t new_size = random() % 0x40;
            h.sets({reg::v0}).args({last_below, new_size}).call(func_80278358, {pool_globals, {pool_start, bytes + 16}});
            const uint32_t s = ((new_size + 15) & ~15u) + 16;
            ASSERT_EQ(release.calls().size(), 1u);
            EXPECT_EQ(release.calls()[0].a[0], last_below);
            // new_size is below 0x40, so s is at most 0x50. When even that does not fit, no result
            // is checked.
            if (s <= old_free) {
                EXPECT_EQ(h.v0(), last_below);
                EXPECT_EQ(h.rdram.word(pool_free), old_free - s);
                EXPECT_EQ(h.rdram.word(pool_bottom), last_below - 16 + s);
            }
        }
    }
}

TEST(Group15_116, ResizeOfABlockThatIsNotTheLastReturnsZero) {
    Fake<fn::func_80278238> release(release_from_below);
    Harness h;
    plant_pool(h, 0x200);
    h.args({0x20, 0}).call(func_80278120, {pool_globals, {pool_start, 0x210}});
    const uint32_t first = h.v0();
    // Both blocks take 0x30 bytes, so this one starts at 0x80200030 and the bottom moves to
    // 0x80200060. Releasing the first would free this one too, which is why the resize has to
    // refuse before it calls release.
    h.args({0x20, 0}).call(func_80278120, {pool_globals, {pool_start, 0x210}});
    h.sets({reg::v0}).args({first, 0x10}).call(func_80278358);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_TRUE(release.calls().empty());
}

TEST(Group15_116, DisplayListTopAllocation) {
    struct Case {
        uint32_t head;
        uint32_t top;
        uint32_t size;
        uint32_t result;
    };
    // The result is the top less the rounded size, refused when it falls below the head. In the
    // second row 0x80300000 is under 0x80300001. Size 0 returns the top itself.
    const Case cases[] = {
        {0x80300000, 0x80300040, 0x40, 0x80300000}, // exactly the room left
        {0x80300001, 0x80300040, 0x40, 0},          // one byte short
        {0x80300000, 0x80300040, 0x39, 0x80300000}, // rounds up to 0x40
        {0x80300000, 0x80300040, 0, 0x80300040},
        {0x80300000, 0x80300040, 0x41, 0},
        {0x80300000, 0x80300040, 0x70300040, 0}, // 0x10000000 is below the pointer unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Harness h;
        // dl_top is the word after dl_head, so one write sets both.
        h.rdram.write_words(dl_head, {c.head, c.top});
        h.sets({reg::v0}).args({c.size}).call(func_80278F2C, {{dl_top, 4}});
        EXPECT_EQ(h.v0(), c.result);
        // On refusal the top has to stay, or later requests would lose room.
        EXPECT_EQ(h.rdram.word(dl_top), c.result != 0 ? c.result : c.top);
    }
}
