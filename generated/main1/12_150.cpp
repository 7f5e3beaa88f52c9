// Object behaviour routines between 0x802F6228 and 0x802F8C74.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Drives several objects in emulated memory: a dispatcher on the secondary state, numbered floor
// switches, and a walker with a table of routes. The routines work on the object named by the
// current-object global and pass values to other routines through ctx registers. Switches that
// belong together share a parent object, whose words hold the next expected number and a reset
// flag. A v0 result has to be used or saved before the next call, which may overwrite it.
constexpr uint32_t word_f4 = 0xF4, word_f8 = 0xF8, word_fc = 0xFC, word_10c = 0x10C, word_1ac = 0x1AC;

// Game data.
constexpr uint32_t route_table = 0x07079068; // segmented

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }

void fixed_sound(uint8_t* rdram, velkor_context* ctx, uint32_t request) {
    set_gpr(ctx, reg::a0, request);
    set_gpr(ctx, reg::a1, global::sound_fixed_position);
    GVDA_CALL(func_8031EB00);
}

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t request) {
    set_gpr(ctx, reg::a0, request);
    GVDA_CALL(func_802CA1E0);
}

bool reference_near(uint8_t* rdram, velkor_context* ctx, uint32_t radius) {
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, radius);
    GVDA_CALL(func_802E5208);
    return gpr(ctx, reg::v0) != 0;
}

// A segmented address can't be used with lw directly. It has to go through this call first, and
// the v0 result is what the callers load from or store.
uint32_t segmented(uint8_t* rdram, velkor_context* ctx, uint32_t address) {
    set_gpr(ctx, reg::a0, address);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}

void animate(uint8_t* rdram, velkor_context* ctx, uint32_t index) {
    set_gpr(ctx, reg::a0, index);
    GVDA_CALL(func_8029F464);
}

} // namespace

// Picks one step by the secondary state, and a value outside 0 to 3 runs none. The interaction
// word is cleared last, so the step can still read it, and that happens for unknown values too.
GVDA_FUNC(func_802F6228) {
    switch (object::secondary_state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802F6014);
        break;
    case 1:
        GVDA_CALL(func_8029F66C);
        GVDA_CALL(func_802A05B4);
        break;
    case 2:
        GVDA_CALL(func_802F6150);
        break;
    case 3:
        GVDA_CALL(func_802F60D8);
        break;
    default:
        break;
    }
    object::interaction::store(rdram, current(rdram), 0);
}

// v0 = the angle from the object to the point 500 ahead of the reference object.
GVDA_FUNC(func_802F7418) {
    const uint32_t ref = reference(rdram);
    // The cast turns a signed angle into 0 to 65535, so -0x4000 becomes 0xC000.
    const uint16_t a = static_cast<uint16_t>(object::node_angle_y::load(rdram, ref));
    // Sine goes with x and cosine with z, so angle 0 points along positive z and the target is
    // then simply z + 500.
    const float px = object::node_pos_x::load(rdram, ref) + sine(rdram, a) * 500.0f;
    const float pz = object::node_pos_z::load(rdram, ref) + cosine(rdram, a) * 500.0f;
    const uint32_t o = current(rdram);
    // The z difference goes first and the x difference second, in keeping with angle 0 along z.
    // The callee's v0 is left untouched and so becomes this routine's own result.
    set_f32(ctx, 12, pz - object::pos_z::load(rdram, o));
    set_f32(ctx, 14, px - object::pos_x::load(rdram, o));
    GVDA_CALL(func_8037A9A8);
}

GVDA_FUNC(func_802F7978) {
    // Stored before the call, so func_802A4120 already finds the new rate.
    object::angular_speed_z::store(rdram, current(rdram), 256);
    GVDA_CALL(func_802A4120);
}

// A numbered floor switch: pressed in order it counts up, out of order it resets the count.
GVDA_FUNC(func_802F7D04) {
    uint32_t o = current(rdram);
    // On the parent, +0xF4 is the number expected next and +0xF8 is the reset flag. Say 1 is
    // expected: switch 1 raises it to 2 and goes to state 1. If switch 3 comes next, the number
    // returns to 1 and the flag is set.
    const uint32_t counter = object::parent::load(rdram, o);
    switch (object::state::load(rdram, o)) {
    case 0: {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::heading::load(rdram, o)));
        // Adding 0x8000 turns the reference angle by half a turn, so the heading is compared with
        // the direction opposite to it.
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::node_angle_y::load(rdram, reference(rdram)) + 0x8000));
        set_gpr(ctx, reg::a2, 0x3000);
        GVDA_CALL(func_802E55D0);
        // The order matters: v0 must be tested before reference_near, whose own call writes v0.
        // While the flag is set, no switch with this parent accepts a press.
        if (gpr(ctx, reg::v0) == 0 || !reference_near(rdram, ctx, 150) || lw(rdram, counter + word_f8) != 0) {
            break;
        }
        o = current(rdram);
        if (object::parameter::load(rdram, o) == lw_s(rdram, counter + word_f4)) {
            fixed_sound(rdram, ctx, 0x806AA081);
            sw(rdram, counter + word_f4, lw(rdram, counter + word_f4) + 1);
            object::state::store(rdram, current(rdram), 1);
        } else {
            sw(rdram, counter + word_f4, 1);
            sw(rdram, counter + word_f8, 1);
            object::state::store(rdram, o, 2);
            GVDA_CALL(func_802A05D4);
            fixed_sound(rdram, ctx, 0x700E0081);
        }
        break;
    }
    case 1:
        // A pressed switch releases itself when it sees the flag raised by a wrong press.
        if (lw(rdram, counter + word_f8) == 1) {
            object::state::store(rdram, o, 0);
        }
        break;
    case 2:
        GVDA_CALL(func_802A05B4);
        // The wrong switch holds the flag until the reference object is out of the 500 radius.
        // That is wider than the 150 for pressing, so it can't be pressed again at once.
        if (!reference_near(rdram, ctx, 500)) {
            sw(rdram, counter + word_f8, 0);
            object::state::store(rdram, current(rdram), 0);
        }
        break;
    default:
        break;
    }
    set_f32(ctx, 12, 150.0f);
    set_f32(ctx, 14, 150.0f);
    GVDA_CALL(func_802A390C);
    object::interaction::store(rdram, current(rdram), 0);
}

// A walker along its route of the route table; footstep child and sounds on animation ends.
GVDA_FUNC(func_802F8808) {
    const uint32_t table = segmented(rdram, ctx, route_table);
    // Entries are 4 bytes and are themselves segmented, so route 2 reads table + 8 and the result
    // is converted once more before it goes into +0xFC.
    const uint32_t entry = lw(rdram, table + 4 * lw(rdram, current(rdram) + word_f8));
    sw(rdram, current(rdram) + word_fc, segmented(rdram, ctx, entry));
    GVDA_CALL(func_802A2C5C);
    // Saved at once, because the calls below reuse v0. The same holds for f.
    const int32_t r = gpr_s(ctx, reg::v0);
    uint32_t o = current(rdram);
    sw(rdram, o + 0xB8, lw(rdram, o + word_1ac));
    sw(rdram, o + 0xC8, lw(rdram, o + word_10c));
    GVDA_CALL(func_802E4E90);
    const uint16_t f = static_cast<uint16_t>(gpr(ctx, reg::v0));
    if (r == -1) {
        animate(rdram, ctx, 0);
        object::state::store(rdram, current(rdram), 0);
    }
    GVDA_CALL(func_8029FF04);
    // Bit 0x4 of f picks the branch with the child: 0x5 passes, 0x3 does not. The return keeps the
    // second sound from playing on the same pass.
    if (gpr(ctx, reg::v0) == 1 && (f & 0x4) != 0) {
        sound(rdram, ctx, 0x506C0081);
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 0x13002D7C);
        GVDA_CALL(func_8029EDCC);
        return;
    }
    // Asked again for passes where the test above failed, for example because bit 0x4 was clear.
    GVDA_CALL(func_8029FF04);
    if (gpr(ctx, reg::v0) == 1) {
        sound(rdram, ctx, 0x506A0081);
    }
}

// Back to walking: shown, animation 0, speed 3, state 4.
GVDA_FUNC(func_802F8C74) {
    GVDA_CALL(func_802A0474);
    uint32_t o = current(rdram);
    object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) & ~0x10));
    animate(rdram, ctx, 0);
    object::secondary_state::store(rdram, current(rdram), 0);
    GVDA_CALL(func_802A05D4);
    o = current(rdram);
    // Speed and state are written after the calls, so these values are the ones that stand on
    // return.
    object::forward_speed::store(rdram, o, 3.0f);
    object::state::store(rdram, o, 4);
}
