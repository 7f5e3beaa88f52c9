// Current-object helper routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_101.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t spawn_model = 122;
constexpr uint32_t spawn_behaviour = 0x1300080C;

float box(uint8_t* rdram, uint32_t k) { return lwc1(rdram, global::six_f32 + 4 * k); }

} // namespace

// Queues sound a0 at the current object's position when bit 0 of its flag halfword is set.
GVDA_FUNC(func_802CA190) {
    const uint32_t sound = gpr(ctx, reg::a0);
    if ((object::node_flags::load(rdram, cur(rdram)) & 0x1) != 0) {
        CALL_ARGS(func_8031EB00, sound, cur(rdram) + object::sound_position);
    }
}

// Resets the current object: overlap word, flag bit 0, secondary state, then the floor under it.
GVDA_FUNC(func_802A0474) {
    GVDA_CALL(func_802A05D4);
    GVDA_CALL(func_8029F620);
    object::secondary_state::store(rdram, cur(rdram), 0);
    set_f32(ctx, 12, 0.0f);
    set_f32(ctx, 14, 0.0f);
    GVDA_CALL(func_802A0234);
}

// Sets the two size values from f12 and f14.
GVDA_FUNC(func_802A19F0) {
    sw(rdram, object::hurt_radius::at(cur(rdram)), get_fpr_bits(ctx, 12));
    sw(rdram, object::hurt_height::at(cur(rdram)), get_fpr_bits(ctx, 14));
}

// Moves by the velocity; deactivates the object when the free counter reads 10, then counts on.
GVDA_FUNC(func_802A399C) {
    const uint32_t o = cur(rdram);
    object::pos_x::store(rdram, o, object::pos_x::load(rdram, o) + object::vel_x::load(rdram, o));
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
    object::pos_z::store(rdram, o, object::pos_z::load(rdram, o) + object::vel_z::load(rdram, o));
    if (lw_s(rdram, object::behaviour_word_f4::at(cur(rdram))) == 10) {
        CALL_ARGS(func_802A0568, cur(rdram));
    }
    const uint32_t after = cur(rdram);
    object::behaviour_word_f4::store(rdram, after, object::behaviour_word_f4::load(rdram, after) + 1);
}

// Empty routine (a callback).
GVDA_FUNC(func_802A3A3C) {}

// Empty routine (a callback).
GVDA_FUNC(func_802A4110) {}

// Bobs by a1 (down on odd frames, up on even ones); v0 = 1 on the frame 2 * a0.
GVDA_FUNC(func_802A3D40) {
    const int32_t n = gpr_s(ctx, reg::a0);
    const float step = static_cast<float>(gpr_s(ctx, reg::a1));
    const uint32_t o = cur(rdram);
    const int32_t frame = object::state_timer::load(rdram, o);
    if ((frame & 1) != 0) {
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) - step);
    } else {
        object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + step);
    }
    set_gpr(ctx, reg::v0, object::state_timer::load(rdram, cur(rdram)) == 2 * n ? 1 : 0);
}

// Spawns the child of model 122 with the parameters a0 and a1; v0 = the child.
GVDA_FUNC(func_802A3E80) {
    const uint32_t parameter = gpr(ctx, reg::a0);
    const uint32_t word = gpr(ctx, reg::a1);
    const uint32_t child = CALL_ARGS(func_8029EDCC, cur(rdram), spawn_model, spawn_behaviour);
    object::kind_halfword_2_u32::store(rdram, child, word);
    object::parameter_word::store(rdram, child, object::parameter_word::load(rdram, cur(rdram)));
    object::parameter::store(rdram, child, static_cast<int32_t>(parameter));
    set_gpr(ctx, reg::v0, child);
}

// Node callback: for reason 1 sets the halfwords 300, 300, 0 of the node's record. v0 = 0.
GVDA_FUNC(func_802A45E4) {
    if (gpr_s(ctx, reg::a0) == 1) {
        const uint32_t record = lw(rdram, gpr(ctx, reg::a1) + 0x08);
        sh(rdram, record + 0x18, 300);
        sh(rdram, record + 0x1A, 300);
        sh(rdram, record + 0x1C, 0);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Sets bits of the object pass flags; v0 = the new word.
GVDA_FUNC(func_802A4750) {
    const uint32_t value = lw(rdram, global::object_update_flags) | gpr(ctx, reg::a0);
    sw(rdram, global::object_update_flags, value);
    set_gpr(ctx, reg::v0, value);
}

// Stores the answer halfword, counts the stage on, and releases the hand-over unless bit 0x10 of a0.
GVDA_FUNC(func_802A48FC) {
    const uint32_t flags = gpr(ctx, reg::a0);
    const uint32_t o = cur(rdram);
    sh(rdram, o + 0x90, static_cast<uint16_t>(gpr(ctx, reg::a1)));
    sh(rdram, o + 0x92, static_cast<uint16_t>(lhu(rdram, o + 0x92) + 1));
    if ((flags & 0x10) == 0) {
        CALL_ARGS(func_80257640, 0);
    }
}

// v0 = 1 when the model table entry a0 is the current object's model.
GVDA_FUNC(func_802A4F04) {
    const uint32_t index = gpr(ctx, reg::a0) & 0xFFFF;
    const uint32_t entry = lw(rdram, lw(rdram, global::model_table_pointer) + 4 * index);
    set_gpr(ctx, reg::v0, entry == object::model::load(rdram, cur(rdram)) ? 1 : 0);
}

// Turns angle field a2 of the current object toward the pitch (15, 18) or yaw (16, 19) from a0 to a1.
GVDA_FUNC(func_8029E714) {
    const uint32_t a = gpr(ctx, reg::a0);
    const uint32_t b = gpr(ctx, reg::a1);
    const int32_t n = static_cast<int16_t>(gpr(ctx, reg::a2));
    const uint32_t step = s16_word(gpr_s(ctx, reg::a3));
    if (n == 15 || n == 18) {
        const float dx = object::pos_x::load(rdram, b) - object::pos_x::load(rdram, a);
        const float dz = object::pos_z::load(rdram, b) - object::pos_z::load(rdram, a);
        set_f32(ctx, 12, dx * dx + dz * dz);
        GVDA_CALL(func_80323A50);
        set_f32(ctx, 12, get_f32(ctx, 0));
        set_f32(ctx, 14, object::pos_y::load(rdram, a) - object::pos_y::load(rdram, b));
    } else if (n == 16 || n == 19) {
        set_f32(ctx, 12, object::pos_z::load(rdram, b) - object::pos_z::load(rdram, a));
        set_f32(ctx, 14, object::pos_x::load(rdram, b) - object::pos_x::load(rdram, a));
    } else {
        // No caller passes another field, and no target exists for one: nothing turns.
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    GVDA_CALL(func_8037A9A8);
    const uint32_t target = s16_word(gpr_s(ctx, reg::v0));
    const uint32_t field = object::variable(static_cast<uint32_t>(n));
    const uint32_t current = s16_word(lw_s(rdram, cur(rdram) + field));
    const uint32_t turned = CALL_ARGS(func_8029E530, current, target, step);
    sw(rdram, cur(rdram) + field, turned);
    set_gpr(ctx, reg::v0, target);
}

// Selects animation entry a0 at the rate a1 (float bits, 1.0 = normal).
GVDA_FUNC(func_8029F514) {
    const uint32_t index = gpr(ctx, reg::a0);
    const float rate = bits_to_f32(gpr(ctx, reg::a1));
    const int32_t fixed = trunc_w(rate * 65536.0f);
    const uint32_t o = cur(rdram);
    CALL_ARGS(func_8037C708, o, object::animation_table::load(rdram, o) + 4 * index, static_cast<uint32_t>(fixed));
    object::animation_index::store(rdram, cur(rdram), static_cast<int32_t>(index));
}

// v0 = 1 when the object is outside the square of half-side f12 around its home.
GVDA_FUNC(func_802A16AC) {
    const float r = get_f32(ctx, 12);
    const uint32_t o = cur(rdram);
    const float x = object::pos_x::load(rdram, o);
    const float z = object::pos_z::load(rdram, o);
    const float hx = object::home_x::load(rdram, o);
    const float hz = object::home_z::load(rdram, o);
    const bool outside = x < hx - r || x > hx + r || z < hz - r || z > hz + r;
    set_gpr(ctx, reg::v0, outside ? 1 : 0);
}

// Movement step status: the collision steps and the status bits of +0xEC. a0 = s16 parameter.
GVDA_FUNC(func_802A21D4) {
    const uint32_t parameter = s16_word(gpr_s(ctx, reg::a0));
    auto status_and = [&](uint32_t mask) {
        const uint32_t o = cur(rdram);
        object::move_status::store(rdram, o, object::move_status::load(rdram, o) & mask);
    };
    auto status_or = [&](uint32_t bits) {
        const uint32_t o = cur(rdram);
        object::move_status::store(rdram, o, object::move_status::load(rdram, o) | bits);
    };
    auto mark_airborne = [&] {
        const uint32_t o = cur(rdram);
        if (object::pos_y::load(rdram, o) > object::floor_height::load(rdram, o)) {
            status_or(0x80);
        }
    };
    status_and(~0x4800u);
    if ((object::active::load(rdram, cur(rdram)) & 0xA) != 0) {
        GVDA_CALL(func_802A20F4);
        status_and(~0x278u);
        mark_airborne();
        return;
    }
    status_and(~0x200u);
    if (CALL_V0(func_802A1F3C) != 0) {
        status_or(0x200);
    }
    GVDA_CALL(func_802A20F4);
    mark_airborne();
    if (CALL_ARGS(func_802A1D7C, parameter) != 0) {
        status_or(0x200);
    }
}

// v0 = 1 when the current object lies inside the fixed box (bounds included).
GVDA_FUNC(func_802A24D0) {
    const uint32_t o = cur(rdram);
    const float x = object::pos_x::load(rdram, o);
    const float y = object::pos_y::load(rdram, o);
    const float z = object::pos_z::load(rdram, o);
    const bool inside = x >= box(rdram, 0) && x <= box(rdram, 1) && y >= box(rdram, 2) && y <= box(rdram, 3) &&
                        z >= box(rdram, 4) && z <= box(rdram, 5);
    set_gpr(ctx, reg::v0, inside ? 1 : 0);
}

// Turns the object-space speeds of object a0 into its world velocity through its matrix.
GVDA_FUNC(func_802A3124) {
    const uint32_t o = gpr(ctx, reg::a0);
    const float p = object::speed_3::load(rdram, o);
    const float q = object::speed_2::load(rdram, o);
    const float r = object::forward_speed::load(rdram, o);
    auto m = [&](uint32_t k, uint32_t c) { return lwc1(rdram, o + object::transform + 16 * k + 4 * c); };
    const uint32_t velocity[3] = {object::vel_x::offset, object::vel_y::offset, object::vel_z::offset};
    for (uint32_t c = 0; c < 3; ++c) {
        swc1(rdram, o + velocity[c], (q * m(1, c) + p * m(0, c)) + r * m(2, c));
    }
}

// Pushes the reference object away within radius f12 when the heights differ by less than f14.
GVDA_FUNC(func_802A390C) {
    const float r = get_f32(ctx, 12);
    const float h = get_f32(ctx, 14);
    const float d = std::fabs(object::pos_y::load(rdram, other(rdram)) - object::pos_y::load(rdram, cur(rdram)));
    if (d < h) {
        set_f32(ctx, 12, r);
        GVDA_CALL(func_802A3818);
    }
}
