// Note pools and note allocation.
#include "game_test_kit.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// A pool is four 16-byte list heads in a row: free at +0, released at +0x10, taken over at +0x20
// and active at +0x30. The global pool and the one filled by the tests share this layout.
constexpr uint32_t global_pool = 0x80225CA8;
constexpr uint32_t notes = 0x80240000; // 192-byte note records
constexpr uint32_t pool = 0x80241000;
constexpr uint32_t list = 0x80241100;

uint32_t note_at(uint32_t i) { return notes + 192 * i; }

// List routines by their service texts.
void take_last(uint8_t* rdram, velkor_context* ctx) {
    // A list is a ring. Word 0 of the head points to the last item, word 1 to the first, word 2
    // counts the items, and word 3 is copied into each item appended. An item has the same two
    // links, then its note's address.
    const uint32_t head = gpr(ctx, reg::a0);
    const uint32_t last = lw(rdram, head);
    // An empty ring points to its own head.
    if (last == head) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t prev = lw(rdram, last);
    sw(rdram, prev + 4, head);
    sw(rdram, head, prev);
    // A zero in the first link marks an item as being in no list; append and unlink_item both test
    // for it.
    sw(rdram, last, 0);
    sw(rdram, head + 8, lw(rdram, head + 8) - 1);
    set_gpr(ctx, reg::v0, lw(rdram, last + 8));
}
void append(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t head = gpr(ctx, reg::a0), it = gpr(ctx, reg::a1);
    // An item still in a list is left alone, so it must be unlinked before it can be added
    // elsewhere.
    if (lw(rdram, it) != 0) return;
    const uint32_t last = lw(rdram, head);
    sw(rdram, it, last);
    sw(rdram, it + 4, head);
    sw(rdram, last + 4, it);
    sw(rdram, head, it);
    sw(rdram, head + 8, lw(rdram, head + 8) + 1);
    sw(rdram, it + 12, lw(rdram, head + 12));
}
// Works from the item alone, without its head, so the count at the head's +8 stays as it was.
void unlink_item(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t it = gpr(ctx, reg::a0);
    if (lw(rdram, it) == 0) return;
    const uint32_t prev = lw(rdram, it), next = lw(rdram, it + 4);
    sw(rdram, prev + 4, next);
    sw(rdram, next, prev);
    sw(rdram, it, 0);
}

struct Notes : Harness {
    Notes(uint32_t count) { rdram.write_words(0x80226B70, {count}); }
    void empty_list(uint32_t head) { rdram.write_words(head, {head, head, 0, head}); }
    void empty_pool(uint32_t at) {
        for (uint32_t k = 0; k < 64; k += 16) empty_list(at + k);
    }
    // Builds the ring by hand, first to last in the order given, with the item at offset 0xA4 of
    // each note. Priorities, when given, are matched to the ids by position, so both vectors need
    // the same length.
    void link(uint32_t head, const std::vector<uint32_t>& ids, const std::vector<uint8_t>& priorities = {}) {
        empty_list(head);
        for (size_t i = 0; i < ids.size(); ++i) {
            const uint32_t n = note_at(ids[i]), it = n + 0xA4;
            const uint32_t last = rdram.word(head);
            rdram.write_words(it, {last, head, n, head});
            rdram.write_words(last + 4, {it});
            rdram.write_words(head, {it});
            if (!priorities.empty()) rdram.write(n + 4, {priorities[i]});
        }
        rdram.write_words(head + 8, {static_cast<uint32_t>(ids.size())});
    }
    std::vector<uint32_t> ids(uint32_t head) {
        std::vector<uint32_t> out;
        // Walks forward from the first item and turns each note address back into its index. The
        // limit of 64 ends the walk if a wrong link never leads back to the head.
        for (uint32_t it = rdram.word(head + 4); it != head && out.size() < 64; it = rdram.word(it + 4)) {
            out.push_back((rdram.word(it + 8) - notes) / 192);
        }
        return out;
    }
};

} // namespace

TEST(Group12_157, FillANotePool) {
    struct Case {
        int32_t wanted;
        std::vector<uint32_t> free, released, taken, active;
    };
    // Global: free {0, 1}, released {2}, take-over {}, active {3, 4}; taken from the end.
    const Case cases[] = {
        {4, {1, 0}, {2}, {}, {4}},
        {10, {1, 0}, {2}, {}, {4, 3}},
        {1, {1}, {}, {}, {}},
        {0, {}, {}, {}, {}},
        {-1, {}, {}, {}, {}},
    };
    // With 4 wanted, both free notes come over as 1 then 0, then released note 2, then note 4 from
    // the end of the active list, while 3 stays behind. A request for 10 stops at the five notes
    // that exist, and -1 is read as signed and takes none.
    for (const Case& c : cases) {
        Fake<fn::func_8031A368> give_back;
        Fake<fn::func_8031BF54> take(take_last);
        Fake<fn::func_8031BF14> add(append);
        Notes h(5);
        h.link(global_pool + 0x00, {0, 1});
        h.link(global_pool + 0x10, {2});
        h.link(global_pool + 0x20, {});
        h.link(global_pool + 0x30, {3, 4});
        h.empty_pool(pool);
        h.args({pool, static_cast<uint32_t>(c.wanted)}).call(func_8031A494, {{global_pool, 64}, {pool, 64}, {notes, 192 * 5}});
        // The pool is handed to func_8031A368 once, even when no notes are wanted.
        ASSERT_EQ(give_back.calls().size(), 1u);
        EXPECT_EQ(give_back.calls()[0].a[0], pool);
        EXPECT_EQ(h.ids(pool + 0x00), c.free) << c.wanted;
        EXPECT_EQ(h.ids(pool + 0x10), c.released);
        EXPECT_EQ(h.ids(pool + 0x20), c.taken);
        EXPECT_EQ(h.ids(pool + 0x30), c.active);
        for (const auto& call : add.calls()) {
            // Items are appended by the address of their links, 0xA4 bytes into a 192-byte note,
            // not by the address of the note.
            EXPECT_EQ((call.a[1] - notes) % 192, 0xA4u);
        }
    }
}

TEST(Group12_157, ChooseANoteToTakeOver) {
    struct Case {
        std::vector<uint8_t> priorities;
        uint32_t limit;
        int32_t taken; // note id, -1 none
    };
    // The limit is inclusive: priority 4 may be taken at limit 4. Read as signed bytes, 200 would
    // be -56, which would win over 5 and also pass the limit of 150.
    const Case cases[] = {
        {{3, 1, 5, 1, 2}, 1, 3},  // the last of the equal lowest
        {{3, 1, 5, 1, 2}, 2, 3},
        {{3, 1, 5, 1, 2}, 0, -1}, // all above the limit
        {{4}, 4, 0},
        {{200, 5}, 9, 1},   // priorities are unsigned bytes: 200 is the highest
        {{200}, 150, -1},
        {{}, 9, -1},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8031A610> remove(unlink_item);
        Notes h(8);
        std::vector<uint32_t> ids;
        // Ids equal positions, so c.taken serves both as the expected note and as the index to
        // erase below.
        for (uint32_t i = 0; i < c.priorities.size(); ++i) ids.push_back(i);
        h.link(list, ids, c.priorities);
        h.args({list, c.limit}).sets({reg::v0}).call(func_8031A63C, {{list, 16}, {notes, 192 * 8}});
        if (c.taken < 0) {
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_TRUE(remove.calls().empty());
            continue;
        }
        // The result is the address of the note, while the unlink call gets the item inside it.
        EXPECT_EQ(h.v0(), note_at(c.taken));
        ASSERT_EQ(remove.calls().size(), 1u);
        EXPECT_EQ(remove.calls()[0].a[0], note_at(c.taken) + 0xA4);
        ids.erase(ids.begin() + c.taken);
        EXPECT_EQ(h.ids(list), ids);
    }
}

namespace {

constexpr uint32_t layer = 0x80242000;
constexpr uint32_t chan = 0x80243000;
constexpr uint32_t seq_player = 0x80244000;

struct Step {
    fn::Id step;
    uint32_t pool;
};

} // namespace

TEST(Group12_157, AllocationPolicy) {
    // The three pools that can be searched: the channel's at +0x80, the player's at +0x90 and the
    // global one. F, R and T look there for a free note, a released note and a note to take over.
    const uint32_t P = chan + 0x80, Q = seq_player + 0x90, G = global_pool;
    constexpr fn::Id F = fn::func_8031A820, R = fn::func_8031A89C, T = fn::func_8031A8F0;
    struct Case {
        uint8_t policy;
        std::vector<Step> order;
    };
    // The kind of step is the outer loop and the pool the inner one, so a free note in the global
    // pool comes before a released one in the channel's. Bit 0x2 limits the search to the
    // channel's pool and wins over 0x4 in policy 0x6; 0x4 adds the player's pool, and 0x8 uses the
    // global pool alone.
    const Case cases[] = {
        {0x2, {{F, P}, {R, P}, {T, P}}},
        {0x6, {{F, P}, {R, P}, {T, P}}},
        {0x4, {{F, P}, {F, Q}, {R, P}, {R, Q}, {T, P}, {T, Q}}},
        {0x8, {{F, G}, {R, G}, {T, G}}},
        {0x0, {{F, P}, {F, Q}, {F, G}, {R, P}, {R, Q}, {R, G}, {T, P}, {T, Q}, {T, G}}},
        {0x1, {{F, P}, {F, Q}, {F, G}, {R, P}, {R, Q}, {R, G}, {T, P}, {T, Q}, {T, G}}}, // no current note
    };
    for (const Case& c : cases) {
        // Every step fails, then again with the last one succeeding, then the first.
        for (int succeed : {-1, static_cast<int>(c.order.size()) - 1, 0}) {
            int n = 0;
            auto body = [&](uint8_t*, velkor_context* ctx) {
                // The three fakes share one counter, so succeed indexes the whole run of calls:
                // with six steps, 5 lets only the last return a note, and -1 matches none.
                set_gpr(ctx, reg::v0, n++ == succeed ? 0x80250000 : 0);
            };
            Fake<fn::func_8031A820> take_free(body);
            Fake<fn::func_8031A89C> take_released(body);
            Fake<fn::func_8031A8F0> take_over(body);
            Harness h;
            h.rdram.write_words(layer + 0x50, {chan});
            h.rdram.write(layer, {0, 0x5A});
            h.rdram.write(chan, {0, c.policy});
            h.rdram.write_words(chan + 0x40, {seq_player});
            h.args({layer}).sets({reg::v0}).call(func_8031A94C, {{layer + 1, 1}});
            const auto& log = gvda::testing::call_log();
            // A success ends the search, so no call may be logged after it.
            const size_t expected = succeed < 0 ? c.order.size() : static_cast<size_t>(succeed) + 1;
            ASSERT_EQ(log.size(), expected) << int(c.policy) << " " << succeed;
            for (size_t i = 0; i < expected; ++i) {
                EXPECT_EQ(log[i].callee, c.order[i].step) << int(c.policy) << " " << i;
                EXPECT_EQ(log[i].a[0], c.order[i].pool) << int(c.policy) << " " << i;
                EXPECT_EQ(log[i].a[1], layer);
            }
            EXPECT_EQ(h.v0(), succeed < 0 ? 0u : 0x80250000u);
            // Byte 1 of the layer is cleared when no note is found and otherwise keeps its 0x5A.
            EXPECT_EQ(h.rdram.byte(layer + 1), succeed < 0 ? 0u : 0x5Au);
        }
    }
}

TEST(Group12_157, KeepTheLayersOwnNote) {
    // Policy bit 0x1 reuses the note at the layer's +0x44 only if that note's word at +0x28 still
    // names this layer. The second owner is a different layer, so the search goes on to the free
    // notes.
    for (uint32_t owner : {layer, layer + 0x100}) {
        Fake<fn::func_8031A7C8> prepare;
        Fake<fn::func_8031A610> remove;
        Fake<fn::func_8031BF14> add;
        Fake<fn::func_8031A820> take_free([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80250000); });
        Harness h;
        const uint32_t n = note_at(2);
        h.rdram.write_words(layer + 0x44, {n});
        h.rdram.write_words(layer + 0x50, {chan});
        h.rdram.write_words(n + 0x28, {owner});
        h.rdram.write(chan, {0, 0x1});
        h.rdram.write_words(chan + 0x40, {seq_player});
        h.args({layer}).sets({reg::v0}).call(func_8031A94C);
        if (owner != layer) {
            EXPECT_EQ(h.v0(), 0x80250000u);
            EXPECT_TRUE(prepare.calls().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), n);
        const auto& log = gvda::testing::call_log();
        // The order matters: an append ignores an item that is still linked, so the unlink has to
        // come before it. The note ends up in the global pool's taken-over list.
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[0].callee, fn::func_8031A7C8);
        EXPECT_EQ(log[0].a[0], n);
        EXPECT_EQ(log[0].a[1], layer);
        EXPECT_EQ(log[1].callee, fn::func_8031A610);
        EXPECT_EQ(log[1].a[0], n + 0xA4);
        EXPECT_EQ(log[2].callee, fn::func_8031BF14);
        EXPECT_EQ(log[2].a[0], global_pool + 0x20);
        EXPECT_EQ(log[2].a[1], n + 0xA4);
    }
}
