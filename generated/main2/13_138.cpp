// Object state and interaction routines.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

constexpr uint16_t flag_hidden_by_selection = 0x0008;
constexpr uint32_t event_handled = 0x8000;
constexpr uint32_t event_defeated = 0x4000;
constexpr uint32_t spawn_spread = 0x41A00000; // 20.0f

// Selection globals: the s16 selection, its two s8 keys per entry, shown and hidden counts.
constexpr uint32_t selection = global::watched_value;
constexpr uint32_t selection_keys = global::pair_table;
constexpr uint32_t selection_second_keys = global::data_803611d9;
constexpr uint32_t shown_count = global::halfwords;
constexpr uint32_t hidden_count = global::data_80361260;

using spawn_count = Field<int32_t, 0x198>;
using saved_yaw = Field<int32_t, 0x1B4>;
using second_behaviour = Field<uint32_t, 0x218>;
constexpr uint32_t flag_copy_yaw = 0x200;

void add_s16(uint8_t* rdram, uint32_t at, int16_t delta) {
    sh(rdram, at, static_cast<uint16_t>(lh(rdram, at) + delta));
}

// func_802A1B8C(obj, count, 20.0).
void spawn_around(uint8_t* rdram, velkor_context* ctx, uint32_t obj) {
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(spawn_count::load(rdram, obj)));
    set_gpr(ctx, reg::a2, spawn_spread);
    GVDA_CALL(func_802A1B8C);
}

void remove(uint8_t* rdram, velkor_context* ctx, uint32_t obj) {
    set_gpr(ctx, reg::a0, obj);
    GVDA_CALL(func_802A0568);
}

} // namespace

// v0 1 when the reference object is linked to the current object.
GVDA_FUNC(func_802A3CFC) {
    const uint32_t linked = object::standing_on::load(rdram, lw(rdram, global::reference_object));
    set_gpr(ctx, reg::v0, current(rdram) == linked ? 1 : 0);
}

// Runs the handler of the current object's state from the table a0 (a0 unchanged).
GVDA_FUNC(func_802A3E30) {
    const uint32_t table = gpr(ctx, reg::a0);
    const uint32_t state = static_cast<uint32_t>(object::state::load(rdram, current(rdram)));
    call_indirect(rdram, ctx, lw(rdram, table + 4 * state));
}

// v0 1 when the s8 a0 is in the s8 list a1 ended by -1.
GVDA_FUNC(func_802A40B8) {
    const int8_t value = static_cast<int8_t>(gpr(ctx, reg::a0));
    uint32_t found = 0;
    for (uint32_t at = gpr(ctx, reg::a1); lb(rdram, at) != -1; ++at) {
        if (lb(rdram, at) == value) {
            found = 1;
            break;
        }
    }
    set_gpr(ctx, reg::v0, found);
}

// Shows the current object when its key belongs to the current selection, else hides it.
GVDA_FUNC(func_802A4210) {
    const int32_t key = object::floor_room::load(rdram, current(rdram));
    if (key == -1 || lh(rdram, selection) == 0) {
        return;
    }
    const auto entry = [&] { return 2 * static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, selection))); };
    const bool match = lh(rdram, selection) == key || lb(rdram, selection_keys + entry()) == key ||
                       lb(rdram, selection_second_keys + entry()) == key;
    if (match) {
        GVDA_CALL(func_8029F620);
        const uint32_t obj = current(rdram);
        object::active_u16::store(rdram, obj, object::active_u16::load(rdram, obj) & ~flag_hidden_by_selection);
        add_s16(rdram, shown_count, 1);
    } else {
        GVDA_CALL(func_8029F66C);
        const uint32_t obj = current(rdram);
        object::active_u16::store(rdram, obj, object::active_u16::load(rdram, obj) | flag_hidden_by_selection);
        add_s16(rdram, hidden_count, 1);
    }
}

// Handles the current object's event flags; v0 1 when it was touched without being
// defeated.
GVDA_FUNC(func_802A4360) {
    const uint32_t value = gpr(ctx, reg::a0);
    const uint32_t spawn_value = gpr(ctx, reg::a1);
    const uint32_t reset_count = gpr(ctx, reg::a2);
    uint32_t result = 0;
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, value);
    GVDA_CALL(func_802A34A4);
    if (reset_count != 0) {
        spawn_count::store(rdram, current(rdram), 0);
    }
    const uint32_t events = object::interaction::load(rdram, current(rdram));
    if ((events & event_handled) != 0) {
        if ((events & event_defeated) != 0) {
            GVDA_CALL(func_802A37AC);
            spawn_around(rdram, ctx, current(rdram));
            remove(rdram, ctx, current(rdram));
            set_gpr(ctx, reg::a0, spawn_value);
            GVDA_CALL(func_802CA144);
        } else {
            result = 1;
        }
    }
    object::interaction::store(rdram, current(rdram), 0);
    set_gpr(ctx, reg::v0, result);
}

// The effects of a defeat (f12 passed on) and the objects of selector a1.
GVDA_FUNC(func_802A4440) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 0, get_fpr_bits(ctx, 12));
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    const uint32_t selector = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, lw(rdram, sp + 0));
    GVDA_CALL(func_802AAE8C);
    set_gpr(ctx, reg::a0, 30);
    set_gpr(ctx, reg::a1, 138);
    set_gpr(ctx, reg::a2, 0x40400000); // 3.0f
    set_gpr(ctx, reg::a3, 4);
    GVDA_CALL(func_802AE0CC);
    remove(rdram, ctx, current(rdram));
    if (selector == 1) {
        spawn_around(rdram, ctx, current(rdram));
    } else if (selector == 2) {
        const uint32_t obj = current(rdram);
        set_gpr(ctx, reg::a0, obj);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(spawn_count::load(rdram, obj)));
        set_gpr(ctx, reg::a2, spawn_spread);
        set_gpr(ctx, reg::a3, 150);
        GVDA_CALL(func_802A1B34);
    }
}

// Gives the object a0 the second behaviour a1 (converted by func_80277F50).
GVDA_FUNC(func_802A44F4) {
    const uint32_t obj = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a1));
    GVDA_CALL(func_80277F50);
    second_behaviour::store(rdram, obj, gpr(ctx, reg::v0));
}

// Restores the saved yaw when movement flag 0x200 is set.
GVDA_FUNC(func_802A452C) {
    const uint32_t obj = current(rdram);
    if ((object::move_status::load(rdram, obj) & flag_copy_yaw) != 0) {
        object::heading::store(rdram, obj, saved_yaw::load(rdram, obj));
    }
}

// Hides the current object (display bit 0x10) while its height difference to the
// reference object is below f12; v0 1 when shown.
GVDA_FUNC(func_802A4564) {
    const float threshold = get_f32(ctx, 12);
    set_f32(ctx, 12, object::pos_y::load(rdram, current(rdram)) -
                         object::pos_y::load(rdram, lw(rdram, global::reference_object)));
    GVDA_CALL(func_802A3634);
    uint32_t shown;
    if (threshold > get_f32(ctx, 0)) {
        GVDA_CALL(func_8029F694);
        shown = 0;
    } else {
        GVDA_CALL(func_8029F6BC);
        shown = 1;
    }
    set_gpr(ctx, reg::v0, shown);
}

// v0 bit 0x10 of the display flags of a0.
GVDA_FUNC(func_802A46CC) {
    const int32_t flags = static_cast<int16_t>(object::node_flags::load(rdram, gpr(ctx, reg::a0)));
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(flags >> 4) & 1);
}

// Clears bit 2 of the shared behaviour flag word.
GVDA_FUNC(func_802A4728) {
    sw(rdram, global::object_update_flags, lw(rdram, global::object_update_flags) & ~2u);
}

// Clears the bits a0 of the shared behaviour flag word.
GVDA_FUNC(func_802A4774) {
    sw(rdram, global::object_update_flags, lw(rdram, global::object_update_flags) & ~gpr(ctx, reg::a0));
}
