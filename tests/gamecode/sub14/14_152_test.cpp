// Burst spawner, debris and rising-platform routines.
#include "object_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Children handed out by the spawner, one slot after another from `child`.
struct Children {
    uint32_t next = child;
    // The lambda keeps a pointer to this struct, so the struct must stay where it was built for as
    // long as the fake is in use.
    Fake<fn::func_8029EDCC> fake{[this](uint8_t*, velkor_context* c) {
        returns(c, next);
        // The stride matches the spacing at which the tests look for each child, so consecutive
        // spawns do not overlap.
        next += 0x260;
    }};
};

} // namespace

// The spawner's arguments arrive as full words but count, model and the last one are signed 16-bit
// values. A count of 0xFFFF is therefore -1 and spawns nothing, just like zero, and model 0xFF05
// is passed on sign-extended.
TEST(Group14_152, BurstOfChildren) {
    struct Case {
        uint32_t count, model;
        // Models 56 and 138 get fixed spins. The remaining model takes a random one about the
        // first axis and none about the second.
        int32_t want_spin_x, want_spin_y;
        size_t children;
    };
    // Random f32 0.5 for every child: trunc(50.5) << 7 = 6400.
    for (const Case& c : {Case{2, 56, 3840, 1280, 2}, Case{1, 138, 3840, 1280, 1}, Case{2, 0xFF05, 6400, 0, 2},
                          Case{0, 56, 0, 0, 0}, Case{0xFFFF, 56, 0, 0, 0}}) {
        Children children;
        // A running counter instead of a constant shows which draw went where. Each child uses
        // two: the first is stored in both 0xC8 and 0xD4, the second in 0xD0. The second child
        // thus starts at 0x1002.
        uint32_t u16 = 0x1000;
        Fake<fn::func_80383BB0> random16([&](uint8_t*, velkor_context* ctx) { returns(ctx, u16++); });
        Randoms random(std::vector<float>(4, 0.5f));
        Spreads spread(std::vector<float>(4, 0.75f));
        Fake<fn::func_8029F404> scale;
        Harness h;
        setup(h);
        for (uint32_t i = 0; i < 2; ++i) {
            // A nonzero height shows that the 100 is added to the child's own position, giving
            // 110.
            h.rdram.write_f32(child + 0x260 * i + 0xA4, 10.0f);
        }
        h.args({c.count, c.model, 0x3F000000, 0x12348001}).call(func_802AE0CC, {{child, 2 * 0x260}}); // the s16 0x8001
        ASSERT_EQ(children.fake.calls().size(), c.children) << c.model;
        for (uint32_t i = 0; i < c.children; ++i) {
            const uint32_t kid = child + 0x260 * i;
            EXPECT_EQ(children.fake.calls()[i].a[0], O);
            EXPECT_EQ(children.fake.calls()[i].a[1], static_cast<uint32_t>(static_cast<int16_t>(c.model)));
            EXPECT_EQ(children.fake.calls()[i].a[2], 0x13000DB4u);
            EXPECT_EQ(h.rdram.word(kid + 0xF0), 0xFFFF8001u);
            EXPECT_EQ(h.rdram.f32(kid + 0xA4), 110.0f);
            EXPECT_EQ(h.rdram.word(kid + 0xC8), 0x1000u + 2 * i);
            EXPECT_EQ(h.rdram.word(kid + 0xD4), 0x1000u + 2 * i);
            EXPECT_EQ(h.rdram.word(kid + 0xD0), 0x1001u + 2 * i);
            EXPECT_EQ(h.rdram.f32(kid + 0xB0), 12.5f); // 0.75 x 50 - 25
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(kid + 0x114)), c.want_spin_x);
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(kid + 0x118)), c.want_spin_y);
            EXPECT_EQ(h.rdram.f32(kid + 0xB8), 30.0f);
            EXPECT_EQ(scale.calls()[i].a[0], kid);
            // The scale 0.5 follows a pointer argument, so it is recorded as raw bits in an
            // integer register.
            EXPECT_EQ(scale.calls()[i].a[1], 0x3F000000u);
        }
    }
}

// The box is queried at the stored home point, not at the current position, and its height plus 20
// becomes y.
TEST(Group14_152, PlacedNearHome) {
    Fake<fn::func_80381BA0> box([](uint8_t*, velkor_context* c) { returns_f32(c, 300.0f); });
    Spreads spread({1.0f, 0.0f});
    Randoms random({0.5f});
    Harness h;
    setup(h);
    h.rdram.write_f32(O + 0x164, 1000.0f);
    h.rdram.write_f32(O + 0x16C, -500.0f);
    h.call(func_802AE238, {object_pool});
    EXPECT_EQ(box.calls()[0].f12, 1000.0f);
    EXPECT_EQ(box.calls()[0].f14, -500.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xA4), 320.0f);
    // Each spread value maps to 150 times the value minus 75, x before z: 1.0 moves x by +75 and
    // 0.0 moves z by -75.
    EXPECT_EQ(h.rdram.f32(O + 0xA0), 1075.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xA8), -575.0f);
    EXPECT_EQ(h.rdram.word(O + 0x17C), 225u);
}

// The first frame sets the piece up in one of two ways depending on its pitch; after that it only
// spins, moves and waits for its end. Timers 8 and 9 enclose the strict limit for removal.
TEST(Group14_152, DebrisPiece) {
    struct Case {
        const char* name;
        int32_t pitch, timer;
    };
    for (const Case& c : {Case{"tilted, first frame", 1, 0}, Case{"flat, first frame", 0, 0}, Case{"flying", 0, 4},
                          Case{"last frame", 0, 8}, Case{"done", 0, 9}}) {
        SCOPED_TRACE(c.name);
        // The spread moves x and z (here by +4 and -6); the flat throw adds to the moved point.
        Fake<fn::func_802A308C> spread_xz([](uint8_t* r, velkor_context* ctx) {
            // Changing the position inside the fake makes the order of steps visible. A routine
            // that read x before this call and used it afterwards would lose the shift of 4.
            const uint32_t o = gpr(ctx, reg::a0);
            swc1(r, o + 0xA0, lwc1(r, o + 0xA0) + 4.0f);
            swc1(r, o + 0xA8, lwc1(r, o + 0xA8) - 6.0f);
        });
        Fake<fn::func_80383BB0> random16([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xABCD); });
        Fake<fn::func_802A19AC> mark;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802A2644> move;
        const bool first = c.timer == 0;
        // First frame: one random for the speed (tilted: and the yaw) or one for the speed; then the two spins.
        Randoms random(first ? std::vector<float>{0.5f, 0.25f, 0.75f} : std::vector<float>{0.25f, 0.75f});
        Spreads spread({0.75f, 1.0f});
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        // The second word is the yaw. The flat throw goes the opposite way, so 0x4000 looks up the
        // sine at 0xC000.
        h.rdram.write_words(O + 0xC4, {static_cast<uint32_t>(c.pitch), 0x4000});
        h.rdram.write_words(O + 0xD0, {10, 20});
        h.rdram.write_f32(O + 0xA0, 1000);
        h.rdram.write_f32(O + 0xA4, 1000);
        h.rdram.write_f32(O + 0xA8, 1000);
        plant_sine(h, 0xC000, -1.0f);  // sin(0x4000 + 0x8000)
        // its cosine (table entry 0x1000) stays 0.0
        h.call(func_802AE534, {object_pool});
        // The spins are random on every frame and add to the current angles. The first frame
        // spends its extra draw beforehand, leaving 0.25 and 0.75 for the spins, so the same sums
        // hold for every row.
        EXPECT_EQ(h.rdram.word(O + 0xD0), 10u + 4500);
        EXPECT_EQ(h.rdram.word(O + 0xD4), 20u + 5500);
        EXPECT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(remove.calls().size(), c.timer > 8 ? 1u : 0u);
        // Later frames must not repeat the set-up. Leaving the loop body here also avoids indexing
        // fakes that recorded no call.
        if (!first) {
            EXPECT_TRUE(spread_xz.calls().empty());
            continue;
        }
        EXPECT_EQ(h.rdram.word(O + 0x17C), 100u);
        EXPECT_EQ(mark.calls()[0].a[0], O);
        EXPECT_EQ(scale.calls()[0].f12, 1.0f);
        ASSERT_EQ(spread_xz.calls().size(), 1u);
        EXPECT_EQ(spread_xz.calls()[0].a[0], O);
        if (c.pitch != 0) {
            // The tilted piece is spread within a radius of 600 and starts 300 lower, with a fully
            // random yaw.
            EXPECT_EQ(spread_xz.calls()[0].a[1], f32_to_bits(600.0f));
            EXPECT_EQ(h.rdram.f32(O + 0xA4), 700.0f);
            EXPECT_EQ(h.rdram.f32(O + 0xB0), 65.0f);
            EXPECT_EQ(h.rdram.word(O + 0xC8), 0xABCDu);
            EXPECT_EQ(h.rdram.f32(O + 0xB8), 10.0f);
        } else {
            EXPECT_EQ(spread_xz.calls()[0].a[1], f32_to_bits(900.0f));
            // The spread moves x to 1004 and the throw then takes off 500 along the sine of -1.
            // The cosine is zero, so z keeps the 994 left by the spread.
            EXPECT_EQ(h.rdram.f32(O + 0xA0), 504.0f);
            EXPECT_EQ(h.rdram.f32(O + 0xA4), 1000 + 50.0f + 80.0f); // 0.75 x 200 - 100 + 80
            EXPECT_EQ(h.rdram.f32(O + 0xA8), 994.0f);
            EXPECT_EQ(h.rdram.word(O + 0xC8), 0x4000u + 2000);      // 1.0 x 4000 - 2000
            EXPECT_EQ(h.rdram.f32(O + 0xB8), 85.0f);
        }
    }
}

TEST(Group14_152, HiddenAndBobbing) {
    Fake<fn::func_8029F6BC> hide;
    Harness h;
    setup(h);
    h.call(func_802AEB74);
    EXPECT_EQ(hide.calls().size(), 1u);

    struct Case {
        int32_t parameter, timer;
        float want_y;
    };
    // A nonzero parameter lowers the object by 300 once, on timer 0, and bobs by 7 times the sine.
    // Parameter zero skips the drop and bobs by -3 times the sine, so 0.5 gives -1.5.
    for (const Case& c : {Case{1, 0, 100 - 300 + 3.5f}, Case{1, 1, 103.5f}, Case{0, 0, 100 - 1.5f}}) {
        Harness g;
        setup(g);
        plant_sine(g, 0x1230, 0.5f);
        action(g, O, 0, c.timer);
        g.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        // The bit above the low half is ignored by the sine lookup but must be kept when the phase
        // advances by 0x100.
        g.rdram.write_words(O + 0xF4, {0x00011230});
        g.rdram.write_f32(O + 0xA4, 100);
        g.call(func_802AECDC, {object_pool});
        EXPECT_EQ(g.rdram.f32(O + 0xA4), c.want_y);
        EXPECT_EQ(g.rdram.word(O + 0xF4), 0x00011330u);
    }
}

// A cycle of four actions: wait, rise by 5 per frame, pause, sink by 5 per frame. Rising and
// sinking share the same step and limit, so the platform comes down as far as it went up.
TEST(Group14_152, RisingAndSinkingPlatform) {
    struct Case {
        int32_t act, timer;
        bool stood_on;
        int32_t parent_action;
        int32_t want_act;
        float want_y;
        bool sound, removed;
    };
    // Every limit is strict: 140 keeps moving and 141 switches, 60 keeps pausing and 61 switches.
    // On the switching frame the platform still moves and sounds. The last row shows the parent's
    // action 3 removing it in the middle of the pause.
    const Case cases[] = {
        {0, 0, false, 0, 0, 100, false, false}, {0, 0, true, 0, 1, 100, false, false},
        {1, 140, false, 0, 1, 105, true, false}, {1, 141, false, 0, 2, 105, true, false},
        {2, 60, false, 0, 2, 100, false, false}, {2, 61, false, 0, 3, 100, false, false},
        {3, 10, false, 0, 3, 95, true, false},   {3, 141, false, 0, 0, 95, true, false},
        {3, 140, false, 0, 3, 95, true, false},
        {2, 0, false, 3, 2, 100, false, true},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802A0568> remove;
        Harness h;
        setup(h);
        action(h, O, c.act, c.timer);
        action(h, parent, c.parent_action, 0);
        h.rdram.write_words(player + 0x214, {c.stood_on ? O : 0});
        h.rdram.write_f32(O + 0xA4, 100);
        h.call(func_802AFF30, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_act) << c.act << "/" << c.timer;
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x40020001u);
        }
        ASSERT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
        if (c.removed) {
            EXPECT_EQ(remove.calls()[0].a[0], O);
        }
    }
}

// The yaw keeps the low 16 bits of the argument without sign extension, so 0x18000 is stored as
// 0x8000. The result is 1 only when the timer has passed the second argument: 5 against 5 gives 0,
// 6 gives 1.
TEST(Group14_152, YawAndTimerTest) {
    for (int32_t timer : {5, 6}) {
        Harness h;
        setup(h);
        action(h, O, 0, timer);
        h.args({0x18000, 5}).sets({reg::v0}).call(func_802B0B9C, {{O + 0xC8, 4}});
        EXPECT_EQ(h.rdram.word(O + 0xC8), 0x8000u);
        EXPECT_EQ(h.v0(), timer > 5 ? 1u : 0u);
    }
}
