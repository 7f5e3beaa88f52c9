// Three-variant object: state routines.
#include "../sub18/object_fixture.h"
#include "game_test_kit.h"
#include "../sub18/callee_fakes.h"

#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// Runs the routines that make up each variant's states, checking how they move the state number at
// +0x14C. Most of the work is delegated to the shared helpers, which are faked here, so a test
// chooses a helper's result and watches which state follows. Across the tests state 1 is hovering,
// 2 a flight dart, 3 being struck and 4 the ending, while 0 is where a hover returns to. Planted
// states such as 9 or 7 mark a field that the routine should leave alone. Call order is checked
// where one helper must act before another.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

} // namespace

// func_802C43F4 prepares the object on each call, whether or not the trigger fires: it sets bit
// 0x40 at +0x74, takes the heading from +0x110 and stores the found owner at +0x108. The trigger
// is tested last and decides only whether the state changes.
TEST(Group17_161, StartStatesWaitForTheTrigger) {
    struct Case {
        int32_t variant;
        uint32_t trigger;
        int32_t state, room;
        uint32_t owner;
    };
    // Variant 2 differs from the others. Its +0x1A0 becomes 10 even while waiting, and when
    // triggered it goes to state 5 with the owner cleared, where variant 1 goes to state 1 and
    // keeps its owner.
    for (const Case& c : {Case{0, 0, 9, 0x55, third}, Case{1, 1, 1, 0x55, third}, Case{2, 1, 5, 10, 0}, Case{2, 0, 9, 10, third}}) {
        Fake<fn::func_802A184C> home;
        Fake<fn::func_802C33F4> stop;
        Fake<fn::func_8029F95C> find(returns(third));
        Fake<fn::func_802C3534> trigger(returns(c.trigger));
        Harness h;
        plant_objects(h);
        half(h, obj + 0x74, 0x0001);
        word(h, obj + 0x144, c.variant);
        word(h, obj + 0x1A0, 0x55);
        word(h, obj + 0x110, 0x3000);
        word(h, obj + 0x14C, 9);
        h.call(func_802C43F4, {whole_obj});
        EXPECT_EQ(h.rdram.half(obj + 0x74), 0x41u);
        EXPECT_EQ(s32_at(h, obj + 0x1A0), c.room);
        EXPECT_EQ(s32_at(h, obj + 0xC8), 0x3000);
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], 0x13002790u);
        EXPECT_EQ(h.rdram.word(obj + 0x108), c.owner);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), 1.0f);
        EXPECT_EQ(s32_at(h, obj + 0xF4), 255);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_802A184C, fn::func_802C33F4, fn::func_8029F95C, fn::func_802C3534}));
    }
    // func_802C4FB0 is a simpler start. It clears the owner, sets the base scale to 2.0 and shows
    // the object before the trigger is known, so the waiting row has the same fields apart from
    // the state.
    for (uint32_t trigger : {0u, 1u}) {
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A05D4> show;
        Fake<fn::func_802C3534> t(returns(trigger));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x108, 5);
        word(h, obj + 0x14C, 9);
        h.call(func_802C4FB0, {whole_obj});
        EXPECT_EQ(h.rdram.word(obj + 0x108), 0u);
        EXPECT_EQ(s32_at(h, obj + 0xF4), 255);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), 2.0f);
        ASSERT_EQ(scale.calls().size(), 1u);
        EXPECT_EQ(scale.calls()[0].f12, 2.0f);
        EXPECT_EQ(show.calls().size(), 1u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), trigger ? 1 : 9);
    }
}

// At timer 29 the object still climbs at 13.0 with +0xB0 held at zero and pulses. At 30 it
// switches to hovering, writes 30.0 to +0x128 and skips the pulse, so the frame of the switch does
// no climbing work.
TEST(Group17_161, RiseInPlaceForThirtyFrames) {
    for (int32_t t : {29, 30}) {
        Fake<fn::func_802C3884> pulse;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, t);
        word(h, obj + 0x14C, 7);
        h.rdram.write_f32(obj + 0xB0, 4.0f);
        h.call(func_802C4508, {whole_obj});
        if (t == 29) {
            EXPECT_EQ(s32_at(h, obj + 0x14C), 7);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 13.0f);
            ASSERT_EQ(pulse.calls().size(), 1u);
            EXPECT_EQ(pulse.calls()[0].a[0], 0u);
            EXPECT_EQ(h.rdram.f32(obj + 0x128), 0.0f);
        } else {
            EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
            EXPECT_EQ(h.rdram.f32(obj + 0x128), 30.0f);
            EXPECT_TRUE(pulse.calls().empty());
        }
    }
}

// Three hover routines share one pattern: run the hover step with their own margin, turn step and
// factor, then read the interaction response, then test for a return. Response 1 leads to state 3
// and -1 to state 2; either one outranks the return to state 0.
TEST(Group17_161, HoverStates) {
    struct Case {
        velkor_func_t* f;
        int32_t strikes;
        int32_t response;
        uint32_t back_home;  // func_802C3460
        uint32_t runs_script; // func_802A14FC (variant 2)
        int16_t flag;
        float margin;
        uint32_t step;
        float k;
        int32_t state;
        uint32_t sound; // func_802CA144 code, 0 = none
    };
    // func_802C49F0 gets quicker as strikes run down: the turn step is 384 at 3 strikes, 576 at 2
    // and 768 at 1, which is 192 more for each strike lost. The factor falls from 0.5 to 0.25 and
    // 0.125, the last two read from the floats planted below.
    const Case cases[] = {
        {func_802C45B0, 0, 0, 0, 0, 0, -100.0f, 0x40 + 384, 0.5f, 9, 0},
        {func_802C45B0, 0, 0, 1, 0, 0, -100.0f, 0x40 + 384, 0.5f, 0, 0},
        {func_802C45B0, 0, 1, 1, 0, 0, -100.0f, 0x40 + 384, 0.5f, 3, 0x50244081}, // the response wins
        {func_802C45B0, 0, -1, 1, 0, 0, -100.0f, 0x40 + 384, 0.5f, 2, 0},
        {func_802C49F0, 3, 0, 1, 0, 0, -100.0f, 384, 0.5f, 0, 0},
        {func_802C49F0, 2, 0, 0, 0, 0, -100.0f, 576, 0.25f, 9, 0},
        {func_802C49F0, 1, 1, 0, 0, 0, -100.0f, 768, 0.125f, 3, 0x500CA081},
        {func_802C49F0, 3, 0, 1, 1, 1, -100.0f, 384, 0.5f, 9, 0},  // with the script the flag decides
        {func_802C49F0, 3, 0, 0, 1, 0, -100.0f, 384, 0.5f, 0, 0},
        {func_802C503C, 0, 0, 1, 0, 0, 100.0f, 512, 0.5f, 0, 0},
        {func_802C503C, 0, 1, 0, 0, 0, 100.0f, 512, 0.5f, 3, 0},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802C4210> hover;
        Fake<fn::func_802C4158> response(returns(static_cast<uint32_t>(c.response)));
        Fake<fn::func_802C3460> home(returns(c.back_home));
        Fake<fn::func_802A14FC> script(returns(c.runs_script));
        Fake<fn::func_802CA144> sound;
        Fake<fn::func_80383CB4> random;
        Harness h;
        plant_objects(h);
        // Timer 4 is past the first frame, so no random draw may happen and the planted turn bonus
        // 0x40 must stay in use. func_802C45B0 then passes 64 + 384 = 448.
        word(h, obj + 0x154, 4);
        word(h, obj + 0x14C, 9);
        word(h, obj + 0x184, c.strikes);
        half(h, obj + 0x1B0, 0x40);
        half(h, 0x80361264, c.flag);
        h.rdram.write_f32(0x80337D7C, 0.25f);
        h.rdram.write_f32(0x80337D80, 0.125f);
        h.call(c.f, {whole_obj});
        ASSERT_EQ(hover.calls().size(), 1u);
        EXPECT_EQ(hover.calls()[0].f12, c.margin);
        EXPECT_EQ(hover.calls()[0].a[1], c.step);
        EXPECT_EQ(hover.calls()[0].a[2], bits(c.k));
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.strikes << " " << c.response;
        // The hover step, then the response, then the return test.
        const std::vector<uint32_t> order = callee_order();
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(order[0], fn::func_802C4210);
        EXPECT_EQ(order[1], fn::func_802C4158);
        // func_802C49F0 asks about the script before anything else in its return test, because the
        // answer picks the source: the halfword flag while the script runs, func_802C3460
        // otherwise.
        EXPECT_EQ(order[2], c.f == func_802C49F0 ? fn::func_802A14FC : fn::func_802C3460);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], c.sound);
        }
        if (c.f == func_802C49F0) {
            ASSERT_EQ(script.calls().size(), 1u);
            EXPECT_EQ(script.calls()[0].a[0], 0x1300277Cu);
            // While the script runs the distance helper is not called at all. The flag alone
            // decides, with 0 returning the object to state 0 and 1 keeping it hovering.
            EXPECT_EQ(home.calls().size(), c.runs_script ? 0u : 1u);
        }
        EXPECT_TRUE(random.calls().empty());
    }
    // Variant 1 draws its speed offset and turn bonus on its first frame.
    int n = 0;
    // The two draws have to be told apart, so the first call returns 0.5 and later ones 0.99. The
    // counter is captured by reference and is declared before the fake, so it outlives it.
    Fake<fn::func_80383CB4> random([&n](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, n++ == 0 ? 0.5f : 0.99f); });
    Fake<fn::func_802C4210> hover;
    Fake<fn::func_802C4158> response(returns(0));
    Fake<fn::func_802C3460> home(returns(0));
    Harness h;
    plant_objects(h);
    word(h, obj + 0x154, 0);
    h.call(func_802C45B0, {whole_obj});
    EXPECT_EQ(h.rdram.f32(obj + 0x10C), -2.5f);
    // The first draw becomes the speed offset at +0x10C and the second the turn bonus. The hover
    // step in the same call already receives 126 + 384 = 510, so the draws must come before it.
    EXPECT_EQ(s16_at(h, obj + 0x1B0), 126);
    ASSERT_EQ(hover.calls().size(), 1u);
    EXPECT_EQ(hover.calls()[0].a[1], 126u + 384u);
}

// The three variants use the same dart with speed 20 and go back to state 1 once it reports 1. The
// fake dart writes no state, so the change seen here is made by the state routine itself.
TEST(Group17_161, FleeDartsReturnToHover) {
    for (velkor_func_t* f : {func_802C46D8, func_802C4B54, func_802C50D8}) {
        for (uint32_t done : {0u, 1u}) {
            Fake<fn::func_802C3D9C> dart(returns(done));
            Harness h;
            plant_objects(h);
            word(h, obj + 0x14C, 2);
            h.call(f, {whole_obj});
            ASSERT_EQ(dart.calls().size(), 1u);
            EXPECT_EQ(dart.calls()[0].f12, 20.0f);
            EXPECT_EQ(s32_at(h, obj + 0x14C), done ? 1 : 2);
        }
    }
}

// Both routines wait in state 3 until the rise returns 1. func_802C4720 then hides variant 0 and
// moves it to state 4, but removes variant 2 outright; func_802C5120 removes the object even for
// variant 0.
TEST(Group17_161, StruckStates) {
    struct Case {
        velkor_func_t* f;
        int32_t variant;
        uint32_t risen;
        int32_t state;
        bool gone, hidden;
    };
    // The removed rows still expect state 3, because removal takes the place of a state change.
    for (const Case& c : {Case{func_802C4720, 0, 0, 3, false, false}, Case{func_802C4720, 0, 1, 4, false, true},
                          Case{func_802C4720, 2, 1, 3, true, false}, Case{func_802C5120, 0, 1, 3, true, false},
                          Case{func_802C5120, 0, 0, 3, false, false}}) {
        Fake<fn::func_802C3F8C> rise(returns(c.risen));
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_802A057C> hide;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 3);
        word(h, obj + 0x144, c.variant);
        h.call(c.f, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        ASSERT_EQ(remove.calls().size(), c.gone ? 1u : 0u);
        if (c.gone) {
            EXPECT_EQ(remove.calls()[0].a[0], obj);
        }
        EXPECT_EQ(hide.calls().size(), c.hidden ? 1u : 0u);
    }
}

// func_802C4790 looks for another object first and passes 107 to the reward call if one is found,
// or 108 if none is. The music starts in the row where none is left.
TEST(Group17_161, EndOfVariantOne) {
    struct Case {
        uint32_t found, appears;
        uint32_t w;
        bool music;
    };
    for (const Case& c : {Case{third, 0, 107, false}, Case{third, 1, 107, false}, Case{0, 1, 108, true}}) {
        Fake<fn::func_8029F95C> find(returns(c.found));
        Fake<fn::func_802A4960> reward(returns(c.appears));
        Fake<fn::func_802CA144> sound;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_803220F0> music;
        Harness h;
        plant_objects(h);
        h.call(func_802C4790);
        ASSERT_EQ(find.calls().size(), 1u);
        EXPECT_EQ(find.calls()[0].a[0], 0x13002804u);
        ASSERT_EQ(reward.calls().size(), 1u);
        EXPECT_EQ(reward.calls()[0].a, (std::array<uint32_t, 4>{2, 2, c.w, 0}));
        // The reward call's result doubles as the expected number of sounds, so a reward that does
        // not appear yet leaves the ending silent.
        ASSERT_EQ(sound.calls().size(), c.appears);
        if (c.appears) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50244081u);
            EXPECT_EQ(remove.calls()[0].a[0], obj);
        }
        EXPECT_EQ(music.calls().size(), c.music ? 1u : 0u);
    }
}

// func_802C48C0 decides each frame between starting and staying hidden. The owner is cleared
// either way, and func_802C53CC is called only while the script test succeeds.
TEST(Group17_161, WaitOfVariantTwo) {
    struct Case {
        uint32_t runs_script, trigger;
        int32_t count;
        int16_t limit;
        bool starts;
    };
    // With the script off and limit 4, a count of 9 starts and 8 waits, and a missing trigger
    // blocks even 20. With the script on and a count of 0, limit 5 starts and 6 waits. Read as
    // unsigned, -5 would be 65531 and far out of reach.
    for (const Case& c : {Case{0, 1, 9, 4, true}, Case{0, 1, 8, 4, false}, Case{0, 0, 20, 4, false}, Case{1, 1, 0, 5, true},
                          Case{1, 1, 0, 6, false}, Case{0, 1, 0, -5, true}}) { // the limit is read signed
        Fake<fn::func_802A14FC> script(returns(c.runs_script));
        Fake<fn::func_802C53CC> keep;
        Fake<fn::func_802C3534> trigger(returns(c.trigger));
        Fake<fn::func_802A184C> home;
        Fake<fn::func_8029F694> unhide;
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_802A05D4> show;
        Fake<fn::func_8029F6BC> hide_bit;
        Fake<fn::func_802A05B4> hide;
        Fake<fn::func_802C33F4> stop;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 0);
        word(h, obj + 0x1AC, c.count);
        word(h, obj + 0x108, 0x1234);
        word(h, obj + 0x110, 0x2222);
        half(h, 0x8033D2D0, c.limit);
        h.call(func_802C48C0, {whole_obj});
        ASSERT_EQ(script.calls().size(), 1u);
        EXPECT_EQ(script.calls()[0].a[0], 0x13002768u);
        EXPECT_EQ(keep.calls().size(), c.runs_script);
        EXPECT_EQ(h.rdram.word(obj + 0x108), 0u);
        // A start resets what the fight needs: heading from +0x110, full target level, base scale
        // 3.0 and 3 strikes. Showing the object comes last, after its scale has been set.
        if (c.starts) {
            EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x2222);
            EXPECT_EQ(s32_at(h, obj + 0xF4), 255);
            EXPECT_EQ(h.rdram.f32(obj + 0xF8), 3.0f);
            EXPECT_EQ(s32_at(h, obj + 0x184), 3);
            ASSERT_EQ(scale.calls().size(), 1u);
            EXPECT_EQ(scale.calls()[0].f12, 3.0f);
            EXPECT_EQ(callee_order().back(), fn::func_802A05D4);
            EXPECT_TRUE(stop.calls().empty());
        } else {
            EXPECT_EQ(s32_at(h, obj + 0x14C), 0);
            EXPECT_EQ(hide_bit.calls().size(), 1u);
            EXPECT_EQ(hide.calls().size(), 1u);
            EXPECT_EQ(stop.calls().size(), 1u);
            // The reset to the home position belongs to the start alone, so a waiting frame must
            // not call it.
            EXPECT_TRUE(home.calls().empty());
            // Hidden, then its +0x9C set, then still.
            const std::vector<uint32_t> order = callee_order();
            ASSERT_GE(order.size(), 3u);
            EXPECT_EQ(std::vector<uint32_t>(order.end() - 3, order.end()),
                      (std::vector<uint32_t>{fn::func_8029F6BC, fn::func_802A05B4, fn::func_802C33F4}));
        }
    }
}

// A strike is taken off only at timer 0, the first frame of the state. If strikes remain, the
// object darts and returns to state 1 when the dart is done. If none remain, it rises instead and
// finishes in state 4 with a placement chosen by variant.
TEST(Group17_161, StruckOfVariantTwo) {
    struct Case {
        int32_t strikes, timer;
        uint32_t done; // the dart's or the rise's result
        int32_t variant;
        int32_t strikes_after, state;
        float scale_after;
        // fn::count serves as the marker for no placement, since it is compared with real ids
        // below and matches none of them.
        fn::Id placement; // fn::count = none
    };
    // The first row goes from 3 strikes to 2 and shrinks the scale from 3.0 to 2.5. The third goes
    // from 1 to 0 and keeps 3.0, so the last hit does not shrink the object and already takes the
    // rise path in that same frame.
    const Case cases[] = {
        {3, 0, 0, 0, 2, 3, 2.5f, fn::count},
        {2, 5, 1, 0, 2, 1, 3.0f, fn::count},
        {1, 0, 0, 0, 0, 3, 3.0f, fn::count},
        {0, 9, 1, 0, 0, 4, 3.0f, fn::func_802C4B9C},
        {0, 9, 1, 1, 0, 4, 3.0f, fn::func_802C4C10},
        {0, 9, 1, 2, 0, 4, 3.0f, fn::func_802C4BD4},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802A37AC> effect;
        Fake<fn::func_802C3E80> dart(returns(c.done));
        Fake<fn::func_802C3F8C> rise(returns(c.done));
        Fake<fn::func_802A057C> hide;
        Fake<fn::func_8029E96C> angles;
        Fake<fn::func_802C4B9C> p0;
        Fake<fn::func_802C4C10> p1;
        Fake<fn::func_802C4BD4> p2;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x184, c.strikes);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x144, c.variant);
        word(h, obj + 0x14C, 3);
        h.rdram.write_f32(obj + 0xF8, 3.0f);
        h.call(func_802C4C70, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x184), c.strikes_after);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), c.scale_after);
        if (c.strikes_after != 0) {
            ASSERT_EQ(dart.calls().size(), 1u);
            EXPECT_EQ(dart.calls()[0].f12, 40.0f);
            EXPECT_EQ(effect.calls().size(), c.timer == 0 ? 1u : 0u);
            EXPECT_TRUE(rise.calls().empty());
        } else {
            EXPECT_TRUE(dart.calls().empty());
            ASSERT_EQ(rise.calls().size(), 1u);
        }
        EXPECT_EQ(p0.calls().size(), c.placement == fn::func_802C4B9C ? 1u : 0u);
        EXPECT_EQ(p1.calls().size(), c.placement == fn::func_802C4C10 ? 1u : 0u);
        EXPECT_EQ(p2.calls().size(), c.placement == fn::func_802C4BD4 ? 1u : 0u);
        if (c.placement != fn::count) {
            ASSERT_EQ(angles.calls().size(), 1u);
            // The angles are reset to zero before the object is left in its final state, whichever
            // variant is being placed.
            EXPECT_EQ(angles.calls()[0].a, (std::array<uint32_t, 4>{obj, 0, 0, 0}));
            EXPECT_EQ(hide.calls().size(), 1u);
        }
    }
    // The base scale drops by 0.5 in double.
    Fake<fn::func_802A37AC> effect;
    Fake<fn::func_802C3E80> dart(returns(0));
    Harness h;
    plant_objects(h);
    word(h, obj + 0x184, 3);
    word(h, obj + 0x154, 0);
    // A base scale of 0.1 drops to about -0.4, so the routine does not stop at zero.
    h.rdram.write_f32(obj + 0xF8, 0.1f);
    h.call(func_802C4C70, {whole_obj});
    EXPECT_EQ(h.rdram.f32(obj + 0xF8), static_cast<float>(static_cast<double>(0.1f) - 0.5));
}

// Each routine passes a fixed position to func_802F2B88. Two of them read their height from
// memory, 1.5 and 2.5 here, while func_802C4BD4 uses a constant 3200.
TEST(Group17_161, RewardPlacements) {
    struct Case {
        velkor_func_t* f;
        float x, y, z;
    };
    for (const Case& c : {Case{func_802C4B9C, 980.0f, 1.5f, 250.0f}, Case{func_802C4BD4, 700.0f, 3200.0f, 1900.0f},
                          Case{func_802C4C10, -1600.0f, 2.5f, 205.0f}}) {
        // Both search results are tried, since func_802C4C10 must cope with no object being found.
        for (uint32_t found : {0u, third}) {
            Fake<fn::func_802F2B88> place;
            Fake<fn::func_8029F95C> find(returns(found));
            Harness h;
            h.rdram.write_f32(0x80337D84, 1.5f);
            h.rdram.write_f32(0x80337D88, 2.5f);
            word(h, third + 0x88, 7);
            h.call(c.f, {{third + 0x88, 4}});
            ASSERT_EQ(place.calls().size(), 1u);
            EXPECT_EQ(place.calls()[0].f12, c.x);
            EXPECT_EQ(place.calls()[0].f14, c.y);
            // The third float argument is passed as bits in a2, after f12 and f14 have taken the
            // first two.
            EXPECT_EQ(place.calls()[0].a[2], bits(c.z));
            if (c.f == func_802C4C10) {
                ASSERT_EQ(find.calls().size(), 1u);
                EXPECT_EQ(find.calls()[0].a[0], 0x13002968u);
                // When the object is found its +0x88 becomes 1; when the search returns 0 the
                // planted 7 stays, so nothing is written through a null result.
                EXPECT_EQ(s32_at(h, third + 0x88), found ? 1 : 7);
            } else {
                EXPECT_TRUE(find.calls().empty());
            }
        }
    }
}

// func_802C4DD4 stops the object first. Variant 1 is then removed at once. Variant 0 stays until
// the timer is past 60 and the distance at +0x15C is below 600, and then spawns three children
// before its own removal.
TEST(Group17_161, EndOfVariantTwo) {
    struct Case {
        int32_t variant, timer;
        float distance;
        bool children;
    };
    // Both limits are strict: timer 60 is still too early even at distance 100, and distance 600
    // is still too far at timer 61.
    for (const Case& c : {Case{1, 99, 0.0f, false}, Case{0, 60, 100.0f, false}, Case{0, 61, 600.0f, false}, Case{0, 61, 599.0f, true}}) {
        Fake<fn::func_802C33F4> stop;
        Fake<fn::func_802A0568> remove;
        Fake<fn::func_8029E914> position;
        Fake<fn::func_8029EF64> spawn;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x144, c.variant);
        word(h, obj + 0x154, c.timer);
        h.rdram.write_f32(obj + 0x15C, c.distance);
        h.call(func_802C4DD4, {whole_obj});
        ASSERT_EQ(stop.calls().size(), 1u);
        if (c.variant != 0) {
            ASSERT_EQ(remove.calls().size(), 1u);
            EXPECT_TRUE(position.calls().empty());
            continue;
        }
        ASSERT_EQ(position.calls().size(), c.children ? 2u : 1u);
        // The first position is set on waiting frames as well; the second, with 717 in place of
        // 626, belongs to the frame that spawns.
        EXPECT_EQ(position.calls()[0].a, (std::array<uint32_t, 4>{obj, 973, 0, 626}));
        ASSERT_EQ(spawn.calls().size(), c.children ? 3u : 0u);
        EXPECT_EQ(remove.calls().size(), c.children ? 1u : 0u);
        if (!c.children) {
            continue;
        }
        EXPECT_EQ(position.calls()[1].a, (std::array<uint32_t, 4>{obj, 973, 0, 717}));
        // The children differ in their index and in this last offset, so they are spread 200 to
        // either side of the middle one.
        const int32_t z[] = {0, -200, 200};
        for (uint32_t i = 0; i < 3; ++i) {
            const Call& s = spawn.calls()[i];
            EXPECT_EQ(s.a, (std::array<uint32_t, 4>{i, 0, 0, static_cast<uint32_t>(z[i])}));
            // Arguments past the fourth are passed on the stack, so the parent and the two values
            // after it are read from there.
            EXPECT_EQ(s.stack_words<3>(), (std::array<uint32_t, 3>{obj, 53, 0x13002898}));
        }
        // Removal has to be the final call, because the children are spawned with obj as an
        // argument.
        EXPECT_EQ(callee_order().back(), fn::func_802A0568);
    }
}
