// What the sound driver's routines share: its globals, pools, caches and records.
#pragma once
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

namespace gvda::sound {

using player_steps::call_fn;
using records::Field;

namespace g = records::global;

// Offsets into big-endian game memory take the place of structs here: a record is a plain 32-bit
// address, and the Field types and constants below reach into it. The initialiser fills the tables
// and opens the load lock, the loaders use the caches and status bytes, the note allocator moves
// notes between pools, and the channel interpreter reads its script state from the channel record.
// Several records sit inside others, so an offset cannot move without the ones after it.
// AudioCommands is the one type with behaviour: it appends two-word commands at a cursor.
constexpr uint32_t sequence_cache = g::sequence_cache_records;
constexpr uint32_t bank_cache = g::bank_cache;
constexpr uint32_t sequence_status = g::state_byte; // byte per sequence
constexpr uint32_t bank_status = g::bank_load_status; // byte per bank
constexpr uint32_t main_pool = g::audio_pools_80220eb8;
constexpr uint32_t second_pool = g::audio_pools;
constexpr uint32_t load_lock = g::load_lock_word;
// The lock word takes three values in the shown code: zero while set-up runs or after it gave up,
// this value once loading may go on, and the preload value while a sequence is being preloaded.
constexpr uint32_t lock_open = 0x76557364;
constexpr uint32_t lock_preload = 0x19710515;
constexpr uint32_t global_note_pool = g::global_free_list;
constexpr uint32_t empty_channel = g::seq_channel_none;

// Audio pool (16 bytes).
namespace pool {
using start = Field<uint32_t, 0x0>;
using current = Field<uint32_t, 0x4>;
using size = Field<uint32_t, 0x8>;
using count = Field<uint32_t, 0xC>;
} // namespace pool

// Two-sided temporary area (44 bytes).
namespace temporary {
using side = Field<uint32_t, 0x00>;
// The embedded pool fills 0x04 to 0x13, directly in front of the two entries.
constexpr uint32_t pool = 0x04;
// Side 0 starts at 0x14 and side 1 at 0x20; the second ends at 0x2C, which is the 44 bytes of the
// area.
constexpr uint32_t entry(uint32_t side) { return 0x14 + 12 * side; }
} // namespace temporary

// Cache entry (12 bytes).
namespace entry {
using address = Field<uint32_t, 0x0>;
using size = Field<uint32_t, 0x4>;
using number = Field<int32_t, 0x8>;
} // namespace entry

// Loaded-data cache (448 bytes).
namespace cache {
using count = Field<uint32_t, 0x000>;
constexpr uint32_t pool = 0x004;
constexpr uint32_t entries = 0x014;
// 32 entries of 12 bytes take 0x180 bytes, so they end at 0x194, where the temporary area begins.
// Raising the count would run entries into that area.
constexpr uint32_t entry_slots = 32;
constexpr uint32_t temporary = 0x194;
} // namespace cache

// List item (16 bytes) and note pool (four list heads).
namespace item {
using previous = Field<uint32_t, 0x0>;
using next = Field<uint32_t, 0x4>;
using owner = Field<uint32_t, 0x8>;
using pool = Field<uint32_t, 0xC>;
} // namespace item

namespace note_pool {
// Each head is itself a 16-byte item, so a list is circular and counts as empty when the head's
// next is the head.
constexpr uint32_t free = 0x00, released = 0x10, taken_over = 0x20, active = 0x30;
} // namespace note_pool

// Note record (192 bytes).
namespace note {
constexpr uint32_t size = 192;
using flags = Field<uint8_t, 0x00>;
using stereo = Field<uint8_t, 0x01>;
constexpr uint32_t fetch_byte = 0x03;
using priority = Field<uint8_t, 0x04>;
using wave_length = Field<uint8_t, 0x05>;
using bank = Field<uint8_t, 0x07>;
using delay_0c = Field<uint16_t, 0x0C>;
using delay_0e = Field<uint16_t, 0x0E>;
using delay_10 = Field<uint16_t, 0x10>;
using delay_12 = Field<uint16_t, 0x12>;
using position = Field<uint32_t, 0x14>;
using fraction = Field<uint16_t, 0x20>;
using sound = Field<uint32_t, 0x24>;
using layer = Field<uint32_t, 0x28>;
using state = Field<uint32_t, 0x34>;
using rate = Field<float, 0x38>;
using rate_word = Field<uint32_t, 0x38>;
using volume_left = Field<uint16_t, 0x3C>;
using volume_right = Field<uint16_t, 0x3E>;
// Lists link this embedded item and not the note's start. Add the offset before handing a note to
// a list routine, and read the item's owner to get back to the note.
constexpr uint32_t list_item = 0xA4;
using previous_left = Field<uint16_t, 0x9C>;
using previous_right = Field<uint16_t, 0x9E>;
} // namespace note

// Layer record.
namespace layer {
using byte_01 = Field<uint8_t, 0x01>;
using flags = Field<uint8_t, 0x00>;
using current_note = Field<uint32_t, 0x44>;
using channel = Field<uint32_t, 0x50>;
using program_counter = Field<uint32_t, 0x54>;
} // namespace layer

// Sequence channel.
namespace channel {
using flags = Field<uint8_t, 0x00>;
using policy = Field<uint8_t, 0x01>;
using pause_flags = Field<uint8_t, 0x02>;
using priority = Field<uint8_t, 0x04>;
using bank = Field<uint8_t, 0x05>;
using delay = Field<uint16_t, 0x16>;
using table = Field<uint32_t, 0x30>;
using player = Field<uint32_t, 0x40>;
// Four layer words end at 0x54, eight port bytes end at 0x5C, and the script state follows at
// once, so an index past either array lands in the next one.
constexpr uint32_t layers = 0x44;
constexpr uint32_t ports = 0x54;
constexpr uint32_t script = 0x5C; // +0 pc, +4.. returns, +0x14.. counts, +0x18 depth
constexpr uint32_t notes = 0x80;
} // namespace channel

// Sequence player (320 bytes, three at g::seq_players).
namespace player {
constexpr uint32_t size = 320;
using flags = Field<uint8_t, 0x00>;
using sequence = Field<uint8_t, 0x05>;
using bank = Field<uint8_t, 0x06>;
using halfword_12 = Field<uint16_t, 0x12>;
using data = Field<uint32_t, 0x14>;
// Sixteen channel words fill 0x2C to 0x6B, which matches the 4-bit channel numbers in script
// commands.
constexpr uint32_t channels = 0x2C;
using data_copy = Field<uint32_t, 0x6C>;
using byte_84 = Field<uint8_t, 0x84>;
constexpr uint32_t notes = 0x90;
} // namespace player

// Works for addresses from 0x80000000 up; 0x80226C58 becomes 0x00226C58.
inline uint32_t physical(uint32_t vram) { return vram - 0x80000000u; }

// An audio command list being written, two words a command.
struct AudioCommands {
    uint8_t* rdram;
    // Address of the next free command. The caller must leave room for eight bytes per call, and
    // the distance from the start divided by eight is the number of commands written.
    uint32_t at;
    void put(uint32_t w0, uint32_t w1) {
        sw(rdram, at, w0);
        sw(rdram, at + 4, w1);
        at += 8;
    }
    // Both addresses and the count are cut to 16 bits; the upper half of the output address falls
    // out in the shift.
    void set_buffers(uint32_t in, uint32_t out, uint32_t count) { put(0x08000000 | (in & 0xFFFF), out << 16 | (count & 0xFFFF)); }
    void load(uint32_t vram) { put(0x04000000, physical(vram)); }
    void save(uint32_t vram) { put(0x06000000, physical(vram)); }
    void decode(uint32_t flags, uint32_t state) { put(0x01000000 | (flags & 0xFF) << 16, physical(state)); }
    void clear(uint32_t dmem, uint32_t count) { put(0x02000000 | (dmem & 0xFFFFFF), count); }
    // Flags go to bits 16 to 23 and pitch to the low 16 bits, so a pitch above 0xFFFF loses its
    // upper bits.
    void resample(uint32_t flags, uint32_t pitch, uint32_t state) {
        put(0x05000000 | (flags & 0xFF) << 16 | (pitch & 0xFFFF), physical(state));
    }
    void move(uint32_t from, uint32_t to, uint32_t count) { put(0x0A000000 | (from & 0xFFFF), to << 16 | (count & 0xFFFF)); }
    void codebook(uint32_t count, uint32_t vram) { put(0x0B000000 | (count & 0xFFFFFF), physical(vram)); }
    void loop_state(uint32_t vram) { put(0x0F000000, physical(vram)); }
};

} // namespace gvda::sound
