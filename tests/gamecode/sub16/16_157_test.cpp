// Two-level lift platform, short timed states and a fading puff.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <cstring>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t object = 0x80300000;
constexpr uint32_t player = 0x80300800;

// Only the object may appear here: the lift and puff code reads the player's height, yaw and
// platform pointer without changing them.
const std::initializer_list<Range> changes = {{object, 0x260}};

// Unlike the kits that take full addresses, these helpers take offsets from the object; player
// fields are written through h directly.
struct LiftKit {
    Harness h;
    LiftKit() {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361158, {player});
    }
    void w(uint32_t offset, int32_t v) { h.rdram.write_words(object + offset, {static_cast<uint32_t>(v)}); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
    // Stores the middle height as well, because the lift code reads it from 0xFC to tell the upper
    // half from the lower: 100 and 500 give 300.
    void lift(float lower, float upper, int32_t mode) {
        f(0xF4, lower);
        f(0xF8, upper);
        f(0xFC, (lower + upper) * 0.5f);
        w(0x100, mode);
    }
    // Both choices are nonzero pointers, so the code has to compare with the current object and
    // not merely test for null.
    void on_lift(bool on) { h.rdram.write_words(player + 0x214, {on ? object : 0x80305000}); }
};

} // namespace

// The limit is drawn once, at timer 0, as 20 plus ten times the random number, cut to a whole
// number: 0.95 gives 29.5 and so 29. The state ends only when the timer is above the limit, so 25
// of 25 stays and 26 of 25 goes to state 0.
TEST(Group16_157, ATimedStateOf20To29Frames) {
    struct Case {
        int32_t timer, limit;
        float random;
        int32_t limit_after, state_after;
    };
    for (const Case& c : {Case{0, 0, 0.95f, 29, 7}, Case{0, 0, 0.0f, 20, 7}, Case{25, 25, 0.5f, 25, 7}, Case{26, 25, 0.5f, 25, 0}}) {
        SCOPED_TRACE(c.timer);
        LiftKit k;
        k.w(0x14C, 7);
        k.w(0x154, c.timer);
        k.w(0xF4, c.limit);
        Fake<fn::func_80383CB4> random{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.random); }};
        k.h.call(func_802AD078, changes);
        EXPECT_EQ(random.calls().size(), c.timer == 0 ? 1u : 0u);
        EXPECT_EQ(k.word(0xF4), c.limit_after);
        EXPECT_EQ(k.word(0x14C), c.state_after);
    }
}

// The effect and its sound belong to frame 0 and need a distance strictly below the 1000 stored at
// 0x803379C8. Frame 9 keeps the state and frame 10 moves to state 4.
TEST(Group16_157, ATenFrameStateWithAnEffect) {
    struct Case {
        int32_t timer;
        float distance;
        bool effect;
        int32_t state_after;
    };
    for (const Case& c : {Case{0, 999.5f, true, 7}, Case{0, 1000.0f, false, 7}, Case{1, 10.0f, false, 7}, Case{9, 10.0f, false, 7},
                          Case{10, 10.0f, false, 4}}) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.distance);
        LiftKit k;
        k.w(0x14C, 7);
        k.w(0x154, c.timer);
        k.f(0x15C, c.distance);
        k.h.rdram.write_f32(0x803379C8, 1000.0f);
        Fake<fn::func_802A50FC> effect;
        Fake<fn::func_802CA1E0> sound;
        k.h.call(func_802AD1A4, changes);
        ASSERT_EQ(effect.calls().size(), c.effect ? 1u : 0u);
        ASSERT_EQ(sound.calls().size(), c.effect ? 1u : 0u);
        if (c.effect) {
            EXPECT_EQ(effect.calls()[0].a[0], 1u);
            EXPECT_EQ(sound.calls()[0].a[0], 0x500CA081u);
        }
        EXPECT_EQ(k.word(0x14C), c.state_after);
    }
}

TEST(Group16_157, TheLiftsSetUp) {
    struct Case {
        uint16_t lower, upper, use_upper;
        uint32_t behaviour_match;
        float upper_after;
        int32_t mode;
    };
    // 0xFF9C is -100 as a signed halfword; read as unsigned it would put the lower stop at 65436.
    // Without the table's upper height, the object's own 300 is used, so the middle becomes (-100
    // + 300) / 2 = 100.
    for (const Case& c : {Case{100, 500, 1, 0, 500.0f, 2}, Case{0xFF9C, 500, 0, 0, 300.0f, 0}, Case{0xFF9C, 500, 0, 1, 300.0f, 1},
                          Case{100, 500, 0x0100, 0, 500.0f, 2}}) { // use_upper by its high byte
        LiftKit k;
        k.w(0x144, 2);
        k.f(0x168, 300.0f);
        // Each table entry is three halfwords, 6 bytes, so index 2 from 0x144 starts at offset 12.
        // The bytes are written high byte first.
        k.h.rdram.write(0x803302EC + 12, {static_cast<uint8_t>(c.lower >> 8), static_cast<uint8_t>(c.lower), static_cast<uint8_t>(c.upper >> 8),
                                          static_cast<uint8_t>(c.upper), static_cast<uint8_t>(c.use_upper >> 8), static_cast<uint8_t>(c.use_upper)});
        Fake<fn::func_802A14FC> behaviour{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.behaviour_match); }};
        k.h.call(func_802ADDF8, changes);
        const float lower = static_cast<float>(static_cast<int16_t>(c.lower));
        EXPECT_EQ(k.real(0xF4), lower);
        EXPECT_EQ(k.real(0xF8), c.upper_after);
        EXPECT_EQ(k.real(0xFC), (lower + c.upper_after) * 0.5f);
        EXPECT_EQ(k.word(0x100), c.mode);
        if (!c.use_upper) {
            ASSERT_EQ(behaviour.calls().size(), 1u);
            EXPECT_EQ(behaviour.calls()[0].a[0], 0x13000CFCu);
        }
    }
}

TEST(Group16_157, TheHiddenLiftShowsFarFromThePlayer) {
    struct Case {
        uint32_t kind;
        float distance;
        bool shown;
        int32_t state_after;
    };
    // Kind 1 is shown at any distance and never changes state here. Kind 0 needs more than 1200,
    // with 1200 itself refused, and then also moves to state 3.
    for (const Case& c : {Case{1, 0.0f, true, 5}, Case{0, 1200.5f, true, 3}, Case{0, 1200.0f, false, 5}, Case{1, 1200.5f, true, 5}}) {
        LiftKit k;
        k.w(0x14C, 5);
        k.f(0x15C, c.distance);
        Fake<fn::func_8029F6BC> hide;
        Fake<fn::func_8029F694> show;
        Fake<fn::func_802A14FC> behaviour{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.kind); }};
        call_log().clear();
        k.h.call(func_802AD76C, changes);
        // The hide has to come first, so that a show in the same call has the last word.
        EXPECT_EQ(call_log().front().callee, fn::func_8029F6BC);
        EXPECT_EQ(behaviour.calls()[0].a[0], 0x13000C64u);
        EXPECT_EQ(show.calls().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(k.word(0x14C), c.state_after);
    }
}

// Mode 2 leaves the lift where it is. Mode 1 puts it at the upper stop, and mode 0 picks the stop
// from the player's height: above the middle gives 500, otherwise 100. If the player is on it, the
// resulting height then selects state 2 above the middle and state 1 at or below it.
TEST(Group16_157, TheRestingLift) {
    struct Case {
        int32_t mode;
        float y, player_y;
        bool on;
        float y_after;
        int32_t state_after;
    };
    // lower 100, upper 500, middle 300
    const Case cases[] = {
        {2, 350.0f, 0.0f, true, 350.0f, 2},   {2, 250.0f, 0.0f, true, 250.0f, 1},   {2, 300.0f, 0.0f, true, 300.0f, 1},
        {2, 350.0f, 0.0f, false, 350.0f, 9},  {0, 250.0f, 300.5f, false, 500.0f, 9}, {0, 250.0f, 300.5f, true, 500.0f, 2},
        {0, 250.0f, 300.0f, true, 100.0f, 1}, {1, 250.0f, 0.0f, true, 500.0f, 2},    {1, 250.0f, 0.0f, false, 500.0f, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.y << " " << c.player_y << " " << c.on);
        LiftKit k;
        k.lift(100.0f, 500.0f, c.mode);
        // None of the transitions checked here leads to state 9, so finding it afterwards means
        // that the state was not written.
        k.w(0x14C, 9);
        k.f(0xA4, c.y);
        k.f(0xB0, -3.0f);
        k.h.rdram.write_f32(player + 0xA4, c.player_y);
        k.on_lift(c.on);
        k.h.call(func_802AD8F0, changes);
        EXPECT_EQ(k.real(0xB0), 0.0f);
        EXPECT_EQ(k.real(0xA4), c.y_after);
        EXPECT_EQ(k.word(0x14C), c.state_after);
    }
}

// The speed changes first and the height then follows the new speed: from 200 at rest the speed
// becomes -2 and the height 198. From -9 the step is held at -10, giving 190.
TEST(Group16_157, TheFallingLift) {
    struct Case {
        int32_t mode, timer;
        float y, speed, player_y;
        uint32_t on;
        float y_after, speed_after;
        int32_t state_after;
        bool landing_effect;
    };
    // Landing needs a height strictly below the lower stop. 105 - 10 = 95 is raised to 100 and
    // changes state, while 110 - 10 = 100 just touches and stays in state 9. Mode 1 then gives
    // state 4 and mode 2 state 3; mode 0 gives 1 if the player is above the middle, else 3. Mode 5
    // is stopped at 100 without a state change.
    const Case cases[] = {
        {0, 0, 200.0f, 0.0f, 0.0f, 1, 198.0f, -2.0f, 9, true},   {0, 0, 200.0f, 0.0f, 0.0f, 0, 198.0f, -2.0f, 9, false},
        {0, 3, 200.0f, -9.0f, 0.0f, 1, 190.0f, -10.0f, 9, false}, {0, 3, 200.0f, -10.0f, 0.0f, 1, 190.0f, -10.0f, 9, false},
        {1, 3, 105.0f, -8.0f, 0.0f, 0, 100.0f, -10.0f, 4, false}, {2, 3, 105.0f, -8.0f, 0.0f, 0, 100.0f, -10.0f, 3, false},
        {0, 3, 105.0f, -8.0f, 300.5f, 0, 100.0f, -10.0f, 1, false}, {0, 3, 105.0f, -8.0f, 300.0f, 0, 100.0f, -10.0f, 3, false},
        {5, 3, 105.0f, -8.0f, 0.0f, 0, 100.0f, -10.0f, 9, false}, {0, 3, 110.0f, -8.0f, 0.0f, 0, 100.0f, -10.0f, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.timer << " " << c.y << " " << c.speed);
        LiftKit k;
        k.lift(100.0f, 500.0f, c.mode);
        k.w(0x14C, 9);
        k.w(0x154, c.timer);
        k.f(0xA4, c.y);
        k.f(0xB0, c.speed);
        k.h.rdram.write_f32(player + 0xA4, c.player_y);
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802A3CFC> on{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, c.on); }};
        Fake<fn::func_802AD8BC> landing;
        // The fake must really move the speed, since the new height is computed from it. Limit and
        // step arrive as float bits in integer registers, and the sign of the step decides on
        // which side the limit applies.
        Fake<fn::func_8029E3E8> speed{[](uint8_t* r, velkor_context* x) {
            const uint32_t at = gpr(x, reg::a0);
            const float limit = bits_to_f32(gpr(x, reg::a1)), step = bits_to_f32(gpr(x, reg::a2));
            float v = lwc1(r, at) + step;
            if ((step >= 0 && v > limit) || (step < 0 && v < limit)) v = limit;
            swc1(r, at, v);
        }};
        k.h.call(func_802ADB88, changes);
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x40020001u);
        // Whether the player is on the lift is asked only at timer 0, so the effect cannot repeat
        // during the fall.
        EXPECT_EQ(on.calls().size(), c.timer == 0 ? 1u : 0u);
        EXPECT_EQ(landing.calls().size(), c.landing_effect ? 1u : 0u);
        ASSERT_EQ(speed.calls().size(), 1u);
        EXPECT_EQ(speed.calls()[0].a[0], object + 0xB0);
        EXPECT_EQ(speed.calls()[0].a[1], f32_to_bits(-10.0f));
        EXPECT_EQ(speed.calls()[0].a[2], f32_to_bits(-2.0f));
        EXPECT_EQ(k.real(0xA4), c.y_after);
        EXPECT_EQ(k.real(0xB0), c.speed_after);
        EXPECT_EQ(k.word(0x14C), c.state_after);
    }
}

// Opacity drops by 42 a frame and the puff goes once it is below 2: 44 leaves 2 and stays, 43
// leaves 1 and goes. From 255 the seventh frame gives 255 - 7 * 42 = -39, which is stored as it is
// and not raised to 0.
TEST(Group16_157, ThePuffFadesGrowsAndGoes) {
    struct Case {
        int32_t timer, opacity;
        int32_t opacity_after;
        bool removed;
    };
    for (const Case& c : {Case{0, 255, 213, false}, Case{3, 44, 2, false}, Case{3, 43, 1, true}, Case{6, 3, -39, true}}) {
        SCOPED_TRACE(c.opacity);
        LiftKit k;
        k.w(0x154, c.timer);
        k.w(0x17C, c.opacity);
        k.w(0xC8, 0x1111);
        k.h.rdram.write_words(player + 0xC8, {0x4321});
        const double d = 51.3;
        k.h.rdram.write_f64(0x803379D0, d);
        Fake<fn::func_802A308C> drift;
        Fake<fn::func_802A2644> move;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A0568> remove;
        k.h.call(func_802ADFD8, changes);
        // The player's yaw is taken on the first frame alone, so the puff keeps its direction if
        // the player turns later.
        EXPECT_EQ(k.word(0xC8), c.timer == 0 ? 0x4321 : 0x1111);
        ASSERT_EQ(drift.calls().size(), c.timer == 0 ? 1u : 0u);
        if (c.timer == 0) {
            EXPECT_EQ(drift.calls()[0].a[1], f32_to_bits(10.0f));
        }
        EXPECT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(k.word(0x17C), c.opacity_after);
        ASSERT_EQ(scale.calls().size(), 1u);
        // The scale uses the opacity after the drop, so it grows as the puff fades: 213 gives 41 /
        // 51.3 + 0.5, about 1.3. The sum is done in double and rounded once to float, as the exact
        // comparison requires.
        EXPECT_EQ(scale.calls()[0].f12, static_cast<float>((254 - c.opacity_after) / d + 0.5));
        EXPECT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
        for (const auto& call : remove.calls()) EXPECT_EQ(call.a[0], object);
    }
}
