// Object kinds at 0x802E9D98-0x802EB104: the ridden flyer, the rising popper and an initialiser.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using unit16c::Object;
using unit16c::w;
using unit16c::sn;
using unit16c::cs;

// Checks flight arithmetic, state changes and start values of objects in simulated memory. The
// mover and the popper are compared with formulas worked out here from the planted sine table,
// mostly bit for bit, so the order of float operations is part of what is tested. The take-off and
// the ride replace the mover with a fake, so they check just the speed handed to it and the fields
// around it. Limits are planted in memory before the call, and the cases sit on and just past
// them.
TEST(Group16_179, TheMoverFliesAlongPitchAndYaw) {
    struct Case {
        int32_t speed;
        uint32_t pitch, yaw;
        int16_t frame;
    };
    const Case cases[] = {
        {60, 0x1234CE38, 0x2800, 0},    // nose up (-12744), frame 0: the sound
        {20, 1820, 0xFFFF9000, 3},
        {20, 0, 0x4000, 1000},          // the bob angle passes 16 bits
        {-7, 0x7000, 0x10, -3},         // a negative frame and speed
        {13, 0x2E30, 0x1560, 5},        // (cos p * speed) * sin w and y - (vy + bob) round apart from their regroupings
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " " << c.frame);
        Harness h;
        sub16::plant_sine_table(h);
        h.rdram.write_f64(0x80338568, 91.5);
        Object o(h, 2);
        o.s32(0xC4, static_cast<int32_t>(c.pitch));
        o.s32(0xC8, static_cast<int32_t>(c.yaw));
        o.s16(0x40, c.frame);
        o.f32(0xA0, 100.1f);
        o.f32(0xA4, -2000.3f);
        o.f32(0xA8, 7.7f);
        Fake<fn::func_802CA1E0> sound;
        h.args({w(c.speed), 0x11111111, 0x22222222}).call(func_802E9D98, {o.range()});
        // Angles wrap at 16 bits, so only the low half picks the sine: yaw 0xFFFF9000 acts as
        // 0x9000.
        const uint32_t p = c.pitch & 0xFFFF, yw = c.yaw & 0xFFFF;
        const float speed = static_cast<float>(c.speed);
        // The horizontal speed is formed first and then split by yaw. Multiplying in another order
        // can change the last bit, which the comparisons below would report.
        const float vy = sn(h, p) * speed, hz = cs(h, p) * speed;
        const float vx = hz * sn(h, yw), vz = hz * cs(h, yw);
        EXPECT_EQ(f32_to_bits(o.f32(0xB0)), f32_to_bits(vy));
        EXPECT_EQ(f32_to_bits(o.f32(0xAC)), f32_to_bits(vx));
        EXPECT_EQ(f32_to_bits(o.f32(0xB4)), f32_to_bits(vz));
        EXPECT_EQ(f32_to_bits(o.f32(0xA0)), f32_to_bits(100.1f + vx));
        EXPECT_EQ(f32_to_bits(o.f32(0xA8)), f32_to_bits(7.7f + vz));
        // The product is truncated to an integer before it is cut to 16 bits. Frame 1000 gives
        // 91500, or 0x1656C, and so 0x656C; frame -3 gives -274.5, then -274, and so 0xFEEE.
        const uint32_t bob = static_cast<uint32_t>(static_cast<int32_t>(91.5 * c.frame)) & 0xFFFF;
        // The bob swings by 50 / 4 = 12.5 at most. It is added to vy first and the sum is then
        // subtracted, which keeps the rounding expected here.
        EXPECT_EQ(f32_to_bits(o.f32(0xA4)), f32_to_bits(-2000.3f - (vy + cs(h, bob) * 50.0f / 4.0f)));
        ASSERT_EQ(sound.calls().size(), c.frame == 0 ? 1u : 0u);
        if (c.frame == 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x300A0081u);
        }
    }
}

TEST(Group16_179, TheTakeOffTurnsToTheOriginAndClimbs) {
    struct Case {
        int32_t timer;
        float y;
        bool sound;
        int32_t state_after;
    };
    // Both limits are exclusive: the sound starts at timer 29, not 28, and the state changes above
    // 500, not at it. The two are independent, as the first three rows show.
    const Case cases[] = {{28, 500.0f, false, 0}, {29, 500.0f, true, 0}, {0, 500.5f, false, 1}, {100, 9000.0f, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.y);
        Harness h;
        h.rdram.write_f32(0x80338570, 500.0f);
        Object o(h, 2);
        o.f32(0xA0, -30.5f);
        o.f32(0xA4, c.y);
        o.f32(0xA8, 44.25f);
        o.s32(0xC8, 0x1234ABCD);
        o.s32(0x154, c.timer);
        o.s32(0x14C, 0);
        o.s16(0x40, 17);
        Fake<fn::func_8037A9A8> angle{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x3000); }};
        // The turned yaw is negative as a 32-bit value and must be stored as returned, without
        // being cut to 16 bits.
        Fake<fn::func_8029E530> turn{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0xFFFFB5CD); }};
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802E9D98> mover;
        h.call(func_802EA144, {o.range()});
        ASSERT_EQ(angle.calls().size(), 1u);
        // The arguments are the negated z and then the negated x, the direction from the flyer at
        // (-30.5, 44.25) back to the origin.
        EXPECT_EQ(angle.calls()[0].f12, -44.25f);
        EXPECT_EQ(angle.calls()[0].f14, 30.5f);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], 0x1234ABCDu);
        EXPECT_EQ(turn.calls()[0].a[1], 0x3000u);
        EXPECT_EQ(turn.calls()[0].a[2], 1280u);
        EXPECT_EQ(o.s32(0xC8), static_cast<int32_t>(0xFFFFB5CD));
        EXPECT_EQ(o.s32(0xC4), 52792);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x40108001u);
        }
        // The sound and the frame go together: whenever the sound plays the animation frame is set
        // to 1, otherwise the planted 17 stays.
        EXPECT_EQ(o.s16(0x40), c.sound ? 1 : 17);
        EXPECT_EQ(o.s32(0x14C), c.state_after);
        ASSERT_EQ(mover.calls().size(), 1u);
        EXPECT_EQ(mover.calls()[0].a[0], 60u);
    }
}

namespace {

// Sets up a flyer and a player for one state of the ride. The Harness is declared first because
// both objects are built from it. The end height of -100 is planted in memory, and the player's
// word starts at 0x41 so that an added 0x80 shows as 0xC1.
struct Ride {
    Harness h;
    Object o{h, 2};
    Object player{h, 0, false};
    Ride(int32_t state, float y, int32_t timer) {
        h.rdram.write_words(0x80361158, {player.at});
        h.rdram.write_f32(0x80338574, -100.0f);
        o.s32(0x14C, state);
        o.s32(0x154, timer);
        o.f32(0xA0, 8100.5f);
        o.f32(0xA4, y);
        o.f32(0xA8, -3.25f);
        player.s32(0x134, 0x41);
    }
};

} // namespace

TEST(Group16_179, TheRideRunsItsStatesAndKeepsTheFlyerInBounds) {
    struct Case {
        int32_t state;
        float y;
        int32_t timer;
        uint32_t sequence_v0;
        int32_t state_after;
        int32_t pitch;       // 0x7777 when untouched
        bool steered, flagged, cleared, player_bit;
        int speed;           // 0 no mover
    };
    // In the second row the sequence would report its end, yet the state stays 1, because at
    // exactly -100 it is not called. Both 1 and 0xFF count as ended. In state 2 the player's bit
    // comes after frame 60, so timer 60 leaves it clear and 61 sets it. States 0 and 3 leave the
    // pitch alone.
    const Case cases[] = {
        {0, -500.0f, 0, 0, 0, 0x7777, false, false, false, false, 0},
        {1, -100.0f, 0, 1, 1, 1820, true, false, false, false, 20},   // at the end height: not below it
        {1, -100.5f, 0, 0, 1, 1820, true, true, false, false, 20},    // below: the sequence runs on
        {1, -100.5f, 0, 1, 2, 1820, true, true, true, false, 20},     // it has ended
        {1, -100.5f, 0, 0xFF, 2, 1820, true, true, true, false, 20},
        {2, 5.0f, 60, 0, 2, 0, true, false, false, false, 20},
        {2, 5.0f, 61, 0, 2, 0, true, false, false, true, 20},
        {3, 5.0f, 99, 0, 3, 0x7777, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.y << " " << c.timer);
        Ride r(c.state, c.y, c.timer);
        r.o.s32(0xC4, 0x7777);
        Fake<fn::func_802EA144> takeoff;
        Fake<fn::func_802E9CF4> steer;
        Fake<fn::func_802A4750> set_bits;
        Fake<fn::func_802A4774> clear_bits;
        Fake<fn::func_8028FF04> sequence{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.sequence_v0); }};
        // the mover moves the flyer (far below the end height): the height test and the bounds still see
        // the start-of-frame point
        Fake<fn::func_802E9D98> mover{[](uint8_t* rd, velkor_context*) {
            swc1(rd, lw(rd, 0x80361160) + 0xA0, 1.0f);
            swc1(rd, lw(rd, 0x80361160) + 0xA4, -5000.0f);
        }};
        Fake<fn::func_802E9F60> bounds;
        r.h.call(func_802EA258, {r.o.range(), r.player.range()});
        EXPECT_EQ(takeoff.calls().size(), c.state == 0 ? 1u : 0u);
        EXPECT_EQ(steer.calls().size(), c.steered ? 1u : 0u);
        EXPECT_EQ(r.o.s32(0xC4), c.pitch);
        ASSERT_EQ(set_bits.calls().size(), c.flagged ? 1u : 0u);
        ASSERT_EQ(sequence.calls().size(), c.flagged ? 1u : 0u);
        if (c.flagged) {
            EXPECT_EQ(set_bits.calls()[0].a[0], 10u);
            EXPECT_EQ(sequence.calls()[0].a[0], 162u);
            EXPECT_EQ(sequence.calls()[0].a[1], r.o.at);
            EXPECT_EQ(sequence.calls()[0].a[2], 45u);
        }
        ASSERT_EQ(clear_bits.calls().size(), c.cleared ? 1u : 0u);
        if (c.cleared) {
            EXPECT_EQ(clear_bits.calls()[0].a[0], 10u);
        }
        EXPECT_EQ(r.o.s32(0x14C), c.state_after);
        EXPECT_EQ(static_cast<uint32_t>(r.player.s32(0x134)), c.player_bit ? 0xC1u : 0x41u);
        ASSERT_EQ(mover.calls().size(), c.speed != 0 ? 1u : 0u);
        if (c.speed != 0) {
            EXPECT_EQ(mover.calls()[0].a[0], static_cast<uint32_t>(c.speed));
        }
        ASSERT_EQ(bounds.calls().size(), 1u);
        // These are the coordinates planted before the call. The fake mover has already replaced x
        // and y by 1 and -5000, so reading the object again at this point would pass those
        // instead.
        EXPECT_EQ(bounds.calls()[0].f12, 8100.5f);
        EXPECT_EQ(bounds.calls()[0].f14, c.y);
        EXPECT_EQ(bounds.calls()[0].a[2], f32_to_bits(-3.25f));
        // The bounds check closes the frame in each state, including state 3, where nothing else
        // is called.
        EXPECT_EQ(gvda::testing::call_log().back().callee, fn::func_802E9F60);
        if (c.steered) {
            // steering comes first, the mover after the height test
            EXPECT_EQ(gvda::testing::call_log().front().callee, fn::func_802E9CF4);
        }
    }
}

TEST(Group16_179, ThePopperPulsesRisesAndPops) {
    struct Case {
        float y;
        int32_t timer;
        bool pops, removed;
    };
    // the surface is at -100
    const Case cases[] = {{-100.0f, 0, false, false}, {-99.5f, 0, true, true}, {-500.0f, 60, false, false},
                          {-500.0f, 61, false, true}, {50.0f, 61, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.y << " " << c.timer);
        Harness h;
        sub16::plant_sine_table(h);
        // The surface is a signed halfword: 0xFF9C is -100.
        h.rdram.write({0x8033B1E6}, {0xFF, 0x9C});
        Object o(h, 3);
        Object child(h, 4, false);
        o.s32(0xFC, 0x7FFF3456);
        o.s32(0x100, -0x2000);
        o.s32(0x104, 0x1000);
        o.s32(0x108, -0x300);
        o.f32(0xA4, c.y);
        o.f32(0xB0, 2.5f);
        o.s32(0x154, c.timer);
        const int16_t active = o.s16(0x74);
        Fake<fn::func_8029EDCC> spawn{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, child.at); }};
        h.call(func_802EAD3C, {o.range()});
        // The scale uses the angle as it was before this frame's step, cut to 16 bits, so
        // 0x7FFF3456 is looked up as 0x3456 and -0x2000 as 0xE000.
        EXPECT_EQ(f32_to_bits(o.f32(0x2C)), f32_to_bits(static_cast<float>(2.0 + 0.5 * static_cast<double>(sn(h, 0x3456)))));
        EXPECT_EQ(f32_to_bits(o.f32(0x30)), f32_to_bits(static_cast<float>(2.0 + 0.5 * static_cast<double>(sn(h, 0xE000)))));
        // The full 32-bit angle is stepped and stored without being wrapped: 0x7FFF3456 + 0x1000
        // is 0x7FFF4456.
        EXPECT_EQ(o.s32(0xFC), static_cast<int32_t>(0x7FFF4456));
        EXPECT_EQ(o.s32(0x100), -0x2300);
        ASSERT_EQ(spawn.calls().size(), c.pops ? 1u : 0u);
        if (c.pops) {
            EXPECT_EQ(spawn.calls()[0].a[0], o.at);
            EXPECT_EQ(spawn.calls()[0].a[1], 165u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13002D28u);
        }
        EXPECT_EQ(o.s16(0x74), c.removed ? 0 : active);
        // A pop lifts the object by 5 and the vertical speed of 2.5 still applies, so -99.5 ends
        // at -92. The removal does not cut the frame short, and the timer also advances.
        EXPECT_EQ(o.f32(0xA4), c.y + (c.pops ? 5.0f : 0.0f) + 2.5f);
        EXPECT_EQ(o.s32(0x154), c.timer + 1);
    }
}

TEST(Group16_179, TheInitialiserSetsHomeParametersAndSizes) {
    Harness h;
    Object o(h, 5);
    o.f32(0xA0, 1.5f);
    o.f32(0xA4, -2.5f);
    o.f32(0xA8, 3e10f);
    // Arbitrary words, to show that both are copied from here bit for bit into 0x170 and 0x174.
    h.rdram.write_words(0x80338588, {0xCAFEF00D, 0x0BADBEEF});
    Fake<fn::func_8029F464> animation;
    Fake<fn::func_802A34A4> hitbox;
    h.call(func_802EB104, {o.range()});
    ASSERT_EQ(animation.calls().size(), 1u);
    EXPECT_EQ(animation.calls()[0].a[0], 0u);
    EXPECT_EQ(o.f32(0x164), 1.5f);
    EXPECT_EQ(o.f32(0x168), -2.5f);
    EXPECT_EQ(o.f32(0x16C), 3e10f);
    EXPECT_EQ(o.s32(0x144), 1);
    EXPECT_EQ(o.f32(0xE4), 5.0f);
    EXPECT_EQ(static_cast<uint32_t>(o.s32(0x170)), 0xCAFEF00Du);
    EXPECT_EQ(static_cast<uint32_t>(o.s32(0x174)), 0x0BADBEEFu);
    ASSERT_EQ(hitbox.calls().size(), 1u);
    EXPECT_EQ(hitbox.calls()[0].a[0], o.at);
    EXPECT_EQ(hitbox.calls()[0].a[1], 0x80332684u);
}
