// Audio voices, voice lists and modulation.
#include "16_185.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::audio;

namespace {

// Values of a1 for func_80319DB8. Any value other than 7 gives the ordinary release, and only 6
// asks for the list move by itself.
constexpr uint32_t mode_unlink = 6;
constexpr uint32_t mode_fast = 7;
// Only the first 16 signed bytes are read; the other three quarters of the wave are mirrored from
// them.
constexpr uint32_t oscillator_table = 0x80333BB4;

// Vibrato state, from voice +0x84.
namespace vibrato {
using channel = Field<uint32_t, 0x00>;
using phase = Field<uint32_t, 0x04>;
using table = Field<uint32_t, 0x08>;
using active = Field<uint8_t, 0x0C>;
using step = Field<uint16_t, 0x0E>;
using depth = Field<uint16_t, 0x10>;
using step_time = Field<uint16_t, 0x12>;
using depth_time = Field<uint16_t, 0x14>;
using delay = Field<uint16_t, 0x16>;
} // namespace vibrato

// Channel vibrato halfwords.
using start_step = Field<uint16_t, 0x08>;
using start_depth = Field<uint16_t, 0x0A>;
using target_step = Field<uint16_t, 0x0C>;
using target_depth = Field<uint16_t, 0x0E>;
using step_change = Field<uint16_t, 0x10>;
using depth_change = Field<uint16_t, 0x12>;
using vibrato_delay = Field<uint16_t, 0x14>;

// Overwrites a0 and a1, so callers keep their own arguments in locals before using it.
void append(uint8_t* rdram, velkor_context* ctx, uint32_t head, uint32_t node) {
    set_gpr(ctx, reg::a0, head);
    set_gpr(ctx, reg::a1, node);
    GVDA_CALL(func_8031A5D0);
}

} // namespace

// Per-note state of a voice back to its start values.
GVDA_FUNC(func_80316AC8) {
    const uint32_t v = gpr(ctx, reg::a0);
    sh(rdram, v + 0x3C, 0);
    sh(rdram, v + 0x3E, 0);
    sh(rdram, v + 0xA0, 0);
    sh(rdram, v + 0xA2, 0);
    sb(rdram, v + 0x40, 0);
    sh(rdram, v + 0x9C, 1);
    sh(rdram, v + 0x9E, 1);
    swc1(rdram, v + 0x38, 0.0f);
}

// Stops a voice: its output parameters go quiet unless it only keeps them this once.
GVDA_FUNC(func_80316E00) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint8_t flags = voice::flags::load(rdram, v);
    // The bit works once. The first stop clears it and leaves the output alone; a second stop
    // finds it clear and takes the other branch.
    if ((flags & voice_keep_output) != 0) {
        voice::flags::store(rdram, v, flags & ~voice_keep_output);
    } else {
        // Floats travel as raw bits in integer registers here, and a0 still holds the voice from
        // entry.
        set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(0.5f));
        set_gpr(ctx, reg::a3, 0);
        GVDA_CALL(func_80316AF4);
    }
    voice::priority::store(rdram, v, 0);
    // Loaded again because the local copy may still contain the keep-output bit cleared above, and
    // storing it would bring that bit back. The mask drops the in-use bit 0x80 and bit 0x10.
    voice::flags::store(rdram, v, voice::flags::load(rdram, v) & ~0x90);
    voice::layer::store(rdram, v, no_layer);
    voice::previous_layer::store(rdram, v, no_layer);
}

// Releases the voice of layer a0 in mode a1 (6: also moved to its pool's releasing
// list; 7: released within one frame).
GVDA_FUNC(func_80319DB8) {
    const uint32_t l = gpr(ctx, reg::a0);
    const uint32_t mode = gpr(ctx, reg::a1);
    // The two empty values differ: a missing layer is 0xFFFFFFFF, while a layer without a voice
    // holds 0.
    if (l == no_layer) {
        return;
    }
    const uint32_t v = layer::voice::load(rdram, l);
    if (v == 0) {
        return;
    }
    const uint32_t h = layer::channel::load(rdram, l);
    // The layer forgets its voice only if it has a channel whose byte at 0x01 is 0. Otherwise the
    // address stays in the layer after the release.
    if (h != 0 && channel::field_01::load(rdram, h) == 0) {
        layer::voice::store(rdram, l, 0);
    }
    if (voice::second_layer::load(rdram, v) == l) {
        voice::second_layer::store(rdram, v, no_layer);
    }
    // The voice may have passed to another layer by now. In that case its envelope and list must
    // stay untouched, or the other layer's note would be released.
    if (voice::layer::load(rdram, v) != l) {
        return;
    }
    layer::field_01::store(rdram, l, 0);
    const uint32_t env = v + voice::envelope;
    // Sampled once and used again at the end, so a voice in the final stage moves to the releasing
    // list in every mode.
    const bool final_stage = envelope::stage::load(rdram, env) == envelope_stage_final;
    if (!final_stage) {
        // The voice loses its layer link just below, so it takes its own copies of these values
        // first. Source and target order differ: 0x34, 0x2C, 0x30 go to 0x48, 0x4C, 0x50.
        sw(rdram, v + 0x48, lw(rdram, l + 0x34));
        sw(rdram, v + 0x4C, lw(rdram, l + 0x2C));
        sw(rdram, v + 0x50, lw(rdram, l + 0x30));
        if (h != 0) {
            sb(rdram, v + 0x44, channel::field_03::load(rdram, h));
        }
        voice::priority::store(rdram, v, 1);
        // Must come before the next store, which overwrites the layer read here.
        voice::previous_layer::store(rdram, v, voice::layer::load(rdram, v));
        voice::layer::store(rdram, v, no_layer);
        if (mode == mode_fast) {
            const int32_t updates = lb(rdram, global::updates_per_frame);
            // Spreads a fall of 0x8000 over the updates of one frame: with 4 updates the rate is
            // 32768 / 4 = 8192.
            envelope::release_rate::store(rdram, env, static_cast<int16_t>(div32(0x8000, updates).lo));
            envelope::flags::store(rdram, env, envelope::flags::load(rdram, env) | envelope_fast_release);
        } else {
            envelope::flags::store(rdram, env, envelope::flags::load(rdram, env) | envelope_release);
            // A layer without a channel reads the channel's values as 0.
            uint32_t release = layer::release::load(rdram, l);
            // A release of 0 in the layer means that the channel's value applies.
            if (release == 0 && h != 0) {
                release = channel::release::load(rdram, h);
            }
            // A release of 10 gives 240. The largest byte gives 24 * 255 = 6120, which fits the
            // signed halfword.
            envelope::release_rate::store(rdram, env, static_cast<int16_t>(24 * release));
            const int32_t scale = h != 0 ? channel::sustain_scale::load(rdram, h) : 0;
            // The scale is a fraction of 65536: level 20000 with scale 32768 gives sustain 10000.
            // The product of a signed and an unsigned halfword fits in 32 bits.
            const int32_t product = envelope::level::load(rdram, env) * scale;
            envelope::sustain::store(rdram, env, static_cast<int16_t>(div32(product, 65536).lo));
        }
    }
    if (mode == mode_unlink || final_stage) {
        // A node has one pair of links, so it has to leave its current list before it joins
        // another.
        set_gpr(ctx, reg::a0, v + voice::node);
        GVDA_CALL(func_8031A610);
        append(rdram, ctx, voice::pool::load(rdram, v) + pool_releasing, v + voice::node);
    }
}

// Empties the four lists of the voice pool a0.
GVDA_FUNC(func_8031A264) {
    const uint32_t pool = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t head = pool + list_size * i;
        // An empty list is a ring of one: the head points to itself in both directions, never to
        // 0.
        list::older::store(rdram, head, head);
        list::newer::store(rdram, head, head);
        list::count_or_item::store(rdram, head, 0);
        list::pool::store(rdram, head, pool);
    }
}

// Gives the oldest free voice of pool a0 to layer a1; v0 = the voice or 0.
GVDA_FUNC(func_8031A820) {
    const uint32_t pool = gpr(ctx, reg::a0);
    const uint32_t l = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::a0, pool + pool_free);
    GVDA_CALL(func_8031BF54);
    const uint32_t v = gpr(ctx, reg::v0);
    if (v == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, v);
    set_gpr(ctx, reg::a1, l);
    GVDA_CALL(func_8031A6CC);
    // On a result of 1 the voice goes to the global free list, not back to this pool, and the
    // caller gets 0 just as for an empty free list.
    if (gpr(ctx, reg::v0) == 1) {
        append(rdram, ctx, global_voice_pool + pool_free, v + voice::node);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    append(rdram, ctx, pool + pool_in_use, v + voice::node);
    // Set last, because the calls above use v0 for their own results.
    set_gpr(ctx, reg::v0, v);
}

// Advances the vibrato oscillator a0 and reads its quarter-period table.
GVDA_FUNC(func_8031B1C0) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t phase = vibrato::phase::load(rdram, state) + vibrato::step::load(rdram, state);
    vibrato::phase::store(rdram, state, phase);
    // Bits 10 to 15 of the phase choose one of 64 positions, so a cycle is 65536 phase units and
    // higher bits are ignored. A step of 1024 moves one position per call.
    const uint32_t i = (phase >> 10) & 0x3F;
    const uint32_t table = vibrato::table::load(rdram, state);
    int8_t value;
    // The top two index bits pick the quarter: forward, backward, then both negated. Index 5 reads
    // entry 5, 20 reads entry 11, 37 gives minus entry 5 and 60 gives minus entry 3.
    switch (i & 0x30) {
    case 0x00: value = lb(rdram, table + i); break;
    case 0x10: value = lb(rdram, table + 31 - i); break;
    case 0x20: value = static_cast<int8_t>(-lb(rdram, table + i - 32)); break;
    default: value = static_cast<int8_t>(-lb(rdram, table + 63 - i)); break;
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(value)));
}

// Frequency factors and vibrato of voice a0 for a new note of its layer's channel.
GVDA_FUNC(func_8031B4A0) {
    const uint32_t v = gpr(ctx, reg::a0);
    // The voice must already be linked to a real layer, and that layer to a real channel, since
    // both addresses are followed directly.
    const uint32_t l = voice::layer::load(rdram, v);
    const uint32_t h = layer::channel::load(rdram, l);
    swc1(rdram, v + 0x1C, 1.0f);
    swc1(rdram, v + 0x18, 1.0f);
    const uint32_t vib = v + voice::vibrato;
    if (start_depth::load(rdram, h) == 0 && target_depth::load(rdram, h) == 0 &&
        layer::vibrato_flag::load(rdram, l) == 0) {
        // The rest of the vibrato state keeps its old contents on this path, so it means something
        // only while active is 1.
        vibrato::active::store(rdram, vib, 0);
        return;
    }
    vibrato::active::store(rdram, vib, 1);
    vibrato::phase::store(rdram, vib, 0);
    vibrato::table::store(rdram, vib, oscillator_table);
    vibrato::channel::store(rdram, vib, h);
    const uint16_t depth_time = depth_change::load(rdram, h);
    vibrato::depth_time::store(rdram, vib, depth_time);
    // A time of 0 means no ramp, so the depth begins at its target. With start 10 and target 50,
    // time 0 gives 50 and time 8 gives 10. The step below follows the same rule.
    vibrato::depth::store(rdram, vib, depth_time != 0 ? start_depth::load(rdram, h) : target_depth::load(rdram, h));
    const uint16_t step_time = step_change::load(rdram, h);
    vibrato::step_time::store(rdram, vib, step_time);
    vibrato::step::store(rdram, vib, step_time != 0 ? start_step::load(rdram, h) : target_step::load(rdram, h));
    vibrato::delay::store(rdram, vib, vibrato_delay::load(rdram, h));
    for (uint32_t i = 0; i < 4; ++i) {
        sw(rdram, v + 0x74 + 4 * i, lw(rdram, l + 0x04 + 4 * i));
    }
}

// Envelope a0 starts again over the points a1, driving the parameters at a2.
GVDA_FUNC(func_8031B58C) {
    const uint32_t env = gpr(ctx, reg::a0);
    // Clearing the flags also drops a pending release. The level, sustain and release rate are not
    // reset here.
    envelope::flags::store(rdram, env, 0);
    envelope::stage::store(rdram, env, 0);
    envelope::field_02::store(rdram, env, 0);
    envelope::field_0a::store(rdram, env, 0);
    envelope::field_10::store(rdram, env, 0);
    envelope::points::store(rdram, env, gpr(ctx, reg::a1));
    envelope::parameters::store(rdram, env, gpr(ctx, reg::a2));
}

// Stops layer a0 (may be 0): its voice is released and moved, the layer marked stopped.
GVDA_FUNC(func_8031BA30) {
    const uint32_t l = gpr(ctx, reg::a0);
    if (l == 0) {
        return;
    }
    GVDA_CALL(func_80319F64);
    // Runs even when the layer had no voice. Flags of 0x80 become 0x40, and the other six bits are
    // kept.
    layer::flags::store(rdram, l, static_cast<uint8_t>((layer::flags::load(rdram, l) & ~0x80) | 0x40));
}
