// What the callers in other stretches rely on, for functions of the
// camera, sound, text and display-list groups.
#include "camera_support.h"

#include <vector>

using namespace gvda;
using namespace camera_test;
using gvda::testing::Fake;
using gvda::testing::Harness;

TEST(Group12b_Contracts, PointOrbitAsTheShotCallersPassIt) {
    // (X+0x10, P+0x4, 0, -32, 0): the distance and yaw stay, the pitch drops by 32.
    // (p, t, -15.0, 0, 0): only the distance changes.
    struct Case {
        uint32_t distance_change, pitch_change, yaw_change;
        float distance;
        int16_t pitch, yaw;
    };
    for (const Case& c : {Case{f32_to_bits(0.0f), s16w(-32), 0, 400.0f, 0x0FE0, 0x2000},
                          Case{f32_to_bits(-15.0f), 0, 0, 385.0f, 0x1000, 0x2000}}) {
        Fake<fn::func_8037A69C> measure([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, gpr(ctx, reg::a2), 400.0f);
            sh(rdram, gpr(ctx, reg::a3), 0x1000);
            sh(rdram, stack_arg(rdram, ctx, 0), 0x2000);
        });
        Fake<fn::func_8037A788> place;
        CameraHarness h;
        h.args({camera + 0x10, subject + 4, c.distance_change, c.pitch_change}).stack_args({c.yaw_change}).call(func_80290ABC);
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a, (std::array<uint32_t, 4>{subject + 4, camera + 0x10, f32_to_bits(c.distance), s16w(c.pitch)}));
        EXPECT_EQ(place.calls()[0].stack[0], s16w(c.yaw));
    }
}

TEST(Group12b_Contracts, ModeSwitchWithNinetyFrames) {
    Fake<fn::func_8028603C> transition;
    CameraHarness h;
    h.rdram.write(camera, {4});
    h.args({camera, 16, 90}).call(func_80286088, {{camera, 1}, {0x8033C770, 0x120}});
    EXPECT_EQ(h.rdram.byte(camera), 16u);
    ASSERT_EQ(transition.calls().size(), 1u);
    EXPECT_EQ(transition.calls()[0].a[1], 90u);
}

TEST(Group12b_Contracts, ApproachWithAnS16Divisor) {
    // An s16 divisor of -2 arrives sign-extended: d - d / -2 moves away from the target.
    CameraHarness h;
    h.s16(0x80330000, 10);
    h.args({0x80330000, 0, s16w(-2)}).sets({reg::v0}).call(func_802894B4, {{0x80330000, 2}});
    EXPECT_EQ(h.s16_at(0x80330000), 15);
    EXPECT_EQ(h.v0(), 1u);
}

TEST(Group12b_Contracts, RotationMatrixAsTheMenuCallsIt) {
    Fake<fn::func_80278F2C> buffer([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80310000); });
    Fake<fn::func_80325874> build;
    Harness h;
    h.rdram.write_words(0x8033B06C, {0x80300000});
    h.args({2, f32_to_bits(45.0f), f32_to_bits(0.0f), f32_to_bits(0.0f)}).stack_args({f32_to_bits(1.0f)});
    h.call(func_802D7174, {{0x8033B06C, 4}, {0x80300000, 8}});
    ASSERT_EQ(build.calls().size(), 1u);
    EXPECT_EQ(build.calls()[0].a[1], f32_to_bits(45.0f));
    EXPECT_EQ(build.calls()[0].stack[0], f32_to_bits(1.0f));
    EXPECT_EQ(h.rdram.word(0x80300000), 0x01000040u); // no push
    EXPECT_EQ(h.rdram.word(0x80300004), 0x00310000u);
}

TEST(Group12b_Contracts, RippleWithAStrengthOtherThanOneHundredKeepsItsPhase) {
    Fake<fn::func_802D29C0> records;
    Fake<fn::func_802D2D80> by_height([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 3.0f); });
    Fake<fn::func_802D2B84> second([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 4.0f); });
    Harness h;
    constexpr uint32_t rec = 0x80300000;
    h.rdram.write_f32(rec + 0x4C, 0.75f);
    h.args({1, rec, 0x80301000, 40}).stack_args({70, s16w(-56)}).call(func_802D2EB8, {{rec, 0x60}, {0x80330F3C, 4}, {0x80361318, 4}});
    EXPECT_EQ(h.rdram.f32(rec + 0x4C), 0.75f); // -56 is not 100
    EXPECT_EQ(h.rdram.f32(rec + 0x50), 3.0f);
    EXPECT_EQ(h.rdram.f32(rec + 0x54), 4.0f);
    EXPECT_EQ(h.rdram.word(0x80361318), rec);
}

TEST(Group12b_Contracts, DigitsOfLargeValuesAreTheSingleGlyphZero) {
    Harness h;
    h.args({123456, 0x80300000}).call(func_802D8B34, {{0x80300000, 2}});
    EXPECT_EQ(h.rdram.read(0x80300000, 2), (std::vector<uint8_t>{0, 0xFF}));
}

TEST(Group12b_Contracts, PreloadAsTheSoundRequestsCallIt) {
    // (27, 3): the banks and then the sequence, inside the preload lock.
    Fake<fn::func_803190F4> banks;
    Fake<fn::func_8031782C> find([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); });
    Fake<fn::func_80318DC4> load;
    Harness h;
    h.rdram.plant_table<uint16_t>(0x80226B5C, {40});
    h.rdram.write(0x80221510 + 27, {2});
    h.args({27, 3}).call(func_80319220, {{0x80335004, 4}});
    const auto& log = gvda::testing::call_log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].callee, fn::func_803190F4);
    EXPECT_EQ(log[1].callee, fn::func_8031782C);
    EXPECT_EQ(log[2].callee, fn::func_80318DC4);
    EXPECT_EQ(h.rdram.word(0x80335004), 0x76557364u);
}

TEST(Group12b_Contracts, ChannelUpdateOfADisabledChannelDoesNothing) {
    // The player's update calls it for every slot but the dummy channel; a disabled one is left alone.
    Fake<fn::func_8031C0C4> layers;
    Harness h;
    constexpr uint32_t chan = 0x80300000;
    h.rdram.write(chan, {0x40});
    h.rdram.write_words(chan + 0x44, {0x80301000});
    h.args({chan}).call(func_8031D08C);
    EXPECT_TRUE(layers.calls().empty());
}

TEST(Group12b_Contracts, NotePoolFillFromTheFreeList) {
    // With notes only on the global free list, a1 of them go to the pool's list 0.
    std::vector<uint32_t> taken;
    int left = 3;
    Fake<fn::func_8031A368> give_back;
    Fake<fn::func_8031BF54> take([&](uint8_t*, velkor_context* ctx) {
        const bool free_list = gpr(ctx, reg::a0) == 0x80225CA8;
        set_gpr(ctx, reg::v0, free_list && left-- > 0 ? 0x80240000 + 0x100 * static_cast<uint32_t>(left) : 0);
    });
    Fake<fn::func_8031BF14> add([&](uint8_t*, velkor_context* ctx) { taken.push_back(gpr(ctx, reg::a0)); });
    Harness h;
    h.rdram.write_words(0x80226B70, {3});
    h.args({0x80250000, 2}).call(func_8031A494);
    EXPECT_EQ(give_back.calls().size(), 1u);
    EXPECT_EQ(taken, (std::vector<uint32_t>{0x80250000, 0x80250000}));
}

TEST(Group12b_Contracts, WallBounceAsTheHandlersUseIt) {
    // Outcome 6 of the motion step: the yaw from the wall normal, the speed at least 24, and the
    // change to 0x010208B7 whose v0 is passed on.
    Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x4000); });
    Fake<fn::func_8031EB00> sound;
    Fake<fn::func_802521A0> follow;
    Fake<fn::func_80253178> change([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
    Harness h;
    constexpr uint32_t player = 0x8033B170;
    h.rdram.write_words(player + 0x60, {0x80301000});
    h.rdram.write_words(player + 0x88, {0x80302000});
    h.rdram.write_words(player + 4, {0x4});
    h.rdram.write_f32(player + 0x54, 30.0f);
    h.args({player}).sets({reg::v0}).call(func_8026A12C, {{player, 0xC0}});
    EXPECT_EQ(h.rdram.half(player + 0x2E), 0x4000u);
    EXPECT_EQ(h.rdram.f32(player + 0x54), 30.0f);
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(change.calls().at(0).a[1], 0x010208B7u);
    EXPECT_EQ(change.calls().at(0).a[2], 1u);
    // The sound goes out with flag 0x04 set too (one caller text gates it by the flag; the defining text does not).
    EXPECT_EQ(sound.calls().size(), 1u);
}
