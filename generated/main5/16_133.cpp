// Follow view.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t base_distance = global::data_8032df4c;         // f32
constexpr uint32_t zoom_pending = global::distance_values;        // f32
constexpr uint32_t turn_pending = global::yaw_hold_counter;       // s16
constexpr uint32_t blocked_yaw = 0x8033C61C;                      // s16
constexpr uint32_t blocked_side = 0x8033C61E;                     // s16
constexpr uint32_t snap_yaw = global::view_flags;                 // s16 0x8033C620
constexpr uint32_t pitch_follow = global::camera_view_angle;      // s16
constexpr uint32_t mode_flags = global::camera_alt_modes;         // s16, bit 0 = close view
constexpr uint32_t target_floor = global::camera_target_status;   // word surface
constexpr uint32_t target_floor_height = target_floor + 0x04;     // f32
constexpr uint32_t target_floor_type = target_floor + 0x08;       // s16
constexpr uint32_t previous_eye = work_eye;

// Read-only constants of the game image.
constexpr uint32_t zoom_close_extra = 0x803371C4;
constexpr uint32_t flying_scale = 0x803371C8;
constexpr uint32_t focus_lift_factor = 0x803371CC;
constexpr uint32_t line_first = 0x803371D0;
constexpr uint32_t line_step = 0x803371D4;
constexpr uint32_t water_none = 0x803371D8;
constexpr uint32_t zoomed_lift = 0x803371DC;
constexpr uint32_t close_zoomed_lift = 0x803371E0;
constexpr uint32_t box_none = 0x803371E4;
constexpr uint32_t flying_ceiling = 0x803371E8;
constexpr uint32_t riding_ceiling = 0x803371EC;
constexpr uint32_t floor_none = 0x803371F0;
constexpr uint32_t ceiling_none = 0x803371F4;
constexpr uint32_t box_z_max = 0x803371F8;
constexpr uint32_t box_z_min = 0x803371FC;

constexpr uint32_t flying_bit = 0x00200000;
constexpr uint32_t flying_code = 0x000004A8;
constexpr uint32_t riding_bit = 0x00100000;
constexpr uint32_t swimming_bit = 0x00004000;

// Code 0x4A8 does not contain the flying bit, so it needs its own exact comparison.
bool flying(uint32_t code) { return (code & flying_bit) != 0 || code == flying_code; }

// Serves the height routines that take x in f12 and z in f14 and return in f0. The water and box
// lookups share it.
float height_at(uint8_t* rdram, velkor_context* ctx, velkor_func_t* routine, float x, float z) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, z);
    routine(rdram, ctx);
    return get_f32(ctx, 0);
}

} // namespace

// The follow behaviour: the eye trails the subject at the wanted distance, turns behind
// it, keeps clear of walls, floors, water and ceilings; v0 = the new view yaw.
GVDA_FUNC(func_80283AF8) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t t = view_target(rdram);
    const uint32_t t_pos = t + target_position;
    const uint32_t eye = v + view::eye;
    const uint32_t focus = v + view::focus;
    const uint32_t code = lw(rdram, t);
    const uint8_t mode = lbu(rdram, v + view::mode);
    const uint32_t controller = lw(rdram, global::main_controller);

    StackFrame frame(ctx, 0xA0);
    const uint32_t dist_at = frame.slot(0x20);
    const uint32_t pitch_at = frame.slot(0x24);
    const uint32_t yaw_at = frame.slot(0x26);
    const uint32_t ceiling_surface = frame.slot(0x28);
    const uint32_t eye_lift_at = frame.slot(0x2C);
    const uint32_t focus_lift_at = frame.slot(0x30);
    const uint32_t probe_yaw_at = frame.slot(0x34);
    const uint32_t surface_at = frame.slot(0x38);
    const uint32_t p = frame.slot(0x40);
    const uint32_t point = frame.slot(0x50);
    const uint32_t q = frame.slot(0x60);
    const uint32_t from = frame.slot(0x70);
    const uint32_t scratch_dist = frame.slot(0x80);
    const uint32_t scratch_pitch = frame.slot(0x84);
    const uint32_t scratch_yaw = frame.slot(0x86);

    // Writes the distance, pitch and yaw from point `a` to point `b` to the three given addresses;
    // the fifth argument travels on the stack.
    auto measure = [&](uint32_t a, uint32_t b, uint32_t d, uint32_t pi, uint32_t ya) {
        set_args(ctx, {a, b, d, pi});
        sw(rdram, frame.outgoing_arg(0), ya);
        GVDA_CALL(func_8037A69C);
    };
    // The reverse of `measure`: puts `out` at the given distance, pitch and yaw from `origin`.
    auto place = [&](uint32_t origin, uint32_t out, float d, int16_t pi, int16_t ya) {
        set_args(ctx, {origin, out, f32_to_bits(d), static_cast<uint32_t>(pi)});
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(ya));
        GVDA_CALL(func_8037A788);
    };
    auto copy = [&](uint32_t to, uint32_t from_vec) { STRETCH16_CALL(func_80378800, to, from_vec); };
    auto flags = [&]() { return lhu(rdram, view_flags); };
    auto flags2 = [&]() { return lhu(rdram, view_flags2); };
    auto set_flags2 = [&](uint16_t value) { sh(rdram, view_flags2, value); };
    auto close_view = [&]() { return (lhu(rdram, mode_flags) & 1) != 0; };

    // Adding half a turn to the subject's facing gives the yaw from the subject to a point at its
    // back, the same sense as the yaw measured from subject to eye.
    const int16_t behind = static_cast<int16_t>(lh(rdram, t + target_yaw) + 0x8000);
    int32_t speed = 0;
    int32_t turn = 0;
    bool close = false;

    // 1-3: the ceiling above the previous eye, the camera buttons, the present offset.
    set_f32(ctx, 12, lwc1(rdram, previous_eye));
    set_f32(ctx, 14, lwc1(rdram, previous_eye + 4));
    // x and y travel in f12 and f14, so a0 and a1 are just fillers and z goes in a2 as raw bits.
    set_args(ctx, {0, 0, lw(rdram, previous_eye + 8), ceiling_surface});
    GVDA_CALL(func_80381264);
    // Kept in a local because later calls reuse f0. Steps 19 and 28 compare against it, and steps
    // 22-23 may replace it.
    float ceiling = get_f32(ctx, 0);
    STRETCH16_CALL(func_8028BD98, v);
    // These three slots are the working offset from here on; later steps change them and step 14
    // turns them back into a point.
    measure(t_pos, eye, dist_at, pitch_at, yaw_at);

    // 4: the wanted distance.
    float want = lwc1(rdram, base_distance);
    if ((flags2() & 0x0002) != 0) {
        if (STRETCH16_CALL(func_80288718, 0) == 1) {
            want += lwc1(rdram, zoom_close_extra);
        } else {
            want += 400.0f;
        }
    }
    if (flying(code)) {
        // The scale applies after the zoom extra, so that extra is scaled too.
        want *= lwc1(rdram, flying_scale);
        STRETCH16_CALL(func_80288888, 3);
    }

    // 5: the distance eases toward it.
    float dist = lwc1(rdram, dist_at);
    float pending = lwc1(rdram, zoom_pending);
    // With no zoom pending the distance is only shortened here, by 50 a call and not below `want`:
    // 820 with a want of 800 becomes 800. A shorter distance is left for step 13.
    if (pending == 0.0f) {
        if (dist > want) {
            dist -= 50.0f;
            if (dist < want) {
                dist = want;
            }
        }
    } else {
        // The pending value works as a timer: while it lasts the distance may move either way by
        // 30 a call. A value of 20 drops to 0, and the next call takes the branch above.
        pending -= 30.0f;
        if (pending < 0.0f) {
            pending = 0.0f;
        }
        swc1(rdram, zoom_pending, pending);
        if (dist < want) {
            dist += 30.0f;
            if (dist > want) {
                dist = want;
            }
        } else if (dist > want) {
            dist -= 30.0f;
            if (dist < want) {
                dist = want;
            }
        }
    }
    swc1(rdram, dist_at, dist);

    // 6: the turn speed, or a camera-button turn.
    if (lh(rdram, turn_pending) == 0) {
        speed = mode == 16 ? 0xC0 : 0x100;
        // Any stick deflection slows the turn behind the subject to 0x20, whatever the mode.
        if (lwc1(rdram, controller + 0x04) != 0.0f || lwc1(rdram, controller + 0x08) != 0.0f) {
            speed = 0x20;
        }
    } else {
        const int16_t pending_turn = lh(rdram, turn_pending);
        // The yaw moves 0x200 against the sign of the pending turn, while the pending turn itself
        // is stepped toward 0 by 0x100.
        if (pending_turn < 0) {
            sh(rdram, yaw_at, static_cast<uint16_t>(lh(rdram, yaw_at) + 0x200));
        } else if (pending_turn > 0) {
            sh(rdram, yaw_at, static_cast<uint16_t>(lh(rdram, yaw_at) - 0x200));
        }
        STRETCH16_CALL(func_8028976C, turn_pending, 0, 0x100);
        // With speed 0 the turn behind the subject in step 12 does not work against the button
        // turn, unless step 7 sets a speed again.
        speed = 0;
    }
    sh(rdram, pitch_follow, 0x400);

    // 7: a pending snap behind, or the eye pushed out when too close.
    set_args(ctx, {t_pos, eye});
    GVDA_CALL(func_8028ACCC);
    const float across = get_f32(ctx, 0);
    // While the snap flag is set the eye is not pushed out, even when it is closer than 250.
    if ((flags() & 0x8000) != 0) {
        if (across >= 250.0f) {
            sh(rdram, view_flags, static_cast<uint16_t>(flags() & ~0x8000));
        }
        // Halving and testing against 0x1800 accepts differences under 0x3000. The subject's
        // facing is compared with the yaw toward the eye, so a small difference means the eye
        // stands in front of the subject.
        const int32_t d = lh(rdram, t + target_yaw) - lh(rdram, yaw_at);
        const int32_t half = d / 2;
        if ((half < 0 ? -half : half) < 0x1800) {
            sh(rdram, view_flags, static_cast<uint16_t>(flags() & ~0x8000));
            // The snap yaw gets the same half turn as `behind`, and the distance is set to 800
            // outright, replacing the eased value of step 5.
            sh(rdram, yaw_at, static_cast<uint16_t>(lh(rdram, snap_yaw) + 0x8000));
            swc1(rdram, dist_at, 800.0f);
            set_view_flag(rdram, 0x0002);
        }
    } else if (across < 250.0f) {
        const int16_t yaw = lh(rdram, yaw_at);
        // An eye at 200 is pushed 50 further out along its yaw, in x and z; its height is not
        // changed.
        const float push = 250.0f - across;
        swc1(rdram, eye, lwc1(rdram, eye) + sine(rdram, static_cast<uint16_t>(yaw)) * push);
        swc1(rdram, eye + 8, lwc1(rdram, eye + 8) + cosine(rdram, static_cast<uint16_t>(yaw)) * push);
        if (lh(rdram, turn_pending) == 0) {
            // This speed doubles as a marker: step 12 tests for exactly 0x1000 to let the turn
            // through while the player moves.
            speed = 0x1000;
            sh(rdram, pitch_follow, 0);
            // The push moved the eye, so the working offset is measured anew. While a button turn
            // is pending this is skipped, which keeps the yaw that step 6 turned.
            measure(t_pos, eye, dist_at, pitch_at, yaw_at);
        }
        close = true;
    }

    // 8: the view's yaw, unless the stick is pulled back.
    if (!(lwc1(rdram, controller + 0x08) <= -16.0f)) {
        // While the stick is pulled back the view record keeps its earlier yaw, though the working
        // yaw still places the eye and is returned.
        sh(rdram, v + 0x02, static_cast<uint16_t>(lh(rdram, yaw_at)));
    }

    // 9-10: the height offsets and the wall probe along the view line.
    set_args(ctx, {eye_lift_at, f32_to_bits(1.0f), f32_to_bits(200.0f), focus_lift_at});
    sw(rdram, frame.outgoing_arg(0), lw(rdram, focus_lift_factor));
    sw(rdram, frame.outgoing_arg(1), f32_to_bits(200.0f));
    GVDA_CALL(func_8027FC18);
    // The probe gets copies of the eye and the yaw, so the view's eye stays as it is and the yaw
    // changes only where step 11 allows it.
    copy(p, eye);
    sh(rdram, probe_yaw_at, static_cast<uint16_t>(lh(rdram, yaw_at)));
    // The result is used in three ways: 3 means blocked, 0 lets step 13 adjust the distance, and
    // other values double the turn speed or, with a pushed eye, stop the turn.
    const uint32_t probe = STRETCH16_CALL(func_8028F914, v, p, probe_yaw_at, 0x600);

    if (probe == 3) {
        // 11: blocked: turn a tenth of the way to the probe's yaw.
        const int16_t probe_yaw = lh(rdram, probe_yaw_at);
        sh(rdram, blocked_yaw, static_cast<uint16_t>(probe_yaw));
        // Holds the yaw from before the turn for a moment; the line after the turn replaces it
        // with the difference.
        sh(rdram, blocked_side, static_cast<uint16_t>(lh(rdram, yaw_at)));
        set_view_flag(rdram, 0x0200);
        STRETCH16_CALL(func_802894B4, yaw_at, static_cast<uint32_t>(probe_yaw), 10);
        // Keeps the direction of the turn. Going a tenth of the way from 0x1000 to 0x2000 reaches
        // 0x1199, and -0x199 / 256 gives -1; a turn smaller than 256 units gives 0.
        sh(rdram, blocked_side, static_cast<uint16_t>((lh(rdram, blocked_side) - lh(rdram, yaw_at)) / 256));
    } else {
        // 12: the turn behind the subject.
        if (lwc1(rdram, player::forward_speed::at(player::address)) != 0.0f) {
            // While the player moves, `turn` stays 0 unless step 7 pushed the eye out, and the
            // blocked flag is dropped.
            if (speed == 0x1000) {
                turn = speed;
            }
            sh(rdram, view_flags, static_cast<uint16_t>(flags() & ~0x0200));
        } else if ((flags() & 0x0200) == 0) {
            turn = speed;
        } else {
            // Uses the same sign sense as the stored side: 1 when the yaw has to fall, -1 when it
            // has to rise or is less than 256 units away.
            const int32_t side = (behind - lh(rdram, yaw_at)) / 256 < 0 ? 1 : -1;
            const int16_t blocked = lh(rdram, blocked_side);
            // After a blocked probe the eye turns behind the subject only in the direction the
            // probe already turned it. A stored side of 0 allows neither, so the eye does not
            // swing back into the wall.
            if ((blocked > 0 && side >= 1) || (blocked < 0 && side < 0)) {
                turn = speed;
            }
        }
        if (probe != 0) {
            turn *= 2;
            if (close) {
                turn = 0;
            }
        }
        if (turn != 0) {
            GVDA_CALL(func_802D8C6C);
            // The turn is applied only when func_802D8C6C returns -1 in the low halfword.
            if (static_cast<int16_t>(gpr(ctx, reg::v0)) == -1) {
                STRETCH16_CALL(func_8028976C, yaw_at, static_cast<uint32_t>(behind), static_cast<uint32_t>(turn));
            }
        }
    }

    // 13: the distance creeps toward want - 100 while nothing blocks.
    if (probe == 0 && (flags() & 0x0200) == 0) {
        // The goal lies 100 inside `want`, so it does not pull against step 5, which shortens
        // distances above `want`. For a want of 800 the goal is 700.
        STRETCH16_CALL(func_802893F4, dist_at, f32_to_bits(want - 100.0f), f32_to_bits(0.05f));
    }

    // 14-15: the eye point and the focus.
    place(t_pos, p, lwc1(rdram, dist_at), lh(rdram, pitch_at), lh(rdram, yaw_at));
    // This height serves the wall check and the floor searches below; step 19 overwrites it with
    // the chosen floor height.
    swc1(rdram, p + 4, lwc1(rdram, p + 4) + (lwc1(rdram, eye_lift_at) + 125.0f));
    if (STRETCH16_CALL(func_80288F5C, p, f32_to_bits(10.0f), f32_to_bits(80.0f)) != 0) {
        set_view_flag(rdram, 0x0200);
    }
    swc1(rdram, focus, lwc1(rdram, t_pos));
    swc1(rdram, focus + 4, lwc1(rdram, t_pos + 4) + 125.0f + lwc1(rdram, focus_lift_at));
    swc1(rdram, focus + 8, lwc1(rdram, t_pos + 8));

    // 16: the highest floor along the line from the eye point to the subject.
    float high = lwc1(rdram, target_floor_height) + 125.0f;
    // The search starts from the subject's own floor, so a floor on the line has to be higher to
    // replace it.
    uint32_t high_surface = lw(rdram, target_floor);
    // The search starts 50 above the eye point, so a floor slightly above that point is still
    // found. Heights in steps 16 to 19 include the same 125 of clearance and can be compared
    // directly.
    float eye_floor = floor_below(rdram, ctx, lwc1(rdram, p), lwc1(rdram, p + 4) + 50.0f, lwc1(rdram, p + 8), surface_at) +
                      125.0f;
    const float step = lwc1(rdram, line_step);
    for (float along = lwc1(rdram, line_first); along < 1.0f; along += step) {
        STRETCH16_CALL(func_8028A834, point, p, t_pos, f32_to_bits(along));
        const float height =
            floor_below(rdram, ctx, lwc1(rdram, point), lwc1(rdram, point + 4), lwc1(rdram, point + 8), surface_at) +
            125.0f;
        const uint32_t surface = lw(rdram, surface_at);
        // A sample without a surface is skipped, since its height belongs to no floor.
        if (surface != 0 && height > high) {
            high = height;
            high_surface = surface;
        }
    }

    // 17: lower in the close view.
    if (close_view()) {
        // Both floor heights drop by the same 35, which leaves the comparison between them in step
        // 19 unchanged.
        high -= 35.0f;
        eye_floor -= 35.0f;
        swc1(rdram, focus + 4, lwc1(rdram, focus + 4) - 25.0f);
    }

    // 18: the water height under the eye point.
    float water = height_at(rdram, ctx, callee_slots[fn::func_80381BA0], lwc1(rdram, p), lwc1(rdram, p + 8));
    if (water != lwc1(rdram, water_none)) {
        // The clearance is added after the comparison with the no-water value, which must see the
        // height as returned.
        water += 125.0f;
        const float gap = water - high;
        const bool swimming = (code & swimming_bit) != 0;
        // Two thresholds keep the state from flickering: it starts above a gap of 800 and ends
        // below 400 or when the subject stops swimming. A gap of 600 keeps the state as it was.
        if ((flags2() & 0x0020) == 0) {
            if (gap > 800.0f && swimming) {
                set_flags2(static_cast<uint16_t>(flags2() | 0x0020));
            }
        } else if (!(gap >= 400.0f && swimming)) {
            set_flags2(static_cast<uint16_t>(flags2() & ~0x0020));
        }
        // While flag 0x0020 is set the water surface does not lift the eye, so it can follow the
        // swimmer below.
        if ((flags2() & 0x0020) == 0 && water > eye_floor) {
            eye_floor = water;
        }
    } else {
        set_flags2(static_cast<uint16_t>(flags2() & ~0x0020));
    }

    // 19: a higher floor on the line counts when the focus cannot see the eye over it.
    swc1(rdram, p + 4, eye_floor);
    copy_vec3(rdram, q, p);
    // Taking off the clearance again puts the test point on the floor itself, below the eye.
    swc1(rdram, q + 4, eye_floor - 125.0f);
    if (high_surface != 0 && eye_floor <= high) {
        set_args(ctx, {focus, q, high_surface, 0});
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(-1));
        GVDA_CALL(func_8028A6BC);
        // The higher floor is also refused when it reaches the ceiling found in step 1, which
        // would put the eye into or above it.
        if (gpr(ctx, reg::v0) != 1 && high < ceiling) {
            eye_floor = high;
        }
    }

    // 20: the extra lift of the zoomed and close views.
    const int32_t area_code = lw_s(rdram, global::place_code);
    float lift = 0.0f;
    if (mode == 16) {
        lift = 100.0f;
        if ((flags2() & 0x0002) != 0) {
            lift = lwc1(rdram, zoomed_lift);
            if (area_code == 0x82) {
                lift /= 2.0f;
            }
        }
    }
    // This replaces the lift of mode 16 instead of adding to it, so it must come second.
    if ((flags2() & 0x0002) != 0 && close_view()) {
        lift = lwc1(rdram, close_zoomed_lift);
        if (area_code == 0x82 || lh(rdram, global::level_number) == 6) {
            lift /= 2.0f;
        }
    }

    // 21: the eye keeps above the area's boxes.
    float box = height_at(rdram, ctx, callee_slots[fn::func_80381D3C], lwc1(rdram, p), lwc1(rdram, p + 8));
    if (box != lwc1(rdram, box_none)) {
        box += 130.0f;
        // The box height raises the eye's current height, not `eye_floor`; func_8028C8F0 then
        // starts from the raised value.
        if (lwc1(rdram, eye + 4) < box) {
            swc1(rdram, eye + 4, box);
        }
    }

    // 22-23: flying and riding subjects.
    if (flying(code)) {
        // A flying subject discards the floor, water and line results: the eye goes 400 above it,
        // or 300 in mode 16.
        eye_floor = lwc1(rdram, t_pos + 4) + 400.0f;
        if (mode == 16) {
            eye_floor -= 100.0f;
        }
        ceiling = lwc1(rdram, flying_ceiling);
        // The focus goes onto the subject's own position, dropping the 125 and the focus lift
        // added in step 15.
        copy(focus, t_pos);
    }
    if ((code & riding_bit) != 0) {
        eye_floor = lwc1(rdram, lw(rdram, player::used_object::at(player::address)) + 0xA4) + 125.0f;
        // With the subject at height 500 the eye's goal is not allowed below 400, however low the
        // used object's height is. This block comes after the flying one, so it wins when both
        // apply.
        const float lowest = lwc1(rdram, t_pos + 4) - 100.0f;
        if (eye_floor < lowest) {
            eye_floor = lowest;
        }
        ceiling = lwc1(rdram, riding_ceiling);
        copy(focus, t_pos);
    }

    // 24-25: the eye height and its x and z.
    if (eye_floor != lwc1(rdram, floor_none)) {
        // The lift is added after the comparison with the no-floor value; without a floor the
        // height keeps its present value.
        STRETCH16_CALL(func_8028C8F0, v, f32_to_bits(eye_floor + lift), f32_to_bits(20.0f));
    }
    swc1(rdram, eye, lwc1(rdram, p));
    swc1(rdram, eye + 8, lwc1(rdram, p + 8));

    // 26: at most 50 from the previous eye.
    set_vec3(rdram, from, lwc1(rdram, previous_eye), lwc1(rdram, eye + 4), lwc1(rdram, previous_eye + 8));
    // `from` takes the previous x and z but the new height, so the limit of 50 acts on the
    // horizontal move alone and height changes pass freely.
    measure(from, eye, scratch_dist, scratch_pitch, scratch_yaw);
    if (lwc1(rdram, scratch_dist) > 50.0f) {
        place(from, eye, 50.0f, lh(rdram, scratch_pitch), lh(rdram, scratch_yaw));
    }

    // 27: within the wanted distance of the focus.
    if (lh(rdram, target_floor_type) != 10) {
        // This comes after the limit of 50 and can move the eye further than that, since staying
        // within `want` of the focus takes precedence. Target floor type 10 leaves it out.
        measure(focus, eye, scratch_dist, scratch_pitch, scratch_yaw);
        if (lwc1(rdram, scratch_dist) > want) {
            place(focus, eye, want, lh(rdram, scratch_pitch), lh(rdram, scratch_yaw));
        }
    }

    // 28: under the ceiling.
    if (ceiling != lwc1(rdram, ceiling_none)) {
        // The margin of 150 is taken off after the comparison with the no-ceiling value, which
        // would otherwise no longer match.
        ceiling -= 150.0f;
        if (lwc1(rdram, eye + 4) > ceiling) {
            set_args(ctx, {eye, t_pos, lw(rdram, ceiling_surface), 0});
            sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(-1));
            GVDA_CALL(func_8028A6BC);
            if (gpr(ctx, reg::v0) == 1) {
                swc1(rdram, eye + 4, ceiling);
            }
        }
    }

    // 29: the box of area 0xB2.
    if (area_code == 0xB2) {
        // The x limits are passed as maximum, then minimum, and the z limits follow on the stack
        // in the same order. The returned yaw replaces the working one.
        set_args(ctx, {eye, focus, f32_to_bits(2254.0f), f32_to_bits(-3789.0f)});
        sw(rdram, frame.outgoing_arg(0), lw(rdram, box_z_max));
        sw(rdram, frame.outgoing_arg(1), lw(rdram, box_z_min));
        GVDA_CALL(func_80289F88);
        sh(rdram, yaw_at, static_cast<uint16_t>(gpr(ctx, reg::v0)));
    }

    // Outside area 0xB2 this is the working yaw from step 12; the eye limits of steps 26 to 28 do
    // not feed back into it.
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, yaw_at))));
}

// The follow view of the modes without a behaviour of their own in the close view.
GVDA_FUNC(func_80284D38) {
    // The base distance is a global that step 4 of func_80283AF8 reads, so it is stored before the
    // call and stays at 350 afterwards unless something else sets it.
    swc1(rdram, base_distance, 350.0f);
    GVDA_CALL(func_80284CB8); // a0 as given
}
