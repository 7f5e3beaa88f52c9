// Grabbing child, wandering walker and rocking platform.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t hide_mark = 0x8036125A;          // s16
constexpr uint32_t handlers_a = 0x80330140;         // game image
constexpr uint32_t handlers_b = 0x80330198;         // game image
constexpr uint32_t debug_label = 0x80337864;        // game image
// The two values are not in address order: the first goes to the higher address, 0x54, and the
// second to 0x4C.
constexpr uint32_t throw_first = player::address + 0x54;  // f32 0x8033B1C4
constexpr uint32_t throw_second = player::address + 0x4C; // f32 0x8033B1BC
constexpr uint32_t o_command = 0x88;
constexpr uint32_t o_status = 0x134;
// 0xF8 serves two uses: func_802AA3F4 keeps the rocking amplitude there, func_802A9498 a running
// counter.
constexpr uint32_t o_phase = 0xF4, o_amplitude = 0xF8, o_walk_left = 0xFC, o_inputs = 0x100, o_pitch_speed = 0x114;

// Looks the current object up afresh, so no object address is held across the calls between two
// accesses.
int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
void add_field(uint8_t* rdram, uint32_t offset, int32_t d) { set_field(rdram, offset, field(rdram, offset) + d); }
void sound(uint8_t* rdram, velkor_context* ctx, uint32_t bits) { STRETCH16_CALL(func_802CA1E0, bits); }
// Leaves the other status bits as they are; 0x800 is the bit func_802AA02C takes as a pick-up.
void clear_status_bit(uint8_t* rdram) { set_field(rdram, o_status, static_cast<int32_t>(static_cast<uint32_t>(field(rdram, o_status)) & ~0x800u)); }
void or_word(uint8_t* rdram, uint32_t at, uint32_t bits) { sw(rdram, at, lw(rdram, at) | bits); }

} // namespace

// Hides the object and marks it.
GVDA_FUNC(func_802A93F8) {
    GVDA_CALL(func_802A05B4);
    GVDA_CALL(func_8029F66C);
    set_field(rdram, 0x10C, 0);
    sh(rdram, hide_mark, 1);
}

// A state-table entry with a running counter.
GVDA_FUNC(func_802A9498) {
    STRETCH16_CALL(func_802A3E30, handlers_a);
    // Zero means stopped, so the count has to be started elsewhere. The handler has already run,
    // so a 1 it stores here becomes 2 in the same call.
    if (field(rdram, o_amplitude) != 0) {
        add_field(rdram, o_amplitude, 1);
    }
    // Cleared last, so the handler above still sees the bits gathered since the previous call.
    set_field(rdram, o_status, 0);
}

// The grabbing child: holds the player or throws it as its parent commands; a2 = bits,
// f12 and f14 = the throw values.
GVDA_FUNC(func_802A958C) {
    // The arguments are read out of the registers first, because the calls below may overwrite
    // them.
    const uint32_t bits = gpr(ctx, reg::a2);
    const float first = get_f32(ctx, 12);
    const float second = get_f32(ctx, 14);
    const uint32_t p = object::parent::load(rdram, current(rdram));
    const uint32_t player = player_object(rdram);
    // The command belongs to the parent. 1 stays set, so the hold repeats from call to call; 2 and
    // 3 are reset to 0, so one order gives one throw.
    switch (object_s32(rdram, p, o_command)) {
    case 1:
        STRETCH16_CALL(func_802A27B0, player, current(rdram));
        break;
    case 2:
        // This is an addition, not an OR: bits of 0x40 give 0x44, the same as command 3, but bits
        // that already contain 4 would carry into the next bit.
        or_word(rdram, player + o_status, bits + 4);
        swc1(rdram, throw_first, first);
        swc1(rdram, throw_second, second);
        set_object_s32(rdram, p, o_command, 0);
        break;
    case 3:
        or_word(rdram, player + o_status, 0x44);
        swc1(rdram, throw_first, 10.0f);
        swc1(rdram, throw_second, 10.0f);
        set_object_s32(rdram, p, o_command, 0);
        break;
    default:
        break;
    }
    // Comes after the command, so a throw still pending when the parent turns inactive is carried
    // out before the child goes.
    const uint32_t parent = object::parent::load(rdram, current(rdram));
    set_field(rdram, 0xC8, object_s32(rdram, parent, 0xC8));
    if (object::active::load(rdram, parent) == 0) {
        STRETCH16_CALL(func_802A0568, current(rdram));
    }
}

// The walker: idle, a walk that counts the player's inputs, and a pause.
GVDA_FUNC(func_802A9D08) {
    switch (field(rdram, 0x150)) {
    case 0:
        if (STRETCH16_CALL(func_802A5288, 0) != 0) {
            add_field(rdram, 0x150, 1);
        }
        GVDA_CALL(func_80383CB4);
        // Rolled again on each call in this state, so the last roll counts. A random value of 0.5
        // gives a walk of 25.
        set_field(rdram, o_walk_left, trunc_w(get_f32(ctx, 0) * 30.0f + 10.0f));
        set_field(rdram, o_inputs, 0);
        set_object_f32(rdram, current(rdram), 0xB8, 0.0f);
        break;
    case 1: {
        GVDA_CALL(func_802A5358);
        // Adds up over the whole walk and is reset in state 0. The eleventh input ends the walk
        // with command 3, the throw with fixed values.
        add_field(rdram, o_inputs, gpr_s(ctx, reg::v0));
        STRETCH16_CALL(func_802CA568, debug_label, static_cast<uint32_t>(field(rdram, o_inputs)));
        if (field(rdram, o_inputs) > 10) {
            set_field(rdram, o_command, 3);
            set_field(rdram, 0x14C, 3);
            clear_status_bit(rdram);
            break;
        }
        STRETCH16_CALL(func_8029F4B4, 1);
        // With 0x4000 as a quarter turn, 2048 a call makes a full circle in 32 calls.
        add_field(rdram, 0xC8, 2048);
        const int32_t old = field(rdram, o_walk_left);
        set_field(rdram, o_walk_left, old - 1);
        // Tests the value before the decrement: a start of 10 gives 11 calls without
        // func_802B14F4, which then runs from the twelfth. If it never returns 1, the sixteenth
        // try stores -17 and the state moves on anyway.
        if (old < 0) {
            set_f32(ctx, 12, 50.0f);
            set_f32(ctx, 14, 150.0f);
            GVDA_CALL(func_802B14F4);
            if (gpr(ctx, reg::v0) == 1 || field(rdram, o_walk_left) < -16) {
                add_field(rdram, 0x150, 1);
            }
        }
        break;
    }
    case 2:
        STRETCH16_CALL(func_8029F4B4, 3);
        if (STRETCH16_CALL(func_802A0008, 18) != 0) {
            sound(rdram, ctx, 0x501EA081);
            // Command 2 throws with the values given to func_802A958C, unlike the fixed ones of
            // the struggle exit.
            set_field(rdram, o_command, 2);
            set_field(rdram, 0x14C, 3);
            clear_status_bit(rdram);
        }
        break;
    default:
        break;
    }
}

// The free state of a carryable object; a touch of bit 0x800 picks it up.
GVDA_FUNC(func_802AA02C) {
    GVDA_CALL(func_802A2320);
    STRETCH16_CALL(func_802A3E30, handlers_b);
    STRETCH16_CALL(func_802A2348, static_cast<uint32_t>(-30));
    // Tested after the handler table, so a pick-up overrides whatever state the handler chose in
    // this call.
    if ((static_cast<uint32_t>(field(rdram, o_status)) & 0x800) != 0) {
        set_field(rdram, 0x14C, 1);
        set_field(rdram, o_command, 1);
        sound(rdram, ctx, 0x501D8081);
    }
}

// v0 = 1 or 2 when the player touches the object facing away by more than 0x6000 in one of its states.
GVDA_FUNC(func_802AA280) {
    const uint32_t player = player_object(rdram);
    uint32_t result = 0;
    if (STRETCH16_CALL(func_802A1424, current(rdram), player) != 0) {
        const uint32_t d = STRETCH16_CALL(func_802A11A8, static_cast<uint32_t>(field(rdram, 0xC8)), static_cast<uint32_t>(object_s32(rdram, player, 0xC8)));
        // 0x6000 is 135 degrees, so the two headings must be nearly opposite. The compare is
        // signed, so a negative result fails.
        if (static_cast<int32_t>(d) > 0x6000) {
            switch (player::action::load(rdram, player::address)) {
            case 0x018008AA:
            case 0x00800380:
            case 0x00800457:
            case 0x0080045A:
                result = 1;
                break;
            case 0x018008AC:
            case 0x03000886:
                result = 2;
                break;
            default:
                break;
            }
        }
    }
    // Set last, since the calls above use v0 for their own results.
    set_gpr(ctx, reg::v0, result);
}

// The rocking platform: still, rocking while the player stands on it, tipping, tipped.
GVDA_FUNC(func_802AA3F4) {
    switch (field(rdram, 0x14C)) {
    case 0:
        set_field(rdram, 0xD0, 0);
        // Either result starts the rocking; the difference between 1 and 2 matters in state 1.
        if (STRETCH16_CALL(func_802AA280, current(rdram)) != 0) {
            GVDA_CALL(func_802AA3C8);
            add_field(rdram, 0x14C, 1);
        }
        GVDA_CALL(func_803839CC);
        break;
    case 1: {
        // Levelled for func_803839CC and tilted again afterwards, so that call never sees the
        // rocking angle. States 2 and 3 call it with the tilt in place.
        set_field(rdram, 0xD0, 0);
        GVDA_CALL(func_803839CC);
        set_field(rdram, 0xD0, trunc_w(-sine(rdram, static_cast<uint32_t>(field(rdram, o_phase))) * static_cast<float>(field(rdram, o_amplitude))));
        if (field(rdram, 0x154) > 30) {
            const uint32_t r = STRETCH16_CALL(func_802AA280, current(rdram));
            if (r != 0) {
                // Tipping needs result 2 with the player more than 160 above the platform's
                // origin. Result 1, or a lower player, zeroes 0x154, which leads to func_802AA3C8
                // below instead of the decay.
                if (object::pos_y::load(rdram, current(rdram)) + 160.0f < object::pos_y::load(rdram, player_object(rdram))) {
                    if (r == 2) {
                        add_field(rdram, 0x14C, 1);
                        sound(rdram, ctx, 0x315A4081);
                    } else if (r == 1) {
                        set_field(rdram, 0x154, 0);
                    }
                } else {
                    set_field(rdram, 0x154, 0);
                }
            }
        }
        if (field(rdram, 0x154) != 0) {
            // An amplitude of 400 reaches 0 after 50 such calls; the next makes it -8 and returns
            // the platform to state 0.
            add_field(rdram, o_amplitude, -8);
            if (field(rdram, o_amplitude) < 0) {
                set_field(rdram, 0x14C, 0);
            }
        } else {
            GVDA_CALL(func_802AA3C8);
        }
        // True at phases 0 and 0x8000, where the swing passes level, 32 calls apart. The phase
        // must be a multiple of 1024, or the sound would never play.
        if ((field(rdram, o_phase) & 0x7FFF) == 0) {
            sound(rdram, ctx, 0x315A4081);
        }
        add_field(rdram, o_phase, 1024);
        break;
    }
    case 2:
        GVDA_CALL(func_802A05B4);
        STRETCH16_CALL(func_802A04C0, 58);
        // The speed grows before it is added. From rest and level, the tilt is -15360 after 15
        // calls and would be -17408 after 16, so it is clamped to -0x4000.
        add_field(rdram, o_pitch_speed, -128);
        add_field(rdram, 0xD0, field(rdram, o_pitch_speed));
        if (field(rdram, 0xD0) < -0x4000) {
            set_field(rdram, 0xD0, -0x4000);
            set_field(rdram, o_pitch_speed, 0);
            add_field(rdram, 0x14C, 1);
            STRETCH16_CALL(func_802A50FC, 1);
            sound(rdram, ctx, 0x303D8081);
        }
        GVDA_CALL(func_803839CC);
        break;
    case 3:
        GVDA_CALL(func_803839CC);
        break;
    default:
        break;
    }
    set_field(rdram, 0x50, 0);
}
