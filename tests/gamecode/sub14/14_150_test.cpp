// Oscillating scale, shake and small object routines.
#include "object_test_kit.h"

#include <cmath>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// The test plants one here for a free slot and zero for a full pool; the child spawned on leaving
// the box depends on this word being nonzero.
constexpr uint32_t free_list = 0x80361150;

} // namespace

// One call has to advance two independent oscillators and then judge the object's height. The
// phases sit at 0xF4 and 0xF8 with their signed steps right behind them, so 0x4560 plus 0xFFFFFF00
// steps back to 0x4460. Each scale is one plus sine times its own amplitude.
TEST(Group14_150, WobbleInDoublePrecisionAndRiseOutOfTheBox) {
    struct Case {
        const char* name;
        float height, y;
        uint32_t free_slots, interaction;
        bool removed, spawns, removed_by_hit;
    };
    // The comparison with the box height is strict: y 100 against height 100 stays inside, while
    // 100 against 50 counts as having left. The fourth row shows that a missing slot suppresses
    // the child but not the removal.
    const Case cases[] = {
        {"inside the box", 500, 100, 1, 0, false, false, false},
        {"at the box's height", 100, 100, 1, 0, false, false, false},
        {"left the box", 50, 100, 1, 0, true, true, false},
        {"left the box, no free slot", 50, 100, 0, 0, true, false, false},
        {"hit", 500, 100, 1, 0x8000, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80381BA0> box([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.height); });
        Fake<fn::func_8029EDCC> spawn;
        Fake<fn::func_802A0568> remove;
        Harness h;
        setup(h);
        // The two amplitudes are planted as doubles because the routine widens the sine,
        // multiplies and adds in double, and narrows once at the end. The expectations below
        // repeat that order, since single precision arithmetic could round differently.
        h.rdram.write_f64(0x80337930, 0.1);
        h.rdram.write_f64(0x80337938, 0.3);
        plant_sine(h, 0x1230, 0.7f);
        plant_sine(h, 0x4560, -0.2f);
        h.rdram.write_f32(O + 0xA0, 11);
        h.rdram.write_f32(O + 0xA4, c.y);
        h.rdram.write_f32(O + 0xA8, 33);
        // Only the low half of a phase selects the sine entry, so 0x7FFF1230 reads the sine
        // planted for 0x1230. The upper half must still survive the step, giving 0x7FFF1330.
        h.rdram.write_words(O + 0xF4, {0x7FFF1230, 0x00004560, 0x100, 0xFFFFFF00});
        h.rdram.write_words(O + 0x134, {c.interaction});
        h.rdram.write(O + 0x74, {0x00, 0x01});
        h.rdram.write_words(free_list, {c.free_slots});
        h.call(func_802A88A4, {{O, 0x260}});
        EXPECT_EQ(h.rdram.f32(O + 0x2C), static_cast<float>(1.0 + static_cast<double>(0.7f) * 0.1));
        EXPECT_EQ(h.rdram.f32(O + 0x30), static_cast<float>(1.0 + static_cast<double>(-0.2f) * 0.3));
        EXPECT_EQ(h.rdram.word(O + 0xF4), 0x7FFF1330u);
        EXPECT_EQ(h.rdram.word(O + 0xF8), 0x00004460u);
        EXPECT_EQ(box.calls()[0].f12, 11.0f);
        EXPECT_EQ(box.calls()[0].f14, 33.0f);
        // Leaving the box clears this halfword directly and lifts y by 5 in the same call, from
        // 100 to 105. A hit goes through the faked removal routine instead, so there the halfword
        // is still 1.
        EXPECT_EQ(h.rdram.half(O + 0x74), c.removed ? 0u : 1u);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.removed ? c.y + 5.0f : c.y);
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            // The fourth argument is taken from the recorded call itself, so this pins the first
            // three: parent, model and behaviour.
            EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{O, 165, 0x13002D28, spawn.calls()[0].a[3]}));
        }
        ASSERT_EQ(remove.calls().size(), c.removed_by_hit ? 1u : 0u);
        if (c.removed_by_hit) {
            EXPECT_EQ(remove.calls()[0].a[0], O);
        }
    }
}

// Drives a single action through its timeline, one timer value per harness. Timers 0 and 1 shift
// the object by -2, 2 and 3 by +2, and 4 and 5 leave it still. The swing runs from 6 to 21, and 26
// moves on to the next action. The rows sit on both sides of these borders.
TEST(Group14_150, ShakeThenSwingThenNextAction) {
    struct Case {
        int32_t t;
        float want_dx;
        bool sound, swings, ends;
    };
    const Case cases[] = {
        {0, -2, true, false, false}, {1, -2, false, false, false}, {2, 2, false, false, false},
        {3, 2, false, false, false}, {4, 0, false, false, false},  {5, 0, false, false, false},
        {6, 0, false, true, false},  {21, 0, false, true, false},  {22, 0, false, false, false},
        {25, 0, false, false, false}, {26, 0, false, false, true},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        setup(h);
        plant_sine(h, 0x2000, 0.5f);
        h.rdram.write_f32(O + 0xA0, 100);
        h.rdram.write_f32(O + 0xA8, 200);
        h.rdram.write_words(O + 0xC8, {0x77});
        h.rdram.write_words(O + 0xF4, {0x2000});
        h.rdram.write_words(O + 0x144, {0x000000FE}); // s8 -2: -512
        // Three consecutive words: the action number, one the test leaves at zero, and the timer
        // that selects the phase of the shake.
        h.rdram.write_words(O + 0x14C, {4, 0, static_cast<uint32_t>(c.t)});
        h.call(func_802A9114, {{O, 0x260}});
        // x and z get the same offset, so the shake runs along a diagonal. The two negative and
        // two positive frames cancel out, bringing the object back to where it began.
        EXPECT_EQ(h.rdram.f32(O + 0xA0), 100 + c.want_dx) << c.t;
        EXPECT_EQ(h.rdram.f32(O + 0xA8), 200 + c.want_dx) << c.t;
        EXPECT_EQ(sound.calls().size(), c.sound ? 1u : 0u) << c.t;
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x500EF081u);
        }
        // While swinging, the angle becomes 8192 plus the offset of -512, which is 7680. Outside
        // the swing the planted 0x77 must remain, proving that the angle is not written at all.
        EXPECT_EQ(h.rdram.word(O + 0xC8), c.swings ? static_cast<uint32_t>(8192 - 512) : 0x77u) << c.t;
        // Each swing frame adds 0x400, so the sixteen frames from 6 to 21 add 0x4000, a quarter
        // turn of a 16-bit angle. The last frame resets the phase, so a later swing starts from
        // zero again.
        EXPECT_EQ(h.rdram.word(O + 0xF4), c.swings ? 0x2400u : (c.ends ? 0u : 0x2000u)) << c.t;
        EXPECT_EQ(h.rdram.word(O + 0x14C), c.ends ? 5u : 4u) << c.t;
    }
}

// The halfword at parent + 2 decides between two paths. When it is set, the object is shown,
// placed at the parent and given two of its angles; when it is clear, the object is hidden and
// keeps its old angles.
TEST(Group14_150, FollowsADrawnParent) {
    for (uint8_t drawn : {0, 1}) {
        Fake<fn::func_8029F620> show;
        Fake<fn::func_8029F66C> hide;
        Fake<fn::func_8029F120> copy;
        Harness h;
        setup(h);
        h.rdram.write(parent + 2, {0x00, drawn});
        h.rdram.write_words(parent + 0xC4, {0x1111, 0x2222});
        h.rdram.write_words(O + 0xC8, {0x77});
        h.rdram.write_words(O + 0xD0, {0x88});
        h.call(func_802A94F8, {{O + 0xC8, 4}, {O + 0xD0, 4}});
        EXPECT_EQ(show.calls().size(), drawn ? 1u : 0u);
        EXPECT_EQ(hide.calls().size(), drawn ? 0u : 1u);
        // The angles cross over: the parent's word at 0xC8 goes to the same offset here, but its
        // word at 0xC4 lands at 0xD0. Distinct planted values would expose a straight copy.
        EXPECT_EQ(h.rdram.word(O + 0xC8), drawn ? 0x2222u : 0x77u);
        EXPECT_EQ(h.rdram.word(O + 0xD0), drawn ? 0x1111u : 0x88u);
        if (drawn) {
            EXPECT_EQ(copy.calls()[0].a[0], O);
            EXPECT_EQ(copy.calls()[0].a[1], parent);
        }
    }
}

// A thin forwarding routine, checked through the arguments it passes on. Two leading floats travel
// in f12 and f14 under this calling convention, yet they use up the first two argument positions,
// so the integer arrives in a2.
TEST(Group14_150, ParentRequestWithFixedSpeeds) {
    Fake<fn::func_802A958C> request;
    Harness h;
    h.call(func_802A9708);
    ASSERT_EQ(request.calls().size(), 1u);
    EXPECT_EQ(request.calls()[0].f12, 40.0f);
    EXPECT_EQ(request.calls()[0].f14, 40.0f);
    EXPECT_EQ(request.calls()[0].a[2], 64u);
}

// The value moves towards the target by at most one step and lands exactly on it when the gap is
// smaller: 4.5 towards 5 with step 1 gives 5, not 5.5. The result is 1 only if the value had
// already arrived on entry, so the landing call itself still returns 0.
TEST(Group14_150, ApproachWithoutPassing) {
    struct Case {
        float value, target, step, want;
        uint32_t result;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {10.0f, 9.5f, 1.0f, 9.5f, 0}, {9.5f, 9.5f, 1.0f, 9.5f, 1}, {10.0f, 5.0f, 1.0f, 9.0f, 0},
        {2.0f, 5.0f, 1.0f, 3.0f, 0},  {4.5f, 5.0f, 1.0f, 5.0f, 0}, {-1.0f, -3.0f, 0.5f, -1.5f, 0},
    };
    constexpr uint32_t value = 0x80300000;
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f32(value, c.value);
        // The first argument is a pointer, so the calling convention passes the floats after it in
        // integer registers, which is why they are given as raw bits.
        h.args({value, f32_to_bits(c.target), f32_to_bits(c.step)}).sets({reg::v0}).call(func_802A98C4, {{value, 4}});
        EXPECT_EQ(h.rdram.f32(value), c.want) << c.value << " -> " << c.target;
        EXPECT_EQ(h.v0(), c.result) << c.value << " -> " << c.target;
    }
    // NaN is neither above nor below the target, so there is no direction to step in, and the
    // routine has to report arrival.
    Harness h;
    h.rdram.write_f32(value, nan);
    h.args({value, f32_to_bits(1.0f), f32_to_bits(1.0f)}).sets({reg::v0}).call(func_802A98C4);
    EXPECT_EQ(h.v0(), 1u);
}

TEST(Group14_150, SmallSetters) {
    Harness h;
    setup(h);
    // Nonzero starting values make both stores visible, the zero as well as the 1600.
    h.rdram.write_words(O + 0xF4, {5, 6});
    h.call(func_802AA3C8, {{O + 0xF4, 8}});
    EXPECT_EQ(h.rdram.word(O + 0xF4), 0u);
    EXPECT_EQ(h.rdram.word(O + 0xF8), 1600u);
    h.rdram.write_f32(O + 0xA4, 123.5f);
    h.rdram.write_f32(O + 0xB8, 9.0f);
    h.call(func_802AB158, {{O + 0xB8, 4}, {O + 0x168, 4}});
    EXPECT_EQ(h.rdram.f32(O + 0xB8), 0.0f);
    EXPECT_EQ(h.rdram.f32(O + 0x168), 123.5f);
}

// Two actions alternate by timer. Action 1 holds speed 256 with sound until the timer exceeds 126;
// action 0 holds speed 0 in silence until it exceeds 60. On the switching frame the old action's
// speed and sound still apply, as with timer 127.
TEST(Group14_150, Spinner) {
    struct Case {
        int32_t action, timer;
        uint32_t want_speed, want_action;
        bool sound;
    };
    for (const Case& c : {Case{1, 10, 256, 1, true}, Case{1, 127, 256, 0, true}, Case{0, 60, 0, 0, false},
                          Case{0, 61, 0, 1, false}, Case{1, 126, 256, 1, true}}) {
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802A2BC4> spin;
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x118, {0x55});
        h.rdram.write_words(O + 0x14C, {static_cast<uint32_t>(c.action), 0, static_cast<uint32_t>(c.timer)});
        h.call(func_802AA774, {{O + 0x118, 4}, {O + 0x14C, 4}});
        EXPECT_EQ(h.rdram.word(O + 0x118), c.want_speed);
        EXPECT_EQ(h.rdram.word(O + 0x14C), c.want_action);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x40080001u);
        }
        const auto& log = call_log();
        // This call ends the routine in both actions, after the sound if there is one.
        EXPECT_EQ(log.back().callee, fn::func_802A2BC4);
    }
}

TEST(Group14_150, ModelFromTheSaveFlags) {
    struct Case {
        uint32_t own_flags, mask, file_bits;
        bool model, inherits;
    };
    // A model needs a common bit in mask and file bits: 4 and 6 share one, 4 and 3 do not. Flag
    // 0x400 on the object makes it keep its own parameter word instead of taking the parent's.
    for (const Case& c : {Case{0, 0x4, 0x6, true, true}, Case{0, 0x4, 0x3, false, true}, Case{0x400, 0x4, 0x4, true, false}}) {
        Fake<fn::func_802A3F24> table([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.mask); });
        Fake<fn::func_8027A1C8> file([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.file_bits); });
        Fake<fn::func_802A04C0> model;
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        setup(h);
        h.rdram.write(0x8032DDF4, {0x00, 0x02});
        h.rdram.write(0x8033BAC6, {0x00, 0x05});
        h.rdram.write_words(parent + 0x188, {0x83000000});
        h.rdram.write_words(O + 0x188, {0x91000000});
        h.rdram.write_words(O + 0x190, {c.own_flags});
        h.call(func_802AAF48, {{O + 0x188, 4}});
        const uint32_t word = c.inherits ? 0x83000000u : 0x91000000u;
        EXPECT_EQ(h.rdram.word(O + 0x188), word);
        // The lookup must use the word left after any inheritance, so its top byte is 0x83 with
        // the parent's word and 0x91 with the object's own.
        EXPECT_EQ(table.calls()[0].a[0], word >> 24);
        // Both stored numbers count from one while the file query counts from zero, so 2 and 5
        // become 1 and 4.
        EXPECT_EQ(file.calls()[0].a[0], 1u);
        EXPECT_EQ(file.calls()[0].a[1], 4u);
        ASSERT_EQ(model.calls().size(), c.model ? 1u : 0u);
        if (c.model) {
            EXPECT_EQ(model.calls()[0].a[0], 121u);
        }
        // The sound plays once whether or not a model was chosen.
        ASSERT_EQ(sound.calls().size(), 1u);
        EXPECT_EQ(sound.calls()[0].a[0], 0x8057FF91u);
    }
}

TEST(Group14_150, CountedFramesAndBlinkRemoval) {
    Fake<fn::func_802AB5C8> hit;
    Harness h;
    setup(h);
    h.rdram.write_words(O + 0xF0, {7});
    h.call(func_802AB70C, {{O + 0xF0, 4}});
    EXPECT_EQ(h.rdram.word(O + 0xF0), 8u);
    EXPECT_EQ(call_log()[0].callee, fn::func_802AB5C8);

    // Both passes share the harness, so the frame counter runs on from 8 to 9 and 10. Removal
    // follows the blink result directly, and the common hit routine still comes last, even after a
    // removal.
    for (uint32_t blink : {0u, 1u}) {
        Fake<fn::func_802A36A4> blinks([&](uint8_t*, velkor_context* ctx) { returns(ctx, blink); });
        Fake<fn::func_802A0568> remove;
        h.call(func_802AB748, {{O + 0xF0, 4}});
        EXPECT_EQ(blinks.calls()[0].a[0], 200u);
        EXPECT_EQ(blinks.calls()[0].a[1], 20u);
        EXPECT_EQ(remove.calls().size(), blink);
        EXPECT_EQ(call_log().back().callee, fn::func_802AB5C8);
    }
    EXPECT_EQ(h.rdram.word(O + 0xF0), 10u);
}

TEST(Group14_150, LaunchSetUp) {
    // The fake hands these out in order and has no third value, so the routine may draw at most
    // twice.
    float randoms[] = {0.5f, 0.25f};
    int next = 0;
    Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, randoms[next++]); });
    Fake<fn::func_80383BB0> random16([](uint8_t*, velkor_context* ctx) { returns(ctx, 0xBEEF); });
    Fake<fn::func_802A148C> script;
    Fake<fn::func_802A34A4> size;
    Fake<fn::func_802A05B4> clear;
    Harness h;
    setup(h);
    h.rdram.write_f32(O + 0x110, 2.0f);
    h.call(func_802AB7A4, {{O + 0xB0, 4}, {O + 0xB8, 4}, {O + 0xC8, 4}});
    EXPECT_EQ(h.rdram.f32(O + 0xB0), 37.0f);
    EXPECT_EQ(h.rdram.f32(O + 0xB8), 2.5f);
    EXPECT_EQ(h.rdram.word(O + 0xC8), 0xBEEFu);
    EXPECT_EQ(script.calls()[0].a[0], 0x1300091Cu);
    EXPECT_EQ(size.calls()[0].a[0], O);
    EXPECT_EQ(size.calls()[0].a[1], 0x803301F4u);
    // The clearing call has to be the last one logged, after the script and size calls.
    EXPECT_EQ(call_log().back().callee, fn::func_802A05B4);
}
