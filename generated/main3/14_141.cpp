// View transitions, preset checks and wall avoidance.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

// Moves a game camera's view; arguments sit in MIPS registers held in ctx, data in rdram, and
// results return in v0 or f0. func_8028CE24 blends a view toward its goals one frame at a time,
// keeping its offsets at fixed addresses between calls, then can hold the result off floor and
// walls. func_8028F914 sweeps spheres from the subject toward the eye and turns a yaw when a wall
// blocks. The small routines choose modes or hand a point to func_8028D44C. Bits in camera_flags_b
// link calls: 0x0400 requests fresh start offsets and 0x0020 reports a wall near the eye.
constexpr uint32_t sequence_record_size = 36;
constexpr uint32_t sequence_record_count = 10;
constexpr uint8_t fixed_point_mode = 13;

// The transition's offsets: distance, pitch and yaw of the position from the goal focus, and of
// the focus.
constexpr uint32_t position_pitch = 0x8033C5C0;
constexpr uint32_t position_yaw = 0x8033C5C2;
constexpr uint32_t position_distance = 0x8033C5C4;
// func_8028CE24 fills both groups of offsets when flag 0x0400 is set and steps them on later
// calls, so their values must survive from frame to frame.
constexpr uint32_t focus_pitch = 0x8033C5C8;
constexpr uint32_t focus_yaw = 0x8033C5CA;
constexpr uint32_t focus_distance = 0x8033C5CC;
// This is an address, not a height: the f32 stored there is compared for equality with the floor
// query's result to detect that no floor was found.
constexpr uint32_t no_floor_height = 0x8033736C;
constexpr float floor_clearance = 125.0f;
constexpr float view_wall_radius = 100.0f;

// Wall query record of func_80380E8C.
namespace wall_query {
constexpr uint32_t size = 0x28;
// Four wall words starting at 0x18 end at 0x28, which is exactly the record size; a longer list
// would run into the distance slot that func_8028F914 keeps right after the query.
constexpr uint32_t offset = 0x0C, radius = 0x10, count = 0x16, walls = 0x18;
} // namespace wall_query
// Tied to the 0.125 step in func_8028F914: eight steps give fractions 0 to 0.875, so the sweep
// stops short of the eye itself. Change both together.
constexpr int sweep_steps = 8;

// The pointer is reloaded on each call, so a changed subject is picked up at once. The position
// follows the word at offset 0, which func_8028E098 tests as a code.
uint32_t subject_position(uint8_t* rdram) { return lw(rdram, global::camera_subject_pointer) + 0x04; }

// Copies raw words rather than floats, so the bits arrive unchanged; the vector is three words, 12
// bytes.
void copy_vector(uint8_t* rdram, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, to + i, lw(rdram, from + i));
    }
}

// Distance, pitch and yaw from `from` to `to` into the f32 and the two s16 at the addresses.
void measure(uint8_t* rdram, velkor_context* ctx, uint32_t from, uint32_t to, uint32_t distance, uint32_t pitch,
             uint32_t yaw) {
    // The callee takes five arguments. Four fit in a0 to a3 and the fifth goes in the stack slot
    // after their 16 home bytes, hence a frame of its own.
    StackFrame frame(ctx, 0x18);
    sw(rdram, frame.outgoing_arg(0), yaw);
    set_gpr(ctx, reg::a0, from);
    set_gpr(ctx, reg::a1, to);
    set_gpr(ctx, reg::a2, distance);
    set_gpr(ctx, reg::a3, pitch);
    GVDA_CALL(func_8037A69C);
}

// result = origin + the spherical offset (distance, pitch, yaw).
void place(uint8_t* rdram, velkor_context* ctx, uint32_t origin, uint32_t result, float distance, int16_t pitch,
           int16_t yaw) {
    StackFrame frame(ctx, 0x18);
    // Sign extension matters because the callee receives a full word: a yaw of -1 has to arrive as
    // 0xFFFFFFFF, not 0x0000FFFF.
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(yaw)));
    set_gpr(ctx, reg::a0, origin);
    set_gpr(ctx, reg::a1, result);
    // Floats that follow integer arguments travel in integer registers under this calling
    // convention, so the distance is passed as its bit pattern.
    set_gpr(ctx, reg::a2, f32_to_bits(distance));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(pitch)));
    GVDA_CALL(func_8037A788);
}

// Steps the s16 at `value` toward `target` by |step|.
void step_angle(uint8_t* rdram, velkor_context* ctx, uint32_t value, int32_t target, int32_t step) {
    set_gpr(ctx, reg::a0, value);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(target));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(step));
    GVDA_CALL(func_8028976C);
}

// Steps the f32 at `value` toward `target` by `step`.
void step_float(uint8_t* rdram, velkor_context* ctx, uint32_t value, float target, float step) {
    set_gpr(ctx, reg::a0, value);
    set_gpr(ctx, reg::a1, f32_to_bits(target));
    set_gpr(ctx, reg::a2, f32_to_bits(step));
    GVDA_CALL(func_802899CC);
}

// The quotient is truncated, so a span of -1000 over 30 frames gives 33. Working in 32 bits lets a
// span of -32768 be negated without overflow. The frame count must not be zero; func_8028CE24
// calls this only with at least one frame left.
int32_t angle_step(int32_t span, int16_t frames) {
    return static_cast<int32_t>(div32(span < 0 ? -span : span, frames).lo);
}

// The walls met by the sphere (point, radius); 0 when none, else the last one listed. The
// query lists at most four walls (its count) while v0 counts every wall that pushed.
uint32_t wall_at(uint8_t* rdram, velkor_context* ctx, uint32_t query, const float point[3], float radius) {
    for (uint32_t i = 0; i < 3; ++i) {
        swc1(rdram, query + 4 * i, point[i]);
    }
    // The query record is reused between calls, so the point, offset and radius are written again
    // before every query.
    swc1(rdram, query + wall_query::offset, 0.0f);
    swc1(rdram, query + wall_query::radius, radius);
    set_gpr(ctx, reg::a0, query);
    GVDA_CALL(func_80380E8C);
    if (gpr(ctx, reg::v0) == 0) {
        return 0;
    }
    const int32_t listed = lh(rdram, query + wall_query::count);
    // The count is one-based: with three walls listed, the address read is the one at walls + 8.
    return lw(rdram, query + wall_query::walls + 4 * static_cast<uint32_t>(listed - 1));
}

// The angle along the wall: its normal's angle plus a quarter turn.
int16_t wall_angle(uint8_t* rdram, velkor_context* ctx, uint32_t wall) {
    // The z component goes first and x second, the order that yields a yaw measured from the z
    // axis.
    set_f32(ctx, 12, surface::normal_z::load(rdram, wall));
    set_f32(ctx, 14, surface::normal_x::load(rdram, wall));
    GVDA_CALL(func_8037A9A8);
    // The sum is cut to 16 bits so it wraps like any other angle: 0x6000 plus 0x4000 becomes
    // 0xA000, which reads as -24576.
    return static_cast<int16_t>(gpr(ctx, reg::v0) + 0x4000);
}

// Reads, merges and writes back the halfword, so the other flag bits keep their values;
// clear_flags_b does the same with the mask inverted.
void set_flags_b(uint8_t* rdram, uint16_t bits) { sh(rdram, global::camera_flags_b, static_cast<uint16_t>(lhu(rdram, global::camera_flags_b) | bits)); }
void clear_flags_b(uint8_t* rdram, uint16_t bits) { sh(rdram, global::camera_flags_b, static_cast<uint16_t>(lhu(rdram, global::camera_flags_b) & ~bits)); }

void set_mode(uint8_t* rdram, velkor_context* ctx, uint32_t view, uint32_t mode) {
    set_gpr(ctx, reg::a0, view);
    set_gpr(ctx, reg::a1, mode);
    set_gpr(ctx, reg::a2, 90);
    GVDA_CALL(func_80286088);
}

// Sign-extends the coordinates to words, as func_8028D44C expects them in a1 to a3. Its changed
// result stays in v0 for the caller of the wrapper.
void fixed_point(uint8_t* rdram, velkor_context* ctx, uint32_t view, int16_t x, int16_t y, int16_t z) {
    set_gpr(ctx, reg::a0, view);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(x)));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(y)));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(z)));
    GVDA_CALL(func_8028D44C);
}

} // namespace

// Clears the ten sequence records.
GVDA_FUNC(func_8028C038) {
    for (uint32_t k = 0; k < sequence_record_count; ++k) {
        const uint32_t record = global::sequence_work + sequence_record_size * k;
        // A record is one word, two 12-byte vectors at 0x04 and 0x10, an s16 triple at 0x1C and a
        // last s16 at 0x22, which together fill its 36 bytes.
        sw(rdram, record, 0);
        for (uint32_t point : {0x04u, 0x10u}) {
            // The argument registers are loaded anew for every call because a callee is free to
            // overwrite them.
            set_gpr(ctx, reg::a0, record + point);
            set_gpr(ctx, reg::a1, 0);
            set_gpr(ctx, reg::a2, 0);
            set_gpr(ctx, reg::a3, 0);
            GVDA_CALL(func_80378840);
        }
        set_gpr(ctx, reg::a0, record + 0x1C);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, 0);
        GVDA_CALL(func_8037897C);
        sh(rdram, record + 0x22, 0);
    }
}

// Empty: spills its arguments to their home slots.
GVDA_FUNC(func_8028C9AC) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 0x0, gpr(ctx, reg::a0));
    sw(rdram, sp + 0x4, gpr(ctx, reg::a1));
    sw(rdram, sp + 0x8, gpr(ctx, reg::a2));
    sw(rdram, sp + 0xC, gpr(ctx, reg::a3));
}

// Moves the fixed view point; v0 = 1 when it changed.
GVDA_FUNC(func_8028D44C) {
    const uint32_t view = gpr(ctx, reg::a0);
    const float point[3] = {static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1))),
                            static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a2))),
                            static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3)))};
    uint32_t changed = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        // The comparison has to come before the loop that stores the new point, otherwise the two
        // would always match.
        if (point[i] != lwc1(rdram, global::vector_8032df6c + 4 * i)) {
            changed = 1;
        }
    }
    if (changed != 0) {
        // Flag 0x0001 is dropped when the point moves, and again below when the mode is entered,
        // so a repeated call with the same point in mode 13 leaves it as it is.
        clear_flags_b(rdram, 0x0001);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        swc1(rdram, global::vector_8032df6c + 4 * i, point[i]);
    }
    // Entering the mode moves the view at once, but takes its height from the subject: for point
    // (1371, 360, -1302) the view gets x 1371, z -1302 and the subject's y. While the mode is
    // already 13 the view is not touched here. v0 reports the point alone, so it can be 0 even
    // when the mode was switched.
    if (camera::mode::load(rdram, view) != fixed_point_mode) {
        clear_flags_b(rdram, 0x0001);
        camera::mode::store(rdram, view, fixed_point_mode);
        const uint32_t subject = lw(rdram, global::camera_subject_pointer);
        swc1(rdram, view + 0x10, point[0]);
        swc1(rdram, view + 0x14, lwc1(rdram, subject + 0x8));
        swc1(rdram, view + 0x18, point[2]);
    }
    set_gpr(ctx, reg::v0, changed);
}

GVDA_FUNC(func_8028DBF4) { sh(rdram, global::camera_flags_a, static_cast<uint16_t>(lhu(rdram, global::camera_flags_a) | 0x0040)); }

GVDA_FUNC(func_8028EC04) { set_flags_b(rdram, 0x0010); }

GVDA_FUNC(func_8028DE2C) {
    // a0 passes through untouched; only the second argument is supplied, as the bits of the float.
    set_gpr(ctx, reg::a1, f32_to_bits(1536.0f));
    GVDA_CALL(func_8028DCA4);
}

GVDA_FUNC(func_8028DF6C) {
    const uint32_t view = gpr(ctx, reg::a0);
    set_flags_b(rdram, 0x1000);
    set_mode(rdram, ctx, view, 2);
}

// Mode 181 unless the subject's state code is 6443 or 6444.
GVDA_FUNC(func_8028E098) {
    const uint32_t view = gpr(ctx, reg::a0);
    const uint32_t code = lw(rdram, lw(rdram, global::camera_subject_pointer));
    if (code != 6443 && code != 6444) {
        set_gpr(ctx, reg::a0, view);
        set_gpr(ctx, reg::a1, 181);
        GVDA_CALL(func_8028C13C);
    }
}

// Moves the view point to a set place when the floor under it is above -110.
GVDA_FUNC(func_8028E210) {
    const uint32_t view = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x20);
    // The floor query also needs an address for the surface it finds; this slot takes it and is
    // not read afterwards.
    const uint32_t surface = frame.slot(0x1C);
    set_f32(ctx, 12, lwc1(rdram, view + 0x10));
    set_f32(ctx, 14, lwc1(rdram, view + 0x14));
    // The first two floats go in f12 and f14, but the third goes in a2, so z is loaded as raw
    // bits.
    set_gpr(ctx, reg::a2, lw(rdram, view + 0x18));
    set_gpr(ctx, reg::a3, surface);
    GVDA_CALL(func_80381900);
    // Both conditions have to hold: the floor height returned in f0 is above -110, and
    // yaw_hold_counter is zero. A floor at exactly -110 leaves the view alone.
    if (get_f32(ctx, 0) > -110.0f && lh(rdram, global::yaw_hold_counter) == 0) {
        swc1(rdram, view + 0x10, -980.0f);
        swc1(rdram, view + 0x14, 249.0f);
        swc1(rdram, view + 0x18, -1398.0f);
    }
}

GVDA_FUNC(func_8028E3F0) { GVDA_CALL(func_8028E298); }

GVDA_FUNC(func_8028E758) { fixed_point(rdram, ctx, gpr(ctx, reg::a0), -1893, 320, 2327); }

GVDA_FUNC(func_8028E790) { fixed_point(rdram, ctx, gpr(ctx, reg::a0), 1371, 360, -1302); }

GVDA_FUNC(func_8028E868) {
    const uint32_t view = gpr(ctx, reg::a0);
    // The flag is stored before the call, so func_8028D658 already runs with it set.
    camera::preset_flag::store(rdram, view, 1);
    set_gpr(ctx, reg::a0, view);
    GVDA_CALL(func_8028D658);
}

GVDA_FUNC(func_8028EBC0) {
    const uint32_t view = gpr(ctx, reg::a0);
    camera::preset_flag::store(rdram, view, 1);
    fixed_point(rdram, ctx, view, -204, 807, 204);
}

// Picks the view mode by the place number.
GVDA_FUNC(func_8028ED98) {
    const uint32_t view = gpr(ctx, reg::a0);
    switch (lh(rdram, global::data_8033c5f0)) {
    case 11:
    case 102:
    case 121:
        // Mode 4 is left in place for these three places; any other mode is sent to 16.
        if (camera::mode::load(rdram, view) != 4) {
            set_mode(rdram, ctx, view, 16);
        }
        break;
    case 105:
        set_mode(rdram, ctx, view, 14);
        break;
    default:
        set_mode(rdram, ctx, view, 1);
        break;
    }
}

// v0 = -1 when code a0 is already pending, 1 when it is passed on, 0 while a sequence runs.
GVDA_FUNC(func_8029000C) {
    const uint32_t code = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t argument = gpr(ctx, reg::a1);
    int32_t result = 0;
    // A nonzero pending_camera_mode also gives 0, not just a running sequence, and in both cases
    // the code is dropped without being kept for later.
    if (camera::sequence::load(rdram, lw(rdram, global::active_camera)) == 0 && lbu(rdram, global::pending_camera_mode) == 0) {
        // The code was cut to its low byte above, so it can be compared with the stored byte:
        // 0x105 counts as 5.
        if (lbu(rdram, global::camera_flash_on) == code) {
            result = -1;
        } else {
            set_gpr(ctx, reg::a0, code);
            set_gpr(ctx, reg::a1, argument);
            GVDA_CALL(func_8028FE24);
            result = 1;
        }
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(result));
}

// Two bytes and an s16 triple into a record.
GVDA_FUNC(func_802901A4) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t angles = gpr(ctx, reg::a3);
    // The two bytes are written while a0 still holds the record, since a0 is then reused to point
    // at the triple at offset 2.
    sb(rdram, record, static_cast<uint8_t>(gpr(ctx, reg::a1)));
    sb(rdram, record + 1, static_cast<uint8_t>(gpr(ctx, reg::a2)));
    set_gpr(ctx, reg::a0, record + 2);
    set_gpr(ctx, reg::a1, angles);
    GVDA_CALL(func_8037893C);
}

GVDA_FUNC(func_802904E4) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 60);
    GVDA_CALL(func_80320EC4);
    GVDA_CALL(func_8028B754);
}

// One frame of the view transition: the outs a0 (position) and a1 (focus) move from the start
// points toward the goals a2 and a3 over the frames left; v0 = the yaw from the focus to the
// position while frames are left.
GVDA_FUNC(func_8028CE24) {
    const uint32_t out_position = gpr(ctx, reg::a0), out_focus = gpr(ctx, reg::a1);
    const uint32_t goal_position = gpr(ctx, reg::a2), goal_focus = gpr(ctx, reg::a3);
    const uint32_t sp = gpr(ctx, reg::sp);
    // The fifth and sixth arguments lie at 0x10 and 0x14 above the caller's stack pointer, so they
    // must be read before the new frame moves it. The first is the start position, the second the
    // start focus.
    const uint32_t start_offsets[2] = {lw(rdram, sp + 0x10), lw(rdram, sp + 0x14)};
    StackFrame frame(ctx, 0x60);
    const uint32_t start = frame.slot(0x20), position = frame.slot(0x2C), focus = frame.slot(0x38);
    const uint32_t distance = frame.slot(0x44), pitch = frame.slot(0x48), yaw = frame.slot(0x4A);

    // The goals are written first, so when no frames are left the outs already hold the final
    // view.
    copy_vector(rdram, out_position, goal_position);
    copy_vector(rdram, out_focus, goal_focus);
    if ((lhu(rdram, global::camera_flags_b) & 0x0400) != 0) {
        for (int k = 1; k >= 0; --k) {
            const uint32_t subject = subject_position(rdram);
            for (uint32_t i = 0; i < 12; i += 4) {
                // Shifts the start point by how far the subject moved since the last recorded
                // position. With the subject going from x 100 to 112, a start x of 500 becomes
                // 512, so the blend begins without a jump relative to the subject.
                swc1(rdram, start + i, lwc1(rdram, start_offsets[k] + i) + lwc1(rdram, subject + i) -
                                           lwc1(rdram, global::subject_position_last_frame + i));
            }
            if (k == 1) {
                // Both start points are measured from the goal focus, the same origin that place
                // uses below to turn the stepped offsets back into points.
                measure(rdram, ctx, goal_focus, start, focus_distance, focus_pitch, focus_yaw);
            } else {
                measure(rdram, ctx, goal_focus, start, position_distance, position_pitch, position_yaw);
            }
        }
        // Cleared so that later frames continue from the stepped offsets instead of measuring the
        // start again.
        clear_flags_b(rdram, 0x0400);
    }
    const int32_t frames = lw_s(rdram, global::view_transition_frames);
    if (frames < 1) {
        swc1(rdram, position_distance, 0.0f);
        sh(rdram, position_yaw, 0);
        sh(rdram, position_pitch, 0);
        clear_flags_b(rdram, 0x0800);
    } else {
        const int16_t count = static_cast<int16_t>(frames);
        // position: the stored offset steps toward the goals' own
        measure(rdram, ctx, goal_focus, goal_position, distance, pitch, yaw);
        const float goal_distance = lwc1(rdram, distance);
        const int16_t goal_pitch = lh(rdram, pitch), goal_yaw = lh(rdram, yaw);
        const float distance_gap = goal_distance - lwc1(rdram, position_distance);
        // Dividing the remaining gap by the frames left gives an even pace and an exact finish:
        // from 1000 to 400 in 30 frames the step is 20, next frame 580 / 29 is 20 again, and with
        // one frame left the step is the whole gap.
        step_float(rdram, ctx, position_distance, goal_distance,
                   (distance_gap < 0.0f ? -distance_gap : distance_gap) / static_cast<float>(frames));
        // The difference is cut to 16 bits to get the short way round: goal 28672 and stored
        // -28672 differ by 57344, which wraps to -8192, so the step is based on 8192. What
        // truncation loses is made up later, because the gap is measured anew each frame.
        step_angle(rdram, ctx, position_pitch, goal_pitch,
                   angle_step(static_cast<int16_t>(goal_pitch - lh(rdram, position_pitch)), count));
        step_angle(rdram, ctx, position_yaw, goal_yaw,
                   angle_step(static_cast<int16_t>(goal_yaw - lh(rdram, position_yaw)), count));
        place(rdram, ctx, goal_focus, position, lwc1(rdram, position_distance), lh(rdram, position_pitch),
              lh(rdram, position_yaw));
        // focus: the stored focus angles step toward the goals' and its distance toward 0
        measure(rdram, ctx, goal_position, goal_focus, distance, pitch, yaw);
        const int32_t pitch_step = angle_step(lh(rdram, focus_pitch), count);
        const int32_t yaw_step = angle_step(lh(rdram, focus_yaw), count);
        const float distance_step = lwc1(rdram, focus_distance) / static_cast<float>(frames);
        step_angle(rdram, ctx, focus_pitch, lh(rdram, pitch), pitch_step);
        step_angle(rdram, ctx, focus_yaw, lh(rdram, yaw), yaw_step);
        // The distance shrinks to 0 as the frames run out, and an offset of length 0 places the
        // focus on the goal focus whatever the angles are.
        step_float(rdram, ctx, focus_distance, 0.0f, distance_step);
        place(rdram, ctx, goal_focus, focus, lwc1(rdram, focus_distance), lh(rdram, focus_pitch),
              lh(rdram, focus_yaw));
        copy_vector(rdram, out_focus, focus);
        copy_vector(rdram, out_position, position);
        // the floor and the walls keep the view out
        const bool sequence = camera::sequence::load(rdram, lw(rdram, global::active_camera)) != 0;
        // A running sequence gets these checks regardless of flag 0x2000; outside a sequence that
        // flag turns them off.
        if (sequence || (lhu(rdram, global::camera_flags_a) & 0x2000) == 0) {
            set_f32(ctx, 12, lwc1(rdram, out_position));
            set_f32(ctx, 14, lwc1(rdram, out_position + 4));
            set_gpr(ctx, reg::a2, lw(rdram, out_position + 8));
            set_gpr(ctx, reg::a3, frame.slot(0x4C));
            GVDA_CALL(func_80381900);
            const float floor = get_f32(ctx, 0);
            if (floor != lwc1(rdram, no_floor_height)) {
                // With a floor at 200 the view may not sit below 325, so a height of 250 is raised
                // to 325. This precedes the wall check, which then works at the corrected height.
                const float lowest = floor + floor_clearance;
                if (lwc1(rdram, out_position + 4) < lowest) {
                    swc1(rdram, out_position + 4, lowest);
                }
            }
            {
                StackFrame push(ctx, 0x18);
                sw(rdram, push.outgoing_arg(0), f32_to_bits(view_wall_radius));
                // The coordinates are passed by address so the wall routine can push the point in
                // place.
                set_gpr(ctx, reg::a0, out_position);
                set_gpr(ctx, reg::a1, out_position + 4);
                set_gpr(ctx, reg::a2, out_position + 8);
                set_gpr(ctx, reg::a3, 0);
                GVDA_CALL(func_80380DE8);
            }
        }
        sw(rdram, global::view_transition_frames, static_cast<uint32_t>(frames - 1));
        // Measured after the floor and wall corrections, so the returned yaw matches the position
        // handed back.
        set_gpr(ctx, reg::a0, out_focus);
        set_gpr(ctx, reg::a1, out_position);
        GVDA_CALL(func_8028AAD8);
        const uint32_t result = gpr(ctx, reg::v0);
        // Recorded on both paths, so the subject's movement is at hand if the next call has to set
        // up start offsets.
        copy_vector(rdram, global::subject_position_last_frame, subject_position(rdram));
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(result))));
        return;
    }
    copy_vector(rdram, global::subject_position_last_frame, subject_position(rdram));
}

// Sweeps spheres along the line from the subject to the view position a1; v0 = 3 when a wall
// blocks the view (the yaw at a2 then turns by a3 toward the wall's side), 1 when a wall lies
// near the view end, else 0.
GVDA_FUNC(func_8028F914) {
    const uint32_t view = gpr(ctx, reg::a0), eye = gpr(ctx, reg::a1);
    const uint32_t yaw_at = gpr(ctx, reg::a2);
    const int32_t turn = static_cast<int16_t>(gpr(ctx, reg::a3));
    StackFrame frame(ctx, 0x78);
    const uint32_t query = frame.slot(0x20);
    const uint32_t distance = frame.slot(0x20 + wall_query::size);
    const uint32_t pitch = distance + 4, yaw = distance + 6;
    const uint32_t subject = subject_position(rdram);
    measure(rdram, ctx, subject, eye, distance, pitch, yaw);
    // Cleared at the start of each sweep, so the flag describes this call's result and not an
    // earlier one.
    clear_flags_b(rdram, 0x0020);
    float outer = 150.0f, inner = 100.0f;
    uint32_t result = 0;
    for (int i = 0; i < sweep_steps; ++i) {
        // Step 0 tests the subject's own position and step 7 the point seven eighths of the way to
        // the eye.
        const float t = 0.125f * static_cast<float>(i);
        auto probe = [&](float point[3]) {
            for (uint32_t k = 0; k < 3; ++k) {
                const float s = lwc1(rdram, subject_position(rdram) + 4 * k);
                point[k] = s + (lwc1(rdram, eye + 4 * k) - s) * t;
            }
        };
        float point[3];
        probe(point);
        // The radius grows before use: 180, 210, 240, then 250 for the remaining steps. The inner
        // sphere below runs 120, 140, 160, 180 and then 200.
        outer = outer + 30.0f > 250.0f ? 250.0f : outer + 30.0f;
        uint32_t wall = wall_at(rdram, ctx, query, point, outer);
        // Steps 5 to 7 count as near the eye, from 0.625 of the line onward. The flag is set
        // before the inner sphere is tried, so it can accompany a result of 3 as well as 1.
        if (wall != 0 && i > 4) {
            set_flags_b(rdram, 0x0020);
            if (result == 0) {
                result = 1;
                wall_angle(rdram, ctx, wall);
            }
        }
        probe(point);
        inner = inner + 20.0f > 200.0f ? 200.0f : inner + 20.0f;
        wall = wall_at(rdram, ctx, query, point, inner);
        // Without an inner hit the sweep goes on; a result of 1 from the outer sphere is kept
        // unless a later step ends in 3.
        if (wall == 0) {
            continue;
        }
        const int16_t along = wall_angle(rdram, ctx, wall);
        set_gpr(ctx, reg::a0, subject_position(rdram));
        set_gpr(ctx, reg::a1, eye);
        set_gpr(ctx, reg::a2, wall);
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(along)));
        GVDA_CALL(func_8028A6BC);
        // Three tests in a row can dismiss the wall, and they do not share a convention: this one
        // and func_8028A0F4 must return 0, while func_8028A7EC must return 1 for the wall to
        // count.
        if (gpr(ctx, reg::v0) != 0) {
            continue;
        }
        set_gpr(ctx, reg::a0, view);
        set_gpr(ctx, reg::a1, wall);
        GVDA_CALL(func_8028A7EC);
        if (gpr(ctx, reg::v0) != 1) {
            continue;
        }
        set_gpr(ctx, reg::a0, wall);
        set_gpr(ctx, reg::a1, f32_to_bits(-1.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(150.0f));
        set_gpr(ctx, reg::a3, f32_to_bits(-1.0f));
        GVDA_CALL(func_8028A0F4);
        if (gpr(ctx, reg::v0) != 0) {
            continue;
        }
        // The new yaw is derived from the current yaw and the wall's direction, then approached by
        // at most the turn given in a3, so the view swings over several calls.
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, yaw_at))));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(along)));
        GVDA_CALL(func_8028A080);
        step_angle(rdram, ctx, yaw_at, static_cast<int16_t>(gpr(ctx, reg::v0)), turn);
        result = 3;
        // The first blocking wall ends the sweep, so the yaw turns at most once per call.
        break;
    }
    set_gpr(ctx, reg::v0, result);
}
