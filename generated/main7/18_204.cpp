// Object that grows, waits for P and swoops: states 0 and 1.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t wake_range = 0x80338A54;    // f32 of the game image
constexpr uint32_t weave_amplitude = 0x80338A58;
constexpr uint32_t take_off_sound = 0x90490081;
constexpr uint32_t flap_sound = 0x50310081;

// Fields of this behaviour.
constexpr uint32_t obstacle_wait = 0xF4;
constexpr uint32_t pitch_target = 0xF8;
// Holds the course without the weave, which is added only when the heading is turned and so does
// not build up here.
constexpr uint32_t yaw_target = 0xFC;

// The product may overflow 32 bits without a jump in the angle, because a full turn is 65536 and
// divides 2^32. With k = 4000 a cycle lasts about 16 counts, with 20000 about 3.
uint32_t counter_times(uint8_t* rdram, uint32_t k) { return lw(rdram, global::frame_counter) * k; }

void approach_vertical(uint8_t* rdram, velkor_context* ctx, float target, float step) {
    set_f32(ctx, 12, target);
    set_f32(ctx, 14, step);
    GVDA_CALL(func_802FA618);
}

} // namespace

// State 0: grows to full size with the roll held at a half turn, faces P and takes off.
GVDA_FUNC(func_802FE450) {
    CALL_ARGS(func_8029F4B4, 1);
    // The order of the tests matters: turning toward P begins only once the scale has reached 1
    // and P is within range.
    if (CALL_ARGS(func_802FA544, cur(rdram) + object::scale_x::offset, f32_to_bits(1.0f), f32_to_bits(0.05f)) != 0 &&
        lwc1(rdram, wake_range) > object::reference_distance::load(rdram, cur(rdram)) &&
        CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(object::reference_angle::load(rdram, cur(rdram))), 800) != 0) {
        play(rdram, ctx, take_off_sound);
        object::state::store(rdram, cur(rdram), 1);
        object::vel_y::store(rdram, cur(rdram), -12.0f);
    }
    // Also runs on the take-off frame, so state 1 begins with the object still upside down.
    object::rotation_z::store(rdram, cur(rdram), 0x8000);
}

// State 1: the weaving flight that dives toward P's height; home again when P is far.
GVDA_FUNC(func_802FE520) {
    CALL_ARGS(func_8029F514, 0, f32_to_bits(2.0f));
    if (CALL_V0(func_8029FF04) != 0) {
        play(rdram, ctx, flap_sound);
    }
    // A forward speed of exactly 0 marks the opening phase, in which the roll is brought back to
    // 0. The return below keeps steering and weaving out of it.
    if (object::forward_speed::load(rdram, cur(rdram)) == 0.0f) {
        if (CALL_ARGS(func_802FA7BC, 0, 2500) != 0) {
            object::forward_speed::store(rdram, cur(rdram), 10.0f);
            object::vel_y::store(rdram, cur(rdram), -10.0f);
        }
        return;
    }
    if (CALL_V0(func_802A3F48) != 0) {
        object::state::store(rdram, cur(rdram), 0);
        GVDA_CALL(func_802A184C);
        object::vel_y::store(rdram, cur(rdram), 0.0f);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        // Scale 0 makes state 0 grow the object again, and forward speed 0 makes the next flight
        // start with the roll phase.
        object::scale_x::store(rdram, cur(rdram), 0.0f);
        object::rotation_z::store(rdram, cur(rdram), 0);
        return;
    }
    // While the wait runs, the yaw target stays on the course taken from func_802A3268 and the
    // vertical speed is left alone.
    if (field(rdram, obstacle_wait) != 0) {
        set_field(rdram, obstacle_wait, field(rdram, obstacle_wait) - 1);
    } else if (object::vel_y::load(rdram, cur(rdram)) != 0.0f) {
        set_field(rdram, yaw_target, object::reference_angle::load(rdram, cur(rdram)));
        // With P at height 100, the dive starts levelling out once the object is below 300.
        if (object::pos_y::load(rdram, other(rdram)) + 200.0f > object::pos_y::load(rdram, cur(rdram))) {
            approach_vertical(rdram, ctx, 0.0f, 0.5f);
            if (gpr(ctx, reg::v0) != 0) {
                // Happens once per flight, taking the speed from 10 to 20: vertical speed is then
                // 0, so this branch is no longer entered.
                object::forward_speed::store(rdram, cur(rdram), object::forward_speed::load(rdram, cur(rdram)) * 2.0f);
            }
        } else {
            approach_vertical(rdram, ctx, -10.0f, 0.5f);
        }
    } else if ((object::move_status::load(rdram, cur(rdram)) & 0x200) != 0) {
        set_field(rdram, yaw_target, static_cast<int32_t>(CALL_V0(func_802A3268)));
        set_field(rdram, obstacle_wait, 30);
    }
    const int32_t v = static_cast<int32_t>(CALL_V0(func_802F9770));
    // Without an override from func_802F9770 the pitch follows the speed: 5000 at 10 and 10000 at
    // 20.
    set_field(rdram, pitch_target, v != 0 ? v : trunc_w(object::forward_speed::load(rdram, cur(rdram)) * 500.0f));
    CALL_ARGS(func_802FA660, static_cast<uint32_t>(field(rdram, pitch_target)), 140);
    const int32_t weave = trunc_w(lwc1(rdram, weave_amplitude) * cosine(rdram, counter_times(rdram, 4000)));
    CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(field(rdram, yaw_target) + weave), 1200);
    // Uses the plain yaw target, so the weave affects the heading but not this call.
    CALL_ARGS(func_802FA900, static_cast<uint32_t>(field(rdram, yaw_target)), 0x3000, 500);
    const int32_t roll = trunc_w(cosine(rdram, counter_times(rdram, 20000)) * 1000.0f);
    // Added on top of whatever roll func_802FA900 left, so it must come after that call.
    object::rotation_z::store(rdram, cur(rdram), object::rotation_z::load(rdram, cur(rdram)) + roll);
}
