// Region view modes 1, 2 and 14.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t yaw_offset = global::camera_yaw_offset;       // s16
constexpr uint32_t region_yaw = global::camera_transition_yaw;   // s16
constexpr uint32_t region_yaw_step = global::camera_roll_direction; // s16
constexpr uint32_t zoom_offset = global::camera_offset_a;        // s16
constexpr uint32_t zoom_pitch = global::camera_offset_b;         // s16
constexpr uint32_t button_yaw = global::data_8033c778;           // s16
constexpr uint32_t focus_lift_factor = 0x8033716C;               // f32 of the game image
constexpr uint32_t centre_x = 0x28;
constexpr uint32_t centre_z = 0x2C;
constexpr uint32_t result_yaw = 0x3A;
constexpr uint32_t lifted_code = 0x4A8;
constexpr uint16_t c_right = 0x0001;
constexpr uint16_t c_left = 0x0002;

// Sets just f12 and a1 for the call; a0 keeps whatever the preceding call left there.
void ease_zoom(uint8_t* rdram, velkor_context* ctx) {
    set_f32(ctx, 12, 400.0f);
    set_gpr(ctx, reg::a1, 0x900);
    GVDA_CALL(func_80281188);
}

// Eye placement by `place` into a local eye; the view's yaw, eye x and z, the region yaw
// step and the eye height follow.
void place_eye(uint8_t* rdram, velkor_context* ctx, uint32_t v, int16_t old, bool mode14, velkor_func_t* place) {
    // `old` must be the region yaw from before `place` runs, since `place` may store a new one and
    // the step is the difference between them.
    StackFrame frame(ctx, 0x28);
    const uint32_t e = frame.slot(0x18);
    set_args(ctx, {v, v + view::focus, e});
    place(rdram, ctx);
    sh(rdram, v + result_yaw, static_cast<uint16_t>(gpr(ctx, reg::v0)));
    // Only x and z go straight into the view. The local eye's height is handed to func_8027FFF8
    // below, so the stored height is not overwritten here.
    swc1(rdram, v + view::eye, lwc1(rdram, e));
    swc1(rdram, v + view::eye + 8, lwc1(rdram, e + 8));
    // The cut to 16 bits keeps the step short across the wrap: from 0x7FF0 to 0x8010 it is 0x0020.
    sh(rdram, region_yaw_step, static_cast<uint16_t>(lh(rdram, region_yaw) - old));
    // The raise by 500 goes into the local eye, so it has to come before the height is passed on.
    if (!mode14 && lw(rdram, view_target(rdram)) == lifted_code) {
        swc1(rdram, e + 4, lwc1(rdram, e + 4) + 500.0f);
    }
    set_args(ctx, {v, lw(rdram, e + 4)});
    GVDA_CALL(func_8027FFF8);
}

void region_mode(uint8_t* rdram, velkor_context* ctx, bool mode1) {
    const uint32_t v = gpr(ctx, reg::a0);
    // Read before any call, because the placement routine replaces the region yaw and place_eye
    // needs the earlier value.
    const int16_t old = lh(rdram, region_yaw);
    if ((lhu(rdram, view_flags2) & 0x0100) != 0) {
        STRETCH16_CALL(func_802813EC, v);
    }
    STRETCH16_CALL(func_802813BC, v);
    STRETCH16_CALL(func_80280B00, v);
    // Mode 2 eases the zoom on every call. Mode 1's routine does so only while the view's mode
    // byte is 1, so running it under another mode leaves the zoom alone.
    if (!mode1 || lbu(rdram, v + view::mode) == 1) {
        ease_zoom(rdram, ctx);
    }
    place_eye(rdram, ctx, v, old, false, mode1 ? callee_slots[fn::func_80280810] : callee_slots[fn::func_802816A0]);
    STRETCH16_CALL(func_802804F4, v);
}

} // namespace

// Places the eye a1 at distance [sp+0x10], pitch [sp+0x14] + the zoom pitch and yaw
// [sp+0x18] from the target a2 above it, and the focus a0 a3 above it.
GVDA_FUNC(func_8027FE20) {
    // All arguments are taken into locals first: set_args below reuses a0 to a3, and the stack
    // arguments belong to the caller's frame, not to the one opened here.
    const uint32_t focus = gpr(ctx, reg::a0);
    const uint32_t eye = gpr(ctx, reg::a1);
    const float eye_height = bits_to_f32(gpr(ctx, reg::a2));
    const float focus_height = bits_to_f32(gpr(ctx, reg::a3));
    const uint32_t distance = stack_arg(rdram, ctx, 0);
    const int16_t pitch = static_cast<int16_t>(stack_arg(rdram, ctx, 1));
    const int16_t yaw = static_cast<int16_t>(stack_arg(rdram, ctx, 2));
    const uint32_t t = view_target(rdram) + target_position;
    StackFrame frame(ctx, 0x30);
    const uint32_t base = frame.slot(0x20);
    // The eye is measured from a point `eye_height` above the target, while the focus gets its own
    // height, so the two lifts can differ.
    set_vec3(rdram, base, lwc1(rdram, t), lwc1(rdram, t + 4) + eye_height, lwc1(rdram, t + 8));
    // The pitch sum wraps to 16 bits and is sign-extended again before it goes into the register.
    set_args(ctx, {base, eye, distance, static_cast<uint32_t>(static_cast<int16_t>(pitch + lh(rdram, zoom_pitch)))});
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(yaw));
    GVDA_CALL(func_8037A788);
    set_vec3(rdram, focus, lwc1(rdram, t), lwc1(rdram, t + 4) + focus_height, lwc1(rdram, t + 8));
}

// Mode 1's eye placement: the yaw of the line from the region's centre to the target;
// v0 = the placed yaw.
GVDA_FUNC(func_80280810) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t focus = gpr(ctx, reg::a1);
    const uint32_t eye = gpr(ctx, reg::a2);
    const uint32_t t = view_target(rdram) + target_position;
    // The z difference goes in f12 and the x difference in f14. Swapping them would turn the
    // angle's zero from the z axis to the x axis.
    set_f32(ctx, 12, lwc1(rdram, t + 8) - lwc1(rdram, v + centre_z));
    set_f32(ctx, 14, lwc1(rdram, t) - lwc1(rdram, v + centre_x));
    GVDA_CALL(func_8037A9A8);
    const int16_t yaw = static_cast<int16_t>(gpr(ctx, reg::v0) + lh(rdram, yaw_offset));
    const int16_t pitch = static_cast<int16_t>(STRETCH16_CALL(func_80280368, static_cast<uint32_t>(yaw)));
    // The region yaw is stored without the offset, while the eye is placed with it. The step that
    // place_eye computes therefore follows the target's movement around the centre.
    sh(rdram, region_yaw, static_cast<uint16_t>(yaw - lh(rdram, yaw_offset)));

    StackFrame frame(ctx, 0x30);
    const uint32_t eye_lift = frame.slot(0x20);
    const uint32_t focus_lift = frame.slot(0x24);
    // One call fills both lifts: the eye's with factor 1.0, the focus's with the factor from the
    // game image, each paired with 200.0.
    set_args(ctx, {eye_lift, f32_to_bits(1.0f), f32_to_bits(200.0f), focus_lift});
    sw(rdram, frame.outgoing_arg(0), lw(rdram, focus_lift_factor));
    sw(rdram, frame.outgoing_arg(1), f32_to_bits(200.0f));
    GVDA_CALL(func_8027FC18);
    set_args(ctx, {focus, eye, f32_to_bits(lwc1(rdram, eye_lift) + 125.0f), f32_to_bits(lwc1(rdram, focus_lift) + 125.0f)});
    // The zoom offset is added to a base of 1000, so an offset of -400 places the eye at 600.
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(1000.0f + static_cast<float>(lh(rdram, zoom_offset))));
    sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(pitch));
    sw(rdram, frame.outgoing_arg(2), static_cast<uint32_t>(yaw));
    GVDA_CALL(func_8027FE20);
    const uint32_t corrected = STRETCH16_CALL(func_802806A4, eye, focus, static_cast<uint32_t>(yaw));
    // The corrected yaw is cut to 16 bits and sign-extended, as v0 carries a signed halfword.
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(corrected)));
}

// View mode 1: looks across the region's centre point.
GVDA_FUNC(func_8028146C) { region_mode(rdram, ctx, true); }

// View mode 2.
GVDA_FUNC(func_802817FC) { region_mode(rdram, ctx, false); }

// View mode 14: turns by eighths of a turn on C_RIGHT and C_LEFT.
GVDA_FUNC(func_80281588) {
    const uint32_t v = gpr(ctx, reg::a0);
    const int16_t old = lh(rdram, region_yaw);
    STRETCH16_CALL(func_8028B9C4, v, 0);
    // The buttons are loaded once, so both tests see the same state. With both pressed the two
    // turns cancel, yet func_8028B8B8 is called twice.
    const uint16_t pressed = controller::buttons_pressed::load(rdram, lw(rdram, global::main_controller));
    if ((pressed & c_right) != 0) {
        // 0x2000 is an eighth of the 0x10000 units in a full turn. The halfword wraps, so eight
        // presses one way return to the starting yaw.
        sh(rdram, button_yaw, static_cast<uint16_t>(lh(rdram, button_yaw) + 0x2000));
        GVDA_CALL(func_8028B8B8);
    }
    if ((pressed & c_left) != 0) {
        sh(rdram, button_yaw, static_cast<uint16_t>(lh(rdram, button_yaw) - 0x2000));
        GVDA_CALL(func_8028B8B8);
    }
    ease_zoom(rdram, ctx);
    // Passing true for mode 14 leaves out the raise by 500 that modes 1 and 2 give for target code
    // 0x4A8.
    place_eye(rdram, ctx, v, old, true, callee_slots[fn::func_80280970]);
}
