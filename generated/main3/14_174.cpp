// Object behaviour routines, second group.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_172.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

// Each pair takes 8 bytes, so the states use offsets 0, 8 and 16.
constexpr uint32_t shuttle_limits = 0x80338624;     // f32 pairs: limit, position (actions 1-3)
constexpr uint32_t faller_parameters = 0x80338580;  // f32 +0x170, +0x174
constexpr uint32_t faller_size_record = 0x80332674;
// Two neighbouring speeds: state 0 of func_802EFD8C reads the first and state 1 the one 4 bytes
// on.
constexpr uint32_t bobbing_speeds = 0x803386A8;     // f32 up, down

using word_f4 = Field<int32_t, 0xF4>;
using float_f4 = Field<float, 0xF4>;
using float_f8 = Field<float, 0xF8>;
using word_f8 = Field<int32_t, 0xF8>;
using word_fc = Field<int32_t, 0xFC>;
using script_fc = Field<uint32_t, 0xFC>;
using word_110 = Field<int32_t, 0x110>;

// Goes through func_8029F464, a different call from the start_animation helper's func_8029F4B4.
void animation_index(uint8_t* rdram, velkor_context* ctx, uint32_t index) {
    set_gpr(ctx, reg::a0, index);
    GVDA_CALL(func_8029F464);
}

void sound_request(uint8_t* rdram, velkor_context* ctx, uint32_t sound) {
    set_gpr(ctx, reg::a0, sound);
    GVDA_CALL(func_802CA144);
}

// Takes the object as an argument, so unlike the current-object helpers it also works on others.
// The other flags are preserved.
void set_flag_bit(uint8_t* rdram, uint32_t o, uint16_t bit, bool on) {
    const uint16_t flags = object::node_flags::load(rdram, o);
    object::node_flags::store(rdram, o, on ? flags | bit : flags & ~bit);
}

} // namespace

// Start: home offset from the position; hidden until reached.
GVDA_FUNC(func_802E9764) {
    animation_index(rdram, ctx, 0);
    const uint32_t o = current(rdram);
    // The object itself stays where it is and only the home point is offset: from (100, 200, 0)
    // home becomes (900, 50, 300).
    object::home_x::store(rdram, o, object::pos_x::load(rdram, o) + 800.0f);
    object::home_y::store(rdram, o, object::pos_y::load(rdram, o) - 150.0f);
    object::home_z::store(rdram, o, object::pos_z::load(rdram, o) + 300.0f);
    // Bit 0x10 is the same one that func_802E5360 sets for an object out of range.
    set_flag_bit(rdram, o, 0x10, true);
    GVDA_CALL(func_802A05B4);
}

// Three steps in +0xF4: wait for the player, talk, then keep stepping.
GVDA_FUNC(func_802EA588) {
    switch (word_f4::load(rdram, current(rdram))) {
    case 0:
        if (player_within(rdram, ctx, 50)) {
            // Showing the object and moving to step 1 happen together, so the distance is not
            // tested again afterwards.
            set_flag_bit(rdram, current(rdram), 0x10, false);
            word_f4::store(rdram, current(rdram), 1);
        }
        break;
    case 1:
        GVDA_CALL(func_802EA4EC);
        // The message routine is reached only once the first call returns 2. Both are retried
        // every frame until the message returns non-zero.
        if (call_slot(rdram, ctx, fn::func_80257640, {2}) == 2 &&
            call_slot(rdram, ctx, fn::func_8028FF04, {162, current(rdram), 44}) != 0) {
            // The talk state is released with 0 before step 2, which has no way out here and just
            // goes on calling func_802EA4EC.
            call_slot(rdram, ctx, fn::func_80257640, {0});
            GVDA_CALL(func_802A05D4);
            word_f4::store(rdram, current(rdram), 2);
        }
        break;
    case 2:
        GVDA_CALL(func_802EA4EC);
        break;
    default:
        break;
    }
}

// A random jolt of up to 30.0 on each axis.
GVDA_FUNC(func_802EA888) {
    // Each axis gets its own draw, where 0.5 moves it by 15.0. The jolt goes into the position
    // itself and is not taken back here, so repeated calls add up.
    const float dx = random_unit(rdram, ctx) * 30.0f;
    add_f32(rdram, object::pos_x::at(current(rdram)), dx);
    const float dy = random_unit(rdram, ctx) * 30.0f;
    add_f32(rdram, object::pos_y::at(current(rdram)), dy);
    const float dz = random_unit(rdram, ctx) * 30.0f;
    add_f32(rdram, object::pos_z::at(current(rdram)), dz);
}

// Burst start: the sound, shake preset 1, fully opaque.
GVDA_FUNC(func_802EAA8C) {
    sound_request(rdram, ctx, 0);
    set_gpr(ctx, reg::a0, 1);
    GVDA_CALL(func_8027F8B8);
    // Starting value for the fade in func_802EAAD0, which takes 14 off per call: ten calls bring
    // 255 down to 115.
    object::opacity::store(rdram, current(rdram), 255);
}

// Fading burst: at timer 9 splashes under water or one puff, then gone.
GVDA_FUNC(func_802EAAD0) {
    uint32_t o = current(rdram);
    // The timer must be exactly 9, so the leftovers are spawned on one frame only.
    if (object::state_timer::load(rdram, o) == 9) {
        set_f32(ctx, 12, object::pos_x::load(rdram, o));
        set_f32(ctx, 14, object::pos_z::load(rdram, o));
        GVDA_CALL(func_80381BA0);
        o = current(rdram);
        // A water surface above the object means it is submerged and gets forty children;
        // otherwise a single one appears.
        if (get_f32(ctx, 0) > object::pos_y::load(rdram, o)) {
            for (int i = 0; i < 40; ++i) {
                spawn_child(rdram, ctx, current(rdram), 164, 0x130035B0);
            }
        } else {
            spawn_child(rdram, ctx, current(rdram), 150, 0x13003558);
        }
        // Clearing active does not leave the routine: the fade and the scaling below still run on
        // this call.
        object::active::store(rdram, current(rdram), 0);
    }
    o = current(rdram);
    object::opacity::store(rdram, o, object::opacity::load(rdram, o) - 14);
    // Grows from 1.0 at timer 0 to 2.0 at timer 9.
    set_scale(rdram, ctx, static_cast<float>(object::state_timer::load(rdram, o)) / 9.0f + 1.0f);
}

// Respawner at the home point: model a0, script a1, distance a2; v0 = the new object.
GVDA_FUNC(func_802EAF84) {
    // The arguments are copied out first, since a0 to a3 are refilled for the spawn call.
    const int32_t model = gpr_s(ctx, reg::a0);
    const uint32_t script = gpr(ctx, reg::a1);
    const int32_t distance = gpr_s(ctx, reg::a2);
    const uint32_t o = current(rdram);
    StackFrame frame(ctx, 0x38);
    // The home point is passed in whole units, so 120.7 becomes 120. The three remaining words are
    // zero.
    const int32_t words[6] = {trunc_w(object::home_x::load(rdram, o)), trunc_w(object::home_y::load(rdram, o)),
                              trunc_w(object::home_z::load(rdram, o)), 0, 0, 0};
    // These are arguments five to ten; the first four travel in a0 to a3.
    for (uint32_t i = 0; i < 6; ++i) sw(rdram, frame.outgoing_arg(i), static_cast<uint32_t>(words[i]));
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0x13003614);
    GVDA_CALL(func_8029E9AC);
    const uint32_t child = gpr(ctx, reg::v0);
    // The child inherits the parameter word, so what it later brings back can be set up like the
    // object being replaced.
    object::parameter_word::store(rdram, child, object::parameter_word::load(rdram, current(rdram)));
    // The child keeps the model at +0xF4, the distance as a float at +0xF8 and the script at
    // +0xFC. Whatever reads them must use the same types.
    word_f4::store(rdram, child, model);
    float_f8::store(rdram, child, static_cast<float>(distance));
    script_fc::store(rdram, child, script);
    set_gpr(ctx, reg::v0, child);
}

// Falling object's start: home over the position, gravity and the physics pair.
GVDA_FUNC(func_802EB05C) {
    animation_index(rdram, ctx, 0);
    const uint32_t o = current(rdram);
    // Only x and z are copied; home_y keeps the value it had.
    object::home_x::store(rdram, o, object::pos_x::load(rdram, o));
    object::home_z::store(rdram, o, object::pos_z::load(rdram, o));
    object::parameter::store(rdram, o, 0);
    object::gravity::store(rdram, o, 4.0f);
    // The two parameters are neighbouring f32 values, the second 4 bytes after the first.
    object::motion_parameter::store(rdram, o, lwc1(rdram, faller_parameters));
    object::buoyancy::store(rdram, o, lwc1(rdram, faller_parameters + 4));
    install_sizes(rdram, ctx, faller_size_record);
}

// Ground step with its two after-steps; below the limit height it falls out (action 100).
GVDA_FUNC(func_802EB744) {
    // The step's bits are kept in a local because both later users need them and the calls in
    // between reuse the registers.
    const int16_t bits = ground_step(rdram, ctx);
    set_gpr(ctx, reg::a0, s16_word(bits));
    GVDA_CALL(func_802EB5C4);
    GVDA_CALL(func_802EB630);
    set_gpr(ctx, reg::a0, s16_word(bits));
    set_gpr(ctx, reg::a1, lw(rdram, global::last_floor_80361450));
    GVDA_CALL(func_802E5A80);
    const uint32_t o = current(rdram);
    // Two globals are in play: this one is read as an f32 height, while last_floor_80361450 above
    // holds the floor's address. Falling out also needs bit 0x10 in the word at +0xF4.
    if ((word_f4::load(rdram, o) & 0x10) != 0 && lwc1(rdram, global::last_floor) > object::pos_y::load(rdram, o)) {
        object::state::store(rdram, o, 100);
    }
}

// Ring emitter: five rings every 300 frames, numbered by the parent's counter.
GVDA_FUNC(func_802EC818) {
    uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) == 300) {
        // The timer goes back to 0 before it is read below, so the frame that reaches 300 already
        // emits the first ring of the next round.
        object::state_timer::store(rdram, o, 0);
    }
    const int32_t t = object::state_timer::load(rdram, o);
    // The spacing is uneven: there is no ring at 100.
    if (t == 0 || t == 50 || t == 150 || t == 200 || t == 250) {
        const uint32_t ring = spawn_child(rdram, ctx, current(rdram), 104, 0x13003750);
        const uint32_t p = object::parent::load(rdram, current(rdram));
        // The ring takes the count before it is raised. The counter belongs to the parent, so
        // emitters with the same parent share one numbering.
        word_110::store(rdram, ring, word_f4::load(rdram, p));
        const int32_t count = word_f4::load(rdram, p) + 1;
        // Numbers run from 0 to 10000; the next one would be 10001 and becomes 0.
        word_f4::store(rdram, p, count > 10000 ? 0 : count);
    }
}

// Chooses the routine by state, 0 or 1. Other states do nothing, and the routines themselves have
// to change the state.
GVDA_FUNC(func_802ED39C) {
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802ED10C);
        break;
    case 1:
        GVDA_CALL(func_802ED28C);
        break;
    default:
        break;
    }
}

// Shuttle along x between the limits at 0x80338624.
GVDA_FUNC(func_802EDB2C) {
    const uint32_t o = current(rdram);
    const int32_t t = object::state_timer::load(rdram, o);
    // Once x has passed the limit, the object is put at the second value of the pair and stopped.
    // The flag tells on which side the limit lies.
    auto stop_at = [&](uint32_t pair, bool above) {
        const float x = object::pos_x::load(rdram, o);
        const float limit = lwc1(rdram, pair);
        if (above ? x > limit : x < limit) {
            object::pos_x::store(rdram, o, lwc1(rdram, pair + 4));
            object::forward_speed::store(rdram, o, 0.0f);
        }
    };
    switch (object::state::load(rdram, o)) {
    case 0:
        // State 0 is a starting delay that is not entered again; afterwards the states run 1, 2, 3
        // and back to 1.
        if (t > 100) {
            object::state::store(rdram, o, 1);
            object::forward_speed::store(rdram, o, 30.0f);
        }
        break;
    case 1:
        stop_at(shuttle_limits, true);
        // The equality tests here rely on the timer restarting with each state: state 0 ends above
        // 100, so 15 could not come up otherwise.
        if (t == 15) {
            object::state::store(rdram, o, 2);
            // Overrides the zero speed that stop_at may have set just above.
            object::forward_speed::store(rdram, o, 10.0f);
            object_sound(rdram, ctx, 0x50130081);
        }
        break;
    case 2:
        stop_at(shuttle_limits + 8, true);
        if (t == 60) {
            object::state::store(rdram, o, 3);
            object::forward_speed::store(rdram, o, 10.0f);
            // Half a turn for the way back. State 3 makes another, and the two together are a full
            // turn, which restores the direction.
            object::heading::store(rdram, o, object::heading::load(rdram, o) - 0x8000);
            object_sound(rdram, ctx, 0x50130081);
        }
        break;
    case 3:
        // Travelling the other way, so the limit is now a lower bound.
        stop_at(shuttle_limits + 16, false);
        if (t == 90) {
            object::state::store(rdram, o, 1);
            // Later rounds start at 25.0, not at the 30.0 of the first one.
            object::forward_speed::store(rdram, o, 25.0f);
            object::heading::store(rdram, o, object::heading::load(rdram, o) - 0x8000);
        }
        break;
    default:
        break;
    }
}

// Hopper's interactions: pushed away from the player, or action 5.
GVDA_FUNC(func_802EE1A0) {
    install_sizes(rdram, ctx, global::hopper);
    const uint32_t o = current(rdram);
    const uint32_t bits = object::interaction::load(rdram, o);
    if ((bits & 0x8000) != 0) {
        if ((bits & 0x2000) != 0) {
            // Half a turn from the reference angle points the hopper away, and the vertical speed
            // lifts it off.
            object::heading::store(rdram, o, object::reference_angle::load(rdram, o) + 0x8000);
            object::vel_y::store(rdram, o, 30.0f);
        }
        if ((bits & 0x4000) != 0) {
            // State 5 leads to func_802EE778. With both bits set the push is still applied.
            object::state::store(rdram, o, 5);
        }
        // The word is cleared only after a marked interaction, so the same contact is not handled
        // twice.
        object::interaction::store(rdram, o, 0);
    }
}

// Hopper's end: at timer 1 the reward, the sound and the knock, then gone.
GVDA_FUNC(func_802EE778) {
    // Work is done on a single frame; at timer 0 the routine returns and waits.
    if (timer_of(rdram) != 1) {
        return;
    }
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 5);
    GVDA_CALL(func_802E5760);
    sound_request(rdram, ctx, 0x30713081);
    GVDA_CALL(func_802A37AC);
    // The object is switched off last, because the reward call above is given its address.
    object::active::store(rdram, current(rdram), 0);
}

// Hopper: fade in, then its actions.
GVDA_FUNC(func_802EE7E0) {
    const uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
    case 1: {
        // States 0 and 1 share the fade. From 0 it takes 22 calls: 21 reach 252, and the next
        // would give 264, which is capped at 255.
        const int32_t opacity = object::opacity::load(rdram, o) + 12;
        object::opacity::store(rdram, o, opacity);
        if (opacity >= 256) {
            object::opacity::store(rdram, o, 255);
            // The parent goes only when the hopper is fully opaque, so one of the two is on screen
            // throughout.
            object::active::store(rdram, object::parent::load(rdram, o), 0);
            object::state::store(rdram, o, 2);
        }
        break;
    }
    case 2:
        GVDA_CALL(func_802EE46C);
        // Past 30 this call is made on every frame that state 2 lasts.
        if (timer_of(rdram) > 30) {
            GVDA_CALL(func_802A05D4);
        }
        break;
    case 3:
        GVDA_CALL(func_802EE598);
        break;
    case 4:
        GVDA_CALL(func_802EE728);
        break;
    case 5:
        GVDA_CALL(func_802EE778);
        break;
    default:
        break;
    }
}

// Renews the sizes and discards marked interactions, so contacts with this object have no further
// effect. Without bit 0x8000 the word is left untouched.
GVDA_FUNC(func_802EEA24) {
    install_sizes(rdram, ctx, global::data_803326b4);
    const uint32_t o = current(rdram);
    if ((object::interaction::load(rdram, o) & 0x8000) != 0) {
        object::interaction::store(rdram, o, 0);
    }
}

// Two actions, a mist unless parameter 4, and the out-of-range bit at 4000.
GVDA_FUNC(func_802EEDF0) {
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        // The state moves on before the set-up call, so the set-up runs once and may still choose
        // another state itself.
        object::state::store(rdram, current(rdram), 1);
        GVDA_CALL(func_802EECB8);
        break;
    case 1:
        GVDA_CALL(func_802EEB64);
        break;
    default:
        break;
    }
    uint32_t o = current(rdram);
    if (object::parameter::load(rdram, o) != 4) {
        // This 4 is an argument of the effect and has nothing to do with the parameter value
        // tested above.
        set_gpr(ctx, reg::a0, 4);
        set_gpr(ctx, reg::a1, f32_to_bits(object::pos_x::load(rdram, o)));
        set_gpr(ctx, reg::a2, f32_to_bits(object::pos_y::load(rdram, o)));
        set_gpr(ctx, reg::a3, f32_to_bits(object::pos_z::load(rdram, o)));
        GVDA_CALL(func_8027F9F0);
    }
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 4000);
    GVDA_CALL(func_802E5360);
}

// Spawner while the player is out of reach but within its radius, and not above it.
GVDA_FUNC(func_802EEF9C) {
    uint32_t o = current(rdram);
    // Wrapping comes before the mask test below, so frame 256 counts as frame 0.
    if (object::state_timer::load(rdram, o) == 256) {
        object::state_timer::store(rdram, o, 0);
    }
    if (player_within(rdram, ctx, 1000)) {
        return;
    }
    o = current(rdram);
    if (object::node_pos_y::load(rdram, player_object(rdram)) > object::pos_y::load(rdram, o)) {
        return;
    }
    // The word at +0xFC acts as a mask on the timer: 63 lets frames 0, 64, 128 and 192 through,
    // and 0 lets every frame through.
    if ((object::state_timer::load(rdram, o) & word_fc::load(rdram, o)) != 0) {
        return;
    }
    // The radius is stored as a float and cut to whole units for the call.
    if (!player_within(rdram, ctx, trunc_w(float_f4::load(rdram, current(rdram))))) {
        return;
    }
    const float factor = float_f8::load(rdram, current(rdram));
    // Succeeds when the product is below 1, so a factor of 4 needs a draw under 0.25. A larger
    // factor makes spawning rarer.
    if (trunc_w(factor * random_unit(rdram, ctx)) == 0) {
        const uint32_t child = spawn_child(rdram, ctx, current(rdram), 180, 0x13003A58);
        // The child takes over the spawner's parameter.
        object::parameter::store(rdram, child, object::parameter::load(rdram, current(rdram)));
    }
}

// Saves the starting rotation so that later movement can be measured against it. The order is y at
// +0xF4, then x at +0xF8.
GVDA_FUNC(func_802EF63C) {
    const uint32_t o = current(rdram);
    word_f4::store(rdram, o, object::rotation_y::load(rdram, o));
    word_f8::store(rdram, o, object::rotation_x::load(rdram, o));
}

// Lowered by its parameter: 1 by 256.0 (50 frames on), 2 by 512.0 (action 1).
GVDA_FUNC(func_802EFCD0) {
    const uint32_t o = current(rdram);
    switch (object::parameter::load(rdram, o)) {
    case 1:
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) - 256.0f);
        // Moving the timer on by 50 makes anything timed by it happen 50 frames earlier than for
        // an object with another parameter.
        object::state_timer::store(rdram, o, object::state_timer::load(rdram, o) + 50);
        break;
    case 2:
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) - 512.0f);
        object::state::store(rdram, o, 1);
        break;
    default:
        break;
    }
}

// Up and down every 100 frames.
GVDA_FUNC(func_802EFD8C) {
    const uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        object::vel_y::store(rdram, o, lwc1(rdram, bobbing_speeds));
        // The switch takes effect on the next call; this frame still moves at the speed chosen
        // above.
        if (object::state_timer::load(rdram, o) == 100) {
            object::state::store(rdram, o, 1);
        }
        break;
    case 1:
        object::vel_y::store(rdram, o, lwc1(rdram, bobbing_speeds + 4));
        if (object::state_timer::load(rdram, o) == 100) {
            object::state::store(rdram, o, 0);
        }
        break;
    default:
        break;
    }
    // Shared by both states, so a state other than 0 or 1 would keep drifting at the last speed.
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
}
