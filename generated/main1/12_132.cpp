// Object behaviour steps, fifth group.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Per-kind words and halves of the object record.
constexpr uint32_t count_f0 = 0xF0, value_f4 = 0xF4;
constexpr uint32_t half_10e = 0x10E, half_110 = 0x110;
constexpr uint32_t word_184 = 0x184;

// Game data.
constexpr uint32_t state_table = 0x803304C8;
constexpr uint32_t frame_sounds = 0x80330518;
constexpr uint32_t stage_bytes_a = 0x803305F0, stage_bytes_b = 0x803305F4;
constexpr uint32_t plateau = 0x80337BC4, ramp_slope = 0x80337BC8, ramp_base = 0x80337BD0; // ramp_base: double
constexpr uint32_t frame_58 = 0x80337BD8, frame_59 = 0x80337BDC;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

void animate(uint8_t* rdram, velkor_context* ctx, uint32_t index) {
    set_gpr(ctx, reg::a0, index);
    GVDA_CALL(func_8029F4B4);
}

float random_fraction(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

} // namespace

// Rides along with the object that owns the surface below, then looks for the next one.
GVDA_FUNC(func_802B71E4) {
    // This is the owner stored at the end of the previous call, so the object is carried along
    // before it makes its own move; zero means there is nothing to ride on.
    const uint32_t owner = object::standing_on::load(rdram, current(rdram));
    if (owner != 0) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, owner);
        GVDA_CALL(func_802C8BC8);
    }
    sh(rdram, current(rdram) + half_10e, 0);
    GVDA_CALL(func_802A2320);
    set_gpr(ctx, reg::a0, state_table);
    GVDA_CALL(func_802A3E30);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(-78));
    GVDA_CALL(func_802A2348);
    GVDA_CALL(func_802B711C);
    // This overrides whatever state the table routine above left.
    if (gpr(ctx, reg::v0) != 0) {
        object::state::store(rdram, current(rdram), 2);
    }
    {
        // The inner scope limits the stack frame to this lookup. Its slot must live through
        // func_80381900, which leaves the surface address there for the read below.
        StackFrame frame(ctx, 0x28);
        const uint32_t found = frame.slot(0x20);
        const uint32_t o = current(rdram);
        set_f32(ctx, 12, object::pos_x::load(rdram, o));
        set_f32(ctx, 14, object::pos_y::load(rdram, o));
        set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
        set_gpr(ctx, reg::a3, found);
        GVDA_CALL(func_80381900);
        // With no surface below, the word is 0 and no owner is read; storing 0 then means no ride
        // on the next call.
        const uint32_t surf = lw(rdram, found);
        const uint32_t next = surf != 0 ? surface::owner::load(rdram, surf) : 0;
        object::standing_on::store(rdram, current(rdram), next);
    }
    // func_802CA040 picks an 8-byte entry by the animation index, so the table needs an entry for
    // each animation this object uses.
    set_gpr(ctx, reg::a0, frame_sounds);
    GVDA_CALL(func_802CA040);
}

// Set-up by the stage: the parameter and two byte-table values, published for the camera.
GVDA_FUNC(func_802B7878) {
    uint32_t o = current(rdram);
    sh(rdram, o + half_110, 1);
    object::opacity::store(rdram, o, 255);
    object::kind_halfword_0::store(rdram, o, 255);
    const int16_t stage = lh(rdram, global::level_number);
    // Stage 33 gives 1, stage 34 gives 2 and other stages 0, so both tables are read at offsets 0
    // to 2. The bytes are signed: 0xFF is stored as -1.
    const uint32_t g = stage == 33 ? 1 : stage == 34 ? 2 : 0;
    object::parameter::store(rdram, o, static_cast<int32_t>(g));
    object::kind_halfword_3::store(rdram, o, lb(rdram, stage_bytes_a + g));
    sw(rdram, o + word_184, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, stage_bytes_b + g))));
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, 4);
    GVDA_CALL(func_802A1930);
    o = current(rdram);
    object::state::store(rdram, o, 5);
    object::kind_halfword_1::store(rdram, o, 0);
    object::kind_halfword_2::store(rdram, o, 0);
}

// Speed 30, a random nudge and a random count of 0 to 9.
GVDA_FUNC(func_802B8960) {
    object::forward_speed::store(rdram, current(rdram), 30.0f);
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, f32_to_bits(80.0f));
    GVDA_CALL(func_802A308C);
    const float r = random_fraction(rdram, ctx);
    const uint32_t o = current(rdram);
    // Truncation turns r = 0.37 into 3. A count of at most 9 needs the random value to stay below
    // 1.
    sw(rdram, o + count_f0, static_cast<uint32_t>(trunc_w(r * 10.0f)));
    swc1(rdram, o + value_f4, 3.0f);
}

// Stops with vertical speed a1; the state advances once the timer passes a2.
GVDA_FUNC(func_802B9A78) {
    // a1 holds the raw bits of a float, while a2 is a signed integer.
    const float vy = bits_to_f32(gpr(ctx, reg::a1));
    const int32_t limit = gpr_s(ctx, reg::a2);
    const uint32_t o = current(rdram);
    object::angle_x::store(rdram, o, 0);
    object::angular_speed_x::store(rdram, o, 0);
    object::forward_speed::store(rdram, o, 0.0f);
    object::vel_y::store(rdram, o, vy);
    // The test is strict, so with a limit of 20 the state advances at 21.
    if (limit < object::state_timer::load(rdram, o)) {
        object::state::store(rdram, o, object::state::load(rdram, o) + 1);
    }
}

// +0xF4 from the animation frame: 0, a plateau, a ramp, two set values, then 1.
GVDA_FUNC(func_802BA2F8) {
    // The frame is read before animation 0 is requested, so the value follows the frame shown up
    // to now even if that call changes it.
    const int32_t f = object::animation_frame::load(rdram, current(rdram));
    animate(rdram, ctx, 0);
    float value;
    if (f < 38) {
        value = 0.0f;
    } else if (f <= 48) {
        value = lwc1(rdram, plateau);
    } else if (f <= 57) {
        // The ramp covers frames 49 to 57 and is centred on 53, where it equals the base; frame 49
        // adds -4 times the slope and frame 57 adds 4 times.
        const float a = lwc1(rdram, ramp_slope);
        value = static_cast<float>(ldc1(rdram, ramp_base) + static_cast<double>(a * static_cast<float>(f - 53)));
    } else if (f == 58) {
        value = lwc1(rdram, frame_58);
    } else if (f == 59) {
        value = lwc1(rdram, frame_59);
    } else {
        value = 1.0f;
    }
    const uint32_t o = current(rdram);
    swc1(rdram, o + value_f4, value);
    if (object::state_timer::load(rdram, o) > 150) {
        set_gpr(ctx, reg::a0, o);
        GVDA_CALL(func_802A0568);
    }
}

// Parameter 1: home when far from everything, state 5 on a side contact.
GVDA_FUNC(func_802BA7E0) {
    if (object::parameter::load(rdram, current(rdram)) != 1) {
        return;
    }
    // The distance test comes first, so when it succeeds a contact in the same call is ignored.
    // The mask 0x78 covers four contact bits, and one of them is enough.
    GVDA_CALL(func_802A3F48);
    if (gpr(ctx, reg::v0) != 0) {
        GVDA_CALL(func_802A188C);
        object::state::store(rdram, current(rdram), 0);
    } else if ((object::move_status::load(rdram, current(rdram)) & 0x78) != 0) {
        object::state::store(rdram, current(rdram), 5);
    }
}

// Turns toward +0x160; state 0 once there, state 1 by the distance of the nearness test's side.
GVDA_FUNC(func_802BAF64) {
    // The speed is drawn while the timer is zero and then kept: from 2 up to 5, with r = 0.5
    // giving 3.5.
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        const float r = random_fraction(rdram, ctx);
        object::forward_speed::store(rdram, current(rdram), r * 3.0f + 2.0f);
    }
    animate(rdram, ctx, 11);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::reference_angle::load(rdram, current(rdram))));
    set_gpr(ctx, reg::a1, 2048);
    GVDA_CALL(func_8029E5EC);
    if (gpr(ctx, reg::v0) == 1) {
        object::state::store(rdram, current(rdram), 0);
    }
    // Runs after the turn test, so state 1 can replace the state 0 just stored.
    GVDA_CALL(func_802BA868);
    const float distance = object::reference_distance::load(rdram, current(rdram));
    // A non-zero result needs more than 500 and a zero result less than 300, so a distance of 400
    // changes nothing either way.
    if (gpr(ctx, reg::v0) != 0) {
        if (distance > 500.0f) {
            object::state::store(rdram, current(rdram), 1);
        }
    } else if (distance < 300.0f) {
        object::state::store(rdram, current(rdram), 1);
    }
}
