// Player dispatcher and handlers of the states 0x0340-0x0372 and 0x054C-0x054F.
#include "gvda/game.h"
#include "gvda/records.h"
#include "16_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_calls;

namespace {

// Runs one frame of the player's current action. The dispatcher first lets a water check take the
// frame, then looks the action code up in a table and calls the matching routine. Handlers work on
// the player record in rdram, which they find through a0, and pass arguments to other routines in
// the registers of ctx. A handler that changes state returns straight after the transition call,
// so the v0 of that call travels back through the dispatcher.
constexpr uint32_t steep_limit = 0x80336944; // f32



// v0 is not touched after the call, so a handler that returns right after this passes the callee's
// result on.
void group_exit(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    call3(rdram, ctx, callee_slots[fn::func_8025F384], state);
}

// The character's position and facing copied to its object.
void place_object(uint8_t* rdram, uint32_t state) {
    // Moves only the three position words, as raw bits without float conversion. A routine that
    // also turns the object writes its angles itself, as func_8025ECFC does.
    const uint32_t body = player::object::load(rdram, state);
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, object::node_pos_x::at(body) + 4 * i, lw(rdram, player::pos_x::at(state) + 4 * i));
    }
}

struct Handler {
    uint32_t code;
    fn::Id id;
};
// The whole 32-bit action word is compared, so the high bits must match as well as the low state
// number. The codes are distinct, so the order of entries does not matter; 0x054C and 0x054D share
// one routine.
constexpr Handler handlers[] = {
    {0x00200349, fn::func_8025F0B4}, {0x0020054A, fn::func_8025F1E4}, {0x0800034B, fn::func_8025F6C0},
    {0x08100340, fn::func_8025E21C}, {0x08200348, fn::func_8025EF58}, {0x10020372, fn::func_80260154},
    {0x0000054C, fn::func_8025F970}, {0x0000054D, fn::func_8025F970}, {0x0000054E, fn::func_8025FA64},
    {0x0000054F, fn::func_8025FAE8}, {0x00100341, fn::func_8025E7A4}, {0x00100342, fn::func_8025E830},
    {0x00100343, fn::func_8025E5A8}, {0x00100344, fn::func_8025E930}, {0x00100345, fn::func_8025EA30},
    {0x00001371, fn::func_8025FC6C}, {0x00020370, fn::func_8025FB90},
};

} // namespace

// One accelerating step toward the point behind the touched surface; v0 = the step's.
GVDA_FUNC(func_8025ECFC) {
    // Kept in a local because a0 is reused for the arguments of the calls below.
    const uint32_t state = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    // Room for three floats, bytes 0x20 to 0x2B of the frame, which must stay open until the step
    // call has read them.
    const uint32_t target = frame.slot(0x20);
    // Speed grows by 1 per call up to 4: a stored 3.5 becomes 4.5 and is kept as 4.0.
    const float speed = player::forward_speed::load(rdram, state) + 1.0f;
    player::forward_speed::store(rdram, state, speed > 4.0f ? 4.0f : speed);
    const int16_t intended = player::intended_yaw::load(rdram, state);
    // The cast to 16 bits wraps the difference to the short way round: intended -0x7000 and facing
    // 0x7000 give 0x2000, not -0xE000.
    const uint32_t d = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(intended - player::facing_yaw::load(rdram, state))));
    set_gpr(ctx, reg::a0, d);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 2048);
    set_gpr(ctx, reg::a3, 2048);
    GVDA_CALL(func_8037A860);
    // v0 is the turn still left, so taking it from the intended yaw gives the new facing; a
    // remainder of 0 means the two now agree.
    const int16_t yaw = static_cast<int16_t>(intended - gpr_s(ctx, reg::v0));
    player::facing_yaw::store(rdram, state, yaw);
    player::slide_yaw::store(rdram, state, yaw);
    const float s = player::forward_speed::load(rdram, state);
    player::forward_vel_x::store(rdram, state, s * sine(rdram, static_cast<uint16_t>(yaw)));
    player::forward_vel_z::store(rdram, state, s * cosine(rdram, static_cast<uint16_t>(yaw)));
    player::vel_x::store(rdram, state, player::forward_vel_x::load(rdram, state));
    player::vel_y::store(rdram, state, 0.0f);
    player::vel_z::store(rdram, state, player::forward_vel_z::load(rdram, state));
    // Relies on a ceiling being set. Its normal points down, so w is negative and the subtraction
    // moves forward: with w = -1, yaw 0 and speed 4 the target is z + 4, and a sloped ceiling with
    // w = -0.5 gives z + 2.
    const float w = surface::normal_y::load(rdram, player::ceiling::load(rdram, state));
    swc1(rdram, target + 0, player::pos_x::load(rdram, state) - w * player::vel_x::load(rdram, state));
    swc1(rdram, target + 4, player::pos_y::load(rdram, state));
    swc1(rdram, target + 8, player::pos_z::load(rdram, state) - w * player::vel_z::load(rdram, state));
    const uint32_t result = call3(rdram, ctx, callee_slots[fn::func_8025EB50], state, target);
    // Done after the step so that the object takes the position the step left behind.
    place_object(rdram, state);
    const uint32_t body = player::object::load(rdram, state);
    object::node_angle_x::store(rdram, body, 0);
    object::node_angle_y::store(rdram, body, player::facing_yaw::load(rdram, state));
    object::node_angle_z::store(rdram, body, 0);
    set_gpr(ctx, reg::v0, result);
}

// Animation 195 and a step of 14 along the facing.
GVDA_FUNC(func_8025F4B4) {
    const uint32_t state = gpr(ctx, reg::a0);
    call3(rdram, ctx, callee_slots[fn::func_802509B8], state, 195);
    const uint16_t yaw = static_cast<uint16_t>(player::facing_yaw::load(rdram, state));
    // The step is added straight to the position, with no collision call here and y unchanged; the
    // object is synced afterwards to match.
    player::pos_x::store(rdram, state, player::pos_x::load(rdram, state) + 14.0f * sine(rdram, yaw));
    player::pos_z::store(rdram, state, player::pos_z::load(rdram, state) + 14.0f * cosine(rdram, yaw));
    place_object(rdram, state);
}

// State 0x0800034B: exits by the floor and input, else standing with animation 51.
GVDA_FUNC(func_8025F6C0) {
    const uint32_t state = gpr(ctx, reg::a0);
    const int32_t d = static_cast<int16_t>(player::intended_yaw::load(rdram, state) - player::facing_yaw::load(rdram, state));
    // True when the gap between ceiling and floor is at least 160, for example 500 over 340. Both
    // 0x054F and 0x054C depend on it.
    const bool near = player::ceiling_height::load(rdram, state) - player::floor_height::load(rdram, state) >= 160.0f;
    // Counts up and stops at 10. Starting from 0, the tenth call is the first on which the
    // directional input below can act.
    if (player::action_timer_s16::load(rdram, state) < 10) {
        player::action_timer_s16::store(rdram, state, static_cast<int16_t>(player::action_timer_s16::load(rdram, state) + 1));
    }
    const uint16_t input = player::input::load(rdram, state);
    // Tested first, so a steep floor or either of these two input bits wins over the other exits.
    if (lwc1(rdram, steep_limit) > surface::normal_y::load(rdram, player::floor::load(rdram, state)) || (input & 0x8004) != 0) {
        group_exit(rdram, ctx, state);
        return;
    }
    if ((input & 0x0002) != 0 && near) {
        enter_state(rdram, ctx, state, 0x0000054F);
        return;
    }
    if ((input & 0x0400) != 0) {
        if ((object::interaction::load(rdram, player::object::load(rdram, state)) & 0x02) != 0) {
            const uint8_t raise = (player::state_flags::load(rdram, state) & 0x10) != 0 ? 12 : 18;
            // The sum is stored as a byte, after adding 12 with flag 0x10 set and 18 without it.
            player::field_b2::store(rdram, state, static_cast<uint8_t>(player::field_b2::load(rdram, state) + raise));
        }
        group_exit(rdram, ctx, state);
        return;
    }
    if (player::action_timer_s16::load(rdram, state) == 10 && (input & 0x0001) != 0) {
        // More than a quarter turn away from the facing leaves the state; exactly 0x4000 either
        // way still counts as forward.
        if (d < -0x4000 || d > 0x4000) {
            group_exit(rdram, ctx, state);
            return;
        }
        if (near) {
            enter_state(rdram, ctx, state, 0x0000054C);
            return;
        }
    }
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, 0xFFFF8000);
    // The float travels as its bit pattern because it is passed in an integer register; the result
    // comes back in f0.
    set_gpr(ctx, reg::a2, f32_to_bits(30.0f));
    GVDA_CALL(func_80251F24);
    const float h = player::pos_y::load(rdram, state) - get_f32(ctx, 0);
    // With the player at 450 and a returned height of 400, h is 50 and the state changes, provided
    // the gap is large enough.
    if (near && h < 100.0f) {
        enter_state(rdram, ctx, state, 0x0000054F);
        return;
    }
    if (player::action_argument::load(rdram, state) == 0) {
        call3(rdram, ctx, callee_slots[fn::func_80251120], state, 0x2408C081, 0x20000);
    }
    call3(rdram, ctx, callee_slots[fn::func_802559B0], state);
    call3(rdram, ctx, callee_slots[fn::func_802509B8], state, 51);
    set_gpr(ctx, reg::v0, 0);
}

// Under water the character enters its under-water state.
GVDA_FUNC(func_80260568) {
    const uint32_t state = gpr(ctx, reg::a0);
    const int32_t water = static_cast<int16_t>(player::field_76::load(rdram, state));
    // The comparison is strict: with water at 500 the switch happens below 400, not at 400 itself.
    if (player::pos_y::load(rdram, state) < static_cast<float>(water - 100)) {
        call3(rdram, ctx, callee_slots[fn::func_80253488], state);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// Dispatcher of the group; a code outside its table gives 0.
GVDA_FUNC(func_802605D0) {
    const uint32_t state = gpr(ctx, reg::a0);
    // A nonzero result ends the frame before the gauge reset and the handler.
    if (call3(rdram, ctx, callee_slots[fn::func_80260568], state) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    player::floor_gauge::store(rdram, state, 0.0f);
    // Read after the water check, so the lookup uses the action as that check left it.
    const uint32_t code = player::action::load(rdram, state);
    for (const Handler& h : handlers) {
        if (h.code == code) {
            call3(rdram, ctx, callee_slots[h.id], state);
            // Stops after one handler; a state entered by it is not run in the same call.
            return;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}
