// Object routines and display-node callbacks.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Three display-node callbacks share one calling form, with the pass in a0 and the node in a1.
// They touch nodes only on pass 1 and return 0 in v0, and func_802771BC and func_80277740 find
// their 40-byte slot through the index stored in the node. func_802763D4 takes the same arguments
// but also reacts to pass 3, and on pass 1 hands over to another routine. The two object routines
// take no arguments and work on the current object, whose pointer is read again for each access.
constexpr uint32_t drawing_pass = 1;
constexpr uint32_t context_3 = 3;
constexpr uint32_t slot_size = 40;
constexpr uint32_t case_pattern = 0x8032DD50; // 7 x s8
constexpr uint32_t case_pattern_length = 7;
constexpr uint32_t scale_steps = 0x8032DD58;  // rows of 6 x s8
constexpr uint32_t tick_seen = 0x8032DD6C;
constexpr int16_t sibling_type_21 = 21;
// Nodes cannot overlap, so a ring has fewer nodes than RDRAM holds 20-byte records.
constexpr uint32_t sibling_ring_bound = 0x800000 / 20;

using node_scale = Field<float, 0x18>;
using node_slot = Field<int16_t, 0x1C>;
using node_slot_word = Field<uint32_t, 0x1C>;
using slot_options = Field<int8_t, 0x04>;
using slot_forced_case = Field<int8_t, 0x05>;
using slot_countdown = Field<uint8_t, 0x0B>;

uint32_t slot_record(uint8_t* rdram, uint32_t graph_node) {
    // The index is signed and the product wraps modulo 2^32, so index 3 gives the base + 120 and
    // index -1 gives the base - 40.
    return global::object_slots + slot_size * static_cast<uint32_t>(static_cast<int32_t>(node_slot::load(rdram, graph_node)));
}

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

} // namespace

// View callback: hands the camera vectors and two node words to the view routine.
GVDA_FUNC(func_802763D4) {
    const uint32_t pass = gpr(ctx, reg::a0);
    const uint32_t graph_node = gpr(ctx, reg::a1);
    // Pass 3 clears the parameter word and then also leaves through the next test, because 3 is
    // not the drawing pass.
    if (pass == context_3) {
        node::callback_parameter::store(rdram, graph_node, 0);
    }
    if (pass != drawing_pass) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    StackFrame frame(ctx, 0x38);
    // Follows three pointers: the root, the word at its +0x20, and the first word of what that
    // points to.
    const uint32_t view = lw(rdram, lw(rdram, lw(rdram, global::scene_root) + 0x20));
    const uint32_t m = lw(rdram, view + 0x0C);
    set_gpr(ctx, reg::a0, 0);
    // Passes all 32 bits at +0x1C, where the slot callbacks read only a signed halfword.
    set_gpr(ctx, reg::a1, node_slot_word::load(rdram, graph_node));
    set_gpr(ctx, reg::a2, lw(rdram, m + 0x1C));
    set_gpr(ctx, reg::a3, lw(rdram, global::camera_position));
    // Four arguments fit in registers, so the rest of the position and the whole focus go on the
    // stack. Nothing sets v0 after the call, so the caller sees what the call left there.
    sw(rdram, frame.outgoing_arg(0), lw(rdram, global::camera_position + 4));
    sw(rdram, frame.outgoing_arg(1), lw(rdram, global::camera_position + 8));
    sw(rdram, frame.outgoing_arg(2), lw(rdram, global::camera_focus));
    sw(rdram, frame.outgoing_arg(3), lw(rdram, global::camera_focus + 4));
    sw(rdram, frame.outgoing_arg(4), lw(rdram, global::camera_focus + 8));
    GVDA_CALL(func_802CFEF4);
}

// Per-frame routine: while drawn, runs the routine of the state at +0x110.
GVDA_FUNC(func_8027684C) {
    if ((object::node_flags::load(rdram, current(rdram)) & 1) == 0) {
        return;
    }
    // Cleared before the state routine runs, so a value that routine stores here survives the
    // frame. While the object is not drawn, the old value stays.
    sw(rdram, current(rdram) + 0x190, 0);
    switch (lw(rdram, current(rdram) + 0x110)) {
    case 0: GVDA_CALL(func_8027657C); break;
    case 1: GVDA_CALL(func_802765FC); break;
    case 2: GVDA_CALL(func_802767B8); break;
    case 3: GVDA_CALL(func_80276804); break;
    case 4: GVDA_CALL(func_802766B4); break;
    default: break;
    }
}

// One-time set-up: placed 30 units to the side of the player's facing, 160 up.
GVDA_FUNC(func_80276BB8) {
    swc1(rdram, current(rdram) + 0x108, 0.0f);
    swc1(rdram, current(rdram) + 0x10C, 0.0f);
    // No case of the switch in func_8027684C matches 4096, which is stored at the same offset that
    // routine reads.
    sw(rdram, current(rdram) + 0x110, 4096);
    const int16_t facing = player::facing_yaw::load(rdram, lw(rdram, global::player_state_pointer));
    // The cast wraps the quarter turn into 0 to 65535. Facing 0 becomes 0xC000, where the sine is
    // -1 and the cosine 0, so x moves by -30 and z stays.
    const uint32_t a = static_cast<uint16_t>(facing - 0x4000);
    // The offsets are added to the object's own position, so a second run would move it again.
    object::pos_x::store(rdram, current(rdram), object::pos_x::load(rdram, current(rdram)) + sine(rdram, a) * 30.0f);
    object::pos_y::store(rdram, current(rdram), object::pos_y::load(rdram, current(rdram)) + 160.0f);
    object::pos_z::store(rdram, current(rdram), object::pos_z::load(rdram, current(rdram)) + cosine(rdram, a) * 30.0f);
    object::heading::store(rdram, current(rdram), 30720);
    set_gpr(ctx, reg::a0, current(rdram));
    // With an integer first argument, the calling convention passes this float as raw bits in a1.
    set_gpr(ctx, reg::a1, f32_to_bits(0.5f));
    GVDA_CALL(func_8029F404);
}

// Switch callback: a forced case, or the slot's phase of the cycling pattern.
GVDA_FUNC(func_802771BC) {
    const uint32_t graph_node = gpr(ctx, reg::a1);
    if (gpr(ctx, reg::a0) == drawing_pass) {
        const uint32_t slot = slot_record(rdram, graph_node);
        const int32_t forced = slot_forced_case::load(rdram, slot);
        int32_t selected = 0;
        if (forced != 0) {
            // Forced values count from 1 so that 0 can mean "not forced": a stored 3 selects case
            // 2.
            selected = forced - 1;
        } else {
            const int32_t index = node_slot::load(rdram, graph_node);
            // One cycle is 32 steps of two ticks, and each index shifts it by 16 steps, so odd
            // slots run half a cycle from even ones. At tick 40, index 1 gives (32 + 40) >> 1 =
            // 36, & 31 = 4, a pattern step. Index 0 gives 20, past the pattern, hence case 0.
            const uint32_t c = (static_cast<uint32_t>(index * 32 + lhu(rdram, global::tick_counter)) >> 1) & 31;
            selected = c < case_pattern_length ? lb(rdram, case_pattern + c) : 0;
        }
        node::selected_case::store(rdram, graph_node, static_cast<int16_t>(selected));
    }
    set_gpr(ctx, reg::v0, 0);
}

// Scale callback: the next node's scale follows the countdown of slot 0.
GVDA_FUNC(func_802775CC) {
    const uint32_t graph_node = gpr(ctx, reg::a1);
    if (gpr(ctx, reg::a0) == drawing_pass) {
        const uint32_t slot = global::object_slots;
        const uint32_t next = node::next::load(rdram, graph_node);
        // Reset first, so a node whose instance is not the chosen one goes back to normal size.
        node_scale::store(rdram, next, 1.0f);
        const uint32_t instance = node::callback_parameter::load(rdram, graph_node);
        // The countdown byte packs two values: the top two bits name the instance and the low six
        // hold the steps left. 0x43 means instance 1 with 3 steps left.
        if (instance == static_cast<uint32_t>(slot_countdown::load(rdram, slot) >> 6)) {
            // The copy holds the counter's 16 bits, so the two compare as halfwords.
            const uint16_t tick = lhu(rdram, global::tick_counter);
            // The tick check lets the count drop only once per tick, however often the node is
            // drawn. The test of the low six bits stops at zero, so the subtraction cannot borrow
            // from the instance bits: 0x40 stays 0x40.
            if (tick != lhu(rdram, tick_seen) && (slot_countdown::load(rdram, slot) & 63) != 0) {
                slot_countdown::store(rdram, slot, static_cast<uint8_t>(slot_countdown::load(rdram, slot) - 1));
                sh(rdram, tick_seen, static_cast<uint16_t>(tick));
            }
            // Uses the count after the decrement: 0x43 becomes 0x42 and reads byte 1 * 6 + 2 = 8.
            // Steps 0 to 5 stay within the instance's row.
            const int8_t tenths = lb(rdram, scale_steps + instance * 6 + (slot_countdown::load(rdram, slot) & 63));
            node_scale::store(rdram, next, static_cast<float>(tenths) / 10.0f);
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// Switch callback: case from option bit 0; option bit 1 shows the type-21 siblings.
GVDA_FUNC(func_80277740) {
    const uint32_t graph_node = gpr(ctx, reg::a1);
    if (gpr(ctx, reg::a0) == drawing_pass) {
        const uint32_t slot = slot_record(rdram, graph_node);
        node::selected_case::store(rdram, graph_node, static_cast<int16_t>(slot_options::load(rdram, slot) & 1));
        const bool shown = (slot_options::load(rdram, slot) & 2) != 0;
        uint32_t sibling = node::next::load(rdram, graph_node);
        BoundedWalk walk(sibling_ring_bound, "sibling ring of a display node");
        // The siblings form a ring, so the walk ends on returning to this node, which is itself
        // never changed. A node alone in its ring skips the loop.
        while (sibling != graph_node && walk.next()) {
            if (node::kind::load(rdram, sibling) == sibling_type_21) {
                const uint16_t flags = node::flags::load(rdram, sibling);
                // Only bit 0 changes, and it is written both ways, so siblings vanish again once
                // the option bit is cleared.
                node::flags::store(rdram, sibling, shown ? (flags | 1) : (flags & ~1u));
            }
            sibling = node::next::load(rdram, sibling);
        }
    }
    set_gpr(ctx, reg::v0, 0);
}
