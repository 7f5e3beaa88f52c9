// Action handlers of objects that rise from and return to their saved point.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t riser_handlers = 0x80330074;   // handler table of func_802A6B7C
constexpr uint32_t riser_collision = 0x80330084;  // collision record of func_802A6B7C
constexpr uint32_t free_handlers = 0x803300BC;    // handler table of func_802A7FBC
constexpr uint32_t free_sounds = 0x803300E0;      // animation sound record of func_802A7FBC
constexpr uint32_t riser_reach = 0x803378F4;      // f32 of the game image
constexpr uint32_t free_reach = 0x80337918;       // f32 of the game image

// Object words of these handlers.
constexpr uint32_t moving = 0xF8;      // s32: 1 while the object jumps
constexpr uint32_t phase = 0x100;      // s32
constexpr uint32_t pause_count = 0x108;      // s32
constexpr uint32_t random_a = 0xFC;    // s32
constexpr uint32_t random_b = 0x100;   // s32

constexpr uint32_t landing_sound = 0x50168081;
constexpr uint32_t jump_sound = 0x50468081;
constexpr uint32_t music_cue = 1046;

int32_t step(uint8_t* rdram) { return object::sub_state::load(rdram, active(rdram)); }
void step_up(uint8_t* rdram) { object::sub_state::store(rdram, active(rdram), step(rdram) + 1); }

void stand_still(uint8_t* rdram) {
    object::forward_speed::store(rdram, active(rdram), 0.0f);
    object::vel_y::store(rdram, active(rdram), 0.0f);
}

uint32_t call4(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, uint32_t a0, uint32_t a1,
               uint32_t a2, uint32_t a3) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    set_gpr(ctx, reg::a3, a3);
    return call_v0(rdram, ctx, slot);
}

// func_802A4BE4(2, 1, 162, last): non-zero once its work has finished.
uint32_t finished(uint8_t* rdram, velkor_context* ctx, uint32_t last) {
    return call4(rdram, ctx, callee_slots[fn::func_802A4BE4], 2, 1, 162, last);
}

// func_802A48BC(500.0, 100.0): the primary object within reach.
uint32_t within_reach(uint8_t* rdram, velkor_context* ctx) {
    set_f32(ctx, 12, 500.0f);
    set_f32(ctx, 14, 100.0f);
    return CALL_V0(func_802A48BC);
}

// func_802A7384(1200.0): the object more than 1200.0 above the primary one; then action 0 and
// the music cue.
void give_up_when_far_above(uint8_t* rdram, velkor_context* ctx) {
    set_f32(ctx, 12, 1200.0f);
    if (CALL_V0(func_802A7384) != 0) {
        set_action(rdram, 0);
        CALL_A0(func_80321BAC, music_cue);
    }
}

float height_above_home(uint8_t* rdram) {
    const uint32_t o = active(rdram);
    return object::pos_y::load(rdram, o) - object::home_y::load(rdram, o);
}

} // namespace

// Driver: collision set-up, the current action's handler, action 0 once the primary object is
// out of reach or the object is hidden (unless action 3 runs); the contacts cleared.
GVDA_FUNC(func_802A6B7C) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, riser_collision);
    GVDA_CALL(func_802A34A4);
    CALL_A0(func_802A3E30, riser_handlers);
    if (action(rdram) != 3) {
        if (lwc1(rdram, riser_reach) < object::reference_distance::load(rdram, active(rdram))) {
            set_action(rdram, 0);
        } else if ((object::active::load(rdram, active(rdram)) & 0x8) != 0) {
            set_action(rdram, 0);
        }
    }
    object::interaction::store(rdram, active(rdram), 0);
}

// Waits at the saved point until the primary object comes within reach, then rises.
GVDA_FUNC(func_802A7264) {
    stand_still(rdram);
    if (step(rdram) != 0) {
        if (finished(rdram, ctx, 17) != 0) {
            set_action(rdram, 2);
            const uint32_t o = active(rdram);
            object::flags::store(rdram, o, object::flags::load(rdram, o) | 0x400);
        }
    } else {
        GVDA_CALL(func_802A05B4);
        sw(rdram, global::anchored_object, active(rdram));
        CALL_A0(func_8029F4B4, 5);
        GVDA_CALL(func_802A184C);
        object::interaction_value_1::store(rdram, active(rdram), 3);
        if (within_reach(rdram, ctx) != 0) {
            step_up(rdram);
            set_gpr(ctx, reg::a0, 0);
            set_gpr(ctx, reg::a1, 60);
            set_gpr(ctx, reg::a2, 40);
            GVDA_CALL(func_80320E3C);
        }
    }
}

// Risen: its animation phases, pauses and turns; falls back below its saved point, lands on
// contact, gives up far below the primary object.
GVDA_FUNC(func_802A73D8) {
    GVDA_CALL(func_802A05D4);
    if (height_above_home(rdram) < -100.0f) {
        set_action(rdram, 5);
        GVDA_CALL(func_802A05B4);
    }
    if (lw_s(rdram, active(rdram) + phase) != 0) {
        if (lw_s(rdram, active(rdram) + phase) == 1) {
            set_gpr(ctx, reg::a0, 11);
            set_gpr(ctx, reg::a1, 7);
            GVDA_CALL(func_802A5248);
            sw(rdram, active(rdram) + phase, 2);
        } else {
            CALL_A0(func_8029F4B4, 11);
        }
        const int32_t wait = lw_s(rdram, active(rdram) + pause_count);
        if (wait != 0) {
            object::forward_speed::store(rdram, active(rdram), 0.0f);
            sw(rdram, active(rdram) + pause_count, static_cast<uint32_t>(wait - 1));
        } else {
            object::forward_speed::store(rdram, active(rdram), 3.0f);
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::reference_angle::load(rdram, active(rdram))));
            set_gpr(ctx, reg::a1, 256);
            GVDA_CALL(func_8029E5EC);
        }
    } else {
        if (CALL_A0(func_802A0008, 15) != 0) {
            CALL_A0(func_802A50FC, 1);
        }
        if (CALL_A0(func_802A5288, 4) != 0) {
            sw(rdram, active(rdram) + phase, lw(rdram, active(rdram) + phase) + 1);
        }
    }
    if (CALL_V0(func_802A52F8) != 0) {
        set_action(rdram, 3);
    }
    give_up_when_far_above(rdram, ctx);
}

// Falling back: landings count down +0x184 (action 6, or 7 at the last); below the saved point
// the falling animation runs.
GVDA_FUNC(func_802A7B5C) {
    if (height_above_home(rdram) > -100.0f) {
        if ((object::move_status::load(rdram, active(rdram)) & 0x1) != 0) {
            const uint32_t o = active(rdram);
            object::interaction_value_1::store(rdram, o, object::interaction_value_1::load(rdram, o) - 1);
            stand_still(rdram);
            CALL_A0(func_802CA1E0, landing_sound);
            set_action(rdram, object::interaction_value_1::load(rdram, active(rdram)) != 0 ? 6 : 7);
        }
    } else if (step(rdram) != 0) {
        if (CALL_A0(func_802A5288, 10) != 0) {
            set_action(rdram, 5);
        }
        step_up(rdram);
    } else {
        const uint32_t status = object::move_status::load(rdram, active(rdram));
        if ((status & 0x2) == 0) {
            if ((status & 0x1) != 0) {
                CALL_A0(func_802CA1E0, landing_sound);
            }
        } else {
            stand_still(rdram);
            step_up(rdram);
        }
    }
}

// The jump back to the saved point, its landing and the wait there (steps 0 to 4).
GVDA_FUNC(func_802A7D14) {
    switch (static_cast<uint32_t>(step(rdram))) {
    case 0: {
        if (timer(rdram) == 0) {
            CALL_A0(func_802CA1E0, jump_sound);
        }
        sw(rdram, active(rdram) + moving, 1);
        CALL_A0(func_802A52C4, 8);
        const uint32_t angle = CALL_V0(func_802A2748);
        object::heading::store(rdram, active(rdram), static_cast<int32_t>(angle));
        const uint32_t o = active(rdram);
        if (object::pos_y::load(rdram, o) < object::home_y::load(rdram, o)) {
            object::vel_y::store(rdram, o, 100.0f);
            break;
        }
        call4(rdram, ctx, callee_slots[fn::func_802B3134], o + 0x164, o + 0xA0, f32_to_bits(100.0f),
              f32_to_bits(-4.0f));
        step_up(rdram);
        break;
    }
    case 1: {
        CALL_A0(func_802A52C4, 8);
        const uint32_t o = active(rdram);
        if (object::vel_y::load(rdram, o) < 0.0f && object::pos_y::load(rdram, o) < object::home_y::load(rdram, o)) {
            object::pos_y::store(rdram, o, object::home_y::load(rdram, o));
            object::vel_y::store(rdram, o, 0.0f);
            object::forward_speed::store(rdram, o, 0.0f);
            object::gravity::store(rdram, o, -4.0f);
            sw(rdram, o + moving, 0);
            CALL_A0(func_8029F4B4, 7);
            CALL_A0(func_802CA1E0, landing_sound);
            CALL_A0(func_802A50FC, 1);
            step_up(rdram);
        }
        break;
    }
    case 2:
        if (CALL_A0(func_802A5288, 7) != 0) {
            step_up(rdram);
        }
        break;
    case 3:
        give_up_when_far_above(rdram, ctx);
        if (within_reach(rdram, ctx) != 0) {
            step_up(rdram);
        }
        break;
    case 4:
        if (finished(rdram, ctx, 128) != 0) {
            set_action(rdram, 2);
        }
        break;
    default:
        break;
    }
}

// Driver of the free state: flags, a movement step (its own while +0xF8 is set), the action's
// handler, animation sounds, and the object shown only while the primary object is near.
GVDA_FUNC(func_802A7FBC) {
    GVDA_CALL(func_802A2320);
    if (lw(rdram, active(rdram) + moving) != 0) {
        GVDA_CALL(func_802A2644);
    } else {
        CALL_A0(func_802A2348, static_cast<uint32_t>(-78));
    }
    CALL_A0(func_802A3E30, free_handlers);
    CALL_A0(func_802CA040, free_sounds);
    if (lwc1(rdram, free_reach) > object::reference_distance::load(rdram, active(rdram))) {
        GVDA_CALL(func_8029F620);
    } else {
        GVDA_CALL(func_8029F66C);
    }
}

// Scales 2, 2, 1, two random words in 2048..4095 and a random offset of up to 100.
GVDA_FUNC(func_802A8B18) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, f32_to_bits(2.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(2.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(1.0f));
    GVDA_CALL(func_8029F3D0);
    const int32_t a = trunc_w(2048.0f * random_unit(rdram, ctx)) + 2048;
    sw(rdram, active(rdram) + random_a, static_cast<uint32_t>(a));
    const int32_t b = trunc_w(2048.0f * random_unit(rdram, ctx)) + 2048;
    sw(rdram, active(rdram) + random_b, static_cast<uint32_t>(b));
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, f32_to_bits(100.0f));
    GVDA_CALL(func_802A2FC0);
}

// Action 0 after three frames.
GVDA_FUNC(func_802A9460) {
    if (timer(rdram) > 3) {
        set_action(rdram, 0);
    }
}

// Stands with animation 4; action 0 after a hundred frames.
GVDA_FUNC(func_802A9F54) {
    stand_still(rdram);
    CALL_A0(func_8029F4B4, 4);
    if (timer(rdram) > 100) {
        set_action(rdram, 0);
    }
}
