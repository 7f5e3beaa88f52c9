// Object-list update pass and frame time stamps.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// This is the same word that func_802A4750 merges bits into.
constexpr uint32_t flags_word = 0x8033D480;
constexpr uint32_t visited = 0x8033D270;
constexpr uint32_t published = 0x80361168;
constexpr uint32_t heads_pointer = 0x803610E8;
constexpr uint32_t heads = 0x8033CBE0;
constexpr uint32_t order_table = 0x8032FEC0;

// List heads are 104 bytes each, and the pointer to a list's first element sits at 0x60 within its
// head.
uint32_t head_of(uint32_t n) { return heads + 104 * n; }

// A walk fake returning, for a head, the count the test gives it.
struct Counts {
    // Pairs of head address and count. The same table can drive the normal and the restricted
    // walk, since the fake looks only at the head in a0.
    std::vector<std::pair<uint32_t, uint32_t>> by_head;
    void operator()(uint8_t*, velkor_context* ctx) const {
        const uint32_t head = gpr(ctx, reg::a0);
        for (const auto& [h, count] : by_head) {
            if (h == head) {
                set_gpr(ctx, reg::v0, count);
                return;
            }
        }
        // A head that was not planted gives an obviously wrong count, so a walk over an unexpected
        // list spoils the totals checked afterwards.
        set_gpr(ctx, reg::v0, 0xDEAD);
    }
};

} // namespace

// The flags 0xFFFFFFBF have every bit except 0x40 and still take the normal walk. The two fakes
// return 7 and 9, so the result in v0 also shows which walk's count was passed through.
TEST(Group18_102, OneListPicksTheWalkByBit40OfThePassFlags) {
    struct Case {
        uint32_t flags;
        bool restricted;
    };
    const Case cases[] = {{0x00, false}, {0x40, true}, {0xFFFFFFBF, false}, {0x42, true}};
    for (const Case& c : cases) {
        Harness h;
        const uint32_t head = head_of(3);
        const uint32_t first = 0x80200000;
        h.rdram.write_words(flags_word, {c.flags});
        h.rdram.write_words(head + 0x60, {first});
        Fake<fn::func_8029CB34> normal([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 7); });
        Fake<fn::func_8029CBC8> restricted([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 9); });
        h.args({head}).sets({reg::v0});
        h.call(func_8029CD28);
        const auto& used = c.restricted ? restricted.calls() : normal.calls();
        const auto& unused = c.restricted ? normal.calls() : restricted.calls();
        ASSERT_EQ(used.size(), 1u) << c.flags;
        EXPECT_TRUE(unused.empty());
        EXPECT_EQ(used[0].a[0], head);
        EXPECT_EQ(used[0].a[1], first);
        EXPECT_EQ(h.v0(), c.restricted ? 9u : 7u);
    }
}

// An empty list is circular, with its first pointer leading back to the head. The routine makes no
// special case of it: the walk is still called, with the head in both arguments, and has to
// recognise the end by itself.
TEST(Group18_102, AnEmptyListHandsTheHeadAsItsFirstElement) {
    Harness h;
    const uint32_t head = head_of(0);
    h.rdram.write_words(flags_word, {0});
    h.rdram.write_words(head + 0x60, {head});
    Fake<fn::func_8029CB34> normal([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    h.args({head}).sets({reg::v0});
    h.call(func_8029CD28);
    ASSERT_EQ(normal.calls().size(), 1u);
    EXPECT_EQ(normal.calls()[0].a[1], head);
    EXPECT_EQ(h.v0(), 0u);
}

// List 11 is walked first and list 9 second, and the stored count is that of list 9 alone. With
// counts 5 and 3 the word ends as 3, not 8.
TEST(Group18_102, ChosenListsKeepOnlyTheCountOfList9) {
    struct Case {
        uint32_t count11;
        uint32_t count9;
    };
    const Case cases[] = {{5, 3}, {0, 0x10002}, {12, 0}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(heads_pointer, {heads});
        h.rdram.write_words(flags_word, {0});
        // The old value 0x55 must disappear even when list 9 is empty, because this routine
        // replaces the count where the ordered walk adds to it.
        h.rdram.write_words(visited, {0x55});
        Fake<fn::func_8029CB34> normal(Counts{{{head_of(11), c.count11}, {head_of(9), c.count9}}});
        h.call(func_8029D324, {{visited, 4}});
        ASSERT_EQ(normal.calls().size(), 2u);
        EXPECT_EQ(normal.calls()[0].a[0], head_of(11));
        EXPECT_EQ(normal.calls()[1].a[0], head_of(9));
        EXPECT_EQ(h.rdram.word(visited), c.count9);
    }
}

TEST(Group18_102, OrderedListsAddTheirCountsFromIndex2ToTheEndByte) {
    struct Case {
        std::vector<int8_t> table;
        uint32_t start;
        std::vector<uint32_t> walked; // list numbers, in order
        uint32_t expected;
    };
    // Counts: list n has 10 + n elements.
    const Case cases[] = {
        {{-1, -1, 3, 0, 5, -1}, 7, {3, 0, 5}, 7 + 13 + 10 + 15},
        {{4, 4, -1, 2, 2}, 100, {}, 100},
        {{0, 0, 12, -1}, 0, {12}, 22},
    };
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(heads_pointer, {heads});
        h.rdram.write_words(flags_word, {0});
        h.rdram.write_words(visited, {c.start});
        h.rdram.plant_table<int8_t>(order_table, std::span<const int8_t>(c.table));
        Counts counts;
        // A different count for each list makes a wrong list change the sum, not just the recorded
        // order.
        for (uint32_t n = 0; n < 16; ++n) {
            counts.by_head.push_back({head_of(n), 10 + n});
        }
        Fake<fn::func_8029CB34> normal(counts);
        h.call(func_8029D374, {{visited, 4}});
        ASSERT_EQ(normal.calls().size(), c.walked.size());
        for (size_t i = 0; i < c.walked.size(); ++i) {
            EXPECT_EQ(normal.calls()[i].a[0], head_of(c.walked[i]));
        }
        EXPECT_EQ(h.rdram.word(visited), c.expected);
    }
}

// Bit 0x20 is cleared, and bit 0x40 is replaced by a copy of bit 0x02. The walks in this pass
// still go by the old 0x40: flags 0x22 walk normally though they end as 0x42, and 0x60 walks
// restricted though it ends as 0.
TEST(Group18_102, ThePassRunsItsStepsInOrderAndCarriesBit2IntoBit40) {
    struct Case {
        uint32_t flags_before;
        uint32_t flags_after;
        bool restricted;
    };
    const Case cases[] = {
        {0x22, 0x42, false},
        {0x60, 0x00, true},
        {0xFF, 0xDF, true},
        {0x1F, 0x5F, false},
        {0x1D, 0x1D, false},
    };
    for (const Case& c : cases) {
        Harness h;
        // A wrong address is planted on purpose. The pass must set the pointer to the head array
        // before its first walk, or the walks would receive heads that the fakes do not know.
        h.rdram.write_words(heads_pointer, {0x80100000});
        h.rdram.write_words(flags_word, {c.flags_before});
        h.rdram.write_words(visited, {0x1234});
        h.rdram.write(0x8036125E, {0xAA, 0xBB, 0xCC, 0xDD});
        h.rdram.write(0x80361180, {0x77, 0x66});
        h.rdram.write(published, {0x99, 0x88});
        // The end byte stands at index 2, where reading begins, so the ordered lists add no walks
        // and only lists 11 and 9 appear in the log.
        h.rdram.plant_table<int8_t>(order_table, {1, 1, -1});
        // The log must hold only the calls of this pass, because its length and order are compared
        // exactly.
        call_log().clear();
        // A 64-bit result comes back in the register pair v0 and v1, so both halves have to be
        // set.
        auto zero64 = [](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, 0);
            set_gpr(ctx, reg::v1, 0);
        };
        Fake<fn::func_802CA3B0> now(zero64);
        Fake<fn::func_802CA3E0> since(zero64);
        Fake<fn::func_802CAC20> f_cac20;
        Fake<fn::func_802CB0B0> f_cb0b0;
        Fake<fn::func_803835A4> f_835a4;
        Fake<fn::func_802C8EC0> f_c8ec0;
        Fake<fn::func_802C9724> f_c9724;
        Fake<fn::func_8029D428> f_d428;
        Fake<fn::func_802C89F0> f_c89f0;
        Fake<fn::func_802CB0C0> f_cb0c0;
        const Counts counts{{{head_of(11), 4}, {head_of(9), 0x30005}}};
        Fake<fn::func_8029CB34> normal(counts);
        Fake<fn::func_8029CBC8> restricted(counts);
        h.call(func_8029D690,
               {{flags_word, 4}, {visited, 4}, {published, 2}, {0x8036125E, 4}, {0x80361180, 2}, {heads_pointer, 4}});

        const uint32_t walk = c.restricted ? fn::func_8029CBC8 : fn::func_8029CB34;
        const std::vector<uint32_t> expected = {
            fn::func_802CA3B0, fn::func_802CAC20, fn::func_802CB0B0, fn::func_802CA3E0, fn::func_803835A4,
            fn::func_802CA3E0, walk,              walk,              fn::func_802C8EC0, fn::func_802CA3E0,
            fn::func_802C9724, fn::func_802CA3E0, fn::func_802CA3E0, fn::func_8029D428, fn::func_802CA3E0,
            fn::func_802C89F0, fn::func_802CA3E0, fn::func_802CB0C0,
        };
        ASSERT_EQ(call_log().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(static_cast<uint32_t>(call_log()[i].callee), expected[i]) << "call " << i;
        }
        // One start time serves all seven measurements, and it is handed over as a 64-bit pair in
        // a0 and a1.
        EXPECT_EQ(since.calls().size(), 7u);
        for (const auto& call : since.calls()) {
            EXPECT_EQ(call.a[0], 0u);
            EXPECT_EQ(call.a[1], 0u);
        }
        // The walks saw the new list-head array.
        const auto& walked = c.restricted ? restricted.calls() : normal.calls();
        ASSERT_EQ(walked.size(), 2u);
        EXPECT_EQ(walked[0].a[0], head_of(11));
        EXPECT_EQ(walked[1].a[0], head_of(9));
        EXPECT_EQ(h.rdram.word(heads_pointer), heads);
        EXPECT_EQ(h.rdram.word(flags_word), c.flags_after);
        EXPECT_EQ(h.rdram.half(0x8036125E), 0u);
        EXPECT_EQ(h.rdram.half(0x80361260), 0u);
        EXPECT_EQ(h.rdram.half(0x80361180), 0u);
        EXPECT_EQ(h.rdram.word(visited), 0x30005u);
        // Only the low halfword of the visited count is published: 0x30005 becomes 5.
        EXPECT_EQ(h.rdram.half(published), 0x0005u);
    }
}

TEST(Group18_102, TheFlagsSeenByLaterStepsHaveBit20Cleared) {
    Harness h;
    h.rdram.write_words(flags_word, {0x20});
    h.rdram.write_words(heads_pointer, {heads});
    h.rdram.plant_table<int8_t>(order_table, {0, 0, -1});
    // The start value has every bit set, so the check for 0 fails if the fake never runs.
    uint32_t seen = 0xFFFFFFFF;
    Fake<fn::func_802CA3B0> now([](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, 0);
        set_gpr(ctx, reg::v1, 0);
    });
    Fake<fn::func_802CA3E0> since([](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, 0);
        set_gpr(ctx, reg::v1, 0);
    });
    // This callee comes right after the start time is taken. Reading the flags here shows that
    // 0x20 is already gone for the steps that follow, not just at the end of the pass.
    Fake<fn::func_802CAC20> f_cac20([&](uint8_t* rdram, velkor_context*) { seen = lw(rdram, flags_word); });
    Fake<fn::func_802CB0B0> f_cb0b0;
    Fake<fn::func_803835A4> f_835a4;
    Fake<fn::func_802C8EC0> f_c8ec0;
    Fake<fn::func_802C9724> f_c9724;
    Fake<fn::func_8029D428> f_d428;
    Fake<fn::func_802C89F0> f_c89f0;
    Fake<fn::func_802CB0C0> f_cb0c0;
    Fake<fn::func_8029CB34> normal([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 2); });
    h.call(func_8029D690,
           {{flags_word, 4}, {visited, 4}, {published, 2}, {0x8036125E, 4}, {0x80361180, 2}, {heads_pointer, 4}});
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(h.rdram.word(flags_word), 0u);
    // Every walk returns 2, and the published value is 2 and not 4, since the count of list 9
    // replaces that of list 11.
    EXPECT_EQ(h.rdram.half(published), 2u);
}
