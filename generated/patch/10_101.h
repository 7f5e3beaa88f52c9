// Conventions every patch function shares: patch symbols, patch data addresses,
// transform-group identifiers and display-list helpers.
#pragma once
#include "gvda/game.h"
#include "gvda/records.h"

#include <cstdint>
#include <initializer_list>

namespace gvda::patch {

// ---------------------------------------------------------------------------
// Patch symbols: host services that patch code reaches with a jal to 0x8F000000 + 4k.
// The OS services among them (0x8F000004, 0x8F000008, 0x8F00000C, 0x8F000024 and the
// motor services) are called through their callee slots; the others through
// `call_symbol`.

namespace symbol {
constexpr uint32_t load_overlays = 0x8F000000;
constexpr uint32_t yield = 0x8F000010;
constexpr uint32_t target_aspect_ratio = 0x8F000014;
constexpr uint32_t hud_aspect_ratio = 0x8F000018;
constexpr uint32_t input_lag_reduced = 0x8F00001C;
constexpr uint32_t level_of_detail = 0x8F000020;
constexpr uint32_t hires_font_textures = 0x8F000028;
constexpr uint32_t draw_distance_scale = 0x8F00002C;
constexpr uint32_t screen_border_size = 0x8F000030;
constexpr uint32_t first = 0x8F000000;
constexpr uint32_t count = 16;
} // namespace symbol

/// Calls the host function registered for patch symbol `address` with this context; an
/// address without a row ends the program like `get_function`.
void call_symbol(uint8_t* rdram, velkor_context* ctx, uint32_t address);

/// The game's own aspect ratio 4/3 (single 0x3FAAAAAB), the argument of the ratio queries.
constexpr uint32_t four_thirds_bits = 0x3FAAAAAB;
inline float four_thirds() { return bits_to_f32(four_thirds_bits); }

/// f0 of `velkor_get_target_aspect_ratio` / `velkor_get_hud_aspect_ratio` for 4/3.
float target_aspect_ratio(uint8_t* rdram, velkor_context* ctx);
float hud_aspect_ratio(uint8_t* rdram, velkor_context* ctx);
/// v0 of `velkor_get_screen_border_size`(8).
uint32_t screen_border_size(uint8_t* rdram, velkor_context* ctx);

// ---------------------------------------------------------------------------
// The patch image: 64000 bytes at 0x80801000, copied at each game start. Variables from
// `variables_start` up are not in the image and read zero at first start.

constexpr uint32_t image_start = 0x80801000;
constexpr uint32_t image_size = 64000;
constexpr uint32_t variables_start = 0x80810A00;
constexpr uint32_t variables_end = 0x80877EBC;

constexpr uint32_t section_a_ram = 0x80801000;
constexpr uint32_t section_a_size = 0x1860;
constexpr uint32_t section_b_ram = 0x80802860;
constexpr uint32_t section_b_size = 0xDAAC;

/// Initialised data of the image.
namespace data {
constexpr uint32_t alignment_word = 0x8081030C;
constexpr uint32_t four_thirds = 0x808103AC;          // f32 4/3
constexpr uint32_t doubles = 0x80810448;              // -0.05, 0.8, 9.9999995, 3.9999999, 0.9
constexpr uint32_t coins_jump_table = 0x80810470;     // 5 entries
constexpr uint32_t menus_jump_table = 0x8081066C;     // 4 entries
constexpr uint32_t menu_projection = 0x80810680;      // fixed-point transform
constexpr uint32_t fixed_identity = 0x808106C0;       // fixed-point transform
constexpr uint32_t option_frame = 0x808108D0;         // u32, starts 0xFFFFFFFF
constexpr uint32_t request_block = 0x808108E0;
constexpr uint32_t text_alignment = records::global::data_80810920; // 52 words, start 0x800
constexpr uint32_t text_alignment_count = 52;
constexpr uint32_t current_alignment = 0x808109F0;    // word, starts 0x800
constexpr uint32_t no_alignment = 0x800;
constexpr uint32_t edge_alignment = 0x400;     // rectangles anchored to a screen edge

// Texts the patch code passes to game functions, in the read-only data of the image.
constexpr uint32_t text_bad_object = 0x80810484;     // "Bad object!"
constexpr uint32_t text_no_dram = 0x80810490;        // "Not enough DRAM for DATA segment \n"
constexpr uint32_t text_comma = 0x808104B4;          // ","
constexpr uint32_t text_star = 0x808104B8;           // "*"
constexpr uint32_t text_decimal = 0x808104BC;        // "%d"
constexpr uint32_t text_minus = 0x808104C0;          // "-"
constexpr uint32_t text_time = 0x808104C4;           // "TIME"
constexpr uint32_t text_minutes = 0x808104CC;        // "%0d"
constexpr uint32_t text_two_digits = 0x808104D0;     // "%02d"
} // namespace data

/// The request block an outside tool reads and writes ("GVDASRVY").
namespace request {
constexpr uint32_t warp = 0x08;
constexpr uint32_t warp_argument_1 = 0x0C;
constexpr uint32_t warp_argument_2 = 0x10;
constexpr uint32_t warp_argument_3 = 0x14;
constexpr uint32_t warps_done = 0x18;
constexpr uint32_t refill = 0x1C;
constexpr uint32_t out_level = 0x20;
constexpr uint32_t out_area = 0x24;
constexpr uint32_t out_mode = 0x28;
constexpr uint32_t out_action = 0x2C;
constexpr uint32_t out_frame = 0x30;
constexpr uint32_t spawn = 0x34;
} // namespace request

// Patch variables beyond the image.
namespace var {
// Scene-graph walk and transform groups.
constexpr uint32_t coin_seed = 0x80810A00;            // identifier seed while a coin is drawn
constexpr uint32_t walked_node = 0x80812D50;
constexpr uint32_t projection_node = 0x80812D54;
constexpr uint32_t camera_epoch = 0x80812D58;
constexpr uint32_t last_camera = 0x80812D5C;
constexpr uint32_t last_camera_position = 0x80812D60; // 3 floats
constexpr uint32_t last_camera_focus = 0x80812D6C;    // 3 floats
constexpr uint32_t last_camera_frame = 0x80812D78;
constexpr uint32_t teleport_counters = 0x80876E1C;    // 240 bytes
constexpr uint32_t sample_frames = 0x80876F0C;        // 240 words
constexpr uint32_t sample_positions = 0x808772CC;     // 240 x 3 floats

// Draw distance.
constexpr uint32_t snapshot = 0x80810A04;             // 0x260 bytes
constexpr uint32_t companion = 0x80810C64;
constexpr uint32_t companion_snapshot = 0x80810C68;   // 0x260 bytes
constexpr uint32_t drawn_update = 0x80810EC8;         // 240 halfwords
constexpr uint32_t kept_animation = 0x808110A8;       // 240 x 20 bytes
constexpr uint32_t draw_distance_scale = 0x80812368;
constexpr uint32_t coin_object = 0x8081236C;          // 0x260 bytes
constexpr uint32_t recorded_behaviour = records::global::patch_table; // 240 words
constexpr uint32_t recorded_distance = records::global::data_8081298c; // 240 floats

// Frame loop.
constexpr uint32_t display_list_buffer_0 = 0x80812E18;
constexpr uint32_t display_list_buffer_1 = 0x80844E18;
constexpr uint32_t display_list_buffer_size = 0x32000;
constexpr uint32_t display_list_in_use = 0x80876E18;

// Rumble.
constexpr uint32_t rumble_cooldown = 0x80877E10;      // s32
constexpr uint32_t rumble_due = 0x80877E14;           // request records of 6 bytes
constexpr uint32_t rumble_next = 0x80877E1A;
constexpr uint32_t rumble_pending = 0x80877E20;
constexpr uint32_t rumble_kind = 0x80877E28;          // u16
constexpr uint32_t rumble_strength = 0x80877E2C;      // s16
constexpr uint32_t rumble_frames = 0x80877E30;        // s16
constexpr uint32_t rumble_accumulator = 0x80877E34;   // s16
constexpr uint32_t rumble_start_frames = 0x80877E38;  // s16
constexpr uint32_t rumble_tail = 0x80877E3C;          // s16
constexpr uint32_t rumble_period = 0x80877E40;        // s16
constexpr uint32_t rumble_decay = 0x80877E44;         // u16
constexpr uint32_t rumble_device = 0x80877E48;
constexpr uint32_t rumble_present = 0x80877EB0;       // u32
constexpr uint32_t rumble_initialised = 0x80877EB4;   // u8
constexpr uint32_t rumble_errors = 0x80877EB8;        // s32
} // namespace var

/// Rumble request record (6 bytes).
namespace rumble_request {
using kind = records::Field<uint8_t, 0>;
using strength = records::Field<uint8_t, 1>;
using duration = records::Field<uint16_t, 2>;
using decay = records::Field<uint16_t, 4>;
} // namespace rumble_request

// ---------------------------------------------------------------------------
// Object slots: the 240 records of the game's object pool.

constexpr uint32_t object_pool = records::global::object_pool;
constexpr uint32_t object_size = 0x260;
constexpr uint32_t object_slots = 240;

/// The slot index of `object`, or -1 when it lies outside the pool.
inline int32_t object_slot(uint32_t object) {
    if (object < object_pool || object >= object_pool + object_slots * object_size) {
        return -1;
    }
    return static_cast<int32_t>((object - object_pool) / object_size);
}

// ---------------------------------------------------------------------------
// Transform-group identifiers

constexpr uint32_t mix_m1 = 0x85EBCA6B;
constexpr uint32_t mix_m2 = 0xC2B2AE35;

constexpr uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= mix_m1;
    x ^= x >> 13;
    x *= mix_m2;
    x ^= x >> 16;
    return x;
}

/// 0 and 0xFFFFFFFF are not identifiers: both become 1.
constexpr uint32_t usable_identifier(uint32_t id) { return id == 0 || id == 0xFFFFFFFFu ? 1 : id; }

/// mix(first), then x = mix(x ^ v) for each further value; 0 or 0xFFFFFFFF become 1.
constexpr uint32_t chain_identifier(std::initializer_list<uint32_t> values) {
    uint32_t x = 0;
    bool first = true;
    for (uint32_t v : values) {
        x = first ? mix(v) : mix(x ^ v);
        first = false;
    }
    return usable_identifier(x);
}

// Options words of the push transform-group command.
constexpr uint32_t group_projection = 0x02010AAF;
constexpr uint32_t group_entry = 0x02010AAD;
constexpr uint32_t group_entry_flagged = 0x02012AAD;

/// Appends the 16-byte push transform-group command.
inline void push_group(uint8_t* rdram, uint32_t identifier, uint32_t options) {
    records::append_command(rdram, 0x6400000C, identifier);
    records::append_command(rdram, options, 0);
}
/// Appends the pop of one group of the layer stack.
inline void pop_group(uint8_t* rdram) { records::append_command(rdram, 0x6400000D, 0x00000001); }

/// Writes one command at `at` (outside the display-list head) and returns the next slot.
inline uint32_t put_command(uint8_t* rdram, uint32_t at, uint32_t word0, uint32_t word1) {
    sw(rdram, at, word0);
    sw(rdram, at + 4, word1);
    return at + 8;
}

/// Sets the alignment (a 12-bit origin of the renderer) of the following rectangles to
/// `a` (0x800 none): the scissor stack is pushed once when an alignment begins and popped
/// when it ends.
inline void set_alignment(uint8_t* rdram, uint32_t a) {
    if (lw(rdram, data::current_alignment) == data::no_alignment && a != data::no_alignment) {
        records::append_command(rdram, 0x64000017, 0);
        records::append_command(rdram, 0x64000005, 0x01000000);
        records::append_command(rdram, 0x00000000, 0x000003C0);
    }
    if (a == data::edge_alignment) {
        records::append_command(rdram, 0x64000006, 0x00400400);
        records::append_command(rdram, 0xFB000000, 0xFB000000);
    } else {
        records::append_command(rdram, 0x64000006, ((a & 0xFFF) << 12) | (a & 0xFFF));
        records::append_command(rdram, 0, 0);
    }
    if (a == data::no_alignment) {
        records::append_command(rdram, 0x64000018, 0);
    }
    sw(rdram, data::current_alignment, a);
}

// ---------------------------------------------------------------------------
// Game services that many patches use

/// v0 of `func_80278F2C`(size): a block from the top of the frame's graphics memory, or 0.
inline uint32_t take_frame_memory(uint8_t* rdram, velkor_context* ctx, uint32_t size) {
    set_gpr(ctx, reg::a0, size);
    GVDA_CALL(func_80278F2C);
    return gpr(ctx, reg::v0);
}

/// The float and fixed-point transforms of the current transform depth.
inline uint32_t current_float_transform(uint8_t* rdram) {
    return records::global::matrix_stack + 64u * static_cast<uint32_t>(lh(rdram, records::global::depth_matrix_stack));
}
inline uint32_t current_fixed_transform(uint8_t* rdram) {
    return lw(rdram, records::global::matrix_stack_fixed +
                         4u * static_cast<uint32_t>(lh(rdram, records::global::depth_matrix_stack)));
}

/// A console vertex written by `func_802D2210`: position (x, y as s16, z -1), texture
/// coordinates and colour; the stack words go in `frame`'s outgoing arguments.
struct Vertex {
    int32_t x, y, s, t;
};
inline void write_vertex(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t vertices,
                         uint32_t index, const Vertex& v, uint32_t red, uint32_t green, uint32_t blue,
                         uint32_t alpha) {
    set_gpr(ctx, reg::a0, vertices);
    set_gpr(ctx, reg::a1, index);
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v.x))));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v.y))));
    const uint32_t stack[] = {0xFFFFFFFF, static_cast<uint32_t>(v.s), static_cast<uint32_t>(v.t), red, green, blue,
                              alpha};
    for (uint32_t i = 0; i < 7; ++i) {
        sw(rdram, frame.outgoing_arg(i), stack[i]);
    }
    GVDA_CALL(func_802D2210);
}

/// The fill rectangle of rows b to 239 - b: 0xF64FC000 | lry, uly.
constexpr uint32_t fill_rows_word0(uint32_t border) { return 0xF64FC000u | ((0x3BCu - 4u * border) & 0xFFCu); }
constexpr uint32_t fill_rows_word1(uint32_t border) { return (4u * border) & 0xFFCu; }

} // namespace gvda::patch
