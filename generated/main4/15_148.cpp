// Hopping object actions, hit reactions and action-list children.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t reports = 0xF4;       // s32 of the parent: bit 0 seen, bit 1 list ended
constexpr uint32_t stepped = 0x108;      // s32
constexpr uint32_t list_start = 0x10C;   // address of a byte list of actions
constexpr uint32_t list_cursor = 0x110;  // address in that list
constexpr uint32_t hit_count = 0x180;    // s32
constexpr uint32_t action_handlers = 0x80330900;
constexpr uint32_t high_level = 0x80337CB8; // f32 of the game image
constexpr int16_t level_with_height_test = 24;

void spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
}

} // namespace

// Action routine: one frame of a hop in place.
GVDA_FUNC(func_802BDB74) {
    set_f32(ctx, 12, 0.0f);
    set_f32(ctx, 14, -64.0f);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 2048);
    GVDA_CALL(func_802BD91C);
}

// Action routine: the next action of the list after 20 frames.
GVDA_FUNC(func_802BDCC8) {
    if (timer(rdram) == 20) {
        set_action(rdram, static_cast<int32_t>(CALL_V0(func_802A3A88)));
    }
}

// Action routine: waits at full size until the primary object comes within 1200.0.
GVDA_FUNC(func_802BDD9C) {
    GVDA_CALL(func_802A05B4);
    CALL_A0(func_8029F4B4, 8);
    set_f32(ctx, 12, 1.0f);
    GVDA_CALL(func_8029F430);
    if (object::reference_distance::load(rdram, active(rdram)) < 1200.0f) {
        set_action(rdram, 1);
    }
}

// Reacts to a hit (bit 0x8000), with debris and action 5 for a strong one (also 0x4000);
// v0 = 1 after a hit.
GVDA_FUNC(func_802BDE10) {
    const uint32_t hits = object::interaction::load(rdram, active(rdram));
    if ((hits & 0x8000u) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    CALL_A0(func_80321F48, 50);
    if (hits & 0x4000u) {
        CALL_A0(func_802CA1E0, 0x90116081);
        for (int i = 0; i < 20; ++i) {
            spawn(rdram, ctx, 170, 0x130000F8);
        }
        set_action(rdram, 5);
    } else {
        set_action(rdram, 3);
    }
    object::interaction::store(rdram, active(rdram), 0);
    set_gpr(ctx, reg::v0, 1);
}

// Action routine: hit; back to action 2 after 10 frames without a new hit.
GVDA_FUNC(func_802BE034) {
    sw(rdram, active(rdram) + hit_count, 3);
    if (timer(rdram) == 0) {
        CALL_A0(func_80321F48, 50);
    }
    if (CALL_V0(func_802BDE10) == 0 && timer(rdram) > 10) {
        set_action(rdram, 2);
    }
}

// Action routine: animation 2, then action 6.
GVDA_FUNC(func_802BE0EC) {
    GVDA_CALL(func_802A05B4);
    CALL_A0(func_8029F4B4, 2);
    object::interaction::store(rdram, active(rdram), 0);
    if (CALL_V0(func_8029FF04) != 0) {
        set_action(rdram, 6);
    }
    GVDA_CALL(func_802BE0B8);
}

// Per-frame routine: the action handler, and on one level the node bit 0x10 by the primary
// object's height.
GVDA_FUNC(func_802BE5A0) {
    CALL_A0(func_802A3E30, action_handlers);
    if (lh(rdram, global::level_number) == level_with_height_test) {
        const uint32_t p = lw(rdram, global::reference_object);
        if (lwc1(rdram, high_level) < object::pos_y::load(rdram, p)) {
            GVDA_CALL(func_8029F6BC);
        } else {
            GVDA_CALL(func_8029F694);
        }
    }
    object::interaction::store(rdram, active(rdram), 0);
}

// The parent: spawns its fourteen list-driven children, then five objects once both reports came.
GVDA_FUNC(func_802BE79C) {
    const int32_t current = action(rdram);
    if (current == 0) {
        set_f32(ctx, 12, 480.0f);
        GVDA_CALL(func_802BE6D4);
        set_action(rdram, 1);
    } else if (current == 1) {
        if (lw_s(rdram, active(rdram) + reports) == 3 && object::reference_distance::load(rdram, active(rdram)) < 1000.0f) {
            for (int i = 0; i < 5; ++i) {
                spawn(rdram, ctx, 116, 0x130009A4);
            }
            sw(rdram, active(rdram) + reports, 0);
            set_action(rdram, 2);
        }
    }
}

// Empty.
GVDA_FUNC(func_802BE8A8) {}

// Action routine: up by 50.0, then action 3.
GVDA_FUNC(func_802BE8B8) {
    const uint32_t o = active(rdram);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 50.0f);
    set_action(rdram, 3);
}

// A child's list step: reports the primary object on it, takes the next action of its list
// once a frame and reports the list's end.
GVDA_FUNC(func_802BE8F4) {
    uint32_t s = lw(rdram, active(rdram) + list_cursor);
    if (object::standing_on::load(rdram, lw(rdram, global::reference_object)) == active(rdram)) {
        sw(rdram, object::parent::load(rdram, active(rdram)) + reports, 1);
    }
    if (lw(rdram, active(rdram) + stepped) != 0) {
        return;
    }
    CALL_A0(func_8029FDB4, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, s))));
    s += 1;
    sw(rdram, active(rdram) + list_cursor, s);
    if (lb(rdram, s) == -1) {
        const uint32_t parent = object::parent::load(rdram, active(rdram));
        sw(rdram, parent + reports, lw(rdram, parent + reports) | 2);
        sw(rdram, active(rdram) + list_cursor, lw(rdram, active(rdram) + list_start));
    }
    sw(rdram, active(rdram) + stepped, 1);
}
