// Slope start, rising floor, ceiling placement, a group-5 step and two animation counters.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// f32 of the game data used by the rising floor.
constexpr uint32_t rise_reference = 0x803366B8;
constexpr uint32_t rise_lower_bound = 0x803366BC;
constexpr uint32_t rise_numerator = 0x803366C0;
constexpr int16_t rising_floor_kind = 56;

// Starts animation `number` on the current object; true once it reached its last frame.
bool animation_ended(uint8_t* rdram, velkor_context* ctx, int16_t number) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(number));
    GVDA_CALL(func_8029F4B4);
    GVDA_CALL(func_8029FF04);
    return gpr(ctx, reg::v0) != 0;
}

} // namespace

// Starts action a1 (argument a2) facing along or against the floor slope at speed 16.
GVDA_FUNC(func_80255654) {
    const uint32_t record = gpr(ctx, reg::a0);
    const int16_t floor_yaw = player::floor_yaw::load(rdram, record);
    const int16_t d = static_cast<int16_t>(floor_yaw - player::facing_yaw::load(rdram, record));
    if (d < -16383 || d > 16383) {
        player::forward_speed::store(rdram, record, -16.0f);
        player::facing_yaw::store(rdram, record, static_cast<int16_t>(floor_yaw + 0x8000));
    } else {
        player::forward_speed::store(rdram, record, 16.0f);
        player::facing_yaw::store(rdram, record, floor_yaw);
    }
    GVDA_CALL(func_80252CF4);
}

// Lifts player a0 over a rising floor.
GVDA_FUNC(func_802569F8) {
    const uint32_t record = gpr(ctx, reg::a0);
    if (player::action::load(rdram, record) == 0x008008A9) {
        return;
    }
    const float h = player::pos_y::load(rdram, record) - lwc1(rdram, rise_reference);
    if (surface::kind::load(rdram, player::floor::load(rdram, record)) != rising_floor_kind) {
        return;
    }
    if (!(h > lwc1(rdram, rise_lower_bound)) || !(h < 2000.0f)) {
        return;
    }
    const float t = h >= 0.0f ? lwc1(rdram, rise_numerator) / (h + 200.0f) : 50.0f;
    float vy = player::vel_y::load(rdram, record);
    if (vy < t) {
        vy += t * 0.125f;
        if (t < vy) {
            vy = t;
        }
        player::vel_y::store(rdram, record, vy);
    }
}

// Advances the first sequence counter when its animation ends (below 3, or at 6 or 7).
GVDA_FUNC(func_80257060) {
    if (animation_ended(rdram, ctx, lh(rdram, global::sequence_selector_0))) {
        const int16_t counter = lh(rdram, global::sequence_selector_0);
        if (counter < 3 || counter == 6 || counter == 7) {
            sh(rdram, global::sequence_selector_0, static_cast<uint16_t>(counter + 1));
        }
    }
}

// Advances the counter of the current object's side when its animation ends (at 0 or 2).
GVDA_FUNC(func_802570DC) {
    const uint32_t k = object::pos_x::load(rdram, lw(rdram, global::current_object)) >= 0.0f ? 1 : 0;
    const uint32_t counter_address = global::sequence_selector_1 + 2 * k;
    if (animation_ended(rdram, ctx, lh(rdram, counter_address))) {
        const int16_t counter = lh(rdram, counter_address);
        if (counter == 0 || counter == 2) {
            sh(rdram, counter_address, static_cast<uint16_t>(counter + 1));
        }
    }
}

// Stops player a0 and places it 160 below the ceiling.
GVDA_FUNC(func_8025EED0) {
    const uint32_t record = gpr(ctx, reg::a0);
    player::forward_speed::store(rdram, record, 0.0f);
    player::forward_vel_x::store(rdram, record, 0.0f);
    player::forward_vel_z::store(rdram, record, 0.0f);
    player::pos_y::store(rdram, record, player::ceiling_height::load(rdram, record) - 160.0f);
    set_gpr(ctx, reg::a0, player::vel_x::at(record));
    set_gpr(ctx, reg::a1, global::position_sum_start);
    GVDA_CALL(func_80378800);
    set_gpr(ctx, reg::a0, player::object::load(rdram, record) + 0x20);
    set_gpr(ctx, reg::a1, player::pos_x::at(record));
    GVDA_CALL(func_80378800);
}

// Step of one action of group 5.
GVDA_FUNC(func_8025F970) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, record);
    if ((input & 0x4) != 0) {
        GVDA_CALL(func_8025F384);
        return;
    }
    const uint16_t timer = player::action_timer::load(rdram, record);
    if (timer >= 28 && (input & 0xF) != 0) {
        set_gpr(ctx, reg::a0, record);
        GVDA_CALL(func_8025F4B4);
        set_gpr(ctx, reg::a0, record);
        GVDA_CALL(func_80253218);
        return;
    }
    if (timer == 10) {
        set_gpr(ctx, reg::a0, record);
        set_gpr(ctx, reg::a1, 0x24098081);
        set_gpr(ctx, reg::a2, 0x20000);
        GVDA_CALL(func_80251120);
    }
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0x0C400201);
    GVDA_CALL(func_8025F644);
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_8025F560);
    if (object::animation_frame::load(rdram, player::object::load(rdram, record)) == 17) {
        player::action::store(rdram, record, 0x0000054D);
    }
    set_gpr(ctx, reg::v0, 0);
}
