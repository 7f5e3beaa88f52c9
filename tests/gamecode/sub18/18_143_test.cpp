// Patrolling object that spawns and launches a carried object.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Tests an object that appears when the other object is near, then hovers after it while it makes,
// carries and releases another object. The word at +0x14C goes from 0 to 1 on appearing, and
// within state 1 the word at +0x150 runs through 0 for making, 1 for waiting and 2 for releasing,
// then back to 0. These steps share the wait at +0xFC and the carried object at +0x6C. Most tests
// call one step directly, and the last one checks how state 1 strings them together.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
constexpr uint32_t made = 0x80209000;

// func_802FA2BC / func_802FA25C contracts: clamp the f32 or s16 at a0 into [a1, a2].
} // namespace

// Appearing takes a distance strictly below 2000. It makes the child, clears bit 0x10 of the
// halfword at +2, so 0x11 becomes 0x01, and enters state 1; at 2000 nothing changes.
TEST(Group18_143, AppearsNear) {
    for (float d : {1999.0f, 2000.0f}) {
        Fake<fn::func_8029EFFC> child;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x15C, d);
        half(h, obj + 2, 0x0011);
        h.call(func_803029B8, {whole_obj});
        const bool near = d < 2000.0f;
        ASSERT_EQ(child.calls().size(), near ? 1u : 0u);
        if (near) {
            EXPECT_EQ(child.calls()[0].a, (std::array<uint32_t, 4>{1, 0, 0, 0}));
            EXPECT_EQ(child.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{bits(2.0f), obj, 142, 0x13004988}));
        }
        EXPECT_EQ(h.rdram.half(obj + 2), near ? 0x01u : 0x11u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), near ? 1 : 0);
    }
}

// Two thresholds keep the hover from switching direction on every small change. At 152 and rising
// it goes on up, since 152 is below 153, while the same height when falling would still be above
// 147 and go on down. A vertical speed of 0 counts as rising.
TEST(Group18_143, Hover) {
    struct Case {
        float y, vy;
        float target, step;
        float other_y = 100.0f, above = 50.0f;
    };
    // other at 100, H = 50: target 153 rising, 147 falling. The last: 10.84 + 499.25 + 3 left to
    // right is 513.08997 (0x440045C2), the y itself; H + 3 first gives 513.09003 (0x440045C3).
    for (const Case& c : {Case{152.0f, 0.0f, 4.0f, 0.5f}, Case{153.0f, 0.0f, -4.0f, 0.75f}, Case{146.0f, -1.0f, 4.0f, 0.5f},
                          Case{147.0f, -1.0f, -4.0f, 0.75f}, Case{513.0899658203125f, 0.0f, -4.0f, 0.75f, 10.84f, 499.25f}}) {
        Fake<fn::func_802FA618> vertical;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(peer + 0xA4, c.other_y);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(0x80338AF0, 0.5f);
        h.rdram.write_f32(0x80338AF4, 0.75f);
        h.float_args(c.above).call(func_80302A54);
        ASSERT_EQ(vertical.calls().size(), 1u);
        EXPECT_EQ(vertical.calls()[0].f12, c.target) << c.y;
        EXPECT_EQ(vertical.calls()[0].f14, c.step);
    }
}

// The forward speed follows the distance: 400 x 0.05 = 20. At distance 0 it is held up at half the
// planted speed, 10. At 2000 the product of 100 is cut to 25, well under the clamp's own limit of
// 40, and the last row ends at 8 although 50 x 0.05 is 2.5.
TEST(Group18_143, FollowMovement) {
    struct Case {
        float distance, speed;
        int32_t pause;
        float speed_after;
        uint32_t rate;
        bool yaw;
    };
    // factor 0.05, least 0.5 x 20 = 10
    for (const Case& c : {Case{400.0f, 20.0f, 0, 20.0f, 800, true}, Case{2000.0f, 20.0f, 3, 25.0f, 1000, false}, Case{0.0f, 20.0f, 0, 10.0f, 200, true},
                          Case{50.0f, 4.0f, 0, 8.0f, 200, true}}) {
        Fake<fn::func_802FA2BC> clamp(clamp_f32);
        Fake<fn::func_80302A54> hover;
        Fake<fn::func_802FA748> yaw;
        Fake<fn::func_802FA25C> clamp_rate(clamp_s16);
        Fake<fn::func_8029E5EC> turn;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x8033B1C4, c.speed);
        h.rdram.write_f32(0x80338AF8, 0.5f);
        h.rdram.write_f32(0x80338AFC, 0.05f);
        // While this pause runs the yaw is left alone, but the heading still turns. It goes down
        // by one a call and stays at 0 once there.
        word(h, obj + 0x100, c.pause);
        word(h, obj + 0x160, 0x2000);
        h.call(func_80302B20, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed_after) << c.distance;
        EXPECT_EQ(clamp.calls()[0].a[2], bits(40.0f));
        EXPECT_EQ(hover.calls()[0].f12, 300.0f);
        ASSERT_EQ(yaw.calls().size(), c.yaw ? 1u : 0u);
        if (c.yaw) { // toward the other object by 1536
            EXPECT_EQ(yaw.calls()[0].a[0], 0x2000u);
            EXPECT_EQ(yaw.calls()[0].a[1], 1536u);
        }
        EXPECT_EQ(s32_at(h, obj + 0x100), c.pause ? c.pause - 1 : 0);
        // The turn rate is clamped into 200 to 4000; the two nearest distances end at the lower
        // bound.
        EXPECT_EQ(clamp_rate.calls()[0].a[1], 200u);
        EXPECT_EQ(clamp_rate.calls()[0].a[2], 4000u);
        EXPECT_EQ(turn.calls()[0].a[0], 0x2000u);
        EXPECT_EQ(turn.calls()[0].a[1], c.rate);
    }
}

// Making needs a wait of 0, a count below 3, a distance below 800 and a facing within 0x4000 of
// the other object, each limit itself being refused. If the spawn returns 0, the count, the step
// and the wait stay as they were.
TEST(Group18_143, MakesAndTakes) {
    struct Case {
        int32_t wait, count;
        float distance;
        int32_t facing;
        uint32_t given;
        bool made;
    };
    for (const Case& c : {Case{0, 2, 799.0f, 0x3FFF, made, true}, Case{0, 3, 100.0f, 0, made, false}, Case{0, 1, 800.0f, 0, made, false},
                          Case{0, 1, 100.0f, 0x4000, made, false}, Case{4, 0, 100.0f, 0, made, false}, Case{0, 0, 100.0f, 0, 0, false}}) {
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802A11A8> diff(angle_diff);
        Fake<fn::func_8029EDCC> spawn(returns(c.given));
        Fake<fn::func_8029F59C> table;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xFC, c.wait);
        word(h, obj + 0xF4, c.count);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        // Both angles are offset by 0x1000, so the result must come from their difference and not
        // from +0xD4 alone.
        word(h, obj + 0xD4, 0x1000 + c.facing);
        word(h, obj + 0x160, 0x1000);
        h.call(func_80302C84, {whole_obj, {made + 0x14C, 4}});
        EXPECT_EQ(anim.calls()[0].a[0], 1u);
        EXPECT_EQ(s32_at(h, obj + 0xFC), c.wait ? c.wait - 1 : (c.made ? 30 : 0));
        EXPECT_EQ(s32_at(h, obj + 0x150), c.made ? 1 : 0);
        EXPECT_EQ(s32_at(h, obj + 0xF4), c.count + (c.made ? 1 : 0));
        EXPECT_EQ(h.rdram.word(obj + 0x6C), c.made ? made : 0u);
        if (c.made) {
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{obj, 85, 0x130049C8, spawn.calls()[0].a[3]}));
            EXPECT_EQ(s32_at(h, made + 0x14C), 1);
            EXPECT_EQ(table.calls()[0].a, (std::array<uint32_t, 4>{made, 0x050157E4, 0, table.calls()[0].a[3]}));
        }
    }
}

// There are two ways to release: beyond 900 the facing does not matter, so 0x7000 passes, and
// under 500 the facing must be within 0x2000. Between them, as at 500 with a facing of 0, it keeps
// waiting. A running wait blocks both.
TEST(Group18_143, WaitsThenReleases) {
    struct Case {
        int32_t wait;
        float distance;
        int32_t facing;
        bool releases;
    };
    // reach 1000: release beyond 900
    for (const Case& c : {Case{0, 900.5f, 0x7000, true}, Case{0, 900.0f, 0x7000, false}, Case{0, 499.0f, 0x1FFF, true}, Case{0, 499.0f, 0x2000, false},
                          Case{0, 500.0f, 0, false}, Case{2, 2000.0f, 0, false}}) {
        Fake<fn::func_802FA32C> anim;
        Fake<fn::func_802A11A8> diff(angle_diff);
        Harness h;
        plant_objects(h);
        word(h, obj + 0xFC, c.wait);
        word(h, obj + 0x150, 1);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(obj + 0x19C, 1000.0f);
        word(h, obj + 0xD4, c.facing);
        word(h, obj + 0x160, 0);
        h.call(func_80302DB0, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 3u);
        EXPECT_EQ(s32_at(h, obj + 0x150), c.releases ? 2 : 1) << c.distance << " " << c.facing;
        // +0x100 is the pause that the follow movement counts down, so the yaw is held for the 20
        // calls after a release begins.
        EXPECT_EQ(s32_at(h, obj + 0x100), c.releases ? 20 : 0);
    }
    for (auto [frame, ended] : {std::pair<uint32_t, uint32_t>{1, 0}, {0, 1}, {1, 1}}) {
        // The frame callee and the end callee are answered separately: the first lets the carried
        // object go with a sound, and the second returns to step 0 with a new wait. The row with
        // both set shows that they can happen in one call.
        Fake<fn::func_802FA39C> anim(returns(frame));
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029FF04> end(returns(ended));
        Fake<fn::func_802FA964> range(returns(150));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x150, 2);
        word(h, obj + 0x6C, made);
        h.call(func_80302E84, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 2u);
        EXPECT_EQ(anim.calls()[0].a[1], 2u);
        EXPECT_EQ(sound.calls().size(), frame);
        EXPECT_EQ(h.rdram.word(obj + 0x6C), frame ? 0u : made);
        EXPECT_EQ(s32_at(h, obj + 0x150), ended ? 0 : 2);
        EXPECT_EQ(s32_at(h, obj + 0xFC), ended ? 150 : 0);
        if (ended) {
            EXPECT_EQ(range.calls()[0].a[0], 100u);
            EXPECT_EQ(range.calls()[0].a[1], 100u);
        }
    }
}

TEST(Group18_143, StateOne) {
    // Value 3 has no step of its own, so just the common work before and after the steps runs.
    for (int32_t sub : {0, 1, 2, 3}) {
        for (uint32_t hit : {0u, 1u}) {
            Fake<fn::func_802CA190> sound;
            Fake<fn::func_802A2320> status;
            Fake<fn::func_80302B20> move;
            Fake<fn::func_802A3268> mirror(returns(0x4444));
            Fake<fn::func_802FAD34> countdown;
            Fake<fn::func_80302C84> s0;
            Fake<fn::func_80302DB0> s1;
            Fake<fn::func_80302E84> s2;
            Fake<fn::func_802A2348> physics;
            Fake<fn::func_802FB938> check(returns(hit));
            Harness h;
            plant_objects(h);
            word(h, obj + 0x150, sub);
            word(h, obj + 0x14C, 1);
            word(h, obj + 0xEC, 0x200);
            word(h, obj + 0x6C, made);
            h.call(func_80302F04, {whole_obj});
            EXPECT_EQ(sound.calls()[0].a[0], 0x60028001u);
            // The mirrored heading has to be stored after the movement call, which turns the
            // heading itself.
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x4444);
            EXPECT_EQ(countdown.calls()[0].a, (std::array<uint32_t, 4>{obj + 0xF8, 20, 40, 4}));
            EXPECT_EQ(s0.calls().size(), sub == 0 ? 1u : 0u);
            EXPECT_EQ(s1.calls().size(), sub == 1 ? 1u : 0u);
            EXPECT_EQ(s2.calls().size(), sub == 2 ? 1u : 0u);
            EXPECT_EQ(physics.calls()[0].a[0], 78u);
            EXPECT_EQ(check.calls()[0].a[0], 0x8033296Cu);
            EXPECT_EQ(check.calls()[0].a[1], 1u);
            // A hit makes the object forget what it carries, whichever step it is in.
            EXPECT_EQ(h.rdram.word(obj + 0x6C), hit ? 0u : made);
            std::vector<uint32_t> order = {fn::func_802CA190, fn::func_802A2320, fn::func_80302B20, fn::func_802A3268,
                                           fn::func_802FAD34};
            if (sub <= 2) order.push_back(sub == 0 ? fn::func_80302C84 : sub == 1 ? fn::func_80302DB0 : fn::func_80302E84);
            order.insert(order.end(), {fn::func_802A2348, fn::func_802FB938});
            EXPECT_EQ(callee_order(), order) << sub;
        }
    }
    // Without the wall bit the heading stays and no mirror is asked for.
    Fake<fn::func_802CA190> sound;
    Fake<fn::func_802A2320> status;
    Fake<fn::func_80302B20> move;
    Fake<fn::func_802A3268> mirror(returns(0x4444));
    Fake<fn::func_802FAD34> countdown;
    Fake<fn::func_80302C84> s0;
    Fake<fn::func_802A2348> physics;
    Fake<fn::func_802FB938> check(returns(0));
    Harness h;
    plant_objects(h);
    word(h, obj + 0x14C, 1);
    // Has all bits set except 0x200, so a test of a wrong or wider mask would show up as a changed
    // heading.
    word(h, obj + 0xEC, static_cast<int32_t>(0xFFFFFDFFu));
    word(h, obj + 0xC8, 0x1234);
    h.call(func_80302F04, {whole_obj});
    EXPECT_TRUE(mirror.calls().empty());
    EXPECT_EQ(s32_at(h, obj + 0xC8), 0x1234);
}
