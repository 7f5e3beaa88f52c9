// Sound voice processing and voice lists.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t voice_size = 192;
constexpr uint32_t release_requested = 0x10000000;
constexpr uint32_t unowned = 0xFFFFFFFF;
constexpr int32_t unscaled_rate = 32006;
constexpr uint32_t pitch_limit = 0x80338E10;  // f32 of the game image
constexpr uint32_t level_scale = 0x80338E14;  // f32 of the game image

// Voice fields.
constexpr uint32_t flags = 0x00;        // u32
constexpr uint32_t kind = 0x04;         // u8: 0 free, 1 own parameters, else layer-driven
constexpr uint32_t level = 0x08;        // s16
constexpr uint32_t pitch_a = 0x18;      // f32
constexpr uint32_t pitch_b = 0x1C;      // f32
constexpr uint32_t layer = 0x2C;        // u32
constexpr uint32_t owner = 0x30;        // u32, -1 = none
constexpr uint32_t own_byte = 0x44;     // u8
constexpr uint32_t own_pitch = 0x48;    // f32
constexpr uint32_t own_volume = 0x4C;   // f32
constexpr uint32_t own_word = 0x50;     // u32
constexpr uint32_t envelope = 0x54;     // record; u8 +0x55 its state
constexpr uint32_t list_node = 0xA4;    // list node
constexpr uint32_t home = 0xB0;         // u32: block of list heads

// List node and head.
constexpr uint32_t prev = 0x0, next = 0x4, node_owner = 0x8, list_of = 0xC;
constexpr uint32_t first = 0x4, count = 0x8; // of the head, whose +0x0 is the last node

uint32_t voice_count(uint8_t* rdram) { return lw(rdram, global::note_count); }

void unlink(uint8_t* rdram, velkor_context* ctx, uint32_t n) {
    set_gpr(ctx, reg::a0, n);
    GVDA_CALL(func_8031A610);
}

void append(uint8_t* rdram, velkor_context* ctx, uint32_t head, uint32_t n) {
    set_gpr(ctx, reg::a0, head);
    set_gpr(ctx, reg::a1, n);
    GVDA_CALL(func_8031BF14);
}

void release_output(uint8_t* rdram, velkor_context* ctx, uint32_t voice) {
    set_gpr(ctx, reg::a0, voice);
    GVDA_CALL(func_80319998);
}

// Releases the voice and moves its node to the first list of its home block.
void release_home(uint8_t* rdram, velkor_context* ctx, uint32_t voice) {
    release_output(rdram, ctx, voice);
    if (lw(rdram, voice + list_node + prev) != 0) {
        unlink(rdram, ctx, voice + list_node);
    }
    append(rdram, ctx, lw(rdram, voice + home), voice + list_node);
}

// Links the node first in the list.
void insert_front(uint8_t* rdram, uint32_t head, uint32_t n) {
    const uint32_t old_first = lw(rdram, head + first);
    sw(rdram, n + prev, head);
    sw(rdram, n + next, old_first);
    sw(rdram, old_first + prev, n);
    sw(rdram, head + first, n);
    sw(rdram, head + count, lw(rdram, head + count) + 1);
    sw(rdram, n + list_of, lw(rdram, head + list_of));
}

void release_path(uint8_t* rdram, velkor_context* ctx, uint32_t voice) {
    const uint32_t layer_owner = lw(rdram, voice + owner);
    if (layer_owner == unowned) {
        release_home(rdram, ctx, voice);
        return;
    }
    if (lw(rdram, layer_owner + 0x50) == 0) {
        release_home(rdram, ctx, voice);
        sw(rdram, voice + owner, unowned);
        return;
    }
    set_gpr(ctx, reg::a0, voice);
    set_gpr(ctx, reg::a1, layer_owner);
    GVDA_CALL(func_8031A6CC);
    if (gpr(ctx, reg::v0) == 1) {
        release_output(rdram, ctx, voice);
        if (lw(rdram, voice + list_node + prev) != 0) {
            unlink(rdram, ctx, voice + list_node);
        }
        insert_front(rdram, global::global_free_list, voice + list_node);
    } else {
        set_gpr(ctx, reg::a0, voice);
        GVDA_CALL(func_8031B4A0);
        if (lw(rdram, voice + list_node + prev) != 0) {
            unlink(rdram, ctx, voice + list_node);
        }
        append(rdram, ctx, lw(rdram, voice + home) + 0x30, voice + list_node);
        sw(rdram, voice + owner, unowned);
    }
}

void play(uint8_t* rdram, velkor_context* ctx, uint32_t voice) {
    set_gpr(ctx, reg::a0, voice + envelope);
    GVDA_CALL(func_8031B5AC);
    set_gpr(ctx, reg::a0, voice);
    GVDA_CALL(func_8031B440);
    float pitch, volume_factor;
    uint32_t word, byte;
    if (lbu(rdram, voice + kind) == 1) {
        pitch = lwc1(rdram, voice + own_pitch);
        volume_factor = lwc1(rdram, voice + own_volume);
        word = lw(rdram, voice + own_word);
        byte = lbu(rdram, voice + own_byte);
    } else {
        const uint32_t l = lw(rdram, voice + layer);
        pitch = lwc1(rdram, l + 0x34);
        volume_factor = lwc1(rdram, l + 0x2C);
        word = lw(rdram, l + 0x30);
        byte = lbu(rdram, lw(rdram, l + 0x50) + 3);
    }
    float rate = lwc1(rdram, voice + pitch_a) * lwc1(rdram, voice + pitch_b) * pitch;
    const int32_t output_rate = lw_s(rdram, global::output_rate);
    if (output_rate != unscaled_rate) {
        rate *= 32000.0f / static_cast<float>(output_rate);
    }
    const float limit = lwc1(rdram, pitch_limit);
    if (rate > limit) {
        rate = limit;
    }
    const float g = static_cast<float>(lh(rdram, voice + level)) * lwc1(rdram, level_scale);
    const float volume = volume_factor * g * g;
    set_gpr(ctx, reg::a0, voice);
    set_gpr(ctx, reg::a1, f32_to_bits(rate));
    GVDA_CALL(func_80316DA8);
    set_gpr(ctx, reg::a0, voice);
    set_gpr(ctx, reg::a1, f32_to_bits(volume));
    set_gpr(ctx, reg::a2, word);
    set_gpr(ctx, reg::a3, byte);
    GVDA_CALL(func_80316AF4);
}

} // namespace

// a0 = voice: starts its envelope from the layer's own points or its channel's.
GVDA_FUNC(func_80319920) {
    const uint32_t voice = gpr(ctx, reg::a0);
    const uint32_t l = lw(rdram, voice + layer);
    const uint32_t points = lbu(rdram, l + 0x14) != 0 ? lw(rdram, l + 0x18) : lw(rdram, lw(rdram, l + 0x50) + 0x7C);
    set_gpr(ctx, reg::a0, voice + envelope);
    set_gpr(ctx, reg::a1, points);
    set_gpr(ctx, reg::a2, voice + level);
    GVDA_CALL(func_8031B58C);
    sb(rdram, voice + envelope + 1, 1);
    set_gpr(ctx, reg::a0, voice);
    GVDA_CALL(func_80316AC8);
    set_gpr(ctx, reg::a0, voice);
    GVDA_CALL(func_80316DB4);
}

// a0 = voice: releases its output state.
GVDA_FUNC(func_80319998) { GVDA_CALL(func_80316E00); }

// Once a piece: the envelope, pitch and volume of every playing voice, and the release of
// finished ones into their lists.
GVDA_FUNC(func_803199B8) {
    for (uint32_t offset = 0; offset < voice_size * voice_count(rdram); offset += voice_size) {
        const uint32_t voice = lw(rdram, global::note_array) + offset;
        const uint8_t k = lbu(rdram, voice + kind);
        if (k == 0) {
            continue;
        }
        const bool released = (lw(rdram, voice + flags) & release_requested) != 0;
        if ((k == 1 || released) && (lh(rdram, voice + level) == 0 || released)) {
            release_path(rdram, ctx, voice);
        } else if (k != 1 && !released && lbu(rdram, voice + envelope + 1) == 0) {
            release_home(rdram, ctx, voice);
        } else {
            play(rdram, ctx, voice);
        }
    }
}

// a0 = layer record: releases its voice.
GVDA_FUNC(func_80319F64) {
    set_gpr(ctx, reg::a1, 6);
    GVDA_CALL(func_80319DB8);
}

// Sets up the four free lists and puts every voice into the first.
GVDA_FUNC(func_8031A2B4) {
    set_gpr(ctx, reg::a0, global::global_free_list);
    GVDA_CALL(func_8031A264);
    for (uint32_t i = 0; i < voice_count(rdram); ++i) {
        const uint32_t voice = lw(rdram, global::note_array) + voice_size * i;
        sw(rdram, voice + list_node + node_owner, voice);
        sw(rdram, voice + list_node + prev, 0);
        append(rdram, ctx, global::global_free_list, voice + list_node);
    }
}

// a0 = block of four list heads: moves their nodes to the matching free lists, at most one more
// than there are voices from each.
GVDA_FUNC(func_8031A368) {
    const uint32_t block = gpr(ctx, reg::a0);
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t list = block + 16 * k;
        const uint32_t free_list = global::global_free_list + 16 * k;
        uint32_t moved = 0;
        while (lw(rdram, list + first) != list) {
            const uint32_t n = lw(rdram, list + first);
            unlink(rdram, ctx, n);
            append(rdram, ctx, free_list, n);
            ++moved;
            if (moved > voice_count(rdram)) {
                break;
            }
        }
    }
}

// a0 = node: unlinks it from its list when linked; the count stays.
GVDA_FUNC(func_8031A610) {
    const uint32_t n = gpr(ctx, reg::a0);
    const uint32_t p = lw(rdram, n + prev);
    if (p != 0) {
        sw(rdram, p + next, lw(rdram, n + next));
        sw(rdram, lw(rdram, n + next) + prev, p);
        sw(rdram, n + prev, 0);
    }
}
