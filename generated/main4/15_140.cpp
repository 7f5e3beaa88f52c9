// Ballistic jump set-up, hopping and small object handlers.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t slow_limit = 0x80337A70;    // f64 of the game image
constexpr uint32_t slow_floor = 0x80337A78;    // f32
constexpr uint32_t moved_x = 0x80337A7C;       // f32
constexpr uint32_t moved_z = 0x80337A80;       // f32
constexpr uint32_t traveller_x = 0x80337A84;   // f32
constexpr uint32_t traveller_z = 0x80337A88;   // f32
constexpr uint32_t puff_scale = 0x80337A8C;    // f32

constexpr uint32_t factor = 0xF4;      // f32 in func_802B1E6C, s32 limit in func_802B26A4
constexpr uint32_t countdown = 0xF8;   // s32

constexpr uint32_t prize_script = 0x13000A14;
constexpr uint32_t prize_model = 149;

void scale_to(uint8_t* rdram, velkor_context* ctx, float s) {
    set_f32(ctx, 12, s);
    GVDA_CALL(func_8029F430);
}

} // namespace

// a0 = target point, a1 = start point, a2 = vertical speed, a3 = gravity (f32 bits): aims a jump
// from the start to the target; v0 = its frames.
GVDA_FUNC(func_802B3134) {
    const uint32_t target = gpr(ctx, reg::a0), start = gpr(ctx, reg::a1);
    const float v = bits_to_f32(gpr(ctx, reg::a2)), g = bits_to_f32(gpr(ctx, reg::a3));
    const float dx = lwc1(rdram, target) - lwc1(rdram, start);
    const float dz = lwc1(rdram, target + 8) - lwc1(rdram, start + 8);
    set_f32(ctx, 12, dz * dz + dx * dx);
    GVDA_CALL(func_80323A50);
    const float distance = get_f32(ctx, 0);
    set_f32(ctx, 12, dz);
    set_f32(ctx, 14, dx);
    GVDA_CALL(func_8037A9A8);
    object::heading::store(rdram, active(rdram), gpr_s(ctx, reg::v0));
    object::vel_y::store(rdram, active(rdram), v);
    object::gravity::store(rdram, active(rdram), g);
    const int32_t frames = trunc_w(v * (-2.0f / g) - 1.0f);
    object::forward_speed::store(rdram, active(rdram), distance / static_cast<float>(frames));
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(frames));
}

// Stops the active object: gravity and both speeds 0.
GVDA_FUNC(func_802B3250) {
    const uint32_t o = active(rdram);
    object::gravity::store(rdram, o, 0.0f);
    object::vel_y::store(rdram, o, 0.0f);
    object::forward_speed::store(rdram, o, 0.0f);
}

// Slows down over frames 151..302 while turning toward its goal (home when the primary object
// is far); action 1 once the factor falls below the limit.
GVDA_FUNC(func_802B1E6C) {
    GVDA_CALL(func_802A15AC);
    if (get_f32(ctx, 0) > 1000.0f) {
        const uint32_t angle = CALL_V0(func_802A2748);
        object::reference_angle::store(rdram, active(rdram), static_cast<int32_t>(angle));
    }
    const int32_t t = timer(rdram);
    if (t > 150) {
        const float f = static_cast<float>(302 - t) / 152.0f;
        swc1(rdram, active(rdram) + factor, f);
        if (ldc1(rdram, slow_limit) > static_cast<double>(lwc1(rdram, active(rdram) + factor))) {
            swc1(rdram, active(rdram) + factor, lwc1(rdram, slow_floor));
            set_action(rdram, 1);
        }
    } else {
        swc1(rdram, active(rdram) + factor, 1.0f);
    }
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, lw(rdram, active(rdram) + factor));
    GVDA_CALL(func_8029F514);
    const float f = lwc1(rdram, active(rdram) + factor);
    object::forward_speed::store(rdram, active(rdram), 10.0f * f);
    const int16_t rate = static_cast<int16_t>(trunc_w(1024.0f * lwc1(rdram, active(rdram) + factor)));
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::heading::load(rdram, active(rdram))));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::reference_angle::load(rdram, active(rdram))));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(rate)));
    GVDA_CALL(func_8029E530);
    object::heading::store(rdram, active(rdram), gpr_s(ctx, reg::v0));
}

// Scale 2, the variant's step (+0x124: 0, 1, 2 or 3), contacts cleared.
GVDA_FUNC(func_802B2278) {
    scale_to(rdram, ctx, 2.0f);
    switch (object::secondary_state::load(rdram, active(rdram))) {
    case 0:
        GVDA_CALL(func_802B2154);
        break;
    case 1:
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 0);
        GVDA_CALL(func_802A01D8);
        break;
    case 2:
    case 3:
        GVDA_CALL(func_802A0474);
        break;
    default:
        break;
    }
    object::interaction::store(rdram, active(rdram), 0);
}

// Once the flag of 0x8036125C is up: the object moved to its place, a traveller sent off, and
// the object ended.
GVDA_FUNC(func_802B2340) {
    if ((lhu(rdram, global::data_8036125c) & 0x1) == 0) {
        return;
    }
    const uint32_t o = active(rdram);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 100.0f);
    object::pos_x::store(rdram, o, lwc1(rdram, moved_x));
    object::pos_z::store(rdram, o, lwc1(rdram, moved_z));
    set_f32(ctx, 12, lwc1(rdram, traveller_x));
    set_f32(ctx, 14, lwc1(rdram, traveller_z));
    set_gpr(ctx, reg::a2, f32_to_bits(5750.0f));
    GVDA_CALL(func_802F2B88);
    deactivate_active(rdram, ctx);
}

// A puff: in action 0 it bursts into twenty pieces on an attack (action 1); later it ends after
// seven frames.
GVDA_FUNC(func_802B23E0) {
    scale_to(rdram, ctx, lwc1(rdram, puff_scale));
    if (action(rdram) == 0) {
        if (CALL_V0(func_802A3754) == 1) {
            GVDA_CALL(func_802A37AC);
            set_gpr(ctx, reg::a0, 20);
            set_gpr(ctx, reg::a1, 56);
            set_gpr(ctx, reg::a2, f32_to_bits(3.0f));
            set_gpr(ctx, reg::a3, 0);
            GVDA_CALL(func_802AE0CC);
            set_action(rdram, 1);
        }
    } else if (timer(rdram) > 7) {
        deactivate_active(rdram, ctx);
    }
    GVDA_CALL(func_803839CC);
}

// Hops: after a landing it waits 30..89 frames, then hops again once the timer passes +0xF4.
GVDA_FUNC(func_802B26A4) {
    if (object::sub_state::load(rdram, active(rdram)) != 0) {
        if ((object::move_status::load(rdram, active(rdram)) & 0x2) != 0) {
            object::sub_state::store(rdram, active(rdram), 0);
            const int32_t wait = trunc_w(60.0f * random_unit(rdram, ctx) + 30.0f);
            sw(rdram, active(rdram) + countdown, static_cast<uint32_t>(wait));
        }
        return;
    }
    const int32_t before = lw_s(rdram, active(rdram) + countdown);
    sw(rdram, active(rdram) + countdown, static_cast<uint32_t>(before - 1));
    if (before < 0) {
        object::sub_state::store(rdram, active(rdram), object::sub_state::load(rdram, active(rdram)) + 1);
    }
    if (lw_s(rdram, active(rdram) + factor) < timer(rdram)) {
        const float vy = 5.0f * random_unit(rdram, ctx) + 15.0f;
        object::vel_y::store(rdram, active(rdram), vy);
        object::sub_state::store(rdram, active(rdram), object::sub_state::load(rdram, active(rdram)) + 1);
    }
}

// Ends the object (with a puff) when it touched a wall, floor or water (+0xEC & 0x279).
GVDA_FUNC(func_802B27D8) {
    if ((object::move_status::load(rdram, active(rdram)) & 0x279) != 0) {
        deactivate_active(rdram, ctx);
        GVDA_CALL(func_802A37AC);
    }
}

// Spins; when the primary object touches it, tells the parent, ends and leaves a prize.
GVDA_FUNC(func_802B2D10) {
    uint32_t o = active(rdram);
    object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, o) + 512);
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + 512);
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, lw(rdram, global::reference_object));
    GVDA_CALL(func_802A1424);
    if (gpr(ctx, reg::v0) != 0) {
        object::variable_0::store(rdram, object::parent::load(rdram, active(rdram)), 1);
        deactivate_active(rdram, ctx);
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, prize_model);
        set_gpr(ctx, reg::a2, prize_script);
        GVDA_CALL(func_8029EDCC);
    }
}
