// Object routines 0x802F8CF8-0x8030A1C0.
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

// Runs single object routines over planted memory and checks which fields they change and how they
// call other routines. A test puts fakes in place of callees, builds a harness, plants the object
// and the table rows the routine reads, makes the call, then compares memory and the arguments the
// fakes recorded. Tests that loop over cases build new fakes and a new harness in each pass, so
// call counts and planted values start afresh.
constexpr gvda::testing::Range whole_obj{obj, 0x260};

// func_802FA25C's contract: clamps the s16 at a0 into [a1, a2].
} // namespace

TEST(Group17_166, Launch) {
    Fake<fn::func_8029F820> reset;
    Fake<fn::func_8029F464> animation;
    Fake<fn::func_802A05D4> show;
    Harness h;
    plant_objects(h);
    half(h, obj + 2, 0x0031);
    word(h, obj + 0x124, 5);
    // Extra bits are planted to show that one flag is cleared and its neighbours stay: 0x0F
    // becomes 0x07, just as 0x31 at +2 becomes 0x21.
    word(h, obj + 0x8C, 0x0F);
    h.call(func_802F8CF8, {whole_obj});
    EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_8029F820, fn::func_8029F464, fn::func_802A05D4}));
    EXPECT_EQ(animation.calls()[0].a[0], 2u);
    EXPECT_EQ(h.rdram.half(obj + 2), 0x21u);
    EXPECT_EQ(h.rdram.word(obj + 0x124), 0u);
    EXPECT_EQ(h.rdram.word(obj + 0x8C), 0x07u);
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 25.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 20.0f);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 3);
}

TEST(Group17_166, KindTableSetUp) {
    for (int32_t parameter : {0x12, 0x7}) {
        Fake<fn::func_802A34A4> interaction;
        Harness h;
        plant_objects(h);
        // Only the low two bits choose the 12-byte row: 0x12 gives row 2 at 0x803328E8 and 0x7
        // gives row 3 at 0x803328F4.
        const uint32_t i = static_cast<uint32_t>(parameter) & 3;
        const uint32_t r = 0x803328D0 + 12 * i;
        h.rdram.write_f32(r, 1.5f);
        word(h, r + 4, 0x11223344);
        // The first two bytes are read as one signed big-endian half, 0xFF38 = -200, and the third
        // as a signed byte, 0xF6 = -10. Unsigned reads would give 65336 and 246.
        h.rdram.write(r + 8, {0xFF, 0x38, 0xF6, 0});
        h.rdram.write_f32(0x80338A70, -2.0f);
        word(h, obj + 0x144, parameter);
        h.call(func_802FF408, {whole_obj});
        EXPECT_EQ(h.rdram.word(obj + 0xF4), i);
        EXPECT_EQ(h.rdram.f32(obj + 0xF8), 1.5f);
        EXPECT_EQ(h.rdram.word(obj + 0x1C4), 0x11223344u);
        ASSERT_EQ(interaction.calls().size(), 1u);
        EXPECT_EQ(interaction.calls()[0].a[0], obj);
        EXPECT_EQ(interaction.calls()[0].a[1], 0x803328C0u);
        EXPECT_EQ(h.rdram.f32(obj + 0x19C), -200.0f);
        EXPECT_EQ(s32_at(h, obj + 0x180), -10);
        // Product of the row's 1.5 and the -2.0 planted at 0x80338A70.
        EXPECT_EQ(h.rdram.f32(obj + 0xE4), -3.0f);
    }
}

// Four links form three pairs. For each pair the routine asks for a yaw and then a pitch, keeps
// each within 8192 of the stored angle, and places the next link 70 units away along the result.
TEST(Group17_166, ChainLinksKeepTheirLengthAndBendLimit) {
    constexpr uint32_t chain = 0x80205000;
    Fake<fn::func_80323A50> sqrt_fake(root);
    // The angle of (a, b): planted per call from a list.
    std::vector<int16_t> angles = {0x1000, 0x0800, 0x6000, 0x0000, -0x6000, 0x0100};
    size_t n = 0;
    // Answers follow call order, yaw before pitch, so a changed order hands out the wrong angles.
    // A seventh call makes at() throw. The cast sign-extends, so -0x6000 arrives as 0xFFFFA000.
    Fake<fn::func_8037A9A8> angle([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(angles.at(n++))); });
    Fake<fn::func_802FA25C> clamp(clamp_s16);
    Harness h;
    plant_objects(h);
    h.rdram.write_f32(obj + 0x2C, 2.0f);
    word(h, obj + 0xF8, chain);
    for (uint32_t k = 0; k < 4; ++k) {
        // A link record is 20 bytes: x, y, z as floats, then pitch at +0xC and yaw at +0xE as
        // signed halves.
        floats(h, chain + 20 * k, {10.0f * k + 2.0f, 1.0f * k + 3.0f, -5.0f * k + 4.0f});
        h.rdram.plant_table<int16_t>(chain + 20 * k + 0xC, {0x0100, 0x0200});
    }
    // Link 0's values round differently when L x (cos x sin) is taken in place of (L x cos) x sin.
    sine_at(h, 0x0800, 0.25f, 0.3f);    // pitch of link 0: 0x100 + clamp(0x800 - 0x100)
    sine_at(h, 0x1000, 0.7f, 0.9f);     // yaw of link 0: 0x200 + clamp(0x1000 - 0x200)
    sine_at(h, 0x2100, 0.125f, 0.5f);   // yaw of link 1: 0x200 + 8192 (clamped)
    sine_at(h, 0x0000, 0.0f, 1.0f);     // pitch of link 1: 0 (inside the bend limit)
    // The raw answer -0x6000 lies more than 8192 below 0x200, so the yaw stops at -7680, which is
    // looked up as the unsigned angle 0xE200.
    sine_at(h, static_cast<uint16_t>(0x0200 - 8192), -0.5f, 0.625f); // yaw of link 2
    sine_at(h, 0x0100, 0.0625f, 0.9375f); // pitch of link 2
    h.call(func_803016E0, {whole_obj, {chain, 80}});
    ASSERT_EQ(angle.calls().size(), 6u);
    ASSERT_EQ(clamp.calls().size(), 6u);
    for (const Call& c : clamp.calls()) {
        EXPECT_EQ(static_cast<int32_t>(c.a[1]), -8192);
        EXPECT_EQ(c.a[2], 8192u);
    }
    // Link 1 measured from link 0: (z0 - z1, x0 - x1) = (5, -10); its pitch from sqrt(dx^2 + dz^2) and y1 - y0.
    EXPECT_EQ(angle.calls()[0].f12, 5.0f);
    EXPECT_EQ(angle.calls()[0].f14, -10.0f);
    // The squared horizontal distance, 10 x 10 + 5 x 5; the height difference is left out of it.
    EXPECT_EQ(sqrt_fake.calls()[0].f12, 125.0f);
    EXPECT_EQ(angle.calls()[1].f14, 1.0f);
    EXPECT_EQ(s16_at(h, chain + 0xE), 0x1000);
    EXPECT_EQ(s16_at(h, chain + 0xC), 0x0800);
    const float length = 70.0f;
    // Pitch cosine first, then yaw sine: 70 x 0.3 = 21, 21 x 0.7 = 14.7, so x is about -12.7. The
    // comparison is exact, so the order of the products matters.
    EXPECT_EQ(h.rdram.f32(chain + 20), 2.0f - (length * 0.3f) * 0.7f);
    EXPECT_EQ(h.rdram.f32(chain + 24), 3.0f + length * 0.25f);
    EXPECT_EQ(h.rdram.f32(chain + 28), 4.0f - (length * 0.3f) * 0.9f);
    // Checks the planted numbers themselves: if both groupings rounded alike, the position checks
    // above could not tell them apart.
    EXPECT_NE((length * 0.3f) * 0.7f, length * (0.3f * 0.7f));
    EXPECT_NE((length * 0.3f) * 0.9f, length * (0.3f * 0.9f));
    // The limit is counted from the stored 0x200, giving 0x2200. Counting from link 0's new yaw of
    // 0x1000 would give 0x3000.
    EXPECT_EQ(s16_at(h, chain + 20 + 0xE), 0x0200 + 8192);
    EXPECT_EQ(s16_at(h, chain + 20 + 0xC), 0x0000);
    EXPECT_EQ(s16_at(h, chain + 40 + 0xE), 0x0200 - 8192);
    // Link 3 is placed from link 2's bent angles.
    const float x2 = h.rdram.f32(chain + 40);
    EXPECT_EQ(h.rdram.f32(chain + 60), x2 - length * 0.9375f * -0.5f);
}

TEST(Group17_166, ModelAndHeightByTheParameter) {
    struct Case {
        int32_t parameter;
        uint32_t segment;
        float height;
    };
    // Bit 1 of the parameter picks the segment word and bit 0 picks the height byte. An odd
    // parameter takes the first byte, 12, and an even one the second, 0xFD, read as signed -3.
    for (const Case& c : {Case{0, 0x07001000, -3.0f}, Case{1, 0x07001000, 12.0f}, Case{2, 0x07002000, -3.0f}, Case{3, 0x07002000, 12.0f}}) {
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) | 0x80000000u); });
        Harness h;
        plant_objects(h);
        h.rdram.write_words(0x803353A8, {0x07001000, 0x07002000});
        h.rdram.write(0x803353B0, {12, 0xFD});
        word(h, obj + 0x144, c.parameter);
        h.call(func_80307760, {whole_obj});
        ASSERT_EQ(resolve.calls().size(), 1u);
        EXPECT_EQ(resolve.calls()[0].a[0], c.segment);
        EXPECT_EQ(h.rdram.word(obj + 0x218), c.segment | 0x80000000u);
        EXPECT_EQ(h.rdram.f32(obj + 0xF4), c.height);
    }
}

TEST(Group17_166, EffectRecordFromLowBytes) {
    Fake<fn::func_802A32AC> apply;
    Harness h;
    h.rdram.write(0x80332B10, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7});
    // The high bits are junk that must be dropped: 0x1101 stores 0x01, and the stack word keeps
    // only 0xFF9C, which is -100 as a signed half. Bytes 0, 2, 5 and 7 of the record must survive.
    h.args({0x1101, 0x2203, 0x3304, 0x4406}).stack_args({0x1234FF9C}).call(func_80307FB8, {{0x80332B10, 16}});
    EXPECT_EQ(h.rdram.read(0x80332B10, 8), (std::vector<uint8_t>{0xA0, 0x01, 0xA2, 0x03, 0x04, 0xA5, 0x06, 0xA7}));
    EXPECT_EQ(h.rdram.f32(0x80332B1C), -100.0f);
    ASSERT_EQ(apply.calls().size(), 1u);
    EXPECT_EQ(apply.calls()[0].a[0], 0x80332B10u);
}

TEST(Group17_166, StateDispatchAndReset) {
    // States 3 and -1 have no handler here and must call none of the three.
    for (int32_t state : {0, 1, 2, 3, -1}) {
        Fake<fn::func_80308F08> s0;
        Fake<fn::func_80308F94> s1;
        Fake<fn::func_803090B8> s2;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, state);
        h.call(func_80309154);
        EXPECT_EQ(s0.calls().size(), state == 0 ? 1u : 0u);
        EXPECT_EQ(s1.calls().size(), state == 1 ? 1u : 0u);
        EXPECT_EQ(s2.calls().size(), state == 2 ? 1u : 0u);
    }
    Fake<fn::func_8029F6BC> hide;
    Harness h;
    plant_objects(h);
    word(h, obj + 0x14C, 4);
    h.call(func_8030A0E8, {whole_obj});
    EXPECT_EQ(hide.calls().size(), 1u);
    EXPECT_EQ(s32_at(h, obj + 0x14C), 0);
}

TEST(Group17_166, PathSetUpByTheParameter) {
    struct Case {
        int32_t parameter;
        uint32_t segment;
        int32_t state, flag, pitch;
        int16_t kept;
    };
    // Parameter 1 sets state 3 and copies the low half of 0x12345 to +0x1B0. Parameter 0 leaves
    // state 7 alone but sets the pitch to -7600. Parameter 2 sets state 1. Planted values such as
    // 9 and 0x11 show which fields a case leaves untouched.
    for (const Case& c : {Case{1, 0x0700D240, 3, 1, 9, 0x2345}, Case{0, 0x0700D20C, 7, 0, -7600, 0x11}, Case{2, 0x0700D20C, 1, 0, 9, 0x11}}) {
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) | 0x80000000u); });
        Harness h;
        plant_objects(h);
        word(h, obj + 0x144, c.parameter);
        word(h, obj + 0x14C, 7);
        word(h, obj + 0xD0, 9);
        word(h, obj + 0xC8, 0x12345);
        half(h, obj + 0x1B0, 0x11);
        h.call(func_8030A1C0, {whole_obj});
        ASSERT_EQ(resolve.calls().size(), 1u);
        EXPECT_EQ(resolve.calls()[0].a[0], c.segment);
        EXPECT_EQ(h.rdram.word(obj + 0xFC), c.segment | 0x80000000u);
        EXPECT_EQ(h.rdram.word(obj + 0x100), c.segment | 0x80000000u);
        EXPECT_EQ(s32_at(h, obj + 0x14C), c.state);
        EXPECT_EQ(s32_at(h, obj + 0xF0), c.flag);
        EXPECT_EQ(s32_at(h, obj + 0xD0), c.pitch);
        EXPECT_EQ(s16_at(h, obj + 0x1B0), c.kept);
    }
}
