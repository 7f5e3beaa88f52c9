// Object behaviour steps: approach speed-up, state switch and tilt vector.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t slow_down = 0x80338480; // doubles of the game image
constexpr uint32_t speed_limit = 0x80338488;

} // namespace

// Behaviour step: waits for the primary object within 1500, then speeds up on the ground and
// coasts in the air; a hit (bit 0x8000) is served in every state.
GVDA_FUNC(func_802E6114) {
    switch (action(rdram)) {
    case 0: {
        const uint32_t o = active(rdram);
        set_f32(ctx, 12, object::pos_x::load(rdram, o));
        set_f32(ctx, 14, object::pos_y::load(rdram, o));
        set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
        set_gpr(ctx, reg::a3, 1500);
        if (CALL_V0(func_802E5208) == 1) {
            set_action(rdram, 1);
        }
        break;
    }
    case 1: {
        const int16_t m = static_cast<int16_t>(CALL_V0(func_802E4E90));
        const uint32_t o = active(rdram);
        if (m & 0x01) {
            object::forward_speed::store(rdram, o, object::forward_speed::load(rdram, o) + 25.0f);
            if ((m & 0x08) == 0) {
                CALL_A0(func_802CA1E0, 0x30364081);
            }
        } else {
            object::forward_speed::store(
                rdram, o, static_cast<float>(static_cast<double>(object::forward_speed::load(rdram, o)) * ldc1(rdram, slow_down)));
        }
        const uint32_t p = active(rdram);
        if (ldc1(rdram, speed_limit) < static_cast<double>(object::forward_speed::load(rdram, p))) {
            object::forward_speed::store(rdram, p, 75.0f);
        }
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, 600);
        GVDA_CALL(func_802E5824);
        break;
    }
    default:
        break;
    }
    if (object::interaction::load(rdram, active(rdram)) & 0x8000u) {
        GVDA_CALL(func_802E5EA4);
        object::interaction::store(rdram, active(rdram), 0);
    }
}

// Behaviour step: the state machine of the variant.
GVDA_FUNC(func_802E7134) {
    if (object::parameter::load(rdram, active(rdram)) != 0) {
        GVDA_CALL(func_802E7020);
    } else {
        GVDA_CALL(func_802E6ED8);
    }
}

// Orients the model along (cos a sin b, cos a cos b, sin a) from the angles +0xD2 and +0xDA.
GVDA_FUNC(func_802E7FEC) {
    const uint32_t o = active(rdram);
    const uint16_t a = lhu(rdram, o + 0xD2);
    const uint16_t b = lhu(rdram, o + 0xDA);
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, f32_to_bits(cosine(rdram, a) * sine(rdram, b)));
    set_gpr(ctx, reg::a2, f32_to_bits(cosine(rdram, a) * cosine(rdram, b)));
    set_gpr(ctx, reg::a3, f32_to_bits(sine(rdram, a)));
    GVDA_CALL(func_802E42E0);
}
