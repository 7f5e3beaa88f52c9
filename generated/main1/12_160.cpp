// Update command builder and reverb ring.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_154.h"

using namespace gvda;
using namespace gvda::sound;

namespace {

// Wraps the commands of the notes in a reverb kept in a ring of past output per channel. For an
// update, func_80314A30 first reserves a span of the ring and records it in a ring item;
// func_80314F64 then reads that item, loads the span, lets the notes be mixed and stores the new
// reverb signal. At rate 1 the commands write straight back to the ring. At higher rates they
// write to a side buffer, which func_80314A30 thins out into the ring when the same item comes up
// again.
constexpr uint32_t reverb = g::reverb_record;

namespace rv {
using resampler_flags = Field<uint8_t, 0x00>;
using enabled = Field<uint8_t, 0x01>;
using skip = Field<uint8_t, 0x02>;
using frame = Field<uint8_t, 0x03>;
using gain = Field<uint16_t, 0x04>;
using pitch = Field<uint16_t, 0x06>;
using next = Field<int32_t, 0x08>;
using length = Field<int32_t, 0x10>;
using ring_left = Field<uint32_t, 0x14>;
using ring_right = Field<uint32_t, 0x18>;
using state_left = Field<uint32_t, 0x1C>;
using state_right = Field<uint32_t, 0x20>;
using rate = Field<uint8_t, 0xF2>;
} // namespace rv

// Ring item (20 bytes).
namespace ring_item {
using samples = Field<int16_t, 0x00>;
using chunk = Field<uint16_t, 0x02>;
using left = Field<uint32_t, 0x04>;
using right = Field<uint32_t, 0x08>;
using start = Field<uint32_t, 0x0C>;
using before_end = Field<int16_t, 0x10>;
using after_wrap = Field<int16_t, 0x12>;
} // namespace ring_item

// A frame has room for four items, so update must be 0 to 3. Frame 1, update 2 lies at 0x2C + 80 +
// 40, or 164 bytes into the record.
uint32_t item_of(uint8_t* rdram, uint32_t update) { return reverb + 0x2C + 80 * rv::frame::load(rdram, reverb) + 20 * update; }

// A rate of 0 is taken as 1: no downsampling.
uint32_t rate(uint8_t* rdram) {
    const uint32_t q = rv::rate::load(rdram, reverb);
    // Callers divide by this and step by it, so it must not be 0.
    return q == 0 ? 1 : q;
}

struct Commands : AudioCommands {
    void notes(velkor_context* ctx, uint32_t output, uint32_t chunk) {
        // The callee appends at the current end and returns the new one, so later commands follow
        // those of the notes.
        at = player_steps::call_fn(rdram, ctx, fn::func_80315590, output, chunk, at);
    }
};

} // namespace

// Ring bookkeeping of update a1 (chunk a0): copies the previous reverb output into the ring and
// places this update's samples.
GVDA_FUNC(func_80314A30) {
    const uint32_t chunk = gpr(ctx, reg::a0), update = gpr(ctx, reg::a1);
    const uint32_t q = rate(rdram);
    const uint32_t it = item_of(rdram, update);
    const int32_t length = rv::length::load(rdram, reverb);
    // The item still describes its previous use, so this copy has to finish before the fields are
    // overwritten below.
    if (q != 1 && rv::skip::load(rdram, reverb) == 0) {
        const uint32_t left = ring_item::left::load(rdram, it), right = ring_item::right::load(rdram, it);
        // The commands saved both channels as one run of 640 bytes from this address; stale cache
        // lines must go before the CPU reads it.
        call_fn(rdram, ctx, fn::osInvalDCache_velkor, left, 640);
        const uint32_t ring_l = rv::ring_left::load(rdram, reverb), ring_r = rv::ring_right::load(rdram, reverb);
        BoundedWalk walk(static_cast<uint32_t>(length > 0 ? length : 0), "reverb ring");
        uint32_t j = 0;
        // Keeps one sample in q. Both j and the walk run on across the two calls, so the part
        // after the wrap continues the source, and the writes together stay within the ring
        // length.
        auto copy = [&](uint32_t to, uint32_t count) {
            for (uint32_t i = 0; i < count && walk.next(); ++i) {
                sh(rdram, ring_l + 2 * (to + i), lhu(rdram, left + 2 * j));
                sh(rdram, ring_r + 2 * (to + i), lhu(rdram, right + 2 * j));
                j += q;
            }
        };
        const int32_t before = ring_item::before_end::load(rdram, it) / 2;
        const int32_t after = ring_item::after_wrap::load(rdram, it) / 2;
        copy(ring_item::start::load(rdram, it), static_cast<uint32_t>(before > 0 ? before : 0));
        copy(0, static_cast<uint32_t>(after > 0 ? after : 0));
    }
    const int32_t n = static_cast<int32_t>(div32(static_cast<int32_t>(chunk), static_cast<int32_t>(q)).lo);
    const int32_t p = rv::next::load(rdram, reverb);
    // Samples that would pass the ring end. With length 1000, next 960 and n 80, e is 40: 80 bytes
    // go before the end, 80 after the wrap, and next becomes 40. An exact fit gives e 0 and
    // restarts at 0. The spans are stored in bytes, the start in samples.
    const int32_t e = p + n - length;
    ring_item::start::store(rdram, it, static_cast<uint32_t>(p));
    if (e < 0) {
        ring_item::before_end::store(rdram, it, static_cast<int16_t>(2 * n));
        ring_item::after_wrap::store(rdram, it, 0);
        rv::next::store(rdram, reverb, p + n);
    } else {
        ring_item::before_end::store(rdram, it, static_cast<int16_t>(2 * (n - e)));
        ring_item::after_wrap::store(rdram, it, static_cast<int16_t>(2 * e));
        rv::next::store(rdram, reverb, e);
    }
    ring_item::samples::store(rdram, it, static_cast<int16_t>(n));
    ring_item::chunk::store(rdram, it, static_cast<uint16_t>(chunk));
}

// The commands of update a3: a0 output buffer, a1 chunk, a2 command pointer; v0 = the command pointer.
GVDA_FUNC(func_80314F64) {
    const uint32_t output = gpr(ctx, reg::a0), chunk = gpr(ctx, reg::a1), update = gpr(ctx, reg::a3);
    Commands list{{rdram, gpr(ctx, reg::a2)}};
    if (rv::enabled::load(rdram, reverb) == 0) {
        // Without reverb nothing else fills the two output channels, so they are silenced before
        // the notes are mixed in.
        list.put(0x02000000 | 0x4C0, 640);
        list.notes(ctx, output, chunk);
        set_gpr(ctx, reg::v0, list.at);
        return;
    }
    const uint32_t it = item_of(rdram, update);
    const uint32_t s = ring_item::start::load(rdram, it);
    const uint32_t la = static_cast<uint32_t>(static_cast<int32_t>(ring_item::before_end::load(rdram, it)));
    const uint32_t lb = static_cast<uint32_t>(static_cast<int32_t>(ring_item::after_wrap::load(rdram, it)));
    const uint16_t gain = rv::gain::load(rdram, reverb);
    const uint32_t ring_l = rv::ring_left::load(rdram, reverb), ring_r = rv::ring_right::load(rdram, reverb);
    if (rate(rdram) == 1) {
        // Loads a full 320 bytes even if the span wraps; the part beyond la is then overwritten
        // from the ring's beginning.
        list.set_buffers(0x740, 0, 320);
        list.load(ring_l + 2 * s);
        list.set_buffers(0x880, 0, 320);
        list.load(ring_r + 2 * s);
        if (lb != 0) {
            list.set_buffers(0x740 + la, 0, 320 - la);
            list.load(ring_l);
            list.set_buffers(0x880 + la, 0, 320 - la);
            list.load(ring_r);
        }
        // The output takes the ring signal at full level; the gain below affects only the copy at
        // 0x740 that goes back to the ring.
        list.move(0x740, 0x4C0, 640);
        list.set_buffers(0, 0, 640);
        // Mixes the buffer into itself with gain - 1, which leaves x * gain: for 0x4000 the factor
        // is 0xC000, or -0.5, and x - 0.5x is half.
        list.put(0x0C000000 | ((gain + 0x8000u) & 0xFFFF), 0x0740u << 16 | 0x0740);
        list.notes(ctx, output, chunk);
        // Unlike the loads, the saves use the exact span lengths, so nothing is written past the
        // ring end.
        list.set_buffers(0, 0x740, la);
        list.save(ring_l + 2 * s);
        list.set_buffers(0, 0x880, la);
        list.save(ring_r + 2 * s);
        if (lb != 0) {
            list.set_buffers(0, 0x740 + la, lb);
            list.save(ring_l);
            list.set_buffers(0, 0x880 + la, lb);
            list.save(ring_r);
        }
    } else {
        // Loads start at a multiple of 8 samples, a 16-byte boundary. For s 85 the load starts at
        // 80 and m is 10; with la 150, the wrapped part goes to j = 160.
        const uint32_t m = 2 * (s & 7);
        const uint32_t j = (m + la + 15) & 0xFFF0;
        list.set_buffers(0x740, 0, 320);
        list.load(ring_l + 2 * (s & ~7u));
        list.set_buffers(0x880, 0, 320);
        list.load(ring_r + 2 * (s & ~7u));
        if (lb != 0) {
            list.set_buffers(0x740 + j, 0, 320 - j);
            list.load(ring_l);
            list.set_buffers(0x880 + j, 0, 320 - j);
            list.load(ring_r);
        }
        const uint8_t flags = rv::resampler_flags::load(rdram, reverb);
        const uint16_t pitch = rv::pitch::load(rdram, reverb);
        list.set_buffers(0x740 + m, 0x4C0, 2 * chunk);
        list.resample(flags, pitch, rv::state_left::load(rdram, reverb));
        list.set_buffers(0x880 + m, 0x600, 2 * chunk);
        list.resample(flags, pitch, rv::state_right::load(rdram, reverb));
        list.set_buffers(0, 0, 640);
        // Here the gain is applied before the copy, so the output and the buffer at 0x740 both
        // start from the scaled signal.
        list.put(0x0C008000u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gain))), 0x04C0u << 16 | 0x04C0);
        list.move(0x4C0, 0x740, 640);
        list.notes(ctx, output, chunk);
        list.set_buffers(0, 0x740, 640);
        list.save(ring_item::left::load(rdram, it));
        // The start flags apply to one update; from then on the resampler continues from its two
        // saved states.
        rv::resampler_flags::store(rdram, reverb, 0);
    }
    set_gpr(ctx, reg::v0, list.at);
}
