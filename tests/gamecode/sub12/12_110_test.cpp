// Step routines of action group 1 and two movement routines.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Runs step and movement routines against planted memory and checks what they call, store and
// return. Fakes stand in for the routines they call: a fake records the argument registers and can
// supply a result, which is how a case steers the code into one branch. A case plants fields in
// the player, body and linked records, makes the call through the harness, then compares recorded
// calls, stored fields and v0. The loops build their fakes and Player anew per case, so call
// counts start from zero.
constexpr uint32_t wall = 0x80301000;
constexpr uint32_t linked = 0x80303000;
constexpr uint32_t point = 0x80304000;

// Holds the fake for the action change, so a test can see which action a step asked for without
// the real change running. That fake returns one, which lets a test tell a step that passes the
// result on (v0 is 1) from one that drops it (v0 is 0). The constructor also links the record at
// player + 0x98 and plants 0x00020000 at player + 0x14, a bit that the expected sound id
// 0x14020001 contains.
struct Player : PlayerHarness {
    Fake<fn::func_80252CF4> change{returns_one};
    Player() {
        rdram.write_words(player + 0x98, {linked});
        rdram.write_words(player + 0x14, {0x00020000});
    }
    // Gives the action of the latest change, or 0 when there was none. The case tables rely on
    // this: an action of 0 in a row means that no change may be requested.
    uint32_t changed_to() { return change.calls().empty() ? 0 : change.calls().back().a[1]; }
};

} // namespace

// Checks both outcomes of the routine: pushing along a wall or stopping. Angles are 16-bit, with
// 0x8000 as half a turn, and the wall angle is compared with the facing yaw of 0. A difference of
// 29127 either way still pushes, while 29128 stops, and so does a missing wall. Non-negative
// differences use animation 127, negative ones 128.
TEST(Group12_110, WallPushOrStop) {
    struct Case {
        bool has_wall;
        int32_t wall_angle;
        int16_t frame;
        bool pushed;
        uint32_t animation;
    };
    // Facing yaw 0.
    const Case cases[] = {{true, 29127, 5, true, 127}, {true, -29127, 25, true, 128},
                          {true, 29128, 5, false, 108}, {false, 0, 5, false, 108},
                          {true, 100, 20, true, 127}, {true, 100, 19, true, 127},
                          {true, 0, 5, true, 127}}; // a wall straight ahead (d = 0) is not on the negative side
    for (const Case& c : cases) {
        // The result 1.5 is deliberately unrelated to the input 8.0, whose true root is about
        // 2.83. The expected 196608 can therefore come only from this return value, not from a
        // distance worked out elsewhere.
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 1.5f); });
        Fake<fn::func_80251708> speed;
        // The angle is cut to 16 bits and sign-extended, so -29127 reaches the routine as a
        // negative 32-bit number, as a signed halfword result would in v0.
        Fake<fn::func_8037A9A8> angle(
            [&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(c.wall_angle))); });
        Fake<fn::func_80250B04> push;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80252000> tilt([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x0123); });
        Fake<fn::func_802509B8> animation;
        Fake<fn::func_80263EE4> land;
        Player h;
        // A wall pointer of 0 is the no-wall case. The normal planted next is then not reached
        // through the player, and the routine has to stop although the angle of 0 alone would
        // push.
        h.rdram.write_words(player + 0x60, {c.has_wall ? wall : 0});
        h.rdram.plant_table<float>(wall + 0x1C, {0.25f, 0.0f, 0.75f});
        h.rdram.plant_table<float>(player + 0x3C, {3.0f, 0.0f, 4.0f});
        h.rdram.plant_table<float>(point, {1.0f, 0.0f, 2.0f});
        // Above the limit on purpose: 8.0 goes in and the speed call must receive 6.0. That call
        // takes the float in an integer register, so its raw bits are compared.
        h.rdram.write_f32(player + 0x54, 8.0f);
        h.rdram.plant_table<int16_t>(body + 0x40, {c.frame});
        h.args({player, point}).call(func_80265DF8, {{player, 0x60}, {body, 0x40}});
        EXPECT_EQ(root.calls()[0].f12, 8.0f); // dz 2, dx 2
        EXPECT_EQ(speed.calls()[0].a[1], f32_to_bits(6.0f));
        if (c.pushed) {
            ASSERT_EQ(push.calls().size(), 1u);
            EXPECT_EQ(push.calls()[0].a[1], c.animation);
            EXPECT_EQ(push.calls()[0].a[2], 196608u); // 1.5 * 2 * 65536
            // The angle call takes the z part of the wall normal first and the x part second. The
            // unequal values 0.75 and 0.25 make a swap of the two show up.
            EXPECT_EQ(angle.calls()[0].f12, 0.75f);
            EXPECT_EQ(angle.calls()[0].f14, 0.25f);
            EXPECT_EQ(h.rdram.half(player + 0x18), 1u);
            // The word keeps the full 32-bit sum, while the halfword in the body record keeps the
            // low 16 bits. For 29127 the sum is 61895, and 29127 - 32768 = -3641 is stored as the
            // same 61895. For -29127 both hold 3641.
            EXPECT_EQ(h.rdram.word(player + 0x1C), static_cast<uint32_t>(c.wall_angle + 0x8000));
            EXPECT_EQ(h.rdram.half(body + 0x1C), static_cast<uint16_t>(c.wall_angle - 0x8000));
            EXPECT_EQ(h.rdram.half(body + 0x1E), 0x0123u);
            // The sound belongs to animation frames below 20: frame 19 plays it and frame 20 does
            // not. The word at player + 8 is checked as 1 on the frames that sound.
            EXPECT_EQ(sound.calls().size(), c.frame < 20 ? 1u : 0u);
            if (c.frame < 20) {
                EXPECT_EQ(sound.calls()[0].a[0], 0x14020001u);
                EXPECT_EQ(h.rdram.word(player + 8), 1u);
            }
        } else {
            EXPECT_TRUE(push.calls().empty());
            EXPECT_EQ(h.rdram.word(player + 4), 0x80000000u);
            EXPECT_EQ(animation.calls()[0].a[1], 108u);
            EXPECT_EQ(land.calls()[0].a[1], 6u);
            EXPECT_EQ(land.calls()[0].a[2], 18u);
        }
    }
}

TEST(Group12_110, LeanHeldToItsLimitsAndStepsOf512) {
    struct Case {
        float speed;
        int16_t facing, angle;
        int16_t roll, pitch;
        int32_t target_roll, target_pitch;
    };
    const Case cases[] = {
        {30.0f, 0x1000, 0, 0, 0, -6144, 4096},    // large speed and turn: 10240 and 5100 held
        {30.0f, -0x1000, 0, 0, 0, 6144, 4096},
        {100.0f, 0x2000, 0, 0, 0, -2730, 4096},   // 68266 keeps its low 16 bits first
        {12.0f, 100, 0, 0, 0, -100, 2040},
        {-5.0f, 0, 0, 0, 0, 0, 0},                // speed below 0: pitch target held at 0
        {36.6f, 0, 740, 0, 0, 2256, 4096},        // (36.6 x -740) / 12 = -2256.9998 (36.6 x (-740 / 12) = -2257.0)
        {12.0f, 100, 0, -3000, 1500, -100, 2040}, // the lean so far is where each step starts
    };
    for (const Case& c : cases) {
        std::vector<std::array<int32_t, 2>> moves;
        // This fake really takes the step, so the stored lean can be checked as well as the
        // arguments. It logs the pair of current value and target per call, roll first and pitch
        // second. From -3000 toward -100 it returns -2488.
        Fake<fn::func_8037A860> approach([&](uint8_t*, velkor_context* ctx) {
            moves.push_back({gpr_s(ctx, reg::a0), gpr_s(ctx, reg::a1)});
            EXPECT_EQ(gpr(ctx, reg::a2), 512u);
            EXPECT_EQ(gpr(ctx, reg::a3), 512u);
            const int32_t cur = gpr_s(ctx, reg::a0), target = gpr_s(ctx, reg::a1);
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(cur < target ? std::min(cur + 512, target) : std::max(cur - 512, target)));
        });
        Player h;
        h.rdram.write_f32(player + 0x54, c.speed);
        h.rdram.plant_table<int16_t>(player + 0x2E, {c.facing});
        h.rdram.plant_table<int16_t>(linked + 0x0C, {c.pitch});
        h.rdram.plant_table<int16_t>(linked + 0x10, {c.roll});
        // Starting from 10.0 rather than zero matters: the expected 55.0 is 45.0 above it, so a
        // plain store of 45.0 would not pass.
        h.rdram.write_f32(body + 0x24, 10.0f);
        // The extra 0x10000 sits above the 16-bit angle. The expected targets are worked out from
        // the low half alone, so a routine that used the whole register would miss them.
        h.args({player, static_cast<uint32_t>(0x10000 | static_cast<uint16_t>(c.angle))})
            .call(func_802661CC, {{linked, 0x18}, {body + 0x1E, 2}, {body + 0x24, 4}});
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_EQ(moves[0][0], c.roll) << c.speed;
        EXPECT_EQ(moves[1][0], c.pitch) << c.speed;
        EXPECT_EQ(moves[0][1], c.target_roll) << c.speed;
        EXPECT_EQ(moves[1][1], c.target_pitch) << c.speed;
        const int16_t roll = static_cast<int16_t>(h.rdram.half(linked + 0x10));
        // However far the target is, one call may move the roll by at most 512. The same roll then
        // goes unchanged to body + 0x1E and negated to linked + 0x16, so the three fields have to
        // stay in agreement.
        EXPECT_LE(std::abs(roll - c.roll), 512);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(linked + 0x16)), -roll);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(body + 0x1E)), roll);
        EXPECT_EQ(h.rdram.f32(body + 0x24), 55.0f);
    }
}

// Walks the braking step through its exits. Any of the input bits 0xF hands over to func_80253218
// unless 0x0010 is set, as 0x0018 shows. A reported stop changes to 0x0C00023D, and 0x2000 to
// 0x00800457. Otherwise the outcome of the ground step decides: 0 changes to 0x0100088C, 1 sets
// the word at player + 8, and 2 calls func_802642B4.
TEST(Group12_110, BrakingStep) {
    struct Case {
        uint16_t input;
        uint32_t stopped, outcome;
        uint32_t action;
        bool sound;
    };
    const Case cases[] = {
        {0x0001, 0, 0, 0, false},               // moves on through func_80253218
        {0x0011, 1, 0, 0x0C00023D, false},
        {0x2000, 0, 0, 0x00800457, false},
        {0x0000, 0, 0, 0x0100088C, true},
        {0x0000, 0, 1, 0, true},
        {0x0000, 0, 2, 0, true},
        {0x0008, 0, 0, 0, false},               // any bit of 0xF moves on
        {0x0018, 0, 1, 0, true},                // not with 0x0010 set
    };
    for (const Case& c : cases) {
        Fake<fn::func_80253218> leave(returns_one);
        Fake<fn::func_80265080> slow([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.stopped); });
        Fake<fn::func_80255D88> step([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.outcome); });
        Fake<fn::func_802642B4> fast;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80251274> rumble;
        Fake<fn::func_802509B8> animation;
        Player h;
        h.input(c.input);
        h.args({player}).sets({reg::v0}).call(func_80266E48, {{player + 8, 4}});
        EXPECT_EQ(h.changed_to(), c.action) << c.input;
        EXPECT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if ((c.input & 0x0010) == 0 && (c.input & 0x000F) != 0) {
            ASSERT_EQ(leave.calls().size(), 1u);
            EXPECT_EQ(leave.calls()[0].a[0], player);
            EXPECT_EQ(h.v0(), 1u);
        }
        if (c.sound) {
            // Outcome 0 requests an action here, and the faked change returns one, yet v0 must
            // still be 0. The step does not pass that result on and runs through to its sound,
            // rumble and animation.
            EXPECT_EQ(h.v0(), 0u);
            EXPECT_EQ(sound.calls()[0].a[0], 0x14020001u);
            EXPECT_EQ(step.calls().at(0).a[0], player);
            EXPECT_EQ(rumble.calls().at(0).a[0], player);
            EXPECT_EQ(animation.calls()[0].a[0], player);
            EXPECT_EQ(animation.calls()[0].a[1], 15u);
            EXPECT_EQ(h.rdram.word(player + 8), c.outcome == 1 ? 1u : 0u);
            ASSERT_EQ(fast.calls().size(), c.outcome == 2 ? 1u : 0u);
            for (const auto& call : fast.calls()) {
                // The fourth register is compared with itself, so whatever it holds passes. This
                // checks three arguments while still comparing the whole array.
                EXPECT_EQ(call.a, (std::array<uint32_t, 4>{player, 0x00020462, 0x0C00023D, call.a[3]}));
            }
        }
        if (c.stopped) {
            EXPECT_EQ(slow.calls()[0].a[0], player);
            EXPECT_EQ(slow.calls()[0].a[1], f32_to_bits(2.0f));
        }
    }
}

// Checks which exit wins when speed, timer and input flags compete. With 0x2002 at speed 12, timer
// 5 gives the jump 0x03000888, but timer 30 gives the action 0x018008AA. With 0x2000 alone, speed
// 9 leads to 0x00800457 with argument 9, and speed 10 already to 0x018008AA. A row fills in a
// jump, an action or the moving call, since one exit excludes the others.
TEST(Group12_110, SlideStepExits) {
    struct Case {
        uint16_t input, timer;
        float speed;
        uint32_t jump, action, argument;
        bool moving;
    };
    const Case cases[] = {
        {0x2002, 5, 12.0f, 0x03000888, 0, 0, false}, {0x2002, 30, 12.0f, 0, 0x018008AA, 0, false},
        {0x2000, 5, 9.0f, 0, 0x00800457, 9, false},  {0x0002, 30, 5.0f, 0x03000880, 0, 0, false},
        {0x0010, 5, 5.0f, 0, 0x04000445, 0, false},  {0x0008, 5, 5.0f, 0, 0x00840452, 0, false},
        {0x0000, 5, 5.0f, 0, 0, 0, true},
        {0x0002, 5, 10.0f, 0x03000880, 0, 0, false}, // not above 10: the later jump
        {0x2000, 5, 10.0f, 0, 0x018008AA, 0, false}, // 10 or more
        {0x2000, 5, 12.0f, 0, 0x018008AA, 0, false}, // fast and early, but without flag 0x0002
    };
    for (const Case& c : cases) {
        Fake<fn::func_802530A0> jump(returns_one);
        Fake<fn::func_80267FA4> moving(returns_zero);
        Player h;
        h.input(c.input);
        h.rdram.plant_table<uint16_t>(player + 0x1A, {c.timer});
        h.rdram.write_f32(player + 0x54, c.speed);
        h.args({player}).sets({reg::v0}).call(func_80268168, {{player + 0x1A, 2}});
        EXPECT_EQ(jump.calls().empty() ? 0 : jump.calls()[0].a[1], c.jump) << c.input << " " << c.timer;
        if (!jump.calls().empty()) {
            EXPECT_EQ(jump.calls()[0].a[2], 0u) << c.input;
            EXPECT_EQ(h.v0(), 1u) << c.input; // the jump's result is the step's
        }
        EXPECT_EQ(h.changed_to(), c.action);
        if (c.action) {
            EXPECT_EQ(h.change.calls()[0].a[2], c.argument);
        }
        // The timer counts up and stays at 30, so 5 becomes 6 and 30 is kept. Input 0x0008 leaves
        // before the count and the timer stays at 5; the other exits leave after it.
        EXPECT_EQ(h.rdram.half(player + 0x1A), c.input & 0x8 ? c.timer : c.timer < 30 ? c.timer + 1 : c.timer);
        ASSERT_EQ(moving.calls().size(), c.moving ? 1u : 0u);
        if (c.moving) {
            EXPECT_EQ(moving.calls()[0].a, (std::array<uint32_t, 4>{player, 0x0C008220, 0x03000880, 0x0100088C}));
            // Arguments beyond a3 travel on the stack, so the fifth one, 151, is found in the
            // first stack slot.
            EXPECT_EQ(moving.calls()[0].stack[0], 151u);
            EXPECT_EQ(h.v0(), 0u);
        }
    }
}

// These two steps mostly pass fixed arguments on. The first must return what the shared routine
// returned, here 1. The second returns 0 and forwards the word at player + 0x1C, planted as 3, as
// its fifth argument.
TEST(Group12_110, ForwardingSteps) {
    Fake<fn::func_802684AC> air(returns_one);
    Fake<fn::func_802687B8> pound;
    Player h;
    h.args({player}).sets({reg::v0}).call(func_802685C0);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(air.calls()[0].a, (std::array<uint32_t, 4>{player, 902, 0x0100088C, 137}));
    h.rdram.write_words(player + 0x1C, {3});
    h.args({player}).sets({reg::v0}).call(func_80268C48);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(pound.calls()[0].a, (std::array<uint32_t, 4>{player, 117, 100, 0}));
    EXPECT_EQ(pound.calls()[0].stack[0], 3u);
}

// The faked animation call returns the frame number, which picks the effect: frame 54 plays one
// sound, frame 68 the terrain sound, and frame 10 neither. The end of the animation is reported by
// a separate fake, so the action change can be tested apart from the frames.
TEST(Group12_110, PoundLanding) {
    struct Case {
        uint32_t frame, last;
        size_t sounds, terrain;
    };
    const Case cases[] = {{54, 0, 1, 0}, {68, 0, 0, 1}, {10, 1, 0, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80264D80> slow;
        Fake<fn::func_802515D8> once;
        Fake<fn::func_802509B8> animation([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.frame); });
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_802514AC> terrain;
        Fake<fn::func_80250940> last([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.last); });
        Player h;
        h.args({player}).sets({reg::v0}).call(func_80268D04);
        // Holds for the last frame too, where the change fake has returned one: the step requests
        // the new action but still reports 0.
        EXPECT_EQ(h.v0(), 0u);
        // These are the bits of the float 0.9, passed in an integer register.
        EXPECT_EQ(slow.calls()[0].a[1], 0x3F666666u);
        EXPECT_EQ(once.calls()[0].a[1], 0x04188081u);
        EXPECT_EQ(animation.calls()[0].a[1], 1u);
        EXPECT_EQ(sound.calls().size(), c.sounds);
        if (c.sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x24208081u);
        }
        ASSERT_EQ(terrain.calls().size(), c.terrain);
        if (c.terrain) {
            EXPECT_EQ(terrain.calls()[0].a[0], player);
            EXPECT_EQ(terrain.calls()[0].a[1], 0x04088081u);
        }
        EXPECT_EQ(h.changed_to(), c.last ? 0x0C400201u : 0u);
    }
}

// Runs two similar hanging steps through one table and a third on its own below. A step first asks
// the shared exit routine, giving it a table address and the value 0x802530A0. A nonzero answer
// becomes the result and the hang routine is skipped; otherwise the step picks an animation and
// hangs on.
TEST(Group12_110, HangingSteps) {
    struct Case {
        velkor_func_t* func;
        uint32_t table, sound;
        uint16_t input;
        uint32_t exit, word110;
        uint32_t animation;
        uint16_t input_after;
    };
    const Case cases[] = {
        {func_8026939C, 0x8032DCC8, 0x24138081, 0x0002, 0, 1, 18, 0x0000},
        {func_8026939C, 0x8032DCC8, 0x24138081, 0x4003, 0, 0, 17, 0x4003},
        {func_80269588, 0x8032DD10, 0x24118081, 0x0000, 0, 1, 192, 0x0000},
        {func_80269588, 0x8032DD10, 0x24118081, 0x0002, 1, 0, 0, 0x0000},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80268F78> exits([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.exit); });
        Fake<fn::func_80251120> sound;
        Fake<fn::func_80268DCC> hang;
        Player h;
        h.input(c.input);
        h.rdram.write_words(body + 0x110, {c.word110});
        h.args({player}).sets({reg::v0}).call(c.func, {{player + 2, 2}});
        EXPECT_EQ(h.v0(), c.exit);
        // Input 0x0002 is cleared to 0x0000 even in the row where the exit is taken, while 0x4003
        // stays as it was. A change that clears the input only when the step continues would fail
        // here.
        EXPECT_EQ(h.rdram.half(player + 2), c.input_after);
        EXPECT_EQ(exits.calls()[0].a, (std::array<uint32_t, 4>{player, c.table, 0x802530A0, exits.calls()[0].a[3]}));
        if (c.exit) {
            EXPECT_TRUE(hang.calls().empty());
            continue;
        }
        // The sound depends on bit 0x0001 of the input: it plays once when the bit is clear and is
        // silent for 0x4003, which has it set.
        EXPECT_EQ(sound.calls().size(), c.input & 0x1 ? 0u : 1u);
        if (!sound.calls().empty()) {
            EXPECT_EQ(sound.calls()[0].a[1], c.sound);
        }
        EXPECT_EQ(hang.calls()[0].a, (std::array<uint32_t, 4>{player, c.animation, 0x0100088C, hang.calls()[0].a[3]}));
    }
    // Tries both answers of the exit routine. With 0, the hang fake leaves 0x55 in v0, so the
    // expected 0 proves that the step sets its own result after that call.
    for (uint32_t exit : {1u, 0u}) {
        Fake<fn::func_80268F78> exits([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, exit); });
        // It has no result: v0 holds whatever it left there.
        Fake<fn::func_80268DCC> hang([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x55); });
        Player h;
        h.args({player}).sets({reg::v0}).call(func_80269170);
        EXPECT_EQ(h.v0(), exit);
        EXPECT_EQ(exits.calls()[0].a[1], 0x8032DC68u);
        EXPECT_EQ(hang.calls().size(), exit ? 0u : 1u);
        if (!exit) {
            EXPECT_EQ(hang.calls()[0].a[1], 87u);
        }
    }
}
