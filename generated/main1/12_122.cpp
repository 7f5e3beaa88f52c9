// Camera shot steps (2): timed starts, slot points and view store and restore.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera_steps;

namespace {

// Runs the steps of scripted camera shots, which take the camera record's address from a0 where
// they need it. State passes between steps through global memory: some steps fill the slot points
// from the subject, the camera focus or fixed coordinates, while others compute the focus from
// them, so a slot must be filled before it is read. Other steps hand timed routines to a common
// scheduler by address, and two of them end the shot by overwriting the shot timer when their
// condition is met.
constexpr uint32_t shot_timer = global::sequence_frame; // s16
constexpr uint32_t shot_end = global::data_8033cbc8;   // u32
constexpr uint32_t followed_object = global::sequence_object_link;
constexpr uint32_t slot_point_0 = global::orbit_point;
constexpr uint32_t slot_point_0_z = global::data_8033ca6c;
constexpr uint32_t slot_point_1 = global::data_8033ca88;
constexpr uint32_t slot_point_1_y = global::eased_height;
constexpr uint32_t slot_point_2 = global::data_8033caac;
constexpr uint32_t slot_point_2_z = global::data_8033cab4;
constexpr uint32_t slot_point_3 = global::anchor_point;
constexpr uint32_t slot_angles_2 = global::data_8033cac4;
constexpr uint32_t focus_blend = 0x803373F8; // f32

// The routine is passed as an address in the game's memory, not as a host pointer. Both limits
// travel as signed 16-bit values, because callers also pass -1 as the last one.
void timed(uint8_t* rdram, velkor_context* ctx, uint32_t routine, uint32_t camera, int32_t first, int32_t last) {
    call_fn(rdram, ctx, fn::func_8029A2F8, routine, camera, s16_arg(first), s16_arg(last));
}

// The floats go over as raw bit patterns because the call takes integer words; a plain integer
// conversion would turn 0.05 into 0.
void set_vec(uint8_t* rdram, velkor_context* ctx, uint32_t at, float x, float y, float z) {
    call_fn(rdram, ctx, fn::func_80378840, at, f32_to_bits(x), f32_to_bits(y), f32_to_bits(z));
}

void oscillation(uint8_t* rdram, velkor_context* ctx, int32_t magnitude, int32_t decay, int32_t phase) {
    call_fn(rdram, ctx, fn::func_8029A3B4, s16_arg(magnitude), s16_arg(decay), s16_arg(phase));
}

// Sets bit 0 by read and OR, so the other control bits, which other steps set, survive.
void smooth_approach_on(uint8_t* rdram) { sh(rdram, control_bits, lhu(rdram, control_bits) | 0x1); }

// 0x7FFF is the largest value the signed 16-bit timer can hold, so no frame number lies beyond it.
void end_shot(uint8_t* rdram) { sh(rdram, shot_timer, 0x7FFF); }

} // namespace

GVDA_FUNC(func_80292A4C) { oscillation(rdram, ctx, 768, 48, -32768); }

GVDA_FUNC(func_802932F4) { oscillation(rdram, ctx, 384, 48, -32768); }

GVDA_FUNC(func_80293488) { call_fn(rdram, ctx, fn::func_8029ABB0, 2); }

// Focus = slot point 2 + slot point 0 turned by slot angles 2.
GVDA_FUNC(func_802935E0) {
    // The camera address is taken from a0 before any call, since calls pass their own arguments in
    // the same registers.
    const uint32_t camera = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_8028CBF0, camera + cam::focus, slot_point_2, slot_point_0, slot_angles_2);
}

GVDA_FUNC(func_8029369C) {
    call_fn(rdram, ctx, fn::func_802893F4, slot_point_0_z, f32_to_bits(0.0f), f32_to_bits(0.05f));
}

GVDA_FUNC(func_802936DC) { call_fn(rdram, ctx, fn::func_802903B8, 1); }

// Requests the shot's sound for the stage.
GVDA_FUNC(func_802937E8) {
    const int16_t stage = lh(rdram, global::level_number);
    // Stage 30 gives 67, stage 33 gives 92 and any other stage falls through to 93.
    const uint32_t value = stage == 30 ? 67 : stage == 33 ? 92 : 93;
    call_fn(rdram, ctx, fn::func_802D8C88, value);
}

GVDA_FUNC(func_8029386C) {
    const uint32_t camera = gpr(ctx, reg::a0);
    // The address is that of func_802937E8 above, so the sound request is handed over before the
    // state is polled below.
    timed(rdram, ctx, 0x802937E8, camera, 0, 0);
    GVDA_CALL(func_802D8C6C);
    // Just the low 16 bits of v0 count, so 0x0000FFFF also reads as -1 and ends the shot.
    if (static_cast<int16_t>(gpr(ctx, reg::v0)) == -1) {
        end_shot(rdram);
    }
}

GVDA_FUNC(func_80293C2C) {
    const uint32_t camera = gpr(ctx, reg::a0);
    timed(rdram, ctx, 0x80293ABC, camera, 0, 0);
    timed(rdram, ctx, 0x80293AE8, camera, 0, -1);
    smooth_approach_on(rdram);
    // The timer is left alone while this word is zero; any nonzero value ends the shot.
    if (lw(rdram, shot_end) != 0) {
        end_shot(rdram);
    }
}

GVDA_FUNC(func_80293FCC) {
    const uint32_t camera = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80287E28, slot_point_1, lw(rdram, followed_object));
    call_fn(rdram, ctx, fn::func_80290864, camera);
    // Copied as a word, so the float's bits arrive unchanged. The read follows both calls and
    // therefore sees anything they wrote to it.
    sw(rdram, slot_point_2_z, lw(rdram, global::view_scalar));
}

// Focus y blends from slot point 1's y toward the followed object's y.
GVDA_FUNC(func_802940CC) {
    const uint32_t camera = gpr(ctx, reg::a0);
    const float y1 = lwc1(rdram, slot_point_1_y);
    const float oy = object::pos_y::load(rdram, lw(rdram, followed_object));
    // A blend of 0 gives slot point 1's y and 1 gives the object's y: with 100, 200 and 0.25 the
    // result is 125. The focus x and z stay as they were.
    swc1(rdram, camera + cam::focus + 4, y1 + lwc1(rdram, focus_blend) * (oy - y1));
}

GVDA_FUNC(func_80294FEC) {
    const uint32_t camera = gpr(ctx, reg::a0);
    const uint32_t sp = subject_record(rdram) + subject::position;
    // Slot point 3 is refreshed from the subject on every call, 20 units above its position,
    // before the timed routines are handed over.
    set_vec(rdram, ctx, slot_point_3, lwc1(rdram, sp), lwc1(rdram, sp + 4) + 20.0f, lwc1(rdram, sp + 8));
    timed(rdram, ctx, 0x80294F58, camera, 0, 0);
    timed(rdram, ctx, 0x80294F94, camera, 0, -1);
    smooth_approach_on(rdram);
    call_fn(rdram, ctx, fn::func_80288888, 4);
}

GVDA_FUNC(func_80295310) {
    const uint32_t camera = gpr(ctx, reg::a0);
    // The subject's position is the default for slot point 3; stages 6 and 7 then overwrite it
    // with fixed coordinates.
    copy_vec(rdram, ctx, slot_point_3, subject_record(rdram) + subject::position);
    const int16_t stage = lh(rdram, global::level_number);
    if (stage == 6) {
        set_vec(rdram, ctx, slot_point_3, 2485.0f, -1589.0f, -2659.0f);
    } else if (stage == 7) {
        set_vec(rdram, ctx, slot_point_3, 3350.0f, -4589.0f, 4800.0f);
    }
    copy_vec(rdram, ctx, slot_point_0, camera + cam::focus);
}

GVDA_FUNC(func_80295480) {
    const uint32_t camera = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_8029051C, camera);
    call_fn(rdram, ctx, fn::func_80290784, camera);
    // Taken after the two calls, so slot point 1 receives the focus as they left it.
    copy_vec(rdram, ctx, slot_point_1, camera + cam::focus);
    set_vec(rdram, ctx, slot_point_3, lwc1(rdram, camera + 0x28), 1280.0f, lwc1(rdram, camera + 0x2C));
}

GVDA_FUNC(func_80295894) {
    const uint32_t camera = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80293708, camera);
    call_fn(rdram, ctx, fn::func_80290104, camera);
    call_fn(rdram, ctx, fn::func_8028603C, camera, 30);
}

GVDA_FUNC(func_802958D4) {
    const uint32_t camera = gpr(ctx, reg::a0);
    copy_vec(rdram, ctx, slot_point_0, camera + cam::focus);
    // The camera record's floats at 0x28 and 0x2C supply x and z, while y is fixed at 1280, as in
    // func_80295480; here the focus is saved to slot point 0 instead of slot point 1.
    set_vec(rdram, ctx, slot_point_3, lwc1(rdram, camera + 0x28), 1280.0f, lwc1(rdram, camera + 0x2C));
}
