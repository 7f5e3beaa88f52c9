// Two object behaviours: the opacity ramps and the rising, spinning spawner.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t opacity = 0x17C;
constexpr uint32_t action = 0x110;
constexpr uint32_t spin = 0x110;
constexpr uint32_t step = 0x108;
constexpr uint32_t counter = 0x10C;
constexpr uint32_t yaw = 0xC8;
constexpr uint32_t rise = 0x80336F54;     // f32 of the game image
constexpr uint32_t child_script = 0x13002AF0;
constexpr int32_t top_spin = 9216;

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
void sound_at_object(uint8_t* rdram, velkor_context* ctx, uint32_t bits) {
    STRETCH16_CALL(func_8031EB00, bits, current(rdram) + 0x54);
}

} // namespace

// Opacity ramp up: +6 a frame; at 255 the action becomes 1.
GVDA_FUNC(func_802767B8) {
    set_field(rdram, opacity, field(rdram, opacity) + 6);
    if (field(rdram, opacity) == 255) {
        set_field(rdram, action, 1);
    }
}

// Opacity ramp down: -6 a frame; at 81 the action becomes 0.
GVDA_FUNC(func_80276804) {
    set_field(rdram, opacity, field(rdram, opacity) - 6);
    if (field(rdram, opacity) == 81) {
        set_field(rdram, action, 0);
    }
}

// Spawns one child 100 units out at angle a0 + counter * 10240, counter * 10 units lower.
GVDA_FUNC(func_80276AA0) {
    const uint32_t offset = gpr(ctx, reg::a0);
    const uint32_t child = STRETCH16_CALL(func_8029EDCC, current(rdram), 0, child_script);
    const int32_t c = field(rdram, counter);
    const auto angle = static_cast<uint16_t>(offset + static_cast<uint32_t>(c) * 10240u);
    set_object_f32(rdram, child, 0xA0, object_f32(rdram, child, 0xA0) + 100.0f * sine(rdram, angle));
    set_object_f32(rdram, child, 0xA8, object_f32(rdram, child, 0xA8) + 100.0f * cosine(rdram, angle));
    set_object_f32(rdram, child, 0xA4,
                   object_f32(rdram, child, 0xA4) - static_cast<float>(field(rdram, counter)) * 10.0f);
}

// One frame of the spinning spawner: rise and grow, spin, burst into pairs of children, wait,
// then go; a sound each time the yaw wraps past 0x7FFF.
GVDA_FUNC(func_80276CCC) {
    const auto prev = static_cast<int16_t>(field(rdram, yaw));
    if (field(rdram, spin) < top_spin) {
        set_field(rdram, spin, field(rdram, spin) + 96);
    }
    switch (field(rdram, step)) {
    case 0:
        set_object_f32(rdram, current(rdram), 0xA4, object_f32(rdram, current(rdram), 0xA4) + lwc1(rdram, rise));
        set_field(rdram, yaw, field(rdram, yaw) + field(rdram, spin));
        STRETCH16_CALL(func_8029F404, current(rdram),
                       f32_to_bits(static_cast<float>(field(rdram, counter)) / 50.0f + 0.5f));
        set_field(rdram, counter, field(rdram, counter) + 1);
        if (field(rdram, counter) == 30) {
            set_field(rdram, counter, 0);
            set_field(rdram, step, 1);
        }
        break;
    case 1:
        set_field(rdram, yaw, field(rdram, yaw) + field(rdram, spin));
        set_field(rdram, counter, field(rdram, counter) + 1);
        if (field(rdram, counter) == 30) {
            sound_at_object(rdram, ctx, 0x701EFF81);
            GVDA_CALL(func_8029F6BC);
            set_field(rdram, counter, 0);
            set_field(rdram, step, 2);
        }
        break;
    case 2: {
        STRETCH16_CALL(func_80276AA0, 0);
        STRETCH16_CALL(func_80276AA0, 0x8000);
        const int32_t c = field(rdram, counter);
        set_field(rdram, counter, c + 1);
        if (c == 20) {
            set_field(rdram, counter, 0);
            set_field(rdram, step, 3);
        }
        break;
    }
    case 3: {
        const int32_t c = field(rdram, counter);
        set_field(rdram, counter, c + 1);
        if (c == 50) {
            STRETCH16_CALL(func_802A0568, current(rdram));
        }
        break;
    }
    default:
        break;
    }
    if (static_cast<int16_t>(field(rdram, yaw)) < prev) {
        sound_at_object(rdram, ctx, 0x30160091);
    }
}
