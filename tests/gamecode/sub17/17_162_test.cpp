// Object routines and list helpers 0x802C5B54-0x802C9E5C.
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

// Runs numbered routines on a Harness with a made-up memory image, then compares memory, the
// return register and outgoing calls with values worked out by hand. Fakes stand in for callees:
// they supply return values and record the arguments they receive. A test sets up its Fakes first,
// then the Harness, then memory, and checks results after the call. Table rows get a Harness of
// their own so no state leaks between them, while the loop in RiseAndTilt keeps one because its
// angle builds up from frame to frame.
constexpr gvda::testing::Range whole_obj{obj, 0x260};
constexpr uint32_t surface = 0x80203000;

} // namespace

TEST(Group17_162, MusicController) {
    struct Case {
        int32_t counter;
        int16_t mode;
        uint32_t on_cur;
        uint32_t surf;
        int16_t type;
        std::array<uint32_t, 4> sequence; // a0 = 0: none
        int16_t flag;
        bool sound, stop;
        int32_t counter_after;
    };
    // With a zero counter, mode 10 starts a sequence and moves the counter to 1, while mode 0 does
    // nothing. With counter 1, either a nonzero on_cur or a surface of type 26 selects {19, 0, 78,
    // 50} and flag 1; type 25 selects the other sequence and flag 0. The last row leaves mode 10,
    // so the stop call is expected and the counter returns to 0.
    const Case cases[] = {
        {0, 10, 0, 0, 0, {19, 45, 20, 200}, 9, false, false, 1},
        {0, 0, 0, 0, 0, {0, 0, 0, 0}, 9, false, false, 0},
        {1, 0, 1, 0, 0, {19, 0, 78, 50}, 1, true, false, 1},
        {1, 10, 0, surface, 26, {19, 0, 78, 50}, 1, true, false, 1},
        {1, 10, 0, surface, 25, {19, 45, 20, 200}, 0, true, false, 1},
        {1, 3, 0, 0, 26, {19, 45, 20, 200}, 0, false, true, 0}, // no surface: type 0
    };
    for (const Case& c : cases) {
        Fake<fn::func_80321E48> sequence;
        const uint32_t surf = c.surf;
        Fake<fn::func_80381900> floor([surf](uint8_t* rdram, velkor_context* ctx) {
            // The routine passes an output pointer in a3. The fake stores the surface address
            // there and returns the height in f0, so a zero surf means that no surface was found.
            sw(rdram, gpr(ctx, reg::a3), surf);
            set_f32(ctx, 0, 0.0f);
        });
        Fake<fn::func_802A3CFC> on(returns(c.on_cur));
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_80321F48> stop;
        Harness h;
        plant_objects(h);
        word(h, obj + 0xF8, c.counter);
        half(h, 0x80361250, c.mode);
        // 9 is a value the routine is not expected to write, so finding it afterwards shows the
        // flag was left alone.
        half(h, 0x80361264, 9);
        half(h, surface, c.type);
        floats(h, peer + 0xA0, {1.0f, 2.0f, 3.0f});
        h.call(func_802C5B54, {whole_obj, {0x80361264, 2}});
        ASSERT_EQ(sequence.calls().size(), c.sequence[0] ? 1u : 0u);
        if (c.sequence[0]) {
            EXPECT_EQ(sequence.calls()[0].a, c.sequence);
        }
        if (c.counter != 0) {
            ASSERT_EQ(floor.calls().size(), 1u);
            EXPECT_EQ(floor.calls()[0].f12, 1.0f);
            EXPECT_EQ(floor.calls()[0].f14, 2.0f);
            // The first two floats travel in f12 and f14, but the third goes in integer register
            // a2, so its raw bits are compared.
            EXPECT_EQ(floor.calls()[0].a[2], bits(3.0f));
        }
        EXPECT_EQ(s16_at(h, 0x80361264), c.flag);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x400F4001u);
        }
        ASSERT_EQ(stop.calls().size(), c.stop ? 1u : 0u);
        if (c.stop) {
            EXPECT_EQ(stop.calls()[0].a[0], 300u);
        }
        EXPECT_EQ(s32_at(h, obj + 0xF8), c.counter_after);
    }
}

TEST(Group17_162, TwoChildrenFacingApart) {
    int n = 0;
    // The counter is captured by reference so that the first spawn returns peer and the second
    // returns third; the yaw checks below depend on that order.
    Fake<fn::func_8029EF64> spawn([&n](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, n++ == 0 ? peer : third); });
    Harness h;
    plant_objects(h);
    // Both children start at a nonzero yaw, so adding can be told from storing: the second goes
    // from 0x1000 to 0x1000 + 0x8000 = 0x9000, and the first keeps 0x1000.
    word(h, third + 0xC8, 0x1000);
    word(h, peer + 0xC8, 0x1000);
    h.call(func_802C60AC, {{third + 0xC8, 4}});
    ASSERT_EQ(spawn.calls().size(), 2u);
    EXPECT_EQ(spawn.calls()[0].a, (std::array<uint32_t, 4>{0, static_cast<uint32_t>(-358), 0, 0}));
    EXPECT_EQ(spawn.calls()[1].a, (std::array<uint32_t, 4>{0, 358, 0, 0}));
    for (const Call& c : spawn.calls()) {
        // a0 to a3 hold the first four arguments; the remaining three are read from the stack.
        EXPECT_EQ(c.stack_words<3>(), (std::array<uint32_t, 3>{obj, 53, 0x13002A7C}));
    }
    EXPECT_EQ(s32_at(h, third + 0xC8), 0x9000);
    EXPECT_EQ(s32_at(h, peer + 0xC8), 0x1000);
}

TEST(Group17_162, RiseAndTilt) {
    Harness h;
    plant_objects(h);
    word(h, obj + 0x14C, 4);
    std::vector<int32_t> angles;
    for (int32_t t = 0; t < 40; ++t) {
        word(h, obj + 0x154, t);
        // Reset before each frame, so a result of 40 at t = 0 and 1 afterwards proves that the
        // height is written on the first frame alone.
        h.rdram.write_f32(obj + 0xB0, 1.0f);
        h.call(func_802C72B4, {whole_obj});
        EXPECT_EQ(h.rdram.f32(obj + 0xB0), t == 0 ? 40.0f : 1.0f);
        angles.push_back(s32_at(h, obj + 0xD0));
        // The check comes after the push, so the clamped final angle is recorded too.
        if (s32_at(h, obj + 0x14C) == 5) {
            break;
        }
    }
    // From frame 8 the step grows by 256: 256, 768, 1536, ... until the angle passes 0x4000.
    std::vector<int32_t> expected(8, 0);
    int32_t step = 0, angle = 0;
    while (true) {
        step += 256;
        angle += step;
        // After n steps the angle is 128 * n * (n + 1). Ten steps give 14080 and the eleventh
        // gives 16896, which is past 0x4000 (16384), so the clamp falls on frame 18.
        if (angle > 0x4000) {
            expected.push_back(0x4000);
            break;
        }
        expected.push_back(angle);
    }
    EXPECT_EQ(angles, expected);
    EXPECT_EQ(s32_at(h, obj + 0x114), 0);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 5);
    // On exactly 0x4000 the state stays.
    Harness k;
    plant_objects(k);
    word(k, obj + 0x154, 8);
    // The step grows before it is added: 0x100 becomes 0x200, and 0x3E00 + 0x200 lands exactly on
    // 0x4000.
    word(k, obj + 0x114, 0x100);
    word(k, obj + 0xD0, 0x4000 - 0x200);
    word(k, obj + 0x14C, 4);
    k.call(func_802C72B4, {whole_obj});
    EXPECT_EQ(s32_at(k, obj + 0xD0), 0x4000);
    EXPECT_EQ(s32_at(k, obj + 0x14C), 4);
    // Past it: the step is cleared whatever its low byte.
    Harness m;
    plant_objects(m);
    word(m, obj + 0x154, 9);
    // Here the step becomes 0x201 and the angle 0x4101, so the angle is clamped, the step zeroed
    // and the state advanced.
    word(m, obj + 0x114, 0x101);
    word(m, obj + 0xD0, 0x3F00);
    word(m, obj + 0x14C, 4);
    m.call(func_802C72B4, {whole_obj});
    EXPECT_EQ(s32_at(m, obj + 0x114), 0);
    EXPECT_EQ(s32_at(m, obj + 0xD0), 0x4000);
    EXPECT_EQ(s32_at(m, obj + 0x14C), 5);
}

TEST(Group17_162, TurnInPlace) {
    // Frames on both sides of 31 show that the return value tests for equality; at 32 it is 0
    // again.
    for (int32_t t : {30, 31, 32}) {
        Fake<fn::func_8029F514> animation;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x154, t);
        // 0xFC00 + 1024 = 0x10000: the sum is stored as a full word and is not wrapped to 16 bits.
        word(h, obj + 0xC8, 0xFC00);
        h.rdram.write_f32(obj + 0xB8, 3.0f);
        h.sets({reg::v0}).call(func_802C85A4, {whole_obj});
        EXPECT_EQ(h.v0(), t == 31 ? 1u : 0u);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        ASSERT_EQ(animation.calls().size(), 1u);
        EXPECT_EQ(animation.calls()[0].a[0], 0u);
        EXPECT_EQ(animation.calls()[0].a[1], bits(1.0f));
        EXPECT_EQ(s32_at(h, obj + 0x118), 1024);
        EXPECT_EQ(s32_at(h, obj + 0xC8), 0x10000);
    }
}

TEST(Group17_162, ListMoveByTheNextLinks) {
    constexpr uint32_t a = 0x80210000, p = 0x80211000, b = 0x80212000, n = 0x80213000, q = 0x80214000;
    // p <-> b <-> n; the list at a holds q.
    Harness h;
    // Offset 0x60 holds the next link and 0x64 the previous one. 0x11, 0x22 and 0x33 are fillers
    // for links that play no part in the move.
    h.rdram.write_words(a + 0x60, {q, 0x11});
    h.rdram.write_words(p + 0x60, {b, 0x22});
    h.rdram.write_words(b + 0x60, {n, p});
    h.rdram.write_words(n + 0x60, {0x33, b});
    h.args({a, b}).call(func_802C9984, {{a + 0x60, 8}, {p + 0x60, 8}, {b + 0x60, 8}, {n + 0x60, 8}});
    EXPECT_EQ(h.rdram.word(p + 0x60), n);
    EXPECT_EQ(h.rdram.word(n + 0x64), p);
    EXPECT_EQ(h.rdram.word(b + 0x60), q);
    EXPECT_EQ(h.rdram.word(a + 0x60), b);
    EXPECT_EQ(h.rdram.word(b + 0x64), p);    // kept
    EXPECT_EQ(h.rdram.word(a + 0x64), 0x11u); // kept
    // B already right after A: still unlinked and relinked.
    Harness k;
    k.rdram.write_words(a + 0x60, {b, 0x11});
    k.rdram.write_words(b + 0x60, {n, a});
    k.rdram.write_words(n + 0x60, {0x33, b});
    k.args({a, b}).call(func_802C9984, {{a + 0x60, 8}, {b + 0x60, 8}, {n + 0x60, 8}});
    // The unlink has to come first: it sets a's next to n, which b then takes over. Reading a's
    // next before that would link b to itself.
    EXPECT_EQ(k.rdram.word(a + 0x60), b);
    EXPECT_EQ(k.rdram.word(b + 0x60), n);
    EXPECT_EQ(k.rdram.word(n + 0x64), a);
}

TEST(Group17_162, NodeWalkDeactivatesTheLeaf) {
    constexpr uint32_t n1 = 0x80210000, n2 = 0x80211000, n3 = 0x80212000;
    {
        Fake<fn::func_802CA028> deactivate;
        Harness h;
        // The words at 0x10 lead from n1 through n2 to n3, which is given none, so n3 is the one
        // node expected to be deactivated.
        h.rdram.write_words(n1 + 0x08, {n2});
        h.rdram.write_words(n1 + 0x10, {n2});
        h.rdram.write_words(n2 + 0x08, {n3});
        h.rdram.write_words(n2 + 0x10, {n3});
        h.rdram.write_words(n3 + 0x08, {n3}); // linked to itself: walked once
        h.args({n1}).call(func_802C9AD8);
        ASSERT_EQ(deactivate.calls().size(), 1u);
        EXPECT_EQ(deactivate.calls()[0].a[0], n3);
    }
    {
        // A child chain that loops back ends at the object count.
        Fake<fn::func_802CA028> deactivate;
        Harness h;
        // Neither node is a leaf, so no deactivation is expected, and the walk needs its bound to
        // return at all.
        h.rdram.write_words(n1 + 0x10, {n2});
        h.rdram.write_words(n2 + 0x10, {n1});
        h.args({n1}).call(func_802C9AD8);
        EXPECT_TRUE(deactivate.calls().empty());
    }
}

TEST(Group17_162, FloorSnapWithinTheBand) {
    struct Case {
        float y;
        bool snapped;
    };
    // With the floor at 100, y snaps when it lies strictly between 90 and 102; both limits
    // themselves are left out.
    for (const Case& c : {Case{101.99f, true}, Case{102.0f, false}, Case{90.0f, false}, Case{90.01f, true}, Case{100.0f, true}}) {
        Fake<fn::func_80381900> floor([](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), 0);
            set_f32(ctx, 0, 100.0f);
        });
        Harness h;
        floats(h, third + 0xA0, {4.0f, c.y, 6.0f});
        // A bit that is already set shows that snapping ORs in 2 (0x10 becomes 0x12) and does not
        // overwrite the word.
        word(h, third + 0xEC, 0x10);
        h.args({third}).call(func_802C9E5C, {{third + 0xA4, 4}, {third + 0xE8, 8}});
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 4.0f);
        EXPECT_EQ(floor.calls()[0].f14, c.y);
        EXPECT_EQ(floor.calls()[0].a[2], bits(6.0f));
        // The output pointer must lie below the top of the stack, as a local of the routine would.
        EXPECT_LT(floor.calls()[0].a[3], gvda::testing::stack_top);
        // The floor height is stored whether or not y snaps to it.
        EXPECT_EQ(h.rdram.f32(third + 0xE8), 100.0f);
        EXPECT_EQ(h.rdram.f32(third + 0xA4), c.snapped ? 100.0f : c.y);
        EXPECT_EQ(h.rdram.word(third + 0xEC), c.snapped ? 0x12u : 0x10u);
    }
}
