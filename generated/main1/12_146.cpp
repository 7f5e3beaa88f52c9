// Object behaviour routines between 0x802E6628 and 0x802E8F68.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Per-kind words of the object record.
constexpr uint32_t word_f4 = 0xF4, word_f8 = 0xF8, word_fc = 0xFC;

// Game data.
constexpr uint32_t child_scales = 0x803384BC; // three scale triples of f32
// Each pair holds f32 values for set_motion: the first goes to the motion parameter, the second to
// buoyancy.
constexpr uint32_t walker_a_value = 0x803384E0, walker_a_k = 0x803384E4;
constexpr uint32_t walker_b_value = 0x803384EC, walker_b_k = 0x803384F0;
constexpr uint32_t resting_scale = 0x80338500;
constexpr uint32_t fan_script = 0x13003134, fan_model = 193;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }

float random_fraction(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

void home_at_position(uint8_t* rdram, uint32_t o) {
    object::home_x::store(rdram, o, object::pos_x::load(rdram, o));
    object::home_y::store(rdram, o, object::pos_y::load(rdram, o));
    object::home_z::store(rdram, o, object::pos_z::load(rdram, o));
}

// Value and k are addresses in game memory, loaded here, not the numbers themselves. The flags
// replace the whole sub-flag word, so bits set earlier are lost.
void set_motion(uint8_t* rdram, uint32_t value, uint32_t k, uint32_t flags) {
    const uint32_t o = current(rdram);
    object::gravity::store(rdram, o, 2.5f);
    object::motion_parameter::store(rdram, o, lwc1(rdram, value));
    object::buoyancy::store(rdram, o, lwc1(rdram, k));
    object::interaction_sub_flags::store(rdram, o, flags);
}

} // namespace

// Rises for 15 frames, then runs the state routines; an event releases it in any state.
GVDA_FUNC(func_802E6628) {
    // The state is read once, so a state stored inside a case selects its routine from the next
    // call on.
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        // The upward speed is set on timer 0 alone; later steps leave it to func_802E4E90 and
        // whatever else changes it.
        if (object::state_timer::load(rdram, current(rdram)) == 0) {
            GVDA_CALL(func_802A05B4);
            object::vel_y::store(rdram, current(rdram), 50.0f);
        }
        GVDA_CALL(func_802E4E90);
        if (object::state_timer::load(rdram, current(rdram)) == 15) {
            GVDA_CALL(func_802A05D4);
            object::state::store(rdram, current(rdram), 1);
        }
        break;
    case 1:
        GVDA_CALL(func_802E631C);
        break;
    case 2:
        GVDA_CALL(func_802E63EC);
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, 3000);
        GVDA_CALL(func_802E5360);
        break;
    case 3: {
        // The callee gets the address of a halfword inside this frame to write or read through, so
        // the frame has to stay open across the call. Its content is not used afterwards.
        StackFrame frame(ctx, 0x20);
        set_gpr(ctx, reg::a0, frame.slot(0x1E));
        GVDA_CALL(func_802E5DE8);
        if (object::state_timer::load(rdram, current(rdram)) >= 61) {
            object::state::store(rdram, current(rdram), 4);
        }
        break;
    }
    case 4:
        GVDA_CALL(func_802E5E6C);
        break;
    default:
        break;
    }
    // The flags are loaded again after the switch, so this also sees what the state routines left
    // there. Without bit 0x8000 the word is kept; with it the whole word is cleared, other bits
    // included.
    if ((object::interaction::load(rdram, current(rdram)) & 0x8000) != 0) {
        GVDA_CALL(func_802E5EA4);
        object::interaction::store(rdram, current(rdram), 0);
    }
}

// Four children with fixed angles and scales; the last three get a random counter.
GVDA_FUNC(func_802E67DC) {
    struct Child {
        int32_t d4, d0, d8;
    };
    // The columns run y, x, z: the first number of a row is rotation_y, the second rotation_x and
    // the third rotation_z.
    static constexpr Child children[4] = {{14523, 5500, 9600}, {41800, 6102, 0}, {40500, 8700, 4100}, {57236, 9500, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, fan_model);
        set_gpr(ctx, reg::a2, fan_script);
        GVDA_CALL(func_8029EDCC);
        const uint32_t n = gpr(ctx, reg::v0);
        object::rotation_y::store(rdram, n, children[i].d4);
        object::rotation_x::store(rdram, n, children[i].d0);
        object::rotation_z::store(rdram, n, children[i].d8);
        // The first child takes unit scale and skips the table and the random draw, so its
        // animation frame stays as the spawn left it.
        if (i == 0) {
            object::scale_x::store(rdram, n, 1.0f);
            object::scale_y::store(rdram, n, 1.0f);
            object::scale_z::store(rdram, n, 1.0f);
            continue;
        }
        // Child 0 has no triple, hence i - 1: child 1 reads offset 0, child 2 offset 12 and child
        // 3 offset 24.
        const uint32_t triple = child_scales + 12 * (i - 1);
        object::scale_x::store(rdram, n, lwc1(rdram, triple));
        object::scale_y::store(rdram, n, lwc1(rdram, triple + 4));
        object::scale_z::store(rdram, n, lwc1(rdram, triple + 8));
        const float r = random_fraction(rdram, ctx);
        // The product is cut toward zero, so a draw of 0.5 starts the child on count 40.
        object::animation_frame::store(rdram, n, static_cast<int16_t>(trunc_w(r * 80.0f)));
    }
}

// A walking step toward the reference object with a footstep on counts 5 and 16.
GVDA_FUNC(func_802E6DC8) {
    uint32_t o = current(rdram);
    // The new count is held in n, so the footstep test below uses this step's value whatever the
    // calls in between do to the object.
    const int16_t n = static_cast<int16_t>(object::animation_frame::load(rdram, o) + 1);
    object::animation_frame::store(rdram, o, n);
    object::forward_speed::store(rdram, o, 20.0f);
    GVDA_CALL(func_802E4E90);
    // The low half of the result is sign-extended and kept now, because the calls that follow may
    // overwrite v0 before func_802E5A80 needs it.
    const uint32_t m = static_cast<uint32_t>(static_cast<int16_t>(gpr(ctx, reg::v0)));
    if (n == 5 || n == 16) {
        set_gpr(ctx, reg::a0, 0x50270081);
        GVDA_CALL(func_802CA1E0);
    }
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, reference(rdram));
    set_gpr(ctx, reg::a2, 16);
    set_gpr(ctx, reg::a3, 2048);
    GVDA_CALL(func_8029E714);
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, lw(rdram, global::last_floor_80361450));
    GVDA_CALL(func_802E5A80);
}

GVDA_FUNC(func_802E6A2C) { set_motion(rdram, walker_a_value, walker_a_k, 256); }

GVDA_FUNC(func_802E76AC) { set_motion(rdram, walker_b_value, walker_b_k, 0x4000); }

// Keeps the first and last angles in +0xF4 and +0xF8 and clears them.
GVDA_FUNC(func_802E7F70) {
    // Both angles must be saved before they are zeroed. They are stored as integer words, and
    // rotation_y is left alone.
    const uint32_t o = current(rdram);
    sw(rdram, o + word_f4, static_cast<uint32_t>(object::rotation_x::load(rdram, o)));
    sw(rdram, o + word_f8, static_cast<uint32_t>(object::rotation_z::load(rdram, o)));
    object::rotation_x::store(rdram, o, 0);
    object::rotation_z::store(rdram, o, 0);
}

// Home at the position, no fall, the resting scale and the hidden bit.
GVDA_FUNC(func_802E8388) {
    uint32_t o = current(rdram);
    home_at_position(rdram, o);
    object::gravity::store(rdram, o, 0.0f);
    object::motion_parameter::store(rdram, o, 1.0f);
    object::buoyancy::store(rdram, o, 1.0f);
    // The word is copied bit for bit, with no conversion between integer and float.
    sw(rdram, o + word_fc, lw(rdram, o + 0x168));
    set_f32(ctx, 12, lwc1(rdram, resting_scale));
    GVDA_CALL(func_8029F430);
    o = current(rdram);
    // The bit is added with OR so that the other node flags survive.
    object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) | 0x10));
}

// Animation 1 with random phases, home at the position.
GVDA_FUNC(func_802E8F68) {
    set_gpr(ctx, reg::a0, 1);
    GVDA_CALL(func_8029F464);
    float r = random_fraction(rdram, ctx);
    // Stored as an integer word: a draw of 0.25 gives 25. The next draw is separate and sets the
    // frame, where 0.5 gives 3 from 3.5. Swapping the two draws would change which value each
    // field gets from the same random sequence.
    sw(rdram, current(rdram) + word_f4, static_cast<uint32_t>(trunc_w(r * 100.0f)));
    r = random_fraction(rdram, ctx);
    object::animation_frame::store(rdram, current(rdram), static_cast<int16_t>(trunc_w(r * 7.0f)));
    home_at_position(rdram, current(rdram));
}
