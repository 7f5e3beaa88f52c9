// Loading instrument banks and sequences.
#include "sound_support.h"

#include <vector>

using namespace gvda;
using namespace sound_test;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Fixed addresses in the simulated memory, spaced so that the tables, the records and the loaded
// data do not overlap. The bank map grows furthest, up to 0x80230482 in the 130-bank case.
constexpr uint32_t bank_table = 0x80230000;
constexpr uint32_t sample_table = 0x80230100;
constexpr uint32_t bank_records = 0x80230200;
constexpr uint32_t map = 0x80230300;
constexpr uint32_t space = 0x80240000;
// Player records are 320 bytes apart, so this is record 1 of the array at 0x80222618; the call
// under test passes the index 1, not this address.
constexpr uint32_t player1 = 0x80222618 + 320;

// Harness with the pointers planted that the loaders follow: the bank, sample and map tables in
// three consecutive words, then the bank records. The halfword at 0x80226B5C is the sequence
// count, so sequences 0 to 3 are valid and 4 is the first one rejected.
struct Driver : Harness {
    Rom rom;
    Driver() {
        rdram.write_words(0x80226B50, {bank_table, sample_table, map});
        rdram.write_words(0x80226B60, {bank_records});
        rdram.plant_table<uint16_t>(0x80226B5C, {4});
    }
    // Both tables have a 4-byte header followed by 8-byte entries, so bank 3 sits at offset 4 + 24
    // = 28 in each.
    void bank_entry(uint32_t b, uint32_t rom_address, uint32_t length, uint32_t sample_rom) {
        rdram.write_words(bank_table + 4 + 8 * b, {rom_address, length});
        rdram.write_words(sample_table + 4 + 8 * b, {sample_rom, 0});
    }
    // Sequence s lists `banks` at map offset `o`.
    void bank_list(uint32_t s, uint16_t o, const std::vector<uint8_t>& banks) {
        rdram.plant_table<uint16_t>(map + 2 * s, {o});
        // The list is stored as a count byte followed by the bank numbers, so it can hold at most
        // 255 banks.
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(banks.size())};
        bytes.insert(bytes.end(), banks.begin(), banks.end());
        rdram.write(map + o, bytes);
    }
};

} // namespace

TEST(Group12_156, LoadOneBank) {
    struct Case {
        uint32_t length, size;
    };
    // Each expected size is the length less 1, rounded up to a multiple of 16: 0x42 gives 0x41 and
    // then 0x50, while 0x41 gives exactly 0x40.
    for (const Case& c : {Case{0x41, 0x40}, Case{0x40, 0x40}, Case{0x42, 0x50}, Case{0x11, 0x10}}) {
        Driver h;
        Fake<fn::func_803173FC> place([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, space); });
        Fake<fn::func_80318040> copy(rom_copy(h.rom));
        // Relocation: offsets become addresses (the bank's address added; 0 stays 0).
        Fake<fn::func_803188F4> fix([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t bank = gpr(ctx, reg::a0);
            // Relocating the first word is enough to show whether the bank record was filled
            // before or after this step.
            if (lw(rdram, bank) != 0) sw(rdram, bank, lw(rdram, bank) + bank);
        });
        h.bank_entry(3, 0x00700000, c.length, 0x00600000);
        h.rom.put_word(0x00700000, 0x11223344);
        h.rom.put_word(0x00700004, 0x55667788);
        h.rom.put_word(0x00700010, 0xCAFEF00D);
        // The ranges cover the data area at its largest size, the 12-byte record of bank 3 at
        // offset 36, and the bank's status byte.
        h.args({3, 2}).sets({reg::v0}).call(func_80318B30, {{space, 0x50}, {bank_records + 36, 12}, {0x802214D3, 1}});
        EXPECT_EQ(h.v0(), space);
        ASSERT_EQ(place.calls().size(), 1u);
        // The request names the bank cache, the rounded size and the caller's second argument; the
        // bank number is the fifth argument and so travels on the stack.
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{0x802210F8, 1, c.size, 2}));
        EXPECT_EQ(place.calls()[0].stack[0], 3u);
        ASSERT_EQ(copy.calls().size(), 2u);
        // The 16-byte header is read on its own first, and the data proper starts right after it.
        // The header's destination is not checked, since it is not part of the data at space.
        EXPECT_EQ(copy.calls()[0].a[0], 0x00700000u);
        EXPECT_EQ(copy.calls()[0].a[2], 16u);
        // The fourth register is compared with itself, so only the first three arguments are
        // checked.
        EXPECT_EQ(copy.calls()[1].a, (std::array<uint32_t, 4>{0x00700010, space, c.size, copy.calls()[1].a[3]}));
        ASSERT_EQ(fix.calls().size(), 1u);
        EXPECT_EQ(fix.calls()[0].a, (std::array<uint32_t, 4>{space, 0x00600000, 0x11223344, 0x55667788}));
        // The record keeps only the low byte of each header word: 0x44 from 0x11223344 and 0x88
        // from 0x55667788.
        EXPECT_EQ(h.rdram.byte(bank_records + 36 + 1), 0x44u);
        EXPECT_EQ(h.rdram.byte(bank_records + 36 + 2), 0x88u);
        EXPECT_EQ(h.rdram.word(bank_records + 36 + 4), space + 4);
        // The sum wraps at 32 bits: 0xCAFEF00D + 0x80240000 = 0x4B22F00D. A record filled too
        // early would hold the bare 0xCAFEF00D.
        EXPECT_EQ(h.rdram.word(bank_records + 36 + 8), 0xCAFEF00Du + space); // read after the relocation
        EXPECT_EQ(h.rdram.byte(0x802214D3), 2u);
    }
    // When no space can be had, the load returns 0 without reading the ROM.
    Driver h;
    Fake<fn::func_803173FC> place([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Fake<fn::func_80318040> copy(rom_copy(h.rom));
    h.args({3, 1}).sets({reg::v0}).call(func_80318B30);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_TRUE(copy.calls().empty());
}

TEST(Group12_156, CountLoadedBanks) {
    Driver h;
    h.bank_list(2, 0x40, {4, 5, 6, 7});
    h.bank_list(1, 0x50, {});
    // Status bytes of banks 4 to 7. Status 2 or 3 leads to a cache lookup and status 1 counts as
    // missing at once, so 4 and 7 are loaded, 5 is missing, and 6 is missing after a failed
    // lookup.
    h.rdram.write(0x802214D0 + 4, {2, 1, 2, 3});
    // Found in the cache: banks 4 and 7.
    Fake<fn::func_8031782C> find([](uint8_t*, velkor_context* ctx) {
        const uint32_t b = gpr(ctx, reg::a2);
        set_gpr(ctx, reg::v0, b == 4 || b == 7 ? 0x80250000 + b : 0);
    });
    constexpr uint32_t loaded = 0x80231000, missing = 0x80231004;
    // Stale counts, so that a function adding to them without clearing them first would fail.
    h.rdram.write_words(loaded, {9, 9});
    h.args({2, loaded, missing}).sets({reg::v0}).call(func_80318FAC, {{loaded, 8}});
    EXPECT_EQ(h.rdram.word(loaded), 2u);
    EXPECT_EQ(h.rdram.word(missing), 2u);
    // The result is the last missing bank in list order, here 6 rather than 5; with an empty list
    // it is 0.
    EXPECT_EQ(h.v0(), 6u);
    // Bank 5 (status 1) is never looked up; the others with kind 2 in the bank cache.
    ASSERT_EQ(find.calls().size(), 3u);
    EXPECT_EQ(find.calls()[0].a, (std::array<uint32_t, 4>{0x802210F8, 2, 4, find.calls()[0].a[3]}));
    EXPECT_EQ(find.calls()[1].a[2], 6u);
    EXPECT_EQ(find.calls()[2].a[2], 7u);
    h.args({1, loaded, missing}).sets({reg::v0}).call(func_80318FAC, {{loaded, 8}});
    EXPECT_EQ(h.rdram.word(loaded), 0u);
    EXPECT_EQ(h.rdram.word(missing), 0u);
    EXPECT_EQ(h.v0(), 0u);
    // The count is an unsigned byte: 130 banks, none loaded.
    h.bank_list(3, 0x100, std::vector<uint8_t>(130, 5));
    // Read as a signed byte, 130 would be -126 and nothing would be counted. Bank 5 still has
    // status 1, so each of its 130 entries is missing.
    h.args({3, loaded, missing}).sets({reg::v0}).call(func_80318FAC, {{loaded, 8}});
    EXPECT_EQ(h.rdram.word(loaded), 0u);
    EXPECT_EQ(h.rdram.word(missing), 130u);
    EXPECT_EQ(h.v0(), 5u);
}

TEST(Group12_156, Preload) {
    struct Case {
        uint32_t sequence, flags;
        uint8_t status;
        uint32_t found;
        bool banks, lookup, load;
    };
    // Flag bit 1 asks for the banks and bit 0 for the sequence. The third row has a cache entry to
    // offer, yet status 1 means it is loaded without a lookup. In the last row 0xFF read as signed
    // would be -1, and the lookup would be skipped.
    const Case cases[] = {
        {3, 3, 2, 0x80250000, true, true, false}, {3, 1, 2, 0, false, true, true},
        {3, 1, 1, 0x80250000, false, false, true}, {3, 2, 2, 0, true, false, false},
        {4, 3, 2, 0, false, false, false}, // the sequence count itself is rejected
        {3, 1, 0xFF, 0, false, true, true}, // the status byte is read unsigned
    };
    for (const Case& c : cases) {
        Driver h;
        uint32_t lock_seen = 0;
        // Records the word at the moment a loader runs. Both loaders share the variable, which
        // works because no row runs both.
        auto note_lock = [&](uint8_t* rdram, velkor_context*) { lock_seen = lw(rdram, 0x80335004); };
        Fake<fn::func_803190F4> banks(note_lock);
        Fake<fn::func_8031782C> find([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.found); });
        Fake<fn::func_80318DC4> load(note_lock);
        h.rdram.write_words(0x80335004, {0x76557364});
        h.rdram.write(0x80221510 + c.sequence, {c.status});
        h.args({c.sequence, c.flags}).call(func_80319220, {{0x80335004, 4}});
        // The word must be back at its starting value after the call, also when the sequence is
        // rejected.
        EXPECT_EQ(h.rdram.word(0x80335004), 0x76557364u);
        ASSERT_EQ(banks.calls().size(), c.banks ? 1u : 0u) << c.flags;
        if (c.banks) {
            EXPECT_EQ(banks.calls()[0].a[0], c.sequence);
            EXPECT_EQ(lock_seen, 0x19710515u);
        }
        ASSERT_EQ(find.calls().size(), c.lookup ? 1u : 0u);
        if (c.lookup) {
            // Sequences have a cache of their own at 0x80220F28, apart from the bank cache at
            // 0x802210F8.
            EXPECT_EQ(find.calls()[0].a, (std::array<uint32_t, 4>{0x80220F28, 2, c.sequence, find.calls()[0].a[3]}));
        }
        ASSERT_EQ(load.calls().size(), c.load ? 1u : 0u);
        if (c.load) {
            EXPECT_EQ(load.calls()[0].a[0], c.sequence);
            EXPECT_EQ(load.calls()[0].a[1], 2u);
            EXPECT_EQ(lock_seen, 0x19710515u);
        }
    }
}

TEST(Group12_156, LoadAndStartOnAPlayer) {
    struct Case {
        uint32_t sequence, async;
        uint32_t banks_result;   // func_803190F4's v0
        uint32_t missing;        // func_80318FAC's missing count
        uint32_t async_bank;     // func_80318C8C's v0
        uint32_t found;          // the cache lookup
        uint8_t player_flags;
        uint32_t loaded;         // v0 of the sequence load
        bool started;
        fn::Id loader;           // expected sequence loader, or fn::count for none
    };
    // Row 2 has the sequence cached but fails on its banks. Row 3 shows that player flag 0x10
    // keeps an uncached sequence from being loaded. Row 8 asks for asynchronous loading with two
    // banks missing, which falls back to the synchronous bank load.
    const Case cases[] = {
        {2, 0, 0x80260000, 0, 0, 0x80270000, 0x00, 0, true, fn::count},
        {2, 0, 0, 0, 0, 0x80270000, 0x00, 0, false, fn::count},
        {2, 0, 0x80260000, 0, 0, 0, 0x10, 0, false, fn::count},
        {2, 0, 0x80260000, 0, 0, 0, 0x00, 0x80280000, true, fn::func_80318DC4},
        {2, 0, 0x80260000, 0, 0, 0, 0x00, 0, false, fn::func_80318DC4},
        {2, 1, 0x80260000, 1, 0x80290000, 0, 0x00, 0x80280000, true, fn::func_80318E70},
        {2, 1, 0x80260000, 1, 0, 0, 0x00, 0x80280000, false, fn::count},
        {2, 1, 0x80260000, 2, 0, 0x80270000, 0x00, 0, true, fn::count},
        {4, 0, 0x80260000, 0, 0, 0x80270000, 0x00, 0, false, fn::count},
    };
    for (const Case& c : cases) {
        Driver h;
        Fake<fn::func_8031BE44> reset;
        Fake<fn::func_803190F4> banks([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.banks_result); });
        // Reports bank 9 as the missing one; this number must reach func_80318C8C and, if that
        // succeeds, byte 6 of the player.
        Fake<fn::func_80318FAC> count([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a1), 3);
            sw(rdram, gpr(ctx, reg::a2), c.missing);
            set_gpr(ctx, reg::v0, 9);
        });
        Fake<fn::func_80318C8C> async_bank([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.async_bank); });
        Fake<fn::func_8031782C> find([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.found); });
        Fake<fn::func_80318DC4> load([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.loaded); });
        Fake<fn::func_80318E70> load_async([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.loaded); });
        Fake<fn::func_8031E2E8> channels;
        // Non-zero leftovers in the fields that a start overwrites, so that each write or clear
        // can be seen.
        h.rdram.write(player1, {c.player_flags, 0, 0, 0, 0, 0x77, 0x66});
        h.rdram.plant_table<uint16_t>(player1 + 0x12, {0x1234});
        h.rdram.write(player1 + 0x84, {0x55});
        h.args({1, c.sequence, c.async}).call(func_80319388, {{player1, 320}});
        const bool known = c.sequence < 4;
        EXPECT_EQ(reset.calls().size(), known ? 1u : 0u);
        if (known) {
            EXPECT_EQ(reset.calls()[0].a[0], player1);
        }
        // Only a single missing bank takes the asynchronous path; any other count goes through
        // func_803190F4, which also gets the address of the player's byte 6.
        const bool sync_banks = known && (c.async == 0 || c.missing != 1);
        ASSERT_EQ(banks.calls().size(), sync_banks ? 1u : 0u) << c.async << " " << c.missing;
        if (sync_banks) {
            EXPECT_EQ(banks.calls()[0].a[0], c.sequence);
            EXPECT_EQ(banks.calls()[0].a[1], player1 + 6);
        }
        if (c.async && known && c.missing == 1) {
            ASSERT_EQ(async_bank.calls().size(), 1u);
            EXPECT_EQ(async_bank.calls()[0].a, (std::array<uint32_t, 4>{9, 2, player1, async_bank.calls()[0].a[3]}));
            // The bank number is stored only when func_80318C8C returns non-zero; otherwise the
            // old 0x66 stays.
            EXPECT_EQ(h.rdram.byte(player1 + 6), c.async_bank ? 9u : 0x66u);
        }
        if (c.loader == fn::func_80318DC4) {
            ASSERT_EQ(load.calls().size(), 1u);
            EXPECT_EQ(load.calls()[0].a[0], c.sequence);
            EXPECT_EQ(load.calls()[0].a[1], 2u);
        } else {
            EXPECT_TRUE(load.calls().empty());
        }
        if (c.loader == fn::func_80318E70) {
            ASSERT_EQ(load_async.calls().size(), 1u);
            EXPECT_EQ(load_async.calls()[0].a, (std::array<uint32_t, 4>{c.sequence, 2, player1, load_async.calls()[0].a[3]}));
        } else {
            EXPECT_TRUE(load_async.calls().empty());
        }
        ASSERT_EQ(channels.calls().size(), c.started ? 1u : 0u);
        if (c.started) {
            // A cached sequence is used as it is; the loader's result counts only after a failed
            // lookup.
            const uint32_t data = c.found ? c.found : c.loaded;
            EXPECT_EQ(channels.calls()[0].a[0], 1u);
            EXPECT_EQ(h.rdram.byte(player1 + 5), c.sequence);
            EXPECT_EQ(h.rdram.byte(player1), c.player_flags | 0x80u);
            EXPECT_EQ(h.rdram.half(player1 + 0x12), 0u);
            EXPECT_EQ(h.rdram.byte(player1 + 0x84), 0u);
            EXPECT_EQ(h.rdram.word(player1 + 0x14), data);
            EXPECT_EQ(h.rdram.word(player1 + 0x6C), data);
        } else {
            // A failed start leaves the flags as they were and writes no data address.
            EXPECT_EQ(h.rdram.byte(player1), c.player_flags);
            EXPECT_EQ(h.rdram.word(player1 + 0x14), 0u);
        }
    }
}
