// Hovering object that dives at P or swells and fires: states 0 to 3.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t look_offsets = 0x803328B8;  // s16 per look-around step
constexpr uint32_t reach_state0 = 0x80338A5C;  // f32 of the game image
constexpr uint32_t reach_state1 = 0x80338A60;
constexpr uint32_t first_swell_rate = 0x80338A64;
constexpr uint32_t stop_rate = 0x80338A68;
constexpr uint32_t fire_sound = 0x50558081;

// Fields of this behaviour.
constexpr uint32_t look_step = 0xF4;
constexpr uint32_t look_yaw = 0xFC;
constexpr uint32_t dive_accel = 0x100; // f32
constexpr uint32_t dive_pitch = 0x104;
constexpr uint32_t climb_roll = 0x108;
constexpr uint32_t swell_rate = 0x10C; // f32

uint32_t to_p(uint8_t* rdram) { return static_cast<uint32_t>(object::reference_angle::load(rdram, cur(rdram))); }

// P counts as in reach at or past the constant (O out of its home radius) or nearer than 2000.
bool in_reach(uint8_t* rdram, uint32_t constant) {
    const float d = object::reference_distance::load(rdram, cur(rdram));
    return d >= lwc1(rdram, constant) || d < 2000.0f;
}

uint32_t with_f12_f14(uint8_t* rdram, velkor_context* ctx, fn::Id f, float f12, float f14) {
    set_f32(ctx, 12, f12);
    set_f32(ctx, 14, f14);
    callee_slots[f](rdram, ctx);
    return gpr(ctx, reg::v0);
}

// func_802FA4C4: the pitch toward P from `below` under O's height.
uint32_t pitch_to_p(uint8_t* rdram, velkor_context* ctx, float below) {
    set_f32(ctx, 12, below);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_802FA4C4);
    return gpr(ctx, reg::v0);
}

} // namespace

// State 0: grows to 1.5, then faces P when in reach or looks around two or three times.
GVDA_FUNC(func_802FE988) {
    object::forward_speed::store(rdram, cur(rdram), 0.0f);
    if (CALL_ARGS(func_802FA544, cur(rdram) + object::scale_x::offset, f32_to_bits(1.5f), f32_to_bits(0.02f)) == 0) {
        return;
    }
    if (in_reach(rdram, reach_state0)) {
        CALL_ARGS(func_802FA748, to_p(rdram), 768);
        if (CALL_ARGS(func_8029E5EC, to_p(rdram), 768) != 0) {
            object::state::store(rdram, cur(rdram), 1);
        }
        return;
    }
    if (field(rdram, look_step) >= 3 || field(rdram, look_step) == 2 + static_cast<int32_t>(CALL_V0(func_80383BB0) & 1)) {
        set_field(rdram, look_step, 0);
        object::state::store(rdram, cur(rdram), 1);
    } else {
        const int32_t step = field(rdram, look_step);
        set_field(rdram, look_yaw, object::heading::load(rdram, cur(rdram)) +
                                       lh(rdram, look_offsets + 2 * static_cast<uint32_t>(step)));
        set_field(rdram, look_step, step + 1);
    }
}

// State 1: approaches P and chooses to fire (3) or dive (2); stops and looks again when P is out of reach.
GVDA_FUNC(func_802FEB00) {
    if (!in_reach(rdram, reach_state1)) {
        if (with_f12_f14(rdram, ctx, fn::func_802FA5D0, 0.0f, lwc1(rdram, stop_rate)) != 0) {
            object::state::store(rdram, cur(rdram), 0);
        }
        return;
    }
    with_f12_f14(rdram, ctx, fn::func_802FA5D0, 10.0f, 0.5f);
    CALL_ARGS(func_802FA748, to_p(rdram), 1024);
    CALL_ARGS(func_8029E5EC, to_p(rdram), 512);
    if (static_cast<int32_t>(CALL_ARGS(func_802A11A8, to_p(rdram),
                                       static_cast<uint32_t>(object::rotation_y::load(rdram, cur(rdram))))) >= 8192) {
        return;
    }
    if (!(object::pos_y::load(rdram, cur(rdram)) - object::pos_y::load(rdram, other(rdram)) > 400.0f ||
          object::reference_distance::load(rdram, cur(rdram)) < 400.0f)) {
        return;
    }
    if (object::parameter::load(rdram, cur(rdram)) != 0 && (CALL_V0(func_80383BB0) & 1) != 0) {
        object::state::store(rdram, cur(rdram), 3);
        swc1(rdram, cur(rdram) + swell_rate, lwc1(rdram, first_swell_rate));
        return;
    }
    object::state::store(rdram, cur(rdram), 2);
    set_field(rdram, dive_pitch, static_cast<int32_t>(pitch_to_p(rdram, ctx, -200.0f)));
    const uint32_t a = static_cast<uint16_t>(field(rdram, dive_pitch));
    object::forward_speed::store(rdram, cur(rdram), 25.0f * cosine(rdram, a));
    object::vel_y::store(rdram, cur(rdram), -25.0f * sine(rdram, a));
    swc1(rdram, cur(rdram) + dive_accel, object::vel_y::load(rdram, cur(rdram)) / -30.0f);
}

// State 2: the dive, then the climb back with a random roll; state 1 once level with the roll at 0.
GVDA_FUNC(func_802FED50) {
    if (object::vel_y::load(rdram, cur(rdram)) < 0.0f) {
        object::vel_y::store(rdram, cur(rdram),
                             object::vel_y::load(rdram, cur(rdram)) + lwc1(rdram, cur(rdram) + dive_accel));
        CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(object::rotation_y::load(rdram, cur(rdram))), 2048);
        CALL_ARGS(func_802FA6D4, static_cast<uint32_t>(field(rdram, dive_pitch)), 1024);
        GVDA_CALL(func_80383CB4);
        set_field(rdram, climb_roll, 4096 * trunc_w(3.0f * get_f32(ctx, 0)) - 4096);
        object::state_timer::store(rdram, cur(rdram), 0);
        return;
    }
    CALL_ARGS(func_802FA6D4, 0, 256);
    CALL_ARGS(func_802FA7BC, static_cast<uint32_t>(field(rdram, climb_roll)), 300);
    const int32_t roll = object::rotation_z::load(rdram, cur(rdram));
    object::heading::store(rdram, cur(rdram), object::heading::load(rdram, cur(rdram)) - static_cast<int32_t>(div32(roll, 4).lo));
    CALL_ARGS(func_802FA748, static_cast<uint32_t>(object::heading::load(rdram, cur(rdram))), 2048);
    if (object::pos_y::load(rdram, other(rdram)) + 200.0f > object::pos_y::load(rdram, cur(rdram))) {
        with_f12_f14(rdram, ctx, fn::func_802FA618, 20.0f, 0.5f);
    } else if (with_f12_f14(rdram, ctx, fn::func_802FA618, 0.0f, 0.5f) != 0) {
        if (object::rotation_z::load(rdram, cur(rdram)) == 0) {
            object::state::store(rdram, cur(rdram), 1);
        }
        set_field(rdram, climb_roll, 0);
    }
}

// State 3: faces P, swells and fires a child at P; state 0 when the swell is over.
GVDA_FUNC(func_802FEF18) {
    object::forward_speed::store(rdram, cur(rdram), 0.0f);
    if (CALL_ARGS(func_802FA748, to_p(rdram), 2048) == 0) {
        object::state_timer::store(rdram, cur(rdram), 0);
        return;
    }
    object::heading::store(rdram, cur(rdram), object::rotation_y::load(rdram, cur(rdram)));
    const int32_t v = static_cast<int32_t>(
        CALL_ARGS(func_802FAAC8, cur(rdram) + swell_rate, f32_to_bits(1.2f), f32_to_bits(1.1f)));
    if (v == -1) {
        object::state::store(rdram, cur(rdram), 0);
    } else if (v == 1) {
        StackFrame frame(ctx, 48);
        const uint32_t p_at = frame.slot(0x2E); // the pitch, a halfword clamped in place
        sh(rdram, p_at, static_cast<uint16_t>(pitch_to_p(rdram, ctx, 0.0f)));
        CALL_ARGS(func_802FA25C, p_at, 2048, 0x3000);
        play(rdram, ctx, fire_sound);
        set_args(ctx, {0, 38, 20, f32_to_bits(2.5f)});
        sw(rdram, frame.outgoing_arg(0), 203);
        sw(rdram, frame.outgoing_arg(1), f32_to_bits(25.0f));
        sw(rdram, frame.outgoing_arg(2), f32_to_bits(20.0f));
        sw(rdram, frame.outgoing_arg(3), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, p_at))));
        GVDA_CALL(func_8030CD30);
    }
}
