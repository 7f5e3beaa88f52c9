// What other parts of the game expect of the rumble patches, checked against their calls.
#include "scene_kit.h"

#include <functional>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Range;
using gvda::testing::Scene;
using Trace = std::vector<std::string>;

namespace {

constexpr uint32_t R = Scene::R, M = Scene::M, O = Scene::O, K = Scene::K, C = Scene::C, F = Scene::F, I = Scene::I;

} // namespace

// The object-sound routine: queued at the current object's +0x54 when bit 0 of its
// halfword +0x02 is set; three codes also call func_80801A50 with (3, 60), (5, 80), (3, 60).
TEST(RumbleContracts, ObjectSoundAsItsCallersUseIt) {
    struct Row {
        uint16_t flags;
        uint32_t code;
        Trace trace;
    };
    const Row rows[] = {
        {0x0001, 0x50684081, {"sound(0x50684081,K+0x54)", "rumble(3,60)"}},
        {0x8001, 0x50166081, {"sound(0x50166081,K+0x54)", "rumble(5,80)"}},
        {0x0003, 0x50030081, {"sound(0x50030081,K+0x54)", "rumble(3,60)"}},
        {0x0001, 0x30344081, {"sound(0x30344081,K+0x54)"}},
        {0xFFFE, 0x50684081, {}},
    };
    for (const Row& r : rows) {
        Scene s;
        s.half(K + 0x02, r.flags);
        s.run(func_802CA1E0, {r.code});
        EXPECT_EQ(s.trace(), r.trace) << std::hex << r.code;
    }
}

// The collected item: 0x3058FF81 at 0x803331F0, +0xAD of the state record plus 1, the
// object inactive and func_80801A50(5, 80), only when func_802A1424 returns 1.
TEST(RumbleContracts, CollectedItemAsItsCallersUseIt) {
    Scene s;
    s.returns(fn::func_802A1424, {1});
    s.half(K + 0x74, 3);
    s.run(func_802F3C54, {});
    EXPECT_EQ(s.trace(), (Trace{"802A1424(K,M)", "sound(0x3058FF81,L)", "rumble(5,80)"}));
    EXPECT_EQ(s.byte(R + 0xAD), 1u);
    EXPECT_EQ(s.half(K + 0x74), 0u);
}

// The pushed object: +0xF8 = a0 sign-extended from its low byte, +0x154 = 0, the s8 at
// 0x803327A4 = 5, then func_802CA1E0(0x30404081) and func_80801A50(50, 80).
TEST(RumbleContracts, PushedObjectAsItsCallersUseIt) {
    Scene s;
    s.run(func_802F5010, {0xABCDEF80}, {{0x803327A4, 1}});
    EXPECT_EQ(s.word(K + 0xF8), 0xFFFFFF80u);
    EXPECT_EQ(s.word(K + 0x154), 0u);
    EXPECT_EQ(s.byte(0x803327A4), 5u);
    EXPECT_EQ(s.trace(), (Trace{"802CA1E0(0x30404081)", "rumble(50,80)"}));
}

// The player update is called with the player's object; v0 = the state record's +0x08
// after the update, or 0 without a state.
TEST(RumbleContracts, PlayerUpdateTakesTheObjectAndReturnsTheFrameFlags) {
    Scene s;
    s.word(R + 0x0C, 0x0C400201);
    s.on(fn::func_80263898, [](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, R + 0x08, 0x00000400);
        set_gpr(ctx, reg::v0, 0);
    });
    EXPECT_EQ(s.run_v0(func_80254830, {M}), 0x400u);
    Scene none;
    none.word(R + 0x0C, 0);
    none.word(R + 0x08, 0x400);
    EXPECT_EQ(none.run_v0(func_80254830, {M}), 0u);
}

// The retrace handler: counts retraces, steps the reset counter, drains the task queue,
// asks a running task to yield, and messages both registered clients without blocking.
TEST(RumbleContracts, RetraceHandlerAsTheSchedulerUsesIt) {
    Scene s;
    s.word(0x8032D580, 7);
    s.byte(0x8032D584, 1);
    s.word(0x8032D56C, 1);
    s.word(0x8032D568, 1);
    s.word(0x8032D560, Scene::A);
    s.word(Scene::A, 0x80330000);
    s.word(Scene::A + 4, 0x65);
    s.run(func_8024669C, {}, {{0x8032D580, 8}});
    EXPECT_EQ(s.word(0x8032D580), 8u);
    EXPECT_EQ(s.byte(0x8032D584), 2u);
    EXPECT_EQ(s.trace(), (Trace{"802461EC()", "802463EC()", "8024659C()", "80801C4C()",
                                "osSendMesg_velkor(0x80330000,0x65,0)"}));
}

// The push interaction: v0 1 when taken (through the state change), else 0.
TEST(RumbleContracts, PushInteractionTakenOrNot) {
    Scene s;
    s.byte(O + 0x193, 0x04);
    s.returns(fn::func_8024C0B8, {1});
    EXPECT_EQ(s.run_v0(func_8024F7A8, {R, 0x10, O}), 1u);
    EXPECT_EQ(s.calls(fn::func_80252CF4).size(), 1u);
    Scene refused;
    EXPECT_EQ(refused.run_v0(func_8024F7A8, {R, 0x10, O}), 0u);
    EXPECT_TRUE(refused.calls(fn::func_80252CF4).empty());
}

// The landing with the landing test: sound at the player object's +0x54, bit 0x10000 of
// +0x08, func_80253178(R, 0x0002033C, 0), func_80801A50(5, 80), v0 1; else
// func_8026A224(R, a1)'s v0.
TEST(RumbleContracts, LandingTestAsItsCallersUseIt) {
    Scene s;
    s.returns(fn::func_8026A494, {1});
    EXPECT_EQ(s.run_v0(func_8026A598, {R, 0x00020460}), 1u);
    EXPECT_EQ(s.word(R + 0x08), 0x10000u);
    EXPECT_EQ(s.trace({fn::func_8031EB00, fn::func_80253178, fn::func_80801A50}),
              (Trace{"sound(0x240BD081,M+0x54)", "80253178(R,0x2033C,0)", "rumble(5,80)"}));
    Scene fall;
    fall.flt(R + 0x4C, -60.0f);
    fall.flt(R + 0xBC, 3500.0f);
    EXPECT_EQ(fall.run_v0(func_8026A598, {R, 0x00020460}), 1u);
    EXPECT_EQ(fall.trace({fn::func_8026A224, fn::func_80253178}),
              (Trace{"8026A224(R,0x20460)", "80253178(R,0x20460,0x4)"}));
}

// The airborne step: func_8026AA48, the movement step with a3, and v0 = its outcome; in
// the air the animation a2, on landing the state a1.
TEST(RumbleContracts, AirborneStepAsItsCallersUseIt) {
    Scene air;
    EXPECT_EQ(air.run_v0(func_8026B444, {R, 0x475, 67, 1}), 0u);
    EXPECT_EQ(air.trace(), (Trace{"8026AA48(R)", "move(R,0x1)", "anim(R,0x43)"}));
    Scene land;
    land.returns(fn::func_80256B24, {1});
    EXPECT_EQ(land.run_v0(func_8026B444, {R, 0x475, 67, 1}), 1u);
    EXPECT_EQ(land.word(R + 0x0C), 0x475u);
}

// The air step called with 0x00020462, 0x00020460, 2 and -16.0: the speed set first, the
// animation in the air, the first code taken on landing, v0 = the outcome.
TEST(RumbleContracts, AirStepWithItsCallersArguments) {
    Scene air;
    air.h.stack_args({f32_to_bits(-16.0f)});
    EXPECT_EQ(air.run_v0(func_8026D1B0, {R, 0x00020462, 0x00020460, 2}), 0u);
    EXPECT_EQ(air.trace(), (Trace{"speed(R,-16)", "move(R,0)", "anim(R,0x2)"}));
    Scene land;
    land.h.stack_args({f32_to_bits(-16.0f)});
    land.returns(fn::func_80256B24, {1});
    EXPECT_EQ(land.run_v0(func_8026D1B0, {R, 0x00020462, 0x00020460, 2}), 1u);
    EXPECT_EQ(land.word(R + 0x0C), 0x00020462u);
    EXPECT_EQ(land.trace({fn::func_8026A224}), (Trace{"8026A224(R,0x20460)"}));
}

// The damage step: +0xB2 raised by the object's (+0x78) amount, zero with flag 0x04; v0 =
// the amount, which its caller passes on to func_80253178.
TEST(RumbleContracts, DamageStepAsItsCallersUseIt) {
    Scene s;
    s.word(R + 0x78, O);
    s.word(O + 0x180, 6);
    EXPECT_EQ(s.run_v0(func_8024D8B0, {R}), 9u);
    EXPECT_EQ(s.byte(R + 0xB2), 36u);
    Scene spared;
    spared.word(R + 0x78, O);
    spared.word(O + 0x180, 6);
    spared.word(R + 0x04, 0x04);
    EXPECT_EQ(spared.run_v0(func_8024D8B0, {R}), 0u);
    EXPECT_EQ(spared.byte(R + 0xB2), 0u);
}

// The level's update and start as their dispatchers use them: the update returns 0, the
// start 1.
TEST(RumbleContracts, LevelUpdateAndStartResults) {
    Scene update;
    update.on(fn::func_8024A85C, [](uint8_t*, velkor_context*) {});
    update.half(0x8033B238, 1);
    EXPECT_EQ(update.run_v0(func_8024B3E4, {}), 0u);
    Scene start;
    EXPECT_EQ(start.run_v0(func_8024BA8C, {}, {{0x8033B23C, 0x30}}), 1u);
}

// The menu screens pass on func_8016F000's v0; the prompt is drawn at (90, 190).
TEST(RumbleContracts, MenuScreensAndThePrompt) {
    for (velkor_func_t* f : {func_8016F3CC, func_8016F4B0}) {
        Scene s;
        s.word(0x8032D5E4, I);
        s.returns(fn::func_8016F000, {0x1234});
        EXPECT_EQ(s.run_v0(f, {}), 0x1234u);
        EXPECT_EQ(s.calls(fn::func_8016F000).size(), 1u);
    }
    Scene p;
    p.word(0x8033B06C, 0x80200000);
    p.run(func_80174CA8, {90, 190}, {{0x801A7D10, 0x40}, {0x801B9A78, 2}, {0x8033B06C, 4}, {0x80200000, 0x40}});
    EXPECT_EQ(p.trace({fn::func_802D77DC}), (Trace{"802D77DC(146,190,0x801A7E7C)", "802D77DC(188,190,0x801A7E80)"}));
}

// The state handlers as their dispatchers use them: v0 0 while the state goes on; after a
// change that ends the handler, the change's result (1), so the dispatcher runs the new
// state in the same frame; after a change the handler goes on from, 0, and the new state
// runs from the next frame.
TEST(RumbleContracts, StateHandlersReturnTheChangeOnlyWhenItEndsTheHandler) {
    using Setup = std::function<void(Scene&)>;
    struct Row {
        const char* name;
        velkor_func_t* f;
        Setup setup;
        uint32_t v0;
        bool changed;
        std::initializer_list<uint32_t> args = {Scene::R};
    };
    auto input = [](uint16_t bits) { return [bits](Scene& s) { s.half(R + 0x02, bits); }; };
    auto word0 = [](uint32_t bits) { return [bits](Scene& s) { s.word(R + 0x00, bits); }; };
    auto moves = [](uint32_t outcome) { return [outcome](Scene& s) { s.returns(fn::func_80256B24, {outcome}); }; };
    auto steps = [](uint32_t r) { return [r](Scene& s) { s.returns(fn::func_80255D88, {r}); }; };
    auto phase = [](uint16_t p) { return [p](Scene& s) { s.half(R + 0x18, p); }; };
    auto timer = [](uint16_t t) { return [t](Scene& s) { s.half(R + 0x1A, t); }; };
    auto both = [](Setup a, Setup b) { return [a, b](Scene& s) { a(s); b(s); }; };
    auto hanging = [](Scene& s) {
        s.half(R + 0x02, 0x80);
        s.half(C, 5);
    };
    auto animation_ends = [](Scene& s) { s.half(M + 0x40, 39); };
    auto no_slope = [](Scene& s) {
        s.flt(F + 0x20, 1.0f);
        s.flt(C + 0x20, -1.0f);
        s.returns(fn::func_80255D88, {1});
    };
    auto gauge = [](Scene& s) { s.half(R + 0xAE, 0x200); };
    const Setup none = [](Scene&) {};
    const std::initializer_list<uint32_t> landing_args{Scene::R, 0x38, 62, 127};
    const std::initializer_list<uint32_t> kick_args{Scene::R, 0x385, 0x010008A1, 0x89};
    const Row rows[] = {
        {"8026B814 button", func_8026B814, input(0x8000), 1, true},
        {"8026B814 in the air", func_8026B814, none, 0, false},
        {"8026B90C button", func_8026B90C, input(0x8000), 1, true},
        {"8026B90C in the air", func_8026B90C, none, 0, false},
        {"8026C034 landed", func_8026C034, moves(1), 0, true},
        {"8026C034 spinning", func_8026C034, none, 0, false},
        {"8026C1E0 wall", func_8026C1E0, moves(2), 0, true},
        {"8026C1E0 diving", func_8026C1E0, none, 0, false},
        {"8026C9FC wall", func_8026C9FC, both(phase(1), moves(2)), 0, true},
        {"8026C9FC rising", func_8026C9FC, none, 0, false},
        {"8026CD0C landed", func_8026CD0C, moves(1), 0, true},
        {"8026CD0C sliding", func_8026CD0C, none, 0, false},
        {"8026CE50 landed", func_8026CE50, moves(1), 0, true},
        {"8026CE50 sliding", func_8026CE50, none, 0, false},
        {"8026CF28 landed", func_8026CF28, moves(1), 0, true},
        {"8026CF28 jumping", func_8026CF28, none, 0, false},
        {"8026E2B4 third bounce", func_8026E2B4, both(phase(2), moves(1)), 0, true},
        {"8026E2B4 in the air", func_8026E2B4, none, 0, false},
        {"8026E968 landed", func_8026E968, moves(1), 0, true},
        {"8026E968 flying", func_8026E968, none, 0, false},
        {"8026EC00 cancelled", func_8026EC00, input(0x8000), 1, true},
        {"8026EC00 landed", func_8026EC00, both([](Scene& s) { s.word(R + 0x04, 0x8); }, moves(1)), 0, true},
        {"8026EC00 flying", func_8026EC00, [](Scene& s) { s.word(R + 0x04, 0x8); }, 0, false},
        {"8026F158 let go", func_8026F158, none, 1, true},
        {"8026F158 holding", func_8026F158, word0(0x80), 0, false},
        {"8026F2EC cancelled", func_8026F2EC, input(0x2000), 1, true},
        {"8026F2EC falling", func_8026F2EC, none, 0, true},
        {"8026F2EC rising", func_8026F2EC, [](Scene& s) { s.flt(R + 0x4C, 10.0f); }, 0, false},
        {"8026F660 landed", func_8026F660, moves(1), 0, true},
        {"8026F660 twirling", func_8026F660, none, 0, false},
        {"8025E21C jump off", func_8025E21C, input(0x8000), 1, true},
        {"8025E21C riding", func_8025E21C, [](Scene& s) { s.half(R + 0xAE, 0x100); }, 0, false},
        {"8025EF58 let go", func_8025EF58, none, 1, true},
        {"8025EF58 animation ends", func_8025EF58, both(hanging, animation_ends), 0, true},
        {"8025EF58 hanging", func_8025EF58, hanging, 0, false},
        {"8025F1E4 let go", func_8025F1E4, none, 1, true},
        {"8025F1E4 off the end", func_8025F1E4, both(hanging, [](Scene& s) { s.returns(fn::func_8025ECFC, {2}); }), 0,
         true},
        {"8025F1E4 hanging", func_8025F1E4, hanging, 0, false},
        {"8025FB90 released", func_8025FB90, [](Scene& s) { s.word(M + 0x134, 0x4); }, 1, true},
        {"8025FB90 waiting", func_8025FB90, none, 0, false},
        {"8025FC6C launched", func_8025FC6C, both(phase(2), word0(0x2)), 0, true},
        {"8025FC6C climbing in", func_8025FC6C, none, 0, false},
        {"80260154 above", func_80260154, none, 1, true},
        {"80260154 spinning", func_80260154, [](Scene& s) { s.flt(O + 0x1FC, 100.0f); }, 0, false},
        {"8025A6FC frame 32", func_8025A6FC, timer(32), 0, true},
        {"8025A6FC flashing", func_8025A6FC, none, 0, false},
        {"8025A9AC room enough", func_8025A9AC, [](Scene& s) { s.flt(R + 0x6C, 200.0f); }, 1, true},
        {"8025A9AC sprung back", func_8025A9AC, both(both(phase(2), timer(14)), both(gauge, no_slope)), 0, true},
        {"8025A9AC squished", func_8025A9AC, no_slope, 0, false},
        {"8025AEA8 animation ends", func_8025AEA8, animation_ends, 1, true, landing_args},
        {"8025AEA8 landing", func_8025AEA8, none, 0, false, landing_args},
        {"80267504 jump", func_80267504, input(0x2), 1, true},
        {"80267504 off an edge", func_80267504, steps(0), 0, true},
        {"80267504 crawling", func_80267504, steps(1), 0, false},
        {"8026795C jump", func_8026795C, word0(0x2), 1, true},
        {"8026795C off an edge", func_8026795C, both(steps(0), gauge), 0, true},
        {"8026795C sliding", func_8026795C, both(steps(1), gauge), 0, false},
        {"80268338 jump", func_80268338, word0(0x2), 1, true},
        {"80268338 off an edge", func_80268338, steps(0), 0, true},
        {"80268338 stopping", func_80268338, steps(1), 0, false},
        {"802684AC kick", func_802684AC, both(timer(5), input(0x2)), 1, true, kick_args},
        {"802684AC off an edge", func_802684AC, steps(0), 0, true, kick_args},
        {"802684AC sliding", func_802684AC, steps(1), 0, false, kick_args},
        {"80268684 kick", func_80268684, input(0x2), 1, true},
        {"80268684 stopped", func_80268684,
         both(both(steps(1), animation_ends), [](Scene& s) { s.returns(fn::func_80264740, {1}); }), 0, true},
        {"80268684 sliding", func_80268684, steps(1), 0, false},
        {"80275794 drop", func_80275794, input(0x400), 1, true},
        {"80275794 throwing", func_80275794, none, 0, false},
        {"802758C0 drop", func_802758C0, input(0x400), 1, true},
        {"802758C0 throwing", func_802758C0, none, 0, false},
        {"80275A80 picked up", func_80275A80, both(phase(1), animation_ends), 0, true},
        {"80275A80 picking up", func_80275A80, none, 0, false},
        {"80275B34 let go", func_80275B34, input(0x2000), 1, true},
        {"80275B34 swinging", func_80275B34, none, 0, false},
        {"80262980 frame 48", func_80262980, timer(47), 1, true},
        {"80262980 shaking", func_80262980, none, 0, false},
        {"80271AA0 metal", func_80271AA0, [](Scene& s) { s.word(R + 0x04, 0x4); }, 1, true},
        {"80271AA0 running", func_80271AA0, none, 0, false},
        {"80272778 end", func_80272778, animation_ends, 0, true},
        {"80272778 rolling", func_80272778, none, 0, false},
        {"80272E3C in the water", func_80272E3C, none, 0, true},
        {"80272E3C falling", func_80272E3C, [](Scene& s) { s.flt(R + 0x4C, -10.0f); }, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Scene s;
        s.h.stack_args({136, 0x0C400201});
        r.setup(s);
        EXPECT_EQ(s.run_v0(r.f, r.args, {{0x8032DD34, 2}, {0x8033B342, 2}}), r.v0);
        EXPECT_EQ(s.calls(fn::func_80252CF4).size() + s.calls(fn::func_80253178).size() +
                      s.calls(fn::func_802530A0).size(),
                  r.changed ? 1u : 0u);
    }
}
