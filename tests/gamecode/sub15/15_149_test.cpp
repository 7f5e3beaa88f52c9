// Objects that seek or avoid a nearby object, and height following.
#include "game_test_kit.h"
#include "sub15_kit.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t parent = 0x80311000;
constexpr uint32_t other = 0x80312000;

// Sets the action, the sub-action and a 7 as three words from 0x14C, along with the active and
// parent pointers. Tests then read the first two back through action_of and sub_of.
Harness& with_active(Harness& h, int32_t action, int32_t sub) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(obj + 0x68, {parent});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action), static_cast<uint32_t>(sub), 7});
    return h;
}

uint32_t action_of(Harness& h) { return h.rdram.word(obj + 0x14C); }
uint32_t sub_of(Harness& h) { return h.rdram.word(obj + 0x150); }

} // namespace

// One frame of the seeker. An object found closer than 300 is claimed and the action becomes 1.
// Otherwise the sub-action runs as a small cycle: 0 waits for the range test, 1 waits for the
// exchange to finish, 2 waits until the reference distance passes 450 and returns to 0.
TEST(Group15_149, SeekerFindsOrRunsItsExchange) {
    struct Case {
        const char* name;
        uint32_t found;
        float distance;
        int32_t sub;
        float reference;
        uint32_t range_test, exchange_done;
        uint32_t action, sub_after;
        size_t range_calls, exchange_calls;
    };
    // Distance decides two things. Below 300 it allows a claim, but only if an object was
    // returned. Below 500 it counts as near and holds sub-action 0 even when the range test
    // passes, so 499.5 stays and 500 moves on to 1.
    const Case cases[] = {
        {"found within 300", other, 299.5f, 0, 0.0f, 1, 1, 1, 0, 0, 0},
        {"found at 300 runs the exchange, near", other, 300.0f, 0, 0.0f, 1, 1, 9, 0, 1, 0},
        {"none found, far, in range", 0, 131072.0f, 0, 0.0f, 1, 0, 9, 1, 1, 0},
        {"none found, out of range", 0, 131072.0f, 0, 0.0f, 0, 0, 9, 0, 1, 0},
        {"a close object of no kind", 0, 100.0f, 0, 0.0f, 1, 0, 9, 0, 1, 0},
        {"near just below 500", 0, 499.5f, 0, 0.0f, 1, 0, 9, 0, 1, 0},
        {"not near at 500", 0, 500.0f, 0, 0.0f, 1, 0, 9, 1, 1, 0},
        {"exchange step done", 0, 131072.0f, 1, 0.0f, 0, 1, 9, 2, 0, 1},
        {"exchange step running", 0, 131072.0f, 1, 0.0f, 0, 0, 9, 1, 0, 1},
        {"waits while within 450", 0, 131072.0f, 2, 450.0f, 0, 0, 9, 2, 0, 0},
        {"back to the start beyond 450", 0, 131072.0f, 2, 450.5f, 0, 0, 9, 0, 0, 0},
        {"other sub-action", 0, 131072.0f, 3, 9999.0f, 1, 1, 9, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The search answers twice: the object in v0, and its distance through the pointer in a1.
        // The distance is written even when no object is returned.
        Fake<fn::func_8029F9EC> find([&](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a1), c.distance);
            set_gpr(ctx, reg::v0, c.found);
        });
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A48BC> range(gives(c.range_test));
        Fake<fn::func_802A4BE4> exchange(gives(c.exchange_done));
        // Reporting that the frame was not reached keeps the sound out of this test; the next test
        // covers it.
        Fake<fn::func_802A0008> frame(gives(0));
        Harness h;
        // 9 differs from the 1 that a claim sets, so it shows that no claim was made.
        with_active(h, 9, c.sub);
        h.rdram.write_f32(obj + 0x15C, c.reference);
        h.call(func_802BF1D8, {{obj + 0x6C, 4}, {obj + 0x14C, 8}, {other + 0x88, 4}});
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], 0x130020E8u);
        // The distance pointer has to lie in the routine's own stack frame, within 0x100 bytes
        // below the top, as the fake writes through it.
        EXPECT_LT(find.calls()[0].a[1], gvda::testing::stack_top);
        EXPECT_GE(find.calls()[0].a[1], gvda::testing::stack_top - 0x100);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 4.0f);
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[0], 3u);
        EXPECT_EQ(action_of(h), c.action);
        EXPECT_EQ(sub_of(h), static_cast<uint32_t>(c.sub_after));
        // A claim is recorded on both sides: 1 in the found object's word at 0x88 and its address
        // in the seeker's word at 0x6C. Without a claim both stay 0.
        EXPECT_EQ(h.rdram.word(other + 0x88), c.action == 1 ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(obj + 0x6C), c.action == 1 ? other : 0u);
        // The range test runs in sub-action 0 even when the object is near, but a claim skips it.
        ASSERT_EQ(range.calls().size(), c.range_calls);
        if (c.range_calls) {
            EXPECT_EQ(range.calls()[0].f12, 300.0f);
            EXPECT_EQ(range.calls()[0].f14, 100.0f);
        }
        ASSERT_EQ(exchange.calls().size(), c.exchange_calls);
        if (c.exchange_calls) {
            EXPECT_EQ(exchange.calls()[0].a, (std::array<uint32_t, 4>{2, 1, 162, 57}));
        }
    }
}

// The loop value is both the fake's answer and the expected number of sounds: none for 0, one for
// 1. The range test fails here, so the distance the search left unwritten cannot move the
// sub-action.
TEST(Group15_149, SeekerSoundAtFrameOne) {
    for (const uint32_t at_frame : {0u, 1u}) {
        Fake<fn::func_8029F9EC> find(gives(0));
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802A48BC> range(gives(0));
        Fake<fn::func_802A0008> frame(gives(at_frame));
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        with_active(h, 9, 0);
        h.call(func_802BF1D8, {{obj + 0x14C, 8}});
        ASSERT_EQ(frame.calls().size(), 1u);
        EXPECT_EQ(frame.calls()[0].a[0], 1u);
        ASSERT_EQ(sound.calls().size(), at_frame);
        if (at_frame) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x502D0081u);
        }
    }
}

// Pins the order of the four calls in a frame, because each entry of the log is checked by
// position.
TEST(Group15_149, PerFrameRoutine) {
    Fake<fn::func_802A2320> floor_check;
    Fake<fn::func_802A3E30> dispatch;
    Fake<fn::func_802A2348> move;
    Fake<fn::func_802BED7C> steps;
    Harness h;
    with_active(h, 0, 0);
    h.rdram.write(obj + 0x74, {0x01, 0x01});
    h.rdram.write_words(obj + 0x134, {0x8000});
    // Emptied just before the call so that only this frame's calls are counted.
    call_log().clear();
    h.call(func_802BF3C0, {{obj + 0x74, 2}, {obj + 0x134, 4}});
    ASSERT_EQ(call_log().size(), 4u);
    EXPECT_EQ(call_log()[0].callee, fn::func_802A2320);
    EXPECT_EQ(call_log()[1].callee, fn::func_802A3E30);
    EXPECT_EQ(call_log()[1].a[0], 0x80330B38u);
    EXPECT_EQ(call_log()[2].callee, fn::func_802A2348);
    // The negative argument is compared as a 32-bit register value, so -78 is 0xFFFFFFB2.
    EXPECT_EQ(call_log()[2].a[0], static_cast<uint32_t>(-78));
    EXPECT_EQ(call_log()[3].callee, fn::func_802BED7C);
    EXPECT_EQ(call_log()[3].a[0], 1u);
    // Only the first byte changes, gaining bit 0x04 on top of the 0x01 it held. The second 0x01
    // shows that its neighbour is left alone.
    EXPECT_EQ(h.rdram.half(obj + 0x74), 0x0501u);
    EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
}

// Walking goes on from 350 to 2000 with both ends included; half a unit outside either end returns
// to action 0. The lower limit is fixed, while the upper one is read from memory.
TEST(Group15_149, WalkTowardUntilNearOrFar) {
    struct Case {
        float distance;
        uint32_t action;
    };
    for (const Case c : {Case{350.0f, 2}, Case{349.5f, 0}, Case{2000.0f, 2}, Case{2000.5f, 0}}) {
        SCOPED_TRACE(c.distance);
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_802BF424> interrupt;
        Harness h;
        with_active(h, 2, 0);
        h.rdram.write_f32(obj + 0x104, 1.25f);
        h.rdram.write_f32(obj + 0x108, 50.0f);
        h.rdram.write_words(obj + 0x110, {100});
        h.rdram.write_words(obj + 0x160, {0x1234});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        // The far limit has to be planted, since the routine reads it from this address.
        h.rdram.write_f32(0x80337CC4, 2000.0f);
        h.call(func_802BF57C, {{obj + 0xB8, 4}, {obj + 0x14C, 4}});
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[0], 0u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 4.25f);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], 0x1234u);
        EXPECT_EQ(turn.calls()[0].a[1], 1636u);
        EXPECT_EQ(action_of(h), c.action);
        // The interrupt check runs once even in the frames that have just gone back to action 0.
        EXPECT_EQ(interrupt.calls().size(), 1u);
    }
}

// Two distances decide separate things. The reference sets the speed, 2 below 1000 and 0 from 1000
// on. The distance to the found object sets the heading: toward it above 200, away from it at 200
// or less.
TEST(Group15_149, WalkTowardOrAwayFromTheNearest) {
    struct Case {
        uint32_t found;
        float reference, distance;
        uint32_t yaw;
        float speed;
        uint32_t turned_to;
    };
    // Turning away adds a half turn, 0x8000: 0x1000 becomes 0x9000, and 0xFFFFC000 wraps in 32
    // bits to 0x4000. Turning toward passes the angle on unchanged, upper bits included.
    const Case cases[] = {
        {other, 999.5f, 200.5f, 0x1000, 2.0f, 0x1000},
        {other, 1000.0f, 200.0f, 0x1000, 0.0f, 0x9000},
        {other, 10.0f, 150.0f, 0xFFFFC000, 2.0f, 0x4000},
        {other, 10.0f, 300.0f, 0xFFFFC000, 2.0f, 0xFFFFC000},
        {0, 10.0f, 0.0f, 0, 9.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Fake<fn::func_8029F95C> find(gives(c.found));
        // The argument registers are not kept across a call: the angle's a0 and a1 are set anew.
        Fake<fn::func_8029E2F8> measure([&](uint8_t*, velkor_context* ctx) {
            set_f32(ctx, 0, c.distance);
            set_gpr(ctx, reg::a0, 0x80399990);
            set_gpr(ctx, reg::a1, 0x80399994);
        });
        Fake<fn::func_8029E694> angle(gives(c.yaw));
        Fake<fn::func_8029E5EC> turn;
        Fake<fn::func_8029F4B4> animation;
        Fake<fn::func_802BF424> interrupt;
        Harness h;
        with_active(h, 1, 0);
        // An unusual starting speed: when nothing is found it must still be 9 afterwards.
        h.rdram.write_f32(obj + 0xB8, 9.0f);
        h.rdram.write_f32(obj + 0x15C, c.reference);
        h.call(func_802BF90C, {{obj + 0xB8, 4}});
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], 0x13002088u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(interrupt.calls().size(), 1u);
        // With nothing found there is no measuring, turning or animation, but the interrupt check
        // above still ran. The index checks below need recorded calls, so the case ends here.
        if (c.found == 0) {
            EXPECT_TRUE(measure.calls().empty());
            EXPECT_TRUE(turn.calls().empty());
            EXPECT_TRUE(animation.calls().empty());
            continue;
        }
        ASSERT_EQ(measure.calls().size(), 1u);
        EXPECT_EQ(measure.calls()[0].a[0], obj);
        EXPECT_EQ(measure.calls()[0].a[1], other);
        ASSERT_EQ(angle.calls().size(), 1u);
        EXPECT_EQ(angle.calls()[0].a[0], obj);
        EXPECT_EQ(angle.calls()[0].a[1], other);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], c.turned_to);
        EXPECT_EQ(turn.calls()[0].a[1], 1024u);
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[0], 0u);
    }
}

// The height step inside the band around the parent: both edges excluded; the band's ends are
// summed from the left (at 2^27 the upper end rounds to 134218720, not 134218736).
TEST(Group15_149, HeightFollowsInsideTheBand) {
    // The band runs from parent_y - 100 - margin to parent_y + 1000 + margin. For a parent at 500
    // and margin 20 that is 380 to 1520, so 380.5 moves and 380 does not.
    struct Case {
        float parent_y, margin, y, target;
        int32_t step;
        float y_after;
    };
    // The large rows work because floats are 16 apart from 2^27 up and 8 apart just below it.
    // Adding 1000 and 7 separately rounds differently from adding 1007 at once, and each y sits
    // exactly on the bound given by the left-to-right sum.
    const Case cases[] = {
        {500.0f, 20.0f, 380.0f, 1000.0f, 4, 380.0f},
        {500.0f, 20.0f, 380.5f, 1000.0f, 4, 384.5f},
        {500.0f, 20.0f, 1520.0f, 0.0f, 4, 1520.0f},
        {500.0f, 20.0f, 1519.5f, 0.0f, 4, 1515.5f},
        {500.0f, 20.0f, 600.0f, 601.0f, 4, 601.0f},
        {134217728.0f, 7.0f, 134218720.0f, 0.0f, 4, 134218720.0f},
        // The lower bound 2^27 - 100 - 1 left to right is 134217632 (0x4CFFFFF4), the y itself: outside;
        // 100 + 1 first gives 134217624 (0x4CFFFFF3).
        {134217728.0f, 1.0f, 134217632.0f, 0.0f, 4, 134217632.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // Moves by at most one step and lands on the target when the gap is no larger. From 600
        // toward 601 with step 4 the result is 601, not 604.
        Fake<fn::func_8029E494> approach([](uint8_t*, velkor_context* ctx) {
            const float current = get_f32(ctx, 12), target = get_f32(ctx, 14);
            const float step = bits_to_f32(gpr(ctx, reg::a2));
            const float gap = target - current;
            set_f32(ctx, 0, gap > step ? current + step : gap < -step ? current - step : target);
        });
        Harness h;
        with_active(h, 0, 0);
        h.rdram.write_f32(parent + 0xA4, c.parent_y);
        h.rdram.write_f32(obj + 0x104, c.margin);
        h.rdram.write_f32(obj + 0xA4, c.y);
        h.rdram.write_f32(obj + 0xF8, c.target);
        // The step is passed as an integer in a0, and the routine converts it: the approach call
        // below must receive the bits of 4.0f.
        h.args({static_cast<uint32_t>(c.step)}).call(func_802C0C0C, {{obj + 0xA4, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        // A height that ended somewhere else must have passed the band test, so exactly one
        // approach call is expected. On or outside an edge the approach must not be called at all.
        const bool inside = c.y_after != c.y || c.target == 601.0f;
        ASSERT_EQ(approach.calls().size(), inside ? 1u : 0u);
        if (inside) {
            EXPECT_EQ(approach.calls()[0].f12, c.y);
            EXPECT_EQ(approach.calls()[0].f14, c.target);
            EXPECT_EQ(approach.calls()[0].a[2], f32_to_bits(4.0f));
        }
    }
}
