// Wall and obstacle turns, defeat handling and interaction response dispatch.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_101.h"

#include <optional>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

// f32 values of the game image.
constexpr uint32_t squash_target_factor = 0x803389DC;
constexpr uint32_t squash_step_factor = 0x803389E0;
constexpr uint32_t far_from_home_distance = global::data_803389e4;
constexpr uint32_t other_far_from_home_distance = 0x803389E8;

constexpr uint32_t default_defeat_sound = 0x502C8081;
constexpr uint32_t knocked_sound = 0x50308081;
constexpr uint32_t near_landing_sound = 0x50324081;
constexpr uint32_t far_landing_sound = 0x5029A081;
constexpr uint32_t remains_model = 118;
constexpr uint32_t remains_behaviour = 0x13000830;
constexpr int32_t slope_limit = -78;

constexpr int32_t state_knocked_back = 100;
constexpr int32_t state_knocked_up = 101;
constexpr int32_t state_squashed = 102;

void physics_step(uint8_t* rdram, velkor_context* ctx) { CALL_ARGS(func_802A2348, static_cast<uint32_t>(slope_limit)); }

void spawn_fragments(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t o = cur(rdram);
    CALL_ARGS(func_802A1B8C, o, static_cast<uint32_t>(object::interaction_value_2::load(rdram, o)),
              f32_to_bits(20.0f));
}

float square_root(uint8_t* rdram, velkor_context* ctx, float value) {
    set_f32(ctx, 12, value);
    GVDA_CALL(func_80323A50);
    return get_f32(ctx, 0);
}

// Steps 1-4 of the interaction responses (a0 = description, a1 = state): v0 when they decide the
// result, else the interaction kind that the caller's step 5 handles.
std::optional<uint32_t> interaction_kind(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t description = gpr(ctx, reg::a0);
    const int32_t state = gpr_s(ctx, reg::a1);
    CALL_ARGS(func_802A34A4, cur(rdram), description);
    auto decided = [&](uint32_t v0) -> std::optional<uint32_t> {
        set_gpr(ctx, reg::v0, v0);
        return std::nullopt;
    };
    if (CALL_V0(func_802FB3DC) != 0) {
        return decided(1);
    }
    const uint32_t o = cur(rdram);
    const uint32_t bits = object::interaction::load(rdram, o);
    if ((bits & 0x8000) == 0) {
        object::interaction::store(rdram, o, 0);
        return decided(0);
    }
    if ((bits & 0x2000) != 0) {
        if (state != object::state::load(rdram, o)) {
            object::state::store(rdram, o, state);
            object::state_timer::store(rdram, o, 0);
        }
        object::interaction::store(rdram, o, 0);
        return decided(0);
    }
    return bits & 0xFF;
}

} // namespace

// Pushes the current object and the one touching it apart to their summed radii; with a0 != 0 and
// the other object ahead, writes the heading reflected about the contact line there. v0 = 1 then.
GVDA_FUNC(func_802FADD4) {
    const uint32_t out = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 64);
    const uint32_t o = cur(rdram);
    if (object::contact_count::load(rdram, o) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t b = object::contacts::load(rdram, o);
    if (b == other(rdram)) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const float dx = object::pos_x::load(rdram, b) - object::pos_x::load(rdram, o);
    const float dz = object::pos_z::load(rdram, b) - object::pos_z::load(rdram, o);
    set_f32(ctx, 12, dx);
    set_f32(ctx, 14, dz);
    GVDA_CALL(func_8037A9A8);
    const int32_t a = static_cast<int16_t>(gpr(ctx, reg::v0));

    const uint32_t c = cur(rdram);
    const float r1 = object::hit_radius::load(rdram, c);
    const float r2 = object::hit_radius::load(rdram, b);
    const float k = r1 / (r1 + r2);
    const float mx = object::pos_x::load(rdram, c) + dx * k;
    const float mz = object::pos_z::load(rdram, c) + dz * k;
    const float ca = cosine(rdram, static_cast<uint32_t>(a));
    const float sa = sine(rdram, static_cast<uint32_t>(a));
    object::pos_x::store(rdram, c, mx - r1 * ca);
    object::pos_z::store(rdram, c, mz - r1 * sa);
    object::pos_x::store(rdram, b, mx + r2 * ca);
    object::pos_z::store(rdram, b, mz + r2 * sa);

    if (out == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int32_t size = static_cast<int32_t>(
        CALL_ARGS(func_802A11A8, static_cast<uint32_t>(object::heading::load(rdram, cur(rdram))), static_cast<uint32_t>(a)));
    if (size >= 0x4000) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sw(rdram, out, s16_word(2 * a - object::heading::load(rdram, cur(rdram)) + 0x8000));
    set_gpr(ctx, reg::v0, 1);
}

// A new heading at a wall (mirrored), an edge (turned round) or another object (reflected) at a0; v0 = 1 then.
GVDA_FUNC(func_802FB01C) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t status = object::move_status::load(rdram, cur(rdram));
    if ((status & 0x200) != 0) {
        sw(rdram, out, CALL_V0(func_802A3268));
        set_gpr(ctx, reg::v0, 1);
    } else if ((status & 0x400) != 0) {
        sw(rdram, out, s16_word(object::heading::load(rdram, cur(rdram)) + 0x8000));
        set_gpr(ctx, reg::v0, 1);
    } else {
        set_gpr(ctx, reg::v0, CALL_ARGS(func_802FADD4, out) != 0 ? 1 : 0);
    }
}

// Separates from a touching object, then turns the heading toward a0 by a1; v0 = 1 while not yet there.
GVDA_FUNC(func_802FB0CC) {
    const uint32_t target = s16_word(gpr_s(ctx, reg::a0));
    const uint32_t step = s16_word(gpr_s(ctx, reg::a1));
    CALL_ARGS(func_802FADD4, 0);
    set_gpr(ctx, reg::v0, CALL_ARGS(func_8029E5EC, target, step) == 0 ? 1 : 0);
}

// Defeat once no hits remain: sound or effect, remains or fragments, then the object goes.
GVDA_FUNC(func_802FB128) {
    StackFrame frame(ctx, 24);
    if (object::interaction_value_1::load(rdram, cur(rdram)) > 0) {
        return;
    }
    const int32_t sound = object::defeat_sound_s32::load(rdram, cur(rdram));
    if (sound == 0) {
        CALL_ARGS(func_802A37DC, default_defeat_sound);
    } else if (sound > 0) {
        CALL_ARGS(func_802A37DC, static_cast<uint32_t>(sound));
    } else {
        GVDA_CALL(func_802A37AC);
    }
    if (object::interaction_value_2::load(rdram, cur(rdram)) < 0) {
        CALL_ARGS(func_8029EDCC, cur(rdram), remains_model, remains_behaviour);
    } else {
        spawn_fragments(rdram, ctx);
    }
    spawn_fragments(rdram, ctx);
    if (object::interaction_value_1::load(rdram, cur(rdram)) >= 0) {
        CALL_ARGS(func_802A0568, cur(rdram));
    } else {
        GVDA_CALL(func_8029F6BC);
        GVDA_CALL(func_802A05B4);
    }
}

// Defeat now: no hits remain.
GVDA_FUNC(func_802FB254) {
    object::interaction_value_1::store(rdram, cur(rdram), 0);
    GVDA_CALL(func_802FB128);
}

// Knocked away from the reference object: up for kinds 2 and 5, back otherwise.
GVDA_FUNC(func_802FB288) {
    const int32_t k = gpr_s(ctx, reg::a0);
    const uint32_t o = cur(rdram);
    if (k == 2 || k == 5) {
        object::state::store(rdram, o, state_knocked_up);
        object::forward_speed::store(rdram, o, 20.0f);
        object::vel_y::store(rdram, o, 50.0f);
    } else {
        object::state::store(rdram, o, state_knocked_back);
        object::forward_speed::store(rdram, o, 50.0f);
        object::vel_y::store(rdram, o, 30.0f);
    }
    object::flags::store(rdram, o, object::flags::load(rdram, o) & ~0x08u);
    const uint32_t heading = CALL_ARGS(func_8029E694, other(rdram), cur(rdram));
    object::heading::store(rdram, cur(rdram), static_cast<int32_t>(heading));
}

// Squashed: the sound, then state 102.
GVDA_FUNC(func_802FB3A0) {
    CALL_ARGS(func_802CA1E0, knocked_sound);
    object::state::store(rdram, cur(rdram), state_squashed);
}

// Fall and contact check: a deep fall or a deadly floor defeats (v0 = 1); a landing makes a sound.
GVDA_FUNC(func_802FB3DC) {
    StackFrame frame(ctx, 40);
    const uint32_t o = cur(rdram);
    const uint32_t status = object::move_status::load(rdram, o);
    if ((status & 0x40) != 0) {
        if (object::gravity::load(rdram, o) + object::buoyancy::load(rdram, o) <= 0.0f) {
            set_f32(ctx, 12, object::pos_x::load(rdram, o));
            set_f32(ctx, 14, object::pos_z::load(rdram, o));
            GVDA_CALL(func_80381BA0);
            const float drop = get_f32(ctx, 0) - object::pos_y::load(rdram, cur(rdram));
            if (!(drop < 150.0f)) {
                GVDA_CALL(func_802FB128);
                set_gpr(ctx, reg::v0, 1);
                return;
            }
        }
        set_gpr(ctx, reg::v0, 0);
    } else if ((status & 0x800) != 0) {
        GVDA_CALL(func_802FB128);
        set_gpr(ctx, reg::v0, 1);
    } else if ((status & 0x08) != 0) {
        const bool near = object::kind_float_128::load(rdram, o) < 200.0f;
        CALL_ARGS(func_802CA1E0, near ? near_landing_sound : far_landing_sound);
        set_gpr(ctx, reg::v0, 0);
    } else {
        set_gpr(ctx, reg::v0, 0);
    }
}

// Interaction response through the reaction table a2; a0 = description, a1 = state. v0 = the kind handled.
GVDA_FUNC(func_802FB518) {
    const uint32_t table = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 32);
    const auto kind = interaction_kind(rdram, ctx);
    if (!kind) {
        return;
    }
    const uint32_t k = *kind;
    const uint8_t code = lbu(rdram, table + k - 1);
    switch (code) {
    case 1: GVDA_CALL(func_802FB128); break;
    case 2: CALL_ARGS(func_802FB288, k); break;
    case 3: GVDA_CALL(func_802FB3A0); break;
    case 4: CALL_ARGS(func_802FC414, k); break;
    case 5: GVDA_CALL(func_8031126C); break;
    case 6: GVDA_CALL(func_803020E4); break;
    case 7: GVDA_CALL(func_802FF94C); break;
    case 8:
        object::interaction_value_2::store(rdram, cur(rdram), -1);
        GVDA_CALL(func_802FB3A0);
        break;
    default: break; // 0 and 9-255: no reaction
    }
    object::interaction::store(rdram, cur(rdram), 0);
    set_gpr(ctx, reg::v0, k);
}

// Interaction response whose every kind defeats; a0 = description, a1 = state. v0 = the kind handled.
GVDA_FUNC(func_802FB938) {
    StackFrame frame(ctx, 32);
    const auto kind = interaction_kind(rdram, ctx);
    if (!kind) {
        return;
    }
    const uint32_t k = *kind;
    GVDA_CALL(func_802FB128);
    object::interaction::store(rdram, cur(rdram), 0);
    set_gpr(ctx, reg::v0, k);
}

// Home-radius check: outside radius f12 of home the object heads home; the reference object outside it
// is no longer near.
GVDA_FUNC(func_802FBAB4) {
    const float radius = get_f32(ctx, 12);
    StackFrame frame(ctx, 40);
    const uint32_t o = cur(rdram);
    const float dx = object::home_x::load(rdram, o) - object::pos_x::load(rdram, o);
    const float dy = object::home_y::load(rdram, o) - object::pos_y::load(rdram, o);
    const float dz = object::home_z::load(rdram, o) - object::pos_z::load(rdram, o);
    if (square_root(rdram, ctx, dx * dx + dy * dy + dz * dz) > radius) {
        set_f32(ctx, 12, dz);
        set_f32(ctx, 14, dx);
        GVDA_CALL(func_8037A9A8);
        object::reference_angle::store(rdram, cur(rdram), gpr_s(ctx, reg::v0));
        object::reference_distance::store(rdram, cur(rdram), lwc1(rdram, far_from_home_distance));
        return;
    }
    const uint32_t p = other(rdram);
    const float ex = object::home_x::load(rdram, o) - object::pos_x::load(rdram, p);
    const float ey = object::home_y::load(rdram, o) - object::pos_y::load(rdram, p);
    const float ez = object::home_z::load(rdram, o) - object::pos_z::load(rdram, p);
    if (square_root(rdram, ctx, ex * ex + ey * ey + ez * ez) > radius) {
        object::reference_distance::store(rdram, cur(rdram), lwc1(rdram, other_far_from_home_distance));
    }
}

// Knocked state step: movement, animation hold, defeat on landing or after 8 frames of state 101.
GVDA_FUNC(func_802FB6E8) {
    GVDA_CALL(func_802A2320);
    if (object::animation::load(rdram, cur(rdram)) != 0) {
        GVDA_CALL(func_8029FEA4);
    }
    const uint32_t o = cur(rdram);
    if ((object::move_status::load(rdram, o) & 0xA7B) != 0 ||
        (object::state::load(rdram, o) == state_knocked_up && object::state_timer::load(rdram, o) > 8)) {
        GVDA_CALL(func_802FB128);
    }
    physics_step(rdram, ctx);
}

// Squashed state step: the y scale approaches its target, x and z stretch to keep the volume; f12 = base scale.
GVDA_FUNC(func_802FB778) {
    const float r = get_f32(ctx, 12);
    const float target = lwc1(rdram, squash_target_factor) * r;
    GVDA_CALL(func_802A2320);
    if (object::animation::load(rdram, cur(rdram)) != 0) {
        GVDA_CALL(func_8029FEA4);
    }
    const float step = lwc1(rdram, squash_step_factor) * r;
    if (CALL_ARGS(func_802FA544, object::scale_y::at(cur(rdram)), f32_to_bits(target), f32_to_bits(step)) == 1) {
        const uint32_t o = cur(rdram);
        const float stretched = 2.0f * r - object::scale_y::load(rdram, o);
        object::scale_z::store(rdram, o, stretched);
        object::scale_x::store(rdram, o, stretched);
        if (object::state_timer::load(rdram, o) > 15) {
            GVDA_CALL(func_802FB128);
        }
    }
    object::forward_speed::store(rdram, cur(rdram), 0.0f);
    physics_step(rdram, ctx);
}

// Runs the hit states 100-102 with base scale f12; v0 = 1 while the state is below 100.
GVDA_FUNC(func_802FB87C) {
    const float r = get_f32(ctx, 12);
    StackFrame frame(ctx, 40);
    if (object::state::load(rdram, cur(rdram)) < state_knocked_back) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    GVDA_CALL(func_802A05B4);
    const int32_t state = object::state::load(rdram, cur(rdram));
    if (state == state_knocked_back || state == state_knocked_up) {
        set_f32(ctx, 12, r);
        GVDA_CALL(func_802FB6E8);
    } else if (state == state_squashed) {
        set_f32(ctx, 12, r);
        GVDA_CALL(func_802FB778);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Waits 30 frames of the state, then enters state a0 (v0 = 1); until then the physics step (v0 = 0).
GVDA_FUNC(func_802FBA40) {
    const int32_t next = gpr_s(ctx, reg::a0);
    GVDA_CALL(func_802A2320);
    GVDA_CALL(func_8029FEA4);
    if (object::state_timer::load(rdram, cur(rdram)) > 30) {
        object::state::store(rdram, cur(rdram), next);
        set_gpr(ctx, reg::v0, 1);
    } else {
        physics_step(rdram, ctx);
        set_gpr(ctx, reg::v0, 0);
    }
}
