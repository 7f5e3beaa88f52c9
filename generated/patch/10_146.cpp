// Rumble in state handlers, seventh group: the run-up with its short pulses, the landing
// roll, the fall into the sea and the orbit round an object.
#include "10_140.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

constexpr uint32_t level = global::data_8032dd34;    // s16, 160 at the start
constexpr uint32_t latch = global::data_8033b342;    // half cleared on the fall's end
constexpr uint32_t fall_states = 0x80810898;         // u32 x6 by k
constexpr uint32_t fall_animations = 0x808108B0;     // u32 x6 by k

uint16_t timer(uint8_t* rdram, uint32_t r) { return player::action_timer::load(rdram, r); }
// Cuts the value to 16 bits, so counting on from 0xFFFF gives 0.
void set_timer(uint8_t* rdram, uint32_t r, uint32_t t) { player::action_timer::store(rdram, r, static_cast<uint16_t>(t)); }

} // namespace

// The run-up: speeds up with a short pulse in its first frames and again after a repeat.
GVDA_FUNC(func_80271AA0) {
    const uint32_t r = gpr(ctx, reg::a0);
    // While the argument is 0 the level is set back to 160 on each call, before the sound and
    // func_80271704 read it. Other arguments keep the value already stored.
    if (player::action_argument::load(rdram, r) == 0) {
        sh(rdram, level, 160);
    }
    if ((player::state_flags::load(rdram, r) & 0x4) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x42F4, 1));
        return;
    }
    if ((player::input::load(rdram, r) & 0x2000) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x300024E1, 0));
        return;
    }
    set_timer(rdram, r, timer(rdram, r) + 1);
    // With the timer starting at 0 this ends the run-up on the 14th call, so the code below sees
    // values up to 13.
    if (timer(rdram, r) == 14) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x300024D2, 0));
        return;
    }
    if (call_fn(rdram, ctx, fn::func_8027197C, r) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    const uint16_t t = timer(rdram, r);
    // The speed grows in two stretches: 0.5 a frame at 1 to 5, nothing at 6 to 8, then 1.5 a frame
    // from 9. The short pulses belong to the first stretch.
    if (t < 6) {
        player::forward_speed::store(rdram, r, player::forward_speed::load(rdram, r) + 0.5f);
        if (t == 1) {
            sound(rdram, ctx, r, lh(rdram, level) == 160 ? 0x04338081 : 0x0447A081);
            call_fn(rdram, ctx, fn::func_802715EC, r);
        }
        // A press at 2 to 5 is only remembered in action_state and takes effect at 9. At 1 it is
        // ignored, so the press that began the run-up does not count as a repeat.
        if (t >= 2 && (state::input_word::load(rdram, r) & 0x2) != 0) {
            player::action_state::store(rdram, r, 1);
        }
        pulse_short(rdram, ctx);
    } else if (t >= 9) {
        player::forward_speed::store(rdram, r, player::forward_speed::load(rdram, r) + 1.5f);
        if (t == 9 && player::action_state::load(rdram, r) == 1) {
            call_fn(rdram, ctx, fn::func_80250C7C, r, 0);
            sw(rdram, r + 0x18, 1);
            sh(rdram, level, 160);
            sound(rdram, ctx, r, 0x04338081);
            call_fn(rdram, ctx, fn::func_802715EC, r);
            pulse_short(rdram, ctx);
        }
    }
    animate(rdram, ctx, r, 0xAA);
    call_fn(rdram, ctx, fn::func_80271704, r, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, level))));
    set_gpr(ctx, reg::v0, 0);
}

// The landing roll: a rumble at frame 5.
GVDA_FUNC(func_80272778) {
    const uint32_t r = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80270E40, r);
    call_fn(rdram, ctx, fn::func_80270FD8, r);
    call_fn(rdram, ctx, fn::func_80270C94, r, f32_to_bits(16.0f));
    call_fn(rdram, ctx, fn::func_80270918, r);
    call_fn(rdram, ctx, fn::func_80270A74, r);
    animate(rdram, ctx, r, 0xB1);
    call_fn(rdram, ctx, fn::func_80251120, r, 0x04338081, 0x10000);
    const uint32_t body = player::body_state::load(rdram, r);
    sh(rdram, body + 0x12, static_cast<uint16_t>(approach(rdram, ctx, lh(rdram, body + 0x12), 0, 0x200, 0x200)));
    // t is the value before counting, so from 0 the release and rumble come on the sixth call.
    // throw_step compares the value after counting instead.
    const uint16_t t = timer(rdram, r);
    set_timer(rdram, r, t + 1);
    if (t == 5) {
        call_fn(rdram, ctx, fn::func_8024C780, r);
        rumble(rdram, ctx, 3, 50);
    }
    if (call_fn(rdram, ctx, fn::func_80250940, r) != 0) {
        change_state(rdram, ctx, r, 0x380022C0, 0);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Falling into the water: the fall's sounds in the first frame, with a rumble after a
// jump; the state and animation from the patch tables.
GVDA_FUNC(func_80272E3C) {
    const uint32_t r = gpr(ctx, reg::a0);
    const float limit = call_fn(rdram, ctx, fn::func_802701CC, r) != 0 ? 0.0f : -5.0f;
    // k picks the same row in both tables: 0, 2 or 4 by the kind of fall, plus 1 when something is
    // held. The state flag wins over the other two tests, so the highest index is 4 + 1 = 5, the
    // last of six entries.
    uint32_t k = player::held_object::load(rdram, r) != 0 ? 1 : 0;
    const uint32_t previous = player::previous_action::load(rdram, r);
    if ((player::state_flags::load(rdram, r) & 0x4) != 0) {
        k += 4;
    } else if ((previous & 0x80000) != 0 || (state::input_word::load(rdram, r) & 0x80) != 0) {
        k += 2;
    }
    set_timer(rdram, r, timer(rdram, r) + 1);
    call_fn(rdram, ctx, fn::func_80270B4C, r);
    // The result is kept until the first-frame block is done, so a fall that ends on its first
    // call still makes its sounds and rumble.
    const uint32_t landed = call_fn(rdram, ctx, fn::func_80270918, r);
    if (player::action_state::load(rdram, r) == 0) {
        sound(rdram, ctx, r, 0x0430C081);
        if (player::reference_height::load(rdram, r) - player::pos_y::load(rdram, r) > 1150.0f) {
            sound(rdram, ctx, r, 0x2411F081);
        }
        player::action_state::store(rdram, r, 1);
        set_bits(rdram, player::frame_flags::at(r), 0x40);
        if ((previous & 0x800) != 0) {
            rumble(rdram, ctx, 5, 80);
        }
    }
    // The fall ends on result 1, when the downward speed is no longer beyond the limit, or on the
    // 21st call. With a limit of -5, a velocity of -10 goes on and -4 ends it.
    if (landed == 1 || !(player::vel_y::load(rdram, r) < limit) || timer(rdram, r) > 20) {
        change_state(rdram, ctx, r, lw(rdram, fall_states + 4 * k), 0);
        sh(rdram, latch, 0);
    }
    animate(rdram, ctx, r, lw(rdram, fall_animations + 4 * k));
    set_bits(rdram, player::frame_flags::at(r), 0x200);
    set_gpr(ctx, reg::v0, 0);
}

// Orbiting the object while sinking toward it; a pulse every frame.
GVDA_FUNC(func_80273160) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = player::used_object::load(rdram, r);
    const uint32_t m = model_of(rdram, r);
    const float dz = player::pos_z::load(rdram, r) - object::pos_z::load(rdram, o);
    const float dx = player::pos_x::load(rdram, r) - object::pos_x::load(rdram, o);
    const float d = std::sqrt(dx * dx + dz * dz);
    // This is the player's height above the object. It sinks by the vel_y the previous frame
    // stored below and is held at 0 once it would go under.
    const float h = player::vel_y::load(rdram, r) + object_field::scratch_110_f32::load(rdram, m);
    object_field::scratch_110_f32::store(rdram, m, h);
    if (!(h >= 0.0f)) {
        object_field::scratch_110_f32::store(rdram, m, 0.0f);
        // Counts only frames at the bottom and near the middle. From 0, the 17th such frame finds
        // 16 and makes the call, and later frames do not repeat it.
        if (!(d >= 16.1f)) {
            const uint16_t old = timer(rdram, r);
            set_timer(rdram, r, old + 1);
            if (old == 16) {
                call_fn(rdram, ctx, fn::func_8024A9CC, r, 0x12);
            }
        }
    }
    float radius;
    uint32_t a;
    // Nearer means a faster turn and a smaller ring. At 128 the radius becomes 128 + 4 - 12 = 120
    // and a is 0x1200 >> 4 = 0x120. At 256 the middle formulas would give 252 and 0x80, the same
    // as the outer band, so there is no jump there.
    if (d <= 28.0f) {
        radius = 16.0f;
        a = 0x180;
    } else if (d > 28.0f && d < 256.0f) {
        radius = d + d * 0.03125f - 12.0f;
        a = (static_cast<uint32_t>(trunc_w(d * -20.0f + 7168.0f)) & 0xFFF0) >> 4;
    } else {
        radius = d - 4.0f;
        a = 0x80;
    }
    // The sinking quickens toward the middle: -20 at radius 16, about -2.4 at 252. The radius is
    // at least 16 in each band, so the divisor stays at 32 or more.
    player::vel_y::store(rdram, r, -640.0f / (radius + 16.0f));
    const float s = lwc1(rdram, records::sine_table + 4 * a);
    const float c = lwc1(rdram, records::cosine_table + 4 * a);
    float u, w;
    // Under 1 the offset is too short to give a direction and could divide by zero, so the facing
    // yaw supplies it. Otherwise dz and dx are stretched to the new radius.
    if (!(d >= 1.0f)) {
        const uint32_t j = angle_offset(player::facing_yaw::load(rdram, r));
        u = radius * cosine_at(rdram, j);
        w = radius * sine_at(rdram, j);
    } else {
        u = dz * radius / d;
        w = dx * radius / d;
    }
    // Turns the offset by table angle a around the object, then adds the object's own position, so
    // the orbit follows an object that moves.
    player::pos_x::store(rdram, r, u * s + w * c + object::pos_x::load(rdram, o));
    player::pos_z::store(rdram, r, u * c - w * s + object::pos_z::load(rdram, o));
    player::pos_y::store(rdram, r, object::pos_y::load(rdram, o) + object_field::scratch_110_f32::load(rdram, m));
    // u and w are still the offset before the turn. The half turn makes the player face back along
    // it, toward the object.
    player::facing_yaw::store(rdram, r, static_cast<int16_t>(angle_of(rdram, ctx, u, w) ^ 0x8000));
    animate(rdram, ctx, r, 0x56);
    copy_vector(rdram, ctx, m + 0x20, player::pos_x::at(r));
    store_angles(rdram, ctx, m + 0x1A, 0, player::facing_yaw::load(rdram, r), 0);
    pulse(rdram, ctx);
    set_gpr(ctx, reg::v0, 0);
}
