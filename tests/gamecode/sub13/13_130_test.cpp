// Follow-state flags, reset and follow-record set-up.
#include "follow_fakes.h"

#include <algorithm>

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

// Bit 0x4 in the flags blocks the setter: the rows 0x0004 and 0xFFFF keep both their flags and the
// planted 0x77. Otherwise 0x0C00 is ORed in, so 0x0003 becomes 0x0C03, and the low half of the
// value is stored sign-extended: 0x18000 is cut to 0x8000 and ends as 0xFFFF8000.
TEST(Group13_130, GuardedFlagSetter) {
    struct Case {
        uint16_t flags;
        uint32_t value;
        uint16_t flags_after;
        uint32_t word_after;
    };
    const Case cases[] = {{0x0001, 0x18000, 0x0C01, 0xFFFF8000}, {0x0003, 0x0012, 0x0C03, 0x12}, {0x0004, 60, 0x0004, 0x77},
                          {0xFFFF, 60, 0xFFFF, 0x77}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.plant_table<uint16_t>(flags, {c.flags});
        h.rdram.write_words(0x8033C5D0, {0x77});
        h.args({0xABCD0123, c.value}).call(func_8028603C, {{flags, 2}, {0x8033C5D0, 4}});
        EXPECT_EQ(h.rdram.half(flags), c.flags_after) << c.flags;
        EXPECT_EQ(h.rdram.word(0x8033C5D0), c.word_after);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0xABCD0123u); // a0 in its home slot
    }
}

TEST(Group13_130, ResetOfTheFollowState) {
    constexpr uint32_t q = 0x80310200;
    struct Store {
        uint32_t at, size, value;
    };
    // Every store of the reset; the planted 0xAB bytes around them must stay.
    const std::vector<Store> stores = {
        {0x8033CBD0, 4, x},  {0x8033C688, 2, 0},          {0x8033C848, 2, 0x0800}, {0x8033C84A, 2, 0},  {0x8033CA5C, 2, 0},
        {0x8033CA5A, 2, 0},  {0x8033CBC8, 4, 0},          {0x8033CBCC, 4, 0},      {0x8032DF24, 4, 0},  {0x8032DF28, 4, 0xFFFFFFFF},
        {0x8032DF2C, 4, 0xFFFFFFFF}, {0x8032DF30, 4, 0},  {0x8033C68E, 2, 0},      {0x8033C5D0, 4, 0},  {0x8033C686, 2, 0},
        {0x8033C68A, 2, 0},  {0x8033C68C, 2, 0},          {0x8033C770, 4, 0},      {0x8033C774, 2, 0},  {0x8033C75C, 4, 0},
        {0x8033C760, 2, 0},  {0x8033C75A, 2, 0},          {0x8033C77C, 4, 0},      {0x8033C780, 4, 0},  {0x8033C764, 4, 0},
        {0x8033C768, 4, 0},  {0x8033C76C, 4, 0},          {0x8033C776, 2, 0},      {0x8033C778, 2, 0},  {x + 0x64, 1, 0},
        {p + 0x16, 2, 0},    {p + 0x18, 2, 0},            {q + 0x16, 2, 0},        {q + 0x18, 2, 0},    {p + 0x1E, 2, 0},
        {p + 0x20, 4, 0},    {0x8033C6EA, 2, 0},          {0x8033C6EC, 2, 0},      {0x8033C6EE, 2, 0},  {0x8033C704, 2, 0},
        {0x8033C706, 2, 0},  {0x8033C708, 2, 0},          {0x8033C6F8, 4, 0},      {0x8033C6FC, 4, 0},  {0x8033C700, 4, 0},
        {0x8033C750, 4, 0},  {0x8033C5A4, 4, 0x42340000}, {0x8033C5A8, 4, 0},      {0x8033C5AC, 4, 0},  {0x8033C5B0, 4, 0},
        {0x8033C5B4, 2, 0},  {0x8032DF50, 1, 0},          {0x8032DF54, 1, 0},      {0x8033C67C, 4, 0},  {0x8033C680, 4, 0},
        {0x8033C5D4, 12, 0}, // the copy of P's position, checked below
    };
    struct Region {
        uint32_t at, size;
    };
    // The call below names the same seven ranges, so a range changed here must be changed there
    // too. They stop short of the inputs: the pointer to q at 0x8032DF64 lies past the end of the
    // first range, 0x8032DF60, and the position at p + 4 ends where p + 0x10 begins.
    const Region regions[] = {{0x8032DF10, 0x50}, {0x8033C580, 0x300}, {0x8033CA50, 0x20}, {0x8033CBC0, 0x20},
                              {x, 0x6C},          {p + 0x10, 0x20},    {q, 0x30}};
    Vectors vectors;
    Fake<fn::func_8029AB94> view;
    Follow h;
    for (const Region& r : regions) {
        // Most expected values are zero, so the ranges are filled with a nonzero byte first; a
        // zero that the reset fails to store is then read back as 0xAB.
        h.rdram.write(r.at, std::vector<uint8_t>(r.size, 0xAB));
    }
    h.rdram.write_words(subject_pointer, {p});
    h.rdram.write_words(0x8032DF64, {q});
    h.point(p + 4, 1.0f, 2.0f, 3.0f);
    h.args({x}).call(func_80286F68, {{0x8032DF10, 0x50}, {0x8033C580, 0x300}, {0x8033CA50, 0x20}, {0x8033CBC0, 0x20},
                                     {x, 0x6C}, {p + 0x10, 0x20}, {q, 0x30}});
    for (const Store& s : stores) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < std::min<uint32_t>(s.size, 4); ++i) {
            // Bytes are joined with the highest first, so a two-byte store of 08 00 reads as
            // 0x0800 and can be compared with the table directly.
            value = (value << 8) | h.rdram.byte(s.at + i);
        }
        // The 12-byte entry does not fit in one word, so its value is skipped here; it stays in
        // the table so that the scan below counts its bytes as written.
        if (s.size <= 4) {
            EXPECT_EQ(value, s.value) << std::hex << s.at;
        }
    }
    // Every other byte of the planted regions keeps its 0xAB.
    for (const Region& r : regions) {
        for (uint32_t at = r.at; at < r.at + r.size; ++at) {
            // The subtraction is unsigned, so one comparison tests both ends. For a store at
            // 0x8033C688 of size 2, address 0x8033C687 gives 0xFFFFFFFF and fails, 0x8033C689
            // gives 1 and passes, and 0x8033C68A gives 2 and fails.
            const bool written = std::any_of(stores.begin(), stores.end(),
                                             [&](const Store& s) { return at - s.at < s.size; });
            if (!written) {
                EXPECT_EQ(h.rdram.byte(at), 0xABu) << std::hex << at;
            }
        }
    }
    EXPECT_EQ(h.vec(0x8033C5D4), v3(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(vectors.copy.calls().size(), 1u);
    EXPECT_EQ(vectors.copy.calls()[0].a[0], 0x8033C5D4u);
    EXPECT_EQ(vectors.copy.calls()[0].a[1], p + 4);
    ASSERT_EQ(view.calls().size(), 1u);
    EXPECT_EQ(view.calls()[0].a[0], 2u);
}

namespace {

constexpr uint32_t owner = 0x80320000;
constexpr uint32_t memory_pool = 0x80320100;
constexpr uint32_t block = 0x80321000;

// The word at +0x18 is both input and output of func_80287BE0: its low byte 0x07 goes into the
// record, then the record's address replaces it. A read after that replacement would give 0x00,
// the low byte of block.
void plant_owner(Follow& h) {
    h.rdram.write_words(owner + 0x18, {0x12345F07});
    h.point(owner + 0x1C, 1.0f, 2.0f, 3.0f);
    h.point(owner + 0x28, 4.0f, 5.0f, 6.0f);
    h.rdram.plant_table<int16_t>(owner + 0x3A, {0x1111});
}

} // namespace

TEST(Group13_130, FollowRecordBuilt) {
    Vectors vectors;
    Fake<fn::func_80278AB8> alloc([](uint8_t*, velkor_context* ctx) { returns(ctx, block); });
    Follow h;
    plant_owner(h);
    // The record is 108 bytes, 0x6C, and its last word is the float at +0x68. Filling it first
    // proves that the zeros at +0x02, +0x30 and +0x64 are really stored, while +0x31 must keep its
    // 0xAB.
    h.rdram.write(block, std::vector<uint8_t>(108, 0xAB));
    h.args({owner, memory_pool}).call(func_80287BE0, {{owner + 0x18, 4}, {block, 108}});
    ASSERT_EQ(alloc.calls().size(), 1u);
    EXPECT_EQ(alloc.calls()[0].a[0], memory_pool);
    EXPECT_EQ(alloc.calls()[0].a[1], 108u);
    EXPECT_EQ(h.rdram.word(owner + 0x18), block);
    EXPECT_EQ(h.rdram.byte(block + 0x00), 0x07u);
    EXPECT_EQ(h.rdram.byte(block + 0x01), 0x07u);
    EXPECT_EQ(h.rdram.half(block + 0x02), 0u);
    EXPECT_EQ(h.rdram.byte(block + 0x30), 0u);
    EXPECT_EQ(h.rdram.byte(block + 0x64), 0u);
    EXPECT_EQ(h.rdram.f32(block + 0x28), 4.0f); // owner +0x28
    // The second component lands apart from the other two, and the whole vector is also kept at
    // +0x04. The distinct values 4, 5 and 6 make a swapped component visible.
    EXPECT_EQ(h.rdram.f32(block + 0x68), 5.0f); // owner +0x2C
    EXPECT_EQ(h.rdram.f32(block + 0x2C), 6.0f); // owner +0x30
    EXPECT_EQ(h.vec(block + 0x10), v3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(h.vec(block + 0x04), v3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(h.rdram.byte(block + 0x31), 0xABu);
}

// When the allocator answers zero, that zero still replaces the word at owner +0x18, so the flags
// held there are lost, but nothing is copied through the null record.
TEST(Group13_130, ExhaustedPoolWritesNoRecord) {
    Vectors vectors;
    Fake<fn::func_80278AB8> alloc(zero);
    Follow h;
    plant_owner(h);
    h.args({owner, memory_pool}).call(func_80287BE0, {{owner + 0x18, 4}});
    EXPECT_EQ(h.rdram.word(owner + 0x18), 0u);
    EXPECT_TRUE(vectors.copy.calls().empty());
}

TEST(Group13_130, RefreshAndNodeCallback) {
    {
        Vectors vectors;
        Fake<fn::func_802879EC> refresh;
        Follow h;
        plant_owner(h);
        h.rdram.plant_table<int16_t>(0x8033C712, {-0x2222});
        h.point(0x8033C718, 7.0f, 8.0f, 9.0f);
        h.point(0x8033C724, 10.0f, 11.0f, 12.0f);
        // The range runs from +0x1C up to +0x3C, which takes in both vectors and the halfword at
        // +0x3A.
        h.args({owner}).call(func_80287CB8, {{owner + 0x1C, 0x20}});
        EXPECT_EQ(h.s16(owner + 0x3A), -0x2222);
        // The sources are crossed: the later one, 0x8033C724, fills the earlier field +0x1C, and
        // 0x8033C718 fills +0x28.
        EXPECT_EQ(h.vec(owner + 0x1C), v3(10.0f, 11.0f, 12.0f));
        EXPECT_EQ(h.vec(owner + 0x28), v3(7.0f, 8.0f, 9.0f));
        ASSERT_EQ(refresh.calls().size(), 1u);
        EXPECT_EQ(refresh.calls()[0].a[0], owner);
        // func_802879EC has to be the last call, after the vector copies, so that it is handed an
        // owner whose vectors are already updated.
        EXPECT_EQ(callees().back(), fn::func_802879EC);
    }
    // Kind 0 builds, kind 1 refreshes and kind 2 does neither; the result is 0 in each case. The
    // fakes are made anew in each pass, so their call counts start from zero.
    for (uint32_t kind : {0u, 1u, 2u}) {
        Fake<fn::func_80287BE0> build;
        Fake<fn::func_80287CB8> refresh;
        Harness h;
        h.args({kind, owner, memory_pool}).sets({reg::v0}).call(func_80287D30);
        EXPECT_EQ(h.v0(), 0u);
        ASSERT_EQ(build.calls().size(), kind == 0 ? 1u : 0u);
        ASSERT_EQ(refresh.calls().size(), kind == 1 ? 1u : 0u);
        if (kind == 0) {
            EXPECT_EQ(build.calls()[0].a[0], owner);
            EXPECT_EQ(build.calls()[0].a[1], memory_pool);
        }
        if (kind == 1) {
            EXPECT_EQ(refresh.calls()[0].a[0], owner);
        }
    }
}

TEST(Group13_130, EmptyRoutineAndPositionCopy) {
    Harness h;
    h.args({0x13572468}).call(func_80287DD4);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x13572468u);
    const uint32_t o = object_at(2);
    h.rdram.plant_table<float>(o + 0xA0, {1.5f, -2.5f, 3.5f});
    h.args({0x80320000, o}).call(func_80287E28, {{0x80320000, 12}});
    EXPECT_EQ(h.rdram.f32(0x80320000), 1.5f);
    EXPECT_EQ(h.rdram.f32(0x80320004), -2.5f);
    EXPECT_EQ(h.rdram.f32(0x80320008), 3.5f);
}
