// Pelbo's action steps on a climbable object.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

// The behaviour script that marks the kind of object for which func_8025DD70 adds its particles.
constexpr uint32_t climbable_behaviour = 0x13002AA4;
constexpr uint32_t particles_high_up = 0x2000;

using climb_sideways = Field<float, 0x10C>;
using climb_height = Field<float, 0x110>;

} // namespace

// Marks particle bit 13 when Pelbo is high above the ground on the climbable object.
GVDA_FUNC(func_8025DD70) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The object's script is compared with what this call returns for the constant, not with the
    // constant itself.
    const uint32_t behaviour = call(rdram, ctx, GVDA_SLOT(func_80277F50), {climbable_behaviour});
    if (behaviour != object::behaviour_script::load(rdram, player::used_object::load(rdram, m))) {
        return;
    }
    // Level 8 needs more height. At 200 above the ground the flag is set in other levels but not
    // there.
    const float limit = lh(rdram, global::level_number) == 8 ? 250.0f : 100.0f;
    if (limit < player::pos_y::load(rdram, m) - player::floor_height::load(rdram, m)) {
        player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | particles_high_up);
    }
}

// Moves Pelbo along the climbable object with the stick; v0 1 when it set a new action.
GVDA_FUNC(func_8025E5A8) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t body = player::object::load(rdram, m);
    // The ways of leaving the climb are tried in order, and the first that fits returns. A low
    // display value comes before the input bit, and both come before the stick.
    if (player::display_value::load(rdram, m) < 256) {
        call(rdram, ctx, GVDA_SLOT(func_8025DD70), {m});
        player::forward_speed::store(rdram, m, -2.0f);
        // The backward speed is stored before the action changes, so the new action can start from
        // it.
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, 0x010208B6));
        return;
    }
    if ((player::input::load(rdram, m) & 2) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_8025DD70), {m});
        // Turns him half round, away from the object, before the new action starts.
        player::facing_yaw::store(rdram, m, static_cast<int16_t>(player::facing_yaw::load(rdram, m) - 0x8000));
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, 0x03000886));
        return;
    }
    const float stick_y = controller::stick_processed_y::load(rdram, player::controller::load(rdram, m));
    // Anything short of a clear upward push ends the climb step, so the code below works with at
    // least 8 and moves upward.
    if (stick_y < 8.0f) {
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, 0x08100340));
        return;
    }
    // The stick sets the pace: 8 climbs 1 unit in a step and 64 climbs 8.
    climb_height::store(rdram, body, climb_height::load(rdram, body) + stick_y * 0.125f);
    climb_sideways::store(rdram, body, 0.0f);
    const int16_t direction = lh(rdram, lw(rdram, player::area::load(rdram, m) + 0x24) + 0x02);
    // The 16-bit cast wraps the difference, giving the shorter way round to the direction.
    const int16_t turn = static_cast<int16_t>(direction - player::facing_yaw::load(rdram, m));
    const uint32_t r =
        call(rdram, ctx, GVDA_SLOT(func_8037A860), {static_cast<uint32_t>(static_cast<int32_t>(turn)), 0, 1024, 1024});
    // r is the part of the turn still left. With the direction at 8192 and the facing at 4096 the
    // turn is 4096; if r comes back as 3072, the facing becomes 5120, which is 1024 closer.
    player::facing_yaw::store(rdram, m, static_cast<int16_t>(static_cast<uint32_t>(static_cast<int32_t>(direction)) - r));
    if (call(rdram, ctx, GVDA_SLOT(func_8025DF04), {m, 0}) == 0) {
        // Animation rate as fixed point with 16 fraction bits: a stick value of 64 gives 16.0,
        // passed as 0x100000.
        const int32_t rate = trunc_w(stick_y * 0.25f * 65536.0f);
        call(rdram, ctx, GVDA_SLOT(func_80250B04), {m, 5, static_cast<uint32_t>(rate)});
        call(rdram, ctx, GVDA_SLOT(func_8025DD70), {m});
        call(rdram, ctx, GVDA_SLOT(func_8025DE1C), {m, 1});
    }
    set_gpr(ctx, reg::v0, 0);
}

// Starts the fall from the climbable object with a sound, or lets go on input bit 2.
GVDA_FUNC(func_8025FA64) {
    const uint32_t m = gpr(ctx, reg::a0);
    // func_80253A60 sets this flag when he is more than 100 above the ground. The result of
    // func_8025F384 is passed on as v0.
    if ((player::input::load(rdram, m) & 4) != 0) {
        set_gpr(ctx, reg::v0, call(rdram, ctx, GVDA_SLOT(func_8025F384), {m}));
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_80251120), {m, 0x2408C081, 0x20000});
    call(rdram, ctx, GVDA_SLOT(func_8025F644), {m, 28, 0x0800034B});
    // Written on each pass that gets this far, after func_8025F644, so whatever action is current
    // by then holds the argument 1.
    player::action_argument::store(rdram, m, 1);
    set_gpr(ctx, reg::v0, 0);
}
