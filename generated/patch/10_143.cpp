// Rumble in state handlers, fourth group: the hit handlers, the pull toward an object,
// the two flashing states, the squish and the landing animation with its stomp.
#include "10_140.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

// Handlers for states in which the player is struck, drawn in, flashing, squashed or stomping,
// each run on the player record from a0. The record's phase and timer carry progress from one call
// to the next, and most rumbles are tied to a single event there: a taken hit, a timer of 0, a
// phase change or one animation frame. The three hit handlers share hit_taken and count_hit.
// Scale, node flags and angles go to the model, while damage, healing and level values are left in
// the record.
uint16_t phase(uint8_t* rdram, uint32_t r) { return player::action_state::load(rdram, r); }
void set_phase(uint8_t* rdram, uint32_t r, uint16_t p) { player::action_state::store(rdram, r, p); }
// The timer is read as signed and written as unsigned 16 bits, so the comparisons in the handlers
// work on signed values.
int16_t timer(uint8_t* rdram, uint32_t r) { return player::action_timer_s16::load(rdram, r); }
void set_timer(uint8_t* rdram, uint32_t r, int32_t t) { player::action_timer::store(rdram, r, static_cast<uint16_t>(t)); }

// func_80258B24(R, state, animation, level): whether the hit is taken.
bool hit_taken(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t state, uint32_t animation, float level) {
    // The level is passed as raw float bits because the fourth argument travels in an integer
    // register here.
    return call_fn(rdram, ctx, fn::func_80258B24, r, state, animation, f32_to_bits(level)) != 0;
}

// What a taken hit does to the record's counters.
void count_hit(uint8_t* rdram, uint32_t r) {
    state::pending_healing::store(rdram, r, 31);
    // The counter is a byte, so taking 1 from 0 gives 255.
    state::counter_ad::store(rdram, r, static_cast<uint8_t>(state::counter_ad::load(rdram, r) - 1));
}

void add_squish_damage(uint8_t* rdram, uint32_t r) {
    const uint32_t flags = player::state_flags::load(rdram, r);
    // Bit 0x10 of the state flags lowers the damage from 18 to 12. It is added to what is still
    // pending, and the low 8 bits of the sum are stored.
    state::pending_damage::store(
        rdram, r, static_cast<uint8_t>(state::pending_damage::load(rdram, r) + ((flags & 0x10) != 0 ? 12 : 18)));
}

} // namespace

// Knocked back, hit test from frame 16 on.
GVDA_FUNC(func_80259C30) {
    const uint32_t r = gpr(ctx, reg::a0);
    const int16_t t = timer(rdram, r);
    set_timer(rdram, r, t + 1);
    // t is the value before the increment, so with a start at 0 the test first runs in the 17th
    // call. Before that hit_taken is not called at all, which matters because the call does more
    // than answer. v0 stays 0 even when the hit is taken.
    if (t >= 16 && hit_taken(rdram, ctx, r, 0x00020467, 0x56, -32.0f)) {
        sound(rdram, ctx, r, 0x240BD081);
        rumble(rdram, ctx, 5, 80);
        count_hit(rdram, r);
    }
    player::display_value::store(rdram, r, 0x100);
    set_gpr(ctx, reg::v0, 0);
}

// The same reaction as the handler above, but the test runs from the first call, without a timer,
// and with a level of 0.
GVDA_FUNC(func_80259D74) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (hit_taken(rdram, ctx, r, 0x00020467, 0x56, 0.0f)) {
        sound(rdram, ctx, r, 0x240BD081);
        rumble(rdram, ctx, 5, 80);
        count_hit(rdram, r);
    }
    player::display_value::store(rdram, r, 0x100);
    set_gpr(ctx, reg::v0, 0);
}

// Knocked down, hit test from frame 11 on; the model shows from then.
GVDA_FUNC(func_80259EF8) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t flags = object::node_flags::at(model_of(rdram, r));
    const int16_t t = timer(rdram, r);
    set_timer(rdram, r, t + 1);
    // The early return also skips the write of display_value, so during the first 11 calls only
    // the timer and the node flag change.
    if (t < 11) {
        clear_half_bits(rdram, flags, 0x1);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (hit_taken(rdram, ctx, r, 0x00020460, 2, -24.0f)) {
        rumble(rdram, ctx, 5, 80);
        count_hit(rdram, r);
    }
    set_half_bits(rdram, flags, 0x1);
    player::display_value::store(rdram, r, 0x100);
    set_gpr(ctx, reg::v0, 0);
}

// Pulled up and toward the object, then falling to the ground with a rumble.
GVDA_FUNC(func_8025A0BC) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = player::used_object::load(rdram, r);
    const uint32_t m = model_of(rdram, r);
    const float dz = object::pos_z::load(rdram, o) - player::pos_z::load(rdram, r);
    const float dx = object::pos_x::load(rdram, o) - player::pos_x::load(rdram, r);
    const float d = std::sqrt(dx * dx + dz * dz);
    // Speed follows the horizontal distance: 10 beyond 20 units, half the distance inside that,
    // and 0 for results under 0.5. So d = 30 gives 10, d = 12 gives 6 and d = 0.8 gives 0, which
    // stops small movements back and forth over the object.
    float v = !(d > 20.0f) ? d * 0.5f : 10.0f;
    if (v < 0.5f) {
        v = 0.0f;
    }
    auto approach_object = [&] {
        player::facing_yaw::store(rdram, r, angle_of(rdram, ctx, dz, dx));
        set_speed(rdram, ctx, r, v);
    };
    // Tilts the model along its flight path, taking the angle from forward speed and downward
    // speed; it must therefore run after move has updated them.
    auto x_step = [&] {
        call_fn(rdram, ctx, fn::func_80251120, r, 0x0446A081, 0x10000);
        animate(rdram, ctx, r, 0x88);
        object::node_angle_x::store(rdram, m,
                                    angle_of(rdram, ctx, player::forward_speed::load(rdram, r), -player::vel_y::load(rdram, r)));
    };
    // Shrinks the model by 6 percent of full size a call. A timer of 100 becomes 94 and a scale of
    // 0.94; the last step goes from 16 to 10, and the model then keeps a scale of 0.1.
    auto y_step = [&] {
        player::squash_timer::store(rdram, r, 0xFF);
        if (timer(rdram, r) >= 11) {
            set_timer(rdram, r, timer(rdram, r) - 6);
            const float s = static_cast<float>(timer(rdram, r)) / 100.0f;
            store_vector(rdram, ctx, m + 0x2C, s, s, s);
        }
    };
    switch (phase(rdram, r)) {
    case 0: {
        const float h = player::floor_height::load(rdram, r) - player::pos_y::load(rdram, r) + 512.0f;
        // One word store fills two halfwords, 1 and 0x64: the phase goes to 1 and the timer to
        // 100, the start value for y_step.
        sw(rdram, r + 0x18, 0x00010064);
        // Gives the speed that peaks 512 units above the floor if 2 is lost each frame: the rise
        // is about (v * v + 2 * v) / 4, solved for v. For h = 512 this is sqrt(2049) - 1, about
        // 44.3. With no height left to gain, a small hop of 2 is used.
        player::vel_y::store(rdram, r, !(h > 0.0f) ? 2.0f : std::sqrt(4.0f * h + 1.0f) - 1.0f);
    }
        [[fallthrough]];
    case 1:
        approach_object();
        if (animate(rdram, ctx, r, 0x6F) == 0) {
            sound(rdram, ctx, r, 0x04378081);
        }
        clear_bits(rdram, player::state_flags::at(r), 0x100);
        move(rdram, ctx, r);
        // The top of the jump is reached once the upward speed is no longer positive; falling
        // begins in the next call.
        if (!(player::vel_y::load(rdram, r) > 0.0f)) {
            set_phase(rdram, r, 2);
        }
        break;
    case 2:
    case 3: {
        approach_object();
        clear_bits(rdram, player::state_flags::at(r), 0x100);
        const uint32_t outcome = move(rdram, ctx, r);
        if (outcome == 1) {
            call_fn(rdram, ctx, fn::func_8024A9CC, r, 2);
            rumble(rdram, ctx, 15, 80);
            set_phase(rdram, r, 4);
            x_step();
        } else if (phase(rdram, r) == 2) {
            // Phase 2 lets the jump animation run on until its frame is 0 again, and phase 3 then
            // takes over the falling pose. Landing can end either phase. The shrinking in y_step
            // goes on in both, including the landing frame.
            if (object::animation_frame::load(rdram, m) == 0) {
                set_phase(rdram, r, 3);
            }
        } else {
            x_step();
        }
        y_step();
        break;
    }
    case 4:
        call_fn(rdram, ctx, fn::func_802559B0, r);
        set_half_bits(rdram, object::node_flags::at(m), 0x10);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::v0, 0);
}

// Flashing after a hit (two variants): one rumble in the first frame.
GVDA_FUNC(func_8025A610) {
    const uint32_t r = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80251120, r, 0x0457C081, 0x10000);
    animate(rdram, ctx, r, player::previous_action::load(rdram, r) == 0x0C008220 ? 0x98 : 0xC2);
    // The timer is raised further down, so this start block runs in the first call alone.
    if (timer(rdram, r) == 0) {
        rumble(rdram, ctx, 30, 70);
        decay(rdram, ctx, 2);
    }
    set_bits(rdram, player::state_flags::at(r), 0x80);
    const int16_t t = timer(rdram, r);
    set_timer(rdram, r, t + 1);
    if (t < 32) {
        // Counts down from 248 to 0 in steps of 8: for t = 0, ~t is -1, shifted to -8 and cut to
        // the byte 248; for t = 31 the byte is 0. Afterwards the level is left as it is.
        state::level_b5::store(rdram, r, static_cast<uint8_t>(~t << 3));
        if (t == 20) {
            call_fn(rdram, ctx, fn::func_8024A9CC, r, 5);
        }
    }
    call_fn(rdram, ctx, fn::func_802559B0, r);
    set_gpr(ctx, reg::v0, 0);
}

GVDA_FUNC(func_8025A6FC) {
    const uint32_t r = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80251120, r, 0x0457C081, 0x10000);
    animate(rdram, ctx, r, 0xC2);
    if (timer(rdram, r) == 0) {
        rumble(rdram, ctx, 30, 70);
        decay(rdram, ctx, 2);
    }
    const int16_t t = timer(rdram, r);
    if (t < 32) {
        // The reverse of the handler above: the level climbs from 0 at t = 0 to 248 at t = 31.
        state::level_b5::store(rdram, r, static_cast<uint8_t>(t << 3));
        set_bits(rdram, player::state_flags::at(r), 0x80);
        set_timer(rdram, r, t + 1);
    } else {
        // The timer is written before the state change below, so this handler does not overwrite a
        // value that change_state may set.
        set_timer(rdram, r, t + 1);
        clear_bits(rdram, player::state_flags::at(r), 0x80);
        if (t == 32) {
            // More than 100 units below height_76 the player goes on in state 0x380022C0, with
            // mode 8 set first unless it is already active. Otherwise he goes to 0x0C400201.
            if (!(player::pos_y::load(rdram, r) >= static_cast<float>(state::height_76::load(rdram, r) - 100))) {
                const uint32_t q = mode_pair(rdram, r);
                if (lbu(rdram, q) != 8) {
                    set_mode(rdram, ctx, q, 8);
                }
                change_state(rdram, ctx, r, 0x380022C0, 0);
            } else {
                change_state(rdram, ctx, r, 0x0C400201, 0);
            }
        }
    }
    call_fn(rdram, ctx, fn::func_802559B0, r);
    set_gpr(ctx, reg::v0, 0);
}

// Squished under a ceiling: flattened with damage and a rumble, then springing back.
GVDA_FUNC(func_8025A9AC) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t m = model_of(rdram, r);
    float h = player::ceiling_height::load(rdram, r) - player::floor_height::load(rdram, r);
    if (h < 0.0f) {
        h = 0.0f;
    }
    switch (phase(rdram, r)) {
    case 0:
        if (h > 160.0f) {
            player::squash_timer::store(rdram, r, 0);
            set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x0C400201, 0));
            return;
        }
        player::squash_timer::store(rdram, r, 0xFF);
        // Under 10.1 units the player is flat and phase 1 begins. Flag 0x4 or a nonzero field_26
        // prevents the damage and its sound, but not the flattening or the rumble.
        if (h < 10.1f) {
            if ((player::state_flags::load(rdram, r) & 0x4) == 0 && state::field_26::load(rdram, r) == 0) {
                add_squish_damage(rdram, r);
                call_fn(rdram, ctx, fn::func_80251120, r, 0x240AFF81, 0x20000);
            }
            store_vector(rdram, ctx, m + 0x2C, 1.8f, 0.05f, 1.8f);
            rumble(rdram, ctx, 10, 80);
            set_phase(rdram, r, 1);
        } else {
            // Height lost is given back as width: a gap of 80 gives s = 0.5 and a scale of 1.5,
            // 0.5, 1.5, while a gap of 160 gives the normal size.
            const float s = h / 160.0f;
            store_vector(rdram, ctx, m + 0x2C, 2.0f - s, s, 2.0f - s);
        }
        break;
    case 1:
        // The gap must open to 30, well above the 10.1 that flattened him, so a ceiling trembling
        // near the limit does not restart the cycle.
        if (h >= 30.0f) {
            set_phase(rdram, r, 2);
        }
        break;
    case 2:
        set_timer(rdram, r, timer(rdram, r) + 1);
        // After 15 counted frames, a display_value below 0x100 leads to state 0x1300. Otherwise
        // the player stays until the pending damage has been used up, and then leaves with the
        // squash timer at 30.
        if (timer(rdram, r) >= 15) {
            if (player::display_value::load(rdram, r) < 0x100) {
                call_fn(rdram, ctx, fn::func_8024A9CC, r, 0x12);
                change_state(rdram, ctx, r, 0x1300, 0);
            } else if (state::pending_damage::load(rdram, r) == 0) {
                player::squash_timer::store(rdram, r, 30);
                change_state(rdram, ctx, r, 0x0C400201, 0);
            }
        }
        break;
    default:
        break;
    }
    bool sloped = false;
    int16_t a = 0;
    const uint32_t floor = player::floor::load(rdram, r);
    // A floor normal with y below 0.5 means a slope steeper than 60 degrees. A ceiling's normal
    // points down, so the matching test there is above -0.5. If both are steep, the ceiling's
    // direction replaces the floor's.
    if (floor != 0 && surface::normal_y::load(rdram, floor) < 0.5f) {
        a = angle_of(rdram, ctx, surface::normal_z::load(rdram, floor), surface::normal_x::load(rdram, floor));
        sloped = true;
    }
    const uint32_t ceiling = player::ceiling::load(rdram, r);
    if (ceiling != 0 && surface::normal_y::load(rdram, ceiling) > -0.5f) {
        a = angle_of(rdram, ctx, surface::normal_z::load(rdram, ceiling), surface::normal_x::load(rdram, ceiling));
        sloped = true;
    }
    if (sloped) {
        // Turns the angle into a byte offset in a table of 4-byte entries, 4096 to a full turn.
        // The 16-bit cast comes first so that negative angles work: -0x4000 becomes 0xC000 and
        // then 0x3000.
        const uint32_t i = (static_cast<uint32_t>(static_cast<uint16_t>(a)) & 0xFFF0) >> 2;
        player::vel_x::store(rdram, r, sine_at(rdram, i) * 10.0f);
        player::vel_z::store(rdram, r, cosine_at(rdram, i) * 10.0f);
        player::vel_y::store(rdram, r, 0.0f);
        // A result of 0 from the sideways push at speed 10 ends the squish, with the squash timer
        // cleared and the rest of the handler skipped.
        if (call_fn(rdram, ctx, fn::func_80255D88, r) == 0) {
            player::squash_timer::store(rdram, r, 0);
            change_state(rdram, ctx, r, 0x0C400201, 0);
            set_gpr(ctx, reg::v0, 0);
            return;
        }
    }
    const uint32_t c = player::action_argument::load(rdram, r);
    player::action_argument::store(rdram, r, c + 1);
    // The state argument serves as a call counter here, in whatever phase the player is. Once it
    // has reached 301 the state is forced to end, with display_value put just under 0x100, so a
    // player stuck under a ceiling does not stay there forever.
    if (static_cast<int32_t>(c) >= 301) {
        state::pending_damage::store(rdram, r, 0);
        player::display_value::store(rdram, r, 0xFF);
        call_fn(rdram, ctx, fn::func_8024A9CC, r, 0x12);
        change_state(rdram, ctx, r, 0x1300, 0);
    }
    call_fn(rdram, ctx, fn::func_802559B0, r);
    animate(rdram, ctx, r, 0x0E);
    set_gpr(ctx, reg::v0, 0);
}

// A landing animation N with its sounds at frames A, B and D; the stomp at frame A
// rumbles; the state Z at its end (a0 R, a1 N, a2 A, a3 B, sp+0x10 D, sp+0x14 Z).
GVDA_FUNC(func_8025AEA8) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t n = gpr(ctx, reg::a1);
    const int32_t a = gpr_s(ctx, reg::a2);
    const int32_t b = gpr_s(ctx, reg::a3);
    const int32_t d = static_cast<int32_t>(stack_arg(rdram, ctx, 0));
    const uint32_t z = stack_arg(rdram, ctx, 1);
    int32_t f = animate(rdram, ctx, r, n);
    if ((state::input_word::load(rdram, r) & 0x2) != 0) {
        set_timer(rdram, r, timer(rdram, r) + 1);
        // Holding the input shortens the wait: from the fifth counted frame the animation jumps to
        // the one before the stomp. With a = 20 and f = 7 it goes to 19, so frame 20 with its
        // rumble is still to come. f is updated too, so the tests below see the new frame.
        if (timer(rdram, r) >= 5 && f < a - 1) {
            call_fn(rdram, ctx, fn::func_80250C7C, r, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(a - 1))));
            f = a - 1;
        }
    }
    call_fn(rdram, ctx, fn::func_802559B0, r);
    // At most one of these sounds plays in a call. If b or d equals a, the stomp takes precedence.
    if (f == -1) {
        call_fn(rdram, ctx, fn::func_80251310, r, 0x04488081, 1);
    } else if (f == a) {
        rumble(rdram, ctx, 5, 80);
        call_fn(rdram, ctx, fn::func_80251310, r, 0x04438081, 1);
    } else if (f == b || f == d) {
        call_fn(rdram, ctx, fn::func_802514AC, r, 0x04088081);
    }
    uint32_t result = 0;
    if (call_fn(rdram, ctx, fn::func_80250940, r) != 0) {
        result = change_state(rdram, ctx, r, z, 0);
    }
    set_gpr(ctx, reg::v0, result);
}
