// Debris launcher, wobbling shapes, piece fountain and bouncing pieces.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t debris_record = 0x80330354;      // four s16 of the game image
constexpr uint32_t fountain_gate = global::selection_number_80361264; // s16
constexpr uint32_t pulse_amplitude = 0x803379E0;    // f64 of the game image
constexpr uint32_t pulse_base = 0x803379E8;         // f64 of the game image
constexpr uint32_t o_bits = 0xE0;
constexpr uint32_t o_collision = 0xEC;
constexpr uint32_t o_phase = 0xF4;

// The current object is looked up anew on each call, so a helper used after a game call acts on
// whichever object is current then.
int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
void add_field(uint8_t* rdram, uint32_t offset, int32_t d) { set_field(rdram, offset, field(rdram, offset) + d); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void remove_current(uint8_t* rdram, velkor_context* ctx) { STRETCH16_CALL(func_802A0568, current(rdram)); }
void set_scale(uint8_t* rdram, velkor_context* ctx, float scale) {
    set_f32(ctx, 12, scale);
    GVDA_CALL(func_8029F430);
}
float random01(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}
// Read-modify-write of the word at 0xE0: bits outside the mask survive, so clearing 0x800 leaves
// the neighbouring flags alone.
void clear_bits(uint8_t* rdram, uint32_t object, uint32_t bits) { sw(rdram, object + o_bits, lw(rdram, object + o_bits) & ~bits); }

} // namespace

// Launches one piece of debris with the record's speeds and spread.
GVDA_FUNC(func_802AE394) {
    const uint32_t piece = STRETCH16_CALL(func_8029EEB8, current(rdram), 150, 0x13002528, f32_to_bits(1.0f));
    // The record's halves are signed integers converted by value, so 0xFFF6 becomes -10.0f. The
    // stores go to the new piece, not to the current object.
    set_object_f32(rdram, piece, 0xB8, static_cast<float>(lh(rdram, debris_record)));
    set_object_f32(rdram, piece, 0xB0, static_cast<float>(lh(rdram, debris_record + 2)));
    set_object_f32(rdram, piece, 0xE4, static_cast<float>(lh(rdram, debris_record + 4)));
    STRETCH16_CALL(func_802A2FC0, piece, f32_to_bits(static_cast<float>(lh(rdram, debris_record + 6))));
}

// Clears the bits a0 of the parent's flags.
GVDA_FUNC(func_802AE45C) { clear_bits(rdram, object::parent::load(rdram, current(rdram)), gpr(ctx, reg::a0)); }

// A shape whose height pulses with its phase.
GVDA_FUNC(func_802AEBC8) {
    const double s = static_cast<double>(sine(rdram, static_cast<uint32_t>(field(rdram, o_phase))));
    // The sine lies between -1 and 1, so adding 1 gives a factor from 0 to 2. Phase 0 yields the
    // base plus one amplitude, and the peak is the base plus two. The sum is formed in double and
    // narrowed once.
    object::scale_y::store(rdram, current(rdram), static_cast<float>(ldc1(rdram, pulse_base) + ldc1(rdram, pulse_amplitude) * (s + 1.0)));
    add_field(rdram, o_phase, 128);
}

// A shape that swings back and forth.
GVDA_FUNC(func_802AEEA4) {
    set_scale(rdram, ctx, 5.0f);
    // The signed sine gives a speed between -70 and 70, and its change of sign is what reverses
    // the swing. The position itself is not moved here.
    set_real(rdram, 0xB8, sine(rdram, static_cast<uint32_t>(field(rdram, o_phase))) * 70.0f);
    add_field(rdram, o_phase, 2048);
}

// The fountain: waits for the player, throws 75 pieces, rests.
GVDA_FUNC(func_802AF1E8) {
    switch (field(rdram, 0x14C)) {
    case 0:
        // Level 4 has an extra condition: its gate must read 1. On other levels the distance alone
        // decides, and exactly 2000 does not start the throw.
        if ((lh(rdram, global::level_number) != 4 || lh(rdram, fountain_gate) == 1) &&
            object::reference_distance::load(rdram, current(rdram)) < 2000.0f) {
            add_field(rdram, 0x14C, 1);
        }
        break;
    case 1: {
        const int32_t variant = object::parameter::load(rdram, current(rdram));
        const uint32_t model = variant == 1 ? 145 : 144;
        const float speed = variant == 2 ? 50.0f : 95.0f;
        const int32_t t = timer(rdram);
        int32_t count = 15;
        // One piece leaves per call while count runs down: 15 up to t = 60, 14 at 61, 2 at 73. At
        // t = 74 it is 1 and the state moves on, so t = 0 to 74 gives the 75 pieces.
        if (t >= 60) {
            count = 75 - t;
        }
        if (t > 73) {
            count = 1;
            add_field(rdram, 0x14C, 1);
        }
        set_field(rdram, 0x110, count);
        // The first four arguments travel in registers and the next three in stack slots, so the
        // frame must stay alive until func_8029EF64 has read them.
        StackFrame frame(ctx, 0x28);
        set_args(ctx, {static_cast<uint32_t>(variant), 0, 0, 0});
        sw(rdram, frame.outgoing_arg(0), current(rdram));
        sw(rdram, frame.outgoing_arg(1), model);
        sw(rdram, frame.outgoing_arg(2), 0x13001124);
        GVDA_CALL(func_8029EF64);
        // v0 holds the new piece only until another call overwrites it, so the speed is stored
        // before func_802CA190 runs.
        set_object_f32(rdram, gpr(ctx, reg::v0), 0xB8, speed);
        STRETCH16_CALL(func_802CA190, 0x60048001);
        break;
    }
    case 2:
        if (timer(rdram) > 60) {
            set_field(rdram, 0x14C, 0);
        }
        break;
    default:
        break;
    }
}

// The turning fountain.
GVDA_FUNC(func_802AF3FC) {
    add_field(rdram, 0xC8, -128);
    set_field(rdram, 0x118, -128);
    GVDA_CALL(func_802AF1E8);
}

// A bouncing piece: up until it lands, a higher bounce, gone at a wall or after 300 frames.
GVDA_FUNC(func_802AF448) {
    object::active::store(rdram, current(rdram), static_cast<int16_t>(object::active::load(rdram, current(rdram)) | 0x400));
    // This call and func_802A2348 bracket the state logic, so speeds set in between are already in
    // place when the second one runs.
    GVDA_CALL(func_802A2320);
    switch (field(rdram, 0x14C)) {
    case 0:
        if (timer(rdram) == 0) {
            set_field(rdram, 0xF0, trunc_w(random01(rdram, ctx) * 10.0f));
            set_real(rdram, 0xB0, 30.0f);
        }
        if ((field(rdram, o_collision) & 1) != 0) {
            add_field(rdram, 0x14C, 1);
        }
        break;
    case 1:
        if (timer(rdram) == 0) {
            set_real(rdram, 0xB0, 50.0f);
            set_real(rdram, 0xB8, 30.0f);
        }
        // Any one of the bits 0x40, 0x10 and 0x02 is enough, but a contact within the first 100
        // ticks of this state is ignored.
        if ((field(rdram, o_collision) & 0x52) != 0 && timer(rdram) > 100) {
            remove_current(rdram, ctx);
        }
        break;
    default:
        break;
    }
    // This limit covers both states. Removal does not leave the function, so the two steps below
    // still run.
    if (timer(rdram) > 300) {
        remove_current(rdram, ctx);
    }
    STRETCH16_CALL(func_802A2348, 78);
    set_field(rdram, 0x134, 0);
}

// A rising, turning piece.
GVDA_FUNC(func_802AFA0C) {
    if (timer(rdram) == 0) {
        set_real(rdram, 0xB8, static_cast<float>(static_cast<double>(random01(rdram, ctx)) * 2.0 + 0.5));
        GVDA_CALL(func_80383BB0);
        set_field(rdram, 0xC8, gpr_s(ctx, reg::v0));
        set_real(rdram, 0xB0, 8.0f);
        // Here 0xF4 holds a float copy of the x scale, while the wobbling shapes above keep an
        // integer phase at the same offset.
        set_real(rdram, o_phase, object::scale_x::load(rdram, current(rdram)));
    }
    add_field(rdram, 0xC8, field(rdram, 0x118));
    const uint32_t o = current(rdram);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object_f32(rdram, o, 0xB0));
}

// A marker attached to the player while the player's flag 0x800 holds.
GVDA_FUNC(func_802AFBF8) {
    set_scale(rdram, ctx, 2.0f);
    if ((timer(rdram) & 1) != 0) {
        STRETCH16_CALL(func_8029EDCC, current(rdram), 148, 0x13001214);
    }
    // The link is renewed before the flag test, so the removal branch has to clear it as its last
    // step or the player would keep pointing at the removed marker.
    object::held::store(rdram, player_object(rdram), current(rdram));
    STRETCH16_CALL(func_8029E8BC, current(rdram), 40, static_cast<uint32_t>(-120), 0);
    if ((lw(rdram, player_object(rdram) + 0xF4) & 0x800) == 0) {
        clear_bits(rdram, object::parent::load(rdram, current(rdram)), 0x800);
        remove_current(rdram, ctx);
        object::held::store(rdram, player_object(rdram), 0);
    }
}
