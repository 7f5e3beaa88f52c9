// Action group 0x0C0: steering routines and the step family.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

using eased_tilt = Field<int16_t, 0x12>; // of the record at the player's +0x98
using interaction_bits = Field<uint32_t, 0x134>;

// Takes 32-bit values so that callers can pass halved or negated angles, and cuts the result back
// to an s16 angle.
int16_t ease(uint8_t* rdram, velkor_context* ctx, int32_t current, int32_t target, uint32_t up, uint32_t down) {
    return static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_8037A860),
                                     {static_cast<uint32_t>(current), static_cast<uint32_t>(target), up, down}));
}

// The tests shared by the four handlers; true when one of them set the result.
struct Exits {
    // The argument goes with the flag action; the dive and jump actions are set without one.
    uint32_t flag_action, flag_argument;
    bool object_test;
    uint32_t dive_action, jump_action;
};

// The order of the tests is their priority. On true, v0 already holds the result and the caller
// must return without changing it; on false, v0 has not been written here.
bool exits(uint8_t* rdram, velkor_context* ctx, uint32_t m, const Exits& e) {
    if ((player::state_flags::load(rdram, m) & 0x4) != 0) {
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, e.flag_action, e.flag_argument));
        return true;
    }
    if (e.object_test && (interaction_bits::load(rdram, player::object::load(rdram, m)) & 0x8) != 0) {
        // This exit goes through func_80253178 instead of set_action, so the action passed to it
        // is the same for every caller.
        set_gpr(ctx, reg::v0, call(rdram, ctx, GVDA_SLOT(func_80253178), {m, 0x380022C0, 0}));
        return true;
    }
    // Tested before 0x0002, so the dive wins when both bits are set in one update.
    if ((player::input::load(rdram, m) & 0x2000) != 0) {
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, e.dive_action));
        return true;
    }
    if ((player::input::load(rdram, m) & 0x0002) != 0) {
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, e.jump_action));
        return true;
    }
    return false;
}

// Used by 0x380022C0 and 0x300022C2; the set below serves 0x380022C1 and 0x300022C3 and adds the
// object test.
constexpr Exits exits_a = {0x42F4, 1, false, 0x300024E1, 0x300024D0};
constexpr Exits exits_b = {0x42F5, 0, true, 0x300024E0, 0x300024D3};

void step(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t animation, uint32_t rate) {
    call(rdram, ctx, GVDA_SLOT(func_802710C4), {m, animation, rate});
}

bool animation_ended(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    return call(rdram, ctx, GVDA_SLOT(func_80250940), {m}) != 0;
}

} // namespace

// Turn: the heading rate follows the first stick axis.
GVDA_FUNC(func_80270E40) {
    const uint32_t m = gpr(ctx, reg::a0);
    const float x = controller::stick_processed_x::load(rdram, player::controller::load(rdram, m));
    // The sign is reversed and the axis scaled by 10: a stick value of 32 asks for a rate of -320.
    const int16_t d = static_cast<int16_t>(-static_cast<int16_t>(trunc_w(x * 10.0f)));
    int16_t rate = player::heading_rate::load(rdram, m);
    if (d > 0) {
        // A rate still going the other way is braked by 64 and may pass zero by 16 at most: -200
        // becomes -136, while -10 would reach 54 and is held at 16.
        if (rate < 0) {
            rate = static_cast<int16_t>(rate + 64);
            if (rate > 16) {
                rate = 16;
            }
        } else {
            rate = ease(rdram, ctx, rate, d, 16, 32);
        }
    } else if (d < 0) {
        if (rate > 0) {
            rate = static_cast<int16_t>(rate - 64);
            if (rate < -16) {
                rate = -16;
            }
        } else {
            // The step limits swap places against the positive case, so that building up a turn
            // uses 16 and easing it off uses 32 in both directions.
            rate = ease(rdram, ctx, rate, d, 32, 16);
        }
    } else {
        // With the stick centred the rate returns to 0 with a larger step, 64.
        rate = ease(rdram, ctx, rate, 0, 64, 64);
    }
    player::heading_rate::store(rdram, m, rate);
    // The new rate is applied in the same update, and the sum wraps as a 16-bit angle.
    player::facing_yaw::store(rdram, m, static_cast<int16_t>(player::facing_yaw::load(rdram, m) + player::heading_rate::load(rdram, m)));
    // The roll leans against the turn at eight times its rate: 320 gives -2560.
    player::facing_roll::store(rdram, m, static_cast<int16_t>(player::heading_rate::load(rdram, m) * -8));
}

// Tilt: the pitch follows the second stick axis.
GVDA_FUNC(func_80270FD8) {
    const uint32_t m = gpr(ctx, reg::a0);
    const float y = controller::stick_processed_y::load(rdram, player::controller::load(rdram, m));
    const int16_t t = static_cast<int16_t>(-static_cast<int16_t>(trunc_w(y * 252.0f)));
    int16_t pitch = player::facing_pitch::load(rdram, m);
    // The step depends on the sign of the pitch before it moves: 256 from below zero, 512
    // otherwise. A step that would pass the target stops on it, so pitch 100 with target 300 gives
    // 300, not 612.
    const int32_t s = pitch < 0 ? 256 : 512;
    if (pitch < t) {
        pitch = static_cast<int16_t>(pitch + s);
        if (t < pitch) {
            pitch = t;
        }
    } else if (t < pitch) {
        pitch = static_cast<int16_t>(pitch - s);
        if (pitch < t) {
            pitch = t;
        }
    }
    player::facing_pitch::store(rdram, m, pitch);
}

// The common step: steering, movement, body tilt and the animation a1 (at rate a2).
GVDA_FUNC(func_802710C4) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t animation = gpr(ctx, reg::a1);
    const uint32_t rate = gpr(ctx, reg::a2);
    // Steering runs first, so the movement calls after it find this update's yaw and pitch in the
    // player record.
    call(rdram, ctx, GVDA_SLOT(func_80270E40), {m});
    call(rdram, ctx, GVDA_SLOT(func_80270FD8), {m});
    // 0x41800000 is the bit pattern of 16.0f, the value func_80271704 passes for a strength of
    // 160.
    call(rdram, ctx, GVDA_SLOT(func_80270C94), {m, 0x41800000});
    call(rdram, ctx, GVDA_SLOT(func_80270918), {m});
    call(rdram, ctx, GVDA_SLOT(func_80270A74), {m});
    const uint32_t body = player::body_state::load(rdram, m);
    const int16_t pitch = player::facing_pitch::load(rdram, m);
    // A positive pitch eases the tilt toward half of itself, with 128 and 512 as the step
    // arguments: 4000 aims at 2000. Any other pitch eases it to 0.
    const int16_t h = pitch <= 0 ? ease(rdram, ctx, eased_tilt::load(rdram, body), 0, 512, 512)
                                 : ease(rdram, ctx, eased_tilt::load(rdram, body), pitch / 2, 128, 512);
    eased_tilt::store(rdram, body, h);
    // A rate of 0 means that the caller gave none, and the animation goes through the routine that
    // takes no rate.
    if (rate != 0) {
        call(rdram, ctx, GVDA_SLOT(func_80250B04), {m, animation, rate});
    } else {
        call(rdram, ctx, GVDA_SLOT(func_802509B8), {m, animation});
    }
    call(rdram, ctx, GVDA_SLOT(func_80270110), {m, 128});
}

// Action 0x380022C0.
GVDA_FUNC(func_802711D4) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (exits(rdram, ctx, m, exits_a)) {
        return;
    }
    // Pitched below -4096, the animation runs at three times the normal rate.
    step(rdram, ctx, m, 178, player::facing_pitch::load(rdram, m) < -4096 ? 0x30000 : 0x10000);
    set_gpr(ctx, reg::v0, 0);
}

// Action 0x380022C1.
GVDA_FUNC(func_802712C0) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (exits(rdram, ctx, m, exits_b)) {
        return;
    }
    step(rdram, ctx, m, 164, 0);
    set_gpr(ctx, reg::v0, 0);
}

// Action 0x300022C2.
GVDA_FUNC(func_802713BC) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (exits(rdram, ctx, m, exits_a)) {
        return;
    }
    step(rdram, ctx, m, 173, 0);
    if (animation_ended(rdram, ctx, m)) {
        // The result of the change is dropped and v0 is 0 below, unlike the exits, which hand on
        // what their call returned.
        set_action(rdram, ctx, m, 0x380022C0);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Action 0x300022C3.
GVDA_FUNC(func_802714A8) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (exits(rdram, ctx, m, exits_b)) {
        return;
    }
    // The action argument picks between two animations; both lead to the same next action.
    step(rdram, ctx, m, player::action_argument::load(rdram, m) != 0 ? 163 : 162, 0);
    if (animation_ended(rdram, ctx, m)) {
        set_action(rdram, ctx, m, 0x380022C1);
    }
    set_gpr(ctx, reg::v0, 0);
}
