// Shuttle, square patroller, timed block, breakable box and small routines.
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t object = 0x80300000;
constexpr uint32_t parent = 0x80300400;
constexpr uint32_t player = 0x80300800;
// This block is absent from the permitted ranges below: the timed block reads the watched object's
// state but must not write to it.
constexpr uint32_t watched = 0x80300C00;

// The last range spans 0x8033B1B0 to 0x8033B1CF and so takes in 0x8033B1BC and 0x8033B1C4, the two
// floats the throwing child sets.
const std::initializer_list<Range> changes = {{object, 0x260}, {parent, 0x260}, {player, 0x260}, {0x8033B1B0, 0x20}};

// The unnamed namespace gives this type internal linkage, so other test files can define their own
// Kit with different members and still link into one program.
struct Kit {
    Harness h;
    Kit() {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361158, {player});
        h.rdram.write_words(object + 0x68, {parent});
    }
    void w(uint32_t offset, int32_t v) { h.rdram.write_words(object + offset, {static_cast<uint32_t>(v)}); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
};

// Lists callees in the order they ran, across all fakes. The log is shared, so a test clears it
// just before the call it wants to examine.
std::vector<fn::Id> order() {
    std::vector<fn::Id> out;
    for (const auto& c : call_log()) out.push_back(c.callee);
    return out;
}

} // namespace

TEST(Group16_159, TheShuttlesLegs) {
    struct Case {
        int32_t state, timer;
        float length, speed;
        int32_t state_after;
        float forward;
    };
    // At speed 10 a length of 100 is ten frames of travel: timer 10 stays on the leg and 11
    // switches. The speed follows the state on entry, so the switching frame still moves the old
    // way. State 2 is neither leg and keeps the 3.0 it was given.
    const Case cases[] = {
        {0, 10, 100.0f, 10.0f, 0, -10.0f}, {0, 11, 100.0f, 10.0f, 1, -10.0f}, {1, 11, 100.0f, 10.0f, 0, 10.0f},
        {1, 10, 105.0f, 10.0f, 1, 10.0f},  {0, 1, 5.0f, 10.0f, 1, -10.0f},    {2, 50, 100.0f, 10.0f, 2, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.timer << " " << c.length);
        Kit k;
        k.w(0x14C, c.state);
        k.w(0x154, c.timer);
        k.f(0x110, c.length);
        k.f(0x10C, c.speed);
        k.f(0xB8, 3.0f);
        k.f(0xA0, 1.0f);
        k.f(0xA8, 2.0f);
        Fake<fn::func_802A1308> velocity{[](uint8_t* r, velkor_context*) {
            const uint32_t o = lw(r, 0x80361160);
            swc1(r, o + 0xAC, lwc1(r, o + 0xB8) * 0.5f);
            swc1(r, o + 0xB4, lwc1(r, o + 0xB8) * 2.0f);
        }};
        Fake<fn::func_802A0568> remove;
        k.h.call(func_802B00E4, changes);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(k.real(0xB8), c.forward);
        EXPECT_EQ(k.real(0xA0), 1.0f + c.forward * 0.5f);
        EXPECT_EQ(k.real(0xA8), 2.0f + c.forward * 2.0f);
        EXPECT_TRUE(remove.calls().empty());
    }
    // Removal needs the parent's state to equal 3; the neighbours 2 and 4 rule out a
    // greater-or-equal or less-or-equal test.
    for (int32_t ps : {2, 3, 4}) {
        Kit k;
        k.f(0x10C, 1.0f);
        k.h.rdram.write_words(parent + 0x14C, {static_cast<uint32_t>(ps)});
        Fake<fn::func_802A1308> velocity;
        Fake<fn::func_802A0568> remove;
        k.h.call(func_802B00E4, changes);
        EXPECT_EQ(remove.calls().size(), ps == 3 ? 1u : 0u);
        for (const auto& call : remove.calls()) EXPECT_EQ(call.a[0], object); // the shuttle, not its parent
    }
}

TEST(Group16_159, ThePatrollerWalksASquare) {
    struct Case {
        int32_t state, variant;
        uint32_t turn;
        int32_t state_after;
        uint32_t yaw; // 0xFFFFFFFF: no turn test
    };
    // State 0 picks the first side from the variant: 0 leads to state 1, 6 to state 3, 7 to state
    // 4. States 1 to 4 use yaw (state - 1) x 0x4000, and a nonzero turn result advances them, with
    // 4 wrapping to 1. Values outside 0..4 stay as they are.
    const Case cases[] = {
        {0, 0, 0, 1, 0xFFFFFFFF}, {0, 6, 0, 3, 0xFFFFFFFF}, {0, 7, 0, 4, 0xFFFFFFFF},
        {1, 0, 0, 1, 0},          {1, 0, 1, 2, 0},          {2, 0, 1, 3, 0x4000},
        {3, 0, 1, 4, 0x8000},     {4, 0, 1, 1, 0xC000},     {4, 0, 0, 4, 0xC000},
        {5, 0, 1, 5, 0xFFFFFFFF}, {-1, 0, 1, -1, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.variant << " " << c.turn);
        Kit k;
        k.w(0x14C, c.state);
        k.w(0x144, c.variant);
        // The fake captures the case by reference, which holds because both live until the end of
        // this loop pass.
        Fake<fn::func_802B0B9C> side{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.turn); }};
        Fake<fn::func_802A2644> move;
        Fake<fn::func_803839CC> visibility;
        call_log().clear();
        k.h.call(func_802B0BEC, changes);
        EXPECT_EQ(k.real(0xB8), 10.0f);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        ASSERT_EQ(side.calls().size(), c.yaw == 0xFFFFFFFF ? 0u : 1u);
        if (c.yaw != 0xFFFFFFFF) {
            EXPECT_EQ(side.calls()[0].a[0], c.yaw);
            EXPECT_EQ(side.calls()[0].a[1], 60u);
        }
        // The move happens in every state, including 5 and -1, where no side is tested. An unknown
        // state walks on without turning rather than stopping.
        EXPECT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(visibility.calls().size(), 1u);
        // Visibility must come last, after the state change and the move.
        EXPECT_EQ(call_log().back().callee, fn::func_803839CC);
    }
}

TEST(Group16_159, TheTimedBlockWaitsForItsWatchedObject) {
    struct Case {
        uint32_t found, stored;
        int32_t watched_state;
        int32_t state_after;
        bool looks, shows;
    };
    // The rows cover nothing found, found and ready, found but not ready, and already stored. In
    // the last row the search would return a different address, so a needless search would show up
    // in both the call order and the stored pointer.
    const Case cases[] = {
        {0, 0, 2, 0, true, false},
        {watched, 0, 2, 1, true, true},
        {watched, 0, 1, 0, true, false},
        {0x80305000, watched, 2, 1, false, true},
    };
    for (const Case& c : cases) {
        Kit k;
        k.w(0xF4, static_cast<int32_t>(c.stored));
        k.w(0x150, 0x5A5A5A5A); // a neighbour that an off-by-one field would read
        k.h.rdram.write_words(watched + 0x14C, {static_cast<uint32_t>(c.watched_state)});
        Fake<fn::func_802A44F4> data;
        Fake<fn::func_8029F66C> invisible;
        Fake<fn::func_802A05B4> set9c;
        Fake<fn::func_8029F95C> nearest{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.found); }};
        Fake<fn::func_8029F620> visible;
        Fake<fn::func_8029F694> drawn;
        call_log().clear();
        k.h.call(func_802B19D8, changes);
        // The block is hidden first on each of these calls, even when it is shown again before
        // returning. Showing it must therefore come after the hiding calls, or it would stay
        // invisible.
        std::vector<fn::Id> want = {fn::func_802A44F4, fn::func_8029F66C, fn::func_802A05B4};
        if (c.looks) want.push_back(fn::func_8029F95C);
        if (c.shows) {
            want.push_back(fn::func_8029F620);
            want.push_back(fn::func_8029F694);
        }
        EXPECT_EQ(order(), want);
        ASSERT_EQ(data.calls().size(), 1u);
        EXPECT_EQ(data.calls()[0].a[0], object);
        EXPECT_EQ(data.calls()[0].a[1], 0x07018528u);
        EXPECT_EQ(invisible.calls().size(), 1u);
        EXPECT_EQ(set9c.calls().size(), 1u);
        ASSERT_EQ(nearest.calls().size(), c.looks ? 1u : 0u);
        if (c.looks) {
            EXPECT_EQ(nearest.calls()[0].a[0], 0x130014ACu);
        }
        // A found address is kept at 0xF4 even if the watched object is not yet in state 2, so
        // later calls skip the search. A result of 0 leaves the field empty and the search is
        // repeated next time.
        EXPECT_EQ(static_cast<uint32_t>(k.word(0xF4)), c.stored ? c.stored : c.found);
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(visible.calls().size(), c.shows ? 1u : 0u);
        EXPECT_EQ(drawn.calls().size(), c.shows ? 1u : 0u);
    }
}

TEST(Group16_159, TheShownBlockBlinksAway) {
    // The blink helper's result decides the end: 0 keeps the block in state 1, and 1 returns it to
    // state 0, whose path hides it and checks the watched object again.
    for (uint32_t done : {0u, 1u}) {
        Kit k;
        k.w(0x14C, 1);
        Fake<fn::func_802A44F4> data;
        Fake<fn::func_802A05D4> clear9c;
        Fake<fn::func_802A36A4> blink{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, done); }};
        Fake<fn::func_803839CC> visibility;
        k.h.call(func_802B19D8, changes);
        EXPECT_EQ(clear9c.calls().size(), 1u);
        ASSERT_EQ(blink.calls().size(), 1u);
        EXPECT_EQ(blink.calls()[0].a[0], 360u);
        EXPECT_EQ(blink.calls()[0].a[1], 20u);
        EXPECT_EQ(k.word(0x14C), done ? 0 : 1);
        EXPECT_EQ(visibility.calls().size(), 1u);
    }
}

TEST(Group16_159, TheBreakableBox) {
    struct Case {
        int32_t timer;
        uint32_t hit;
    };
    // Only a hit result of exactly 1 breaks the box; 2 is also nonzero but does nothing. The row
    // with timer 0 and hit 1 shows that the set-up call does not delay the hit test.
    for (const Case& c : {Case{0, 0}, Case{0, 1}, Case{5, 1}, Case{5, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.hit);
        Kit k;
        k.w(0x154, c.timer);
        Fake<fn::func_802A34A4> hitbox;
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_802B1714> set_up;
        Fake<fn::func_802A51AC> hit{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.hit); }};
        Fake<fn::func_802A4440> breaks;
        Fake<fn::func_802CA144> child;
        k.h.call(func_802B1B2C, changes);
        EXPECT_EQ(hitbox.calls()[0].a[0], object);
        EXPECT_EQ(hitbox.calls()[0].a[1], 0x803303B0u);
        EXPECT_EQ(model.calls()[0].a[0], 130u);
        EXPECT_EQ(set_up.calls().size(), c.timer == 0 ? 1u : 0u);
        ASSERT_EQ(breaks.calls().size(), c.hit == 1 ? 1u : 0u);
        ASSERT_EQ(child.calls().size(), c.hit == 1 ? 1u : 0u);
        if (c.hit == 1) {
            EXPECT_EQ(breaks.calls()[0].f12, 46.0f);
            // The float argument travels in f12 but still takes up the first argument slot, so the
            // integer that follows it is found in a[1], not a[0].
            EXPECT_EQ(breaks.calls()[0].a[1], 1u);
            EXPECT_EQ(child.calls()[0].a[0], 0x3041C081u);
        }
    }
}

TEST(Group16_159, TheThrowingChild) {
    // Command 2 is the one that throws. The others must leave the sound, the player's bits, both
    // floats and the command itself alone, though the child still takes its parent's yaw.
    for (int32_t command : {2, 1, 3, 0}) {
        SCOPED_TRACE(command);
        Kit k;
        k.h.rdram.write_words(parent + 0x88, {static_cast<uint32_t>(command)});
        k.h.rdram.write_words(parent + 0xC8, {0x7777});
        k.h.rdram.write_words(player + 0x134, {0x10});
        // 1.0 and 2.0 are markers that differ from the thrown values -45 and 95, so an unwanted
        // write is visible.
        k.h.rdram.write_f32(0x8033B1C4, 1.0f);
        k.h.rdram.write_f32(0x8033B1BC, 2.0f);
        Fake<fn::func_8029E8BC> offset;
        Fake<fn::func_802CA1E0> sound;
        k.h.call(func_802B1C54, changes);
        ASSERT_EQ(offset.calls().size(), 1u);
        EXPECT_EQ(offset.calls()[0].a[0], object);
        EXPECT_EQ(static_cast<int32_t>(offset.calls()[0].a[1]), 200);
        EXPECT_EQ(static_cast<int32_t>(offset.calls()[0].a[2]), -50);
        EXPECT_EQ(offset.calls()[0].a[3], 0u);
        EXPECT_EQ(k.word(0xC8), 0x7777);
        const bool throws = command == 2;
        EXPECT_EQ(sound.calls().size(), throws ? 1u : 0u);
        if (throws) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x505D4081u);
        }
        // Bit 0x04 is added to the bits already set: 0x10 becomes 0x14.
        EXPECT_EQ(k.h.rdram.word(player + 0x134), throws ? 0x14u : 0x10u);
        EXPECT_EQ(k.h.rdram.f32(0x8033B1C4), throws ? -45.0f : 1.0f);
        EXPECT_EQ(k.h.rdram.f32(0x8033B1BC), throws ? 95.0f : 2.0f);
        // The command is zeroed once acted on, so one request gives one throw. Without this the
        // child would throw again on its next call.
        EXPECT_EQ(k.h.rdram.word(parent + 0x88), throws ? 0u : static_cast<uint32_t>(command));
    }
}

TEST(Group16_159, ShownAboveTheWaterNearThePlayer) {
    struct Case {
        float water, distance;
        bool shown;
    };
    // Both limits are strict. Water at 50.0 equals the object's height and hides it, and so does a
    // distance of exactly 4000.
    for (const Case& c : {Case{49.5f, 3999.5f, true}, Case{50.0f, 10.0f, false}, Case{0.0f, 4000.0f, false}}) {
        SCOPED_TRACE(::testing::Message() << c.water << " " << c.distance);
        Kit k;
        k.h.rdram.write_f32(object + 0x164, 7.0f);
        k.h.rdram.write_f32(object + 0x168, 50.0f);
        k.h.rdram.write_f32(object + 0x16C, 9.0f);
        k.f(0x15C, c.distance);
        // Copies three words from 0x164 to 0xA0, so after it the position is 7, 50, 9. The faked
        // callee has to do this, because the real move home does not run here.
        Fake<fn::func_802A184C> home{[](uint8_t* r, velkor_context*) {
            const uint32_t o = lw(r, 0x80361160);
            for (uint32_t i = 0; i < 12; i += 4) sw(r, o + 0xA0 + i, lw(r, o + 0x164 + i));
        }};
        Fake<fn::func_80381BA0> water{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.water); }};
        Fake<fn::func_802A05D4> clear9c;
        Fake<fn::func_802A05B4> set9c;
        Fake<fn::func_8029F694> drawn;
        Fake<fn::func_8029F6BC> hidden;
        k.h.call(func_802B20A0, changes);
        // The water lookup receives the two horizontal coordinates, not the height. The first two
        // float arguments are passed in f12 and f14.
        EXPECT_EQ(water.calls()[0].f12, 7.0f);
        EXPECT_EQ(water.calls()[0].f14, 9.0f);
        // The two pairs are exclusive: shown clears and draws, hidden sets and hides. Calling one
        // pair without its state value would leave the object drawn and 0x14C at odds.
        EXPECT_EQ(clear9c.calls().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(drawn.calls().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(set9c.calls().size(), c.shown ? 0u : 1u);
        EXPECT_EQ(hidden.calls().size(), c.shown ? 0u : 1u);
        EXPECT_EQ(k.word(0x14C), c.shown ? 1 : 0);
    }
}

TEST(Group16_159, TheWalkingKindsFrame) {
    Kit k;
    Fake<fn::func_802A04C0> model;
    Fake<fn::func_8029F430> scale;
    Fake<fn::func_802A34A4> hitbox;
    Fake<fn::func_802A2320> walls;
    Fake<fn::func_802A2348> motion;
    Fake<fn::func_802A3E30> table;
    call_log().clear();
    k.h.call(func_802B2824, changes);
    // Comparing the whole list at once catches a call that is dropped, repeated or moved.
    EXPECT_EQ(order(), (std::vector<fn::Id>{fn::func_802A04C0, fn::func_8029F430, fn::func_802A34A4, fn::func_802A2320, fn::func_802A2348,
                                            fn::func_802A3E30}));
    EXPECT_EQ(model.calls()[0].a[0], 129u);
    EXPECT_EQ(scale.calls()[0].f12, 0.5f);
    EXPECT_EQ(hitbox.calls()[0].a[1], 0x803303F8u);
    EXPECT_EQ(motion.calls()[0].a[0], 78u);
    EXPECT_EQ(table.calls()[0].a[0], 0x80330408u);
}

TEST(Group16_159, TheThrowingChildReadsItsParentAfterTheOffset) {
    // A callee may change the current object; the yaw and the command then come from the new one's parent.
    constexpr uint32_t other = 0x80301000, other_parent = 0x80301400;
    Kit k;
    k.h.rdram.write_words(parent + 0x88, {0});
    k.h.rdram.write_words(parent + 0xC8, {0x1111});
    k.h.rdram.write_words(other + 0x68, {other_parent});
    k.h.rdram.write_words(other_parent + 0x88, {2});
    // Both the yaw and the command differ between the two parents. A parent pointer read before
    // the offset call would give yaw 0x1111 and no throw.
    k.h.rdram.write_words(other_parent + 0xC8, {0x2222});
    // The lambda can name other without capturing it because it is a constexpr local used just for
    // its value.
    Fake<fn::func_8029E8BC> offset{[](uint8_t* r, velkor_context*) { sw(r, 0x80361160, other); }};
    Fake<fn::func_802CA1E0> sound;
    // The new parent is listed because its command is cleared, and the pointer word because the
    // fake writes it. The first parent is not listed, so it must stay as planted.
    k.h.call(func_802B1C54, {{object, 0x260}, {other, 0x260}, {other_parent, 0x260}, {player, 0x260}, {0x8033B1B0, 0x20}, {0x80361160, 4}});
    EXPECT_EQ(k.h.rdram.word(other + 0xC8), 0x2222u);
    EXPECT_EQ(k.h.rdram.word(other_parent + 0x88), 0u);
    EXPECT_EQ(sound.calls().size(), 1u);
}
