// Sound driver initialisation.
#include "sound_support.h"

using namespace gvda;
using namespace sound_test;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t heap = 0x801CE000;

struct Init : Harness {
    Rom rom;
    Fake<fn::func_80318040> copy{rom_copy(rom)};
    Fake<fn::func_80317040> alloc{pool_alloc};
    Fake<fn::func_80317128> split{split_heap};
    Fake<fn::osCreateMesgQueue_velkor> queue;
    uint32_t lock_during_config = 0xDEAD;
    Fake<fn::func_80317948> config{[this](uint8_t* rdram, velkor_context*) { lock_during_config = lw(rdram, 0x80335004); }};
    Fake<fn::func_8031E374> players;

    Init(int32_t heap_size = 0x20000, uint32_t first_pool = 0x10000) {
        rdram.write_words(0x80334FFC, {static_cast<uint32_t>(heap_size), first_pool, 0x76557364});
        rom.put_table(0x7B0860, {{0x10, 0x100}, {0x20, 0x200}, {0x30, 0x300}, {0x40, 0x400}, {0x50, 0x500}});
        rom.put_table(0x57B720, {{0x1000, 0x11}, {0x2000, 0x22}, {0x3000, 0x33}});
        rom.put_table(0x593560, {{0x4000, 0}, {0x5000, 0}});
        for (uint32_t k = 0; k < 256; ++k) rom.put(0x7CC620 + k, {static_cast<uint8_t>(k ^ 0x5A)});
    }
    void run() { call(func_8031950C, {{0x801CE000, 0x60000}, {0x80220DA0, 3045 * 8}, {0x80335004, 4}}); }
};

} // namespace

TEST(Group12_155, SetsUpTheDriver) {
    Init h;
    h.rdram.write_words(0x80220DA0, {0xFFFFFFFF});
    h.rdram.write_words(0x80226CC4, {0xFFFFFFFF, 0xEEEEEEEE});
    h.rdram.write_words(0x80226B80, {9, 9, 9, 9});
    h.rdram.write_words(0x80226938, {9});
    h.run();
    EXPECT_EQ(h.rdram.word(0x80226B84), 0u);
    EXPECT_EQ(h.rdram.word(0x80226938), 0u);
    EXPECT_EQ(h.lock_during_config, 0u);
    EXPECT_EQ(h.rdram.word(0x80335004), 0x76557364u);
    EXPECT_EQ(h.rdram.word(0x80220DA0), 0u);
    EXPECT_EQ(h.rdram.word(0x80226CC4), 0u);           // the last cleared doubleword
    EXPECT_EQ(h.rdram.word(0x80226CC8), 0xEEEEEEEEu);  // the first one after it
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(h.rdram.half(0x80226C4C + 2 * k), 160u);
    EXPECT_EQ(h.rdram.half(0x80226C52), 0u); // three halfwords only; the next stays cleared
    // Queues.
    ASSERT_EQ(h.queue.calls().size(), 2u);
    EXPECT_EQ(h.queue.calls()[0].a, (std::array<uint32_t, 4>{0x80226300, 0x80226318, 1, h.queue.calls()[0].a[3]}));
    EXPECT_EQ(h.queue.calls()[1].a, (std::array<uint32_t, 4>{0x80225CE8, 0x80225D00, 64, h.queue.calls()[1].a[3]}));
    ASSERT_EQ(h.split.calls().size(), 1u);
    EXPECT_EQ(h.split.calls()[0].a[0], 0x10000u);
    ASSERT_EQ(h.config.calls().size(), 1u);
    EXPECT_EQ(h.config.calls()[0].a[0], 0x803332A0u);
    // Allocations from the first pool, in order: three sample buffers, the sequence table
    // (5 entries: 2 x 16 + 16), the bank records and table, the sample table, the map.
    const std::vector<uint32_t> sizes = {2560, 2560, 2560, 48, 36, 32, 32, 256};
    ASSERT_EQ(h.alloc.calls().size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(h.alloc.calls()[i].a[0], 0x80220EB8u);
        EXPECT_EQ(h.alloc.calls()[i].a[1], sizes[i]) << i;
    }
    EXPECT_EQ(h.rdram.word(0x80226C40), heap);
    EXPECT_EQ(h.rdram.word(0x80226C44), heap + 2560);
    EXPECT_EQ(h.rdram.word(0x80226C48), heap + 5120);
    const uint32_t seq = h.rdram.word(0x80226B4C);
    EXPECT_EQ(seq, heap + 7680);
    EXPECT_EQ(h.rdram.half(0x80226B5C), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(h.rdram.word(seq + 4 + 8 * i), 0x7B0860 + 0x10 * (i + 1));
        EXPECT_EQ(h.rdram.word(seq + 8 + 8 * i), 0x100 * (i + 1));
    }
    EXPECT_EQ(h.rdram.word(0x80226B60), seq + 48);
    const uint32_t banks = h.rdram.word(0x80226B50);
    EXPECT_EQ(banks, seq + 48 + 48);
    EXPECT_EQ(h.rdram.word(banks + 4 + 16), 0x57B720u + 0x3000);
    const uint32_t samples = h.rdram.word(0x80226B54);
    EXPECT_EQ(h.rdram.word(samples + 4 + 8), 0x593560u + 0x5000);
    const uint32_t map = h.rdram.word(0x80226B58);
    EXPECT_EQ(h.rdram.byte(map + 0x33), 0x33 ^ 0x5A);
    EXPECT_EQ(h.rdram.byte(map + 0xFF), 0xFF ^ 0x5A);
    EXPECT_EQ(h.players.calls().size(), 1u);
    // The three table heads went through a stack buffer first.
    EXPECT_EQ(h.copy.calls()[0].a[0], 0x7B0860u);
    EXPECT_EQ(h.copy.calls()[0].a[2], 16u);
    EXPECT_EQ(h.copy.calls()[1].a[1], seq);
    EXPECT_EQ(h.copy.calls()[1].a[2], 48u);
}

TEST(Group12_155, SequenceTableSizeByParity) {
    for (uint32_t count : {4u, 7u}) {
        Init h;
        std::vector<std::pair<uint32_t, uint32_t>> entries(count, {0, 0});
        h.rom.put_table(0x7B0860, entries);
        h.run();
        EXPECT_EQ(h.alloc.calls()[3].a[1], count % 2 ? 8 * count + 8 : 8 * count + 16) << count;
    }
}

TEST(Group12_155, HeapAndSmallArrayClearing) {
    struct Case {
        int32_t heap_size;
        uint32_t cleared;
    };
    for (const Case& c : {Case{21, 16}, Case{7, 0}, Case{8, 8}, Case{-16, 0}}) {
        Init h(c.heap_size, 0);
        // The zero-sized first pool cannot serve the sample buffers: the set-up stops there.
        for (uint32_t k = 0; k < 32; ++k) h.rdram.write(heap + k, {0xAB});
        h.run();
        for (uint32_t k = 0; k < 32; ++k) {
            EXPECT_EQ(h.rdram.byte(heap + k), k < c.cleared ? 0u : 0xABu) << c.heap_size << " " << k;
        }
    }
    // The two small arrays reach past the cleared driver memory (which ends at 0x80226CC8)
    // from 28 words and 24 halfwords on: words end at 0x80226C58 + 4n, halfwords at 0x80226C98 + 2n.
    struct Small {
        int8_t n;
        uint32_t cleared_to;
    };
    for (const Small& c : {Small{30, 0x80226CD4}, Small{29, 0x80226CD2}, Small{-1, 0x80226CC8}, Small{0, 0x80226CC8}}) {
        Init h;
        h.rdram.write(0x80334FF8, {static_cast<uint8_t>(c.n)});
        for (uint32_t a = 0x80226CC8; a < 0x80226CD8; ++a) h.rdram.write(a, {0xCD});
        h.call(func_8031950C, {{0x801CE000, 0x60000}, {0x80220DA0, 3045 * 8 + 16}, {0x80335004, 4}});
        for (uint32_t a = 0x80226CC8; a < 0x80226CD8; ++a) {
            EXPECT_EQ(h.rdram.byte(a), a < c.cleared_to ? 0u : 0xCDu) << int(c.n) << " " << std::hex << a;
        }
    }
}

TEST(Group12_155, AFailedAllocationStopsTheSetUpWithTheLockClosed) {
    Init h(0x20000, 7700); // three sample buffers fit, the sequence table does not
    h.run();
    EXPECT_EQ(h.rdram.word(0x80335004), 0u);
    EXPECT_EQ(h.alloc.calls().size(), 4u);
    EXPECT_EQ(h.rdram.word(0x80226B4C), 0u);
    EXPECT_TRUE(h.players.calls().empty());
    EXPECT_EQ(h.copy.calls().size(), 1u); // only the head was read
}

TEST(Group12_155, EachSampleBufferIsClearedAsItsOwn1280Halfwords) {
    // No heap clearing (size below 8); the first pool holds exactly the three buffers, so the
    // set-up stops at the sequence table and the byte after the third buffer is never allocated.
    Init h(4, 3 * 2560);
    h.rdram.write_words(heap, {0x11111111});
    h.rdram.write_words(heap + 3 * 2560 - 4, {0x22222222, 0x33333333});
    h.run();
    EXPECT_EQ(h.rdram.word(heap), 0u);
    EXPECT_EQ(h.rdram.word(heap + 3 * 2560 - 4), 0u);
    EXPECT_EQ(h.rdram.word(heap + 3 * 2560), 0x33333333u);
    EXPECT_EQ(h.rdram.word(0x80335004), 0u);
}
