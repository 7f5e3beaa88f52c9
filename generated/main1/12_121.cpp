// Camera shot steps (1): path extension, fixed views and chasing moves.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera_steps;

namespace {

// Holds single steps of camera shots, plus a routine that pads a path of points at both ends. Most
// steps measure the camera from an anchor as distance, pitch and yaw, ease those values in stack
// slots, and place the camera again, so progress is kept in the camera itself. Others ease the
// position or focus directly toward points turned with the subject. The slot points, angles and
// chase rate are globals shared between steps, and must be set before a step reads them.
constexpr uint32_t followed_object = global::sequence_object_link;
constexpr uint32_t slot_point_1 = global::data_8033ca88;
constexpr uint32_t slot_point_2 = global::data_8033caac;
constexpr uint32_t slot_point_4 = global::sequence_vector_blocks;
constexpr uint32_t slot_point_5 = global::sequence_vector_blocks_8033cb18;
constexpr uint32_t slot_angles_0 = global::sequence_angles;
constexpr uint32_t chase_rate = global::data_8033cb8c; // f32, slot 8
constexpr uint32_t chase_z_rate = 0x803373DC;        // f32, the rate of z (the last of the three)
constexpr uint32_t rise_routine = 0x80291074;
constexpr uint32_t path_limit = 16; // the last index a source terminator may have

// Path point (8 bytes).
using point_index = Field<int8_t, 0x0>;
using point_speed = Field<uint8_t, 0x1>;
constexpr uint32_t point_coords = 0x2; // s16 triple

void fill_point(uint8_t* rdram, velkor_context* ctx, uint32_t entry, int32_t index, uint32_t speed, uint32_t coords) {
    call_fn(rdram, ctx, fn::func_802901A4, entry, static_cast<uint32_t>(index), speed, coords);
}

void approach(uint8_t* rdram, velkor_context* ctx, uint32_t value, float target, float rate) {
    call_fn(rdram, ctx, fn::func_802893F4, value, f32_to_bits(target), f32_to_bits(rate));
}

// The z rate is the fifth argument and goes on the stack, so it has to be stored before the call.
void approach_vec(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t value, uint32_t target,
                  float rx, float ry, float rz) {
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(rz));
    call_fn(rdram, ctx, fn::func_80289610, value, target, f32_to_bits(rx), f32_to_bits(ry));
}

void timed(uint8_t* rdram, velkor_context* ctx, uint32_t routine, uint32_t camera, int32_t first, int32_t last) {
    call_fn(rdram, ctx, fn::func_8029A2F8, routine, camera, s16_arg(first), s16_arg(last));
}

// Camera position = s.position + spherical(d, p, y) after moving them toward the target view.
void orbit(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t camera, const Spherical& m) {
    const uint32_t s = subject_record(rdram);
    place(rdram, ctx, frame, s + subject::position, camera + cam::position, m.distance, m.pitch, m.yaw);
}

} // namespace

// Copies path a1 into a0 with its first point doubled and the last point repeated as a run-out.
GVDA_FUNC(func_802901FC) {
    const uint32_t dst = gpr(ctx, reg::a0), src = gpr(ctx, reg::a1);
    auto copy = [&](uint32_t i, uint32_t j) {
        const uint32_t s = src + 8 * j;
        fill_point(rdram, ctx, dst + 8 * i, point_index::load(rdram, s), point_speed::load(rdram, s), s + point_coords);
    };
    // Puts point 0 in entry 0; the loop starts at source 0 again, which gives the doubled start.
    // The destination must not overlap the source, because entry 1 is written before source 1 is
    // read.
    copy(0, 0);
    uint32_t i = 1, j = 0;
    do {
        // The first point is copied before any terminator test, so a path needs at least one real
        // point. Entry 16 ends the path whatever its index, which limits the output to 21 entries.
        copy(i++, j++);
    } while (point_index::load(rdram, src + 8 * j) != -1 && j < path_limit);
    const uint32_t end = src + 8 * j;
    // The terminator's coordinates serve as the end point, so they must be filled in. For points 0
    // to 2 with the terminator at 3, entries 0 to 3 hold p0, p0, p1, p2, entries 4 to 6 repeat the
    // end, and entry 7 has index -1.
    fill_point(rdram, ctx, dst + 8 * i, 0, point_speed::load(rdram, end), end + point_coords);
    fill_point(rdram, ctx, dst + 8 * (i + 1), 0, 0, end + point_coords);
    fill_point(rdram, ctx, dst + 8 * (i + 2), 0, 0, end + point_coords);
    fill_point(rdram, ctx, dst + 8 * (i + 3), -1, 0, end + point_coords);
}

// A fixed view.
GVDA_FUNC(func_80290C44) {
    const uint32_t camera = gpr(ctx, reg::a0);
    // With the camera 4725 above the focus and about 500 to the side, the view is almost straight
    // down.
    call_fn(rdram, ctx, fn::func_80378840, camera + cam::focus, f32_to_bits(-26.0f), f32_to_bits(0.0f),
            f32_to_bits(-137.0f));
    call_fn(rdram, ctx, fn::func_80378840, camera + cam::position, f32_to_bits(165.0f), f32_to_bits(4725.0f),
            f32_to_bits(324.0f));
}

// Rises with the followed object.
GVDA_FUNC(func_80291108) {
    const uint32_t camera = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x20);
    timed(rdram, ctx, rise_routine, camera, 0, 0);
    const float oy = object::pos_y::load(rdram, lw(rdram, followed_object));
    // The position gets a much lower rate than the focus, so the view tilts as the object climbs.
    // An object at height 100 gives targets of 135 and 225.
    approach(rdram, ctx, camera + cam::position + 4, oy + 35.0f, 0.02f);
    approach(rdram, ctx, camera + cam::focus + 4, oy + 125.0f, 0.15f);
    sw(rdram, frame.outgoing_arg(0), 8192);
    call_fn(rdram, ctx, fn::func_8029053C, camera, s16_arg(-8192), 8192, s16_arg(-8192));
}

// Orbits toward slot point 1 about the subject.
GVDA_FUNC(func_802919DC) {
    const uint32_t camera = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x40);
    const uint32_t s = subject_record(rdram);
    const Spherical target = measure(rdram, ctx, frame, s + subject::position, slot_point_1, 0x3C, 0x3A, 0x38);
    // The return value is ignored because the easing calls below work on the stack slots, and
    // orbit has to read the changed values from there.
    measure(rdram, ctx, frame, s + subject::position, camera + cam::position, 0x34, 0x32, 0x30);
    approach(rdram, ctx, frame.slot(0x34), target.distance, 0.1f);
    call_fn(rdram, ctx, fn::func_802894B4, frame.slot(0x32), s16_arg(target.pitch), 32);
    // Aims 4608 units, about 25 degrees, past the direction of the slot point; s16_arg wraps the
    // sum.
    call_fn(rdram, ctx, fn::func_802894B4, frame.slot(0x30), s16_arg(target.yaw + 4608), 20);
    orbit(rdram, ctx, frame, camera, {lwc1(rdram, frame.slot(0x34)), lh(rdram, frame.slot(0x32)), lh(rdram, frame.slot(0x30))});
}

// Pushes the camera position by slot point 2 turned by slot angles 0.
GVDA_FUNC(func_80291BF4) {
    const uint32_t camera = gpr(ctx, reg::a0);
    // Source and destination are the same vector, so the push adds up with each call.
    call_fn(rdram, ctx, fn::func_8028CBF0, camera + cam::position, camera + cam::position, slot_point_2, slot_angles_0);
}

// Chases two anchors placed about the subject.
GVDA_FUNC(func_80292038) {
    const uint32_t camera = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x50);
    const uint32_t a = frame.slot(0x40), b = frame.slot(0x34);
    // The rate is itself moved toward 90 by 2.5 per step, so the chase builds up: from 0 that
    // takes 36 steps.
    call_fn(rdram, ctx, fn::func_802899CC, chase_rate, f32_to_bits(90.0f), f32_to_bits(2.5f));
    const uint32_t s = subject_record(rdram);
    // Both anchors are turned by the subject's angles, so they swing round with it. The first is
    // the goal for the position, the second for the focus.
    call_fn(rdram, ctx, fn::func_8028CBF0, a, s + subject::position, slot_point_4, s + 0x10);
    call_fn(rdram, ctx, fn::func_8028CBF0, b, s + subject::position, slot_point_5, s + 0x10);
    const Spherical m = measure(rdram, ctx, frame, a, camera + cam::position, 0x30, 0x2E, 0x2C);
    // Shortens just the distance to the anchor; pitch and yaw stay as measured, so the camera is
    // drawn in along a straight line. The rate is loaded as a word because it is passed as raw
    // float bits.
    call_fn(rdram, ctx, fn::func_802899CC, frame.slot(0x30), f32_to_bits(0.0f), lw(rdram, chase_rate));
    place(rdram, ctx, frame, a, camera + cam::position, lwc1(rdram, frame.slot(0x30)), m.pitch, m.yaw);
    // Starts from the position just placed, so this small per-axis pull comes on top of the chase.
    approach_vec(rdram, ctx, frame, camera + cam::position, a, 0.01f, 0.01f, lwc1(rdram, chase_z_rate));
    approach_vec(rdram, ctx, frame, camera + cam::focus, b, 0.5f, 0.8f, 0.5f);
}

// Moves the focus toward a point ahead of the subject: offset (0, 100, a1) turned, at rate a2.
GVDA_FUNC(func_802921FC) {
    const uint32_t camera = gpr(ctx, reg::a0);
    const uint32_t z = gpr(ctx, reg::a1), rate = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x40);
    const uint32_t offset = frame.slot(0x34), point = frame.slot(0x28);
    swc1(rdram, offset + 0, 0.0f);
    swc1(rdram, offset + 4, 100.0f);
    // a1 already holds the bits of a float, so it is stored as a word; converting it would change
    // the value.
    sw(rdram, offset + 8, z);
    const uint32_t s = subject_record(rdram);
    call_fn(rdram, ctx, fn::func_8028CBF0, point, s + subject::position, offset, s + 0x10);
    sw(rdram, frame.outgoing_arg(0), rate);
    call_fn(rdram, ctx, fn::func_80289610, camera + cam::focus, point, rate, rate);
}

// Pulls the camera back to 800 behind its yaw.
GVDA_FUNC(func_80292868) {
    const uint32_t camera = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x38);
    const uint8_t item = lbu(rdram, global::result_item);
    const int16_t selector = lh(rdram, global::selector_word);
    // Two item and selector pairs get a pitch of 2048, about 11 degrees; other combinations get
    // 6144, about 34 degrees.
    const int32_t pitch = (item == 6 && selector == 10) || (item == 4 && selector == 14) ? 2048 : 6144;
    const uint32_t s = subject_record(rdram);
    measure(rdram, ctx, frame, s + subject::position, camera + cam::position, 0x30, 0x2E, 0x2C);
    approach(rdram, ctx, frame.slot(0x30), 800.0f, 0.05f);
    call_fn(rdram, ctx, fn::func_802894B4, frame.slot(0x2E), static_cast<uint32_t>(pitch), 16);
    // The target is the camera's stored yaw, not the subject's facing, so a turning subject does
    // not swing this shot.
    call_fn(rdram, ctx, fn::func_802894B4, frame.slot(0x2C), s16_arg(cam::yaw::load(rdram, camera)), 8);
    orbit(rdram, ctx, frame, camera, {lwc1(rdram, frame.slot(0x30)), lh(rdram, frame.slot(0x2E)), lh(rdram, frame.slot(0x2C))});
}
