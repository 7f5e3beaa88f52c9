// Player action entry adjustments and movement routines.
#include "gvda/game.h"
#include "gvda/records.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;

namespace {

// Adjusts the player's speeds, flags and chosen action as a new action begins, and answers small
// questions about animation, floor and sound. The four entry adjusters take the state in a0 and
// the requested action in a1, and return in v0 the action to use, which may differ from the
// request. They work on the player record in rdram and pass arguments and results through the
// guest registers in ctx. The floor class from func_8025177C feeds both the steepness test and the
// ground adjuster, and func_802523C8 supplies many of the airborne adjuster's vertical speeds.
constexpr uint32_t sound_counter = global::variation_counter;
// The steep_limit constants are guest addresses, not the limits themselves; func_80251E24 reads
// the chosen one from rdram when it makes its test.
constexpr uint32_t steep_limit_19 = global::limit_float;
constexpr uint32_t steep_limit_20 = 0x803365C8;
constexpr uint32_t steep_limit_other = 0x803365CC;
constexpr uint32_t steep_limit_21 = 0x803365D0;
constexpr uint32_t speed_factor_03000881 = 0x80336658;
constexpr uint32_t speed_factor_01000882 = 0x8033665C;
constexpr uint32_t speed_factor_03000880 = 0x80336660;

// Set by func_80252460 on entry to the airborne group; func_80256584 answers 0 while this bit is
// clear.
constexpr uint32_t flag_group_80_entered = 0x100;
constexpr uint32_t flag_jump_sound_played = 0x20000;
constexpr uint32_t flag_alternative_sound = 0x4;

using object_scratch = Field<uint32_t, 0x110>;
using object_scratch_f32 = Field<float, 0x110>;
using animation_frame_count = Field<int16_t, 0x08>;
using area_terrain = Field<uint16_t, 0x02>;

// Asks the animation for this frame's displacement turned by `angle` into the three s16
// at `triple`; gives the flag bits.
uint32_t animation_displacement(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t angle, uint32_t triple) {
    // The argument registers are overwritten here, so a caller must first copy out whatever it
    // still needs from a0 to a2. The triple has to be a guest address, because the callee writes
    // it through rdram.
    set_gpr(ctx, reg::a0, player::object::load(rdram, state));
    set_gpr(ctx, reg::a1, angle);
    set_gpr(ctx, reg::a2, triple);
    GVDA_CALL(func_80250E54);
    return gpr(ctx, reg::v0);
}

// func_802523C8: the vertical speed from a base and a share of the forward speed.
void vertical_speed(uint8_t* rdram, velkor_context* ctx, uint32_t state, float base, float factor) {
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, f32_to_bits(base));
    set_gpr(ctx, reg::a2, f32_to_bits(factor));
    GVDA_CALL(func_802523C8);
}

void set_forward_speed(uint8_t* rdram, velkor_context* ctx, uint32_t state, float speed) {
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, f32_to_bits(speed));
    GVDA_CALL(func_80251708);
}

// Writes -1 over the object's animation id and touches neither the frame nor the animation
// pointer.
void restart_animation(uint8_t* rdram, uint32_t state) {
    object::animation_id::store(rdram, player::object::load(rdram, state), -1);
}

// The factor is a guest address read at the moment of the call, so callers pass one of the
// speed_factor constants and not a number.
void scale_forward_speed(uint8_t* rdram, uint32_t state, uint32_t factor_address) {
    player::forward_speed::store(rdram, state, player::forward_speed::load(rdram, state) * lwc1(rdram, factor_address));
}

// Only raises: with at_least 24 a speed of 10 becomes 24 and a speed of 30 stays. A negative speed
// is lifted to the minimum as well.
void raise_forward_speed(uint8_t* rdram, uint32_t state, float at_least) {
    if (player::forward_speed::load(rdram, state) < at_least) {
        player::forward_speed::store(rdram, state, at_least);
    }
}

// Turns the v0 of func_80251B54, asked with a1 = 0, into a bool. When true, func_80251E24 reports
// 0 and func_802529E4 picks the 0x0084 forms for actions 0x50 and 0x51.
bool must_change_action(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_80251B54);
    return gpr(ctx, reg::v0) != 0;
}

uint32_t floor_class(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    set_gpr(ctx, reg::a0, state);
    GVDA_CALL(func_8025177C);
    return gpr(ctx, reg::v0);
}

} // namespace

// 1 when the player's animation is at its last frame.
GVDA_FUNC(func_80250940) {
    const uint32_t obj = player::object::load(rdram, gpr(ctx, reg::a0));
    const int32_t frame = object::animation_frame::load(rdram, obj);
    const int32_t count = animation_frame_count::load(rdram, object::animation::load(rdram, obj));
    // Frames count from 0, so with a count of 30 the answer is 1 at frame 29. The test is an
    // equality: a frame beyond the last one gives 0.
    set_gpr(ctx, reg::v0, frame + 1 == count ? 1 : 0);
}

// Moves the player by the animation's displacement of this frame.
GVDA_FUNC(func_80251020) {
    StackFrame frame(ctx, 0x28);
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t triple = frame.slot(0x18);
    const uint32_t flags =
        animation_displacement(rdram, ctx, state, static_cast<uint32_t>(player::facing_yaw::load(rdram, state)), triple);
    // Bit 0x40 is in both masks, so it moves the player on three axes, while 0x08 alone moves x
    // and z and 0x10 alone moves y.
    if ((flags & 0x48) != 0) {
        player::pos_x::store(rdram, state, player::pos_x::load(rdram, state) + static_cast<float>(lh(rdram, triple)));
        player::pos_z::store(rdram, state,
                             player::pos_z::load(rdram, state) + static_cast<float>(lh(rdram, triple + 4)));
    }
    if ((flags & 0x50) != 0) {
        player::pos_y::store(rdram, state,
                             player::pos_y::load(rdram, state) + static_cast<float>(lh(rdram, triple + 2)));
    }
}

// The vertical part of the animation's displacement.
GVDA_FUNC(func_802510DC) {
    StackFrame frame(ctx, 0x28);
    const uint32_t triple = frame.slot(0x18);
    // Unlike func_80251020 this ignores the flag bits and leaves the position as it is. The caller
    // gets the middle s16 sign-extended, so -3 comes back as 0xFFFFFFFD.
    animation_displacement(rdram, ctx, gpr(ctx, reg::a0), 0, triple);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, triple + 2))));
}

// Queues the jump sound once per action.
GVDA_FUNC(func_8025118C) {
    const uint32_t state = gpr(ctx, reg::a0);
    if ((player::state_flags::load(rdram, state) & flag_jump_sound_played) != 0) {
        return;
    }
    const uint32_t counter = lw(rdram, sound_counter);
    // The remainder is added from bit 16 up and so selects one of five or one of three
    // neighbouring ids. Counter 7 gives 0x242D8081 for action 0x01000882 (7 % 5 = 2) and
    // 0x24018081 for the others (7 % 3 = 1).
    const uint32_t sound = player::action::load(rdram, state) == 0x01000882 ? ((counter % 5) << 16) + 0x242B8081
                                                                            : ((counter % 3) << 16) + 0x24008081;
    set_gpr(ctx, reg::a0, sound);
    set_gpr(ctx, reg::a1, player::object::load(rdram, state) + 0x54);
    GVDA_CALL(func_8031EB00);
    // The flags are read again after the call, so a change the callee makes to them is kept. The
    // bit then blocks further sounds here until other code clears it.
    player::state_flags::store(rdram, state, player::state_flags::load(rdram, state) | flag_jump_sound_played);
}

// Plays a player sound, or the alternative one while flag 0x4 is set.
GVDA_FUNC(func_80251510) {
    const uint32_t state = gpr(ctx, reg::a0);
    uint32_t sound = gpr(ctx, reg::a1);
    if ((player::state_flags::load(rdram, state) & flag_alternative_sound) != 0) {
        sound = 0x04299081;
    }
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, sound);
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(func_80251444);
}

// Terrain class of the floor: 0, 19, 20 or 21.
GVDA_FUNC(func_8025177C) {
    const uint32_t state = gpr(ctx, reg::a0);
    // The area gives the default and a listed floor kind overrides it: in an area whose low three
    // bits are 6, floor kind 20 gives 20, while an unlisted kind or a missing floor leaves 19.
    uint32_t terrain = (area_terrain::load(rdram, player::area::load(rdram, state)) & 7) == 6 ? 19 : 0;
    const uint32_t floor = player::floor::load(rdram, state);
    if (floor != 0) {
        switch (surface::kind::load(rdram, floor)) {
        case 19: case 46: case 54: case 115: case 116: case 117: case 120:
            terrain = 19;
            break;
        case 20: case 42: case 53: case 121:
            terrain = 20;
            break;
        case 21: case 55: case 122:
            terrain = 21;
            break;
        default:
            break;
        }
    }
    // Without a floor there is no normal to read.
    if (player::action::load(rdram, state) == 0x04008448 && floor != 0 && surface::normal_y::load(rdram, floor) > 0.5f &&
        terrain == 0) {
        // Reached only where neither area nor floor kind gave a class, so 19 and 20 are not
        // replaced. For a unit normal, a y above 0.5 means the floor leans less than 60 degrees.
        terrain = 21;
    }
    set_gpr(ctx, reg::v0, terrain);
}

// 1 when the floor is too steep for its terrain class.
GVDA_FUNC(func_80251E24) {
    const uint32_t state = gpr(ctx, reg::a0);
    // A nonzero answer ends the test before the floor or its class is looked at.
    if (must_change_action(rdram, ctx, state)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t limit_address = steep_limit_other;
    switch (floor_class(rdram, ctx, state)) {
    case 19: limit_address = steep_limit_19; break;
    case 20: limit_address = steep_limit_20; break;
    case 21: limit_address = steep_limit_21; break;
    default: break;
    }
    // The y of the normal shrinks as the floor gets steeper, so a value at or below the limit
    // counts as too steep. If the limit were 0.9, a normal y of 0.9 would give 1 and 0.95 would
    // give 0.
    const float normal_y = surface::normal_y::load(rdram, player::floor::load(rdram, state));
    set_gpr(ctx, reg::v0, lwc1(rdram, limit_address) >= normal_y ? 1 : 0);
}

// Vertical speed = factor x forward speed + base, halved while squashed or on a deep floor.
GVDA_FUNC(func_802523C8) {
    const uint32_t state = gpr(ctx, reg::a0);
    const float base = bits_to_f32(gpr(ctx, reg::a1));
    const float factor = bits_to_f32(gpr(ctx, reg::a2));
    // Base 42, factor 0.25 and forward speed 32 give 50, or 25 after the halving. The forward
    // speed is read at this point, so a caller that also changes it must mind the order.
    player::vel_y::store(rdram, state, factor * player::forward_speed::load(rdram, state) + base);
    // The gauge must be above 1.0 here, while func_80252460 swaps actions from 1.0 on. At exactly
    // 1.0, with no squash timer running, the action is swapped but the speed is not halved.
    if (player::squash_timer::load(rdram, state) != 0 || player::floor_gauge::load(rdram, state) > 1.0f) {
        player::vel_y::store(rdram, state, player::vel_y::load(rdram, state) * 0.5f);
    }
}

// Entry adjuster of the airborne group (0x80).
GVDA_FUNC(func_80252460) {
    const uint32_t state = gpr(ctx, reg::a0);
    uint32_t action = gpr(ctx, reg::a1);
    const uint32_t argument = gpr(ctx, reg::a2);
    // The swap comes before the switch, so a replaced action gets the set-up of 0x03000880 and v0
    // reports the new action to the caller.
    if (player::squash_timer::load(rdram, state) != 0 || player::floor_gauge::load(rdram, state) >= 1.0f) {
        if (action == 0x03000881 || action == 0x108008A4) {
            action = 0x03000880;
        }
    }
    switch (action) {
    case 0x01000882:
        vertical_speed(rdram, ctx, state, 69.0f, 0.0f);
        scale_forward_speed(rdram, state, speed_factor_01000882);
        break;
    case 0x01000883:
        restart_animation(rdram, state);
        player::forward_speed::store(rdram, state, -16.0f);
        vertical_speed(rdram, ctx, state, 62.0f, 0.0f);
        break;
    case 0x01000887:
        vertical_speed(rdram, ctx, state, 62.0f, 0.0f);
        player::forward_speed::store(rdram, state, 8.0f);
        player::facing_yaw::store(rdram, state, player::intended_yaw::load(rdram, state));
        break;
    case 0x01000889:
    case 0x010008A3:
        // A nonzero argument keeps the vertical speed the player already has.
        if (argument == 0) {
            vertical_speed(rdram, ctx, state, 42.0f, 0.0f);
        }
        break;
    case 0x010208B4:
        // Stored directly and not through func_802523C8, so neither the squash timer nor the floor
        // gauge halves this speed.
        player::vel_y::store(rdram, state, 31.5f);
        player::forward_speed::store(rdram, state, 8.0f);
        break;
    case 0x010208B7:
        player::vel_y::store(rdram, state, 84.0f);
        if (argument == 0) {
            player::forward_speed::store(rdram, state, 0.0f);
        }
        break;
    case 0x018008AA:
        player::vel_y::store(rdram, state, 12.0f);
        raise_forward_speed(rdram, state, 32.0f);
        break;
    case 0x018008AC:
        player::vel_y::store(rdram, state, 20.0f);
        break;
    case 0x0188088A:
        // The gain is 15 with a ceiling of 48: 20 becomes 35 and 40 becomes 48. A speed already
        // above 48 is brought down to it.
        set_forward_speed(rdram, ctx, state, std::min(player::forward_speed::load(rdram, state) + 15.0f, 48.0f));
        break;
    case 0x0281089A:
        vertical_speed(rdram, ctx, state, 42.0f, 0.25f);
        break;
    case 0x03000880:
    case 0x030008A0:
        restart_animation(rdram, state);
        vertical_speed(rdram, ctx, state, 42.0f, 0.25f);
        // Has to follow vertical_speed, which takes its quarter share from the forward speed
        // before scaling.
        scale_forward_speed(rdram, state, speed_factor_03000880);
        break;
    case 0x03000881:
        vertical_speed(rdram, ctx, state, 52.0f, 0.25f);
        scale_forward_speed(rdram, state, speed_factor_03000881);
        break;
    case 0x03000885:
        restart_animation(rdram, state);
        vertical_speed(rdram, ctx, state, 42.0f, 0.25f);
        // 0xE000 as an s16 is -0x2000, an eighth of a turn where 0x10000 is a full one.
        player::facing_pitch::store(rdram, state, static_cast<int16_t>(0xE000));
        break;
    case 0x03000886:
    case 0x0300088D:
        vertical_speed(rdram, ctx, state, 62.0f, 0.0f);
        raise_forward_speed(rdram, state, 24.0f);
        player::field_2a::store(rdram, state, 0);
        break;
    case 0x03000888: {
        restart_animation(rdram, state);
        vertical_speed(rdram, ctx, state, 30.0f, 0.0f);
        const uint32_t obj = player::object::load(rdram, state);
        // The scratch word records the speed before the boost. Speed 16 stores 1 and then becomes
        // 24; speed 40 stores 0, and its 60 is cut to 48.
        object_scratch::store(rdram, obj, player::forward_speed::load(rdram, state) <= 16.0f ? 1 : 0);
        player::forward_speed::store(rdram, state, player::forward_speed::load(rdram, state) * 1.5f);
        if (player::forward_speed::load(rdram, state) > 48.0f) {
            player::forward_speed::store(rdram, state, 48.0f);
        }
        break;
    }
    case 0x03000894:
        vertical_speed(rdram, ctx, state, 82.0f, 0.0f);
        break;
    default:
        break;
    }
    // Runs for unlisted actions too. func_80256B24 later refreshes this height while the vertical
    // speed is not negative, so during a fall it keeps the height from before the descent.
    player::reference_height::store(rdram, state, player::pos_y::load(rdram, state));
    player::state_flags::store(rdram, state, player::state_flags::load(rdram, state) | flag_group_80_entered);
    set_gpr(ctx, reg::v0, action);
}

// Entry adjuster of the ground group (0x40).
GVDA_FUNC(func_802529E4) {
    const uint32_t state = gpr(ctx, reg::a0);
    uint32_t action = gpr(ctx, reg::a1);
    const uint32_t terrain = floor_class(rdram, ctx, state);
    const float speed = player::forward_speed::load(rdram, state);
    // The stick's magnitude counts up to 8 only. Magnitude 20 gives a limit of 8, so action 0x442
    // lifts a speed of 2 to 4; magnitude 0 gives a limit of 0 and lifts nothing.
    const float limit = std::min(player::intended_magnitude::load(rdram, state), 8.0f);
    switch (action) {
    case 0x50:
        // 0x50 and 0x51 are placeholders that get replaced by a full action here, so the caller
        // must take the action from v0.
        action = must_change_action(rdram, ctx, state) ? 0x00840452 : 0x008C0453;
        break;
    case 0x51:
        action = must_change_action(rdram, ctx, state) ? 0x00840454 : 0x008C0455;
        break;
    case 0x442:
        if (speed >= 0.0f && speed < limit / 2.0f) {
            player::forward_speed::store(rdram, state, limit / 2.0f);
        }
        break;
    case 0x04000440:
        // Class 19 floors give no starting speed, and a negative speed is left alone so that
        // backward motion is not turned round.
        if (terrain != 19 && speed >= 0.0f && speed < limit) {
            player::forward_speed::store(rdram, state, limit);
        }
        // The same object word at +0x110 takes an integer 0 or 1 for action 0x03000888; here it
        // starts as a float.
        object_scratch_f32::store(rdram, player::object::load(rdram, state), 0.0f);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::v0, action);
}

// Entry adjuster of group 0xC0.
GVDA_FUNC(func_80252BD4) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t action = gpr(ctx, reg::a1);
    // The two listed actions start with an upward speed; the action itself is handed back
    // unchanged in either case.
    if (action == 0x44F8 || action == 0x44F9) {
        player::vel_y::store(rdram, state, 32.0f);
    }
    set_gpr(ctx, reg::v0, action);
}

// Entry adjuster of group 0x100.
GVDA_FUNC(func_80252C18) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t action = gpr(ctx, reg::a1);
    switch (action) {
    case 0x1904:
        // Forward speeds in this group go through func_80251708, while the vertical ones are
        // stored straight into the record.
        set_forward_speed(rdram, ctx, state, 0.0f);
        break;
    case 0x1923:
        player::vel_y::store(rdram, state, 52.0f);
        break;
    case 0x1924:
        set_forward_speed(rdram, ctx, state, 2.0f);
        break;
    case 0x192B:
    case 0x192C:
        player::vel_y::store(rdram, state, 64.0f);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::v0, action);
}

// Keeps a value in P+0xB2 and sets the action.
GVDA_FUNC(func_802531C4) {
    const uint32_t state = gpr(ctx, reg::a0);
    // Only the low byte of a3 is kept, so 0x1FF is stored as 0xFF. Registers a0 to a2 are left as
    // they came, which hands the caller's state, action and argument on to func_80252CF4.
    player::field_b2::store(rdram, state, static_cast<uint8_t>(gpr(ctx, reg::a3)));
    GVDA_CALL(func_80252CF4);
}
