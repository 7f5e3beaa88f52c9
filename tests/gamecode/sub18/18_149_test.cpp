// Two single-routine objects: a range-gated spinner and a bouncing object.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Each test runs its routine for a single frame, with the fields planted just on either side of a
// limit so that the rows pin the comparison. The fakes for turning and distance change emulated
// memory or return registers as the callers need, and the checks then follow the state, timer and
// recorded calls.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

} // namespace

TEST(Group18_149, SpinnerStopsNear) {
    struct Case {
        float distance;
        int32_t timer, speed, second;
        bool slows;
        int32_t state;
    };
    // Slowing needs both a near distance and a timer above 50. Rows two and three each fail one of
    // these: a timer of exactly 50, and a distance of 800.
    for (const Case& c : {Case{500.0f, 51, 3000, 0, true, 0}, Case{500.0f, 50, 3000, 0, false, 0}, Case{800.0f, 200, 3000, 0, false, 0},
                          Case{500.0f, 51, 1000, 590, true, 1}, Case{500.0f, 51, 1000, 500, true, 0}}) {
        Fake<fn::func_8029E530> approach(turn_angle);
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x104, c.speed);
        word(h, obj + 0x108, c.second);
        word(h, obj + 0x100, 7);
        word(h, obj + 0x10C, 9);
        h.call(func_8030DA14, {whole_obj});
        if (!c.slows) {
            // While not slowing, the angle advances by a fixed 400 a frame, here from 7 to 407,
            // whatever the speed field holds.
            EXPECT_EQ(s32_at(h, obj + 0x100), 407);
            EXPECT_TRUE(approach.calls().empty());
            continue;
        }
        EXPECT_EQ(s32_at(h, obj + 0x100), 7);
        ASSERT_EQ(approach.calls().size(), 2u);
        // The first approach takes the speed to 0 by 1500 a frame and the second takes +0x108 to
        // 600 by 15.
        EXPECT_EQ(approach.calls()[0].a[1], 0u);
        EXPECT_EQ(approach.calls()[0].a[2], 1500u);
        EXPECT_EQ(approach.calls()[1].a[1], 600u);
        EXPECT_EQ(approach.calls()[1].a[2], 15u);
        EXPECT_EQ(s32_at(h, obj + 0x104), c.speed > 1500 ? c.speed - 1500 : 0);
        // State 1 needs both approaches finished in the same frame. A speed of 1000 reaches 0 in
        // one step, but only 590 + 15 reaches 600; from 500 the second value is still at 515.
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        // The 9 planted at +0x10C is cleared only on the change of state.
        EXPECT_EQ(s32_at(h, obj + 0x10C), c.state == 1 ? 0 : 9);
    }
}

TEST(Group18_149, BouncesAboutHome) {
    struct Case {
        uint32_t status;
        int32_t landed;
        uint32_t faced;
        int32_t timer;
        float away, vy;
        bool hops, turns_round;
        int32_t timer_after;
    };
    const Case cases[] = {
        {0x1, 0, 0, 9, 100.0f, 0.0f, false, false, 0},     // first frame on the ground: effect, timer 0
        {0x1, 1, 1, 61, 300.0f, 0.0f, true, false, 61},    // waited, near home: hop
        {0x2, 1, 1, 61, 300.5f, 0.0f, false, true, 61},    // too far: turn round
        {0x1, 1, 1, 60, 100.0f, 0.0f, false, false, 60},
        {0x1, 1, 0, 90, 100.0f, 0.0f, false, false, 0},    // still turning: the wait restarts
        {0x0, 1, 0, 9, 0.0f, -1.0f, false, false, 9},      // falling
        {0x0, 1, 0, 9, 0.0f, 0.0f, false, false, 9},       // in the air, not falling: gravity kept
    };
    for (const Case& c : cases) {
        Fake<fn::func_802CA1E0> sound;
        // func_8027F9F0 measures the shake's reach from its origin through the square root, leaving that in f0.
        Fake<fn::func_8027F9F0> effect([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 77.5f); });
        // The distance from home is returned in f0, the MIPS float result register, so the fake
        // writes it there instead of to memory.
        Fake<fn::func_802A1634> home([&c](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.away); });
        // func_8029E5EC's contract: +0xC8 turns toward a0 by at most a1; v0 = 1 once it faces it.
        Fake<fn::func_8029E5EC> turn([](uint8_t* rdram, velkor_context* ctx) {
            const int32_t heading = static_cast<int32_t>(lw(rdram, obj + 0xC8)), step = static_cast<int32_t>(gpr(ctx, reg::a1));
            const int16_t d = static_cast<int16_t>(gpr(ctx, reg::a0) - static_cast<uint32_t>(heading));
            // The move is limited to the step in both directions, and the turn counts as finished
            // only when the whole gap was covered.
            const int32_t moved = d > step ? step : (d < -step ? -step : d);
            sw(rdram, obj + 0xC8, static_cast<uint32_t>(heading + moved));
            set_gpr(ctx, reg::v0, moved == d ? 1 : 0);
        });
        Fake<fn::func_802A2348> physics;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0xFC, c.landed);
        word(h, obj + 0x154, c.timer);
        h.rdram.write_f32(obj + 0xF8, c.away);
        h.rdram.write_f32(obj + 0xB0, c.vy);
        // Gravity starts at -4 so that the switch to -16 while falling is visible; a vertical
        // speed of exactly 0 must not trigger it.
        h.rdram.write_f32(obj + 0xE4, -4.0f);
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        word(h, obj + 0xF4, 0x1000);
        // An object that is not facing its target starts 0x1000 away, four times the step of 1024,
        // so one frame cannot finish the turn.
        word(h, obj + 0xC8, c.faced ? 0x1000 : 0x2000);
        h.call(func_8030E16C, {whole_obj});
        // The angle follows the heading as the turn left it.
        const int32_t heading = c.status == 0 ? 0x2000 : (c.faced ? 0x1000 : 0x2000 - 1024);
        EXPECT_EQ(s32_at(h, obj + 0xC8), heading);
        // The displayed angle is the heading plus 0x4000, and it is refreshed in the air as well
        // as on the ground.
        EXPECT_EQ(s32_at(h, obj + 0xD4), heading + 0x4000);
        EXPECT_EQ(physics.calls()[0].a[0], 78u);
        // The routine does not advance the timer itself. It clears it on landing and while still
        // turning, and otherwise leaves it, so 61 stays 61 even after a hop.
        EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after);
        if (c.status == 0) {
            // Leaving the ground clears the landed flag, which makes the next contact count as a
            // fresh landing with its effect and sound.
            EXPECT_EQ(s32_at(h, obj + 0xFC), 0);
            EXPECT_EQ(h.rdram.f32(obj + 0xE4), c.vy < 0.0f ? -16.0f : -4.0f);
            continue;
        }
        if (c.landed == 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x500CA081u);
            EXPECT_EQ(effect.calls()[0].a, (std::array<uint32_t, 4>{1, bits(1.0f), bits(2.0f), bits(3.0f)}));
            EXPECT_EQ(s32_at(h, obj + 0xFC), 1);
            EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.away);
            // Forward speed is dropped on landing, so the object waits and turns in place until
            // the next hop.
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        }
        EXPECT_EQ(turn.calls()[0].a[0], 0x1000u);
        EXPECT_EQ(turn.calls()[0].a[1], 1024u);
        // The landing sound on the first frame, the hop sound only when it hops.
        EXPECT_EQ(sound.calls().size(), (c.status != 0 && c.landed == 0 ? 1u : 0u) + (c.hops ? 1u : 0u));
        if (!c.hops) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), c.vy);
        }
        // A hop needs the landed flag, a finished turn, a timer above 60 and a distance of at most
        // 300. It sets both speeds and clears the contact status.
        if (c.hops) {
            EXPECT_EQ(sound.calls().back().a[0], 0x50468081u);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 11.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 70.0f);
            EXPECT_EQ(h.rdram.word(obj + 0xEC), 0u);
        }
        // Too far from home, the target heading turns by half a circle: 0x1000 + 0x8000 = 0x9000.
        EXPECT_EQ(s32_at(h, obj + 0xF4), c.turns_round ? 0x9000 : 0x1000);
        if (c.turns_round) {
            // The stored distance is zeroed with the turn. Otherwise the same excess would reverse
            // the target again on the next frame.
            EXPECT_EQ(h.rdram.f32(obj + 0xF8), 0.0f);
        }
    }
}
