// Object record helpers.
#include "object_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

TEST(Group14_143, MatrixPlacesTheLocalOffset) {
    Harness h;
    setup(h);
    constexpr uint32_t m = 0x80300000;
    // rows: (1, 2, 3, _), (4, 5, 6, _), (7, 8, 9, _), (10, 20, 30, _)
    const float rows[16] = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 20, 30, 99};
    for (uint32_t i = 0; i < 16; ++i) {
        h.rdram.write_f32(m + 4 * i, rows[i]);
    }
    h.rdram.write_f32(child + 0x138, 1.0f);
    h.rdram.write_f32(child + 0x13C, 0.5f);
    h.rdram.write_f32(child + 0x140, -2.0f);
    h.args({m, child}).call(func_8029DCD4, {object_pool});
    EXPECT_EQ(h.rdram.f32(child + 0xA0), 1 + 2.0f - 14 + 10);   // m00 x + m10 y + m20 z + m30
    EXPECT_EQ(h.rdram.f32(child + 0xA4), 2 + 2.5f - 16 + 20);
    EXPECT_EQ(h.rdram.f32(child + 0xA8), 3 + 3.0f - 18 + 30);
}

TEST(Group14_143, SpeedTowardALimit) {
    struct Case {
        float speed, limit, step, want;
    };
    for (const Case c : {Case{5.0f, 10.0f, 2.0f, 7.0f}, Case{10.0f, 10.0f, 2.0f, 10.0f}, Case{12.0f, 10.0f, 2.0f, 10.0f},
                         Case{9.0f, 10.0f, 2.0f, 11.0f}}) {
        Harness h;
        setup(h);
        h.rdram.write_f32(O + 0xB8, c.speed);
        h.float_args(c.limit, c.step).call(func_8029E398, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want) << c.speed;
    }
}

TEST(Group14_143, AnglesScaleAndFlags) {
    Harness h;
    setup(h);
    h.args({child, 0x12348000, 0x7FFF, 0xFFFF0001}).call(func_8029E96C, {object_pool});
    for (const uint32_t base : {child + 0xC4, child + 0xD0}) {
        EXPECT_EQ(h.rdram.word(base), 0xFFFF8000u);
        EXPECT_EQ(h.rdram.word(base + 4), 0x7FFFu);
        EXPECT_EQ(h.rdram.word(base + 8), 1u);
    }

    h.args({child, f32_to_bits(1.5f), f32_to_bits(2.0f), f32_to_bits(-3.0f)}).call(func_8029F3D0, {object_pool});
    EXPECT_EQ(h.rdram.f32(child + 0x2C), 1.5f);
    EXPECT_EQ(h.rdram.f32(child + 0x30), 2.0f);
    EXPECT_EQ(h.rdram.f32(child + 0x34), -3.0f);
    h.args({parent, child}).call(func_8029F3A8, {object_pool});
    EXPECT_EQ(h.rdram.f32(parent + 0x2C), 1.5f);
    EXPECT_EQ(h.rdram.f32(parent + 0x30), 2.0f);
    EXPECT_EQ(h.rdram.f32(parent + 0x34), -3.0f);
    EXPECT_EQ(h.rdram.word(parent + 0x38), 0u);

    put_s16(h, child + 0x02, 0x0120);
    h.rdram.write_words(child + 0x9C, {7});
    h.args({child}).call(func_8029F600, {object_pool});
    EXPECT_EQ(h.rdram.half(child + 0x02), 0x0121u);
    EXPECT_EQ(h.rdram.word(child + 0x9C), 0u);

    put_s16(h, child + 0x74, 0x21);
    h.args({child}).call(func_802A0568, {object_pool});
    EXPECT_EQ(h.rdram.half(child + 0x74), 0u);

    h.rdram.write_words(child + 0x9C, {7});
    h.rdram.write_words(O + 0x9C, {8});
    h.args({child}).call(func_802A05F0, {object_pool});
    EXPECT_EQ(h.rdram.word(child + 0x9C), 0u);
    EXPECT_EQ(h.rdram.word(O + 0x9C), 8u);
    h.call(func_802A05D4, {object_pool});
    EXPECT_EQ(h.rdram.word(O + 0x9C), 0u);
}

TEST(Group14_143, FrameStepsBackUnlessNegative) {
    for (const auto& [frame, want] : {std::pair<int16_t, int16_t>{5, 4}, {0, -1}, {-1, -1}}) {
        Harness h;
        setup(h);
        put_s16(h, O + 0x40, frame);
        h.call(func_8029FE6C, {object_pool});
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(O + 0x40)), want) << frame;
    }
}

TEST(Group14_143, FloorUnderTheObject) {
    Fake<fn::func_80381900> floor([](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a3), 0x80345670);
        set_f32(ctx, 0, -120.0f);
    });
    Harness h;
    setup(h);
    h.rdram.write_f32(O + 0xA0, 1.0f);
    h.rdram.write_f32(O + 0xA4, 2.0f);
    h.rdram.write_f32(O + 0xA8, 3.0f);
    h.sets({reg::v0}).call(func_802A064C, {object_pool});
    EXPECT_EQ(h.v0(), 0x80345670u);
    EXPECT_EQ(h.rdram.f32(O + 0xE8), -120.0f);
    ASSERT_EQ(floor.calls().size(), 1u);
    EXPECT_EQ(floor.calls()[0].f12, 1.0f);
    EXPECT_EQ(floor.calls()[0].f14, 2.0f);
    EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(3.0f));
    EXPECT_LT(floor.calls()[0].a[3], gvda::testing::stack_top);
}

TEST(Group14_143, RunsBehaviour) {
    for (const uint32_t script : {0x80401234u, 0x80401238u}) {
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) {
            returns(ctx, 0x80400000 | (gpr(ctx, reg::a0) & 0xFFFFFF));
        });
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x20C, {script});
        h.sets({reg::v0}).args({0x13001234}).call(func_802A14FC);
        EXPECT_EQ(h.v0(), script == 0x80401234u ? 1u : 0u);
        ASSERT_EQ(resolve.calls().size(), 1u);
        EXPECT_EQ(resolve.calls()[0].a[0], 0x13001234u);
    }
}

TEST(Group14_143, OneChildACall) {
    for (const int32_t left : {2, 1, 0, -1}) {
        Fake<fn::func_8029EDCC> spawn([](uint8_t*, velkor_context* ctx) { returns(ctx, child); });
        Fake<fn::func_8029F120> place;
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x198, {static_cast<uint32_t>(left)});
        h.call(func_802A1BDC, {object_pool});
        if (left <= 0) {
            EXPECT_TRUE(spawn.calls().empty());
            EXPECT_EQ(h.rdram.word(O + 0x198), static_cast<uint32_t>(left));
            continue;
        }
        EXPECT_EQ(h.rdram.word(O + 0x198), static_cast<uint32_t>(left - 1));
        ASSERT_EQ(spawn.calls().size(), 1u);
        EXPECT_EQ(spawn.calls()[0].a[0], O);
        EXPECT_EQ(spawn.calls()[0].a[1], 116u);
        EXPECT_EQ(spawn.calls()[0].a[2], 0x130009A4u);
        EXPECT_EQ(h.rdram.f32(child + 0xB0), 30.0f);
        ASSERT_EQ(place.calls().size(), 1u);
        EXPECT_EQ(place.calls()[0].a[0], child);
        EXPECT_EQ(place.calls()[0].a[1], player);
    }
}

TEST(Group14_143, RandomRangeAndJitter) {
    {
        Randoms r({0.25f});
        Harness h;
        h.sets_float({0}).float_args(40.0f).call(func_802A2F14);
        EXPECT_EQ(h.f0(), 10.0f);
    }
    struct Case {
        velkor_func_t* func;
        std::vector<float> randoms;
        float x, y, z;
    };
    // position (100, 200, 300), range 8: r x 8 - 4
    const Case cases[] = {{func_802A2FC0, {0.0f, 0.5f, 0.75f}, 96.0f, 200.0f, 302.0f},
                          {func_802A308C, {0.25f, 1.0f}, 98.0f, 200.0f, 304.0f}};
    for (const Case& c : cases) {
        Randoms r(c.randoms);
        Harness h;
        setup(h);
        h.rdram.write_f32(child + 0xA0, 100.0f);
        h.rdram.write_f32(child + 0xA4, 200.0f);
        h.rdram.write_f32(child + 0xA8, 300.0f);
        h.args({child, f32_to_bits(8.0f)}).call(c.func, {object_pool});
        EXPECT_EQ(r.next, c.randoms.size());
        EXPECT_EQ(h.rdram.f32(child + 0xA0), c.x);
        EXPECT_EQ(h.rdram.f32(child + 0xA4), c.y);
        EXPECT_EQ(h.rdram.f32(child + 0xA8), c.z);
    }
}

TEST(Group14_143, ShakeAndSound) {
    for (const bool with_sound : {false, true}) {
        Fake<fn::func_802AAE8C> shake;
        Fake<fn::func_802CA144> sound;
        Harness h;
        setup(h);
        call_log().clear();
        h.args({0x30440081}).call(with_sound ? func_802A37DC : func_802A37AC);
        ASSERT_EQ(shake.calls().size(), 1u);
        EXPECT_EQ(shake.calls()[0].a[0], 0u);
        EXPECT_EQ(shake.calls()[0].a[1], 0u);
        EXPECT_EQ(shake.calls()[0].a[2], f32_to_bits(46.0f));
        ASSERT_EQ(sound.calls().size(), with_sound ? 1u : 0u);
        if (with_sound) {
            EXPECT_EQ(call_log()[1].callee, fn::func_802CA144);
            EXPECT_EQ(sound.calls()[0].a[0], 0x30440081u);
        }
    }
    Fake<fn::func_802A3E80> follow;
    Harness h;
    h.call(func_802A3EF8);
    ASSERT_EQ(follow.calls().size(), 1u);
    EXPECT_EQ(follow.calls()[0].a[0], 0u);
    EXPECT_EQ(follow.calls()[0].a[1], 0u);
}

TEST(Group14_143, ByteSequence) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> want; // first byte, then each next
    };
    const Case cases[] = {{{7, 0xFF}, {7, 7, 7, 7}}, {{1, 2, 3, 0xFF}, {1, 2, 3, 1, 2}}, {{0x80, 0xFE, 0xFF}, {0x80, 0xFE, 0x80}}};
    for (const Case& c : cases) {
        Harness h;
        setup(h);
        constexpr uint32_t seq = 0x80300000;
        h.rdram.write(seq, std::span<const uint8_t>(c.bytes));
        h.sets({reg::v0}).args({seq}).call(func_802A3A4C, {object_pool});
        EXPECT_EQ(h.v0(), c.want[0]);
        EXPECT_EQ(h.rdram.word(O + 0x1AC), seq);
        EXPECT_EQ(h.rdram.word(O + 0x1B0), 0u);
        for (size_t i = 1; i < c.want.size(); ++i) {
            h.sets({reg::v0}).call(func_802A3A88, {object_pool});
            EXPECT_EQ(h.v0(), c.want[i]) << i;
        }
    }
}

TEST(Group14_143, HalfwordTableEntry) {
    Harness h;
    put_s16_rows<3>(h, 0x80330004, {{10, -2, 0x7FFF}});
    for (const auto& [index, want] : {std::pair<uint32_t, int32_t>{0, 10}, {1, -2}, {2, 0x7FFF}}) {
        h.sets({reg::v0}).args({index}).call(func_802A3F24);
        EXPECT_EQ(gpr_s(h.ctx.get(), reg::v0), want) << index;
    }
}
