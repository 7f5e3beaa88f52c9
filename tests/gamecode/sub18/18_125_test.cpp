// Object behaviour routines 0x802EF524-0x802F7068.
#include "game_test_kit.h"
#include "callee_fakes.h"
#include "object_fixture.h"

#include <cstring>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

// The first 0x260 bytes of the object, handed to h.call as memory the routine may change. Memory
// changed elsewhere is listed beside it, such as the word at child + 0xC8 in the spawner test;
// memory that is just read, such as peer in HomingFlyer, is not listed.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
constexpr uint32_t child = 0x80203000;

// func_802E5208's contract for a test: within when the range is at least `reach`.
auto reach(uint32_t r) {
    // Captures r by value, so the callable stays valid after reach returns. The range under test
    // arrives in a3 and the answer goes to v0 as 1 or 0. Two neighbouring cases can therefore pin
    // the range a routine passes: if reach(3000) answers yes and reach(3001) answers no, a3 was
    // 3000.
    return [r](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a3) >= r ? 1 : 0); };
}

} // namespace

// The state word at +0x14C selects the branch. State 0 waits for a range of 3000, then shows the
// object and moves to 1; state 1 runs the step; state 2 goes back to 0 at a range of 5000. State 3
// does nothing of its own, yet +0xE4 still becomes 5.5, so that store does not depend on the
// state.
TEST(Group18_125, ThreeStateWatcher) {
    struct Case {
        int32_t state;
        uint32_t reach;
        int32_t state_after;
        bool shown, step;
    };
    for (const Case& c : {Case{0, 3000, 1, true, false}, Case{0, 3001, 0, false, false}, Case{1, 0, 1, false, true}, Case{2, 5000, 0, false, false},
                          Case{2, 5001, 2, false, false}, Case{3, 0, 3, false, false}}) {
        Fake<fn::func_802E5208> in_range(reach(c.reach));
        // The fakes are built anew for each case, so the call counts checked below belong to a
        // single run.
        Fake<fn::func_802A05D4> solid;
        Fake<fn::func_802EF3F4> step;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, c.state);
        // Both bits are planted so that the check can tell clearing bit 0x10 from clearing the
        // whole half: 0x11 must become 0x01, not 0.
        half(h, obj + 2, 0x0011);
        h.call(func_802EF524, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), 5.5f);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(h.rdram.half(obj + 2), c.shown ? 0x01u : 0x11u);
        EXPECT_EQ(solid.calls().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(step.calls().size(), c.step ? 1u : 0u);
    }
}

// In state 0 the questions form a chain: the range query must succeed before talk is asked, talk
// must return 2 before choice is asked, and the result of choice decides whether the state becomes
// 1. The other states keep their number and just run their own callees.
TEST(Group18_125, FiveStateActor) {
    struct Case {
        int32_t state;
        uint32_t near, talk, choice;
        int32_t state_after;
        // Callees this state reaches before the shared tail, in call order. State 5 has none,
        // which shows that the tail runs even for a state without a branch.
        std::vector<uint32_t> body;
    };
    // The first two rows differ in the low half of the choice result. 0x10000 is nonzero as a word
    // but leaves the state at 0, while 0x10001 moves it to 1, so a routine that tested the whole
    // word would fail the second row.
    const Case cases[] = {
        {0, 1, 2, 0x10001, 1, {fn::func_802E5208, fn::func_80257640, fn::func_8028FF04, fn::func_80257640}},
        {0, 1, 2, 0x10000, 0, {fn::func_802E5208, fn::func_80257640, fn::func_8028FF04}},
        {0, 1, 1, 1, 0, {fn::func_802E5208, fn::func_80257640}},
        {0, 0, 2, 1, 0, {fn::func_802E5208}},
        {1, 0, 0, 0, 1, {fn::func_802F0C94, fn::func_802F0BD4, fn::func_802CA190}},
        {2, 0, 0, 0, 2, {fn::func_802F0DF0, fn::func_802F0BD4, fn::func_802CA190}},
        {3, 0, 0, 0, 3, {fn::func_802F0FA8}},
        {4, 0, 0, 0, 4, {fn::func_802A390C}},
        {5, 0, 0, 0, 5, {}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_802E5208> in_range(returns(c.near));
        Fake<fn::func_80257640> talk(returns(c.talk));
        Fake<fn::func_8028FF04> choice(returns(c.choice));
        Fake<fn::func_802F0C94> s1;
        Fake<fn::func_802F0BD4> grow;
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802F0DF0> s2;
        Fake<fn::func_802F0FA8> s3;
        Fake<fn::func_802A390C> s4;
        Fake<fn::func_802F0B7C> tail;
        Fake<fn::func_802E5360> range;
        Fake<fn::func_8029F430> scale;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, c.state);
        h.rdram.write_f32(obj + 0xF4, 0.5f);
        // Planted so that 33.0 in f14 of the state 4 call shows that the argument was read from
        // this address.
        h.rdram.write_f32(0x80338704, 33.0f);
        h.call(func_802F105C, {whole_obj});
        std::vector<uint32_t> expected = c.body;
        // The three tail calls are the same for each row, so they are added here. Comparing the
        // whole list also catches a missing, extra or misplaced call.
        expected.insert(expected.end(), {fn::func_802F0B7C, fn::func_802E5360, fn::func_8029F430});
        EXPECT_EQ(callee_order(), expected) << c.state;
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state_after);
        EXPECT_EQ(range.calls()[0].a[1], 8000u);
        EXPECT_EQ(scale.calls()[0].f12, 0.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0xDC), 90.0f);
        // When the range query fails, talk is not called and has no first call to index.
        if (c.state == 0 && c.near) {
            EXPECT_EQ(in_range.calls()[0].a[3], 400u);
            EXPECT_EQ(talk.calls()[0].a[0], 1u);
        }
        if (!choice.calls().empty()) {
            EXPECT_EQ(choice.calls()[0].a[0], 162u);
            EXPECT_EQ(choice.calls()[0].a[1], obj);
            EXPECT_EQ(choice.calls()[0].a[2], 110u);
        }
        // Once the choice is accepted, talk is called a second time, with 0. The other state 0
        // rows have no calls()[1] to read.
        if (c.state_after == 1 && c.state == 0) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 10.0f);
            EXPECT_EQ(talk.calls()[1].a[0], 0u);
        }
        if (c.state == 1 || c.state == 2) {
            EXPECT_EQ(grow.calls()[0].f12, 0.5f);
            EXPECT_EQ(sound.calls()[0].a[0], 0x400A0001u);
        }
        if (c.state == 4) {
            EXPECT_EQ(s4.calls()[0].f12, 210.0f);
            EXPECT_EQ(s4.calls()[0].f14, 33.0f);
        }
    }
}

// The first block checks a set-up routine that copies the position at +0xA0 to +0x164 and fills in
// start values. The loop then checks a spawner driven by the counter at +0x154, which must be
// active and at the right distance to place a child.
TEST(Group18_125, SetUpAndSpawner) {
    {
        Harness h;
        plant_objects(h);
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f});
        h.rdram.write_f32(0x8033873C, 0.75f);
        h.call(func_802F15A8, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0x164), 1.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x168), 2.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x16C), 3.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), 8.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x170), 0.75f);
        EXPECT_EQ(h.rdram.f32(obj + 0x174), 2.0f);
    }
    // At 64 the spawn needs a distance between two ranges. A reach of 6000 passes the outer query
    // alone, but 1500 also passes a smaller one, and that blocks the spawn. At 128 a reach of 6001
    // still spawns, so the 6000 limit does not decide there. 256 spawns and sets the counter back
    // to 0, while 255 does neither.
    struct Case {
        int32_t timer;
        uint32_t active, reach;
        bool spawns;
        int32_t timer_after;
    };
    // reach: the least range that counts as within
    for (const Case& c : {Case{64, 1, 6000, true, 64}, Case{64, 1, 6001, false, 64}, Case{128, 1, 6001, true, 128}, Case{64, 1, 1500, false, 64},
                          Case{64, 0, 6000, false, 64}, Case{256, 1, 6000, true, 0}, Case{255, 1, 6000, false, 255}}) {
        Fake<fn::func_802E58B4> active(returns(c.active));
        Fake<fn::func_802E5208> in_range(reach(c.reach));
        // The spawner places its child in floats: f0 is left as its own, not the random draw taken after it.
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, child);
            set_f32(ctx, 0, 0.25f);
        });
        // Differs from the 0.25 that the spawn fake leaves in f0, so a child value scaled from the
        // wrong call's f0 would not come out at 2048.
        Fake<fn::func_80383CB4> random([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.5f); });
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, c.timer);
        h.call(func_802F17F0, {whole_obj, {child + 0xC8, 4}});
        EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after);
        EXPECT_EQ(active.calls()[0].a[0], 4u);
        // ASSERT rather than EXPECT, because the checks below read calls()[0], which does not
        // exist when the expected spawn is missing.
        ASSERT_EQ(spawn.calls().size(), c.spawns ? 1u : 0u) << c.timer << " " << c.reach;
        if (c.spawns) {
            EXPECT_EQ(spawn.calls()[0].a[1], 57u);
            EXPECT_EQ(spawn.calls()[0].a[2], 0x13003D74u);
            EXPECT_EQ(s32_at(h, child + 0xC8), 2048);
        }
    }
}

TEST(Group18_125, CommandFollower) {
    // The word at 0x80361450 points to this command: a 16-bit code, then a 16-bit parameter at +2.
    constexpr uint32_t command = 0x80206000;
    struct Case {
        int16_t code;
        uint16_t p;
        int32_t state;
        float speed;
        int32_t heading;
        int16_t active;
    };
    // Codes 36, 37, 39 and 45 unpack p: the low byte shifted up by 8 is the heading, and the speed
    // is 8 minus twice the high byte. 0x0140 gives 0x4000 and 8 - 2 * 1 = 6; 0x05FF gives 0xFF00
    // and 8 - 2 * 5 = -2, so the speed is not held at 0. Codes 32, 40 and 46 border on handled
    // ones and leave the planted values alone.
    const Case cases[] = {
        {10, 0, 7, 3.0f, 0x10, 0}, {33, 0, 10, 0.0f, 0x10, 1}, {34, 0, 10, 0.0f, 0x10, 1}, {38, 0, 10, 0.0f, 0x10, 1},
        {35, 0, 12, 0.0f, 0x10, 1}, {36, 0x0140, 11, 6.0f, 0x4000, 1}, {37, 0x0000, 11, 8.0f, 0, 1}, {39, 0x05FF, 11, -2.0f, 0xFF00, 1},
        {45, 0x0280, 13, 4.0f, 0x8000, 1}, {40, 0x0280, 7, 3.0f, 0x10, 1}, {46, 0x0280, 7, 3.0f, 0x10, 1}, {32, 0x0280, 7, 3.0f, 0x10, 1},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        word(h, 0x80361450, static_cast<int32_t>(command));
        half(h, command, c.code);
        half(h, command + 2, c.p);
        // State 7, speed 3.0 and heading 0x10 differ from what the handled movement codes produce,
        // so a field that was left alone can be told from one that was written.
        word(h, obj + 0x14C, 7);
        h.rdram.write_f32(obj + 0xB8, 3.0f);
        word(h, obj + 0xC8, 0x10);
        // Starts at 1 so that code 10 shows: it clears this half and leaves state, speed and
        // heading as they were.
        half(h, obj + 0x74, 1);
        h.call(func_802F1A10, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state) << c.code;
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed) << c.code;
        EXPECT_EQ(s32_at(h, obj + 0xC8), c.heading) << c.code;
        EXPECT_EQ(s16_at(h, obj + 0x74), c.active);
    }
    // No command is planted here, and the state must stay at 7.
    Harness h;
    plant_objects(h);
    word(h, obj + 0x14C, 7);
    h.call(func_802F1A10, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0x14C), 7);
}

// The word at +0xD4 grows by the speed times 128: -1000 + 2.5 * 128 = -680. Bit 0 of the move
// result decides whether the command follower runs, so a result of 1 calls it once and 2 does not
// call it.
TEST(Group18_125, RollsAndLands) {
    for (uint32_t v : {0x1u, 0x2u}) {
        Fake<fn::func_802E4E90> move(returns(v));
        Fake<fn::func_802F1A10> follow;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xD4, -1000);
        h.rdram.write_f32(obj + 0xB8, 2.5f);
        h.call(func_802F2030, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0xD4), -680);
        EXPECT_EQ(follow.calls().size(), v & 1);
    }
    // A move result of 0 has bit 0 clear, so the follower gets no fake here. This part is about
    // the conversion to an integer: rounding down would give -2.
    Fake<fn::func_802E4E90> move(returns(0));
    Harness h;
    plant_objects(h);
    word(h, obj + 0xD4, 0);
    h.rdram.write_f32(obj + 0xB8, -0.01f);
    h.call(func_802F2030, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xD4), -1); // -1.28 truncated toward zero
}

// The flyer aims 120 above the peer. In the first case the flat distance is sqrt(6 * 6 + 8 * 8) =
// 10 and the height is 30 + 120 - 100 = 50, and both go to the angle routine. Its answer, 0x1800,
// is a target: the angle at +0xC4 takes the stepped value 0x1000 instead.
TEST(Group18_125, HomingFlyer) {
    struct Case {
        float y, peer_y, dy;
    };
    // The second: -322.37 + 120 - -249.29 left to right is 0x423BAE14; 120 - y first gives 0x423BAE10.
    for (const Case& c : {Case{100.0f, 30.0f, 50.0f}, Case{-249.29f, -322.37f, 46.91999816894531f}}) {
        Fake<fn::func_80323A50> sqrt_fake(root);
        Fake<fn::func_8037A9A8> angle(returns(0x1800));
        Fake<fn::func_8029E714> turn;
        Fake<fn::func_8029E530> step(returns(0x1000));
        Fake<fn::func_802F3C54> patch;
        Harness h;
        plant_objects(h);
        floats(h, obj + 0xA0, {1.0f, c.y, 2.0f});
        floats(h, peer + 0x20, {7.0f, c.peer_y, 10.0f}); // d = (6, dy, 8)
        word(h, obj + 0xC4, 0x200);
        // Sine and cosine are planted for the stepped angle, not for the target. A speed of 30
        // then gives 30 * 0.25 = 7.5 at +0xB0 and 30 * 0.75 = 22.5 at +0xB8, so velocities worked
        // out before the step would not match.
        sine_at(h, 0x1000, 0.25f, 0.75f);
        h.call(func_802F3EA8, {whole_obj});
        EXPECT_EQ(sqrt_fake.calls()[0].f12, 100.0f);
        EXPECT_EQ(angle.calls()[0].f12, 10.0f);
        EXPECT_EQ(angle.calls()[0].f14, c.dy);
        EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{obj, peer, 16, 4096}));
        EXPECT_EQ(step.calls()[0].a[0], 0x200u);
        EXPECT_EQ(step.calls()[0].a[1], 0x1800u);
        EXPECT_EQ(step.calls()[0].a[2], 4096u);
        EXPECT_EQ(s32_at(h, obj + 0xC4), 0x1000);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 7.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 22.5f);
        EXPECT_EQ(callee_order().back(), fn::func_802F3C54);
    }
}

// One routine adds 12 to the travel at +0xF4 up to 384, the other takes 12 off down to 0. Landing
// exactly on the end does not finish the slide: 372 + 12 = 384 keeps speed 12 and returns 0.
// Overshooting does: 373 + 12 = 385 is held at 384, the speed becomes 0 and v0 is 1. The headings
// lie 0x4000 below and above the angle at +0xD4.
TEST(Group18_125, PlatformSlides) {
    struct Case {
        velkor_func_t* f;
        float travel;
        float travel_after, speed;
        uint32_t v0;
        int32_t heading;
    };
    for (const Case& c : {Case{func_802F6A44, 372.0f, 384.0f, 12.0f, 0, 0x1000 - 0x4000}, Case{func_802F6A44, 373.0f, 384.0f, 0.0f, 1, -0x3000},
                          Case{func_802F6B2C, 12.0f, 0.0f, 12.0f, 0, 0x5000}, Case{func_802F6B2C, 11.0f, 0.0f, 0.0f, 1, 0x5000}}) {
        Fake<fn::func_802E5160> move;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xD4, 0x1000);
        h.rdram.write_f32(obj + 0xF4, c.travel);
        h.rdram.write_f32(obj + 0xB0, 3.0f);
        h.sets({reg::v0}).call(c.f, {whole_obj});
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.travel_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed);
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
        EXPECT_EQ(s32_at(h, obj + 0xC8), c.heading);
        // The move is made in each case, including the call that ends the slide with speed 0.
        EXPECT_EQ(move.calls()[0].a[0], obj);
    }
}

// The path routine supplies target angles, and the heading and then the angle at +0xC4 are stepped
// towards them. The bank at +0xCC gains 91 when the heading has reached its target and loses 91
// when it has not, so 100 becomes 191 or 9. A result past a bound is replaced: 5350 + 91 = 5441
// exceeds 5400 and becomes 5461.
TEST(Group18_125, PathGlider) {
    struct Case {
        int32_t heading_after, target;
        int32_t roll, roll_after;
        int16_t frame;
    };
    // bank limits 5400.0 above, -5400.0 below
    // The heading test compares the two s16 halves: 0x9000 against 0x9000 is reached.
    for (const Case& c : {Case{0x2000, 0x2000, 100, 191, 0}, Case{0x2000, 0x2000, 5350, 5461, 3}, Case{0x1F00, 0x2000, 100, 9, 3},
                          Case{0x1F00, 0x2000, -5350, -5461, 3}, Case{0x9000, 0x9000, 100, 191, 3}}) {
        const int32_t target = c.target;
        Fake<fn::func_802A2C5C> path([target](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, obj + 0x10C, static_cast<uint32_t>(target));
            sw(rdram, obj + 0x108, 0x0300);
            set_gpr(ctx, reg::v0, 1);
        });
        const int32_t after = c.heading_after;
        int n = 0;
        // The routine calls this twice for different angles, so a counter tells the calls apart:
        // the first answer is the new heading, the second the value for +0xC4.
        Fake<fn::func_8029E530> step([&n, after](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, n++ == 0 ? after : 0x0280); });
        Fake<fn::func_802A31E0> tail;
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_objects(h);
        half(h, obj + 0x40, c.frame);
        word(h, obj + 0xCC, c.roll);
        word(h, obj + 0xC8, 0x1E00);
        word(h, obj + 0xC4, 0x0100);
        h.rdram.write_f64(0x80338910, -5400.0);
        h.rdram.write_f64(0x80338918, 5400.0);
        h.call(func_802F6EB0, {whole_obj});
        EXPECT_EQ(h.rdram.word(obj + 0xFC), 0x803327B8u);
        EXPECT_EQ(s32_at(h, obj + 0xF8), c.target);
        EXPECT_EQ(s32_at(h, obj + 0xF4), 0x0300);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 10.0f);
        ASSERT_EQ(step.calls().size(), 2u);
        // The fourth argument is compared with itself, which leaves it unchecked; the first three
        // are the current angle, the target and the step of 128.
        EXPECT_EQ(step.calls()[0].a, (std::array<uint32_t, 4>{0x1E00, static_cast<uint32_t>(c.target), 128, step.calls()[0].a[3]}));
        EXPECT_EQ(step.calls()[1].a, (std::array<uint32_t, 4>{0x0100, 0x0300, 128, step.calls()[1].a[3]}));
        EXPECT_EQ(s32_at(h, obj + 0xC4), 0x0280);
        EXPECT_EQ(s32_at(h, obj + 0xCC), c.roll_after);
        EXPECT_EQ(tail.calls().size(), 1u);
        ASSERT_EQ(sound.calls().size(), c.frame == 0 ? 1u : 0u);
        if (c.frame == 0) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30090081u);
        }
    }
}

TEST(Group18_125, PathGliderBankLimitsComeFromTheGameData) {
    // Bounds planted at -5000.0 and 5000.0: a bank just past one is set to the fixed limit.
    struct Case {
        int32_t heading_after, roll, roll_after;
    };
    // 4950 + 91 = 5041 is past 5000 but would be inside 5400, so the jump to 5461 shows that the
    // bound is read from memory. 4909 + 91 = 5000 meets the bound and is kept, so the comparison
    // is strict.
    for (const Case& c : {Case{0x2000, 4950, 5461}, Case{0x2000, 4900, 4991}, Case{0x1F00, -4950, -5461}, Case{0x1F00, -4900, -4991},
                          Case{0x2000, 4909, 5000}, Case{0x1F00, -4909, -5000}}) { // on a bound: kept
        Fake<fn::func_802A2C5C> path([](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0x10C, 0x2000); });
        const int32_t after = c.heading_after;
        int n = 0;
        Fake<fn::func_8029E530> step([&n, after](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, n++ == 0 ? after : 0); });
        Fake<fn::func_802A31E0> tail;
        Fake<fn::func_802CA1E0> sound;
        Harness h;
        plant_objects(h);
        half(h, obj + 0x40, 1);
        word(h, obj + 0xCC, c.roll);
        h.rdram.write_f64(0x80338910, -5000.0);
        h.rdram.write_f64(0x80338918, 5000.0);
        h.call(func_802F6EB0, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0xCC), c.roll_after) << c.roll;
    }
    // The heading is reached when the s16 halves +0xCA and +0xFA agree, whatever the words' upper halves.
    Fake<fn::func_802A2C5C> path([](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0x10C, 0x00012000); });
    // The new heading is 0x2000 while the target word is 0x00012000. Comparing whole words would
    // find a difference and give 100 - 91 = 9 instead of 191.
    Fake<fn::func_8029E530> step([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x2000); });
    Fake<fn::func_802A31E0> tail;
    Fake<fn::func_802CA1E0> sound;
    Harness h;
    plant_objects(h);
    half(h, obj + 0x40, 1);
    word(h, obj + 0xCC, 100);
    h.rdram.write_f64(0x80338910, -5000.0);
    h.rdram.write_f64(0x80338918, 5000.0);
    h.call(func_802F6EB0, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0xCC), 191);
}

// The timer at +0x154 picks the frames that emit: multiples of 50 from 0 to 300, except 100. 49
// and 301 check that near misses do nothing. At 300 the timer also goes back to 0.
TEST(Group18_125, RingEmitter) {
    for (int32_t t : {0, 50, 100, 150, 200, 250, 300, 301, 49}) {
        Fake<fn::func_8029EDCC> spawn(returns(child));
        Harness h;
        plant_objects(h);
        word(h, obj + 0x68, third);
        // Three counts cover the counter's steps: 5 becomes 6, 9999 becomes 10000, and 10000 wraps
        // to 0. The child receives the value from before the step at +0x110.
        const int32_t count = t == 50 ? 5 : t == 0 ? 9999 : 10000;
        word(h, third + 0xF4, count);
        word(h, obj + 0x154, t);
        floats(h, obj + 0xA0, {1.0f, -2.49f, 3.0f});
        word(h, obj + 0xC8, 0x3000);
        word(h, obj + 0xC4, 0x0400);
        // 0xB000 is the heading 0x3000 plus 0x8000, so the child is placed 200 away on the
        // opposite side: x is 1 + 200 * -0.5 = -99 and z is 3 + 200 * 0.25 = 53. The height uses
        // the sine of the angle at +0xC4.
        sine_at(h, 0xB000, -0.5f, 0.25f);
        sine_at(h, 0x0400, 0.125f, 1.0f);
        h.call(func_802F7068, {whole_obj, {child, 0x260}, {third + 0xF4, 4}});
        const bool emits = t == 0 || t == 50 || t == 150 || t == 200 || t == 250 || t == 300;
        ASSERT_EQ(spawn.calls().size(), emits ? 1u : 0u) << t;
        EXPECT_EQ(s32_at(h, obj + 0x154), t == 300 ? 0 : t);
        if (!emits) {
            EXPECT_EQ(s32_at(h, third + 0xF4), count);
            continue;
        }
        EXPECT_EQ(spawn.calls()[0].a[1], 104u);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x13003798u);
        EXPECT_EQ(s32_at(h, child + 0xD4), 0x3000);
        // The object's angle at +0xC4 plus 0x4000: 0x0400 gives 0x4400.
        EXPECT_EQ(s32_at(h, child + 0xD0), 0x4400);
        EXPECT_EQ(h.rdram.f32(child + 0xA0), 1.0f + 200.0f * -0.5f);
        // -2.49 + 10 + 25 left to right: 0x42020A3E (10 + 25 first: 0x42020A3D)
        EXPECT_EQ(h.rdram.f32(child + 0xA4), -2.49f + 10.0f + 200.0f * 0.125f);
        EXPECT_EQ(h.rdram.f32(child + 0xA8), 3.0f + 200.0f * 0.25f);
        EXPECT_EQ(s32_at(h, child + 0x110), count);
        EXPECT_EQ(s32_at(h, third + 0xF4), count == 5 ? 6 : count == 9999 ? 10000 : 0); // past 10000 it starts again at 0
    }
}
