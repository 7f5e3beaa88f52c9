// Small routines shared by the object behaviours.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t lowest_drop_height = 0x803377BC; // f32, game data
constexpr uint32_t default_distance = 0x803377C0;   // f32, game data
constexpr uint32_t action_of_interest = 0x00880456;
constexpr uint16_t blink_bit = 0x10;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

// f0 = the height of the surface below the current object.
float floor_below_current(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t obj = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, obj));
    set_f32(ctx, 14, object::pos_y::load(rdram, obj));
    set_gpr(ctx, reg::a2, lw(rdram, obj + 0xA8));
    GVDA_CALL(func_80381794);
    return get_f32(ctx, 0);
}

void place_by_parent(uint8_t* rdram, velkor_context* ctx, float x, float y, float z) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    GVDA_CALL(func_8029F7D8);
}

} // namespace

// Places the current object at its parent's position plus (f12, f14, a2) turned by the
// parent's heading.
GVDA_FUNC(func_8029F7D8) {
    const uint32_t x = get_fpr_bits(ctx, 12), y = get_fpr_bits(ctx, 14), z = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a0, object::parent::load(rdram, current(rdram)));
    set_gpr(ctx, reg::a1, x);
    set_gpr(ctx, reg::a2, y);
    set_gpr(ctx, reg::a3, z);
    GVDA_CALL(func_8029F6E0);
}

// Drops the current object onto the surface below it.
GVDA_FUNC(func_8029F848) {
    GVDA_CALL(func_8029F620);
    object::pos_y::store(rdram, current(rdram), floor_below_current(rdram, ctx));
    if (lwc1(rdram, lowest_drop_height) > object::pos_y::load(rdram, current(rdram))) {
        place_by_parent(rdram, ctx, 0.0f, 0.0f, -70.0f);
        object::pos_y::store(rdram, current(rdram), floor_below_current(rdram, ctx));
    }
}

// f0 = the distance to the nearest object of script a0, or the default distance.
GVDA_FUNC(func_8029F998) {
    StackFrame frame(ctx, 0x20);
    const uint32_t distance = frame.slot(0x1C);
    set_gpr(ctx, reg::a1, distance);
    GVDA_CALL(func_8029F9EC);
    set_f32(ctx, 0, lwc1(rdram, gpr(ctx, reg::v0) != 0 ? distance : default_distance));
}

// Holds the current animation two frames before its end.
GVDA_FUNC(func_8029FEA4) {
    const uint32_t obj = current(rdram);
    const int16_t frame = object::animation_frame::load(rdram, obj);
    const int16_t count = lh(rdram, object::animation::load(rdram, obj) + 0x08);
    if (frame == count - 2) {
        object::animation_frame::store(rdram, obj, static_cast<int16_t>(frame - 1));
    }
}

// v0 = 1 when the player's action is 0x00880456.
GVDA_FUNC(func_802A0154) {
    set_gpr(ctx, reg::v0, player::action::load(rdram, player::address) == action_of_interest ? 1 : 0);
}

// Sets the current object's vertical speed to f12 and starts animation a1.
GVDA_FUNC(func_802A0198) {
    object::vel_y::store(rdram, current(rdram), get_f32(ctx, 12));
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a1));
    GVDA_CALL(func_8029F4B4);
}

// Gives the current object model a0 of the model table.
GVDA_FUNC(func_802A04C0) {
    const uint32_t table = lw(rdram, global::model_table_pointer);
    object::model::store(rdram, current(rdram), lw(rdram, table + 4 * gpr(ctx, reg::a0)));
}

// Takes the event bits a0 of the current object; v0 = 1 when any was set.
GVDA_FUNC(func_802A0514) {
    const uint32_t obj = current(rdram), mask = gpr(ctx, reg::a0);
    const uint32_t events = object::interaction::load(rdram, obj);
    if ((events & mask) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    object::interaction::store(rdram, obj, events & ~mask);
    set_gpr(ctx, reg::v0, 1);
}

// Keeps the current object out of the overlap pass.
GVDA_FUNC(func_802A05B4) { object::overlap_off::store(rdram, current(rdram), -1); }

// v0 = |a1 - a0| as 16-bit angles (0 .. 32767).
GVDA_FUNC(func_802A11A8) {
    int32_t d = static_cast<int16_t>(gpr(ctx, reg::a1) - gpr(ctx, reg::a0));
    if (d == -32768) {
        d = -32767;
    }
    if (d < 0) {
        d = -d;
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(d));
}

// Moves the current object up by f12 on even timer frames and down on odd ones.
GVDA_FUNC(func_802A18DC) {
    const uint32_t obj = current(rdram);
    const float step = get_f32(ctx, 12);
    const float y = object::pos_y::load(rdram, obj);
    object::pos_y::store(rdram, obj, (object::state_timer::load(rdram, obj) & 1) != 0 ? y - step : y + step);
}

// Sets the value-4 flag of object a0.
GVDA_FUNC(func_802A19AC) {
    const uint32_t obj = gpr(ctx, reg::a0);
    object::node_flags::store(rdram, obj, object::node_flags::load(rdram, obj) | 0x4);
}

// One motion step of the current object along its heading.
GVDA_FUNC(func_802A2644) {
    GVDA_CALL(func_802A1308);
    GVDA_CALL(func_802A25B4);
}

// f0 = |f12| (-0.0 stays -0.0).
GVDA_FUNC(func_802A3634) {
    const float value = get_f32(ctx, 12);
    set_f32(ctx, 0, value < 0.0f ? -value : value);
}

// Blinks the current object from timer a0 on; v0 = 1 on a shown frame after a1 blinks.
GVDA_FUNC(func_802A36A4) {
    const uint32_t obj = current(rdram);
    const int32_t start = gpr_s(ctx, reg::a0), count = gpr_s(ctx, reg::a1);
    const int32_t timer = object::state_timer::load(rdram, obj);
    uint32_t result = 0;
    if (timer >= start) {
        const int32_t e = timer - start;
        const uint16_t flags = object::node_flags::load(rdram, obj);
        if ((e & 1) != 0) {
            object::node_flags::store(rdram, obj, flags | blink_bit);
            if (count < e / 2) {
                result = 1;
            }
        } else {
            object::node_flags::store(rdram, obj, flags & ~blink_bit);
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// Does nothing but store its arguments in their home slots.
GVDA_FUNC(func_802A3B28) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 0, gpr(ctx, reg::a0));
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
}

// The reference-object test with the further limit 4096.
GVDA_FUNC(func_802A48BC) {
    set_gpr(ctx, reg::a2, 4096);
    GVDA_CALL(func_802A47A0);
}

// Starts animation a0; v0 = 1 once it has reached its last frames.
GVDA_FUNC(func_802A5288) {
    GVDA_CALL(func_8029F4B4);
    GVDA_CALL(func_8029FF04);
}

// Marks the object update and the current object's activity bit 0x20.
GVDA_FUNC(func_802A5460) {
    sw(rdram, global::object_update_flags, lw(rdram, global::object_update_flags) | 0xA);
    const uint32_t obj = current(rdram);
    object::active_u16::store(rdram, obj, object::active_u16::load(rdram, obj) | 0x20);
}

// Calls the spawner with (f12, f14, a2) while the current object is raised by a3 plus
// the height adjustment.
GVDA_FUNC(func_802A5588) {
    const float raise = bits_to_f32(gpr(ctx, reg::a3));
    const float y0 = object::pos_y::load(rdram, current(rdram));
    object::pos_y::store(rdram, current(rdram),
                         y0 + (raise + static_cast<float>(lh(rdram, global::height_adjustment))));
    GVDA_CALL(func_802F2B88);
    object::pos_y::store(rdram, current(rdram), y0);
}

// The current object's first overlap height from bits 16-23 of its parameter word.
GVDA_FUNC(func_802A6C20) {
    const uint32_t obj = current(rdram);
    const uint32_t bits = (object::parameter_word::load(rdram, obj) >> 16) & 0xFF;
    object::hit_height::store(rdram, obj, static_cast<float>(static_cast<int32_t>(10 * bits)));
}
