// Pelbo's animation, sound and ground routines.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint16_t frames_backward = 2;

// Animation record: flags, then the segmented index and value tables.
namespace animation_record {
using flags = Field<int16_t, 0x00>;
using index_table = Field<uint32_t, 0x0C>;
using value_table = Field<uint32_t, 0x10>;
} // namespace animation_record

uint32_t pelbo_object(uint8_t* rdram, uint32_t m) { return player::object::load(rdram, m); }

bool backward(uint8_t* rdram, uint32_t obj) {
    return (static_cast<uint16_t>(animation_record::flags::load(rdram, object::animation::load(rdram, obj))) &
            frames_backward) != 0;
}

// Ground sounds: offsets by the ground, the particle bits they set and two sounds that
// ignore the ground.
constexpr uint32_t ground_soft = 0x20000;
constexpr uint32_t ground_water = 0x50000;
constexpr uint32_t ground_snow = 0x70000;
constexpr uint32_t flag_plain_sound = 4;
constexpr uint32_t flag_sound_played = 0x10000;

// Slope limits of the game image by ground class 19, 20, 21 and the rest, and in mode 6.
struct SlopeLimits {
    uint32_t mode6, class19, class20, class21, other;
};
constexpr SlopeLimits too_steep = {0x803365A0, 0x803365A4, 0x803365A8, 0, 0x803365AC};
constexpr SlopeLimits steep = {0x803365B0, 0x803365B4, 0x803365B8, 0x803365C0, 0x803365BC};

constexpr uint32_t ground_mode_mask = 7;
constexpr uint32_t ground_mode_6 = 6;
using ground_normal_y = Field<float, 0x20>;

// 1 when the ground under M is steeper than the limit of its class.
uint32_t slope_test(uint8_t* rdram, velkor_context* ctx, uint32_t m, const SlopeLimits& limits) {
    const uint32_t floor = player::floor::load(rdram, m);
    if ((lhu(rdram, player::area::load(rdram, m) + 0x02) & ground_mode_mask) == ground_mode_6 &&
        lwc1(rdram, limits.mode6) > ground_normal_y::load(rdram, floor)) {
        return 1;
    }
    set_gpr(ctx, reg::a0, m);
    GVDA_CALL(func_8025177C);
    const int32_t k = gpr_s(ctx, reg::v0);
    float limit;
    if (k == 19) {
        limit = lwc1(rdram, limits.class19);
    } else if (k == 20) {
        limit = lwc1(rdram, limits.class20);
    } else if (k == 21) {
        limit = limits.class21 != 0 ? lwc1(rdram, limits.class21) : 0.0f;
    } else {
        limit = lwc1(rdram, limits.other);
    }
    return limit >= ground_normal_y::load(rdram, player::floor::load(rdram, m)) ? 1 : 0;
}

// One value of the animation's value table at frame f (func_8037C7D8 advances the
// index pointer at `cursor`), times 0.25.
float animation_value(uint8_t* rdram, velkor_context* ctx, int16_t frame, uint32_t cursor, uint32_t values) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(frame)));
    set_gpr(ctx, reg::a1, cursor);
    GVDA_CALL(func_8037C7D8);
    const uint32_t k = gpr(ctx, reg::v0);
    return static_cast<float>(lh(rdram, values + 2 * k)) * 0.25f;
}

} // namespace

// Sets Pelbo's animation one step before frame a1.
GVDA_FUNC(func_80250C7C) {
    const uint32_t obj = pelbo_object(rdram, gpr(ctx, reg::a0));
    const int32_t frame = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t step = object::animation_frame_step::load(rdram, obj);
    const bool back = backward(rdram, obj);
    if (step != 0) {
        const uint32_t fixed = static_cast<uint32_t>(frame) << 16;
        object::animation_frame_fixed::store(rdram, obj,
                                             static_cast<int32_t>(back ? fixed + static_cast<uint32_t>(step)
                                                                       : fixed - static_cast<uint32_t>(step)));
    } else {
        object::animation_frame::store(rdram, obj, static_cast<int16_t>(back ? frame + 1 : frame - 1));
    }
}

// v0 1 when Pelbo's animation reaches frame a1 in the current step.
GVDA_FUNC(func_80250D38) {
    const uint32_t obj = pelbo_object(rdram, gpr(ctx, reg::a0));
    const int32_t frame = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t f = static_cast<int32_t>(static_cast<uint32_t>(frame) << 16);
    const int32_t t = object::animation_frame_fixed::load(rdram, obj);
    const int32_t s = object::animation_frame_step::load(rdram, obj);
    const bool back = backward(rdram, obj);
    bool reached;
    if (s != 0) {
        const int32_t behind = static_cast<int32_t>(static_cast<uint32_t>(t) - static_cast<uint32_t>(s));
        const int32_t ahead = static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(s));
        reached = back ? (f < t && f >= behind) : (t < f && ahead >= f);
    } else {
        const int32_t shown = object::animation_frame::load(rdram, obj);
        reached = back ? frame + 1 == shown : shown + 1 == frame;
    }
    set_gpr(ctx, reg::v0, reached ? 1 : 0);
}

// The animation's root translation at the current frame turned by the angle a1, as three
// s16 at a2; v0 the animation's flags.
GVDA_FUNC(func_80250E54) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const uint32_t angle = static_cast<uint16_t>(gpr(ctx, reg::a1));
    const uint32_t out = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x40);
    const uint32_t cursor = frame.slot(0x1C);
    const uint32_t record = object::animation::load(rdram, obj);
    set_gpr(ctx, reg::a0, obj + 0x38);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_8037C844);
    const int16_t f = static_cast<int16_t>(gpr(ctx, reg::v0));
    set_gpr(ctx, reg::a0, animation_record::value_table::load(rdram, record));
    GVDA_CALL(func_80277F50);
    const uint32_t values = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, animation_record::index_table::load(rdram, record));
    GVDA_CALL(func_80277F50);
    sw(rdram, cursor, gpr(ctx, reg::v0));
    const float s = sine(rdram, angle);
    const float c = cosine(rdram, angle);
    const float dx = animation_value(rdram, ctx, f, cursor, values);
    sh(rdram, out + 2, static_cast<uint16_t>(trunc_w(animation_value(rdram, ctx, f, cursor, values))));
    const float dz = animation_value(rdram, ctx, f, cursor, values);
    sh(rdram, out + 0, static_cast<uint16_t>(trunc_w(s * dz + c * dx)));
    sh(rdram, out + 4, static_cast<uint16_t>(trunc_w(c * dz + s * -dx)));
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(animation_record::flags::load(rdram, record))));
}

// Marks the ground's particles and plays sound a1, shifted by the ground's sound offset
// unless it is one of two ground-independent sounds or flag 4 is set.
GVDA_FUNC(func_80251310) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t sound = gpr(ctx, reg::a1);
    const uint32_t selector = gpr(ctx, reg::a2);
    const uint32_t g = player::surface_sound_offset::load(rdram, m);
    uint32_t particles = 0;
    if (g == ground_soft) {
        particles = selector != 0 ? 0x1000 : 0x100;
    } else if (g == ground_snow) {
        particles = 0x8000;
    } else if (g == ground_water) {
        particles = 0x4000;
    }
    if (particles != 0) {
        player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | particles);
    }
    const bool plain = (player::state_flags::load(rdram, m) & flag_plain_sound) != 0 || sound == 0x04438081 ||
                       sound == 0x241F8081;
    set_gpr(ctx, reg::a0, plain ? sound : sound + g);
    set_gpr(ctx, reg::a1, pelbo_object(rdram, m) + object::sound_position);
    GVDA_CALL(func_8031EB00);
}

// The ground sound of func_80251310, once until flag 0x10000 is cleared.
GVDA_FUNC(func_80251444) {
    const uint32_t m = gpr(ctx, reg::a0);
    if ((player::state_flags::load(rdram, m) & flag_sound_played) == 0) {
        GVDA_CALL(func_80251310);
        player::state_flags::store(rdram, m, player::state_flags::load(rdram, m) | flag_sound_played);
    }
}

// v0 1 when the ground under a0 is too steep to stand on.
GVDA_FUNC(func_80251BD4) {
    set_gpr(ctx, reg::v0, slope_test(rdram, ctx, gpr(ctx, reg::a0), too_steep));
}

// v0 1 when the ground under a0 is steep.
GVDA_FUNC(func_80251CFC) {
    set_gpr(ctx, reg::v0, slope_test(rdram, ctx, gpr(ctx, reg::a0), steep));
}

// f0 the ground height a2 units ahead of Pelbo at the angle a1 from his facing.
GVDA_FUNC(func_80251F24) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t angle = static_cast<uint16_t>(gpr(ctx, reg::a1) + static_cast<uint32_t>(player::facing_yaw::load(rdram, m)));
    const float distance = bits_to_f32(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 0x28);
    const uint32_t found = frame.slot(0x24);
    const float x = distance * sine(rdram, angle);
    const float z = distance * cosine(rdram, angle);
    set_f32(ctx, 12, player::pos_x::load(rdram, m) + x);
    set_f32(ctx, 14, player::pos_y::load(rdram, m) + 100.0f);
    set_gpr(ctx, reg::a2, f32_to_bits(player::pos_z::load(rdram, m) + z));
    set_gpr(ctx, reg::a3, found);
    GVDA_CALL(func_80381900);
}
