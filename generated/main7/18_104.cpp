// Action-record routines: steering step, on-screen values, choice handling, a test wrapper and a node callback.
#include "gvda/game.h"
#include "gvda/records.h"

#include <cmath>
#include <cstring>

using namespace gvda;
using namespace gvda::records;

namespace {

uint32_t float_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void print_value(uint8_t* rdram, velkor_context* ctx, uint32_t x, uint32_t y, uint32_t format, int32_t value) {
    set_gpr(ctx, reg::a0, x);
    set_gpr(ctx, reg::a1, y);
    set_gpr(ctx, reg::a2, format);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(value));
    GVDA_CALL(func_802D62D8);
}

void set_action(uint8_t* rdram, velkor_context* ctx, uint32_t record, uint32_t action, uint32_t argument) {
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, argument);
    GVDA_CALL(func_80252CF4);
}

} // namespace

// Wraps a test routine: a zero result marks the touch byte unless bit 0x2 of a2+0x190 is set; v0 = result != 0.
// As a handler of the interaction table it is given (record, kind, object): the test routine gets
// the object, as every other handler passes it; the kind in a1 is no record.
GVDA_FUNC(func_8024F170) {
    const uint32_t other = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a1, other);
    GVDA_CALL(func_8024D998);
    const uint32_t v = gpr(ctx, reg::v0);
    if (v == 0 && (lw(rdram, other + 0x190) & 0x2) == 0) {
        sb(rdram, global::touch_flag, 1);
    }
    set_gpr(ctx, reg::v0, v != 0 ? 1 : 0);
}

// Prints the floor pitch in degrees, the forward speed and the action number when the display byte asks.
GVDA_FUNC(func_80253720) {
    const uint32_t record = gpr(ctx, reg::a0);
    if (lbu(rdram, global::show_free_pool_space) == 0) {
        return;
    }
    const uint32_t surface = player::floor::load(rdram, record);
    const float nx = lwc1(rdram, surface + 0x1C);
    const float ny = lwc1(rdram, surface + 0x20);
    const float nz = lwc1(rdram, surface + 0x24);
    set_f32(ctx, 12, ny);
    set_f32(ctx, 14, std::sqrt(nx * nx + nz * nz));
    GVDA_CALL(func_8037A9A8);
    const int16_t pitch = static_cast<int16_t>(gpr(ctx, reg::v0));
    const float degrees = static_cast<float>(pitch) * 180.0f * (1.0f / 32768.0f);
    print_value(rdram, ctx, 210, 88, 0x80336420, static_cast<int32_t>(std::trunc(degrees)));
    print_value(rdram, ctx, 210, 72, 0x80336428,
                static_cast<int32_t>(std::trunc(player::forward_speed::load(rdram, record))));
    print_value(rdram, ctx, 210, 56, 0x80336430, static_cast<int32_t>(player::action::load(rdram, record) & 0x1FF));
}

// Acts on the choice halfword: writes the save slot, and unless the choice is 2 turns round and sets an action.
GVDA_FUNC(func_8025733C) {
    const uint32_t record = gpr(ctx, reg::a0);
    GVDA_CALL(func_8025097C);
    const int16_t choice = static_cast<int16_t>(lh(rdram, global::halves_8033bad0));
    if (gpr(ctx, reg::v0) == 0 || choice == 0) {
        return;
    }
    if (choice == 1 || choice == 2) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, global::save_file_number)) - 1));
        GVDA_CALL(func_80279840);
        if (choice == 2) {
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(-2));
            set_gpr(ctx, reg::a1, 0);
            GVDA_CALL(func_802497B8);
        }
    }
    if (choice != 2) {
        GVDA_CALL(func_802A4728);
        player::facing_yaw::store(rdram, record,
                                  static_cast<int16_t>(player::facing_yaw::load(rdram, record) + 0x8000));
        set_gpr(ctx, reg::a0, record);
        GVDA_CALL(func_802572B0);
        const uint32_t v = gpr(ctx, reg::v0);
        if (v != 0) {
            GVDA_CALL(func_803220B4);
            set_action(rdram, ctx, record, 0x20001305, v);
        } else {
            set_action(rdram, ctx, record, 0x0C400201, 0);
        }
    }
}

// Speed-and-steering step: decay toward 0, steer by the intended direction, limit, then the velocity.
GVDA_FUNC(func_8026A818) {
    const uint32_t record = gpr(ctx, reg::a0);
    GVDA_CALL(func_8026A62C);
    if (gpr(ctx, reg::v0) != 0) {
        return;
    }
    const float limit = player::action::load(rdram, record) == 0x03000888 ? 48.0f : 32.0f;

    set_f32(ctx, 12, player::forward_speed::load(rdram, record));
    set_f32(ctx, 14, 0.0f);
    set_gpr(ctx, reg::a2, float_bits(0.35f));
    set_gpr(ctx, reg::a3, float_bits(0.35f));
    GVDA_CALL(func_8037A8B4);
    float speed = get_f32(ctx, 0);

    int16_t yaw = player::facing_yaw::load(rdram, record);
    if ((player::input::load(rdram, record) & 0x1) != 0) {
        const int16_t d = static_cast<int16_t>(player::intended_yaw::load(rdram, record) - yaw);
        const float k = player::intended_magnitude::load(rdram, record) * 0.03125f;
        speed += k * cosine(rdram, static_cast<uint16_t>(d)) * 1.5f;
        const float turned = k * sine(rdram, static_cast<uint16_t>(d)) * 512.0f + static_cast<float>(yaw);
        yaw = static_cast<int16_t>(static_cast<int32_t>(std::trunc(turned)));
        player::facing_yaw::store(rdram, record, yaw);
    }
    if (limit < speed) {
        speed -= 1.0f;
    }
    if (speed < -16.0f) {
        speed += 2.0f;
    }
    player::forward_speed::store(rdram, record, speed);

    const float vx = speed * sine(rdram, static_cast<uint16_t>(yaw));
    const float vz = speed * cosine(rdram, static_cast<uint16_t>(yaw));
    player::forward_vel_x::store(rdram, record, vx);
    player::vel_x::store(rdram, record, vx);
    player::forward_vel_z::store(rdram, record, vz);
    player::vel_z::store(rdram, record, vz);
}

// Node callback: copies an angle triple of the node's 40-byte entry into the node's target record. v0 = 0.
GVDA_FUNC(func_80277294) {
    if (gpr(ctx, reg::a0) == 1) {
        const uint32_t node = gpr(ctx, reg::a1);
        const uint32_t entry = global::object_slots + 40 * lw(rdram, node + 0x18);
        const uint32_t target = lw(rdram, node + 0x08);
        const uint32_t word = lw(rdram, entry);
        if (word != 0x00840452 && word != 0x00840454 && word != 0x04000440 && word != 0x20810446) {
            set_gpr(ctx, reg::a0, entry + 12);
            set_gpr(ctx, reg::a1, global::rom_vector);
            GVDA_CALL(func_8037893C);
        }
        sh(rdram, target + 0x18, lhu(rdram, entry + 0x0E));
        sh(rdram, target + 0x1A, lhu(rdram, entry + 0x10));
        sh(rdram, target + 0x1C, lhu(rdram, entry + 0x0C));
    }
    set_gpr(ctx, reg::v0, 0);
}
