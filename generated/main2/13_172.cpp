// Home-point state machines (0x802EB288-0x802EBCE0).
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;
using gvda::main2::call5;

namespace {

using start_x = Field<float, 0xF8>;
using start_y = Field<float, 0xFC>;
using start_z = Field<float, 0x100>;
using signal = Field<int32_t, 0x104>;

// These helpers look up the current object on each use, so they can follow any call without a
// saved address going stale.
int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t v) { object::state::store(rdram, current(rdram), v); }
int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void set_speed(uint8_t* rdram, float v) { object::forward_speed::store(rdram, current(rdram), v); }

void set_flags_02(uint8_t* rdram, bool set, uint16_t bit) {
    const uint32_t o = current(rdram);
    const uint16_t flags = object::node_flags::load(rdram, o);
    // The other bits are kept: clearing 0x10 from 0x0013 leaves 0x0003. The cast is needed because
    // the operands are widened to int.
    object::node_flags::store(rdram, o, static_cast<uint16_t>(set ? flags | bit : flags & ~bit));
}

// Step 1 of both machines: the position kept, then the machine's set-up routine.
void start(uint8_t* rdram, velkor_context* ctx) {
    // Both machines come through here on every pass before their state is read, so +0xF8 to +0x100
    // hold the position from the start of the current pass.
    const uint32_t o = current(rdram);
    start_x::store(rdram, o, object::pos_x::load(rdram, o));
    start_y::store(rdram, o, object::pos_y::load(rdram, o));
    start_z::store(rdram, o, object::pos_z::load(rdram, o));
    GVDA_CALL(func_802EB1C0);
}

// States 0-3, shared by both machines; state 0 waits for the reference object within
// `radius` of the home point.
bool common_state(uint8_t* rdram, velkor_context* ctx, int32_t s, uint32_t radius) {
    switch (s) {
    case 0: {
        set_speed(rdram, 5.0f);
        const uint32_t o = current(rdram);
        // The centre is home x and z at the object's present height, so a change in its own height
        // does not move it away from home. The radius is a fifth argument, which a0 to a3 cannot
        // hold, hence call5.
        const uint32_t found = call5(rdram, ctx, GVDA_SLOT(func_802E53F4),
                                     {o, lw(rdram, object::home_x::at(o)), lw(rdram, object::pos_y::at(o)),
                                      lw(rdram, object::home_z::at(o))},
                                     radius);
        if (found == 1) {
            set_state(rdram, 1);
            call(rdram, ctx, GVDA_SLOT(func_8029F464), {1});
        }
        break;
    }
    case 1:
        GVDA_CALL(func_802EB288);
        break;
    case 2:
        GVDA_CALL(func_802EB3F0);
        break;
    case 3:
        GVDA_CALL(func_802EB510);
        break;
    default:
        // Returning here skips func_802EB744, which therefore runs for states 0 to 3 only. The
        // caller uses the false result to try its own states.
        return false;
    }
    GVDA_CALL(func_802EB744);
    return true;
}

} // namespace

// State 1: runs at a speed by the parameter; back to state 0 when the reference object
// leaves 1000 around the home point.
GVDA_FUNC(func_802EB288) {
    uint32_t o = current(rdram);
    const float x = object::home_x::load(rdram, o), y = object::pos_y::load(rdram, o), z = object::home_z::load(rdram, o);
    // The timer splits the run in two. From 0 to 9 the object moves at 3 and is passed with the
    // player to func_8029E714; from 10 on it runs at 20 or 30 without that call.
    if (timer(rdram) > 9) {
        const bool fast = object::parameter::load(rdram, o) != 0;
        set_speed(rdram, fast ? 30.0f : 20.0f);
        // The limit goes with the speed: if the timer steps by one, parameter 0 restarts the cycle
        // at 31 and any other parameter at 36.
        if (timer(rdram) > (fast ? 35 : 30)) {
            object::state_timer::store(rdram, current(rdram), 0);
        }
    } else {
        set_speed(rdram, 3.0f);
        call(rdram, ctx, GVDA_SLOT(func_8029E714), {current(rdram), player_object(rdram), 16, 4096});
    }
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, 1000);
    GVDA_CALL(func_802E5208);
    // Zero means the reference object is outside. The first machine enters state 1 at 800 but
    // leaves it at 1000, and that gap stops the state flipping at one edge; the second uses 1000
    // for both.
    if (gpr(ctx, reg::v0) == 0) {
        set_state(rdram, 0);
        call(rdram, ctx, GVDA_SLOT(func_8029F464), {0});
    }
}

// State 3: turns about for 15 frames, then takes the angle +0xD4 and state 0.
GVDA_FUNC(func_802EB510) {
    uint32_t o = current(rdram);
    // This happens only on a pass that sees the timer at 0. Adding 0x8000 is half of the
    // 65536-unit turn.
    if (timer(rdram) == 0) {
        object::flags::store(rdram, o, object::flags::load(rdram, o) & ~8u);
        object::heading::store(rdram, o, object::heading::load(rdram, o) + 0x8000);
    }
    set_speed(rdram, 5.0f);
    // This undoes the set-up from timer 0: the flag 8 cleared there is set again, and the heading
    // is taken from rotation_y before state 0 resumes.
    if (timer(rdram) == 15) {
        o = current(rdram);
        object::heading::store(rdram, o, object::rotation_y::load(rdram, o));
        object::flags::store(rdram, o, object::flags::load(rdram, o) | 8u);
        set_state(rdram, 0);
    }
}

// The step sound on the animation frames of the walking states.
GVDA_FUNC(func_802EB630) {
    const uint32_t o = current(rdram);
    const int16_t k = object::animation_frame::load(rdram, o);
    const int32_t s = object::state::load(rdram, o);
    // State 0 sounds on frames 0 and 12, states 1 and 3 on frames 0 and 5, and state 2 is silent.
    // The sound depends on whether the parameter is zero, the same split that sets the running
    // speed.
    if ((s == 0 && (k == 0 || k == 12)) || ((s == 1 || s == 3) && (k == 0 || k == 5))) {
        object_sound(rdram, ctx, object::parameter::load(rdram, o) != 0 ? 0x50366081u : 0x501B3081u);
    }
}

// The first machine: states 0-3, 100 and 101, then the near flag.
GVDA_FUNC(func_802EB9D0) {
    start(rdram, ctx);
    // The state is read after start(), so a state written by the set-up routine would already
    // count in this pass.
    const int32_t s = state(rdram);
    if (!common_state(rdram, ctx, s, 800)) {
        if (s == 100) {
            GVDA_CALL(func_802EB8B0);
        } else if (s == 101) {
            object::active::store(rdram, current(rdram), 0);
        }
    }
    // This runs on every pass, whichever state was handled, including the one that switches the
    // object off.
    call(rdram, ctx, GVDA_SLOT(func_802E5360), {current(rdram), 3000});
}

// Three companions, hidden, then the waiting state 4.
GVDA_FUNC(func_802EBC00) {
    const int32_t rows[3][4] = {{4454, 307, -5426, 0}, {3840, 307, -6041, 0}, {3226, 307, -5426, 0}};
    for (const auto& r : rows) {
        // The casts keep the bit pattern of negative entries, so -5426 is passed as 0xFFFFEACE and
        // reads back as the same signed number.
        call(rdram, ctx, GVDA_SLOT(func_802EBB74),
             {static_cast<uint32_t>(r[0]), static_cast<uint32_t>(r[1]), static_cast<uint32_t>(r[2]), static_cast<uint32_t>(r[3])});
    }
    // The 0x10 flag stays set through state 4 and is cleared again in state 5 of the second
    // machine, func_802EBCE0. The first machine has no case for state 4.
    set_flags_02(rdram, true, 0x10);
    GVDA_CALL(func_802A05B4);
    set_state(rdram, 4);
}

// The second machine: also waits for three signals (4) and falls until it lands (5).
GVDA_FUNC(func_802EBCE0) {
    start(rdram, ctx);
    const int32_t s = state(rdram);
    if (common_state(rdram, ctx, s, 1000)) {
        return;
    }
    switch (s) {
    case 4:
        // Leaving state 4 needs the signal at exactly 3 and the timer at 91 or more. func_803220F0
        // runs on each pass with the signal at 3, before the timer is read.
        if (signal::load(rdram, current(rdram)) == 3) {
            GVDA_CALL(func_803220F0);
            if (timer(rdram) >= 91) {
                set_state(rdram, 5);
            }
        }
        break;
    case 5: {
        GVDA_CALL(func_802E4E90);
        const int16_t f = static_cast<int16_t>(gpr(ctx, reg::v0));
        // Both bits must be set, so 9 and 11 end the fall but 1 or 8 alone does not. The test
        // below compares the whole value with 1, so the two never both hold in one pass.
        if ((f & 9) == 9) {
            set_state(rdram, 0);
        }
        if (f == 1) {
            object_sound(rdram, ctx, 0x500CA081);
            const uint32_t o = current(rdram);
            call(rdram, ctx, GVDA_SLOT(func_8027F9F0),
                 {1, lw(rdram, object::pos_x::at(o)), lw(rdram, object::pos_y::at(o)), lw(rdram, object::pos_z::at(o))});
            GVDA_CALL(func_802A37AC);
        }
        // The flag is cleared on each pass of state 5, including the one that returns to state 0.
        set_flags_02(rdram, false, 0x10);
        GVDA_CALL(func_802A05D4);
        break;
    }
    case 100:
        GVDA_CALL(func_802EBC88);
        break;
    case 101:
        object::active::store(rdram, current(rdram), 0);
        break;
    default:
        break;
    }
}
