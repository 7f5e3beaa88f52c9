// Shrinking, rocking and hovering object behaviours.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Runs three per-frame behaviours on whichever object active(rdram) names, keeping state in that
// object's fields. The first eases the scale to 0 and removes the object, and the second
// integrates an oscillation. The third wraps a two-state dispatch: an alignment test sets flags
// beforehand, and smoothing, effects and a height clamp follow. Offset 0xF4 is shared, holding the
// rocking sum in one behaviour and a speed in another.
constexpr uint32_t flag_f0 = 0xF0;       // s32
constexpr uint32_t value_f4 = 0xF4;      // f32: the rocking sum, or a speed
constexpr uint32_t rock_speed = 0xF8;    // f32
constexpr uint32_t sight_angle = 0x104;  // s32
constexpr uint32_t rate = 0x108;         // f32
constexpr uint32_t rate_sum = 0x10C;     // f32
constexpr uint32_t rock_change = 0x11C;  // s32
constexpr uint32_t reach = 0x200;        // f32

// Takes the field's address, so the value is changed in place. Target and step travel as raw float
// bits in integer registers. A result of 1 is the arrival signal that func_803131E8 tests.
uint32_t approach(uint8_t* rdram, velkor_context* ctx, uint32_t at, float target, float step) {
    set_gpr(ctx, reg::a0, at);
    set_gpr(ctx, reg::a1, f32_to_bits(target));
    set_gpr(ctx, reg::a2, f32_to_bits(step));
    return CALL_V0(func_802FA544);
}

uint32_t angle_gap(uint8_t* rdram, velkor_context* ctx, uint32_t a, uint32_t b) {
    set_gpr(ctx, reg::a0, a);
    set_gpr(ctx, reg::a1, b);
    return CALL_V0(func_802A11A8);
}

// The first two arguments are addresses to update, while target is a plain value. The frame must
// be open before the last three arguments are stored, because they go on the stack.
void turn_pair(uint8_t* rdram, velkor_context* ctx, uint32_t half_angle, uint32_t word_angle, uint32_t target) {
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, half_angle);
    set_gpr(ctx, reg::a1, word_angle);
    set_gpr(ctx, reg::a2, target);
    set_gpr(ctx, reg::a3, f32_to_bits(0.05f));
    sw(rdram, frame.outgoing_arg(0), 10);
    sw(rdram, frame.outgoing_arg(1), 50);
    sw(rdram, frame.outgoing_arg(2), 2000);
    GVDA_CALL(func_802FA830);
}

void pitch_toward(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::angle_x::load(rdram, active(rdram))));
    set_gpr(ctx, reg::a1, 400);
    GVDA_CALL(func_802FA6D4);
}

} // namespace

// Shrinks away by 0.3 a frame and ends at 0.
GVDA_FUNC(func_803131E8) {
    if (approach(rdram, ctx, object::scale_x::at(active(rdram)), 0.0f, 0.3f) == 1) {
        deactivate_active(rdram, ctx);
    }
    set_f32(ctx, 12, object::scale_x::load(rdram, active(rdram)));
    GVDA_CALL(func_8029F430);
    // Unsigned division by 6 makes the stored value step once every six frames: counters 12 to 17
    // all give 2.
    sw(rdram, active(rdram) + flag_f0, divu32(lw(rdram, global::frame_counter), 6).lo);
}

// Rocks +0xD8 back and forth under a constant restoring step of 4.0.
GVDA_FUNC(func_80313294) {
    const uint32_t o = active(rdram);
    const int32_t old = object::rotation_z::load(rdram, o);
    const float v = lwc1(rdram, o + rock_speed);
    // An angle of 0 counts as positive. Starting with angle, speed and sum at 0, the speeds run
    // -4, 0, 4, 0 and the sums -4, -4, 0, 0, then the cycle repeats.
    swc1(rdram, o + rock_speed, old < 0 ? v + 4.0f : v - 4.0f);
    // The new speed is added, not the old one. The sum stays a float because the angle gets only
    // its truncated copy; summing the angle itself would lose the fraction every frame.
    swc1(rdram, o + value_f4, lwc1(rdram, o + value_f4) + lwc1(rdram, o + rock_speed));
    object::rotation_z::store(rdram, o, trunc_w(lwc1(rdram, o + value_f4)));
    sw(rdram, o + rock_change, static_cast<uint32_t>(object::rotation_z::load(rdram, o) - old));
}

// Two-state hovering swimmer: keeps 150 above the floor, turns toward its targets while hit and
// leaves effect children behind.
GVDA_FUNC(func_803145D4) {
    uint32_t o = active(rdram);
    // Bit 0x2000 is cleared on every call and must be earned again below, so it never outlasts the
    // conditions that set it.
    object::interaction_sub_flags::store(rdram, o, object::interaction_sub_flags::load(rdram, o) & ~0x2000u);
    set_f32(ctx, 12, 120.0f);
    set_gpr(ctx, reg::a1, 0);
    sw(rdram, active(rdram) + sight_angle, CALL_V0(func_802FA4C4));
    o = active(rdram);
    // Here far means out of line, not distant: a heading gap of 4096 or a vertical gap of 8192 is
    // enough. The second gap is not computed when the first already decides.
    const bool far = angle_gap(rdram, ctx, static_cast<uint32_t>(object::reference_angle::load(rdram, o)),
                               static_cast<uint32_t>(object::heading::load(rdram, o))) >= 4096 ||
                     angle_gap(rdram, ctx, lw(rdram, active(rdram) + sight_angle) + 2048,
                               static_cast<uint32_t>(object::angle_x::load(rdram, active(rdram)))) >= 8192;
    o = active(rdram);
    if (far) {
        swc1(rdram, o + reach, 150.0f);
    } else {
        if (lw(rdram, o + flag_f0) != 0 && object::reference_distance::load(rdram, o) < 250.0f) {
            object::interaction_sub_flags::store(rdram, o, object::interaction_sub_flags::load(rdram, o) | 0x2000u);
        }
        swc1(rdram, o + reach, 100.0f);
    }
    GVDA_CALL(func_802A2320);
    switch (action(rdram)) {
    case 0: GVDA_CALL(func_80314098); break;
    case 1: GVDA_CALL(func_8031427C); break;
    default: break;
    }
    o = active(rdram);
    const uint32_t moves = object::move_status::load(rdram, o);
    // Bit 0x08 restarts the effect sums, while the other bits of 0x78 continue them. With none of
    // these bits set, the else branch refreshes the speed and angle instead.
    if (moves & 0x78u) {
        if (moves & 0x08u) {
            set_gpr(ctx, reg::a0, o);
            set_gpr(ctx, reg::a1, 167);
            set_gpr(ctx, reg::a2, 0x13002C14);
            GVDA_CALL(func_8029EDCC);
            const uint32_t child = gpr(ctx, reg::v0);
            // A zero result means there is no child, so the scaling call is skipped.
            if (child != 0) {
                set_gpr(ctx, reg::a0, child);
                set_gpr(ctx, reg::a1, f32_to_bits(3.0f));
                GVDA_CALL(func_8029F404);
            }
            o = active(rdram);
            swc1(rdram, o + rate, object::vel_y::load(rdram, o));
            swc1(rdram, o + rate_sum, 0.0f);
        } else {
            approach(rdram, ctx, active(rdram) + rate, 0.0f, 4.0f);
            o = active(rdram);
            // Subtracting makes a negative rate raise the sum. From a vertical speed of -10 the
            // rate goes to -6, -2, 0 and adds 6 and 2; one child per frame takes 1 away, giving
            // seven children until exactly 1 is left.
            swc1(rdram, o + rate_sum, lwc1(rdram, o + rate_sum) - lwc1(rdram, o + rate));
            if (lwc1(rdram, o + rate_sum) > 1.0f) {
                const uint16_t r = static_cast<uint16_t>(CALL_V0(func_80383BB0));
                o = active(rdram);
                swc1(rdram, o + rate_sum, lwc1(rdram, o + rate_sum) - 1.0f);
                StackFrame frame(ctx, 0x28);
                set_gpr(ctx, reg::a0, 0);
                // One angle feeds both cosine and sine, which puts the child on a circle of radius
                // 150, at height offset 100.
                set_gpr(ctx, reg::a1, static_cast<uint32_t>(trunc_w(cosine(rdram, r) * 150.0f)));
                set_gpr(ctx, reg::a2, 100);
                set_gpr(ctx, reg::a3, static_cast<uint32_t>(trunc_w(sine(rdram, r) * 150.0f)));
                sw(rdram, frame.outgoing_arg(0), active(rdram));
                sw(rdram, frame.outgoing_arg(1), 164);
                sw(rdram, frame.outgoing_arg(2), 0x13000444);
                GVDA_CALL(func_8029EF64);
            }
        }
        o = active(rdram);
        turn_pair(rdram, ctx, o + 0x1B0, object::angle_x::at(o), static_cast<uint32_t>(lh(rdram, o + 0x1AC)));
        o = active(rdram);
        turn_pair(rdram, ctx, o + 0x1B2, object::heading::at(o), static_cast<uint32_t>(lh(rdram, o + 0x1AE)));
        // This branch does not recompute the speed; it passes on the value in +0xF4, which this
        // function stores only in the else branch.
        set_f32(ctx, 12, lwc1(rdram, active(rdram) + value_f4));
        GVDA_CALL(func_802FA1F8);
    } else {
        const float vy = object::vel_y::load(rdram, o);
        const float speed = object::forward_speed::load(rdram, o);
        set_f32(ctx, 12, speed * speed + vy * vy);
        GVDA_CALL(func_80323A50);
        swc1(rdram, active(rdram) + value_f4, get_f32(ctx, 0));
        object::angle_x::store(rdram, active(rdram), static_cast<int32_t>(CALL_V0(func_802F9770)));
        pitch_toward(rdram, ctx);
        // Clears the halfword that turn_pair receives as its first address for the x angle, so
        // later turning does not start from a stale value.
        sh(rdram, active(rdram) + 0x1B0, 0);
    }
    pitch_toward(rdram, ctx);
    set_gpr(ctx, reg::a0, 0x80332E3C);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(action(rdram)));
    GVDA_CALL(func_802FB938);
    CALL_A0(func_802A2348, 78);
    o = active(rdram);
    // The raised floor is written back, so a second run without a fresh floor height would add 150
    // again. The clamp only lifts: floor 200 becomes 350, moving a height of 300 to 350 and
    // leaving 400 alone.
    object::floor_height::store(rdram, o, object::floor_height::load(rdram, o) + 150.0f);
    if (object::pos_y::load(rdram, o) < object::floor_height::load(rdram, o)) {
        object::pos_y::store(rdram, o, object::floor_height::load(rdram, o));
    }
}
