// State handlers of a five-state behaviour.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t companion_behaviour = 0x130052D0;
constexpr uint32_t wake_sound = 0x506D0081;
constexpr uint32_t done_event = 1046;

// Fields of this behaviour.
constexpr uint32_t mode = 0xF8;
constexpr uint32_t steps = 0xFC;
constexpr uint32_t direction = 0x100;
constexpr uint32_t phase = 0x104;
constexpr uint32_t side = 0x108;        // f32
constexpr uint32_t height = 0x10C;      // f32
constexpr uint32_t swing = 0x110;       // f32
constexpr uint32_t paused = 0x1AC;


uint32_t approach(uint8_t* rdram, velkor_context* ctx, uint32_t f, float target, float step) {
    return CALL_ARGS(func_802FA544, cur(rdram) + f, f32_to_bits(target), f32_to_bits(step));
}

bool p_high(uint8_t* rdram, velkor_context* ctx) { return CALL_ARGS(func_8030E384, 400) != 0; }

// The exchange with P (func_802A4BE4) with its last mode value.
bool exchange(uint8_t* rdram, velkor_context* ctx, uint32_t last) { return CALL_ARGS(func_802A4BE4, 2, 0, 162, last) != 0; }

int32_t by_parity(int32_t n) { return (n & 1) != 0 ? 1 : -1; }

} // namespace

// v0 = 1 when a0 as a float is greater than P's z minus O's home z.
GVDA_FUNC(func_8030E384) {
    const float n = static_cast<float>(gpr_s(ctx, reg::a0));
    const float d = object::pos_z::load(rdram, other(rdram)) - object::home_z::load(rdram, cur(rdram));
    set_gpr(ctx, reg::v0, n > d ? 1 : 0);
}

// Creates a companion on side a0 (1 or -1) with model a1 and behaviour a2, turned a quarter turn.
GVDA_FUNC(func_8030E3E0) {
    const int32_t s = gpr_s(ctx, reg::a0);
    const uint32_t model = gpr(ctx, reg::a1);
    const uint32_t behaviour = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 48);
    set_args(ctx, {static_cast<uint32_t>(s), static_cast<uint32_t>(-500 * s), 0, 300});
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(1.5f));
    sw(rdram, frame.outgoing_arg(1), cur(rdram));
    sw(rdram, frame.outgoing_arg(2), model);
    sw(rdram, frame.outgoing_arg(3), behaviour);
    const uint32_t child = CALL_V0(func_8029EFFC);
    if (child != 0) {
        object::rotation_y::store(rdram, child, object::rotation_y::load(rdram, child) - s * 0x4000);
    }
}

// State 0: the two companions on the first frame; state 1 when P comes within 500.
GVDA_FUNC(func_8030E488) {
    if (object::state_timer::load(rdram, cur(rdram)) != 0) {
        if (object::reference_distance::load(rdram, cur(rdram)) < 500.0f) {
            play(rdram, ctx, wake_sound);
            object::state::store(rdram, cur(rdram), 1);
        }
        return;
    }
    CALL_ARGS(func_8030E3E0, static_cast<uint32_t>(-1), 88, companion_behaviour);
    CALL_ARGS(func_8030E3E0, 1, 89, companion_behaviour);
}

// State 1: swings its value up and down every 150 frames while the mode is 2; state 2 when level and allowed.
GVDA_FUNC(func_8030E52C) {
    if (field(rdram, mode) != 2) {
        object::state_timer::store(rdram, cur(rdram), 0);
        return;
    }
    if (object::state_timer::load(rdram, cur(rdram)) <= 5) {
        return;
    }
    if (object::sub_state::load(rdram, cur(rdram)) == 0) {
        CALL_ARGS(func_80320E3C, 0, 60, 40);
        object::sub_state::store(rdram, cur(rdram), object::sub_state::load(rdram, cur(rdram)) + 1);
    }
    if (lwc1(rdram, cur(rdram) + swing) == 0.0f && CALL_V0(func_802575A8) != 0) {
        object::state::store(rdram, cur(rdram), 2);
        return;
    }
    if (object::state_timer::load(rdram, cur(rdram)) > 150) {
        if (approach(rdram, ctx, swing, 0.0f, 10.0f) != 0) {
            object::state_timer::store(rdram, cur(rdram), 0);
        }
    } else if (object::state_timer::load(rdram, cur(rdram)) > 90) {
        approach(rdram, ctx, swing, 300.0f, 10.0f);
    }
}

// State 2: the first exchange with P; state 3 when it has completed.
GVDA_FUNC(func_8030E688) {
    if (exchange(rdram, ctx, 117)) {
        object::state::store(rdram, cur(rdram), 3);
    }
}

// State 3: steps through its phases and directions; state 4 when the mode is 0.
GVDA_FUNC(func_8030E6D4) {
    if (field(rdram, mode) == 0) {
        object::state::store(rdram, cur(rdram), 4);
        return;
    }
    if (field(rdram, paused) != 0 || field(rdram, direction) != 0) {
        return;
    }
    if (field(rdram, phase) != 0) {
        if (approach(rdram, ctx, swing, 1.0f, 0.02f) == 0) {
            return;
        }
        if (field(rdram, phase) < 0) {
            if (!p_high(rdram, ctx)) {
                set_field(rdram, phase, field(rdram, phase) + 1);
                if (field(rdram, phase) == 0) {
                    set_field(rdram, phase, 1);
                }
            }
        } else {
            set_field(rdram, phase, field(rdram, phase) - 1);
        }
        if (field(rdram, phase) != 0 && field(rdram, phase) != 1) {
            set_field(rdram, steps, field(rdram, steps) + 1);
            set_field(rdram, direction, by_parity(field(rdram, steps)));
        }
    }
    if (field(rdram, phase) != 0) {
        return;
    }
    set_field(rdram, steps, field(rdram, steps) + 1);
    if (p_high(rdram, ctx)) {
        set_field(rdram, phase, -8);
        set_float_field(rdram, swing, 1.0f);
        set_float_field(rdram, side, 0.0f);
    } else if (field(rdram, mode) != 2 || static_cast<int32_t>(div32(field(rdram, steps), 6).hi) != 0) {
        set_field(rdram, direction, by_parity(field(rdram, steps)));
    } else {
        set_field(rdram, phase, 8);
        set_float_field(rdram, swing, 0.0f);
        if ((CALL_V0(func_80383BB0) & 1) != 0) {
            set_field(rdram, steps, 1);
            set_float_field(rdram, side, -1.0f);
        } else {
            set_field(rdram, steps, 0);
            set_float_field(rdram, side, 1.0f);
        }
        set_float_field(rdram, height, object::pos_z::load(rdram, other(rdram)));
        const float z = object::pos_z::load(rdram, cur(rdram));
        CALL_ARGS(func_802FA2BC, cur(rdram) + height, f32_to_bits(z + 400.0f), f32_to_bits(z + 1600.0f));
    }
}

// State 4: the second exchange at frame 60 with a spawn; ends the object after frame 120.
GVDA_FUNC(func_8030E9E0) {
    const int32_t t = object::state_timer::load(rdram, cur(rdram));
    if (t == 60) {
        if (exchange(rdram, ctx, 118)) {
            set_f32(ctx, 12, 0.0f);
            set_f32(ctx, 14, -900.0f);
            set_gpr(ctx, reg::a2, f32_to_bits(-3700.0f));
            GVDA_CALL(func_802F2B88);
        } else {
            object::state_timer::store(rdram, cur(rdram), object::state_timer::load(rdram, cur(rdram)) - 1);
        }
    } else if (t > 120) {
        CALL_ARGS(func_80321BAC, done_event);
        CALL_ARGS(func_802A0568, cur(rdram));
    }
}
