// Fleeing creature, proximity spawner and pulsing-scale routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

// Reacts to the player's distance, read from the object's reference_distance, and turns it into
// state changes, spawns or growth. func_802BF760 draws the random margin, turn and speed bonuses
// when its timer is 0, and func_802BF474 uses those stored values later. func_802C2EBC hands its
// growth factor to func_802C2CE8 in f12, which computes the scale. The word at 0xF4 is a spawn
// count for one object and a phase for another, so its meaning depends on the behaviour running.
constexpr uint32_t spawner_range = 0x80337CF4;
constexpr uint32_t pulse_size = 0x80337D20;    // double
constexpr uint32_t pulse_width_x = 0x80337D28; // double
constexpr uint32_t pulse_width_z = 0x80337D30; // double
constexpr uint32_t grow_range = 0x80337D38;
constexpr uint32_t rival_script = 0x13002088;

using count_f4 = Field<int32_t, 0xF4>;
using phase_angle = Field<int16_t, 0xF6>;
using word_f8 = Field<float, 0xF8>;
using speed_bonus = Field<float, 0x104>;
using distance_margin = Field<float, 0x108>;
using turn_bonus = Field<int32_t, 0x110>;

void start_animation(uint8_t* rdram, velkor_context* ctx, uint32_t number) {
    set_gpr(ctx, reg::a0, number);
    GVDA_CALL(func_8029F4B4);
}

// Whether an object of the rival behaviour is within 1000 units.
bool rival_near(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, rival_script);
    GVDA_CALL(func_8029F998);
    // The distance comes back in f0 and must be read before another call replaces it; exactly 1000
    // is not near.
    return get_f32(ctx, 0) < 1000.0f;
}

void set_action(uint8_t* rdram, int32_t value) { object::state::store(rdram, current(rdram), value); }
float distance(uint8_t* rdram) { return object::reference_distance::load(rdram, current(rdram)); }
int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

} // namespace

// Flees from the player; calms down once the player is far enough.
GVDA_FUNC(func_802BF474) {
    bool near = false;
    if (timer(rdram) == 0) {
        // The search runs only while the timer is 0. Its result waits in a local until the end,
        // where state 5 overrides the calming state 0.
        near = rival_near(rdram, ctx);
    }
    start_animation(rdram, ctx, 0);
    uint32_t obj = current(rdram);
    object::forward_speed::store(rdram, obj, speed_bonus::load(rdram, obj) + 3.0f);
    // Adding 0x8000, half a turn, points away from the player: 0x1000 becomes 0x9000, which is
    // -0x7000 as a signed halfword.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int16_t>(object::reference_angle::load(rdram, obj) + 0x8000)));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int16_t>(turn_bonus::load(rdram, obj) + 1536)));
    GVDA_CALL(func_8029E5EC);
    obj = current(rdram);
    // With a stored margin of 40, fleeing ends beyond 540. func_802BF760 triggers on the near side
    // below margin plus 300, so the 200 units between keep the two from alternating.
    if (distance(rdram) > distance_margin::load(rdram, obj) + 500.0f) {
        set_action(rdram, 0);
    }
    GVDA_CALL(func_802BF424);
    if (near) {
        set_action(rdram, 5);
    }
}

// Wanders near home; starts to flee or to approach by the player's distance.
GVDA_FUNC(func_802BF760) {
    bool near = false;
    start_animation(rdram, ctx, 3);
    if (timer(rdram) == 0) {
        turn_bonus::store(rdram, current(rdram), trunc_w(random_unit(rdram, ctx) * 1024.0f));
        distance_margin::store(rdram, current(rdram), random_unit(rdram, ctx) * 100.0f);
        speed_bonus::store(rdram, current(rdram), random_unit(rdram, ctx));
        object::forward_speed::store(rdram, current(rdram), 0.0f);
        near = rival_near(rdram, ctx);
    }
    const float margin = distance_margin::load(rdram, current(rdram));
    // With a margin of 50, a distance between 650 and 1000 gives state 1 and one below 350 gives
    // state 2. From 350 to 650, or from 1000 on, the state stays.
    if (distance(rdram) < 1000.0f && distance(rdram) > margin + 600.0f) {
        set_action(rdram, 1);
    } else if (distance(rdram) < margin + 300.0f) {
        set_action(rdram, 2);
    }
    if (near) {
        set_action(rdram, 5);
    }
    GVDA_CALL(func_802A3F48);
    if (gpr(ctx, reg::v0) == 1) {
        GVDA_CALL(func_802A184C);
    }
}

// Releases its count of objects once the player comes near.
GVDA_FUNC(func_802C0AAC) {
    if (lwc1(rdram, spawner_range) > distance(rdram)) {
        // A count of zero or less spawns nothing, yet the state still moves on to 1.
        for (int32_t i = 0; i < count_f4::load(rdram, current(rdram)); ++i) {
            spawn_child(rdram, ctx, current(rdram), 100, 0x1300220C);
        }
        set_action(rdram, 1);
    }
}

// Lives while the parent is in action 1.
GVDA_FUNC(func_802C12C0) {
    if (object::state::load(rdram, object::parent::load(rdram, current(rdram))) != 1) {
        remove_object(rdram, ctx, current(rdram));
    }
}

// Acts only while the timer is 0, passing 40.0 as raw float bits because it follows an integer
// argument.
GVDA_FUNC(func_802C2274) {
    if (timer(rdram) == 0) {
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, f32_to_bits(40.0f));
        GVDA_CALL(func_802A308C);
    }
}

// Pulses the scale on the phase +0xF6, sized by f12.
GVDA_FUNC(func_802C2CE8) {
    const double s = get_f32(ctx, 12);
    const uint32_t obj = current(rdram);
    // Narrowed to float before the double arithmetic below, so this rounding is part of the
    // result.
    const double k = static_cast<float>(ldc1(rdram, pulse_size) * s);
    const double n = sine(rdram, static_cast<uint16_t>(phase_angle::load(rdram, obj)));
    object::scale_x::store(rdram, obj, static_cast<float>(((n + 1.0) * 0.5 * ldc1(rdram, pulse_width_x) + 1.0) * k));
    // Height runs opposite to width: at sine 1 it is 0.5 k while x and z are widest, and at sine
    // -1 it is k while they shrink to k.
    object::scale_y::store(rdram, obj, static_cast<float>(((1.0 - n) * 0.5 * 0.5 + 0.5) * k));
    object::scale_z::store(rdram, obj, static_cast<float>(((n + 1.0) * 0.5 * ldc1(rdram, pulse_width_z) + 1.0) * k));
    // The phase angle is the low half of this word, so 512 per call makes a full cycle in 128
    // calls.
    count_f4::store(rdram, obj, count_f4::load(rdram, obj) + 512);
    object::forward_speed::store(rdram, obj, 14.0f);
    object::rotation_y::store(rdram, obj, object::rotation_y::load(rdram, obj) + 0x2C00);
}

// Waits unseen at home until the player comes near, then grows over 60 frames.
GVDA_FUNC(func_802C2EBC) {
    if (object::sub_state::load(rdram, current(rdram)) == 0) {
        object::overlap_off::store(rdram, current(rdram), 0);
        GVDA_CALL(func_802A184C);
        set_scale(rdram, ctx, 0.0f);
        word_f8::store(rdram, current(rdram), 0.0f);
        if (lwc1(rdram, grow_range) > distance(rdram)) {
            object::sub_state::store(rdram, current(rdram), 1);
        }
        // Cleared on every waiting call, including the one that ends the wait, so growth is timed
        // from the player's approach.
        object::state_timer::store(rdram, current(rdram), 0);
        return;
    }
    object_sound_2(rdram, ctx, 0x40050001);
    // The size follows the timer: 30 gives 0.5 and 60 gives 1.0. State 1 is set from 60 on, after
    // the scale for that step was written.
    set_f32(ctx, 12, static_cast<float>(timer(rdram)) / 60.0f);
    GVDA_CALL(func_802C2CE8);
    if (timer(rdram) > 59) {
        set_action(rdram, 1);
    }
}
