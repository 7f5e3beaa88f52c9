// Current-object random offsets, floor-following movement steps and small object routines.
#include "gvda/game.h"
#include "gvda/records.h"

#include "../main7/18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

// These two helpers take a raw byte offset so that loops can step through neighbouring fields;
// func_8029AD80 walks 0xA0, 0xA4 and 0xA8 this way.
float f32_at(uint8_t* rdram, uint32_t obj, uint32_t off) { return lwc1(rdram, obj + off); }
void set_f32_at(uint8_t* rdram, uint32_t obj, uint32_t off, float v) { swc1(rdram, obj + off, v); }
// Reads the word afresh at the moment of the store, so bits changed by a call made just before are
// kept. An object pointer held across a call doesn't give the same guarantee.
void or_word(uint8_t* rdram, uint32_t vram, uint32_t bits) { sw(rdram, vram, lw(rdram, vram) | bits); }
void clear_word(uint8_t* rdram, uint32_t vram, uint32_t bits) { sw(rdram, vram, lw(rdram, vram) & ~bits); }

// Game-image constants.
constexpr uint32_t no_floor_below = 0x803377C4;    // f32
// These constants are addresses, not values. Each must be loaded with the width its trailing note
// gives, lwc1 for f32 and ldc1 for f64, or the comparison uses half a number.
constexpr uint32_t walk_vertical_step = 0x803377C8; // f32
constexpr uint32_t drag_scale = 0x803377D8;        // f64
constexpr uint32_t drag_stop_above = 0x803377E0;   // f64
constexpr uint32_t drag_stop_below = 0x803377E8;   // f64
constexpr uint32_t floor_missing = 0x803377F0;     // f32
constexpr uint32_t fixed_height = 0x803377F4;      // f32
constexpr uint32_t edge_floor_missing = 0x80337800; // f32
constexpr uint32_t drift_floor_missing = 0x80337A28; // f32
constexpr uint32_t drift_slow_down = 0x80337A30;   // f64
constexpr uint32_t debris_chance = 0x80337A38;     // f64

// Offset of the object's flag word. The routines below share it: 1, 2 and 4 for floor contact,
// 0x20 and 0x40 from the vertical drag step, 0x400 for a refused step, 0x800 and 0x4000 for floor
// types, 0x2000 for a strong bounce.
constexpr uint32_t status = 0xEC;

// The result comes back in f0. The call is free to change the argument registers, so callers copy
// a0-a3 into locals before they draw a number.
float random_float(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

// Returns the whole of v0 unmasked, and the callers store it as a full 32-bit word.
uint32_t random_u16(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383BB0);
    return gpr(ctx, reg::v0);
}

// Floor height under (x, y, z), with the surface word at `surface`.
float floor_with_surface(uint8_t* rdram, velkor_context* ctx, float x, float y, float z, uint32_t surface) {
    // The calling convention puts the first two floats in f12 and f14; the third goes in a2 as raw
    // bits, which leaves a3 for the address that receives the surface word.
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, surface);
    GVDA_CALL(func_80381900);
    return get_f32(ctx, 0);
}

// The same query as floor_with_surface through a different routine, for callers that need only the
// height.
float floor_at(uint8_t* rdram, velkor_context* ctx, float x, float y, float z) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    GVDA_CALL(func_80381794);
    return get_f32(ctx, 0);
}

// func_802A10F0 on the current object's status word.
uint32_t take_status(uint8_t* rdram, velkor_context* ctx, uint32_t mask) {
    // Reports 1 when any bit of the mask was set and clears all of them in the same step, so a
    // second call straight after gives 0.
    set_gpr(ctx, reg::a0, cur(rdram) + status);
    set_gpr(ctx, reg::a1, mask);
    GVDA_CALL(func_802A10F0);
    return gpr(ctx, reg::v0);
}

uint32_t spawn_child(uint8_t* rdram, velkor_context* ctx, uint32_t parent, uint32_t model, uint32_t behaviour) {
    set_gpr(ctx, reg::a0, parent);
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, behaviour);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

// One factor serves all three axes. The floats travel as bits in a1-a3 because the first argument
// is an integer.
void set_scale(uint8_t* rdram, velkor_context* ctx, uint32_t obj, float s) {
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, f32_to_bits(s));
    set_gpr(ctx, reg::a2, f32_to_bits(s));
    set_gpr(ctx, reg::a3, f32_to_bits(s));
    GVDA_CALL(func_8029F3D0);
}

// This doesn't end the calling routine: func_802B0614 carries on after it and may call it more
// than once in a single run.
void deactivate(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, cur(rdram));
    GVDA_CALL(func_802A0568);
}

} // namespace

// Clears bit 0x40 of the camera flags; a0 goes to its home slot.
GVDA_FUNC(func_8029A5BC) {
    sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0));
    sh(rdram, global::camera_flags_b, lhu(rdram, global::camera_flags_b) & ~0x40u);
}

// The bit patterns are 30.0 and 1.0, so each call brings the view scalar at most 1 nearer to 30.
// From 45 it takes 15 calls, and 30.4 lands exactly on 30. The v0 of func_802899CC is left for the
// caller: 1 while still short of the target.
GVDA_FUNC(func_8029A81C) {
    set_gpr(ctx, reg::a0, global::view_scalar);
    set_gpr(ctx, reg::a1, 0x41F00000);
    set_gpr(ctx, reg::a2, 0x3F800000);
    GVDA_CALL(func_802899CC);
}

// Moves the object a0 by one random fraction of each range, centred on zero.
GVDA_FUNC(func_8029AD80) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const float range[3] = {bits_to_f32(gpr(ctx, reg::a1)), bits_to_f32(gpr(ctx, reg::a2)),
                            bits_to_f32(gpr(ctx, reg::a3))};
    // Drawn once, outside the loop, so the three axes move together along one line instead of
    // filling a box. With r = 0.75 and ranges 10, 20 and 0 the shifts are 2.5, 5 and 0.
    const float r = random_float(rdram, ctx);
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t off = 0xA0 + 4 * i;
        set_f32_at(rdram, obj, off, f32_at(rdram, obj, off) + (r * range[i] - range[i] / 2.0f));
    }
}

// Turns the object a0 by one random fraction of each range, centred on zero.
GVDA_FUNC(func_8029AE40) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const float range[2] = {bits_to_f32(gpr(ctx, reg::a1)), bits_to_f32(gpr(ctx, reg::a2))};
    const float r = random_float(rdram, ctx);
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t vram = obj + 0xC4 + 4 * i;
        // Truncates toward zero and keeps 16 bits. With r = 0.25 and a range of 4096 the turn is
        // 1024 - 2048 = -1024; sign extension then makes the unsigned addition below work as a
        // subtraction.
        const int16_t turn = static_cast<int16_t>(trunc_w(r * range[i] - range[i] / 2.0f));
        sw(rdram, vram, lw(rdram, vram) + static_cast<uint32_t>(static_cast<int32_t>(turn)));
    }
}

GVDA_FUNC(func_8029D4D0) {}

// Builds the object's matrix from variables 44 and 18, then a second transform from 6 and 44.
GVDA_FUNC(func_8029EF20) {
    // Kept in a local because a0 can't be relied on after the first call and has to be loaded
    // again for the second.
    const uint32_t obj = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a1, 44);
    set_gpr(ctx, reg::a2, 18);
    GVDA_CALL(func_802A2930);
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, 6);
    set_gpr(ctx, reg::a2, 44);
    GVDA_CALL(func_802A2804);
}

// After this, a behaviour that tests state_timer for 0, as func_802B0614 does, finds the timer at
// its first-frame value.
GVDA_FUNC(func_8029FD8C) {
    const uint32_t obj = cur(rdram);
    object::state_timer::store(rdram, obj, 0);
    object::sub_state::store(rdram, obj, 0);
}

// Places the current object on the floor (or at the reference object when there is none)
// and gives it the speeds f12 and f14.
GVDA_FUNC(func_802A0234) {
    // Both speeds must be read before floor_at, which loads f12 and f14 with its own arguments.
    const float speed = get_f32(ctx, 12);
    const float vertical = get_f32(ctx, 14);
    uint32_t obj = cur(rdram);
    sw(rdram, obj + status, 0);
    // The query starts 160 above the object, so a floor higher than its feet can still count. With
    // y = 100 the query height is 260, and a returned floor of 180 lifts the object to 180.
    float fh = floor_at(rdram, ctx, f32_at(rdram, obj, 0xA0), f32_at(rdram, obj, 0xA4) + 160.0f, f32_at(rdram, obj, 0xA8));
    // The current-object pointer is read again after a call instead of trusting the earlier copy;
    // the routines below follow the same habit.
    obj = cur(rdram);
    object::floor_height::store(rdram, obj, fh);
    if (object::floor_height::load(rdram, obj) > object::pos_y::load(rdram, obj)) {
        object::pos_y::store(rdram, obj, object::floor_height::load(rdram, obj));
    } else if (lwc1(rdram, no_floor_below) > object::floor_height::load(rdram, obj)) {
        set_gpr(ctx, reg::a0, obj);
        set_gpr(ctx, reg::a1, other(rdram));
        GVDA_CALL(func_8029F120);
        obj = cur(rdram);
        // The object has a new position now, so the stored floor height must be measured again.
        // This time the query uses its own y without the extra 160, and y isn't adjusted to the
        // result.
        fh = floor_at(rdram, ctx, f32_at(rdram, obj, 0xA0), f32_at(rdram, obj, 0xA4), f32_at(rdram, obj, 0xA8));
        object::floor_height::store(rdram, cur(rdram), fh);
    }
    obj = cur(rdram);
    object::forward_speed::store(rdram, obj, speed);
    object::vel_y::store(rdram, obj, vertical);
    // An object given no forward speed skips this first movement step altogether.
    if (object::forward_speed::load(rdram, obj) != 0.0f) {
        set_f32(ctx, 12, -4.0f);
        set_f32(ctx, 14, lwc1(rdram, walk_vertical_step));
        set_gpr(ctx, reg::a2, f32_to_bits(2.0f));
        GVDA_CALL(func_802A0E68);
    }
}

// Quadratic drag on the speed at a0 with the factor a1; a speed that crosses the stop
// bound becomes 0.
GVDA_FUNC(func_802A069C) {
    const uint32_t speed = gpr(ctx, reg::a0);
    const float factor = bits_to_f32(gpr(ctx, reg::a1));
    const float v = lwc1(rdram, speed);
    // A speed already at rest is left alone; without this exit, zero would go through the negative
    // branch and its stop test.
    if (v == 0.0f) {
        return;
    }
    // The speed is squared in single precision, the product is formed in double, and the result is
    // narrowed once. If scale times factor came to 0.01, a speed of 20 would lose 4 and become 16,
    // while -20 would become -16.
    const float k = static_cast<float>(ldc1(rdram, drag_scale) * static_cast<double>(factor) * static_cast<double>(v * v));
    if (v > 0.0f) {
        swc1(rdram, speed, lwc1(rdram, speed) - k);
        if (ldc1(rdram, drag_stop_above) > static_cast<double>(lwc1(rdram, speed))) {
            swc1(rdram, speed, 0.0f);
        }
    } else {
        swc1(rdram, speed, lwc1(rdram, speed) + k);
        if (ldc1(rdram, drag_stop_below) < static_cast<double>(lwc1(rdram, speed))) {
            swc1(rdram, speed, 0.0f);
        }
    }
}

// Takes the next horizontal step when the floor there allows it (normal y at least f12;
// with a1 set, no drop past 50 while on the ground); v0 = 1 when it moved.
GVDA_FUNC(func_802A07E8) {
    // The flag is in a1 because the float in f12 takes up the first argument slot. Both are copied
    // out before the floor query reuses those registers.
    const float least_normal = get_f32(ctx, 12);
    const uint32_t refuse_drops = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x30);
    const uint32_t surface_slot = frame.slot(0x24);
    uint32_t obj = cur(rdram);
    // The next position is only a candidate: nothing is written to the object until move() runs,
    // so a refused step leaves x and z as they were.
    const float nx = object::pos_x::load(rdram, obj) + object::vel_x::load(rdram, obj);
    const float nz = object::pos_z::load(rdram, obj) + object::vel_z::load(rdram, obj);
    const float fh = floor_with_surface(rdram, ctx, nx, object::pos_y::load(rdram, obj), nz, surface_slot);
    obj = cur(rdram);
    const uint32_t surface = lw(rdram, surface_slot);
    // Measured from the stored floor height, not from the object's own y, so floor_height must be
    // up to date before this routine is called.
    const float step = fh - object::floor_height::load(rdram, obj);
    // Drops the refusal left by an earlier call, so that 0x400 afterwards speaks for this step
    // alone.
    clear_word(rdram, obj + status, 0x400);
    const int32_t room = object::floor_room::load(rdram, obj);
    // A room of -1 accepts any surface. A zero surface also passes, without reading a room byte
    // from it, and leaves the decision to the missing-floor test.
    bool examined = room == -1 || surface == 0;
    if (!examined) {
        const int32_t surface_room = lb(rdram, surface + 0x05);
        // An object in room 3 accepts surfaces marked 0, 3 or 18. One marked 4 blocks the step
        // with v0 = 0 and with 0x400 left clear, unlike the refusals below.
        examined = surface_room == 0 || surface_room == room || surface_room == 18;
    }
    uint32_t moved = 0;
    auto move = [&] {
        object::pos_x::store(rdram, obj, nx);
        object::pos_z::store(rdram, obj, nz);
    };
    if (examined) {
        if (lwc1(rdram, floor_missing) > fh) {
            or_word(rdram, obj + status, 0x400);
        } else if (step < 5.0f) {
            // With the stored floor at 100, a next floor at 40 gives a step of -60 and is refused,
            // while one at 55 gives -45 and goes on to the slope test. An object without status
            // bit 2 isn't held back by drops.
            if (refuse_drops != 0 && step < -50.0f && (lw(rdram, obj + status) & 0x2) != 0) {
                or_word(rdram, obj + status, 0x400);
            } else if (refuse_drops != 0 && !(least_normal < lwc1(rdram, surface + 0x20))) {
                or_word(rdram, obj + status, 0x400);
            } else {
                move();
                moved = 1;
            }
        } else if (least_normal < lwc1(rdram, surface + 0x20) || fh < object::pos_y::load(rdram, obj)) {
            move();
        }
    }
    set_gpr(ctx, reg::v0, moved);
}

// Vertical drag, then keeps the object on its floor.
GVDA_FUNC(func_802A0AB0) {
    uint32_t obj = cur(rdram);
    const float vy = object::vel_y::load(rdram, obj);
    set_f32(ctx, 12, vy * vy);
    GVDA_CALL(func_80323A50);
    obj = cur(rdram);
    // With a drag of 10 and 10 returned in f0, the change is 7 * 10 * 10 / 100 = 7. It is taken
    // off a rising speed and added to a falling one, so it works against the motion.
    const float g = static_cast<float>(static_cast<double>(7.0f * object::drag::load(rdram, obj) * get_f32(ctx, 0)) / 100.0);
    if (object::vel_y::load(rdram, obj) > 0.0f) {
        object::vel_y::store(rdram, obj, object::vel_y::load(rdram, obj) - g);
    } else {
        object::vel_y::store(rdram, obj, object::vel_y::load(rdram, obj) + g);
    }
    // Strictly below: an object exactly at floor height gets 0x20, not 0x40.
    if (object::pos_y::load(rdram, obj) < object::floor_height::load(rdram, obj)) {
        object::pos_y::store(rdram, obj, object::floor_height::load(rdram, obj));
        or_word(rdram, obj + status, 0x40);
    } else {
        or_word(rdram, obj + status, 0x20);
    }
}

// Floor contact bits: landing (1, or 2 when it was already landed), bounce with f14, leaving (4).
GVDA_FUNC(func_802A0BDC) {
    sw(rdram, gpr(ctx, reg::sp), get_fpr_bits(ctx, 12));
    const float bounce = get_f32(ctx, 14);
    // Cleared first so that it can only be set by a bounce in this same call.
    clear_word(rdram, cur(rdram) + status, 0x2000);
    if (object::pos_y::load(rdram, cur(rdram)) < object::floor_height::load(rdram, cur(rdram))) {
        if ((lw(rdram, cur(rdram) + status) & 0x2) == 0) {
            // Bit 1 marks the first call below the floor. On the next such call take_status
            // removes it and bit 2 is set, which then stays while contact lasts. or_word reads the
            // word after take_status has run, so the removal isn't undone.
            or_word(rdram, cur(rdram) + status, take_status(rdram, ctx, 1) == 0 ? 1u : 2u);
        }
        const uint32_t obj = cur(rdram);
        object::pos_y::store(rdram, obj, object::floor_height::load(rdram, obj));
        // Only a falling speed is scaled. With vy = -20 and a bounce of -0.5 it becomes 10, which
        // is over 5 and sets 0x2000; a bounce of 0 stops the fall.
        if (object::vel_y::load(rdram, obj) < 0.0f) {
            object::vel_y::store(rdram, obj, object::vel_y::load(rdram, obj) * bounce);
        }
        if (object::vel_y::load(rdram, obj) > 5.0f) {
            or_word(rdram, obj + status, 0x2000);
        }
    } else {
        // At or above the floor, an unfinished landing is forgotten. If bit 2 was set it is traded
        // for bit 4, so the departure is reported once; this routine doesn't clear bit 4 itself.
        clear_word(rdram, cur(rdram) + status, 1);
        if (take_status(rdram, ctx, 2) == 1) {
            or_word(rdram, cur(rdram) + status, 4);
        }
    }
    // The mask covers 0x08, 0x10, 0x20 and 0x40, which includes both marks that func_802A0AB0
    // leaves.
    clear_word(rdram, cur(rdram) + status, 0x78);
}

// Falls by f12 + f14 (no faster than 78 a frame); f0 = the height of the region below.
GVDA_FUNC(func_802A0D84) {
    const float a = get_f32(ctx, 12);
    const float b = get_f32(ctx, 14);
    const uint32_t obj = cur(rdram);
    // The speed is updated and limited before it moves the object. From -70 with -4 and -6 it
    // reaches -80, is held at -78, and y drops by 78 in this same call. Rising speeds have no
    // limit here.
    object::vel_y::store(rdram, obj, object::vel_y::load(rdram, obj) + (b + a));
    if (object::vel_y::load(rdram, obj) < -78.0f) {
        object::vel_y::store(rdram, obj, -78.0f);
    }
    object::pos_y::store(rdram, obj, object::pos_y::load(rdram, obj) + object::vel_y::load(rdram, obj));
    // With this bit set no region is looked up and a constant height is returned; otherwise the f0
    // left by func_80381BA0 is the result.
    if ((object::active_u16::load(rdram, obj) & 0x400) != 0) {
        set_f32(ctx, 0, lwc1(rdram, fixed_height));
        return;
    }
    set_f32(ctx, 12, object::pos_x::load(rdram, obj));
    set_f32(ctx, 14, object::pos_z::load(rdram, obj));
    GVDA_CALL(func_80381BA0);
}

GVDA_FUNC(func_802A10E0) {}

// Clears the bits a1 of the word at a0; v0 = 1 when any was set.
GVDA_FUNC(func_802A10F0) {
    const uint32_t word = gpr(ctx, reg::a0);
    const uint32_t mask = gpr(ctx, reg::a1);
    // One matching bit is enough: a word of 0x2 with mask 0x3 becomes 0 and returns 1. A mask of 0
    // changes nothing and returns 0.
    if ((lw(rdram, word) & mask) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sw(rdram, word, lw(rdram, word) & ~mask);
    set_gpr(ctx, reg::v0, 1);
}

// Spawns up to a1 children of behaviour a3 and model (stack word 6) on the floor under a0,
// while its budget +0x198 lasts.
GVDA_FUNC(func_802A1A18) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const int32_t count = gpr_s(ctx, reg::a1);
    const uint32_t parameter = gpr(ctx, reg::a2);
    const uint32_t behaviour = gpr(ctx, reg::a3);
    // The fifth and sixth arguments lie on the caller's stack, so they are read before StackFrame
    // sets up this routine's own frame.
    const int16_t size = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    const int16_t model = static_cast<int16_t>(stack_arg(rdram, ctx, 1));
    StackFrame frame(ctx, 0x38);
    const uint32_t surface_slot = frame.slot(0x2C);
    float fh = floor_with_surface(rdram, ctx, object::pos_x::load(rdram, parent), object::pos_y::load(rdram, parent),
                                  object::pos_z::load(rdram, parent), surface_slot);
    // Floors more than 100 down are ignored in favour of the parent's own height: at y = 500 a
    // floor at 450 is used, but one at 380 gives 500. The height is settled once and shared by all
    // the children.
    if (object::pos_y::load(rdram, parent) - fh > 100.0f) {
        fh = object::pos_y::load(rdram, parent);
    }
    for (int32_t i = 0; i < count; ++i) {
        // The budget lives in the parent and carries over between calls. A request for 5 with 3
        // left spawns 3 and leaves 0; a count of zero or less spawns nothing.
        if (lw_s(rdram, parent + 0x198) < 1) {
            break;
        }
        sw(rdram, parent + 0x198, lw(rdram, parent + 0x198) - 1);
        const uint32_t child = spawn_child(rdram, ctx, parent, static_cast<uint32_t>(static_cast<int32_t>(model)), behaviour);
        set_gpr(ctx, reg::a0, child);
        set_gpr(ctx, reg::a1, f32_to_bits(static_cast<float>(size)));
        GVDA_CALL(func_802A308C);
        object::pos_y::store(rdram, child, fh);
        sw(rdram, child + 0x110, parameter);
    }
}

// v0 = 2 at a drop ahead (target heading turned round), 1 at a slope steeper than a0
// degrees rising above the object (target heading along it), else 0.
GVDA_FUNC(func_802A1D7C) {
    const int16_t degrees = static_cast<int16_t>(gpr(ctx, reg::a0));
    // A full turn is 65536 units, about 182 per degree. For 60 degrees the angle is 10920 and c is
    // about 0.5, so a surface whose normal y is below 0.5 counts as steeper.
    const float c = cosine(rdram, static_cast<uint32_t>(degrees * 182));
    uint32_t obj = cur(rdram);
    if (object::forward_speed::load(rdram, obj) == 0.0f) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    StackFrame frame(ctx, 0x30);
    const uint32_t surface_slot = frame.slot(0x24);
    const float nx = object::pos_x::load(rdram, obj) + object::vel_x::load(rdram, obj);
    const float nz = object::pos_z::load(rdram, obj) + object::vel_z::load(rdram, obj);
    const float fh = floor_with_surface(rdram, ctx, nx, object::pos_y::load(rdram, obj), nz, surface_slot);
    obj = cur(rdram);
    const uint32_t surface = lw(rdram, surface_slot);
    const float step = fh - object::floor_height::load(rdram, obj);
    // Tested before the slope, so the surface record isn't read when the floor height reports that
    // nothing is there.
    if (lwc1(rdram, edge_floor_missing) > fh) {
        // Adding 0x8000 is half a turn: a heading of 0x2000 becomes 0xA000. Only the target at
        // +0x1B4 is written; the heading itself stays.
        sw(rdram, obj + 0x1B4, object::heading::load(rdram, obj) + 0x8000);
        set_gpr(ctx, reg::v0, 2);
    } else if (c > lwc1(rdram, surface + 0x20) && step > 0.0f && fh > object::pos_y::load(rdram, obj)) {
        set_f32(ctx, 12, lwc1(rdram, surface + 0x24));
        set_f32(ctx, 14, lwc1(rdram, surface + 0x1C));
        GVDA_CALL(func_8037A9A8);
        // The angle in v0 goes to the current object as read after the call, and v0 is then reused
        // for this routine's own result.
        sw(rdram, cur(rdram) + 0x1B4, gpr(ctx, reg::v0));
        set_gpr(ctx, reg::v0, 1);
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

// Takes the floor surface under the current object and its type and room.
GVDA_FUNC(func_802A20F4) {
    GVDA_CALL(func_802A064C);
    const uint32_t s = gpr(ctx, reg::v0);
    const uint32_t obj = cur(rdram);
    sw(rdram, obj + 0x1C0, s);
    // With no surface, the type and room are zeroed as well, so values from the previous floor
    // don't linger.
    if (s == 0) {
        sh(rdram, obj + 0x1B8, 0);
        sh(rdram, obj + 0x1BA, 0);
        return;
    }
    const int16_t type = lh(rdram, s);
    // These bits are only added here. Stepping off such a floor doesn't remove them, so clearing
    // is left to other code, such as func_802A0234, which zeroes the whole word.
    if (type == 1) {
        or_word(rdram, obj + status, 0x800);
    } else if (type == 10) {
        or_word(rdram, obj + status, 0x4000);
    }
    sh(rdram, obj + 0x1B8, static_cast<uint16_t>(type));
    // The room byte is signed: 0xFF is stored as -1, not 255.
    sh(rdram, obj + 0x1BA, static_cast<uint16_t>(static_cast<int16_t>(lb(rdram, s + 0x05))));
}

// v0 = 1 when the reference object is over 2000 from both the current object and its home.
GVDA_FUNC(func_802A3F48) {
    uint32_t obj = cur(rdram);
    const uint32_t o = other(rdram);
    const float dx = object::home_x::load(rdram, obj) - object::pos_x::load(rdram, o);
    const float dy = object::home_y::load(rdram, obj) - object::pos_y::load(rdram, o);
    const float dz = object::home_z::load(rdram, obj) - object::pos_z::load(rdram, o);
    // The sum of squares goes through func_80323A50 and its result is compared with 2000, as is
    // the distance already stored in the object. Both comparisons are strict, so exactly 2000
    // gives 0.
    set_f32(ctx, 12, dz * dz + dy * dy + dx * dx);
    GVDA_CALL(func_80323A50);
    const float d = get_f32(ctx, 0);
    obj = cur(rdram);
    set_gpr(ctx, reg::v0, object::reference_distance::load(rdram, obj) > 2000.0f && d > 2000.0f ? 1 : 0);
}

// A drifting piece: random spin and sway on its first frame; falls, slows, sways along its
// heading and is removed below its floor, without floor, after 100 frames or past frame 212.
GVDA_FUNC(func_802B0614) {
    GVDA_CALL(func_802A0604);
    if (object::state_timer::load(rdram, cur(rdram)) == 0) {
        const float r1 = random_float(rdram, ctx);
        // Centred on zero so pieces spin either way: r1 = 0.75 gives 1024 units a frame and 0.25
        // gives -1024.
        sw(rdram, cur(rdram) + 0x114, static_cast<uint32_t>(trunc_w((r1 - 0.5f) * 4096.0f)));
        const float r2 = random_float(rdram, ctx);
        sw(rdram, cur(rdram) + 0x11C, static_cast<uint32_t>(trunc_w((r2 - 0.5f) * 4096.0f)));
        sw(rdram, cur(rdram) + 0xF8, 4);
        const float r3 = random_float(rdram, ctx);
        // The sway's phase step per frame. With r3 = 0.5 it is 2048, which completes a cycle of
        // 65536 in 32 frames.
        sw(rdram, cur(rdram) + 0xFC, static_cast<uint32_t>(trunc_w(r3 * 1024.0f + 1536.0f)));
    }
    // The four removal tests are independent and none returns, so the movement below still runs in
    // the frame that removes the piece.
    if (object::pos_y::load(rdram, cur(rdram)) < object::floor_height::load(rdram, cur(rdram))) {
        deactivate(rdram, ctx);
    }
    if (lwc1(rdram, drift_floor_missing) > object::floor_height::load(rdram, cur(rdram))) {
        deactivate(rdram, ctx);
    }
    if (object::state_timer::load(rdram, cur(rdram)) > 100) {
        deactivate(rdram, ctx);
    }
    if (lh(rdram, global::s16_compared_212) > 212) {
        deactivate(rdram, ctx);
    }
    const uint32_t obj = cur(rdram);
    sw(rdram, obj + 0xD0, lw(rdram, obj + 0xD0) + lw(rdram, obj + 0x114));
    sw(rdram, obj + 0xD8, lw(rdram, obj + 0xD8) + lw(rdram, obj + 0x11C));
    // From rest the fall speed goes -3, -6, then holds at -8.
    object::vel_y::store(rdram, obj, object::vel_y::load(rdram, obj) - 3.0f);
    if (object::vel_y::load(rdram, obj) < -8.0f) {
        object::vel_y::store(rdram, obj, -8.0f);
    }
    if (object::forward_speed::load(rdram, obj) > 0.0f) {
        object::forward_speed::store(
            rdram, obj, static_cast<float>(static_cast<double>(object::forward_speed::load(rdram, obj)) - ldc1(rdram, drift_slow_down)));
    } else {
        object::forward_speed::store(rdram, obj, 0.0f);
    }
    // The halfword at +0xF6 is the low half of the big-endian word at +0xF4, so the phase wraps at
    // a full turn by itself. The heading at +0xCA is read from its word at +0xC8 in the same way.
    const float sway = sine(rdram, lhu(rdram, obj + 0xF6));
    const float amount = static_cast<float>(lw_s(rdram, obj + 0xF8));
    object::pos_x::store(rdram, obj, object::pos_x::load(rdram, obj) + sway * sine(rdram, lhu(rdram, obj + 0xCA)) * amount);
    object::pos_z::store(rdram, obj, object::pos_z::load(rdram, obj) + sway * cosine(rdram, lhu(rdram, obj + 0xCA)) * amount);
    // Advanced after use, so this frame's sway comes from the phase as it stood on entry.
    sw(rdram, obj + 0xF4, lw(rdram, obj + 0xF4) + lw(rdram, obj + 0xFC));
    object::pos_y::store(rdram, obj, object::pos_y::load(rdram, obj) + object::vel_y::load(rdram, obj));
}

// Spawns a big piece (in levels 5 and 10, half the time) or a small one (by chance).
GVDA_FUNC(func_802B0974) {
    const uint32_t o = other(rdram);
    // Done on every call, whether or not a piece is spawned.
    clear_word(rdram, o + 0xE0, 0x2000);
    const int16_t level = lh(rdram, global::level_number);
    const bool big = level == 5 || level == 10;
    // One draw decides both cases. In levels 5 and 10 a value of 0.5 or more spawns nothing,
    // because the second test excludes those levels.
    const float r = random_float(rdram, ctx);
    if (big && r < 0.5f) {
        const uint32_t child = spawn_child(rdram, ctx, cur(rdram), 158, 0x130013A8);
        const float s = random_float(rdram, ctx);
        set_scale(rdram, ctx, child, s);
        sw(rdram, child + 0xC8, random_u16(rdram, ctx));
        object::forward_speed::store(rdram, child, random_float(rdram, ctx) * 5.0f);
        object::vel_y::store(rdram, child, random_float(rdram, ctx) * 15.0f);
    }
    if (!big && ldc1(rdram, debris_chance) > static_cast<double>(r)) {
        const uint32_t child = spawn_child(rdram, ctx, cur(rdram), 162, 0x130013C4);
        // This piece is scaled by three times the draw, and its forward speed starts from 5: a
        // draw of 0.4 gives 7, where the other kind would get 2.
        const float s = random_float(rdram, ctx) * 3.0f;
        set_scale(rdram, ctx, child, s);
        sw(rdram, child + 0xC8, random_u16(rdram, ctx));
        object::forward_speed::store(rdram, child, random_float(rdram, ctx) * 5.0f + 5.0f);
        object::vel_y::store(rdram, child, random_float(rdram, ctx) * 15.0f);
        sw(rdram, child + 0xD0, random_u16(rdram, ctx));
        sw(rdram, child + 0xD8, random_u16(rdram, ctx));
        sw(rdram, child + 0xD4, random_u16(rdram, ctx));
    }
}

// Mode 1: selects case 2 of the node a1, or runs the step for it, by the display object's
// selector, and counts; v0 = 0.
GVDA_FUNC(func_802B7C64) {
    sw(rdram, gpr(ctx, reg::sp) + 8, gpr(ctx, reg::a2));
    const uint32_t node = gpr(ctx, reg::a1);
    if (gpr_s(ctx, reg::a0) == 1) {
        uint32_t r = lw(rdram, global::display_ancestor_24);
        // A display object, when there is one, takes precedence: the record is then read from its
        // +0x1C instead of from the ancestor global.
        const uint32_t shown = lw(rdram, global::display_object);
        if (shown != 0) {
            r = lw(rdram, shown + 0x1C);
        }
        // Read once, so a change made by func_802B7A20 doesn't affect the choice. Values other
        // than 0 and 1 leave the node alone, yet the count at +0x1AE still goes up.
        const int16_t h = lh(rdram, r + 0x1B0);
        if (h == 1) {
            sh(rdram, node + 0x1E, 2);
        }
        if (h == 0) {
            set_gpr(ctx, reg::a0, r);
            set_gpr(ctx, reg::a1, node);
            GVDA_CALL(func_802B7A20);
        }
        sh(rdram, r + 0x1AE, static_cast<uint16_t>(lh(rdram, r + 0x1AE) + 1));
    }
    set_gpr(ctx, reg::v0, 0);
}

// Requests the sound +0xF4 at the current object.
GVDA_FUNC(func_802C19FC) {
    const uint32_t obj = cur(rdram);
    set_gpr(ctx, reg::a0, lw(rdram, obj + 0xF4));
    set_gpr(ctx, reg::a1, obj + object::sound_position);
    GVDA_CALL(func_8031EB00);
}

// Swings the two angles by the sines of the phases +0xF6 and +0xFA; the steps are the changes.
GVDA_FUNC(func_802C1CD4) {
    // The old angles must be saved before they are overwritten below; they are needed to work out
    // the steps.
    const int16_t old_d0 = lh(rdram, cur(rdram) + 0xD2);
    const int16_t old_d8 = lh(rdram, cur(rdram) + 0xDA);
    GVDA_CALL(func_802A3C18);
    const uint32_t obj = cur(rdram);
    // Only this phase advances here, by 256 a call, so a full swing takes 256 calls. The one at
    // +0xFA is read but not moved.
    sw(rdram, obj + 0xF4, lw(rdram, obj + 0xF4) + 256);
    sw(rdram, obj + 0xD0, static_cast<uint32_t>(trunc_w(sine(rdram, lhu(rdram, obj + 0xF6)) * 1024.0f)));
    sw(rdram, obj + 0xD8, static_cast<uint32_t>(trunc_w(sine(rdram, lhu(rdram, obj + 0xFA)) * 1024.0f)));
    // The old low half is sign-extended before subtracting. Going from 1000 to 1024 gives a step
    // of 24, and a stored 0xFC00 counts as -1024.
    sw(rdram, obj + 0x114, lw(rdram, obj + 0xD0) - static_cast<uint32_t>(static_cast<int32_t>(old_d0)));
    sw(rdram, obj + 0x11C, lw(rdram, obj + 0xD8) - static_cast<uint32_t>(static_cast<int32_t>(old_d8)));
    // There is no latch, so the request is repeated on each call while the reference object stays
    // above 1000.
    if (object::pos_y::load(rdram, other(rdram)) > 1000.0f) {
        set_gpr(ctx, reg::a0, 0x400B0001);
        GVDA_CALL(func_802CA190);
    }
}
