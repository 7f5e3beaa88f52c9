// Overhead view and fixed-point view.
#include "game_test_kit.h"
#include "16b_kit.h"

#include <cmath>
#include <deque>
#include <numbers>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// These three blocks sit 0x100 bytes apart. In the view the focus is three floats at +4 and the
// eye three floats at +0x10. The target has its code word at +0, its position at +4 and its pitch
// and yaw halfwords from +0x10.
constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t controller = 0x80300200;
constexpr uint32_t flags = 0x8033C84A;
constexpr uint32_t zoom_offset = 0x8033C75E;
constexpr uint32_t fixed_point = 0x8032DF6C;
constexpr uint32_t yaw_delta = 0x8033C774;
constexpr uint32_t floor_height = 0x8033C5EC;
constexpr uint32_t floor_type = 0x8033C5F0;
// Height that stands for "no floor". The floor fake returns it together with a zero floor pointer,
// so a test picks the floorless case by leaving ViewKit::floor alone.
constexpr float none = -11000.0f;

// Memory handed to each call as the part that may change. zoom_offset and yaw_delta both fall in
// the 0x30 bytes from 0x8033C750. The target, the floor height and the floor type are left out,
// since they are inputs only.
const std::initializer_list<Range> changes = {{view, 0x40}, {0x8033C750, 0x30}, {flags, 2}, {fixed_point, 12}};

struct Measure {
    float dist;
    int16_t pitch, yaw;
};
using Vec = std::array<float, 3>;

// Angles are 16-bit with 0x8000 as half a turn. The first argument is the side along angle zero,
// the second the side across it: angle_of(0, 1) is a quarter turn, 0x4000. Exactly half a turn
// rounds to 32768, which the cast wraps to -32768, the same direction.
int16_t angle_of(double a, double b) {
    return static_cast<int16_t>(std::lround(std::atan2(b, a) * 32768.0 / std::numbers::pi));
}
Vec read_vec(uint8_t* r, uint32_t at) { return {lwc1(r, at), lwc1(r, at + 4), lwc1(r, at + 8)}; }

// One recorded call of the placing service. The arguments are kept even when the resulting point
// comes from the queue, so a test can check what was asked apart from what was answered.
struct Placement {
    uint32_t origin, out;
    float dist;
    uint16_t pitch, yaw;
};

// The view's services, each as its contract says; measures and placed points come from
// queues when a test gives them, else from the geometry.
struct ViewKit {
    // The harness is declared first so that it is built before the fakes and destroyed after them.
    // Several fakes capture this, so a kit has to stay where it was constructed; a copy would
    // still use the queues of the first one.
    Harness h;
    std::deque<Measure> measures;
    std::deque<Vec> points;
    std::vector<Placement> placements;
    float floor = none;
    float lift_eye = 11.0f, lift_focus = 7.5f;
    uint16_t result_yaw = 0x4321;

    // Runs the kit's own easing function while recording the calls, so a test can check both the
    // arguments and the stored result. The two fakes below have no body here and serve for
    // counting calls and reading arguments.
    Fake<fn::func_8037A8B4> approach{sub16b::approach_value};
    Fake<fn::func_8028B7C4> refusal;
    Fake<fn::func_8028BD98> buttons;
    Fake<fn::func_8037A69C> measure{[this](uint8_t* r, velkor_context* c) {
        Measure m;
        if (!measures.empty()) {
            m = measures.front();
            measures.pop_front();
        } else {
            const Vec a = read_vec(r, gpr(c, reg::a0)), b = read_vec(r, gpr(c, reg::a1));
            const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
            // Pitch is the rise over the horizontal distance. Yaw is zero along +z and grows
            // toward +x, so a point straight out in +x has yaw 0x4000. The placing fake uses the
            // same convention, which lets a measured offset be placed back again.
            m = {static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)), angle_of(std::hypot(dx, dz), dy), angle_of(dz, dx)};
        }
        swc1(r, gpr(c, reg::a2), m.dist);
        sh(r, gpr(c, reg::a3), static_cast<uint16_t>(m.pitch));
        // The yaw pointer is the fifth argument. The four argument registers are already taken by
        // the two points and the first two result pointers, so it is read from the caller's stack.
        sh(r, stack_arg(r, c, 0), static_cast<uint16_t>(m.yaw));
    }};
    Fake<fn::func_8037A788> place{[this](uint8_t* r, velkor_context* c) {
        // The distance follows two pointer arguments, so the calling convention passes its float
        // bits in an integer register and they have to be reinterpreted, not converted.
        const float d = bits_to_f32(gpr(c, reg::a2));
        const uint32_t o = gpr(c, reg::a0), out = gpr(c, reg::a1);
        placements.push_back({o, out, d, static_cast<uint16_t>(gpr(c, reg::a3)), static_cast<uint16_t>(stack_arg(r, c, 0))});
        Vec p;
        if (!points.empty()) {
            p = points.front();
            points.pop_front();
        } else {
            const double pi = static_cast<int16_t>(gpr(c, reg::a3)) * std::numbers::pi / 32768.0;
            const double y = static_cast<int16_t>(stack_arg(r, c, 0)) * std::numbers::pi / 32768.0;
            p = {static_cast<float>(lwc1(r, o) + d * std::cos(pi) * std::sin(y)), static_cast<float>(lwc1(r, o + 4) + d * std::sin(pi)),
                 static_cast<float>(lwc1(r, o + 8) + d * std::cos(pi) * std::cos(y))};
        }
        // The point is complete in p before anything is stored, so the result is right even if the
        // output address is the origin itself.
        for (uint32_t i = 0; i < 3; ++i) swc1(r, out + 4 * i, p[i]);
    }};
    Fake<fn::func_8028976C> approach_angle{sub16b::approach_angle};
    Fake<fn::func_802899CC> approach_f{sub16b::step_toward};
    Fake<fn::func_80381900> floor_fake{[this](uint8_t* r, velkor_context* c) {
        // The floor pointer and the height have to agree: zero goes with the no-floor height, and
        // any other height comes with a non-zero pointer, whose value is just a marker.
        sw(r, gpr(c, reg::a3), floor == none ? 0 : 0x80390000);
        set_f32(c, 0, floor);
    }};
    // Returns a fixed yaw whatever the points are. A routine's result can then be recognised as
    // this service's answer passed through, and the points it was asked about are checked
    // separately.
    Fake<fn::func_8028AAD8> yaw_between{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, result_yaw); }};
    // The order of the two stores matters when a caller passes one address for both results: the
    // focus lift is written last and is what remains.
    Fake<fn::func_8027FC18> lifts{[this](uint8_t* r, velkor_context* c) {
        swc1(r, gpr(c, reg::a0), lift_eye);
        swc1(r, gpr(c, reg::a3), lift_focus);
    }};

    // Baseline for the tests: pointers to the target and controller blocks, a target at (100, 20,
    // 200), a floor at 80 and the float constants the routines read. The shares 0.625, 0.5, 0.25
    // and 0.75 all differ, so using the wrong one would change a checked number.
    ViewKit() {
        h.rdram.write_words(0x8032DF60, {target});
        h.rdram.write_words(0x8032D5E4, {controller});
        h.rdram.write_words(target, {0x0C400201});
        h.rdram.write_words(target + 0x10, {0x11118000}); // pitch 0x1111, yaw 0x8000: behind = 0
        set_target(100.0f, 20.0f, 200.0f);
        eye(-5.0f, -6.0f, -7.0f);
        h.rdram.write_f32(floor_height, 80.0f);
        set16(floor_type, 1);
        h.rdram.write_f32(0x803371C0, 400.0f);
        h.rdram.write_f32(0x80337200, 0.625f);
        h.rdram.write_f32(0x80337204, 0.5f);
        h.rdram.write_f32(0x80337208, 0.25f);
        h.rdram.write_f32(0x8033720C, 0.75f);
        h.rdram.write_f32(0x80337210, none);
    }
    void set_target(float x, float y, float z) {
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(target + 4 + 4 * i, i == 0 ? x : i == 1 ? y : z);
    }
    void eye(float x, float y, float z) {
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(view + 0x10 + 4 * i, i == 0 ? x : i == 1 ? y : z);
    }
    void focus(float x, float y, float z) {
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(view + 4 + 4 * i, i == 0 ? x : i == 1 ? y : z);
    }
    Vec vec(uint32_t at) { return read_vec(h.rdram.data(), at); }
    // Stores the high byte first, matching the big-endian halfword that half() reads back.
    void set16(uint32_t at, uint16_t value) { h.rdram.write({at}, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}); }
    int16_t s16(uint32_t at) { return static_cast<int16_t>(h.rdram.half(at)); }
    // Runs the overhead view on the current memory and gives the low half of v0 as a signed angle.
    // The upper half is dropped here, so a test of sign extension has to look at h.v0() itself.
    int16_t overhead() {
        h.args({view}).sets({reg::v0}).call(func_80283578, changes);
        return static_cast<int16_t>(h.v0());
    }
    // The fixed-point routine takes the focus and the eye as separate pointers, here the ones
    // inside the view, so its results can be read at view + 4 and view + 0x10.
    int16_t fixed() {
        h.args({view, view + 4, view + 0x10}).sets({reg::v0}).call(func_80284D74, changes);
        return static_cast<int16_t>(h.v0());
    }
};

} // namespace

TEST(Group16_134, OverheadZoomOffsetEasesBy20TowardItsGoal) {
    struct Case {
        uint16_t flags;
        int16_t before, after;
        float goal;
    };
    // Bit 0x0010 alone selects the goal -600: 0xFFEF has every other bit set and still heads for
    // 0. The step of 20 stops at the goal, so 10 becomes 0 and not -10, and -590 becomes -600 and
    // not -610.
    const Case cases[] = {
        {0x0000, 100, 80, 0.0f},  {0x0000, 10, 0, 0.0f},       {0x0000, -30, -10, 0.0f},
        {0x0010, 0, -20, -600.0f}, {0xFFEF, -590, -570, 0.0f}, {0x0011, -590, -600, -600.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << c.before);
        ViewKit k;
        k.set16(flags, c.flags);
        k.set16(zoom_offset, static_cast<uint16_t>(c.before));
        k.overhead();
        EXPECT_EQ(k.s16(zoom_offset), c.after);
        ASSERT_EQ(k.approach.calls().size(), 1u);
        // The old offset is passed as a float in f12 and the goal in f14. The two increments, up
        // and down, are both 20, which is why the easing is the same in either direction.
        EXPECT_EQ(k.approach.calls()[0].f12, static_cast<float>(c.before));
        EXPECT_EQ(k.approach.calls()[0].f14, c.goal);
        EXPECT_EQ(k.approach.calls()[0].a[2], f32_to_bits(20.0f));
        EXPECT_EQ(k.approach.calls()[0].a[3], f32_to_bits(20.0f));
        EXPECT_EQ(k.refusal.calls().size(), 1u);
    }
}

TEST(Group16_134, OverheadEyeTrailsBehindAboveTheFloor) {
    struct Case {
        uint32_t code;
        int16_t zoom;
        uint16_t type;
        float floor;       // below the placed eye (100, 300, 1000)
        float second_dist; // measured after the floor
        float base;
        uint16_t yaw, pitch; // after the turns from (0x1000, 0x0200)
        float eye_y;
        bool placed_again;
    };
    // The base distance is 800 plus the eased zoom offset, or 1000 for code 0x4A8. The eye is
    // placed again only when the second measure is below it: 799.5 against 800 is, 720 against 720
    // is not. A floor at 250 lifts the eye to 250 + 125 = 375, while a floor at 100 gives 225 and
    // leaves it at 300. Type 10 has no special effect with code 0x4A8.
    const Case cases[] = {
        {0x0C400201, 0, 1, 250.0f, 900.0f, 800.0f, 0x0180, 0x1100, 375.0f, false},
        {0x0C400201, 0, 1, 100.0f, 799.5f, 800.0f, 0x0180, 0x1100, 300.0f, true},
        // the zoom offset eases from -100 to -80 first
        {0x0C400201, -100, 1, none, 720.0f, 720.0f, 0x0180, 0x1100, 300.0f, false},
        {0x0C400201, -100, 11, none, 719.0f, 720.0f, 0x0180, 0x1100, 300.0f, true},
        {0x000004A8, 0, 10, 100.0f, 900.0f, 1000.0f, 0x0100, 0x1100, 300.0f, true},
        {0x000004A8, 0, 1, 100.0f, 999.0f, 1000.0f, 0x0100, 0x1100, 300.0f, true},
        {0x000004A8, 0, 1, 100.0f, 1000.0f, 1000.0f, 0x0100, 0x1100, 300.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.code << " " << c.zoom << " " << c.second_dist);
        ViewKit k;
        k.h.rdram.write_words(target, {c.code});
        k.set16(zoom_offset, static_cast<uint16_t>(c.zoom));
        k.set16(floor_type, c.type);
        k.floor = c.floor;
        // The fields run distance, pitch, yaw, so the first measure has pitch 0x1000 and yaw
        // 0x0200. One step of 0x100 makes the pitch 0x1100. The yaw goes toward 0 by 0x80 to
        // 0x0180, or by 0x100 to 0x0100 for code 0x4A8.
        k.measures = {{900.0f, 0x1000, 0x0200}, {c.second_dist, 0x0777, 0x0666}};
        k.points = {{100.0f, 300.0f, 1000.0f}, {1.0f, 2.0f, 3.0f}};
        EXPECT_EQ(k.overhead(), 0x4321);
        EXPECT_EQ(k.vec(view + 4), (Vec{100.0f, 70.0f, 200.0f}));
        ASSERT_EQ(k.measure.calls().size(), 2u);
        EXPECT_EQ(k.measure.calls()[0].a[0], view + 4);
        EXPECT_EQ(k.measure.calls()[0].a[1], view + 0x10);
        EXPECT_EQ(k.measure.calls()[1].a[0], view + 4);
        ASSERT_EQ(k.approach_angle.calls().size(), 2u);
        // The goal is the direction behind the target: its yaw 0x8000 plus half a turn wraps to 0.
        // The mask drops the upper register half, which does not belong to the 16-bit angle.
        EXPECT_EQ(k.approach_angle.calls()[0].a[1] & 0xFFFF, 0u);
        EXPECT_EQ(k.approach_angle.calls()[0].a[2], c.code == 0x4A8 ? 0x100u : 0x80u);
        EXPECT_EQ(k.approach_angle.calls()[1].a[1] & 0xFFFF, c.code == 0x4A8 ? 0x2800u : 0x1555u);
        EXPECT_EQ(k.approach_angle.calls()[1].a[2], 0x100u);
        ASSERT_EQ(k.placements.size(), c.placed_again ? 2u : 1u);
        const Placement& p = k.placements[0];
        EXPECT_EQ(p.origin, view + 4);
        EXPECT_EQ(p.out, view + 0x10);
        EXPECT_EQ(p.dist, c.base);
        EXPECT_EQ(p.yaw, c.yaw);
        EXPECT_EQ(p.pitch, c.pitch);
        ASSERT_EQ(k.floor_fake.calls().size(), 1u);
        EXPECT_EQ(k.floor_fake.calls()[0].f12, 100.0f);
        // The floor is looked for from 200 above the placed eye, 300 + 200, so a floor somewhat
        // higher than the eye can still be found.
        EXPECT_EQ(k.floor_fake.calls()[0].f14, 500.0f);
        EXPECT_EQ(k.floor_fake.calls()[0].a[2], f32_to_bits(1000.0f));
        EXPECT_EQ(k.h.rdram.half(flags) & 0x0002, 0x0002u);
        if (c.placed_again) {
            // The second placement keeps the base distance but takes the angles just measured, not
            // the eased ones, so the eye moves out along the line it is already on.
            EXPECT_EQ(k.placements[1].dist, c.base);
            EXPECT_EQ(k.placements[1].pitch, 0x0777u);
            EXPECT_EQ(k.placements[1].yaw, 0x0666u);
            EXPECT_EQ(k.vec(view + 0x10), (Vec{1.0f, 2.0f, 3.0f}));
        } else {
            EXPECT_EQ(k.vec(view + 0x10), (Vec{100.0f, c.eye_y, 1000.0f}));
        }
        EXPECT_TRUE(k.approach_f.calls().empty());
        ASSERT_EQ(k.yaw_between.calls().size(), 1u);
        EXPECT_EQ(k.yaw_between.calls()[0].a[0], view + 4);
        EXPECT_EQ(k.yaw_between.calls()[0].a[1], view + 0x10);
    }
}

TEST(Group16_134, OverheadOverFloorTenTiltsDownAsTheEyeTrails) {
    struct Case {
        float dist;
        int16_t zoom;
        float scale;
        int32_t pitch;  // 0x0800 + trunc(s * 4096)
    };
    // The tilt share is s = (distance - 800 + zoom offset) / scale. It is capped at 1, as 1200 /
    // 400 = 3 shows, but not at -1: the last case has s near -1.16 and its full -4756 is added to
    // the pitch.
    const Case cases[] = {
        {1000.0f, 0, 400.0f, 0x0800 + 2048},    // s = 0.5
        {1000.0f, -600, 400.0f, 0x0800 - 4096}, // s = (1000 - 800 - 600) / 400
        {2000.0f, 0, 400.0f, 0x0800 + 4096},    // at most 1
        {700.0f, 0, 300.0f, 0x0800 - 1365},     // -1365.33 truncates toward 0
        // (97.209068 - 800) - 600 rounds twice: s · 4096 is -4756.1; 800 - -600 first gives -4755.9
        {97.20906829833984f, -600, 1122.0f, 0x0800 - 4756},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dist << " " << c.zoom << " " << c.scale);
        ViewKit k;
        k.set16(floor_type, 10);
        k.set16(flags, c.zoom < 0 ? 0x0010 : 0); // the zoom offset stays at -600
        k.set16(zoom_offset, static_cast<uint16_t>(c.zoom));
        k.h.rdram.write_f32(0x803371C0, c.scale);
        // The eye starts 80 above the target's height of 20, more than one step of 30, so the
        // result 70 shows a single step and not the goal.
        k.eye(-5.0f, 100.0f, -7.0f);
        k.measures = {{900.0f, 0x1000, 0x0200}, {c.dist, 0x0800, 0x1234}};
        k.points = {{500.0f, 600.0f, 700.0f}, {1.0f, 2.0f, 3.0f}};
        EXPECT_EQ(k.overhead(), 0x4321);
        ASSERT_EQ(k.placements.size(), 2u);
        EXPECT_EQ(k.placements[0].origin, view + 4);
        // The first point goes to a scratch address. The eye takes x and z from it directly, 500
        // and 700, while its height eases from the old value, so the placed height 600 must not
        // reach the eye.
        EXPECT_NE(k.placements[0].out, view + 0x10);
        EXPECT_EQ(k.placements[0].dist, 800.0f + c.zoom);
        ASSERT_EQ(k.approach_f.calls().size(), 1u);
        EXPECT_EQ(k.approach_f.calls()[0].a[0], view + 0x14);
        EXPECT_EQ(k.approach_f.calls()[0].a[1], f32_to_bits(20.0f));
        EXPECT_EQ(k.approach_f.calls()[0].a[2], f32_to_bits(30.0f));
        ASSERT_EQ(k.measure.calls().size(), 2u);
        // Here the measure runs from the eye to the focus, the reverse of the usual order, because
        // the focus is then placed again from the eye with the tilted pitch.
        EXPECT_EQ(k.measure.calls()[1].a[0], view + 0x10);
        EXPECT_EQ(k.measure.calls()[1].a[1], view + 4);
        EXPECT_EQ(k.placements[1].origin, view + 0x10);
        EXPECT_EQ(k.placements[1].out, view + 4);
        EXPECT_EQ(k.placements[1].dist, c.dist);
        EXPECT_EQ(k.placements[1].pitch, static_cast<uint16_t>(c.pitch));
        EXPECT_EQ(k.placements[1].yaw, 0x1234u);
        EXPECT_EQ(k.vec(view + 0x10), (Vec{500.0f, 70.0f, 700.0f}));
        EXPECT_EQ(k.vec(view + 4), (Vec{1.0f, 2.0f, 3.0f}));
        EXPECT_TRUE(k.floor_fake.calls().empty());
        EXPECT_EQ(k.h.rdram.half(flags) & 0x0002, 0u);
    }
}

TEST(Group16_134, FixedPointEyeStaysOnItsCircleWithinAQuarterTurn) {
    struct Case {
        int16_t target_yaw, eye_yaw; // around the fixed point
        int16_t delta;
    };
    // The stored delta is the eye yaw minus the target yaw as a signed 16-bit value, held within
    // 0x4000 either way. For 0x7000 and -0x7000 the difference -0xE000 wraps to 0x2000; without
    // the wrap it would be cut to -0x4000.
    const Case cases[] = {
        {0, 0x2000, 0x2000},      {0, 0x5000, 0x4000},   {0, -0x5000, -0x4000},
        {0, 0x4000, 0x4000},      {0, 0x4001, 0x4000},   {0x7000, -0x7000, 0x2000}, // the difference wraps
        {-0x7000, 0x7000, -0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.target_yaw << " " << c.eye_yaw);
        ViewKit k;
        const double ty = c.target_yaw * std::numbers::pi / 32768.0, ey = c.eye_yaw * std::numbers::pi / 32768.0;
        k.set_target(static_cast<float>(-1280.0 + 500.0 * std::sin(ty)), 100.0f, static_cast<float>(1740.0 + 500.0 * std::cos(ty)));
        // Focus and eye both start at the fixed point's height, 614, so the measured pitch is 0
        // and the distance is just the horizontal radius of 300.
        k.focus(0.0f, 614.0f, 0.0f);
        k.eye(static_cast<float>(-1280.0 + 300.0 * std::sin(ey)), 614.0f, static_cast<float>(1740.0 + 300.0 * std::cos(ey)));
        EXPECT_EQ(k.fixed(), 0x4321);
        // The kit does not set this point, so the values read here were stored by the routine
        // during the call.
        EXPECT_EQ(k.vec(fixed_point), (Vec{-1280.0f, 614.0f, 1740.0f}));
        EXPECT_EQ(k.s16(yaw_delta), c.delta);
        ASSERT_EQ(k.placements.size(), 1u);
        EXPECT_EQ(k.placements[0].origin, fixed_point);
        EXPECT_EQ(k.placements[0].dist, 300.0f);
        EXPECT_EQ(k.placements[0].pitch, 0u);
        EXPECT_EQ(k.placements[0].yaw, static_cast<uint16_t>(c.target_yaw + c.delta));
        const Vec e = k.vec(view + 0x10);
        // Only the horizontal radius is compared, with a small tolerance because the placed point
        // comes from rounded sines and cosines.
        EXPECT_NEAR(std::hypot(e[0] + 1280.0, e[2] - 1740.0), 300.0, 0.01);
        const Vec f = k.vec(view + 4);
        EXPECT_EQ(f[0], k.h.rdram.f32(target + 4));
        EXPECT_EQ(f[2], k.h.rdram.f32(target + 12));
    }
}

TEST(Group16_134, FixedPointHeightsFollowTheProbeFloorAndTheLift) {
    struct Case {
        float floor;
        float eye_y_before, eye_y_after;
    };
    // the eye lands at (-980, 614, 1740); the probe at (-1130, 603.5, 1865)
    const Case cases[] = {
        {none, 400.0f, 400.0f},
        {50.0f, 400.0f, 370.0f},   // max(50, 80) + 125 = 205, 30 down
        {300.0f, 400.0f, 425.0f},  // 425, within 30
        {300.0f, 300.0f, 330.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        ViewKit k;
        k.set_target(-1280.0f, 100.0f, 2240.0f); // focus yaw 0
        k.focus(9.0f, 200.0f, 9.0f);
        k.eye(-1280.0f + 300.0f, c.eye_y_before, 1740.0f); // eye yaw 0x4000
        k.floor = c.floor;
        k.points = {{-980.0f, 614.0f, 1740.0f}};
        k.fixed();
        ASSERT_EQ(k.buttons.calls().size(), 1u);
        EXPECT_EQ(k.buttons.calls()[0].a[0], view);
        ASSERT_EQ(k.lifts.calls().size(), 1u);
        const auto& l = k.lifts.calls()[0];
        EXPECT_EQ(l.a[0], l.a[3]);
        EXPECT_EQ(l.a[1], f32_to_bits(1.0f));
        EXPECT_EQ(l.a[2], f32_to_bits(200.0f));
        EXPECT_EQ(l.stack[0], f32_to_bits(0.625f));
        EXPECT_EQ(l.stack[1], f32_to_bits(200.0f));
        ASSERT_EQ(k.floor_fake.calls().size(), 1u);
        // The probe lies between the focus, now at the target's x and z, and the placed eye. By
        // the shares 0.5 and 0.75, x is -1280 + 0.5 * 300 = -1130 and z is 2240 - 0.75 * 500 =
        // 1865. Its height uses the old focus height: 200 + 0.25 * 414 + 300 = 603.5, and the
        // search starts 50 above that.
        EXPECT_EQ(k.floor_fake.calls()[0].f12, -1130.0f);
        EXPECT_EQ(k.floor_fake.calls()[0].f14, 653.5f);
        EXPECT_EQ(k.floor_fake.calls()[0].a[2], f32_to_bits(1865.0f));
        EXPECT_EQ(k.approach.calls().size(), c.floor == none ? 0u : 1u);
        EXPECT_EQ(k.vec(view + 0x10), (Vec{-980.0f, c.eye_y_after, 1740.0f}));
        // focus y toward 100 + 125 + 7.5 by 30
        ASSERT_EQ(k.approach_f.calls().size(), 1u);
        EXPECT_EQ(k.approach_f.calls()[0].a[0], view + 8);
        EXPECT_EQ(k.approach_f.calls()[0].a[1], f32_to_bits(232.5f));
        EXPECT_EQ(k.approach_f.calls()[0].a[2], f32_to_bits(30.0f));
        EXPECT_EQ(k.vec(view + 4), (Vec{-1280.0f, 230.0f, 2240.0f}));
        ASSERT_EQ(k.yaw_between.calls().size(), 1u);
        EXPECT_EQ(k.yaw_between.calls()[0].a[0], view + 4);
        EXPECT_EQ(k.yaw_between.calls()[0].a[1], view + 0x10);
    }
    // Off the grid, each sum in the written order: the probe 50 above fy + 0.25 (ey - fy) + 300 is
    // 0x439A5CCD (0x439A5CCE with the share and 300 summed first), the focus goal -103.9 + 125 +
    // 7.7 is 0x41E66666 (0x41E66664 with 125 + 7.7 first).
    ViewKit k;
    k.set_target(-1280.0f, -103.9f, 2240.0f);
    k.focus(9.0f, -273.3f, 9.0f);
    k.eye(-1280.0f + 300.0f, 400.0f, 1740.0f);
    k.lift_focus = 7.7f;
    k.points = {{-980.0f, 654.8f, 1740.0f}};
    k.fixed();
    ASSERT_EQ(k.floor_fake.calls().size(), 1u);
    // Bits are compared because the possible orders of summing differ only in the last places,
    // which a tolerance would hide.
    EXPECT_EQ(f32_to_bits(k.floor_fake.calls()[0].f14), 0x439A5CCDu);
    ASSERT_EQ(k.approach_f.calls().size(), 1u);
    EXPECT_EQ(k.approach_f.calls()[0].a[1], 0x41E66666u);
}

TEST(Group16_134, ModeSeventeenStoresTheFixedPointYaw) {
    // The second yaw has its top bit set, so the stored halfword is checked for a negative angle
    // as well.
    for (uint16_t yaw : {0x4321, 0x9ABC}) {
        ViewKit k;
        k.result_yaw = yaw;
        k.h.args({view}).call(func_802850AC, changes);
        EXPECT_EQ(k.h.rdram.half(view + 0x3A), yaw);
        ASSERT_EQ(k.buttons.calls().size(), 1u);
        EXPECT_EQ(k.yaw_between.calls()[0].a[0], view + 4);
    }
}

TEST(Group16_134, FixedPointYawIsSignExtended) {
    ViewKit k;
    // The fake passes 0x9ABC without extending it, so the upper bits 0xFFFF in v0 have to come
    // from the routine itself.
    k.result_yaw = 0x9ABC;
    EXPECT_EQ(k.fixed(), static_cast<int16_t>(0x9ABC));
    EXPECT_EQ(k.h.v0(), 0xFFFF9ABCu);
}
