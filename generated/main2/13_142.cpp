// Scheduled follow actions at 0x80297148.
#include "13_131.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::follow;

namespace {

// Addresses of working values that outlive a call. Setup routines here fill them from X's points
// or P's frame, and the actions run afterwards ease them and place X's points from them, so a
// setup must come before the actions that rely on it.
constexpr uint32_t centre = g::orbit_point;            // f32[3]
constexpr uint32_t centre_y = g::data_8033ca68;
constexpr uint32_t angles = g::data_8033ca88;          // f32[3], also read as two s16 angles
constexpr uint32_t saved_angles = g::sequence_angles;  // s16[3]
constexpr uint32_t offset_a = g::data_8033caac;        // f32[3]
// Going by the addresses in the names, this is the third component of offset_a: 0x8033CAAC + 8 is
// 0x8033CAB4.
constexpr uint32_t offset_b = g::data_8033cab4;        // f32
constexpr uint32_t anchor = g::anchor_point;           // f32[3]
constexpr uint32_t anchor_y = g::sequence_object_link_8033cad4;
// Going by the addresses in the names, this lies 8 bytes past angles, so copying three floats to
// angles also replaces the orbit distance.
constexpr uint32_t orbit_distance = g::data_8033ca90;  // f32
constexpr uint32_t orbit_pitch = g::data_8033caa0;     // s16
constexpr uint32_t orbit_yaw = g::s16_sum;             // s16
constexpr uint32_t tilt = g::data_8033cac4;            // s16

using followed_object = Field<uint32_t, 0x20>; // of record P

} // namespace

// The working vectors from X and P's frame.
GVDA_FUNC(func_80297148) {
    const uint32_t x = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x38);
    const uint32_t a = frame.slot(0x18), b = frame.slot(0x24);
    copy3(rdram, ctx, centre, x + second_point);
    copy3(rdram, ctx, angles, x + first_point);
    set3(rdram, ctx, a, -206.0f, 108.0f, 234.0f);
    set3(rdram, ctx, b, 48.0f, 104.0f, -193.0f);
    const uint32_t pp = subject(rdram);
    // Both local vectors are turned by P's angles and added to P's position, so offset_a receives
    // a point here, whereas func_8029894C uses it as an offset.
    offset_by_angles(rdram, ctx, offset_a, pp + subject_position, a, pp + subject_angles);
    offset_by_angles(rdram, ctx, anchor, pp + subject_position, b, pp + subject_angles);
}

// Requests dialog 33.
GVDA_FUNC(func_802977F4) { call(rdram, ctx, GVDA_SLOT(func_802D8C88), {33}); }

// View preset 2.
GVDA_FUNC(func_80297A38) { call(rdram, ctx, GVDA_SLOT(func_8029AB94), {2}); }

// The working vectors from P.
GVDA_FUNC(func_8029819C) {
    const uint32_t pp = subject(rdram);
    // The block called angles receives P's position here; P's actual angles go to saved_angles.
    copy3(rdram, ctx, angles, pp + subject_position);
    call(rdram, ctx, GVDA_SLOT(func_8037893C), {saved_angles, pp + subject_angles});
    set3(rdram, ctx, centre, 80.0f, 325.0f, 200.0f);
}

// Eases the centre's height toward 125.
GVDA_FUNC(func_80298254) { approach_by(rdram, ctx, centre_y, 125.0f, 10.0f); }

// Empty action.
GVDA_FUNC(func_802984A0) { home_a0(rdram, ctx); }

// Eases the offsets and places X's second point in x and z.
GVDA_FUNC(func_8029894C) {
    const uint32_t x = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    const uint32_t v = frame.slot(0x18);
    approach(rdram, ctx, offset_a, 178.0f, 0.05f);
    approach(rdram, ctx, offset_b, 889.0f, 0.05f);
    // The offsets are eased first, so this placement already uses the new values. Only x and z of
    // the result are stored, which leaves the second point's height to other code.
    offset_by_angles(rdram, ctx, v, centre, offset_a, angles);
    second_x::store(rdram, x, lwc1(rdram, v));
    second_z::store(rdram, x, lwc1(rdram, v + 8));
}

// Circles X's second point round the centre while climbing, follows P's object and
// keeps the point 100 above the ground.
GVDA_FUNC(func_80298D9C) {
    const uint32_t x = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 72);
    const uint32_t t = frame.slot(0x20), u = frame.slot(0x28), surface = frame.slot(0x34);
    schedule(rdram, ctx, 0x80290A5C, x, 70, 70);
    or_s16(rdram, flags, 1);
    call(rdram, ctx, GVDA_SLOT(func_8028976C), {orbit_pitch, 0, 128});
    call(rdram, ctx, GVDA_SLOT(func_8028976C), {tilt, 0, 128});
    // The yaw is the fifth argument and travels on the stack, so it must be written before the
    // call. Distance and yaw are advanced after it and take effect on the next call.
    sw(rdram, frame.outgoing_arg(0), s32_arg(lh(rdram, orbit_yaw)));
    call(rdram, ctx, GVDA_SLOT(func_8037A788),
         {centre, x + second_point, lw(rdram, orbit_distance), s32_arg(lh(rdram, orbit_pitch))});
    swc1(rdram, orbit_distance,
         call_f(rdram, ctx, GVDA_SLOT(func_8037A8B4), lwc1(rdram, orbit_distance), 400.0f, {f(5.0f), f(5.0f)}));
    // The 16-bit yaw returns to its starting value after 1024 calls, as 1024 * 64 is 65536.
    set_s16(rdram, orbit_yaw, lh(rdram, orbit_yaw) + 64);
    // The anchor height serves as the climb so far: starting from 0, successive calls add 2, 4 and
    // 6 to the second point's height.
    swc1(rdram, anchor_y, lwc1(rdram, anchor_y) + 2.0f);
    second_y::store(rdram, x, lwc1(rdram, anchor_y) + second_y::load(rdram, x));
    const uint32_t o = followed_object::load(rdram, subject(rdram));
    // Without an object, the first point and the centre's height keep their values.
    if (o != 0) {
        swc1(rdram, centre_y, object::pos_y::load(rdram, o));
        sh(rdram, t, static_cast<uint16_t>(object::angle_x::load(rdram, o)));
        sh(rdram, t + 2, static_cast<uint16_t>(object::heading::load(rdram, o)));
        sh(rdram, t + 4, static_cast<uint16_t>(object::angle_z::load(rdram, o)));
        first_x::store(rdram, x, object::pos_x::load(rdram, o));
        first_y::store(rdram, x, object::pos_y::load(rdram, o));
        first_z::store(rdram, x, object::pos_z::load(rdram, o));
        swc1(rdram, u, 0.0f);
        swc1(rdram, u + 4, 100.0f);
        swc1(rdram, u + 8, 0.0f);
        // The first point is both origin and result, so it must hold the object's position
        // beforehand. The offset of 100 follows the object's own tilt.
        offset_by_angles(rdram, ctx, x + first_point, x + first_point, u, t);
    }
    const float h = call_f(rdram, ctx, GVDA_SLOT(func_80381900), second_x::load(rdram, x), second_y::load(rdram, x) + 500.0f,
                           {f(second_z::load(rdram, x)), surface}) +
                    100.0f;
    // The point is only ever raised: with ground at 50, a height of 120 becomes 150 and 200 stays.
    // This comes last so that it corrects the final height.
    if (h > second_y::load(rdram, x)) {
        second_y::store(rdram, x, h);
    }
}

// The working vectors from X.
GVDA_FUNC(func_80299100) {
    const uint32_t x = gpr(ctx, reg::a0);
    // Fills the same two blocks as func_80297148 but leaves offset_a and the anchor as they were.
    copy3(rdram, ctx, centre, x + second_point);
    copy3(rdram, ctx, angles, x + first_point);
}
