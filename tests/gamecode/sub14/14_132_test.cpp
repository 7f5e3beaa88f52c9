// Segment addresses, the main memory pool and ROM loading.
#include "game_test_kit.h"

#include <map>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// One word per segment holding its physical base, so segment 7 is at +28.
constexpr uint32_t segment_table = 0x8033B400;
constexpr uint32_t pool_free = 0x8033B480;
constexpr uint32_t pool_bottom = 0x8033B48C;
constexpr uint32_t pool_top = 0x8033B490;
// Holds the address of the newest saved state; the last word of each record links to the one
// before.
constexpr uint32_t state_stack = 0x8032DD70;

// The main pool as its allocator and free describe it: blocks of ((n + 15) & ~15) + 16
// bytes from either end, data 16 bytes past the header; freeing releases the block and
// every later one of its end.
struct MainPool {
    // The bounds give a pool of 0x100000 bytes; free space, bottom and top must be planted
    // together for the model to be consistent.
    uint32_t low = 0x80100000, high = 0x80200000;
    std::vector<uint32_t> bottom_blocks, top_blocks;

    void plant(Harness& h) const {
        h.rdram.write_words(pool_free, {high - low});
        h.rdram.write_words(pool_bottom, {low});
        h.rdram.write_words(pool_top, {high});
    }
    // Stands in for the allocator by working on the pool words in emulated memory and keeping
    // nothing itself. Code under test and assertions thus see the same state, and a test can
    // shrink the pool by overwriting pool_free.
    static void alloc(uint8_t* r, velkor_context* c) {
        // A request of 0x1001 bytes becomes 0x1010 and, with its header, 0x1020.
        const uint32_t size = ((gpr(c, reg::a0) + 15) & ~15u) + 16;
        const uint32_t free = lw(r, pool_free);
        // A block that uses up exactly the remaining space still fits; a refusal gives 0 and
        // leaves the pool words alone.
        if (size > free) {
            set_gpr(c, reg::v0, 0);
            return;
        }
        sw(r, pool_free, free - size);
        uint32_t header;
        // At the bottom the header sits at the old boundary, at the top it sits at the new one,
        // because top blocks grow downwards. Either way the data follow 16 bytes later.
        if (gpr(c, reg::a1) == 0) {
            header = lw(r, pool_bottom);
            sw(r, pool_bottom, header + size);
        } else {
            header = lw(r, pool_top) - size;
            sw(r, pool_top, header);
        }
        set_gpr(c, reg::v0, header + 16);
    }
};

} // namespace

TEST(Group14_132, SegmentedAddressMasksTheTopBits) {
    Harness h;
    // The result is the physical address less this base, with the segment number in the top byte:
    // 0x00123456 - 0x00123000 = 0x456, then 0x07000000 is added.
    h.rdram.write_words(segment_table + 4 * 7, {0x00123000});
    for (uint32_t address : {0x80123456u, 0xA0123456u, 0x00123456u}) {
        h.args({7, address}).sets({reg::v0}).call(func_80277FA8);
        EXPECT_EQ(h.v0(), 0x07000456u) << std::hex << address;
    }
}

TEST(Group14_132, LargestRequestIsTheFreeSpaceLessAHeader) {
    Harness h;
    // One 16-byte header is taken off: 0x1000 - 16 = 0xFF0.
    h.rdram.write_words(pool_free, {0x1000});
    h.sets({reg::v0}).call(func_802783C8);
    EXPECT_EQ(h.v0(), 0xFF0u);
}

TEST(Group14_132, PushThenPopRestoresThePool) {
    Fake<fn::func_80278120> alloc(MainPool::alloc);
    Harness h;
    MainPool pool;
    pool.plant(h);
    h.rdram.write_words(state_stack, {0x80123450});
    // The top boundary is missing from the ranges, since a record taken from the bottom end does
    // not move it.
    h.sets({reg::v0}).call(func_802783E8, {{pool_free, 4}, {pool_bottom, 4}, {state_stack, 4}, {0x80100010, 16}});
    // The record takes 16 + 16 bytes of the bottom end and saves the state before it.
    EXPECT_EQ(h.v0(), 0x100000u - 32);
    const uint32_t record = 0x80100010;
    EXPECT_EQ(h.rdram.word(state_stack), record);
    // These are the values from before the record was allocated, so the push must read them before
    // it calls the allocator; otherwise a pop would leave the record's own 32 bytes taken.
    EXPECT_EQ(h.rdram.word(record), 0x100000u);
    EXPECT_EQ(h.rdram.word(record + 4), 0x80100000u);
    EXPECT_EQ(h.rdram.word(record + 8), 0x80200000u);
    EXPECT_EQ(h.rdram.word(record + 12), 0x80123450u);
    ASSERT_EQ(alloc.calls().size(), 1u);
    EXPECT_EQ(alloc.calls()[0].a[0], 16u);
    EXPECT_EQ(alloc.calls()[0].a[1], 0u);

    // Allocations after the push are dropped by the pop.
    h.rdram.write_words(pool_free, {0x1000});
    h.rdram.write_words(pool_bottom, {0x80150000});
    h.rdram.write_words(pool_top, {0x80190000});
    h.sets({reg::v0}).call(func_80278498, {{pool_free, 4}, {pool_bottom, 4}, {pool_top, 4}, {state_stack, 4}});
    EXPECT_EQ(h.v0(), 0x100000u);
    EXPECT_EQ(h.rdram.word(pool_free), 0x100000u);
    EXPECT_EQ(h.rdram.word(pool_bottom), 0x80100000u);
    EXPECT_EQ(h.rdram.word(pool_top), 0x80200000u);
    EXPECT_EQ(h.rdram.word(state_stack), 0x80123450u);
}

TEST(Group14_132, PushWithoutRoomSavesNothing) {
    Fake<fn::func_80278120> alloc(MainPool::alloc);
    Harness h;
    // The record needs 16 + 16 = 32 bytes and 16 are free, so the allocator gives 0. The result is
    // still the free space, and the link to the older record stays.
    h.rdram.write_words(pool_free, {16});
    h.rdram.write_words(state_stack, {0x80123450});
    h.sets({reg::v0}).call(func_802783E8);
    EXPECT_EQ(h.v0(), 16u);
    EXPECT_EQ(h.rdram.word(state_stack), 0x80123450u);
}

TEST(Group14_132, FirstFitTakesOrSplitsTheFirstBlockLargeEnough) {
    // Pool record at R: capacity, -, first free block. Free blocks: A -> B (0x40 bytes) -> C (0x100).
    constexpr uint32_t R = 0x80300000, A = 0x80300100, B = 0x80300200, C = 0x80300300;
    // A free block begins with two words, the next block and its size with the 8-byte header
    // included. The data start right after them.
    struct Case {
        const char* name;
        uint32_t a_size, request;
        uint32_t want;              // data address, 0 for none
        uint32_t link, want_link;   // the link that pointed at the taken block, and what it holds after
        uint32_t want_size;         // size in the taken block's header
        uint32_t rest_next, rest_size; // header of the split-off free block (0, 0: no split)
    };
    // The need is the request rounded up to 4, plus 8. For 0x10 that is 0x18: a block of 0x20 has
    // 8 to spare, no more than a bare header, and is given whole; a block of 0x21 has 9 to spare
    // and is split. With a request of 0 the rest starts at A + 8, the very address returned. The
    // last case needs 0x108 and the largest block has 0x100.
    const Case cases[] = {
        {"exact fit", 0x20, 0x18, A + 8, R + 8, B, 0x20, 0, 0},
        {"zero bytes take a bare header", 0x20, 0, A + 8, R + 8, A + 8, 8, B, 0x18},
        {"eight spare bytes take the whole block", 0x20, 0x10, A + 8, R + 8, B, 0x20, 0, 0},
        {"nine spare bytes split", 0x21, 0x10, A + 8, R + 8, A + 0x18, 0x18, B, 9},
        {"rounded up to 4", 0x20, 0x11, A + 8, R + 8, B, 0x20, 0, 0},
        {"second block taken whole", 0x20, 0x30, B + 8, A, C, 0x40, 0, 0},
        {"third block split", 0x20, 0x40, C + 8, B, C + 0x48, 0x48, 0, 0xB8},
        {"none large enough", 0x20, 0x100, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.rdram.write_words(R, {0x400, 0, A});
        h.rdram.write_words(A, {B, c.a_size});
        h.rdram.write_words(B, {C, 0x40});
        h.rdram.write_words(C, {0, 0x100});
        h.args({R, c.request}).sets({reg::v0}).call(func_80278C58, {{R + 8, 4}, {A, 0x200}, {C, 0x50}});
        EXPECT_EQ(h.v0(), c.want);
        // Without a block there is no link or header to look at.
        if (c.want == 0) {
            continue;
        }
        const uint32_t block = c.want - 8;
        // A block taken whole drops out of the list, so the link holds its successor; after a
        // split the link holds the rest.
        EXPECT_EQ(h.rdram.word(c.link), c.want_link);
        EXPECT_EQ(h.rdram.word(block + 4), c.want_size);
        if (c.rest_size != 0) {
            // In the split cases `want_link` is the address of the rest, whose header must carry
            // on the old next pointer and the remaining size.
            EXPECT_EQ(h.rdram.word(c.want_link), c.rest_next);
            EXPECT_EQ(h.rdram.word(c.want_link + 4), c.rest_size);
        }
    }
}

TEST(Group14_132, FirstFitOnACyclicFreeListEndsAtItsBound) {
    constexpr uint32_t R = 0x80300000, A = 0x80300100;
    Harness h;
    h.rdram.write_words(R, {0x400, 0, A});
    // A is its own successor and at 0x10 bytes too small for the 0x48 needed, so neither the end
    // of the list nor a fit can stop the search.
    h.rdram.write_words(A, {A, 0x10});
    h.args({R, 0x40}).sets({reg::v0}).call(func_80278C58);
    EXPECT_EQ(h.v0(), 0u);
}

TEST(Group14_132, RawLoadBindsTheSegmentOnlyWhenLoaded) {
    for (uint32_t loaded : {0x80150000u, 0u}) {
        Fake<fn::func_80278610> load([&](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, loaded); });
        // The fake returns the address without its top bits, 0x00150000 for 0x80150000, so a
        // routine that let this value through as its own result would be caught.
        Fake<fn::func_80277EE0> bind([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, gpr(c, reg::a1) & 0x1FFFFFFF); });
        Harness h;
        h.args({0x0E, 0x00200000, 0x00201234, 1}).sets({reg::v0}).call(func_8027868C);
        EXPECT_EQ(h.v0(), loaded); // the address, not the segment table's masked value
        ASSERT_EQ(load.calls().size(), 1u);
        EXPECT_EQ(load.calls()[0].a[0], 0x00200000u);
        EXPECT_EQ(load.calls()[0].a[1], 0x00201234u);
        EXPECT_EQ(load.calls()[0].a[2], 1u);
        ASSERT_EQ(bind.calls().size(), loaded ? 1u : 0u);
        if (loaded) {
            EXPECT_EQ(bind.calls()[0].a[0], 0x0Eu);
            EXPECT_EQ(bind.calls()[0].a[1], loaded);
        }
    }
}

namespace {

// Fakes of the compressed-load services over the MainPool model; the unpacked size is planted
// at +4 of the compressed data by the ROM copy.
struct CompressedLoad {
    uint32_t unpacked_size;
    Fake<fn::func_80278120> alloc{MainPool::alloc};
    // The loader learns the unpacked size from the data it has just copied, so the copy must come
    // before the second allocation. The body captures `this`, so the struct has to stay where it
    // was built while the fake is in use.
    Fake<fn::func_80278504> copy{[this](uint8_t* r, velkor_context* c) { sw(r, gpr(c, reg::a0) + 4, unpacked_size); }};
    Fake<fn::func_8027F4E0> unpack;
    Fake<fn::func_80277EE0> bind;
    Fake<fn::func_80278238> release;
    explicit CompressedLoad(uint32_t size) : unpacked_size(size) {}
};

} // namespace

TEST(Group14_132, CompressedLoadIntoThePool) {
    struct Case {
        const char* name;
        uint32_t free;
        uint32_t unpacked_size;
        uint32_t want;
        size_t allocations, unpacks;
    };
    // ROM range of 0x1001 bytes: 0x1010 rounded, the top block header at 0x80200000 - 0x1020.
    const Case cases[] = {
        {"both fit", 0x100000, 0x3000, 0x80100010, 2, 1},
        {"unpacked data do not fit", 0x2000, 0x3000, 0, 2, 0},
        {"compressed data do not fit", 0x1000, 0x3000, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompressedLoad fakes(c.unpacked_size);
        Harness h;
        MainPool pool;
        pool.plant(h);
        h.rdram.write_words(pool_free, {c.free});
        h.args({0x07, 0x00300000, 0x00301001}).sets({reg::v0}).call(func_802787D8, {{pool_free, 0x14}, {0x801FE000, 0x2000}});
        EXPECT_EQ(h.v0(), c.want);
        ASSERT_EQ(fakes.alloc.calls().size(), c.allocations);
        EXPECT_EQ(fakes.alloc.calls()[0].a[0], 0x1010u);
        // The compressed data go to the top end and the unpacked data to the bottom. Since a free
        // also releases later blocks of the same end, the temporary buffer can be dropped without
        // touching the result.
        EXPECT_EQ(fakes.alloc.calls()[0].a[1], 1u);
        const uint32_t buffer = 0x80200000 - 0x1020 + 16;
        if (c.allocations == 2) {
            // The fourth register is compared with itself, which leaves it unchecked while the
            // first three are fixed.
            EXPECT_EQ(fakes.copy.calls()[0].a, (std::array<uint32_t, 4>{buffer, 0x00300000, 0x00301001,
                                                                         fakes.copy.calls()[0].a[3]}));
            EXPECT_EQ(fakes.alloc.calls()[1].a[0], c.unpacked_size);
            EXPECT_EQ(fakes.alloc.calls()[1].a[1], 0u);
        }
        ASSERT_EQ(fakes.unpack.calls().size(), c.unpacks);
        EXPECT_EQ(fakes.bind.calls().size(), c.unpacks);
        EXPECT_EQ(fakes.release.calls().size(), c.unpacks);
        if (c.unpacks) {
            EXPECT_EQ(fakes.unpack.calls()[0].a[0], buffer);
            EXPECT_EQ(fakes.unpack.calls()[0].a[1], c.want);
            EXPECT_EQ(fakes.bind.calls()[0].a[0], 7u);
            EXPECT_EQ(fakes.bind.calls()[0].a[1], c.want);
            EXPECT_EQ(fakes.release.calls()[0].a[0], buffer);
        }
    }
}

TEST(Group14_132, CompressedLoadToTheFixedBuffer) {
    // The range is 0x100 bytes and needs 0x110 with its header, so 0x100 free bytes are just too
    // few.
    for (uint32_t free : {0x100000u, 0x100u}) {
        CompressedLoad fakes(0x3000);
        Harness h;
        MainPool pool;
        pool.plant(h);
        h.rdram.write_words(pool_free, {free});
        h.args({0x0A, 0x00300000, 0x00300100}).sets({reg::v0}).call(func_802788B4, {{pool_free, 0x14}, {0x801FE000, 0x2000}});
        // The buffer's address is returned even when nothing was loaded, so this result does not
        // tell a caller whether the load took place.
        EXPECT_EQ(h.v0(), 0x801C1000u);
        EXPECT_EQ(fakes.alloc.calls().size(), 1u); // nothing is taken for the unpacked data
        const size_t done = free > 0x100 ? 1 : 0;
        ASSERT_EQ(fakes.unpack.calls().size(), done);
        EXPECT_EQ(fakes.bind.calls().size(), done);
        EXPECT_EQ(fakes.release.calls().size(), done);
        if (done) {
            EXPECT_EQ(fakes.unpack.calls()[0].a[1], 0x801C1000u);
            EXPECT_EQ(fakes.bind.calls()[0].a[0], 0x0Au);
            EXPECT_EQ(fakes.bind.calls()[0].a[1], 0x801C1000u);
        }
    }
}

TEST(Group14_132, LoadedTableRecord) {
    constexpr uint32_t record = 0x80300000;
    // A ROM address of 0 skips the load and keeps the record's first word, while the other two
    // words are set in both cases.
    for (uint32_t rom : {0x00400000u, 0u}) {
        Fake<fn::func_80278FA0> load([](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, 0x80150010); });
        Harness h;
        h.rdram.write_words(record, {0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC});
        h.args({record, rom, 0x1234}).call(func_80279028, {{record, 12}});
        EXPECT_EQ(h.rdram.word(record), rom ? 0x80150010u : 0xAAAAAAAAu);
        EXPECT_EQ(h.rdram.word(record + 4), 0u);
        EXPECT_EQ(h.rdram.word(record + 8), 0x1234u);
        ASSERT_EQ(load.calls().size(), rom ? 1u : 0u);
        if (rom) {
            EXPECT_EQ(load.calls()[0].a[0], rom);
        }
    }
}
