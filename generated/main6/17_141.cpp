// Main-segment routines: retrace clients, the pad-replay script step, small dispatchers and the
// child-and-next node walk.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t mode_flags = 0x8032D603; // u8
constexpr uint32_t controller_size = 28;

uint32_t pad_of(uint8_t* rdram, uint32_t n) {
    return controller::pad::load(rdram, controller::address + controller_size * n);
}

} // namespace

// Stores a2 and a3 in the record a1 and makes it retrace client 1 or 2 by the selector a0.
GVDA_FUNC(func_80246B14) {
    const uint32_t record = gpr(ctx, reg::a1);
    sw(rdram, record, gpr(ctx, reg::a2));
    sw(rdram, record + 4, gpr(ctx, reg::a3));
    if (gpr_s(ctx, reg::a0) == 1) {
        sw(rdram, global::retrace_client_1, record);
    } else if (gpr_s(ctx, reg::a0) == 2) {
        sw(rdram, global::retrace_client_2, record);
    }
}

// Replays the current entry {count, byte 2, byte 3, packed bits} of the pad script into
// controller 0's pad record.
GVDA_FUNC(func_80248498) {
    const uint32_t pad = pad_of(rdram, 0);
    sh(rdram, pad, lhu(rdram, pad) & 0xFF3F);
    const uint32_t entry = lw(rdram, global::hold_flag);
    if (entry == 0) {
        return;
    }
    const uint32_t other = pad_of(rdram, 1);
    if (other != 0) {
        sb(rdram, other + 2, 0);
        sb(rdram, other + 3, 0);
        sh(rdram, other, 0);
    }
    if (lbu(rdram, entry) == 0) {
        sb(rdram, pad + 2, 0);
        sb(rdram, pad + 3, 0);
        sh(rdram, pad, 0x0080);
        return;
    }
    const uint16_t kept = lhu(rdram, pad) & 0x1000;
    sb(rdram, pad + 2, lbu(rdram, entry + 1));
    sb(rdram, pad + 3, lbu(rdram, entry + 2));
    const uint32_t v = lbu(rdram, entry + 3);
    sh(rdram, pad, static_cast<uint16_t>(((v >> 4) << 12) | (v & 0xF)));
    sh(rdram, pad, lhu(rdram, pad) | kept);
    const uint8_t count = static_cast<uint8_t>(lbu(rdram, entry) - 1);
    sb(rdram, entry, count);
    if (count == 0) {
        sw(rdram, global::hold_flag, entry + 4);
    }
}

// Mode 1 or 2 starts its sound change; the mode is then ORed into the mode flags.
GVDA_FUNC(func_80248C58) {
    const uint32_t mode = gpr(ctx, reg::a0);
    if (mode == 1) {
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_803210D4);
    } else if (mode == 2) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 60);
        set_gpr(ctx, reg::a2, 40);
        GVDA_CALL(func_80320E3C);
    }
    sb(rdram, mode_flags, static_cast<uint8_t>(lbu(rdram, mode_flags) | mode));
}

GVDA_FUNC(func_8024B390) {
    const uint32_t a0 = gpr(ctx, reg::a0);
    GVDA_CALL(func_8027B164);
    set_gpr(ctx, reg::a0, a0);
    GVDA_CALL(func_8024B13C);
    const uint32_t area = lw(rdram, global::area_record);
    if (area != 0) {
        set_gpr(ctx, reg::a0, lw(rdram, area + 0x24));
        GVDA_CALL(func_802868F8);
    }
}

// v0 = 1 when the player's record accepts the change (selector 1: 0x20000, else 0x40000).
GVDA_FUNC(func_8024CA68) {
    const uint32_t selector = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, lw(rdram, global::player_state_pointer));
    GVDA_CALL(func_8024C8FC);
    if (gpr(ctx, reg::v0) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, selector == 1 ? 0x20000 : 0x40000);
    GVDA_CALL(func_8027A0A8);
    const uint32_t record = lw(rdram, global::player_state_pointer);
    sw(rdram, record + 4, lw(rdram, record + 4) & ~0x11u);
    set_gpr(ctx, reg::v0, 1);
}

// Ceiling above a position: the query at (x, a1 + 80, z), its surface written through a2.
GVDA_FUNC(func_80251AFC) {
    const uint32_t position = gpr(ctx, reg::a0);
    const float height = bits_to_f32(gpr(ctx, reg::a1));
    const uint32_t surface = gpr(ctx, reg::a2);
    set_f32(ctx, 12, lwc1(rdram, position));
    set_f32(ctx, 14, height + 80.0f);
    set_gpr(ctx, reg::a2, lw(rdram, position + 8));
    set_gpr(ctx, reg::a3, surface);
    GVDA_CALL(func_80381264);
}

GVDA_FUNC(func_80274EB0) {
    const uint32_t a0 = gpr(ctx, reg::a0);
    const uint32_t a1 = gpr(ctx, reg::a1);
    const uint32_t a2 = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a0, a0);
    GVDA_CALL(func_80255A34);
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    GVDA_CALL(func_802509B8);
    set_gpr(ctx, reg::a0, a0);
    GVDA_CALL(func_80250940);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::a0, a0);
        set_gpr(ctx, reg::a1, a2);
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(func_80252CF4);
    }
}

// Walks the node's child (with the node as its parent for the walk) and then its next node.
GVDA_FUNC(func_8027DA10) {
    const uint32_t n = gpr(ctx, reg::a0);
    const uint32_t child = lw(rdram, n + 0x14);
    if (child != 0) {
        sw(rdram, child + 0x0C, n);
        set_gpr(ctx, reg::a0, child);
        GVDA_CALL(func_8027DEA8);
        sw(rdram, child + 0x0C, 0);
    }
    const uint32_t next = lw(rdram, n + 0x10);
    if (next != 0) {
        set_gpr(ctx, reg::a0, next);
        GVDA_CALL(func_8027DEA8);
    }
}
