// Placement-list spawning and small screen routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t placement_size = 10; // five s16: kind, x, y, z, parameter

struct Spawn {
    uint32_t model, behaviour;
};

// The spawn table of the placement kinds; kinds without a row are skipped.
bool spawn_of(int16_t kind, Spawn& out) {
    switch (kind) {
    case 0: out = {0, 0x13002898}; return true;
    case 1: out = {54, 0x130028CC}; return true;
    case 2: out = {55, 0x13000C44}; return true;
    case 3: out = {57, 0x130028FC}; return true;
    case 4: out = {58, 0x1300292C}; return true;
    case 20:
    case 21: out = {116, 0x1300091C}; return true;
    default: return false;
    }
}

} // namespace

// a0 = value for the parent's two bytes, a1 = placement list: spawns the listed objects.
GVDA_FUNC(func_802E2690) {
    const uint8_t value = static_cast<uint8_t>(gpr(ctx, reg::a0));
    uint32_t record = gpr(ctx, reg::a1);
    sb(rdram, global::data_80360ea0, value);
    sb(rdram, global::data_80360ea0 + 1, value);
    StackFrame frame(ctx, 0x30);
    BoundedWalk walk(object::pool_count, "placement list");
    for (int16_t kind; (kind = lh(rdram, record)) >= 0 && walk.next(); record += placement_size) {
        Spawn spawn;
        if (!spawn_of(kind, spawn)) {
            continue;
        }
        set_gpr(ctx, reg::a0, spawn.model);
        set_gpr(ctx, reg::a1, spawn.behaviour);
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(lh(rdram, record + 2)));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(lh(rdram, record + 4)));
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(lh(rdram, record + 6)));
        sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(lh(rdram, record + 8)));
        sw(rdram, frame.outgoing_arg(2), 0);
        GVDA_CALL(func_802E2134);
    }
}

// a0 = x, a1 = y, a2 = texture address: one 16 x 16 texture rectangle of a 16-bit texture.
GVDA_FUNC(func_802E2CF0) {
    const uint32_t x = gpr(ctx, reg::a0);
    const uint32_t y = gpr(ctx, reg::a1);
    append_command(rdram, 0xE7000000u, 0);
    append_command(rdram, 0xFD100000u, gpr(ctx, reg::a2));
    append_command(rdram, 0x06000000u, 0x02011AF8u);
    append_command(rdram, 0xE4000000u | ((((x + 15) * 4) & 0xFFF) << 12) | (((y + 15) * 4) & 0xFFC),
                   (((x * 4) & 0xFFC) << 12) | ((y * 4) & 0xFFC));
    append_command(rdram, 0xB3000000u, 0);
    append_command(rdram, 0xB2000000u, 0x10000400u);
}

// Holds the overlay's frame counter at 0 while reset, else ends the overlay at the limit.
GVDA_FUNC(func_802E33B8) {
    if (lh(rdram, global::cue_bits) < 0) {
        sw(rdram, global::overlay_frames, 0);
    } else if (static_cast<double>(lw_s(rdram, global::overlay_frames)) == ldc1(rdram, global::limit)) {
        sb(rdram, global::overlay_mode, 2);
    }
}

// Queues the status line of the second counter: two texts and the number.
GVDA_FUNC(func_802E37A8) {
    set_gpr(ctx, reg::a0, 168);
    set_gpr(ctx, reg::a1, 209);
    set_gpr(ctx, reg::a2, global::x_168);
    GVDA_CALL(func_802D6554);
    set_gpr(ctx, reg::a0, 184);
    set_gpr(ctx, reg::a1, 209);
    set_gpr(ctx, reg::a2, global::x_184);
    GVDA_CALL(func_802D6554);
    set_gpr(ctx, reg::a0, 198);
    set_gpr(ctx, reg::a1, 209);
    set_gpr(ctx, reg::a2, global::data_80338394);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(lh(rdram, global::hud_display_8033b262)));
    GVDA_CALL(func_802D62D8);
}

// Clears the flag byte at 0x80332618.
GVDA_FUNC(func_802E3E50) { sb(rdram, global::signed_byte_80332618, 0); }

// a0 = call kind, a1 = node: on kind 1, a list setting the environment colour to white with the
// object's alpha; v0 = the list, or 0.
GVDA_FUNC(func_802E3E68) {
    const uint32_t kind = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    if (kind != 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t o = lw(rdram, global::display_ancestor_24);
    const uint32_t holder = lw(rdram, global::display_object);
    if (holder != 0) {
        o = lw(rdram, holder + 0x1C);
    }
    set_gpr(ctx, reg::a0, 24);
    GVDA_CALL(func_80278F2C);
    const uint32_t list = gpr(ctx, reg::v0);
    if (list == 0) {
        return; // the graphics pool is exhausted: v0 = 0
    }
    sh(rdram, node + 0x02, static_cast<uint16_t>((lhu(rdram, node + 0x02) & 0xFF) | 0x500));
    sw(rdram, list, 0xFB000000u);
    sw(rdram, list + 4, lw(rdram, o + 0x17C) | 0xFFFFFF00u);
    sw(rdram, list + 8, 0xB8000000u);
    sw(rdram, list + 12, 0);
    set_gpr(ctx, reg::v0, list);
}
