// Action group 0x080: dispatcher, routines and seven handlers.
#include "dispatch_table.h"

#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Runs the routines of action group 0x080 one at a time against faked callees. The tests plant the
// fields a routine reads at offsets from m, call it through a Harness, then compare v0, the
// changed memory and the logged calls with a table of expected results. The fakes' return values
// choose the branch taken, so they are set up before the call and stay in scope until their logs
// are checked. The case loops build a new Harness for each row. The dispatcher is tested twice: on
// a few rows for call order and return value, and on its full table.
constexpr uint32_t m = 0x8033B170;
const uint32_t pelbo = object_at(0);
const uint32_t held = object_at(1);



} // namespace

TEST(Group13_119, Dispatcher) {
    const std::pair<uint32_t, fn::Id> rows[] = {{0x0081089B, fn::func_8026BF40}, {0x0281089A, fn::func_8026BF40},
                                                {0x830008AB, fn::func_8026C4B8}, {0x000004A8, fn::func_8026F158},
                                                {0x10880899, fn::func_8026EC00}};
    Fake<fn::func_8026FA18> pre(zero);
    Fake<fn::func_80269FC0> common;
    // This handler answers 5 and the other three answer 0, so a v0 of 5 shows that the dispatcher
    // hands back the handler's own result and not a fixed flag.
    Fake<fn::func_8026BF40> h1([](uint8_t*, velkor_context* ctx) { returns(ctx, 5); });
    Fake<fn::func_8026C4B8> h2(zero);
    Fake<fn::func_8026F158> h3(zero);
    Fake<fn::func_8026EC00> h4(zero);
    for (const auto& [action, id] : rows) {
        Harness h;
        h.rdram.write_words(m + 0x0C, {action});
        h.sets({reg::v0}).args({m}).call(func_8026FB04);
        // Comparing the whole list checks order as well as choice: func_8026FA18, then
        // func_80269FC0, then one handler. A second handler or a repeated call would lengthen the
        // list and fail here.
        EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_8026FA18, fn::func_80269FC0, id})) << std::hex << action;
        EXPECT_EQ(h.v0(), id == fn::func_8026BF40 ? 5u : 0u);
    }
    // This fake takes over from pre, which is still in scope. With func_8026FA18 answering 1 the
    // dispatcher returns that 1 at once: func_80269FC0 is not called, and neither is the handler
    // that would have given 5 for this action.
    Fake<fn::func_8026FA18> pre_taken(one);
    Harness h;
    h.rdram.write_words(m + 0x0C, {0x0081089B});
    h.sets({reg::v0}).args({m}).call(func_8026FB04);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(callees(), std::vector<fn::Id>{fn::func_8026FA18});
}

TEST(Group13_119, LandingSoundAndLeaveTest) {
    // The speed is compared by magnitude and the limit is inclusive: 28 and -28 both give
    // 0x24308081, while 27.9 gives 0x24058081. A nonzero argument at m + 0x1C overrides the speed,
    // so 40 with argument 1 still gives 0x24058081.
    const struct {
        uint32_t argument;
        float speed;
        uint32_t sound;
    } sounds[] = {{0, 28, 0x24308081}, {0, -28, 0x24308081}, {0, 27.9f, 0x24058081}, {1, 40, 0x24058081}};
    for (const auto& c : sounds) {
        Fake<fn::func_80251120> sound;
        Harness h;
        h.rdram.write_words(m + 0x1C, {c.argument});
        h.rdram.write_f32(m + 0x54, c.speed);
        h.args({m}).call(func_8026A090);
        EXPECT_EQ(a3(sound.calls()[0]), (std::array<uint32_t, 3>{m, c.sound, 0x20000})) << c.speed;
    }
    // Here the limit of 28 is exclusive, unlike in the sound test above: 28.5 leads to 0x0188088A
    // but exactly 28 leads to 0x018008AC. Without input bit 0x2000 no action is set and v0 is 0,
    // even at speed 40.
    const struct {
        uint16_t input;
        float speed;
        uint32_t action;
    } leaves[] = {{0x2000, 28.5f, 0x0188088A}, {0x2000, 28, 0x018008AC}, {0x0001, 40, 0}};
    for (const auto& c : leaves) {
        Fake<fn::func_80252CF4> set_action(one);
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
        h.rdram.write_f32(m + 0x54, c.speed);
        h.sets({reg::v0}).args({m}).call(func_8026A400);
        EXPECT_EQ(h.v0(), c.action != 0 ? 1u : 0u);
        EXPECT_EQ(actions_set(set_action), c.action != 0 ? std::vector<uint32_t>{c.action} : std::vector<uint32_t>{});
    }
}

// Against a double reference of the steering formula with the planted sine table.
TEST(Group13_119, SteeringStep) {
    struct Case {
        uint16_t input;
        int16_t target, heading;
        float stick, speed;
    };
    // The first row turns by a quarter: the cosine is 0, so the speed stays 10, and the heading
    // moves by 0.5 * 1024 = 512. The second steers straight back: 0.5 - 1 = -0.5, which becomes
    // speed 0.5 with the heading half a turn round. The third gives 40 + 1 = 41, then 39. The
    // fourth lacks input bit 1, so its speed and heading stay as planted.
    const Case cases[] = {{1, 0x4000, 0x0000, 16, 10}, {1, static_cast<int16_t>(0x8000), 0x0000, 32, 0.5f},
                          {1, 0x0000, 0x0000, 32, 40}, {0, 0x4000, 0x2000, 16, 10},
                          {1, -0x1000, 0x0000, 16, 10}, // the turn -195.9 truncates to -195
                          {1, 0x0000, 0x0000, 32, -1},  {1, 0x0000, 0x0000, 32, 31}}; // speeds of exactly 0 and 32 stay
    for (const Case& c : cases) {
        Harness h;
        plant_sine_table(h);
        h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
        h.rdram.write_f32(m + 0x20, c.stick);
        write_s16(h, m + 0x24, c.target);
        write_s16(h, m + 0x2E, c.heading);
        h.rdram.write_f32(m + 0x54, c.speed);
        // The ranges cover the heading at 0x2E, the components at 0x48 and 0x50, and the speed at
        // 0x54 with its components at 0x58 and 0x5C.
        h.args({m}).call(func_8026ACD8, {{m + 0x2E, 2}, {m + 0x48, 12}, {m + 0x54, 12}});
        // A full turn is 0x10000 and the sine table is indexed by the angle's upper 12 bits. The
        // reference drops the low four bits in the same way; using the exact angle could differ
        // from the table by up to one step.
        auto sin16 = [](uint32_t a) { return std::sin(static_cast<double>(static_cast<uint16_t>(a) >> 4) * 16 * 2 * M_PI / 65536); };
        // The cosine is the sine read a quarter turn further on, which is 1024 of the 4096 table
        // steps. The index may pass 4095 here because std::sin is periodic.
        auto cos16 = [](uint32_t a) { return std::sin((static_cast<double>(static_cast<uint16_t>(a) >> 4) + 1024) * 16 * 2 * M_PI / 65536); };
        double speed = c.speed;
        int32_t heading = c.heading;
        if (c.input & 1) {
            // The cast wraps the difference into one unsigned turn, so target -0x1000 with heading
            // 0 becomes 0xF000. Its sine is negative, which makes the heading turn down and not
            // up.
            const uint32_t d = static_cast<uint16_t>(c.target - c.heading);
            const double f = c.stick / 32.0;
            speed += f * cos16(d);
            // The sum is truncated toward zero after the old heading has been added, then wrapped
            // to 16 bits. Rounding down would give -196 in the fifth case, where -195 is expected.
            heading = static_cast<int16_t>(static_cast<int32_t>(std::trunc(f * sin16(d) * 1024 + c.heading)));
            // A negative speed is turned into a positive one along the opposite heading, so the
            // movement itself does not change. This comes before the upper limit, which is
            // therefore tested against the magnitude.
            if (speed < 0) {
                heading = static_cast<int16_t>(heading + 0x8000);
                speed = -speed;
            }
            // The excess is reduced by 2 once per call and not clamped: 41 becomes 39, still above
            // 32.
            if (speed > 32) {
                speed -= 2;
            }
        }
        // The reference works in double and the routine stores single floats, so speeds and
        // components get a tolerance. The heading is an integer and has to match exactly.
        EXPECT_NEAR(h.rdram.f32(m + 0x54), speed, 1e-4) << c.target;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(m + 0x2E)), heading) << c.target;
        // The components use the updated speed and heading, and are expected even when input bit 1
        // is clear. The sine part goes to 0x58 and 0x48, the cosine part to 0x5C and 0x50, with
        // identical values in each pair.
        EXPECT_NEAR(h.rdram.f32(m + 0x58), speed * sin16(heading), 1e-4);
        EXPECT_EQ(h.rdram.f32(m + 0x48), h.rdram.f32(m + 0x58));
        EXPECT_NEAR(h.rdram.f32(m + 0x5C), speed * cos16(heading), 1e-4);
        EXPECT_EQ(h.rdram.f32(m + 0x50), h.rdram.f32(m + 0x5C));
    }
}

TEST(Group13_119, Action010008A1) {
    struct Case {
        uint32_t interaction, held_flags;
        uint16_t input;
        fn::Id last;
        uint32_t action;
    };
    // The rows follow the order of the tests. Interaction bit 8 wins even with all input bits set;
    // then held flags without 0x10 lead to 0x830008AB; then input bit 0x8000 leads to 0x008008A9.
    // With 0x2000 alone and the 0x10 flag present, the handler goes on to func_8026B444.
    const Case cases[] = {{8, 0, 0xFFFF, fn::func_80253178, 0x0100088C}, {0, 0, 0x2000, fn::func_80252CF4, 0x830008AB},
                          {0, 0x10, 0xA000, fn::func_80253178, 0x008008A9}, {0, 0x10, 0x2000, fn::func_8026B444, 0x475}};
    for (const Case& c : cases) {
        // Both arguments run through all the rows to show that the word at m + 0x1C leaves the
        // exits alone. It matters in the last row, where 0 selects 67 and nonzero selects 68.
        for (uint32_t argument : {0u, 3u}) {
            Fake<fn::func_80253178> a(one);
            Fake<fn::func_80252CF4> set_action(one);
            Fake<fn::func_8026B444> step;
            Harness h;
            h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
            h.rdram.write_words(m + 0x1C, {argument});
            h.rdram.write_words(m + 0x7C, {held});
            h.rdram.write_words(m + 0x88, {pelbo});
            h.rdram.write_words(pelbo + 0x134, {c.interaction});
            h.rdram.write_words(held + 0x190, {c.held_flags});
            h.sets({reg::v0}).args({m}).call(func_8026BBB4);
            // The deciding call is the last one logged, so the test need not list the calls made
            // before it. Both ways of changing the action take the new code as their second
            // argument, as does func_8026B444.
            const auto& last = gvda::testing::call_log().back();
            EXPECT_EQ(last.callee, c.last);
            EXPECT_EQ(last.a[1], c.action);
            if (c.last == fn::func_8026B444) {
                EXPECT_EQ(h.v0(), 0u);
                EXPECT_EQ(last.a, (std::array<uint32_t, 4>{m, 0x475, argument != 0 ? 68u : 67u, 1}));
            } else {
                EXPECT_EQ(h.v0(), 1u);
            }
        }
    }
}

// Landing may write 0x80000A36 into the action code without the action change.
TEST(Group13_119, Action830008AB) {
    struct Case {
        uint32_t k, taken;
        uint16_t timer;
        uint32_t action_after;
        std::vector<fn::Id> tail;
    };
    // The answer k of func_80256B24 picks the last call: 1 goes to func_8026A598, 2 to
    // func_80251708, 6 to func_8026A12C, and 0 to none. The action code is overwritten when k is 1
    // and func_8026A598 answers 0; in the second row it answers 1 and 0x830008AB stays.
    const Case cases[] = {{1, 0, 3, 0x80000A36, {fn::func_8026A598}}, {1, 1, 0, 0x830008AB, {fn::func_8026A598}},
                          {2, 0, 0, 0x830008AB, {fn::func_80251708}}, {6, 0, 0, 0x830008AB, {fn::func_8026A12C}},
                          {0, 0, 0, 0x830008AB, {}}};
    for (const Case& c : cases) {
        Fake<fn::func_8024C780> fourth;
        Fake<fn::func_80251120> sound;
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_8026AA48> steer;
        Fake<fn::func_80256B24> air([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.k); });
        Fake<fn::func_8026A598> land([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.taken); });
        Fake<fn::func_80251708> speed;
        Fake<fn::func_8026A12C> other;
        Harness h;
        h.rdram.write_words(m + 0x0C, {0x830008AB});
        // The 7 at m + 0x18 is a marker the handler has to leave alone, while the timer in the
        // next halfword goes up by one in each case.
        h.rdram.plant_table<uint16_t>(m + 0x18, {7, c.timer});
        h.sets({reg::v0}).args({m}).call(func_8026C4B8, {{m + 0x0C, 4}, {m + 0x1A, 2}});
        EXPECT_EQ(h.v0(), 0u);
        std::vector<fn::Id> expected;
        // func_8024C780 is expected on the call that finds the timer at 3, ahead of the sound. The
        // other rows start at 0 and must not call it.
        if (c.timer == 3) {
            expected.push_back(fn::func_8024C780);
        }
        for (fn::Id id : {fn::func_80251120, fn::func_802509B8, fn::func_8026AA48, fn::func_80256B24}) {
            expected.push_back(id);
        }
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(callees(), expected);
        EXPECT_EQ(h.rdram.word(m + 0x0C), c.action_after);
        EXPECT_EQ(h.rdram.half(m + 0x18), 7u);
        EXPECT_EQ(h.rdram.half(m + 0x1A), c.timer + 1u);
        EXPECT_EQ(a3(sound.calls()[0]), (std::array<uint32_t, 3>{m, 0x24078081, 0x20000}));
        EXPECT_EQ(animation.calls()[0].a[1], 82u);
        // func_8026A598 is reached only in the rows with k = 1, so its argument can be read only
        // when a call was logged.
        if (!land.calls().empty()) {
            EXPECT_EQ(land.calls()[0].a[1], 0x00020460u);
        }
    }
}

TEST(Group13_119, Action010208B0) {
    // When func_8026D33C answers 1, the handler passes that on and must not reach func_8026D1B0.
    // When it answers 0, the sound and the step follow and v0 is 0.
    for (uint32_t taken : {1u, 0u}) {
        Fake<fn::func_8026D33C> checks([taken](uint8_t*, velkor_context* ctx) { returns(ctx, taken); });
        Fake<fn::func_8026A090> sound;
        Fake<fn::func_8026D1B0> step;
        Harness h;
        h.sets({reg::v0}).args({m}).call(func_8026D3C8);
        EXPECT_EQ(h.v0(), taken);
        if (taken != 0) {
            EXPECT_TRUE(step.calls().empty());
            continue;
        }
        EXPECT_EQ(sound.calls()[0].a[0], m);
        EXPECT_EQ(step.calls()[0].a, (std::array<uint32_t, 4>{m, 0x00020462, 0x00020460, 2}));
        // The fifth argument travels on the stack. 0xC1800000 is the bit pattern of -16.0f.
        EXPECT_EQ(step.calls()[0].stack[0], 0xC1800000u);
    }
}

TEST(Group13_119, ThrownBackThroughTheAir) {
    struct Case {
        uint16_t state, timer;
        float speed, vy, rate;
        uint32_t k;
        float speed_after, rate_after;
        uint16_t state_after;
    };
    // Constants: speed step 2.0, fall-rate step 0.5.
    const Case cases[] = {
        {0, 0, -20, 0, 0, 0, -26, 0, 0},   {0, 0, -60, 0, 0, 0, -60, 0, 1},     {1, 19, -20, -1, 3.9f, 0, -18, 3.9f + 0.5f, 1},
        {1, 0, -16, -1, 4, 0, -16, 4, 1},  {1, 0, -30, 5, 0, 1, -28, 0, 1},     {1, 0, -30, 5, 0, 2, -28, 0, 1},
        {1, 0, -20, 0, 3.9f, 0, -18, 3.9f, 1}, // vy = 0 is not falling
    };
    for (const Case& c : cases) {
        Fake<fn::func_8024C928> shake;
        // func_80251708 runs a second time when k is 2, so the raw bits of a1 are collected in
        // call order.
        std::vector<uint32_t> speeds;
        Fake<fn::func_80251708> speed([&](uint8_t*, velkor_context* ctx) { speeds.push_back(gpr(ctx, reg::a1)); });
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80256B24> air([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.k); });
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_802552FC> bump;
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x18, {c.state, c.timer});
        h.rdram.write_f32(m + 0x4C, c.vy);
        h.rdram.write_f32(m + 0x54, c.speed);
        h.rdram.write_f32(m + 0xC4, c.rate);
        // The handler reads its two steps from this table, so the expected values in the rows
        // depend on these planted numbers.
        h.rdram.plant_table<float>(0x80336B44, {2.0f, 0.5f});
        h.sets({reg::v0}).args({m}).call(func_8026D770, {{m + 0x18, 4}, {m + 0x4C, 4}, {m + 0x54, 4}, {m + 0xC4, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(h.rdram.f32(m + 0x54), c.speed_after);
        EXPECT_EQ(h.rdram.f32(m + 0xC4), c.rate_after);
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        // The timer value 19 triggers func_8024C928 once with strength 50.0f. The size is asserted
        // first because the lines below index the log.
        ASSERT_EQ(shake.calls().size(), c.timer == 19 ? 1u : 0u);
        if (c.timer == 19) {
            EXPECT_EQ(shake.calls()[0].a[0], m);
            EXPECT_EQ(shake.calls()[0].a[1], f32_to_bits(50.0f));
        }
        ASSERT_GE(speeds.size(), 1u);
        // The first call gets the speed after this step's change, so -20 in state 1 has to arrive
        // as -18.
        EXPECT_EQ(speeds[0], f32_to_bits(c.speed_after));
        EXPECT_EQ(animation.calls()[0].a[1], 2u);
        EXPECT_EQ(actions_set(set_action), c.k == 1 ? std::vector<uint32_t>{0x010208B3} : std::vector<uint32_t>{});
        // With k = 2 the handler stops the vertical speed, plays animation 45 after animation 2,
        // and sends the speed back with its sign flipped: -28 is followed by 28.
        if (c.k == 2) {
            EXPECT_EQ(animation.calls()[1].a[1], 45u);
            EXPECT_EQ(bump.calls()[0].a[1], 0u);
            EXPECT_EQ(h.rdram.f32(m + 0x4C), 0.0f);
            EXPECT_EQ(speeds[1], f32_to_bits(-c.speed_after));
        }
    }
}

TEST(Group13_119, Action000008A7) {
    struct Case {
        uint16_t timer, input;
        float speed;
        uint32_t action;
        uint32_t slowed;
    };
    // Timer 2 is enough to change the action and timer 1 is not. Speed then decides: 50 and 38
    // give 0x010208B0, 37 and 8 give 0x010208B6, and of those two only 37 also calls
    // func_80251708. Input bit 2 leads to 0x03000886 even with the timer at 0.
    const Case cases[] = {{2, 0, 50, 0x010208B0, 0}, {2, 0, 38, 0x010208B0, 0}, {5, 0, 37, 0x010208B6, 1}, {5, 0, 8, 0x010208B6, 0},
                          {0, 2, 50, 0x03000886, 0}, {1, 0, 50, 0, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_8024C6C0> drop;
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_80251708> speed;
        Fake<fn::func_802509B8> animation([](uint8_t*, velkor_context* ctx) { returns(ctx, 9); });
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
        h.rdram.plant_table<uint16_t>(m + 0x1A, {c.timer});
        // The flags start at 0 and the vertical speed at 3, so the bit set and the values written
        // later can be told from what was planted.
        h.rdram.write_words(m + 0x08, {0});
        h.rdram.write_words(m + 0x7C, {held});
        h.rdram.write_f32(m + 0x4C, 3);
        h.rdram.write_f32(m + 0x54, c.speed);
        write_s16(h, m + 0x2E, 0x1000);
        h.sets({reg::v0}).args({m}).call(func_8026D988, {{m + 0x08, 4}, {m + 0x1A, 2}, {m + 0x2A, 1}, {m + 0x2E, 2}, {m + 0x4C, 4}});
        EXPECT_EQ(drop.calls().size(), 1u);
        EXPECT_EQ(h.rdram.half(m + 0x1A), c.timer + 1u);
        EXPECT_EQ(actions_set(set_action), c.action != 0 ? std::vector<uint32_t>{c.action} : std::vector<uint32_t>{});
        EXPECT_EQ(speed.calls().size(), c.slowed);
        // While the handler waits, it returns the animation's result and not 0, which is why the
        // fake answers 9.
        if (c.action == 0) {
            EXPECT_EQ(h.v0(), 9u); // the frame of animation 204
            EXPECT_EQ(animation.calls()[0].a[1], 204u);
            continue;
        }
        EXPECT_EQ(h.v0(), 1u);
        // This exit launches upward at 52 and turns the heading by half a turn: 0x1000 + 0x8000 =
        // 0x9000.
        if (c.action == 0x03000886) {
            EXPECT_EQ(h.rdram.f32(m + 0x4C), 52.0f);
            EXPECT_EQ(h.rdram.half(m + 0x2E), 0x9000u);
        } else {
            EXPECT_EQ(h.rdram.byte(m + 0x2A), 5u);
            EXPECT_EQ(h.rdram.f32(m + 0x4C), 0.0f);
            // Flag bit 2 comes with the fast exit 0x010208B0 alone; the slower exit leaves the
            // word at 0.
            EXPECT_EQ(h.rdram.word(m + 0x08), c.action == 0x010208B0 ? 2u : 0u);
        }
        if (c.slowed != 0) {
            // 0xC1000000 is the bit pattern of -8.0f.
            EXPECT_EQ(speed.calls()[0].a[1], 0xC1000000u);
        }
    }
}

TEST(Group13_119, Action010008AD) {
    struct Case {
        uint16_t state;
        uint32_t k, frame;
        int16_t playing;
        std::vector<uint32_t> animations;
        uint32_t sounds;
        uint16_t state_after;
        float vy;
    };
    // State 0 plays animation 112 and sets vy to 30; the halfword at pelbo + 0x40 then selects
    // state 1 when it is 0 and state 2 when it is 2. Frame 4 makes the sound and frame 3 does not.
    // State 2 plays 86 and keeps vy at 7, and state 1 plays nothing. The last three rows vary k,
    // which leads to the landing, func_80251708 or func_8026A12C.
    const Case cases[] = {{0, 0, 4, 0, {112}, 1, 1, 30}, {0, 0, 3, 2, {112}, 0, 2, 30}, {2, 0, 0, 2, {86}, 0, 2, 7},
                          {1, 1, 0, 0, {}, 0, 1, 7},      {1, 2, 0, 0, {}, 0, 1, 7},     {1, 6, 0, 0, {}, 0, 1, 7}};
    for (const Case& c : cases) {
        Fake<fn::func_8025163C> sound_pair;
        Fake<fn::func_8026AA48> steer;
        Fake<fn::func_80256B24> air([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.k); });
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_802514AC> landing;
        Fake<fn::func_80251708> speed;
        Fake<fn::func_8026A12C> other;
        std::vector<uint32_t> animations;
        Fake<fn::func_802509B8> animation([&](uint8_t*, velkor_context* ctx) {
            animations.push_back(gpr(ctx, reg::a1));
            returns(ctx, c.frame);
        });
        Fake<fn::func_8031EB00> sound;
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x18, {c.state});
        h.rdram.write_f32(m + 0x4C, 7);
        h.rdram.write_words(m + 0x88, {pelbo});
        write_s16(h, pelbo + 0x40, c.playing);
        h.sets({reg::v0}).args({m}).call(func_8026DCF4, {{m + 0x18, 2}, {m + 0x4C, 4}});
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(a3(sound_pair.calls()[0]), (std::array<uint32_t, 3>{m, 0x04008081, 0}));
        EXPECT_EQ(animations, c.animations);
        EXPECT_EQ(sound.calls().size(), c.sounds);
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        EXPECT_EQ(h.rdram.f32(m + 0x4C), c.vy);
        EXPECT_EQ(actions_set(set_action), c.k == 1 ? std::vector<uint32_t>{0x0C000232} : std::vector<uint32_t>{});
        EXPECT_EQ(landing.calls().size(), c.k == 1 ? 1u : 0u);
        // The third argument is compared with itself, so just the first two are checked.
        for (const auto& k : landing.calls()) {
            EXPECT_EQ(a3(k), (std::array<uint32_t, 3>{m, 0x04088081, k.a[2]}));
        }
        EXPECT_EQ(speed.calls().size(), c.k == 2 ? 1u : 0u);
        EXPECT_EQ(other.calls().size(), c.k == 6 ? 1u : 0u);
    }
}

TEST(Group13_119, Action030008AF) {
    struct Case {
        uint16_t input, state;
        uint32_t k;
        float vy;
        uint32_t frame;
        std::vector<uint32_t> actions;
        uint16_t state_after;
        float vy_after;
        uint32_t animation;
        uint32_t sounds;
    };
    // The first two rows leave on input, marked by animation 0. The first landing bounces: state 0
    // becomes 1 and vy becomes 42, with no action set. The second landing moves state 1 to 2 and
    // sets 0x0C000232. Animation 111 goes with state 0 or a positive vy, and 86 with the rest. The
    // sound follows frame 0 and is absent at frame 3.
    const Case cases[] = {
        {0x2000, 0, 0, 0, 0, {0x0188088A}, 0, 0, 0, 0}, {0x8000, 0, 0, 0, 0, {0x008008A9}, 0, 0, 0, 0},
        {0, 0, 1, -5, 0, {}, 1, 42, 111, 1},            {0, 1, 1, -5, 3, {0x0C000232}, 2, -5, 86, 0},
        {0, 1, 0, 2, 3, {}, 1, 2, 111, 0},              {0, 0, 2, -5, 0, {}, 0, -5, 111, 1},
        {0, 1, 0, 0, 3, {}, 1, 0, 86, 0}, // vy = 0 is not rising
    };
    for (const Case& c : cases) {
        Fake<fn::func_80252CF4> set_action(one);
        Fake<fn::func_8025163C> sound_pair;
        Fake<fn::func_8026AA48> steer;
        Fake<fn::func_80256B24> air([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.k); });
        Fake<fn::func_802514AC> landing;
        Fake<fn::func_802552FC> bump;
        Fake<fn::func_802509B8> animation([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.frame); });
        Fake<fn::func_8031EB00> sound;
        Harness h;
        h.rdram.plant_table<uint16_t>(m + 0x02, {c.input});
        h.rdram.plant_table<uint16_t>(m + 0x18, {c.state});
        h.rdram.write_words(m + 0x08, {0x1});
        h.rdram.write_f32(m + 0x4C, c.vy);
        h.rdram.write_words(m + 0x88, {pelbo});
        h.sets({reg::v0}).args({m}).call(func_8026F840, {{m + 0x08, 4}, {m + 0x18, 2}, {m + 0x4C, 4}});
        EXPECT_EQ(actions_set(set_action), c.actions);
        // An exit on input returns 1 before the pair of sounds starts, so the checks below do not
        // apply to it.
        if (c.animation == 0) {
            EXPECT_EQ(h.v0(), 1u);
            EXPECT_TRUE(sound_pair.calls().empty());
            continue;
        }
        EXPECT_EQ(h.v0(), 0u);
        EXPECT_EQ(a3(sound_pair.calls()[0]), (std::array<uint32_t, 3>{m, 0x04008081, 0x24048081}));
        EXPECT_EQ(h.rdram.half(m + 0x18), c.state_after);
        EXPECT_EQ(h.rdram.f32(m + 0x4C), c.vy_after);
        EXPECT_EQ(animation.calls()[0].a[1], c.animation);
        EXPECT_EQ(sound.calls().size(), c.sounds);
        EXPECT_EQ(landing.calls().size(), c.k == 1 ? 1u : 0u);
        for (const auto& k : landing.calls()) {
            EXPECT_EQ(a3(k), (std::array<uint32_t, 3>{m, 0x04088081, k.a[2]}));
        }
        // Answer 2 calls func_802552FC with 1 as its second argument, where the thrown-back
        // handler passes 0.
        EXPECT_EQ(bump.calls().size(), c.k == 2 ? 1u : 0u);
        for (const auto& k : bump.calls()) {
            EXPECT_EQ(k.a[0], m);
            EXPECT_EQ(k.a[1], 1u);
        }
        // The planted flag word was 1, so 9 shows that bit 8 was added and the existing bit kept.
        EXPECT_EQ(h.rdram.word(m + 0x08), 0x9u);
    }
}

// Every row of the dispatch table reaches its own handler and no other.
TEST(Group13_119, DispatcherEveryTableRow) {
    Fake<fn::func_8026FA18> pre_fa18(zero);
    Fake<fn::func_80269FC0> pre_9fc0(zero);
    // All handlers are faked together, so a wrong row is recorded as a call to the wrong handler
    // instead of running real code.
    FakeHandlers<fn::func_8026B6A0, fn::func_8026B740, fn::func_8026B814, fn::func_8026B90C, fn::func_8026B9AC,
                 fn::func_8026BAB8, fn::func_8026BBB4, fn::func_8026BCC0, fn::func_8026BDCC, fn::func_8026BE78, fn::func_8026BF40,
                 fn::func_8026C034, fn::func_8026C1E0, fn::func_8026C4B8, fn::func_8026C5D0, fn::func_8026C738, fn::func_8026C880,
                 fn::func_8026C9FC, fn::func_8026CD0C, fn::func_8026CE50, fn::func_8026CF28, fn::func_8026D3C8, fn::func_8026D43C,
                 fn::func_8026D4B0, fn::func_8026D508, fn::func_8026D560, fn::func_8026D608, fn::func_8026D6FC, fn::func_8026D770,
                 fn::func_8026D988, fn::func_8026DB54, fn::func_8026DCF4, fn::func_8026DE98, fn::func_8026E088, fn::func_8026E2B4,
                 fn::func_8026E59C, fn::func_8026E810, fn::func_8026E968, fn::func_8026EC00, fn::func_8026F158, fn::func_8026F2EC,
                 fn::func_8026F614, fn::func_8026F660, fn::func_8026F840> handlers;
    // 0x0081089B and 0x0281089A share func_8026BF40, so the table has one row more than the list
    // of handlers. A new action needs its row here and, if its handler is new, an entry in the
    // fakes above.
    expect_dispatch(func_8026FB04, m, {fn::func_8026FA18, fn::func_80269FC0},
                    {{0x000004A8, fn::func_8026F158}, {0x010208B5, fn::func_8026CE50}, {0x000008A7, fn::func_8026D988},
                     {0x010208B6, fn::func_8026D6FC}, {0x000008AE, fn::func_8026CF28}, {0x010208B7, fn::func_8026E2B4},
                     {0x008008A9, fn::func_8026C9FC}, {0x010208B8, fn::func_8026D770}, {0x0081089B, fn::func_8026BF40},
                     {0x010208BD, fn::func_8026D608}, {0x00880898, fn::func_8026E968}, {0x010208BE, fn::func_8026D560},
                     {0x01000882, fn::func_8026B814}, {0x018008AA, fn::func_8026E59C}, {0x01000883, fn::func_8026B90C},
                     {0x018008AC, fn::func_8026E810}, {0x01000887, fn::func_8026BCC0}, {0x0188088A, fn::func_8026C1E0},
                     {0x01000889, fn::func_8026C5D0}, {0x0281089A, fn::func_8026BF40}, {0x0100088C, fn::func_8026B9AC},
                     {0x03000880, fn::func_8026B6A0}, {0x010008A1, fn::func_8026BBB4}, {0x03000881, fn::func_8026B740},
                     {0x010008A2, fn::func_8026E088}, {0x03000885, fn::func_8026C880}, {0x010008A3, fn::func_8026C738},
                     {0x03000886, fn::func_8026BDCC}, {0x010008A6, fn::func_8026DB54}, {0x03000888, fn::func_8026BE78},
                     {0x010008AD, fn::func_8026DCF4}, {0x0300088D, fn::func_8026F614}, {0x010208B0, fn::func_8026D3C8},
                     {0x0300088E, fn::func_8026DE98}, {0x010208B1, fn::func_8026D43C}, {0x03000894, fn::func_8026F2EC},
                     {0x010208B2, fn::func_8026D508}, {0x030008A0, fn::func_8026BAB8}, {0x010208B3, fn::func_8026D4B0},
                     {0x030008AF, fn::func_8026F840}, {0x010208B4, fn::func_8026CD0C}, {0x1008089C, fn::func_8026F660},
                     {0x108008A4, fn::func_8026C034}, {0x10880899, fn::func_8026EC00}, {0x830008AB, fn::func_8026C4B8}});
}
