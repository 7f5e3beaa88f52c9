// Counted spawner, placement from globals, spinning object, swinging object and walker actions.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t active_object = 0x80361160;
// A second pointer word beside the active object's. Both are filled by the helper below, since
// some routines here compare fields of the two objects.
constexpr uint32_t primary_object = 0x80361158;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t child = 0x80314000;

// Plants both object pointers and then action, sub-action and timer as consecutive words from
// +0x14C. The objects' other fields are up to each test.
Harness& with_active(Harness& h, int32_t action, int32_t sub, int32_t timer) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(primary_object, {primary});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action), static_cast<uint32_t>(sub),
                                      static_cast<uint32_t>(timer)});
    return h;
}

uint32_t action_of(Harness& h) { return h.rdram.word(obj + 0x14C); }
// Takes an offset within obj, not an address, and returns the word as signed, so that angles and
// speeds below zero can be compared with plain negative numbers.
int32_t word_of(Harness& h, uint32_t field) { return static_cast<int32_t>(h.rdram.word(obj + field)); }

} // namespace

TEST(Group15_151, CountedSpawner) {
    struct Case {
        const char* name;
        float reference;
        int32_t reported, spawned;
        int32_t spawned_after;
        uint32_t action;
        std::vector<uint32_t> scripts;
    };
    // Two limits hold spawning back. The count at +0xFC may run at most two ahead of the one
    // reported at +0x88, so 1 against 0 spawns and 2 against 0 waits; and with 5 against 4 the
    // lead is only one, but the total of five stops it. Once five are reported, a different script
    // is spawned, the count stays at 5 and the action becomes 2.
    const std::vector<Case> cases = {
        {"spawns the first", 999.5f, 0, 0, 1, 1, {0x130027F4}},
        {"one ahead spawns again", 999.5f, 0, 1, 2, 1, {0x130027F4}},
        {"two ahead waits", 999.5f, 0, 2, 2, 1, {}},
        {"stops at five", 999.5f, 4, 5, 5, 1, {}},
        {"far away", 1000.0f, 0, 0, 0, 0, {}},
        {"five reported: the last one", 999.5f, 5, 5, 5, 2, {0x1300277C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029EDCC> make(gives(child));
        Fake<fn::func_802A5228> copy;
        Fake<fn::func_803220F0> cue;
        Harness h;
        with_active(h, 0, 0, 0);
        h.rdram.write_f32(obj + 0x15C, c.reference);
        h.rdram.write_words(obj + 0x88, {static_cast<uint32_t>(c.reported)});
        h.rdram.write_words(obj + 0xFC, {static_cast<uint32_t>(c.spawned)});
        h.call(func_802C5224, {{obj + 0xFC, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(word_of(h, 0xFC), c.spawned_after);
        EXPECT_EQ(action_of(h), c.action);
        ASSERT_EQ(make.calls().size(), c.scripts.size());
        for (size_t i = 0; i < c.scripts.size(); ++i) {
            EXPECT_EQ(make.calls()[i].a[0], obj);
            EXPECT_EQ(make.calls()[i].a[1], 84u);
            EXPECT_EQ(make.calls()[i].a[2], c.scripts[i]);
        }
        // Action 2 marks the row with the final spawn. Only there is the new child passed to the
        // copy routine, as first argument with obj second, and the cue given.
        const bool last = c.action == 2;
        ASSERT_EQ(copy.calls().size(), last ? 1u : 0u);
        if (last) {
            EXPECT_EQ(copy.calls()[0].a[0], child);
            EXPECT_EQ(copy.calls()[0].a[1], obj);
        }
        EXPECT_EQ(cue.calls().size(), last ? 1u : 0u);
    }
    // Action 1 is a pause between spawns: it lasts through timer 60 and returns to action 0 at 61.
    for (const auto& [t, after] : {std::pair{60, 1u}, std::pair{61, 0u}}) {
        Harness h;
        with_active(h, 1, 0, t);
        h.call(func_802C5224, {{obj + 0x14C, 4}});
        EXPECT_EQ(action_of(h), after);
    }
}

TEST(Group15_151, PlacedFromTheGlobals) {
    Fake<fn::func_802A3C18> place;
    Harness h;
    h.call(func_802C53EC);
    EXPECT_EQ(place.calls().size(), 1u);
}

TEST(Group15_151, SpinnerLeftAlone) {
    struct Case {
        int32_t yaw, speed, timer;
        int32_t yaw_after, speed_after;
    };
    // The expected yaw already includes one step at the new speed: -200 gets speed 200 and ends at
    // 0, while 3000 at timer 0 keeps speed 7 and ends at 3007. The low halfword picks the side but
    // the whole word meets the threshold: 65436 is 0xFF9C, negative as a halfword, yet it is not
    // below -199 as a word, so it snaps to 0. 65537 counts as positive and is at least 200, so it
    // steps back to 65337.
    const Case cases[] = {
        {-200, 7, 0, 0, 200},       // below -199: speed 200, then one step
        {-199, 7, 0, 0, 0},         // snapped
        {0, 7, 0, 0, 0},
        {199, 7, 0, 0, 0},          // snapped
        {200, 7, 0, 0, -200},       // at 200: speed -200
        {3000, 7, 0, 3007, 7},      // fast in the first 16 frames: unchanged speed
        {-3000, 7, 15, -2993, 7},
        {3000, 7, 16, 2800, -200},  // from frame 16 on
        {2999, 7, 0, 2799, -200},
        {65436, 7, 16, 0, 0},       // the sign is that of the low halfword
        {65537, 7, 16, 65337, -200},  // low halfword 1: positive
        {65536, 7, 16, 0, 0},       // low halfword 0: not positive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        // The fake takes the absolute value of the full word, so a yaw such as 65436 stays large
        // and is not folded to 100.
        Fake<fn::func_802A3674> magnitude([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(std::abs(gpr_s(ctx, reg::a0))));
        });
        Harness h;
        with_active(h, 0, 0, c.timer);
        // Any address other than obj at +0x214 of the primary object selects the branch that lets
        // the spinner settle; the next test plants obj there for the other one.
        h.rdram.write_words(primary + 0x214, {0x80319999});
        h.rdram.write_words(obj + 0xD0, {static_cast<uint32_t>(c.yaw)});
        h.rdram.write_words(obj + 0x114, {static_cast<uint32_t>(c.speed)});
        h.call(func_802C5890, {{obj + 0xD0, 4}, {obj + 0x114, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(action_of(h), 1u);
        ASSERT_EQ(magnitude.calls().size(), 1u);
        EXPECT_EQ(magnitude.calls()[0].a[0], static_cast<uint32_t>(c.yaw));
        EXPECT_EQ(word_of(h, 0xD0), c.yaw_after);
        EXPECT_EQ(word_of(h, 0x114), c.speed_after);
    }
}

TEST(Group15_151, SpinnerTurnedByThePrimaryObject) {
    struct Case {
        float distance;
        uint32_t angle;
        int32_t speed;
    };
    // cos(0) = 1; cos(0x8000) = -1: -100.7 truncates to -100; angle word 0x18000 reads 0x8000.
    for (const Case c : {Case{100.7f, 0, 100}, Case{100.7f, 0x18000, -100}, Case{0.5f, 0x4000, 0}}) {
        SCOPED_TRACE(c.angle);
        Harness h;
        with_active(h, 1, 0, 0);
        // The routine takes its cosine from a table in memory, so that table has to be planted
        // before the call.
        plant_sine(h);
        h.rdram.write_words(primary + 0x214, {obj});
        h.rdram.write_words(obj + 0xD0, {1000});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_words(obj + 0x160, {c.angle});
        h.call(func_802C5890, {{obj + 0xD0, 4}, {obj + 0x114, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(action_of(h), 0u);
        EXPECT_EQ(word_of(h, 0x114), c.speed);
        // The yaw moves by twice the speed within this one call: 1000 becomes 1200 at speed 100
        // and 800 at speed -100.
        EXPECT_EQ(word_of(h, 0xD0), 1000 + 2 * c.speed);
    }
}

TEST(Group15_151, SwingDispatch) {
    struct Case {
        uint32_t action;
        fn::Id routine;
    };
    // fn::count marks the rows that must call nothing. 5 is the first value past the table, and
    // 0xFFFFFFFF is -1 when read as signed, so the bounds check has to turn away both ends.
    for (const Case c : {Case{0, fn::func_802C6150}, Case{1, fn::func_802C61D4}, Case{2, fn::func_802C6278},
                         Case{3, fn::func_802C62BC}, Case{4, fn::func_802C6328}, Case{5, fn::count},
                         Case{0xFFFFFFFF, fn::count}}) {
        SCOPED_TRACE(c.action);
        // All five routines are faked in each pass, so a wrong choice shows up in the log under
        // its own name.
        Fake<fn::func_802C6150> a0;
        Fake<fn::func_802C61D4> a1;
        Fake<fn::func_802C6278> a2;
        Fake<fn::func_802C62BC> a3;
        Fake<fn::func_802C6328> a4;
        Harness h;
        with_active(h, static_cast<int32_t>(c.action), 0, 0);
        call_log().clear();
        h.call(func_802C6348);
        if (c.routine == fn::count) {
            EXPECT_TRUE(call_log().empty());
        } else {
            ASSERT_EQ(call_log().size(), 1u);
            EXPECT_EQ(call_log()[0].callee, c.routine);
        }
    }
}

TEST(Group15_151, SwingArmed) {
    struct Case {
        uint32_t player_action, hits;
        uint32_t action;
        int32_t speed;
    };
    // The player actions 6443 and 6444 lead to action 4 and win over the hit bit, which is set in
    // the first row; 6442 and 6445 are their neighbours on either side. Bit 20 alone starts the
    // swing: 0xFFEFFFFF has every other bit set and stays in action 0. The speed of 5 survives
    // only in the first two rows, as the other path writes 1024 whether or not the swing starts.
    for (const Case c : {Case{6443, 0x100000, 4, 5}, Case{6444, 0, 4, 5}, Case{6442, 0x100000, 1, 1024},
                         Case{6445, 0xFFEFFFFF, 0, 1024}}) {
        SCOPED_TRACE(c.player_action);
        Harness h;
        with_active(h, 0, 0, 0);
        h.rdram.write_words(0x8033B17C, {c.player_action});
        h.rdram.write_words(obj + 0x11C, {5});
        h.rdram.write_words(obj + 0x134, {c.hits});
        h.call(func_802C6150, {{obj + 0x11C, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(action_of(h), c.action);
        EXPECT_EQ(word_of(h, 0x11C), c.speed);
    }
}

TEST(Group15_151, SwingDownAndBack) {
    // From armed: 768, 512, 256, 0, -256 ... added to the angle until it passes -0x4000.
    Fake<fn::func_802CA1E0> sound;
    Harness h;
    with_active(h, 1, 0, 0);
    h.rdram.write_words(obj + 0x11C, {1024});
    int32_t angle = 0, speed = 1024;
    int frame = 0;
    // The bound of 40 keeps the test finite if the action never changes. The swing needs 16 calls:
    // after 15 the angle is -15360, and the next step of -3072 would give -18432, which is clamped
    // to -16384.
    while (action_of(h) == 1 && frame < 40) {
        // The test moves the timer itself on each pass; the sound depends on it, being due only at
        // timer 0.
        h.rdram.write_words(obj + 0x154, {static_cast<uint32_t>(frame)});
        h.call(func_802C61D4, {{obj + 0x11C, 4}, {obj + 0xD8, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(sound.calls().size(), 1u) << frame; // played on the action's first frame only
        // The speed changes before it is added, so the first step is 768. Adding first would make
        // it 1024 and shift every later angle.
        speed -= 256;
        angle += speed;
        if (angle < -0x4000) {
            angle = -0x4000;
        }
        EXPECT_EQ(word_of(h, 0xD8), angle) << frame;
        EXPECT_EQ(word_of(h, 0x11C), speed) << frame;
        ++frame;
    }
    EXPECT_EQ(action_of(h), 2u);
    EXPECT_EQ(angle, -0x4000);
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x300E8081u);

    struct Back {
        int32_t angle;
        int32_t after;
        uint32_t action;
    };
    // Each call adds 1024, and the return is over only when the sum goes above zero. -1024 lands
    // exactly on 0 and stays in action 3 for another call; -1023 would reach 1, so it is clamped
    // to 0 and the action goes back to 0.
    for (const Back b : {Back{-1025, -1, 3}, Back{-1024, 0, 3}, Back{-1023, 0, 0}, Back{-0x4000, -0x3C00, 3}}) {
        SCOPED_TRACE(b.angle);
        Harness back;
        with_active(back, 3, 0, 0);
        back.rdram.write_words(obj + 0xD8, {static_cast<uint32_t>(b.angle)});
        back.rdram.write_words(obj + 0x134, {0x00300001});
        back.call(func_802C62BC, {{obj + 0xD8, 4}, {obj + 0x14C, 4}, {obj + 0x134, 4}});
        EXPECT_EQ(static_cast<int32_t>(back.rdram.word(obj + 0xD8)), b.after);
        EXPECT_EQ(back.rdram.word(obj + 0x14C), b.action);
        // Only bit 20 is cleared, and only when the swing is over; bits 21 and 0 survive. Left
        // set, that bit would start a new swing as soon as action 0 ran again.
        EXPECT_EQ(back.rdram.word(obj + 0x134), b.action == 0 ? 0x00200001u : 0x00300001u);
    }
}

TEST(Group15_151, WalkerTurnsThenWalks) {
    struct Case {
        int32_t sub, timer;
        float speed;
        uint32_t heading, action;
        int32_t sub_after;
        bool animated;
    };
    // Sub-action 0 stands still and adds 0x400 to the heading, up to timer 31: 0x1000 becomes
    // 0x1400. At 32 it no longer turns but moves to sub-action 1, which walks at speed 3 until
    // timer 43 ends the action.
    const Case cases[] = {
        {0, 31, 0.0f, 0x1400, 0, 0, true},
        {0, 32, 0.0f, 0x1000, 0, 1, true},
        {1, 42, 3.0f, 0x1000, 0, 1, false},
        {1, 43, 3.0f, 0x1000, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        Fake<fn::func_8029F514> animation;
        Fake<fn::func_802C6CA0> steps;
        Harness h;
        with_active(h, 0, c.sub, c.timer);
        // 9.0 is neither of the speeds expected below, so a routine that failed to write one would
        // be noticed.
        h.rdram.write_f32(obj + 0xB8, 9.0f);
        h.rdram.write_words(obj + 0xC8, {0x1000});
        h.call(func_802C6EC8, {{obj + 0xB8, 4}, {obj + 0xC8, 4}, {obj + 0x14C, 8}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(h.rdram.word(obj + 0xC8), c.heading);
        EXPECT_EQ(action_of(h), c.action);
        EXPECT_EQ(word_of(h, 0x150), c.sub_after);
        ASSERT_EQ(animation.calls().size(), c.animated ? 1u : 0u);
        if (c.animated) {
            EXPECT_EQ(animation.calls()[0].a[0], 0u);
            EXPECT_EQ(animation.calls()[0].a[1], f32_to_bits(1.0f));
        }
        EXPECT_EQ(steps.calls().size(), 1u);
    }
}

TEST(Group15_151, WalkerStandsUntilTheAnimationEnds) {
    // The object stays in action 3 while the animation reports 0 and goes to 4 on 1. The animation
    // is requested and the speed cleared in both cases.
    for (const uint32_t ended : {0u, 1u}) {
        Fake<fn::func_8029F514> animation;
        Fake<fn::func_8029FF04> end(gives(ended));
        Harness h;
        with_active(h, 3, 0, 0);
        h.rdram.write_f32(obj + 0xB8, 9.0f);
        h.call(func_802C7254, {{obj + 0xB8, 4}, {obj + 0x14C, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[0], 1u);
        // The rate is passed in an integer register, so it is compared as the bit pattern of the
        // float.
        EXPECT_EQ(animation.calls()[0].a[1], f32_to_bits(1.0f));
        EXPECT_EQ(action_of(h), ended ? 4u : 3u);
    }
}
