// Object steering toward a target point, bounds and floor placement.
#include "game_test_kit.h"
#include "sub15_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace gvda::testing::sub15;

namespace {

// Calls single game routines against a simulated memory and register set, swaps the routines they
// call for fakes, and compares the memory and the recorded calls left behind. with_active plants
// the object pointers and the state word at +0x14C; each test then writes its inputs at fixed
// offsets, makes the call and reads the results back. Some fakes read or change memory during the
// call, since a few effects are undone or overwritten before the routine returns. The address
// ranges passed to call cover the words a test expects to change.
constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t child = 0x80314000;

// The routines take their object from these pointer words and not from an argument, so both must
// be planted before the call. The action is stored as its bit pattern, which lets a test pass -1
// as well as small states.
Harness& with_active(Harness& h, int32_t action) {
    h.rdram.write_words(active_object, {obj});
    h.rdram.write_words(primary_object, {primary});
    h.rdram.write_words(obj + 0x14C, {static_cast<uint32_t>(action)});
    return h;
}

// The three floats are adjacent, which is why tests that let a position change pass a 12-byte
// range starting at +0xA0.
void position(Harness& h, uint32_t o, float x, float y, float z) {
    h.rdram.write_f32(o + 0xA0, x);
    h.rdram.write_f32(o + 0xA4, y);
    h.rdram.write_f32(o + 0xA8, z);
}

// func_8029E530: the first angle turned toward the second by at most the step (16-bit).
void turn_angle(uint8_t*, velkor_context* ctx) {
    // Only the low 16 bits of each register count, so 0xFFFFE000 is read as -8192.
    const int16_t current = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t step = static_cast<int16_t>(gpr(ctx, reg::a2));
    // Narrowing the difference to 16 bits picks the shorter way round: from 0x7F00 to 0x8100 it
    // gives +512, not -65024.
    const int32_t d = static_cast<int16_t>(target - current);
    // Within one step the result is the target itself, so the angle never overshoots. This relies
    // on a step that is not negative.
    const int32_t next = d > step ? current + step : d < -step ? current - step : target;
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(next)));
}

} // namespace

// States 1 to 4 each run their own routine, while 5 and -1 match none. The shared move call and
// the counter at +0xF8 go ahead in every case.
TEST(Group15_168, HoverStates) {
    struct Case {
        uint32_t state;
        fn::Id routine;
    };
    for (const Case c : {Case{1, fn::func_802E84CC}, Case{2, fn::func_802E8618}, Case{3, fn::func_802E885C},
                         Case{4, fn::func_802E8920}, Case{5, fn::count}, Case{0xFFFFFFFF, fn::count}}) {
        SCOPED_TRACE(c.state);
        Fake<fn::func_802E84CC> s1;
        Fake<fn::func_802E8618> s2;
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802E885C> s3;
        Fake<fn::func_802E8920> s4;
        Fake<fn::func_802E4E90> move(gives(0xFFFF));
        Harness h;
        with_active(h, static_cast<int32_t>(c.state));
        h.rdram.write_words(obj + 0xF8, {41});
        call_log().clear();
        h.call(func_802E89D4, {{obj + 0xF8, 4}});
        // State 2 makes two calls, its routine and then the sound; the unmatched states make none.
        // The extra 1 in the size check is the move call, which has to come last.
        const size_t state_calls = c.routine == fn::count ? 0 : c.state == 2 ? 2 : 1;
        ASSERT_EQ(call_log().size(), state_calls + 1);
        if (state_calls) {
            EXPECT_EQ(call_log()[0].callee, c.routine);
        }
        if (c.state == 2) {
            EXPECT_EQ(call_log()[1].callee, fn::func_802CA190);
            EXPECT_EQ(call_log()[1].a[0], 0x60034001u);
        }
        EXPECT_EQ(call_log().back().callee, fn::func_802E4E90);
        EXPECT_EQ(h.rdram.word(obj + 0xF8), 42u);
    }
}

// State 0 asks whether the primary object is near the stored point and goes on to state 1 only on
// a result of 1. The move call is made either way.
TEST(Group15_168, HoverWaitsForThePrimaryObject) {
    for (const uint32_t near : {0u, 1u}) {
        Fake<fn::func_802E5208> within(gives(near));
        Fake<fn::func_802E4E90> move;
        Harness h;
        with_active(h, 0);
        h.rdram.write_f32(obj + 0x164, 10.5f);
        h.rdram.write_f32(obj + 0x168, -20.5f);
        h.rdram.write_f32(obj + 0x16C, 30.5f);
        // Two bytes, high byte first, form the halfword 0x0031 that is read back below.
        h.rdram.write(obj + 0x02, {0x00, 0x31});
        h.call(func_802E89D4, {{obj + 0x02, 2}, {obj + 0x14C, 4}, {obj + 0xF8, 4}});
        ASSERT_EQ(within.calls().size(), 1u);
        EXPECT_EQ(within.calls()[0].f12, 10.5f);
        EXPECT_EQ(within.calls()[0].f14, -20.5f);
        // By the MIPS calling convention the third float of this call travels in an integer
        // register, so it is compared as raw bits.
        EXPECT_EQ(within.calls()[0].a[2], f32_to_bits(30.5f));
        EXPECT_EQ(within.calls()[0].a[3], 800u);
        EXPECT_EQ(h.rdram.word(obj + 0x14C), near);
        // Nearness clears bit 0x10 alone: 0x31 becomes 0x21 and the other bits stay.
        EXPECT_EQ(h.rdram.half(obj + 0x02), near ? 0x21u : 0x31u);
        EXPECT_EQ(move.calls().size(), 1u);
    }
}

// The primary object is moved for the length of each turn call and then put back, so the final
// memory alone would not show the offsets.
TEST(Group15_168, TurnsAtAnOffsetPrimaryPosition) {
    struct Case {
        int32_t counter;
        float a, c; // (t x 5) / 4 and (t x 5 + 256) / 4, truncated toward zero
    };
    // With counter -3, -15 / 4 gives -3 and 241 / 4 gives 60. Rounding down would give -4 for the
    // first, so this case tells truncation from a plain arithmetic shift.
    for (const Case k : {Case{7, 8.0f, 72.0f}, Case{-3, -3.0f, 60.0f}, Case{-60, -75.0f, -11.0f}}) {
        SCOPED_TRACE(k.counter);
        std::vector<std::array<float, 3>> seen;
        // Copies the position at the moment of the call, before the routine restores it.
        Fake<fn::func_8029E714> turn([&](uint8_t* rdram, velkor_context*) {
            seen.push_back({lwc1(rdram, primary + 0xA0), lwc1(rdram, primary + 0xA4), lwc1(rdram, primary + 0xA8)});
        });
        Harness h;
        with_active(h, 1);
        h.rdram.write_words(obj + 0xF4, {static_cast<uint32_t>(k.counter)});
        position(h, primary, 100.0f, 200.0f, -300.0f);
        h.call(func_802E9278, {{primary + 0xA0, 12}});
        ASSERT_EQ(turn.calls().size(), 2u);
        EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{obj, primary, 16, 768}));
        EXPECT_EQ(turn.calls()[1].a, (std::array<uint32_t, 4>{obj, primary, 15, 1280}));
        // The first turn sees x and z shifted and y untouched; the second sees only y shifted. The
        // x and z offsets must therefore be undone between the two calls.
        EXPECT_EQ(seen[0], (std::array<float, 3>{100.0f + k.a, 200.0f, -300.0f + k.a}));
        EXPECT_EQ(seen[1], (std::array<float, 3>{100.0f, 200.0f + k.c, -300.0f}));
        EXPECT_EQ(h.rdram.f32(primary + 0xA0), 100.0f);
        EXPECT_EQ(h.rdram.f32(primary + 0xA4), 200.0f);
        EXPECT_EQ(h.rdram.f32(primary + 0xA8), -300.0f);
    }
}

// Turns both angles toward the target, moves, and snaps onto the target if the distance before the
// move was under 12. The comparison is strict and uses squares: 11.999 snaps, while 12 gives
// exactly 144 and does not. Offsets (-2, 8, -8) give 132 and snap.
TEST(Group15_168, SteersAndSnapsOntoTheTarget) {
    struct Case {
        float dx, dy, dz;
        bool snap;
    };
    for (const Case c : {Case{3.0f, 4.0f, 12.0f, false}, Case{0.0f, 0.0f, 11.999f, true}, Case{0.0f, 0.0f, 12.0f, false},
                         Case{-2.0f, 8.0f, -8.0f, true},
                         // dx*dx + dy*dy first gives 144.0; either other grouping of the sum gives less.
                         Case{8.051973342895508f, 5.6632795333862305f, 6.862432479858398f, false}}) {
        SCOPED_TRACE(c.dz);
        int angle_calls = 0;
        // The two calls get different answers, so that swapping the two angles would show up in
        // the turn arguments.
        Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, angle_calls++ == 0 ? 0x1111 : 0xFFFFE000);
        });
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
        Fake<fn::func_8029E530> turn(turn_angle);
        // Writes an x far from the target. A snap must overwrite it, and a distance measured after
        // this call would be too large to snap.
        Fake<fn::func_802E9018> move([](uint8_t* rdram, velkor_context*) { swc1(rdram, obj + 0xA0, 5000.0f); });
        Fake<fn::func_8029F464> animation;
        Harness h;
        with_active(h, 2);
        // The checks compare dx and dz exactly, so a new case needs offsets that survive adding
        // this start and subtracting it again in f32.
        position(h, obj, 1.0f, 2.0f, 3.0f);
        h.rdram.write_f32(obj + 0x164, 1.0f + c.dx);
        h.rdram.write_f32(obj + 0x168, 2.0f + c.dy);
        h.rdram.write_f32(obj + 0x16C, 3.0f + c.dz);
        h.rdram.write_words(obj + 0xC4, {0x0100});
        h.rdram.write_words(obj + 0xC8, {0x0100});
        h.call(func_802E9548, {{obj + 0xA0, 12}, {obj + 0xC4, 8}, {obj + 0x14C, 4}});
        ASSERT_EQ(angle.calls().size(), 2u);
        EXPECT_EQ(angle.calls()[0].f12, c.dz);
        EXPECT_EQ(angle.calls()[0].f14, c.dx);
        ASSERT_EQ(root.calls().size(), 1u);
        EXPECT_EQ(root.calls()[0].f12, c.dz * c.dz + c.dx * c.dx);
        EXPECT_EQ(angle.calls()[1].f12, std::sqrt(c.dz * c.dz + c.dx * c.dx));
        EXPECT_EQ(angle.calls()[1].f14, -c.dy);
        ASSERT_EQ(turn.calls().size(), 2u);
        // The fourth register is compared with itself, which leaves it unchecked.
        EXPECT_EQ(turn.calls()[0].a, (std::array<uint32_t, 4>{0x100, 0x1111, 2048, turn.calls()[0].a[3]}));
        EXPECT_EQ(turn.calls()[1].a, (std::array<uint32_t, 4>{0x100, 0xFFFFE000, 80, turn.calls()[1].a[3]}));
        // From 0x100 to 0x1111 is 4113, more than the step of 2048, so the angle stops at 0x100 +
        // 0x800 = 0x900. The other angle goes down by its full 80.
        EXPECT_EQ(h.rdram.word(obj + 0xC8), 0x900u);
        EXPECT_EQ(h.rdram.word(obj + 0xC4), 0x100u - 80u);
        ASSERT_EQ(move.calls().size(), 1u);
        EXPECT_EQ(move.calls()[0].a[0], 7u);
        ASSERT_EQ(animation.calls().size(), c.snap ? 1u : 0u);
        if (c.snap) {
            EXPECT_EQ(animation.calls()[0].a[0], 1u);
        }
        EXPECT_EQ(h.rdram.word(obj + 0x14C), c.snap ? 0u : 2u);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.snap ? 1.0f + c.dx : 5000.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.snap ? 3.0f + c.dz : 3.0f);
    }
}

// Same pair of turns, but with a step of 320 for both angles.
TEST(Group15_168, AimsBy320) {
    Fake<fn::func_8037A9A8> angle(gives(0x4000));
    Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 1.0f); });
    Fake<fn::func_8029E530> turn(turn_angle);
    Harness h;
    with_active(h, 0);
    h.rdram.write_words(obj + 0xC4, {0xFFFFFF00});
    h.call(func_802EA3F0, {{obj + 0xC4, 8}});
    ASSERT_EQ(turn.calls().size(), 2u);
    EXPECT_EQ(turn.calls()[0].a[2], 320u);
    EXPECT_EQ(turn.calls()[1].a[2], 320u);
    EXPECT_EQ(turn.calls()[1].a[0], 0xFFFFFF00u);
    EXPECT_EQ(h.rdram.word(obj + 0xC8), 320u);
    // -256 + 320 = 64, so the turn carries on through zero.
    EXPECT_EQ(h.rdram.word(obj + 0xC4), 64u);
}

// Order matters here: the wall query may push the object first, the floor is then looked up at the
// pushed position, and the bounds and height rules come last.
TEST(Group15_168, KeptInBoundsAndAboveTheFloor) {
    struct Case {
        const char* name;
        float x, y, z;
        bool pushed;
        bool floor;
        float floor_y;
        float x_after, y_after, z_after;
    };
    // Beyond 8000 either way, only the offending axis takes its fallback, 11 for x or 33 for z;
    // exactly 8000 is kept. Without a floor both axes fall back and y stays. With a floor, y is
    // raised to at least floor + 125, so 124.5 over floor 0 becomes 125.
    const Case cases[] = {
        {"inside, above the floor", 100.0f, 300.0f, -100.0f, false, true, 0.0f, 100.0f, 300.0f, -100.0f},
        {"x beyond 8000", 8000.5f, 300.0f, -100.0f, false, true, 0.0f, 11.0f, 300.0f, -100.0f},
        {"x at 8000", -8000.0f, 300.0f, 8000.0f, false, true, 0.0f, -8000.0f, 300.0f, 8000.0f},
        {"z beyond -8000", 100.0f, 300.0f, -8000.5f, false, true, 0.0f, 100.0f, 300.0f, 33.0f},
        {"raised above the floor", 100.0f, 124.5f, -100.0f, false, true, 0.0f, 100.0f, 125.0f, -100.0f},
        {"at floor + 125", 100.0f, 175.0f, -100.0f, false, true, 50.0f, 100.0f, 175.0f, -100.0f},
        {"no floor", 100.0f, -900.0f, -100.0f, false, false, 0.0f, 11.0f, -900.0f, 33.0f},
        {"pushed out of a wall", 100.0f, 300.0f, -100.0f, true, true, 0.0f, 105.0f, 305.0f, -95.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<float, 5> query{};
        // Records the five floats before changing them, so the query is checked against the
        // position the object started with.
        Fake<fn::func_80380E8C> walls([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t r = gpr(ctx, reg::a0);
            for (uint32_t i = 0; i < 5; ++i) {
                query[i] = lwc1(rdram, r + 4 * i);
            }
            if (c.pushed) {
                for (uint32_t i = 0; i < 3; ++i) {
                    swc1(rdram, r + 4 * i, lwc1(rdram, r + 4 * i) + 5.0f);
                }
                sh(rdram, r + 0x16, 1);
                sw(rdram, r + 0x18, 0x80390000);
            }
            set_gpr(ctx, reg::v0, c.pushed ? 1 : 0);
        });
        Fake<fn::func_803814B8> floor([&](uint8_t* rdram, velkor_context* ctx) {
            // The floor is reported through the pointer in a3, and zero stands for no floor. The
            // height comes back separately as the float result.
            sw(rdram, gpr(ctx, reg::a3), c.floor ? 0x8038BE30 : 0);
            set_f32(ctx, 0, c.floor_y);
        });
        Fake<fn::func_802E3F68> magnitude([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::fabs(get_f32(ctx, 12))); });
        Harness h;
        with_active(h, 0);
        position(h, obj, c.x, c.y, c.z);
        h.rdram.write_words(primary + 0x134, {0x1});
        // The fallback position is (11, 22, 33). Its y of 22 turns up in no expected result.
        h.float_args(11.0f, 22.0f).args({0, 0, f32_to_bits(33.0f)}).call(func_802E9F60, {{obj + 0xA0, 12}, {primary + 0x134, 4}});
        EXPECT_EQ(query, (std::array<float, 5>{c.x, c.y, c.z, 10.0f, 50.0f}));
        ASSERT_EQ(floor.calls().size(), 1u);
        const float shift = c.pushed ? 5.0f : 0.0f;
        EXPECT_EQ(floor.calls()[0].f12, c.x + shift);
        EXPECT_EQ(floor.calls()[0].f14, c.y + shift);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(c.z + shift));
        // The output pointer has to lie below the top of the stack, as a local of the routine
        // would.
        EXPECT_LT(floor.calls()[0].a[3], gvda::testing::stack_top);
        // One call per bounded axis, and none at all when there is no floor.
        EXPECT_EQ(magnitude.calls().size(), c.floor ? 2u : 0u);
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.x_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.z_after);
        // A push adds bit 0x80 and keeps the bit already set: 0x1 becomes 0x81.
        EXPECT_EQ(h.rdram.word(primary + 0x134), c.pushed ? 0x81u : 0x1u);
    }
}

TEST(Group15_168, SetUpWords) {
    Harness h;
    with_active(h, 0);
    // Two different patterns, so that words copied in swapped order would fail.
    h.rdram.write_words(0x80338578, {0x11223344, 0x55667788});
    h.call(func_802EA6A8, {{obj + 0xE4, 4}, {obj + 0x170, 8}});
    EXPECT_EQ(h.rdram.f32(obj + 0xE4), 2.5f);
    EXPECT_EQ(h.rdram.word(obj + 0x170), 0x11223344u);
    EXPECT_EQ(h.rdram.word(obj + 0x174), 0x55667788u);
}

// The object ends once its y is strictly above the level height found for its x and z. The flag
// word decides only whether a child is spawned, not whether the object ends.
TEST(Group15_168, EndsAboveTheLevelHeight) {
    struct Case {
        float y;
        uint32_t flag;
        bool spawned, ended;
    };
    for (const Case c : {Case{100.5f, 1, true, true}, Case{100.5f, 0, false, true}, Case{100.0f, 1, false, false}}) {
        SCOPED_TRACE(c.y);
        Fake<fn::func_80381BA0> level([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 100.0f); });
        Fake<fn::func_8029ED20> make(gives(child));
        Harness h;
        with_active(h, 0);
        position(h, obj, -7.0f, c.y, 9.0f);
        h.rdram.write(obj + 0x74, {0, 1});
        h.rdram.write_words(0x80361150, {c.flag});
        h.call(func_802EA934, {{obj + 0x74, 2}, {child + 0xA0, 12}});
        ASSERT_EQ(level.calls().size(), 1u);
        EXPECT_EQ(level.calls()[0].f12, -7.0f);
        EXPECT_EQ(level.calls()[0].f14, 9.0f);
        ASSERT_EQ(make.calls().size(), c.spawned ? 1u : 0u);
        if (c.spawned) {
            EXPECT_EQ(make.calls()[0].a, (std::array<uint32_t, 4>{obj, 0, 165, 0x13002CB0}));
            EXPECT_EQ(h.rdram.f32(child + 0xA0), -7.0f);
            // The child appears 5 above the object, so y 100.5 gives 105.5.
            EXPECT_EQ(h.rdram.f32(child + 0xA4), c.y + 5.0f);
            EXPECT_EQ(h.rdram.f32(child + 0xA8), 9.0f);
        }
        EXPECT_EQ(h.rdram.half(obj + 0x74), c.ended ? 0u : 1u);
    }
}

// The height drops by 300, from 50 to -250, and the scale is set to 10.
TEST(Group15_168, LoweredAndScaled) {
    Fake<fn::func_8029F430> scale;
    Harness h;
    with_active(h, 0);
    h.rdram.write_f32(obj + 0xA4, 50.0f);
    h.call(func_802EABF0, {{obj + 0xA4, 4}});
    EXPECT_EQ(h.rdram.f32(obj + 0xA4), -250.0f);
    ASSERT_EQ(scale.calls().size(), 1u);
    EXPECT_EQ(scale.calls()[0].f12, 10.0f);
}
