// Audio engine: note pan and level, memory pools, sample buffers, lists and channel slots.
#include "game_test_kit.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The address is chosen by the tests and passed in as an argument. The range spans 192 bytes, the
// same stride that separates one note from the next in the test that releases notes by id.
constexpr uint32_t note = 0x80300000;
constexpr Range note_range{note, 192};
constexpr uint32_t channels = 0x802229D8;
// Lies beyond the 32 channel slots, which take 192 bytes each and end at 0x802241D8, so it can't
// be mistaken for the address of a real slot. Lookups hand it out in place of null when no channel
// is available.
constexpr uint32_t placeholder = 0x80225BD8;

// Puts a result where a MIPS caller looks for it, in v0. The fakes below use it to decide what the
// code under test gets back from its callees.
void returns(velkor_context* c, uint32_t v) { set_gpr(c, reg::v0, v); }

} // namespace

TEST(Group14_182, NotePanAndLevel) {
    // In the expected flags, bits 1 and 2 record the side the sound leans to and are worked out
    // afresh, so stale ones vanish (0x07 becomes 0x01). Bit 3 reports a changed reverb amount: it
    // goes up in the rows where 0x31 replaces 0x20, and drops when the amount stays the same
    // unless bit 6 is set.
    struct Case {
        uint8_t flags, mode;
        float pan, level;
        uint8_t reverb;
        uint16_t want_e, want_c;
        uint8_t want_headphones;
        uint16_t want_left, want_right;
        uint8_t want_flags;
    };
    // before: +0xC = +0xE = 0x1111, +1 = 7, reverb amount 0x20
    const Case cases[] = {
        {0x07, 1, 0.5f, 1000.0f, 0x20, 500, 400, 1, 0x100, 1, 0x01},    // right level 250 -> 0 -> 1
        {0x01, 1, 1.0f, 1000.0f, 0x20, 900, 0, 1, 0x300, 1, 0x01},      // delay index capped at 9
        {0x41, 0, 0.1f, 20000.0f, 0x20, 0, 0, 0, 0x1C00, 0x900, 0x4B},  // left side, bit 6 keeps bit 3
        {0x03, 0, 1.0f, 20000.0f, 0x31, 0, 0, 0, 0x4E00, 0x2700, 0x0D}, // right side, new reverb
        {0x01, 3, 0.5f, 4096.0f, 0x20, 0x1111, 0x1111, 7, 0xC00, 0xC00, 0x01},
        {0x08, 1, 0.5f, 1000.0f, 0x20, 0x1111, 0x1111, 7, 0xF00, 0x1F00, 0x00},
        {0x00, 2, 0.5f, -5.0f, 0x31, 0x1111, 0x1111, 7, 1, 1, 0x08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.flags) << " " << int(c.mode) << " " << c.pan);
        Harness h;
        // Halfwords are stored high byte first, so 900 at index 9 goes in as 0x03, 0x84. Steps of
        // 100 make a delay show its index: a pan of 0.5 gives 500 and 400, which are entries 5 and
        // 4.
        for (uint16_t j = 0; j < 10; ++j) {
            h.rdram.write(0x80333DE0 + 2 * j, {static_cast<uint8_t>((100 * j) >> 8), static_cast<uint8_t>(100 * j)});
        }
        // Three gain tables of 128 floats follow one another from here, 512 bytes apart. The pan
        // times 127, cut to a whole number, picks the left gain, and 127 minus that index picks
        // the right one: 0.5 gives 63 and 64, and 0.1 gives 12 and 115. Only the entries that the
        // cases reach are filled in.
        h.rdram.write_f32(0x80333DF4 + 4 * 63, 0.5f);
        h.rdram.write_f32(0x80333DF4 + 4 * 64, 0.25f);
        h.rdram.write_f32(0x80333DF4 + 4 * 127, 1.0f);
        h.rdram.write_f32(0x80333DF4, 0.0f);
        // These gains serve mode 0 with flag bit 0 set. At a pan of 0.1 the left level is 20000 *
        // 2.0 = 40000 = 0x9C40, and keeping just bits 8 to 14 leaves 0x1C00. The right level is
        // 20000 * 0.125 = 2500 = 0x9C4, which leaves 0x900.
        h.rdram.write_f32(0x80333FF4 + 4 * 12, 2.0f);
        h.rdram.write_f32(0x80333FF4 + 4 * 115, 0.125f);
        h.rdram.write_f32(0x80333FF4 + 4 * 127, 1.0f);
        h.rdram.write_f32(0x80333FF4, 0.5f);
        // Read when flag bit 0 is clear: 1000 * 4.0 = 4000 = 0xFA0 becomes 0xF00 on the left, and
        // 1000 * 8.0 = 8000 = 0x1F40 becomes 0x1F00 on the right. A negative level ends as 1 on
        // both sides, not as a large unsigned number.
        h.rdram.write_f32(0x803341F4 + 4 * 63, 4.0f);
        h.rdram.write_f32(0x803341F4 + 4 * 64, 8.0f);
        // Mode 3 uses this one gain for both sides whatever the pan: 4096 * 0.75 = 3072 = 0xC00.
        h.rdram.write_f32(0x80338DB0, 0.75f);
        h.rdram.write(0x80226B7C, {c.mode});
        h.rdram.write(note, {c.flags, 7});
        // Both delays start at 0x1111 so that the modes that set no delay can be told from those
        // that write 0 there.
        h.rdram.write(note + 0xC, {0x11, 0x11, 0x11, 0x11});
        h.rdram.write(note + 0x40, {0x20});
        h.rdram.write(note + 0xA0, {0x20, 0x00});
        // The level and the pan come as f32 bits in a1 and a2 (the float registers hold sentinels).
        h.args({note, f32_to_bits(c.level), f32_to_bits(c.pan), c.reverb}).call(func_80316AF4, {note_range});
        EXPECT_EQ(h.rdram.byte(note), c.want_flags);
        EXPECT_EQ(h.rdram.byte(note + 1), c.want_headphones);
        EXPECT_EQ(h.rdram.half(note + 0xE), c.want_e);
        EXPECT_EQ(h.rdram.half(note + 0xC), c.want_c);
        EXPECT_EQ(h.rdram.half(note + 0x3C), c.want_left);
        EXPECT_EQ(h.rdram.half(note + 0x3E), c.want_right);
        EXPECT_EQ(h.rdram.byte(note + 0x40), c.reverb);
        EXPECT_EQ(h.rdram.half(note + 0xA0), c.reverb << 8);
    }
}

TEST(Group14_182, ClearsTheFlagAreas) {
    Harness h;
    // The fill reaches 16 bytes beyond the cleared areas at both ends, so a clear that starts
    // early or runs on shows up in the words at 0x802214CC and 0x80221610. The two areas adjoin:
    // 64 + 256 bytes run from 0x802214D0 to 0x80221610.
    for (uint32_t a = 0x802214C0; a < 0x80221620; a += 4) {
        h.rdram.write_words(a, {0xFFFFFFFF});
    }
    h.call(func_80316E80, {{0x802214D0, 64}, {0x80221510, 256}});
    EXPECT_EQ(h.rdram.word(0x802214CC), 0xFFFFFFFFu);
    for (uint32_t a = 0x802214D0; a < 0x80221610; a += 4) {
        EXPECT_EQ(h.rdram.word(a), 0u) << std::hex << a;
    }
    EXPECT_EQ(h.rdram.word(0x80221610), 0xFFFFFFFFu);
}

TEST(Group14_182, ReleasesTheNotesOfAnId) {
    constexpr uint32_t notes = 0x80310000;
    constexpr uint32_t states = 0x80318000;
    Fake<fn::func_80316E00> stop;
    Fake<fn::func_8031A610> unlink;
    Fake<fn::func_8031BF14> insert;
    Harness h;
    h.rdram.write_words(0x80222610, {notes});
    h.rdram.write_words(0x80226B70, {4});
    // Note 1 carries another id and has to be passed over without ending the search, since notes 2
    // and 3 behind it still match.
    const uint8_t ids[] = {5, 6, 5, 5};
    // The state byte changes only for a note whose value here is 2 or more. Note 2 holds 1, so it
    // is stopped and moved like the others while its state stays 0x81. Read as signed, 0x80 would
    // be -128 and note 3 would wrongly keep its state as well.
    const uint8_t busy[] = {2, 2, 1, 0x80}; // the byte +4 compares unsigned
    for (uint32_t n = 0; n < 4; ++n) {
        h.rdram.write(notes + 192 * n + 4, {busy[n], 0, 0, ids[n]});
        h.rdram.write_words(notes + 192 * n + 0x2C, {states + 4 * n});
        h.rdram.write(states + 4 * n, {0x81});
    }
    call_log().clear();
    // Just the low byte of the argument counts as the id, so 0x105 selects the notes with id 5. A
    // released state goes from 0x81 to 0x41: bit 7 drops and bit 6 rises.
    h.args({0x105}).call(func_80316EC4, {{states, 16}});
    EXPECT_EQ(h.rdram.byte(states), 0x41u);
    EXPECT_EQ(h.rdram.byte(states + 4), 0x81u);
    EXPECT_EQ(h.rdram.byte(states + 8), 0x81u);
    EXPECT_EQ(h.rdram.byte(states + 12), 0x41u);
    // Three calls for each of three notes. Stop comes first and insert last, which leaves the
    // unlink between them. That order matters because the insert ignores a node that is still in a
    // list, as ListInsertAfterInit shows.
    ASSERT_EQ(call_log().size(), 9u);
    const uint32_t released[] = {0, 2, 3};
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t n = notes + 192 * released[k];
        EXPECT_EQ(stop.calls()[k].a[0], n);
        EXPECT_EQ(unlink.calls()[k].a[0], n + 0xA4);
        EXPECT_EQ(insert.calls()[k].a[0], 0x80225CA8u);
        EXPECT_EQ(insert.calls()[k].a[1], n + 0xA4);
        EXPECT_EQ(call_log()[3 * k].callee, fn::func_80316E00);
        EXPECT_EQ(call_log()[3 * k + 2].callee, fn::func_8031BF14);
    }
}

TEST(Group14_182, PoolSetUpAndSplit) {
    struct Case {
        uint32_t first;
        uint32_t want_main_start, want_main_size;
    };
    // The main pool starts where the first one ends, rounded up to 16 bytes: 0x801CE000 + 0x1004 =
    // 0x801CF004 becomes 0x801CF010. Its size is the total less the unrounded first size, 0x50000
    // - 0x1004 = 0x4EFFC.
    const Case cases[] = {{0x1000, 0x801CF000, 0x4F000}, {0x1004, 0x801CF010, 0x4EFFC}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(0x80334FFC, {0x50000});
        h.args({c.first}).call(func_80317128, {{0x80220EA8, 32}});
        EXPECT_EQ(h.rdram.word(0x80220EB8), 0x801CE000u);
        EXPECT_EQ(h.rdram.word(0x80220EBC), 0x801CE000u);
        EXPECT_EQ(h.rdram.word(0x80220EC0), c.first);
        EXPECT_EQ(h.rdram.word(0x80220EA8), c.want_main_start);
        EXPECT_EQ(h.rdram.word(0x80220EAC), c.want_main_start);
        EXPECT_EQ(h.rdram.word(0x80220EB0), c.want_main_size);
    }
    Harness h;
    h.rdram.write_words(0x80300000, {1, 2, 3, 4});
    // A pool record is four words: start, next free address, size, and a last word that set-up
    // clears. The start is rounded up to 16 bytes, from 0x80100001 to 0x80100010, while the size
    // is stored as given.
    h.args({0x80300000, 0x80100001, 0x777}).call(func_803170B4, {{0x80300000, 16}});
    EXPECT_EQ(h.rdram.word(0x80300000), 0x80100010u);
    EXPECT_EQ(h.rdram.word(0x80300004), 0x80100010u);
    EXPECT_EQ(h.rdram.word(0x80300008), 0x777u);
    EXPECT_EQ(h.rdram.word(0x8030000C), 0u);
}

TEST(Group14_182, TakesTwoSubPools) {
    // the pool's allocator, as its callers use it: the next address, moved on by the size
    Fake<fn::func_80317040> take([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t pool = gpr(ctx, reg::a0);
        const uint32_t at = lw(rdram, pool + 4);
        sw(rdram, pool + 4, at + gpr(ctx, reg::a1));
        returns(ctx, at);
    });
    Harness h;
    // The parent's cursor starts 0x500 bytes in. The first sub-pool is still expected at
    // 0x80200000, so the split has to rewind the parent to its start before it takes anything,
    // which gives up whatever was allocated there before.
    h.rdram.write_words(0x80220EF8, {0x80200000, 0x80200500, 0x1000, 0});
    h.rdram.write_words(0x80300000, {0x100, 0x240});
    h.args({0x80300000}).call(func_80317200, {{0x80220EF8, 48}});
    ASSERT_EQ(take.calls().size(), 2u);
    EXPECT_EQ(take.calls()[0].a[0], 0x80220EF8u);
    EXPECT_EQ(take.calls()[0].a[1], 0x100u);
    EXPECT_EQ(take.calls()[1].a[1], 0x240u);
    EXPECT_EQ(h.rdram.word(0x80220F08), 0x80200000u);
    EXPECT_EQ(h.rdram.word(0x80220F0C), 0x80200000u);
    EXPECT_EQ(h.rdram.word(0x80220F10), 0x100u);
    EXPECT_EQ(h.rdram.word(0x80220F18), 0x80200100u);
    EXPECT_EQ(h.rdram.word(0x80220F1C), 0x80200100u);
    EXPECT_EQ(h.rdram.word(0x80220F20), 0x240u);
    EXPECT_EQ(h.rdram.word(0x80220F24), 0u);
}

TEST(Group14_182, LevelDecaysByAQuarter) {
    // The new level is the old one less a quarter, with the quarter rounded down: 1000 - 250 =
    // 750. Below 4 the quarter is 0, so 3 stays 3 and never fades out. 0xFFFF counts as unsigned:
    // 65535 - 16383 = 49152 = 0xC000.
    const uint16_t cases[][2] = {{1000, 750}, {3, 3}, {0, 0}, {0xFFFF, 0xC000}};
    for (const auto& c : cases) {
        Harness h;
        h.rdram.write(0x80220DB6, {static_cast<uint8_t>(c[0] >> 8), static_cast<uint8_t>(c[0])});
        h.sets({reg::v0}).call(func_803178EC, {{0x80220DB6, 2}});
        EXPECT_EQ(h.rdram.half(0x80220DB6), c[1]);
        EXPECT_EQ(h.v0(), c[1]);
    }
}

TEST(Group14_182, SampleBufferTable) {
    // The failed request uses up a number as well, so the addresses skip 0x80304000 and the next
    // buffer is at 0x80305000. The failure adds no table entry and doesn't prevent the requests
    // for the second size.
    int n = 0; // the fifth request fails
    Fake<fn::func_80317040> take([&](uint8_t*, velkor_context* ctx) {
        returns(ctx, n == 4 ? 0 : 0x80300000 + 0x1000 * n);
        ++n;
    });
    Harness h;
    h.rdram.write_words(0x80226B70, {2});
    // Filling with ones shows which entry fields are really set to zero. The index lists get 0xEE
    // for the same reason, as their unused bytes are expected to be cleared too.
    for (uint32_t a = 0x80226338; a < 0x80226398; a += 4) {
        h.rdram.write_words(a, {0xFFFFFFFF});
    }
    for (uint32_t a = 0x80226948; a < 0x80226A48; a += 4) {
        h.rdram.write_words(a, {0xEEEEEEEE});
    }
    h.rdram.write(0x80226B4B, {0x77});
    h.call(func_80318634, {{0x80226338, 0x600}, {0x80226938, 8}, {0x80226948, 0x200}, {0x80226B49, 3}, {0x80226B68, 4}});
    ASSERT_EQ(take.calls().size(), 7u);
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(take.calls()[k].a[0], 0x80220EC8u);
        EXPECT_EQ(take.calls()[k].a[1], k < 5 ? 0x510u : 0x5A0u);
    }
    // The first word counts all entries, 4 + 2, and the second those of the first size. The second
    // group therefore begins at entry 4.
    EXPECT_EQ(h.rdram.word(0x80226938), 6u);
    EXPECT_EQ(h.rdram.word(0x8022693C), 4u);
    EXPECT_EQ(h.rdram.byte(0x80226B49), 4u);
    EXPECT_EQ(h.rdram.byte(0x80226B4B), 0u);
    EXPECT_EQ(h.rdram.word(0x80226B68), 0x5A0u);
    const uint32_t addresses[] = {0x80300000, 0x80301000, 0x80302000, 0x80303000, 0x80305000, 0x80306000};
    for (uint32_t e = 0; e < 6; ++e) {
        SCOPED_TRACE(e);
        const uint32_t entry = 0x80226338 + 16 * e;
        EXPECT_EQ(h.rdram.word(entry), addresses[e]);
        EXPECT_EQ(h.rdram.word(entry + 4), 0u);
        EXPECT_EQ(h.rdram.half(entry + 8), 0u);
        EXPECT_EQ(h.rdram.half(entry + 0xA), e < 4 ? 0x510u : 0x5A0u);
        EXPECT_EQ(h.rdram.byte(entry + 0xC), 0u);
        // Holds the entry's position in the index list of its own group, so the two refer to each
        // other: entry 5 stores 1 here, and byte 1 of the second list stores 5. Code that moves
        // entries within a list must update both.
        EXPECT_EQ(h.rdram.byte(entry + 0xD), e < 4 ? e : e - 4);
        EXPECT_EQ(h.rdram.byte(entry + 0xE), 0u);
    }
    for (uint32_t k = 0; k < 256; ++k) {
        EXPECT_EQ(h.rdram.byte(0x80226948 + k), k < 4 ? k : 0u) << k;
    }
    EXPECT_EQ(h.rdram.byte(0x80226A48), 4u);
    EXPECT_EQ(h.rdram.byte(0x80226A49), 5u);
}

// The list is a ring through its head: word 0 points back and word 1 forward. An insert goes in at
// the back, so after a and then b the chain runs head, a, b, head. The head's word 2 counts the
// nodes, and its word 3 is copied into each inserted node.
TEST(Group14_182, ListInsertAfterInit) {
    constexpr uint32_t head = 0x80300000;
    constexpr uint32_t a = 0x80300100;
    constexpr uint32_t b = 0x80300200;
    Harness h;
    h.rdram.write_words(head, {7, 7, 7, 0x1234});
    // Set-up points both links at the head itself, which is what an empty list looks like, and
    // clears the count. Word 3 belongs to the owner and has to survive.
    h.args({head}).call(func_8031A254, {{head, 16}});
    EXPECT_EQ(h.rdram.word(head), head);
    EXPECT_EQ(h.rdram.word(head + 4), head);
    EXPECT_EQ(h.rdram.word(head + 8), 0u);
    EXPECT_EQ(h.rdram.word(head + 12), 0x1234u);
    h.args({head, a}).call(func_8031BF14, {{head, 16}, {a, 16}});
    h.args({head, b}).call(func_8031BF14, {{head, 16}, {a, 16}, {b, 16}});
    const uint32_t want[][4] = {{b, a, 2, 0x1234}, {head, b, 0, 0x1234}, {a, head, 0, 0x1234}};
    const uint32_t at[] = {head, a, b};
    for (int k = 0; k < 3; ++k) {
        for (uint32_t w = 0; w < 4; ++w) {
            // The code under test need not define this word for an inserted node, so it isn't
            // compared; only the head uses it as the count.
            if (k > 0 && w == 2) {
                continue;
            }
            EXPECT_EQ(h.rdram.word(at[k] + 4 * w), want[k][w]) << k << " " << w;
        }
    }
    // a listed node stays where it is
    h.args({head, a}).call(func_8031BF14, {});
    EXPECT_EQ(h.rdram.word(head + 8), 2u);
}

TEST(Group14_182, CursorReads) {
    Harness h;
    h.rdram.write_words(0x80300000, {0x80300010});
    // The byte read comes first and leaves the cursor at an odd address, so the halfwords have to
    // be put together from single bytes. The byte is zero-extended (0x9A), the halfword
    // sign-extended (0x8001 gives 0xFFFF8001). The cursor moves by 1 + 2 + 2 = 5.
    h.rdram.write(0x80300010, {0x9A, 0x80, 0x01, 0x12, 0x34});
    h.args({0x80300000}).sets({reg::v0}).call(func_8031C03C, {{0x80300000, 4}});
    EXPECT_EQ(h.v0(), 0x9Au);
    h.args({0x80300000}).sets({reg::v0}).call(func_8031C050, {{0x80300000, 4}});
    EXPECT_EQ(h.v0(), 0xFFFF8001u);
    h.args({0x80300000}).sets({reg::v0}).call(func_8031C050, {{0x80300000, 4}});
    EXPECT_EQ(h.v0(), 0x1234u);
    EXPECT_EQ(h.rdram.word(0x80300000), 0x80300015u);
}

TEST(Group14_182, FirstFreeChannel) {
    // A slot is free when its owner word at +0x40 is zero. The values try the first slot, a middle
    // one and the last; -1 leaves every slot owned, which must give the placeholder.
    for (const int free : {0, 5, 31, -1}) {
        SCOPED_TRACE(free);
        Harness h;
        for (int n = 0; n < 32; ++n) {
            h.rdram.write_words(channels + 192 * n + 0x40, {n == free ? 0u : 0x80222618u});
        }
        h.sets({reg::v0}).call(func_8031BB5C);
        EXPECT_EQ(h.v0(), free < 0 ? placeholder : channels + 192 * static_cast<uint32_t>(free));
    }
}

TEST(Group14_182, ChannelsForTheMask) {
    constexpr uint32_t player = 0x80222618;
    constexpr uint32_t other = player + 0x140;
    constexpr uint32_t fresh = channels + 192 * 3;
    constexpr uint32_t owned = channels + 192 * 7;
    constexpr uint32_t foreign = channels + 192 * 8;
    // the first request finds channel 3, later ones none
    int n = 0;
    Fake<fn::func_8031BB5C> find([&](uint8_t*, velkor_context* ctx) { returns(ctx, n++ == 0 ? fresh : placeholder); });
    Fake<fn::func_8031BAF0> leave;
    Fake<fn::func_8031B830> take;
    Harness h;
    h.rdram.write(player + 3, {0x33, 0x44, 0, 0x66});
    // Unused entries hold the placeholder, not zero, so the code can follow any entry without a
    // null check.
    for (uint32_t c = 0; c < 16; ++c) {
        h.rdram.write_words(player + 0x2C + 4 * c, {placeholder});
    }
    h.rdram.write_words(player + 0x2C, {owned});
    // This slot now belongs to another player although the entry still points to it. The owner
    // word decides: the channel must not be detached or released here, as that would cut off a
    // channel the other player is using.
    h.rdram.write_words(player + 0x2C + 4 * 4, {foreign});
    h.rdram.write_words(owned + 0x40, {player});
    h.rdram.write_words(foreign + 0x40, {other});
    // Bits 0, 2 and 4 ask for channels, and bit 16 lies outside the 16 entries, so three searches
    // follow. The old channel of entry 0 is detached first. Entry 0 then gets the fresh slot, and
    // entries 2 and 4 fall back to the placeholder.
    h.args({player, 0x10015}).call(func_8031BBA4, {{player, 0x140}, {channels, 32 * 192}, {0x80332E50, 4}});
    ASSERT_EQ(leave.calls().size(), 1u);
    EXPECT_EQ(leave.calls()[0].a[0], owned);
    EXPECT_EQ(h.rdram.word(owned + 0x40), 0u);
    EXPECT_EQ(h.rdram.word(foreign + 0x40), other);
    EXPECT_EQ(find.calls().size(), 3u);
    ASSERT_EQ(take.calls().size(), 1u);
    EXPECT_EQ(take.calls()[0].a[0], fresh);
    EXPECT_EQ(h.rdram.word(player + 0x2C), fresh);
    EXPECT_EQ(h.rdram.word(fresh + 0x40), player);
    EXPECT_EQ(h.rdram.byte(fresh + 5), 0x66u);
    EXPECT_EQ(h.rdram.byte(fresh + 2), 0x44u);
    EXPECT_EQ(h.rdram.byte(fresh + 1), 0x33u);
    EXPECT_EQ(h.rdram.word(player + 0x2C + 8), placeholder);
    EXPECT_EQ(h.rdram.word(player + 0x2C + 16), placeholder);
    // A failed search stores 0x10000 plus the entry number. Entries 2 and 4 both fail, and the
    // later one overwrites the earlier, so 0x10004 remains.
    EXPECT_EQ(h.rdram.word(0x80332E50), 0x10004u);
}

TEST(Group14_182, TakesAndStartsANote) {
    constexpr uint32_t pool = 0x80300000;
    for (const uint32_t got : {0u, 0x80310000u}) {
        // The list routine may leave anything in a1 (a caller-saved register).
        Fake<fn::func_8031BF54> list_take([&](uint8_t*, velkor_context* ctx) {
            returns(ctx, got);
            set_gpr(ctx, reg::a1, 0xDEAD);
        });
        Fake<fn::func_8031A7C8> start;
        Fake<fn::func_8031BF14> insert;
        Harness h;
        h.args({pool, 0x55}).sets({reg::v0}).call(func_8031A89C);
        EXPECT_EQ(h.v0(), got);
        ASSERT_EQ(list_take.calls().size(), 1u);
        // The pool's list at +16 supplies the note and the one at +32 receives it once started.
        // The links sit inside the note at +0xA4, so the insert is given that address while the
        // caller gets the note's own.
        EXPECT_EQ(list_take.calls()[0].a[0], pool + 16);
        ASSERT_EQ(start.calls().size(), got ? 1u : 0u);
        ASSERT_EQ(insert.calls().size(), got ? 1u : 0u);
        if (got) {
            EXPECT_EQ(start.calls()[0].a[0], got);
            // The second argument has to be saved across the list call, which overwrites a1 here.
            // Passing the register straight on would start the note with 0xDEAD.
            EXPECT_EQ(start.calls()[0].a[1], 0x55u);
            EXPECT_EQ(insert.calls()[0].a[0], pool + 32);
            EXPECT_EQ(insert.calls()[0].a[1], got + 0xA4);
        }
    }
}

TEST(Group14_182, LayerValueAfterRelease) {
    Fake<fn::func_80319F84> release;
    Harness h;
    h.rdram.write_words(0x80300000 + 0x2C, {0x80310000});
    // The word at +0x2C goes to the release call, and the new value is stored at +0x30. The two
    // fields are neighbours and only the second is written.
    h.args({0x80300000, 0xABCD}).call(func_8031A794, {{0x80300030, 4}});
    ASSERT_EQ(release.calls().size(), 1u);
    EXPECT_EQ(release.calls()[0].a[0], 0x80310000u);
    EXPECT_EQ(h.rdram.word(0x80300030), 0xABCDu);
}

// The table runs from 0x80226338 for 96 * 16 = 0x600 bytes, up to 0x80226938, where the count
// itself lives. One entry more would overwrite it, so the limit also has to stop the requests for
// the second size.
TEST(Group14_182, SampleBufferTableStopsAtItsEnd) {
    // 96 entries of 16 bytes fit before the entry count; with 95 made only one more is
    Fake<fn::func_80317040> take([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80300000); });
    Harness h;
    h.rdram.write_words(0x80226B70, {2});
    h.rdram.write_words(0x80226938, {95});
    h.call(func_80318634, {{0x80226338, 0x600}, {0x80226938, 8}, {0x80226948, 0x200}, {0x80226B49, 3}, {0x80226B68, 4}});
    EXPECT_EQ(take.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(0x80226938), 96u);
    EXPECT_EQ(h.rdram.word(0x80226338 + 16 * 95), 0x80300000u);
    // Counts the entries this call made, while the word before it is the running total. The index
    // list holds table positions, so its first byte is 95.
    EXPECT_EQ(h.rdram.word(0x8022693C), 1u);
    EXPECT_EQ(h.rdram.byte(0x80226948), 95u);
}

TEST(Group14_182, LayerSetUpInAChannelSlot) {
    constexpr uint32_t channel = 0x80300000;
    constexpr uint32_t layer = 0x80310000;
    constexpr uint32_t slot = channel + 0x44 + 4 * 3;
    struct Case {
        uint32_t in_slot, from_list;
        int32_t v0;
        bool kept, taken;
    };
    // A layer already in the slot is cleaned up and used again, without touching the free list. An
    // empty slot takes one from that list, and if the list is empty too the result is -1 and
    // nothing is reset.
    const Case cases[] = {
        {layer, 0, 0, true, false},
        {0, layer, 0, false, true},
        {0, 0, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in_slot);
        Fake<fn::func_80319F64> keep;
        Fake<fn::func_8031BF54> list_take([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.from_list); });
        Harness h;
        h.rdram.write_words(slot, {c.in_slot});
        h.rdram.write_words(channel + 0x78, {0x11223344, 0x80345678});
        for (uint32_t at = layer; at < layer + 0x70; at += 4) {
            h.rdram.write_words(at, {0xFFFFFFFF});
        }
        h.rdram.write(layer, {0x7F});
        h.args({channel, 3}).sets({reg::v0}).call(func_8031B940, {{slot, 4}, {layer, 0x70}});
        EXPECT_EQ(static_cast<int32_t>(h.v0()), c.v0);
        ASSERT_EQ(keep.calls().size(), c.kept ? 1u : 0u);
        ASSERT_EQ(list_take.calls().size(), c.taken ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(keep.calls()[0].a[0], layer);
        } else {
            EXPECT_EQ(list_take.calls()[0].a[0], 0x80225C98u);
        }
        // At most one of the two values is nonzero in a case, so the OR gives the layer that
        // should be in the slot, or 0 after a failure.
        EXPECT_EQ(h.rdram.word(slot), c.in_slot | c.from_list);
        if (c.v0 != 0) {
            EXPECT_EQ(h.rdram.word(layer + 0x50), 0xFFFFFFFFu);
            continue;
        }
        // Words of the reset layer: flags 0x8F, +1 = 0, +2 = 128; the copied channel words with
        // the first byte of +0x14 cleared; 0.5 at +0x28; what the reset leaves stays 0xFF.
        const std::pair<uint32_t, uint32_t> words[] = {
            {0x00, 0x8F0080FF}, {0x04, 0x00FFFFFF}, {0x14, 0x00223344}, {0x18, 0x80345678},
            {0x1C, 0xFFFF0000}, {0x24, 0x00000000}, {0x28, 0x3F000000}, {0x3C, 0x00000000},
            {0x40, 0x0000FFFF}, {0x44, 0x00000000}, {0x48, 0x00000000}, {0x50, channel},
            {0x6C, 0x00FFFFFF},
        };
        // Whole words are compared so that bytes the reset must leave alone are checked too. At
        // +0x1C, 0xFFFF0000 means that just the halfword at +0x1E was cleared. The word at +0x50
        // points back to the channel. Bit 7 of the old flags 0x7F goes up and bits 4 to 6 go down.
        for (const auto& [offset, value] : words) {
            EXPECT_EQ(h.rdram.word(layer + offset), value) << std::hex << offset;
        }
    }
}

namespace {

constexpr uint32_t player = 0x80222618;
constexpr Range player_range{player, 0x140};
constexpr uint32_t bank_table = 0x80310000;
constexpr uint32_t bank_status = 0x802214D0;
constexpr uint32_t bank_space = 0x80320000;
constexpr uint32_t bank_rom = 0x00B00000;

// The bank loader's neighbours as their service entries say: the cache gives `space` (0 when it
// has none), the head read copies the ROM head given, a chunk moves up to 4096 bytes on.
struct BankLoad {
    Harness h;
    uint32_t space = bank_space;
    Fake<fn::func_803173FC> cache{[this](uint8_t*, velkor_context* c) { returns(c, space); }};
    Fake<fn::func_80318040> head{[](uint8_t* rdram, velkor_context* c) {
        // Wider than a byte on purpose: the player keeps the counts in single bytes, so 0x123 is
        // expected there as 0x23.
        sw(rdram, gpr(c, reg::a1), 0x00000123); // 0x23 instruments
        sw(rdram, gpr(c, reg::a1) + 4, 0x00000045);
    }};
    // The three arguments are addresses of the player's cursors, updated in place: ROM position,
    // memory position and bytes left. A last piece shorter than 4096 bytes brings the remainder to
    // exactly 0, which the later ticks use to see the end.
    Fake<fn::func_80318130> chunk{[](uint8_t* rdram, velkor_context* c) {
        const uint32_t left = lw(rdram, gpr(c, reg::a2));
        const uint32_t n = left < 4096 ? left : 4096;
        sw(rdram, gpr(c, reg::a2), left - n);
        sw(rdram, gpr(c, reg::a0), lw(rdram, gpr(c, reg::a0)) + n);
        sw(rdram, gpr(c, reg::a1), lw(rdram, gpr(c, reg::a1)) + n);
    }};
    Fake<fn::osCreateMesgQueue_velkor> queue;
    BankLoad() {
        h.rdram.write_words(0x80226B50, {bank_table});
        // The table has a 4-byte head and then 8 bytes for each bank, the ROM address and the
        // length, so this is the entry of bank 5.
        h.rdram.write_words(bank_table + 4 + 8 * 5, {bank_rom, 5000});
        h.rdram.write(player, {0x80});
        // Marks the message slot: a started load must clear it to 0, and a refused one must leave
        // the 0x77.
        h.rdram.write_words(player + 0x118, {0x77});
    }
    void call() {
        h.args({5, 2, player}).sets({reg::v0}).call(func_80318C8C, {player_range, {bank_status, 64}});
    }
};

} // namespace

TEST(Group14_182, ABankLoadReadsTheHeadAndStartsItsFirstChunk) {
    BankLoad k;
    k.call();
    EXPECT_EQ(k.h.v0(), bank_space);
    ASSERT_EQ(k.cache.calls().size(), 1u);
    const auto& c = k.cache.calls()[0];
    // 5000 + 30 = 5030 rounds down to 5024, and the 16 bytes of the head are read separately,
    // which leaves 5008 for the bank's body.
    EXPECT_EQ(c.a, (std::array<uint32_t, 4>{0x802210F8, 1, 5008, 2})); // (5000 + 30) & ~15, less the head
    EXPECT_EQ(c.stack[0], 5u);
    ASSERT_EQ(k.head.calls().size(), 1u);
    EXPECT_EQ(k.head.calls()[0].a[0], bank_rom);
    EXPECT_EQ(k.head.calls()[0].a[2], 16u);
    EXPECT_EQ(k.h.rdram.byte(player + 7), 5u);
    EXPECT_EQ(k.h.rdram.byte(player + 8), 0x23u);
    EXPECT_EQ(k.h.rdram.byte(player + 9), 0x45u);
    EXPECT_EQ(k.h.rdram.word(player + 0x134), bank_space);
    EXPECT_EQ(k.h.rdram.word(player + 0x118), 0u);
    // Bit 3 marks a load in progress; the other flags stay. The status byte of the bank moves
    // along with it: 1 while loading and 2 when complete.
    EXPECT_EQ(k.h.rdram.byte(player), 0x88u);
    EXPECT_EQ(k.h.rdram.byte(bank_status + 5), 1u);
    ASSERT_EQ(k.queue.calls().size(), 1u);
    // The queue call takes three arguments, so whatever is in a3 has no meaning. Comparing it with
    // itself lets the whole array be checked at once.
    EXPECT_EQ(k.queue.calls()[0].a, (std::array<uint32_t, 4>{player + 0x100, player + 0x118, 1, k.queue.calls()[0].a[3]}));
    // the first chunk has gone: the cursors moved by 4096
    ASSERT_EQ(k.chunk.calls().size(), 1u);
    const auto& ch = k.chunk.calls()[0];
    EXPECT_EQ(ch.a, (std::array<uint32_t, 4>{player + 0x138, player + 0x130, player + 0x13C, player + 0x100}));
    EXPECT_EQ(ch.stack[0], player + 0x11C);
    EXPECT_EQ(k.h.rdram.word(player + 0x138), bank_rom + 16 + 4096);
    EXPECT_EQ(k.h.rdram.word(player + 0x130), bank_space + 4096);
    EXPECT_EQ(k.h.rdram.word(player + 0x13C), 5008u - 4096);
}

// The cache is asked before anything is changed, so a refusal leaves the player's flags, message
// slot and bank status as they were.
TEST(Group14_182, ABankTheCacheRefusesIsNotStarted) {
    BankLoad k;
    k.space = 0;
    k.call();
    EXPECT_EQ(k.h.v0(), 0u);
    EXPECT_TRUE(k.head.calls().empty());
    EXPECT_TRUE(k.chunk.calls().empty());
    EXPECT_EQ(k.h.rdram.byte(player), 0x80u);
    EXPECT_EQ(k.h.rdram.word(player + 0x118), 0x77u);
    EXPECT_EQ(k.h.rdram.byte(bank_status + 5), 0u);
}

TEST(Group14_182, TheStartedBankCompletesInThePlayersTicks) {
    BankLoad k;
    Fake<fn::func_803188F4> relocate;
    k.h.rdram.write_words(0x80226B54, {0x80311000}); // sample banks
    k.h.rdram.write_words(0x80226B60, {0x80312000}); // bank summaries
    k.call();
    // each tick with the chunk's message in continues the load, the last one completes it
    for (int tick = 0; tick < 2; ++tick) {
        k.h.rdram.write_words(player + 0x118, {1});
        k.h.args({player}).call(func_8031D9EC, {player_range, {bank_status, 64}, {0x80312000, 0x100}});
    }
    EXPECT_EQ(k.chunk.calls().size(), 2u); // 4096 + 912 bytes
    EXPECT_EQ(k.h.rdram.word(player + 0x130), bank_space + 5008);
    EXPECT_EQ(k.h.rdram.byte(bank_status + 5), 2u);
    EXPECT_EQ(k.h.rdram.byte(player) & 0x08, 0u);
    ASSERT_EQ(relocate.calls().size(), 1u);
    EXPECT_EQ(relocate.calls()[0].a[0], bank_space);
    EXPECT_EQ(relocate.calls()[0].a[2], 0x23u);
    EXPECT_EQ(relocate.calls()[0].a[3], 0x45u);
}

namespace {

constexpr uint32_t layer = 0x80301000, channel = 0x80302000, samples = 0x80303000, waves = 0x80304000;
constexpr Range layer_range{layer, 0x60};
constexpr Range sample_range{samples + 0x110, 128};

// Sets up a note with the sample count and waveform number of its last fill, so a test can choose
// whether they match what the layer asks for now. `r` is the layer's frequency value, and the
// wanted waveform number is a signed halfword in the channel.
void plant_synthetic(Harness& h, float r, int16_t wave_number, uint8_t count, uint8_t number) {
    h.rdram.write_f32(layer + 0x20, r);
    h.rdram.write_words(layer + 0x50, {channel});
    h.rdram.write(channel + 0x18, {static_cast<uint8_t>(static_cast<uint16_t>(wave_number) >> 8),
                                   static_cast<uint8_t>(wave_number)});
    h.rdram.write(note + 5, {count, number});
    h.rdram.write_words(note + 0x34, {samples});
    // which of the four table words a waveform number takes is this code's choice: all four name one wave
    for (uint32_t k = 0; k < 4; ++k) {
        h.rdram.write_words(0x80333DC0 + 4 * k, {waves});
    }
    // Each sample carries its own position, so a copied value shows where in the waveform it came
    // from.
    for (uint32_t j = 0; j < 64; ++j) {
        const uint16_t v = static_cast<uint16_t>(0x1000 + j);
        h.rdram.write(waves + 2 * j, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
    for (uint32_t i = 0; i < 4; ++i) {
        h.rdram.write_f32(0x80338E18 + 4 * i, 10.0f * static_cast<float>(i + 1));
    }
}

} // namespace

TEST(Group14_182, ASyntheticNoteTakesTheSamplesOfItsOctave) {
    struct Case {
        float r;
        uint8_t count;
        uint32_t step;
        float factor;
    };
    // Count times step is always 64: the higher `r`, the fewer samples make up one period. 1.0
    // already belongs to the second row and 4.0 to the last. The stored value is scaled by that
    // row's factor, for example 1.5 * 20 = 30.
    const Case cases[] = {{0.5f, 64, 1, 10.0f}, {1.0f, 32, 2, 20.0f}, {1.5f, 32, 2, 20.0f}, {3.0f, 16, 4, 30.0f},
                          {4.0f, 8, 8, 40.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        Fake<fn::func_80325D20_velkor> empty;
        Harness h;
        plant_synthetic(h, c.r, 129, 7, 129);
        h.args({note, layer}).sets({reg::v0}).call(func_80319FA4, {note_range, layer_range, sample_range});
        EXPECT_EQ(h.v0(), 7u); // the previous count
        EXPECT_EQ(h.rdram.byte(note + 5), c.count);
        EXPECT_EQ(h.rdram.byte(note + 6), 129u);
        EXPECT_EQ(h.rdram.f32(layer + 0x20), c.r * c.factor);
        // every step-th sample of the waveform, repeated to fill 64
        for (uint32_t j = 0; j < 64; ++j) {
            // With a step of 2, sample 33 comes from position 66 & 63 = 2, so the 32-sample period
            // starts over after 32 samples and the buffer is filled to its end.
            EXPECT_EQ(h.rdram.half(samples + 0x110 + 2 * j), 0x1000 + ((j * c.step) & 63)) << j;
        }
        EXPECT_EQ(empty.calls().size(), 1u);
    }
}

TEST(Group14_182, ASyntheticNoteRefillsOnlyOnANewCountOrWaveform) {
    struct Case {
        const char* name;
        uint8_t count, number;
        int16_t wave_number;
        bool fills;
        uint16_t first_sample;
    };
    // An `r` of 1.5 calls for 32 samples, so the first row matches in both count and waveform and
    // must leave the buffer alone. The note keeps only the low byte of the number: 0x7FFF is
    // stored as 0xFF.
    const Case cases[] = {
        {"unchanged", 32, 130, 130, false, 0},
        {"a new count", 64, 130, 130, true, 0x1000},
        {"a new waveform", 32, 129, 130, true, 0x1000},
        {"any waveform number reads inside the table", 32, 130, 0x7FFF, true, 0x1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80325D20_velkor> empty;
        Harness h;
        plant_synthetic(h, 1.5f, c.wave_number, c.count, c.number);
        // Differs from every waveform sample, so its survival proves that no fill took place.
        h.rdram.write(samples + 0x110, {0xAB, 0xCD});
        h.args({note, layer}).sets({reg::v0}).call(func_80319FA4, {note_range, layer_range, sample_range});
        EXPECT_EQ(h.v0(), c.count);
        EXPECT_EQ(h.rdram.byte(note + 6), static_cast<uint8_t>(c.wave_number));
        EXPECT_EQ(h.rdram.half(samples + 0x110), c.fills ? c.first_sample : 0xABCDu);
    }
}

TEST(Group14_182, AStartedNoteTakesItsReleaseStepFromTheUpdatesAFrame) {
    // The step is 0x8000 divided by the updates as a signed byte, rounded toward zero: 32768 / 3 =
    // 10922 = 0x2AAA, and 32768 / -2 = -16384 = 0xC000.
    for (const auto& [updates, step] : {std::pair{int8_t{2}, 0x4000u}, std::pair{int8_t{3}, 0x2AAAu},
                                       std::pair{int8_t{-2}, 0xC000u}}) {
        SCOPED_TRACE(static_cast<int>(updates));
        Harness h;
        // The updates value is the second byte. The 4 in front of it would give a step of 0x2000,
        // so reading the wrong byte can't pass unnoticed.
        h.rdram.write(0x80226B7D, {0x04, static_cast<uint8_t>(updates)});
        h.rdram.write(note + 0x54, {0x21});
        h.args({note, 0x12345678}).call(func_8031A7C8, {note_range});
        EXPECT_EQ(h.rdram.word(note + 0x30), 0x12345678u);
        EXPECT_EQ(h.rdram.byte(note + 4), 1u);
        EXPECT_EQ(h.rdram.byte(note + 0x54), 0x31u);
        EXPECT_EQ(h.rdram.half(note + 0x62), step);
    }
}

TEST(Group14_182, NoUpdatesAFrameEndInTheBreak) {
    Harness h;
    h.rdram.write(0x80226B7D, {0x04, 0x00});
    // Dividing by 0 must end in the break and not store a step. The address is matched only by its
    // form, so the test doesn't depend on where the break is.
    EXPECT_GAME_EXIT(h.args({note, 1}).call(func_8031A7C8), "Encountered break at original vram 0x[0-9A-F]{8}");
}

namespace {

constexpr uint32_t bank_records = 0x80313000, instrument_list = 0x80313100;
constexpr uint32_t range_a = 0x80200000, range_b = 0x80280000;

struct InstrumentKit {
    Harness h;
    // The channel's byte +5 chooses the 12-byte bank record, here record 3, which holds the
    // instrument count at +1 and the list address at +4. The list may be longer than `count`,
    // which lets a test show that entries past the count aren't used.
    InstrumentKit(uint8_t count, std::vector<uint32_t> instruments) {
        h.rdram.write_words(0x80226B60, {bank_records});
        h.rdram.write(channels + 5, {3});
        h.rdram.write(bank_records + 12 * 3 + 1, {count});
        h.rdram.write_words(bank_records + 12 * 3 + 4, {instrument_list});
        for (size_t i = 0; i < instruments.size(); ++i) {
            h.rdram.write_words(instrument_list + 4 * static_cast<uint32_t>(i), {instruments[i]});
        }
        // Each range is written as start, cursor and size, in the order of a pool record. The
        // cursors are 0, yet instruments inside the ranges are accepted, so the check must rest on
        // start and size.
        h.rdram.write_words(0x802210FC, {range_a, 0, 0x1000});
        h.rdram.write_words(0x80221290, {range_b, 0, 0x800});
        for (uint32_t at : {range_a, range_a + 0x1000, range_b + 0x10, range_b + 0x810}) {
            // The low half of the address goes into the second word, so the copied value tells
            // which instrument was read. 0xAA sits in byte 3 of the first word.
            h.rdram.write_words(at, {0x000000AA, 0xC0DE0000 | (at & 0xFFFF)});
        }
        h.rdram.write_words(channels + 0x3C, {0x11111111, 0x22222222});
        h.rdram.write_words(channels + 0x78, {0x33333333, 0x44444444});
        h.rdram.write_words(0x80332E50, {0x55});
    }
    void call(uint32_t number) {
        h.args({channels, number, channels + 0x3C, channels + 0x78}).sets({reg::v0})
            .call(func_8031CE54, {{channels + 0x3C, 4}, {channels + 0x78, 8}, {0x80332E50, 4}});
    }
};

} // namespace

TEST(Group14_182, AnInstrumentInSoundMemoryIsHandedOut) {
    struct Case {
        const char* name;
        uint8_t count;
        std::vector<uint32_t> instruments;
        uint32_t number;
        uint32_t want;
    };
    const Case cases[] = {
        {"in the first range", 3, {range_a, 0, range_b + 0x10}, 0, range_a},
        {"at the first range's very end", 2, {0, range_a + 0x1000}, 1, range_a + 0x1000},
        {"in the second range", 3, {range_a, 0, range_b + 0x10}, 2, range_b + 0x10},
        {"a number past the count takes the last", 3, {range_a, 0, range_b + 0x10, range_a, range_a}, 9, range_b + 0x10},
        {"an empty entry takes the nearest below", 3, {range_a, 0, range_b + 0x10}, 1, range_a},
        {"two empty entries take the nearest below", 4, {range_a, range_b + 0x10, 0, 0}, 3, range_b + 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentKit k(c.count, c.instruments);
        k.call(c.number);
        // The result is a plain 1 for success whichever entry was used, so a caller can't learn
        // from it that another instrument was substituted.
        EXPECT_EQ(k.h.v0(), 1u);
        EXPECT_EQ(k.h.rdram.word(channels + 0x3C), c.want);
        EXPECT_EQ(k.h.rdram.word(channels + 0x7C), 0xC0DE0000 | (c.want & 0xFFFF));
        EXPECT_EQ(k.h.rdram.word(channels + 0x78), 0xAA333333u); // byte +0 only
        EXPECT_EQ(k.h.rdram.word(channels + 0x40), 0x22222222u);  // the owning player stays
        EXPECT_EQ(k.h.rdram.word(0x80332E50), 0x55u);
    }
}

TEST(Group14_182, AnInstrumentOutsideSoundMemoryOrAnEmptyBankIsRefused) {
    struct Case {
        const char* name;
        uint8_t count;
        std::vector<uint32_t> instruments;
        uint32_t number;
        uint32_t failure;
        uint32_t instrument_out;
    };
    const Case cases[] = {
        {"past the second range", 2, {range_a, range_b + 0x811}, 1, 0x20001, 0},
        {"below the first range", 1, {range_a - 4}, 0, 0x20000, 0},
        {"every entry empty", 2, {0, 0}, 1, 0x200FF, 0},
        {"an empty bank", 0, {range_a}, 0, 0x55, 0x11111111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentKit k(c.count, c.instruments);
        k.call(c.number);
        EXPECT_EQ(k.h.v0(), 0u);
        EXPECT_EQ(k.h.rdram.word(0x80332E50), c.failure);
        EXPECT_EQ(k.h.rdram.word(channels + 0x3C), c.instrument_out);
        EXPECT_EQ(k.h.rdram.word(channels + 0x78), 0x33333333u);
        EXPECT_EQ(k.h.rdram.word(channels + 0x7C), 0x44444444u);
    }
}
