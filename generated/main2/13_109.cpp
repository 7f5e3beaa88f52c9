// Pelbo's knock-back and landing action steps.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

using field_26 = Field<int16_t, 0x26>;


// The three callers in these steps pass 0x10000 as the bit, together with their own sound.
void sound_once(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t sound, uint32_t bit) {
    call(rdram, ctx, GVDA_SLOT(func_80251120), {m, sound, bit});
}

} // namespace

// Knock-back step with the animation range 50-80 (input bit 8 leaves for 0x21314).
GVDA_FUNC(func_80258744) {
    const uint32_t m = gpr(ctx, reg::a0);
    // func_80253A60 sets this flag when he is more than 100 below the second level. Leaving here
    // skips the sound and the animation, and v0 comes from the action change instead of being 0.
    if ((player::input::load(rdram, m) & 0x100) != 0) {
        set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, 0x21314));
        return;
    }
    sound_once(rdram, ctx, m, 0x2415FF81, 0x10000);
    call(rdram, ctx, GVDA_SLOT(func_802586CC), {m, 50, 80});
    // Asked after func_802586CC has run, so the test sees the animation as that call left it.
    if (animation_playing(rdram, m) == 77) {
        call(rdram, ctx, GVDA_SLOT(func_802514AC), {m, 0x04188081});
    }
    set_gpr(ctx, reg::v0, 0);
}

// Knock-back step with the animation range 47-86.
GVDA_FUNC(func_8025883C) {
    const uint32_t m = gpr(ctx, reg::a0);
    sound_once(rdram, ctx, m, 0x2415FF81, 0x10000);
    call(rdram, ctx, GVDA_SLOT(func_802586CC), {m, 47, 86});
    set_gpr(ctx, reg::v0, 0);
}

// Getting up: animation 87, then the idle action.
GVDA_FUNC(func_80259740) {
    const uint32_t m = gpr(ctx, reg::a0);
    call(rdram, ctx, GVDA_SLOT(func_802559B0), {m});
    call(rdram, ctx, GVDA_SLOT(func_802509B8), {m, 87});
    // Until this gives non-zero he stays in the action and the same animation is requested again
    // each step. v0 is 0 even on the step that changes to idle.
    if (call(rdram, ctx, GVDA_SLOT(func_80250940), {m}) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_8024983C), {0});
        set_action(rdram, ctx, m, 0x0C400201);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Jump toward the object used: aimed on the first frame, then animated and stepped.
GVDA_FUNC(func_8025A494) {
    const uint32_t m = gpr(ctx, reg::a0);
    call(rdram, ctx, GVDA_SLOT(func_80251444),
         {m, (player::state_flags::load(rdram, m) & 4) != 0 ? 0x04289081u : 0x04008081u, 1});
    call(rdram, ctx, GVDA_SLOT(func_8025118C), {m});
    // Aiming happens once. Setting the state to 1 at the end of the block keeps later steps from
    // resetting the upward speed and the heading in mid-jump.
    if (player::action_state::load(rdram, m) == 0) {
        const uint32_t target = player::used_object::load(rdram, m);
        const float dx = object::pos_x::load(rdram, target) - player::pos_x::load(rdram, m);
        const float dz = object::pos_z::load(rdram, target) - player::pos_z::load(rdram, m);
        // Height is left out, so this is the squared horizontal distance. Offsets of 300 and 400
        // give 250000.
        set_f32(ctx, 12, dz * dz + dx * dx);
        GVDA_CALL(func_80323A50);
        // Saved before the angle call, which may use the float registers again.
        const float d = get_f32(ctx, 0);
        player::vel_y::store(rdram, m, 60.0f);
        set_f32(ctx, 12, dz);
        set_f32(ctx, 14, dx);
        GVDA_CALL(func_8037A9A8);
        player::facing_yaw::store(rdram, m, static_cast<int16_t>(gpr(ctx, reg::v0)));
        // A twentieth of the distance becomes the forward speed, so an object 500 away gives 25
        // and the gap is covered in about twenty steps at that speed.
        call(rdram, ctx, GVDA_SLOT(func_80251708), {m, f32_to_bits(d / 20.0f)});
        player::state_flags::store(rdram, m, player::state_flags::load(rdram, m) & ~0x100u);
        player::action_state::store(rdram, m, 1);
    }
    call(rdram, ctx, GVDA_SLOT(func_802509B8), {m, 80});
    call(rdram, ctx, GVDA_SLOT(func_80256B24), {m, 0});
    // Checked after the movement step: he leaves once the initial 60 upward has run out and he is
    // no longer rising.
    if (player::vel_y::load(rdram, m) <= 0.0f) {
        set_action(rdram, ctx, m, 0x1535);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Hard landing: waits on the ground, or lands first when the action argument is 0.
GVDA_FUNC(func_8025A858) {
    const uint32_t m = gpr(ctx, reg::a0);
    sound_once(rdram, ctx, m, 0x2410C081, 0x10000);
    play_at_pelbo(rdram, ctx, m, 0x14160001);
    call(rdram, ctx, GVDA_SLOT(func_8027F590), {10});
    // The timer counts the steps on which the animation call returns 0, not all steps. The flag
    // 0x40 is set on those same steps.
    if (call(rdram, ctx, GVDA_SLOT(func_802509B8), {m, 122}) == 0) {
        player::action_timer::store(rdram, m, static_cast<uint16_t>(player::action_timer::load(rdram, m) + 1));
        player::state_flags::store(rdram, m, player::state_flags::load(rdram, m) | 0x40);
    }
    if (player::action_argument::load(rdram, m) != 0) {
        // Needs six counted steps. Below 256 the value leads to 0x21313 in place of the idle
        // action.
        if (player::action_timer::load(rdram, m) > 5) {
            field_26::store(rdram, m, 30);
            set_action(rdram, ctx, m, player::display_value::load(rdram, m) < 256 ? 0x21313u : 0x0C400201u);
        }
        call(rdram, ctx, GVDA_SLOT(func_802559B0), {m});
    } else {
        call(rdram, ctx, GVDA_SLOT(func_80251708), {m, 0});
        // Exactly 1 counts as landed. Setting the argument to 1 makes the next step take the
        // waiting branch above, so this sound belongs to the landing step alone.
        if (call(rdram, ctx, GVDA_SLOT(func_80256B24), {m, 1}) == 1) {
            call(rdram, ctx, GVDA_SLOT(func_802514AC), {m, 0x04088081});
            player::action_argument::store(rdram, m, 1);
        }
    }
    set_gpr(ctx, reg::v0, 0);
}
