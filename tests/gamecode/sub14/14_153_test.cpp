// Sliding, carried and ring-spawning object routines.
#include "object_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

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
        h.rdram.write_f32(O + 0xDC, 9.0f);
        call_log().clear();
        h.call(func_802B2154, {object_pool});
        ASSERT_GE(call_log().size(), 3u);
        EXPECT_EQ(call_log()[0].callee, fn::func_802A2320);
        EXPECT_EQ(call_log()[1].callee, fn::func_802A3E30);
        EXPECT_EQ(call_log()[1].a[0], 0x803303E8u);
        EXPECT_EQ(call_log()[2].callee, fn::func_802A2348);
        EXPECT_EQ(call_log()[2].a[0], static_cast<uint32_t>(-78));
        EXPECT_EQ(h.rdram.f32(O + 0xDC), c.want_pull);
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
    Fake<fn::func_802A5288> play;
    Harness h;
    setup(h);
    h.call(func_802B4BAC, {object_pool});
    ASSERT_EQ(play.calls().size(), 1u);
    EXPECT_EQ(play.calls()[0].a[0], 12u);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_8029FEA4> hold;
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
        EXPECT_EQ(h.rdram.word(O + 0xC8), c.timer == 0 ? 0x7000u : 0x1234u);
        EXPECT_EQ(h.rdram.word(O + 0x150), static_cast<uint32_t>(c.want_sub));
        EXPECT_EQ(h.rdram.word(O + 0xF8), static_cast<uint32_t>(c.want_landings));
        EXPECT_EQ(h.rdram.word(O + 0x14C), static_cast<uint32_t>(c.want_action));
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_forward);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.want_rise);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(O + 0x1B0)), c.want_flag);
    }
}
