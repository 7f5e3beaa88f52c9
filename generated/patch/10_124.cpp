// Rumble in the player's interactions, the level loop and the frame step: contacts with
// objects, falls, the per-frame player update and its low-health rumble, the level's
// update and start, and the frame step that runs the rumble update.
#include "10_140.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

using patch::var::rumble_cooldown;

// Set to 1 by func_8024EFF8 and attack() when a contact ends without a reaction and the object's
// bit 0x02 is clear; the other handlers here leave it alone.
constexpr uint32_t contact_flag = global::touch_flag;   // 0x8033B270, byte
// Nonzero makes the bounce, knock-back and shock handlers refuse a contact. func_8024F7A8 refuses
// on it only when the state also has one of the bits 0x00820800.
constexpr uint32_t contact_block = global::touch_block; // 0x8033B272, half
// Once set, it turns away further contacts with objects whose bit 0x01 is set, so func_8024DF10
// enters state 0x1336 a single time until the latch is cleared.
constexpr uint32_t grab_latch = global::data_8032da94;
// Nonzero stops the steady health drains in func_80254060, but not damage already pending, which
// is still taken. func_8024BA8C also skips its choice of a first state when it is set and
// hold_flag is not.
constexpr uint32_t no_damage = global::data_8032d58c;   // byte
constexpr uint32_t stage_byte = global::data_8033b4bc;   // s8
constexpr uint32_t record_step = global::data_8033b250;
constexpr uint32_t warp_node = global::node_id;          // 0x8033B24B

uint32_t state_code(uint8_t* rdram, uint32_t r) { return player::action::load(rdram, r); }
// Handlers test two bits of it: 0x02 is a reason to refuse a contact, and 0x04 makes the attack
// handlers use a fixed hit result of 0x20.
uint8_t flags_byte(uint8_t* rdram, uint32_t r) { return state::flags_low_byte::load(rdram, r); }
uint8_t object_flags(uint8_t* rdram, uint32_t o) { return patch::rumble::object_field::byte_193::load(rdram, o); }

// The damage amount of object `o` for R, in quarter units.
int32_t damage_amount(uint8_t* rdram, uint32_t r, uint32_t o) {
    const uint32_t flags = player::state_flags::load(rdram, r);
    // Bit 0x04 of the state flags cancels the damage outright, whatever the object's value.
    if ((flags & 0x04) != 0) {
        return 0;
    }
    const int32_t v = object::interaction_value_0::load(rdram, o);
    // Bit 0x10 keeps the plain value; otherwise half is added, rounded up: 1 gives 2, 2 gives 3, 3
    // gives 5 and 4 gives 6. Callers multiply the result by 4 before handing it to add_damage.
    return (flags & 0x10) != 0 ? v : v + (v + 1) / 2;
}

// func_8027F590 with the damage sound level of `o`.
void damage_sound(uint8_t* rdram, velkor_context* ctx, uint32_t o) {
    const int32_t v = object::interaction_value_0::load(rdram, o);
    // The level comes from the object's raw value, not from damage_amount, so the state flags that
    // reduce damage do not change the sound.
    call_fn(rdram, ctx, fn::func_8027F590, v > 3 ? 5 : (v >= 2 ? 4 : 3));
}

void add_damage(uint8_t* rdram, uint32_t r, int32_t quarters) {
    // Damage is queued here, not taken from health at once. func_80254060 uses one quarter per
    // update, worth 0x40 health, so an amount of 3 queues 12 quarters and costs 0x300 over twelve
    // updates. The sum is held in one byte.
    state::pending_damage::store(rdram, r, static_cast<uint8_t>(state::pending_damage::load(rdram, r) + quarters));
}

// R+0x80 = R+0x78 = o.
void take_object(uint8_t* rdram, uint32_t r, uint32_t o) {
    // Both links matter to later contacts: func_8024F8BC and func_8024FA60 look at the used
    // object, while func_8024D8B0 finds its damage source through the interact object.
    player::used_object::store(rdram, r, o);
    player::interact_object::store(rdram, r, o);
}

// The event rumble and the held object's pulse of the player's per-frame update.
void held_object_rumble(uint8_t* rdram, velkor_context* ctx, uint32_t r) {
    // Bit 0x2 is one that func_8026B444 sets on a fast wall hit, so a state handler can ask for
    // this rumble simply by setting a frame flag.
    if ((player::frame_flags::load(rdram, r) & 0x00040012) != 0) {
        rumble(rdram, ctx, 5, 80);
    }
    const uint32_t held = player::held_object::load(rdram, r);
    // The held object is tested for 0 first, because its script is read from memory at that
    // address. The script constant must go through func_80277F50 before it can be compared with
    // the object's field.
    if (held != 0 && object::behaviour_script::load(rdram, held) == call_fn(rdram, ctx, fn::func_80277F50, 0x13003174)) {
        pulse(rdram, ctx);
    }
}

// Reads the pointer afresh on each call. It can be 0, which the level update and the level start
// test for before they use its fields.
uint32_t scene(uint8_t* rdram) { return lw(rdram, global::area_record); }
uint32_t player_state(uint8_t* rdram) { return lw(rdram, global::player_state_pointer); }

// Transition: func_8027B1A0(kind, frames, 255, 255, 255).
void transition(uint8_t* rdram, velkor_context* ctx, uint32_t kind, uint32_t frames) {
    StackFrame frame(ctx, 0x18);
    // The MIPS calling convention passes four arguments in registers, so the fifth has to be
    // written to the stack frame before the call. The frame must stay open until the call returns.
    sw(rdram, frame.outgoing_arg(0), 255);
    call_fn(rdram, ctx, fn::func_8027B1A0, kind, frames, 255, 255);
}

} // namespace

// ---------------------------------------------------------------------------
// Interaction handlers: a0 = R, a1 = interaction type, a2 = the object.

// Damage from the object R+0x78; v0 = the damage amount.
GVDA_FUNC(func_8024D8B0) {
    const uint32_t r = gpr(ctx, reg::a0);
    // The object is read from R+0x78 rather than from a2, so whoever calls this must have stored
    // the interact object first.
    const uint32_t o = player::interact_object::load(rdram, r);
    const int32_t amount = damage_amount(rdram, r, o);
    // The factor 4 turns the amount into quarters for the queue; v0 below returns the amount
    // without it.
    add_damage(rdram, r, 4 * amount);
    rumble(rdram, ctx, 5, 80);
    damage_sound(rdram, ctx, o);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(amount));
}

// A collected item: its count and healing; the hundredth of a course's count spawns.
GVDA_FUNC(func_8024DB2C) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    player::shown_counter::store(
        rdram, r, static_cast<int16_t>(player::shown_counter::load(rdram, r) + object_field::half_182::load(rdram, o)));
    // Four pending steps of 0x40 per unit make 0x100 health for each unit, added one step per
    // update by func_80254060.
    state::pending_healing::store(
        rdram, r, static_cast<uint8_t>(state::pending_healing::load(rdram, r) + 4 * object_field::byte_183::load(rdram, o)));
    object::interaction::store(rdram, o, 0x8000);
    const int16_t course = lh(rdram, global::selector_word);
    const int32_t count = player::shown_counter::load(rdram, r);
    // True only for the pickup that carries the count across 100. From 98, an item worth 5 gives
    // 103, and 103 - 5 = 98 is below 100, so it spawns; the next item worth 1 gives 104, and 103
    // is not. Courses outside 1 to 15 do not spawn.
    if (course >= 1 && course <= 15 && count >= 100 && count - object::interaction_value_0::load(rdram, o) < 100) {
        call_fn(rdram, ctx, fn::func_802AB558, 6);
    }
    // Items worth 1 are collected without a rumble.
    if (object::interaction_value_0::load(rdram, o) >= 2) {
        rumble(rdram, ctx, 5, 80);
    }
    set_gpr(ctx, reg::v0, 0);
}

// The star-like collectable: the collect state by the object's flags.
GVDA_FUNC(func_8024DC28) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    // Health below 0x100 refuses the item, the same limit at which func_80254060 stops updating
    // health.
    if (player::display_value::load(rdram, r) < 0x100) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t f = object::interaction_sub_flags::load(rdram, o);
    call_fn(rdram, ctx, fn::func_8024C894, r);
    rumble(rdram, ctx, 5, 80);
    // The tests that follow run in rising priority and overwrite this choice: bits 0x6000 of the
    // state replace it with 0x1303, and bit 0x800 replaces that with 0x1904. Changing their order
    // would change the result for a state with both.
    uint32_t next = 0x1307;
    if ((f & 0x400) == 0) {
        next = 0x1302;
        state::pending_damage_half::store(rdram, r, 0);
        // Shortens a timer that is still running to its last step; 0 and 1 are left as they are,
        // so a stopped timer is not started.
        if (player::timer::load(rdram, r) >= 2) {
            player::timer::store(rdram, r, 1);
        }
    }
    if ((state_code(rdram, r) & 0x6000) != 0) {
        next = 0x1303;
    }
    if ((state_code(rdram, r) & 0x800) != 0) {
        next = 0x1904;
    }
    call_fn(rdram, ctx, fn::func_8029EDCC, o, 0, 0x130038B0);
    object::interaction::store(rdram, o, 0x8000);
    player::interact_object::store(rdram, r, o);
    player::used_object::store(rdram, r, o);
    // The counter is sign-extended to a full register, as a 16-bit argument must be, and the mask
    // limits the index to 0 to 31.
    call_fn(rdram, ctx, fn::func_80279C44, static_cast<uint32_t>(static_cast<int32_t>(player::shown_counter::load(rdram, r))),
            object_field::byte_188::load(rdram, o) & 0x1Fu);
    // The save file number is passed less one, so file 1 becomes 0. The level start does the same
    // for func_80279E44.
    player::gauge::store(rdram, r,
                         static_cast<int16_t>(call_fn(rdram, ctx, fn::func_8027A010,
                                                      static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1), 0,
                                                      0x18)));
    if ((f & 0x400) == 0) {
        GVDA_CALL(func_80321D38);
        call_fn(rdram, ctx, fn::func_8024927C, 0x7E);
    }
    sound(rdram, ctx, r, 0x701EFF81);
    call_fn(rdram, ctx, fn::func_802521A0, r);
    // Bit 0x800 overrides every state picked above, with argument 0. Otherwise bit 0x400 becomes
    // the argument: f = 0x400 gives 1, and f = 0 gives 0.
    if ((f & 0x800) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x1909, 0));
    } else {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, next, (f >> 10) & 1));
    }
}

// A grabbed object: the grab state with a rumble, or the held-object latch.
GVDA_FUNC(func_8024DF10) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    // With bit 0x01 clear the object is taken at once, from states other than 0x1923. With it set,
    // the code further down decides by the current state and the latch.
    if ((object_flags(rdram, o) & 0x01) == 0) {
        if (state_code(rdram, r) == 0x1923) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        object::interaction::store(rdram, o, 0x8000);
        take_object(rdram, r, o);
        // The collision data tells one kind of object from the others; only the sound and the
        // rumble length depend on it, not the state that follows.
        const bool special = object::collision_data::load(rdram, o) == call_fn(rdram, ctx, fn::func_80277F50, 0x03009AC8);
        if (special) {
            sound(rdram, ctx, r, 0x7016A081);
            rumble(rdram, ctx, 15, 80);
        } else {
            sound(rdram, ctx, r, 0x71198081);
            rumble(rdram, ctx, 12, 80);
        }
        call_fn(rdram, ctx, fn::func_8024C618, r);
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x1300, 0x00040002));
        return;
    }
    const uint32_t current = state_code(rdram, r);
    // This test comes before the latch test, so state 0x1337 sets the latch again even if it is
    // already set.
    if (current == 0x1337) {
        sb(rdram, grab_latch, 1);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (lbu(rdram, grab_latch) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Only these four states may lead into 0x1336. Contact in any other state is ignored and
    // leaves the latch clear, so a later contact can still succeed.
    if (current == 0x0C400201 || current == 0x0C400205 || current == 0x0C400209 || current == 0x0C008220) {
        take_object(rdram, r, o);
        sb(rdram, grab_latch, 1);
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x1336, 0));
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// Caught by the object: the held state above it.
GVDA_FUNC(func_8024E7D4) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    // The state at contact is kept because the calls below may change it, and the last line needs
    // the original value to choose its argument.
    const uint32_t entry = state_code(rdram, r);
    // The second value is the state this handler itself enters, so a player already held is not
    // caught again on the next contact.
    if (entry == 0x00020339 || entry == 0x10020372) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    call_fn(rdram, ctx, fn::func_8024C894, r);
    set_speed(rdram, ctx, r, 0.0f);
    call_fn(rdram, ctx, fn::func_802521A0, r);
    object::interaction::store(rdram, o, 0x8000);
    take_object(rdram, r, o);
    const uint32_t m = model_of(rdram, r);
    object_field::scratch_10c::store(rdram, m, 0x400);
    // The height of the player relative to the object is stored on the player's model: 350 against
    // 300 gives 50, and a player below the object gives a negative value.
    object_field::scratch_110_f32::store(rdram, m, player::pos_y::load(rdram, r) - object::pos_y::load(rdram, o));
    sound(rdram, ctx, r, 0x2410C081);
    rumble(rdram, ctx, 30, 60);
    // The argument is 1 only when the player arrived in 0x108008A4, the state attack() starts
    // after a bounce off an object with bit 0x80.
    set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x10020372, entry == 0x108008A4 ? 1 : 0));
}

// Caught by the object: the other held state.
GVDA_FUNC(func_8024E8F0) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    // Already being in the target state refuses the contact, which keeps a continuing overlap from
    // restarting it.
    if (state_code(rdram, r) == 0x300222E3) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    call_fn(rdram, ctx, fn::func_8024C894, r);
    object::interaction::store(rdram, o, 0x8000);
    take_object(rdram, r, o);
    player::forward_speed::store(rdram, r, 0.0f);
    object_field::scratch_110_f32::store(rdram, model_of(rdram, r),
                                         player::pos_y::load(rdram, r) - object::pos_y::load(rdram, o));
    sound(rdram, ctx, r, 0x2410C081);
    rumble(rdram, ctx, 30, 60);
    set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x300222E3, 0));
}

// Bounced off by the object: the bounce states, or only a sound when too far below.
GVDA_FUNC(func_8024EAD8) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    if (lh(rdram, contact_block) != 0 || (flags_byte(rdram, r) & 0x06) != 0 || (object_flags(rdram, o) & 0x02) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The rumble comes before the choice below, so the contact that ends in a sound alone is felt
    // as well.
    rumble(rdram, ctx, 5, 80);
    object::interaction::store(rdram, o, 0x8000);
    player::interact_object::store(rdram, r, o);
    const uint8_t kind = state::action_byte_0e::load(rdram, r);
    // The gap from the player up to height_76 decides. With a height of 500, a player at 460 is 40
    // below and bounces, while one at 440 is 60 below and gets only the sound and v0 = 0. Bits
    // 0x60 also rule out the bounce.
    if ((kind & 0x60) == 0 &&
        static_cast<float>(state::height_76::load(rdram, r)) - player::pos_y::load(rdram, r) <= 50.0f) {
        object_field::scratch_110::store(rdram, model_of(rdram, r), 0);
        call_fn(rdram, ctx, fn::func_802521A0, r);
        sound(rdram, ctx, r, 0x2414A081);
        // Written as "not above zero", so a vertical speed of exactly 0 counts as not rising and
        // takes the 0x010208B5 state.
        const bool low = (kind & 0x08) != 0 && !(player::vel_y::load(rdram, r) > 0.0f);
        set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_80253178, r, low ? 0x010208B5 : 0x010208B4, 1));
        return;
    }
    sound(rdram, ctx, r, 0x30038081);
    set_gpr(ctx, reg::v0, 0);
}

// Stomped on or hit: the attack reaction, or the knock-back state.
GVDA_FUNC(func_8024EE44) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    // Flag 0x04 skips the hit test and forces the result 0x20, which lies within the mask below
    // and so counts as an attack.
    const uint32_t f = (flags_byte(rdram, r) & 0x04) != 0 ? 0x20 : call_fn(rdram, ctx, fn::func_8024C1D8, r, o);
    player::interact_object::store(rdram, r, o);
    // Bit 0x80 is masked out, so a hit result of 0x80 alone is handled as a knock-back and not as
    // an attack.
    if ((f & 0x7F) == 0) {
        if (lh(rdram, contact_block) != 0 || (flags_byte(rdram, r) & 0x02) != 0 ||
            (object_flags(rdram, o) & 0x02) != 0) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        object::interaction::store(rdram, o, 0x8000);
        state::field_26::store(rdram, r, 2);
        call_fn(rdram, ctx, fn::func_802521A0, r);
        sound(rdram, ctx, r, 0x24098081);
        sound(rdram, ctx, r, 0x50178081);
        // The float travels in an integer register because integer arguments come before it, so
        // its bit pattern is passed and not a converted number.
        call_fn(rdram, ctx, fn::func_8024D578, r, o, f32_to_bits(5.0f));
        const uint32_t next = call_fn(rdram, ctx, fn::func_8024CE08, r);
        call_fn(rdram, ctx, fn::func_80253178, r, next, 0);
        rumble(rdram, ctx, 5, 80);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    rumble(rdram, ctx, 5, 80);
    call_fn(rdram, ctx, fn::func_8024D578, r, o, f32_to_bits(5.0f));
    // An attack throws the player backwards and sends the object off along the player's facing.
    player::forward_speed::store(rdram, r, -16.0f);
    object::heading::store(rdram, o, player::facing_yaw::load(rdram, r));
    // The speed falls as the object gets wider: a radius of 212 gives 16 and a radius of 106 gives
    // 32. The radius must not be 0.
    object::forward_speed::store(rdram, o, 3392.0f / object::hit_radius::load(rdram, o));
    call_fn(rdram, ctx, fn::func_8024C51C, o, f);
    call_fn(rdram, ctx, fn::func_8024D72C, r, f);
    set_gpr(ctx, reg::v0, 1);
}

// Shocked by the object: damage, sound and a long rumble.
GVDA_FUNC(func_8024EFF8) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    const uint32_t entry = state_code(rdram, r);
    if (lh(rdram, contact_block) != 0 || (flags_byte(rdram, r) & 0x02) != 0 || (object_flags(rdram, o) & 0x02) != 0) {
        // The refusal may come from the player's side alone; contact is then still reported,
        // unless the object's own bit 0x02 is set.
        if ((object_flags(rdram, o) & 0x02) == 0) {
            sb(rdram, contact_flag, 1);
        }
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    object::interaction::store(rdram, o, 0xA000);
    player::interact_object::store(rdram, r, o);
    // The same queueing as in func_8024D8B0, done here directly after the object has been stored
    // as the interact object.
    add_damage(rdram, r, 4 * damage_amount(rdram, r, o));
    rumble(rdram, ctx, 5, 80);
    damage_sound(rdram, ctx, o);
    sound(rdram, ctx, r, 0x240AFF81);
    rumble(rdram, ctx, 70, 60);
    // The same bits 0x60 that rule out a bounce in func_8024EAD8 select a separate shocked state,
    // and this path returns without calling func_802521A0.
    if ((state::action_byte_0e::load(rdram, r) & 0x60) != 0) {
        set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_80253178, r, 0x300222C8, 0));
        return;
    }
    call_fn(rdram, ctx, fn::func_802521A0, r);
    // The test uses the state at contact, saved at the top, because func_802521A0 has run in
    // between. The argument is 1 when none of the bits 0x00300800 were set then.
    set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_80253178, r, 0x00020338, (entry & 0x00300800) == 0 ? 1 : 0));
}

namespace {

// The two attack handlers; `mask` is the bits of f that count as an attack.
void attack(uint8_t* rdram, velkor_context* ctx, uint32_t mask, bool with_extra) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    const uint32_t f = (flags_byte(rdram, r) & 0x04) != 0 ? 0x20 : call_fn(rdram, ctx, fn::func_8024C1D8, r, o);
    // The mask makes the two handlers differ for f = 0x80: func_8024F1E0 treats it as an attack,
    // while func_8024F354 goes to func_8024D998.
    if ((f & mask) == 0) {
        // A nonzero result means this call dealt with the contact, so the handler reports 1 and
        // skips the contact flag.
        if (call_fn(rdram, ctx, fn::func_8024D998, r, o) != 0) {
            set_gpr(ctx, reg::v0, 1);
            return;
        }
    } else {
        rumble(rdram, ctx, 5, 80);
        call_fn(rdram, ctx, fn::func_8024C51C, o, f);
        call_fn(rdram, ctx, fn::func_8024D72C, r, f);
        if (with_extra && (f & 0x80) != 0) {
            call_fn(rdram, ctx, fn::func_8024D130, r, o);
        }
        // With bit 0x40 the object throws the player upward or away: 80.0 and a new state if the
        // object has bit 0x80, else 30.0 with the state left alone.
        if ((f & 0x40) != 0) {
            if ((object_flags(rdram, o) & 0x80) != 0) {
                call_fn(rdram, ctx, fn::func_8024D0B4, r, o, f32_to_bits(80.0f));
                call_fn(rdram, ctx, fn::func_8024DAAC, r);
                sound(rdram, ctx, r, 0x24348081);
                set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_80253178, r, 0x108008A4, 0));
                return;
            }
            call_fn(rdram, ctx, fn::func_8024D0B4, r, o, f32_to_bits(30.0f));
        }
    }
    // Reached both after an attack that did not change the state and after a contact that had no
    // effect, so v0 is 0 even when the object was hit.
    if ((object_flags(rdram, o) & 0x02) == 0) {
        sb(rdram, contact_flag, 1);
    }
    set_gpr(ctx, reg::v0, 0);
}

} // namespace

GVDA_FUNC(func_8024F1E0) { attack(rdram, ctx, 0xFF, true); }

GVDA_FUNC(func_8024F354) { attack(rdram, ctx, 0x7F, false); }

// Pushed by the object: the push-back, or the pushed state facing it.
GVDA_FUNC(func_8024F7A8) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    // The tests stop at the first that holds, so func_8024C0B8 runs only for an object with bit
    // 0x04 and a player who is not blocked. Failing any of them gives the plain push-back.
    if (((state_code(rdram, r) & 0x00820800) != 0 && lh(rdram, contact_block) != 0) ||
        (object_flags(rdram, o) & 0x04) == 0 || call_fn(rdram, ctx, fn::func_8024C0B8, r, o, 0x2AAA) == 0) {
        call_fn(rdram, ctx, fn::func_8024D578, r, o, f32_to_bits(-5.0f));
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    call_fn(rdram, ctx, fn::func_8024C894, r);
    object::interaction::store(rdram, o, 0x8800);
    take_object(rdram, r, o);
    // The object's heading is cut to 16 bits, the width of the player's yaw, which wraps at a full
    // turn.
    player::facing_yaw::store(rdram, r, static_cast<int16_t>(object::heading::load(rdram, o)));
    call_fn(rdram, ctx, fn::func_802521A0, r);
    sound(rdram, ctx, r, 0x240B8081);
    rumble(rdram, ctx, 5, 80);
    set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x00020370, 0));
}

// Caught while airborne: one of two states by the speed, the faster with a rumble.
GVDA_FUNC(func_8024F8BC) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    // Accepts states whose low nine bits lie between 0x80 and 0x9F; 0x108008A4 has 0x0A4 there and
    // is refused. The second test refuses the object the player last used while bit 0x10 of the
    // previous state byte is set, so the player is not caught again straight after leaving it.
    if ((state_code(rdram, r) & 0x1E0) != 0x80 ||
        ((state::previous_byte_11::load(rdram, r) & 0x10) != 0 && player::used_object::load(rdram, r) == o)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The speed at contact is copied because the field is zeroed below, and the choice between the
    // two states still depends on it. Exactly 10 takes the slower one.
    const float v = player::forward_speed::load(rdram, r);
    call_fn(rdram, ctx, fn::func_8024C894, r);
    take_object(rdram, r, o);
    player::forward_speed::store(rdram, r, 0.0f);
    player::vel_y::store(rdram, r, 0.0f);
    const uint32_t m = model_of(rdram, r);
    object_field::scratch_10c::store(rdram, m, 0);
    sw(rdram, m + 0x108, 0);
    object_field::scratch_110_f32::store(rdram, m, player::pos_y::load(rdram, r) - object::pos_y::load(rdram, o));
    uint32_t next = 0x00100341;
    if (v > 10.0f) {
        object_field::scratch_10c::store(rdram, m,
                                         static_cast<uint32_t>(trunc_w(player::forward_speed::load(rdram, r) * 256.0f + 4096.0f)));
        call_fn(rdram, ctx, fn::func_8024DAAC, r);
        rumble(rdram, ctx, 5, 80);
        next = 0x00100342;
    }
    set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, next, 0));
}

// Taken by the object: the carried state, once a second at most.
GVDA_FUNC(func_8024FA60) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = gpr(ctx, reg::a2);
    // The subtraction is unsigned, so values under 0x80 wrap to large numbers and one comparison
    // checks the range 0x80 to 0x97. State 0x4A8, which this handler enters, gives 0xA8 - 0x80 =
    // 0x28 and is refused. A difference of 30 frames is still too soon; 31 is enough.
    if ((state_code(rdram, r) & 0x1F8) - 0x80 >= 0x18 ||
        lw_s(rdram, global::frame_counter) - lw_s(rdram, player::used_object::load(rdram, r) + 0x110) < 31) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    call_fn(rdram, ctx, fn::func_8024C894, r);
    object::interaction::store(rdram, o, 1);
    take_object(rdram, r, o);
    rumble(rdram, ctx, 5, 80);
    call_fn(rdram, ctx, fn::func_802521A0, r);
    set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x000004A8, 0));
}

// ---------------------------------------------------------------------------
// Falls: a0 = R, a1 = the state to take.

// Fall damage: above 3000 units the hard landing, above 1150 units the lighter damage.
GVDA_FUNC(func_8026A224) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t next = gpr(ctx, reg::a1);
    // Falls at 55 units per frame or slower do no damage, and the negated comparison puts exactly
    // -55 on that side.
    if (state_code(rdram, r) == 0x108008A4 || floor_type(rdram, r) == 1 || !(player::vel_y::load(rdram, r) < -55.0f)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The drop is measured from the stored reference height, not from the last frame: from 4000
    // down to 500 is 3500, a hard landing.
    const float d = player::reference_height::load(rdram, r) - player::pos_y::load(rdram, r);
    const bool light = (player::state_flags::load(rdram, r) & 0x10) != 0;
    if (d > 3000.0f) {
        // In health, 24 quarters come to 0x600 and 16 to 0x400, against a maximum of 0x880.
        add_damage(rdram, r, light ? 16 : 24);
        rumble(rdram, ctx, 5, 80);
        call_fn(rdram, ctx, fn::func_8027F590, 9);
        sound(rdram, ctx, r, 0x240AFF81);
        set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_80253178, r, next, 4));
        return;
    }
    // func_80251BD4 can cancel this lighter damage but has no say over the hard landing above,
    // since it is called only here.
    if (d > 1150.0f && call_fn(rdram, ctx, fn::func_80251BD4, r) == 0) {
        player::squash_timer::store(rdram, r, 30);
        add_damage(rdram, r, light ? 8 : 12);
        rumble(rdram, ctx, 5, 80);
        call_fn(rdram, ctx, fn::func_8027F590, 9);
        sound(rdram, ctx, r, 0x240AFF81);
    }
    // The lighter fall returns 0 even after queueing damage, so the caller still makes its
    // ordinary landing.
    set_gpr(ctx, reg::v0, 0);
}

// A landing taken by the landing test, else the fall damage.
GVDA_FUNC(func_8026A598) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t next = gpr(ctx, reg::a1);
    // The landing test comes first, so a landing it accepts skips the fall damage whatever the
    // height.
    if (call_fn(rdram, ctx, fn::func_8026A494, r) != 0) {
        bounce_landing(rdram, ctx, r);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_8026A224, r, next));
}

// One airborne step (a1 landing state, a2 animation or value, a3 step flags); v0 = the
// movement outcome.
GVDA_FUNC(func_8026B444) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t landing = gpr(ctx, reg::a1);
    const uint32_t value = gpr(ctx, reg::a2);
    const uint32_t step_flags = gpr(ctx, reg::a3);
    call_fn(rdram, ctx, fn::func_8026AA48, r);
    const uint32_t outcome = call_fn(rdram, ctx, fn::func_80256B24, r, step_flags);
    switch (outcome) {
    case 0:
        animate(rdram, ctx, r, value);
        break;
    case 1:
        if (call_fn(rdram, ctx, fn::func_8026A494, r) != 0) {
            bounce_landing(rdram, ctx, r);
        } else if (call_fn(rdram, ctx, fn::func_8026A224, r, 0x00020460) == 0) {
            change_state(rdram, ctx, r, landing, 0);
        }
        break;
    case 2:
        animate(rdram, ctx, r, value);
        // A slow touch of the wall just stops the player and keeps the current state, without a
        // rumble.
        if (player::forward_speed::load(rdram, r) <= 16.0f) {
            set_speed(rdram, ctx, r, 0.0f);
            break;
        }
        rumble(rdram, ctx, 5, 40);
        call_fn(rdram, ctx, fn::func_802552FC, r, 0);
        // Flipping the top bit of a 16-bit yaw turns it by half a circle: 0x1000 becomes 0x9000.
        player::facing_yaw::store(rdram, r, static_cast<int16_t>(player::facing_yaw::load(rdram, r) ^ 0x8000));
        // With a wall recorded the player goes to the wall state before stop_rising, so the upward
        // speed is kept.
        if (player::wall::load(rdram, r) != 0) {
            change_state(rdram, ctx, r, 0x000008A7, 0);
            break;
        }
        stop_rising(rdram, r);
        // The speed is loaded again because func_802552FC has run since the first test. Below 38
        // it is turned into a small backward speed, so 30 becomes -8; from 38 up it is kept, and
        // the frame flag asks held_object_rumble for another rumble.
        if (player::forward_speed::load(rdram, r) < 38.0f) {
            if (player::forward_speed::load(rdram, r) > 8.0f) {
                set_speed(rdram, ctx, r, -8.0f);
            }
            change_state(rdram, ctx, r, 0x010208B6, 0);
        } else {
            set_bits(rdram, player::frame_flags::at(r), 0x2);
            change_state(rdram, ctx, r, 0x010208B0, 0);
        }
        break;
    case 3:
        animate(rdram, ctx, r, 0x33);
        call_fn(rdram, ctx, fn::func_80253178, r, 0x0800034B, 0);
        break;
    case 4:
        change_state(rdram, ctx, r, 0x08200348, 0);
        break;
    case 6:
        call_fn(rdram, ctx, fn::func_8026A12C, r);
        break;
    default:
        break;
    }
    // The caller gets the raw outcome, including values the switch ignores, and not the state
    // chosen here.
    set_gpr(ctx, reg::v0, outcome);
}

// ---------------------------------------------------------------------------
// Health and the player's per-frame update.

// Health: drains and heals by the state and the pending amounts; below 0x300 in the
// stationary states a warning sound and, when idle, a rumble every 36 frames.
GVDA_FUNC(func_80254060) {
    const uint32_t r = gpr(ctx, reg::a0);
    int32_t health = player::display_value::load(rdram, r);
    // Below 0x100 the health is final for this function: no healing, drain or warning follows.
    if (health < 0x100) {
        return;
    }
    const uint32_t code = state_code(rdram, r);
    const bool spared = lbu(rdram, no_damage) != 0;
    // The steady drain and recovery wait while any damage or healing is pending, so the two kinds
    // of change do not mix in one update.
    if (state::pending_damage::load(rdram, r) == 0 && state::pending_healing::load(rdram, r) == 0) {
        if ((state::input_high_byte::load(rdram, r) & 0x01) != 0 && (code & 0x1000) == 0) {
            if ((flags_byte(rdram, r) & 0x04) == 0 && !spared) {
                health -= 4;
            }
        } else if ((code & 0x3000) == 0x2000) {
            const int32_t terrain = lh(rdram, player::area::load(rdram, r) + 0x02) & 7;
            // With height_76 at 1000, a player below 860 loses 1 per update and one at 900 gains
            // 26. Terrain 2 drains 3 at either depth and gives no recovery.
            if (player::pos_y::load(rdram, r) < static_cast<float>(state::height_76::load(rdram, r) - 140) ||
                terrain == 2) {
                if (!spared) {
                    health -= terrain == 2 ? 3 : 1;
                }
            } else {
                health += 26;
            }
        }
    }
    // Healing and damage are separate counters that each lose one step per update; if both are
    // pending, their 0x40 steps cancel out.
    if (state::pending_healing::load(rdram, r) != 0) {
        state::pending_healing::store(rdram, r, static_cast<uint8_t>(state::pending_healing::load(rdram, r) - 1));
        health += 0x40;
    }
    if (state::pending_damage::load(rdram, r) != 0) {
        state::pending_damage::store(rdram, r, static_cast<uint8_t>(state::pending_damage::load(rdram, r) - 1));
        health -= 0x40;
    }
    health = static_cast<int16_t>(health);
    // The cap returns early, and it clears the cooldown so that a later warning starts with a
    // rumble at once.
    if (health > 0x880) {
        player::display_value::store(rdram, r, 0x880);
        sw(rdram, rumble_cooldown, 0);
        return;
    }
    if (health < 0x100) {
        // Held at 0xFF so that the next call stops at the first test: 0x120 less 0x40 is 0xE0,
        // which is stored as 0xFF.
        health = 0xFF;
    }
    player::display_value::store(rdram, r, static_cast<int16_t>(health));
    // The masked bits are the state group used in func_80254830; 0xC0 is group 3, handled there by
    // func_8027499C.
    if ((code & 0x1C0) == 0xC0 && health < 0x300) {
        sound_at_listener(rdram, ctx, 0x1C180001);
        if (lw(rdram, rumble_cooldown) == 0) {
            // The cooldown is set before the question of whether to rumble, so an answer other
            // than 1 also waits the full 36. The sound does not depend on it and is requested on
            // every such update.
            sw(rdram, rumble_cooldown, 36);
            GVDA_CALL(func_80801A9C);
            if (gpr(ctx, reg::v0) == 1) {
                rumble(rdram, ctx, 3, 30);
            }
        }
    } else {
        sw(rdram, rumble_cooldown, 0);
    }
}

// The player's per-frame update: the pre-steps, the state handlers of the state's group
// until one keeps the state, the post-steps, floor effects and the event rumble;
// v0 = R's event bits, or 0 without a state or a floor.
GVDA_FUNC(func_80254830) {
    const uint32_t r = player_state(rdram);
    if (state_code(rdram, r) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    clear_half_bits(rdram, object::node_flags::at(model_of(rdram, r)), 0x10);
    for (fn::Id step : {fn::func_80254338, fn::func_80253D58, fn::func_802507FC, fn::func_802503F0}) {
        call_fn(rdram, ctx, step, r);
    }
    // Tested after the pre-steps, so a floor they leave at 0 ends the update before a handler
    // runs.
    if (player::floor::load(rdram, r) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Indexed by bits 6 to 8 of the state, so the order is fixed by the state codes. Group 7 has
    // no entry and must be caught before the lookup.
    constexpr fn::Id handlers[] = {fn::func_80263898, fn::func_80269954, fn::func_8026FB04, fn::func_8027499C,
                                   fn::func_8025D798, fn::func_802605D0, fn::func_80275FE0};
    for (;;) {
        // The group is worked out again on every pass, so a state changed by one handler is run by
        // its new group's handler in the same frame. State 0x010208B0 gives group 2 and 0x10020372
        // gives group 5. The loop ends when a handler returns 0, so a handler must do so once the
        // state has settled.
        const uint32_t group = (state_code(rdram, r) >> 6) & 7;
        if (group >= 7 || call_fn(rdram, ctx, handlers[group], r) == 0) {
            break;
        }
    }
    // func_80254060 runs after the handlers, so fall damage they queue begins to reduce health in
    // the same update.
    for (fn::Id step : {fn::func_80254390, fn::func_80253588, fn::func_80253EC0, fn::func_80254060, fn::func_802542B4,
                        fn::func_80254588}) {
        call_fn(rdram, ctx, step, r);
    }
    // The floor is read again because the steps above may have replaced it.
    const uint32_t floor = player::floor::load(rdram, r);
    const int16_t type = surface::kind::load(rdram, floor);
    if (type == 0x2C) {
        // The byte is moved to the upper half of a 16-bit value and sign-extended: 0x40 becomes
        // 16384 and 0xC0 becomes -16384.
        call_fn(rdram, ctx, fn::func_802AE4C0, 0,
                static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(surface_byte_03::load(rdram, floor) << 8))));
        sound(rdram, ctx, r, 0x40108001);
    } else if (type == 0x38) {
        call_fn(rdram, ctx, fn::func_802AE4C0, 1, 0);
        sound(rdram, ctx, r, 0x40108001);
    }
    GVDA_CALL(func_80249070);
    // Cleared at the end of the update, after the handlers and post-steps have had their chance to
    // read it.
    object::interaction::store(rdram, model_of(rdram, r), 0);
    held_object_rumble(rdram, ctx, r);
    set_gpr(ctx, reg::v0, player::frame_flags::load(rdram, r));
}

// The event rumble and the held object's pulse, as a function of its own (a0 = R).
GVDA_FUNC(func_808027E0) { held_object_rumble(rdram, ctx, gpr(ctx, reg::a0)); }

// ---------------------------------------------------------------------------
// The level loop and the frame step.

// A warp request of the player's area: the warp with its sound and a strong rumble.
GVDA_FUNC(func_8024A85C) {
    const uint32_t r = player_state(rdram);
    if (lw(rdram, scene(rdram) + 0x18) == 0 || player::floor::load(rdram, r) == 0) {
        return;
    }
    const uint32_t p = call_fn(rdram, ctx, fn::func_8024A7B4, 0);
    if (p == 0) {
        return;
    }
    // With this state bit the request leads to func_80248FEC instead of a warp.
    if ((state::action_byte_0e::load(rdram, r) & 0x10) != 0) {
        GVDA_CALL(func_80248FEC);
        return;
    }
    if (lbu(rdram, p) == 0) {
        return;
    }
    StackFrame frame(ctx, 0x28);
    const uint32_t w = frame.slot(0x20);
    for (uint32_t i = 0; i < 4; ++i) {
        // The four bytes are copied to the stack because two of the calls below take their
        // address; the frame has to outlive both.
        sb(rdram, w + i, lbu(rdram, p + i));
    }
    const uint8_t b1 = lbu(rdram, w + 1);
    // The top bit of the second byte is a flag and the low seven are the value passed on: 0x86
    // passes 6 and skips the store of byte_stored.
    if ((b1 & 0x80) == 0) {
        sb(rdram, global::byte_stored, static_cast<uint8_t>(call_fn(rdram, ctx, fn::func_8027A718, w)));
    }
    call_fn(rdram, ctx, fn::func_8024A700, b1 & 0x7Fu, lbu(rdram, w + 2), lbu(rdram, w + 3), 0);
    call_fn(rdram, ctx, fn::func_8027A6B0, w);
    // The fifth and sixth arguments of func_8027B35C, placed on the stack before the call.
    sw(rdram, frame.outgoing_arg(0), 255);
    sw(rdram, frame.outgoing_arg(1), 45);
    call_fn(rdram, ctx, fn::func_8027B35C, 1, 30, 255, 255);
    call_fn(rdram, ctx, fn::func_8024B798, 0x4A, 0x8024B390);
    change_state(rdram, ctx, r, 0x1300, 0);
    clear_half_bits(rdram, object::node_flags::at(model_of(rdram, r)), 0x0001);
    sound_at_listener(rdram, ctx, 0x701EFF81);
    call_fn(rdram, ctx, fn::func_8024922C, 0x18E);
    rumble(rdram, ctx, 80, 70);
    decay(rdram, ctx, 1);
}

// The level's per-frame update; v0 = 0.
GVDA_FUNC(func_8024B3E4) {
    const uint32_t r = player_state(rdram);
    if (lw(rdram, global::hold_flag) != 0) {
        GVDA_CALL(func_8027A8B0);
        const uint16_t c = controller::buttons_pressed::load(rdram, lw(rdram, global::main_controller));
        // Tested first, so it wins when both buttons are pressed in one frame. Unlike the other
        // button, it works during a transition.
        if ((c & 0x80) != 0) {
            call_fn(rdram, ctx, fn::func_8024A9CC, r, lh(rdram, global::level_number) == 0x1B ? 0x19 : 0x16);
        } else if ((c & 0x1000) != 0 && lbu(rdram, global::transition_byte) == 0 &&
                   lh(rdram, global::transition_kind) == 0) {
            call_fn(rdram, ctx, fn::func_8024A9CC, r, 0x16);
        }
    }
    GVDA_CALL(func_8024A124);
    GVDA_CALL(func_8024A374);
    // Counts up once per update while active and stops at 0x464F, which is 17999.
    if (lbu(rdram, global::pause_active) != 0 && lh(rdram, global::pause_result) < 0x464F) {
        sh(rdram, global::pause_result, static_cast<uint16_t>(lh(rdram, global::pause_result) + 1));
    }
    GVDA_CALL(func_8027B164);
    GVDA_CALL(func_8024B13C);
    if (scene(rdram) != 0) {
        call_fn(rdram, ctx, fn::func_802868F8, lw(rdram, scene(rdram) + 0x24));
    }
    GVDA_CALL(func_8024A85C);
    GVDA_CALL(func_8024AEDC);
    // A new mode is chosen only while the current one is 0. The order sets the priority: a warp
    // request beats a running mode timer, and pausing is considered only when there is neither.
    if (lh(rdram, global::interaction_mode) == 0) {
        if (lbu(rdram, global::warp_request) == 1) {
            call_fn(rdram, ctx, fn::func_80249764, 4);
        } else if (lh(rdram, global::mode_timer) != 0) {
            call_fn(rdram, ctx, fn::func_80249764, 3);
        } else {
            GVDA_CALL(func_802496B8);
            if (gpr(ctx, reg::v0) != 0) {
                call_fn(rdram, ctx, fn::func_80248C58, 1);
                GVDA_CALL(func_80801BD0);
                set_half_bits(rdram, global::camera_flags_a, 0x8000);
                call_fn(rdram, ctx, fn::func_80249764, 2);
            }
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// The level start: the player's first state, the opening transition and the rumble pak
// initialised again; v0 = 1.
GVDA_FUNC(func_8024BA8C) {
    call_fn(rdram, ctx, fn::func_80249764, 0);
    sh(rdram, global::mode_timer, 0);
    sh(rdram, global::transition_kind, 0);
    sh(rdram, record_step, 0);
    sb(rdram, global::pause_active, 0);
    sh(rdram, global::cue_bits, lw(rdram, global::transition_record) == 0 ? 0x3F : 0);
    const uint32_t r = player_state(rdram);
    // Read once, so the three decisions that depend on it agree even though calls run between
    // them.
    const bool held = lw(rdram, global::hold_flag) != 0;
    if (lbu(rdram, global::warp_request) != 0) {
        // Node numbers from 0xF8 up take the second routine; 0xF7 is the last to take the first.
        if (lbu(rdram, warp_node) < 0xF8) {
            GVDA_CALL(func_8024A18C);
        } else {
            GVDA_CALL(func_8024A1D8);
        }
    } else {
        // The byte is read as signed, so 0xFF is -1 and skips both calls.
        if (lb(rdram, stage_byte) >= 0) {
            GVDA_CALL(func_8027AFBC);
            GVDA_CALL(func_80254B20);
        }
        const uint32_t area = scene(rdram);
        if (area == 0) {
            transition(rdram, ctx, 8, 16);
        } else {
            call_fn(rdram, ctx, fn::func_80286F68, lw(rdram, area + 0x24));
            // Stays true unless the path to state 0x04001301 starts its own, longer transition;
            // this keeps the two from both being requested.
            bool opening = true;
            if (held) {
                change_state(rdram, ctx, r, 0x0C400201, 0);
            } else if (lbu(rdram, no_damage) == 0 && state_code(rdram, r) != 0) {
                if (call_fn(rdram, ctx, fn::func_80279E44,
                            static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1)) != 0) {
                    change_state(rdram, ctx, r, 0x0C400201, 0);
                } else {
                    change_state(rdram, ctx, r, 0x04001301, 0);
                    transition(rdram, ctx, 0, 90);
                    opening = false;
                }
            }
            if (opening) {
                transition(rdram, ctx, 8, 16);
            }
            if (!held) {
                const uint32_t a = scene(rdram);
                call_fn(rdram, ctx, fn::func_80249178, static_cast<uint32_t>(lh(rdram, a + 0x36)),
                        static_cast<uint32_t>(lh(rdram, a + 0x38)), 0);
            }
        }
    }
    if (!held) {
        GVDA_CALL(func_80801BD0);
    }
    // The state is read again here, so the call follows whichever of the branches above put the
    // player in 0x04001301.
    if (state_code(rdram, r) == 0x04001301) {
        call_fn(rdram, ctx, fn::func_8032174C, 2, 0x330);
    }
    set_gpr(ctx, reg::v0, 1);
}

// The game's frame step: counters, the task queue, the rumble update and the retrace
// messages.
GVDA_FUNC(func_8024669C) {
    GVDA_CALL(func_802461EC);
    sw(rdram, global::retrace_count, lw(rdram, global::retrace_count) + 1);
    // The counter runs only once it has been set above 0; zero and negative values stay put.
    if (lb(rdram, global::stop_counter) > 0) {
        sb(rdram, global::stop_counter, static_cast<uint8_t>(lb(rdram, global::stop_counter) + 1));
    }
    GVDA_CALL(func_802463EC);
    const uint32_t audio = lw(rdram, global::current_audio_task);
    const uint32_t running = lw(rdram, global::running_task);
    // At most one of the task branches runs per step. When a task is running and no audio is
    // waiting, nothing is started.
    if (audio != 0 && running != 0) {
        GVDA_CALL(func_8024659C);
    } else if (audio != 0) {
        GVDA_CALL(func_8027E5CC);
        if (lbu(rdram, global::audio_tasks_enabled) != 0) {
            call_fn(rdram, ctx, fn::func_8024651C, 2);
        } else {
            GVDA_CALL(func_80246648);
        }
    } else if (running == 0) {
        const uint32_t graphics = lw(rdram, global::current_graphics_task);
        // The graphics pointer must be nonzero before its word at +0x48 is read; a value of 3
        // there means the task is not started again.
        if (graphics != 0 && lw(rdram, graphics + 0x48) != 3) {
            call_fn(rdram, ctx, fn::func_8027E520, 0);
            call_fn(rdram, ctx, fn::func_8024651C, 1);
        }
    }
    // Placed outside the task branches so that the rumble update runs on every frame step, whether
    // or not a task was started.
    GVDA_CALL(func_80801C4C);
    for (uint32_t client : {global::retrace_client_1, global::retrace_client_2}) {
        const uint32_t pair = lw(rdram, client);
        if (pair != 0) {
            // The client record holds the queue and then the message. The last argument 0 is the
            // non-blocking mode of osSendMesg, so a full queue does not hold up the frame step.
            call_fn(rdram, ctx, fn::osSendMesg_velkor, lw(rdram, pair), lw(rdram, pair + 4), 0);
        }
    }
}
