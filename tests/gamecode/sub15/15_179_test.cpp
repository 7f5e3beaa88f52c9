// Swinging, turning and spawning object routines.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Runs game routines on emulated memory, with the functions they call replaced by fakes, then
// checks which calls were made and what was left in memory. A typical test makes its fakes and a
// Harness, lays out an object through with_active, plants further fields, calls the routine and
// compares. Fakes record calls, give a fixed answer or act as a small model, such as turn_angle
// and approach, whose result the routine goes on to use. The shared state is memory at fixed
// addresses, reached through the pointer at active_object. Where call order matters, the common
// call_log is cleared after the setup.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
// The object blocks lie at least 0x1000 apart, and the largest offset used here is +0x218, so a
// field of one object can't fall inside another.
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t parent = 0x80311000;
constexpr uint32_t child = 0x80314000;

// Writes obj and primary into the two global pointer words, links parent at +0x68, then fills
// three words from +0x14C: the state, a zero at +0x150 and the timer at +0x154. Other fields have
// to be planted separately before the routine is called.
Harness& with_active(Harness& h, int32_t action, int32_t timer = 0) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(primary_object, {primary});
    h.rdram.write_words(obj + 0x68, {parent});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action), 0, static_cast<uint32_t>(timer)});
    return h;
}

// Reads a word as signed, so that a count of -1 compares with int32_t expectations and not with
// 0xFFFFFFFF.
int32_t word_of(Harness& h, uint32_t at) { return static_cast<int32_t>(h.rdram.word(at)); }

// An angle has 16 bits to the full turn, and dropping the low four leaves an index of 0 to 4095
// into 4-byte floats. Angle 0x4000 gives index 0x400 and byte offset 0x1000, which is where cos_of
// starts for angle 0, so the cosine is the same table read a quarter turn further on.
float sin_of(Harness& h, uint16_t a) { return h.rdram.f32(0x80386000 + 4 * (a >> 4)); }
float cos_of(Harness& h, uint16_t a) { return h.rdram.f32(0x80387000 + 4 * (a >> 4)); }

// Stands in for func_8029E530: moves current toward target by at most step and lands on the target
// when the gap is step or less. The s16 cast of the difference picks the shorter way round: from
// 0x7000 to 0x9000, held as -0x7000, the raw gap of -0xE000 wraps to 0x2000, so the angle climbs
// through 0x8000. The answer is sign-extended into v0.
void turn_angle(uint8_t*, velkor_context* ctx) {
    const int16_t current = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t step = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int32_t d = static_cast<int16_t>(target - current);
    const int32_t next = d > step ? current + step : d < -step ? current - step : target;
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(next)));
}

// func_802FA544: v toward the target by |step|; 1 once it reaches it.
void approach(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0);
    // An address comes first in the argument list, so the two floats arrive as raw bits in a1 and
    // a2 and have to be converted back. With fabs a negative step acts by its size, and the
    // direction comes from the comparison below.
    const float target = bits_to_f32(gpr(ctx, reg::a1)), step = std::fabs(bits_to_f32(gpr(ctx, reg::a2)));
    float v = lwc1(rdram, at);
    bool reached = false;
    // Touching or passing the target counts as arrival: 40 plus 20 toward 50 gives 60, which is
    // stored as 50 and answered with 1. A value already equal to the target takes the else branch,
    // passes it and is put back, so it answers 1 as well.
    if (v < target) {
        v += step;
        reached = v >= target;
    } else {
        v -= step;
        reached = v <= target;
    }
    if (reached) {
        v = target;
    }
    swc1(rdram, at, v);
    set_gpr(ctx, reg::v0, reached ? 1 : 0);
}

} // namespace

// One step of the swing: the angle at +0x1B0 drops by the whole part of |sin(phase) * 370|, and
// the point handed to func_802C8B8C is the primary object's position shifted by the arc between
// the old and the new angle.
TEST(Group15_179, SwingPlacesTheSharedPoint) {
    struct Case {
        uint16_t swing, phase, yaw;
    };
    // The second case crosses zero: with a sine of -1 at phase 0xC000 the step is 370, and 0x0100
    // - 370 is -114, which the halfword keeps as 0xFF8E. Its negative sine also needs the absolute
    // value, or the angle would grow.
    for (const Case c : {Case{0x1000, 0x4000, 0x0000}, Case{0x0100, 0xC000, 0x2000}, Case{0xFF00, 0x0800, 0x9000}}) {
        SCOPED_TRACE(c.swing);
        // Has to answer in f0, because the routine takes the size of its step from this result; a
        // fake that just recorded the call would give it no step to use.
        Fake<fn::func_802A3634> magnitude([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); });
        Fake<fn::func_802C8B8C> place;
        Harness h;
        with_active(h, 0);
        plant_sine(h);
        half(h, obj + 0x1B0, static_cast<int16_t>(c.swing));
        half(h, obj + 0x1B2, static_cast<int16_t>(c.phase));
        // The 3 in the upper half is there to be ignored: the expectations use the low 16 bits as
        // the yaw. Indexing with the whole word would start at entry 0x3000, well past the end of
        // the table.
        h.rdram.write_words(obj + 0xC8, {0x30000u | c.yaw});
        h.rdram.write_f32(primary + 0xA0, 100.0f);
        h.rdram.write_f32(primary + 0xA4, 200.0f);
        h.rdram.write_f32(primary + 0xA8, 300.0f);
        h.call(func_8030AD04, {{obj + 0x1B0, 2}});
        ASSERT_EQ(magnitude.calls().size(), 1u);
        EXPECT_EQ(magnitude.calls()[0].f12, sin_of(h, c.phase) * 370.0f);
        // The step is truncated before it is subtracted, and the order matters: 100 less a step of
        // 12.7 gives 88 this way, but 87 if the difference were truncated instead.
        const int32_t d = static_cast<int32_t>(std::fabs(sin_of(h, c.phase) * 370.0f));
        const uint16_t now = static_cast<uint16_t>(c.swing - d);
        EXPECT_EQ(h.rdram.half(obj + 0x1B0), now);
        // 440 times the change in cosine is the horizontal travel, and 440 times the change in
        // sine the vertical one. Yaw splits the horizontal part, sine to x and cosine to z, while
        // the vertical part is subtracted from the height. The comparisons are exact, so
        // regrouping these operations could fail through rounding alone.
        const float r = (cos_of(h, now) - cos_of(h, c.swing)) * 440.0f;
        const float up = (sin_of(h, now) - sin_of(h, c.swing)) * 440.0f;
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].f12, 100.0f + sin_of(h, c.yaw) * r);
        EXPECT_EQ(place.calls()[0].f14, 200.0f - up);
        // The third float argument travels in a2 as raw bits, so it is compared as bits.
        EXPECT_EQ(place.calls()[0].a[2], f32_to_bits(300.0f + cos_of(h, c.yaw) * r));
    }
}

// Stopping takes two conditions together: the value at +0x100 below 320 and a nonzero halfword at
// +0x1AC. 319.5 with the flag stops, 320.0 with it doesn't, and 100.0 without it doesn't either.
TEST(Group15_179, TurnStopsWithinReach) {
    for (const auto& [reach, flag, stops] : {std::tuple{319.5f, int16_t{1}, true}, std::tuple{320.0f, int16_t{1}, false},
                                             std::tuple{100.0f, int16_t{0}, false}}) {
        SCOPED_TRACE(reach);
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_80277F50> segmented(gives(0x8060FBB8));
        Fake<fn::func_8037A9A8> angle(gives(0));
        Fake<fn::func_802FA5D0> speed;
        Fake<fn::func_8029E530> turn(turn_angle);
        Harness h;
        with_active(h, 0);
        h.rdram.write_f32(obj + 0x100, reach);
        half(h, obj + 0x1AC, flag);
        // Nonzero starting values make the clearing visible: +0x104 and +0xB8 must end at zero
        // after a stop, which would prove nothing if they began there.
        h.rdram.write_words(obj + 0x104, {7});
        h.rdram.write_f32(obj + 0xB8, 9.0f);
        h.rdram.write_words(obj + 0xC8, {0x1000});
        h.call(func_8030AE9C, {{obj + 0x1B0, 2}, {obj + 0x218, 4}, {obj + 0x14C, 4}, {obj + 0xB8, 4},
                               {obj + 0x104, 4}, {obj + 0xC8, 4}, {obj + 0x118, 4}});
        // Expected whether or not the turn stops, so this store doesn't hang on the outcome of the
        // distance test.
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(obj + 0x1B0)), -9972);
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[0], 1u);
        EXPECT_EQ(sound.calls().size(), stops ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), stops ? 1u : 0u);
        // A stop moves the state from 0 to 1 and leaves without calling func_8029E530. The handle
        // stored at +0x218 is the answer 0x8060FBB8, not the segmented address 0x0600FBB8 that was
        // passed in.
        if (stops) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50376081u);
            ASSERT_EQ(segmented.calls().size(), 1u);
            EXPECT_EQ(segmented.calls()[0].a[0], 0x0600FBB8u);
            EXPECT_EQ(h.rdram.word(obj + 0x218), 0x8060FBB8u);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
            EXPECT_EQ(h.rdram.word(obj + 0x104), 0u);
            EXPECT_EQ(h.rdram.word(obj + 0x118), 0u);
            EXPECT_TRUE(turn.calls().empty());
        } else {
            EXPECT_EQ(turn.calls().size(), 1u);
        }
    }
}

// The handle goes to the object that is current when func_80277F50 has answered.
TEST(Group15_179, TurnHandleStoredInTheCurrentObject) {
    Fake<fn::func_8029F4B4> animation;
    Fake<fn::func_802CA1E0> sound;
    // Switches the active pointer in the middle of the call and then answers. A routine that went
    // on using the pointer it loaded at the start would put the handle into obj, where the last
    // check expects zero.
    Fake<fn::func_80277F50> segmented([](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, active_object, child);
        set_gpr(ctx, reg::v0, 0x8060FBB8);
    });
    Harness h;
    with_active(h, 0);
    h.rdram.write_f32(obj + 0x100, 100.0f);
    half(h, obj + 0x1AC, 1);
    // The address and size pairs cover what changes during the call, so active_object is listed
    // because the fake rewrites it. +0x1B0 belongs to obj, being stored before the switch, while
    // the later stores fall in child.
    h.call(func_8030AE9C, {{active_object, 4}, {obj + 0x1B0, 2}, {child + 0x218, 4}, {child + 0x14C, 4}, {child + 0xB8, 4},
                           {child + 0x104, 4}, {child + 0x118, 4}});
    ASSERT_EQ(segmented.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(child + 0x218), 0x8060FBB8u);
    EXPECT_EQ(h.rdram.word(obj + 0x218), 0u);
}

// Steering works in stages: choose a target angle, take a fiftieth of the gap as the wanted rate,
// move the rate at +0x104 toward that by at most 5, then add the rate to the yaw at +0xC8. The
// change of yaw is kept at +0x118.
TEST(Group15_179, TurnTowardTheTarget) {
    struct Case {
        const char* name;
        bool held;
        uint32_t yaw;
        int16_t centre;
        uint32_t angle;           // func_8037A9A8 result
        uint32_t primary_d4;
        int32_t rate;
        uint32_t step_target;     // a1 of func_8029E530
        float speed_target;
        int32_t change_extra = 0; // +0x118 beyond the rate: the kept yaw is the s16 low half
    };
    // Traced for "held, behind truncates": the gap is -0x100, and -256 / 50 gives -5, since the
    // division drops the fraction toward zero. From a rate of 2 that is 7 away, more than the
    // limit of 5, so the rate becomes -3 and the yaw 0x0FFD.
    const Case cases[] = {
        // Held: the target is the primary object's +0xD6; (0x1031 - 0x1000) / 50 = 0 (49 units).
        {"held, less than 50", true, 0x1000, 0, 0, 0x77771031, 0, 0, 10.0f},
        {"held, 0x1000 ahead", true, 0x1000, 0, 0, 0x2000, 0, 0x1000 / 50, 10.0f},
        {"held, behind truncates", true, 0x1000, 0, 0, 0x0F00, 2, static_cast<uint32_t>(-0x100 / 50), 10.0f},
        // +0xC8 = 0x9000 kept as the s16 -0x7000: +0x118 = 0x9005 + 0x7000.
        {"held, yaw past 0x8000", true, 0x9000, 0, 0, 0x9100, 0, 0x100 / 50, 10.0f, 0x10000},
        // Free: t = 0x4000 - 0x1000; yaw - centre = 0x0800 (sign clear): target = centre + t.
        {"free, ahead", false, 0x1800, 0x1000, 0x1000, 0, 0, (0x4000 - 0x1000 + 0x1000 - 0x1800) / 50, 5.0f},
        // yaw - centre = -0x800 (bit 0x8000 set): target = centre - t.
        {"free, behind", false, 0x0800, 0x1000, 0x1000, 0, 0, static_cast<uint32_t>((0x1000 - 0x3000 - 0x0800) / 50), 5.0f},
    };
    // In both free cases the gap is 0x2800 in size, so the wanted rate is 204 or -204 and the
    // limit of 5 decides what is stored. Negative wanted rates are kept in unsigned form because
    // recorded arguments are 32-bit register values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_8037A9A8> angle(gives(c.angle));
        Fake<fn::func_802FA5D0> speed;
        Fake<fn::func_8029E530> turn(turn_angle);
        Harness h;
        with_active(h, 0);
        // 500 is beyond the stopping distance of 320 and +0x1AC isn't planted, so the routine goes
        // on to steer. The 2500 at +0xF4 less this 500 agrees with the 2000 expected in f12 of the
        // angle call.
        h.rdram.write_f32(obj + 0x100, 500.0f);
        h.rdram.write_f32(obj + 0xF4, 2500.0f);
        h.rdram.write_words(obj + 0xC8, {c.yaw});
        h.rdram.write_words(obj + 0x104, {static_cast<uint32_t>(c.rate)});
        half(h, obj + 0x1AE, c.centre);
        // Held means that +0x214 of the primary object points back at obj. Zero there selects the
        // free branch, which asks func_8037A9A8 for its angle and wants a speed of 5 instead of
        // 10.
        h.rdram.write_words(primary + 0x214, {c.held ? obj : 0u});
        h.rdram.write_words(primary + 0xD4, {c.primary_d4});
        h.call(func_8030AE9C, {{obj + 0x1B0, 2}, {obj + 0x104, 4}, {obj + 0xC8, 4}, {obj + 0x118, 4}});
        ASSERT_EQ(angle.calls().size(), c.held ? 0u : 1u);
        if (!c.held) {
            EXPECT_EQ(angle.calls()[0].f12, 2000.0f);
            EXPECT_EQ(angle.calls()[0].f14, 500.0f);
        }
        ASSERT_EQ(speed.calls().size(), 1u);
        EXPECT_EQ(speed.calls()[0].f12, c.speed_target);
        EXPECT_EQ(speed.calls()[0].f14, 0.5f);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], static_cast<uint32_t>(c.rate));
        EXPECT_EQ(turn.calls()[0].a[1], c.step_target);
        EXPECT_EQ(turn.calls()[0].a[2], 5u);
        // Works out the limited rate a second time, without the 16-bit wrap of turn_angle, which
        // rates this small don't need.
        const int32_t d = static_cast<int16_t>(c.step_target) - c.rate;
        const int32_t rate = d > 5 ? c.rate + 5 : d < -5 ? c.rate - 5 : static_cast<int16_t>(c.step_target);
        EXPECT_EQ(word_of(h, obj + 0x104), rate);
        // The rate is added to the whole word with unsigned wrap: a rate of -5 on yaw 0x0800
        // leaves 0x07FB.
        EXPECT_EQ(h.rdram.word(obj + 0xC8), c.yaw + static_cast<uint32_t>(rate));
        EXPECT_EQ(word_of(h, obj + 0x118), rate + c.change_extra);
    }
}

// With argument 1 the routine stores 1 at +0x10C, enters state 2 and restarts the phase at +0x1B2.
// The planted 0x1234 shows that the zero comes from a store and wasn't there before.
TEST(Group15_179, SwingStateSetter) {
    Harness h;
    with_active(h, 0);
    half(h, obj + 0x1B2, 0x1234);
    h.args({1}).call(func_8030B0B8, {{obj + 0x10C, 4}, {obj + 0x14C, 4}, {obj + 0x1B2, 2}});
    EXPECT_EQ(h.rdram.word(obj + 0x10C), 1u);
    EXPECT_EQ(h.rdram.word(obj + 0x14C), 2u);
    EXPECT_EQ(h.rdram.half(obj + 0x1B2), 0u);
}

// Standing means that the float at +0xB8 is zero, and the hop also needs a timer above 30. A timer
// of 99 with speed 1.0 therefore gives neither the facing calls nor the hop, while the floor check
// and the move by 78 happen in all three cases.
TEST(Group15_179, StandsThenHopsOff) {
    struct Case {
        float speed;
        int32_t timer;
        bool standing, hop;
    };
    for (const Case c : {Case{0.0f, 30, true, false}, Case{0.0f, 31, true, true}, Case{1.0f, 99, false, false}}) {
        SCOPED_TRACE(c.timer);
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A2320> floor_check;
        // Its call of func_8029E714 takes a1 = the primary object, which a1 still holds after it.
        Fake<fn::func_802FA4C4> face([](uint8_t*, velkor_context* ctx) {
            // Overwriting a1 matters: left alone it would still hold 1000 from this call, and the
            // later check that func_8029E5EC gets 1000 would pass even if the routine never loaded
            // it again.
            set_gpr(ctx, reg::a1, primary);
            set_gpr(ctx, reg::v0, 0x0321);
        });
        Fake<fn::func_8029E5EC> turn(gives(0));
        Fake<fn::func_802FA1F8> jump;
        Fake<fn::func_802A2348> move;
        Harness h;
        with_active(h, 2, c.timer);
        // Entries are compared by position further down, so calls left over from an earlier case
        // would shift the whole sequence.
        call_log().clear();
        h.rdram.write_f32(obj + 0xB8, c.speed);
        h.rdram.write_words(obj + 0xC4, {0x1001});
        h.rdram.write_words(obj + 0xD0, {5});
        // Differs from 0x0321, the answer of func_802FA4C4, so the check on a0 tells an angle read
        // from +0x160 apart from one left in v0.
        h.rdram.write_words(obj + 0x160, {0x2468});
        h.call(func_8030C210, {{obj + 0xD0, 4}});
        EXPECT_EQ(animation.calls()[0].a[0], 1u);
        EXPECT_EQ(floor_check.calls().size(), 1u);
        ASSERT_EQ(face.calls().size(), c.standing ? 1u : 0u);
        ASSERT_EQ(turn.calls().size(), c.standing ? 1u : 0u);
        if (c.standing) {
            EXPECT_EQ(face.calls()[0].f12, 120.0f);
            EXPECT_EQ(face.calls()[0].a[1], 1000u);
            EXPECT_EQ(turn.calls()[0].a[0], 0x2468u);
            EXPECT_EQ(turn.calls()[0].a[1], 1000u);
        }
        // 0x1001 + 0x7FFF is 0x9000, so the word at +0xC4 is turned by one unit less than half a
        // turn. When the object isn't standing the planted 5 has to survive.
        EXPECT_EQ(h.rdram.word(obj + 0xD0), c.standing ? 0x1001u + 0x7FFF : 5u);
        ASSERT_EQ(jump.calls().size(), c.hop ? 1u : 0u);
        if (c.hop) {
            EXPECT_EQ(jump.calls()[0].f12, 50.0f);
        }
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].a[0], 78u);
        std::vector<fn::Id> order{fn::func_8029F4B4, fn::func_802A2320};
        if (c.standing) {
            order.insert(order.end(), {fn::func_802FA4C4, fn::func_8029E5EC});
        }
        if (c.hop) {
            order.push_back(fn::func_802FA1F8);
        }
        order.push_back(fn::func_802A2348);
        ASSERT_EQ(call_log().size(), order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(call_log()[i].callee, order[i]) << "call " << i;
        }
    }
}

// The state at +0x14C picks a routine, and common work surrounds it: func_8029F430 before, the
// table lookup after, then the reaction if one is due. Bit 0x08 at +0x74 skips the whole sequence.
TEST(Group15_179, FourStateMachine) {
    struct Case {
        int32_t state;
        uint16_t flags74;
        uint32_t moves;
        int32_t state_after_table;
        fn::Id routine;
        bool reaction;
    };
    // A reaction is due when +0xEC has a bit of 0x203 or when the state reads -1 after the table
    // lookup. 0xDFC holds the remaining bits of the low twelve and must not cause one. fn::count
    // marks a case where no routine runs, as in state 4.
    const Case cases[] = {
        {0, 1, 0, 0, fn::func_8030C06C, false},   {1, 1, 0, 1, fn::func_8030C0F0, false},
        {2, 1, 0, 2, fn::func_8030C210, false},   {3, 1, 0, 3, fn::func_8030C2C8, false},
        {4, 1, 0, 4, fn::count, false},           {0, 1, 0x200, 0, fn::func_8030C06C, true},
        {0, 1, 0x001, 0, fn::func_8030C06C, true}, {0, 1, 0xDFC, 0, fn::func_8030C06C, false},
        {1, 1, 0, -1, fn::func_8030C0F0, true},   {0, 9, 0x203, -1, fn::count, false},
        {0, 1, 0x002, 0, fn::func_8030C06C, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_8030C06C> s0;
        Fake<fn::func_8030C0F0> s1;
        Fake<fn::func_8030C210> s2;
        Fake<fn::func_8030C2C8> s3;
        // Changes the state after the routine has been chosen, so the reaction test has to read
        // +0x14C again; the value used for the dispatch would miss the change from 1 to -1.
        Fake<fn::func_802FB938> table([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, obj + 0x14C, static_cast<uint32_t>(c.state_after_table));
            set_gpr(ctx, reg::v0, 0);
        });
        Fake<fn::func_802FB128> reaction;
        Harness h;
        with_active(h, c.state);
        // The two bytes form a big-endian halfword at +0x74, which puts the flags in its low byte
        // at +0x75.
        h.rdram.write(obj + 0x74, {0, static_cast<uint8_t>(c.flags74)});
        h.rdram.write_f32(obj + 0x2C, 1.5f);
        h.rdram.write_words(obj + 0xEC, {c.moves});
        h.rdram.write_f32(obj + 0x198, 4.0f);
        call_log().clear();
        h.call(func_8030C364, {{obj + 0x14C, 4}, {obj + 0x1C4, 4}, {obj + 0x198, 4}, {obj + 0xDC, 4}});
        // The skipped case also carries the reaction bits 0x203, so an empty log shows that bit
        // 0x08 wins over them.
        if (c.flags74 & 0x08) {
            EXPECT_TRUE(call_log().empty());
            EXPECT_EQ(h.rdram.word(obj + 0x1C4), 0u);
            continue;
        }
        EXPECT_EQ(h.rdram.word(obj + 0x1C4), 0x50155081u);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 1.5f);
        const size_t routine_calls = c.routine == fn::count ? 0 : 1;
        ASSERT_EQ(call_log().size(), 2 + routine_calls + (c.reaction ? 1 : 0));
        if (routine_calls) {
            EXPECT_EQ(call_log()[1].callee, c.routine);
        }
        EXPECT_EQ(call_log()[1 + routine_calls].callee, fn::func_802FB938);
        EXPECT_EQ(call_log()[1 + routine_calls].a[0], 0x80332C30u);
        EXPECT_EQ(call_log()[1 + routine_calls].a[1], 0xFFFFFFFFu);
        EXPECT_EQ(reaction.calls().size(), c.reaction ? 1u : 0u);
        // Clearing +0x198 goes with the reaction, whereas 45.0 at +0xDC is expected with or
        // without it.
        EXPECT_EQ(h.rdram.f32(obj + 0x198), c.reaction ? 0.0f : 4.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), 45.0f);
    }
}

// With the timer above 40 the routine asks func_802F9890, and a nonzero answer resets the timer
// and requests a child. The reset doesn't depend on getting one: a null from func_8029EDCC still
// leaves the timer at 0, but no state is written through it and no sound is played.
TEST(Group15_179, TimedSpawner) {
    struct Case {
        int32_t timer;
        uint16_t flags74;
        uint32_t sight, made;
        bool tested, spawned;
    };
    for (const Case c : {Case{41, 1, 1, child, true, true}, Case{40, 1, 1, child, false, false},
                         Case{41, 1, 0, child, true, false}, Case{41, 1, 1, 0, true, true},
                         Case{99, 8, 1, child, false, false}}) {
        SCOPED_TRACE(c.timer);
        Fake<fn::func_802F9890> sight(gives(c.sight));
        Fake<fn::func_8029EDCC> make(gives(c.made));
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        with_active(h, 0, c.timer);
        h.rdram.write(obj + 0x74, {0, static_cast<uint8_t>(c.flags74)});
        h.call(func_8030C4B0, {{obj + 0x154, 4}, {child + 0x14C, 4}});
        ASSERT_EQ(sight.calls().size(), c.tested ? 1u : 0u);
        if (c.tested) {
            EXPECT_EQ(sight.calls()[0].f12, 600.0f);
            EXPECT_EQ(sight.calls()[0].a[1], 8192u);
        }
        const bool reset = c.tested && c.sight;
        ASSERT_EQ(make.calls().size(), reset ? 1u : 0u);
        if (reset) {
            // The fourth argument is compared with itself, so this line fixes the first three and
            // leaves a3 open.
            EXPECT_EQ(make.calls()[0].a, (std::array<uint32_t, 4>{obj, 89, 0x1300506C, make.calls()[0].a[3]}));
        }
        EXPECT_EQ(h.rdram.word(child + 0x14C), reset && c.made ? 3u : 0u);
        EXPECT_EQ(sound.calls().size(), reset && c.made ? 1u : 0u);
        EXPECT_EQ(word_of(h, obj + 0x154), reset ? 0 : c.timer);
    }
}

// A parent in state 4 ends the part before the table lookup, yet +0x2C and +0x30 are still filled.
// The 0.75 has to be planted because +0x30 takes its value from the float at 0x80338C4C.
TEST(Group15_179, PartEndsWithItsParent) {
    Fake<fn::func_802A0568> end;
    Fake<fn::func_802FB938> table;
    Harness h;
    with_active(h, 1);
    h.rdram.write_words(parent + 0x14C, {4});
    h.rdram.write_f32(0x80338C4C, 0.75f);
    h.call(func_8030C98C, {{obj + 0x2C, 8}});
    EXPECT_EQ(h.rdram.f32(obj + 0x2C), 2.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0x30), 0.75f);
    ASSERT_EQ(end.calls().size(), 1u);
    EXPECT_EQ(end.calls()[0].a[0], obj);
    EXPECT_TRUE(table.calls().empty());
}

// The offset at +0xF4 climbs toward 50 by 20 a call. Starting takes no call of its own: state 0
// with the parent's +0xF8 set becomes 1, the timer restarts, and the offset is already 20 when the
// routine returns.
TEST(Group15_179, PartRises) {
    struct Case {
        const char* name;
        int32_t state;
        uint32_t parent_f8;
        float offset, reference;
        int32_t parent_f4, timer;
        uint32_t table_result;
        int32_t state_after, timer_after;
        float offset_after;
        bool sound, visible;
    };
    // Going from state 1 to 2 needs the offset at 50, a timer above 60, a parent count at +0xF4
    // that isn't negative, and a table answer of 1, 2 or 6. The "risen" rows that stay in 1 each
    // spoil one of these, with an answer of 3, a timer of 60 or a count of -1.
    const Case cases[] = {
        {"starts rising", 0, 1, 0.0f, 50.0f, 0, 9, 1, 1, 0, 20.0f, true, true},
        {"still rising", 1, 0, 20.0f, 150.0f, 0, 9, 1, 1, 0, 40.0f, false, false},
        {"risen, ready", 1, 0, 40.0f, 150.0f, 0, 61, 2, 2, 61, 50.0f, false, false},
        {"risen, other result", 1, 0, 40.0f, 150.0f, 0, 61, 3, 1, 61, 50.0f, false, false},
        {"risen, too early", 1, 0, 40.0f, 150.0f, 0, 60, 6, 1, 60, 50.0f, false, false},
        {"risen, parent count negative", 1, 0, 40.0f, 150.0f, -1, 61, 1, 1, 61, 50.0f, false, false},
        {"risen, result 1", 1, 0, 40.0f, 150.0f, 0, 61, 1, 2, 61, 50.0f, false, false},
        {"risen, result 6", 1, 0, 40.0f, 150.0f, 0, 61, 6, 2, 61, 50.0f, false, false},
        {"starts rising 100 away: hidden", 0, 1, 0.0f, 100.0f, 0, 9, 1, 1, 0, 20.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802FB938> table(gives(c.table_result));
        Fake<fn::func_802A05D4> show;
        Fake<fn::func_802A05B4> hide;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802FA544> step(approach);
        Fake<fn::func_802A390C> size;
        Harness h;
        with_active(h, c.state, c.timer);
        h.rdram.write_words(parent + 0xF8, {c.parent_f8});
        h.rdram.write_words(parent + 0xF4, {static_cast<uint32_t>(c.parent_f4)});
        h.rdram.write_f32(parent + 0xB8, 2.5f);
        h.rdram.write_f32(obj + 0xF4, c.offset);
        h.rdram.write_f32(obj + 0x15C, c.reference);
        h.rdram.write_f32(obj + 0xA0, 10.0f);
        h.rdram.write_f32(obj + 0x16C, 500.0f);
        h.call(func_8030C98C, {{obj + 0x2C, 8}, {obj + 0xA0, 12}, {obj + 0xF4, 4}, {obj + 0x14C, 12}});
        ASSERT_EQ(table.calls().size(), 1u);
        EXPECT_EQ(table.calls()[0].a[0], 0x80332C4Cu);
        EXPECT_EQ(table.calls()[0].a[1], static_cast<uint32_t>(c.state));
        // The value at +0x15C decides between show and hide: 50 shows, while 100 itself already
        // hides.
        EXPECT_EQ(show.calls().size(), c.visible ? 1u : 0u);
        EXPECT_EQ(hide.calls().size(), c.visible ? 0u : 1u);
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(step.calls()[0].a[0], obj + 0xF4);
        EXPECT_EQ(step.calls()[0].a[1], f32_to_bits(50.0f));
        EXPECT_EQ(step.calls()[0].a[2], f32_to_bits(20.0f));
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x502C8081u);
        }
        EXPECT_EQ(word_of(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(word_of(h, obj + 0x154), c.timer_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.offset_after);
        // The part is carried along with its parent: 10.0 plus the 2.5 planted at the parent's
        // +0xB8.
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 12.5f);
        // Uses the offset after the step, 500 - 50 = 450 for a part that has just risen, so the
        // step must come before the position is written.
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), 500.0f - c.offset_after);
        ASSERT_EQ(size.calls().size(), 1u);
        EXPECT_EQ(size.calls()[0].f12, 70.0f);
        EXPECT_EQ(size.calls()[0].f14, 70.0f);
    }
}

// Arriving at 0 from state 2, the part compares its own +0x144 with the parent's count at +0xF4. A
// match counts on, 3 to 4; a mismatch sets the count to -1 and drops a child. Arriving in state 0
// does neither, so a part that is already down can't count twice.
TEST(Group15_179, PartFalls) {
    struct Case {
        const char* name;
        int32_t state;
        float offset;
        int32_t parameter, parent_f4;
        uint16_t draw;
        float primary_z, player_vz;
        bool arrives;
        uint32_t sound;     // 0: none
        int32_t parent_f4_after;
        int32_t z;          // child z word
        uint32_t j;
    };
    // The child's z agrees with the primary object's z plus 1.5 times the float at 0x8033B1C0,
    // truncated and capped at 0: -100 - 30 is -130, while 100 + 30 becomes 0. j is the low bit of
    // the random draw, so 0x0002 gives 0.
    const Case cases[] = {
        {"still falling", 2, 40.0f, 0, 0, 0, 0.0f, 0.0f, false, 0, 0, 0, 0},
        {"its turn: counts on", 2, 20.0f, 3, 3, 0, 0.0f, 0.0f, true, 0x806AA081, 4, 0, 0},
        {"not its turn: drops a child", 2, 20.0f, 3, 1, 0x0001, -100.0f, -20.0f, true, 0x700E0081, -1, -130, 1},
        {"the child z is at most 0", 2, 20.0f, 3, 1, 0x0002, 100.0f, 20.0f, true, 0x700E0081, -1, 0, 0},
        {"z truncates toward zero", 2, 20.0f, 3, 1, 0x0002, -10.75f, 0.0f, true, 0x700E0081, -1, -10, 0},
        {"already down", 0, 20.0f, 3, 1, 0, 0.0f, 0.0f, true, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802FB938> table(gives(0));
        Fake<fn::func_802A05B4> hide;
        Fake<fn::func_802FA544> step(approach);
        Fake<fn::func_80383BB0> random(gives(c.draw));
        Fake<fn::func_8031EB00> request;
        Fake<fn::func_8029E9AC> drop(gives(child));
        Fake<fn::func_802A390C> size;
        Harness h;
        with_active(h, c.state, 5);
        // The second word is +0xF8 of the parent. At zero it keeps a part in state 0 from starting
        // to rise, which the "already down" case relies on.
        h.rdram.write_words(parent + 0xF4, {static_cast<uint32_t>(c.parent_f4), 0});
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.parameter)});
        h.rdram.write_f32(obj + 0xF4, c.offset);
        h.rdram.write_f32(obj + 0x16C, 500.0f);
        h.rdram.write_f32(primary + 0xA8, c.primary_z);
        h.rdram.write_f32(0x8033B1C0, c.player_vz);
        h.call(func_8030C98C, {{obj + 0x2C, 8}, {obj + 0xA0, 12}, {obj + 0xF4, 4}, {obj + 0x14C, 4},
                               {parent + 0xF4, 4}, {child + 0x14C, 4}});
        EXPECT_EQ(hide.calls().size(), 1u);
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(step.calls()[0].a[1], f32_to_bits(0.0f));
        EXPECT_EQ(step.calls()[0].a[2], f32_to_bits(20.0f));
        ASSERT_EQ(request.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(request.calls()[0].a[0], c.sound);
            EXPECT_EQ(request.calls()[0].a[1], 0x803331F0u);
        }
        EXPECT_EQ(word_of(h, parent + 0xF4), c.parent_f4_after);
        EXPECT_EQ(word_of(h, obj + 0x14C), c.arrives ? 0 : c.state);
        // A drop is recognised by its sound id, so a new row with this id also expects a child.
        const bool dropped = c.sound == 0x700E0081;
        ASSERT_EQ(drop.calls().size(), dropped ? 1u : 0u);
        if (dropped) {
            const auto& call = drop.calls()[0];
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{obj, 0, 89, 0x1300506C}));
            // The low bit picks one of two sides: 0 gives -2250 and 0x4000, 1 gives -1742 and
            // 0xC000. The unsigned arithmetic wraps to the same 32 bits as the negative number.
            EXPECT_EQ(call.stack_words<6>(), (std::array<uint32_t, 6>{c.j * 508 - 2250, 890, static_cast<uint32_t>(c.z), 0,
                                                                      c.j * 0x8000 + 0x4000, 0}));
            EXPECT_EQ(h.rdram.word(child + 0x14C), 3u);
        }
    }
}
