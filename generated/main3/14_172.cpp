// Object ground movement and small object routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

constexpr uint32_t last_floor = global::last_floor_80361450;
// Height used for water when the step never gets as far as asking func_80381BA0.
constexpr uint32_t default_water_level = global::data_80338478; // f32
// The thresholds are stored as f64, so the f32 speeds and steps are widened before they are
// compared.
constexpr uint32_t fall_speed_max = 0x803383E8;                 // f64
constexpr uint32_t fall_speed_min = 0x803383F0;                 // f64
constexpr uint32_t bounce_speed = 0x803383F8;                   // f64
constexpr uint32_t step_x_high = 0x80338400;                    // f64
constexpr uint32_t step_x_low = 0x80338408;                     // f64
constexpr uint32_t step_z_high = 0x80338410;                    // f64
constexpr uint32_t step_z_low = 0x80338418;                     // f64
// Remembers the last non-zero watched value, so that a match outlives the value going back to 0.
constexpr uint32_t watched_value_last = 0x80332614;             // s16
// Index of the mask expected next. There is one index for every list, so two lists matched in the
// same period would disturb each other.
constexpr uint32_t sequence_step = 0x8033261C;                  // s8
// Calls since the last matching press, counted up to 10.
constexpr uint32_t sequence_timer = 0x80332620;                 // s8

// Bits of the func_802E4E90 result; a step that ends at rest on the floor gives 1 + 8 = 9.
constexpr uint32_t standing = 0x1, blocked = 0x2, under_water = 0x4, still = 0x8;

} // namespace

// Landing and slope step of the current object: a0 floor, a1 floor height, a2/a3 step x/z.
GVDA_FUNC(func_802E445C) {
    const uint32_t floor = gpr(ctx, reg::a0);
    const float floor_y = bits_to_f32(gpr(ctx, reg::a1));
    float step_x = bits_to_f32(gpr(ctx, reg::a2));
    float step_z = bits_to_f32(gpr(ctx, reg::a3));
    StackFrame frame(ctx, 0x38);
    // Stack slot that func_802E43E4 receives by address; it is read back as the multiplier of the
    // final speed.
    const uint32_t factor = frame.slot(0x2C);

    uint32_t o = current(rdram);
    // Gravity is a positive amount taken off the upward speed on each step.
    float vy = object::vel_y::load(rdram, o) - object::gravity::load(rdram, o);
    if (static_cast<double>(vy) > ldc1(rdram, fall_speed_max)) {
        vy = 75.0f;
    }
    if (static_cast<double>(vy) < ldc1(rdram, fall_speed_min)) {
        vy = -75.0f;
    }
    object::vel_y::store(rdram, o, vy);
    float y = object::pos_y::load(rdram, o) + vy;
    object::pos_y::store(rdram, o, y);
    // Having sunk below the floor, the object is put back on it. A fall faster than the bounce
    // threshold returns at half speed, so -40 becomes 20 if it is past the threshold; a slower one
    // stops dead.
    if (floor_y > y) {
        y = floor_y;
        object::pos_y::store(rdram, o, y);
        vy = static_cast<double>(vy) < ldc1(rdram, bounce_speed) ? -(vy / 2.0f) : 0.0f;
        object::vel_y::store(rdram, o, vy);
    }

    // Slope handling needs the object from 0 to 36 whole units above the floor: with a floor at
    // 100, heights 100 to 136 go on and 137 returns. An early return leaves heading and forward
    // speed as they were.
    const int32_t floor_i = trunc_w(floor_y);
    const int32_t y_i = trunc_w(object::pos_y::load(rdram, current(rdram)));
    if (!(floor_i <= y_i && y_i < floor_i + 37)) {
        return;
    }
    const float nx = surface::normal_x::load(rdram, floor);
    const float ny = surface::normal_y::load(rdram, floor);
    const float nz = surface::normal_z::load(rdram, floor);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, f32_to_bits(nx));
    set_gpr(ctx, reg::a2, f32_to_bits(ny));
    set_gpr(ctx, reg::a3, f32_to_bits(nz));
    GVDA_CALL(func_802E42E0);

    // Squared share of the normal that is horizontal: 0 on flat ground, and 0.36 for a normal of
    // (0.6, 0.8, 0). With gravity 4 that slope adds 2 * 4 * 0.6 * 0.36 = 1.728 to the x step.
    const float k = (nx * nx + nz * nz) / (ny * ny + nx * nx + nz * nz);
    o = current(rdram);
    const float gravity = object::gravity::load(rdram, o);
    step_x += 2.0f * gravity * nx * k;
    step_z += 2.0f * gravity * nz * k;
    // Steps strictly between the two limits become zero, so a tiny push neither moves the object
    // nor turns it.
    if (ldc1(rdram, step_x_low) < static_cast<double>(step_x) && static_cast<double>(step_x) < ldc1(rdram, step_x_high)) {
        step_x = 0.0f;
    }
    if (ldc1(rdram, step_z_low) < static_cast<double>(step_z) && static_cast<double>(step_z) < ldc1(rdram, step_z_high)) {
        step_z = 0.0f;
    }
    // With both parts zero there is no direction to take, so the old heading stays.
    if (step_x != 0.0f || step_z != 0.0f) {
        set_f32(ctx, 12, step_z);
        set_f32(ctx, 14, step_x);
        GVDA_CALL(func_8037A9A8);
        object::heading::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
    }
    set_gpr(ctx, reg::a0, factor);
    set_gpr(ctx, reg::a1, f32_to_bits(ny));
    GVDA_CALL(func_802E43E4);
    // Only heading and speed are left behind here: the length of the step times the factor becomes
    // the forward speed.
    set_f32(ctx, 12, step_x * step_x + step_z * step_z);
    GVDA_CALL(func_80323A50);
    object::forward_speed::store(rdram, current(rdram), lwc1(rdram, factor) * get_f32(ctx, 0));
}

// Moves the current object one frame along its facing against walls, floors and water;
// v0 = the s16 result bits.
GVDA_FUNC(func_802E4E90) {
    StackFrame frame(ctx, 0x48);
    uint32_t o = current(rdram);
    const float x = object::pos_x::load(rdram, o);
    const float y = object::pos_y::load(rdram, o);
    const float z = object::pos_z::load(rdram, o);
    float water = lwc1(rdram, default_water_level);
    const float speed = object::forward_speed::load(rdram, o);
    // The heading is taken as unsigned to index the sine and cosine: -0x4000 becomes 0xC000, the
    // same angle.
    const uint32_t yaw = static_cast<uint16_t>(object::heading_s16::load(rdram, o));
    // Sine drives x and cosine drives z, so heading 0 points along z.
    const float dx = speed * sine(rdram, yaw);
    const float dz = speed * cosine(rdram, yaw);
    uint32_t bits = 0;

    set_f32(ctx, 12, x + dx);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z + dz));
    set_gpr(ctx, reg::a3, f32_to_bits(dx));
    // Fifth argument, passed on the stack because a0 to a3 cannot hold it.
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(dz));
    GVDA_CALL(func_802E405C);
    if (gpr(ctx, reg::v0) == 0) {
        bits += blocked;
    }

    set_f32(ctx, 12, x + dx);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z + dz));
    // The address of last_floor is passed, not its content; the floor is read from there for the
    // calls below.
    set_gpr(ctx, reg::a3, last_floor);
    GVDA_CALL(func_80381900);
    const float floor_y = get_f32(ctx, 0);

    set_gpr(ctx, reg::a0, lw(rdram, last_floor));
    set_gpr(ctx, reg::a1, f32_to_bits(floor_y));
    set_gpr(ctx, reg::a2, f32_to_bits(dx));
    set_gpr(ctx, reg::a3, f32_to_bits(dz));
    GVDA_CALL(func_802E41A4);
    // Vertical movement runs only when the floor test returns 1. Otherwise the object counts as
    // blocked and both landing routines are skipped.
    if (gpr(ctx, reg::v0) == 1) {
        set_f32(ctx, 12, x + dx);
        set_f32(ctx, 14, z + dz);
        GVDA_CALL(func_80381BA0);
        water = get_f32(ctx, 0);
        set_gpr(ctx, reg::a0, lw(rdram, last_floor));
        set_gpr(ctx, reg::a1, f32_to_bits(floor_y));
        set_gpr(ctx, reg::a2, f32_to_bits(dx));
        set_gpr(ctx, reg::a3, f32_to_bits(dz));
        // Water is compared with the height before the step. The two routines share their first
        // four arguments; the water one also takes the surface height on the stack.
        if (water > y) {
            sw(rdram, frame.outgoing_arg(0), f32_to_bits(water));
            GVDA_CALL(func_802E4814);
            bits += under_water;
        } else {
            GVDA_CALL(func_802E445C);
        }
    } else {
        // This has to be an OR, since the wall test may have set the bit already: adding 2 twice
        // would give 4, which is under_water.
        bits |= blocked;
    }

    GVDA_CALL(func_802E4CEC);
    o = current(rdram);
    const int32_t y_now = trunc_w(object::pos_y::load(rdram, o));
    // Heights are compared as whole units, so a floor at 12.7 and an object at 12.1 count as
    // standing.
    if (trunc_w(floor_y) == y_now) {
        bits += standing;
    }
    // Any vertical speed between -1 and 1, both excluded, truncates to 0 and counts as still.
    if (trunc_w(object::vel_y::load(rdram, o)) == 0) {
        bits += still;
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(trunc_w(water)));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(y_now));
    GVDA_CALL(func_802E4D88);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int16_t>(bits)));
}

// Out-of-range bit of a0 by the player's distance to it (a1).
GVDA_FUNC(func_802E5360) {
    const uint32_t obj = gpr(ctx, reg::a0);
    set_f32(ctx, 12, object::pos_x::load(rdram, obj));
    set_f32(ctx, 14, object::pos_y::load(rdram, obj));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, obj)));
    set_gpr(ctx, reg::a3, gpr(ctx, reg::a1));
    GVDA_CALL(func_802E5208);
    const uint16_t flags = object::node_flags::load(rdram, obj);
    // A result of 1 clears bit 0x10 and any other value sets it; the remaining flags are kept.
    object::node_flags::store(rdram, obj, gpr(ctx, reg::v0) == 1 ? flags & ~0x10 : flags | 0x10);
}

// v0 = 1 when the s16 a0 equals the watched value (or the last one while it is 0).
GVDA_FUNC(func_802E58B4) {
    const int16_t value = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int16_t watched = lh(rdram, global::watched_value);
    // While the watched value is 0 the remembered one is tested and left alone: after a 7 followed
    // by 0, asking for 7 still answers 1.
    if (watched == 0) {
        set_gpr(ctx, reg::v0, value == lh(rdram, watched_value_last) ? 1 : 0);
        return;
    }
    set_gpr(ctx, reg::v0, value == watched ? 1 : 0);
    sh(rdram, watched_value_last, static_cast<uint16_t>(watched));
}

// Spawns the counter object for numbers below 10 at the s16 offsets a1-a3, 25 higher.
GVDA_FUNC(func_802E5C6C) {
    // The number is cut to a signed byte first, so negative values pass the test as well.
    const int8_t number = static_cast<int8_t>(gpr(ctx, reg::a0));
    if (number >= 10) {
        return;
    }
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(number)));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a1)))));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a2)))));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a3)))));
    sw(rdram, frame.outgoing_arg(0), current(rdram));
    sw(rdram, frame.outgoing_arg(1), 219);
    sw(rdram, frame.outgoing_arg(2), 0x13004348);
    GVDA_CALL(func_8029EF64);
    // The new object's address comes back in v0, so it must be used before another call replaces
    // it.
    add_f32(rdram, object::pos_y::at(gpr(ctx, reg::v0)), 25.0f);
}

// Button-sequence matcher over the 0-terminated u16 mask list at a0; v0 = 1 once it was
// pressed in order.
GVDA_FUNC(func_802E5D04) {
    const uint32_t list = gpr(ctx, reg::a0);
    const int8_t step = lb(rdram, sequence_step);
    const uint16_t mask = lhu(rdram, list + 2 * static_cast<int32_t>(step));
    // Success is reported by the call after the last match, when the index has reached the
    // terminator. A list that starts with 0 succeeds at once.
    if (mask == 0) {
        sb(rdram, sequence_step, 0);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    const uint16_t pressed = controller::buttons_pressed::load(rdram, lw(rdram, global::controller_copy));
    // One shared bit is enough for a match; other buttons pressed in the same frame do not spoil
    // it.
    if ((mask & pressed) != 0) {
        sb(rdram, sequence_step, static_cast<uint8_t>(step + 1));
        sb(rdram, sequence_timer, 1);
    } else if (lb(rdram, sequence_timer) == 10 || pressed != 0) {
        // A wrong press or a timeout starts over, and that press is not tried against the first
        // mask. After a match the timer is 1, nine idle calls bring it to 10, and the tenth
        // resets.
        sb(rdram, sequence_step, 0);
        sb(rdram, sequence_timer, 0);
    } else {
        sb(rdram, sequence_timer, static_cast<uint8_t>(lb(rdram, sequence_timer) + 1));
    }
    set_gpr(ctx, reg::v0, 0);
}
