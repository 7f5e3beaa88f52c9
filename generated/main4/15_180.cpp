// Object state dispatchers, a ring spawner and small behaviour steps.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t counter = 0xF4;       // s32
constexpr uint32_t table_result = 0xF8;  // s32
constexpr uint32_t roll = 0x104;         // s32; +0x106 its low half
constexpr uint32_t pitch = 0x108;        // s32
constexpr uint32_t spawns = 0x10C;       // s32
constexpr uint32_t size_table = 0x80332CF8; // rows of 12 bytes
constexpr uint32_t ring_offsets = 0x80332D10; // six {s16 first, s16 second}

uint32_t turned(uint8_t* rdram, velkor_context* ctx, uint32_t current, uint32_t target, uint32_t step) {
    set_gpr(ctx, reg::a0, current);
    set_gpr(ctx, reg::a1, target);
    set_gpr(ctx, reg::a2, step);
    return CALL_V0(func_8029E530);
}

uint32_t spawn_at_offset(uint8_t* rdram, velkor_context* ctx, uint32_t parameter, int32_t x, int32_t y, int32_t z,
                         uint32_t model, uint32_t script) {
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, parameter);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(x));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(y));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(z));
    sw(rdram, frame.outgoing_arg(0), active(rdram));
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), script);
    GVDA_CALL(func_8029EF64);
    return gpr(ctx, reg::v0);
}

} // namespace

// Node callback (a0 = reason, a1 = node): on reason 1 the node's object takes the angle triple
// +0x1AC of the object being drawn. v0 = 0.
GVDA_FUNC(func_8030D93C) {
    if (gpr(ctx, reg::a0) == 1) {
        const uint32_t n = lw(rdram, gpr(ctx, reg::a1) + 8);
        const uint32_t x = lw(rdram, global::display_ancestor_24);
        sh(rdram, n + 0x18, lhu(rdram, x + 0x1AC));
        sh(rdram, n + 0x1A, lhu(rdram, x + 0x1AE));
        sh(rdram, n + 0x1C, lhu(rdram, x + 0x1B0));
    }
    set_gpr(ctx, reg::v0, 0);
}

// State 1 of the circling object: turns toward fixed angles, spawning three children meanwhile.
GVDA_FUNC(func_8030DB38) {
    sw(rdram, active(rdram) + roll, turned(rdram, ctx, lw(rdram, active(rdram) + roll), static_cast<uint32_t>(-0x8000), 3000));
    sw(rdram, active(rdram) + pitch, turned(rdram, ctx, lw(rdram, active(rdram) + pitch), 167, 20));
    const uint32_t o = active(rdram);
    if (lhu(rdram, o + roll + 2) == 0x8000 && lw_s(rdram, o + pitch) == 167) {
        set_action(rdram, 0);
    } else if (lw_s(rdram, o + spawns) < 3 && timer(rdram) > 2) {
        sw(rdram, o + spawns, lw(rdram, o + spawns) + 1);
        CALL_A0(func_802CA1E0, 0x504D0081);
        spawn_at_offset(rdram, ctx, 0, 0, -20, 40, 180, 0x1300521C);
        sw(rdram, active(rdram) + counter, static_cast<uint32_t>(-30));
        object::state_timer::store(rdram, active(rdram), 0);
    }
}

// Keeps a copy of the yaw.
GVDA_FUNC(func_8030E14C) {
    const uint32_t o = active(rdram);
    sw(rdram, o + counter, static_cast<uint32_t>(object::heading::load(rdram, o)));
}

// The fifteen-state machine of a part; its size follows the parameter.
GVDA_FUNC(func_8030FFF8) {
    object::scale_x::store(rdram, active(rdram), 1.5f);
    if (action(rdram) == 0) {
        GVDA_CALL(func_8030ECF8);
    } else {
        GVDA_CALL(func_802A2320);
        switch (action(rdram)) {
        case 1: GVDA_CALL(func_8030EF08); break;
        case 2: GVDA_CALL(func_8030F118); break;
        case 3: GVDA_CALL(func_8030F21C); break;
        case 4: GVDA_CALL(func_8030F440); break;
        case 5: GVDA_CALL(func_8030F6BC); break;
        case 6: GVDA_CALL(func_8030F840); break;
        case 7: GVDA_CALL(func_8030F9C0); break;
        case 8: GVDA_CALL(func_8030FB3C); break;
        case 9: GVDA_CALL(func_8030FC34); break;
        case 10: GVDA_CALL(func_8030FCF4); break;
        case 11: GVDA_CALL(func_8030FE38); break;
        case 12: GVDA_CALL(func_8030F508); break;
        case 13: GVDA_CALL(func_8030F58C); break;
        case 14: GVDA_CALL(func_8030F5CC); break;
        case 15: GVDA_CALL(func_8030F628); break;
        default: break;
        }
        set_gpr(ctx, reg::a0, 0x80332CA4);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(action(rdram)));
        sw(rdram, active(rdram) + table_result, CALL_V0(func_802FB938));
        CALL_A0(func_802A2348, static_cast<uint32_t>(-78));
    }
    GVDA_CALL(func_803839CC);
    const uint32_t o = active(rdram);
    object::scale_x::store(rdram, o, static_cast<float>(object::parameter::load(rdram, o)) * 1.5f);
}

// Two-state dispatcher.
GVDA_FUNC(func_80311874) {
    switch (action(rdram)) {
    case 0: GVDA_CALL(func_8031157C); break;
    case 1: GVDA_CALL(func_803116C0); break;
    default: break;
    }
}

// Six-state dispatcher with the movement step and the size of the parameter's row.
GVDA_FUNC(func_80312070) {
    GVDA_CALL(func_802A2320);
    switch (static_cast<uint32_t>(action(rdram))) {
    case 0: GVDA_CALL(func_80311954); break;
    case 1: GVDA_CALL(func_803119E4); break;
    case 2: GVDA_CALL(func_80311B18); break;
    case 3: GVDA_CALL(func_80311B7C); break;
    case 4: GVDA_CALL(func_80311DD8); break;
    case 5: GVDA_CALL(func_80311EA4); break;
    default: break;
    }
    CALL_A0(func_802A2348, 78);
    GVDA_CALL(func_802A4F58);
    const uint32_t row = size_table + 12 * static_cast<uint32_t>(object::parameter::load(rdram, active(rdram)));
    set_f32(ctx, 12, lwc1(rdram, row + 4));
    set_f32(ctx, 14, lwc1(rdram, row + 8));
    GVDA_CALL(func_802A390C);
}

// Ring spawner: six children at the table's offsets, then the next state; bit 0x08 of +0x74
// returns a later state to 0.
GVDA_FUNC(func_80312248) {
    const bool held = (object::active::load(rdram, active(rdram)) & 0x08) != 0;
    if (action(rdram) != 0) {
        if (held) {
            set_action(rdram, 0);
        }
        return;
    }
    if (held) {
        return;
    }
    for (uint32_t i = 0; i < 6; ++i) {
        const int16_t first = lh(rdram, ring_offsets + 4 * i);
        const int16_t second = lh(rdram, ring_offsets + 4 * i + 2);
        const uint32_t child = spawn_at_offset(rdram, ctx, i & 1, first, 0, second, 60, 0x13005414);
        if (child != 0 && second > 0) {
            object::rotation_y::store(rdram, child, 0x8000);
        }
    }
    set_action(rdram, action(rdram) + 1);
}

// State 0 of a trigger: a hit restarts its count-down; the primary object near after 150 frames
// sets state 1.
GVDA_FUNC(func_80312804) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 25);
    if (CALL_V0(func_802FA39C) != 0) {
        CALL_A0(func_802CA1E0, 0x30274081);
        GVDA_CALL(func_802AE334);
        GVDA_CALL(func_802A05D4);
        sw(rdram, active(rdram) + counter, 10);
        object::state_timer::store(rdram, active(rdram), 0);
    } else if (timer(rdram) > 150 && object::reference_distance::load(rdram, active(rdram)) < 500.0f) {
        CALL_A0(func_802CA1E0, 0x30264081);
        set_action(rdram, 1);
    } else if (lw(rdram, active(rdram) + counter) != 0) {
        sw(rdram, active(rdram) + counter, lw(rdram, active(rdram) + counter) - 1);
        set_f32(ctx, 12, 3.0f);
        GVDA_CALL(func_802A18DC);
    }
}
