// Row spawner, bobbing, tilting platform and spawn-on-event routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Spawns children around the active object and runs a platform that tilts under the primary
// object. Arguments and results travel through the registers in ctx, and objects are addresses in
// rdram. The spawning routines hand the active object, a model and a script to a spawn call, then
// adjust the child returned in v0. The platform keeps its up vector and contact flag inside its
// own object between frames, so func_802BCF40 has to set the vector before func_802BD058 starts
// easing it.
constexpr uint32_t up_vector = 0xF4;    // f32[3] of the platform
constexpr uint32_t carrying = 0x10C;    // s32: the carried branch ran the frame before
constexpr uint32_t row_model = 144;
constexpr uint32_t row_script = 0x13001DCC;
constexpr float tilt_step = 0.01f;

void spawn_row(uint8_t* rdram, velkor_context* ctx, uint32_t angle) {
    set_gpr(ctx, reg::a0, angle);
    GVDA_CALL(func_802BC348);
}

} // namespace

// Spawns one row of children along the angle a0.
GVDA_FUNC(func_802BC348) {
    // Only the low 16 bits count as the angle, so 0xFFFF8000 from func_802BC538 becomes 0x8000,
    // half a turn.
    const uint16_t a = static_cast<uint16_t>(gpr(ctx, reg::a0));
    float dx = sine(rdram, a) * 200.0f;
    float dz = cosine(rdram, a) * 200.0f;
    // Parameter 0 gives four children, at 200, 350, 500 and 650 units along the angle; other
    // values stop after three, at 500.
    const int32_t n = object::parameter::load(rdram, active(rdram)) == 0 ? 4 : 3;
    for (int32_t i = 0; i < n; ++i) {
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, row_model);
        set_gpr(ctx, reg::a2, row_script);
        GVDA_CALL(func_8029EDCC);
        const uint32_t child = gpr(ctx, reg::v0);
        // x and z are added to the position the child already has, while y is overwritten with a
        // height 200 below the active object.
        swc1(rdram, child + 0xF4, lwc1(rdram, child + 0xF4) + dx);
        swc1(rdram, child + 0xF8, object::pos_y::load(rdram, active(rdram)) - 200.0f);
        swc1(rdram, child + 0xFC, lwc1(rdram, child + 0xFC) + dz);
        // The scale arguments travel in integer registers, so the float is passed as its bit
        // pattern.
        const uint32_t six = f32_to_bits(6.0f);
        set_gpr(ctx, reg::a0, child);
        set_gpr(ctx, reg::a1, six);
        set_gpr(ctx, reg::a2, six);
        set_gpr(ctx, reg::a3, six);
        GVDA_CALL(func_8029F3D0);
        dx += sine(rdram, a) * 150.0f;
        dz += cosine(rdram, a) * 150.0f;
    }
}

// Two rows in opposite directions, then action 2.
GVDA_FUNC(func_802BC538) {
    spawn_row(rdram, ctx, 0);
    spawn_row(rdram, ctx, static_cast<uint32_t>(-0x8000));
    const uint32_t o = active(rdram);
    object::angular_speed_y::store(rdram, o, 0);
    object::heading::store(rdram, o, 0);
    set_action(rdram, 2);
}

// Action 0.
GVDA_FUNC(func_802BC5FC) { set_action(rdram, 0); }

// Bobbing with the amplitude 0.5, a full cycle every 256 frames.
GVDA_FUNC(func_802BCE58) {
    set_f32(ctx, 12, 0.5f);
    set_gpr(ctx, reg::a1, 256);
    GVDA_CALL(func_802BCCE8);
}

// The platform starts straight up.
GVDA_FUNC(func_802BCF40) {
    const uint32_t o = active(rdram);
    swc1(rdram, o + up_vector + 0, 0.0f);
    swc1(rdram, o + up_vector + 4, 1.0f);
    swc1(rdram, o + up_vector + 8, 0.0f);
    // The transform is built from the same vector as the fields, so matrix and stored tilt agree
    // from the start.
    set_gpr(ctx, reg::a0, active(rdram) + object::transform);
    set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(1.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
    GVDA_CALL(func_802BCE9C);
}

// The platform tilts toward the primary object standing on it and carries the player's
// position along from the second frame of contact.
GVDA_FUNC(func_802BD058) {
    StackFrame frame(ctx, 0x70);
    // These vectors live in the emulated stack because the called routines take rdram addresses.
    const uint32_t carried = frame.slot(0x20); // f32[3]
    const uint32_t offset = frame.slot(0x2C);  // f32[3]
    const uint32_t before = frame.slot(0x38);  // f32[3]
    const uint32_t after = frame.slot(0x44);   // f32[3]
    const uint32_t m = active(rdram) + object::transform;
    bool carry = false;
    // Straight up is the default target, so the platform levels out again once nobody stands on
    // it.
    float target[3] = {0.0f, 1.0f, 0.0f};
    const uint32_t p = lw(rdram, global::reference_object);
    if (object::standing_on::load(rdram, p) == active(rdram)) {
        set_gpr(ctx, reg::a0, carried);
        set_gpr(ctx, reg::a1, carried + 4);
        set_gpr(ctx, reg::a2, carried + 8);
        GVDA_CALL(func_802C8B4C);
        const uint32_t o = active(rdram);
        swc1(rdram, offset + 0, object::pos_x::load(rdram, p) - object::pos_x::load(rdram, o));
        swc1(rdram, offset + 4, object::pos_y::load(rdram, p) - object::pos_y::load(rdram, o));
        swc1(rdram, offset + 8, object::pos_z::load(rdram, p) - object::pos_z::load(rdram, o));
        // The offset is put through the old matrix here, before func_802BCE9C receives the new
        // tilt; otherwise before and after would not differ.
        set_gpr(ctx, reg::a0, m);
        set_gpr(ctx, reg::a1, before);
        set_gpr(ctx, reg::a2, offset);
        GVDA_CALL(func_8029F200);
        const float tx = object::pos_x::load(rdram, p) - object::pos_x::load(rdram, active(rdram));
        // A fixed 500 replaces the real height difference and limits the tilt: standing 500 off
        // centre along x gives a target of about (0.71, 0.71, 0).
        const float ty = 500.0f;
        const float tz = object::pos_z::load(rdram, p) - object::pos_z::load(rdram, active(rdram));
        set_f32(ctx, 12, tx * tx + ty * ty + tz * tz);
        GVDA_CALL(func_80323A50);
        const float length = get_f32(ctx, 0);
        if (length != 0.0f) {
            const float inverse = 1.0f / length;
            target[0] = tx * inverse;
            target[1] = ty * inverse;
            target[2] = tz * inverse;
        }
        // The flag is tested before it is set, so the first frame of contact only records it.
        // Stepping off clears it and the delay starts over.
        if (lw(rdram, active(rdram) + carrying) == 1) {
            carry = true;
        }
        sw(rdram, active(rdram) + carrying, 1);
    } else {
        sw(rdram, active(rdram) + carrying, 0);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        set_f32(ctx, 12, target[i]);
        set_f32(ctx, 14, lwc1(rdram, active(rdram) + up_vector + 4 * i));
        set_gpr(ctx, reg::a2, f32_to_bits(tilt_step));
        GVDA_CALL(func_802BCFC4);
        swc1(rdram, active(rdram) + up_vector + 4 * i, get_f32(ctx, 0));
    }
    const uint32_t o = active(rdram);
    set_gpr(ctx, reg::a0, m);
    // The components are loaded as raw words, which already are the bit patterns the integer
    // registers need.
    set_gpr(ctx, reg::a1, lw(rdram, o + up_vector + 0));
    set_gpr(ctx, reg::a2, lw(rdram, o + up_vector + 4));
    set_gpr(ctx, reg::a3, lw(rdram, o + up_vector + 8));
    GVDA_CALL(func_802BCE9C);
    if (carry) {
        set_gpr(ctx, reg::a0, m);
        set_gpr(ctx, reg::a1, after);
        set_gpr(ctx, reg::a2, offset);
        GVDA_CALL(func_8029F200);
        float moved[3];
        for (uint32_t i = 0; i < 3; ++i) {
            // Only the shift caused by the tilt is added: with before 100, after 98 and carried
            // 1000, the result is 998.
            moved[i] = lwc1(rdram, carried + 4 * i) + (lwc1(rdram, after + 4 * i) - lwc1(rdram, before + 4 * i));
        }
        set_f32(ctx, 12, moved[0]);
        set_f32(ctx, 14, moved[1]);
        set_gpr(ctx, reg::a2, f32_to_bits(moved[2]));
        GVDA_CALL(func_802C8B8C);
    }
    object::draw_matrix::store(rdram, active(rdram), m);
}

// Spawns a puff, and debris when the player runs faster than 10.0.
GVDA_FUNC(func_802BD3E4) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, 163);
    set_gpr(ctx, reg::a2, 0x13002DB0);
    GVDA_CALL(func_8029EDCC);
    if (player::forward_speed::load(rdram, player::address) > 10.0f) {
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, 164);
        set_gpr(ctx, reg::a2, 0x13002C60);
        set_gpr(ctx, reg::a3, f32_to_bits(1.5f));
        GVDA_CALL(func_8029EEB8);
        // The child is taken from v0 at once, since the later calls can overwrite that register.
        const uint32_t child = gpr(ctx, reg::v0);
        object::vel_y::store(rdram, child, random_unit(rdram, ctx) * 30.0f);
        set_gpr(ctx, reg::a0, child);
        set_gpr(ctx, reg::a1, f32_to_bits(110.0f));
        GVDA_CALL(func_802A308C);
    }
}

// Spawns a child raised by f12.
GVDA_FUNC(func_802BD62C) {
    // The rise is saved before the spawn call, which may reuse f12.
    const float rise = get_f32(ctx, 12);
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0x13002AF0);
    GVDA_CALL(func_8029EDCC);
    const uint32_t child = gpr(ctx, reg::v0);
    object::pos_y::store(rdram, child, object::pos_y::load(rdram, child) + rise);
}
