// Player-object behaviour, view-facing fading object and placement flags.
#include "16_141.h"

#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t flag_spawn_table = 0x8032FECC;   // 16-byte entries of the game image
constexpr uint32_t entry_size = 16;
constexpr uint32_t o_frame = 0x40;                  // s16
constexpr uint32_t o_pitch = 0xD0, o_yaw = 0xD4, o_roll = 0xD8;
constexpr uint32_t o_state_flags = 0xF4;
constexpr uint32_t o_yaw_offset = 0x108, o_pitch_offset = 0x10C, o_distance = 0x110;
constexpr uint32_t o_state = 0x14C, o_timer = 0x154, o_opacity = 0x17C;
constexpr uint32_t o_placement_kind = 0x1F6;        // s16
constexpr uint32_t o_placement_word = 0x25C;

void fade(uint8_t* rdram, velkor_context* ctx, uint32_t object, float target, float step) {
    STRETCH16_CALL(func_8029AF98, object, f32_to_bits(target), f32_to_bits(step));
}

void next_state(uint8_t* rdram, uint32_t object) { set_object_s32(rdram, object, o_state, object_s32(rdram, object, o_state) + 1); }

} // namespace

// The view-facing object: placed in front of the view, it fades in, waits for the
// served request to end, fades out and removes itself.
GVDA_FUNC(func_8029B08C) {
    // The current object is read again after each callee.
    const uint32_t o = current(rdram);
    switch (object_s32(rdram, o, o_state)) {
    case 0:
        next_state(rdram, o);
        set_object_s32(rdram, o, o_pitch, 1024);
        set_object_s32(rdram, o, o_yaw, 29952);
        set_object_s32(rdram, o, o_roll, -14080);
        set_object_f32(rdram, o, o_distance, 186.0f);
        set_object_f32(rdram, o, o_pitch_offset, -9984.0f);
        set_object_f32(rdram, o, o_yaw_offset, -768.0f);
        set_object_s32(rdram, o, o_opacity, 255);
        sh(rdram, o + o_frame, 100);
        break;
    case 1:
        fade(rdram, ctx, o, 0.0f, 0.0f);
        if (object_s32(rdram, current(rdram), o_timer) > 20) {
            next_state(rdram, current(rdram));
        }
        break;
    case 2:
        fade(rdram, ctx, o, 255.0f, 3.0f);
        if (object_s32(rdram, current(rdram), o_timer) > 100) {
            GVDA_CALL(func_802D8C6C);
            if (static_cast<int16_t>(gpr(ctx, reg::v0)) == -1) {
                next_state(rdram, current(rdram));
            }
        }
        break;
    case 3:
        fade(rdram, ctx, o, 0.0f, 8.0f);
        if (object_s32(rdram, current(rdram), o_timer) > 60) {
            STRETCH16_CALL(func_802A0568, current(rdram));
        }
        break;
    default:
        break;
    }
}

// Turns object a0 to face along the direction vector a1.
GVDA_FUNC(func_8029B358) {
    const uint32_t o = gpr(ctx, reg::a0);
    const uint32_t direction = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x38);
    const uint32_t origin = frame.slot(0x20);
    const uint32_t dist = frame.slot(0x2C);
    const uint32_t pitch = frame.slot(0x30);
    const uint32_t yaw = frame.slot(0x32);
    set_vec3(rdram, origin, 0.0f, 0.0f, 0.0f);
    set_args(ctx, {origin, direction, dist, pitch});
    sw(rdram, frame.outgoing_arg(0), yaw);
    GVDA_CALL(func_8037A69C);
    set_object_s32(rdram, o, o_pitch, lh(rdram, pitch));
    set_object_s32(rdram, o, o_yaw, lh(rdram, yaw));
}

// The player's object: runs the character, mirrors it and spawns its attached objects.
GVDA_FUNC(func_8029CA58) {
    const uint32_t flags = STRETCH16_CALL(func_80254830, current(rdram));
    sw(rdram, current(rdram) + o_state_flags, flags);
    GVDA_CALL(func_8029C780);
    BoundedWalk walk(0x800000 / entry_size, "attached-object table");
    for (uint32_t e = flag_spawn_table; lw(rdram, e) != 0 && walk.next(); e += entry_size) {
        if ((lw(rdram, e) & flags) != 0) {
            STRETCH16_CALL(func_8029C9CC, lw(rdram, e + 0x04), lbu(rdram, e + 0x08), lw(rdram, e + 0x0C));
        }
    }
}

// Records the bits a1 << 8 in object a0's placement flag word.
GVDA_FUNC(func_8029CE58) {
    const uint32_t o = gpr(ctx, reg::a0);
    const uint32_t bits = (gpr(ctx, reg::a1) & 0xFF) << 8;
    const uint32_t word = lw(rdram, o + o_placement_word);
    switch (lh(rdram, o + o_placement_kind)) {
    case 1:
        sw(rdram, word, lw(rdram, word) | bits);
        break;
    case 2:
        sh(rdram, word, static_cast<uint16_t>(lhu(rdram, word) | bits));
        break;
    default:
        break;
    }
}
