// Player interactions with objects.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t interaction_mode = global::interaction_mode; // u16
// While this is nonzero, func_8024D998 refuses contact before it changes anything.
constexpr uint32_t touch_block = global::touch_block;
constexpr uint32_t touch_flag = global::touch_flag;       // u8
// Set once the player has been put into action 0x20001305 for having too few. While it is nonzero,
// further tries with too few give 0 and do not repeat that action.
constexpr uint32_t collect_flag = global::collect_flag;   // u8

using object_value = Field<int32_t, 0x180>;
using object_parameter_word = Field<uint32_t, 0x188>;
using object_interaction_flags = Field<uint32_t, 0x190>;

// An object with this bit neither hurts through func_8024D998 nor sets the touch flag.
constexpr uint32_t flag_no_touch = 0x2;
// One of these bits in the action is enough to choose the airborne bounce. Both airborne results
// contain 0x800 themselves, so a second bounce from them is airborne again.
constexpr uint32_t bounce_actions = 0x300800;

// The result also stays in v0, so a handler that ends with this call passes it on as its own
// result.
uint32_t set_action(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t action, uint32_t argument) {
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, argument);
    GVDA_CALL(func_80252CF4);
    return gpr(ctx, reg::v0);
}

uint32_t action_argument(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t obj) {
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, obj);
    GVDA_CALL(func_8024D804);
    return gpr(ctx, reg::v0);
}

void touch_unless_untouchable(uint8_t* rdram, uint32_t obj) {
    if ((object_interaction_flags::load(rdram, obj) & flag_no_touch) == 0) {
        sb(rdram, touch_flag, 1);
    }
}

} // namespace

// Runs the interaction handler of the current mode, then the follow-ups on a result.
GVDA_FUNC(func_8024B9B8) {
    // Mode 1 and modes above 5 have no handler: they give 0 and skip the follow-ups.
    switch (lhu(rdram, interaction_mode)) {
    case 0: GVDA_CALL(func_8024B3E4); break;
    case 2: GVDA_CALL(func_8024B5D4); break;
    case 3: GVDA_CALL(func_8024B7C0); break;
    case 4: GVDA_CALL(func_8024B880); break;
    case 5: GVDA_CALL(func_8024B6CC); break;
    default:
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Kept in a local because the follow-up calls may overwrite v0; it is put back at the end.
    const uint32_t result = gpr(ctx, reg::v0);
    if (result != 0) {
        GVDA_CALL(func_80248C40);
        GVDA_CALL(func_80248DC0);
    }
    set_gpr(ctx, reg::v0, result);
}

// Interaction by selector: 0 and 1 run their handlers, others give 0.
GVDA_FUNC(func_8024BCD8) {
    // Only the low 16 bits select, so 0x10001 runs handler 1. The handler's v0 is the result.
    switch (static_cast<uint16_t>(gpr(ctx, reg::a0))) {
    case 0: GVDA_CALL(func_8024BA8C); break;
    case 1: GVDA_CALL(func_8024B9B8); break;
    default: set_gpr(ctx, reg::v0, 0); break;
    }
}

// Releases the content of the record at a0: a new object above it, moving at speed a1.
GVDA_FUNC(func_8024C928) {
    const uint32_t releaser = gpr(ctx, reg::a0);
    // The speed arrives as the bit pattern of a float in an integer register: 0x41800000 means
    // 16.0.
    const float speed = bits_to_f32(gpr(ctx, reg::a1));
    GVDA_CALL(func_8024C8FC);
    // A zero here ends the release early: no object is made and the state flags stay as they were.
    if (gpr(ctx, reg::v0) == 0) {
        return;
    }
    set_gpr(ctx, reg::a0, lw(rdram, player::pos_x::at(releaser)));
    set_gpr(ctx, reg::a1, lw(rdram, player::pos_y::at(releaser)));
    set_gpr(ctx, reg::a2, lw(rdram, player::pos_z::at(releaser)));
    GVDA_CALL(func_8027A418);
    // Clears bits 0x01 and 0x10 and keeps the rest: 0x13 becomes 0x02.
    player::state_flags::store(rdram, releaser, player::state_flags::load(rdram, releaser) & ~0x11u);
    set_gpr(ctx, reg::a0, player::object::load(rdram, releaser));
    set_gpr(ctx, reg::a1, 136);
    set_gpr(ctx, reg::a2, 0x13003DF8);
    GVDA_CALL(func_8029EDCC);
    const uint32_t released = gpr(ctx, reg::v0);
    const float lift = (player::action::load(rdram, releaser) & 0x8000) != 0 ? 120.0f : 180.0f;
    object::pos_y::store(rdram, released, object::pos_y::load(rdram, released) + lift);
    object::forward_speed::store(rdram, released, speed);
    // A full turn is 0x10000, so 0x400 turns the heading about 5.6 degrees away from the facing
    // yaw.
    object::heading::store(rdram, released, static_cast<int16_t>(player::facing_yaw::load(rdram, releaser) + 0x400));
    // If the releaser moves backwards, half a turn is added so that the object leaves the other
    // way. The cast wraps the sum back into 16 bits.
    if (player::forward_speed::load(rdram, releaser) < 0.0f) {
        object::heading::store(rdram, released, static_cast<int16_t>(object::heading::load(rdram, released) + 0x8000));
    }
}

// Bounces the player off the interacted object; gives the action to switch to.
GVDA_FUNC(func_8024D16C) {
    const uint32_t state = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a1, player::interact_object::load(rdram, state));
    GVDA_CALL(func_8024C16C);
    const int16_t angle = static_cast<int16_t>(gpr(ctx, reg::v0));
    // The cast wraps the difference to the short way round: angle 0x7000 and yaw -0x7000 give
    // 0xE000, which is -0x2000. It must be taken before the yaw is overwritten.
    const int16_t difference = static_cast<int16_t>(angle - player::facing_yaw::load(rdram, state));
    // Sets a floor that also catches negative speeds. It comes before the sign change below, so a
    // speed of 10 becomes 16 and then -16.
    if (player::forward_speed::load(rdram, state) < 16.0f) {
        player::forward_speed::store(rdram, state, 16.0f);
    }
    player::facing_yaw::store(rdram, state, angle);
    const bool airborne = (player::action::load(rdram, state) & bounce_actions) != 0;
    uint32_t action;
    // More than a quarter turn apart, the yaw is turned round and the speed stays positive;
    // otherwise the yaw stays and the speed is negated. Both move the player the same way,
    // opposite to the angle, but with a different facing and action. Exactly 0x4000 either way
    // takes the second branch.
    if (difference < -0x4000 || difference > 0x4000) {
        player::facing_yaw::store(rdram, state, static_cast<int16_t>(player::facing_yaw::load(rdram, state) - 0x8000));
        action = airborne ? 0x010208B1 : 0x00020465;
    } else {
        player::forward_speed::store(rdram, state, -player::forward_speed::load(rdram, state));
        action = airborne ? 0x010208B0 : 0x00020464;
    }
    set_gpr(ctx, reg::v0, action);
}

// Damage or knock-back from a touched object.
GVDA_FUNC(func_8024D998) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a1);
    // All three checks come before the first write, so a refused contact leaves player and object
    // unchanged.
    if (lh(rdram, touch_block) != 0 || (player::state_flags::load(rdram, state) & 0x2) != 0 ||
        (object_interaction_flags::load(rdram, obj) & flag_no_touch) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    object::interaction::store(rdram, obj, 0xA000);
    player::interact_object::store(rdram, state, obj);
    set_gpr(ctx, reg::a0, state);
    GVDA_CALL(func_8024D8B0);
    // Saved now because later calls reuse v0, and it is needed only for the last call.
    const uint32_t argument = gpr(ctx, reg::v0);
    // Bit 0x8 replaces the player's speed with 40, even if it was higher.
    if ((object_interaction_flags::load(rdram, obj) & 0x8) != 0) {
        player::forward_speed::store(rdram, state, 40.0f);
    }
    if (object_value::load(rdram, obj) > 0) {
        set_gpr(ctx, reg::a0, 0x240AFF81);
        set_gpr(ctx, reg::a1, player::object::load(rdram, state) + object::sound_position);
        GVDA_CALL(func_8031EB00);
    }
    set_gpr(ctx, reg::a0, state);
    GVDA_CALL(func_802521A0);
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object_value::load(rdram, obj)));
    GVDA_CALL(func_8024D2BC);
    const uint32_t knock_back = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, knock_back);
    set_gpr(ctx, reg::a2, argument);
    // Its v0 is left as this function's result, which func_8024F55C tests for nonzero.
    GVDA_CALL(func_80253178);
}

// A collectible that counts against the file's total.
GVDA_FUNC(func_8024E420) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t obj = gpr(ctx, reg::a2);
    // The needed count is the top byte, taken with its sign: 0x32000000 gives 50, and a byte of
    // 0x80 or more gives a negative number.
    const int32_t needed = static_cast<int32_t>(object_parameter_word::load(rdram, obj)) >> 24;
    // File numbers start at 1 and the index passed here at 0, so file 1 becomes 0.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 24);
    GVDA_CALL(func_8027A010);
    const int32_t have = gpr_s(ctx, reg::v0);
    const uint32_t action = player::action::load(rdram, state);
    if (action == 0x04000440 || action == 0x0400044A) {
        if (have < needed) {
            if (lbu(rdram, collect_flag) != 0) {
                set_gpr(ctx, reg::v0, 0);
                return;
            }
            // The upper half depends on the needed count and the lower half is the shortfall:
            // needed 8 with 5 in hand gives 0x1A0003. A count without a case keeps 0x160000.
            uint32_t argument = 0x160000;
            switch (needed) {
            case 1: argument = 0x180000; break;
            case 3: argument = 0x190000; break;
            case 8: argument = 0x1A0000; break;
            case 30: argument = 0x1B0000; break;
            case 50: argument = 0x1C0000; break;
            case 70: argument = 0x1D0000; break;
            default: break;
            }
            argument += static_cast<uint32_t>(needed - have);
            sb(rdram, collect_flag, 1);
            set_action(rdram, ctx, state, 0x20001305, argument);
            return;
        }
        const uint32_t argument = action_argument(rdram, ctx, state, obj);
        // Later checks override this choice: flag 0x20 selects 0x1331, and failing the bit test
        // below selects 0x132F over both.
        uint32_t next = (argument & 1) != 0 ? 0x1320 : 0x1321;
        set_gpr(ctx, reg::a0, obj);
        GVDA_CALL(func_8024E2FC);
        const uint32_t bits = gpr(ctx, reg::v0);
        player::interact_object::store(rdram, state, obj);
        player::used_object::store(rdram, state, obj);
        if ((object_interaction_flags::load(rdram, obj) & 0x20) != 0) {
            next = 0x1331;
        }
        if (bits != 0) {
            GVDA_CALL(func_8027A16C);
            // One shared bit is enough to pass: 0x30 against 0x10 keeps the chosen action. If the
            // object's bits are zero, the test is skipped.
            if ((bits & gpr(ctx, reg::v0)) == 0) {
                next = 0x132F;
            }
        }
        set_action(rdram, ctx, state, next, argument);
        return;
    }
    // From this action the count is not compared. It needs the collect flag set to 1 and an object
    // that asks for 70, and goes straight to 0x1331.
    if (action == 0x0C400201 && lbu(rdram, collect_flag) == 1 && needed == 70) {
        player::interact_object::store(rdram, state, obj);
        player::used_object::store(rdram, state, obj);
        set_action(rdram, ctx, state, 0x1331, action_argument(rdram, ctx, state, obj));
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// A touch that only marks itself.
GVDA_FUNC(func_8024F134) {
    touch_unless_untouchable(rdram, gpr(ctx, reg::a2));
    set_gpr(ctx, reg::v0, 0);
}

// A touch that may hurt: the damage handler first, else the touch mark.
GVDA_FUNC(func_8024F55C) {
    const uint32_t obj = gpr(ctx, reg::a2);
    // The object arrives in a2, but the damage handler expects it in a1; a0 is passed through as
    // received.
    set_gpr(ctx, reg::a1, obj);
    GVDA_CALL(func_8024D998);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    // Also reached when the damage handler refused the contact, so a blocked touch can still set
    // the flag, unless the object has the no-touch bit.
    touch_unless_untouchable(rdram, obj);
    set_gpr(ctx, reg::v0, 0);
}
