// Platform object with a spawned frame and blink-out removal.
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

// The tests follow one platform through its state word at +0x14C: set-up leaves it at 1, being
// stood on long enough moves it to 2, travel runs there, and the reset returns it to 0. Each test
// plants the fields one routine reads, replaces its callees with fakes that act on the same
// emulated memory, and checks the fields and the recorded calls. The timer at +0x154 and the
// peer's pointer at +0x214 are shared by several of these routines.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
constexpr uint32_t start = 0x80206000;

// func_802FA748 / func_802FA7BC for a test: the angle at +0xD4 / +0xD8 moves by the step toward a0.
auto turn_field(uint32_t off) {
    // The offset is captured by value because the lambda is called after turn_field has returned.
    return [off](uint8_t* rdram, velkor_context* ctx) {
        // The angle is a 32-bit big-endian word, so its low 16 bits are at offset + 2.
        const int16_t current = lh(rdram, obj + off + 2);
        const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a0));
        const int32_t step = gpr_s(ctx, reg::a1);
        // Narrowing to 16 bits makes the turn take the short way round. From 0x7000 to 0x9000 the
        // gap comes out as +0x2000, although 0x9000 is negative as a signed half.
        const int16_t d = static_cast<int16_t>(target - current);
        // A gap no larger than the step lands exactly on the target, so the fake cannot overshoot.
        int32_t r = target;
        if (d > step) r = current + step;
        else if (d < -step) r = current - step;
        // The result is sign-extended before the store, because the tests compare the whole word
        // as a signed number.
        sw(rdram, obj + off, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(r))));
    };
}

// Standing on the platform is recorded in the peer as a pointer to obj, not as a flag in the
// platform itself. Clearing it to 0 means nobody is on it.
void stand_on(Harness& h, bool on) { word(h, peer + 0x214, on ? static_cast<int32_t>(obj) : 0); }

} // namespace

TEST(Group18_148, ResetAndBlinkOut) {
    {
        Harness h;
        plant_objects(h);
        // State 2 and counter 5 differ from the expected 0 and 104, so a reset that leaves either
        // field alone is caught.
        word(h, obj + 0x14C, 2);
        word(h, obj + 0x88, 5);
        h.call(func_8030505C, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), 0);
        EXPECT_EQ(s32_at(h, obj + 0x88), 104);
    }
    struct Case {
        uint32_t options, blinked;
        bool reset;
    };
    // The rows separate the two conditions for a reset: option bit 0x02000000 must be clear and
    // the blink helper must return nonzero. 0xFDFFFFFF sets every bit but that one, proving that
    // no other option suppresses the blink.
    for (const Case& c : {Case{0, 1, true}, Case{0, 0, false}, Case{0x02000000, 1, false}, Case{0xFDFFFFFF, 1, true}}) {
        Fake<fn::func_802A36A4> blink(returns(c.blinked));
        // The reset is faked so that its call can be counted apart from its effects, which the
        // block above checks.
        Fake<fn::func_8030505C> reset;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x188, static_cast<int32_t>(c.options));
        half(h, obj + 2, 0x11);
        h.call(func_8030508C, {whole_obj});
        EXPECT_EQ(blink.calls().size(), (c.options & 0x02000000) ? 0u : 1u);
        if (!blink.calls().empty()) {
            EXPECT_EQ(blink.calls()[0].a[0], 150u);
            EXPECT_EQ(blink.calls()[0].a[1], 40u);
        }
        EXPECT_EQ(reset.calls().size(), c.reset ? 1u : 0u);
        // Bit 0x10 of the half at +2 is cleared along with the reset. When there is no reset, 0x11
        // must survive, so a blink still in progress does not touch the bit here.
        EXPECT_EQ(h.rdram.half(obj + 2), c.reset ? 0x01u : 0x11u);
    }
}

TEST(Group18_148, SetUpFromTheStartRecord) {
    // The half at +0x1AC is tried both ways because it alone decides whether +0xD8 is cleared.
    for (int16_t moving : {0, 1}) {
        Fake<fn::func_802F9A28> point;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xFC, start);
        // The routine reads signed halves from the record at +0xFC. The leading 99 must be
        // skipped, so the position comes from byte offsets 2, 4 and 6.
        h.rdram.plant_table<int16_t>(start, {99, -100, -200, -300});
        word(h, obj + 0x144, 0x1234);
        word(h, obj + 0x104, 3);
        word(h, obj + 0x88, 7);
        word(h, obj + 0xD8, 55);
        half(h, obj + 0x1AC, moving);
        half(h, obj + 0x1B2, 9);
        // Nonzero values are planted in all four floats so that the zeros expected later can only
        // come from the routine.
        floats(h, obj + 0xAC, {1.0f, 2.0f, 3.0f, 4.0f});
        word(h, obj + 0xF4, 0x3F800001); // a pattern with a low byte: replaced by 0.0
        h.call(func_8030522C, {whole_obj});
        EXPECT_EQ(h.rdram.word(obj + 0x100), start);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), -100.0f);
        // The position is written twice, to +0xA0 and to +0x164. The travel test shows the second
        // copy being renewed from the first on arrival.
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), -200.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), -300.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x164), -100.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x168), -200.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x16C), -300.0f);
        EXPECT_EQ(h.rdram.word(obj + 0x104), 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x88), 0u);
        EXPECT_EQ(s32_at(h, obj + 0xD4), 0x1234);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), 0.0f);
        for (uint32_t off : {0xACu, 0xB0u, 0xB4u, 0xB8u}) {
            EXPECT_EQ(h.rdram.f32(obj + off), 0.0f);
        }
        EXPECT_EQ(s16_at(h, obj + 0x1B2), 0);
        // The planted 55 must remain when the half at +0x1AC is 0.
        EXPECT_EQ(s32_at(h, obj + 0xD8), moving ? 0 : 55);
        ASSERT_EQ(point.calls().size(), 5u);
        for (uint32_t i = 0; i < 5; ++i) {
            // Points 1 to 5 all start at the record's position. The floats are compared as bit
            // patterns because, after an integer first argument, the MIPS calling convention
            // passes them in integer registers.
            EXPECT_EQ(point.calls()[i].a, (std::array<uint32_t, 4>{i + 1, bits(-100.0f), bits(-200.0f), bits(-300.0f)}));
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
    }
}

TEST(Group18_148, WaitsToBeStoodOn) {
    struct Case {
        bool on;
        int32_t timer;
        uint16_t active;
        int32_t state, timer_after;
        bool reset;
    };
    // The timer must exceed 20, so 21 moves on to state 2 and 20 does not. With nobody on the
    // platform the timer drops to 0, and the 0x1 and 0x9 rows show that bit 0x8 of the half at
    // +0x74 is what asks for a reset.
    for (const Case& c : {Case{true, 21, 0, 2, 21, false}, Case{true, 20, 0, 1, 20, false}, Case{false, 20, 0x1, 1, 0, false},
                          Case{false, 20, 0x9, 1, 0, true}}) {
        // With the reset faked, the state stays 1 even in the row that resets; the real routine
        // would write 0.
        Fake<fn::func_8030505C> reset;
        Harness h;
        plant_objects(h);
        stand_on(h, c.on);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x14C, 1);
        half(h, obj + 0x74, c.active);
        h.call(func_803053DC, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after);
        EXPECT_EQ(reset.calls().size(), c.reset ? 1u : 0u);
    }
    // State 3 uses the same strict limit to go back to state 2, without anyone having to stand on
    // the platform.
    for (int32_t t : {20, 21}) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, t);
        word(h, obj + 0x14C, 3);
        h.call(func_8030586C, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), t > 20 ? 2 : 3);
    }
}

TEST(Group18_148, Travels) {
    struct Case {
        int32_t command;
        uint32_t options;
        int16_t moving, quiet;
        uint32_t arrived;
        int32_t state_after;
        bool steps, stops;
        uint32_t sound;
    };
    // Command 0 keeps travelling, 3 goes to state 3, and -1 goes to state 0 or 4 depending on
    // option 0x01000000. With moving set, commands 3 and 5 both leave the state at 2 and still
    // take a step. The quiet half is tried with moving set, where it silences the travel sound.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 2, true, false, 0x400C0001},
        {0, 0, 0, 0, 1, 2, true, false, 0x400C0001},
        {3, 0, 0, 0, 0, 3, false, true, 0x400C0001},
        {-1, 0x01000000, 0, 0, 0, 0, false, true, 0x400C0001},
        {-1, 0, 0, 0, 0, 4, false, false, 0x400C0001},
        {5, 0, 1, 0, 0, 2, true, false, 0x40020001},
        {5, 0, 1, 1, 0, 2, true, false, 0},
        {3, 0, 1, 0, 0, 2, true, false, 0x40020001}, // moving: a stop command waits for the step
    };
    for (const Case& c : cases) {
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802CA1E0> stop_sound;
        // func_802FA5D0's contract: the speed +0xB8 moves toward f12 by f14.
        Fake<fn::func_802FA5D0> speed([](uint8_t* rdram, velkor_context* ctx) {
            // The target speed and the step arrive in the float argument registers f12 and f14.
            const float target = get_f32(ctx, 12), step = get_f32(ctx, 14);
            float v = lwc1(rdram, obj + 0xB8);
            // Both directions clamp at the target, so a last partial step reports arrival instead
            // of swinging past it.
            v = v < target ? (v + step > target ? target : v + step) : (v - step < target ? target : v - step);
            swc1(rdram, obj + 0xB8, v);
            set_gpr(ctx, reg::v0, v == target ? 1 : 0);
        });
        // The shared approach helper acts on the float at +0xF4, so arrival comes out of the
        // planted progress and step instead of a canned return value.
        Fake<fn::func_802FA544> travel(approach_f32);
        Fake<fn::func_802F9A28> point;
        Fake<fn::func_802A11A8> diff(angle_diff);
        Fake<fn::func_802FA25C> clamp(clamp_s16);
        // None of these option words has bit 0x08000000, which is what brings in the roll turn in
        // the next test, so no roll fake is set up.
        Fake<fn::func_802FA748> yaw(turn_field(0xD4));
        Fake<fn::func_8030508C> blink;
        Harness h;
        plant_objects(h);
        // Nobody stands on the platform, so the blink-out routine is due once in every row,
        // including the ones that stop.
        stand_on(h, false);
        word(h, obj + 0x104, c.command);
        word(h, obj + 0x188, static_cast<int32_t>(c.options));
        half(h, obj + 0x1AC, c.moving);
        half(h, obj + 0x1AE, c.quiet);
        word(h, obj + 0x14C, 2);
        // The counter starts one below its wrap, so a single arrival takes it from 0xFFFF to 0.
        word(h, obj + 0x88, 0xFFFF);
        h.rdram.write_f32(obj + 0xF4, c.arrived ? 296.0f : 100.0f); // the step of 6.5 or 10 reaches 300 or not
        // The speed starts at 6.0 and gains the 0.5 planted in the constant below, giving the 6.5
        // expected for the travel step.
        h.rdram.write_f32(obj + 0xB8, 6.0f);
        h.rdram.write_f32(0x80338B68, 0.5f);
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        word(h, obj + 0x108, 0x0111);
        word(h, obj + 0x10C, 0x1000);
        word(h, obj + 0xD4, 0x5000);
        h.call(func_80305474, {whole_obj});
        if (c.sound) {
            ASSERT_EQ(sound.calls().size(), 1u);
            EXPECT_EQ(sound.calls()[0].a[0], c.sound);
        } else {
            EXPECT_TRUE(sound.calls().empty());
        }
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state_after);
        ASSERT_EQ(travel.calls().size(), c.steps ? 1u : 0u);
        if (c.steps) {
            EXPECT_EQ(travel.calls()[0].a[0], obj + 0xF4);
            EXPECT_EQ(travel.calls()[0].a[1], bits(300.0f));
            if (c.moving) {
                // With moving set the step is a fixed 10.0 and the speed helper must not run, so
                // +0xB8 plays no part.
                EXPECT_TRUE(speed.calls().empty());
                EXPECT_EQ(travel.calls()[0].a[2], bits(10.0f));
            } else {
                EXPECT_EQ(speed.calls()[0].f12, 10.0f);
                EXPECT_EQ(speed.calls()[0].f14, 0.5f);
                EXPECT_EQ(travel.calls()[0].a[2], bits(6.5f)); // the speed after its step
            }
        }
        if (c.arrived) {
            EXPECT_EQ(h.rdram.f32(obj + 0xF4), 0.0f); // 300 reached, less 300
            // On arrival the position at +0xA0 becomes the new base at +0x164, so the next stretch
            // is measured from here.
            EXPECT_EQ(h.rdram.f32(obj + 0x164), 1.0f);
            EXPECT_EQ(h.rdram.word(obj + 0x88), 0u); // wraps at 0x10000
        } else {
            // Rows that stop or have not yet reached 300 must leave the arrival counter alone.
            EXPECT_EQ(h.rdram.word(obj + 0x88), 0xFFFFu);
        }
        ASSERT_EQ(stop_sound.calls().size(), c.stops ? 1u : 0u);
        if (c.stops) {
            EXPECT_EQ(stop_sound.calls()[0].a[0], 0x303D0081u);
            // Stopping also clears the speed, so a later start has to build it up again from 0.
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        }
        // Going to state 4 skips the position and turning work, yet the blink-out call checked at
        // the end still happens.
        if (c.state_after == 4) {
            EXPECT_TRUE(point.calls().empty());
            EXPECT_TRUE(yaw.calls().empty());
        } else {
            // Point 0 carries the current position; set-up filled only points 1 to 5.
            EXPECT_EQ(point.calls().back().a, (std::array<uint32_t, 4>{0, bits(1.0f), bits(2.0f), bits(3.0f)}));
            // The target angles at +0x108 and +0x10C are copied to +0xC4 and +0xC8, and the yaw
            // target is the second one plus 0x4000.
            EXPECT_EQ(s32_at(h, obj + 0xC4), 0x0111);
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x1000);
            // Yaw target 0x5000; gap 0 gives the least rate 100... target equals: no change.
            ASSERT_EQ(yaw.calls().size(), 1u);
            EXPECT_EQ(yaw.calls()[0].a[0], 0x5000u);
            EXPECT_EQ(yaw.calls()[0].a[1], 100u);
        }
        EXPECT_EQ(blink.calls().size(), 1u);
    }
}

TEST(Group18_148, TurnRatesAndOptions) {
    // A turn rate is the gap divided by 20 and held between 100 and 500. A yaw gap of 30000 would
    // give 1500 and is cut to 500, a roll gap of 9000 gives 450, and a small gap is raised to 100.
    // Option 0x04000000 suppresses the yaw turn, and 0x08000000 enables the roll turn.
    struct Case {
        int32_t d4, d8;
        uint32_t options;
        uint32_t yaw_rate, roll_rate;
        int32_t yaw_change, roll_change;
    };
    // yaw target (s16)(0x1000 + 0x4000) = 0x5000; roll target +0xC4 = 0x0111
    const Case cases[] = {
        {0x5000 - 4000, 0, 0x08000000, 200, 100, 200, 100},         // 4000 / 20 = 200; roll gap 0x111/20 = 13 -> 100
        {0x5000 - 30000, 0x0111 - 9000, 0x08000000, 500, 450, 500, 450},
        {0x5000, 0, 0x04000000, 0, 0, 0, 0},                        // no yaw turn, no roll turn
    };
    for (const Case& c : cases) {
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802FA5D0> speed;
        // Returning 0 means the travel does not arrive, so these rows exercise turning without the
        // arrival steps.
        Fake<fn::func_802FA544> travel(returns(0));
        Fake<fn::func_802F9A28> point;
        // The gap and clamp helpers compute real results, so the expected rates test the routine's
        // own division and limits.
        Fake<fn::func_802A11A8> diff(angle_diff);
        Fake<fn::func_802FA25C> clamp(clamp_s16);
        Fake<fn::func_802FA748> yaw(turn_field(0xD4));
        Fake<fn::func_802FA7BC> roll(turn_field(0xD8));
        Harness h;
        plant_objects(h);
        stand_on(h, true);
        word(h, obj + 0x104, 0);
        word(h, obj + 0x188, static_cast<int32_t>(c.options));
        word(h, obj + 0x10C, 0x1000);
        word(h, obj + 0x108, 0x0111);
        word(h, obj + 0xD4, c.d4);
        word(h, obj + 0xD8, c.d8);
        word(h, obj + 0x154, 77);
        half(h, obj + 2, 0x11);
        // 0x7777 marks both change fields, so a skipped turn can be told from a turn that changed
        // nothing.
        word(h, obj + 0x118, 0x7777);
        word(h, obj + 0x11C, 0x7777);
        h.call(func_80305474, {whole_obj});
        ASSERT_EQ(yaw.calls().size(), c.yaw_rate ? 1u : 0u);
        if (c.yaw_rate) {
            EXPECT_EQ(yaw.calls()[0].a[1], c.yaw_rate);
            // +0x118 receives the change in angle produced by the turn. Turning from 0x5000 - 4000
            // at rate 200 stores 200.
            EXPECT_EQ(s32_at(h, obj + 0x118), c.yaw_change);
        } else {
            EXPECT_EQ(s32_at(h, obj + 0x118), 0x7777);
        }
        ASSERT_EQ(roll.calls().size(), c.roll_rate ? 1u : 0u);
        if (c.roll_rate) {
            EXPECT_EQ(roll.calls()[0].a[0], 0x0111u);
            EXPECT_EQ(roll.calls()[0].a[1], c.roll_rate);
            EXPECT_EQ(s32_at(h, obj + 0x11C), c.roll_change);
        }
        // Stood on: the blink-out wait restarts and the object is shown.
        EXPECT_EQ(s32_at(h, obj + 0x154), 0);
        EXPECT_EQ(h.rdram.half(obj + 2), 0x01u);
    }
}

TEST(Group18_148, DriftsUntilStoodOn) {
    // The drift itself happens either way; standing on the platform only zeroes the timer and
    // holds back the blink-out.
    for (bool on : {true, false}) {
        Fake<fn::func_802A25B4> move;
        Fake<fn::func_8030508C> blink;
        Harness h;
        plant_objects(h);
        stand_on(h, on);
        word(h, obj + 0x154, 40);
        h.call(func_803058A4, {whole_obj});
        EXPECT_EQ(move.calls().size(), 1u);
        // The timer keeps its 40 when nobody is on the platform, because the faked blink-out does
        // not touch it.
        EXPECT_EQ(s32_at(h, obj + 0x154), on ? 0 : 40);
        EXPECT_EQ(blink.calls().size(), on ? 0u : 1u);
    }
}
