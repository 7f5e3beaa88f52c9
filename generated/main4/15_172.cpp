// Object routines: speed limits, proximity triggers, sliding and carried objects.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"
#include "15_172.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t traveller_x = 0x80338920;   // f32 of the game image
constexpr uint32_t rider_collision = 0x8033281C;

constexpr uint32_t handed_over = 0x1AC; // s32 sub-state counted elsewhere
constexpr uint32_t named_object = 0x214; // u32 of the primary object

// func_802E5208 at the active object's position: 1 when the primary object is within `radius`.
uint32_t near(uint8_t* rdram, velkor_context* ctx, int32_t radius) {
    const uint32_t o = active(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(radius));
    return CALL_V0(func_802E5208);
}

bool named_by_primary(uint8_t* rdram) {
    return lw(rdram, lw(rdram, global::reference_object) + named_object) == active(rdram);
}

} // namespace

// A mover capped at 40.0 that gives up (state 2) once the primary object is 5000 away.
GVDA_FUNC(func_802F43B8) {
    const uint32_t flags = CALL_V0(func_802E4E90);
    uint32_t o = active(rdram);
    if ((flags & 1) != 0) {
        object::forward_speed::store(rdram, o, object::forward_speed::load(rdram, o) + 25.0f);
        object::vel_y::store(rdram, o, 0.0f);
    } else {
        const double d = ldc1(rdram, global::data_80338828);
        object::forward_speed::store(rdram, o,
                                     static_cast<float>(d * static_cast<double>(object::forward_speed::load(rdram, o))));
    }
    if (static_cast<double>(object::forward_speed::load(rdram, o)) > 40.0) {
        object::forward_speed::store(rdram, o, 40.0f);
    }
    if (near(rdram, ctx, 5000) == 0) {
        set_action(rdram, 2);
    }
}

// Within 700 of the primary object: one child of model 212 and two of model 0, then ends.
GVDA_FUNC(func_802F4B78) {
    if (near(rdram, ctx, 700) != 1) {
        return;
    }
    spawn_offset(rdram, ctx, 2, 0, 50, 0, 212, 0x13004148);
    for (int32_t i = 0; i < 2; ++i) {
        spawn_offset(rdram, ctx, 0, 0, -200 * i, 0, 0, 0x13004180);
    }
    object::active::store(rdram, active(rdram), 0);
}

// Lowers +0x13C by 4.0 down to 41.0, then state 2.
GVDA_FUNC(func_802F4C68) {
    const uint32_t o = active(rdram);
    object::offset_y::store(rdram, o, object::offset_y::load(rdram, o) - 4.0f);
    if (object::offset_y::load(rdram, o) < 41.0f) {
        object::offset_y::store(rdram, o, 41.0f);
        set_action(rdram, 2);
    }
}

// Rides on its parent: pressed once the primary object names it (its parameter goes to
// 0x803327A4), then down and up again; ends with the parent.
GVDA_FUNC(func_802F4D78) {
    switch (action(rdram)) {
    case 0:
        if (timer(rdram) > 29 && named_by_primary(rdram)) {
            sb(rdram, global::hit_count, static_cast<uint8_t>(object::parameter::load(rdram, active(rdram))));
            set_action(rdram, 1);
            CALL_A0(func_802CA1E0, 0x303E0081);
        }
        break;
    case 1:
        GVDA_CALL(func_802F4C68);
        break;
    case 2:
        GVDA_CALL(func_802F4CE0);
        break;
    default:
        break;
    }
    const uint32_t o = active(rdram), parent = object::parent::load(rdram, o);
    object::vel_x::store(rdram, o, object::vel_x::load(rdram, parent));
    object::vel_z::store(rdram, o, object::vel_z::load(rdram, parent));
    if (object::active::load(rdram, parent) == 0) {
        object::active::store(rdram, o, 0);
    }
}

// A slider: out once the primary object names it after 60 frames, back 60 frames later.
GVDA_FUNC(func_802F6C0C) {
    switch (action(rdram)) {
    case 0:
        if (timer(rdram) > 60 && named_by_primary(rdram)) {
            set_action(rdram, 1);
        }
        break;
    case 1:
        if (CALL_V0(func_802F6A44) == 1) {
            set_action(rdram, 2);
        }
        break;
    case 2:
        if (timer(rdram) > 60 && CALL_V0(func_802F6B2C) == 1) {
            set_action(rdram, 0);
        }
        break;
    default:
        break;
    }
}

// Set-up: +0xF0 from the parameter, thrown up at 26.0.
GVDA_FUNC(func_802F6D20) {
    const uint32_t o = active(rdram);
    sw(rdram, o + 0xF0, lw(rdram, o + 0x144));
    object::vel_y::store(rdram, o, 26.0f);
}

// Walks and spawns until the count elsewhere reaches 5, then hands over to a traveller; the
// contact of a touch is cleared.
GVDA_FUNC(func_802F7264) {
    switch (action(rdram)) {
    case 0:
        GVDA_CALL(func_802F6EB0);
        GVDA_CALL(func_802F7068);
        if (lw_s(rdram, active(rdram) + handed_over) == 5) {
            GVDA_CALL(func_802A37AC);
            set_f32(ctx, 12, lwc1(rdram, traveller_x));
            set_f32(ctx, 14, -3600.0f);
            set_gpr(ctx, reg::a2, f32_to_bits(120.0f));
            GVDA_CALL(func_802F2B88);
            set_action(rdram, 1);
        }
        break;
    case 1:
        GVDA_CALL(func_802F6EB0);
        break;
    default:
        break;
    }
    const uint32_t o = active(rdram);
    if ((object::interaction::load(rdram, o) & 0x8000) != 0) {
        object::interaction::store(rdram, o, 0);
    }
}

// Set-up: a rider of model 102 above and behind, and the collision.
GVDA_FUNC(func_802F7C9C) {
    spawn_offset(rdram, ctx, 0, 0, 102, -77, 102, 0x130044E0);
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, rider_collision);
    GVDA_CALL(func_802A34A4);
}
