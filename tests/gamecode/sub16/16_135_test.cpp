// Kept-offset view and target-facing view.
#include "game_test_kit.h"
#include "16b_kit.h"

#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <numbers>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t controller = 0x80300200;
constexpr uint32_t flags = 0x8033C84A;
constexpr uint32_t flags2 = 0x8033C848;
constexpr uint32_t keep_eye = 0x8033C808;
// The kept focus follows the kept eye directly, and its three floats end at 0x8033C820, exactly
// where the 0x20-byte range in changes ends.
constexpr uint32_t keep_focus = 0x8033C814;
constexpr uint32_t event_flags = 0x8033C68C;
constexpr uint32_t previous_mode = 0x8033C78A;
constexpr uint32_t lean = 0x8033C77C;
constexpr uint32_t lift = 0x8033C780;
constexpr uint32_t zoom_pitch = 0x8033C760;
constexpr uint32_t base_distance = 0x8032DF4C;
// No finite distance reaches infinity, so an obstacle whose starting distance is left at this
// value does not appear.
constexpr float far = std::numeric_limits<float>::infinity();

// The four bytes from flags2 cover flags too, as the two halfwords are neighbours. The base
// distance, the target and the controller are left out and have to stay as they were.
const std::initializer_list<Range> changes = {{view, 0x40}, {0x8033C750, 0x40}, {0x8033C800, 0x20}, {flags2, 4}, {event_flags, 2}};

using Vec = std::array<float, 3>;
Vec read_vec(uint8_t* r, uint32_t at) { return {lwc1(r, at), lwc1(r, at + 4), lwc1(r, at + 8)}; }

struct Placement {
    uint32_t origin, out;
    float dist;
    uint16_t pitch, yaw;
};

// What blocks one direction (a yaw): walls at the first point, and from which distance on
// a wall, a low ceiling or a high floor stops the walk.
struct Block {
    // The first point of a direction has its own wall count, because the routine judges it
    // differently from the walk: there both one and two walls block, while on the walk one wall
    // blocks and two do not.
    int32_t first_walls = 0;
    float wall_from = far, ceiling_from = far, floor_from = far;
    int32_t walk_walls = 1;
    float ceiling_gap = 5.0f, floor_gap = 5.0f; // how far into the point they reach
};

// Simulates surroundings that depend on the direction. The placing fake logs each point, and the
// wall, ceiling and floor fakes look at the newest log entry to learn the yaw and distance being
// probed. They therefore answer correctly only if a point is placed before it is tested.
struct KeepKit {
    Harness h;
    std::map<uint16_t, Block> blocks;
    std::vector<Placement> placements;
    int16_t measured_pitch = 0x0123, measured_yaw = 0;

    // Origin of the latest measure, kept so that a test can check which point the direction to the
    // eye was taken from.
    Vec q{};
    Fake<fn::func_8037A69C> measure{[this](uint8_t* r, velkor_context* c) {
        q = read_vec(r, gpr(c, reg::a0));
        EXPECT_EQ(gpr(c, reg::a1), view + 0x10);
        // The distance is a value no test expects to see again, so a result that used it in place
        // of the fixed 80 or the base distance would stand out.
        swc1(r, gpr(c, reg::a2), 555.0f);
        sh(r, gpr(c, reg::a3), static_cast<uint16_t>(measured_pitch));
        sh(r, stack_arg(r, c, 0), static_cast<uint16_t>(measured_yaw));
    }};
    Fake<fn::func_8037A788> place{[this](uint8_t* r, velkor_context* c) {
        const float d = bits_to_f32(gpr(c, reg::a2));
        const uint32_t o = gpr(c, reg::a0), out = gpr(c, reg::a1);
        const uint16_t yaw = static_cast<uint16_t>(stack_arg(r, c, 0));
        placements.push_back({o, out, d, static_cast<uint16_t>(gpr(c, reg::a3)), yaw});
        const double y = static_cast<int16_t>(yaw) * std::numbers::pi / 32768.0;
        const double p = static_cast<int16_t>(gpr(c, reg::a3)) * std::numbers::pi / 32768.0;
        swc1(r, out, static_cast<float>(lwc1(r, o) + d * std::cos(p) * std::sin(y)));
        swc1(r, out + 4, static_cast<float>(lwc1(r, o + 4) + d * std::sin(p)));
        swc1(r, out + 8, static_cast<float>(lwc1(r, o + 8) + d * std::cos(p) * std::cos(y)));
    }};
    // A yaw without an entry gives a default Block, meaning a free direction. Tests then need to
    // list only the blocked ones.
    Block block() {
        const auto it = blocks.find(placements.empty() ? 0 : placements.back().yaw);
        return it == blocks.end() ? Block{} : it->second;
    }
    // Tells the first point of a direction from the walk that follows. The first point and the
    // first step of the walk are both at distance 80, so distance cannot separate them; a repeated
    // yaw does. This relies on two directions tried in a row having different yaws.
    bool walking() { return placements.size() >= 2 && placements.back().yaw == placements[placements.size() - 2].yaw; }
    Fake<fn::func_80380DE8> walls{[this](uint8_t*, velkor_context* c) {
        const Block b = block();
        const float d = placements.back().dist;
        sub16::returns_v0(c, !walking() ? b.first_walls : (d >= b.wall_from ? b.walk_walls : 0));
    }};
    Fake<fn::func_80381264> ceiling{[this](uint8_t*, velkor_context* c) {
        const Block b = block();
        // The height in f14 is taken to be 150 below the point, and adding 150 recovers it. The
        // point's limit is 10 above it: for a point at 101, a gap of 5 puts the ceiling at 106 and
        // blocks, while a gap of 0 puts it at 111, which just fits.
        const float py = get_f32(c, 14) + 150.0f;
        set_f32(c, 0, placements.back().dist >= b.ceiling_from ? py + 10.0f - b.ceiling_gap : 20000.0f);
    }};
    Fake<fn::func_80381900> floor{[this](uint8_t*, velkor_context* c) {
        const Block b = block();
        // Mirror of the ceiling: the call comes from 150 above the point and the limit is 10 below
        // it. A gap of 0 gives a floor exactly at the limit, which does not block.
        const float py = get_f32(c, 14) - 150.0f;
        set_f32(c, 0, placements.back().dist >= b.floor_from ? py - 10.0f + b.floor_gap : -11000.0f);
    }};
    Fake<fn::func_80287DE8> subtract{sub16b::subtract_vec3};
    Fake<fn::func_80378800> copy{sub16b::copy_vec3};
    Fake<fn::func_8028603C> transition;
    Fake<fn::func_8028B884> sound;

    // The kept offsets start with recognisable values, (7, 8, 9) and (70, 71, 72), so a test can
    // tell that they were left alone. Bit 0x2000 of flags2 is set and 0x0200 clear, and the
    // previous mode is 4, which together lead to the search for a free direction.
    KeepKit() {
        h.rdram.write_words(0x8032DF60, {target});
        h.rdram.write_words(0x8032D5E4, {controller});
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(target + 4 + 4 * i, 10.0f * (i + 1)); // (10, 20, 30)
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(view + 4 + 4 * i, 100.0f + i);      // focus (100, 101, 102)
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(view + 0x10 + 4 * i, -50.0f - i);   // eye
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(keep_eye + 4 * i, 7.0f + i);
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(keep_focus + 4 * i, 70.0f + i);
        h.rdram.write_f32(base_distance, 200.0f);
        set16(flags2, 0x2041);
        set16(previous_mode, 4);
    }
    void set16(uint32_t at, uint16_t value) { h.rdram.write({at}, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}); }
    Vec vec(uint32_t at) { return read_vec(h.rdram.data(), at); }
    // The zero result is checked here, so every test that ends the view also covers it, whichever
    // path the routine takes.
    void end() {
        h.args({view}).sets({reg::v0}).call(func_80285370, changes);
        EXPECT_EQ(h.v0(), 0u);
    }
    std::vector<uint16_t> tried() {
        std::vector<uint16_t> out;
        for (size_t i = 0; i < placements.size(); ++i) {
            // A new direction shows as a placement at 80 with a yaw unlike the one before. The
            // walk's first step is also at 80 but repeats the yaw, so it is not counted twice.
            if (placements[i].dist == 80.0f && (i == 0 || placements[i - 1].yaw != placements[i].yaw)) out.push_back(placements[i].yaw);
        }
        return out;
    }
};

} // namespace

TEST(Group16_135, RecordingKeepsTheEyeAndTheFocusHeightRelativeToTheTarget) {
    KeepKit k;
    k.h.args({view}).call(func_8028526C, changes);
    // Each part is the eye minus the target: -50 - 10, -51 - 20 and -52 - 30. The focus keeps only
    // its height, 101 - 20 = 81, with x and z zero so that it stays over the target.
    EXPECT_EQ(k.vec(keep_eye), (Vec{-60.0f, -71.0f, -82.0f}));
    EXPECT_EQ(k.vec(keep_focus), (Vec{0.0f, 81.0f, 0.0f}));
}

TEST(Group16_135, TurningOnOnlyOnce) {
    struct Case {
        uint16_t flags2_before;
        uint32_t v0;
        uint16_t flags2_after, events_after;
    };
    // Only bit 0x2000 decides: 0xDFFF has all the other bits set and still turns on. Turning on
    // also clears bit 0x0001 of the event flags, 3 to 2. A second try returns 0 and leaves both
    // the event flags and the kept offsets as they were.
    for (const Case& c : {Case{0x0041, 1, 0x2041, 0x0002}, Case{0xDFFF, 1, 0xFFFF, 0x0002}, Case{0x2041, 0, 0x2041, 0x0003},
                          Case{0x2000, 0, 0x2000, 0x0003}}) {
        SCOPED_TRACE(c.flags2_before);
        KeepKit k;
        k.set16(flags2, c.flags2_before);
        k.set16(event_flags, 0x0003);
        k.h.args({view}).sets({reg::v0}).call(func_802852F4, changes);
        EXPECT_EQ(k.h.v0(), c.v0);
        EXPECT_EQ(k.h.rdram.half(flags2), c.flags2_after);
        EXPECT_EQ(k.h.rdram.half(event_flags), c.events_after);
        EXPECT_EQ(k.vec(keep_eye), c.v0 == 1 ? (Vec{-60.0f, -71.0f, -82.0f}) : (Vec{7.0f, 8.0f, 9.0f}));
        EXPECT_EQ(k.vec(keep_focus), c.v0 == 1 ? (Vec{0.0f, 81.0f, 0.0f}) : (Vec{70.0f, 71.0f, 72.0f}));
    }
}

TEST(Group16_135, EndingDoesNothingUnlessOnAndNotYetHandled) {
    // The values cover off, off with the handled bit 0x0200, on but already handled, and every bit
    // except the on bit 0x2000.
    for (uint16_t f : {0x0000, 0x0200, 0x2200, 0xDFFF}) {
        KeepKit k;
        k.set16(flags2, f);
        k.end();
        EXPECT_TRUE(k.measure.calls().empty());
        EXPECT_TRUE(k.sound.calls().empty());
        EXPECT_EQ(k.h.rdram.half(flags2), f);
    }
}

TEST(Group16_135, AFreeDirectionBecomesTheKeptOffsets) {
    KeepKit k;
    k.end();
    // The search is centred on the target's x and z at the focus height, not on the focus itself,
    // whose x and z are 100 and 102.
    EXPECT_EQ(k.q, (Vec{10.0f, 101.0f, 30.0f}));
    std::vector<float> dists;
    for (const Placement& p : k.placements) dists.push_back(p.dist);
    // The first 80 is the test of the starting point. The walk then goes from 80 in steps of 20
    // while below the base distance 200, and the last entry stores the result at the full 200.
    // That last point is not tested, so eight placements go with seven wall calls.
    EXPECT_EQ(dists, (std::vector<float>{80, 80, 100, 120, 140, 160, 180, 200}));
    ASSERT_EQ(k.placements.size(), 8u);
    EXPECT_EQ(k.placements.back().out, keep_eye);
    EXPECT_EQ(k.placements.back().pitch, 0u);
    EXPECT_EQ(k.walls.calls().size(), 7u);
    EXPECT_EQ(k.walls.calls()[0].a[3], f32_to_bits(20.0f));
    EXPECT_EQ(k.walls.calls()[0].stack[0], f32_to_bits(50.0f));
    EXPECT_EQ(k.walls.calls()[0].a[1], k.walls.calls()[0].a[0] + 4);
    EXPECT_EQ(k.walls.calls()[0].a[2], k.walls.calls()[0].a[0] + 8);
    EXPECT_EQ(k.vec(keep_eye), (Vec{0.0f, 81.0f, 200.0f}));
    EXPECT_EQ(k.vec(keep_focus), (Vec{0.0f, 81.0f, 0.0f}));
    // The handled bit 0x0200 is added and the on bit 0x2000 stays, so a further call would find
    // the work already done.
    EXPECT_EQ(k.h.rdram.half(flags2), 0x2241u);
    ASSERT_EQ(k.transition.calls().size(), 1u);
    EXPECT_EQ(k.transition.calls()[0].a[0], view);
    EXPECT_EQ(k.transition.calls()[0].a[1], 15u);
    EXPECT_EQ(k.sound.calls().size(), 1u);
}

TEST(Group16_135, WhatStopsTheWalkOutward) {
    struct Case {
        const char* what;
        Block at_zero;
        float base;
        bool blocked;
    };
    auto b = [](auto f) { Block x; f(x); return x; };
    // The walk tests distances strictly below the base distance. With a wall from 180, base 180
    // stops testing at 160 and is free, while base 181 still tests 180 and is blocked. With base
    // 80 there is no walk at all, so a ceiling from 80 goes unnoticed.
    const Case cases[] = {
        {"walls at the first point", b([](Block& x) { x.first_walls = 2; }), 200, true},
        {"one wall at the first point", b([](Block& x) { x.first_walls = 1; }), 200, true},
        {"one wall on the way", b([](Block& x) { x.wall_from = 140; }), 200, true},
        {"two walls on the way", b([](Block& x) { x.wall_from = 140; x.walk_walls = 2; }), 200, false},
        {"a low ceiling", b([](Block& x) { x.ceiling_from = 100; }), 200, true},
        {"a ceiling just at the point", b([](Block& x) { x.ceiling_from = 100; x.ceiling_gap = 0; }), 200, false},
        {"a high floor", b([](Block& x) { x.floor_from = 180; }), 200, true},
        {"a floor just at the point", b([](Block& x) { x.floor_from = 80; x.floor_gap = 0; }), 200, false},
        {"a wall past the base distance", b([](Block& x) { x.wall_from = 180; }), 180, false},
        {"a wall at the last step", b([](Block& x) { x.wall_from = 180; }), 181, true},
        {"no walk inside the base distance", b([](Block& x) { x.ceiling_from = 80; }), 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeepKit k;
        k.h.rdram.write_f32(base_distance, c.base);
        k.blocks[0] = c.at_zero;
        k.end();
        // Direction 0 is tried first, as the measured yaw is 0. When it is blocked the next try is
        // 0x1000, which has no entry in blocks and so succeeds.
        EXPECT_EQ(k.tried(), c.blocked ? (std::vector<uint16_t>{0, 0x1000}) : (std::vector<uint16_t>{0}));
        EXPECT_EQ(k.placements.back().out, keep_eye);
        EXPECT_EQ(k.placements.back().yaw, c.blocked ? 0x1000u : 0u);
        EXPECT_EQ(k.placements.back().dist, c.base);
    }
}

TEST(Group16_135, NoFreeDirectionInSixteenTriesKeepsTheOffsetsButEndsTheView) {
    // Offsets from the measured yaw grow by 0x1000 and alternate in sign: 0, +0x1000, -0x2000,
    // +0x3000 and so on to +0xF000, wrapping at 16 bits. From 0x0100, for example, -0x2000 gives
    // 0xE100. The sixteen tries reach each sixteenth of the circle once.
    const std::vector<uint16_t> order = {0x0100, 0x1100, 0xE100, 0x3100, 0xC100, 0x5100, 0xA100, 0x7100,
                                         0x8100, 0x9100, 0x6100, 0xB100, 0x4100, 0xD100, 0x2100, 0xF100};
    for (bool last_free : {false, true}) {
        KeepKit k;
        k.measured_yaw = 0x0100;
        for (uint16_t y : order) k.blocks[y].first_walls = 1;
        // Freeing only the last direction shows that the sixteenth try is really used and that the
        // search does not give up one step early.
        if (last_free) k.blocks[0xF100].first_walls = 0;
        k.end();
        EXPECT_EQ(k.tried(), order);
        if (last_free) {
            EXPECT_EQ(k.placements.back().out, keep_eye);
            EXPECT_EQ(k.placements.back().yaw, 0xF100u);
        } else {
            // Each direction fails at its first point, so there is one placement per try and
            // nothing is written to the kept eye.
            EXPECT_EQ(k.placements.size(), 16u);
            EXPECT_EQ(k.vec(keep_eye), (Vec{7.0f, 8.0f, 9.0f}));
            EXPECT_EQ(k.vec(keep_focus), (Vec{70.0f, 71.0f, 72.0f}));
        }
        EXPECT_EQ(k.h.rdram.half(flags2), 0x2241u);
        EXPECT_EQ(k.transition.calls().size(), 1u);
        EXPECT_EQ(k.sound.calls().size(), 1u);
    }
}

TEST(Group16_135, LeavingTowardOtherModesDropsTheEyeTo80FromTheFocusColumn) {
    struct Case {
        int16_t previous;
        bool searches;
    };
    // Previous modes 4, 0x10 and 0x11 lead to the search. 0x0104 shares its low byte with 4 and
    // does not, so the whole halfword is compared.
    for (const Case& c : {Case{0x11, true}, Case{4, true}, Case{0x10, true}, Case{1, false}, Case{3, false},
                          Case{0x12, false}, Case{0x0104, false}, Case{-4, false}}) {
        SCOPED_TRACE(c.previous);
        KeepKit k;
        k.set16(previous_mode, static_cast<uint16_t>(c.previous));
        k.measured_yaw = 0x0450;
        k.end();
        EXPECT_EQ(k.sound.calls().size(), 1u);
        EXPECT_EQ(k.transition.calls().size(), c.searches ? 1u : 0u);
        // On the other path the on bit 0x2000 is cleared and the handled bit is not set, leaving
        // 0x0041. The sound is played either way.
        EXPECT_EQ(k.h.rdram.half(flags2), c.searches ? 0x2241u : 0x0041u);
        if (!c.searches) {
            ASSERT_EQ(k.placements.size(), 1u);
            // The eye itself is moved, keeping the measured pitch and yaw but replacing the
            // distance 555 with 80.
            EXPECT_EQ(k.placements[0].out, view + 0x10);
            EXPECT_EQ(k.placements[0].dist, 80.0f);
            EXPECT_EQ(k.placements[0].pitch, 0x0123u);
            EXPECT_EQ(k.placements[0].yaw, 0x0450u);
            EXPECT_EQ(k.vec(keep_eye), (Vec{7.0f, 8.0f, 9.0f}));
        }
    }
}

TEST(Group16_135, ModeTenFacesTheTargetAndReturnsToModeThreeOnA) {
    struct Case {
        uint16_t pressed;
        float lift_before, lift_after;
        bool returns;
    };
    // 0x7FFF presses everything except bit 0x8000 and does not return, and 0xC000 shows that
    // another button held with it does no harm. Without the return the lift eases toward 0 by up
    // to 100, so 250 becomes 150 and -30 becomes 0.
    for (const Case& c : {Case{0x7FFF, 250.0f, 150.0f, false}, Case{0x0000, -30.0f, 0.0f, false}, Case{0x8000, 250.0f, 0.0f, true},
                          Case{0xC000, 250.0f, 0.0f, true}}) {
        SCOPED_TRACE(c.pressed);
        Harness h;
        h.rdram.write_words(0x8032D5E4, {controller});
        h.rdram.write({controller + 0x12}, {static_cast<uint8_t>(c.pressed >> 8), static_cast<uint8_t>(c.pressed)});
        h.rdram.write({flags2}, {0x01, 0x05});
        h.rdram.write({flags}, {0x00, 0x03});
        h.rdram.write({zoom_pitch}, {0x12, 0x34});
        h.rdram.write_f32(lift, c.lift_before);
        h.rdram.write_f32(lean, 3.5f);
        Fake<fn::func_80285ED8> facing{[](uint8_t*, velkor_context* ctx) { sub16::returns_v0(ctx, 0x9876); }};
        Fake<fn::func_8037A8B4> approach{sub16b::approach_value};
        Fake<fn::func_80286188> switch_mode;
        h.args({view}).call(func_80285F60, changes);
        EXPECT_EQ(h.rdram.half(zoom_pitch), 0u);
        // Bit 0x0100 is cleared from 0x0105 in every case, before or without any change of mode.
        EXPECT_EQ(h.rdram.half(flags2), 0x0005u);
        ASSERT_EQ(facing.calls().size(), 1u);
        EXPECT_EQ(facing.calls()[0].a[0], view);
        EXPECT_EQ(facing.calls()[0].a[1], view + 4);
        EXPECT_EQ(facing.calls()[0].a[2], view + 0x10);
        EXPECT_EQ(h.rdram.half(view + 0x3A), 0x9876u);
        EXPECT_EQ(h.rdram.f32(lift), c.lift_after);
        ASSERT_EQ(switch_mode.calls().size(), c.returns ? 1u : 0u);
        // On the return the lift is set to zero outright and the easing is skipped, so exactly one
        // of the two services is called.
        ASSERT_EQ(approach.calls().size(), c.returns ? 0u : 1u);
        if (c.returns) {
            EXPECT_EQ(switch_mode.calls()[0].a[0], view);
            EXPECT_EQ(switch_mode.calls()[0].a[1], 3u);
            EXPECT_EQ(switch_mode.calls()[0].a[2], 1u);
        } else {
            EXPECT_EQ(approach.calls()[0].f14, 0.0f);
            EXPECT_EQ(approach.calls()[0].a[2], f32_to_bits(100.0f));
            EXPECT_EQ(approach.calls()[0].a[3], f32_to_bits(100.0f));
        }
        // The lean is reset and bit 0x0002 of flags dropped only on the return; otherwise both
        // keep their values.
        EXPECT_EQ(h.rdram.f32(lean), c.returns ? 0.0f : 3.5f);
        EXPECT_EQ(h.rdram.half(flags), c.returns ? 0x0001u : 0x0003u);
    }
}

TEST(Group16_135, TheEmptyRoutineChangesNothing) {
    Harness h;
    // every word it could reach holds a pattern, so a write of any value shows
    for (uint32_t at : {view, target, controller}) {
        for (uint32_t i = 0; i < 0x100; i += 4) h.rdram.write_words(at + i, {0xA5A5A5A5});
    }
    for (uint32_t at = 0x8033C590; at < 0x8033CBD4; at += 4) h.rdram.write_words(at, {0xA5A5A5A5}); // and the view's globals
    // No list of changes is given here, unlike the other calls in these tests, as the routine is
    // expected to write nothing.
    h.args({view, target, controller}).call(func_80282C0C);
}
