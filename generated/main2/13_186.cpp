// Object behaviour routines 0x8030B2F4-0x80313FC0.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

// Drives platforms, detectors and other objects through the fields of the current one, with state
// choosing the routine in the dispatchers. Around that choice, shared steps compute angles,
// offsets, scale or speed and store them in the object, where the state routines and later calls
// find them. Calls return values in v0 or float register 0, which are copied out at once. Several
// aliases name the same offset, such as +0xF4, +0xF8 and +0x114, so a field's meaning depends on
// the routine using it.
constexpr uint32_t swing_low = 0x80338C28, swing_high = 0x80338C2C; // f32
constexpr uint32_t waking_action = 131897; // Pelbo's action (player-state +0x0C) that also wakes the detector

using distance_f4 = Field<float, 0xF4>;
using flag_f0 = Field<int32_t, 0xF0>;
using flag_f8 = Field<int32_t, 0xF8>;
using sink = Field<float, 0xF8>;
using sink_speed = Field<float, 0xFC>;
using swing = Field<float, 0x100>;
using scale_f4 = Field<float, 0xF4>;
using speed_f8 = Field<float, 0xF8>;
using mark_x = Field<uint32_t, 0x104>;
using mark_y = Field<uint32_t, 0x108>;
using mark_z = Field<uint32_t, 0x10C>;
using spin = Field<int32_t, 0x114>;
using spin_f32 = Field<float, 0x114>;
using pressed = Field<int16_t, 0x1AC>;
using home_angle = Field<int16_t, 0x1AE>;
using tilt = Field<uint16_t, 0x1B0>;
using size_1b2 = Field<int16_t, 0x1B2>;
using facing = Field<uint16_t, 0xD6>;

// Tests bit 8 of the active field; callers leave before changing anything, so a suppressed object
// stays frozen as it was.
bool suppressed(uint8_t* rdram) { return (object::active::load(rdram, current(rdram)) & 8) != 0; }
void set_state(uint8_t* rdram, int32_t v) { object::state::store(rdram, current(rdram), v); }
// Used in pairs here: mode 0 comes first, and mode 1 or 2 closes the work. An early return between
// the two would break the pair.
void keep_position(uint8_t* rdram, velkor_context* ctx, uint32_t mode) { call(rdram, ctx, GVDA_SLOT(func_802F9904), {mode}); }

} // namespace

// Swings about its home point and sinks while the reference object stands on it.
GVDA_FUNC(func_8030B2F4) {
    if (suppressed(rdram)) {
        return;
    }
    uint32_t o = current(rdram);
    // The cast wraps the difference to 16 bits, so 0x1000 minus 0xF000 gives 0x2000. The cosine
    // then takes the part of the distance that lies along the heading.
    const uint16_t a = static_cast<uint16_t>(object::reference_angle::load(rdram, o) - object::heading::load(rdram, o));
    swing::store(rdram, o, object::reference_distance::load(rdram, o) * cosine(rdram, a));
    keep_position(rdram, ctx, 0);
    GVDA_CALL(func_802A2644);
    GVDA_CALL(func_802A2748);
    home_angle::store(rdram, current(rdram), static_cast<int16_t>(gpr(ctx, reg::v0)));
    GVDA_CALL(func_802A1634);
    distance_f4::store(rdram, current(rdram), get_f32(ctx, 0));

    o = current(rdram);
    const uint16_t back = static_cast<uint16_t>(object::heading::load(rdram, o) - home_angle::load(rdram, o));
    // The centre of the allowed band: 440 when the tilt and the angle difference are 0, and -440
    // when the difference is 0x8000.
    const float d = cosine(rdram, tilt::load(rdram, o)) * 440.0f * cosine(rdram, back);
    // The callee gets the address of the stored distance and can change it in place. On a non-zero
    // result the position is rebuilt from that distance, otherwise x and z stay.
    if (call(rdram, ctx, GVDA_SLOT(func_802FA2BC),
             {o + 0xF4, f32_to_bits(d + lwc1(rdram, swing_low)), f32_to_bits(d + lwc1(rdram, swing_high))}) != 0) {
        o = current(rdram);
        const uint16_t h = static_cast<uint16_t>(home_angle::load(rdram, o));
        // The distance is taken away from home along home_angle: angle 0 and distance 100 give
        // home_x and home_z - 100.
        object::pos_x::store(rdram, o, object::home_x::load(rdram, o) - distance_f4::load(rdram, o) * sine(rdram, h));
        object::pos_z::store(rdram, o, object::home_z::load(rdram, o) - distance_f4::load(rdram, o) * cosine(rdram, h));
    }

    GVDA_CALL(func_802A3754);
    pressed::store(rdram, current(rdram), static_cast<int16_t>(gpr(ctx, reg::v0)));
    o = current(rdram);
    float limit = 0.0f;
    if (object::standing_on::load(rdram, player_object(rdram)) == o) {
        limit = -17.0f;
        // The push starts only from the top, so standing still does not renew it on each call.
        // From 0 the first step goes to -6, or to -15 when pressed.
        if (sink::load(rdram, o) >= 0.0f) {
            sink_speed::store(rdram, o, pressed::load(rdram, o) != 0 ? -15.0f : -6.0f);
        }
    }
    sink::store(rdram, o, sink::load(rdram, o) + sink_speed::load(rdram, o));
    call(rdram, ctx, GVDA_SLOT(func_802FA544), {o + 0xFC, f32_to_bits(3.0f), f32_to_bits(1.0f)});
    o = current(rdram);
    // Only a rising platform is stopped at the limit, so it can dip below -17 on the way down. At
    // -15 with speed 3 and limit -17 it is set to -17; once nobody stands on it the limit is 0 and
    // it climbs home.
    if (sink_speed::load(rdram, o) > 0.0f && sink::load(rdram, o) > limit) {
        sink::store(rdram, o, limit);
    }
    object::pos_y::store(rdram, o, object::home_y::load(rdram, o) + sink::load(rdram, o));

    switch (object::state::load(rdram, o)) {
    case 0:
        GVDA_CALL(func_8030AE9C);
        break;
    case 1:
        GVDA_CALL(func_8030B0F0);
        break;
    case 2:
        GVDA_CALL(func_8030B220);
        break;
    default:
        break;
    }
    keep_position(rdram, ctx, 1);
}

GVDA_FUNC(func_8030BFD0) {
    if (suppressed(rdram)) {
        return;
    }
    const uint32_t o = current(rdram);
    // The model faces a quarter turn behind the heading, and this is set before the state routine
    // runs.
    object::rotation_y::store(rdram, o, object::heading::load(rdram, o) - 0x4000);
    switch (object::state::load(rdram, o)) {
    case 0:
        GVDA_CALL(func_8030BD2C);
        break;
    case 1:
        GVDA_CALL(func_8030BDF8);
        break;
    default:
        break;
    }
}

// Waits for the object test (500, 0x3000); once seen, action 2 after 60 frames.
GVDA_FUNC(func_8030C60C) {
    const uint32_t o = current(rdram);
    // The flag latches the sighting: once set, the test is no longer made, so moving away does not
    // cancel the action.
    if (flag_f8::load(rdram, o) != 0) {
        // The sighting does not restart the timer here, so if it is already past 60, action 2
        // follows on the next call.
        if (object::state_timer::load(rdram, o) > 60) {
            set_state(rdram, 2);
            flag_f8::store(rdram, current(rdram), 0);
        }
    } else {
        set_f32(ctx, 12, 500.0f);
        // With a float as first argument in f12, the integer that follows takes a1 and a0 is left
        // unused.
        set_gpr(ctx, reg::a1, 0x3000);
        GVDA_CALL(func_802F9890);
        if (gpr(ctx, reg::v0) != 0) {
            flag_f8::store(rdram, current(rdram), 1);
        }
    }
}

// Follows the related object's x (its step as the speed); action 4 after 85 frames.
GVDA_FUNC(func_8030C828) {
    const uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) > 85) {
        set_state(rdram, 4);
        return;
    }
    const uint32_t p = object::parent::load(rdram, o);
    // The step has to be taken before x is overwritten, or it would be 0. With the related object
    // at 130 and this one at 100, the speed is 30.
    object::forward_speed::store(rdram, o, object::pos_x::load(rdram, p) - object::pos_x::load(rdram, o));
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, p));
}

// Graph-node callback: in mode 1 the node's scale from the drawn object's +0x1B2 (thousandths).
GVDA_FUNC(func_8030D9AC) {
    if (gpr(ctx, reg::a0) == 1) {
        // The object comes from the display global rather than from current, since this runs as a
        // graph callback.
        const uint32_t o = lw(rdram, global::display_ancestor_24);
        const uint32_t node = lw(rdram, gpr(ctx, reg::a1) + 8);
        // A stored 1500 gives a scale of 1.5.
        swc1(rdram, node + 0x18, static_cast<float>(size_1b2::load(rdram, o)) / 1000.0f);
    }
    set_gpr(ctx, reg::v0, 0);
}

GVDA_FUNC(func_8030EA9C) {
    // The unsigned cast sends negative states to the default case, together with those above 4.
    switch (static_cast<uint32_t>(object::state::load(rdram, current(rdram)))) {
    case 0:
        GVDA_CALL(func_8030E488);
        break;
    case 1:
        GVDA_CALL(func_8030E52C);
        break;
    case 2:
        GVDA_CALL(func_8030E688);
        break;
    case 3:
        GVDA_CALL(func_8030E6D4);
        break;
    case 4:
        GVDA_CALL(func_8030E9E0);
        break;
    default:
        break;
    }
}

// Keeps its start position and, by the save flags, starts (+0xF0 = 1) or gives way (action 2).
GVDA_FUNC(func_80310498) {
    uint32_t o = current(rdram);
    // An object with a non-zero parameter is marked 2 and leaves before its start position is
    // stored.
    if (object::parameter::load(rdram, o) != 0) {
        flag_f0::store(rdram, o, 2);
        return;
    }
    // The coordinates are copied as raw words, so the floats keep their exact bits in integer
    // fields.
    mark_x::store(rdram, o, lw(rdram, object::pos_x::at(o)));
    mark_y::store(rdram, o, lw(rdram, object::pos_y::at(o)));
    mark_z::store(rdram, o, lw(rdram, object::pos_z::at(o)));
    GVDA_CALL(func_8027A16C);
    if ((gpr(ctx, reg::v0) & 0x20000) != 0) {
        flag_f0::store(rdram, current(rdram), 1);
    } else {
        set_state(rdram, 2);
    }
}

// A detector: with +0xD0 set it turns back and springs open; otherwise it wakes (action 1)
// when the reference object comes close in front of it.
GVDA_FUNC(func_80312370) {
    uint32_t o = current(rdram);
    // Parameter 0 switches the detector off altogether.
    if (object::parameter::load(rdram, o) == 0) {
        return;
    }
    // While the pitch is not 0 the detector is still open, and this branch returns before the
    // proximity test.
    if (object::rotation_x::load(rdram, o) != 0) {
        // The turning speed is handed over with -2000 and 200, and the result replaces it.
        spin::store(rdram, o,
                    static_cast<int32_t>(call(rdram, ctx, GVDA_SLOT(func_8029E530),
                                              {static_cast<uint32_t>(spin::load(rdram, o)), static_cast<uint32_t>(-2000), 200})));
        o = current(rdram);
        // The negated speed gives a positive amount, so -400 becomes 400. A non-zero result
        // triggers the sound and the spring, and the heading is changed between the two
        // keep_position calls.
        if (call(rdram, ctx, GVDA_SLOT(func_802FA6D4), {0, static_cast<uint32_t>(-spin::load(rdram, o))}) != 0) {
            object_sound(rdram, ctx, 0x315B0081);
            keep_position(rdram, ctx, 0);
            o = current(rdram);
            object::heading::store(rdram, o, object::rotation_y::load(rdram, o) - 0x4000);
            set_f32(ctx, 12, 200.0f);
            GVDA_CALL(func_802F9820);
            GVDA_CALL(func_802AE334);
            keep_position(rdram, ctx, 2);
        }
        // Holding the timer at 0 during the turn makes the 60-frame wait below start only after
        // the pitch has reached 0.
        object::state_timer::store(rdram, current(rdram), 0);
        return;
    }
    const uint32_t other = player_object(rdram);
    const uint16_t angle = facing::load(rdram, o);
    const float c = cosine(rdram, angle);
    const float s = sine(rdram, angle);
    const float dx = object::pos_x::load(rdram, other) - object::pos_x::load(rdram, o);
    const float dz = object::pos_z::load(rdram, other) - object::pos_z::load(rdram, o);
    // Turns the offset into the detector's own axes without changing its length: angle 0 gives f =
    // dx and g = dz, angle 0x4000 gives f = dz and g = -dx.
    const float f = s * dz + c * dx;
    const float g = c * dz - s * dx;
    // Within a distance of 100 the waking action is needed; farther out it is not. The height test
    // has no lower bound, so an object far below passes.
    if (object::state_timer::load(rdram, o) > 60 &&
        (object::reference_distance::load(rdram, o) > 100.0f || lw(rdram, lw(rdram, global::player_state_pointer) + 0xC) == waking_action) &&
        object::pos_y::load(rdram, other) - object::pos_y::load(rdram, o) < 200.0f) {
        set_f32(ctx, 12, f);
        GVDA_CALL(func_802A3634);
        // The range along g is lopsided: -400 passes, 200 does not.
        if (get_f32(ctx, 0) < 140.0f && g < 150.0f && g > -450.0f) {
            object_sound(rdram, ctx, 0x315A0081);
            set_state(rdram, 1);
        }
    }
    // Shares +0x114 with the integer speed. The bits of 0.0 are also integer 0, so the next turn
    // back starts from rest.
    spin_f32::store(rdram, current(rdram), 0.0f);
}

// The constant is the bit pattern of 0.75, and only the z scale is changed.
GVDA_FUNC(func_803137F4) { object::scale_z::store(rdram, current(rdram), bits_to_f32(0x3F400000)); }

// Four actions, then the scale, the speed along the pitch and the movement step.
GVDA_FUNC(func_80313FC0) {
    GVDA_CALL(func_802A2320);
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_8031381C);
        break;
    case 1:
        GVDA_CALL(func_803139F0);
        break;
    case 2:
        GVDA_CALL(func_80313BE4);
        break;
    case 3:
        GVDA_CALL(func_80313E1C);
        break;
    default:
        break;
    }
    // Scale and speed are read after the state routine, so what it stores there applies in the
    // same call.
    set_scale(rdram, ctx, scale_f4::load(rdram, current(rdram)));
    set_f32(ctx, 12, speed_f8::load(rdram, current(rdram)));
    GVDA_CALL(func_802FA1F8);
    call(rdram, ctx, GVDA_SLOT(func_802A2348), {78});
}
