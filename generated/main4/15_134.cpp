// Object ground and level steps.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t special_script = 0x13001850;
constexpr uint32_t placement_a = global::data_803377cc; // f32 of the game image
constexpr uint32_t placement_b = global::data_803377d0; // f32 of the game image
constexpr float placement_c = 321.577f;

void update_flags(uint8_t* rdram, uint32_t clear, uint32_t set) {
    const uint32_t o = active(rdram);
    object::move_status::store(rdram, o, (object::move_status::load(rdram, o) & ~clear) | set);
}

float level(uint8_t* rdram, velkor_context* ctx, float a, float c) {
    set_f32(ctx, 12, a);
    set_f32(ctx, 14, c);
    GVDA_CALL(func_802A0D84);
    return get_f32(ctx, 0);
}

} // namespace

// Puts the active object down: placed when it runs the special script, movement cleared, and
// the new state a2 entered with the speeds (f12, f14) unless it may not move.
GVDA_FUNC(func_802A0380) {
    const float a = get_f32(ctx, 12), b = get_f32(ctx, 14);
    const uint32_t state = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a0, special_script);
    GVDA_CALL(func_80277F50);
    if (object::behaviour_script::load(rdram, active(rdram)) == gpr(ctx, reg::v0)) {
        set_f32(ctx, 12, lwc1(rdram, placement_a));
        set_f32(ctx, 14, lwc1(rdram, placement_b));
        set_gpr(ctx, reg::a2, f32_to_bits(placement_c));
        GVDA_CALL(func_8029F7D8);
    }
    GVDA_CALL(func_802A05D4);
    GVDA_CALL(func_8029F620);
    object::secondary_state::store(rdram, active(rdram), 0);
    float speed = 0.0f;
    if ((object::interaction_sub_flags::load(rdram, active(rdram)) & 0x10u) == 0 && a != 0.0f) {
        object::state::store(rdram, active(rdram), static_cast<int32_t>(state));
        speed = a;
    }
    set_f32(ctx, 12, speed);
    set_f32(ctx, 14, b);
    GVDA_CALL(func_802A0234);
}

// The active object's ground height is the floor height under it.
GVDA_FUNC(func_802A0604) {
    StackFrame frame(ctx, 0x28);
    const uint32_t o = active(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, frame.slot(0x24));
    GVDA_CALL(func_80381900);
    object::floor_height::store(rdram, active(rdram), get_f32(ctx, 0));
}

// The vertical step of the active object against its level (f12, f14, a2) and ground, keeping
// its movement flags.
GVDA_FUNC(func_802A0E68) {
    const float a = get_f32(ctx, 12), b = get_f32(ctx, 14), c = bits_to_f32(gpr(ctx, reg::a2));
    update_flags(rdram, 0x0004, 0);
    if ((object::move_status::load(rdram, active(rdram)) & 0x0010u) && object::vel_y::load(rdram, active(rdram)) > 5.0f) {
        update_flags(rdram, 0x0078, 0x1000);
    }
    if (object::move_status::load(rdram, active(rdram)) & 0x0078u) {
        update_flags(rdram, 0x0008, 0);
        const float h = level(rdram, ctx, a, c);
        uint32_t o = active(rdram);
        if (h > object::pos_y::load(rdram, o)) {
            set_f32(ctx, 12, a);
            set_f32(ctx, 14, b);
            GVDA_CALL(func_802A0AB0);
        } else if (object::pos_y::load(rdram, o) < object::floor_height::load(rdram, o)) {
            object::pos_y::store(rdram, o, object::floor_height::load(rdram, o));
            update_flags(rdram, 0x0078, 0);
        } else {
            object::pos_y::store(rdram, o, h);
            object::vel_y::store(rdram, o, 0.0f);
            update_flags(rdram, 0x0060, 0x0010);
        }
    } else {
        const float h = level(rdram, ctx, a, 0.0f);
        if (h < object::pos_y::load(rdram, active(rdram))) {
            set_f32(ctx, 12, a);
            set_f32(ctx, 14, b);
            GVDA_CALL(func_802A0BDC);
        } else {
            update_flags(rdram, 0x0003, 0x0008);
        }
    }
    if ((object::move_status::load(rdram, active(rdram)) & 0x0033u) == 0) {
        update_flags(rdram, 0, 0x0080);
    } else {
        update_flags(rdram, 0x0080, 0);
    }
}
