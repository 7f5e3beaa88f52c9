// Fleeing creature, proximity spawner and pulsing-scale routines.
#include "object_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

// A fleeing object calms down to action 0 once the player is farther than 500 plus the margin, so
// with 50 it still flees at 550 and stops at 551. A rival nearer than 1000 sends it to action 5,
// but the search is made only at timer 0, so one that comes close later goes unnoticed.
TEST(Group14_157, Fleeing) {
    struct Case {
        const char* name;
        int32_t act, timer;
        float rival, distance;
        int32_t want_act;
    };
    // Margin +0x108 = 50: calm beyond 550.
    const Case cases[] = {
        {"fleeing", 1, 3, 500, 400, 1}, {"far enough", 1, 3, 500, 551, 0},
        {"rival near at the start", 1, 0, 999, 400, 5}, {"rival near later is not seen", 1, 2, 999, 400, 1},
        {"at the calm ring", 1, 3, 500, 550, 1}, {"rival at 1000 is not near", 1, 0, 1000, 400, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F998> rival([&](uint8_t*, velkor_context* ctx) { returns_f32(ctx, c.rival); });
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802BF424> check;
        Harness h;
        setup(h);
        action(h, O, c.act, c.timer);
        h.rdram.write_f32(O + 0x104, 2.5f);
        h.rdram.write_f32(O + 0x108, 50.0f);
        h.rdram.write_words(O + 0x110, {0x300});
        h.rdram.write_f32(O + 0x15C, c.distance);
        // The turn target is the opposite of this angle. The sum 0xF000 does not fit a positive
        // s16, so it is passed on sign-extended as 0xFFFFF000.
        h.rdram.write_words(O + 0x160, {0x7000});
        h.call(func_802BF474, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_act);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), 5.5f);
        EXPECT_EQ(animation.calls()[0].a[0], 0u);
        EXPECT_EQ(turn.calls()[0].a[0], 0xFFFFF000u); // away from the player: 0x7000 + 0x8000 as s16
        EXPECT_EQ(turn.calls()[0].a[1], 0x900u);
        EXPECT_EQ(rival.calls().size(), c.timer == 0 ? 1u : 0u);
        if (c.timer == 0) {
            EXPECT_EQ(rival.calls()[0].a[0], 0x13002088u);
        }
        // This check runs once in each row, including those in which the action has just changed.
        EXPECT_EQ(check.calls().size(), 1u);
    }
}

// With a margin of 50 the player matters in two zones: nearer than 350 leads to action 2, and
// between 650 and 1000 to action 1. The rings at 350, 650 and 1000 are themselves outside both
// zones, so the object keeps wandering in action 9 there.
TEST(Group14_157, Wandering) {
    struct Case {
        const char* name;
        int32_t timer;
        float distance, margin;
        uint32_t far_from_home;
        int32_t want_act;
    };
    const Case cases[] = {
        {"player away", 3, 2000, 50, 0, 9}, {"player between the rings", 3, 651, 50, 0, 1},
        {"player at the outer ring", 3, 650, 50, 0, 9}, {"player close", 3, 349, 50, 0, 2},
        {"both far from home", 3, 5000, 50, 1, 9},
        {"player at 1000", 3, 1000, 50, 0, 9}, {"player at the inner ring", 3, 350, 50, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A3F48> away([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.far_from_home); });
        Fake<fn::func_802A184C> home;
        Harness h;
        setup(h);
        action(h, O, 9, c.timer);
        h.rdram.write_f32(O + 0x108, c.margin);
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.call(func_802BF760, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_act);
        EXPECT_EQ(animation.calls()[0].a[0], 3u);
        // The object is sent home exactly when the far-from-home test answers yes, and that does
        // not change its action.
        EXPECT_EQ(home.calls().size(), c.far_from_home);
    }
    // The first frame draws the wander parameters.
    Fake<fn::func_8029F4B4> animation;
    Fake<fn::func_802A3F48> away([](uint8_t*, velkor_context* ctx) { returns(ctx, 0); });
    Fake<fn::func_8029F998> rival([](uint8_t*, velkor_context* ctx) { returns_f32(ctx, 999.0f); });
    // The three draws differ, so the results also fix their order: 0.5 gives 512 at +0x110, 0.25
    // gives 25 at +0x108 and 0.75 is stored as it is at +0x104.
    Randoms random({0.5f, 0.25f, 0.75f});
    Harness h;
    setup(h);
    action(h, O, 9, 0);
    h.rdram.write_f32(O + 0xB8, 4.0f);
    // The player is kept outside both zones, so the change to action 5 can come only from the
    // rival at 999.
    h.rdram.write_f32(O + 0x15C, 5000.0f);
    h.call(func_802BF760, {object_pool});
    EXPECT_EQ(h.rdram.word(O + 0x110), 512u);
    EXPECT_EQ(h.rdram.f32(O + 0x108), 25.0f);
    EXPECT_EQ(h.rdram.f32(O + 0x104), 0.75f);
    EXPECT_EQ(h.rdram.f32(O + 0xB8), 0.0f);
    EXPECT_EQ(h.rdram.word(O + 0x14C), 5u);
}

// Three related routines are covered: a spawner that releases its children when the player comes
// near, a child that is removed once its parent leaves action 1 for 2, and a scatter that happens
// only at timer 0.
TEST(Group14_157, ProximitySpawnerAndChildren) {
    struct Case {
        float distance;
        int32_t count;
        size_t spawns;
        uint32_t want_act;
    };
    // The range is strict, so 400 against 400 keeps waiting. A count of 0 spawns nothing but still
    // moves on to action 1.
    for (const Case& c : {Case{300, 3, 3, 1}, Case{300, 0, 0, 1}, Case{500, 3, 0, 0}, Case{400, 3, 0, 0}}) {
        Fake<fn::func_8029EDCC> spawn;
        Harness h;
        setup(h);
        h.rdram.write_f32(0x80337CF4, 400.0f);
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_words(O + 0xF4, {static_cast<uint32_t>(c.count)});
        h.call(func_802C0AAC, {object_pool});
        ASSERT_EQ(spawn.calls().size(), c.spawns);
        for (const auto& call : spawn.calls()) {
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{O, 100, 0x1300220C, call.a[3]}));
        }
        EXPECT_EQ(h.rdram.word(O + 0x14C), c.want_act);
    }
    for (int32_t parent_action : {1, 2}) {
        Fake<fn::func_802A0568> remove;
        Harness h;
        setup(h);
        action(h, parent, parent_action, 0);
        h.call(func_802C12C0);
        EXPECT_EQ(remove.calls().size(), parent_action == 1 ? 0u : 1u);
    }
    for (int32_t timer : {0, 1}) {
        Fake<fn::func_802A308C> scatter;
        Harness h;
        setup(h);
        action(h, O, 0, timer);
        h.call(func_802C2274);
        ASSERT_EQ(scatter.calls().size(), timer == 0 ? 1u : 0u);
        if (timer == 0) {
            EXPECT_EQ(scatter.calls()[0].a[0], O);
            EXPECT_EQ(scatter.calls()[0].a[1], f32_to_bits(40.0f));
        }
    }
}

// The sine n of the phase squashes and stretches the object around a base size k. At n = 1 the
// scales are 1.4k, 0.5k and 1.6k for x, y and z; at n = -1 all three are k. Height therefore
// shrinks while the width grows.
TEST(Group14_157, PulseAgainstADoubleReference) {
    for (float n : {1.0f, -1.0f, 0.3f}) {
        Harness h;
        setup(h);
        h.rdram.write_f64(0x80337D20, 0.03); // 0.075 rounded to single for k shows in x and z
        h.rdram.write_f64(0x80337D28, 0.4);
        h.rdram.write_f64(0x80337D30, 0.6);
        // The sine belongs to the phase before the step; the phase is then advanced by 0x200 to
        // 0x1430.
        plant_sine(h, 0x1230, n);
        h.rdram.write_words(O + 0xF4, {0x00001230});
        h.rdram.write_words(O + 0xD4, {0x100});
        h.float_args(2.5f).call(func_802C2CE8, {object_pool});
        // Only the base size is rounded to single. The rest is computed in double and rounded once
        // when stored, and rounding at other points could change the last bit and fail these exact
        // comparisons.
        const double k = static_cast<float>(0.03 * 2.5);
        EXPECT_EQ(h.rdram.f32(O + 0x2C), static_cast<float>(((n + 1.0) * 0.5 * 0.4 + 1.0) * k)) << n;
        EXPECT_EQ(h.rdram.f32(O + 0x30), static_cast<float>(((1.0 - n) * 0.25 + 0.5) * k)) << n;
        EXPECT_EQ(h.rdram.f32(O + 0x34), static_cast<float>(((n + 1.0) * 0.5 * 0.6 + 1.0) * k)) << n;
        if (n == 1.0f) {
            EXPECT_EQ(h.rdram.f32(O + 0x30), static_cast<float>(0.5 * k));
        }
        if (n == -1.0f) {
            EXPECT_EQ(h.rdram.f32(O + 0x30), static_cast<float>(k));
        }
        EXPECT_EQ(h.rdram.word(O + 0xF4), 0x1430u);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), 14.0f);
        EXPECT_EQ(h.rdram.word(O + 0xD4), 0x2D00u);
    }
}

// Stage 0 holds the object at scale 0 and clears the timer until the player is nearer than 200.
// The frame that notices the player still does the waiting work, and growth starts with the next
// one. In stage 1 the size is timer / 60, so 30 gives 0.5; timer 60 draws the full size and also
// moves on to action 1.
TEST(Group14_157, GrowingObject) {
    struct Case {
        int32_t stage, timer;
        float distance;
        int32_t want_stage, want_timer, want_act;
        bool grows;
    };
    for (const Case& c : {Case{0, 7, 500, 0, 0, 0, false}, Case{0, 7, 100, 1, 0, 0, false},
                          Case{1, 30, 100, 1, 30, 0, true}, Case{1, 59, 100, 1, 59, 0, true},
                          Case{1, 60, 100, 1, 60, 1, true}, Case{0, 7, 200, 0, 0, 0, false}}) { // at the range: waits
        Fake<fn::func_802A184C> home;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802C2CE8> pulse;
        Harness h;
        setup(h);
        h.rdram.write_f32(0x80337D38, 200.0f);
        // The three consecutive words are the action, the stage and the timer. The 7 in the
        // waiting rows makes the clearing of the timer visible.
        h.rdram.write_words(O + 0x14C, {0, static_cast<uint32_t>(c.stage), static_cast<uint32_t>(c.timer)});
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_words(O + 0x9C, {0xFFFFFFFF});
        h.rdram.write_f32(O + 0xF8, 3.0f);
        h.call(func_802C2EBC, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x150)), c.want_stage);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x154)), c.want_timer);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_act);
        if (c.grows) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x40050001u);
            EXPECT_EQ(pulse.calls()[0].f12, c.timer / 60.0f);
        } else {
            EXPECT_EQ(home.calls().size(), 1u);
            EXPECT_EQ(scale.calls()[0].f12, 0.0f);
            EXPECT_EQ(h.rdram.word(O + 0x9C), 0u);
            EXPECT_EQ(h.rdram.f32(O + 0xF8), 0.0f);
        }
    }
}
