/*
 * Maps audio records in emulated RDRAM to byte offsets and fixed addresses. A Field couples a
 * value type with an offset and is loaded or stored against a record's base address, so the
 * records have no C++ objects of their own. They point at each other with 32-bit addresses: a
 * layer names its voice and channel, a voice names its layers and pool, and a player holds channel
 * addresses plus an embedded voice pool. Load states and flag bits decide whether a player may
 * run. Both .cpp files share these offsets, so moving one changes what every user of it touches.
 */
#pragma once
// Records and words of the sequenced-audio engine that only this stretch names.
#include "gvda/game.h"
#include "gvda/records.h"

namespace gvda::audio {

using records::Field;

// Bump heap (16 bytes).
namespace heap {
using start = Field<uint32_t, 0x00>;
using next = Field<uint32_t, 0x04>;
using size = Field<uint32_t, 0x08>;
using count = Field<uint32_t, 0x0C>;
} // namespace heap

constexpr uint32_t root_heap = records::global::audio_pools;
constexpr uint32_t engine_heap = records::global::audio_engine_heap;
constexpr uint32_t sequence_cache = records::global::sequence_cache_records;
constexpr uint32_t bank_cache = records::global::bank_cache;

// Audio configuration (28 bytes).
namespace config {
using output_rate = Field<uint32_t, 0x00>;
using max_voices = Field<uint8_t, 0x04>;
using reverb_factor = Field<uint8_t, 0x05>;
using reverb_length = Field<int16_t, 0x06>;
using reverb_feedback = Field<int16_t, 0x08>;
using field_0a = Field<int16_t, 0x0A>;
using sequence_persistent = Field<uint32_t, 0x0C>;
using bank_persistent = Field<uint32_t, 0x10>;
using sequence_temporary = Field<uint32_t, 0x14>;
using bank_temporary = Field<uint32_t, 0x18>;
} // namespace config

// Reverb record at `records::global::reverb_record`.
namespace reverb {
using enabled = Field<uint8_t, 0x00>;
using field_01 = Field<uint8_t, 0x01>;
using field_02 = Field<uint8_t, 0x02>;
using field_03 = Field<uint8_t, 0x03>;
using feedback = Field<int16_t, 0x04>;
using step = Field<int16_t, 0x06>;
using field_08 = Field<uint32_t, 0x08>;
using field_0c = Field<uint32_t, 0x0C>;
using length = Field<uint32_t, 0x10>;
using buffer_left = Field<uint32_t, 0x14>;
using buffer_right = Field<uint32_t, 0x18>;
constexpr uint32_t small_buffers = 0x1C;  // four words
// Four 20-byte entries fit before the second group: 0x30 + 4 * 20 = 0x80.
constexpr uint32_t update_buffers_a = 0x30; // 20 bytes per update: A, A + 320
constexpr uint32_t update_buffers_b = 0x80; // 20 bytes per update: B, B + 320
} // namespace reverb

// Words set by the reset.
constexpr uint32_t reverb_factor_byte = 0x80220EA2;
constexpr uint32_t reverb_factor_code = 0x80220EA3;
constexpr uint32_t command_capacity = 0x80226B6C; // 8-byte commands per list
constexpr uint32_t command_lists = records::global::rdram_addresses_two_command;
// Signed halfword with two uses: it caps a player's tempo, and it is the sum the tempo accumulator
// must reach before a tick runs.
constexpr uint32_t tempo_threshold = records::global::pan_mode; // s16
constexpr uint32_t reset_marker = records::global::load_lock_word;
constexpr uint32_t marker_tearing_down = 0x19710515;
constexpr uint32_t marker_rebuilt = 0x76557364;

// Load states of banks and sequences: 0 not loaded, 1 loading, 2 loaded.
constexpr uint32_t bank_status = records::global::bank_load_status;
// One byte per sequence, found by adding the sequence number to this address.
constexpr uint32_t sequence_status = records::global::state_byte;
constexpr uint8_t status_loading = 1;
constexpr uint8_t status_loaded = 2;

// Voice record (0xC0 bytes).
constexpr uint32_t voice_size = 0xC0;

} // namespace gvda::audio

namespace gvda::audio {

// Voice record fields.
namespace voice {
using flags = Field<uint8_t, 0x00>;
using flags_word = Field<uint32_t, 0x00>;
using priority = Field<uint8_t, 0x04>;
using previous_layer = Field<uint32_t, 0x28>;
using layer = Field<uint32_t, 0x2C>;
using second_layer = Field<uint32_t, 0x30>;
// Plain offset because a whole sub-record starts here and its address is passed on. Its fields end
// at 0x74, where four words copied from the layer begin.
constexpr uint32_t envelope = 0x54;
constexpr uint32_t vibrato = 0x84;
// List node of 16 bytes. Its last word, at 0xA4 + 0x0C = 0xB0, is the same word as the pool field
// below.
constexpr uint32_t node = 0xA4;
using pool = Field<uint32_t, 0xB0>;
} // namespace voice
constexpr uint8_t voice_in_use = 0x80;
constexpr uint8_t voice_keep_output = 0x40;
// An absent layer in a voice is all ones, not 0, so a test against 0 does not detect it.
constexpr uint32_t no_layer = 0xFFFFFFFF;

// Envelope state, from voice +0x54.
namespace envelope {
using flags = Field<uint8_t, 0x00>;
using stage = Field<uint8_t, 0x01>;
using field_02 = Field<uint16_t, 0x02>;
using level = Field<int16_t, 0x06>;
using field_0a = Field<uint16_t, 0x0A>;
using sustain = Field<int16_t, 0x0C>;
using release_rate = Field<int16_t, 0x0E>;
using field_10 = Field<uint32_t, 0x10>;
using parameters = Field<uint32_t, 0x18>;
using points = Field<uint32_t, 0x1C>;
} // namespace envelope
constexpr uint8_t envelope_fast_release = 0x10;
constexpr uint8_t envelope_release = 0x20;
// A voice in this stage gets no new release when its layer lets go; it is only moved to the
// releasing list.
constexpr uint8_t envelope_stage_final = 6;

// Audio list head or node (16 bytes); a voice pool holds four heads.
namespace list {
using older = Field<uint32_t, 0x00>;
using newer = Field<uint32_t, 0x04>;
using count_or_item = Field<uint32_t, 0x08>;
using pool = Field<uint32_t, 0x0C>;
} // namespace list
constexpr uint32_t list_size = 16;
// Offsets of list heads inside a pool. With 16 bytes each, these are heads 0, 1 and 3; head 2, at
// 0x20, is set up with the others.
constexpr uint32_t pool_free = 0x00;
constexpr uint32_t pool_releasing = 0x10;
constexpr uint32_t pool_in_use = 0x30;
constexpr uint32_t global_voice_pool = records::global::global_free_list;

// Note layer fields.
namespace layer {
using flags = Field<uint8_t, 0x00>;
using field_01 = Field<uint8_t, 0x01>;
using vibrato_flag = Field<uint8_t, 0x04>;
using release = Field<uint8_t, 0x14>;
using voice = Field<uint32_t, 0x44>;
using channel = Field<uint32_t, 0x50>;
} // namespace layer

// Sequence channel fields.
namespace channel {
using field_01 = Field<uint8_t, 0x01>;
using field_03 = Field<uint8_t, 0x03>;
using release = Field<uint8_t, 0x78>;
using sustain_scale = Field<uint16_t, 0x7A>;
using envelope = Field<uint32_t, 0x7C>;
} // namespace channel

} // namespace gvda::audio

namespace gvda::audio {

// Sequence player (0x140 bytes, three from `records::global::seq_players`).
namespace seq_player {
constexpr uint32_t size = 0x140;
using flags = Field<uint8_t, 0x00>;
using variable = Field<uint8_t, 0x01>;
using fade_state = Field<uint8_t, 0x02>;
using field_03 = Field<uint8_t, 0x03>;
using field_04 = Field<uint8_t, 0x04>;
using sequence = Field<uint8_t, 0x05>;
using bank = Field<uint8_t, 0x06>;
using loading_bank = Field<uint8_t, 0x07>;
using instrument_count = Field<uint8_t, 0x08>;
using percussion_count = Field<uint8_t, 0x09>;
using tempo = Field<uint16_t, 0x0A>;
using tempo_accumulator = Field<uint16_t, 0x0C>;
using fade_frames = Field<int16_t, 0x0E>;
using field_10 = Field<int16_t, 0x10>;
using wait = Field<uint16_t, 0x12>;
using sequence_data = Field<uint32_t, 0x14>;
using volume = Field<float, 0x18>;
using volume_step = Field<float, 0x1C>;
using target_volume = Field<float, 0x20>;
using field_24 = Field<float, 0x24>;
// Sixteen words fill 0x2C to 0x6B, right up to the script state.
constexpr uint32_t channels = 0x2C; // 16 words
// Script state: position at +0, saved positions from +4, loop counters from +0x14 and the nesting
// depth at +0x18. Four nested levels fit between these bounds.
constexpr uint32_t script = 0x6C;
using script_level = Field<uint8_t, 0x84>;
using table_88 = Field<uint32_t, 0x88>;
using table_8c = Field<uint32_t, 0x8C>;
constexpr uint32_t voice_pool = 0x90;
} // namespace seq_player
constexpr uint8_t player_enabled = 0x80;
constexpr uint8_t player_muted = 0x20;
// While either arriving bit is set and its message is still zero, the tick returns before any
// script runs.
constexpr uint8_t player_sequence_arriving = 0x10;
constexpr uint8_t player_bank_arriving = 0x08;
constexpr uint32_t players = records::global::seq_players;
constexpr uint32_t player_count = 3;
// Empty channel slots hold this address instead of 0, so compare slots with it before following
// them.
constexpr uint32_t channel_none = records::global::seq_channel_none;

} // namespace gvda::audio
