// Update command builder and reverb ring.
#include "sound_support.h"

#include "gvda/rsp/aspMain.h"
#include "ostrakern/rsp.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace gvda;
using namespace sound_test;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Checks the reverb's ring bookkeeping and the command list of one update, then plays a note
// through the whole driver. The Reverb tests plant the reverb record and its per-update items:
// func_80314A30 works out which part of the ring an update uses, and func_80314F64 turns such an
// item into load, scale and save commands around those of the notes. The last test runs start-up,
// loading, channel scripts, command building and the audio microcode in that order, each stage
// working on memory left by the one before, and judges the samples by loudness and period.
constexpr uint32_t R = 0x80220DB0;
constexpr uint32_t ring_l = 0x80290000, ring_r = 0x80292000;
constexpr uint32_t buf_l = 0x80294000, buf_r = 0x80295000;
constexpr uint32_t list = 0x80296000, out = 0x80297000;
constexpr uint32_t p(uint32_t vram) { return vram - 0x80000000u; }

// Plants the reverb record at R. Ring positions and the length count samples, while the part
// lengths in an item count bytes. The record has two sets of items, chosen by the frame byte at R
// + 3.
struct Reverb : Harness {
    Reverb(uint8_t enabled, uint8_t rate, int32_t length, int32_t next, uint8_t frame = 1) {
        // The first byte holds the resampler flags, planted as 0x5A so that a test can see whether
        // they were kept or reset. The third byte is the count of updates to skip, 0 here.
        rdram.write(R, {0x5A, enabled, 0, frame});
        // The gain, then the pitch of the resampler that brings the ring back to the output rate.
        rdram.plant_table<uint16_t>(R + 4, {0x1234, 0xABCD});
        rdram.write_words(R + 8, {static_cast<uint32_t>(next), 0, static_cast<uint32_t>(length), ring_l, ring_r, 0x80298000, 0x80299000});
        rdram.write(R + 0xF2, {rate});
    }
    // An item takes 20 bytes and a frame's set 80, which makes room for updates 0 to 3.
    uint32_t item(uint32_t update) { return R + 0x2C + 80 * rdram.byte(R + 3) + 20 * update; }
    // `la` is the number of bytes from `start` to the end of the ring or of the update, `lb` what
    // continues at the ring's beginning.
    void plant_item(uint32_t update, uint32_t start, int16_t la, int16_t lb) {
        rdram.write_words(item(update) + 4, {buf_l, buf_r, start});
        rdram.plant_table<int16_t>(item(update) + 0x10, {la, lb});
    }
};

} // namespace

TEST(Group12_160, RingPositions) {
    struct Case {
        int32_t length, next;
        uint32_t chunk;
        uint8_t rate;
        int16_t la, lb, samples;
        int32_t next_after;
    };
    // In the first case 20 of the 40 samples fit before the end at 1000, so both parts are 40
    // bytes and the next position is 20. When the update ends exactly at 1000, the next position
    // is 0 and the second part is empty. A rate of 2 halves the samples stored: 160 become 80, or
    // 160 bytes.
    const Case cases[] = {
        {1000, 980, 40, 1, 40, 40, 40, 20},
        {1000, 960, 40, 1, 80, 0, 40, 0},  // exactly to the end
        {1000, 100, 40, 1, 80, 0, 40, 140},
        {1000, 100, 160, 2, 160, 0, 80, 180},
        {1000, 100, 160, 0, 320, 0, 160, 260}, // a rate of 0 counts as 1
    };
    for (const Case& c : cases) {
        Fake<fn::osInvalDCache_velkor> inval;
        Reverb h(1, c.rate, c.length, c.next);
        h.rdram.write(R + 2, {1}); // skipping: no copies
        h.args({c.chunk, 2}).call(func_80314A30, {{R + 8, 4}, {h.item(2), 20}});
        const uint32_t it = h.item(2);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(it + 0x10)), c.la) << c.next;
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(it + 0x12)), c.lb);
        // The item keeps the position from before the advance, since that is where this update's
        // part begins.
        EXPECT_EQ(h.rdram.word(it + 0x0C), static_cast<uint32_t>(c.next));
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(R + 8)), c.next_after);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(it)), c.samples);
        EXPECT_EQ(h.rdram.half(it + 2), c.chunk);
        EXPECT_TRUE(inval.calls().empty());
    }
}

// With a rate above 1 the commands leave the reverb's input in a side buffer at full rate, and the
// CPU thins it out into the ring here. At rate 1 the commands save to the ring themselves, so
// there is nothing to copy.
TEST(Group12_160, DownsampledOutputIsCopiedIntoTheRing) {
    struct Case {
        uint8_t rate, skip;
        bool copies;
    };
    for (const Case& c : {Case{2, 0, true}, Case{2, 3, false}, Case{1, 0, false}}) {
        Fake<fn::osInvalDCache_velkor> inval;
        Reverb h(1, c.rate, 1000, 0);
        h.rdram.write(R + 2, {c.skip});
        h.plant_item(1, 990, 20, 20); // 10 samples before the end, 10 after the wrap
        for (uint32_t j = 0; j < 48; ++j) {
            // The ramps rise on the left and fall on the right, so a swapped channel or a wrong
            // step shows in the values.
            h.rdram.plant_table<int16_t>(buf_l + 2 * j, {static_cast<int16_t>(100 + j)});
            h.rdram.plant_table<int16_t>(buf_r + 2 * j, {static_cast<int16_t>(-100 - static_cast<int>(j))});
        }
        // The call first copies by what the item holds and then rewrites the item for the coming
        // update, which is why the item is among the ranges that may change.
        h.args({40, 1}).call(func_80314A30, {{R + 8, 4}, {h.item(1), 20}, {ring_l, 2000}, {ring_r, 2000}});
        ASSERT_EQ(inval.calls().size(), c.copies ? 1u : 0u);
        if (!c.copies) {
            EXPECT_EQ(h.rdram.half(ring_l + 2 * 990), 0u);
            continue;
        }
        // The audio processor writes the buffers behind the CPU's back, so stale cache lines must
        // be dropped before the copy reads them. One call of 640 bytes covers both channels, 320
        // bytes each.
        EXPECT_EQ(inval.calls()[0].a[0], buf_l);
        EXPECT_EQ(inval.calls()[0].a[1], 640u);
        for (uint32_t i = 0; i < 10; ++i) {
            // Every second sample is taken: 100, 102 and so on up to 118 at the end of the ring.
            // The first one after the wrap is 120, as the source index does not restart.
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ring_l + 2 * (990 + i))), static_cast<int16_t>(100 + 2 * i)) << i;
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ring_r + 2 * (990 + i))), static_cast<int16_t>(-100 - 2 * static_cast<int>(i)));
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(ring_l + 2 * i)), static_cast<int16_t>(120 + 2 * i)) << i; // j continues
        }
        // The second part is 20 bytes, so the copy must stop after ring sample 9.
        EXPECT_EQ(h.rdram.half(ring_l + 2 * 10), 0u);
    }
}

namespace {

// Takes the place of the note synthesis and leaves one command with its chunk and output address,
// so the expected lists show where the notes come between the reverb's loads and saves.
void notes_marker(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a2);
    sw(rdram, at, 0xEE000000 | gpr(ctx, reg::a1));
    sw(rdram, at + 4, gpr(ctx, reg::a0));
    set_gpr(ctx, reg::v0, at + 8);
}

std::vector<Command> build(Reverb& h, uint32_t chunk, uint32_t update) {
    // Apart from the list, one byte may change: the resampler flags at the start of the reverb
    // record.
    h.args({out, chunk, list, update}).sets({reg::v0}).call(func_80314F64, {{list, 0x400}, {R, 1}});
    return read_commands(h, list, h.v0());
}

} // namespace

TEST(Group12_160, CommandsWithoutReverb) {
    Fake<fn::func_80315590> notes(notes_marker);
    Reverb h(0, 1, 1000, 0);
    // 640 bytes from 0x4C0 are both output channels, 320 bytes each. They need clearing because
    // the notes are added to them; with reverb on, the old echo is written there instead.
    EXPECT_EQ(build(h, 160, 0), (std::vector<Command>{{0x020004C0, 640}, {0xEE0000A0, out}}));
    // The fourth argument is compared with itself, so the check covers the output, the chunk and a
    // list pointer that has moved past the clear command.
    EXPECT_EQ(notes.calls()[0].a, (std::array<uint32_t, 4>{out, 160, list + 8, notes.calls()[0].a[3]}));
}

TEST(Group12_160, CommandsAtRateOne) {
    for (int16_t lb : {int16_t{0}, int16_t{40}}) {
        Fake<fn::func_80315590> notes(notes_marker);
        Reverb h(1, 1, 1000, 0);
        h.plant_item(3, 980, 40, lb);
        // Ring sample 980 lies at byte 1960. Each channel first loads a full 320 bytes from there,
        // although just 40 of them belong to the ring's end.
        std::vector<Command> expected = {
            {0x08000740, 320}, {0x04000000, p(ring_l + 1960)}, {0x08000880, 320}, {0x04000000, p(ring_r + 1960)}};
        if (lb) {
            // The second load starts 40 bytes in and overwrites what the first one read past the
            // ring, so the order of the two matters. Its 280 bytes complete the 320.
            expected.insert(expected.end(), {{0x08000768, 280}, {0x04000000, p(ring_l)}, {0x080008A8, 280}, {0x04000000, p(ring_r)}});
        }
        // The echo goes to the output unscaled, then is scaled in place for its next round. The
        // mixer adds input times gain to the output, and here both are 0x740. With the gain 0x1234
        // - 0x8000, written 0x9234, x + x * (g - 1) leaves x * g.
        expected.insert(expected.end(), {{0x0A000740, 0x04C00280}, {0x08000000, 640}, {0x0C009234, 0x07400740}, {0xEE0000A0, out},
                                         {0x08000000, 0x0740 << 16 | 40}, {0x06000000, p(ring_l + 1960)},
                                         {0x08000000, 0x0880 << 16 | 40}, {0x06000000, p(ring_r + 1960)}});
        // Saves use the item's exact part lengths, unlike the first load: a longer one would write
        // past the end of the ring.
        if (lb) {
            expected.insert(expected.end(), {{0x08000000, 0x0768 << 16 | 40}, {0x06000000, p(ring_l)},
                                             {0x08000000, 0x08A8 << 16 | 40}, {0x06000000, p(ring_r)}});
        }
        EXPECT_EQ(build(h, 160, 3), expected) << lb;
        EXPECT_EQ(h.rdram.byte(R), 0x5Au); // the resampler flags stay
    }
}

TEST(Group12_160, CommandsWhenDownsampled) {
    for (uint16_t gain : {uint16_t{0x1234}, uint16_t{0x9000}}) {
        Fake<fn::func_80315590> notes(notes_marker);
        Reverb h(1, 2, 1000, 0);
        // The larger gain is above 0x7FFF and is read as signed: 0x8000 - 0x7000 = 0x1000. Added
        // unsigned, it would carry into the command's upper half.
        h.rdram.plant_table<uint16_t>(R + 4, {gain});
        h.plant_item(0, 987, 26, 54); // s & 7 = 3: m = 6; J = (6 + 26 + 15) & 0xFFF0 = 32
        // Sample 987 is not on a 16-byte boundary, so loading begins at 984 and the resampler
        // reads from 0x746. The second part goes to 0x740 + 32, just behind the 6 + 26 bytes of
        // the first. The echo is resampled into the output, scaled there and copied to 0x740. At
        // the end both channels are saved to the side buffer, not to the ring.
        const std::vector<Command> expected = {
            {0x08000740, 320}, {0x04000000, p(ring_l + 2 * 984)}, {0x08000880, 320}, {0x04000000, p(ring_r + 2 * 984)},
            {0x08000760, 288}, {0x04000000, p(ring_l)}, {0x080008A0, 288}, {0x04000000, p(ring_r)},
            {0x08000746, 0x04C0 << 16 | 320}, {0x055AABCD, p(0x80298000)},
            {0x08000886, 0x0600 << 16 | 320}, {0x055AABCD, p(0x80299000)},
            {0x08000000, 640}, {0x0C008000u + static_cast<uint32_t>(static_cast<int16_t>(gain)), 0x04C004C0},
            {0x0A0004C0, 0x07400280}, {0xEE0000A0, out},
            {0x08000000, 0x0740 << 16 | 640}, {0x06000000, p(buf_l)},
        };
        EXPECT_EQ(build(h, 160, 0), expected) << gain;
        // The flags apply to one resampling: the planted 0x5A appears in the commands above and is
        // then reset, so later updates continue from the saved state.
        EXPECT_EQ(h.rdram.byte(R), 0u);
    }
}

// ---------------------------------------------------------------------------
// The sound driver from start-up to samples: a hand-made bank and sequence in a small game
// image go through driver initialisation, bank and sequence loading, the channel script,
// note allocation and the update command builder; the audio command list runs through the
// translated audio microcode. The callees of other units do what their service texts say.

namespace {

namespace e2e {

constexpr uint32_t heap_size = 0x40000;
constexpr uint32_t first_pool = 0x20000;
constexpr uint32_t rom_sequence = 0x7B0860 + 0x100, rom_bank = 0x57B720 + 0x100, rom_samples = 0x593560 + 0x100;
constexpr uint32_t sequence_length = 0x20;
constexpr uint32_t bank_length = 0x90;
// 64 frames are 1024 samples, far more than the 160 this test plays at rates up to 1, so the
// sample's end is not reached.
constexpr uint32_t frames = 64; // of the square wave
constexpr uint32_t player0 = 0x80222618;
constexpr uint32_t channel0 = 0x80300000, channel1 = 0x80300100;
constexpr uint32_t layer0 = 0x80301000;
constexpr uint32_t dma_buffers = 0x80310000;
constexpr uint32_t command_list = 0x80320000;
constexpr uint32_t output = 0x80330000;
constexpr uint32_t image = 0x80340000; // the microcode's data image
constexpr uint32_t task_record = 0x80341000;
// The microcode's command entries (IMEM addresses) for opcodes 0 .. 16, as the RSP tests use them.
constexpr uint16_t command_entries[17] = {0x1118, 0x1470, 0x11DC, 0x1B38, 0x1214, 0x187C, 0x1254, 0x12D0, 0x12EC,
                                          0x1328, 0x140C, 0x1294, 0x1E24, 0x138C, 0x170C, 0x144C, 0x1FF0};

// The game image: tables, one bank with one instrument, one sequence.
Rom image_rom(uint8_t note) {
    Rom rom;
    rom.put_table(0x7B0860, {{0x100, sequence_length}});
    rom.put_table(0x57B720, {{0x100, bank_length}});
    rom.put_table(0x593560, {{0x100, frames * 9}});
    rom.put_half(0x7CC620, 2);
    rom.put(0x7CC622, {1, 0}); // sequence 0 uses bank 0
    // Bank head (instrument and percussion counts), then the body with offsets.
    rom.put_word(rom_bank, 1);
    rom.put_word(rom_bank + 4, 0);
    const uint32_t body = rom_bank + 16;
    // Offsets in the body count from the body itself and become addresses in the fix_up fake once
    // the bank is loaded. The data offset at 0x24 is the exception and counts from the samples.
    rom.put_word(body + 0x00, 0x10);                        // the sound record
    rom.put_word(body + 0x10, 0x20);                        // sound: its sample record
    rom.put_word(body + 0x24, 0x00);                        // sample: data, by the sample table's ROM address
    rom.put_word(body + 0x28, 0x40);                        // sample: loop record
    rom.put_word(body + 0x2C, 0x60);                        // sample: codebook
    rom.put_word(body + 0x40, 0);                           // loop: start, end, count
    rom.put_word(body + 0x44, frames * 16);
    rom.put_word(body + 0x48, 0);
    rom.put_word(body + 0x60, 2);                           // codebook: order 2, one predictor of zeros
    rom.put_word(body + 0x64, 1);
    // A square wave of period 16 samples: 8 x +7, 8 x -8, scale 2^10.
    for (uint32_t f = 0; f < frames; ++f) {
        // The first byte gives scale 10 and predictor 0, the rest 16 four-bit values. As the
        // predictor is all zeros, the decoded samples are simply 7 << 10 = 7168 and -8 << 10 =
        // -8192.
        rom.put(rom_samples + 9 * f, {0xA0, 0x77, 0x77, 0x77, 0x77, 0x88, 0x88, 0x88, 0x88});
    }
    // Channel 0: instrument 0, layer 0 at offset 0x10, wait. Layer script: the note number.
    // Channel 1: jumps outside the data.
    rom.put(rom_sequence, {0xC1, 0x00, 0x90, 0x00, 0x10, 0xFD, 0x7F, 0xFE, 0xFB, 0x7F, 0x00});
    rom.put(rom_sequence + 0x10, {note});
    return rom;
}

// The first two words are the previous and next links. A list is empty when they point to the head
// itself, so they must never be 0.
void put_list_head(uint8_t* rdram, uint32_t head, uint32_t pool) {
    sw(rdram, head, head);
    sw(rdram, head + 4, head);
    sw(rdram, head + 8, 0);
    sw(rdram, head + 12, pool);
}

void empty_note_pool(uint8_t* rdram, uint32_t pool) {
    // A pool is four list heads of 16 bytes. The first holds free notes and the one at 0x30 active
    // ones, as take_free uses them.
    for (uint32_t k = 0; k < 64; k += 16) put_list_head(rdram, pool + k, pool);
}

// A cache record: persistent pool and an empty two-sided area over the given memory.
void put_cache(uint8_t* rdram, uint32_t cache, uint32_t memory, uint32_t size) {
    sw(rdram, cache, 0);
    sw(rdram, cache + 4, memory);
    sw(rdram, cache + 8, memory);
    sw(rdram, cache + 12, size / 2);
    // The first half of the memory is the persistent pool and the second half the temporary area.
    // Its two sides get opposite ends of that half, and 0xFFFFFFFF marks a side that holds
    // nothing.
    const uint32_t t = cache + 0x194, temp = memory + size / 2;
    sw(rdram, t, 0);
    sw(rdram, t + 4, temp);
    sw(rdram, t + 8, temp);
    sw(rdram, t + 12, size / 2);
    sw(rdram, t + 0x14, temp);
    sw(rdram, t + 0x1C, 0xFFFFFFFF);
    sw(rdram, t + 0x20, temp + size / 2);
    sw(rdram, t + 0x28, 0xFFFFFFFF);
}

// Overwrites a0, a1 and v0, so a fake must read its own arguments before calling it.
uint32_t allocate(uint8_t* rdram, velkor_context* ctx, uint32_t pool, uint32_t size) {
    set_gpr(ctx, reg::a0, pool);
    set_gpr(ctx, reg::a1, size);
    callee_slots[fn::func_80317040](rdram, ctx);
    return gpr(ctx, reg::v0);
}

// Places data number `number` of `size` bytes in `cache` by kind through the driver's own routine.
uint32_t place(uint8_t* rdram, velkor_context* ctx, uint32_t cache, uint32_t size, uint32_t kind, uint32_t number) {
    StackFrame frame(ctx, 0x20);
    // The fifth argument travels on the stack, in a frame of its own so that the caller's stack
    // words stay untouched.
    sw(rdram, frame.outgoing_arg(0), number);
    set_gpr(ctx, reg::a0, cache);
    set_gpr(ctx, reg::a1, 1);
    set_gpr(ctx, reg::a2, size);
    set_gpr(ctx, reg::a3, kind);
    callee_slots[fn::func_803173FC](rdram, ctx);
    return gpr(ctx, reg::v0);
}

// Puts fakes in place of the routines around the tested ones. They share emulated memory, `rom`
// and `dma_next`, and several call back into the driver, so part of the path between them is
// translated code.
struct Driver : Harness {
    // Must stay before the fakes: members are initialised in the order they are declared, and
    // `copy` is built from it.
    Rom rom;
    uint32_t dma_next = dma_buffers;
    uint32_t note = 0;
    std::vector<uint32_t> stopped;

    // Start-up.
    Fake<fn::func_80318040> copy{rom_copy(rom)};
    Fake<fn::func_80317040> alloc{pool_alloc};
    Fake<fn::func_80317128> split{split_heap};
    Fake<fn::osCreateMesgQueue_velkor> queue;
    // The configuration: one note, one update a frame, no reverb, the two caches.
    Fake<fn::func_80317948> config{[this](uint8_t* rdram, velkor_context* ctx) {
        // The note comes from the driver's own pool, so start-up must have created that pool
        // before it asks for the configuration.
        note = allocate(rdram, ctx, 0x80220EB8, 192);
        sw(rdram, 0x80222610, note);
        sw(rdram, 0x80226B70, 1);
        sw(rdram, note + 0x34, allocate(rdram, ctx, 0x80220EB8, 0x200));
        sb(rdram, 0x80226B7E, 1);
        sb(rdram, 0x80220DB1, 0);
        empty_note_pool(rdram, 0x80225CA8);
        // The link lies inside the note at 0xA4. With one entry, it and the head point to each
        // other in both directions, and its third word leads back to the note.
        const uint32_t it = note + 0xA4, head = 0x80225CA8;
        sw(rdram, it, head);
        sw(rdram, it + 4, head);
        sw(rdram, it + 8, note);
        sw(rdram, it + 12, head);
        sw(rdram, head, it);
        sw(rdram, head + 4, it);
        sw(rdram, head + 8, 1);
        // The two caches take 0x10000 bytes from 0x20000 on and so stay within the 0x40000 bytes
        // of the heap.
        put_cache(rdram, 0x802210F8, 0x801CE000 + first_pool, 0x8000);
        put_cache(rdram, 0x80220F28, 0x801CE000 + first_pool + 0x8000, 0x8000);
    }};
    // The players: channel 0 and 1 of player 0, with empty note pools.
    Fake<fn::func_8031E374> players{[](uint8_t* rdram, velkor_context*) {
        for (uint32_t c : {channel0, channel1}) {
            sw(rdram, c + 0x40, player0);
            empty_note_pool(rdram, c + 0x80);
        }
        sw(rdram, player0 + 0x2C, channel0);
        sw(rdram, player0 + 0x30, channel1);
        empty_note_pool(rdram, player0 + 0x90);
    }};
    // Loading.
    Fake<fn::func_8031BE44> reset;
    Fake<fn::func_803188F4> fix_up{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t bank = gpr(ctx, reg::a0), samples = gpr(ctx, reg::a1);
        // Each word is changed once, so this must run exactly once per loaded bank; a second run
        // would add the base again.
        for (uint32_t at : {0x00u, 0x10u, 0x28u, 0x2Cu}) sw(rdram, bank + at, lw(rdram, bank + at) + bank);
        sw(rdram, bank + 0x24, lw(rdram, bank + 0x24) + samples);
    }};
    Fake<fn::func_803190F4> banks{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t sequence = gpr(ctx, reg::a0), last = gpr(ctx, reg::a1);
        const uint32_t map = lw(rdram, 0x80226B58), list = map + lhu(rdram, map + 2 * sequence);
        uint32_t address = 0;
        for (uint32_t i = 1; i <= lbu(rdram, list); ++i) {
            const uint32_t b = lbu(rdram, list + i);
            set_gpr(ctx, reg::a0, b);
            // Kind 2 goes on to the driver's bank loader, which is left in place. The number of
            // the last bank in the list is stored through `last`, and its address is returned.
            set_gpr(ctx, reg::a1, 2);
            callee_slots[fn::func_80318B30](rdram, ctx);
            address = gpr(ctx, reg::v0);
            sb(rdram, last, static_cast<uint8_t>(b));
        }
        set_gpr(ctx, reg::v0, address);
    }};
    Fake<fn::func_80318DC4> load_sequence{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t s = gpr(ctx, reg::a0), kind = gpr(ctx, reg::a1);
        const uint32_t entry = lw(rdram, 0x80226B4C) + 4 + 8 * s;
        const uint32_t from = lw(rdram, entry), length = lw(rdram, entry + 4);
        // Rounds up to a multiple of 16 with some room to spare: 0x20 + 30 = 62 gives 48 bytes.
        const uint32_t at = place(rdram, ctx, 0x80220F28, (length + 30) & ~15u, kind, s);
        for (uint32_t k = 0; k < length; ++k) sb(rdram, at + k, rom.at(from + k));
        // Status 2 marks the sequence as loaded, the same value that lets a bank's notes play.
        sb(rdram, 0x80221510 + s, 2);
        set_gpr(ctx, reg::v0, at);
    }};
    Fake<fn::func_8031E2E8> player_state;
    // The channel script's callees.
    Fake<fn::func_8031CFD4> instrument;
    Fake<fn::func_8031B940> set_up_layer{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t c = gpr(ctx, reg::a0), n = gpr(ctx, reg::a1);
        // Whatever number is asked for, the same layer is handed out, which suffices for a script
        // that starts one layer. The link back to the channel is needed by layer_update to find
        // the bank.
        sw(rdram, c + 0x44 + 4 * n, layer0);
        sw(rdram, layer0 + 0x50, c);
        set_gpr(ctx, reg::v0, 0);
    }};
    Fake<fn::func_8031BAF0> disable{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t c = gpr(ctx, reg::a0);
        // Recording the channel lets the test tell which script was stopped. Clearing the layer
        // links and the 0x80 bit keeps a stopped channel from playing on.
        stopped.push_back(c);
        for (uint32_t k = 0; k < 4; ++k) sw(rdram, c + 0x44 + 4 * k, 0);
        sb(rdram, c, static_cast<uint8_t>((lbu(rdram, c) & ~0x80) | 0x40));
    }};
    // The layer's update: its script names a note number; it takes a note for the layer and
    // sets it to play the bank's instrument at that pitch (2^((n - 39) / 12) of the sample rate).
    Fake<fn::func_8031C0C4> layer_update{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t l = gpr(ctx, reg::a0);
        const uint32_t number = lbu(rdram, lw(rdram, l + 0x54));
        set_gpr(ctx, reg::a0, l);
        // The driver's allocator runs here and reaches the free list through the take_free fake
        // below.
        callee_slots[fn::func_8031A94C](rdram, ctx);
        const uint32_t n = gpr(ctx, reg::v0);
        if (n == 0) return;
        const uint32_t c = lw(rdram, l + 0x50);
        const uint8_t bank = lbu(rdram, c + 0x05);
        sb(rdram, n, 0xC0);
        sb(rdram, n + 0x07, bank);
        // The note needs the address of a sound record, found through the bank's 12-byte table
        // entry. It is valid after fix_up has turned the offsets into addresses.
        sw(rdram, n + 0x24, lw(rdram, lw(rdram, 0x80226B60) + 12 * bank + 8));
        sw(rdram, n + 0x28, l);
        // Number 39 gives 2^0 = 1.0 and 27 gives 2^-1 = 0.5. Both lie below the planted limit of
        // 1.99 and are kept.
        swc1(rdram, n + 0x38, static_cast<float>(std::exp2((static_cast<double>(number) - 39.0) / 12.0)));
        sh(rdram, n + 0x3C, 0x7FFF);
        sh(rdram, n + 0x3E, 0x7FFF);
        // Stored last, once the note is complete; the test reads it to see that the layer got the
        // planted note.
        sw(rdram, l + 0x44, n);
    }};
    // Takes the last entry of the free list and appends it to the active list. An empty list gives
    // 0, which tells the allocator to look elsewhere.
    Fake<fn::func_8031A820> take_free{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t pool = gpr(ctx, reg::a0), head = pool;
        const uint32_t last = lw(rdram, head);
        if (last == head) {
            set_gpr(ctx, reg::v0, 0);
            return;
        }
        // The neighbours are joined before the entry's own links are rewritten. With a single
        // entry `prev` is the head itself, which leaves the free list empty.
        const uint32_t prev = lw(rdram, last);
        sw(rdram, prev + 4, head);
        sw(rdram, head, prev);
        sw(rdram, last, 0);
        const uint32_t n = lw(rdram, last + 8), active = pool + 0x30;
        // The active list's tail must be read before the head is changed, as the new entry goes
        // between the two.
        const uint32_t tail = lw(rdram, active);
        sw(rdram, last, tail);
        sw(rdram, last + 4, active);
        sw(rdram, tail + 4, last);
        sw(rdram, active, last);
        set_gpr(ctx, reg::v0, n);
    }};
    Fake<fn::func_8031A89C> take_released{returns_nothing};
    Fake<fn::func_8031A8F0> take_over{returns_nothing};
    // Synthesis.
    Fake<fn::func_80318300> fetch{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t from = gpr(ctx, reg::a0), count = gpr(ctx, reg::a1);
        const uint32_t at = dma_next;
        for (uint32_t k = 0; k < count; ++k) sb(rdram, at + k, rom.at(from + k));
        // Buffers are handed out one after another and not reused, so data fetched earlier is
        // still there when the microcode runs. Rounding 90 bytes to 96 keeps each start on a
        // 16-byte boundary.
        dma_next += (count + 15) & ~15u;
        set_gpr(ctx, reg::v0, at);
    }};
    Fake<fn::func_803160DC> resample{resample_commands};
    // The mixer: the resampled samples at working memory 0 into both outputs at full gain.
    Fake<fn::func_8031619C> mixer{[](uint8_t* rdram, velkor_context* ctx) {
        uint32_t at = gpr(ctx, reg::a0);
        const uint32_t chunk = gpr(ctx, reg::a2);
        // The mixer adds to its target, so the sample joins what the output already holds, here
        // the silence cleared at the start of the list. 0x7FFF is just under full gain.
        const uint32_t words[] = {0x08000000, 2 * chunk, 0x0C007FFF, 0x000004C0, 0x0C007FFF, 0x00000600};
        for (uint32_t w : words) {
            sw(rdram, at, w);
            at += 4;
        }
        set_gpr(ctx, reg::v0, at);
    }};

    static void returns_nothing(uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0); }

    explicit Driver(uint8_t note_number) : rom(image_rom(note_number)) {
        rdram.write_words(0x80334FFC, {heap_size, first_pool});
        rdram.plant_table<float>(0x80338DA0, {1.99f, 1.99f, 3.99f, 3.99f}); // the rate limits
    }

    // Start-up, loading, one channel update each, and one update's command list.
    uint32_t build() {
        // Everything from the audio heap to the output buffer may change.
        const std::initializer_list<gvda::testing::Range> memory = {{0x80100000, 0x2F0000}};
        call(func_8031950C, memory);
        // This word is expected once start-up has run to its end, so it is checked before anything
        // is loaded.
        EXPECT_EQ(rdram.word(0x80335004), 0x76557364u);
        args({0, 0, 0}).call(func_80319388, memory);
        const uint32_t data = rdram.word(player0 + 0x14);
        EXPECT_NE(data, 0u);
        // Loading has to come first, since the scripts start inside the loaded sequence: channel 0
        // at its beginning, channel 1 at byte 8. The bit 0x80 enables the channel.
        for (uint32_t c : {channel0, channel1}) {
            rdram.write(c, {0x80});
            rdram.write_words(c + 0x5C, {c == channel0 ? data : data + 8});
            args({c}).call(func_8031D08C, memory);
        }
        args({output, 160, command_list, 0}).sets({reg::v0}).call(func_80314F64, memory);
        return v0() - command_list;
    }

    // Runs the list through the audio microcode; the left samples of the output.
    std::vector<int16_t> play(uint32_t list_bytes) {
        for (uint32_t n = 0; n < 17; ++n) rdram.plant_table<uint16_t>(image + 0x10 + 2 * n, {command_entries[n]});
        // The resampling filter has 64 phases of 4 weights. 0x2000 is a quarter, so an output
        // sample is the mean of four neighbours: edges get softer, but level and period stay.
        for (uint32_t k = 0; k < 64 * 4; ++k) rdram.plant_table<uint16_t>(image + 0xC0 + 2 * k, {0x2000});
        ostrakern::OSTask task{};
        task.type = ostrakern::task_type_audio;
        // The task takes physical addresses, unlike the constants above.
        task.ucode_dmem_image = image - 0x80000000u;
        task.command_list = command_list - 0x80000000u;
        task.command_list_size = list_bytes;
        ostrakern::rsp::set_ucode_lookup_callback([](const ostrakern::OSTask*) -> ostrakern::rsp::ucode_func_t* {
            return aspMain_run;
        });
        EXPECT_TRUE(ostrakern::rsp::run_task(rdram.data(), &task));
        std::vector<int16_t> left;
        // Output samples are interleaved, so a left sample starts every 4 bytes.
        for (uint32_t i = 0; i < 160; ++i) left.push_back(static_cast<int16_t>(rdram.half(output + 4 * i)));
        return left;
    }
};

// The mean distance in samples between the sign changes of `s` (a half period), 0 with fewer than two.
double half_period(const std::vector<int16_t>& s) {
    int changes = 0, last = 0;
    size_t first_at = 0, last_at = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Zero counts as no sign and `last` keeps the sign before it, so a crossing that passes
        // through zero counts once.
        const int sign = s[i] > 0 ? 1 : s[i] < 0 ? -1 : 0;
        if (sign != 0 && last != 0 && sign != last) {
            if (changes++ == 0) first_at = i;
            last_at = i;
        }
        if (sign != 0) last = sign;
    }
    // Counting from the first change leaves out the silent start. Changes at 8, 16 and 24 give (24
    // - 8) / 2 = 8. With one change or none there is no distance to measure.
    return changes < 2 ? 0.0 : static_cast<double>(last_at - first_at) / (changes - 1);
}

} // namespace e2e

} // namespace

TEST(Group12_160, SoundDriverPlaysThePlantedNote) {
    // The two notes are compared with each other as well, so the test covers the effect of the
    // rate and not just the presence of sound.
    double half[2];
    const uint8_t notes[2] = {39, 27}; // the sample's own rate, and an octave below
    for (int k = 0; k < 2; ++k) {
        e2e::Driver h(notes[k]);
        const uint32_t bytes = h.build();
        // Channel 1 jumped outside its data: it alone was stopped.
        EXPECT_EQ(h.stopped, (std::vector<uint32_t>{e2e::channel1}));
        EXPECT_EQ(h.rdram.byte(e2e::channel0) & 0x80, 0x80u);
        ASSERT_EQ(h.layer_update.calls().size(), 1u);
        EXPECT_EQ(h.rdram.word(e2e::layer0 + 0x44), h.note);
        const auto left = h.play(bytes);
        int peak = 0;
        for (int16_t v : left) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // The planted wave reaches about 7000 to 8000, so 2000 leaves room for the filter and
        // still rules out silence.
        EXPECT_GT(peak, 2000) << "silent output for note " << int(notes[k]);
        half[k] = e2e::half_period(left);
    }
    // The sample's square wave has a half period of 8 samples: at its own rate 8 output samples,
    // an octave below 16.
    EXPECT_NEAR(half[0], 8.0, 0.5);
    EXPECT_NEAR(half[1] / half[0], 2.0, 0.1) << half[0] << " " << half[1];
}
