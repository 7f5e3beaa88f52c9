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

// The state handlers as their dispatchers use them: v0 0 while the state goes on, non-zero
// after the handler changed it.
TEST(RumbleContracts, StateHandlersReturnNonZeroAfterAChange) {
    using Setup = std::function<void(Scene&)>;
    struct Row {
        const char* name;
        velkor_func_t* f;
        Setup changes, keeps;
        std::initializer_list<uint32_t> args = {Scene::R};
    };
    auto input = [](uint16_t bits) { return [bits](Scene& s) { s.half(R + 0x02, bits); }; };
    auto word0 = [](uint32_t bits) { return [bits](Scene& s) { s.word(R + 0x00, bits); }; };
    auto moves = [](uint32_t outcome) { return [outcome](Scene& s) { s.returns(fn::func_80256B24, {outcome}); }; };
    auto steps = [](uint32_t r) { return [r](Scene& s) { s.returns(fn::func_80255D88, {r}); }; };
    auto both = [](Setup a, Setup b) { return [a, b](Scene& s) { a(s); b(s); }; };
    auto hanging = [](Scene& s) {
        s.half(R + 0x02, 0x80);
        s.half(C, 5);
    };
    auto animation_ends = [](Scene& s) { s.half(M + 0x40, 39); };
    const Setup none = [](Scene&) {};
    const Row rows[] = {
        {"8026B814", func_8026B814, input(0x8000), none},
        {"8026B90C", func_8026B90C, input(0x8000), none},
        {"8026C034", func_8026C034, moves(1), none},
        {"8026C1E0", func_8026C1E0, moves(2), none},
        {"8026C9FC", func_8026C9FC, both([](Scene& s) { s.half(R + 0x18, 1); }, moves(2)), none},
        {"8026CD0C", func_8026CD0C, moves(1), none},
        {"8026CE50", func_8026CE50, moves(1), none},
        {"8026CF28", func_8026CF28, moves(1), none},
        {"8026E2B4", func_8026E2B4, both([](Scene& s) { s.half(R + 0x18, 2); }, moves(1)), none},
        {"8026E968", func_8026E968, moves(1), none},
        {"8026EC00", func_8026EC00, input(0x8000), [](Scene& s) { s.word(R + 0x04, 0x8); }},
        {"8026F158", func_8026F158, none, word0(0x80)},
        {"8026F2EC", func_8026F2EC, input(0x2000), [](Scene& s) { s.flt(R + 0x4C, 10.0f); }},
        {"8026F660", func_8026F660, moves(1), none},
        {"8025E21C", func_8025E21C, input(0x8000), [](Scene& s) { s.half(R + 0xAE, 0x100); }},
        {"8025EF58", func_8025EF58, none, hanging},
        {"8025F1E4", func_8025F1E4, none, hanging},
        {"8025FB90", func_8025FB90, [](Scene& s) { s.word(M + 0x134, 0x4); }, none},
        {"8025FC6C", func_8025FC6C, both([](Scene& s) { s.half(R + 0x18, 2); }, word0(0x2)), none},
        {"80260154", func_80260154, none, [](Scene& s) { s.flt(O + 0x1FC, 100.0f); }},
        {"8025A6FC", func_8025A6FC, [](Scene& s) { s.half(R + 0x1A, 32); }, none},
        {"8025A9AC", func_8025A9AC, [](Scene& s) { s.flt(R + 0x6C, 200.0f); },
         both(steps(1), [](Scene& s) {
             s.flt(F + 0x20, 1.0f);
             s.flt(C + 0x20, -1.0f);
         })},
        {"8025AEA8", func_8025AEA8, animation_ends, none, {Scene::R, 0x38, 62, 127}},
        {"80267504", func_80267504, input(0x2), steps(1)},
        {"8026795C", func_8026795C, word0(0x2), both(steps(1), [](Scene& s) { s.half(R + 0xAE, 0x200); })},
        {"80268338", func_80268338, word0(0x2), steps(1)},
        {"802684AC", func_802684AC, [](Scene& s) {
             s.half(R + 0x1A, 5);
             s.half(R + 0x02, 0x2);
         },
         steps(1), {Scene::R, 0x385, 0x010008A1, 0x89}},
        {"80268684", func_80268684, input(0x2), steps(1)},
        {"80275794", func_80275794, input(0x400), none},
        {"802758C0", func_802758C0, input(0x400), none},
        {"80275A80", func_80275A80, both([](Scene& s) { s.half(R + 0x18, 1); }, animation_ends), none},
        {"80275B34", func_80275B34, input(0x2000), none},
        {"80262980", func_80262980, [](Scene& s) { s.half(R + 0x1A, 47); }, none},
        {"80271AA0", func_80271AA0, [](Scene& s) { s.word(R + 0x04, 0x4); }, none},
        {"80272778", func_80272778, animation_ends, none},
        {"80272E3C", func_80272E3C, none, [](Scene& s) { s.flt(R + 0x4C, -10.0f); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (bool change : {true, false}) {
            Scene s;
            s.h.stack_args({136, 0x0C400201});
            (change ? r.changes : r.keeps)(s);
            EXPECT_EQ(s.run_v0(r.f, r.args, {{0x8032DD34, 2}, {0x8033B342, 2}}), change ? 1u : 0u) << (change ? "after a change" : "kept");
            EXPECT_EQ(s.calls(fn::func_80252CF4).size() + s.calls(fn::func_80253178).size() +
                          s.calls(fn::func_802530A0).size(),
                      change ? 1u : 0u);
        }
    }
}
