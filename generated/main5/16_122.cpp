// Player handlers of the 0x13xx state group: objects, save flags and scripted sequences.
#include "16_105.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_calls;

namespace {

using stored_x = Field<float, 0x10C>;
using stored_z = Field<float, 0x110>;
constexpr uint32_t new_save_file = global::together_request_id_4; // byte

int32_t play(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t animation) {
    return static_cast<int16_t>(call3(rdram, ctx, callee_slots[fn::func_802509B8], state, animation));
}

bool ended(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    return call3(rdram, ctx, callee_slots[fn::func_80250940], state) != 0;
}

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t bits) {
    call3(rdram, ctx, callee_slots[fn::func_8031EB00], bits, player::object::load(rdram, state) + object::sound_position);
}

void settle(uint8_t* rdram, velkor_context* ctx, uint32_t state) { call3(rdram, ctx, callee_slots[fn::func_802559B0], state); }

// The camera is found through the pointer at +0x24 of the player's area, so both pointers must be
// valid before a handler calls this.
int16_t camera_angle(uint8_t* rdram, uint32_t state) {
    return camera::yaw::load(rdram, lw(rdram, player::area::load(rdram, state) + 0x24));
}

int16_t sub_state(uint8_t* rdram, uint32_t state) { return player::action_state_s16::load(rdram, state); }
void set_sub_state(uint8_t* rdram, uint32_t state, int16_t value) { player::action_state_s16::store(rdram, state, value); }

// The three-part sequence of the reading states, with animation `first`/`last` and the
// body case from counter `threshold` on.
void reading_sequence(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t first, uint32_t last,
                      uint32_t kind, int16_t threshold, bool place_first) {
    // The yaw is taken from the camera on every call, so the player keeps facing with it. It has
    // to precede the placing below, which copies this yaw into the body.
    player::facing_yaw::store(rdram, state, camera_angle(rdram, state));
    play(rdram, ctx, state, sub_state(rdram, state) == 2 ? last : first);
    if (place_first) {
        const uint32_t body = player::object::load(rdram, state);
        // The three coordinates are copied as raw 32-bit words, so their float bits arrive
        // unchanged.
        for (uint32_t i = 0; i < 3; ++i) {
            sw(rdram, object::node_pos_x::at(body) + 4 * i, lw(rdram, player::pos_x::at(state) + 4 * i));
        }
        object::node_angle_x::store(rdram, body, 0);
        object::node_angle_y::store(rdram, body, player::facing_yaw::load(rdram, state));
        object::node_angle_z::store(rdram, body, 0);
    }
    call3(rdram, ctx, callee_slots[fn::func_80258184], state, kind);
    // The sub-state is read afresh after func_80258184, so a change made there would count at
    // once. The test is "at least", so from `threshold` on the model case is written again in each
    // call until the sub-state is 2.
    if (sub_state(rdram, state) != 2 && player::action_timer_s16::load(rdram, state) >= threshold) {
        player_body::model_case::store(rdram, player::body_state::load(rdram, state), 2);
    }
    // The body gets its position from one source only: either the direct copy above or settle.
    if (!place_first) {
        settle(rdram, ctx, state);
    }
}

} // namespace

// States 0x1302 and 0x1307.
GVDA_FUNC(func_80258420) {
    // Here 205 plays until the sub-state is 2, then 206. The model case changes from counter 40
    // on, and settle places the body.
    reading_sequence(rdram, ctx, gpr(ctx, reg::a0), 205, 206, 0, 40, false);
    set_gpr(ctx, reg::v0, 0);
}

// State 0x1303.
GVDA_FUNC(func_802584DC) {
    reading_sequence(rdram, ctx, gpr(ctx, reg::a0), 179, 180, 1, 62, true);
    set_gpr(ctx, reg::v0, 0);
}

// State 0x00021312: the value +0xC0 raised to 180 with its sound, then warp request 18.
GVDA_FUNC(func_80258964) {
    const uint32_t state = gpr(ctx, reg::a0);
    switch (sub_state(rdram, state)) {
    case 0:
        play(rdram, ctx, state, 118);
        call3(rdram, ctx, callee_slots[fn::func_80250C7C], state, 60);
        set_sub_state(rdram, state, 1);
        break;
    case 1: {
        // Tests the value before this call's step of 5 is added: at 95 the call stays out and the
        // value becomes 100, so the next call makes it. From 100, sixteen steps reach 180.
        if (player::floor_gauge::load(rdram, state) >= 100.0f) {
            call3(rdram, ctx, callee_slots[fn::func_80251120], state, 0x2410C081, 0x10000);
        }
        const float value = player::floor_gauge::load(rdram, state) + 5.0f;
        player::floor_gauge::store(rdram, state, value);
        if (value >= 180.0f) {
            call3(rdram, ctx, callee_slots[fn::func_8024A9CC], state, 18);
            // Sub-state 2 has no case, so the request above is made once; after that, only the
            // calls below the switch still run.
            set_sub_state(rdram, state, 2);
        }
        break;
    }
    default: break;
    }
    call3(rdram, ctx, callee_slots[fn::func_80255A34], state);
    sound(rdram, ctx, state, 0x14140001);
    set_gpr(ctx, reg::v0, 0);
}

// State 0x132E: beside the object at +0x80, its sounds, then the save flags.
GVDA_FUNC(func_80258BA8) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t obj = player::used_object::load(rdram, state);
    const int16_t yaw = static_cast<int16_t>(object::heading::load(rdram, obj));
    player::facing_yaw::store(rdram, state, yaw);
    // The player is put 75 units from the object on every call. A heading of 0 gives x + 75 and an
    // unchanged z. The yaw is made unsigned for the lookups, so 0xC000 isn't passed as a negative
    // angle.
    player::pos_x::store(rdram, state, object::pos_x::load(rdram, obj) + 75.0f * cosine(rdram, static_cast<uint16_t>(yaw)));
    player::pos_z::store(rdram, state, object::pos_z::load(rdram, obj) + 75.0f * sine(rdram, static_cast<uint16_t>(yaw)));
    // Turns only the facing by half a turn; the position above was already worked out from the
    // unturned yaw.
    if ((player::action_argument::load(rdram, state) & 0x02) != 0) {
        player::facing_yaw::store(rdram, state, static_cast<int16_t>(yaw + 0x8000));
    }
    if (player::action_timer_s16::load(rdram, state) == 0) {
        // call3 takes three arguments here, so the fourth is put in a3 by hand just before it.
        set_gpr(ctx, reg::a3, 0);
        call3(rdram, ctx, callee_slots[fn::func_80257450], state, 200, 0x13001BB4);
        play(rdram, ctx, state, 97);
    }
    // The frame comes from the object because play runs only in the call where the timer is 0, so
    // its result isn't available later.
    const int16_t frame = object::animation_frame::load(rdram, player::object::load(rdram, state));
    if (frame == 79) {
        sound(rdram, ctx, state, 0x30420081);
    } else if (frame == 111) {
        sound(rdram, ctx, state, 0x303B0081);
    }
    call3(rdram, ctx, callee_slots[fn::func_80251020], state);
    settle(rdram, ctx, state);
    if (ended(rdram, ctx, state)) {
        // The top byte of the parameter word picks the pair of flags: 0x01000000 gives 128 and 32,
        // any other top byte gives 64 and 16.
        const bool first = (object::parameter_word::load(rdram, obj) >> 24) == 1;
        call3(rdram, ctx, callee_slots[fn::func_8027A0A8], first ? 128 : 64);
        call3(rdram, ctx, callee_slots[fn::func_8027A0F4], first ? 32 : 16);
        enter_state(rdram, ctx, state, 0x04000440);
    }
    // The increment comes last, so the start block above sees 0 in the first call and is passed
    // over in the next ones.
    player::action_timer_s16::store(rdram, state, static_cast<int16_t>(player::action_timer_s16::load(rdram, state) + 1));
    set_gpr(ctx, reg::v0, 0);
}

// State 0x132F: the four-step sequence with the object at +0x80.
GVDA_FUNC(func_80258DAC) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t obj = player::used_object::load(rdram, state);
    const uint32_t body = player::object::load(rdram, state);
    switch (sub_state(rdram, state)) {
    case 0: {
        int16_t yaw = static_cast<int16_t>(object::heading::load(rdram, obj));
        if ((player::action_argument::load(rdram, state) & 0x02) != 0) {
            yaw = static_cast<int16_t>(yaw + 0x8000);
        }
        player::facing_yaw::store(rdram, state, yaw);
        // Keeps x and z in the player's own object for the restore after the switch, so step 0
        // must run before the other steps. The z slot at +0x110 is the same word that
        // func_8026305C tests to choose its animation.
        stored_x::store(rdram, body, player::pos_x::load(rdram, state));
        stored_z::store(rdram, body, player::pos_z::load(rdram, state));
        play(rdram, ctx, state, 156);
        set_sub_state(rdram, state, 1);
        break;
    }
    case 1:
        if (ended(rdram, ctx, state)) {
            call3(rdram, ctx, callee_slots[fn::func_8029EDCC], body, 122, 0x13002F40);
            set_sub_state(rdram, state, 2);
        }
        break;
    case 2: {
        const int16_t count = player::action_timer_s16::load(rdram, state);
        player::action_timer_s16::store(rdram, state, static_cast<int16_t>(count + 1));
        // Compares the count from before the increment. A timer starting at 0 reaches this on the
        // 71st call of the step and is left at 71.
        if (count == 70) {
            play(rdram, ctx, state, 157);
            set_sub_state(rdram, state, 3);
        }
        break;
    }
    case 3:
        if (ended(rdram, ctx, state)) {
            const uint32_t bit = call3(rdram, ctx, callee_slots[fn::func_8024E2FC], obj);
            call3(rdram, ctx, callee_slots[fn::func_8027A0A8], bit);
            enter_state(rdram, ctx, state, 0x20001305, 38);
        }
        break;
    default: break;
    }
    // Puts back the x and z saved in step 0 on every call, so sideways movement in between doesn't
    // last. It has to come before settle, which then works from the restored position.
    player::pos_x::store(rdram, state, stored_x::load(rdram, body));
    player::pos_z::store(rdram, state, stored_z::load(rdram, body));
    call3(rdram, ctx, callee_slots[fn::func_80251020], state);
    settle(rdram, ctx, state);
    set_gpr(ctx, reg::v0, 0);
}

// State 0x1322: marks the object at +0x80 and waits until its state is 0.
GVDA_FUNC(func_802593CC) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t obj = player::used_object::load(rdram, state);
    if (sub_state(rdram, state) == 0) {
        set_sub_state(rdram, state, 1);
        // The mark is written once, in the first call. The object's state is first tested in the
        // following call, because that test is the else branch.
        object::interaction::store(rdram, obj, (player::action_argument::load(rdram, state) & 0x01) != 0 ? 0x00040000 : 0x00080000);
    } else if (object::state::load(rdram, obj) == 0) {
        // Both conditions must hold, the byte being 1 and the level 6, to go to 0x20001305 with
        // argument 21; otherwise the player returns to 0x0C400201.
        if (lbu(rdram, new_save_file) == 1 && lh(rdram, global::level_number) == 6) {
            enter_state(rdram, ctx, state, 0x20001305, 21);
        } else {
            enter_state(rdram, ctx, state, 0x0C400201);
        }
    }
    play(rdram, ctx, state, 194);
    settle(rdram, ctx, state);
    set_gpr(ctx, reg::v0, 0);
}

// State 0x1932: the landing step, then the under-water test.
GVDA_FUNC(func_80259FCC) {
    const uint32_t state = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a3, 0);
    call3(rdram, ctx, callee_slots[fn::func_80258B24], state, 0x1333, 86);
    // Tested after func_80258B24, so the height it leaves counts. The limit is the same 100 units
    // under the water value as in func_80263784, but func_802521A0 isn't called first.
    const int32_t water = static_cast<int16_t>(player::field_76::load(rdram, state));
    if (player::pos_y::load(rdram, state) < static_cast<float>(water - 100)) {
        call3(rdram, ctx, callee_slots[fn::func_80253488], state);
    }
    set_gpr(ctx, reg::v0, 0);
}

// State 0x133D: animation 54 with the update flag set and cleared around it.
GVDA_FUNC(func_8025AE0C) {
    const uint32_t state = gpr(ctx, reg::a0);
    const int32_t frame = play(rdram, ctx, state, 54);
    if (frame == 0) {
        GVDA_CALL(func_802A4704);
    } else if (frame == 28) {
        call3(rdram, ctx, callee_slots[fn::func_80257548], state);
    }
    if (ended(rdram, ctx, state)) {
        enter_state(rdram, ctx, state, 0x0C400201);
        // Counterpart of the func_802A4704 call at frame 0. It is made only when the animation
        // ends, so a new way out of this state would need it as well.
        GVDA_CALL(func_802A4728);
    }
    call3(rdram, ctx, callee_slots[fn::func_80255A34], state);
    set_gpr(ctx, reg::v0, 0);
}
