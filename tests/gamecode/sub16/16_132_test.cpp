// Region view modes 1, 2 and 14.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <deque>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t controller = 0x80300200;
constexpr uint32_t flags2 = 0x8033C848;
constexpr uint32_t yaw_offset = 0x8033C772;
constexpr uint32_t region_yaw = 0x8033C75A;
constexpr uint32_t region_step = 0x8033C75C;
constexpr uint32_t zoom_offset = 0x8033C75E;
constexpr uint32_t zoom_pitch = 0x8033C760;
constexpr uint32_t button_yaw = 0x8033C778;
constexpr uint32_t lift_factor = 0x8033716C;

// The second range runs from 0x8033C750 to 0x8033C77F and so holds both yaws, the step, both zoom
// values and the button yaw. flags2, the target and the controller lie outside, so a mode that
// writes to them fails.
const std::initializer_list<Range> changes = {{view, 0x40}, {0x8033C750, 0x30}};

// One call of func_8037A788. The base point is copied out during the call, because the memory
// behind its pointer may be reused afterwards. The other fields are raw register or stack words,
// so tests mask pitch and yaw to 16 bits before comparing.
struct Placed {
    std::array<float, 3> base;
    uint32_t out, distance, pitch, yaw;
};

// The view's services, each as its contract says.
struct RegionKit {
    // The fakes below capture this, so a kit must stay where it was built; a copy would leave the
    // lambdas working on the old object.
    Harness h;
    int16_t centre_angle = 0x1200; // func_8037A9A8's angle
    int16_t pitch = 0x5B0;
    float eye_lift = 30.0f, focus_lift = -20.0f;
    int16_t corrected = 0x0345;
    std::vector<Placed> placed;
    // mode 2's and mode 14's placements: yaw, and the eye point they fill
    int16_t other_yaw = 0x2468;
    int16_t other_region_yaw = 0x0800;
    std::array<float, 3> other_eye{111.0f, 222.0f, 333.0f};
    // func_80280B00's fake stores this in the view's mode byte. The default of 1 is the value the
    // constructor puts there, so the mode changes just in tests that ask for it.
    uint8_t mode_after_turns = 1;

    Fake<fn::func_8037A9A8> angle{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, static_cast<uint16_t>(centre_angle)); }};
    Fake<fn::func_80280368> pitch_fake{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, static_cast<uint32_t>(pitch)); }};
    Fake<fn::func_8027FC18> lifts{[this](uint8_t* r, velkor_context* c) {
        swc1(r, gpr(c, reg::a0), eye_lift);
        swc1(r, gpr(c, reg::a3), focus_lift);
    }};
    // Reads the base at the moment of the call and fills the eye point with 7, 8, 9. Those values
    // have nothing to do with the inputs, so a test can tell that a coordinate came from here.
    Fake<fn::func_8037A788> place{[this](uint8_t* r, velkor_context* c) {
        const uint32_t b = gpr(c, reg::a0), out = gpr(c, reg::a1);
        // the console faults on a float load or store off its word alignment
        EXPECT_EQ(b % 4, 0u);
        EXPECT_EQ(out % 4, 0u);
        placed.push_back({{lwc1(r, b), lwc1(r, b + 4), lwc1(r, b + 8)}, out, gpr(c, reg::a2), gpr(c, reg::a3), stack_arg(r, c, 0)});
        swc1(r, out, 7.0f);
        swc1(r, out + 4, 8.0f);
        swc1(r, out + 8, 9.0f);
    }};
    // The cast drops the sign: -0x1234 goes back as 0xEDCC. The sign extension that a test below
    // expects in v0 must then come from the function under test.
    Fake<fn::func_802806A4> keep_inside{[this](uint8_t*, velkor_context* c) { sub16::returns_v0(c, static_cast<uint16_t>(corrected)); }};
    Fake<fn::func_802813EC> handed_over;
    Fake<fn::func_802813BC> button_turns;
    Fake<fn::func_80280B00> obstacle_turns{[this](uint8_t* r, velkor_context*) { sb(r, view, mode_after_turns); }};
    Fake<fn::func_80281188> zoom;
    // Copied while func_8027FFF8 runs, which shows whether the new x and z were stored before the
    // height step rather than after it.
    std::array<float, 2> eye_xz_at_height{}; // the view's eye x and z that the eye height sees
    Fake<fn::func_8027FFF8> eye_height{[this](uint8_t* r, velkor_context*) {
        eye_xz_at_height = {lwc1(r, view + 0x10), lwc1(r, view + 0x18)};
    }};
    Fake<fn::func_802804F4> lean;
    Fake<fn::func_8028B9C4> region_turns;
    Fake<fn::func_8028B8B8> turn_sound;
    Fake<fn::func_802816A0> mode2_place{[this](uint8_t* r, velkor_context* c) { other(r, c); }};
    Fake<fn::func_80280970> mode14_place{[this](uint8_t* r, velkor_context* c) { other(r, c); }};

    // Shared by the placements of modes 2 and 14. It fills the eye point behind a2, overwrites the
    // region yaw and returns the view yaw. Because the region yaw changes in here, a caller that
    // needs the old one for its step has to read it before the call.
    void other(uint8_t* r, velkor_context* c) {
        const uint32_t e = gpr(c, reg::a2);
        for (uint32_t i = 0; i < 3; ++i) swc1(r, e + 4 * i, other_eye[i]);
        sh(r, region_yaw, static_cast<uint16_t>(other_region_yaw));
        sub16::returns_v0(c, static_cast<uint32_t>(other_yaw));
    }

    RegionKit() {
        // Two globals hold pointers, to the target and to the controller. The target's first word
        // is its code and its position follows at +4, here (300, 50, 400).
        h.rdram.write_words(0x8032DF60, {target});
        h.rdram.write_words(0x8032D5E4, {controller});
        h.rdram.write_words(target, {0x0C400201});
        h.rdram.write_f32(target + 4, 300.0f);
        h.rdram.write_f32(target + 8, 50.0f);
        h.rdram.write_f32(target + 12, 400.0f);
        h.rdram.write({view}, {1});
        // Values no placement produces. A coordinate that still reads -1, -2 or -3 after a call
        // was not written.
        h.rdram.write_f32(view + 0x10, -1.0f);
        h.rdram.write_f32(view + 0x14, -2.0f);
        h.rdram.write_f32(view + 0x18, -3.0f);
        h.rdram.write_f32(view + 0x28, 100.0f); // centre x
        h.rdram.write_f32(view + 0x2C, 25.0f);  // centre z
        h.rdram.write_f32(lift_factor, 0.375f);
        set16(yaw_offset, 0x0100);
        set16(region_yaw, 0x0700);
        set16(zoom_offset, 0xFF9C); // -100
        set16(zoom_pitch, 0x0040);
        set16(button_yaw, 0x1000);
    }
    // RDRAM is big-endian, so the high byte goes to the lower address.
    void set16(uint32_t at, uint16_t value) { h.rdram.write({at}, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}); }
    int16_t s16(uint32_t at) { return static_cast<int16_t>(h.rdram.half(at)); }
    void press(uint16_t buttons) { set16(controller + 0x12, buttons); }
};

} // namespace

TEST(Group16_132, EyeAndFocusArePlacedAboveTheTarget) {
    struct Case {
        int16_t pitch, zoom;
        uint16_t placed_pitch;
    };
    // The placed pitch is the argument plus the zoom pitch in 16 bits: 0x7000 + 0x2000 gives
    // 0x9000, past the signed range, and -0x100 + 0x40 gives 0xFF40.
    for (const Case& c : {Case{0x0400, 0x0040, 0x0440}, Case{0x7000, 0x2000, 0x9000}, Case{-0x100, 0x0040, 0xFF40}}) {
        RegionKit k;
        k.set16(zoom_pitch, static_cast<uint16_t>(c.zoom));
        constexpr uint32_t focus = 0x80300400, eye = 0x80300440;
        // Pitch and yaw sit in the low halves of their stack words. The upper halves are filled
        // with 0xABCD and 0x1234, so code that uses the whole word places the eye wrongly.
        k.h.args({focus, eye, f32_to_bits(125.5f), f32_to_bits(-12.25f)})
            .stack_args({f32_to_bits(900.0f), 0xABCD0000u | static_cast<uint16_t>(c.pitch), 0x1234C000u})
            .call(func_8027FE20, {{focus, 12}, {eye, 12}});
        ASSERT_EQ(k.placed.size(), 1u);
        const Placed& p = k.placed[0];
        // The third argument raises the base of the eye, 50 + 125.5 = 175.5, and the fourth moves
        // the focus, 50 - 12.25 = 37.75. The x and z of both stay the target's.
        EXPECT_EQ(p.base, (std::array<float, 3>{300.0f, 175.5f, 400.0f}));
        EXPECT_EQ(p.out, eye);
        EXPECT_EQ(p.distance, f32_to_bits(900.0f));
        EXPECT_EQ(p.pitch & 0xFFFF, c.placed_pitch);
        EXPECT_EQ(p.yaw & 0xFFFF, 0xC000u);
        EXPECT_EQ(k.h.rdram.f32(focus), 300.0f);
        EXPECT_EQ(k.h.rdram.f32(focus + 4), 37.75f);
        EXPECT_EQ(k.h.rdram.f32(focus + 8), 400.0f);
        EXPECT_EQ(k.h.rdram.f32(eye + 4), 8.0f);
    }
}

TEST(Group16_132, ModeOnePlacementLooksAcrossTheCentre) {
    struct Case {
        int16_t angle, offset, zoom;
        uint16_t yaw;       // angle + offset
        float distance;
    };
    // The distance is 1000 plus the signed zoom offset, so -100 gives 900 and 250 gives 1250. The
    // second yaw, 0x7F00 + 0x0200 = 0x8100, passes into the negative half of a 16-bit angle.
    const Case cases[] = {
        {0x1200, 0x0100, -100, 0x1300, 900.0f},
        {0x7F00, 0x0200, 250, 0x8100, 1250.0f}, // the sum wraps
        {-0x0300, 0x0100, 0, 0xFE00, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        RegionKit k;
        k.centre_angle = c.angle;
        k.set16(yaw_offset, static_cast<uint16_t>(c.offset));
        k.set16(zoom_offset, static_cast<uint16_t>(c.zoom));
        constexpr uint32_t focus = 0x80300400, eye = 0x80300440;
        // The view itself is not among the ranges, so the placement may write the two points and
        // the region yaw; storing into the view is left to its caller.
        k.h.args({view, focus, eye}).sets({reg::v0}).call(func_80280810, {{focus, 12}, {eye, 12}, {region_yaw, 2}});
        // the line from the centre (100, 25) to the target (300, 400)
        ASSERT_EQ(k.angle.calls().size(), 1u);
        // The z difference goes first, 400 - 25, and the x difference second, 300 - 100. Swapping
        // them would mirror the angle.
        EXPECT_EQ(k.angle.calls()[0].f12, 375.0f);
        EXPECT_EQ(k.angle.calls()[0].f14, 200.0f);
        ASSERT_EQ(k.pitch_fake.calls().size(), 1u);
        EXPECT_EQ(k.pitch_fake.calls()[0].a[0] & 0xFFFF, c.yaw);
        // The stored region yaw is the bare angle without the offset, while the pitch lookup and
        // the eye placement get the sum.
        EXPECT_EQ(k.h.rdram.half(region_yaw), static_cast<uint16_t>(c.angle));
        ASSERT_EQ(k.lifts.calls().size(), 1u);
        const auto& l = k.lifts.calls()[0];
        EXPECT_EQ(l.a[1], f32_to_bits(1.0f));
        EXPECT_EQ(l.a[2], f32_to_bits(200.0f));
        // The two lifts are written through a0 and a3. If both pointers were equal, the second
        // store would wipe out the first.
        EXPECT_NE(l.a[0], l.a[3]);
        EXPECT_EQ(l.stack[0], f32_to_bits(0.375f));
        EXPECT_EQ(l.stack[1], f32_to_bits(200.0f));
        ASSERT_EQ(k.placed.size(), 1u);
        const Placed& p = k.placed[0];
        // Each lift is added to a fixed 125: 30 + 125 = 155 for the eye and -20 + 125 = 105 for
        // the focus.
        EXPECT_EQ(p.base, (std::array<float, 3>{300.0f, 50.0f + 155.0f, 400.0f}));
        EXPECT_EQ(p.out, eye);
        EXPECT_EQ(bits_to_f32(p.distance), c.distance);
        EXPECT_EQ(p.pitch & 0xFFFF, 0x5F0u);
        EXPECT_EQ(p.yaw & 0xFFFF, c.yaw);
        EXPECT_EQ(k.h.rdram.f32(focus + 4), 50.0f + 105.0f);
        ASSERT_EQ(k.keep_inside.calls().size(), 1u);
        EXPECT_EQ(k.keep_inside.calls()[0].a[0], eye);
        EXPECT_EQ(k.keep_inside.calls()[0].a[1], focus);
        EXPECT_EQ(k.keep_inside.calls()[0].a[2] & 0xFFFF, c.yaw);
        // The yaw handed back is the corrected one from func_802806A4, not the sum that was used
        // to place the eye.
        EXPECT_EQ(static_cast<int32_t>(k.h.v0()), 0x0345);
    }
}

TEST(Group16_132, ModeOnePlacedYawIsSignExtended) {
    RegionKit k;
    k.corrected = -0x1234;
    k.h.args({view, 0x80300400, 0x80300440}).sets({reg::v0}).call(func_80280810, {{0x80300400, 0x50}, {region_yaw, 2}});
    EXPECT_EQ(k.h.v0(), 0xFFFFEDCCu);
}

TEST(Group16_132, RegionModesRunTheirStepsInOrder) {
    struct Case {
        bool mode1;
        uint16_t flags2;
        uint8_t mode_after_turns;
        bool takes_hand_over, eases;
    };
    // Bit 0x0100 of flags2 decides the call to func_802813EC; 0xFEFF sets each other bit and must
    // not trigger it. With the mode byte at 4 after the turns, mode 1 skips func_80281188, while
    // mode 2 still calls it.
    const Case cases[] = {
        {true, 0x0100, 1, true, true},   {true, 0xFEFF, 1, false, true}, {true, 0x0000, 4, false, false},
        {false, 0x01FF, 4, true, true},  {false, 0x0000, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode1 << " " << c.flags2 << " " << int(c.mode_after_turns));
        RegionKit k;
        k.set16(flags2, c.flags2);
        k.mode_after_turns = c.mode_after_turns;
        call_log().clear();
        k.h.args({view}).call(c.mode1 ? func_8028146C : func_802817FC, changes);
        std::vector<fn::Id> order;
        for (const auto& call : call_log()) order.push_back(call.callee);
        std::vector<fn::Id> want;
        if (c.takes_hand_over) want.push_back(fn::func_802813EC);
        want.push_back(fn::func_802813BC);
        want.push_back(fn::func_80280B00);
        if (c.eases) want.push_back(fn::func_80281188);
        if (c.mode1) {
            for (fn::Id id : {fn::func_8037A9A8, fn::func_80280368, fn::func_8027FC18, fn::func_8037A788, fn::func_802806A4}) want.push_back(id);
        } else {
            want.push_back(fn::func_802816A0);
        }
        want.push_back(fn::func_8027FFF8);
        want.push_back(fn::func_802804F4);
        // Comparing the whole list also catches a repeated or additional logged call, not just a
        // wrong order.
        EXPECT_EQ(order, want);
        for (const auto& call : call_log()) {
            if (call.callee == fn::func_80281188) {
                EXPECT_EQ(call.f12, 400.0f);
                EXPECT_EQ(call.a[1], 0x900u);
            }
            if (call.callee == fn::func_802813EC || call.callee == fn::func_802813BC || call.callee == fn::func_80280B00 ||
                call.callee == fn::func_802804F4) {
                EXPECT_EQ(call.a[0], view);
            }
        }
    }
}

TEST(Group16_132, RegionModesWriteTheYawTheEyeAndTheYawStep) {
    struct Case {
        bool mode1;
        uint32_t code;
        float eye_height; // passed on to func_8027FFF8
    };
    // Code 0x000004A8 adds 500 to the height passed on: 8 + 500 and 222 + 500. The code 0x000014A8
    // contains the same bits plus one more and gets no 500, so the whole value has to be compared,
    // not a mask.
    const Case cases[] = {
        {true, 0x0C400201, 8.0f}, {true, 0x000004A8, 508.0f}, {false, 0x0C400201, 222.0f},
        {false, 0x000004A8, 722.0f}, {false, 0x000014A8, 222.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode1 << " " << std::hex << c.code);
        RegionKit k;
        k.h.rdram.write_words(target, {c.code});
        k.h.args({view}).call(c.mode1 ? func_8028146C : func_802817FC, changes);
        ASSERT_EQ(k.eye_height.calls().size(), 1u);
        EXPECT_EQ(k.eye_height.calls()[0].a[0], view);
        EXPECT_EQ(bits_to_f32(k.eye_height.calls()[0].a[1]), c.eye_height);
        EXPECT_EQ(k.h.rdram.f32(view + 0x10), c.mode1 ? 7.0f : 111.0f);
        // The placed height goes to func_8027FFF8 as an argument and is not stored by the mode.
        // The fake leaves the view alone, so the old y stays.
        EXPECT_EQ(k.h.rdram.f32(view + 0x14), -2.0f);
        EXPECT_EQ(k.h.rdram.f32(view + 0x18), c.mode1 ? 9.0f : 333.0f);
        EXPECT_EQ(k.eye_xz_at_height, (std::array<float, 2>{k.h.rdram.f32(view + 0x10), k.h.rdram.f32(view + 0x18)}));
        EXPECT_EQ(k.h.rdram.half(view + 0x3A), c.mode1 ? 0x0345u : 0x2468u);
        // region yaw 0x0700 before; mode 1 places 0x1200, mode 2's placement writes 0x0800
        EXPECT_EQ(k.s16(region_step), c.mode1 ? 0x1200 - 0x0700 : 0x0800 - 0x0700);
        // Mode 2 differs from mode 1 in its placement: a single service fills the eye point, and
        // it is handed view + 4 for the focus.
        if (!c.mode1) {
            ASSERT_EQ(k.mode2_place.calls().size(), 1u);
            EXPECT_EQ(k.mode2_place.calls()[0].a[0], view);
            EXPECT_EQ(k.mode2_place.calls()[0].a[1], view + 4);
        } else {
            ASSERT_EQ(k.placed.size(), 1u);
            EXPECT_EQ(k.keep_inside.calls()[0].a[1], view + 4);
        }
    }
}

TEST(Group16_132, ModeFourteenTurnsByEighthsOnTheCameraButtons) {
    struct Case {
        uint16_t pressed;
        int16_t before, after;
        size_t sounds;
    };
    // A turn is 0x2000, an eighth of the 0x10000 circle. Bit 1 adds it and bit 2 takes it away, so
    // both together cancel out but still play two sounds. The sum wraps: 0x7000 + 0x2000 is
    // -0x7000 as a signed half, and -0x8000 - 0x2000 is 0x6000. Other buttons do nothing, alone or
    // beside a turn.
    const Case cases[] = {
        {0x0001, 0x1000, 0x3000, 1}, {0x0002, 0x1000, -0x1000, 1}, {0x0003, 0x1000, 0x1000, 2},
        {0xFFFC, 0x1000, 0x1000, 0}, {0x0001, 0x7000, -0x7000, 1}, {0x0802, -0x8000, 0x6000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.pressed << " " << c.before);
        RegionKit k;
        k.press(c.pressed);
        k.set16(button_yaw, static_cast<uint16_t>(c.before));
        k.h.args({view}).call(func_80281588, changes);
        EXPECT_EQ(k.s16(button_yaw), c.after);
        EXPECT_EQ(k.turn_sound.calls().size(), c.sounds);
        ASSERT_EQ(k.region_turns.calls().size(), 1u);
        EXPECT_EQ(k.region_turns.calls()[0].a[0], view);
        EXPECT_EQ(k.region_turns.calls()[0].a[1], 0u);
    }
}

TEST(Group16_132, ModeFourteenPlacesTheEyeAndLeavesTheFocusUnleaned) {
    // Both codes lead to the same expectations: unlike modes 1 and 2, mode 14 adds no 500 to the
    // height for 0x000004A8.
    for (uint32_t code : {0x0C400201u, 0x000004A8u}) {
        RegionKit k;
        k.h.rdram.write_words(target, {code});
        k.other_region_yaw = 0x0500;
        call_log().clear();
        k.h.args({view}).call(func_80281588, changes);
        std::vector<fn::Id> order;
        for (const auto& call : call_log()) order.push_back(call.callee);
        EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_8028B9C4, fn::func_80281188, fn::func_80280970, fn::func_8027FFF8}));
        ASSERT_EQ(k.zoom.calls().size(), 1u);
        EXPECT_EQ(k.zoom.calls()[0].f12, 400.0f);
        EXPECT_EQ(k.zoom.calls()[0].a[1], 0x900u);
        ASSERT_EQ(k.mode14_place.calls().size(), 1u);
        EXPECT_EQ(k.mode14_place.calls()[0].a[0], view);
        EXPECT_EQ(k.mode14_place.calls()[0].a[1], view + 4);
        EXPECT_EQ(k.h.rdram.half(view + 0x3A), 0x2468u);
        EXPECT_EQ(k.h.rdram.f32(view + 0x10), 111.0f);
        EXPECT_EQ(k.h.rdram.f32(view + 0x14), -2.0f);
        EXPECT_EQ(k.h.rdram.f32(view + 0x18), 333.0f);
        EXPECT_EQ(k.eye_xz_at_height, (std::array<float, 2>{111.0f, 333.0f}));
        // A negative step, -0x200. It comes out right just when the old yaw of 0x0700 is read
        // before the placement stores 0x0500.
        EXPECT_EQ(k.s16(region_step), 0x0500 - 0x0700);
        ASSERT_EQ(k.eye_height.calls().size(), 1u);
        EXPECT_EQ(bits_to_f32(k.eye_height.calls()[0].a[1]), 222.0f);
        EXPECT_TRUE(k.lean.calls().empty());
    }
}
