// Object that claims a free partner, hops and returns.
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

// Object record as start and length; calls that also write to a partner name that word separately.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
// Base addresses of the three candidates, used as well for the partner in the later tests.
constexpr uint32_t c1 = 0x80210000, c2 = 0x80211000, c3 = 0x80212000;

// Three chained candidates at distances 150, 250 and 350; bounds 400 (first pass) and 300 (second).
void plant_candidates(Harness& h, std::array<int32_t, 3> taken = {0, 0, 0}) {
    // The search starts from the address stored here and follows +0x68 until it reads 0.
    word(h, 0x80361474, c1);
    const uint32_t cs[] = {c1, c2, c3};
    for (int i = 0; i < 3; ++i) {
        word(h, cs[i] + 0x68, i < 2 ? static_cast<int32_t>(cs[i + 1]) : 0);
        // 0 means free. Both -1, set by a claim, and 30, set by a release, keep a candidate out of
        // the search.
        word(h, cs[i] + 0xF4, taken[i]);
        h.rdram.write_f32(cs[i] + 0x15C, 150.0f + 100.0f * static_cast<float>(i));
    }
    h.rdram.write_f32(0x80338B34, 400.0f);
    h.rdram.write_f32(0x80338B38, 300.0f);
}

} // namespace

// func_80304274 makes two passes. The first counts the free candidates above the lower bound and
// below 400, and a random value picks an index in that count. The second walks again with the
// tighter bound 300 and returns the candidate at that index, or 0 if it runs out. With 0.99 x 3
// the index is 2, but only c1 and c2 lie below 300, so the result is 0.
TEST(Group18_146, CandidateSearch) {
    struct Case {
        float low;
        std::array<int32_t, 3> taken;
        float random;
        uint32_t picked;
        bool drawn;
    };
    const Case cases[] = {
        {100.0f, {0, 0, 0}, 0.0f, c1, true},      // three pass the first bound; index 0
        {100.0f, {0, 0, 0}, 0.5f, c2, true},      // index 1
        {100.0f, {0, 0, 0}, 0.99f, 0, true},      // index 2: the second pass has only two
        {100.0f, {-1, 30, 0}, 0.99f, 0, true},    // one free candidate (c3) fails the second bound
        {200.0f, {0, 0, 0}, 0.0f, c2, true},      // above the lower bound only c2 and c3
        {150.0f, {0, 0, 0}, 0.0f, c2, true},      // the lower bound is strict
        {400.0f, {0, 0, 0}, 0.0f, 0, false},      // none: no random value drawn
    };
    for (const Case& c : cases) {
        Fake<fn::func_80383CB4> random(f0_is(c.random));
        Harness h;
        plant_candidates(h, c.taken);
        h.float_args(c.low).sets({reg::v0}).call(func_80304274);
        EXPECT_EQ(h.v0(), c.picked) << c.low << " " << c.random;
        // A count of zero returns before the random call, so an empty search does not advance the
        // random sequence.
        EXPECT_EQ(random.calls().size(), c.drawn ? 1u : 0u);
    }
}

// func_803044DC starts the cycle from state 0. It goes either to 1, which rises through 2, and
// sometimes 4, to the wait in 3, or to 7, a high hop that also ends in 3. From there 5 is the jump
// and 6 the way down, and releasing the partner leads back to 0.
TEST(Group18_146, ClaimsAPartner) {
    struct Case {
        int32_t parameter;
        float player_speed, distance;
        uint32_t partner;
        // Fake random answer; only a negative value refuses the high hop.
        int32_t side;
        // Lower bound passed to the search: 200 for parameter 1, otherwise 100 while the speed is
        // below 8 and 500 from 8 upward.
        float low;
        int32_t state;
        uint32_t effect;
        bool drawn;
    };
    const Case cases[] = {
        {1, 0.0f, 0.0f, c1, 1, 200.0f, 1, 10, false},
        {0, 7.9f, 400.0f, c1, 1, 100.0f, 7, 20, true},
        {0, 7.9f, 400.0f, c1, -1, 100.0f, 1, 10, true},
        {0, 7.9f, 500.5f, c1, 1, 100.0f, 1, 10, false},
        {0, 7.9f, 500.0f, c1, 1, 100.0f, 7, 20, true},  // at 500: not beyond
        {0, 7.9f, 400.0f, c1, 0, 100.0f, 7, 20, true},  // a random side of 0 is not negative
        {0, 8.0f, 0.0f, c1, 1, 500.0f, 1, 10, false},
        {0, 8.0f, 0.0f, 0, 1, 500.0f, 0, 0, false},
    };
    // State 7 needs parameter 0, a speed below 8, a distance of at most 500 and a side that is not
    // negative. The side is drawn only once the first three hold, so the row at 500.5 expects no
    // draw.
    for (const Case& c : cases) {
        Fake<fn::func_80304274> search(returns(c.partner));
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_80383D1C> side(returns(static_cast<uint32_t>(c.side)));
        Fake<fn::func_80304474> effect;
        Fake<fn::func_8029F694> show;
        Fake<fn::func_802A05D4> solid;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x144, c.parameter);
        h.rdram.write_f32(0x8033B1C4, c.player_speed);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        word(h, obj + 0xD0, 0x777);
        h.rdram.write_f32(obj + 0xE4, 7.0f); // replaced on both paths
        floats(h, c1 + 0xA0, {1.0f, 2.0f, 3.0f});
        word(h, c1 + 0x160, 0x3456);
        // The partner's +0xF4 is the one word written outside the object itself.
        h.call(func_803044DC, {whole_obj, {c1 + 0xF4, 4}});
        EXPECT_EQ(search.calls()[0].f12, c.low);
        // The search result is stored even when it is 0, and the call then stops with the state
        // still 0.
        EXPECT_EQ(h.rdram.word(obj + 0xF4), c.partner);
        EXPECT_EQ(side.calls().size(), c.drawn ? 1u : 0u);
        if (c.partner == 0) {
            EXPECT_TRUE(sound.calls().empty());
            EXPECT_EQ(s32_at(h, obj + 0x14C), 0);
            continue;
        }
        EXPECT_EQ(sound.calls()[0].a[0], 0x90678081u);
        // Marks the partner as taken, so a later search passes over it.
        EXPECT_EQ(s32_at(h, c1 + 0xF4), -1);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 2.0f);
        // The partner's height is kept as a base; the rise and the high hop both come to rest 50
        // above it.
        EXPECT_EQ(h.rdram.f32(obj + 0xE8), 2.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), 3.0f);
        EXPECT_EQ(s32_at(h, obj + 0xD0), 0);
        // The heading comes from the partner's +0x160, and the tilt at +0xD0 is cleared from
        // 0x777.
        EXPECT_EQ(s32_at(h, obj + 0xC8), 0x3456);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        // The rise starts slowly at 3 with nothing at +0xE4, while the high hop starts at 50 with
        // -4 to bring it down again.
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.state == 1 ? 3.0f : 50.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), c.state == 1 ? 0.0f : -4.0f);
        EXPECT_EQ(effect.calls()[0].a[0], 0u);
        EXPECT_EQ(effect.calls()[0].a[1], c.effect);
        EXPECT_EQ(show.calls().size(), 1u);
        EXPECT_EQ(solid.calls().size(), 1u);
    }
}

// Two steps in turn. func_80304710 stops the object at height 49 or more and moves on when the
// animation has ended as well. func_803047AC then waits for its own animation and chooses between
// state 4, with a made object, and state 3.
TEST(Group18_146, RisesAndMaybeMakesAnObject) {
    struct Rise {
        float height;
        uint32_t ended;
        int32_t state;
        bool rests;
    };
    // Resting and moving on are separate: at 60 with the animation still running the object rests
    // but stays in state 1, and at 48.9 an ended animation changes nothing.
    for (const Rise& r : {Rise{49.0f, 1, 2, true}, Rise{48.9f, 1, 1, false}, Rise{60.0f, 0, 1, true}}) {
        Fake<fn::func_802FA360> anim(returns(r.ended));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 1);
        h.rdram.write_f32(obj + 0xF8, r.height);
        h.rdram.write_f32(obj + 0xE8, 100.0f);
        h.rdram.write_f32(obj + 0xA4, 7.0f);
        h.rdram.write_f32(obj + 0xB0, 3.0f);
        h.call(func_80304710, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 1u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), r.state);
        // The resting height is the base 100 plus 50, whatever height was reached.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), r.rests ? 150.0f : 7.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), r.rests ? 0.0f : 3.0f);
    }
    struct Make {
        uint32_t ended;
        int32_t parameter, facing;
        uint32_t made;
        int32_t state;
    };
    // The other object's angle +0x160 is 0x1000.
    for (const Make& m : {Make{0, 1, 0x1000, 0x80213000, 2}, Make{1, 1, 0x4FFF, 0x80213000, 4},
                          Make{1, 1, 0x5000, 0x80213000, 3}, Make{1, 1, -0x2FFF, 0x80213000, 4},
                          Make{1, 1, -0x3000, 0x80213000, 3}, Make{1, 0, 0x1000, 0x80213000, 3}, Make{1, 1, 0x1000, 0, 3}}) {
        Fake<fn::func_802FA360> anim(returns(m.ended));
        Fake<fn::func_802A11A8> diff([](uint8_t*, velkor_context* ctx) {
            // The 16-bit cast wraps the difference to the shorter way round, and the absolute
            // value below treats both sides alike.
            int32_t d = static_cast<int16_t>(gpr(ctx, reg::a1) - gpr(ctx, reg::a0));
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(d < 0 ? -d : d));
        });
        Fake<fn::func_8029EDCC> spawn(returns(m.made));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 2);
        word(h, obj + 0x144, m.parameter);
        word(h, obj + 0xC8, m.facing);
        word(h, obj + 0x160, 0x1000);
        h.call(func_803047AC, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 2u);
        if (!diff.calls().empty()) {
            EXPECT_EQ(diff.calls()[0].a[0], static_cast<uint32_t>(m.facing));
            EXPECT_EQ(diff.calls()[0].a[1], 0x1000u);
        }
        // State 4 needs an angle difference below 0x4000, a parameter other than 0 and a
        // successful creation. Facing 0x4FFF is 0x3FFF away from 0x1000 and passes; 0x5000 is
        // 0x4000 away and does not.
        EXPECT_EQ(s32_at(h, obj + 0x14C), m.state);
        // The made object stays linked here until func_803048EC lets it go; a failed creation
        // leaves 0.
        EXPECT_EQ(h.rdram.word(obj + 0x6C), m.state == 4 ? m.made : 0u);
        if (!spawn.calls().empty()) {
            EXPECT_EQ(spawn.calls()[0].a[0], obj);
            EXPECT_EQ(spawn.calls()[0].a[1], 161u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13004A78u);
        }
    }
}

TEST(Group18_146, WaitsJumpsReleases) {
    struct Wait {
        uint32_t ended, near;
        int32_t state;
        bool asked;
    };
    // An ended animation starts the jump without the nearness call, which is made only while the
    // animation still runs.
    for (const Wait& w : {Wait{0, 0, 3, true}, Wait{0, 1, 5, true}, Wait{1, 0, 5, false}}) {
        Fake<fn::func_802FA360> anim(returns(w.ended));
        Fake<fn::func_802F9890> near(returns(w.near));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 3);
        h.call(func_80304864, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 3u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), w.state);
        ASSERT_EQ(near.calls().size(), w.asked ? 1u : 0u);
        if (w.asked) {
            EXPECT_EQ(near.calls()[0].f12, 1000.0f);
            EXPECT_EQ(near.calls()[0].a[1], 0x4000u);
        }
        if (w.state == 5) {
            // Every way into state 5 sets the same jump: 40 up, with -6 at +0xE4.
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 40.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xE4), -6.0f);
        }
    }
    // Release and state change do not depend on each other. The frame answer plays the sound and
    // clears the link; the end answer leads to state 3, where the link may still be set.
    for (auto [frame, ended] : {std::pair<uint32_t, uint32_t>{1, 0}, {0, 1}}) {
        Fake<fn::func_802FA39C> anim(returns(frame));
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029FF04> end(returns(ended));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 4);
        word(h, obj + 0x6C, 0x80213000);
        h.call(func_803048EC, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 8u);
        EXPECT_EQ(anim.calls()[0].a[1], 10u);
        ASSERT_EQ(sound.calls().size(), frame);
        if (frame) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50220081u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x6C), frame ? 0u : 0x80213000u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), ended ? 3 : 4);
    }
}

TEST(Group18_146, AirborneAndLanding) {
    struct Air {
        float vy, height;
        int32_t state;
    };
    // Landing needs both a falling speed and a height below 120. At speed 0 the object stays in
    // state 5 even at height 10.
    for (const Air& a : {Air{-1.0f, 119.0f, 6}, Air{-1.0f, 120.0f, 5}, Air{0.0f, 10.0f, 5}}) {
        Fake<fn::func_802FA32C> anim;
        Fake<fn::func_8037A9A8> angle(returns(0x0800));
        Fake<fn::func_80304474> effect;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 5);
        h.rdram.write_f32(obj + 0xB0, a.vy);
        h.rdram.write_f32(obj + 0xF8, a.height);
        h.rdram.write_f32(obj + 0xE4, -6.0f);
        h.call(func_80304958, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 0u);
        EXPECT_EQ(angle.calls()[0].f12, a.vy);
        EXPECT_EQ(angle.calls()[0].f14, -4.0f);
        // The tilt is the negated angle of the vertical speed against a fixed -4.
        EXPECT_EQ(s32_at(h, obj + 0xD0), -0x0800);
        EXPECT_EQ(s32_at(h, obj + 0x14C), a.state);
        ASSERT_EQ(effect.calls().size(), a.state == 6 ? 1u : 0u);
        if (a.state == 6) {
            // The negative offset is cast because arguments are compared as unsigned registers.
            EXPECT_EQ(effect.calls()[0].a[0], static_cast<uint32_t>(-80));
            EXPECT_EQ(effect.calls()[0].a[1], 15u);
            EXPECT_EQ(h.rdram.f32(obj + 0xE4), 0.0f);
        }
    }
    {
        Fake<fn::func_802A05B4> hide;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xF4, c1);
        word(h, obj + 0x14C, 6);
        h.rdram.write_f32(obj + 0xB0, -3.0f);
        h.call(func_80304A14, {whole_obj, {c1 + 0xF4, 4}});
        // The partner gets 30 rather than 0, so the search still treats it as taken right after
        // the release.
        EXPECT_EQ(s32_at(h, c1 + 0xF4), 30);
        EXPECT_EQ(s32_at(h, obj + 0x14C), 0);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
        EXPECT_EQ(hide.calls().size(), 1u);
    }
    // While +0xEC is 0 the speed at +0xB0 is steered toward -4 in steps of 0.5. Once it is set,
    // the object hides and hands over to func_80304A14 instead.
    for (uint32_t status : {0u, 1u}) {
        Fake<fn::func_8029F4B4> anim;
        Fake<fn::func_8029F6BC> hide;
        Fake<fn::func_80304A14> give_back;
        Fake<fn::func_802FA544> approach;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(status));
        h.call(func_80304A70, {whole_obj});
        EXPECT_EQ(anim.calls()[0].a[0], 1u);
        EXPECT_EQ(hide.calls().size(), status);
        EXPECT_EQ(give_back.calls().size(), status);
        ASSERT_EQ(approach.calls().size(), status ? 0u : 1u);
        if (!status) {
            EXPECT_EQ(approach.calls()[0].a, (std::array<uint32_t, 4>{obj + 0xB0, bits(-4.0f), bits(0.5f), approach.calls()[0].a[3]}));
        }
    }
    struct High {
        float vy, height;
        uint32_t anim;
        int32_t state;
    };
    // With a positive speed the hop goes on even at height 10. From 0 downward the pose changes,
    // and below height 50 the object settles into state 3; exactly 50 is still in the air.
    for (const High& c : {High{1.0f, 10.0f, 9, 7}, High{0.0f, 49.0f, 4, 3}, High{-2.0f, 50.0f, 4, 7}}) {
        Fake<fn::func_8029F4B4> select;
        Fake<fn::func_802FA32C> hold;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 7);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        h.rdram.write_f32(obj + 0xF8, c.height);
        h.rdram.write_f32(obj + 0xE8, 20.0f);
        h.rdram.write_f32(obj + 0xE4, -4.0f);
        h.call(func_80304AE0, {whole_obj});
        if (c.anim == 9) {
            EXPECT_EQ(select.calls()[0].a[0], 9u);
        } else {
            EXPECT_EQ(hold.calls()[0].a[0], 4u);
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        if (c.state == 3) {
            // Base 20 plus 50, the same resting height rule as in the rise, so state 3 starts from
            // the same place on both routes.
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), 70.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xE4), 0.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
        }
    }
}
