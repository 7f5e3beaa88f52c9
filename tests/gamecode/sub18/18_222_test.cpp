// Command script: scene-slot and placement commands.
#include "script_fixture.h"

#include <string>

using namespace gvda;
using namespace script_test;
using gvda::testing::call_log;
using gvda::testing::Range;

namespace {

// Signed halfword with the number of the slot being filled. The value -1 means that no slot is
// selected, and the slot commands then do no more than advance.
constexpr uint32_t selected_slot = 0x8038B8AC;
constexpr uint32_t subpool = 0x8038B8A0;
constexpr uint32_t slots_pointer = 0x8032DDC8;
constexpr uint32_t nodes_pointer = 0x8032DDC4;
constexpr uint32_t single_pointer = 0x8032DDC0;
// Signed halfword that the placement filter and one mode of the four-value record compare against.
constexpr uint32_t counter = 0x8033BAC8;
constexpr uint32_t slots = 0x80230000;
constexpr uint32_t nodes = 0x80231000;
constexpr uint32_t single = 0x80232000;
constexpr uint32_t pool = 0x80240000; // sub-pool record, its memory from pool + 16
constexpr uint32_t at = script_base + 0x40;

// Slot records are 60 bytes each, so slot 2 starts at slots + 120.
uint32_t slot_record(int s) { return slots + 60 * static_cast<uint32_t>(s); }

// func_80278AB8's contract over the sub-pool record.
void suballoc(uint8_t* r, velkor_context* ctx) {
    const uint32_t p = gpr(ctx, reg::a0);
    // Sizes round up to a multiple of four, so a 10-byte record takes 12 bytes of the pool.
    const uint32_t size = (gpr(ctx, reg::a1) + 3) & ~3u;
    const uint32_t used = lw(r, p + 4);
    // A zero size or a request past the capacity gives a null result and leaves the record
    // untouched. A request that exactly fills the pool still succeeds.
    if (size == 0 || used + size > lw(r, p)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The caller gets the old free address, and the pointer then moves past the block. Two 32-byte
    // requests on a new pool give pool + 16 and pool + 48.
    const uint32_t next = lw(r, p + 12);
    sw(r, p + 12, next + size);
    sw(r, p + 4, used + size);
    set_gpr(ctx, reg::v0, next);
}

void returns_zero(uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); }

// func_8037897C's contract: three s16 at a0.
void three_halves(uint8_t* r, velkor_context* ctx) {
    const uint32_t p = gpr(ctx, reg::a0);
    // Only the low 16 bits of each register are stored, so a sign-extended argument such as -11
    // lands as the halfword 0xFFF5.
    sh(r, p + 0, static_cast<uint16_t>(gpr(ctx, reg::a1)));
    sh(r, p + 2, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    sh(r, p + 4, static_cast<uint16_t>(gpr(ctx, reg::a3)));
}

// Complete state for one slot test: planted tables, an empty sub-pool and fakes for the three
// helpers that the slot handlers share. The fakes count calls over the whole life of the scene,
// while the shared log restarts at each run.
struct Scene {
    Harness h;
    Fake<fn::func_80278AB8> alloc{suballoc};
    Fake<fn::func_80277F50> lookup{segment_lookup};
    Fake<fn::func_8037897C> halves{three_halves};

    // Pass -1 to begin with no slot selected, or a capacity of 0 to make every allocation fail.
    explicit Scene(int selected = 2, uint32_t capacity = 0x1000) {
        // The three pointers are adjacent words, so one write from single_pointer on fills them
        // all. The values must stay in this order.
        h.rdram.write_words(slots_pointer - 8, {single, nodes, slots});
        h.rdram.write_words(subpool, {pool});
        h.rdram.write_words(pool, {capacity, 0, pool + 16, pool + 16});
        h.rdram.write_words(segment_table + 4 * 0x0E, {0x00345600});
        select(selected);
        // Every node pointer is different, so a record shows which index was read: node 200 gives
        // 0x80330000 + 0x20 * 200 = 0x80331900.
        for (uint32_t i = 0; i < 256; ++i) h.rdram.write_words(nodes + 4 * i, {0x80330000 + 0x20 * i});
        // Each slot begins with its own value in the +0x14 list head, so a test can tell whether a
        // new record is linked to the old head of the right slot.
        for (int s = 0; s < 8; ++s) h.rdram.write_words(slot_record(s) + 0x14, {0x80290000u + s});
    }
    void select(int s) {
        const auto v = static_cast<uint16_t>(s);
        // Stored high byte first, as the memory is big-endian. A selection of -1 becomes the bytes
        // FF FF.
        h.rdram.write(selected_slot, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
    int16_t selected() { return static_cast<int16_t>(h.rdram.half(selected_slot)); }
    void run(const Cmd& c, velkor_func_t* f, std::initializer_list<Range> more = {}) {
        h.rdram.write(at, c.bytes());
        h.rdram.write_words(command_pointer, {at});
        // The handler may write to the command pointer and to the first 0x400 bytes of the
        // sub-pool. Writes inside the pool are therefore not caught by the harness, and a test
        // that cares about them has to compare the bytes itself.
        std::vector<Range> ranges{{command_pointer, 4}, {pool, 0x400}};
        ranges.insert(ranges.end(), more.begin(), more.end());
        call_log().clear();
        switch (ranges.size()) {
        case 2: h.call(f, {ranges[0], ranges[1]}); break;
        case 3: h.call(f, {ranges[0], ranges[1], ranges[2]}); break;
        case 4: h.call(f, {ranges[0], ranges[1], ranges[2], ranges[3]}); break;
        default: h.call(f, {ranges[0], ranges[1], ranges[2], ranges[3], ranges[4]}); break;
        }
        ASSERT_LE(ranges.size(), 5u);
        EXPECT_EQ(h.rdram.word(command_pointer), at + c.bytes().size());
    }
    uint32_t word(uint32_t vram) { return h.rdram.word(vram); }
    int16_t half(uint32_t vram) { return static_cast<int16_t>(h.rdram.half(vram)); }
};

Cmd placement(uint8_t filter, uint8_t node, std::array<int32_t, 6> v, uint32_t w1, uint32_t w2) {
    Cmd c(0x24, 24);
    c.u8(2, filter).u8(3, node);
    // Value i sits at 4 + 2 * i, so the six halfwords fill +4 to +15 and the two words follow at
    // +16 and +20. The handler copies the first three values and converts the last three from
    // degrees.
    for (size_t i = 0; i < 6; ++i) c.s16(4 + 2 * i, v[i]);
    return c.word(16, w1).word(20, w2);
}

} // namespace

TEST(Group18_222, SelectSlotBuildsTheNodeGraphAndTakesTheValueOfItsFirstRecord) {
    struct Case {
        uint8_t slot;
        uint32_t first; // first word of the record at root + 0x20
        bool selects;
    };
    // Slot 7 is the highest one accepted. Slot 8 is just past the table, and 0xFF shows that the
    // byte isn't taken as -1 and let through.
    const Case cases[] = {{3, 0x80350000, true}, {7, 0, true}, {8, 0x80350000, false}, {0xFF, 0x80350000, false}};
    for (const Case& c : cases) {
        Scene s(-1);
        constexpr uint32_t root = 0x80340000;
        Fake<fn::func_8037E0B4> graph{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, root); }};
        s.h.rdram.write_words(root + 0x20, {0x80341000});
        s.h.rdram.write_words(0x80341000, {c.first});
        // The value is reached in steps: root + 0x20 gives the record, its first word gives
        // 0x80350000, and the word at +0x18 from there is the one the slot keeps.
        s.h.rdram.write_words(0x80350018, {0x12345678});
        // The remainder keeps the address inside the table for the rejected slots: 8 becomes 0 and
        // 0xFF becomes 7.
        const uint32_t rec = slot_record(c.slot % 8);
        // With this old value in place, the case with a null first word proves that the handler
        // stores a zero and doesn't just skip the write.
        s.h.rdram.write_words(rec + 0x24, {0xDEAD0000});
        s.run(Cmd(0x1F, 8).u8(2, c.slot).word(4, 0x0E001000), func_8037F010,
              {{selected_slot & ~3u, 4}, {root + 0x14, 1}, {slots, 8 * 60}});
        if (!c.selects) {
            EXPECT_EQ(graph.calls().size(), 0u);
            EXPECT_EQ(s.selected(), -1);
            continue;
        }
        ASSERT_EQ(graph.calls().size(), 1u);
        // The address from the command is passed on in segment form. The slot handler leaves any
        // conversion to the graph routine.
        EXPECT_EQ(call_args(graph.calls()[0], 2), (std::vector<uint32_t>{pool, 0x0E001000}));
        EXPECT_EQ(s.selected(), c.slot);
        EXPECT_EQ(s.h.rdram.byte(root + 0x14), c.slot);
        EXPECT_EQ(s.word(rec + 0x04), root);
        EXPECT_EQ(s.word(rec + 0x24), c.first ? 0x12345678u : 0u);
    }
}

TEST(Group18_222, EndSelectionClearsTheSelectedSlot) {
    Scene s(5);
    s.run(Cmd(0x20, 4), func_8037F130, {{selected_slot & ~3u, 4}});
    EXPECT_EQ(s.selected(), -1);
}

TEST(Group18_222, NodesByIdFillTheNodeTableOnlyForIdsBelow256) {
    struct Case {
        std::string name;
        uint32_t operand; // halfword +2
        bool made;
        uint32_t id, kind;
    };
    // The operand packs two numbers: the top four bits are the kind and the low twelve the id.
    // 0x5064 gives kind 5 and id 0x064 = 100. In 0x3100 the id is 0x100 = 256, which must be
    // refused and not cut down to 0.
    const Case cases[] = {{"id 100", 0x5064, true, 100, 5}, {"id 255", 0xF0FF, true, 255, 15},
                          {"id 256", 0x3100, false, 0, 0},  {"id 300", 0x012C, false, 0, 0}};
    for (const Case& c : cases) {
        for (const bool kind_b : {false, true}) {
            Scene s;
            Fake<fn::func_8037BC90> a{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80360000); }};
            Fake<fn::func_8037B940> b{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80360040); }};
            const Cmd cmd = Cmd(0x22, 12).s16(2, static_cast<int32_t>(c.operand)).word(4, 0xAABBCCDD).word(8, 0x11223344);
            s.run(cmd, kind_b ? func_8037F2A4 : func_8037F164, {{nodes, 0x400}});
            const auto& calls = kind_b ? b.calls() : a.calls();
            ASSERT_EQ(calls.size(), c.made ? 1u : 0u) << c.name;
            // A refused id must not reach any faked routine, the allocator included.
            EXPECT_EQ(call_log().size(), calls.size());
            if (!c.made) continue;
            EXPECT_EQ(call_args(calls[0], 4), (std::vector<uint32_t>{pool, 0, c.kind, 0xAABBCCDD})) << c.name;
            if (kind_b) {
                // The first four arguments travel in registers, so the second word of the command
                // is the fifth argument and goes on the stack.
                EXPECT_EQ(calls[0].stack[0], 0x11223344u);
            }
            EXPECT_EQ(s.word(nodes + 4 * c.id), kind_b ? 0x80360040u : 0x80360000u);
        }
    }
}

TEST(Group18_222, NodeGraphByIdTakesIdsFrom0To255) {
    struct Case {
        int32_t id;
        bool made;
    };
    // Here the whole halfword is the id and it is signed, so both ends need a check: 256 is too
    // high, and -1 and -32768 would index in front of the table.
    for (const Case c : {Case{0, true}, Case{255, true}, Case{256, false}, Case{-1, false}, Case{-32768, false}}) {
        Scene s;
        Fake<fn::func_8037E0B4> graph{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80360080); }};
        s.run(Cmd(0x21, 8).s16(2, c.id).word(4, 0x0E000100), func_8037F214, {{nodes, 0x400}});
        ASSERT_EQ(graph.calls().size(), c.made ? 1u : 0u) << c.id;
        if (!c.made) continue;
        EXPECT_EQ(call_args(graph.calls()[0], 2), (std::vector<uint32_t>{pool, 0x0E000100}));
        EXPECT_EQ(s.word(nodes + 4 * static_cast<uint32_t>(c.id)), 0x80360080u);
    }
}

TEST(Group18_222, SinglePlacementRecordIsFilledWithoutASlot) {
    Scene s;
    // Each word gets its own pattern, so bytes that the handler leaves alone can be recognised
    // afterwards.
    s.h.rdram.write_words(single, {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555, 0x66666666,
                                   0x77777777, 0x88888888});
    s.run(Cmd(0x2B, 12).u8(2, 0x09).u8(3, 17).word(4, 0x01020304).word(8, 0x05060708), func_8037F36C,
          {{single, 32}});
    ASSERT_EQ(s.halves.calls().size(), 2u);
    EXPECT_EQ(call_args(s.halves.calls()[0], 4), (std::vector<uint32_t>{single, 0, 0, 0}));
    // Two calls with three zeros each clear the six halfwords from +0 to +0x0B.
    EXPECT_EQ(call_args(s.halves.calls()[1], 4), (std::vector<uint32_t>{single + 6, 0, 0, 0}));
    // The handler writes 0x00 at +0x0C and 0xFF at +0x0D, and the old 0x4444 stays behind them.
    EXPECT_EQ(s.word(single + 0x0C), 0x00FF4444u); // +0x0E and +0x0F not written
    EXPECT_EQ(s.word(single + 0x10), 0x01020304u);
    EXPECT_EQ(s.word(single + 0x14), 0x05060708u);
    EXPECT_EQ(s.word(single + 0x18), 0x80330000u + 0x20 * 17);
    EXPECT_EQ(s.word(single + 0x1C), 0u);
}

TEST(Group18_222, PlacementFilterFollowsTheCounter) {
    struct Case {
        int32_t counter;
        uint8_t filter;
        int selected;
        bool recorded;
    };
    // The filter holds one bit per counter value, counted from 1: counter 3 tests 0x04 and counter
    // 8 tests 0x80. A filter of 31 accepts any counter, which the pair at 9 shows, because 0xFF
    // has no bit for 9. The shift uses the low five bits of counter - 1, so 33 behaves like 1, and
    // 0 tests bit 31, which no byte filter has.
    const Case cases[] = {{3, 0x04, 2, true},  {3, 0x03, 2, false}, {3, 31, 2, true},   {9, 0xFF, 2, false},
                          {9, 31, 2, true},    {1, 0x01, 2, true},  {8, 0x80, 2, true}, {0, 0xFF, 2, false},
                          {3, 0x04, -1, false}, {33, 0x01, 2, true}};
    for (const Case& c : cases) {
        Scene s(c.selected);
        s.h.rdram.plant_table<int16_t>(counter, {static_cast<int16_t>(c.counter)});
        s.run(placement(c.filter, 1, {1, 2, 3, 0, 0, 0}, 5, 6), func_8037F45C, {{slots, 8 * 60}});
        EXPECT_EQ(s.alloc.calls().size(), c.recorded ? 1u : 0u) << c.counter << " " << int(c.filter);
        // The list head of slot 2 is read even in the case with no selection, to show that the
        // handler doesn't fall back on a slot.
        EXPECT_EQ(s.word(slot_record(2) + 0x20), c.recorded ? pool + 16 : 0u);
    }
}

TEST(Group18_222, PlacementsHeadTheSlotsListWithTheirFieldsAndAngles) {
    Scene s(6);
    s.h.rdram.plant_table<int16_t>(counter, {1});
    s.run(placement(31, 200, {-100, 2000, 32767, 90, -45, 180}, 0xCAFEF00D, 0x0BADBEEF), func_8037F45C,
          {{slots, 8 * 60}});
    s.run(placement(31, 3, {7, 8, 9, 359, -1, 0}, 1, 2), func_8037F45C, {{slots, 8 * 60}});
    ASSERT_EQ(s.alloc.calls().size(), 2u);
    EXPECT_EQ(call_args(s.alloc.calls()[1], 2), (std::vector<uint32_t>{pool, 32}));
    const uint32_t first = pool + 16, second = pool + 48;
    // New records go in front: the slot points to the second placement, that one links to the
    // first, and the first ends the list with a null link.
    EXPECT_EQ(s.word(slot_record(6) + 0x20), second);
    EXPECT_EQ(s.word(second + 0x1C), first);
    EXPECT_EQ(s.word(first + 0x1C), 0u);
    // Degrees become a 16-bit turn through degrees * 32768 / 180: 90 gives 16384 and -45 gives
    // -8192. 180 gives 32768, which wraps to -32768 in a signed halfword.
    const int16_t first_halves[] = {-100, 2000, 32767, 16384, -8192, -32768};
    // 359 degrees gives 65353, stored as 0xFF49. -1 degree gives -182.04 and must truncate towards
    // zero to -182, where rounding down would give -183.
    const int16_t second_halves[] = {7, 8, 9, static_cast<int16_t>(0xFF49), -182, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.half(first + 2 * i), first_halves[i]) << i;
        EXPECT_EQ(s.half(second + 2 * i), second_halves[i]) << i;
    }
    // Both bytes hold the number of the selected slot, 6 here.
    EXPECT_EQ(s.h.rdram.byte(first + 0x0C), 6);
    EXPECT_EQ(s.h.rdram.byte(first + 0x0D), 6);
    EXPECT_EQ(s.word(first + 0x10), 0xCAFEF00Du);
    EXPECT_EQ(s.word(first + 0x14), 0x0BADBEEFu);
    EXPECT_EQ(s.word(first + 0x18), 0x80330000u + 0x20 * 200);
    EXPECT_EQ(s.word(second + 0x18), 0x80330000u + 0x20 * 3);
}

TEST(Group18_222, SlotCommandsWriteNothingWhenTheSubPoolIsFull) {
    // With no capacity every request returns null. The commands below are all chosen to get as far
    // as the allocation, with a valid index and a filter or mode that passes.
    Scene s(2, 0);
    s.h.rdram.plant_table<int16_t>(counter, {1});
    s.run(placement(31, 1, {1, 2, 3, 4, 5, 6}, 7, 8), func_8037F45C);
    s.run(Cmd(0x26, 8).u8(2, 1), func_8037F67C);
    s.run(Cmd(0x27, 12).u8(2, 1), func_8037F790);
    s.run(Cmd(0x29, 8).u8(2, 1), func_8037F994);
    s.run(Cmd(0x2A, 12).s16(2, 1), func_8037FB18);
    Fake<fn::func_8027A16C> save{returns_zero};
    // Mode 0 writes regardless of the save word, so the failed allocation is what stops this
    // command.
    s.run(Cmd(0x2C, 12).u8(2, 1).u8(3, 0).s16(4, 5), func_8037FC38);
    EXPECT_EQ(s.halves.calls().size(), 0u);
    // Six commands and six attempts, counted over all the runs. A handler that gave up before it
    // asked for memory would lower the count.
    EXPECT_EQ(s.alloc.calls().size(), 6u);
    EXPECT_EQ(s.word(slot_record(2) + 0x20), 0u);
}

TEST(Group18_222, TwelveByteRecordsHeadTheirListWithTheSumTruncatedToAByte) {
    Scene s(4);
    s.h.rdram.write_words(pool + 16, {0xA5A5A5A5, 0xA5A5A5A5, 0xA5A5A5A5}); // stale bytes where the record goes
    s.run(Cmd(0x26, 8).u8(2, 0x81).u8(3, 200).u8(4, 0x7E).u8(5, 0xF0).u8(6, 100), func_8037F67C, {{slots, 8 * 60}});
    const uint32_t r = pool + 16;
    EXPECT_EQ(s.word(slot_record(4) + 0x14), r);
    // The second byte is the sum of the operands at +3 and +6: 200 + 100 = 300 = 0x12C, cut to
    // 0x2C. The others are copied from +2, +4 and +5.
    EXPECT_EQ(s.word(r), 0x812C7EF0u);
    // The old 0xA5A5A5A5 is gone, so the handler clears this word itself and doesn't rely on fresh
    // memory.
    EXPECT_EQ(s.word(r + 4), 0u);
    EXPECT_EQ(s.word(r + 8), 0x80290004u); // the previous head
    ASSERT_EQ(s.alloc.calls().size(), 1u);
    EXPECT_EQ(s.alloc.calls()[0].a[1], 12u);
}

TEST(Group18_222, EntryArraysAreMadeOnFirstUseWithEveryOtherEntryUnused) {
    struct Case {
        std::string name;
        velkor_func_t* handler;
        uint32_t field, count, size;
        uint8_t last; // the last valid index
    };
    // The arrays take 4 * 8 = 32 and 45 * 4 = 180 bytes, and each has its own pointer in the slot
    // record.
    const Case cases[] = {{"eight-byte", func_8037F790, 0x1C, 4, 8, 3}, {"four-byte", func_8037F994, 0x18, 45, 4, 44}};
    for (const Case& c : cases) {
        Scene s(1);
        // Stale bytes where the array will be: only the in-use bytes are cleared.
        for (uint32_t i = 0; i < c.count * c.size; i += 4) s.h.rdram.write_words(pool + 16 + i, {0xA5A5A5A5});
        // One command serves both handlers, which read it differently. The 0x7777 at +10 belongs
        // to neither and must not turn up in an entry.
        const auto fill = [&](uint8_t index) {
            return Cmd(0x27, 12).u8(2, index).u8(3, 200).u8(4, 0x12).u8(5, 0x34).u8(6, 100).u8(7, 0x56)
                .s16(8, -2).s16(10, 0x7777);
        };
        // The first use is with index 3 and not 0, so the handler has to make the whole array and
        // mark the entries before it as unused.
        s.run(fill(3), c.handler, {{slots, 8 * 60}});
        ASSERT_EQ(s.alloc.calls().size(), 1u) << c.name;
        EXPECT_EQ(s.alloc.calls()[0].a[1], c.count * c.size);
        const uint32_t array = pool + 16;
        EXPECT_EQ(s.word(slot_record(1) + c.field), array);
        for (uint32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(s.h.rdram.byte(array + c.size * i), i == 3 ? 1 : 0) << c.name << " " << i;
        }
        EXPECT_EQ(s.h.rdram.byte(array + c.size * 1 + 1), 0xA5); // the rest of an unused entry is left
        if (c.size == 8) {
            // in use, byte +3, s16 +4, +6, +8
            EXPECT_EQ(s.word(array + 24), 0x01C81234u);
            EXPECT_EQ(s.word(array + 28), 0x6456FFFEu);
        } else {
            // The four-byte form adds the operands at +3 and +6 as the twelve-byte record does, so
            // 200 and 100 give 0x2C. The eight-byte form keeps them apart as 0xC8 and 0x64.
            EXPECT_EQ(s.word(array + 12), 0x012C1234u);
        }
        s.run(fill(c.last), c.handler, {{slots, 8 * 60}});
        EXPECT_EQ(s.alloc.calls().size(), 1u); // made once
        EXPECT_EQ(s.h.rdram.byte(array + c.size * c.last), 1);
        EXPECT_EQ(s.h.rdram.byte(array + c.size * 3), 1);
        // An index past the array does nothing: the array and the words after it stay.
        const uint32_t past = array + c.count * c.size;
        // The 16 guard bytes cover the two eight-byte entries that would follow the array, or four
        // of the four-byte ones, so a write at last + 1 or last + 2 changes them.
        s.h.rdram.write_words(past, {0x5A5A5A01, 0x5A5A5A02, 0x5A5A5A03, 0x5A5A5A04});
        // The array lies in the pool range that every run may change, so a stray write there shows
        // up only through this copy.
        const auto before = s.h.rdram.read(array, c.count * c.size + 16);
        for (const uint8_t index : {static_cast<uint8_t>(c.last + 1), static_cast<uint8_t>(c.last + 2), uint8_t{0xFF}}) {
            s.run(fill(index), c.handler);
            EXPECT_EQ(s.h.rdram.read(array, c.count * c.size + 16), before) << c.name << " " << int(index);
        }
        EXPECT_EQ(s.alloc.calls().size(), 1u);
        // On a slot without the array, an index past it makes none.
        s.select(2);
        s.run(fill(static_cast<uint8_t>(c.last + 1)), c.handler);
        EXPECT_EQ(s.alloc.calls().size(), 1u) << c.name;
        // The index has to be checked before the array is made. Otherwise a bad index would use up
        // pool memory and leave a pointer in the slot.
        EXPECT_EQ(s.word(slot_record(2) + c.field), 0u);
    }
}

TEST(Group18_222, SlotFlagsAreOredIn) {
    Scene s(0);
    s.h.rdram.write(slot_record(0), {0x00, 0x00, 0x80, 0x01});
    s.run(Cmd(0x28, 4).s16(2, 0x0102), func_8037F920, {{slots, 8 * 60}});
    // The flags are the halfword at +2 of the slot record. 0x8001 combined with 0x0102 gives
    // 0x8103, so the bits that were already set survive.
    EXPECT_EQ(s.h.rdram.half(slot_record(0) + 2), 0x8103u);
}

TEST(Group18_222, FiveValueRecordIsMadeOnceAndOverwritten) {
    Scene s(3);
    const uint32_t p = pool + 16;
    // The record is 10 bytes long but takes 12 in the pool. The halfword at +10 is that gap, and
    // the 0x7777 in the first command must not be copied into it.
    s.h.rdram.write_words(p + 8, {0x1111A5A5, 0xA5A5A5A5}); // the two bytes after the record stay
    s.run(Cmd(0x2C, 16).s16(2, 1).s16(4, -2).s16(6, 3).s16(8, -4).s16(10, 5).s16(12, 0x7777), func_8037FB18,
          {{slots, 8 * 60}});
    EXPECT_EQ(s.h.rdram.half(p + 10), 0xA5A5u);
    EXPECT_EQ(s.word(slot_record(3) + 0x28), p);
    ASSERT_EQ(s.alloc.calls().size(), 1u);
    EXPECT_EQ(s.alloc.calls()[0].a[1], 10u);
    // The slot already points to a record, so the new values go into the same memory and no second
    // allocation is made.
    s.run(Cmd(0x2A, 12).s16(2, 6).s16(4, 7).s16(6, -8).s16(8, 9).s16(10, -10), func_8037FB18, {{slots, 8 * 60}});
    EXPECT_EQ(s.alloc.calls().size(), 1u);
    const int16_t expected[] = {6, 7, -8, 9, -10};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.half(p + 2 * i), expected[i]);
}

TEST(Group18_222, FourValueRecordFollowsTheModeAndTheIndex) {
    struct Case {
        uint8_t index, mode;
        uint32_t save_word; // func_8027A16C's result
        int32_t counter;
        bool written;
    };
    // Mode 0 writes at once. Mode 1 writes when bits 0x20 and 0x80 of the save word are both
    // clear, which is why 0x5F passes, and mode 2 is the opposite. Mode 3 goes by the counter: 2
    // passes and 1 doesn't. Mode 4 and index 2 write nothing.
    const Case cases[] = {{0, 0, 0xA0, 0, true},   {1, 1, 0x00, 0, true},  {0, 1, 0x20, 0, false},
                          {0, 1, 0x80, 0, false},  {0, 1, 0x5F, 0, true},  {1, 2, 0x80, 0, true},
                          {0, 2, 0x5F, 0, false},  {0, 3, 0, 2, true},     {0, 3, 0, 1, false},
                          {0, 4, 0, 2, false},     {2, 0, 0, 0, false}};
    for (const Case& c : cases) {
        Scene s(5);
        Fake<fn::func_8027A16C> save{[&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.save_word); }};
        s.h.rdram.plant_table<int16_t>(counter, {static_cast<int16_t>(c.counter)});
        s.run(Cmd(0x2C, 12).u8(2, c.index).u8(3, c.mode).s16(4, -11).s16(6, 22).s16(8, -33).s16(10, 44), func_8037FC38,
              {{slots, 8 * 60}});
        // The save routine is called once even where its result isn't needed, as for mode 3 or a
        // refused index.
        EXPECT_EQ(save.calls().size(), 1u);
        // Index 0 uses the pointer at +0x2C and index 1 the one at +0x30. The remainder keeps the
        // refused index 2 on a valid field.
        const uint32_t field = slot_record(5) + 0x2C + 4 * (c.index % 2);
        if (!c.written) {
            EXPECT_EQ(s.alloc.calls().size(), 0u) << int(c.mode) << " " << int(c.index);
            EXPECT_EQ(s.halves.calls().size(), 0u);
            continue;
        }
        const uint32_t p = pool + 16;
        EXPECT_EQ(s.word(field), p);
        ASSERT_EQ(s.halves.calls().size(), 1u);
        EXPECT_EQ(call_args(s.halves.calls()[0], 4), (std::vector<uint32_t>{p, static_cast<uint32_t>(-11), 22,
                                                                        static_cast<uint32_t>(-33)}));
        // The helper stores the first three values, and the handler adds the fourth behind them at
        // +6.
        EXPECT_EQ(s.half(p + 6), 44);
    }
}

TEST(Group18_222, SlotAddressesAreConverted) {
    const std::pair<velkor_func_t*, uint32_t> cases[] = {{func_8037FE94, 0x08}, {func_8037FF14, 0x0C}, {func_8037FF94, 0x10}};
    for (const auto& [handler, field] : cases) {
        Scene s(7);
        s.run(Cmd(0x2D, 8).word(4, 0x0E000ABC), handler, {{slots, 8 * 60}});
        ASSERT_EQ(s.lookup.calls().size(), 1u);
        EXPECT_EQ(s.lookup.calls()[0].a[0], 0x0E000ABCu);
        // Segment 0x0E starts at 0x00345600, and adding the offset 0xABC gives 0x003460BC. The
        // slot gets this as the direct address 0x803460BC.
        EXPECT_EQ(s.word(slot_record(7) + field), 0x803460BCu);
    }
}

TEST(Group18_222, SlotCommandsOnlyAdvanceWithoutASelectedSlot) {
    velkor_func_t* const handlers[] = {func_8037F45C, func_8037F67C, func_8037F790, func_8037F920, func_8037F994,
                                       func_8037FB18, func_8037FC38, func_8037FE94, func_8037FF14, func_8037FF94};
    for (velkor_func_t* const handler : handlers) {
        Scene s(-1);
        // func_8037FC38 calls this routine even for an index it refuses, so the fake has to be
        // there for that handler.
        Fake<fn::func_8027A16C> save{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); }};
        // Counter 1 matches the filter byte 1 of the command, so the placement handler isn't
        // stopped by its filter and the missing slot is what holds it back.
        s.h.rdram.plant_table<int16_t>(counter, {1});
        // Only the command pointer may change: the harness checks the rest of memory.
        s.run(Cmd(0x30, 24).u8(2, 1).u8(3, 0).word(4, 0x0E000010), handler);
        // Neither helper may be called: the slot must be checked before memory is taken or an
        // address is converted.
        EXPECT_EQ(s.alloc.calls().size(), 0u);
        EXPECT_EQ(s.lookup.calls().size(), 0u);
    }
}

TEST(Group18_222, AScriptSelectsASlotFillsItAndIgnoresSlotCommandsAfterTheSelectionEnds) {
    // The opcodes are free to choose except for place, which must be 0x24 because placement()
    // writes that byte into its command.
    enum : uint8_t { select = 1, end_selection, flags, hold, place = 0x24 };
    Scene s(-1);
    Runner runner(s.h);
    const std::pair<uint8_t, velkor_func_t*> table[] = {{select, func_8037F010}, {place, func_8037F45C},
                                                        {end_selection, func_8037F130}, {flags, func_8037F920},
                                                        {hold, func_8037E47C}};
    for (const auto& [op, f] : table) runner.handle(op, f);
    constexpr uint32_t root = 0x80340000;
    Fake<fn::func_8037E0B4> graph{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, root); }};
    s.h.rdram.write_words(root + 0x20, {0x80341000});
    // At counter 2 the filter tests bit 0x02, so the first placement passes, the one with 0x01 is
    // dropped, and the ones with 31 pass.
    s.h.rdram.plant_table<int16_t>(counter, {2});
    Script script;
    script.add(Cmd(select, 8).u8(2, 4).word(4, 0x0E000200));
    script.add(placement(0x02, 10, {1, 1, 1, 0, 0, 0}, 0, 0));
    script.add(placement(0x01, 11, {2, 2, 2, 0, 0, 0}, 0, 0)); // filtered out at counter 2
    script.add(placement(31, 12, {3, 3, 3, 0, 0, 0}, 0, 0));
    script.add(Cmd(end_selection, 4));
    // No slot is selected from here on. The flags and the last placement would both take effect if
    // slot 4 were still selected.
    script.add(Cmd(flags, 4).s16(2, 0x40));
    script.add(placement(31, 13, {4, 4, 4, 0, 0, 0}, 0, 0));
    const size_t last = script.add(Cmd(hold, 4).s16(2, 0));
    script.plant(s.h);
    EXPECT_EQ(runner.run(script.at(0)), script.at(last));
    const uint32_t head = s.word(slot_record(4) + 0x20);
    ASSERT_EQ(s.alloc.calls().size(), 2u);
    // The list runs from newest to oldest: the placement with 3, then the one with 1, then the
    // end. The filtered 2 and the late 4 are absent, in line with the two allocations.
    EXPECT_EQ(s.half(head), 3);
    EXPECT_EQ(s.half(s.word(head + 0x1C)), 1);
    EXPECT_EQ(s.word(s.word(head + 0x1C) + 0x1C), 0u);
    // The 0x40 from the flags command must not have reached slot 4, which was the last one
    // selected.
    EXPECT_EQ(s.h.rdram.half(slot_record(4) + 2), 0u);
    EXPECT_EQ(s.selected(), -1);
}
