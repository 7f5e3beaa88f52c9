// Player moving-state handlers: the pre-check, a decelerating walk, slides to a stop and
// the braking sequence.
#include "gvda/game.h"
#include "gvda/records.h"
#include "16_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_calls;

namespace {

constexpr uint32_t brake_rate = 0x80336B04;  // f32
constexpr uint32_t brake_floor = 0x80336B08; // f32
constexpr uint32_t side_landing_table = 0x8032DC80; // the movement table of state 0x04000473



uint32_t ground_step(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    return call3(rdram, ctx, callee_slots[fn::func_80255D88], state);
}

} // namespace

// State 0x00800457: a decelerating walk after a move, with the kick on input 0x0080.
GVDA_FUNC(func_802665B4) {
    const uint32_t state = gpr(ctx, reg::a0);
    if (call3(rdram, ctx, callee_slots[fn::func_80265458], state) != 0) {
        enter_state(rdram, ctx, state, 0x00000050);
        return;
    }
    if (player::action_state_s16::load(rdram, state) == 0 && (player::input::load(rdram, state) & 0x0080) != 0) {
        enter_state(rdram, ctx, state, 0x018008AC);
        return;
    }
    player::action_state_s16::store(rdram, state, 1);
    call3(rdram, ctx, callee_slots[fn::func_80274F10], state);
    const float speed = player::forward_speed::load(rdram, state);
    if (speed >= 0.0f) {
        call3(rdram, ctx, callee_slots[fn::func_80265080], state, f32_to_bits(0.5f));
    } else {
        const float slower = speed + 8.0f;
        player::forward_speed::store(rdram, state, slower >= 0.0f ? 0.0f : slower);
        call3(rdram, ctx, callee_slots[fn::func_80264B54], state);
    }
    switch (ground_step(rdram, ctx, state)) {
    case 0: enter_state(rdram, ctx, state, 0x0100088C); break;
    case 1: player::frame_flags::store(rdram, state, player::frame_flags::load(rdram, state) | 0x01); break;
    default: break;
    }
    set_gpr(ctx, reg::v0, 0);
}

// State 0x00020464: the shared slide with animation 116, its speed 100 and the step.
GVDA_FUNC(func_80268BFC) {
    const uint32_t state = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, 116);
    set_gpr(ctx, reg::a2, 100);
    set_gpr(ctx, reg::a3, 0);
    sw(rdram, frame.outgoing_arg(0), player::action_argument::load(rdram, state));
    GVDA_CALL(func_802687B8);
    set_gpr(ctx, reg::v0, 0);
}

// State 0x04000473: exits, else a slide to a stop with animation 190, the drawn
// character turned while it still moves.
GVDA_FUNC(func_802691D8) {
    const uint32_t state = gpr(ctx, reg::a0);
    // The exits read a movement table and a jump setter (a1, a2): this landing's is the table of the
    // eight at 0x8032DC50 that no other landing names (0x8032DC80), with the setter its siblings pass.
    if (call3(rdram, ctx, callee_slots[fn::func_80268F78], state, side_landing_table, 0x802530A0) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    if (call3(rdram, ctx, callee_slots[fn::func_80268DCC], state, 190, 0x0100088C) != 2) {
        const uint32_t body = player::object::load(rdram, state);
        object::node_angle_y::store(rdram, body, static_cast<int16_t>(object::node_angle_y::load(rdram, body) + 0x8000));
    }
    set_gpr(ctx, reg::v0, 0);
}

// Braking: animation a1 for six frames, then a2 until the counter passes 12 and a3 is
// entered; the fifth argument on leaving the ground.
GVDA_FUNC(func_80269640) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t braking = gpr(ctx, reg::a1);
    const uint32_t after = gpr(ctx, reg::a2);
    const uint32_t end = gpr(ctx, reg::a3);
    const uint32_t airborne = stack_arg(rdram, ctx, 0);
    const int32_t count = player::action_timer_s16::load(rdram, state);
    const int32_t next = static_cast<int16_t>(count + 1);
    player::action_timer_s16::store(rdram, state, static_cast<int16_t>(next));
    uint32_t animation;
    if (count > 5) {
        if (next > 12) {
            enter_state(rdram, ctx, state, end);
            return;
        }
        animation = after;
    } else {
        float value = player::floor_gauge::load(rdram, state) - lwc1(rdram, brake_rate) * static_cast<float>(7 - next);
        if (value < 1.0f) {
            value = lwc1(rdram, brake_floor);
        }
        player::floor_gauge::store(rdram, state, value);
        call3(rdram, ctx, callee_slots[fn::func_8025118C], state);
        animation = braking;
    }
    call3(rdram, ctx, callee_slots[fn::func_802509B8], state, animation);
    call3(rdram, ctx, callee_slots[fn::func_80264D80], state, f32_to_bits(0.95f));
    if (ground_step(rdram, ctx, state) == 0) {
        enter_state(rdram, ctx, state, airborne);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Pre-check of the moving states: deep water, then the input exits.
GVDA_FUNC(func_80269830) {
    const uint32_t state = gpr(ctx, reg::a0);
    const int32_t water = static_cast<int16_t>(player::field_76::load(rdram, state));
    if (player::pos_y::load(rdram, state) < static_cast<float>(water - 100)) {
        call3(rdram, ctx, callee_slots[fn::func_80253488], state);
        return;
    }
    const uint32_t code = player::action::load(rdram, state);
    const uint16_t input = player::input::load(rdram, state);
    const bool locked = (code & 0x00020000) != 0;
    if (locked || (input & 0x0400) == 0) {
        if ((input & 0x0040) != 0) {
            call3(rdram, ctx, callee_slots[fn::func_80253178], state, 0x00020339, 0);
            return;
        }
        if (locked || player::display_value::load(rdram, state) >= 256) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        call3(rdram, ctx, callee_slots[fn::func_80253178], state, 0x00021311, 0);
        return;
    }
    call3(rdram, ctx, callee_slots[fn::func_80253178], state, 0x00020226, 0);
}
