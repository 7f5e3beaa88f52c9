// Object behaviour routines 0x802C33F4-0x802CA990: stop, trigger tests, an update, scale and floor settling, a table print.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;

namespace {

constexpr uint32_t second_turn_flag = 0x80361264; // s16
constexpr uint32_t active_room = 0x80361250;      // s16
constexpr uint32_t pass_flags = 0x8033D480;       // u32
constexpr uint32_t near_threshold = 0x80337D44;   // f32
constexpr uint32_t far_threshold = 0x80337D48;    // f32
constexpr uint32_t frame_counter = 0x8032D5D4;    // u32
constexpr uint32_t shrink_step = 0x80337DE0;      // f64
constexpr uint32_t printed = 0x80330E9C;          // u8
constexpr uint32_t print_row = 0x80330E94;        // s8
constexpr uint32_t print_lines = 0x80330EA0;      // s8
constexpr uint32_t print_table = 0x8033D180;      // s16[][8]

uint32_t runs(uint8_t* rdram, velkor_context* ctx, uint32_t behaviour) { return CALL_ARGS(func_802A14FC, behaviour); }

// Whether the current object runs one of the two turn-taking behaviours.
bool turn_taker(uint8_t* rdram, velkor_context* ctx) {
    return runs(rdram, ctx, 0x1300277C) != 0 || runs(rdram, ctx, 0x130027F4) != 0;
}

} // namespace

GVDA_FUNC(func_802C33F4) {
    const uint32_t obj = cur(rdram);
    object::forward_speed::store(rdram, obj, 0.0f);
    object::vel_y::store(rdram, obj, 0.0f);
    object::gravity::store(rdram, obj, 0.0f);
}

// v0 = 1 when the object may act: a turn-taker while the second turn is off; another kind
// when its bit 0x08 is set, or in room 10 while pass flag 0x20 is set.
GVDA_FUNC(func_802C3460) {
    uint32_t result;
    if (turn_taker(rdram, ctx)) {
        result = lh(rdram, second_turn_flag) == 0 ? 1 : 0;
    } else if ((object::active_u16::load(rdram, cur(rdram)) & 0x08) != 0) {
        result = 1;
    } else {
        result = object::floor_room::load(rdram, cur(rdram)) == 10 && (lw(rdram, pass_flags) & 0x20) != 0 ? 1 : 0;
    }
    set_gpr(ctx, reg::v0, result);
}

// v0 = 1 when the object is triggered: see each path below.
GVDA_FUNC(func_802C3534) {
    const uint32_t near = runs(rdram, ctx, 0x13002768);
    float threshold = 0.0f;
    if (near == 1) {
        threshold = lwc1(rdram, near_threshold);
    } else if (near == 0) {
        threshold = lwc1(rdram, far_threshold);
    }
    uint32_t result = 0;
    if (turn_taker(rdram, ctx)) {
        result = lh(rdram, second_turn_flag) == 1 ? 1 : 0;
    } else if (object::floor_room::load(rdram, cur(rdram)) == -1) {
        result = threshold > object::reference_distance::load(rdram, cur(rdram)) ? 1 : 0;
    } else if (CALL_V0(func_802C3460) == 1) {
        result = 0;
    } else if (threshold > object::reference_distance::load(rdram, cur(rdram))) {
        const int16_t room = lh(rdram, active_room);
        result = room == 0 || room == object::floor_room::load(rdram, cur(rdram)) ? 1 : 0;
    }
    set_gpr(ctx, reg::v0, result);
}

// Per-frame update of the first variant of the three-variant object.
GVDA_FUNC(func_802C4824) {
    GVDA_CALL(func_802A2320);
    CALL_ARGS(func_802A3E30, 0x80330C98);
    CALL_ARGS(func_802A2348, 78);
    GVDA_CALL(func_802C3748);
    const uint32_t parent = object::parent::load(rdram, cur(rdram));
    if (CALL_ARGS(func_802A1554, parent, 0x13002684) != 0 && object::active::load(rdram, cur(rdram)) == 0) {
        sw(rdram, parent + 0x88, lw(rdram, parent + 0x88) + 1);
    }
    object::interaction::store(rdram, cur(rdram), 0);
}

// A random size from 1.5 to 2.5.
GVDA_FUNC(func_802C7D40) {
    GVDA_CALL(func_80383CB4);
    set_f32(ctx, 12, static_cast<float>(static_cast<double>(get_f32(ctx, 0)) + 1.5));
    GVDA_CALL(func_8029F430);
}

// Rests 5 above the region below; from counter 4 on shrinks by the double step to nothing.
GVDA_FUNC(func_802C7E5C) {
    uint32_t obj = cur(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, obj));
    set_f32(ctx, 14, object::pos_z::load(rdram, obj));
    GVDA_CALL(func_80381BA0);
    const float height = get_f32(ctx, 0);
    if (object::state_timer::load(rdram, cur(rdram)) == 0 && (lw(rdram, frame_counter) & 1) != 0) {
        CALL_ARGS(func_802A0568, cur(rdram));
    }
    obj = cur(rdram);
    object::pos_y::store(rdram, obj, height + 5.0f);
    if (object::state_timer::load(rdram, obj) == 0) {
        sw(rdram, obj + 0xF8, lw(rdram, obj + 0x2C));
    }
    if (lw_s(rdram, obj + 0xF0) >= 4) {
        float s = static_cast<float>(static_cast<double>(lwc1(rdram, obj + 0xF8)) - ldc1(rdram, shrink_step));
        if (s < 0.0f) {
            s = 0.0f;
        }
        swc1(rdram, obj + 0xF8, s);
        object::scale_x::store(rdram, obj, s);
        object::scale_z::store(rdram, obj, s);
    }
}

// Prints a row of the value table once, with the nine formats of a0.
GVDA_FUNC(func_802CA990) {
    const uint32_t formats = gpr(ctx, reg::a0);
    if (lbu(rdram, printed) != 0) {
        return;
    }
    sb(rdram, printed, static_cast<uint8_t>(lbu(rdram, printed) + 1));
    const uint32_t row = print_table + 16 * static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, print_row)));
    for (uint32_t i = 0; i < 8; ++i) {
        CALL_ARGS(func_802CA618, lw(rdram, formats + 4 * i), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, row + 2 * i))));
    }
    const int32_t n = lb(rdram, print_lines);
    CALL_ARGS(func_802CA51C, 0, static_cast<uint32_t>(n - 8));
    CALL_ARGS(func_802CA618, lw(rdram, formats + 32), 0);
    CALL_ARGS(func_802CA51C, 0, static_cast<uint32_t>(7 - n));
}
