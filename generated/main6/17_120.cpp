// Level script command loop and its last handlers.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t record_size = 60; // entries of the area table

uint32_t command(uint8_t* rdram) { return lw(rdram, global::command_pointer); }
uint8_t byte_at(uint8_t* rdram, uint32_t offset) { return lbu(rdram, command(rdram) + offset); }
int16_t half_at(uint8_t* rdram, uint32_t offset) { return lh(rdram, command(rdram) + offset); }

// Moves the pointer past the command by its length byte.
void advance(uint8_t* rdram) { sw(rdram, global::command_pointer, command(rdram) + byte_at(rdram, 1)); }

// The selected 60-byte record of the area table, or 0 when none is selected.
uint32_t selected_record(uint8_t* rdram) {
    const int16_t index = lh(rdram, global::selected_scene_slot_0);
    if (index == -1) {
        return 0;
    }
    return lw(rdram, global::area_table) + record_size * static_cast<uint32_t>(static_cast<int32_t>(index));
}

// The s16 game variable that selector k names, or 0 for k of 5 or more.
uint32_t selected_variable(uint32_t k) {
    switch (k) {
    case 0: return global::save_file_number;
    case 1: return global::selector_word;
    case 2: return global::area_selector;
    case 3: return global::level_number;
    case 4: return global::current_area_number;
    default: return 0;
    }
}

} // namespace

// Runs the level script from a0 until a handler clears the running flag; v0 = the pointer.
// A run that never ends (a command of length 0, a loop with no wait in its body) is bad data:
// `ScriptRun` ends the program naming it.
GVDA_FUNC(func_803805C8) {
    const uint32_t start = gpr(ctx, reg::a0);
    sh(rdram, global::run_flag, 1);
    sw(rdram, global::command_pointer, start);
    ScriptRun run("level script", start);
    while (lh(rdram, global::run_flag) == 1) {
        const uint32_t at = command(rdram);
        const uint32_t opcode = lbu(rdram, at);
        run.dispatch(at, opcode);
        call_indirect(rdram, ctx, lw(rdram, global::handler_table_8038b8b8 + 4 * opcode));
    }
    set_gpr(ctx, reg::a0, 1);
    GVDA_CALL(func_8027E3E0);
    GVDA_CALL(func_80247CCC);
    GVDA_CALL(func_8027B3B4);
    GVDA_CALL(func_80247D14);
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_80278F2C);
    set_gpr(ctx, reg::v0, command(rdram));
}

GVDA_FUNC(func_8038007C) {
    GVDA_CALL(func_8027AF48);
    advance(rdram);
}

// Sets the area-select record: its byte +0x0C, its three s16 values and its angle (degrees).
GVDA_FUNC(func_803800BC) {
    const uint32_t r = lw(rdram, global::area_select_record);
    sb(rdram, r + 0x0C, byte_at(rdram, 2));
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, command(rdram) + 6);
    GVDA_CALL(func_8037893C);
    const int32_t degrees = half_at(rdram, 4);
    set_gpr(ctx, reg::a0, lw(rdram, global::area_select_record) + 6);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(div32(degrees * 0x8000, 180).lo));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
    advance(rdram);
}

GVDA_FUNC(func_80380160) {
    GVDA_CALL(func_8027B038);
    advance(rdram);
}

GVDA_FUNC(func_803801A0) {
    GVDA_CALL(func_8027B164);
    advance(rdram);
}

// Passes the five operand bytes on while an area record is present.
GVDA_FUNC(func_803801E0) {
    if (lw(rdram, global::area_record) != 0) {
        StackFrame frame(ctx, 24);
        set_gpr(ctx, reg::a0, byte_at(rdram, 2));
        set_gpr(ctx, reg::a1, byte_at(rdram, 3));
        set_gpr(ctx, reg::a2, byte_at(rdram, 4));
        set_gpr(ctx, reg::a3, byte_at(rdram, 5));
        sw(rdram, frame.outgoing_arg(0), byte_at(rdram, 6));
        GVDA_CALL(func_8027B1A0);
    }
    advance(rdram);
}

GVDA_FUNC(func_8038024C) { advance(rdram); }

// Byte +0x34 + j of the selected area record = v (j below 2).
GVDA_FUNC(func_80380274) {
    const uint32_t r = selected_record(rdram);
    const uint8_t j = byte_at(rdram, 2);
    if (r != 0 && j < 2) {
        sb(rdram, r + 0x34 + j, byte_at(rdram, 3));
    }
    advance(rdram);
}

// The selected area record's two s16 at +0x36 and +0x38.
GVDA_FUNC(func_80380300) {
    const uint32_t r = selected_record(rdram);
    if (r != 0) {
        sh(rdram, r + 0x36, static_cast<uint16_t>(half_at(rdram, 2)));
        sh(rdram, r + 0x38, static_cast<uint16_t>(half_at(rdram, 4)));
    }
    advance(rdram);
}

GVDA_FUNC(func_8038039C) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(half_at(rdram, 2))));
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_80249178);
    advance(rdram);
}

GVDA_FUNC(func_803803EC) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(half_at(rdram, 2))));
    GVDA_CALL(func_8024922C);
    advance(rdram);
}

// Loads (d non-zero) or stores (d zero) the register word from or to game variable k.
GVDA_FUNC(func_80380434) {
    const uint8_t d = byte_at(rdram, 2);
    const uint32_t variable = selected_variable(byte_at(rdram, 3));
    if (variable != 0) {
        if (d != 0) {
            sw(rdram, global::value_register, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, variable))));
        } else {
            sh(rdram, variable, static_cast<uint16_t>(lw(rdram, global::value_register)));
        }
    }
    advance(rdram);
}
