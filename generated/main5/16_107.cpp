// Warps and level exits: the warp request, the pending-warp countdown, the exit test,
// instant warps by floor and the level-start reset.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Warp request record.
using request_kind = Field<uint8_t, 0x00>;
using request_level = Field<uint8_t, 0x01>;
using request_area = Field<uint8_t, 0x02>;
using request_node = Field<uint8_t, 0x03>;
using request_argument = Field<uint32_t, 0x04>;
// The request shared by the routines below: func_8024A700 fills it, func_8024B940 takes the level
// from it and func_8024BD5C sets its kind to 0, which stands for no request.
constexpr uint32_t request = global::warp_request;

// Zero means that no warp is pending. The other pending values matter just while this one is
// nonzero.
constexpr uint32_t pending_op = global::transition_kind;    // s16
constexpr uint32_t pending_timer = global::transition_time; // s16
constexpr uint32_t pending_node = global::transition_dest;  // s16
constexpr uint32_t pending_arg = global::transition_arg;
constexpr uint32_t exit_timer = global::mode_timer;   // s16
constexpr uint32_t exit_code = global::data_8033b250; // s16
constexpr uint32_t sequence_start = global::level_sequence_cursor; // the first 16-byte entry
// Set to the first entry by operation 23, moved on by 16 bytes by operation 24 and zeroed by the
// level-start reset.
constexpr uint32_t sequence_cursor = global::transition_record;    // pointer into the entries

// Warp node.
using node_level = Field<uint8_t, 0x01>;
using node_area = Field<uint8_t, 0x02>;
using node_destination = Field<uint8_t, 0x03>;

// Area record.
using area_index = Field<uint8_t, 0x00>;
using area_instant_warps = Field<uint32_t, 0x1C>;
using area_camera = Field<uint32_t, 0x24>;

// Arguments left out are passed as 0, so no stale register value reaches the routine.
void call4(uint8_t* rdram, velkor_context* ctx, velkor_func_t* routine, uint32_t a0, uint32_t a1 = 0, uint32_t a2 = 0,
           uint32_t a3 = 0) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    set_gpr(ctx, reg::a3, a3);
    routine(rdram, ctx);
}

void exit_with(uint8_t* rdram, velkor_context* ctx, int32_t code) {
    call4(rdram, ctx, callee_slots[fn::func_8024978C], static_cast<uint32_t>(code));
}

void warp_to(uint8_t* rdram, velkor_context* ctx, uint32_t level, uint32_t area, uint32_t node, uint32_t argument) {
    call4(rdram, ctx, callee_slots[fn::func_8024A700], level, area, node, argument);
}

uint32_t save_file_index(uint8_t* rdram) {
    // File numbers count from 1 and the called routines get an index from 0, so file 1 is passed
    // as 0.
    return static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, global::save_file_number)) - 1);
}

} // namespace

// Instant warp inside the level by the floor under the character (types 27-30).
GVDA_FUNC(func_8024A374) {
    if (lh(rdram, global::level_number) == 6) {
        call4(rdram, ctx, callee_slots[fn::func_8027A010], save_file_index(rdram), 0, 24);
        // In level 6 a result of 70 or more turns these warps off. Other levels skip the check.
        if (gpr_s(ctx, reg::v0) >= 70) {
            return;
        }
    }
    const uint32_t state = lw(rdram, global::player_state_pointer);
    const uint32_t floor = player::floor::load(rdram, state);
    if (floor == 0) {
        return;
    }
    // Floor types 27 to 30 become entries 0 to 3. Other types are turned away below, together with
    // areas that have no table.
    const int32_t i = surface::kind::load(rdram, floor) - 27;
    const uint32_t area = lw(rdram, global::area_record);
    const uint32_t table = area_instant_warps::load(rdram, area);
    if (i < 0 || i >= 4 || table == 0) {
        return;
    }
    // An entry is 8 bytes: a used mark, the destination area and three signed 16-bit offsets.
    // Floor type 28 reads the one at table + 8.
    const uint32_t entry = table + 8 * static_cast<uint32_t>(i);
    if (lbu(rdram, entry) == 0) {
        return;
    }
    const float dx = static_cast<float>(lh(rdram, entry + 2));
    const float dy = static_cast<float>(lh(rdram, entry + 4));
    const float dz = static_cast<float>(lh(rdram, entry + 6));
    player::pos_x::store(rdram, state, player::pos_x::load(rdram, state) + dx);
    player::pos_y::store(rdram, state, player::pos_y::load(rdram, state) + dy);
    player::pos_z::store(rdram, state, player::pos_z::load(rdram, state) + dz);
    const uint32_t body = player::object::load(rdram, state);
    // The object keeps its own copy of the position, which has to follow the move or it would stay
    // behind at the old place.
    object::pos_x::store(rdram, body, player::pos_x::load(rdram, state));
    object::pos_y::store(rdram, body, player::pos_y::load(rdram, state));
    object::pos_z::store(rdram, body, player::pos_z::load(rdram, state));
    // Taken from the old area's camera before the area changes, and written to the new area's
    // camera at the end, so the view direction carries across the warp.
    const int16_t kept = camera::yaw::load(rdram, area_camera::load(rdram, area));
    call4(rdram, ctx, callee_slots[fn::func_8027B0C0], lbu(rdram, entry + 1));
    // The global is read again because the local copy still points at the area the character has
    // left.
    player::area::store(rdram, state, lw(rdram, global::area_record));
    set_f32(ctx, 12, dx);
    set_f32(ctx, 14, dy);
    // With two floats already in f12 and f14, the calling convention passes the third in a2 as raw
    // bits.
    set_gpr(ctx, reg::a2, f32_to_bits(dz));
    GVDA_CALL(func_8028C7A0);
    camera::yaw::store(rdram, area_camera::load(rdram, lw(rdram, global::area_record)), kept);
}

// Sets the warp request for level a0, area a1, node a2 and argument a3.
GVDA_FUNC(func_8024A700) {
    const uint32_t level = gpr(ctx, reg::a0);
    const uint32_t area = gpr(ctx, reg::a1);
    const uint32_t node = gpr(ctx, reg::a2);
    uint8_t kind;
    // Nodes from 248 up force kind 1 even inside the current level. Operations 23 and 24 below use
    // such nodes.
    if (static_cast<int16_t>(node) >= 248) {
        kind = 1;
    } else if (static_cast<int16_t>(level) == lh(rdram, global::level_number)) {
        // Within the level, kind 3 stays in the current area and kind 2 changes it. Going from
        // area 1 to area 2 of the same level gives 2.
        kind = static_cast<uint8_t>(area) == area_index::load(rdram, lw(rdram, global::area_record)) ? 3 : 2;
    } else {
        kind = 1;
    }
    request_kind::store(rdram, request, kind);
    request_level::store(rdram, request, static_cast<uint8_t>(level));
    request_area::store(rdram, request, static_cast<uint8_t>(area));
    request_node::store(rdram, request, static_cast<uint8_t>(node));
    request_argument::store(rdram, request, gpr(ctx, reg::a3));
}

// Counts the pending warp down and performs it at 0.
GVDA_FUNC(func_8024AEDC) {
    const int32_t op = lh(rdram, pending_op);
    if (op == 0) {
        return;
    }
    const int16_t timer = static_cast<int16_t>(lh(rdram, pending_timer) - 1);
    sh(rdram, pending_timer, static_cast<uint16_t>(timer));
    // The warp runs on the call that brings the timer to exactly 0, so a timer set to 1 fires at
    // once. The operation is not cleared here; the next call counts to -1 and returns.
    if (timer != 0) {
        return;
    }
    GVDA_CALL(func_802D8D90);
    // Bit 0x10 is set in operations 16 to 31, which includes 20 to 25 handled below. This check
    // comes first and so overrides the hold flag.
    if (lbu(rdram, global::data_8032d58c) != 0 && (op & 0x10) != 0) {
        exit_with(rdram, ctx, -9);
        return;
    }
    if (lw(rdram, global::hold_flag) != 0) {
        // Operation 25 has no case in the switch. It gives -8 here and otherwise runs as an
        // ordinary node warp.
        exit_with(rdram, ctx, op == 25 ? -8 : -2);
        return;
    }
    switch (op) {
    case 20:
        GVDA_CALL(func_80279BC8);
        exit_with(rdram, ctx, -3);
        break;
    case 21:
        exit_with(rdram, ctx, -1);
        call4(rdram, ctx, callee_slots[fn::func_8032180C], 2, 0x3F0);
        break;
    case 22: exit_with(rdram, ctx, -2); break;
    case 23: {
        sw(rdram, sequence_cursor, sequence_start);
        warp_to(rdram, ctx, lbu(rdram, sequence_start), lbu(rdram, sequence_start + 1), 248, 0);
        break;
    }
    case 24: {
        call4(rdram, ctx, callee_slots[fn::func_8032174C], 2, 0x3FF);
        // The cursor moves on before it is read, so it must already point at the entry used last,
        // as operation 23 leaves it.
        const uint32_t entry = lw(rdram, sequence_cursor) + 16;
        sw(rdram, sequence_cursor, entry);
        sh(rdram, global::area_selector, static_cast<uint16_t>(lbu(rdram, entry + 2) & 7));
        // The byte at entry + 16 is the level of the following entry. A zero there marks the end
        // of the list and selects node 250 instead of 249.
        warp_to(rdram, ctx, lbu(rdram, entry), lbu(rdram, entry + 1), lbu(rdram, entry + 16) != 0 ? 249 : 250, 0);
        break;
    }
    default: {
        call4(rdram, ctx, callee_slots[fn::func_8027A9C8], static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, pending_node))));
        const uint32_t node = gpr(ctx, reg::v0);
        // The top bit of the level byte is not part of the level number: 0x86 leads to level 6.
        warp_to(rdram, ctx, node_level::load(rdram, node) & 0x7F, node_area::load(rdram, node),
                node_destination::load(rdram, node), lw(rdram, pending_arg));
        call4(rdram, ctx, callee_slots[fn::func_8027A6B0], node);
        // The kind was set by warp_to just above, so this has to come after it. Kinds 2 and 3 stay
        // inside the level and make the extra call, kind 1 does not.
        if (request_kind::load(rdram, request) != 1) {
            call4(rdram, ctx, callee_slots[fn::func_8024B798], 2, 0);
        }
        break;
    }
    }
}

// The level script's exit test: v0 = the next level or exit code once the exit timer ran out.
GVDA_FUNC(func_8024B940) {
    const int16_t timer = static_cast<int16_t>(lh(rdram, exit_timer) - 1);
    sh(rdram, exit_timer, static_cast<uint16_t>(timer));
    // The test looks for -1, so a timer of 0 ends on this call and a timer of 1 lasts one call
    // more. Until then v0 is 0.
    if (timer != -1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sh(rdram, global::cue_bits, 0);
    // A warp request takes precedence over the exit code.
    if (request_kind::load(rdram, request) != 0) {
        set_gpr(ctx, reg::v0, request_level::load(rdram, request));
    } else {
        // Sign-extended, so a stored -3 reaches the script as a negative number.
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, exit_code))));
    }
}

// Level-start reset for level a1; v0 = a1.
GVDA_FUNC(func_8024BD5C) {
    const uint32_t level = gpr(ctx, reg::a1);
    // Request and pending operation are cleared before anything is called, so a warp left from the
    // previous level cannot run in the new one.
    request_kind::store(rdram, request, 0);
    sh(rdram, pending_op, 0);
    call4(rdram, ctx, callee_slots[fn::func_80279E44], save_file_index(rdram));
    // The answer is inverted: the byte becomes 1 when func_80279E44 returns 0 for this save file.
    sb(rdram, global::together_request_id_4, gpr(ctx, reg::v0) == 0 ? 1 : 0);
    // Stored ahead of the five calls below, so they already see the new level number.
    sh(rdram, global::level_number, static_cast<uint16_t>(level));
    sh(rdram, global::selector_word, 0);
    sh(rdram, global::transition_flag, 0);
    sw(rdram, sequence_cursor, 0);
    sb(rdram, global::data_8032dd94, 0);
    GVDA_CALL(func_80254F44);
    GVDA_CALL(func_8027A698);
    GVDA_CALL(func_8027A5D4);
    GVDA_CALL(func_80287BC4);
    GVDA_CALL(func_802E3E50);
    set_gpr(ctx, reg::v0, level);
}
