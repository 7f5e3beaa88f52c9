// State handlers of three two-state behaviours.
#include "state_fakes.h"

#include <algorithm>
#include <bit>
#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::call_log;
using gvda::testing::Fake;

namespace {

// Runs game state handlers one call at a time against planted memory and checks what they leave
// behind. A test plants the current object, sets its state word at +0x14C, its timer at +0x154 and
// its distance to P at +0x15C, calls the handler, then reads the fields back and compares the
// arguments the fakes recorded. The fakes take the place of the handler's callees, so they have to
// exist before the call. The tables put rows on either side of a limit, which pins a comparison as
// strict or not.
constexpr uint32_t other_obj = 0x80203000;
// Both words are shared between objects and not part of one: the first counts the poppers that are
// up, the second counts defeats toward a reward.
constexpr uint32_t shared_count = 0x80361460;
constexpr uint32_t reward_count = 0x80361464;

} // namespace

// The move to state 1 needs three things at once: distance below 500, P's speed above 10 and a
// timer above 20. The push with 280 and 150 is expected in all four rows, whether or not the state
// changes.
TEST(Group18_223, WaiterChasesWhenPIsNearAndFast) {
    struct Case {
        float distance, p_speed;
        int32_t timer;
        int32_t state, timer_after;
    };
    // The first row passes with 499, 10.5 and 21. The next two fail on one value each, speed
    // exactly 10 and timer exactly 20, and keep their timer. At distance 500 the timer drops from
    // 21 to 0, so P has to stay near for the whole wait.
    const Case cases[] = {{499.0f, 10.5f, 21, 1, 21}, {499.0f, 10.0f, 21, 0, 21}, {499.0f, 11.0f, 20, 0, 20},
                          {500.0f, 11.0f, 21, 0, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_8029F4B4> select;
        Fake<fn::func_802A05D4> solid;
        Fake<fn::func_802A390C> push;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(0x8033B1C4, c.p_speed);
        floats(h, obj + 0x15C, {c.distance});
        word(h, obj + 0x154, c.timer);
        h.call(func_8030BD2C, {{obj, 0x260}});
        EXPECT_EQ(select.calls()[0].a[0], 0u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.distance << " " << c.p_speed;
        EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after);
        // The state after the call is 0 or 1, so it doubles as the expected number of calls: one
        // on the frame of the change, none otherwise.
        EXPECT_EQ(solid.calls().size(), static_cast<size_t>(c.state));
        ASSERT_EQ(push.calls().size(), 1u);
        EXPECT_EQ(push.calls()[0].f12, 280.0f);
        EXPECT_EQ(push.calls()[0].f14, 150.0f);
    }
}

namespace {

// Holds the fakes and the object for the chasing state. The lambda in at_end keeps a pointer to
// this struct and reads ended when the handler calls it, so a test can set ended after
// construction, but the struct must not be copied or moved.
struct Chaser {
    uint32_t ended = 0;
    Fake<fn::func_802A2320> prepare;
    Fake<fn::func_8029F4B4> select;
    Fake<fn::func_802FA428> steps{returns(0)};
    Fake<fn::func_8029FF04> at_end{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, ended); }};
    Fake<fn::func_802A05B4> loose;
    Fake<fn::func_80323A50> sqrt_fake{root};
    Fake<fn::func_8029E5EC> turn{returns(0)};
    Fake<fn::func_802FB938> check{returns(0)};
    Fake<fn::func_802A2348> physics;
    Harness h;

    // Starts in state 1 with P far off at 900 and the object exactly on its home point, so nothing
    // is pulled back unless a test moves it. The 2.0 at +0xB8 differs from both values the tests
    // expect there, 5.0 and 0.0, so a handler that never wrote the field would be noticed.
    Chaser() {
        plant_objects(h);
        word(h, obj + 0x14C, 1);
        floats(h, obj + 0x15C, {900.0f});
        floats(h, obj + 0xA0, {0.0f, 0.0f, 0.0f});
        floats(h, obj + 0x164, {0.0f, 0.0f, 0.0f});
        word(h, obj + 0x160, 0x3333);
        floats(h, obj + 0xB8, {2.0f});
    }
    void run() { h.call(func_8030BDF8, {{obj, 0x260}}); }
};

} // namespace

// Beyond 400 from home in x and z, the object is put back on the circle along the same line. For
// (300, 400) with home at 0 the distance is 500, k is 400 / 500 = 0.8, and the result is (240,
// 320). Height takes no part: the 7.0 at +0xA4 has to survive.
TEST(Group18_223, ChaserStaysWithin400OfHome) {
    struct Case {
        float x, z, hx, hz;
        float x_after, z_after;
    };
    const Case cases[] = {{600.0f, 0.0f, 100.0f, 0.0f, 500.0f, 0.0f},   // 500 from home on the x line
                          {300.0f, 400.0f, 0.0f, 0.0f, 240.0f, 320.0f}, // 500 away on a slant
                          {400.0f, 0.0f, 0.0f, 0.0f, 400.0f, 0.0f},     // at 400: unchanged
                          {-50.0f, 30.0f, 0.0f, 0.0f, -50.0f, 30.0f},
                          // Inexact: k = 400 / d first, then home + dx x k (dx x 400 / d gives other bits).
                          {-262.9f, 689.1f, 79.9f, 0.0f, std::bit_cast<float>(0xC2C483D1u), std::bit_cast<float>(0x43B31124u)}};
    for (const Case& c : cases) {
        Chaser s;
        floats(s.h, obj + 0xA0, {c.x, 7.0f, c.z});
        floats(s.h, obj + 0x164, {c.hx, 0.0f, c.hz});
        // The log is emptied after the setup so that the order checked below begins with the first
        // call of this run.
        call_log().clear();
        s.run();
        EXPECT_EQ(s.h.rdram.f32(obj + 0xA0), c.x_after) << c.x << " " << c.z;
        EXPECT_EQ(s.h.rdram.f32(obj + 0xA8), c.z_after) << c.x << " " << c.z;
        EXPECT_EQ(s.h.rdram.f32(obj + 0xA4), 7.0f);
        EXPECT_EQ(s.h.rdram.f32(obj + 0xB8), 5.0f);
        EXPECT_EQ(call_args(s.turn.calls()[0], 2), (std::vector<uint32_t>{0x3333, 400}));
        EXPECT_EQ(call_args(s.steps.calls()[0], 3), (std::vector<uint32_t>{0, 0, 0x52564081}));
        EXPECT_EQ(s.select.calls()[0].a[0], 1u);
        EXPECT_EQ(call_args(s.check.calls()[0], 2), (std::vector<uint32_t>{0x80332C20, 1}));
        EXPECT_EQ(s.physics.calls()[0].a[0], 78u);
        const auto order = callee_order();
        // Only the first three callees and the last one are held to an order; those in between may
        // move without failing this test.
        EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.begin() + 3),
                  (std::vector<uint32_t>{callee_id(fn::func_802A2320), callee_id(fn::func_8029F4B4), callee_id(fn::func_802FA428)}));
        EXPECT_EQ(callee_order().back(), callee_id(fn::func_802A2348));
    }
}

// Going back to state 0 takes a distance of 500 or more, a timer above 80 and a nonzero answer
// from at_end. The number of end checks shows the order of the tests: at timer 80 or distance 499
// at_end is not asked at all.
TEST(Group18_223, ChaserGoesBackAfter80FramesAwayFromPAtTheAnimationsEnd) {
    struct Case {
        float distance;
        int32_t timer;
        uint32_t ended;
        int32_t state;
        size_t end_checks;
    };
    const Case cases[] = {{900.0f, 81, 1, 0, 1}, {900.0f, 81, 0, 1, 1}, {900.0f, 80, 1, 1, 0}, {499.0f, 200, 1, 1, 0},
                          {500.0f, 81, 1, 0, 1}}; // P at 500 is not near
    for (const Case& c : cases) {
        Chaser s;
        s.ended = c.ended;
        floats(s.h, obj + 0x15C, {c.distance});
        word(s.h, obj + 0x154, c.timer);
        s.run();
        EXPECT_EQ(s32_at(s.h, obj + 0x14C), c.state) << c.timer;
        EXPECT_EQ(s.at_end.calls().size(), c.end_checks) << c.timer;
        // Going back stops the object at once: +0xB8 becomes 0.0 and the turn toward P is left out
        // on that same frame. While the chase goes on the field is 5.0 and the turn happens once.
        EXPECT_EQ(s.h.rdram.f32(obj + 0xB8), c.state == 0 ? 0.0f : 5.0f);
        EXPECT_EQ(s.loose.calls().size(), c.state == 0 ? 1u : 0u);
        EXPECT_EQ(s.turn.calls().size(), c.state == 0 ? 0u : 1u);
        // The second argument follows the state as it stands after the decision, so this call has
        // to come after the state is written.
        EXPECT_EQ(call_args(s.check.calls()[0], 2), (std::vector<uint32_t>{0x80332C20, static_cast<uint32_t>(c.state)}));
    }
}

namespace {

// Serves both handlers of the popping object, the sunken one and the risen one. The approach fake
// runs approach_f32 where other tests return a constant, because the handlers decide by the value
// it has just moved. Three lambdas read ended, flag and at_56 through this struct at call time, so
// it must stay where it was built.
struct Popper {
    uint32_t ended = 0, flag = 0, at_56 = 0;
    Fake<fn::func_802FA544> approach{approach_f32};
    Fake<fn::func_8029FF04> at_end{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, ended); }};
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_802A05B4> loose;
    Fake<fn::func_802A05D4> solid;
    Fake<fn::func_802F2B88> reward;
    Fake<fn::func_802FB128> defeat;
    Fake<fn::func_8029CE58> mark;
    Fake<fn::func_8029F6BC> hide;
    Fake<fn::func_8029F694> show;
    Fake<fn::func_8029FEA4> hold;
    Fake<fn::func_802FA32C> animate;
    Fake<fn::func_8029F4B4> select;
    Fake<fn::func_802F9730> flag_bit{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, flag); }};
    Fake<fn::func_802A0008> frame{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, at_56); }};
    Fake<fn::func_8030CD30> fire;
    Fake<fn::func_8029E5EC> turn{returns(0)};
    Harness h;

    // The four floats at fixed addresses are read by the handlers: the sinking rate, two reward
    // coordinates and the rising rate. Both rates are multiplied by the size at +0xF4, here 2.0,
    // giving steps of 0.25 and 0.125. Timer 101 and distance 500 already meet the conditions for
    // rising, so a test that wants the object to stay down must change one of them.
    Popper() {
        plant_objects(h);
        h.rdram.write_f32(0x80338C50, 0.125f);
        h.rdram.write_f32(0x80338C54, 1500.0f);
        h.rdram.write_f32(0x80338C58, 2500.0f);
        h.rdram.write_f32(0x80338C5C, 0.0625f);
        floats(h, obj + 0xF4, {2.0f, 1.0f}); // the rise +0xF8 moves by 0.25 a frame while sinking
        floats(h, obj + 0x15C, {500.0f});
        word(h, obj + 0x160, 0x5555);
        word(h, obj + 0x154, 101);
    }
    void run(velkor_func_t* f) { h.call(f, {{obj, 0x260}, {shared_count, 8}}); }
    // A rise that the sinking step of 0.25 takes to 0 (or not).
    void sunk(bool yes) { floats(h, obj + 0xF8, {yes ? 0.2f : 1.0f}); }
};

} // namespace

// While the count at +0x100 is nonzero the object spins in place of sinking. The count drops by
// one when the animation has ended, and the sound comes when it reaches 0, not on every drop.
TEST(Group18_223, SpinningDecaysAndSettlesWithASound) {
    struct Case {
        int32_t spins;
        uint32_t ended;
        int32_t spins_after;
        bool sound;
    };
    for (const Case c : {Case{2, 1, 1, false}, Case{1, 1, 0, true}, Case{1, 0, 1, false}}) {
        Popper s;
        s.ended = c.ended;
        word(s.h, obj + 0x100, c.spins);
        floats(s.h, obj + 0x104, {-300.7f});
        word(s.h, obj + 0xC8, 0x1000);
        s.run(func_8030CEC0);
        // The speed -300.7 is cut toward zero to -300 before it is added to the heading. It is
        // also the speed before this frame's decay, since a step of 200 toward 0 would leave
        // -100.7 and turn the object by 100.
        EXPECT_EQ(s32_at(s.h, obj + 0xC8), 0x1000 - 300);
        ASSERT_EQ(s.approach.calls().size(), 1u); // the spin only: no sinking while it spins
        EXPECT_EQ(call_args(s.approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0x104, bits(0.0f), bits(200.0f)}));
        EXPECT_EQ(s32_at(s.h, obj + 0x100), c.spins_after);
        EXPECT_EQ(s.sound.calls().size(), c.sound ? 1u : 0u);
        EXPECT_EQ(s.hold.calls().size(), 1u);
    }
}

// To rise, the object must be fully sunk, with fewer than two others up, a timer above 100 and a
// distance above 100 but below 800. Rising sets the state, adds one to the shared count and sets
// +0xFC, which records that this object is included in that count; the three have to change
// together.
TEST(Group18_223, SunkenObjectRisesTowardPWhenFewOthersAreUp) {
    struct Case {
        std::string name;
        uint32_t sunk;
        int32_t up, timer;
        float distance;
        bool rises;
    };
    const Case cases[] = {
        {"still sinking", 0, 0, 101, 500.0f, false},  {"rises", 1, 1, 101, 799.0f, true},
        {"two up", 1, 2, 101, 500.0f, false},          {"too early", 1, 0, 100, 500.0f, false},
        {"P at 800", 1, 1, 101, 800.0f, false},        {"P at 100", 1, 0, 101, 100.0f, false},
        {"P just past 100", 1, 0, 101, 100.5f, true},
    };
    for (const Case& c : cases) {
        Popper s;
        s.sunk(c.sunk != 0);
        word(s.h, shared_count, c.up);
        word(s.h, obj + 0x154, c.timer);
        floats(s.h, obj + 0x15C, {c.distance});
        s.run(func_8030CEC0);
        EXPECT_EQ(call_args(s.approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0xF8, bits(0.0f), bits(0.125f * 2.0f)}));
        EXPECT_EQ(s32_at(s.h, obj + 0x14C), c.rises ? 1 : 0) << c.name;
        EXPECT_EQ(s32_at(s.h, shared_count), c.up + (c.rises ? 1 : 0)) << c.name;
        EXPECT_EQ(s32_at(s.h, obj + 0xFC), c.rises ? 1 : 0) << c.name;
        // A sunk object is either hidden or shown in a given call, never both. One that is still
        // sinking gets neither.
        EXPECT_EQ(s.hide.calls().size(), c.sunk && !c.rises ? 1u : 0u) << c.name;
        EXPECT_EQ(s.show.calls().size(), c.rises ? 1u : 0u) << c.name;
        EXPECT_EQ(s32_at(s.h, obj + 0xC8), c.rises ? 0x5555 : 0) << c.name;
        if (c.rises) {
            EXPECT_EQ(s.sound.calls()[0].a[0], 0x50542081u);
        }
        // This call belongs to being at the bottom, so it is expected once for a sunk object even
        // on the frame in which it rises.
        EXPECT_EQ(s.loose.calls().size(), c.sunk);
    }
}

// An object with +0xFC set takes itself out of the shared count when it reaches the bottom: 2
// becomes 1 and the flag is cleared, so it cannot be subtracted twice. It counts as defeated when
// no hits are left at +0x184 and the upper half of the word at +0x188 is nonzero. The row with
// 0x0000FFFF shows that the lower half has no say.
TEST(Group18_223, ACountedObjectThatSinksLeavesTheCountAndMayBeDefeated) {
    struct Case {
        std::string name;
        uint32_t parameter_word;
        int32_t hits, rewards;
        bool defeated, reward;
    };
    // The reward depends on the defeat count after it is raised: 4 becomes 5 and brings the
    // reward, 0 becomes 1 and does not. With a hit left the count stays at 4.
    const Case cases[] = {
        {"defeated", 0x00010000, 0, 0, true, false},   {"fifth defeat", 0x00010000, 0, 4, true, true},
        {"hits left", 0x00010000, 1, 4, false, false}, {"parameter 0", 0x0000FFFF, 0, 4, false, false},
    };
    for (const Case& c : cases) {
        Popper s;
        s.sunk(true);
        word(s.h, obj + 0xFC, 1);
        word(s.h, shared_count, 2);
        word(s.h, reward_count, c.rewards);
        word(s.h, obj + 0x188, static_cast<int32_t>(c.parameter_word));
        word(s.h, obj + 0x184, c.hits);
        word(s.h, obj + 0x154, 50); // too early to rise again
        call_log().clear();
        s.run(func_8030CEC0);
        if (c.defeated) {
            const auto order = callee_order();
            const auto at = std::find(order.begin(), order.end(), callee_id(fn::func_802FB128));
            // Both positions are asserted before the next entry is read, since stepping past the
            // end of the log would be undefined. The mark has to follow the defeat directly.
            ASSERT_NE(at, order.end());
            ASSERT_NE(at + 1, order.end());
            EXPECT_EQ(*(at + 1), callee_id(fn::func_8029CE58)) << c.name;
        }
        EXPECT_EQ(s32_at(s.h, obj + 0xFC), 0) << c.name;
        EXPECT_EQ(s32_at(s.h, shared_count), 1) << c.name;
        EXPECT_EQ(s.hide.calls().size(), 1u) << c.name;
        EXPECT_EQ(s32_at(s.h, reward_count), c.rewards + (c.defeated ? 1 : 0)) << c.name;
        EXPECT_EQ(s.defeat.calls().size(), c.defeated ? 1u : 0u) << c.name;
        ASSERT_EQ(s.mark.calls().size(), c.defeated ? 1u : 0u) << c.name;
        if (c.defeated) {
            EXPECT_EQ(call_args(s.mark.calls()[0], 2), (std::vector<uint32_t>{obj, 1}));
        }
        ASSERT_EQ(s.reward.calls().size(), c.reward ? 1u : 0u) << c.name;
        if (c.reward) {
            EXPECT_EQ(s.reward.calls()[0].f12, 1500.0f);
            EXPECT_EQ(s.reward.calls()[0].f14, 2500.0f);
            // The first two floats arrive in f12 and f14, but the third is passed in a general
            // register, so it is compared by its bits.
            EXPECT_EQ(s.reward.calls()[0].a[2], bits(-6300.0f));
        }
    }
}

TEST(Group18_223, RisenObjectFiresAtFrame56AndSinksAfter80Frames) {
    struct Case {
        std::string name;
        uint32_t risen;
        int32_t timer;
        uint32_t flag, at_56;
        float rise;
        int32_t state;
        bool fires, turns, solid;
    };
    // The rise +0xF8 moves toward 2.0 by 0.125 first; from 1.875 on it arrives.
    const Case cases[] = {
        {"rising, high", 0, 10, 1, 1, 1.5f, 1, false, false, true},
        {"rising, past half on this frame", 0, 10, 1, 1, 0.95f, 1, false, false, true},
        {"rising, low", 0, 10, 1, 1, 0.8f, 1, false, false, false},
        {"rising, to half exactly", 0, 10, 1, 1, 0.875f, 1, false, false, false},
        {"up, early", 1, 49, 1, 1, 1.875f, 1, false, true, false},
        {"up, fires", 1, 50, 1, 1, 2.0f, 1, true, false, false},
        {"up, flag clear", 1, 80, 0, 1, 2.0f, 1, false, false, false},
        {"up, other frame", 1, 80, 1, 0, 2.0f, 1, false, false, false},
        {"sinks", 1, 81, 1, 1, 2.0f, 0, false, false, false},
    };
    for (const Case& c : cases) {
        Popper s;
        s.flag = c.flag;
        s.at_56 = c.at_56;
        word(s.h, obj + 0x14C, 1);
        word(s.h, obj + 0x154, c.timer);
        floats(s.h, obj + 0xF4, {2.0f, c.rise});
        s.run(func_8030D140);
        EXPECT_EQ(s.animate.calls()[0].a[0], 4u);
        EXPECT_EQ(call_args(s.approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0xF8, bits(2.0f), bits(0.0625f * 2.0f)}));
        EXPECT_EQ(s32_at(s.h, obj + 0x14C), c.state) << c.name;
        ASSERT_EQ(s.fire.calls().size(), c.fires ? 1u : 0u) << c.name;
        if (c.fires) {
            EXPECT_EQ(s.sound.calls()[0].a[0], 0x50558081u);
            // The values scale with the size: at 2.0 the offsets are 30 x 2 = 60 and 140 x 2 =
            // 280, and the float is 2.5 x 2 = 5.0.
            EXPECT_EQ(call_args(s.fire.calls()[0], 4), (std::vector<uint32_t>{0, 60, 280, bits(5.0f)}));
            EXPECT_EQ(s.fire.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{203, bits(20.0f), bits(15.0f), 4096}));
            EXPECT_EQ(s.frame.calls()[0].a[0], 56u);
        }
        EXPECT_EQ(s.turn.calls().size(), c.turns ? 1u : 0u) << c.name;
        EXPECT_EQ(s.solid.calls().size(), c.solid ? 1u : 0u) << c.name;
        if (c.state == 0) {
            EXPECT_EQ(s.sound.calls()[0].a[0], 0x50334081u);
            EXPECT_EQ(s.select.calls()[0].a[0], 0u);
        }
    }
    // The fired child's offsets are truncated: a size of 1.01 gives 30 and 141.
    Popper s;
    s.flag = 1;
    s.at_56 = 1;
    word(s.h, obj + 0x154, 60);
    // The rise equals the size, so the object counts as fully up, and timer 60 lies in the firing
    // window. The products are 30.3 and 141.4 before truncation; the last argument stays a float
    // and keeps its fraction.
    floats(s.h, obj + 0xF4, {1.01f, 1.01f});
    s.run(func_8030D140);
    ASSERT_EQ(s.fire.calls().size(), 1u);
    EXPECT_EQ(call_args(s.fire.calls()[0], 4), (std::vector<uint32_t>{0, 30, 141, bits(2.5f * 1.01f)}));
}

// Swelling needs a timer above 150, a distance below 800 and bits 0x08 and 0x40 of the status word
// clear. Status 0x7 and 0x80 do not prevent it, so the word must not be tested as a whole. The
// shrink step toward 0.2 is requested in every row.
TEST(Group18_223, ShrinkerSwellsWhenPIsNearAfter150FramesOnOpenGround) {
    struct Case {
        int32_t timer;
        float distance;
        uint32_t status;
        bool swells;
    };
    for (const Case c : {Case{151, 799.0f, 0x7, true}, Case{150, 799.0f, 0, false}, Case{151, 800.0f, 0, false},
                         Case{151, 10.0f, 0x08, false}, Case{151, 10.0f, 0x40, false}, Case{151, 10.0f, 0x80, true}}) {
        Fake<fn::func_802FA544> approach{returns(0)};
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(0x80338C60, 0.375f);
        word(h, obj + 0x154, c.timer);
        floats(h, obj + 0x15C, {c.distance});
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        // 9.0 marks the field as untouched; only the change to state 1 replaces it with the start
        // value planted above.
        floats(h, obj + 0xF4, {9.0f});
        h.call(func_8030D42C, {{obj, 0x260}});
        EXPECT_EQ(call_args(approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0x2C, bits(0.2f), bits(0.002f)}));
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.swells ? 1 : 0) << c.timer << " " << c.status;
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.swells ? 0.375f : 9.0f);
    }
}

// The timer of 101 from the constructor is kept here, so leaving the count and rising happen in
// one call. If the count were tested before it is lowered, its 2 would block the rise. It ends at
// 2 again, so the state and the flag are what show that the object went down and came back up.
TEST(Group18_223, ACountedObjectThatSinksMayRiseAgainInTheSameFrame) {
    Popper s;
    s.sunk(true);
    word(s.h, obj + 0xFC, 1);
    word(s.h, shared_count, 2);
    s.run(func_8030CEC0);
    // Lowered to 1 first, so this object counts as the only one up and rises.
    EXPECT_EQ(s32_at(s.h, shared_count), 2);
    EXPECT_EQ(s32_at(s.h, obj + 0x14C), 1);
    EXPECT_EQ(s32_at(s.h, obj + 0xFC), 1);
}

// The swell helper answers with a sign: negative ends the state, zero lets it go on, and positive
// fires once with a sound and stays in the state. The cast turns -1 into 0xFFFFFFFF in the
// register, which the handler must read as signed.
TEST(Group18_223, SwellerFiresAtTheReleaseAndEndsWhenTheSwellIsOver) {
    for (const int32_t r : {-1, 0, 1}) {
        Fake<fn::func_802FAAC8> swell{returns(static_cast<uint32_t>(r))};
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8030CD30> fire;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 1);
        word(h, obj + 0x160, 0x2468);
        h.call(func_8030D4D4, {{obj, 0x260}});
        EXPECT_EQ(s32_at(h, obj + 0xC8), 0x2468);
        EXPECT_EQ(call_args(swell.calls()[0], 3), (std::vector<uint32_t>{obj + 0xF4, bits(0.15f), bits(0.1f)}));
        EXPECT_EQ(s32_at(h, obj + 0x14C), r < 0 ? 0 : 1);
        ASSERT_EQ(fire.calls().size(), r > 0 ? 1u : 0u);
        EXPECT_EQ(sound.calls().size(), r > 0 ? 1u : 0u);
        if (r > 0) {
            EXPECT_EQ(call_args(fire.calls()[0], 4), (std::vector<uint32_t>{0, 0, 0, bits(5.0f)}));
            EXPECT_EQ(fire.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{203, bits(20.0f), bits(15.0f), 4096}));
        }
    }
}

// The fake swaps the current object pointer in the middle of the handler. Both objects start in
// state 1, so the 0 must land in the new one; a handler that kept the pointer from before the call
// would change the old one.
TEST(Group18_223, HandlersReReadTheCurrentObjectAfterEachCall) {
    Fake<fn::func_802FAAC8> swell{[](uint8_t* r, velkor_context* ctx) {
        sw(r, current_pointer, other_obj);
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(-1));
    }};
    Harness h;
    plant_objects(h);
    word(h, obj + 0x14C, 1);
    word(h, other_obj + 0x14C, 1);
    h.call(func_8030D4D4, {{current_pointer, 4}, {obj, 0x260}, {other_obj, 0x260}});
    EXPECT_EQ(s32_at(h, other_obj + 0x14C), 0);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
}
