// Display-list builders, text entries and spawn lists.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

constexpr uint32_t record = 0x80206000;
constexpr uint32_t block = 0x80207000;

// Stands in for segment lookup: the top byte is dropped and the low 24 bits are placed at
// 0x80400000, so 0x07004930 becomes 0x80404930. Addresses that differ only in their segment
// therefore land on the same place, which matters when planting targets.
void resolve(uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, (gpr(ctx, reg::a0) & 0x00FFFFFF) | 0x80400000u); }

} // namespace

TEST(Group18_109, DisplayDataBySelector) {
    struct Case {
        uint32_t mode;
        int32_t selector;
        uint32_t address; // 0 = no call
    };
    // Four selectors draw in mode 1, each with its own address. The last two rows show that an
    // unlisted selector draws nothing, and that a listed one draws nothing in another mode. v0 is
    // 0 in every case, so it does not tell a caller whether anything was drawn.
    for (const Case& c : {Case{1, 2049, 0x07004930}, Case{1, 2050, 0x070049B4}, Case{1, 5120, 0x07016840}, Case{1, 5121, 0x07016904},
                          Case{1, 2051, 0}, Case{2, 2049, 0}}) {
        Fake<fn::func_80277F50> seg(resolve);
        Fake<fn::func_802D1330> draw;
        Harness h;
        word(h, record + 0x18, c.selector);
        h.sets({reg::v0}).args({c.mode, record}).call(func_802D2108);
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(draw.calls().size(), c.address ? 1u : 0u);
        if (c.address) {
            EXPECT_EQ(seg.calls()[0].a[0], c.address);
            EXPECT_EQ(draw.calls()[0].a[0], (c.address & 0xFFFFFF) | 0x80400000u);
            EXPECT_EQ(draw.calls()[0].a[1], 7u);
        }
    }
}

TEST(Group18_109, ThreeCommandList) {
    struct Case {
        uint32_t mode, given;
        uint32_t v0;
    };
    // The rows are success, a failed allocation and a mode that builds nothing. The last two
    // return 0 and leave the record alone, so the half at record + 2 may change only once a block
    // has been obtained.
    for (const Case& c : {Case{1, block, block}, Case{1, 0, 0}, Case{0, block, 0}}) {
        Fake<fn::func_80278F2C> alloc(returns(c.given));
        Harness h;
        half(h, record + 2, 0x7A55);
        h.sets({reg::v0}).args({c.mode, record}).call(func_802D28CC, {{record + 2, 2}, {block, 24}});
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(alloc.calls().size(), c.mode == 1 ? 1u : 0u);
        if (c.mode == 1) {
            // Three commands of two words each: 3 * 8 = 24 bytes.
            EXPECT_EQ(alloc.calls()[0].a[0], 24u);
        }
        if (c.v0 != 0) {
            // The low byte 0x55 is kept and the high byte is replaced by 1, so 0x7A55 becomes
            // 0x0155.
            EXPECT_EQ(h.rdram.half(record + 2), 0x0155u);
            for (uint32_t i = 0; i < 6; ++i) {
                const uint32_t expected[] = {0x06000000, 0x020174C0, 0x06000000, 0x07026400, 0xB8000000, 0};
                EXPECT_EQ(h.rdram.word(block + 4 * i), expected[i]);
            }
        } else {
            EXPECT_EQ(h.rdram.half(record + 2), 0x7A55u);
        }
    }
}

TEST(Group18_109, ClearsDifferentTargets) {
    constexpr uint32_t list = 0x80208000, value = 0x80209000;
    Fake<fn::func_80277F50> seg(resolve);
    Harness h;
    half(h, value, 5);
    // The zero ends the list. The entry after it would qualify for clearing, so its untouched byte
    // and the count of three lookups both show that reading stopped there.
    h.rdram.write_words(list, {0x0A001000, 0x0A002000, 0x0A003000, 0, 0x0A004000});
    for (uint32_t t : {0x80401000u, 0x80402000u, 0x80403000u, 0x80404000u}) {
        h.rdram.write(t, {0, 0, 0, 0, 0, 0, 0, 9});
    }
    // Has to follow the loop, which writes zeros over this half. With 5 here the second target
    // equals the value and keeps its byte 7, while the first and third hold 0, differ from 5 and
    // are cleared.
    half(h, 0x80402000, 5);
    h.args({value, list}).call(func_802D29C0, {{0x80401007, 1}, {0x80403007, 1}});
    ASSERT_EQ(seg.calls().size(), 3u);
    EXPECT_EQ(h.rdram.byte(0x80401007), 0u);
    EXPECT_EQ(h.rdram.byte(0x80402007), 9u);
    EXPECT_EQ(h.rdram.byte(0x80403007), 0u);
    EXPECT_EQ(h.rdram.byte(0x80404007), 9u);
}

TEST(Group18_109, BadgeByFlags) {
    struct Case {
        uint8_t b5, b6;
        uint32_t mode; // 0 = none
    };
    // Bit 0x20 or 0x08 in the second byte gives mode 1 even while the low three bits of the first
    // are set, so the second byte is decided first. 0x47 has none of the bits in 0x38, which
    // leaves 0x01 in the first byte to give mode 2. The last row sets only bits outside 0x07 and
    // 0x38 and draws nothing.
    for (const Case& c : {Case{0x07, 0x20, 1}, Case{0x07, 0x08, 1}, Case{0x01, 0x47, 2}, Case{0x04, 0x00, 2}, Case{0xF8, 0xC7, 0}}) {
        Fake<fn::func_802D2EB8> draw;
        Harness h;
        h.rdram.write(record + 5, {c.b5, c.b6});
        h.args({record, 0x77}).call(func_802D379C);
        ASSERT_EQ(draw.calls().size(), c.mode ? 1u : 0u);
        if (c.mode == 1) {
            EXPECT_EQ(draw.calls()[0].a, (std::array<uint32_t, 4>{1, record, 0x77, 50}));
            // The first four arguments travel in registers, and the fifth and sixth are read from
            // the stack.
            EXPECT_EQ(draw.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{80, 100}));
        } else if (c.mode == 2) {
            EXPECT_EQ(draw.calls()[0].a, (std::array<uint32_t, 4>{2, record, 0x77, 40}));
            EXPECT_EQ(draw.calls()[0].stack_words<2>(), (std::array<uint32_t, 2>{70, 100}));
        }
    }
}

TEST(Group18_109, QueuesTextEntries) {
    struct Case {
        std::string text;
        uint32_t given;
        uint16_t stored;
    };
    // The rows cover a short text, an empty one, one longer than the 50 characters an entry can
    // hold, and a failed allocation. The stored length leaves out the terminator, and 60
    // characters are cut to 50.
    for (const Case& c : {Case{"HELLO", block, 5}, Case{"", block, 0}, Case{std::string(60, 'x'), block, 50}, Case{"LOST", 0, 0}}) {
        Fake<fn::func_80278C58> alloc(returns(c.given));
        Harness h;
        word(h, 0x8033B494, 0x12340000);
        half(h, 0x80331360, 3);
        std::vector<uint8_t> bytes(c.text.begin(), c.text.end());
        bytes.push_back(0);
        h.rdram.write(record, bytes);
        // First byte past the 60-byte entry. It must survive the 60-character text, which would
        // reach it if the copy were not cut.
        h.rdram.write(block + 60, {0xEE});
        // Count 3 selects the slot at 3 * 4 = 12. The filler shows that the slot is written even
        // when allocation fails: it then becomes 0, while the count stays at 3 and the next entry
        // can reuse it.
        word(h, 0x80361320 + 12, 0x5555);
        h.args({0xFFFFFFF6, 44, record}).call(func_802D6554, {{0x80331360, 2}, {0x80361320 + 12, 4}, {block, 60}});
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], 0x12340000u);
        // The size is two words, a 16-bit length and 50 characters: 4 + 4 + 2 + 50 = 60.
        EXPECT_EQ(alloc.calls()[0].a[1], 60u);
        EXPECT_EQ(h.rdram.word(0x80361320 + 12), c.given);
        EXPECT_EQ(s16_at(h, 0x80331360), c.given ? 4 : 3);
        if (c.given) {
            EXPECT_EQ(h.rdram.word(block), 0xFFFFFFF6u);
            EXPECT_EQ(h.rdram.word(block + 4), 44u);
            EXPECT_EQ(h.rdram.half(block + 8), c.stored);
            EXPECT_EQ(h.rdram.read(block + 10, c.stored), std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.stored));
            EXPECT_EQ(h.rdram.byte(block + 60), 0xEEu);
        }
    }
}

// The table of queued entries holds 52 words: a count outside 0-51 queues nothing, so the words
// around the table keep their values and no block is taken.
TEST(Group18_109, TextQueueOutsideTheTableDropsTheEntry) {
    for (int16_t count : {int16_t{52}, int16_t{60}, int16_t{-1}, int16_t{-32768}}) {
        Fake<fn::func_80278C58> alloc(returns(block));
        Harness h;
        word(h, 0x8033B494, 0x12340000);
        half(h, 0x80331360, count);
        h.rdram.write(record, {'A', 'B', 0});
        // The count is sign-extended before scaling, so -1 gives 0x8036131C, the word just below
        // the table, and 52 gives the word just past its end.
        const uint32_t slot = 0x80361320 + 4 * static_cast<uint32_t>(static_cast<int32_t>(count));
        word(h, slot, 0x5555);
        // No ranges are listed, since a refused entry should change no memory.
        h.args({1, 2, record}).call(func_802D6554);
        EXPECT_TRUE(alloc.calls().empty()) << count;
        EXPECT_EQ(h.rdram.word(slot), 0x5555u) << count;
        EXPECT_EQ(s16_at(h, 0x80331360), count);
    }
    // The first and the last slot of the table are used.
    for (int16_t count : {int16_t{0}, int16_t{51}}) {
        Fake<fn::func_80278C58> alloc(returns(block));
        Harness h;
        half(h, 0x80331360, count);
        h.rdram.write(record, {'A', 0});
        const uint32_t slot = 0x80361320 + 4 * static_cast<uint32_t>(count);
        // Ten header bytes and one character make 11: the terminator is not copied into the entry.
        h.args({1, 2, record}).call(func_802D6554, {{0x80331360, 2}, {slot, 4}, {block, 11}});
        EXPECT_EQ(h.rdram.word(slot), block) << count;
        // After slot 51 the count is 52, the first value that the loop above shows being refused.
        EXPECT_EQ(s16_at(h, 0x80331360), count + 1);
    }
}

TEST(Group18_109, BlinkingItem) {
    // Bits 1 and 2 of the frame pick the picture, so each lasts two frames and the cycle takes
    // eight. Frames 0, 3, 5 and 6 select 0, 1, 2 and 3. 0xFFFFFFF9 has both bits clear and selects
    // 0 again, which also covers a counter with its top bit set.
    for (uint32_t frame : {0u, 3u, 5u, 6u, 0xFFFFFFF9u}) {
        Fake<fn::func_802D7070> translate;
        Fake<fn::func_802D7280> scale;
        Harness h;
        word(h, 0x8033B06C, static_cast<int32_t>(block));
        word(h, 0x8032D5D4, static_cast<int32_t>(frame));
        // Only the low 16 bits of a coordinate count, read as signed: 0xFFFF0010 becomes 16.0.
        h.args({0xFFFF0010u, static_cast<uint32_t>(-20)}).call(func_802DB498, {{0x8033B06C, 4}, {block, 32}});
        EXPECT_EQ(translate.calls()[0].a, (std::array<uint32_t, 4>{1, bits(16.0f), bits(-20.0f), bits(0.0f)}));
        EXPECT_EQ(scale.calls()[0].a, (std::array<uint32_t, 4>{2, bits(0.2f), bits(0.2f), bits(1.0f)}));
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_802D7070, fn::func_802D7280}));
        const uint32_t frames[] = {0x03007940, 0x03007968, 0x03007990, 0x030079B8};
        const std::vector<uint32_t> words = {h.rdram.word(block), h.rdram.word(block + 4), h.rdram.word(block + 8), h.rdram.word(block + 12),
                                             h.rdram.word(block + 16), h.rdram.word(block + 20), h.rdram.word(block + 24), h.rdram.word(block + 28)};
        EXPECT_EQ(words, (std::vector<uint32_t>{0xB900031D, 0x0F0A7008, 0x06000000, frames[(frame & 6) >> 1], 0xB900031D, 0x00552078,
                                                0xBD000000, 0}));
        // The word at 0x8033B06C holds the write position. It must move past all four 8-byte
        // commands, or the next builder would overwrite them.
        EXPECT_EQ(h.rdram.word(0x8033B06C), block + 32);
    }
}

TEST(Group18_109, EffectTextureByKind) {
    constexpr uint32_t slots = 0x8020A000;
    struct Case {
        int32_t kind;
        uint32_t table; // segmented, 0 = none
        uint32_t entry;
    };
    // Kinds 11 and 12 take the entry chosen by the slot's half, here 3. Kinds 13 and 14 use entry
    // 0 although that half is still 3. Kind 15 has no table and emits no texture command.
    for (const Case& c : {Case{11, 0x0B002008, 3}, Case{12, 0x0B006020, 3}, Case{13, 0x0B006848, 0}, Case{14, 0x0B006848, 0}, Case{15, 0, 0}}) {
        Fake<fn::func_80277F50> seg(resolve);
        Harness h;
        word(h, 0x80361400, static_cast<int32_t>(slots));
        // Slots are 56 bytes apart with the entry number at offset 2. The argument 0xFFFF0002
        // selects slot 2, so its upper half has to be ignored.
        half(h, slots + 56 * 2 + 2, 3);
        word(h, 0x80361434, static_cast<int32_t>(block));
        if (c.table) {
            const uint32_t t = (c.table & 0xFFFFFF) | 0x80400000u;
            h.rdram.write_words(t, {0xA0, 0xA1, 0xA2, 0xA3});
        }
        h.args({static_cast<uint32_t>(c.kind), 0xFFFF0002u}).call(func_802E1A20, {{0x80361434, 4}, {block, 16}});
        std::vector<uint32_t> expected;
        if (c.table) {
            expected = {0xFD100000, 0xA0 + c.entry};
        }
        expected.insert(expected.end(), {0x06000000, 0x0B006D68});
        std::vector<uint32_t> words;
        for (uint32_t i = 0; i < expected.size(); ++i) words.push_back(h.rdram.word(block + 4 * i));
        EXPECT_EQ(words, expected) << c.kind;
        // The position advances by what was emitted: 16 bytes with a texture command, 8 without.
        // The 16 bytes listed for the call cover the longer case.
        EXPECT_EQ(h.rdram.word(0x80361434), block + 4 * static_cast<uint32_t>(expected.size()));
    }
}

TEST(Group18_109, SpawnsFromAList) {
    constexpr uint32_t list = 0x8020B000;
    Fake<fn::func_802E20A0> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>((gpr(ctx, reg::a0) & 0xFF) << 8))); });
    // Declared before the fake because its lambda holds references to both. at() throws if a third
    // object is requested, so spawning too many cannot pass unnoticed.
    std::vector<uint32_t> made = {0x8020C000, 0x8020D000};
    size_t n = 0;
    Fake<fn::func_8029E9AC> create([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, made.at(n++)); });
    Harness h;
    // kind 0 and kind 2 records; kind 2 replaces the parameter's low byte by the low byte of 0x1142.
    h.rdram.write_words(0x803317E0, {0x13001000, 0x00070000});
    h.rdram.write_words(0x803317E0 + 8, {0x13001000, 0x00070000});
    // Table entries are 8 bytes, so kind 2 sits at offset 16. Its second word holds a signed
    // 16-bit value, 0xFFF9 = -7, which is handed to the create call, and then the default
    // parameter 0x1142.
    h.rdram.write_words(0x803317E0 + 16, {0x13002000, 0xFFF91142});
    // A record is five 16-bit values: a packed word, three coordinates and a parameter. The packed
    // word has the angle in its top 7 bits and kind + 31 in the low 9, so 30 means kind -1. The
    // second record, with 0xFF in the high byte of its parameter, makes no object. The one after
    // the end marker is a valid kind 1 and must not be reached.
    const int16_t records[] = {
        static_cast<int16_t>((0x40 << 9) | (0 + 31)), 10, -20, 30, 0x1234,
        static_cast<int16_t>((0x01 << 9) | (2 + 31)), 1, 2, 3, static_cast<int16_t>(0xFF00), // skipped
        static_cast<int16_t>((0x7F << 9) | (2 + 31)), 4, 5, 6, static_cast<int16_t>(0x8599),
        30, 0, 0, 0, 0, // kind -1 ends the list
        static_cast<int16_t>((0x40 << 9) | (1 + 31)), 7, 7, 7, 7,
    };
    h.rdram.plant_table<int16_t>(list, std::span<const int16_t>(records));
    h.args({0x1105, list}).call(func_802E2414, {{0x80360EA0, 2}, {0x8020C000, 0x260}, {0x8020D000, 0x260}});
    EXPECT_EQ(h.rdram.byte(0x80360EA0), 5u);
    EXPECT_EQ(h.rdram.byte(0x80360EA1), 5u);
    ASSERT_EQ(create.calls().size(), 2u);
    ASSERT_EQ(angle.calls().size(), 2u);
    EXPECT_EQ(angle.calls()[0].a[0], 0x80u);
    // The 7-bit angle is doubled before conversion: 0x40 gives 0x80 and 0x7F gives 0xFE.
    EXPECT_EQ(angle.calls()[1].a[0], 0xFEu);
    EXPECT_EQ(create.calls()[0].a, (std::array<uint32_t, 4>{0x80360E88, 0, 7, 0x13001000}));
    EXPECT_EQ(create.calls()[0].stack_words<6>(), (std::array<uint32_t, 6>{10, static_cast<uint32_t>(-20), 30, 0, 0xFFFF8000, 0}));
    EXPECT_EQ(create.calls()[1].a, (std::array<uint32_t, 4>{0x80360E88, 0, static_cast<uint32_t>(-7), 0x13002000}));
    EXPECT_EQ(create.calls()[1].stack_words<6>(), (std::array<uint32_t, 6>{4, 5, 6, 0, 0xFFFFFE00, 0}));
    EXPECT_EQ(s32_at(h, 0x8020C000 + 0x1A8), 0x1234);
    // The parameter's bytes are swapped into the middle of the word: 0x1234 puts 0x34 in bits
    // 16-23 and 0x12 in bits 8-15.
    EXPECT_EQ(h.rdram.word(0x8020C000 + 0x188), 0x00341200u);
    EXPECT_EQ(h.rdram.word(0x8020C000 + 0x144), 0x34u);
    EXPECT_EQ(h.rdram.half(0x8020C000 + 0x1F6), 2u);
    // Points at the parameter inside the list itself, 8 bytes into the 10-byte record. The list
    // must therefore stay in place for as long as the object uses this pointer.
    EXPECT_EQ(h.rdram.word(0x8020C000 + 0x25C), list + 8);
    EXPECT_EQ(h.rdram.word(0x8020C000 + 0x68), 0x8020C000u);
    EXPECT_EQ(s32_at(h, 0x8020D000 + 0x1A8), static_cast<int16_t>(0x8542)); // the s16, sign-extended
    EXPECT_EQ(h.rdram.word(0x8020D000 + 0x188), 0x00428500u);
    // The third record starts at 2 * 10 = 20, so its parameter is at 28. The skipped record still
    // takes up its ten bytes.
    EXPECT_EQ(h.rdram.word(0x8020D000 + 0x25C), list + 28);
}

// A word 0 of -1 ends the list even though its kind bits (0x1FF - 31) are not negative.
TEST(Group18_109, SpawnListEndsAtMinusOne) {
    constexpr uint32_t list = 0x8020B000;
    Fake<fn::func_802E20A0> angle(returns(0));
    Fake<fn::func_8029E9AC> create(returns(0x8020C000));
    Harness h;
    // The low 9 bits of -1 are 511, and 511 - 31 = 480. A usable entry is planted there, so a
    // routine that tested only the kind would create an object and fail the check.
    h.rdram.write_words(0x803317E0 + 8 * 480, {0x13003000, 0x00090000});
    h.rdram.write_words(0x803317E0 + 8, {0x13001000, 0x00070000});
    // A valid kind 1 record follows the -1, which shows that the marker ends the list and is not
    // merely skipped.
    const int16_t records[] = {-1, 1, 2, 3, 4, static_cast<int16_t>(1 + 31), 7, 7, 7, 7};
    h.rdram.plant_table<int16_t>(list, std::span<const int16_t>(records));
    h.args({3, list}).call(func_802E2414, {{0x80360EA0, 2}});
    EXPECT_TRUE(create.calls().empty());
    EXPECT_TRUE(angle.calls().empty());
}
