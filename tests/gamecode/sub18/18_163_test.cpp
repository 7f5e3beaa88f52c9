// Audio list, note array and stream helpers.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

// Links at +0 point back and links at +4 point forward. Node goes between head and first, so
// head's +4 and first's +0 both become node, while head's own +0 stays. Head's +8 counts up from 2
// to 3, and node's +0x0C takes 0x77 from head in place of its own 0x88.
TEST(Group18_163, ListInsertionAfterTheHead) {
    constexpr uint32_t head = 0x80300000, first = 0x80300010, node = 0x80300020;
    Harness h;
    h.rdram.write_words(head, {0x80300030, first, 2, 0x77});
    h.rdram.write_words(first, {head, 0x80300040, 0, 0x77});
    // Node's +0 is 0, unlike that of first, which points at head. Of these words only the 0x66 at
    // +8 must come through the insertion unchanged.
    h.rdram.write_words(node, {0, 0x55, 0x66, 0x88});
    h.args({head, node}).call(func_8031A5D0, {{head, 0x30}});
    EXPECT_EQ(h.rdram.word(head + 4), node);
    EXPECT_EQ(h.rdram.word(head + 8), 3u);
    EXPECT_EQ(h.rdram.word(head), 0x80300030u);
    EXPECT_EQ(h.rdram.word(node), head);
    EXPECT_EQ(h.rdram.word(node + 4), first);
    EXPECT_EQ(h.rdram.word(node + 8), 0x66u);
    EXPECT_EQ(h.rdram.word(node + 0x0C), 0x77u);
    EXPECT_EQ(h.rdram.word(first), node);

    // A node that is in a list already changes nothing.
    h.args({head, first}).call(func_8031A5D0, {});
}

TEST(Group18_163, NoteResetClearsTheFieldsAndTakesABuffer) {
    constexpr uint32_t notes = 0x80310000;
    uint32_t next_block = 0x80380000;
    // Hands out blocks 400 bytes apart, so note 0 must end with 0x80380000 and note 1 with
    // 0x80380190.
    Fake<fn::func_80317040> take([&next_block](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next_block);
        next_block += 400;
    });
    Harness h;
    h.rdram.write_words(0x80222610, {notes});
    h.rdram.write_words(0x80226B70, {2});
    // A third note is filled although the count word is 2; its 0xAB bytes must survive, which
    // catches a loop that runs one note too far.
    const std::vector<uint8_t> filled(3 * 0xC0, 0xAB);
    h.rdram.write(notes, filled);
    h.call(func_8031ADAC, {{notes, 2 * 0xC0}});

    ASSERT_EQ(take.calls().size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(take.calls()[i].a[0], 0x80220EC8u);
        EXPECT_EQ(take.calls()[i].a[1], 400u);
        std::vector<uint8_t> want(0xC0, 0xAB);
        auto put = [&want](uint32_t offset, std::initializer_list<uint8_t> bytes) {
            std::copy(bytes.begin(), bytes.end(), want.begin() + offset);
        };
        put(0x00, {0x28}); // bits 7, 2, 1 and 0 cleared
        put(0x01, {0});
        put(0x04, {0, 0, 0});
        put(0x08, {0, 0});
        put(0x28, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        const uint32_t block = 0x80380000 + 400 * i;
        put(0x34, {uint8_t(block >> 24), uint8_t(block >> 16), uint8_t(block >> 8), uint8_t(block)});
        put(0x38, {0, 0, 0, 0, 0, 0, 0, 0, 0, 63});
        put(0x4C, {0, 0, 0, 0});
        put(0x54, {0, 0});
        put(0x78, {0, 0, 0, 0, 0, 0, 0, 0});
        put(0x90, {0});
        EXPECT_EQ(h.rdram.read(notes + 0xC0 * i, 0xC0), want) << i;
    }
    EXPECT_EQ(h.rdram.read(notes + 2 * 0xC0, 0xC0), std::vector<uint8_t>(0xC0, 0xAB));
}

TEST(Group18_163, RescaleByTheIntegerRatioOfTheByte) {
    struct Case {
        uint8_t old_byte, new_byte;
        uint32_t before, after;
    };
    constexpr uint32_t record = 0x80320000;
    // The word is multiplied by new / old in whole numbers and cut to 32 bits: 8 / 3 is 2, so 100
    // becomes 200; 4 / 8 is 0; 0x60000000 x 3 wraps to 0x20000000. An old byte of 0 gives 0.
    for (const Case& c : {Case{4, 8, 100, 200}, Case{3, 8, 100, 200}, Case{8, 4, 100, 0}, Case{0, 5, 100, 0},
                          Case{1, 3, 0x60000000, 0x20000000}, Case{2, 200, 3, 300}, Case{200, 2, 3, 0}, Case{128, 255, 3, 3}}) { // unsigned bytes
        // The callee overwrites byte +5, so the old value has to be read before this call and the
        // new one after it.
        Fake<fn::func_80319FA4> update([&c](uint8_t* rdram, velkor_context* ctx) {
            sb(rdram, gpr(ctx, reg::a0) + 5, c.new_byte);
        });
        Harness h;
        h.rdram.write(record + 4, {0, c.old_byte, 0, 0});
        h.rdram.write_words(record + 0x14, {c.before});
        h.args({record}).call(func_8031A1D0, {{record, 0x18}});
        ASSERT_EQ(update.calls().size(), 1u);
        EXPECT_EQ(update.calls()[0].a[0], record);
        EXPECT_EQ(h.rdram.word(record + 0x14), c.after) << int(c.old_byte) << " " << int(c.new_byte);
    }
}

// A first byte with its top bit set gives seven high bits and takes a second byte as the low
// eight: 0x81 0x02 is 1 x 256 + 2 = 0x0102. Without that bit the byte is the whole number, so 0x7F
// leaves the following 0x99 unread.
TEST(Group18_163, StreamNumbersOfOneOrTwoBytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t value, length;
    };
    const Case cases[] = {{{0x81, 0x02}, 0x0102, 2}, {{0x7F, 0x99}, 0x7F, 1}, {{0xFF, 0xFF}, 0x7FFF, 2}, {{0x80, 0x00}, 0, 2},
                          {{0x00, 0x81}, 0, 1}};
    constexpr uint32_t position = 0x80330000, stream = 0x80330011; // an odd byte address
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(position, {stream});
        h.rdram.write(stream, c.bytes);
        h.args({position}).sets({reg::v0}).call(func_8031C080, {{position, 4}});
        EXPECT_EQ(h.v0(), c.value);
        EXPECT_EQ(h.rdram.word(position), stream + c.length);
    }
}

TEST(Group18_163, EmptyRoutineChangesNothing) {
    Harness h;
    h.call(func_8031AEE0, {}); // no memory, no preserved register
}
