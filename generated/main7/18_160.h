// Records of the sound-request queue and the sequence-player routines of this stretch:
// sound slots, sequence players, their channels and channel fades.
#pragma once
#include "gvda/game.h"
#include "gvda/records.h"

namespace gvda::sound_requests {

using records::Field;

/// Sound slot (28 bytes); bank b's 40 slots start at `records::global::sound_entries` + b * 0x460.
namespace sound_slot {
constexpr uint32_t size = 28;
constexpr uint32_t bank_size = 0x460;
constexpr uint32_t count = 40;
constexpr uint8_t none = 0xFF;
using x = Field<uint32_t, 0x00>; // pointer to the emitter's x; the emitter's key
using y = Field<uint32_t, 0x04>;
using z = Field<uint32_t, 0x08>;
using distance = Field<float, 0x0C>;
using priority = Field<uint32_t, 0x10>;
using sound = Field<uint32_t, 0x14>;
using state = Field<uint8_t, 0x18>;
using countdown = Field<uint8_t, 0x19>;
using previous = Field<uint8_t, 0x1A>;
using next = Field<uint8_t, 0x1B>;
constexpr uint32_t at(uint32_t bank, uint32_t slot) { return records::global::sound_entries + bank * bank_size + slot * size; }
} // namespace sound_slot

/// Sequence player (0x140 bytes from `records::global::seq_players`).
namespace seq_player {
constexpr uint32_t size = 0x140;
constexpr uint32_t channels = 0x2C; // u32[16] channel pointers
using fade_state = Field<uint8_t, 0x01>;
using volume_change = Field<uint8_t, 0x02>;
using fade_frames = Field<uint16_t, 0x0E>;
using volume = Field<float, 0x18>;
using volume_step = Field<float, 0x1C>;
using saved_volume = Field<float, 0x20>;
constexpr uint32_t at(uint32_t player) { return records::global::seq_players + player * size; }
constexpr uint32_t channel(uint32_t player, uint32_t c) { return at(player) + channels + 4 * c; }
} // namespace seq_player

/// Sequence channel record, reached through a player's channel pointers.
namespace seq_channel {
using reverb = Field<uint8_t, 0x03>;
using fade_volume = Field<float, 0x1C>;
using volume = Field<float, 0x20>;
using pan = Field<float, 0x24>;
using frequency = Field<float, 0x2C>;
using layer = Field<uint32_t, 0x44>;
using started = Field<uint8_t, 0x54>;
using sound_id = Field<uint8_t, 0x58>;
using reverb_base = Field<uint8_t, 0x59>;
} // namespace seq_channel

/// Channel fade record (16 bytes; player p's 16 at `records::global::channel_fades` + p * 0x100).
namespace channel_fade {
constexpr uint32_t size = 0x10;
using step = Field<float, 0x00>;
using target = Field<uint8_t, 0x04>;
using current = Field<float, 0x08>;
using frames = Field<uint16_t, 0x0E>;
// The records the sound reset clears (0x80361C98): the sequence start, the channel fade and its
// frame step use the same ones, not the game data table at 0x80333598.
constexpr uint32_t at(uint32_t player, uint32_t c) { return records::global::channel_fades + player * 0x100 + c * size; }
} // namespace channel_fade

/// Float to unsigned as the sound code converts, truncated toward zero; a negative integer
/// gives 0xFFFFFFFF.
inline uint32_t to_unsigned(float f) {
    if (f >= 2147483648.0f) {
        return static_cast<uint32_t>(trunc_w(f - 2147483648.0f)) | 0x80000000u;
    }
    const int32_t t = trunc_w(f);
    return t < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
}

} // namespace gvda::sound_requests
