// Object routines: timed spawners, circling, rocking and set-up.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t sunk_traveller_z = 0x80338594; // f32 of the game image
constexpr uint32_t near_scale = 0x80338604;       // f32 of the game image
constexpr uint32_t far_scale = 0x80338608;        // f32 of the game image

constexpr uint32_t counter = 0xF0;   // s32
constexpr uint32_t mark = 0xF4;      // s32
constexpr uint32_t saved_x = 0xF8;  // f32
constexpr uint32_t saved_100 = 0x100; // f32: a saved z, or x
constexpr uint32_t children = 0x104; // s32, of the parent
constexpr uint32_t radius = 0x108;   // s32

void scale_to(uint8_t* rdram, velkor_context* ctx, float s) {
    set_f32(ctx, 12, s);
    GVDA_CALL(func_8029F430);
}

uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

// func_8029E9AC(active, 0, model, script) at (x, y, z) with angles (0, yaw, 0); v0 = the child.
uint32_t spawn_at(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script, int32_t x, int32_t y,
                  int32_t z, int32_t yaw) {
    StackFrame frame(ctx, 0x38);
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, model);
    set_gpr(ctx, reg::a3, script);
    const int32_t words[] = {x, y, z, 0, yaw, 0};
    for (uint32_t i = 0; i < 6; ++i) {
        sw(rdram, frame.outgoing_arg(i), static_cast<uint32_t>(words[i]));
    }
    GVDA_CALL(func_8029E9AC);
    return gpr(ctx, reg::v0);
}

void traveller(uint8_t* rdram, velkor_context* ctx, float x, float y, float z) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    GVDA_CALL(func_802F2B88);
}

uint32_t model_entry(uint8_t* rdram, uint32_t n) { return lw(rdram, lw(rdram, global::model_table_pointer) + 4 * n); }

} // namespace

// a0 = ground status: unless bit 0x08 is set or the state is 2, back to the stored x and z and
// state 3.
GVDA_FUNC(func_802EB5C4) {
    const uint16_t flags = static_cast<uint16_t>(gpr(ctx, reg::a0));
    if ((flags & 0x08) != 0 || action(rdram) == 2) {
        return;
    }
    const uint32_t o = active(rdram);
    object::pos_x::store(rdram, o, lwc1(rdram, o + saved_x));
    object::pos_z::store(rdram, o, lwc1(rdram, o + saved_100));
    set_action(rdram, 3);
}

// Sinking away; once gone, a traveller (and a spawned object) or the parent's count and a
// launched child.
GVDA_FUNC(func_802EB8B0) {
    if (CALL_V0(func_802E5B18) != 1) {
        return;
    }
    if (object::parameter::load(rdram, active(rdram)) != 0) {
        GVDA_CALL(func_802A37AC);
        if (lw_s(rdram, active(rdram) + mark) == 16) {
            traveller(rdram, ctx, 130.0f, 1600.0f, -4335.0f);
        } else {
            traveller(rdram, ctx, 0.0f, lwc1(rdram, sunk_traveller_z), -6800.0f);
            spawn_at(rdram, ctx, 0, 0x13000C64, 0, 154, -5631, 0);
        }
    } else {
        if (lw_s(rdram, active(rdram) + mark) == 1) {
            const uint32_t parent = object::parent::load(rdram, active(rdram));
            sw(rdram, parent + children, lw(rdram, parent + children) + 1);
        }
        GVDA_CALL(func_802EB7E0);
    }
}

// a0, a1, a2 = position, a3 = yaw (low half): a child of model 86 there, marked 1 with
// parameter 0; v0 = the child.
GVDA_FUNC(func_802EBB74) {
    const int32_t x = gpr_s(ctx, reg::a0), y = gpr_s(ctx, reg::a1), z = gpr_s(ctx, reg::a2);
    const int16_t yaw = static_cast<int16_t>(gpr(ctx, reg::a3));
    const uint32_t child = spawn_at(rdram, ctx, 86, 0x1300362C, x, y, z, yaw);
    sw(rdram, child + mark, 1);
    object::parameter::store(rdram, child, 0);
}

// A burst that grows over 28 frames, throwing five children in its first 20.
GVDA_FUNC(func_802ECD0C) {
    const int32_t t = timer(rdram);
    const float q = static_cast<float>(t) / 14.0f;
    scale_to(rdram, ctx, static_cast<float>(static_cast<double>(q) * 9.0 + 1.0));
    if ((t & 3) == 0 && t < 20) {
        const uint32_t child = spawn(rdram, ctx, 102, 0x13003840);
        float d = random_unit(rdram, ctx) * 600.0f - 400.0f;
        object::pos_x::store(rdram, child, object::pos_x::load(rdram, child) + d);
        d = random_unit(rdram, ctx) * 600.0f - 400.0f;
        object::pos_z::store(rdram, child, object::pos_z::load(rdram, child) + d);
        d = random_unit(rdram, ctx) * 10.0f;
        object::vel_y::store(rdram, child, object::vel_y::load(rdram, child) + d);
    }
    if ((t & 1) == 0) {
        sw(rdram, active(rdram) + counter, lw(rdram, active(rdram) + counter) + 1);
    }
    if (t == 28) {
        object::active::store(rdram, active(rdram), 0);
    }
}

// Set-up behind the primary object, in one of two looks by the level.
GVDA_FUNC(func_802ECFAC) {
    const uint32_t o = active(rdram), p = lw(rdram, global::reference_object);
    object::home_x::store(rdram, o, object::node_pos_x::load(rdram, p));
    object::pos_y::store(rdram, o, object::node_pos_y::load(rdram, p) + 30.0f);
    object::home_z::store(rdram, o, object::node_pos_z::load(rdram, p));
    object::heading::store(rdram, o, static_cast<int32_t>(object::node_angle_y::load(rdram, p)) + 0x8000);
    sw(rdram, o + radius, 100);
    const int16_t level = lh(rdram, global::level_number);
    const bool near = level == 30 || level == 33;
    object::model::store(rdram, active(rdram), model_entry(rdram, near ? 204 : 122));
    object::rotation_x::store(rdram, active(rdram), 0);
    object::rotation_z::store(rdram, active(rdram), near ? 0xC000 : 0);
    scale_to(rdram, ctx, lwc1(rdram, near ? near_scale : far_scale));
    sw(rdram, active(rdram) + mark, near ? 1 : 0);
}

// One step on the circle about the home point: the radius grows while it spawns, shrinks after
// frame 34; state 1 at frame 40.
GVDA_FUNC(func_802ED10C) {
    uint32_t o = active(rdram);
    const int32_t r = static_cast<int32_t>(div32(lw_s(rdram, o + radius), 2).lo);
    const uint16_t a = lhu(rdram, o + 0xCA);
    object::pos_x::store(rdram, o, sine(rdram, a) * static_cast<float>(r) + object::home_x::load(rdram, o));
    object::pos_z::store(rdram, o, cosine(rdram, a) * static_cast<float>(r) + object::home_z::load(rdram, o));
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 5.0f);
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + 4096);
    object::heading::store(rdram, o, object::heading::load(rdram, o) + 8192);
    if (timer(rdram) == 40) {
        set_action(rdram, 1);
    }
    if (timer(rdram) > 34) {
        o = active(rdram);
        sw(rdram, o + radius, lw(rdram, o + radius) - 20);
    } else {
        spawn(rdram, ctx, 149, 0x13003888);
        o = active(rdram);
        sw(rdram, o + radius, lw(rdram, o + radius) + 1);
    }
}

// Two children 640 to either side across the heading, facing opposite ways; then ends.
GVDA_FUNC(func_802ED498) {
    for (const float side : {640.0f, -640.0f}) {
        const uint32_t child = spawn(rdram, ctx, 56, 0x130038E8);
        const uint32_t o = active(rdram);
        const int32_t heading = object::heading::load(rdram, o);
        object::heading::store(rdram, child, side > 0.0f ? heading : heading + 0x8000);
        const uint16_t a = lhu(rdram, o + 0xCA);
        object::pos_x::store(rdram, child, object::pos_x::load(rdram, child) + cosine(rdram, a) * side);
        object::pos_z::store(rdram, child, object::pos_z::load(rdram, child) + sine(rdram, a) * side);
    }
    object::active::store(rdram, active(rdram), 0);
}

// Rocks +0xD8 by 256 a frame between -8189 and 0, turning round at a frame count with its low
// three bits clear once 50 frames have passed.
GVDA_FUNC(func_802ED62C) {
    const uint32_t f = lw(rdram, global::frame_counter);
    uint32_t o = active(rdram);
    switch (action(rdram)) {
    case 0:
        object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, o) + 256);
        break;
    case 1:
        object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, o) - 256);
        break;
    default:
        break;
    }
    if (lh(rdram, active(rdram) + 0xDA) < -8189) {
        object::rotation_z::store(rdram, active(rdram), 0xDFFF);
        if (timer(rdram) > 50 && (f & 7) == 0) {
            set_action(rdram, 0);
            CALL_A0(func_802CA1E0, 0x30344081);
        }
    }
    if (lh(rdram, active(rdram) + 0xDA) >= 0) {
        object::rotation_z::store(rdram, active(rdram), 0);
        if (timer(rdram) > 50 && (f & 7) == 0) {
            set_action(rdram, 1);
            CALL_A0(func_802CA1E0, 0x30354081);
        }
    }
}

// Set-up: a quarter turn back, x kept in +0x100, a random start in the first 100 frames.
GVDA_FUNC(func_802ED78C) {
    uint32_t o = active(rdram);
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) - 0x4000);
    swc1(rdram, o + saved_100, object::pos_x::load(rdram, o));
    const int32_t t = trunc_w(random_unit(rdram, ctx) * 100.0f);
    object::state_timer::store(rdram, active(rdram), t);
}
