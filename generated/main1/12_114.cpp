// State steps, display-node callbacks and scene bookkeeping.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

namespace gl = global;

constexpr uint32_t saved_record_stride = 112;
constexpr uint32_t node_table = gl::object_slots;     // 40-byte entries
constexpr uint32_t state_table = player::address;     // 200-byte entries
constexpr uint32_t scene_table_roots = 0x8033B8D4;    // word +4 of eight 60-byte scene records
constexpr uint32_t text_two_players_a = 0x80336F80, text_two_players_b = 0x80336F88, text_one = 0x80336F70;

using object_word_108 = Field<uint32_t, 0x108>;
using object_word_10c = Field<uint32_t, 0x10C>;
using object_word_110 = Field<uint32_t, 0x110>;

uint32_t colour_5551(uint32_t red, uint32_t green, uint32_t blue) {
    const uint32_t c = ((red & 0xFF) >> 3) << 11 | ((green & 0xFF) >> 3) << 6 | ((blue & 0xFF) >> 3) << 1 | 1;
    return c << 16 | c;
}

void queue_text(uint8_t* rdram, velkor_context* ctx, uint32_t x, uint32_t y, uint32_t text) {
    call_fn(rdram, ctx, fn::func_802D66C0, x, y, text);
}

} // namespace

// Step of the state whose exits are bits 0x400, 0x4 and 0x8.
GVDA_FUNC(func_802755FC) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint16_t h = player::input::load(rdram, record);
    if ((h & 0x400) != 0) {
        change_with_release(rdram, ctx, record, 0x00020226);
    } else if ((h & 0x4) != 0) {
        change_action(rdram, ctx, record, 0x0100088C);
    } else if ((h & 0x8) != 0) {
        change_action(rdram, ctx, record, 80);
    } else {
        call_fn(rdram, ctx, fn::func_80274EB0, record, 139, 0x08000207);
        set_gpr(ctx, reg::v0, 0);
    }
}

// Step of the state that releases what it holds on its eighth step.
GVDA_FUNC(func_802756C8) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint16_t h = player::input::load(rdram, record);
    if ((h & 0x400) != 0) {
        change_with_release(rdram, ctx, record, 0x00020226);
        return;
    }
    if ((h & 0x4) != 0) {
        change_with_release(rdram, ctx, record, 0x0100088C);
        return;
    }
    const uint16_t step = static_cast<uint16_t>(player::action_timer::load(rdram, record) + 1);
    player::action_timer::store(rdram, record, step);
    if (step == 8) {
        call_fn(rdram, ctx, fn::func_8024C6C0, record);
    }
    call_fn(rdram, ctx, fn::func_80274EB0, record, 110, 0x0C400201);
    set_gpr(ctx, reg::v0, 0);
}

// Readies the current object once the saved record's count allows its kind, else deactivates it.
GVDA_FUNC(func_80276910) {
    GVDA_CALL(func_8027A16C);
    const uint32_t flags = gpr(ctx, reg::v0);
    const int32_t count = static_cast<int32_t>(
        call_fn(rdram, ctx, fn::func_8027A010, static_cast<uint32_t>(lh(rdram, gl::save_file_number) - 1), 0, 24));
    const uint32_t o = lw(rdram, gl::current_object);
    const uint32_t kind = object::parameter_word::load(rdram, o) >> 24;
    uint32_t choice = kind;
    bool ready = true;
    switch (kind) {
    case 76:
        ready = count > 24;
        if ((flags & 0x02000000) != 0) choice = 155;
        break;
    case 82:
        ready = count > 11;
        if ((flags & 0x01000000) != 0) choice = 154;
        break;
    case 83:
        ready = count > 34;
        if ((flags & 0x04000000) != 0) choice = 156;
        break;
    default: break;
    }
    if (ready) {
        object_word_108::store(rdram, o, choice);
        object_word_10c::store(rdram, o, 0);
        object_word_110::store(rdram, o, 0);
        object::opacity::store(rdram, o, 81);
    } else {
        call_fn(rdram, ctx, fn::func_802A0568, o);
    }
}

// Display-node callback: on code 1 the node's +0x1E takes the table entry's +0x8 >> 8.
GVDA_FUNC(func_802776D8) {
    const uint32_t code = gpr(ctx, reg::a0), node = gpr(ctx, reg::a1);
    const uint32_t entry = node_table + 40 * static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, node + 0x1C)));
    if (code == 1) {
        sh(rdram, node + 0x1E, static_cast<uint16_t>(lh(rdram, entry + 0x8) >> 8));
    }
    set_gpr(ctx, reg::v0, 0);
}

// Display-node callback of the held-object node of a player state record.
GVDA_FUNC(func_8027795C) {
    const uint32_t code = gpr(ctx, reg::a0), node = gpr(ctx, reg::a1), matrix = gpr(ctx, reg::a2);
    const uint32_t entry = state_table + 200 * lw(rdram, node + 0x18);
    if (code == 1) {
        sw(rdram, node + 0x1C, 0);
        const uint32_t held = lw(rdram, entry + 0x7C);
        if (held != 0) {
            sw(rdram, node + 0x1C, held);
            const int8_t kind = lb(rdram, lw(rdram, entry + 0x98) + 10);
            auto triple = [&](int32_t x, int32_t y, int32_t z) {
                call_fn(rdram, ctx, fn::func_8037897C, node + 0x20, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                        static_cast<uint32_t>(z));
            };
            switch (kind) {
            case 1:
                if (lw_s(rdram, entry + 0x0C) < 0) {
                    triple(50, 0, 0);
                } else {
                    triple(50, 0, 110);
                }
                break;
            case 2: triple(145, -173, 180); break;
            case 3: triple(80, -270, 1260); break;
            default: break;
            }
        }
    } else if (code == 5) {
        const uint32_t camera_node = lw(rdram, gl::display_ancestor_276);
        call_fn(rdram, ctx, fn::func_8037A550, lw(rdram, entry + 0x98) + 24, matrix, lw(rdram, camera_node + 0x34));
    }
    set_gpr(ctx, reg::v0, 0);
}

// Clears bits a0 of the current saved record's flag word and marks the save changed.
GVDA_FUNC(func_8027A0F4) {
    const uint32_t bits = gpr(ctx, reg::a0);
    const uint32_t word =
        gl::flag_word_saved_record + saved_record_stride * static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, gl::save_file_number)));
    sw(rdram, word, (lw(rdram, word) & ~bits) | 1);
    sb(rdram, gl::save_dirty, 1);
}

GVDA_FUNC(func_8027A698) { sb(rdram, gl::pending_byte, 0); }

// Keeps the return point of request a0 when its byte +1 has bit 7 set.
GVDA_FUNC(func_8027A6B0) {
    const uint32_t request = gpr(ctx, reg::a0);
    const uint8_t stage = lbu(rdram, request + 1);
    if ((stage & 0x80) == 0) {
        return;
    }
    sb(rdram, gl::request_record + 0, static_cast<uint8_t>(lhu(rdram, gl::area_selector)));
    sb(rdram, gl::request_record + 1, static_cast<uint8_t>(lhu(rdram, gl::selector_word)));
    sb(rdram, gl::request_record + 2, stage & 0x7F);
    sb(rdram, gl::request_record + 3, lbu(rdram, request + 2));
    sb(rdram, gl::request_record + 4, lbu(rdram, request + 3));
}

// First fill: parameters a0, a1 and the colour (a2, a3, [sp+0x10]).
GVDA_FUNC(func_8027A7D0) {
    const uint32_t blue = stack_arg(rdram, ctx, 0);
    sw(rdram, gl::first_fill_colour, colour_5551(gpr(ctx, reg::a2), gpr(ctx, reg::a3), blue));
    sw(rdram, gl::first_fill_0, gpr(ctx, reg::a0));
    sw(rdram, gl::first_fill_1, gpr(ctx, reg::a1));
}

// Second fill colour (a0, a1, a2).
GVDA_FUNC(func_8027A83C) {
    const uint32_t red = gpr(ctx, reg::a0), green = gpr(ctx, reg::a1), blue = gpr(ctx, reg::a2);
    sw(rdram, gl::fill_colour_used_no, colour_5551(red, green, blue));
    sb(rdram, gl::transition_colour_0, static_cast<uint8_t>(red));
    sb(rdram, gl::transition_colour_1, static_cast<uint8_t>(green));
    sb(rdram, gl::transition_colour_2, static_cast<uint8_t>(blue));
}

// Blinking text: shown 20 frames of every 32.
GVDA_FUNC(func_8027A8B0) {
    if ((lw(rdram, gl::frame_counter) & 31) >= 20) {
        return;
    }
    if (lbu(rdram, gl::controller_read_enabled) != 0) {
        queue_text(rdram, ctx, 60, 38, text_two_players_a);
        queue_text(rdram, ctx, 60, 20, text_two_players_b);
    } else {
        queue_text(rdram, ctx, 160, 20, text_one);
    }
}

// Releases the current scene and the roots of all eight scene records.
GVDA_FUNC(func_8027AD74) {
    const uint32_t scene = lw(rdram, gl::area_record);
    if (scene != 0) {
        call_fn(rdram, ctx, fn::func_8037C360, lw(rdram, scene + 4), 2);
        sw(rdram, gl::area_record, 0);
        sb(rdram, gl::transition_byte, 0);
    }
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t root = scene_table_roots + 60 * i;
        if (lw(rdram, root) != 0) {
            call_fn(rdram, ctx, fn::func_8037C360, lw(rdram, root), 4);
            sw(rdram, root, 0);
        }
    }
}

// Leaves the current scene: releases its objects and its display tree.
GVDA_FUNC(func_8027AF48) {
    const uint32_t scene = lw(rdram, gl::area_record);
    if (scene == 0) {
        return;
    }
    call_fn(rdram, ctx, fn::func_8029CEDC, 0, lbu(rdram, scene));
    call_fn(rdram, ctx, fn::func_8037C360, lw(rdram, scene + 4), 2);
    sb(rdram, scene + 1, 0);
    sw(rdram, gl::area_record, 0);
    sb(rdram, gl::transition_byte, 0);
}

// Counts an update pass and runs it.
GVDA_FUNC(func_8027B164) {
    sh(rdram, gl::tick_counter, static_cast<uint16_t>(lhu(rdram, gl::tick_counter) + 1));
    call_fn(rdram, ctx, fn::func_8029D690, 0);
}

// Walks the children of node a0.
GVDA_FUNC(func_8027DE68) {
    const uint32_t child = lw(rdram, gpr(ctx, reg::a0) + 0x10);
    if (child != 0) {
        call_fn(rdram, ctx, fn::func_8027DEA8, child);
    }
}
