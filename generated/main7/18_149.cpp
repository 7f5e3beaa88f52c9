// Two single-routine objects: a range-gated spinner and a bouncing object.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;

namespace {

// Drives two unrelated objects, each with a single routine called repeatedly. The spinner adds to
// its angle at +0x100 until the other object has been near long enough, then steps two values to
// their end points and enters state 1. The hopper alternates between ground and air by its contact
// bits, with +0xFC marking a landing already handled.
uint32_t approach(uint8_t* rdram, velkor_context* ctx, uint32_t current, uint32_t target, uint32_t step) {
    return CALL_ARGS(func_8029E530, current, target, step);
}

} // namespace

// Spins; once the other object stays near long enough, slows to a stop (state 1).
GVDA_FUNC(func_8030DA14) {
    const uint32_t obj = cur(rdram);
    const float d = object::reference_distance::load(rdram, obj);
    const int32_t n = trunc_w(d / 10.0f);
    // The wait grows with distance: at 400 the timer must exceed 40, and at 800 or beyond the
    // slowdown does not run.
    if (n < object::state_timer::load(rdram, obj) && d < 800.0f) {
        sw(rdram, obj + 0x104, approach(rdram, ctx, lw(rdram, obj + 0x104), 0, 1500));
        sw(rdram, cur(rdram) + 0x108, approach(rdram, ctx, lw(rdram, cur(rdram) + 0x108), 600, 15));
        const uint32_t o = cur(rdram);
        // Both values must have arrived, +0x104 at zero in its low half and +0x108 at exactly 600,
        // before the state changes.
        if (lh(rdram, o + 0x106) == 0 && lw_s(rdram, o + 0x108) == 600) {
            object::state::store(rdram, o, 1);
            sw(rdram, o + 0x10C, 0);
        }
        return;
    }
    sw(rdram, obj + 0x100, lw(rdram, obj + 0x100) + 400);
}

// Hops about its home: on landing waits facing its target for 60 frames, then hops, or turns
// round when more than 300 from home.
GVDA_FUNC(func_8030E16C) {
    if ((object::move_status::load(rdram, cur(rdram)) & 0x3) != 0) {
        // This flag makes the landing work, including the distance measurement, run once per
        // landing; the airborne branch clears it.
        if (lw(rdram, cur(rdram) + 0xFC) == 0) {
            CALL_ARGS(func_802CA1E0, 0x500CA081);
            uint32_t obj = cur(rdram);
            sw(rdram, obj + 0xFC, 1);
            CALL_ARGS(func_8027F9F0, 1, lw(rdram, obj + 0xA0), lw(rdram, obj + 0xA4), lw(rdram, obj + 0xA8));
            GVDA_CALL(func_802A1634);
            obj = cur(rdram);
            swc1(rdram, obj + 0xF8, get_f32(ctx, 0));
            object::forward_speed::store(rdram, obj, 0.0f);
            object::state_timer::store(rdram, obj, 0);
        }
        if (CALL_ARGS(func_8029E5EC, lw(rdram, cur(rdram) + 0xF4), 1024) != 0) {
            const uint32_t obj = cur(rdram);
            if (object::state_timer::load(rdram, obj) > 60) {
                if (lwc1(rdram, obj + 0xF8) > 300.0f) {
                    // Adding 0x8000 is half a turn. Zeroing the measured distance lets the next
                    // completed wait end in a hop instead of another reversal.
                    sw(rdram, obj + 0xF4, lw(rdram, obj + 0xF4) + 0x8000);
                    swc1(rdram, obj + 0xF8, 0.0f);
                } else {
                    CALL_ARGS(func_802CA1E0, 0x50468081);
                    const uint32_t o = cur(rdram);
                    object::forward_speed::store(rdram, o, 11.0f);
                    object::vel_y::store(rdram, o, 70.0f);
                    object::gravity::store(rdram, o, -4.0f);
                    // With the ground bits cleared, the next call takes the airborne branch.
                    object::move_status::store(rdram, o, 0);
                }
            }
        } else {
            // The timer restarts while it is still turning, so the 60 frames count from when it
            // faces the target.
            object::state_timer::store(rdram, cur(rdram), 0);
        }
    } else {
        const uint32_t obj = cur(rdram);
        sw(rdram, obj + 0xFC, 0);
        if (object::vel_y::load(rdram, obj) < 0.0f) {
            // Gravity is four times stronger on the way down, -16 against -4, so the fall is
            // quicker than the rise.
            object::gravity::store(rdram, obj, -16.0f);
        }
    }
    const uint32_t obj = cur(rdram);
    sw(rdram, obj + 0xD4, lw(rdram, obj + 0xC8) + 0x4000);
    CALL_ARGS(func_802A2348, 78);
}
