// Sequence-driven object behaviours, effect spawns and the object-list sweep.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <map>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

uint32_t fb(float v) { return f32_to_bits(v); }
uint32_t sx(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
constexpr uint32_t O = 0x80210000, M = 0x80203000, P = 0x80202000, C = 0x80211000, E = 0x80212000;
constexpr uint32_t counter = 0x8033CA5C;
using Words = std::array<uint32_t, 4>;

// Sets up what the behaviours read: the current object through 0x80361160, the record through
// 0x8033CBD0, the state at O + 0x14C, the timer at O + 0x154 and the frame counter. The object's
// position and the point at M + 0x10 share no coordinate, so a check can tell a moved object from
// one left alone.
void scene(Harness& h, int32_t state, int32_t timer, int16_t frame) {
    h.rdram.write_words(0x80361160, {O});
    h.rdram.write_words(0x8033CBD0, {M});
    h.rdram.write_words(0x8032DF60, {P});
    h.rdram.write_words(O + 0x14C, {static_cast<uint32_t>(state)});
    h.rdram.write_words(O + 0x154, {static_cast<uint32_t>(timer)});
    half(h, counter, frame);
    h.rdram.write_words(M + 0x10, {fb(11.0f), fb(22.0f), fb(33.0f)});
    h.rdram.write_words(O + 0xA0, {fb(-1.0f), fb(1000.0f), fb(-3.0f)});
}

// func_80289488: value moved the fraction of the way to the target.
void blend(uint8_t*, velkor_context* ctx) {
    const float v = get_f32(ctx, 12), t = get_f32(ctx, 14), f = bits_to_f32(gpr(ctx, reg::a2));
    set_f32(ctx, 0, v + (t - v) * f);
}

// Uses the same single-precision steps as blend, so expected values match to the bit. For example,
// 1400.0 towards 100.0 by 0.03 gives about 1361.0.
float blended(float v, float t, float f) { return v + (t - v) * f; }

// func_8028956C and func_8028984C, as their callers use them.
int16_t divided(int16_t current, int16_t target, int16_t divisor) {
    // Narrowing the difference to 16 bits picks the shorter way round the circle. From 0xC000 to
    // 0x8200 with divisor 4, d is 0x3E00, a quarter is 0x0F80 and the result is 0xB080. The
    // division truncates, so a gap smaller than the divisor no longer closes.
    const int32_t d = static_cast<int16_t>(current - target);
    return static_cast<int16_t>(target + d - d / divisor);
}
int16_t stepped(int16_t current, int16_t target, int16_t step) {
    // Here d is target minus current, the reverse of divided, so the new value is target - d once
    // the step has been taken off. From 0x1000 towards -0x2000 by 90, d goes from -12288 to
    // -12198, and -8192 + 12198 = 4006, which is 0x1000 - 90.
    int32_t d = static_cast<int16_t>(target - current);
    if (d <= 0) {
        d += step;
        return d > 0 ? target : static_cast<int16_t>(target - d);
    }
    d -= step;
    // A change of sign means the step would pass the target, so the target itself is returned:
    // from 0x6F00 towards 0x7000 by 512, d goes from 256 to -256 and the result is 0x7000.
    return d < 0 ? target : static_cast<int16_t>(target - d);
}

} // namespace

TEST(Group15_131, FlyerStart) {
    // 177 at M + 0x30 sends the object to state 100, the branch covered by FlyerFromTheView; the
    // neighbouring 176 takes the path branch, state 1.
    for (const uint8_t preset : {uint8_t{177}, uint8_t{176}}) {
        SCOPED_TRACE(preset);
        Fake<fn::func_8029F66C> inactive;
        Fake<fn::func_8029EFFC> spawn(gives(C));
        Harness h;
        scene(h, 0, 5, 0);
        h.rdram.write(M + 0x30, {preset});
        h.rdram.write_words(O + 0xF8, {fb(1.0f), fb(2.0f)});
        h.call(func_8029B49C, {{O + 0xF8, 8}, {O + 0x14C, 4}, {O + 0x1AC, 4}});
        EXPECT_EQ(inactive.calls().size(), 1u);
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a, (Words{1, 0, 0, 0}));
        EXPECT_EQ(spawn.calls()[0].stack_words<4>(), (std::array<uint32_t, 4>{fb(2.0f), O, 142, 0x13004988}));
        // The returned child must be kept here: state 3 reads it back to end both objects in the
        // same call, as FlyerCircles checks.
        EXPECT_EQ(h.rdram.word(O + 0x1AC), C);
        EXPECT_EQ(h.rdram.word(O + 0xF8), 0u);
        EXPECT_EQ(h.rdram.word(O + 0xFC), 0u);
        EXPECT_EQ(h.rdram.word(O + 0x14C), preset == 177 ? 100u : 1u);
    }
}

TEST(Group15_131, FlyerAlongThePaths) {
    struct Case {
        const char* name;
        int16_t frame;
        int32_t timer;
        uint32_t path_end;
        bool placed, buzz;
        int32_t counter_after;
        uint32_t sound;
        int32_t state_after;
    };
    // One input is varied at a time: frame rows keep the timer at 10, and timer rows keep the
    // frame at 10, below the frame thresholds. Placement holds from frame 351 to 457 and the buzz
    // starts at frame 53. The counter at O + 0xF0 starts at 7 and moves by one, up at timers 73
    // and 82, down at 74 and 84. Only a path result of exactly 1 advances to state 2.
    const std::vector<Case> cases = {
        {"frame 350", 350, 10, 0, false, true, 7, 0, 1},     {"frame 351", 351, 10, 0, true, true, 7, 0, 1},
        {"frame 457", 457, 10, 0, true, true, 7, 0, 1},      {"frame 458", 458, 10, 0, false, true, 7, 0, 1},
        {"frame 52", 52, 10, 0, false, false, 7, 0, 1},      {"frame 53", 53, 10, 0, false, true, 7, 0, 1},
        {"paths end", 10, 10, 1, false, false, 7, 0, 2},     {"other result", 10, 10, 2, false, false, 7, 0, 1},
        {"timer 73", 10, 73, 0, false, false, 8, 0, 1},      {"timer 82", 10, 82, 0, false, false, 8, 0, 1},
        {"timer 74", 10, 74, 0, false, false, 6, 0, 1},      {"timer 84", 10, 84, 0, false, false, 6, 0, 1},
        {"timer 83", 10, 83, 0, false, false, 7, 0, 1},      {"timer 534", 10, 534, 0, false, false, 7, 0x04568081, 1},
        {"timer 581", 10, 581, 0, false, false, 7, 0x045E8081, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8029F620> active;
        Fake<fn::func_802CA190> buzz;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_8029B3C8> paths(gives(c.path_end));
        Harness h;
        scene(h, 1, c.timer, c.frame);
        h.rdram.write_words(O + 0xF0, {7});
        h.call(func_8029B49C, {{O + 0xA0, 12}, {O + 0xF0, 4}, {O + 0x14C, 4}});
        EXPECT_EQ(active.calls().size(), 1u);
        EXPECT_EQ(h.rdram.f32(O + 0xA0), c.placed ? 11.0f : -1.0f);
        // The object is placed 500.0 above the point at M + 0x10: 22.0 + 500.0 = 522.0. Otherwise
        // all three coordinates keep the values from scene.
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.placed ? 522.0f : 1000.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), c.placed ? 33.0f : -3.0f);
        ASSERT_EQ(buzz.calls().size(), c.buzz ? 1u : 0u);
        if (c.buzz) {
            EXPECT_EQ(buzz.calls()[0].a[0], 0x6002FF01u);
        }
        ASSERT_EQ(paths.calls().size(), 1u);
        EXPECT_EQ(paths.calls()[0].a[0], O);
        EXPECT_EQ(paths.calls()[0].a[1], 0x8032F32Cu);
        EXPECT_EQ(paths.calls()[0].a[2], 0x8032F214u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xF0)), c.counter_after);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], c.sound);
        }
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.state_after);
    }
}

TEST(Group15_131, FlyerWaitsForFrame720) {
    // The limit is strict: frame 720 still waits, 721 goes. The sound call is made in either case.
    for (const int16_t frame : {int16_t{720}, int16_t{721}}) {
        SCOPED_TRACE(frame);
        Fake<fn::func_802CA190> buzz;
        Harness h;
        scene(h, 2, 0, frame);
        h.call(func_8029B49C, {{O + 0xC4, 0x14}, {O + 0x100, 0x10}, {O + 0x14C, 4}});
        ASSERT_EQ(buzz.calls().size(), 1u);
        EXPECT_EQ(buzz.calls()[0].a[0], 0x6002FF01u);
        const bool go = frame > 720;
        EXPECT_EQ(h.rdram.word(O + 0x14C), go ? 3u : 2u);
        // While waiting, these fields stay at zero; the starting values of the circling state are
        // written only on the change to state 3.
        EXPECT_EQ(h.rdram.f32(O + 0x100), go ? 1400.0f : 0.0f);
        EXPECT_EQ(h.rdram.f32(O + 0x104), go ? -4096.0f : 0.0f);
        EXPECT_EQ(h.rdram.f32(O + 0x108), go ? 2048.0f : 0.0f);
        EXPECT_EQ(h.rdram.f32(O + 0x10C), go ? -200.0f : 0.0f);
        EXPECT_EQ(h.rdram.word(O + 0xC8), go ? 0x8000u : 0u);
        EXPECT_EQ(h.rdram.word(O + 0xD4), go ? 0xC000u : 0u);
        EXPECT_EQ(h.rdram.word(O + 0xC4), go ? 2048u : 0u);
    }
}

TEST(Group15_131, FlyerCircles) {
    // One plain frame plus the timers that add something: 31 the lowered call, 98 the end of both
    // objects, 14 a sound. The motion checks are the same for all four.
    for (const int32_t timer : {0, 31, 98, 14}) {
        SCOPED_TRACE(timer);
        Fake<fn::func_802CA190> buzz;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_80289488> ease(blend);
        // The value has bits above the low 16 to show that the result is stored as a whole word,
        // not cut to 0x2345.
        Fake<fn::func_8037A9A8> angle(gives(0x00012345));
        std::array<float, 3> centre{};
        Fake<fn::func_8037A788> place([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t from = gpr(ctx, reg::a0), out = gpr(ctx, reg::a1);
            centre = {lwc1(rdram, from), lwc1(rdram, from + 4), lwc1(rdram, from + 8)};
            swc1(rdram, out, 10.0f);
            swc1(rdram, out + 4, 20.0f);
            swc1(rdram, out + 8, 30.0f);
        });
        float lowered = 0.0f;
        // Records the height during the call, because the object is lowered only for its duration:
        // 95.0 - 158.0 here, and 95.0 again once the routine has returned.
        Fake<fn::func_802AE334> dust([&](uint8_t* rdram, velkor_context*) { lowered = lwc1(rdram, O + 0xA4); });
        Fake<fn::func_802A0568> end;
        Harness h;
        scene(h, 3, timer, 800);
        h.rdram.write_words(O + 0xC4, {2048, 0x8000, 0x1111, 0x2222, 0xC000});
        h.rdram.write_words(O + 0x100, {fb(1400.0f), fb(-4096.5f), fb(2048.0f), fb(-200.0f)});
        h.rdram.write_words(O + 0x1AC, {C});
        // -4096.5 truncates to -4096 (0xF000, entry 0xF00), not to -4097 (entry 0xEFF).
        h.rdram.plant_table<float>(0x80387000 + 4 * 0xEFF, {0.25f, 0.5f});
        h.call(func_8029B49C, {{O + 0xA0, 12}, {O + 0xC4, 0x14}, {O + 0x100, 0x10}});
        ASSERT_EQ(buzz.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(O + 0xC8), 0x8200u);
        // The distance is eased first and its new value is what func_8037A788 gets below, so the
        // order of these two steps matters.
        EXPECT_EQ(h.rdram.f32(O + 0x100), blended(1400.0f, 100.0f, 0.03f));
        ASSERT_EQ(angle.calls().size(), 1u);
        EXPECT_EQ(angle.calls()[0].f12, 200.0f);
        EXPECT_EQ(angle.calls()[0].f14, 600.0f);
        EXPECT_EQ(h.rdram.word(O + 0xD0), 0x00012345u);
        // The target is the angle already advanced to 0x8200, not the old 0x8000: a quarter of the
        // gap 0x3E00 is taken off, giving 0xB080.
        EXPECT_EQ(h.rdram.word(O + 0xD4), sx(divided(static_cast<int16_t>(0xC000), static_cast<int16_t>(0x8200), 4)));
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(centre, (std::array<float, 3>{-1128.0f, 560.0f, 4664.0f}));
        EXPECT_EQ(place.calls()[0].a[2], fb(blended(1400.0f, 100.0f, 0.03f)));
        EXPECT_EQ(place.calls()[0].a[3], sx(0x8200));
        EXPECT_EQ(place.calls()[0].stack[0], 0u);
        // Advances by 2048.0 after the old value has served for the table lookup, and the fraction
        // is kept.
        EXPECT_EQ(h.rdram.f32(O + 0x104), -2048.5f);
        EXPECT_EQ(h.rdram.f32(O + 0x108), blended(2048.0f, 512.0f, 0.05f));
        EXPECT_EQ(h.rdram.f32(O + 0x10C), blended(-200.0f, 0.0f, 0.05f));
        // 10.0 - 200.0: the offset at O + 0x10C is applied before its own blend. The blended
        // -190.0 would have given -180.0.
        EXPECT_EQ(h.rdram.f32(O + 0xA0), -190.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), 95.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), 30.0f);
        ASSERT_EQ(dust.calls().size(), timer == 31 ? 1u : 0u);
        if (timer == 31) {
            EXPECT_EQ(lowered, 95.0f - 158.0f);
        }
        ASSERT_EQ(end.calls().size(), timer == 98 ? 2u : 0u);
        if (timer == 98) {
            EXPECT_EQ(end.calls()[0].a[0], O);
            EXPECT_EQ(end.calls()[1].a[0], C);
        }
        ASSERT_EQ(sound.calls().size(), timer == 14 ? 1u : 0u);
        if (timer == 14) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x045F8081u);
        }
    }
}

TEST(Group15_131, FlyerFromTheView) {
    {
        Fake<fn::func_8029F620> active;
        std::array<float, 3> offset{};
        Fake<fn::func_8028CBF0> turn([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t o = gpr(ctx, reg::a2);
            offset = {lwc1(rdram, o), lwc1(rdram, o + 4), lwc1(rdram, o + 8)};
            const uint32_t out = gpr(ctx, reg::a0);
            swc1(rdram, out, 1.0f);
            swc1(rdram, out + 4, 2.0f);
            swc1(rdram, out + 8, 3.0f);
        });
        Harness h;
        scene(h, 100, 0, 0);
        h.call(func_8029B49C, {{O + 0xA0, 12}, {O + 0xC4, 0x14}, {O + 0x14C, 4}});
        EXPECT_EQ(active.calls().size(), 1u);
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[1], M + 0x10);
        EXPECT_EQ(turn.calls()[0].a[3], P + 0x10);
        EXPECT_EQ(offset, (std::array<float, 3>{-100.0f, 100.0f, 300.0f}));
        EXPECT_EQ(h.rdram.f32(O + 0xA0), 1.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), 2.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), 3.0f);
        EXPECT_EQ(h.rdram.word(O + 0xC4), 4096u);
        EXPECT_EQ(h.rdram.word(O + 0xC8), 0x9000u);
        EXPECT_EQ(h.rdram.word(O + 0xD0), 2048u);
        EXPECT_EQ(h.rdram.word(O + 0xD4), 0x9000u);
        EXPECT_EQ(h.rdram.word(O + 0x14C), 101u);
    }
    struct Case {
        const char* name;
        int32_t state, timer;
        int32_t state_after;
        bool turns;
    };
    // State 101 holds its angles through timer 60, turns from 61 and changes state after 105.
    // State 102 turns at once, but its angle at O + 0xC8 stays put from timer 62.
    for (const Case& c : std::vector<Case>{{"101 waits", 101, 60, 101, false},
                                           {"101 turns", 101, 61, 101, true},
                                           {"101 at 105", 101, 105, 101, true},
                                           {"101 ends", 101, 106, 102, true},
                                           {"102 early", 102, 61, 102, true},
                                           {"102 late", 102, 62, 102, true}}) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80289488> ease(blend);
        Fake<fn::func_8028AAD8> heading(gives(sx(0x7000)));
        Fake<fn::func_802A31E0> step;
        Harness h;
        scene(h, c.state, c.timer, 0);
        h.rdram.write_words(O + 0xB8, {fb(8.0f)});
        // 0x6F00 is 0x100 short of the heading 0x7000, less than the step of 512, so one call
        // lands exactly on the heading. The word at O + 0xD0 is non-zero so that its clear can be
        // seen.
        h.rdram.write_words(O + 0xC4, {0x1000, 0x6000, 0x3333, fb(5.0f), 0x6F00});
        h.call(func_8029B49C, {{O + 0xB8, 4}, {O + 0xC4, 0x14}, {O + 0x14C, 4}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.state_after);
        EXPECT_EQ(h.rdram.word(O + 0xD0), 0u);
        EXPECT_EQ(step.calls().size(), 1u);
        const uint32_t d4 = sx(stepped(0x6F00, 0x7000, 512));
        if (c.state == 101) {
            EXPECT_EQ(h.rdram.f32(O + 0xB8), c.turns ? blended(8.0f, -10.0f, 0.05f) : 8.0f);
            EXPECT_EQ(h.rdram.word(O + 0xC8), c.turns ? 0x6078u : 0x6000u);
            // Past timer 105 the fixed 3584 replaces the gradual 0x1000 + 0x40, in the same call
            // that changes the state.
            EXPECT_EQ(h.rdram.word(O + 0xC4), c.timer > 105 ? 3584u : c.turns ? 0x1040u : 0x1000u);
            EXPECT_EQ(h.rdram.word(O + 0xD4), c.turns ? d4 : 0x6F00u);
            if (c.turns) {
                ASSERT_EQ(heading.calls().size(), 1u);
                EXPECT_EQ(heading.calls()[0].a[0], O + 0xA0);
                EXPECT_EQ(heading.calls()[0].a[1], M + 0x10);
            }
        } else {
            EXPECT_EQ(h.rdram.f32(O + 0xB8), blended(8.0f, 60.0f, 0.05f));
            EXPECT_EQ(h.rdram.word(O + 0xD4), d4);
            // 0x6000 - 0x1800 = 18432, and 18432 / 30 truncates to 614, so one early call gives
            // 0x5D9A.
            EXPECT_EQ(h.rdram.word(O + 0xC8), c.timer < 62 ? sx(divided(0x6000, 0x1800, 30)) : 0x6000u);
            EXPECT_EQ(h.rdram.word(O + 0xC4), sx(stepped(0x1000, -0x2000, 90)));
        }
    }
}

TEST(Group15_131, FlyerAway) {
    struct Case {
        int32_t state, timer;
        float speed_field;
        bool sound;
    };
    // The sound needs all three conditions: state 1, timer 0 and 0.0 at O + 0x104. Each of the
    // other rows breaks one of them.
    for (const Case& c : std::vector<Case>{{0, 0, 0.0f, false}, {1, 0, 0.0f, true}, {1, 1, 0.0f, false},
                                           {1, 0, 1.0f, false}, {2, 0, 0.0f, false}}) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.timer << " " << c.speed_field);
        size_t draws = 0;
        // The first draw is 0.9 and later ones 0.25, so the two uses can be told apart; all three
        // states take exactly two draws.
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, draws++ == 0 ? 0.9f : 0.25f); });
        Fake<fn::func_8029F430> scale;
        Fake<fn::func_8037A69C> measure([](uint8_t* rdram, velkor_context* ctx) {
            // The measured distance of 50.0 is replaced by 14000.0 in the placement, while the
            // pitch gains 0x1000, from 0x0100 to 0x1100, and the yaw is kept.
            swc1(rdram, gpr(ctx, reg::a2), 50.0f);
            sh(rdram, gpr(ctx, reg::a3), 0x0100);
            sh(rdram, lw(rdram, gpr(ctx, reg::sp) + 0x10), 0x2000);
        });
        Fake<fn::func_8037A788> place;
        Fake<fn::func_8029AEF8> move;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A31E0> step;
        Harness h;
        scene(h, c.state, c.timer, 0);
        h.rdram.write_f32(0x8033777C, 3.5f);
        h.rdram.write_f32(O + 0x104, c.speed_field);
        h.call(func_8029BF64, {{O + 0xB8, 4}, {O + 0x14C, 4}});
        EXPECT_EQ(draws, 2u);
        EXPECT_EQ(h.rdram.f32(O + 0xB8), 27.5f);
        EXPECT_EQ(step.calls().size(), 1u);
        ASSERT_EQ(scale.calls().size(), c.state == 0 ? 1u : 0u);
        if (c.state == 0) {
            EXPECT_EQ(scale.calls()[0].f12, 3.5f);
            EXPECT_EQ(h.rdram.word(O + 0x14C), 1u);
        }
        ASSERT_EQ(move.calls().size(), c.state == 1 ? 1u : 0u);
        if (c.state == 1) {
            ASSERT_EQ(measure.calls().size(), 1u);
            EXPECT_EQ(measure.calls()[0].a[0], M + 0x10);
            EXPECT_EQ(measure.calls()[0].a[1], O + 0xA0);
            ASSERT_EQ(place.calls().size(), 1u);
            EXPECT_EQ(place.calls()[0].a[0], M + 0x10);
            EXPECT_EQ(place.calls()[0].a[2], fb(14000.0f));
            EXPECT_EQ(place.calls()[0].a[3], 0x1100u);
            EXPECT_EQ(place.calls()[0].stack[0], 0x2000u);
            // The move is aimed at the same memory that func_8037A788 was given for its result, so
            // the placement has to run first.
            EXPECT_EQ(move.calls()[0].a, (Words{O, place.calls()[0].a[1], 0, 0}));
            EXPECT_EQ(move.calls()[0].stack[0], 0u);
            EXPECT_EQ(move.calls()[0].stack[1], 8u);
        }
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30690081u);
        }
    }
}

TEST(Group15_131, EffectSpawn) {
    struct Case {
        int16_t frame;
        float draw;
        int16_t number;
        float y;
    };
    // The number fits the draw times 6, cut to an integer: 5.994 gives 5 and 3.0 gives 3. After
    // frame 700 the height is 150.0 lower, 2.0 + 200.0 - 150.0 = 52.0, while 700 itself is not yet
    // lowered.
    for (const Case& c : std::vector<Case>{{700, 0.999f, 5, 202.0f}, {701, 0.5f, 3, 52.0f}, {0, 0.0f, 0, 202.0f}}) {
        SCOPED_TRACE(c.frame);
        Fake<fn::func_8029EDCC> spawn(gives(E));
        Fake<fn::func_80383CB4> random([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, c.draw); });
        Harness h;
        scene(h, 0, 0, c.frame);
        h.rdram.write_f32(0x8033CBA8, 4.0f);
        h.rdram.write_words(E + 0xA0, {fb(1.0f), fb(2.0f), fb(3.0f)});
        h.rdram.write_words(E + 0xC4, {0x10, 0x20, 0xFFFFFF00});
        h.stack_args({sx(-7680), 0x6000, sx(-5), 25, 84, 0x1300565C});
        // Four arguments go in registers and the six above on the stack. The z offset carries a
        // stray upper half, 0x0001, which must be dropped to leave 0xF400 = -3072.
        h.sets({reg::v0}).args({O, sx(-100), 200, 0x0001F400}).call(func_8029C0E4, {{E, 0x200}, {0x8033CBA8, 4}});
        EXPECT_EQ(h.v0(), E);
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[0], O);
        EXPECT_EQ(spawn.calls()[0].a[1], 84u);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x1300565Cu);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(E + 0x40)), c.number);
        // The running number is stored in the child first and raised afterwards, so this child
        // gets 4.0 and the next would get 5.0.
        EXPECT_EQ(h.rdram.f32(E + 0x104), 4.0f);
        EXPECT_EQ(h.rdram.f32(0x8033CBA8), 5.0f);
        EXPECT_EQ(h.rdram.f32(E + 0xA0), -99.0f);
        EXPECT_EQ(h.rdram.f32(E + 0xA4), c.y);
        EXPECT_EQ(h.rdram.f32(E + 0xA8), -3069.0f);  // 3 + (s16)0xF400
        EXPECT_EQ(h.rdram.word(E + 0xC4), sx(0x10 - 7680));
        EXPECT_EQ(h.rdram.word(E + 0xC8), 0x6020u);
        EXPECT_EQ(h.rdram.word(E + 0xCC), 0xFFFFFEFBu);
        EXPECT_EQ(h.rdram.f32(E + 0xB8), 25.0f);
    }
}

TEST(Group15_131, SpawnsBySequenceWord) {
    struct Row {
        uint32_t behaviour;
        int32_t dx, dy, dz, c4, c8, cc, scale;
    };
    // Rows stand in call order. dx, dy and dz go in a1 to a3, then c4, c8, cc and scale on the
    // stack, ahead of 84 and the behaviour. Words not listed here expect no effects.
    const std::map<uint32_t, std::vector<Row>> table = {
        {7, {{0x1300565C, 0, 205, 500, 4096, 0x6000, -7680, 25},
             {0x1300565C, 0, 205, 800, 6144, 0x6000, -5120, 35},
             {0x1300565C, -100, 300, 500, 2048, 0x6000, 0, 25},
             {0x1300565C, 100, -200, 800, 0, 0x4000, 5120, 45},
             {0x1300565C, -80, 300, 350, 6144, 20480, 2560, 35},
             {0x1300565C, -300, 300, 500, 2048, 0x6000, 10240, 25},
             {0x1300565C, -400, -200, 800, 0, 0x4000, -5120, 45}}},
        {8, {{0x13005680, -100, -100, -700, 0, 0, -3840, 25},
             {0x13005680, -250, 255, -200, 0, 0, -5120, 25},
             {0x13005680, -100, 155, -600, 0, 0, -1280, 35},
             {0x13005680, 250, 200, -1200, 0, 0, -1792, 25},
             {0x13005680, -250, 255, -700, 0, 0, 0, 25}}},
        {9, {{0x1300565C, 50, 205, 500, 4096, 0x6000, 0, 35}, {0x1300565C, 0, 285, 800, 6144, 0x6000, 0, 35}}},
    };
    // 4 and 10 are non-zero words without spawns: they still move the object and clear its angles,
    // while 0 leaves it untouched.
    for (const uint32_t w : {0u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
        SCOPED_TRACE(w);
        Fake<fn::func_8029EDCC> child(gives(E));
        Fake<fn::func_8029C0E4> effect(gives(E));
        Harness h;
        scene(h, 0, 0, 0);
        h.rdram.write_words(0x8033CBCC, {w});
        h.rdram.write_words(O + 0xC4, {0x11, 0x22});
        h.call(func_8029C254, {{O + 0xA0, 12}, {O + 0xC4, 8}, {0x8033CBCC, 4}});
        // Cleared in each case, so a word written by func_8029A37C on one frame acts once.
        EXPECT_EQ(h.rdram.word(0x8033CBCC), 0u);
        EXPECT_EQ(h.rdram.f32(O + 0xA0), w ? 11.0f : -1.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), w ? 22.0f : 1000.0f);
        EXPECT_EQ(h.rdram.f32(O + 0xA8), w ? 33.0f : -3.0f);
        EXPECT_EQ(h.rdram.word(O + 0xC4), w ? 0u : 0x11u);
        EXPECT_EQ(h.rdram.word(O + 0xC8), w ? 0u : 0x22u);
        ASSERT_EQ(child.calls().size(), w == 5 || w == 6 ? 1u : 0u);
        if (w == 5 || w == 6) {
            EXPECT_EQ(child.calls()[0].a[0], O);
            EXPECT_EQ(child.calls()[0].a[1], w == 5 ? 222u : 102u);
            EXPECT_EQ(child.calls()[0].a[2], w == 5 ? 0x13005638u : 0x13005610u);
        }
        const auto rows = table.count(w) ? table.at(w) : std::vector<Row>{};
        ASSERT_EQ(effect.calls().size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            const Row& r = rows[i];
            EXPECT_EQ(effect.calls()[i].a, (Words{O, sx(r.dx), sx(r.dy), sx(r.dz)}));
            EXPECT_EQ(effect.calls()[i].stack_words<6>(),
                      (std::array<uint32_t, 6>{sx(r.c4), sx(r.c8), sx(r.cc), sx(r.scale), 84, r.behaviour}));
        }
    }
}

TEST(Group15_131, SevenEffectsNumbered) {
    // Here func_8029C0E4 runs for real, unlike in the test above, so the seven children need
    // separate memory, 0x200 bytes apart from E.
    uint32_t next = E;
    Fake<fn::func_8029EDCC> child([&](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next);
        next += 0x200;
    });
    Fake<fn::func_80383CB4> random([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.5f); });
    Harness h;
    scene(h, 0, 0, 0);
    h.rdram.write_words(0x8033CBCC, {7});
    h.rdram.write_f32(0x8033CBA8, 10.0f);
    h.call(func_8029C254, {{O + 0xA0, 12}, {O + 0xC4, 8}, {0x8033CBCC, 4}, {0x8033CBA8, 4}, {E, 0x200 * 7}});
    ASSERT_EQ(child.calls().size(), 7u);
    EXPECT_EQ(h.rdram.word(0x8033CBCC), 0u);
    EXPECT_EQ(h.rdram.f32(0x8033CBA8), 17.0f);
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(h.rdram.f32(E + 0x200 * i + 0x104), 10.0f + static_cast<float>(i));
    }
}

TEST(Group15_131, ChildOncePerBit) {
    struct Case {
        uint32_t have, bits;
        bool spawns;
    };
    // The spawn is refused when any requested bit is already set. 0x5 and 0x6 share 0x4, so
    // nothing is spawned and the free bit 0x2 is not added either; 0x5 with 0x2 passes and leaves
    // 0x7.
    for (const Case& c : std::vector<Case>{{0x0, 0x2, true}, {0x5, 0x2, true}, {0x5, 0x6, false}, {0x4, 0x4, false}}) {
        SCOPED_TRACE(::testing::Message() << c.have << " " << c.bits);
        Fake<fn::func_8029ED20> spawn(gives(E));
        Fake<fn::func_8029F0E0> copy;
        Harness h;
        scene(h, 0, 0, 0);
        h.rdram.write_words(O + 0xE0, {c.have});
        h.args({c.bits, 0x0003007B, 0x13001234}).call(func_8029C9CC, {{O + 0xE0, 4}});
        EXPECT_EQ(h.rdram.word(O + 0xE0), c.spawns ? (c.have | c.bits) : c.have);
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u);
        ASSERT_EQ(copy.calls().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(spawn.calls()[0].a, (Words{O, 0, 0x7B, 0x13001234}));
            EXPECT_EQ(copy.calls()[0].a[0], E);
            EXPECT_EQ(copy.calls()[0].a[1], O);
        }
    }
}

TEST(Group15_131, ListSweep) {
    constexpr uint32_t heads = 0x8033CBE0;
    constexpr uint32_t N = 0x80220000;
    Harness h;
    for (uint32_t i = 0; i < 13; ++i) {
        // An empty list is a head whose link at + 0x60 points back to itself; the last node of a
        // filled list points to its head. Heads are 104 bytes apart.
        h.rdram.write_words(heads + 104 * i + 0x60, {heads + 104 * i});
    }
    // list 0: three nodes (bytes 4, 5, 4); list 5: one node (byte 4); the others empty.
    const uint32_t a = N, b = N + 0x260, c = N + 0x4C0, d = N + 0x720;
    h.rdram.write_words(heads + 0x60, {a});
    h.rdram.write_words(a + 0x60, {b});
    h.rdram.write_words(b + 0x60, {c});
    h.rdram.write_words(c + 0x60, {heads});
    h.rdram.write_words(heads + 104 * 5 + 0x60, {d});
    h.rdram.write_words(d + 0x60, {heads + 104 * 5});
    for (const auto& [node, byte] : std::vector<std::pair<uint32_t, uint8_t>>{{a, 4}, {b, 5}, {c, 4}, {d, 4}}) {
        h.rdram.write(node + 0x19, {byte});
    }
    std::vector<uint32_t> released;
    Fake<fn::func_802C9B68> release([&](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t node = gpr(ctx, reg::a0);
        released.push_back(node);
        // Overwriting the link means the sweep must read the next node before it releases the
        // current one; otherwise it would go on to 0x80001000 after a.
        sw(rdram, node + 0x60, 0x80001000);  // the release unlinks the node
    });
    // The match uses the low byte of the second argument, 0x104 giving 4, so b with byte 5 is
    // skipped.
    h.args({0, 0x104}).call(func_8029CEDC, {{0x803610E8, 4}, {N, 0x800}});
    EXPECT_EQ(h.rdram.word(0x803610E8), heads);
    EXPECT_EQ(released, (std::vector<uint32_t>{a, c, d}));
}

TEST(Group15_131, ListSweepStopsOnABrokenRing) {
    constexpr uint32_t heads = 0x8033CBE0;
    constexpr uint32_t N = 0x80220000;
    Harness h;
    for (uint32_t i = 0; i < 13; ++i) {
        h.rdram.write_words(heads + 104 * i + 0x60, {heads + 104 * i});
    }
    h.rdram.write_words(heads + 104 * 2 + 0x60, {N});
    h.rdram.write_words(N + 0x60, {N});  // never comes back to its head
    h.rdram.write(N + 0x19, {9});
    // This fake leaves the link alone, so the sweep meets the same matching node again and again
    // until its own limit ends the walk at 240.
    Fake<fn::func_802C9B68> release;
    h.args({0, 9}).call(func_8029CEDC, {{0x803610E8, 4}});
    EXPECT_EQ(release.calls().size(), 240u);
}

TEST(Group15_131, EmptyRoutines) {
    // Called without any set-up or listed memory; the empty log shows that neither routine makes a
    // logged call.
    for (velkor_func_t* f : {func_8029C770, func_8029D1D8}) {
        Harness h;
        h.call(f);
        EXPECT_TRUE(call_log().empty());
    }
}
