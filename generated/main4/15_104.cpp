// Character-state interaction handlers and entry bookkeeping.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_190.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t behind_actions = 0x8032DA48; // u32[3][3] of the game image
constexpr uint32_t facing_actions = 0x8032DA6C; // u32[3][3] of the game image
constexpr uint32_t body_position = 0x18;        // f32[3] of the record at +0x98

uint32_t state_record(uint8_t* rdram) { return lw(rdram, global::player_state_pointer); }

void request_sound(uint8_t* rdram, velkor_context* ctx, uint32_t sound, uint32_t position) {
    set_gpr(ctx, reg::a0, sound);
    set_gpr(ctx, reg::a1, position);
    GVDA_CALL(func_8031EB00);
}

void link_object(uint8_t* rdram, uint32_t r, uint32_t o) {
    player::interact_object::store(rdram, r, o);
    player::used_object::store(rdram, r, o);
}

// Shared by the two handlers that grab an object: refuses in the actions `busy_a`/`busy_b`, else
// releases what R holds, marks O taken and enters `action`.
void grab(uint8_t* rdram, velkor_context* ctx, uint32_t busy_a, uint32_t busy_b, uint32_t action_with_800,
          uint32_t action_without) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    const uint32_t now = player::action::load(rdram, r);
    if (now == busy_a || now == busy_b) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    GVDA_CALL(func_8024C894);
    object::interaction::store(rdram, o, 0x8000);
    link_object(rdram, r, o);
    const bool airborne = (player::action::load(rdram, r) & 0x800) != 0;
    set_gpr(ctx, reg::v0, enter(rdram, ctx, r, airborne ? action_with_800 : action_without, 0));
}

} // namespace

// a0 (kept), a1 = entry id: the bookkeeping of an entry point; v0 = 1 when the entry's numbered
// conditions hold.
GVDA_FUNC(func_8024BE14) {
    const int8_t one_shot = lb(rdram, global::byte_stored);
    sb(rdram, global::byte_stored, 0);
    const uint32_t id = gpr(ctx, reg::a1);
    sh(rdram, global::level_number, static_cast<uint16_t>(id));
    const int16_t number = lb(rdram, global::data_8032dd97 + id);
    sh(rdram, global::selector_word, static_cast<uint16_t>(number));
    if (lw(rdram, global::hold_flag) != 0 || lw(rdram, global::transition_record) != 0 || number == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int16_t entry = static_cast<int16_t>(id);
    if (entry != 30 && entry != 33 && entry != 34) {
        player::shown_counter::store(rdram, state_record(rdram), 0);
        sh(rdram, global::hud_display_8033b262, 0);
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(number - 1));
        GVDA_CALL(func_8027A1C8);
        sb(rdram, global::data_8032dd90, static_cast<uint8_t>(gpr(ctx, reg::v0)));
    }
    if (number != lh(rdram, global::transition_flag)) {
        sh(rdram, global::transition_flag, static_cast<uint16_t>(number));
        GVDA_CALL(func_8029C770);
        GVDA_CALL(func_8027A698);
    }
    const bool shows = number <= 15 && one_shot == 0 &&
                       (lbu(rdram, global::data_8032d58c) == 0 || lbu(rdram, global::first_flag_input_sequence) != 0);
    set_gpr(ctx, reg::v0, shows ? 1 : 0);
}

// Queues sound 0x701FFF81 at the fixed position; v0 = 1.
GVDA_FUNC(func_8024BFA0) {
    request_sound(rdram, ctx, 0x701FFF81, global::sound_fixed_position);
    set_gpr(ctx, reg::v0, 1);
}

// a0 = R, a1 = O, a2 = angle range: v0 = 1 when R lies within the range of O's facing.
GVDA_FUNC(func_8024C0B8) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a1);
    const int16_t range = static_cast<int16_t>(gpr(ctx, reg::a2));
    set_f32(ctx, 12, player::pos_z::load(rdram, r) - object::pos_z::load(rdram, o));
    set_f32(ctx, 14, player::pos_x::load(rdram, r) - object::pos_x::load(rdram, o));
    GVDA_CALL(func_8037A9A8);
    const int16_t d = static_cast<int16_t>(gpr(ctx, reg::v0) - object::heading::load(rdram, o));
    set_gpr(ctx, reg::v0, d < -range ? 0 : (d <= range ? 1 : 0));
}

// a0 = R: drops the held object 32 units in front of R.
GVDA_FUNC(func_8024C780) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t held = player::held_object::load(rdram, r);
    if (held == 0) {
        return;
    }
    set_gpr(ctx, reg::a0, 0x13000708);
    GVDA_CALL(func_80277F50);
    if (gpr(ctx, reg::v0) == object::behaviour_script::load(rdram, held)) {
        GVDA_CALL(func_8024934C);
    }
    set_gpr(ctx, reg::a0, held);
    set_gpr(ctx, reg::a1, 0x13003474);
    GVDA_CALL(func_8029E1B0);
    const uint16_t angle = lhu(rdram, r + 0x2E);
    const uint32_t body = player::body_state::load(rdram, r);
    object::pos_x::store(rdram, held, lwc1(rdram, body + body_position) + sine(rdram, angle) * 32.0f);
    object::pos_y::store(rdram, held, lwc1(rdram, body + body_position + 4));
    object::pos_z::store(rdram, held, lwc1(rdram, body + body_position + 8) + cosine(rdram, angle) * 32.0f);
    object::heading::store(rdram, held, player::facing_yaw::load(rdram, r));
    player::held_object::store(rdram, r, 0);
}

// a0 = R: puts down the held object, lets go of the released one, and ends a hold of action 0x4A8.
GVDA_FUNC(func_8024C894) {
    const uint32_t r = gpr(ctx, reg::a0);
    GVDA_CALL(func_8024C6C0);
    set_gpr(ctx, reg::a0, r);
    GVDA_CALL(func_8024C618);
    if (player::action::load(rdram, r) == 0x4A8) {
        const uint32_t used = player::used_object::load(rdram, r);
        object::interaction::store(rdram, used, 0);
        sw(rdram, used + 0x110, lw(rdram, global::frame_counter));
    }
}

// Puts down what the state record holds, records course flags 0x60000 and sets flags 0x21.
GVDA_FUNC(func_8024CAF8) {
    set_gpr(ctx, reg::a0, state_record(rdram));
    GVDA_CALL(func_8024C6C0);
    set_gpr(ctx, reg::a0, 0x60000);
    GVDA_CALL(func_8027A0F4);
    const uint32_t r = state_record(rdram);
    player::state_flags::store(rdram, r, (player::state_flags::load(rdram, r) & ~0x10u) | 0x21u);
}

// a0 = R: stops the vertical motion and asks for camera mode 8.
GVDA_FUNC(func_8024D130) {
    player::vel_y::store(rdram, gpr(ctx, reg::a0), 0.0f);
    set_gpr(ctx, reg::a0, 8);
    GVDA_CALL(func_8027F590);
}

// a0 = R: turns R to its interacted object, sets the knock-back speeds and gives the knock-back
// action from the table for R's action group and the blow's strength.
GVDA_FUNC(func_8024D2BC) {
    const uint32_t r = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a1, player::interact_object::load(rdram, r));
    GVDA_CALL(func_8024C16C);
    const int16_t a = static_cast<int16_t>(gpr(ctx, reg::v0));
    const int32_t d = a - player::facing_yaw::load(rdram, r);
    const int32_t v = player::display_value::load(rdram, r) - 64 * player::field_b2::load(rdram, r);
    const uint32_t now = player::action::load(rdram, r);
    const uint32_t row = (now & 0x6000) ? 2 : ((now & 0x300800) ? 1 : 0);
    uint32_t column = 2;
    if (v >= 256) {
        const uint32_t strength = lw(rdram, player::interact_object::load(rdram, r) + 0x180);
        column = strength > 3 ? 2 : (strength > 1 ? 1 : 0);
    }
    player::facing_yaw::store(rdram, r, a);
    if (row == 2) {
        if (player::forward_speed::load(rdram, r) < 28.0f) {
            set_forward_speed(rdram, ctx, r, 28.0f);
        }
        const float vy = player::vel_y::load(rdram, r);
        if (player::pos_y::load(rdram, r) >= object::pos_y::load(rdram, player::interact_object::load(rdram, r))) {
            if (vy < 20.0f) {
                player::vel_y::store(rdram, r, 20.0f);
            }
        } else if (vy > 0.0f) {
            player::vel_y::store(rdram, r, 0.0f);
        }
    } else if (player::forward_speed::load(rdram, r) < 16.0f) {
        set_forward_speed(rdram, ctx, r, 16.0f);
    }
    uint32_t table;
    if (d < -0x4000 || d > 0x4000) {
        player::facing_yaw::store(rdram, r, static_cast<int16_t>(player::facing_yaw::load(rdram, r) - 0x8000));
        table = behind_actions;
    } else {
        player::forward_speed::store(rdram, r, -player::forward_speed::load(rdram, r));
        table = facing_actions;
    }
    set_gpr(ctx, reg::v0, lw(rdram, table + 12 * row + 4 * column));
}

// a0 = R, a2 = O: takes hold of O in action 0x1535 (airborne) or 0x1934; v0 = the change's result.
GVDA_FUNC(func_8024DE4C) { grab(rdram, ctx, 0x1535, 0x1934, 0x1535, 0x1934); }

// a0 = R, a2 = O: takes hold of O in action 0x1371.
GVDA_FUNC(func_8024E6EC) { grab(rdram, ctx, 0x1371, 0x1371, 0x1371, 0x1371); }

// a0 = R, a2 = O: links O and pushes R out of it; v0 = 0.
GVDA_FUNC(func_8024E778) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    link_object(rdram, r, o);
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, o);
    set_gpr(ctx, reg::a2, f32_to_bits(5.0f));
    GVDA_CALL(func_8024D578);
    set_gpr(ctx, reg::v0, 0);
}

// a0 = R, a2 = O: a blow from O; knocks R back unless refused or shielded.
GVDA_FUNC(func_8024EC54) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    const uint32_t flags = player::state_flags::load(rdram, r);
    if (lh(rdram, global::touch_block) == 0 && (flags & 0x02) == 0) {
        if (flags & 0x04) {
            object::interaction::store(rdram, o, 0xC000);
            sound_at_object(rdram, ctx, r, 0x0458A081);
        } else {
            object::interaction::store(rdram, o, 0xA000);
            player::interact_object::store(rdram, r, o);
            set_gpr(ctx, reg::a0, r);
            GVDA_CALL(func_8024D8B0);
            sound_at_object(rdram, ctx, r, 0x240AFF81);
            set_gpr(ctx, reg::a0, r);
            GVDA_CALL(func_802521A0);
            set_gpr(ctx, reg::a0, r);
            set_gpr(ctx, reg::a1, lw(rdram, o + 0x180));
            GVDA_CALL(func_8024D2BC);
            const uint32_t knock_back = gpr(ctx, reg::v0);
            set_gpr(ctx, reg::a0, r);
            set_gpr(ctx, reg::a1, knock_back);
            set_gpr(ctx, reg::a2, lw(rdram, o + 0x180));
            GVDA_CALL(func_80253178);
            return;
        }
    }
    if ((object::interaction_sub_flags::load(rdram, o) & 0x02) == 0) {
        sb(rdram, global::touch_flag, 1);
    }
    set_gpr(ctx, reg::v0, 0);
}

// a0 = R, a1 = O: enters action 0x1308 at O when R presses toward O from O's front; v0 = 1 then.
GVDA_FUNC(func_8024FF04) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a1);
    const auto refuse = [&] { set_gpr(ctx, reg::v0, 0); };
    if ((player::input::load(rdram, r) & 0x2002) == 0) {
        return refuse();
    }
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_8024FE6C);
    if (gpr(ctx, reg::v0) == 0) {
        return refuse();
    }
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, o);
    set_gpr(ctx, reg::a2, 0x4000);
    GVDA_CALL(func_8024C0B8);
    if (gpr(ctx, reg::v0) == 0) {
        return refuse();
    }
    const int32_t d = static_cast<int16_t>(object::heading::load(rdram, o) + 0x8000) - player::facing_yaw::load(rdram, r);
    if (d < -0x4000 || d > 0x4000) {
        return refuse();
    }
    const uint16_t angle = lhu(rdram, o + 0xCA);
    const float px = object::pos_x::load(rdram, o) + sine(rdram, angle) * 105.0f;
    const float pz = object::pos_z::load(rdram, o) + cosine(rdram, angle) * 105.0f;
    const uint32_t own = player::object::load(rdram, r);
    sw(rdram, own + 0x108, static_cast<uint32_t>(d));
    swc1(rdram, own + 0x10C, px - player::pos_x::load(rdram, r));
    swc1(rdram, own + 0x110, pz - player::pos_z::load(rdram, r));
    link_object(rdram, r, o);
    set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x1308, 0));
}

// a0 = R: close above the floor, raises the +0xB2 counter and enters action 0x010208B7.
GVDA_FUNC(func_8025065C) {
    const uint32_t r = gpr(ctx, reg::a0);
    if ((player::action::load(rdram, r) & 0x10000) != 0 ||
        !(player::pos_y::load(rdram, r) < player::floor_height::load(rdram, r) + 10.0f)) {
        return;
    }
    const uint32_t flags = player::state_flags::load(rdram, r);
    if ((flags & 0x04) == 0) {
        player::field_b2::store(rdram, r,
                                static_cast<uint8_t>(player::field_b2::load(rdram, r) + ((flags & 0x10) ? 12 : 18)));
    }
    set_gpr(ctx, reg::a0, r);
    GVDA_CALL(func_802521A0);
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, 0x010208B7);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_80253178);
}

// Starts the cue of bit 0x40 of the cue bits unless it is already on.
GVDA_FUNC(func_80250724) {
    if (lh(rdram, global::cue_bits) & 0x40) {
        return;
    }
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_802495E0);
    set_gpr(ctx, reg::a0, 1);
    GVDA_CALL(func_802495E0);
    sb(rdram, global::data_8032da98, 1);
}
