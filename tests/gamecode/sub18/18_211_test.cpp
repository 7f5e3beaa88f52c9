// Object that rises from the ground, holds and throws another object: states 0 to 7.
#include "state_fakes.h"

#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::Fake;

namespace {

// Object that the fake turn makes current when switch_to holds its address.
constexpr uint32_t other_obj = 0x80203000;
// Address that the fake spawn returns by default; a handler may write to the object there.
constexpr uint32_t carried = 0x80210000;

// Fixture shared by the handlers of states 0 to 7. A test sets the plain members, which the fakes
// read when they are called, then plants fields and calls run. The lambdas hold this, so a Riser
// must not be copied or moved.
struct Riser {
    // Answers for the fakes. A child of 0 means that the spawn failed, and a switch_to of 0 leaves
    // the current object alone. With at_frame, frame_is and ended at 0, no animation event
    // happens.
    uint32_t at_frame = 0, frame_is = 0, ended = 0, child = carried, clamped = 0, gap = 0, switch_to = 0;
    float distance_home = 0.0f;
    Fake<fn::func_802FA39C> frame_of{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, at_frame); }};
    Fake<fn::func_8029EF64> spawn{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, child); }};
    Fake<fn::func_802A0008> frame{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, frame_is); }};
    Fake<fn::func_8029FF04> at_end{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, ended); }};
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_80307FB8> particles;
    Fake<fn::func_8029F694> show;
    Fake<fn::func_802A05D4> solid;
    Fake<fn::func_8029F6BC> hide;
    // The switch comes before the turn, so whatever the handler does after this call must already
    // use the new object.
    Fake<fn::func_8029E5EC> turn{[this](uint8_t* r, velkor_context* ctx) {
        if (switch_to != 0) {
            sw(r, current_pointer, switch_to);
        }
        turn_yaw(r, ctx);
    }};
    Fake<fn::func_802FA544> approach{approach_f32};
    // Gives the true absolute value of the signed argument, since the limit on the roll is tested
    // from both sides.
    Fake<fn::func_802A3674> magnitude{[](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(std::abs(gpr_s(ctx, reg::a0))));
    }};
    Fake<fn::func_802A05B4> loose;
    Fake<fn::func_802A11A8> angle_gap{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gap); }};
    // Reports only whether the limit was reached and leaves the value in memory alone. A case
    // therefore has to plant a value that already suits its answer.
    Fake<fn::func_802FA2BC> clamp{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, clamped); }};
    Fake<fn::func_8027A0F4> flag;
    Fake<fn::func_802A1B8C> drops;
    Fake<fn::func_8029CE58> mark;
    Fake<fn::func_8029F4B4> select;
    // The distance is returned in float register 0, not in v0 like the other answers.
    Fake<fn::func_802A1634> from_home{[this](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, distance_home); }};
    Harness h;

    Riser() {
        plant_objects(h);
        // 3000 is the distance beyond which the object gives up on P, and the 0.25 after it is the
        // scale lost per frame while shrinking.
        h.rdram.write_f32(0x80338BC0, 3000.0f);
        h.rdram.write_f32(0x80338BC4, 0.25f);
        // By default P is 500 away in direction 0x2000 and the object already faces that way, so a
        // test has to change a field to make it turn, rock or give up.
        floats(h, obj + 0x15C, {500.0f});
        word(h, obj + 0x160, 0x2000);
        word(h, obj + 0xC8, 0x2000);
        word(h, obj + 0xD4, 0x1000);
        floats(h, obj + 0xF4, {1.0f});
    }
    // The ranges cover both objects, because falling over also writes to the one it spawns.
    void run(velkor_func_t* f) { h.call(f, {{obj, 0x260}, {carried, 0x260}}); }
    float f(uint32_t field) { return h.rdram.f32(obj + field); }
    int32_t w(uint32_t field) { return s32_at(h, obj + field); }
};

} // namespace

// While +0xF8 is 0 the handler asks for frame 5 and stores the spawned object there. After that it
// asks for frame 10, which copies the address to +0x6C, the object held. A failed spawn leaves 0
// behind, so the next call asks again.
TEST(Group18_211, PickUpSpawnsAtFrameFiveHoldsAtTenAndEndsBuriedOrUp) {
    struct Case {
        std::string name;
        uint32_t spawned, at_five, at_ten, ended;
        float height;
        uint32_t child;
        uint32_t spawned_after, held;
        int32_t state;
    };
    // The two end cases split at height 0: -0.5 counts as buried and goes to state 1, while 0.0 is
    // up and goes to state 3. The last case shows that holding takes the whole call, so the end is
    // seen on a later one.
    const Case cases[] = {
        {"spawn", 0, 1, 0, 0, -200.0f, carried, carried, 0, 0},
        {"spawn failed", 0, 1, 0, 0, -200.0f, 0, 0, 0, 0},
        {"hold", carried, 1, 1, 0, -200.0f, carried, carried, carried, 0},
        {"end, buried", carried, 0, 0, 1, -0.5f, carried, carried, 0, 1},
        {"end, up", carried, 0, 0, 1, 0.0f, carried, carried, 0, 3},
        {"held on the last frame: no end yet", carried, 1, 1, 1, -200.0f, carried, carried, carried, 0},
    };
    for (const Case& c : cases) {
        Riser s;
        s.at_frame = c.at_five;
        s.frame_is = c.at_ten;
        s.ended = c.ended;
        s.child = c.child;
        word(s.h, obj + 0xF8, static_cast<int32_t>(c.spawned));
        floats(s.h, obj + 0x10C, {c.height});
        s.run(func_80308110);
        EXPECT_EQ(s.h.rdram.word(obj + 0xF8), c.spawned_after) << c.name;
        EXPECT_EQ(s.h.rdram.word(obj + 0x6C), c.held) << c.name;
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        EXPECT_EQ(s.frame_of.calls().size(), c.spawned == 0 ? 1u : 0u) << c.name;
        if (c.spawned == 0) {
            EXPECT_EQ(call_args(s.frame_of.calls()[0], 2), (std::vector<uint32_t>{0, 5}));
            ASSERT_EQ(s.spawn.calls().size(), 1u);
            // The negative offsets are compared as unsigned register words.
            EXPECT_EQ(call_args(s.spawn.calls()[0], 4), (std::vector<uint32_t>{0, static_cast<uint32_t>(-70), static_cast<uint32_t>(-47), 0}));
            EXPECT_EQ(s.spawn.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{obj, 160, 0x13004E08}));
        } else {
            EXPECT_EQ(s.frame.calls()[0].a[0], 10u);
        }
    }
}

TEST(Group18_211, BuriedUntilPIsWithin1000ThenEmerges) {
    // The limit is exclusive: at exactly 1000 the object stays buried and is hidden again.
    for (const float d : {999.0f, 1000.0f}) {
        Riser s;
        floats(s.h, obj + 0x15C, {d});
        // P's direction goes straight into the yaw, so the object comes up facing P without a
        // turn.
        word(s.h, obj + 0x160, 0x4567);
        // Clears what building the fixture may have logged, so the order below is that of the
        // handler alone.
        gvda::testing::call_log().clear();
        s.run(func_80308228);
        const bool near = d < 1000.0f;
        EXPECT_EQ(s.hide.calls().size(), near ? 0u : 1u);
        EXPECT_EQ(s.w(0x14C), near ? 2 : 0);
        if (!near) continue;
        EXPECT_EQ(s.sound.calls()[0].a[0], 0x502B0081u);
        EXPECT_EQ(s.w(0xC8), 0x4567);
        // First push for func_803082EC, which adds this rate to the height and takes 10 off it per
        // frame.
        EXPECT_EQ(s.f(0xFC), 42.0f);
        ASSERT_EQ(s.particles.calls().size(), 1u);
        EXPECT_EQ(call_args(s.particles.calls()[0], 4), (std::vector<uint32_t>{8, static_cast<uint32_t>(-10), 15, 20}));
        EXPECT_EQ(s.particles.calls()[0].stack[0], 10u);
        EXPECT_EQ(s.show.calls().size(), 1u);
        EXPECT_EQ(s.solid.calls().size(), 1u);
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_802CA1E0), callee_id(fn::func_80307FB8),
                                                         callee_id(fn::func_8029F694), callee_id(fn::func_802A05D4)}));
    }
}

// A frame with a pause only counts it down. Otherwise the height gains the rate, then the rate
// loses 10. A rate that would fall below 0 is spent: 5 brings a pause of 5 frames and a new rate
// of 47. Landing on exactly 0 is not spent.
TEST(Group18_211, RisingPushesUpInStepsAndStopsAbove24) {
    struct Case {
        std::string name;
        int32_t pause;
        float height, rate;
        int32_t pause_after, state;
        float height_after, rate_after, y_after;
    };
    // Past the top: 0 + 30 is 6 above 24, so the height stops at 24 and the 6 goes to y, 100 to
    // 106. That way the object does not jump when state 3 takes over.
    const Case cases[] = {
        {"pausing", 3, -50.0f, 42.0f, 2, 2, -50.0f, 42.0f, 100.0f},
        {"push", 0, -50.0f, 42.0f, 0, 2, -8.0f, 32.0f, 100.0f},
        {"push spent", 0, -50.0f, 5.0f, 5, 2, -45.0f, 47.0f, 100.0f},
        {"push down to 0 is not spent", 0, -50.0f, 10.0f, 0, 2, -40.0f, 0.0f, 100.0f},
        {"at 24", 0, 0.0f, 24.0f, 0, 2, 24.0f, 14.0f, 100.0f},
        {"past 24", 0, 0.0f, 30.0f, 0, 3, 24.0f, 30.0f, 106.0f},
    };
    for (const Case& c : cases) {
        Riser s;
        word(s.h, obj + 0x100, c.pause);
        floats(s.h, obj + 0x10C, {c.height});
        floats(s.h, obj + 0xFC, {c.rate});
        floats(s.h, obj + 0xA4, {100.0f});
        word(s.h, obj + 0x14C, 2);
        s.run(func_803082EC);
        EXPECT_EQ(s.w(0x100), c.pause_after) << c.name;
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        EXPECT_EQ(s.f(0x10C), c.height_after) << c.name;
        EXPECT_EQ(s.f(0xFC), c.rate_after) << c.name;
        EXPECT_EQ(s.f(0xA4), c.y_after) << c.name;
        ASSERT_EQ(s.particles.calls().size(), c.state == 3 ? 1u : 0u);
        if (c.state == 3) {
            EXPECT_EQ(call_args(s.particles.calls()[0], 4), (std::vector<uint32_t>{8, static_cast<uint32_t>(-20), 20, 15}));
            EXPECT_EQ(s.particles.calls()[0].stack[0], 10u);
            // The last rate becomes the vertical speed, so the object leaves the ground as fast as
            // it was rising.
            EXPECT_EQ(s.f(0xB0), 30.0f);
        }
    }
}

// On the ground the handler turns first and then looks at the side of P. Off to a side, the rate
// changes by 8 and the rocking gains the new rate: right gives 2 - 8 = -6 and 4 - 6 = -2. Facing
// P, it settles toward 0, and only from rest does it choose between giving up and throwing.
TEST(Group18_211, FacingPRocksAndChoosesWhatComesNext) {
    struct Case {
        std::string name;
        // Bits 0x1 and 0x2 both mean ground. With neither set the handler does nothing, even when
        // the timer and distance would allow a throw.
        uint32_t status;
        int32_t yaw; // O+0xC8 before the turn; P at 0x2000
        float rock, rate;
        uint32_t reached;
        int32_t roll, timer;
        float distance;
        // What the fake func_802A11A8 returns. A throw needs it below 2048 and the timer above 60.
        uint32_t gap;
        int32_t state;
        float rock_after, rate_after;
    };
    // O's yaw before the turn of 1536 toward P at 0x2000; the side of P is taken after it.
    const Case cases[] = {
        {"in the air", 0x4, 0x1000, 5.0f, 1.0f, 0, 0, 99, 500.0f, 0, 3, 5.0f, 1.0f},
        {"P to the left", 0x1, 0x1000, 0.0f, 0.0f, 0, 0, 0, 500.0f, 0, 3, 8.0f, 8.0f},
        {"P to the right", 0x1, 0x3000, 4.0f, 2.0f, 0, 0, 0, 500.0f, 0, 3, -2.0f, -6.0f},
        {"rocked over", 0x2, 0x1000, 100.0f, 10.0f, 0, -0x3001, 0, 500.0f, 0, 6, 118.0f, 18.0f},
        {"rocked to the limit", 0x2, 0x1000, 100.0f, 10.0f, 0, 0x3000, 0, 500.0f, 0, 3, 118.0f, 18.0f},
        {"settling", 0x1, 0x2000, 500.0f, -20.0f, 0, 0, 0, 500.0f, 0, 3, 400.0f, -100.0f},
        {"turned onto P this frame", 0x1, 0x1A00, 500.0f, -20.0f, 0, 0, 0, 500.0f, 0, 3, 400.0f, -100.0f},
        {"settled through 0", 0x1, 0x2000, 10.0f, -20.0f, 0, 0, 0, 500.0f, 0, 3, 0.0f, 0.0f},
        {"settling from the left", 0x1, 0x2000, -500.0f, 20.0f, 0, 0, 0, 500.0f, 0, 3, -400.0f, 100.0f},
        {"P too far", 0x1, 0x2000, 0.0f, 3.0f, 0, 0, 99, 3000.5f, 0, 5, 0.0f, 300.0f},
        {"P at the limit", 0x1, 0x2000, 0.0f, 3.0f, 0, 0, 99, 3000.0f, 0, 4, 0.0f, 3.0f},
        {"settled onto 0", 0x1, 0x2000, 80.0f, 0.0f, 0, 0, 0, 500.0f, 0, 3, 0.0f, -80.0f}, // s x 0 is not negative
        {"throws", 0x1, 0x2000, 0.0f, 3.0f, 0, 0, 61, 500.0f, 2047, 4, 0.0f, 3.0f},
        {"not long enough", 0x1, 0x2000, 0.0f, 3.0f, 0, 0, 60, 500.0f, 0, 3, 0.0f, 3.0f},
        {"not facing", 0x1, 0x2000, 0.0f, 3.0f, 0, 0, 61, 500.0f, 2048, 3, 0.0f, 3.0f},
    };
    for (const Case& c : cases) {
        Riser s;
        s.gap = c.gap;
        word(s.h, obj + 0x14C, 3);
        word(s.h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(s.h, obj + 0xC8, c.yaw);
        floats(s.h, obj + 0x104, {c.rock, c.rate});
        word(s.h, obj + 0xD8, c.roll);
        word(s.h, obj + 0x154, c.timer);
        floats(s.h, obj + 0x15C, {c.distance});
        word(s.h, obj + 0xF8, static_cast<int32_t>(carried));
        word(s.h, obj + 0x6C, static_cast<int32_t>(carried));
        s.run(func_80308454);
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        EXPECT_EQ(s.f(0x104), c.rock_after) << c.name;
        EXPECT_EQ(s.f(0x108), c.rate_after) << c.name;
        // States 5 and 6 drop the object, so both pointers to it must be cleared. State 4 keeps
        // them, because the throw lets go by itself at frame 7.
        const bool released = c.state == 5 || c.state == 6;
        EXPECT_EQ(s.h.rdram.word(obj + 0xF8), released ? 0u : carried) << c.name;
        EXPECT_EQ(s.h.rdram.word(obj + 0x6C), released ? 0u : carried) << c.name;
        // Only toppling over calls func_802A05B4; giving up on P clears the pointers without it.
        EXPECT_EQ(s.loose.calls().size(), c.state == 6 ? 1u : 0u) << c.name;
        if (c.status & 0x3) {
            EXPECT_EQ(call_args(s.turn.calls()[0], 2), (std::vector<uint32_t>{0x2000, 1536}));
        } else {
            EXPECT_EQ(s.turn.calls().size(), 0u);
        }
    }
    // Settling brakes the rate toward the side opposite the rocking.
    Riser s;
    word(s.h, obj + 0xEC, 1);
    // Rocking to -50 makes the target +1000, reached in steps of 80, so the rate always pulls back
    // toward level.
    floats(s.h, obj + 0x104, {-50.0f, 20.0f});
    s.run(func_80308454);
    ASSERT_EQ(s.approach.calls().size(), 1u);
    EXPECT_EQ(call_args(s.approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0x108, bits(1000.0f), bits(80.0f)}));
}

// Letting go takes the whole call: when frame 7 and the end come together, the state stays 4 and
// the return to state 0 waits for a later call. Without frame 7 the object stays held.
TEST(Group18_211, ThrowLetsGoAtFrameSevenAndEnds) {
    for (const auto& [at_seven, ended] : {std::pair{1u, 1u}, std::pair{0u, 1u}, std::pair{0u, 0u}}) {
        Riser s;
        s.at_frame = at_seven;
        s.ended = ended;
        word(s.h, obj + 0x14C, 4);
        word(s.h, obj + 0xF8, static_cast<int32_t>(carried));
        word(s.h, obj + 0x6C, static_cast<int32_t>(carried));
        s.run(func_80308A74);
        EXPECT_EQ(call_args(s.frame_of.calls()[0], 2), (std::vector<uint32_t>{1, 7}));
        EXPECT_EQ(s.sound.calls().size(), at_seven);
        EXPECT_EQ(s.h.rdram.word(obj + 0x6C), at_seven ? 0u : carried);
        EXPECT_EQ(s.w(0x14C), !at_seven && ended ? 0 : 4);
    }
}

// The rocking moves by the old rate first, then the rate changes by 150 toward level: -100 + 30 =
// -70, still below 0, so 30 + 150 = 180. From 100 the rocking reaches 130 and the rate 30 - 150 =
// -120.
TEST(Group18_211, SinkingRocksBackToLevelAndEndsAtMinus200) {
    for (const uint32_t reached : {0u, 1u}) {
        Riser s;
        floats(s.h, obj + 0x10C, {reached ? -197.0f : -100.0f}); // sinks by 4.0 a frame
        word(s.h, obj + 0x14C, 5);
        floats(s.h, obj + 0x104, {-100.0f, 30.0f});
        s.run(func_80308AF0);
        EXPECT_EQ(s.f(0x104), -70.0f);
        EXPECT_EQ(s.f(0x108), 180.0f);
        EXPECT_EQ(call_args(s.approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0x10C, bits(-200.0f), bits(4.0f)}));
        EXPECT_EQ(s.w(0x14C), reached ? 0 : 5);
        ASSERT_EQ(s.select.calls().size(), reached);
        // At the bottom state 0 starts the cycle again. With the height at -200, func_80308110
        // will end in the buried state.
        if (reached) {
            EXPECT_EQ(s.select.calls()[0].a[0], 1u);
        }
    }
    Riser s;
    floats(s.h, obj + 0x104, {100.0f, 30.0f});
    s.run(func_80308AF0);
    EXPECT_EQ(s.f(0x108), -120.0f);
    // Rocked back to exactly 0: not below it, so the rate falls.
    Riser z;
    floats(z.h, obj + 0x104, {-30.0f, 30.0f});
    z.run(func_80308AF0);
    EXPECT_EQ(z.f(0x104), 0.0f);
    EXPECT_EQ(z.f(0x108), -120.0f);
}

// The limit of 16384, a quarter of the 65536 steps in a turn, is tested before the object moves.
// Below it the rate grows by 40 away from level and the rocking follows: -10 - 40 = -50, -100 - 50
// = -150. At the limit a rate that is not 0 means impact, so the sound plays and the rate stops.
TEST(Group18_211, FallingOverSpawnsOnceAtAQuarterTurn) {
    struct Case {
        std::string name;
        uint32_t clamped;
        float rock, rate;
        int32_t due, roll;
        uint32_t child;
        bool sound, spawns;
        float rock_after, rate_after;
        int32_t child_yaw;
    };
    // The spawned object's yaw is 0x1000 from +0xD4, less a quarter turn for a roll of 0 or more
    // and plus one for a negative roll. "Lying still" has rate 0, so there is neither sound nor
    // spawn although one is due.
    const Case cases[] = {
        {"falling", 0, -100.0f, -10.0f, 1, 0, carried, false, false, -150.0f, -50.0f, 0},
        {"falling right", 0, 100.0f, 10.0f, 1, 0, carried, false, false, 150.0f, 50.0f, 0},
        {"falling from level", 0, 0.0f, 0.0f, 1, 0, carried, false, false, 40.0f, 40.0f, 0}, // 0 falls right
        {"quarter turn, due", 1, 16384.0f, 60.0f, 1, 0x10, carried, true, true, 16384.0f, 0.0f, 0x1000 - 0x4000},
        {"quarter turn, roll left", 1, -16384.0f, -60.0f, 1, -0x10, carried, true, true, -16384.0f, 0.0f, 0x1000 + 0x4000},
        {"quarter turn, roll 0", 1, 16384.0f, 60.0f, 1, 0, carried, true, true, 16384.0f, 0.0f, 0x1000 - 0x4000},
        {"quarter turn, spawn failed", 1, 16384.0f, 60.0f, 1, 0x10, 0, true, true, 16384.0f, 0.0f, 0},
        {"quarter turn, done", 1, 16384.0f, 60.0f, 0, 0x10, carried, true, false, 16384.0f, 0.0f, 0},
        {"lying still", 1, 16384.0f, 0.0f, 1, 0x10, carried, false, false, 16384.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        Riser s;
        s.clamped = c.clamped;
        s.child = c.child;
        word(s.h, obj + 0x14C, 6);
        floats(s.h, obj + 0x104, {c.rock, c.rate});
        word(s.h, obj + 0xF0, c.due);
        word(s.h, obj + 0xD8, c.roll);
        // Timer 5 is below 30, which keeps the shrinking out of this test.
        word(s.h, obj + 0x154, 5);
        s.run(func_80308734);
        EXPECT_EQ(call_args(s.clamp.calls()[0], 3), (std::vector<uint32_t>{obj + 0x104, bits(-16384.0f), bits(16384.0f)}));
        EXPECT_EQ(s.f(0x104), c.rock_after) << c.name;
        EXPECT_EQ(s.f(0x108), c.rate_after) << c.name;
        EXPECT_EQ(s.sound.calls().size(), c.sound ? 1u : 0u) << c.name;
        ASSERT_EQ(s.spawn.calls().size(), c.spawns ? 1u : 0u) << c.name;
        EXPECT_EQ(s.flag.calls().size(), c.spawns ? 1u : 0u) << c.name;
        if (!c.spawns) {
            EXPECT_EQ(s.w(0xF0), c.due) << c.name;
            continue;
        }
        EXPECT_EQ(s.flag.calls()[0].a[0], 0x80000u);
        EXPECT_EQ(call_args(s.spawn.calls()[0], 4), (std::vector<uint32_t>{0, 5, 105, 0}));
        EXPECT_EQ(s.spawn.calls()[0].stack_words<3>(), (std::array<uint32_t, 3>{obj, 136, 0x13003DF8}));
        // The word is cleared even when the spawn fails, so there is no second try.
        EXPECT_EQ(s.w(0xF0), 0) << c.name;
        // After a failed spawn there is no object whose yaw and speed could be set.
        if (c.child) {
            EXPECT_EQ(s32_at(s.h, carried + 0xC8), c.child_yaw) << c.name;
            EXPECT_EQ(s.h.rdram.f32(carried + 0xB8), 10.0f);
        }
    }
}

// From timer 30 the scale drops by 0.25 a frame and stops at 0. The frame in which it gets there
// may leave drops. Once it is 0, P farther than 1000 away resets the object to scale 1, height
// -200 and state 0.
TEST(Group18_211, FallenObjectShrinksAwayAndStartsAgainBuried) {
    struct Case {
        std::string name;
        int32_t timer;
        float scale, distance;
        uint32_t parameter_word;
        float scale_after;
        bool drops, resets, sound;
    };
    // Drops depend on bits 8 to 15 of the word at +0x188: 0 and 0x00FF00FF have them clear and
    // drop, 0x00000100 does not. "Gone" cases start at scale 0 and drop nothing, so it happens
    // once per fall. "Shrunk, P away" shows drops and reset in one call.
    const Case cases[] = {
        {"too early", 29, 1.0f, 2000.0f, 0, 1.0f, false, false, false},
        {"frame 30", 30, 1.0f, 2000.0f, 0, 0.75f, false, false, true},
        {"shrunk, drops", 40, 0.25f, 500.0f, 0x00FF00FF, 0.0f, true, false, false},
        {"shrunk, no drops", 40, 0.2f, 500.0f, 0x00000100, 0.0f, false, false, false},
        {"gone, P near", 40, 0.0f, 1000.0f, 0, 0.0f, false, false, false},
        {"gone, P away", 40, 0.0f, 1000.5f, 0, 1.0f, false, true, false},
        {"shrunk, P away", 40, 0.25f, 1000.5f, 0, 1.0f, true, true, false},
    };
    for (const Case& c : cases) {
        Riser s;
        word(s.h, obj + 0x14C, 6);
        floats(s.h, obj + 0x104, {0.0f, 0.0f});
        floats(s.h, obj + 0xF4, {c.scale});
        floats(s.h, obj + 0x15C, {c.distance});
        floats(s.h, obj + 0x10C, {24.0f});
        word(s.h, obj + 0x154, c.timer);
        word(s.h, obj + 0x188, static_cast<int32_t>(c.parameter_word));
        word(s.h, obj + 0x198, 3);
        word(s.h, obj + 0xD8, 0x1234);
        s.run(func_80308734);
        EXPECT_EQ(s.f(0xF4), c.scale_after) << c.name;
        ASSERT_EQ(s.drops.calls().size(), c.drops ? 1u : 0u) << c.name;
        if (c.drops) {
            EXPECT_EQ(call_args(s.drops.calls()[0], 3), (std::vector<uint32_t>{obj, 3, bits(20.0f)}));
            EXPECT_EQ(call_args(s.mark.calls()[0], 2), (std::vector<uint32_t>{obj, 1}));
        }
        EXPECT_EQ(s.w(0x14C), c.resets ? 0 : 6) << c.name;
        // The reset puts the object deep below ground. It waits for P beyond 1000 because
        // func_80308228 brings it up again within 1000.
        EXPECT_EQ(s.f(0x10C), c.resets ? -200.0f : 24.0f) << c.name;
        EXPECT_EQ(s.w(0xD8), c.resets ? 0 : 0x1234) << c.name;
        ASSERT_EQ(s.select.calls().size(), c.resets ? 1u : 0u) << c.name;
        if (c.resets) {
            EXPECT_EQ(s.select.calls()[0].a[0], 1u);
        }
        // The impact sound goes through the same fake, so the shrinking is told apart by its
        // number. It plays at timer 30 only.
        const bool shrink_sound = !s.sound.calls().empty() && s.sound.calls()[0].a[0] == 0x50744081u;
        EXPECT_EQ(shrink_sound, c.sound) << c.name;
    }
}

// During a pause the object turns toward the hop yaw. When the pause runs out, a measure above 700
// turns the yaw by 0x8000, half a turn, and pauses for 30; otherwise it hops with speed 10 and
// vertical speed 50. Ground contact without a pause is a landing.
TEST(Group18_211, HopsTurnBackPast700) {
    struct Case {
        std::string name;
        int32_t pause, measure;
        uint32_t status;
        float from_home;
        int32_t pause_after, measure_after, hop_yaw_after;
        float speed, vel_y;
        uint32_t sound;
    };
    // A landing stores the distance from home cut to a whole number, 555.9 as 555. After a turn
    // back the measure is 0, and the next landing stores 700 instead. As 700 is not above the
    // limit, the object can hop homeward before it is measured again.
    const Case cases[] = {
        {"turning", 3, 800, 0, 0.0f, 2, 800, 0x100, 5.0f, 1.0f, 0},
        {"hop on", 1, 700, 0x3, 0.0f, 0, 700, 0x100, 10.0f, 50.0f, 0x504C0081},
        {"turn back", 1, 701, 0x3, 0.0f, 30, 0, 0x8100, 5.0f, 25.0f, 0x504C0081},
        {"landing", 0, 5, 0x1, 555.9f, 15, 555, 0x100, 0.0f, 1.0f, 0x502A0081},
        {"first landing", 0, 0, 0x2, 555.9f, 15, 700, 0x100, 0.0f, 1.0f, 0x502A0081},
        {"in the air", 0, 5, 0x4, 555.9f, 0, 5, 0x100, 5.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        Riser s;
        s.distance_home = c.from_home;
        word(s.h, obj + 0x14C, 7);
        word(s.h, obj + 0x100, c.pause);
        word(s.h, obj + 0x110, c.measure);
        word(s.h, obj + 0x1AC, 0x100);
        word(s.h, obj + 0xEC, static_cast<int32_t>(c.status));
        floats(s.h, obj + 0xB0, {1.0f, 0.0f, 5.0f});
        s.run(func_80308BB8);
        EXPECT_EQ(s.w(0x100), c.pause_after) << c.name;
        EXPECT_EQ(s.w(0x110), c.measure_after) << c.name;
        EXPECT_EQ(s.w(0x1AC), c.hop_yaw_after) << c.name;
        EXPECT_EQ(s.f(0xB8), c.speed) << c.name;
        EXPECT_EQ(s.f(0xB0), c.vel_y) << c.name;
        ASSERT_EQ(s.sound.calls().size(), c.sound ? 1u : 0u) << c.name;
        if (c.sound) {
            EXPECT_EQ(s.sound.calls()[0].a[0], c.sound) << c.name;
        }
        if (c.pause) {
            EXPECT_EQ(call_args(s.turn.calls()[0], 2), (std::vector<uint32_t>{0x100, 3400}));
        }
        if (c.name == std::string("hop on")) {
            // The ground bits must go when a hop starts. With the pause now 0, old bits would read
            // as a landing on the next call.
            EXPECT_EQ(s.h.rdram.word(obj + 0xEC), 0u);
        }
    }
}

// The turn makes other_obj current, and its yaw of 0x1000 leaves P to one side, so its rate gains
// 8. The rate of obj must stay 0.
TEST(Group18_211, HandlersReReadTheCurrentObjectAfterEachCall) {
    Riser s;
    s.switch_to = other_obj;
    word(s.h, obj + 0xEC, 1);
    word(s.h, other_obj + 0x14C, 3);
    word(s.h, other_obj + 0x160, 0x2000);
    word(s.h, other_obj + 0xC8, 0x1000);
    // Calls the handler directly, as the ranges in run leave out current_pointer and other_obj.
    s.h.call(func_80308454, {{current_pointer, 4}, {obj, 0x260}, {other_obj, 0x260}});
    EXPECT_EQ(s.h.rdram.f32(other_obj + 0x108), 8.0f);
    EXPECT_EQ(s.f(0x108), 0.0f);
}
