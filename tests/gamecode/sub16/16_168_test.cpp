// Object behaviours: water floaters, a surface circler and the rising and falling water.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <bit>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Console addresses where the tests lay out their records. The behaviours are called without
// arguments here and reach the object through the pointer words that Kit plants.
constexpr uint32_t object = 0x80300000;
constexpr uint32_t player = 0x80300400;
constexpr uint32_t parent = 0x80300800;
constexpr uint32_t regions = 0x80310000;

// Start and length pairs passed to the call when the expected writes stay within the object's
// 0x260 bytes. The water mover writes elsewhere too, so its tests pass longer lists.
const std::initializer_list<Range> changes = {{object, 0x260}};

// The table tests build a new Kit inside the loop for each row, so a field written by one row
// cannot influence the next.
struct Kit {
    Harness h;
    Kit() {
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(0x80361158, {player});
        h.rdram.write_words(object + 0x68, {parent});
        // The table must be in place before the call, because sine() and cosine() below read their
        // expected values from this same memory.
        sub16::plant_sine_table(h);
    }
    void w(uint32_t at, int32_t v) { h.rdram.write_words(at, {static_cast<uint32_t>(v)}); }
    void o(uint32_t offset, int32_t v) { w(object + offset, v); }
    void f(uint32_t offset, float v) { h.rdram.write_f32(object + offset, v); }
    // Stores the high byte first, as the big-endian console expects: -300 is 0xFED4 and goes in as
    // 0xFE, then 0xD4.
    void s16(uint32_t at, int16_t v) {
        h.rdram.write({at}, {static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8), static_cast<uint8_t>(v)});
    }
    // Reads back as signed, so a negative value such as the yaw -0x12345 compares equal to the
    // int32_t that was stored.
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(object + offset)); }
    float real(uint32_t offset) { return h.rdram.f32(object + offset); }
    // A full turn is 0x10000. The cast wraps larger angles and the shift drops the low 4 bits,
    // leaving an index from 0 to 4095. Angle 0x14000 wraps to 0x4000 and reads entry 0x400.
    float sine(uint32_t a) { return h.rdram.f32(0x80386000 + 4 * (static_cast<uint16_t>(a) >> 4)); }
    // Starts 0x1000 bytes, or 1024 floats, after the sine base. That is a quarter of 4096 entries,
    // so cosine at angle 0 reads the same word as sine at 0x4000.
    float cosine(uint32_t a) { return h.rdram.f32(0x80387000 + 4 * (static_cast<uint16_t>(a) >> 4)); }
};

// Gives the raw word of a float, for arguments that arrive in an integer register.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

} // namespace

// The height stored at +0xF4 is compared with the lowest allowed height before states and move may
// run. Water at 99.5 against a limit of 100 removes the floater early, while exactly 100 lets it
// carry on. In the level 20 rows the height becomes 0 although the water answers 300, so a limit
// of 0.5 removes it and a limit of 0 does not.
TEST(Group16_168, TheFloater) {
    struct Case {
        int16_t level;
        float water, lowest;
        int32_t parent_state;
        float height_after;
        const char* order;
        size_t removed;
    };
    // In the level 32 rows a water answer of -11000 ends as height 1000, and even a limit of 2000
    // does not remove the floater. Parent state 2 removes it after move has already run; parent
    // state 3 leaves it alone.
    const Case cases[] = {
        {9, 300.0f, 100.0f, 0, 300.0f, "scale water wall states move ", 0},
        {9, 100.0f, 100.0f, 0, 100.0f, "scale water wall states move ", 0},
        {9, 99.5f, 100.0f, 0, 99.5f, "scale water wall remove ", 1},
        {32, -11000.0f, 100.0f, 0, 1000.0f, "scale water wall states move ", 0},
        {32, -11000.0f, 2000.0f, 0, 1000.0f, "scale water wall states move ", 0},
        {20, 300.0f, 0.5f, 0, 0.0f, "scale water wall remove ", 1},
        {20, 300.0f, 0.0f, 0, 0.0f, "scale water wall states move ", 0},
        {9, 300.0f, 100.0f, 2, 300.0f, "scale water wall states move remove ", 1},
        {9, 300.0f, 100.0f, 3, 300.0f, "scale water wall states move ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.level << " " << c.water << " " << c.parent_state);
        Kit k;
        k.s16(0x8032DDF8, c.level);
        k.h.rdram.write_f32(0x80337CF0, c.lowest);
        k.f(0xA0, 12.5f);
        k.f(0xA8, -40.25f);
        k.w(parent + 0x14C, c.parent_state);
        std::string order;
        Fake<fn::func_8029F430> scale{[&](uint8_t*, velkor_context*) { order += "scale "; }};
        Fake<fn::func_80381BA0> water{[&](uint8_t*, velkor_context* x) {
            order += "water ";
            set_f32(x, 0, c.water);
        }};
        float radius = 0.0f;
        Fake<fn::func_802A1F3C> wall{[&](uint8_t* r, velkor_context*) {
            order += "wall ";
            // Read while the wall check is running, which proves that the radius is set before
            // that call and not merely by the end.
            radius = lwc1(r, object + 0x128);
        }};
        Fake<fn::func_802A0568> remove{[&](uint8_t*, velkor_context*) { order += "remove "; }};
        Fake<fn::func_802A3E30> states{[&](uint8_t*, velkor_context*) { order += "states "; }};
        Fake<fn::func_802A2644> move{[&](uint8_t*, velkor_context*) { order += "move "; }};
        k.h.call(func_802C0768, changes);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(scale.calls()[0].f12, 1.0f);
        EXPECT_EQ(water.calls()[0].f12, 12.5f);
        EXPECT_EQ(water.calls()[0].f14, -40.25f);
        EXPECT_EQ(radius, 30.0f);
        EXPECT_EQ(k.real(0xF4), c.height_after);
        ASSERT_EQ(remove.calls().size(), c.removed);
        if (c.removed) {
            EXPECT_EQ(remove.calls()[0].a[0], object);
        }
        // The removed count cannot guard this check: with parent state 2 the floater is removed
        // and states has still run.
        if (!states.calls().empty()) {
            EXPECT_EQ(states.calls()[0].a[0], 0x80330B68u);
        }
    }
}

// Runs the start routine and then the state three routine on one Kit, so the second call begins
// from the state 1 that the first one left.
TEST(Group16_168, TheFloaterStartAndStateThree) {
    Kit k;
    std::vector<float> r = {0.25f, 0.5f};
    size_t n = 0;
    Fake<fn::func_80383CB4> random{[&](uint8_t*, velkor_context* x) {
        // A third draw fails here instead of reading past the vector. The assertion leaves only
        // the lambda, so the behaviour itself would still run on.
        ASSERT_LT(n, r.size());
        set_f32(x, 0, r[n++]);
    }};
    k.o(0x14C, 0);
    k.h.call(func_802C0CD4, changes);
    EXPECT_EQ(k.real(0xFC), 25.0f);
    EXPECT_EQ(k.real(0x104), 150.0f);
    EXPECT_EQ(k.word(0x14C), 1);
    k.h.call(func_802C0BA4, changes);
    EXPECT_EQ(k.word(0x14C), 3);
}

// One call decides speed, depth, heading and state from separate limits, and the rows sit on both
// sides of each. A speed of 0 or -0 becomes 6, while 3 is kept. Below the band the rise rate is 2
// for a height difference of 499.5 and 4 from 500 up, whichever of the two is higher. State 1
// needs both t above 200 and a distance above 600.
TEST(Group16_168, TheFloaterSwimsAway) {
    struct Case {
        int32_t t, status;
        float speed, y, player_y, home_distance, distance;
        int32_t status_after;
        size_t children, sounds;
        float speed_after;
        uint32_t rate;  // 0: no rise call
        float y_after;
        int32_t goal;   // the yaw +0x160 after
        int32_t state_after;
    };
    // surface +0xF4 = 100 (band top 50); yaw to the player 0x1000, yaw home 0x2222
    const Case cases[] = {
        {0, 0x8000, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0x8000, 1, 1, 6.0f, 2, 0.0f, 0x1000, 5},
        {19, 0x8001, -0.0f, 0.0f, 499.5f, 0.0f, 0.0f, 0x8001, 1, 0, 6.0f, 2, 0.0f, 0x1000, 5},
        {19, 0x7FFF, 3.0f, 0.0f, 500.0f, 0.0f, 0.0f, 0x7FFF, 0, 0, 3.0f, 4, 0.0f, 0x1000, 5},
        {20, 0x8000, 3.0f, 0.0f, -500.0f, 0.0f, 0.0f, 0, 0, 0, 3.0f, 4, 0.0f, 0x1000, 5},
        {5, 0, 3.0f, 50.0f, -250.0f, 0.0f, 0.0f, 0, 0, 0, 3.0f, 0, 50.0f, 0x1000, 5},
        {5, 0, 3.0f, 70.0f, -250.5f, 0.0f, 0.0f, 0, 0, 0, 3.0f, 0, 49.0f, 0x1000, 5},
        {5, 0, 3.0f, 70.0f, -240.0f, 0.0f, 0.0f, 0, 0, 0, 3.0f, 0, 49.0f, 0x1000, 5}, // dy is taken before y is put on the band
        {5, 0, 3.0f, 49.5f, -450.0f, 800.5f, 0.0f, 0, 0, 0, 3.0f, 2, 49.5f, 0x2222, 5},
        {5, 0, 3.0f, 49.5f, -450.0f, 800.0f, 0.0f, 0, 0, 0, 3.0f, 2, 49.5f, 0x1000, 5},
        {201, 0, 3.0f, 50.0f, 50.0f, 0.0f, 600.5f, 0, 0, 0, 3.0f, 0, 50.0f, 0x1000, 1},
        {200, 0, 3.0f, 50.0f, 50.0f, 0.0f, 600.5f, 0, 0, 0, 3.0f, 0, 50.0f, 0x1000, 5},
        {201, 0, 3.0f, 50.0f, 50.0f, 0.0f, 600.0f, 0, 0, 0, 3.0f, 0, 50.0f, 0x1000, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.t << " " << c.y << " " << c.player_y << " " << c.home_distance);
        Kit k;
        k.o(0x154, c.t);
        k.o(0x134, c.status);
        k.o(0x14C, 5);
        k.f(0xB8, c.speed);
        k.f(0xA4, c.y);
        k.f(0xF4, 100.0f);
        k.f(0x15C, c.distance);
        k.o(0x160, 0x1000);
        k.h.rdram.write_f32(player + 0xA4, c.player_y);
        Fake<fn::func_8029EDCC> child;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802C0C0C> rise;
        Fake<fn::func_802A15AC> home{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.home_distance); }};
        Fake<fn::func_802A2748> home_yaw{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0x2222); }};
        Fake<fn::func_8029E5EC> turn;
        k.h.call(func_802C0F90, changes);
        // Status 0x8000 survives t 19 but is cleared at t 20, and no child appears in that row.
        // The 0x7FFF row shows that the other bits do not make a child.
        EXPECT_EQ(k.word(0x134), c.status_after);
        ASSERT_EQ(child.calls().size(), c.children);
        if (c.children) {
            EXPECT_EQ(child.calls()[0].a[0], object);
            EXPECT_EQ(child.calls()[0].a[1], 164u);
            EXPECT_EQ(child.calls()[0].a[2], 0x13000444u);
        }
        ASSERT_EQ(sound.calls().size(), c.sounds);
        if (c.sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30090081u);
        }
        EXPECT_EQ(k.real(0xB8), c.speed_after);
        ASSERT_EQ(rise.calls().size(), c.rate ? 1u : 0u);
        if (c.rate) {
            EXPECT_EQ(rise.calls()[0].a[0], c.rate);
        }
        EXPECT_EQ(k.real(0xA4), c.y_after);
        EXPECT_EQ(k.word(0x160), c.goal);
        ASSERT_EQ(turn.calls().size(), 1u);
        // Adding 0x8000 is half a turn, so the object heads directly away from the stored yaw:
        // 0x1000 gives 0x9000. The yaw home gets the same treatment, 0x2222 giving 0xA222.
        EXPECT_EQ(turn.calls()[0].a[0], static_cast<uint32_t>(c.goal + 0x8000));
        EXPECT_EQ(turn.calls()[0].a[1], 1024u);
        EXPECT_EQ(k.word(0x14C), c.state_after);
    }
}

// Either of the bits 0x20 and 0x80 is enough, and having both still removes only once. 0xFFFFFF5F
// sets every bit except these two and must not remove the object.
TEST(Group16_168, TheSaveFlagRemover) {
    for (uint32_t flags : {0x0u, 0x20u, 0x80u, 0x5Fu, 0xFFFFFF5Fu, 0xA0u}) {
        Kit k;
        Fake<fn::func_8027A16C> save{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, flags); }};
        Fake<fn::func_802A0568> remove;
        k.h.call(func_802C1A40, changes);
        EXPECT_EQ(remove.calls().size(), (flags & 0xA0) ? 1u : 0u) << flags;
    }
}

// A child needs two strict conditions. The player's height minus the water must be above -500, so
// -449.5 over water 50 passes and -450 fails. The object's own height minus the water must be
// above -200, so at the lowest point of the circle a home height of 0.5 passes and 0 fails. The
// sound depends on t instead and plays at 0, 16 and 32, but not at 15 or 17.
TEST(Group16_168, TheCircler) {
    struct Case {
        int32_t phase, t;
        float water, player_y, home_y;
        size_t children, sounds;
    };
    // home (10, home_y, 30), radii 300 and 150
    const Case cases[] = {
        {0, 0, 0.0f, 0.0f, 20.0f, 1, 1},           {0x14000, 16, 50.0f, -449.5f, 20.0f, 1, 1},
        {0xC000, 17, 50.0f, -450.0f, 20.0f, 0, 0}, {0xC000, 15, 800.0f, 1000.0f, 0.5f, 1, 0},
        {0xC000, 15, 800.0f, 1000.0f, 0.0f, 0, 0}, {0x4000, 32, -5.0f, 0.0f, 20.0f, 1, 1},
        // 0.1 + 50.3 + 200 · sin(0x2000) left to right: +0xA4 is 0x433FD244; w + 200 · sin first
        // gives 0x433FD245
        {0x2000, 0, 50.3f, 0.0f, 0.1f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.phase << " " << c.water << " " << c.player_y);
        Kit k;
        k.o(0xF4, c.phase);
        k.o(0x154, c.t);
        k.o(0x134, 0x8000);
        k.f(0x164, 10.0f);
        k.f(0x168, c.home_y);
        k.f(0x16C, 30.0f);
        k.f(0xA0, 1.5f);
        k.f(0xA8, 2.5f);
        k.h.rdram.write_f32(0x80337D00, 300.0f);
        k.h.rdram.write_f32(0x80337D04, 150.0f);
        k.h.rdram.write_f32(player + 0xA4, c.player_y);
        Fake<fn::func_80381BA0> water{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.water); }};
        Fake<fn::func_8029EEB8> child;
        Fake<fn::func_802CA1E0> sound;
        k.h.call(func_802C1A90, changes);
        ASSERT_EQ(water.calls().size(), 1u);
        // These are the coordinates from before the move, so the water is looked up first and
        // +0xA0 and +0xA8 are overwritten afterwards.
        EXPECT_EQ(water.calls()[0].f12, 1.5f);
        EXPECT_EQ(water.calls()[0].f14, 2.5f);
        const uint32_t a = static_cast<uint32_t>(c.phase) & 0xFFFF;
        EXPECT_EQ(k.real(0xA0), 10.0f + 300.0f * k.sine(a));
        EXPECT_EQ(k.real(0xA8), 30.0f + 150.0f * k.cosine(a));
        // EXPECT_EQ compares floats exactly, so the order of the additions here is part of the
        // check and must not be rearranged.
        EXPECT_EQ(k.real(0xA4), c.home_y + c.water + 200.0f * k.sine(a));
        EXPECT_EQ(k.word(0xC8), c.phase + 0x4000);
        // The position uses the old phase and the step of 128 comes afterwards. The stored phase
        // is not wrapped: 0x14000 becomes 0x14080.
        EXPECT_EQ(k.word(0xF4), c.phase + 128);
        ASSERT_EQ(child.calls().size(), c.children);
        if (c.children) {
            EXPECT_EQ(child.calls()[0].a, (std::array<uint32_t, 4>{object, 163, 0x13002DB0, bits(4.0f)}));
        }
        ASSERT_EQ(sound.calls().size(), c.sounds);
        if (c.sounds) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x50008081u);
        }
        EXPECT_EQ(k.word(0x134), 0);
    }
}

// Without a list nothing changes, and state 0 only moves on to state 1. While t is below 10 the
// current height is saved; from t 10 the height is the saved value plus 20 times the sine of the
// phase, which then advances by 512. From -300, phase 0x4000 gives -280 and 0xC000 gives -320.
TEST(Group16_168, TheWaterMover) {
    struct Case {
        uint32_t list;
        int32_t state, t, phase, saved;
        int16_t height;
        int32_t state_after, saved_after;
        int16_t height_after;
        int32_t phase_after;
    };
    const Case cases[] = {
        {0, 0, 50, 0, 7, -300, 0, 7, -300, 0},
        {regions, 0, 50, 0, 7, -300, 1, 7, -300, 0},
        {regions, 1, 0, 0, 7, -300, 1, -300, -300, 0},
        {regions, 1, 9, 0, 7, -300, 1, -300, -300, 0},
        {regions, 1, 10, 0, -300, -250, 1, -300, -300, 512},
        {regions, 2, 10, 0x4000, -300, -250, 2, -300, -280, 0x4200},
        {regions, 1, 99, 0xC000, -300, -250, 1, -300, -320, 0xC200},
        {regions, 1, 99, 0xC000, 35000, 0, 1, 35000, static_cast<int16_t>(34980), 0xC200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.t << " " << c.phase);
        Kit k;
        k.w(0x80361184, static_cast<int32_t>(c.list));
        k.w(0x80361188, c.saved);
        k.s16(regions + 0x0C, c.height);
        k.o(0x14C, c.state);
        k.o(0x154, c.t);
        k.o(0xF4, c.phase);
        k.h.call(func_802C2930, {{object, 0x260}, {regions, 0x20}, {0x80361188, 4}});
        EXPECT_EQ(k.word(0x14C), c.state_after);
        EXPECT_EQ(static_cast<int32_t>(k.h.rdram.word(0x80361188)), c.saved_after);
        // The height is a halfword while the saved value is a full word. 35000 - 20 is 34980,
        // which keeps its low 16 bits and reads back as -30556.
        EXPECT_EQ(static_cast<int16_t>(k.h.rdram.half(regions + 0x0C)), c.height_after);
        EXPECT_EQ(k.word(0xF4), c.phase_after);
    }
}

TEST(Group16_168, TheWaterMoverTruncatesTowardZero) {
    // 20 · sin(0x800) = 20 · 0.7071 = 14.14; -20 + 14.14 = -5.86 truncates to -5, not -6
    Kit k;
    k.w(0x80361184, static_cast<int32_t>(regions));
    // A negative sum is needed to tell truncation from rounding down. With +20 the sum would be
    // 34.14, and both would give 34.
    k.w(0x80361188, -20);
    k.o(0x14C, 1);
    k.o(0x154, 10);
    k.o(0xF4, 0x2000);
    k.h.call(func_802C2930, {{object, 0x260}, {regions, 0x20}});
    EXPECT_EQ(static_cast<int16_t>(k.h.rdram.half(regions + 0x0C)), -5);
}

// Up to and including t 60 the object shrinks by (60 - t) / 60 and the distance is not asked for,
// so 9999 has no effect. After that it holds, and returns to state 0 once the distance is above
// 1500 or t is above 360.
TEST(Group16_168, TheShrinker) {
    struct Case {
        int32_t t;
        float distance;
        bool shrinks;
        float factor;
        int32_t state_after;
    };
    // reach 1500
    const Case cases[] = {
        {0, 0.0f, true, 1.0f, 4},      {45, 0.0f, true, 0.25f, 4},     {60, 9999.0f, true, 0.0f, 4},
        {61, 1500.0f, false, 0.0f, 4}, {61, 1500.5f, false, 0.0f, 0},  {360, 0.0f, false, 0.0f, 4},
        {361, 0.0f, false, 0.0f, 0},   {-12, 0.0f, true, 1.2f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Kit k;
        k.o(0x154, c.t);
        k.o(0x14C, 4);
        k.h.rdram.write_f32(0x80337D40, 1500.0f);
        Fake<fn::func_802C2CE8> shrink;
        Fake<fn::func_802A05B4> hold;
        Fake<fn::func_802A15AC> home{[&](uint8_t*, velkor_context* x) { set_f32(x, 0, c.distance); }};
        k.h.call(func_802C31C4, changes);
        ASSERT_EQ(shrink.calls().size(), c.shrinks ? 1u : 0u);
        if (c.shrinks) {
            EXPECT_EQ(shrink.calls()[0].f12, static_cast<float>(60 - c.t) / 60.0f);
            // The factor is not clamped: t -12 gives 72 / 60, which is larger than full size.
            EXPECT_EQ(shrink.calls()[0].f12, c.factor == 1.2f ? 72.0f / 60.0f : c.factor);
        }
        EXPECT_EQ(hold.calls().size(), c.shrinks ? 0u : 1u);
        EXPECT_EQ(home.calls().size(), c.shrinks ? 0u : 1u);
        EXPECT_EQ(k.word(0x14C), c.state_after);
    }
}

TEST(Group16_168, TheYawCopy) {
    Kit k;
    // This yaw does not fit in 16 bits. A copy through a signed halfword would give -0x2345, so
    // the test shows that the whole word is copied.
    k.o(0xC8, -0x12345);
    k.h.call(func_802C3440, changes);
    EXPECT_EQ(k.word(0x110), -0x12345);
}
