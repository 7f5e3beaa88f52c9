// State handlers of a sixteen-state behaviour with a parent.
#include "state_fakes.h"

#include <map>
#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::Fake;

namespace {

constexpr uint32_t parent = third;
constexpr uint32_t other_obj = 0x80203000;

// Fakes of every callee the handlers reach, with configurable results.
struct Child {
    // The fakes capture this and read these when called, so a test may set them at any point
    // between construction and the run. All start at 0, which means not finished, no gap, and no
    // switch of object. The captured pointer also means a Child must stay where it was built.
    uint32_t gap = 0, ended = 0, anim_done = 0, high = 0, random = 0, at_frame = 0, toward_home = 0, switch_to = 0;
    float from_home = 0.0f;
    // Hands back the knob and computes nothing, so the angles a handler passes have to be checked
    // from the recorded arguments.
    Fake<fn::func_802A11A8> angle_gap{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gap); }};
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_8027F9F0> effect;
    Fake<fn::func_802AE334> particles;
    Fake<fn::func_8029FF04> at_end{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, ended); }};
    // Adds a fixed offset to the address asked for, so 0x07028274 comes back as 0x80028274. The
    // value stored at +0x218 then shows both that the lookup ran and which address it was given.
    Fake<fn::func_80277F50> lookup{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 0x79000000); }};
    // With switch_to set, the current object changes before the step is taken. The step still
    // lands on the field whose address was passed in a0, while code that reads the current object
    // afterwards sees the other one.
    Fake<fn::func_802FA544> approach{[this](uint8_t* r, velkor_context* ctx) {
        if (switch_to != 0) {
            sw(r, current_pointer, switch_to);
        }
        approach_f32(r, ctx);
    }};
    // Acts on +0xD4 in memory and not just on the record, because state five tests that yaw after
    // the turn in the same frame.
    Fake<fn::func_802FA748> face{turn_field(0xD4)};
    Fake<fn::func_8029FE6C> hold;
    Fake<fn::func_8029F4B4> select;
    Fake<fn::func_8030E384> height_test{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, high); }};
    Fake<fn::func_80383BB0> rng{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, random); }};
    Fake<fn::func_802FA360> anim{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, anim_done); }};
    Fake<fn::func_802FA25C> clamp{clamp_s16_reached};
    Fake<fn::func_802FA428> steps{returns(0)};
    // Returns the lower bound plus 9, so a call with 20 and 50 gives 29; a stored 29 proves that
    // the result was used.
    Fake<fn::func_802FA964> pick{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 9); }};
    Fake<fn::func_802FA39C> frame_of{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, at_frame); }};
    Fake<fn::func_802A1634> distance_home{[this](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, from_home); }};
    Fake<fn::func_802A2748> angle_home{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, toward_home); }};
    Fake<fn::func_802FA5D0> speed{approach_field(0xB8)};
    Fake<fn::func_8029E5EC> turn{returns(0)};
    Fake<fn::func_802A4440> break_up;
    Fake<fn::func_802CA144> sound_object;
    Harness h;

    Child() {
        plant_objects(h);
        // Handlers find the parent through this link, so it must be in place before any run.
        word(h, obj + 0x68, static_cast<int32_t>(parent));
        word(h, obj + 0x144, 1);
        word(h, obj + 0x160, 0x1800);
        word(h, obj + 0xD4, 0x0400);
        // The home position as x, y, z. The expected values for waiting places, arc heights and
        // the way back are all worked out from 100, 50 and -200.
        floats(h, obj + 0x164, {100.0f, 50.0f, -200.0f});
        // Constants that the handlers load from fixed addresses. Expected numbers below depend on
        // them: 1500 is the reach limit in state six, and 0.75 and 0.875 are the step and the
        // factor of the slowing in state nine.
        h.rdram.write_f32(0x80338C90, 0.5f);
        h.rdram.write_f32(0x80338C94, 1500.0f);
        h.rdram.write_f32(0x80338C98, 0.75f);
        h.rdram.write_f32(0x80338C9C, 0.875f);
    }
    // Names the two blocks the handlers work on, the object and its parent. A run that touches
    // more needs its own call with a longer list, as in the last test.
    void run(velkor_func_t* f) { h.call(f, {{obj, 0x260}, {parent, 0x260}}); }
    int32_t w(uint32_t f) { return s32_at(h, obj + f); }
    float f(uint32_t f) { return h.rdram.f32(obj + f); }
    int32_t qw(uint32_t f) { return s32_at(h, parent + f); }
    // Takes an absolute address, whereas w, f and qw take an offset into the object or the parent.
    void set(uint32_t at, int32_t v) { word(h, at, v); }
};

} // namespace

// A contact counts only when the angle gap is below 0x3000: 0x2FFF reacts and 0x3000 does not. The
// hits are lowered first and then judged, so 3 becomes 2 and leads to state 12, while 2 becomes 1
// and leads to state 15 with the higher upward speed.
TEST(Group18_225, FrontalContactCostsAHitAndTurnsRound) {
    struct Case {
        std::string name;
        int32_t contact;
        uint32_t gap;
        int32_t hits;
        bool reacts;
        int32_t state;
        float vel_y;
    };
    const Case cases[] = {
        {"no contact", 0, 0, 3, false, 3, 1.0f},     {"from behind", 1, 0x3000, 3, false, 3, 1.0f},
        {"hits left", 1, 0x2FFF, 3, true, 12, 30.0f}, {"last hits", 1, 0, 2, true, 15, 50.0f},
    };
    for (const Case& c : cases) {
        Child s;
        s.gap = c.gap;
        s.set(obj + 0xF8, c.contact);
        s.set(obj + 0x184, c.hits);
        s.set(obj + 0x14C, 3);
        s.set(parent + 0xF8, 2);
        floats(s.h, obj + 0xB0, {1.0f, 0.0f, 8.0f});
        s.set(obj + 0xEC, 3);
        // Calls the harness directly because the handler returns its verdict in v0, which has to
        // be declared as an expected change.
        s.h.sets({reg::v0}).call(func_8030EB3C, {{obj, 0x260}, {parent, 0x260}});
        EXPECT_EQ(s.h.v0(), c.reacts ? 1u : 0u) << c.name;
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        EXPECT_EQ(s.f(0xB0), c.vel_y) << c.name;
        // Only the last hit touches the parent, moving its mode from 2 back to 1; the planted 2
        // survives in the other rows.
        EXPECT_EQ(s.qw(0xF8), c.state == 15 ? 1 : 2) << c.name;
        if (c.contact) {
            EXPECT_EQ(call_args(s.angle_gap.calls()[0], 2), (std::vector<uint32_t>{0x1800, 0x0400}));
        }
        if (!c.reacts) continue;
        EXPECT_EQ(s.sound.calls()[0].a[0], 0x935A0081u);
        EXPECT_EQ(s.w(0x184), c.hits - 1);
        EXPECT_EQ(s.f(0xB8), 4.0f);
        // The facing yaw 0x0400 plus a half turn of 0x8000. The sum is stored as a full word, so
        // it reads as positive 0x8400 and not as a negative s16.
        EXPECT_EQ(s.w(0xC8), 0x8400);
        EXPECT_EQ(s.w(0xEC), 0);
        EXPECT_EQ(s.f(0xE4), -4.0f);
        EXPECT_EQ(s.w(0xF0), 3);
    }
}

TEST(Group18_225, LandingPlaysItsEffectAtO) {
    Child s;
    floats(s.h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
    // The log is shared by all fakes and lives outside Child, so it is emptied just before the run
    // to keep earlier calls out of the order compared below.
    gvda::testing::call_log().clear();
    s.run(func_8030ECA8);
    EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_802CA1E0), callee_id(fn::func_8027F9F0),
                                                     callee_id(fn::func_802AE334)}));
    EXPECT_EQ(s.sound.calls()[0].a[0], 0x50684081u);
    // The position travels in integer registers as raw f32 bits, hence the comparison with bits()
    // and not with floats.
    EXPECT_EQ(call_args(s.effect.calls()[0], 4), (std::vector<uint32_t>{1, bits(1.0f), bits(2.0f), bits(3.0f)}));
    EXPECT_EQ(s.particles.calls().size(), 1u);
}

// The counter at +0xF4 advances only while the parent's state is not 0, and is tested after the
// increment. On the left, 2 becomes 3 and still waits, while 3 becomes 4 and starts. The right
// side starts whatever the count, even from -3.
TEST(Group18_225, StateZeroWaitsOnItsSideOrSlidesHomeInAnArc) {
    struct Case {
        std::string name;
        int32_t parent_state, side, frames;
        uint32_t ended;
        bool active;
        int32_t state;
        uint32_t data;
    };
    const Case cases[] = {
        {"parent idle, right", 0, 1, 0, 0, false, 0, 0x07028370},
        {"parent idle, left", 0, -1, 0, 0, false, 0, 0x070284B0},
        {"left, third frame", 1, -1, 2, 0, false, 0, 0x070284B0},
        {"left, fourth frame", 1, -1, 3, 0, true, 0, 0},
        {"right at once", 1, 1, -3, 0, true, 0, 0},
        {"arrived", 1, 1, 5, 1, true, 1, 0x07028274},
    };
    for (const Case& c : cases) {
        Child s;
        s.ended = c.ended;
        s.set(parent + 0x14C, c.parent_state);
        s.set(obj + 0x144, c.side);
        s.set(obj + 0xF4, c.frames);
        s.set(parent + 0xF8, 1);
        floats(s.h, obj + 0xA0, {462.0f, 0.0f, 0.0f});
        s.set(obj + 0x218, 0x1234);
        s.run(func_8030ECF8);
        EXPECT_EQ(s.w(0xF4), c.frames + (c.parent_state != 0 ? 1 : 0)) << c.name;
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        // A data value of 0 in a row means that no new address may be stored, so the planted
        // 0x1234 must survive.
        EXPECT_EQ(s.h.rdram.word(obj + 0x218), c.data ? c.data + 0x79000000 : 0x1234u) << c.name;
        if (!c.active) {
            // The waiting place lies 724 from home on the object's own side: 824 for side 1 and
            // -624 for side -1.
            EXPECT_EQ(s.f(0xA0), 100.0f + static_cast<float>(c.side) * 724.0f) << c.name;
            EXPECT_EQ(s.hold.calls().size(), 1u);
        } else if (c.ended) {
            // Arrival raises the parent's mode from 1 to 2, the value that later states compare
            // against.
            EXPECT_EQ(s.qw(0xF8), 2);
        } else {
            EXPECT_EQ(call_args(s.approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0xA0, bits(100.0f), bits(15.0f)}));
        }
    }
}

// The side changes the size of the arc. From x 477 the step gives 462, which is 362 from home, so
// the height is 50 + 0.75 x 600 = 500. From -277 the distance is the same, but the left side has a
// scale of 200, so the height is 200.
TEST(Group18_225, ArcHeightFollowsTheSineOfTheWayLeft) {
    struct Case {
        float x;
        int32_t side;
        uint32_t angle;
        float height;
    };
    // Home x 100, y 50: x moves 15 toward home first; |x - home| = 362 after it is a quarter turn;
    // the arc is 200 x side + 400.
    for (const Case c : {Case{477.0f, 1, 0x4000, 50.0f + 0.75f * 600.0f}, Case{-277.0f, -1, 0x4000, 50.0f + 0.75f * 200.0f},
                         Case{115.05f, 1, 0x0000, 50.0f + 0.125f * 600.0f}}) {
        Child s;
        s.set(parent + 0x14C, 1);
        s.set(obj + 0x144, c.side);
        // Above the left side's waiting limit, so both sides are already moving.
        s.set(obj + 0xF4, 10);
        floats(s.h, obj + 0xA0, {c.x});
        s.set(obj + 0xC8, 0x2222);
        // The planted sines are deliberately not the true ones. A height built on 0.75 at a
        // quarter turn, or on 0.125 at angle 0, can only come from a lookup at that exact angle.
        sine_at(s.h, c.angle, c.angle == 0x4000 ? 0.75f : 0.125f, 0.0f);
        s.run(func_8030ECF8);
        EXPECT_EQ(s.f(0xA4), c.height) << c.x;
        EXPECT_EQ(s.f(0xA0), c.x + (c.x > 100.0f ? -15.0f : 15.0f)) << c.x;
        EXPECT_EQ(call_args(s.face.calls()[0], 2), (std::vector<uint32_t>{0x2222, 400}));
    }
}

// The rows follow the order of the decisions. The parent must be in state 3; phase 2 leads to
// state 10, phase 1 waits. In phase 0 a mark or a turn of 0 waits, the other side's turn leads to
// 2, and the object's own turn picks 6 or 8. A high peer or an odd draw picks 6, an even draw 8.
TEST(Group18_225, StateOneFollowsTheParentAndChoosesBySide) {
    struct Case {
        std::string name;
        int32_t q_state, q_phase, q_marked, q_turn, side;
        uint32_t high, random;
        float q_x, p_x;
        int32_t state, yaw;
        float gravity;
    };
    // State 8 sets out 2048 to one side of the angle to the peer. The parent's x is compared with
    // the peer's: 0 against 10 counts as right and subtracts, while 10 against 10 is not less and
    // so counts as left and adds.
    const Case cases[] = {
        {"parent elsewhere", 2, 0, 0, 1, 1, 0, 0, 0.0f, 0.0f, 1, 0x77, 9.0f},
        {"phase 1", 3, 1, 0, 1, 1, 0, 0, 0.0f, 0.0f, 1, 0x77, 9.0f},
        {"phase 2", 3, 2, 0, 1, 1, 0, 0, 0.0f, 0.0f, 10, 0x77, 0.0f},
        {"marked", 3, 0, 1, 1, 1, 0, 0, 0.0f, 0.0f, 1, 0x77, 9.0f},
        {"nobody's turn", 3, 0, 0, 0, 1, 0, 0, 0.0f, 0.0f, 1, 0x77, 9.0f},
        {"other side's turn", 3, 0, 0, -1, 1, 0, 0, 0.0f, 0.0f, 2, 0x77, 9.0f},
        {"P high", 3, 0, 0, 1, 1, 1, 0, 0.0f, 0.0f, 6, 0x1800, 0.0f},
        {"odd draw", 3, 0, 0, 1, 1, 0, 3, 0.0f, 0.0f, 6, 0x1800, 0.0f},
        {"even draw, P right", 3, 0, 0, 1, 1, 0, 2, 0.0f, 10.0f, 8, 0x1800 - 2048, -4.0f},
        {"even draw, P left", 3, 0, 0, 1, 1, 0, 2, 10.0f, 10.0f, 8, 0x1800 + 2048, -4.0f},
    };
    for (const Case& c : cases) {
        Child s;
        s.high = c.high;
        s.random = c.random;
        s.set(parent + 0x14C, c.q_state);
        s.set(parent + 0x104, c.q_phase);
        s.set(parent + 0x1AC, c.q_marked);
        s.set(parent + 0x100, c.q_turn);
        s.set(obj + 0x144, c.side);
        floats(s.h, parent + 0xA0, {c.q_x});
        floats(s.h, peer + 0xA0, {c.p_x});
        floats(s.h, parent + 0x110, {25.0f});
        s.set(obj + 0x14C, 1);
        // Yaw 0x77 and gravity 9 are values no branch writes, so finding them afterwards proves
        // the field was left alone.
        s.set(obj + 0xC8, 0x77);
        floats(s.h, obj + 0xE4, {9.0f});
        s.run(func_8030EF08);
        EXPECT_EQ(s.select.calls()[0].a[0], 2u);
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        EXPECT_EQ(s.w(0xC8), c.yaw) << c.name;
        EXPECT_EQ(s.f(0xE4), c.gravity) << c.name;
        // Until the parent reaches state 3, the height is home y plus the parent's +0x110, 50 + 25
        // = 75. From then on the handler leaves the height as it is.
        EXPECT_EQ(s.f(0xA4), c.q_state != 3 ? 75.0f : 0.0f) << c.name;
    }
}

// Once the animation is done, mode 2 sends the object straight ahead at its old speed, and any
// other mode aims it at the peer at speed 50. The aim is held within 0x3000 either way, so 0x5000
// becomes 0x3000 and -0x6000 becomes -0x3000.
TEST(Group18_225, StateTwoMarksTheParentAndAimsWithinLimits) {
    struct Case {
        std::string name;
        uint32_t done;
        int32_t q_mode, to_p;
        int32_t state, yaw;
        float speed;
    };
    const Case cases[] = {
        {"playing", 0, 1, 0x1800, 2, 0x77, 3.0f},      {"mode 2", 1, 2, 0x1800, 3, 0, 3.0f},
        {"aimed", 1, 1, 0x1800, 3, 0x1800, 50.0f},     {"aim clamped", 1, 1, 0x5000, 3, 0x3000, 50.0f},
        {"aim clamped below", 1, 1, -0x6000, 3, -0x3000, 50.0f},
    };
    for (const Case& c : cases) {
        Child s;
        s.anim_done = c.done;
        s.set(obj + 0x144, -1);
        s.set(parent + 0xF8, c.q_mode);
        s.set(obj + 0x160, c.to_p);
        s.set(obj + 0x14C, 2);
        s.set(obj + 0xC8, 0x77);
        floats(s.h, obj + 0xB8, {3.0f});
        s.run(func_8030F118);
        // Checked in the unfinished row too: the mark with the object's side is written on every
        // frame, not just on leaving the state.
        EXPECT_EQ(s.qw(0x1AC), -1);
        EXPECT_EQ(s.anim.calls()[0].a[0], 4u);
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        EXPECT_EQ(s.w(0xC8), c.yaw) << c.name;
        EXPECT_EQ(s.f(0xB8), c.speed) << c.name;
        if (c.done) {
            // The count and timer with which state three begins; its first row below starts from
            // this pair.
            EXPECT_EQ(s.w(0xFC), 2);
            EXPECT_EQ(s.w(0x100), 60);
            EXPECT_EQ(s.h.rdram.word(obj + 0x218), 0x070282F8u + 0x79000000);
        }
    }
}

// During a turn the timer falls by one, the count falls but stops at 0, and the step is the table
// entry at the new count. Count 2 therefore reads entry 1, which is -11, and count 0 reads entry 0
// again. A negative entry is included because the bytes are signed.
TEST(Group18_225, StateThreeStepsOnTheTableWhileItsTurnLasts) {
    struct Case {
        std::string name;
        int32_t q_turn, timer, count, step;
        int32_t timer_after, count_after, step_after;
    };
    // The step table (s8): 10, -11, 12, 13, 14, 15 by the count.
    const Case cases[] = {
        {"step", 1, 60, 2, 0, 59, 1, -11},
        {"step at count 0", 1, 7, 0, 0, 6, 0, 10},
        {"timer out", 1, 0, 0, 0, 29, 5, 0},
        {"not its turn, low step", 0, 60, 2, 1, 60, 2, 2},
    };
    for (const Case& c : cases) {
        Child s;
        s.h.rdram.plant_table<int8_t>(0x80332CB4, {10, -11, 12, 13, 14, 15});
        s.set(parent + 0x100, c.q_turn);
        // Mode 2 keeps the facing and the end-of-turn test out of these rows, leaving the stepping
        // on its own.
        s.set(parent + 0xF8, 2);
        s.set(obj + 0x100, c.timer);
        s.set(obj + 0xFC, c.count);
        s.set(obj + 0xF0, c.step);
        s.set(obj + 0x14C, 3);
        gvda::testing::call_log().clear();
        s.run(func_8030F21C);
        const auto order = callee_order();
        EXPECT_EQ(std::vector<uint32_t>(order.begin(), order.begin() + 2),
                  (std::vector<uint32_t>{callee_id(fn::func_8029F4B4), callee_id(fn::func_802FA428)}));
        EXPECT_EQ(s.select.calls()[0].a[0], 5u);
        EXPECT_EQ(call_args(s.steps.calls()[0], 3), (std::vector<uint32_t>{0, 0, 0x524B0081}));
        EXPECT_EQ(s.w(0x100), c.timer_after) << c.name;
        EXPECT_EQ(s.w(0xFC), c.count_after) << c.name;
        EXPECT_EQ(s.w(0xF0), c.step_after) << c.name;
        if (c.timer == 0 && c.q_turn) {
            EXPECT_EQ(call_args(s.pick.calls()[0], 2), (std::vector<uint32_t>{20, 50}));
        }
    }
}

// The turn ends when the timer at +0x154 is above 10 and the object is either strictly past the
// peer in z or has status bit 0x400, provided the mode is not 2. Ending it clears the parent's
// turn and the speed. State 4 follows in the same frame only if the animation has ended as well.
TEST(Group18_225, StateThreeEndsItsTurnPastPOrAtAWallAndMovesOn) {
    struct Case {
        std::string name;
        int32_t q_mode, timer;
        float z, p_z;
        uint32_t status, ended;
        int32_t q_turn_after, state;
    };
    const Case cases[] = {
        {"past P", 1, 11, 10.0f, 5.0f, 0, 1, 0, 4},
        {"at a wall", 1, 11, 0.0f, 5.0f, 0x400, 0, 0, 3},
        {"other status bits", 1, 11, 0.0f, 5.0f, 0x3FB, 0, 1, 3},
        {"early", 1, 10, 10.0f, 5.0f, 0, 1, 1, 3},
        {"short of P", 1, 11, 5.0f, 5.0f, 0, 1, 1, 3},
        {"mode 2", 2, 11, 10.0f, 5.0f, 0, 1, 1, 3},
    };
    for (const Case& c : cases) {
        Child s;
        s.ended = c.ended;
        s.set(parent + 0x100, 1);
        s.set(parent + 0xF8, c.q_mode);
        s.set(obj + 0x100, 9);
        s.set(obj + 0xF0, 3);
        s.set(obj + 0x154, c.timer);
        s.set(obj + 0x14C, 3);
        s.set(obj + 0xEC, static_cast<int32_t>(c.status));
        s.set(obj + 0xC8, 0x1111);
        floats(s.h, obj + 0xA8, {c.z});
        floats(s.h, peer + 0xA8, {c.p_z});
        floats(s.h, obj + 0xB8, {50.0f});
        // A table of nothing but 3 keeps the step above 2 whatever the count, so the animation's
        // end alone decides whether state 4 follows.
        s.h.rdram.plant_table<int8_t>(0x80332CB4, {3, 3, 3, 3, 3, 3});
        s.run(func_8030F21C);
        EXPECT_EQ(s.qw(0x100), c.q_turn_after) << c.name;
        EXPECT_EQ(s.f(0xB8), c.q_turn_after ? 50.0f : 0.0f) << c.name;
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        EXPECT_EQ(s.face.calls().size(), c.q_mode != 2 ? 1u : 0u) << c.name;
        if (c.q_mode != 2) {
            EXPECT_EQ(call_args(s.face.calls()[0], 2), (std::vector<uint32_t>{0x1111, 2048}));
        }
    }
    // Past P with +0xF0 = 2 from the table: not yet past 2, it only counts up.
    {
        Child s;
        s.ended = 1;
        s.set(parent + 0x100, 1);
        s.set(parent + 0xF8, 1);
        s.set(obj + 0x100, 9);
        s.set(obj + 0x154, 11);
        s.set(obj + 0x14C, 3);
        floats(s.h, obj + 0xA8, {10.0f});
        floats(s.h, peer + 0xA8, {5.0f});
        // Here the table leaves the step at 2. The turn still ends, but the step must first pass
        // 2, so the frame raises it to 3 and the change of state has to wait.
        s.h.rdram.plant_table<int8_t>(0x80332CB4, {2, 2, 2, 2, 2, 2});
        s.run(func_8030F21C);
        EXPECT_EQ(s.qw(0x100), 0);
        EXPECT_EQ(s.w(0x14C), 3);
        EXPECT_EQ(s.w(0xF0), 3);
    }
    // A frontal contact ends the frame's steps.
    Child s;
    // The gap knob is still 0, which counts as frontal. Hits go from 5 to 4, giving state 12, and
    // the timer stays at 9 because the stepping is never reached.
    s.set(obj + 0xF8, 1);
    s.set(obj + 0x184, 5);
    s.set(parent + 0x100, 1);
    s.set(obj + 0x100, 9);
    s.run(func_8030F21C);
    EXPECT_EQ(s.w(0x14C), 12);
    EXPECT_EQ(s.w(0x100), 9);
}

// Nothing happens before the awaited frame. After it, mode 2 with no turn running goes to state 1
// and clears the mark, while mode 2 with a turn running stays. Any other mode goes to state 5 and
// writes the object's side, here -1, as the turn.
TEST(Group18_225, StateFourRestsOrGoesHome) {
    struct Case {
        uint32_t at_frame;
        int32_t q_mode, q_turn;
        int32_t state, q_turn_after, q_marked_after;
    };
    for (const Case c : {Case{0, 1, 0, 4, 0, 7}, Case{1, 2, 0, 1, 0, 0}, Case{1, 2, 1, 4, 1, 7}, Case{1, 1, 0, 5, -1, 7}}) {
        Child s;
        s.at_frame = c.at_frame;
        s.set(obj + 0x144, -1);
        s.set(obj + 0x14C, 4);
        s.set(parent + 0xF8, c.q_mode);
        s.set(parent + 0x100, c.q_turn);
        s.set(parent + 0x1AC, 7);
        s.run(func_8030F440);
        EXPECT_EQ(call_args(s.frame_of.calls()[0], 2), (std::vector<uint32_t>{7, 1}));
        EXPECT_EQ(s.w(0x14C), c.state);
        EXPECT_EQ(s.qw(0x100), c.q_turn_after);
        EXPECT_EQ(s.qw(0x1AC), c.q_marked_after);
        // The knob doubles as the expected count: the lookup happens once the frame is reached,
        // even in the row that stays in state 4.
        EXPECT_EQ(s.lookup.calls().size(), c.at_frame);
    }
}

// The distance home shrinks by 40 a frame and ends at 0. From 140 it is 100, so x is 100 - 100 x 1
// = 0 and z is -200 - 100 x 0.5 = -250; from 30 it lands exactly on home. State 1 needs position,
// height and a facing of 0 together.
TEST(Group18_225, StateFiveReturnsHomeAndGivesBackTheTurn) {
    struct Case {
        std::string name;
        float from_home;
        uint32_t reached; // the height reaches home y 50 by 20 this frame
        int32_t facing, side, q_marked;
        float x, z;
        int32_t state, q_turn_after, q_marked_after;
    };
    // Home (100, -200); the way home at angle 0x4000 (sine 1, cosine 0.5 here). The facing yaw
    // turns toward 0 by 400 before it is tested.
    const Case cases[] = {
        {"far", 140.0f, 1, 0, 1, 1, 0.0f, -250.0f, 5, 1, 1},
        {"30 left", 30.0f, 1, 0, 1, 1, 100.0f, -200.0f, 1, 0, 0},
        {"there, other side marked", 0.0f, 1, 0, -1, 1, 100.0f, -200.0f, 1, 2, 1},
        {"there, not at height", 0.0f, 0, 0, 1, 1, 100.0f, -200.0f, 5, 1, 1},
        {"there, turned", 0.0f, 1, 401, 1, 1, 100.0f, -200.0f, 5, 1, 1},
        {"there, turned ahead this frame", 0.0f, 1, -400, 1, 1, 100.0f, -200.0f, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Child s;
        s.from_home = c.from_home;
        // 65 is within one step of home height 50 and arrives, whereas 20 only climbs to 40.
        floats(s.h, obj + 0xA4, {c.reached ? 65.0f : 20.0f});
        s.toward_home = 0x4000;
        sine_at(s.h, 0x4000, 1.0f, 0.5f);
        s.set(obj + 0xD4, c.facing);
        s.set(obj + 0x144, c.side);
        s.set(obj + 0x14C, 5);
        s.set(parent + 0x100, 1);
        s.set(parent + 0x1AC, c.q_marked);
        s.run(func_8030F6BC);
        EXPECT_EQ(s.f(0xA0), c.x) << c.name;
        EXPECT_EQ(s.f(0xA8), c.z) << c.name;
        EXPECT_EQ(call_args(s.face.calls()[0], 2), (std::vector<uint32_t>{0, 400}));
        EXPECT_EQ(call_args(s.approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0xA4, bits(50.0f), bits(20.0f)}));
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        // If the mark is the object's own side, turn and mark are both cleared. If it belongs to
        // the other side, the turn becomes 2 and the mark is kept.
        EXPECT_EQ(s.qw(0x100), c.q_turn_after) << c.name;
        EXPECT_EQ(s.qw(0x1AC), c.q_marked_after) << c.name;
    }
}

// Each limit is strict: equal z, exactly 1500 ahead of the parent and exactly 900 aside all keep
// chasing. The sideways distance is taken from the parent and not from the axis, so x 500 stops
// against -400.5 but not against 450.
TEST(Group18_225, StateSixChasesUntilALimit) {
    struct Case {
        std::string name;
        uint32_t high;
        float z, p_z, q_z, x, q_x;
        uint32_t status, reached;
        bool stops;
        int32_t state;
    };
    const Case cases[] = {
        {"chasing", 0, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0, 1, false, 6},
        {"P high", 1, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0, 1, true, 7},
        {"past P", 0, 10.5f, 10.0f, 0.0f, 0.0f, 0.0f, 0, 1, true, 7},
        {"level with P", 0, 10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0, 1, false, 6},
        {"far from the parent", 0, -1000.0f, 10.0f, -2500.5f, 0.0f, 0.0f, 0, 0, true, 6},
        {"at the reach limit", 0, -1000.0f, 10.0f, -2500.0f, 0.0f, 0.0f, 0, 1, false, 6},
        {"aside", 0, 0.0f, 10.0f, 0.0f, -900.5f, 0.0f, 0, 1, true, 7},
        {"at 900 aside", 0, 0.0f, 10.0f, 0.0f, 900.0f, 0.0f, 0, 1, false, 6},
        {"aside of a parent off the axis", 0, 0.0f, 10.0f, 0.0f, 500.0f, -400.5f, 0, 1, true, 7},
        {"beside a parent off the axis", 0, 0.0f, 10.0f, 0.0f, 500.0f, 450.0f, 0, 1, false, 6},
        {"obstacle", 0, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0x200, 1, true, 7},
        {"other status bits", 0, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0xFDFF, 1, false, 6},
    };
    for (const Case& c : cases) {
        Child s;
        s.high = c.high;
        s.set(obj + 0x14C, 6);
        floats(s.h, obj + 0xA0, {c.x, c.reached ? 340.0f : 0.0f, c.z}); // the height reaches 350 by 20, or not
        floats(s.h, peer + 0xA8, {c.p_z});
        floats(s.h, parent + 0xA0, {c.q_x, 0.0f, c.q_z});
        s.set(obj + 0xEC, static_cast<int32_t>(c.status));
        floats(s.h, obj + 0xB8, {20.0f});
        s.run(func_8030F840);
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        // A limit stops the object at once, but state 7 also waits for the height. The row far
        // from the parent starts at height 0, so its speed is 0 while the state remains 6.
        EXPECT_EQ(s.f(0xB8), c.stops ? 0.0f : 25.0f) << c.name; // the speed steps toward 50 by 5
        EXPECT_EQ(call_args(s.approach.calls()[0], 3), (std::vector<uint32_t>{obj + 0xA4, bits(350.0f), bits(20.0f)}));
        EXPECT_EQ(s.speed.calls().size(), c.stops ? 0u : 1u) << c.name;
        EXPECT_EQ(s.turn.calls().size(), c.stops ? 0u : 1u) << c.name;
        if (!c.stops) {
            EXPECT_EQ(s.speed.calls()[0].f12, 50.0f);
            EXPECT_EQ(s.speed.calls()[0].f14, 5.0f);
            EXPECT_EQ(call_args(s.turn.calls()[0], 2), (std::vector<uint32_t>{0x1800, 4000}));
        }
    }
}

// After timer 20 the gravity tells the phases apart. In the air it is set to -20; touching ground
// with -20 plays the landing and resets it to -4; ground with -4 makes the decision. The landing
// effect therefore plays once, a frame before the object turns away or goes home.
TEST(Group18_225, StateSevenFallsLandsAndTurnsAwayOrGoesHome) {
    struct Case {
        std::string name;
        int32_t timer;
        uint32_t status;
        float gravity, distance;
        uint32_t gap;
        int32_t facing;
        int32_t state, yaw;
        float gravity_after;
        bool landed;
    };
    // Turning away needs a distance below 300 and a gap strictly between 8192 and 0x6000. The side
    // comes from the sign of facing minus the angle to the peer: 0x1000 - 0x1800 is negative and
    // gives 0x4000. 0x9800 - 0x1800 is 0x8000, which is negative only once cut to 16 bits.
    const Case cases[] = {
        {"early", 20, 0, -4.0f, 100.0f, 0x3000, 0x1000, 7, 0x77, -4.0f, false},
        {"falling", 21, 0, -4.0f, 100.0f, 0x3000, 0x1000, 7, 0x77, -20.0f, false},
        {"landing", 21, 1, -20.0f, 100.0f, 0x3000, 0x1000, 7, 0x77, -4.0f, true},
        {"turn away left", 21, 1, -4.0f, 100.0f, 0x5FFF, 0x1000, 9, 0x4000, -4.0f, false},
        {"turn away right", 21, 1, -4.0f, 100.0f, 0x2001, 0x2000, 9, -0x4000, -4.0f, false},
        {"turn away, facing P", 21, 1, -4.0f, 100.0f, 0x3000, 0x1800, 9, -0x4000, -4.0f, false}, // 0 is not negative
        {"turn away, the difference cut to s16", 21, 1, -4.0f, 100.0f, 0x3000, 0x9800, 9, 0x4000, -4.0f, false},
        {"gap 0x6000", 21, 1, -4.0f, 100.0f, 0x6000, 0x1000, 5, 0x77, -4.0f, false},
        {"gap 8192", 21, 1, -4.0f, 100.0f, 8192, 0x1000, 5, 0x77, -4.0f, false},
        {"P at 300", 21, 1, -4.0f, 300.0f, 0x3000, 0x1000, 5, 0x77, -4.0f, false},
    };
    for (const Case& c : cases) {
        Child s;
        s.gap = c.gap;
        s.set(obj + 0x154, c.timer);
        s.set(obj + 0x14C, 7);
        s.set(obj + 0xEC, static_cast<int32_t>(c.status));
        floats(s.h, obj + 0xE4, {c.gravity});
        floats(s.h, obj + 0x15C, {c.distance});
        s.set(obj + 0xD4, c.facing);
        s.set(obj + 0xC8, 0x77);
        s.run(func_8030F9C0);
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        EXPECT_EQ(s.w(0xC8), c.yaw) << c.name;
        EXPECT_EQ(s.f(0xE4), c.gravity_after) << c.name;
        EXPECT_EQ(s.effect.calls().size(), c.landed ? 1u : 0u) << c.name;
        if (c.state != 7) {
            EXPECT_EQ(call_args(s.angle_gap.calls()[0], 2), (std::vector<uint32_t>{static_cast<uint32_t>(c.facing), 0x1800}));
        }
    }
}

// State eight leaves after timer 5, when the object is past the peer in z or has status bit 0x400.
// The new yaw depends on x: 0 against 5 gives 0x4000, and equal values fall to -0x4000.
TEST(Group18_225, StatesEightAndNineRunAcrossAndSlowDown) {
    struct Case {
        std::string name;
        int32_t timer;
        float z, p_z, x, p_x;
        uint32_t status;
        int32_t state, yaw;
        float speed;
    };
    const Case cases[] = {
        {"running", 6, 0.0f, 0.0f, 0.0f, 0.0f, 0, 8, 0x77, 50.0f},
        {"early", 5, 10.0f, 0.0f, 0.0f, 0.0f, 0, 8, 0x77, 50.0f},
        {"past P, P right", 6, 10.0f, 0.0f, 0.0f, 5.0f, 0, 9, 0x4000, 0.0f},
        {"wall, P left", 6, 0.0f, 0.0f, 5.0f, 5.0f, 0x400, 9, -0x4000, 0.0f},
        {"other status bits", 6, 0.0f, 0.0f, 5.0f, 5.0f, 0xFBFF, 8, 0x77, 50.0f},
        {"short of P", 6, -5.0f, 10.0f, 0.0f, 0.0f, 0, 8, 0x77, 50.0f},
    };
    for (const Case& c : cases) {
        Child s;
        s.set(obj + 0x154, c.timer);
        s.set(obj + 0x14C, 8);
        floats(s.h, obj + 0xA0, {c.x, 0.0f, c.z});
        floats(s.h, peer + 0xA0, {c.p_x, 0.0f, c.p_z});
        s.set(obj + 0xEC, static_cast<int32_t>(c.status));
        s.set(obj + 0xC8, 0x77);
        s.run(func_8030FB3C);
        EXPECT_EQ(s.w(0x14C), c.state) << c.name;
        EXPECT_EQ(s.w(0xC8), c.yaw) << c.name;
        EXPECT_EQ(s.f(0xB8), c.speed) << c.name;
    }
    struct Nine {
        float z;
        uint32_t status;
        int32_t state;
        float speed;
        int32_t timer;
        float parent_z = 0.0f;
    };
    // Home once nearer than 1000 to the parent's z, measured as O's z minus the parent's.
    // Slowing: the speed steps toward 5 by 0.75 first, then takes the factor: (8 - 0.75) x 0.875.
    for (const Nine c : {Nine{999.0f, 0, 5, 0.0f, 7}, Nine{1000.0f, 0x400, 5, 0.0f, 7}, Nine{1000.0f, 0, 9, 6.34375f, 0},
                         Nine{1000.0f, 0xFBFF, 9, 6.34375f, 0}, Nine{1400.0f, 0, 5, 0.0f, 7, 500.0f},
                         Nine{600.0f, 0, 9, 6.34375f, 0, -500.0f}}) {
        Child s;
        s.set(obj + 0x14C, 9);
        s.set(obj + 0x154, 7);
        floats(s.h, obj + 0xA8, {c.z});
        floats(s.h, parent + 0xA8, {c.parent_z});
        floats(s.h, obj + 0xB8, {8.0f});
        s.set(obj + 0xEC, static_cast<int32_t>(c.status));
        s.run(func_8030FC34);
        EXPECT_EQ(s.w(0x14C), c.state) << c.z;
        EXPECT_EQ(s.f(0xB8), c.speed) << c.z;
        // Every slowing frame sets the timer back to 0, while the frame that leaves for state 5
        // does not touch it.
        EXPECT_EQ(s.w(0x154), c.timer);
        if (c.state == 9) {
            EXPECT_EQ(s.speed.calls()[0].f12, 5.0f);
            EXPECT_EQ(s.speed.calls()[0].f14, 0.75f);
        }
    }
}

// A finished animation leads from state 12 to 13 and from 13 to 14. State 14 rests only while the
// parent is in mode 2 with a turn running; otherwise it goes to state 5 and stores the object's
// side as the turn.
TEST(Group18_225, HitStatesPlayTheirAnimationsAndGiveBackTheTurn) {
    for (const uint32_t done : {0u, 1u}) {
        Child s;
        s.anim_done = done;
        s.set(obj + 0x14C, 12);
        s.set(obj + 0xEC, 1);
        floats(s.h, obj + 0xB8, {4.0f});
        s.run(func_8030F508);
        EXPECT_EQ(s.anim.calls()[0].a[0], 3u);
        EXPECT_EQ(s.w(0x14C), done ? 13 : 12);
        EXPECT_EQ(s.f(0xB8), 0.0f);
        EXPECT_EQ(s.lookup.calls().size(), done);
        Child t;
        t.anim_done = done;
        t.set(obj + 0x14C, 13);
        t.run(func_8030F58C);
        EXPECT_EQ(t.anim.calls()[0].a[0], 0u);
        EXPECT_EQ(t.w(0x14C), done ? 14 : 13);
    }
    struct Case {
        int32_t q_turn, q_mode;
        int32_t state, q_turn_after;
    };
    for (const Case c : {Case{1, 2, 14, 1}, Case{0, 2, 5, -1}, Case{1, 1, 5, -1}}) {
        Child s;
        s.set(obj + 0x14C, 14);
        s.set(obj + 0x144, -1);
        s.set(parent + 0x100, c.q_turn);
        s.set(parent + 0xF8, c.q_mode);
        s.run(func_8030F5CC);
        EXPECT_EQ(s.w(0x14C), c.state);
        EXPECT_EQ(s.qw(0x100), c.q_turn_after);
    }
}

// The end of the animation and status bit 2 act independently, so all four combinations are run:
// the first triggers the break-up and clears the mark, the second stops the object and plays a
// sound.
TEST(Group18_225, LastHitBreaksTheObjectUp) {
    for (const uint32_t done : {0u, 1u}) {
        for (const uint32_t status : {0u, 2u}) {
            Child s;
            s.anim_done = done;
            s.set(obj + 0x14C, 15);
            s.set(parent + 0x1AC, 1);
            s.set(obj + 0xEC, static_cast<int32_t>(status));
            floats(s.h, obj + 0xB8, {4.0f});
            gvda::testing::call_log().clear();
            s.run(func_8030F628);
            if (done) {
                // The break-up, then its sound object.
                const auto order = callee_order();
                // Entry 0 is the animation call, whose result decides on the break-up. The next
                // two entries must be the same with and without status bit 2, so that sound has to
                // come after this pair.
                EXPECT_EQ(std::vector<uint32_t>(order.begin() + 1, order.begin() + 3),
                          (std::vector<uint32_t>{callee_id(fn::func_802A4440), callee_id(fn::func_802CA144)}));
            }
            EXPECT_EQ(s.anim.calls()[0].a[0], 1u);
            EXPECT_EQ(s.qw(0x1AC), done ? 0 : 1);
            // An assertion that stops the test, because the lines below index the first recorded
            // call and must not run on an empty list.
            ASSERT_EQ(s.break_up.calls().size(), done);
            if (done) {
                EXPECT_EQ(s.break_up.calls()[0].f12, 150.0f);
                EXPECT_EQ(s.break_up.calls()[0].a[1], 1u);
                EXPECT_EQ(s.sound_object.calls()[0].a[0], 0x925B0081u);
            }
            EXPECT_EQ(s.f(0xB8), status ? 0.0f : 4.0f);
            EXPECT_EQ(s.sound.calls().size(), status ? 1u : 0u);
        }
    }
}

// The current object is switched in the middle of the handler, during the height step. The change
// to state 1 must then appear on the second object while the first stays in state 5, which would
// fail if the handler kept the pointer it read at the start.
TEST(Group18_225, HandlersReReadTheCurrentObjectAfterEachCall) {
    Child s;
    s.switch_to = other_obj; // other_obj is at its home, level and facing ahead
    floats(s.h, obj + 0xA4, {50.0f}); // the height step (on O's field, asked before the switch) arrives
    word(s.h, other_obj + 0x68, static_cast<int32_t>(parent));
    word(s.h, other_obj + 0x144, 1);
    word(s.h, other_obj + 0x14C, 5);
    s.set(obj + 0x14C, 5);
    s.set(parent + 0x100, 1);
    // Uses the longer list because the fake rewrites the current-object word and the handler goes
    // on to write the second object.
    s.h.call(func_8030F6BC, {{current_pointer, 4}, {obj, 0x260}, {other_obj, 0x260}, {parent, 0x260}});
    EXPECT_EQ(s32_at(s.h, other_obj + 0x14C), 1);
    EXPECT_EQ(s.w(0x14C), 5);
    EXPECT_EQ(s.qw(0x100), 0);
}
