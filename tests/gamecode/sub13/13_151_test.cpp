// Object routines at 0x802B798C-0x802BAF10.
#include "object_lists.h"

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {
// Objects sit 0x260 bytes apart from 0x8033D488, so an address is that base plus 0x260 times a
// slot number. Tests below put held objects, targets and children in other slots (50, 60, 70 to
// 72), which keeps their fields from overlapping these two.
constexpr uint32_t obj = 0x8033D488 + 0x260 * 13;
constexpr uint32_t other = 0x8033D488 + 0x260 * 14;
uint32_t bits(float f) { return f32_to_bits(f); }
// Stands in for func_802A0568 and clears the halfword at +0x74 of the object in a0. Tests that
// install it include that halfword in the ranges given to call, because the fake itself writes
// there.
void remove_body(uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 0x74, 0); }
void plant(Harness& h, int32_t timer, uint32_t state = 0) {
    plant_current(h, obj, other, state, timer);
    // The halfword starts nonzero, so a removal that clears it is a real change in memory.
    h.rdram.write(obj + 0x74, {0, 1});
}
} // namespace

TEST(Group13_151, HeldObjectMatrixCallbacks) {
    constexpr uint32_t record = 0x80320000, view = 0x80321000, held = 0x8033D488 + 0x260 * 50;
    struct Case {
        uint32_t mode, held;
        bool places;
    };
    // Placement needs both mode 1 and a held object. Modes 0 and 2 sit on either side of 1, and
    // the last case has the right mode with a null held pointer, which must stop before the three
    // calls.
    const Case cases[] = {{1, held, true}, {0, held, false}, {2, held, false}, {1, 0, false}};
    for (velkor_func_t* func : {func_802B798C, func_802BA8C4}) {
        for (const Case& c : cases) {
            Fake<fn::func_8029DE80> build;
            Fake<fn::func_8029DCD4> apply;
            Fake<fn::func_8029F188> finish;
            Harness h;
            // Two pointer cells are followed: the one at 0x8032DF00 leads to a record whose +0x6C
            // names the held object, and the one at 0x8032DEFC leads to a view whose +0x34 becomes
            // the third argument of the matrix build.
            h.rdram.write_words(0x8032DF00, {record});
            h.rdram.write_words(0x8032DEFC, {view});
            h.rdram.write_words(record + 0x6C, {c.held});
            h.rdram.write_words(view + 0x34, {0x80322222});
            // The second argument, 0xDEAD, appears in none of the expectations, while the third
            // must reach the build call as its second argument. Both routines must return 0
            // whether or not they place anything.
            h.args({c.mode, 0xDEAD, 0x80323333}).sets({reg::v0}).call(func);
            EXPECT_EQ(h.v0(), 0u);
            ASSERT_EQ(build.calls().size(), c.places ? 1u : 0u);
            ASSERT_EQ(apply.calls().size(), c.places ? 1u : 0u);
            ASSERT_EQ(finish.calls().size(), c.places ? 1u : 0u);
            if (!c.places) {
                continue;
            }
            const uint32_t matrix = build.calls()[0].a[0];
            // The matrix lives in the routine's own stack frame, 0x20 above the stack pointer seen
            // by the callee. The apply call has to receive this same pointer, and the memory is
            // gone once the routine returns.
            EXPECT_EQ(matrix, build.calls()[0].sp + 0x20);
            EXPECT_EQ(build.calls()[0].a[1], 0x80323333u);
            EXPECT_EQ(build.calls()[0].a[2], 0x80322222u);
            EXPECT_EQ(apply.calls()[0].a[0], matrix);
            EXPECT_EQ(apply.calls()[0].a[1], held);
            EXPECT_EQ(finish.calls()[0].a[0], held);
        }
    }
}

TEST(Group13_151, FinderAndTables) {
    for (uint32_t found : {0u, 0x80350000u}) {
        Fake<fn::func_8029F95C> find([&](uint8_t*, velkor_context* ctx) { returns(ctx, found); });
        Fake<fn::func_802A44F4> set;
        Harness h;
        plant(h, 0, 4);
        // Index 2 must select the word 24 bytes into the table, so entries are 12 bytes apart.
        // Entry 1, at offset 12, holds a different word so that a wrong index or stride shows up.
        h.rdram.write_words(obj + 0x144, {2});
        h.rdram.write_words(0x803305F8 + 24, {0x0A0B0C0D});
        h.rdram.write_words(0x803305F8 + 12, {0x01010101});
        h.call(func_802B7E68, {{obj + 0xF8, 4}, {obj + 0x14C, 4}});
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], 0x13001850u);
        EXPECT_EQ(h.rdram.word(obj + 0xF8), found);
        ASSERT_EQ(set.calls().size(), 1u);
        EXPECT_EQ(set.calls()[0].a[0], obj);
        EXPECT_EQ(set.calls()[0].a[1], 0x0A0B0C0Du);
        // The search result is stored at +0xF8 even when it is null, but the state moves from 4 to
        // 1 only for a nonzero result. The table word is passed on in both cases.
        EXPECT_EQ(h.rdram.word(obj + 0x14C), found != 0 ? 1u : 4u);
    }
    Fake<fn::func_802A3E30> run;
    Harness h;
    plant(h, 0);
    h.call(func_802B8384);
    ASSERT_EQ(run.calls().size(), 1u);
    EXPECT_EQ(run.calls()[0].a[0], 0x8033067Cu);
    // The step runs for both values of +0x150. Value 3 adds a turn call that takes the word at
    // +0x160 and a rate argument of 1024.
    for (uint32_t sub : {3u, 2u}) {
        Fake<fn::func_802BA958> step;
        Fake<fn::func_8029E5EC> turn;
        Harness t;
        plant(t, 0);
        t.rdram.write_words(obj + 0x150, {sub});
        t.rdram.write_words(obj + 0x160, {0x7654});
        t.call(func_802BAF10);
        EXPECT_EQ(step.calls().size(), 1u);
        ASSERT_EQ(turn.calls().size(), sub == 3 ? 1u : 0u);
        if (sub == 3) {
            EXPECT_EQ(turn.calls()[0].a[0], 0x7654u);
            EXPECT_EQ(turn.calls()[0].a[1], 1024u);
        }
    }
}

TEST(Group13_151, GrowingMover) {
    struct Case {
        float size, grown;
        int32_t timer, variant;
        int spawns;
    };
    // The size gains 0.5 while it is below 16, and the check comes before the addition: 15.75
    // becomes 16.25, while 16.0 stays put. Timers 20 and 21 straddle the end of life, where
    // variant 0 spawns three objects and variant 1 spawns two.
    const Case cases[] = {{15.75f, 16.25f, 3, 0, 0}, {16.0f, 16.0f, 3, 0, 0}, {1.0f, 1.5f, 20, 1, 0},
                          {1.0f, 1.5f, 21, 1, 2},    {1.0f, 1.5f, 21, 0, 3}};
    for (const Case& c : cases) {
        Fake<fn::func_802A34A4> parameters;
        Fake<fn::func_8029F430> size;
        Fake<fn::func_802A2320> a;
        Fake<fn::func_802A2348> move;
        Fake<fn::func_8029EFFC> spawn;
        Fake<fn::func_802A0568> remove(remove_body);
        Harness h;
        plant(h, c.timer);
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.variant)});
        h.rdram.write_f32(obj + 0xF4, c.size);
        h.call(func_802B8E7C, {{obj + 0xF4, 4}, {obj + 0x74, 2}});
        ASSERT_EQ(parameters.calls().size(), 1u);
        EXPECT_EQ(parameters.calls()[0].a[1], 0x80330688u);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.grown);
        ASSERT_EQ(size.calls().size(), 1u);
        EXPECT_EQ(size.calls()[0].f12, c.grown);
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].a[0], 78u);
        ASSERT_EQ(spawn.calls().size(), static_cast<size_t>(c.spawns));
        for (size_t i = 0; i < spawn.calls().size(); ++i) {
            const auto& s = spawn.calls()[i];
            // Variant 1 numbers its two spawns 1 and 2, while the three spawns of variant 0 share
            // parameter 0.
            const uint32_t parameter = c.variant != 0 ? static_cast<uint32_t>(i + 1) : 0;
            EXPECT_EQ(s.a, (std::array<uint32_t, 4>{parameter, 0, 0, 0}));
            // Arguments after the first four travel on the stack, and the size is compared as raw
            // bits because it arrives there as a plain word.
            EXPECT_EQ(s.stack_words<4>(), (std::array<uint32_t, 4>{bits(c.variant != 0 ? 8.0f : 5.0f), obj,
                                                                   c.variant != 0 ? 145u : 144u, 0x130019C8}));
        }
        EXPECT_EQ(remove.calls().size(), c.timer > 20 ? 1u : 0u);
    }
}

TEST(Group13_151, HomingMover) {
    constexpr uint32_t target = 0x8033D488 + 0x260 * 60;
    struct Case {
        int32_t timer;
        uint32_t stored, found, busy, hit;
        float distance;
        int removals;
    };
    // Distance 299.5 removes the object and 300.0 does not. A null target or a nonzero word at the
    // target's +0x124 suppresses the distance check even at 10.0. In the fifth case the hit test
    // and the distance check both fire, giving two removal calls in one step.
    const Case cases[] = {{0, 0, target, 0, 0, 299.5f, 1}, {0, 0, target, 0, 0, 300.0f, 0}, {0, 0, 0, 0, 0, 10.0f, 0},
                          {3, target, 0, 1, 0, 10.0f, 0},  {3, target, 0, 0, 1, 10.0f, 2},  {3, 0, target, 0, 1, 10.0f, 1}};
    for (const Case& c : cases) {
        Fake<fn::func_8029F95C> find([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.found); });
        Fake<fn::func_8029F430> size;
        Fake<fn::func_802A34A4> parameters;
        Fake<fn::func_802A2320> a;
        Fake<fn::func_802A2348> move;
        Fake<fn::func_802B8434> test([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.hit); });
        // A float result is returned in f0, hence register 0 here.
        Fake<fn::func_8029E27C> distance([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.distance); });
        Fake<fn::func_802A0568> remove(remove_body);
        Harness h;
        plant(h, c.timer);
        h.rdram.write_words(obj + 0x100, {c.stored});
        h.rdram.write_words(target + 0x124, {c.busy});
        h.rdram.write_f32(obj + 0xF4, 2.5f);
        h.call(func_802B90EC, {{obj + 0x100, 4}, {obj + 0xB8, 4}, {obj + 0x158, 4}, {obj + 0x74, 2}});
        ASSERT_EQ(find.calls().size(), c.timer == 0 ? 1u : 0u);
        // The search happens at timer 0 alone, and its result replaces the stored target. The last
        // case runs at timer 3 with a null stored target, so the findable one is ignored and only
        // the hit test removes the object.
        const uint32_t t = c.timer == 0 ? c.found : c.stored;
        EXPECT_EQ(h.rdram.word(obj + 0x100), t);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 15.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x158), -1.0f);
        ASSERT_EQ(size.calls().size(), 1u);
        EXPECT_EQ(size.calls()[0].f12, 2.5f);
        ASSERT_EQ(parameters.calls().size(), 1u);
        EXPECT_EQ(parameters.calls()[0].a[0], obj);
        EXPECT_EQ(parameters.calls()[0].a[1], 0x80330688u);
        ASSERT_EQ(test.calls().size(), 1u);
        EXPECT_EQ(test.calls()[0].a[0], 300u);
        ASSERT_EQ(distance.calls().size(), t != 0 && c.busy == 0 ? 1u : 0u);
        if (!distance.calls().empty()) {
            EXPECT_EQ(distance.calls()[0].a[1], target);
        }
        EXPECT_EQ(remove.calls().size(), static_cast<size_t>(c.removals)) << c.timer << " " << c.distance;
        // At timer 0 the search is the first call and the size call follows it; on later steps the
        // size call comes first.
        EXPECT_EQ(callees()[c.timer == 0 ? 1 : 0], fn::func_8029F430);
    }
}

TEST(Group13_151, RingBurst) {
    struct Case {
        int32_t timer;
        float size;
        bool rings, removed;
        float next;
    };
    // Timer 0 discards the planted 99.0 and starts from 5.0. A burst uses the current size and
    // then takes off 0.5, so seven bursts at timers 0 to 12 leave 5.0 - 3.5 = 1.5, the value
    // planted for timer 14. Odd timers do nothing, and timer 16 removes the object without a
    // burst.
    const Case cases[] = {{0, 99.0f, true, false, 4.5f}, {2, 3.0f, true, false, 2.5f}, {3, 3.0f, false, false, 3.0f},
                          {14, 1.5f, true, false, 1.0f}, {15, 1.5f, false, false, 1.5f}, {16, 1.0f, false, true, 1.0f}};
    for (const Case& c : cases) {
        const uint32_t children[] = {0x8033D488 + 0x260 * 70, 0x8033D488 + 0x260 * 71, 0x8033D488 + 0x260 * 72};
        int next = 0;
        Fake<fn::func_8029E694> angle([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xFFFFC000); });
        Fake<fn::func_8029EDCC> spawn([&](uint8_t*, velkor_context* ctx) { returns(ctx, children[next++]); });
        Fake<fn::func_802A0568> remove(remove_body);
        Harness h;
        plant(h, c.timer);
        h.rdram.write_words(obj + 0xC8, {0x100});
        h.rdram.write_f32(obj + 0xF8, c.size);
        // A nonzero starting angle shows that the spread is added and not assigned. 21845 is a
        // third of a 16-bit turn, rounded down, so the three children end at 0x10, 0x5565 and
        // 0xAABA.
        for (uint32_t ch : children) {
            h.rdram.write_words(ch + 0xC8, {0x10});
        }
        h.call(func_802B921C, {{obj + 0xC8, 4}, {obj + 0xF8, 4}, {obj + 0x74, 2}, {children[0], 0x260 * 3}});
        ASSERT_EQ(angle.calls().size(), c.timer == 0 ? 1u : 0u);
        if (c.timer == 0) { // from this object to the player's
            EXPECT_EQ(angle.calls()[0].a[0], obj);
            EXPECT_EQ(angle.calls()[0].a[1], other);
        }
        EXPECT_EQ(h.rdram.word(obj + 0xC8), c.timer == 0 ? 0xFFFFC000u : 0x100u);
        ASSERT_EQ(spawn.calls().size(), c.rings ? 3u : 0u);
        const float start = c.timer == 0 ? 5.0f : c.size;
        for (uint32_t i = 0; i < spawn.calls().size(); ++i) {
            EXPECT_EQ(a3(spawn.calls()[i]), (std::array<uint32_t, 3>{obj, 145, 0x13001A30}));
            EXPECT_EQ(h.rdram.word(children[i] + 0xC8), 0x10u + 21845 * i);
            EXPECT_EQ(h.rdram.f32(children[i] + 0x2C), start);
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.next);
        EXPECT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
    }
}
