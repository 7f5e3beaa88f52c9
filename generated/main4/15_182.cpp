// Audio command list building and gain lookup.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Builds a list of 8-byte audio commands in RDRAM. The frame function splits the samples into
// pieces and hands the current list address to a callee for each, taking the next address back in
// v0. The voice function appends one voice's commands the same way through Writer, asking the gain
// lookup for ramp values when volumes change. Both consult the effect switch, while the countdown
// and toggle change once per frame.
constexpr uint32_t effect_on = 0x80220DB1;    // u8
constexpr uint32_t countdown = 0x80220DB2;    // u8
constexpr uint32_t frame_toggle = 0x80220DB3; // u8
constexpr uint32_t dry_gain = 0x80220EA0;     // u16

// Voice fields.
constexpr uint32_t voice_flags = 0x00;      // u32
// This byte lies inside the big-endian flags word at offset 0, as bits 16 to 23, so storing the
// whole word overwrites it too. The three masks below sit in the top byte.
constexpr uint32_t first_frame = 0x01;      // u8
constexpr uint32_t state_buffer = 0x34;     // u32
constexpr uint32_t effect_send = 0x40;      // u8
constexpr uint32_t wet_gain = 0xA2;         // u16
constexpr uint32_t resample_half = 0x04000000;
constexpr uint32_t resample_double = 0x02000000;
constexpr uint32_t volume_forced = 0x08000000;

// Gain tables: 128 f32 each.
constexpr uint32_t gains_88_g = 0x803343F4, gains_88_h = 0x803345F4;
constexpr uint32_t gains_90_g = 0x803347F4, gains_90_h = 0x803349F4;
constexpr uint32_t gains_80_g = 0x80334BF4, gains_80_h = 0x80334DF4;

// Keeps no end limit, so the caller must provide room for every command. at() is the next free
// address, not the last command.
class Writer {
public:
    Writer(uint8_t* rdram, uint32_t at) : rdram_(rdram), at_(at) {}
    void put(uint32_t w0, uint32_t w1) {
        sw(rdram_, at_, w0);
        sw(rdram_, at_ + 4, w1);
        at_ += 8;
    }
    uint32_t at() const { return at_; }

private:
    uint8_t* rdram_;
    uint32_t at_;
};

// Overwrites a0 to a2 and v0, so callers must have copied their own arguments out first, as
// func_8031619C does.
uint32_t gain(uint8_t* rdram, velkor_context* ctx, uint32_t from, uint32_t to, uint32_t selector) {
    set_gpr(ctx, reg::a0, from);
    set_gpr(ctx, reg::a1, to);
    set_gpr(ctx, reg::a2, selector);
    GVDA_CALL(func_80314CC0);
    return gpr(ctx, reg::v0);
}

} // namespace

// a0 = command list, a1 = address of the count word, a2 = output buffer, a3 = samples: cuts
// the frame into pieces (all but the last a multiple of 8) and has each piece's commands
// appended. v0 = the address after the last command.
GVDA_FUNC(func_80314DE4) {
    const uint32_t list = gpr(ctx, reg::a0);
    const uint32_t count_word = gpr(ctx, reg::a1);
    uint32_t output = gpr(ctx, reg::a2);
    int32_t remaining = gpr_s(ctx, reg::a3);
    // This leading command takes the first 8 bytes and is included in the final count.
    sw(rdram, list, 0x07000000);
    sw(rdram, list + 4, 0);
    uint32_t cmd = list + 8;
    const int32_t pieces = lb(rdram, global::updates_per_frame);
    // left falls to 0 while index rises: three pieces give left 2, 1, 0 and index 0, 1, 2. With
    // zero or negative pieces the loop is skipped and the count is 1.
    for (int32_t left = pieces - 1; left >= 0; --left) {
        const int32_t index = pieces - (left + 1);
        int32_t size = remaining;
        if (left != 0) {
            const int32_t q = static_cast<int32_t>(div32(remaining, left + 1).lo);
            // Bit 4 rounds the share to the nearest multiple of 8. For 500 samples in three
            // pieces, 166 becomes 168 twice, and the last piece takes the remaining 164, so no
            // sample is lost.
            size = (q & ~7) + ((q & 4) ? 8 : 0);
        }
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(left));
        GVDA_CALL(func_8031E240);
        if (lbu(rdram, effect_on) != 0) {
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(size));
            set_gpr(ctx, reg::a1, static_cast<uint32_t>(index));
            GVDA_CALL(func_80314A30);
        }
        set_gpr(ctx, reg::a0, output);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(size));
        set_gpr(ctx, reg::a2, cmd);
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(index));
        GVDA_CALL(func_80314F64);
        cmd = gpr(ctx, reg::v0);
        remaining -= size;
        output += static_cast<uint32_t>(size) * 4;
    }
    // Testing before the decrement keeps the byte at 0 instead of wrapping it to 255.
    if (lbu(rdram, countdown) != 0) {
        sb(rdram, countdown, static_cast<uint8_t>(lbu(rdram, countdown) - 1));
    }
    sb(rdram, frame_toggle, lbu(rdram, frame_toggle) ^ 1);
    sw(rdram, count_word, (cmd - list) >> 3);
    set_gpr(ctx, reg::v0, cmd);
}

// a0, a1 = two volumes (u16), a2 = table selector: v0 = the ramp gain g[a1 >> 8] x h[a0 >> 8].
GVDA_FUNC(func_80314CC0) {
    // The old volume indexes h and the new one g. With 128 entries per table, volumes must stay
    // below 0x8000: 0x5A00 selects entry 90.
    const uint32_t a = (gpr(ctx, reg::a0) & 0xFFFF) >> 8;
    const uint32_t b = (gpr(ctx, reg::a1) & 0xFFFF) >> 8;
    uint32_t h_table = gains_88_h, g_table = gains_88_g;
    // The voice function passes its sample count as selector, so pieces of 128 and 144 samples
    // have their own tables and other sizes share the default pair.
    switch (gpr(ctx, reg::a2)) {
    case 0x80:
        h_table = gains_80_h;
        g_table = gains_80_g;
        break;
    case 0x90:
        h_table = gains_90_h;
        g_table = gains_90_g;
        break;
    default:
        break;
    }
    const float h = lwc1(rdram, h_table + 4 * a);
    const float g = lwc1(rdram, g_table + 4 * b);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(trunc_w(g * h)));
}

// a0 = command address, a1 = voice, a2 = samples, a3 = DMEM input, stack: mode, volume record
// {old left, old right, new left, new right}: the buffer, volume, envelope and mix commands of
// one voice. v0 = the address after them.
GVDA_FUNC(func_8031619C) {
    Writer out(rdram, gpr(ctx, reg::a0));
    const uint32_t voice = gpr(ctx, reg::a1);
    const uint32_t samples = gpr(ctx, reg::a2);
    // Limited to 16 bits so that adding it to a command word cannot carry into the upper half.
    const uint32_t input = gpr(ctx, reg::a3) & 0xFFFF;
    const uint32_t mode = stack_arg(rdram, ctx, 0);
    const uint32_t volumes = stack_arg(rdram, ctx, 1);
    const uint32_t n = (2 * samples) & 0xFFFF;
    const uint32_t flags = lw(rdram, voice + voice_flags);

    // Tested before the resample flags, so a first frame overrides them; mode matters only in this
    // branch. Below, the half flag wins if both resample flags are set.
    if (lbu(rdram, voice + first_frame) != 0) {
        out.put(0x02000200, 320);
        if (mode == 1) {
            out.put(0x08000000 + input, 0x02000000 + n);
            out.put(0x08080600, 0x07400880);
        } else if (mode == 2) {
            out.put(0x08000000 + input, 0x04C00000 + n);
            out.put(0x08080200, 0x07400880);
        } else {
            out.put(0x08000000 + input, 0x04C00000 + n);
            out.put(0x08080600, 0x07400880);
        }
    } else if (flags & resample_half) {
        out.put(0x02000200, 640);
        out.put(0x08000000 + input, 0x02000000 + n);
        out.put(0x08080600, 0x03400880);
    } else if (flags & resample_double) {
        out.put(0x02000200, 640);
        out.put(0x08000000 + input, 0x04C00000 + n);
        out.put(0x08080200, 0x07400340);
    } else {
        out.put(0x08000000 + input, 0x04C00000 + n);
        out.put(0x08080600, 0x07400880);
    }

    const uint32_t old_left = lhu(rdram, volumes + 0), old_right = lhu(rdram, volumes + 2);
    const uint32_t new_left = lhu(rdram, volumes + 4), new_right = lhu(rdram, volumes + 6);
    uint32_t e = 0;
    // With unchanged volumes and no force flag, the five volume commands are left out and bit 0 of
    // e stays clear.
    if (new_left != old_left || new_right != old_right || (flags & volume_forced)) {
        const uint32_t g1 = gain(rdram, ctx, old_left, new_left, samples);
        const uint32_t g2 = gain(rdram, ctx, old_right, new_right, samples);
        out.put(0x09060000 + old_left, 0);
        out.put(0x09040000 + old_right, 0);
        out.put(0x09020000 + new_left, g1);
        out.put(0x09000000 + new_right, g2);
        out.put(0x09080000 + lhu(rdram, dry_gain), lhu(rdram, voice + wet_gain));
        e = 1;
    }
    const bool effect = lbu(rdram, effect_on) != 0 && lbu(rdram, voice + effect_send) != 0;
    if (effect) {
        e |= 0x08;
    }
    // e lands in bits 16 and up, so a volume change with effect gives 0x03090000. The mask drops
    // the address's top bit: 0x80220000 would become 0x00220040.
    out.put(0x03000000 + (e << 16), (lw(rdram, voice + state_buffer) + 0x40) & 0x7FFFFFFF);

    // Only resampled voices need these extra mixes. The first is the same with or without the
    // effect; the effect adds a second.
    if (flags & (resample_half | resample_double)) {
        out.put(0x08000000, n);
        if (effect) {
            const bool half = (flags & resample_half) != 0;
            out.put(0x0C008000, half ? 0x020004C0 : 0x02000600);
            out.put(0x0C008000, 0x03400000 + (half ? 0x740u : 0x880u));
        } else {
            out.put(0x0C008000, (flags & resample_half) ? 0x020004C0 : 0x02000600);
        }
    }
    set_gpr(ctx, reg::v0, out.at());
}
