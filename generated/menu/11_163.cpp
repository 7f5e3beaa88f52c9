// Display-list records and command emitters of the menu segment.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

namespace dl = menu_display_list;

constexpr uint32_t records_by_view_kind = 0x801BD958;      // u32[3][2]: view kind, buffer index
constexpr uint32_t static_display_base = 0x801BB0B8;       // u32 base of the static display data
constexpr uint32_t static_list = 0x801B5300;
constexpr uint32_t batch_vertex_count = global::data_801bb24c;
constexpr uint32_t batch_triangle_count = 0x801BB254;
constexpr uint32_t batch_first_vertex = 0x801BB25C;
constexpr uint32_t triangle_table = 0x801BB0C0;            // 16-byte entries, s16 vertex indices
constexpr uint32_t texture_s = 0x801BB232;
constexpr uint32_t texture_t = global::f12;                // 0x801BB230
constexpr uint32_t current_colour = global::data_801bb310;  // u8[4]
constexpr uint32_t light_word = 0x801BB318;
constexpr uint32_t light_index = 0x801BB360;
constexpr uint32_t matrix_target = global::data_801a8858;
constexpr uint32_t fixed_matrix = global::data_801bb290;
constexpr uint32_t record_table = global::frame_index;    // 0x801BD970
constexpr uint32_t ambient_values = 0x801BB320;            // f32[3]
constexpr uint32_t light_colours = 0x801BB330;             // f32[3] per light
constexpr uint32_t light_directions = 0x801BB348;          // s32[3] per light, unit direction x 120
constexpr uint32_t light_records = 0x801BB368;             // f32[3] per light, unit direction
constexpr uint32_t bad_direction_index = 0x801B9390;
constexpr uint32_t bad_block_index = 0x801B93A4;

// The five arrays of a record: offset of the count (capacity at +4, base at +8) and entry size.
struct Array {
    uint32_t at;
    uint32_t size;
};
constexpr Array arrays[5] = {{0x00, 16}, {0x0C, 64}, {0x18, 72}, {0x24, 8}, {0x34, 16}};

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_display_list_record); }
uint32_t record_at(uint8_t* rdram, uint32_t index) { return lw(rdram, record_table + 4 * index); }

void clear_counts(uint8_t* rdram, uint32_t record) {
    for (const Array& a : arrays) {
        sw(rdram, record + a.at, 0);
    }
}

void emit(uint8_t* rdram, velkor_context* ctx, uint32_t word0, uint32_t word1) {
    GVDA_CALL(func_8019B158);
    const uint32_t slot = gpr(ctx, reg::v0);
    sw(rdram, slot, word0);
    sw(rdram, slot + 4, word1);
}
void pipe_sync(uint8_t* rdram, velkor_context* ctx) { emit(rdram, ctx, 0xE7000000, 0); }
void fill_cycle(uint8_t* rdram, velkor_context* ctx) { emit(rdram, ctx, 0xBA001402, 0x00300000); }
void one_cycle(uint8_t* rdram, velkor_context* ctx) { emit(rdram, ctx, 0xBA001402, 0); }
void fill_render_mode(uint8_t* rdram, velkor_context* ctx) { emit(rdram, ctx, 0xB900031D, 0x0F0A4000); }

uint32_t physical(velkor_context* ctx, uint8_t* rdram, uint32_t address) {
    set_gpr(ctx, reg::a0, address);
    GVDA_CALL(osVirtualToPhysical_velkor);
    return gpr(ctx, reg::v0);
}

void fatal(uint8_t* rdram, velkor_context* ctx, uint32_t format) {
    set_gpr(ctx, reg::a0, format);
    GVDA_CALL(func_8018D298);
}

// The current light index, which must name one of the two light slots.
uint32_t light_slot(uint8_t* rdram, velkor_context* ctx, uint32_t format) {
    const uint32_t k = lw(rdram, light_index);
    if (k > 1) {
        set_gpr(ctx, reg::a1, k);
        fatal(rdram, ctx, format);
    }
    return k;
}

// A colour component x 255, truncated and kept to a byte.
uint32_t colour_byte(float component) {
    const int32_t value = trunc_w(component * 255.0f);
    return value < 0 ? 0u : value > 255 ? 255u : static_cast<uint32_t>(value);
}

// A fill rectangle (x0, y0)-(x1, y1) of the current view: corners clamped to the view, an empty
// rectangle appends nothing; the cycle type is one-cycle again afterwards.
void fill_rectangle(uint8_t* rdram, velkor_context* ctx, float x0, float y0, float x1, float y1) {
    {
        StackFrame frame(ctx, 0x28);
        const uint32_t corners = frame.slot(0x18);
        swc1(rdram, corners, x0);
        swc1(rdram, corners + 4, y0);
        swc1(rdram, corners + 8, x1);
        swc1(rdram, corners + 12, y1);
        for (uint32_t corner = corners; corner < corners + 16; corner += 8) {
            set_gpr(ctx, reg::a0, corner);
            set_gpr(ctx, reg::a1, corner + 4);
            GVDA_CALL(func_8019CE3C);
        }
        x0 = lwc1(rdram, corners);
        y0 = lwc1(rdram, corners + 4);
        x1 = lwc1(rdram, corners + 8);
        y1 = lwc1(rdram, corners + 12);
    }
    if (!(x1 > x0 && y1 > y0)) {
        return;
    }
    const uint32_t view = lw(rdram, global::current_view);
    const float ox = menu_view::x::load(rdram, view), oy = menu_view::y::load(rdram, view);
    const uint32_t ulx = static_cast<uint32_t>(cvt_w(x0 + ox)), uly = static_cast<uint32_t>(cvt_w(y0 + oy));
    const uint32_t lrx = static_cast<uint32_t>(cvt_w(x1 + ox)), lry = static_cast<uint32_t>(cvt_w(y1 + oy));
    pipe_sync(rdram, ctx);
    fill_cycle(rdram, ctx);
    fill_render_mode(rdram, ctx);
    emit(rdram, ctx, 0xF6000000 + ((lrx & 0x3FF) << 14) + ((lry & 0x3FF) << 2), ((ulx & 0x3FF) << 14) + ((uly & 0x3FF) << 2));
    pipe_sync(rdram, ctx);
    one_cycle(rdram, ctx);
}

void matrix_command(uint8_t* rdram, velkor_context* ctx, uint32_t flags, uint32_t matrix) {
    const uint32_t address = physical(ctx, rdram, matrix);
    emit(rdram, ctx, 0x01000040 + (flags << 16), address);
}

uint32_t next_matrix_slot(uint8_t* rdram) {
    const uint32_t record = current(rdram);
    return dl::matrices_u32_14::load(rdram, record) + 64 * dl::matrices::load(rdram, record);
}

// Emits the matrix in the current record's next slot and takes the slot.
void use_matrix_slot(uint8_t* rdram, velkor_context* ctx, uint32_t flags, uint32_t slot) {
    matrix_command(rdram, ctx, flags, slot);
    GVDA_CALL(func_8019B278);
}

// Converts the f32 matrix a0 into the next matrix slot and uses it.
void load_matrix(uint8_t* rdram, velkor_context* ctx, uint32_t flags) {
    const uint32_t slot = next_matrix_slot(rdram);
    set_gpr(ctx, reg::a1, slot);
    GVDA_CALL(func_8019EE34);
    use_matrix_slot(rdram, ctx, flags, slot);
}

// Fills the next matrix slot with the translation (f12, f14, a2) and uses it.
void translate(uint8_t* rdram, velkor_context* ctx, uint32_t flags) {
    const uint32_t slot = next_matrix_slot(rdram);
    set_gpr(ctx, reg::a3, gpr(ctx, reg::a2));
    set_gpr(ctx, reg::a2, f32_to_bits(get_f32(ctx, 14)));
    set_gpr(ctx, reg::a1, f32_to_bits(get_f32(ctx, 12)));
    set_gpr(ctx, reg::a0, slot);
    GVDA_CALL(func_80325688);
    use_matrix_slot(rdram, ctx, flags, slot);
}

// A record of the smallest sizes (identifier a1) whose list starts at `start`; v0 = its index.
void record_over(uint8_t* rdram, velkor_context* ctx, uint32_t start) {
    const uint32_t identifier = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x18);
    sw(rdram, frame.outgoing_arg(0), 0);
    sw(rdram, frame.outgoing_arg(1), 0);
    set_gpr(ctx, reg::a0, identifier);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8019D168);
    const uint32_t record = gpr(ctx, reg::v0);
    dl::commands_u32_2c::store(rdram, record, start);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(dl::own_index_record_table::load(rdram, record)));
}

} // namespace

// Creates a record: a0 identifier, a1 commands, a2 vertices, a3 matrices, stack lights and second array.
GVDA_FUNC(func_8019D168) {
    const uint32_t sp = gpr(ctx, reg::sp);
    const int32_t counts[5] = {static_cast<int32_t>(gpr(ctx, reg::a2)), static_cast<int32_t>(gpr(ctx, reg::a3)),
                               static_cast<int32_t>(lw(rdram, sp + 0x10)), static_cast<int32_t>(gpr(ctx, reg::a1)),
                               static_cast<int32_t>(lw(rdram, sp + 0x14))};
    GVDA_CALL(func_8019CF44);
    const uint32_t record = gpr(ctx, reg::v0);
    dl::parent_record::store(rdram, record, 0);
    for (int i = 0; i < 5; ++i) {
        const int32_t count = counts[i] == 0 ? 1 : counts[i];
        sw(rdram, record + arrays[i].at, 0);
        sw(rdram, record + arrays[i].at + 4, static_cast<uint32_t>(count));
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(count) * arrays[i].size);
        GVDA_CALL(func_8019BD58);
        const uint32_t base = gpr(ctx, reg::v0);
        sw(rdram, record + arrays[i].at + 8, base);
        if (base == 0) {
            GVDA_CALL(func_8019CF18);
        }
    }
    dl::sub_list_table::store(rdram, record, 0);
    set_gpr(ctx, reg::v0, record);
}

// A record with no space of its own: a0 identifier, a1 parent.
GVDA_FUNC(func_8019D110) {
    const uint32_t parent = gpr(ctx, reg::a1);
    GVDA_CALL(func_8019CF44);
    const uint32_t record = gpr(ctx, reg::v0);
    dl::parent_record::store(rdram, record, parent);
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, parent);
    GVDA_CALL(func_8019D01C);
    set_gpr(ctx, reg::v0, record);
}

// Record a0 takes over the unused space of each array of record a1.
GVDA_FUNC(func_8019D01C) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t source = gpr(ctx, reg::a1);
    for (const Array& a : arrays) {
        const uint32_t used = lw(rdram, source + a.at);
        sw(rdram, record + a.at + 8, lw(rdram, source + a.at + 8) + used * a.size);
        sw(rdram, record + a.at + 4, lw(rdram, source + a.at + 4) - used);
        sw(rdram, record + a.at, 0);
    }
}

// List start of record a0 = static display base + (a1 & 0xFFFFFF).
GVDA_FUNC(func_8019ED0C) {
    const uint32_t record = record_at(rdram, gpr(ctx, reg::a0));
    dl::commands_u32_2c::store(rdram, record, lw(rdram, static_display_base) + (gpr(ctx, reg::a1) & 0xFFFFFF));
}

// A record over the static display data at offset a0.
GVDA_FUNC(func_8019ED48) { record_over(rdram, ctx, lw(rdram, static_display_base) + (gpr(ctx, reg::a0) & 0xFFFFFF)); }

// A record over the list at a0.
GVDA_FUNC(func_8019EDC8) { record_over(rdram, ctx, gpr(ctx, reg::a0)); }

// Frame reset of the current buffer's main and working records.
GVDA_FUNC(func_8019E89C) {
    const uint32_t b = lw(rdram, global::display_list_buffer_index);
    dl::commands::store(rdram, lw(rdram, global::main_display_list_record + 4 * b), 0);
    const uint32_t working = lw(rdram, global::data_801bd940 + 4 * b);
    sw(rdram, global::current_display_list_record, working);
    clear_counts(rdram, working);
}

// Record a0 becomes current, emptied.
GVDA_FUNC(func_8019E93C) {
    const uint32_t record = record_at(rdram, gpr(ctx, reg::a0));
    sw(rdram, global::current_display_list_record, record);
    clear_counts(rdram, record);
}

// Saves the current record.
GVDA_FUNC(func_8019E9B4) { sw(rdram, global::data_801bd948, current(rdram)); }

// Begins a list of kind a0 (7 or 8); v0 = the current record's index.
GVDA_FUNC(func_8019E9F4) {
    const uint32_t kind = gpr(ctx, reg::a0);
    sw(rdram, global::data_801bb1a8, 0);
    sw(rdram, global::data_801bb1ac, 1);
    if (kind == 7) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, lw(rdram, global::data_801bd938));
        GVDA_CALL(func_8019D110);
        sw(rdram, global::current_display_list_record, gpr(ctx, reg::v0));
    } else if (kind == 8) {
        const uint32_t view_kind = lw(rdram, lw(rdram, global::current_view) + 0x20);
        if (view_kind > 2) {
            fatal(rdram, ctx, 0x801B9320);
        }
        const uint32_t b = lw(rdram, global::display_list_buffer_index);
        const uint32_t record = lw(rdram, records_by_view_kind + 8 * view_kind + 4 * b);
        sw(rdram, global::current_display_list_record, record);
        set_gpr(ctx, reg::a0, record);
        set_gpr(ctx, reg::a1, dl::parent_record::load(rdram, record));
        GVDA_CALL(func_8019D01C);
    } else {
        fatal(rdram, ctx, 0x801B9350);
    }
    pipe_sync(rdram, ctx);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(dl::own_index_record_table::load(rdram, current(rdram))));
}

// Closes the current list; a parent's used space grows by what the child used.
GVDA_FUNC(func_8019EBAC) {
    pipe_sync(rdram, ctx);
    emit(rdram, ctx, 0xB8000000, 0);
    const uint32_t record = current(rdram);
    const uint32_t parent = dl::parent_record::load(rdram, record);
    if (parent != 0) {
        for (const Array& a : arrays) {
            sw(rdram, parent + a.at, lw(rdram, parent + a.at) + lw(rdram, record + a.at));
        }
    }
}

// A pipe sync and an end of list.
GVDA_FUNC(func_8019EB44) {
    pipe_sync(rdram, ctx);
    emit(rdram, ctx, 0xB8000000, 0);
}

// A call of the static list, then a pipe sync.
GVDA_FUNC(func_8019D3B8) {
    emit(rdram, ctx, 0x06000000, physical(ctx, rdram, static_list));
    pipe_sync(rdram, ctx);
}

// Multiplies by the f32 matrix a0.
GVDA_FUNC(func_8019EFAC) { load_matrix(rdram, ctx, lw(rdram, matrix_target)); }

// Loads the f32 matrix a0.
GVDA_FUNC(func_8019F054) { load_matrix(rdram, ctx, lw(rdram, matrix_target) | 2); }

// Multiplies by the translation (f12, f14, a2).
GVDA_FUNC(func_8019F224) { translate(rdram, ctx, lw(rdram, matrix_target)); }

// Loads the translation (f12, f14, a2).
GVDA_FUNC(func_8019F2DC) { translate(rdram, ctx, lw(rdram, matrix_target) | 2); }

// Loads the fixed matrix.
GVDA_FUNC(func_8019F100) { matrix_command(rdram, ctx, lw(rdram, matrix_target) | 2, fixed_matrix); }

// Pushes with the fixed matrix.
GVDA_FUNC(func_8019F16C) { matrix_command(rdram, ctx, lw(rdram, matrix_target) | 4, fixed_matrix); }

// Pops a matrix.
GVDA_FUNC(func_8019F1D8) { emit(rdram, ctx, 0xBD000000, lw(rdram, matrix_target)); }

// a0 = 5: matrices target the projection; a0 = 6: the model view.
GVDA_FUNC(func_801A18F0) {
    const uint32_t which = gpr(ctx, reg::a0);
    if (which == 5) {
        sw(rdram, matrix_target, 1);
    } else if (which == 6) {
        sw(rdram, matrix_target, 0);
    }
}

// Multiplies by the identity with its rows scaled by (f12, f14, a2).
GVDA_FUNC(func_8019F398) {
    const float x = get_f32(ctx, 12), y = get_f32(ctx, 14);
    const uint32_t z = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x68);
    const uint32_t matrix = frame.slot(0x18), vector = frame.slot(0x58);
    set_gpr(ctx, reg::a0, matrix);
    GVDA_CALL(func_801963C0);
    swc1(rdram, vector, x);
    swc1(rdram, vector + 4, y);
    sw(rdram, vector + 8, z);
    set_gpr(ctx, reg::a0, matrix);
    set_gpr(ctx, reg::a1, vector);
    GVDA_CALL(func_8019429C);
    set_gpr(ctx, reg::a0, matrix);
    GVDA_CALL(func_8019EFAC);
}

// Multiplies by a rotation of -f12 about axis letter a1 ('x', 'y', 'z').
GVDA_FUNC(func_8019F404) {
    const float angle = get_f32(ctx, 12);
    const uint32_t letter = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x58);
    const uint32_t matrix = frame.slot(0x18);
    set_gpr(ctx, reg::a0, matrix);
    GVDA_CALL(func_801963C0);
    set_gpr(ctx, reg::a0, matrix);
    set_gpr(ctx, reg::a1, letter - 'x');
    set_gpr(ctx, reg::a2, f32_to_bits(-angle));
    GVDA_CALL(func_80194B94);
    set_gpr(ctx, reg::a0, matrix);
    GVDA_CALL(func_8019EFAC);
}

// Writes the vertex (f12, f14, a2) into the next vertex slot; v0 = the vertex.
GVDA_FUNC(func_8019FBA0) {
    const float x = get_f32(ctx, 12), y = get_f32(ctx, 14), z = bits_to_f32(gpr(ctx, reg::a2));
    GVDA_CALL(func_8019B304);
    const uint32_t v = gpr(ctx, reg::v0);
    sh(rdram, v, static_cast<uint16_t>(cvt_w(x)));
    sh(rdram, v + 2, static_cast<uint16_t>(cvt_w(y)));
    sh(rdram, v + 4, static_cast<uint16_t>(cvt_w(z)));
    sh(rdram, v + 6, 0);
    sh(rdram, v + 8, lhu(rdram, texture_s));
    sh(rdram, v + 10, lhu(rdram, texture_t));
    for (uint32_t i = 0; i < 4; ++i) {
        sb(rdram, v + 12 + i, lbu(rdram, current_colour + i));
    }
    set_gpr(ctx, reg::v0, v);
}

// One triangle of the three points (3 x f32 each) at a0.
GVDA_FUNC(func_801A0094) {
    const uint32_t points = gpr(ctx, reg::a0);
    uint32_t first = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t p = points + 12 * i;
        set_f32(ctx, 12, lwc1(rdram, p));
        set_f32(ctx, 14, lwc1(rdram, p + 4));
        set_gpr(ctx, reg::a2, lw(rdram, p + 8));
        GVDA_CALL(func_8019FBA0);
        if (i == 0) {
            first = gpr(ctx, reg::v0);
        }
    }
    emit(rdram, ctx, 0x04200030, physical(ctx, rdram, first));
    emit(rdram, ctx, 0xBF000000, 0x00000A14);
}

// Starts a triangle batch at the current record's next vertex.
GVDA_FUNC(func_801A0178) {
    sw(rdram, batch_vertex_count, 0);
    sw(rdram, batch_triangle_count, 0);
    sw(rdram, batch_first_vertex, lw(rdram, current(rdram)));
}

// Counts a triangle; a batch beyond 11 vertices is emitted.
GVDA_FUNC(func_801A0030) {
    sw(rdram, batch_triangle_count, lw(rdram, batch_triangle_count) + 1);
    if (static_cast<int32_t>(lw(rdram, batch_vertex_count)) > 11) {
        GVDA_CALL(func_801A01B0);
    }
    sw(rdram, global::data_801bb1a8, 0);
}

// Emits the batch's vertex load and triangles, then starts a new batch.
GVDA_FUNC(func_801A01B0) {
    const int32_t n = static_cast<int32_t>(lw(rdram, batch_vertex_count));
    if (n > 0) {
        const int32_t first = static_cast<int32_t>(lw(rdram, batch_first_vertex));
        const uint32_t address = dl::vertices_u32_08::load(rdram, current(rdram)) + 16 * static_cast<uint32_t>(first);
        const uint32_t count = static_cast<uint32_t>(n);
        emit(rdram, ctx, 0x04000000 + ((((count - 1) * 16) & 0xFF) << 16) + ((count * 16) & 0xFFFF),
             physical(ctx, rdram, address));
        const int32_t triangles = static_cast<int32_t>(lw(rdram, batch_triangle_count));
        for (int32_t i = 0; i < triangles; ++i) {
            const uint32_t entry = triangle_table + 16 * static_cast<uint32_t>(i);
            auto index = [&](uint32_t at) {
                return (static_cast<uint32_t>(static_cast<int16_t>(lhu(rdram, entry + at)) - first) * 10) & 0xFE;
            };
            emit(rdram, ctx, 0xBF000000, (index(0) << 16) | (index(2) << 8) | index(4));
        }
    }
    GVDA_CALL(func_801A0178);
}

// Begins a polygon of a0 vertices (only 3 allowed).
GVDA_FUNC(func_8019FB18) {
    const uint32_t count = gpr(ctx, reg::a0);
    sw(rdram, global::vertex_stream, lw(rdram, current(rdram)));
    sw(rdram, global::current_polygon, 0);
    if (count != 3) {
        set_gpr(ctx, reg::a1, count);
        fatal(rdram, ctx, 0x801B9378);
    }
}

// f12 x 255.0, rounded with the rounding mode, handed to the render-mode emitter.
GVDA_FUNC(func_801A03F8) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(cvt_w(get_f32(ctx, 12) * 255.0f)));
    GVDA_CALL(func_801A1B40);
}

// The three floats at a0 x 127.0, truncated, become the current colour's first three bytes.
GVDA_FUNC(func_801A1728) {
    const uint32_t v = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 3; ++i) {
        sb(rdram, current_colour + i, static_cast<uint8_t>(trunc_w(lwc1(rdram, v + 4 * i) * 127.0f)));
    }
}

// Current light index.
GVDA_FUNC(func_801A0464) { sw(rdram, light_index, gpr(ctx, reg::a0)); }

// The light word.
GVDA_FUNC(func_801A047C) { sw(rdram, light_word, gpr(ctx, reg::a0)); }

// Calls the list of record a0.
GVDA_FUNC(func_801A0588) { GVDA_CALL(func_8019BF08); }

// Colour image of the owner view for the current buffer.
GVDA_FUNC(func_8019E780) {
    const uint32_t owner = menu_view::owner_view::load(rdram, lw(rdram, global::current_view));
    const uint32_t width = static_cast<uint32_t>(trunc_w(menu_view::width::load(rdram, owner)));
    const uint32_t b = lw(rdram, global::display_list_buffer_index);
    emit(rdram, ctx, 0xFF100000 + (width - 1),
         lw(rdram, owner + menu_view::colour_buffer_addresses_buffer::offset + 4 * b) & 0xFFFFFF);
}

// A kind-7 list of the light blocks for the direction (0, 0, 1), trimmed to what it used; v0 = its index.
GVDA_FUNC(func_801A0494) {
    set_gpr(ctx, reg::a0, 7);
    GVDA_CALL(func_8019E9F4);
    const uint32_t index = gpr(ctx, reg::v0);
    {
        StackFrame frame(ctx, 0x28);
        const uint32_t vector = frame.slot(0x18);
        swc1(rdram, vector, 0.0f);
        swc1(rdram, vector + 4, 0.0f);
        swc1(rdram, vector + 8, 1.0f);
        set_gpr(ctx, reg::a0, index);
        set_gpr(ctx, reg::a1, vector);
        set_gpr(ctx, reg::a2, 32);
        GVDA_CALL(func_801A09AC);
    }
    GVDA_CALL(func_8019EBAC);
    const uint32_t record = record_at(rdram, index);
    for (const Array& a : arrays) {
        sw(rdram, record + a.at + 4, lw(rdram, record + a.at));
    }
    set_gpr(ctx, reg::v0, index);
}

// Fill rectangle (f12, f14)-(a2, a3) in the current view.
GVDA_FUNC(func_8019D4A0) {
    fill_rectangle(rdram, ctx, get_f32(ctx, 12), get_f32(ctx, 14), bits_to_f32(gpr(ctx, reg::a2)),
                   bits_to_f32(gpr(ctx, reg::a3)));
}

// Frame of four 5-pixel bars inside the rectangle (f12, f14)-(a2, a3).
GVDA_FUNC(func_8019D848) {
    const float x0 = get_f32(ctx, 12), y0 = get_f32(ctx, 14);
    const float x1 = bits_to_f32(gpr(ctx, reg::a2)), y1 = bits_to_f32(gpr(ctx, reg::a3));
    constexpr float thickness = 5.0f;
    fill_rectangle(rdram, ctx, x0, y0, x1, y0 + thickness);
    fill_rectangle(rdram, ctx, x0, y1 - thickness, x1, y1);
    fill_rectangle(rdram, ctx, x0, y0, x0 + thickness, y1);
    fill_rectangle(rdram, ctx, x1 - thickness, y0, x1, y1);
}

// Fill state: pipe sync, fill cycle, render mode and the fill colour of the three floats at a0.
GVDA_FUNC(func_8019E438) {
    const uint32_t colour = gpr(ctx, reg::a0);
    uint32_t c[3];
    for (uint32_t i = 0; i < 3; ++i) {
        c[i] = static_cast<uint32_t>(trunc_w(lwc1(rdram, colour + 4 * i) * 255.0f)) & 0xFF;
    }
    const uint32_t pixel = ((c[0] >> 3) << 11) | ((c[1] >> 3) << 6) | ((c[2] >> 3) << 1) | 1;
    pipe_sync(rdram, ctx);
    fill_cycle(rdram, ctx);
    fill_render_mode(rdram, ctx);
    emit(rdram, ctx, 0xF7000000, (pixel << 16) | pixel);
}

// Direction of the current light from the scene position a3 to the light position a2, kept as a
// unit vector in the light's record, and the light colour at [sp+0x14] as the primitive colour.
GVDA_FUNC(func_801A05B8) {
    const uint32_t light = gpr(ctx, reg::a2), scene = gpr(ctx, reg::a3);
    const uint32_t colour = lw(rdram, gpr(ctx, reg::sp) + 0x14);
    const uint32_t k = light_slot(rdram, ctx, bad_direction_index);
    float v[3];
    for (uint32_t i = 0; i < 3; ++i) {
        v[i] = lwc1(rdram, light + 4 * i) - lwc1(rdram, scene + 4 * i);
    }
    set_f32(ctx, 12, v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    GVDA_CALL(func_80323A50);
    const float length = get_f32(ctx, 0);
    for (uint32_t i = 0; i < 3; ++i) {
        if (length != 0.0f) {
            v[i] /= length;
        }
        swc1(rdram, light_records + 12 * k + 4 * i, v[i]);
    }
    emit(rdram, ctx, 0xFA000000,
         (colour_byte(lwc1(rdram, colour)) << 24) | (colour_byte(lwc1(rdram, colour + 4)) << 16) |
             (colour_byte(lwc1(rdram, colour + 8)) << 8) | 0xFF);
}

// One light block for the colour at a1: the ambient and the current light, each scaled by it,
// with the light's direction; then the light count and both records are loaded.
GVDA_FUNC(func_801A09AC) {
    const uint32_t colour = gpr(ctx, reg::a1);
    const uint32_t k = light_slot(rdram, ctx, bad_block_index);
    GVDA_CALL(func_8019B1E4);
    const uint32_t block = gpr(ctx, reg::v0);
    for (uint32_t at = 0; at < 72; at += 4) {
        sw(rdram, block + at, 0);
    }
    auto record = [&](uint32_t at, uint32_t values) {
        for (uint32_t i = 0; i < 3; ++i) {
            const uint8_t b =
                static_cast<uint8_t>(colour_byte(lwc1(rdram, colour + 4 * i) * lwc1(rdram, values + 4 * i)));
            sb(rdram, at + i, b);
            sb(rdram, at + 4 + i, b);
        }
    };
    record(block, ambient_values);
    record(block + 0x10, light_colours + 12 * k);
    for (uint32_t i = 0; i < 3; ++i) {
        sb(rdram, block + 0x18 + i, static_cast<uint8_t>(lw(rdram, light_directions + 12 * k + 4 * i)));
    }
    emit(rdram, ctx, 0xBC000002, 0x80000040);
    emit(rdram, ctx, 0x03860010, physical(ctx, rdram, block + 0x10));
    emit(rdram, ctx, 0x03880010, physical(ctx, rdram, block));
}
