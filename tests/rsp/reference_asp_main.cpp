// The audio microcode with plain per-sample loops on DMEM: the reference that the vectorised
// microcode is checked and measured against.
#include "reference_asp_main.h"

#include <algorithm>
#include <cstdio>

#include "ostrakern/rsp.h"
#include "ostrakern/rsp_memory.h"

namespace {

using namespace ostrakern::rsp::mem;

// DMEM layout of the audio microcode.
constexpr uint32_t k_command_table = 0x010;
// 64 rows of four 16-bit taps, picked by the top 6 bits of the position fraction.
constexpr uint32_t k_resample_table = 0x0C0;
constexpr uint32_t k_segment_table = 0x320;
constexpr uint32_t k_in = 0x360;
constexpr uint32_t k_out = 0x362;
constexpr uint32_t k_count = 0x364;
constexpr uint32_t k_volume_left = 0x366;
constexpr uint32_t k_volume_right = 0x368;
constexpr uint32_t k_aux_dry_right = 0x36A;
constexpr uint32_t k_aux_wet_left = 0x36C;
constexpr uint32_t k_aux_wet_right = 0x36E;
// Shares its four bytes with the left target and the high half of the left rate. A SET_VOLUME for
// the left target after SET_LOOP_STATE replaces the loop address, and the other way round.
constexpr uint32_t k_loop_state = 0x370;
constexpr uint32_t k_target_left = 0x370;
// The left rate lies at an address that is not a multiple of four and is kept as two halves; the
// right rate is a single word.
constexpr uint32_t k_rate_left_hi = 0x372;
constexpr uint32_t k_rate_left_lo = 0x374;
constexpr uint32_t k_target_right = 0x376;
constexpr uint32_t k_rate_right = 0x378;
constexpr uint32_t k_dry_gain = 0x37C;
constexpr uint32_t k_wet_gain = 0x37E;
// Holds 40 commands of 8 bytes and ends at 0x4C0, where the coefficients begin.
constexpr uint32_t k_command_buffer = 0x380;
constexpr uint32_t k_command_buffer_size = 320;
// ADPCM codebooks of 32 bytes each, or the four feedback coefficients of the filter; loading one
// replaces the other.
constexpr uint32_t k_coefficients = 0x4C0;
constexpr uint32_t k_buffer_base = 0x5C0;
// Work area for the state of the filter, resampler and envelope. Each command reloads or clears it
// first, so nothing is carried here from one command to the next.
constexpr uint32_t k_state = 0xF90;
constexpr uint32_t k_list_address = 0xFF0;
constexpr uint32_t k_list_size = 0xFF4;

// The flags are bits 16 to 23 of the first command word, and their meaning depends on the command.
constexpr uint8_t k_flag_init = 0x01;
constexpr uint8_t k_flag_loop = 0x02;
constexpr uint8_t k_flag_aux = 0x08;

// One lane of the vector unit's accumulator: 48 bits, wrapping.
inline int64_t acc48(int64_t value) { return (value << 16) >> 16; }

// The saturating pack of an accumulator lane into a signed 16-bit lane.
inline int16_t clamp16(int64_t value) {
    return int16_t(std::clamp<int64_t>(value, -32768, 32767));
}

inline int16_t sample(uint8_t* dmem, uint32_t address) { return int16_t(load16(dmem, address)); }
inline void put_sample(uint8_t* dmem, uint32_t address, int16_t value) { store16(dmem, address, uint16_t(value)); }

// Zero stays zero and exact multiples are kept: with a step of 16, 16 gives 16 and 17 gives 32.
inline uint32_t round_up(uint32_t count, uint32_t step) { return (count + step - 1) / step * step; }

// The top byte selects the segment, the low 24 bits are the offset. With a base of 0x3FFF00 in
// segment 3, 0x03000105 gives 0x400005.
inline uint32_t segmented(uint8_t* dmem, uint32_t w1) {
    return load32(dmem, k_segment_table + 4 * (w1 >> 24)) + (w1 & 0xFFFFFF);
}

// Copies upwards one byte at a time, so overlapping ranges have a defined result: with dst one
// above src, the first byte spreads over the whole range.
void copy_dmem(uint8_t* dmem, uint32_t dst, uint32_t src, uint32_t length) {
    for (uint32_t i = 0; i < length; i++) {
        byte(dmem, dst + i) = byte(dmem, src + i);
    }
}

void interleave(uint8_t* dmem, uint32_t left, uint32_t right) {
    const uint32_t out = load16(dmem, k_out);
    // Whole rounds of 8 samples from each source; at least one round, as the loop
    // tests the count only after a round.
    const uint32_t rounds = std::max<uint32_t>(1, round_up(load16(dmem, k_count), 16) / 16);
    // Samples are read and written one by one, so an output that overlaps a source changes what
    // later steps read.
    for (uint32_t round = 0; round < rounds; round++) {
        for (uint32_t i = 0; i < 8; i++) {
            const uint32_t src = round * 16 + i * 2;
            const uint32_t dst = out + round * 32 + i * 4;
            put_sample(dmem, dst, sample(dmem, left + src));
            put_sample(dmem, dst + 2, sample(dmem, right + src));
        }
    }
}

void mix(uint8_t* dmem, int16_t gain, uint32_t src, uint32_t dst) {
    const uint32_t count = round_up(load16(dmem, k_count), 32);
    for (uint32_t i = 0; i < count; i += 2) {
        // Doubling the Q15 product puts the result in the upper 16 bits, and 0x8000 rounds it:
        // 1000 * 0x4000 * 2 + 0x8000, shifted by 16, gives 500.
        const int64_t product = int64_t(sample(dmem, src + i)) * gain * 2 + 0x8000;
        // The scaled source is not clamped by itself. Clamping only the sum lets 32768 plus a
        // negative sample come out exact.
        const int64_t sum = int64_t(sample(dmem, dst + i)) + (acc48(product) >> 16);
        put_sample(dmem, dst + i, clamp16(sum));
    }
}

// Expects the 32 bytes of previous output at the start of the output buffer and decodes behind
// them. Each frame turns 9 input bytes into 16 samples, in two groups of eight.
void decode_adpcm(uint8_t* dmem) {
    const uint32_t in = load16(dmem, k_in);
    const uint32_t out = load16(dmem, k_out);
    const uint32_t frames = round_up(load16(dmem, k_count), 32) / 32;
    // Only the last two of the 16 state samples take part in the prediction.
    int16_t prev2 = sample(dmem, out + 28);
    int16_t prev1 = sample(dmem, out + 30);
    for (uint32_t frame = 0; frame < frames; frame++) {
        const uint32_t src = in + frame * 9;
        const uint32_t dst = out + 32 + frame * 32;
        const uint8_t header = byte(dmem, src);
        // Scales above 12 have no multiplier on the console; they are taken as 12.
        const uint32_t scale = std::min<uint32_t>(header >> 4, 12);
        const uint32_t book = k_coefficients + 32 * (header & 0xF);
        // The whole frame is unpacked before any output is written, so output that overlaps this
        // frame's input does not disturb it.
        int32_t scaled[16];
        for (uint32_t i = 0; i < 16; i++) {
            const uint8_t packed = byte(dmem, src + 1 + i / 2);
            // Even samples use the high nibble, odd ones the low nibble moved up; the signed shift
            // then extends the sign. Byte 0x78 gives 0x70 >> 4 = 7, then 0x80 as -128 >> 4 = -8.
            const int32_t nibble = int32_t(int8_t(uint8_t((i & 1) ? packed << 4 : packed & 0xF0)) >> 4);
            scaled[i] = nibble * (1 << scale);
        }
        for (uint32_t group = 0; group < 2; group++) {
            const int32_t* input = scaled + group * 8;
            // Held back until all eight samples are done, so output that overlaps the codebook
            // cannot affect the group being computed.
            int16_t result[8];
            for (uint32_t j = 0; j < 8; j++) {
                // Coefficients are Q11, so the input is shifted up by 11 to match. The first row
                // weights the older previous sample, the second row the newer one.
                int64_t acc = int64_t(sample(dmem, book + 2 * j)) * prev2 +
                              int64_t(sample(dmem, book + 16 + 2 * j)) * prev1 + (int64_t(input[j]) << 11);
                // Adds the scaled inputs that came earlier in the group, not their decoded
                // results. The nearest one gets entry 0 of the second row: for j = 2, input 1 uses
                // entry 0 and input 0 entry 1.
                for (uint32_t k = 0; k < j; k++) {
                    acc += int64_t(sample(dmem, book + 16 + 2 * (j - 1 - k))) * input[k];
                }
                result[j] = clamp16(acc48(acc) >> 11);
            }
            for (uint32_t j = 0; j < 8; j++) {
                put_sample(dmem, dst + group * 16 + 2 * j, result[j]);
            }
            prev2 = result[6];
            prev1 = result[7];
        }
    }
}

// Each output is the scaled input plus four weighted earlier outputs. The history runs from oldest
// to newest, so coefficient 0 applies to the newest.
void filter(uint8_t* dmem, uint16_t gain) {
    const uint32_t in = load16(dmem, k_in);
    const uint32_t out = load16(dmem, k_out);
    const uint32_t count = round_up(load16(dmem, k_count), 16);
    // Q15 after the factor of four: 0x2000 becomes 0x8000, a gain of exactly one. The gain is
    // unsigned, so it cannot invert the signal.
    const int64_t gain4 = int64_t(gain) * 4;
    int16_t history[4];
    for (uint32_t k = 0; k < 4; k++) {
        history[k] = sample(dmem, k_state + 2 * k);
    }
    for (uint32_t i = 0; i < count; i += 2) {
        int64_t acc = int64_t(sample(dmem, in + i)) * gain4;
        for (uint32_t k = 0; k < 4; k++) {
            acc += int64_t(sample(dmem, k_coefficients + 2 * k)) * history[3 - k];
        }
        const int16_t value = clamp16(acc48(acc) >> 15);
        put_sample(dmem, out + i, value);
        history[0] = history[1];
        history[1] = history[2];
        history[2] = history[3];
        history[3] = value;
    }
    for (uint32_t k = 0; k < 4; k++) {
        put_sample(dmem, k_state + 2 * k, history[k]);
    }
}

// Resampler state at 0xF90: the last 4 input samples, the position fraction (0xF98),
// the loop's step back in bytes (0xF9A) and 16 loop bytes (0xFA0).
void resample(uint8_t* dmem, uint8_t flags, uint16_t pitch) {
    uint32_t start = load16(dmem, k_in);
    const uint32_t out = load16(dmem, k_out);
    const uint32_t count = round_up(load16(dmem, k_count), 16);
    // The loop bytes go in front of the original start and only then does the start move back, so
    // the resampler runs through them before the new input. In the other order they would land too
    // low.
    if (flags & k_flag_loop) {
        copy_dmem(dmem, start - 16, k_state + 0x10, 16);
        start -= load16(dmem, k_state + 0x0A);
    }
    // Puts the history directly before the input, so the filter can read across the border as if
    // it were one buffer.
    copy_dmem(dmem, start - 8, k_state, 8);
    uint32_t position = start - 8;
    uint32_t fraction = load16(dmem, k_state + 0x08);
    // A pitch of 0x8000 becomes 0x10000, one input sample per output.
    const uint32_t step = uint32_t(pitch) << 1;
    for (uint32_t i = 0; i < count; i += 2) {
        const uint32_t taps = k_resample_table + (fraction >> 10) * 8;
        int64_t acc = 0;
        for (uint32_t k = 0; k < 4; k++) {
            acc += int64_t(sample(dmem, position + 2 * k)) * sample(dmem, taps + 2 * k);
        }
        put_sample(dmem, out + i, clamp16(acc48(acc) >> 15));
        // Whole samples move the position and the rest stays in the fraction: 0x8000 plus a step
        // of 0xC000 is 0x14000, so the position moves one sample, 2 bytes, and 0x4000 remains.
        fraction += step;
        position += (fraction >> 16) * 2;
        fraction &= 0xFFFF;
    }
    // The four samples at the final position become the next call's history. Only these and the
    // fraction are updated; the other state bytes go back as they were loaded or cleared.
    copy_dmem(dmem, k_state, position, 8);
    store16(dmem, k_state + 0x08, uint16_t(fraction));
}

// Envelope state at 0xF90: volumes (Q16.16) and rates (Q16.16) of both sides, their
// targets and the dry and wet gains.
struct Envelope {
    int32_t volume[2];
    uint32_t rate[2];
    int16_t target[2];
    int16_t dry;
    int16_t wet;
};

// Uses the first 24 bytes of the state: two volumes, two rates, two targets, then the gains.
// store_envelope must keep the same layout, because the state returns from RDRAM on the next call.
Envelope load_envelope(uint8_t* dmem) {
    Envelope e{};
    for (uint32_t side = 0; side < 2; side++) {
        e.volume[side] = int32_t(load32(dmem, k_state + 4 * side));
        e.rate[side] = load32(dmem, k_state + 8 + 4 * side);
        e.target[side] = sample(dmem, k_state + 16 + 2 * side);
    }
    e.dry = sample(dmem, k_state + 20);
    e.wet = sample(dmem, k_state + 22);
    return e;
}

void store_envelope(uint8_t* dmem, const Envelope& e) {
    for (uint32_t side = 0; side < 2; side++) {
        store32(dmem, k_state + 4 * side, uint32_t(e.volume[side]));
        store32(dmem, k_state + 8 + 4 * side, e.rate[side]);
        put_sample(dmem, k_state + 16 + 2 * side, e.target[side]);
    }
    put_sample(dmem, k_state + 20, e.dry);
    put_sample(dmem, k_state + 22, e.wet);
}

Envelope envelope_from_settings(uint8_t* dmem) {
    Envelope e{};
    // The setting is the integer part of the volume; the fraction starts at zero.
    e.volume[0] = int32_t(uint32_t(load16(dmem, k_volume_left)) << 16);
    e.volume[1] = int32_t(uint32_t(load16(dmem, k_volume_right)) << 16);
    e.rate[0] = (uint32_t(load16(dmem, k_rate_left_hi)) << 16) | load16(dmem, k_rate_left_lo);
    e.rate[1] = load32(dmem, k_rate_right);
    e.target[0] = sample(dmem, k_target_left);
    e.target[1] = sample(dmem, k_target_right);
    e.dry = sample(dmem, k_dry_gain);
    e.wet = sample(dmem, k_wet_gain);
    return e;
}

// One step of a volume ramp: scale by the rate and stop at the target.
inline int32_t ramp(int32_t volume, uint32_t rate, int16_t target) {
    const int64_t next = (int64_t(volume) * int64_t(rate)) >> 16;
    const int64_t goal = int64_t(target) << 16;
    // Stops on the target instead of stepping past it: 0x5F00 * 1.0625 is 0x64F0, so with a target
    // of 0x6000 the result is 0x6000. A volume already above the target is held, not pulled back.
    // The falling case mirrors this, and a rate of exactly 0x10000 leaves the volume as it is.
    if (rate > 0x10000 && (volume >= goal || next > goal)) {
        return int32_t(std::max<int64_t>(goal, volume));
    }
    if (rate < 0x10000 && (volume <= goal || next < goal)) {
        return int32_t(std::min<int64_t>(goal, volume));
    }
    return int32_t(next);
}

void envelope_mix(uint8_t* dmem, Envelope& e) {
    const uint32_t in = load16(dmem, k_in);
    // Indexed by side: 0 and 1 are the dry outputs, left and right, and side + 2 is the matching
    // wet output.
    const uint32_t outputs[4] = {load16(dmem, k_out), load16(dmem, k_aux_dry_right), load16(dmem, k_aux_wet_left),
                                 load16(dmem, k_aux_wet_right)};
    const uint32_t count = round_up(load16(dmem, k_count), 16);
    for (uint32_t i = 0; i < count; i += 2) {
        // Read once for both sides, so an output that shares the input buffer does not change the
        // sample before the right side uses it.
        const int64_t s = sample(dmem, in + i);
        for (uint32_t side = 0; side < 2; side++) {
            // The volume steps before it is applied, so even the first sample gets a ramped
            // volume.
            e.volume[side] = ramp(e.volume[side], e.rate[side], e.target[side]);
            const int64_t voiced = clamp16((s * (e.volume[side] >> 16)) >> 15);
            const uint32_t dry = outputs[side] + i;
            const uint32_t wet = outputs[2 + side] + i;
            // Each output is read, added to and stored before the next one. When several outputs
            // are the same buffer they add up in this order: left dry, left wet, right dry, right
            // wet.
            put_sample(dmem, dry, clamp16(sample(dmem, dry) + ((voiced * e.dry) >> 15)));
            put_sample(dmem, wet, clamp16(sample(dmem, wet) + ((voiced * e.wet) >> 15)));
        }
    }
}

} // namespace

// Interprets the command list through a dispatch switch that stands in for the microcode's
// indirect jumps. Returns 1 at the end of the list and 3 when a jump target has no case.
int rsp_test::reference_aspMain_run(uint8_t* rdram, uint32_t ucode) {
    (void)ucode;
    uint8_t* const dmem = ostrakern::rsp::dmem();
    uint32_t r[32] = {};
    // Declared before the first jump, because C++ does not allow a goto to skip an initialisation
    // in the same scope.
    uint32_t w0 = 0;
    uint32_t w1 = 0;
    uint8_t flags = 0;

    // r20: command pointer in DMEM, r21: bytes left in the chunk, r22: bytes left in the
    // list, r23: list address, r24/r25: the command words, r30: indirect jump target,
    // r31: return address.
    r[30] = 0x10C0;
    goto dispatch;

L_10C0:
    // Makes segment 0 start at zero, so an address with a zero top byte is used as it stands.
    store32(dmem, k_segment_table, 0);
    r[23] = load32(dmem, k_list_address);
    r[22] = load32(dmem, k_list_size);
L_1130:
    // Fetches at most one buffer of commands. r23 moves on with every command, so on return here
    // it already points at the next chunk.
    r[21] = std::min(r[22], k_command_buffer_size);
    dma_read(dmem, rdram, k_command_buffer, r[23], r[21]);
    r[20] = k_command_buffer;
next_command:
    // Compared as signed because a size that is not a multiple of 8 goes below zero: 12 bytes left
    // become 4, then -4, which must still end the chunk.
    if (int32_t(r[21]) <= 0) {
        if (int32_t(r[22]) > 0) {
            r[30] = 0x1130;
            goto dispatch;
        }
        return 1;
    }
    w0 = r[24] = load32(dmem, r[20]);
    w1 = r[25] = load32(dmem, r[20] + 4);
    flags = uint8_t(w0 >> 16);
    r[20] += 8;
    r[23] += 8;
    r[21] -= 8;
    r[22] -= 8;
    // Handler addresses come from a table in DMEM. The command number is cut to 7 bits, so its top
    // bit has no effect.
    r[30] = load16(dmem, k_command_table + 2 * ((w0 >> 24) & 0x7F));
    goto dispatch;

L_1178: // waits for the DMA (already complete) and returns through r31
    r[30] = r[31];
    goto dispatch;

L_1118: // NOOP
    goto next_command;

L_11DC: // CLEAR_BUFFER
    for (uint32_t i = 0, n = round_up(w1 & 0xFFFF, 16); i < n; i++) {
        byte(dmem, (w0 & 0xFFFF) + k_buffer_base + i) = 0;
    }
    goto next_command;

L_1214: // LOAD_BUFFER
    r[3] = load16(dmem, k_count);
    if (r[3] == 0) {
        goto next_command;
    }
    dma_read(dmem, rdram, load16(dmem, k_in), segmented(dmem, w1), r[3]);
    // Sets the address to continue at; L_1178 copies it to r30 and dispatches there. The other DMA
    // commands follow the same pattern.
    r[31] = 0x1240;
    goto L_1178;
L_1240:
    goto next_command;

L_1254: // SAVE_BUFFER
    r[3] = load16(dmem, k_count);
    if (r[3] == 0) {
        goto next_command;
    }
    dma_write(dmem, rdram, load16(dmem, k_out), segmented(dmem, w1), r[3]);
    r[31] = 0x1280;
    goto L_1178;
L_1280:
    goto next_command;

L_1294: // LOAD_COEFFICIENTS
    // The length comes from the command itself, so the current buffer settings do not matter here.
    dma_read(dmem, rdram, k_coefficients, segmented(dmem, w1), w0 & 0xFFFF);
    r[31] = 0x12BC;
    goto L_1178;
L_12BC:
    goto next_command;

L_12D0: // SET_SEGMENT
    store32(dmem, k_segment_table + 4 * (w1 >> 24), w1 & 0xFFFFFF);
    goto next_command;

L_12EC: // SET_BUFFERS
    if (flags & k_flag_aux) {
        store16(dmem, k_aux_dry_right, uint16_t((w0 & 0xFFFF) + k_buffer_base));
        store16(dmem, k_aux_wet_left, uint16_t((w1 >> 16) + k_buffer_base));
        store16(dmem, k_aux_wet_right, uint16_t((w1 & 0xFFFF) + k_buffer_base));
    } else {
        // The sum is stored in 16 bits and wraps: offset 0xFFFF gives 0x105BF, kept as 0x05BF.
        store16(dmem, k_in, uint16_t((w0 & 0xFFFF) + k_buffer_base));
        store16(dmem, k_out, uint16_t((w1 >> 16) + k_buffer_base));
        store16(dmem, k_count, uint16_t(w1 & 0xFFFF));
    }
    goto next_command;

L_1328: // SET_VOLUME
    // Tested from the highest bit down, so 0x08 wins over the others. Bit 0x02 selects the left
    // side both for volumes and for targets with their rates.
    if (flags & 0x08) {
        store16(dmem, k_dry_gain, uint16_t(w0));
        store16(dmem, k_wet_gain, uint16_t(w1));
    } else if (flags & 0x04) {
        store16(dmem, (flags & 0x02) ? k_volume_left : k_volume_right, uint16_t(w0));
    } else if (flags & 0x02) {
        store16(dmem, k_target_left, uint16_t(w0));
        store16(dmem, k_rate_left_hi, uint16_t(w1 >> 16));
        store16(dmem, k_rate_left_lo, uint16_t(w1));
    } else {
        store16(dmem, k_target_right, uint16_t(w0));
        store32(dmem, k_rate_right, w1);
    }
    goto next_command;

L_138C: // INTERLEAVE
    interleave(dmem, (w1 >> 16) + k_buffer_base, (w1 & 0xFFFF) + k_buffer_base);
    goto next_command;

L_140C: // COPY_BUFFER
    copy_dmem(dmem, (w1 >> 16) + k_buffer_base, (w0 & 0xFFFF) + k_buffer_base, round_up(w1 & 0xFFFF, 16));
    goto next_command;

L_144C: // SET_LOOP_STATE
    // The segment is resolved now, so changing it later does not move the loop address.
    store32(dmem, k_loop_state, segmented(dmem, w1));
    goto next_command;

L_1470: // DECODE_ADPCM
    r[4] = load16(dmem, k_out);
    if (flags & k_flag_init) {
        for (uint32_t i = 0; i < 32; i++) {
            byte(dmem, r[4] + i) = 0;
        }
        goto L_14FC;
    }
    r[5] = (flags & k_flag_loop) ? load32(dmem, k_loop_state) : segmented(dmem, w1);
    dma_read(dmem, rdram, r[4], r[5], 32);
    r[31] = 0x14FC;
    goto L_1178;
L_14FC:
    decode_adpcm(dmem);
    // Picks the last 32 bytes of state plus output: with the output at 0x100 and a count of 64,
    // the samples fill 0x120 to 0x15F and 0x140 is saved. With a count of zero the loaded state
    // itself is written back.
    r[4] = load16(dmem, k_out) + round_up(load16(dmem, k_count), 32);
    dma_write(dmem, rdram, r[4], segmented(dmem, w1), 32);
    r[31] = 0x16F8;
    goto L_1178;
L_16F8:
    goto next_command;

L_170C: // FILTER
    if (flags & k_flag_init) {
        for (uint32_t i = 0; i < 8; i++) {
            byte(dmem, k_state + i) = 0;
        }
        goto L_1790;
    }
    dma_read(dmem, rdram, k_state, segmented(dmem, w1), 8);
    r[31] = 0x1790;
    goto L_1178;
L_1790:
    filter(dmem, uint16_t(w0));
    dma_write(dmem, rdram, k_state, segmented(dmem, w1), 8);
    r[31] = 0x1868;
    goto L_1178;
L_1868:
    goto next_command;

L_187C: // RESAMPLE
    if (flags & k_flag_init) {
        for (uint32_t i = 0; i < 32; i++) {
            byte(dmem, k_state + i) = 0;
        }
        goto L_18C8;
    }
    dma_read(dmem, rdram, k_state, segmented(dmem, w1), 32);
    r[31] = 0x18C8;
    goto L_1178;
L_18C8:
    resample(dmem, flags, uint16_t(w0));
    dma_write(dmem, rdram, k_state, segmented(dmem, w1), 32);
    r[31] = 0x1B24;
    goto L_1178;
L_1B24:
    goto next_command;

L_1B38: // ENVELOPE_MIX
    if (flags & k_flag_init) {
        for (uint32_t i = 0; i < 80; i++) {
            byte(dmem, k_state + i) = 0;
        }
        // The SET_VOLUME values are read only on init. Later calls continue from the saved state,
        // so new settings wait for the next init.
        store_envelope(dmem, envelope_from_settings(dmem));
        goto L_1B8C;
    }
    dma_read(dmem, rdram, k_state, segmented(dmem, w1), 80);
    r[31] = 0x1B8C;
    goto L_1178;
L_1B8C:
    {
        // The braces end the lifetime of this variable before the next label; otherwise the jumps
        // to later labels would skip its initialisation.
        Envelope envelope = load_envelope(dmem);
        envelope_mix(dmem, envelope);
        store_envelope(dmem, envelope);
    }
    dma_write(dmem, rdram, k_state, segmented(dmem, w1), 80);
    r[31] = 0x1E10;
    goto L_1178;
L_1E10:
    goto next_command;

L_1E24: // MIX
    mix(dmem, int16_t(w0), (w1 >> 16) + k_buffer_base, (w1 & 0xFFFF) + k_buffer_base);
    goto next_command;

dispatch:
    // Only the low 12 bits select a label, so 0x10C0 and 0x00C0 are the same target. The message
    // below prints the full value.
    switch (r[30] & 0xFFF) {
        case 0x0C0: goto L_10C0;
        case 0x118: goto L_1118;
        case 0x130: goto L_1130;
        case 0x178: goto L_1178;
        case 0x1DC: goto L_11DC;
        case 0x214: goto L_1214;
        case 0x240: goto L_1240;
        case 0x254: goto L_1254;
        case 0x280: goto L_1280;
        case 0x294: goto L_1294;
        case 0x2BC: goto L_12BC;
        case 0x2D0: goto L_12D0;
        case 0x2EC: goto L_12EC;
        case 0x328: goto L_1328;
        case 0x38C: goto L_138C;
        case 0x40C: goto L_140C;
        case 0x44C: goto L_144C;
        case 0x470: goto L_1470;
        case 0x4FC: goto L_14FC;
        case 0x6F8: goto L_16F8;
        case 0x70C: goto L_170C;
        case 0x790: goto L_1790;
        case 0x868: goto L_1868;
        case 0x87C: goto L_187C;
        case 0x8C8: goto L_18C8;
        case 0xB24: goto L_1B24;
        case 0xB38: goto L_1B38;
        case 0xB8C: goto L_1B8C;
        case 0xE10: goto L_1E10;
        case 0xE24: goto L_1E24;
        default: break;
    }
    std::printf("Unhandled jump target 0x%04X in microcode reference_aspMain_run, coming from [%s:%d]\n", r[30], __FILE__, __LINE__);
    std::printf("Register dump: r0  = %08X r1  = %08X r2  = %08X r3  = %08X r4  = %08X r5  = %08X r6  = %08X r7  = %08X\n"
                "               r8  = %08X r9  = %08X r10 = %08X r11 = %08X r12 = %08X r13 = %08X r14 = %08X r15 = %08X\n"
                "               r16 = %08X r17 = %08X r18 = %08X r19 = %08X r20 = %08X r21 = %08X r22 = %08X r23 = %08X\n"
                "               r24 = %08X r25 = %08X r26 = %08X r27 = %08X r28 = %08X r29 = %08X r30 = %08X r31 = %08X\n",
                0u, r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15],
                r[16], r[17], r[18], r[19], r[20], r[21], r[22], r[23], r[24], r[25], r[26], r[27], r[28], r[29],
                r[30], r[31]);
    std::fflush(stdout);
    return 3;
}
