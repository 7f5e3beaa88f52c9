// Kept-offset view and target-facing view.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

// Stores eye and focus as differences from the target's position in two global vectors, while the
// kept_on and end_handled bits of view_flags2 track the cycle. func_802852F4 sets kept_on and
// records the first offsets through func_8028526C. Once that bit is set, func_80285370 either
// searches around the target for a clear direction to store as new offsets, or clears both bits
// and moves the eye itself. func_80285F60 updates its own mode apart from that cycle.
constexpr uint32_t keep_eye = global::data_8033c808;          // vec3f
constexpr uint32_t keep_focus = global::vector;               // vec3f
constexpr uint32_t event_flags = global::camera_input_bits;   // s16
constexpr uint32_t previous_mode = global::camera_prev_mode;  // s16
constexpr uint32_t lean = global::distance_offset_0;          // f32
constexpr uint32_t target_lift = global::distance_offset_1;   // f32
constexpr uint32_t zoom_pitch = global::camera_offset_b;      // s16
constexpr uint32_t base_distance = global::data_8032df4c;     // f32
constexpr uint16_t kept_on = 0x2000;
constexpr uint16_t end_handled = 0x0200;
constexpr uint16_t button_a = 0x8000;
constexpr int max_tries = 16;

// dy shifts only the height the query starts from; p in memory is not changed by it.
float surface_height(uint8_t* rdram, velkor_context* ctx, velkor_func_t* finder, uint32_t p, float dy, uint32_t surface) {
    set_f32(ctx, 12, lwc1(rdram, p));
    set_f32(ctx, 14, lwc1(rdram, p + 4) + dy);
    // With two leading float arguments in f12 and f14, the o32 convention passes the third in a2,
    // so z travels as raw bits and a0 and a1 are filler.
    set_args(ctx, {0, 0, lw(rdram, p + 8), surface});
    finder(rdram, ctx);
    return get_f32(ctx, 0);
}

} // namespace

// An empty routine reached through game data.
GVDA_FUNC(func_80282C0C) {}

// Records the eye and the focus height as offsets from the view target.
GVDA_FUNC(func_8028526C) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t t = view_target(rdram) + target_position;
    STRETCH16_CALL(func_80378800, keep_eye, v + view::eye);
    STRETCH16_CALL(func_80287DE8, keep_eye, t);
    // Zero x and z keep the focus on the target's vertical axis: focus y 220 and target y 100 give
    // (0, 120, 0).
    set_vec3(rdram, keep_focus, 0.0f, lwc1(rdram, v + view::focus + 4) - lwc1(rdram, t + 4), 0.0f);
}

// Turns the kept-offset view on; v0 = 1 when it did, 0 when it was on already.
GVDA_FUNC(func_802852F4) {
    const uint32_t v = gpr(ctx, reg::a0);
    // Without this check a repeated call would overwrite the offsets already recorded.
    if ((lhu(rdram, view_flags2) & kept_on) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sh(rdram, view_flags2, static_cast<uint16_t>(lhu(rdram, view_flags2) | kept_on));
    STRETCH16_CALL(func_8028526C, v);
    sh(rdram, event_flags, static_cast<uint16_t>(lhu(rdram, event_flags) & ~0x0001));
    set_gpr(ctx, reg::v0, 1);
}

// Ends the kept-offset view: before a following mode returns, looks for a free direction
// around the target for the eye; v0 = 0.
GVDA_FUNC(func_80285370) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint16_t flags2 = lhu(rdram, view_flags2);
    if ((flags2 & kept_on) == 0 || (flags2 & end_handled) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t t = view_target(rdram) + target_position;
    const uint32_t eye = v + view::eye;

    StackFrame frame(ctx, 0x70);
    const uint32_t q = frame.slot(0x20);
    const uint32_t p = frame.slot(0x30);
    const uint32_t dist_at = frame.slot(0x40);
    const uint32_t pitch_at = frame.slot(0x44);
    const uint32_t yaw_at = frame.slot(0x46);
    const uint32_t surface = frame.slot(0x48);

    // Puts out at distance d from q in the given direction; yaw is the fifth argument, so it goes
    // on the stack.
    auto place = [&](uint32_t out, float d, int16_t pitch, int16_t yaw) {
        set_args(ctx, {q, out, f32_to_bits(d), static_cast<uint32_t>(pitch)});
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(yaw));
        GVDA_CALL(func_8037A788);
    };
    auto walls = [&]() {
        set_args(ctx, {p, p + 4, p + 8, f32_to_bits(20.0f)});
        sw(rdram, frame.outgoing_arg(0), f32_to_bits(50.0f));
        GVDA_CALL(func_80380DE8);
        return gpr_s(ctx, reg::v0);
    };

    // 1-2.
    set_vec3(rdram, q, lwc1(rdram, t), lwc1(rdram, v + view::focus + 4), lwc1(rdram, t + 8));
    // q has the target's x and z but the focus's y, so the eye's distance, pitch and yaw are
    // measured from focus height.
    set_args(ctx, {q, eye, dist_at, pitch_at});
    sw(rdram, frame.outgoing_arg(0), yaw_at);
    GVDA_CALL(func_8037A69C);
    const int16_t yaw = lh(rdram, yaw_at);
    const float r = 80.0f;
    int32_t offset = 0;
    bool found = false;

    const int16_t previous = lh(rdram, previous_mode);
    const bool follows = previous == 0x11 || previous == 4 || previous == 0x10;
    if (follows) {
        // 3: tries 0, +0x1000, -0x2000, +0x3000 ... until a direction is free.
        found = true;
        // found stays true while no direction is free; clearing it ends the loop with offset still
        // at the successful value.
        for (int tries = 0; tries < max_tries && found; ++tries) {
            const int16_t direction = static_cast<int16_t>(yaw + offset);
            place(p, r, 0, direction);
            if (walls() == 0) {
                // Probes from 80 outward in steps of 20 while d is below base_distance; at 80 or
                // less no probe runs and the wall test above decides alone.
                float d = r;
                bool blocked = false;
                while (d < lwc1(rdram, base_distance)) {
                    place(p, d, 0, direction);
                    const float py = lwc1(rdram, p + 4);
                    // py must stay 10 below the first height and 10 above the second: with py 300,
                    // a first height of 305 gives 295 and blocks.
                    if (surface_height(rdram, ctx, callee_slots[fn::func_80381264], p, -150.0f, surface) - 10.0f < py ||
                        surface_height(rdram, ctx, callee_slots[fn::func_80381900], p, 150.0f, surface) + 10.0f > py ||
                        walls() == 1) {
                        blocked = true;
                        break;
                    }
                    d += 20.0f;
                }
                if (!blocked) {
                    found = false;
                }
            }
            if (found) {
                // Flipping the sign and then growing by 0x1000 makes the 16 tries cover each
                // multiple of 0x1000 in the 16-bit circle once, since -0x2000 wraps to 0xE000.
                offset = -offset;
                offset += offset >= 0 ? 0x1000 : -0x1000;
            }
        }
        // 4: a free direction becomes the kept offsets.
        if (!found) {
            // The eye is placed in world space first, then made relative to t; q minus t leaves
            // only a height, as in func_8028526C.
            place(keep_eye, lwc1(rdram, base_distance), 0, static_cast<int16_t>(yaw + offset));
            STRETCH16_CALL(func_80287DE8, keep_eye, t);
            STRETCH16_CALL(func_80378800, keep_focus, q);
            STRETCH16_CALL(func_80287DE8, keep_focus, t);
        }
        // 5.
        sh(rdram, view_flags2, static_cast<uint16_t>(lhu(rdram, view_flags2) | end_handled));
        // Also reached when all tries fail, with the earlier offsets left in place. kept_on stays
        // set beside end_handled, so later calls stop at the entry check.
        STRETCH16_CALL(func_8028603C, v, 15);
    } else {
        // 6.
        sh(rdram, view_flags2, static_cast<uint16_t>(lhu(rdram, view_flags2) & ~(kept_on | end_handled)));
        // Keeps the measured pitch and yaw but sets the eye 80 from q, whatever its distance was.
        place(eye, r, lh(rdram, pitch_at), yaw);
    }
    // 7.
    GVDA_CALL(func_8028B884);
    set_gpr(ctx, reg::v0, 0);
}

// View mode 10: the eye behind the target's own facing; button A returns to mode 3.
GVDA_FUNC(func_80285F60) {
    const uint32_t v = gpr(ctx, reg::a0);
    sh(rdram, zoom_pitch, 0);
    sh(rdram, view_flags2, static_cast<uint16_t>(lhu(rdram, view_flags2) & ~0x0100));
    const uint32_t yaw = STRETCH16_CALL(func_80285ED8, v, v + view::focus, v + view::eye);
    sh(rdram, v + 0x3A, static_cast<uint16_t>(yaw));
    const uint16_t pressed = controller::buttons_pressed::load(rdram, lw(rdram, global::main_controller));
    if ((pressed & button_a) == 0) {
        // Without the button, the lift is brought toward 0 over successive calls.
        swc1(rdram, target_lift, approach_value(rdram, ctx, lwc1(rdram, target_lift), 0.0f, 100.0f));
    } else {
        STRETCH16_CALL(func_80286188, v, 3, 1);
        // Both offsets are zeroed at once here, so an unfinished approach leaves no remainder
        // after the mode change.
        swc1(rdram, lean, 0.0f);
        swc1(rdram, target_lift, 0.0f);
        clear_view_flag(rdram, 0x0002);
    }
}
