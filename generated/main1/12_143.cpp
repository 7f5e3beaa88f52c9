// Object motion, floor response and shared object routines.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Doubles of the game data.
constexpr uint32_t still_speed_limit = 0x803383D8;
constexpr uint32_t still_value_limit = 0x803383E0;
// The values set past these limits are the literals 75 and -75 in func_802E4814, so a changed
// limit needs a changed literal.
constexpr uint32_t fall_upper_limit = 0x80338420;
constexpr uint32_t fall_lower_limit = 0x80338428;
constexpr uint32_t bounce_limit = 0x80338430;
constexpr uint32_t x_band_upper = 0x80338438, x_band_lower = 0x80338440;
constexpr uint32_t z_band_upper = 0x80338448, z_band_lower = 0x80338450;
constexpr uint32_t vy_band_upper = 0x80338458, vy_band_lower = 0x80338460;
constexpr uint32_t speed_factor = 0x80338468;
constexpr uint32_t vertical_factor = 0x80338470;

constexpr uint32_t debris_sound = 0x5118A081;
constexpr uint32_t debris_model = 150;
constexpr uint32_t debris_kind = 0x13003558;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

// Zero when strictly inside the dead band of the doubles at `lower` and `upper`.
float dead_band(uint8_t* rdram, float value, uint32_t lower, uint32_t upper) {
    const double v = value;
    // Strict on both sides: a value equal to a limit, or NaN, comes back unchanged.
    return ldc1(rdram, lower) < v && v < ldc1(rdram, upper) ? 0.0f : value;
}

float random_fraction(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

} // namespace

// f0 = |f12| (-0.0 and NaN pass unchanged).
GVDA_FUNC(func_802E3F68) {
    const float x = get_f32(ctx, 12);
    set_f32(ctx, 0, x < 0.0f ? -x : x);
}

// *a0 = 0.0 for a still object (speed a1), else the current object's +0x170.
GVDA_FUNC(func_802E43E4) {
    const uint32_t out = gpr(ctx, reg::a0);
    const float v = bits_to_f32(gpr(ctx, reg::a1));
    const float value = object::motion_parameter::load(rdram, current(rdram));
    const bool still = static_cast<double>(v) < ldc1(rdram, still_speed_limit) &&
                       static_cast<double>(value) < ldc1(rdram, still_value_limit);
    swc1(rdram, out, still ? 0.0f : value);
}

// Vertical step and floor response of the current object on surface a0 with floor
// height a1, steps a2 (x) and a3 (z) and second height stack word 0.
GVDA_FUNC(func_802E4814) {
    const uint32_t surf = gpr(ctx, reg::a0);
    const float h = bits_to_f32(gpr(ctx, reg::a1));
    float vx = bits_to_f32(gpr(ctx, reg::a2)), vz = bits_to_f32(gpr(ctx, reg::a3));
    const float w = bits_to_f32(stack_arg(rdram, ctx, 0));
    const float nx = surface::normal_x::load(rdram, surf), ny = surface::normal_y::load(rdram, surf);
    const float nz = surface::normal_z::load(rdram, surf);
    uint32_t cur = current(rdram);
    // Buoyancy scales gravity: with gravity -4, buoyancy 0 gives t = 4 and lowers vy by 4, 0.5
    // lowers it by 2, and 1 leaves it as it was.
    const float t = (1.0f - object::buoyancy::load(rdram, cur)) * -object::gravity::load(rdram, cur);
    float vy = object::vel_y::load(rdram, cur) - t;
    if (static_cast<double>(vy) > ldc1(rdram, fall_upper_limit)) {
        vy = 75.0f;
    }
    if (static_cast<double>(vy) < ldc1(rdram, fall_lower_limit)) {
        vy = -75.0f;
    }
    float y = object::pos_y::load(rdram, cur) + vy;
    // An object under the floor is set on it. A vy under bounce_limit is halved and turned round,
    // say -20 to 10; otherwise it becomes 0.
    if (h > y) {
        y = h;
        vy = static_cast<double>(vy) < ldc1(rdram, bounce_limit) ? -(vy * 0.5f) : 0.0f;
    }
    // Reads the forward speed from before this call, as the new one is stored at the end. For w =
    // 100 the reversal needs y strictly between 70 and 130.
    if (static_cast<double>(object::forward_speed::load(rdram, cur)) > 12.5 && w - 30.0f < y && y < w + 30.0f) {
        vy = -vy;
    }
    // Stored before func_802E42E0 is called, so that the object already holds the new height and
    // velocity.
    object::vel_y::store(rdram, cur, vy);
    object::pos_y::store(rdram, cur, y);
    const int32_t ih = trunc_w(h), iy = trunc_w(y);
    if (ih <= iy && iy < ih + 37) {
        set_gpr(ctx, reg::a0, cur);
        set_gpr(ctx, reg::a1, f32_to_bits(nx));
        set_gpr(ctx, reg::a2, f32_to_bits(ny));
        set_gpr(ctx, reg::a3, f32_to_bits(nz));
        GVDA_CALL(func_802E42E0);
        // d is the squared length of the normal and s its horizontal part, so a level floor adds
        // nothing. Normal (0.6, 0.8, 0) with t = 4 gives s = 0.36 and adds 4 * 0.216 * 2 = 1.728
        // to vx. The normal must not have length zero, as d divides.
        const float d = (ny * ny + nx * nx) + nz * nz;
        const float s = nx * nx + nz * nz;
        vx = vx + (t * ((s * nx) / d)) * 2.0f;
        vz = vz + (t * ((s * nz) / d)) * 2.0f;
    }
    cur = current(rdram);
    vx = dead_band(rdram, vx, x_band_lower, x_band_upper);
    vz = dead_band(rdram, vz, z_band_lower, z_band_upper);
    object::vel_y::store(rdram, cur, dead_band(rdram, object::vel_y::load(rdram, cur), vy_band_lower, vy_band_upper));
    // With no horizontal motion left there is no direction to compute, and the object keeps its
    // last heading.
    if (vx != 0.0f || vz != 0.0f) {
        set_f32(ctx, 12, vz);
        set_f32(ctx, 14, vx);
        GVDA_CALL(func_8037A9A8);
        object::heading::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
    }
    set_f32(ctx, 12, vz * vz + vx * vx);
    GVDA_CALL(func_80323A50);
    cur = current(rdram);
    // The speed holds no direction, so func_802E4CEC needs the heading stored above to rebuild the
    // x and z steps.
    object::forward_speed::store(rdram, cur,
                                 static_cast<float>(ldc1(rdram, speed_factor) * static_cast<double>(get_f32(ctx, 0))));
    object::vel_y::store(rdram, cur,
                         static_cast<float>(ldc1(rdram, vertical_factor) *
                                            static_cast<double>(object::vel_y::load(rdram, cur))));
}

// Horizontal step of the current object along its heading.
GVDA_FUNC(func_802E4CEC) {
    const uint32_t cur = current(rdram);
    const uint16_t a = static_cast<uint16_t>(object::heading_s16::load(rdram, cur));
    const float s = object::forward_speed::load(rdram, cur);
    // Sine goes to x and cosine to z, so heading 0 points along +z. The cut to 16 bits makes
    // headings such as -1 and 65535 the same.
    const float step_x = s * sine(rdram, a), step_z = s * cosine(rdram, a);
    object::pos_x::store(rdram, cur, object::pos_x::load(rdram, cur) + step_x);
    object::pos_z::store(rdram, cur, object::pos_z::load(rdram, cur) + step_z);
}

// Turns object a0 toward (a1, a2, a3) unless the reference object is within stack word
// 0 of it; v0 = 1 when it is.
GVDA_FUNC(func_802E53F4) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const uint32_t xb = gpr(ctx, reg::a1), yb = gpr(ctx, reg::a2), zb = gpr(ctx, reg::a3);
    const uint32_t radius = stack_arg(rdram, ctx, 0);
    const float dx = bits_to_f32(xb) - object::pos_x::load(rdram, obj);
    const float dz = bits_to_f32(zb) - object::pos_z::load(rdram, obj);
    set_f32(ctx, 12, dz);
    set_f32(ctx, 14, dx);
    GVDA_CALL(func_8037A9A8);
    const int16_t angle = static_cast<int16_t>(gpr(ctx, reg::v0));
    // The first two floats travel in f12 and f14 and the other two as raw bits in a2 and a3, as
    // the MIPS o32 convention has it.
    set_fpr_bits(ctx, 12, xb);
    set_fpr_bits(ctx, 14, yb);
    set_gpr(ctx, reg::a2, zb);
    set_gpr(ctx, reg::a3, radius);
    GVDA_CALL(func_802E5208);
    // Returns before the heading is touched, and the angle computed above is dropped. The y value
    // matters to this range test only, not to the turn.
    if (gpr(ctx, reg::v0) == 1) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::heading::load(rdram, obj)));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(angle));
    set_gpr(ctx, reg::a2, 320);
    GVDA_CALL(func_8029E530);
    object::heading::store(rdram, obj, gpr_s(ctx, reg::v0));
    set_gpr(ctx, reg::v0, 0);
}

// Blinks object a0 for 40 frames from timer a1, then makes it inactive; v0 = 1 then.
GVDA_FUNC(func_802E5824) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const int32_t start = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t timer = object::state_timer::load(rdram, obj);
    uint32_t result = 0;
    // With start 20 the object blinks at timers 20 to 59 and goes inactive at 60. The timer is
    // read here but not advanced, so its owner has to count it up.
    if (timer >= start + 40) {
        object::active::store(rdram, obj, 0);
        result = 1;
    } else if (timer >= start) {
        const uint16_t flags = object::node_flags::load(rdram, obj);
        object::node_flags::store(rdram, obj, (timer & 1) != 0 ? flags | 0x10 : flags & ~0x10);
    }
    set_gpr(ctx, reg::v0, result);
}

// Sinks the current object, scattering debris every 8 frames; after 30 frames makes it
// inactive (v0 = 1).
GVDA_FUNC(func_802E5B18) {
    uint32_t cur = current(rdram);
    // Timers 0 to 30 pass this test, so with one call per timer value the object sinks 31 times by
    // 10, 310 in all.
    if (object::state_timer::load(rdram, cur) > 30) {
        object::active::store(rdram, cur, 0);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    object::pos_y::store(rdram, cur, object::pos_y::load(rdram, cur) - 10.0f);
    // Timers 0, 8, 16 and 24 qualify, which makes four pieces of debris over the whole sinking.
    if ((object::state_timer::load(rdram, cur) & 7) == 0) {
        set_gpr(ctx, reg::a0, debris_sound);
        GVDA_CALL(func_802CA1E0);
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, debris_model);
        set_gpr(ctx, reg::a2, debris_kind);
        GVDA_CALL(func_8029EDCC);
        const uint32_t debris = gpr(ctx, reg::v0);
        // Each axis draws its own random value and adds it to the position the new object already
        // has, so the offsets differ between axes.
        object::pos_x::store(rdram, debris, object::pos_x::load(rdram, debris) + random_fraction(rdram, ctx) * 20.0f);
        object::pos_y::store(rdram, debris, object::pos_y::load(rdram, debris) + random_fraction(rdram, ctx) * 20.0f);
        object::pos_z::store(rdram, debris, object::pos_z::load(rdram, debris) + random_fraction(rdram, ctx) * 20.0f);
        object::forward_speed::store(rdram, debris, random_fraction(rdram, ctx) * 10.0f);
    }
    // Written last, because the calls above leave their own results in v0.
    set_gpr(ctx, reg::v0, 0);
}
