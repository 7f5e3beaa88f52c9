// Action routines of the ground-movement action group.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <algorithm>
#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using namespace gvda::testing::sub15;

namespace {

// plant_state links these records to R by address, and the routines find them through R alone. The
// addresses lie apart so that a write to a wrong record does not hit another one.
constexpr uint32_t state = 0x80330000; // R
constexpr uint32_t own = 0x80312000;   // R's object
constexpr uint32_t body = 0x80314000;  // the record at R+0x98
constexpr uint32_t floor_record = 0x80316000;
constexpr uint32_t pad = 0x80318000;
constexpr uint32_t table = 0x8032DC50;

uint32_t bits(float f) { return f32_to_bits(f); }

void plant_state(Harness& h) {
    h.rdram.write_words(state + 0x68, {floor_record});
    h.rdram.write_words(state + 0x88, {own});
    // Two words in a row: body goes to R+0x98 and pad to R+0x9C.
    h.rdram.write_words(state + 0x98, {body, pad});
}

void input(Harness& h, uint16_t flags) { half(h, state + 0x02, static_cast<int16_t>(flags)); }

// func_80251708, as its callers use it (the velocity words are left out here).
void set_speed(uint8_t* rdram, velkor_context* ctx) { sw(rdram, gpr(ctx, reg::a0) + 0x54, gpr(ctx, reg::a1)); }

// The callees every routine of the group may reach, each recording its calls; the action changes
// give 1.
struct GroupFakes {
    Fake<fn::func_80252CF4> change;
    Fake<fn::func_80253178> change_releasing;
    Fake<fn::func_802530A0> jump;
    Fake<fn::func_80255D88> step;
    Fake<fn::func_80265458> slide;
    Fake<fn::func_80265244> steer;
    Fake<fn::func_802509B8> animate;
    Fake<fn::func_80250940> at_end;
    Fake<fn::func_80251708> speed;
    Fake<fn::func_8031EB00> sound;
    // step_result is what the ground step reports. As the routines below treat it, 0 is off the
    // floor, 1 is moved and 2 is stopped by a wall. The speed fake really stores its value at
    // R+0x54, so tests can read the speed back after a call.
    GroupFakes(uint32_t step_result, uint32_t slides, uint32_t frame = 0, uint32_t last_frame = 0)
        : change(gives(1)), change_releasing(gives(1)), jump(gives(1)), step(gives(step_result)),
          slide(gives(slides)), animate(gives(frame)), at_end(gives(last_frame)), speed(set_speed) {}
};

// Says which of the three action changes is expected and with which action. The kind matters as
// much as the action, since the routines choose between them case by case.
struct Entered {
    fn::Id how; // fn::count: no change
    uint32_t action;
};
constexpr Entered none{fn::count, 0};
Entered plain(uint32_t a) { return {fn::func_80252CF4, a}; }
Entered releasing(uint32_t a) { return {fn::func_80253178, a}; }
Entered jumping(uint32_t a) { return {fn::func_802530A0, a}; }

void expect_entered(const GroupFakes& f, const Entered& e) {
    // Counts all three kinds together, so a change through the wrong callee or a second change
    // fails here, before the arguments are looked at.
    const size_t changes = f.change.calls().size() + f.change_releasing.calls().size() + f.jump.calls().size();
    ASSERT_EQ(changes, e.how == fn::count ? 0u : 1u);
    if (e.how == fn::count) {
        return;
    }
    // Whatever is neither of the first two kinds is read from the jump fake, so `how` must be one
    // of the three callees or fn::count.
    const auto& calls = e.how == fn::func_80252CF4   ? f.change.calls()
                        : e.how == fn::func_80253178 ? f.change_releasing.calls()
                                                     : f.jump.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a[0], state);
    EXPECT_EQ(calls[0].a[1], e.action);
    EXPECT_EQ(calls[0].a[2], 0u);
}

// Every call of the routine took R in a0, but those of `others` (a sound, a vector copy).
void expect_calls_on_state(std::initializer_list<fn::Id> others = {}) {
    // Goes through the whole shared log, not just the fakes of one struct. A callee whose a0 is
    // not R has to be named in `others`.
    for (const auto& call : call_log()) {
        if (std::find(others.begin(), others.end(), call.callee) == others.end()) {
            EXPECT_EQ(call.a[0], state) << call.callee;
        }
    }
}

} // namespace

// func_80265514 gives 1 when the facing is more than 18204 away from the intended yaw, to either
// side. With 65536 units to a turn that is just under 100 degrees.
TEST(Group15_109, FarFromTheIntendedFacing) {
    struct Case {
        int16_t intended, facing;
        uint32_t v0;
    };
    // The difference is taken in 16 bits: 0x7000 - -0x7000 wraps to -0x2000, which is near. 0x4000
    // - -0x1000 is 0x5000 = 20480 and counts as far.
    for (const Case c : {Case{18204, 0, 0}, Case{18205, 0, 1}, Case{0, 18204, 0}, Case{0, 18205, 1},
                         Case{0x7000, -0x7000, 0}, Case{-0x7000, 0x7000, 0}, Case{0x4000, -0x1000, 1}}) {
        SCOPED_TRACE(c.intended);
        Harness h;
        half(h, state + 0x24, c.intended);
        half(h, state + 0x2E, c.facing);
        h.sets({reg::v0}).args({state}).call(func_80265514);
        EXPECT_EQ(h.v0(), c.v0);
    }
}

// func_80266354 first goes through its reasons to leave, in a fixed order, and takes a ground step
// if none applies. Whatever the step reports, the calls that follow it end with func_80266038.
TEST(Group15_109, Walking) {
    struct Case {
        const char* name;
        uint16_t input;
        // The answers of the three faked tests. runs_off is 5 in one row whose v0 is still 1: the
        // routine uses that answer as a yes or no and does not pass it on.
        uint32_t slides, runs_off, far;
        float speed, intended;
        uint32_t step; // 9: no step
        Entered entered;
        fn::Id routine; // a routine whose v0 is the result, fn::count: none
        uint32_t v0;
        bool flag_01;
    };
    // The order is slope, input 0x10, input 0x02, run-off, input 0x20, turning, input 0x8000.
    // Turning needs a far facing and a speed of at least 16: at 15.9 the same input goes on to the
    // 0x8000 case. Bit 0x01 at R+0x08 needs a plain move and an intended speed more than 16 above
    // the real one: 36.5 - 20 sets it, 36.0 - 20 does not, and at a wall even 50 - 20 does not.
    const Case cases[] = {
        {"a slope slides first", 0xFFFF, 1, 1, 1, 20, 0, 9, releasing(0x50), fn::count, 1, false},
        {"input 0x10 stops", 0xFFFF, 0, 1, 1, 20, 0, 9, none, fn::func_80265620, 7, false},
        {"input 0x02 jumps", 0xFFEF, 0, 1, 1, 20, 0, 9, none, fn::func_80252E5C, 9, false},
        {"a run-off enters its own action", 0xFFED, 0, 5, 1, 20, 0, 9, none, fn::count, 1, false},
        {"input 0x20 stops", 0x0020, 0, 0, 1, 20, 0, 9, none, fn::func_80265620, 7, false},
        {"far and fast turns", 0x8000, 0, 0, 1, 16.0f, 0, 9, plain(0x443), fn::count, 1, false},
        {"far and slow does not", 0x8000, 0, 0, 1, 15.9f, 0, 9, releasing(0x04808459), fn::count, 1, false},
        {"input 0x8000", 0x8000, 0, 0, 0, 20, 0, 9, releasing(0x04808459), fn::count, 1, false},
        {"off the floor falls", 0, 0, 0, 0, 20, 0, 0, releasing(0x0100088C), fn::count, 1, false},
        {"moved and pushing", 0, 0, 0, 0, 20, 36.5f, 1, none, fn::count, 0, true},
        {"moved at 16 over", 0, 0, 0, 0, 20, 36.0f, 1, none, fn::count, 0, false},
        {"stopped by a wall", 0, 0, 0, 0, 20, 50.0f, 2, none, fn::count, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupFakes f(c.step == 9 ? 1 : c.step, c.slides);
        Fake<fn::func_8024C6C0> put_down;
        // The faked routines give values that differ from each other, 7, 9, 0x55 and 0x66. v0 then
        // tells whose result was returned, and that the results of the wall and final calls are
        // dropped.
        Fake<fn::func_80265620> stop(gives(7));
        Fake<fn::func_80252E5C> jump_start(gives(9));
        Fake<fn::func_80265558> run_off(gives(c.runs_off));
        Fake<fn::func_80265514> far(gives(c.far));
        Fake<fn::func_80378800> copy(copy_three_words);
        Fake<fn::func_80265700> walk;
        Fake<fn::func_80265DF8> wall(gives(0x55));
        Fake<fn::func_802640FC> check;
        Fake<fn::func_80266038> finish(gives(0x66));
        Harness h;
        plant_state(h);
        input(h, c.input);
        h.rdram.write_words(state + 0x08, {0x10});
        // Two halfword counters in one word: 5 at R+0x18 and 6 at R+0x1A.
        h.rdram.write_words(state + 0x18, {0x00050006});
        h.rdram.write_f32(state + 0x20, c.intended);
        half(h, state + 0x2E, -0x1234);
        h.rdram.write_words(state + 0x3C, {bits(1.0f), bits(2.0f), bits(3.0f)});
        h.rdram.write_f32(state + 0x54, c.speed);
        h.sets({reg::v0}).args({state});
        h.call(func_80266354, {{state + 0x08, 4}, {state + 0x18, 4}});
        expect_calls_on_state({fn::func_80378800});
        EXPECT_EQ(h.v0(), c.v0);
        // This call is made exactly once in each row, also in those that leave on the first test,
        // so it has to come before all the exits.
        ASSERT_EQ(put_down.calls().size(), 1u);
        EXPECT_EQ(put_down.calls()[0].a[0], state);
        expect_entered(f, c.entered);
        EXPECT_EQ(stop.calls().size(), c.routine == fn::func_80265620 ? 1u : 0u);
        EXPECT_EQ(jump_start.calls().size(), c.routine == fn::func_80252E5C ? 1u : 0u);
        ASSERT_EQ(f.step.calls().size(), c.step == 9 ? 0u : 1u);
        EXPECT_EQ(h.rdram.word(state + 0x08), c.flag_01 ? 0x11u : 0x10u);
        if (c.step == 9) {
            // Leaving early keeps both counters. They may be cleared only after the routine has
            // decided to step.
            EXPECT_EQ(h.rdram.word(state + 0x18), 0x00050006u);
            EXPECT_TRUE(finish.calls().empty());
            continue;
        }
        ASSERT_EQ(copy.calls().size(), 1u);
        EXPECT_EQ(copy.calls()[0].a[1], state + 0x3C);
        ASSERT_EQ(f.steer.calls().size(), 1u);
        ASSERT_EQ(walk.calls().size(), c.step == 1 ? 1u : 0u);
        ASSERT_EQ(wall.calls().size(), c.step == 2 ? 1u : 0u);
        if (c.step == 2) {
            EXPECT_EQ(wall.calls()[0].a[0], state);
            // The wall routine gets the address to which the position was copied. The copy has to
            // be made before the step, because the step may move R and the wall routine needs the
            // place it started from.
            EXPECT_EQ(wall.calls()[0].a[1], copy.calls()[0].a[0]);
        }
        ASSERT_EQ(f.animate.calls().size(), c.step == 0 ? 1u : 0u);
        if (c.step == 0) {
            EXPECT_EQ(f.animate.calls()[0].a[1], 86u);
        }
        EXPECT_EQ(h.rdram.half(state + 0x18), 0u);
        // The first counter is cleared by each step, the second just when a wall stopped it.
        EXPECT_EQ(h.rdram.half(state + 0x1A), c.step == 2 ? 0u : 6u);
        ASSERT_EQ(check.calls().size(), 1u);
        ASSERT_EQ(finish.calls().size(), 1u);
        EXPECT_EQ(finish.calls()[0].a[0], state);
        // The facing goes out sign-extended to 32 bits, -0x1234 as 0xFFFFEDCC.
        EXPECT_EQ(finish.calls()[0].a[1], static_cast<uint32_t>(-0x1234));
        EXPECT_EQ(call_log().back().callee, fn::func_80266038);
    }
}

// func_8026699C tests input 0x2000, the slope and input 0x20, in this order, before it steps. The
// inputs 0xFFFF, 0xDFFF and 0xDFDF drop the winning bits one after the other.
TEST(Group15_109, Decelerating) {
    struct Case {
        const char* name;
        uint16_t input;
        uint32_t slides, step;
        float speed;
        Entered entered;
        // A wall sets the speed to 10 when it was above that. 10.5 is cut, exactly 10.0 is left
        // alone, and without a wall 10.5 stays too.
        float speed_set; // 0: none
        bool steps;
    };
    const Case cases[] = {
        {"input 0x2000", 0xFFFF, 1, 1, 5, plain(0x80000589), 0, false},
        {"a slope", 0xDFFF, 1, 1, 5, releasing(0x50), 0, false},
        {"input 0x20", 0xDFFF, 0, 1, 5, plain(0x08000208), 0, false},
        {"off the floor", 0xDFDF, 0, 0, 5, releasing(0x0100088C), 0, true},
        {"a wall slows a fast step", 0, 0, 2, 10.5f, none, 10.0f, true},
        {"a wall at 10", 0, 0, 2, 10.0f, none, 0, true},
        {"moved", 0, 0, 1, 10.5f, none, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupFakes f(c.step, c.slides);
        Fake<fn::func_80265D90> update;
        Harness h;
        plant_state(h);
        input(h, c.input);
        h.rdram.write_f32(0x80336AE0, 0.75f);
        h.rdram.write_f32(state + 0x20, 3.0f);
        h.rdram.write_f32(state + 0x54, c.speed);
        h.sets({reg::v0}).args({state});
        h.call(func_8026699C, {{state + 0x20, 4}, {state + 0x54, 4}});
        expect_calls_on_state();
        expect_entered(f, c.entered);
        EXPECT_EQ(h.v0(), c.entered.how == fn::count ? 0u : 1u);
        // The factor comes from memory: 3.0 · 0.75 = 2.25. It is applied just on frames that step,
        // so an early exit leaves the old value for the next action.
        EXPECT_EQ(h.rdram.f32(state + 0x20), c.steps ? 2.25f : 3.0f);
        ASSERT_EQ(f.step.calls().size(), c.steps ? 1u : 0u);
        ASSERT_EQ(f.steer.calls().size(), c.steps ? 1u : 0u);
        // The steering and update calls belong to the stepping path as a whole. They are also made
        // when the step ends off the floor and the action changes.
        ASSERT_EQ(update.calls().size(), c.steps ? 1u : 0u);
        ASSERT_EQ(f.speed.calls().size(), c.speed_set != 0 ? 1u : 0u);
        if (c.speed_set != 0) {
            EXPECT_EQ(f.speed.calls()[0].a[1], bits(c.speed_set));
        }
    }
}

// func_80266D4C steps, plays its animation and turns the object half a turn. Just the two inputs
// tested at the start keep it from doing so: losing the floor or reaching the last frame changes
// the action, but the rest of the routine still runs.
TEST(Group15_109, TurningRound) {
    struct Case {
        const char* name;
        uint16_t input;
        uint32_t step, at_end;
        // Empty for no change. There can be two, because the routine does not return after the
        // first: on the last frame off the floor it enters 0x0100088C and then 0x04000440, and the
        // later one has the last word.
        std::vector<Entered> entered;
        bool turns;
    };
    const std::vector<Case> cases = {
        {"input 0x08", 0xFFFF, 1, 0, {releasing(0x50)}, false},
        {"input 0x02 jumps", 0xFFF7, 1, 0, {jumping(0x01000887)}, false},
        {"a plain frame", 0xFFF5, 1, 0, {}, true},
        {"off the floor", 0, 0, 0, {releasing(0x0100088C)}, true},
        {"the last frame", 0, 1, 1, {releasing(0x04000440)}, true},
        {"off the floor on the last frame", 0, 0, 1, {releasing(0x0100088C), releasing(0x04000440)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupFakes f(c.step, 0, 0, c.at_end);
        Harness h;
        plant_state(h);
        input(h, c.input);
        half(h, own + 0x1C, 0x1234);
        h.sets({reg::v0}).args({state});
        h.call(func_80266D4C, {{own + 0x1C, 2}});
        expect_calls_on_state();
        // expect_entered accepts one change at most, so the row with two is checked by hand, in
        // order.
        if (c.entered.size() == 2) {
            ASSERT_EQ(f.change_releasing.calls().size(), 2u);
            EXPECT_EQ(f.change_releasing.calls()[0].a[1], c.entered[0].action);
            EXPECT_EQ(f.change_releasing.calls()[1].a[1], c.entered[1].action);
        } else {
            expect_entered(f, c.entered.empty() ? none : c.entered[0]);
        }
        EXPECT_EQ(h.v0(), c.entered.empty() ? 0u : 1u);
        ASSERT_EQ(f.animate.calls().size(), c.turns ? 1u : 0u);
        if (c.turns) {
            EXPECT_EQ(f.animate.calls()[0].a[1], 189u);
            EXPECT_EQ(f.steer.calls().size(), 1u);
        }
        // Just the object's yaw turns, by 0x8000 in 16 bits: 0x1234 becomes 0x9234.
        EXPECT_EQ(h.rdram.half(own + 0x1C), c.turns ? 0x9234u : 0x1234u);
    }
}

// func_80267240 has seven reasons to leave before it steps. After the step the floor class picks
// one of two branches: class 19 is the slippery one, with a sliding sound and its own animation,
// and the other classes play an animation whose rate follows the speed.
TEST(Group15_109, Braking) {
    struct Case {
        const char* name;
        uint32_t status, slides;
        uint16_t input;
        uint32_t rests, floor_class, step;
        float speed;
        Entered entered;
        bool steps;
        // The rate is the speed times 65536, cut to a whole number and at least 4096. 0.1 gives
        // 6553; 0.05 would give 3276 and 0.0624 would give 4089, so both are raised to 4096, as is
        // a negative speed.
        uint32_t rate; // 0: the slippery branch
    };
    // `rests` is 1 in all the rows that leave early, so each input bit is shown to come before the
    // test for rest. The inputs lose 0x2000, 0x0002, 0x8000 and 0x0001 in turn until rest alone
    // decides. In the second row 0xF7 sets all the bits of the low byte except 0x08.
    const Case cases[] = {
        {"the object's bit 0x08", 0x08, 1, 0xFFFF, 1, 0, 1, 5, releasing(0x04000440), false, 0},
        {"a slope", 0xF7, 1, 0xFFFF, 1, 0, 1, 5, plain(0x51), false, 0},
        {"input 0x2000", 0, 0, 0xFFFF, 1, 0, 1, 5, plain(0x80000588), false, 0},
        {"input 0x0002", 0, 0, 0xDFFF, 1, 0, 1, 5, jumping(0x030008A0), false, 0},
        {"input 0x8000", 0, 0, 0xDFFD, 1, 0, 1, 5, releasing(0x04808459), false, 0},
        {"input 0x0001", 0, 0, 0x5FFD, 1, 0, 1, 5, plain(0x442), false, 0},
        {"at rest", 0, 0, 0x5FFC, 1, 0, 1, 5, plain(0x08000207), false, 0},
        {"off the floor", 0, 0, 0, 0, 0, 0, 0.1f, plain(0x010008A1), true, 6553},
        {"a wall stops", 0, 0, 0, 0, 20, 2, 0.05f, none, true, 4096},
        {"slow is at least 4096", 0, 0, 0, 0, 0, 1, 0.0624f, none, true, 4096},
        {"backwards is at least 4096", 0, 0, 0, 0, 0, 1, -0.5f, none, true, 4096},
        {"slippery and a wall", 0, 0, 0, 0, 19, 2, 5, none, true, 0},
        {"slippery", 0, 0, 0, 0, 19, 1, 5, none, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupFakes f(c.step, c.slides);
        // The upper half is filled with ones, so the routine has to compare just the low 16 bits
        // of the class with 19.
        Fake<fn::func_8025177C> floor_class(gives(0xFFFF0000 | c.floor_class));
        Fake<fn::func_802651B0> rests(gives(c.rests));
        Fake<fn::func_802552FC> slow_down;
        Fake<fn::func_80251274> slide_effect;
        Fake<fn::func_80250B04> advance;
        Fake<fn::func_80263EE4> effect;
        Harness h;
        plant_state(h);
        input(h, c.input);
        h.rdram.write_words(own + 0x134, {c.status});
        h.rdram.write_words(state + 0x08, {0x30});
        h.rdram.write_words(state + 0x14, {0x00020000});
        h.rdram.write_f32(0x80336AE4, 0.5f);
        h.rdram.write_f32(state + 0x20, 3.0f);
        h.rdram.write_f32(state + 0x54, c.speed);
        h.sets({reg::v0}).args({state});
        h.call(func_80267240, {{state + 0x08, 4}, {state + 0x20, 4}, {state + 0x54, 4}});
        expect_calls_on_state({fn::func_8031EB00});
        expect_entered(f, c.entered);
        EXPECT_EQ(h.v0(), c.entered.how == fn::count ? 0u : 1u);
        // As in Decelerating, the factor is applied on stepping frames alone: 3.0 · 0.5 = 1.5.
        EXPECT_EQ(h.rdram.f32(state + 0x20), c.steps ? 1.5f : 3.0f);
        if (!c.steps) {
            EXPECT_TRUE(f.step.calls().empty());
            continue;
        }
        const bool slippery = c.floor_class == 19;
        // A wall is handled by branch: on the slippery floor func_802552FC is called with 1,
        // elsewhere the speed is set to 0.
        ASSERT_EQ(slow_down.calls().size(), slippery && c.step == 2 ? 1u : 0u);
        if (!slow_down.calls().empty()) {
            EXPECT_EQ(slow_down.calls()[0].a[1], 1u);
        }
        ASSERT_EQ(f.speed.calls().size(), !slippery && c.step == 2 ? 1u : 0u);
        if (!f.speed.calls().empty()) {
            EXPECT_EQ(f.speed.calls()[0].a[1], 0u);
        }
        ASSERT_EQ(f.animate.calls().size(), slippery ? 1u : 0u);
        ASSERT_EQ(f.sound.calls().size(), slippery ? 1u : 0u);
        ASSERT_EQ(slide_effect.calls().size(), slippery ? 1u : 0u);
        // The slippery branch adds bit 0x01 and has to keep the bits already there: 0x30 becomes
        // 0x31.
        EXPECT_EQ(h.rdram.word(state + 0x08), slippery ? 0x31u : 0x30u);
        ASSERT_EQ(advance.calls().size(), slippery ? 0u : 1u);
        ASSERT_EQ(effect.calls().size(), slippery ? 0u : 1u);
        if (slippery) {
            EXPECT_EQ(f.animate.calls()[0].a[1], 63u);
            EXPECT_EQ(f.sound.calls()[0].a[0], 0x14020001u);
            // The sound takes an address inside the object instead of R, which is why
            // func_8031EB00 is excepted from the check on a0 above.
            EXPECT_EQ(f.sound.calls()[0].a[1], own + 0x54);
        } else {
            EXPECT_EQ(advance.calls()[0].a[1], 22u);
            EXPECT_EQ(advance.calls()[0].a[2], c.rate);
            EXPECT_EQ(effect.calls()[0].a[1], 12u);
            EXPECT_EQ(effect.calls()[0].a[2], 62u);
        }
    }
}

// func_80267C24 splits the intended speed at R+0x20 along the facing and across it, scales each
// part by its own factor over 32 and stores both as whole numbers in the body record.
TEST(Group15_109, Lean) {
    struct Case {
        int16_t intended, facing;
        float magnitude;
    };
    // The last two: 21.596643 · 1.7 / 32 · cos is 0.99999994 (0x3F7FFFFF), truncated to 0, and
    // -(25.808329 · 2.9 / 32 · sin) is 0.99999994 as well; the divisor over the cosine or sine taken
    // first gives 1.0.
    for (const Case c : {Case{0x1000, 0, 20.0f}, Case{-0x3000, 0x1000, 31.0f}, Case{0x7000, -0x7000, 7.0f},
                         Case{0x14E0, 0, 21.596643447875977f}, Case{-0x1200, 0, 25.80832862854004f}}) {
        SCOPED_TRACE(c.intended);
        Harness h;
        // The routine takes its sine and cosine from a table in memory, so the table has to be
        // planted before the call.
        plant_sine(h);
        plant_state(h);
        h.rdram.write_f32(0x80336AEC, 1.7f);
        h.rdram.write_f32(0x80336AF0, 2.9f);
        half(h, state + 0x24, c.intended);
        half(h, state + 0x2E, c.facing);
        h.rdram.write_f32(state + 0x20, c.magnitude);
        // Each planted word holds two halfwords. The routine may write just the upper one, and
        // 0x2222 below it must survive.
        h.rdram.write_words(body + 0x0C, {0x11112222, 0x33334444});
        h.args({state}).call(func_80267C24, {{body + 0x0C, 2}, {body + 0x10, 2}});
        const uint16_t d = static_cast<uint16_t>(c.intended - c.facing);
        // The low four bits of the angle are dropped, which leaves 4096 steps to a turn. For
        // -0x3000 against 0x1000 the difference is 0xC000, step 3072, three quarters of a turn:
        // the cosine part is 0 and the sine part is 31 · 2.9 / 32 = 2.8, stored as 2.
        const double turn = 2 * M_PI * (d >> 4) / 4096.0;
        // The expected value is computed in floats and in the same order as the routine's,
        // multiply, divide by 32, then times the cosine. Near a whole number another order can
        // round differently, and the cut then turns that into a difference of 1.
        const float a = c.magnitude * 1.7f / 32.0f * static_cast<float>(std::cos(turn));
        const float b = -(c.magnitude * 2.9f / 32.0f * static_cast<float>(std::sin(turn)));
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(body + 0x0C)), static_cast<int16_t>(std::trunc(a)));
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(body + 0x10)), static_cast<int16_t>(std::trunc(b)));
        EXPECT_EQ(h.rdram.half(body + 0x0E), 0x2222u);
    }
    // Worked numbers: 32 forward at factor 1.5 straight ahead gives 1; a quarter turn left gives
    // -(32 · 2.5 / 32) = -2.5, truncated to -2.
    Harness h;
    plant_sine(h);
    plant_state(h);
    h.rdram.write_f32(0x80336AEC, 1.5f);
    h.rdram.write_f32(0x80336AF0, 2.5f);
    half(h, state + 0x24, 0x4000);
    h.rdram.write_f32(state + 0x20, 32.0f);
    h.args({state}).call(func_80267C24, {{body + 0x0C, 2}, {body + 0x10, 2}});
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(body + 0x0C)), 0);
    // The cut goes towards zero. Rounding down would give -3.
    EXPECT_EQ(static_cast<int16_t>(h.rdram.half(body + 0x10)), -2);
}

// func_802680D4 leaves when the object's bit 0x08 is set. Otherwise it hands four numbers to the
// shared step and updates the lean after it.
TEST(Group15_109, ObjectBitOrTheSharedStep) {
    for (const uint32_t status : {0x08u, 0xF7u}) {
        SCOPED_TRACE(status);
        Fake<fn::func_80253178> change_releasing(gives(1));
        Fake<fn::func_80267FA4> shared(gives(3));
        Fake<fn::func_80267C24> lean(gives(0x77));
        Harness h;
        plant_state(h);
        h.rdram.write_words(own + 0x134, {status});
        // Cleared after the setup, because the sizes below count the calls of this run alone.
        call_log().clear();
        h.sets({reg::v0}).args({state}).call(func_802680D4);
        if (status & 0x08) {
            ASSERT_EQ(call_log().size(), 1u);
            EXPECT_EQ(change_releasing.calls()[0].a[1], 0x840452u);
            EXPECT_EQ(h.v0(), 1u);
            continue;
        }
        ASSERT_EQ(call_log().size(), 2u);
        const auto& c = shared.calls()[0];
        EXPECT_EQ(c.a[0], state);
        EXPECT_EQ(c.a[1], 0x0800043Fu);
        EXPECT_EQ(c.a[2], 0x030008A0u);
        EXPECT_EQ(c.a[3], 0x010008A2u);
        // The four argument registers are taken by R and three actions, so the animation goes on
        // the stack.
        EXPECT_EQ(c.stack[0], 69u);
        EXPECT_EQ(call_log()[1].callee, fn::func_80267C24);
        EXPECT_EQ(call_log()[1].a[0], state);
        // The result is the shared step's 3, kept across the lean call, whose 0x77 must not come
        // through.
        EXPECT_EQ(h.v0(), 3u);
    }
}

// func_802687B8 is the shared slide of the knocked-back routines. It gets the animation, the frame
// up to which the speed is scaled, a flag for the first sound and, on the stack, g. It clamps the
// speed, steps, may change the action and gives back the animation's frame.
TEST(Group15_109, KnockedBackSlide) {
    struct Case {
        const char* name;
        uint32_t first_sound;
        int32_t g;
        float speed;
        // The speed is scaled while the frame is below the limit. From the limit on, 20 of 20
        // included, it is set to 0.1 in the direction of the slide, and a speed of 0 counts as
        // forward.
        uint32_t frame, limit, step, at_end;
        int16_t value;
        float speed_after;
        uint32_t sound;
        bool scales; // else the 0.1 speed
        uint32_t entered, argument;
        bool marks;
    };
    // The speed is kept within -32 and 32. g picks the sound: above 0 it is 0x240AFF81, at 0 or
    // below 0x240BD081. Off the floor comes before the end of the animation: the backward row has
    // both and makes just the one change. At the end, a value of 256 or more at R+0xAE stands up
    // and 255 does not.
    const Case cases[] = {
        {"fast forward is clamped", 1, 0, 40.0f, 3, 20, 1, 0, 300, 32.0f, 0x240BD081, true, 0, 0, false},
        {"fast back is clamped", 0, 1, -40.0f, 3, 20, 1, 0, 300, -32.0f, 0x240AFF81, true, 0, 0, false},
        {"inside the range", 0, -1, 31.5f, 20, 20, 1, 0, 300, 0.1f, 0x240BD081, false, 0, 0, false},
        {"at rest at the limit goes forward", 0, -1, 0.0f, 20, 20, 1, 0, 300, 0.1f, 0x240BD081, false, 0, 0, false},
        {"backward at the limit", 0, 2, -3.0f, 21, 20, 1, 0, 300, -0.1f, 0x240AFF81, false, 0, 0, false},
        {"off the floor forward", 0, 5, 0.0f, 3, 20, 0, 0, 300, 0.0f, 0x240AFF81, true, 0x010208B1, 5, false},
        {"off the floor backward", 0, 5, -1.0f, 3, 20, 0, 1, 300, -1.0f, 0x240AFF81, true, 0x010208B0, 5, false},
        {"ends standing up", 0, 5, 1.0f, 3, 20, 1, 1, 256, 1.0f, 0x240AFF81, true, 0x0C400201, 0, true},
        {"ends standing up without g", 0, 0, 1.0f, 3, 20, 1, 1, 256, 1.0f, 0x240BD081, true, 0x0C400201, 0, false},
        {"ends lying", 0, 5, 1.0f, 3, 20, 1, 1, 255, 1.0f, 0x240AFF81, true, 0x21311, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupFakes f(c.step, 0, c.frame, c.at_end);
        Fake<fn::func_802515D8> first;
        Fake<fn::func_80251120> sound;
        Fake<fn::func_80264D80> scale;
        Harness h;
        plant_state(h);
        h.rdram.write_f32(state + 0x54, c.speed);
        half(h, state + 0xAE, c.value);
        // A start value other than 0 and 30, so that an untouched halfword can be told from a
        // written one. It becomes 30 when the slide ends standing up with g at 5, but not with g
        // at 0.
        half(h, state + 0x26, 7);
        h.sets({reg::v0}).args({state, 0x4B, c.limit, c.first_sound}).stack_args({static_cast<uint32_t>(c.g)});
        h.call(func_802687B8, {{state + 0x26, 2}, {state + 0x54, 4}});
        expect_calls_on_state();
        ASSERT_EQ(first.calls().size(), c.first_sound ? 1u : 0u);
        if (c.first_sound) {
            EXPECT_EQ(first.calls()[0].a[1], 0x04188081u);
        }
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[1], c.sound);
        EXPECT_EQ(sound.calls()[0].a[2], 0x20000u);
        ASSERT_EQ(f.animate.calls().size(), 1u);
        EXPECT_EQ(f.animate.calls()[0].a[1], 0x4Bu);
        ASSERT_EQ(scale.calls().size(), c.scales ? 1u : 0u);
        ASSERT_EQ(f.speed.calls().size(), c.scales ? 0u : 1u);
        if (c.scales) {
            EXPECT_EQ(scale.calls()[0].a[1], bits(0.9f));
        }
        // The scaling fake does not touch memory, so in the scaled rows this shows the clamp
        // alone. In the others the speed fake has stored the 0.1.
        EXPECT_EQ(h.rdram.f32(state + 0x54), c.speed_after);
        ASSERT_EQ(f.change.calls().size(), c.entered ? 1u : 0u);
        if (c.entered) {
            EXPECT_EQ(f.change.calls()[0].a[1], c.entered);
            // g is handed on as the argument when the slide leaves the floor. The changes at the
            // end of the animation get 0.
            EXPECT_EQ(f.change.calls()[0].a[2], c.argument);
        }
        EXPECT_EQ(h.rdram.half(state + 0x26), c.marks ? 30u : 7u);
        // The frame comes back even after a change of action, because the callers pick their own
        // events by it.
        EXPECT_EQ(h.v0(), c.frame);
    }
}

// Each of the four routines calls func_802687B8 with its own animation and limit, then compares
// the returned frame with fixed frames to play a sound or change the action.
TEST(Group15_109, KnockedBackRoutines) {
    struct Case {
        const char* name;
        velkor_func_t* func;
        uint32_t animation, limit, frame;
        int16_t value;
        uint32_t previous;
        uint32_t entered;
        fn::Id sound_by; // fn::count: none
        uint32_t sound;
    };
    // The frames are matched exactly: 31 does nothing where 32 plays the sound, and 22 does
    // nothing where 23 may change the action. The value at R+0xAE is signed and has to be below
    // 256, so -1 counts as weak and 256 does not. At frame 54 the sound also needs 0x192C at
    // R+0x10.
    const Case cases[] = {
        {"animation 124", func_80268BB0, 124, 20, 20, 0, 0, 0, fn::count, 0},
        {"animation 138 at 32", func_80268C94, 138, 32, 32, 0, 0, 0, fn::func_802514AC, 0x04088081},
        {"animation 138 at 31", func_80268C94, 138, 32, 31, 0, 0, 0, fn::count, 0},
        {"animation 44 at 23", func_80268ADC, 44, 21, 23, 255, 0, 0x21315, fn::count, 0},
        {"animation 44 at 23 strong", func_80268ADC, 44, 21, 23, 256, 0, 0, fn::count, 0},
        {"animation 44 at 23, a negative value", func_80268ADC, 44, 21, 23, -1, 0, 0x21315, fn::count, 0},
        {"animation 44 at 22", func_80268ADC, 44, 21, 22, 0, 0, 0, fn::count, 0},
        {"animation 1 at 43", func_802689F8, 1, 43, 43, 255, 0x192C, 0x21316, fn::count, 0},
        {"animation 1 at 43 strong", func_802689F8, 1, 43, 43, 256, 0, 0, fn::count, 0},
        {"animation 1 at 54 after 0x192C", func_802689F8, 1, 43, 54, 0, 0x192C, 0, fn::func_8031EB00, 0x24208081},
        {"animation 1 at 54", func_802689F8, 1, 43, 54, 0, 0x192D, 0, fn::count, 0},
        {"animation 1 at 69", func_802689F8, 1, 43, 69, 0, 0, 0, fn::func_80251510, 0x04088081},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802687B8> slide(gives(c.frame));
        Fake<fn::func_80252CF4> change(gives(1));
        Fake<fn::func_802514AC> sound_a;
        Fake<fn::func_80251510> sound_b;
        Fake<fn::func_8031EB00> sound_c;
        Harness h;
        plant_state(h);
        h.rdram.write_words(state + 0x10, {c.previous});
        // -2 as a full word: it has to reach the slide's stack argument unchanged, sign included.
        h.rdram.write_words(state + 0x1C, {0xFFFFFFFE});
        half(h, state + 0xAE, c.value);
        h.sets({reg::v0}).args({state}).call(c.func);
        ASSERT_EQ(slide.calls().size(), 1u);
        EXPECT_EQ(slide.calls()[0].a[0], state);
        EXPECT_EQ(slide.calls()[0].a[1], c.animation);
        EXPECT_EQ(slide.calls()[0].a[2], c.limit);
        EXPECT_EQ(slide.calls()[0].a[3], 1u);
        EXPECT_EQ(slide.calls()[0].stack[0], 0xFFFFFFFEu);
        ASSERT_EQ(change.calls().size(), c.entered ? 1u : 0u);
        if (c.entered) {
            EXPECT_EQ(change.calls()[0].a[0], state);
            EXPECT_EQ(change.calls()[0].a[1], c.entered);
            EXPECT_EQ(change.calls()[0].a[2], 0u);
        }
        EXPECT_EQ(sound_a.calls().size(), c.sound_by == fn::func_802514AC ? 1u : 0u);
        EXPECT_EQ(sound_b.calls().size(), c.sound_by == fn::func_80251510 ? 1u : 0u);
        ASSERT_EQ(sound_c.calls().size(), c.sound_by == fn::func_8031EB00 ? 1u : 0u);
        if (c.sound_by == fn::func_8031EB00) {
            EXPECT_EQ(sound_c.calls()[0].a[0], c.sound);
            // func_8031EB00 takes the sound first and an address in the object second. The other
            // two sound routines take R first and the sound second.
            EXPECT_EQ(sound_c.calls()[0].a[1], own + 0x54);
        } else if (c.sound_by != fn::count) {
            const auto& calls = c.sound_by == fn::func_802514AC ? sound_a.calls() : sound_b.calls();
            EXPECT_EQ(calls[0].a[0], state);
            EXPECT_EQ(calls[0].a[1], c.sound);
        }
        // The result is 0 even when the action has changed, so the 1 from the change is not passed
        // on.
        EXPECT_EQ(h.v0(), 0u);
    }
}

// func_80268F78 takes the reasons to leave from a table of actions. It gets R in a0, the table in
// a1 and, in a2, the function to call for input 0x02.
TEST(Group15_109, MovementTable) {
    struct Case {
        const char* name;
        float normal_y;
        uint32_t slides;
        uint16_t input, counter;
        uint32_t entered; // 0: none
        bool steep, handler;
        uint32_t v0;
        uint16_t counter_after;
    };
    // The order is steepness, slope, input 0x10, counter, input 0x02, input 0x04. The counter is
    // raised after the first three and compared after raising: 9 becomes 10 and leaves, 8 becomes
    // 9 and goes on to the inputs. In the ninth-frame rows the final input 0xFFE9 lacks 0x10, 0x04
    // and 0x02, so nothing happens.
    const Case cases[] = {
        {"too steep", 0.49f, 1, 0xFFFF, 3, 0, true, false, 1, 3},
        {"at the limit is not steep", 0.5f, 1, 0xFFFF, 3, 0xA014, false, false, 1, 3},
        {"input 0x10", 0.9f, 0, 0xFFFF, 3, 0xA008, false, false, 1, 3},
        {"the counter reaches the limit", 0.9f, 0, 0xFFEF, 9, 0xA008, false, false, 1, 10},
        {"the counter already at the limit", 0.9f, 0, 0, 10, 0xA008, false, false, 1, 11},
        {"input 0x02 calls the handler", 0.9f, 0, 0xFFEF, 8, 0, false, true, 0x44, 9},
        {"input 0x04", 0.9f, 0, 0x0004, 8, 0xA010, false, false, 1, 9},
        {"nothing", 0.9f, 0, 0xFFE9, 8, 0, false, false, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupFakes f(1, c.slides);
        Fake<fn::func_80255654> slope;
        // The handler is reached through an address in a register, not by a fixed callee. Its 0x44
        // has to come back in v0 as it is, where the direct changes give 1.
        IndirectFake handler(0x80401000, gives(0x44));
        Harness h;
        plant_state(h);
        input(h, c.input);
        h.rdram.write_f32(0x80336B00, 0.5f);
        h.rdram.write_f32(floor_record + 0x20, c.normal_y);
        // The first two bytes give the counter's limit, 0x000A = 10, and the fourth, 0x34, is the
        // one copied to R+0x2B.
        h.rdram.write(table, {0x00, 0x0A, 0x12, 0x34});
        // The low byte of each action equals its offset in the table, so 0xA010 was read from
        // +0x10 and a wrong entry shows at once.
        h.rdram.write_words(table + 4, {0xA004, 0xA008, 0xA00C, 0xA010, 0xA014});
        h.rdram.write(state + 0x2B, {0x99});
        half(h, state + 0x1A, static_cast<int16_t>(c.counter));
        h.sets({reg::v0}).args({state, table, 0x80401000});
        h.call(func_80268F78, {{state + 0x1A, 2}, {state + 0x2B, 1}});
        ASSERT_EQ(slope.calls().size(), c.steep ? 1u : 0u);
        if (c.steep) {
            EXPECT_EQ(slope.calls()[0].a[0], state);
            EXPECT_EQ(slope.calls()[0].a[1], 0xA004u);
            EXPECT_EQ(slope.calls()[0].a[2], 0u);
        }
        // The byte is copied once the floor has passed the steepness test, even if a later test
        // leaves. On a steep floor the old 0x99 stays.
        EXPECT_EQ(h.rdram.byte(state + 0x2B), c.steep ? 0x99u : 0x34u);
        ASSERT_EQ(f.change.calls().size(), c.entered ? 1u : 0u);
        if (c.entered) {
            EXPECT_EQ(f.change.calls()[0].a[0], state);
            EXPECT_EQ(f.change.calls()[0].a[1], c.entered);
            EXPECT_EQ(f.change.calls()[0].a[2], 0u);
        }
        ASSERT_EQ(handler.calls().size(), c.handler ? 1u : 0u);
        if (c.handler) {
            EXPECT_EQ(handler.calls()[0].a[0], state);
            EXPECT_EQ(handler.calls()[0].a[1], 0xA00Cu);
            EXPECT_EQ(handler.calls()[0].a[2], 0u);
        }
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(h.rdram.half(state + 0x1A), c.counter_after);
    }
}

// Each routine passes its own table to func_80268F78 and returns at once if that acted. Otherwise
// it runs the shared step with its animation and the action for leaving the floor.
TEST(Group15_109, TableRoutines) {
    struct Case {
        const char* name;
        velkor_func_t* func;
        uint32_t status, acted;
        uint16_t input;
        uint32_t table, animation, action;
        bool sound;
    };
    // Just func_80269264 looks at the object's bit 0x08, and does so before its table. The other
    // two have rows with the bit set and go on as usual. The sound of func_802694E4 needs both a
    // table that did not act and input 0x01 clear.
    const Case cases[] = {
        {"first table acts", func_80269108, 0, 1, 0x0002, 0x8032DC50, 0, 0, false},
        {"first table, else the step", func_80269108, 0x08, 0, 0x0002, 0x8032DC50, 78, 0x0100088C, false},
        {"the object's bit 0x08", func_80269264, 0x08, 0, 0, 0, 0, 0x0C000230, false},
        {"second table acts", func_80269264, 0xF7, 1, 0, 0x8032DC98, 0, 0, false},
        {"second table, else the step", func_80269264, 0, 0, 0, 0x8032DC98, 64, 0x010008A1, false},
        {"third table acts", func_802694E4, 0x08, 1, 0x0003, 0x8032DCF8, 0, 0, false},
        {"third table with a sound", func_802694E4, 0, 0, 0x0002, 0x8032DCF8, 192, 0x0100088C, true},
        {"third table, input 0x01", func_802694E4, 0, 0, 0x0003, 0x8032DCF8, 192, 0x0100088C, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80268F78> by_table(gives(c.acted));
        Fake<fn::func_80268DCC> step;
        Fake<fn::func_80251120> sound;
        Fake<fn::func_80253178> change_releasing(gives(1));
        Harness h;
        plant_state(h);
        input(h, c.input);
        h.rdram.write_words(own + 0x134, {c.status});
        h.sets({reg::v0}).args({state}).call(c.func, {{state + 0x02, 2}});
        // A table of 0 marks the row that leaves by the object's bit, so the table function must
        // not have been called.
        if (c.table == 0) {
            ASSERT_EQ(change_releasing.calls().size(), 1u);
            EXPECT_EQ(change_releasing.calls()[0].a[0], state);
            EXPECT_EQ(change_releasing.calls()[0].a[1], c.action);
            EXPECT_EQ(change_releasing.calls()[0].a[2], 0u);
            EXPECT_TRUE(by_table.calls().empty());
            EXPECT_EQ(h.v0(), 1u);
            continue;
        }
        ASSERT_EQ(by_table.calls().size(), 1u);
        EXPECT_EQ(by_table.calls()[0].a[0], state);
        EXPECT_EQ(by_table.calls()[0].a[1], c.table);
        // The handler passed is the address of func_802530A0, so input 0x02 in a table leads to
        // that kind of action change.
        EXPECT_EQ(by_table.calls()[0].a[2], 0x802530A0u);
        EXPECT_EQ(h.v0(), c.acted);
        ASSERT_EQ(step.calls().size(), c.acted ? 0u : 1u);
        if (!c.acted) {
            EXPECT_EQ(step.calls()[0].a[0], state);
            EXPECT_EQ(step.calls()[0].a[1], c.animation);
            EXPECT_EQ(step.calls()[0].a[2], c.action);
        }
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], state);
            EXPECT_EQ(sound.calls()[0].a[1], 0x24118081u);
            EXPECT_EQ(sound.calls()[0].a[2], 0x20000u);
        }
        // func_802694E4 takes bit 0x0002 out of the stored input, also when its table acted. The
        // other bits stay: 0x0003 becomes 0x0001. The other two routines leave the input alone.
        const uint16_t expected_input = c.func == func_802694E4 ? (c.input & ~0x0002) : c.input;
        EXPECT_EQ(h.rdram.half(state + 0x02), expected_input);
    }
}

// func_8026AE5C moves the turn rate at R+0x34 towards a target made from speed and stick, then
// adds the rate to the facing and stores -20 times the rate at R+0x30.
TEST(Group15_109, TurnRate) {
    struct Case {
        const char* name;
        float speed, stick;
        int16_t rate;
        int16_t rate_after;
        int32_t target = 0x7FFFFFFF; // else by the stick's sign
    };
    // The target is speed · stick / 4, cut to a whole number and negated: 10 · -8.2 / 4 = -20.5
    // gives 20. A rate on the other side of 0 moves by 64 instead, and is held at 16 once it would
    // pass that: -40 + 64 = 24 becomes 16.
    const Case cases[] = {
        {"no stick brings the rate down by 64", 10.0f, 0.0f, 100, 36},
        {"no stick up by 64", 10.0f, 0.0f, -40, 0},
        {"left against a right turn", 10.0f, -8.0f, -100, -36},
        {"left against a slow right turn stops at 16", 10.0f, -8.0f, -40, 16},
        {"left from rest moves by 16", 10.0f, -8.0f, 0, 16},
        {"left reaches its target", 10.0f, -8.2f, 10, 20},
        {"left above its target comes down by 32", 10.0f, -8.0f, 100, 68},
        {"right against a left turn", 10.0f, 8.0f, 100, 36},
        {"right against a slow left turn stops at -16", 10.0f, 8.0f, 40, -16},
        {"right from rest moves by 16", 10.0f, 8.0f, 0, -16},
        {"right below its target comes up by 32", 10.0f, 8.0f, -100, -68},
        // 1000 · 0.25 · -200 = -50000 is cut to 16 bits (15536) before it is negated
        {"a product past 16 bits wraps", 1000.0f, -200.0f, 0, -16, -15536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This fake does the stepping as well as recording it, so the rate read back is the result
        // of a real approach.
        Fake<fn::func_8037A860> step(approach_angle);
        Harness h;
        plant_state(h);
        h.rdram.write_f32(pad + 0x04, c.stick);
        h.rdram.write_f32(state + 0x54, c.speed);
        half(h, state + 0x34, c.rate);
        half(h, state + 0x2E, 0x1000);
        half(h, state + 0x30, 0x5555);
        h.args({state}).call(func_8026AE5C, {{state + 0x2E, 8}});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(state + 0x34)), c.rate_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(state + 0x2E)), 0x1000 + c.rate_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(state + 0x30)), -20 * c.rate_after);
        // In these rows the routine adds or takes off the 64 itself, so no approach call is
        // expected.
        const bool reverses = (c.stick < 0 && c.rate < 0) || (c.stick > 0 && c.rate > 0);
        ASSERT_EQ(step.calls().size(), reverses ? 0u : 1u);
        if (!reverses) {
            const int32_t t = c.target != 0x7FFFFFFF ? c.target : c.stick == 0 ? 0 : (c.stick < 0 ? 20 : -20);
            EXPECT_EQ(step.calls()[0].a[0], static_cast<uint32_t>(static_cast<int32_t>(c.rate)));
            EXPECT_EQ(step.calls()[0].a[1], static_cast<uint32_t>(t));
            // Up and down are directions of the number, not of the turn. Moving away from 0 goes
            // by 16 and coming back by 32, so the two swap with the target's sign. A target of 0
            // uses 64 both ways.
            const uint32_t up = t == 0 ? 64 : (t > 0 ? 16 : 32), down = t == 0 ? 64 : (t > 0 ? 32 : 16);
            EXPECT_EQ(step.calls()[0].a[2], up);
            EXPECT_EQ(step.calls()[0].a[3], down);
        }
    }
}
