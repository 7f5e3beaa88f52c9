// Water surfaces, scrolling textures and graph-node display routines.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

// Value of a0 on which the node routines here do their work. With another value they return 0, and
// some reset their state first.
constexpr uint32_t drawing = 1;
constexpr uint32_t water_regions = global::water_regions;
constexpr uint32_t water_tint_mode = 0x80330F38;   // s8
constexpr uint32_t water_height_input = global::water_height_input; // f32
// Latch of func_802D0080: nonzero once the heights are written for the current drawing run.
constexpr uint32_t water_heights_set = 0x80330F40;
constexpr uint32_t water_low_level = 0x80338160;    // f64
constexpr uint32_t scroll_stamp_a = global::data_80330f30; // s16
constexpr uint32_t scroll_stamp_b = global::data_80330f34; // s16
constexpr uint32_t scroll_table = global::scroll_table;
constexpr uint32_t scroll_entry_size = 36;
constexpr uint32_t tick_now = global::tick_counter_80331358;    // s16
constexpr uint32_t tick_before = global::tick_counter_8033135c; // s16
constexpr uint32_t view_height = global::camera_extra_height; // f32
constexpr uint32_t water_layer_mark = global::data_803612e0; // s16
constexpr uint32_t floor_type_out = global::trigger_code;  // s16
constexpr uint32_t floor_point_out = global::data_80361304; // f32 x 3
constexpr uint32_t s8_positive_factor = 0x80338188; // f64
constexpr uint32_t mesh_size_divisor = 0x80338190;  // f64
constexpr uint32_t compared_counter = global::data_8033b264; // s16
// Regions follow a leading s16 count, so entry i starts at regions + 2 + 12 * i. Its first s16 is
// passed on when drawing and its height is the s16 at +10.
constexpr uint32_t region_size = 12;

constexpr uint32_t cmd_call = 0x06000000;
constexpr uint32_t cmd_end = 0xB8000000;
constexpr uint32_t cmd_pipe_sync = 0xE7000000;
constexpr uint32_t cmd_texture_image = 0xFD100000;
// Drops the top three address bits: 0x80123456 becomes 0x00123456. A segmented address such as
// 0x02017670 passes unchanged.
constexpr uint32_t segment_mask = 0x1FFFFFFF;
// The table ends at an entry with no data; entries cannot outnumber what RDRAM holds.
constexpr uint32_t scroll_table_bound = 0x800000 / scroll_entry_size;

using node_parameter = Field<int32_t, 0x18>;
using scroll_id = Field<int32_t, 0x00>;
using scroll_data = Field<uint32_t, 0x0C>;
using scroll_layer = Field<int32_t, 0x20>;

// The layer sits in the high byte of the flags and the low byte is kept: flags 0x0123 with layer 7
// become 0x0723.
void set_layer(uint8_t* rdram, uint32_t graph_node, uint32_t layer) {
    node::flags::store(rdram, graph_node, static_cast<uint16_t>((node::flags::load(rdram, graph_node) & 0xFF) | (layer << 8)));
}

// Returns 0 when no block can be had, and each caller checks for that before writing.
uint32_t frame_alloc(uint8_t* rdram, velkor_context* ctx, uint32_t size) {
    set_gpr(ctx, reg::a0, size);
    GVDA_CALL(func_80278F2C);
    return gpr(ctx, reg::v0);
}

uint32_t segment_address(uint8_t* rdram, velkor_context* ctx, uint32_t segmented) {
    set_gpr(ctx, reg::a0, segmented);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}

// Writes one command at `cursor` and gives the next slot.
uint32_t put_command(uint8_t* rdram, uint32_t cursor, uint32_t word0, uint32_t word1) {
    sw(rdram, cursor, word0);
    sw(rdram, cursor + 4, word1);
    return cursor + 8;
}

// Cuts to 16 bits and then extends the sign, so 0xFFFF is passed as 0xFFFFFFFF.
uint32_t s16_arg(int32_t value) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value))); }

} // namespace

// Water heights of the area's regions, set once per drawing run.
GVDA_FUNC(func_802D0080) {
    const uint32_t regions = lw(rdram, water_regions);
    if (gpr(ctx, reg::a0) == drawing) {
        // The latch is set only when regions exist, so a drawing call that finds none tries again
        // next time.
        if (regions != 0 && lw(rdram, water_heights_set) == 0) {
            const float input = lwc1(rdram, water_height_input);
            int16_t height = 2816;
            // The low limit is tested first and includes equality. Above it, an input under 1600
            // gives 1024, and 1600 or more keeps 2816.
            if (ldc1(rdram, water_low_level) >= static_cast<double>(input)) {
                height = 31;
            } else if (input < 1600.0f) {
                height = 1024;
            }
            const int32_t count = lh(rdram, regions);
            for (int32_t i = 0; i < count; ++i) {
                sh(rdram, regions + 2 + region_size * static_cast<uint32_t>(i) + 10, static_cast<uint16_t>(height));
            }
            sw(rdram, water_heights_set, 1);
        }
    } else {
        // Any call that is not drawing clears the latch, so the next drawing run reads the input
        // again.
        sw(rdram, water_heights_set, 0);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Display list of the area's water regions.
GVDA_FUNC(func_802D104C) {
    const uint32_t graph_node = gpr(ctx, reg::a1);
    if (gpr(ctx, reg::a0) != drawing) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Reset on each draw, because func_802D0254 reads the mode for its vertex colours and an
    // earlier surface may have left a tint.
    sb(rdram, water_tint_mode, 0);
    const uint32_t regions = lw(rdram, water_regions);
    if (regions == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int32_t count = lh(rdram, regions);
    StackFrame frame(ctx, 0x30);
    // One 8-byte call per region, plus 24 bytes for the closing call, the end command and one more
    // command. Three regions take 48 bytes.
    const uint32_t dl = frame_alloc(rdram, ctx, static_cast<uint32_t>(8 * count + 24));
    if (dl == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int32_t parameter = node_parameter::load(rdram, graph_node);
    // This surface is drawn only from a view height of 1024 up, and only while bit 0 of the value
    // from func_8027A1C8 is clear.
    if (parameter == 0x1205) {
        if (lwc1(rdram, view_height) < 1024.0f) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        // The save file number is lowered by one before it is passed as an index.
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
        set_gpr(ctx, reg::a1, 2);
        GVDA_CALL(func_8027A1C8);
        if ((gpr(ctx, reg::v0) & 1) != 0) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
    } else if (parameter == 0x702) {
        sb(rdram, water_tint_mode, 1);
    } else if (parameter == 0x851) {
        sb(rdram, water_tint_mode, 2);
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(parameter));
    GVDA_CALL(func_802D0C84);
    const uint32_t texture = gpr(ctx, reg::v0);
    // Checked before set_layer, so a node with no texture keeps its old layer.
    if (texture == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_layer(rdram, graph_node, 7);
    // The write position is kept in RDRAM, not in a local, because func_802D0F28 takes its
    // address. It is read back for each command after that.
    const uint32_t cursor = frame.slot(0x20);
    sw(rdram, cursor, dl);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(parameter));
    set_gpr(ctx, reg::a1, cursor);
    GVDA_CALL(func_802D0F28);
    sh(rdram, water_layer_mark, 0xFFFF);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t entry = regions + 2 + region_size * static_cast<uint32_t>(i);
        // Passes the region's first value and the height at +10, the field that func_802D0080
        // fills, so the heights must be set before this list is built.
        set_gpr(ctx, reg::a0, s16_arg(lh(rdram, entry)));
        set_gpr(ctx, reg::a1, s16_arg(lh(rdram, entry + 10)));
        set_gpr(ctx, reg::a2, texture);
        GVDA_CALL(func_802D0BB0);
        const uint32_t region_dl = gpr(ctx, reg::v0);
        // A region that yields no list is skipped without using a slot, so the commands stay
        // contiguous.
        if (region_dl != 0) {
            sw(rdram, cursor, put_command(rdram, lw(rdram, cursor), cmd_call, region_dl & segment_mask));
        }
    }
    // A fixed list is called after the last region, and then the end command closes the block.
    uint32_t at = put_command(rdram, lw(rdram, cursor), cmd_call, 0x02017670 & segment_mask);
    put_command(rdram, at, cmd_end, 0);
    set_gpr(ctx, reg::v0, dl);
}

// One water vertex with its texture coordinates turned by A + B.
GVDA_FUNC(func_802D0254) {
    const uint32_t buffer = gpr(ctx, reg::a0);
    const uint32_t index = gpr(ctx, reg::a1);
    const int16_t x = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int16_t y = static_cast<int16_t>(gpr(ctx, reg::a3));
    const int16_t z = static_cast<int16_t>(stack_arg(rdram, ctx, 0));
    const int16_t a = static_cast<int16_t>(stack_arg(rdram, ctx, 1));
    const int16_t b = static_cast<int16_t>(stack_arg(rdram, ctx, 2));
    const float scale = bits_to_f32(stack_arg(rdram, ctx, 3));
    const uint8_t alpha = static_cast<uint8_t>(stack_arg(rdram, ctx, 4));
    // The sum wraps to 16 bits, which is one full turn: -0x4000 + 0 becomes 0xC000.
    const uint32_t theta = static_cast<uint16_t>(a + b);
    // Texture coordinates carry five fraction bits, hence the outer 32. Scale 1 gives 31 * 32 =
    // 992, so at angle 0 s is 0 and t is 992. Scale 32 gives 32736, just inside the s16 range.
    const double k = (static_cast<double>(scale) * 32.0 - 1.0) * 32.0;
    const int16_t s = static_cast<int16_t>(trunc_w(k * static_cast<double>(sine(rdram, theta))));
    const int16_t t = static_cast<int16_t>(trunc_w(k * static_cast<double>(cosine(rdram, theta))));
    uint8_t green = 255, blue = 255;
    // Red is passed as 255 in every mode, so mode 1 tints the water yellow and mode 2 red.
    switch (lb(rdram, water_tint_mode)) {
    case 1: blue = 0; break;
    case 2: green = 0; blue = 0; break;
    default: break;
    }
    StackFrame frame(ctx, 0x40);
    set_gpr(ctx, reg::a0, buffer);
    set_gpr(ctx, reg::a1, index);
    set_gpr(ctx, reg::a2, s16_arg(x));
    set_gpr(ctx, reg::a3, s16_arg(y));
    sw(rdram, frame.outgoing_arg(0), s16_arg(z));
    sw(rdram, frame.outgoing_arg(1), s16_arg(s));
    sw(rdram, frame.outgoing_arg(2), s16_arg(t));
    sw(rdram, frame.outgoing_arg(3), 255);
    sw(rdram, frame.outgoing_arg(4), green);
    sw(rdram, frame.outgoing_arg(5), blue);
    sw(rdram, frame.outgoing_arg(6), alpha);
    GVDA_CALL(func_802D2210);
}

// Scrolls entry i of an s16 array by its step a0[0], wrapping at +-1024.
GVDA_FUNC(func_802D1330) {
    const uint32_t values = gpr(ctx, reg::a0);
    const uint32_t entry = values + 2 * gpr(ctx, reg::a1);
    int32_t value = lh(rdram, entry);
    // The step in element 0 is added only when the two stamps differ. With equal stamps the value
    // is still wrapped and written back.
    if (lh(rdram, scroll_stamp_b) != lh(rdram, scroll_stamp_a)) {
        value = static_cast<int16_t>(value + lh(rdram, values));
    }
    // At most one turn of 1024 is removed each way: 1020 with step 10 becomes 1030 and then 6. The
    // lower test lets -1023 stand and turns -1024 into 0.
    if (value >= 1024) {
        value -= 1024;
    }
    if (value < -1023) {
        value += 1024;
    }
    sh(rdram, entry, static_cast<uint16_t>(value));
}

// Scrolled surface of the node's id.
GVDA_FUNC(func_802D1CDC) {
    const uint32_t graph_node = gpr(ctx, reg::a1);
    if (gpr(ctx, reg::a0) == drawing) {
        uint32_t entry = scroll_table;
        BoundedWalk walk(scroll_table_bound, "scroll table");
        // An entry with no data ends the table, and the walk's bound stops the loop if no such
        // entry turns up.
        while (scroll_data::load(rdram, entry) != 0 && walk.next()) {
            if (scroll_id::load(rdram, entry) == node_parameter::load(rdram, graph_node)) {
                set_layer(rdram, graph_node, static_cast<uint32_t>(scroll_layer::load(rdram, entry)));
                // The table holds segmented addresses, so the data must be resolved before its
                // values can be read or changed.
                const uint32_t data = segment_address(rdram, ctx, scroll_data::load(rdram, entry));
                set_gpr(ctx, reg::a0, data);
                // Element 7 of the data is the scroll position and element 0 its step. It is
                // advanced before func_802D18B4 is called with the same data.
                set_gpr(ctx, reg::a1, 7);
                GVDA_CALL(func_802D1330);
                set_gpr(ctx, reg::a0, data);
                set_gpr(ctx, reg::a1, entry);
                set_gpr(ctx, reg::a2, 1);
                GVDA_CALL(func_802D18B4);
                // Leaves v0 as func_802D18B4 set it. Only the first matching entry is handled.
                return;
            }
            entry += scroll_entry_size;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// A fixed list drawn once the counter passed 9 while the file's flag bit 1 is clear.
GVDA_FUNC(func_802D2360) {
    const uint32_t graph_node = gpr(ctx, reg::a1);
    if (gpr(ctx, reg::a0) == drawing) {
        GVDA_CALL(func_8027A16C);
        const uint32_t flags = gpr(ctx, reg::v0);
        // The list starts at a count of 10, and bit 1 of the flags turns it off.
        if (lh(rdram, compared_counter) > 9 && (flags & 2) == 0) {
            const uint32_t dl = frame_alloc(rdram, ctx, 16);
            if (dl == 0) {
                set_gpr(ctx, reg::v0, 0);
                return;
            }
            set_layer(rdram, graph_node, 5);
            // The inner call writes at dl and returns dl + 8, where the end command goes. Together
            // they fill the 16 bytes taken.
            put_command(rdram, put_command(rdram, dl, cmd_call, 0x0702A880 & segment_mask), cmd_end, 0);
            set_gpr(ctx, reg::v0, dl);
            return;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// Does nothing when the low three bits of the byte at +6 are all clear. Otherwise it passes the
// record and the caller's second argument on to func_802D2EB8 with fixed numbers.
GVDA_FUNC(func_802D319C) {
    const uint32_t record = gpr(ctx, reg::a0);
    if ((lbu(rdram, record + 6) & 7) == 0) {
        return;
    }
    StackFrame frame(ctx, 0x20);
    // The caller's a1 must move to a2 before a1 is overwritten with the record.
    set_gpr(ctx, reg::a2, gpr(ctx, reg::a1));
    set_gpr(ctx, reg::a1, record);
    set_gpr(ctx, reg::a0, 2);
    set_gpr(ctx, reg::a3, 30);
    sw(rdram, frame.outgoing_arg(0), 60);
    sw(rdram, frame.outgoing_arg(1), 100);
    GVDA_CALL(func_802D2EB8);
}

// f32 in -1..1 to a signed byte.
GVDA_FUNC(func_802D43F8) {
    const float x = get_f32(ctx, 12);
    int8_t result = 0;
    // Positive values use their own factor because +128 does not fit a signed byte, while -1.0
    // gives -128.5, cut to -128. Adding or taking away 0.5 before the cut rounds halves away from
    // zero. Zero matches neither branch and stays 0.
    if (x > 0.0f) {
        result = static_cast<int8_t>(trunc_w(ldc1(rdram, s8_positive_factor) * x + 0.5));
    } else if (x < 0.0f) {
        result = static_cast<int8_t>(trunc_w(static_cast<double>(x) * 128.0 - 0.5));
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(result)));
}

// Display list that loads the record's translation, two turns and scale.
GVDA_FUNC(func_802D4EDC) {
    const uint32_t record = gpr(ctx, reg::a0);
    const float d = static_cast<float>(static_cast<double>(lwc1(rdram, record + 0x74)) / ldc1(rdram, mesh_size_divisor));
    uint32_t blocks[5];
    // Four 64-byte matrices, then 40 bytes for the list: four matrix commands and the end.
    const uint32_t sizes[5] = {64, 64, 64, 64, 40};
    for (int i = 0; i < 5; ++i) {
        blocks[i] = frame_alloc(rdram, ctx, sizes[i]);
        if (blocks[i] == 0) { // out of display-list memory: no list
            set_gpr(ctx, reg::v0, 0);
            return;
        }
    }
    const uint32_t turn_x = blocks[0], turn_y = blocks[1], translation = blocks[2], scaling = blocks[3];
    const uint32_t list = blocks[4];
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, translation);
    // The three position words are passed as raw bits, so no float conversion takes place.
    set_gpr(ctx, reg::a1, lw(rdram, record + 0x10));
    set_gpr(ctx, reg::a2, lw(rdram, record + 0x14));
    set_gpr(ctx, reg::a3, lw(rdram, record + 0x18));
    GVDA_CALL(func_80325688);
    const uint32_t axes[2][3] = {{f32_to_bits(1.0f), 0, 0}, {0, f32_to_bits(1.0f), 0}};
    const uint32_t turns[2] = {turn_x, turn_y};
    for (int i = 0; i < 2; ++i) {
        set_gpr(ctx, reg::a0, turns[i]);
        // The turn about x takes its angle from +0x08 and the turn about y from +0x0C.
        set_gpr(ctx, reg::a1, lw(rdram, record + 0x08 + 4 * static_cast<uint32_t>(i)));
        set_gpr(ctx, reg::a2, axes[i][0]);
        set_gpr(ctx, reg::a3, axes[i][1]);
        sw(rdram, frame.outgoing_arg(0), axes[i][2]);
        GVDA_CALL(func_80325874);
    }
    set_gpr(ctx, reg::a0, scaling);
    set_gpr(ctx, reg::a1, f32_to_bits(d));
    set_gpr(ctx, reg::a2, f32_to_bits(d));
    set_gpr(ctx, reg::a3, f32_to_bits(d));
    GVDA_CALL(func_80325924);
    // The first command pushes the modelview matrix and the others multiply without a push. Each
    // new matrix acts before those already loaded, so a point is scaled, turned about y, turned
    // about x and then moved. The list does not pop the matrix again.
    uint32_t at = put_command(rdram, list, 0x01040040, translation);
    at = put_command(rdram, at, 0x01000040, turn_x);
    at = put_command(rdram, at, 0x01000040, turn_y);
    at = put_command(rdram, at, 0x01000040, scaling);
    put_command(rdram, at, cmd_end, 0);
    set_gpr(ctx, reg::v0, list);
}

// Tick stamps for the scroll step, and the floor under the player.
GVDA_FUNC(func_802D5D0C) {
    const uint16_t tick = lhu(rdram, global::tick_counter);
    if (gpr(ctx, reg::a0) == drawing) {
        // The old stamp must be saved before the new one is stored; in the other order both would
        // hold the same tick.
        sh(rdram, tick_before, lhu(rdram, tick_now));
        sh(rdram, tick_now, tick);
        StackFrame frame(ctx, 0x28);
        const uint32_t surface_slot = frame.slot(0x1C);
        // Cleared first, so the slot reads as no floor unless the call stores one.
        sw(rdram, surface_slot, 0);
        const uint32_t player = lw(rdram, global::reference_object);
        set_f32(ctx, 12, object::pos_x::load(rdram, player));
        set_f32(ctx, 14, object::pos_y::load(rdram, player));
        set_gpr(ctx, reg::a2, lw(rdram, object::pos_z::at(player)));
        set_gpr(ctx, reg::a3, surface_slot);
        GVDA_CALL(func_80381900);
        const uint32_t floor = lw(rdram, surface_slot);
        sh(rdram, floor_type_out, floor != 0 ? lhu(rdram, floor) : 0); // no floor: type 0
        // The pointer is read again after the call instead of reusing the earlier copy, so the
        // stored point belongs to the object that is current now.
        const uint32_t player_now = lw(rdram, global::reference_object);
        sw(rdram, floor_point_out, lw(rdram, object::pos_x::at(player_now)));
        sw(rdram, floor_point_out + 4, lw(rdram, object::pos_y::at(player_now)));
        sw(rdram, floor_point_out + 8, lw(rdram, object::pos_z::at(player_now)));
    } else {
        // Outside drawing the stamps are set one tick apart, so they always differ. A tick of 0
        // wraps the earlier stamp to 0xFFFF.
        sh(rdram, tick_before, static_cast<uint16_t>(tick - 1));
        sh(rdram, tick_now, tick);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Texture image i of the table, then its fixed list.
GVDA_FUNC(func_802D69F8) {
    // Only the low byte of the argument counts, so the index runs from 0 to 255.
    const uint32_t index = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t table = segment_address(rdram, ctx, 0x02007700);
    // The sync comes first because the RDP may still be drawing with the old texture settings.
    append_command(rdram, cmd_pipe_sync, 0);
    append_command(rdram, cmd_texture_image, lw(rdram, table + 4 * index));
    append_command(rdram, cmd_call, 0x02011AF8);
}

// Loads an identity matrix as both matrices.
GVDA_FUNC(func_802D6F20) {
    const uint32_t m = frame_alloc(rdram, ctx, 64);
    // Without memory nothing is appended, so the matrices in use stay as they are.
    if (m == 0) {
        return;
    }
    // The fixed-point format keeps all sixteen integer halves first, two to a word, and the
    // fractions in the next 32 bytes. Word 2 holds elements 4 and 5, so 0x00000001 sets the second
    // diagonal element to 1.
    const uint32_t integer_words[8] = {0x00010000, 0, 0x00000001, 0, 0, 0x00010000, 0, 0x00000001};
    for (uint32_t i = 0; i < 8; ++i) {
        sw(rdram, m + 4 * i, integer_words[i]);
        sw(rdram, m + 0x20 + 4 * i, 0);
    }
    // Both commands load instead of multiplying, the first into the modelview matrix and the
    // second into the projection. They can share one block because both matrices are the same.
    append_command(rdram, 0x01020040, m & segment_mask);
    append_command(rdram, 0x01030040, m & segment_mask);
}

// Clears two runs of three bytes, leaving the bytes from 0x07 to 0x6D alone, and then zeroes the
// global ripple record whatever record a0 names.
GVDA_FUNC(func_802D5778) {
    const uint32_t record = gpr(ctx, reg::a0);
    for (uint32_t offset : {0x04u, 0x05u, 0x06u, 0x6Eu, 0x6Fu, 0x70u}) {
        sb(rdram, record + offset, 0);
    }
    sw(rdram, global::ripple_record, 0);
}

// Only the full value 255 selects layer 1; 254 already goes to layer 5.
GVDA_FUNC(func_802D58E4) {
    const uint32_t graph_node = gpr(ctx, reg::a0);
    set_layer(rdram, graph_node, lbu(rdram, graph_node + 0x6D) == 255 ? 1 : 5);
}

// Picks one of two routines by the byte at +0x07. a0 is not changed, so the chosen routine
// receives the same record.
GVDA_FUNC(func_802D593C) {
    if (lbu(rdram, gpr(ctx, reg::a0) + 0x07) != 0) {
        GVDA_CALL(func_802D556C);
    } else {
        GVDA_CALL(func_802D568C);
    }
}
