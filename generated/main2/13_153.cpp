// Object routines at 0x802BD680-0x802BEC34: a follower, a timed ascent, a bob, a growth, a
// timed slide and placement at the home point.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

// The entries marked f32 and f64 are addresses to load through, while the last two are passed on
// as table addresses.
constexpr uint32_t check_distance = 0x80337C90; // f32
constexpr uint32_t bob_amplitude = 0x80337C98;  // f64
constexpr uint32_t growth_start = 0x80337CA8;   // f32
constexpr uint32_t growth_step = 0x80337CB0;    // f64
constexpr uint32_t follower_parameters = 0x80330840;
constexpr uint32_t action_table = 0x80330B1C;

using speed_c0 = Field<float, 0xC0>;
using angle_d0 = Field<int32_t, 0xD0>;
using angle_d2 = Field<int16_t, 0xD2>;
using rate_d8 = Field<int32_t, 0xD8>;
using growth = Field<float, 0xF8>;
using offset_x = Field<float, 0xFC>;
using offset_y = Field<float, 0x100>;
using offset_z = Field<float, 0x104>;
using offset_w = Field<float, 0x108>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

// Takes its argument in f12 and its result from f0, which must be read before another call reuses
// the register.
float absolute(uint8_t* rdram, velkor_context* ctx, float v) {
    set_f32(ctx, 12, v);
    GVDA_CALL(func_802A3634);
    return get_f32(ctx, 0);
}

void drift(uint8_t* rdram, velkor_context* ctx) {
    set_f32(ctx, 12, 10.0f);
    GVDA_CALL(func_802BD62C);
}

// An angle from a float: truncated toward zero; a negative value gives 0xFFFF.
uint16_t to_angle(float v) { return v < 0.0f ? 0xFFFF : static_cast<uint16_t>(trunc_w(v)); }

// Sets up a call with two leading floats: they go in f12 and f14 and use up the first two argument
// positions, so the integers start at a2.
void call_worker(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, float f12, float f14, uint32_t a2, uint32_t a3) {
    set_f32(ctx, 12, f12);
    set_f32(ctx, 14, f14);
    set_gpr(ctx, reg::a2, a2);
    set_gpr(ctx, reg::a3, a3);
    slot(rdram, ctx);
}

} // namespace

// Rises (state 0) until hit, then follows the object at 0x80361158 and tests the surface.
GVDA_FUNC(func_802BD680) {
    call(rdram, ctx, GVDA_SLOT(func_802A34A4), {current(rdram), follower_parameters});
    set_scale(rdram, ctx, 1.0f);
    switch (object::state::load(rdram, current(rdram))) {
    case 0: {
        GVDA_CALL(func_802A2320);
        GVDA_CALL(func_802A452C);
        uint32_t o = current(rdram);
        // The state moves on here, but the rest of this call still performs the rising step; case
        // 1 first runs on the next call.
        if ((object::interaction::load(rdram, o) & 0x8000) != 0) {
            object::state::store(rdram, o, object::state::load(rdram, o) + 1);
        }
        // 0x1000 is a sixteenth of a turn, so 16 calls make one rotation.
        object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + 0x1000);
        call(rdram, ctx, GVDA_SLOT(func_802A2348), {static_cast<uint32_t>(-20)});
        drift(rdram, ctx);
        break;
    }
    case 1: {
        call(rdram, ctx, GVDA_SLOT(func_8029F120), {current(rdram), player_object(rdram)});
        GVDA_CALL(func_802A064C);
        // Kept in a local because the calls that follow can overwrite v0.
        const uint32_t surface = gpr(ctx, reg::v0);
        uint32_t o = current(rdram);
        set_f32(ctx, 12, object::pos_x::load(rdram, o));
        set_f32(ctx, 14, object::pos_z::load(rdram, o));
        GVDA_CALL(func_80381BA0);
        const float h = get_f32(ctx, 0);
        // The height test comes first. With h at 105 and pos_y at 100 the gap of 5 selects
        // func_802BD3E4, and the floor test is not reached even if it would also hold.
        if (absolute(rdram, ctx, h - object::pos_y::load(rdram, current(rdram))) < 10.0f) {
            GVDA_CALL(func_802BD3E4);
        } else {
            o = current(rdram);
            // Three conditions have to hold, and surface is compared with 0 before its first
            // halfword is read, so that order must stay.
            if (absolute(rdram, ctx, object::pos_y::load(rdram, o) - object::floor_height::load(rdram, o)) < 5.0f &&
                surface != 0 && lh(rdram, surface) == 1) {
                GVDA_CALL(func_802BD5DC);
            } else {
                drift(rdram, ctx);
            }
        }
        o = current(rdram);
        object::rotation_y::store(rdram, o, object::heading::load(rdram, player_object(rdram)));
        if ((object::interaction::load(rdram, o) & 0x400000) != 0) {
            remove_object(rdram, ctx, o);
            GVDA_CALL(func_802A37AC);
            object::state::store(rdram, current(rdram), 0);
        }
        break;
    }
    default:
        break;
    }
    // Clears all interaction bits at the end of every call, after both cases have tested them.
    // Clearing earlier would lose the signals that end each state.
    object::interaction::store(rdram, current(rdram), 0);
}

// The check of mode 1 while nearer than the constant.
GVDA_FUNC(func_802BD8D0) {
    if (lwc1(rdram, check_distance) > object::reference_distance::load(rdram, current(rdram))) {
        call(rdram, ctx, GVDA_SLOT(func_802A50FC), {1});
    }
}

// A bobbing ascent with two angle rates; at frame 7 the next state and a sound.
GVDA_FUNC(func_802BD91C) {
    // The arguments are copied out first, because the calls below reuse these registers. The two
    // steps use only the low 16 bits, sign-extended.
    const float f12 = get_f32(ctx, 12), f14 = get_f32(ctx, 14);
    const int32_t step1 = static_cast<int16_t>(gpr(ctx, reg::a2));
    int32_t step2 = static_cast<int16_t>(gpr(ctx, reg::a3));
    uint32_t o = current(rdram);
    const float t = static_cast<float>(object::state_timer::load(rdram, o) + 1);
    // The timer runs the angle through half a turn in eight calls: timer 0 gives 4096, timer 3
    // gives 16384 at the peak, and timer 7 gives 32768, where the sine is back near 0 and only the
    // 3.0 offset from home remains.
    const double s = sine(rdram, to_angle(t / 8.0f * 32768.0f));
    object::pos_y::store(rdram, o,
                         static_cast<float>(static_cast<double>(object::home_y::load(rdram, o)) + ldc1(rdram, bob_amplitude) * s + 3.0));
    object::forward_speed::store(rdram, o, f12);
    speed_c0::store(rdram, o, f14);
    angle_d0::store(rdram, o, angle_d0::load(rdram, o) + step1);
    // angle_d2 is the low half of the word at 0xD0, read after step1 was added. An angle such as
    // 0x9000 counts as negative and reverses step2, so the -2048 from func_802BDBAC becomes 2048.
    if (angle_d2::load(rdram, o) < 0) {
        step2 = -step2;
    }
    rate_d8::store(rdram, o, rate_d8::load(rdram, o) + static_cast<int16_t>(step2));
    GVDA_CALL(func_802A31E0);
    // An exact match, so the change of state and the sound happen once per run of the timer. The
    // new state is whatever func_802A3A88 leaves in v0.
    if (timer(rdram) == 7) {
        GVDA_CALL(func_802A3A88);
        object::state::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
        object_sound(rdram, ctx, 0x30468081);
    }
}

GVDA_FUNC(func_802BDBAC) { call_worker(rdram, ctx, GVDA_SLOT(func_802BD91C), 0.0f, 64.0f, 0, static_cast<uint32_t>(-2048)); }

// Grows from the start value to 1.0, then state 0.
GVDA_FUNC(func_802BE278) {
    call(rdram, ctx, GVDA_SLOT(func_8029F4B4), {8});
    uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) == 0) {
        growth::store(rdram, o, lwc1(rdram, growth_start));
    }
    if (static_cast<double>(growth::load(rdram, o)) < 1.0) {
        // The sum is not capped here. A value that passes 1.0 is shown for one call, and the next
        // call sets it to 1.0 and changes the state.
        growth::store(rdram, o, static_cast<float>(ldc1(rdram, growth_step) + static_cast<double>(growth::load(rdram, o))));
    } else {
        growth::store(rdram, o, 1.0f);
        object::state::store(rdram, o, 0);
    }
    set_scale(rdram, ctx, growth::load(rdram, current(rdram)));
}

// A slide of a2 frames by (f12, f14) after 20 frames of shaking; then state 2.
GVDA_FUNC(func_802BE9DC) {
    // The arguments are read before any call can change the registers.
    const float dx = get_f32(ctx, 12), dz = get_f32(ctx, 14);
    const int32_t duration = gpr_s(ctx, reg::a2);
    const int32_t t = timer(rdram);
    if (t >= 20) {
        if (t == 20) {
            object_sound(rdram, ctx, 0x90192081);
        }
        const uint32_t o = current(rdram);
        // Moves while the timer is from 20 to duration + 19. With duration 4 that is frames 20 to
        // 23, so a step of 120 covers 480; frame 24 sets state 2.
        if (object::state_timer::load(rdram, o) < duration + 20) {
            offset_x::store(rdram, o, offset_x::load(rdram, o) + dx);
            offset_z::store(rdram, o, offset_z::load(rdram, o) + dz);
        } else {
            object::state::store(rdram, o, 2);
            offset_w::store(rdram, o, 0.0f);
        }
    }
    if (t < 20) {
        // Even frames put the offset at -6 and odd ones at 0. Frame 19 is the last shake and is
        // odd, so the slide starts with no vertical offset left over.
        offset_y::store(rdram, current(rdram), t % 2 != 0 ? 0.0f : -6.0f);
    }
}

// These three callers slide by 480 in all, along negative x, positive x and negative z.
GVDA_FUNC(func_802BEB54) { call_worker(rdram, ctx, GVDA_SLOT(func_802BE9DC), -120.0f, 0.0f, 4, 4); }
GVDA_FUNC(func_802BEB8C) { call_worker(rdram, ctx, GVDA_SLOT(func_802BE9DC), 120.0f, 0.0f, 4, 5); }
GVDA_FUNC(func_802BEBC4) { call_worker(rdram, ctx, GVDA_SLOT(func_802BE9DC), 0.0f, -120.0f, 4, 6); }

// Placed at the home point plus the offsets.
GVDA_FUNC(func_802BEC34) {
    GVDA_CALL(func_802BE8F4);
    // The action runs before the position is computed, so an offset it changes shows in the same
    // call. The position is rebuilt from home every time, so an action moves the object through
    // the offsets; a direct write to pos_x, pos_y or pos_z is overwritten below.
    run_action_table(rdram, ctx, action_table);
    const uint32_t o = current(rdram);
    object::pos_x::store(rdram, o, offset_x::load(rdram, o) + object::home_x::load(rdram, o));
    object::pos_y::store(rdram, o, offset_y::load(rdram, o) + object::home_y::load(rdram, o));
    object::pos_z::store(rdram, o, offset_z::load(rdram, o) + object::home_z::load(rdram, o));
}
