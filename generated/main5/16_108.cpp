// Level music and level-entry player state.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t secondary_music = global::sequence_slots_8032d610; // s16, 0xFFFF none
constexpr uint32_t music_dip_active = 0x8032D614;                     // byte
constexpr uint32_t dip_z_bound = 0x80335B90;                          // f32
constexpr uint16_t no_music = 0xFFFF;

struct Entry {
    int32_t kind;
    uint32_t code;
    int32_t argument; // -1: the routine's a2
};
constexpr Entry entries[] = {
    {1, 0x1322, -1},     {2, 0x0C400201, 0},  {16, 0x0C400201, 0}, {3, 0x1923, 0},  {4, 0x1337, 0},
    {17, 0x380022C0, 1}, {18, 0x1932, 0},     {19, 0x010208B3, 0}, {20, 0x1924, 0}, {22, 0x1924, 0},
    {21, 0x192A, 0},     {23, 0x10880899, 2}, {32, 0x1926, 0},     {33, 0x1928, 0}, {34, 0x192D, 0},
    {35, 0x1929, 0},     {36, 0x192B, 0},     {37, 0x192C, 0},
};

void stop_music(uint8_t* rdram, velkor_context* ctx, uint32_t number) {
    set_gpr(ctx, reg::a0, number);
    GVDA_CALL(func_80321BAC);
}

} // namespace

// Lowers the music while the player is in one place of one level, once per change.
GVDA_FUNC(func_80249070) {
    const uint32_t state = lw(rdram, global::player_state_pointer);
    uint8_t want = 0;
    if (lh(rdram, global::level_number) == 6 && lh(rdram, global::current_area_number) == 2 &&
        player::gauge::load(rdram, state) < 70) {
        const uint32_t floor = player::floor::load(rdram, state);
        if (floor != 0 && surface::room::load(rdram, floor) == 6 &&
            lwc1(rdram, dip_z_bound) > player::pos_z::load(rdram, state)) {
            want = 1;
        }
    }
    if (want == lbu(rdram, music_dip_active)) {
        return;
    }
    sb(rdram, music_dip_active, want);
    if (want != 0) {
        set_gpr(ctx, reg::a0, 24);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 255);
        set_gpr(ctx, reg::a3, 1000);
        GVDA_CALL(func_80321E48);
    } else {
        set_gpr(ctx, reg::a0, 500);
        GVDA_CALL(func_80321F48);
    }
}

// Starts music a0 in the secondary slot, stopping the one there before.
GVDA_FUNC(func_80249398) {
    const uint16_t number = static_cast<uint16_t>(gpr(ctx, reg::a0));
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, number);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_803219AC);
    const uint16_t old = lhu(rdram, secondary_music);
    if (old != no_music && old != number) {
        stop_music(rdram, ctx, old);
    }
    sh(rdram, secondary_music, number);
}

// Stops the secondary music, if any.
GVDA_FUNC(func_80249448) {
    const uint16_t old = lhu(rdram, secondary_music);
    if (old == no_music) {
        return;
    }
    stop_music(rdram, ctx, old);
    sh(rdram, secondary_music, no_music);
}

// Leaves the level with exit code a0 after a fade to white (a1 set) or black.
GVDA_FUNC(func_802497B8) {
    const uint32_t code = gpr(ctx, reg::a0);
    const uint32_t grey = gpr(ctx, reg::a1) != 0 ? 255 : 0;
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, 190);
    GVDA_CALL(func_8024922C);
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, 16);
    set_gpr(ctx, reg::a2, grey);
    set_gpr(ctx, reg::a3, grey);
    sw(rdram, frame.outgoing_arg(0), grey);
    GVDA_CALL(func_8027B1A0);
    set_gpr(ctx, reg::a0, 30);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_8024B798);
    set_gpr(ctx, reg::a0, code);
    GVDA_CALL(func_8024978C);
}

// The character's first state for the level-entry kind a1 (argument a2), then the
// entry flags and timer.
GVDA_FUNC(func_80249AB4) {
    const uint32_t state = gpr(ctx, reg::a0);
    const int32_t kind = gpr_s(ctx, reg::a1);
    const uint32_t argument = gpr(ctx, reg::a2);
    for (const Entry& e : entries) {
        if (e.kind == kind) {
            set_gpr(ctx, reg::a0, state);
            set_gpr(ctx, reg::a1, e.code);
            set_gpr(ctx, reg::a2, e.argument < 0 ? argument : static_cast<uint32_t>(e.argument));
            GVDA_CALL(func_80252CF4);
            break;
        }
    }
    set_gpr(ctx, reg::a0, state);
    GVDA_CALL(func_80249A10);
}
