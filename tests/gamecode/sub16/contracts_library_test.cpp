// What the other subsystems' callers expect of the console library routines, the block
// pool release, the sound request queue and the audio records.
#include "game_test_kit.h"

#include <array>
#include <vector>

using namespace gvda;
using gvda::testing::Harness;
using gvda::testing::Range;

// Runs library, pool, sound queue and audio routines one at a time and compares memory and return
// values with what callers expect. Many tests walk through several cases, each on a fresh Harness,
// and several first fill the area with a junk pattern so that a field left unwritten shows up.
// Where a routine takes a block, copies from ROM or stops a sound, a Fake replaces the callee,
// logs its arguments and supplies any result, so it has to exist for as long as the call runs.
TEST(Contracts16, ByteCopyGoesForwardOneByteAtATime) {
    constexpr uint32_t area = 0x80310000;
    struct Row {
        uint32_t to, from, count;
        std::array<uint8_t, 6> after;
    };
    // The second row overlaps: copying forward reads the 1 just written and smears it, giving 1 1
    // 1 1 1 6, while a copy that allows for overlap would give 1 1 2 3 4 6. The third row shows
    // that a count of 0 writes nothing.
    for (const Row& row : {Row{area + 8, area, 4, {1, 2, 3, 4, 0, 0}}, Row{area + 1, area, 4, {1, 1, 1, 1, 1, 6}},
                           Row{area + 8, area, 0, {0, 0, 0, 0, 0, 0}}}) {
        Harness h;
        h.rdram.write(area, {1, 2, 3, 4, 5, 6});
        h.args({row.to, row.from, row.count}).sets({reg::v0}).call(func_803273F0, {{area, 16}});
        EXPECT_EQ(h.v0(), row.to);
        const std::vector<uint8_t> got = h.rdram.read(row.to == area + 1 ? area : area + 8, 6);
        EXPECT_EQ(std::vector<uint8_t>(row.after.begin(), row.after.end()), got) << row.count;
    }
}

TEST(Contracts16, CharacterSearchFindsTheFirstMatchOrTheTerminator) {
    constexpr uint32_t text = 0x80310000;
    struct Row {
        uint32_t character;
        uint32_t found;
    };
    // 0x100 | 'a' matches at once because only the low byte of the argument counts. Searching for
    // 0 finds the terminator itself at text + 4, and 'z' yields 0 although it lies at text + 5,
    // past the end of the string.
    for (const Row& row : {Row{'b', text + 1}, Row{'c', text + 3}, Row{0, text + 4}, Row{0x100 | 'a', text},
                           Row{'z', 0}}) {
        Harness h;
        h.rdram.write(text, {'a', 'b', 'x', 'c', 0, 'z'});
        h.args({text, row.character}).sets({reg::v0}).call(func_80327444);
        EXPECT_EQ(h.v0(), row.found) << row.character;
    }
}

TEST(Contracts16, IdentityMatrix) {
    constexpr uint32_t matrix = 0x80310000;
    Harness h;
    for (uint32_t k = 0; k < 16; ++k) h.rdram.write_f32(matrix + 4 * k, 9.0f);
    h.args({matrix}).call(func_80329550, {{matrix, 64}});
    // The diagonal of a 4x4 matrix is elements 0, 5, 10 and 15. The 9.0 planted before makes a
    // zero that was not written visible too.
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(h.rdram.f32(matrix + 4 * k), k % 5 == 0 ? 1.0f : 0.0f) << k;
}

TEST(Contracts16, SoundRequestIsAppendedAtTheCountAndTheCountGrows) {
    constexpr uint32_t queue = 0x80361498, count = 0x80332F44;
    // 255 is the edge case: the request still goes into the last 8-byte slot, at queue + 0x7F8,
    // and the one-byte count then wraps to 0.
    for (uint8_t before : {uint8_t{0}, uint8_t{5}, uint8_t{255}}) {
        Harness h;
        h.rdram.write(count, {before});
        h.args({0x2418C081, 0x80300054}).call(func_8031EB00, {{count, 1}, {queue, 256 * 8}});
        EXPECT_EQ(h.rdram.word(queue + 8u * before), 0x2418C081u);
        EXPECT_EQ(h.rdram.word(queue + 8u * before + 4), 0x80300054u);
        EXPECT_EQ(h.rdram.byte(count), static_cast<uint8_t>(before + 1));
    }
}

// Pool record {start, next, size}: 0x100 bytes from 0x80320000.
TEST(Contracts16, AudioPoolTakesRoundedZeroedBlocksWhileTheyFit) {
    constexpr uint32_t pool = 0x80310000, start = 0x80320000;
    struct Row {
        uint32_t next, size;
        uint32_t block, next_after;
    };
    // Sizes round up to 16, so 0x21 takes 0x30. With 0x10 bytes left, 0x10 fits exactly, but 0x11
    // rounds to 0x20 and would end at 0x110, past 0x100, so the call returns 0 and leaves next
    // alone. A size of 0 returns the current address without moving it.
    for (const Row& row : {Row{start, 0x21, start, start + 0x30}, Row{start + 0xF0, 0x10, start + 0xF0, start + 0x100},
                           Row{start + 0xF0, 0x11, 0, start + 0xF0}, Row{start, 0, start, start}}) {
        Harness h;
        h.rdram.write_words(pool, {start, row.next, 0x100});
        const std::vector<uint8_t> dirt(0x100, 0xEE);
        h.rdram.write(start, dirt);
        h.args({pool, row.size}).sets({reg::v0}).call(func_80317040, {{pool + 4, 4}, {start, 0x100}});
        EXPECT_EQ(h.v0(), row.block) << std::hex << row.next << " " << row.size;
        EXPECT_EQ(h.rdram.word(pool + 4), row.next_after);
        for (uint32_t at = row.next; at < row.next_after; ++at) EXPECT_EQ(h.rdram.byte(at), 0) << at - start;
        // The first byte behind the block must still hold the junk, so clearing stops at the
        // rounded size. A block that ends with the pool has no junk behind it to check.
        if (row.next_after < start + 0x100) {
            EXPECT_EQ(h.rdram.byte(row.next_after), 0xEE);
        }
    }
}

TEST(Contracts16, SequencePlayerStartsFromItsInitialValues) {
    constexpr uint32_t p = 0x80222618 + 2 * 320;
    Harness h;
    const std::vector<uint8_t> dirt(320, 0xCC);
    h.rdram.write(p, dirt);
    h.args({2}).call(func_8031E2E8, {{p, 320}});
    EXPECT_EQ(h.rdram.byte(p + 0x02), 0);
    EXPECT_EQ(h.rdram.byte(p + 0x03), 0);
    EXPECT_EQ(h.rdram.byte(p + 0x04), 224);
    EXPECT_EQ(h.rdram.half(p + 0x0A), 5760);
    for (uint32_t at = p + 0x0C; at <= p + 0x12; at += 2) EXPECT_EQ(h.rdram.half(at), 0u) << at - p;
    EXPECT_EQ(h.rdram.word(p + 0x88), 0x80333B94u);
    EXPECT_EQ(h.rdram.word(p + 0x8C), 0x80333BA4u);
    EXPECT_EQ(h.rdram.f32(p + 0x18), 1.0f);
    EXPECT_EQ(h.rdram.f32(p + 0x1C), 0.0f);
    EXPECT_EQ(h.rdram.f32(p + 0x20), 0.0f);
    EXPECT_EQ(h.rdram.f32(p + 0x24), 0.5f);
}

// The flag goes in a0 and a1 alike: callers read it from either register.
TEST(Contracts16, MuteBitOfTheThreeSequencePlayers) {
    constexpr uint32_t players = 0x80222618;
    for (uint32_t flag : {1u, 0u}) {
        Harness h;
        // Bit 0x20 starts in the opposite state from the flag, 0x41 against 0x61, so each pass has
        // to change it while bits 0x40 and 0x01 survive.
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write(players + 320 * i, {static_cast<uint8_t>(flag != 0 ? 0x41 : 0x61)});
        h.args({flag, flag}).call(func_803210D4, {{players, 3 * 320}});
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(h.rdram.byte(players + 320 * i), flag != 0 ? 0x61 : 0x41) << i;
        }
    }
}

TEST(Contracts16, FourEmptyListHeadsThatNameTheirBlock) {
    constexpr uint32_t block = 0x80310000;
    Harness h;
    h.args({block}).call(func_8031A264, {{block, 64}});
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t head = block + 16 * i;
        // Both links of an empty list hold the head's own address: head 2 sits at block + 0x20 and
        // names 0x80310020 twice.
        EXPECT_EQ(h.rdram.word(head + 0), head) << i;
        EXPECT_EQ(h.rdram.word(head + 4), head) << i;
        EXPECT_EQ(h.rdram.word(head + 0xC), block) << i;
    }
}

TEST(Contracts16, EnvelopeStartsFromItsPointsAndOutput) {
    constexpr uint32_t env = 0x80310000;
    Harness h;
    const std::vector<uint8_t> dirt(0x20, 0xAB);
    h.rdram.write(env, dirt);
    h.args({env, 0x80320000, 0x80330000}).call(func_8031B58C, {{env, 0x20}});
    EXPECT_EQ(h.rdram.byte(env + 0), 0);
    EXPECT_EQ(h.rdram.byte(env + 1), 0);
    EXPECT_EQ(h.rdram.half(env + 2), 0u);
    EXPECT_EQ(h.rdram.half(env + 0xA), 0u);
    EXPECT_EQ(h.rdram.word(env + 0x10), 0u);
    // The pointers are stored in reverse order: a1 goes to +0x1C and a2 to +0x18.
    EXPECT_EQ(h.rdram.word(env + 0x1C), 0x80320000u);
    EXPECT_EQ(h.rdram.word(env + 0x18), 0x80330000u);
}

// A pool record of 0x1000 bytes with its address-ordered free list at +0x08; blocks carry
// an 8-byte header {next, size} in front of the address handed out.
TEST(Contracts16, ReleasedBlockJoinsTheFreeListInAddressOrderAndMerges) {
    constexpr uint32_t pool = 0x80310000, a = 0x80320000, b = 0x80320100, c = 0x80320200, d = 0x80320300;
    struct Free {
        uint32_t at, size;
    };
    struct Row {
        const char* name;
        std::vector<Free> before;
        Free released;
        std::vector<Free> after;
    };
    // Sizes run from header to header, so two blocks touch when address + size equals the next
    // address. In the fourth row a + 0x100 = b and b + 0x100 = c, and all three become one block
    // of 0x100 + 0x100 + 0x40 = 0x240.
    const Row rows[] = {
        {"into an empty list", {}, {b, 0x40}, {{b, 0x40}}},
        {"before the head, apart", {{c, 0x40}}, {a, 0x40}, {{a, 0x40}, {c, 0x40}}},
        {"before the head, touching", {{b, 0x40}}, {b - 0x40, 0x40}, {{b - 0x40, 0x80}}},
        {"between two, touching both", {{a, 0x100}, {c, 0x40}}, {b, 0x100}, {{a, 0x240}}},
        {"between two, apart", {{a, 0x80}, {d, 0x40}}, {b, 0x80}, {{a, 0x80}, {b, 0x80}, {d, 0x40}}},
        {"after the last, touching", {{a, 0x100}}, {b, 0x40}, {{a, 0x140}}},
    };
    for (const Row& row : rows) {
        Harness h;
        h.rdram.write_words(pool, {0x1000, 0, row.before.empty() ? 0 : row.before[0].at});
        for (size_t k = 0; k < row.before.size(); ++k) {
            h.rdram.write_words(row.before[k].at, {k + 1 < row.before.size() ? row.before[k + 1].at : 0, row.before[k].size});
        }
        // The size of the released block is taken from its own header; 0xDEAD is junk in the next
        // word, which must not be followed as a link. The call passes the address behind this
        // header, hence the + 8.
        h.rdram.write_words(row.released.at, {0xDEAD, row.released.size});
        h.args({pool, row.released.at + 8}).call(func_80278D74, {{pool + 8, 4}, {a - 0x40, 0x400}});
        std::vector<Free> got;
        uint32_t at = h.rdram.word(pool + 8);
        // The guard ends the walk after eight blocks should the links form a ring; the count check
        // then fails and the test does not hang.
        for (int guard = 0; at != 0 && guard < 8; ++guard) {
            got.push_back({at, h.rdram.word(at + 4)});
            at = h.rdram.word(at);
        }
        ASSERT_EQ(got.size(), row.after.size()) << row.name;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].at, row.after[k].at) << row.name << " " << k;
            EXPECT_EQ(got[k].size, row.after[k].size) << row.name << " " << k;
        }
    }
}

namespace {

// The main pool's block taker and the ROM copy as their service entries state them: the
// taker hands out `block` (or 0) and records its request; the copy records its range.
struct PoolLoads {
    // The taker reads this when it is called, through the captured this, so a test can set it
    // after construction, but the object must stay where it was built.
    uint32_t block = 0;
    std::vector<std::array<uint32_t, 2>> takes;
    std::vector<std::array<uint32_t, 3>> copies;
    gvda::testing::Fake<gvda::fn::func_80278120> take{[this](uint8_t*, velkor_context* ctx) {
        takes.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1)});
        set_gpr(ctx, reg::v0, block);
    }};
    gvda::testing::Fake<gvda::fn::func_80278504> copy{[this](uint8_t*, velkor_context* ctx) {
        copies.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
    }};
};

} // namespace

TEST(Contracts16, RomRangeIntoABlockAtEitherEndOfThePool) {
    for (uint32_t block : {0x80150000u, 0u}) {
        for (uint32_t end : {0u, 1u}) {
            PoolLoads pool;
            pool.block = block;
            Harness h;
            h.args({0x00100010, 0x00100035, end}).sets({reg::v0}).call(func_80278610);
            EXPECT_EQ(h.v0(), block);
            ASSERT_EQ(pool.takes.size(), 1u);
            // 0x100035 - 0x100010 = 0x25 bytes round up to a request of 0x30, while the copy keeps
            // the exact ROM end. When the taker returns 0, nothing is copied and the caller gets
            // 0.
            EXPECT_EQ(pool.takes[0], (std::array<uint32_t, 2>{0x30, end}));
            ASSERT_EQ(pool.copies.size(), block != 0 ? 1u : 0u);
            if (block != 0) {
                EXPECT_EQ(pool.copies[0], (std::array<uint32_t, 3>{block, 0x00100010, 0x00100035}));
            }
        }
    }
}

// The high end of the main pool is at 0x80180000; the block is to start at 0x80170000.
TEST(Contracts16, RomRangeAtAFixedPlaceWhenTheRoomAboveItSuffices) {
    struct Row {
        uint32_t rom_end;
        uint32_t granted;
        bool takes;
    };
    // From 0x80170000 up to the high end there are 0x10000 bytes. The first row needs exactly
    // that, the second needs one more and is refused before a block is asked for, and the third
    // would fit but the taker grants nothing.
    for (const Row& row : {Row{0x00210000, 0x80170000, true}, Row{0x00210001, 0, false}, Row{0x00208000, 0, true}}) {
        PoolLoads pool;
        pool.block = row.granted;
        gvda::testing::Fake<fn::func_80324570> zero;
        gvda::testing::Fake<fn::func_80322F40_velkor> prepare;
        gvda::testing::Fake<fn::func_80324610_velkor> write_back;
        gvda::testing::Fake<fn::osInvalDCache_velkor> invalidate;
        Harness h;
        h.rdram.write_words(0x8033B490, {0x80180000});
        h.args({0x80170000, 0x00200000, row.rom_end}).sets({reg::v0}).call(func_802786F0);
        EXPECT_EQ(h.v0(), row.granted) << std::hex << row.rom_end;
        ASSERT_EQ(pool.takes.size(), row.takes ? 1u : 0u);
        if (!row.takes) continue;
        // The request covers the whole room up to the high end, not the size of the ROM range: the
        // third row spans just 0x8000 bytes and still asks for 0x10000.
        EXPECT_EQ(pool.takes[0], (std::array<uint32_t, 2>{0x10000, 1}));
        ASSERT_EQ(zero.calls().size(), row.granted != 0 ? 1u : 0u);
        ASSERT_EQ(pool.copies.size(), row.granted != 0 ? 1u : 0u);
        if (row.granted != 0) {
            EXPECT_EQ(zero.calls()[0].a[0], row.granted);
            EXPECT_EQ(zero.calls()[0].a[1], 0x10000u);
            EXPECT_EQ(pool.copies[0], (std::array<uint32_t, 3>{row.granted, 0x00200000, row.rom_end}));
        }
    }
}

// The table at ROM 0x00300000 has 3 entries: count word, then 8-byte entries from +8.
TEST(Contracts16, RomTableLoadsWholeAtTheLowEndAndNamesItsRomAddress) {
    constexpr uint32_t first = 0x80150000, second = 0x80150010;
    int take = 0;
    std::vector<std::array<uint32_t, 3>> copies;
    gvda::testing::Fake<fn::func_80278120> taker([&](uint8_t*, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::a1), 0u);
        // The first block serves only to read the count and the second is the one returned;
        // distinct addresses show which of them is released.
        set_gpr(ctx, reg::v0, take++ == 0 ? first : second);
    });
    gvda::testing::Fake<fn::func_80278504> copy([&](uint8_t* rdram, velkor_context* ctx) {
        copies.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
        sw(rdram, gpr(ctx, reg::a0), 3); // the count word of the table
    });
    gvda::testing::Fake<fn::func_80278238> release;
    Harness h;
    h.args({0x00300000}).sets({reg::v0}).call(func_80278FA0, {{first, 0x40}, {second, 0x40}});
    EXPECT_EQ(h.v0(), second);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0], (std::array<uint32_t, 3>{first, 0x00300000, 0x00300004}));
    EXPECT_EQ(copies[1], (std::array<uint32_t, 3>{second, 0x00300000, 0x00300000 + 3 * 8 + 8}));
    ASSERT_EQ(release.calls().size(), 1u);
    EXPECT_EQ(release.calls()[0].a[0], first);
    // This word lies inside the range just loaded, so the address has to be stored after the
    // second copy, which would otherwise overwrite it.
    EXPECT_EQ(h.rdram.word(second + 4), 0x00300000u);
}

TEST(Contracts16, SequenceEngineStartsWithEmptyChannelsAndThreeFreshPlayers) {
    constexpr uint32_t players = 0x80222618;
    gvda::testing::Fake<fn::func_8031BF94> layers;
    Harness h;
    const std::vector<uint8_t> dirt(3 * 320, 0xCC);
    h.rdram.write(players, dirt);
    h.call(func_8031E374, {{0x80220000, 0x10000}});
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t p = players + 320 * i;
        // An empty channel slot holds the address of one shared record and not 0; all sixteen
        // words from +0x2C to +0x68 must name it.
        for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(h.rdram.word(p + 0x2C + 4 * k), 0x80225BD8u) << i << " " << k;
        EXPECT_EQ(h.rdram.half(p + 0x0A), 5760) << i;
        EXPECT_EQ(h.rdram.f32(p + 0x18), 1.0f) << i;
    }
}

// Ten banks of 40 entries of 28 bytes from 0x80361FB8; entry 0 heads a bank's list by
// its next index (+0x1B), 0xFF ending it. Bank 3 lists entries 2 and 5.
TEST(Contracts16, SoundsOfAPositionAreStoppedInEveryBank) {
    constexpr uint32_t banks = 0x80361FB8, position = 0x80300054;
    // A bank spans 40 x 28 = 1120 = 0x460 bytes, so entry 2 of bank 3 is at 0x80361FB8 + 0xD20 +
    // 0x38 = 0x80362D10.
    auto entry = [](uint32_t bank, uint32_t index) { return banks + 0x460 * bank + 28 * index; };
    gvda::testing::Fake<fn::func_8031EF6C> stop;
    Harness h;
    // Each list needs its end mark, since an index of 0 would lead back to the head.
    for (uint32_t b = 0; b < 10; ++b) h.rdram.write(entry(b, 0) + 0x1B, {0xFF});
    h.rdram.write(entry(3, 0) + 0x1B, {2});
    h.rdram.write_words(entry(3, 2), {position});
    h.rdram.write_words(entry(3, 2) + 0x14, {0x11});
    h.rdram.write(entry(3, 2) + 0x1B, {5});
    h.rdram.write_words(entry(3, 5), {0x80300100});
    h.rdram.write_words(entry(3, 5) + 0x14, {0x22});
    h.rdram.write(entry(3, 5) + 0x1B, {0xFF});
    h.args({position}).call(func_80321584, {{banks, 10 * 0x460}});
    ASSERT_EQ(stop.calls().size(), 1u);
    // The stop routine gets bank and index, not an address. Entry 2 has the wanted position and
    // loses its word at +0x14; entry 5, in the same list with another position, keeps its 0x22.
    EXPECT_EQ(stop.calls()[0].a[0], 3u);
    EXPECT_EQ(stop.calls()[0].a[1], 2u);
    EXPECT_EQ(h.rdram.word(entry(3, 2) + 0x14), 0u);
    EXPECT_EQ(h.rdram.word(entry(3, 5) + 0x14), 0x22u);
}
