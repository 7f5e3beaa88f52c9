// Patrolling object that spawns and launches a carried object.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

// Runs a hovering object that waits for the other object to come near, then follows it and
// repeatedly makes, carries and releases another object. State 1 moves it each frame and then runs
// one of three sub-states: make, hold, release. Carrying is shared with the made object through
// the held field: storing its address keeps it in hand, and storing 0 makes its own code launch
// it. +0xFC is the wait shared by the sub-states, +0x100 pauses steering, and +0xF4 counts objects
// made and is lowered by their code.
constexpr uint32_t rise_step = 0x80338AF0;    // f32
constexpr uint32_t sink_step = 0x80338AF4;    // f32
constexpr uint32_t least_factor = 0x80338AF8; // f32
constexpr uint32_t speed_factor = 0x80338AFC; // f32
constexpr uint32_t carried_table = 0x8033296C;
constexpr uint32_t carried_animations = 0x050157E4;

int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }

// Compared as a size without direction: 0x4000 is a quarter turn, 0x2000 an eighth.
uint32_t facing_gap(uint8_t* rdram, velkor_context* ctx) {
    return CALL_ARGS(func_802A11A8, lw(rdram, cur(rdram) + 0xD4), lw(rdram, cur(rdram) + 0x160));
}

// Returns true on the step from 1 to 0 as well, so a timer of 30 blocks 30 calls and the 31st goes
// through.
bool count_down(uint8_t* rdram, uint32_t off) {
    if (field(rdram, off) != 0) {
        set_field(rdram, off, field(rdram, off) - 1);
        return true;
    }
    return false;
}

} // namespace

// State 0: appears, with a child, once the other object is within 2000.
GVDA_FUNC(func_803029B8) {
    // Written as a negated "less than", so a distance that is not a number also keeps it waiting.
    if (!(object::reference_distance::load(rdram, cur(rdram)) < 2000.0f)) {
        return;
    }
    // The call takes eight arguments; the last four go on the emulated stack, so the frame must
    // exist before they are stored.
    StackFrame frame(ctx, 0x28);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(2.0f));
    sw(rdram, frame.outgoing_arg(1), cur(rdram));
    sw(rdram, frame.outgoing_arg(2), 142);
    sw(rdram, frame.outgoing_arg(3), 0x13004988);
    CALL_ARGS(func_8029EFFC, 1, 0, 0, 0);
    const uint32_t obj = cur(rdram);
    object::node_flags::store(rdram, obj, object::node_flags::load(rdram, obj) & ~0x10u);
    object::state::store(rdram, obj, 1);
}

// Hovers toward f12 above the other object.
GVDA_FUNC(func_80302A54) {
    // Must be read first, since f12 is used again below for the speed passed on.
    const float above = get_f32(ctx, 12);
    const uint32_t obj = cur(rdram);
    // Shifts the target by 3 in the direction of travel so that the hover bobs. With the other
    // object at 100 and f12 = 300, it climbs to 403 and sinks to 397 before turning round.
    const float s = object::vel_y::load(rdram, obj) < 0.0f ? -3.0f : 3.0f;
    const float target = object::pos_y::load(rdram, other(rdram)) + above + s;
    if (object::pos_y::load(rdram, obj) < target) {
        set_f32(ctx, 12, 4.0f);
        set_f32(ctx, 14, lwc1(rdram, rise_step));
    } else {
        set_f32(ctx, 12, -4.0f);
        set_f32(ctx, 14, lwc1(rdram, sink_step));
    }
    GVDA_CALL(func_802FA618);
}

// Follows the other object: speed by distance within [S, 40], hovering 300 above it.
GVDA_FUNC(func_80302B20) {
    StackFrame frame(ctx, 0x28);
    const uint32_t rate_slot = frame.slot(0x1E);
    // The capped distance feeds both the speed and the turn rate, so being farther away than 500
    // makes neither greater.
    float d = object::reference_distance::load(rdram, cur(rdram));
    if (d > 500.0f) {
        d = 500.0f;
    }
    // The lower speed limit follows the player's forward speed, so the object keeps pace with a
    // fast player; it is not below 8.
    float least = lwc1(rdram, least_factor) * player::forward_speed::load(rdram, player::address);
    if (least < 8.0f) {
        least = 8.0f;
    }
    object::forward_speed::store(rdram, cur(rdram), lwc1(rdram, speed_factor) * d);
    CALL_ARGS(func_802FA2BC, cur(rdram) + 0xB8, f32_to_bits(least), f32_to_bits(40.0f));
    set_f32(ctx, 12, 300.0f);
    GVDA_CALL(func_80302A54);
    // After a release +0x100 holds 20, so the heading stays as it was for 20 frames while the
    // speed and hover still update.
    if (!count_down(rdram, 0x100)) {
        CALL_ARGS(func_802FA748, lw(rdram, cur(rdram) + 0x160), 1536);
    }
    // Kept in emulated memory because the clamp works through an address. A distance of 50 gives
    // 100, raised to 200; the cap of 500 gives 1000.
    sh(rdram, rate_slot, static_cast<uint16_t>(trunc_w(d * 2.0f)));
    CALL_ARGS(func_802FA25C, rate_slot, 200, 4000);
    CALL_ARGS(func_8029E5EC, lw(rdram, cur(rdram) + 0x160), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, rate_slot))));
}

// Sub-state 0: makes and takes an object when near and facing the other object (three at most).
GVDA_FUNC(func_80302C84) {
    CALL_ARGS(func_8029F4B4, 1);
    if (count_down(rdram, 0xFC)) {
        return;
    }
    // The angle is worked out last, only when there is room for another object and the distance is
    // below 800.
    if (!(field(rdram, 0xF4) < 3 && object::reference_distance::load(rdram, cur(rdram)) < 800.0f &&
          static_cast<int32_t>(facing_gap(rdram, ctx)) < 0x4000)) {
        return;
    }
    const uint32_t made = CALL_ARGS(func_8029EDCC, cur(rdram), 85, 0x130049C8);
    // A failed creation changes no counter or sub-state, so it is tried again on the next frame.
    if (made == 0) {
        return;
    }
    object::held::store(rdram, cur(rdram), made);
    // State 1 is the carried state, which launches as soon as the holder's held field is 0; the
    // field is therefore filled just above.
    object::state::store(rdram, made, 1);
    CALL_ARGS(func_8029F59C, made, carried_animations, 0);
    set_field(rdram, 0xF4, field(rdram, 0xF4) + 1);
    object::sub_state::store(rdram, cur(rdram), 1);
    set_field(rdram, 0xFC, 30);
}

// Sub-state 1: waits, then releases at its reach or when near and facing the other object.
GVDA_FUNC(func_80302DB0) {
    CALL_ARGS(func_802FA32C, 3);
    if (count_down(rdram, 0xFC)) {
        return;
    }
    const float d = object::reference_distance::load(rdram, cur(rdram));
    // Two ways to release: close to the limit in +0x19C, where 4000 would mean beyond 3900, or
    // within 500 and facing the target to within an eighth of a turn.
    if (d > lwc1(rdram, cur(rdram) + 0x19C) - 100.0f || (d < 500.0f && static_cast<int32_t>(facing_gap(rdram, ctx)) < 0x2000)) {
        object::sub_state::store(rdram, cur(rdram), 2);
        set_field(rdram, 0x100, 20);
    }
}

// Sub-state 2: lets go on frame 2 of its animation; when it ends waits 100-199 frames.
GVDA_FUNC(func_80302E84) {
    if (CALL_ARGS(func_802FA39C, 2, 2) != 0) {
        CALL_ARGS(func_802CA1E0, 0x50222081);
        // Clearing the field is the release itself; the carried object reads it and sets its own
        // direction and speed.
        object::held::store(rdram, cur(rdram), 0);
    }
    if (CALL_V0(func_8029FF04) != 0) {
        object::sub_state::store(rdram, cur(rdram), 0);
        set_field(rdram, 0xFC, static_cast<int32_t>(CALL_ARGS(func_802FA964, 100, 100)));
    }
}

// State 1: sound, movement, the sub-state, physics; a hit drops the held object.
GVDA_FUNC(func_80302F04) {
    CALL_ARGS(func_802CA190, 0x60028001);
    GVDA_CALL(func_802A2320);
    GVDA_CALL(func_80302B20);
    // Comes after the following step so that the wall heading replaces the one just steered.
    if ((object::move_status::load(rdram, cur(rdram)) & 0x200) != 0) {
        set_field(rdram, 0xC8, static_cast<int32_t>(CALL_V0(func_802A3268)));
    }
    CALL_ARGS(func_802FAD34, cur(rdram) + 0xF8, 20, 40, 4);
    // The sub-state is read once, so a change made by a case takes effect on the next frame.
    switch (object::sub_state::load(rdram, cur(rdram))) {
    case 0:
        GVDA_CALL(func_80302C84);
        break;
    case 1:
        GVDA_CALL(func_80302DB0);
        break;
    case 2:
        GVDA_CALL(func_80302E84);
        break;
    default:
        break;
    }
    CALL_ARGS(func_802A2348, 78);
    if (CALL_ARGS(func_802FB938, carried_table, static_cast<uint32_t>(object::state::load(rdram, cur(rdram)))) != 0) {
        // Without this a hit would leave the carried object waiting for its release.
        object::held::store(rdram, cur(rdram), 0);
    }
}
