// Main memory pool and its sub-pools.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <random>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The five consecutive words are the pool's whole state. The two heads grow towards each other,
// and right_head - left_head equals the free count plus 16, because the left head's own empty
// header lies in that gap. With nothing free the heads are exactly 16 bytes apart.
constexpr uint32_t pool_free = 0x8033B480;
constexpr uint32_t inner_start = 0x8033B484;
constexpr uint32_t inner_end = 0x8033B488;
constexpr uint32_t left_head = 0x8033B48C;
constexpr uint32_t right_head = 0x8033B490;
constexpr Range pool_globals{0x8033B480, 20};

// The block taker of the main pool as its service entry states it: a0 bytes rounded up
// to 16 plus a 16-byte header, from side a1; v0 = memory after the header, or 0.
void take_block(uint8_t* rdram, velkor_context* ctx) {
    // A request of 1 costs 16 + 16 = 32 bytes, 40 costs 48 + 16 = 64, and 0 still costs the
    // 16-byte header.
    const uint32_t size = ((gpr(ctx, reg::a0) + 15) & ~15u) + 16;
    const uint32_t free_bytes = lw(rdram, pool_free);
    // The check comes before any write, so a refused request leaves the heads, links and free
    // count as they were.
    if (free_bytes < size) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sw(rdram, pool_free, free_bytes - size);
    if (gpr(ctx, reg::a1) == 0) {
        // On the left the head is an empty header already in place. It becomes the new block's
        // header, and a fresh empty one is written size bytes higher. Word 0 links to the lower
        // neighbour and word 4 to the higher one, so 0 in word 4 ends the left chain.
        const uint32_t old_head = lw(rdram, left_head);
        const uint32_t new_head = old_head + size;
        sw(rdram, left_head, new_head);
        sw(rdram, old_head + 4, new_head);
        sw(rdram, new_head + 0, old_head);
        sw(rdram, new_head + 4, 0);
        set_gpr(ctx, reg::v0, old_head + 16);
    } else {
        // On the right the block's header is made at the new, lower head, so the returned memory
        // follows new_head, not old_head. Here 0 in word 0 ends the chain.
        const uint32_t old_head = lw(rdram, right_head);
        const uint32_t new_head = old_head - size;
        sw(rdram, right_head, new_head);
        sw(rdram, old_head + 0, new_head);
        sw(rdram, new_head + 4, old_head);
        sw(rdram, new_head + 0, 0);
        set_gpr(ctx, reg::v0, new_head + 16);
    }
}

// The re-sizer of the newest left block as its service entry states it.
void resize_block(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t pointer = gpr(ctx, reg::a0);
    const uint32_t size = gpr(ctx, reg::a1);
    // Word 4 of a left block's header is the address of the next header. It equals left_head only
    // when no later left block follows, so older blocks are refused before anything changes.
    if (lw(rdram, pointer - 16 + 4) != lw(rdram, left_head)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, pointer);
    // Freeing and taking again acts as a resize because the free puts left_head back at pointer -
    // 16 and the take then returns that address + 16, the old pointer. The contents stay where
    // they are and are never copied.
    func_80278238(rdram, ctx);
    set_gpr(ctx, reg::a0, size);
    set_gpr(ctx, reg::a1, 0);
    take_block(rdram, ctx);
}

void setup(Harness& h, uint32_t low, uint32_t high) {
    h.args({low, high}).call(func_80278074, {pool_globals, {low, high - low}});
}

uint32_t take(Harness& h, uint32_t bytes, uint32_t side) {
    set_gpr(h.ctx.get(), reg::a0, bytes);
    set_gpr(h.ctx.get(), reg::a1, side);
    take_block(h.rdram.data(), h.ctx.get());
    return h.v0();
}

} // namespace

TEST(Group12_113, SetUpAlignsBothEndsAndClearsTheEndHeaders) {
    Harness h;
    h.rdram.write_words(0x80001010, {1, 2});
    h.rdram.write_words(0x80001FF0, {3, 4});
    // 0x80001003 rounds up to 0x80001010 and 0x80002009 down to 0x80002000. A 16-byte header at
    // each end leaves 0x80001020 to 0x80001FF0, which is 0xFD0 bytes.
    setup(h, 0x80001003, 0x80002009);
    EXPECT_EQ(h.rdram.word(inner_start), 0x80001020u);
    EXPECT_EQ(h.rdram.word(inner_end), 0x80001FF0u);
    EXPECT_EQ(h.rdram.word(pool_free), 0xFD0u);
    EXPECT_EQ(h.rdram.word(left_head), 0x80001010u);
    EXPECT_EQ(h.rdram.word(right_head), 0x80001FF0u);
    for (uint32_t a : {0x80001010u, 0x80001014u, 0x80001FF0u, 0x80001FF4u}) {
        EXPECT_EQ(h.rdram.word(a), 0u) << std::hex << a;
    }
}

TEST(Group12_113, FreeingTheFirstLeftBlockReleasesAllLaterLeftBlocksOnly) {
    Harness h;
    setup(h, 0x80100000, 0x80110000);
    const uint32_t total = h.rdram.word(pool_free);
    const uint32_t first = take(h, 1, 0); // 32 bytes
    take(h, 0, 0);                        // 16 bytes
    take(h, 40, 0);                       // 64 bytes
    take(h, 100, 1);                      // 128 bytes on the right
    ASSERT_EQ(h.rdram.word(pool_free), total - 32 - 16 - 64 - 128);
    const uint32_t right = h.rdram.word(right_head);

    h.args({first}).sets({reg::v0}).call(func_80278238, {pool_globals, {0x80100000, 0x10000}});
    // One call returns all three left blocks, 32 + 16 + 64 bytes, so only the 128 on the right
    // stay taken. The new free count is also the return value.
    EXPECT_EQ(h.v0(), total - 128);
    EXPECT_EQ(h.rdram.word(pool_free), total - 128);
    EXPECT_EQ(h.rdram.word(left_head), first - 16);
    EXPECT_EQ(h.rdram.word(first - 16 + 4), 0u);
    EXPECT_EQ(h.rdram.word(right_head), right);
}

TEST(Group12_113, ARequestOfExactlyTheFreeCountSucceedsAndOneMoreFails) {
    Harness h;
    setup(h, 0x80100000, 0x80100100); // 0xE0 free
    // This is the smallest request that fails: 0xD1 rounds to 0xE0 and needs 0xF0 with its header,
    // 16 more than is free.
    EXPECT_EQ(take(h, 0xD1, 0), 0u);  // rounds to 0xE0 + 16
    EXPECT_EQ(h.rdram.word(pool_free), 0xE0u);
    EXPECT_NE(take(h, 0xD0, 0), 0u);  // 0xD0 + 16 = 0xE0
    EXPECT_EQ(h.rdram.word(pool_free), 0u);
}

// Random takes and frees on both sides against a model of the two stacks.
TEST(Group12_113, FreeingMatchesAModelOfTwoStacks) {
    Harness h;
    constexpr uint32_t low = 0x80100000, high = 0x80104000;
    setup(h, low, high);
    const uint32_t start = low + 16, end = high - 16;
    std::vector<uint32_t> sizes[2]; // rounded sizes, oldest first
    auto used = [&](int side) {
        uint32_t sum = 0;
        for (uint32_t s : sizes[side]) sum += s;
        return sum;
    };
    // The C++ standard fixes the sequence of mt19937 for a given seed, so with plain % a reported
    // step number can be reproduced with any library.
    std::mt19937 random(12113);
    for (int step = 0; step < 300; ++step) {
        const int side = static_cast<int>(random() % 2);
        const uint32_t free_model = (end - start) - used(0) - used(1);
        // Two draws in three are takes. An empty side forces a take as well, which keeps the
        // modulo by the block count below from dividing by zero.
        if (random() % 3 != 0 || sizes[side].empty()) {
            const uint32_t bytes = random() % 600;
            const uint32_t rounded = ((bytes + 15) & ~15u) + 16;
            const uint32_t got = take(h, bytes, static_cast<uint32_t>(side));
            if (rounded > free_model) {
                EXPECT_EQ(got, 0u);
                continue;
            }
            const uint32_t expected = side == 0 ? start - 16 + used(0) + 16 : end - used(1) - rounded + 16;
            ASSERT_EQ(got, expected) << "step " << step;
            sizes[side].push_back(rounded);
        } else {
            const size_t index = random() % sizes[side].size();
            uint32_t offset = 0;
            for (size_t i = 0; i < index; ++i) offset += sizes[side][i];
            uint32_t pointer;
            if (side == 0) {
                pointer = start - 16 + offset + 16;
            } else {
                // Right blocks lie downwards from end, so the block's own size is subtracted too.
                // With sizes {32, 64} and index 1 the header is at end - 96 and the pointer at end
                // - 80.
                pointer = end - offset - sizes[side][index] + 16;
            }
            sizes[side].resize(index);
            set_gpr(h.ctx.get(), reg::a0, pointer);
            func_80278238(h.rdram.data(), h.ctx.get());
            ASSERT_EQ(h.v0(), (end - start) - used(0) - used(1)) << "step " << step;
        }
        ASSERT_EQ(h.rdram.word(pool_free), (end - start) - used(0) - used(1));
        ASSERT_EQ(h.rdram.word(left_head), start - 16 + used(0));
        ASSERT_EQ(h.rdram.word(right_head), end - used(1));
        ASSERT_EQ(h.rdram.word(h.rdram.word(left_head) + 4), 0u);
        ASSERT_EQ(h.rdram.word(h.rdram.word(right_head)), 0u);
    }
}

TEST(Group12_113, ABrokenLinkEndsTheFreeingWalkAtItsBound) {
    Harness h;
    setup(h, 0x80100000, 0x80100400);
    const uint32_t first = take(h, 16, 0);
    const uint32_t second = take(h, 16, 0);
    // The headers of the two blocks now point at each other, so a walk that stopped only at a 0
    // link would never return. The head must still end at the freed block's header.
    h.rdram.write_words(second - 16 + 4, {first - 16}); // the newest header points back
    h.args({first}).call(func_80278238, {pool_globals, {0x80100000, 0x400}});
    EXPECT_EQ(h.rdram.word(left_head), first - 16);
}

TEST(Group12_113, BumpPoolRoundsItsCapacityAndFillsItsHeader) {
    Fake<fn::func_80278120> taker(take_block);
    Harness h;
    setup(h, 0x80100000, 0x80110000);
    const uint32_t before = h.rdram.word(pool_free);
    h.rdram.write_words(0x80100010, {0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC, 0xDDDDDDDD}); // stale header words
    h.args({10, 0}).sets({reg::v0}).call(func_80278A14, {pool_globals, {0x80100000, 0x10000}});
    ASSERT_EQ(taker.calls().size(), 1u);
    // Capacity 10 rounds up to 12, and the 16-byte pool header makes 28. The main pool rounds that
    // to 32 and adds its own header, hence the drop of 48.
    EXPECT_EQ(taker.calls()[0].a[0], 28u);
    EXPECT_EQ(taker.calls()[0].a[1], 0u);
    EXPECT_EQ(before - h.rdram.word(pool_free), 48u);
    const uint32_t header = h.v0();
    EXPECT_EQ(header, 0x80100010u);
    EXPECT_EQ(h.rdram.word(header + 0), 12u);
    EXPECT_EQ(h.rdram.word(header + 4), 0u);
    EXPECT_EQ(h.rdram.word(header + 8), header + 16);
    EXPECT_EQ(h.rdram.word(header + 12), header + 16);
}

TEST(Group12_113, PoolCreatorsPassAFailureOnWithoutWriting) {
    Fake<fn::func_80278120> taker([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Harness h;
    // One fake serves both creators, so calls()[1] belongs to the second: 0x100 + 16 = 0x110, with
    // the side passed on.
    for (velkor_func_t* creator : {func_80278A14, func_80278B98}) {
        h.args({0x100, 1}).sets({reg::v0}).call(creator);
        EXPECT_EQ(h.v0(), 0u);
    }
    ASSERT_EQ(taker.calls().size(), 2u);
    EXPECT_EQ(taker.calls()[1].a[0], 0x110u);
    EXPECT_EQ(taker.calls()[1].a[1], 1u);
}

TEST(Group12_113, BumpPoolResizeKeepsItsContentsOnlyWhenNewest) {
    Fake<fn::func_80278120> taker(take_block);
    Fake<fn::func_80278358> resizer(resize_block);
    Harness h;
    setup(h, 0x80100000, 0x80110000);
    const Range all{0x80100000, 0x10000};
    h.args({10, 0}).call(func_80278A14, {pool_globals, all});
    const uint32_t older = h.v0();
    h.args({20, 0}).call(func_80278A14, {pool_globals, all});
    const uint32_t newer = h.v0();
    h.rdram.write_words(newer + 4, {8});

    const std::vector<uint8_t> before = h.rdram.bytes();
    h.args({older, 100}).sets({reg::v0}).call(func_80278B28, {pool_globals, all});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.bytes(), before);

    h.args({newer, 33}).sets({reg::v0}).call(func_80278B28, {pool_globals, all});
    EXPECT_EQ(h.v0(), newer);
    ASSERT_EQ(resizer.calls().size(), 2u);
    EXPECT_EQ(resizer.calls()[1].a[0], newer);
    // 33 rounds to 36, plus 16 is 52. The main pool turns that into 64 + 16 = 80, the distance
    // from the block's header to the new head.
    EXPECT_EQ(resizer.calls()[1].a[1], 52u);
    EXPECT_EQ(h.rdram.word(newer + 0), 36u);
    EXPECT_EQ(h.rdram.word(newer + 4), 8u);
    EXPECT_EQ(h.rdram.word(newer + 8), newer + 16);
    EXPECT_EQ(h.rdram.word(left_head), newer - 16 + 80);
}

TEST(Group12_113, BlockPoolIsOneFreeBlockOfItsCapacity) {
    Fake<fn::func_80278120> taker(take_block);
    Harness h;
    setup(h, 0x80100000, 0x80110000);
    // 0x3FFE rounds to 0x4000. The pool header and the main pool's block header add 16 each, so
    // 0x4020 bytes come off the top end at 0x8010FFF0, and the memory starts 16 above the new
    // head.
    const uint32_t expected = 0x8010FFF0u - 0x4020u + 16;
    h.rdram.write_words(expected + 16, {0xDEADBEEF, 0xDEADBEEF}); // stale memory under the new pool
    h.args({0x3FFE, 1}).sets({reg::v0}).call(func_80278B98, {pool_globals, {0x80100000, 0x10000}});
    ASSERT_EQ(taker.calls().size(), 1u);
    EXPECT_EQ(taker.calls()[0].a[0], 0x4010u);
    const uint32_t header = h.v0();
    EXPECT_EQ(header, expected);
    EXPECT_EQ(h.rdram.word(header + 0), 0x4000u);
    EXPECT_EQ(h.rdram.word(header + 4), header + 16);
    EXPECT_EQ(h.rdram.word(header + 8), header + 16);
    // The free block begins right after the pool header, with a null link in word 0 and its size
    // in word 4. The stale words planted there prove that both are written.
    EXPECT_EQ(h.rdram.word(header + 16), 0u);
    EXPECT_EQ(h.rdram.word(header + 20), 0x4000u);
}

TEST(Group12_113, BaseAddressEntryBecomesACachedAddress) {
    Harness h;
    // Entry 7 of a word table is 28 bytes in. The result is the entry with the top bit set, which
    // on the N64 is the cached, directly mapped segment.
    h.rdram.write_words(0x8033B400 + 4 * 7, {0x00123450});
    h.args({7}).sets({reg::v0}).call(func_80277F20);
    EXPECT_EQ(h.v0(), 0x80123450u);
}
