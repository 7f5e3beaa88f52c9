// Object routines: parametrised platforms, a scanning watcher, a lunging object.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"
#include "15_172.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t platform_blocks = 0x80332BE4; // segmented words by kind
constexpr uint32_t platform_reach = 0x80338BEC;  // f32 of the game image
constexpr uint32_t watcher_reach = 0x80338BF4;   // f32 of the game image
constexpr uint32_t lunge_limit = 0x80338C00;     // f32 of the game image
constexpr uint32_t release_reach = 0x80338C04;   // f32 of the game image

constexpr uint32_t word_f4 = 0xF4;    // range (f32), countdown (s32) or reach (f32)
constexpr uint32_t word_f8 = 0xF8;    // offset (f32), countdown (s32) or reach speed (f32)
constexpr uint32_t word_fc = 0xFC;    // path speed (f32) or the +0xC4 target (s32)
constexpr uint32_t word_100 = 0x100;  // pause (s32) or the +0xD4 target (s32)
constexpr uint32_t vertical = 0x108;
constexpr uint32_t end_turn = 0x10C;
constexpr uint32_t reach_target = 0x110; // f32
constexpr uint32_t limit = 0x1AC;        // f32
constexpr uint32_t released = 0x1B2;     // s16
constexpr uint32_t data_block = 0x218;

// func_802FA2BC(address, low, high): 1 when it clamped the f32 there.
uint32_t clamp(uint8_t* rdram, velkor_context* ctx, uint32_t at, float low, float high) {
    set_gpr(ctx, reg::a0, at);
    set_gpr(ctx, reg::a1, f32_to_bits(low));
    set_gpr(ctx, reg::a2, f32_to_bits(high));
    GVDA_CALL(func_802FA2BC);
    return gpr(ctx, reg::v0);
}

void turn(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, uint32_t target, uint32_t step) {
    set_gpr(ctx, reg::a0, target);
    set_gpr(ctx, reg::a1, step);
    slot(rdram, ctx);
}

} // namespace

// Spins +0xD4 by +0x118.
GVDA_FUNC(func_803094D0) {
    const uint32_t o = active(rdram);
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + object::angular_speed_y::load(rdram, o));
}

// Platform set-up from the spawn word: kind, data block, range, vertical or along the facing.
GVDA_FUNC(func_803097A4) {
    uint32_t o = active(rdram);
    const uint32_t w = object::parameter_word::load(rdram, o);
    const uint32_t kind = (w >> 24) & 3;
    sw(rdram, o + end_turn, kind != 0 ? 0 : 0x8000);
    const uint32_t block = CALL_A0(func_80277F50, lw(rdram, platform_blocks + 4 * kind));
    o = active(rdram);
    sw(rdram, o + data_block, block);
    float range = static_cast<float>(static_cast<int32_t>((w >> 16) & 0x7F)) * 50.0f;
    if (kind == 2) {
        range -= 12.0f;
    }
    swc1(rdram, o + word_f4, range);
    sw(rdram, o + vertical, (w >> 16) & 0x80);
    sw(rdram, o + 0x104, static_cast<uint32_t>(object::rotation_y::load(rdram, o)));
}

// The platform's step: pressed down while stood on, along its path with a pause of 20 frames at
// each end; what it carries moves with it.
GVDA_FUNC(func_803098C0) {
    uint32_t o = active(rdram);
    const bool stood_on = lw(rdram, lw(rdram, global::reference_object) + 0x214) == o;
    object::vel_y::store(rdram, o, stood_on ? -6.0f : 6.0f);
    if (lwc1(rdram, o + word_fc) != 0.0f) {
        const int32_t pause = lw_s(rdram, o + word_100);
        if (pause != 0) {
            sw(rdram, o + word_100, static_cast<uint32_t>(pause - 1));
        } else {
            swc1(rdram, o + word_f8, lwc1(rdram, o + word_f8) + lwc1(rdram, o + word_fc));
            uint32_t end = clamp(rdram, ctx, active(rdram) + word_f8, 0.0f, lwc1(rdram, active(rdram) + word_f4));
            o = active(rdram);
            if (end == 0) {
                end = lwc1(rdram, o + word_fc) > 0.0f && lwc1(rdram, platform_reach) < object::reference_distance::load(rdram, o);
            }
            if (end != 0) {
                sw(rdram, o + word_100, 20);
                const float speed = lwc1(rdram, o + word_fc);
                if (object::vel_y::load(rdram, o) < 0.0f || speed > 0.0f) {
                    swc1(rdram, o + word_fc, -speed);
                } else {
                    swc1(rdram, o + word_fc, 0.0f);
                }
                object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + lw_s(rdram, o + end_turn));
            }
        }
    }
    o = active(rdram);
    if (lwc1(rdram, o + word_fc) == 0.0f) {
        sw(rdram, o + word_100, 20);
        if (object::vel_y::load(rdram, o) < 0.0f) {
            swc1(rdram, o + word_fc, 10.0f);
        }
    }
    CALL_A0(func_802F9904, 0);
    o = active(rdram);
    if (lw(rdram, o + vertical) != 0) {
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o) + lwc1(rdram, o + word_f8));
    } else {
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
        const float home = object::home_y::load(rdram, o);
        clamp(rdram, ctx, o + 0xA4, home - 20.0f, home);
        set_f32(ctx, 12, -lwc1(rdram, active(rdram) + word_f8));
        GVDA_CALL(func_802F9820);
    }
    CALL_A0(func_802F9904, 1);
}

// The watcher: state 2 once the primary object is beyond reach; else (parameter 0) it turns on
// two axes to random targets, pausing 70 and 60 frames.
GVDA_FUNC(func_80309F68) {
    if (lwc1(rdram, watcher_reach) < object::reference_distance::load(rdram, active(rdram))) {
        set_action(rdram, 2);
        return;
    }
    if (object::parameter::load(rdram, active(rdram)) != 0) {
        return;
    }
    uint32_t o = active(rdram);
    const int32_t first = lw_s(rdram, o + word_f4);
    if (first != 0) {
        sw(rdram, o + word_f4, static_cast<uint32_t>(first - 1));
        return;
    }
    turn(rdram, ctx, callee_slots[fn::func_802FA660], lw(rdram, o + word_fc), 128);
    turn(rdram, ctx, callee_slots[fn::func_802FA748], lw(rdram, active(rdram) + word_100), 256);
    o = active(rdram);
    if (lh(rdram, o + 0x102) != lh(rdram, o + 0xD6)) {
        return;
    }
    const int32_t second = lw_s(rdram, o + word_f8);
    if (second != 0) {
        sw(rdram, o + word_f8, static_cast<uint32_t>(second - 1));
        return;
    }
    CALL_A0(func_802CA1E0, 0x50254081);
    sw(rdram, active(rdram) + word_f4, 70);
    const int32_t r1 = static_cast<int32_t>(CALL_V0(func_80383BB0));
    sw(rdram, active(rdram) + word_fc, static_cast<uint32_t>((r1 & 3) * 1024 + 4096));
    const int32_t r2 = static_cast<int32_t>(CALL_V0(func_80383BB0));
    o = active(rdram);
    sw(rdram, o + word_100, static_cast<uint32_t>((r2 % 5) * 4096 + object::heading::load(rdram, o) - 8192));
    sw(rdram, o + word_f8, 60);
}

// The lunge out from home along the facing and back, by the reach +0xF4 and its speed +0xF8.
GVDA_FUNC(func_8030A614) {
    uint32_t o = active(rdram);
    const float entry = lwc1(rdram, o + word_f4);
    if (entry < 0.0f) {
        CALL_A0(func_8029F4B4, 6);
        o = active(rdram);
        float r = lwc1(rdram, o + word_f4) + 10.0f;
        if (r > 0.0f) {
            r = 0.0f;
        }
        swc1(rdram, o + word_f4, r);
    } else {
        if (entry > 0.0f) {
            if (lwc1(rdram, active(rdram) + reach_target) > 0.0f && CALL_A0(func_802FA360, 5) == 1) {
                swc1(rdram, active(rdram) + reach_target, 0.0f);
            }
            if (lwc1(rdram, active(rdram) + reach_target) == 0.0f) {
                CALL_A0(func_8029F4B4, 0);
                if (CALL_V0(func_8029FFA4) == 1) {
                    o = active(rdram);
                    uint32_t n;
                    if (lwc1(rdram, o + limit) < 1000.0f) {
                        set_action(rdram, 4);
                        object::forward_speed::store(rdram, o, lwc1(rdram, o + word_f8));
                        n = 1;
                    } else {
                        swc1(rdram, o + reach_target, -50.0f);
                        n = 4;
                    }
                    CALL_A0(func_8029F4B4, n);
                }
            }
        } else {
            CALL_A0(func_8029F4B4, 6);
            o = active(rdram);
            if (timer(rdram) <= 60) {
                swc1(rdram, o + reach_target, 0.0f);
            } else if (lwc1(rdram, o + limit) < 1000.0f) {
                CALL_A0(func_802CA1E0, 0x524A0081);
                o = active(rdram);
                swc1(rdram, o + reach_target, 30.0f);
                swc1(rdram, o + word_f8, 30.0f);
            } else {
                swc1(rdram, o + reach_target, 0.0f);
            }
        }
        o = active(rdram);
        set_gpr(ctx, reg::a0, o + word_f8);
        set_gpr(ctx, reg::a1, lw(rdram, o + reach_target));
        set_gpr(ctx, reg::a2, f32_to_bits(4.0f));
        GVDA_CALL(func_802FA544);
        o = active(rdram);
        const float r = lwc1(rdram, o + word_f4) + lwc1(rdram, o + word_f8);
        swc1(rdram, o + word_f4, r);
        if (r < 0.0f) {
            swc1(rdram, o + word_f8, 0.0f);
            swc1(rdram, o + word_f4, 0.0f);
            object::state_timer::store(rdram, o, 0);
        }
    }
    o = active(rdram);
    const float r = lwc1(rdram, o + word_f4);
    const uint16_t a = lhu(rdram, o + 0xCA);
    object::pos_x::store(rdram, o, object::home_x::load(rdram, o) + r * sine(rdram, a));
    object::pos_z::store(rdram, o, object::home_z::load(rdram, o) + r * cosine(rdram, a));
}

// The lunging object: releases eight children when the primary object comes near (again after
// it went beyond 4000), then its state's routine.
GVDA_FUNC(func_8030A93C) {
    uint32_t o = active(rdram);
    if (lh(rdram, o + released) != 0) {
        if (object::reference_distance::load(rdram, o) > 4000.0f) {
            sh(rdram, o + released, 0);
        }
    } else {
        sw(rdram, o + limit, lw(rdram, lunge_limit));
        if (lwc1(rdram, release_reach) > object::reference_distance::load(rdram, o)) {
            for (int32_t i = -4; i < 4; ++i) {
                spawn_offset(rdram, ctx, static_cast<uint32_t>(i), 0, 0, 0, 0, 0x13004F78);
            }
            sh(rdram, active(rdram) + released, 1);
        }
    }
    switch (action(rdram)) {
    case 0:
        GVDA_CALL(func_8030A2A8);
        break;
    case 1:
        CALL_A0(func_8030A390, 1);
        break;
    case 2:
        GVDA_CALL(func_8030A514);
        GVDA_CALL(func_8030A614);
        break;
    case 3:
        GVDA_CALL(func_8030A614);
        break;
    case 4:
        CALL_A0(func_8030A390, 2);
        break;
    default:
        break;
    }
}
