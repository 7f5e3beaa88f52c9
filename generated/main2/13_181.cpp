// Sequence player support routines.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

// Works a sequence player entirely inside the emulated memory behind `rdram`: a player points at
// 16 channels, a channel at up to four layers, and a layer and its sounding note point at each
// other. Arguments arrive in registers, results leave in v0 or f0, and helper routines are reached
// through slots. One group of routines binds notes to layers and takes them back, another
// recomputes each running layer's volume, pan and pitch from player and channel values, and the
// rest start channels, choose instruments and unlink list items. Links and flags in those records
// are the only state shared between calls.
constexpr uint32_t no_channel = g::seq_channel_none;
constexpr uint32_t layer_list = g::free_layer_list;
constexpr uint32_t note_size = 192;
constexpr uint32_t modulation_table = g::data_80333794;

// Sequence player.
using player_flags = Field<uint32_t, 0x00>;
using fade_state = Field<uint8_t, 0x02>;
using fade_frames = Field<uint16_t, 0x0E>;
using volume = Field<float, 0x18>;
using volume_step = Field<float, 0x1C>;
using extra_factor = Field<float, 0x24>;
// Start of 16 consecutive channel pointers. An unused entry holds `no_channel`, not zero.
constexpr uint32_t player_channels = 0x2C;

// Channel.
using channel_flags = Field<uint32_t, 0x00>;
using channel_flag_byte = Field<uint8_t, 0x00>;
using channel_bits = Field<uint8_t, 0x02>;
using channel_priority_bank = Field<uint8_t, 0x04>;
using channel_priority = Field<uint8_t, 0x05>;
using channel_16 = Field<int16_t, 0x16>;
using selector = Field<int16_t, 0x18>;
using volume_a = Field<float, 0x1C>;
using volume_b = Field<float, 0x20>;
using pan_a = Field<float, 0x24>;
using pan_weight = Field<float, 0x28>;
using pitch_factor = Field<float, 0x2C>;
using last_note = Field<uint32_t, 0x34>;
using last_layer = Field<uint32_t, 0x38>;
using instrument = Field<uint32_t, 0x3C>;
using owner = Field<uint32_t, 0x40>;
// Start of four consecutive layer pointers. Here zero marks an unused entry, unlike the player's
// channel array.
constexpr uint32_t channel_layers = 0x44;
using channel_script = Field<uint32_t, 0x5C>;
using channel_74 = Field<uint8_t, 0x74>;

// Layer.
using layer_flags = Field<uint32_t, 0x00>;
using layer_state = Field<uint8_t, 0x01>;
using layer_pitch = Field<float, 0x20>;
using layer_velocity = Field<float, 0x24>;
using layer_pan = Field<float, 0x28>;
using final_volume = Field<float, 0x2C>;
using final_pan = Field<float, 0x30>;
using final_pitch = Field<float, 0x34>;
using layer_note = Field<uint32_t, 0x44>;
using layer_sound = Field<uint32_t, 0x4C>;
using layer_channel = Field<uint32_t, 0x50>;
// List link embedded in the layer. Lists are handed the address of this link, not of the layer
// itself.
constexpr uint32_t layer_item = 0x70;

// Note.
using note_flag_byte = Field<uint8_t, 0x00>;
using note_state = Field<uint8_t, 0x04>;
using note_priority = Field<uint8_t, 0x07>;
using note_sound = Field<uint32_t, 0x24>;
using note_wait = Field<uint32_t, 0x28>;
using note_layer = Field<uint32_t, 0x2C>;
constexpr uint32_t note_item = 0xA4;
using note_list = Field<uint32_t, 0xB0>;

// Bit 31 is the top bit of the record's first byte, so this tests the same bit that is set through
// a byte store of 0x80 when a channel starts.
bool negative(uint32_t word) { return (word & 0x80000000u) != 0; }

// One ramp of a modulation record: value at `value_at`, frames left at `frames_at`, the
// target and ramp length in the parameters. The division breaks of the game code guard
// the step.
void ramp(uint8_t* rdram, uint32_t record, uint32_t value_at, uint32_t frames_at, uint32_t target, uint32_t length,
          uint32_t zero_break, uint32_t overflow_break) {
    // The count is read once and steers both halves, so a ramp loaded below first moves the value
    // on the next call. From 0 to 100 with length 3, successive calls leave 0 (count loaded), 33,
    // 66 and 100.
    const uint16_t c = lhu(rdram, record + frames_at);
    const int32_t goal = lhu(rdram, target);
    // The last step stores the target itself, which absorbs what the truncating divisions left
    // over.
    if (c == 1) {
        sh(rdram, record + value_at, static_cast<uint16_t>(goal));
    } else if (c > 1) {
        const int32_t a = lh(rdram, record + value_at);
        // Dividing the remaining distance by the remaining frames corrects rounding as the ramp
        // goes: after 33, the next step is (100 - 33) / 2 = 33.
        division_guard(goal - a, c, zero_break, overflow_break);
        sh(rdram, record + value_at, static_cast<uint16_t>(a + static_cast<int32_t>(div32(goal - a, c).lo)));
    }
    if (c != 0) {
        sh(rdram, record + frames_at, static_cast<uint16_t>(c - 1));
    } else if (lh(rdram, record + value_at) != goal) { // the s16 value against the u16 target
        // The ramp is idle but the target has moved: a nonzero length starts a new ramp, while a
        // zero length jumps to the target in this call.
        if (lhu(rdram, length) != 0) {
            sh(rdram, record + frames_at, lhu(rdram, length));
        } else {
            sh(rdram, record + frames_at, 0);
            sh(rdram, record + value_at, static_cast<uint16_t>(goal));
        }
    }
}

} // namespace

// Releases the layer a0's note in mode 7.
GVDA_FUNC(func_80319F84) { call(rdram, ctx, GVDA_SLOT(func_80319DB8), {gpr(ctx, reg::a0), 7}); }

// Sets the note a0 up for the layer a1; v0 1 when the channel's bank is not loaded.
GVDA_FUNC(func_8031A6CC) {
    const uint32_t note = gpr(ctx, reg::a0), layer = gpr(ctx, reg::a1);
    // These three stores happen before the bank test, so a return of 1 still leaves the note
    // pointing at the layer and holding the channel's byte 0x04 as its state. The layer and
    // channel are untouched in that case.
    note_wait::store(rdram, note, 0xFFFFFFFF);
    note_layer::store(rdram, note, layer);
    note_state::store(rdram, note, channel_priority_bank::load(rdram, layer_channel::load(rdram, layer)));
    const uint32_t channel = layer_channel::load(rdram, layer);
    // The same channel byte indexes the bank status table and is later stored as the note's
    // priority.
    const uint8_t bank = channel_priority::load(rdram, channel);
    if (lbu(rdram, g::bank_load_status + bank) < 2) {
        result(ctx, 1);
        return;
    }
    note_priority::store(rdram, note, bank);
    // Copies bit 26 of the channel's flag word into bit 0 of the note's first byte and keeps the
    // other seven bits.
    note_flag_byte::store(rdram, note, static_cast<uint8_t>((note_flag_byte::load(rdram, note) & ~1u) |
                                                            ((channel_flags::load(rdram, channel) >> 26) & 1)));
    note_sound::store(rdram, note, layer_sound::load(rdram, layer));
    // From here the links run both ways: the layer names its note, and the channel remembers this
    // note and layer as its latest.
    layer_state::store(rdram, layer, 3);
    layer_note::store(rdram, layer, note);
    last_note::store(rdram, channel, note);
    last_layer::store(rdram, channel, layer);
    // The sound was just copied from the layer, so zero means the layer has none and the helper
    // gets the note and layer instead.
    if (note_sound::load(rdram, note) == 0) {
        call(rdram, ctx, GVDA_SLOT(func_80319FA4), {note, layer});
    }
    call(rdram, ctx, GVDA_SLOT(func_80319920), {note});
    result(ctx, 0);
}

// Takes a note of the pool a0 for the layer a1; v0 the note or 0.
GVDA_FUNC(func_8031A8F0) {
    const uint32_t pool = gpr(ctx, reg::a0), layer = gpr(ctx, reg::a1);
    const uint32_t n = call(rdram, ctx, GVDA_SLOT(func_8031A63C),
                            {pool + 0x30, channel_priority_bank::load(rdram, layer_channel::load(rdram, layer))});
    // Without a note from the list at pool + 0x30, neither the layer nor the list at pool + 0x20
    // is touched.
    if (n == 0) {
        result(ctx, 0);
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_8031A794), {n, layer});
    call(rdram, ctx, GVDA_SLOT(func_8031BF14), {pool + 0x20, n + note_item});
    // v0 is written last because the calls above use the same result register; it carries the note
    // whatever the setup call returned.
    result(ctx, n);
}

// Frees the notes whose layers stopped, and disables layers without a channel.
GVDA_FUNC(func_8031AC34) {
    for (uint32_t i = 0; i < lw(rdram, g::note_count); ++i) {
        const uint32_t note = lw(rdram, g::note_array) + note_size * i;
        const uint32_t layer = note_layer::load(rdram, note);
        // All ones, not zero, marks a note with no layer.
        if (layer == 0xFFFFFFFF) {
            continue;
        }
        bool stopped = false;
        // A layer whose bit 31 is clear while its note state is 2 or more skips these tests and
        // goes straight to the release below. Otherwise the layer's channel and player decide.
        if (negative(layer_flags::load(rdram, layer)) || note_state::load(rdram, note) < 2) {
            const uint32_t channel = layer_channel::load(rdram, layer);
            // A layer with no channel has its link put on the free layer list, and the note drops
            // to state 1 without the mode 7 release.
            if (channel == 0) {
                call(rdram, ctx, GVDA_SLOT(func_8031BF14), {layer_list, layer + layer_item});
                call(rdram, ctx, GVDA_SLOT(func_8031BA30), {note_layer::load(rdram, note)});
                note_state::store(rdram, note, 1);
                continue;
            }
            const uint32_t p = owner::load(rdram, channel);
            if (p == 0) {
                call(rdram, ctx, GVDA_SLOT(func_8031BAF0), {channel, layer + layer_item});
                note_state::store(rdram, note, 1);
                continue;
            }
            // Both conditions are needed: flag 0x20000000 on the player, and at least one of the
            // bits 0xC0 on the channel. A running layer is released here only then.
            stopped = (player_flags::load(rdram, p) & 0x20000000) != 0 && (channel_bits::load(rdram, channel) & 0xC0) != 0;
            if (!stopped) {
                continue;
            }
        }
        // The layer is read from the note again and released first; only then is the note's link
        // passed on, together with the list recorded in the note.
        call(rdram, ctx, GVDA_SLOT(func_80319F84), {note_layer::load(rdram, note)});
        call(rdram, ctx, GVDA_SLOT(func_8031A610), {note + note_item});
        call(rdram, ctx, GVDA_SLOT(func_8031A5D0), {note_list::load(rdram, note), note + note_item});
        // State 1 is below 2, so a later pass goes through the channel and player tests rather
        // than directly into another release.
        note_state::store(rdram, note, 1);
    }
}

// The player a0's fade for this frame, then the volume, pan and pitch of its layers.
GVDA_FUNC(func_8031AEE8) {
    const uint32_t p = gpr(ctx, reg::a0);
    // A zero count means no fade is running and the volume stays put. With volume 1.0, step -0.25
    // and count 4, four calls give 0.75, 0.5, 0.25 and 0.
    if (fade_frames::load(rdram, p) != 0) {
        float v = volume::load(rdram, p) + volume_step::load(rdram, p);
        if (v > 1.0f) {
            v = 1.0f;
        }
        if (v < 0.0f) {
            v = 0.0f;
        }
        volume::store(rdram, p, v);
        if (fade_frames::load(rdram, p) == 1) {
            fade_frames::store(rdram, p, 0);
            const uint8_t state = fade_state::load(rdram, p);
            // `fade_state` is a byte inside the player's flag word, so this store changes bits 8
            // to 15 of that word and nothing else.
            if (state == 2 || state == 3) {
                fade_state::store(rdram, p, 0);
            } else if (state == 1) {
                // A fade ending in state 1 hands the player to this helper and returns, so no
                // layer values are computed for that frame.
                call(rdram, ctx, GVDA_SLOT(func_8031BE44), {p});
                return;
            }
        } else {
            fade_frames::store(rdram, p, static_cast<uint16_t>(fade_frames::load(rdram, p) - 1));
        }
    }
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t ch = lw(rdram, p + player_channels + 4 * k);
        if (ch == no_channel || !negative(channel_flags::load(rdram, ch))) {
            continue;
        }
        // Volume and pan terms common to the channel are worked out once, after the fade step, so
        // the layers use this frame's player volume.
        float v = volume_a::load(rdram, ch) * volume_b::load(rdram, ch) * volume::load(rdram, p);
        if ((player_flags::load(rdram, p) & 0x20000000) != 0 && (channel_bits::load(rdram, ch) & 0x20) != 0) {
            v *= extra_factor::load(rdram, p);
        }
        const float w = pan_weight::load(rdram, ch);
        const float pw = pan_a::load(rdram, ch) * w;
        for (uint32_t j = 0; j < 4; ++j) {
            const uint32_t layer = lw(rdram, ch + channel_layers + 4 * j);
            // Only running layers that hold a note are updated; the others keep their previous
            // final values.
            if (layer == 0 || !negative(layer_flags::load(rdram, layer)) || layer_note::load(rdram, layer) == 0) {
                continue;
            }
            final_pitch::store(rdram, layer, layer_pitch::load(rdram, layer) * pitch_factor::load(rdram, ch));
            final_volume::store(rdram, layer, layer_velocity::load(rdram, layer) * v);
            // Weighted blend of layer and channel pan. With layer pan 0.2, channel pan 0.8 and
            // weight 0.25 the result is 0.2 * 0.75 + 0.8 * 0.25 = 0.35.
            final_pan::store(rdram, layer, layer_pan::load(rdram, layer) * (1.0f - w) + pw);
        }
    }
}

// One frame of the modulation record a0; f0 the pitch multiplier.
GVDA_FUNC(func_8031B248) {
    const uint32_t r = gpr(ctx, reg::a0);
    const int16_t hold = lh(rdram, r + 0x16);
    // While the hold count runs, the multiplier is a neutral 1.0 and neither ramp advances. A hold
    // of 3 gives three such calls.
    if (hold != 0) {
        sh(rdram, r + 0x16, static_cast<uint16_t>(hold - 1));
        set_f32(ctx, 0, 1.0f);
        return;
    }
    const uint32_t params = lw(rdram, r);
    // Both ramps advance before the depth at +0x10 is read, so the multiplier uses this frame's
    // depth, and the ramp at +0x0E moves even when the depth is zero.
    ramp(rdram, r, 0x10, 0x14, params + 0x0E, params + 0x12, 0x8031B2C4, 0x8031B2DC);
    ramp(rdram, r, 0x0E, 0x12, params + 0x0C, params + 0x10, 0x8031B368, 0x8031B380);
    const uint16_t a = lhu(rdram, r + 0x10);
    if (a == 0) {
        set_f32(ctx, 0, 1.0f);
        return;
    }
    const uint32_t k = call(rdram, ctx, GVDA_SLOT(func_8031B1C0), {r});
    // The factor is 1/4096, so a depth of 4096 applies the table entry in full. Depth 2048 with an
    // entry of 1.06 gives 1 + 0.5 * 0.06 = 1.03.
    set_f32(ctx, 0, 1.0f + static_cast<float>(a) * 0.000244140625f * (lwc1(rdram, modulation_table + 4 * k) - 1.0f));
}

// Starts channel a1 of the player a0 at the script a2.
GVDA_FUNC(func_8031BDA0) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t index = gpr(ctx, reg::a1) & 0xFF;
    const uint32_t script = gpr(ctx, reg::a2);
    // The array has 16 entries, so the index must be 0 to 15.
    const uint32_t ch = lw(rdram, p + player_channels + 4 * index);
    if (ch == no_channel) {
        return;
    }
    channel_74::store(rdram, ch, 0);
    channel_script::store(rdram, ch, script);
    // Sets the running bit that the frame update tests, then clears 0x40 in the same byte; the
    // remaining bits survive.
    channel_flag_byte::store(rdram, ch, static_cast<uint8_t>(channel_flag_byte::load(rdram, ch) | 0x80));
    channel_flag_byte::store(rdram, ch, static_cast<uint8_t>(channel_flag_byte::load(rdram, ch) & 0xBF));
    channel_16::store(rdram, ch, 0);
    for (uint32_t j = 0; j < 4; ++j) {
        // Layers left from earlier use are passed to the helper one by one, and empty entries are
        // skipped.
        if (lw(rdram, ch + channel_layers + 4 * j) != 0) {
            call(rdram, ctx, GVDA_SLOT(func_8031BA6C), {ch, j});
        }
    }
}

// Takes the last item of the engine list a0; v0 its value, 0 when the list is empty.
GVDA_FUNC(func_8031BF54) {
    const uint32_t head = gpr(ctx, reg::a0);
    const uint32_t item = lw(rdram, head);
    // The list is circular through its head: word 0 links backwards and word 4 forwards, so an
    // empty list's head points at itself.
    if (item == head) {
        result(ctx, 0);
        return;
    }
    const uint32_t before = lw(rdram, item);
    // With items A and B, B is taken: A's forward link becomes the head and the head's backward
    // link becomes A. With a single item, `before` is the head itself, which ends up pointing at
    // itself again.
    sw(rdram, before + 4, head);
    sw(rdram, head, before);
    // Clearing the backward link marks the item as unlinked; its value at +8 is untouched and can
    // still be returned.
    sw(rdram, item, 0);
    sw(rdram, head + 8, lw(rdram, head + 8) - 1);
    result(ctx, lw(rdram, item + 8));
}

// Selects instrument a1 of the channel a0: 128 and up synthetic, 127 drums, else the
// bank's instrument.
GVDA_FUNC(func_8031CFD4) {
    const uint32_t ch = gpr(ctx, reg::a0);
    const uint32_t n = gpr(ctx, reg::a1) & 0xFF;
    const uint32_t has_instrument = 0x08000000;
    if (n >= 128) {
        selector::store(rdram, ch, static_cast<int16_t>(n));
        instrument::store(rdram, ch, 0);
        channel_flags::store(rdram, ch, channel_flags::load(rdram, ch) | has_instrument);
    } else if (n == 127) {
        selector::store(rdram, ch, 0);
        // The 1 is a marker rather than a record address, and sets this case apart from the zero
        // stored for 128 and up.
        instrument::store(rdram, ch, 1);
        channel_flags::store(rdram, ch, channel_flags::load(rdram, ch) | has_instrument);
    } else {
        // The helper receives the address of the channel's instrument field, not its value, plus
        // the address at +0x78.
        const int16_t s = static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_8031CE54), {ch, n, ch + 0x3C, ch + 0x78}));
        selector::store(rdram, ch, s);
        // Only this branch can clear the flag: a selector of zero from the helper means no
        // instrument, whereas for 127 zero is stored with the flag set.
        channel_flags::store(rdram, ch, s != 0 ? channel_flags::load(rdram, ch) | has_instrument
                                               : channel_flags::load(rdram, ch) & ~has_instrument);
    }
}
