// Save slots and small state setters.
#include "object_fixture.h"

#include <vector>

using namespace gvda;
using namespace sub18;
using gvda::testing::Fake;

namespace {

// The slots lie 112 bytes apart from this address. Four of them end exactly where the word array
// used below begins: 0x80207700 + 4 * 112 = 0x802078C0.
constexpr uint32_t image = 0x80207700;
constexpr uint32_t slot_changed = 0x8033B4A6;
constexpr uint32_t shared_changed = 0x8033B4A5;

// The score has to fit in one byte and the tie in two bits. plant_slots would cut a larger score,
// and a tie above 3 would spill into the field of the next index.
struct Slot {
    bool in_use;
    uint32_t score, tie;
};

// The slot accessors' contracts, over the planted save image: 7-bit flag byte, score byte, 2-bit field.
void plant_slots(Harness& h, uint32_t index, const std::vector<Slot>& slots) {
    for (uint32_t s = 0; s < slots.size(); ++s) {
        // Bit 7 is set in both cases, so the mask matters: 0x80 & 0x7F is 0 for an unused slot and
        // 0x81 & 0x7F is 1 for a used one.
        h.rdram.write(image + 112 * s + 0x0C + index, {static_cast<uint8_t>(slots[s].in_use ? 0x81 : 0x80)});
        h.rdram.write(image + 112 * s + 0x25 + index, {static_cast<uint8_t>(slots[s].score)});
        // For index 5 the field is bits 10 and 11, so a tie of 3 becomes 0x0C00. The word is
        // written whole, which leaves the fields of the other indexes at 0.
        const uint32_t word = slots[s].tie << (2 * index);
        h.rdram.write_words(0x802078C0 + 4 * s, {word});
    }
}
void index_bits(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::v0, lbu(rdram, image + 112 * gpr(ctx, reg::a0) + 0x0C + gpr(ctx, reg::a1)) & 0x7F);
}
void score_byte(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::v0, lbu(rdram, image + 112 * gpr(ctx, reg::a0) + 0x25 + gpr(ctx, reg::a1)));
}
void tie_field(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::v0, (lw(rdram, 0x802078C0 + 4 * gpr(ctx, reg::a0)) >> (2 * gpr(ctx, reg::a1))) & 3);
}

} // namespace

TEST(Group18_103, SlotWriteBackOnlyWhenChangedThenTheSharedBlock) {
    for (const uint8_t changed : {1, 0}) {
        Harness h;
        h.rdram.write(slot_changed, {changed});
        h.rdram.write(shared_changed, {1});
        Fake<fn::func_8027939C> tag;
        Fake<fn::func_80324910> copy;
        Fake<fn::func_80279218> write(returns(1)); // a failed write still clears the byte
        Fake<fn::func_802794A0> shared;
        h.args({2});
        h.call(func_80279840, {{slot_changed, 1}});
        // Slot 2 starts 2 * 112 = 224 bytes in and is handled as two halves of 56 bytes. The tag
        // call comes before the copy so that the second half receives the tagged first half, and
        // the write then covers all 112 bytes.
        const uint32_t base = image + 224;
        if (changed != 0) {
            EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_8027939C, fn::func_80324910, fn::func_80279218,
                                                             fn::func_802794A0}));
            EXPECT_EQ(tag.calls()[0].a[0], base);
            EXPECT_EQ(tag.calls()[0].a[1], 56u);
            EXPECT_EQ(tag.calls()[0].a[2], 0x4441u);
            EXPECT_EQ(copy.calls()[0].a[0], base);
            EXPECT_EQ(copy.calls()[0].a[1], base + 56);
            EXPECT_EQ(copy.calls()[0].a[2], 56u);
            EXPECT_EQ(write.calls()[0].a[0], base);
            EXPECT_EQ(write.calls()[0].a[1], 112u);
        } else {
            EXPECT_EQ(callee_order(), std::vector<uint32_t>{fn::func_802794A0});
        }
        EXPECT_EQ(h.rdram.byte(slot_changed), 0);
        EXPECT_EQ(h.rdram.byte(shared_changed), 1); // the shared block's own routine clears it
    }
}

TEST(Group18_103, SlotInUseIsBit0OfItsFlags) {
    struct Case {
        uint32_t slot, flags, v0;
    };
    // The flags word sits 8 bytes into the slot. 0x00000003 must give 1 and not 3, so the result
    // is the masked bit; 0xFFFFFFFE must give 0 although every other bit is set.
    for (const Case& c : {Case{0, 0x7F000001, 1}, Case{3, 0x00000003, 1}, Case{1, 0xFFFFFFFE, 0}}) {
        Harness h;
        h.rdram.write_words(image + 8 + 112 * c.slot, {c.flags});
        h.args({c.slot}).sets({reg::v0});
        h.call(func_80279E44);
        EXPECT_EQ(h.v0(), c.v0) << c.slot;
    }
}

TEST(Group18_103, BestSlotForAnIndex) {
    struct Case {
        std::vector<Slot> slots;
        // The high half is the slot number plus one and the low half is its score, so 0 can mean
        // that no slot qualifies. Slot 1 with a score of 70 gives 0x00020046, and slot 1 with a
        // score of 0 still gives 0x00020000.
        uint32_t v0;
    };
    const Case cases[] = {
        {{{false, 90, 3}, {false, 80, 3}, {false, 1, 0}, {false, 0, 0}}, 0},                 // none qualifies
        {{{false, 90, 3}, {true, 0, 0}, {false, 0, 0}, {false, 0, 0}}, 0x00020000},          // a score of 0
        {{{true, 40, 1}, {true, 70, 0}, {true, 70, 0}, {true, 12, 3}}, 0x00020046},          // equal: lower slot
        {{{true, 40, 1}, {true, 70, 1}, {true, 70, 2}, {true, 69, 3}}, 0x00030046},          // larger tie field
        {{{true, 255, 0}, {true, 200, 3}, {false, 0, 0}, {false, 0, 0}}, 0x000100FF},        // unsigned scores
    };
    for (const Case& c : cases) {
        Harness h;
        plant_slots(h, 5, c.slots);
        Fake<fn::func_8027A1C8> has(index_bits);
        Fake<fn::func_8027A310> score(score_byte);
        Fake<fn::func_802795A0> tie(tie_field);
        h.args({5}).sets({reg::v0});
        h.call(func_80279E80);
        EXPECT_EQ(h.v0(), c.v0);
        // For each qualifying slot the score is read before the tie field.
        const auto& log = gvda::testing::call_log();
        // Adding 1 to k instead of subtracting 1 from the size keeps an empty log from wrapping
        // the unsigned bound. The two checks bind each neighbouring pair in both directions.
        for (size_t k = 0; k + 1 < log.size(); ++k) {
            if (log[k].callee == fn::func_8027A310) {
                EXPECT_EQ(log[k + 1].callee, fn::func_802795A0);
            }
            if (log[k + 1].callee == fn::func_802795A0) {
                EXPECT_EQ(log[k].callee, fn::func_8027A310);
            }
        }
        ASSERT_EQ(has.calls().size(), 4u);
        for (uint32_t s = 0; s < 4; ++s) {
            EXPECT_EQ(has.calls()[s].a[0], s);
            EXPECT_EQ(has.calls()[s].a[1], 5u);
        }
    }
}

TEST(Group18_103, SmallSetters) {
    Harness h;
    h.rdram.write(0x8032D600, {7});
    h.call(func_80248C40, {{0x8032D600, 1}});
    EXPECT_EQ(h.rdram.byte(0x8032D600), 0);

    half(h, 0x8033B23A, 9);
    // The routine stores just the low half of its argument, so 0xABCD0004 leaves 4, and it clears
    // the halfword after it, planted as 9.
    h.args({0xABCD0004});
    h.call(func_80249764, {{0x8033B238, 4}});
    EXPECT_EQ(h.rdram.half(0x8033B238), 4u);
    EXPECT_EQ(h.rdram.half(0x8033B23A), 0u);
}

TEST(Group18_103, TableSoundAtAPosition) {
    Harness h;
    // The entries are words, so index 2 reads 0x8032D638. All three values differ, which makes a
    // wrong index or stride visible in the request.
    h.rdram.plant_table<uint32_t>(0x8032D630, {0x11111111, 0x22222222, 0x30390081});
    Fake<fn::func_8031EB00> request;
    h.args({2, 0x80203000});
    h.call(func_80249494);
    ASSERT_EQ(request.calls().size(), 1u);
    EXPECT_EQ(request.calls()[0].a[0], 0x30390081u);
    EXPECT_EQ(request.calls()[0].a[1], 0x80203000u);
}
