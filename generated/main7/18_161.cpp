// Sound-effect channel parameters (volume, pan, frequency, reverb) and the per-frame sound update.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_160.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::sound_requests;

namespace {

constexpr uint32_t sound_player = 2;
constexpr uint32_t banks = 10;
constexpr int32_t last_reverb_level = 38;

uint32_t slot_word(uint8_t* rdram, uint32_t bank, uint32_t slot) {
    return sound_slot::sound::load(rdram, sound_slot::at(bank, slot));
}
// Fetches the pointer from the player record on every use, so a store made after an engine call
// goes through the pointer held there at that moment.
uint32_t sound_channel(uint8_t* rdram, uint32_t c) { return lw(rdram, seq_player::channel(sound_player, c)); }
uint8_t mark_byte(uint8_t* rdram, uint32_t bank) { return lbu(rdram, global::data_80364b78 + bank); }

// The weight travels as raw float bits in a2, because func_8031F96C reads it from an integer
// register; the volume comes back in f0.
float volume_of(uint8_t* rdram, velkor_context* ctx, uint32_t bank, uint32_t slot, float k) {
    set_gpr(ctx, reg::a0, bank);
    set_gpr(ctx, reg::a1, slot);
    set_gpr(ctx, reg::a2, f32_to_bits(k));
    GVDA_CALL(func_8031F96C);
    return get_f32(ctx, 0);
}
// The slot's x and z words are addresses, so the coordinates are loaded through them at each call
// and follow a moving emitter. The distance used for volume and frequency is instead a value
// stored in the slot.
float pan_of(uint8_t* rdram, velkor_context* ctx, uint32_t bank, uint32_t slot) {
    const uint32_t s = sound_slot::at(bank, slot);
    set_f32(ctx, 12, lwc1(rdram, sound_slot::x::load(rdram, s)));
    set_f32(ctx, 14, lwc1(rdram, sound_slot::z::load(rdram, s)));
    GVDA_CALL(func_8031F810);
    return get_f32(ctx, 0);
}
float frequency_of(uint8_t* rdram, velkor_context* ctx, uint32_t bank, uint32_t slot) {
    set_gpr(ctx, reg::a0, bank);
    set_gpr(ctx, reg::a1, slot);
    GVDA_CALL(func_8031FB20);
    return get_f32(ctx, 0);
}
uint8_t reverb_of(uint8_t* rdram, velkor_context* ctx, uint32_t bank, uint32_t slot, uint32_t c) {
    set_gpr(ctx, reg::a0, bank);
    set_gpr(ctx, reg::a1, slot);
    set_gpr(ctx, reg::a2, c);
    GVDA_CALL(func_8031FBE8);
    return static_cast<uint8_t>(gpr(ctx, reg::v0));
}

// The parameters of channel c for the sound of slot s of bank b, by bank.
void set_parameters(uint8_t* rdram, velkor_context* ctx, uint32_t b, uint32_t s, uint32_t c, uint32_t word) {
    const uint32_t ch = sound_channel(rdram, c);
    // These sounds play at full volume, centred and at normal pitch. Reverb is not written on this
    // path, so the channel keeps the value it had.
    const bool fixed = b == 7 || (b == 1 && (word & 0x08000000) != 0);
    if (fixed) {
        seq_channel::volume::store(rdram, ch, 1.0f);
        seq_channel::pan::store(rdram, ch, 0.5f);
        seq_channel::frequency::store(rdram, ch, 1.0f);
        return;
    }
    if (b <= 2) {
        float volume = volume_of(rdram, ctx, b, s, lwc1(rdram, global::low_bank_volume_weight));
        // A mark below 9 scales the volume by (mark + 8) / 16: mark 0 gives 0.5, mark 4 gives 0.75
        // and mark 8 gives 1.0, so nothing jumps where the scaling ends.
        if (b == 1 && mark_byte(rdram, b) < 9) {
            volume = volume * ((static_cast<float>(mark_byte(rdram, b)) + 8.0f) / 16.0f);
        }
        seq_channel::volume::store(rdram, sound_channel(rdram, c), volume);
        seq_channel::pan::store(rdram, sound_channel(rdram, c), pan_of(rdram, ctx, b, s));
        float frequency = frequency_of(rdram, ctx, b, s);
        if (b == 1) {
            const float mark = static_cast<float>(mark_byte(rdram, b));
            // The mark also raises the pitch, five times as strongly for sound id 0x17: mark 40
            // adds 0.5 there and 0.1 for other ids.
            frequency = frequency + (((word >> 16) & 0xFF) == 0x17 ? mark / 80.0f : mark / 400.0f);
        }
        seq_channel::frequency::store(rdram, sound_channel(rdram, c), frequency);
        // Reverb comes after the volume store because func_8031FBE8 reads the channel's volume, so
        // here it reflects the value just written.
        seq_channel::reverb::store(rdram, sound_channel(rdram, c), reverb_of(rdram, ctx, b, s, c));
        return;
    }
    // In the higher banks reverb is worked out first, from the volume the channel still holds from
    // before this call. Moving this line below the volume store would change the result.
    seq_channel::reverb::store(rdram, sound_channel(rdram, c), reverb_of(rdram, ctx, b, s, c));
    seq_channel::volume::store(rdram, sound_channel(rdram, c), volume_of(rdram, ctx, b, s, 0.8f));
    seq_channel::pan::store(rdram, sound_channel(rdram, c), pan_of(rdram, ctx, b, s));
    seq_channel::frequency::store(rdram, sound_channel(rdram, c), frequency_of(rdram, ctx, b, s));
}

void end_sound(uint8_t* rdram, velkor_context* ctx, fn::Id id, uint32_t bank, uint32_t slot) {
    set_gpr(ctx, reg::a0, bank);
    set_gpr(ctx, reg::a1, slot);
    callee_slots[id](rdram, ctx);
}

// Starts or refreshes the sound bound to channel 0 of bank b on sound channel c.
void handle_bank(uint8_t* rdram, velkor_context* ctx, uint32_t b, uint32_t c) {
    const uint8_t slot = lbu(rdram, global::first_index_byte_each + b);
    if (slot == sound_slot::none) {
        return;
    }
    const uint32_t s = sound_slot::at(b, slot);
    if (sound_slot::state::load(rdram, s) == 0) {
        return;
    }
    const uint32_t word = sound_slot::sound::load(rdram, s);
    // The low four bits of the sound word are the request's stage: 1 asks for a start, and other
    // values follow a sound already handed to the channel.
    const uint32_t n = word & 0xF;
    const uint32_t ch = sound_channel(rdram, c);
    if (n == 1) {
        sound_slot::state::store(rdram, s, 1);
        if ((word & 0x10) != 0) {
            sh(rdram, global::bank, static_cast<uint16_t>(lhu(rdram, global::bank) | (1u << b)));
            set_gpr(ctx, reg::a0, 50);
            GVDA_CALL(func_80320F68);
        }
        // Adding 1 turns stage 1 into 2, so the next update takes the refresh path below instead
        // of starting the sound again.
        sound_slot::sound::store(rdram, s, word + 1);
        sound_slot::state::store(rdram, s, 2);
        seq_channel::sound_id::store(rdram, ch, static_cast<uint8_t>(word >> 16));
        seq_channel::started::store(rdram, ch, 1);
        const uint32_t entry = jump_table_entry(4 * b, banks, "update_game_sound", 0x8031FF54, global::sound_start_table);
        set_parameters(rdram, ctx, entry, slot, c, word);
        return;
    }
    // Stage 0 therefore also clears the slot's state here, which is why the branch for n == 0 does
    // not store it again.
    sound_slot::state::store(rdram, s, static_cast<uint8_t>(n));
    const uint32_t layer = seq_channel::layer::load(rdram, ch);
    if (layer == 0) {
        end_sound(rdram, ctx, fn::func_8031EF6C, b, slot);
        sound_slot::state::store(rdram, s, 0);
        end_sound(rdram, ctx, fn::func_8031EE70, b, slot);
    } else if (n == 0 && (lw(rdram, layer) & 0x40000000) == 0) {
        end_sound(rdram, ctx, fn::func_8031EF6C, b, slot);
        seq_channel::started::store(rdram, sound_channel(rdram, c), 0);
        // Bit 31 of the layer's first word must be set for the sound to go on. When it is clear,
        // the slot is ended just as when the channel has no layer at all.
        end_sound(rdram, ctx, fn::func_8031EE70, b, slot);
    } else if ((lw(rdram, layer) & 0x80000000) == 0) {
        end_sound(rdram, ctx, fn::func_8031EF6C, b, slot);
        sound_slot::state::store(rdram, s, 0);
        end_sound(rdram, ctx, fn::func_8031EE70, b, slot);
    } else {
        set_parameters(rdram, ctx, b, slot, c, sound_slot::sound::load(rdram, s));
    }
}

} // namespace

// Pan of an emitter at (f12 x, f14 z): 0.0 left, 0.5 centre, 1.0 right.
GVDA_FUNC(func_8031F810) {
    const float x = get_f32(ctx, 12);
    const float z = get_f32(ctx, 14);
    const float k = lwc1(rdram, global::pan_clamp);
    // Both lengths are capped at k before the regions are compared, while the last branch still
    // divides the uncapped x.
    const float ax = std::fabs(x) < k ? std::fabs(x) : k;
    const float az = std::fabs(z) < k ? std::fabs(z) : k;
    float pan;
    if (x == 0.0f && z == 0.0f) {
        pan = 0.5f;
    } else if (x < 0.0f && az < ax) {
        // Mostly to the left: the pan runs from 1/3 where ax equals az down to 0 where ax reaches
        // r. With r = 10, ax = 4 and az = 1 it is 6 / 27, about 0.22.
        const float r = lwc1(rdram, global::pan_length_left);
        pan = (r - ax) / ((r - az) * 3.0f);
    } else if (x >= 0.0f && az <= ax) {
        const float r = lwc1(rdram, global::pan_length_right);
        // Mirror image of the left side, from 2/3 up to 1; the same numbers give about 0.78.
        pan = 1.0f - (r - ax) / ((r - az) * 3.0f);
    } else {
        // Mostly ahead or behind: x = -az gives 1/3 and x = az gives 2/3, which meets the side
        // formulas at the diagonals. az is not zero here, since a zero z with a nonzero x is
        // caught by the branches above.
        pan = static_cast<float>(static_cast<double>(x / (6.0f * az)) + 0.5);
    }
    set_f32(ctx, 0, pan);
}

// Volume of slot a1 of bank a0 with the weight a2 (f32 bits).
GVDA_FUNC(func_8031F96C) {
    const uint32_t bank = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t s = sound_slot::at(bank, gpr(ctx, reg::a1) & 0xFF);
    const float k = bits_to_f32(gpr(ctx, reg::a2));
    const uint32_t word = sound_slot::sound::load(rdram, s);
    float v;
    if ((word & 0x01000000) != 0) {
        v = 1.0f;
    } else {
        const float d = sound_slot::distance::load(rdram, s);
        const float m = lwc1(rdram, global::audible_distance);
        if (d > m) {
            v = 0.0f;
        } else {
            const int32_t level = lh(rdram, global::level_number);
            const uint32_t fade = lhu(rdram, global::fade_distance_per_level + 2 * static_cast<uint32_t>(level));
            // The near range is half the level's fade distance for banks 0 to 2 and a third for
            // the others, so those begin their second slope closer in.
            const float l = static_cast<float>(static_cast<int16_t>(bank <= 2 ? fade / 2 : fade / 3));
            if (d <= l) {
                // Falls from 1 at the emitter to 1 - k at distance l, where the far slope below
                // takes over at the same value and reaches 0 at m.
                v = 1.0f - (d / l) * k;
            } else {
                v = ((m - d) / (m - l)) * (1.0f - k);
            }
        }
    }
    if ((word & 0x02000000) != 0 && v >= lwc1(rdram, global::random_lowering_threshold)) {
        // Lowers the volume by 0 to 15/192, about 0.08 at most, taken from the low four bits of
        // the counter.
        v = v - static_cast<float>(lw(rdram, global::variation_counter) & 0xF) / 192.0f;
    }
    // Squares v and lifts it to a floor of 1 - k, so a distant sound is not silent. With k = 0.8,
    // v = 0.2 gives 0.8 * 0.04 + 0.2 = 0.232, and v = 0 gives 0.2.
    set_f32(ctx, 0, k * v * v + 1.0f - k);
}

// Frequency scale of slot a1 of bank a0.
GVDA_FUNC(func_8031FB20) {
    const uint32_t bank = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t s = sound_slot::at(bank, gpr(ctx, reg::a1) & 0xFF);
    const uint32_t word = sound_slot::sound::load(rdram, s);
    float f;
    if ((word & 0x08000000) != 0) {
        f = 0.0f;
    } else {
        f = sound_slot::distance::load(rdram, s) / lwc1(rdram, global::frequency_distance_divisor);
        if ((word & 0x02000000) != 0) {
            // The low byte of the counter adds up to 255/64, which after the division by 15 raises
            // the scale by at most about 0.27.
            f = f + static_cast<float>(lw(rdram, global::variation_counter) & 0xFF) * 0.015625f;
        }
    }
    set_f32(ctx, 0, f / 15.0f + 1.0f);
}

// Reverb (0-127) of slot a1 of bank a0 on sound channel a2.
GVDA_FUNC(func_8031FBE8) {
    const uint32_t bank = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t word = slot_word(rdram, bank, gpr(ctx, reg::a1) & 0xFF);
    uint32_t level = 0;
    uint32_t area = 0;
    if ((word & 0x20) == 0) {
        const int32_t current = lh(rdram, global::level_number);
        level = static_cast<uint32_t>(current < last_reverb_level ? current : last_reverb_level);
        // Area numbers 1, 2 and 3 become columns 0, 1 and 2. Number 0 wraps to 255 and is capped
        // to column 2, like the numbers above 3.
        area = (lhu(rdram, global::current_area_number) - 1) & 0xFF;
        if (area >= 3) {
            area = 2;
        }
    }
    const uint32_t ch = sound_channel(rdram, gpr(ctx, reg::a2));
    const uint32_t r = lbu(rdram, global::reverb_per_level_area + level * 3 + area) + seq_channel::reverb_base::load(rdram, ch);
    // A quieter channel gets up to 40 more reverb: volume 0.5 with r = 30 gives 50. The sum is cut
    // to eight bits before the cap, so 130 becomes 127 but 260 becomes 4.
    const uint32_t value = to_unsigned((1.0f - seq_channel::volume::load(rdram, ch)) * 40.0f + static_cast<float>(r)) & 0xFF;
    set_gpr(ctx, reg::v0, value >= 0x80 ? 0x7F : value);
}

GVDA_FUNC(func_8031FD7C) {}

// Per-frame sound update: drains the requests, ranks each bank and drives its channel.
GVDA_FUNC(func_8031FDAC) {
    GVDA_CALL(func_8031EDEC);
    GVDA_CALL(func_803208EC);
    // Without a first channel on the sound player there is nothing to write to, so no bank is
    // handled.
    if (sound_channel(rdram, 0) == global::seq_channel_none) {
        return;
    }
    uint32_t c = 0;
    for (uint32_t b = 0; b < banks; ++b) {
        set_gpr(ctx, reg::a0, b);
        GVDA_CALL(func_8031EFF4);
        handle_bank(rdram, ctx, b, c);
        // Moves c to the next bank's first channel. Equal bytes advance it by 1, and bytes 3 and 1
        // advance it by 3, so every bank's pair shifts the channels of the banks after it.
        c = (c + 1 + lbu(rdram, global::data_803331d8 + b) - lbu(rdram, global::bank_channel_count_copy + b)) & 0xFF;
    }
}
