// Object behaviour steps, fourth group.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t counter_f8 = 0xF8;
constexpr uint32_t blink_counter = 0x17C;

// Game data and scripts.
constexpr uint32_t stretch_divisor = 0x80337A90; // double
constexpr uint32_t shrink_limits = 0x80337AE0;   // five doubles, 8 bytes apart
constexpr uint32_t state_table = 0x80330420;
constexpr uint32_t spinner_table = 0x8033042C;
constexpr uint32_t trail_script = 0x13002AF0;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

// k runs from 0 to 4: the x scale below which the spin grows, the x scale at which x and z stop
// shrinking, then the steps taken off x, z and y per call.
double limit(uint8_t* rdram, uint32_t k) { return ldc1(rdram, shrink_limits + 8 * k); }

void call_scale(uint8_t* rdram, velkor_context* ctx, float scale) {
    set_f32(ctx, 12, scale);
    GVDA_CALL(func_8029F430);
}

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t request) {
    set_gpr(ctx, reg::a0, request);
    GVDA_CALL(func_802CA1E0);
}

uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

} // namespace

// Follows the linked object 75 units lower and stretches with its height above home.
GVDA_FUNC(func_802B2494) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, object::parent::load(rdram, current(rdram)));
    GVDA_CALL(func_8029F0E0);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, object::parent::load(rdram, current(rdram)));
    GVDA_CALL(func_8029F0C8);
    const uint32_t o = current(rdram);
    // The 75 units come off on each call, so this depends on the two calls above setting the
    // position afresh; otherwise the object would sink further each time.
    const float y = object::pos_y::load(rdram, o) - 75.0f;
    object::pos_y::store(rdram, o, y);
    const float d = y - object::home_y::load(rdram, o);
    // At home height the stretch is 1. Above it each 10 units add 1, so d = 20 gives 3; below it
    // the distance is divided by the stored divisor and taken from 1.
    const float s = d >= 0.0f ? static_cast<float>(static_cast<double>(d) / 10.0 + 1.0)
                              : static_cast<float>(1.0 - static_cast<double>(-d) / ldc1(rdram, stretch_divisor));
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, f32_to_bits(1.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(s));
    set_gpr(ctx, reg::a3, f32_to_bits(1.0f));
    GVDA_CALL(func_8029F3D0);
}

GVDA_FUNC(func_802B3108) {
    set_gpr(ctx, reg::a0, state_table);
    GVDA_CALL(func_802A3E30);
}

// Spins down to 1024; thrown up in state 0 until it hits a wall, then waits for its event.
GVDA_FUNC(func_802B3600) {
    call_scale(rdram, ctx, 0.5f);
    uint32_t o = current(rdram);
    // The test comes before the subtraction, so the last step can pass the limit: 1500 goes to
    // 1244, then to 988, and stays there.
    if (object::angular_speed_y::load(rdram, o) > 1024) {
        object::angular_speed_y::store(rdram, o, object::angular_speed_y::load(rdram, o) - 256);
    }
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + object::angular_speed_y::load(rdram, o));
    object::rotation_z::store(rdram, o, -16384);
    object::vertical_offset::store(rdram, o, 165.0f);
    if (object::state::load(rdram, o) != 0) {
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, spinner_table);
        GVDA_CALL(func_802A34A4);
        // func_802CA028 just stores 0 in the object's active field, so the record can still be
        // written afterwards to clear the event.
        if ((object::interaction::load(rdram, current(rdram)) & 0x8000) != 0) {
            set_gpr(ctx, reg::a0, current(rdram));
            GVDA_CALL(func_802CA028);
            object::interaction::store(rdram, current(rdram), 0);
        }
    }
    o = current(rdram);
    if (object::state::load(rdram, o) != 0) {
        return;
    }
    // The upward speed is given once, while the timer is zero; the trail below is spawned on each
    // call in state 0.
    if (object::state_timer::load(rdram, o) == 0) {
        object::vel_y::store(rdram, o, 70.0f);
    }
    set_gpr(ctx, reg::a0, 3);
    set_gpr(ctx, reg::a1, 200);
    set_gpr(ctx, reg::a2, 80);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(-60));
    GVDA_CALL(func_802B2BC8);
    spawn(rdram, ctx, 0, trail_script);
    GVDA_CALL(func_802A2320);
    set_gpr(ctx, reg::a0, 78);
    GVDA_CALL(func_802A2348);
    o = current(rdram);
    // The wall bit is tested first, so a status of 0x3 moves on to state 1 without the sound.
    const uint32_t contact = object::move_status::load(rdram, o);
    if ((contact & 0x2) != 0) {
        object::state::store(rdram, o, 1);
    } else if ((contact & 0x1) != 0) {
        sound(rdram, ctx, 0x38378081);
    }
}

// A random scale from 2 up to 4.
GVDA_FUNC(func_802B37B8) {
    GVDA_CALL(func_80383CB4);
    const float r = get_f32(ctx, 0);
    call_scale(rdram, ctx, static_cast<float>(static_cast<double>(r * 2.0f) + 2.0));
}

// Stops the object and hands over to the routine of its parameter.
GVDA_FUNC(func_802B4BE8) {
    object::kind_halfword_2::store(rdram, current(rdram), 0);
    set_gpr(ctx, reg::a0, 12);
    GVDA_CALL(func_8029F4B4);
    const uint32_t o = current(rdram);
    object::angular_speed_y::store(rdram, o, 0);
    object::forward_speed::store(rdram, o, 0.0f);
    object::vel_y::store(rdram, o, 0.0f);
    // The speeds are zeroed before this hand-over, so a speed set by the chosen routine is kept.
    // Parameters other than 0 and 1 go to the default.
    switch (object::parameter::load(rdram, o)) {
    case 0:
        GVDA_CALL(func_802B45F4);
        break;
    case 1:
        GVDA_CALL(func_802B473C);
        break;
    default:
        GVDA_CALL(func_802B4A3C);
        break;
    }
}

GVDA_FUNC(func_802B5C00) {
    set_gpr(ctx, reg::a0, 63);
    set_gpr(ctx, reg::a1, 512);
    GVDA_CALL(func_802B5AEC);
    if (gpr(ctx, reg::v0) != 0) {
        object::state::store(rdram, current(rdram), 0);
    }
}

// Spawns the child that the anchored camera follows and gives it the object's spin.
GVDA_FUNC(func_802B65D0) {
    if (object::parameter::load(rdram, current(rdram)) == 2) {
        sw(rdram, global::anchored_object, spawn(rdram, ctx, 122, 0x13001714));
    } else {
        sw(rdram, global::anchored_object, spawn(rdram, ctx, 204, 0x130016E4));
        sound(rdram, ctx, 0x80610081);
    }
    object::angular_speed_y::store(rdram, lw(rdram, global::anchored_object),
                                   object::angular_speed_y::load(rdram, current(rdram)));
}

// Counts contacts; a wall contact stops it and advances the sub-state.
GVDA_FUNC(func_802B6730) {
    object::kind_halfword_2::store(rdram, current(rdram), 1);
    // The address of the counter is passed, not its value, so the callee can change it in place.
    set_gpr(ctx, reg::a0, current(rdram) + counter_f8);
    GVDA_CALL(func_802B41FC);
    if ((object::move_status::load(rdram, current(rdram)) & 0x1) != 0) {
        sound(rdram, ctx, 0x50030081);
    }
    const uint32_t o = current(rdram);
    // Unlike in func_802B3600, both contact bits are handled in one call: a status of 0x3 requests
    // the sound and also stops the object.
    if ((object::move_status::load(rdram, o) & 0x2) != 0) {
        object::forward_speed::store(rdram, o, 0.0f);
        object::sub_state::store(rdram, o, object::sub_state::load(rdram, o) + 1);
    }
}

// Shrinks x and z, then y; v0 = 1 once the y scale is below 0.5.
GVDA_FUNC(func_802B6878) {
    const uint32_t o = current(rdram);
    uint32_t result = 0;
    // Adds 128 to the spin on each call while x is under the first limit; the heading update
    // further down already uses the new value.
    if (static_cast<double>(object::scale_x::load(rdram, o)) < limit(rdram, 0)) {
        object::angular_speed_y::store(rdram, o, object::angular_speed_y::load(rdram, o) + 128);
    }
    // Only x is compared and z shrinks along with it, so the change to shrinking y follows x
    // alone. In that second phase the vertical speed and zero gravity are written anew on each
    // call, which keeps the rise at 20.
    if (limit(rdram, 1) < static_cast<double>(object::scale_x::load(rdram, o))) {
        object::scale_x::store(rdram, o, static_cast<float>(static_cast<double>(object::scale_x::load(rdram, o)) - limit(rdram, 2)));
        object::scale_z::store(rdram, o, static_cast<float>(static_cast<double>(object::scale_z::load(rdram, o)) - limit(rdram, 3)));
    } else {
        object::scale_y::store(rdram, o, static_cast<float>(static_cast<double>(object::scale_y::load(rdram, o)) - limit(rdram, 4)));
        object::vel_y::store(rdram, o, 20.0f);
        object::gravity::store(rdram, o, 0.0f);
    }
    // Tested after the shrink, so the call that takes y below 0.5 is the one that returns 1;
    // exactly 0.5 still gives 0.
    if (static_cast<double>(object::scale_y::load(rdram, o)) < 0.5) {
        result = 1;
    }
    object::heading::store(rdram, o, object::heading::load(rdram, o) + object::angular_speed_y::load(rdram, o));
    // The counter drops by 2 per call and comes to rest at 1 or 2: 5 goes to 3 and then 1, 6 goes
    // to 4 and then 2.
    if (lw_s(rdram, o + blink_counter) > 2) {
        sw(rdram, o + blink_counter, lw(rdram, o + blink_counter) - 2);
    }
    set_gpr(ctx, reg::v0, result);
}
