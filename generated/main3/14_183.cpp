// Music requests and the game-facing sound helpers.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t request_stack = global::music_request_stack; // 2-byte entries, top first
constexpr uint32_t request_count = 0x8033323B;                  // u8
constexpr uint32_t current_music = 0x803331AF;                  // u8, 255 = none
constexpr uint32_t jingle_level = global::volume_limit_request_2; // u8: the cap func_80320F68 reads
constexpr uint32_t last_music = 0x80333233;                     // u8
constexpr uint32_t last_level = 0x80333237;                     // u8
constexpr uint32_t second_piece_level = 0x80364B81;             // u8, 0 = no second piece
constexpr uint8_t no_music = 255;
constexpr uint32_t channel_slots = 0x80222644; // 0x140 bytes a player, 4 a channel
constexpr uint8_t channel_mute_bit = 0x10;     // bit 4 of the channel's flags byte +0x00

uint32_t entry(uint32_t i) { return request_stack + 2 * i; }

void start_music(uint8_t* rdram, velkor_context* ctx, uint32_t player, uint32_t number, uint32_t fade) {
    set_gpr(ctx, reg::a0, player);
    set_gpr(ctx, reg::a1, number);
    set_gpr(ctx, reg::a2, fade);
    GVDA_CALL(func_80320544);
}

void stop_music(uint8_t* rdram, velkor_context* ctx, uint32_t fade) {
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, fade);
    GVDA_CALL(func_80320678);
}

void fade_volume(uint8_t* rdram, velkor_context* ctx, uint32_t fade) {
    set_gpr(ctx, reg::a0, fade);
    GVDA_CALL(func_80320F68);
}

void set_second_volume(uint8_t* rdram, velkor_context* ctx, uint32_t fade, uint32_t level) {
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, fade);
    set_gpr(ctx, reg::a2, level);
    GVDA_CALL(func_8031E710);
}

void jingle(uint8_t* rdram, velkor_context* ctx, uint32_t number, uint8_t level) {
    start_music(rdram, ctx, 1, number, 0);
    sb(rdram, jingle_level, level);
    fade_volume(rdram, ctx, 50);
}

} // namespace

// Starts music number a0 with fade a1; number 0 marks the music as none.
GVDA_FUNC(func_80320678) {
    const uint32_t number = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t fade = gpr(ctx, reg::a1) & 0xFFFF;
    if (number == 0) {
        sb(rdram, current_music, no_music);
    }
    set_gpr(ctx, reg::a0, number);
    set_gpr(ctx, reg::a1, fade);
    GVDA_CALL(func_8031E578);
}

// Removes a music number from the request stack; the next one plays when the top is removed.
GVDA_FUNC(func_80321BAC) {
    const uint32_t number = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t n = lbu(rdram, request_count);
    for (uint32_t i = 0; i < n; ++i) {
        if (lbu(rdram, entry(i)) != number) {
            continue;
        }
        const uint32_t left = n - 1;
        sb(rdram, request_count, static_cast<uint8_t>(left));
        if (i == 0) {
            if (left == 0) {
                stop_music(rdram, ctx, 20);
            } else {
                start_music(rdram, ctx, 0, lbu(rdram, entry(1)), 0);
            }
        }
        for (uint32_t j = i; j < left; ++j) {
            sb(rdram, entry(j), lbu(rdram, entry(j + 1)));
            sb(rdram, entry(j) + 1, lbu(rdram, entry(j + 1) + 1));
        }
        sb(rdram, entry(left) + 1, 0);
        return;
    }
}

// Stops the music when the second stack entry's byte matches a0.
GVDA_FUNC(func_80321CE4) {
    const uint32_t key = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t fade = gpr(ctx, reg::a1) & 0xFFFF;
    if (lbu(rdram, request_count) != 0 && lbu(rdram, global::second_byte_stack_s) == key) {
        stop_music(rdram, ctx, fade);
    }
}

// Keeps only the top request.
GVDA_FUNC(func_80321D38) {
    if (lbu(rdram, request_count) != 0) {
        sb(rdram, request_count, 1);
    }
}

// Starts or re-levels the second piece of music.
GVDA_FUNC(func_80321E48) {
    const uint32_t number = gpr(ctx, reg::a0) & 0xFF;
    const uint8_t level = static_cast<uint8_t>(gpr(ctx, reg::a1));
    const uint32_t second_level = gpr(ctx, reg::a2) & 0xFF;
    const uint32_t fade = gpr(ctx, reg::a3) & 0xFFFF;
    sh(rdram, global::data_80333228, 0);
    const uint8_t current = lbu(rdram, current_music);
    if (current == no_music || current == 2) {
        return;
    }
    if (lbu(rdram, second_piece_level) == 0) {
        sb(rdram, second_piece_level, static_cast<uint8_t>(level + 128));
        fade_volume(rdram, ctx, fade);
        start_music(rdram, ctx, 1, number, fade >> 1);
        if (second_level < 128) {
            set_second_volume(rdram, ctx, fade, second_level);
        }
        sb(rdram, last_level, static_cast<uint8_t>(second_level));
        sb(rdram, last_music, static_cast<uint8_t>(number));
    } else if (second_level != 255) {
        sb(rdram, second_piece_level, static_cast<uint8_t>(level + 128));
        fade_volume(rdram, ctx, fade);
        set_second_volume(rdram, ctx, fade, second_level);
        sb(rdram, last_level, static_cast<uint8_t>(second_level));
    }
}

// Bit 4 of a channel's flags byte = bit 0 of a2, unless the slot holds the placeholder.
GVDA_FUNC(func_80321864) {
    const uint32_t player = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t channel = gpr(ctx, reg::a1) & 0xFF;
    const uint32_t on = gpr(ctx, reg::a2) & 0x1;
    const uint32_t ch = lw(rdram, channel_slots + 0x140 * player + 4 * channel);
    if (ch == global::seq_channel_none) {
        return;
    }
    const uint8_t flags = lbu(rdram, ch);
    sb(rdram, ch, static_cast<uint8_t>((flags & ~channel_mute_bit) | (on != 0 ? channel_mute_bit : 0)));
}

GVDA_FUNC(func_80322078) { jingle(rdram, ctx, 1, 128); }

GVDA_FUNC(func_803220B4) { jingle(rdram, ctx, 29, 128); }

GVDA_FUNC(func_803220F0) { jingle(rdram, ctx, 27, 148); }

GVDA_FUNC(func_8032212C) { jingle(rdram, ctx, 18, 148); }

GVDA_FUNC(func_803221B8) { jingle(rdram, ctx, 20, 148); }

// The sound frame's update: the channel fades of players 0 and 2, then the volume ceiling of
// player 0.
GVDA_FUNC(func_803208EC) {
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_8032080C);
    set_gpr(ctx, reg::a0, 2);
    GVDA_CALL(func_8032080C);
    GVDA_CALL(func_80321D9C);
}
