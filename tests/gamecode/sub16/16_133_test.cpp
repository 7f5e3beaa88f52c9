// Follow view.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <cmath>
#include <deque>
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
constexpr uint32_t ridden = 0x80300300;
constexpr uint32_t flags = 0x8033C84A;
constexpr uint32_t flags2 = 0x8033C848;
constexpr float none = -11000.0f;

struct Measure {
    float dist;
    int16_t pitch, yaw;
};

// Turns the direction (a, b) into a 16-bit angle with 0x8000 as half a circle, so equal parts give
// 0x2000. Exactly half a circle rounds to 32768, which the cast turns into -0x8000. For a yaw, a
// is z and b is x, so +z is 0 and +x is 0x4000.
int16_t angle_of(double a, double b) {
    return static_cast<int16_t>(std::lround(std::atan2(b, a) * 32768.0 / std::numbers::pi));
}

// The view's services, each as its contract says, with the values a test chooses.
struct FollowKit {
    // The fakes capture this and some look up their own call count through it, so the kit must not
    // be copied or moved once built.
    Harness h;
    // A test usually plants one entry to fix distance, pitch and yaw at the start of the call.
    // Later measurements then follow the real points in memory, so limits at the end of the call
    // act on what was actually placed.
    std::deque<Measure> measures;    // func_8037A69C results in order; then geometry
    float ceiling = none;
    uint32_t ceiling_surface = 0;
    bool close_view = false;
    float eye_lift = 0.0f, focus_lift = 0.0f;
    uint32_t probe = 0;
    int16_t probe_yaw = 0;
    uint32_t walls = 0;
    float eye_floor = 0.0f;          // floor below the eye point
    std::deque<std::pair<float, uint32_t>> line_floors; // floors along the line
    float water = none, box = none;
    std::deque<uint32_t> surface_tests;
    // At -1 the turn behind the subject may run. Tests that need the measured yaw to stay as it is
    // set 5, which holds the turn back.
    int16_t message = -1;
    int16_t box_yaw = 0x1357;
    std::array<float, 3> first_point{}; // the eye point of step 14 as placed
    std::array<float, 3> probed{};      // the eye point the wall probe is handed
    std::array<float, 3> first_b{};     // point B of the first surface test
    float eye_y_at_height = 0.0f;       // the view's eye y when its height is moved

    Fake<fn::func_80381264> ceiling_fake{[this](uint8_t* r, velkor_context* c) {
        sw(r, gpr(c, reg::a3), ceiling_surface);
        set_f32(c, 0, ceiling);
    }};
    Fake<fn::func_8028BD98> buttons;
    // Returns its three results through pointers: distance to a2, pitch to a3 and yaw to the
    // address in the first stack slot.
    Fake<fn::func_8037A69C> measure{[this](uint8_t* r, velkor_context* c) {
        Measure m;
        if (!measures.empty()) {
            m = measures.front();
            measures.pop_front();
        } else {
            const uint32_t a = gpr(c, reg::a0), b = gpr(c, reg::a1);
            const double dx = lwc1(r, b) - lwc1(r, a), dy = lwc1(r, b + 4) - lwc1(r, a + 4),
                         dz = lwc1(r, b + 8) - lwc1(r, a + 8);
            m = {static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)), angle_of(std::hypot(dx, dz), dy),
                 angle_of(dz, dx)};
        }
        // the console faults on a word or half store off its alignment
        EXPECT_EQ(gpr(c, reg::a2) % 4, 0u);
        EXPECT_EQ(gpr(c, reg::a3) % 2, 0u);
        EXPECT_EQ(stack_arg(r, c, 0) % 2, 0u);
        swc1(r, gpr(c, reg::a2), m.dist);
        sh(r, gpr(c, reg::a3), static_cast<uint16_t>(m.pitch));
        sh(r, stack_arg(r, c, 0), static_cast<uint16_t>(m.yaw));
    }};
    // Answers 1 for the close view and 2 otherwise. Both are nonzero, so the caller has to compare
    // the value and cannot just test it for truth.
    Fake<fn::func_80288718> close_fake{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, close_view ? 1 : 2); }};
    Fake<fn::func_80288888> shake;
    // Moves the angle behind a0 toward the goal by at most the step and returns 1 while it has not
    // arrived. From 0x4000 toward 0x8000 with a step of 0x100 it stores 0x4100 and returns 1.
    Fake<fn::func_8028976C> approach_angle{[](uint8_t* r, velkor_context* c) {
        const uint32_t at = gpr(c, reg::a0);
        const int16_t value = lh(r, at), goal = static_cast<int16_t>(gpr(c, reg::a1));
        const int32_t step = std::abs(static_cast<int32_t>(static_cast<int16_t>(gpr(c, reg::a2))));
        // Cutting the difference to 16 bits picks the shorter way around the circle. A goal of
        // -0x8000 less 0x4000 is -0xC000 as an integer but 0x4000 here, so the angle rises.
        const int16_t diff = static_cast<int16_t>(goal - value);
        int16_t next = goal;
        if (diff > step) next = static_cast<int16_t>(value + step);
        if (diff < -step) next = static_cast<int16_t>(value - step);
        sh(r, at, static_cast<uint16_t>(next));
        sub16::returns_v0(c, next != goal);
    }};
    // Removes one nth of the distance to the goal, again the short way round. The division
    // truncates, so once the remainder is smaller than n the angle no longer changes; n = 0 goes
    // straight to the goal.
    Fake<fn::func_802894B4> ease_angle{[](uint8_t* r, velkor_context* c) {
        const uint32_t at = gpr(c, reg::a0);
        const int16_t goal = static_cast<int16_t>(gpr(c, reg::a1));
        const int32_t n = gpr_s(c, reg::a2);
        const int16_t d = static_cast<int16_t>(lh(r, at) - goal);
        sh(r, at, static_cast<uint16_t>(n == 0 ? goal : goal + d - d / n));
    }};
    // Moves the value by a fraction of what is left, with the fraction capped at 1 so that it
    // cannot pass the goal. 400 toward 500 at 0.05 gives 405.
    Fake<fn::func_802893F4> ease{[](uint8_t* r, velkor_context* c) {
        const float v = lwc1(r, gpr(c, reg::a0));
        swc1(r, gpr(c, reg::a0), v + std::min(bits_to_f32(gpr(c, reg::a2)), 1.0f) * (bits_to_f32(gpr(c, reg::a1)) - v));
    }};
    // Horizontal distance between two points; their y is left out on purpose, so a height
    // difference does not count.
    Fake<fn::func_8028ACCC> across{[](uint8_t* r, velkor_context* c) {
        const uint32_t a = gpr(c, reg::a0), b = gpr(c, reg::a1);
        set_f32(c, 0, std::hypot(lwc1(r, b) - lwc1(r, a), lwc1(r, b + 8) - lwc1(r, a + 8)));
    }};
    Fake<fn::func_8027FC18> lifts{[this](uint8_t* r, velkor_context* c) {
        swc1(r, gpr(c, reg::a0), eye_lift);
        swc1(r, gpr(c, reg::a3), focus_lift);
    }};
    // Copies the three words as bits, not as floats, and returns the destination.
    Fake<fn::func_80378800> copy{[](uint8_t* r, velkor_context* c) {
        for (uint32_t i = 0; i < 12; i += 4) sw(r, gpr(c, reg::a0) + i, lw(r, gpr(c, reg::a1) + i));
        sub16::returns_v0(c, gpr(c, reg::a0));
    }};
    // Notes the eye point it was handed, since the copy may be changed or reused later. A yaw is
    // written for result 3 alone; for the others the caller's variable keeps what it held.
    Fake<fn::func_8028F914> wall_probe{[this](uint8_t* r, velkor_context* c) {
        for (uint32_t i = 0; i < 3; ++i) probed[i] = lwc1(r, gpr(c, reg::a1) + 4 * i);
        if (probe == 3) sh(r, gpr(c, reg::a2), static_cast<uint16_t>(probe_yaw));
        sub16::returns_v0(c, probe);
    }};
    // The inverse of the geometric measurement: pitch raises the point, and yaw 0 points along +z.
    // With pitch 0 and yaw 0x8000 the point lies d behind the origin on z.
    Fake<fn::func_8037A788> place{[this](uint8_t* r, velkor_context* c) {
        const float d = bits_to_f32(gpr(c, reg::a2));
        const double p = static_cast<int16_t>(gpr(c, reg::a3)) * std::numbers::pi / 32768.0;
        const double y = static_cast<int16_t>(stack_arg(r, c, 0)) * std::numbers::pi / 32768.0;
        const uint32_t o = gpr(c, reg::a0), out = gpr(c, reg::a1);
        swc1(r, out, static_cast<float>(lwc1(r, o) + d * std::cos(p) * std::sin(y)));
        swc1(r, out + 4, static_cast<float>(lwc1(r, o + 4) + d * std::sin(p)));
        swc1(r, out + 8, static_cast<float>(lwc1(r, o + 8) + d * std::cos(p) * std::cos(y)));
        // The count includes the call now running, so 1 means the first. Later calls place the eye
        // again for the movement and distance limits and must not replace this point.
        if (place.calls().size() == 1) first_point = {lwc1(r, out), lwc1(r, out + 4), lwc1(r, out + 8)};
    }};
    Fake<fn::func_80288F5C> push_out{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, walls); }};
    // The first search is the one below the eye point and gets eye_floor with a surface. The
    // following ones are samples along the line to the subject: they take line_floors in order,
    // then report no floor and surface 0.
    Fake<fn::func_80381900> floor{[this](uint8_t* r, velkor_context* c) {
        float height = eye_floor;
        uint32_t surface = 0x80390000;
        if (floor.calls().size() > 1 && !line_floors.empty()) {
            std::tie(height, surface) = line_floors.front();
            line_floors.pop_front();
        } else if (floor.calls().size() > 1) {
            height = none;
            surface = 0;
        }
        sw(r, gpr(c, reg::a3), surface);
        set_f32(c, 0, height);
    }};
    std::array<float, 3> line_from{}; // the line's start at its first sample
    // A straight mix of two points, t = 0 giving the first and t = 1 the second. The start of the
    // line is kept from the first sample, because it is the eye point before the later limits move
    // it.
    Fake<fn::func_8028A834> between{[this](uint8_t* r, velkor_context* c) {
        if (between.calls().size() == 1) {
            for (uint32_t i = 0; i < 3; ++i) line_from[i] = lwc1(r, gpr(c, reg::a1) + 4 * i);
        }
        const float t = bits_to_f32(gpr(c, reg::a3));
        for (uint32_t i = 0; i < 12; i += 4) {
            const float a = lwc1(r, gpr(c, reg::a1) + i), b = lwc1(r, gpr(c, reg::a2) + i);
            swc1(r, gpr(c, reg::a0) + i, a + t * (b - a));
        }
    }};
    Fake<fn::func_80381BA0> water_fake{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, water); }};
    // Gives the planted answers in order and 1 once they run out. Point B is copied from the first
    // call, so a later question about the ceiling does not overwrite it.
    Fake<fn::func_8028A6BC> surface_test{[this](uint8_t* r, velkor_context* c) {
        if (surface_test.calls().size() == 1) {
            for (uint32_t i = 0; i < 3; ++i) first_b[i] = lwc1(r, gpr(c, reg::a1) + 4 * i);
        }
        uint32_t v = 1;
        if (!surface_tests.empty()) {
            v = surface_tests.front();
            surface_tests.pop_front();
        }
        sub16::returns_v0(c, v);
    }};
    Fake<fn::func_80381D3C> box_fake{[this](uint8_t*, velkor_context* c) { set_f32(c, 0, box); }};
    // Sets the eye's y to the target at once, without easing, so the steps after it work with a
    // height a test can compute. The y found on entry is kept first, which shows what earlier
    // steps had done to it.
    Fake<fn::func_8028C8F0> eye_height{[this](uint8_t* r, velkor_context* c) {
        eye_y_at_height = lwc1(r, gpr(c, reg::a0) + 0x14);
        swc1(r, gpr(c, reg::a0) + 0x14, bits_to_f32(gpr(c, reg::a1)));
    }};
    Fake<fn::func_802D8C6C> pending_message{[this](uint8_t*, velkor_context* c) {
        sub16::returns_v0(c, static_cast<uint32_t>(static_cast<int32_t>(message)));
    }};
    Fake<fn::func_80289F88> keep_in_box{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, box_yaw); }};

    FollowKit() {
        // Needed before any call that moves the eye along a yaw, because that step reads sines and
        // cosines from a table in RDRAM.
        sub16::plant_sine_table(h);
        h.rdram.write_words(0x8032DF60, {target});
        h.rdram.write_words(0x8032D5E4, {controller});
        // the subject at the origin facing +z (behind = 0x8000), the eye 1000 behind it
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(target + 4 + 4 * i, 0.0f);
        h.rdram.write_words(target + 0x10, {0x00000000});
        eye(0.0f, 0.0f, -1000.0f);
        previous_eye(0.0f, 0.0f, -1000.0f);
        h.rdram.write_f32(0x8032DF4C, 600.0f);
        // Far below the other heights and with no surface beside it, so the subject's own floor
        // takes no part unless a test raises it.
        h.rdram.write_f32(0x8033C5EC, -5000.0f); // the subject's floor height
        h.rdram.write_words(0x8033C5E8, {0});
        // the "none" values of the image
        for (uint32_t at : {0x803371D8u, 0x803371E4u, 0x803371F0u, 0x803371F4u}) h.rdram.write_f32(at, none);
        h.rdram.write_f32(0x803371D0, 0.25f);
        h.rdram.write_f32(0x803371D4, 0.25f);
        h.rdram.write_f32(0x803371C4, 700.0f);
        h.rdram.write_f32(0x803371C8, 1.5f);
        h.rdram.write_f32(0x803371CC, 0.8f);
        h.rdram.write_f32(0x803371DC, 300.0f);
        h.rdram.write_f32(0x803371E0, 250.0f);
        // The ceilings for flying and riding subjects, high by default so that they do not cap the
        // eye. The test for those subjects lowers them to 300 and 200.
        h.rdram.write_f32(0x803371E8, 9000.0f);
        h.rdram.write_f32(0x803371EC, 8000.0f);
        h.rdram.write_f32(0x803371F8, 1000.0f);
        h.rdram.write_f32(0x803371FC, -1000.0f);
        h.rdram.write({view}, {1});
    }
    // Eye point of the view, at +0x10. The planted first measurement does not depend on it, but
    // the steps that move the eye or measure again do.
    void eye(float x, float y, float z) {
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(view + 0x10 + 4 * i, i == 0 ? x : i == 1 ? y : z);
    }
    // The eye as the last frame left it. The ceiling search starts here, and the limit of 50 on
    // the eye's movement is measured from it, so a test that wants no limit keeps it close to the
    // placed point.
    void previous_eye(float x, float y, float z) {
        h.rdram.write_f32(0x8033C6BC, x);
        h.rdram.write_f32(0x8033C6C0, y);
        h.rdram.write_f32(0x8033C6C4, z);
    }
    void code(uint32_t value) { h.rdram.write_words(target, {value}); }
    void set16(uint32_t at, uint16_t value) { h.rdram.write({at}, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}); }
    // Allows writes to the first 0x20 bytes of the view, to the view's globals from 0x8033C5B0 up
    // to 0x8033C8AF and to one halfword at 0x8032DF34. The base distance at 0x8032DF4C is not
    // among them, so the call has to work on a copy of it.
    int16_t call() {
        h.args({view}).sets({reg::v0}).call(func_80283AF8, {{view, 0x20}, {0x8033C5B0, 0x300}, {0x8032DF34, 2}});
        return static_cast<int16_t>(h.v0());
    }
    // The eye point's distance, pitch and yaw from the subject (step 14).
    std::array<uint32_t, 3> placed() {
        EXPECT_GE(place.calls().size(), 1u);
        // Takes the first placement on purpose. A second or third one belongs to the limits that
        // follow, with another origin or distance.
        const auto& c = place.calls().front();
        EXPECT_EQ(c.a[0], target + 4);
        return {c.a[2], c.a[3] & 0xFFFF, c.stack[0] & 0xFFFF};
    }
    float placed_distance() { return bits_to_f32(placed()[0]); }
    uint16_t placed_yaw() { return static_cast<uint16_t>(placed()[2]); }
};

} // namespace

TEST(Group16_133, DistanceEasesTowardTheWantedDistance) {
    struct Case {
        float pending, dist, base;
        uint16_t flags2_bits;
        bool close;
        uint32_t code;
        float placed, pending_after;
    };
    // With nothing pending, a distance above the wanted one falls by 50 but not below it: 1000
    // gives 950 and 620 gives 600. A pending amount instead moves the distance 30 toward the
    // wanted one and shrinks by 30: 90 at 500 gives 530 and 60, 50 at 1000 gives 970 and 20. The
    // wanted distance grows with the state: 1320 stops at 1300 in the close view, and 920 stops at
    // 900 when flying.
    const Case cases[] = {
        {0, 1000, 600, 0, false, 0, 950, 0},    {0, 620, 600, 0, false, 0, 600, 0},
        {0, 500, 600, 0, false, 0, 500, 0},     {90, 500, 600, 0, false, 0, 530, 60},
        {20, 590, 600, 0, false, 0, 600, 0},    {50, 1000, 600, 0, false, 0, 970, 20},
        {50, 1005, 1000, 0, false, 0, 1000, 20}, {0, 1200, 600, 2, false, 0, 1150, 0},
        {0, 1000, 600, 2, false, 0, 1000, 0},   {0, 1400, 600, 2, true, 0, 1350, 0},
        {0, 1320, 600, 2, true, 0, 1300, 0},     {0, 920, 600, 0, false, 0x00200000, 900, 0},
        {0, 1000, 600, 0, false, 0x4A8, 950, 0},  {0, 920, 600, 0, false, 0x14A8, 870, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pending << " " << c.dist << " " << c.flags2_bits << " " << c.code);
        FollowKit k;
        k.probe = 1; // no creep toward want - 100
        k.close_view = c.close;
        k.code(c.code);
        k.h.rdram.write_f32(0x8032DF4C, c.base);
        k.h.rdram.write_f32(0x8033C764, c.pending);
        k.set16(flags2, c.flags2_bits);
        k.measures = {{c.dist, 0, 0}};
        k.call();
        EXPECT_EQ(k.placed_distance(), c.placed);
        EXPECT_EQ(k.h.rdram.f32(0x8033C764), c.pending_after);
        // The close view is asked about once when bit 2 of flags2 is set and not at all when
        // flags2 is 0.
        ASSERT_EQ(k.close_fake.calls().size(), c.flags2_bits != 0 ? 1u : 0u);
        if (c.flags2_bits != 0) {
            EXPECT_EQ(k.close_fake.calls()[0].a[0], 0u); // a query
        }
        // 0x4A8 is compared as a whole code, so 0x14A8 counts as an ordinary subject: its 920
        // falls by the full 50 to 870 instead of stopping at 900.
        const bool flying = (c.code & 0x00200000) != 0 || c.code == 0x4A8;
        ASSERT_EQ(k.shake.calls().size(), flying ? 1u : 0u);
        if (flying) {
            EXPECT_EQ(k.shake.calls()[0].a[0], 3u);
        }
    }
}

TEST(Group16_133, DistanceCreepsTowardWantLess100OnlyWhileClear) {
    for (uint32_t probe : {0u, 1u}) {
        for (bool blocked : {false, true}) {
            FollowKit k;
            k.probe = probe;
            k.set16(flags, blocked ? 0x0200 : 0);
            k.measures = {{400.0f, 0, 0}};
            k.call();
            // Both conditions are needed. A clear probe with the blocked bit 0x0200 still set from
            // before must not creep, nor may a probe of 1 with the bit clear.
            const bool creeps = probe == 0 && !blocked;
            ASSERT_EQ(k.ease.calls().size(), creeps ? 1u : 0u);
            // The expectation repeats the fake's own float arithmetic, so the comparison can be
            // exact: 400 + 0.05 * 100 = 405.
            EXPECT_EQ(k.placed_distance(), creeps ? 400.0f + 0.05f * (500.0f - 400.0f) : 400.0f);
            if (creeps) {
                EXPECT_EQ(k.ease.calls()[0].a[1], f32_to_bits(500.0f));
                EXPECT_EQ(k.ease.calls()[0].a[2], f32_to_bits(0.05f));
            }
        }
    }
}

TEST(Group16_133, TurnBehindTheSubjectAtTheSpeedOfTheMoment) {
    struct Case {
        uint8_t mode;
        float stick_x, stick_y;
        int16_t pending;
        uint32_t probe;
        int16_t message;
        uint16_t yaw_after;   // placed yaw; the view starts at yaw 0x4000, behind is 0x8000
        int16_t pending_after;
        uint16_t view_yaw;    // the yaw before the turn behind
    };
    // The view stands a quarter turn from behind and turns by 0x100 in mode 1 or 0xC0 in mode 16.
    // Either stick axis off zero cuts that to 0x20, and a probe of 1 or 2 doubles it to 0x200 or
    // 0x180. A message other than -1 stops it. A pending turn takes its place: yaw moves 0x200
    // against the sign of the pending value, which shrinks by 0x100. The last row shows that a
    // remainder of 0x80 still gives a full 0x200.
    const Case cases[] = {
        {1, 0, 0, 0, 0, -1, 0x4100, 0, 0x4000},        {16, 0, 0, 0, 0, -1, 0x40C0, 0, 0x4000},
        {1, 0.5f, 0, 0, 0, -1, 0x4020, 0, 0x4000},     {1, 0, -3, 0, 0, -1, 0x4020, 0, 0x4000},
        {1, 0, 0, 0, 1, -1, 0x4200, 0, 0x4000},        {16, 0, 0, 0, 2, -1, 0x4180, 0, 0x4000},
        {1, 0, 0, 0, 0, 5, 0x4000, 0, 0x4000},         {1, 0, 0, -0x1000, 0, -1, 0x4200, -0xF00, 0x4200},
        {1, 0, 0, 0x1000, 0, -1, 0x3E00, 0xF00, 0x3E00}, {1, 0, 0, 0x80, 0, -1, 0x3E00, 0, 0x3E00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << c.stick_x << " " << c.pending << " " << c.probe);
        FollowKit k;
        k.h.rdram.write({view}, {c.mode});
        k.h.rdram.write_f32(controller + 4, c.stick_x);
        k.h.rdram.write_f32(controller + 8, c.stick_y);
        k.set16(0x8033C768, static_cast<uint16_t>(c.pending));
        k.probe = c.probe;
        k.message = c.message;
        k.measures = {{1000.0f, 0, 0x4000}};
        k.call();
        EXPECT_EQ(k.placed_yaw(), c.yaw_after);
        EXPECT_EQ(static_cast<int16_t>(k.h.rdram.half(0x8033C768)), c.pending_after);
        // The yaw is stored in the view after a pending turn but before the turn behind, so the
        // two columns differ just where the turn behind ran.
        EXPECT_EQ(k.h.rdram.half(view + 2), c.view_yaw);
        EXPECT_EQ(k.h.rdram.half(0x8032DF34), 0x400u);
    }
}

TEST(Group16_133, TheEyePointTakesTheMeasuredPitchAndYaw) {
    for (uint32_t walls : {0u, 2u}) {
        SCOPED_TRACE(walls);
        FollowKit k;
        k.message = 5; // no turn behind
        k.probe = 1;
        k.walls = walls;
        // Together with the fixed 125 this puts the eye point 129 above the placed one, a sum that
        // shows the lift was counted.
        k.eye_lift = 4.0f;
        k.measures = {{1000.0f, 0x0A37, 0x1C52}};
        k.call();
        const auto placed = k.placed();
        EXPECT_EQ(placed[1], 0x0A37u);
        EXPECT_EQ(placed[2], 0x1C52u);
        // walls pushed the eye point out: the view counts as blocked
        ASSERT_EQ(k.push_out.calls().size(), 1u);
        EXPECT_EQ(k.push_out.calls()[0].a[1], f32_to_bits(10.0f));
        EXPECT_EQ(k.push_out.calls()[0].a[2], f32_to_bits(80.0f));
        EXPECT_EQ(k.h.rdram.half(flags) & 0x0200, walls != 0 ? 0x0200u : 0u);
        // the floor, water and box heights are taken at the eye point, 129 above the placed one
        const auto& p = k.first_point;
        ASSERT_GE(k.floor.calls().size(), 1u);
        EXPECT_EQ(k.floor.calls()[0].f12, p[0]);
        // The floor is searched from 50 above the eye point, so a floor slightly higher than the
        // eye is still found.
        EXPECT_EQ(k.floor.calls()[0].f14, p[1] + 129.0f + 50.0f);
        EXPECT_EQ(k.floor.calls()[0].a[2], f32_to_bits(p[2]));
        ASSERT_EQ(k.water_fake.calls().size(), 1u);
        EXPECT_EQ(k.water_fake.calls()[0].f12, p[0]);
        EXPECT_EQ(k.water_fake.calls()[0].f14, p[2]);
        ASSERT_EQ(k.box_fake.calls().size(), 1u);
        EXPECT_EQ(k.box_fake.calls()[0].f12, p[0]);
        EXPECT_EQ(k.box_fake.calls()[0].f14, p[2]);
    }
}

TEST(Group16_133, PullingTheStickBackKeepsTheViewYaw) {
    // The limit itself counts as pulled back: -16 keeps the yaw, -15.99 already takes the measured
    // one.
    for (float y : {-16.0f, -15.99f}) {
        FollowKit k;
        k.h.rdram.write_f32(controller + 8, y);
        // One big-endian word fills two fields: 0x01 is the mode byte at +0 and 0x7777 the yaw at
        // +2.
        k.h.rdram.write_words(view, {0x01007777});
        k.measures = {{1000.0f, 0, 0x4000}};
        k.call();
        EXPECT_EQ(k.h.rdram.half(view + 2), y <= -16.0f ? 0x7777u : 0x4000u) << y;
    }
}

TEST(Group16_133, ABlockedViewTurnsATenthTowardTheProbesYaw) {
    struct Case {
        int16_t yaw, probe_yaw;
        uint16_t turned;
        int16_t side;
    };
    // 0x3000 a tenth toward 0x1000: 0x1000 + 0x2000 - 0x333, side 0x333 / 256 = 3; 0x1000 toward
    // 0x3000: 0x3000 - 0x2000 + 0x333, side -0x333 / 256 truncates to -3
    for (const Case& c : {Case{0x3000, 0x1000, 0x2CCD, 3}, Case{0x1000, 0x3000, 0x1333, -3}}) {
        SCOPED_TRACE(c.yaw);
        FollowKit k;
        k.probe = 3;
        k.probe_yaw = c.probe_yaw;
        k.measures = {{1000.0f, 0, c.yaw}};
        k.call();
        EXPECT_EQ(k.placed_yaw(), c.turned);
        // The probe's yaw and the side are stored for later frames; the test after this one plants
        // the side and the blocked bit to see how they steer the turn.
        EXPECT_EQ(k.h.rdram.half(0x8033C61C), static_cast<uint16_t>(c.probe_yaw));
        EXPECT_EQ(static_cast<int16_t>(k.h.rdram.half(0x8033C61E)), c.side);
        EXPECT_EQ(k.h.rdram.half(flags) & 0x0200, 0x0200u);
        // The turn toward the probe's yaw replaces the turn behind the subject in this frame.
        // Running both would pull the yaw two ways.
        EXPECT_TRUE(k.approach_angle.calls().empty());
        ASSERT_EQ(k.wall_probe.calls().size(), 1u);
        EXPECT_EQ(k.wall_probe.calls()[0].a[0], view);
        EXPECT_EQ(k.wall_probe.calls()[0].a[3], 0x600u);
    }
}

TEST(Group16_133, AfterABlockTheTurnWaitsForTheSideOrTheSubjectsMovement) {
    struct Case {
        int16_t side;
        int16_t yaw; // behind = 0 (the subject faces 0x8000)
        float forward;
        bool turns;
    };
    // The turn behind resumes when s has the sign of the stored side. For yaw 0x4000 the quotient
    // is -64, so s is +1: a side of 5 turns and a side of -5 waits. A side of 0 matches neither
    // sign.
    const Case cases[] = {
        {5, 0x4000, 0, true},   // (0 - 0x4000) / 256 < 0: s = +1
        {5, -0x4000, 0, false}, // s = -1
        {-5, -0x4000, 0, true}, {-5, 0x4000, 0, false}, {0, 0x4000, 0, false},
        {5, 0x0100, 0, true},   // -256 / 256 = -1
        {5, 0x00FF, 0, false},  // -255 / 256 truncates to 0: s = -1
        {5, 0x4000, 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.side << " " << c.yaw << " " << c.forward);
        FollowKit k;
        k.set16(flags, 0x0200);
        k.set16(0x8033C61E, static_cast<uint16_t>(c.side));
        // The subject's yaw is the halfword at +0x12, so the word 0x8000 sets it to half a circle
        // and clears the halfword before it. Behind is then 0x8000 + 0x8000, which wraps to 0.
        k.h.rdram.write_words(target + 0x10, {0x8000});
        k.h.rdram.write_f32(0x8033B1C4, c.forward);
        k.measures = {{1000.0f, 0, c.yaw}};
        k.call();
        EXPECT_EQ(k.approach_angle.calls().size(), c.turns ? 1u : 0u);
        // Forward movement clears the blocked bit, yet the turn behind does not run in that same
        // call. Without movement the bit stays set even when the turn is allowed.
        EXPECT_EQ(k.h.rdram.half(flags) & 0x0200, c.forward != 0.0f ? 0u : 0x0200u);
    }
}

TEST(Group16_133, APendingSnapPutsTheEyeBehindAt800) {
    struct Case {
        int16_t target_yaw, yaw;
        bool snaps;
    };
    // d = subject yaw - view yaw as plain integers; |d / 2| < 0x1800 snaps
    for (const Case& c : {Case{0, 0x2FFE, true}, Case{0, 0x3000, false}, Case{0x7000, -0x7000, false},
                          Case{0x1000, 0x3FFF, true}, Case{0x1000, 0x4000, false}, Case{-0x2000, 0x0FFF, true}}) {
        SCOPED_TRACE(c.yaw);
        FollowKit k;
        k.probe = 1;
        k.message = 5; // no turn behind
        k.eye(0.0f, 0.0f, -200.0f); // nearer than 250: the pending bit is kept unless it snaps
        k.set16(flags, 0x8000);
        k.set16(0x8033C620, 0x1234);
        // Narrowing to 16 bits first keeps a negative yaw such as -0x2000 from filling the
        // halfword at +0x10 with ones.
        k.h.rdram.write_words(target + 0x10, {static_cast<uint16_t>(c.target_yaw)});
        // Above both expected distances, so the ease toward the wanted distance changes neither
        // the 800 nor the 1000.
        k.h.rdram.write_f32(0x8032DF4C, 1200.0f);
        k.measures = {{1000.0f, 0, c.yaw}};
        k.call();
        EXPECT_EQ(k.placed_distance(), c.snaps ? 800.0f : 1000.0f);
        // After a snap the yaw is the halfword at 0x8033C620 plus half a circle, 0x1234 + 0x8000,
        // and does not depend on the measured yaw.
        EXPECT_EQ(k.placed_yaw(), c.snaps ? 0x9234u : static_cast<uint16_t>(c.yaw));
        // A snap clears the pending bit 0x8000 and sets bit 2; without one the pending bit is left
        // for a later frame.
        EXPECT_EQ(k.h.rdram.half(flags) & 0x8002, c.snaps ? 0x0002u : 0x8000u);
    }
}

TEST(Group16_133, ASnapStillPendingIsDroppedOnceTheSubjectIsFar) {
    FollowKit k;
    k.probe = 1;
    k.set16(flags, 0x8000);
    // Exactly 250 already counts as far. The measured yaw of 0x4000 keeps the snap itself out:
    // half the difference is 0x2000, above the 0x1800 limit.
    k.eye(0.0f, 0.0f, -250.0f);
    k.measures = {{250.0f, 0, 0x4000}};
    k.call();
    EXPECT_EQ(k.h.rdram.half(flags) & 0x8000, 0u);
    EXPECT_EQ(k.placed_distance(), 250.0f);
}

TEST(Group16_133, AnEyeTooCloseIsPushedOutAlongTheYaw) {
    struct Case {
        int16_t pending;
        uint32_t probe;
        float forward;
        uint32_t turn; // the step of the one turn call, 0 for none
    };
    // close and probed: no turn behind at all (a pending turn only counts itself down); close
    // and clear, moving or not: the turn behind at 0x1000
    for (const Case& c : {Case{0, 1, 0, 0}, Case{0x200, 1, 0, 0x100}, Case{0, 0, 2.0f, 0x1000}}) {
        SCOPED_TRACE(::testing::Message() << c.pending << " " << c.probe << " " << c.forward);
        FollowKit k;
        k.eye(0.0f, 0.0f, -100.0f);
        k.set16(0x8033C768, static_cast<uint16_t>(c.pending));
        k.h.rdram.write_f32(0x8033B1C4, c.forward);
        k.probe = c.probe;
        // The first entry reports the eye 100 away, too close. The second is used when the eye is
        // measured again after the push, and its distance of 250 and yaw of 0x8000 differ from the
        // first so that a test can see which one counted.
        k.measures = {{100.0f, 0, 0x6000}, {250.0f, 16, -0x8000}};
        k.call();
        // With a pending turn the push still happens, but the first measurement stays in force:
        // the eye is placed at 100 and the halfword at 0x8032DF34 reads 0x400 instead of 0.
        const bool measured_again = c.pending == 0;
        EXPECT_EQ(k.h.rdram.half(0x8032DF34), measured_again ? 0u : 0x400u);
        // step 7 pushed the eye 150 along the yaw (0x6000, less a pending turn's 0x200) before the
        // wall probe copied it
        EXPECT_EQ(k.copy.calls()[0].a[1], view + 0x10);
        const uint32_t yaw = c.pending > 0 ? 0x5E00 : 0x6000;
        // The table has 4096 steps to the circle, so the yaw loses its low four bits: 0x6000
        // becomes entry 0x600. The cosine starts 0x1000 bytes later, which is 1024 floats or a
        // quarter turn.
        const float s = k.h.rdram.f32(0x80386000 + 4 * (yaw >> 4)), co = k.h.rdram.f32(0x80387000 + 4 * (yaw >> 4));
        EXPECT_EQ(k.probed, (std::array<float, 3>{0.0f + s * 150.0f, 0.0f, -100.0f + co * 150.0f}));
        // a clear line creeps 5 % toward want - 100 = 500
        EXPECT_EQ(k.placed_distance(), measured_again ? (c.probe == 0 ? 262.5f : 250.0f) : 100.0f);
        ASSERT_EQ(k.approach_angle.calls().size(), c.turn != 0 ? 1u : 0u);
        if (c.pending != 0) {
            EXPECT_EQ(k.approach_angle.calls()[0].a[0], 0x8033C768u);
        } else if (c.turn != 0) {
            // The goal is passed as a sign-extended 32-bit value, so 0x8000 arrives as 0xFFFF8000.
            EXPECT_EQ(k.approach_angle.calls()[0].a[1], 0xFFFF8000u); // behind
            EXPECT_EQ(k.approach_angle.calls()[0].a[2], c.turn);
        }
    }
}

TEST(Group16_133, TheFocusAndEyeHeightFollowTheFloorsAndLifts) {
    FollowKit k;
    k.h.rdram.write_f32(target + 8, 40.0f); // subject y
    k.focus_lift = 7.0f;
    k.eye_lift = 3.0f;
    k.eye_floor = 100.0f;
    k.probe = 1;
    k.measures = {{1000.0f, 0, 0}};
    // Differs from the current eye in x and y, so the checks on the ceiling search can tell which
    // of the two points was used.
    k.previous_eye(3.0f, 5.0f, -1000.0f);
    k.call();
    ASSERT_EQ(k.ceiling_fake.calls().size(), 1u); // the ceiling above the previous eye
    EXPECT_EQ(k.ceiling_fake.calls()[0].f12, 3.0f);
    EXPECT_EQ(k.ceiling_fake.calls()[0].f14, 5.0f);
    EXPECT_EQ(k.ceiling_fake.calls()[0].a[2], f32_to_bits(-1000.0f));
    ASSERT_EQ(k.buttons.calls().size(), 1u);
    EXPECT_EQ(k.buttons.calls()[0].a[0], view);
    ASSERT_GE(k.measure.calls().size(), 1u); // from the subject to the eye
    EXPECT_EQ(k.measure.calls()[0].a[0], target + 4);
    EXPECT_EQ(k.measure.calls()[0].a[1], view + 0x10);
    ASSERT_EQ(k.lifts.calls().size(), 1u);
    const auto& lifts = k.lifts.calls()[0];
    EXPECT_EQ(lifts.a[1], f32_to_bits(1.0f));
    EXPECT_EQ(lifts.a[2], f32_to_bits(200.0f));
    EXPECT_NE(lifts.a[0], lifts.a[3]);
    EXPECT_EQ(lifts.stack[0], f32_to_bits(0.8f));
    EXPECT_EQ(lifts.stack[1], f32_to_bits(200.0f));
    EXPECT_EQ(k.h.rdram.f32(view + 4), 0.0f);
    // The focus is the subject's height plus 125 plus the focus lift, 172 here; the eye lift of 3
    // has no part in it.
    EXPECT_EQ(k.h.rdram.f32(view + 8), 40.0f + 125.0f + 7.0f);
    ASSERT_EQ(k.eye_height.calls().size(), 1u);
    // The height asked for is the floor under the eye plus 125, not the height of the placed
    // point.
    EXPECT_EQ(bits_to_f32(k.eye_height.calls()[0].a[1]), 225.0f);
    EXPECT_EQ(k.eye_height.calls()[0].a[2], f32_to_bits(20.0f));
    // the floor below is searched 50 above the eye point, which is 3 + 125 above the placed point
    ASSERT_GE(k.floor.calls().size(), 1u);
    EXPECT_FLOAT_EQ(k.floor.calls()[0].f14, 40.0f + 3.0f + 125.0f + 50.0f);
    // the line from the eye point to the subject is sampled at 0.25, 0.5 and 0.75
    ASSERT_EQ(k.between.calls().size(), 3u);
    EXPECT_EQ(k.between.calls()[2].a[3], f32_to_bits(0.75f));
    EXPECT_EQ(k.between.calls()[0].a[2], target + 4);
    EXPECT_EQ(k.line_from, (std::array<float, 3>{k.first_point[0], k.first_point[1] + 128.0f, k.first_point[2]}));
    // The focus y + 125 + lift left to right: -103.9 + 125 + 7.7 is 0x41E66666 (125 + 7.7 first gives
    // 0x41E66664). The eye point y + (lift + 125), then 50 above for the floor below: -158.7 and 1.9
    // give 0x4191999C ((y + lift) + 125 gives 0x41919998 and (y + 125) + lift 0x4191999B).
    struct Order {
        float y, focus_lift, eye_lift;
        uint32_t focus_y, floor_y;
    };
    // Float addition is not associative, so these values are picked to round differently for each
    // grouping. Comparing the raw words pins down the order of the sums to the last bit.
    for (const Order& o : {Order{-103.9f, 7.7f, 0.0f, 0x41E66666, 0x428E3333}, Order{-158.7f, 0.0f, 1.9f, 0xC206CCCC, 0x4191999C}}) {
        SCOPED_TRACE(o.y);
        FollowKit off;
        off.h.rdram.write_f32(target + 8, o.y);
        off.focus_lift = o.focus_lift;
        off.eye_lift = o.eye_lift;
        off.probe = 1;
        off.measures = {{1000.0f, 0, 0}};
        off.call();
        EXPECT_EQ(off.h.rdram.word(view + 8), o.focus_y);
        ASSERT_GE(off.floor.calls().size(), 1u);
        EXPECT_EQ(f32_to_bits(off.floor.calls()[0].f14), o.floor_y);
    }
}

TEST(Group16_133, AHigherFloorOnTheLineLiftsTheEyeWhenTheFocusCannotSeeOverIt) {
    struct Case {
        float line_floor;
        uint32_t surface_test;
        float ceiling;
        float eye_target;
        uint32_t surface = 0x80391000;
        float subject_floor = -5000.0f;
        bool asked = true;
        float then = none; // a second sample of the line, with a surface
    };
    // The line's floor counts when it has a surface, is at least as high as the eye's own floor
    // and is above the subject's. It then lifts the eye if the surface hides the focus and the
    // floor lies below the ceiling: 300 + 125 = 425. In the row without a surface the 300 is
    // passed over and the next sample decides, 250 + 125 = 375.
    const Case cases[] = {
        {300, 0, 9000, 425},  // hidden: the eye goes to the line's floor + 125
        {300, 1, 9000, 225},  // seen over it: stays at its own floor
        {300, 0, 200, 225},   // the line's floor is above the ceiling
        {300, 0, 425, 225},   // ... or at it
        {50, 0, 9000, 225, 0x80391000, -5000, false}, // lower than the eye's own floor
        {100, 0, 9000, 225},  // level with it: still asked
        {300, 0, 9000, 375, 0, -5000, true, 250},      // no surface there: not the highest
        {175, 0, 9000, 225, 0x80391000, 175, false},  // only as high as the subject's floor (no surface)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line_floor << " " << c.ceiling << " " << c.surface);
        FollowKit k;
        k.probe = 1;
        k.eye_floor = 100.0f;
        k.ceiling = c.ceiling;
        k.h.rdram.write_f32(0x8033C5EC, c.subject_floor);
        k.line_floors = {{c.line_floor, c.surface}};
        if (c.then != none) k.line_floors.push_back({c.then, 0x80391000});
        // Answers the question about the line's floor. Where the ceiling step asks as well, the
        // fake's default of 1 answers it.
        k.surface_tests = {c.surface_test};
        k.call();
        ASSERT_EQ(k.eye_height.calls().size(), 1u);
        EXPECT_EQ(bits_to_f32(k.eye_height.calls()[0].a[1]), c.eye_target);
        const bool asked = c.asked;
        // In the row with a ceiling of 200 the eye's 225 stands above 200 - 150 = 50, so the
        // ceiling step adds a second question to the count.
        const bool under_ceiling = c.eye_target > c.ceiling - 150.0f; // step 28 asks too
        ASSERT_EQ(k.surface_test.calls().size(), (asked ? 1u : 0u) + (under_ceiling ? 1u : 0u));
        if (asked) {
            // from the focus to the eye point at its floor, 125 lower
            EXPECT_EQ(k.first_b, (std::array<float, 3>{k.first_point[0], 100.0f, k.first_point[2]}));
            EXPECT_EQ(k.surface_test.calls()[0].a[0], view + 4);
            EXPECT_EQ(k.surface_test.calls()[0].a[2], 0x80391000u);
            EXPECT_EQ(k.surface_test.calls()[0].a[3], 0u);
            EXPECT_EQ(k.surface_test.calls()[0].stack[0], 0xFFFFFFFFu);
        }
    }
}

TEST(Group16_133, WaterAboveTheFloorsRaisesTheEyeUnlessTheSwimmingBitHoldsIt) {
    struct Case {
        float water;
        uint32_t code;
        uint16_t bit_before, bit_after;
        float eye_target;
    };
    // The gap is water + 125 less the subject's floor + 125, which is -4875 here. Bit 0x20 is set
    // when the gap passes 800 and let go below 400, so a gap between the two keeps whatever state
    // it had and the eye does not jump back and forth. While the bit is held, the water does not
    // raise the eye.
    const Case cases[] = {
        {500, 0, 0, 0, 625},              // water + 125 over the floor's 225
        {2000, 0x4000, 0, 0x20, 225},     // 2125 - (-4875) > 800 while swimming: held
        {-4199, 0x4000, 0, 0x20, 225},    // gap 801
        {-4200, 0x4000, 0, 0, 225},       // gap 800 is not above 800
        {2000, 0x4000, 0x20, 0x20, 225},  // still 400 or more
        {-4600, 0x4000, 0x20, 0x20, 225}, // gap 400
        {-4601, 0x4000, 0x20, 0, 225},    // gap 399: let go, water below the floor
        {500, 0, 0x20, 0, 625},           // not swimming: let go
        {none, 0x4000, 0x20, 0, 225},     // no water: let go
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.water);
        FollowKit k;
        k.probe = 1;
        k.eye_floor = 100.0f;
        k.water = c.water;
        k.code(c.code);
        // The extra 0x4000 is a bystander: it has to survive the change of bit 0x20, so the flags
        // cannot simply be overwritten.
        k.set16(flags2, c.bit_before | 0x4000);
        k.call();
        EXPECT_EQ(k.h.rdram.half(flags2), c.bit_after | 0x4000u);
        ASSERT_EQ(k.eye_height.calls().size(), 1u);
        EXPECT_EQ(bits_to_f32(k.eye_height.calls()[0].a[1]), c.eye_target);
    }
}

TEST(Group16_133, ExtraLiftOfTheZoomedAndCloseViews) {
    struct Case {
        uint8_t mode;
        uint16_t flags2_bits;
        bool close;
        int32_t area;
        int16_t stage;
        float lift;
    };
    // Mode 16 lifts by 100, or by 300 with bit 2 of flags2. Mode 1 gets 250, and just when the
    // close view and the bit come together. Area 0x82 halves the lift, 300 to 150 and 250 to 125,
    // and stage 6 halves the close one too. The last row has no bit and so no lift.
    const Case cases[] = {
        {16, 0, false, 0x11, 1, 100}, {16, 2, false, 0x11, 1, 300}, {16, 2, false, 0x82, 1, 150},
        {1, 2, false, 0x11, 1, 0},    {1, 2, true, 0x11, 1, 250},   {16, 2, true, 0x82, 1, 125},
        {1, 2, true, 0x11, 6, 125},   {1, 0, true, 0x11, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << c.flags2_bits << " " << c.close << " " << c.area);
        FollowKit k;
        k.probe = 1;
        k.eye_floor = 100.0f;
        k.h.rdram.write({view}, {c.mode});
        k.set16(flags2, c.flags2_bits);
        // The close view shows up in two places, this halfword and the answer of func_80288718.
        // Both are set so that they agree.
        k.set16(0x8033C684, c.close ? 1 : 0);
        k.close_view = c.close;
        k.h.rdram.write_words(0x8032DF38, {static_cast<uint32_t>(c.area)});
        k.set16(0x8032DDF8, static_cast<uint16_t>(c.stage));
        k.call();
        ASSERT_EQ(k.eye_height.calls().size(), 1u);
        // In the close view the eye's base height drops by 35 and the focus by 25. The row with
        // flags2 at 0 still drops, so this does not depend on the bit that allows the lift.
        const float floor = c.close ? 225.0f - 35.0f : 225.0f;
        EXPECT_EQ(bits_to_f32(k.eye_height.calls()[0].a[1]), floor + c.lift);
        if (c.close) {
            EXPECT_EQ(k.h.rdram.f32(view + 8), 125.0f - 25.0f);
        }
    }
}

TEST(Group16_133, FlyingAndRidingSubjectsSetTheirOwnHeightAndCeiling) {
    struct Case {
        uint32_t code;
        uint8_t mode;
        float ridden_y;
        float eye_target;
        float eye_y; // under their own ceiling less 150: 300 flying, 200 riding
    };
    // A flying subject puts the eye 400 above its own 40; for 0x4A8 the base is 300 above, and
    // mode 16 adds its 100. A ridden height of 90 gives 90 + 125 = 215. At -200 the same sum would
    // be -75, but -60 is expected, which is 100 below the subject.
    const Case cases[] = {
        {0x00200000, 1, 0, 440, 150}, {0x4A8, 16, 0, 340 + 100, 150}, {0x00100000, 1, 90, 215, 50},
        {0x00100000, 1, -200, -60, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FollowKit k;
        k.probe = 1;
        k.h.rdram.write_f32(0x803371E8, 300.0f);
        k.h.rdram.write_f32(0x803371EC, 200.0f);
        k.h.rdram.write_f32(0x8032DF4C, 1200.0f); // the eye stays within the wanted distance
        k.code(c.code);
        k.h.rdram.write({view}, {c.mode});
        k.h.rdram.write_f32(target + 8, 40.0f);
        k.h.rdram.write_words(0x8033B1F0, {ridden});
        k.h.rdram.write_f32(ridden + 0xA4, c.ridden_y);
        k.call();
        ASSERT_EQ(k.eye_height.calls().size(), 1u);
        EXPECT_EQ(bits_to_f32(k.eye_height.calls()[0].a[1]), c.eye_target);
        // The cap applies after the height step: 440 comes down to 300 - 150 = 150 and 215 to 200
        // - 150 = 50, while -60 is already lower and stays.
        EXPECT_EQ(k.h.rdram.f32(view + 0x14), c.eye_y);
        EXPECT_EQ(k.h.rdram.f32(view + 8), 40.0f); // the focus is the subject itself
        ASSERT_GE(k.copy.calls().size(), 2u);
        EXPECT_EQ(k.copy.calls().back().a[0], view + 4);
        EXPECT_EQ(k.copy.calls().back().a[1], target + 4);
    }
}

TEST(Group16_133, TheEyeKeepsAboveTheAreasBoxes) {
    struct Case {
        float box, eye_y, eye_y_after;
    };
    // a box height + 130 raises a lower eye before its height is moved
    for (const Case& c : {Case{none, 0, 0}, Case{200, 0, 330}, Case{200, 400, 400}, Case{200, 329, 330}}) {
        SCOPED_TRACE(::testing::Message() << c.box << " " << c.eye_y);
        FollowKit k;
        k.probe = 1;
        k.eye_floor = 100.0f;
        k.box = c.box;
        k.eye(0.0f, c.eye_y, -1000.0f);
        k.call();
        ASSERT_EQ(k.eye_height.calls().size(), 1u);
        EXPECT_EQ(k.eye_y_at_height, c.eye_y_after);
    }
}

TEST(Group16_133, NoFloorLeavesTheEyeHeightAlone) {
    FollowKit k;
    k.probe = 1;
    // Chosen so that the floor plus 125 comes out as exactly -11000. That is the mark for no
    // height, and the eye must then keep its y with no call to the height step.
    k.eye_floor = none - 125.0f;
    k.eye(0.0f, 77.0f, -1000.0f);
    k.call();
    EXPECT_TRUE(k.eye_height.calls().empty());
}

TEST(Group16_133, TheEyeMovesAtMost50AndStaysWithinTheWantedDistance) {
    FollowKit k;
    k.probe = 1;
    k.message = 5;
    k.eye_floor = -125.0f; // eye height 0
    // Its y is 500 away from the new eye. If height counted in the limit, the eye could not end up
    // 50 away on z alone.
    k.previous_eye(0.0f, 500.0f, -1100.0f); // the limit is measured at the new eye's height
    k.h.rdram.write_f32(0x8032DF4C, 1200.0f);
    k.measures = {{1000.0f, 0, -0x8000}};
    k.call();
    // the placed point is 1000 behind at z -1000: more than 50 from the previous eye at -1100,
    // so it stops at -1050; its distance from the focus (y 125) stays below 1200
    ASSERT_GE(k.place.calls().size(), 2u);
    EXPECT_EQ(bits_to_f32(k.place.calls()[1].a[2]), 50.0f);
    EXPECT_NEAR(k.h.rdram.f32(view + 0x18), -1050.0f, 0.05);
    // The second placement is the limit of 50. A third would mean the wanted distance had cut in,
    // but about 1057 from the focus is within 1200.
    EXPECT_EQ(k.place.calls().size(), 2u);

    FollowKit edge; // exactly 50 away: kept
    edge.probe = 1;
    edge.message = 5;
    edge.eye_floor = -125.0f;
    // Placed at z -1000, the eye is exactly 50 from here. The limit acts above 50 and not at it,
    // so no second placement follows.
    edge.previous_eye(0.0f, 0.0f, -1050.0f);
    edge.h.rdram.write_f32(0x8032DF4C, 1200.0f);
    edge.measures = {{1000.0f, 0, -0x8000}};
    edge.call();
    EXPECT_EQ(edge.place.calls().size(), 1u);

    FollowKit far;
    far.probe = 1;
    far.message = 5;
    far.eye_floor = -125.0f;
    far.h.rdram.write_f32(0x8032DF4C, 600.0f);
    far.measures = {{2000.0f, 0, -0x8000}};
    // The measured 2000 eases to 1950, just 30 from here, so the movement limit stays out. The
    // second placement is then the one for the wanted distance, made from the focus and not from
    // the subject.
    far.previous_eye(0.0f, 0.0f, -1980.0f);
    far.call();
    ASSERT_EQ(far.place.calls().size(), 2u);
    EXPECT_EQ(bits_to_f32(far.place.calls()[1].a[2]), 600.0f);
    EXPECT_EQ(far.place.calls()[1].a[0], view + 4);

    FollowKit slide;
    slide.probe = 1;
    slide.message = 5;
    slide.eye_floor = -125.0f;
    slide.h.rdram.write_f32(0x8032DF4C, 600.0f);
    // Same setup as before except for this halfword. While it is not zero, the eye may stay
    // farther away than the wanted 600.
    slide.set16(0x8033C5F0, 10);
    slide.measures = {{2000.0f, 0, -0x8000}};
    slide.previous_eye(0.0f, 0.0f, -1980.0f);
    slide.call();
    EXPECT_EQ(slide.place.calls().size(), 1u);
}

TEST(Group16_133, TheCeilingCapsTheEyeWhenItStandsBetween) {
    struct Case {
        float ceiling;
        uint32_t test;
        float eye_y;
    };
    // The eye wants 225. Under a ceiling of 300 the limit is 150, and the surface test decides: 1
    // caps the eye and 0 leaves it. A ceiling of 375 gives a limit of exactly 225, which the eye
    // does not exceed. With no ceiling the mark -11000 must not be taken as a height, or the eye
    // would be pulled far down.
    for (const Case& c : {Case{300, 1, 150}, Case{300, 0, 225}, Case{400, 1, 225}, Case{375, 1, 225}, Case{none, 1, 225}}) {
        FollowKit k;
        k.probe = 1;
        k.eye_floor = 100.0f;
        k.ceiling = c.ceiling;
        k.ceiling_surface = 0x80392000;
        k.h.rdram.write_f32(0x8032DF4C, 1200.0f);
        k.surface_tests = {c.test};
        k.call();
        EXPECT_EQ(k.h.rdram.f32(view + 0x14), c.eye_y) << c.ceiling << " " << c.test;
        // asked only while the eye stands above the ceiling less 150
        ASSERT_EQ(k.surface_test.calls().size(), c.ceiling == 300 ? 1u : 0u);
        if (c.ceiling == 300) {
            EXPECT_EQ(k.surface_test.calls()[0].a[0], view + 0x10);
            EXPECT_EQ(k.surface_test.calls()[0].a[1], target + 4);
            EXPECT_EQ(k.surface_test.calls()[0].a[2], 0x80392000u);
            EXPECT_EQ(k.surface_test.calls()[0].a[3], 0u);
            EXPECT_EQ(k.surface_test.calls()[0].stack[0], 0xFFFFFFFFu);
        }
    }
}

TEST(Group16_133, Area0xB2KeepsTheEyeInItsBoxAndTakesTheYawFromIt) {
    for (int32_t area : {0xB2, 0xB3}) {
        FollowKit k;
        k.probe = 1;
        // 0xB3 is the neighbour that must not match, so the check has to be for this one area.
        k.h.rdram.write_words(0x8032DF38, {static_cast<uint32_t>(area)});
        k.measures = {{1000.0f, 0, 0x0400}};
        const int16_t yaw = k.call();
        if (area == 0xB2) {
            ASSERT_EQ(k.keep_in_box.calls().size(), 1u);
            const auto& c = k.keep_in_box.calls()[0];
            EXPECT_EQ(c.a, (std::array<uint32_t, 4>{view + 0x10, view + 4, f32_to_bits(2254.0f), f32_to_bits(-3789.0f)}));
            EXPECT_EQ(c.stack[0], f32_to_bits(1000.0f));
            EXPECT_EQ(c.stack[1], f32_to_bits(-1000.0f));
            EXPECT_EQ(yaw, 0x1357);
        } else {
            EXPECT_TRUE(k.keep_in_box.calls().empty());
            // Measured 0x0400 plus one turn behind of 0x200, the doubled speed that a probe of 1
            // brings. The function returns the yaw after the turn, not the measured one.
            EXPECT_EQ(yaw, 0x0600);
        }
    }
}

TEST(Group16_133, TheCloseViewEntrySetsTheBaseDistanceAndRunsTheFollowView) {
    // Stands in for the follow view, so no subject, eye or table has to be planted and the one
    // write allowed is the base distance.
    Fake<fn::func_80284CB8> follow;
    Harness h;
    h.args({view}).call(func_80284D38, {{0x8032DF4C, 4}});
    EXPECT_EQ(h.rdram.f32(0x8032DF4C), 350.0f);
    ASSERT_EQ(follow.calls().size(), 1u);
    EXPECT_EQ(follow.calls()[0].a[0], view);
}
