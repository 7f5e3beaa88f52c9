// Action routines of the standing action group and their movement routines.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Total turn gathered by func_802633B4. It shows on the object while the turn lasts and enters the
// facing yaw only when the turn ends.
constexpr uint32_t turn_accumulator = 0x3A; // s16 of the character state
constexpr uint32_t fall_height = 0xC0;      // f32 of the character state

constexpr uint32_t action_shocked = 0x20226;
constexpr uint32_t action_drop = 0x0100088C;
constexpr uint32_t action_release_floor = 0x0C400201;

// Wall query record.
namespace wall_query {
// The caller fills in the first five fields. x and z are read again after the query, together with
// the count and the list of surface addresses.
constexpr uint32_t x = 0x00, y = 0x04, z = 0x08, first = 0x0C, second = 0x10;
constexpr uint32_t count = 0x16; // s16
constexpr uint32_t surfaces = 0x18;
} // namespace wall_query

uint32_t enter(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t action, uint32_t argument = 0) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, argument);
    GVDA_CALL(func_80252CF4);
    return gpr(ctx, reg::v0);
}

// The same after releasing held and used objects.
uint32_t enter_releasing(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t action) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_80253178);
    return gpr(ctx, reg::v0);
}

// Takes the slot by reference, so the function pointer is read from the table at the time of the
// call. The returned v0 has meaning only for callees that give a result; the other callers ignore
// it.
uint32_t call_with_state(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, uint32_t r) {
    set_gpr(ctx, reg::a0, r);
    slot(rdram, ctx);
    return gpr(ctx, reg::v0);
}
// Uses rdram and ctx from the surrounding function, so it works only where both names are in
// scope.
#define STATE_CALL(name, r) call_with_state(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name], r)

void start_animation(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t id) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, id);
    GVDA_CALL(func_802509B8);
}

// The speed follows an integer argument, so by the calling convention it travels as raw bits in a1
// and not in a float register.
void set_speed(uint8_t* rdram, velkor_context* ctx, uint32_t r, float speed) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, f32_to_bits(speed));
    GVDA_CALL(func_80251708);
}

} // namespace

// Action routine: standing while looking around.
GVDA_FUNC(func_80261AD0) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, r);
    uint32_t result = 0;
    // The chain gives the flags a fixed priority, and only one exit is taken per frame. With input
    // 0x0404 the shock wins over the drop.
    if (input & 0x0400) {
        result = enter_releasing(rdram, ctx, r, action_shocked);
    } else if (input & 0x0004) {
        result = enter_releasing(rdram, ctx, r, action_drop);
    } else if (input & 0x0008) {
        result = enter_releasing(rdram, ctx, r, 0x50);
    } else if (input & 0x0001) {
        // This exit and the next use the plain entry, without the release step of the three above.
        result = enter(rdram, ctx, r, 0x447);
    } else if (input & 0x2000) {
        result = enter(rdram, ctx, r, 0x80000589);
    } else {
        STATE_CALL(func_80255A34, r);
        start_animation(rdram, ctx, r, 125);
    }
    set_gpr(ctx, reg::v0, result);
}

// Action routine: standing up.
GVDA_FUNC(func_80261BF8) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, r);
    uint32_t result = 0;
    if (input & 0x0400) {
        result = enter(rdram, ctx, r, action_shocked);
    } else if (input & 0x000F) {
        // The four low flags are resolved together by func_80253218, and its result becomes this
        // routine's. The shock flag is tested earlier, so input 0x0401 never gets here.
        result = STATE_CALL(func_80253218, r);
    } else if (input & 0x0010) {
        result = enter(rdram, ctx, r, 0x0C000227);
    } else if (input & 0x2000) {
        result = enter(rdram, ctx, r, 0x800380);
    } else {
        start_animation(rdram, ctx, r, 126);
        STATE_CALL(func_80255A34, r);
    }
    set_gpr(ctx, reg::v0, result);
}

// Action routine: a fall ends while standing; v0 = 1 when the fall check changed the action.
GVDA_FUNC(func_80261CEC) {
    const uint32_t r = gpr(ctx, reg::a0);
    const float height = lwc1(rdram, r + fall_height);
    // Under 30 units the fall counts as over, and the fall check is not run at all.
    if (height < 30.0f) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, action_release_floor));
        return;
    }
    // A nonzero result means that another action is already in place, so the routine must leave
    // before it starts its own animation over it.
    if (STATE_CALL(func_802608B0, r) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    // The height is read again because the check above may have changed it. Heights from 30 up to
    // and including 70 play 119; 71 plays 118.
    start_animation(rdram, ctx, r, lwc1(rdram, r + fall_height) > 70.0f ? 118 : 119);
    STATE_CALL(func_80255A34, r);
    set_gpr(ctx, reg::v0, 0);
}

// Plays animation a1 on a0 and enters a2 on its last frame.
GVDA_FUNC(func_8026217C) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Saved before the first call, which may overwrite a1 and a2.
    const uint32_t animation = gpr(ctx, reg::a1), action = gpr(ctx, reg::a2);
    STATE_CALL(func_80255A34, r);
    start_animation(rdram, ctx, r, animation);
    // The end test follows the animation start, so it looks at the animation chosen here. The
    // routine sets no result of its own in v0.
    if (STATE_CALL(func_80250940, r) != 0) {
        enter(rdram, ctx, r, action);
    }
}

// Action routine: the first landing step.
GVDA_FUNC(func_80262650) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, r);
    uint32_t result = 0;
    if (input & 0x0400) {
        result = enter(rdram, ctx, r, action_shocked);
    } else if (input & 0x0004) {
        result = enter(rdram, ctx, r, action_drop);
    } else if (input & 0x0002) {
        // This exit goes through func_802530A0 in place of the usual entry. Since the drop flag is
        // tested first, input 0x0006 drops.
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, 0x01000883);
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(func_802530A0);
        result = gpr(ctx, reg::v0);
    } else if (input & 0x0008) {
        result = enter(rdram, ctx, r, 0x50);
    } else {
        STATE_CALL(func_80255A34, r);
        start_animation(rdram, ctx, r, 150);
        // The result stays 0 while the animation runs and takes the entry's value on the frame the
        // end test passes.
        if (STATE_CALL(func_8025097C, r) != 0) {
            result = enter(rdram, ctx, r, action_release_floor);
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// Action routine: the second landing step.
GVDA_FUNC(func_80262890) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, r);
    uint32_t result = 0;
    // Unlike func_80262650, this step does not test flag 0x0002, so that flag alone lets the
    // animation go on.
    if (input & 0x0400) {
        result = enter(rdram, ctx, r, action_shocked);
    } else if (input & 0x0004) {
        result = enter(rdram, ctx, r, action_drop);
    } else if (input & 0x0008) {
        result = enter(rdram, ctx, r, 0x50);
    } else {
        STATE_CALL(func_80255A34, r);
        start_animation(rdram, ctx, r, 154);
        if (STATE_CALL(func_8025097C, r) != 0) {
            result = enter(rdram, ctx, r, 0x0C008220);
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// Action routine: standing after a hit.
GVDA_FUNC(func_802630F8) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, r);
    uint32_t result = 0;
    // The interaction bit sits on the character's own object and is tested before any input, so it
    // overrides even the shock.
    if (object::interaction::load(rdram, player::object::load(rdram, r)) & 0x08u) {
        result = enter_releasing(rdram, ctx, r, action_release_floor);
    } else if (input & 0x0400) {
        result = enter_releasing(rdram, ctx, r, action_shocked);
    } else if (input & 0x000F) {
        result = STATE_CALL(func_80253300, r);
    } else if (input & 0x2000) {
        result = enter(rdram, ctx, r, 0x80000588);
    } else {
        // func_80262BC4 receives both the animation and the follow-up action. The result stays 0
        // on this path, whatever the call leaves in v0.
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, 64);
        set_gpr(ctx, reg::a2, 0x08000207);
        GVDA_CALL(func_80262BC4);
    }
    set_gpr(ctx, reg::v0, result);
}

// Action routine: turning on the spot with a decaying turn speed.
GVDA_FUNC(func_802633B4) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Written ahead of the tests, so the value is set before any of the exits enters another
    // action.
    player::action_state::store(rdram, r, 1);
    const uint16_t input = player::input::load(rdram, r);
    uint32_t result = 0;
    if (input & 0x0400) {
        result = enter(rdram, ctx, r, action_shocked);
    } else if (input & 0x0004) {
        result = enter(rdram, ctx, r, action_drop);
    } else {
        STATE_CALL(func_80255A34, r);
        start_animation(rdram, ctx, r, 147);
        // The rate drops by 1024 before it is added, and the clamp at 0 keeps the turn from
        // reversing. A rate of 2560 adds 1536, then 512, then 0, which makes 2048 in total.
        if (player::heading_rate::load(rdram, r) > 0) {
            int16_t rate = static_cast<int16_t>(player::heading_rate::load(rdram, r) - 1024);
            if (rate < 0) {
                rate = 0;
            }
            player::heading_rate::store(rdram, r, rate);
            sh(rdram, r + turn_accumulator,
               static_cast<uint16_t>(lh(rdram, r + turn_accumulator) + player::heading_rate::load(rdram, r)));
        }
        // The gathered turn goes onto the drawn object only; the facing yaw keeps its old value
        // until the turn is finished.
        const uint32_t o = player::object::load(rdram, r);
        object::node_angle_y::store(rdram, o, static_cast<int16_t>(object::node_angle_y::load(rdram, o) + lh(rdram, r + turn_accumulator)));
        // Both conditions must hold: the animation has ended and the rate has run down to 0. The
        // total is then added to the facing yaw before the entry, so the next action starts in the
        // direction shown.
        if (STATE_CALL(func_80250940, r) != 0 && player::heading_rate::load(rdram, r) == 0) {
            player::facing_yaw::store(rdram, r, static_cast<int16_t>(player::facing_yaw::load(rdram, r) + lh(rdram, r + turn_accumulator)));
            result = enter(rdram, ctx, r, action_release_floor);
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// Action routine: a landing that keeps the first frame counted.
GVDA_FUNC(func_8026350C) {
    const uint32_t r = gpr(ctx, reg::a0);
    player::action_state::store(rdram, r, 1);
    const uint16_t input = player::input::load(rdram, r);
    uint32_t result = 0;
    if (input & 0x0400) {
        result = enter_releasing(rdram, ctx, r, action_shocked);
    } else if (input & 0x0004) {
        result = enter(rdram, ctx, r, action_drop);
    } else if (input & 0x0008) {
        result = enter(rdram, ctx, r, 0x840452);
    } else {
        // As in func_802630F8, the callee handles the animation and the follow-up action, and the
        // result stays 0.
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, 58);
        set_gpr(ctx, reg::a2, 0x0C00023E);
        GVDA_CALL(func_80262BC4);
    }
    set_gpr(ctx, reg::v0, result);
}

// Faces a0 its intended way at the speed a1 and enters a2 with the argument a3.
GVDA_FUNC(func_8026409C) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t speed = gpr(ctx, reg::a1), action = gpr(ctx, reg::a2), argument = gpr(ctx, reg::a3);
    // The yaw is stored before the speed is set, so func_80251708 already works with the new
    // direction.
    player::facing_yaw::store(rdram, r, player::intended_yaw::load(rdram, r));
    set_speed(rdram, ctx, r, bits_to_f32(speed));
    set_gpr(ctx, reg::v0, enter(rdram, ctx, r, action, argument));
}

// Grabs a ledge in front of a slow a0 that stands high above the floor.
GVDA_FUNC(func_802640FC) {
    const uint32_t r = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x70);
    const uint32_t query = frame.slot(0x20);
    const uint32_t floor_slot = frame.slot(0x68);
    // Written as a negated comparison, so a speed that is not a number also leaves here, as does
    // exactly 10.0.
    if (!(player::forward_speed::load(rdram, r) < 10.0f)) {
        return;
    }
    // The query works on a copy of the position, so the character stays where it is if one of the
    // later tests fails.
    swc1(rdram, query + wall_query::x, player::pos_x::load(rdram, r));
    swc1(rdram, query + wall_query::y, player::pos_y::load(rdram, r));
    swc1(rdram, query + wall_query::z, player::pos_z::load(rdram, r));
    swc1(rdram, query + wall_query::first, -10.0f);
    swc1(rdram, query + wall_query::second, 10.0f);
    set_gpr(ctx, reg::a0, query);
    GVDA_CALL(func_80380E8C);
    if (gpr(ctx, reg::v0) == 0) {
        return;
    }
    set_f32(ctx, 12, player::pos_x::load(rdram, r));
    set_f32(ctx, 14, player::pos_y::load(rdram, r));
    set_gpr(ctx, reg::a2, f32_to_bits(player::pos_z::load(rdram, r)));
    set_gpr(ctx, reg::a3, floor_slot);
    GVDA_CALL(func_80381900);
    const float floor = get_f32(ctx, 0);
    // A zero in the slot means that no floor was found. Otherwise the drop must exceed 160: at y
    // 500 a floor at 340 is refused and one at 339 is accepted.
    if (lw(rdram, floor_slot) == 0 || player::pos_y::load(rdram, r) - floor <= 160.0f) {
        return;
    }
    // Takes the last surface in the list: with a count of 3 it reads index 2, which is 8 bytes
    // into the array.
    const int16_t count = lh(rdram, query + wall_query::count);
    const uint32_t wall = lw(rdram, query + wall_query::surfaces + 4 * static_cast<uint32_t>(count - 1));
    set_f32(ctx, 12, surface::normal_z::load(rdram, wall));
    set_f32(ctx, 14, surface::normal_x::load(rdram, wall));
    GVDA_CALL(func_8037A9A8);
    const int16_t a = static_cast<int16_t>(gpr(ctx, reg::v0));
    // The 16-bit cast wraps the difference, so angles on either side of the half turn compare
    // correctly: 0x7000 against 0x9000 gives -0x2000. Only a facing within a quarter turn of the
    // wall normal's angle passes.
    const int16_t d = static_cast<int16_t>(a - player::facing_yaw::load(rdram, r));
    if (d < -0x3FFF || d > 0x3FFF) {
        return;
    }
    // Starts from the point in the query record, not from the old position, and moves 20 units
    // against the normal. With a normal x of 1 and a query x of 100, the character lands at 80.
    player::pos_x::store(rdram, r, lwc1(rdram, query + wall_query::x) - surface::normal_x::load(rdram, wall) * 20.0f);
    player::pos_z::store(rdram, r, lwc1(rdram, query + wall_query::z) - surface::normal_z::load(rdram, wall) * 20.0f);
    player::facing_pitch::store(rdram, r, 0);
    // Half a turn from the normal's angle, so the character ends up facing the wall.
    player::facing_yaw::store(rdram, r, static_cast<int16_t>(a - 0x8000));
    enter(rdram, ctx, r, 0x54E);
    start_animation(rdram, ctx, r, 28);
}

// Leaves fast (a1, after a slow-down step) or slow (a2, at rest).
GVDA_FUNC(func_802642B4) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t fast = gpr(ctx, reg::a1), slow = gpr(ctx, reg::a2);
    // A speed of exactly 16 still takes the slow exit. The fast exit calls func_802552FC before it
    // changes the action and also releases objects; the slow one does not.
    if (player::forward_speed::load(rdram, r) > 16.0f) {
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, 1);
        GVDA_CALL(func_802552FC);
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, r, fast));
        return;
    }
    set_speed(rdram, ctx, r, 0.0f);
    set_gpr(ctx, reg::v0, enter(rdram, ctx, r, slow));
}

// Slows a0 down by 1.0; v0 = 1 once it rests.
GVDA_FUNC(func_802651B0) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Moves the speed toward 0.0 in steps of 1.0 from either side. From 2.5 it goes to 1.5, 0.5
    // and 0.0, so the third call reports rest.
    set_f32(ctx, 12, player::forward_speed::load(rdram, r));
    set_f32(ctx, 14, 0.0f);
    set_gpr(ctx, reg::a2, f32_to_bits(1.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(1.0f));
    GVDA_CALL(func_8037A8B4);
    const float speed = get_f32(ctx, 0);
    player::forward_speed::store(rdram, r, speed);
    // Kept in a local, because the three calls below may overwrite v0 before the result is
    // returned.
    const uint32_t rest = speed == 0.0f ? 1 : 0;
    set_speed(rdram, ctx, r, player::forward_speed::load(rdram, r));
    STATE_CALL(func_8025570C, r);
    STATE_CALL(func_8025580C, r);
    set_gpr(ctx, reg::v0, rest);
}
