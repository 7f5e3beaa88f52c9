// Objects that seek or avoid a nearby object, and height following.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t found_object = 0x6C;   // u32 of the seeker
constexpr uint32_t target_height = 0xF8;  // f32
constexpr uint32_t margin = 0x104;        // f32: speed offset or band margin
constexpr uint32_t near_margin = 0x108;   // f32
constexpr uint32_t turn_offset = 0x110;   // s32
constexpr uint32_t wander_limit = 0x80337CC4; // f32 of the game image

void start_animation(uint8_t* rdram, velkor_context* ctx, uint32_t index) { CALL_A0(func_8029F4B4, index); }

void turn_toward(uint8_t* rdram, velkor_context* ctx, uint32_t yaw, uint32_t step) {
    set_gpr(ctx, reg::a0, yaw);
    set_gpr(ctx, reg::a1, step);
    GVDA_CALL(func_8029E5EC);
}

} // namespace

// Action routine: waits for a nearby object of one kind, with a three-step exchange with the
// primary object meanwhile.
GVDA_FUNC(func_802BF1D8) {
    StackFrame frame(ctx, 0x28);
    const uint32_t distance_slot = frame.slot(0x24);
    set_gpr(ctx, reg::a0, 0x130020E8);
    set_gpr(ctx, reg::a1, distance_slot);
    GVDA_CALL(func_8029F9EC);
    const uint32_t found = gpr(ctx, reg::v0);
    set_f32(ctx, 12, 4.0f);
    GVDA_CALL(func_8029F430);
    start_animation(rdram, ctx, 3);
    const float distance = lwc1(rdram, distance_slot);
    const bool near = distance < 500.0f;
    if (found != 0 && distance < 300.0f) {
        set_action(rdram, 1);
        sw(rdram, found + 0x88, 1);
        sw(rdram, active(rdram) + found_object, found);
    } else {
        const uint32_t o = active(rdram);
        const int32_t sub = object::sub_state::load(rdram, o);
        if (sub == 0) {
            set_f32(ctx, 12, 300.0f);
            set_f32(ctx, 14, 100.0f);
            if (CALL_V0(func_802A48BC) != 0 && !near) {
                object::sub_state::store(rdram, active(rdram), object::sub_state::load(rdram, active(rdram)) + 1);
            }
        } else if (sub == 1) {
            set_gpr(ctx, reg::a0, 2);
            set_gpr(ctx, reg::a1, 1);
            set_gpr(ctx, reg::a2, 162);
            set_gpr(ctx, reg::a3, 57);
            if (CALL_V0(func_802A4BE4) != 0) {
                object::sub_state::store(rdram, active(rdram), object::sub_state::load(rdram, active(rdram)) + 1);
            }
        } else if (sub == 2) {
            if (object::reference_distance::load(rdram, o) > 450.0f) {
                object::sub_state::store(rdram, o, 0);
            }
        }
    }
    if (CALL_A0(func_802A0008, 1) != 0) {
        CALL_A0(func_802CA1E0, 0x502D0081);
    }
}

// Per-frame routine: the action table, the movement step and the footstep sound.
GVDA_FUNC(func_802BF3C0) {
    const uint32_t o = active(rdram);
    object::active_u16::store(rdram, o, object::active_u16::load(rdram, o) | 0x400);
    GVDA_CALL(func_802A2320);
    CALL_A0(func_802A3E30, 0x80330B38);
    CALL_A0(func_802A2348, static_cast<uint32_t>(-78));
    CALL_A0(func_802BED7C, 1);
    object::interaction::store(rdram, active(rdram), 0);
}

// Action routine: walks toward the primary object until it is near or far enough.
GVDA_FUNC(func_802BF57C) {
    start_animation(rdram, ctx, 0);
    uint32_t o = active(rdram);
    object::forward_speed::store(rdram, o, lwc1(rdram, o + margin) + 3.0f);
    turn_toward(rdram, ctx, static_cast<uint32_t>(object::reference_angle::load(rdram, o)),
                static_cast<uint32_t>(lw_s(rdram, o + turn_offset) + 1536));
    o = active(rdram);
    const float distance = object::reference_distance::load(rdram, o);
    if (distance < lwc1(rdram, o + near_margin) + 300.0f || lwc1(rdram, wander_limit) < distance) {
        set_action(rdram, 0);
    }
    GVDA_CALL(func_802BF424);
}

// Action routine: walks toward the nearest object of one kind, or away once within 200.0.
GVDA_FUNC(func_802BF90C) {
    const uint32_t found = CALL_A0(func_8029F95C, 0x13002088);
    if (found != 0) {
        const uint32_t o = active(rdram);
        object::forward_speed::store(rdram, o, object::reference_distance::load(rdram, o) < 1000.0f ? 2.0f : 0.0f);
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, found);
        GVDA_CALL(func_8029E2F8);
        const float distance = get_f32(ctx, 0);
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, found);
        GVDA_CALL(func_8029E694);
        const int32_t yaw = static_cast<int16_t>(gpr(ctx, reg::v0));
        turn_toward(rdram, ctx, static_cast<uint32_t>(distance > 200.0f ? yaw : yaw + 0x8000), 1024);
        start_animation(rdram, ctx, 0);
    }
    GVDA_CALL(func_802BF424);
}

// a0 = step: the height approaches the target while it lies inside a band around the parent's.
GVDA_FUNC(func_802C0C0C) {
    const int32_t step = gpr_s(ctx, reg::a0);
    const uint32_t o = active(rdram);
    const float parent_y = object::pos_y::load(rdram, object::parent::load(rdram, o));
    const float y = object::pos_y::load(rdram, o);
    const float w = lwc1(rdram, o + margin);
    if (parent_y - 100.0f - w < y && y < parent_y + 1000.0f + w) {
        set_f32(ctx, 12, y);
        set_f32(ctx, 14, lwc1(rdram, o + target_height));
        set_gpr(ctx, reg::a2, f32_to_bits(static_cast<float>(step)));
        GVDA_CALL(func_8029E494);
        object::pos_y::store(rdram, active(rdram), get_f32(ctx, 0));
    }
}
