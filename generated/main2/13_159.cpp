// Meter level and point-to-point angles.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

constexpr uint32_t level = g::particle_count;     // s16 at 0x80361414
constexpr uint32_t maximum = g::data_80361416;    // s16
constexpr uint32_t buffer = g::particle_entries;  // word at 0x80361400
constexpr uint32_t last_mode = g::low_byte_a0;    // u8 at 0x80331750
constexpr uint32_t height_scale = 0x80338280;     // f64 of the game image
constexpr uint32_t entry_size = 56;

} // namespace

// Sets the meter up for mode a0 (1-3) and allocates its buffer; v0 1 when allocated.
GVDA_FUNC(func_802DDDF0) {
    const int32_t mode = gpr_s(ctx, reg::a0);
    if (mode == 0) {
        result(ctx, 0);
        return;
    }
    if (mode == 1) {
        sh(rdram, level, 5);
        sh(rdram, maximum, 140);
    } else if (mode == 2) {
        sh(rdram, level, 30);
        sh(rdram, maximum, 30);
    } else if (mode == 3) {
        sh(rdram, level, 140);
        sh(rdram, maximum, 140);
    }
    const uint32_t b = call(rdram, ctx, GVDA_SLOT(func_80278C58),
                            {lw(rdram, g::startup_block_pool), static_cast<uint32_t>(lh(rdram, maximum) * static_cast<int32_t>(entry_size))});
    sw(rdram, buffer, b);
    if (b == 0) {
        result(ctx, 0);
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_80324570), {b, static_cast<uint32_t>(lh(rdram, maximum) * static_cast<int32_t>(entry_size))});
    sb(rdram, last_mode, static_cast<uint8_t>(mode));
    result(ctx, 1);
}

// Moves the meter level: mode 1 grows it every 64 frames, mode 2 follows the height
// below the point a1.
GVDA_FUNC(func_802DDF38) {
    const int32_t mode = gpr_s(ctx, reg::a0);
    const uint32_t point = gpr(ctx, reg::a1);
    if (mode == 1) {
        if (lh(rdram, level) < lh(rdram, maximum) && (lw(rdram, g::frame_counter) & 0x3F) == 0) {
            sh(rdram, level, static_cast<uint16_t>(lh(rdram, level) + 5));
        }
    } else if (mode == 2) {
        set_f32(ctx, 12, static_cast<float>(lh(rdram, point)));
        set_f32(ctx, 14, static_cast<float>(lh(rdram, point + 4)));
        GVDA_CALL(func_80381BA0);
        const float d = (get_f32(ctx, 0) - 400.0f) - static_cast<float>(lh(rdram, point + 2));
        const int32_t t = trunc_w(ldc1(rdram, height_scale) * static_cast<double>(d));
        sh(rdram, level, static_cast<uint16_t>(5 * t));
        if (lh(rdram, level) < 0) {
            sh(rdram, level, 0);
        }
        if (lh(rdram, maximum) < lh(rdram, level)) {
            sh(rdram, level, lhu(rdram, maximum));
        }
    }
}

// The distance, pitch and yaw from point a0 to point a1 (three s16 each) into *a2, *a3
// and the s16 at the address at sp+0x10.
GVDA_FUNC(func_802DE114) {
    const uint32_t a = gpr(ctx, reg::a0), b = gpr(ctx, reg::a1);
    const uint32_t distance_at = gpr(ctx, reg::a2), pitch_at = gpr(ctx, reg::a3);
    const uint32_t yaw_at = stack_arg(rdram, ctx, 0);
    const float dx = static_cast<float>(lh(rdram, b) - lh(rdram, a));
    const float dy = static_cast<float>(lh(rdram, b + 2) - lh(rdram, a + 2));
    const float dz = static_cast<float>(lh(rdram, b + 4) - lh(rdram, a + 4));
    set_f32(ctx, 12, (dx * dx + dy * dy) + dz * dz);
    GVDA_CALL(func_80323A50);
    sh(rdram, distance_at, static_cast<uint16_t>(trunc_w(get_f32(ctx, 0))));
    set_f32(ctx, 12, dx * dx + dz * dz);
    GVDA_CALL(func_80323A50);
    set_f32(ctx, 12, get_f32(ctx, 0));
    set_f32(ctx, 14, dy);
    GVDA_CALL(func_8037A9A8);
    sh(rdram, pitch_at, static_cast<uint16_t>(gpr(ctx, reg::v0)));
    set_f32(ctx, 12, dz);
    set_f32(ctx, 14, dx);
    GVDA_CALL(func_8037A9A8);
    sh(rdram, yaw_at, static_cast<uint16_t>(gpr(ctx, reg::v0)));
}
