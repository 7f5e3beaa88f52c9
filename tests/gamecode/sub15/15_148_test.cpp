// Hopping object actions, hit reactions and action-list children.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t parent = 0x80311000;
constexpr uint32_t primary = 0x80313000;

// Fills in the pointers the routines follow, with the parent at obj + 0x68, and three words from
// 0x14C: the action, a zero, and the timer at 0x154. Tests set their other fields after this call.
Harness& with_active(Harness& h, int32_t action, int32_t timer) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(primary_object, {primary});
    h.rdram.write_words(obj + 0x68, {parent});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action), 0, static_cast<uint32_t>(timer)});
    return h;
}

uint32_t action_of(Harness& h) { return h.rdram.word(obj + 0x14C); }

} // namespace

// The reaction depends on two bits. 0x8000 has to be set for anything to happen; 0x4000 alone is
// ignored and leaves the hit word as it was. Both together, 0xC000, take action 5 with twenty
// spawned objects and a sound.
TEST(Group15_148, HitReactions) {
    struct Case {
        uint32_t hits, result, action;
        size_t spawned;
    };
    for (const Case c : {Case{0x8000, 1, 3, 0}, Case{0xC000, 1, 5, 20}, Case{0x4000, 0, 9, 0}, Case{0, 0, 9, 0}}) {
        SCOPED_TRACE(c.hits);
        Fake<fn::func_80321F48> volume;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029EDCC> make;
        Harness h;
        // Neither reaction sets action 9, so finding 9 afterwards proves that the action was not
        // touched.
        with_active(h, 9, 4);
        h.rdram.write_words(obj + 0x134, {c.hits});
        h.sets({reg::v0}).call(func_802BDE10, {{obj + 0x134, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.v0(), c.result);
        EXPECT_EQ(action_of(h), c.action);
        // A handled hit is consumed. An ignored one keeps its bits, 0x4000 in the third case.
        EXPECT_EQ(h.rdram.word(obj + 0x134), c.result ? 0u : c.hits);
        ASSERT_EQ(make.calls().size(), c.spawned);
        for (const auto& call : make.calls()) {
            EXPECT_EQ(call.a[0], obj);
            EXPECT_EQ(call.a[1], 170u);
            EXPECT_EQ(call.a[2], 0x130000F8u);
        }
        ASSERT_EQ(volume.calls().size(), c.result);
        if (c.result != 0) {
            EXPECT_EQ(volume.calls()[0].a[0], 50u);
        }
        EXPECT_EQ(sound.calls().size(), c.spawned ? 1u : 0u);
        if (c.spawned) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x90116081u);
        }
    }
}

// Action 4 ends in action 2 once the timer is above 10, unless the hit routine reports a new hit.
// The fake reports without changing the action, so with timer 11 and a hit it stays 4.
TEST(Group15_148, HitAction) {
    for (const auto& [timer, hit, action_after] : std::vector<std::tuple<int32_t, uint32_t, uint32_t>>{
             {0, 0, 4}, {11, 0, 2}, {11, 1, 4}, {10, 0, 4}}) {
        Fake<fn::func_80321F48> volume;
        Fake<fn::func_802BDE10> react(gives(hit));
        Harness h;
        with_active(h, 4, timer);
        h.call(func_802BE034, {{obj + 0x180, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0x180), 3u);
        // The volume call belongs to the first frame of the action, when the timer is 0.
        EXPECT_EQ(volume.calls().size(), timer == 0 ? 1u : 0u);
        EXPECT_EQ(action_of(h), action_after);
    }
}

TEST(Group15_148, ListActions) {
    {
        Fake<fn::func_802BD91C> hop;
        Harness h;
        with_active(h, 0, 0);
        h.call(func_802BDB74);
        EXPECT_EQ(hop.calls()[0].f12, 0.0f);
        EXPECT_EQ(hop.calls()[0].f14, -64.0f);
        EXPECT_EQ(hop.calls()[0].a[2], 0u);
        EXPECT_EQ(hop.calls()[0].a[3], 2048u);
    }
    // 20 is the first timer value that moves on. The new action is whatever the faked chooser
    // returns, here 6.
    for (const int32_t timer : {19, 20}) {
        Fake<fn::func_802A3A88> next(gives(6));
        Harness h;
        with_active(h, 2, timer);
        h.call(func_802BDCC8, {{obj + 0x14C, 4}});
        EXPECT_EQ(action_of(h), timer == 20 ? 6u : 2u);
    }
    // The limit is strict: at exactly 1200 the action stays 0.
    for (const float distance : {1199.0f, 1200.0f}) {
        Fake<fn::func_802A05B4> a;
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_8029F430> scale;
        Harness h;
        with_active(h, 0, 0);
        h.rdram.write_f32(obj + 0x15C, distance);
        h.call(func_802BDD9C, {{obj + 0x14C, 4}});
        EXPECT_EQ(animation.calls()[0].a[0], 8u);
        EXPECT_EQ(scale.calls()[0].f12, 1.0f);
        EXPECT_EQ(action_of(h), distance < 1200.0f ? 1u : 0u);
    }
    for (const uint32_t ended : {0u, 1u}) {
        // The log is shared between calls, so it is emptied before the exact count of four below.
        gvda::testing::call_log().clear();
        Fake<fn::func_802A05B4> a;
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_8029FF04> end(gives(ended));
        Fake<fn::func_802BE0B8> check;
        Harness h;
        with_active(h, 5, 0);
        h.rdram.write_words(obj + 0x134, {7});
        h.call(func_802BE0EC, {{obj + 0x134, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(animation.calls()[0].a[0], 2u);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
        EXPECT_EQ(action_of(h), ended ? 6u : 5u);
        EXPECT_EQ(check.calls().size(), 1u);
        // Pins the order: the end-of-animation question comes before the final check, and both
        // come after the animation is set.
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[0].callee, fn::func_802A05B4);
        EXPECT_EQ(log[1].callee, fn::func_8029F4B4);
        EXPECT_EQ(log[2].callee, fn::func_8029FF04);
        EXPECT_EQ(log[3].callee, fn::func_802BE0B8);
    }
    Harness h;
    with_active(h, 1, 0);
    h.rdram.write_f32(obj + 0xA4, 10.0f);
    h.call(func_802BE8B8, {{obj + 0xA4, 4}, {obj + 0x14C, 4}});
    // The object is lifted by 50, from 10 to 60, in the same call that moves it to action 3.
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 60.0f);
    EXPECT_EQ(action_of(h), 3u);
    h.call(func_802BE8A8);
}

// The height comparison applies on level 24 only. There a primary above the planted 500 calls one
// routine, and a primary at exactly 500 calls the other. Level 23 calls neither, even at height
// 600.
TEST(Group15_148, PerFrameWithTheHeightTest) {
    struct Case {
        int16_t level;
        float primary_y;
        int set, cleared;
    };
    for (const Case c : {Case{24, 600.0f, 1, 0}, Case{24, 500.0f, 0, 1}, Case{23, 600.0f, 0, 0}}) {
        Fake<fn::func_802A3E30> dispatch;
        Fake<fn::func_8029F6BC> set;
        Fake<fn::func_8029F694> clear;
        Harness h;
        with_active(h, 0, 0);
        half(h, 0x8032DDF8, c.level);
        h.rdram.write_f32(0x80337CB8, 500.0f);
        h.rdram.write_f32(primary + 0xA4, c.primary_y);
        // The hit word starts nonzero so that its clearing shows, which happens on all levels
        // tried.
        h.rdram.write_words(obj + 0x134, {7});
        h.call(func_802BE5A0, {{obj + 0x134, 4}});
        EXPECT_EQ(dispatch.calls()[0].a[0], 0x80330900u);
        EXPECT_EQ(set.calls().size(), static_cast<size_t>(c.set));
        EXPECT_EQ(clear.calls().size(), static_cast<size_t>(c.cleared));
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
}

// In action 1 the parent needs two things at once: both report bits, making 3, and a distance
// below 1000. It then spawns five objects, clears the reports and enters action 2. With one bit
// missing, or at exactly 1000, nothing changes.
TEST(Group15_148, ParentSpawnsAndWaits) {
    struct Case {
        int32_t action;
        uint32_t reports;
        float distance;
        uint32_t action_after, reports_after;
        size_t spawned;
    };
    for (const Case c : {Case{1, 3, 999.0f, 2, 0, 5}, Case{1, 1, 999.0f, 1, 1, 0}, Case{1, 2, 999.0f, 1, 2, 0},
                         Case{1, 3, 1000.0f, 1, 3, 0}, Case{2, 3, 0.0f, 2, 3, 0}}) {
        SCOPED_TRACE(c.reports);
        Fake<fn::func_8029EDCC> make;
        Harness h;
        with_active(h, c.action, 0);
        h.rdram.write_words(obj + 0xF4, {c.reports});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.call(func_802BE79C, {{obj + 0xF4, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(action_of(h), c.action_after);
        EXPECT_EQ(h.rdram.word(obj + 0xF4), c.reports_after);
        ASSERT_EQ(make.calls().size(), c.spawned);
        for (const auto& call : make.calls()) {
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{obj, 116, 0x130009A4, call.a[3]}));
        }
    }
    // Action 0 is the setup step: it passes 480 to the spawning routine and goes straight to
    // action 1.
    Fake<fn::func_802BE6D4> spawn_all;
    Harness h;
    with_active(h, 0, 0);
    h.call(func_802BE79C, {{obj + 0x14C, 4}});
    EXPECT_EQ(spawn_all.calls()[0].f12, 480.0f);
    EXPECT_EQ(action_of(h), 1u);
}

// A child walks a byte list that ends in 0xFF. It takes the byte under the cursor, and if the next
// one is 0xFF it returns the cursor to the start and sets bit 2 in the parent's word at 0xF4.
// Being stood on reports 1 there.
TEST(Group15_148, ChildListStep) {
    constexpr uint32_t list = 0x80320000;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t cursor;
        uint32_t stepped;
        bool on_it;
        // The marker lies outside the byte range, so it cannot be mistaken for a list entry.
        uint32_t action;         // 0xFFFF: none taken
        uint32_t cursor_after;
        uint32_t reports_after;
    };
    const std::vector<Case> cases = {
        {"takes the next", {4, 7, 0xFF}, list, 0, false, 4, list + 1, 0x10},
        {"reaches the end", {4, 7, 0xFF}, list + 1, 0, false, 7, list, 0x12},
        {"one byte only", {5, 0xFF}, list, 0, true, 5, list, 0x3},
        {"already stepped", {4, 7, 0xFF}, list, 1, true, 0xFFFF, list, 0x1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029FDB4> set_action;
        Harness h;
        with_active(h, 0, 0);
        h.rdram.write(list, c.bytes);
        // Three words in a row: the already-stepped flag, the start of the list and the cursor.
        h.rdram.write_words(obj + 0x108, {c.stepped, list, c.cursor});
        h.rdram.write_words(primary + 0x214, {c.on_it ? obj : 0u});
        // The old 0x10 tells storing from adding. Standing stores 1 over it, and the end of the
        // list then adds 2, giving 3. Without standing the end gives 0x12.
        h.rdram.write_words(parent + 0xF4, {0x10});
        h.call(func_802BE8F4, {{obj + 0x108, 12}, {parent + 0xF4, 4}});
        if (c.action == 0xFFFF) {
            EXPECT_TRUE(set_action.calls().empty());
        } else {
            ASSERT_EQ(set_action.calls().size(), 1u);
            EXPECT_EQ(set_action.calls()[0].a[0], c.action);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x110), c.cursor_after);
        // The flag ends at 1 either way. While it is set the list does not advance, though
        // standing is still reported.
        EXPECT_EQ(h.rdram.word(obj + 0x108), 1u);
        EXPECT_EQ(h.rdram.word(parent + 0xF4), c.reports_after);
    }
}
