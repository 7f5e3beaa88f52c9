// Oscillating scale, shake and small object routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

// Both addresses hold doubles and have to be read with ldc1; a float load would take only the
// upper half of the value.
constexpr uint32_t wobble_x_amplitude = 0x80337930; // double
constexpr uint32_t wobble_y_amplitude = 0x80337938; // double
constexpr uint32_t launch_size_record = 0x803301F4;

using word_f0 = Field<int32_t, 0xF0>;
using phase_f4 = Field<int32_t, 0xF4>;
using phase_f4_angle = Field<int16_t, 0xF6>;
using phase_f8 = Field<int32_t, 0xF8>;
using phase_f8_angle = Field<int16_t, 0xFA>;
using phase_step_fc = Field<int32_t, 0xFC>;
using phase_step_100 = Field<int32_t, 0x100>;
using launch_lift = Field<float, 0x110>;
using parameter_low_byte = Field<int8_t, 0x147>;
using interaction_flags = Field<uint32_t, 0x190>;

} // namespace

// Wobbles the scale; rises out of the region box it has left, leaving a follower behind.
GVDA_FUNC(func_802A88A4) {
    // The lookup takes x in f12 and z in f14 and returns the height in f0, which is copied out
    // before another call can overwrite it.
    set_f32(ctx, 12, object::pos_x::load(rdram, current(rdram)));
    set_f32(ctx, 14, object::pos_z::load(rdram, current(rdram)));
    GVDA_CALL(func_80381BA0);
    const float height = get_f32(ctx, 0);
    uint32_t obj = current(rdram);
    // The phase is a 32-bit word, but the sine uses only its low halfword, at +0xF6 in big-endian
    // order. It therefore wraps by itself: phase 0x14000 reads as 0x4000, a quarter turn, where
    // the scale is 1 plus the full amplitude. The sum is made in double and narrowed only when
    // stored.
    object::scale_x::store(rdram, obj, static_cast<float>(1.0 + static_cast<double>(sine(rdram, static_cast<uint16_t>(phase_f4_angle::load(rdram, obj)))) * ldc1(rdram, wobble_x_amplitude)));
    phase_f4::store(rdram, obj, phase_f4::load(rdram, obj) + phase_step_fc::load(rdram, obj));
    // The height has its own phase and its own step, so the two axes can swing at different rates.
    object::scale_y::store(rdram, obj, static_cast<float>(1.0 + static_cast<double>(sine(rdram, static_cast<uint16_t>(phase_f8_angle::load(rdram, obj)))) * ldc1(rdram, wobble_y_amplitude)));
    phase_f8::store(rdram, obj, phase_f8::load(rdram, obj) + phase_step_100::load(rdram, obj));
    // Once above the box the object rises 5 units a frame, which keeps this test true as long as
    // the box height does not climb after it.
    if (height < object::pos_y::load(rdram, obj)) {
        object::active::store(rdram, obj, 0);
        object::pos_y::store(rdram, obj, object::pos_y::load(rdram, obj) + 5.0f);
        // A follower is spawned only when the free list has an object to give; with an empty list
        // the rise goes on without one.
        if (lw(rdram, global::free_object_list) != 0) {
            spawn_child(rdram, ctx, obj, 165, 0x13002D28);
        }
    }
    obj = current(rdram);
    if ((object::interaction::load(rdram, obj) & 0x8000) != 0) {
        remove_object(rdram, ctx, obj);
    }
}

// Timed shake, then a swing of the yaw, then the next action.
GVDA_FUNC(func_802A9114) {
    // The timer is read once and drives the whole sequence: shake at 0 to 3, swing at 6 to 21, end
    // after 25. The frames between these ranges change nothing.
    const int32_t t = object::state_timer::load(rdram, current(rdram));
    if (t == 0) {
        object_sound(rdram, ctx, 0x500EF081);
    }
    const uint32_t obj = current(rdram);
    if (t <= 3) {
        // Halving the timer keeps each side for two frames: the offsets are -2, -2, +2 and +2.
        // They add up to zero, so the object ends where it began.
        const float shake = (static_cast<float>((t / 2) & 1) - 0.5f) * 4.0f;
        object::pos_x::store(rdram, obj, object::pos_x::load(rdram, obj) + shake);
        object::pos_z::store(rdram, obj, object::pos_z::load(rdram, obj) + shake);
    } else if (t >= 6 && t <= 21) {
        // Sixteen steps of 1024 cover a quarter of the sine. From phase 0 the yaw leaves its base
        // slowly and comes to about 16305 beyond it at the last step. The base is the signed low
        // parameter byte times 256, so 0xC0 means -16384.
        const float swing = sine(rdram, static_cast<uint16_t>(phase_f4_angle::load(rdram, obj))) * 16384.0f +
                            static_cast<float>(parameter_low_byte::load(rdram, obj) * 256);
        object::heading::store(rdram, obj, trunc_w(swing));
        phase_f4::store(rdram, obj, phase_f4::load(rdram, obj) + 1024);
    } else if (t > 25) {
        // Clearing the phase lets the next swing start from the base yaw again.
        phase_f4::store(rdram, obj, 0);
        object::state::store(rdram, obj, 5);
    }
}

// Follows the parent while the parent is drawn.
GVDA_FUNC(func_802A94F8) {
    const uint32_t parent = object::parent::load(rdram, current(rdram));
    if ((object::node_flags::load(rdram, parent) & 1) == 0) {
        GVDA_CALL(func_8029F66C);
        return;
    }
    GVDA_CALL(func_8029F620);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, parent);
    GVDA_CALL(func_8029F120);
    // The heading is copied after the call above, so the parent's value stands whatever that call
    // left there. The pitch goes from the parent's angle_x into this object's rotation_x, which is
    // a different field.
    object::heading::store(rdram, current(rdram), object::heading::load(rdram, parent));
    object::rotation_x::store(rdram, current(rdram), object::angle_x::load(rdram, parent));
}

// Handles the parent's request with speeds 40.0, 40.0 and flags 64.
GVDA_FUNC(func_802A9708) {
    // Only f12, f14 and a2 are filled in here; a0 and a1 reach func_802A958C just as the caller
    // set them.
    set_f32(ctx, 12, 40.0f);
    set_f32(ctx, 14, 40.0f);
    set_gpr(ctx, reg::a2, 64);
    GVDA_CALL(func_802A958C);
}

// Moves the float at a0 toward a1 by a2 without passing it; 1 when it was already there.
GVDA_FUNC(func_802A98C4) {
    // a0 is an address, while a1 and a2 carry floats as raw bits in integer registers. The step
    // has to be positive, since a negative one would move the value away from the target.
    const uint32_t address = gpr(ctx, reg::a0);
    const float target = bits_to_f32(gpr(ctx, reg::a1));
    const float step = bits_to_f32(gpr(ctx, reg::a2));
    const float value = lwc1(rdram, address);
    if (value > target) {
        const float moved = value - step;
        // The result is clamped to the target. Going from 10 to 12 by 5 stores 12 and still
        // returns 0; only the next call returns 1, so a caller learns of the arrival one call
        // late.
        swc1(rdram, address, moved < target ? target : moved);
        set_gpr(ctx, reg::v0, 0);
    } else if (value < target) {
        const float moved = value + step;
        swc1(rdram, address, moved > target ? target : moved);
        set_gpr(ctx, reg::v0, 0);
    } else {
        set_gpr(ctx, reg::v0, 1);
    }
}

GVDA_FUNC(func_802AA3C8) {
    phase_f8::store(rdram, current(rdram), 1600);
    phase_f4::store(rdram, current(rdram), 0);
}

// Two-state spinner: spins for 126 frames with its sound, rests for 60.
GVDA_FUNC(func_802AA774) {
    const uint32_t obj = current(rdram);
    // State 0 rests and any other state spins. The timer tests are strict: 126 still spins and 127
    // switches to rest.
    if (object::state::load(rdram, obj) != 0) {
        object::angular_speed_y::store(rdram, obj, 256);
        if (object::state_timer::load(rdram, obj) > 126) {
            object::state::store(rdram, obj, 0);
        }
        object_sound_2(rdram, ctx, 0x40080001);
    } else {
        object::angular_speed_y::store(rdram, obj, 0);
        if (object::state_timer::load(rdram, obj) > 60) {
            object::state::store(rdram, obj, object::state::load(rdram, obj) + 1);
        }
    }
    GVDA_CALL(func_802A2BC4);
}

// Chooses model 121 when the file's flags of the selected course hold the object's bit.
GVDA_FUNC(func_802AAF48) {
    uint32_t obj = current(rdram);
    // Without bit 0x400 the object takes over its parent's parameter word, and this has to happen
    // before the top byte is read below.
    if ((interaction_flags::load(rdram, obj) & 0x400) == 0) {
        object::parameter_word::store(rdram, obj, object::parameter_word::load(rdram, object::parent::load(rdram, obj)));
    }
    // Only the top byte matters here: 0x03000000 passes 3.
    set_gpr(ctx, reg::a0, object::parameter_word::load(rdram, current(rdram)) >> 24);
    GVDA_CALL(func_802A3F24);
    // The mask is saved at once because the next call returns its own flags in v0.
    const uint32_t mask = gpr(ctx, reg::v0);
    // The file and course numbers count from 1 and the routine is given indexes from 0, so file 1
    // becomes 0.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(lh(rdram, global::selector_word) - 1));
    GVDA_CALL(func_8027A1C8);
    if ((mask & gpr(ctx, reg::v0)) != 0) {
        set_gpr(ctx, reg::a0, 121);
        GVDA_CALL(func_802A04C0);
    }
    object_sound(rdram, ctx, 0x8057FF91);
}

GVDA_FUNC(func_802AB158) {
    object::forward_speed::store(rdram, current(rdram), 0.0f);
    object::home_y::store(rdram, current(rdram), object::pos_y::load(rdram, current(rdram)));
}

GVDA_FUNC(func_802AB70C) {
    GVDA_CALL(func_802AB5C8);
    // The counter goes up after the call, so the call still sees the old count; func_802AB748 does
    // it the other way round.
    word_f0::store(rdram, current(rdram), word_f0::load(rdram, current(rdram)) + 1);
}

// Counts its frames; removed after blinking from frame 200 on.
GVDA_FUNC(func_802AB748) {
    word_f0::store(rdram, current(rdram), word_f0::load(rdram, current(rdram)) + 1);
    set_gpr(ctx, reg::a0, 200);
    set_gpr(ctx, reg::a1, 20);
    GVDA_CALL(func_802A36A4);
    if (gpr(ctx, reg::v0) == 1) {
        // The call below still runs after the removal, so the current record has to stay readable
        // until then.
        remove_object(rdram, ctx, current(rdram));
    }
    GVDA_CALL(func_802AB5C8);
}

// Set-up of a launched object: random upward and forward speeds and heading.
GVDA_FUNC(func_802AB7A4) {
    // The draws come in a fixed order: upward speed, forward speed, heading. Swapping them changes
    // the launch that a given random sequence yields. Two units of 0.5 with no extra lift give 35
    // upward and 5 forward.
    const float up = random_unit(rdram, ctx);
    object::vel_y::store(rdram, current(rdram), launch_lift::load(rdram, current(rdram)) + (up * 10.0f + 30.0f));
    const float forward = random_unit(rdram, ctx);
    object::forward_speed::store(rdram, current(rdram), 10.0f * forward);
    object::heading::store(rdram, current(rdram), static_cast<int32_t>(random_u16(rdram, ctx)));
    set_gpr(ctx, reg::a0, 0x1300091C);
    GVDA_CALL(func_802A148C);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, launch_size_record);
    GVDA_CALL(func_802A34A4);
    GVDA_CALL(func_802A05B4);
}
