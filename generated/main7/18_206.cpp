// Walking object scaled by its size: states 0 to 2 and its two routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t hop_velocity = 0x80338A74; // f32 of the game image, per unit of size
constexpr uint32_t acceleration = 0x80338A78;
constexpr uint32_t footstep_speed = 0x80338A7C;
constexpr uint32_t chase_distance = 0x80338A80;
constexpr uint32_t walk_speed = 0x80338A84;
constexpr uint32_t hop_sound = 0x502F0081;
constexpr uint32_t footstep_sound = 0x50200081;

// Fields of this behaviour.
constexpr uint32_t variant = 0xF4;
constexpr uint32_t size = 0xF8;          // f32
constexpr uint32_t choice_hold = 0xFC;
constexpr uint32_t target_yaw = 0x100;
constexpr uint32_t turning = 0x108;
constexpr uint32_t target_speed = 0x10C; // f32, per unit of size


void face_p(uint8_t* rdram) { set_field(rdram, target_yaw, object::reference_angle::load(rdram, cur(rdram))); }

} // namespace

// Hop: sound, state 2, straight up by the size.
GVDA_FUNC(func_802FF518) {
    play(rdram, ctx, hop_sound);
    object::state::store(rdram, cur(rdram), 2);
    object::forward_speed::store(rdram, cur(rdram), 0.0f);
    object::vel_y::store(rdram, cur(rdram), lwc1(rdram, hop_velocity) * float_field(rdram, size));
}

// Hands bits 2-7 of the parameter to the linked object (when it is another object).
GVDA_FUNC(func_802FF584) {
    if (object::parent::load(rdram, cur(rdram)) == cur(rdram)) {
        return;
    }
    const auto bits = static_cast<uint32_t>(object::parameter::load(rdram, cur(rdram)));
    CALL_ARGS(func_8029CE58, object::parent::load(rdram, cur(rdram)), (bits >> 2) & 0x3F);
    const uint32_t linked = object::parent::load(rdram, cur(rdram));
    const uint32_t handed = (static_cast<uint32_t>(object::parameter::load(rdram, cur(rdram))) & 0xFC) << 6;
    object::parameter_word::store(rdram, linked, object::parameter_word::load(rdram, linked) | handed);
}

// State 0: walks about home, chases P within range, hops now and then.
GVDA_FUNC(func_802FF600) {
    set_f32(ctx, 12, 1000.0f);
    GVDA_CALL(func_802FBAB4);
    set_f32(ctx, 12, float_field(rdram, target_speed) * float_field(rdram, size));
    set_f32(ctx, 14, lwc1(rdram, acceleration));
    GVDA_CALL(func_802FA5D0);
    if (float_field(rdram, target_speed) > lwc1(rdram, footstep_speed)) {
        CALL_ARGS(func_802FA428, 2, 17, footstep_sound);
    }
    if (field(rdram, turning) != 0) {
        set_field(rdram, turning, static_cast<int32_t>(CALL_ARGS(func_802FB0CC, static_cast<uint32_t>(field(rdram, target_yaw)), 512)));
        return;
    }
    if (object::reference_distance::load(rdram, cur(rdram)) >= lwc1(rdram, chase_distance)) {
        face_p(rdram);
        set_field(rdram, choice_hold, static_cast<int32_t>(CALL_ARGS(func_802FA964, 20, 30)));
    }
    const int32_t v = static_cast<int32_t>(CALL_ARGS(func_802FB01C, cur(rdram) + target_yaw));
    if (v != 0) {
        set_field(rdram, turning, v);
    } else {
        set_field(rdram, turning, 0);
        if (object::reference_distance::load(rdram, cur(rdram)) < 500.0f) {
            if (float_field(rdram, target_speed) <= 2.0f) {
                GVDA_CALL(func_802FF518);
            }
            face_p(rdram);
            set_float_field(rdram, target_speed, 20.0f);
        } else {
            set_float_field(rdram, target_speed, lwc1(rdram, walk_speed));
            if (field(rdram, choice_hold) != 0) {
                set_field(rdram, choice_hold, field(rdram, choice_hold) - 1);
            } else if ((CALL_V0(func_80383BB0) & 3) != 0) {
                set_field(rdram, target_yaw, static_cast<int32_t>(CALL_ARGS(func_802FAA64, 8192)));
                set_field(rdram, choice_hold, static_cast<int32_t>(CALL_ARGS(func_802FA964, 100, 100)));
            } else {
                GVDA_CALL(func_802FF518);
                set_field(rdram, target_yaw, static_cast<int32_t>(CALL_ARGS(func_802FAA64, 0x6000)));
            }
        }
    }
    CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(field(rdram, target_yaw)), 512);
}

// State 1: the defeat for variant 2, else a hop away toward P's direction.
GVDA_FUNC(func_802FF868) {
    if (field(rdram, variant) == 2) {
        GVDA_CALL(func_802FF584);
        object::interaction_value_2::store(rdram, cur(rdram), 0);
        GVDA_CALL(func_802FB128);
        return;
    }
    GVDA_CALL(func_802FF518);
    face_p(rdram);
    set_field(rdram, turning, 0);
}

// State 2: in the air after a hop; state 0 on touching down.
GVDA_FUNC(func_802FF8E8) {
    CALL_ARGS(func_802FADD4, 0);
    if ((object::move_status::load(rdram, cur(rdram)) & 0x3) != 0) {
        object::state::store(rdram, cur(rdram), 0);
    } else {
        CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(field(rdram, target_yaw)), 2048);
    }
}
