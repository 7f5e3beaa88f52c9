// Falling and homing objects and spawn bursts.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

constexpr uint32_t lowest_height = 0x80337DD8;     // f32 of the game's ROM data
constexpr uint32_t homing_parameters = 0x80330D9C;
constexpr uint32_t frame_counter = 0x8032D5D4;
constexpr uint32_t point = 0x8033B1AC;             // three f32

using target_x = Field<float, 0x100>;
using target_z = Field<float, 0x104>;
using facing = Field<uint16_t, 0xC6>;

// Acts on whichever object is current when it is called and then returns, so the caller's
// remaining lines still run.
void remove(uint8_t* rdram, velkor_context* ctx) { call(rdram, ctx, GVDA_SLOT(func_802A0568), {current(rdram)}); }

float call_f(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, float f12) {
    set_f32(ctx, 12, f12);
    slot(rdram, ctx);
    return get_f32(ctx, 0);
}

} // namespace

// Falls, lands on the floor below or is removed.
GVDA_FUNC(func_802C7B14) {
    // The floor query takes x in f12 and z in f14. Its answer is copied out of f0 at once because
    // the calls below may overwrite that register.
    set_f32(ctx, 12, object::pos_x::load(rdram, current(rdram)));
    set_f32(ctx, 14, object::pos_z::load(rdram, current(rdram)));
    GVDA_CALL(func_80381BA0);
    const float h = get_f32(ctx, 0);
    // Setup for timer 0 only: a nonzero search result clears bit 0x0004 and zero sets it, leaving
    // the other flag bits alone.
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        const uint32_t found = call(rdram, ctx, GVDA_SLOT(func_802A4F04), {185});
        const uint32_t o = current(rdram);
        const uint16_t flags = object::node_flags::load(rdram, o);
        object::node_flags::store(rdram, o, static_cast<uint16_t>(found != 0 ? flags & ~0x0004u : flags | 0x0004u));
        GVDA_CALL(func_80383BB0);
        object::rotation_y::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
    }
    uint32_t o = current(rdram);
    // Speed changes before position, so the new speed already counts: from rest, three calls give
    // -4, -8 and -12, a drop of 24.
    object::vel_y::store(rdram, o, object::vel_y::load(rdram, o) - 4.0f);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
    // Landing and the timer limit apply only while moving down; an object still rising through the
    // floor height is kept.
    if (object::vel_y::load(rdram, o) < 0.0f) {
        if (h > object::pos_y::load(rdram, o)) {
            // The fifth argument travels on the stack, so the frame has to stay open across the
            // call.
            StackFrame frame(ctx, 0x18);
            sw(rdram, frame.outgoing_arg(0), 0x13002C7C);
            call(rdram, ctx, GVDA_SLOT(func_8029EE24), {0, f32_to_bits(1.0f), current(rdram), 165});
            remove(rdram, ctx);
        } else if (object::state_timer::load(rdram, current(rdram)) > 20) {
            remove(rdram, ctx);
        }
    }
    // Compares the floor height found above, not the object's own height, and does so whether it
    // rises or falls.
    if (lwc1(rdram, lowest_height) > h) {
        remove(rdram, ctx);
    }
}

// Launched towards a found object; removed after 15 frames or when within 300 of it.
GVDA_FUNC(func_802C7F98) {
    call(rdram, ctx, GVDA_SLOT(func_802A34A4), {current(rdram), homing_parameters});
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        // The search runs once; later calls reuse the stored word, and 0 turns the distance test
        // below off.
        const uint32_t found = call(rdram, ctx, GVDA_SLOT(func_8029F95C), {0x13002E58});
        object::behaviour_word_f4::store(rdram, current(rdram), found);
        call(rdram, ctx, GVDA_SLOT(func_802A2FC0), {current(rdram), f32_to_bits(100.0f)});
        uint32_t o = current(rdram);
        const uint16_t theta = facing::load(rdram, o);
        // Splits a speed of 100 by the facing angle: angle 0 gives 100 forward and no vertical
        // speed, and a positive sine points it downwards.
        object::forward_speed::store(rdram, o, cosine(rdram, theta) * 100.0f);
        object::vel_y::store(rdram, o, sine(rdram, theta) * -100.0f);
        const float range = static_cast<float>(object::parameter::load(rdram, o) * 500);
        const float f = call_f(rdram, ctx, GVDA_SLOT(func_802A2F14), range);
        o = current(rdram);
        // The sum is truncated, not the offset alone: heading 100 with offset -0.5 becomes 99.
        object::heading::store(rdram, o, trunc_w(f + static_cast<float>(object::heading::load(rdram, o))));
        object::opacity::store(rdram, o, 100);
    }
    GVDA_CALL(func_802A2644);
    if (object::state_timer::load(rdram, current(rdram)) > 15) {
        remove(rdram, ctx);
    }
    const uint32_t o = current(rdram);
    const uint32_t target = object::behaviour_word_f4::load(rdram, o);
    if (target != 0) {
        const float dx = target_x::load(rdram, target) - object::pos_x::load(rdram, o);
        const float dz = target_z::load(rdram, target) - object::pos_z::load(rdram, o);
        // Height is ignored. Offsets 180 and 240 give exactly 300, which does not yet count as
        // close enough.
        const float d = call_f(rdram, ctx, GVDA_SLOT(func_80323A50), dz * dz + dx * dx);
        if (d < 300.0f) {
            remove(rdram, ctx);
            GVDA_CALL(func_802A05B4);
        }
    }
}

// A burst of spawns at (x a2, y a3, z sp+0x10) with scale a1: three on an odd frame, two
// on an even one.
GVDA_FUNC(func_802C81B4) {
    const uint32_t parameter = gpr(ctx, reg::a0), scale = gpr(ctx, reg::a1);
    const float x = bits_to_f32(gpr(ctx, reg::a2)), y = bits_to_f32(gpr(ctx, reg::a3));
    // Read before the frame below opens, since stack arguments are located from the stack pointer.
    const float z = bits_to_f32(stack_arg(rdram, ctx, 0));
    StackFrame frame(ctx, 0x28);
    // Coordinates lose their fraction towards zero (-10.9 becomes -10), while size is passed on as
    // raw float bits. All four stack words are rewritten each time because a callee may alter its
    // argument area.
    auto spawn = [&](uint32_t size, uint32_t kind, uint32_t script) {
        sw(rdram, frame.outgoing_arg(0), size);
        sw(rdram, frame.outgoing_arg(1), current(rdram));
        sw(rdram, frame.outgoing_arg(2), kind);
        sw(rdram, frame.outgoing_arg(3), script);
        call(rdram, ctx, GVDA_SLOT(func_8029EFFC),
             {parameter, static_cast<uint32_t>(trunc_w(x)), static_cast<uint32_t>(trunc_w(y)),
              static_cast<uint32_t>(trunc_w(z))});
    };
    if ((lw(rdram, frame_counter) & 1) != 0) {
        spawn(f32_to_bits(0.5f), 158, 0x13002E04);
        spawn(scale, 0, 0x13002E20);
    } else {
        spawn(scale, 142, 0x13002E20);
    }
    // Shared by both branches, which brings the totals to three and two.
    spawn(scale, 0, 0x13002E20);
}

// Stores the point (f12, f14, a2).
GVDA_FUNC(func_802C8B8C) {
    swc1(rdram, point, get_f32(ctx, 12));
    swc1(rdram, point + 4, get_f32(ctx, 14));
    // The third float arrives in an integer register, so its bits are stored without conversion.
    sw(rdram, point + 8, gpr(ctx, reg::a2));
}
