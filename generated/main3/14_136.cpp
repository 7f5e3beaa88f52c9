// Camera mode routines and wall push-out.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_136.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera;

namespace {

// Works out where a camera sits and what it looks at, operating directly on emulated memory:
// routines take arguments from registers in ctx, keep vectors as addresses in stack-frame slots
// and hand results back through memory or v0. The path, free and fixed-distance modes build a
// position from the followed target, correct it for segments, heights or distance, and return a
// yaw. Two smaller modes share one helper that places the view behind the target, and a separate
// routine pushes a point away from walls. State that outlasts a call, such as the path index, the
// path offset and the flag words, lives in globals, so the order of reads and writes matters.
// Helper calls reuse the argument registers, so incoming arguments are saved first.
constexpr uint32_t path_height_constant = 0x80337180;   // f32
constexpr uint32_t path_focus_scale_x = 0x80337184;     // f32
constexpr uint32_t path_focus_scale_y = 0x80337188;     // f32
constexpr uint32_t free_blend_place_97 = 0x8033718C;    // f32
constexpr uint32_t free_height_constant = 0x80337190;   // f32
constexpr uint32_t status_height_none = 0x80337194;     // f32
constexpr uint32_t no_surface_height = 0x80337198;      // f32
constexpr uint32_t lower_fixed_distance = global::data_8032df4c; // f32
// The has-next field at 0x18 lies just past this 24-byte record, so loading it through point i
// reads the first halfword of point i + 1.
constexpr uint32_t point_size = 24;

using point_vector = Field<float, 0x04>;
using point_focus_blend = Field<float, 0x10>;
using point_position_blend = Field<float, 0x14>;
using point_has_next = Field<int16_t, 0x18>;

// There is no bounds check. The path mode reads points i and i + 1 on every call, so the index
// must never rest on the last point of the array.
uint32_t path_point(uint8_t* rdram, uint32_t i) { return lw(rdram, path) + point_size * i; }

float fx(uint8_t* rdram, uint32_t v, int i) { return lwc1(rdram, v + 4 * i); }

// The three values are computed before the first store, so v may also be one of the sources, as
// when the path mode rescales D in place.
void set_vector(uint8_t* rdram, uint32_t v, float x, float y, float z) {
    swc1(rdram, v, x);
    swc1(rdram, v + 4, y);
    swc1(rdram, v + 8, z);
}

// The same address goes in as a0 and a1, so the vector is turned in place. The angle is cut to 16
// bits and wraps at a full turn.
void turn(uint8_t* rdram, velkor_context* ctx, bool vertical_axis, uint32_t v, int32_t angle) {
    set_gpr(ctx, reg::a0, v);
    set_gpr(ctx, reg::a1, v);
    set_gpr(ctx, reg::a2, s16_word(angle));
    if (vertical_axis) {
        GVDA_CALL(func_8028AD4C);
    } else {
        GVDA_CALL(func_8028AE1C);
    }
}

// The smoothed height offset of func_8027FC18 with both outputs in one local.
float height_offset(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t local, float gain2) {
    set_gpr(ctx, reg::a0, local);
    set_gpr(ctx, reg::a1, f32_to_bits(1.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(200.0f));
    set_gpr(ctx, reg::a3, local);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(gain2));
    sw(rdram, frame.outgoing_arg(1), f32_to_bits(200.0f));
    GVDA_CALL(func_8027FC18);
    // Both outputs share this address, so the value read here is the one the callee stored last.
    return lwc1(rdram, local);
}

// Distance of the target to the segment a-b: to its nearest point (`near`, a frame local),
// capped at the limit.
float segment_distance(uint8_t* rdram, velkor_context* ctx, uint32_t t, uint32_t a, uint32_t b, uint32_t near,
                       float limit) {
    const float ex = fx(rdram, b, 0) - fx(rdram, a, 0);
    const float ey = fx(rdram, b, 1) - fx(rdram, a, 1);
    const float ez = fx(rdram, b, 2) - fx(rdram, a, 2);
    const float length2 = ex * ex + ey * ey + ez * ez;
    // A zero-length segment keeps s at 0, which avoids dividing by zero and makes the nearest
    // point a itself.
    float s = 0.0f;
    if (length2 > 0.0f) {
        s = ((fx(rdram, t, 0) - fx(rdram, a, 0)) * ex + (fx(rdram, t, 1) - fx(rdram, a, 1)) * ey +
             (fx(rdram, t, 2) - fx(rdram, a, 2)) * ez) /
            length2;
        // Clamping keeps the point on the segment. With a = (0,0,0), b = (10,0,0) and t =
        // (15,0,0), s is 150 / 100 = 1.5, becomes 1, and the nearest point is b.
        s = std::clamp(s, 0.0f, 1.0f);
    }
    set_vector(rdram, near, fx(rdram, a, 0) + s * ex, fx(rdram, a, 1) + s * ey, fx(rdram, a, 2) + s * ez);
    set_gpr(ctx, reg::a0, t);
    set_gpr(ctx, reg::a1, near);
    GVDA_CALL(func_8028AC28);
    return std::min(get_f32(ctx, 0), limit);
}

// Moves the s16 at `at` toward the goal by `step` without passing it.
void step_toward(uint8_t* rdram, uint32_t at, int32_t goal, int32_t step) {
    int32_t v = lh(rdram, at);
    // The step must not be negative, or the value would move away from the goal. From 95 toward
    // 100 by 30 gives 100, not 125; a step of 0 leaves the value where it is.
    v = v < goal ? std::min(v + step, goal) : std::max(v - step, goal);
    sh(rdram, at, static_cast<uint16_t>(v));
}

} // namespace

// Eases the two mode offsets: a toward the limit f12 (or 0) by 30, b toward the maximum a1
// (or 0) by a thirteenth of it.
GVDA_FUNC(func_80281188) {
    const float limit = get_f32(ctx, 12);
    int32_t maximum = static_cast<int16_t>(gpr(ctx, reg::a1));
    const bool zoomed = (lhu(rdram, flags_a) & 0x2) != 0;

    int32_t a = lh(rdram, offset_a);
    if (a < 0) {
        a = std::min(a + 30, 0);
    } else if (static_cast<float>(a) > limit) {
        a -= 30;
        if (static_cast<float>(a) < limit) {
            a = trunc_w(limit);
        }
    } else if (zoomed) {
        a += 30;
        // The limit is fractional but the offset is an integer: at limit 250.5, 240 rises to 270
        // and is stored as 250. Later zoomed calls repeat 250 to 280 to 250, so it holds steady.
        if (static_cast<float>(a) > limit) {
            a = trunc_w(limit);
        }
    } else {
        a = std::max(a - 30, 0);
    }
    sh(rdram, offset_a, static_cast<uint16_t>(a));

    // Halving comes before the step is derived, so both goal and speed are halved: 1300 becomes
    // 650 and the step falls from 100 to 50.
    if (lw(rdram, global::place_code) == 130 && records::camera::mode::load(rdram, lw(rdram, global::active_camera)) == 2) {
        maximum /= 2;
    }
    // Integer division drops the remainder, so a maximum of 100 steps by 7 and needs 15 calls, the
    // last one cut short at the goal. A maximum from 0 to 12 gives a step of 0 and no movement.
    step_toward(rdram, offset_b, zoomed ? maximum : 0, maximum / 13);
}

// Forwards to func_8028B9C4 with a1 forced to 0, leaving the caller's a0 in place as the first
// argument.
GVDA_FUNC(func_802813BC) {
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_8028B9C4);
}

// Path-following mode: a0 camera, a1 focus out, a2 position in and out; v0 = the yaw from the
// focus to the position.
GVDA_FUNC(func_80281904) {
    const uint32_t cam = gpr(ctx, reg::a0);
    const uint32_t focus_out = gpr(ctx, reg::a1);
    const uint32_t position = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0xD8);
    const uint32_t v = frame.slot(0xD4);
    const uint32_t P = frame.slot(0xC8), A = frame.slot(0xBC), B = frame.slot(0xB0);
    const uint32_t F = frame.slot(0xA4), S = frame.slot(0x98), D = frame.slot(0x8C);
    const uint32_t Q = frame.slot(0x80), K = frame.slot(0x74), near = frame.slot(0x68);
    const uint32_t length = frame.slot(0x64), distance = frame.slot(0x60);
    const uint32_t triple = frame.slot(0x58); // s16 pitch, yaw, roll
    const uint32_t pitch = frame.slot(0x54), yaw = frame.slot(0x56);
    constexpr float g = 0.5f;

    const uint32_t i = lw(rdram, path_index);
    const uint32_t current = path_point(rdram, i);
    // P keeps the position as it was on entry; the segment-change code further down needs it to
    // measure the jump.
    copy_vector(rdram, ctx, P, position);
    copy_vector(rdram, ctx, A, point_vector::at(current));
    copy_vector(rdram, ctx, B, point_vector::at(path_point(rdram, i + 1)));
    const float focus_blend = point_focus_blend::load(rdram, current);
    const float position_blend = point_position_blend::load(rdram, current);

    const float lift = height_offset(rdram, ctx, frame, v, lwc1(rdram, path_height_constant));
    uint32_t t = target_position(rdram);
    set_vector(rdram, F, fx(rdram, t, 0), fx(rdram, t, 1) + 150.0f + lift, fx(rdram, t, 2));
    // S is the midpoint of the current segment, and D and Q below are offsets from it.
    for (int k = 0; k < 3; ++k) {
        swc1(rdram, S + 4 * k, fx(rdram, A, k) + g * (fx(rdram, B, k) - fx(rdram, A, k)));
    }

    measure(rdram, ctx, frame, A, B, length, pitch, yaw);
    const int16_t p = lh(rdram, pitch), y = lh(rdram, yaw);
    for (int k = 0; k < 3; ++k) {
        swc1(rdram, D + 4 * k, fx(rdram, F, k) - fx(rdram, S, k));
        swc1(rdram, Q + 4 * k, fx(rdram, P, k) - fx(rdram, S, k));
    }
    // Undoing the yaw and then the pitch of the segment lines it up with the z axis. From here on,
    // z measures along the segment and x and y measure away from it.
    for (const uint32_t vec : {D, Q}) {
        turn(rdram, ctx, true, vec, -y);
        turn(rdram, ctx, false, vec, -p);
    }
    // K must take the z of D now, because D is overwritten with the camera offset a few lines
    // below.
    set_vector(rdram, K, 0.0f, 0.0f, fx(rdram, D, 2));
    float qz = fx(rdram, Q, 2);
    const float dz = fx(rdram, D, 2);
    // focus_blend acts as a distance here: the camera may lead or trail the target along the
    // segment by at most that much. With dz = 100 and focus_blend = 50, a qz of 400 becomes 150.
    if (qz < dz - focus_blend) {
        qz = dz - focus_blend;
    } else if (qz > dz + focus_blend) {
        qz = dz + focus_blend;
    }
    set_vector(rdram, D, -position_blend * fx(rdram, D, 0), position_blend * fx(rdram, D, 1), qz);
    swc1(rdram, K, fx(rdram, K, 0) * lwc1(rdram, path_focus_scale_x));
    swc1(rdram, K + 4, fx(rdram, K, 1) * lwc1(rdram, path_focus_scale_y));

    sh(rdram, triple, static_cast<uint16_t>(p));
    // Half a turn is taken off the yaw, and the 16-bit store wraps it: 0x2000 becomes 0xA000.
    sh(rdram, triple + 2, static_cast<uint16_t>(y - 0x8000));
    sh(rdram, triple + 4, 0);
    set_gpr(ctx, reg::a0, position);
    set_gpr(ctx, reg::a1, A);
    set_gpr(ctx, reg::a2, D);
    set_gpr(ctx, reg::a3, triple);
    GVDA_CALL(func_8028CBF0);
    // The angles from A to the new position turn the focus offset back.
    measure(rdram, ctx, frame, A, cam + 0x10, distance, triple, triple + 2);
    // K's z was counted from the midpoint, so it is taken from half the segment length: length 400
    // and z 50 give 150.
    swc1(rdram, K + 8, 0.5f * lwc1(rdram, length) - fx(rdram, K, 2));
    set_gpr(ctx, reg::a0, cam + 0x04);
    set_gpr(ctx, reg::a1, A);
    set_gpr(ctx, reg::a2, K);
    set_gpr(ctx, reg::a3, triple);
    GVDA_CALL(func_8028CBF0);

    // Bit 0x8 is left by the segment switch at the end of an earlier call. It is consumed once
    // here, storing the gap between the entry position and the newly computed one, so the new
    // segment starts from where the camera already was.
    if ((lhu(rdram, flags_b) & 0x8) != 0) {
        sh(rdram, flags_b, lhu(rdram, flags_b) & ~0x8);
        for (int k = 0; k < 3; ++k) {
            swc1(rdram, path_offset + 4 * k, fx(rdram, P, k) - fx(rdram, cam + 0x10, k));
        }
    }
    // Runs on every call, not only after a switch; path_offset is global, so what remains of the
    // gap carries over to the next call.
    for (uint32_t k = 0; k < 3; ++k) {
        set_gpr(ctx, reg::a0, path_offset + 4 * k);
        set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(0.025f));
        GVDA_CALL(func_802893F4);
    }
    set_gpr(ctx, reg::a0, cam + 0x10);
    set_gpr(ctx, reg::a1, path_offset);
    GVDA_CALL(func_8037888C);

    t = target_position(rdram);
    uint32_t index = lw(rdram, path_index);
    // This test guards the read of point index + 2, which the following segment needs.
    if (point_has_next::load(rdram, path_point(rdram, index)) != 0) {
        const float next = segment_distance(rdram, ctx, t, point_vector::at(path_point(rdram, index + 1)),
                                            point_vector::at(path_point(rdram, index + 2)), near, 400.0f);
        const float here = segment_distance(rdram, ctx, t, point_vector::at(path_point(rdram, index)),
                                            point_vector::at(path_point(rdram, index + 1)), near, 400.0f);
        // The comparison is strict and both distances are capped, so a target far from both
        // segments changes nothing: 900 and 650 both become 400 and tie.
        if (next < here) {
            sw(rdram, path_index, ++index);
            sh(rdram, flags_b, lhu(rdram, flags_b) | 0x8);
        }
    }
    // Uses the index as just advanced. A forward switch is not undone here, because the segment
    // just left is farther away than the one entered. At index 0 there is no previous segment to
    // read.
    if (static_cast<int32_t>(index) > 0) {
        const float previous = segment_distance(rdram, ctx, t, point_vector::at(path_point(rdram, index - 1)),
                                                point_vector::at(path_point(rdram, index)), near, 700.0f);
        const float here = segment_distance(rdram, ctx, t, point_vector::at(path_point(rdram, index)),
                                            point_vector::at(path_point(rdram, index + 1)), near, 700.0f);
        if (previous < here) {
            sw(rdram, path_index, index - 1);
            sh(rdram, flags_b, lhu(rdram, flags_b) | 0x8);
        }
    }

    copy_vector(rdram, ctx, focus_out, F);
    measure(rdram, ctx, frame, focus_out, position, distance, pitch, yaw);
    set_gpr(ctx, reg::v0, s16_word(lh(rdram, yaw)));
}

// Free mode with height limits: a0 camera, a1 focus out, a2 position; v0 = the yaw from the
// focus to the camera.
GVDA_FUNC(func_80282280) {
    const uint32_t cam = gpr(ctx, reg::a0);
    const uint32_t focus = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x70);
    const uint32_t v = frame.slot(0x6C), distance = frame.slot(0x68);
    const uint32_t triple = frame.slot(0x60); // pitch, yaw, third angle
    const uint32_t R = frame.slot(0x54), surface_out = frame.slot(0x50);
    const uint32_t measured = frame.slot(0x4C), pitch2 = frame.slot(0x48), yaw2 = frame.slot(0x4A);
    const uint32_t cam_pos = cam + 0x10;

    // h sets how far the camera moves horizontally from R toward the target: 0 stays on R, 0.5
    // goes halfway. With R.x = 100, target x = 300 and h = 0.5, the camera gets x = 200.
    float h = 0.5f;
    const float o = 0.0f;
    switch (lw(rdram, global::place_code)) {
    case 65:
    case 241: h = 0.0f; break;
    case 97: h = lwc1(rdram, free_blend_place_97); break;
    default: break;
    }

    set_gpr(ctx, reg::a0, cam);
    GVDA_CALL(func_8028B804);
    set_gpr(ctx, reg::a0, cam);
    GVDA_CALL(func_8028BD98);
    GVDA_CALL(func_8028B784);
    const float lift = height_offset(rdram, ctx, frame, v, lwc1(rdram, free_height_constant));

    uint32_t t = target_position(rdram);
    set_vector(rdram, focus, fx(rdram, t, 0), fx(rdram, t, 1) + 125.0f + lift, fx(rdram, t, 2));
    // Measured before the camera moves, so both the distance used below and the yaw returned at
    // the end belong to the position on entry.
    measure(rdram, ctx, frame, focus, cam_pos, distance, triple, triple + 2);
    sh(rdram, triple + 4, 0);
    for (int k = 0; k < 3; ++k) {
        swc1(rdram, R + 4 * k, fx(rdram, reference_point, k) + fx(rdram, reference_offset, k));
    }

    float height;
    // status_height_none is a marker compared exactly, so it must be stored with the same value.
    // In these cases extra_height is used as an absolute height; otherwise status_height is
    // relative to the y of R.
    if (lh(rdram, target_status_kind) == 10 || lwc1(rdram, status_height) == lwc1(rdram, status_height_none)) {
        height = lwc1(rdram, extra_height);
    } else {
        height = lwc1(rdram, status_height) + fx(rdram, R, 1) + o;
    }
    const float d = lwc1(rdram, distance);
    // A camera closer than 300 is raised by the shortfall, so a distance of 220 adds 80.
    if (d < 300.0f) {
        height += 300.0f - d;
    }

    // The probe uses the camera's old x and z, since the new ones are written only further down.
    // It starts 100 below the wanted height.
    set_f32(ctx, 12, fx(rdram, cam_pos, 0));
    set_f32(ctx, 14, height - 100.0f);
    set_gpr(ctx, reg::a2, f32_to_bits(fx(rdram, cam_pos, 2)));
    set_gpr(ctx, reg::a3, surface_out);
    GVDA_CALL(func_80381264);
    const float over = get_f32(ctx, 0);
    // Keeps the camera at least 125 below the surface found: with a surface at 1000, a height of
    // 950 becomes 875. The marker value means there is no surface to respect.
    if (over != lwc1(rdram, no_surface_height) && height > over - 125.0f) {
        height = over - 125.0f;
    }

    t = target_position(rdram);
    if ((lhu(rdram, flags_b) & 0x1) != 0) {
        set_gpr(ctx, reg::a0, cam_pos + 4);
        set_gpr(ctx, reg::a1, f32_to_bits(height));
        set_gpr(ctx, reg::a2, f32_to_bits(15.0f));
        GVDA_CALL(func_802899CC);
    } else {
        // Only this direct branch keeps the camera from dropping more than 500 below the target:
        // with the target at 1000, a height of 300 becomes 500.
        if (height < fx(rdram, t, 1) - 500.0f) {
            height = fx(rdram, t, 1) - 500.0f;
        }
        swc1(rdram, cam_pos + 4, height);
    }
    t = target_position(rdram);
    swc1(rdram, cam_pos, fx(rdram, R, 0) + h * (fx(rdram, t, 0) - fx(rdram, R, 0)));
    swc1(rdram, cam_pos + 8, fx(rdram, R, 2) + h * (fx(rdram, t, 2) - fx(rdram, R, 2)));

    // Places with h = 0 skip the distance cap, so there the camera stays on R however far off the
    // target is. Elsewhere it is pulled in to 1000 along the same pitch and yaw.
    if (h != 0.0f) {
        measure(rdram, ctx, frame, cam + 0x04, cam_pos, measured, pitch2, yaw2);
        if (lwc1(rdram, measured) > 1000.0f) {
            place(rdram, ctx, frame, cam + 0x04, cam_pos, 1000.0f, lh(rdram, pitch2), lh(rdram, yaw2));
        }
    }
    set_gpr(ctx, reg::v0, s16_word(lh(rdram, triple + 2)));
}

// Fixed-distance mode with floor and region-height checks; v0 = the yaw of func_80282D78.
GVDA_FUNC(func_80283340) {
    const uint32_t cam = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x60);
    const uint32_t E = frame.slot(0x54), W = frame.slot(0x48), surface_out = frame.slot(0x44);
    const uint32_t distance = frame.slot(0x40), pitch = frame.slot(0x3C), yaw = frame.slot(0x3E);
    const uint32_t cam_pos = cam + 0x10;

    // E keeps the entry position for func_8028F670 later on, while W is a scratch copy for
    // func_80282D78. Only x and z of W go straight back to the camera; its y is passed separately
    // as a height goal.
    copy_vector(rdram, ctx, E, cam_pos);
    copy_vector(rdram, ctx, W, cam_pos);
    sh(rdram, flags_a, lhu(rdram, flags_a) & ~0x100);
    set_gpr(ctx, reg::a0, cam);
    set_gpr(ctx, reg::a1, cam + 4);
    set_gpr(ctx, reg::a2, W);
    GVDA_CALL(func_80282D78);
    // Saved at once because the calls that follow can overwrite v0.
    const uint32_t result = s16_word(static_cast<int16_t>(gpr(ctx, reg::v0)));
    swc1(rdram, cam_pos, fx(rdram, W, 0));
    swc1(rdram, cam_pos + 8, fx(rdram, W, 2));

    if (records::camera::mode::load(rdram, cam) == 8) {
        set_f32(ctx, 12, fx(rdram, cam_pos, 0));
        set_f32(ctx, 14, fx(rdram, cam_pos, 1));
        set_gpr(ctx, reg::a2, f32_to_bits(fx(rdram, cam_pos, 2)));
        set_gpr(ctx, reg::a3, surface_out);
        GVDA_CALL(func_80381900);
        const float floor = get_f32(ctx, 0) + 120.0f;
        float wy = static_cast<float>(lh(rdram, player::address + 0x76)) + 120.0f;
        // The higher of the two heights wins, each with 120 added: 300 from the player record and
        // 500 from the query give 420 and 620, so 620 is used.
        if (wy < floor) {
            wy = floor;
        }
        swc1(rdram, W + 4, wy);
    }

    set_gpr(ctx, reg::a0, cam);
    set_gpr(ctx, reg::a1, f32_to_bits(fx(rdram, W, 1)));
    set_gpr(ctx, reg::a2, f32_to_bits(50.0f));
    GVDA_CALL(func_8028C8F0);
    set_f32(ctx, 12, fx(rdram, cam_pos, 0));
    set_f32(ctx, 14, fx(rdram, cam_pos, 2));
    GVDA_CALL(func_80381BA0);
    // Bit 0x4000 is recomputed on every call and includes the boundary: with a queried height of
    // 900 it is set at camera y 1000 and cleared at 1001.
    if (get_f32(ctx, 0) + 100.0f >= fx(rdram, cam_pos, 1)) {
        sh(rdram, flags_a, lhu(rdram, flags_a) | 0x4000);
    } else {
        sh(rdram, flags_a, lhu(rdram, flags_a) & ~0x4000);
    }

    set_gpr(ctx, reg::a0, cam_pos);
    set_gpr(ctx, reg::a1, E);
    GVDA_CALL(func_8028F670);
    measure(rdram, ctx, frame, cam + 0x04, cam_pos, distance, pitch, yaw);
    // The cap comes after func_8028F670 so that it applies to the position that call leaves
    // behind. The direction is kept and only the distance is cut to 800.
    if (lwc1(rdram, distance) > 800.0f) {
        place(rdram, ctx, frame, cam + 0x04, cam_pos, 800.0f, lh(rdram, pitch), lh(rdram, yaw));
    }
    set_gpr(ctx, reg::a0, cam);
    GVDA_CALL(func_802804F4);
    set_gpr(ctx, reg::v0, result);
}

namespace {

// The twins: focus and position placed behind the target; v0 = that yaw.
void behind_target(uint8_t* rdram, velkor_context* ctx, float distance, int32_t pitch) {
    const uint32_t focus = gpr(ctx, reg::a1);
    const uint32_t position = gpr(ctx, reg::a2);
    // Adding 0x8000 turns the target's yaw by half a turn, and the cast wraps the sum to 16 bits:
    // 0x4000 with no offset becomes 0xC000, that is -16384.
    const int16_t yaw = static_cast<int16_t>(lh(rdram, target(rdram) + 0x12) + lh(rdram, yaw_offset) + 0x8000);
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, focus);
    set_gpr(ctx, reg::a1, position);
    set_gpr(ctx, reg::a2, f32_to_bits(125.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(125.0f));
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(distance));
    sw(rdram, frame.outgoing_arg(1), s16_word(pitch));
    sw(rdram, frame.outgoing_arg(2), s16_word(yaw));
    GVDA_CALL(func_8027FE20);
    // Set after the call, which may leave something else in v0.
    set_gpr(ctx, reg::v0, s16_word(yaw));
}

} // namespace

// With 65536 units to a full turn, the pitch of 1456 is about 8 degrees. The distance is read from
// memory on each call.
GVDA_FUNC(func_80283A68) { behind_target(rdram, ctx, lwc1(rdram, lower_fixed_distance), 1456); }

// The steeper twin: 5461 units are about 30 degrees, at a constant distance.
GVDA_FUNC(func_802850EC) { behind_target(rdram, ctx, 800.0f, 5461); }

// Pushes the point a0 out of walls (a1 vertical offset, a2 radius; f32 bits); v0 = the walls found.
GVDA_FUNC(func_80288F5C) {
    const uint32_t point = gpr(ctx, reg::a0);
    const uint32_t offset = gpr(ctx, reg::a1);
    const float radius = bits_to_f32(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 0x50);
    // Query record: position at 0x00, vertical offset at 0x0C, radius at 0x10, the s16 count of
    // walls at 0x16 and wall addresses from 0x18. With a count of 0 the point stays as it was.
    const uint32_t query = frame.slot(0x20);
    copy_vector(rdram, ctx, query, point);
    sw(rdram, query + 0x0C, offset);
    swc1(rdram, query + 0x10, radius);
    set_gpr(ctx, reg::a0, query);
    GVDA_CALL(func_80380E8C);
    const int16_t n = lh(rdram, query + 0x16);
    for (int32_t pass = 0; pass < n; ++pass) {
        const uint32_t wall = lw(rdram, query + 0x18 + 4 * (n - 1));
        const float nx = surface::normal_x::load(rdram, wall);
        const float ny = surface::normal_y::load(rdram, wall);
        const float nz = surface::normal_z::load(rdram, wall);
        // The point is loaded again on each pass, so a pass sees the push made by the one before.
        float px = fx(rdram, point, 0);
        const float py = fx(rdram, point, 1);
        float pz = fx(rdram, point, 2);
        const float d = nx * px + ny * py + nz * pz + surface::plane_offset::load(rdram, wall);
        const float depth = d < 0.0f ? -d : d;
        // Works on both sides of the plane and ends on the side the normal faces. With normal
        // (1,0,0) and radius 50, d = 20 moves x by 30 and d = -10 moves it by 60, both ending 50
        // in front. Only x and z are stored, so the height is unchanged.
        if (depth < radius) {
            px += nx * (radius - d);
            pz += nz * (radius - d);
            swc1(rdram, point, px);
            swc1(rdram, point + 8, pz);
        }
    }
    set_gpr(ctx, reg::v0, s16_word(n));
}
