// Layer script interpreter.
#include "13_101.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

// Runs one tick of a layer, a script that plays one note after another on a channel. While a
// note's delay lasts, the tick counts it down and releases the note when its gate is reached;
// otherwise it reads commands that change the layer record until one gives a note or a rest. A
// note is resolved through the bank's instrument or drum tables into a sound and a pitch, and a
// note record is then requested for it. All lasting state sits in guest memory, in layer, channel
// and player records linked upward by address.
constexpr uint32_t pitch_table = 0x80333994;            // f32[128] by note number
constexpr uint32_t tempo_threshold = g::pan_mode;       // s16 at 0x80226B7C
// Also the cap on commands in one tick, so a script that jumps in a circle without reaching a note
// ends with the layer disabled instead of hanging.
constexpr uint32_t script_window = 0x10000;             // the bytes u16 offsets reach
// Four return words from +0x58 end where the loop counters begin, and four counter bytes from
// +0x68 end at the depth byte. A fifth level would overwrite those neighbours.
constexpr uint32_t stack_entries = 4;

// These bits sit in the top byte of the word at +0. Its other three bytes are separate fields, so
// flags must be changed by masking, not by storing a whole new word.
constexpr uint32_t enabled = 0x80000000u, stopped = 0x20000000u, legato = 0x10000000u;

// Layer record.
using flags = Field<uint32_t, 0x00>;
using keep_note = Field<uint8_t, 0x01>;
using gate = Field<uint8_t, 0x02>;
using porta_note = Field<uint8_t, 0x03>;
using porta_mode = Field<uint8_t, 0x04>;
using porta_position = Field<float, 0x08>;
using porta_speed = Field<float, 0x0C>;
using porta_extent = Field<float, 0x10>;
using sound_byte = Field<uint8_t, 0x14>;
using sound_word = Field<uint32_t, 0x18>;
using porta_time = Field<uint16_t, 0x1C>;
using transposition = Field<int16_t, 0x1E>;
using pitch = Field<float, 0x20>;
using velocity = Field<float, 0x24>;
using pan = Field<float, 0x28>;
using short_delay = Field<int16_t, 0x38>;
using last_delay = Field<int16_t, 0x3A>;
using delay = Field<int16_t, 0x3C>;
using gate_counter = Field<int16_t, 0x3E>;
using started_delay = Field<int16_t, 0x40>;
using note_record = Field<uint32_t, 0x44>;
using instrument = Field<uint32_t, 0x48>;
using sound = Field<uint32_t, 0x4C>;
using channel_record = Field<uint32_t, 0x50>;
using position = Field<uint32_t, 0x54>;
constexpr uint32_t return_stack = 0x58;
constexpr uint32_t loop_counters = 0x68;
using depth = Field<uint8_t, 0x6C>;

// Channel and sequence player.
using channel_flags = Field<uint32_t, 0x00>;
using channel_mute = Field<uint8_t, 0x02>;
using channel_bank = Field<uint8_t, 0x05>;
using channel_selector = Field<int16_t, 0x18>;
using channel_transposition = Field<int16_t, 0x1A>;
using channel_instrument = Field<uint32_t, 0x3C>;
using channel_player = Field<uint32_t, 0x40>;
using player_flags = Field<uint32_t, 0x00>;
using player_tempo = Field<uint16_t, 0x0A>;
using player_transposition = Field<int16_t, 0x10>;
using player_data = Field<uint32_t, 0x14>;
using player_velocities = Field<uint32_t, 0x88>;
using player_durations = Field<uint32_t, 0x8C>;

// A cursor over one layer's script. It holds the layer's address but no copy of the position or
// flags, so direct stores and changes made by called routines are seen at once.
class Layer {
public:
    Layer(uint8_t* rdram, velkor_context* ctx, uint32_t l) : rdram_(rdram), ctx_(ctx), l_(l) {}

    uint32_t u8() {
        const uint32_t at = position::load(rdram_, l_);
        position::store(rdram_, l_, at + 1);
        return lbu(rdram_, at);
    }
    uint32_t u16() {
        // The high byte comes first and is read in its own statement, because C++ does not fix the
        // order of two reads inside one such expression.
        const uint32_t hi = u8();
        return (hi << 8) | u8();
    }
    uint32_t var() {
        // One byte for values up to 127, two when the top bit is set: 0x81 0x2C gives 1 * 256 + 44
        // = 300. The largest result, 32767, still fits the signed 16-bit delay fields.
        const uint32_t b = u8();
        return (b & 0x80) != 0 ? ((b & 0x7F) << 8) | u8() : b;
    }
    void set(uint32_t bits) { flags::store(rdram_, l_, flags::load(rdram_, l_) | bits); }
    void clear(uint32_t bits) { flags::store(rdram_, l_, flags::load(rdram_, l_) & ~bits); }
    bool has(uint32_t bits) const { return (flags::load(rdram_, l_) & bits) != 0; }
    void release() { call(rdram_, ctx_, GVDA_SLOT(func_80319F64), {l_}); }
    void disable() { call(rdram_, ctx_, GVDA_SLOT(func_8031BA30), {l_}); }
    uint32_t stack_entry(uint32_t k) const { return l_ + return_stack + 4 * k; }
    uint32_t address() const { return l_; }

private:
    uint8_t* rdram_;
    velkor_context* ctx_;
    uint32_t l_;
};

float squared(uint32_t v) { return static_cast<float>(v * v); }
// n must be below 128, the length of the table.
float ratio(uint8_t* rdram, uint32_t n) { return lwc1(rdram, pitch_table + 4 * n); }
uint32_t bank_entry(uint8_t* rdram, uint32_t channel) {
    return lw(rdram, g::bank_records) + 12 * channel_bank::load(rdram, channel);
}

// 0xC6: instrument i of the channel's bank, clamped, searched downward and range-checked.
void select_instrument(uint8_t* rdram, uint32_t l, uint32_t channel, uint32_t i) {
    // 127 and above leave the layer's present instrument as it is.
    if (i >= 127) {
        return;
    }
    const uint32_t entry = bank_entry(rdram, channel);
    const uint32_t count = lbu(rdram, entry + 1);
    if (i >= count) {
        if (count == 0) {
            return;
        }
        i = count - 1;
    }
    const uint32_t list = lw(rdram, entry + 4);
    uint8_t k = static_cast<uint8_t>(i);
    uint32_t p = lw(rdram, list + 4 * k);
    // An empty slot falls back to the nearest filled one below: if 5 and 4 are empty, a request
    // for 5 takes 3.
    while (p == 0 && k != 0) {
        --k;
        p = lw(rdram, list + 4 * k);
    }
    if (p == 0) {
        // k now matters just for the failure word, which becomes 0x200FF.
        k = 255; // the 8-bit search count passed below 0
    }
    const uint32_t start1 = lw(rdram, g::bank_cache + 0x04), length1 = lw(rdram, g::bank_cache + 0x0C);
    const uint32_t start2 = lw(rdram, g::bank_cache + 0x198), length2 = lw(rdram, g::bank_cache + 0x1A0);
    // The instrument is accepted if its address lies in either of two bank regions, both ends
    // included.
    if ((start1 <= p && p <= start1 + length1) || (start2 <= p && p <= start2 + length2)) {
        sound_word::store(rdram, l, lw(rdram, p + 4));
        sound_byte::store(rdram, l, lbu(rdram, p + 3));
        instrument::store(rdram, l, p);
    } else {
        sw(rdram, g::last_allocation_failure, 0x20000 + k);
        // With 0 here, later notes use the channel's instrument instead.
        instrument::store(rdram, l, 0);
    }
}

} // namespace

// One tick of the layer a0: its delay counted down, then its commands up to a note or
// a rest. A call beyond four levels, a loop end without a loop, or a tick that runs more
// commands than its script's 64 KB can hold stops the layer.
GVDA_FUNC(func_8031C0C4) {
    const uint32_t l = gpr(ctx, reg::a0);
    Layer layer(rdram, ctx, l);
    // Stays true unless the instrument path finds a different sound, so drums do not change it.
    bool same_sound = true;
    if (!layer.has(enabled)) {
        return;
    }
    if (delay::load(rdram, l) > 1) {
        delay::store(rdram, l, static_cast<int16_t>(delay::load(rdram, l) - 1));
        // With a gate of 64 and a delay of 48 the counter is 12, so the note is released once 12
        // ticks remain. Setting stopped keeps the release from being repeated on the following
        // ticks.
        if (!layer.has(stopped) && gate_counter::load(rdram, l) >= delay::load(rdram, l)) {
            layer.release();
            layer.set(stopped);
        }
        return;
    }
    if (!layer.has(legato)) {
        layer.release();
    }
    // Modes 1 and 2 serve a single note and are dropped before the next commands are read; modes 3
    // to 5 stay until a command changes them.
    if ((porta_mode::load(rdram, l) & 0x7F) == 1 || (porta_mode::load(rdram, l) & 0x7F) == 2) {
        porta_mode::store(rdram, l, 0);
    }
    const uint32_t channel = channel_record::load(rdram, l);
    const uint32_t player = channel_player::load(rdram, channel);
    BoundedWalk walk(script_window, "layer script");
    uint32_t command = 0;
    for (;;) {
        if (!walk.next()) {
            layer.disable();
            return;
        }
        command = layer.u8();
        if (command < 0xC1) {
            break;
        }
        switch (command) {
        case 0xC1: velocity::store(rdram, l, squared(layer.u8())); break;
        // The byte is stored as 0 to 255, but the note sum is later cut to 8 bits, so 254 acts as
        // -2: key 60 gives 314, which becomes 58.
        case 0xC2: transposition::store(rdram, l, static_cast<int16_t>(layer.u8())); break;
        case 0xC3: short_delay::store(rdram, l, static_cast<int16_t>(layer.var())); break;
        case 0xC4:
        case 0xC5:
            if (command == 0xC4) {
                layer.set(legato);
            } else {
                layer.clear(legato);
            }
            layer.release();
            break;
        // The operand is read before the call, so the position moves past it even when the number
        // is ignored.
        case 0xC6: select_instrument(rdram, l, channel, layer.u8()); break;
        case 0xC7: {
            const uint32_t mode = layer.u8();
            porta_mode::store(rdram, l, static_cast<uint8_t>(mode));
            // The note operand follows the mode byte and precedes the time. The sum wraps at 8
            // bits, and a result of 128 or more becomes 0 to stay inside the pitch table.
            const auto n = static_cast<uint8_t>(player_transposition::load(rdram, player) +
                                                   channel_transposition::load(rdram, channel) + layer.u8() +
                                                   transposition::load(rdram, l));
            porta_note::store(rdram, l, n < 128 ? n : 0);
            // Bit 7 of the mode selects the form of the time: one byte for a share of the note's
            // delay, or a variable-length number for a fixed time.
            porta_time::store(rdram, l, static_cast<uint16_t>((mode & 0x80) != 0 ? layer.u8() : layer.var()));
            break;
        }
        case 0xC8: porta_mode::store(rdram, l, 0); break;
        case 0xC9: gate::store(rdram, l, static_cast<uint8_t>(layer.u8())); break;
        case 0xCA: pan::store(rdram, l, static_cast<float>(layer.u8()) * 0.0078125f); break;
        case 0xF7: {
            const uint32_t d = depth::load(rdram, l);
            if (d == 0) {
                layer.disable();
                return;
            }
            const uint32_t counter = l + loop_counters + d - 1;
            // A count of 3 plays the body three times, since the decrement comes after each pass.
            // A count of 0 wraps to 255 and gives 256 passes.
            sb(rdram, counter, static_cast<uint8_t>(lbu(rdram, counter) - 1));
            if (lbu(rdram, counter) != 0) {
                position::store(rdram, l, lw(rdram, layer.stack_entry(d - 1)));
            } else {
                depth::store(rdram, l, static_cast<uint8_t>(d - 1));
            }
            break;
        }
        case 0xF8:
        case 0xFC: {
            const uint32_t d = depth::load(rdram, l);
            if (d >= stack_entries) {
                layer.disable();
                return;
            }
            // The operand must be read before the position is saved, so that a return or a repeat
            // resumes after it. Loops and calls share one stack, but a call leaves its counter
            // byte unset.
            const uint32_t operand = command == 0xF8 ? layer.u8() : layer.u16();
            if (command == 0xF8) {
                sb(rdram, l + loop_counters + d, static_cast<uint8_t>(operand));
            }
            depth::store(rdram, l, static_cast<uint8_t>(d + 1));
            sw(rdram, layer.stack_entry(d), position::load(rdram, l));
            if (command == 0xFC) {
                position::store(rdram, l, player_data::load(rdram, player) + operand);
            }
            break;
        }
        case 0xFB: {
            // Read first because reading moves the position that the next line replaces. Offsets
            // count from the start of the player's data.
            const uint32_t offset = layer.u16();
            position::store(rdram, l, player_data::load(rdram, player) + offset);
            break;
        }
        case 0xFF: {
            const uint32_t d = depth::load(rdram, l);
            // At depth 0 there is nowhere to return to, so this command also serves as the end of
            // the script.
            if (d == 0) {
                layer.disable();
                return;
            }
            depth::store(rdram, l, static_cast<uint8_t>(d - 1));
            position::store(rdram, l, lw(rdram, layer.stack_entry(d - 1)));
            break;
        }
        default:
            if (command >= 0xD0 && command <= 0xDF) {
                velocity::store(rdram, l, squared(lbu(rdram, player_velocities::load(rdram, player) + (command & 0xF))));
            } else if (command >= 0xE0 && command <= 0xEF) {
                gate::store(rdram, l, lbu(rdram, player_durations::load(rdram, player) + (command & 0xF)));
            }
            break; // the other commands have no effect
        }
    }
    if (command == 0xC0) {
        delay::store(rdram, l, static_cast<int16_t>(layer.var()));
        layer.set(stopped);
    } else {
        // The top two bits pick the form and the low six the key: 0x7C is form 0x40 with key 60.
        const uint32_t form = command & 0xC0;
        const uint32_t key = command - form;
        int16_t d;
        // With this channel flag set, a note carries its own velocity, and its gate except in form
        // 0x40, which sets the gate to 0. Without it, velocity and gate keep the values set by
        // earlier commands.
        if ((channel_flags::load(rdram, channel) & 0x02000000) != 0) {
            uint32_t v;
            if (form == 0x00) {
                d = static_cast<int16_t>(layer.var());
                v = layer.u8();
                gate::store(rdram, l, static_cast<uint8_t>(layer.u8()));
                last_delay::store(rdram, l, d);
            } else if (form == 0x40) {
                d = static_cast<int16_t>(layer.var());
                v = layer.u8();
                gate::store(rdram, l, 0);
                last_delay::store(rdram, l, d);
            } else {
                // Form 0x80 has no delay operand; it reuses the delay stored by the last form that
                // had one.
                v = layer.u8();
                gate::store(rdram, l, static_cast<uint8_t>(layer.u8()));
                d = last_delay::load(rdram, l);
            }
            velocity::store(rdram, l, squared(v));
        } else if (form == 0x00) {
            d = static_cast<int16_t>(layer.var());
            last_delay::store(rdram, l, d);
        } else if (form == 0x40) {
            d = short_delay::load(rdram, l);
        } else {
            d = last_delay::load(rdram, l);
        }
        layer.clear(stopped);
        delay::store(rdram, l, d);
        // The gate is a fraction of 256, so the counter stays below a positive delay. Gate 0 gives
        // 0, which the countdown does not reach, and the note lasts its full delay.
        gate_counter::store(rdram, l, static_cast<int16_t>((gate::load(rdram, l) * d) / 256));
        const uint32_t ch_flags = channel_flags::load(rdram, channel);
        const bool muted = ((player_flags::load(rdram, player) & stopped) != 0 && (channel_mute::load(rdram, channel) & 0x40) != 0) ||
                           (ch_flags & 0x08000000) == 0 || (ch_flags & 0x10000000) != 0;
        // Muting comes after the delay is stored, so a silent layer keeps its timing with the
        // others.
        if (muted) {
            layer.set(stopped);
        } else if (channel_selector::load(rdram, channel) != 0) {
            const auto n = static_cast<uint8_t>(key + player_transposition::load(rdram, player) +
                                                   channel_transposition::load(rdram, channel) + transposition::load(rdram, l));
            // Stops the note before it can index past the 128 pitch entries.
            if (n >= 128) {
                layer.set(stopped);
                goto end_of_tick;
            }
            uint32_t ins = instrument::load(rdram, l);
            if (ins == 0) {
                ins = channel_instrument::load(rdram, channel);
            }
            const uint32_t mode = porta_mode::load(rdram, l);
            const uint32_t target = porta_note::load(rdram, l);
            // A sliding note picks its sound by the higher of its two ends, and both ends then
            // share that sound's tuning.
            const uint32_t k = mode == 0 ? n : std::max<uint32_t>(n, target);
            float tuning = 1.0f;
            uint32_t chosen = 0;
            if (ins != 0) {
                // With bounds 40 and 80, k up to 39 takes the first sound, 40 to 80 the second and
                // 81 upward the third. Without an instrument, chosen stays 0.
                chosen = k < lbu(rdram, ins + 1) ? ins + 8 : (k <= lbu(rdram, ins + 2) ? ins + 16 : ins + 24);
                tuning = lwc1(rdram, chosen + 4);
            }
            // Compared before the store below, which would make the two equal.
            same_sound = chosen == sound::load(rdram, l);
            sound::store(rdram, l, chosen);
            if (mode == 0) {
                pitch::store(rdram, l, ins != 0 ? ratio(rdram, n) * tuning : ratio(rdram, n));
            } else {
                const float a = ratio(rdram, n) * tuning, b = ratio(rdram, target) * tuning;
                const uint32_t m = mode & 0x7F;
                float start = a, to = a; // modes other than 1-5 do not slide
                if (m == 1 || m == 3 || m == 5) {
                    start = a;
                    to = b;
                } else if (m == 2 || m == 4) {
                    start = b;
                    to = a;
                }
                // The extent is the distance between the ends relative to the stored pitch, so
                // pitch * (1 + extent) gives start. For start 1.0 and to 0.5 it is 1.0.
                porta_extent::store(rdram, l, start / to - 1.0f);
                // 32512 is 127 * 256, so a time of 128 means half the delay: with tempo equal to
                // the threshold and a delay of 48, the speed is about 5.29 and covers 127 in 24
                // steps.
                const float speed =
                    (mode & 0x80) != 0
                        ? 32512.0f * static_cast<float>(player_tempo::load(rdram, player)) /
                              (static_cast<float>(lh(rdram, tempo_threshold)) * static_cast<float>(delay::load(rdram, l)) *
                               static_cast<float>(porta_time::load(rdram, l)))
                        : 127.0f / static_cast<float>(porta_time::load(rdram, l));
                porta_speed::store(rdram, l, speed);
                porta_position::store(rdram, l, 0.0f);
                pitch::store(rdram, l, to);
                // Mode 5 keeps this note as the other end of the next slide, which chains
                // successive notes.
                if (m == 5) {
                    porta_note::store(rdram, l, n);
                }
            }
            started_delay::store(rdram, l, delay::load(rdram, l));
        } else {
            // The key selects a drum and does not scale its pitch. The player's transposition is
            // left out, and numbers past the end take the last drum.
            uint32_t n = static_cast<uint8_t>(key + channel_transposition::load(rdram, channel) + transposition::load(rdram, l));
            const uint32_t entry = bank_entry(rdram, channel);
            const uint32_t count = lbu(rdram, entry + 2);
            if (n >= count) {
                if (count == 0) {
                    layer.set(stopped);
                    goto end_of_tick;
                }
                n = count - 1;
            }
            const uint32_t drum = lw(rdram, lw(rdram, entry + 8) + 4 * n);
            if (drum == 0) {
                layer.set(stopped);
            } else {
                sound_word::store(rdram, l, lw(rdram, drum + 0xC));
                sound_byte::store(rdram, l, lbu(rdram, drum));
                sound::store(rdram, l, drum + 4);
                pan::store(rdram, l, static_cast<float>(lbu(rdram, drum + 1)) * 0.0078125f);
                pitch::store(rdram, l, lwc1(rdram, drum + 8));
            }
            started_delay::store(rdram, l, delay::load(rdram, l));
        }
    }
end_of_tick:
    if (layer.has(stopped)) {
        // Without legato the old note was already released before the commands were read, so this
        // covers notes still held and legato layers.
        if (note_record::load(rdram, l) != 0 || layer.has(legato)) {
            layer.release();
        }
        return;
    }
    const uint32_t note = note_record::load(rdram, l);
    if (layer.has(legato) && note != 0 && keep_note::load(rdram, l) != 0) {
        // A legato layer keeps its sounding note when the sound is unchanged; with sound 0 the new
        // pitch still has to be passed on through func_8031A1D0. A changed sound needs a release
        // and a new note record.
        if (same_sound) {
            if (sound::load(rdram, l) == 0) {
                call(rdram, ctx, GVDA_SLOT(func_8031A1D0), {note, l});
            }
        } else {
            layer.release();
            note_record::store(rdram, l, call(rdram, ctx, GVDA_SLOT(func_8031A94C), {l}));
        }
    } else {
        note_record::store(rdram, l, call(rdram, ctx, GVDA_SLOT(func_8031A94C), {l}));
    }
    const uint32_t now = note_record::load(rdram, l);
    // The request can give 0, and the last call is made just for a note record whose +0x2C word
    // names this layer.
    if (now != 0 && lw(rdram, now + 0x2C) == l) {
        call(rdram, ctx, GVDA_SLOT(func_8031B4A0), {now});
    }
}
