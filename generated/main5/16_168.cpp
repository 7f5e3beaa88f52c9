// Object behaviours: water floaters, a surface circler and the rising and falling water.
#include "16_141.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t water_base_height = global::data_80361188; // s32
constexpr uint32_t floater_states = 0x80330B68;   // routine table of the game image
constexpr uint32_t lowest_water = 0x80337CF0;     // f32 of the game image
constexpr uint32_t circle_x_radius = 0x80337D00;  // f32 of the game image
constexpr uint32_t circle_z_radius = 0x80337D04;  // f32 of the game image
constexpr uint32_t shrinker_reach = 0x80337D40;   // f32 of the game image

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
void add_field(uint8_t* rdram, uint32_t offset, int32_t d) { set_field(rdram, offset, field(rdram, offset) + d); }
float real(uint8_t* rdram, uint32_t offset) { return object_f32(rdram, current(rdram), offset); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
float water_at(uint8_t* rdram, velkor_context* ctx, float x, float z) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, z);
    GVDA_CALL(func_80381BA0);
    return get_f32(ctx, 0);
}
void remove_self(uint8_t* rdram, velkor_context* ctx) { STRETCH16_CALL(func_802A0568, current(rdram)); }
void sound(uint8_t* rdram, velkor_context* ctx, uint32_t bits) { STRETCH16_CALL(func_802CA1E0, bits); }
float random01(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}
float home_distance(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_802A15AC);
    return get_f32(ctx, 0);
}

} // namespace

// The floater: lives at the water surface and leaves where there is none.
GVDA_FUNC(func_802C0768) {
    set_f32(ctx, 12, 1.0f);
    GVDA_CALL(func_8029F430);
    set_real(rdram, 0xF4, water_at(rdram, ctx, real(rdram, 0xA0), real(rdram, 0xA8)));
    const int16_t level = lh(rdram, global::level_number);
    if (level == 20) {
        set_real(rdram, 0xF4, 0.0f);
    }
    set_real(rdram, 0x128, 30.0f);
    GVDA_CALL(func_802A1F3C);
    if (level == 32) {
        set_real(rdram, 0xF4, 1000.0f);
    } else if (lwc1(rdram, lowest_water) > real(rdram, 0xF4)) {
        remove_self(rdram, ctx);
        return;
    }
    STRETCH16_CALL(func_802A3E30, floater_states);
    GVDA_CALL(func_802A2644);
    const uint32_t parent = object::parent::load(rdram, current(rdram));
    if (object_s32(rdram, parent, 0x14C) == 2) {
        remove_self(rdram, ctx);
    }
}

// Floater state: on to state 3.
GVDA_FUNC(func_802C0BA4) { set_field(rdram, 0x14C, 3); }

// Floater start: two random values, then state 1.
GVDA_FUNC(func_802C0CD4) {
    set_real(rdram, 0xFC, random01(rdram, ctx) * 100.0f);
    set_real(rdram, 0x104, random01(rdram, ctx) * 300.0f);
    set_field(rdram, 0x14C, 1);
}

// Floater state: swims under the surface and keeps away from the player.
GVDA_FUNC(func_802C0F90) {
    const int32_t t = field(rdram, 0x154);
    if (t > 19) {
        set_field(rdram, 0x134, 0);
    } else if ((field(rdram, 0x134) & 0x8000) != 0) {
        STRETCH16_CALL(func_8029EDCC, current(rdram), 164, 0x13000444);
    }
    if (t == 0) {
        sound(rdram, ctx, 0x30090081);
    }
    if (real(rdram, 0xB8) == 0.0f) {
        set_real(rdram, 0xB8, 6.0f);
    }
    const float dy = real(rdram, 0xA4) - object_f32(rdram, player_object(rdram), 0xA4);
    if (real(rdram, 0xA4) < real(rdram, 0xF4) - 50.0f) {
        STRETCH16_CALL(func_802C0C0C, std::fabs(dy) < 500.0f ? 2u : 4u);
    } else {
        set_real(rdram, 0xA4, real(rdram, 0xF4) - 50.0f);
        if (dy > 300.0f) {
            set_real(rdram, 0xA4, real(rdram, 0xA4) - 1.0f);
        }
    }
    if (home_distance(rdram, ctx) > 800.0f) {
        set_field(rdram, 0x160, static_cast<int32_t>(STRETCH16_CALL(func_802A2748)));
    }
    STRETCH16_CALL(func_8029E5EC, static_cast<uint32_t>(field(rdram, 0x160) + 0x8000), 1024);
    if (t > 200 && real(rdram, 0x15C) > 600.0f) {
        set_field(rdram, 0x14C, 1);
    }
}

// Removes the object once bit 0x80 or 0x20 of the course's save flags is set.
GVDA_FUNC(func_802C1A40) {
    if ((STRETCH16_CALL(func_8027A16C) & 0xA0) != 0) {
        remove_self(rdram, ctx);
    }
}

// Circles above the water surface.
GVDA_FUNC(func_802C1A90) {
    const float w = water_at(rdram, ctx, real(rdram, 0xA0), real(rdram, 0xA8));
    const uint32_t a = static_cast<uint32_t>(field(rdram, 0xF4)) & 0xFFFF;
    set_real(rdram, 0xA0, real(rdram, 0x164) + lwc1(rdram, circle_x_radius) * sine(rdram, a));
    set_real(rdram, 0xA8, real(rdram, 0x16C) + lwc1(rdram, circle_z_radius) * cosine(rdram, a));
    set_real(rdram, 0xA4, real(rdram, 0x168) + w + 200.0f * sine(rdram, a));
    set_field(rdram, 0xC8, field(rdram, 0xF4) + 0x4000);
    add_field(rdram, 0xF4, 128);
    if (object_f32(rdram, player_object(rdram), 0xA4) - w > -500.0f && real(rdram, 0xA4) - w > -200.0f) {
        set_args(ctx, {current(rdram), 163, 0x13002DB0, f32_to_bits(4.0f)});
        GVDA_CALL(func_8029EEB8);
    }
    if ((field(rdram, 0x154) & 0xF) == 0) {
        sound(rdram, ctx, 0x50008081);
    }
    set_field(rdram, 0x134, 0);
}

// Makes the first water region rise and fall around its saved height.
GVDA_FUNC(func_802C2930) {
    const uint32_t regions = lw(rdram, global::water_regions);
    if (field(rdram, 0x14C) == 0) {
        if (regions != 0) {
            set_field(rdram, 0x14C, 1);
        }
        return;
    }
    if (field(rdram, 0x154) < 10) {
        sw(rdram, water_base_height, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, regions + 0x0C))));
        return;
    }
    const float height = 20.0f * sine(rdram, static_cast<uint32_t>(field(rdram, 0xF4))) +
                         static_cast<float>(lw_s(rdram, water_base_height));
    sh(rdram, regions + 0x0C, static_cast<uint16_t>(trunc_w(height)));
    add_field(rdram, 0xF4, 512);
}

// Shrinks for 60 frames, then waits to be sent back to state 0.
GVDA_FUNC(func_802C31C4) {
    const int32_t t = field(rdram, 0x154);
    const float f = static_cast<float>(60 - t);
    if (f >= 0.0f) {
        set_f32(ctx, 12, f / 60.0f);
        GVDA_CALL(func_802C2CE8);
        return;
    }
    GVDA_CALL(func_802A05B4);
    if (home_distance(rdram, ctx) > lwc1(rdram, shrinker_reach)) {
        set_field(rdram, 0x14C, 0);
    }
    if (t > 360) {
        set_field(rdram, 0x14C, 0);
    }
}

// Keeps a copy of the yaw.
GVDA_FUNC(func_802C3440) { set_field(rdram, 0x110, field(rdram, 0xC8)); }
