// Sound ROM transfers and the sample buffer cache.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t table = 0x80226338;
constexpr uint32_t ring1 = 0x80226948, ring2 = 0x80226A48;
constexpr uint32_t hint = 0x80310003;

uint32_t entry(uint32_t i) { return table + 16 * i; }
uint32_t buffer_of(uint32_t i) { return 0x80270000 + 0x100 * i; }

// Four entries of 0x80 bytes: 0 and 1 in the first group, 2 and 3 in the second; every entry on
// its group's ring, in order.
void plant_cache(Harness& h) {
    h.rdram.write_words(0x8022693C, {2});
    h.rdram.write_words(0x80226938, {4});
    for (uint32_t i = 0; i < 4; ++i) {
        h.rdram.write_words(entry(i), {buffer_of(i), 0xFFFFFFF0, 0x00000080, (i < 2 ? i : i - 2) << 16});
    }
    h.rdram.write(ring1, {0, 1});
    h.rdram.write(ring2, {2, 3});
    h.rdram.write(0x80226B48, {0, 0, 2, 2}); // read 1, read 2, write 1, write 2
    h.rdram.write_words(0x80226B84, {0});
}

uint8_t age_of(Harness& h, uint32_t i) { return h.rdram.byte(entry(i) + 0xE); }

struct Dma {
    uint32_t request, rom, to, count;
};

// osPiStartDma as it behaves: copies from the test's ROM (byte k = k & 0xFF) and posts.
struct RomReads {
    std::vector<Dma> seen;
    Fake<fn::osInvalDCache_velkor> invalidate;
    Fake<fn::osPiStartDma_velkor> dma{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t rom = gpr(ctx, reg::a3), to = stack_arg(rdram, ctx, 0), count = stack_arg(rdram, ctx, 1);
        for (uint32_t k = 0; k < count; ++k) {
            sb(rdram, to + k, static_cast<uint8_t>(rom + k));
        }
        seen.push_back({gpr(ctx, reg::a0), rom, to, count});
        set_gpr(ctx, reg::v0, 0);
    }};
};

uint32_t fetch(Harness& h, uint32_t rom, uint32_t count, uint32_t first_use) {
    h.sets({reg::v0}).args({rom, count, first_use, hint}).call(func_80318300, {{table, 64}, {0x80226948, 0x204},
                                                                            {0x80226B84, 4}, {hint, 1}, {0x80270000, 0x400}});
    return h.v0();
}

} // namespace

TEST(Group15_184, BlockingTransfer) {
    RomReads rom;
    Fake<fn::osRecvMesg_velkor> wait;
    Harness h;
    call_log().clear();
    h.args({0x00123450, 0x80280000, 0x40}).call(func_80318040, {{0x80280000, 0x40}});
    ASSERT_EQ(call_log().size(), 3u);
    EXPECT_EQ(call_log()[0].callee, fn::osInvalDCache_velkor);
    EXPECT_EQ(call_log()[0].a[0], 0x80280000u);
    EXPECT_EQ(call_log()[0].a[1], 0x40u);
    const auto& start = call_log()[1];
    EXPECT_EQ(start.a, (std::array<uint32_t, 4>{0x80226320, 1, 0, 0x00123450}));
    EXPECT_EQ(start.stack_words<3>(), (std::array<uint32_t, 3>{0x80280000, 0x40, 0x80226300}));
    EXPECT_EQ(call_log()[2].callee, fn::osRecvMesg_velkor);
    EXPECT_EQ(call_log()[2].a[0], 0x80226300u);
    EXPECT_EQ(call_log()[2].a[1], 0u);
    EXPECT_EQ(call_log()[2].a[2], 1u);
    EXPECT_EQ(h.rdram.byte(0x80280001), 0x51u);
}

TEST(Group15_184, ChunkedTransferStep) {
    constexpr uint32_t words = 0x80300000; // ROM, RDRAM, remaining
    struct Case {
        uint32_t remaining, n;
    };
    for (const Case c : {Case{5000, 4096}, Case{4096, 4096}, Case{904, 904}, Case{0, 0}}) {
        SCOPED_TRACE(c.remaining);
        RomReads rom;
        Harness h;
        h.rdram.write_words(words, {0x00200000, 0x80290000, c.remaining});
        h.args({words, words + 4, words + 8, 0x80300100}).stack_args({0x8030011C})
            .call(func_80318130, {{words, 12}, {0x80290000, 0x1000}});
        ASSERT_EQ(rom.dma.calls().size(), 1u);
        EXPECT_EQ(rom.dma.calls()[0].a, (std::array<uint32_t, 4>{0x8030011C, 0, 0, 0x00200000}));
        EXPECT_EQ(rom.dma.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{0x80290000, c.n, 0x80300100}));
        ASSERT_EQ(rom.invalidate.calls().size(), 1u);
        EXPECT_EQ(rom.invalidate.calls()[0].a[0], 0x80290000u);
        EXPECT_EQ(rom.invalidate.calls()[0].a[1], c.n);
        EXPECT_EQ(h.rdram.word(words), 0x00200000u + c.n);
        EXPECT_EQ(h.rdram.word(words + 4), 0x80290000u + c.n);
        EXPECT_EQ(h.rdram.word(words + 8), c.remaining - c.n);
    }
}

TEST(Group15_184, AgeingReturnsEntriesToTheirRings) {
    Harness h;
    plant_cache(h);
    h.rdram.write(0x80226B4A, {0xFF, 7}); // write counters: the first wraps
    h.rdram.write(entry(0) + 0xE, {1});
    h.rdram.write(entry(1) + 0xE, {3});
    h.rdram.write(entry(2) + 0xE, {0});
    h.rdram.write(entry(3) + 0xE, {1});
    h.rdram.write_words(0x80226940, {5});
    h.call(func_803181EC, {{table, 64}, {0x80226948, 0x204}, {0x80226940, 4}});
    EXPECT_EQ(age_of(h, 0), 0u);
    EXPECT_EQ(h.rdram.byte(ring1 + 0xFF), 0u);
    EXPECT_EQ(h.rdram.byte(entry(0) + 0xD), 0xFFu);
    EXPECT_EQ(h.rdram.byte(0x80226B4A), 0u);
    EXPECT_EQ(age_of(h, 1), 2u);
    EXPECT_EQ(age_of(h, 2), 0u);
    EXPECT_EQ(h.rdram.byte(entry(2) + 0xD), 0u); // already on its ring: skipped
    EXPECT_EQ(age_of(h, 3), 0u);
    EXPECT_EQ(h.rdram.byte(ring2 + 7), 3u);
    EXPECT_EQ(h.rdram.byte(entry(3) + 0xD), 7u);
    EXPECT_EQ(h.rdram.byte(0x80226B4B), 8u);
    EXPECT_EQ(h.rdram.word(0x80226940), 0u);
}

// The cache serves a range from the buffer that holds it and fetches again once the buffer
// went to another range.
TEST(Group15_184, ReusesABufferAndRefetchesAfterEviction) {
    RomReads rom;
    Harness h;
    plant_cache(h);
    h.rdram.write(hint, {0xFF});

    // A miss: the first ring's next entry (0) is filled from the aligned address.
    EXPECT_EQ(fetch(h, 0x1003, 0x20, 0), buffer_of(0) + 3);
    ASSERT_EQ(rom.seen.size(), 1u);
    EXPECT_EQ(rom.seen[0].request, 0x80225E00u);
    EXPECT_EQ(rom.seen[0].rom, 0x1000u);
    EXPECT_EQ(rom.seen[0].to, buffer_of(0));
    EXPECT_EQ(rom.seen[0].count, 0x80u);
    EXPECT_EQ(rom.dma.calls()[0].stack_words<3>()[2], 0x80225CE8u);
    EXPECT_EQ(h.rdram.byte(hint), 0u);
    EXPECT_EQ(age_of(h, 0), 2u);
    EXPECT_EQ(h.rdram.word(entry(0) + 4), 0x1000u);
    EXPECT_EQ(h.rdram.half(entry(0) + 8), 0x80u);
    EXPECT_EQ(h.rdram.byte(buffer_of(0) + 3), 0x03u);

    // The same range again through the hint: no transfer.
    EXPECT_EQ(fetch(h, 0x1003, 0x20, 0), buffer_of(0) + 3);
    EXPECT_EQ(fetch(h, 0x1060, 0x20, 0), buffer_of(0) + 0x60); // the last 0x20 bytes
    EXPECT_EQ(rom.seen.size(), 1u);
    // Past the end of the held bytes: a miss, fetched at its own address into entry 1.
    EXPECT_EQ(fetch(h, 0x1061, 0x20, 0), buffer_of(1) + 1);
    ASSERT_EQ(rom.seen.size(), 2u);
    EXPECT_EQ(rom.seen[1].rom, 0x1060u);
    EXPECT_EQ(rom.seen[1].request, 0x80225E00u + 20);

    // Two frames of ageing put both entries back on the first ring (entry 0 first).
    h.call(func_803181EC, {{table, 64}, {0x80226948, 0x204}, {0x80226940, 4}});
    h.call(func_803181EC, {{table, 64}, {0x80226948, 0x204}, {0x80226940, 4}});
    EXPECT_EQ(age_of(h, 0), 0u);
    EXPECT_EQ(h.rdram.byte(ring1 + 2), 0u);
    EXPECT_EQ(h.rdram.byte(ring1 + 3), 1u);
    // Still held: a hit through the hint takes entry 1 off the ring; entry 0, at the ring's read
    // place, moves into entry 1's place.
    h.rdram.write(hint, {1});
    EXPECT_EQ(fetch(h, 0x1070, 0x10, 0), buffer_of(1) + 0x10);
    EXPECT_EQ(rom.seen.size(), 2u);
    EXPECT_EQ(age_of(h, 1), 2u);
    EXPECT_EQ(h.rdram.byte(0x80226B48), 3u);
    EXPECT_EQ(h.rdram.byte(ring1 + 3), 0u);
    EXPECT_EQ(h.rdram.byte(entry(0) + 0xD), 3u);

    // The next miss takes entry 0 from the ring: the first range is evicted.
    EXPECT_EQ(fetch(h, 0x5000, 0x10, 0), buffer_of(0));
    EXPECT_EQ(h.rdram.word(entry(0) + 4), 0x5000u);
    EXPECT_EQ(rom.seen.size(), 3u);
    h.call(func_803181EC, {{table, 64}, {0x80226948, 0x204}, {0x80226940, 4}});
    h.call(func_803181EC, {{table, 64}, {0x80226948, 0x204}, {0x80226940, 4}});
    // The first range again: fetched anew.
    h.rdram.write(hint, {0});
    EXPECT_EQ(fetch(h, 0x1003, 0x20, 0), buffer_of(0) + 3);
    ASSERT_EQ(rom.seen.size(), 4u);
    EXPECT_EQ(rom.seen.back().rom, 0x1000u);
    EXPECT_EQ(rom.seen.back().to, buffer_of(0));
    EXPECT_EQ(h.rdram.byte(buffer_of(0) + 3), 0x03u);
}

// The held length less the count is compared signed: a count one past the buffer is a miss.
TEST(Group15_184, ACountPastTheBufferIsAMiss) {
    RomReads rom;
    Harness h;
    plant_cache(h);
    h.rdram.write_words(entry(0) + 4, {0x1000});
    h.rdram.write(hint, {0});
    EXPECT_EQ(fetch(h, 0x1000, 0x81, 0), buffer_of(0));
    ASSERT_EQ(rom.seen.size(), 1u);
    EXPECT_EQ(rom.seen[0].rom, 0x1000u);
}

TEST(Group15_184, SecondGroupHits) {
    RomReads rom;
    Harness h;
    plant_cache(h);
    h.rdram.write_words(entry(3) + 4, {0x2000});
    h.rdram.write(0x80226B49, {1}); // second ring: read 1 (entry 3), write 2
    h.rdram.write(hint, {0xFF});
    EXPECT_EQ(fetch(h, 0x2040, 0x40, 1), buffer_of(3) + 0x40);
    EXPECT_TRUE(rom.seen.empty());
    EXPECT_EQ(age_of(h, 3), 60u);
    EXPECT_EQ(h.rdram.byte(hint), 3u);
    EXPECT_EQ(h.rdram.byte(0x80226B49), 2u); // taken off the ring
    // Held again, not on the ring: only the countdown is refreshed.
    h.rdram.write(entry(3) + 0xE, {5});
    EXPECT_EQ(fetch(h, 0x2000, 0x80, 0), buffer_of(3));
    EXPECT_EQ(age_of(h, 3), 60u);
    EXPECT_EQ(h.rdram.byte(0x80226B49), 2u);
    // A first-use miss takes the second ring while it is not empty, else the first.
    h.rdram.write(0x80226B49, {0});
    EXPECT_EQ(fetch(h, 0x9000, 0x10, 1), buffer_of(2));
    EXPECT_EQ(fetch(h, 0xA000, 0x10, 1), buffer_of(3));
    h.rdram.write(0x80226B49, {2});
    EXPECT_EQ(fetch(h, 0xB000, 0x10, 1), buffer_of(0));
    EXPECT_EQ(h.rdram.byte(0x80226B48), 1u);
    EXPECT_EQ(rom.seen.size(), 3u);
    EXPECT_EQ(h.rdram.word(0x80226B84), 3u);
}

TEST(Group15_184, LoaderGuard) {
    for (const uint32_t async : {0u, 1u}) {
        uint32_t guard_during = 0;
        Fake<fn::func_80319388> load([&](uint8_t* rdram, velkor_context*) { guard_during = lw(rdram, 0x80335004); });
        Harness h;
        h.rdram.write_words(0x80335004, {0x11111111});
        h.args({2, 0x25, async}).call(func_80319328, {{0x80335004, 4}});
        ASSERT_EQ(load.calls().size(), 1u);
        EXPECT_EQ(load.calls()[0].a[0], 2u);
        EXPECT_EQ(load.calls()[0].a[1], 0x25u);
        EXPECT_EQ(load.calls()[0].a[2], async);
        EXPECT_EQ(guard_during, async ? 0x11111111u : 0x19710515u);
        EXPECT_EQ(h.rdram.word(0x80335004), async ? 0x11111111u : 0x76557364u);
    }
}
