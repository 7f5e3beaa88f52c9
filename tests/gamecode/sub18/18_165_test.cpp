// Object routines 0x8031157C-0x80311EA4.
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

// Runs object routines one at a time on planted memory, with their callees replaced by fakes, then
// checks the fields left behind and the arguments recorded. The first two tests cover a flier that
// starts by distance and then steers toward a leader or toward home. The tests from WaitAndMessage
// to CrashesAtTheEnd follow the state at +0x14C from 0 up to 5, and the last covers how a message
// is chosen, started and ended. Fakes and harness are built inside the case loops, so index 0 of a
// call list is that case's own first call.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

} // namespace

// Of the two variants, 1 is held back by the distance at +0x15C: 2000.0 is still too far and
// 1999.0 starts, while variant 0 starts even at 9000.0. A refusal must leave the call log empty,
// so no callee may run before the distance check.
TEST(Group18_165, FlierStart) {
    struct Case {
        int32_t variant;
        float distance;
        bool starts;
    };
    for (const Case& c : {Case{1, 2000.0f, false}, Case{1, 1999.0f, true}, Case{0, 9000.0f, true}}) {
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_80383CB4> random(f0_is(0.25f));
        Fake<fn::func_80383BB0> random16(returns(0x9876));
        Fake<fn::func_8029F694> show;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x144, c.variant);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80338D18, 77.0f);
        h.call(func_8031157C, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.starts ? 1 : 0);
        if (!c.starts) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            continue;
        }
        ASSERT_EQ(spawn.calls().size(), c.variant ? 6u : 0u);
        if (c.variant) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30690081u);
            EXPECT_EQ(spawn.calls()[5].a, (std::array<uint32_t, 4>{obj, 0x54, 0x13005354, spawn.calls()[5].a[3]}));
            EXPECT_EQ(h.rdram.f32(obj + 0x164), -20.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x16C), 77.0f);
        }
        EXPECT_EQ(s32_at(h, obj + 0xC4), 4000);
        // The 16-bit draw is stored without sign extension: 0x9876 must read back as 39030, not as
        // a negative number.
        EXPECT_EQ(s32_at(h, obj + 0xC8), 0x9876);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), 40.0f);
        EXPECT_EQ(show.calls().size(), 1u);
    }
}

// The variant decides what the flight is measured against. Variant 0 uses the leader at +0x68: 100
// - 40 = 60 up over a distance of 300. Variant 1 uses home: the planted 500 - 40 = 460 up over
// 900. The pitch angle goes to +0xF8 and the pitch call; the heading goes to +0xFC and to both the
// turn and the bank call.
TEST(Group18_165, FlierFlight) {
    struct Case {
        int32_t variant;
        float leader_y;
        bool gone;
    };
    for (const Case& c : {Case{0, 100.0f, false}, Case{1, 100.0f, false}, Case{0, 8000.5f, true}}) {
        Fake<fn::func_802FA1F8> split;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_8029E27C> distance(f0_is(300.0f));
        Fake<fn::func_8037A9A8> angle(returns(0x0444));
        Fake<fn::func_8029E694> toward(returns(0x1234));
        Fake<fn::func_8029E2F8> apart(f0_is(10.0f));
        Fake<fn::func_802A1634> home(f0_is(900.0f));
        Fake<fn::func_802A2748> home_angle(returns(0x4321));
        Fake<fn::func_802FA660> pitch;
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802FA900> bank;
        Fake<fn::func_802A2644> move;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, third);
        word(h, obj + 0x144, c.variant);
        h.rdram.write_f32(obj + 0xF4, 33.0f);
        h.rdram.write_f32(third + 0xA4, c.leader_y);
        h.rdram.write_f32(obj + 0xA4, 40.0f);
        h.rdram.write_f32(0x80338D1C, 500.0f);
        h.rdram.write_f32(0x80338D20, 0.5f);
        h.call(func_803116C0, {whole_obj});
        // 33.0 is what +0xF4 holds on entry, so the split must read it before variant 0 rewrites
        // the field to 25.0.
        EXPECT_EQ(split.calls()[0].f12, 33.0f);
        EXPECT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(remove.calls().size(), c.gone ? 1u : 0u);
        // A leader at 8000.5 gets the flier removed. The move still happens in that call, but the
        // steering is skipped.
        if (c.gone) {
            EXPECT_TRUE(pitch.calls().empty());
            continue;
        }
        if (c.variant == 0) {
            EXPECT_EQ(angle.calls()[0].f12, 300.0f);
            EXPECT_EQ(angle.calls()[0].f14, 60.0f);
            for (const Call& k : {distance.calls().at(0), toward.calls().at(0), apart.calls().at(0)}) {
                EXPECT_EQ(k.a[0], obj);
                EXPECT_EQ(k.a[1], third);
            }
            EXPECT_EQ(s32_at(h, obj + 0xFC), 0x1234);
            EXPECT_EQ(h.rdram.f32(obj + 0xF4), 25.0f);
        } else {
            EXPECT_EQ(angle.calls()[0].f12, 900.0f);
            EXPECT_EQ(angle.calls()[0].f14, 460.0f);
            EXPECT_EQ(s32_at(h, obj + 0xFC), 0x4321);
        }
        EXPECT_EQ(s32_at(h, obj + 0xF8), 0x0444);
        EXPECT_EQ(pitch.calls()[0].a[0], 0x0444u);
        EXPECT_EQ(pitch.calls()[0].a[1], 0x8Cu);
        EXPECT_EQ(turn.calls()[0].a[0], c.variant ? 0x4321u : 0x1234u);
        EXPECT_EQ(bank.calls()[0].a[0], c.variant ? 0x4321u : 0x1234u);
        EXPECT_EQ(turn.calls()[0].a[1], 800u);
        EXPECT_EQ(bank.calls()[0].a[1], 0x3000u);
        EXPECT_EQ(bank.calls()[0].a[2], 600u);
    }
}

TEST(Group18_165, WaitAndMessage) {
    struct Wait {
        int32_t delay, timer;
        float dy;
        uint32_t near;
        int32_t state;
    };
    // Leaving state 0 takes three things at once: a timer above the delay (6 over 5 passes, 6 over
    // 6 doesn't), a height not above the peer's, and a nonzero answer from func_802A48BC. The last
    // three rows break one condition each.
    for (const Wait& w : {Wait{5, 6, 0.0f, 1, 1}, Wait{6, 6, 0.0f, 1, 0}, Wait{5, 6, 0.5f, 1, 0}, Wait{5, 6, -1.0f, 0, 0}}) {
        Fake<fn::func_802A48BC> near(returns(w.near));
        Harness h;
        plant_objects(h);
        word(h, obj + 0xF4, w.delay);
        word(h, obj + 0x154, w.timer);
        h.rdram.write_f32(obj + 0xA4, 100.0f + w.dy);
        h.rdram.write_f32(peer + 0xA4, 100.0f);
        h.call(func_80311954, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), w.state);
    }
    for (uint32_t r : {1u, 2u, 0u}) {
        Fake<fn::func_802F97BC> message(returns(r));
        // The finder answers with one object and then 0, so the second search comes back empty.
        // Because of at(), a third search would throw instead of reading past the vector.
        std::vector<uint32_t> found = {0x80210000, 0};
        size_t n = 0;
        Fake<fn::func_8029F95C> find([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, found.at(n++)); });
        Fake<fn::func_80277F50> seg(returns(0x80700000));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x144, 2);
        word(h, obj + 0x14C, 1);
        // With 2 at +0x144 the routine reads the halfword 24 + 0x0A = 34 bytes past 0x80332CF0.
        // The -9 must reach a0 sign-extended, as 0xFFFFFFF7.
        h.rdram.plant_table<int16_t>(0x80332CF0 + 24 + 0x0A, {-9});
        h.call(func_803119E4, {whole_obj, {0x80210000 + 0x68, 4}});
        EXPECT_EQ(message.calls()[0].a[0], static_cast<uint32_t>(-9));
        if (r == 1) {
            EXPECT_EQ(find.calls()[0].a[0], 0x130053C4u);
            EXPECT_EQ(find.calls()[1].a[0], 0x130053DCu);
            EXPECT_EQ(h.rdram.word(0x80210000 + 0x68), obj);
            EXPECT_EQ(seg.calls()[0].a[0], 0x07023604u);
            EXPECT_EQ(h.rdram.word(obj + 0x100), 0x80700000u);
            EXPECT_EQ(h.rdram.word(obj + 0xFC), 0x80700000u);
            EXPECT_EQ(s32_at(h, obj + 0x14C), 2);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 60.0f);
        } else {
            // An answer of 2 goes back to state 0 with 60 at +0xF4, the delay that func_80311954
            // compares with the timer, so the message is put off. An answer of 0 changes neither
            // field and leaves state 1 for another call.
            EXPECT_EQ(s32_at(h, obj + 0x14C), r == 2 ? 0 : 1);
            EXPECT_EQ(s32_at(h, obj + 0xF4), r == 2 ? 60 : 0);
        }
    }
    for (uint32_t ready : {0u, 1u}) {
        Fake<fn::func_802FCC00> go(returns(ready));
        Fake<fn::func_8029E5EC> turn;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 2);
        h.rdram.write_f32(obj + 0xB8, 3.0f);
        h.call(func_80311B18, {whole_obj});
        EXPECT_EQ(go.calls()[0].a[0], 1u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), ready ? 3 : 2);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), ready ? 20.0f : 3.0f);
        EXPECT_EQ(turn.calls()[0].a[0], 0x4000u);
        EXPECT_EQ(turn.calls()[0].a[1], 2500u);
    }
}

// The height over the peer and the last of the four bytes at +0x104 choose where +0x110 heads.
// With 200 above and step 0x10 it climbs toward 1000 by 30; 99 above, or step 0x23, sends it
// toward -500 by 100. The step also picks the lower speed limit: 70 for 0x10, 60 for 0x23.
TEST(Group18_165, RidesThePath) {
    struct Case {
        uint32_t path;
        float dy;
        uint8_t step;
        uint32_t dust, status;
        uint32_t talk;
        int32_t timer;
        float target, rate, limit;
        int32_t timer_after;
        int16_t done_after;
    };
    // A nonzero answer from func_802A0114 keeps the timer, and +0x1B2 is set once the timer passes
    // 60: 61 sets it, 60 doesn't. A zero answer puts the timer back to 0. The last row shows that
    // this rule still applies when the path has ended.
    const Case cases[] = {
        {0, 200.0f, 0x10, 1, 1, 1, 61, 1000.0f, 30.0f, 70.0f, 61, 1},
        {0, 99.0f, 0x10, 0, 1, 1, 60, -500.0f, 100.0f, 70.0f, 60, 0},
        {0, 200.0f, 0x23, 1, 0, 0, 80, -500.0f, 100.0f, 60.0f, 0, 0},
        {0xFFFFFFFF, 0.0f, 0, 0, 0, 1, 70, 0.0f, 0.0f, 0.0f, 70, 1},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A2C5C> path(returns(c.path));
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802FA544> toward(approach_f32); // +0x110 moves toward its target by the rate
        Fake<fn::func_802FA2BC> clamp(clamp_f32);
        // func_802FA5D0's contract: the speed +0xB8 moves toward f12 by f14.
        Fake<fn::func_802FA5D0> speed([](uint8_t* rdram, velkor_context* ctx) {
            const float target = get_f32(ctx, 12), step = get_f32(ctx, 14);
            float v = lwc1(rdram, obj + 0xB8);
            v = v < target ? (v + step > target ? target : v + step) : (v - step < target ? target : v - step);
            swc1(rdram, obj + 0xB8, v);
            set_gpr(ctx, reg::v0, v == target ? 1 : 0);
        });
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_8029FFA4> on_frame(returns(c.dust));
        Fake<fn::func_8029EFFC> dust;
        Fake<fn::func_802A0114> talk(returns(c.talk));
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xA4, 100.0f + c.dy);
        h.rdram.write_f32(peer + 0xA4, 100.0f);
        h.rdram.write(obj + 0x104, {0, 0, 0, c.step});
        h.rdram.write_f32(obj + 0x110, 10.0f);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x10C, 0x2222);
        h.rdram.write_f32(obj + 0xB8, 2.5f);
        h.rdram.write_f32(0x80338D24, 0.5f);
        h.rdram.write_f32(0x80338D28, 0.75f);
        h.call(func_80311B7C, {whole_obj});
        EXPECT_EQ(path.calls()[0].a[0], 0u);
        EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after);
        EXPECT_EQ(s16_at(h, obj + 0x1B2), c.done_after);
        if (c.path == 0xFFFFFFFF) {
            EXPECT_EQ(s16_at(h, obj + 0x1B0), 1);
            EXPECT_EQ(s32_at(h, obj + 0x14C), 4);
            EXPECT_TRUE(sound.calls().empty());
            continue;
        }
        EXPECT_EQ(sound.calls()[0].a[0], 0x60050001u);
        EXPECT_EQ(toward.calls()[0].a, (std::array<uint32_t, 4>{obj + 0x110, bits(c.target), bits(c.rate), toward.calls()[0].a[3]}));
        EXPECT_EQ(clamp.calls()[0].a[1], bits(c.limit));
        EXPECT_EQ(clamp.calls()[0].a[2], bits(150.0f));
        // The height share takes +0x110 after its step (10 moved by 30 up or 100 down).
        const float moved = c.target > 0.0f ? 40.0f : -90.0f;
        EXPECT_EQ(h.rdram.f32(obj + 0x110), moved);
        float target_speed = 0.5f * (c.dy + moved);
        // Through the three riding rows: 0.5 x (200 + 40) = 120 lies inside the limits, 0.5 x (99
        // - 90) = 4.5 is raised to 70, and 0.5 x (200 - 90) = 55 is raised to 60.
        target_speed = target_speed < c.limit ? c.limit : (target_speed > 150.0f ? 150.0f : target_speed);
        EXPECT_EQ(speed.calls()[0].f12, target_speed);
        EXPECT_EQ(speed.calls()[0].f14, 0.75f);
        // The turn rate comes from the speed after its step: trunc(3.25 x 15) = 48.
        EXPECT_EQ(turn.calls()[0].a[0], 0x2222u);
        // The speed before its step would give trunc(2.5 x 15) = 37, so 48 also fixes the order of
        // the two calls.
        EXPECT_EQ(turn.calls()[0].a[1], 48u);
        // Dust needs a nonzero answer from func_8029FFA4 and a nonzero +0xEC together; the second
        // and third rows lack one each.
        ASSERT_EQ(dust.calls().size(), c.dust && c.status ? 1u : 0u);
        if (!dust.calls().empty()) {
            EXPECT_EQ(dust.calls()[0].a, (std::array<uint32_t, 4>{0, 0, static_cast<uint32_t>(-100), 0}));
            EXPECT_EQ(dust.calls()[0].stack[0], bits(4.0f));
            EXPECT_EQ(dust.calls()[0].stack[2], 150u);
        }
    }
}

// At speed 0 the routine goes to state 5 once func_802FA360 reports the end. While moving, bit
// 0x200 of +0xEC crashes it if the timer is above 5: 6 does, 5 doesn't. 0x1FF has all the lower
// bits set and still must not crash.
TEST(Group18_165, CrashesAtTheEnd) {
    struct Case {
        float speed;
        uint32_t ended, status;
        int32_t timer;
        int32_t state;
        bool crash;
    };
    for (const Case& c : {Case{0.0f, 1, 0, 0, 5, false}, Case{-0.0f, 0, 0, 0, 4, false}, Case{5.0f, 0, 0x200, 6, 4, true},
                          Case{5.0f, 0, 0x200, 5, 4, false}, Case{5.0f, 0, 0x100, 9, 4, false},
                          Case{5.0f, 0, 0x1FF, 9, 4, false}}) { // only the wall bit counts
        Fake<fn::func_802FA360> anim(returns(c.ended));
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8027F9F0> effect;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xB8, c.speed);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x14C, 4);
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        h.call(func_80311DD8, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        ASSERT_EQ(sound.calls().size(), c.crash ? 1u : 0u);
        if (c.crash) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50684081u);
            EXPECT_EQ(effect.calls()[0].a, (std::array<uint32_t, 4>{1, bits(1.0f), bits(2.0f), bits(3.0f)}));
            // The crash zeroes the speed but keeps state 4, so a later call meets the speed 0 case
            // of the first row.
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        }
    }
}

// +0x1AC steers the routine: at 0 it turns back and chooses a message, a positive value is a
// message to start, and -1 means the talk is over. Choosing and starting fall in separate calls.
TEST(Group18_165, TurnsBackAndTalks) {
    struct Case {
        int16_t message, first, second;
        uint32_t facing, near, done;
        int16_t message_after, first_after;
        bool reward;
    };
    // The choice reads +0x1AE and +0x1B2, the flag that func_80311B7C sets during the ride. With
    // +0x1AE clear it is 0x25, with +0x1AE alone 0x38, with both 0x84. Choosing 0x84 clears
    // +0x1AE, while 0x38 keeps it, so when that talk has ended at -1 the reward is given and the
    // flag cleared; a further call then gives nothing.
    const Case cases[] = {
        {0, 0, 0, 0, 1, 0, 0, 0, false},        // still turning back
        {0, 0, 0, 1, 1, 0, 0x25, 0, false},
        {0, 1, 0, 1, 1, 0, 0x38, 1, false},
        {0, 1, 1, 1, 1, 0, 0x84, 0, false},
        {0, 0, 0, 1, 0, 0, 0, 0, false},
        {-1, 1, 0, 0, 0, 0, -1, 0, true},
        {-1, 0, 0, 0, 0, 0, -1, 0, false},
        {0x25, 0, 0, 0, 0, 1, -1, 0, false},
        {0x25, 0, 0, 0, 0, 0, 0x25, 0, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029E5EC> turn(returns(c.facing));
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802BED7C> walk;
        Fake<fn::func_802A48BC> near(returns(c.near));
        Fake<fn::func_802A5588> reward;
        Fake<fn::func_802A4BE4> talk(returns(c.done));
        Harness h;
        plant_objects(h);
        half(h, obj + 0x1AC, c.message);
        half(h, obj + 0x1AE, c.first);
        half(h, obj + 0x1B2, c.second);
        word(h, obj + 0x154, 44);
        h.rdram.write_f32(0x80338D2C, 5.0f);
        h.rdram.write_f32(0x80338D30, 6.0f);
        h.call(func_80311EA4, {whole_obj});
        EXPECT_EQ(s16_at(h, obj + 0x1AC), c.message_after);
        EXPECT_EQ(s16_at(h, obj + 0x1AE), c.first_after);
        ASSERT_EQ(reward.calls().size(), c.reward ? 1u : 0u);
        if (c.reward) {
            EXPECT_EQ(reward.calls()[0].f12, 5.0f);
            EXPECT_EQ(reward.calls()[0].f14, 6.0f);
            EXPECT_EQ(reward.calls()[0].a[2], bits(-6774.0f));
            EXPECT_EQ(reward.calls()[0].a[3], bits(200.0f));
        }
        if (c.message == 0) {
            EXPECT_EQ(turn.calls()[0].a[1], 200u);
            if (!c.facing) {
                EXPECT_EQ(walk.calls()[0].a[0], 1u);
                EXPECT_EQ(h.rdram.f32(obj + 0xB8), 4.0f);
            } else {
                EXPECT_EQ(anim.calls()[0].a[0], 3u);
            }
        }
        ASSERT_EQ(talk.calls().size(), c.message > 0 ? 1u : 0u); // only a set message is started
        if (c.message > 0) {
            EXPECT_EQ(talk.calls()[0].a, (std::array<uint32_t, 4>{2, 1, 0xA2, 0x25}));
            // The planted 44 makes the reset visible: the timer returns to 0 when the talk reports
            // its end and is left alone until then.
            EXPECT_EQ(s32_at(h, obj + 0x154), c.done ? 0 : 44);
        }
    }
}
