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
constexpr uint32_t update_buffers_a = 0x30; // 20 bytes per update: A, A + 320
constexpr uint32_t update_buffers_b = 0x80; // 20 bytes per update: B, B + 320
} // namespace reverb

// Words set by the reset.
constexpr uint32_t reverb_factor_byte = 0x80220EA2;
constexpr uint32_t reverb_factor_code = 0x80220EA3;
constexpr uint32_t command_capacity = 0x80226B6C; // 8-byte commands per list
constexpr uint32_t command_lists = records::global::rdram_addresses_two_command;
constexpr uint32_t tempo_threshold = records::global::pan_mode; // s16
constexpr uint32_t reset_marker = records::global::load_lock_word;
constexpr uint32_t marker_tearing_down = 0x19710515;
constexpr uint32_t marker_rebuilt = 0x76557364;

// Load states of banks and sequences: 0 not loaded, 1 loading, 2 loaded.
constexpr uint32_t bank_status = records::global::bank_load_status;
constexpr uint32_t sequence_status = records::global::state_byte;
constexpr uint8_t status_loading = 1;
constexpr uint8_t status_loaded = 2;

// Voice record (0xC0 bytes).
constexpr uint32_t voice_size = 0xC0;

} // namespace gvda::audio
