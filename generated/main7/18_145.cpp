// Region trigger, guide object and linked-list owner search.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

// Waits for the other object to enter a box, then moves its own object to a fixed start and flies
// it as a guide that keeps ahead, stops for an exchange and leaves. States 0 and 1 are two steps
// of one hand-over, told apart by func_80257640 returning 1 and then 2. In flight +0xF8 is the
// speed, +0xFC the lead distance, and +0x100 marks that the exchange is done. The last function
// stands apart: it links active objects of one kind into a chain.
constexpr uint32_t box_x_max = 0x80338B1C;     // f32
constexpr uint32_t vanish_distance = 0x80338B20; // f32
constexpr uint32_t wait_distance = 0x80338B24; // f32
// Holds a pointer to an array of list heads, so it is loaded before indexing; list 3 starts 312
// bytes in.
constexpr uint32_t object_lists = 0x803610E8;
constexpr uint32_t list_head_size = 104;

int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
float field_f(uint8_t* rdram, uint32_t off) { return lwc1(rdram, cur(rdram) + off); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

// The result is dropped; the code tests the changed field itself later.
void approach(uint8_t* rdram, velkor_context* ctx, uint32_t off, float target, float step) {
    CALL_ARGS(func_802FA544, cur(rdram) + off, f32_to_bits(target), f32_to_bits(step));
}

} // namespace

// State 0: the other object inside the box starts the hand-over.
GVDA_FUNC(func_80303A20) {
    const uint32_t o = other(rdram);
    const float x = object::pos_x::load(rdram, o);
    const float y = object::pos_y::load(rdram, o);
    const float z = object::pos_z::load(rdram, o);
    // All bounds are strict, and the call stands last so that it is made only when the position is
    // inside the box.
    if (-544.0f < x && x < lwc1(rdram, box_x_max) && y > 800.0f && -2000.0f < z && z < -177.0f &&
        CALL_ARGS(func_80257640, 2) == 1) {
        set_state(rdram, 1);
    }
}

// State 1: after the hand-over the guide appears at its start, with a child.
GVDA_FUNC(func_80303B08) {
    if (CALL_ARGS(func_80257640, 2) != 2) {
        return;
    }
    const uint32_t obj = cur(rdram);
    object::state::store(rdram, obj, 2);
    object::pos_x::store(rdram, obj, 1800.0f);
    object::pos_y::store(rdram, obj, 2400.0f);
    object::pos_z::store(rdram, obj, -2400.0f);
    sw(rdram, obj + 0xC4, 0x4000);
    // State 2 expects these starting values: speed 60, and a lead of 1000 that it shortens in
    // steps of 50, so 16 steps bring it to 200.
    swc1(rdram, obj + 0xF8, 60.0f);
    swc1(rdram, obj + 0xFC, 1000.0f);
    StackFrame frame(ctx, 0x28);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(2.0f));
    sw(rdram, frame.outgoing_arg(1), obj);
    sw(rdram, frame.outgoing_arg(2), 142);
    sw(rdram, frame.outgoing_arg(3), 0x13004988);
    CALL_ARGS(func_8029EFFC, 1, 0, 0, 0);
}

// State 2: flies ahead of the other object, stops for an exchange, then flies off.
GVDA_FUNC(func_80303C14) {
    CALL_ARGS(func_802CA190, 0x60028001);
    set_f32(ctx, 12, 120.0f);
    set_gpr(ctx, reg::a1, 0);
    set_field(rdram, 0xD0, static_cast<int32_t>(CALL_V0(func_802FA4C4)));
    set_field(rdram, 0xD4, field(rdram, 0x160));
    // The present angles are the default targets, so the exchange branch, which sets neither,
    // holds the course.
    uint32_t pitch = lw(rdram, cur(rdram) + 0xC4);
    uint32_t yaw = lw(rdram, cur(rdram) + 0xC8);
    // Nothing here clears +0x100, so once the exchange is over the guide keeps leaving. From rest,
    // steps of 3 bring it back to speed 60 in 20 frames.
    if (field(rdram, 0x100) != 0) {
        approach(rdram, ctx, 0xF8, 60.0f, 3.0f);
        if (lwc1(rdram, vanish_distance) < object::reference_distance::load(rdram, cur(rdram))) {
            CALL_ARGS(func_802A0568, cur(rdram));
        }
        pitch = static_cast<uint32_t>(-0x3000);
        yaw = static_cast<uint32_t>(-0x6000);
    } else if (field_f(rdram, 0xF8) == 0.0f) {
        if (CALL_ARGS(func_802A4BE4, 2, 1, 162, 34) != 0) {
            set_field(rdram, 0x100, 1);
        }
    } else if (lwc1(rdram, wait_distance) < object::reference_distance::load(rdram, cur(rdram))) {
        pitch = lw(rdram, cur(rdram) + 0xC4);
        yaw = lw(rdram, cur(rdram) + 0x160);
    } else {
        const float lead = field_f(rdram, 0xFC);
        set_f32(ctx, 12, lead);
        set_f32(ctx, 14, object::reference_distance::load(rdram, cur(rdram)) - lead);
        const int16_t a = static_cast<int16_t>(CALL_V0(func_8037A9A8));
        // Turns the lead and the remaining distance into an angle away from the direct line, so
        // the guide passes beside the other object instead of flying at it.
        int32_t o = 0x4000 - a;
        // Cutting the difference to 16 bits gives the side it is already on, even across the wrap:
        // 0x0100 against 0xFF00 is +0x0200. Keeping that side stops it from swerving across.
        if (static_cast<int16_t>(field(rdram, 0xC8) - field(rdram, 0x160)) < 0) {
            o = -o;
        }
        yaw = static_cast<uint32_t>(o + field(rdram, 0x160));
        pitch = lw(rdram, cur(rdram) + 0xD0);
        approach(rdram, ctx, 0xFC, 200.0f, 50.0f);
        const float d = object::reference_distance::load(rdram, cur(rdram));
        if (d < 1000.0f) {
            // +0x104 lets this call happen once, although the distance may pass 1000 several
            // times.
            if (field(rdram, 0x104) == 0) {
                CALL_ARGS(func_803219AC, 0, 0x0F22, 0);
                set_field(rdram, 0x104, 1);
            }
            approach(rdram, ctx, 0xF8, 20.0f, 1.0f);
            if (d < 500.0f &&
                static_cast<int32_t>(CALL_ARGS(func_802A11A8, lw(rdram, cur(rdram) + 0xD4), lw(rdram, other(rdram) + 0xD4))) > 0x7000) {
                // Runs after the step toward 20, which gives back 1 a frame, so from 20 the speed
                // goes 15, 11, 7, 3, 0.
                approach(rdram, ctx, 0xF8, 0.0f, 5.0f);
            }
        }
    }
    // The turn rates build up instead of starting at full: to reach 2000 from 0, pitch needs 5
    // frames at 400 and yaw 20 at 100. Each is stored before it is used.
    const uint32_t pitch_rate = CALL_ARGS(func_8029E530, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, cur(rdram) + 0x1AC))), 2000, 400);
    sh(rdram, cur(rdram) + 0x1AC, static_cast<uint16_t>(pitch_rate));
    CALL_ARGS(func_802FA660, pitch, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, cur(rdram) + 0x1AC))));
    const uint32_t yaw_rate = CALL_ARGS(func_8029E530, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, cur(rdram) + 0x1AE))), 2000, 100);
    sh(rdram, cur(rdram) + 0x1AE, static_cast<uint16_t>(yaw_rate));
    CALL_ARGS(func_8029E5EC, yaw, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, cur(rdram) + 0x1AE))));
    set_f32(ctx, 12, field_f(rdram, 0xF8));
    GVDA_CALL(func_802FA1F8);
    GVDA_CALL(func_802A2644);
}

// Chains the active objects of kind a0 through +0x68 (the first found holds 0); v0 = the last.
GVDA_FUNC(func_803041A0) {
    const uint32_t kind = CALL_ARGS(func_80277F50, gpr(ctx, reg::a0));
    const uint32_t list = CALL_ARGS(func_8029F914, kind);
    const uint32_t head = lw(rdram, object_lists) + list_head_size * list;
    // With A, B and C in list order, A gets 0, B gets A, C gets B, and C is returned. Following
    // the links from the result visits them in reverse and ends at 0; with no match the result is
    // 0.
    uint32_t last = 0;
    uint32_t o = object::next::load(rdram, head);
    BoundedWalk walk(object::pool_count, "object list");
    // The list is circular, so coming back to its head ends the walk, and an empty list ends at
    // once. The bound stops a broken list from looping for ever.
    while (o != head && o != 0 && walk.next()) {
        if (lw(rdram, o + 0x20C) == kind && object::active::load(rdram, o) != 0) {
            // This overwrites the parent link, so whatever owner the object had there is lost.
            object::parent::store(rdram, o, last);
            last = o;
        }
        o = object::next::load(rdram, o);
    }
    set_gpr(ctx, reg::v0, last);
}
