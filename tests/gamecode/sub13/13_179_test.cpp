// Sequence player requests.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Player records are 320 bytes apart and there are three of them; the first word of each holds its
// flags, with the top bit for an active player.
constexpr uint32_t players = 0x80222618;
constexpr uint32_t cap_flag = 0x80364B83;

} // namespace

TEST(Group13_179, FadesOfThePlayers) {
    struct Case {
        uint32_t index;
        uint32_t flags;
        std::vector<fn::Id> calls;
    };
    using S = std::vector<fn::Id>;
    // 0x7FFFFFFF sets all flag bits except the top one, so it proves that no other bit counts as
    // active.
    const Case cases[] = {
        {0x100, 0, S{fn::func_80320F68}},            // player 0 by its low byte
        {0, 0x80000000, S{fn::func_80320F68}},       // an active player 0 still goes by the cap alone
        {1, 0x80000000, S{fn::func_8031E60C}},
        {2, 0x7FFFFFFF, S{}},
        {3, 0x80000000, S{}},                        // past the three players
    };
    for (const Case& c : cases) {
        Fake<fn::func_80320F68> cap;
        Fake<fn::func_8031E60C> fade;
        Harness h;
        // Planting goes by the low byte, as the routine does. For index 3 this marks the memory
        // after the last player as active, so a missing bounds check would show up as a fade.
        h.rdram.write_words(players + 320 * (c.index & 0xFF), {c.flags});
        // The upper bits of the arguments are junk that must be dropped: the callees are expected
        // to get 0x20 and 0x7F.
        h.args({c.index, 0xABCD0020, 0x1234567F}).call(func_80320E3C, {{cap_flag, 1}});
        EXPECT_EQ(callees(), c.calls) << c.index;
        EXPECT_EQ(h.rdram.byte(cap_flag), (c.index & 0xFF) == 0 ? 1u : 0u);
        if (!cap.calls().empty()) {
            EXPECT_EQ(cap.calls()[0].a[0], 0x20u);
        }
        if (!fade.calls().empty()) {
            EXPECT_EQ(a3(fade.calls()[0]), (std::array<uint32_t, 3>{1, 0x20, 0x7F}));
        }
    }
}

TEST(Group13_179, FadesBack) {
    struct Case {
        uint32_t index;
        uint32_t flags;
        uint8_t fade_state;
        std::vector<fn::Id> calls;
    };
    using S = std::vector<fn::Id>;
    // Player 0 is handled through its fade state, where 2 calls the cap routine and 1 does
    // nothing. Players 1 and 2 go by the active bit.
    const Case cases[] = {{0, 0, 2, S{fn::func_80320F68}}, {0, 0, 1, S{}}, {2, 0x80000000, 0, S{fn::func_8031E6A4}},
                          {1, 0, 0, S{}},                  {5, 0x80000000, 0, S{}},
                          {0, 0x80000000, 1, S{}}, // an active player 0 is not faded back as the others
                          {3, 0x80000000, 0, S{}}}; // there are three players
    for (const Case& c : cases) {
        Fake<fn::func_80320F68> cap;
        Fake<fn::func_8031E6A4> back;
        Harness h;
        // Starts at 1 so that the clearing is visible; it is expected for any index, even one past
        // the players.
        h.rdram.write(cap_flag, {1});
        h.rdram.write_words(players + 320 * c.index, {c.flags});
        // Must follow the flags write, which covers bytes 0 to 3 of the same record when the index
        // is 0 and would wipe this one.
        h.rdram.write(players + 2, {c.fade_state});
        h.args({0xAB00 | c.index, 0xFFFF0030}).call(func_80320EC4, {{cap_flag, 1}}); // the u8 player
        EXPECT_EQ(callees(), c.calls) << c.index;
        EXPECT_EQ(h.rdram.byte(cap_flag), 0u);
        if (!back.calls().empty()) {
            EXPECT_EQ(back.calls()[0].a[0], c.index);
            EXPECT_EQ(back.calls()[0].a[1], 0x30u);
        }
        if (!cap.calls().empty()) {
            EXPECT_EQ(cap.calls()[0].a[0], 0x30u);
        }
    }
}

TEST(Group13_179, StopsTheFirstMatchingEntry) {
    // Bank 3. A bank is 0x460 bytes, which is 40 entries of 28. In an entry, word 0 is the source,
    // the word at +0x14 the sound and the byte at +0x1B the index of the next entry.
    constexpr uint32_t row = 0x80361FB8 + 3 * 0x460;
    auto entry = [](uint32_t i) { return row + 28 * i; };
    struct Case {
        uint32_t source;
        std::vector<uint32_t> stopped;
    };
    // Chain 5 -> 2 -> 7 -> end; entries 2 and 7 match the sound, with sources A and A.
    const Case cases[] = {{0xAAAA0000, {2}}, {0xBBBB0000, {5}}, {0xCCCC0000, {}}};
    for (const Case& c : cases) {
        Fake<fn::func_8031EF6C> stop;
        Harness h;
        // The head of the chain is the link byte of entry 0, at offset 27 of the bank.
        h.rdram.write(row + 27, {5});
        h.rdram.write_words(entry(0), {0xAAAA0000}); // the head's own record matches too: never looked at
        h.rdram.write_words(entry(0) + 0x14, {0x34563333});
        h.rdram.write_words(entry(5), {0xBBBB0000});
        // The low half differs from that of the request 0x34560081 on purpose: a match rests on
        // the upper half, 0x3456, together with the source.
        h.rdram.write_words(entry(5) + 0x14, {0x3456FFFF});
        h.rdram.write(entry(5) + 0x1B, {2});
        h.rdram.write_words(entry(2), {0xAAAA0000});
        h.rdram.write_words(entry(2) + 0x14, {0x34561111});
        h.rdram.write(entry(2) + 0x1B, {7});
        h.rdram.write_words(entry(7), {0xAAAA0000});
        h.rdram.write_words(entry(7) + 0x14, {0x34562222});
        h.rdram.write(entry(7) + 0x1B, {255});
        // The bank before ends with a record that matches source C: the u8 end mark 255 taken as -1 would reach it.
        h.rdram.write_words(row - 28, {0xCCCC0000});
        h.rdram.write_words(row - 28 + 0x14, {0x34564444});
        h.args({0x34560081, c.source}).call(func_80321474, {{entry(2) + 0x14, 4}, {entry(5) + 0x14, 4}});
        std::vector<uint32_t> stopped;
        for (const auto& call : stop.calls()) {
            // The stop routine takes the bank and the entry index, not an address.
            EXPECT_EQ(call.a[0], 3u);
            stopped.push_back(call.a[1]);
        }
        EXPECT_EQ(stopped, c.stopped) << std::hex << c.source;
        for (uint32_t i : c.stopped) EXPECT_EQ(h.rdram.word(entry(i) + 0x14), 0u);
        // Entry 7 matches source A as well, but the search ends at entry 2, the first match in the
        // chain, so its sound word has to survive.
        EXPECT_EQ(h.rdram.word(entry(7) + 0x14), 0x34562222u);
        EXPECT_EQ(h.rdram.word(entry(0) + 0x14), 0x34563333u);
    }
    // An empty chain (head 255) looks at nothing, not at the record before the bank's first.
    {
        Fake<fn::func_8031EF6C> stop;
        Harness h;
        h.rdram.write(row + 27, {255});
        h.rdram.write_words(row - 28, {0xCCCC0000});
        h.rdram.write_words(row - 28 + 0x14, {0x34564444});
        h.args({0x34560081, 0xCCCC0000}).call(func_80321474);
        EXPECT_TRUE(stop.calls().empty());
    }
    // A chain that loops ends at the bank's 40 entries.
    Fake<fn::func_8031EF6C> stop;
    Harness h;
    h.rdram.write(row + 27, {4});
    // Entry 4 links to itself and never matches, so the step limit is the one thing that ends the
    // walk; without it this call would not return.
    h.rdram.write(entry(4) + 0x1B, {4});
    h.args({0x34560081, 0x1}).call(func_80321474);
    EXPECT_TRUE(stop.calls().empty());
}

TEST(Group13_179, BaseSequencesAndModes) {
    // The low byte of the argument decides: 0x100 counts as 0 and clears the byte at 0x80364B82,
    // 0x101 leaves its 9 alone.
    for (uint32_t flag : {0x100u, 0x101u}) {
        Fake<fn::func_80320544> start;
        Fake<fn::func_80320F68> cap;
        Harness h;
        h.rdram.write(0x80364B82, {9});
        h.args({flag}).call(func_80322168, {{0x80364B82, 1}, {0x8033322C, 1}});
        EXPECT_EQ(h.rdram.byte(0x80364B82), flag == 0x100 ? 0u : 9u);
        EXPECT_EQ(a3(start.calls()[0]), (std::array<uint32_t, 3>{1, 21, 0}));
        EXPECT_EQ(h.rdram.byte(0x8033322C), 148u);
        EXPECT_EQ(cap.calls()[0].a[0], 50u);
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_80320544, fn::func_80320F68}));
    }
    struct Case {
        uint32_t mode, folded;
        bool clears_limit;
    };
    // The mode is a low byte too, so 0x103 is 3. Modes above 7 become 0 and also clear the byte at
    // 0x8033323C; 9 giving 0 and not 1 rules out a simple mask with 7.
    const Case cases[] = {{0x103, 3, false}, {7, 7, false}, {8, 0, true}, {9, 0, true}};
    for (const Case& c : cases) {
        Fake<fn::func_803217A8> a;
        Fake<fn::func_8032112C> b;
        Fake<fn::func_80317948> setup;
        Fake<fn::func_80322F40_velkor> noop;
        Fake<fn::func_80319220> preload;
        Fake<fn::func_80320544> start;
        Harness h;
        h.rdram.write_words(0x80332E54, {1});
        h.rdram.write(0x8033323C, {5});
        // The upper digit is kept and the lower one replaced by the mode: 0xA9 with mode 3 becomes
        // 0xA3.
        h.rdram.write(0x80333218, {0xA9});
        h.rdram.write(0x8033321C, {4});
        h.args({c.mode}).call(func_80322230, {{0x80332E54, 4}, {0x8033323C, 1}, {0x80333218, 1}, {0x8033321C, 1}, {0x80226B7F, 1}});
        EXPECT_EQ(h.rdram.word(0x80332E54), 0u);
        EXPECT_EQ(h.rdram.byte(0x8033323C), c.clears_limit ? 0u : 5u);
        ASSERT_EQ(setup.calls().size(), 1u);
        // Setup records are 28 bytes each, so mode 3 uses 0x803332A0 + 84 = 0x803332F4.
        EXPECT_EQ(setup.calls()[0].a[0], 0x803332A0u + 28 * c.folded);
        std::vector<std::pair<uint32_t, uint32_t>> preloads;
        for (const auto& p : preload.calls()) preloads.emplace_back(p.a[0], p.a[1]);
        using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
        // Mode 7 preloads nothing; the others load the same three in this order.
        const Pairs expected = c.folded == 7 ? Pairs{} : Pairs{{27, 3}, {29, 3}, {21, 3}};
        EXPECT_EQ(preloads, expected);
        EXPECT_EQ(a3(start.calls()[0]), (std::array<uint32_t, 3>{2, 0, 0}));
        EXPECT_EQ(h.rdram.byte(0x80333218), 0xA0u + c.folded);
        EXPECT_EQ(h.rdram.byte(0x80226B7F), 0x0Au);
        EXPECT_EQ(h.rdram.byte(0x8033321C), 0u);
        const auto order = callees();
        // Guards the iterator arithmetic below. Mode 7 makes exactly five calls, four fixed ones
        // and the start; other modes put their preloads in between, so just the first four and the
        // last are compared.
        ASSERT_GE(order.size(), 5u);
        EXPECT_EQ((std::vector<fn::Id>(order.begin(), order.begin() + 4)),
                  (std::vector<fn::Id>{fn::func_803217A8, fn::func_8032112C, fn::func_80317948, fn::func_80322F40_velkor}));
        EXPECT_EQ(order.back(), fn::func_80320544);
    }
}

TEST(Group13_179, SmallRoutines) {
    {
        Fake<fn::func_8031FD7C> empty;
        Harness h;
        h.call(func_8031FD84, {{0x80332E54, 4}});
        // The same word that func_80322230 is expected to clear in the test above.
        EXPECT_EQ(h.rdram.word(0x80332E54), 1u);
        EXPECT_EQ(empty.calls().size(), 1u);
    }
    {
        Harness h;
        h.args({0x5A5A1234}).call(func_8032235C);
        // The argument ends up in its home slot, the first word at the top of the caller's stack.
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x5A5A1234u);
    }
    // A count of 0 must still reach the copy routine. The result is the end of the destination,
    // 0x80320000 + 13 = 0x8032000D, so the count has to be kept across the call: reading a2
    // afterwards would give 0x80320000.
    for (uint32_t count : {0u, 13u}) {
        Fake<fn::func_803273F0> copy([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::a2, 0); // the callee may use its argument registers
            returns(ctx, gpr(ctx, reg::a0));
        });
        Harness h;
        h.args({0x80320000, 0x80321000, count}).sets({reg::v0}).call(func_8032255C);
        EXPECT_EQ(h.v0(), 0x80320000u + count);
        ASSERT_EQ(copy.calls().size(), 1u);
        EXPECT_EQ(a3(copy.calls()[0]), (std::array<uint32_t, 3>{0x80320000, 0x80321000, count}));
    }
}
