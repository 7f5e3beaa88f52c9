// What the other subsystems expect of the follow, drawing, text and sound routines
// of this stretch's second unit.
#include "follow_fakes.h"

#include <cmath>

using namespace gvda;
using namespace sub13;
using namespace sub13::follow;

namespace {

constexpr uint32_t head = 0x80300000;

std::vector<std::pair<uint32_t, uint32_t>> list_words(Harness& h) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t at = head; at < h.rdram.word(0x8033B06C); at += 8) out.emplace_back(h.rdram.word(at), h.rdram.word(at + 4));
    return out;
}

} // namespace

TEST(Contracts13b, GroupC0HandlersAnswerZeroWhileTheActionGoesOnAndOneAfterAChange) {
    // Callers rely on: the first dispatcher returns the handlers' v0 unchanged; it runs again on 1.
    struct Step {
        velkor_func_t* handler;
        uint32_t flags;
    };
    const Step steps[] = {{func_80273BD4, 0x4}, {func_80274268, 0x4}, {func_80274030, 0x4}, {func_802744AC, 0x4}};
    for (const Step& s : steps) {
        for (bool leave : {false, true}) {
            Fake<fn::func_80252CF4> change(one);
            Fake<fn::func_80253178> releasing(one);
            Fake<fn::func_802559B0> surface;
            Fake<fn::func_802509B8> animate;
            Fake<fn::func_80250940> ended(zero);
            Fake<fn::func_80270B4C> in_place;
            Fake<fn::func_80270918> walls(zero);
            Fake<fn::func_802737F4> rise(zero);
            Fake<fn::func_80273518> footstep;
            Fake<fn::func_80256B24> air(zero);
            Harness h;
            h.rdram.write_words(0x8033B170 + 0x04, {leave ? 0u : s.flags});
            h.rdram.write_words(0x8033B170 + 0x88, {object_at(0), 0x80300100});
            h.args({0x8033B170}).sets({reg::v0}).call(s.handler, {{0x8033B170, 0xC8}});
            EXPECT_EQ(h.v0(), leave ? 1u : 0u);
        }
    }
}

TEST(Contracts13b, PreDispatchCheckStartsItsActionAndReturnsZero) {
    // Callers rely on: "may start action 0x300032C4 (through func_80252CF4) and returns 0 then".
    Fake<fn::func_80252CF4> change(one);
    Harness h;
    h.rdram.plant_table<int16_t>(0x8033B170 + 0xAE, {10});
    h.rdram.write_f32(0x8033B170 + 0x40, -100.0f); // below the level height less 80
    h.args({0x8033B170}).sets({reg::v0}).call(func_80274864, {{0x8033B170, 0xC8}});
    EXPECT_EQ(h.v0(), 0u);
    ASSERT_EQ(change.calls().size(), 1u);
    EXPECT_EQ(change.calls()[0].a[1], 0x300032C4u);
}

TEST(Contracts13b, SaveRecordsAsTheLevelCodeReadsThem) {
    // Callers rely on: bit 7 of the byte at 0x8020769C + 112 file + course; the three stores.
    Harness h;
    h.rdram.plant_table<int16_t>(0x8032DDF4, {2});
    h.rdram.plant_table<int16_t>(0x8033BAC6, {9});
    h.rdram.write(0x8020769C + 224 + 9, {0x80});
    h.sets({reg::v0}).call(func_8027A340);
    EXPECT_EQ(h.v0(), 1u);
    Fake<fn::func_8037897C> store;
    Fake<fn::func_8027A0A8> flags;
    h.rdram.plant_table<int16_t>(0x8032DDF8, {6});
    h.args({1, 2, 3}).call(func_8027A418, {{0x80207700 + 112, 2}});
    EXPECT_EQ(h.rdram.byte(0x80207700 + 112), 6u);
    EXPECT_EQ(store.calls()[0].a[0], 0x80207700u + 112 + 2);
}

TEST(Contracts13b, SceneSlotsAsTheAreaCodeUsesThem) {
    // Callers rely on: cleared slots keep their number and 0xFF at +0x34; a slot is made active
    // only while none is.
    Harness h;
    h.rdram.write_words(0x8032DDC0, {0x80320000});
    h.call(func_8027AB04, {{0x8033B8D0, 480}, {0x8032DDCC, 4}, {0x8033BAB0, 4}, {0x8032000C, 1}});
    EXPECT_EQ(h.rdram.byte(0x8033B8D0 + 60 * 5), 5u);
    EXPECT_EQ(h.rdram.byte(0x8033B8D0 + 60 * 5 + 0x34), 0xFFu);
    Fake<fn::func_8027AA74> nodes;
    Fake<fn::func_8037C360> graph;
    h.rdram.write_words(0x8033B8D0 + 60 * 2 + 4, {0x80330000});
    h.args({2}).call(func_8027AE44, {{0x8032DDCC, 4}, {0x8033BACA, 2}});
    EXPECT_EQ(h.rdram.word(0x8032DDCC), 0x8033B8D0u + 120);
    h.args({5}).call(func_8027AE44);
    EXPECT_EQ(h.rdram.word(0x8032DDCC), 0x8033B8D0u + 120);
}

TEST(Contracts13b, FollowFlagSetterAndReset) {
    // Callers rely on: unless bit 0x4 is set, bits 0xC00 and the s16 frame count as a word.
    Harness h;
    h.args({0, 0xFFFF0010}).call(func_8028603C, {{0x8033C84A, 2}, {0x8033C5D0, 4}});
    EXPECT_EQ(h.rdram.half(0x8033C84A), 0x0C00u);
    EXPECT_EQ(h.rdram.word(0x8033C5D0), 0x10u);
    // Callers rely on: the object's position into the vector.
    const uint32_t o = object_at(3);
    h.rdram.plant_table<float>(o + 0xA0, {1.0f, 2.0f, 3.0f});
    h.args({0x80320000, o}).call(func_80287E28, {{0x80320000, 12}});
    EXPECT_EQ(h.rdram.f32(0x80320008), 3.0f);
}

TEST(Contracts13b, ApproachRoutinesAsTheirCallersUseThem) {
    // Callers rely on: value += min(fraction, 1) x (target - value); v0 1 while it differs.
    Harness h;
    h.rdram.write_f32(0x80320000, 10.0f);
    h.args({0x80320000, f32_to_bits(20.0f), f32_to_bits(0.25f)}).sets({reg::v0}).call(func_802893F4, {{0x80320000, 4}});
    EXPECT_EQ(h.rdram.f32(0x80320000), 12.5f);
    EXPECT_EQ(h.v0(), 1u);
    // Callers rely on: f0 is the value moved that fraction of the way.
    h.float_args(4.0f, 8.0f).args({0, 0, f32_to_bits(0.5f)}).sets_float({0}).call(func_80289488);
    EXPECT_EQ(h.f0(), 6.0f);
    // Callers rely on: moved toward the target by at most the step.
    h.float_args(4.0f, 8.0f).args({0, 0, f32_to_bits(1.0f)}).sets_float({0}).call(func_80289B0C);
    EXPECT_EQ(h.f0(), 5.0f);
}

TEST(Contracts13b, PathStepAsTheSequencesUseIt) {
    // Callers rely on: {s8 marker, u8 speed, s16 x, y, z}; a segment index two before the end stops.
    Fake<fn::func_80287EA0> curve;
    Harness h;
    h.rdram.write(0x80320000 + 16, {0xFF});
    h.rdram.plant_table<int16_t>(0x80320100, {0});
    h.args({0x80320200, 0x80320000, 0x80320100, 0x80320104}).sets({reg::v0}).call(func_802882E4);
    EXPECT_EQ(h.v0(), 1u);
}

TEST(Contracts13b, PointRoutinesAsTheCameraUsesThem) {
    Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); });
    Harness h;
    h.rdram.plant_table<float>(0x80320000, {0, 0, 0, 3, 4, 12});
    h.args({0x80320000, 0x8032000C}).sets_float({0}).call(func_8028AC28);
    EXPECT_EQ(h.f0(), 13.0f); // Callers rely on: the length of to - from
    // Callers rely on: the bounded point's coordinate at or beyond a bound is set to it; v0 the yaw from a1 to it.
    Fake<fn::func_8028AAD8> yaw([](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a1) == 0x80320000 ? 7 : 9); });
    Follow f;
    f.point(0x80320000, 500.0f, 0.0f, -500.0f);
    f.args({0x80320000, 0x8032000C, f32_to_bits(100.0f), f32_to_bits(-100.0f)}).stack_args({f32_to_bits(100.0f), f32_to_bits(-100.0f)});
    f.sets({reg::v0}).call(func_80289F88, {{0x80320000, 12}});
    EXPECT_EQ(f.vec(0x80320000), v3(100.0f, 0.0f, -100.0f));
    EXPECT_EQ(f.v0(), 7u);
    // Callers rely on: the strongest shake request is kept.
    f.rdram.plant_table<int16_t>(0x8033C6EA, {5});
    f.args({6, 1, 2}).call(func_8028AEF0, {{0x8033C6EA, 12}});
    EXPECT_EQ(f.rdram.half(0x8033C6EA), 6u);
    EXPECT_EQ(f.rdram.half(0x8033C6F4), 1u);
    EXPECT_EQ(f.rdram.half(0x8033C6F2), 2u);
}

TEST(Contracts13b, OffsetByAnglesAsTheFollowCodeWritesIt) {
    // destination = origin + offset turned by the pitch, (x, y cos + z sin, y sin - z cos),
    // then by the yaw, (x cos + z sin, z cos - x sin).
    Vectors vectors;
    Harness h;
    plant_sine_table(h);
    h.rdram.plant_table<float>(0x80320010, {0, 0, 0});
    h.rdram.plant_table<float>(0x80320020, {1.0f, 2.0f, 3.0f});
    h.rdram.plant_table<uint16_t>(0x80320030, {0x4000, 0x4000});
    h.args({0x80320000, 0x80320010, 0x80320020, 0x80320030}).call(func_8028CBF0, {{0x80320000, 12}});
    // Pitch a quarter turn: (1, 3, 2); yaw a quarter turn: x' = 2, z' = -1.
    EXPECT_NEAR(h.rdram.f32(0x80320000), 2.0f, 1e-5);
    EXPECT_NEAR(h.rdram.f32(0x80320004), 3.0f, 1e-5);
    EXPECT_NEAR(h.rdram.f32(0x80320008), -1.0f, 1e-5);
}

TEST(Contracts13b, ModeEntriesAsTheCameraModesUseThem) {
    // Callers rely on: mode 14 unless already, flag 0x1 and both halfwords cleared.
    Follow h;
    h.rdram.plant_table<uint16_t>(0x8033C84A, {0x0001});
    h.rdram.plant_table<int16_t>(0x8033C776, {1, 1});
    h.args({x}).call(func_8028D5AC, {{x, 1}, {0x8033C84A, 2}, {0x8033C776, 4}});
    EXPECT_EQ(h.rdram.byte(x), 14u);
    EXPECT_EQ(h.rdram.half(0x8033C84A), 0u);
    // Callers rely on: mode 11 in 15 frames and the view angle from +0x3A less 8192.
    Fake<fn::func_80286088> set_mode;
    h.rdram.plant_table<int16_t>(x + 0x3A, {10000});
    h.args({x}).call(func_8028D5FC, {{0x8033C772, 2}});
    EXPECT_EQ(set_mode.calls()[0].a[2], 15u);
    EXPECT_EQ(h.rdram.half(0x8033C772), 10000u - 8192);
    // Callers rely on: place code 97.
    Vectors vectors;
    h.rdram.write_words(0x8032DF38, {97});
    h.call(func_8028D888, {{0x8032DF6C, 12}});
    EXPECT_EQ(h.vec(0x8032DF6C), v3(-577.0f, 143.0f, 1443.0f));
}

TEST(Contracts13b, SequenceRoutinesAsTheirCallersUseThem) {
    Follow h;
    h.args({0x307, 0x80325000}).call(func_8028FE24, {{0x8032DF50, 8}, {0x8032DF24, 4}, {0x8033CBC8, 4}});
    EXPECT_EQ(h.rdram.byte(0x8032DF50), 7u);
    Fake<fn::func_8028AAD8> yaw([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x2222); });
    h.args({x}).call(func_80290098, {{x + 2, 2}, {x + 0x3A, 2}});
    EXPECT_EQ(h.rdram.half(x + 2), 0x2222u); // Callers rely on: +0x3A copied to +0x02
    h.rdram.write_f32(0x8033C77C, 3.0f);
    h.args({0}).call(func_8029051C, {{0x8033C77C, 4}});
    EXPECT_EQ(h.rdram.word(0x8033C77C), 0u);
    Fake<fn::func_802903B8> count([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x7FFF); });
    h.args({x}).call(func_80293708);
    EXPECT_EQ(count.calls()[0].a[0], 0u);
}

TEST(Contracts13b, FollowValueHandlersAsTheirCallersListThem) {
    Fake<fn::func_802899CC> ease;
    Harness h;
    h.call(func_8029A60C);
    h.call(func_8029A858);
    EXPECT_EQ(a3(ease.calls()[0]), (std::array<uint32_t, 3>{0x8033C5A4, f32_to_bits(20.0f), f32_to_bits(0.3f)}));
    EXPECT_EQ(a3(ease.calls()[1]), (std::array<uint32_t, 3>{0x8033C5A4, f32_to_bits(30.0f), f32_to_bits(1.0f)}));
    h.call(func_8029A64C, {{0x8033C5A4, 4}});
    EXPECT_EQ(h.rdram.f32(0x8033C5A4), 45.0f);
}

TEST(Contracts13b, TextRoutinesAsTheirCallersUseThem) {
    Harness h;
    h.args({3, 4}).sets({reg::v0}).call(func_802D5E00);
    EXPECT_EQ(h.v0(), 81u);
    h.rdram.write_words(0x80320000, {0, 0});
    h.args({0x80320000, 0x80320004}).call(func_802D6ACC, {{0x80320000, 8}});
    EXPECT_EQ(h.rdram.word(0x80320000), 10u);
    EXPECT_EQ(h.rdram.word(0x80320004), 5u);
    // Callers rely on: x less 6 per character.
    Fake<fn::func_80278C58> alloc([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80330000); });
    h.rdram.write(0x80321000, {'A', 'B', 0});
    h.args({100, 50, 0x80321000}).call(func_802D66C0, {{0x80330000, 60}, {0x80361320, 4}, {0x80331360, 2}});
    EXPECT_EQ(h.rdram.word(0x80330000), 88u);
    // Callers rely on: the width of the glyph codes up to 255 (measured in a frame whose display
    // list has room for the text).
    h.rdram.write_words(0x8033B06C, {0x80300000, 0x80301000});
    h.rdram.write(0x80331370 + 1, {6});
    h.rdram.write(0x80321100, {1, 1, 0xFF});
    h.args({0x80321100}).sets({reg::v0}).call(func_802D8934);
    EXPECT_EQ(h.v0(), 12u);
}

TEST(Contracts13b, MatrixCommandsAsTheMenusUseThem) {
    // Callers rely on: 64 bytes, filled, 0x01040040 for mode 1 with the physical address.
    Fake<fn::func_80278F2C> alloc([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80310000); });
    Fake<fn::func_80325688> fill;
    Fake<fn::func_80325924> scale;
    Harness h;
    h.rdram.write_words(0x8033B06C, {head});
    h.args({1, 0, 0, 0}).call(func_802D7070, {{head, 16}, {0x8033B06C, 4}});
    h.args({2, 0, 0, 0}).call(func_802D7280, {{head, 16}, {0x8033B06C, 4}});
    EXPECT_EQ(list_words(h), (std::vector<std::pair<uint32_t, uint32_t>>{{0x01040040, 0x00310000}, {0x01000040, 0x00310000}}));
    EXPECT_EQ(fill.calls().size(), 1u);
    EXPECT_EQ(scale.calls().size(), 1u);
}

TEST(Contracts13b, AudioRoutinesAsTheEngineUsesThem) {
    // Callers rely on: the last item of the list (head +0x0) is removed, its value returned.
    Harness h;
    h.rdram.write_words(0x80320000, {0x80320100, 0x80320100, 1});
    h.rdram.write_words(0x80320100, {0x80320000, 0x80320000, 0xABC});
    h.args({0x80320000}).sets({reg::v0}).call(func_8031BF54, {{0x80320000, 12}, {0x80320100, 4}});
    EXPECT_EQ(h.v0(), 0xABCu);
    EXPECT_EQ(h.rdram.word(0x80320000), 0x80320000u);
    EXPECT_EQ(h.rdram.word(0x80320008), 0u);
    // Callers rely on: a channel slot holding a channel is enabled at the script.
    Fake<fn::func_8031BA6C> reset;
    h.rdram.write_words(0x80321000 + 0x2C, {0x80322000});
    h.rdram.write_words(0x80322000, {0x40000000});
    h.args({0x80321000, 0, 0x80323000}).call(func_8031BDA0, {{0x80322000, 0x80}});
    EXPECT_EQ(h.rdram.word(0x80322000), 0x80000000u);
    EXPECT_EQ(h.rdram.word(0x80322000 + 0x5C), 0x80323000u);
    // Callers rely on: the fade clamps to 1 and stops the player after a fade to silence.
    Fake<fn::func_8031BE44> stop;
    h.rdram.write(0x80324000 + 2, {1});
    h.rdram.plant_table<uint16_t>(0x80324000 + 0x0E, {1});
    h.rdram.plant_table<float>(0x80324000 + 0x18, {0.1f, -0.5f});
    h.args({0x80324000}).call(func_8031AEE8, {{0x80324000, 0x20}});
    EXPECT_EQ(h.rdram.f32(0x80324000 + 0x18), 0.0f);
    EXPECT_EQ(stop.calls().size(), 1u);
    // Callers rely on: the resample pair returns the pointer past its 16 bytes.
    h.rdram.write_words(0x80325000 + 0x34, {0x80326000});
    h.args({0x80327000, 0x80325000, 0, 0}).stack_args({0, 0}).sets({reg::v0}).call(func_803160DC, {{0x80327000, 16}});
    EXPECT_EQ(h.v0(), 0x80327010u);
}

TEST(Contracts13b, SoundRequestsAsTheirCallersDescribeThem) {
    Fake<fn::func_80320544> start;
    Fake<fn::func_80320F68> cap;
    Harness h;
    h.args({0}).call(func_80322168, {{0x80364B82, 1}, {0x8033322C, 1}});
    EXPECT_EQ(a3(start.calls()[0]), (std::array<uint32_t, 3>{1, 21, 0}));
    EXPECT_EQ(h.rdram.byte(0x8033322C), 148u);
    EXPECT_EQ(cap.calls()[0].a[0], 50u);
    // Callers rely on: player 0 sets the byte at 0x80364B83 (not 0x80364B80: see the manifest line).
    h.args({0, 60, 40}).call(func_80320E3C, {{0x80364B83, 1}});
    EXPECT_EQ(h.rdram.byte(0x80364B83), 1u);
    EXPECT_EQ(cap.calls()[1].a[0], 60u);
    h.call(func_8031FD84, {{0x80332E54, 4}});
    EXPECT_EQ(h.rdram.word(0x80332E54), 1u);
}
