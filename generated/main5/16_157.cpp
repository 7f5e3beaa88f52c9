// Two-level lift platform, short timed states and a fading puff.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t lift_table = 0x803302EC;     // 6-byte entries of the game image
constexpr uint32_t effect_distance = 0x803379C8; // f32 of the game image
constexpr uint32_t growth_divisor = 0x803379D0;  // f64 of the game image
constexpr uint32_t o_limit = 0xF4;               // s32 of the timed handler
constexpr uint32_t o_lower = 0xF4, o_upper = 0xF8, o_middle = 0xFC, o_mode = 0x100;

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
float real(uint8_t* rdram, uint32_t offset) { return object_f32(rdram, current(rdram), offset); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
bool player_on_lift(uint8_t* rdram) { return object::standing_on::load(rdram, player_object(rdram)) == current(rdram); }
float player_y(uint8_t* rdram) { return object::pos_y::load(rdram, player_object(rdram)); }
bool has_behaviour(uint8_t* rdram, velkor_context* ctx, uint32_t behaviour) { return STRETCH16_CALL(func_802A14FC, behaviour) != 0; }

} // namespace

// A state of 20..29 frames.
GVDA_FUNC(func_802AD078) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        GVDA_CALL(func_80383CB4);
        set_field(rdram, o_limit, trunc_w(get_f32(ctx, 0) * 10.0f + 20.0f));
    }
    if (object::state_timer::load(rdram, current(rdram)) > field(rdram, o_limit)) {
        set_field(rdram, 0x14C, 0);
    }
}

// A ten-frame state with an effect on its first frame when the player is near.
GVDA_FUNC(func_802AD1A4) {
    if (object::state_timer::load(rdram, current(rdram)) == 0 && object::reference_distance::load(rdram, current(rdram)) < lwc1(rdram, effect_distance)) {
        STRETCH16_CALL(func_802A50FC, 1);
        STRETCH16_CALL(func_802CA1E0, 0x500CA081);
    }
    if (object::state_timer::load(rdram, current(rdram)) > 9) {
        set_field(rdram, 0x14C, 4);
    }
}

// The lift's set-up from its table entry.
GVDA_FUNC(func_802ADDF8) {
    const uint32_t e = lift_table + 6 * static_cast<uint32_t>(object::parameter::load(rdram, current(rdram)));
    const float lower = static_cast<float>(lh(rdram, e));
    set_real(rdram, o_lower, lower);
    if (lh(rdram, e + 4) != 0) {
        const float upper = static_cast<float>(lh(rdram, e + 2));
        set_real(rdram, o_upper, upper);
        set_real(rdram, o_middle, (lower + upper) * 0.5f);
        set_field(rdram, o_mode, 2);
    } else {
        const float upper = object::home_y::load(rdram, current(rdram));
        set_real(rdram, o_upper, upper);
        set_real(rdram, o_middle, (lower + upper) * 0.5f);
        set_field(rdram, o_mode, has_behaviour(rdram, ctx, 0x13000CFC) ? 1 : 0);
    }
}

// The lift's hidden state: it shows once the player is 1200 away (or at once for one kind).
GVDA_FUNC(func_802AD76C) {
    GVDA_CALL(func_8029F6BC);
    if (has_behaviour(rdram, ctx, 0x13000C64)) {
        GVDA_CALL(func_8029F694);
    } else if (object::reference_distance::load(rdram, current(rdram)) > 1200.0f) {
        set_field(rdram, 0x14C, 3);
        GVDA_CALL(func_8029F694);
    }
}

// The lift at rest; the player boarding starts its move.
GVDA_FUNC(func_802AD8F0) {
    set_real(rdram, 0xB0, 0.0f);
    const int32_t mode = field(rdram, o_mode);
    if (mode == 2) {
        if (player_on_lift(rdram)) {
            set_field(rdram, 0x14C, object::pos_y::load(rdram, current(rdram)) > real(rdram, o_middle) ? 2 : 1);
        }
        return;
    }
    int32_t next = 1;
    if (real(rdram, o_middle) < player_y(rdram) || mode == 1) {
        object::pos_y::store(rdram, current(rdram), real(rdram, o_upper));
        next = 2;
    } else {
        object::pos_y::store(rdram, current(rdram), real(rdram, o_lower));
    }
    if (player_on_lift(rdram)) {
        set_field(rdram, 0x14C, next);
    }
}

// The lift falls to its lower height.
GVDA_FUNC(func_802ADB88) {
    STRETCH16_CALL(func_802CA190, 0x40020001);
    if (object::state_timer::load(rdram, current(rdram)) == 0 && STRETCH16_CALL(func_802A3CFC) != 0) {
        GVDA_CALL(func_802AD8BC);
    }
    STRETCH16_CALL(func_8029E3E8, current(rdram) + 0xB0, f32_to_bits(-10.0f), f32_to_bits(-2.0f));
    const uint32_t o = current(rdram);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + real(rdram, 0xB0));
    if (object::pos_y::load(rdram, o) < real(rdram, o_lower)) {
        object::pos_y::store(rdram, o, real(rdram, o_lower));
        switch (field(rdram, o_mode)) {
        case 1:
            set_field(rdram, 0x14C, 4);
            break;
        case 2:
            set_field(rdram, 0x14C, 3);
            break;
        case 0:
            set_field(rdram, 0x14C, real(rdram, o_middle) < player_y(rdram) ? 1 : 3);
            break;
        default:
            break;
        }
    }
}

// A puff that drifts, grows and fades, and removes itself once nearly clear.
GVDA_FUNC(func_802ADFD8) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        set_field(rdram, 0xC8, object::heading::load(rdram, player_object(rdram)));
        STRETCH16_CALL(func_802A308C, current(rdram), f32_to_bits(10.0f));
    }
    GVDA_CALL(func_802A2644);
    const int32_t opacity = field(rdram, 0x17C) - 42;
    set_field(rdram, 0x17C, opacity);
    set_f32(ctx, 12, static_cast<float>(static_cast<double>(254 - opacity) / ldc1(rdram, growth_divisor) + 0.5));
    GVDA_CALL(func_8029F430);
    if (field(rdram, 0x17C) < 2) {
        STRETCH16_CALL(func_802A0568, current(rdram));
    }
}
