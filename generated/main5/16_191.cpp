// Object behaviours at 0x8030B220-0x8030C98C.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t hop_hitbox = 0x80332C10; // interaction record of the game image

int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, current(rdram), s); }
int32_t frames(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

// func_802FAC18 on the current object's angle at `angle` with the speed at `speed`.
void spring(uint8_t* rdram, velkor_context* ctx, uint32_t angle, uint32_t speed, int32_t target, float threshold,
            float acceleration, float factor) {
    StackFrame frame(ctx, 0x20);
    swc1(rdram, frame.outgoing_arg(0), acceleration);
    swc1(rdram, frame.outgoing_arg(1), factor);
    const uint32_t o = current(rdram);
    STRETCH16_CALL(func_802FAC18, o + angle, o + speed, static_cast<uint32_t>(target), f32_to_bits(threshold));
}

} // namespace

// One frame of the animated object: its shape, the end of its animation, and the player's answer.
GVDA_FUNC(func_8030B220) {
    const uint32_t shape = STRETCH16_CALL(func_80277F50, 0x0600F644);
    sw(rdram, current(rdram) + 0x218, shape);
    GVDA_CALL(func_8029FF04);
    if (gpr(ctx, reg::v0) != 0) {
        set_state(rdram, 0);
        return;
    }
    const uint32_t o = current(rdram);
    if (object_s32(rdram, o, 0x10C) == 0 || object::animation_frame::load(rdram, o) >= 74) {
        return;
    }
    if (STRETCH16_CALL(func_80257640, 2) == 2) {
        const uint32_t c = current(rdram);
        sh(rdram, c + 0x1B2, static_cast<uint16_t>(lh(rdram, c + 0x1B2) + 460));
        if (STRETCH16_CALL(func_802A0008, 73) != 0) {
            STRETCH16_CALL(func_80257640, 0);
        }
        GVDA_CALL(func_8030AD04);
    } else {
        GVDA_CALL(func_8029FE6C);
    }
}

// Finds its partner: the nearest object of behaviour 0x13005024 within 300 becomes its parent.
GVDA_FUNC(func_8030B658) {
    StackFrame frame(ctx, 0x20);
    const uint32_t distance = frame.slot(0x18);
    const uint32_t partner = STRETCH16_CALL(func_8029F9EC, 0x13005024, distance);
    if (partner != 0 && lwc1(rdram, distance) < 300.0f) {
        object::parent::store(rdram, current(rdram), partner);
    } else {
        set_object_s32(rdram, current(rdram), 0xF4, 1);
    }
}

// The hopping object's state 1: it springs its angles for 70 frames, then counts down, spinning, and leaps.
GVDA_FUNC(func_8030BA68) {
    GVDA_CALL(func_802A2320);
    if (frames(rdram) > 69) {
        uint32_t o = current(rdram);
        const int32_t countdown = object_s32(rdram, o, 0xF4);
        if (countdown != 0) {
            set_object_s32(rdram, o, 0xF4, countdown - 1);
            if (countdown - 1 != 0) {
                if (countdown - 1 > 20) {
                    if ((lw(rdram, global::frame_counter) & 3) == 0) {
                        STRETCH16_CALL(func_802CA1E0, 0x315C0081);
                    }
                    o = current(rdram);
                    object::rotation_y::store(rdram, o, wrap_add(object::rotation_y::load(rdram, o), 10000));
                }
            } else {
                STRETCH16_CALL(func_802CA1E0, 0x305D0081);
                set_f32(ctx, 12, 120.0f);
                set_gpr(ctx, reg::a1, 0);
                GVDA_CALL(func_802FA4C4);
                o = current(rdram);
                object::angle_x::store(rdram, o, gpr_s(ctx, reg::v0));
                object::heading::store(rdram, o, object::reference_angle::load(rdram, o));
                set_f32(ctx, 12, 50.0f);
                GVDA_CALL(func_802FA1F8);
            }
        } else if ((object::move_status::load(rdram, o) & 0x203) != 0) {
            GVDA_CALL(func_802FB128);
        }
    } else {
        const uint32_t o = current(rdram);
        object::vel_y::store(rdram, o, frames(rdram) > 49 ? 0.0f : 6.0f);
        object::gravity::store(rdram, o, 0.0f);
        spring(rdram, ctx, 0xD0, 0xF8, -4000, 200.0f, 20.0f, 2.0f);
        spring(rdram, ctx, 0xD8, 0xFC, 0, 0.0f, 20.0f, 1.0f);
    }
    STRETCH16_CALL(func_802FB938, hop_hitbox, static_cast<uint32_t>(state(rdram)));
    STRETCH16_CALL(func_802A2348, 78);
}

// The hopping object, while in the player's room: its two states and its rotated offset.
GVDA_FUNC(func_8030BC90) {
    if ((object::active::load(rdram, current(rdram)) & 0x8) != 0) {
        return;
    }
    switch (state(rdram)) {
    case 0:
        GVDA_CALL(func_8030B6D8);
        break;
    case 1:
        GVDA_CALL(func_8030BA68);
        break;
    default:
        break;
    }
    set_f32(ctx, 12, 30.0f);
    set_f32(ctx, 14, 30.0f);
    GVDA_CALL(func_802F9E28);
}

// The five states of an object; others do nothing.
GVDA_FUNC(func_8030C8EC) {
    switch (state(rdram)) {
    case 0:
        GVDA_CALL(func_8030C564);
        break;
    case 1:
        GVDA_CALL(func_8030C60C);
        break;
    case 2:
        GVDA_CALL(func_8030C6A4);
        break;
    case 3:
        GVDA_CALL(func_8030C828);
        break;
    case 4:
        GVDA_CALL(func_8030C894);
        break;
    default:
        break;
    }
}
