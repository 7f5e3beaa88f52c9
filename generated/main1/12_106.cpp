// Player interactions with objects.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

// Resolves contact between the player and objects, with arguments and results passed in the
// emulated registers and lasting state kept in the player and object records. func_802503F0 drives
// it: for each pending kind in table order it looks up the object and calls the table's handler
// with the record in a0, the mask in a1 and the object in a2. func_8024DBF0 and func_8024F6A4 take
// their arguments in that form, and a non-zero v0 from a handler ends the pass. The remaining
// routines test scripts, angles and actions, push the player out of an object, or probe ahead.
// Calls overwrite registers, so arguments are copied to locals first.
constexpr uint32_t interaction_table = 0x8032D950; // 31 x {u32 mask, u32 handler}, game data
// Must match the table's length: the pass reads 8 bytes per entry, mask at +0 and handler at +4,
// so the last entry, number 30, lies at 0x8032D950 + 240 = 0x8032DA40.
constexpr uint32_t interaction_kinds = 31;

using counter_26 = Field<int16_t, 0x26>;
using pending_interactions = Field<uint32_t, 0xA4>;
using byte_b3 = Field<uint8_t, 0xB3>;
using object_bits_70 = Field<uint32_t, 0x70>;
using object_value_180 = Field<int32_t, 0x180>;

// The script address of `obj` in segment-19 form.
uint32_t script_of(uint8_t* rdram, velkor_context* ctx, uint32_t obj) {
    set_gpr(ctx, reg::a0, 19);
    set_gpr(ctx, reg::a1, object::behaviour_script::load(rdram, obj));
    GVDA_CALL(func_80277FA8);
    return gpr(ctx, reg::v0);
}



// Both limits count as inside. Callers narrow the difference of two yaws to 16 bits first, so it
// wraps to the short way round: 32000 - (-32000) = 64000 becomes -1536, which is within 10922.
bool within(int16_t d, int32_t limit) { return -limit <= d && d <= limit; }

} // namespace

// v0 = 1, 4, 8 or 2 for the four door scripts of object a0, else 0.
GVDA_FUNC(func_8024BFF0) {
    const uint32_t script = script_of(rdram, ctx, gpr(ctx, reg::a0));
    // The four results are separate bits; a script that matches none keeps 0.
    uint32_t kind = 0;
    if (script == 0x13003DF8) {
        kind = 1;
    } else if (script == 0x13003DD8) {
        kind = 4;
    } else if (script == 0x13003DB8) {
        kind = 8;
    } else if (script == 0x13003E1C) {
        kind = 2;
    }
    set_gpr(ctx, reg::v0, kind);
}

// Makes the object of the current interaction the held object when none is held.
GVDA_FUNC(func_8024C66C) {
    const uint32_t record = gpr(ctx, reg::a0);
    if (player::held_object::load(rdram, record) != 0) {
        return;
    }
    // An object already held is never replaced. used_object has to be set before this call, since
    // its value is taken over as it is.
    player::held_object::store(rdram, record, player::used_object::load(rdram, record));
    set_gpr(ctx, reg::a0, player::held_object::load(rdram, record));
    set_gpr(ctx, reg::a1, 0x13003464);
    GVDA_CALL(func_8029E1B0);
}

// v0 = 1 when player a0's action lets it take part with object a1.
GVDA_FUNC(func_8024CB58) {
    const uint32_t record = gpr(ctx, reg::a0), obj = gpr(ctx, reg::a1);
    const uint32_t action = player::action::load(rdram, record);
    uint32_t result = 0;
    // The first pair of actions depends on the object, whose sub-flag 0x4 must be clear. The
    // second pair depends on the player, whose action argument must be below 2. Other actions give
    // 0.
    if (action == 0x00880456 || action == 0x0188088A) {
        result = (object::interaction_sub_flags::load(rdram, obj) & 0x4) == 0 ? 1 : 0;
    } else if (action == 0x00800380 || action == 0x00800457) {
        result = player::action_argument::load(rdram, record) < 2 ? 1 : 0;
    }
    set_gpr(ctx, reg::v0, result);
}

// Starts the interaction with the object being interacted with when the player faces
// it; v0 = non-zero when it starts.
GVDA_FUNC(func_8024CC7C) {
    const uint32_t record = gpr(ctx, reg::a0);
    if ((player::input::load(rdram, record) & 0x800) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t obj = player::interact_object::load(rdram, record);
    uint32_t result = 0;
    // This script is judged by the object's own heading, with a limit of 21845 (a third of a turn)
    // either way. On success the player's yaw snaps to that heading and the result is that of the
    // action change.
    if (script_of(rdram, ctx, obj) == 0x13001850) {
        const int16_t heading = object::heading_s16::load(rdram, obj);
        if (within(static_cast<int16_t>(player::facing_yaw::load(rdram, record) - heading), 21845)) {
            player::facing_yaw::store(rdram, record, heading);
            player::used_object::store(rdram, record, obj);
            result = change_action(rdram, ctx, record, 0x00000390);
        }
    } else {
        set_gpr(ctx, reg::a0, record);
        set_gpr(ctx, reg::a1, obj);
        GVDA_CALL(func_8024C16C);
        // Here the yaw returned by func_8024C16C is compared with the facing yaw, within 10922 (a
        // sixth of a turn) either way. The player's yaw is left as it is.
        if (within(static_cast<int16_t>(gpr(ctx, reg::v0) - player::facing_yaw::load(rdram, record)), 10922)) {
            player::used_object::store(rdram, record, obj);
            const uint32_t action = player::action::load(rdram, record);
            // With action bit 0x800 set the action stays unchanged, yet the result is still 1 and
            // used_object is already stored.
            if ((action & 0x800) == 0) {
                change_action(rdram, ctx, record, (action & 0x80000) != 0 ? 0x00000385 : 0x00000383);
            }
            result = 1;
        }
    }
    set_gpr(ctx, reg::v0, result);
}

// Pushes player a0 out of object a1's radius plus a2, when there is floor there.
GVDA_FUNC(func_8024D578) {
    const uint32_t record = gpr(ctx, reg::a0), obj = gpr(ctx, reg::a1);
    const float extra = bits_to_f32(gpr(ctx, reg::a2));
    // The distance to keep is the sum of both hit radii and the extra margin, which arrives in a2
    // as the bits of a float.
    const float r = extra + (object::hit_radius::load(rdram, obj) +
                             object::hit_radius::load(rdram, player::object::load(rdram, record)));
    const float ox = object::pos_x::load(rdram, obj), oz = object::pos_z::load(rdram, obj);
    const float dx = player::pos_x::load(rdram, record) - ox;
    const float dz = player::pos_z::load(rdram, record) - oz;
    set_f32(ctx, 12, dz * dz + dx * dx);
    GVDA_CALL(func_80323A50);
    const float l = get_f32(ctx, 0);
    // At exactly the wanted distance nothing moves, and a NaN distance also returns here.
    if (!(l < r)) {
        return;
    }
    uint16_t yaw;
    // With both centres at the same spot there is no direction to push in, so the player's facing
    // yaw is used instead.
    if (l != 0.0f) {
        set_f32(ctx, 12, dz);
        set_f32(ctx, 14, dx);
        GVDA_CALL(func_8037A9A8);
        yaw = static_cast<uint16_t>(gpr(ctx, reg::v0));
    } else {
        yaw = static_cast<uint16_t>(player::facing_yaw::load(rdram, record));
    }
    // The new x and z live in the emulated stack because the callees take addresses in game
    // memory. With offsets dx 30 and dz 40 the distance is 50; if r is 100, the point becomes ox +
    // 60, oz + 80, in the same direction but at distance r.
    StackFrame frame(ctx, 0x38);
    const uint32_t nx = frame.slot(0x20), nz = frame.slot(0x24), floor = frame.slot(0x28);
    swc1(rdram, nx, ox + r * sine(rdram, yaw));
    swc1(rdram, nz, oz + r * cosine(rdram, yaw));
    set_gpr(ctx, reg::a0, nx);
    set_gpr(ctx, reg::a1, player::pos_y::at(record));
    set_gpr(ctx, reg::a2, nz);
    set_gpr(ctx, reg::a3, f32_to_bits(60.0f));
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(50.0f));
    GVDA_CALL(func_80380DE8);
    // x and z are read back from the stack, since func_80380DE8 received their addresses and may
    // have changed them.
    set_fpr_bits(ctx, 12, lw(rdram, nx));
    set_fpr_bits(ctx, 14, lw(rdram, player::pos_y::at(record)));
    set_gpr(ctx, reg::a2, lw(rdram, nz));
    set_gpr(ctx, reg::a3, floor);
    GVDA_CALL(func_80381900);
    // The record's x and z change only when a floor was written to the slot; otherwise the player
    // keeps the old x and z.
    if (lw(rdram, floor) != 0) {
        sw(rdram, player::pos_x::at(record), lw(rdram, nx));
        sw(rdram, player::pos_z::at(record), lw(rdram, nz));
    }
}

// v0 = 1 when player a0 is in front of object a1 (within a quarter turn of its
// heading), else 2.
GVDA_FUNC(func_8024D804) {
    const uint32_t record = gpr(ctx, reg::a0), obj = gpr(ctx, reg::a1);
    // The vector runs from the player to the object, so 1 means that this direction lies within a
    // quarter turn of the object's heading, the exact quarter included. With heading 0 and the
    // object 100 further along z, the yaw is 0 and the result is 1.
    set_f32(ctx, 12, object::pos_z::load(rdram, obj) - player::pos_z::load(rdram, record));
    set_f32(ctx, 14, object::pos_x::load(rdram, obj) - player::pos_x::load(rdram, record));
    GVDA_CALL(func_8037A9A8);
    const int16_t d = static_cast<int16_t>(object::heading::load(rdram, obj) - gpr_s(ctx, reg::v0));
    set_gpr(ctx, reg::v0, within(d, 16384) ? 1 : 2);
}

// Interaction handler: adds 4 x the object's +0x180 to the player's byte +0xB3.
GVDA_FUNC(func_8024DBF0) {
    const uint32_t record = gpr(ctx, reg::a0), obj = gpr(ctx, reg::a2);
    // The sum is cut to a byte: 250 + 4 * 3 = 262 stores 6.
    byte_b3::store(rdram, record,
                   static_cast<uint8_t>(byte_b3::load(rdram, record) + 4 * object_value_180::load(rdram, obj)));
    // 0x8000 is the bit func_802503F0 tests before it calls a handler, so the object is passed
    // over while the bit stays set. The store replaces the whole word.
    object::interaction::store(rdram, obj, 0x8000);
    set_gpr(ctx, reg::v0, 0);
}

// Interaction handler: grabs object a2 or is pushed out of it.
GVDA_FUNC(func_8024F6A4) {
    const uint32_t record = gpr(ctx, reg::a0), obj = gpr(ctx, reg::a2);
    if ((player::action::load(rdram, record) & 0x10000) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, obj);
    GVDA_CALL(func_8024C1D8);
    const uint32_t kind = gpr(ctx, reg::v0);
    const uint32_t action = player::action::load(rdram, record);
    // Kind 64 leads to a grab, and the two action words do so whatever the kind is.
    if (kind == 64 || action == 0x04000440 || action == 0x00000442) {
        player::interact_object::store(rdram, record, obj);
        player::used_object::store(rdram, record, obj);
        player::released_object::store(rdram, record, obj);
        set_gpr(ctx, reg::a0, obj);
        set_gpr(ctx, reg::a1, kind);
        GVDA_CALL(func_8024C51C);
        set_gpr(ctx, reg::a0, record);
        GVDA_CALL(func_802521A0);
        GVDA_CALL(func_80249310);
        set_gpr(ctx, reg::a0, record);
        GVDA_CALL(func_8024C6C0);
        // This change comes last because its v0 is left as the handler's result; being non-zero,
        // it ends the pass over pending kinds.
        change_action(rdram, ctx, record, 0x20810446);
        return;
    }
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, obj);
    set_gpr(ctx, reg::a2, f32_to_bits(2.0f));
    GVDA_CALL(func_8024D578);
    set_gpr(ctx, reg::v0, 0);
}

// Probes in front of player a0 while any of state flags 0x700000 is set.
GVDA_FUNC(func_80250230) {
    const uint32_t record = gpr(ctx, reg::a0);
    if ((player::state_flags::load(rdram, record) & 0x700000) == 0) {
        return;
    }
    const uint16_t yaw = static_cast<uint16_t>(player::facing_yaw::load(rdram, record));
    StackFrame frame(ctx, 0x30);
    const uint32_t probe = frame.slot(0x1C);
    // The probe point is 50 units ahead of the player at the player's own height, stored as three
    // consecutive floats.
    swc1(rdram, probe + 0, player::pos_x::load(rdram, record) + sine(rdram, yaw) * 50.0f);
    swc1(rdram, probe + 4, player::pos_y::load(rdram, record));
    swc1(rdram, probe + 8, player::pos_z::load(rdram, record) + cosine(rdram, yaw) * 50.0f);
    set_gpr(ctx, reg::a0, probe);
    set_gpr(ctx, reg::a1, f32_to_bits(80.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(5.0f));
    GVDA_CALL(func_80251A48);
    if (gpr(ctx, reg::v0) == 0) {
        return;
    }
    const uint32_t action = player::action::load(rdram, record);
    // A player already in this action and moving backwards is left alone, so the -48 passed below
    // is not applied again while the speed is negative.
    if (action == 0x00800457 && !(player::forward_speed::load(rdram, record) >= 0.0f)) {
        return;
    }
    // The action word is written directly, without going through change_action.
    if (action == 0x00800380) {
        player::action::store(rdram, record, 0x00800457);
    }
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, f32_to_bits(-48.0f));
    GVDA_CALL(func_80251708);
    queue_at_player(rdram, ctx, record, 0x0444B081);
    player::frame_flags::store(rdram, record, player::frame_flags::load(rdram, record) | 0x40000);
}

// The per-frame pass over player a0's pending interactions.
GVDA_FUNC(func_802503F0) {
    const uint32_t record = gpr(ctx, reg::a0);
    sb(rdram, global::touch_flag, 0);
    const bool blocked =
        (player::action::load(rdram, record) & 0x20000) != 0 || counter_26::load(rdram, record) != 0;
    sh(rdram, global::touch_block, blocked ? 1 : 0);
    if ((player::action::load(rdram, record) & 0x1000) == 0 && pending_interactions::load(rdram, record) != 0) {
        for (uint32_t i = 0; i < interaction_kinds; ++i) {
            const uint32_t mask = lw(rdram, interaction_table + 8 * i);
            if ((pending_interactions::load(rdram, record) & mask) == 0) {
                continue;
            }
            set_gpr(ctx, reg::a0, record);
            set_gpr(ctx, reg::a1, mask);
            GVDA_CALL(func_8024CBFC);
            const uint32_t obj = gpr(ctx, reg::v0);
            // The kind's bits are cleared before the handler runs, and also when the object is
            // skipped for its 0x8000 bit, so no kind is taken twice. Bits shared with a later mask
            // vanish too.
            pending_interactions::store(rdram, record, pending_interactions::load(rdram, record) & ~mask);
            if ((object::interaction::load(rdram, obj) & 0x8000) == 0) {
                set_gpr(ctx, reg::a0, record);
                set_gpr(ctx, reg::a1, mask);
                set_gpr(ctx, reg::a2, obj);
                call_indirect(rdram, ctx, lw(rdram, interaction_table + 8 * i + 4));
                // Table order is therefore priority: after a non-zero result the later kinds are
                // not called and their bits stay pending.
                if (gpr(ctx, reg::v0) != 0) {
                    break;
                }
            }
        }
    }
    // Read after the handlers, so a value they store is the one counted down. A non-zero touch
    // flag holds the counter for this pass; otherwise 3 becomes 2, and 0 stays.
    const int16_t counter = counter_26::load(rdram, record);
    if (counter > 0 && lbu(rdram, global::touch_flag) == 0) {
        counter_26::store(rdram, record, static_cast<int16_t>(counter - 1));
    }
    // The probe has to run before flags 0x700000 are cleared, because it returns at once without
    // them.
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_80250230);
    player::state_flags::store(rdram, record, player::state_flags::load(rdram, record) & ~0x700000u);
    const uint32_t bits = object_bits_70::load(rdram, player::object::load(rdram, record));
    // Both bits of 0x804 must be clear for the collect flag to be reset.
    if ((bits & 0x804) == 0) {
        sb(rdram, global::collect_flag, 0);
    }
    if ((bits & 0x2000) == 0) {
        sb(rdram, global::data_8032da94, 0);
    }
}

// Queues the low-height warning sound when player a0 is near the floor and the request
// of kind 19 lasts 20.
GVDA_FUNC(func_802505C8) {
    const uint32_t record = gpr(ctx, reg::a0);
    if (!(player::pos_y::load(rdram, record) < player::floor_height::load(rdram, record) + 2048.0f)) {
        return;
    }
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, 19);
    GVDA_CALL(func_8024A9CC);
    // State flag 0x40000 keeps the sound silent even when the returned value is 20.
    if (gpr(ctx, reg::v0) == 20 && (player::state_flags::load(rdram, record) & 0x40000) == 0) {
        queue_at_player(rdram, ctx, record, 0x2410C081);
    }
}
