// Environment particle sets: the inward spiral and the outward drift.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t env_particles = global::particle_entries;      // word 0x80361400
constexpr uint32_t env_origin = global::particle_centre;          // three s16 at 0x80361422
constexpr uint32_t env_particle_count = global::ground_particle_count; // word 0x8036143C
constexpr uint32_t particle_size = 56;

// The centre is three signed halfwords, so axis 0, 1 or 2 picks x, y or z at a stride of two
// bytes.
float origin(uint8_t* rdram, uint32_t axis) { return static_cast<float>(lh(rdram, env_origin + 2 * axis)); }
float random01(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}
int32_t word(uint8_t* rdram, uint32_t at) { return lw_s(rdram, at); }
void set_word(uint8_t* rdram, uint32_t at, int32_t value) { sw(rdram, at, static_cast<uint32_t>(value)); }

// x and z at distance `r` from the origin along the particle's direction.
void place_around_origin(uint8_t* rdram, uint32_t p, int32_t r) {
    // Offset 0x12 is the low half of the big-endian word at 0x10, so the angle can grow without
    // limit and still wrap at 65536, one full turn.
    const uint32_t a = lhu(rdram, p + 0x12);
    const float radius = static_cast<float>(r);
    set_word(rdram, p + 0x04, trunc_w(sine(rdram, a) * radius + origin(rdram, 0)));
    set_word(rdram, p + 0x0C, trunc_w(cosine(rdram, a) * radius + origin(rdram, 2)));
}

} // namespace

// Kind 13: particles spiral inward around the centre and sink; the set is then tilted.
GVDA_FUNC(func_802E0934) {
    for (int32_t i = 0; i < lw_s(rdram, env_particle_count); ++i) {
        const uint32_t p = lw(rdram, env_particles) + particle_size * static_cast<uint32_t>(i);
        sb(rdram, p, static_cast<uint8_t>(STRETCH16_CALL(func_802E08A8, static_cast<uint32_t>(i))));
        if (lbu(rdram, p) != 0) {
            // The radius shrinks by 40 a step and the reduced value drives the turn: r = 1000 adds
            // 1000 + 1024 = 2024, r = 0 adds 4024, so the spin quickens toward the centre.
            const int32_t r = word(rdram, p + 0x14) - 40;
            set_word(rdram, p + 0x14, r);
            set_word(rdram, p + 0x10, word(rdram, p + 0x10) + static_cast<int16_t>(3000 - 2 * r) + 1024);
            place_around_origin(rdram, p, r);
            // The sinking also speeds up inward: radius 1000 gives 10 - 40 = -30, radius 500 gives
            // -35.
            set_word(rdram, p + 0x1C, word(rdram, p + 0x1C) + static_cast<int16_t>(word(rdram, p + 0x14)) / 100 - 40);
            set_word(rdram, p + 0x08, word(rdram, p + 0x1C));
        } else {
            set_word(rdram, p + 0x14, trunc_w(random01(rdram, ctx) * 1000.0f));
            set_word(rdram, p + 0x10, trunc_w(random01(rdram, ctx) * 65536.0f));
            place_around_origin(rdram, p, word(rdram, p + 0x14));
            set_word(rdram, p + 0x1C, trunc_w(random01(rdram, ctx) * 100.0f - 50.0f + origin(rdram, 1)));
            set_word(rdram, p + 0x08, word(rdram, p + 0x1C));
            swc1(rdram, p + 0x18, 0.0f);
            sb(rdram, p, 1);
        }
        // Gets the addresses of x, y and z. Changes made there do not build up, because the next
        // step derives x and z from radius and angle, and y from the height kept at 0x1C.
        STRETCH16_CALL(func_802E065C, p + 0x04, p + 0x08, p + 0x0C);
    }
}

// Kind 14: particles drift outward from the centre, rising and then falling.
GVDA_FUNC(func_802E0EB8) {
    for (int32_t i = 0; i < lw_s(rdram, env_particle_count); ++i) {
        const uint32_t p = lw(rdram, env_particles) + particle_size * static_cast<uint32_t>(i);
        sb(rdram, p, static_cast<uint8_t>(STRETCH16_CALL(func_802E0E24, static_cast<uint32_t>(i))));
        if (lbu(rdram, p) != 0) {
            // Starts as the birth radius, then serves as a growing count for the vertical motion
            // below.
            set_word(rdram, p + 0x14, word(rdram, p + 0x14) + 10);
            const uint32_t a = lhu(rdram, p + 0x12);
            // Adds to the stored position, so a living particle does not follow a moved centre,
            // unlike in kind 13.
            set_word(rdram, p + 0x04, trunc_w(sine(rdram, a) * 10.0f + static_cast<float>(word(rdram, p + 0x04))));
            set_word(rdram, p + 0x0C, trunc_w(cosine(rdram, a) * 10.0f + static_cast<float>(word(rdram, p + 0x0C))));
            // At 300 the change is -10 + 50 = +40, at 1500 it is 0, and from 1530 on the particle
            // falls.
            set_word(rdram, p + 0x08, word(rdram, p + 0x08) - word(rdram, p + 0x14) / 30 + 50);
        } else {
            set_word(rdram, p + 0x14, trunc_w(random01(rdram, ctx) * 300.0f));
            // The random word needs no scaling, as only its low 16 bits are read as the angle.
            set_word(rdram, p + 0x10, static_cast<int32_t>(STRETCH16_CALL(func_80383BB0)));
            place_around_origin(rdram, p, word(rdram, p + 0x14));
            set_word(rdram, p + 0x08, trunc_w(random01(rdram, ctx) * 400.0f - 200.0f + origin(rdram, 1)));
        }
    }
}
