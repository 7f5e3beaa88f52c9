// Object state and interaction routines.
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

const uint32_t obj = object_at(8);
const uint32_t reference = object_at(9);

// The display-bit services, as their callers use them.
void show_body(uint8_t* rdram, velkor_context*) {
    const uint32_t o = lw(rdram, current_object);
    sh(rdram, o + 2, static_cast<uint16_t>(lhu(rdram, o + 2) | 1));
}
void hide_body(uint8_t* rdram, velkor_context*) {
    const uint32_t o = lw(rdram, current_object);
    sh(rdram, o + 2, static_cast<uint16_t>(lhu(rdram, o + 2) & ~1u));
}

} // namespace

TEST(Group13_138, ReferenceLinkedToTheCurrentObject) {
    // A link to the reference itself gives 0, so the routine compares with the current object
    // instead of merely testing for nonzero.
    for (const auto& [linked, expected] : {std::pair{obj, 1u}, {reference, 0u}, {0u, 0u}}) {
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(reference_object, {reference});
        h.rdram.write_words(reference + 0x214, {linked});
        h.sets({reg::v0}).call(func_802A3CFC);
        EXPECT_EQ(h.v0(), expected);
    }
}

TEST(Group13_138, StateHandlerFromTheTable) {
    static constexpr uint32_t table = 0x80300000;
    IndirectFake zero(0x802F0000);
    // The check inside the handler shows that the table address is still in a0 on entry.
    IndirectFake two(0x802F0100, [](uint8_t*, velkor_context* ctx) { EXPECT_EQ(gpr(ctx, reg::a0), table); });
    Harness h;
    h.rdram.write_words(current_object, {obj});
    // The state word at +0x14C indexes words: state 2 picks the entry at table + 8.
    h.rdram.write_words(table, {0x802F0000, 0x802F0200, 0x802F0100});
    h.rdram.write_words(obj + 0x14C, {2});
    h.args({table}).call(func_802A3E30);
    EXPECT_EQ(two.calls().size(), 1u);
    EXPECT_TRUE(zero.calls().empty());
}

TEST(Group13_138, ByteListMembership) {
    constexpr uint32_t list = 0x80300000;
    Harness h;
    h.rdram.write(list, {3, 0x80, 7, 0xFF, 9});
    // 0xFF ends the list, so neither the 9 behind it nor 0xFF itself is found. The value is cut to
    // its low byte first: 0x103 matches 3 and 0xFFFFFF80 matches 0x80.
    for (const auto& [value, found] : {std::pair{0x103u, 1u}, {0x80u, 1u}, {0xFFFFFF80u, 1u}, {7u, 1u}, {9u, 0u},
                                       {0xFFu, 0u}, {4u, 0u}}) {
        h.sets({reg::v0}).args({value, list}).call(func_802A40B8);
        EXPECT_EQ(h.v0(), found) << value;
    }
}

TEST(Group13_138, SelectionShowsOrHides) {
    struct Case {
        int32_t key;
        int16_t selection;
        bool changes, shown;
    };
    // Entry 3 holds the keys (20, -5).
    const Case cases[] = {{3, 3, true, true},   {20, 3, true, true}, {-5, 3, true, true},
                          {21, 3, true, false}, {-1, 3, false, false}, {3, 0, false, false}};
    // A key fits when it equals the selection number or either signed byte of that entry. 21 fits
    // nothing and hides the object; a key of -1 or a selection of 0 leaves it alone.
    for (const Case& c : cases) {
        Fake<fn::func_8029F620> show(show_body);
        Fake<fn::func_8029F66C> hide(hide_body);
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(obj + 0x1A0, {static_cast<uint32_t>(c.key)});
        // A case that changes the object starts in the opposite state, so doing nothing cannot
        // pass. Bit 0x0100 is a bystander that must be kept, and 0x0008 at +0x74 is set while
        // hidden.
        write_s16(h, obj + 2, c.shown ? 0x0100 : 0x0101);
        write_s16(h, obj + 0x74, c.shown ? 0x0109 : 0x0101);
        write_s16(h, 0x80361250, c.selection);
        // Entries are two bytes long, so entry 3 starts at offset 6; 0xFB is -5.
        h.rdram.write(0x803611D8 + 6, {20, 0xFB});
        write_s16(h, 0x8036125E, 4);
        write_s16(h, 0x80361260, 7);
        h.call(func_802A4210, {{obj + 2, 2}, {obj + 0x74, 2}, {0x8036125E, 2}, {0x80361260, 2}});
        if (!c.changes) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        EXPECT_EQ(h.rdram.half(obj + 2), c.shown ? 0x0101u : 0x0100u) << c.key;
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.shown ? 0x0101u : 0x0109u) << c.key;
        // Two counters split the outcomes: showing moves the first from 4 to 5, hiding moves the
        // second from 7 to 8.
        EXPECT_EQ(h.rdram.half(0x8036125E), c.shown ? 5u : 4u);
        EXPECT_EQ(h.rdram.half(0x80361260), c.shown ? 7u : 8u);
    }
}

TEST(Group13_138, EventFlagsWord) {
    struct Case {
        uint32_t events;
        uint32_t reset;
        uint32_t result;
        bool defeated;
    };
    const Case cases[] = {{0x8000, 0, 1, false}, {0xC000, 0, 0, true}, {0x4000, 1, 0, false}, {0, 0, 0, false}};
    // Defeat needs 0x4000 together with 0x8000; 0x4000 alone does nothing beyond the clears. A
    // lone 0x8000 returns 1, and defeat returns 0.
    for (const Case& c : cases) {
        Fake<fn::func_802A34A4> interact;
        Fake<fn::func_802A37AC> effect;
        Fake<fn::func_802A1B8C> spawn;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802CA144> reward;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        // The extra 0x10 shows that the whole event word is cleared, not just the bits tested.
        h.rdram.write_words(obj + 0x134, {c.events | 0x10});
        h.rdram.write_words(obj + 0x198, {6});
        h.sets({reg::v0}).args({0x80332644, 0x55, c.reset}).call(func_802A4360, {{obj + 0x134, 4}, {obj + 0x198, 4}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x198), c.reset != 0 ? 0u : 6u);
        EXPECT_EQ(interact.calls()[0].a[0], obj);
        EXPECT_EQ(interact.calls()[0].a[1], 0x80332644u);
        if (!c.defeated) {
            EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_802A34A4});
            continue;
        }
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_802A34A4, fn::func_802A37AC, fn::func_802A1B8C,
                                                  fn::func_802A0568, fn::func_802CA144}));
        // The 6 comes from the word at +0x198, and 0x41A00000 is 20.0 as raw float bits.
        EXPECT_EQ((std::array<uint32_t, 3>{spawn.calls()[0].a[0], spawn.calls()[0].a[1], spawn.calls()[0].a[2]}),
                  (std::array<uint32_t, 3>{obj, 6, 0x41A00000}));
        EXPECT_EQ(remove.calls()[0].a[0], obj);
        EXPECT_EQ(reward.calls()[0].a[0], 0x55u);
    }
}

TEST(Group13_138, DefeatEffectsBySelector) {
    for (uint32_t selector : {0u, 1u, 2u, 3u}) {
        Fake<fn::func_802AAE8C> effect;
        Fake<fn::func_802AE0CC> pieces;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802A1B8C> around;
        Fake<fn::func_802A1B34> around_high;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(obj + 0x198, {3});
        // The float takes the first argument slot, so a0 is a filler and the selector arrives in
        // a1.
        h.float_args(46.0f).args({0, selector}).call(func_802A4440);
        // These three calls are expected for all four selectors in this order; 1 and 2 append one
        // more, and 0 and 3 append none.
        std::vector<fn::Id> expected = {fn::func_802AAE8C, fn::func_802AE0CC, fn::func_802A0568};
        if (selector == 1) {
            expected.push_back(fn::func_802A1B8C);
            EXPECT_EQ((std::array<uint32_t, 3>{around.calls()[0].a[0], around.calls()[0].a[1], around.calls()[0].a[2]}),
                      (std::array<uint32_t, 3>{obj, 3, 0x41A00000}));
        } else if (selector == 2) {
            expected.push_back(fn::func_802A1B34);
            EXPECT_EQ(around_high.calls()[0].a, (std::array<uint32_t, 4>{obj, 3, 0x41A00000, 150}));
        }
        EXPECT_EQ(callees(), expected);
        EXPECT_EQ((std::array<uint32_t, 3>{effect.calls()[0].a[0], effect.calls()[0].a[1], effect.calls()[0].a[2]}),
                  (std::array<uint32_t, 3>{0, 0, f32_to_bits(46.0f)}));
        EXPECT_EQ(pieces.calls()[0].a, (std::array<uint32_t, 4>{30, 138, 0x40400000, 4}));
        EXPECT_EQ(remove.calls()[0].a[0], obj);
    }
}

TEST(Group13_138, SecondBehaviourAndSavedYaw) {
    Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80400000 | (gpr(ctx, reg::a0) & 0xFFFF)); });
    Harness h;
    h.args({reference, 0x13001234}).call(func_802A44F4, {{reference + 0x218, 4}});
    EXPECT_EQ(h.rdram.word(reference + 0x218), 0x80401234u);
    EXPECT_EQ(resolve.calls()[0].a[0], 0x13001234u);

    h.rdram.write_words(current_object, {obj});
    h.rdram.write_words(obj + 0xC8, {0x1111});
    h.rdram.write_words(obj + 0x1B4, {0x2222});
    // All bits but 0x200 are set, so the yaw must stay 0x1111; the second call has 0x200 alone and
    // takes the saved yaw from +0x1B4.
    h.rdram.write_words(obj + 0xEC, {0xFFFFFDFF});
    h.call(func_802A452C);
    EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x1111u);
    h.rdram.write_words(obj + 0xEC, {0x200});
    h.call(func_802A452C, {{obj + 0xC8, 4}});
    EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x2222u);
}

TEST(Group13_138, VisibilityByHeightDifference) {
    struct Case {
        float threshold, y, reference_y;
        uint32_t shown;
    };
    const Case cases[] = {{100, 50, 0, 0}, {100, -150, 0, 1}, {50, 0, 50, 1}, {50.5f, 0, 50, 0}};
    // The object is shown when the height difference is at least the threshold: 50 against 50
    // shows, 50 against 50.5 hides. The sign does not matter, as -150 against 100 shows.
    for (const Case& c : cases) {
        Fake<fn::func_802A3634> absolute([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); });
        Fake<fn::func_8029F694> hide;
        Fake<fn::func_8029F6BC> show;
        Harness h;
        h.rdram.write_words(current_object, {obj});
        h.rdram.write_words(reference_object, {reference});
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(reference + 0xA4, c.reference_y);
        h.sets({reg::v0}).float_args(c.threshold).call(func_802A4564);
        EXPECT_EQ(h.v0(), c.shown) << c.threshold;
        // Fixes the operand order: the current object's height minus the reference's, before the
        // sign is removed.
        EXPECT_EQ(absolute.calls()[0].f12, c.y - c.reference_y);
        EXPECT_EQ(show.calls().size(), c.shown);
        EXPECT_EQ(hide.calls().size(), 1 - c.shown);
    }
}

TEST(Group13_138, DisplayBitAndFlagWordClears) {
    Harness h;
    // Covers bit 0x10 alone, all bits but that one, and all bits; the result is 0 or 1 and not the
    // masked value 0x10.
    for (const auto& [flags, bit] : {std::pair<int16_t, uint32_t>{0x0010, 1}, {static_cast<int16_t>(0xFFEF), 0}, {-1, 1}}) {
        write_s16(h, obj + 2, flags);
        h.sets({reg::v0}).args({obj}).call(func_802A46CC);
        EXPECT_EQ(h.v0(), bit);
    }
    h.rdram.write_words(0x8033D480, {0xFFFFFFFF});
    h.call(func_802A4728, {{0x8033D480, 4}});
    // Bit 0x2 is cleared here, and the next call starts from this result: 0xFFFFFFFD without
    // 0x80000001 is 0x7FFFFFFC.
    EXPECT_EQ(h.rdram.word(0x8033D480), 0xFFFFFFFDu);
    h.args({0x80000001}).call(func_802A4774, {{0x8033D480, 4}});
    EXPECT_EQ(h.rdram.word(0x8033D480), 0x7FFFFFFCu);
}
