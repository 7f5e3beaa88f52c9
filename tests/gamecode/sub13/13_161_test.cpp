// Object pool, lists and interaction passes.
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// first_free is free_holder + 0x60 (0x803610F0 + 0x60 = 0x80361150), and +0x60 is also where a
// pool record keeps its link to the next free one. The holder can therefore be treated like a
// record whose link is the head of the free list.
constexpr uint32_t free_holder = 0x803610F0;
constexpr uint32_t first_free = 0x80361150;

// List numbers of the sentinels at +0x000, +0x0D0, +0x1A0, +0x208, +0x270, +0x3A8, +0x410.
constexpr uint32_t l000 = 0, l0d0 = 2, l1a0 = 4, l208 = 5, l270 = 6, l3a8 = 9, l410 = 10;

} // namespace

TEST(Group13_161, FreeListOfTheWholePool) {
    Harness h;
    h.call(func_802C99B8, {{first_free, 4}, {pool, 240 * object_size}});
    uint32_t record = h.rdram.word(first_free);
    // The stride is spelled out as 0x260 instead of object_size, so a wrong constant in the header
    // cannot hide a wrong link. Record 0 is at the pool's start and record 239 at pool + 239 *
    // 0x260; its link is the 0 that ends the chain.
    for (uint32_t i = 0; i < 240; ++i) {
        ASSERT_EQ(record, pool + i * 0x260);
        record = h.rdram.word(record + 0x60);
    }
    EXPECT_EQ(record, 0u);
}

// A list is a ring through its sentinel, with the next node in word 0 and the previous one in word
// 4. The free list is chained one way through word 0. Taking a node unlinks the free head and puts
// it at the tail, so the ring goes from list, a to list, a, b.
TEST(Group13_161, TakeANodeFromAFreeList) {
    constexpr uint32_t list = 0x80300000;
    constexpr uint32_t a = 0x80300100, b = 0x80300200, c = 0x80300300;
    constexpr uint32_t free_head = 0x80300400;
    Harness h;
    h.rdram.write_words(list, {a, a}); // list: a
    h.rdram.write_words(a, {list, list});
    h.rdram.write_words(free_head, {b});
    // The second word is filler: a free node has no meaningful back link, and the take must
    // overwrite it with the address of a.
    h.rdram.write_words(b, {c, 0x11111111});
    h.sets({reg::v0}).args({list, free_head}).call(func_802C9840, {{free_head, 4}, {list, 8}, {a, 8}, {b, 8}});
    EXPECT_EQ(h.v0(), b);
    EXPECT_EQ(h.rdram.word(free_head), c);
    EXPECT_EQ(h.rdram.word(list + 0), a);
    EXPECT_EQ(h.rdram.word(list + 4), b);
    EXPECT_EQ(h.rdram.word(a + 0), b);
    EXPECT_EQ(h.rdram.word(a + 4), list);
    EXPECT_EQ(h.rdram.word(b + 0), list);
    EXPECT_EQ(h.rdram.word(b + 4), a);

    // A free head of 0 means that no node is left; the routine then answers 0 in v0 instead of a
    // node address.
    h.rdram.write_words(free_head, {0});
    h.sets({reg::v0}).args({list, free_head}).call(func_802C9840);
    EXPECT_EQ(h.v0(), 0u);
}

// The record is filled with 0xAB first, so a zero found later proves that the routine wrote it,
// and a word still reading 0xABABABAB proves that it did not. The two levels differ in one field,
// +0x19C: 2000 at level 14 and 4000 at level 9.
TEST(Group13_161, NewRecordIsInitialised) {
    const uint32_t o = object_at(17);
    for (int16_t level : {14, 9}) {
        // The fake hands out the record without touching any links, which is why +0x60 can be
        // expected to keep its fill.
        Fake<fn::func_802C98A4> take([o](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, o); });
        Fake<fn::func_80378EB4> identity;
        Harness h;
        h.rdram.write(o, std::vector<uint8_t>(object_size, 0xAB));
        write_s16(h, 0x8032DDF8, level);
        // Four floats in a row: 10000, 1, 2 and 3. The first ends up at +0x15C, the other three at
        // +0x20, +0x24 and +0x28; comparing raw words checks that the bits are copied exactly.
        h.rdram.write_words(0x80337E00, {0x461C4000, 0x3F800000, 0x40000000, 0x40400000});
        h.sets({reg::v0}).args({list_head(3)}).call(func_802C9C00, {{o, object_size}});
        EXPECT_EQ(h.v0(), o);
        ASSERT_EQ(take.calls().size(), 1u);
        EXPECT_EQ(take.calls()[0].a[0], list_head(3));
        EXPECT_EQ(take.calls()[0].a[1], free_holder);
        ASSERT_EQ(identity.calls().size(), 1u);
        EXPECT_EQ(identity.calls()[0].a[0], o + 0x21C);

        // 0x0101 leaves bit 0x200 clear, the bit that makes func_802C9630 skip an object.
        EXPECT_EQ(h.rdram.half(o + 0x74), 0x0101u);
        EXPECT_EQ(h.rdram.word(o + 0x68), o);
        for (uint32_t at : {0x6Cu, 0x70u, 0x1C8u, 0x1D0u, 0x200u, 0x204u, 0x208u, 0x210u, 0x214u, 0x218u, 0x180u, 0x25Cu,
                            0x50u}) {
            EXPECT_EQ(h.rdram.word(o + at), 0u) << std::hex << at;
        }
        // The range holds 80 words, both ends included. Six of them get their own values
        // afterwards and are checked one by one below, which leaves 74 that must be zero.
        for (uint32_t at = 0x88; at <= 0x1C4; at += 4) {
            if (at == 0x9C || at == 0x15C || at == 0x184 || at == 0x194 || at == 0x19C || at == 0x1A0) {
                continue; // set after the clear
            }
            ASSERT_EQ(h.rdram.word(o + at), 0u) << std::hex << at;
        }
        EXPECT_EQ(h.rdram.half(o + 0x76), 0u);
        EXPECT_EQ(h.rdram.half(o + 0x1F4), 0u);
        EXPECT_EQ(h.rdram.half(o + 0x1F6), 0u);
        EXPECT_EQ(h.rdram.f32(o + 0x1F8), 50.0f);
        EXPECT_EQ(h.rdram.f32(o + 0x1FC), 100.0f);
        EXPECT_EQ(h.rdram.word(o + 0x9C), 0xFFFFFFFFu);
        EXPECT_EQ(h.rdram.word(o + 0x184), 2048u);
        EXPECT_EQ(h.rdram.f32(o + 0x194), 1000.0f);
        EXPECT_EQ(h.rdram.f32(o + 0x19C), level == 14 ? 2000.0f : 4000.0f);
        // With 10000 here a fresh record is beyond the 2000 limit of func_802C9630, so it does not
        // act as a tester until this value is lowered.
        EXPECT_EQ(h.rdram.word(o + 0x15C), 0x461C4000u);
        EXPECT_EQ(h.rdram.word(o + 0x1A0), 0xFFFFFFFFu);
        EXPECT_EQ(h.rdram.half(o + 0x02), 0xABABu & 0xFFEF);
        EXPECT_EQ(h.rdram.word(o + 0x20), 0x3F800000u);
        EXPECT_EQ(h.rdram.word(o + 0x24), 0x40000000u);
        EXPECT_EQ(h.rdram.word(o + 0x28), 0x40400000u);
        // Left as they were.
        EXPECT_EQ(h.rdram.word(o + 0x20C), 0xABABABABu);
        EXPECT_EQ(h.rdram.word(o + 0x1CC), 0xABABABABu);
        EXPECT_EQ(h.rdram.word(o + 0x60), 0xABABABABu);
    }
}

// With the pool used up, the first object of list 12 is freed and the take is retried.
TEST(Group13_161, NewRecordWhenThePoolIsFullFreesOne) {
    const uint32_t o = object_at(30);
    int takes = 0;
    // The counter makes the first take fail with 0 and the second succeed, which drives the
    // routine through its retry once.
    Fake<fn::func_802C98A4> take([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, takes++ == 0 ? 0 : o); });
    Fake<fn::func_8029FB1C> first([o](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, o); });
    Fake<fn::func_802C9B68> release;
    Fake<fn::func_80378EB4> identity;
    Harness h;
    h.sets({reg::v0}).args({list_head(3)}).call(func_802C9C00, {{o, object_size}});
    EXPECT_EQ(h.v0(), o);
    // All fakes write to one common log, so this compares the order across different callees. The
    // release has to come between the two takes, because it is what gives the second one a record
    // to find.
    std::vector<fn::Id> seen;
    for (const auto& call : gvda::testing::call_log()) {
        seen.push_back(call.callee);
    }
    EXPECT_EQ(seen, (std::vector<fn::Id>{fn::func_802C98A4, fn::func_8029FB1C, fn::func_802C9B68, fn::func_802C98A4,
                                         fn::func_80378EB4}));
    EXPECT_EQ(release.calls()[0].a[0], o);
    EXPECT_EQ(take.calls()[1].a[0], list_head(3));
    EXPECT_EQ(take.calls()[1].a[1], free_holder);
}

// Each object is passed with its successor as the starting point and the sentinel as the end, so a
// pair is not offered again in the reverse order. For a, b, c the starts are b, c and the
// sentinel; the last is an empty range.
TEST(Group13_161, PairPassOfList208) {
    const uint32_t a = object_at(1), b = object_at(2), c = object_at(3);
    Fake<fn::func_802C93F8> pair;
    Harness h;
    link_list(h, l208, {a, b, c});
    h.call(func_802C95B4);
    ASSERT_EQ(pair.calls().size(), 3u);
    const uint32_t s = list_head(l208);
    // The fourth argument is compared with itself, so whatever is in a3 is accepted.
    EXPECT_EQ(pair.calls()[0].a, (std::array<uint32_t, 4>{a, b, s, pair.calls()[0].a[3]}));
    EXPECT_EQ(pair.calls()[1].a, (std::array<uint32_t, 4>{b, c, s, pair.calls()[1].a[3]}));
    EXPECT_EQ(pair.calls()[2].a, (std::array<uint32_t, 4>{c, s, s, pair.calls()[2].a[3]}));

    // The fake lives across both runs, so a total still at 3 means that the empty list caused no
    // call.
    link_list(h, l208, {});
    h.call(func_802C95B4);
    EXPECT_TRUE(pair.calls().size() == 3u);
}

// Only near objects without bit 0x200 test; each against four lists in order.
TEST(Group13_161, TesterPassOfList0D0) {
    const uint32_t near = object_at(1), at_range = object_at(2), flagged = object_at(3), last = object_at(4);
    const uint32_t x = object_at(10), y = object_at(11);
    Fake<fn::func_802C93F8> pair;
    Harness h;
    link_list(h, l0d0, {near, at_range, flagged, last});
    link_list(h, l1a0, {x});
    link_list(h, l208, {});
    link_list(h, l3a8, {y});
    // The limit is strict: 1999.5 tests and 2000.0 does not. A negative value such as -5 counts as
    // near, and 0x0101 in the flags does not hold an object back.
    h.rdram.write_f32(near + 0x15C, 1999.5f);
    h.rdram.write_f32(at_range + 0x15C, 2000.0f);
    h.rdram.write_f32(flagged + 0x15C, 10.0f);
    write_s16(h, flagged + 0x74, 0x0201);
    h.rdram.write_f32(last + 0x15C, -5.0f);
    write_s16(h, last + 0x74, 0x0101);
    h.call(func_802C9630);
    ASSERT_EQ(pair.calls().size(), 8u);
    const uint32_t s0 = list_head(l0d0), s1 = list_head(l1a0), s2 = list_head(l208), s3 = list_head(l3a8);
    // In the tester's own list the walk starts after the tester; in the other three it starts at
    // the first node. An object that may not test can still be a target, as at_range is for near.
    // An empty list yields its sentinel as both start and end. Two testers times four lists gives
    // 8 calls.
    const std::array<std::array<uint32_t, 3>, 8> expected = {{{near, at_range, s0},
                                                              {near, x, s1},
                                                              {near, s2, s2},
                                                              {near, y, s3},
                                                              {last, s0, s0},
                                                              {last, x, s1},
                                                              {last, s2, s2},
                                                              {last, y, s3}}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& a = pair.calls()[i].a;
        EXPECT_EQ((std::array<uint32_t, 3>{a[0], a[1], a[2]}), expected[i]) << "call " << i;
    }
}

TEST(Group13_161, FramePassOrder) {
    Fake<fn::func_802C9388> walk;
    Fake<fn::func_802C94AC> pass;
    Fake<fn::func_802C9630> testers;
    Fake<fn::func_802C95B4> pairs;
    Harness h;
    h.rdram.write_words(list_heads_pointer, {list_heads});
    h.call(func_802C9724);
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 10u);
    // The seven walks do not follow list number or address order, so the sequence is written out.
    // The three interaction passes come after every walk, with func_802C9630 before func_802C95B4.
    const uint32_t order[] = {l410, l000, l208, l1a0, l270, l3a8, l0d0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(log[i].callee, fn::func_802C9388);
        EXPECT_EQ(log[i].a[0], list_head(order[i])) << i;
    }
    EXPECT_EQ(log[7].callee, fn::func_802C94AC);
    EXPECT_EQ(log[8].callee, fn::func_802C9630);
    EXPECT_EQ(log[9].callee, fn::func_802C95B4);
}
