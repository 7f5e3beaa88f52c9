// Object behaviours at 0x8030CD30-0x8030DFC4: a child spawner, a set-up, a hit-counting behaviour, a walker frame and an object circling its home.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t kind_table = 0x80332C6C;       // words of the game image
constexpr uint32_t counter_hitbox = 0x80332C5C;   // game image
constexpr uint32_t circler_hitbox = 0x80332C84;   // game image
constexpr uint32_t live_count = global::count_live_objects_one; // word 0x80361460
constexpr uint32_t other_count = global::data_80361464;         // word
constexpr uint32_t child_behaviour = 0x13005158;

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
float real(uint8_t* rdram, uint32_t offset) { return object_f32(rdram, current(rdram), offset); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
void set_scale(uint8_t* rdram, velkor_context* ctx, float scale) {
    set_f32(ctx, 12, scale);
    GVDA_CALL(func_8029F430);
}
uint32_t interact(uint8_t* rdram, velkor_context* ctx, uint32_t hitbox) {
    // The state at 0x14C is read at the time of the call, so a caller that runs by_state first
    // passes on the state its routine left.
    return STRETCH16_CALL(func_802FB938, hitbox, static_cast<uint32_t>(field(rdram, 0x14C)));
}
// A state other than 0 or 1 runs neither routine.
void by_state(uint8_t* rdram, velkor_context* ctx, velkor_func_t* zero, velkor_func_t* one) {
    switch (field(rdram, 0x14C)) {
    case 0:
        zero(rdram, ctx);
        break;
    case 1:
        one(rdram, ctx);
        break;
    default:
        break;
    }
}

} // namespace

// Spawns a child at offset (a0, a1, a2) with scale a3 and model [sp+0x10]; the child keeps
// [sp+0x14], [sp+0x18], the model and the pitch [sp+0x1C].
GVDA_FUNC(func_8030CD30) {
    // The stack arguments are read before the new frame is opened, since opening it moves the
    // stack pointer they are found from. The scale is saved for a like reason: set_args overwrites
    // a3.
    const uint32_t model = stack_arg(rdram, ctx, 0);
    const uint32_t first = stack_arg(rdram, ctx, 1);
    const uint32_t second = stack_arg(rdram, ctx, 2);
    const int16_t pitch = static_cast<int16_t>(stack_arg(rdram, ctx, 3));
    const uint32_t scale = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x30);
    // The list is evaluated in full before any register is set, so moving a0 to a2 up by one place
    // loses nothing. The masks keep 16 bits, so an offset of -10 travels as 0xFFF6.
    set_args(ctx, {1, gpr(ctx, reg::a0) & 0xFFFF, gpr(ctx, reg::a1) & 0xFFFF, gpr(ctx, reg::a2) & 0xFFFF});
    sw(rdram, frame.outgoing_arg(0), scale);
    sw(rdram, frame.outgoing_arg(1), current(rdram));
    sw(rdram, frame.outgoing_arg(2), model);
    sw(rdram, frame.outgoing_arg(3), child_behaviour);
    GVDA_CALL(func_8029EFFC);
    const uint32_t child = gpr(ctx, reg::v0);
    // A failed spawn gives 0, and then no field may be written.
    if (child != 0) {
        sw(rdram, child + 0xF4, first);
        sw(rdram, child + 0xF8, second);
        sw(rdram, child + 0xFC, model);
        // The pitch is sign-extended from 16 bits: 0xF000 is kept as -4096.
        set_object_s32(rdram, child, 0xC4, pitch);
    }
}

// The set-up from the behaviour parameter.
GVDA_FUNC(func_8030CDDC) {
    const uint32_t parameter = object::parameter_word::load(rdram, current(rdram));
    // The upper halfword is the table index and is used without a mask, so it must be a valid row
    // of the table.
    sw(rdram, current(rdram) + 0xF4, lw(rdram, kind_table + 4 * (parameter >> 16)));
    STRETCH16_CALL(func_802A34A4, current(rdram), counter_hitbox);
    // True for an index of 1 or more. Parameter 0x00010000 sets 0x198 to 2, while 0x00010100 sets
    // it to 0.
    if (parameter > 0xFFFF) {
        sw(rdram, current(rdram) + 0x8C, lw(rdram, current(rdram) + 0x8C) | 0x4000);
        set_field(rdram, 0x184, 1);
        set_field(rdram, 0x198, (parameter & 0xFF00) != 0 ? 0 : 2);
    }
    // Both words are shared, so each set-up resets them for all objects that use them.
    sw(rdram, other_count, 0);
    sw(rdram, live_count, 0);
}

// Two states and a hit counter.
GVDA_FUNC(func_8030D2F0) {
    set_scale(rdram, ctx, real(rdram, 0xF8));
    by_state(rdram, ctx, callee_slots[fn::func_8030CEC0], callee_slots[fn::func_8030D140]);
    // Everything below is the answer to an interaction; a frame without one ends here.
    if (interact(rdram, ctx, counter_hitbox) == 0) {
        return;
    }
    set_field(rdram, 0x184, field(rdram, 0x184) - 1);
    // The counter must fall below zero, not just reach it. From 1, the first hit leaves 0 and
    // switches the animation, and the second gives -1 and takes this branch.
    if (field(rdram, 0x184) < 0) {
        // The shared count is lowered only for an object whose 0xFC is nonzero.
        if (field(rdram, 0xFC) != 0) {
            sw(rdram, live_count, lw(rdram, live_count) - 1);
        }
    } else {
        STRETCH16_CALL(func_8029F4B4, 2);
    }
    // Both outcomes end here, so a hit also puts the object back in state 0.
    set_field(rdram, 0x14C, 0);
    set_field(rdram, 0x100, 10);
    set_real(rdram, 0x104, 8000.0f);
    GVDA_CALL(func_802A05B4);
}

// A walker's frame.
GVDA_FUNC(func_8030D598) {
    set_scale(rdram, ctx, object::scale_x::load(rdram, current(rdram)));
    set_real(rdram, 0xDC, 40.0f);
    GVDA_CALL(func_802A2320);
    // The state routine runs between the two calls, so the values it sets are in place for
    // func_802A2348.
    by_state(rdram, ctx, callee_slots[fn::func_8030D42C], callee_slots[fn::func_8030D4D4]);
    STRETCH16_CALL(func_802A2348, 78);
}

// An object circling its home, turning toward the player when near and swelling with its sway.
GVDA_FUNC(func_8030DC70) {
    if ((object::active_u16::load(rdram, current(rdram)) & 0x8) != 0) {
        return;
    }
    set_field(rdram, 0x1C4, 0x5072C081);
    if (object::reference_distance::load(rdram, current(rdram)) < 800.0f) {
        set_f32(ctx, 12, 120.0f);
        set_gpr(ctx, reg::a1, 2000);
        GVDA_CALL(func_802FA4C4);
        int32_t pitch = field(rdram, 0xC4);
        // A full turn is 65536, so the pitch is held within 45 degrees either way.
        pitch = pitch < -8192 ? -8192 : pitch > 8192 ? 8192 : pitch;
        set_field(rdram, 0xC4, pitch);
        STRETCH16_CALL(func_8029E5EC, static_cast<uint32_t>(object::reference_angle::load(rdram, current(rdram))), 2000);
    } else {
        STRETCH16_CALL(func_802FA660, 0, 512);
        // Away from the player it turns by 200 a frame, a full turn in about 328 frames.
        set_field(rdram, 0xC8, field(rdram, 0xC8) + 200);
    }
    set_field(rdram, 0xD0, field(rdram, 0xC4));
    by_state(rdram, ctx, callee_slots[fn::func_8030DA14], callee_slots[fn::func_8030DB38]);

    const uint32_t o = current(rdram);
    const uint16_t around = lhu(rdram, o + 0x102);
    // The position is rebuilt from home on each frame, so no error builds up. Angle 0 puts it 100
    // along x and 0x4000 puts it 100 along z.
    object::pos_x::store(rdram, o, object::home_x::load(rdram, o) + 100.0f * cosine(rdram, around));
    // The bob of 8 up and down comes from the global frame counter and repeats about every 16
    // frames. Objects with this behaviour therefore bob in step.
    object::pos_y::store(rdram, o, object::home_y::load(rdram, o) + 8.0f * cosine(rdram, (lw(rdram, global::frame_counter) * 4000) & 0xFFFF));
    object::pos_z::store(rdram, o, object::home_z::load(rdram, o) + 100.0f * sine(rdram, around));

    sh(rdram, o + 0x1AE, static_cast<uint16_t>(-32));
    sh(rdram, o + 0x1B0, static_cast<uint16_t>(field(rdram, 0xF4) + 180));
    const int32_t l = field(rdram, 0x108);
    // The sum swings between 666 and 2 * l + 666. With l = 200 the peak is 1066.
    sh(rdram, o + 0x1B2, static_cast<uint16_t>(trunc_w(static_cast<float>(l) * cosine(rdram, lhu(rdram, o + 0x106)) + static_cast<float>(l + 666))));
    const int16_t swell = lh(rdram, o + 0x1B2);
    // The halfword stops at 1000 and the excess becomes scale, so 1066 is stored as 1000 with a
    // scale of 1.066. At exactly 1000 both branches would give 1, so the size does not jump.
    if (swell > 1000) {
        set_real(rdram, 0xF8, static_cast<float>(swell - 1000) / 1000.0f + 1.0f);
        sh(rdram, o + 0x1B2, 1000);
    } else {
        set_real(rdram, 0xF8, 1.0f);
    }
    set_scale(rdram, ctx, real(rdram, 0xF8));
    interact(rdram, ctx, circler_hitbox);
}
