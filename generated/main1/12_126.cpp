// Camera shot callbacks on the camera record and the shot timer.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera_steps;

namespace {

// Provides callbacks that move the camera position and focus, either at once, by easing toward
// slot points, or by turning about the subject. They work on the camera record from a0 and on
// globals shared between calls: slot points, heading offsets, control and status bits, and the
// shot timer. func_8029784C hands some of the other callbacks to the scheduler by address, and
// those that finish a shot do so by writing an extreme value to the timer.
constexpr uint32_t shot_timer = global::sequence_frame; // s16
constexpr uint32_t followed_object = global::sequence_object_link;
constexpr uint32_t previous_scene_code = global::previous_place_code;
constexpr uint32_t slot_point_0 = global::orbit_point;
constexpr uint32_t slot_point_1 = global::data_8033ca88;
constexpr uint32_t slot_point_1_y = global::eased_height;
constexpr uint32_t slot_point_5 = global::sequence_vector_blocks_8033cb18;
constexpr uint32_t slot_point_7 = global::sequence_vector_blocks_8033cb60;
constexpr uint32_t slot_angles_7 = global::previous_level_8033cb78;
constexpr uint32_t heading_offset_1 = global::s16_sum; // s16 (slot angles 1, middle)
constexpr uint32_t heading_offset_3 = global::s16_yaw; // s16 (slot angles 3, middle)
constexpr uint32_t position_rate = 0x80337430;        // f32
constexpr uint32_t focus_rate = 0x80337434;           // f32
constexpr uint32_t camera_path = 0x8032ED50, focus_path = 0x8032EE08;

using object_parameter = Field<int32_t, 0x144>;

void set_vec(uint8_t* rdram, velkor_context* ctx, uint32_t at, float x, float y, float z) {
    call_fn(rdram, ctx, fn::func_80378840, at, f32_to_bits(x), f32_to_bits(y), f32_to_bits(z));
}

// Four arguments fill the registers, so the z rate goes on the stack as a fifth. It must be
// written before the call, into a frame that the caller keeps open. The rate is passed as raw
// float bits.
void ease(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t value, uint32_t target, uint32_t z_rate) {
    sw(rdram, frame.outgoing_arg(0), z_rate);
    call_fn(rdram, ctx, fn::func_80289610, value, target, f32_to_bits(0.1f), f32_to_bits(0.1f));
}

void timed(uint8_t* rdram, velkor_context* ctx, uint32_t routine, uint32_t camera, int32_t first, int32_t last) {
    call_fn(rdram, ctx, fn::func_8029A2F8, routine, camera, s16_arg(first), s16_arg(last));
}

} // namespace

// The OR keeps the remaining control bits; func_8029762C sets this same bit together with bit 0.
GVDA_FUNC(func_802962C8) { sh(rdram, control_bits, lhu(rdram, control_bits) | 0x4000); }

// Places the camera position for the previous stage scene.
GVDA_FUNC(func_802963B8) {
    const uint32_t camera = gpr(ctx, reg::a0);
    const uint32_t p = camera + cam::position;
    switch (lw_s(rdram, previous_scene_code)) {
    case 7:
    case 28: set_vec(rdram, ctx, p, 3465.0f, -1008.0f, -2961.0f); break;
    case 15: set_vec(rdram, ctx, p, -3741.0f, 3151.0f, 6065.0f); break;
    case 31: set_vec(rdram, ctx, p, 1972.0f, 3230.0f, 5891.0f); break;
    default: {
        StackFrame frame(ctx, 0x28);
        // No fixed spot exists for other scenes, so the position becomes slot point 7 plus slot
        // point 5 turned by slot angles 7.
        call_fn(rdram, ctx, fn::func_8028CBF0, p, slot_point_7, slot_point_5, slot_angles_7);
        // The floor probe starts 1000 above the placed point, so a floor somewhat higher than that
        // point can still be found. With y at 200 it starts at 1200; a floor at 150 then puts the
        // camera at 275. The placed x and z are kept.
        const float floor = surface_height(rdram, ctx, fn::func_80381900, frame, 0x24, lwc1(rdram, p),
                                          lwc1(rdram, p + 4) + 1000.0f, lwc1(rdram, p + 8));
        swc1(rdram, p + 4, floor + 125.0f);
        break;
    }
    }
}

GVDA_FUNC(func_802966E4) { call_fn(rdram, ctx, fn::func_8027F8B8, 1); }

// Slot point 5 is the offset that the default case of func_802963B8 turns and adds, so these
// values take effect there if this runs first.
GVDA_FUNC(func_8029685C) { set_vec(rdram, ctx, slot_point_5, 137.0f, 246.0f, 1115.0f); }

// Turns the camera position about the subject by the two heading offsets.
GVDA_FUNC(func_80296C4C) {
    const uint32_t camera = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const uint32_t s = subject_record(rdram);
    // Distance and pitch from the subject to the camera are measured first and reused below; the
    // heading alone is replaced.
    const Spherical m = measure(rdram, ctx, frame, s + subject::position, camera + cam::position, 0x2C, 0x2A, 0x28);
    // Grows by 256 a call and stops on exact equality: from 0 it reaches 4096 after 16 calls. The
    // start value has to be a multiple of 256 to hit it.
    if (lh(rdram, heading_offset_3) != 4096) {
        sh(rdram, heading_offset_3, static_cast<uint16_t>(lh(rdram, heading_offset_3) + 256));
    }
    // Counts up to 0 and rests there, so -4096 takes 16 calls. A positive start such as 4096 wraps
    // through the negative range first and needs 240.
    if (lh(rdram, heading_offset_1) != 0) {
        sh(rdram, heading_offset_1, static_cast<uint16_t>(lh(rdram, heading_offset_1) + 256));
    }
    // Uses the offsets just advanced: starting from 0 and -4096, the first call adds 256 - 3840 =
    // -3584 to the subject's facing.
    const int32_t heading = subject::facing_yaw::load(rdram, s) + lh(rdram, heading_offset_3) + lh(rdram, heading_offset_1);
    place(rdram, ctx, frame, s + subject::position, camera + cam::position, m.distance, m.pitch, heading);
}

GVDA_FUNC(func_80296F38) {
    const uint32_t object = lw(rdram, followed_object);
    // The followed object's address is looked up on each call, and its parameter is shifted by 10,
    // so 5 is passed as 15.
    call_fn(rdram, ctx, fn::func_802D8D48, static_cast<uint32_t>(object_parameter::load(rdram, object) + 10));
}

GVDA_FUNC(func_80297300) {
    const uint32_t camera = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x20);
    // Both eases share one frame; the second overwrites the outgoing stack word with its own z
    // rate.
    ease(rdram, ctx, frame, camera + cam::position, slot_point_0, lw(rdram, position_rate));
    ease(rdram, ctx, frame, camera + cam::focus, slot_point_1, lw(rdram, focus_rate));
}

GVDA_FUNC(func_80297384) { call_fn(rdram, ctx, fn::func_8029ABB0, 1); }

// Ends the shot when the walk along the two point tables ends.
GVDA_FUNC(func_802975C4) {
    const uint32_t camera = gpr(ctx, reg::a0);
    // A zero result means the walk goes on, and neither the status bits nor the timer is touched.
    if (call_fn(rdram, ctx, fn::func_80297464, camera, camera_path, focus_path) != 0) {
        sh(rdram, status_bits, lhu(rdram, status_bits) & ~0x2000);
        sh(rdram, shot_timer, 32767);
    }
}

// Stores the view and resets the shot once the request slot is free.
GVDA_FUNC(func_8029762C) {
    const uint32_t camera = gpr(ctx, reg::a0);
    GVDA_CALL(func_802D8C6C);
    // Until the low half of v0 reads -1, the callback returns without changing the saved view, the
    // bits or the timer.
    if (static_cast<int16_t>(gpr(ctx, reg::v0)) != -1) {
        return;
    }
    copy_vec(rdram, ctx, global::camera_saved_position, camera + cam::position);
    copy_vec(rdram, ctx, global::camera_saved_focus, camera + cam::focus);
    sh(rdram, control_bits, lhu(rdram, control_bits) | 0x4001);
    // This is the lowest signed 16-bit value, stored as 0x8000, in contrast to the 32767 with
    // which func_802975C4 ends its shot.
    sh(rdram, shot_timer, static_cast<uint16_t>(-32768));
    cam::sub_mode::store(rdram, camera, 0);
}

GVDA_FUNC(func_80297728) { subject::event::store(rdram, subject_record(rdram), 0); }

// Schedules the parts of the shot against the shot timer.
GVDA_FUNC(func_8029784C) {
    const uint32_t camera = gpr(ctx, reg::a0);
    timed(rdram, ctx, 0x80297820, camera, 818, 818);
    call_fn(rdram, ctx, fn::func_8029A37C, 6, 1);
    timed(rdram, ctx, 0x802904E4, camera, 0, 0);
    timed(rdram, ctx, 0x802975C4, camera, 0, -1);
    // Equal limits name the single frame 717 for func_80297728, which clears the subject's event.
    timed(rdram, ctx, 0x80297728, camera, 717, 717);
    call_fn(rdram, ctx, fn::func_80289214, camera + cam::position, camera + cam::focus, 0x3B00, s16_arg(-0x3B00));
    // Rewritten on every call, so slot point 1, the focus target of func_80297300, has its height
    // put back to 400.
    swc1(rdram, slot_point_1_y, 400.0f);
}
