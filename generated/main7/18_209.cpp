// Object that squashes as it lands and bounces three times: states 0 to 3.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

// Deforms an object by trading height against width. State 0 stands alone: it flattens the object
// and then removes it. States 1, 2 and 3 follow one another as throw, bounce and burst. The bounce
// is a spring kept in squash and its velocity, where squash 0 is the natural shape, and the
// landing count feeds into both the spring force and the width.
constexpr uint32_t bounce_descriptor = 0x80332A38;
constexpr uint32_t flatten_particles = 0x80332A5C;
constexpr uint32_t squash_gain = 0x80338B88;  // f32 of the game image
constexpr uint32_t squash_rate = 0x80338B8C;
constexpr uint32_t squash_floor = 0x80338B90;
constexpr uint32_t spring_level = 0x80338B94;
constexpr uint32_t spring_factor = 0x80338B98;
constexpr uint32_t flatten_limit = 0x80338B9C;
constexpr uint32_t flatten_step = 0x80338BA0;
constexpr uint32_t thrown_sound = 0x50288081;
constexpr uint32_t landing_sound = 0x502E8081;
constexpr uint32_t last_landing_sound = 0x5029A081;

// Fields of this behaviour.
constexpr uint32_t squash = 0xF8;     // f32
constexpr uint32_t squash_vel = 0xFC; // f32
constexpr uint32_t landed = 0x100;
constexpr uint32_t landings = 0x104;  // f32


// The scale x and z that go with a y squash.
void set_side_scales(uint8_t* rdram, float v) {
    object::scale_x::store(rdram, cur(rdram), v);
    object::scale_z::store(rdram, cur(rdram), v);
}

void effect_at_o(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t o = cur(rdram);
    set_args(ctx, {1, f32_to_bits(object::pos_x::load(rdram, o)), f32_to_bits(object::pos_y::load(rdram, o)),
                   f32_to_bits(object::pos_z::load(rdram, o))});
    GVDA_CALL(func_8027F9F0);
}

} // namespace

// State 0: flattens, with particles on the first frames; removed after 100 frames.
GVDA_FUNC(func_803066D8) {
    if (object::state_timer::load(rdram, cur(rdram)) > 100) {
        CALL_ARGS(func_802A0568, cur(rdram));
        return;
    }
    // The burst comes once, at timer 1, while the descriptor's particles are requested on each
    // call with the timer below 7.
    if (object::state_timer::load(rdram, cur(rdram)) < 7) {
        if (object::state_timer::load(rdram, cur(rdram)) == 1) {
            CALL_ARGS(func_803062A8, static_cast<uint32_t>(-20), 10, 30);
        }
        CALL_ARGS(func_802A32AC, flatten_particles);
    }
    // The limit is tested before the step is taken, so the final height can end slightly below it.
    if (lwc1(rdram, flatten_limit) < object::scale_y::load(rdram, cur(rdram))) {
        object::scale_y::store(rdram, cur(rdram), object::scale_y::load(rdram, cur(rdram)) - lwc1(rdram, flatten_step));
    }
    // Height and width add up to 2: a height of 0.4 gives a width of 1.6.
    set_side_scales(rdram, 2.0f - object::scale_y::load(rdram, cur(rdram)));
    GVDA_CALL(func_802A31E0);
}

// State 1: thrown down; state 2.
GVDA_FUNC(func_80306304) {
    play(rdram, ctx, thrown_sound);
    object::state::store(rdram, cur(rdram), 2);
    // Clears old contact bits, which state 2 would otherwise read as a landing or a hit on its
    // first call.
    object::move_status::store(rdram, cur(rdram), 0);
    object::vel_y::store(rdram, cur(rdram), -40.0f);
}

// State 2: squashes on each landing, springs back up, ends on the third landing or an interaction.
GVDA_FUNC(func_80306364) {
    CALL_ARGS(func_802A34A4, cur(rdram), bounce_descriptor);
    // Tested before the landing, so a hit ends the bouncing even while the object is on the
    // ground.
    if ((object::interaction::load(rdram, cur(rdram)) & 0x8000) != 0 ||
        (object::move_status::load(rdram, cur(rdram)) & 0x8) != 0) {
        CALL_ARGS(func_802CA144, last_landing_sound);
        effect_at_o(rdram, ctx);
        object::state::store(rdram, cur(rdram), 3);
    } else if ((object::move_status::load(rdram, cur(rdram)) & 0x3) != 0) {
        // The flag makes one contact count as one landing, however many frames it lasts; the
        // airborne branch clears it for the next.
        if (lw(rdram, cur(rdram) + landed) == 0) {
            sw(rdram, cur(rdram) + landed, 1);
            set_float_field(rdram, landings, float_field(rdram, landings) + 1.0f);
            if (float_field(rdram, landings) < 3.0f) {
                play(rdram, ctx, landing_sound);
            } else {
                CALL_ARGS(func_802CA144, last_landing_sound);
            }
            effect_at_o(rdram, ctx);
            object::heading::store(rdram, cur(rdram), object::reference_angle::load(rdram, cur(rdram)));
            object::forward_speed::store(rdram, cur(rdram), 10.0f);
            set_float_field(rdram, squash_vel, -40.0f);
        }
        // On the landing frame the velocity goes from -40 to -25 less the gain times the landing
        // count, so later landings get a different spring force.
        set_float_field(rdram, squash_vel,
                        float_field(rdram, squash_vel) + (15.0f - lwc1(rdram, squash_gain) * float_field(rdram, landings)));
        set_float_field(rdram, squash, float_field(rdram, squash) + lwc1(rdram, squash_rate) * float_field(rdram, squash_vel));
        // The depth of the squash ends the state here, not the count itself. Otherwise the object
        // leaves the ground once the squash has recovered past the spring level.
        if (lwc1(rdram, squash_floor) > float_field(rdram, squash)) {
            object::state::store(rdram, cur(rdram), 3);
        } else if (lwc1(rdram, spring_level) < float_field(rdram, squash)) {
            object::vel_y::store(rdram, cur(rdram), lwc1(rdram, spring_factor) * float_field(rdram, squash_vel));
        }
    } else {
        CALL_ARGS(func_802FA544, cur(rdram) + squash, f32_to_bits(0.0f), f32_to_bits(0.008f));
        sw(rdram, cur(rdram) + landed, 0);
    }
    object::scale_y::store(rdram, cur(rdram), float_field(rdram, squash) + 1.0f);
    float s = float_field(rdram, squash);
    // A squash of -0.3 gives height 0.7 and width 1.3; on the third landing the width becomes 1 +
    // 4 * 0.3 = 2.2.
    if (float_field(rdram, landings) == 3.0f) {
        s = s * 4.0f;
    }
    set_side_scales(rdram, 1.0f - s);
    CALL_ARGS(func_802A2348, 78);
}

// State 3: a burst of particles, the linked object released, the object removed.
GVDA_FUNC(func_8030668C) {
    CALL_ARGS(func_803062A8, 25, 60, 10);
    // Done before the removal, since the link is read from the object about to go.
    sw(rdram, object::parent::load(rdram, cur(rdram)) + 0xF4, 0);
    CALL_ARGS(func_802A0568, cur(rdram));
}
