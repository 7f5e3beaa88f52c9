// Object behaviour routines 0x802E3FAC-0x802EDACC.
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

// Each test here plants an object in a fresh Harness memory, runs one routine through h.call, and
// compares the object's fields and the recorded calls with exact expected values. The routine's
// callees are replaced by Fake objects that log their arguments and can supply a return value or a
// side effect. Fakes last for their enclosing scope, so each block or loop pass starts with new
// ones, set up before the call. Fields are addressed as offsets from obj, and peer is the second
// object that some routines read or pass on.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
constexpr uint32_t out = 0x80206000;

} // namespace

// Reflects (x, z) across the line perpendicular to (a, b). Dividing by a² + b² means (a, b) need
// not have unit length: (3, 4) with (0, 2) gives (3, -4), the same as (0, 1) would.
TEST(Group18_124, HorizontalReflection) {
    struct Case {
        float x, z, a, b;
    };
    // The products left to right: for (4.6, 4.5, -0.9, -0.8) z' is 0xC0814D55 (a · b first: 0xC0814D54);
    // at x or z = 3e38 the doubled coordinate overflows first and z' or x' is -inf (x · a or z · a
    // first: -3e38).
    for (const Case& c : {Case{3.0f, 4.0f, 1.0f, 0.0f}, Case{3.0f, 4.0f, 0.0f, 2.0f}, Case{1.0f, 0.0f, 0.6f, 0.8f}, Case{0.1f, 0.7f, 0.3f, 0.9f},
                          Case{4.6f, 4.5f, -0.9f, -0.8f}, Case{3e38f, 0.0f, 0.5f, 0.5f}, Case{0.0f, 3e38f, 0.5f, 0.5f}}) {
        Harness h;
        // x and z travel in float registers, so the first two integer words are placeholders. a
        // follows as raw bits in the third, while b and the two result addresses go on the stack.
        // The expected results do not depend on the fourth word.
        h.float_args(c.x, c.z).args({0, 0, bits(c.a), 0x12345678}).stack_args({bits(c.b), out, out + 4});
        h.call(func_802E3FAC, {{out, 8}});
        const float n = c.a * c.a + c.b * c.b;
        // The comparison is exact, so the expected expression must keep this order of
        // multiplication and of adding before dividing. Regrouping it changes the last bit or
        // where an overflow happens. Equal infinities still compare equal.
        EXPECT_EQ(h.rdram.f32(out), ((c.b * c.b - c.a * c.a) * c.x - 2.0f * c.z * c.a * c.b) / n);
        EXPECT_EQ(h.rdram.f32(out + 4), ((c.a * c.a - c.b * c.b) * c.z - 2.0f * c.x * c.a * c.b) / n);
    }
    Harness h;
    // Literal answers check the result independently of the formula above: with (1, 0), x changes
    // sign and z stays.
    h.float_args(3.0f, 4.0f).args({0, 0, bits(1.0f), 0}).stack_args({bits(0.0f), out, out + 4}).call(func_802E3FAC, {{out, 8}});
    EXPECT_EQ(h.rdram.f32(out), -3.0f);
    EXPECT_EQ(h.rdram.f32(out + 4), 4.0f);
}

TEST(Group18_124, SetUpsAndSmallSteps) {
    {
        Fake<fn::func_802A34A4> interaction;
        Harness h;
        plant_objects(h);
        // The constant is planted in memory so that finding 0.625 at 0x170 shows the routine
        // loaded it from this address.
        h.rdram.write_f32(0x80338490, 0.625f);
        h.call(func_802E62A4, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), 3.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x170), 0.625f);
        EXPECT_EQ(h.rdram.f32(obj + 0x174), 1.5f);
        EXPECT_EQ(interaction.calls()[0].a[0], obj);
        EXPECT_EQ(interaction.calls()[0].a[1], 0x80332634u);
    }
    // Bit 0 of the step's result decides the change of state. 0xFFFE is nonzero but has that bit
    // clear, so state 1 must remain; 0x0001 moves it to 3.
    for (uint32_t v : {0x0001u, 0xFFFEu}) {
        Fake<fn::func_802E4E90> move(returns(v));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 1);
        h.call(func_802E6E84, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), v & 1 ? 3 : 1);
    }
    {
        Fake<fn::func_802E7BB0> step;
        Fake<fn::func_802E7324> blink;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x134, 0x8000);
        h.call(func_802E7C4C, {whole_obj});
        // The order matters as well as the presence of both calls: the step must run before the
        // blink.
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_802E7BB0, fn::func_802E7324}));
        EXPECT_EQ(blink.calls()[0].a[0], obj + 0xF4);
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
    }
    {
        Fake<fn::func_8029F620> bit;
        Fake<fn::func_802A0474> reset;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x124, 3);
        floats(h, obj + 0xB0, {4.0f, 0.0f, 5.0f});
        h.call(func_802EA6F8, {whole_obj});
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_8029F620, fn::func_802A0474}));
        EXPECT_EQ(h.rdram.word(obj + 0x124), 0u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
    }
    {
        Fake<fn::func_8029F820> launch;
        Fake<fn::func_8029F620> bit;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x124, 3);
        word(h, obj + 0x8C, 0x0F);
        h.call(func_802EA75C, {whole_obj});
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_8029F820, fn::func_8029F620}));
        EXPECT_EQ(h.rdram.word(obj + 0x124), 0u);
        // Bit 0x08 alone is cleared: 0x0F becomes 0x07, and the lower three bits must survive.
        EXPECT_EQ(h.rdram.word(obj + 0x8C), 0x07u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 40.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 20.0f);
    }
    {
        // The fake leaves its result in float register 0, where the routine expects a returned
        // float. A value just below 1 must yield 99 at 0x154, not 100.
        Fake<fn::func_80383CB4> random([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.999f); });
        Harness h;
        plant_objects(h);
        word(h, obj + 0xC8, 0xC000);
        h.call(func_802EDACC, {whole_obj});
        // The heading is kept as a full word. 0xC000 plus a quarter turn of 0x4000 gives 0x10000,
        // where wrapping to 16 bits would give 0.
        EXPECT_EQ(s32_at(h, obj + 0xC8), 0x10000);
        EXPECT_EQ(s32_at(h, obj + 0x154), 99);
    }
}

// Frames 5 and 16 play the sound and frame 6 does not. Turning needs a distance below 1000, so 999
// turns and exactly 1000 does not. State 2 is reached with touch 0x8000 at 999, while 0x8001 at
// 1000 stays in state 1.
TEST(Group18_124, Watcher) {
    struct Case {
        int16_t frame;
        float distance;
        uint32_t touch;
        bool sound, turns;
        int32_t state;
    };
    for (const Case& c : {Case{5, 999.0f, 0x8000, true, true, 2}, Case{16, 1000.0f, 0x8001, true, false, 1}, Case{6, 10.0f, 0, false, true, 1}}) {
        // func_802E4E90's contract: a movement step that moves the object (and here the frame).
        Fake<fn::func_802E4E90> move([](uint8_t* rdram, velkor_context* ctx) {
            // Overwriting the frame during the step exposes a late read: a routine that tested the
            // frame afterwards would see 99 and miss the sound on 5 or 16.
            sh(rdram, obj + 0x40, 99);
            // Each coordinate shifts by 10, so a position saved after the step would read 11, 12,
            // 13 instead of 1, 2, 3.
            for (uint32_t i = 0; i < 3; ++i) swc1(rdram, obj + 0xA0 + 4 * i, lwc1(rdram, obj + 0xA0 + 4 * i) + 10.0f);
            set_gpr(ctx, reg::v0, 0);
        });
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029E530> turn(returns(0x1234));
        Harness h;
        plant_objects(h);
        half(h, obj + 0x40, c.frame);
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        h.rdram.write_f32(obj + 0x15C, c.distance);
        word(h, obj + 0x134, static_cast<int32_t>(c.touch));
        word(h, obj + 0xC8, 0x100);
        word(h, obj + 0x160, 0x4000);
        word(h, obj + 0x14C, 1);
        h.call(func_802E770C, {whole_obj});
        // The position at the start of the frame is kept; the step moved the object.
        EXPECT_EQ(h.rdram.f32(obj + 0x108), 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x10C), 2.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x110), 3.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 11.0f);
        ASSERT_EQ(move.calls().size(), 1u);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50270081u);
        }
        ASSERT_EQ(turn.calls().size(), c.turns ? 1u : 0u);
        if (c.turns) {
            // The fourth word is compared with itself, which leaves it unconstrained. The check
            // covers the current heading, the target heading and the step of 320.
            EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{0x100, 0x4000, 320, turn.calls()[0].a[3]}));
        }
        // The turn callee's return value becomes the new heading; without a turn the old one
        // stays.
        EXPECT_EQ(s32_at(h, obj + 0xC8), c.turns ? 0x1234 : 0x100);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
    }
}

// The object circles the centre at 0x164 with the radius at 0xF4, and its height swings by up to
// 30 around the centre's. Here x = 100 + 37.5, z = 300 - 25 and y = 200 + 7.5.
TEST(Group18_124, CirclingBobber) {
    Fake<fn::func_802E844C> touch;
    Fake<fn::func_802CA190> sound;
    Harness h;
    plant_objects(h);
    floats(h, obj + 0x164, {100.0f, 200.0f, 300.0f});
    h.rdram.write_f32(obj + 0xF4, 50.0f);
    word(h, obj + 0xC8, 0x12000);
    word(h, obj + 0xF8, 3);
    // The table is indexed by the low 16 bits of the heading, so 0x12000 looks up 0x2000. The
    // position uses the heading from before this frame's increase.
    sine_at(h, 0x2000, 0.75f, -0.5f);
    // The bobbing angle is the counter times 0x8B0, here 0x1A10 for the counter's old value of 3.
    // The height takes the second planted value, 0.25.
    sine_at(h, (3 * 0x8B0) & 0xFFFF, 0.0f, 0.25f);
    h.call(func_802E8D98, {whole_obj});
    EXPECT_EQ(h.rdram.f32(obj + 0xA0), 100.0f + 0.75f * 50.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA8), 300.0f + -0.5f * 50.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 200.0f + 30.0f * 0.25f);
    EXPECT_EQ(s32_at(h, obj + 0xC8), 0x12400);
    // The facing at 0xD4 is the already advanced heading plus 0x4000, a quarter turn, so the
    // object faces along the circle. Neither word is wrapped to 16 bits.
    EXPECT_EQ(s32_at(h, obj + 0xD4), 0x16400);
    EXPECT_EQ(touch.calls().size(), 1u);
    EXPECT_EQ(s32_at(h, obj + 0xF8), 4);
    EXPECT_EQ(sound.calls()[0].a[0], 0x60034001u);
}

TEST(Group18_124, WakesNearTheOther) {
    for (uint32_t near : {0u, 1u}) {
        Fake<fn::func_802E5208> in_range(returns(near));
        Fake<fn::func_8029F464> anim;
        Harness h;
        plant_objects(h);
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        half(h, peer + 0x1C, -0x4000);
        word(h, obj + 0x14C, 0);
        word(h, obj + 0xC8, 7);
        h.call(func_802E9470, {whole_obj});
        // The position is split by the calling convention: x and y in float registers, z as raw
        // bits in the third integer register, then the radius of 1000.
        EXPECT_EQ(in_range.calls()[0].f12, 1.0f);
        EXPECT_EQ(in_range.calls()[0].f14, 2.0f);
        EXPECT_EQ(in_range.calls()[0].a[2], bits(3.0f));
        EXPECT_EQ(in_range.calls()[0].a[3], 1000u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), near ? 1 : 0);
        // The peer's halfword is sign-extended when copied to the word, so it must read -0x4000,
        // not 0xC000. Out of range, the old heading of 7 is untouched.
        EXPECT_EQ(s32_at(h, obj + 0xC8), near ? -0x4000 : 7);
        EXPECT_EQ(anim.calls().size(), near);
    }
}

TEST(Group18_124, TouchedAndBounces) {
    struct Touch {
        uint32_t bits;
        int32_t variant;
        // The variant selects the sound. Zero marks a case where neither a sound nor a change of
        // state may happen.
        uint32_t sound;
    };
    for (const Touch& t : {Touch{0x18000, 1, 0x90570081}, Touch{0x8000, 0, 0x901C0081}, Touch{0x10000, 0, 0},
                           Touch{0x8001, 0, 0x901C0081}, // only 0x8000 is cleared
                           Touch{0x0001, 0, 0}}) {       // and only 0x8000 counts as a touch
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029F464> anim;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x134, static_cast<int32_t>(t.bits));
        word(h, obj + 0x144, t.variant);
        word(h, obj + 0x8C, 0x09);
        word(h, obj + 0xC8, 0x321);
        word(h, obj + 0x14C, 1);
        h.call(func_802EB1C0, {whole_obj});
        ASSERT_EQ(sound.calls().size(), t.sound ? 1u : 0u);
        if (t.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], t.sound);
            // Other bits must outlive the touch: 0x18000 becomes 0x10000, and 0x8001 becomes 1.
            EXPECT_EQ(h.rdram.word(obj + 0x134), t.bits & ~0x8000u);
            EXPECT_EQ(s32_at(h, obj + 0x14C), 2);
            EXPECT_EQ(h.rdram.word(obj + 0x8C), 0x01u);
            EXPECT_EQ(anim.calls()[0].a[0], 3u);
            // The heading at the moment of the touch is saved at 0x108.
            EXPECT_EQ(s32_at(h, obj + 0x108), 0x321);
        } else {
            EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
        }
    }
    struct Bounce {
        float speed, vy;
        int32_t count;
        bool bounces;
        int32_t count_after, state;
    };
    // A bounce needs a speed below 10 and a vertical speed strictly between -1 and 1, so 10.0 and
    // -1.0 both fail exactly on the limit. A count of 3 goes on to 4, while 17 restarts at 0 and
    // moves to state 1, which also starts an animation.
    for (const Bounce& b : {Bounce{9.5f, 0.9f, 3, true, 4, 0}, Bounce{10.0f, 0.0f, 3, false, 3, 0}, Bounce{5.0f, -1.0f, 3, false, 3, 0},
                            Bounce{5.0f, -0.99f, 17, true, 0, 1}}) {
        Fake<fn::func_8029E714> turn;
        Fake<fn::func_8029F464> anim;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xB8, b.speed);
        h.rdram.write_f32(obj + 0xB0, b.vy);
        word(h, obj + 0x104, b.count);
        word(h, obj + 0xD4, 0x2222);
        half(h, obj + 0x40, 9);
        h.call(func_802EB3F0, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x104), b.count_after);
        EXPECT_EQ(s32_at(h, obj + 0x14C), b.state);
        ASSERT_EQ(turn.calls().size(), b.bounces ? 1u : 0u);
        if (b.bounces) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 1.0f);
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x2222);
            EXPECT_EQ(h.rdram.word(obj + 0x8C) & 0x08, 0x08u);
            EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{obj, peer, 16, 1280}));
            // A bounce leaves the frame at 9; without one the frame is reset to 0.
            EXPECT_EQ(s16_at(h, obj + 0x40), 9);
        } else {
            EXPECT_EQ(s16_at(h, obj + 0x40), 0);
        }
        EXPECT_EQ(anim.calls().size(), b.state == 1 ? 1u : 0u);
    }
}

TEST(Group18_124, PickUpAndBurst) {
    struct Case {
        uint32_t picked, bits;
        std::vector<uint32_t> models;
    };
    // Pick-up and burst are independent, and when both happen model 205 is spawned before 103. The
    // pick-up result must equal 1: a result of 2 is nonzero yet spawns nothing.
    for (const Case& c : {Case{1, 0x8000, {205}}, Case{0, 0x200000, {103}}, Case{1, 0x208000, {205, 103}}, Case{2, 0x8000, {}}}) {
        Fake<fn::func_802A1424> pick(returns(c.picked));
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_802CA144> sound;
        Fake<fn::func_8027F9F0> effect;
        Fake<fn::func_802E5360> range;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x134, static_cast<int32_t>(c.bits));
        half(h, obj + 0x74, 1);
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        h.call(func_802ECC14, {whole_obj});
        ASSERT_EQ(pick.calls().size(), 1u); // picked up: this object by the reference object
        EXPECT_EQ(pick.calls()[0].a[0], obj);
        EXPECT_EQ(pick.calls()[0].a[1], peer);
        ASSERT_EQ(spawn.calls().size(), c.models.size());
        for (size_t i = 0; i < c.models.size(); ++i) {
            EXPECT_EQ(spawn.calls()[i].a[1], c.models[i]);
            EXPECT_EQ(spawn.calls()[i].a[2], c.models[i] == 205 ? 0x13003510u : 0x1300381Cu);
        }
        // Either event clears the halfword at 0x74; it keeps its 1 when nothing was spawned.
        EXPECT_EQ(s16_at(h, obj + 0x74), c.models.empty() ? 1 : 0);
        // Bit 0x8000 is consumed by a successful pick-up alone. The burst bit 0x200000 stays set
        // even after the burst has run.
        EXPECT_EQ(h.rdram.word(obj + 0x134), c.picked == 1 ? (c.bits & ~0x8000u) : c.bits);
        if (c.bits & 0x200000) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x312F0081u);
            EXPECT_EQ(effect.calls()[0].a, (std::array<uint32_t, 4>{3, bits(1.0f), bits(2.0f), bits(3.0f)}));
        }
        // The range call is expected in all cases, including those where the object was just
        // picked up or burst.
        EXPECT_EQ(range.calls()[0].a[0], obj);
        EXPECT_EQ(range.calls()[0].a[1], 7000u);
    }
}

// States run 0, 1, 2, 3 and back to 1. State 0 needs a timer above 100, while 1, 2 and 3 leave at
// exactly 15, 60 and 90. Leaving 1 or 2 plays the sound. Leaving 2 or 3 turns the heading by half
// a circle, 0x9000 to 0x1000. State 4 changes none of the checked fields.
TEST(Group18_124, Shuttle) {
    struct Case {
        int32_t state, timer;
        float x;
        int32_t state_after;
        float x_after, speed_after;
        int32_t heading_after;
        bool sound;
    };
    // limits: state 1 above 100 -> 90; state 2 above 200 -> 190; state 3 below -100 -> -90
    const Case cases[] = {
        {0, 100, 0.0f, 0, 0.0f, 7.0f, 0x9000, false},   {0, 101, 0.0f, 1, 0.0f, 30.0f, 0x9000, false},
        {1, 14, 100.5f, 1, 90.0f, 0.0f, 0x9000, false}, {1, 15, 100.0f, 2, 100.0f, 40.0f, 0x9000, true},
        {2, 60, 200.5f, 3, 190.0f, 10.0f, 0x1000, true}, {2, 59, 150.0f, 2, 150.0f, 7.0f, 0x9000, false},
        {3, 90, -100.5f, 1, -90.0f, 25.0f, 0x1000, false}, {3, 89, -100.0f, 3, -100.0f, 7.0f, 0x9000, false},
        {4, 0, 0.0f, 4, 0.0f, 7.0f, 0x9000, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, c.state);
        word(h, obj + 0x154, c.timer);
        h.rdram.write_f32(obj + 0xA0, c.x);
        // Starting from 7 makes an untouched speed recognisable, since no transition or clamp sets
        // that value.
        h.rdram.write_f32(obj + 0xB8, 7.0f);
        word(h, obj + 0xC8, 0x9000);
        // The table holds pairs of limit and replacement position for states 1, 2 and 3, in that
        // order.
        h.rdram.plant_table<float>(0x8033860C, {100.0f, 90.0f, 200.0f, 190.0f, -100.0f, -90.0f});
        h.call(func_802ED7FC, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state_after) << c.state << " " << c.timer;
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.x_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed_after) << c.state << " " << c.timer;
        EXPECT_EQ(s32_at(h, obj + 0xC8), c.heading_after);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50130081u);
        }
    }
}
