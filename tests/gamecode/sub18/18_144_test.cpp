// Object group with a ring of children and an orbiting member.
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

// Start address and byte length of the object record, handed to h.call in every test here. The
// highest offset used below is the half word at +0x1AC, well inside 0x260.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

} // namespace

// The parameter at +0x144 decides the number of children: 0 gives a ring of five plus a sixth
// member, 2 gives the ring alone.
TEST(Group18_144, CreatesTheMembers) {
    for (int32_t parameter : {0, 2}) {
        // Handed out one per creation call. The 0 in third place plays a failed creation, and at()
        // would throw on a seventh call.
        std::vector<uint32_t> made = {0x80210000, 0x80211000, 0, 0x80213000, 0x80214000, 0x80215000};
        size_t n = 0;
        Fake<fn::func_8029EF64> create([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, made.at(n++)); });
        Fake<fn::func_802A19AC> mark;
        Fake<fn::func_8029F430> scale;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x144, parameter);
        floats(h, obj + 0xA0, {5.0f, 6.0f, 7.0f});
        h.call(func_803030A8, {whole_obj});
        const size_t count = parameter == 0 ? 6u : 5u;
        ASSERT_EQ(create.calls().size(), count);
        for (uint32_t i = 0; i < count; ++i) {
            // The registers carry only the index; the parent and two more numbers follow on the
            // stack.
            EXPECT_EQ(create.calls()[i].a, (std::array<uint32_t, 4>{i, 0, 0, 0}));
            EXPECT_EQ(create.calls()[i].stack_words<3>(), (std::array<uint32_t, 3>{obj, i == 5 ? 87u : 142u, 0x130049AC}));
        }
        // The third child could not be made: it is not marked.
        ASSERT_EQ(mark.calls().size(), 4u);
        // Creation goes on after a failure, so mark 2 belongs to the fourth result. Four marks for
        // either parameter also mean that the sixth child gets none.
        EXPECT_EQ(mark.calls()[2].a[0], 0x80213000u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
        if (parameter == 0) {
            EXPECT_EQ(scale.calls()[0].f12, 3.0f);
            // The first two position values are kept as the centre to which func_80303498 adds its
            // wobble.
            EXPECT_EQ(h.rdram.f32(obj + 0xF4), 5.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xF8), 6.0f);
        } else {
            EXPECT_TRUE(scale.calls().empty());
        }
    }
}

TEST(Group18_144, WaitsForTheOther) {
    // The limit is exclusive: 1999 puts the object back in state 0, while 2000 leaves state and
    // flags as planted.
    for (float d : {1999.0f, 2000.0f}) {
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x15C, d);
        half(h, obj + 2, 0x11);
        word(h, obj + 0x14C, 3);
        h.call(func_803031B4, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), d < 2000.0f ? 0 : 3);
        // From 0x11 to 0x01 only bit 0x10 goes; the low bit has to survive.
        EXPECT_EQ(h.rdram.half(obj + 2), d < 2000.0f ? 0x01u : 0x11u);
    }
}

// func_8030320C checks the leave distance first. While +0xFC is set, it adds the rate to the size
// and lowers the rate; a rate below -1 clears +0xFC and the timer, and the same call goes on to
// the orbit. An object that is not growing orbits at once and may start to grow, which takes a
// distance below 1000 and a timer above 100.
TEST(Group18_144, HeadGrowsAndOrbits) {
    struct Case {
        float distance;
        int32_t growing, timer;
        float rate;
        // 0 means that no sound may play.
        uint32_t sound;
        bool burst;
        int32_t growing_after, timer_after;
        // True where the call reaches the orbit: growth was off on entry or ended within this
        // call.
        bool orbits;
    };
    // limits: leave 3000; slow 0.5; end below -1, burst below 2; start 4
    const Case cases[] = {
        {3000.5f, 1, 5, 3.0f, 0, false, 1, 5, false},
        {500.0f, 1, 5, 3.0f, 0x40050001, false, 1, 5, false},    // rate 2.5 after the step
        {500.0f, 1, 5, 2.0f, 0x60044001, true, 1, 5, false},     // 1.5
        {500.0f, 1, 5, 2.5f, 0x40050001, false, 1, 5, false},    // exactly 2 after the step: no burst
        {500.0f, 1, 5, -0.5f, 0x60044001, true, 1, 5, false},    // exactly -1 after the step: no end
        {3000.0f, 1, 5, 3.0f, 0x40050001, false, 1, 5, false},   // at the leave distance: stays
        {500.0f, 1, 5, -0.75f, 0, false, 0, 0, true},            // -1.25: ends, then orbits
        {999.0f, 0, 101, 0.0f, 0, false, 1, 101, true},          // near long enough: starts growing
        {999.0f, 0, 100, 0.0f, 0, false, 0, 100, true},
        {1000.0f, 0, 200, 0.0f, 0, false, 0, 0, true},           // far: timer restarts
    };
    for (const Case& c : cases) {
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802C81B4> burst;
        Fake<fn::func_802FA544> approach(approach_f32); // the size moves toward 3.0 by 0.012
        Fake<fn::func_8029F430> scale;
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        word(h, obj + 0xFC, c.growing);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x14C, 1);
        h.rdram.write_f32(obj + 0x2C, 1.0f);
        h.rdram.write_f32(obj + 0x100, c.rate);
        // One step of 200 brings the angle to 0x4000, where the sine values are planted. The
        // lookup therefore has to come after the step.
        half(h, obj + 0x1AC, 0x4000 - 200);
        // Centre of the orbit, which has radius 100. The first two results go to +0xF4 and +0xF8,
        // the wobble's own centre, and the third straight to +0xA8.
        floats(h, obj + 0x164, {10.0f, 20.0f, 30.0f});
        h.rdram.plant_table<float>(0x80338B00, {3000.0f, 0.5f, -1.0f, 2.0f, 4.0f});
        sine_at(h, 0x4000, 1.0f, 0.0f);
        h.call(func_8030320C, {whole_obj});
        // Leaving ends the call before any scale is set, so the checks further down, which read
        // scale.calls()[0], do not apply.
        if (c.distance > 3000.0f) {
            EXPECT_EQ(s32_at(h, obj + 0x14C), 2);
            EXPECT_TRUE(scale.calls().empty());
            continue;
        }
        EXPECT_EQ(s32_at(h, obj + 0xFC), c.growing_after);
        EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], c.sound);
        }
        ASSERT_EQ(burst.calls().size(), c.burst ? 1u : 0u);
        if (c.burst) {
            // Floats passed in integer registers or on the stack are compared as bit patterns.
            EXPECT_EQ(burst.calls()[0].a, (std::array<uint32_t, 4>{12, bits(3.0f), 0, bits(-50.0f)}));
            EXPECT_EQ(burst.calls()[0].stack[0], bits(120.0f));
        }
        if (c.growing) {
            const float grown = 1.0f + c.rate;
            // The size grows by the rate held on entry, before the 0.5 comes off. In the ending
            // row 1.0 - 0.75 gives 0.25, and the orbit's approach then adds 0.012.
            EXPECT_EQ(h.rdram.f32(obj + 0x2C), c.orbits ? grown + 0.012f : grown);
            EXPECT_EQ(h.rdram.f32(obj + 0x100), c.rate - 0.5f);
        } else {
            // The row that starts growing also gets just the approach step; its first growth waits
            // for the next call.
            EXPECT_EQ(h.rdram.f32(obj + 0x2C), 1.0f + 0.012f);
        }
        ASSERT_EQ(approach.calls().size(), c.orbits ? 1u : 0u);
        if (c.orbits) {
            // The fourth register is compared with itself, so its content does not matter.
            EXPECT_EQ(approach.calls()[0].a, (std::array<uint32_t, 4>{obj + 0x2C, bits(3.0f), bits(0.012f), approach.calls()[0].a[3]}));
            EXPECT_EQ(s16_at(h, obj + 0x1AC), 0x4000);
            EXPECT_EQ(h.rdram.f32(obj + 0xF4), 10.0f + 0.0f * 100.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xA8), 30.0f + 1.0f * 100.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xF8), 20.0f);
            // From 4.0, less 0.5 a call, the rate is exactly -1 after ten growing calls and ends
            // the growth in the eleventh, at -1.5.
            if (c.growing_after) {
                EXPECT_EQ(h.rdram.f32(obj + 0x100), 4.0f);
            }
        }
        EXPECT_EQ(scale.calls()[0].f12, h.rdram.f32(obj + 0x2C));
    }
}

// The link at +0x68 and the parameter choose the path: parameter 0 runs the head step, an object
// linked to itself checks its own distance, and one linked to another copies that object while it
// is active. The wobble runs in every row, even those that change to state 2.
TEST(Group18_144, MembersFollowAndWobble) {
    struct Case {
        uint32_t head;
        int32_t parameter;
        int16_t head_active;
        float distance;
        int32_t state;
        bool head_step, follows;
    };
    for (const Case& c : {Case{obj, 0, 1, 0.0f, 1, true, false}, Case{obj, 3, 1, 5000.5f, 2, false, false}, Case{obj, 3, 1, 5000.0f, 1, false, false},
                          Case{third, 3, 1, 0.0f, 1, false, true}, Case{third, 3, 0, 0.0f, 2, false, false}}) {
        // func_8030320C sets the head's size factors (here to 3.0) before the wobble reads them.
        Fake<fn::func_8030320C> head([](uint8_t* rdram, velkor_context*) {
            for (uint32_t i = 0; i < 3; ++i) swc1(rdram, obj + 0x2C + 4 * i, 3.0f);
        });
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, static_cast<int32_t>(c.head));
        word(h, obj + 0x144, c.parameter);
        word(h, obj + 0x14C, 1);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.rdram.write_f32(0x80338B14, 5000.0f);
        half(h, third + 0x74, c.head_active);
        floats(h, third + 0xA0, {100.0f, 200.0f, 300.0f});
        word(h, third + 0xD4, 0x1357);
        floats(h, obj + 0xF4, {1.0f, 2.0f});
        h.rdram.write_f32(obj + 0x2C, 2.0f);
        // The bit left above the low half shows that only 16 bits serve as the angle.
        word(h, 0x8032D5D4, 0x10002); // << 11 gives 0x1000 in the low half
        sine_at(h, 0x1000, 0.0f, 0.5f);
        h.call(func_80303498, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(head.calls().size(), c.head_step ? 1u : 0u);
        // A member whose head is inactive falls back to its own stored centre.
        const float cx = c.follows ? 100.0f : 1.0f, cy = c.follows ? 200.0f : 2.0f;
        if (c.follows) {
            EXPECT_EQ(h.rdram.f32(obj + 0xA8), 300.0f);
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x1357);
        }
        // In the first row the size is 3.0, so o is 0.5 x 2 x 3 = 3 and the height is 3 + 2 + 36 =
        // 41.
        const float size = c.head_step ? 3.0f : 2.0f;
        const float o = 0.5f * 2.0f * size;
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), o + cx);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), o + cy + 12.0f * size);
    }
    // The height sums left to right: (o + +0xF8) + 12 x size.
    Harness h;
    plant_objects(h);
    word(h, obj + 0x68, static_cast<int32_t>(obj));
    word(h, obj + 0x144, 3);
    word(h, obj + 0x14C, 1);
    h.rdram.write_f32(0x80338B14, 5000.0f);
    floats(h, obj + 0xF4, {1.0f, 0.1f});
    h.rdram.write_f32(obj + 0x2C, 1.3f);
    word(h, 0x8032D5D4, 0x10002);
    sine_at(h, 0x1000, 0.0f, 0.7f);
    h.call(func_80303498, {whole_obj});
    const float o = 0.7f * 2.0f * 1.3f;
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), (o + 0.1f) + 12.0f * 1.3f);
    // Guards the test data: if both groupings rounded to the same float, the check above could not
    // tell them apart.
    EXPECT_NE((o + 0.1f) + 12.0f * 1.3f, o + (0.1f + 12.0f * 1.3f));
}

TEST(Group18_144, Leaves) {
    for (int32_t parameter : {1, 0}) {
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_8029F6BC> hide;
        Fake<fn::func_802A184C> home;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x144, parameter);
        word(h, obj + 0x14C, 2);
        h.call(func_80303634, {whole_obj});
        EXPECT_EQ(remove.calls().size(), parameter ? 1u : 0u);
        EXPECT_EQ(hide.calls().size(), parameter ? 0u : 1u);
        EXPECT_EQ(home.calls().size(), parameter ? 0u : 1u);
        // State 3 is where func_803031B4 waits for the other to come near, so the parameter 0
        // object is reused while the others are removed.
        EXPECT_EQ(s32_at(h, obj + 0x14C), parameter ? 2 : 3);
        if (parameter == 0) {
            // Hidden first, then back at home.
            EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_8029F6BC, fn::func_802A184C}));
        }
    }
}
