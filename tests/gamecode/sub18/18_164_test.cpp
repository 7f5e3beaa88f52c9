// Object routines 0x8030FCF4-0x8031111C.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"
#include "state_fakes.h"

#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// The ranges given to a call name the memory the routine may change. Naming the whole object lets
// the tests check chosen fields, while a write to another planted object, such as the leader in a
// test that lists only this range, still counts as a failure.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
constexpr gvda::testing::Range whole_leader{third, 0x260};

} // namespace

// The follower at index 2 reads its leader through +0x68. A run of -1 ends the placing even though
// picked is 9; a run of 0 ends it when picked equals the follower's own index. Otherwise the
// follower is blended toward its slot and stays in state 10.
TEST(Group18_164, FormationPlace) {
    struct Case {
        int32_t run, picked, index;
        bool ends;
        float sway = 0.25f, leader_x = 1000.0f;
    };
    // The last: 0.088 · 400 + 295.8 - 360 left to right is -29.0 (0xC1E80000); x - 360 first gives
    // 0xC1E80006.
    for (const Case& c : {Case{-1, 9, 2, true}, Case{0, 2, 2, true}, Case{0, 3, 2, false}, Case{0, 3, 2, false, 0.088f, 295.8f}}) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, third);
        word(h, obj + 0x144, c.index);
        word(h, third + 0x104, c.run);
        word(h, third + 0x100, c.picked);
        h.rdram.write_f32(third + 0x108, c.sway);
        h.rdram.write_f32(third + 0xA0, c.leader_x);
        h.rdram.write_f32(third + 0x10C, 50.0f);
        h.rdram.write_f32(third + 0x110, 0.5f);
        floats(h, obj + 0x164, {100.0f, 200.0f, 300.0f});
        word(h, obj + 0xD4, 5000);
        word(h, obj + 0x14C, 10);
        h.call(func_8030FCF4, {whole_obj});
        if (c.ends) {
            EXPECT_EQ(s32_at(h, obj + 0x14C), 11);
            // With these inputs the heading is 5000 - 0.25 x 16384 = 904, so the leader's sway is
            // turned into an angle when the placing ends.
            EXPECT_EQ(s32_at(h, obj + 0xC8), trunc_w(5000.0f - 0.25f * 16384.0f));
            continue;
        }
        // Slots lie 180 apart in x by index. For the plain case t = 0.25 x 400 + 1000 - 2 x 180 =
        // 740, and the blend factor 0.5 moves x from 100 to 420. The grouping of the terms must
        // stay as written, since the comparison is exact.
        const float t = c.sway * 400.0f + c.leader_x - static_cast<float>(c.index) * 180.0f;
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), (t - 100.0f) * 0.5f + 100.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 200.0f + 0.5f * 300.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), (50.0f - 300.0f) * 0.5f + 300.0f);
        EXPECT_EQ(s32_at(h, obj + 0x14C), 10);
    }
}

// The follower acts on the leader's fields as well as its own, so both objects are listed as
// writable. The hop rows need picked to equal index 2: the last row has the landing status 1 but
// picked 3, and nothing in it changes. A run of 1 sends the follower to state 5 instead.
TEST(Group18_164, FormationHop) {
    struct Case {
        int32_t leader_mode, run, picked;
        uint32_t status;
        float gravity, vy;
        int32_t state;
        // A landing gives the turn back by setting the leader's picked to 0; the other rows with
        // run 0 leave it as it was.
        int32_t picked_after;
        bool lands, hops;
        // The landing row raises gravity from -16 to -15. In flight, -1 becomes -20 once +0xB0 is
        // 0, but stays -1 while +0xB0 is still 0.5.
        float gravity_after;
    };
    // index 2
    const Case cases[] = {
        {0, 1, 0, 0, 0.0f, 0.0f, 5, 2, false, false, 0.0f},
        {2, 0, 2, 1, -16.0f, 0.0f, 10, 0, true, false, -15.0f},
        {2, 0, 2, 2, -15.0f, 0.0f, 10, 2, false, true, -15.0f},
        {2, 0, 2, 0, -1.0f, 0.0f, 10, 2, false, false, -20.0f},
        {2, 0, 2, 0, -1.0f, 0.5f, 10, 2, false, false, -1.0f},
        {2, 0, 3, 1, -16.0f, 0.0f, 10, 3, false, false, -16.0f},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8030ECA8> land;
        // The fake returns 0.5 whatever it is given, so the routine's use of the call is seen from
        // its argument, which must be the signed sway -0.5.
        Fake<fn::func_802A3634> abs_fake(f0_is(0.5f));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, third);
        word(h, obj + 0x144, 2);
        word(h, obj + 0x14C, 10);
        word(h, third + 0xF8, c.leader_mode);
        word(h, third + 0x104, c.run);
        word(h, third + 0x100, c.picked);
        h.rdram.write_f32(third + 0x108, -0.5f);
        // The parent's +0x1AC is a word its own states and its children's read whole.
        word(h, third + 0x1AC, 0x7E5A5A5A);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        h.rdram.write_f32(obj + 0xE4, c.gravity);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(obj + 0xB8, 3.0f);
        h.call(func_8030FE38, {whole_obj, whole_leader});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(s32_at(h, third + 0x100), c.run == 1 ? 2 : c.picked_after);
        // The row that reaches state 5 must store 2 as a full word. A narrower store would leave
        // part of 0x7E5A5A5A behind and fail here.
        EXPECT_EQ(s32_at(h, third + 0x1AC), c.state == 5 ? 2 : 0x7E5A5A5A);
        EXPECT_EQ(land.calls().size(), c.lands ? 1u : 0u);
        if (c.lands) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        }
        if (c.hops) {
            EXPECT_EQ(abs_fake.calls()[0].f12, -0.5f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 15.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 100.0f);
            EXPECT_EQ(h.rdram.word(obj + 0xEC), 0u);
        }
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), c.gravity_after);
    }
}

TEST(Group18_164, MeasuresAndBeats) {
    {
        Fake<fn::func_8029E27C> distance(f0_is(1234.0f));
        // The result is kept as a halfword: 0xFFFFF000 is stored as 0xF000, which reads back as
        // -0x1000.
        Fake<fn::func_802FA4C4> pitch(returns(0xFFFFF000));
        Harness h;
        plant_objects(h);
        // This value does not fit in 16 bits. Only its low half, 0x2345, reaches +0x1B2, so the
        // copy must cut and not clamp.
        word(h, obj + 0x160, 0x12345);
        h.call(func_803101DC, {whole_obj});
        EXPECT_EQ(distance.calls()[0].a[0], peer);
        EXPECT_EQ(distance.calls()[0].a[1], obj);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), 1234.0f);
        EXPECT_EQ(pitch.calls()[0].f12, 250.0f);
        EXPECT_EQ(pitch.calls()[0].a[1], 0u);
        EXPECT_EQ(s16_at(h, obj + 0x1B0), -0x1000);
        EXPECT_EQ(s16_at(h, obj + 0x1B2), 0x2345);
        EXPECT_EQ(s16_at(h, obj + 0x1AE), -60);
    }
    // The word at +0x178 chooses which callee is asked, and hit is what either one answers. With 6
    // or 5 the routine returns 0; with 0 it returns 1 even when there is no hit. A hit plays the
    // sound with 5 and 0 but not with 6, and only the row with 5 moves +0x40 from 3 to 9.
    struct Case {
        int32_t sub;
        uint32_t hit;
        uint32_t v0;
        bool sound;
        int16_t frame;
    };
    for (const Case& c : {Case{6, 1, 0, false, 3}, Case{5, 1, 0, true, 9}, Case{5, 0, 0, false, 3}, Case{0, 1, 1, true, 3}, Case{0, 0, 1, false, 3}}) {
        Fake<fn::func_802FA3DC> anim(returns(c.hit));
        Fake<fn::func_802A0008> frame(returns(c.hit));
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x178, c.sub);
        half(h, obj + 0x40, 3);
        h.sets({reg::v0}).call(func_80310258, {whole_obj});
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        EXPECT_EQ(s16_at(h, obj + 0x40), c.frame);
        if (c.sub == 6) {
            EXPECT_EQ(anim.calls()[0].a[0], 5u);
        } else if (c.sub == 5) {
            EXPECT_EQ(anim.calls()[0].a[0], 0u);
        } else {
            EXPECT_EQ(frame.calls()[0].a[0], 9u);
        }
    }
}

TEST(Group18_164, ClimbAndGlide) {
    // The sign of the count at +0x1AE selects the phase: below 1 climbs, above 0 glides. A climb
    // counts up by one on a beat, so -5 becomes -4, and at 0 it draws a glide count if the pitch
    // is above -100. A glide counts down while +0x178 is 4, so 3 becomes 2.
    struct Case {
        int16_t count, pitch;
        uint32_t beat;
        int32_t sub;
        uint32_t frame;
        int16_t count_after;
        bool glides;
    };
    const Case cases[] = {
        {0, -99, 1, 0, 0, 75, false},   // level enough: a random climb
        {0, -100, 1, 0, 0, 0, false},
        {-5, 0, 1, 0, 0, -4, false},
        {-5, 0, 0, 0, 0, -5, false},
        {3, -401, 0, 0, 0, 0, false},   // dived past -400: back to climbing
        {3, -400, 0, 0, 1, 3, true},    // gliding on animation 0
        {3, 0, 0, 4, 0, 2, true},
        {1, 0, 0, 4, 0, -75, true},     // glide over: a random climb count, negated
    };
    for (const Case& c : cases) {
        // One callee serves both phases with different arguments: a climb turns toward the wanted
        // pitch at +0x1B0 by 600, a glide toward a fixed 400 by only 10.
        Fake<fn::func_802FA660> pitch;
        Fake<fn::func_80310258> beat(returns(c.beat));
        Fake<fn::func_802FA964> range(returns(75));
        Fake<fn::func_802A0008> frame(returns(c.frame));
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802FA6D4> level;
        Harness h;
        plant_objects(h);
        half(h, obj + 0x1AE, c.count);
        half(h, obj + 0x1B0, c.pitch);
        word(h, obj + 0x178, c.sub);
        h.call(func_80310318, {whole_obj});
        EXPECT_EQ(s16_at(h, obj + 0x1AE), c.count_after) << c.count << " " << c.pitch;
        ASSERT_EQ(pitch.calls().size(), c.count < 1 || c.glides ? 1u : 0u); // a climb does not also glide
        if (c.count < 1) {
            EXPECT_EQ(pitch.calls()[0].a[0], static_cast<uint32_t>(static_cast<int32_t>(c.pitch)));
            EXPECT_EQ(pitch.calls()[0].a[1], 600u);
        } else if (c.glides) {
            EXPECT_EQ(pitch.calls()[0].a[0], 400u);
            EXPECT_EQ(pitch.calls()[0].a[1], 10u);
        }
        // The glide row with 0 at +0x178 has to wait for the frame check before the animation is
        // changed, and its count stays at 3 meanwhile.
        EXPECT_EQ(anim.calls().size(), c.frame ? 1u : 0u);
        // A new climb or glide count is drawn as 60 plus up to 60 more.
        EXPECT_EQ(range.calls().size(), c.count_after == 75 || c.count_after == -75 ? 1u : 0u);
        for (const Call& r : range.calls()) {
            EXPECT_EQ(r.a[0], 60u);
            EXPECT_EQ(r.a[1], 60u);
        }
        EXPECT_EQ(level.calls()[0].a[0], 0u);
        EXPECT_EQ(level.calls()[0].a[1], 1000u);
    }
}

// Up to a distance of 2000 the next point is random: 5 mod 3 gives point 2. Beyond that it is the
// point nearest to the player in x and z, with point 0 kept when no other is strictly nearer and
// within the limit.
TEST(Group18_164, PicksTheNextPoint) {
    struct Case {
        float distance;
        uint32_t random;
        std::array<float, 2> player;
        uint32_t k;
    };
    // Player (300, 0) shows that the two differences are not added: 300 + 0 for point 0 and 100 +
    // 200 for point 1 would tie and leave point 0, yet point 1 has to win.
    for (const Case& c : {Case{2000.0f, 5, {0, 0}, 2}, Case{2000.5f, 5, {10.0f, 10.0f}, 0}, Case{2000.5f, 5, {190.0f, 210.0f}, 1},
                          Case{2000.5f, 5, {300.0f, 0.0f}, 1},
                          Case{2000.5f, 5, {200.0f, -500.0f}, 2}, // decided by z: nearest in x alone is point 1
                          Case{2000.5f, 5, {9000.0f, 9000.0f}, 0},
                          Case{2000.5f, 5, {200.0f, 0.0f}, 0},       // 200 from points 0 and 1: the first stays
                          Case{2000.5f, 5, {200.0f, 1200.0f}, 0}}) { // point 1 at the limit 1000: not nearer
        Fake<fn::func_80383BB0> random(returns(c.random));
        Fake<fn::func_802A3674> abs_fake([](uint8_t*, velkor_context* ctx) {
            const int32_t v = gpr_s(ctx, reg::a0);
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(v < 0 ? -v : v));
        });
        Fake<fn::func_802A1634> home(f0_is(500.0f));
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        floats(h, peer + 0xA0, {c.player[0], 0.0f, c.player[1]});
        // Three points of 12 bytes each, as x, height and z, which is why the checks below step by
        // 12 x k.
        h.rdram.plant_table<float>(0x80332CCC, {0.0f, 10.0f, 0.0f, 200.0f, 20.0f, 200.0f, 500.0f, 30.0f, -500.0f});
        h.rdram.write_f32(0x80338CDC, 1000.0f);
        // The object starts at point 2, and the index is overwritten by the pick, so the old one
        // must be used for the rise.
        half(h, obj + 0x1AC, 2);
        h.call(func_8031054C, {whole_obj});
        EXPECT_EQ(s16_at(h, obj + 0x1AC), static_cast<int16_t>(c.k));
        // The rise is 400 for each step between the old and new index. From point 2 to point 0 it
        // is 800, so the target height is 10 + 800 = 810; picking point 2 again adds nothing.
        const float rise = static_cast<float>((c.k > 2 ? c.k - 2 : 2 - c.k) * 400);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), rise);
        EXPECT_EQ(h.rdram.f32(obj + 0x164), h.rdram.f32(0x80332CCC + 12 * c.k));
        EXPECT_EQ(h.rdram.f32(obj + 0x168), h.rdram.f32(0x80332CCC + 12 * c.k + 4) + rise);
        EXPECT_EQ(h.rdram.f32(obj + 0x16C), h.rdram.f32(0x80332CCC + 12 * c.k + 8));
        // This is half of the 500.0 that the fake func_802A1634 returns. FliesToThePoint shows
        // +0xFC being used up in flight and the rise at +0xF8 then taken off the target height
        // again.
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), 250.0f);
        EXPECT_EQ(random.calls().size(), c.distance <= 2000.0f ? 1u : 0u);
    }
}

TEST(Group18_164, Circles) {
    // A pick needs +0xF0 set. Then either the timer has reached the wait, or it is above 60 with a
    // distance above 2000. Both limits are exclusive, so 60 and 2000.0 do not pick, and with +0xF0
    // at 0 even timer 99 and distance 5000 keep circling.
    struct Case {
        int32_t ready, timer, wait;
        float distance;
        bool picks;
    };
    for (const Case& c : {Case{1, 61, 999, 2000.5f, true}, Case{1, 60, 999, 2000.5f, false}, Case{1, 5, 5, 0.0f, true}, Case{0, 99, 5, 5000.0f, false},
                          Case{1, 4, 5, 0.0f, false}, Case{1, 61, 999, 2000.0f, false}}) {
        Fake<fn::func_8031054C> pick;
        Fake<fn::func_802FA964> range(returns(444));
        // The correction d is 0x4000 less this result, here 0x3000. That is why the Side rows that
        // return 0x4000 leave the aim where it was.
        Fake<fn::func_8037A9A8> angle(returns(0x1000));
        Fake<fn::func_80310318> climb;
        Fake<fn::func_802A11A8> diff(angle_diff);
        Fake<fn::func_802FA25C> clamp(clamp_s16);
        Fake<fn::func_802FA158> turn;
        Fake<fn::func_802FA544> speed;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xF0, c.ready);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x110, c.wait);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(obj + 0xF4, 500.0f);
        word(h, obj + 0xC8, 0x2000);
        half(h, obj + 0x1B2, 0x1000);
        h.rdram.write_f32(obj + 0x100, 60.0f);
        h.rdram.write_f32(0x80338CE4, 0.25f);
        h.rdram.write_f32(0x80338CE0, 0.75f);
        h.float_args(300.0f, 40.0f).call(func_80310774, {whole_obj});
        EXPECT_EQ(pick.calls().size(), c.picks ? 1u : 0u);
        // A pick draws a new wait, goes to state 1 and returns before any steering, so the climb
        // must not run in the same call.
        if (c.picks) {
            EXPECT_EQ(s32_at(h, obj + 0x110), 444);
            EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
            EXPECT_TRUE(climb.calls().empty());
            continue;
        }
        EXPECT_EQ(angle.calls()[0].f12, 300.0f);
        // The second argument is how far the object is outside the circle: distance 500 less the
        // radius 300 passed in.
        EXPECT_EQ(angle.calls()[0].f14, 200.0f);
        // heading 0x2000 ahead of 0x1B2 0x1000: d = 0x3000 added
        EXPECT_EQ(s16_at(h, obj + 0x1B2), 0x4000);
        EXPECT_EQ(climb.calls().size(), 1u);
        // turn rate 0.25 x 60 x 0x2000 = 122880 -> s16 0xE000 -> clamped to 400
        EXPECT_EQ(turn.calls()[0].a[0], 0x4000u);
        EXPECT_EQ(turn.calls()[0].a[1], 400u);
        // The last entry compares a[3] with itself, so that register is left unchecked. The speed
        // moves toward the 40.0 passed in, by 2.0 because the present speed of 60 is above 50.
        EXPECT_EQ(speed.calls()[0].a, (std::array<uint32_t, 4>{obj + 0x100, bits(40.0f), bits(2.0f), speed.calls()[0].a[3]}));
    }
    // The heading behind +0x1B2 negates the correction; the turn rate in [400, 700] is kept; the
    // speed step is the game's slow rate up to a speed of 50.0.
    struct Side {
        int32_t heading;
        int16_t aim;
        uint32_t arctangent;
        float speed;
        int16_t aim_after;
        uint32_t rate;
        float step;
        float factor = 0.25f;
    };
    // The last: 0.721 x 14.646323 x 50 left to right is 528.0 (0x44040000); the speed times the
    // difference first gives 527.99994 (0x4403FFFF).
    for (const Side& c : {Side{0x0800, 0x1000, 0x1000, 60.0f, -0x2000, 700, 2.0f},   // d = -0x3000
                          Side{0x2000, 0x2000 - 50, 0x4000, 40.0f, 0x2000 - 50, 500, 0.75f}, // 0.25 x 40 x 50
                          Side{0x2000, 0x2000 - 50, 0x4000, 50.0f, 0x2000 - 50, 625, 0.75f}, // not above 50
                          Side{0x2000, 0x2000 - 50, 0x4000, 50.5f, 0x2000 - 50, 631, 2.0f},
                          Side{0x2000, 0x2000 - 50, 0x4000, 14.646323204040527f, 0x2000 - 50, 528, 0.75f, 0.721f},
                          // The side is the sign of the s16 heading difference: 0 is ahead, 0x8100 is behind.
                          Side{0x2000, 0x2000, 0x1000, 0.2f, 0x5000, 614, 0.75f},     // 0.05 x 0x3000
                          Side{0x9000, 0x0F00, 0x1000, 0.2f, -0x2100, 700, 0.75f}}) { // 0.05 x 0x4F00
        Fake<fn::func_8031054C> pick;
        Fake<fn::func_8037A9A8> angle(returns(c.arctangent));
        Fake<fn::func_80310318> climb;
        Fake<fn::func_802A11A8> diff(angle_diff);
        Fake<fn::func_802FA25C> clamp(clamp_s16);
        Fake<fn::func_802FA158> turn;
        Fake<fn::func_802FA544> speed;
        Harness h;
        plant_objects(h);
        // With +0xF0 at 0 no pick can happen, so these rows all reach the steering.
        word(h, obj + 0xF0, 0);
        h.rdram.write_f32(obj + 0xF4, 500.0f);
        word(h, obj + 0xC8, c.heading);
        half(h, obj + 0x1B2, c.aim);
        h.rdram.write_f32(obj + 0x100, c.speed);
        h.rdram.write_f32(0x80338CE4, c.factor);
        h.rdram.write_f32(0x80338CE0, 0.75f);
        h.float_args(300.0f, 40.0f).call(func_80310774, {whole_obj});
        EXPECT_EQ(s16_at(h, obj + 0x1B2), c.aim_after) << c.heading;
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(static_cast<int16_t>(turn.calls()[0].a[0]), c.aim_after);
        EXPECT_EQ(turn.calls()[0].a[1], c.rate) << c.speed;
        EXPECT_EQ(speed.calls()[0].a[2], bits(c.step)) << c.speed;
    }
}

// Closer than 1800 the flight ends in state 0 before any steering. Otherwise the speed is taken
// from the distance left at +0xFC, and when that runs out the target height drops by +0xF8: 5 - 5
// = 0 brings 100 down to 60. A value already at 0 must not drop the height again, or it would sink
// on every call.
TEST(Group18_164, FliesToThePoint) {
    struct Case {
        float distance, left, speed;
        int32_t state;
        float left_after, height_after;
        bool flies;
    };
    for (const Case& c : {Case{1799.0f, 5.0f, 1.0f, 0, 5.0f, 100.0f, false}, Case{1800.0f, 5.0f, 1.0f, 7, 4.0f, 100.0f, true},
                          Case{1800.0f, 5.0f, 5.0f, 7, 0.0f, 60.0f, true}, Case{1800.0f, 0.0f, 5.0f, 7, 0.0f, 100.0f, true}}) {
        Fake<fn::func_80310318> climb;
        Fake<fn::func_802FA158> turn;
        Fake<fn::func_802FA544> speed;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 7);
        h.rdram.write_f32(obj + 0xF4, c.distance);
        h.rdram.write_f32(obj + 0xFC, c.left);
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.rdram.write_f32(obj + 0xF8, 40.0f);
        h.rdram.write_f32(obj + 0x168, 100.0f);
        half(h, obj + 0x1B2, -5);
        h.float_args(20.0f).call(func_8031097C, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.left_after);
        EXPECT_EQ(h.rdram.f32(obj + 0x168), c.height_after);
        EXPECT_EQ(climb.calls().size(), c.flies ? 1u : 0u);
        if (c.flies) {
            // The halfword is sign-extended on its way to the turn, so -5 arrives as 0xFFFFFFFB
            // and not as 0xFFFB.
            EXPECT_EQ(turn.calls()[0].a[0], static_cast<uint32_t>(-5));
            EXPECT_EQ(turn.calls()[0].a[1], 400u);
            EXPECT_EQ(speed.calls()[0].a, (std::array<uint32_t, 4>{obj + 0x100, bits(20.0f), bits(0.05f), speed.calls()[0].a[3]}));
        }
    }
}

TEST(Group18_164, ApproachAndSwoop) {
    for (float d : {999.0f, 1000.0f}) {
        // The stored 500 makes the routine measure again, and the fresh distance decides: 999 goes
        // to state 3 and clears bit 8 of +0x8C, while 1000 stays in state 2. The circling step
        // runs in either case.
        Fake<fn::func_803101DC> measure([d](uint8_t* rdram, velkor_context*) { swc1(rdram, obj + 0xF4, d); });
        Fake<fn::func_80310774> circle;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xF4, 500.0f);
        word(h, obj + 0x8C, 0xF);
        word(h, obj + 0x14C, 2);
        h.call(func_80310A7C, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), d < 1000.0f ? 3 : 2);
        EXPECT_EQ(h.rdram.word(obj + 0x8C), d < 1000.0f ? 0x7u : 0xFu);
        EXPECT_EQ(circle.calls()[0].f12, 300.0f);
        EXPECT_EQ(circle.calls()[0].f14, 40.0f);
    }
    {
        // Already 1000 away: not measured again.
        Fake<fn::func_803101DC> measure;
        Fake<fn::func_80310774> circle;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xF4, 1000.0f);
        word(h, obj + 0x14C, 2);
        h.call(func_80310A7C, {whole_obj});
        EXPECT_TRUE(measure.calls().empty());
        EXPECT_EQ(s32_at(h, obj + 0x14C), 2);
        EXPECT_EQ(circle.calls().size(), 1u);
    }
    // All the conditions must hold together: the beat, the level check, a distance above 800, a
    // facing within 0x800 of +0x160 and a pitch below 0x400. The first row passes just inside the
    // last two limits, and each later row breaks a single condition.
    struct Swoop {
        uint32_t beat, level;
        float distance;
        int32_t facing;
        int16_t pitch;
        bool swoops;
    };
    for (const Swoop& s : {Swoop{1, 1, 801.0f, 0x7FF, 0x3FF, true}, Swoop{1, 1, 800.0f, 0, 0, false}, Swoop{1, 1, 900.0f, 0x800, 0, false},
                           Swoop{1, 1, 900.0f, 0, 0x400, false}, Swoop{0, 1, 900.0f, 0, 0, false}, Swoop{1, 0, 900.0f, 0, 0, false}}) {
        // The distance and pitch come from the measuring callee, so the routine has to call it
        // before it tests them.
        Fake<fn::func_803101DC> measure([&s](uint8_t* rdram, velkor_context*) {
            swc1(rdram, obj + 0xF4, s.distance);
            sh(rdram, obj + 0x1B0, static_cast<uint16_t>(s.pitch));
        });
        Fake<fn::func_80310258> beat(returns(s.beat));
        Fake<fn::func_8029FFA4> level(returns(s.level));
        Fake<fn::func_802A11A8> diff(angle_diff);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_80310774> circle;
        Fake<fn::func_802FA748> yaw;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x160, 0x1000 + s.facing);
        word(h, obj + 0xD4, 0x1000);
        word(h, obj + 0x14C, 3);
        h.call(func_80310B2C, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), s.swoops ? 4 : 3);
        if (s.swoops) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x503F4081u);
            // The facing at +0xD4 is copied into the heading when the swoop starts, while bit 8 of
            // +0x8C, which the approach cleared, is set again.
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x1000);
            EXPECT_EQ(h.rdram.word(obj + 0x8C) & 8, 8u);
            EXPECT_EQ(anim.calls()[0].a[0], 3u);
        }
        EXPECT_EQ(circle.calls()[0].f12, 1000.0f);
        EXPECT_EQ(yaw.calls()[0].a[0], static_cast<uint32_t>(0x1000 + s.facing)); // toward +0x160
        EXPECT_EQ(yaw.calls()[0].a[1], 1000u);
        const auto order = callee_order(); // the circling step, then the turn
        ASSERT_GE(order.size(), 2u);
        // The order is read from the end because the calls before these two differ between rows: a
        // swoop adds a sound and an animation.
        EXPECT_EQ(order[order.size() - 2], fn::func_80310774);
        EXPECT_EQ(order.back(), fn::func_802FA748);
    }
}

TEST(Group18_164, TheSwoop) {
    // With 2 at +0x178 the object waits for the animation to end, then goes to state 0 if it
    // carries something and to state 2 if not. With 0 it is diving. There a height above the
    // player below 160 sets counted, and a grab needs a height between 50 and 90, a distance under
    // 200, an allowed action and a yes from func_8024CA68.
    struct Case {
        int32_t sub;
        uint32_t ended;
        int32_t carrying, counted;
        float dy, distance;
        uint32_t action;
        uint32_t grab;
        int32_t state, carrying_after, counted_after;
    };
    // The action word is tested in two ways. Either bit of 0x48000 stops the grab, and so does the
    // exact value 0x0C000203, which has neither bit set. The grab rows with counted at 0 show that
    // counting and grabbing can happen in one call.
    const Case cases[] = {
        {2, 1, 0, 0, 0.0f, 0.0f, 0, 0, 2, 0, 0},
        {2, 1, 1, 0, 0.0f, 0.0f, 0, 0, 0, 1, 0},
        {2, 0, 1, 0, 0.0f, 0.0f, 0, 0, 4, 1, 0},
        {0, 0, 0, 0, 70.0f, 199.0f, 0, 1, 4, 1, 1},
        {0, 0, 0, 0, 70.0f, 200.0f, 0, 1, 4, 0, 1},
        {0, 0, 0, 1, 90.0f, 10.0f, 0, 1, 4, 0, 1},
        {0, 0, 0, 1, 70.0f, 10.0f, 0x0C000203, 1, 4, 0, 1},
        {0, 0, 0, 1, 70.0f, 10.0f, 0x00008000, 1, 4, 0, 1},
        {0, 0, 0, 1, 70.0f, 10.0f, 0x00000001, 0, 4, 0, 1},
        {0, 0, 0, 1, 70.0f, 10.0f, 0x00040000, 1, 4, 0, 1},
        {0, 0, 0, 1, 70.0f, 10.0f, 0x00000001, 1, 4, 1, 1},  // bits outside 0x48000 do not stop the grab
        {0, 0, 0, 0, 170.0f, 10.0f, 0, 1, 4, 0, 0},
        {0, 0, 0, 0, 160.0f, 10.0f, 0, 1, 4, 0, 0},
        {0, 0, 0, 1, 50.0f, 10.0f, 0, 1, 4, 0, 1},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802FA544> speed;
        Fake<fn::func_802A0008> frame(returns(0));
        Fake<fn::func_802FA3DC> anim(returns(c.ended));
        Fake<fn::func_8029F4B4> select;
        Fake<fn::func_802FA4C4> pitch(returns(0x0200));
        Fake<fn::func_8024CA68> grab(returns(c.grab));
        Fake<fn::func_802FA660> turn_pitch;
        Fake<fn::func_802FA6D4> turn_c4;
        Fake<fn::func_802FA158> turn_yaw;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x178, c.sub);
        // This is the word that lets Circles pick a new point, so a successful grab also changes
        // what the circling does afterwards.
        word(h, obj + 0xF0, c.carrying);
        word(h, obj + 0x150, c.counted);
        word(h, obj + 0x14C, 4);
        // The 9 is a marker: only an ended animation while carrying resets the wait to 0, and the
        // other rows must leave it alone.
        word(h, obj + 0x110, 9);
        h.rdram.write_f32(obj + 0xA4, 100.0f + c.dy);
        h.rdram.write_f32(peer + 0xA4, 100.0f);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        word(h, 0x8033B17C, static_cast<int32_t>(c.action));
        word(h, obj + 0x160, 0x1234);
        word(h, obj + 0xC4, 0x0567);
        h.call(func_80310C3C, {whole_obj});
        EXPECT_EQ(speed.calls()[0].a[1], bits(60.0f));
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(s32_at(h, obj + 0xF0), c.carrying_after);
        EXPECT_EQ(s32_at(h, obj + 0x150), c.counted_after);
        EXPECT_EQ(s32_at(h, obj + 0x110), c.sub == 2 && c.ended && c.carrying ? 0 : 9);
        if (c.sub == 0) {
            // The value of counted on entry decides. A dive that is counted during this call still
            // takes the measured pitch 0x0200, and only a later call switches to -0x3000.
            EXPECT_EQ(s16_at(h, obj + 0x1B0), c.counted == 0 ? 0x0200 : -0x3000);
        }
        // The dive aims with an offset of 0.0, where the measuring routine in MeasuresAndBeats
        // passes 250.0.
        if (!pitch.calls().empty()) {
            EXPECT_EQ(pitch.calls()[0].f12, 0.0f);
            EXPECT_EQ(pitch.calls()[0].a[1], 0u);
        }
        // The expected angle is read back after the call, so the turn must use the value just
        // stored at +0x1B0 and not the one from before.
        EXPECT_EQ(turn_pitch.calls()[0].a[0], static_cast<uint32_t>(s16_at(h, obj + 0x1B0)));
        EXPECT_EQ(turn_pitch.calls()[0].a[1], 600u);
        EXPECT_EQ(turn_c4.calls()[0].a[0], 0x0567u);
        EXPECT_EQ(turn_c4.calls()[0].a[1], 600u);
        EXPECT_EQ(turn_yaw.calls()[0].a[0], static_cast<uint32_t>(s16_at(h, obj + 0x1B2)));
        EXPECT_EQ(turn_yaw.calls()[0].a[1], 600u);
    }
    // Animation 3 runs to its end: the rise's animation is not chosen beside it, even rising high.
    Fake<fn::func_802FA544> speed;
    Fake<fn::func_802FA3DC> anim(returns(0));
    Fake<fn::func_8029F4B4> select;
    Fake<fn::func_802FA4C4> pitch(returns(0x0200));
    Fake<fn::func_8024CA68> grab(returns(0));
    Fake<fn::func_802FA660> turn_pitch;
    Fake<fn::func_802FA6D4> turn_c4;
    Fake<fn::func_802FA158> turn_yaw;
    Harness h;
    plant_objects(h);
    word(h, obj + 0x178, 3);
    word(h, obj + 0x14C, 4);
    h.rdram.write_f32(obj + 0xB0, 5.0f);
    h.rdram.write_f32(obj + 0xA4, 400.0f);
    h.rdram.write_f32(peer + 0xA4, 100.0f);
    h.call(func_80310C3C, {whole_obj});
    ASSERT_EQ(anim.calls().size(), 1u);
    // The argument is not the present value of +0x178: with 3 there it is 4, just as 6 gave 5 and
    // 5 gave 0 in MeasuresAndBeats.
    EXPECT_EQ(anim.calls()[0].a[0], 4u);
    EXPECT_TRUE(select.calls().empty());
}

TEST(Group18_164, RightsAndLevels) {
    for (uint32_t ended : {0u, 1u}) {
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802FA6D4> p;
        Fake<fn::func_802FA748> y;
        Fake<fn::func_802FA7BC> r;
        Fake<fn::func_8029FF04> end(returns(ended));
        Fake<fn::func_802F9770> nose(returns(0x300));
        // Dividing by 100 instead of taking a root makes the source of the result plain. The
        // velocity (3, 0, 4) gives 9 + 16 = 25, and +0x100 must hold the callee's 0.25, not a 5.0
        // worked out elsewhere.
        Fake<fn::func_80323A50> sqrt_fake([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, get_f32(ctx, 12) / 100.0f); });
        Harness h;
        plant_objects(h);
        word(h, obj + 0xC8, 0x1000);
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        floats(h, obj + 0xB0, {3.0f, 0.0f, 4.0f});
        h.call(func_80310F04, {whole_obj});
        // Pitch and roll straighten toward 0, the yaw turns to face backward, each by 800.
        EXPECT_EQ(p.calls()[0].a[0], 0u);
        EXPECT_EQ(p.calls()[0].a[1], 800u);
        EXPECT_EQ(r.calls()[0].a[0], 0u);
        EXPECT_EQ(r.calls()[0].a[1], 800u);
        EXPECT_EQ(y.calls()[0].a[1], 800u);
        // Facing backward is half a turn from the heading: 0x1000 + 0x8000 = 0x9000.
        EXPECT_EQ(y.calls()[0].a[0], 0x9000u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), ended ? 7 : 0);
        if (ended) {
            // The angle from func_802F9770 is stored with its sign reversed, and only once the
            // animation has ended. The target is then set to the object's own position raised by
            // 500, so height 2 becomes 502.
            EXPECT_EQ(s32_at(h, obj + 0xC4), -0x300);
            EXPECT_EQ(sqrt_fake.calls()[0].f12, 25.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x100), 0.25f);
            EXPECT_EQ(h.rdram.f32(obj + 0x164), 1.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x168), 502.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x16C), 3.0f);
        }
    }
    struct Level {
        uint32_t facing, gap;
        bool climbs;
    };
    // The climb needs both the facing turn to report that it has arrived and a gap of 0. If either
    // is missing the object stays in state 7.
    for (const Level& l : {Level{1, 0, true}, Level{1, 5, false}, Level{0, 0, false}}) {
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_802FA544> speed;
        // Unlike the other fakes here, this one really turns the field, because a later callee
        // reads the result. From 0x0456 (1110) toward -0x0321 (-801) a step of 1000 leaves 110, so
        // the order of the two turns can be seen.
        Fake<fn::func_802FA660> p{turn_field(0xC4)};
        Fake<fn::func_802FA6D4> c4;
        Fake<fn::func_802FA158> yaw;
        Fake<fn::func_802FA748> d4(returns(l.facing));
        Fake<fn::func_802A11A8> diff(returns(l.gap));
        Fake<fn::func_802A05D4> solid;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 7);
        half(h, obj + 0x1B2, -0x1234);
        word(h, obj + 0xC4, 0x0456);
        half(h, obj + 0x1B0, -0x0321);
        word(h, obj + 0xC8, 0x0789);
        h.rdram.write_f32(0x80338CE8, 900.0f);
        h.call(func_80311018, {whole_obj});
        ASSERT_EQ(p.calls().size(), 1u);
        EXPECT_EQ(p.calls()[0].a[0], sext(-0x0321)); // the pitch word toward +0x1B0 by 1000
        EXPECT_EQ(p.calls()[0].a[1], 1000u);
        ASSERT_EQ(d4.calls().size(), 1u);
        EXPECT_EQ(d4.calls()[0].a[0], 0x0789u); // the facing toward +0xC8 by 1000
        EXPECT_EQ(d4.calls()[0].a[1], 1000u);
        ASSERT_EQ(c4.calls().size(), 1u);
        // +0xD0 turns toward +0xC4 as the first turn left it: 0x0456 less 1000.
        EXPECT_EQ(c4.calls()[0].a[0], 0x006Eu);
        EXPECT_EQ(c4.calls()[0].a[1], 1000u);
        // The gap is only checked here for rows whose facing turn has arrived, and it is measured
        // against the already turned 0x006E.
        if (l.facing) {
            ASSERT_EQ(diff.calls().size(), 1u);
            EXPECT_EQ(diff.calls()[0].a[1], 0x006Eu);
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), l.climbs ? 5 : 7);
        ASSERT_EQ(yaw.calls().size(), 1u);
        EXPECT_EQ(yaw.calls()[0].a[0], sext(-0x1234)); // the yaw turns toward +0x1B2 by 600
        EXPECT_EQ(yaw.calls()[0].a[1], 600u);
        if (l.climbs) {
            EXPECT_EQ(h.rdram.f32(obj + 0x168), 900.0f);
            // A negative count means a climb in ClimbAndGlide, which works up toward 0 by one for
            // each beat.
            EXPECT_EQ(s16_at(h, obj + 0x1AE), -100);
            EXPECT_EQ(solid.calls().size(), 1u);
        }
    }
}

TEST(Group18_164, CirclesThenLeaves) {
    // Up to timer 299 the object circles. From 300 on, variant 0 takes the point saved at +0x104
    // as its target and goes to state 2, while variant 1 leaves for good: it flies off while its
    // height is at most 500 and is removed above that, staying in state 6.
    struct Case {
        int32_t timer, variant;
        float y;
        bool circles, flies, gone;
        int32_t state;
    };
    for (const Case& c : {Case{299, 0, 0.0f, true, false, false, 6}, Case{300, 0, 0.0f, false, false, false, 2},
                          Case{300, 1, 500.0f, false, true, false, 6}, Case{300, 1, 500.5f, false, false, true, 6}}) {
        Fake<fn::func_80310774> circle;
        Fake<fn::func_8031097C> fly;
        Fake<fn::func_802A0568> remove;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x144, c.variant);
        word(h, obj + 0x14C, 6);
        floats(h, obj + 0x104, {7.0f, 8.0f, 9.0f});
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(0x80338CEC, 3000.0f);
        h.rdram.write_f32(0x80338CF0, 500.0f);
        h.call(func_8031111C, {whole_obj});
        EXPECT_EQ(circle.calls().size(), c.circles ? 1u : 0u);
        if (c.circles) {
            EXPECT_EQ(circle.calls()[0].f12, 300.0f);
            EXPECT_EQ(circle.calls()[0].f14, 20.0f);
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        if (c.state == 2) {
            EXPECT_EQ(h.rdram.f32(obj + 0x164), 7.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x168), 8.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x16C), 9.0f);
        }
        if (c.variant == 1) {
            EXPECT_EQ(h.rdram.f32(obj + 0x164), -2000.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x16C), -1000.0f);
            // The distance is overwritten with 3000 because func_8031097C ends its flight in state
            // 0 below 1800, as FliesToThePoint shows. A small distance left here would stop the
            // departure.
            EXPECT_EQ(h.rdram.f32(obj + 0xF4), 3000.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x168), 3000.0f);
        }
        ASSERT_EQ(fly.calls().size(), c.flies ? 1u : 0u);
        if (c.flies) {
            EXPECT_EQ(fly.calls()[0].f12, 20.0f);
        }
        EXPECT_EQ(remove.calls().size(), c.gone ? 1u : 0u);
    }
}
