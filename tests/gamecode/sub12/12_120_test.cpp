// Camera set-up handlers: fixed points, heights and mode requests.
#include "camera_support.h"

using namespace gvda;
using namespace camera_test;
using gvda::testing::Fake;

namespace {

// func_8028D44C by its service text: v0 = 1 when the point changed; stores it.
void fixed_point(uint8_t* rdram, velkor_context* ctx) {
    bool changed = false;
    for (uint32_t k = 0; k < 3; ++k) {
        // Each coordinate is the low half of a1, a2 or a3, read as a signed 16-bit number, so the
        // three words at 0x8032DF6C hold floats.
        const float v = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1 + k)));
        // The old word has to be read before the store below replaces it. Once one coordinate
        // differs, the || skips the remaining reads, but the store still runs for each k, so the
        // whole point is updated.
        changed = changed || lwc1(rdram, 0x8032DF6C + 4 * k) != v;
        swc1(rdram, 0x8032DF6C + 4 * k, v);
    }
    set_gpr(ctx, reg::v0, changed ? 1 : 0);
}

} // namespace

TEST(Group12_120, MinimumHeightMode) {
    struct Case {
        float y, y_after;
        bool raised;
    };
    // Only the height of 100 is raised, and it lands on 150, the second planted float. A height of
    // 200, equal to the first planted float, stays as it is.
    const Case cases[] = {{100.0f, 150.0f, true}, {200.0f, 200.0f, false}, {300.0f, 300.0f, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8028D5AC> mode_14;
        CameraHarness h;
        h.rdram.plant_table<float>(0x80337370, {200.0f, 150.0f});
        h.rdram.write_f32(camera + 0x14, c.y);
        // The two floats start with different negative marks, so a row that is not raised shows
        // that neither was written.
        h.rdram.write_f32(0x8033C6A8, -1.0f);
        h.rdram.write_f32(0x8033C6C0, -2.0f);
        // All bits start set, so clearing bit 0 shows as 0xFFFE while the other fifteen bits must
        // survive.
        h.rdram.plant_table<uint16_t>(0x8033C84A, {0xFFFF});
        h.args({camera}).call(func_8028DA50, {{camera + 0x14, 4}, {0x8033C6A8, 4}, {0x8033C6C0, 4}, {0x8033C84A, 2}});
        ASSERT_EQ(mode_14.calls().size(), 1u);
        EXPECT_EQ(mode_14.calls()[0].a[0], camera);
        EXPECT_EQ(h.rdram.f32(camera + 0x14), c.y_after);
        EXPECT_EQ(h.rdram.f32(0x8033C6A8), c.raised ? 150.0f : -1.0f);
        EXPECT_EQ(h.rdram.f32(0x8033C6C0), c.raised ? 150.0f : -2.0f);
        EXPECT_EQ(h.rdram.half(0x8033C84A), c.raised ? 0xFFFEu : 0xFFFFu);
    }
}

TEST(Group12_120, FixedPoints) {
    struct Case {
        velkor_func_t* routine;
        uint8_t mode;
        int16_t x, y, z;
        bool transition; // asks for 20 frames when the point changed
        bool skipped;    // in mode 13
    };
    // Mode 13 stops func_8028DAEC before it asks for its point, but func_8028E818 still sets its
    // point in that mode.
    const Case cases[] = {
        {func_8028DAEC, 5, -2974, 478, -3975, false, false},
        {func_8028DAEC, 13, -2974, 478, -3975, false, true},
        {func_8028E818, 13, 2115, 260, -772, true, false},
        {func_8028EAB0, 5, -670, 460, 372, false, false},
        {func_8028EB38, 5, 131, 380, -263, true, false},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8028D44C> point(fixed_point);
        Fake<fn::func_8028603C> transition;
        CameraHarness h;
        h.rdram.write(camera, {c.mode});
        // Both rounds use one harness, so the second call meets the point that fixed_point stored
        // in the first and gets v0 = 0 back.
        for (int round = 0; round < 2; ++round) {
            h.args({camera}).call(c.routine, {{0x8032DF6C, 12}});
        }
        if (c.skipped) {
            EXPECT_TRUE(point.calls().empty());
            continue;
        }
        ASSERT_EQ(point.calls().size(), 2u);
        EXPECT_EQ(point.calls()[0].a, (std::array<uint32_t, 4>{camera, s16w(c.x), s16w(c.y), s16w(c.z)}));
        // Only the first call finds a new point.
        ASSERT_EQ(transition.calls().size(), c.transition ? 1u : 0u);
        if (c.transition) {
            EXPECT_EQ(transition.calls()[0].a[0], camera);
            EXPECT_EQ(transition.calls()[0].a[1], 20u);
        }
    }
}

TEST(Group12_120, ModeRequests) {
    for (velkor_func_t* routine : {func_8028E38C, func_8028E450, func_8028E8A0}) {
        Fake<fn::func_8028D658> mode_4;
        CameraHarness h;
        h.args({camera}).call(routine);
        ASSERT_EQ(mode_4.calls().size(), 1u);
        EXPECT_EQ(mode_4.calls()[0].a[0], camera);
    }
    {
        Fake<fn::func_80286088> switch_mode;
        Fake<fn::func_8028DCA4> lower;
        CameraHarness h;
        h.args({camera}).call(func_8028E300);
        h.args({camera}).call(func_8028DE90);
        ASSERT_EQ(switch_mode.calls().size(), 1u);
        EXPECT_EQ(switch_mode.calls()[0].a[0], camera);
        EXPECT_EQ(switch_mode.calls()[0].a[1], 17u);
        EXPECT_EQ(switch_mode.calls()[0].a[2], 20u);
        ASSERT_EQ(lower.calls().size(), 1u);
        EXPECT_EQ(lower.calls()[0].a[0], camera);
        EXPECT_EQ(lower.calls()[0].a[1], f32_to_bits(1843.0f));
    }
    // From mode 7 the routine stores 13, clears bit 0 of 0x8033C84A and makes one set-up call. A
    // camera already in mode 13 is left alone, with no second set-up.
    for (uint8_t mode : {uint8_t{7}, uint8_t{13}}) {
        Fake<fn::func_8028D888> set_up;
        CameraHarness h;
        // The 0x55 beside the mode byte shows that only one byte is stored.
        h.rdram.write(camera, {mode, 0x55});
        h.rdram.plant_table<uint16_t>(0x8033C84A, {0x0F0F});
        h.args({camera}).call(func_8028E298, {{camera, 1}, {0x8033C84A, 2}});
        EXPECT_EQ(h.rdram.byte(camera), 13u);
        EXPECT_EQ(h.rdram.byte(camera + 1), 0x55u);
        EXPECT_EQ(h.rdram.half(0x8033C84A), mode == 13 ? 0x0F0Fu : 0x0F0Eu);
        ASSERT_EQ(set_up.calls().size(), mode == 13 ? 0u : 1u);
        if (mode != 13) {
            EXPECT_EQ(set_up.calls()[0].a[0], 7u);
        }
    }
}

TEST(Group12_120, SurfaceModeOrFallback) {
    struct Case {
        uint32_t surface_result, fallback;
        bool switched;
    };
    // Only the low byte of the fallback counts: 0x100 has low byte 0 and asks for nothing, while
    // 0x1FF asks for mode 0xFF. A result of 1 from func_8028EC58 keeps the fallback 5 from being
    // used at all.
    const Case cases[] = {{1, 5, false}, {0, 5, true}, {0, 0, false}, {0, 0x100, false}, {0, 0x1FF, true}};
    for (const Case& c : cases) {
        Fake<fn::func_8028EC58> by_surface([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.surface_result); });
        Fake<fn::func_80286088> switch_mode;
        CameraHarness h;
        h.args({camera, c.fallback}).sets({reg::v0}).call(func_8028ED30);
        EXPECT_EQ(by_surface.calls()[0].a[0], camera);
        // v0 hands back the result of func_8028EC58, so it is 0 even when the fallback mode was
        // requested.
        EXPECT_EQ(h.v0(), c.surface_result);
        ASSERT_EQ(switch_mode.calls().size(), c.switched ? 1u : 0u) << c.fallback;
        if (c.switched) {
            EXPECT_EQ(switch_mode.calls()[0].a[0], camera);
            EXPECT_EQ(switch_mode.calls()[0].a[1], c.fallback & 0xFF);
            EXPECT_EQ(switch_mode.calls()[0].a[2], 90u);
        }
    }
}
