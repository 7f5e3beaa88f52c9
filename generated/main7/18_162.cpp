// Sequence player volume fades, channel fades, sequence start and the sound-effect reset.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_160.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::sound_requests;

namespace {

constexpr uint32_t channel_count = 16;
constexpr uint32_t banks = 10;
// fading_out and fading_in go into fade_state, lowering and restoring into volume_change. The two
// 2s therefore mean different things, and only fading_out blocks the other volume routines.
constexpr uint8_t fading_out = 1;
constexpr uint8_t fading_in = 2;
constexpr uint8_t lowering = 4;
constexpr uint8_t restoring = 2;

uint32_t player_at(velkor_context* ctx) { return seq_player::at(gpr(ctx, reg::a0) & 0xFF); }
uint16_t frames_arg(velkor_context* ctx) { return static_cast<uint16_t>(gpr(ctx, reg::a1)); }

} // namespace

// Fades player a0 out over a1 frames (0 taken as 1).
GVDA_FUNC(func_8031E578) {
    const uint32_t p = player_at(ctx);
    uint16_t frames = frames_arg(ctx);
    // Keeps the division below defined; a request for 0 frames becomes a fade of a single frame.
    if (frames == 0) {
        frames = 1;
    }
    seq_player::fade_state::store(rdram, p, fading_out);
    seq_player::fade_frames::store(rdram, p, frames);
    // The step is negative and takes the present volume to zero over the fade: 0.8 over 40 frames
    // gives -0.02 a frame.
    seq_player::volume_step::store(rdram, p, -(seq_player::volume::load(rdram, p) / static_cast<float>(frames)));
}

// Fades player a0 in over a1 frames, unless it is fading out.
GVDA_FUNC(func_8031E5C0) {
    const uint32_t p = player_at(ctx);
    const uint16_t frames = frames_arg(ctx);
    // With 0 frames nothing is written at all, so the player keeps its volume and state.
    if (frames != 0 && seq_player::fade_state::load(rdram, p) != fading_out) {
        seq_player::fade_state::store(rdram, p, fading_in);
        seq_player::fade_frames::store(rdram, p, frames);
        seq_player::volume::store(rdram, p, 0.0f);
        // Only the frame count and a volume of zero are set up here; the step stays 0, unlike in
        // the fade-out, where it is worked out at once.
        seq_player::volume_step::store(rdram, p, 0.0f);
    }
}

// Lowers player a0's volume to a2 percent over a1 frames, saving the current one.
GVDA_FUNC(func_8031E60C) {
    const uint32_t p = player_at(ctx);
    const uint16_t frames = frames_arg(ctx);
    const uint8_t percent = static_cast<uint8_t>(gpr(ctx, reg::a2));
    if (seq_player::fade_state::load(rdram, p) == fading_out) {
        return;
    }
    // Drops the count of any change still running. In the immediate case below it stays 0, so an
    // older step is not left with frames to run.
    seq_player::fade_frames::store(rdram, p, 0);
    const float current = seq_player::volume::load(rdram, p);
    // Each call overwrites the saved volume with the present one. After a second lowering,
    // func_8031E6A4 goes back to the already lowered level, not to the first.
    seq_player::saved_volume::store(rdram, p, current);
    // The percentage applies to the present volume: 50 percent of 0.8 gives 0.4, and over 20
    // frames the step below is -0.02.
    const float target = static_cast<float>((static_cast<double>(percent) / 100.0) * static_cast<double>(current));
    if (frames == 0) {
        seq_player::volume::store(rdram, p, target);
    } else {
        seq_player::volume_change::store(rdram, p, lowering);
        seq_player::fade_frames::store(rdram, p, frames);
        seq_player::volume_step::store(rdram, p, (target - current) / static_cast<float>(frames));
    }
}

// Restores player a0's saved volume over a1 frames.
GVDA_FUNC(func_8031E6A4) {
    const uint32_t p = player_at(ctx);
    const uint16_t frames = frames_arg(ctx);
    if (seq_player::fade_state::load(rdram, p) == fading_out) {
        return;
    }
    seq_player::fade_frames::store(rdram, p, 0);
    if (frames == 0) {
        seq_player::volume::store(rdram, p, seq_player::saved_volume::load(rdram, p));
    } else {
        seq_player::volume_change::store(rdram, p, restoring);
        seq_player::fade_frames::store(rdram, p, frames);
        // The step starts from wherever the volume is now, so a restore that interrupts a lowering
        // goes on without a jump. The saved volume is only read and stays available.
        seq_player::volume_step::store(
            rdram, p, (seq_player::saved_volume::load(rdram, p) - seq_player::volume::load(rdram, p)) / static_cast<float>(frames));
    }
}

// Sets player a0's volume to the level a2 over a1 frames.
GVDA_FUNC(func_8031E710) {
    const uint32_t p = player_at(ctx);
    const uint16_t frames = frames_arg(ctx);
    const double level = static_cast<uint8_t>(gpr(ctx, reg::a2));
    if (seq_player::fade_state::load(rdram, p) == fading_out) {
        return;
    }
    seq_player::fade_frames::store(rdram, p, 0);
    if (frames == 0) {
        // This path sets the volume outright and leaves saved_volume alone, so a later
        // func_8031E6A4 still returns to the volume saved by func_8031E60C.
        seq_player::volume::store(rdram, p, static_cast<float>(level / ldc1(rdram, global::double_game_address)));
    } else {
        seq_player::volume_change::store(rdram, p, lowering);
        seq_player::fade_frames::store(rdram, p, frames);
        // The division and the difference are done in double and narrowed once, for the step. The
        // divisor is read from a different address than the one used for the immediate case.
        const double change = level / ldc1(rdram, global::data_80339718) - static_cast<double>(seq_player::volume::load(rdram, p));
        seq_player::volume_step::store(rdram, p, static_cast<float>(change / static_cast<double>(frames)));
    }
}

// Starts sequence a1 (bit 7: a flag) on player a0 with a fade-in of a2 frames.
GVDA_FUNC(func_80320544) {
    const uint32_t player = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t sequence = gpr(ctx, reg::a1) & 0xFF;
    const uint16_t fade = static_cast<uint16_t>(gpr(ctx, reg::a2));
    if (player == 0) {
        sb(rdram, global::player_0_sequence, static_cast<uint8_t>(sequence & 0x7F));
        sb(rdram, global::data_80332fc0, 0xFF);
        sb(rdram, global::data_80332fbc, 0xFF);
        sb(rdram, global::data_803331b0, 2);
    }
    // A count of 0 makes func_8032080C pass the record over; otherwise a fade left from the
    // previous sequence would go on changing the new one's channels.
    for (uint32_t c = 0; c < channel_count; ++c) {
        channel_fade::frames::store(rdram, channel_fade::at(player, c), 0);
    }
    // Keeps only bit 7 of the request and replaces the old state, including fading_out, which
    // would make func_8031E5C0 refuse the fade-in.
    seq_player::fade_state::store(rdram, seq_player::at(player), static_cast<uint8_t>(sequence & 0x80));
    set_gpr(ctx, reg::a0, player);
    set_gpr(ctx, reg::a1, sequence & 0x7F);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_80319328);
    // The fade length a2 is used for players other than 0 only. Player 0 takes its volume from
    // func_80320F68 instead.
    if (player != 0) {
        set_gpr(ctx, reg::a0, player);
        set_gpr(ctx, reg::a1, fade);
        GVDA_CALL(func_8031E5C0);
        return;
    }
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_80320F68);
    const uint8_t volume = static_cast<uint8_t>(gpr(ctx, reg::v0));
    // 0xFF means no volume is to be set. Other values are scaled by 127, so 127 gives 1.0 and 64
    // gives about 0.5.
    if (volume != 0xFF) {
        const uint32_t p = seq_player::at(0);
        seq_player::volume_change::store(rdram, p, lowering);
        seq_player::volume::store(rdram, p, static_cast<float>(volume) / 127.0f);
    }
}

// Starts a fade of channel a1 of player a0 to a2 / 127 over a3 frames.
GVDA_FUNC(func_80320734) {
    const uint32_t player = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t c = gpr(ctx, reg::a1) & 0xFF;
    const uint8_t target = static_cast<uint8_t>(gpr(ctx, reg::a2));
    const uint16_t frames = static_cast<uint16_t>(gpr(ctx, reg::a3));
    // The fade is dropped when the channel does not exist, and its record is left as it was.
    const uint32_t ch = lw(rdram, seq_player::channel(player, c));
    if (ch == global::seq_channel_none) {
        return;
    }
    const uint32_t record = channel_fade::at(player, c);
    // Starting from the channel's present volume lets a new fade replace a running one without a
    // jump. From 1.0 to target 0 over 50 frames, the step is -0.02.
    const float now = seq_channel::fade_volume::load(rdram, ch);
    channel_fade::frames::store(rdram, record, frames);
    channel_fade::target::store(rdram, record, target);
    channel_fade::step::store(rdram, record, (static_cast<float>(target) / 127.0f - now) / static_cast<float>(frames));
    channel_fade::current::store(rdram, record, now);
}

// One frame of player a0's channel fades.
GVDA_FUNC(func_8032080C) {
    const uint32_t player = gpr(ctx, reg::a0) & 0xFF;
    for (uint32_t c = 0; c < channel_count; ++c) {
        const uint32_t ch = lw(rdram, seq_player::channel(player, c));
        const uint32_t record = channel_fade::at(player, c);
        // The frame count is not lowered while the channel is missing, so the fade waits rather
        // than running out.
        if (ch == global::seq_channel_none) {
            continue;
        }
        const uint16_t frames = channel_fade::frames::load(rdram, record);
        if (frames == 0) {
            continue;
        }
        const float current = channel_fade::current::load(rdram, record) + channel_fade::step::load(rdram, record);
        channel_fade::current::store(rdram, record, current);
        seq_channel::fade_volume::store(rdram, ch, current);
        if (frames == 1) {
            channel_fade::frames::store(rdram, record, 0);
            // The last frame writes the exact target over the running sum, so rounding errors from
            // the repeated steps do not stay in the volume.
            seq_channel::fade_volume::store(rdram, ch, static_cast<float>(channel_fade::target::load(rdram, record)) / 127.0f);
        } else {
            channel_fade::frames::store(rdram, record, static_cast<uint16_t>(frames - 1));
        }
    }
}

// Resets the sound-effect state: empty bank lists, cleared fades, requests and flags.
GVDA_FUNC(func_8032112C) {
    for (uint32_t b = 0; b < banks; ++b) {
        for (uint32_t s = 0; s < sound_slot::count; ++s) {
            sound_slot::state::store(rdram, sound_slot::at(b, s), 0);
        }
        // An empty list: no first slot, and the free chain begins at slot 1. With this index
        // handle_bank leaves the bank alone.
        sb(rdram, global::first_index_byte_each + b, sound_slot::none);
        sb(rdram, global::bank_list_tail + b, 0);
        sb(rdram, global::bank_free_head + b, 1);
        sb(rdram, global::walk_count + b, 0);
    }
    for (uint32_t b = 0; b < banks; ++b) {
        // Slot 0 is linked to nothing, since the free chain starts after it.
        sound_slot::previous::store(rdram, sound_slot::at(b, 0), sound_slot::none);
        sound_slot::next::store(rdram, sound_slot::at(b, 0), sound_slot::none);
        for (uint32_t s = 1; s < sound_slot::count; ++s) {
            const uint32_t a = sound_slot::at(b, s);
            sound_slot::previous::store(rdram, a, static_cast<uint8_t>(s - 1));
            // Chains slots 1 to 39 in order; slot 39 ends the chain with 0xFF. Slot 1 still names
            // slot 0 as its previous one.
            sound_slot::next::store(rdram, a, s + 1 < sound_slot::count ? static_cast<uint8_t>(s + 1) : sound_slot::none);
        }
    }
    for (uint32_t player = 0; player < 3; ++player) {
        for (uint32_t c = 0; c < channel_count; ++c) {
            channel_fade::frames::store(rdram, channel_fade::at(player, c), 0);
        }
    }
    for (uint32_t a : {global::data_80364b89, global::second_byte_stack_s, global::music_request_bytes_8d,
                       global::music_request_bytes_8f, global::music_request_bytes_91, global::music_request_bytes_93}) {
        sb(rdram, a, 0);
    }
    set_gpr(ctx, reg::a0, 2);
    set_gpr(ctx, reg::a1, 0xFFFF);
    GVDA_CALL(func_8032180C);
    sh(rdram, global::data_80333228, 0);
    sh(rdram, global::volume_limit_request_1, 0);
    // Clears the per-bank bits that handle_bank sets when it starts a sound whose word has bit
    // 0x10.
    sh(rdram, global::bank, 0);
    for (uint32_t a : {global::ducking_pending, global::data_80226b7f, global::number_queued_requests,
                       global::volume_limit_request_2, global::sequence_number, global::target_volume,
                       global::sound_request_read, global::sound_request_count}) {
        sb(rdram, a, 0);
    }
    // Sequence starts store at most 0x7F here, so 0xFF cannot be mistaken for a started sequence.
    sb(rdram, global::player_0_sequence, 0xFF);
}
