// Object routines: mode-indexed set-up tables, bobbing and spinning objects, an ambusher.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"
#include "15_172.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Tables of the game image, by the shared mode k or the object's +0x144.
constexpr uint32_t shape_blocks = 0x80332A8C;   // 2 segmented words
constexpr uint32_t patch_values = 0x80332A94;   // s16 by k
constexpr uint32_t column_blocks = 0x80332AB8;  // segmented words by +0x144
constexpr uint32_t bob_speeds = 0x80332AE0;     // s8 by k
constexpr uint32_t spin_speeds = 0x80332AF8;    // s16 by k
constexpr uint32_t patched_a = 0x07016840;
constexpr uint32_t patched_b = 0x07016904;

constexpr uint32_t word_f4 = 0xF4;   // direction (s32 or f32), a kept address or a top height
constexpr uint32_t word_f8 = 0xF8;   // countdown, kept address or upper bound
constexpr uint32_t word_fc = 0xFC;   // next switching time
constexpr uint32_t bounce = 0x110;   // f32
constexpr uint32_t data_block = 0x218;

int16_t mode(uint8_t* rdram) { return lh(rdram, global::toggle_state); }

uint32_t resolve(uint8_t* rdram, velkor_context* ctx, uint32_t segmented) {
    return CALL_A0(func_80277F50, segmented);
}

// func_802FA9D8(30, 30, n): 30 + 30 (r mod n).
uint32_t next_switch(uint8_t* rdram, velkor_context* ctx, uint32_t n) {
    set_gpr(ctx, reg::a0, 30);
    set_gpr(ctx, reg::a1, 30);
    set_gpr(ctx, reg::a2, n);
    GVDA_CALL(func_802FA9D8);
    return gpr(ctx, reg::v0);
}

} // namespace

// A platform's states; when stood on it bounces (+0x110 from -8.0 back to 0), else it rolls.
GVDA_FUNC(func_80305A58) {
    switch (action(rdram)) {
    case 0:
        GVDA_CALL(func_8030522C);
        break;
    case 1:
        GVDA_CALL(func_803053DC);
        break;
    case 2:
        GVDA_CALL(func_80305474);
        break;
    case 3:
        GVDA_CALL(func_8030586C);
        break;
    case 4:
        GVDA_CALL(func_803058A4);
        break;
    default:
        break;
    }
    uint32_t o = active(rdram);
    if (lh(rdram, o + 0x1AC) == 0) {
        GVDA_CALL(func_80305904);
        return;
    }
    if (lh(rdram, o + 0x1B0) != 0) {
        return;
    }
    if (lh(rdram, o + 0x1B2) == 0 && lw(rdram, lw(rdram, global::reference_object) + 0x214) == o) {
        swc1(rdram, o + bounce, -8.0f);
        sh(rdram, o + 0x1B2, 1);
    }
    set_gpr(ctx, reg::a0, active(rdram) + bounce);
    set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(0.5f));
    GVDA_CALL(func_802FA544);
    o = active(rdram);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + lwc1(rdram, o + bounce));
}

// Drops one child in front of the primary object once it comes within the spawn word's range
// (after the countdown +0xF8).
GVDA_FUNC(func_80306084) {
    uint32_t o = active(rdram);
    const float range = static_cast<float>(static_cast<int32_t>((object::parameter_word::load(rdram, o) >> 16) * 50 + 200));
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, lw(rdram, global::reference_object));
    GVDA_CALL(func_8029E27C);
    const float d = get_f32(ctx, 0);
    o = active(rdram);
    uint32_t p = lw(rdram, global::reference_object);
    if (lw(rdram, o + word_f4) != 0 || !(d < range) ||
        !(object::pos_y::load(rdram, p) - object::pos_y::load(rdram, o) < 1000.0f)) {
        return;
    }
    const int32_t wait = lw_s(rdram, o + word_f8);
    if (wait != 0) {
        sw(rdram, o + word_f8, static_cast<uint32_t>(wait - 1));
        return;
    }
    const uint32_t child = spawn_offset(rdram, ctx, 0, 0, 2000, 0, 84, 0x13004BA8);
    if (child == 0) {
        return;
    }
    const float e = player::forward_speed::load(rdram, player::address) * 28.0f + 100.0f;
    object::state::store(rdram, child, 1);
    p = lw(rdram, global::reference_object);
    const uint16_t a = object::heading_s16::load(rdram, p);
    object::pos_x::store(rdram, child, object::pos_x::load(rdram, p) + e * sine(rdram, a));
    object::pos_z::store(rdram, child, object::pos_z::load(rdram, p) + e * cosine(rdram, a));
    set_gpr(ctx, reg::a0, child);
    set_gpr(ctx, reg::a1, 85);
    set_gpr(ctx, reg::a2, 0x13004BD4);
    GVDA_CALL(func_8029EDCC);
    sw(rdram, active(rdram) + word_f4, 1);
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 50);
    GVDA_CALL(func_802FA964);
    sw(rdram, active(rdram) + word_f8, gpr(ctx, reg::v0));
}

// State 0's routine alone; in the others the height from the y scale, flags and the state's.
GVDA_FUNC(func_803067E8) {
    if (action(rdram) == 0) {
        GVDA_CALL(func_803066D8);
        return;
    }
    const uint32_t o = active(rdram);
    swc1(rdram, o + 0xDC, object::scale_y::load(rdram, o) * 40.0f);
    GVDA_CALL(func_802A2320);
    switch (action(rdram)) {
    case 1:
        GVDA_CALL(func_80306304);
        break;
    case 2:
        GVDA_CALL(func_80306364);
        break;
    case 3:
        GVDA_CALL(func_8030668C);
        break;
    default:
        break;
    }
}

// Set-up: the data block by the parameter's low bit, and the mode's value patched into two
// halfwords of the loaded data.
GVDA_FUNC(func_80306F48) {
    const uint32_t index = static_cast<uint32_t>(object::parameter::load(rdram, active(rdram))) & 1;
    const uint32_t block = resolve(rdram, ctx, lw(rdram, shape_blocks + 4 * index));
    sw(rdram, active(rdram) + data_block, block);
    const uint32_t p = resolve(rdram, ctx, patched_a);
    sw(rdram, active(rdram) + word_f4, p);
    const uint32_t q = resolve(rdram, ctx, patched_b);
    sw(rdram, active(rdram) + word_f8, q);
    const uint16_t v = lhu(rdram, patch_values + 2 * static_cast<uint32_t>(static_cast<int32_t>(mode(rdram))));
    sh(rdram, q, v);
    sh(rdram, p, v);
    sw(rdram, global::data_80361488, 0);
}

// Set-up: the data block by the parameter; the top 330 above, and in mode 3 the object there.
GVDA_FUNC(func_80307930) {
    const uint32_t index = static_cast<uint32_t>(object::parameter::load(rdram, active(rdram)));
    const uint32_t block = resolve(rdram, ctx, lw(rdram, column_blocks + 4 * index));
    uint32_t o = active(rdram);
    sw(rdram, o + data_block, block);
    swc1(rdram, o + word_f4, object::pos_y::load(rdram, o) + 330.0f);
    if (mode(rdram) == 3) {
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 330.0f);
    }
}

// Bobs between home y and +0xF8 at the mode's speed; in mode 2 it changes direction at random
// times and pauses five frames after each.
GVDA_FUNC(func_80307B58) {
    const int16_t k = mode(rdram);
    uint32_t o = active(rdram);
    object::vel_y::store(rdram, o, lwc1(rdram, o + word_f4) * static_cast<float>(lb(rdram, bob_speeds + static_cast<uint32_t>(k))));
    if (k == 2) {
        if (lw_s(rdram, o + word_fc) < timer(rdram)) {
            const int32_t sign = static_cast<int32_t>(CALL_V0(func_80383D1C));
            swc1(rdram, active(rdram) + word_f4, static_cast<float>(sign));
            const uint32_t next = next_switch(rdram, ctx, 6);
            sw(rdram, active(rdram) + word_fc, next);
            object::state_timer::store(rdram, active(rdram), 0);
        } else if (timer(rdram) < 5) {
            object::vel_y::store(rdram, active(rdram), 0.0f);
        }
    }
    GVDA_CALL(func_802A2644);
    o = active(rdram);
    set_gpr(ctx, reg::a0, o + 0xA4);
    set_gpr(ctx, reg::a1, f32_to_bits(object::home_y::load(rdram, o)));
    set_gpr(ctx, reg::a2, lw(rdram, o + word_f8));
    GVDA_CALL(func_802FA2BC);
    if (gpr(ctx, reg::v0) == 1) {
        o = active(rdram);
        swc1(rdram, o + word_f4, -lwc1(rdram, o + word_f4));
    }
}

// Spins at the mode's speed; in mode 2 it changes direction at random times and holds still for
// the first six frames after each.
GVDA_FUNC(func_80307EA4) {
    const int16_t k = mode(rdram);
    object::angular_speed_x::store(rdram, active(rdram), lh(rdram, spin_speeds + 2 * static_cast<uint32_t>(static_cast<int32_t>(k))));
    if (k == 2) {
        if (lw_s(rdram, active(rdram) + word_f8) < timer(rdram)) {
            const uint32_t sign = CALL_V0(func_80383D1C);
            sw(rdram, active(rdram) + word_f4, sign);
            const uint32_t next = next_switch(rdram, ctx, 4);
            sw(rdram, active(rdram) + word_f8, next);
            object::state_timer::store(rdram, active(rdram), 0);
        } else {
            const uint32_t o = active(rdram);
            if (timer(rdram) > 5) {
                object::angular_speed_x::store(rdram, o,
                                               static_cast<int32_t>(mult32(object::angular_speed_x::load(rdram, o), lw_s(rdram, o + word_f4)).lo));
            } else {
                object::angular_speed_x::store(rdram, o, 0);
            }
        }
    }
    const uint32_t o = active(rdram);
    object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) + object::angular_speed_x::load(rdram, o));
}
