// Object step utilities: the steep-floor response, the velocity integrator and the
// replacement by a spawned object.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t no_floor_turn = 0x803383D0; // f64
constexpr uint32_t replacement_model = 149;
constexpr uint32_t replacement_script = 0x13000A14;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

} // namespace

// Whether the step may go onto the floor a0 (height a1) with the displacement (a2, a3);
// without a floor or before a steep rise the yaw is turned and v0 = 0.
GVDA_FUNC(func_802E41A4) {
    const uint32_t floor = gpr(ctx, reg::a0);
    const float height = bits_to_f32(gpr(ctx, reg::a1));
    const float dx = bits_to_f32(gpr(ctx, reg::a2));
    const float dz = bits_to_f32(gpr(ctx, reg::a3));
    if (floor == 0) {
        const uint32_t object = current(rdram);
        const double yaw = static_cast<double>(object::heading::load(rdram, object)) + ldc1(rdram, no_floor_turn);
        object::heading::store(rdram, object, trunc_w(yaw));
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const float nx = surface::normal_x::load(rdram, floor);
    const float ny = surface::normal_y::load(rdram, floor);
    const float nz = surface::normal_z::load(rdram, floor);
    if (static_cast<double>(ny) < 0.5 && height > object::pos_y::load(rdram, current(rdram))) {
        StackFrame frame(ctx, 0x30);
        const uint32_t reflected_x = frame.slot(0x20);
        const uint32_t reflected_z = frame.slot(0x24);
        set_f32(ctx, 12, dx);
        set_f32(ctx, 14, dz);
        set_gpr(ctx, reg::a2, f32_to_bits(nx));
        swc1(rdram, frame.outgoing_arg(0), nz);
        sw(rdram, frame.outgoing_arg(1), reflected_x);
        sw(rdram, frame.outgoing_arg(2), reflected_z);
        GVDA_CALL(func_802E3FAC);
        set_f32(ctx, 12, lwc1(rdram, reflected_z));
        set_f32(ctx, 14, lwc1(rdram, reflected_x));
        GVDA_CALL(func_8037A9A8);
        object::heading::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::v0, 1);
}

// Moves object a0 by its forward speed along its yaw and its vertical speed; the
// velocity is written to the current object.
GVDA_FUNC(func_802E5160) {
    const uint32_t a = gpr(ctx, reg::a0);
    const uint16_t yaw = static_cast<uint16_t>(object::heading_s16::load(rdram, a));
    const float speed = object::forward_speed::load(rdram, a);
    const uint32_t c = current(rdram);
    object::vel_x::store(rdram, c, speed * sine(rdram, yaw));
    object::vel_z::store(rdram, c, speed * cosine(rdram, yaw));
    object::pos_x::store(rdram, a, object::pos_x::load(rdram, a) + object::vel_x::load(rdram, c));
    object::pos_y::store(rdram, a, object::pos_y::load(rdram, a) + object::vel_y::load(rdram, a));
    object::pos_z::store(rdram, a, object::pos_z::load(rdram, a) + object::vel_z::load(rdram, c));
}

// Replaces the current object by a spawned one (model 149) and removes it.
GVDA_FUNC(func_802E5EA4) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, replacement_model);
    set_gpr(ctx, reg::a2, replacement_script);
    GVDA_CALL(func_8029EDCC);
    object::active::store(rdram, current(rdram), 0);
}
