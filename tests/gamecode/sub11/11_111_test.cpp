// Object records, groups and the tree walk.
#include "menu_test_support.h"

#include <map>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using menu_test::FatalTrap;

namespace {

// newest_object and newest_group head two separate chains. newest_group, object_counter and
// group_counter are adjacent words, so a 12-byte range from newest_group covers the three. memory
// is where the bump allocator starts, and callback is a guest function address that an
// IndirectFake answers.
constexpr uint32_t newest_object = 0x801BA01C;
constexpr uint32_t object_counter = 0x801B9FE8;
constexpr uint32_t newest_group = 0x801B9FE4;
constexpr uint32_t group_counter = 0x801B9FEC;
constexpr uint32_t memory = 0x80300000;
constexpr uint32_t callback = 0x8018B9D8;

// The low byte of the kind makes the name's address recognisable in later calls: kind 4 gives
// 0x801B5904. Kinds from 0x100 up can share an address, as 0x200 gives 0x801B5900, so the name
// checks use kinds 2 and 4.
uint32_t kind_name(uint32_t kind) { return 0x801B5900 + (kind & 0xFF); }

// The scene system's surroundings: a bump allocator in place of the block allocator,
// the kind names of the neighbouring stretch, quiet timers and trace, and the group
// append routine as its service entry describes it.
struct Objects {
    Harness h;
    uint32_t next = memory;
    std::vector<std::pair<uint32_t, uint32_t>> allocations; // size, tag
    Fake<fn::func_8019BC88> allocate{[this](uint8_t*, velkor_context* ctx) {
        allocations.emplace_back(gpr(ctx, reg::a0), gpr(ctx, reg::a1));
        set_gpr(ctx, reg::v0, next);
        // Rounding keeps blocks 8-byte aligned and leaves a gap of at least 8 bytes: 12 becomes 24
        // and 556 becomes 568. The gap lets a test put a guard word just past a record without
        // touching the next one.
        next += (gpr(ctx, reg::a0) + 15) & ~7u;
    }};
    Fake<fn::func_8017C034> names{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, kind_name(gpr(ctx, reg::a0))); }};
    Fake<fn::func_8018C44C> timer_start;
    Fake<fn::func_8018C598> timer_stop;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_803224F0> print{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 7); }};
    Fake<fn::func_8017DC14> append{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t g = gpr(ctx, reg::a0);
        const uint32_t member = gpr(ctx, reg::a1);
        // The group's last entry is passed as the predecessor, so the new entry is linked at the
        // tail; in an empty group that word is 0. The group and member are kept in locals because
        // the call may change the argument registers.
        set_gpr(ctx, reg::a0, lw(rdram, g + 0x20));
        set_gpr(ctx, reg::a1, member);
        GVDA_CALL(func_8017C940);
        const uint32_t e = gpr(ctx, reg::v0);
        // The first entry is set once, while the group is empty. The last entry at 0x20 moves with
        // each append.
        if (lw(rdram, g + 0x1C) == 0) {
            sw(rdram, g + 0x1C, e);
        }
        sw(rdram, g + 0x20, e);
        // The word at 0x24 gathers the kinds of the direct members: 0x4, a group (0x1) and 0x20
        // give 0x25. Members inside a nested group are not included, so kind 0x1 in this mask is
        // the sign that there is more below.
        sw(rdram, g + 0x24, lw(rdram, g + 0x24) | lw(rdram, member + 0x0C));
        sw(rdram, g + 0x28, lw(rdram, g + 0x28) + 1);
    }};

    // Direct calls, for building scenes; the harness's checks are for the calls under test.
    uint32_t run(velkor_func_t* func, std::initializer_list<uint32_t> args) {
        // Values fill the registers from a0 upward, so a call built this way can take four
        // arguments at most.
        int r = reg::a0;
        for (const uint32_t value : args) {
            set_gpr(h.ctx.get(), r++, value);
        }
        func(h.rdram.data(), h.ctx.get());
        return gpr(h.ctx.get(), reg::v0);
    }
    uint32_t make(uint32_t kind) { return run(func_8017C300, {kind}); }
    uint32_t group_of(std::initializer_list<uint32_t> members) {
        std::vector<uint32_t> m(members);
        // The count and three members use up a0 to a3, so this helper is for groups of up to
        // three. Missing members are filled with 0, which the group maker does not look at because
        // the count excludes them.
        m.resize(3, 0);
        return run(func_8017DA04, {static_cast<uint32_t>(members.size()), m[0], m[1], m[2]});
    }
};

// The callback's first argument is the visited object, so this list gives both which objects were
// visited and in what order.
std::vector<uint32_t> members_seen(const IndirectFake& fake) {
    std::vector<uint32_t> out;
    for (const Call& c : fake.calls()) {
        out.push_back(c.a[0]);
    }
    return out;
}

} // namespace

TEST(Group11_111, ANewObjectIsZeroedSerialledAndPushedOnTheChain) {
    Objects o;
    const uint32_t first = o.make(0x8);
    o.h.rdram.write_words(o.next, {0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF}); // stale bytes where the next one goes
    // The word at 552 is the record's last and must be cleared; the one at 556 lies in the
    // allocator's gap and must keep its value. Together they pin the cleared length from both
    // sides.
    o.h.rdram.write_words(o.next + 552, {0xDEADBEEF, 0xFEEDFACE}); // and the word just past the record's 556 bytes
    o.h.args({0x4}).sets({reg::v0}).call(func_8017C300, {{memory, 0x1000}, {newest_object, 4}, {object_counter, 4}});
    const uint32_t second = o.h.v0();
    EXPECT_EQ(o.h.rdram.word(newest_object), second);
    // The word at 0 links to the newer object and the one at 4 to the older. The new record has no
    // newer neighbour yet, and the previous head must be updated to point to it.
    EXPECT_EQ(o.h.rdram.word(second + 0x00), 0u);
    EXPECT_EQ(o.h.rdram.word(second + 0x04), first);
    EXPECT_EQ(o.h.rdram.word(first + 0x00), second);
    EXPECT_EQ(o.h.rdram.word(second + 0x08), 0x8017A7E4u);
    EXPECT_EQ(o.h.rdram.word(second + 0x0C), 0x4u);
    EXPECT_EQ(o.h.rdram.half(second + 0x10), 2u);
    EXPECT_EQ(o.h.rdram.half(second + 0x12), 0u);
    EXPECT_EQ(o.h.rdram.word(second + 0x14), 0u);
    EXPECT_EQ(o.h.rdram.word(second + 552), 0u);
    EXPECT_EQ(o.h.rdram.word(second + 556), 0xFEEDFACEu);
    EXPECT_EQ(o.allocations.back(), (std::pair<uint32_t, uint32_t>{556, 16}));
    std::vector<std::pair<fn::Id, uint32_t>> calls;
    for (const Call& c : gvda::testing::call_log()) {
        calls.emplace_back(c.callee, c.a[0]);
    }
    // The timer encloses just the allocation, and the trace push and pop enclose the whole
    // creation. The name has to be fetched before the timer starts because it labels both timer
    // calls.
    const std::vector<std::pair<fn::Id, uint32_t>> expected = {
        {fn::func_8018D560, 0x801B59D0},      {fn::func_8017C034, 0x4},          {fn::func_8018C44C, kind_name(4)},
        {fn::func_8019BC88, 556},             {fn::func_8018C598, kind_name(4)}, {fn::func_8018D5F0, 0}};
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, expected[i].first) << i;
        // The trace pop is checked for its place in the order, not for its argument.
        if (expected[i].first != fn::func_8018D5F0) {
            EXPECT_EQ(calls[i].second, expected[i].second) << i;
        }
    }
}

TEST(Group11_111, KindsHaveTheirSizesHandlersAndTags) {
    struct Case {
        uint32_t kind;
        uint32_t size;
        uint32_t handler;
        uint32_t tag;
    };
    // Size, handler and tag are separate properties: 0x4000, 0x200000 and 0x20000 share a handler
    // but differ in size, and 0x80 has tag 1 where the other kinds listed have 16.
    const Case cases[] = {{0x1, 120, 0x8017A900, 16},     {0x40, 68, 0x8017A958, 16},   {0x80, 76, 0x80179120, 1},
                          {0x4000, 160, 0x8017A344, 16},  {0x200, 400, 0x801799AC, 16}, {0x200000, 56, 0x8017A344, 16},
                          {0x20000, 36, 0x8017A344, 16}, {0x80000, 160, 0x80178A40, 16}};
    for (const Case& c : cases) {
        Objects o;
        const uint32_t made = o.make(c.kind);
        EXPECT_EQ(o.allocations.at(0), (std::pair<uint32_t, uint32_t>{c.size, c.tag})) << std::hex << c.kind;
        EXPECT_EQ(o.h.rdram.word(made + 8), c.handler) << std::hex << c.kind;
    }
}

TEST(Group11_111, TheSerialWrapsAtSixteenBits) {
    Objects o;
    EXPECT_EQ(o.h.rdram.half(o.make(0x10) + 0x10), 1u);
    // The counter is a full word and goes on to 0x10000, while the record keeps its low 16 bits,
    // here 0. Objects made 65536 apart therefore carry the same serial.
    o.h.rdram.write_words(object_counter, {0xFFFF});
    const uint32_t wrapped = o.make(0x10);
    EXPECT_EQ(o.h.rdram.half(wrapped + 0x10), 0u);
    EXPECT_EQ(o.h.rdram.word(object_counter), 0x10000u);
}

TEST(Group11_111, UnknownKindsAndFailedAllocationsEndTheGame) {
    FatalTrap trap;
    // Throwing leaves the function under test at once, so nothing after the stop call runs with a
    // missing record.
    Fake<fn::func_8018D1F8> stop([](uint8_t*, velkor_context* ctx) {
        throw menu_test::FatalReport{gpr(ctx, reg::a0), 0, 0, 0};
    });
    // 0x3 combines two kinds that are valid separately. Creation takes one exact kind, unlike the
    // searches, which accept a mask of several.
    for (const uint32_t kind : {0x400u, 0x40000u, 0u, 0x3u}) {
        Objects o;
        EXPECT_FATAL(o.make(kind), 0x801B59DC);
    }
    Objects o;
    // This later fake takes over from the allocator inside Objects for as long as it is in scope.
    Fake<fn::func_8019BC88> none([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    const auto report = menu_test::fatal_of([&] { o.make(0x2); });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->format, 0x801B59FCu);
    // The report carries the kind's name, which tells a failed allocation of one kind from that of
    // another.
    EXPECT_EQ(report->a1, kind_name(2));
}

TEST(Group11_111, EntriesLinkAfterThePreviousOne) {
    Objects o;
    // The predecessor is 0 here, so there is no older entry to update. An entry is 12 bytes:
    // previous at 0, next at 4 and the member's address at 8.
    o.h.args({0, 0x80290000}).sets({reg::v0}).call(func_8017C940, {{memory, 64}});
    const uint32_t first = o.h.v0();
    EXPECT_EQ(o.timer_start.calls().at(0).a[0], 0x801B5A20u);
    EXPECT_EQ(o.timer_stop.calls().at(0).a[0], 0x801B5A44u);
    EXPECT_EQ(o.allocations.at(0), (std::pair<uint32_t, uint32_t>{12, 0xF0}));
    o.h.args({first, 0x80291000}).sets({reg::v0}).call(func_8017CA00, {{memory, 64}});
    const uint32_t second = o.h.v0();
    EXPECT_EQ(o.allocations.at(1), (std::pair<uint32_t, uint32_t>{12, 0xF0}));
    EXPECT_EQ(o.timer_start.calls().size(), 1u); // no timer around the second kind
    EXPECT_EQ(o.h.rdram.word(first + 4), second);
    EXPECT_EQ(o.h.rdram.word(second + 0), first);
    EXPECT_EQ(o.h.rdram.word(second + 4), 0u);
    EXPECT_EQ(o.h.rdram.word(second + 8), 0x80291000u);
    EXPECT_EQ(o.h.rdram.word(first + 8), 0x80290000u);
}

TEST(Group11_111, EntryFailuresEndTheGame) {
    FatalTrap trap;
    Fake<fn::func_8018D1F8> stop([](uint8_t*, velkor_context* ctx) {
        throw menu_test::FatalReport{gpr(ctx, reg::a0), 0, 0, 0};
    });
    {
        // The inner block ends the zero-returning fake before the next allocator fake is
        // installed.
        Objects o;
        Fake<fn::func_8019BC88> none([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
        EXPECT_FATAL(o.run(func_8017C940, {0, 1}), 0x801B5A28);
        EXPECT_FATAL(o.run(func_8017CA00, {0, 1}), 0x801B5A4C);
    }
    Objects o;
    // This result is not zero, but it lies below 0x80000000, where the guest addresses in these
    // tests start. func_8017CA00 rejects it with a message of its own, so it checks more than
    // null.
    Fake<fn::func_8019BC88> odd([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x3F800000); });
    EXPECT_FATAL(o.run(func_8017CA00, {0, 1}), 0x801B5A68);
}

TEST(Group11_111, AGroupHoldsItsVariadicMembersInOrder) {
    Objects o;
    uint32_t m[5];
    const uint32_t kinds[5] = {0x4, 0x8, 0x20, 0x4, 0x100};
    for (int i = 0; i < 5; ++i) {
        m[i] = o.make(kinds[i]);
    }
    // An empty group is made first so that the new one has an older neighbour to link to and gets
    // group serial 2.
    const uint32_t older_group = o.group_of({});
    // The count and first three members travel in registers and the last two on the stack, so the
    // test covers the point where the variadic reading moves from one to the other.
    o.h.args({5, m[0], m[1], m[2]}).stack_args({m[3], m[4]}).sets({reg::v0}).call(func_8017DA04,
        {{memory, 0x2000}, {newest_object, 4}, {object_counter, 4}, {newest_group, 12}});
    const uint32_t g = o.h.v0();
    EXPECT_EQ(o.h.rdram.word(g + 0x0C), 1u);
    EXPECT_EQ(o.h.rdram.word(g + 0x74), 2u); // the second group made
    EXPECT_EQ(o.h.rdram.word(g + 0x18), older_group);
    EXPECT_EQ(o.h.rdram.word(older_group + 0x14), g);
    EXPECT_EQ(o.h.rdram.word(newest_group), g);
    // The kinds are combined with OR, so the repeated 0x4 counts once: 0x4 + 0x8 + 0x20 + 0x100 =
    // 0x12C. The member count at 0x28 still rises to 5.
    EXPECT_EQ(o.h.rdram.word(g + 0x24), 0x12Cu);
    EXPECT_EQ(o.h.rdram.word(g + 0x28), 5u);
    std::vector<uint32_t> appended, labelled;
    for (const Call& c : o.append.calls()) {
        appended.push_back(c.a[1]);
    }
    for (const Call& c : o.print.calls()) {
        labelled.push_back(c.a[1]);
    }
    EXPECT_EQ(appended, (std::vector<uint32_t>(m, m + 5)));
    // One label per entry, by the member's kind: 0x4 +0x1B4, 0x8 +0x50, 0x20, 0x4, 0x100.
    EXPECT_EQ(labelled, (std::vector<uint32_t>{0x801B5A94, 0x801B5AA4, 0x801B5AAC, 0x801B5A94, 0x801B5AC0}));
}

TEST(Group11_111, AZeroMemberIsFatal) {
    FatalTrap trap;
    Objects o;
    // The count says two members, so the 0 is taken as a missing object and not as the end of the
    // list. A valid member comes first, which shows that the check reaches later ones.
    EXPECT_FATAL(o.run(func_8017DA04, {2, o.make(4), 0}), 0x801B5AF0);
}

TEST(Group11_111, TheTreeWalkVisitsMembersAndNestedGroupsAfterTheirMembers) {
    Objects o;
    const uint32_t a = o.make(0x4), b = o.make(0x20), c = o.make(0x4), d = o.make(0x8);
    const uint32_t inner = o.group_of({c, d});
    const uint32_t outer = o.group_of({a, inner, b});
    struct Case {
        uint32_t mask;
        std::vector<uint32_t> seen;
    };
    // The outer group holds a, then the inner group with c and d, then b. With mask 0x5 the walk
    // reports a, goes down to report c, and reports the inner group on the way back up. The outer
    // group has kind 0x1 too but is not reported, being the starting point.
    const Case cases[] = {
        {0x4, {a, c}},
        {0x5, {a, c, inner}},
        {0x8, {d}}, // the outer group holds no kind 8 itself but holds a group
        {0x28, {d, b}},
        {0x10, {}},
    };
    for (const Case& k : cases) {
        IndirectFake visit(callback);
        o.h.args({k.mask, callback, outer}).sets({reg::v0}).call(func_8017E520);
        EXPECT_EQ(members_seen(visit), k.seen) << "mask " << k.mask;
        // The walk returns the number of callback calls, 0 when nothing matches.
        EXPECT_EQ(o.h.v0(), k.seen.size()) << "mask " << k.mask;
    }
}

TEST(Group11_111, AHiddenGroupIsNeitherEnteredNorReportedFrom) {
    Objects o;
    const uint32_t a = o.make(0x4), c = o.make(0x4);
    const uint32_t inner = o.group_of({c});
    const uint32_t outer = o.group_of({a, inner});
    o.h.rdram.write_words(inner + 0x30, {1});
    IndirectFake visit(callback);
    o.h.args({0x5, callback, outer}).sets({reg::v0}).call(func_8017E520);
    // Bit 0 of the word at 0x30 closes the group's contents, but the hidden group itself is still
    // reported to a mask that includes 0x1.
    EXPECT_EQ(members_seen(visit), (std::vector<uint32_t>{a, inner}));
    IndirectFake again(callback);
    o.h.args({0x4, callback, inner}).sets({reg::v0}).call(func_8017E520);
    // Starting at a hidden group gives a real result of 0, unlike starting at no group, where v0
    // is left as it was.
    EXPECT_EQ(o.h.v0(), 0u);
    EXPECT_TRUE(again.calls().empty());
    // Only bit 0 hides: every other bit set leaves the group open.
    o.h.rdram.write_words(inner + 0x30, {0xFFFFFFFE});
    IndirectFake open(callback);
    o.h.args({0x4, callback, inner}).sets({reg::v0}).call(func_8017E520);
    EXPECT_EQ(members_seen(open), (std::vector<uint32_t>{c}));
}

TEST(Group11_111, AWalkOfNoGroupLeavesTheResultRegister) {
    Harness h;
    h.args({0x4, callback, 0}).call(func_8017E520);
    // The sentinel is still in v0, so a caller passing group 0 gets back whatever the register
    // held and cannot take it as a count.
    EXPECT_EQ(h.ctx->gpr[reg::v0], gvda::testing::Context::sentinel(reg::v0));
}

TEST(Group11_111, AGroupInsideItselfEndsAtTheNestingBound) {
    Objects o;
    const uint32_t a = o.make(0x4);
    const uint32_t loop = o.group_of({a});
    // Link the group into itself as a second member.
    const uint32_t e = o.run(func_8017C940, {o.h.rdram.word(loop + 0x20), loop});
    o.h.rdram.write_words(loop + 0x20, {e});
    o.h.rdram.write_words(loop + 0x24, {0x5});
    IndirectFake visit(callback);
    o.h.args({0x4, callback, loop}).sets({reg::v0}).call(func_8017E520);
    // Each level reports the one plain member and then descends again, so the total equals the
    // number of levels: the starting one and 256 nested. The member count at 0x28 is still 1,
    // which shows that the walk follows the links and not the count.
    EXPECT_EQ(o.h.v0(), 257u); // the member at each of the 257 levels
}

TEST(Group11_111, TheChainRangeCollectsFromFirstTowardNewerUpToLast) {
    Objects o;
    const uint32_t a = o.make(0x4), b = o.make(0x8), c = o.make(0x4), d = o.make(0x4);
    struct Case {
        uint32_t mask, first, last;
        std::vector<uint32_t> members;
    };
    // Mask 0xC takes a kind that has any of its bits.
    const Case cases[] = {{0x4, a, c, {a, c}}, {0x4, b, b, {}}, {0x4, c, c, {c}}, {0x4, b, 0x80000000, {c, d}},
                          {0xC, a, c, {a, b, c}}, {0x3, a, d, {}}};
    for (const Case& k : cases) {
        // The append fake keeps its calls across the cases, so only those after this position
        // belong to the current one.
        const size_t before = o.append.calls().size();
        o.run(func_8017D76C, {k.mask, k.first, k.last});
        std::vector<uint32_t> added;
        for (size_t i = before; i < o.append.calls().size(); ++i) {
            added.push_back(o.append.calls()[i].a[1]);
        }
        EXPECT_EQ(added, k.members);
    }
}

TEST(Group11_111, MembershipMatchesTheSixteenBitSerial) {
    Objects o;
    const uint32_t a = o.make(0x4);
    const uint32_t g = o.group_of({a});
    const uint32_t other = o.make(0x4);
    o.h.args({g, other}).sets({reg::v0}).call(func_8017DDFC);
    EXPECT_EQ(o.h.v0(), 0u);
    // Copying the serial of a into the other object is enough to make it count as a member,
    // although its address is in no entry. The word's lower half is written as 0, as creation
    // leaves it.
    o.h.rdram.write_words(other + 0x10, {(static_cast<uint32_t>(o.h.rdram.half(a + 0x10)) << 16) | 0x0000});
    o.h.args({g, other}).sets({reg::v0}).call(func_8017DDFC);
    EXPECT_EQ(o.h.v0(), 1u);
}

TEST(Group11_111, TheSearchByKindReturnsTheLastMatchChildrenFirst) {
    Objects o;
    const uint32_t a = o.make(0x8), b = o.make(0x8), c = o.make(0x4);
    const uint32_t inner = o.group_of({b});
    const uint32_t outer = o.group_of({a, inner, c});
    o.h.args({outer, 0x8}).sets({reg::v0}).call(func_8017E430);
    // Both a and b match 0x8. The search goes on after a and lets later matches replace earlier
    // ones, so b from the nested group wins.
    EXPECT_EQ(o.h.v0(), b);
    o.h.args({outer, 0x1}).sets({reg::v0}).call(func_8017E430);
    // A group is considered after its members, so the outer one comes last and replaces the inner.
    // The starting group can therefore be the result here, which it cannot in the tree walk.
    EXPECT_EQ(o.h.v0(), outer);
    o.h.args({outer, 0x2}).call(func_8017E430);
    // Without a match v0 keeps its old content; there is no 0 to test for.
    EXPECT_EQ(o.h.ctx->gpr[reg::v0], gvda::testing::Context::sentinel(reg::v0));
}

TEST(Group11_111, TheSearchEntersOnlyGroups) {
    Objects o;
    const uint32_t b = o.make(0x8);
    const uint32_t inner = o.group_of({b});
    const uint32_t leaf = o.make(0x4);
    // The leaf's word where a group keeps its first entry points at the group's entries.
    o.h.rdram.write_words(leaf + 0x1C, {o.h.rdram.word(inner + 0x1C)});
    // The kind has to be checked before the word at 0x1C is followed, since that word means a
    // first entry just in groups. A search that skipped the check would find b through the leaf.
    o.h.args({leaf, 0x8}).call(func_8017E430);
    EXPECT_EQ(o.h.ctx->gpr[reg::v0], gvda::testing::Context::sentinel(reg::v0));
}

TEST(Group11_111, TheRootWalkUsesTheBodyCallback) {
    Fake<fn::func_8017E520> walk;
    Harness h;
    // The root's address comes from this global word. The walk is faked, so no group has to exist
    // there; the test checks the mask, callback and root handed over.
    h.rdram.write_words(0x801B9FA4, {0x80290000});
    h.call(func_8017E3F8);
    ASSERT_EQ(walk.calls().size(), 1u);
    EXPECT_EQ(walk.calls()[0].a[0], 0x20u);
    EXPECT_EQ(walk.calls()[0].a[1], 0x8017E370u);
    EXPECT_EQ(walk.calls()[0].a[2], 0x80290000u);
}

TEST(Group11_111, LabelsUseAFormatAndWordByKind) {
    struct Case {
        uint32_t kind;
        uint32_t format;
        uint32_t word_offset; // 0: the kind itself is printed for unknown kinds, nothing for others
        bool prints_kind;
    };
    // Kind 0x1 prints the word at 0x74, where a group keeps its group serial. 0x8000 has no label
    // of its own, so its format receives the kind value instead.
    const Case cases[] = {{0x1, 0x801B5A9C, 0x74, false},  {0x2, 0x801B5A8C, 0x108, false},
                          {0x40, 0x801B5ACC, 0x14, false}, {0x200, 0x801B5AB8, 0x28, false},
                          {0x8000, 0x801B5AD4, 0, true}};
    for (const Case& c : cases) {
        Fake<fn::func_803224F0> print([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 5); });
        Harness h;
        constexpr uint32_t obj = 0x80290000;
        h.rdram.write_words(obj + 0x0C, {c.kind});
        if (c.word_offset != 0) {
            h.rdram.write_words(obj + c.word_offset, {0x1234});
        }
        h.args({0x80291000, obj}).sets({reg::v0}).call(func_8017D838);
        // The result is that of the print routine, passed on unchanged.
        EXPECT_EQ(h.v0(), 5u);
        const Call& call = print.calls().at(0);
        EXPECT_EQ(call.a[0], 0x80291000u);
        EXPECT_EQ(call.a[1], c.format);
        EXPECT_EQ(call.a[2], c.prints_kind ? c.kind : 0x1234u);
    }
}

TEST(Group11_111, TheEmptyFunctions) {
    Harness h;
    h.sets({reg::v0}).call(func_8017E328);
    EXPECT_EQ(h.v0(), 0u);
    h.sets({reg::v0}).call(func_8017E34C);
    EXPECT_EQ(h.v0(), 0u);
    // This function returns nothing but still stores a0 and a1 in the stack slots at its caller's
    // stack top, so those two words change in memory.
    h.args({0x11, 0x22}).call(func_8017C010);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), 0x11u);
    EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 4), 0x22u);
}
