// Object routines: spawning travellers toward a point, squash timing, tipping over.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t touch_collision = 0x80332774;
constexpr uint32_t set_up_gravity = 0x803387D8;  // words of the game image
constexpr uint32_t set_up_170 = 0x803387DC;
constexpr uint32_t set_up_174 = 0x803387E0;
constexpr uint32_t pulse_depth = 0x803387E8;     // f64
constexpr uint32_t pulse_base = 0x803387F0;      // f64
constexpr uint32_t sibling_script = 0x13003F1C;
constexpr uint32_t successor_script = 0x13003E3C;

constexpr uint32_t sub_step = 0xF4;   // s32; f32 acceleration in the tipping routines
constexpr uint32_t phase = 0xF8;      // s32
constexpr uint32_t passed_on = 0x188; // u32

// func_802F2AA0(_, x, y, z): the traveller toward (f12, f14, a2); its +0x144 = mode.
uint32_t send_traveller(uint8_t* rdram, velkor_context* ctx, int32_t mode) {
    const uint32_t x = get_fpr_bits(ctx, 12), y = get_fpr_bits(ctx, 14), z = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a1, x);
    set_gpr(ctx, reg::a2, y);
    set_gpr(ctx, reg::a3, z);
    GVDA_CALL(func_802F2AA0);
    const uint32_t child = gpr(ctx, reg::v0);
    object::parameter::store(rdram, child, mode);
    return child;
}

} // namespace

// Collision; v0 = 1 (and the object ended, its contacts cleared) once it was touched.
GVDA_FUNC(func_802F1954) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, touch_collision);
    GVDA_CALL(func_802A34A4);
    const uint32_t o = active(rdram);
    if ((object::interaction::load(rdram, o) & 0x8000) != 0) {
        object::active::store(rdram, o, 0);
        object::interaction::store(rdram, o, 0);
        set_gpr(ctx, reg::v0, 1);
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

// Set-up: gravity and two physics words from the game image, opacity 255.
GVDA_FUNC(func_802F1D64) {
    const uint32_t o = active(rdram);
    sw(rdram, o + 0xE4, lw(rdram, set_up_gravity));
    sw(rdram, o + 0x170, lw(rdram, set_up_170));
    sw(rdram, o + 0x174, lw(rdram, set_up_174));
    object::opacity::store(rdram, o, 255);
}

// One of eight steps of a vertical pulse; sub-step 2 after the eighth.
GVDA_FUNC(func_802F1DC0) {
    uint32_t o = active(rdram);
    sw(rdram, o + phase, lw(rdram, o + phase) + 8192);
    const uint16_t u = lhu(rdram, o + phase + 2);
    const double depth = ldc1(rdram, pulse_depth), base = ldc1(rdram, pulse_base);
    object::scale_y::store(rdram, o, static_cast<float>(base + depth * static_cast<double>(cosine(rdram, u))));
    o = active(rdram);
    if (lw(rdram, o + phase) == 0x10000) {
        sw(rdram, o + phase, 0);
        sw(rdram, o + sub_step, 2);
    }
}

// f12, f14, a2 = target point: sends a traveller there (mode 0); v0 = the traveller.
GVDA_FUNC(func_802F2B88) {
    send_traveller(rdram, ctx, 0);
}

// The same in mode 1, with bit 0x400 of the traveller's +0x190.
GVDA_FUNC(func_802F2C24) {
    const uint32_t child = send_traveller(rdram, ctx, 1);
    object::interaction_sub_flags::store(rdram, child, object::interaction_sub_flags::load(rdram, child) | 0x400);
}

// Once no sibling lives, a successor takes over and the object ends; +0xF4 = 5 - siblings.
GVDA_FUNC(func_802F3014) {
    const int32_t n = static_cast<int32_t>(CALL_A0(func_8029FBDC, sibling_script));
    if (n == 0) {
        StackFrame frame(ctx, 0x38);
        const uint32_t o = active(rdram);
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 122);
        set_gpr(ctx, reg::a3, successor_script);
        const int32_t words[] = {trunc_w(object::pos_x::load(rdram, o)), trunc_w(object::pos_y::load(rdram, o)),
                                 trunc_w(object::pos_z::load(rdram, o)), 0, 0, 0};
        for (uint32_t i = 0; i < 6; ++i) {
            sw(rdram, frame.outgoing_arg(i), static_cast<uint32_t>(words[i]));
        }
        GVDA_CALL(func_8029E9AC);
        const uint32_t child = gpr(ctx, reg::v0);
        sw(rdram, child + passed_on, lw(rdram, active(rdram) + passed_on));
        object::active::store(rdram, active(rdram), 0);
    }
    sw(rdram, active(rdram) + sub_step, static_cast<uint32_t>(5 - n));
}

// Tips over faster each frame until a quarter turn, then lands with a sound and an effect.
GVDA_FUNC(func_802F38B0) {
    uint32_t o = active(rdram);
    const float a = lwc1(rdram, o + sub_step) + 4.0f;
    swc1(rdram, o + sub_step, a);
    const int32_t speed = trunc_w(lwc1(rdram, o + sub_step) + static_cast<float>(object::angular_speed_x::load(rdram, o)));
    object::angular_speed_x::store(rdram, o, speed);
    object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) - speed);
    if (object::rotation_x::load(rdram, o) < -0x4000) {
        object::rotation_x::store(rdram, o, -0x4000);
        object::angular_speed_x::store(rdram, o, 0);
        swc1(rdram, o + sub_step, 0.0f);
        set_action(rdram, 2);
        CALL_A0(func_802CA1E0, 0x30440081);
        o = active(rdram);
        set_gpr(ctx, reg::a0, 3);
        set_gpr(ctx, reg::a1, f32_to_bits(object::pos_x::load(rdram, o)));
        set_gpr(ctx, reg::a2, f32_to_bits(object::pos_y::load(rdram, o)));
        set_gpr(ctx, reg::a3, f32_to_bits(object::pos_z::load(rdram, o)));
        GVDA_CALL(func_8027F9F0);
    }
}

// Tips back by 144 a frame up to 0; state 0 at frame 200.
GVDA_FUNC(func_802F39B4) {
    const uint32_t o = active(rdram);
    object::angular_speed_x::store(rdram, o, 144);
    object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) + 144);
    if (object::rotation_x::load(rdram, o) > 0) {
        object::rotation_x::store(rdram, o, 0);
    }
    if (timer(rdram) == 200) {
        set_action(rdram, 0);
    }
}
