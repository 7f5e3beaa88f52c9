// Object routines 0x802E233C-0x802EF3F4.
#include "../sub18/object_fixture.h"
#include "game_test_kit.h"
#include "../sub18/callee_fakes.h"

#include <cstring>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Covers the object's fields as one range, for routines that write many of them.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

} // namespace

// Follows a placement record into the creation call: the first halfword selects the model, the
// next three become the position and the fifth is kept in the new object.
TEST(Group17_165, CreatesThePlacedObject) {
    constexpr uint32_t record = 0x80205000;
    // The two behaviours differ in one creation argument: 0x1300091C passes 116, the other passes
    // 0.
    for (uint32_t behaviour : {0x1300091Cu, 0x1300091Du}) {
        Fake<fn::func_802E20A0> model(returns(0xFFFF8123));
        Fake<fn::func_8029E9AC> create(returns(third));
        Harness h;
        // The fields are signed halfwords. They have to be widened with their sign, so -1 arrives
        // on the stack as 0xFFFFFFFF and -4000 is stored as a full word.
        h.rdram.plant_table<int16_t>(record, {-300, -1, 2, -3, -4000});
        // A nonzero value is planted so that the expected 0 proves a write.
        word(h, third + 0x188, 77);
        h.args({behaviour, record}).call(func_802E233C, {{third + 0x188, 4}, {third + 0x1A8, 4}});
        ASSERT_EQ(model.calls().size(), 1u);
        EXPECT_EQ(model.calls()[0].a[0], static_cast<uint32_t>(-300));
        ASSERT_EQ(create.calls().size(), 1u);
        const Call& c = create.calls()[0];
        EXPECT_EQ(c.a, (std::array<uint32_t, 4>{0x80360E88, behaviour == 0x1300091C ? 116u : 0u, 0xFFFF8123, behaviour}));
        EXPECT_EQ(c.stack_words<6>(), (std::array<uint32_t, 6>{0xFFFFFFFF, 2, 0xFFFFFFFD, 0, 0, 0}));
        EXPECT_EQ(s32_at(h, third + 0x1A8), -4000);
        EXPECT_EQ(h.rdram.word(third + 0x188), 0u);
    }
}

TEST(Group17_165, LookAtMatrix) {
    struct Case {
        uint8_t enabled;
        uint16_t flags;
        uint32_t block;
        bool alloc, built;
    };
    // A matrix is built when the enable byte is set, flag 0x0004 is clear and the allocation
    // succeeds. 0xFFFB has each flag but 0x0004, so no other flag may block it. In the last row
    // the allocation returns 0, and the object must keep its old pointer.
    for (const Case& c : {Case{1, 0xFFFB, 0x80206000, true, true}, Case{0, 0, 0x80206000, false, false}, Case{1, 0x0004, 0x80206000, false, false},
                          Case{1, 0, 0, true, false}}) {
        Fake<fn::func_80278F2C> alloc(returns(c.block));
        Fake<fn::func_80379918> look([](uint8_t* rdram, velkor_context* ctx) {
            // The vectors are passed by address, so their contents are checked while the call is
            // running. The position's y is 20 + 7 = 27: the offset at +0xDC is added to the height
            // alone.
            const uint32_t up = gpr(ctx, reg::a1), p = gpr(ctx, reg::a2);
            EXPECT_EQ(lwc1(rdram, up), 0.5f);
            EXPECT_EQ(lwc1(rdram, up + 4), -0.25f);
            EXPECT_EQ(lwc1(rdram, up + 8), 0.125f);
            EXPECT_EQ(lwc1(rdram, p), 10.0f);
            EXPECT_EQ(lwc1(rdram, p + 4), 27.0f);
            EXPECT_EQ(lwc1(rdram, p + 8), 30.0f);
        });
        Harness h;
        h.rdram.write(0x80332610, {c.enabled});
        half(h, third + 2, c.flags);
        floats(h, third + 0xA0, {10.0f, 20.0f, 30.0f});
        h.rdram.write_f32(third + 0xDC, 7.0f);
        // The yaw is the low halfword of this word. The 0x1234 above it must not reach the matrix
        // routine.
        word(h, third + 0xD4, 0x1234C000);
        word(h, third + 0x50, 0x99);
        h.args({third, bits(0.5f), bits(-0.25f), bits(0.125f)}).call(func_802E42E0, {{third + 0x50, 4}});
        ASSERT_EQ(alloc.calls().size(), c.alloc ? 1u : 0u);
        if (c.alloc) {
            EXPECT_EQ(alloc.calls()[0].a[0], 64u);
        }
        ASSERT_EQ(look.calls().size(), c.built ? 1u : 0u);
        if (c.built) {
            EXPECT_EQ(look.calls()[0].a[0], c.block);
            EXPECT_EQ(look.calls()[0].a[3], 0xFFFFC000u); // the yaw halfword widened signed
        }
        EXPECT_EQ(h.rdram.word(third + 0x50), c.built ? c.block : 0x99u);
    }
}

// The touch routine reports through bit 0x8000 of the word at +0x134. When it is set, the object
// enters state 4 and the word is cleared; 0x7FFF shows that the other bits neither change the
// state nor get cleared.
TEST(Group17_165, TouchCheck) {
    for (uint32_t bits134 : {0x8000u, 0x7FFFu}) {
        Fake<fn::func_802A34A4> check;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x134, static_cast<int32_t>(bits134));
        word(h, obj + 0x14C, 2);
        h.call(func_802E844C, {whole_obj});
        ASSERT_EQ(check.calls().size(), 1u);
        EXPECT_EQ(check.calls()[0].a[0], obj);
        EXPECT_EQ(check.calls()[0].a[1], 0x80332664u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), bits134 == 0x8000 ? 4 : 2);
        EXPECT_EQ(h.rdram.word(obj + 0x134), bits134 == 0x8000 ? 0u : bits134);
    }
}

TEST(Group17_165, AppearsAndGrows) {
    struct Case {
        int32_t t;
        bool grows;
        int32_t flag;
        int32_t state;
    };
    // Frames 0 to 29 grow, frames 30 to 90 only hold with the flag at 1, and frame 91 moves to
    // state 2. Each limit is tested on both sides.
    for (const Case& c : {Case{0, true, 0, 1}, Case{29, true, 0, 1}, Case{30, false, 1, 1}, Case{90, false, 1, 1}, Case{91, false, 1, 2}}) {
        Fake<fn::func_8037A9A8> angle(returns(0x3000));
        Fake<fn::func_8029E530> turn(returns(0x2000));
        Fake<fn::func_8029F430> scale;
        Harness h;
        plant_objects(h);
        // The target lies at x 11 and z 22, so the differences are 10 and 20. The angle routine
        // must get the z difference first, in f12.
        floats(h, obj + 0xA0, {1.0f, 0.0f, 2.0f});
        h.rdram.write_f32(0x8033C6BC, 11.0f);
        h.rdram.write_f32(0x8033C6C4, 22.0f);
        // The two growth factors are doubles that the routine reads from memory, so the test has
        // to supply them.
        h.rdram.write_f64(0x80338508, 0.9);
        h.rdram.write_f64(0x80338510, 0.1);
        word(h, obj + 0xC8, 0x1000);
        word(h, obj + 0x154, c.t);
        word(h, obj + 0x14C, 1);
        // A running counter is planted to show that entering state 2 starts it again from 0.
        word(h, obj + 0xF8, 5);
        h.call(func_802E84CC, {whole_obj});
        ASSERT_EQ(angle.calls().size(), 1u);
        EXPECT_EQ(angle.calls()[0].f12, 20.0f);
        EXPECT_EQ(angle.calls()[0].f14, 10.0f);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], 0x1000u);
        EXPECT_EQ(turn.calls()[0].a[1], 0x3000u);
        EXPECT_EQ(turn.calls()[0].a[2], 4096u);
        EXPECT_EQ(s32_at(h, obj + 0xC8), 0x2000);
        EXPECT_EQ(s32_at(h, obj + 0xF0), c.flag);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        if (c.grows) {
            ASSERT_EQ(scale.calls().size(), 1u);
            // The sum is formed in double precision and narrowed once at the end. Frame 0 gives
            // 0.1 and frame 29 about 0.97; rounding earlier could change the last bit and fail
            // this exact comparison.
            EXPECT_EQ(scale.calls()[0].f12, static_cast<float>(0.1 + 0.9 * (c.t / 30.0)));
        } else if (c.state == 2) {
            ASSERT_EQ(scale.calls().size(), 1u);
            // The full scale of 1 is set on the frame that leaves the state, not during the hold.
            EXPECT_EQ(scale.calls()[0].f12, 1.0f);
            EXPECT_EQ(s32_at(h, obj + 0xF8), 0);
        } else {
            EXPECT_TRUE(scale.calls().empty());
        }
    }
}

// Covers the two flight modes around another object. Mode 0 turns toward it at speed 10 and raises
// the height; mode 1 flies straight at speed 15 and lowers it.
TEST(Group17_165, ClimbAndCruise) {
    struct Case {
        int32_t heading, mode, t;
        float height, other_y;
        uint32_t near_home;
        int32_t mode_after;
        float speed, height_after;
        int32_t state;
        bool turned;
    };
    // toward other: 0x2000
    const Case cases[] = {
        {0x2000 + 0x400, 0, 5, 300.0f, 100.0f, 1, 0, 10.0f, 310.0f, 2, true},   // exactly 0x400 away: no climb
        {0x2000 - 0x400, 0, 5, 360.0f, 100.0f, 1, 0, 10.0f, 360.0f, 2, true},   // above other + 250: stays
        {0x2000 + 0x3FF, 0, 5, 300.0f, 100.0f, 1, 1, 15.0f, 290.0f, 2, false},  // climb mode, timer restarts
        {0, 1, 31, 255.0f, 100.0f, 1, 0, 15.0f, 245.0f, 2, false},             // ends after frame 30
        {0, 1, 30, 245.0f, 100.0f, 0, 1, 15.0f, 250.0f, 3, false},             // at other + 150 it holds; far from home
        {0, 1, 30, 250.0f, 100.0f, 1, 1, 15.0f, 250.0f, 2, false},             // exactly at other + 150: held there
    };
    for (const Case& c : cases) {
        Fake<fn::func_8029E714> turn;
        Fake<fn::func_802E844C> touch;
        Fake<fn::func_802E5208> near(returns(c.near_home));
        Harness h;
        plant_objects(h);
        word(h, obj + 0xC8, c.heading);
        word(h, obj + 0x160, 0x2000);
        word(h, obj + 0xF4, c.mode);
        word(h, obj + 0x154, c.t);
        word(h, obj + 0xF8, 4); // sway angle 4096: sine planted 0.5
        word(h, obj + 0x14C, 2);
        h.rdram.write_f32(obj + 0xFC, c.height);
        h.rdram.write_f32(peer + 0x24, c.other_y);
        floats(h, obj + 0x164, {1.0f, 2.0f, 3.0f});
        // The counter 4 times 1024 gives the angle 4096. Its sine of 0.5 adds a sway of 10 to the
        // drawn height, while the stored height stays free of it.
        sine_at(h, 4096, 0.5f, 0.0f);
        h.call(func_802E8618, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0xF4), c.mode_after) << c.heading;
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(h.rdram.f32(obj + 0xFC), c.height_after) << c.heading;
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.height_after + 0.5f * 20.0f);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        ASSERT_EQ(turn.calls().size(), c.turned ? 1u : 0u);
        if (c.turned) {
            EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{obj, peer, 16, 1024}));
        }
        EXPECT_EQ(touch.calls().size(), 1u);
        ASSERT_EQ(near.calls().size(), 1u);
        EXPECT_EQ(near.calls()[0].f12, 1.0f);
        EXPECT_EQ(near.calls()[0].f14, 2.0f);
        EXPECT_EQ(near.calls()[0].a[2], bits(3.0f));
        // The distance test is made around the home position at +0x164, not the current one. A 0
        // from it sends the object to state 3.
        EXPECT_EQ(near.calls()[0].a[3], 1500u);
        if (c.mode == 0 && c.mode_after == 1) {
            EXPECT_EQ(s32_at(h, obj + 0x154), 0);
        }
    }
}

// Frame 150 still flies at speed 15. Frame 151 stops the object, puts it back home and returns to
// state 0.
TEST(Group17_165, FliesOffThenResets) {
    for (int32_t t : {150, 151}) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, t);
        word(h, obj + 0x14C, 3);
        word(h, obj + 0xF0, 1);
        half(h, obj + 2, 0x0001);
        floats(h, obj + 0xA0, {9.0f, 9.0f, 9.0f});
        floats(h, obj + 0x164, {1.0f, 2.0f, 3.0f});
        h.call(func_802E885C, {whole_obj});
        const bool reset = t == 151;
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), reset ? 0.0f : 15.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), reset ? 1.0f : 9.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), reset ? 2.0f : 9.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), reset ? 3.0f : 9.0f);
        // The hide flag 0x10 is added to the flags already there: 0x01 becomes 0x11.
        EXPECT_EQ(h.rdram.half(obj + 2), reset ? 0x11u : 0x01u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), reset ? 0 : 3);
        EXPECT_EQ(s32_at(h, obj + 0xF0), reset ? 0 : 1);
        if (reset) {
            // The base height is restored along with the position. If it kept the old value, the
            // next flight would start at the wrong height.
            EXPECT_EQ(h.rdram.f32(obj + 0xFC), 2.0f);
        }
    }
}

TEST(Group17_165, TouchedStopsForNinetyFrames) {
    struct Case {
        int32_t t, flag, state;
        bool shown;
    };
    // The planted 7 is a marker: it survives frame 30, is cleared from frame 31, and becomes 1 on
    // frame 91 when the object returns to state 2.
    for (const Case& c : {Case{30, 7, 4, false}, Case{31, 0, 4, false}, Case{90, 0, 4, false}, Case{91, 1, 2, true}}) {
        Fake<fn::func_802A05B4> hide;
        Fake<fn::func_802A05D4> show;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, c.t);
        word(h, obj + 0x14C, 4);
        word(h, obj + 0xF0, 7);
        half(h, obj + 0x40, -1);
        h.rdram.write_f32(obj + 0xB8, 5.0f);
        h.call(func_802E8920, {whole_obj});
        EXPECT_EQ(s16_at(h, obj + 0x40), 1);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        // The hide call is made on each of these frames, including frame 91, where the show call
        // is made as well.
        EXPECT_EQ(hide.calls().size(), 1u);
        EXPECT_EQ(s32_at(h, obj + 0xF0), c.flag);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(show.calls().size(), c.shown ? 1u : 0u);
    }
}

// Checks the pitch and heading toward the other object and the bobbing height, then repeats the
// call with values that are sensitive to the order of float additions.
TEST(Group17_165, DiveTowardTheOther) {
    Fake<fn::func_80323A50> sqrt_fake(root);
    Fake<fn::func_8037A9A8> angle(returns(0xFFFFF000));
    Fake<fn::func_8029E714> turn;
    Fake<fn::func_8029E530> step(returns(0xFFFFF800));
    Fake<fn::func_802E844C> touch;
    Harness h;
    plant_objects(h);
    floats(h, obj + 0xA0, {0.0f, 100.0f, 0.0f});
    // The horizontal offsets 3 and 4 give a squared distance of 25 and a distance of 5, so the
    // height difference must not be part of the root.
    floats(h, peer + 0x20, {3.0f, 0.0f, 4.0f});
    h.rdram.write_f32(obj + 0x168, 50.0f);
    word(h, obj + 0xD0, 0x100);
    word(h, obj + 0xF8, 2);
    // The counter 2 times 1112 selects the table angle. The cosine is used here, so 0.75 gives a
    // height of 50 + 15 = 65 from the home height.
    sine_at(h, 2 * 1112, 0.0f, 0.75f);
    h.call(func_802E8C18, {whole_obj});
    ASSERT_EQ(sqrt_fake.calls().size(), 1u);
    EXPECT_EQ(sqrt_fake.calls()[0].f12, 25.0f);
    ASSERT_EQ(angle.calls().size(), 1u);
    EXPECT_EQ(angle.calls()[0].f12, 5.0f);
    EXPECT_EQ(angle.calls()[0].f14, -20.0f); // -(0 + 120 - 100)
    ASSERT_EQ(turn.calls().size(), 1u);
    EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{obj, peer, 19, 4096}));
    ASSERT_EQ(step.calls().size(), 1u);
    EXPECT_EQ(step.calls()[0].a[0], 0x100u);
    EXPECT_EQ(step.calls()[0].a[1], 0xFFFFF000u);
    EXPECT_EQ(step.calls()[0].a[2], 4096u);
    // The result 0xFFFFF800 is stored as the signed word -0x800.
    EXPECT_EQ(s32_at(h, obj + 0xD0), -0x800);
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), 50.0f + 0.75f * 20.0f);
    EXPECT_EQ(touch.calls().size(), 1u);
    EXPECT_EQ(s32_at(h, obj + 0xF8), 3);

    // dy = (other y + 120) - y in that order: 0.1 and 120.3 give -0.20000458 (the other
    // grouping gives -0.20000306).
    Fake<fn::func_80323A50> sqrt2(root);
    Fake<fn::func_8037A9A8> angle2(returns(0));
    Fake<fn::func_8029E714> turn2;
    Fake<fn::func_8029E530> step2(returns(0));
    Fake<fn::func_802E844C> touch2;
    Harness k;
    plant_objects(k);
    floats(k, obj + 0xA0, {0.0f, 120.3f, 0.0f});
    floats(k, peer + 0x20, {0.0f, 0.1f, 0.0f});
    k.call(func_802E8C18, {whole_obj});
    ASSERT_EQ(angle2.calls().size(), 1u);
    EXPECT_EQ(angle2.calls()[0].f14, -((0.1f + 120.0f) - 120.3f));
    // Guards the test data: if both groupings gave the same float, the expectation above could not
    // tell them apart.
    EXPECT_NE(-((0.1f + 120.0f) - 120.3f), -(0.1f + (120.0f - 120.3f)));
}

// The movement step comes first, then the collision kind, then the range test. Leaving the 1200
// range around home changes the state to 2.
TEST(Group17_165, StepAndRangeCheck) {
    for (uint32_t near : {0u, 1u}) {
        Fake<fn::func_802E9278> step;
        Fake<fn::func_802E9018> kind;
        Fake<fn::func_802E5208> in_range(returns(near));
        Harness h;
        plant_objects(h);
        floats(h, obj + 0x164, {1.0f, 2.0f, 3.0f});
        word(h, obj + 0x14C, 1);
        h.call(func_802E94E4, {whole_obj});
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_802E9278, fn::func_802E9018, fn::func_802E5208}));
        EXPECT_EQ(kind.calls()[0].a[0], 7u);
        EXPECT_EQ(in_range.calls()[0].f12, 1.0f);
        EXPECT_EQ(in_range.calls()[0].a[3], 1200u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), near ? 1 : 2);
    }
}

// Splits a speed into three velocity parts and moves the object, with the horizontal part
// depending on a floor at the destination.
TEST(Group17_165, MovesAlongHeadingAndPitch) {
    struct Case {
        uint32_t found;
        int16_t frame;
    };
    for (const Case& c : {Case{0x8038BE30, 0}, Case{0, 3}}) {
        // The floor routine hands back the surface through the pointer in a3, and 0 there means
        // that none was found.
        Fake<fn::func_803814B8> floor([&c](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), c.found);
            set_f32(ctx, 0, 0.0f);
        });
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802CA190> loop_sound;
        Harness h;
        plant_objects(h);
        floats(h, obj + 0xA0, {100.0f, 200.0f, 300.0f});
        word(h, obj + 0xC4, 0x1000);
        word(h, obj + 0xC8, 0x2000);
        half(h, obj + 0x40, c.frame);
        // With speed 10, the pitch gives 10 * 0.5 = 5 upward and 7.5 horizontally. The heading
        // splits the 7.5 into x 1.875 and z -3.75.
        sine_at(h, 0x1000, 0.5f, 0.75f);
        sine_at(h, 0x2000, 0.25f, -0.5f);
        h.args({0, 10}).call(func_802E9A4C, {whole_obj});
        const float horizontal = 10.0f * 0.75f;
        EXPECT_EQ(h.rdram.f32(obj + 0xAC), horizontal * 0.25f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 5.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB4), horizontal * -0.5f);
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 100.0f + horizontal * 0.25f);
        EXPECT_EQ(floor.calls()[0].f14, 205.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), 205.0f);
        // Without a floor x and z keep their old values, but the height still rises to 205. The
        // velocity is stored in both cases.
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.found ? 100.0f + horizontal * 0.25f : 100.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.found ? 300.0f + horizontal * -0.5f : 300.0f);
        // The one-shot code goes through the object sound routine, as its siblings send it.
        ASSERT_EQ(sound.calls().size(), c.frame == 0 ? 1u : 0u);
        EXPECT_TRUE(loop_sound.calls().empty());
        if (c.frame == 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x300A0081u);
        }
    }
}

// The first block checks the start values. The second runs the state that moves, leaves an effect
// when fast, and goes home when out of range.
TEST(Group17_165, StartAndOutOfRange) {
    {
        Fake<fn::func_802EC030> start;
        Fake<fn::func_8029F464> animation;
        Harness h;
        plant_objects(h);
        h.call(func_802EC1B0, {whole_obj});
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_802EC030, fn::func_8029F464}));
        EXPECT_EQ(animation.calls()[0].a[0], 0u);
        EXPECT_EQ(s32_at(h, obj + 0x17C), 70);
        EXPECT_EQ(s32_at(h, obj + 0xD0), 0x8000);
    }
    struct Case {
        float speed;
        uint32_t near;
    };
    // The speed must be above 10: exactly 10 gives no effect and 10.5 does. The last row is out of
    // range while standing still.
    for (const Case& c : {Case{10.0f, 1}, Case{10.5f, 1}, Case{0.0f, 0}}) {
        // func_802E4E90's contract: a movement step that moves the object (here by +10 in x).
        Fake<fn::func_802E4E90> move([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, obj + 0xA0, lwc1(rdram, obj + 0xA0) + 10.0f);
            set_gpr(ctx, reg::v0, 1);
        });
        Fake<fn::func_802EEA24> step;
        Fake<fn::func_8027F9F0> effect;
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802E5208> in_range(returns(c.near));
        Fake<fn::func_802A05B4> hide;
        Fake<fn::func_802EF34C> reset;
        Harness h;
        plant_objects(h);
        floats(h, obj + 0xA0, {4.0f, 5.0f, 6.0f});
        floats(h, obj + 0x164, {1.0f, 2.0f, 3.0f});
        h.rdram.write_f32(obj + 0xB8, c.speed);
        word(h, obj + 0x14C, 1);
        h.call(func_802EF3F4, {whole_obj});
        const bool fast = c.speed > 10.0f;
        ASSERT_EQ(effect.calls().size(), fast ? 1u : 0u);
        if (fast) {
            // The effect is placed after the move, so x is 4 + 10 = 14.
            EXPECT_EQ(effect.calls()[0].a, (std::array<uint32_t, 4>{4, bits(14.0f), bits(5.0f), bits(6.0f)}));
            ASSERT_EQ(sound.calls().size(), 1u);
            EXPECT_EQ(sound.calls()[0].a[0], 0x400A0001u);
        }
        ASSERT_EQ(in_range.calls().size(), 1u);
        EXPECT_EQ(in_range.calls()[0].f12, 14.0f); // the moved position
        EXPECT_EQ(in_range.calls()[0].f14, 5.0f);
        EXPECT_EQ(in_range.calls()[0].a[2], bits(6.0f));
        EXPECT_EQ(in_range.calls()[0].a[3], 6000u);
        EXPECT_EQ(reset.calls().size(), c.near ? 0u : 1u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.near ? 1 : 2);
        // Out of range, the move to 14 still happens first and is then replaced by the home x of
        // 1, together with flag 0x10 and state 2.
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.near ? 14.0f : 1.0f);
        EXPECT_EQ(h.rdram.half(obj + 2), c.near ? 0u : 0x10u);
    }
}
