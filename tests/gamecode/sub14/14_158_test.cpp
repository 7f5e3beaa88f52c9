// Turning approacher, rising platform, drifting object and manual rotation.
#include "object_test_kit.h"

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

struct ApproachFakes {
    Fake<fn::func_8029F6BC> hide;
    Fake<fn::func_8029F694> show;
    Fake<fn::func_802A0568> remove;
    Fake<fn::func_8029F430> scale;
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_8029E398> speed_up;
    Fake<fn::func_802A2748> home_angle{[](uint8_t*, velkor_context* c) { returns(c, 0xFFFFC000); }};
    Fake<fn::func_8029E5EC> turn;
    Fake<fn::func_802C3884> pulse;
    Fake<fn::func_802A2644> move;
};

} // namespace

TEST(Group14_158, TurningApproacher) {
    struct Case {
        const char* name;
        int32_t act, timer;
        int16_t counter, watched;
        float distance, z;
        int32_t opacity;
        int16_t active;
        int32_t want_act, want_opacity;
        bool removed, sound, scaled;
    };
    // Fade line planted at z = 100.0.
    const Case cases[] = {
        {"hidden, waiting", 0, 0, 12, 0, 5000, 0, 7, 1, 0, 7, false, false, false},
        {"hidden, too early", 0, 0, 11, 0, 5000, 0, 7, 1, 0, 7, true, false, false},
        {"hidden, called", 0, 0, 12, 1, 5000, 0, 7, 1, 1, 7, false, false, false},
        {"shown, far", 1, 0, 12, 0, 1000, 0, 7, 1, 1, 180, false, false, true},
        {"shown, near", 1, 3, 12, 0, 999, 0, 7, 1, 2, 180, false, true, false},
        {"approach before the line", 2, 3, 12, 0, 0, 150, 100, 1, 2, 100, false, false, false},
        {"approach fading", 2, 3, 12, 0, 0, 50, 100, 1, 2, 80, false, false, false},
        {"approach at the line", 2, 3, 12, 0, 0, 100, 100, 1, 2, 100, false, false, false},
        {"approach nearly faded", 2, 3, 12, 0, 0, 50, 21, 1, 2, 1, false, false, false},
        {"approach faded out", 3, 3, 12, 0, 0, 50, 20, 1, 3, 0, false, false, false},
        {"approach reset", 2, 3, 12, 0, 0, 150, 100, 9, 1, 100, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ApproachFakes fakes;
        Harness h;
        setup(h);
        h.rdram.plant_table<float>(0x80337D8C, {-4000.0f, 100.0f});
        put_s16(h, 0x8033B264, c.counter);
        put_s16(h, 0x80361250, c.watched);
        action(h, O, c.act, c.timer);
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_f32(O + 0xA8, c.z);
        h.rdram.write_f32(O + 0xB0, 9.0f);
        h.rdram.write_f32(O + 0xB8, 9.0f);
        h.rdram.write_words(O + 0x17C, {static_cast<uint32_t>(c.opacity)});
        put_s16(h, O + 0x74, c.active);
        h.call(func_802C5414, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xF8), 2.0f);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_act);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x17C)), c.want_opacity);
        EXPECT_EQ(h.rdram.f32(O + 0xB0), 0.0f);
        EXPECT_EQ(fakes.remove.calls().size(), c.removed ? 1u : 0u);
        ASSERT_EQ(fakes.sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(fakes.sound.calls()[0].a[0], 0x50480081u);
        }
        ASSERT_EQ(fakes.scale.calls().size(), c.scaled ? 1u : 0u);
        if (c.scaled) {
            EXPECT_EQ(fakes.scale.calls()[0].f12, 2.0f);
        }
        EXPECT_EQ(fakes.hide.calls().size(), c.act == 0 ? 1u : 0u);
        EXPECT_EQ(fakes.show.calls().size(), c.act == 1 ? 1u : 0u);
        if (c.act == 1) {
            EXPECT_EQ(h.rdram.f32(O + 0xB8), 0.0f);
        }
        if (c.act >= 2) {
            ASSERT_EQ(fakes.speed_up.calls().size(), 1u);
            EXPECT_EQ(fakes.speed_up.calls()[0].f12, 32.0f);
            EXPECT_EQ(fakes.speed_up.calls()[0].f14, 1.0f);
            EXPECT_EQ(h.rdram.f32(O + 0x164), -1000.0f);
            EXPECT_EQ(h.rdram.f32(O + 0x16C), -4000.0f);
        }
        // Every action ends with the turn toward the target, the pulse and the motion step.
        const auto& log = call_log();
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(log[log.size() - 4].callee, fn::func_802A2748);
        EXPECT_EQ(log[log.size() - 3].callee, fn::func_8029E5EC);
        EXPECT_EQ(log[log.size() - 3].a[0], 0xFFFFC000u);
        EXPECT_EQ(log[log.size() - 3].a[1], 1448u);
        EXPECT_EQ(log[log.size() - 2].callee, fn::func_802C3884);
        EXPECT_EQ(log[log.size() - 2].a[0], 1u);
        EXPECT_EQ(log[log.size() - 1].callee, fn::func_802A2644);
    }
}

TEST(Group14_158, RisingPlatformReachesItsTopInThe52ndFrame) {
    Fake<fn::func_802CA190> loop_sound;
    Fake<fn::func_802CA1E0> sound;
    Fake<fn::func_802A3DD4> settle([](uint8_t*, velkor_context* c) { returns(c, gpr(c, reg::a0) > 3 ? 1 : 0); });
    Fake<fn::func_803220F0> jingle;
    Harness h;
    setup(h);
    h.rdram.write_f32(O + 0x168, 0.0f);
    int frames = 0;
    while (h.rdram.word(O + 0x14C) < 2 && frames < 100) {
        h.call(func_802C5688, {object_pool});
        ++frames;
        if (frames == 1) {
            EXPECT_EQ(h.rdram.f32(O + 0xA4), -612.0f);
        }
    }
    EXPECT_EQ(frames, 52);
    EXPECT_EQ(h.rdram.f32(O + 0xA4), -206.0f);
    EXPECT_EQ(loop_sound.calls().size(), 52u);
    EXPECT_EQ(loop_sound.calls()[0].a[0], 0x40080001u);
}

TEST(Group14_158, RisingPlatformTopsSettleAndJingle) {
    struct Case {
        int32_t parameter;
        float start, want;
        int32_t want_act;
    };
    // Parameter 2 reads its top from game data (planted 500.0); parameter 7 has no top.
    for (const Case& c : {Case{1, -4.0f, 0.0f, 2}, Case{2, 496.0f, 500.0f, 2}, Case{7, 1.0e6f, 1.0e6f + 8.0f, 1}}) {
        Fake<fn::func_802CA190> loop_sound;
        Harness h;
        setup(h);
        h.rdram.write_f32(0x80337D94, 500.0f);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(c.parameter)});
        action(h, O, 1, 9);
        h.rdram.write_f32(O + 0xA4, c.start);
        h.call(func_802C5688, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want) << c.parameter;
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_act) << c.parameter;
    }
    struct Settle {
        int32_t act, timer, parameter;
        uint32_t settled;
        int32_t want_act;
        bool sound, jingle;
    };
    for (const Settle& s : {Settle{2, 0, 0, 0, 2, true, false}, Settle{2, 4, 0, 1, 3, false, false},
                            Settle{3, 0, 1, 0, 3, false, true}, Settle{3, 1, 1, 0, 3, false, false},
                            Settle{3, 0, 0, 0, 3, false, false}}) {
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A3DD4> settle([&](uint8_t*, velkor_context* c) { returns(c, s.settled); });
        Fake<fn::func_803220F0> jingle;
        Harness h;
        setup(h);
        h.rdram.write_words(O + 0x144, {static_cast<uint32_t>(s.parameter)});
        action(h, O, s.act, s.timer);
        h.call(func_802C5688, {object_pool});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), s.want_act);
        ASSERT_EQ(sound.calls().size(), s.sound ? 1u : 0u);
        if (s.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x303D0081u);
        }
        if (s.act == 2) {
            EXPECT_EQ(settle.calls()[0].a[0], static_cast<uint32_t>(s.timer));
        }
        EXPECT_EQ(jingle.calls().size(), s.jingle ? 1u : 0u);
    }
}

TEST(Group14_158, DriftingObject) {
    struct Case {
        int32_t act, timer, request;
        int32_t want_act;
        float want_x;
        bool sound, removed;
    };
    for (const Case& c : {Case{0, 0, 0, 0, 10, false, false}, Case{0, 0, 2, 1, 10, false, false},
                          Case{1, 101, 0, 1, 15, true, false}, Case{1, 102, 0, 1, 15, true, true}}) {
        Fake<fn::func_8029E2F8> distance([](uint8_t*, velkor_context* ctx) { returns_f32(ctx, 321.0f); });
        Fake<fn::func_802CA190> sound;
        Fake<fn::func_802A0568> remove;
        Harness h;
        setup(h);
        action(h, O, c.act, c.timer);
        h.rdram.write_words(O + 0x88, {static_cast<uint32_t>(c.request)});
        h.rdram.write_words(O + 0xD4, {0x1234});
        h.rdram.write_f32(O + 0xA0, 10);
        h.call(func_802C5A38, {object_pool});
        EXPECT_EQ(h.rdram.f32(O + 0x15C), 321.0f);
        EXPECT_EQ(distance.calls()[0].a[0], O);
        EXPECT_EQ(distance.calls()[0].a[1], player);
        EXPECT_EQ(h.rdram.word(O + 0xD4), 0u);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x14C)), c.want_act);
        EXPECT_EQ(h.rdram.f32(O + 0xA0), c.want_x);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x410D0001u);
        }
        EXPECT_EQ(remove.calls().size(), c.removed ? 1u : 0u);
    }
}

TEST(Group14_158, ManualRotation) {
    struct Case {
        int16_t mode;
        bool resets;
        std::array<int32_t, 3> want_angles;
    };
    // Record: angles (-4, -1, -2), speeds (-10, -20, -30), all s16; object angles start at (100, 200, 300).
    for (const Case& c : {Case{1, true, {100, 200, 300}}, Case{2, false, {-16384, -4096, -8192}},
                          Case{3, false, {90, 180, 270}}, Case{0, false, {100, 200, 300}}}) {
        Fake<fn::func_8029E96C> angles;
        Harness h;
        setup(h);
        h.rdram.write(0x8033D2D0, {0x00, static_cast<uint8_t>(c.mode), 0xFF, 0xFC, 0xFF, 0xFF, 0xFF, 0xFE,
                                   0xFF, 0xF6, 0xFF, 0xEC, 0xFF, 0xE2});
        h.rdram.write_words(O + 0xD0, {100, 200, 300});
        h.rdram.write_words(O + 0x114, {1, 2, 3});
        h.call(func_802C5DC0, {object_pool});
        ASSERT_EQ(angles.calls().size(), c.resets ? 1u : 0u);
        if (c.resets) {
            EXPECT_EQ(angles.calls()[0].a, (std::array<uint32_t, 4>{O, 0, 0, 0}));
        }
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0xD0 + 4 * i)), c.want_angles[i]) << c.mode << " " << i;
        }
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x114)), -10);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x118)), -20);
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(O + 0x11C)), -30);
    }
}
