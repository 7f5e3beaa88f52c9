// What other stretches' service lists say of this unit's functions, checked against the functions.
#include "../sub18/object_fixture.h"
#include "game_test_kit.h"
#include "../sub18/callee_fakes.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

constexpr gvda::testing::Range whole_obj{obj, 0x260};

} // namespace

// "moves the value toward the target by at most the step's magnitude, never past it"
TEST(Contracts17b, ApproachNeverPassesTheTarget) {
    for (float start : {-3.0f, 0.0f, 4.9f, 5.0f, 5.1f, 12.0f}) {
        for (float step : {-0.5f, 0.5f, 20.0f}) {
            Harness h;
            h.rdram.write_f32(0x80300000, start);
            h.sets({reg::v0}).args({0x80300000, f32_to_bits(5.0f), f32_to_bits(step)}).call(func_802899CC, {{0x80300000, 4}});
            const float after = h.rdram.f32(0x80300000);
            EXPECT_LE(std::fabs(after - start), std::fabs(step));
            EXPECT_LE(std::fabs(after - 5.0f), std::fabs(start - 5.0f));
            EXPECT_EQ(h.v0(), after != 5.0f ? 1u : 0u);
        }
    }
}

// "limits the pitch to at most a2 and at least a3, and re-places B at the same distance and heading"
TEST(Contracts17b, PitchLimitReplacesTheSecondPoint) {
    Fake<fn::func_8037A69C> measure([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a2), 10.0f);
        sh(rdram, gpr(ctx, reg::a3), 0x3C00);
        sh(rdram, stack_arg(rdram, ctx, 0), 0x1000);
    });
    Fake<fn::func_8037A788> place;
    Harness h;
    h.sets({reg::v0}).args({0x80300000, 0x80300010, 0x3B00, static_cast<uint32_t>(-0x3B00)}).call(func_80289214);
    EXPECT_EQ(h.v0(), 1u);
    ASSERT_EQ(place.calls().size(), 1u);
    EXPECT_EQ(place.calls()[0].a[0], 0x80300000u);
    EXPECT_EQ(place.calls()[0].a[1], 0x80300010u);
    EXPECT_EQ(place.calls()[0].a[3], 0x3B00u);
}

// "unlinks a1 from its list (through +0x60 and +0x64) and inserts it after a0"
TEST(Contracts17b, ListMoveInsertsAfterTheHead) {
    constexpr uint32_t head = 0x80300000, a = 0x80301000, b = 0x80302000, c = 0x80303000;
    Harness h;
    h.rdram.write_words(head + 0x60, {0});
    h.rdram.write_words(a + 0x60, {b, 0});
    h.rdram.write_words(b + 0x60, {c, a});
    h.rdram.write_words(c + 0x60, {0, b});
    h.args({head, b}).call(func_802C9984, {{head + 0x60, 4}, {a + 0x60, 8}, {b + 0x60, 8}, {c + 0x60, 8}});
    EXPECT_EQ(h.rdram.word(a + 0x60), c);
    EXPECT_EQ(h.rdram.word(c + 0x64), a);
    EXPECT_EQ(h.rdram.word(head + 0x60), b);
    EXPECT_EQ(h.rdram.word(b + 0x60), 0u);
}

// "when its height lies between that floor - 10.0 and the floor + 2.0 (exclusive), snaps +0xA4 and sets bit 0x2 of +0xEC"
TEST(Contracts17b, FloorSnapBand) {
    for (float y : {-10.0f, -9.9f, 1.9f, 2.0f}) {
        Fake<fn::func_80381900> floor([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.0f); });
        Harness h;
        h.rdram.write_f32(obj + 0xA4, y);
        h.args({obj}).call(func_802C9E5C, {whole_obj});
        const bool inside = y > -10.0f && y < 2.0f;
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), inside ? 0.0f : y);
        EXPECT_EQ(h.rdram.word(obj + 0xEC), inside ? 2u : 0u);
    }
}

// "v0 = 1 when +0x15C exceeds 2000.0 and the reference object lies more than 2000.0 from the home point"
TEST(Contracts17b, FarFromHomeAndObject) {
    Fake<fn::func_80323A50> sqrt_fake(root);
    Harness h;
    plant_objects(h);
    h.rdram.write_f32(obj + 0x15C, 2500.0f);
    floats(h, obj + 0x164, {0.0f, 0.0f, 0.0f});
    floats(h, peer + 0xA0, {1500.0f, 0.0f, 1500.0f});
    h.sets({reg::v0}).call(func_802A3F48);
    EXPECT_EQ(h.v0(), 1u);
}

// "for each set bit k whose slot does not hold the dummy channel: when the player owns the channel it is released and its owner cleared; the slot gets the dummy channel"
TEST(Contracts17b, ChannelRelease) {
    constexpr uint32_t player = 0x80300000, channel = 0x80301000;
    Fake<fn::func_8031BAF0> release;
    Harness h;
    h.rdram.write_words(player + 0x2C + 4 * 5, {channel});
    h.rdram.write_words(channel + 0x40, {player});
    h.args({player, 1u << 5}).call(func_8031BCD0, {{player + 0x2C, 64}, {channel + 0x40, 4}});
    ASSERT_EQ(release.calls().size(), 1u);
    EXPECT_EQ(h.rdram.word(channel + 0x40), 0u);
    EXPECT_EQ(h.rdram.word(player + 0x2C + 4 * 5), 0x80225BD8u);
}

// "repeats up to a1 times while the word at a0 + 0x198 is at least 1: decrements it, makes a new object with func_8029EDCC(a0, the 16-bit value at sp+20, a3)"
TEST(Contracts17b, SpawnBudget) {
    Fake<fn::func_80381900> floor([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.0f); });
    Fake<fn::func_8029EDCC> spawn(returns(0x80305000));
    Fake<fn::func_802A308C> size;
    Harness h;
    word(h, third + 0x198, 2);
    h.args({third, 5, 0, 0x13000000}).stack_args({1, 33}).call(func_802A1A18, {{third + 0x198, 4}, {0x80305000, 0x260}});
    ASSERT_EQ(spawn.calls().size(), 2u);
    EXPECT_EQ(spawn.calls()[0].a[1], 33u);
    EXPECT_EQ(s32_at(h, third + 0x198), 0);
}

// "if +0x144 is 2, calls func_8029EDCC(cur, 104, 0x130011D0), copies +0xE8 into the new object's +0xA4 and returns 1"
TEST(Contracts17b, VariantTwoChild) {
    Fake<fn::func_8029EDCC> spawn(returns(0x80305000));
    Harness h;
    plant_objects(h);
    word(h, obj + 0x144, 2);
    h.rdram.write_f32(obj + 0xE8, 12.0f);
    h.sets({reg::v0}).call(func_802B4184, {{0x80305000, 0x260}});
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.f32(0x80305000 + 0xA4), 12.0f);
}

// "saves the action +0x14C in +0x100 and sets the action to 3"
TEST(Contracts17b, SavesTheAction) {
    Fake<fn::func_802A0154> held(returns(1));
    Harness h;
    plant_objects(h);
    word(h, obj + 0x14C, 6);
    h.call(func_802BF424, {whole_obj});
    EXPECT_EQ(s32_at(h, obj + 0x100), 6);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 3);
}

// "state 2: func_8029F6BC, returns the chain block to the pool at 0x8036117C, +0x14C = 0, removes the object when +0x1AC is non-zero"
TEST(Contracts17b, TetherRelease) {
    Fake<fn::func_8029F6BC> hide;
    Fake<fn::func_80278D74> free_block;
    Fake<fn::func_802A0568> remove;
    Harness h;
    plant_objects(h);
    word(h, 0x8036117C, 0x80220000);
    word(h, obj + 0xF4, 0x80221000);
    word(h, obj + 0x1AC, 1);
    h.call(func_80300DD4, {whole_obj});
    EXPECT_EQ(free_block.calls()[0].a[0], 0x80220000u);
    EXPECT_EQ(free_block.calls()[0].a[1], 0x80221000u);
    EXPECT_EQ(remove.calls().size(), 1u);
}

// "writes the reflection of (vx, vz) on the horizontal normal (nx, nz): v - 2(v.n)n/|n|^2"
TEST(Contracts17b, ReflectionOffAWall) {
    Harness h;
    h.float_args(3.0f, 4.0f).args({0, 0, f32_to_bits(0.6f), 0}).stack_args({f32_to_bits(0.8f), 0x80300000, 0x80300004});
    h.call(func_802E3FAC, {{0x80300000, 8}});
    const double dot = 3.0 * 0.6 + 4.0 * 0.8;
    EXPECT_NEAR(h.rdram.f32(0x80300000), 3.0 - 2.0 * dot * 0.6, 1e-5);
    EXPECT_NEAR(h.rdram.f32(0x80300004), 4.0 - 2.0 * dot * 0.8, 1e-5);
}

// "writes vertex i of the buffer through func_802D2210: position = the three s16 at a2 + 16 x i + 2,
// +4, +6; colour bytes from the row in mode 0 and from source element i in mode 1"
TEST(Contracts17b, FanVertexFromItsSourceElement) {
    constexpr uint32_t buffer = 0x80300000, source = 0x80301000, row = 0x80302000;
    // func_802D2210 as its service line gives it: vertex a1 of a0 from a2, a3 and the stack words.
    Fake<fn::func_802D2210> vertex([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t v = gpr(ctx, reg::a0) + 16 * gpr(ctx, reg::a1);
        sh(rdram, v, static_cast<uint16_t>(gpr(ctx, reg::a2)));
        sh(rdram, v + 2, static_cast<uint16_t>(gpr(ctx, reg::a3)));
        sh(rdram, v + 4, static_cast<uint16_t>(stack_arg(rdram, ctx, 0)));
        for (int k = 0; k < 4; ++k) sb(rdram, v + 12 + static_cast<uint32_t>(k), static_cast<uint8_t>(stack_arg(rdram, ctx, 3 + k)));
    });
    for (uint32_t mode : {0u, 1u}) {
        Harness h;
        h.rdram.plant_table<int16_t>(source + 16 * 5, {0, 100, -200, 300, 0x0111, 0x0122, 0x0133, 0, 0});
        h.rdram.write(row + 0x1C, {0xA1, 0xA2, 0xA3, 0xA4});
        h.args({buffer, 5, source, row}).stack_args({mode}).call(func_802D1574, {{buffer + 16 * 5, 16}});
        const uint32_t v = buffer + 16 * 5;
        EXPECT_EQ(s16_at(h, v), 100);
        EXPECT_EQ(s16_at(h, v + 2), -200);
        EXPECT_EQ(s16_at(h, v + 4), 300);
        EXPECT_EQ(h.rdram.read(v + 12, 4), mode == 0 ? (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4})
                                                     : (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xA4}));
    }
}

// func_802CCBE8 "v0 is what the drawing call returned" and its caller ends the transition when
// that is not 0: func_802CC4D8 gives 0 until the slot's counter completes the period.
TEST(Contracts17b, TransitionShapeEndsWithItsPeriod) {
    Fake<fn::func_802CBD54> distance([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 0.0f); });
    Fake<fn::func_802CBE64> heading(returns(0));
    Fake<fn::func_802CBEE0> x(returns(160));
    Fake<fn::func_802CBF64> y(returns(120));
    Fake<fn::func_802CBC7C> radius(returns(16));
    Fake<fn::func_80278F2C> alloc(returns(0x80250000));
    Fake<fn::func_802CC180> shape;
    Fake<fn::func_802CB5C0> counter([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t c = 0x80330EC0 + (gpr(ctx, reg::a0) & 3);
        sb(rdram, c, static_cast<uint8_t>(lbu(rdram, c) + 1));
        const bool end = lbu(rdram, c) == (gpr(ctx, reg::a1) & 0xFF);
        if (end) sb(rdram, c, 0);
        set_gpr(ctx, reg::v0, end ? 1 : 0);
    });
    Harness h;
    std::vector<uint32_t> results;
    for (int frame = 0; frame < 4; ++frame) {
        h.rdram.write_words(0x8033B06C, {0x80300000});
        h.sets({reg::v0}).args({2, 3, 0x8033BAB4, 1}).stack_args({0}).call(func_802CC4D8, {{0x8033B06C, 4}, {0x80300000, 0x100}, {0x80330EC0, 12}});
        results.push_back(h.v0());
    }
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 1, 0}));
}

// The menus' pass draws the three-phase screen while the u16 at 0x803314F8 is 0 or 1: leaving
// it sets that value to 0xFFFF, so the pass stops calling it.
TEST(Contracts17b, ThreePhaseScreenHandsBackItsMode) {
    Fake<fn::func_8024B798> open_close;
    Fake<fn::func_8031EB00> sound;
    Fake<fn::func_802DB3B8> background;
    Fake<fn::func_802DB760> content;
    Fake<fn::func_802DB6E8> closing;
    Harness h;
    h.rdram.write(0x80331470, {1});
    h.rdram.write(0x80331490, {1});
    h.rdram.write_words(0x803314F8, {0x00010000});
    h.rdram.write_words(0x8032D5EC, {0x80205000});
    h.rdram.write(0x80205012, {0x80, 0x00});
    h.sets({reg::v0}).call(func_802DCA88, {{0x80331470, 1}, {0x803314F8, 2}});
    EXPECT_EQ(h.rdram.half(0x803314F8), 0xFFFFu);
    EXPECT_EQ(h.v0(), 1u);
}

// "when a0 is nonzero also 0x06000000 0x03029570, func_802E30B4(a0), 0x06000000 0x030295A0": it
// appends at the head after what the caller wrote and changes nothing else.
TEST(Contracts17b, OverlayPartFollowsTheCallersCommands) {
    Fake<fn::func_80277F50> resolve(returns(0x80301000));
    Harness h;
    h.rdram.write_words(0x80300000, {0x06000000, 0x03029570});
    h.rdram.write_words(0x8033B06C, {0x80300008});
    h.rdram.write_words(0x80301000, {0x09000000});
    h.args({1}).call(func_802E30B4, {{0x8033B06C, 4}, {0x80300008, 48}});
    EXPECT_EQ(h.rdram.word(0x8033B06C), 0x80300008u + 48);
    EXPECT_EQ(h.rdram.word(0x80300004), 0x03029570u);
    EXPECT_EQ(h.rdram.word(0x80300008 + 12), 0x09000000u);
}
