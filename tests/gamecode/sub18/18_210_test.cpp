// Object that slides out to 250 units and back: states 0 to 3.
#include "object_fixture.h"

#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::Fake;

namespace {

// Halfword that turns the random choices on: the cases with 2 draw random numbers and those with 1
// draw none.
constexpr uint32_t mode_at = 0x80361258;
constexpr uint32_t waits_at = 0x80332AA4;


// Random numbers handed out in order.
struct Randoms {
    // Values for one test, in the order in which the handler draws them.
    std::vector<uint32_t> values;
    size_t next = 0;
    // The lambda holds the address of this struct, so a Randoms must stay where it was built. Once
    // the values run out it returns 0 and next stays put.
    Fake<fn::func_80383BB0> rng{[this](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next < values.size() ? values[next++] : 0);
    }};
};

// The table entries are signed bytes, and -3 is there to show it. Of the floats, 0.5 is the gain
// of the outward start, 2 and -3 are the accelerations inside and outside 250, and 0.25 is the
// factor used against the rate.
void plant(Harness& h, int16_t mode) {
    plant_objects(h);
    half(h, mode_at, mode);
    h.rdram.plant_table<int8_t>(waits_at, {40, -3, 90, 12});
    h.rdram.write_f32(0x80338BB0, 0.5f);
    h.rdram.write_f32(0x80338BB4, 2.0f);
    h.rdram.write_f32(0x80338BB8, -3.0f);
    h.rdram.write_f32(0x80338BBC, 0.25f);
}

} // namespace

// The start needs a non-zero wait and a timer above it: 10 against 10 waits, 11 goes on. A pause
// left is then used up in place of the start. A start sets state 1 and rate -8, and in mode 2 also
// draws the next wait and pauses.
TEST(Group18_210, WaitThenStartOutward) {
    struct Case {
        std::string name;
        int32_t wait, timer, pauses;
        int16_t mode;
        std::vector<uint32_t> randoms;
        bool starts;
        int32_t wait_after, pauses_after;
    };
    // 0x1231 picks table entry 1, which is -3, and 0x1232 picks entry 2, which is 90. The second
    // draw decides on pauses: 0x10 asks for a number and 0x11, different just in its lowest bit,
    // sets none.
    const Case cases[] = {
        {"no wait set", 0, 50, 0, 2, {}, false, 0, 0},
        {"still waiting", 10, 10, 0, 2, {}, false, 10, 0},
        {"a pause left", 10, 11, 2, 2, {}, false, 10, 1},
        {"starts, fixed", 10, 11, 0, 1, {}, true, 10, 0},
        {"starts, new wait and pauses", 10, 11, 0, 2, {0x1231, 0x10}, true, -3, 27},
        {"starts, new wait only", 10, 11, 0, 2, {0x1232, 0x11}, true, 90, 0},
        // A negative wait is non-zero and below the timer: the start is not held.
        {"negative wait", -3, 11, 0, 1, {}, true, -3, 0},
        {"negative wait, timer below it", -3, -4, 0, 1, {}, false, -3, 0},
    };
    for (const Case& c : cases) {
        Randoms r{c.randoms};
        // Returning the first argument plus 7 ties the result to the call: 20 + 7 = 27 pauses.
        Fake<fn::func_802FA964> pick{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) + 7); }};
        Harness h;
        plant(h, c.mode);
        word(h, obj + 0xF4, c.wait);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0xF8, c.pauses);
        floats(h, obj + 0x100, {1.0f});
        h.call(func_80307240, {{obj, 0x260}});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.starts ? 1 : 0) << c.name;
        EXPECT_EQ(h.rdram.f32(obj + 0x100), c.starts ? -8.0f : 1.0f) << c.name;
        EXPECT_EQ(s32_at(h, obj + 0xF4), c.wait_after) << c.name;
        EXPECT_EQ(s32_at(h, obj + 0xF8), c.pauses_after) << c.name;
        EXPECT_EQ(r.next, c.randoms.size()) << c.name;
        if (c.pauses_after == 27) {
            EXPECT_EQ(call_args(pick.calls()[0], 2), (std::vector<uint32_t>{20, 100}));
        }
    }
}

// The rate climbs by 0.5 a call, and only a value above 0 ends the climb: -0.5 reaches 0 and
// nothing else happens, -0.25 reaches 0.25. Then a pause left is used and the rate returns to 0,
// or, with none left, state 2 starts at rate 29.
TEST(Group18_210, OutwardStartPausesOnceForEachPauseLeft) {
    struct Case {
        float rate;
        int32_t pauses;
        int32_t state, pauses_after;
        float rate_after;
    };
    for (const Case c : {Case{-1.0f, 1, 1, 1, -0.5f}, Case{-0.5f, 1, 1, 1, 0.0f}, Case{-0.25f, 1, 1, 0, 0.0f},
                         Case{-0.25f, 0, 2, 0, 29.0f}}) {
        Harness h;
        plant(h, 2);
        word(h, obj + 0x14C, 1);
        floats(h, obj + 0x100, {c.rate});
        word(h, obj + 0xF8, c.pauses);
        h.call(func_80307348, {{obj, 0x260}});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.rate;
        EXPECT_EQ(s32_at(h, obj + 0xF8), c.pauses_after) << c.rate;
        EXPECT_EQ(h.rdram.f32(obj + 0x100), c.rate_after) << c.rate;
    }
}

// Arrival needs a distance of exactly 250 or a crossing since the last frame, and a rate strictly
// between -8 and 8. It sets state 3 and rate 0; otherwise the spring goes on.
TEST(Group18_210, SpringArrivesAt250OnlyWithASmallRate) {
    struct Case {
        std::string name;
        float d, prev, rate;
        bool arrives;
        float rate_after;
    };
    // Accelerations: 2 inside 250, -3 outside; a quarter of it against the rate.
    const Case cases[] = {
        {"exactly 250", 250.0f, 240.0f, 7.9f, true, 0.0f},
        {"crossed outward", 251.0f, 249.0f, -7.9f, true, 0.0f},
        {"crossed, rate 8", 251.0f, 249.0f, 8.0f, false, 8.0f - 0.75f},
        {"crossed, rate -8", 249.0f, 251.0f, -8.0f, false, -8.0f + 0.5f},
        {"not crossed, inside", 200.0f, 190.0f, 5.0f, false, 7.0f},
        {"outside, moving out", 260.0f, 255.0f, 5.0f, false, 5.0f - 0.75f},
        {"outside, moving in", 260.0f, 265.0f, -5.0f, false, -8.0f},
        {"inside, moving in", 240.0f, 245.0f, -5.0f, false, -4.5f},
        {"inside, at rest", 200.0f, 190.0f, 0.0f, false, 2.0f}, // a rate of 0 is not opposed
        {"at 250, too fast", 250.0f, 240.0f, 9.0f, false, 9.0f - 0.75f}, // 250 itself is outside
        {"just left 250", 251.0f, 250.0f, 5.0f, false, 5.0f - 0.75f}, // leaving 250 is no crossing
    };
    for (const Case& c : cases) {
        // One number is ready although none may be drawn, so a stray draw would show in next.
        Randoms r{{1}};
        Harness h;
        plant(h, 2);
        word(h, obj + 0x14C, 2);
        // Memory order is distance, rate, previous distance, unlike the order in Case.
        floats(h, obj + 0xFC, {c.d, c.rate, c.prev});
        h.call(func_80307434, {{obj, 0x260}});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.arrives ? 3 : 2) << c.name;
        EXPECT_EQ(h.rdram.f32(obj + 0x100), c.rate_after) << c.name;
        EXPECT_EQ(r.next, 0u) << c.name;
    }
}

// Home is 0, and only a distance below it counts as through. The mode and the crossing are checked
// before the draw, so the other cases use up no random number. Draw 4 resets to state 0 and draw 5
// does not.
TEST(Group18_210, SpringResetsAtRandomWhenSwingingBackThroughHome) {
    struct Case {
        std::string name;
        int16_t mode;
        float d, prev;
        uint32_t random;
        bool resets;
        size_t draws;
    };
    const Case cases[] = {
        {"through home, draw 0", 2, -1.0f, 1.0f, 4, true, 1},
        {"through home, draw 1", 2, -1.0f, 1.0f, 5, false, 1},
        {"through home, other mode", 1, -1.0f, 1.0f, 0, false, 0},
        {"at home", 2, 0.0f, 1.0f, 0, false, 0},
    };
    for (const Case& c : cases) {
        Randoms r{{c.random}};
        Harness h;
        plant(h, c.mode);
        word(h, obj + 0x14C, 2);
        floats(h, obj + 0xFC, {c.d, -20.0f, c.prev});
        h.call(func_80307434, {{obj, 0x260}});
        EXPECT_EQ(r.next, c.draws) << c.name;
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.resets ? 0.0f : c.d) << c.name;
        EXPECT_EQ(h.rdram.f32(obj + 0x100), c.resets ? 0.0f : -19.5f) << c.name; // -20 + 2 x 0.25
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.resets ? 0 : 2) << c.name;
    }
}

// Nothing happens up to timer 30, even at distance -1. From 31 on the rate is -5 until the
// distance is below 0, when distance, rate and state all return to 0. Exactly 0 is not yet past
// home.
TEST(Group18_210, RestThenReturnAndResetPastHome) {
    struct Case {
        int32_t timer;
        float d;
        float rate;
        int32_t state;
        float d_after;
    };
    for (const Case c : {Case{30, -1.0f, 3.0f, 3, -1.0f}, Case{31, 10.0f, -5.0f, 3, 10.0f}, Case{31, -0.5f, 0.0f, 0, 0.0f},
                         Case{31, 0.0f, -5.0f, 3, 0.0f}}) {
        Harness h;
        plant(h, 2);
        word(h, obj + 0x14C, 3);
        word(h, obj + 0x154, c.timer);
        floats(h, obj + 0xFC, {c.d, 3.0f});
        h.call(func_803075F8, {{obj, 0x260}});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.timer << " " << c.d;
        EXPECT_EQ(h.rdram.f32(obj + 0x100), c.rate) << c.timer << " " << c.d;
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.d_after);
    }
}
