// Pelbo's state set-up, inputs and surroundings.
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Checks how the player block at m is first filled, how stick input becomes a target speed and
// direction, and how a step gathers ground, ceiling and level heights into the input bits at 0x02.
// Fake stubs supply the heights and angles and record their arguments, so both the stored results
// and the order and values of the calls can be compared. The pointers planted in the block lead to
// the stick data, the area and, through the area at 0x24, the view. The set-up test starts from a
// filled block to show which fields are written.
constexpr uint32_t m = 0x8033B170;
constexpr uint32_t area = 0x80300000;
constexpr uint32_t view = 0x80300100;
constexpr uint32_t stick = 0x8033AF90;
constexpr uint32_t ground = 0x80300200;
constexpr uint32_t ceiling = 0x80300300;
const uint32_t pelbo = object_at(0);

// The surroundings step's callees, with the heights each scenario gives.
struct World {
    // Cases fill these by position, and most give just the four heights, leaving the ground
    // present and not steep. The level defaults lie far below the y values used, so neither level
    // sets a bit unless a case raises it.
    float ground_height = 0, ceiling_height = 500, second_level = -1000, surface = -1000;
    uint32_t ground_found = ground;
    uint32_t steep = 0;
};

} // namespace

TEST(Group13_107, EnterTheSurfaceAction) {
    // The first action lacks bit 0x80000 and the view is not yet in mode 8, so the halfword at
    // 0x2C is cleared and the view is switched. The second has the bit and a view already in mode
    // 8, so 0x2C keeps 0x1234 and no switch is asked for.
    for (const auto& [action, mode] : {std::pair<uint32_t, uint8_t>{0x0C400201, 1}, {0x00080000, 8}}) {
        Fake<fn::func_8037897C> clear;
        Fake<fn::func_80286188> view_mode;
        Fake<fn::func_80252CF4> set_action([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 1); });
        Harness h;
        h.rdram.write_words(m + 0x0C, {action});
        h.rdram.plant_table<int16_t>(m + 0x2C, {0x1234, 0x2000, 0x0555});
        h.rdram.write_f32(m + 0x4C, 12);
        h.rdram.write_f32(m + 0x54, 20);
        write_s16(h, m + 0x76, -250);
        h.rdram.write_words(m + 0x90, {area});
        h.rdram.write_words(area + 0x24, {view});
        h.rdram.write(view, {mode});
        h.sets({reg::v0}).args({m}).call(func_80253488, {{m + 0x2C, 2}, {m + 0x30, 2}, {m + 0x40, 4}, {m + 0x4C, 4}, {m + 0x54, 4}});
        EXPECT_EQ(h.v0(), 1u);
        EXPECT_EQ(h.rdram.f32(m + 0x54), 5.0f);
        EXPECT_EQ(h.rdram.f32(m + 0x4C), 6.0f);
        // The height is set 100 below the surface level stored at 0x76: -250 - 100 = -350. The two
        // speeds above are a quarter of 20 and half of 12.
        EXPECT_EQ(h.rdram.f32(m + 0x40), -350.0f);
        EXPECT_EQ(h.rdram.half(m + 0x30), 0u);
        EXPECT_EQ(h.rdram.half(m + 0x2C), action & 0x80000 ? 0x1234u : 0u);
        EXPECT_EQ(clear.calls()[0].a, (std::array<uint32_t, 4>{m + 0x32, 0, 0, 0}));
        if (mode == 8) {
            EXPECT_TRUE(view_mode.calls().empty());
        } else {
            EXPECT_EQ((std::array<uint32_t, 3>{view_mode.calls()[0].a[0], view_mode.calls()[0].a[1], view_mode.calls()[0].a[2]}),
                      (std::array<uint32_t, 3>{view, 8, 1}));
        }
        EXPECT_EQ((std::array<uint32_t, 3>{set_action.calls()[0].a[0], set_action.calls()[0].a[1], set_action.calls()[0].a[2]}),
                  (std::array<uint32_t, 3>{m, 0x300022E2, 0}));
    }
}

TEST(Group13_107, StickToTargetSpeedAndDirection) {
    struct Case {
        float magnitude;
        uint8_t slow;
        float speed;
        bool uses_stick;
    };
    // Speed grows with the square of the magnitude: 32 / 64 = 0.5, squared 0.25, times 64 is 16,
    // and half of that is 8. With the byte at 0xB4 set, the last factor is an eighth instead of a
    // half, so 64 gives 8 and not 32.
    const Case cases[] = {{64, 0, 32, true}, {64, 1, 8, true}, {32, 0, 8, true}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x7000); });
        Harness h;
        h.rdram.write_words(m + 0x9C, {stick});
        h.rdram.plant_table<float>(stick + 4, {3, 4, c.magnitude});
        h.rdram.write(m + 0xB4, {c.slow});
        h.rdram.write_words(m + 0x90, {area});
        h.rdram.write_words(area + 0x24, {view});
        h.rdram.plant_table<int16_t>(view + 2, {0x1800});
        h.rdram.plant_table<int16_t>(m + 0x2E, {0x0123});
        h.rdram.plant_table<uint16_t>(m + 0x02, {0x8000});
        h.args({m}).call(func_8025395C, {{m + 0x02, 2}, {m + 0x20, 6}});
        EXPECT_EQ(h.rdram.f32(m + 0x20), c.speed);
        if (!c.uses_stick) {
            // Without stick input the wanted direction falls back to the facing at 0x2E, and bit 0
            // of the input stays clear.
            EXPECT_EQ(h.rdram.half(m + 0x24), 0x0123u);
            EXPECT_EQ(h.rdram.half(m + 0x02), 0x8000u);
            EXPECT_TRUE(angle.calls().empty());
            continue;
        }
        // The angle is taken from the negated second stick value and the first one. The view's
        // angle is then added, 0x1800 + 0x7000 = 0x8800, which makes the direction relative to the
        // view.
        EXPECT_EQ(angle.calls()[0].f12, -4.0f);
        EXPECT_EQ(angle.calls()[0].f14, 3.0f);
        EXPECT_EQ(h.rdram.half(m + 0x24), static_cast<uint16_t>(0x1800 + 0x7000));
        EXPECT_EQ(h.rdram.half(m + 0x02), 0x8001u);
    }
}

// Heights of the scenarios: the ceiling 150 above a flagged ground (or under a flagged
// ceiling) sets bit 6, 150.01 does not; y far above the ground sets bit 2; below the surface height bit 9; far below
// the second level bit 8; steep ground near the surface bit 3.
TEST(Group13_107, SurroundingsStepInputFlags) {
    struct Case {
        World w;
        float y;
        uint8_t ground_flags;
        uint16_t input;
        uint8_t ceiling_flags = 0;
    };
    // Most limits appear as a pair of cases on either side of them. Off the ground means more than
    // 100 above it, so 100.5 over ground 0 sets bit 2. With the surface at 50, y 39 is 11 below
    // and sets bit 9, while 40 does not. In the steep cases y 10.5 is 39.5 below the surface and
    // gets bit 3 too; y 10 is 40 below and does not.
    const Case cases[] = {
        {{0, 150, -1000, -1000}, 10, 1, 0x40},
        {{0, 150.01f, -1000, -1000}, 10, 1, 0},
        {{0, 0, -1000, -1000}, 10, 1, 0x40},      // a ceiling on the ground: d = 0 counts
        {{0, -0.5f, -1000, -1000}, 10, 1, 0},     // below it: d < 0 does not
        {{0, 150, -1000, -1000}, 10, 0, 0},
        {{0, 150, -1000, -1000}, 10, 2, 0},        // only bit 0 of the ground's flags counts
        {{0, 150, -1000, -1000}, 10, 0, 0x40, 1},  // a flagged ceiling over plain ground
        {{0, 150, -1000, -1000}, 10, 0, 0, 0xFE},  // only bit 0 of the ceiling's flags counts
        {{0, 500, -1000, -1000}, 100.5f, 0, 0x04},
        {{0, 500, -1000, 50}, 39, 0, 0x200},
        {{0, 500, -1000, 50}, 40, 0, 0}, // exactly 10 below the surface: not below it
        {{0, 500, 200, -1000}, 99, 0, 0x100},
        {{0, 500, 200, -1000}, 100, 0, 0}, // exactly 100 below the second level: not below it
        {{0, 500, -1000, 50, ground, 1}, 10.5f, 0, 0x208},
        {{0, 500, -1000, 50, ground, 1}, 10, 0, 0x200},
    };
    for (const Case& c : cases) {
        const World w = c.w;
        Fake<fn::func_80380DE8> walls;
        Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), w.ground_found);
            set_f32(ctx, 0, w.ground_height);
        });
        Fake<fn::func_80251AFC> ceiling_find([&](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a2), ceiling);
            set_f32(ctx, 0, w.ceiling_height);
            // f12 and f14 are the callee's to change: the x, z after it must be set again
            set_fpr_bits(ctx, 12, gvda::testing::Context::float_sentinel(12));
            set_fpr_bits(ctx, 14, gvda::testing::Context::float_sentinel(14));
        });
        Fake<fn::func_80381D3C> second([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, w.second_level); });
        // The extra 0.75 shows that the level is cut to a whole number before it is compared.
        // 50.75 is stored as 50, so y 40 is exactly 10 below; against 50.75 it would be deeper and
        // set bit 9. Negative levels are cut toward zero as well, -999.25 to -999.
        Fake<fn::func_80381BA0> surface([&](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, w.surface + 0.75f); });
        Fake<fn::func_8037A9A8> angle([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x4321); });
        // This result is stored at 0x14, the word that the ground sound routine func_80251310 adds
        // to its sound ids.
        Fake<fn::func_802518A8> sound([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x20000); });
        Fake<fn::func_80251BD4> steep([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, w.steep); });
        Harness h;
        h.rdram.plant_table<float>(m + 0x3C, {1, c.y, 3});
        h.rdram.write(ground + 4, {c.ground_flags});
        h.rdram.write(ceiling + 4, {c.ceiling_flags});
        h.rdram.plant_table<float>(ground + 0x1C, {0.25f, 0, -0.5f});
        h.args({m}).call(func_80253A60, {{m + 0x02, 2}, {m + 0x14, 4}, {m + 0x64, 16}, {m + 0x74, 4}});
        EXPECT_EQ(h.rdram.half(m + 0x02), c.input) << c.y << " " << w.ceiling_height;
        EXPECT_EQ(h.rdram.f32(m + 0x70), w.ground_height);
        EXPECT_EQ(h.rdram.f32(m + 0x6C), w.ceiling_height);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(m + 0x76)), static_cast<int16_t>(std::trunc(w.surface + 0.75f)));
        EXPECT_EQ(h.rdram.half(m + 0x74), 0x4321u);
        EXPECT_EQ(h.rdram.word(m + 0x14), 0x20000u);
        // The angle of the slope comes from the ground's normal, z first and then x, read from
        // 0x24 and 0x1C of the surface.
        EXPECT_EQ(angle.calls()[0].f12, -0.5f);
        EXPECT_EQ(angle.calls()[0].f14, 0.25f);
        EXPECT_EQ(sound.calls()[0].a[0], m);
        for (const auto& k : steep.calls()) {
            EXPECT_EQ(k.a[0], m);
        }
        for (const auto& at : {second.calls()[0], surface.calls()[0]}) { // both levels are sought at Pelbo's x, z
            EXPECT_EQ(at.f12, 1.0f);
            EXPECT_EQ(at.f14, 3.0f);
        }
        ASSERT_EQ(walls.calls().size(), 2u);
        // The wall check gets pointers to x, y and z, so it can move the position in place. It
        // runs twice, first with 60 and 50, then with 30 and 24; the fifth argument is passed on
        // the stack.
        EXPECT_EQ(walls.calls()[0].a, (std::array<uint32_t, 4>{m + 0x3C, m + 0x40, m + 0x44, f32_to_bits(60)}));
        EXPECT_EQ(walls.calls()[0].stack[0], f32_to_bits(50));
        EXPECT_EQ(walls.calls()[1].a[3], f32_to_bits(30));
        EXPECT_EQ(walls.calls()[1].stack[0], f32_to_bits(24));
        EXPECT_EQ(floor.calls()[0].a[3], m + 0x68);
        // The ground height travels as raw float bits in the second register, since the first
        // argument is a pointer. The fourth register is compared with itself, so its content does
        // not matter.
        EXPECT_EQ(ceiling_find.calls()[0].a, (std::array<uint32_t, 4>{m + 0x3C, f32_to_bits(w.ground_height), m + 0x64,
                                                                      ceiling_find.calls()[0].a[3]}));
    }
}

// No ground: the object's place is copied back and the ground sought again; still none
// hands over to func_8024A9CC with 18.
TEST(Group13_107, SurroundingsStepWithoutGround) {
    // The wall push moves the position in place, the copy puts the object's place back.
    Fake<fn::func_80380DE8> walls([](uint8_t* rdram, velkor_context* ctx) {
        swc1(rdram, gpr(ctx, reg::a0), lwc1(rdram, gpr(ctx, reg::a0)) + 7.0f);
        swc1(rdram, gpr(ctx, reg::a2), lwc1(rdram, gpr(ctx, reg::a2)) - 5.0f);
    });
    Fake<fn::func_80381900> floor([](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a3), 0);
        set_f32(ctx, 0, -11000);
    });
    Fake<fn::func_80378800> copy([](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t k = 0; k < 12; k += 4) {
            sw(rdram, gpr(ctx, reg::a0) + k, lw(rdram, gpr(ctx, reg::a1) + k));
        }
    });
    Fake<fn::func_80251AFC> ceiling_find([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 20000); });
    Fake<fn::func_80381D3C> second([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -11000); });
    Fake<fn::func_80381BA0> surface([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, -11000); });
    Fake<fn::func_8024A9CC> none;
    Harness h;
    h.rdram.write_words(m + 0x88, {pelbo});
    h.rdram.plant_table<float>(m + 0x3C, {1, 2, 3});
    h.rdram.plant_table<float>(pelbo + 0x20, {11, 22, 33});
    // A ground pointer is planted beforehand, so the search has to replace it with null for the
    // missing ground to be noticed.
    h.rdram.write_words(m + 0x68, {ground});
    h.args({m}).call(func_80253A60, {{m + 0x3C, 12}, {m + 0x64, 16}, {m + 0x76, 2}});
    // The ceiling and both levels are still looked up after the second failed search, and the
    // hand-over comes last. The angle, sound and steepness routines are absent from the list, as
    // they need a ground.
    EXPECT_EQ(callees(), (std::vector<fn::Id>{fn::func_80380DE8, fn::func_80380DE8, fn::func_80381900, fn::func_80378800,
                                              fn::func_80381900, fn::func_80251AFC, fn::func_80381D3C, fn::func_80381BA0,
                                              fn::func_8024A9CC}));
    EXPECT_EQ(copy.calls()[0].a[0], m + 0x3C);
    EXPECT_EQ(copy.calls()[0].a[1], pelbo + 0x20);
    EXPECT_EQ(none.calls()[0].a[0], m);
    EXPECT_EQ(none.calls()[0].a[1], 18u);
    // The first search sees the pushed position, the second and the level searches the copied one.
    ASSERT_EQ(floor.calls().size(), 2u);
    EXPECT_EQ(floor.calls()[0].f12, 15.0f);
    EXPECT_EQ(floor.calls()[0].f14, 2.0f);
    EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(-7.0f));
    EXPECT_EQ(floor.calls()[1].f12, 11.0f);
    EXPECT_EQ(floor.calls()[1].f14, 22.0f);
    EXPECT_EQ(floor.calls()[1].a[2], f32_to_bits(33.0f));
    EXPECT_EQ(second.calls()[0].f12, 11.0f);
    EXPECT_EQ(second.calls()[0].f14, 33.0f);
    EXPECT_EQ(surface.calls()[0].f12, 11.0f);
    EXPECT_EQ(surface.calls()[0].f14, 33.0f);
}

TEST(Group13_107, FirstSetUpOfThePlayerState) {
    Fake<fn::func_8027A010> value([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x00050007); });
    Harness h;
    h.rdram.write_words(0x8032D93C, {m});
    write_s16(h, 0x8032DDF4, 3);
    // The 0x5A fill makes untouched fields visible: the input halfword at 0x02 must still read
    // 0x5A5A, while the zeroes checked below must have been written.
    h.rdram.write(m, std::vector<uint8_t>(0xC0, 0x5A));
    h.call(func_80254F44, {{m, 0xC0}, {0x8033B262, 2}, {0x8033B266, 2}});
    // The first argument is one less than the planted 3, so that halfword counts from 1 and the
    // callee from 0.
    EXPECT_EQ((std::array<uint32_t, 3>{value.calls()[0].a[0], value.calls()[0].a[1], value.calls()[0].a[2]}),
              (std::array<uint32_t, 3>{2, 0, 24}));
    EXPECT_EQ(h.rdram.half(m + 0x00), 0u);
    EXPECT_EQ(h.rdram.half(m + 0x02), 0x5A5Au);
    EXPECT_EQ(h.rdram.word(m + 0x04), 0u);
    EXPECT_EQ(h.rdram.word(m + 0x0C), 0u);
    EXPECT_EQ(h.rdram.word(m + 0x8C), 0x8033B4B0u);
    EXPECT_EQ(h.rdram.word(m + 0x94), 0x8033C520u);
    EXPECT_EQ(h.rdram.word(m + 0x98), 0x8033B3B0u);
    EXPECT_EQ(h.rdram.word(m + 0x9C), 0x8033AF90u);
    EXPECT_EQ(h.rdram.word(m + 0xA0), 0x8033B080u);
    EXPECT_EQ(h.rdram.half(m + 0xA8), 0u);
    // Just the low half of the returned 0x00050007 is kept, and the same 7 is stored again at
    // 0xB8.
    EXPECT_EQ(h.rdram.half(m + 0xAA), 7u);
    EXPECT_EQ(h.rdram.byte(m + 0xAC), 0u);
    EXPECT_EQ(h.rdram.byte(m + 0xAD), 4u);
    EXPECT_EQ(h.rdram.half(m + 0xAE), 2176u);
    EXPECT_EQ(h.rdram.half(m + 0xB0), 189u);
    EXPECT_EQ(h.rdram.half(m + 0xB8), 7u);
    EXPECT_EQ(h.rdram.half(0x8033B262), 0u);
    EXPECT_EQ(h.rdram.half(0x8033B266), 8u);
}

TEST(Group13_107, ZeroResult) {
    Harness h;
    h.sets_float({0}).call(func_80255080);
    // Comparing the bits rather than the value also rules out negative zero.
    EXPECT_EQ(f32_to_bits(h.f0()), 0u);
}
