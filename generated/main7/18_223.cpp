// State handlers of three two-state behaviours.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

// Drives three kinds of object, each through two handlers that switch between states 0 and 1 by
// storing the state field of the current object. The first waits and then chases inside a circle
// around its home, the second stays down until it may rise and fire, and the third shrinks, then
// swells to fire. The second also shares a global count of raised objects. Its state 0 handler
// adds the object just before a rise and takes it off once it has sunk again, so the two steps
// must stay paired.
constexpr uint32_t p_speed = 0x8033B1C4;          // f32, read only here
constexpr uint32_t chase_descriptor = 0x80332C20;
constexpr uint32_t sink_rate = 0x80338C50;        // f32 of the game image
constexpr uint32_t reward_x = 0x80338C54;
constexpr uint32_t reward_y = 0x80338C58;
constexpr uint32_t rise_rate = 0x80338C5C;
constexpr uint32_t first_swell_rate = 0x80338C60;
constexpr uint32_t chase_sound = 0x52564081;
constexpr uint32_t settle_sound = 0x50744081;
constexpr uint32_t rise_sound = 0x50542081;
constexpr uint32_t sink_sound = 0x50334081;
constexpr uint32_t fire_sound = 0x50558081;

// Fields of these behaviours.
constexpr uint32_t full_height = 0xF4; // f32
constexpr uint32_t rise = 0xF8;        // f32
// Nonzero while this object is included in the global count, which keeps it from being added or
// removed twice.
constexpr uint32_t counted = 0xFC;
constexpr uint32_t spins = 0x100;
constexpr uint32_t spin = 0x104;       // f32

void add_to(uint8_t* rdram, uint32_t global, int32_t d) { sw(rdram, global, lw(rdram, global) + static_cast<uint32_t>(d)); }

// func_8030CD30: fires a child from offsets a0-a2 with scale a3 (float bits), model 203, speeds 20 and 15, pitch 4096.
void fire(uint8_t* rdram, velkor_context* ctx, int32_t y, int32_t z, float scale) {
    // Arguments five to eight go on the stack under the MIPS calling convention, so the frame must
    // exist before they are stored.
    StackFrame frame(ctx, 40);
    set_args(ctx, {0, static_cast<uint32_t>(y), static_cast<uint32_t>(z), f32_to_bits(scale)});
    sw(rdram, frame.outgoing_arg(0), 203);
    sw(rdram, frame.outgoing_arg(1), f32_to_bits(20.0f));
    sw(rdram, frame.outgoing_arg(2), f32_to_bits(15.0f));
    sw(rdram, frame.outgoing_arg(3), 4096);
    GVDA_CALL(func_8030CD30);
}

} // namespace

// Waits for P within 500 moving fast for more than 20 frames, then chases (state 1).
GVDA_FUNC(func_8030BD2C) {
    CALL_ARGS(func_8029F4B4, 0);
    if (object::reference_distance::load(rdram, cur(rdram)) < 500.0f) {
        // Slow movement does not reset the timer, only distance does. Once it has passed 20, a
        // single reading above 10 starts the chase.
        if (object::state_timer::load(rdram, cur(rdram)) > 20 && lwc1(rdram, p_speed) > 10.0f) {
            object::state::store(rdram, cur(rdram), 1);
            GVDA_CALL(func_802A05D4);
        }
    } else {
        object::state_timer::store(rdram, cur(rdram), 0);
    }
    set_f32(ctx, 12, 280.0f);
    set_f32(ctx, 14, 150.0f);
    GVDA_CALL(func_802A390C);
}

// Chases P within 400 of home; back to state 0 after 80 frames away from P at the animation's end.
GVDA_FUNC(func_8030BDF8) {
    GVDA_CALL(func_802A2320);
    CALL_ARGS(func_8029F4B4, 1);
    CALL_ARGS(func_802FA428, 0, 0, chase_sound);
    if (object::reference_distance::load(rdram, cur(rdram)) < 500.0f) {
        object::state_timer::store(rdram, cur(rdram), 0);
    }
    // The timer restarts while P is within 500, so it must pass 80 before the second call is even
    // made. Until both hold, the chase branch runs.
    if (object::state_timer::load(rdram, cur(rdram)) > 80 && CALL_V0(func_8029FF04) != 0) {
        object::state::store(rdram, cur(rdram), 0);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        GVDA_CALL(func_802A05B4);
    } else {
        const float dx = object::pos_x::load(rdram, cur(rdram)) - object::home_x::load(rdram, cur(rdram));
        const float dz = object::pos_z::load(rdram, cur(rdram)) - object::home_z::load(rdram, cur(rdram));
        // The call takes the squared distance and leaves the distance in f0. With dx 300 and dz
        // 400 it gets 250000 and d is 500, so k is 0.8 and the offsets become 240 and 320, exactly
        // 400 from home.
        set_f32(ctx, 12, dx * dx + dz * dz);
        GVDA_CALL(func_80323A50);
        const float d = get_f32(ctx, 0);
        if (d > 400.0f) {
            const float k = 400.0f / d;
            object::pos_x::store(rdram, cur(rdram), object::home_x::load(rdram, cur(rdram)) + dx * k);
            object::pos_z::store(rdram, cur(rdram), object::home_z::load(rdram, cur(rdram)) + dz * k);
        }
        CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(object::reference_angle::load(rdram, cur(rdram))), 400);
        object::forward_speed::store(rdram, cur(rdram), 5.0f);
    }
    // The state is read again here, so on the frame of a switch back this call already gets 0.
    CALL_ARGS(func_802FB938, chase_descriptor, static_cast<uint32_t>(object::state::load(rdram, cur(rdram))));
    CALL_ARGS(func_802A2348, 78);
}

// Spins down, or sinks and then rises toward P (state 1) when few others are up.
GVDA_FUNC(func_8030CEC0) {
    if (field(rdram, spins) != 0) {
        object::heading::store(rdram, cur(rdram), object::heading::load(rdram, cur(rdram)) + trunc_w(float_field(rdram, spin)));
        CALL_ARGS(func_802FA544, cur(rdram) + spin, f32_to_bits(0.0f), f32_to_bits(200.0f));
        // While spins is nonzero the sinking branch below is skipped. The sound plays once, on the
        // step from 1 to 0.
        if (CALL_V0(func_8029FF04) != 0) {
            set_field(rdram, spins, field(rdram, spins) - 1);
            if (field(rdram, spins) == 0) {
                play(rdram, ctx, settle_sound);
            }
        }
    } else if (CALL_ARGS(func_802FA544, cur(rdram) + rise, f32_to_bits(0.0f),
                         f32_to_bits(lwc1(rdram, sink_rate) * float_field(rdram, full_height))) != 0) {
        GVDA_CALL(func_802A05B4);
        // Runs once per rise, on the first frame the sink is complete, because counted is cleared
        // here.
        if (field(rdram, counted) != 0) {
            add_to(rdram, global::count_live_objects_one, -1);
            set_field(rdram, counted, 0);
            if (object::parameter_word::load(rdram, cur(rdram)) > 0xFFFF && object::interaction_value_1::load(rdram, cur(rdram)) == 0) {
                add_to(rdram, global::data_80361464, 1);
                // Tests for exactly 5, so the call is made on the step from 4 to 5 and not again
                // as the total grows.
                if (lw_s(rdram, global::data_80361464) == 5) {
                    set_f32(ctx, 12, lwc1(rdram, reward_x));
                    set_f32(ctx, 14, lwc1(rdram, reward_y));
                    set_gpr(ctx, reg::a2, f32_to_bits(-6300.0f));
                    GVDA_CALL(func_802F2B88);
                }
                GVDA_CALL(func_802FB128);
                CALL_ARGS(func_8029CE58, cur(rdram), 1);
            }
        }
        // Reads the flag again because the block above may just have cleared it, so the rise test
        // can follow in the same frame with the lowered count.
        if (field(rdram, counted) == 0) {
            const int32_t up = lw_s(rdram, global::count_live_objects_one);
            const float d = object::reference_distance::load(rdram, cur(rdram));
            // At most one other object may be up, so a rise brings the count to 2 at the highest.
            // The distance bounds are strict: 100 and 800 themselves keep it down.
            if (up > 1 || object::state_timer::load(rdram, cur(rdram)) <= 100 || !(100.0f < d && d < 800.0f)) {
                GVDA_CALL(func_8029F6BC);
            } else {
                play(rdram, ctx, rise_sound);
                set_field(rdram, counted, 1);
                add_to(rdram, global::count_live_objects_one, 1);
                GVDA_CALL(func_8029F694);
                object::state::store(rdram, cur(rdram), 1);
                object::heading::store(rdram, cur(rdram), object::reference_angle::load(rdram, cur(rdram)));
            }
        }
    }
    GVDA_CALL(func_8029FEA4);
}

// Rises to its full height; fires at frame 56 after 50 frames, sinks back (state 0) after 80.
GVDA_FUNC(func_8030D140) {
    CALL_ARGS(func_802FA32C, 4);
    const float h = float_field(rdram, full_height);
    if (CALL_ARGS(func_802FA544, cur(rdram) + rise, f32_to_bits(h), f32_to_bits(lwc1(rdram, rise_rate) * h)) != 0) {
        const int32_t t = object::state_timer::load(rdram, cur(rdram));
        // These times count only once full height is reached: below 50 it turns toward P, from 50
        // to 80 it may fire, and from 81 it goes down. The global count is left alone here, since
        // state 0 lowers it after the sink.
        if (t > 80) {
            play(rdram, ctx, sink_sound);
            object::state::store(rdram, cur(rdram), 0);
            CALL_ARGS(func_8029F4B4, 0);
        } else if (t >= 50) {
            if (CALL_V0(func_802F9730) != 0 && CALL_ARGS(func_802A0008, 56) != 0) {
                play(rdram, ctx, fire_sound);
                // Offsets and child scale grow with the object. A height of 1.5 gives 45, 210 and
                // 3.75.
                const float s = float_field(rdram, full_height);
                fire(rdram, ctx, trunc_w(30.0f * s), trunc_w(140.0f * s), 2.5f * s);
            }
        } else {
            CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(object::reference_angle::load(rdram, cur(rdram))), 1024);
        }
    } else if (float_field(rdram, rise) > float_field(rdram, full_height) * 0.5f) {
        GVDA_CALL(func_802A05D4);
    }
}

// Shrinks toward 0.2; swells (state 1) when P is within 800 after 150 frames on open ground.
GVDA_FUNC(func_8030D42C) {
    CALL_ARGS(func_802FA544, cur(rdram) + object::scale_x::offset, f32_to_bits(0.2f), f32_to_bits(0.002f));
    if (object::state_timer::load(rdram, cur(rdram)) > 150 && object::reference_distance::load(rdram, cur(rdram)) < 800.0f &&
        (object::move_status::load(rdram, cur(rdram)) & 0x78) == 0) {
        object::state::store(rdram, cur(rdram), 1);
        // This behaviour uses the field at 0xF4 as the working value of the swell, not as a
        // height. It must be set before state 1 passes its address on.
        swc1(rdram, cur(rdram) + full_height, lwc1(rdram, first_swell_rate));
    }
}

// Faces P and swells; fires at the release, back to state 0 when the swell is over.
GVDA_FUNC(func_8030D4D4) {
    object::heading::store(rdram, cur(rdram), object::reference_angle::load(rdram, cur(rdram)));
    // The sign of the result steers the state: negative ends the swell, positive is the moment to
    // fire, and zero lets it go on.
    const int32_t r = static_cast<int32_t>(
        CALL_ARGS(func_802FAAC8, cur(rdram) + full_height, f32_to_bits(0.15f), f32_to_bits(0.1f)));
    if (r < 0) {
        object::state::store(rdram, cur(rdram), 0);
    } else if (r > 0) {
        play(rdram, ctx, fire_sound);
        fire(rdram, ctx, 0, 0, 5.0f);
    }
}
