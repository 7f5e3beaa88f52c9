// Object group with a ring of children and an orbiting member.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;

namespace {

// Runs a group made of a head and members that gather around it. State 0 builds the group, state 1
// moves it, state 2 takes it apart, and the head then waits in state 3 until it is approached and
// starts again at 0. Position is kept in two parts: +0xF4 and +0xF8 hold the centre in x and y,
// and state 1 adds a wobble to them each frame to get the shown position. Members copy their
// centre from the head, and parameter 0 is what marks the head.
constexpr uint32_t frame_counter = 0x8032D5D4;
constexpr uint32_t leave_distance = 0x80338B00; // f32
constexpr uint32_t growth_slow = 0x80338B04;    // f32
constexpr uint32_t growth_end = 0x80338B08;     // f32
constexpr uint32_t growth_burst = 0x80338B0C;   // f32
constexpr uint32_t growth_start = 0x80338B10;   // f32
constexpr uint32_t member_leave = 0x80338B14;   // f32
constexpr uint32_t member_kind = 0x130049AC;

float field_f(uint8_t* rdram, uint32_t off) { return lwc1(rdram, cur(rdram) + off); }
void set_field_f(uint8_t* rdram, uint32_t off, float v) { swc1(rdram, cur(rdram) + off, v); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

// Seven arguments: four in registers and three on the emulated stack, with the current object
// passed along as the first of those. The result can be 0, which the loop below tests for.
uint32_t make_child(uint8_t* rdram, velkor_context* ctx, uint32_t parameter, uint32_t model) {
    StackFrame frame(ctx, 0x28);
    sw(rdram, frame.outgoing_arg(0), cur(rdram));
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), member_kind);
    return CALL_ARGS(func_8029EF64, parameter, 0, 0, 0);
}

void set_scale(uint8_t* rdram, velkor_context* ctx, float s) {
    set_f32(ctx, 12, s);
    GVDA_CALL(func_8029F430);
}

} // namespace

// State 0: five members (and, for the head, the orbiting sixth), then state 1.
GVDA_FUNC(func_803030A8) {
    for (uint32_t i = 0; i < 5; ++i) {
        const uint32_t child = make_child(rdram, ctx, i, 142);
        if (child != 0) {
            CALL_ARGS(func_802A19AC, child);
        }
    }
    // Only parameter 0 gets the sixth member, size 3 and a starting centre.
    if (object::parameter::load(rdram, cur(rdram)) == 0) {
        make_child(rdram, ctx, 5, 87);
        set_scale(rdram, ctx, 3.0f);
        const uint32_t obj = cur(rdram);
        // Copies position words as raw bits. State 1 computes the position from this centre, so it
        // has to be filled before that state first runs.
        sw(rdram, obj + 0xF4, lw(rdram, obj + 0xA0));
        sw(rdram, obj + 0xF8, lw(rdram, obj + 0xA4));
    }
    set_state(rdram, 1);
}

// The waiting step: within 2000 it clears node flag 0x10 and goes back to state 0, which makes the
// members anew.
GVDA_FUNC(func_803031B4) {
    if (object::reference_distance::load(rdram, cur(rdram)) < 2000.0f) {
        object::node_flags::store(rdram, cur(rdram), object::node_flags::load(rdram, cur(rdram)) & ~0x10u);
        set_state(rdram, 0);
    }
}

// The head: grows and shakes when the other object stays near, else settles to size 3 and
// circles its home at 100.
GVDA_FUNC(func_8030320C) {
    if (lwc1(rdram, leave_distance) < object::reference_distance::load(rdram, cur(rdram))) {
        set_state(rdram, 2);
        return;
    }
    // +0xFC set means a growth spell. The size gains +0x100 each frame while that gain itself
    // shrinks by a fixed amount, so growth is quick at first and then slows.
    if (lw(rdram, cur(rdram) + 0xFC) != 0) {
        set_field_f(rdram, 0x2C, field_f(rdram, 0x2C) + field_f(rdram, 0x100));
        set_field_f(rdram, 0x100, field_f(rdram, 0x100) - lwc1(rdram, growth_slow));
        // Tested before the burst limit, so the last frame of the spell makes no burst. Clearing
        // +0xFC here lets the settling part below run in the same call.
        if (lwc1(rdram, growth_end) > field_f(rdram, 0x100)) {
            object::state_timer::store(rdram, cur(rdram), 0);
            sw(rdram, cur(rdram) + 0xFC, 0);
        } else if (lwc1(rdram, growth_burst) > field_f(rdram, 0x100)) {
            CALL_ARGS(func_802CA190, 0x60044001);
            StackFrame frame(ctx, 0x20);
            sw(rdram, frame.outgoing_arg(0), f32_to_bits(120.0f));
            CALL_ARGS(func_802C81B4, 12, f32_to_bits(3.0f), 0, f32_to_bits(-50.0f));
        } else {
            CALL_ARGS(func_802CA190, 0x40050001);
        }
    }
    if (lw(rdram, cur(rdram) + 0xFC) == 0) {
        // At 0.012 a frame, a size 1.2 above 3.0 takes about 100 frames to settle.
        CALL_ARGS(func_802FA544, cur(rdram) + 0x2C, f32_to_bits(3.0f), f32_to_bits(0.012f));
        uint32_t obj = cur(rdram);
        // Adding 200 a frame to a 16-bit angle gives one round of the circle in about 328 frames,
        // and the wrap at 0x10000 is seamless.
        sh(rdram, obj + 0x1AC, static_cast<uint16_t>(lh(rdram, obj + 0x1AC) + 200));
        const float d = object::reference_distance::load(rdram, obj);
        // The timer is cleared below at 1000 or more, so growth needs over 100 frames in a row
        // with the other object nearer than that.
        if (d < 1000.0f && object::state_timer::load(rdram, obj) > 100) {
            sw(rdram, obj + 0xFC, 1);
            swc1(rdram, obj + 0x100, lwc1(rdram, growth_start));
        }
        if (d >= 1000.0f) {
            object::state_timer::store(rdram, obj, 0);
        }
        const uint16_t a = lhu(rdram, obj + 0x1AC);
        // X goes to the centre field because the wobble is added to it later; z has no wobble and
        // is written to the position directly.
        swc1(rdram, obj + 0xF4, object::home_x::load(rdram, obj) + cosine(rdram, a) * 100.0f);
        object::pos_z::store(rdram, obj, object::home_z::load(rdram, obj) + sine(rdram, a) * 100.0f);
        sw(rdram, obj + 0xF8, lw(rdram, obj + 0x168));
    }
    set_scale(rdram, ctx, field_f(rdram, 0x2C));
}

// State 1: the head runs its step, members follow the head; all wobble with the frame count.
GVDA_FUNC(func_80303498) {
    // Each frame adds 0x800, so one wobble takes 32 frames. Using the global count keeps all
    // objects in this state in step.
    const uint16_t w = static_cast<uint16_t>(lw(rdram, frame_counter) << 11);
    const uint32_t head = object::parent::load(rdram, cur(rdram));
    // An object that is its own parent but has a non-zero parameter has no head to follow and only
    // checks its distance.
    if (head == cur(rdram)) {
        if (object::parameter::load(rdram, cur(rdram)) != 0) {
            if (lwc1(rdram, member_leave) < object::reference_distance::load(rdram, cur(rdram))) {
                set_state(rdram, 2);
            }
        } else {
            GVDA_CALL(func_8030320C);
        }
    } else if (object::active::load(rdram, head) != 0) {
        const uint32_t obj = cur(rdram);
        // The head's position already contains its own wobble, and the member's is added on top of
        // it.
        sw(rdram, obj + 0xF4, lw(rdram, head + 0xA0));
        sw(rdram, obj + 0xF8, lw(rdram, head + 0xA4));
        sw(rdram, obj + 0xA8, lw(rdram, head + 0xA8));
        sw(rdram, obj + 0xC8, lw(rdram, head + 0xD4));
    } else {
        set_state(rdram, 2);
    }
    const uint32_t obj = cur(rdram);
    const float size = object::scale_x::load(rdram, obj);
    // The same offset goes into x and y, so the motion is diagonal. At size 3 it swings by 6
    // either way, about a point 36 above the centre.
    const float o = cosine(rdram, w) * 2.0f * size;
    object::pos_x::store(rdram, obj, o + lwc1(rdram, obj + 0xF4));
    object::pos_y::store(rdram, obj, o + lwc1(rdram, obj + 0xF8) + 12.0f * size);
}

// State 2: members go; the head hides at home and waits (state 3).
GVDA_FUNC(func_80303634) {
    if (object::parameter::load(rdram, cur(rdram)) != 0) {
        CALL_ARGS(func_802A0568, cur(rdram));
        // Returns so that state 3 and the calls below apply to the head alone.
        return;
    }
    set_state(rdram, 3);
    GVDA_CALL(func_8029F6BC);
    GVDA_CALL(func_802A184C);
}
