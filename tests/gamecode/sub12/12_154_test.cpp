// Audio memory pools and loaded-data caches.
#include "game_test_kit.h"
#include "sound_support.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using sound_test::pool_alloc;

namespace {

// Drives the pool and cache routines on emulated memory whose state is written in first and read
// back afterwards. A cache record pairs a counted list of persistent entries with a temporary area
// filled from its low and high ends. Kind 1 uses the persistent list, kind 0 the temporary area,
// and kind 2 tries the list before the area. Tests place entries, set their status bytes by hand,
// then check the returned addresses, the side word and which numbers were forgotten.
constexpr uint32_t seq_cache = 0x80220F28;
constexpr uint32_t bank_cache = 0x802210F8;
constexpr uint32_t seq_status = 0x80221510;
constexpr uint32_t bank_status = 0x802214D0;
constexpr uint32_t heap = 0x80100000;
constexpr uint32_t temp_heap = 0x80110000;
constexpr uint32_t temp_size = 0x1000;

// Record layout: entry count at 0, persistent pool at 4, 12-byte entries from 0x14, temporary area
// from 0x194. The constructor leaves both parts empty.
struct Cache : Harness {
    uint32_t at;
    explicit Cache(uint32_t cache, uint32_t persistent_size = 0x100) : at(cache) {
        rdram.write_words(at + 4, {heap, heap, persistent_size, 0});
        // Eleven words: side, a four-word pool, then address, size and number for the low and high
        // entries. Number 0xFFFFFFFF marks an entry as empty, and an empty high entry points at
        // the end of the area.
        rdram.write_words(at + 0x194, {0, temp_heap, temp_heap, temp_size, 0, temp_heap, 0, 0xFFFFFFFF,
                                       temp_heap + temp_size, 0, 0xFFFFFFFF});
    }
    uint32_t status_table() const { return at == seq_cache ? seq_status : bank_status; }
    void status(uint32_t number, uint8_t value) { rdram.write(status_table() + number, {value}); }
    // Field k is 0 for address, 1 for size, 2 for number. Side 1 with k 2 gives 0x14 + 12 + 8 =
    // 0x28, the last word of the 44-byte area.
    uint32_t temp_entry(uint32_t side, uint32_t k) { return rdram.word(at + 0x194 + 0x14 + 12 * side + 4 * k); }
    uint32_t side() { return rdram.word(at + 0x194); }
    uint32_t place(uint32_t count, uint32_t size, uint32_t kind, uint32_t number) {
        // The number is the fifth argument, so it travels on the stack. The record's 0x1C0 bytes
        // are 0x194 plus the 44-byte temporary area.
        args({at, count, size, kind}).stack_args({number}).sets({reg::v0}).call(func_803173FC, {{at, 0x1C0}, {heap, 0x100}, {0x80221510, 0x100}, {0x802214D0, 0x40}});
        return v0();
    }
    uint32_t find(uint32_t kind, uint32_t number) {
        // The single range listed is the side word, because a kind 0 hit changes it.
        args({at, kind, number}).sets({reg::v0}).call(func_8031782C, {{at + 0x194, 4}});
        return v0();
    }
};

} // namespace

TEST(Group12_154, PoolResets) {
    Harness h;
    constexpr uint32_t p = 0x80200000;
    h.rdram.write_words(p, {0x80300000, 0x80300400, 0x1000, 7});
    h.args({p}).call(func_80317118, {{p, 16}});
    EXPECT_EQ(h.rdram.word(p + 4), 0x80300000u);
    EXPECT_EQ(h.rdram.word(p + 8), 0x1000u);
    EXPECT_EQ(h.rdram.word(p + 12), 0u);

    // Here a count precedes the pool, so the pool's words sit 4 bytes later than in the first
    // case.
    h.rdram.write_words(p, {9, 0x80300000, 0x80300400, 0x1000, 7});
    h.args({p}).call(func_803170D4, {{p, 20}});
    EXPECT_EQ(h.rdram.word(p), 0u);
    EXPECT_EQ(h.rdram.word(p + 8), 0x80300000u);
    EXPECT_EQ(h.rdram.word(p + 16), 0u);

    constexpr uint32_t t = 0x80201000;
    h.rdram.write_words(t, {1, 0x80300000, 0x80300400, 0x1000, 7, 5, 6, 7, 8, 9, 10});
    h.args({t}).call(func_803170E8, {{t, 44}});
    EXPECT_EQ(h.rdram.word(t + 0x00), 0u);
    EXPECT_EQ(h.rdram.word(t + 0x08), 0x80300000u);
    EXPECT_EQ(h.rdram.word(t + 0x10), 0u);
    EXPECT_EQ(h.rdram.word(t + 0x14), 0x80300000u);
    EXPECT_EQ(h.rdram.word(t + 0x18), 6u); // sizes are left
    EXPECT_EQ(h.rdram.word(t + 0x1C), 0xFFFFFFFFu);
    // The high entry's address is rebuilt from the pool: start 0x80300000 + size 0x1000.
    EXPECT_EQ(h.rdram.word(t + 0x20), 0x80301000u);
    EXPECT_EQ(h.rdram.word(t + 0x28), 0xFFFFFFFFu);

    h.args({0x80202000, 0x3F800000}).call(func_80316DA8, {{0x80202038, 4}});
    EXPECT_EQ(h.rdram.word(0x80202038), 0x3F800000u);
    h.call(func_8031E568);
}

TEST(Group12_154, PersistentPlacement) {
    Fake<fn::func_80317040> alloc(pool_alloc);
    Cache c(bank_cache);
    EXPECT_EQ(c.place(3, 0x20, 1, 7), heap);
    ASSERT_EQ(alloc.calls().size(), 1u);
    EXPECT_EQ(alloc.calls()[0].a[0], bank_cache + 4);
    // Count times size is requested in one allocation: 3 * 0x20 = 0x60.
    EXPECT_EQ(alloc.calls()[0].a[1], 0x60u);
    EXPECT_EQ(c.rdram.word(bank_cache), 1u);
    EXPECT_EQ(c.rdram.word(bank_cache + 0x14), heap);
    EXPECT_EQ(c.rdram.word(bank_cache + 0x18), 0x20u); // the element size, not the total
    EXPECT_EQ(c.rdram.word(bank_cache + 0x1C), 7u);
    EXPECT_EQ(c.place(1, 0xA0, 1, 8), heap + 0x60);
    // 0x60 + 0xA0 = 0x100 is full: the next kind-1 request fails, kind 2 goes to the low temporary end.
    EXPECT_EQ(c.place(1, 0x10, 1, 9), 0u);
    // A refused request must not raise the count, and a kind 2 request that lands in the temporary
    // area does not raise it either.
    EXPECT_EQ(c.rdram.word(bank_cache), 2u);
    EXPECT_EQ(c.place(1, 0x10, 2, 9), temp_heap);
    EXPECT_EQ(c.rdram.word(bank_cache), 2u);
    EXPECT_EQ(c.temp_entry(0, 2), 9u);
    EXPECT_EQ(c.find(1, 8), heap + 0x60);
    EXPECT_EQ(c.find(1, 9), 0u);
    EXPECT_EQ(c.find(2, 9), temp_heap);
}

// The 32 entries use 0x200 of 0x4000 bytes, so the refusal comes from the entry limit, not from
// lack of space. A 33rd entry would start at 0x14 + 12 * 32 = 0x194, on top of the side word.
TEST(Group12_154, ThirtyThirdPersistentPlacementIsRefused) {
    Fake<fn::func_80317040> alloc(pool_alloc);
    Cache c(bank_cache, 0x4000);
    for (uint32_t i = 0; i < 32; ++i) {
        ASSERT_EQ(c.place(1, 0x10, 1, i), heap + 0x10 * i);
    }
    const auto area = c.rdram.read(bank_cache + 0x194, 44);
    EXPECT_EQ(c.place(1, 0x10, 1, 40), 0u);
    EXPECT_EQ(c.rdram.word(bank_cache), 32u);
    EXPECT_EQ(c.rdram.read(bank_cache + 0x194, 44), area); // the temporary area is untouched
    // The refused request never reached the allocator, so no pool space was consumed for it.
    EXPECT_EQ(alloc.calls().size(), 32u);
    EXPECT_EQ(c.place(1, 0x10, 2, 40), temp_heap);
}

TEST(Group12_154, TemporaryEndsAlternate) {
    Fake<fn::func_80316EC4> stop_notes;
    Cache c(bank_cache);
    EXPECT_EQ(c.place(1, 0x100, 0, 5), temp_heap);
    // The side word names the end to try next: 1 is high, 0 is low.
    EXPECT_EQ(c.side(), 1u);
    EXPECT_EQ(c.rdram.word(bank_cache + 0x194 + 8), temp_heap + 0x100); // pool current
    c.status(5, 3); // loaded and free to be overwritten
    // High placements sit their size plus 16 bytes below the end: 0x1000 - 0x200 - 16 = 0xDF0,
    // clear of the low entry's end at 0x100.
    EXPECT_EQ(c.place(1, 0x200, 0, 6), temp_heap + temp_size - 0x200 - 16);
    EXPECT_EQ(c.side(), 0u);
    c.status(6, 3);
    // A third placement takes the older low end, forgetting bank 5.
    EXPECT_EQ(c.place(1, 0x80, 0, 7), temp_heap);
    EXPECT_EQ(c.rdram.byte(bank_status + 5), 0u);
    ASSERT_EQ(stop_notes.calls().size(), 1u);
    EXPECT_EQ(stop_notes.calls()[0].a[0], 5u);
    c.status(7, 3);
    // A lookup of bank 7 protects it: the next placement takes the high end.
    EXPECT_EQ(c.find(0, 7), temp_heap);
    EXPECT_EQ(c.side(), 1u);
    EXPECT_EQ(c.place(1, 0x80, 0, 8), temp_heap + temp_size - 0x80 - 16);
    EXPECT_EQ(c.rdram.byte(bank_status + 6), 0u);
    EXPECT_EQ(c.rdram.byte(bank_status + 7), 3u);
    EXPECT_EQ(c.find(0, 6), 0u);
    EXPECT_EQ(c.find(0, 8), temp_heap + temp_size - 0x80 - 16);
    EXPECT_EQ(c.side(), 0u);
}

TEST(Group12_154, TemporarySideByStatus) {
    struct Case {
        uint8_t m, t;
        uint32_t stored;
        int32_t side; // -1: refused
    };
    // A status 0 end is taken whatever the stored side, 3 is preferred to 2, and an end at 1 is
    // not taken. With both at 3 the stored side decides, and a stored value of 5 is refused. With
    // both at 2 and side 1 stored, the low end is taken.
    const Case cases[] = {{0, 1, 1, 0}, {2, 0, 0, 1}, {3, 3, 1, 1}, {3, 3, 0, 0}, {3, 2, 1, 0}, {2, 3, 0, 1},
                          {1, 1, 0, -1}, {1, 1, 1, -1}, {1, 2, 0, 1}, {2, 1, 1, 0}, {2, 2, 1, 0}, {3, 3, 5, -1}};
    for (const Case& c : cases) {
        Fake<fn::func_80316EC4> stop_notes;
        Cache h(bank_cache);
        // Entry 0 holds bank 1 (status m) at the low end, entry 1 bank 2 (status t) at the high end.
        h.rdram.write_words(bank_cache + 0x194, {c.stored, temp_heap, temp_heap + 0x40, temp_size, 0, temp_heap, 0x40, 1,
                                                 temp_heap + temp_size - 0x50, 0x40, 2});
        h.status(1, c.m);
        h.status(2, c.t);
        const auto before = h.rdram.read(bank_cache + 0x194, 44);
        const uint32_t got = h.place(1, 0x40, 0, 9);
        if (c.side < 0) {
            EXPECT_EQ(got, 0u) << int(c.m) << " " << int(c.t);
            EXPECT_TRUE(stop_notes.calls().empty());
            EXPECT_EQ(h.side(), c.stored); // both at status 1: refused before the side is written
            EXPECT_EQ(h.rdram.read(bank_cache + 0x194 + 4, 40), std::vector<uint8_t>(before.begin() + 4, before.end()));
            EXPECT_EQ(h.rdram.byte(bank_status + 1), c.m);
            EXPECT_EQ(h.rdram.byte(bank_status + 2), c.t);
            continue;
        }
        EXPECT_EQ(got, c.side == 0 ? temp_heap : temp_heap + temp_size - 0x50) << int(c.m) << " " << int(c.t);
        EXPECT_EQ(h.temp_entry(c.side, 2), 9u);
        EXPECT_EQ(h.side(), static_cast<uint32_t>(c.side ^ 1));
        // Exactly one call: the replaced entry is forgotten even if its status was already 0,
        // while the 0x40-byte placement stays clear of the other end.
        ASSERT_EQ(stop_notes.calls().size(), 1u);
        EXPECT_EQ(stop_notes.calls()[0].a[0], c.side == 0 ? 1u : 2u);
        EXPECT_EQ(h.rdram.byte(bank_status + (c.side == 0 ? 1 : 2)), 0u);
    }
}

TEST(Group12_154, TemporaryPlacementOverwritesTheOtherEnd) {
    // Sequence cache: an overlapped entry's players are stopped.
    Fake<fn::func_80316FB4> stop_players;
    // Faked to show that a sequence cache does not take the bank path when it forgets an entry.
    Fake<fn::func_80316EC4> stop_notes;
    Cache c(seq_cache);
    EXPECT_EQ(c.place(1, 0xC00, 0, 3), temp_heap);
    c.status(3, 2);
    // High end: 0x1000 - 0x500 - 16 lies below the low entry's end 0xC00.
    EXPECT_EQ(c.place(1, 0x500, 0, 4), temp_heap + temp_size - 0x510);
    EXPECT_EQ(c.rdram.byte(seq_status + 3), 0u);
    ASSERT_EQ(stop_players.calls().size(), 1u);
    EXPECT_EQ(stop_players.calls()[0].a[0], 3u);
    EXPECT_EQ(c.temp_entry(0, 2), 0xFFFFFFFFu);
    EXPECT_EQ(c.rdram.word(seq_cache + 0x194 + 8), temp_heap); // pool current back at the start
    EXPECT_TRUE(stop_notes.calls().empty());
    c.status(4, 2);
    // Low end of 0xC00 reaches the high entry: it is forgotten and moved to the end.
    EXPECT_EQ(c.place(1, 0xC00, 0, 5), temp_heap);
    EXPECT_EQ(c.rdram.byte(seq_status + 4), 0u);
    // Two calls in total: the low entry was already emptied, so reusing its end stops nothing
    // more.
    ASSERT_EQ(stop_players.calls().size(), 2u);
    EXPECT_EQ(stop_players.calls()[1].a[0], 4u);
    EXPECT_EQ(c.temp_entry(1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(c.temp_entry(1, 0), temp_heap + temp_size);
}

TEST(Group12_154, AnEmptyOtherEndHasNothingToForget) {
    // A low placement longer than the area reaches the high end while it holds no number (-1).
    Fake<fn::func_80316EC4> stop_notes;
    Cache c(bank_cache);
    // Number -1 used as an index would hit the byte just before the table, so a marker there
    // reveals a stray status write.
    c.rdram.write(bank_status - 1, {0x5A});
    EXPECT_EQ(c.place(1, temp_size + 0x100, 0, 6), temp_heap);
    EXPECT_TRUE(stop_notes.calls().empty());
    EXPECT_EQ(c.rdram.byte(bank_status - 1), 0x5Au);
    EXPECT_EQ(c.temp_entry(1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(c.temp_entry(1, 0), temp_heap + temp_size);
}

TEST(Group12_154, LookupByNumber) {
    Cache c(bank_cache);
    c.rdram.write_words(bank_cache, {3});
    // Number 9 appears twice here and once in the temporary area, so each result shows which list
    // was searched and in what order.
    c.rdram.write_words(bank_cache + 0x14, {0x80101000, 0, 4, 0x80102000, 0, 9, 0x80103000, 0, 9});
    c.rdram.write_words(bank_cache + 0x194 + 0x14, {0x80110000, 0, 9, 0x80110800, 0, 12});
    c.rdram.write_words(bank_cache + 0x14 + 12 * 3, {0x80109000, 0, 12}); // past the count
    EXPECT_EQ(c.find(1, 9), 0x80102000u); // the first match
    EXPECT_EQ(c.find(1, 12), 0u);
    EXPECT_EQ(c.find(2, 12), 0x80110800u);
    EXPECT_EQ(c.side(), 0u);
    // Kind 0 skips the persistent entries that also hold 9, and the low-end hit turns the side to
    // 1.
    EXPECT_EQ(c.find(0, 9), 0x80110000u);
    EXPECT_EQ(c.side(), 1u);
    EXPECT_EQ(c.find(0, 4), 0u);
    // With a zero count the old entry for number 4 is still in memory but must not be found.
    c.rdram.write_words(bank_cache, {0});
    EXPECT_EQ(c.find(1, 4), 0u);
    EXPECT_EQ(c.find(2, 4), 0u);
}
