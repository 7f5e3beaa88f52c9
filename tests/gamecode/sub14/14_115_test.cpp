// Player frame update pieces.
#include "object_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t P = 0x8033B170;
constexpr uint32_t M = 0x80300000;
constexpr uint32_t floor_record = 0x80300100;
constexpr uint32_t pad = 0x8033AF90;
constexpr gvda::testing::Range player_record{P, 0xC8};

void plant_player(Harness& h) {
    setup(h);
    h.rdram.write_words(0x8032D93C, {P});
    h.rdram.write_words(P + 0x88, {player});
    h.rdram.write_words(P + 0x98, {M});
    h.rdram.write_words(P + 0x68, {floor_record});
}

} // namespace

TEST(Group14_115, EndOfFrameBookkeeping) {
    struct Case {
        uint16_t camera;
        uint32_t action;
        uint16_t step_bits; // set by the first per-frame step
        uint32_t interaction;
        uint16_t want_bits, want_camera;
    };
    const Case cases[] = {
        {0x2001, 0x04000000, 0, 0, 0x30, 0x2001},
        {0x2001, 0, 0, 0, 0x20, 0x0001},
        {0x0000, 0x04000000, 0x2, 0x10, 0x402, 0},
        {0x0000, 0, 0x1, 0x100, 0x1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.camera << " " << c.action << " " << c.step_bits);
        Fake<fn::func_80253838> first([&](uint8_t* rdram, velkor_context* ctx) { sh(rdram, gpr(ctx, reg::a0) + 2, c.step_bits); });
        Fake<fn::func_8025395C> second;
        Fake<fn::func_80253A60> third;
        Fake<fn::func_80253720> fourth;
        Harness h;
        plant_player(h);
        h.rdram.write_words(P + 0x04, {0xAB123456, 0x77, c.action});
        put_s16(h, P + 0x02, 0x7FF);
        h.rdram.write_words(player + 0x70, {0x5150});
        h.rdram.write_words(player + 0x134, {c.interaction});
        h.rdram.write(P + 0x2A, {3, 0});
        put_s16(h, 0x8033C848, static_cast<int16_t>(c.camera));
        call_log().clear();
        h.args({P}).call(func_80253D58, {player_record, {0x8033C848, 2}});
        ASSERT_EQ(call_log().size(), 4u);
        const fn::Id order[] = {fn::func_80253838, fn::func_8025395C, fn::func_80253A60, fn::func_80253720};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(call_log()[i].callee, order[i]);
            EXPECT_EQ(call_log()[i].a[0], P);
        }
        EXPECT_EQ(h.rdram.word(P + 0x04), 0x00123456u);
        EXPECT_EQ(h.rdram.word(P + 0x08), 0u);
        EXPECT_EQ(h.rdram.word(P + 0xA4), 0x5150u);
        EXPECT_EQ(h.rdram.half(P + 0x02), c.want_bits);
        EXPECT_EQ(h.rdram.half(0x8033C848), c.want_camera);
        EXPECT_EQ(h.rdram.byte(P + 0x2A), 2u);
        EXPECT_EQ(h.rdram.byte(P + 0x2B), 0u);
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top), P); // the home word of the bookkeeping call
    }
}

TEST(Group14_115, ModelStateReset) {
    Harness h;
    plant_player(h);
    h.rdram.write(M + 4, {9, 9, 9, 9, 0x12, 0x34});
    h.rdram.write_words(P + 0x04, {0xFF});
    h.args({P}).call(func_80254338, {player_record, {M, 16}});
    EXPECT_EQ(h.rdram.word(M + 4), 0x01000000u);
    EXPECT_EQ(h.rdram.half(M + 8), 0u);
    EXPECT_EQ(h.rdram.word(P + 0x04), 0xBFu);
}

TEST(Group14_115, ModelStateFromFlags) {
    struct Case {
        uint32_t flags;
        uint32_t action, state;
        int16_t counter;
        uint32_t frame;
        uint16_t want_shade;
        uint8_t want_04, want_06;
        float want_size;
        uint16_t want_node;
    };
    // shade starts at 0x0011, +0x04 and +0x06 at 9, P+0xB5 = 7, node flags 0x0001.
    const Case cases[] = {
        {0x02, 0, 0, 0, 0, 0x0180, 9, 9, 160.0f, 0x01},
        {0x06, 0x8000, 0, 3, 1, 0x0380, 9, 9, 100.0f, 0x11},
        {0x40, 0, 0, 3, 2, 0x0211, 9, 9, 160.0f, 0x01},
        {0x28, 0, 0, 2, 1, 0x0011, 9, 4, 160.0f, 0x01},
        {0x30, 0, 0, 0, 0, 0x0011, 0, 3, 160.0f, 0x01},
        {0x18, 0, 0x80, 0, 0, 0x0107, 2, 9, 160.0f, 0x01},
        {0x02, 0, 0x80, 0, 0, 0x0107, 9, 9, 160.0f, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Fake<fn::func_802543E8> flags([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.flags); });
        Harness h;
        plant_player(h);
        h.rdram.write(M + 4, {9, 9, 9, 9, 0x00, 0x11});
        h.rdram.write_words(P + 0x04, {c.state, 0, c.action});
        h.rdram.write(P + 0xB5, {7});
        put_s16(h, P + 0x26, c.counter);
        h.rdram.write_words(0x8032D5D4, {c.frame});
        put_s16(h, player + 0x02, 1);
        h.args({P}).call(func_80254588, {player_record, {M, 16}, object_pool});
        ASSERT_EQ(flags.calls().size(), 1u);
        EXPECT_EQ(flags.calls()[0].a[0], P);
        EXPECT_EQ(h.rdram.half(M + 8), c.want_shade);
        EXPECT_EQ(h.rdram.byte(M + 4), c.want_04);
        EXPECT_EQ(h.rdram.byte(M + 6), c.want_06);
        EXPECT_EQ(h.rdram.f32(player + 0x1FC), c.want_size);
        EXPECT_EQ(h.rdram.half(player + 0x02), c.want_node);
    }
}

TEST(Group14_115, ButtonShortcut) {
    struct Case {
        uint16_t held, pressed;
        uint32_t state;
        uint16_t timer;
        bool acts;
        uint16_t want_timer;
    };
    const Case cases[] = {
        {0x2000, 0x0040, 0, 5, true, 30},     {0x2010, 0x0041, 0x1, 40, true, 40},
        {0x0010, 0x0040, 0, 5, false, 5},     {0x2000, 0x0080, 0, 5, false, 5},
        {0x2000, 0x0040, 0x100, 5, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.held << " " << c.pressed << " " << c.state);
        Fake<fn::func_80249398> play;
        Harness h;
        plant_player(h);
        h.rdram.write_words(0x8032D5E4, {pad});
        h.rdram.write(pad + 0x10, {static_cast<uint8_t>(c.held >> 8), static_cast<uint8_t>(c.held),
                                   static_cast<uint8_t>(c.pressed >> 8), static_cast<uint8_t>(c.pressed)});
        h.rdram.write_words(P + 0x04, {c.state});
        put_s16(h, P + 0xB6, static_cast<int16_t>(c.timer));
        h.args({0x10040, 0x100, 30, 0x2405}).call(func_80254768, {player_record});
        EXPECT_EQ(h.rdram.word(P + 0x04), c.acts ? (c.state | 0x110) : c.state);
        EXPECT_EQ(h.rdram.half(P + 0xB6), c.want_timer);
        ASSERT_EQ(play.calls().size(), c.acts ? 1u : 0u);
        if (c.acts) {
            EXPECT_EQ(play.calls()[0].a[0], 0x2405u);
        }
    }
}

TEST(Group14_115, FloorHeatGauge) {
    struct Case {
        int16_t floor;
        float gauge, d;
        uint32_t action;
        float want;
        bool burns;
    };
    // gauge floor 5.0, reset value 10.0
    const Case cases[] = {
        {0x21, 50.0f, 3.0f, 0x10000, 0.0f, false}, // gauge off in this action
        {0x21, 8.0f, 3.0f, 0, 10.0f, false},
        {0x25, 2.0f, 3.0f, 0, 13.0f, false},       // below the floor: reset first
        {0x26, 59.0f, 3.0f, 0, 60.0f, false},
        {0x27, 20.0f, 3.0f, 0, 23.0f, false},
        {0x22, 100.0f, 3.0f, 0, 103.0f, false},
        {0x24, 157.0f, 3.0f, 0, 160.0f, true},
        {0x23, 100.0f, 3.0f, 0, 100.0f, true},
        {0x2D, 100.0f, 3.0f, 0, 100.0f, true},
        {0x30, 100.0f, 3.0f, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.floor << " " << c.gauge);
        Fake<fn::func_802521A0> clean;
        Fake<fn::func_80253178> act([](uint8_t*, velkor_context* ctx) { returns(ctx, 1); });
        Harness h;
        plant_player(h);
        h.rdram.write_f32(0x80336670, 5.0f);
        h.rdram.write_f32(0x80336674, 10.0f);
        put_s16(h, floor_record, c.floor);
        h.rdram.write_words(P + 0x0C, {c.action});
        h.rdram.write_f32(P + 0xC0, c.gauge);
        h.sets({reg::v0}).args({P, f32_to_bits(c.d)}).call(func_80255414, {player_record});
        EXPECT_EQ(h.rdram.f32(P + 0xC0), c.want);
        EXPECT_EQ(h.v0(), c.burns ? 1u : 0u);
        ASSERT_EQ(clean.calls().size(), c.burns ? 1u : 0u);
        ASSERT_EQ(act.calls().size(), c.burns ? 1u : 0u);
        if (c.burns) {
            EXPECT_EQ(clean.calls()[0].a[0], P);
            EXPECT_EQ(act.calls()[0].a[0], P);
            EXPECT_EQ(act.calls()[0].a[1], 0x00021312u);
            EXPECT_EQ(act.calls()[0].a[2], 0u);
        }
    }
}
