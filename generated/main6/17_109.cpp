// Scene-node child lists: append, move to front, entering children, the fixed node under the data node.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Puts child at the end of parent's ring of children (parent has a first child).
void link_last(uint8_t* rdram, uint32_t first, uint32_t child) {
    const uint32_t last = node::previous::load(rdram, first);
    node::previous::store(rdram, child, last);
    node::next::store(rdram, child, first);
    node::previous::store(rdram, first, child);
    node::next::store(rdram, last, child);
}

} // namespace

// Appends child (may be 0) as the last child of parent; v0 = child.
GVDA_FUNC(func_8037C044) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const uint32_t child = gpr(ctx, reg::a1);
    if (child != 0) {
        node::parent::store(rdram, child, parent);
        const uint32_t first = node::first_child::load(rdram, parent);
        if (first != 0) {
            link_last(rdram, first, child);
        } else {
            node::first_child::store(rdram, parent, child);
            node::previous::store(rdram, child, child);
            node::next::store(rdram, child, child);
        }
    }
    set_gpr(ctx, reg::v0, child);
}

// Makes a node the first child of its parent, the others keeping their order; v0 = parent.
GVDA_FUNC(func_8037C138) {
    const uint32_t n = gpr(ctx, reg::a0);
    const uint32_t parent = node::parent::load(rdram, n);
    const uint32_t first = node::first_child::load(rdram, parent);
    if (n != first) {
        if (n != node::previous::load(rdram, first)) {
            const uint32_t previous = node::previous::load(rdram, n);
            const uint32_t next = node::next::load(rdram, n);
            node::next::store(rdram, previous, next);
            node::previous::store(rdram, next, previous);
            link_last(rdram, node::first_child::load(rdram, parent), n);
        }
        node::first_child::store(rdram, parent, n);
    }
    set_gpr(ctx, reg::v0, parent);
}

// Traverses an active node's children with a1 passed on, the node held in 0x8032DEF0 meanwhile.
GVDA_FUNC(func_8037C360) {
    const uint32_t n = gpr(ctx, reg::a0);
    if ((node::flags::load(rdram, n) & 1) == 0) {
        return;
    }
    sw(rdram, global::scene_root, n);
    const uint32_t first = node::first_child::load(rdram, n);
    if (first != 0) {
        set_gpr(ctx, reg::a0, first);
        GVDA_CALL(func_8037C1E4);
    }
    sw(rdram, global::scene_root, 0);
}

// Builds a type-24 node in a0's memory, appends it to the data node at 0x8038BD88 and
// clears its active bit.
GVDA_FUNC(func_8037C3D0) {
    StackFrame frame(ctx, 0x20);
    const uint32_t memory = gpr(ctx, reg::a0);
    sw(rdram, frame.slot(0x20), memory);
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, memory);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, global::position_sum_start);
    sw(rdram, frame.outgoing_arg(0), global::rom_vector);
    sw(rdram, frame.outgoing_arg(1), global::data_80385fe4);
    GVDA_CALL(func_8037B9E0);
    set_gpr(ctx, reg::a0, global::object_parent_node);
    set_gpr(ctx, reg::a1, lw(rdram, frame.slot(0x20)));
    GVDA_CALL(func_8037C044);
    const uint32_t n = lw(rdram, frame.slot(0x20));
    node::flags::store(rdram, n, static_cast<uint16_t>(node::flags::load(rdram, n) & 0xFFFE));
}
