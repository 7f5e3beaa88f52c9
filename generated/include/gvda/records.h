#pragma once
#include "gvda/game.h"

#include <cstdint>
#include <type_traits>

// Game-memory records and globals that game functions of many groups share, each named
// once. Other names the game code's descriptions use are given in the comments. Where
// descriptions give one field different widths or signs, both accessors are offered and
// each function uses what its own description says.
namespace gvda::records {

/// A field of width T at byte offset `Offset` of a record in game memory.
template <typename T, uint32_t Offset>
struct Field {
    static constexpr uint32_t offset = Offset;
    static T load(uint8_t* rdram, uint32_t record);
    static void store(uint8_t* rdram, uint32_t record, T value);
    static constexpr uint32_t at(uint32_t record) { return record + Offset; }
};

template <typename T, uint32_t Offset>
T Field<T, Offset>::load(uint8_t* rdram, uint32_t record) {
    if constexpr (sizeof(T) == 1) {
        return static_cast<T>(lbu(rdram, record + Offset));
    } else if constexpr (sizeof(T) == 2) {
        return static_cast<T>(lhu(rdram, record + Offset));
    } else if constexpr (std::is_same_v<T, float>) {
        return lwc1(rdram, record + Offset);
    } else {
        static_assert(sizeof(T) == 4);
        return static_cast<T>(lw(rdram, record + Offset));
    }
}

template <typename T, uint32_t Offset>
void Field<T, Offset>::store(uint8_t* rdram, uint32_t record, T value) {
    if constexpr (sizeof(T) == 1) {
        sb(rdram, record + Offset, static_cast<uint8_t>(value));
    } else if constexpr (sizeof(T) == 2) {
        sh(rdram, record + Offset, static_cast<uint16_t>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        swc1(rdram, record + Offset, value);
    } else {
        static_assert(sizeof(T) == 4);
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
constexpr uint32_t controller_stride = 28;
/// Sound requests {u32 sound bits, u32 position address} (`g_sound_queue`,
/// `sound_requests`); their u8 count is at `sound_request_count`.
constexpr uint32_t sound_requests = 0x80361498;
constexpr uint32_t sound_request_count = 0x80332F44;
/// Fixed position passed with sound requests that have no object.
constexpr uint32_t sound_fixed_position = 0x803331F0;

// Scheduler (threads 3 and 5).
constexpr uint32_t current_audio_task = 0x8032D56C;
constexpr uint32_t current_graphics_task = 0x8032D570;
constexpr uint32_t pending_graphics_task = 0x8032D578;
constexpr uint32_t audio_tasks_enabled = 0x8032D57C; // u8
constexpr uint32_t scheduler_queue = 0x8033AE08;
constexpr uint32_t startup_block_pool = 0x8033B494;
/// Zero-filled data cleared by the game's entry, [start, end].
constexpr uint32_t entry_bss_start = 0x8033A580;
constexpr uint32_t entry_bss_last = 0x8036745F;
} // namespace global

/// Scheduler message: a graphics task became current.
constexpr uint32_t message_graphics_task = 103;

// ---------------------------------------------------------------------------
// Angles and the sine table: sin(a) is entry (a as u16) >> 4; the cosine reads the same
// table 1024 entries further on, so the table holds 5120 entries.

constexpr uint32_t sine_table = 0x80386000;
constexpr uint32_t cosine_table = 0x80387000;
constexpr uint32_t sine_table_entries = 5120;

inline float sine(uint8_t* rdram, uint32_t angle) {
    return lwc1(rdram, sine_table + 4 * (static_cast<uint16_t>(angle) >> 4));
}
inline float cosine(uint8_t* rdram, uint32_t angle) {
    return lwc1(rdram, cosine_table + 4 * (static_cast<uint16_t>(angle) >> 4));
}

// ---------------------------------------------------------------------------
// Object record (0x260 bytes; `ObjectRecord`, `GameObject`). Its first 0x54 bytes are
// the object's display node.

namespace object {
constexpr uint32_t size = 0x260;
constexpr uint32_t pool = 0x8033D488;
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
constexpr uint32_t transform = 0x21C; // f32[4][4], row-major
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
} // namespace node

// ---------------------------------------------------------------------------
// Player state record (`PlayerState`, `CharacterState`), at `global::player_state`

namespace player {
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
} // namespace player

// ---------------------------------------------------------------------------
// Controller record (28 bytes, from `global::controllers`)

namespace controller {
using stick_x = Field<int16_t, 0x00>;
using stick_y = Field<int16_t, 0x02>;
using stick_magnitude = Field<float, 0x08>;
using buttons_held = Field<uint16_t, 0x10>;
using buttons_pressed = Field<uint16_t, 0x12>;
using pad = Field<uint32_t, 0x18>;
} // namespace controller

// ---------------------------------------------------------------------------
// Task record of the scheduler: the console's 64-byte signal-processor task, then state.

namespace task {
using type = Field<uint32_t, 0x00>; // 1 graphics, 2 audio
using state = Field<uint32_t, 0x48>; // 0 submitted, 1 started
} // namespace task

// ---------------------------------------------------------------------------
// Display-list commands

/// Appends one command at the display-list head: the head advances by 8 first, then
/// the two words are written at the old head.
inline void append_command(uint8_t* rdram, uint32_t word0, uint32_t word1) {
    const uint32_t head = lw(rdram, global::display_list_head);
    sw(rdram, global::display_list_head, head + 8);
    sw(rdram, head, word0);
    sw(rdram, head + 4, word1);
}

} // namespace gvda::records
