// Object that squashes as it lands and bounces three times: states 0 to 3.
#include "state_fakes.h"

#include <bit>
#include <string>

using namespace gvda;
using namespace sub18;
using gvda::testing::call_log;
using gvda::testing::Fake;

namespace {

// Object that a fake makes current in the middle of a handler; it has its own link at +0x68.
constexpr uint32_t other_obj = 0x80203000;

} // namespace

// Each call lowers the y scale by one step down to a limit and sets x and z to 2 - y, so the
// object widens as it flattens. Above timer 100 it is removed instead.
TEST(Group18_209, FlatteningEmitsOnItsFirstFramesAndEndsAfter100) {
    struct Case {
        int32_t timer;
        bool removed, burst, particles;
    };
    // The timers lie on both sides of each limit: 101 removes and 100 does not, 6 emits particles
    // and 7 does not, and 1 alone adds the burst.
    const Case cases[] = {{101, true, false, false}, {100, false, false, false}, {7, false, false, false},
                          {6, false, false, true},   {1, false, true, true},     {0, false, false, true}};
    for (const Case& c : cases) {
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_803062A8> burst;
        Fake<fn::func_802A32AC> particles;
        Fake<fn::func_802A31E0> move;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, c.timer);
        // 0.5 is the lowest y scale and the 0.125 below it the step: 0.75 - 0.125 = 0.625, and x
        // and z become 2 - 0.625 = 1.375. Their planted 9.0 shows that they are set afresh and not
        // stepped.
        h.rdram.write_f32(0x80338B9C, 0.5f);
        h.rdram.write_f32(0x80338BA0, 0.125f);
        floats(h, obj + 0x2C, {9.0f, 0.75f, 9.0f});
        call_log().clear();
        h.call(func_803066D8, {{obj + 0x2C, 12}});
        if (c.removed) {
            // The log holds the removal and nothing else, so the handler must return at once and
            // neither scale nor move an object it has just removed.
            EXPECT_EQ(callee_order(), std::vector<uint32_t>{callee_id(fn::func_802A0568)});
            EXPECT_EQ(remove.calls()[0].a[0], obj);
            continue;
        }
        ASSERT_EQ(burst.calls().size(), c.burst ? 1u : 0u) << c.timer;
        if (c.burst) {
            EXPECT_EQ(call_args(burst.calls()[0], 3), (std::vector<uint32_t>{static_cast<uint32_t>(-20), 10, 30}));
        }
        ASSERT_EQ(particles.calls().size(), c.particles ? 1u : 0u) << c.timer;
        if (c.particles) {
            EXPECT_EQ(particles.calls()[0].a[0], 0x80332A5Cu);
        }
        EXPECT_EQ(h.rdram.f32(obj + 0x30), 0.625f);
        EXPECT_EQ(h.rdram.f32(obj + 0x2C), 1.375f);
        EXPECT_EQ(h.rdram.f32(obj + 0x34), 1.375f);
        // The move comes last, after the burst and the particles of the same frame.
        EXPECT_EQ(callee_order().back(), callee_id(fn::func_802A31E0));
    }
    // At the limit the y scale stays.
    Fake<fn::func_802A32AC> particles;
    Fake<fn::func_802A31E0> move;
    Harness h;
    plant_objects(h);
    h.rdram.write_f32(0x80338B9C, 0.5f);
    h.rdram.write_f32(0x80338BA0, 0.125f);
    floats(h, obj + 0x2C, {9.0f, 0.5f, 9.0f});
    // Timer 50 keeps clear of the removal, the burst and the particles, which leaves just the
    // scales to check.
    word(h, obj + 0x154, 50);
    h.call(func_803066D8, {{obj + 0x2C, 12}});
    EXPECT_EQ(h.rdram.f32(obj + 0x30), 0.5f);
    EXPECT_EQ(h.rdram.f32(obj + 0x2C), 1.5f);
}

TEST(Group18_209, ThrownGoesToStateTwoFallingFast) {
    Fake<fn::func_802CA1E0> sound;
    Harness h;
    plant_objects(h);
    // Old status bits must be cleared here, because in state 2 func_80306364 takes 0x1 or 0x2 as
    // ground contact and 0x8 as the end of the bounces.
    word(h, obj + 0xEC, 0x7F);
    h.call(func_80306304, {{obj, 0x260}});
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].a[0], 0x50288081u);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 2);
    EXPECT_EQ(h.rdram.word(obj + 0xEC), 0u);
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), -40.0f);
}

namespace {

// Fixture for func_80306364, the handler of state 2. The constructor plants the constants and an
// object in mid-bounce, a test overwrites the fields it cares about, and run makes one call. Each
// case builds a new Bounce, so call counts start from 0.
struct Bounce {
    Fake<fn::func_802A34A4> interactions;
    Fake<fn::func_802CA144> sound_object;
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_8027F9F0> effect;
    // This fake really steps the value, since the scales are worked out from the squash it leaves.
    Fake<fn::func_802FA544> relax{approach_f32};
    Fake<fn::func_802A2348> physics;
    Harness h;

    Bounce() {
        plant_objects(h);
        h.rdram.write_f32(0x80338B88, 2.0f);
        h.rdram.write_f32(0x80338B8C, 0.01f);
        h.rdram.write_f32(0x80338B90, -0.5f);
        h.rdram.write_f32(0x80338B94, 0.25f);
        h.rdram.write_f32(0x80338B98, -0.5f);
        word(h, obj + 0x14C, 2);
        // The numbers serve as markers: position 1, 2, 3 must reach the effect, 0x3210 must become
        // the yaw on a landing, and a vertical speed still at 7 means that nothing pushed the
        // object.
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        word(h, obj + 0x160, 0x3210);
        floats(h, obj + 0xB0, {7.0f, 0.0f, 0.0f, 1.0f});
        floats(h, obj + 0xF8, {0.1f, 5.0f});
    }
    void run() { h.call(func_80306364, {{obj, 0x260}}); }
};

} // namespace

// Either cause is enough by itself: 0x8000 in the word at +0x134, or status bit 0x8. Status 0x1 is
// set as well, to show that the end wins over a landing in the same frame.
TEST(Group18_209, AnInteractionOrBitEightEndsTheBounces) {
    for (const auto& [interaction, status] : {std::pair{0x8000u, 0u}, std::pair{0u, 0x8u}}) {
        Bounce b;
        word(b.h, obj + 0x134, static_cast<int32_t>(interaction));
        word(b.h, obj + 0xEC, static_cast<int32_t>(status | 0x1));
        b.run();
        EXPECT_EQ(call_args(b.interactions.calls()[0], 2), (std::vector<uint32_t>{obj, 0x80332A38}));
        ASSERT_EQ(b.sound_object.calls().size(), 1u);
        EXPECT_EQ(b.sound_object.calls()[0].a[0], 0x5029A081u);
        ASSERT_EQ(b.effect.calls().size(), 1u);
        EXPECT_EQ(call_args(b.effect.calls()[0], 4), (std::vector<uint32_t>{1, bits(1.0f), bits(2.0f), bits(3.0f)}));
        EXPECT_EQ(s32_at(b.h, obj + 0x14C), 3);
        // The squash is still the planted 0.1, so no landing was worked out; a first landing would
        // have left -0.17 and a y scale of 0.83. The scales and the physics call still run on this
        // path.
        EXPECT_EQ(b.h.rdram.f32(obj + 0x30), 1.1f);
        EXPECT_EQ(b.physics.calls()[0].a[0], 78u);
    }
}

// A landing adds 1 to the count and sets the squash rate to -40. Every frame on the ground then
// adds 15 - 2 x count to the rate and 0.01 x rate to the squash. First landing: -40 + 13 = -27,
// squash 0.1 - 0.27 = -0.17. Below the floor of -0.5 the state becomes 3; above 0.25 the vertical
// speed becomes -0.5 x rate, as in "on the ground", where rate 9 gives -4.5.
TEST(Group18_209, LandingsCountSquashAndSpringBack) {
    // landed is the word at +0x100, which is 1 while the object was already on the ground. It
    // keeps one contact from being counted as a landing on each frame.
    struct Case {
        std::string name;
        int32_t landed;
        float landings, squash, squash_vel;
        bool sound, sound_object;
        float landings_after, vel_after, squash_after;
        int32_t state;
        float vel_y;
    };
    // Gain 2, rate 0.01, floor -0.5, spring level 0.25, spring factor -0.5.
    const Case cases[] = {
        {"first landing", 0, 0.0f, 0.1f, 5.0f, true, false, 1.0f, -27.0f, 0.1f + 0.01f * -27.0f, 2, 7.0f},
        {"third landing", 0, 2.0f, 0.1f, 5.0f, false, true, 3.0f, -31.0f, 0.1f + 0.01f * -31.0f, 2, 7.0f},
        {"fourth landing", 0, 3.0f, 0.1f, 5.0f, false, true, 4.0f, -33.0f, 0.1f + 0.01f * -33.0f, 2, 7.0f},
        {"on the ground", 1, 1.0f, 0.3f, -4.0f, false, false, 1.0f, 9.0f, 0.3f + 0.01f * 9.0f, 2, -4.5f},
        {"squashed flat", 1, 1.0f, -0.45f, -20.0f, false, false, 1.0f, -7.0f, -0.45f + 0.01f * -7.0f, 3, 7.0f},
        {"at the floor", 1, 1.0f, -0.5f, -13.0f, false, false, 1.0f, 0.0f, -0.5f, 2, 7.0f},
        {"below the spring level", 1, 1.0f, 0.1f, -3.0f, false, false, 1.0f, 10.0f, 0.1f + 0.01f * 10.0f, 2, 7.0f},
        {"at the spring level", 1, 1.0f, 0.15f, -3.0f, false, false, 1.0f, 10.0f, 0.15f + 0.01f * 10.0f, 2, 7.0f}, // 0.25
    };
    for (const Case& c : cases) {
        Bounce b;
        word(b.h, obj + 0xEC, 0x2);
        word(b.h, obj + 0x100, c.landed);
        floats(b.h, obj + 0x104, {c.landings});
        floats(b.h, obj + 0xF8, {c.squash, c.squash_vel});
        word(b.h, obj + 0xC8, 0x1111);
        b.run();
        EXPECT_EQ(b.h.rdram.f32(obj + 0x104), c.landings_after) << c.name;
        EXPECT_EQ(b.h.rdram.f32(obj + 0xFC), c.vel_after) << c.name;
        EXPECT_EQ(b.h.rdram.f32(obj + 0xF8), c.squash_after) << c.name;
        EXPECT_EQ(s32_at(b.h, obj + 0x14C), c.state) << c.name;
        EXPECT_EQ(b.h.rdram.f32(obj + 0xB0), c.vel_y) << c.name;
        EXPECT_EQ(s32_at(b.h, obj + 0x100), 1);
        EXPECT_EQ(b.sound.calls().size(), c.sound ? 1u : 0u) << c.name;
        if (c.sound) {
            EXPECT_EQ(b.sound.calls()[0].a[0], 0x502E8081u);
        }
        EXPECT_EQ(b.sound_object.calls().size(), c.sound_object ? 1u : 0u) << c.name;
        // With status 0x2 set in each case, the landed word alone decides. Only a landing copies
        // the yaw from +0x160, sets the speed to 10 and calls the effect.
        const bool landing = c.landed == 0;
        EXPECT_EQ(b.effect.calls().size(), landing ? 1u : 0u) << c.name;
        EXPECT_EQ(s32_at(b.h, obj + 0xC8), landing ? 0x3210 : 0x1111) << c.name;
        EXPECT_EQ(b.h.rdram.f32(obj + 0xB8), landing ? 10.0f : 0.0f) << c.name;
        // The scales: y is 1 + squash; x and z shrink by it, four times as fast from the third landing.
        const float s = c.squash_after * (c.landings_after == 3.0f ? 4.0f : 1.0f);
        // Third landing: squash -0.21 gives y 0.79 and, with the factor 4, x and z 1.84. At a
        // count of 4 the factor is 1, so squash -0.23 gives y 0.77 and x and z 1.23.
        EXPECT_EQ(b.h.rdram.f32(obj + 0x30), c.squash_after + 1.0f) << c.name;
        EXPECT_EQ(b.h.rdram.f32(obj + 0x2C), 1.0f - s) << c.name;
        EXPECT_EQ(b.h.rdram.f32(obj + 0x34), 1.0f - s) << c.name;
    }
    // Squashed flat, the spring does not also push, even with its level below the floor.
    Bounce b;
    // The squash of -0.52 now lies above the spring level of -1, so the level alone would allow a
    // push of -0.5 x -7 = 3.5. The speed must stay 7.
    b.h.rdram.write_f32(0x80338B94, -1.0f);
    word(b.h, obj + 0xEC, 0x2);
    word(b.h, obj + 0x100, 1);
    floats(b.h, obj + 0x104, {1.0f});
    floats(b.h, obj + 0xF8, {-0.45f, -20.0f});
    b.run();
    EXPECT_EQ(s32_at(b.h, obj + 0x14C), 3);
    EXPECT_EQ(b.h.rdram.f32(obj + 0xB0), 7.0f);
}

TEST(Group18_209, InTheAirTheSquashRelaxes) {
    Bounce b;
    word(b.h, obj + 0xEC, 0x4);
    word(b.h, obj + 0x100, 1);
    b.run();
    ASSERT_EQ(b.relax.calls().size(), 1u);
    EXPECT_EQ(call_args(b.relax.calls()[0], 3), (std::vector<uint32_t>{obj + 0xF8, bits(0.0f), bits(0.008f)}));
    // Clearing the landed word in the air is what lets the next contact count as a new landing.
    EXPECT_EQ(s32_at(b.h, obj + 0x100), 0);
    EXPECT_EQ(b.h.rdram.f32(obj + 0xFC), 5.0f);
    // The scales follow the squash that the step toward 0 left.
    EXPECT_EQ(b.h.rdram.f32(obj + 0xF8), 0.1f - 0.008f);
    EXPECT_EQ(b.h.rdram.f32(obj + 0x30), (0.1f - 0.008f) + 1.0f);
    EXPECT_EQ(b.h.rdram.f32(obj + 0x2C), 1.0f - (0.1f - 0.008f));
}

TEST(Group18_209, SquashRateGainsFifteenLessTheCountedGainAsOneTerm) {
    // +0xFC += (15.0 - gain x landings): with these values (+0xFC + 15.0) - gain x landings gives 0xC05C3959.
    Bounce b;
    b.h.rdram.write_f32(0x80338B88, 2.721f);
    word(b.h, obj + 0xEC, 0x1);
    // Already landed, so the rate is not reset to -40 and the planted -15.72 enters the sum.
    word(b.h, obj + 0x100, 1);
    floats(b.h, obj + 0x104, {1.0f});
    floats(b.h, obj + 0xF8, {0.1f, -15.72f});
    b.run();
    // The two orders of adding differ in the last bit of the float, so the bit pattern is
    // compared.
    EXPECT_EQ(bits(b.h.rdram.f32(obj + 0xFC)), 0xC05C3958u);
    EXPECT_EQ(b.h.rdram.f32(obj + 0xF8), 0.1f + 0.01f * std::bit_cast<float>(0xC05C3958u));
}

// The object at +0x68 is freed by setting its word at +0xF4 to 0, here from 9. The burst runs
// first and the removal last, while the link is still there to be read.
TEST(Group18_209, BurstReleasesTheLinkedObjectAndRemovesO) {
    Fake<fn::func_803062A8> burst;
    Fake<fn::func_802A0568> remove;
    Harness h;
    plant_objects(h);
    word(h, obj + 0x68, static_cast<int32_t>(third));
    word(h, third + 0xF4, 9);
    call_log().clear();
    h.call(func_8030668C, {{third + 0xF4, 4}});
    EXPECT_EQ(call_args(burst.calls()[0], 3), (std::vector<uint32_t>{25, 60, 10}));
    EXPECT_EQ(s32_at(h, third + 0xF4), 0);
    EXPECT_EQ(remove.calls()[0].a[0], obj);
    EXPECT_EQ(callee_order(), (std::vector<uint32_t>{callee_id(fn::func_803062A8), callee_id(fn::func_802A0568)}));
}

// The burst makes other_obj current, so the link must be read after it: peer is released, not
// third, and other_obj is removed.
TEST(Group18_209, HandlersReReadTheCurrentObjectAfterEachCall) {
    Fake<fn::func_803062A8> burst{[](uint8_t* r, velkor_context*) { sw(r, current_pointer, other_obj); }};
    Fake<fn::func_802A0568> remove;
    Harness h;
    plant_objects(h);
    word(h, obj + 0x68, static_cast<int32_t>(third));
    word(h, other_obj + 0x68, static_cast<int32_t>(peer));
    word(h, peer + 0xF4, 9);
    h.call(func_8030668C, {{current_pointer, 4}, {peer + 0xF4, 4}});
    EXPECT_EQ(s32_at(h, peer + 0xF4), 0);
    EXPECT_EQ(remove.calls()[0].a[0], other_obj);
}
