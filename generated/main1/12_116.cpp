// Camera pitch from the ground, bounded yaw, the anchored mode step and height clamping.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_115.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera_steps;

namespace {

// Computes camera pitch, yaw and position from the subject record and the surfaces found around
// it, and writes results through guest pointers or v0. The pitch, bounds and height routines stand
// alone, while the anchored step builds a whole view, placing the focus first and then deriving
// the position from it. It also carries state between calls: look_yaw and yaw_hold hold the turn
// in progress, and subject events are consumed as they are handled. Angles are 16-bit, with 65536
// units to a full turn.
constexpr uint32_t anchored_offset = 0x8032DFFC;   // vec3f
constexpr uint32_t anchored_factor = 0x8033719C;   // f32
constexpr uint32_t far_threshold = 0x803371A0;     // f32
constexpr uint32_t far_distance = 0x803371A4;      // f32
constexpr uint32_t anchor_search_height = 0x803371A8;
constexpr uint32_t stage_4_height = 0x803371AC;
constexpr uint32_t z_bound_177_max = 0x80337158, z_bound_177_min = 0x8033715C;
constexpr uint32_t z_bound_145_max = 0x80337160;
constexpr uint32_t z_bound_210_max = 0x80337164, z_bound_210_min = 0x80337168;
// No-floor and no-ceiling values the clamp compares with.
constexpr uint32_t floor_none_a = 0x8033739C, ceiling_none_a = 0x803373A0;
constexpr uint32_t floor_none_b = 0x803373A4, ceiling_none_b = 0x803373A8;
constexpr uint32_t floor_none_c = 0x803373AC, ceiling_none_c = 0x803373B0;

// Signed turn still to be worked off; the sign picks the direction and 0 means no turn.
constexpr uint32_t yaw_hold = global::yaw_hold_counter; // s16

using object_word_124 = Field<uint32_t, 0x124>;

} // namespace

// v0 = the camera pitch for the ground 40 units ahead of the subject along yaw a0.
GVDA_FUNC(func_80280368) {
    const uint32_t yaw = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    // 1456 is about 8 degrees, and it stays the answer unless the ground ahead rises.
    int32_t pitch = 1456;
    const uint32_t s = subject_record(rdram);
    const float sy = lwc1(rdram, s + subject::position + 4);
    const float x = lwc1(rdram, s + subject::position + 0) + sine(rdram, yaw) * 40.0f;
    const float z = lwc1(rdram, s + subject::position + 8) + cosine(rdram, yaw) * 40.0f;
    const float floor = surface_height(rdram, ctx, fn::func_80381900, frame, 0x24, x, sy, z);
    const float diff = floor - sy;
    const uint32_t found = lw(rdram, frame.slot(0x24));
    // The null test comes first because the surface fields are read through this address.
    if (found != 0 && surface::kind::load(rdram, found) != 40 && diff > 0.0f) {
        // A surface with normal_z exactly 0 counts only from a rise of 100: a rise of 60 keeps
        // 1456, while a rise of 120 goes on to the angle call.
        if (!(surface::normal_z::load(rdram, found) == 0.0f && diff < 100.0f)) {
            set_f32(ctx, 12, 40.0f);
            set_f32(ctx, 14, diff);
            GVDA_CALL(func_8037A9A8);
            pitch = 1456 + gpr_s(ctx, reg::v0);
        }
    }
    set_gpr(ctx, reg::v0, s16_arg(pitch));
}

// Keeps a0 inside the bounds of the current stage scene; v0 = the yaw from a1 to it, or a2.
GVDA_FUNC(func_802806A4) {
    const uint32_t point = gpr(ctx, reg::a0), origin = gpr(ctx, reg::a1);
    const uint32_t yaw = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x28);
    // Codes are 16 x stage + scene, so 145 is stage 9 scene 1 and 210 is stage 13 scene 2. In the
    // bounded scenes v0 is what the clamp call leaves there, so nothing may overwrite it after the
    // switch.
    switch (lw_s(rdram, scene_code)) {
    case 145:
        clamp_to_bounds(rdram, ctx, frame, point, origin, 8000.0f, -8000.0f, lwc1(rdram, z_bound_145_max), -8000.0f);
        break;
    case 177:
        clamp_to_bounds(rdram, ctx, frame, point, origin, 4508.0f, -3739.0f, lwc1(rdram, z_bound_177_max),
                        lwc1(rdram, z_bound_177_min));
        break;
    case 209: clamp_to_bounds(rdram, ctx, frame, point, origin, 8192.0f, -8192.0f, 8192.0f, -8192.0f); break;
    case 210:
        clamp_to_bounds(rdram, ctx, frame, point, origin, 2458.0f, -2458.0f, lwc1(rdram, z_bound_210_max),
                        lwc1(rdram, z_bound_210_min));
        break;
    default: set_gpr(ctx, reg::v0, yaw); break;
    }
}

// Anchored mode: focus a1 between the subject and the anchor, position a2 off it; v0 = the yaw.
GVDA_FUNC(func_802826A0) {
    const uint32_t camera = gpr(ctx, reg::a0), focus = gpr(ctx, reg::a1), position = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x60);
    const uint32_t offset = frame.slot(0x4C), anchor = frame.slot(0x40), surface_slot = 0x3C;
    for (uint32_t k = 0; k < 12; k += 4) {
        sw(rdram, offset + k, lw(rdram, anchored_offset + k));
    }
    call_fn(rdram, ctx, fn::func_8028BD98, camera);
    const uint32_t s = subject_record(rdram);
    // Clearing the event after the call keeps it from firing again on the next step.
    if (subject::event::load(rdram, s) == 7) {
        call_fn(rdram, ctx, fn::func_8027F8B8, 3);
        subject::event::store(rdram, s, 0);
    }
    if (subject::event::load(rdram, s) == 8) {
        call_fn(rdram, ctx, fn::func_8027F8B8, 2);
        subject::event::store(rdram, s, 0);
    }
    // Adds an eighth of a turn (45 degrees). It is taken before look_yaw is stepped below, so a
    // step made in this call shows in the next call's view.
    const int16_t yaw = static_cast<int16_t>(lh(rdram, look_yaw) + 0x2000);
    const uint32_t sp = s + subject::position;
    uint32_t flag = 0;
    const uint32_t object = lw(rdram, global::anchored_object);
    if (object != 0) {
        call_fn(rdram, ctx, fn::func_80287E28, anchor, object);
        flag = object_word_124::load(rdram, object) & 0xFFFF;
    } else {
        // With no object, the anchor takes x and z from the camera record and its height from the
        // subject.
        swc1(rdram, anchor + 0, lwc1(rdram, camera + 0x28));
        swc1(rdram, anchor + 4, lwc1(rdram, sp + 4));
        swc1(rdram, anchor + 8, lwc1(rdram, camera + 0x2C));
    }
    set_gpr(ctx, reg::a0, sp);
    set_gpr(ctx, reg::a1, anchor);
    GVDA_CALL(func_8028AC28);
    float distance = lwc1(rdram, anchored_factor) * get_f32(ctx, 0);
    // The scaled distance is at least 800, so 500 becomes 800. Past far_threshold it becomes
    // far_distance, a separate constant, not the threshold itself.
    if (distance < 800.0f) {
        distance = 800.0f;
    }
    if (distance > lwc1(rdram, far_threshold)) {
        distance = lwc1(rdram, far_distance);
    }
    if (flag == 1) {
        call_fn(rdram, ctx, fn::func_8028CBF0, anchor, sp, offset, s + 0x10);
    }
    // Reads the anchor slots anew on each use, so a change to the anchor before a use moves the
    // midpoint.
    auto mid = [&](uint32_t k) { return (lwc1(rdram, anchor + k) + lwc1(rdram, sp + k)) * 0.5f; };
    swc1(rdram, focus + 0, mid(0));
    // This height serves only to place the position; the final focus height is stored further
    // down.
    swc1(rdram, focus + 4, mid(4) + 125.0f);
    swc1(rdram, focus + 8, mid(8));
    place(rdram, ctx, frame, focus, position, distance, 4096, yaw);
    // The search runs at the camera record's own x and z, not under the position just placed.
    const float floor = surface_height(rdram, ctx, fn::func_80381900, frame, surface_slot, lwc1(rdram, camera + 0x28),
                                      lwc1(rdram, anchor_search_height), lwc1(rdram, camera + 0x2C));
    swc1(rdram, position + 4, floor);
    const uint32_t found = lw(rdram, frame.slot(surface_slot));
    if (found != 0) {
        // Solves the surface's plane for its height at the position's x and z, plus 300. For a
        // level floor at 200 (normal_y 1, plane_offset -200) y is 500, then 750 in scene 145 or
        // 625 in scene 385.
        const float plane = surface::normal_x::load(rdram, found) * lwc1(rdram, position + 0) +
                            surface::normal_z::load(rdram, found) * lwc1(rdram, position + 8) +
                            surface::plane_offset::load(rdram, found);
        float y = 300.0f - plane / surface::normal_y::load(rdram, found);
        const int32_t code = lw_s(rdram, scene_code);
        if (code == 145) {
            y += 125.0f;
            y += 125.0f;
        } else if (code == 385) {
            y += 125.0f;
        }
        swc1(rdram, position + 4, y);
    }
    if (lh(rdram, global::level_number) == 4) {
        swc1(rdram, position + 4, lwc1(rdram, stage_4_height));
    }
    // Works the hold toward 0 by 256 a call while the yaw turns by 512. From -600 it goes to -344,
    // -88 and 0, turning 1536 in all; the cap at 0 keeps the opposite branch from running in the
    // same call.
    if (lh(rdram, yaw_hold) < 0) {
        sh(rdram, look_yaw, static_cast<uint16_t>(lh(rdram, look_yaw) + 512));
        sh(rdram, yaw_hold, static_cast<uint16_t>(std::min(lh(rdram, yaw_hold) + 256, 0)));
    }
    if (lh(rdram, yaw_hold) > 0) {
        sh(rdram, look_yaw, static_cast<uint16_t>(lh(rdram, look_yaw) - 512));
        sh(rdram, yaw_hold, static_cast<uint16_t>(std::max(lh(rdram, yaw_hold) - 256, 0)));
    }
    float fy = mid(4) + 100.0f;
    if (flag == 1) {
        const int16_t angle = player::heading_rate::load(rdram, player::address);
        // The absolute value raises the focus alike for either sign, by up to about 300 at a
        // quarter turn (0x4000).
        fy += 300.0f * sine(rdram, static_cast<uint32_t>(angle < 0 ? -angle : angle));
    }
    swc1(rdram, focus + 4, fy);
    if (distance < 400.0f) {
        distance = 400.0f;
    }
    set_f32(ctx, 12, distance);
    set_gpr(ctx, reg::a1, 6144);
    GVDA_CALL(func_80281188);
    // Start and output are the same point, so this shifts the finished position by extra_distance.
    place(rdram, ctx, frame, position, position, static_cast<float>(lh(rdram, extra_distance)),
          lh(rdram, extra_pitch) + 4096, yaw);
    // Set last because the calls above use v0 for their own results.
    set_gpr(ctx, reg::v0, s16_arg(yaw));
}

// Pushes position a0 out of walls and keeps it between floor and ceiling.
GVDA_FUNC(func_8028F670) {
    const uint32_t p = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(100.0f));
    call_fn(rdram, ctx, fn::func_80380DE8, p + 0, p + 4, p + 8, f32_to_bits(0.0f));
    // Read after the wall call, which is given the addresses of all three coordinates.
    const float x = lwc1(rdram, p + 0), z = lwc1(rdram, p + 8);
    // Searching from 50 above for the floor and 50 below for the ceiling tolerates a point
    // slightly past either surface.
    float floor = surface_height(rdram, ctx, fn::func_80381900, frame, 0x24, x, lwc1(rdram, p + 4) + 50.0f, z);
    float ceiling = surface_height(rdram, ctx, fn::func_80381264, frame, 0x24, x, lwc1(rdram, p + 4) - 50.0f, z);
    auto y = [&] { return lwc1(rdram, p + 4); };
    auto set_y = [&](float v) { swc1(rdram, p + 4, v); };
    // Floor only: keeps the point at least 125 above it.
    if (floor != lwc1(rdram, floor_none_a) && ceiling == lwc1(rdram, ceiling_none_a)) {
        floor += 125.0f;
        if (y() < floor) {
            set_y(floor);
        }
    }
    if (floor == lwc1(rdram, floor_none_b) && ceiling != lwc1(rdram, ceiling_none_b)) {
        ceiling -= 125.0f;
        if (y() > ceiling) {
            set_y(ceiling);
        }
    }
    // Both found: with floor 0 and ceiling 1000 the limits are 125 and 875, so 50 becomes 125 and
    // 900 becomes 875.
    if (floor != lwc1(rdram, floor_none_c) && ceiling != lwc1(rdram, ceiling_none_c)) {
        floor += 125.0f;
        ceiling -= 125.0f;
        if (floor >= y() && y() < ceiling) {
            set_y(floor);
        }
        if (floor < y() && y() >= ceiling) {
            set_y(ceiling);
        }
        // y is read again here, so a gap under 250 ends in the middle. With floor 0 and ceiling
        // 200 the limits cross at 125 and 75; a y of 50 is first set to 125, then to 100.
        if (floor >= y() && y() >= ceiling) {
            set_y((floor + ceiling) * 0.5f);
        }
    }
}
