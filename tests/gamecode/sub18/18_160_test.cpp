// Sound-effect request queue, bank slot lists and priorities.
#include "game_test_kit.h"
#include "sound_kit.h"

#include <vector>

using namespace gvda;
using namespace gvda::testing;

namespace {

// Requests travel from a ring through the drain routine into the filing routine, which places each
// in a slot of its bank's linked list or refreshes the slot the emitter already has. The ranking
// routine then walks that list, counts down, works out priorities and binds the best sounds to the
// bank's channels; unlinking returns slots to the free list. The tests exercise these routines
// mostly one at a time on shared bank tables, so the links, tail, free head and channel bytes must
// agree after each call.
constexpr uint32_t emitter = 0x80300000;
constexpr uint32_t emitter_2 = 0x80300010;
constexpr uint32_t emitter_3 = 0x80300020;
constexpr Range bank_tables{0x803331B4, 0x40};
constexpr Range channel_tables{0x80361F98, 0x20};
constexpr Range marks{0x80364B78, 16};

uint32_t bits(float f) { return f32_to_bits(f); }

struct Sound {
    Harness h;
    SquareRoot sqrt;
    Fake<fn::func_80320F68> volume;
    Sound() {
        // The first two emitters both lie 13 from the origin and differ in the sign of z, so a
        // priority difference between them comes from z alone. The third lies at distance 10.
        h.rdram.write_words(emitter, {bits(3.0f), bits(4.0f), bits(12.0f)});
        h.rdram.write_words(emitter_2, {bits(0.0f), bits(0.0f), bits(-13.0f)});
        h.rdram.write_words(emitter_3, {bits(-6.0f), bits(0.0f), bits(8.0f)});
        // Every bank accepts ids below 8, which covers the ids used here except the one meant to
        // be dropped.
        h.rdram.write(bank_id_limit, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8});
    }
    void request(uint32_t word, uint32_t position) {
        h.args({word, position}).call(func_8031EB30, {all_banks, marks, bank_tables});
    }
    // The ranking's starting values: none selected, every value the largest.
    void plant_empty_ranking() {
        // A smaller priority value ranks higher, so the largest value stands for an empty place
        // that a real sound can displace.
        h.rdram.plant_table<uint32_t>(0x80333240, std::vector<uint32_t>(16, 0xFFFFFFFF));
        h.rdram.plant_table<uint8_t>(0x80333280, std::vector<uint8_t>(16, 0xFF));
    }
    void rank(uint32_t bank) {
        // The junk above the low byte shows that the routine narrows the bank number before using
        // it as an index.
        h.args({0xAB00 | bank}).call(func_8031EFF4, {all_banks, bank_tables, channel_tables, {ducking_mask, 2}}); // u8 bank
    }
    uint32_t word(uint32_t bank, uint32_t slot) { return h.rdram.word(slot_address(bank, slot) + 0x14); }
    uint8_t byte(uint32_t bank, uint32_t slot, uint32_t offset) { return h.rdram.byte(slot_address(bank, slot) + offset); }
};

} // namespace

TEST(Group18_160, RingIsDrainedInOrderAcrossTheWrap) {
    std::vector<std::pair<uint32_t, uint32_t>> filed;
    Fake<fn::func_8031EB30> file([&filed](uint8_t*, velkor_context* ctx) {
        filed.emplace_back(gpr(ctx, reg::a0), gpr(ctx, reg::a1));
    });
    Harness h;
    // An entry is 8 bytes, the request word and then the position address. Indices 254 to 2 lie on
    // both sides of the wrap of a byte index.
    for (uint32_t i : {254u, 255u, 0u, 1u, 2u}) {
        h.rdram.write_words(0x80361498 + 8 * i, {0x30000000 + i, 0x80300000 + i});
    }
    // The read index starts at 254 and the write index is 3, so five entries are pending.
    h.rdram.write(0x80332F40, {254, 0, 0, 0});
    h.rdram.write(0x80332F44, {3});
    h.call(func_8031EDEC, {{0x80332F40, 1}});
    EXPECT_EQ(filed, (std::vector<std::pair<uint32_t, uint32_t>>{
                         {0x300000FE, 0x803000FE}, {0x300000FF, 0x803000FF}, {0x30000000, 0x80300000},
                         {0x30000001, 0x80300001}, {0x30000002, 0x80300002}}));
    EXPECT_EQ(h.rdram.byte(0x80332F40), 3u);

    // Indices at or above 0x80 are unsigned bytes: equal ones drain nothing, 0x90 to 0x92 two entries.
    for (uint8_t write : {uint8_t{0x90}, uint8_t{0x92}}) {
        // The fake keeps appending to the same log, so it is emptied before each count.
        filed.clear();
        h.rdram.write(0x80332F40, {0x90, 0, 0, 0});
        h.rdram.write(0x80332F44, {write});
        h.call(func_8031EDEC, {{0x80332F40, 1}});
        EXPECT_EQ(filed.size(), write == 0x90 ? 0u : 2u) << int(write);
        // The read index ends equal to the write index, which is the empty condition for the next
        // drain.
        EXPECT_EQ(h.rdram.byte(0x80332F40), write);
    }
}

TEST(Group18_160, RequestIntoAnEmptyBankTakesTheFreeHead) {
    Sound s;
    plant_bank(s.h.rdram, 3, {});
    const uint32_t a = slot_address(3, 1);
    s.h.rdram.write_words(a + 0x10, {0x0BADBAD0});
    // The word 0x30028001 reads as bank 3 in the top nibble, id 2 in bits 16 to 23, priority 0x80
    // in bits 8 to 15 and phase 1 in the low nibble.
    s.request(0x30028001, emitter);
    // The slot keeps the addresses of the three coordinates, not copies of their values.
    EXPECT_EQ(s.h.rdram.word(a), emitter);
    EXPECT_EQ(s.h.rdram.word(a + 4), emitter + 4);
    EXPECT_EQ(s.h.rdram.word(a + 8), emitter + 8);
    EXPECT_EQ(s.h.rdram.f32(a + 0x0C), 13.0f); // sqrt(9 + 16 + 144)
    EXPECT_EQ(s.h.rdram.word(a + 0x10), 0x0BADBAD0u); // the priority is not written here
    EXPECT_EQ(s.word(3, 1), 0x30028001u);
    // These four bytes are the state, the countdown of 10, the previous link and the next link.
    // The first sound has 0 as its previous link, and 0xFF ends the list.
    EXPECT_EQ(s.h.rdram.read(a + 0x18, 4), (std::vector<uint8_t>{1, 10, 0, 0xFF}));
    EXPECT_EQ(active_list(s.h.rdram, 3), (std::vector<uint32_t>{1}));
    EXPECT_EQ(s.h.rdram.byte(bank_tail + 3), 1u);
    EXPECT_EQ(s.h.rdram.byte(bank_free + 3), 2u);
    // Slot 2 is now the head of the free list, so its previous link must be cut from the slot just
    // taken.
    EXPECT_EQ(s.byte(3, 2, 0x1A), 0xFFu);
    // Filing into an empty list marks the bank with 0x20. The mark is cleared below so that the
    // second request can show it is not set for a list in use.
    EXPECT_EQ(s.h.rdram.byte(empty_list_marks + 3), 0x20u);

    // A second emitter is appended at the tail; the list was not empty.
    s.h.rdram.write(empty_list_marks + 3, {0});
    s.request(0x30038001, emitter_2);
    EXPECT_EQ(active_list(s.h.rdram, 3), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(s.byte(3, 2, 0x1A), 1u);
    EXPECT_EQ(s.h.rdram.byte(bank_tail + 3), 2u);
    EXPECT_EQ(s.h.rdram.byte(bank_free + 3), 3u);
    EXPECT_EQ(s.h.rdram.byte(empty_list_marks + 3), 0u);
}

TEST(Group18_160, RequestForAnEmitterThatAlreadySounds) {
    struct Case {
        const char* what;
        uint32_t playing, request;
        uint32_t word;
        uint8_t state, countdown;
        size_t duck_checks;
    };
    const Case cases[] = {
        {"lower priority changes nothing", 0x30028002, 0x30027F01, 0x30028002, 2, 4, 0},
        {"same id, bit 7 clear: countdown only", 0x30028002, 0x30028001, 0x30028002, 2, 10, 0},
        {"other id replaces", 0x30028002, 0x30039003, 0x30039003, 3, 10, 1},
        {"bit 7 set replaces", 0x30028082, 0x30028081, 0x30028081, 1, 10, 1},
        // Only the priority bytes are compared: the playing sound's odd phase nibble does not outrank.
        {"equal priority, other id replaces", 0x30028001, 0x30038002, 0x30038002, 2, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sound s;
        // Slot 5 belongs to another emitter and comes first in the list, so the routine has to
        // match on the position address and must leave that slot alone.
        plant_bank(s.h.rdram, 3, {{5, emitter_2, 0x30011002, 2, 9}, {7, emitter, c.playing, 2, 4}});
        Fake<fn::func_8031EF6C> duck;
        s.request(c.request, emitter);
        EXPECT_EQ(s.word(3, 7), c.word);
        // Replacing a sound takes the state from the low nibble of the new word: 0x30039003 gives
        // 3. The rows that do not replace it keep state 2.
        EXPECT_EQ(s.byte(3, 7, 0x18), c.state);
        EXPECT_EQ(s.byte(3, 7, 0x19), c.countdown);
        // The ducking check runs only when a sound is replaced, not when the countdown is merely
        // refreshed.
        ASSERT_EQ(duck.calls().size(), c.duck_checks);
        if (c.duck_checks) {
            EXPECT_EQ(duck.calls()[0].a[0], 3u);
            EXPECT_EQ(duck.calls()[0].a[1], 7u);
        }
        EXPECT_EQ(active_list(s.h.rdram, 3), (std::vector<uint32_t>{5, 7})); // nothing inserted
        EXPECT_EQ(s.word(3, 5), 0x30011002u);
    }
}

TEST(Group18_160, RequestsThatAreDropped) {
    // Each row breaks one condition for filing a request: the id must be below the limit, the bank
    // must be enabled, and the free head must have a next slot.
    struct Case {
        const char* what;
        uint32_t request;
        uint8_t limit, disabled;
        bool full;
    };
    for (const Case& c : {Case{"id at the limit", 0x30080001, 8, 0, false}, Case{"disabled bank", 0x30010001, 8, 1, false},
                          Case{"one free slot left", 0x30010001, 8, 0, true}}) {
        SCOPED_TRACE(c.what);
        Sound s;
        plant_bank(s.h.rdram, 3, {{1, emitter_2, 0x30011002, 2, 9}});
        s.h.rdram.write(bank_id_limit + 3, {c.limit});
        s.h.rdram.write(bank_disabled + 3, {c.disabled});
        if (c.full) {
            // The last free slot is not handed out, so the free list keeps a valid head after
            // every request that is filed.
            s.h.rdram.write(slot_address(3, 2) + 0x1B, {0xFF}); // the free head has no next
        }
        const auto before = s.h.rdram.read(sound_banks, 10 * 0x460);
        s.request(c.request, emitter);
        // Comparing all ten banks byte for byte also catches a request that is partly written
        // before being dropped.
        EXPECT_EQ(s.h.rdram.read(sound_banks, 10 * 0x460), before);
        EXPECT_EQ(s.h.rdram.byte(bank_free + 3), 2u);
    }
}

TEST(Group18_160, UnlinkPushesOnTheFreeList) {
    Sound s;
    plant_bank(s.h.rdram, 2, {{1, emitter, 0x20010082, 2, 9}, {2, emitter_2, 0x20020082, 2, 9}, {3, emitter_3, 0x20030082, 2, 9}});
    s.h.args({0x1202, 0x3402}).call(func_8031EE70, {all_banks, bank_tables}); // u8 bank and slot
    EXPECT_EQ(active_list(s.h.rdram, 2), (std::vector<uint32_t>{1, 3}));
    // Slot 3 must point back to slot 1 once slot 2 is gone, or a later unlink would follow a stale
    // link.
    EXPECT_EQ(s.byte(2, 3, 0x1A), 1u);
    EXPECT_EQ(s.byte(2, 2, 0x1A), 0xFFu);
    // The freed slot goes to the front: its next link is the old free head 4, which in turn points
    // back to 2.
    EXPECT_EQ(s.byte(2, 2, 0x1B), 4u);
    EXPECT_EQ(s.byte(2, 4, 0x1A), 2u);
    EXPECT_EQ(s.h.rdram.byte(bank_free + 2), 2u);
    // Removing a slot from the middle leaves the tail where it was.
    EXPECT_EQ(s.h.rdram.byte(bank_tail + 2), 3u);

    s.h.args({2, 3}).call(func_8031EE70, {all_banks, bank_tables}); // the tail
    EXPECT_EQ(active_list(s.h.rdram, 2), (std::vector<uint32_t>{1}));
    // Removing the tail moves it back to the previous slot; otherwise the next request would be
    // appended after a freed slot.
    EXPECT_EQ(s.h.rdram.byte(bank_tail + 2), 1u);
    EXPECT_EQ(s.h.rdram.byte(bank_free + 2), 3u);
    // The slot freed last is the first to be reused, so the free list now runs 3, 2, 4.
    EXPECT_EQ(s.byte(2, 3, 0x1B), 2u);
}

TEST(Group18_160, DuckingEndsOnlyForSoundsThatDuck) {
    // The two words differ only in bit 0x10, the one that marks a sound as ducking.
    for (uint32_t word : {0x50010091u, 0x50010081u}) {
        Sound s;
        plant_bank(s.h.rdram, 5, {{4, emitter, word, 2, 9}});
        s.h.rdram.plant_table<uint16_t>(ducking_mask, {0x0221});
        s.h.args({0x7705, 0x6604}).call(func_8031EF6C, {{ducking_mask, 2}}); // u8 bank and slot
        const bool ducks = (word & 0x10) != 0;
        // Bank 5 owns bit 5 of the mask, so 0x0221 becomes 0x0201 and the bits of the other banks
        // stay.
        EXPECT_EQ(s.h.rdram.half(ducking_mask), ducks ? 0x0201u : 0x0221u);
        ASSERT_EQ(s.volume.calls().size(), ducks ? 1u : 0u);
        if (ducks) {
            EXPECT_EQ(s.volume.calls()[0].a[0], 50u);
        }
    }
}

TEST(Group18_160, RankingBindsTheBestSoundToTheChannel) {
    Sound s;
    s.plant_empty_ranking();
    // With a single channel only the top-ranked sound can be bound, so the current occupant must
    // give way.
    s.h.rdram.write(bank_channels + 4, {1});
    plant_bank(s.h.rdram, 4, {{1, emitter, 0x4005C082, 2, 9},    // 63 * 76 + 13 + trunc(12 / 6)
                              {2, emitter_2, 0x4006C082, 2, 9},  // 63 * 76 + 13: z below 0 adds nothing
                              {3, emitter_3, 0x4407A082, 2, 9}}); // bit 26: 95 * 76 only
    s.h.rdram.write(bank_channel_slot + 4, {1});
    s.rank(4);
    // The value is (255 - priority byte) * 76 plus the distance plus z / 6. For byte 0xC0 that is
    // 4788 + 13 + 2 = 4803, against 4801 for slot 2, which therefore wins.
    EXPECT_EQ(s.h.rdram.word(slot_address(4, 1) + 0x10), 63u * 76 + 13 + 2);
    EXPECT_EQ(s.h.rdram.word(slot_address(4, 2) + 0x10), 63u * 76 + 13);
    EXPECT_EQ(s.h.rdram.word(slot_address(4, 3) + 0x10), 95u * 76);
    // The distance is stored even for a sound whose bit 26 keeps it out of the priority sum.
    EXPECT_EQ(s.h.rdram.f32(slot_address(4, 3) + 0x0C), 10.0f);
    EXPECT_EQ(s.h.rdram.byte(bank_walked + 4), 3u);
    EXPECT_EQ(s.h.rdram.byte(bank_channels_copy + 4), 1u);
    // The old occupant (phase 2, word & 0x8F = 0x82) is ended and freed; the best is bound.
    EXPECT_EQ(s.h.rdram.byte(bank_channel_slot + 4), 2u);
    // Binding changes the low nibble from 2 to 1 and leaves the rest of the word as it was.
    EXPECT_EQ(s.word(4, 2), 0x4006C081u);
    EXPECT_EQ(s.word(4, 1), 0u);
    EXPECT_EQ(s.byte(4, 1, 0x18), 0u);
    EXPECT_EQ(active_list(s.h.rdram, 4), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(s.h.rdram.byte(bank_free + 4), 1u);

    // Next frame the bound sound keeps its channel and is not restarted.
    s.rank(4);
    EXPECT_EQ(s.h.rdram.byte(bank_channel_slot + 4), 2u);
    EXPECT_EQ(s.word(4, 2), 0x4006C081u);
}

TEST(Group18_160, EqualPrioritiesRankTheLaterSoundFirst) {
    Sound s;
    s.plant_empty_ranking();
    s.h.rdram.write(bank_channels + 6, {2});
    // Both words have bit 26 and the same priority byte, so each comes to 127 * 76 = 9652 and only
    // the list order can separate them.
    plant_bank(s.h.rdram, 6, {{8, emitter_2, 0x64018082, 2, 9}, {9, emitter_2, 0x64028082, 2, 9}});
    s.h.rdram.write(bank_channel_slot + 6, {0xFF, 0xFF});
    s.rank(6);
    // The later slot takes the first channel, so a tie must count as better during the walk.
    EXPECT_EQ(s.h.rdram.byte(bank_channel_slot + 6), 9u);
    EXPECT_EQ(s.h.rdram.byte(bank_channel_slot + 7), 8u);
    EXPECT_EQ(s.word(6, 8), 0x64018081u);
    EXPECT_EQ(s.word(6, 9), 0x64028081u);
}

TEST(Group18_160, CountdownsEndSoundsThatAreNotRequestedAgain) {
    Sound s;
    s.plant_empty_ranking();
    // With no channels nothing can be bound, so every ending in this test comes from a countdown.
    s.h.rdram.write(bank_channels + 1, {0});
    // Bit 7 clear: requested with countdown 10; 0x81 kind: ends when its countdown is 0.
    plant_bank(s.h.rdram, 1, {{1, emitter, 0x10050011, 1, 10}, {2, emitter_2, 0x10060081, 2, 1}});
    // Bit 1 belongs to bank 1, whose first sound has the ducking bit 0x10.
    s.h.rdram.plant_table<uint16_t>(ducking_mask, {0x0002});
    s.rank(1);
    EXPECT_EQ(s.byte(1, 1, 0x19), 9u);
    EXPECT_EQ(s.byte(1, 2, 0x19), 0u);
    EXPECT_EQ(s.word(1, 2), 0x10060081u);
    s.rank(1);
    EXPECT_EQ(s.byte(1, 1, 0x19), 8u);
    // The countdown was 0 when tested, which ended the sound, and the decrement after that wraps
    // the byte to 0xFF.
    EXPECT_EQ(s.byte(1, 2, 0x19), 0xFFu);
    EXPECT_EQ(s.word(1, 2), 0u);
    EXPECT_EQ(s.word(1, 1), 0x10050011u);
    // The sound that just ended has no ducking bit, so ending it must not touch the volume.
    EXPECT_EQ(s.volume.calls().size(), 0u);
    s.rank(1); // countdown 8 ends it: ducking released, word cleared, state 1 freed
    EXPECT_EQ(s.word(1, 1), 0u);
    // The countdown is tested at 8 and still decremented to 7, so a sound with bit 7 clear ends on
    // the third pass after being requested with 10.
    EXPECT_EQ(s.byte(1, 1, 0x19), 7u);
    EXPECT_EQ(s.h.rdram.half(ducking_mask), 0u);
    EXPECT_EQ(s.volume.calls().size(), 1u);
    EXPECT_EQ(active_list(s.h.rdram, 1), (std::vector<uint32_t>{2}));
    // The pass counts both slots, including the one whose word was already cleared.
    EXPECT_EQ(s.h.rdram.byte(bank_walked + 1), 2u);
    EXPECT_EQ(s.h.rdram.byte(bank_channels_copy + 1), 0u);
}

TEST(Group18_160, BindingASlotClearsTheSelectionEntryOfItsChannel) {
    Sound s;
    s.plant_empty_ranking();
    // Three channels for five sounds: A, B and C are selected, while X and Y hold channels but
    // rank too low to keep them.
    s.h.rdram.write(bank_channels + 3, {3});
    // bit 26: the priority byte alone ranks them A, B, C, then Y, X
    plant_bank(s.h.rdram, 3, {{1, emitter, 0x3401F002, 1, 9},    // A
                              {2, emitter, 0x3402E002, 1, 9},    // B
                              {3, emitter, 0x3403D001, 1, 9},    // C, already on channel 0
                              {4, emitter, 0x34041001, 1, 9},    // X on channel 1
                              {5, emitter, 0x34052001, 1, 9}});  // Y on channel 2
    // Channels 0, 1 and 2 start with slots 3, 4 and 5, that is C, X and Y.
    s.h.rdram.write(bank_channel_slot + 3, {3, 4, 5});
    s.rank(3);
    // C keeps channel 0; A takes channel 1 and clears selection entry 1, B's, so channel 2 stays free
    EXPECT_EQ(s.h.rdram.read(bank_channel_slot + 3, 3), (std::vector<uint8_t>{3, 1, 0xFF}));
    EXPECT_EQ(s.word(3, 1), 0x3401F001u);
    // B keeps phase 2 in its low nibble, which shows that it was not bound in this pass.
    EXPECT_EQ(s.word(3, 2), 0x3402E002u);
}
