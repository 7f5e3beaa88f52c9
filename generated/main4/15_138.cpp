// Effect objects: fading, ring spawning and parameter records.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// The effect parameter record read by func_802A32AC.
constexpr uint32_t effect_count = global::effect_record + 1;    // u8
constexpr uint32_t effect_byte = global::effect_record + 3;     // u8
constexpr uint32_t effect_size = global::size_value;            // f32
constexpr uint32_t effect_size_step = global::data_803301e0;    // f32

constexpr uint32_t set_up_record = global::data_803301c0;
constexpr uint32_t action_handlers = 0x80330298;
constexpr uint32_t wide_size = 0x8033794C;      // f32 of the game image
constexpr uint32_t fade_divisor_rising = 0x80337950; // f64
constexpr uint32_t fade_divisor_falling = 0x80337958; // f64
constexpr uint32_t steep_limit = 0x80337968;    // f64
constexpr uint32_t shrink_start = 0x8033799C;   // f32
constexpr uint32_t shrink_step = 0x803379A0;    // f32
constexpr uint32_t shrink_frames = global::get_function; // s16 at 0x8033D2C0
constexpr uint32_t start_sounds = global::sound_code_words;
constexpr uint32_t later_sounds = global::data_80330290;
constexpr uint32_t ring_script = 0x13000A78;
constexpr uint32_t ring_model = 139;

// Object words of these effects.
constexpr uint32_t saved_scale = 0xF4;  // f32 (a byte of +0x188 in func_802ABEE4)
constexpr uint32_t fade_step = 0xF8;    // s32
constexpr uint32_t fade_rising = 0xFC;  // s32
constexpr uint32_t under_surface = 0x1C0; // address of a surface record
constexpr uint32_t contact_sounds = 0x1B0; // s32 count

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t id) {
    set_gpr(ctx, reg::a0, id);
    GVDA_CALL(func_802CA1E0);
}

void set_scale(uint8_t* rdram, velkor_context* ctx, float s) {
    set_f32(ctx, 12, s);
    GVDA_CALL(func_8029F430);
}

} // namespace

// Sets the active object up from its set-up record.
GVDA_FUNC(func_802AA948) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, set_up_record);
    GVDA_CALL(func_802A34A4);
}

// First frame: the hit sizes from the spawn parameters; every frame the contacts cleared.
GVDA_FUNC(func_802AAB54) {
    uint32_t o = active(rdram);
    if (object::state_timer::load(rdram, o) == 0) {
        const uint32_t b = object::parameter_word::load(rdram, o) >> 24;
        float radius;
        if (b == 0) {
            radius = 85.0f;
        } else if (b == 255) {
            radius = lwc1(rdram, wide_size);
        } else {
            radius = static_cast<float>(static_cast<double>(static_cast<int32_t>(b)) * 10.0);
        }
        object::hit_radius::store(rdram, o, radius);
        object::hit_height::store(rdram, o, 50.0f);
    }
    o = active(rdram);
    object::interaction::store(rdram, o, 0);
}

// A fading object: moves, keeps its vertical speed at most 100.0 and shrinks with its opacity.
GVDA_FUNC(func_802AAC48) {
    if (object::state_timer::load(rdram, active(rdram)) == 0) {
        GVDA_CALL(func_802A1308);
        const uint32_t o = active(rdram);
        swc1(rdram, o + saved_scale, object::scale_x::load(rdram, o));
        const int32_t variant = object::parameter::load(rdram, o);
        if (variant == 2 || variant == 3) {
            object::opacity::store(rdram, o, 254);
            sw(rdram, o + fade_step, static_cast<uint32_t>(variant == 2 ? -21 : -13));
            sw(rdram, o + fade_rising, variant == 2 ? 0 : 1);
        }
    }
    GVDA_CALL(func_802A25B4);
    set_f32(ctx, 12, object::drag::load(rdram, active(rdram)));
    GVDA_CALL(func_802A079C);
    uint32_t o = active(rdram);
    if (object::vel_y::load(rdram, o) > 100.0f) {
        object::vel_y::store(rdram, o, 100.0f);
    }
    if (object::state_timer::load(rdram, o) > 20) {
        deactivate_active(rdram, ctx);
    }
    o = active(rdram);
    if (object::opacity::load(rdram, o) != 0) {
        object::opacity::store(rdram, o, object::opacity::load(rdram, o) + lw_s(rdram, o + fade_step));
        if (object::opacity::load(rdram, o) < 2) {
            deactivate_active(rdram, ctx);
        }
        o = active(rdram);
        const int32_t opacity = object::opacity::load(rdram, o);
        const double saved = lwc1(rdram, o + saved_scale);
        double s;
        if (lw(rdram, o + fade_rising) != 0) {
            s = static_cast<double>(254 - opacity) / ldc1(rdram, fade_divisor_rising) * saved;
        } else {
            s = static_cast<double>(opacity) / ldc1(rdram, fade_divisor_falling) * saved;
        }
        set_scale(rdram, ctx, static_cast<float>(s));
    }
}

// Fills the effect parameter record (count a0, byte a1, size a2) and spawns the effect.
GVDA_FUNC(func_802AAE8C) {
    const int32_t count = gpr_s(ctx, reg::a0);
    const uint32_t byte = gpr(ctx, reg::a1);
    const float size = bits_to_f32(gpr(ctx, reg::a2));
    uint8_t stored;
    if (count == 0) {
        stored = 20;
    } else if (count > 20) {
        stored = static_cast<uint8_t>(count);
    } else {
        stored = 4;
    }
    sb(rdram, effect_count, stored);
    sb(rdram, effect_byte, static_cast<uint8_t>(byte));
    swc1(rdram, effect_size, size);
    swc1(rdram, effect_size_step, static_cast<float>(static_cast<double>(size) / 20.0));
    set_gpr(ctx, reg::a0, global::effect_record);
    GVDA_CALL(func_802A32AC);
}

// A moving fragment: moves, turns down steep surfaces, sounds on its first frame and on
// contact, and ends on landing in the kinds 0x4800 or far from the primary object.
GVDA_FUNC(func_802AB860) {
    GVDA_CALL(func_802A2320);
    GVDA_CALL(func_802A452C);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(-62));
    GVDA_CALL(func_802A2348);
    uint32_t o = active(rdram);
    const uint32_t s = lw(rdram, o + under_surface);
    if (s != 0) {
        if (object::move_status::load(rdram, o) & 0x2u) {
            object::sub_state::store(rdram, o, 1);
        }
        if (object::sub_state::load(rdram, o) == 1) {
            object::bounce::store(rdram, o, 0.0f);
            if (ldc1(rdram, steep_limit) > static_cast<double>(surface::normal_y::load(rdram, s))) {
                set_f32(ctx, 12, surface::normal_z::load(rdram, s));
                set_f32(ctx, 14, surface::normal_x::load(rdram, s));
                GVDA_CALL(func_8037A9A8);
                set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::v0))));
                set_gpr(ctx, reg::a1, 1024);
                GVDA_CALL(func_8029E5EC);
            }
        }
    }
    if (object::state_timer::load(rdram, active(rdram)) == 0) {
        sound(rdram, ctx, 0x38300081);
    }
    if (object::vel_y::load(rdram, active(rdram)) < 0.0f) {
        GVDA_CALL(func_802A05D4);
    }
    const uint32_t status = object::move_status::load(rdram, active(rdram));
    if ((status & 0x1u) && (status & 0x4800u)) {
        deactivate_active(rdram, ctx);
    }
    if (object::move_status::load(rdram, active(rdram)) & 0x2000u) {
        if (lw_s(rdram, active(rdram) + contact_sounds) < 5) {
            sound(rdram, ctx, 0x30364081);
        }
        o = active(rdram);
        sw(rdram, o + contact_sounds, lw(rdram, o + contact_sounds) + 1);
    }
    set_gpr(ctx, reg::a0, 400);
    set_gpr(ctx, reg::a1, 20);
    GVDA_CALL(func_802A36A4);
    if (gpr(ctx, reg::v0) != 0) {
        deactivate_active(rdram, ctx);
    }
    GVDA_CALL(func_802AB5C8);
}

// The active object's +0xF4 = bits 8 to 15 of its spawn parameters.
GVDA_FUNC(func_802ABEE4) {
    const uint32_t o = active(rdram);
    sw(rdram, o + saved_scale, (object::parameter_word::load(rdram, o) >> 8) & 0xFF);
}

// An object that shrinks at the primary object and ends after a set number of frames.
GVDA_FUNC(func_802AC3A8) {
    if (object::state_timer::load(rdram, active(rdram)) == 0) {
        const int32_t kept = object::heading::load(rdram, active(rdram));
        swc1(rdram, active(rdram) + saved_scale, lwc1(rdram, shrink_start));
        set_gpr(ctx, reg::a0, lw(rdram, global::reference_object));
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, f32_to_bits(60.0f));
        set_gpr(ctx, reg::a3, f32_to_bits(100.0f));
        GVDA_CALL(func_8029F6E0);
        object::heading::store(rdram, active(rdram), static_cast<int16_t>(kept));
    }
    GVDA_CALL(func_802A2644);
    sw(rdram, active(rdram) + 0xF0, 5);
    set_scale(rdram, ctx, lwc1(rdram, active(rdram) + saved_scale));
    const uint32_t o = active(rdram);
    swc1(rdram, o + saved_scale, lwc1(rdram, o + saved_scale) - lwc1(rdram, shrink_step));
    if (lh(rdram, shrink_frames) + 6 < object::state_timer::load(rdram, active(rdram))) {
        deactivate_active(rdram, ctx);
    }
}

// Spawns a ring of eight children, turned an eighth of a turn apart.
GVDA_FUNC(func_802AC864) {
    const int32_t n = 8;
    for (int32_t i = 0; i < 8; ++i) {
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, ring_model);
        set_gpr(ctx, reg::a2, ring_script);
        GVDA_CALL(func_8029EDCC);
        const uint32_t child = gpr(ctx, reg::v0);
        const int32_t turn = i * 65536;
        const int32_t angle = static_cast<int32_t>(div32(turn, n).lo);
        division_guard(turn, n, 0x802AC8C4, 0x802AC8DC);
        object::heading::store(rdram, child, angle);
    }
}

// Plays animation a0 and returns to action 0 at its end.
GVDA_FUNC(func_802AC910) {
    GVDA_CALL(func_8029F4B4);
    GVDA_CALL(func_8029FF04);
    if (gpr(ctx, reg::v0) != 0) {
        object::state::store(rdram, active(rdram), 0);
    }
}

// The sounds of an effect on its first frame and at frame 70, by its model.
GVDA_FUNC(func_802AC9D0) {
    set_gpr(ctx, reg::a0, 31);
    GVDA_CALL(func_802A4F04);
    const uint32_t v = gpr(ctx, reg::v0);
    if (object::state_timer::load(rdram, active(rdram)) == 0) {
        sound(rdram, ctx, lw(rdram, start_sounds + 4 * v));
        sw(rdram, global::object_update_flags, lw(rdram, global::object_update_flags) | 0x20);
    }
    if (object::state_timer::load(rdram, active(rdram)) == 70) {
        sound(rdram, ctx, lw(rdram, later_sounds + 4 * v));
    }
}

// Runs the handler of the active object's action.
GVDA_FUNC(func_802AD34C) {
    set_gpr(ctx, reg::a0, action_handlers);
    GVDA_CALL(func_802A3E30);
}

// Clears bit 0x10 of the node flags and returns to action 0.
GVDA_FUNC(func_802AD7F4) {
    GVDA_CALL(func_8029F694);
    object::state::store(rdram, active(rdram), 0);
}
