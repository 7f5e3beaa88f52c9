// Environment particles around a moving point.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t env_particles = global::particle_entries;   // word 0x80361400
constexpr uint32_t env_last_x = global::particle_anchor;        // s32 0x80361408
constexpr uint32_t env_last_y = global::data_8036140c;
constexpr uint32_t env_last_z = global::data_80361410;
constexpr uint32_t env_point_count = global::particle_count;    // s16 0x80361414
constexpr uint32_t env_particles_allocated = global::low_byte_a0; // s8 0x80331750
constexpr uint32_t free_list_pool = global::startup_block_pool; // word 0x8033B494
constexpr uint32_t x_divisor = 0x80338288;  // f64 of the game image
constexpr uint32_t y_factor = 0x80338290;   // f64 of the game image
constexpr uint32_t z_divisor = 0x80338298;  // f64 of the game image
constexpr uint32_t particle_size = 56;

float random01(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

int32_t word(uint8_t* rdram, uint32_t at) { return lw_s(rdram, at); }
void set_word(uint8_t* rdram, uint32_t at, int32_t value) { sw(rdram, at, static_cast<uint32_t>(value)); }
uint32_t word_of(int32_t v) { return static_cast<uint32_t>(v); }
int32_t wrap_sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Stores the near test of particle i in its alive flag; gives the particle's address.
uint32_t mark_near(uint8_t* rdram, velkor_context* ctx, int32_t i, int32_t x, int32_t y, int32_t z) {
    const uint8_t near = static_cast<uint8_t>(STRETCH16_CALL(func_802DE360, word_of(i), word_of(x), word_of(y), word_of(z)));
    const uint32_t p = lw(rdram, env_particles) + particle_size * static_cast<uint32_t>(i);
    sb(rdram, p, near);
    return p;
}

// trunc(r * 400 - 200 + c + extra) in f32.
int32_t spread(float r, int32_t c, float extra) { return trunc_w(r * 400.0f - 200.0f + static_cast<float>(c) + extra); }

} // namespace

// Kind 1: particles near the point drift with it, jitter and fall; the others are born again around it.
GVDA_FUNC(func_802DE458) {
    const int32_t x = gpr_s(ctx, reg::a0), y = gpr_s(ctx, reg::a1), z = gpr_s(ctx, reg::a2);
    const int32_t dx = wrap_sub(x, word(rdram, env_last_x));
    const int32_t dy = wrap_sub(y, word(rdram, env_last_y));
    const int32_t dz = wrap_sub(z, word(rdram, env_last_z));
    for (int32_t i = 0; i < lh(rdram, env_point_count); ++i) {
        const uint32_t p = mark_near(rdram, ctx, i, x, y, z);
        const float r = random01(rdram, ctx);
        if (lbu(rdram, p) != 0) {
            const auto drift_x = static_cast<int16_t>(trunc_w(static_cast<double>(dx) / ldc1(rdram, x_divisor)));
            set_word(rdram, p + 0x04,
                     trunc_w((2.0f * r - 1.0f) + static_cast<float>(drift_x) + static_cast<float>(word(rdram, p + 0x04))));
            const auto drift_y = static_cast<int16_t>(trunc_w(ldc1(rdram, y_factor) * static_cast<double>(dy)));
            set_word(rdram, p + 0x08, wrap_sub(wrap_sub(word(rdram, p + 0x08), -drift_y), 2));
            const float r2 = random01(rdram, ctx);
            const auto drift_z = static_cast<int16_t>(trunc_w(static_cast<double>(dz) / ldc1(rdram, z_divisor)));
            set_word(rdram, p + 0x0C,
                     trunc_w((2.0f * r2 - 1.0f) + static_cast<float>(drift_z) + static_cast<float>(word(rdram, p + 0x0C))));
        } else {
            set_word(rdram, p + 0x04, spread(r, x, static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(dx) * 2u))));
            const float r2 = random01(rdram, ctx);
            set_word(rdram, p + 0x0C, spread(r2, z, static_cast<float>(static_cast<int16_t>(static_cast<uint32_t>(dz) * 2u))));
            const float r3 = random01(rdram, ctx);
            set_word(rdram, p + 0x08, trunc_w(r3 * 200.0f + static_cast<float>(y)));
            sb(rdram, p, 1);
        }
    }
    set_word(rdram, env_last_x, x);
    set_word(rdram, env_last_y, y);
    set_word(rdram, env_last_z, z);
}

// Kind 2: particles near the point stay; the others are born again within 200 of it.
GVDA_FUNC(func_802DED38) {
    const int32_t x = gpr_s(ctx, reg::a0), y = gpr_s(ctx, reg::a1), z = gpr_s(ctx, reg::a2);
    for (int32_t i = 0; i < lh(rdram, env_point_count); ++i) {
        const uint32_t p = mark_near(rdram, ctx, i, x, y, z);
        if (lbu(rdram, p) == 0) {
            set_word(rdram, p + 0x04, spread(random01(rdram, ctx), x, 0.0f));
            set_word(rdram, p + 0x0C, spread(random01(rdram, ctx), z, 0.0f));
            set_word(rdram, p + 0x08, spread(random01(rdram, ctx), y, 0.0f));
            sb(rdram, p, 1);
        }
    }
}

// Gives the particle array back to the pool once, when it is allocated.
GVDA_FUNC(func_802DE0BC) {
    const uint32_t a = gpr(ctx, reg::a0);
    if (lb(rdram, env_particles_allocated) != 0) {
        if (a != 0) {
            STRETCH16_CALL(func_80278D74, lw(rdram, free_list_pool), a);
        }
        sb(rdram, env_particles_allocated, 0);
    }
}
