// Sound-effect request queue, bank slot lists and priorities.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_160.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::sound_requests;

namespace {

// Moves sound requests from a ring into linked slot lists, one set per bank, then ranks a bank's
// active slots and binds the best to its channels. func_8031EDEC hands each queued pair to
// func_8031EB30, which updates the emitter's existing slot or takes one from the free list.
// func_8031EFF4 ages and ranks the slots, and returns finished ones through func_8031EE70. Slot 0
// heads the active list, so a link of 0 or none ends a walk. func_8031EF6C reads a slot's sound
// word, so it must run before that word is replaced or zeroed.
constexpr uint32_t ranking_size = 16;

uint32_t slot_at(uint32_t bank, uint32_t slot) { return sound_slot::at(bank, slot); }
uint8_t bank_byte(uint8_t* rdram, uint32_t table, uint32_t bank) { return lbu(rdram, table + bank); }
void set_bank_byte(uint8_t* rdram, uint32_t table, uint32_t bank, uint8_t value) { sb(rdram, table + bank, value); }

// The emitter's distance from the origin through the three coordinate pointers.
float emitter_distance(uint8_t* rdram, velkor_context* ctx, uint32_t xp, uint32_t yp, uint32_t zp) {
    const float x = lwc1(rdram, xp);
    const float y = lwc1(rdram, yp);
    const float z = lwc1(rdram, zp);
    // func_80323A50 takes the sum of squares in f12 and returns through f0; coordinates 3, 4 and 0
    // pass 25.
    set_f32(ctx, 12, x * x + y * y + z * z);
    GVDA_CALL(func_80323A50);
    return get_f32(ctx, 0);
}

void call_bank_slot(uint8_t* rdram, velkor_context* ctx, fn::Id id, uint32_t bank, uint32_t slot) {
    set_gpr(ctx, reg::a0, bank);
    set_gpr(ctx, reg::a1, slot);
    callee_slots[id](rdram, ctx);
}

} // namespace

// Drains the request ring into the banks.
GVDA_FUNC(func_8031EDEC) {
    BoundedWalk walk(256, "sound request ring");
    while (lbu(rdram, global::sound_request_read) != lbu(rdram, global::sound_request_count) && walk.next()) {
        // Entries are 8 bytes, a sound word and then the address of the emitter's coordinates, so
        // index 5 starts 40 bytes in.
        const uint32_t entry = global::sound_requests + 8 * lbu(rdram, global::sound_request_read);
        set_gpr(ctx, reg::a0, lw(rdram, entry));
        set_gpr(ctx, reg::a1, lw(rdram, entry + 4));
        GVDA_CALL(func_8031EB30);
        // The index is one byte and wraps from 255 to 0, which makes the ring 256 entries long.
        sb(rdram, global::sound_request_read, static_cast<uint8_t>(lbu(rdram, global::sound_request_read) + 1));
    }
}

// Files the request a0 (sound word) for the emitter at a1.
GVDA_FUNC(func_8031EB30) {
    const uint32_t sound = gpr(ctx, reg::a0);
    const uint32_t position = gpr(ctx, reg::a1);
    // The top four bits pick the bank and bits 16 to 23 the id. For 0x90678081 that is bank 9 and
    // id 0x67, with importance 0x80 in bits 8 to 15 and starting state 1 in the low four bits.
    const uint32_t bank = sound >> 28;
    const uint32_t id = (sound >> 16) & 0xFF;
    if (id >= bank_byte(rdram, global::bank_id_limit, bank) || bank_byte(rdram, global::channel_flag_bytes, bank) != 0) {
        return;
    }
    uint32_t visited = 0;
    uint32_t slot = sound_slot::next::load(rdram, slot_at(bank, 0));
    BoundedWalk walk(sound_slot::count, "sound slot list");
    while (slot != sound_slot::none && slot != 0 && walk.next()) {
        ++visited;
        const uint32_t s = slot_at(bank, slot);
        // An emitter is recognised by the address of its coordinates, not their values, so it
        // holds at most one slot per bank through this path.
        if (sound_slot::x::load(rdram, s) == position) {
            const uint32_t current = sound_slot::sound::load(rdram, s);
            // A less important request from the same emitter is dropped without even refreshing
            // the countdown.
            if ((sound & 0xFF00) >= (current & 0xFF00)) {
                // Repeating the same id while bit 0x80 is clear only refreshes the countdown, so
                // the sound is not started again. With the bit set, or with another id, the slot
                // is rewritten.
                if ((current & 0x80) != 0 || ((current >> 16) & 0xFF) != id) {
                    call_bank_slot(rdram, ctx, fn::func_8031EF6C, bank, slot);
                    sound_slot::sound::store(rdram, s, sound);
                    sound_slot::state::store(rdram, s, static_cast<uint8_t>(sound & 0xF));
                }
                sound_slot::countdown::store(rdram, s, 10);
            }
            return;
        }
        slot = sound_slot::next::load(rdram, s);
    }
    if (visited == 0) {
        sb(rdram, global::data_80364b78 + bank, 0x20);
    }
    const uint32_t head = bank_byte(rdram, global::bank_free_head, bank);
    const uint32_t f = slot_at(bank, head);
    // The last free slot is never handed out, because the free list needs a successor to become
    // its new head.
    if (sound_slot::next::load(rdram, f) == sound_slot::none) {
        return;
    }
    // The slot keeps addresses, not coordinates, so later passes follow a moving emitter. That
    // memory must stay readable for as long as the slot is active.
    sound_slot::x::store(rdram, f, position);
    sound_slot::y::store(rdram, f, position + 4);
    sound_slot::z::store(rdram, f, position + 8);
    sound_slot::distance::store(rdram, f, emitter_distance(rdram, ctx, position, position + 4, position + 8));
    sound_slot::sound::store(rdram, f, sound);
    sound_slot::state::store(rdram, f, static_cast<uint8_t>(sound & 0xF));
    sound_slot::countdown::store(rdram, f, 10);
    const uint8_t tail = bank_byte(rdram, global::bank_list_tail, bank);
    sound_slot::previous::store(rdram, f, tail);
    sound_slot::next::store(rdram, slot_at(bank, tail), static_cast<uint8_t>(head));
    set_bank_byte(rdram, global::bank_list_tail, bank, static_cast<uint8_t>(head));
    // The free successor has to be read before this slot's next link is ended below, or the rest
    // of the free list would be lost.
    const uint8_t after = sound_slot::next::load(rdram, f);
    set_bank_byte(rdram, global::bank_free_head, bank, after);
    sound_slot::previous::store(rdram, slot_at(bank, after), sound_slot::none);
    sound_slot::next::store(rdram, f, sound_slot::none);
}

// Unlinks slot a1 of bank a0 from the active list and pushes it on the free list.
GVDA_FUNC(func_8031EE70) {
    const uint32_t bank = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t slot = gpr(ctx, reg::a1) & 0xFF;
    const uint32_t s = slot_at(bank, slot);
    const uint8_t previous = sound_slot::previous::load(rdram, s);
    const uint8_t next = sound_slot::next::load(rdram, s);
    // The tail has no successor to relink, so the tail byte moves back instead. With 0, 3, 5
    // linked, removing 5 makes 3 the tail and ends its next link.
    if (slot == bank_byte(rdram, global::bank_list_tail, bank)) {
        set_bank_byte(rdram, global::bank_list_tail, bank, previous);
    } else {
        sound_slot::previous::store(rdram, slot_at(bank, next), previous);
    }
    sound_slot::next::store(rdram, slot_at(bank, previous), next);
    const uint8_t head = bank_byte(rdram, global::bank_free_head, bank);
    sound_slot::next::store(rdram, s, head);
    sound_slot::previous::store(rdram, s, sound_slot::none);
    sound_slot::previous::store(rdram, slot_at(bank, head), static_cast<uint8_t>(slot));
    set_bank_byte(rdram, global::bank_free_head, bank, static_cast<uint8_t>(slot));
}

// Ends the ducking of bank a0 when slot a1 plays a sound that ducks the music.
GVDA_FUNC(func_8031EF6C) {
    const uint32_t bank = gpr(ctx, reg::a0) & 0xFF;
    const uint32_t slot = gpr(ctx, reg::a1) & 0xFF;
    // Bit 0x10 marks a sound that ducks the music. Clearing it drops only this bank's bit from the
    // shared mask, so other banks' bits stay set.
    if ((sound_slot::sound::load(rdram, slot_at(bank, slot)) & 0x10) != 0) {
        sh(rdram, global::bank, static_cast<uint16_t>(lhu(rdram, global::bank) & ~(1u << bank)));
        set_gpr(ctx, reg::a0, 50);
        GVDA_CALL(func_80320F68);
    }
}

// Ranks bank a0's sounds and binds the best ones to its channels.
GVDA_FUNC(func_8031EFF4) {
    const uint32_t bank = gpr(ctx, reg::a0) & 0xFF;
    uint32_t value[ranking_size];
    uint8_t selected[ranking_size];
    uint8_t states[ranking_size];
    for (uint32_t i = 0; i < ranking_size; ++i) {
        value[i] = lw(rdram, global::ranking_values_init + 4 * i);
        selected[i] = lbu(rdram, global::ranking_slots_init + i);
        states[i] = lbu(rdram, global::ranking_states_init + i);
    }
    const uint32_t channels = bank_byte(rdram, global::data_803331d8, bank);
    // The local ranking holds 16 entries: a larger channel count ranks only those.
    const uint32_t ranked = channels < ranking_size ? channels : ranking_size;

    uint32_t walked = 0;
    uint32_t position = 0;
    BoundedWalk walk(sound_slot::count, "sound slot list");
    for (;;) {
        const uint32_t slot = sound_slot::next::load(rdram, slot_at(bank, position));
        if (slot == sound_slot::none || slot == 0 || !walk.next()) {
            break;
        }
        ++walked;
        position = slot;
        const uint32_t s = slot_at(bank, slot);
        const uint32_t word = sound_slot::sound::load(rdram, s);
        const uint8_t countdown = sound_slot::countdown::load(rdram, s);
        // With bit 0x80 set and state 1, the sound must be requested again to stay alive. From a
        // countdown of 10, ten passes bring it to 0 and the eleventh clears the word.
        if ((word & 0x8F) == 0x81) {
            if (countdown == 0) {
                sound_slot::countdown::store(rdram, s, 0xFF);
                sound_slot::sound::store(rdram, s, 0);
            } else {
                sound_slot::countdown::store(rdram, s, static_cast<uint8_t>(countdown - 1));
            }
        } else if ((word & 0x80) == 0) {
            // Without bit 0x80 an unrenewed request lasts a shorter time: a countdown of 10 goes
            // to 9, then 8, and the third pass clears the sound.
            if (countdown == 8) {
                sound_slot::countdown::store(rdram, s, 7);
                call_bank_slot(rdram, ctx, fn::func_8031EF6C, bank, slot);
                sound_slot::sound::store(rdram, s, 0);
            } else {
                sound_slot::countdown::store(rdram, s, static_cast<uint8_t>(countdown - 1));
            }
        }
        if (sound_slot::sound::load(rdram, s) == 0 && sound_slot::state::load(rdram, s) == 1) {
            sound_slot::state::store(rdram, s, 0);
            // Step back before unlinking, since the unlink overwrites both links of this slot and
            // the walk would continue into the free list.
            position = sound_slot::previous::load(rdram, s);
            call_bank_slot(rdram, ctx, fn::func_8031EE70, bank, slot);
            continue;
        }
        const uint8_t state = sound_slot::state::load(rdram, s);
        if (state == 0) {
            continue;
        }
        const float distance = emitter_distance(rdram, ctx, sound_slot::x::load(rdram, s), sound_slot::y::load(rdram, s),
                                                sound_slot::z::load(rdram, s));
        sound_slot::distance::store(rdram, s, distance);
        const uint32_t now = sound_slot::sound::load(rdram, s);
        // A lower value ranks better, and each step of importance is worth 76 units of distance.
        // Importance 0x80 gives 127 * 76 = 9652; a distance of 1000 and a z of 600 raise it to
        // 10752. Bit 0x04000000 leaves position out.
        uint32_t p = (255 - ((now >> 8) & 0xFF)) * 76;
        if ((now & 0x04000000) == 0) {
            p += to_unsigned(sound_slot::distance::load(rdram, s));
            const float z = lwc1(rdram, sound_slot::z::load(rdram, s));
            if (z > 0.0f) {
                p += to_unsigned(z / 6.0f);
            }
        }
        sound_slot::priority::store(rdram, s, p);
        for (uint32_t i = 0; i < ranked; ++i) {
            // On a tie the slot walked later goes in front. Entries behind it shift down by one
            // and the last drops out.
            if (p <= value[i]) {
                for (uint32_t j = ranked - 1; j > i; --j) {
                    value[j] = value[j - 1];
                    selected[j] = selected[j - 1];
                    states[j] = states[j - 1];
                }
                value[i] = p;
                selected[i] = static_cast<uint8_t>(slot);
                states[i] = state;
                break;
            }
        }
    }
    // Slots unlinked during this pass are included in the count, as it rises before they are
    // removed.
    set_bank_byte(rdram, global::walk_count, bank, static_cast<uint8_t>(walked));
    set_bank_byte(rdram, global::bank_channel_count_copy, bank, static_cast<uint8_t>(channels));
    if (channels == 0) {
        return;
    }

    for (uint32_t i = 0; i < ranked; ++i) {
        const uint32_t channel = global::first_index_byte_each + bank + i;
        const uint8_t bound = lbu(rdram, channel);
        bool kept = false;
        for (uint32_t j = 0; j < ranked && bound != sound_slot::none; ++j) {
            if (selected[j] == bound) {
                // A slot that keeps its channel leaves the selection, so the binding loop below
                // does not give it a second one.
                selected[j] = sound_slot::none;
                kept = true;
                break;
            }
        }
        if (kept) {
            continue;
        }
        if (bound != sound_slot::none) {
            const uint32_t o = slot_at(bank, bound);
            const uint32_t word = sound_slot::sound::load(rdram, o);
            const uint8_t state = sound_slot::state::load(rdram, o);
            // The slot lost its channel. If its sound was already cleared in state 2, it goes
            // straight back to the free list.
            if (word == 0 && state == 2) {
                sound_slot::state::store(rdram, o, 0);
                call_bank_slot(rdram, ctx, fn::func_8031EE70, bank, bound);
            } else if ((word & 0x8F) >= 0x82 && state != 0) {
                call_bank_slot(rdram, ctx, fn::func_8031EF6C, bank, bound);
                sound_slot::sound::store(rdram, o, 0);
                sound_slot::state::store(rdram, o, 0);
                call_bank_slot(rdram, ctx, fn::func_8031EE70, bank, bound);
            } else if ((word & 0x8F) == 2 && state != 0) {
                // Without bit 0x80 the slot stays in the list and returns to state 1, so it can
                // compete again on a later pass.
                sound_slot::state::store(rdram, o, 1);
            }
        }
        sb(rdram, channel, sound_slot::none);
    }

    // The selection is in rank order, so the best unbound slots take the free channels first.
    for (uint32_t j = 0; j < ranked; ++j) {
        const uint8_t k = selected[j];
        if (k == sound_slot::none) {
            continue;
        }
        for (uint32_t i = 0; i < ranked; ++i) {
            const uint32_t channel = global::first_index_byte_each + bank + i;
            if (lbu(rdram, channel) == sound_slot::none) {
                sb(rdram, channel, k);
                selected[i] = sound_slot::none; // the channel's own entry, as the game does
                const uint32_t s = slot_at(bank, k);
                // The low four bits become 1 while the rest is kept: 0x90678082 turns into
                // 0x90678081.
                sound_slot::sound::store(rdram, s, (sound_slot::sound::load(rdram, s) & ~0xFu) + 1);
                break;
            }
        }
    }
}
