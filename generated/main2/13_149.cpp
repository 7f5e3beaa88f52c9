// Object routines at 0x802B039C-0x802B3DF4: children hanging on a parent object.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

constexpr uint32_t size_steps = 0x803303C0; // (s16 limit, s16 value), ended by limit -1
constexpr uint32_t action_table = 0x80330450;
// Goes through func_80277F50 before use, unlike size_steps, which is read directly.
constexpr uint32_t path_records = 0x0605784C;

using parameter_f4 = Field<uint32_t, 0xF4>;
using parameter_f8 = Field<uint32_t, 0xF8>;
using parameter_fc = Field<uint32_t, 0xFC>;
using parameter_100 = Field<float, 0x100>;
using parameter_104 = Field<float, 0x104>;
using parameter_108 = Field<float, 0x108>;
using yaw = Field<uint16_t, 0xCA>;
using angle_c4 = Field<int32_t, 0xC4>;

// Looks up the current object and its parent link afresh on each use, so the result follows
// changes made by calls in between.
uint32_t parent(uint8_t* rdram) { return object::parent::load(rdram, current(rdram)); }

// The s16 frame count of the animation that object o plays.
int32_t frame_count(uint8_t* rdram, uint32_t o) { return lh(rdram, object::animation::load(rdram, o) + 8); }

// An angle from a float: truncated toward zero; a negative value gives 0xFFFF.
uint16_t to_angle(float v) { return v < 0.0f ? 0xFFFF : static_cast<uint16_t>(trunc_w(v)); }

} // namespace

// Parameters of the group, then its eight children.
GVDA_FUNC(func_802B039C) {
    const uint32_t o = current(rdram);
    parameter_f4::store(rdram, o, 0);
    parameter_f8::store(rdram, o, 0);
    parameter_fc::store(rdram, o, 8192);
    parameter_100::store(rdram, o, 704.0f);
    parameter_104::store(rdram, o, 380.0f);
    parameter_108::store(rdram, o, 3.0f);
    // Even passes use 0x13001368 and odd ones 0x13001318, giving four and three children; the
    // eighth, with 47, follows separately.
    for (int i = 0; i < 7; ++i) {
        call(rdram, ctx, GVDA_SLOT(func_802B0244), {45, i % 2 == 0 ? 0x13001368u : 0x13001318u});
    }
    call(rdram, ctx, GVDA_SLOT(func_802B0244), {47, 0x13001340});
}

// Sits 72 above and 180 ahead of the parent; sized from the parent's animation frame.
GVDA_FUNC(func_802B0DF0) {
    const uint32_t p = parent(rdram);
    const int32_t frame = object::animation_frame::load(rdram, p);
    // Two less than the frame count; half of this value is the middle of the size curve below.
    const int32_t n = frame_count(rdram, p) - 2;
    call(rdram, ctx, GVDA_SLOT(func_8029F6E0), {p, f32_to_bits(0.0f), f32_to_bits(72.0f), f32_to_bits(180.0f)});
    // Stays 0 unless a state sets it, so the object has size zero while it waits and on the frame
    // it leaves state 1.
    float s = 0.0f;
    bool computed = false;
    const uint32_t o = current(rdram);
    // State 0 waits for the parent to enter state 1, state 1 follows its animation while the
    // parent is near, and state 2 spawns a burst once and returns to 0.
    switch (object::state::load(rdram, o)) {
    case 0:
        GVDA_CALL(func_8029F66C);
        if (object::state::load(rdram, parent(rdram)) == 1) {
            object::state::store(rdram, current(rdram), object::state::load(rdram, current(rdram)) + 1);
        }
        break;
    case 1: {
        const uint32_t pp = parent(rdram);
        if (object::reference_distance::load(rdram, pp) < object::allocation_distance::load(rdram, pp)) {
            GVDA_CALL(func_8029F620);
            // Leaving state 1 is noticed only while the parent is within its allocation distance;
            // farther away this object stays in state 1.
            if (object::state::load(rdram, parent(rdram)) == 1) {
                computed = true;
            } else {
                object::state::store(rdram, current(rdram), object::state::load(rdram, current(rdram)) + 1);
            }
        } else {
            GVDA_CALL(func_8029F66C);
        }
        break;
    }
    case 2:
        GVDA_CALL(func_8029F66C);
        // The fifth argument travels in a stack slot, so each pass opens a frame for it before the
        // call.
        for (int i = 0; i < 15; ++i) {
            StackFrame frame_(ctx, 0x18);
            sw(rdram, frame_.outgoing_arg(0), 0x13001448);
            call(rdram, ctx, GVDA_SLOT(func_8029EE24), {0, f32_to_bits(1.0f), current(rdram), 168});
        }
        object::state::store(rdram, current(rdram), 0);
        s = 1.0f;
        break;
    default:
        break;
    }
    if (computed) {
        // The size falls from 5 to 1, holds, then climbs again. With 50 frames, n is 48, half 24,
        // lo 20 and hi 28: frame 0 gives 5, frame 10 about 3.83, frames 20 to 28 give 1. An angle
        // of 16384 is a quarter turn, where the cosine reaches 0. When lo is 0, a non-negative
        // frame skips the first branch and its division.
        const float half = static_cast<float>(n) * 0.5f;
        const float lo = half - 4.0f, hi = half + 4.0f, a = static_cast<float>(frame);
        if (a < lo) {
            s = static_cast<float>(static_cast<double>(cosine(rdram, to_angle(a / lo * 16384.0f)) * 4.0f) + 1.0);
        } else if (a <= hi) {
            s = 1.0f;
        } else {
            s = static_cast<float>(static_cast<double>(sine(rdram, to_angle((a - hi) / hi * 16384.0f)) * 4.0f) + 1.0);
        }
    }
    set_scale(rdram, ctx, s);
}

// Stops; sized by the first step whose limit lies past the timer, state 2 after the last.
GVDA_FUNC(func_802B1D7C) {
    object::forward_speed::store(rdram, current(rdram), 0.0f);
    GVDA_CALL(func_8029FE6C);
    // Limits need to rise from row to row, or later rows are never chosen. The -1 row is the only
    // end of the scan.
    for (uint32_t row = size_steps;; row += 4) {
        const int16_t limit = lh(rdram, row);
        if (limit == -1) {
            object::state::store(rdram, current(rdram), 2);
            return;
        }
        // The test is strict: with limits 5 and 10, timer 5 already takes the second row.
        if (limit > object::state_timer::load(rdram, current(rdram))) {
            // Arguments are passed as words, so the halfword is converted to a float and its bits
            // are sent.
            call(rdram, ctx, GVDA_SLOT(func_8029F514), {2, f32_to_bits(static_cast<float>(lh(rdram, row + 2)))});
            return;
        }
    }
}

// Start-up: stops, sets +0x88 and the animation, state 1 when the animation ends.
GVDA_FUNC(func_802B1FF4) {
    uint32_t o = current(rdram);
    object::forward_speed::store(rdram, o, 0.0f);
    if (object::state_timer::load(rdram, o) == 0) {
        object::variable_0::store(rdram, o, 2);
    }
    // Runs on the frame after +0x88 was set, so the two set-up steps fall on timer values 0 and 1.
    if (object::state_timer::load(rdram, current(rdram)) == 1) {
        call(rdram, ctx, GVDA_SLOT(func_8029F514), {1, f32_to_bits(1.0f)});
        object::contact_count::store(rdram, current(rdram), 20);
    }
    GVDA_CALL(func_8029FF04);
    if (gpr(ctx, reg::v0) != 0) {
        object::state::store(rdram, current(rdram), 1);
    }
}

// Runs its action table and signals a parent in state 4.
GVDA_FUNC(func_802B3D74) {
    run_action_table(rdram, ctx, action_table);
    // Written after the action table, so it overrides any offset an action stored.
    object::offset_x::store(rdram, current(rdram), 90.0f);
    const uint32_t p = parent(rdram);
    if (object::state::load(rdram, p) == 4) {
        object::overlap_off::store(rdram, p, -1);
    }
    // Cleared last, so the actions can still read the interaction flags.
    object::interaction::store(rdram, current(rdram), 0);
}

// Follows the path records by the parent's animation frame while the parent's action is 6.
GVDA_FUNC(func_802B3DF4) {
    uint32_t p = parent(rdram);
    const float c = cosine(rdram, yaw::load(rdram, p)), s = sine(rdram, yaw::load(rdram, p));
    const uint32_t table = call(rdram, ctx, GVDA_SLOT(func_80277F50), {path_records});
    p = parent(rdram);
    if (object::animation_index::load(rdram, p) != 6) {
        return;
    }
    // Uses the frame after the parent's current one, wrapping to 0 at the end of the animation:
    // with 90 frames, frame 89 gives 0.
    int32_t k = trunc_w(static_cast<float>(object::animation_frame::load(rdram, p)) + 1.0f);
    if (k == frame_count(rdram, p)) {
        k = 0;
    }
    // Only frames 46 to 84 move the object; outside them it keeps its last place and makes no
    // sound.
    if (k < 46 || k > 84) {
        return;
    }
    object_sound_2(rdram, ctx, 0x60000001);
    // Records are 10 bytes: three position offsets, then two angles. Frame 50 lies 500 bytes into
    // the table.
    const uint32_t r = table + 10 * static_cast<uint32_t>(k);
    const float dx = lh(rdram, r), dy = lh(rdram, r + 2), dz = lh(rdram, r + 4);
    const uint32_t o = current(rdram);
    p = parent(rdram);
    // Turns the offset by the parent's yaw about the vertical axis, leaving dy as it is. At a
    // quarter turn c is 0 and s is 1, so an offset of 100 along z moves the object 100 along x.
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, p) + (c * dx + s * dz));
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, p) + dy);
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, p) + (c * dz - s * dx));
    angle_c4::store(rdram, o, lh(rdram, r + 8) + 3072);
    object::heading::store(rdram, o, lh(rdram, r + 6) + object::heading_s16::load(rdram, p));
    // Children appear on even frames only, and after the move, so the current object is already at
    // its new place.
    if (k % 2 == 0) {
        spawn_child(rdram, ctx, current(rdram), 144, 0x13001A74);
    }
}
