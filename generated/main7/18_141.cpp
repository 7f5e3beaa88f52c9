// Segmented leader object and its trailing segments.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;

namespace {

// Drives a leader through states 1 to 5 and places its trailing segments from an array of records
// the leader points to at +0xF8. State 1 walks, a hit sends it to 2 or 3, and 2 goes back to 1.
// State 3 lowers +0x184 by one and returns to 1, or goes to 4 once the count is 1; 4 leads to 5,
// and 5 back to 1. Segments read their leader's scale, state, height limit (+0xF4) and animation
// rate (+0xFC) on each pass, so those fields must stay valid while segments run.
constexpr uint32_t rate_factor = 0x80338ABC;  // f32
constexpr uint32_t chase_distance = 0x80338AC0; // f32
constexpr uint32_t fall_limit = 0x80338AC4;   // f32
// Indexed directly by +0x184, with no offset: the value 4 reads 0x80332944, the last word before
// the message table.
constexpr uint32_t speeds = 0x80332934;       // f32 by +0x184
constexpr uint32_t messages = 0x80332948;     // three words, for +0x184 = 2, 3, 4
constexpr uint32_t segment_table = 0x80332910;
constexpr uint32_t leader_table = 0x80332920;
constexpr uint32_t leader_hit_table = 0x80332930;
// A record holds three floats at +0, +4 and +8 and two signed 16-bit angles at +0xC and +0xE. The
// segment with parameter 3 uses the record 60 bytes into the array.
constexpr uint32_t trail_size = 20;

// These helpers fetch the current object's address again on each access, so they hold no pointer
// across a call.
int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
float field_f(uint8_t* rdram, uint32_t off) { return lwc1(rdram, cur(rdram) + off); }
void set_field_f(uint8_t* rdram, uint32_t off, float v) { swc1(rdram, cur(rdram) + off, v); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, cur(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

// The two floats travel in f12 and f14 rather than in integer registers. State 2 takes a result of
// 1 to mean that the target speed has been reached.
uint32_t speed_toward(uint8_t* rdram, velkor_context* ctx, float target, float step) {
    set_f32(ctx, 12, target);
    set_f32(ctx, 14, step);
    return CALL_V0(func_802FA5D0);
}

// The first argument is an address, so the floats follow it as raw bit patterns in integer
// registers. A non-zero result is used as "target reached".
uint32_t approach(uint8_t* rdram, velkor_context* ctx, uint32_t off, float target, float step) {
    return CALL_ARGS(func_802FA544, cur(rdram) + off, f32_to_bits(target), f32_to_bits(step));
}

void check(uint8_t* rdram, velkor_context* ctx, uint32_t table) {
    CALL_ARGS(func_802FB938, table, static_cast<uint32_t>(state(rdram)));
}

// Non-zero means the exchange is over; callers repeat the call each frame until then.
uint32_t exchange(uint8_t* rdram, velkor_context* ctx, uint32_t message) { return CALL_ARGS(func_802A4BE4, 2, 0, 162, message); }

} // namespace

// Leader state 1: the start-up exchange, then walking with random and wall turns.
GVDA_FUNC(func_80301940) {
    // Stored before the early return below, so the segments have a rate during the start-up
    // exchange too.
    set_field_f(rdram, 0xFC, lwc1(rdram, rate_factor) * object::forward_speed::load(rdram, cur(rdram)));
    // +0x1AE is the start-up step: 0 is not begun, 1 is waiting for the exchange, 2 is walking. It
    // is not reset here, so coming back from another state goes straight to walking.
    if (lh(rdram, cur(rdram) + 0x1AE) >= 2) {
        speed_toward(rdram, ctx, lwc1(rdram, speeds + 4 * static_cast<uint32_t>(field(rdram, 0x184))), 1.0f);
        // While +0x110 counts down, the target heading in +0x10C is left alone, so a wall turn is
        // held for a while before a new heading is chosen.
        if (field(rdram, 0x110) != 0) {
            set_field(rdram, 0x110, field(rdram, 0x110) - 1);
        } else {
            if (object::reference_distance::load(rdram, cur(rdram)) >= lwc1(rdram, chase_distance)) {
                set_field(rdram, 0x10C, field(rdram, 0x160));
            }
            // The call receives the address of the target heading and can replace it. It comes
            // after the distance test so that its heading wins over the one copied from +0x160.
            if (CALL_ARGS(func_802FB01C, cur(rdram) + 0x10C) != 0) {
                set_field(rdram, 0x110, static_cast<int32_t>(CALL_ARGS(func_802FA964, 30, 30)));
            } else if (field(rdram, 0x184) >= 4) {
                if (field(rdram, 0x108) != 0) {
                    set_field(rdram, 0x108, field(rdram, 0x108) - 1);
                } else {
                    const int32_t side = static_cast<int32_t>(CALL_V0(func_80383D1C));
                    // A full turn is 0x10000, so a side of 1 adds a quarter turn: a heading of
                    // 0x2000 gives 0x6000.
                    set_field(rdram, 0x10C, field(rdram, 0xC8) + side * 0x4000);
                    set_field(rdram, 0x108, static_cast<int32_t>(CALL_ARGS(func_802FA964, 30, 50)));
                }
            } else {
                set_field(rdram, 0x10C, field(rdram, 0x160));
            }
        }
        // The turn rate grows with speed: at speed 10 it is 300 angle units, and the second call
        // below gets twice that, 600.
        const int16_t turn = static_cast<int16_t>(trunc_w(object::forward_speed::load(rdram, cur(rdram)) * 30.0f));
        CALL_ARGS(func_8029E5EC, lw(rdram, cur(rdram) + 0x10C), static_cast<uint32_t>(static_cast<int32_t>(turn)));
        CALL_ARGS(func_802FA748, lw(rdram, cur(rdram) + 0xC8), static_cast<uint32_t>(2 * static_cast<int32_t>(turn)));
        CALL_ARGS(func_802FA6D4, 0, 800);
        if (object::state_timer::load(rdram, cur(rdram)) >= 60) {
            if (CALL_ARGS(func_802FB518, leader_table, static_cast<uint32_t>(state(rdram)), leader_hit_table) != 0) {
                // The table call can itself have put the object into state 3, which must be kept;
                // any other state becomes 2.
                if (state(rdram) != 3) {
                    set_state(rdram, 2);
                }
                // Clearing the hold lets the next walk choose a heading at once, and the zero rate
                // is what the segments test for to take their stopped branch.
                set_field(rdram, 0x110, 0);
                set_field_f(rdram, 0xFC, 0.0f);
            }
        } else {
            check(rdram, ctx, leader_table);
        }
        return;
    }
    if (lh(rdram, cur(rdram) + 0x1AE) == 0) {
        CALL_ARGS(func_80320E3C, 0, 60, 40);
        sh(rdram, cur(rdram) + 0x1AE, 1);
    }
    // The height test comes first, so no exchange is asked for on a frame when the leader is
    // already above the other object.
    if (object::pos_y::load(rdram, cur(rdram)) > object::pos_y::load(rdram, other(rdram)) || exchange(rdram, ctx, 150) != 0) {
        sh(rdram, cur(rdram) + 0x1AE, 2);
    }
}

// Leader state 2: straightens up and stops, then walks again.
GVDA_FUNC(func_80301E84) {
    const float vy = object::vel_y::load(rdram, cur(rdram));
    if (vy > 0.0f) {
        // While rising, the tilt falls by 30 times the upward speed, so a speed of 20 takes off
        // 600. Otherwise it is brought to 0 in steps of 400.
        set_field(rdram, 0xD0, trunc_w(static_cast<float>(field(rdram, 0xD0)) - vy * 30.0f));
    } else {
        CALL_ARGS(func_802FA6D4, 0, 400);
    }
    // The speed call stands first so that braking goes on each frame even while the tilt is not
    // yet 0.
    if (speed_toward(rdram, ctx, 0.0f, 1.0f) == 1 && field(rdram, 0xD0) == 0) {
        set_state(rdram, 1);
        // Movement resumes along the angle the object shows, not along the heading it had before.
        set_field(rdram, 0xC8, field(rdram, 0xD4));
    }
    check(rdram, ctx, leader_table);
}

// Leader state 3: squashed, it recovers its height, answers an exchange and counts down.
GVDA_FUNC(func_80301C88) {
    // +0x104 is how much height is lost per frame and it fades by 0.05. Only when it has reached 0
    // does the height grow back, by 0.2 at a time.
    if (approach(rdram, ctx, 0x104, 0.0f, 0.05f) != 0) {
        approach(rdram, ctx, 0x30, 4.0f, 0.2f);
    } else {
        object::scale_y::store(rdram, cur(rdram), object::scale_y::load(rdram, cur(rdram)) - field_f(rdram, 0x104));
    }
    if (object::scale_y::load(rdram, cur(rdram)) >= 4.0f) {
        if (object::state_timer::load(rdram, cur(rdram)) > 30) {
            // Read before the count is lowered, so the message belongs to the old value: 4 gives
            // index 2, the word at +8. The count must be 2 to 4 here.
            const int32_t k = field(rdram, 0x184) - 2;
            if (exchange(rdram, ctx, lw(rdram, messages + 4 * static_cast<uint32_t>(k))) != 0) {
                set_field(rdram, 0x184, field(rdram, 0x184) - 1);
                if (field(rdram, 0x184) == 1) {
                    set_state(rdram, 4);
                    GVDA_CALL(func_802A05B4);
                } else {
                    set_state(rdram, 1);
                    set_field(rdram, 0xC8, field(rdram, 0xD4));
                    // The count 3 going to 2 starts the next walk with a leap; 4 going to 3 just
                    // walks on.
                    if (field(rdram, 0x184) == 2) {
                        CALL_ARGS(func_802CA1E0, 0x502F6081);
                        object::forward_speed::store(rdram, cur(rdram), 10.0f);
                        object::vel_y::store(rdram, cur(rdram), 70.0f);
                    }
                }
            }
        }
    } else {
        // Holding the timer at 0 until full height makes the wait of more than 30 frames start
        // from there.
        object::state_timer::store(rdram, cur(rdram), 0);
    }
    check(rdram, ctx, leader_table);
}

// Leader state 4: from frame 20 shrinks back to 1.0, then leaves an effect and goes to state 5.
GVDA_FUNC(func_80301F70) {
    const int32_t t = object::state_timer::load(rdram, cur(rdram));
    if (t < 20) {
        return;
    }
    if (t == 20) {
        CALL_ARGS(func_802CA1E0, 0x50744081);
    }
    // Steps of 0.1 mean that a size of 4.0 would need about 30 frames to reach 1.0.
    if (approach(rdram, ctx, 0x2C, 1.0f, 0.1f) != 0) {
        set_f32(ctx, 12, 0.0f);
        set_f32(ctx, 14, 2048.0f);
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(func_802F2B88);
        set_state(rdram, 5);
    }
    set_f32(ctx, 12, object::scale_x::load(rdram, cur(rdram)));
    GVDA_CALL(func_8029F430);
}

// Leader state 5: after frame 60 falls, nose along its velocity, until below its limit.
GVDA_FUNC(func_80302024) {
    const int32_t t = object::state_timer::load(rdram, cur(rdram));
    if (t == 60) {
        CALL_ARGS(func_80321BAC, 0x0416);
        // The segments compare their own height with this field, so setting it also decides when
        // they begin to sink.
        set_field_f(rdram, 0xF4, lwc1(rdram, fall_limit));
    }
    if (t <= 60) {
        return;
    }
    if (object::pos_y::load(rdram, cur(rdram)) < field_f(rdram, 0xF4)) {
        set_state(rdram, 1);
    } else {
        set_field(rdram, 0xD0, static_cast<int32_t>(CALL_V0(func_802F9770)));
    }
    GVDA_CALL(func_802A2644);
}

// Segment: takes its place behind its trail record, at its leader's size and animation rate.
GVDA_FUNC(func_80301210) {
    // The parent must be a leader whose +0xF8 already points at its records; neither is tested
    // here.
    const uint32_t leader = object::parent::load(rdram, cur(rdram));
    const uint32_t record = lw(rdram, leader + 0xF8) + trail_size * static_cast<uint32_t>(object::parameter::load(rdram, cur(rdram)));
    // The size is applied before the offset is worked out, because the offset below scales with
    // the segment's own scale.
    set_f32(ctx, 12, object::scale_x::load(rdram, leader));
    GVDA_CALL(func_8029F430);
    uint32_t obj = cur(rdram);
    sw(rdram, obj + 0xD0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, record + 0xC))));
    sw(rdram, obj + 0xD4, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, record + 0xE))));
    // The pivot lies 37.5 units times the scale from the origin. At scale 4, d is -150: with no
    // tilt both dy and h are 0, while a tilt of 0x4000 gives dy = 150 and h = -150.
    const float d = object::scale_x::load(rdram, obj) * -37.5f;
    // The low half of the big-endian word just stored, which wraps negative angles into 0 to
    // 0xFFFF for the lookup.
    const uint16_t a = lhu(rdram, obj + 0xD2);
    const uint16_t b = lhu(rdram, obj + 0xD6);
    const float dy = d * cosine(rdram, a) - d;
    const float h = d * sine(rdram, a);
    const float dx = h * sine(rdram, b);
    const float dz = h * cosine(rdram, b);
    object::pos_x::store(rdram, obj, lwc1(rdram, record + 0) + dx);
    object::pos_y::store(rdram, obj, lwc1(rdram, record + 4) + dy);
    object::pos_z::store(rdram, obj, lwc1(rdram, record + 8) + dz);
    if (object::pos_y::load(rdram, obj) < lwc1(rdram, leader + 0xF4)) {
        object::pos_y::store(rdram, obj, object::pos_y::load(rdram, obj) - 30.0f);
        // The height is lowered first and the floor read after this call; a segment at 80 over a
        // floor at 100 is then put back to 100.
        GVDA_CALL(func_802A0604);
        obj = cur(rdram);
        if (object::floor_height::load(rdram, obj) > object::pos_y::load(rdram, obj)) {
            object::pos_y::store(rdram, obj, object::floor_height::load(rdram, obj));
        }
    }
    // Keeps the final height in the record, so sinking carries on from it on the next pass unless
    // the record has been rewritten.
    swc1(rdram, record + 4, object::pos_y::load(rdram, cur(rdram)));
    const float rate = lwc1(rdram, leader + 0xFC);
    CALL_ARGS(func_8029F514, 0, f32_to_bits(rate));
    if (rate == 0.0f) {
        GVDA_CALL(func_8029FE6C);
    }
    // In leader state 4 the segments make the same call the leader made on entering it, in place
    // of the table check.
    if (object::state::load(rdram, leader) == 4) {
        GVDA_CALL(func_802A05B4);
    } else {
        check(rdram, ctx, segment_table);
    }
}
