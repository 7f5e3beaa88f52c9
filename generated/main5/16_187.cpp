// Sequence players: set-up, per-frame update and player script.
#include "16_185.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::audio;

namespace {

constexpr uint32_t channel_count = 32;
constexpr uint32_t channel_size = 0xC0;
constexpr uint32_t layers = 0x802241D8;
constexpr uint32_t layer_count = 52;
constexpr uint32_t layer_size = 0x80;
constexpr uint32_t channel_owner = 0x40;
// The range 0x44 to 0xBF holds 31 words.
constexpr uint32_t channel_work = 0x44; // cleared to the record's end
constexpr uint32_t layer_channel = 0x50;

// Equals 120 * 48, the tempo that script command 0xDD sets with operand 120.
constexpr uint16_t initial_tempo = 5760;
// Contains bit 0x80, so by default a muted player also stops advancing; see the mute test in
// func_8031D9EC.
constexpr uint8_t initial_field_04 = 0xE0;

// Asynchronous bank load of a player.
constexpr uint32_t bank_queue = 0x100;
using bank_message = Field<uint32_t, 0x118>;
constexpr uint32_t bank_io_message = 0x11C;
constexpr uint32_t bank_device = 0x130;
using bank_address = Field<uint32_t, 0x134>;
// The loader is given the addresses of the memory, device and remaining words, not their values.
// The start of the bank is kept apart in bank_address for use once the load is complete.
constexpr uint32_t bank_memory = 0x138;
using bank_remaining = Field<uint32_t, 0x13C>;
using sequence_message = Field<uint32_t, 0xE8>;

// Bank summary entry (12 bytes).
using summary_instruments = Field<uint8_t, 0x01>;
using summary_percussion = Field<uint8_t, 0x02>;
using summary_instrument_list = Field<uint32_t, 0x04>;
using summary_percussion_list = Field<uint32_t, 0x08>;

// Not clamped: 127 gives 1.0, a signed -127 gives -1.0, and an unsigned 254 gives 2.0.
float by_127(int32_t v) { return static_cast<float>(v) / 127.0f; }

// Each call consumes one script byte through the position stored at state, so the number and order
// of reads in a command must match the script data exactly.
uint32_t read_u8(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    set_gpr(ctx, reg::a0, state);
    GVDA_CALL(func_8031C03C);
    return gpr(ctx, reg::v0) & 0xFF;
}

uint32_t read_u16(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    set_gpr(ctx, reg::a0, state);
    GVDA_CALL(func_8031C050);
    return gpr(ctx, reg::v0) & 0xFFFF;
}

// Always writes a1, with 0 if none is given. An operand passed as a read_u16 call is evaluated
// before the registers are loaded, so that read cannot disturb them.
void call_with(uint8_t* rdram, velkor_context* ctx, velkor_func_t* routine, uint32_t a0, uint32_t a1 = 0) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    routine(rdram, ctx);
}

void stop_player(uint8_t* rdram, velkor_context* ctx, uint32_t p) {
    set_gpr(ctx, reg::a0, p);
    GVDA_CALL(func_8031BE44);
}

// Tempo limited to the threshold, then to at least 1.
uint16_t clamp_tempo(uint8_t* rdram, uint16_t tempo) {
    const int32_t threshold = lh(rdram, tempo_threshold);
    // The cap keeps the accumulator within one tick per update: a remainder below the threshold
    // plus at most the threshold stays below twice the threshold.
    if (static_cast<int32_t>(tempo) > threshold) {
        tempo = static_cast<uint16_t>(threshold);
    }
    // With a tempo of 0 the accumulator would never grow and the player would stand still.
    if (static_cast<int16_t>(tempo) < 1) {
        tempo = 1;
    }
    return tempo;
}

// Runs the player's script until a command ends the tick.
void run_script(uint8_t* rdram, velkor_context* ctx, uint32_t p) {
    const uint32_t state = p + seq_player::script;
    // Base for the script's 16-bit offsets: jumps, calls, tables and channel starts are all
    // relative to the start of the sequence data.
    const uint32_t data = seq_player::sequence_data::load(rdram, p);
    // Working value of the conditions. It lasts for one run only and starts at 0 on the next;
    // commands 0x7 and 0x8 keep a byte of it in the player record.
    int32_t value = 0;
    auto jump = [&](uint32_t offset) { sw(rdram, state, data + offset); };
    auto level = [&]() { return static_cast<uint32_t>(seq_player::script_level::load(rdram, p)); };
    // Saves a position one level deeper. Levels count from 1, so the first goes to state + 4 and
    // slot 0, the current position, is not overwritten.
    auto enter = [&](uint32_t saved) {
        const uint32_t d = level() + 1;
        sw(rdram, state + 4 * d, saved);
        seq_player::script_level::store(rdram, p, static_cast<uint8_t>(d));
    };
    // Only 0xFD, 0xFE, and 0xFF at depth 0 leave this loop; every other command goes on to the
    // next one in the same tick.
    for (;;) {
        const uint32_t command = read_u8(rdram, ctx, state);
        // From 0xC8 up the whole byte is the command. Below that, the high four bits are the
        // command and the low four its argument.
        if (command >= 0xC8) {
            switch (command) {
            case 0xC8: value -= static_cast<int32_t>(read_u8(rdram, ctx, state)); break;
            case 0xC9: value &= static_cast<int32_t>(read_u8(rdram, ctx, state)); break;
            case 0xCC: value = static_cast<int32_t>(read_u8(rdram, ctx, state)); break;
            case 0xD0: seq_player::field_03::store(rdram, p, static_cast<uint8_t>(read_u8(rdram, ctx, state))); break;
            case 0xD1: seq_player::table_8c::store(rdram, p, data + read_u16(rdram, ctx, state)); break;
            case 0xD2: seq_player::table_88::store(rdram, p, data + read_u16(rdram, ctx, state)); break;
            case 0xD3: seq_player::field_04::store(rdram, p, static_cast<uint8_t>(read_u8(rdram, ctx, state))); break;
            case 0xD4: seq_player::flags::store(rdram, p, seq_player::flags::load(rdram, p) | player_muted); break;
            case 0xD5:
                seq_player::field_24::store(rdram, p, by_127(static_cast<int8_t>(read_u8(rdram, ctx, state))));
                break;
            case 0xD6: call_with(rdram, ctx, callee_slots[fn::func_8031BCD0], p, read_u16(rdram, ctx, state)); break;
            case 0xD7: call_with(rdram, ctx, callee_slots[fn::func_8031BBA4], p, read_u16(rdram, ctx, state)); break;
            case 0xDA: {
                // Signed, as this is a change relative to the current volume; 0xDB reads its byte
                // unsigned and sets an absolute one.
                const float change = by_127(static_cast<int8_t>(read_u8(rdram, ctx, state)));
                seq_player::volume::store(rdram, p, seq_player::volume::load(rdram, p) + change);
                break;
            }
            case 0xDB: {
                const float v = by_127(static_cast<int32_t>(read_u8(rdram, ctx, state)));
                // A running fade decides where the volume goes: states 1 and 4 keep it as a later
                // target, state 2 bends the current fade toward it. In other nonzero states the
                // operand is consumed without effect.
                switch (seq_player::fade_state::load(rdram, p)) {
                case 0: seq_player::volume::store(rdram, p, v); break;
                case 1:
                case 4: seq_player::target_volume::store(rdram, p, v); break;
                case 2: {
                    const int16_t frames = seq_player::fade_frames::load(rdram, p);
                    // Guards the division. Going from 0.5 to 1.0 over 50 frames gives a step of
                    // 0.01; with no frames left, the volume is set at once.
                    if (frames != 0) {
                        seq_player::volume_step::store(rdram, p,
                                                   (v - seq_player::volume::load(rdram, p)) / static_cast<float>(frames));
                    } else {
                        seq_player::volume::store(rdram, p, v);
                    }
                    break;
                }
                default: break;
                }
                break;
            }
            case 0xDC: {
                // Same unit as 0xDD but signed: an operand of -2 takes 5760 to 5664 before the
                // limits apply.
                const int32_t change = static_cast<int8_t>(read_u8(rdram, ctx, state)) * 48;
                const uint16_t tempo = static_cast<uint16_t>(seq_player::tempo::load(rdram, p) + change);
                seq_player::tempo::store(rdram, p, clamp_tempo(rdram, tempo));
                break;
            }
            case 0xDD: {
                const uint16_t tempo = static_cast<uint16_t>(read_u8(rdram, ctx, state) * 48);
                seq_player::tempo::store(rdram, p, clamp_tempo(rdram, tempo));
                break;
            }
            case 0xDE: {
                const int32_t change = static_cast<int8_t>(read_u8(rdram, ctx, state));
                // Adds to the old value, whereas 0xDF replaces it; both operands are signed.
                seq_player::field_10::store(rdram, p, static_cast<int16_t>(seq_player::field_10::load(rdram, p) + change));
                break;
            }
            case 0xDF: seq_player::field_10::store(rdram, p, static_cast<int8_t>(read_u8(rdram, ctx, state))); break;
            case 0xF1: call_with(rdram, ctx, callee_slots[fn::func_8031A368], p + seq_player::voice_pool); break;
            case 0xF2: {
                // Both commands first run func_8031A368 on the player's own pool; this one then
                // hands the count to func_8031A494.
                const uint32_t count = read_u8(rdram, ctx, state);
                call_with(rdram, ctx, callee_slots[fn::func_8031A368], p + seq_player::voice_pool);
                call_with(rdram, ctx, callee_slots[fn::func_8031A494], p + seq_player::voice_pool, count);
                break;
            }
            case 0xF5:
            case 0xF9:
            case 0xFA:
            case 0xFB: {
                // The offset is read even if the jump is not taken, otherwise its two bytes would
                // be run as commands.
                const uint32_t offset = read_u16(rdram, ctx, state);
                // 0xFB always jumps, 0xF5 jumps on zero or more, 0xF9 below zero and 0xFA on zero.
                // The value is a signed 32-bit number, so a subtraction can make it negative.
                const bool taken = command == 0xFB || (command == 0xF5 && value >= 0) ||
                                   (command == 0xF9 && value < 0) || (command == 0xFA && value == 0);
                if (taken) {
                    jump(offset);
                }
                break;
            }
            case 0xF7: {
                const uint32_t d = level();
                const uint32_t counter = state + 0x13 + d;
                // End of a loop. A count of 3 runs the body three times in total. A count of 0
                // wraps to 255 on the first pass and gives 256 runs.
                sb(rdram, counter, static_cast<uint8_t>(lbu(rdram, counter) - 1));
                if (lbu(rdram, counter) != 0) {
                    sw(rdram, state, lw(rdram, state + 4 * d));
                } else {
                    seq_player::script_level::store(rdram, p, static_cast<uint8_t>(d - 1));
                }
                break;
            }
            case 0xF8: {
                const uint32_t count = read_u8(rdram, ctx, state);
                // The counter belongs to the level about to be entered, hence the + 1; enter
                // raises the stored depth only afterwards.
                sb(rdram, state + 0x13 + level() + 1, static_cast<uint8_t>(count));
                enter(lw(rdram, state));
                break;
            }
            case 0xFC: {
                // The offset has to be read before the position is saved, so that the return lands
                // after the operand. Saving must in turn precede the jump, which overwrites the
                // position.
                const uint32_t offset = read_u16(rdram, ctx, state);
                enter(lw(rdram, state));
                jump(offset);
                break;
            }
            case 0xFD:
                set_gpr(ctx, reg::a0, state);
                GVDA_CALL(func_8031C080);
                // A wait of 3 lets the script run again on the third tick from now: two ticks
                // count it down to 1, and the next one runs.
                seq_player::wait::store(rdram, p, static_cast<uint16_t>(gpr(ctx, reg::v0)));
                return;
            case 0xFE: seq_player::wait::store(rdram, p, 1); return;
            case 0xFF: {
                const uint32_t d = level();
                // At depth 0 this ends the whole player. Deeper, it returns to the saved position
                // and drops one level.
                if (d == 0) {
                    stop_player(rdram, ctx, p);
                    return;
                }
                sw(rdram, state, lw(rdram, state + 4 * d));
                seq_player::script_level::store(rdram, p, static_cast<uint8_t>(d - 1));
                break;
            }
            default: break;
            }
            continue;
        }
        const uint32_t n = command & 0xF;
        switch (command >> 4) {
        case 0x0: {
            const uint32_t channel = lw(rdram, p + seq_player::channels + 4 * n);
            if (channel != channel_none) {
                // RDRAM words are big-endian, so bit 30 of the first word is bit 0x40 of the
                // channel's first byte. For an empty slot the value stays as it was.
                value = static_cast<int32_t>((lw(rdram, channel) >> 30) & 1);
            }
            break;
        }
        case 0x5: value -= seq_player::variable::load(rdram, p); break;
        // Keeps only the low 8 bits: -1 is stored as 255 and comes back through 0x8 as 255, not
        // -1.
        case 0x7: seq_player::variable::store(rdram, p, static_cast<uint8_t>(value)); break;
        case 0x8: value = seq_player::variable::load(rdram, p); break;
        case 0x9: {
            const uint32_t offset = read_u16(rdram, ctx, state);
            set_gpr(ctx, reg::a0, p);
            set_gpr(ctx, reg::a1, n);
            // Slot n is to run the channel script found at this offset.
            set_gpr(ctx, reg::a2, data + offset);
            GVDA_CALL(func_8031BDA0);
            break;
        }
        default: break;
        }
    }
}

// The asynchronous bank load of player p: the next chunk, or the finished bank.
void continue_bank_load(uint8_t* rdram, velkor_context* ctx, uint32_t p) {
    // Reached only when the previous transfer has posted its message. Bytes still remaining mean
    // another chunk; none means the bank is complete and can be registered.
    if (bank_remaining::load(rdram, p) != 0) {
        set_gpr(ctx, reg::a0, p + bank_queue);
        set_gpr(ctx, reg::a1, bank_message::at(p));
        set_gpr(ctx, reg::a2, 1);
        GVDA_CALL(osCreateMesgQueue_velkor);
        // Cleared before the request goes out, because the tick treats any nonzero word here as a
        // finished transfer.
        bank_message::store(rdram, p, 0);
        // Four arguments fit in registers, so the fifth goes on the stack, and the frame has to
        // stay alive through the call.
        StackFrame frame(ctx, 0x20);
        set_gpr(ctx, reg::a0, p + bank_memory);
        set_gpr(ctx, reg::a1, p + bank_device);
        set_gpr(ctx, reg::a2, bank_remaining::at(p));
        set_gpr(ctx, reg::a3, p + bank_queue);
        sw(rdram, frame.outgoing_arg(0), p + bank_io_message);
        GVDA_CALL(func_80318130);
        return;
    }
    seq_player::flags::store(rdram, p, seq_player::flags::load(rdram, p) & ~player_bank_arriving);
    // The bank is registered under the loading number, which is a separate field from the bank
    // that the tick checks later.
    const uint32_t b = seq_player::loading_bank::load(rdram, p);
    const uint32_t bank = bank_address::load(rdram, p);
    const uint8_t instruments = seq_player::instrument_count::load(rdram, p);
    const uint8_t percussion = seq_player::percussion_count::load(rdram, p);
    set_gpr(ctx, reg::a0, bank);
    // Second word of the bank's 8-byte table entry.
    set_gpr(ctx, reg::a1, lw(rdram, lw(rdram, global::address_sample_table) + 8 * b + 4));
    set_gpr(ctx, reg::a2, instruments);
    set_gpr(ctx, reg::a3, percussion);
    GVDA_CALL(func_803188F4);
    // Twelve bytes per entry: bank 3 starts at +36.
    const uint32_t summary = lw(rdram, global::bank_records) + 12 * b;
    summary_instruments::store(rdram, summary, instruments);
    summary_percussion::store(rdram, summary, percussion);
    summary_instrument_list::store(rdram, summary, bank + 4);
    // Read after func_803188F4, so it takes whatever that call leaves in the bank's first word.
    // The instrument list starts in the word after it.
    summary_percussion_list::store(rdram, summary, lw(rdram, bank));
    // Last, so the bank counts as loaded only once its summary is filled in.
    sb(rdram, bank_status + b, status_loaded);
}

} // namespace

// One tick of the sequence player a0.
GVDA_FUNC(func_8031D9EC) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint8_t flags = seq_player::flags::load(rdram, p);
    if ((flags & player_enabled) == 0) {
        return;
    }
    if ((flags & player_bank_arriving) != 0) {
        if (bank_message::load(rdram, p) != 0) {
            continue_bank_load(rdram, ctx, p);
        }
        // Leaves even on the tick that completes the bank, so the script can start on the next
        // call at the earliest.
        return;
    }
    const uint32_t sequence = seq_player::sequence::load(rdram, p);
    if ((flags & player_sequence_arriving) != 0) {
        if (sequence_message::load(rdram, p) == 0) {
            return;
        }
        seq_player::flags::store(rdram, p, flags & ~player_sequence_arriving);
        sb(rdram, sequence_status + sequence, status_loaded);
    }
    const uint32_t bank = seq_player::bank::load(rdram, p);
    // Both must be loaded. State 0 or 1 for either one stops the player rather than making it
    // wait.
    if (lbu(rdram, sequence_status + sequence) < status_loaded || lbu(rdram, bank_status + bank) < status_loaded) {
        stop_player(rdram, ctx, p);
        return;
    }
    // States above 2 pass the test too and are brought back to 2 here.
    sb(rdram, sequence_status + sequence, status_loaded);
    sb(rdram, bank_status + bank, status_loaded);
    // Mute alone does not pause: bit 0x80 of field_04 must be set as well. The return comes before
    // the accumulator, so a paused player keeps its place in time.
    if ((seq_player::flags::load(rdram, p) & player_muted) != 0 && (seq_player::field_04::load(rdram, p) & 0x80) != 0) {
        return;
    }
    // Turns a constant call rate into tempo ticks. For example, with a threshold of 14000 and a
    // tempo of 5760 the sums are 5760, 11520 and 17280; the third call ticks and carries 3280
    // over.
    const uint16_t accumulator =
        static_cast<uint16_t>(seq_player::tempo_accumulator::load(rdram, p) + seq_player::tempo::load(rdram, p));
    const int32_t threshold = lh(rdram, tempo_threshold);
    if (static_cast<int32_t>(accumulator) < threshold) {
        seq_player::tempo_accumulator::store(rdram, p, accumulator);
        return;
    }
    // Subtracting instead of clearing keeps the remainder, so the average tick rate follows the
    // tempo exactly.
    seq_player::tempo_accumulator::store(rdram, p, static_cast<uint16_t>(accumulator - threshold));
    const uint16_t wait = seq_player::wait::load(rdram, p);
    // Waits of 0 and 1 both run the script now, which is why a reset player with wait 0 starts on
    // its first tick.
    if (wait >= 2) {
        seq_player::wait::store(rdram, p, static_cast<uint16_t>(wait - 1));
    } else {
        run_script(rdram, ctx, p);
    }
    // Runs after the script and reads the slots afresh, so a channel placed there by this tick's
    // script is processed in the same tick. It also runs on ticks where the script is still
    // waiting.
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t channel = lw(rdram, p + seq_player::channels + 4 * i);
        if (channel != channel_none) {
            set_gpr(ctx, reg::a0, channel);
            GVDA_CALL(func_8031D08C);
        }
    }
}

// Per audio frame: every enabled player's tick and fade, then the voices.
GVDA_FUNC(func_8031E240) {
    for (uint32_t i = 0; i < player_count; ++i) {
        const uint32_t p = players + seq_player::size * i;
        // Tested before the tick only, so func_8031AEE8 is still called for a player that the tick
        // has just stopped.
        if ((seq_player::flags::load(rdram, p) & player_enabled) != 0) {
            set_gpr(ctx, reg::a0, p);
            GVDA_CALL(func_8031D9EC);
            // Loaded again because the tick reuses a0 for its own calls.
            set_gpr(ctx, reg::a0, p);
            GVDA_CALL(func_8031AEE8);
        }
    }
    GVDA_CALL(func_8031AC34);
    GVDA_CALL(func_803199B8);
}

// Playback fields of player a0 back to their start values.
GVDA_FUNC(func_8031E2E8) {
    // Here a0 is a player index, not an address as in func_8031D9EC: index 2 lies at +0x280.
    const uint32_t p = players + seq_player::size * gpr(ctx, reg::a0);
    // Only the mute bit is cleared; the enabled and arriving bits survive this reset.
    seq_player::flags::store(rdram, p, seq_player::flags::load(rdram, p) & ~player_muted);
    seq_player::fade_state::store(rdram, p, 0);
    seq_player::field_03::store(rdram, p, 0);
    seq_player::field_04::store(rdram, p, initial_field_04);
    seq_player::tempo::store(rdram, p, initial_tempo);
    seq_player::tempo_accumulator::store(rdram, p, 0);
    seq_player::fade_frames::store(rdram, p, 0);
    seq_player::field_10::store(rdram, p, 0);
    seq_player::wait::store(rdram, p, 0);
    seq_player::table_88::store(rdram, p, global::data_80333b94);
    seq_player::table_8c::store(rdram, p, global::data_80333ba4);
    seq_player::volume::store(rdram, p, 1.0f);
    seq_player::volume_step::store(rdram, p, 0.0f);
    seq_player::target_volume::store(rdram, p, 0.0f);
    seq_player::field_24::store(rdram, p, 0.5f);
}

// One-time set-up of the channels, the layers and the three players. Each channel's work
// area is cleared up to the end of its own record.
GVDA_FUNC(func_8031E374) {
    for (uint32_t i = 0; i < channel_count; ++i) {
        const uint32_t c = global::channel_records + channel_size * i;
        sb(rdram, c, lbu(rdram, c) & ~0x80);
        sw(rdram, c + channel_owner, 0);
    }
    for (uint32_t i = 0; i < channel_count; ++i) {
        const uint32_t c = global::channel_records + channel_size * i;
        // Stopping at the record size matters: one more word would clear the start of the next
        // channel, or the memory after the last one.
        for (uint32_t at = channel_work; at < channel_size; at += 4) {
            sw(rdram, c + at, 0);
        }
    }
    GVDA_CALL(func_8031BF94);
    for (uint32_t i = 0; i < layer_count; ++i) {
        const uint32_t l = layers + layer_size * i;
        sb(rdram, l, lbu(rdram, l) & ~0x80);
        sw(rdram, l + layer_channel, 0);
    }
    for (uint32_t i = 0; i < player_count; ++i) {
        const uint32_t p = players + seq_player::size * i;
        for (uint32_t k = 0; k < 16; ++k) {
            // Must be the marker address rather than 0, since the tick and script follow any slot
            // that differs from it.
            sw(rdram, p + seq_player::channels + 4 * k, channel_none);
        }
        seq_player::variable::store(rdram, p, 0xFF);
        // An arriving bit left set would make the tick look for a transfer message instead of
        // playing.
        seq_player::flags::store(rdram, p, seq_player::flags::load(rdram, p) & ~(player_sequence_arriving | player_bank_arriving));
        set_gpr(ctx, reg::a0, p + seq_player::voice_pool);
        GVDA_CALL(func_8031A264);
        set_gpr(ctx, reg::a0, i);
        // Passes the index, not the address used for the pool just above.
        GVDA_CALL(func_8031E2E8);
    }
}

// Counts up to the item counts of the sequence and bank caches to no effect; v0 = v1 = 40.
GVDA_FUNC(func_8031E4F0) {
    set_gpr(ctx, reg::v0, 40);
    set_gpr(ctx, reg::v1, 40);
}
