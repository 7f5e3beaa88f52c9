// Sequence-state follower, knock-back steps and a bouncing object.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Runs a knock-back, a closing conversation with a fade, a ten-state sequence follower and an
// object that falls, lands, shrinks and bursts. The ending and the falling object keep their
// progress in the current object, through counter, size or the action, and do one frame's work per
// call. func_802B8734 drives the falling object: it calls func_802B8654 for the wobble in the air
// and func_802B83B0 once the size has run out. The follower works instead on two records passed in
// a0 and a1.
constexpr uint32_t text_choice = global::data_8033b264; // s16
constexpr uint32_t burst_chance = 0x80337B78;           // f64 of the game image
constexpr uint32_t shrink_step = 0x80337B88;            // f64 of the game image
constexpr uint32_t bouncer_collision = 0x80330698;
constexpr uint32_t bouncer_kind = 0x13001AE8;
constexpr uint32_t burst_script = 0x1300127C;
constexpr uint32_t prize_script = 0x13000940;
constexpr uint32_t prize_model = 116;

constexpr uint32_t size = 0xF4;     // f32
constexpr uint32_t counter = 0xF8;  // s32

// The watched object's fields of func_802B7A20.
constexpr uint32_t turning = 0x118;   // s32: sign of its turn
constexpr uint32_t count = 0x1AE;     // s16: -1 marks a change
// The follower's sequence state.
constexpr uint32_t follow_state = 0x1E; // s16

void scale_to(uint8_t* rdram, velkor_context* ctx, float s) {
    set_f32(ctx, 12, s);
    GVDA_CALL(func_8029F430);
}

} // namespace

// Knocked back: animation 16, thrown away from the hit (faster for variant 2), next sub-step.
GVDA_FUNC(func_802B6670) {
    CALL_A0(func_8029F4B4, 16);
    uint32_t o = active(rdram);
    // The heading is set to the hit angle plus half a circle and the speed is negative, so the
    // object faces back while moving along the hit angle. With 0x2000 stored at 0x112 the heading
    // becomes 0xA000 and the motion goes toward 0x2000.
    object::forward_speed::store(rdram, o, object::parameter::load(rdram, o) == 2 ? -400.0f : -200.0f);
    object::vel_y::store(rdram, o, 100.0f);
    object::heading::store(rdram, o, static_cast<int32_t>(lh(rdram, o + 0x112)) + 0x8000);
    sw(rdram, o + counter, 0);
    object::sub_state::store(rdram, o, object::sub_state::load(rdram, o) + 1);
}

// Gone: scale 0, speeds and gravity 0.
GVDA_FUNC(func_802B6A10) {
    scale_to(rdram, ctx, 0.0f);
    const uint32_t o = active(rdram);
    object::forward_speed::store(rdram, o, 0.0f);
    object::vel_y::store(rdram, o, 0.0f);
    // With gravity left on, the vanished object would pick up vertical speed again.
    object::gravity::store(rdram, o, 0.0f);
}

// The ending: the conversation and its reward, then the fade by 4 a frame; v0 = 1 once gone.
GVDA_FUNC(func_802B6BAC) {
    uint32_t done = 0;
    // The counter is the phase: 0 before the start, 1 while the conversation runs, 2 for the fade.
    if (lw_s(rdram, active(rdram) + counter) > 1) {
        const int32_t opacity = object::opacity::load(rdram, active(rdram));
        // From 255 the opacity falls to 3 in 63 calls, and the 64th finds it no longer above 4 and
        // finishes. The test also keeps it from dropping below zero.
        if (opacity > 4) {
            object::opacity::store(rdram, active(rdram), opacity - 4);
        } else {
            GVDA_CALL(func_802B6A10);
            done = 1;
        }
    } else {
        const uint32_t text = lh(rdram, text_choice) < 120 ? 121 : 163;
        // Runs once, since it raises the counter to 1; the conversation call below still follows
        // in the same frame.
        if (lw(rdram, active(rdram) + counter) == 0) {
            set_gpr(ctx, reg::a0, 0);
            set_gpr(ctx, reg::a1, 60);
            set_gpr(ctx, reg::a2, 40);
            GVDA_CALL(func_80320E3C);
            sw(rdram, active(rdram) + counter, lw(rdram, active(rdram) + counter) + 1);
        }
        set_gpr(ctx, reg::a0, 2);
        set_gpr(ctx, reg::a1, 18);
        set_gpr(ctx, reg::a2, text);
        set_gpr(ctx, reg::a3, 0);
        GVDA_CALL(func_802A4960);
        // Until the conversation returns a result the counter stays at 1 and the same request is
        // repeated each frame. The result triggers this block once, and the fade starts with the
        // next call.
        if (gpr(ctx, reg::v0) != 0) {
            CALL_A0(func_802A04C0, 105);
            set_gpr(ctx, reg::a0, 0);
            set_gpr(ctx, reg::a1, 60);
            GVDA_CALL(func_80320EC4);
            set_gpr(ctx, reg::a0, 0);
            set_gpr(ctx, reg::a1, 1);
            GVDA_CALL(func_80320678);
            GVDA_CALL(func_802B65D0);
            sw(rdram, active(rdram) + counter, lw(rdram, active(rdram) + counter) + 1);
        }
    }
    set_gpr(ctx, reg::v0, done);
}

// a0 = watched record, a1 = follower: steps the follower's sequence state from the watched
// object's turn and count; a change marks the count -1.
GVDA_FUNC(func_802B7A20) {
    // Both record addresses are saved before a0 and a1 are reloaded for the angle call.
    const uint32_t w = gpr(ctx, reg::a0), f = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::a0, lw(rdram, w + 0xC8));
    set_gpr(ctx, reg::a1, lw(rdram, w + 0x160));
    GVDA_CALL(func_802A11A8);
    const int16_t d = static_cast<int16_t>(gpr(ctx, reg::v0));
    const int16_t s = lh(rdram, f + follow_state);
    const auto counted = [&] { return lh(rdram, w + count); };
    const auto turn = [&] { return lw_s(rdram, w + turning); };
    int16_t next = 0;
    bool write = true;
    // The unsigned cast turns a negative state into a large number, so it takes the default branch
    // like any state above 9, and the follower returns to state 0.
    switch (static_cast<uint16_t>(s) < 10 ? s : -1) {
    case 0:
        // A large angle picks state 5 or 3 by the sign of the turn. These are stored directly, so
        // a count above 50 still overrides them with state 1 below.
        if (d > 0x2000) {
            if (turn() > 0) {
                sh(rdram, f + follow_state, 5);
            }
            if (turn() < 0) {
                sh(rdram, f + follow_state, 3);
            }
        }
        write = counted() > 50;
        next = 1;
        break;
    case 1:
        // States 1, 2 and 9 form a chain that waits for a count of 3 at each link and then ends in
        // state 0.
        write = counted() >= 3;
        next = 2;
        break;
    case 2:
        write = counted() >= 3;
        next = 9;
        break;
    case 3:
        if (counted() < 3) {
            write = false;
            break;
        }
        // State 4 is stored first and stands only while the turn is still negative; otherwise
        // next, still 0, replaces it. States 5 and 6 mirror this for a positive turn.
        sh(rdram, f + follow_state, 4);
        write = turn() >= 0;
        break;
    case 4:
        // Once the turn is no longer negative the follower goes back to state 3, which waits for
        // the count again before it can return to 0.
        write = turn() >= 0;
        next = 3;
        break;
    case 5:
        if (counted() < 3) {
            write = false;
            break;
        }
        sh(rdram, f + follow_state, 6);
        write = turn() <= 0;
        break;
    case 6:
        write = turn() <= 0;
        next = 5;
        break;
    case 9:
        write = counted() >= 3;
        break;
    default: // 7, 8 and past the table
        break;
    }
    if (write) {
        sh(rdram, f + follow_state, static_cast<uint16_t>(next));
    }
    // Compared with the state on entry, so rewriting the same value does not restart the count.
    if (lh(rdram, f + follow_state) != s) {
        sh(rdram, w + count, 0xFFFF);
    }
}

// The bouncer bursts: ended, a burst object, and now and then a prize.
GVDA_FUNC(func_802B83B0) {
    deactivate_active(rdram, ctx);
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, burst_script);
    set_gpr(ctx, reg::a3, f32_to_bits(1.0f));
    GVDA_CALL(func_8029EEB8);
    const double chance = ldc1(rdram, burst_chance);
    // The random float is widened to double to match the stored chance; the prize appears when it
    // falls below that chance.
    if (chance > static_cast<double>(random_unit(rdram, ctx))) {
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, prize_model);
        set_gpr(ctx, reg::a2, prize_script);
        GVDA_CALL(func_8029EDCC);
    }
}

// Sideways wobble across the heading, 4.0 at most, over 64 frames.
GVDA_FUNC(func_802B8654) {
    uint32_t o = active(rdram);
    // The low six bits times 1024 sweep a full circle in 64 frames; a sum of 16 gives 16384, a
    // quarter circle, and the full 4.0. The object's counter shifts the phase. Steps are added to
    // the position and cancel out over a whole cycle while the yaw stays the same.
    const uint32_t a = ((lw(rdram, global::frame_counter) + lw(rdram, o + counter)) & 0x3F) * 1024;
    const uint16_t yaw = lhu(rdram, o + 0xCA);
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + 4.0f * sine(rdram, a) * sine(rdram, yaw));
    o = active(rdram);
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, o) + 4.0f * sine(rdram, a) * cosine(rdram, yaw));
}

// The bouncing object: falls at most 4.0 a frame, wobbles until it lands, then shrinks away
// and bursts.
GVDA_FUNC(func_802B8734) {
    GVDA_CALL(func_802A2320);
    CALL_A0(func_802A2348, 78);
    if (object::vel_y::load(rdram, active(rdram)) < -4.0f) {
        object::vel_y::store(rdram, active(rdram), -4.0f);
    }
    if (action(rdram) != 0) {
        GVDA_CALL(func_802A05D4);
        const uint32_t o = active(rdram);
        // The wait grows with size: 8.0 holds until the timer passes 85 and 6.0 until it passes
        // 65. Shrinking lowers the threshold too, so once begun it continues each frame.
        if (static_cast<float>(timer(rdram)) > 10.0f * lwc1(rdram, o + size) + 5.0f) {
            swc1(rdram, o + size, static_cast<float>(static_cast<double>(lwc1(rdram, o + size)) - ldc1(rdram, shrink_step)));
            if (lwc1(rdram, active(rdram) + size) <= 0.0f) {
                GVDA_CALL(func_802B83B0);
            }
        }
    } else {
        GVDA_CALL(func_802A05B4);
        GVDA_CALL(func_802B8654);
        if ((object::move_status::load(rdram, active(rdram)) & 0x1) != 0) {
            set_action(rdram, action(rdram) + 1);
            float s;
            if (CALL_A0(func_802A14FC, bouncer_kind) != 0) {
                s = 8.0f;
            } else {
                // Gives a random size from 6.0 up to about 8.0, where the branch above takes 8.0
                // outright.
                s = 2.0f * random_unit(rdram, ctx) + 6.0f;
            }
            const uint32_t o = active(rdram);
            swc1(rdram, o + size, s);
            object::forward_speed::store(rdram, o, 0.0f);
            object::vel_y::store(rdram, o, 0.0f);
            // Needed for the object to stay at the landing spot while it waits and shrinks.
            object::gravity::store(rdram, o, 0.0f);
        }
    }
    scale_to(rdram, ctx, lwc1(rdram, active(rdram) + size));
    const uint32_t o = active(rdram);
    // Read after scale_to so that the value at 0xDC follows this frame's scale rather than the
    // last one.
    swc1(rdram, o + 0xDC, 14.0f * object::scale_y::load(rdram, o));
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, bouncer_collision);
    GVDA_CALL(func_802A34A4);
}
