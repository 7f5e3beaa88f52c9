// Node callbacks: alpha, visibility, swing and a mirrored copy.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t slot_size = 40; // records at `global::object_slots`
namespace slot {
using flags = Field<uint32_t, 0x00>;
using swings_fast = Field<uint8_t, 0x07>;
using alpha = Field<int16_t, 0x08>;
} // namespace slot

// Node fields of these callbacks.
constexpr uint32_t node_other = 0x08;      // address of another node
constexpr uint32_t node_index = 0x18;      // u32
constexpr uint32_t node_slot = 0x1C;       // s16
constexpr uint32_t node_visible = 0x1E;    // s16
constexpr uint32_t other_angle = 0x18;     // s16 of the other node

constexpr uint32_t mirror = global::data_8033b350; // the first 0x4C bytes of an object record
constexpr uint32_t mirror_threshold = 0x80336F58;  // f32 of the game image
constexpr uint32_t mirror_d1 = 0x80336F60;         // f64 of the game image
constexpr uint32_t mirror_d2 = 0x80336F68;         // f64 of the game image

uint32_t slot_at(uint32_t index) { return global::object_slots + slot_size * index; }

uint16_t counter(uint8_t* rdram) { return lhu(rdram, global::tick_counter); }

} // namespace

// Code 1: the node's alpha display list from its slot record; v0 the list, or 0.
GVDA_FUNC(func_802770A4) {
    const uint32_t code = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    uint32_t list = 0;
    if (code == 1) {
        const uint32_t r = slot_at(lw(rdram, node + node_index));
        const int16_t value = slot::alpha::load(rdram, r);
        const uint32_t alpha = (value & 0x100) ? (value & 0xFF) : 255;
        set_gpr(ctx, reg::a0, node);
        set_gpr(ctx, reg::a1, alpha);
        GVDA_CALL(func_80276F90);
        list = gpr(ctx, reg::v0);
    }
    set_gpr(ctx, reg::v0, list);
}

// Code 1: the node is visible (+0x1E = 1) unless its slot record has bit 0x200; v0 = 0.
GVDA_FUNC(func_80277150) {
    const uint32_t code = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    if (code == 1) {
        const uint32_t r = slot_at(static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, node + node_slot))));
        sh(rdram, node + node_visible, (slot::flags::load(rdram, r) & 0x200u) == 0 ? 1 : 0);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Code 1: swings the angle of the linked node with the frame counter; v0 = 0.
GVDA_FUNC(func_80277824) {
    const uint32_t code = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    if (code == 1) {
        const uint32_t index = lw(rdram, node + node_index);
        const uint32_t r = slot_at(index >> 1);
        int32_t a;
        if (slot::swings_fast::load(rdram, r) != 0) {
            const float c = lwc1(rdram, cosine_table + 4 * (512u * (counter(rdram) & 7)));
            a = trunc_w((c + 1.0f) * 6144.0f);
        } else {
            const float c = lwc1(rdram, cosine_table + 4 * (256u * (counter(rdram) & 15)));
            a = trunc_w((c + 1.0f) * 4096.0f);
        }
        const uint32_t other = lw(rdram, node + node_other);
        sh(rdram, other + other_angle, static_cast<uint16_t>((index & 1) ? a : -a));
    }
    set_gpr(ctx, reg::v0, 0);
}

// The mirrored copy of the player's object: set up (0), copied and mirrored (1), animated (2),
// drawn (3); v0 = 0.
GVDA_FUNC(func_80277B14) {
    const uint32_t code = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    if (code == 0) {
        StackFrame frame(ctx, 0x20);
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, mirror);
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, global::position_sum_start);
        sw(rdram, frame.outgoing_arg(0), global::rom_vector);
        sw(rdram, frame.outgoing_arg(1), global::data_80385fe4);
        GVDA_CALL(func_8037B9E0);
    } else if (code == 1) {
        const uint32_t c = player::object::load(rdram, player::address);
        if (object::node_pos_x::load(rdram, c) > lwc1(rdram, mirror_threshold)) {
            sw(rdram, mirror + 0x14, lw(rdram, c + 0x14));
            sb(rdram, mirror + 0x18, lbu(rdram, c + 0x18));
            set_gpr(ctx, reg::a0, mirror + 0x1A);
            set_gpr(ctx, reg::a1, c + 0x1A);
            GVDA_CALL(func_8037893C);
            for (const uint32_t vector : {0x20u, 0x2Cu}) {
                set_gpr(ctx, reg::a0, mirror + vector);
                set_gpr(ctx, reg::a1, c + vector);
                GVDA_CALL(func_80378800);
            }
            for (uint32_t offset = 0x38; offset <= 0x48; offset += 4) {
                sw(rdram, mirror + offset, lw(rdram, c + offset));
            }
            const double x = lwc1(rdram, mirror + 0x20);
            const float reflected = static_cast<float>(ldc1(rdram, mirror_d1) - x);
            swc1(rdram, mirror + 0x20, static_cast<float>(ldc1(rdram, mirror_d2) + static_cast<double>(reflected)));
            sh(rdram, mirror + 0x1C, static_cast<uint16_t>(-lh(rdram, mirror + 0x1C)));
            swc1(rdram, mirror + 0x2C, -lwc1(rdram, mirror + 0x2C));
            sh(rdram, mirror + 0x02, static_cast<uint16_t>(lhu(rdram, mirror + 0x02) | 0x0001));
        } else {
            sh(rdram, mirror + 0x02, static_cast<uint16_t>(lhu(rdram, mirror + 0x02) & ~0x0001));
        }
    } else if (code == 2) {
        set_gpr(ctx, reg::a0, mirror);
        GVDA_CALL(func_8037C0BC);
    } else if (code == 3) {
        set_gpr(ctx, reg::a0, node);
        set_gpr(ctx, reg::a1, mirror);
        GVDA_CALL(func_8037C044);
    }
    set_gpr(ctx, reg::v0, 0);
}
