/*
 * Gives names to places in game memory and supplies the typed loads and stores that act on them. A
 * record is known by its 32-bit game address alone; a `Field` adds its offset and hands the sum to
 * the accessors of gvda/game.h, which find the bytes in `rdram`. The constants are addresses,
 * offsets or counts, not contents, so a global still has to be read with an accessor of the right
 * width. One place may have several names, and nothing is cached here, so a store through one name
 * is seen by the next load through another.
 */
#pragma once
#include "gvda/game.h"

#include <cstdint>
#include <type_traits>

// Game-memory records and globals that game functions of many groups share, each named
// once. Other names the game code uses for one are given in its comment. Where functions
// read one field with different widths or signs, both accessors are offered and each
// function uses the one it reads with.
//
// `global::` holds addresses; a namespace per record holds its fields as `Field`s, and a
// record at a fixed place gives it as `address`, so an address inside it is named by a
// field. manifest/shared_data.tsv lists what must be named here; `records.py check` fails
// on any entry without a name.
namespace gvda::records {

/// A field of width T at byte offset `Offset` of a record in game memory.
template <typename T, uint32_t Offset>
struct Field {
    // Repeats the template argument as a member, so code that has just the alias can still get the
    // number: object::flags::offset is 0x8C. It counts bytes in console order and belongs on a
    // game address, not on a host pointer, because the accessors move bytes and halfwords to other
    // places inside each host word.
    static constexpr uint32_t offset = Offset;
    // `rdram` is the host base of game memory and `record` a game address such as 0x8033D488. A
    // record of 0 gets no special treatment: the offset alone is then used as the address, and in
    // checked mode 0x60 ends in `outside_rdram`. Callers that follow links test them for 0 first.
    static T load(uint8_t* rdram, uint32_t record);
    // Writes exactly sizeof(T) bytes and leaves the rest of the word alone. A store through the
    // narrow alias of a wider field therefore changes part of it: object::heading_s16 at 0xCA is
    // the low half of object::heading at 0xC8, and storing -1 there over a heading of 0 leaves the
    // word as 0x0000FFFF, which the wide alias reads as 65535.
    static void store(uint8_t* rdram, uint32_t record, T value);
    // Computes the game address without touching memory, for handing a field to a routine or for
    // stepping through an array that starts at the field. For the first pool object,
    // object::pos_x::at(0x8033D488) is 0x8033D528. The sum is unsigned and 32 bits wide.
    static constexpr uint32_t at(uint32_t record) { return record + Offset; }
};

// The accessor is picked from T at compile time, and the branches that do not fit T are discarded,
// so an alias costs one load. Signed and unsigned aliases at the same offset fetch the same bits
// and differ in the final cast alone. The body has to stay in the header because it is
// instantiated wherever an alias is used.
template <typename T, uint32_t Offset>
T Field<T, Offset>::load(uint8_t* rdram, uint32_t record) {
    // The byte is fetched unsigned and the cast then gives it the sign of T. The byte 0xFF is 255
    // through surface::room and -1 through surface::room_s8, which is why both aliases exist at
    // offset 0x05.
    if constexpr (sizeof(T) == 1) {
        return static_cast<T>(lbu(rdram, record + Offset));
    } else if constexpr (sizeof(T) == 2) {
        // The sign comes from the cast here too: the halfword 0xFFFE is -2 through
        // player::timer_s16 and 65534 through player::timer. The difference lasts when the result
        // is widened to int, so comparisons with 0 depend on which alias was used.
        return static_cast<T>(lhu(rdram, record + Offset));
    } else if constexpr (std::is_same_v<T, float>) {
        // This test has to come before the last branch, because a float is four bytes wide as
        // well. The last branch would convert the number and not reinterpret the bits: the word
        // 0x3F800000 would come back as 1065353216.0, where `lwc1` gives 1.0.
        return lwc1(rdram, record + Offset);
    } else {
        // Limits this branch to four-byte types such as int32_t and uint32_t. The condition
        // depends on T, so it is checked just for instantiations that get this far; a Field of
        // double or uint64_t stops the build here. An f64 is read with `ldc1` at its address
        // instead.
        static_assert(sizeof(T) == 4);
        // All 32 bits survive the cast. The word 0xFFFFFFFF is -1 through
        // object::interaction_value_2 and 4294967295 through object::interaction_value_2_u32, so a
        // test such as "less than 0" is meaningful with the first alias alone.
        return static_cast<T>(lw(rdram, record + Offset));
    }
}

// Follows `load` branch by branch, and the two have to go on choosing the same width for a T, or a
// value stored through an alias would not come back through it. A wider argument has already been
// converted to T when the body starts, so excess high bits are dropped without a report.
template <typename T, uint32_t Offset>
void Field<T, Offset>::store(uint8_t* rdram, uint32_t record, T value) {
    // Going through uint8_t keeps the bit pattern: -1 in an int8_t field such as
    // player::capped_count is written as 0xFF, and `load` turns it back into -1. The other three
    // bytes of the word stay as they are, which matters where four separate bytes share a word.
    if constexpr (sizeof(T) == 1) {
        sb(rdram, record + Offset, static_cast<uint8_t>(value));
    } else if constexpr (sizeof(T) == 2) {
        // The value -2 is written as 0xFFFE. Two bytes change, so halfwords that share a word,
        // such as object::node_kind at 0x00 and object::node_flags at 0x02, can be set one at a
        // time. In checked mode an odd address ends the program in `misaligned_access`.
        sh(rdram, record + Offset, static_cast<uint16_t>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        // Kept ahead of the integer branch for the same reason as in `load`. The cast there would
        // turn 1.0f into the integer 1 and write 0x00000001, a tiny denormal when read as a float,
        // in place of the pattern 0x3F800000.
        swc1(rdram, record + Offset, value);
    } else {
        // Rejects eight-byte types at build time, so a store cannot quietly drop half of a value.
        // A doubleword is written with `sd` or `sdc1`, which put the upper word at the lower
        // address.
        static_assert(sizeof(T) == 4);
        // The conversion to uint32_t is modulo 2^32 and so well defined for negative values:
        // INT32_MIN is stored as 0x80000000 and -1 as 0xFFFFFFFF.
        sw(rdram, record + Offset, static_cast<uint32_t>(value));
    }
}

// ---------------------------------------------------------------------------
// Globals (game addresses)

namespace global {
/// Object whose behaviour step runs now (`g_current_object`, `active_object`, O).
constexpr uint32_t current_object = 0x80361160;
/// Object that behaviours measure distance and angle against (`g_player_object`,
/// `primary_object`, P).
constexpr uint32_t reference_object = 0x80361158;
/// Object-script position of the current object.
constexpr uint32_t current_object_script = 0x80361164;
/// Next free 8-byte command of the display list being built (`display_list_head`,
/// `g_display_list_head`, display-list write pointer).
constexpr uint32_t display_list_head = 0x8033B06C;
/// End of the display-list memory that blocks are taken from downwards.
constexpr uint32_t display_list_end = 0x8033B070;
/// Game frames counted by the frame start (`g_frame_counter`).
constexpr uint32_t frame_counter = 0x8032D5D4;
/// Pointer to the player state record (`g_player_state_ptr`, `player_state`).
constexpr uint32_t player_state_pointer = 0x8032D93C;
// This is the record itself, not a word that points to it, so field offsets are added to it
// directly: player::action is at 0x8033B17C. With `player_state_pointer` the word has to be loaded
// first and its contents used as the record. player::address repeats this number, and the two have
// to stay equal.
constexpr uint32_t player_state = 0x8033B170;
constexpr uint32_t camera_subject_pointer = 0x8032DF60;
/// Pointer to the table of display data by model number.
constexpr uint32_t model_table_pointer = 0x8032DDC4;
/// Bits that stop parts of the object update passes.
constexpr uint32_t object_update_flags = 0x8033D480;
/// Segment base-address table used to resolve segmented addresses.
constexpr uint32_t segment_table = 0x8033B400;
/// Controller records, 28 bytes apart.
constexpr uint32_t controllers = 0x8033AF90;
// Matches the layout in the `controller` namespace, whose last field, `pad` at 0x18, ends at byte
// 28. Record i is at controllers + 28 * i, so the second one starts at 0x8033AFAC.
constexpr uint32_t controller_stride = 28;
/// Sound requests {u32 sound bits, u32 position address} (`g_sound_queue`,
/// `sound_requests`); their u8 count is at `sound_request_count`.
constexpr uint32_t sound_requests = 0x80361498;
// The count is kept well away from the queue, so clearing one does not clear the other. A u8 index
// reaches at most entry 255, and 256 entries of 8 bytes take 0x800 bytes: 0x80361498 + 0x800 is
// 0x80361C98, the address of `channel_fades`, so the largest index still stays below the next
// named data.
constexpr uint32_t sound_request_count = 0x80332F44;
/// Fixed position passed with sound requests that have no object.
constexpr uint32_t sound_fixed_position = 0x803331F0;

// Scheduler (threads 3 and 5).
constexpr uint32_t current_audio_task = 0x8032D56C;
// One of five adjacent task words, from `running_task` at 0x8032D568 to `pending_graphics_task` at
// 0x8032D578. The running task and the pending audio task are named further down, in the
// address-ordered part, so work on the scheduler's state has to look in both places.
constexpr uint32_t current_graphics_task = 0x8032D570;
constexpr uint32_t pending_graphics_task = 0x8032D578;
// Must be accessed with `lbu` and `sb`. A byte at a word's own address is the word's top byte in
// console order, so a word store of 1 here would put the 1 into 0x8032D57F and leave this byte 0.
constexpr uint32_t audio_tasks_enabled = 0x8032D57C; // u8
// The 24 bytes from here to `task_queue` at 0x8033AE20 are the size of the console OS's message
// queue record. Such a queue is passed by its address, so this constant is used as it stands and
// not loaded first.
constexpr uint32_t scheduler_queue = 0x8033AE08;
constexpr uint32_t startup_block_pool = 0x8033B494;
/// Zero-filled data cleared by the game's entry, [start, end].
constexpr uint32_t entry_bss_start = 0x8033A580;
// The last byte itself, not the address after it. The range holds 0x80367460 - 0x8033A580 =
// 0x2CEE0, or 184032 bytes, and a loop that stops before this address would leave one byte out.
// The player state, the controllers, the object pool and the sound requests lie inside and so
// start as zero; names such as `frame_counter` at 0x8032D5D4 lie below the range.
constexpr uint32_t entry_bss_last = 0x8036745F;

// Data that the game code of many groups names, by address. Other names of an entry,
// and readings of different width or sign, follow it.
constexpr uint32_t boot_word_written_runtime = 0x80000300;
// Entries without a descriptive name are called data_ plus their address in lower-case hex, so the
// name and the value have to agree. Where a second address would get a name already taken, it
// carries its address as a suffix, as `current_view_801a886c` does beside `current_view`.
constexpr uint32_t data_80000400 = 0x80000400;
constexpr uint32_t data_8005c000 = 0x8005C000;
constexpr uint32_t data_801a7c80 = 0x801A7C80;
constexpr uint32_t data_801a7cb0 = 0x801A7CB0;
constexpr uint32_t active_button = 0x801A7D10;
constexpr uint32_t button_mode = 0x801A7D14;
constexpr uint32_t menu_fade_alpha = 0x801A7D18;
// A different word from menu_input::cursor_x, which lies at 0x801B9AB0 + 0xD0 = 0x801B9B80. The
// same holds for `cursor_y` and menu_input::cursor_y. Writing one does not change the other.
constexpr uint32_t cursor_x = 0x801A7D1C;
constexpr uint32_t cursor_y = 0x801A7D20;
constexpr uint32_t click_animation_counter = 0x801A7D24;
constexpr uint32_t data_801a7d2c = 0x801A7D2C;
// First of four adjacent message words: this one, `message_number` at 0x801A7D34,
// `message_fade_level` at 0x801A7D38 and `message_timer` at 0x801A7D3C. The middle two are listed
// with the menu segment's names near the end of this namespace.
constexpr uint32_t message_fade_direction_message = 0x801A7D30;
constexpr uint32_t message_timer = 0x801A7D3C;
constexpr uint32_t option_number_0_2 = 0x801A7D40;
constexpr uint32_t data_801a7d44 = 0x801A7D44;
constexpr uint32_t data_801a7d48 = 0x801A7D48;
constexpr uint32_t data_801a7d50 = 0x801A7D50;
constexpr uint32_t selected_item = 0x801A81A0;
constexpr uint32_t data_801a81a8 = 0x801A81A8;
constexpr uint32_t update_switch = 0x801A81E0;
constexpr uint32_t data_801a81e8 = 0x801A81E8;
constexpr uint32_t data_801a8200 = 0x801A8200;
constexpr uint32_t data_801a820c = 0x801A820C;
constexpr uint32_t data_801a8218 = 0x801A8218;
constexpr uint32_t data_801a8224 = 0x801A8224;
constexpr uint32_t data_801a8254 = 0x801A8254;
constexpr uint32_t data_801a8260 = 0x801A8260;
constexpr uint32_t current_view_record = 0x801A8288;
constexpr uint32_t data_801a8290 = 0x801A8290;
constexpr uint32_t name_table = 0x801A83E0;
constexpr uint32_t building_item = 0x801A83E4;
constexpr uint32_t naming_switch = 0x801A8400;
constexpr uint32_t trace_depth = 0x801A8410;
constexpr uint32_t running_timer_count = 0x801A8430;
// Both readings see the same 32 bits, and `lwc1` equals `lw` followed by `bits_to_f32`. The
// integer reading is good for copying the word but not for arithmetic with it: a stored 30.0 reads
// as 0x41F00000.
constexpr uint32_t divisor_frame_meters_shares = 0x801A8824; // read as 32-bit and as f32
constexpr uint32_t heap_capacity = 0x801A8828;
constexpr uint32_t heap_bytes_used = 0x801A882C;
constexpr uint32_t data_801a8830 = 0x801A8830;
constexpr uint32_t display_list_buffer_index = 0x801A8840;
constexpr uint32_t vertex_stream = 0x801A8850;
constexpr uint32_t data_801a8858 = 0x801A8858;
constexpr uint32_t current_view = 0x801A8868;
constexpr uint32_t current_view_801a886c = 0x801A886C;
constexpr uint32_t current_display_list_record = 0x801A888C;
constexpr uint32_t number_registered_display_list = 0x801A8890;
constexpr uint32_t data_801b5920 = 0x801B5920;
constexpr uint32_t data_801b5928 = 0x801B5928;
constexpr uint32_t data_801b5930 = 0x801B5930;
constexpr uint32_t data_801b5938 = 0x801B5938;
constexpr uint32_t data_801b5944 = 0x801B5944;
constexpr uint32_t data_801b594c = 0x801B594C;
constexpr uint32_t data_801b5954 = 0x801B5954;
constexpr uint32_t data_801b595c = 0x801B595C;
constexpr uint32_t data_801b5968 = 0x801B5968;
constexpr uint32_t data_801b5970 = 0x801B5970;
constexpr uint32_t data_801b5978 = 0x801B5978;
constexpr uint32_t data_801b5984 = 0x801B5984;
constexpr uint32_t data_801b598c = 0x801B598C;
constexpr uint32_t data_801b5994 = 0x801B5994;
constexpr uint32_t data_801b599c = 0x801B599C;
constexpr uint32_t data_801b59a4 = 0x801B59A4;
constexpr uint32_t data_801b59ac = 0x801B59AC;
constexpr uint32_t data_801b59b8 = 0x801B59B8;
constexpr uint32_t data_801b59c0 = 0x801B59C0;
constexpr uint32_t data_801b59c8 = 0x801B59C8;
constexpr uint32_t data_801b59dc = 0x801B59DC;
constexpr uint32_t failed_entry_allocation = 0x801B5A28;
constexpr uint32_t data_801b5a4c = 0x801B5A4C;
constexpr uint32_t default_text = 0x801B5A7C;
constexpr uint32_t call_name_trace_name = 0x801B5B2C;
constexpr uint32_t data_801b603c = 0x801B603C;
constexpr uint32_t data_801b6094 = 0x801B6094;
constexpr uint32_t name_format = 0x801B60C8;
constexpr uint32_t data_801b60cc = 0x801B60CC;
constexpr uint32_t data_801b60d0 = 0x801B60D0;
constexpr uint32_t data_801b6108 = 0x801B6108;
constexpr uint32_t data_801b6128 = 0x801B6128;
constexpr uint32_t data_801b6150 = 0x801B6150;
constexpr uint32_t data_801b6ac4 = 0x801B6AC4;
constexpr uint32_t data_801b6af8 = 0x801B6AF8;
constexpr uint32_t fatal_printf = 0x801B82F0;
// As the heading of this part says, these are addresses of data, so an entry is not something a
// host function can call. The entries that share this name are unevenly spaced (0x801B82F0,
// 0x801B8310, 0x801B8330, 0x801B838C and on), so they cannot be reached by an index from the
// first.
constexpr uint32_t fatal_printf_801b8310 = 0x801B8310; // also `fatal_printf`
constexpr uint32_t fatal_printf_801b8330 = 0x801B8330; // also `fatal_printf`
constexpr uint32_t fatal_printf_801b838c = 0x801B838C; // also `fatal_printf`
constexpr uint32_t fatal_printf_801b83a4 = 0x801B83A4; // also `fatal_printf`
constexpr uint32_t fatal_printf_801b8408 = 0x801B8408; // also `fatal_printf`
constexpr uint32_t fatal_printf_801b846c = 0x801B846C; // also `fatal_printf`
constexpr uint32_t fatal_printf_801b8490 = 0x801B8490; // also `fatal_printf`
constexpr uint32_t data_801b86f8 = 0x801B86F8;
constexpr uint32_t timer_named = 0x801B8758;
constexpr uint32_t timer_text = 0x801B8764;
constexpr uint32_t data_801b8990 = 0x801B8990;
constexpr uint32_t angle_divisor_pair_rotation = 0x801B8A40;
constexpr uint32_t fatal_printf_801b8a48 = 0x801B8A48; // also `fatal_printf`
constexpr uint32_t data_801b8a9c = 0x801B8A9C;
constexpr uint32_t trace_name = 0x801B8ACC;
constexpr uint32_t start_fatal = 0x801B8AD4;
constexpr uint32_t data_801b8d10 = 0x801B8D10;
constexpr uint32_t data_801b8e64 = 0x801B8E64;
constexpr uint32_t data_801b8e78 = 0x801B8E78;
constexpr uint32_t data_801b8e8c = 0x801B8E8C;
constexpr uint32_t data_801b8ea0 = 0x801B8EA0;
constexpr uint32_t data_801b8eb4 = 0x801B8EB4;
constexpr uint32_t data_801b8ec8 = 0x801B8EC8;
constexpr uint32_t data_801b92d8 = 0x801B92D8;
constexpr uint32_t fatal_printf_801b92e8 = 0x801B92E8;
constexpr uint32_t data_801b9350 = 0x801B9350;
constexpr uint32_t data_801b9378 = 0x801B9378;
constexpr uint32_t data_801b93b8 = 0x801B93B8;
constexpr uint32_t data_801b93dc = 0x801B93DC;
constexpr uint32_t data_801b94a0 = 0x801B94A0;
constexpr uint32_t data_801b94bc = 0x801B94BC;
constexpr uint32_t data_801b94d8 = 0x801B94D8;
constexpr uint32_t button_objects_button_number = 0x801B99F8;
constexpr uint32_t signed_byte = 0x801B9AA0;
// The last byte of the word that starts at `signed_byte`, 0x801B9AA0. Byte stores keep the two
// apart; a word store at 0x801B9AA0 overwrites both, and its low eight bits end up here.
constexpr uint32_t below_byte = 0x801B9AA3;
constexpr uint32_t data_801b9ba8 = 0x801B9BA8;
// A constant with the name of its own namespace, written global::global from outside. Uses such as
// global::display_list_head still work, because a name in front of `::` is looked up among
// namespaces and types and ignores variables.
constexpr uint32_t global = 0x801B9CA0;
constexpr uint32_t data_801b9ca4 = 0x801B9CA4;
constexpr uint32_t spare_list = 0x801B9CA8;
constexpr uint32_t frame_flag_word = 0x801B9CB0;
constexpr uint32_t data_801b9cb4 = 0x801B9CB4;
constexpr uint32_t current_top_group = 0x801B9D48;
constexpr uint32_t render_mode = 0x801B9D90;
constexpr uint32_t data_801b9d94 = 0x801B9D94;
constexpr uint32_t identifier_being_matched_during = 0x801B9E60;
constexpr uint32_t best_value_hit_evaluation = 0x801B9E64;
constexpr uint32_t object_chosen_hit_evaluation = 0x801B9E68;
constexpr uint32_t view_being_rendered = 0x801B9E74;
constexpr uint32_t data_801b9e78 = 0x801B9E78;
constexpr uint32_t material_value_applied_last = 0x801B9E7C;
constexpr uint32_t count_shape_draws = 0x801B9E80;
constexpr uint32_t data_801b9f10 = 0x801B9F10;
constexpr uint32_t data_801b9f18 = 0x801B9F18;
constexpr uint32_t data_801b9f1c = 0x801B9F1C;
constexpr uint32_t data_801b9f48 = 0x801B9F48;
constexpr uint32_t view_being_updated = 0x801B9F4C;
constexpr uint32_t newest_node = 0x801BA014;
constexpr uint32_t newest_object = 0x801BA01C;
constexpr uint32_t data_801ba020 = 0x801BA020;
constexpr uint32_t data_801ba090 = 0x801BA090;
constexpr uint32_t anonymous_entry = 0x801BA098;
constexpr uint32_t name_suffix = 0x801BA0B0;
constexpr uint32_t suffix_counter = 0x801BA0B8;
constexpr uint32_t name_table_entries = 0x801BA0BC;
constexpr uint32_t current_named_entry = 0x801BA0C0;
constexpr uint32_t saved_name_entry = 0x801BA0C4;
constexpr uint32_t saved_current_name_entry = 0x801BA0C8;
constexpr uint32_t building_item_801ba0cc = 0x801BA0CC; // also `building_item`
constexpr uint32_t menu_save_buffer = 0x801BA0F8;
constexpr uint32_t data_801ba200 = 0x801BA200;
constexpr uint32_t data_801ba31c = 0x801BA31C;
// The stretch from here to `timing_switch` at 0x801BA428 is 256 bytes, which is 64 words. An entry
// written beyond that would change the switch and then the timers that follow it.
constexpr uint32_t trace_stack = 0x801BA328;
constexpr uint32_t timing_switch = 0x801BA428;
// There are 0x480 bytes from here to `report_table`, and another 0x200 from there to
// `running_timer_stack`. The three areas lie close together, so an index that runs past the end of
// one lands in the next.
constexpr uint32_t named_timers = 0x801BA430;
constexpr uint32_t report_table = 0x801BA8B0;
constexpr uint32_t running_timer_stack = 0x801BAAB0;
constexpr uint32_t data_801bab04 = 0x801BAB04;
constexpr uint32_t current_body_object = 0x801BAC80;
constexpr uint32_t data_801bac84 = 0x801BAC84;
// Exactly 256 bytes lie between here and `data_801badd8`. A zero-terminated text held in that
// space can have 255 characters at most, since the terminator needs the last byte.
constexpr uint32_t char_256 = 0x801BACD8;
constexpr uint32_t data_801badd8 = 0x801BADD8;
constexpr uint32_t model_chain_head_model = 0x801BADE0;
constexpr uint32_t model_chain_head_model_801bade4 = 0x801BADE4;
constexpr uint32_t model_rotation_angles = 0x801BADF0;
constexpr uint32_t model_rotation_angles_801badf4 = 0x801BADF4;
constexpr uint32_t model_rotation_angles_801badf8 = 0x801BADF8;
constexpr uint32_t copy_latest_input_record = 0x801BB000;
constexpr uint32_t heap_start = 0x801BB19C;
constexpr uint32_t usage_count = 0x801BB1A0;
constexpr uint32_t data_801bb1a8 = 0x801BB1A8;
constexpr uint32_t data_801bb1ac = 0x801BB1AC;
constexpr uint32_t image_table = 0x801BB1B0;
constexpr uint32_t data_801bb1f0 = 0x801BB1F0;
// A memory address despite its name. The constants in `reg`, such as reg::f10, are register
// numbers for the float accessors; passing this value there would index far outside the register
// array. Writing the `global::` prefix keeps the two kinds apart.
constexpr uint32_t f12 = 0x801BB230;
constexpr uint32_t display_list_record_index = 0x801BB234;
constexpr uint32_t group_object_shown_modes = 0x801BB238;
constexpr uint32_t group_object_shown_modes_801bb240 = 0x801BB240;
constexpr uint32_t current_polygon = 0x801BB244;
constexpr uint32_t data_801bb24c = 0x801BB24C;
constexpr uint32_t data_801bb264 = 0x801BB264;
constexpr uint32_t data_801bb290 = 0x801BB290;
constexpr uint32_t data_801bb310 = 0x801BB310;
constexpr uint32_t data_801bd938 = 0x801BD938;
constexpr uint32_t data_801bd940 = 0x801BD940;
constexpr uint32_t data_801bd948 = 0x801BD948;
constexpr uint32_t main_display_list_record = 0x801BD950;
constexpr uint32_t frame_index = 0x801BD970;
constexpr uint32_t data_801be910 = 0x801BE910;
constexpr uint32_t number_halfwords_recorded = 0x801BE914;
constexpr uint32_t hit_buffer = 0x801BE918;
constexpr uint32_t data_801bea58 = 0x801BEA58;
// 0xD000 bytes, or 53248, separate this from `audio_heap` at 0x801CE000. Data unpacked here that
// is longer than that would run into the audio heap.
constexpr uint32_t unpack_area = 0x801C1000;
constexpr uint32_t audio_heap = 0x801CE000;
constexpr uint32_t data_80200e00 = 0x80200E00;
// A stack grows downwards, as `StackFrame` shows by subtracting the frame size from sp, so the
// frames that start from here lie below this address. There are 0x2000 bytes from here down to
// `data_80200e00`.
constexpr uint32_t initial_stack_top = 0x80202E00;
constexpr uint32_t data_80204e00 = 0x80204E00;
constexpr uint32_t data_80206e00 = 0x80206E00;
constexpr uint32_t flag_word_saved_record = 0x80207698;
constexpr uint32_t save_buffer = 0x80207700; // also `save_image`
// The byte reading at this address gives the top byte of the word, not its low byte. If the word
// is 0x12345678, `lbu` returns 0x12 here and 0x78 at 0x8020770B. The address is 8 bytes into the
// block that starts at `save_buffer`.
constexpr uint32_t data_80207708 = 0x80207708; // read as 32-bit and as 8-bit
constexpr uint32_t data_8020770c = 0x8020770C;
constexpr uint32_t unsigned_byte = 0x80207725;
constexpr uint32_t data_802078c0 = 0x802078C0;
constexpr uint32_t data_802078d0 = 0x802078D0; // read as s16 and as u16
constexpr uint32_t data_802078e0 = 0x802078E0;
constexpr uint32_t data_80207d00 = 0x80207D00; // also `g_dl_pool_start`, `display_list_head`
constexpr uint32_t reverb_record = 0x80220DB0;
constexpr uint32_t data_80220ea0 = 0x80220EA0;
constexpr uint32_t audio_pools = 0x80220EA8;
constexpr uint32_t audio_pools_80220eb8 = 0x80220EB8;
constexpr uint32_t audio_engine_heap = 0x80220EC8;
constexpr uint32_t cache_heap = 0x80220EF8;
constexpr uint32_t persistent_heap = 0x80220F08;
// `cache_heap`, `persistent_heap` and this entry are 16 bytes apart, and `sequence_cache_records`
// follows 16 bytes later. Each thus has four words at most, which is room for a small header and
// not for the heap's contents.
constexpr uint32_t temporary_heap = 0x80220F18;
constexpr uint32_t sequence_cache_records = 0x80220F28;
constexpr uint32_t bank_cache = 0x802210F8;
constexpr uint32_t data_802210fc = 0x802210FC;
constexpr uint32_t data_80221290 = 0x80221290;
constexpr uint32_t data_802212c8 = 0x802212C8;
constexpr uint32_t bank_load_status = 0x802214D0;
constexpr uint32_t state_byte = 0x80221510;
constexpr uint32_t note_array = 0x80222610;
// 0x3C0 bytes, or 960, lie between here and `channel_records`. These are the records themselves in
// game memory, so one is addressed by adding a multiple of the record size and no pointer has to
// be loaded first.
constexpr uint32_t seq_players = 0x80222618;
constexpr uint32_t channel_records = 0x802229D8;
constexpr uint32_t seq_channel_none = 0x80225BD8;
constexpr uint32_t free_layer_list = 0x80225C98;
// Six entries from `free_layer_list` at 0x80225C98 to `data_80225ce8` are 16 bytes apart. Sixteen
// bytes are too little for the listed items themselves to be stored in line here, so a store past
// the fourth word of one entry damages the next one.
constexpr uint32_t global_free_list = 0x80225CA8;
constexpr uint32_t data_80225cb8 = 0x80225CB8;
constexpr uint32_t data_80225cc8 = 0x80225CC8;
constexpr uint32_t data_80225cd8 = 0x80225CD8;
constexpr uint32_t data_80225ce8 = 0x80225CE8;
constexpr uint32_t data_80226300 = 0x80226300;
constexpr uint32_t data_80226320 = 0x80226320;
constexpr uint32_t sample_buffer_table = 0x80226338;
constexpr uint32_t sample_buffer_entries = 0x80226938;
// This word follows `sample_buffer_entries` directly, which leaves four bytes for that entry.
// Neither can therefore be the start of an array; the space before them, from
// `sample_buffer_table` at 0x80226338, is 0x600 bytes long.
constexpr uint32_t number_sample_buffer_entries = 0x8022693C;
constexpr uint32_t index_lists_two_kinds = 0x80226948;
// The two lists are 0x100 bytes apart, and the second ends at 0x80226B48 by the same measure. That
// is one place for each value of a u8, so an index kept in a byte wraps from 255 to 0 just where
// the list ends.
constexpr uint32_t index_lists_two_kinds_80226a48 = 0x80226A48;
constexpr uint32_t data_80226b49 = 0x80226B49;
constexpr uint32_t data_80226b4b = 0x80226B4B;
constexpr uint32_t address_sequence_table_memory = 0x80226B4C;
constexpr uint32_t bank_table = 0x80226B50;
constexpr uint32_t address_sample_table = 0x80226B54;
constexpr uint32_t address_256_byte_sequence = 0x80226B58;
constexpr uint32_t bank_records = 0x80226B60;
constexpr uint32_t output_rate = 0x80226B64;
constexpr uint32_t note_count = 0x80226B70;
constexpr uint32_t nominal_samples_frame = 0x80226B74;
constexpr uint32_t audio_frame_samples = 0x80226B78;
constexpr uint32_t pan_mode = 0x80226B7C;
constexpr uint32_t data_80226b7d = 0x80226B7D;
// One of four single bytes that fill the word at 0x80226B7C, together with `pan_mode`,
// `data_80226b7d` and `data_80226b7f`. A store wider than a byte would change its neighbours. The
// signed and unsigned readings agree up to 127; the byte 0x80 is -128 in one and 128 in the other.
constexpr uint32_t updates_per_frame = 0x80226B7E; // read as 8-bit and as s8 and as u8
constexpr uint32_t data_80226b7f = 0x80226B7F;
constexpr uint32_t audio_frame_counter = 0x80226B80;
constexpr uint32_t cache_transfers = 0x80226B84; // read as s32 and as u32
constexpr uint32_t index_0_1_task = 0x80226B88;
constexpr uint32_t index_0_2_sample = 0x80226B8C;
constexpr uint32_t rdram_addresses_two_command = 0x80226B90;
constexpr uint32_t address_task_record_use = 0x80226B9C;
constexpr uint32_t sample_buffers = 0x80226C40;
// Twelve bytes after `sample_buffers`, so that table has three words, with index 2 at 0x80226C48.
// An index of 3 would already read the first of the counts as a buffer address.
constexpr uint32_t sample_counts_three_buffers = 0x80226C4C;
constexpr uint32_t variation_counter = 0x80226CB8; // read as s32 and as u32
constexpr uint32_t data_8032b260 = 0x8032B260;
constexpr uint32_t retrace_client_1 = 0x8032D560;
constexpr uint32_t retrace_client_2 = 0x8032D564;
constexpr uint32_t running_task = 0x8032D568; // also `GameTaskRecord`
constexpr uint32_t pending_audio_task = 0x8032D574;
constexpr uint32_t retrace_count = 0x8032D580;
// The choice of sign matters once the byte passes zero: after 0 - 1 it holds 0xFF, which is -1
// when read as s8 and 255 when read as u8. A test for "below zero" can succeed with the signed
// reading alone.
constexpr uint32_t stop_counter = 0x8032D584; // read as 8-bit and as s8 and as u8
constexpr uint32_t stop_flag = 0x8032D588;
constexpr uint32_t data_8032d58c = 0x8032D58C; // read as 8-bit and as s8 and as u8
constexpr uint32_t data_8032d590 = 0x8032D590;
constexpr uint32_t first_flag_input_sequence = 0x8032D594;
constexpr uint32_t show_free_pool_space = 0x8032D598;
constexpr uint32_t framebuffer_index = 0x8032D5D8;
constexpr uint32_t frame_counter_16 = 0x8032D5DC;
constexpr uint32_t callback_word = 0x8032D5E0;
constexpr uint32_t main_controller = 0x8032D5E4; // also `ControllerRecord`
constexpr uint32_t data_8032d5e8 = 0x8032D5E8;
constexpr uint32_t controller_copy = 0x8032D5EC; // also `ControllerRecord`; read as s32 and as u32
constexpr uint32_t hold_flag = 0x8032D5F0;
constexpr uint32_t active_sound_requests = 0x8032D600;
constexpr uint32_t toggle_byte = 0x8032D604;
constexpr uint32_t sequence_slots = 0x8032D608; // read as s16 and as u16
constexpr uint32_t pending_sound = 0x8032D60C;
// Not the continuation of `sequence_slots`, because `pending_sound` at 0x8032D60C lies between the
// two. Code that steps from the first entry by word would read that one as a slot.
constexpr uint32_t sequence_slots_8032d610 = 0x8032D610;
constexpr uint32_t game_rom_data = 0x8032D628;
constexpr uint32_t level_sequence_cursor = 0x8032D7CC;
constexpr uint32_t byte_stored = 0x8032D944;
constexpr uint32_t collect_flag = 0x8032DA90;
constexpr uint32_t data_8032da94 = 0x8032DA94;
constexpr uint32_t data_8032da98 = 0x8032DA98;
constexpr uint32_t data_8032daf0 = 0x8032DAF0;
constexpr uint32_t sequence_flag_0 = 0x8032DB44;
constexpr uint32_t sequence_flag_1 = 0x8032DB48;
constexpr uint32_t data_8032dc34 = 0x8032DC34;
constexpr uint32_t data_8032dc38 = 0x8032DC38;
constexpr uint32_t surface_flag = 0x8032DD30;
constexpr uint32_t data_8032dd34 = 0x8032DD34;
constexpr uint32_t pool_state_stack = 0x8032DD70;
constexpr uint32_t result_course = 0x8032DD80;
constexpr uint32_t result_item = 0x8032DD84;
constexpr uint32_t data_8032dd90 = 0x8032DD90;
constexpr uint32_t data_8032dd94 = 0x8032DD94;
constexpr uint32_t data_8032dd97 = 0x8032DD97;
constexpr uint32_t area_select_record = 0x8032DDC0;
constexpr uint32_t area_table = 0x8032DDC8;
constexpr uint32_t area_record = 0x8032DDCC;
constexpr uint32_t transition_record = 0x8032DDD0;
constexpr uint32_t first_fill_0 = 0x8032DDD4;
constexpr uint32_t first_fill_1 = 0x8032DDD8;
constexpr uint32_t transition_param = 0x8032DDDC;
constexpr uint32_t first_fill_colour = 0x8032DDE0;
constexpr uint32_t fill_colour_used_no = 0x8032DDE4;
constexpr uint32_t transition_colour_0 = 0x8032DDE8;
constexpr uint32_t transition_colour_1 = 0x8032DDEC;
constexpr uint32_t transition_colour_2 = 0x8032DDF0;
constexpr uint32_t save_file_number = 0x8032DDF4; // also `current_save_file`
// Three entries further down have the alias `g_level_number` as well: 0x8033B249, 0x8033B24A and
// 0x8033BACA. They are separate places in memory, two of them at byte addresses or halfword
// addresses inside other words, so the address decides which one a function means and the alias
// does not.
constexpr uint32_t level_number = 0x8032DDF8;
constexpr uint32_t segmented_addresses = 0x8032DDFC;
constexpr uint32_t one_word = 0x8032DE4C;
constexpr uint32_t scene_root = 0x8032DEF0;
constexpr uint32_t display_ancestor_4 = 0x8032DEF4;
constexpr uint32_t display_ancestor_259 = 0x8032DEF8;
constexpr uint32_t display_ancestor_276 = 0x8032DEFC;
constexpr uint32_t display_ancestor_24 = 0x8032DF00;
constexpr uint32_t display_object = 0x8032DF04;
// A halfword read at a word's address returns the upper half and does not truncate the word. After
// a word store of 0x00010002, `lhu` gives 1 here and 2 at 0x8032DF0A. Readers and writers
// therefore have to agree on the width, not just on the address.
constexpr uint32_t tick_counter = 0x8032DF08; // read as 32-bit and as s16 and as u16
constexpr uint32_t data_8032df10 = 0x8032DF10;
constexpr uint32_t timing_bank = 0x8032DF14;
constexpr uint32_t data_8032df18 = 0x8032DF18;
constexpr uint32_t sequence_object_link = 0x8032DF24; // read as s32 and as u32
constexpr uint32_t anchored_object = 0x8032DF30;
constexpr uint32_t camera_view_angle = 0x8032DF34;
constexpr uint32_t place_code = 0x8032DF38; // read as s32 and as u32
constexpr uint32_t previous_place_code = 0x8032DF3C;
constexpr uint32_t data_8032df4c = 0x8032DF4C;
constexpr uint32_t pending_camera_mode = 0x8032DF50; // also `g_active_camera`
// The low byte of the word at `pending_camera_mode`. If that word holds 5, `lbu` at 0x8032DF53
// returns 5, while `lbu` at 0x8032DF50 returns 0. `data_8032df57` and `data_8032df5f` stand in the
// same relation to the words 3 bytes below them.
constexpr uint32_t data_8032df53 = 0x8032DF53;
constexpr uint32_t camera_flash_on = 0x8032DF54; // also `g_active_camera`
constexpr uint32_t data_8032df57 = 0x8032DF57;
constexpr uint32_t data_8032df5c = 0x8032DF5C;
constexpr uint32_t data_8032df5f = 0x8032DF5F;
constexpr uint32_t vector_8032df6c = 0x8032DF6C;
constexpr uint32_t data_8032df70 = 0x8032DF70;
constexpr uint32_t data_8032df74 = 0x8032DF74;
constexpr uint32_t data_8032e018 = 0x8032E018;
constexpr uint32_t sequence_object_link_8032f048 = 0x8032F048; // also `g_sequence_object_link`
constexpr uint32_t data_8032f804 = 0x8032F804;
constexpr uint32_t byte_b = 0x8032FEC0;
constexpr uint32_t data_80330000 = 0x80330000; // read as 32-bit and as s8
constexpr uint32_t data_80330004 = 0x80330004;
constexpr uint32_t signed_byte_list = 0x80330014;
constexpr uint32_t indexed_parameter = 0x80330020;
constexpr uint32_t data_80330198 = 0x80330198;
constexpr uint32_t data_803301c0 = 0x803301C0;
constexpr uint32_t effect_record = 0x803301D0;
constexpr uint32_t size_value = 0x803301DC; // read as 32-bit and as f32
// The f32 reading takes the first four bytes, which for an f64 are the sign, the exponent and the
// top of the fraction. It does not give a rounded value: the f64 1.0 is 0x3FF00000 followed by a
// zero word, and its first word read as f32 is 1.875. The f64 needs `ldc1`, since `Field` has no
// eight-byte form.
constexpr uint32_t data_803301e0 = 0x803301E0; // read as f32 and as f64
constexpr uint32_t size_record = 0x803301F4;
constexpr uint32_t data_80330204 = 0x80330204;
constexpr uint32_t sound_code_words = 0x80330288;
constexpr uint32_t data_80330290 = 0x80330290;
constexpr uint32_t data_8033032c = 0x8033032C;
constexpr uint32_t interaction_record = 0x803303B0;
constexpr uint32_t action_table = 0x803304C8;
constexpr uint32_t interaction_record_80330688 = 0x80330688;
constexpr uint32_t spawn_table = 0x80330AAC;
constexpr uint32_t data_80330b44 = 0x80330B44;
constexpr uint32_t data_80330cb0 = 0x80330CB0;
constexpr uint32_t data_80330cc4 = 0x80330CC4;
constexpr uint32_t player_support_object = 0x80330E34;
constexpr uint32_t data_80330e40 = 0x80330E40;
constexpr uint32_t filtered_buttons = 0x80330E88;
constexpr uint32_t repeat_counter = 0x80330E8C;
constexpr uint32_t debug_text_suppress = 0x80330E94;
constexpr uint32_t data_80330e98 = 0x80330E98;
constexpr uint32_t data_80330e9c = 0x80330E9C;
constexpr uint32_t data_80330ea0 = 0x80330EA0;
constexpr uint32_t data_80330ec0 = 0x80330EC0;
constexpr uint32_t data_80330ec4 = 0x80330EC4;
constexpr uint32_t data_80330f00 = 0x80330F00;
constexpr uint32_t data_80330f28 = 0x80330F28;
constexpr uint32_t data_80330f30 = 0x80330F30;
constexpr uint32_t data_80330f34 = 0x80330F34;
constexpr uint32_t water_height_input = 0x80330F3C;
constexpr uint32_t scroll_table = 0x803311A4;
constexpr uint32_t data_803312f8 = 0x803312F8;
constexpr uint32_t tick_counter_80331358 = 0x80331358; // also `g_tick_counter`
// Two words side by side, here and at 0x80331358, share the alias `g_tick_counter` with
// `tick_counter` at 0x8032DF08. All three are independent places, so changing one of them does not
// advance the others.
constexpr uint32_t tick_counter_8033135c = 0x8033135C; // also `g_tick_counter`
constexpr uint32_t data_80331360 = 0x80331360;
constexpr uint32_t glyph_widths = 0x80331370;
constexpr uint32_t data_8033140e = 0x8033140E;
constexpr uint32_t dialog_box_state = 0x80331470;
constexpr uint32_t dialog_box_angle = 0x80331474; // also `g_dialog_box_scale`
constexpr uint32_t dialog_box_angle_80331478 = 0x80331478; // also `g_dialog_box_angle`, `g_dialog_box_scale`
constexpr uint32_t scroll_amount = 0x8033147C; // read as s16 and as u16
constexpr uint32_t dialog_kind = 0x80331480; // read as 8-bit and as s8 and as u8
constexpr uint32_t dialog_id = 0x80331484; // read as s16 and as u16
constexpr uint32_t follow_value = 0x80331488;
constexpr uint32_t data_8033148c = 0x8033148C; // read as s16 and as u16
constexpr uint32_t choice_permission_flag = 0x80331490;
constexpr uint32_t data_80331494 = 0x80331494;
constexpr uint32_t cursor_prev_dirs = 0x80331498;
constexpr uint32_t choice_answer = 0x803314A0;
constexpr uint32_t data_803314b0 = 0x803314B0;
constexpr uint32_t data_803314b4 = 0x803314B4;
constexpr uint32_t glyphs_texts = 0x803314C0;
constexpr uint32_t requested_entry = 0x803314F8; // read as s16 and as u16
constexpr uint32_t caption_index = 0x8033160C; // also `g_caption_alpha`, `g_caption_duration`, `g_caption_frames`
// The four caption words from 0x8033160C to 0x80331618 have overlapping aliases:
// `g_caption_alpha`, `g_caption_duration` and `g_caption_frames` are given for each of them. The
// alias therefore does not tell the word apart, and a function has to be matched to its entry by
// address.
constexpr uint32_t caption_index_80331610 = 0x80331610; // also `g_caption_index`, `g_caption_alpha`, `g_caption_duration`, `g_caption_frames`
constexpr uint32_t caption_index_80331614 = 0x80331614; // also `g_caption_index`, `g_caption_alpha`, `g_caption_duration`, `g_caption_frames`
constexpr uint32_t caption_index_80331618 = 0x80331618; // also `g_caption_index`, `g_caption_alpha`, `g_caption_duration`, `g_caption_frames`
constexpr uint32_t data_8033161c = 0x8033161C;
constexpr uint32_t data_80331620 = 0x80331620;
constexpr uint32_t data_803316c8 = 0x803316C8;
constexpr uint32_t frame_counter_menu_panel = 0x803316CC;
constexpr uint32_t data_803316d0 = 0x803316D0;
constexpr uint32_t data_803316d4 = 0x803316D4; // read as 8-bit and as s8 and as u8
constexpr uint32_t state_words = 0x803316D8;
constexpr uint32_t data_803316e4 = 0x803316E4;
constexpr uint32_t low_byte_a0 = 0x80331750;
constexpr uint32_t overlay_mode = 0x803325F0; // also `hud_meter`
constexpr uint32_t data_803325f4 = 0x803325F4;
constexpr uint32_t overlay_frames = 0x803325FC;
constexpr uint32_t data_80332608 = 0x80332608;
constexpr uint32_t data_80332610 = 0x80332610;
constexpr uint32_t signed_byte_80332618 = 0x80332618;
constexpr uint32_t fused_walker = 0x80332644;
constexpr uint32_t hover_object = 0x80332664;
constexpr uint32_t hopper = 0x80332694;
constexpr uint32_t data_803326b4 = 0x803326B4;
constexpr uint32_t data_803326c4 = 0x803326C4;
constexpr uint32_t data_80332718 = 0x80332718;
constexpr uint32_t rolling_ball = 0x80332764;
constexpr uint32_t rolling_pick_ups = 0x80332774;
constexpr uint32_t hit_count = 0x803327A4;
constexpr uint32_t collision_record = 0x803327B8;
constexpr uint32_t data_80332860 = 0x80332860;
constexpr uint32_t data_80332898 = 0x80332898;
constexpr uint32_t interaction_descriptor = 0x803328A8;
constexpr uint32_t interaction_description = 0x803328C0;
constexpr uint32_t data_803328f4 = 0x803328F4;
constexpr uint32_t data_803328fa = 0x803328FA;
constexpr uint32_t data_80332900 = 0x80332900;
constexpr uint32_t bytes_offsets_3_6 = 0x80332984;
constexpr uint32_t data_803329a8 = 0x803329A8;
constexpr uint32_t burst_record = 0x803329B8;
constexpr uint32_t particle_descriptor = 0x80332A48;
constexpr uint32_t interaction_descriptor_80332b00 = 0x80332B00;
constexpr uint32_t particle_descriptor_80332b10 = 0x80332B10;
// Another word than `current_object` at 0x80361160, although the alias is the same. Code that
// needs the record of the object now being stepped loads it from 0x80361160.
constexpr uint32_t current_object_80332c40 = 0x80332C40; // also `g_current_object`
constexpr uint32_t data_80332c5c = 0x80332C5C;
constexpr uint32_t data_80332ca4 = 0x80332CA4;
constexpr uint32_t data_80332cf0 = 0x80332CF0;
constexpr uint32_t last_allocation_failure = 0x80332E50;
constexpr uint32_t data_80332e54 = 0x80332E54;
constexpr uint32_t data_80332fbc = 0x80332FBC;
constexpr uint32_t data_80332fc0 = 0x80332FC0;
constexpr uint32_t normal_volume_each_sequence = 0x80333188;
constexpr uint32_t player_0_sequence = 0x803331AC;
constexpr uint32_t data_803331b0 = 0x803331B0;
constexpr uint32_t walk_count = 0x803331CC;
constexpr uint32_t data_803331d8 = 0x803331D8;
constexpr uint32_t channel_flag_bytes = 0x80333208;
constexpr uint32_t keeping_lower_four_bits = 0x80333218;
constexpr uint32_t data_8033321c = 0x8033321C;
constexpr uint32_t bank = 0x80333220;
constexpr uint32_t data_80333228 = 0x80333228;
constexpr uint32_t volume_limit_request_2 = 0x8033322C;
constexpr uint32_t sequence_number = 0x80333230;
constexpr uint32_t target_volume = 0x80333234;
constexpr uint32_t number_queued_requests = 0x80333238;
constexpr uint32_t configuration_record = 0x803332A0;
constexpr uint32_t data_80333598 = 0x80333598;
constexpr uint32_t data_80333794 = 0x80333794;
constexpr uint32_t data_80333b94 = 0x80333B94;
constexpr uint32_t data_80333ba4 = 0x80333BA4;
constexpr uint32_t total_size_engine_s = 0x80334FFC;
constexpr uint32_t data_80335000 = 0x80335000;
constexpr uint32_t load_lock_word = 0x80335004;
constexpr uint32_t data_803350b0 = 0x803350B0;
constexpr uint32_t second_video_mode_record = 0x80335510;
constexpr uint32_t clock_rate = 0x80335910;
constexpr uint32_t mode_6_limits = 0x803365B0;
constexpr uint32_t data_803365b4 = 0x803365B4;
constexpr uint32_t data_803365b8 = 0x803365B8;
constexpr uint32_t data_803365bc = 0x803365BC;
constexpr uint32_t data_803365c0 = 0x803365C0;
constexpr uint32_t limit_float = 0x803365C4;
constexpr uint32_t data_803365c8 = 0x803365C8;
constexpr uint32_t data_803365cc = 0x803365CC;
constexpr uint32_t data_803365d0 = 0x803365D0;
constexpr uint32_t limits = 0x80336670;
constexpr uint32_t heat_gauge_floor_reset = 0x80336674;
// Distinct from records::sine_table at 0x80386000, which `sine` and `cosine` read. Here just four
// bytes of alias are shared: the address is neither the start of that table nor inside it, so it
// cannot be used as the base in those helpers.
constexpr uint32_t sine_table_803366ac = 0x803366AC; // also `g_sine_table`, `g_frame_counter`
constexpr uint32_t class_19 = 0x80336AA8;
constexpr uint32_t class_20 = 0x80336AAC;
constexpr uint32_t class_0 = 0x80336AB0;
constexpr uint32_t data_80336ac0 = 0x80336AC0;
constexpr uint32_t data_80336ac4 = 0x80336AC4;
constexpr uint32_t data_80337148 = 0x80337148;
constexpr uint32_t data_803372f4 = 0x803372F4;
constexpr uint32_t data_803372f8 = 0x803372F8;
constexpr uint32_t data_80337300 = 0x80337300;
constexpr uint32_t data_8033731c = 0x8033731C;
constexpr uint32_t data_80337320 = 0x80337320;
constexpr uint32_t data_80337324 = 0x80337324;
constexpr uint32_t data_80337328 = 0x80337328;
constexpr uint32_t data_8033732c = 0x8033732C;
constexpr uint32_t data_80337330 = 0x80337330;
constexpr uint32_t data_80337368 = 0x80337368;
constexpr uint32_t data_803377c4 = 0x803377C4;
constexpr uint32_t data_803377cc = 0x803377CC;
constexpr uint32_t data_803377d0 = 0x803377D0;
constexpr uint32_t constant_being_double = 0x803377D8;
constexpr uint32_t positive_side = 0x803377E0;
constexpr uint32_t negative_side = 0x803377E8;
constexpr uint32_t arguments_f32 = 0x803377F4;
constexpr uint32_t data_80337808 = 0x80337808;
constexpr uint32_t six_f32 = 0x80337810;
constexpr uint32_t minimum_then_maximum_each = 0x80337824;
constexpr uint32_t data_80337828 = 0x80337828;
constexpr uint32_t f32_rom_data_constants = 0x8033782C;
constexpr uint32_t data_80337830 = 0x80337830;
constexpr uint32_t thresholds = 0x80337AB0;
constexpr uint32_t data_80337ab8 = 0x80337AB8;
constexpr uint32_t data_80337ac0 = 0x80337AC0;
constexpr uint32_t data_80337ac4 = 0x80337AC4;
constexpr uint32_t data_80337ac8 = 0x80337AC8;
constexpr uint32_t data_80337ad0 = 0x80337AD0;
constexpr uint32_t data_80337ad8 = 0x80337AD8;
constexpr uint32_t doubles_d0_d4 = 0x80337AE0;
constexpr uint32_t data_80337b04 = 0x80337B04;
constexpr uint32_t data_80337b38 = 0x80337B38;
constexpr uint32_t launch_speed_divisor_factor = 0x80337B40;
constexpr uint32_t data_80337c64 = 0x80337C64;
constexpr uint32_t data_80337c68 = 0x80337C68;
constexpr uint32_t data_80337c90 = 0x80337C90;
constexpr uint32_t data_80337c98 = 0x80337C98;
constexpr uint32_t data_80337d20 = 0x80337D20;
// The entries from here to 0x80337D68 are four addresses 8 bytes apart, each a multiple of 8. An
// f64 load demands that alignment in checked mode, where `ld` calls the check with width 8 before
// it reads the two words.
constexpr uint32_t scale_curve = 0x80337D50;
constexpr uint32_t scale_curve_80337d58 = 0x80337D58;
constexpr uint32_t pulse_amplitudes_x_z = 0x80337D60;
constexpr uint32_t pulse_amplitudes_x_z_80337d68 = 0x80337D68;
constexpr uint32_t data_80337f44 = 0x80337F44;
constexpr uint32_t data_80337f5c = 0x80337F5C;
constexpr uint32_t data_80337f64 = 0x80337F64;
constexpr uint32_t data_80337f70 = 0x80337F70;
constexpr uint32_t f64_values = 0x80338070;
constexpr uint32_t game_image = 0x80338078;
constexpr uint32_t data_80338080 = 0x80338080;
constexpr uint32_t data_80338170 = 0x80338170;
constexpr uint32_t data_803382c4 = 0x803382C4;
constexpr uint32_t data_803382d0 = 0x803382D0;
constexpr uint32_t x_168 = 0x8033838C;
constexpr uint32_t x_184 = 0x80338390;
constexpr uint32_t data_80338394 = 0x80338394;
constexpr uint32_t limit = 0x803383C0;
constexpr uint32_t data_80338478 = 0x80338478;
constexpr uint32_t data_80338540 = 0x80338540;
constexpr uint32_t converted_back_integer_toward = 0x80338548;
constexpr uint32_t data_80338550 = 0x80338550;
constexpr uint32_t data_80338574 = 0x80338574;
constexpr uint32_t last_floor = 0x80338590;
constexpr uint32_t data_80338598 = 0x80338598;
constexpr uint32_t ring_radius_offset = 0x803385B8;
constexpr uint32_t data_803385c0 = 0x803385C0;
constexpr uint32_t pulse_amplitudes_scale_x = 0x803385C8;
constexpr uint32_t growth_rate_after_passing = 0x803385D0;
constexpr uint32_t data_803385e8 = 0x803385E8;
constexpr uint32_t data_803385f0 = 0x803385F0;
constexpr uint32_t data_803385f8 = 0x803385F8;
constexpr uint32_t data_80338600 = 0x80338600;
constexpr uint32_t roll_rate = 0x803386C8;
constexpr uint32_t data_803386d0 = 0x803386D0;
constexpr uint32_t data_803386e8 = 0x803386E8;
constexpr uint32_t data_803386ec = 0x803386EC;
constexpr uint32_t data_80338740 = 0x80338740;
constexpr uint32_t data_803387e8 = 0x803387E8;
constexpr uint32_t squash_amplitude_base = 0x803387F0;
constexpr uint32_t data_80338828 = 0x80338828;
constexpr uint32_t data_80338830 = 0x80338830;
constexpr uint32_t bounce_tilt_amplitudes = 0x80338838;
constexpr uint32_t data_803389b0 = 0x803389B0;
constexpr uint32_t data_803389b4 = 0x803389B4;
constexpr uint32_t data_803389e4 = 0x803389E4;
constexpr uint32_t data_803389fc = 0x803389FC;
constexpr uint32_t burst_size = 0x80338A0C;
constexpr uint32_t acceleration = 0x80338A78;
constexpr uint32_t target_speed_above_footsteps = 0x80338A7C;
constexpr uint32_t animation_rate_factor = 0x80338A88;
constexpr uint32_t data_80338aa4 = 0x80338AA4;
constexpr uint32_t data_80338ac8 = 0x80338AC8;
constexpr uint32_t data_80338b60 = 0x80338B60;
constexpr uint32_t data_80338b64 = 0x80338B64;
constexpr uint32_t data_80338bc8 = 0x80338BC8;
constexpr uint32_t data_80338d70 = 0x80338D70;
constexpr uint32_t double_game_address = 0x80339710;
constexpr uint32_t data_80339718 = 0x80339718;
constexpr uint32_t data_803397d8 = 0x803397D8;
constexpr uint32_t data_80339810 = 0x80339810;
// If the word holds a NaN, the f32 reading compares unequal to everything, itself included. A test
// for one exact pattern has to be made on the 32-bit reading, where equal bits compare equal.
constexpr uint32_t nan_argument = 0x803399D0; // read as 32-bit and as f32
constexpr uint32_t data_8033a730 = 0x8033A730;
constexpr uint32_t thread_record = 0x8033A8E0;
constexpr uint32_t data_8033aa90 = 0x8033AA90;
constexpr uint32_t data_8033ac40 = 0x8033AC40;
constexpr uint32_t data_8033adf0 = 0x8033ADF0;
constexpr uint32_t task_queue = 0x8033AE20; // also `GameTaskRecord`
constexpr uint32_t peripheral_manager_s_message = 0x8033AE40;
constexpr uint32_t data_8033af48 = 0x8033AF48;
constexpr uint32_t controller_event_message = 0x8033AF5C; // also `g_controller_event_queue`
constexpr uint32_t data_8033af60 = 0x8033AF60;
constexpr uint32_t controller_event_queue = 0x8033AF78;
constexpr uint32_t status_array_out = 0x8033AFE8;
constexpr uint32_t pad_data = 0x8033AFF8;
constexpr uint32_t console_message_queue = 0x8033B010;
constexpr uint32_t console_message_queue_8033b028 = 0x8033B028;
constexpr uint32_t data_8033b040 = 0x8033B040;
constexpr uint32_t data_8033b044 = 0x8033B044;
// Three words fit between here and `address_depth_buffer` at 0x8033B05C. Entry i is at 0x8033B050
// + 4 * i, so index 2 is the last one, and index 3 would pick up the depth buffer's word instead.
constexpr uint32_t colour_framebuffers = 0x8033B050;
constexpr uint32_t address_depth_buffer = 0x8033B05C;
constexpr uint32_t address_2048_byte_block = 0x8033B064;
// The four display-list words are adjacent: this limit, `display_list_head` at 0x8033B06C,
// `display_list_end` at 0x8033B070 and `display_list_start` at 0x8033B074. While a list is built
// the head moves up and the end moves down, so the free room is end - head.
constexpr uint32_t dl_pool_limit = 0x8033B068;
constexpr uint32_t display_list_start = 0x8033B074; // also `g_dl_pool_start`, `display_list_head`
// `eeprom_present` is the very next byte, so this flag is one byte wide too. A halfword or word
// store at this address would overwrite both flags at once.
constexpr uint32_t controller_read_enabled = 0x8033B078;
constexpr uint32_t eeprom_present = 0x8033B079; // u8
constexpr uint32_t data_8033b080 = 0x8033B080;
constexpr uint32_t data_8033b090 = 0x8033B090;
// The 32-bit reading spans this halfword and `data_8033b23a`, with this one in the upper half. A
// word of 0x00020003 is 2 here and 3 there. The address follows directly on the last named field
// of the player state: 0x8033B170 + 0xC4 + 4 is 0x8033B238.
constexpr uint32_t interaction_mode = 0x8033B238; // read as 16-bit and as 32-bit and as s16 and as u16
constexpr uint32_t data_8033b23a = 0x8033B23A;
constexpr uint32_t mode_timer = 0x8033B23C;
constexpr uint32_t mode_routine = 0x8033B240;
constexpr uint32_t warp_request = 0x8033B248;
// Second of four single bytes in the word at `warp_request`, 0x8033B248; `data_8033b24a` and
// `node_id` are the other two. An odd address allows byte accesses alone, and a word store at
// 0x8033B248 replaces all four values together.
constexpr uint32_t level_number_8033b249 = 0x8033B249; // also `g_level_number`
constexpr uint32_t data_8033b24a = 0x8033B24A; // also `g_level_number`
constexpr uint32_t node_id = 0x8033B24B;
constexpr uint32_t data_8033b24c = 0x8033B24C;
constexpr uint32_t data_8033b250 = 0x8033B250;
constexpr uint32_t transition_kind = 0x8033B252; // also `pending_warp_arg`
// The transition values at 0x8033B252, 0x8033B254, 0x8033B256 and 0x8033B258 are two bytes apart
// and so are halfwords. This one and `transition_dest` share a word; `transition_kind` shares its
// word with `data_8033b250`.
constexpr uint32_t transition_time = 0x8033B254;
constexpr uint32_t transition_dest = 0x8033B256;
constexpr uint32_t transition_arg = 0x8033B258;
constexpr uint32_t pause_active = 0x8033B25E;
constexpr uint32_t hud_display = 0x8033B260;
constexpr uint32_t hud_display_8033b262 = 0x8033B262; // also `hud_display`
constexpr uint32_t data_8033b264 = 0x8033B264; // also `g_player_state`
constexpr uint32_t overlay_argument = 0x8033B266;
constexpr uint32_t cue_bits = 0x8033B26A;
constexpr uint32_t pause_result = 0x8033B26C; // read as s16 and as u16
constexpr uint32_t together_request_id_4 = 0x8033B26E; // read as 8-bit and as s8 and as u8
constexpr uint32_t touch_flag = 0x8033B270;
constexpr uint32_t touch_block = 0x8033B272;
constexpr uint32_t player_init_flag = 0x8033B280;
constexpr uint32_t sequence_selector_0 = 0x8033B2B8;
constexpr uint32_t sequence_selector_1 = 0x8033B2BC;
constexpr uint32_t sequence_selector_2 = 0x8033B2BE;
constexpr uint32_t data_8033b342 = 0x8033B342;
constexpr uint32_t data_8033b350 = 0x8033B350;
constexpr uint32_t object_slots = 0x8033B3B0;
// Five pool words follow one another from here to `pool_top` at 0x8033B490, and
// `startup_block_pool` comes right after. The segment table at 0x8033B400 has 128 bytes before
// this point, which is 32 words, so a table index above 31 would read pool state as a segment
// base.
constexpr uint32_t pool_free = 0x8033B480;
constexpr uint32_t pool_inner_start = 0x8033B484;
constexpr uint32_t pool_inner_end = 0x8033B488;
constexpr uint32_t pool_bottom = 0x8033B48C;
constexpr uint32_t pool_top = 0x8033B490;
constexpr uint32_t request_record = 0x8033B4A0; // read as s16 and as u8
// The second byte of `request_record`. The s16 reading of that record takes in both bytes, for
// example 0x0201 when the first is 2 and this one is 1, whereas its u8 reading sees the first byte
// alone. Setting this byte therefore changes what the s16 reading returns.
constexpr uint32_t pending_byte = 0x8033B4A1;
constexpr uint32_t data_8033b4a2 = 0x8033B4A2;
constexpr uint32_t data_8033b4a3 = 0x8033B4A3;
constexpr uint32_t request_record_8033b4a4 = 0x8033B4A4;
constexpr uint32_t main_block_dirty = 0x8033B4A5;
// A byte next to `main_block_dirty` at 0x8033B4A5, and kept apart from it by using byte stores. An
// odd neighbour on one side means the pair cannot be set with a single aligned halfword store.
constexpr uint32_t save_dirty = 0x8033B4A6;
constexpr uint32_t data_8033b4bc = 0x8033B4BC;
// 0x1E0 bytes lie between here and `transition_byte` at 0x8033BAB0. Divided among eight records
// that is 60 bytes each, so record 7 starts at 0x8033BA74 and its end meets the transition data.
constexpr uint32_t eight_scene_slot_records = 0x8033B8D0;
constexpr uint32_t transition_byte = 0x8033BAB0;
constexpr uint32_t finished_byte = 0x8033BAB3;
constexpr uint32_t selector_word = 0x8033BAC6;
constexpr uint32_t area_selector = 0x8033BAC8; // also `ViewTarget`
constexpr uint32_t current_area_number = 0x8033BACA; // also `g_level_number`
constexpr uint32_t transition_flag = 0x8033BACC;
constexpr uint32_t halves = 0x8033BACE;
constexpr uint32_t halves_8033bad0 = 0x8033BAD0;
constexpr uint32_t depth_matrix_stack = 0x8033BAE0;
// The 0x800 bytes up to `matrix_stack_fixed` hold 32 matrices of the f32[4][4] form, at 64 bytes
// each. Level n is at 0x8033BAE8 + 64 * n, and level 31 at 0x8033C2A8 is the last that stays clear
// of the next table.
constexpr uint32_t matrix_stack = 0x8033BAE8;
constexpr uint32_t matrix_stack_fixed = 0x8033C2E8;
constexpr uint32_t draw_state = 0x8033C378;
constexpr uint32_t data_8033c388 = 0x8033C388;
constexpr uint32_t timing_banks = 0x8033C390;
constexpr uint32_t field_record = 0x8033C520;
constexpr uint32_t data_8033c53e = 0x8033C53E;
constexpr uint32_t data_8033c540 = 0x8033C540;
constexpr uint32_t extra_offset_added_once = 0x8033C588;
constexpr uint32_t data_8033c594 = 0x8033C594;
constexpr uint32_t two_s16_offsets = 0x8033C596;
constexpr uint32_t data_8033c598 = 0x8033C598;
constexpr uint32_t view_preset = 0x8033C5A0;
constexpr uint32_t view_scalar = 0x8033C5A4; // also `ViewTarget`
constexpr uint32_t last_offset = 0x8033C5A8;
constexpr uint32_t data_8033c5ac = 0x8033C5AC;
constexpr uint32_t magnitude = 0x8033C5B0;
constexpr uint32_t data_8033c5b4 = 0x8033C5B4;
constexpr uint32_t oscillation_record = 0x8033C5B6;
constexpr uint32_t oscillation_record_8033c5b8 = 0x8033C5B8;
constexpr uint32_t view_transition_frames = 0x8033C5D0; // read as s32 and as u32
constexpr uint32_t subject_position_last_frame = 0x8033C5D4;
constexpr uint32_t camera_target_status = 0x8033C5E8;
constexpr uint32_t camera_status_height = 0x8033C5EC; // also `ViewTarget`
constexpr uint32_t data_8033c5f0 = 0x8033C5F0;
constexpr uint32_t camera_target_status_prev = 0x8033C600;
constexpr uint32_t view_set_up = 0x8033C604;
constexpr uint32_t view_flags = 0x8033C620; // also `g_camera_flags_b`, `sequence_frame`, `view_snap_yaw`
constexpr uint32_t data_8033c622 = 0x8033C622;
constexpr uint32_t pitch_yaw_spline_direction = 0x8033C624;
constexpr uint32_t wobble_amplitude_request = 0x8033C668;
constexpr uint32_t position_along_curve_0 = 0x8033C66C;
constexpr uint32_t speed_along_curve = 0x8033C670; // read as 32-bit and as f32
constexpr uint32_t current_third_offset = 0x8033C678;
constexpr uint32_t camera_alt_modes = 0x8033C684; // read as s16 and as u16
constexpr uint32_t data_8033c688 = 0x8033C688;
// Read as u32, the word holds these bits in its upper half and `turn_request_bits` from 0x8033C68E
// in its lower half. The s16 and u16 readings see this half alone, so a mask written for the
// halfword has to be shifted left by 16 before it is used on the word.
constexpr uint32_t camera_input_bits = 0x8033C68C; // read as s16 and as u16 and as u32
constexpr uint32_t turn_request_bits = 0x8033C68E;
constexpr uint32_t data_8033c690 = 0x8033C690;
constexpr uint32_t data_8033c692 = 0x8033C692;
constexpr uint32_t camera_view_focus = 0x8033C698; // also `view_work`
constexpr uint32_t camera_view_position = 0x8033C6A4;
// Lies 4 bytes into the block at `camera_view_position`, 0x8033C6A4. The focus block before it is
// 12 bytes long, the size of three f32 values, and if the position is read in the same way this
// address is its middle component.
constexpr uint32_t view_work = 0x8033C6A8; // also `view_flags`
constexpr uint32_t camera_saved_focus = 0x8033C6B0;
constexpr uint32_t camera_saved_position = 0x8033C6BC;
// Lies 4 bytes above `camera_saved_position` at 0x8033C6BC, and `data_8033c6c4` 4 bytes above
// this. A store here changes the second word of whatever is saved as a block from 0x8033C6BC, so
// the names must not be taken for independent variables.
constexpr uint32_t camera_extra_height = 0x8033C6C0; // also `view_work`
constexpr uint32_t data_8033c6c4 = 0x8033C6C4;
constexpr uint32_t camera_saved_mode = 0x8033C6D4;
// A byte directly after `camera_saved_mode`. The two match the first two bytes of the camera
// record, camera::mode at 0x00 and camera::default_mode at 0x01, and like those need byte
// accesses.
constexpr uint32_t camera_saved_default_mode = 0x8033C6D5; // also `ViewTarget`
constexpr uint32_t strength = 0x8033C6EA;
constexpr uint32_t data_8033c6ee = 0x8033C6EE;
constexpr uint32_t data_8033c6f2 = 0x8033C6F2;
constexpr uint32_t second_parameter = 0x8033C6F4;
constexpr uint32_t data_8033c712 = 0x8033C712;
constexpr uint32_t camera_saved_yaw = 0x8033C714;
constexpr uint32_t camera_saved_next_yaw = 0x8033C716;
constexpr uint32_t camera_focus = 0x8033C718;
// Twelve bytes after `camera_focus`, which is the space of three f32 values. Copying four words
// from the focus block would therefore carry the first word of this one along.
constexpr uint32_t camera_position = 0x8033C724;
constexpr uint32_t shake_extra = 0x8033C73C;
constexpr uint32_t shake_extra_speed = 0x8033C744;
constexpr uint32_t smoothing_factors_themselves_eased = 0x8033C748;
constexpr uint32_t camera_target_state = 0x8033C74C;
constexpr uint32_t camera_target_flags_prev = 0x8033C750;
constexpr uint32_t camera_transition_yaw = 0x8033C75A;
constexpr uint32_t camera_roll_direction = 0x8033C75C; // read as 32-bit and as s16
constexpr uint32_t camera_offset_a = 0x8033C75E;
constexpr uint32_t camera_offset_b = 0x8033C760;
constexpr uint32_t distance_values = 0x8033C764;
constexpr uint32_t yaw_hold_counter = 0x8033C768;
constexpr uint32_t pitch_hold_counter = 0x8033C76A;
constexpr uint32_t data_8033c76c = 0x8033C76C;
// The 32-bit reading also covers `camera_yaw_offset` in the lower half, while the s16 reading
// returns the upper half alone. Comparing the word with 0 thus tests both angles at once, and
// clearing the word resets both.
constexpr uint32_t look_pitch = 0x8033C770; // read as 32-bit and as s16
constexpr uint32_t camera_yaw_offset = 0x8033C772;
constexpr uint32_t data_8033c774 = 0x8033C774;
constexpr uint32_t view_flags_8033c776 = 0x8033C776; // also `view_flags`, `view_button_yaw`, `ViewTarget`
constexpr uint32_t data_8033c778 = 0x8033C778;
constexpr uint32_t distance_offset_0 = 0x8033C77C; // read as 32-bit and as f32
constexpr uint32_t distance_offset_1 = 0x8033C780; // read as 32-bit and as f32
constexpr uint32_t camera_mode = 0x8033C788;
constexpr uint32_t camera_prev_mode = 0x8033C78A;
constexpr uint32_t camera_transition_frames = 0x8033C78C;
constexpr uint32_t camera_transition_frame = 0x8033C78E;
constexpr uint32_t camera_transition_from = 0x8033C790;
constexpr uint32_t distance_height_offset_speed = 0x8033C7A8;
constexpr uint32_t data_8033c7ae = 0x8033C7AE;
// The block at `camera_transition_from` is 32 bytes long, and this one ends 32 bytes further on,
// at `vectors`. `distance_height_offset_speed` is byte 0x18 of the first block and `data_8033c7ae`
// byte 0x1E, so a copy or a clear of the whole block reaches those two names as well.
constexpr uint32_t camera_transition_to = 0x8033C7B0;
constexpr uint32_t vectors = 0x8033C7D0;
constexpr uint32_t camera_path_index = 0x8033C7DC;
constexpr uint32_t camera_path = 0x8033C7E0;
constexpr uint32_t camera_path_offset = 0x8033C7E8;
constexpr uint32_t data_8033c808 = 0x8033C808;
constexpr uint32_t vector = 0x8033C814;
constexpr uint32_t saved_second_point = 0x8033C828; // also `ViewTarget`
constexpr uint32_t saved_first_point = 0x8033C834; // also `ViewTarget`
constexpr uint32_t stored_distance_offsets = 0x8033C840; // read as 32-bit and as f32
constexpr uint32_t stored_distance_offsets_8033c844 = 0x8033C844; // read as 32-bit and as f32
constexpr uint32_t camera_flags_a = 0x8033C848; // read as 16-bit and as s16 and as u16
// Shares a word with `camera_flags_a`, which is the upper half. The two need halfword accesses:
// bit 0x0001 of this entry would be bit 0x0001 of the word, but the same bit of `camera_flags_a`
// would be 0x00010000.
constexpr uint32_t camera_flags_b = 0x8033C84A; // read as s16 and as u16
constexpr uint32_t data_8033c850 = 0x8033C850;
constexpr uint32_t data_8033c950 = 0x8033C950;
// Comes 0x100 bytes after `data_8033c950`, which itself is 0x100 bytes after `data_8033c850`. The
// two areas before it are thus of equal size, and an index past the end of the second would
// overwrite this value and the fraction after it.
constexpr uint32_t camera_path_segment = 0x8033CA50; // also `g_sequence_object_link`
constexpr uint32_t camera_path_fraction = 0x8033CA54; // also `g_sequence_object_link`; read as 32-bit and as f32
constexpr uint32_t data_8033ca5a = 0x8033CA5A;
constexpr uint32_t sequence_frame = 0x8033CA5C;
constexpr uint32_t sequence_work = 0x8033CA60; // also `CutsceneVars`
// First of a run of places 36 bytes apart: 0x8033CA64, 0x8033CA88, 0x8033CAAC, 0x8033CAD0,
// 0x8033CAF4 and so on up to 0x8033CBA8. Ten such steps end exactly at `sequence_word`,
// 0x8033CBCC. Names in between are inner fields: `sequence_angles` is byte 0x18 of the first step.
constexpr uint32_t orbit_point = 0x8033CA64; // also `ViewTarget`
constexpr uint32_t data_8033ca68 = 0x8033CA68;
constexpr uint32_t data_8033ca6c = 0x8033CA6C;
constexpr uint32_t sequence_angles = 0x8033CA7C; // also `ViewTarget`
constexpr uint32_t angle_changes = 0x8033CA7E; // also `ViewTarget`
constexpr uint32_t data_8033ca80 = 0x8033CA80;
constexpr uint32_t data_8033ca88 = 0x8033CA88; // also `g_sequence_object_link`, `g_camera_flags_b`
constexpr uint32_t eased_height = 0x8033CA8C;
constexpr uint32_t data_8033ca90 = 0x8033CA90;
constexpr uint32_t data_8033caa0 = 0x8033CAA0;
constexpr uint32_t s16_sum = 0x8033CAA2;
constexpr uint32_t data_8033caac = 0x8033CAAC; // also `ViewTarget`
constexpr uint32_t height_offset_set_150 = 0x8033CAB0;
constexpr uint32_t data_8033cab4 = 0x8033CAB4; // also `g_sequence_frame`, `g_view_scalar`, `ViewTarget`
constexpr uint32_t data_8033cac4 = 0x8033CAC4;
constexpr uint32_t anchor_point = 0x8033CAD0; // also `ViewTarget`
constexpr uint32_t sequence_object_link_8033cad4 = 0x8033CAD4; // also `g_sequence_object_link`
constexpr uint32_t data_8033cad8 = 0x8033CAD8;
constexpr uint32_t s16_yaw = 0x8033CAEA;
constexpr uint32_t sequence_vector_blocks = 0x8033CAF4; // also `ViewTarget`
constexpr uint32_t sequence_vector_blocks_8033cb18 = 0x8033CB18; // also `ViewTarget`
constexpr uint32_t data_8033cb1c = 0x8033CB1C;
constexpr uint32_t data_8033cb20 = 0x8033CB20;
constexpr uint32_t previous_level = 0x8033CB3C; // also `ViewTarget`
constexpr uint32_t sequence_vector_blocks_8033cb60 = 0x8033CB60; // also `ViewTarget`, `previous_level`
// Byte 0x18 of the 36-byte step that begins at `sequence_vector_blocks_8033cb60`, the same inner
// position that `sequence_angles` has in the first step. It is not a step of its own, so the
// distance to the next entry, 12 bytes, is not the stride.
constexpr uint32_t previous_level_8033cb78 = 0x8033CB78; // also `ViewTarget`, `previous_level`
constexpr uint32_t sequence_vector_blocks_8033cb84 = 0x8033CB84; // also `ViewTarget`
constexpr uint32_t data_8033cb88 = 0x8033CB88;
constexpr uint32_t data_8033cb8c = 0x8033CB8C; // also `ViewTarget`
constexpr uint32_t data_8033cb9c = 0x8033CB9C;
constexpr uint32_t data_8033cba8 = 0x8033CBA8; // also `ViewTarget`
constexpr uint32_t data_8033cbac = 0x8033CBAC;
constexpr uint32_t data_8033cbc0 = 0x8033CBC0; // also `ViewTarget`
constexpr uint32_t data_8033cbc2 = 0x8033CBC2; // also `ViewTarget`
constexpr uint32_t data_8033cbc8 = 0x8033CBC8;
constexpr uint32_t sequence_word = 0x8033CBCC;
constexpr uint32_t active_camera = 0x8033CBD0; // also `CameraRecord`, `view_state_ptr`
constexpr uint32_t list_heads = 0x8033CBE0;
constexpr uint32_t debug_flags = 0x8033D260;
constexpr uint32_t data_8033d264 = 0x8033D264;
constexpr uint32_t data_8033d26c = 0x8033D26C;
constexpr uint32_t step_2 = 0x8033D270;
constexpr uint32_t data_8033d274 = 0x8033D274; // read as s16 and as s32
constexpr uint32_t wall_queries = 0x8033D278;
constexpr uint32_t eight_s16_values = 0x8033D280;
// Names a place in game memory, not the host function `get_function` that `call_indirect` uses.
// Inside this namespace the constant hides that function, and a using-directive for `global` could
// make the plain name ambiguous, so the prefix is best kept.
constexpr uint32_t get_function = 0x8033D2C0;
constexpr uint32_t get_function_8033d2c2 = 0x8033D2C2; // also `get_function`
constexpr uint32_t height_adjustment = 0x8033D2D0;
constexpr uint32_t data_8033d2d2 = 0x8033D2D2;
constexpr uint32_t data_8033d2d4 = 0x8033D2D4;
constexpr uint32_t data_8033d2d6 = 0x8033D2D6;
constexpr uint32_t data_8033d380 = 0x8033D380;
// The same address as object::pool. The pool ends at 0x8033D488 + 240 * 0x260 = 0x80360E88, where
// `placed_object_parent` begins, so a loop over the slots stops when its address equals that
// entry.
constexpr uint32_t object_pool = 0x8033D488;
// One more record of full object size stands here after the pool: 0x80360E88 + 0x260 is
// 0x803610E8, the address of `object_list_heads`. Its fields can be reached with the `object`
// aliases, but a loop over the 240 pool slots does not visit it.
constexpr uint32_t placed_object_parent = 0x80360E88; // also `GameObject`
constexpr uint32_t data_80360ea0 = 0x80360EA0;
// Byte 0x19 of the record at `placed_object_parent`, which is the offset of
// object::node_area_second. `data_80360ea0` one byte below is object::node_area of the same
// record.
constexpr uint32_t data_80360ea1 = 0x80360EA1;
constexpr uint32_t object_list_heads = 0x803610E8; // read as s32 and as u32
constexpr uint32_t free_list_head_record = 0x803610F0;
// The `next` field of the record at `free_list_head_record`: 0x803610F0 + 0x60 is 0x80361150.
// Taking an object off the front of the list means reading this word, then storing that object's
// own object::next here; an empty list has to be recognised before the second step.
constexpr uint32_t free_object_list = 0x80361150; // read as s32 and as u32
constexpr uint32_t s16_compared_212 = 0x80361168;
constexpr uint32_t nodes_used = 0x8036116C;
constexpr uint32_t surfaces_used = 0x80361170;
constexpr uint32_t nodes_used_after_level = 0x80361174;
constexpr uint32_t surfaces_used_level_itself = 0x80361178;
constexpr uint32_t handler_block_pool = 0x8036117C;
constexpr uint32_t camera_updating = 0x80361180; // read as s16 and as s32
constexpr uint32_t water_regions = 0x80361184;
constexpr uint32_t data_80361188 = 0x80361188;
constexpr uint32_t address_sample_buffer_being = 0x80361190;
constexpr uint32_t pair_table = 0x803611D8;
// The second byte of `pair_table`. In a table of byte pairs entry k has its bytes at 0x803611D8 +
// 2 * k and 0x803611D9 + 2 * k, so this constant serves as the base for the second column.
constexpr uint32_t data_803611d9 = 0x803611D9;
constexpr uint32_t watched_value = 0x80361250; // also `g_watched_value_last`
constexpr uint32_t s16_values = 0x80361252;
constexpr uint32_t selection_number = 0x80361254;
constexpr uint32_t event_flags = 0x80361256;
constexpr uint32_t toggle_state = 0x80361258;
constexpr uint32_t mode_selector = 0x8036125A;
constexpr uint32_t data_8036125c = 0x8036125C;
constexpr uint32_t halfwords = 0x8036125E;
constexpr uint32_t data_80361260 = 0x80361260;
constexpr uint32_t data_80361262 = 0x80361262;
constexpr uint32_t selection_number_80361264 = 0x80361264;
constexpr uint32_t latch_word = 0x80361270;
constexpr uint32_t ring_spawn_angle = 0x80361280;
constexpr uint32_t debug_text_list = 0x80361290; // also `g_debug_flags`, `g_debug_text_suppress`
constexpr uint32_t debug_text_list_2 = 0x803612A0; // also `g_debug_flags`
constexpr uint32_t shadow_special_floor_2 = 0x803612B0;
constexpr uint32_t shadow_floor_type = 0x803612B2;
constexpr uint32_t shadow_on_water = 0x803612B4;
constexpr uint32_t data_803612c0 = 0x803612C0;
constexpr uint32_t data_803612c4 = 0x803612C4;
constexpr uint32_t data_803612e0 = 0x803612E0;
constexpr uint32_t shadow_special_floor_2_803612f0 = 0x803612F0; // also `g_shadow_special_floor_2`; read as s8 and as u8
constexpr uint32_t trigger_code = 0x80361300;
constexpr uint32_t data_80361304 = 0x80361304;
constexpr uint32_t global_height = 0x80361308; // read as 32-bit and as f32
constexpr uint32_t data_8036130c = 0x8036130C;
constexpr uint32_t shared_table = 0x80361310;
constexpr uint32_t data_80361314 = 0x80361314;
constexpr uint32_t ripple_record = 0x80361318;
constexpr uint32_t data_8036131c = 0x8036131C;
constexpr uint32_t queued_text_items = 0x80361320;
// The s8 reading returns the upper byte of the u16. A halfword store of 0x0005 therefore reads
// back as 0 through `lb` at this address, and the 5 is found at 0x803613F1.
constexpr uint32_t data_803613f0 = 0x803613F0; // read as s8 and as u16
constexpr uint32_t dialog_arg = 0x803613F4; // also `pending_message_style`; read as 8-bit and as s32
constexpr uint32_t menu_alpha = 0x803613F8;
constexpr uint32_t caption_x = 0x803613FA; // also `g_caption_y`
constexpr uint32_t caption_x_803613fc = 0x803613FC; // also `g_caption_x`, `g_caption_y`
constexpr uint32_t counter_copy = 0x803613FE;
constexpr uint32_t particle_entries = 0x80361400;
constexpr uint32_t particle_anchor = 0x80361408;
constexpr uint32_t data_8036140c = 0x8036140C;
constexpr uint32_t data_80361410 = 0x80361410;
constexpr uint32_t particle_count = 0x80361414;
constexpr uint32_t data_80361416 = 0x80361416;
constexpr uint32_t rotation_record = 0x80361420;
constexpr uint32_t particle_centre = 0x80361422;
constexpr uint32_t data_80361424 = 0x80361424;
constexpr uint32_t data_80361426 = 0x80361426;
constexpr uint32_t data_80361428 = 0x80361428;
constexpr uint32_t height = 0x8036142A;
constexpr uint32_t data_8036142c = 0x8036142C;
constexpr uint32_t slot_count = 0x8036142E;
constexpr uint32_t data_80361430 = 0x80361430;
constexpr uint32_t data_80361432 = 0x80361432;
constexpr uint32_t particle_dl_cursor = 0x80361434;
constexpr uint32_t ground_particle_count = 0x8036143C;
// Inside the range that the game's entry clears, so it starts as 0. `last_floor` at 0x80338590 has
// the same alias but lies below the range and starts with whatever the loaded data holds there.
constexpr uint32_t last_floor_80361450 = 0x80361450; // also `g_last_floor`
constexpr uint32_t count_live_objects_one = 0x80361460;
constexpr uint32_t data_80361464 = 0x80361464;
constexpr uint32_t data_80361468 = 0x80361468;
constexpr uint32_t data_8036146c = 0x8036146C;
constexpr uint32_t three_f32 = 0x80361470;
constexpr uint32_t chain_word = 0x80361474;
constexpr uint32_t data_80361488 = 0x80361488;
constexpr uint32_t channel_fades = 0x80361C98;
constexpr uint32_t first_index_byte_each = 0x80361FA8;
constexpr uint32_t sound_entries = 0x80361FB8;
constexpr uint32_t data_80364b78 = 0x80364B78;
constexpr uint32_t volume_limit_request_1 = 0x80364B82;
constexpr uint32_t volume_cap_40 = 0x80364B83;
// The names from 0x80364B89 to 0x80364B93 are the odd bytes of this area, two apart. Entry k of a
// stack of two-byte requests has its second byte at 0x80364B89 + 2 * k: k = 1 gives
// `second_byte_stack_s`, and k = 5 gives `music_request_bytes_93`. Moving an entry means moving
// both bytes.
constexpr uint32_t music_request_stack = 0x80364B88;
constexpr uint32_t data_80364b89 = 0x80364B89;
constexpr uint32_t second_byte_stack_s = 0x80364B8B;
constexpr uint32_t position_sum_start = 0x80385FD0;
constexpr uint32_t rom_vector = 0x80385FDC;
constexpr uint32_t data_80385fe4 = 0x80385FE4;
// Inside the sine table and not a table of its own: (0x300 / 4) is entry 192, which `sine` reads
// for angles 0x0C00 to 0x0C0F. Writing here would distort the sine of about 17 degrees, and the
// cosine of none, since the cosine starts 1024 entries in and wraps nowhere below that.
constexpr uint32_t data_80386300 = 0x80386300;
// Follows the sine table without a gap: 0x80386000 + 5120 * 4 is this address. Its entries are
// halfwords, so entry k is at +2 * k and not at +4 * k, and there is room for 1032 of them before
// `handler_table`.
constexpr uint32_t arctangent_table = 0x8038B000; // read as 16-bit and as s16 and as u16
constexpr uint32_t handler_table = 0x8038B810;
constexpr uint32_t selected_scene_slot_0 = 0x8038B8AC;
constexpr uint32_t handler_table_8038b8b8 = 0x8038B8B8;
constexpr uint32_t data_8038bb94 = 0x8038BB94;
constexpr uint32_t data_8038bb98 = 0x8038BB98;
constexpr uint32_t level_floor = 0x8038BBA0;
constexpr uint32_t default_f32 = 0x8038BBA8;
constexpr uint32_t data_8038bbac = 0x8038BBAC;
constexpr uint32_t address_first_control_point = 0x8038BC90;
constexpr uint32_t bump_pool_nodes_are = 0x8038BCA0;
constexpr uint32_t root_node = 0x8038BCA4;
constexpr uint32_t address_table_node_addresses = 0x8038BCAC;
constexpr uint32_t layout_stack_depth = 0x8038BD78; // s16; also `nesting level` (it is not the node depth)
// The lower half of the word whose upper half is `layout_stack_depth`. The two depths count
// different things and are changed separately, so each needs its own halfword load and store;
// adding 1 to the whole word would advance this one alone.
constexpr uint32_t layout_node_depth = 0x8038BD7A; // s16
constexpr uint32_t script_pointer = 0x8038BD80;
constexpr uint32_t object_parent_node = 0x8038BD88;
constexpr uint32_t data_8038bd98 = 0x8038BD98;
constexpr uint32_t run_flag = 0x8038BE20;
constexpr uint32_t value_register = 0x8038BE24;
constexpr uint32_t command_pointer = 0x8038BE28;
constexpr uint32_t static_record = 0x8038BE30;
constexpr uint32_t data_8038be90 = 0x8038BE90;
constexpr uint32_t data_8038d698 = 0x8038D698;
constexpr uint32_t data_8038ee98 = 0x8038EE98;
constexpr uint32_t data_8038ee9c = 0x8038EE9C;
constexpr uint32_t data_8038eea0 = 0x8038EEA0;
constexpr uint32_t data_8038eee0 = 0x8038EEE0; // read as s16 and as u16
constexpr uint32_t data_8038f800 = 0x8038F800;
constexpr uint32_t data_8081033c = 0x8081033C;
constexpr uint32_t data_80810340 = 0x80810340;
constexpr uint32_t data_80810920 = 0x80810920;
// Well above the 8 MB that end at 0x80800000. With a checked limit of 0x800000 bytes an access
// here would stop in `outside_rdram`, because its offset is 0x8125CC; the limit has to be large
// enough for these patch addresses when they are used.
constexpr uint32_t patch_table = 0x808125CC;
constexpr uint32_t data_8081298c = 0x8081298C;
// Menu segment, unit 11a: runtime, text and scene-system words.
constexpr uint32_t random_state = 0x801A8434;
// The state takes two consecutive words, and `hex_digit_table` comes right after this one. Saving
// or restoring the generator means handling both words, as either one alone gives a mixed state.
constexpr uint32_t random_state_second = 0x801A8438;
// Sixteen characters without room for more than four further bytes before `digit_written_flag` at
// 0x801A8450. A digit d from 0 to 15 is read with `lbu` at 0x801A843C + d, so the caller masks the
// value to four bits first.
constexpr uint32_t hex_digit_table = 0x801A843C; // char[16]
constexpr uint32_t digit_written_flag = 0x801A8450;
// Seven words take 28 bytes and end at 0x801A8430, which is `running_timer_count`. Index 6 at
// 0x801A842C is the last colour; index 7 would return the timer count as a colour.
constexpr uint32_t meter_colour_table = 0x801A8414; // u32[7]
constexpr uint32_t archive_base = 0x801BA320;
constexpr uint32_t scene_group_made = 0x801A8470;      // group made by the mode-2/3 scene set-up
// The numbers do not follow the addresses: from here up the order is 3, 4, 1, 2. The object with
// number n cannot be found by adding 4 * (n - 1) to one base, so each has its own constant.
constexpr uint32_t named_object_3 = 0x801A847C;        // four named objects of the segment's static lists
constexpr uint32_t named_object_4 = 0x801A8480;
constexpr uint32_t named_object_1 = 0x801A8484;
constexpr uint32_t named_object_2 = 0x801A8488;
constexpr uint32_t cursor_view = 0x801A8874;
constexpr uint32_t group_modes_4_5 = 0x801BB248;
constexpr uint32_t view_mode_0 = 0x801BB250;
constexpr uint32_t view_modes_2_3 = 0x801BB258;
constexpr uint32_t view_mode_4 = 0x801BB260;
constexpr uint32_t drawn_modes_2_3 = 0x801BB268;
constexpr uint32_t drawn_modes_4_5 = 0x801BB270;
constexpr uint32_t segment_queue_message = 0x801BEAD4;
constexpr uint32_t root_group = 0x801B9FA4;
constexpr uint32_t newest_group = 0x801B9FE4;
constexpr uint32_t object_counter = 0x801B9FE8;
constexpr uint32_t group_counter = 0x801B9FEC;
constexpr uint32_t numbered_name_counter = 0x801BA0D0;
constexpr uint32_t numbered_name_buffer = 0x801BA0D8;
constexpr uint32_t click_x = 0x801A7D28; // s16, -10000 for no click
// Shares a word with `click_x`, which is the upper half. The no-click value -10000 is the halfword
// 0xD8F0 and has to be loaded with `lh`; through `lhu` it would be 55536 and look like a position.
// `cursor_x` and `cursor_y`, by contrast, are a full word apart.
constexpr uint32_t click_y = 0x801A7D2A; // s16
constexpr uint32_t message_number = 0x801A7D34;
constexpr uint32_t message_fade_level = 0x801A7D38;
constexpr uint32_t chosen_slot = 0x801A7D4C;
// Sound requests and sequence players, unit 17a (audio share): ring, bank tables, game constants.
constexpr uint32_t sound_request_read = 0x80332F40;     // u8 read index of the request ring
// One byte per bank, so bank b is at this address + b. `bank_free_head` begins 12 bytes later, and
// a bank number of 12 or more would read that table instead of this one.
constexpr uint32_t bank_list_tail = 0x803331B4;         // u8 per bank
constexpr uint32_t bank_free_head = 0x803331C0;         // u8 per bank
constexpr uint32_t bank_id_limit = 0x803331E4;          // u8 per bank
constexpr uint32_t ducking_pending = 0x80333224;        // u8
// The three tables and what follows fit together without gaps: 16 words end at 0x80333280, 16
// bytes at 0x80333290 and 16 more at `configuration_record`, 0x803332A0. The same index k selects
// one word here and one byte in each of the other two.
constexpr uint32_t ranking_values_init = 0x80333240;    // u32[16]
constexpr uint32_t ranking_slots_init = 0x80333280;     // u8[16]
constexpr uint32_t ranking_states_init = 0x80333290;    // u8[16]
constexpr uint32_t bank_channel_count_copy = 0x80361F98; // u8 per bank
// Two bytes per level: level 38 is at 0x80333138 + 76 = 0x80333184. `normal_volume_each_sequence`
// begins at 0x80333188, so 40 halfwords is the most that fits.
constexpr uint32_t fade_distance_per_level = 0x80333138; // u16 per level
// Three bytes per level, one for each area, so an entry is at base + 3 * level + area. Level 38
// with area 2 is the last, at base + 116 = 0x80333134. An area of 3 would read the first entry of
// the next level.
constexpr uint32_t reverb_per_level_area = 0x803330C0;  // u8[39][3]
// The seven f32 values from here to 0x80339738 are consecutive words, and a jump table starts
// right behind them. They are read with `lwc1`; an integer load would return the bit pattern.
constexpr uint32_t pan_clamp = 0x80339720;              // f32
constexpr uint32_t pan_length_right = 0x80339724;       // f32
constexpr uint32_t pan_length_left = 0x80339728;        // f32
constexpr uint32_t audible_distance = 0x8033972C;       // f32
constexpr uint32_t random_lowering_threshold = 0x80339730; // f32
constexpr uint32_t frequency_distance_divisor = 0x80339734; // f32
constexpr uint32_t low_bank_volume_weight = 0x80339738; // f32
// Ten words end at 0x80339764, where `sound_refresh_table` starts. With `jump_table_entry` a byte
// offset of 36 selects entry 9, the last; an offset of 40 gives entry 10 and ends in
// `switch_error` and does not run on into the second table.
constexpr uint32_t sound_start_table = 0x8033973C;      // jump table of the sound update (10 entries)
constexpr uint32_t sound_refresh_table = 0x80339764;    // jump table of the sound update (10 entries)
constexpr uint32_t music_request_bytes_8d = 0x80364B8D; // u8
constexpr uint32_t music_request_bytes_8f = 0x80364B8F; // u8
constexpr uint32_t music_request_bytes_91 = 0x80364B91; // u8
constexpr uint32_t music_request_bytes_93 = 0x80364B93; // u8
} // namespace global

/// Scheduler message: a graphics task became current.
constexpr uint32_t message_graphics_task = 103;

// ---------------------------------------------------------------------------
// Angles and the sine table: sin(a) is entry (a as u16) >> 4; the cosine reads the same
// table 1024 entries further on, so the table holds 5120 entries.

/// Sine table (`g_sine_table`).
constexpr uint32_t sine_table = 0x80386000;
// 0x1000 bytes above the sine table, which is 1024 entries of 4 bytes. A quarter turn is 0x4000,
// and 0x4000 >> 4 is 1024, so reading from here amounts to sin(a + 90 degrees).
constexpr uint32_t cosine_table = 0x80387000;
// 4096 entries cover a full turn, and 1024 more let the cosine run past the end of it without
// wrapping. The highest cosine index is 4095 + 1024 = 5119, so no masking is needed after the
// quarter turn is added.
constexpr uint32_t sine_table_entries = 5120;

// The full turn is 65536, so the cast to uint16_t wraps any angle, negative ones included: -0x4000
// arrives as 0xFFFFC000, becomes 0xC000 and selects entry 3072. Callers can add and subtract
// angles freely and pass the sum without reducing it.
inline float sine(uint8_t* rdram, uint32_t angle) {
    // The shift drops the low four bits, so 16 neighbouring angles share an entry and nothing is
    // interpolated. Angle 0x1234 selects entry 0x123 = 291 and loads from 0x80386000 + 1164 =
    // 0x8038648C, as does 0x1230. The value is read from game memory and not from the host's sin,
    // which keeps the table's own precision.
    return lwc1(rdram, sine_table + 4 * (static_cast<uint16_t>(angle) >> 4));
}
// Takes the same angle as `sine`, without a quarter turn added by the caller. cosine(0) and
// sine(0x4000) load the same word at 0x80387000.
inline float cosine(uint8_t* rdram, uint32_t angle) {
    // The cast must come before the shift: it limits the index to 4095, so the largest address is
    // 0x80387000 + 4 * 4095 = 0x8038AFFC, the last entry of the table. Without the cast a negative
    // angle would give an address far outside it.
    return lwc1(rdram, cosine_table + 4 * (static_cast<uint16_t>(angle) >> 4));
}

// ---------------------------------------------------------------------------
// Object record (0x260 bytes; `ObjectRecord`, `GameObject`). Its first 0x54 bytes are
// the object's display node.

namespace object {
// The stride between pool slots, 608 bytes; the last field, `spawn_record` at 0x25C, ends here.
// Named fields above 0x88 use the same words as `variable(k)`: `flags` is variable(1), `pos_x` is
// variable(6) and `state` is variable(49). Writing a variable by number therefore changes the
// named field as well.
constexpr uint32_t size = 0x260;
// Repeats global::object_pool, and the two must stay equal. Slot i is at pool + i * size: slot 1
// is at 0x8033D6E8. The other way round, (address - pool) / size gives the slot number for
// addresses inside the pool.
constexpr uint32_t pool = 0x8033D488;
// Valid slots are 0 to 239, and the last starts at 0x80360C28. Slots stay in place when an object
// ends, so a walk over the whole pool has to look at `active` and skip those where it is 0.
constexpr uint32_t pool_count = 240;

using node_kind = Field<int16_t, 0x00>;
using node_flags = Field<uint16_t, 0x02>;
using node_flags_low_byte = Field<uint8_t, 0x03>; // bit 0x01 gates sound requests
using model = Field<uint32_t, 0x14>;              // entry of the model table
using node_angle_x = Field<int16_t, 0x1A>;
using node_angle_y = Field<int16_t, 0x1C>;
using node_angle_z = Field<int16_t, 0x1E>;
using node_pos_x = Field<float, 0x20>;
using node_pos_y = Field<float, 0x24>;
using node_pos_z = Field<float, 0x28>;
using scale_x = Field<float, 0x2C>;
using scale_y = Field<float, 0x30>;
using scale_z = Field<float, 0x34>;
using animation = Field<uint32_t, 0x3C>;
using animation_frame = Field<int16_t, 0x40>;
using placement = Field<uint32_t, 0x4C>;
// An offset and not a `Field`, because it covers three floats, x, y and z at 0x54, 0x58 and 0x5C;
// the array ends where `next` begins. A sound request takes the address object + 0x54 and not a
// copy of the values, so the position is whatever these words hold when the request is carried
// out.
constexpr uint32_t sound_position = 0x54; // f32[3], address sent with sound requests
using next = Field<uint32_t, 0x60>;
using previous = Field<uint32_t, 0x64>;
using parent = Field<uint32_t, 0x68>;
using held = Field<uint32_t, 0x6C>;               // a child or held object
using active = Field<int16_t, 0x74>;              // 0 = inactive
using active_u16 = Field<uint16_t, 0x74>;
using active_low_byte = Field<uint8_t, 0x75>;
using contact_count = Field<int16_t, 0x76>;

/// Object variable k at +0x88 + 4k: one 32-bit word read as s32, u32 or f32.
constexpr uint32_t variable(uint32_t k) { return 0x88 + 4 * k; }

using flags = Field<uint32_t, 0x8C>;
using overlap_off = Field<int32_t, 0x9C>;
using pos_x = Field<float, 0xA0>;
using pos_y = Field<float, 0xA4>;
using pos_z = Field<float, 0xA8>;
using vel_x = Field<float, 0xAC>;
using vel_y = Field<float, 0xB0>;
using vel_z = Field<float, 0xB4>;
using forward_speed = Field<float, 0xB8>;
using speed_2 = Field<float, 0xBC>;
using speed_3 = Field<float, 0xC0>;
using angle_x = Field<int32_t, 0xC4>;             // first angle triple
using heading = Field<int32_t, 0xC8>;
using heading_s16 = Field<int16_t, 0xCA>;
using angle_z = Field<int32_t, 0xCC>;
using rotation_x = Field<int32_t, 0xD0>;          // second angle triple
using rotation_y = Field<int32_t, 0xD4>;
using rotation_z = Field<int32_t, 0xD8>;
using vertical_offset = Field<float, 0xDC>;
using gravity = Field<float, 0xE4>;               // vertical acceleration
using floor_height = Field<float, 0xE8>;
using move_status = Field<uint32_t, 0xEC>;
using angular_speed_x = Field<int32_t, 0x114>;
using angular_speed_y = Field<int32_t, 0x118>;
using angular_speed_z = Field<int32_t, 0x11C>;
using animation_table = Field<uint32_t, 0x120>;
using secondary_state = Field<int32_t, 0x124>;
using interaction = Field<uint32_t, 0x134>;
using offset_x = Field<float, 0x138>;
using offset_y = Field<float, 0x13C>;
using offset_z = Field<float, 0x140>;
using parameter = Field<int32_t, 0x144>;
using state = Field<int32_t, 0x14C>;
using sub_state = Field<int32_t, 0x150>;
using state_timer = Field<int32_t, 0x154>;
using reference_distance = Field<float, 0x15C>;
using reference_angle = Field<int32_t, 0x160>;
using home_x = Field<float, 0x164>;
using home_y = Field<float, 0x168>;
using home_z = Field<float, 0x16C>;
using animation_index = Field<int32_t, 0x178>;
using parameter_word = Field<uint32_t, 0x188>;
using previous_state = Field<int32_t, 0x18C>;
using script_position = Field<uint32_t, 0x1CC>;
using hit_radius = Field<float, 0x1F8>;
using hit_height = Field<float, 0x1FC>;
using hurt_radius = Field<float, 0x200>;
using hurt_height = Field<float, 0x204>;
using hit_down_offset = Field<float, 0x208>;
using behaviour_script = Field<uint32_t, 0x20C>;
using standing_on = Field<uint32_t, 0x214>;
using collision_data = Field<uint32_t, 0x218>;
// Element [r][c] is at 0x21C + 16 * r + 4 * c, so row 3 starts at 0x24C. The 64 bytes end at
// `spawn_record`, 0x25C. A routine that takes a matrix is given the game address object + 0x21C.
constexpr uint32_t transform = 0x21C; // f32[4][4], row-major
using node_previous = Field<uint32_t, 0x04>;
using node_next = Field<uint32_t, 0x08>;
using node_parent = Field<uint32_t, 0x0C>;
using node_first_child = Field<uint32_t, 0x10>;
using node_area = Field<uint8_t, 0x18>;
using node_area_second = Field<uint8_t, 0x19>;
using animation_id = Field<int16_t, 0x38>;
using animation_y_offset = Field<int16_t, 0x3A>;
using animation_frame_fixed = Field<int32_t, 0x44>;
using animation_frame_step = Field<int32_t, 0x48>;
using animation_frame_step_u32 = Field<uint32_t, 0x48>;
using draw_matrix = Field<uint32_t, 0x50>;
using contact_kinds = Field<int32_t, 0x70>;
using contacts = Field<uint32_t, 0x78>;
using variable_0 = Field<int32_t, 0x88>;
using variable_0_u32 = Field<uint32_t, 0x88>;
using variable_2_s16 = Field<int16_t, 0x90>;
using child_cleared_bits = Field<uint32_t, 0xE0>;
using behaviour_word_f4 = Field<uint32_t, 0xF4>;
using kind_float_128 = Field<float, 0x128>;
using drag = Field<float, 0x12C>;
using interaction_kind = Field<uint32_t, 0x130>;
using interaction_kind_s32 = Field<int32_t, 0x130>;
using bounce = Field<float, 0x158>;
using motion_parameter = Field<float, 0x170>;
using buoyancy = Field<float, 0x174>;
using opacity = Field<int32_t, 0x17C>;
using interaction_value_0 = Field<int32_t, 0x180>;
using interaction_value_1 = Field<int32_t, 0x184>;
using interaction_sub_flags = Field<uint32_t, 0x190>;
using kind_float = Field<float, 0x194>;
using interaction_value_2 = Field<int32_t, 0x198>;
using interaction_value_2_u32 = Field<uint32_t, 0x198>;
using allocation_distance = Field<float, 0x19C>;
using allocation_distance_s32 = Field<int32_t, 0x19C>;
using floor_room = Field<int32_t, 0x1A0>;
using floor_room_u32 = Field<uint32_t, 0x1A0>;
using kind_halfword_0 = Field<int16_t, 0x1AC>;
using kind_halfword_0_u16 = Field<uint16_t, 0x1AC>;
using kind_halfword_0_u32 = Field<uint32_t, 0x1AC>;
using kind_halfword_1 = Field<int16_t, 0x1AE>;
using kind_halfword_2 = Field<int16_t, 0x1B0>;
using kind_halfword_2_u32 = Field<uint32_t, 0x1B0>;
using kind_halfword_3 = Field<int16_t, 0x1B2>;
using kind_words = Field<int32_t, 0x1B4>;
using kind_words_s16 = Field<int16_t, 0x1B4>;
using kind_word_1b8 = Field<int32_t, 0x1B8>;
using kind_word_1b8_s16 = Field<int16_t, 0x1B8>;
using defeat_sound = Field<uint32_t, 0x1C4>;
using defeat_sound_s32 = Field<int32_t, 0x1C4>;
using script_stack_depth = Field<int32_t, 0x1D0>;
using script_stack = Field<uint32_t, 0x1D4>;
using placement_flag_width = Field<int16_t, 0x1F6>;
using spawn_record = Field<uint32_t, 0x25C>;
} // namespace object

// ---------------------------------------------------------------------------
// Surface record (48 bytes; one collision triangle)

namespace surface {
using kind = Field<int16_t, 0x00>;
using kind_parameter = Field<int16_t, 0x02>;
using flags = Field<uint8_t, 0x04>;
using room = Field<uint8_t, 0x05>;
using room_s8 = Field<int8_t, 0x05>; // read as a zone number
using lowest_y = Field<int16_t, 0x06>;
using highest_y = Field<int16_t, 0x08>;
// Three vertices of three s16 coordinates: coordinate c of vertex v is at 0x0A + 6 * v + 2 * c,
// and the last ends at `normal_x`, 0x1C. The start is even but not a multiple of 4, so the values
// are read one at a time with `lh`; a word load at 0x0A would stop in `misaligned_access` in
// checked mode.
constexpr uint32_t vertices = 0x0A; // s16[9]
using normal_x = Field<float, 0x1C>;
using normal_y = Field<float, 0x20>;
using normal_z = Field<float, 0x24>;
using plane_offset = Field<float, 0x28>;
using owner = Field<uint32_t, 0x2C>;
} // namespace surface

// ---------------------------------------------------------------------------
// Display node (the head of every node of the display tree)

namespace node {
using kind = Field<int16_t, 0x00>; // bit 0x100: a function node, routine at +0x14
using flags = Field<uint16_t, 0x02>;
using previous = Field<uint32_t, 0x04>;
using next = Field<uint32_t, 0x08>;
using parent = Field<uint32_t, 0x0C>;
using first_child = Field<uint32_t, 0x10>;
using routine = Field<uint32_t, 0x14>;
using callback_parameter = Field<uint32_t, 0x18>;
using selected_case = Field<int16_t, 0x1E>;
} // namespace node

// ---------------------------------------------------------------------------
// Player state record (`PlayerState`, `CharacterState`), at `global::player_state`

namespace player {
// Equal to global::player_state and passed as the `record` argument of the aliases below, as in
// pos_y::load(rdram, address), which reads 0x8033B1B0. Functions that were given a record address
// of their own should use that one, since they may have loaded it from `player_state_pointer`.
constexpr uint32_t address = 0x8033B170;
using input = Field<uint16_t, 0x02>;
using state_flags = Field<uint32_t, 0x04>;
using action = Field<uint32_t, 0x0C>;
using previous_action = Field<uint32_t, 0x10>;
using action_state = Field<uint16_t, 0x18>;
using action_state_s16 = Field<int16_t, 0x18>;
using action_timer = Field<uint16_t, 0x1A>;
using action_timer_s16 = Field<int16_t, 0x1A>;
using action_argument = Field<uint32_t, 0x1C>;
using facing_yaw = Field<int16_t, 0x2E>;
using pos_x = Field<float, 0x3C>;
using pos_y = Field<float, 0x40>;
using pos_z = Field<float, 0x44>;
using vel_x = Field<float, 0x48>;
using vel_y = Field<float, 0x4C>;
using vel_z = Field<float, 0x50>;
using forward_speed = Field<float, 0x54>;
using wall = Field<uint32_t, 0x60>;
using floor = Field<uint32_t, 0x68>;
using ceiling_height = Field<float, 0x6C>;
using floor_height = Field<float, 0x70>;
using object = Field<uint32_t, 0x88>;
using area = Field<uint32_t, 0x90>;
using controller = Field<uint32_t, 0x9C>;
using frame_flags = Field<uint32_t, 0x08>;
using surface_sound_offset = Field<uint32_t, 0x14>;
using intended_magnitude = Field<float, 0x20>;
using intended_yaw = Field<int16_t, 0x24>;
using field_2a = Field<uint8_t, 0x2A>; // tested non-zero by the airborne exit
using facing_pitch = Field<int16_t, 0x2C>;
using facing_roll = Field<int16_t, 0x30>;
using pitch_rate = Field<int16_t, 0x32>;
using heading_rate = Field<int16_t, 0x34>;
using slide_yaw = Field<int16_t, 0x38>;
using forward_vel_x = Field<float, 0x58>;
using forward_vel_z = Field<float, 0x5C>;
using ceiling = Field<uint32_t, 0x64>;
using floor_yaw = Field<int16_t, 0x74>;
using field_76 = Field<uint16_t, 0x76>;
using interact_object = Field<uint32_t, 0x78>;
using held_object = Field<uint32_t, 0x7C>;
using used_object = Field<uint32_t, 0x80>;
using released_object = Field<uint32_t, 0x84>;
using spawn_record = Field<uint32_t, 0x8C>;
using area_camera = Field<uint32_t, 0x94>;
using body_state = Field<uint32_t, 0x98>;
using animation = Field<uint32_t, 0xA0>;
using shown_counter = Field<int16_t, 0xA8>;
using gauge = Field<int16_t, 0xAA>;
using capped_count = Field<int8_t, 0xAD>;
using display_value = Field<int16_t, 0xAE>;
using animation_y_offset = Field<int16_t, 0xB0>;
using field_b2 = Field<uint8_t, 0xB2>; // raised by 12 or 18
using squash_timer = Field<uint8_t, 0xB4>;
using timer = Field<uint16_t, 0xB6>;
using timer_s16 = Field<int16_t, 0xB6>;
using reference_height = Field<float, 0xBC>;
using floor_gauge = Field<float, 0xC0>;
using fall_rate = Field<float, 0xC4>;
} // namespace player

// ---------------------------------------------------------------------------
// Controller record (28 bytes, from `global::controllers`)

namespace controller {
// The same number as global::controllers. For the second record add global::controller_stride: its
// `buttons_pressed` is at 0x8033AF90 + 28 + 0x12 = 0x8033AFBE. The raw stick values are s16 and
// the processed ones f32, so they cannot stand in for each other.
constexpr uint32_t address = 0x8033AF90; // the first of the two
using stick_x = Field<int16_t, 0x00>;
using stick_y = Field<int16_t, 0x02>;
using stick_processed_y = Field<float, 0x08>;
using buttons_held = Field<uint16_t, 0x10>;
using buttons_pressed = Field<uint16_t, 0x12>;
using pad = Field<uint32_t, 0x18>;
using stick_processed_x = Field<float, 0x04>;
using stick_magnitude = Field<float, 0x0C>;
using status_entry = Field<uint32_t, 0x14>;
} // namespace controller

// ---------------------------------------------------------------------------
// Task record of the scheduler: the console's 64-byte signal-processor task, then state.

namespace task {
using type = Field<uint32_t, 0x00>; // 1 graphics, 2 audio
using state = Field<uint32_t, 0x48>; // 0 submitted, 1 started
using done_queue = Field<uint32_t, 0x40>;
using done_message = Field<uint32_t, 0x44>;
} // namespace task

// ---------------------------------------------------------------------------
// Block pool header (16 bytes, at the start of a main-pool block)

namespace block_pool {
using capacity = Field<uint32_t, 0x00>;
using free_list = Field<uint32_t, 0x04>;
using field_08 = Field<uint32_t, 0x08>; // set to header + 16 as well
} // namespace block_pool

// ---------------------------------------------------------------------------
// Build command of the menu segment (24 bytes)

namespace build_command {
using opcode_0_55 = Field<uint32_t, 0x00>;
using field_04 = Field<uint32_t, 0x04>; // word A
using word_b = Field<uint32_t, 0x08>;
using x = Field<float, 0x0C>;
using y = Field<float, 0x10>;
using z = Field<float, 0x14>;
} // namespace build_command

// ---------------------------------------------------------------------------
// Bump pool header (16 bytes, at the start of a main-pool block)

namespace bump_pool {
using capacity = Field<uint32_t, 0x00>;
using used = Field<uint32_t, 0x04>;
using memory_start = Field<uint32_t, 0x08>;
using next_free = Field<uint32_t, 0x0C>;
} // namespace bump_pool

// ---------------------------------------------------------------------------
// Camera record being updated (`CameraRecord`), from `global::active_camera`

namespace camera {
using mode = Field<uint8_t, 0x00>;
using default_mode = Field<uint8_t, 0x01>;
using yaw = Field<int16_t, 0x02>;
using focus_x = Field<float, 0x04>;
using position_x = Field<float, 0x10>;
using sequence = Field<uint8_t, 0x30>;
using next_yaw = Field<int16_t, 0x3A>;
using preset_flag = Field<uint8_t, 0x64>;
} // namespace camera

// ---------------------------------------------------------------------------
// Menu-segment animation entry record

namespace menu_animation_entry {
using number_frames_n = Field<int32_t, 0x00>;
using frame_kind_1_11 = Field<int32_t, 0x04>;
using address_frame_data = Field<uint32_t, 0x08>;
} // namespace menu_animation_entry

// ---------------------------------------------------------------------------
// Menu-segment animator record

namespace menu_animator {
using list_animated_objects = Field<uint32_t, 0x14>;
using list_animation_tables = Field<uint32_t, 0x18>;
using frame_position_1_based = Field<float, 0x28>;
using animator_one_attached_0 = Field<uint32_t, 0x44>;
using game_address_routine_called = Field<uint32_t, 0x48>;
} // namespace menu_animator

// ---------------------------------------------------------------------------
// Menu-segment body record

namespace menu_body {
using position = Field<float, 0x14>;
using start_position = Field<float, 0x20>;
using body_flags = Field<uint32_t, 0x34>;
using serial_number = Field<int32_t, 0x38>;
using field_3c = Field<int32_t, 0x3C>; // 1 at creation
using field_40 = Field<int32_t, 0x40>; // 0 at creation
using field_44 = Field<float, 0x44>;
using velocity = Field<float, 0x50>;
using angles_base_matrix = Field<float, 0x68>;
using field_74 = Field<float, 0x74>;
using field_80 = Field<float, 0x80>; // angular velocity, added to the angles +0xA4
using angles = Field<float, 0xA4>;
using bounding_box = Field<float, 0xBC>;
using field_d4 = Field<float, 0xD4>;
using matrices = Field<uint32_t, 0xE8>;
using matrices_128 = Field<uint32_t, 0x128>;
using matrices_168 = Field<uint32_t, 0x168>;
using shape_record_creator_s = Field<uint32_t, 0x1A8>;
using scale_1_0_creation = Field<float, 0x1AC>;
using field_1c4 = Field<uint32_t, 0x1C4>; // 0 at creation
using group_body_s_nodes = Field<uint32_t, 0x1C8>;
using creator_s_fourth_argument = Field<uint32_t, 0x1CC>;
using group_creator_s_fifth = Field<uint32_t, 0x1D0>;
using mode_1_7 = Field<int32_t, 0x1EC>;
using field_1f0 = Field<uint32_t, 0x1F0>;
using offset_body_object = Field<float, 0x1F4>;
using vector_turned_object_s = Field<float, 0x200>;
using field_20c = Field<uint32_t, 0x20C>;
using field_210 = Field<uint32_t, 0x210>; // 0 at creation
using field_21c = Field<uint32_t, 0x21C>; // 0 at creation
} // namespace menu_body

// ---------------------------------------------------------------------------
// Menu-segment display list record

namespace menu_display_list {
using vertices = Field<int32_t, 0x00>;
using vertices_u32 = Field<uint32_t, 0x00>;
using vertices_04 = Field<int32_t, 0x04>;
using vertices_u32_04 = Field<uint32_t, 0x04>;
using vertices_08 = Field<int32_t, 0x08>;
using vertices_u32_08 = Field<uint32_t, 0x08>;
using matrices = Field<int32_t, 0x0C>;
using matrices_u32 = Field<uint32_t, 0x0C>;
using matrices_10 = Field<int32_t, 0x10>;
using matrices_u32_10 = Field<uint32_t, 0x10>;
using matrices_14 = Field<int32_t, 0x14>;
using matrices_u32_14 = Field<uint32_t, 0x14>;
using lights = Field<int32_t, 0x18>;
using lights_u32 = Field<uint32_t, 0x18>;
using lights_1c = Field<int32_t, 0x1C>;
using lights_u32_1c = Field<uint32_t, 0x1C>;
using lights_20 = Field<int32_t, 0x20>;
using lights_u32_20 = Field<uint32_t, 0x20>;
using commands = Field<int32_t, 0x24>;
using commands_u32 = Field<uint32_t, 0x24>;
using commands_28 = Field<int32_t, 0x28>;
using commands_u32_28 = Field<uint32_t, 0x28>;
using commands_2c = Field<int32_t, 0x2C>;
using commands_u32_2c = Field<uint32_t, 0x2C>;
using sub_list_table = Field<uint32_t, 0x30>;
using second_16_byte_array = Field<int32_t, 0x34>;
using second_16_byte_array_u32 = Field<uint32_t, 0x34>;
using second_16_byte_array_38 = Field<int32_t, 0x38>;
using second_16_byte_array_u32_38 = Field<uint32_t, 0x38>;
using second_16_byte_array_3c = Field<int32_t, 0x3C>;
using second_16_byte_array_u32_3c = Field<uint32_t, 0x3C>;
using identifier_given_creation = Field<uint32_t, 0x40>;
using own_index_record_table = Field<int32_t, 0x44>;
using parent_record = Field<uint32_t, 0x4C>;
} // namespace menu_display_list

// ---------------------------------------------------------------------------
// Menu-segment face record

namespace menu_face {
using colour = Field<float, 0x14>;
using colour_18 = Field<float, 0x18>;
using colour_1c = Field<float, 0x1C>;
using field_24 = Field<float, 0x24>;
using field_28 = Field<float, 0x28>;
using field_2c = Field<float, 0x2C>;
using vertex_count = Field<int32_t, 0x30>;
using vertex_objects_order = Field<uint32_t, 0x34>;
using material_word = Field<uint32_t, 0x44>;
using material_object = Field<uint32_t, 0x48>;
} // namespace menu_face

// ---------------------------------------------------------------------------
// Menu-segment group record

namespace menu_group {
using newer_group_chain_all = Field<uint32_t, 0x14>;
using older_group = Field<uint32_t, 0x18>;
using first_entry = Field<uint32_t, 0x1C>;
using last_entry = Field<uint32_t, 0x20>;
using kinds_present = Field<uint32_t, 0x24>;
using member_count = Field<int32_t, 0x28>;
using flags = Field<uint32_t, 0x30>;
using group_serial = Field<int32_t, 0x74>;
} // namespace menu_group

// ---------------------------------------------------------------------------
// Menu-segment group entry record

namespace menu_group_entry {
using previous_entry_group = Field<uint32_t, 0x00>;
using next_entry = Field<uint32_t, 0x04>;
using member_object = Field<uint32_t, 0x08>;
} // namespace menu_group_entry

// ---------------------------------------------------------------------------
// Input state of the menu segment (244 bytes)

namespace menu_input {
// The state is here in place, with no pointer to load. Its last field, `previous_copy` at 0xF0,
// ends at 0x801B9BA4. Most of the button and cursor fields are whole words even where they act as
// flags, so a byte load at such an offset would see the top byte and return 0 for a value of 1.
constexpr uint32_t address = 0x801B9AB0;
using mode = Field<uint32_t, 0x00>;
using pad_left = Field<uint32_t, 0x08>;
using pad_right = Field<uint32_t, 0x0C>;
using pad_up = Field<uint32_t, 0x10>;
using pad_down = Field<uint32_t, 0x14>;
using c_left = Field<uint32_t, 0x18>;
using c_right = Field<uint32_t, 0x1C>;
using c_up = Field<uint32_t, 0x20>;
using c_down = Field<uint32_t, 0x24>;
using button_a = Field<uint32_t, 0x34>;
using button_b = Field<uint32_t, 0x38>;
using button_l = Field<uint32_t, 0x44>;
using button_r = Field<uint32_t, 0x48>;
using field_4c = Field<uint32_t, 0x4C>; // cleared every frame
using field_50 = Field<uint32_t, 0x50>; // cleared every frame
using start_toggle = Field<uint32_t, 0x54>;
using stick_x = Field<float, 0x7C>;
using stick_y = Field<float, 0x80>;
using field_88 = Field<float, 0x88>; // 1.0
using field_a0 = Field<float, 0xA0>; // -45.0
using field_ac = Field<float, 0xAC>; // 45.0 at initialisation
using press_cursor_x = Field<uint32_t, 0xB8>;
using press_cursor_y = Field<uint32_t, 0xBC>;
using stick_delta_x = Field<uint32_t, 0xC0>;
using stick_delta_y = Field<uint32_t, 0xC4>;
using stick_int_x = Field<uint32_t, 0xC8>;
using stick_int_y = Field<uint32_t, 0xCC>;
using cursor_x = Field<uint32_t, 0xD0>;
using cursor_y = Field<uint32_t, 0xD4>;
using a_bits = Field<int32_t, 0xD8>;
using a_held_frame = Field<uint32_t, 0xDC>;
using frame_counter = Field<uint32_t, 0xE8>;
using previous_copy = Field<uint32_t, 0xF0>;
} // namespace menu_input

// ---------------------------------------------------------------------------
// Menu-segment link record

namespace menu_link {
using midpoint_two_nodes = Field<float, 0x14>;
using next = Field<uint32_t, 0x20>;
using next_24 = Field<uint32_t, 0x24>;
using unit_direction_first_node = Field<float, 0x58>;
using direction_previous_frame = Field<float, 0x64>;
using rotation_matrix_follows_direction = Field<uint32_t, 0x70>;
using matrix_built_direction_roll = Field<uint32_t, 0xB0>;
using field_f0 = Field<uint32_t, 0xF0>; // 0 at creation
using field_f4 = Field<float, 0xF4>;
using field_f8 = Field<float, 0xF8>;
using field_fc = Field<float, 0xFC>;
using field_100 = Field<uint32_t, 0x100>; // 0 at creation
using link_flags_creator_s = Field<uint32_t, 0x104>;
using serial_number = Field<int32_t, 0x108>;
using group_holds_link_s = Field<uint32_t, 0x10C>;
using field_110 = Field<float, 0x110>; // copied at creation from the segment's data words 0x801B86E8
using field_114 = Field<float, 0x114>; // copied at creation from the segment's data words 0x801B86EC
} // namespace menu_link

// ---------------------------------------------------------------------------
// Menu-segment node record

namespace menu_node {
using header_flags_object = Field<uint16_t, 0x12>;
using position = Field<float, 0x14>;
using position_18 = Field<float, 0x18>;
using position_1c = Field<float, 0x1C>;
using value_given_creator_spring = Field<uint32_t, 0x20>;
using next = Field<uint32_t, 0x24>;
using next_28 = Field<uint32_t, 0x28>;
using frame_callback = Field<uint32_t, 0x2C>;
using previous_position = Field<float, 0x30>;
using working_position = Field<float, 0x3C>;
using home_position = Field<float, 0x54>;
using velocity = Field<float, 0x78>;
using accumulated_displacement_vectors = Field<float, 0x84>;
using accumulated_displacement_vectors_90 = Field<float, 0x90>;
using scale_1_0_creation = Field<float, 0x9C>;
using field_b4 = Field<float, 0xB4>; // constraint axis, used when flag 0x1000 of +0x1BC is set
using vector_0_creation = Field<float, 0xDC>;
using field_e8 = Field<uint32_t, 0xE8>;
using field_128 = Field<uint32_t, 0x128>;
using field_168 = Field<uint32_t, 0x168>;
using serial_number = Field<int32_t, 0x1B4>;
using node_mode_flags_creator = Field<uint32_t, 0x1BC>;
using visit_bits_propagation = Field<uint32_t, 0x1C0>;
using group_links_hold_node = Field<uint32_t, 0x1C4>;
using field_1c8 = Field<int32_t, 0x1C8>; // 2 if flag 0x1 was given at creation, else 9
using field_1cc = Field<int32_t, 0x1CC>; // 0 at creation
using field_1d0 = Field<uint32_t, 0x1D0>;
using field_1f4 = Field<uint32_t, 0x1F4>;
using group_attached_objects_dragged = Field<uint32_t, 0x1F8>;
using next_node_simple_chain = Field<uint32_t, 0x20C>;
} // namespace menu_node

// ---------------------------------------------------------------------------
// Object header of the menu segment (the first 20 bytes of every object)

namespace menu_object {
using newer_object = Field<uint32_t, 0x00>;
using older_object = Field<uint32_t, 0x04>;
using kind_handler = Field<uint32_t, 0x08>;
using kind = Field<uint32_t, 0x0C>;
using creation_serial = Field<uint16_t, 0x10>;
using flags_0_creation = Field<uint16_t, 0x12>;
} // namespace menu_object

// ---------------------------------------------------------------------------
// Menu-segment plane record

namespace menu_plane {
using plane_serial = Field<int32_t, 0x14>;
using first_constructor_argument = Field<uint32_t, 0x18>;
using plane_constant = Field<float, 0x1C>;
using first_projection_axis = Field<int32_t, 0x20>;
using second_projection_axis = Field<int32_t, 0x24>;
using box_minimum_x = Field<float, 0x28>;
using box_minimum_y = Field<float, 0x2C>;
using box_minimum_z = Field<float, 0x30>;
using box_maximum_x = Field<float, 0x34>;
using box_maximum_y = Field<float, 0x38>;
using box_maximum_z = Field<float, 0x3C>;
using polygon_record = Field<uint32_t, 0x40>;
} // namespace menu_plane

// ---------------------------------------------------------------------------
// Menu-segment vertex record

namespace menu_vertex {
using initial_position = Field<float, 0x14>;
using initial_position_18 = Field<float, 0x18>;
using initial_position_1c = Field<float, 0x1C>;
using position = Field<float, 0x20>;
using position_24 = Field<float, 0x24>;
using position_28 = Field<float, 0x28>;
using direction = Field<float, 0x2C>;
using direction_30 = Field<float, 0x30>;
using direction_34 = Field<float, 0x34>;
using marker = Field<uint16_t, 0x38>;
using three_values = Field<float, 0x3C>;
using three_values_40 = Field<float, 0x40>;
using three_values_44 = Field<float, 0x44>;
} // namespace menu_vertex

// ---------------------------------------------------------------------------
// Menu-segment view record

namespace menu_view {
using flags = Field<uint32_t, 0x34>;
using x = Field<float, 0x3C>;
using y = Field<float, 0x40>;
using width = Field<float, 0x54>;
using height = Field<float, 0x58>;
using index_display_list_record = Field<uint32_t, 0x70>;
using fill_colour_red = Field<float, 0x7C>;
using fill_colour_green = Field<float, 0x80>;
using fill_colour_blue = Field<float, 0x84>;
using owner_view = Field<uint32_t, 0x88>;
using depth_buffer_address = Field<uint32_t, 0x8C>;
using colour_buffer_addresses_buffer = Field<uint32_t, 0x90>;
using colour_buffer_addresses_buffer_94 = Field<uint32_t, 0x94>;
using game_address_view_function = Field<uint32_t, 0x98>;
} // namespace menu_view

// ---------------------------------------------------------------------------
// Player body state (`PlayerBodyState`, 40 bytes)

namespace player_body {
using flags = Field<uint32_t, 0x00>;
using model_case = Field<int8_t, 0x06>;
using field_07 = Field<uint8_t, 0x07>; // set to 1 by the gravity rule
using field_0b = Field<uint8_t, 0x0B>; // set to 4, 68 or 134 by the step sequence
using pitch = Field<int16_t, 0x0C>;
using roll = Field<int16_t, 0x10>;
using model_rotation = Field<int16_t, 0x12>;
} // namespace player_body

// ---------------------------------------------------------------------------
// Main-pool block header (16 bytes, before every block)

namespace pool_block {
using lower = Field<uint32_t, 0x00>;
using upper = Field<uint32_t, 0x04>;
using reserved_08 = Field<uint32_t, 0x08>;
} // namespace pool_block

// ---------------------------------------------------------------------------
// Command of the engine script interpreter: u8 opcode, u8 length, operands

namespace script_command {
using opcode = Field<uint8_t, 0x00>;
using length = Field<uint8_t, 0x01>;
using operands = Field<uint16_t, 0x02>;
} // namespace script_command

// ---------------------------------------------------------------------------
// Display-list commands

/// Appends one command at the display-list head: the head advances by 8 first, then
/// the two words are written at the old head.
inline void append_command(uint8_t* rdram, uint32_t word0, uint32_t word1) {
    // Kept in a local because both words are written relative to the old head after the global has
    // moved on. The caller needs 8 free bytes between the head and `display_list_end`, and a head
    // that is a multiple of 4 for the word stores.
    const uint32_t head = lw(rdram, global::display_list_head);
    // Reserves the 8 bytes. With a head of 0x80207D00 the global becomes 0x80207D08, and the
    // command takes 0x80207D00 to 0x80207D07. The next append starts from the stored value, so
    // calls in sequence place their commands in the order in which they are made.
    sw(rdram, global::display_list_head, head + 8);
    // Uses `head` and not a fresh load of the global, which would by now name the slot after this
    // one. The first word is the one at the lower address, as a doubleword is laid out in game
    // memory.
    sw(rdram, head, word0);
    // Completes the command. An address passed here is stored as the plain 32-bit number it is,
    // with no translation, so the caller supplies it in the form in which the list is to hold it.
    sw(rdram, head + 4, word1);
}

} // namespace gvda::records
