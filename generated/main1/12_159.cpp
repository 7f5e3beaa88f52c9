// Per-note synthesis commands.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_154.h"

using namespace gvda;
using namespace gvda::sound;

namespace {

// Builds the command list that turns the active notes into one update of interleaved two-channel
// output. For each active note whose bank is ready, func_80315590 prepares input samples, either
// decoded from compressed data or taken from the waveform loaded by func_80316010, then has them
// resampled and mixed, the latter through func_80316138. The command pointer threads through the
// helpers, which take it in a0 and hand back the new end in v0. Position, fraction, flags and
// previous volumes persist in the note record, so an update resumes where the last one stopped.
constexpr uint32_t missing_bank_marker = g::last_allocation_failure;
constexpr uint32_t rate_limit_one_pass = 0x80338DA0, rate_one_pass = 0x80338DA4;
constexpr uint32_t rate_limit_two_passes = 0x80338DA8, rate_two_passes = 0x80338DAC;

// Working-memory addresses.
constexpr uint32_t pre_resampled = 0x020;
constexpr uint32_t decoded = 0x180;
constexpr uint32_t raw = 0x3F0;

// Sample record, loop record and codebook.
namespace sample {
using data = Field<uint32_t, 0x4>;
using loop = Field<uint32_t, 0x8>;
using book = Field<uint32_t, 0xC>;
} // namespace sample
namespace loop {
using start = Field<uint32_t, 0x0>;
using end = Field<uint32_t, 0x4>;
using count = Field<uint32_t, 0x8>;
constexpr uint32_t state = 0x10;
} // namespace loop

// Rounds up to whole 16-sample frames: 88 gives 6. Values from -15 to 0 give 0, which the caller
// relies on when the samples it already holds cover the request.
uint32_t ceil16(int32_t n) { return static_cast<uint32_t>((n + 15) / 16); }

} // namespace

// Writes the commands that produce every active note's samples for one update and stores the
// interleaved result: a0 output buffer, a1 chunk, a2 command pointer; v0 = the command pointer.
GVDA_FUNC(func_80315590) {
    const uint32_t output = gpr(ctx, reg::a0), chunk = gpr(ctx, reg::a1);
    AudioCommands list{rdram, gpr(ctx, reg::a2)};
    StackFrame frame(ctx, 0x40);
    // Kept across notes, so consecutive sounds that share a codebook upload it once.
    uint32_t last_book = 0;
    const uint32_t notes = lw(rdram, g::note_array);
    const int32_t count = lw_s(rdram, g::note_count);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t n_rec = notes + note::size * static_cast<uint32_t>(i);
        auto flags = [&] { return note::flags::load(rdram, n_rec); };
        auto set_flags = [&](uint32_t v) { note::flags::store(rdram, n_rec, static_cast<uint8_t>(v)); };
        if ((flags() & 0x80) == 0) {
            continue;
        }
        const uint8_t bank = note::bank::load(rdram, n_rec);
        if (lbu(rdram, bank_status + bank) < 2) {
            // The note keeps its flags and is tried again next update. Bank 3 with note 5 leaves
            // 0x01000305 in the marker.
            sw(rdram, missing_bank_marker, 0x01000000 + 256 * bank + static_cast<uint32_t>(i));
            continue;
        }
        // Decoder start flag: 1 for a new note, 2 after a loop restart, 0 to continue from the
        // saved state.
        uint32_t first = 0;
        if ((flags() & 0x40) != 0) {
            first = 1;
            note::position::store(rdram, n_rec, 0);
            note::fraction::store(rdram, n_rec, 0);
        }
        float r = note::rate::load(rdram, n_rec);
        uint32_t passes;
        // The pitch below has 16 bits with 32768 meaning 1.0, so one pass can only express rates
        // under 2. Higher rates are halved here, and the decoding loop makes up the other factor
        // of two by shrinking the data in two passes.
        if (r < 2.0f) {
            passes = 1;
            if (r > lwc1(rdram, rate_limit_one_pass)) {
                r = lwc1(rdram, rate_one_pass);
                note::rate::store(rdram, n_rec, r);
            }
        } else {
            passes = 2;
            if (r >= lwc1(rdram, rate_limit_two_passes)) {
                r = lwc1(rdram, rate_two_passes);
                note::rate::store(rdram, n_rec, r);
            }
            r = r * 0.5f;
        }
        const uint32_t pitch = static_cast<uint16_t>(trunc_w(r * 32768.0f));
        // Counts source samples in 16.16 form. With chunk 160 and rate 1.5, pitch is 49152 and 320
        // * 49152 >> 16 gives 240 samples per pass; the low 16 bits carry over so that no fraction
        // is lost between updates.
        const uint32_t t = note::fraction::load(rdram, n_rec) + 2 * chunk * pitch;
        note::fraction::store(rdram, n_rec, static_cast<uint16_t>(t));
        const uint32_t n = t >> 16;
        uint32_t resampler_input = 0;
        const uint32_t state = note::state::load(rdram, n_rec);
        const uint32_t sound = note::sound::load(rdram, n_rec);
        if (sound == 0) {
            set_gpr(ctx, reg::a0, list.at);
            set_gpr(ctx, reg::a1, n_rec);
            set_gpr(ctx, reg::a2, n);
            GVDA_CALL(func_80316010);
            list.at = gpr(ctx, reg::v0);
            // Must be read after the call, because func_80316010 wraps the stored position into
            // the wave.
            const uint32_t position = note::position::load(rdram, n_rec);
            resampler_input = decoded + 2 * position;
            note::position::store(rdram, n_rec, position + n);
        } else {
            const uint32_t s = lw(rdram, sound);
            const uint32_t l = sample::loop::load(rdram, s), book = sample::book::load(rdram, s);
            const uint32_t data = sample::data::load(rdram, s);
            uint32_t w0 = 0;
            for (uint32_t p = 0; p < passes; ++p) {
                // Each of two passes yields w / 2 samples, so w must be even. An odd n of 241 is
                // split into 240 and 242, which keeps the total at 2 * n.
                const uint32_t w = passes == 2 && (n & 1) != 0 ? (n & ~1u) + 2 * p : n;
                if (book + 8 != last_book) {
                    // The book opens with two counts whose product, times 16, is the byte size: 2
                    // and 4 give 128. The table itself follows those 8 bytes.
                    list.codebook((lw(rdram, book) * lw(rdram, book + 4) * 16) & 0xFFFFF0, book + 8);
                    last_book = book + 8;
                }
                uint32_t produced = 0, o = 0, start = 0;
                bool finished = false;
                // Every block produces at least one sample of valid data.
                BoundedWalk walk(w + 1, "sample blocks");
                while (produced != w && walk.next()) {
                    const uint32_t pos = note::position::load(rdram, n_rec);
                    // The decoder's output opens with the 16 samples held in its state, and k is
                    // the index of the first unused one. At a frame boundary that frame is used
                    // up, so k becomes 16; after a loop restart the state holds the frame at the
                    // loop start, which still has to be played, so k stays 0.
                    int32_t k = static_cast<int32_t>(pos & 15);
                    if (k == 0 && (flags() & 0x20) == 0) {
                        k = 16;
                    }
                    int32_t skip = 16 - k;
                    const int32_t left = static_cast<int32_t>(w - produced);
                    const int32_t to_end = static_cast<int32_t>(loop::end::load(rdram, l) - pos);
                    int32_t d, overshoot = 0;
                    uint32_t f;
                    bool end = false;
                    // The request ends before the sample does. At position 20 with 100 samples
                    // left, k is 4 and skip 12, so 88 more need 6 frames; these give 96, an
                    // overshoot of 8, and the block is 12 + 96 - 8 = 100.
                    if (left < to_end) {
                        f = ceil16(left - skip);
                        d = static_cast<int32_t>(16 * f);
                        overshoot = d + skip - left;
                    } else {
                        // The sample end falls within this request. At position 20 with the end at
                        // 50, 12 samples are held and d is 18, taken from 2 frames. If d is not
                        // positive, the held samples already reach the end and nothing is fetched.
                        d = to_end + k - 16;
                        if (d <= 0) {
                            d = 0;
                            skip = to_end;
                        }
                        f = ceil16(d);
                        end = true;
                    }
                    uint32_t m = 0;
                    if (f > 0) {
                        // First frame not yet decoded: position 20 with k 4 gives frame 2, as
                        // frame 1 is in the state. A frame packs 16 samples into 9 bytes.
                        const uint32_t frame_index = (pos - static_cast<uint32_t>(k) + 16) / 16;
                        const uint32_t address = call_fn(rdram, ctx, fn::func_80318300, data + 9 * frame_index, 9 * f,
                                                         first, n_rec + note::fetch_byte);
                        // The load starts at the 16-byte boundary below the data, so m leading
                        // bytes are loaded too and decoding starts m bytes into the raw buffer.
                        m = address & 15;
                        list.set_buffers(raw, 0, m + 9 * f);
                        list.load(address - m);
                    }
                    // The loop state has to be set before the decode that uses flag 2. The flag is
                    // cleared only now because the choice of k above depends on it.
                    if ((flags() & 0x20) != 0) {
                        list.loop_state(l + loop::state);
                        first = 2;
                        set_flags(flags() & ~0x20u);
                    }
                    const uint32_t block = static_cast<uint32_t>(skip + d - overshoot);
                    if (produced == 0) {
                        list.set_buffers(raw + m, decoded, 2 * static_cast<uint32_t>(d));
                        list.decode(first, state);
                        start = 2 * static_cast<uint32_t>(k);
                    } else {
                        // Later blocks decode to the next 32-byte boundary and are then moved
                        // down, since the 16 state samples that open the output would otherwise
                        // sit between the blocks. With o at 200, decoding goes to 224 and the
                        // valid part is moved to 200.
                        const uint32_t a = (o + 31) & ~31u;
                        list.set_buffers(raw + m, decoded + a, 2 * static_cast<uint32_t>(d));
                        list.decode(first, state);
                        list.move(decoded + a + 2 * static_cast<uint32_t>(k), decoded + o, 2 * block);
                    }
                    produced += block;
                    if (first == 1) {
                        o += 2 * static_cast<uint32_t>(d);
                        start = 0;
                    } else if (first == 2) {
                        o += 2 * block;
                    } else {
                        // The first continued block leaves its 2 * k bytes of old samples in
                        // place, so the end offset includes them: k 4 and a block of 12 give 8 +
                        // 24 = 32.
                        o = o == 0 ? 2 * static_cast<uint32_t>(k) + 2 * block : o + 2 * block;
                    }
                    first = 0;
                    // A sample without a loop is over: the rest of the request becomes silence,
                    // and dropping 0x80 makes later updates skip the note. This update still
                    // resamples and mixes what was produced.
                    if (end && loop::count::load(rdram, l) == 0) {
                        list.clear(decoded + o, 2 * (w - produced));
                        note::position::store(rdram, n_rec, 0);
                        set_flags((flags() | 0x10) & ~0x80u);
                        finished = true;
                        break;
                    }
                    if (end) {
                        // The restart is left to the next block, which may belong to the next
                        // update; 0x20 carries it there.
                        set_flags(flags() | 0x20);
                        note::position::store(rdram, n_rec, loop::start::load(rdram, l));
                    } else {
                        note::position::store(rdram, n_rec, pos + static_cast<uint32_t>(left));
                    }
                }
                if (walk.ended_at_bound()) {
                    // A loop that produces nothing: the sample is treated as finished.
                    note::position::store(rdram, n_rec, 0);
                    // Also drops 0x20, so no loop restart stays pending.
                    set_flags((flags() | 0x10) & ~0xA0u);
                    finished = true;
                }
                if (passes == 1) {
                    resampler_input = decoded + start;
                } else if (p == 0) {
                    // 0xFF60 is about 1.995 in the pitch scale, so w samples shrink to about w
                    // bytes. Reading starts at 36, past the first 4 bytes of output.
                    list.set_buffers(decoded + start, pre_resampled, w + 4);
                    list.resample(1, 0xFF60, state + 0xF0);
                    resampler_input = 36;
                    w0 = w;
                    if (finished) {
                        // The second pass is skipped for a finished note, so its half is silenced
                        // here.
                        list.clear(36 + w, w + 16);
                    }
                } else {
                    list.set_buffers(decoded + start, 0x160, w + 8);
                    list.resample(1, 0xFF60, state + 0xF0);
                    // Joins the second half directly to the first: with w0 at 240 it lands at 276,
                    // where the bytes from 36 on end.
                    list.move(0x164, pre_resampled + (w0 + 4), w + 4);
                }
                if (finished) {
                    break;
                }
            }
        }
        first = 0;
        // Cleared only here, so the same flag resets the position above and restarts the resampler
        // below.
        if ((flags() & 0x40) != 0) {
            first = 1;
            set_flags(flags() & ~0x40u);
        }
        sw(rdram, frame.outgoing_arg(0), resampler_input);
        sw(rdram, frame.outgoing_arg(1), first);
        list.at = call_fn(rdram, ctx, fn::func_803160DC, list.at, n_rec, 2 * chunk, pitch);
        uint32_t mode = 0;
        // The first pair wins if both have a delay.
        if (note::delay_0c::load(rdram, n_rec) != 0 || note::delay_10::load(rdram, n_rec) != 0) {
            mode = 1;
        } else if (note::delay_0e::load(rdram, n_rec) != 0 || note::delay_12::load(rdram, n_rec) != 0) {
            mode = 2;
        }
        sw(rdram, frame.outgoing_arg(0), mode);
        list.at = call_fn(rdram, ctx, fn::func_80316138, list.at, n_rec, chunk, 0);
        if (note::stereo::load(rdram, n_rec) != 0) {
            // Written again because a callee may overwrite its stack arguments.
            sw(rdram, frame.outgoing_arg(0), mode);
            list.at = call_fn(rdram, ctx, fn::func_803166FC, list.at, n_rec, 2 * chunk, first);
        }
    }
    // Merges the channels at 0x4C0 and 0x600 to address 0, so it must follow the last note. For
    // chunk 160, two runs of 320 bytes become 640.
    list.set_buffers(0, 0, 2 * chunk);
    list.put(0x0D000000, 0x04C00600);
    list.set_buffers(0, 0, (4 * chunk) & 0xFFFF);
    list.save(output);
    set_gpr(ctx, reg::v0, list.at);
}

// Commands of a note's synthetic waveform: a0 command pointer, a1 note, a2 samples needed.
GVDA_FUNC(func_80316010) {
    AudioCommands list{rdram, gpr(ctx, reg::a0)};
    const uint32_t n_rec = gpr(ctx, reg::a1);
    const int32_t needed = gpr_s(ctx, reg::a2);
    list.put(0x08000000 | decoded, 128);
    list.load(note::state::load(rdram, n_rec) + 0x110);
    // Wrapping by mask needs a wave length that is a power of two: position 70 in a wave of 64
    // becomes 6.
    const uint32_t pos = note::position::load(rdram, n_rec) & static_cast<uint32_t>(note::wave_length::load(rdram, n_rec) - 1);
    note::position::store(rdram, n_rec, pos);
    const int32_t room = 64 - static_cast<int32_t>(pos);
    if (room < needed) {
        const int32_t extra = needed - room;
        // Repeats the 64 loaded samples directly behind themselves. From position 6, 160 samples
        // exceed the remaining 58 by 102, which takes 2 copies.
        const int32_t copies = (extra + 63) / 64;
        for (int32_t k = 0; k < copies; ++k) {
            list.move(decoded, 0x200 + 0x80 * static_cast<uint32_t>(k), 128);
        }
    }
    set_gpr(ctx, reg::v0, list.at);
}

// Mixes note a1 into the output with its volumes: a0 command pointer, a2 chunk, a3 mode word,
// [sp+0x10] mixing mode; v0 = the command pointer.
GVDA_FUNC(func_80316138) {
    const uint32_t cmd = gpr(ctx, reg::a0), n_rec = gpr(ctx, reg::a1), chunk = gpr(ctx, reg::a2);
    const uint32_t mode_word = gpr(ctx, reg::a3) & 0xFFFF;
    const uint32_t mode = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 0x30);
    const uint32_t block = frame.slot(0x20);
    // The old volumes must be copied out before they are overwritten below, as the callee receives
    // both old and new. The block lives in this frame and is valid only during the call.
    sh(rdram, block + 0, note::previous_left::load(rdram, n_rec));
    sh(rdram, block + 2, note::previous_right::load(rdram, n_rec));
    sh(rdram, block + 4, note::volume_left::load(rdram, n_rec));
    sh(rdram, block + 6, note::volume_right::load(rdram, n_rec));
    note::previous_left::store(rdram, n_rec, note::volume_left::load(rdram, n_rec));
    note::previous_right::store(rdram, n_rec, note::volume_right::load(rdram, n_rec));
    sw(rdram, frame.outgoing_arg(0), mode);
    sw(rdram, frame.outgoing_arg(1), block);
    // The callee's v0 is left in place as this function's result.
    call_fn(rdram, ctx, fn::func_8031619C, cmd, n_rec, chunk, mode_word);
}
