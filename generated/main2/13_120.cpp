// Handler of action 0x00000383 and a display-list building callback.
#include "13_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::c0;

namespace {

using held_flags = Field<uint32_t, 0x190>; // of the held object
using node_flags_s16 = Field<int16_t, 0x02>; // of the callback's record
using node_stamp = Field<int16_t, 0x18>;
using node_number = Field<int16_t, 0x1A>;
using view_position = Field<float, 0x1C>; // of the record at 0x8032DEFC
using view_focus = Field<float, 0x28>;

constexpr uint32_t field_point = global::field_record + 0x04; // f32[3]

} // namespace

// Action 0x00000383: taking an object out of a container and holding it up.
GVDA_FUNC(func_8027546C) {
    Handler h(rdram, ctx);
    const uint32_t m = h.m();
    if (((h.input() & 0x0400) != 0 && h.set_releasing(0x00020226)) ||
        ((h.input() & 0x0004) != 0 && h.set_releasing(0x0100088C))) {
        return h.finish();
    }
    if (player::action_state::load(rdram, m) == 0 && h.animation_ended()) {
        call(rdram, ctx, GVDA_SLOT(func_8024C66C), {m});
        call(rdram, ctx, GVDA_SLOT(func_80251120), {m, 0x24068081, 0x20000});
        player::action_state::store(rdram, m, 1);
    }
    if (player::action_state::load(rdram, m) == 1) {
        const uint32_t heavy = (held_flags::load(rdram, player::held_object::load(rdram, m)) & 0x4) != 0 ? 1 : 0;
        body_byte_0a::store(rdram, player::body_state::load(rdram, m), static_cast<uint8_t>(heavy + 1));
        h.animate(heavy != 0 ? 89 : 107);
        if (h.animation_ended()) {
            h.drop(0x08000207 + heavy); // the new action runs on the next frame
        }
    }
    h.run(GVDA_SLOT(func_80255A34));
    h.finish();
}

// Display-list callback (a0 call code, a1 node, a2 matrix): on code 1, once per stamp,
// a list that loads the matrix and branches to the particle field's list; code 4 sets
// the field back. v0 the list, or 0.
GVDA_FUNC(func_802761D0) {
    const uint32_t code = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    const uint32_t matrix = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x38);
    const uint32_t v1 = frame.slot(0x20), v2 = frame.slot(0x28), v3 = frame.slot(0x30);
    uint32_t list = 0;
    const uint32_t view = lw(rdram, global::display_ancestor_276);
    if (code == 1 && view != 0) {
        if (lh(rdram, global::tick_counter) != node_stamp::load(rdram, node)) {
            call(rdram, ctx, GVDA_SLOT(func_80378B34), {v1, view_focus::at(view)});
            call(rdram, ctx, GVDA_SLOT(func_80378B34), {v2, view_position::at(view)});
            call(rdram, ctx, GVDA_SLOT(func_80378B34), {v3, field_point});
            const uint32_t target = call(rdram, ctx, GVDA_SLOT(func_802DFBC8),
                                         {static_cast<uint32_t>(static_cast<int32_t>(node_number::load(rdram, node))), v3, v1, v2});
            if (target != 0) {
                // An exhausted graphics pool builds nothing.
                const uint32_t fixed = call(rdram, ctx, GVDA_SLOT(func_80278F2C), {64});
                const uint32_t built = fixed != 0 ? call(rdram, ctx, GVDA_SLOT(func_80278F2C), {16}) : 0;
                if (built != 0) {
                    list = built;
                    call(rdram, ctx, GVDA_SLOT(func_8037A434), {fixed, matrix});
                    sw(rdram, list, 0x01020040);
                    sw(rdram, list + 0x4, fixed & 0x1FFFFFFF);
                    sw(rdram, list + 0x8, 0x06010000);
                    sw(rdram, list + 0xC, target & 0x1FFFFFFF);
                    const int32_t marked = (node_flags_s16::load(rdram, node) & 0xFF) | 0x400;
                    node_flags_s16::store(rdram, node, static_cast<int16_t>(marked));
                }
            }
            node_stamp::store(rdram, node, lh(rdram, global::tick_counter));
        }
    } else if (code == 4) {
        call(rdram, ctx, GVDA_SLOT(func_8037893C), {v1, global::rom_vector});
        call(rdram, ctx, GVDA_SLOT(func_8037893C), {v2, global::rom_vector});
        call(rdram, ctx, GVDA_SLOT(func_8037893C), {v3, global::rom_vector});
        call(rdram, ctx, GVDA_SLOT(func_802DFBC8), {0, v3, v1, v2});
    }
    result(ctx, list);
}
