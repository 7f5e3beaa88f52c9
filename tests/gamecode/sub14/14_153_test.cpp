// Sliding, carried and ring-spawning object routines.
#include "object_test_kit.h"

#include <array>
#include <utility>
#include <vector>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

// Each row builds its own fakes and harness, so call counts start from zero. The three helper
// calls must be the first ones the routine makes, in the order checked here.
TEST(Group14_153, SlidingObject) {
    struct Case {
        uint32_t contacts;
        float speed;
        int32_t action;
        uint32_t interaction;
        float want_pull;
        bool sound;
        int32_t want_action;
        uint32_t want_request, want_interaction;
    };
    // The two rows without contact bit 0x01 end with a pull of -15.0, at speeds 5.0 and 1.0 alike,
    // and the floor row ends with 0.0. An interaction of 0x10 survives the call. In the row with
    // 0x801 the object goes to action 3, +0x88 becomes 1 and the interaction word is cleared.
    const Case cases[] = {
        {0x08, 5.0f, 2, 0x10, -15.0f, true, 0, 0x55, 0x10},  // a wall: back to action 0
        {0x01, 3.0f, 2, 0, 0.0f, false, 2, 0x55, 0},         // floor only; 3.0 is not above 3.0
        {0x40, 1.0f, 0, 0x801, -15.0f, false, 3, 1, 0},      // struck
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.contacts << " " << c.speed);
        Fake<fn::func_802A2320> step;
        Fake<fn::func_802A3E30> actions;
        Fake<fn::func_802A2348> move;
        Fake<fn::func_802CA190> sound;
        Harness h;
        setup(h);
        action(h, O, c.action, 0);
        h.rdram.write_words(O + 0xEC, {c.contacts});
        h.rdram.write_words(O + 0x134, {c.interaction});
        h.rdram.write_words(O + 0x88, {0x55});
        h.rdram.write_f32(O + 0xB8, c.speed);
        // 9.0 is neither of the two expected pulls, so the routine has to write +0xDC in every
        // row. In the same way, 0x55 at +0x88 shows when the request was left alone.
        h.rdram.write_f32(O + 0xDC, 9.0f);
        // Empties the log so that indexes 0, 1 and 2 below count from the routine's own first
        // call.
        call_log().clear();
        h.call(func_802B2154, {object_pool});
        ASSERT_GE(call_log().size(), 3u);
        EXPECT_EQ(call_log()[0].callee, fn::func_802A2320);
        EXPECT_EQ(call_log()[1].callee, fn::func_802A3E30);
        EXPECT_EQ(call_log()[1].a[0], 0x803303E8u);
        EXPECT_EQ(call_log()[2].callee, fn::func_802A2348);
        EXPECT_EQ(call_log()[2].a[0], static_cast<uint32_t>(-78));
        EXPECT_EQ(h.rdram.f32(O + 0xDC), c.want_pull);
        // This has to be fatal on a mismatch, because the check below reads calls()[0], which an
        // empty list does not have.
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x60064001u);
        }
        EXPECT_EQ(h.rdram.word(O + 0x14C), static_cast<uint32_t>(c.want_action));
        EXPECT_EQ(h.rdram.word(O + 0x88), c.want_request);
        EXPECT_EQ(h.rdram.word(O + 0x134), c.want_interaction);
    }
}

TEST(Group14_153, FollowerTakesItsParentsState) {
    struct Case {
        int32_t action, sub_action, opacity, held;
        uint32_t want_kind;
        int32_t want_9c;
    };
    // The kind at +0x130 comes from the parent's action: 8 for action 1, while action 4 gives
    // 0x800000 with sub-action 3 and 0 with sub-action 11. A held parent, or an opacity below 100,
    // forces +0x9C to -1: 100 still gives 0 and 99 gives -1. The last row shows that being held
    // also overrides action 4, which otherwise leaves +0x9C alone.
    const Case cases[] = {
        {4, 11, 200, 0, 0, 5},        // +0x9C left as it was
        {4, 3, 200, 0, 0x800000, 5},
        {1, 0, 100, 0, 8, 0},
        {1, 0, 99, 0, 8, -1},
        {1, 0, 200, 1, 8, -1},        // the parent is held
        {4, 11, 200, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.action << " " << c.sub_action << " " << c.opacity << " " << c.held);
        Fake<fn::func_8029F0E0> follow;
        Harness h;
        setup(h);
        h.rdram.write_words(parent + 0x14C, {static_cast<uint32_t>(c.action), static_cast<uint32_t>(c.sub_action)});
        h.rdram.write_words(parent + 0x17C, {static_cast<uint32_t>(c.opacity)});
        h.rdram.write_words(parent + 0x124, {static_cast<uint32_t>(c.held)});
        // 5 is neither 0 nor -1, so reading it back means that +0x9C was not written. The 0x77 and
        // 0xFFFF below are likewise values that no row expects.
        h.rdram.write_words(O + 0x9C, {5});
        h.rdram.write_words(O + 0x130, {0x77});
        h.rdram.write_words(O + 0x134, {0xFFFF});
        h.call(func_802B4080, {object_pool});
        ASSERT_EQ(follow.calls().size(), 1u);
        EXPECT_EQ(follow.calls()[0].a[0], O);
        EXPECT_EQ(follow.calls()[0].a[1], parent);
        EXPECT_EQ(h.rdram.word(O + 0x130), c.want_kind);
        EXPECT_EQ(h.rdram.word(O + 0x9C), static_cast<uint32_t>(c.want_9c));
        EXPECT_EQ(h.rdram.word(O + 0x134), 0u);
    }
}

TEST(Group14_153, AnimationThenRest) {
    for (const auto& [ended, want_action] : {std::pair{0u, 5u}, std::pair{1u, 0u}}) {
        // The lambda captures a structured binding, which standard C++ allows from C++20 on. It
        // hands back ended as the result of the animation call: 0 keeps action 5, 1 leads to
        // action 0.
        Fake<fn::func_802A5288> play([&](uint8_t*, velkor_context* c) { returns(c, ended); });
        Harness h;
        setup(h);
        action(h, O, 5, 9);
        h.call(func_802B4BAC, {object_pool});
        ASSERT_EQ(play.calls().size(), 1u);
        EXPECT_EQ(play.calls()[0].a[0], 12u);
        EXPECT_EQ(h.rdram.word(O + 0x14C), want_action) << ended;
    }
}

TEST(Group14_153, ThePlatformHangsItsTwoRidersBelowItAtItsFirstFrame) {
    for (const int32_t timer : {0, 1}) {
        SCOPED_TRACE(timer);
        std::vector<uint32_t> children = {child, child + 0x260};
        // Counts the children handed out so far. The at() in the fake throws on a third spawn, so
        // a surplus child cannot read past the vector.
        size_t next = 0;
        // a child takes its parent's position
        Fake<fn::func_8029EDCC> spawn([&](uint8_t* rdram, velkor_context* c) {
            const uint32_t kid = children.at(next++);
            sw(rdram, kid + 0xA4, lw(rdram, gpr(c, reg::a0) + 0xA4));
            returns(c, kid);
        });
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_802550B0> empty;
        Harness h;
        setup(h);
        action(h, O, 0, timer);
        // The height at +0xA4 equals the rest height at +0x168, so the platform has no way to go
        // back and the children copy exactly 500.0.
        h.rdram.write_f32(O + 0xA4, 500.0f);
        h.rdram.write_f32(O + 0x168, 500.0f);
        h.call(func_802B25AC, {object_pool, {child + 0x260, 0x260}});
        EXPECT_EQ(model.calls().at(0).a[0], 181u);
        EXPECT_EQ(empty.calls().size(), 1u);
        if (timer != 0) {
            EXPECT_TRUE(spawn.calls().empty());
            continue;
        }
        ASSERT_EQ(spawn.calls().size(), 2u);
        // The fourth argument is filled in from the recorded call itself, so only the first three
        // are really compared. The same goes for the second child.
        EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{O, 182, 0x13001634, spawn.calls()[0].a[3]}));
        EXPECT_EQ(spawn.calls()[1].a, (std::array<uint32_t, 4>{O, 183, 0x13002A48, spawn.calls()[1].a[3]}));
        // The drops are 75.0 and 150.0: 500.0 - 75.0 = 425.0 and 500.0 - 150.0 = 350.0. The fake
        // only copies the parent's height, so the lowering is the routine's own work.
        EXPECT_EQ(h.rdram.f32(child + 0xA4), 425.0f);
        EXPECT_EQ(h.rdram.f32(child + 0x260 + 0xA4), 350.0f);
    }
}

TEST(Group14_153, ThePlatformKnowsWhenThePlayerStandsOnIt) {
    for (const bool on : {true, false}) {
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_802550B0> empty;
        Harness h;
        setup(h);
        // A timer other than 0 keeps the call out of the first-frame spawning, for which this test
        // installs no fake.
        action(h, O, 0, 3);
        // In the false case the player stands on another real object instead of on nothing, so the
        // routine must compare the address with its own object; a test for non-zero would not
        // pass.
        h.rdram.write_words(player + 0x214, {on ? O : parent});
        h.rdram.write_f32(O + 0xA4, 480.0f);
        h.rdram.write_f32(O + 0x168, 500.0f);
        h.rdram.write_words(O + 0x110, {7});
        h.call(func_802B25AC, {object_pool});
        // The flag starts as 7, so both 1 and 0 have to be written. With the player on it the
        // platform keeps its 480.0; without, it is back at 500.0 after this single call.
        EXPECT_EQ(h.rdram.word(O + 0x110), on ? 1u : 0u) << on;
        EXPECT_EQ(h.rdram.f32(O + 0xA4), on ? 480.0f : 500.0f) << on;
    }
}

TEST(Group14_153, TheRingSpawnerPlacesItsChildrenAroundACircle) {
    Fake<fn::func_8029EF64> spawn;
    Harness h;
    setup(h);
    // The start angle lives in game memory, not in an argument. The call moves it on by the fourth
    // argument times 256, here to 0x0800 + 0x300 = 0x0B00, so the next ring starts turned.
    put_s16(h, 0x80361280, 0x0800);
    // sines of the angles 0x800 + k x 0x4000; the cosine of each is the sine a quarter turn on
    const float sines[5] = {0.25f, 0.5f, -0.75f, -1.0f, 0.5f};
    // The entries for k = 0 and k = 4 lie a full turn apart and would be equal in a real sine.
    // Here they are 0.25 and 0.5, so z[3] = 50 shows that the last cosine is read at index 0x1080,
    // past the first full turn, and not wrapped to 0x080, which would give 25.
    for (uint32_t k = 0; k < 5; ++k) {
        h.rdram.plant_table<float>(0x80386000 + 4 * ((0x0800 + 0x4000 * k) >> 4), {sines[k]});
    }
    // The radius is passed as raw bits because, in the o32 calling convention, a float that
    // follows an integer argument travels in an integer register. Four children split the full
    // turn of 0x10000 into steps of 0x4000.
    h.args({4, f32_to_bits(100.0f), 10, 3}).call(func_802B2BC8, {{0x80361280, 2}});
    ASSERT_EQ(spawn.calls().size(), 4u);
    // Each x is 100 times the child's own table value and each z is 100 times the following one.
    // Child 2, at angle 0x8800, gets 100 x -0.75 = -75 and 100 x -1.0 = -100.
    const int32_t x[4] = {25, 50, -75, -100}, z[4] = {50, -75, -100, 50};
    for (uint32_t k = 0; k < 4; ++k) {
        const auto& c = spawn.calls()[k];
        // The third argument, 10, is the height step, so the children stand at 10, 20, 30 and 40.
        // Negative coordinates are compared as their unsigned 32-bit patterns.
        EXPECT_EQ(c.a, (std::array<uint32_t, 4>{0, static_cast<uint32_t>(x[k]), 10 * (k + 1), static_cast<uint32_t>(z[k])}))
            << k;
        EXPECT_EQ((c.stack_words<3>()), (std::array<uint32_t, 3>{O, 0, 0x13002AF0})) << k;
    }
    EXPECT_EQ(h.rdram.half(0x80361280), 0x0800u + 3 * 256);
}

TEST(Group14_153, ARingOfNoChildrenEndsInTheBreak) {
    Harness h;
    setup(h);
    // Four children are a quarter turn apart, 0x10000 / 4. A count of 0 has no such step, and the
    // call ends the game instead of returning without a spawn.
    EXPECT_GAME_EXIT(h.args({0, f32_to_bits(100.0f), 10, 3}).call(func_802B2BC8),
                     "Encountered break at original vram 0x[0-9A-F]{8}");
}

TEST(Group14_153, TheChildKeepsItsParentTouchableWhileThePlayerIsInItsList) {
    struct Case {
        const char* name;
        int32_t parent_action;
        uint32_t in_list;
        int32_t want_parent_9c;
        int32_t want_action;
        size_t list_checks;
    };
    // In the last row the list would answer 1, but with the parent in action 19 it is not asked at
    // all. The outcome is then the same as for a player outside the list: -1 at the parent's
    // +0x9C, and the child stays in action 5.
    const Case cases[] = {
        {"player in the list", 4, 1, 0, 2, 1},
        {"player not in it", 4, 0, -1, 5, 1},
        {"parent in action 19", 19, 1, -1, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A05D4> clear;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A1424> in_list([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.in_list); });
        Harness h;
        setup(h);
        action(h, O, 5, 0);
        action(h, parent, c.parent_action, 0);
        // 0x55 is neither 0 nor -1, so both outcomes must be written to the parent. The parent's
        // action, in contrast, has to come through the call unchanged.
        h.rdram.write_words(parent + 0x9C, {0x55});
        h.call(func_802B3C2C, {object_pool});
        EXPECT_EQ(clear.calls().size(), 1u);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 1.0f);
        ASSERT_EQ(in_list.calls().size(), c.list_checks);
        if (c.list_checks != 0) {
            EXPECT_EQ(in_list.calls()[0].a[0], parent);
            EXPECT_EQ(in_list.calls()[0].a[1], player);
        }
        EXPECT_EQ(h.rdram.word(parent + 0x9C), static_cast<uint32_t>(c.want_parent_9c));
        EXPECT_EQ(h.rdram.word(O + 0x14C), static_cast<uint32_t>(c.want_action));
        EXPECT_EQ(h.rdram.word(parent + 0x14C), static_cast<uint32_t>(c.parent_action));
    }
}

TEST(Group14_153, TheStillObjectSoundsAtItsFirstFrameAndRestsAtItsAnimationsEnd) {
    // All four pairs of timer and animation end are tried. The sound depends on the timer alone
    // and the return to action 0 on the animation alone, so in the pair {0, 1} both happen in one
    // call.
    for (const auto& [timer, ended] : {std::pair{0, 0u}, std::pair{0, 1u}, std::pair{4, 1u}, std::pair{4, 0u}}) {
        SCOPED_TRACE(::testing::Message() << timer << " " << ended);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A5288> play([&](uint8_t*, velkor_context* c) { returns(c, ended); });
        Harness h;
        setup(h);
        action(h, O, 2, timer);
        h.rdram.write_f32(O + 0xB8, 9.0f);
        h.call(func_802B4CA4, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xB8), 0.0f);
        ASSERT_EQ(sound.calls().size(), timer == 0 ? 1u : 0u);
        if (timer == 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50080081u);
        }
        EXPECT_EQ(play.calls().at(0).a[0], 6u);
        EXPECT_EQ(h.rdram.word(O + 0x14C), ended != 0 ? 0u : 2u);
    }
}

TEST(Group14_153, TheAttackSpawnsAHitInEachFrameFrom25To35) {
    struct Case {
        int16_t frame;
        bool hits;
        uint32_t parameter;
        uint32_t ended;
    };
    // Frames 24 and 36 lie just outside the window, 25 and 35 on its edges. Of the frames that
    // hit, 35 passes 1 as the first spawn argument and the others pass 0.
    const Case cases[] = {{24, false, 0, 0}, {25, true, 0, 0}, {30, true, 0, 0}, {35, true, 1, 0}, {36, false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_8029EF64> spawn;
        Fake<fn::func_8029FF04> at_end([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.ended); });
        Harness h;
        setup(h);
        action(h, O, 4, 0);
        put_s16(h, O + 0x40, c.frame);
        // The bits of 0x11 must survive: the routine adds 0x20000 to them, giving 0x20011, in
        // frames with and without a hit.
        h.rdram.write_words(O + 0xF4, {0x11});
        h.call(func_802B5104, {object_pool});
        EXPECT_EQ(animation.calls().at(0).a[0], 11u);
        ASSERT_EQ(sound.calls().size(), c.hits ? 1u : 0u);
        ASSERT_EQ(spawn.calls().size(), c.hits ? 1u : 0u);
        if (c.hits) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x60000001u);
            // This is the spawn function the ring spawner uses, where the second to fourth
            // arguments are x, height and z. The hit is therefore placed 400 up and 100 along z,
            // with O as the first word on the stack.
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{c.parameter, 0, 400, 100}));
            EXPECT_EQ((spawn.calls()[0].stack_words<3>()), (std::array<uint32_t, 3>{O, 144, 0x13001984}));
        }
        EXPECT_EQ(h.rdram.word(O + 0x14C), c.ended != 0 ? 0u : 4u);
        EXPECT_EQ(h.rdram.word(O + 0xF4), 0x20011u);
    }
}

TEST(Group14_153, KnockBack) {
    struct Case {
        const char* name;
        int32_t timer, sub_action, landed_before;
        uint32_t floor_contact, at_end, flag_184;
        std::vector<uint32_t> animations;
        int32_t want_sub, want_landings, want_action;
        float want_forward, want_rise;
        int16_t want_flag;
    };
    // forward 5.0, vertical 6.0, action 7 and s16 +0x1B0 = 9 before.
    const Case cases[] = {
        {"thrown", 0, 0, 9, 0, 0, 0, {25}, 1, 0, 7, -400.0f, 100.0f, 1},
        {"bouncing", 5, 1, 1, 1, 0, 0, {25}, 1, 2, 7, 5.0f, 6.0f, 9},
        {"third landing", 5, 1, 2, 1, 0, 0, {25, 26}, 2, 3, 7, 0.0f, 0.0f, 9},
        {"no landing", 5, 1, 2, 0, 0, 0, {25}, 1, 2, 7, 5.0f, 6.0f, 9},
        {"rising", 5, 2, 3, 0, 0, 1, {}, 2, 3, 7, 5.0f, 6.0f, 9},
        {"up, flagged", 5, 2, 3, 0, 1, 1, {}, 2, 3, 3, 5.0f, 6.0f, 0},
        {"up", 5, 2, 3, 0, 1, 0, {}, 2, 3, 0, 5.0f, 6.0f, 0},
    };
    // The rows follow a knock-back through its sub-actions. 0 sets the speeds and clears the
    // landing count, 1 bounces until the third landing stops the object, and 2 waits for the
    // animation's end. There +0x184 picks the next action, 3 when it is 1 and 0 when it is 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_8029FEA4> hold;
        // Stands in for the landing counter: while contact bit 0x01 of the current object is set,
        // it adds 1 to the word whose address is in a0. From 2 that makes 3 and sub-action 2
        // begins; from 1 it makes 2 and the bouncing goes on.
        Fake<fn::func_802B41FC> land([](uint8_t* rdram, velkor_context* ctx) {
            if ((lw(rdram, lw(rdram, current_object) + 0xEC) & 1) != 0) {
                sw(rdram, gpr(ctx, reg::a0), lw(rdram, gpr(ctx, reg::a0)) + 1);
            }
        });
        Fake<fn::func_8029FF04> ended([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.at_end); });
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x14C, {7, static_cast<uint32_t>(c.sub_action), static_cast<uint32_t>(c.timer)});
        h.rdram.write_words(O + 0xF8, {static_cast<uint32_t>(c.landed_before)});
        h.rdram.write_words(O + 0xEC, {c.floor_contact});
        h.rdram.write_words(O + 0x184, {c.flag_184});
        h.rdram.write_words(O + 0x110, {0xF000});  // s16 +0x112 = -0x1000
        h.rdram.write_words(O + 0xC8, {0x1234});
        put_s16(h, O + 0x1B0, 9);
        h.rdram.write_f32(O + 0xB8, 5.0f);
        h.rdram.write_f32(O + 0xB0, 6.0f);
        h.call(func_802B5218, {object_pool});
        ASSERT_EQ(animation.calls().size(), c.animations.size());
        for (size_t i = 0; i < c.animations.size(); ++i) {
            EXPECT_EQ(animation.calls()[i].a[0], c.animations[i]);
        }
        if (c.sub_action == 1) {
            ASSERT_EQ(land.calls().size(), 1u);
            EXPECT_EQ(land.calls()[0].a[0], O + 0xF8);
            EXPECT_EQ(hold.calls().size(), 1u);
        }
        // At timer 0 the object is turned half a turn from the angle at +0x112: -0x1000 + 0x8000 =
        // 0x7000. Later frames must leave the direction as it was.
        EXPECT_EQ(h.rdram.word(O + 0xC8), c.timer == 0 ? 0x7000u : 0x1234u);
        EXPECT_EQ(h.rdram.word(O + 0x150), static_cast<uint32_t>(c.want_sub));
        EXPECT_EQ(h.rdram.word(O + 0xF8), static_cast<uint32_t>(c.want_landings));
        EXPECT_EQ(h.rdram.word(O + 0x14C), static_cast<uint32_t>(c.want_action));
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_forward);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_rise);
        // The 9 planted before the call tells an untouched flag from a written one: it becomes 1
        // at the throw and 0 when the knock-back ends.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(O + 0x1B0)), c.want_flag);
    }
}
