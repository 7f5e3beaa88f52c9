// Steered movers and floor-following routines (0x802E8AE4-0x802EAEF8).
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

// These are guest memory addresses, not the numbers themselves. Each use loads through ldc1 or
// lwc1, so the width noted beside an entry has to match the loader.
constexpr uint32_t wave_scale = 0x80338530;   // f64
constexpr uint32_t probe_height = 0x80338538; // f32
constexpr uint32_t far_tilt = 0x80338540;     // f64
constexpr uint32_t near_tilt = 0x80338548;    // f64
constexpr uint32_t lowest_pitch = 0x80338550; // f64

using flag_f0 = Field<int32_t, 0xF0>;
using counter_f4 = Field<int32_t, 0xF4>;
using counter_f4_low = Field<int16_t, 0xF6>;
using value_f4 = Field<float, 0xF4>;
using model_f4 = Field<uint32_t, 0xF4>;
using distance_f8 = Field<float, 0xF8>;
using behaviour_fc = Field<uint32_t, 0xFC>;
using rate_104 = Field<int32_t, 0x104>;
using rate_108 = Field<int32_t, 0x108>;
using pitch = Field<int32_t, 0xC4>;
using pitch_low = Field<uint16_t, 0xC6>;
using yaw_low = Field<uint16_t, 0xCA>;

// func_802E97FC(surface word, d); f0 its result.
float probe(uint8_t* rdram, velkor_context* ctx, uint32_t word, float d) {
    // The distance travels as raw bits in an integer argument, which func_802E97FC turns back into
    // a float. The answer comes back in f0, not v0.
    call(rdram, ctx, GVDA_SLOT(func_802E97FC), {word, f32_to_bits(d)});
    return get_f32(ctx, 0);
}

} // namespace

// The home point, a range by the parameter, a random yaw and state 2.
GVDA_FUNC(func_802E8AE4) {
    uint32_t o = current(rdram);
    object::home_x::store(rdram, o, object::pos_x::load(rdram, o));
    object::home_y::store(rdram, o, object::pos_y::load(rdram, o));
    object::home_z::store(rdram, o, object::pos_z::load(rdram, o));
    flag_f0::store(rdram, o, 1);
    // Only parameters 0, 1 and 2 write +0xF4; with any other value the field keeps what it held.
    switch (object::parameter::load(rdram, o)) {
    case 0:
        value_f4::store(rdram, o, 200.0f);
        break;
    case 1:
        value_f4::store(rdram, o, 300.0f);
        break;
    case 2:
        value_f4::store(rdram, o, 400.0f);
        break;
    default:
        break;
    }
    const uint32_t yaw = random_u16(rdram, ctx);
    // The current object is looked up again after the random call instead of being carried across
    // it.
    o = current(rdram);
    object::heading::store(rdram, o, static_cast<int32_t>(yaw));
    object::state::store(rdram, o, 2);
}

// Moves by speed a0 along yaw and pitch (waving in state 1) and stays 2 above the floor.
GVDA_FUNC(func_802E9018) {
    // The speed is a signed integer, so a negative a0 moves the object backwards along its yaw.
    const float s = static_cast<float>(gpr_s(ctx, reg::a0));
    uint32_t o = current(rdram);
    // Only the low 16 bits of each angle are used, so values outside one turn wrap: a pitch of
    // -21845 reads as 43691.
    const uint16_t yaw = yaw_low::load(rdram, o), tilt = pitch_low::load(rdram, o);
    const int16_t n = counter_f4_low::load(rdram, o);
    object::vel_x::store(rdram, o, sine(rdram, yaw) * s);
    // vel_y counts downwards, because it is subtracted from the height below. With a positive
    // speed, a small negative pitch therefore climbs. The x and z steps take the full speed
    // whatever the tilt.
    object::vel_y::store(rdram, o, sine(rdram, tilt) * s);
    object::vel_z::store(rdram, o, cosine(rdram, yaw) * s);
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + object::vel_x::load(rdram, o));
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, o) + object::vel_z::load(rdram, o));
    if (object::state::load(rdram, o) == 1) {
        // The product is cut to 16 bits so that the wave angle wraps round the turn instead of
        // overflowing.
        const uint16_t w = static_cast<uint16_t>(trunc_w(ldc1(rdram, wave_scale) * static_cast<double>(n)));
        // The division by 4 applies to the wave term alone, which therefore shifts the height by
        // at most 5 a frame. With n at 0 the cosine is 1 and the object drops 5 more than vel_y
        // asks.
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) - (object::vel_y::load(rdram, o) + cosine(rdram, w) * 20.0f / 4.0f));
    } else {
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) - object::vel_y::load(rdram, o));
    }
    {
        StackFrame frame(ctx, 0x28);
        set_f32(ctx, 12, object::pos_x::load(rdram, o));
        set_f32(ctx, 14, object::pos_y::load(rdram, o));
        // The first two floats go in f12 and f14, but the third goes in a2 as raw bits, hence the
        // plain word load. a3 is the address of a slot in the temporary frame.
        set_gpr(ctx, reg::a2, lw(rdram, object::pos_z::at(o)));
        set_gpr(ctx, reg::a3, frame.slot(0x24));
        GVDA_CALL(func_803814B8);
    }
    const float h = get_f32(ctx, 0);
    o = current(rdram);
    // This only lifts and never pulls down: with h at 100, a height of 101 becomes 102 while a
    // height of 150 stays.
    if (h + 2.0f > object::pos_y::load(rdram, o)) {
        object::pos_y::store(rdram, o, h + 2.0f);
    }
    // The counter runs 0 to 100 and then restarts, in every state, so the wave's phase on entering
    // state 1 depends on when that happens.
    counter_f4::store(rdram, o, counter_f4::load(rdram, o) + 1);
    if (counter_f4::load(rdram, o) > 100) {
        counter_f4::store(rdram, o, 0);
    }
}

// The mover's state switch, then the near flag.
GVDA_FUNC(func_802E96C8) {
    // The state is read once, before the handler runs, so a state set by the handler selects its
    // case on the next pass.
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802E9470);
        break;
    case 1:
        GVDA_CALL(func_802E94E4);
        break;
    case 2:
        GVDA_CALL(func_802E9548);
        break;
    default:
        break;
    }
    call(rdram, ctx, GVDA_SLOT(func_802E5360), {current(rdram), 3000});
}

// f0 the floor height d ahead along the yaw (the surface record to *a0).
GVDA_FUNC(func_802E97FC) {
    const uint32_t word = gpr(ctx, reg::a0);
    const float d = bits_to_f32(gpr(ctx, reg::a1));
    const uint32_t o = current(rdram);
    const uint16_t yaw = yaw_low::load(rdram, o);
    set_f32(ctx, 12, object::pos_x::load(rdram, o) + sine(rdram, yaw) * d);
    // The query height is a fixed value from memory, not the object's own height. A distance of 0
    // asks about the floor at the object's own x and z.
    set_f32(ctx, 14, lwc1(rdram, probe_height));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o) + cosine(rdram, yaw) * d));
    set_gpr(ctx, reg::a3, word);
    // The float this call leaves in f0 is also the result of this function, so nothing may touch
    // f0 after it.
    GVDA_CALL(func_803814B8);
}

// A climbing step: tilts up before rising ground and keeps 125 above the floor.
GVDA_FUNC(func_802E98C0) {
    StackFrame frame(ctx, 0x28);
    // One stack slot serves all three probes, and the frame must stay open until the last has
    // returned.
    const uint32_t word = frame.slot(0x24);
    float h = probe(rdram, ctx, word, 375.0f);
    uint32_t o = current(rdram);
    // Far test: with a floor of 100 found 375 ahead, the pitch is lowered while the height is
    // below 175. The near test at 200 can lower it again in the same step.
    if (h + 75.0f > object::pos_y::load(rdram, o)) {
        pitch::store(rdram, o, trunc_w(static_cast<double>(pitch::load(rdram, o)) - ldc1(rdram, far_tilt)));
    }
    h = probe(rdram, ctx, word, 200.0f);
    o = current(rdram);
    if (h + 125.0f > object::pos_y::load(rdram, o)) {
        pitch::store(rdram, o, trunc_w(static_cast<double>(pitch::load(rdram, o)) - ldc1(rdram, near_tilt)));
    }
    // The last probe looks straight below, and here the height is corrected at once instead of
    // through the pitch.
    h = probe(rdram, ctx, word, 0.0f);
    o = current(rdram);
    if (h + 125.0f > object::pos_y::load(rdram, o)) {
        object::pos_y::store(rdram, o, h + 125.0f);
    }
    // This bounds the climb: once the pitch falls below the loaded limit it is put at -21845, so
    // repeated subtraction cannot run on.
    if (ldc1(rdram, lowest_pitch) > static_cast<double>(pitch::load(rdram, o))) {
        pitch::store(rdram, o, -21845);
    }
}

// Turns by the stick value (with a dead zone of 10).
GVDA_FUNC(func_802E9CF4) {
    // The global holds an address, and the signed halfword at that address is the stick value.
    int32_t k = lh(rdram, lw(rdram, global::controller_copy));
    // Values from -9 to 9 count as zero, while 10 and -10 pass unreduced. The turn therefore goes
    // from 0 straight to 50 units, and -80 adds 400 to the heading.
    if (-10 < k && k < 10) {
        k = 0;
    }
    const uint32_t o = current(rdram);
    object::heading::store(rdram, o, object::heading::load(rdram, o) - 5 * k);
}

// Snaps to the floor below.
GVDA_FUNC(func_802EAA10) {
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_z::load(rdram, o));
    GVDA_CALL(func_80381BA0);
    // The height is replaced whether the floor is higher or lower, unlike the movers above, which
    // only raise it.
    object::pos_y::store(rdram, current(rdram), get_f32(ctx, 0));
}

// Scale (2, 2, 1) and random rates, timer and vertical speed.
GVDA_FUNC(func_802EAC3C) {
    call(rdram, ctx, GVDA_SLOT(func_8029F3D0), {current(rdram), f32_to_bits(2.0f), f32_to_bits(2.0f), f32_to_bits(1.0f)});
    // The random part is truncated before 2048 is added, so a random value from 0 up to but not
    // including 1 gives 2048 to 4095. The speed below likewise comes out as a whole number from 4
    // to 7.
    rate_104::store(rdram, current(rdram), trunc_w(random_unit(rdram, ctx) * 2048.0f) + 2048);
    rate_108::store(rdram, current(rdram), trunc_w(random_unit(rdram, ctx) * 2048.0f) + 2048);
    object::state_timer::store(rdram, current(rdram), trunc_w(random_unit(rdram, ctx) * 10.0f));
    object::vel_y::store(rdram, current(rdram), static_cast<float>(trunc_w(random_unit(rdram, ctx) * 4.0f) + 4));
}

// Replaced by its object once the reference object is farther than +0xF8.
GVDA_FUNC(func_802EAEF8) {
    uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, lw(rdram, object::pos_z::at(o)));
    // The range is stored as a float but passed as an integer, so a fraction is dropped: 250.9
    // tests as 250.
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(trunc_w(distance_f8::load(rdram, o))));
    GVDA_CALL(func_802E5208);
    if (gpr(ctx, reg::v0) == 0) {
        o = current(rdram);
        const uint32_t child = spawn_child(rdram, ctx, o, model_f4::load(rdram, o), behaviour_fc::load(rdram, o));
        object::parameter_word::store(rdram, child, object::parameter_word::load(rdram, current(rdram)));
        // The object is switched off last, after the child has been made from its fields and given
        // its parameter word.
        object::active::store(rdram, current(rdram), 0);
    }
}
