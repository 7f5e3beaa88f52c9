// Rippling surface: ripple record and face normals.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

// Ripple record.
constexpr uint32_t triggers = 0x06;   // u8
constexpr uint32_t state = 0x07;      // s8: 0 idle, else the kind running
constexpr uint32_t amplitude = 0x1C;  // f32, then set 1 at +0x20 and set 2 at +0x24
constexpr uint32_t damping = 0x28;    // f32, sets at +0x2C, +0x30
constexpr uint32_t phase_speed = 0x34; // f32, sets at +0x38, +0x3C
constexpr uint32_t spread = 0x40;     // f32, sets at +0x44, +0x48
constexpr uint32_t phase = 0x4C;      // f32
constexpr uint32_t centre_x = 0x50;   // f32
constexpr uint32_t centre_y = 0x54;   // f32
constexpr uint32_t end_mode = 0x6C;   // s8
constexpr uint32_t size = 0x74;       // f32
constexpr uint32_t set_1 = 4;         // from the current slot to the set-1 slot

constexpr uint32_t scale_x = 0x80338170; // doubles of the game image
constexpr uint32_t scale_y = 0x80338178;
constexpr uint32_t wave_scale = 0x80338180;

void start(uint8_t* rdram, velkor_context* ctx, uint32_t kind, uint32_t record, uint32_t handed_on,
           uint32_t first_code, uint32_t second_code, uint32_t phase_code) {
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, kind);
    set_gpr(ctx, reg::a1, record);
    set_gpr(ctx, reg::a2, handed_on);
    set_gpr(ctx, reg::a3, first_code);
    sw(rdram, frame.outgoing_arg(0), second_code);
    sw(rdram, frame.outgoing_arg(1), phase_code);
    GVDA_CALL(func_802D2EB8);
}

} // namespace

// a0 = ripple record, a1 = centre code (low byte): f0 = that centre coordinate; another code
// leaves f0 as it was.
GVDA_FUNC(func_802D2B84) {
    const uint32_t record = gpr(ctx, reg::a0);
    switch (static_cast<int8_t>(gpr(ctx, reg::a1))) {
    case 60:
        GVDA_CALL(func_802D2A74);
        break;
    case 70:
        GVDA_CALL(func_802D2B08);
        break;
    case 80:
        set_f32(ctx, 0, static_cast<float>(static_cast<double>(lwc1(rdram, record + size)) / 2.0));
        break;
    default:
        break;
    }
}

// a0 = ripple record, a1 = handed on: starts kind 1 (centre codes 50, 80) or kind 2 (30, 60)
// by the trigger bits, with the phase reset.
GVDA_FUNC(func_802D327C) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t handed_on = gpr(ctx, reg::a1);
    const uint8_t bits = lbu(rdram, record + triggers);
    if ((bits & 0x20) || (bits & 0x10) || (bits & 0x08)) {
        start(rdram, ctx, 1, record, handed_on, 50, 80, 100);
    } else if ((bits & 0x04) || (bits & 0x02) || (bits & 0x01)) {
        start(rdram, ctx, 2, record, handed_on, 30, 60, 100);
    }
}

// The same for kind 2 only, keeping the phase.
GVDA_FUNC(func_802D341C) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t handed_on = gpr(ctx, reg::a1);
    const uint8_t bits = lbu(rdram, record + triggers);
    if ((bits & 0x04) || (bits & 0x02) || (bits & 0x01)) {
        start(rdram, ctx, 2, record, handed_on, 30, 60, static_cast<uint32_t>(-56));
    }
}

// a0 = ripple record: one frame of the ripple, then its end test.
GVDA_FUNC(func_802D3BEC) {
    const uint32_t record = gpr(ctx, reg::a0);
    if (lh(rdram, global::tick_counter_8033135c) != lh(rdram, global::tick_counter_80331358)) {
        swc1(rdram, record + amplitude, lwc1(rdram, record + amplitude) * lwc1(rdram, record + damping));
        swc1(rdram, record + phase, static_cast<float>(static_cast<double>(lwc1(rdram, record + phase)) + 1.0));
    }
    const int8_t mode = lb(rdram, record + end_mode);
    if (mode == 10) {
        if (static_cast<double>(lwc1(rdram, record + amplitude)) <= 1.0) {
            sb(rdram, record + state, 0);
            sw(rdram, global::ripple_record, 0);
        }
        return;
    }
    if (mode == 20 && lb(rdram, record + state) == 2 &&
        lwc1(rdram, record + amplitude) <= lwc1(rdram, record + amplitude + set_1)) {
        sb(rdram, record + state, 1);
        for (const uint32_t slot : {amplitude, damping, phase_speed, spread}) {
            sw(rdram, record + slot, lw(rdram, record + slot + set_1));
        }
    }
}

// a0 = ripple record, a1 = x and a2 = y (f32 bits): v0 = the ripple's displacement there, 0
// where it has not yet arrived.
GVDA_FUNC(func_802D3CEC) {
    const uint32_t record = gpr(ctx, reg::a0);
    const float x = bits_to_f32(gpr(ctx, reg::a1));
    const float y = bits_to_f32(gpr(ctx, reg::a2));
    const float a = lwc1(rdram, record + amplitude);
    const float w = lwc1(rdram, record + phase_speed);
    const float s = lwc1(rdram, record + spread);
    const float t = lwc1(rdram, record + phase);
    const float cx = lwc1(rdram, record + centre_x);
    const float cy = lwc1(rdram, record + centre_y);
    const double extent = lwc1(rdram, record + size);
    const float px = static_cast<float>(extent / ldc1(rdram, scale_x) * static_cast<double>(x));
    const float py = static_cast<float>(extent / ldc1(rdram, scale_y) * static_cast<double>(y));
    const float dx = px - cx;
    const float dy = py - cy;
    set_f32(ctx, 12, dx * dx + dy * dy);
    GVDA_CALL(func_80323A50);
    const float r = get_f32(ctx, 0) / s;
    if (t < r) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_f32(ctx, 12, static_cast<float>(ldc1(rdram, wave_scale) * static_cast<double>(w) * static_cast<double>(t - r)));
    GVDA_CALL(func_80325310);
    set_f32(ctx, 12, a * get_f32(ctx, 0));
    GVDA_CALL(func_802D22C4);
}

// a0 = triangle index list, a1 = first triangle, a2 = count n (s16): allocates the normal
// array and fills it with one unnormalised cross product per triangle.
GVDA_FUNC(func_802D404C) {
    const uint32_t list = gpr(ctx, reg::a0);
    const int16_t first = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int16_t count = static_cast<int16_t>(gpr(ctx, reg::a2));
    set_gpr(ctx, reg::a0, lw(rdram, global::startup_block_pool));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(count * 12));
    GVDA_CALL(func_80278C58);
    const uint32_t normals = gpr(ctx, reg::v0);
    sw(rdram, global::data_80361314, normals);
    if (normals == 0) {
        return; // an exhausted pool: no array to fill
    }
    const uint32_t vertices = lw(rdram, global::shared_table);
    for (int32_t i = 0; i < count; ++i) {
        const int16_t k = static_cast<int16_t>(3 * first + 3 * i + 2);
        float p[3][3];
        for (int v = 0; v < 3; ++v) {
            const int32_t j = lh(rdram, list + 2 * static_cast<uint32_t>(k + v));
            const uint32_t at = vertices + 10 * static_cast<uint32_t>(j);
            for (int c = 0; c < 3; ++c) {
                p[v][c] = static_cast<float>(lh(rdram, at + 2 * static_cast<uint32_t>(c)));
            }
        }
        const float ax = p[1][0] - p[0][0], ay = p[1][1] - p[0][1], az = p[1][2] - p[0][2];
        const float bx = p[2][0] - p[1][0], by = p[2][1] - p[1][1], bz = p[2][2] - p[1][2];
        const uint32_t out = normals + 12 * static_cast<uint32_t>(i);
        swc1(rdram, out + 0, ay * bz - az * by);
        swc1(rdram, out + 4, az * bx - ax * bz);
        swc1(rdram, out + 8, ax * by - ay * bx);
    }
}
