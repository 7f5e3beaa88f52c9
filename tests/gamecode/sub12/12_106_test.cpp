// Player interactions with objects.
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace gvda;
using namespace sub12;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

// Address of the object record the tests plant. The offsets used are 0xA0 for the position, 0xC8
// for the heading, 0x134 for the event word, 0x1F8 for the radius and 0x20C for the script.
constexpr uint32_t obj = 0x80301000;

struct Player : PlayerHarness {
    // The yaw is a signed halfword at 0x2E, the low half of the word at 0x2C. That is why a call
    // that turns the player lists the four bytes from 0x2C as written.
    void yaw(int16_t y) { rdram.plant_table<int16_t>(player + 0x2E, {y}); }
};

// Segment-relative form with a base of 0 for segment 19.
void segment_19(uint8_t*, velkor_context* ctx) {
    // Drops the top three address bits and adds the segment number in the top byte, so 0x80003DF8
    // becomes 0x13003DF8. The code under test can then compare planted scripts with segment 19
    // constants.
    set_gpr(ctx, reg::v0, (gpr(ctx, reg::a1) & 0x1FFFFFFF) + 0x13000000);
}

} // namespace

TEST(Group12_106, DoorKindByScript) {
    struct Case {
        uint32_t script, kind;
    };
    // The match is on the whole script address: 0x80003E1C gives kind 2, while 0x80003E20, one
    // word further on, matches nothing and gives 0.
    const Case cases[] = {{0x80003DF8, 1}, {0x80003DD8, 4}, {0x80003DB8, 8}, {0x80003E1C, 2}, {0x80003E20, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80277FA8> form(segment_19);
        Harness h;
        h.rdram.write_words(obj + 0x20C, {c.script});
        h.args({obj}).sets({reg::v0}).call(func_8024BFF0);
        EXPECT_EQ(h.v0(), c.kind);
        // The conversion must be asked for segment 19. The fake ignores this argument, so a wrong
        // segment number would show up only here.
        EXPECT_EQ(form.calls()[0].a[0], 19u);
    }
}

TEST(Group12_106, HeldObjectFixUp) {
    // Covers both states of the slot at 0x7C. An empty slot is filled from the word at 0x80 and
    // the object gets a script; an occupied slot is left alone and no script call is made.
    for (uint32_t held : {0u, 0x80302000u}) {
        Fake<fn::func_8029E1B0> script;
        Player h;
        h.rdram.write_words(player + 0x7C, {held, obj});
        h.args({player}).call(func_8024C66C, {{player + 0x7C, 4}});
        EXPECT_EQ(h.rdram.word(player + 0x7C), held ? held : obj);
        ASSERT_EQ(script.calls().size(), held ? 0u : 1u);
        if (!held) {
            EXPECT_EQ(script.calls()[0].a[0], obj);
            EXPECT_EQ(script.calls()[0].a[1], 0x13003464u);
        }
    }
}

// Different actions look at different inputs. The first two rows turn on the flag word at 0x190,
// where bit 0x4 refuses. The next two turn on the argument: 1 is accepted even with flag 0x4 set,
// and 2 is refused with no flags at all. The last row is an action that does not take part.
TEST(Group12_106, TakesPartByAction) {
    struct Case {
        uint32_t action, argument, flags, result;
    };
    const Case cases[] = {{0x00880456, 9, 0, 1}, {0x0188088A, 0, 4, 0}, {0x00800380, 1, 4, 1},
                          {0x00800457, 2, 0, 0}, {0x00000440, 0, 0, 0}};
    for (const Case& c : cases) {
        Player h;
        h.action(c.action);
        h.rdram.write_words(player + 0x1C, {c.argument});
        h.rdram.write_words(obj + 0x190, {c.flags});
        h.args({player, obj}).sets({reg::v0}).call(func_8024CB58);
        EXPECT_EQ(h.v0(), c.result) << std::hex << c.action;
    }
}

// The allowed angle depends on the script. For 0x80001850 the object's heading is compared with
// the player's yaw, up to 21845 (a third of a turn) either way. For 0x80002000 the angle toward
// the object is used, up to 10922 (a sixth of a turn). Both limits are inclusive, so one unit more
// is refused.
TEST(Group12_106, InteractionStartsWithinTheFacingAngle) {
    struct Case {
        uint32_t script;
        int16_t angle; // object heading, or the angle toward the object
        uint32_t action;
        uint32_t result, new_action;
    };
    const Case cases[] = {
        {0x80001850, 21845, 0, 7, 0x390},  {0x80001850, 21846, 0, 0, 0},
        {0x80001850, -21845, 0, 7, 0x390}, {0x80002000, 10922, 0x80000, 1, 0x385},
        {0x80002000, -10922, 0, 1, 0x383}, {0x80002000, 10923, 0, 0, 0},
        {0x80002000, 0, 0x800, 1, 0},
    };
    // A result of 7 is the value returned by the faked action change, passed through. A result of
    // 1 comes from the other script, whose caller does not see the 7 even when the action changes.
    for (const Case& c : cases) {
        Fake<fn::func_80277FA8> form(segment_19);
        Fake<fn::func_8024C16C> toward([&](uint8_t*, velkor_context* ctx) {
            // Sign-extends the 16-bit angle to the full register, as a function returning a signed
            // halfword does: -10922 arrives as 0xFFFFD556.
            set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(c.angle)));
        });
        Fake<fn::func_80252CF4> change([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 7); });
        Player h;
        // Input bit 0x0800 is the gate for the whole routine. The last block of this test plants
        // 0xF7FF, each bit but that one, and expects 0.
        h.rdram.plant_table<uint16_t>(player + 2, {0x0800});
        h.yaw(0);
        h.action(c.action);
        h.rdram.write_words(player + 0x78, {obj, 0});
        h.rdram.write_words(obj + 0x20C, {c.script});
        // The extra 0x10000 puts a bit above the heading's low half. For -21845 the word is
        // 0x1AAAB, so the code must cut it to 16 bits before comparing or storing it.
        h.rdram.write_words(obj + 0xC8, {static_cast<uint32_t>(0x10000 | static_cast<uint16_t>(c.angle))});
        h.args({player}).sets({reg::v0}).call(func_8024CC7C, {{player + 0x2C, 4}, {player + 0x80, 4}});
        EXPECT_EQ(h.v0(), c.result) << c.angle;
        EXPECT_EQ(h.rdram.word(player + 0x80), c.result ? obj : 0u) << c.angle;
        // No action change is expected in two situations: the angle was refused, or the action has
        // bit 0x800, where the interaction starts and returns 1 but leaves the action as it is.
        ASSERT_EQ(change.calls().size(), c.new_action ? 1u : 0u) << c.angle;
        if (c.new_action) {
            EXPECT_EQ(change.calls()[0].a[1], c.new_action);
        }
        // Only the 0x80001850 path turns the player, who takes over the object's heading exactly.
        // Yaw started at 0, so an unturned player would fail here.
        if (c.script == 0x80001850 && c.result) {
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(player + 0x2E)), c.angle);
        }
        // The angle is asked of the player toward the interaction object.
        ASSERT_EQ(toward.calls().size(), c.script == 0x80001850 ? 0u : 1u) << c.angle;
        if (c.script != 0x80001850) {
            EXPECT_EQ(toward.calls()[0].a[0], player);
            EXPECT_EQ(toward.calls()[0].a[1], obj);
        }
    }
    Player h;
    h.rdram.plant_table<uint16_t>(player + 2, {0xF7FF});
    h.args({player}).sets({reg::v0}).call(func_8024CC7C);
    EXPECT_EQ(h.v0(), 0u);
}

// A player closer than the summed radii is placed on the circle around the object. At (100, 130)
// the distance is 30, below 60, and the direction is +z, so z becomes 100 + 60 = 160. At distance
// 0 there is no direction, and the facing yaw is used.
TEST(Group12_106, PushOutOfAnObject) {
    struct Case {
        float px, pz;
        bool floor;
        bool moved;
        float ex, ez;
    };
    // Object at (100, 0, 100), radii 30 + 20 + extra 10 = 60.
    const Case cases[] = {
        {100.0f, 130.0f, true, true, 100.0f, 160.0f},   // pushed along +z
        {100.0f, 100.0f, true, true, 160.0f, 100.0f},   // at the centre: along the facing yaw (+x)
        {100.0f, 130.0f, false, false, 100.0f, 130.0f}, // no floor there
        {100.0f, 160.0f, true, false, 100.0f, 160.0f},  // not inside
    };
    for (const Case& c : cases) {
        Fake<fn::func_80323A50> root(sqrt_f12);
        Fake<fn::func_8037A9A8> angle(angle_of);
        Fake<fn::func_80380DE8> walls;
        // The floor search reports its surface through the pointer in a3. A null surface means
        // there is no ground at the new point, and the push must then be dropped.
        Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), c.floor ? 0x80303000 : 0);
        });
        Player h;
        plant_sine_table(h);
        h.yaw(0x4000);
        h.rdram.plant_table<float>(player + 0x3C, {c.px, 5.0f, c.pz});
        h.rdram.plant_table<float>(obj + 0xA0, {100.0f, 0.0f, 100.0f});
        h.rdram.write_f32(obj + 0x1F8, 30.0f);
        h.rdram.write_f32(body + 0x1F8, 20.0f);
        // The extra distance is the third integer argument, so the float travels as its raw bits.
        // The twelve writable bytes are the player's x, y and z.
        h.args({player, obj, f32_to_bits(10.0f)}).call(func_8024D578, {{player + 0x3C, 12}});
        EXPECT_NEAR(h.rdram.f32(player + 0x3C), c.ex, 1e-4);
        EXPECT_NEAR(h.rdram.f32(player + 0x44), c.ez, 1e-4);
        // Picks the rows where the player was inside, including the one whose move was dropped for
        // want of a floor. At exactly 60 units the player counts as outside, so the wall test must
        // not run.
        if (c.ex != c.px || c.ez != c.pz || !c.floor) {
            ASSERT_EQ(walls.calls().size(), 1u);
            // The wall test gets the address of the player's own y, not a copy. Its last float,
            // 50, is the fifth argument and so goes on the stack.
            EXPECT_EQ(walls.calls()[0].a[1], player + 0x40);
            EXPECT_EQ(walls.calls()[0].a[3], f32_to_bits(60.0f));
            EXPECT_EQ(walls.calls()[0].stack[0], f32_to_bits(50.0f));
            EXPECT_EQ(floor.calls()[0].f14, 5.0f);
        } else {
            EXPECT_TRUE(walls.calls().empty());
        }
    }
}

// Checks that the point after the wall test, not the one computed before it, goes to the floor
// search and then into the player. The result must also match to the last bit.
TEST(Group12_106, PushTakesThePointTheWallTestLeaves) {
    Fake<fn::func_80323A50> root(sqrt_f12);
    Fake<fn::func_8037A9A8> angle(angle_of);
    // The wall test moves the point it is handed: x + 3, the player's y + 1, z - 2.
    Fake<fn::func_80380DE8> walls([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0), lwc1(rdram, gpr(ctx, reg::a0)) + 3.0f);
        swc1(rdram, gpr(ctx, reg::a1), lwc1(rdram, gpr(ctx, reg::a1)) + 1.0f);
        swc1(rdram, gpr(ctx, reg::a2), lwc1(rdram, gpr(ctx, reg::a2)) - 2.0f);
        set_gpr(ctx, reg::v0, 1);
    });
    Fake<fn::func_80381900> floor([](uint8_t* rdram, velkor_context* ctx) { sw(rdram, gpr(ctx, reg::a3), 0x80303000); });
    Player h;
    plant_sine_table(h);
    h.rdram.plant_table<float>(player + 0x3C, {100.0f, 5.0f, 101.0f}); // along +z from the object
    h.rdram.plant_table<float>(obj + 0xA0, {100.0f, 0.0f, 100.0f});
    // The radii and the extra distance are about 36.88, 38.64 and 13.95, together 89.47. From z =
    // 100 the push gives 189.47, and the wall test's -2 leaves 187.47, which is 0x433B773E.
    h.rdram.write_words(obj + 0x1F8, {0x421382E7});
    h.rdram.write_words(body + 0x1F8, {0x421A918A});
    h.args({player, obj, 0x415F2227}).call(func_8024D578, {{player + 0x3C, 12}});
    ASSERT_EQ(walls.calls().size(), 1u);
    // The new x and z are temporaries on the stack. They reach the player only after a floor is
    // found, so a dropped push leaves both as they were.
    EXPECT_LT(walls.calls()[0].a[0], gvda::testing::stack_top);
    EXPECT_LT(walls.calls()[0].a[2], gvda::testing::stack_top);
    // R = extra + (radius + radius): (extra + radius) + radius ends 2 ulps away.
    ASSERT_EQ(floor.calls().size(), 1u);
    EXPECT_EQ(floor.calls()[0].f12, 103.0f);
    EXPECT_EQ(floor.calls()[0].f14, 6.0f);
    EXPECT_EQ(floor.calls()[0].a[2], 0x433B773Eu);
    EXPECT_EQ(h.rdram.f32(player + 0x3C), 103.0f);
    EXPECT_EQ(h.rdram.f32(player + 0x40), 6.0f);
    EXPECT_EQ(h.rdram.word(player + 0x44), 0x433B773Eu);
}

// Result 1 means heading minus the angle toward the object lies within a quarter turn, 16384
// included; otherwise it is 2. The difference wraps to 16 bits: 0x10010 - 0x20 is 0xFFF0, read as
// -16, hence 1.
TEST(Group12_106, FrontOrBehind) {
    struct Case {
        int32_t heading, toward;
        uint32_t result;
    };
    const Case cases[] = {{16384, 0, 1}, {16385, 0, 2}, {-16384, 0, 1}, {0x8000, 0, 2}, {0x10010, 0x20, 1}};
    for (const Case& c : cases) {
        Fake<fn::func_8037A9A8> angle(
            [&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(c.toward)); });
        Player h;
        h.rdram.plant_table<float>(player + 0x3C, {1.0f, 0.0f, 2.0f});
        h.rdram.plant_table<float>(obj + 0xA0, {4.0f, 0.0f, 6.0f});
        h.rdram.write_words(obj + 0xC8, {static_cast<uint32_t>(c.heading)});
        h.args({player, obj}).sets({reg::v0}).call(func_8024D804);
        EXPECT_EQ(h.v0(), c.result) << c.heading;
        // The angle function takes the z difference first: 6 - 2 = 4 in f12, then x, 4 - 1 = 3 in
        // f14. Both run from the player to the object.
        EXPECT_EQ(angle.calls()[0].f12, 4.0f);
        EXPECT_EQ(angle.calls()[0].f14, 3.0f);
    }
}

// The object's value of 2 adds 8 to the byte, and 250 + 8 wraps to 2 with no clamp. The handler
// returns 0, so an interaction pass would go on to the next pending bit, and it marks the object
// with 0x8000, the event that makes the pass skip it.
TEST(Group12_106, CoinHandlerAddsToTheByte) {
    Player h;
    h.rdram.write(player + 0xB3, {250});
    h.rdram.write_words(obj + 0x180, {2});
    h.args({player, 0x10, obj}).sets({reg::v0}).call(func_8024DBF0, {{player + 0xB3, 1}, {obj + 0x134, 4}});
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.byte(player + 0xB3), 2u); // 258 kept to 8 bits
    EXPECT_EQ(h.rdram.word(obj + 0x134), 0x8000u);
}

TEST(Group12_106, GrabHandler) {
    struct Case {
        uint32_t action, kind;
        bool grabbed;
    };
    // Success depends on the action and the kind together: under 0x400 kind 64 grabs but 32 does
    // not, while 0x442 grabs even with kind 0. Action bit 0x10000 ends the handler before it asks
    // for the kind.
    const Case cases[] = {{0x00000400, 64, true}, {0x04000440, 8, true}, {0x00000442, 0, true},
                          {0x00000400, 32, false}, {0x00010400, 64, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8024C1D8> kind([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, c.kind);
            set_gpr(ctx, reg::a1, 0xA1A1A1A1); // caller-saved: not kept across the call
        });
        Fake<fn::func_8024C51C> record_kind;
        Fake<fn::func_802521A0> follow;
        Fake<fn::func_80249310> music;
        Fake<fn::func_8024C6C0> release;
        Fake<fn::func_80252CF4> change(returns_one);
        Fake<fn::func_8024D578> push;
        Player h;
        h.action(c.action);
        // Handlers take the player, the interaction bit and the object, in that order. The
        // writable range runs from 0x78 through 0x87 and so holds the three slots checked below.
        h.args({player, 0x2, obj}).sets({reg::v0}).call(func_8024F6A4, {{player + 0x78, 0x10}});
        // One log shared by the fakes records their calls in order, which lets the test check the
        // sequence and not just that each call happened. Entry 0 is the kind query.
        const auto& log = gvda::testing::call_log();
        if (c.action & 0x10000) {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(h.v0(), 0u);
            continue;
        }
        ASSERT_EQ(kind.calls().size(), 1u);
        EXPECT_EQ(kind.calls()[0].a[0], player); // the kind of the object met
        EXPECT_EQ(kind.calls()[0].a[1], obj);
        if (c.grabbed) {
            EXPECT_EQ(h.v0(), 1u);
            ASSERT_EQ(log.size(), 6u);
            EXPECT_EQ(log[1].callee, fn::func_8024C51C);
            EXPECT_EQ(log[1].a[0], obj);
            EXPECT_EQ(log[1].a[1], c.kind);
            EXPECT_EQ(log[2].callee, fn::func_802521A0);
            EXPECT_EQ(log[2].a[0], player);
            EXPECT_EQ(log[3].callee, fn::func_80249310);
            EXPECT_EQ(log[4].callee, fn::func_8024C6C0);
            // Anything already held is released before the action change, the last of the six
            // calls.
            EXPECT_EQ(log[4].a[0], player);
            EXPECT_EQ(log[5].a[1], 0x20810446u);
            for (uint32_t slot : {0x78u, 0x80u, 0x84u}) EXPECT_EQ(h.rdram.word(player + slot), obj);
        } else {
            EXPECT_EQ(h.v0(), 0u);
            ASSERT_EQ(push.calls().size(), 1u);
            // Only three arguments are passed, so a3 holds whatever was left in it. Comparing it
            // with itself takes it out of the check. The refused grab uses the push routine tested
            // above, with 2.0 extra.
            EXPECT_EQ(push.calls()[0].a, (std::array<uint32_t, 4>{player, obj, f32_to_bits(2.0f), push.calls()[0].a[3]}));
            EXPECT_EQ(h.rdram.word(player + 0x78), 0u);
        }
    }
}

TEST(Group12_106, FrontProbe) {
    struct Case {
        uint32_t flags, action;
        float speed;
        uint32_t walls;
        bool bumped;
        uint32_t action_after;
    };
    // A bump needs a wall and a suitable flag and action. Under action 0x00800457 the speed counts
    // too: -1 does not bump and 0 does. Action 0x00800380 turns into 0x00800457 on a bump.
    const Case cases[] = {
        {0x100000, 0x00800380, 10.0f, 1, true, 0x00800457}, {0x000000, 0x00800380, 10.0f, 1, false, 0x00800380},
        {0x400000, 0x00800380, 10.0f, 0, false, 0x00800380}, {0x200000, 0x00800457, -1.0f, 2, false, 0x00800457},
        {0x200000, 0x00800457, 0.0f, 2, true, 0x00800457},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80251A48> probe([&](uint8_t* rdram, velkor_context* ctx) {
            EXPECT_NEAR(lwc1(rdram, gpr(ctx, reg::a0)), 50.0f, 1e-4); // yaw 0x4000: +x
            EXPECT_EQ(lwc1(rdram, gpr(ctx, reg::a0) + 4), 7.0f);
            set_gpr(ctx, reg::v0, c.walls);
        });
        Fake<fn::func_80251708> speed;
        Fake<fn::func_8031EB00> sound;
        Player h;
        plant_sine_table(h);
        h.yaw(0x4000);
        // Fills two neighbouring words: the flags at 4 and the word at 8, which starts as 0x1. A
        // bump adds bit 0x40000 and must keep that 0x1.
        h.rdram.write_words(player + 4, {c.flags, 0x1});
        h.action(c.action);
        h.rdram.write_f32(player + 0x40, 7.0f);
        h.rdram.write_f32(player + 0x54, c.speed);
        h.args({player}).call(func_80250230, {{player + 8, 8}});
        EXPECT_EQ(h.rdram.word(player + 0x0C), c.action_after);
        ASSERT_EQ(sound.calls().size(), c.bumped ? 1u : 0u);
        EXPECT_EQ(h.rdram.word(player + 8), c.bumped ? 0x40001u : 0x1u);
        if (c.bumped) {
            EXPECT_EQ(speed.calls()[0].a[1], f32_to_bits(-48.0f));
            EXPECT_EQ(sound.calls()[0].a[0], 0x0444B081u);
            EXPECT_EQ(sound.calls()[0].a[1], body + 0x54);
        }
        if (c.flags) {
            EXPECT_EQ(probe.calls()[0].a[1], f32_to_bits(80.0f));
            EXPECT_EQ(probe.calls()[0].a[2], f32_to_bits(5.0f));
        }
    }
}

TEST(Group12_106, FrontProbePointAlongTheFacingYaw) {
    // The probe point is handed over by address, so the values are copied while the fake runs and
    // checked after the call returns.
    std::array<float, 3> seen{};
    Fake<fn::func_80251A48> probe([&](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t k = 0; k < 3; ++k) seen[k] = lwc1(rdram, gpr(ctx, reg::a0) + 4 * k);
        set_gpr(ctx, reg::v0, 0);
    });
    Player h;
    plant_sine_table(h);
    h.yaw(0x1000); // sine and cosine differ
    h.rdram.write_words(player + 4, {0x100000});
    h.rdram.plant_table<float>(player + 0x3C, {1.5f, 7.0f, -2.5f});
    h.args({player}).call(func_80250230);
    ASSERT_EQ(probe.calls().size(), 1u);
    // Yaw 0x1000 divided by 16 gives table entry 256. The cosine is read 1024 entries later, a
    // quarter turn on, at 1280. The expected value repeats the same float steps, so exact equality
    // holds.
    EXPECT_EQ(seen[0], 1.5f + h.rdram.f32(0x80386000 + 4 * 256) * 50.0f);
    EXPECT_EQ(seen[1], 7.0f);
    EXPECT_EQ(seen[2], -2.5f + h.rdram.f32(0x80386000 + 4 * 1280) * 50.0f);
}

TEST(Group12_106, ObjectBitsClearTheTwoBytes) {
    struct Case {
        uint32_t bits;
        uint8_t da90, da94;
    };
    // Each byte survives only while a matching bit is present: 0x8032DA90 needs 0x4 or 0x800, and
    // 0x8032DA94 needs 0x2000. The last row sets each bit but those three, and both bytes are
    // cleared.
    const Case cases[] = {{0x4, 1, 0}, {0x800, 1, 0}, {0x2000, 0, 1}, {0xFFFFD7FB, 0, 0}};
    for (const Case& c : cases) {
        Fake<fn::func_80250230> probe;
        Player h;
        h.rdram.write_words(body + 0x70, {c.bits});
        h.rdram.write(0x8032DA90, {1});
        h.rdram.write(0x8032DA94, {1});
        h.args({player}).call(func_802503F0, {{player + 4, 4}, {0x8033B270, 4}, {0x8032DA90, 8}});
        EXPECT_EQ(h.rdram.byte(0x8032DA90), c.da90) << std::hex << c.bits;
        EXPECT_EQ(h.rdram.byte(0x8032DA94), c.da94) << std::hex << c.bits;
    }
}

// The pass walks a table of bit and handler pairs and takes on the bits pending at 0xA4. A bit is
// cleared once its turn comes, even when its object is skipped. A nonzero handler result ends the
// walk and leaves later bits pending: 0x24 becomes 0x20.
TEST(Group12_106, InteractionPassStopsAtTheFirstHandlerThatActs) {
    constexpr uint32_t handler_a = 0x80401000, handler_b = 0x80402000;
    constexpr uint32_t obj_a = 0x80305000, obj_b = 0x80306000;
    struct Case {
        uint32_t a_result;
        bool a_touch;
        uint32_t a_event;
        uint32_t pending_after;
        size_t b_calls;
        int16_t counter_after;
    };
    const Case cases[] = {
        {1, false, 0, 0x20, 0, 4},     // the second bit waits for the next frame
        {0, false, 0, 0x00, 1, 4},
        {0, true, 0, 0x00, 1, 5},      // the touch byte stops the countdown
        {1, false, 0x8000, 0x00, 1, 4}, // an object with event 0x8000 is passed over
    };
    for (const Case& c : cases) {
        IndirectFake a(handler_a, [&](uint8_t* rdram, velkor_context* ctx) {
            // The touch byte is set from inside the handler, so the countdown has to read it after
            // the handlers have run. With it set, the counter stays at 5 instead of dropping to 4.
            if (c.a_touch) sb(rdram, 0x8033B270, 1);
            set_gpr(ctx, reg::v0, c.a_result);
        });
        IndirectFake b(handler_b, returns_zero);
        Fake<fn::func_8024CBFC> source([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, gpr(ctx, reg::a1) == 0x4 ? obj_a : obj_b);
        });
        Fake<fn::func_80250230> probe;
        Player h;
        // Entries are eight bytes, a bit and then a handler address. Slots 2 and 7 are filled so
        // that the walk must step over entries that do not match.
        h.rdram.write_words(0x8032D950 + 8 * 2, {0x4, handler_a});
        h.rdram.write_words(0x8032D950 + 8 * 7, {0x20, handler_b});
        h.rdram.write_words(player + 0xA4, {0x24});
        h.rdram.plant_table<int16_t>(player + 0x26, {5});
        h.rdram.write_words(obj_a + 0x134, {c.a_event});
        h.rdram.write_words(player + 4, {0x00700001});
        h.rdram.write_words(body + 0x70, {0x2000});
        h.rdram.write(0x8032DA90, {1});
        h.rdram.write(0x8032DA94, {1});
        h.args({player}).call(func_802503F0, {{player + 4, 4}, {player + 0x26, 2}, {player + 0xA4, 4},
                                              {0x8033B270, 4}, {0x8032DA90, 8}});
        EXPECT_EQ(h.rdram.word(player + 0xA4), c.pending_after);
        EXPECT_EQ(a.calls().size(), c.a_event ? 0u : 1u);
        EXPECT_EQ(b.calls().size(), c.b_calls);
        if (!a.calls().empty()) {
            EXPECT_EQ(a.calls()[0].a, (std::array<uint32_t, 4>{player, 0x4, obj_a, a.calls()[0].a[3]}));
        }
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(player + 0x26)), c.counter_after);
        EXPECT_EQ(h.rdram.half(0x8033B272), 1u); // the counter was not 0
        // Bits 0x100000, 0x200000 and 0x400000, the ones the front probe looks at, are gone after
        // the pass, while the unrelated bit 0x1 stays.
        EXPECT_EQ(h.rdram.word(player + 4), 0x1u);
        EXPECT_EQ(h.rdram.byte(0x8032DA90), 0u);
        EXPECT_EQ(h.rdram.byte(0x8032DA94), 1u);
        EXPECT_EQ(probe.calls().size(), 1u);
    }
}

// Action bit 0x1000 shuts out interactions without losing them: the pending word keeps 0x4 and no
// object is looked up. The halfword at 0x8033B272 is a separate matter: with the counter at 0,
// only action bit 0x20000 sets it.
TEST(Group12_106, NoInteractionsDuringIntangibleActions) {
    Fake<fn::func_8024CBFC> source;
    Fake<fn::func_80250230> probe;
    Player h;
    h.action(0x00001000);
    h.rdram.write_words(player + 0xA4, {0x4});
    h.rdram.write_words(0x8032D950 + 16, {0x4, 0x80401000});
    h.args({player}).call(func_802503F0, {{player + 4, 4}, {0x8033B270, 4}, {0x8032DA90, 8}});
    EXPECT_TRUE(source.calls().empty());
    EXPECT_EQ(h.rdram.word(player + 0xA4), 0x4u);
    EXPECT_EQ(h.rdram.half(0x8033B272), 0u);
    h.action(0x00021000); // action bit 0x20000 with the counter at 0
    h.args({player}).call(func_802503F0, {{player + 4, 4}, {0x8033B270, 4}, {0x8032DA90, 8}});
    EXPECT_EQ(h.rdram.half(0x8033B272), 1u);
}

TEST(Group12_106, LowHeightWarning) {
    struct Case {
        float y;
        uint32_t duration, flags;
        bool queued;
    };
    // Both limits are exclusive here: 2047 queues the sound and 2048 does not, and a duration of
    // 20 passes where 30 fails. The duration is what the faked request returns.
    const Case cases[] = {{2047.0f, 20, 0, true}, {2048.0f, 20, 0, false}, {100.0f, 30, 0, false},
                          {100.0f, 20, 0x40000, false}, {100.0f, 20, 0xFFFBFFFF, true}}; // only 0x40000 stops it
    for (const Case& c : cases) {
        Fake<fn::func_8024A9CC> request([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.duration); });
        Fake<fn::func_8031EB00> sound;
        Player h;
        h.rdram.write_f32(player + 0x40, c.y);
        h.rdram.write_f32(player + 0x70, 0.0f);
        h.rdram.write_words(player + 4, {c.flags});
        h.args({player}).call(func_802505C8);
        ASSERT_EQ(sound.calls().size(), c.queued ? 1u : 0u) << c.y;
        if (c.queued) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x2410C081u);
            EXPECT_EQ(request.calls()[0].a[1], 19u);
        }
    }
}
