// Object routines at 0x802BBA3C-0x802BCDA8: an exchange state machine, distance checks, a
// row spawner, a contact mover, a burst child and a sway.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

// As addresses, these need a load of the right width: lwc1 for the f32 entries and ldc1 for
// sound_chance, which is an f64.
constexpr uint32_t near_distance = 0x80337C54;    // f32
constexpr uint32_t spawn_distance = 0x80337C58;   // f32
constexpr uint32_t leave_distance = 0x80337C5C;   // f32
constexpr uint32_t fall_limit = 0x80337C60;       // f32
constexpr uint32_t burst_height = 0x80337C64;     // f32
constexpr uint32_t sound_chance = 0x80337C68;     // f64
constexpr uint32_t sway_amplitude = 0x80337C84;   // f32
constexpr uint32_t action_table = 0x80330830;

using exchange_state = Field<uint16_t, 0x1AC>;
using exchange_flags = Field<uint16_t, 0x1B2>;
using phase = Field<uint32_t, 0xF4>;
using phase_angle = Field<uint16_t, 0xF6>;
using turn_step = Field<int32_t, 0x118>;

uint32_t exchange(uint8_t* rdram, velkor_context* ctx, uint32_t options, uint32_t text) {
    return call(rdram, ctx, GVDA_SLOT(func_802A4960), {2, options, text, 0});
}

} // namespace

// The exchange: wait for the talk (0), the two steps of the talk (7, 4) and the end (5).
GVDA_FUNC(func_802BBA3C) {
    uint32_t o = current(rdram);
    // The order is 0, 7, 3, then 4, 5 and back to 0. State 3 falls to the default, so this routine
    // idles there until the field is changed elsewhere.
    switch (exchange_state::load(rdram, o)) {
    case 0:
        if (call(rdram, ctx, GVDA_SLOT(func_8024CA68), {2}) != 0) {
            o = current(rdram);
            exchange_state::store(rdram, o, 7);
            // Bit 0 stays set from the start of the talk until state 4 completes; the other flag
            // bits are kept both times.
            exchange_flags::store(rdram, o, static_cast<uint16_t>(exchange_flags::load(rdram, o) | 1));
        }
        break;
    case 4:
        if (exchange(rdram, ctx, 18, 101) != 0) {
            GVDA_CALL(func_8024CAF8);
            call(rdram, ctx, GVDA_SLOT(func_80257640), {0});
            o = current(rdram);
            exchange_flags::store(rdram, o, static_cast<uint16_t>(exchange_flags::load(rdram, o) & ~1u));
            exchange_state::store(rdram, o, 5);
        }
        break;
    case 5:
        // The reset happens one call after state 4 finishes and puts both the exchange and the
        // object's action back to 0.
        exchange_state::store(rdram, o, 0);
        object::state::store(rdram, o, 0);
        break;
    case 7:
        if (exchange(rdram, ctx, 2, 100) != 0) {
            o = current(rdram);
            object::interaction_sub_flags::store(rdram, o, object::interaction_sub_flags::load(rdram, o) | 0x40);
            exchange_state::store(rdram, o, 3);
        }
        break;
    default:
        break;
    }
}

// Action 1 once near.
GVDA_FUNC(func_802BC4F4) {
    const uint32_t o = current(rdram);
    if (lwc1(rdram, near_distance) > object::reference_distance::load(rdram, o)) {
        object::state::store(rdram, o, 1);
    }
}

// Turns by -256; action 3 once farther than 3200.
GVDA_FUNC(func_802BC590) {
    const uint32_t o = current(rdram);
    turn_step::store(rdram, o, -256);
    // At -256 per call, a full turn of 65536 units takes 256 calls.
    object::heading::store(rdram, o, object::heading::load(rdram, o) + turn_step::load(rdram, o));
    if (object::reference_distance::load(rdram, o) > 3200.0f) {
        object::state::store(rdram, o, 3);
    }
}

// Runs the action table 0x80330830; the visibility step for variant 0.
GVDA_FUNC(func_802BC618) {
    run_action_table(rdram, ctx, action_table);
    if (object::parameter::load(rdram, current(rdram)) == 0) {
        GVDA_CALL(func_803839CC);
    }
}

// Three children in a row when near (action 0), then waits until far (1) and starts over (2).
GVDA_FUNC(func_802BC728) {
    const uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        // The check is strict, and the children appear only in the call that leaves state 0. No
        // new row comes until the distance has exceeded leave_distance and state 2 has passed.
        if (lwc1(rdram, spawn_distance) > object::reference_distance::load(rdram, o)) {
            for (uint32_t i = 1; i <= 3; ++i) {
                StackFrame frame(ctx, 0x20);
                sw(rdram, frame.outgoing_arg(0), current(rdram));
                sw(rdram, frame.outgoing_arg(1), 53);
                sw(rdram, frame.outgoing_arg(2), 0x13001E04);
                // The offsets for i = 1, 2, 3 are -300, 0 and 300. The first wraps in unsigned
                // arithmetic but has the same 32 bits as -300.
                const uint32_t child = call(rdram, ctx, GVDA_SLOT(func_8029EF64), {0, 300 * i - 600, 0, 0});
                // Gives the children 0x1000, 0x2000 and 0x3000, which as angles are 22.5 degrees
                // apart.
                phase::store(rdram, child, i << 12);
            }
            object::state::store(rdram, current(rdram), 1);
        }
        break;
    case 1:
        if (lwc1(rdram, leave_distance) < object::reference_distance::load(rdram, o)) {
            object::state::store(rdram, o, 2);
        }
        break;
    case 2:
        object::state::store(rdram, o, 0);
        break;
    default:
        break;
    }
}

// Moves by its velocity and falls; removed on contact.
GVDA_FUNC(func_802BC898) {
    GVDA_CALL(func_802A0604);
    GVDA_CALL(func_802A1308);
    const uint32_t o = current(rdram);
    // Only x and z are advanced here; the vertical part is left to func_802A0E68 below.
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + object::vel_x::load(rdram, o));
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, o) + object::vel_z::load(rdram, o));
    set_f32(ctx, 12, -4.0f);
    set_f32(ctx, 14, lwc1(rdram, fall_limit));
    // The third float argument travels as raw bits in a2, since only f12 and f14 carry leading
    // float arguments in this calling convention.
    set_gpr(ctx, reg::a2, f32_to_bits(2.0f));
    GVDA_CALL(func_802A0E68);
    // Any one of the bits 0x01, 0x02, 0x10 or 0x20 is enough. The status is read after the
    // movement, so contact made in this call removes the object at once.
    if ((object::move_status::load(rdram, current(rdram)) & 0x33) != 0) {
        remove_object(rdram, ctx, current(rdram));
    }
}

// A burst child with a random yaw, speeds and size; sometimes a sound.
GVDA_FUNC(func_802BC934) {
    const uint32_t k = spawn_child(rdram, ctx, current(rdram), 144, 0x13001E4C);
    object::pos_y::store(rdram, k, lwc1(rdram, burst_height) + object::pos_y::load(rdram, k));
    // The cast sign-extends the random value, so 0x9000 is stored as -28672.
    object::heading::store(rdram, k, static_cast<int16_t>(random_u16(rdram, ctx)));
    // Speed, vertical speed and size use separate draws; a draw of 0.5 in each gives 40, 35 and 6.
    object::forward_speed::store(rdram, k, random_unit(rdram, ctx) * 40.0f + 20.0f);
    object::vel_y::store(rdram, k, random_unit(rdram, ctx) * 50.0f + 10.0f);
    // One draw serves all three axes, which keeps the scale uniform.
    const float s = static_cast<float>(static_cast<double>(random_unit(rdram, ctx)) * 6.0 + 3.0);
    call(rdram, ctx, GVDA_SLOT(func_8029F3D0), {k, f32_to_bits(s), f32_to_bits(s), f32_to_bits(s)});
    // A larger constant makes the sound more frequent. The number is drawn on every call, whether
    // or not the sound plays.
    if (ldc1(rdram, sound_chance) > static_cast<double>(random_unit(rdram, ctx))) {
        object_sound(rdram, ctx, 0x300C8081);
    }
}

// Sways: the moving step while turned, else an angle from the phase.
GVDA_FUNC(func_802BCDA8) {
    const uint32_t o = current(rdram);
    if (object::heading::load(rdram, o) != 0) {
        set_f32(ctx, 12, lwc1(rdram, sway_amplitude));
        set_gpr(ctx, reg::a1, 256);
        GVDA_CALL(func_802BCCE8);
    } else {
        // phase_angle is the low half of the big-endian word at 0xF4, so adding 256 to the word
        // advances the angle, and a carry into the upper half does not disturb it. The angle is
        // used before it is advanced: 0x4000 gives the peak of 512, and a full sway takes 256
        // calls.
        object::rotation_x::store(rdram, o, trunc_w(sine(rdram, phase_angle::load(rdram, o)) * 512.0f));
        phase::store(rdram, o, phase::load(rdram, o) + 256);
    }
}
