// Player and object interaction: attacks, recoil, pushing apart, doors and floor effects.
#include "gvda/game.h"
#include "gvda/records.h"
#include "16_105.h"

#include <utility>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_calls;

namespace {

// While this byte is nonzero, func_8024E0C4 does not enter the locked-door message state again.
constexpr uint32_t locked_message_started = global::collect_flag; // byte
// Gates func_80250778, which does nothing while the byte is zero and clears it once it has looked
// at the timer.
constexpr uint32_t timer_reward_pending = global::data_8032da98;  // byte
constexpr uint32_t knock_back_refused = global::touch_flag;       // byte
constexpr uint32_t reward_x = 0x80336414;                         // f32
constexpr uint32_t reward_y = 0x80336418;                         // f32
constexpr uint32_t hit_sound = 0x0444B081;

using kind_parameters = object::parameter_word;
using sub_flags = object::interaction_sub_flags;

// Body record of the push-apart (24 bytes).
using body_x = Field<float, 0x08>;
using body_z = Field<float, 0x0C>;
using body_vx = Field<float, 0x10>;
using body_vz = Field<float, 0x14>;


// Sets a0 and a1 and leaves the other argument registers as they are, so a routine that needs more
// arguments must be called another way.
uint32_t with_object(uint8_t* rdram, velkor_context* ctx, velkor_func_t* routine, uint32_t state, uint32_t obj) {
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, obj);
    routine(rdram, ctx);
    return gpr(ctx, reg::v0);
}

// Angles are 16-bit with 0x10000 to the full turn, so this accepts about 60 degrees to either side
// of the facing. Both -10922 and 10922 are inside.
bool facing_window(int32_t d) { return d >= -10922 && d < 10923; }

void fill_body(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t record, float x, float z,
               float speed, int16_t heading, float mass, float radius) {
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, f32_to_bits(x));
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, f32_to_bits(speed));
    // The first four arguments fill a0 to a3, with floats passed as raw bits, and the last three
    // go to the stack. The heading is sign-extended to a full word.
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(heading)));
    swc1(rdram, frame.outgoing_arg(1), mass);
    swc1(rdram, frame.outgoing_arg(2), radius);
    GVDA_CALL(func_80255238);
}

// Heading and speed of a body's velocity.
std::pair<int16_t, float> body_motion(uint8_t* rdram, velkor_context* ctx, uint32_t record) {
    // Both components are held in locals because they are needed again for the squared speed after
    // the first call.
    const float vx = body_vx::load(rdram, record);
    const float vz = body_vz::load(rdram, record);
    set_f32(ctx, 12, vz);
    set_f32(ctx, 14, vx);
    GVDA_CALL(func_8037A9A8);
    // The heading has to leave v0 before the second call, which may overwrite that register.
    const int16_t heading = static_cast<int16_t>(gpr(ctx, reg::v0));
    set_f32(ctx, 12, vx * vx + vz * vz);
    GVDA_CALL(func_80323A50);
    return {heading, get_f32(ctx, 0)};
}

} // namespace

// v0 = the attack bits the character's state lands on object a1.
GVDA_FUNC(func_8024C1D8) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a1);
    const uint32_t code = player::action::load(rdram, state);
    const float vy = player::vel_y::load(rdram, state);
    // The result holds at most one bit, since each branch assigns it instead of adding to it.
    // func_8024C51C depends on that.
    uint32_t result = 0;
    if ((code & 0x00800000) != 0) {
        if (code == 0x00800380 || code == 0x00800457 || code == 0x018008AC) {
            const int32_t angle = static_cast<int16_t>(with_object(rdram, ctx, callee_slots[fn::func_8024C16C], state, obj));
            // The cast wraps the difference into one signed turn. An angle of 0x7000 and a yaw of
            // -0x7000 differ by 0xE000, which becomes -0x2000 and lies inside the window.
            const int32_t d = static_cast<int16_t>(angle - player::facing_yaw::load(rdram, state));
            const uint32_t flags = player::state_flags::load(rdram, state);
            // These three tests run one after another, so a later hit replaces an earlier one:
            // with flags 0x100000 and 0x200000 both set, the result is 4.
            if ((flags & 0x100000) != 0 && facing_window(d)) {
                result = 2;
            }
            if ((flags & 0x200000) != 0 && facing_window(d)) {
                result = 4;
            }
            // A wider window than the other two, reaching a quarter turn to either side with both
            // ends included.
            if ((flags & 0x400000) != 0 && d >= -0x4000 && d < 16385) {
                result = 8;
            }
        } else if (code == 0x008008A9 || code == 0x108008A4) {
            // A character that is not falling gets 0 here but is not finished: both codes carry
            // bit 0x800, so the height test further down can still give 128.
            result = vy < 0.0f ? 1 : 0;
        } else if (code == 0x0080023C || code == 0x18800238) {
            // Besides falling, the action must still be in its state 0, so the hit stops counting
            // once the action has moved on.
            result = vy < 0.0f && player::action_state_s16::load(rdram, state) == 0 ? 1 : 0;
        } else if (code == 0x018008AA || code == 0x0080045A) {
            result = 16;
        } else {
            const float speed = player::forward_speed::load(rdram, state);
            // Bit 0x10000 hits at any speed. Without it the speed must reach 26 in either
            // direction.
            if ((code & 0x10000) != 0 || speed <= -26.0f || speed >= 26.0f) {
                result = 32;
            }
        }
    }
    // A fallback for codes with bit 0x800 that have scored nothing so far. Falling from above the
    // object gives 64, and rising or level motion from below it gives 128. Equal heights give 0.
    if (result == 0 && (code & 0x800) != 0) {
        const float y = player::pos_y::load(rdram, state);
        const float oy = object::pos_y::load(rdram, obj);
        if (vy < 0.0f && y > oy) {
            result = 64;
        } else if (vy >= 0.0f && y < oy) {
            result = 128;
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// v0 = the attack code of the bits a1; object a0 is told it was attacked.
GVDA_FUNC(func_8024C51C) {
    const uint32_t obj = gpr(ctx, reg::a0);
    uint32_t code;
    // Whole values are matched, not bits, so a mix such as 6 falls to the default and gives 0.
    switch (gpr(ctx, reg::a1)) {
    case 128: code = 6; break;
    case 64: code = 3; break;
    case 1: code = 4; break;
    case 2: code = 1; break;
    case 4:
    case 8: code = 2; break;
    case 16:
    case 32: code = 5; break;
    default: code = 0; break;
    }
    // The object is written to even when the code is 0. Bits value 128 stores 0xC006 and an
    // unmatched value stores 0xC000.
    object::interaction::store(rdram, obj, 0xC000 + code);
    set_gpr(ctx, reg::v0, code);
}

// Lets go of the object the character is attached to.
GVDA_FUNC(func_8024C618) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t attached = player::released_object::load(rdram, state);
    if (attached == 0) {
        return;
    }
    object::interaction::store(rdram, attached, 0x00400000);
    // The link is still in place during this call and is cleared afterwards, so the callee can
    // still find the attached object.
    GVDA_CALL(func_8024934C);
    player::released_object::store(rdram, state, 0);
}

// v0 = 1 when the flags' low five bits are 0x11.
GVDA_FUNC(func_8024C8FC) {
    set_gpr(ctx, reg::v0, (player::state_flags::load(rdram, gpr(ctx, reg::a0)) & 0x1F) == 0x11 ? 1 : 0);
}

// Pushes the character and the object it bumped into apart; v0 = the state to enter.
GVDA_FUNC(func_8024CE08) {
    const uint32_t state = gpr(ctx, reg::a0);
    // The two 24-byte body records take 0x28 to 0x57 of this frame, clear of the outgoing argument
    // words that fill_body writes.
    StackFrame frame(ctx, 0x60);
    const uint32_t character_body = frame.slot(0x28);
    const uint32_t object_body = frame.slot(0x40);
    const uint32_t obj = player::interact_object::load(rdram, state);
    const float r = object::hit_radius::load(rdram, obj);
    const int16_t old_yaw = player::facing_yaw::load(rdram, state);
    // The masses depend on the object's hit radius r: at r = 53 they are 3 for the character and 1
    // for the object, at r = 106 they are 6 and 0.5. The object's is 53 / r, so r must not be
    // zero.
    fill_body(rdram, ctx, frame, character_body, player::pos_x::load(rdram, state), player::pos_z::load(rdram, state),
              player::forward_speed::load(rdram, state), old_yaw, 3.0f * r / 53.0f, 52.0f);
    fill_body(rdram, ctx, frame, object_body, object::pos_x::load(rdram, obj), object::pos_z::load(rdram, obj),
              object::forward_speed::load(rdram, obj), static_cast<int16_t>(object::heading::load(rdram, obj)), 53.0f / r,
              52.0f + r);
    set_gpr(ctx, reg::a0, character_body);
    set_gpr(ctx, reg::a1, object_body);
    GVDA_CALL(func_802550C0);
    // The bodies are read back after func_802550C0 has worked on them. Heading, speed and position
    // all come from the record, so the character and its object leave with matching results.
    const auto [heading, speed] = body_motion(rdram, ctx, character_body);
    player::facing_yaw::store(rdram, state, heading);
    // Just the forward speed is stored. The velocity components that func_80251708 derives from it
    // are not updated here.
    player::forward_speed::store(rdram, state, speed);
    player::pos_x::store(rdram, state, body_x::load(rdram, character_body));
    player::pos_z::store(rdram, state, body_z::load(rdram, character_body));
    const auto [object_heading, object_speed] = body_motion(rdram, ctx, object_body);
    object::heading::store(rdram, obj, object_heading);
    object::forward_speed::store(rdram, obj, object_speed);
    object::pos_x::store(rdram, obj, body_x::load(rdram, object_body));
    object::pos_z::store(rdram, obj, body_z::load(rdram, object_body));
    const bool airborne = (player::action::load(rdram, state) & 0x800) != 0;
    // Compares with the yaw saved on entry, because the field itself already holds the new
    // heading.
    const int32_t d = static_cast<int16_t>(heading - old_yaw);
    // A push of more than a quarter turn becomes backward motion: from yaw 0, heading 0x7000 at
    // speed 20 is stored as facing -0x1000 at speed -20. The path stays the same and the character
    // does not spin round.
    if (d < -0x4000 || d > 0x4000) {
        player::facing_yaw::store(rdram, state, static_cast<int16_t>(heading - 0x8000));
        player::forward_speed::store(rdram, state, -speed);
        // The returned code is not entered here. The caller has to do that, and bit 0x800 of the
        // present action selects the first of the two codes.
        set_gpr(ctx, reg::v0, airborne ? 0x010208B0 : 0x00020464);
        return;
    }
    set_gpr(ctx, reg::v0, airborne ? 0x010208B1 : 0x00020465);
}

// Recoil after landing the attack bits a1.
GVDA_FUNC(func_8024D72C) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t bits = gpr(ctx, reg::a1);
    // Mask 0x0E covers results 2, 4 and 8, the hits that func_8024C1D8 scores by facing.
    if ((bits & 0x0E) != 0) {
        if (player::action::load(rdram, state) == 0x00800380) {
            // The action is replaced directly, not through the state setter, so its timer, state
            // and previous action carry on unchanged.
            player::action::store(rdram, state, 0x00800457);
        }
        const float recoil = (player::action::load(rdram, state) & 0x800) != 0 ? -16.0f : -48.0f;
        set_gpr(ctx, reg::a0, state);
        // The negative speed drives the character back along its facing. Actions with bit 0x800
        // get a third of the recoil.
        set_gpr(ctx, reg::a1, f32_to_bits(recoil));
        GVDA_CALL(func_80251708);
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_8027F590);
        player::frame_flags::store(rdram, state, player::frame_flags::load(rdram, state) | 0x40000);
    }
    // Mask 0x2E adds result 32, so a hit by speed plays the sound without any recoil. Results 1,
    // 16, 64 and 128 do neither.
    if ((bits & 0x2E) != 0) {
        set_gpr(ctx, reg::a0, hit_sound);
        set_gpr(ctx, reg::a1, player::object::load(rdram, state) + object::sound_position);
        GVDA_CALL(func_8031EB00);
    }
}

// Puts the camera back to its own mode after the states that changed it.
GVDA_FUNC(func_8024DAAC) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t code = player::action::load(rdram, state);
    if (code != 0x01000889 && code != 0x00880898 && code != 0x10880899) {
        return;
    }
    const uint32_t camera = lw(rdram, player::area::load(rdram, state) + 0x24);
    set_gpr(ctx, reg::a0, camera);
    // The mode to return to is kept in the camera record itself, so no earlier mode has to be
    // remembered by the states that changed it.
    set_gpr(ctx, reg::a1, camera::default_mode::load(rdram, camera));
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(func_80286188);
    player::facing_pitch::store(rdram, state, 0);
}

// Door interaction (a2 the door): opens it or, for a locked door, starts its message once.
GVDA_FUNC(func_8024E0C4) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t door = gpr(ctx, reg::a2);
    // State and door are read beforehand, since this call may overwrite a0 and a2.
    GVDA_CALL(func_8027A16C);
    const uint32_t flags = gpr(ctx, reg::v0);
    const uint32_t kind = kind_parameters::load(rdram, door) >> 24;
    const uint32_t code = player::action::load(rdram, state);
    // At a door, other actions get v0 = 0 and leave everything untouched, including the message
    // byte.
    if (code != 0x04000440 && code != 0x0400044A) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t chosen = 0;
    uint32_t test_bit = 0;
    bool locked = false;
    // A kind 1 door opens plainly with flag 0x80, opens through 0x132E with 0x20, and is locked
    // otherwise. Kind 2 does the same with 0x40 and 0x10. Other kinds are not locked here.
    if (kind == 1 && (flags & 0x80) == 0) {
        if ((flags & 0x20) != 0) {
            chosen = 0x132E;
        } else {
            locked = true;
            test_bit = 0x10;
        }
    } else if (kind == 2 && (flags & 0x40) == 0) {
        if ((flags & 0x10) != 0) {
            chosen = 0x132E;
        } else {
            locked = true;
            test_bit = 0x20;
        }
    }
    if (locked) {
        if (lbu(rdram, locked_message_started) == 0) {
            // The tested bit is the one that would open the other kind. For kind 1, flags 0x10
            // give argument 23 and flags 0 give 22.
            enter_state(rdram, ctx, state, 0x20001305, (flags & test_bit) != 0 ? 23 : 22);
        }
        sb(rdram, locked_message_started, 1);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Adding 4 leaves the lowest bit alone, so the odd or even test below still reflects the
    // callee's answer. The sum is also passed on as the action argument.
    const uint32_t side = with_object(rdram, ctx, callee_slots[fn::func_8024D804], state, door) + 4;
    if (chosen == 0) {
        chosen = (side & 1) != 0 ? 0x1320 : 0x1321;
    }
    // Both links are set before the state is entered, because the codes here are in group 0x100
    // and its entry routine runs inside the state setter.
    player::interact_object::store(rdram, state, door);
    player::used_object::store(rdram, state, door);
    enter_state(rdram, ctx, state, chosen, side);
}

// v0 = the save-flag bit of door a0 by its kind.
GVDA_FUNC(func_8024E2FC) {
    const uint32_t door = gpr(ctx, reg::a0);
    uint32_t bit;
    switch (kind_parameters::load(rdram, door) >> 24) {
    // Kinds 1 and 3 serve two doors each, told apart by position. The limits are strict: kind 1 at
    // y = 500 gives 2048, and kind 3 at x = 0 gives 8192.
    case 1: bit = object::pos_y::load(rdram, door) > 500.0f ? 1024 : 2048; break;
    case 3: bit = object::pos_x::load(rdram, door) < 0.0f ? 4096 : 8192; break;
    case 8: bit = 0x4000; break;
    case 30: bit = 0x8000; break;
    case 50: bit = 0x100000; break;
    // A kind without a bit of its own gives 0, so a caller testing flags with the result finds
    // nothing set.
    default: bit = 0; break;
    }
    set_gpr(ctx, reg::v0, bit);
}

// Interaction that knocks the character back, or a grab of objects of sub-type 0x2000.
GVDA_FUNC(func_8024ED84) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a2);
    if ((sub_flags::load(rdram, obj) & 0x2000) != 0) {
        object::interaction::store(rdram, obj, 0x8000);
        // Stored before the change of state so that the group 0x100 entry routine already finds
        // the object.
        player::interact_object::store(rdram, state, obj);
        enter_state(rdram, ctx, state, 0x21317, 0);
    } else if (with_object(rdram, ctx, callee_slots[fn::func_8024D998], state, obj) == 0 &&
               (sub_flags::load(rdram, obj) & 0x0002) == 0) {
        sb(rdram, knock_back_refused, 1);
    }
    set_gpr(ctx, reg::v0, 1);
}

// v0 = 1 when the character's state (or its animation, while a1 is 0) lets it act.
GVDA_FUNC(func_8024FE6C) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t code = player::action::load(rdram, state);
    uint32_t result = 0;
    if ((code & 0x00400000) != 0) {
        result = 1;
    } else if (code == 0x04000440) {
        // A nonzero a1 skips the animation check. No call comes before this test, so a1 still
        // holds the caller's value.
        if (gpr(ctx, reg::a1) != 0) {
            result = 1;
        } else {
            const int16_t animation = object::animation_id::load(rdram, player::object::load(rdram, state));
            result = animation == 128 || animation == 127 || animation == 108 ? 1 : 0;
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// Interaction by the object's sub-type; other objects are only kept apart.
GVDA_FUNC(func_80250198) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a2);
    const uint32_t flags = sub_flags::load(rdram, obj);
    // Bit 0x1000 wins when both bits are set. In these two branches v0 is what the called routine
    // left, while the last branch returns 0.
    if ((flags & 0x1000) != 0) {
        with_object(rdram, ctx, callee_slots[fn::func_8024FF04], state, obj);
        return;
    }
    if ((flags & 0x4000) != 0) {
        with_object(rdram, ctx, callee_slots[fn::func_80250098], state, obj);
        return;
    }
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, obj);
    set_gpr(ctx, reg::a2, f32_to_bits(2.0f));
    GVDA_CALL(func_8024D578);
    set_gpr(ctx, reg::v0, 0);
}

// A timed reward: placed when the heads-up timer stopped below 630 frames.
GVDA_FUNC(func_80250778) {
    const uint32_t state = gpr(ctx, reg::a0);
    if (lbu(rdram, timer_reward_pending) == 0) {
        return;
    }
    set_gpr(ctx, reg::a0, 2);
    GVDA_CALL(func_802495E0);
    // The comparison is signed and strict, so a count of exactly 630 earns nothing.
    if (gpr_s(ctx, reg::v0) < 630) {
        object::parameter_word::store(rdram, player::object::load(rdram, state), 0x01000000);
        set_f32(ctx, 12, lwc1(rdram, reward_x));
        set_f32(ctx, 14, lwc1(rdram, reward_y));
        set_gpr(ctx, reg::a2, f32_to_bits(4700.0f));
        GVDA_CALL(func_802F2B88);
    }
    // Cleared whether or not the reward was placed, so the timer is judged once for each time the
    // byte is raised.
    sb(rdram, timer_reward_pending, 0);
}

// Effects of the floor under the character (not in states of group 0x100).
GVDA_FUNC(func_802507FC) {
    const uint32_t state = gpr(ctx, reg::a0);
    if ((player::action::load(rdram, state) & 0x1C0) == 0x100) {
        return;
    }
    const uint32_t floor = player::floor::load(rdram, state);
    if (floor == 0) {
        return;
    }
    const int16_t type = surface::kind::load(rdram, floor);
    // One setting of a0 serves all the cases, as each of them passes the state record first.
    set_gpr(ctx, reg::a0, state);
    switch (type) {
    case 10:
    case 56: GVDA_CALL(func_802505C8); break;
    case 50:
        set_gpr(ctx, reg::a1, 19);
        GVDA_CALL(func_8024A9CC);
        break;
    case 51: GVDA_CALL(func_80250724); break;
    case 52: GVDA_CALL(func_80250778); break;
    default: break;
    }
    // Type 1 has no case in the switch and is handled by this test alone. It is left out while the
    // action has bit 0x800 or 0x2000.
    if ((player::action::load(rdram, state) & 0x2800) == 0 && type == 1) {
        set_gpr(ctx, reg::a0, state);
        GVDA_CALL(func_8025065C);
    }
}
