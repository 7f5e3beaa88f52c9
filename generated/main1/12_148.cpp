// Object behaviour routines between 0x802F0104 and 0x802F24F4.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// The word at +0xF4 changes type by object: func_802F0BD4 keeps a float there, while func_802F2284
// uses it as an integer flag.
constexpr uint32_t word_f0 = 0xF0, word_f4 = 0xF4;

// Game data.
constexpr uint32_t start_scale = 0x803386B0, spark_value = 0x803386B4, roller_value = 0x803386B8;
constexpr uint32_t ball_value = 0x803386BC, ball_fade = 0x803386C0;
// Must be loaded with ldc1, unlike the f32 values above.
constexpr uint32_t fade_rate = 0x803386C8; // double
constexpr uint32_t bridge_block = 0x80332784;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

float random_fraction(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

// The callers take a zero result to mean that no such object was found.
uint32_t find_kind(uint8_t* rdram, velkor_context* ctx, uint32_t script) {
    set_gpr(ctx, reg::a0, script);
    GVDA_CALL(func_8029F95C);
    return gpr(ctx, reg::v0);
}

void call_scale(uint8_t* rdram, velkor_context* ctx, float scale) {
    set_f32(ctx, 12, scale);
    GVDA_CALL(func_8029F430);
}

int32_t truncated(float value) { return trunc_w(value); }

} // namespace

// Scaled; gone once the object of kind 0x13003B60 has left state 0.
GVDA_FUNC(func_802F0104) {
    call_scale(rdram, ctx, lwc1(rdram, start_scale));
    const uint32_t o = find_kind(rdram, ctx, 0x13003B60);
    // The zero test has to come first, since the state would otherwise be read from address 0.
    // While no such object exists, this one stays active.
    if (o != 0 && object::state::load(rdram, o) != 0) {
        object::active::store(rdram, current(rdram), 0);
    }
}

// Sways about home, bobs, then spins up and rises; sparks below timer 90; state 2 at 150.
GVDA_FUNC(func_802F0288) {
    uint32_t o = current(rdram);
    const uint32_t timer = static_cast<uint32_t>(object::state_timer::load(rdram, o));
    // Each timer step is a quarter turn, so the offset from home runs 0, 40, 0, -40 and repeats.
    object::pos_x::store(rdram, o, object::home_x::load(rdram, o) + sine(rdram, timer * 16384u) * 40.0f);
    if (object::state_timer::load(rdram, o) > 59) {
        object::angular_speed_y::store(rdram, o, object::angular_speed_y::load(rdram, o) + 256);
        // The speed grows by 256 a call and the test is strict. Starting from 0 it reaches 6144 on
        // the 24th call, and only the 25th, at 6400, is capped and sets the rising speed.
        if (object::angular_speed_y::load(rdram, o) > 6144) {
            object::angular_speed_y::store(rdram, o, 6144);
            object::vel_y::store(rdram, o, 5.0f);
        }
        object::rotation_y::store(rdram, o, object::rotation_y::load(rdram, o) + object::angular_speed_y::load(rdram, o));
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
    } else {
        set_f32(ctx, 12, sine(rdram, timer * 8192u) * 10.0f);
        GVDA_CALL(func_802E3F68);
        // The object is fetched again after the call, and the bob height is the value the call
        // left in f0.
        o = current(rdram);
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o) + get_f32(ctx, 0));
    }
    // One spark is made per call. The limit lies past 59, so sparks continue through the first 30
    // timer values of the spin-up.
    if (object::state_timer::load(rdram, current(rdram)) < 90) {
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, 138);
        set_gpr(ctx, reg::a2, 0x13003BEC);
        GVDA_CALL(func_8029EDCC);
        // The spark's address must be saved here because the func_80383BB0 call below returns its
        // own result in v0.
        const uint32_t n = gpr(ctx, reg::v0);
        const float r1 = random_fraction(rdram, ctx);
        // A draw of 0.5 gives a speed of 25.
        object::forward_speed::store(rdram, n, r1 * 10.0f + 20.0f);
        GVDA_CALL(func_80383BB0);
        object::heading::store(rdram, n, gpr_s(ctx, reg::v0));
        swc1(rdram, n + word_f4, lwc1(rdram, spark_value));
        const float r2 = random_fraction(rdram, ctx);
        object::gravity::store(rdram, n, r2 + 2.0f);
    }
    if (object::state_timer::load(rdram, current(rdram)) == 150) {
        object::state::store(rdram, current(rdram), 2);
    }
}

GVDA_FUNC(func_802F06A8) {
    const uint32_t o = current(rdram);
    object::motion_parameter::store(rdram, o, lwc1(rdram, roller_value));
    object::buoyancy::store(rdram, o, 2.0f);
    sw(rdram, o + word_f0, 3);
    // The scale is read as a float from +0xF4, so that word must be filled in before this routine
    // runs.
    call_scale(rdram, ctx, lwc1(rdram, o + word_f4));
}

GVDA_FUNC(func_802F07F4) {
    set_gpr(ctx, reg::a0, 0x40010001);
    GVDA_CALL(func_802CA190);
}

// A rolling ball's set-up: home, motion, its driver as the linked object and a companion.
GVDA_FUNC(func_802F0A40) {
    uint32_t o = current(rdram);
    object::home_x::store(rdram, o, object::pos_x::load(rdram, o));
    object::home_y::store(rdram, o, object::pos_y::load(rdram, o));
    object::home_z::store(rdram, o, object::pos_z::load(rdram, o));
    object::gravity::store(rdram, o, 10.0f);
    object::motion_parameter::store(rdram, o, lwc1(rdram, ball_value));
    object::buoyancy::store(rdram, o, 2.0f);
    object::vel_y::store(rdram, o, 0.0f);
    object::forward_speed::store(rdram, o, 0.0f);
    swc1(rdram, o + word_f4, lwc1(rdram, ball_fade));
    const uint32_t driver = find_kind(rdram, ctx, 0x13003D0C);
    // With no driver found, the parent field keeps its earlier value and the set-up carries on.
    if (driver != 0) {
        object::parent::store(rdram, current(rdram), driver);
    }
    // The same creator is called by func_802E2284, which shows the argument order: parent, 0,
    // model, kind, then x, y, z and three more. Here the model is 0 and the position is (-402,
    // 461, -2898). The six stack words need 0x28 bytes with the a0-a3 area, which fits in 0x30,
    // and the frame must stay open during the call.
    StackFrame frame(ctx, 0x30);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0x13003D34);
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(-402));
    sw(rdram, frame.outgoing_arg(1), 461);
    sw(rdram, frame.outgoing_arg(2), static_cast<uint32_t>(-2898));
    sw(rdram, frame.outgoing_arg(3), 0);
    sw(rdram, frame.outgoing_arg(4), 0);
    sw(rdram, frame.outgoing_arg(5), 0);
    GVDA_CALL(func_8029E9AC);
}

// Rolls by speed / f12 and fades in up to 1.
GVDA_FUNC(func_802F0BD4) {
    // The divisor is an argument in f12. With f12 at 50 and a speed of 20, k is 2 and the roll
    // step is 40.
    const float k = 100.0f / get_f32(ctx, 12);
    const uint32_t o = current(rdram);
    // Only the low 16 bits are kept, as a signed value, so 40000 becomes -25536, which is the same
    // angle on a 16-bit circle.
    const int32_t step = static_cast<int16_t>(truncated(object::forward_speed::load(rdram, o) * k) & 0xFFFF);
    object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) + step);
    // The gain is proportional to speed, so an object at rest does not fade in further. The sum is
    // made in double and rounded once when stored.
    const double fade = ldc1(rdram, fade_rate) * static_cast<double>(object::forward_speed::load(rdram, o)) +
                        static_cast<double>(lwc1(rdram, o + word_f4));
    swc1(rdram, o + word_f4, static_cast<float>(fade));
    // Compared after rounding to float, and capped so that +0xF4 ends at exactly 1.
    if (static_cast<double>(lwc1(rdram, o + word_f4)) > 1.0) {
        swc1(rdram, o + word_f4, 1.0f);
    }
}

// Rolls, lands (setting the squash flag when it fell) and squashes once flagged.
GVDA_FUNC(func_802F2284) {
    uint32_t o = current(rdram);
    const float speed = object::forward_speed::load(rdram, o);
    // The speed is read before func_802E4E90 can change it. A speed of 10 adds 1280 here and 800
    // to rotation_x, both cut toward zero after the addition.
    object::rotation_y::store(rdram, o, truncated(speed * 128.0f + static_cast<float>(object::rotation_y::load(rdram, o))));
    object::rotation_x::store(rdram, o, truncated(speed * 80.0f + static_cast<float>(object::rotation_x::load(rdram, o))));
    GVDA_CALL(func_802E4E90);
    if ((gpr(ctx, reg::v0) & 0x1) != 0) {
        GVDA_CALL(func_802F1A10);
        o = current(rdram);
        // A nonzero vertical speed marks a landing. Zeroing it below keeps later floor contacts
        // from flagging again and from resetting rotation_x, unless the speed becomes nonzero once
        // more.
        if (object::vel_y::load(rdram, o) != 0.0f) {
            sw(rdram, o + word_f4, 1);
            object::vel_y::store(rdram, o, 0.0f);
            object::rotation_x::store(rdram, o, 0);
        }
    }
    // Outside the floor test, so the squash starts in the same call as the landing and goes on,
    // even off the floor, while the flag stays 1.
    if (lw(rdram, current(rdram) + word_f4) == 1) {
        GVDA_CALL(func_802F1DC0);
    }
}

// The rolling object's step: its roll in state 0, the floor states else; records and ends.
GVDA_FUNC(func_802F23A8) {
    // func_802F2284 calls func_802E4E90 itself, so each branch runs it once; moving it out of the
    // branch would run it twice in state 0.
    if (object::state::load(rdram, current(rdram)) != 0) {
        GVDA_CALL(func_802E4E90);
        GVDA_CALL(func_802F1BB8);
    } else {
        GVDA_CALL(func_802F2284);
    }
    uint32_t o = current(rdram);
    // Truncation makes speeds strictly between -1 and 1 count as stopped: 0.9 records nothing.
    if (truncated(object::forward_speed::load(rdram, o)) != 0) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(truncated(object::pos_x::load(rdram, o))));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(truncated(object::pos_y::load(rdram, o))));
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(truncated(object::pos_z::load(rdram, o))));
        GVDA_CALL(func_8027A418);
    }
    // Tested after the step, so an object that the step has just ended is caught in the same call.
    // The check below still runs in that case.
    if (object::active::load(rdram, current(rdram)) == 0) {
        GVDA_CALL(func_802F21E0);
    }
    GVDA_CALL(func_802F1954);
    if (gpr(ctx, reg::v0) == 1) {
        set_gpr(ctx, reg::a0, 0x10000);
        GVDA_CALL(func_8027A0F4);
    }
}

// Model 121 or 122 by the bit of the saved value that the top byte of +0x188 selects.
GVDA_FUNC(func_802F24F4) {
    const int32_t b = static_cast<int8_t>(object::parameter_word::load(rdram, current(rdram)) >> 24);
    // Both numbers are reduced by one before the call, so a stored 1 is passed as 0.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(lh(rdram, global::selector_word) - 1));
    GVDA_CALL(func_8027A1C8);
    const uint32_t g = gpr(ctx, reg::v0) & 0xFF;
    const uint32_t table = lw(rdram, global::model_table_pointer);
    // The mask keeps the shift count within 0 to 31, because a C++ shift by a negative count is
    // undefined. A byte of 3 tests bit 3. A byte of -1 becomes 31, beyond the 8 bits kept in g,
    // and reads as clear.
    const bool set = ((g >> (static_cast<uint32_t>(b) & 31)) & 1) != 0;
    // The table holds 4-byte words, so 0x1E4 is entry 121, taken when the bit is set, and 0x1E8 is
    // entry 122.
    object::model::store(rdram, current(rdram), lw(rdram, table + (set ? 0x1E4 : 0x1E8)));
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, bridge_block);
    GVDA_CALL(func_802A34A4);
}
