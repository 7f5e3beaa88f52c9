// View region routines.
#include "game_test_kit.h"
#include "sub16_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// Tests routines that place or adjust the view inside a region: fixed eye points, a preset yaw,
// height limits and floor-driven mode changes. Each test starts from a fresh RegionKit, which
// fills memory with recognisable values, then overrides the inputs its case needs. Fakes stand in
// where the routine calls other functions. The routine is called with the view address, and the
// checks look at the arguments the fakes recorded and at memory afterwards, including fields that
// must keep their starting values. Threshold cases sit on both sides of a limit to show whether it
// is strict.
constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t flags = 0x8033C84A;
constexpr uint32_t fixed_point = 0x8032DF6C;
constexpr uint32_t floor_height = 0x8033C5EC;
constexpr uint32_t floor_type = 0x8033C5F0;
constexpr uint32_t set_up_floor = 0x8033C604;
constexpr uint32_t work_height = 0x8033C6A8;
constexpr uint32_t work_eye = 0x8033C6BC;
constexpr uint32_t mode14_yaw = 0x8033C776;
constexpr uint32_t button_yaw = 0x8033C778;
constexpr uint32_t turn_pending = 0x8033C768;

// These ranges go to the harness with each call. The fourth ends at 0x8033C6CC, so it spans
// work_height and all three floats of work_eye. The last takes in mode14_yaw and button_yaw, which
// are adjacent halfwords.
const std::initializer_list<Range> changes = {{view, 0x70}, {fixed_point, 12}, {flags, 2}, {0x8033C6A8, 0x24}, {mode14_yaw, 4}};

using Vec = std::array<float, 3>;

// The starting values differ so that a check can tell an untouched field from a copied one: an
// untouched eye y is -2, an untouched work_eye y is 5 and an untouched work_height is 9.
struct RegionKit {
    Harness h;
    RegionKit() {
        // This address holds a pointer. fixed_eye follows it to target and reads the float at + 8,
        // so 77 is the eye height it stores on entering mode 13.
        h.rdram.write_words(0x8032DF60, {target});
        h.rdram.write_f32(target + 8, 77.0f);
        h.rdram.write({view}, {1});
        vec(view + 0x04, {10.0f, 20.0f, 30.0f});
        vec(view + 0x10, {-1.0f, -2.0f, -3.0f});
        vec(work_eye, {4.0f, 5.0f, 6.0f});
        h.rdram.write_f32(work_height, 9.0f);
        // Both low bits start set, so clearing bit 0 gives 0x0002 and also shows that bit 1
        // survives.
        set16(flags, 0x0003);
    }
    void vec(uint32_t at, Vec v) {
        for (uint32_t i = 0; i < 3; ++i) h.rdram.write_f32(at + 4 * i, v[i]);
    }
    Vec vec(uint32_t at) { return {h.rdram.f32(at), h.rdram.f32(at + 4), h.rdram.f32(at + 8)}; }
    // Halfwords are stored high byte first: 0x1234 becomes 0x12, 0x34.
    void set16(uint32_t at, uint16_t value) { h.rdram.write({at}, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}); }
};

// The fixed eye point as its contract says.
void fixed_eye(uint8_t* r, velkor_context* c) {
    const uint32_t v = gpr(c, reg::a0);
    // The coordinates are the low 16 bits of their registers. The int16_t cast restores the sign,
    // so 0xFE0C becomes -500 before the conversion to float.
    const Vec p{static_cast<float>(static_cast<int16_t>(gpr(c, reg::a1))), static_cast<float>(static_cast<int16_t>(gpr(c, reg::a2))),
                static_cast<float>(static_cast<int16_t>(gpr(c, reg::a3)))};
    // This has to be worked out before the loop below stores p, or the point would be compared
    // with itself and never count as changed.
    const bool changed = lwc1(r, fixed_point) != p[0] || lwc1(r, fixed_point + 4) != p[1] || lwc1(r, fixed_point + 8) != p[2];
    if (changed) sh(r, flags, static_cast<uint16_t>(lhu(r, flags) & ~1));
    for (uint32_t i = 0; i < 3; ++i) swc1(r, fixed_point + 4 * i, p[i]);
    // The eye is placed only on entry to mode 13. A view already in that mode keeps its eye, even
    // when the point is new.
    if (lbu(r, v) != 13) {
        sh(r, flags, static_cast<uint16_t>(lhu(r, flags) & ~1));
        sb(r, v, 13);
        swc1(r, v + 0x10, p[0]);
        swc1(r, v + 0x14, lwc1(r, lw(r, 0x8032DF60) + 8));
        swc1(r, v + 0x18, p[2]);
    }
    // The result reports the point comparison alone; a switch into mode 13 with an unchanged point
    // still returns 0.
    sub16::returns_v0(c, changed ? 1 : 0);
}

} // namespace

TEST(Group16_143, FixedEyePointsAndTheirTransitions) {
    // transition is set for routines that must start a transition when the point is new. marks is
    // set for the one that writes 1 to view + 0x64, which it must do whether or not the point is
    // new.
    struct Case {
        velkor_func_t* routine;
        int16_t x, y, z;
        bool transition, marks;
    };
    const Case cases[] = {
        {func_8028E5CC, 3529, 340, -1384, false, false}, {func_8028E604, -500, 740, -1306, false, false},
        {func_8028E6C4, -1542, 320, -307, true, false},  {func_8028E714, -1542, 320, -307, false, true},
        {func_8028E7C8, 1371, 360, -1302, true, false},  {func_8028EA60, 3502, 440, 1217, true, false},
        {func_8028EAE8, -670, 460, 372, true, false},
    };
    for (const Case& c : cases) {
        for (bool same : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.x << " " << c.z << " same " << same);
            RegionKit k;
            const Vec point{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
            // For a new point only y differs, by 1, so a change in one component has to be enough.
            // The mode written next agrees with it: 13 when the view is already at the point, 1
            // when it is arriving.
            k.vec(fixed_point, same ? point : Vec{point[0], point[1] + 1.0f, point[2]});
            k.h.rdram.write({view}, {static_cast<uint8_t>(same ? 13 : 1)});
            k.h.rdram.write({view + 0x64}, {0x00});
            Fake<fn::func_8028D44C> eye{fixed_eye};
            Fake<fn::func_8028603C> transition;
            k.h.args({view}).call(c.routine, changes);
            ASSERT_EQ(eye.calls().size(), 1u);
            EXPECT_EQ(eye.calls()[0].a[0], view);
            EXPECT_EQ(static_cast<int16_t>(eye.calls()[0].a[1]), c.x);
            EXPECT_EQ(static_cast<int16_t>(eye.calls()[0].a[2]), c.y);
            EXPECT_EQ(static_cast<int16_t>(eye.calls()[0].a[3]), c.z);
            EXPECT_EQ(k.vec(fixed_point), point);
            // && binds tighter than ?:, so one call is expected only if the routine has a
            // transition and the point is new.
            ASSERT_EQ(transition.calls().size(), c.transition && !same ? 1u : 0u);
            if (!transition.calls().empty()) {
                EXPECT_EQ(transition.calls()[0].a[0], view);
                EXPECT_EQ(transition.calls()[0].a[1], 20u);
            }
            EXPECT_EQ(k.h.rdram.byte(view + 0x64), c.marks ? 1u : 0u);
            EXPECT_EQ(k.h.rdram.byte(view), 13u);
        }
    }
}

TEST(Group16_143, QuarterTurnModeFourteen) {
    // Mode 1 covers entry into mode 14, and mode 14 covers a view that is already there.
    for (uint8_t mode : {1, 14}) {
        RegionKit k;
        k.h.rdram.write({view}, {mode});
        k.set16(mode14_yaw, 0x1234);
        k.set16(button_yaw, 0x5678);
        Fake<fn::func_8028D5AC> fourteen{[](uint8_t* r, velkor_context* c) {
            const uint32_t v = gpr(c, reg::a0);
            if (lbu(r, v) != 14) {
                sb(r, v, 14);
                sh(r, flags, static_cast<uint16_t>(lhu(r, flags) & ~1));
                sh(r, mode14_yaw, 0);
                sh(r, button_yaw, 0);
            }
        }};
        k.h.args({view}).call(func_8028DA18, changes);
        ASSERT_EQ(fourteen.calls().size(), 1u);
        EXPECT_EQ(fourteen.calls()[0].a[0], view);
        // A quarter turn is 0x4000 out of 0x10000 for a full circle. On entry the fake zeroes this
        // yaw, so finding 0x4000 also proves that the routine writes it after that call, not
        // before.
        EXPECT_EQ(k.h.rdram.half(mode14_yaw), 0x4000u);
        // The routine itself must leave button_yaw alone: it is 0 only when the fake cleared it on
        // entry.
        EXPECT_EQ(k.h.rdram.half(button_yaw), mode == 14 ? 0x5678u : 0u);
    }
}

// The limit applies when the floor is more than 100 below y and also below the set-up floor, both
// strictly. With y at 1000, a floor of 899.5 passes and 900 does not; with the floor at 800, a
// set-up floor of 800.5 passes and 800 does not. The height stored is then 1000 - 400 = 600.
TEST(Group16_143, HeightLimitHoldsTheEye400BelowWhileTheFloorIsLow) {
    struct Case {
        velkor_func_t* routine;
        float y, floor, set_up;
        bool limits;
    };
    const Case cases[] = {
        {func_8028DCA4, 1000.0f, 899.5f, 950.0f, true},   {func_8028DCA4, 1000.0f, 900.0f, 950.0f, false},
        {func_8028DCA4, 1000.0f, 800.0f, 800.0f, false},  {func_8028DCA4, 1000.0f, 800.0f, 800.5f, true},
        {func_8028DCA4, -50.0f, -150.5f, 0.0f, true},     {func_8028DE5C, 2355.0f, 2254.5f, 3000.0f, true},
        {func_8028DE5C, 2355.0f, 2255.0f, 3000.0f, false}, {func_8028DE5C, 2355.0f, 100.0f, 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.y << " " << c.floor << " " << c.set_up);
        RegionKit k;
        k.h.rdram.write_f32(floor_height, c.floor);
        k.h.rdram.write_f32(set_up_floor, c.set_up);
        // The height travels as raw float bits in an integer register, because it follows an
        // integer argument.
        k.h.args({view, f32_to_bits(c.y)}).call(c.routine, changes);
        const float want = c.limits ? c.y - 400.0f : 0.0f;
        // One height must reach the view's eye, work_height and work_eye together. Where no limit
        // applies, the kit's values are expected instead.
        EXPECT_EQ(k.h.rdram.f32(view + 0x14), c.limits ? want : -2.0f);
        EXPECT_EQ(k.h.rdram.f32(work_height), c.limits ? want : 9.0f);
        EXPECT_EQ(k.h.rdram.f32(work_eye + 4), c.limits ? want : 5.0f);
        EXPECT_EQ(k.h.rdram.f32(view + 0x10), -1.0f);
    }
}

TEST(Group16_143, DropTheEyeTo800BelowAt300FromTheFocus) {
    // The routine acts only when the eye's y is strictly above -102, so -101.5 acts and -102 does
    // not.
    for (float eye_y : {-101.5f, 500.0f, -102.0f, -300.0f}) {
        SCOPED_TRACE(eye_y);
        RegionKit k;
        k.h.rdram.write_f32(view + 0x14, eye_y);
        // The measured distance, 1234, is deliberately not 300, so the check on place shows that
        // the routine replaces the distance while passing both angles on.
        Fake<fn::func_8037A69C> measure{[](uint8_t* r, velkor_context* c) {
            swc1(r, gpr(c, reg::a2), 1234.0f);
            sh(r, gpr(c, reg::a3), 0x0F00);
            sh(r, stack_arg(r, c, 0), 0x8123);
        }};
        Fake<fn::func_8037A788> place{[](uint8_t* r, velkor_context* c) {
            const uint32_t out = gpr(c, reg::a1);
            swc1(r, out, 41.0f);
            swc1(r, out + 4, 42.0f);
            swc1(r, out + 8, 43.0f);
        }};
        k.h.args({view}).call(func_8028DD48, changes);
        const bool acts = eye_y > -102.0f;
        ASSERT_EQ(measure.calls().size(), acts ? 1u : 0u);
        ASSERT_EQ(place.calls().size(), acts ? 1u : 0u);
        if (acts) {
            EXPECT_EQ(measure.calls()[0].a[0], view + 4);
            EXPECT_EQ(measure.calls()[0].a[1], work_eye);
            EXPECT_EQ(place.calls()[0].a[0], view + 4);
            EXPECT_EQ(place.calls()[0].a[1], work_eye);
            EXPECT_EQ(place.calls()[0].a[2], f32_to_bits(300.0f));
            // Only the low halves are compared, since a 16-bit angle such as 0x8123 may be
            // sign-extended in its register.
            EXPECT_EQ(place.calls()[0].a[3] & 0xFFFF, 0x0F00u);
            EXPECT_EQ(place.calls()[0].stack[0] & 0xFFFF, 0x8123u);
        }
        // x and z come from place, but its y of 42 must be overwritten with -800, so the height
        // has to be set after that call.
        EXPECT_EQ(k.vec(work_eye), acts ? (Vec{41.0f, -800.0f, 43.0f}) : (Vec{4.0f, 5.0f, 6.0f}));
        EXPECT_EQ(k.h.rdram.f32(view + 0x14), acts ? -800.0f : eye_y);
        EXPECT_EQ(k.h.rdram.f32(work_height), acts ? -800.0f : 9.0f);
        EXPECT_EQ(k.h.rdram.half(flags), acts ? 0x0002u : 0x0003u);
    }
}

TEST(Group16_143, ModeFourStopsFurtherRegions) {
    RegionKit k;
    k.set16(flags, 0x0002);
    Fake<fn::func_80286088> change;
    k.h.args({view}).call(func_8028DF24, changes);
    // Bit 0x1000 is added and the existing 0x0002 is kept.
    EXPECT_EQ(k.h.rdram.half(flags), 0x1002u);
    ASSERT_EQ(change.calls().size(), 1u);
    EXPECT_EQ(change.calls()[0].a[0], view);
    EXPECT_EQ(change.calls()[0].a[1], 4u);
    EXPECT_EQ(change.calls()[0].a[2], 90u);
}

// The eye moves only if both floor limits hold strictly and no turn is pending. The floor under
// the eye is looked up once in every row, even where another condition already rules the move out.
TEST(Group16_143, FixedEyeOverAHighFloor) {
    struct Case {
        float target_floor, eye_floor;
        int16_t turn;
        bool moves;
    };
    // limits: target floor above 1000, eye floor below 200
    const Case cases[] = {
        {1000.5f, 199.5f, 0, true}, {1000.0f, 199.5f, 0, false}, {1000.5f, 200.0f, 0, false},
        {1000.5f, 199.5f, 1, false}, {1000.5f, 199.5f, -0x100, false}, {5000.0f, -11000.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.target_floor << " " << c.eye_floor << " " << c.turn);
        RegionKit k;
        k.h.rdram.write_f32(0x80337388, 1000.0f);
        k.h.rdram.write_f32(0x8033738C, 200.0f);
        k.h.rdram.write_f32(floor_height, c.target_floor);
        k.set16(turn_pending, static_cast<uint16_t>(c.turn));
        // The floor height is returned in f0, and the pointer in a3 receives 0. The query takes
        // the eye's x and y in f12 and f14 and its z as bits in a2.
        Fake<fn::func_80381900> floor{[&](uint8_t* r, velkor_context* ctx) {
            sw(r, gpr(ctx, reg::a3), 0);
            set_f32(ctx, 0, c.eye_floor);
        }};
        k.h.args({view}).call(func_8028E164, changes);
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, -1.0f);
        EXPECT_EQ(floor.calls()[0].f14, -2.0f);
        EXPECT_EQ(floor.calls()[0].a[2], f32_to_bits(-3.0f));
        EXPECT_EQ(k.vec(view + 0x10), c.moves ? (Vec{-227.0f, 1425.0f, 1533.0f}) : (Vec{-1.0f, -2.0f, -3.0f}));
    }
}

TEST(Group16_143, FloorTypeModes) {
    struct Case {
        uint16_t type;
        int mode; // -1: none
    };
    // 0x010B and 0xFF0B share their low byte with type 11 but must not match, so all 16 bits of
    // the type have to be compared.
    for (const Case& c : {Case{11, 4}, Case{102, 16}, Case{121, 4}, Case{105, -1}, Case{0x010B, -1}, Case{0, -1}, Case{0xFF0B, -1}}) {
        SCOPED_TRACE(c.type);
        RegionKit k;
        k.set16(floor_type, c.type);
        Fake<fn::func_80286088> change;
        k.h.args({view}).sets({reg::v0}).call(func_8028EC58, changes);
        // v0 tells the caller whether a mode change was requested, so it must agree with the
        // number of calls to the fake.
        EXPECT_EQ(k.h.v0(), c.mode >= 0 ? 1u : 0u);
        ASSERT_EQ(change.calls().size(), c.mode >= 0 ? 1u : 0u);
        if (c.mode >= 0) {
            EXPECT_EQ(change.calls()[0].a[0], view);
            EXPECT_EQ(change.calls()[0].a[1], static_cast<uint32_t>(c.mode));
            EXPECT_EQ(change.calls()[0].a[2], 90u);
        }
    }
}
