// Timed effects, home-point and path-following objects (0x802ED28C-0x802EEEB4).
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;
using gvda::main2::call5;

namespace {

constexpr uint32_t speed_limit = 0x80338680; // f64
constexpr uint32_t small_size = 0x8033869C;  // f32
// func_802EEEB4 copies these two with lw and sw, so the float bits move unchanged without passing
// through a float register.
constexpr uint32_t range_0 = 0x803386A0;     // f32 word
constexpr uint32_t range_2 = 0x803386A4;     // f32 word

using flag_f4 = Field<int32_t, 0xF4>;
using value_f4 = Field<float, 0xF4>;
using value_f8 = Field<float, 0xF8>;
using path_angle = Field<int32_t, 0x10C>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void deactivate(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }

// func_802E5208 at (x, y, z) with radius r; v0.
uint32_t within(uint8_t* rdram, velkor_context* ctx, uint32_t x, uint32_t y, uint32_t z, uint32_t r) {
    // Coordinates arrive as raw words straight from lw, so x and y are turned back into floats for
    // f12 and f14, while z stays as bits for a2.
    set_f32(ctx, 12, bits_to_f32(x));
    set_f32(ctx, 14, bits_to_f32(y));
    set_gpr(ctx, reg::a2, z);
    set_gpr(ctx, reg::a3, r);
    GVDA_CALL(func_802E5208);
    return gpr(ctx, reg::v0);
}

uint32_t turn_toward(uint8_t* rdram, velkor_context* ctx, int32_t from, int32_t to, uint32_t step) {
    return call(rdram, ctx, GVDA_SLOT(func_8029E530), {static_cast<uint32_t>(from), static_cast<uint32_t>(to), step});
}

} // namespace

// Grows over ten frames while spinning, then faces as the reference object; gone at 59.
GVDA_FUNC(func_802ED28C) {
    uint32_t o = current(rdram);
    if (timer(rdram) > 9) {
        object::rotation_y::store(rdram, o, object::node_angle_y::load(rdram, player_object(rdram)));
    } else {
        // The flag at +0xF4 selects the final size: at frame 9, the last growing frame, the scale
        // is 0.9 with a divisor of 10 and 0.3 with 30. Frame 0 gives scale 0.
        const double k = flag_f4::load(rdram, o) != 0 ? 30.0 : 10.0;
        set_scale(rdram, ctx, static_cast<float>(static_cast<double>(static_cast<float>(timer(rdram))) / k));
        o = current(rdram);
        // 4096 is a sixteenth of a turn. From frame 10 on the spin stops and the angle is copied
        // from the reference object instead.
        object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + 4096);
    }
    if (timer(rdram) == 59) {
        deactivate(rdram);
    }
}

// Sinks by 15 a frame; gone at frame 12.
GVDA_FUNC(func_802ED40C) {
    // The step is taken before the timer test, so frame 12 still sinks: counting up from 0 by one,
    // the object drops 13 times, 195 in all.
    add_f32(rdram, object::pos_y::at(current(rdram)), -15.0f);
    if (timer(rdram) == 12) {
        deactivate(rdram);
    }
}

// A quarter turn, a step in x that becomes the home x, a range by the parameter and a
// random start time.
GVDA_FUNC(func_802EDDFC) {
    const uint32_t o = current(rdram);
    object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) - 0x4000);
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + 2.0f);
    // Home x is read back after the shift by 2, so it matches the new position. The home y and z
    // are not written here.
    object::home_x::store(rdram, o, object::pos_x::load(rdram, o));
    switch (object::parameter::load(rdram, o)) {
    case 1:
        value_f4::store(rdram, o, 10.0f);
        break;
    case 2:
        value_f4::store(rdram, o, 15.0f);
        break;
    case 3:
        value_f4::store(rdram, o, 20.0f);
        break;
    default:
        break;
    }
    const float r = random_unit(rdram, ctx);
    // The random factor spreads the starting timer: 0.25 gives 25.
    object::state_timer::store(rdram, current(rdram), trunc_w(r * 100.0f));
}

// Heads home; spawns and starts over when home is reached, state 2 when the reference
// object comes within 800 of home.
GVDA_FUNC(func_802EE598) {
    uint32_t o = current(rdram);
    // The differences are home minus object, z first and x second. The low half of v0 is then
    // taken as a signed angle and used as the heading to turn to.
    set_f32(ctx, 12, object::home_z::load(rdram, o) - object::pos_z::load(rdram, o));
    set_f32(ctx, 14, object::home_x::load(rdram, o) - object::pos_x::load(rdram, o));
    GVDA_CALL(func_8037A9A8);
    const int32_t a = static_cast<int16_t>(gpr(ctx, reg::v0));
    o = current(rdram);
    object::heading::store(rdram, o, static_cast<int32_t>(turn_toward(rdram, ctx, object::heading::load(rdram, o), a, 2048)));
    GVDA_CALL(func_802E4E90);
    const int16_t f = static_cast<int16_t>(gpr(ctx, reg::v0));
    o = current(rdram);
    // The 5 is written only when bits 1 and 8 are both set and the field is 0, so a value already
    // there is not restarted.
    if ((f & 9) == 9 && flag_f4::load(rdram, o) == 0) {
        flag_f4::store(rdram, o, 5);
    }
    call(rdram, ctx, GVDA_SLOT(func_802EE268), {static_cast<uint32_t>(static_cast<int32_t>(f))});
    GVDA_CALL(func_802EE1A0);
    o = current(rdram);
    if (call5(rdram, ctx, GVDA_SLOT(func_802E52B8),
              {o, lw(rdram, object::home_x::at(o)), lw(rdram, object::home_y::at(o)), lw(rdram, object::home_z::at(o))}, 100) != 0) {
        spawn_child(rdram, ctx, current(rdram), 116, 0x130039D4);
        object_sound(rdram, ctx, 0x30762081);
        call(rdram, ctx, GVDA_SLOT(func_8029F464), {0});
        object::state::store(rdram, current(rdram), 4);
        flag_f4::store(rdram, current(rdram), 0);
    }
    o = current(rdram);
    // This test also runs on a pass that has just reached home. If both hold, the state 2 written
    // here replaces the 4 written above.
    if (within(rdram, ctx, lw(rdram, object::home_x::at(o)), lw(rdram, object::home_y::at(o)), lw(rdram, object::home_z::at(o)), 800) == 1) {
        object::state::store(rdram, current(rdram), 2);
        flag_f4::store(rdram, current(rdram), 0);
    }
}

// Follows its path at up to 70; removed at the path's end (with a shake when near).
GVDA_FUNC(func_802EEB64) {
    GVDA_CALL(func_802EEA7C);
    GVDA_CALL(func_802E4E90);
    // The flags and the path result both come back in v0, so each is copied out before the next
    // call overwrites it.
    const int16_t f = static_cast<int16_t>(gpr(ctx, reg::v0));
    GVDA_CALL(func_802A2C5C);
    const int32_t r = gpr_s(ctx, reg::v0);
    uint32_t o = current(rdram);
    flag_f4::store(rdram, o, path_angle::load(rdram, o));
    // The heading moves toward the path's angle with a step of 1024, a sixty-fourth of a turn,
    // instead of jumping to it as func_802EECB8 does at the start.
    object::heading::store(rdram, o,
                           static_cast<int32_t>(turn_toward(rdram, ctx, object::heading::load(rdram, o), flag_f4::load(rdram, o), 1024)));
    o = current(rdram);
    // The limit tested comes from memory, but the speed written is the fixed 70.
    if (ldc1(rdram, speed_limit) < static_cast<double>(object::forward_speed::load(rdram, o))) {
        object::forward_speed::store(rdram, o, 70.0f);
    }
    GVDA_CALL(func_802EEA24);
    // The end of the path is handled only after this pass's turn and movement calls are done. The
    // object is removed at any distance; the 7000 range decides only whether the two effect calls
    // are made.
    if (r == -1) {
        o = current(rdram);
        if (within(rdram, ctx, lw(rdram, object::pos_x::at(o)), lw(rdram, object::pos_y::at(o)), lw(rdram, object::pos_z::at(o)), 7000) != 0) {
            GVDA_CALL(func_802A37AC);
            call(rdram, ctx, GVDA_SLOT(func_802AAE8C), {0, 0, f32_to_bits(92.0f)});
        }
        deactivate(rdram);
    }
    // The flags were read before func_802EEA24 ran, while the vertical speed is read after it. The
    // sound can still play on the pass that removes the object.
    if ((f & 1) != 0 && object::vel_y::load(rdram, current(rdram)) > 5.0f) {
        object_sound(rdram, ctx, 0x30400081);
    }
}

// Starts on its path with a speed by the parameter.
GVDA_FUNC(func_802EECB8) {
    GVDA_CALL(func_802EEA7C);
    GVDA_CALL(func_802A2C5C);
    const uint32_t o = current(rdram);
    // The path angle is read only after both calls, in the order func_802EEB64 uses, and becomes
    // the heading at once.
    object::heading::store(rdram, o, path_angle::load(rdram, o));
    switch (object::parameter::load(rdram, o)) {
    case 0:
    case 2:
        object::forward_speed::store(rdram, o, 20.0f);
        break;
    case 1:
        object::forward_speed::store(rdram, o, 10.0f);
        break;
    case 3:
        object::forward_speed::store(rdram, o, 25.0f);
        break;
    case 4:
        object::forward_speed::store(rdram, o, 10.0f);
        set_scale(rdram, ctx, lwc1(rdram, small_size));
        // The current object is looked up again after the scaling call. Only parameter 4 changes
        // the scale and the vertical offset.
        object::vertical_offset::store(rdram, current(rdram), 39.0f);
        break;
    default:
        break;
    }
}

// Two values by the parameter.
GVDA_FUNC(func_802EEEB4) {
    const uint32_t o = current(rdram);
    switch (object::parameter::load(rdram, o)) {
    case 0:
        sw(rdram, value_f4::at(o), lw(rdram, range_0));
        value_f8::store(rdram, o, 2.0f);
        break;
    case 1:
        value_f4::store(rdram, o, 8000.0f);
        value_f8::store(rdram, o, 1.0f);
        break;
    case 2:
        sw(rdram, value_f4::at(o), lw(rdram, range_2));
        value_f8::store(rdram, o, 2.0f);
        break;
    // Parameters other than 0, 1 and 2 leave both fields as they were.
    default:
        break;
    }
}
