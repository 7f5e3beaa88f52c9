// Frame timing marks, timing bars and camera shake presets.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Records time stamps in two alternating banks, turns time differences into screen columns for
// coloured bars, and starts camera shakes from numbered presets. Stamps and differences are 64-bit
// values that travel as register pairs, high word first, through the multiply and divide routines.
// Both preset tables go through one helper that picks a channel routine. The first table also
// manages an extra shake held in two globals, which the second leaves alone.
constexpr uint32_t timing_bank = global::timing_bank;   // s16
constexpr uint32_t timing_banks = global::timing_banks; // two records of 200 bytes
constexpr uint32_t bank_size = 200;
constexpr uint32_t clock_rate = global::clock_rate;     // u64
constexpr uint32_t shake_extra = global::shake_extra;   // f32
constexpr uint32_t shake_extra_speed = global::shake_extra_speed; // u32

// Must be read straight after the call, before another one reuses v0 and v1.
uint64_t pair(velkor_context* ctx) { return (static_cast<uint64_t>(gpr(ctx, reg::v0)) << 32) | gpr(ctx, reg::v1); }

uint64_t multiply(uint8_t* rdram, velkor_context* ctx, uint64_t a, uint64_t b) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(a >> 32));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(a));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(b >> 32));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(b));
    GVDA_CALL(__ll_mul_velkor);
    return pair(ctx);
}

uint64_t divide(uint8_t* rdram, velkor_context* ctx, uint64_t a, uint64_t b) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(a >> 32));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(a));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(b >> 32));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(b));
    GVDA_CALL(__ull_div_velkor);
    return pair(ctx);
}

// The bar column of a count difference: 3 columns a millisecond from column 30, at most 319.
uint32_t column(uint8_t* rdram, velkor_context* ctx, int64_t difference) {
    // A mark earlier than the base counts as zero and lands on column 30. Unclamped, it would
    // become a huge unsigned count.
    const uint64_t d = difference < 0 ? 0 : static_cast<uint64_t>(difference);
    // Multiplying before dividing keeps the fraction. With a rate of 46,875,000 counts a second,
    // 468,750 counts give 10,000 microseconds, and 30 + 10,000 * 3 / 1000 = column 60.
    const uint64_t micro = divide(rdram, ctx, multiply(rdram, ctx, d, 1000000), ld(rdram, clock_rate));
    const uint64_t x = 30 + divide(rdram, ctx, multiply(rdram, ctx, micro, 3), 1000);
    return x >= 320 ? 319 : static_cast<uint32_t>(x);
}

enum Channel { ch1, ch2, ch3, ch4 };

void shake(uint8_t* rdram, velkor_context* ctx, Channel channel, int32_t amplitude, int32_t decay, int32_t speed) {
    // Each value is cut to 16 bits and sign-extended, so amplitudes such as -512 and speeds such
    // as -0x8000 arrive negative.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(amplitude))));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(decay))));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(speed))));
    switch (channel) {
    case ch1: GVDA_CALL(func_8028AEF0); break;
    case ch2: GVDA_CALL(func_8028AF4C); break;
    case ch3: GVDA_CALL(func_8028B00C); break;
    case ch4: GVDA_CALL(func_8029A3B4); break;
    }
}

void no_extra(uint8_t* rdram) {
    swc1(rdram, shake_extra, 0.0f);
    sw(rdram, shake_extra_speed, 0);
}

} // namespace

// Stamps the cycle count as mark a0 of the current bank; mark 4 switches banks.
GVDA_FUNC(func_8027E3E0) {
    // Taken before the time call, which may overwrite a0.
    const uint32_t mark = gpr(ctx, reg::a0);
    GVDA_CALL(osGetTime_velkor);
    const uint32_t bank = timing_banks + bank_size * static_cast<uint32_t>(lh(rdram, timing_bank));
    // Marks start 8 bytes into a bank, so mark 2 of bank 1 is at 200 + 8 + 16 = 224 from the first
    // bank.
    sd(rdram, bank + 0x08 + 8 * mark, pair(ctx));
    if (mark == 4) {
        // Flips between 0 and 1, then zeroes the leading halfword of the bank about to be filled.
        // The finished bank stays untouched, while the new one keeps its old stamps until each is
        // overwritten.
        const int16_t now = static_cast<int16_t>(lh(rdram, timing_bank) ^ 1);
        sh(rdram, timing_bank, static_cast<uint16_t>(now));
        sh(rdram, timing_banks + bank_size * static_cast<uint32_t>(now), 0);
    }
}

// A timing bar 2 pixels high at row (stack +0x18) in the colour (stack +0x1C) from the start
// (a2:a3) to the end (stack +0x10) count, both measured from the base (a0:a1).
GVDA_FUNC(func_8027E65C) {
    const uint64_t base = (static_cast<uint64_t>(gpr(ctx, reg::a0)) << 32) | gpr(ctx, reg::a1);
    const uint64_t start = (static_cast<uint64_t>(gpr(ctx, reg::a2)) << 32) | gpr(ctx, reg::a3);
    const uint64_t end = (static_cast<uint64_t>(stack_arg(rdram, ctx, 0)) << 32) | stack_arg(rdram, ctx, 1);
    const int32_t y = static_cast<int16_t>(stack_arg(rdram, ctx, 2));
    const uint32_t colour = static_cast<uint16_t>(stack_arg(rdram, ctx, 3));
    // The unsigned difference is reread as signed so that column can detect a start before the
    // base.
    const uint32_t x1 = column(rdram, ctx, static_cast<int64_t>(start - base));
    const uint32_t x2 = column(rdram, ctx, static_cast<int64_t>(end - base));
    // Nothing is drawn when both ends share a column, as for a very short span or one wholly past
    // column 319.
    if (x1 >= x2) {
        return;
    }
    // The pipe sync must come before the fill colour changes, so that earlier drawing is finished.
    append_command(rdram, 0xE7000000, 0);
    // The fill register holds two 16-bit pixels, so the colour is repeated: 0xF801 becomes
    // 0xF801F801.
    append_command(rdram, 0xF7000000, colour * 0x10001);
    // Coordinates have two fraction bits, hence shifts of 14 and 2 instead of 12 and 0. The lower
    // right corner goes in the first word and the upper left in the second: x1 = 30 and y = 20
    // give 0x00078050.
    append_command(rdram, 0xF6000000 | (x2 & 0x3FF) << 14 | (static_cast<uint32_t>(y + 2) & 0x3FF) << 2,
                   (x1 & 0x3FF) << 14 | (static_cast<uint32_t>(y) & 0x3FF) << 2);
}

// Camera shake presets 1-10 (first table).
GVDA_FUNC(func_8027F590) {
    const int16_t preset = static_cast<int16_t>(gpr(ctx, reg::a0));
    // Either of the two bits is enough. The result matters only to presets 3 to 5, which then use
    // larger amplitudes at a lower speed.
    const bool strong = (lw(rdram, lw(rdram, global::camera_subject_pointer)) & 0x6000) != 0;
    switch (preset) {
    case 1: no_extra(rdram); break;
    // Like presets 9 and 10, this leaves the extra shake as it was.
    case 2: shake(rdram, ctx, ch1, 96, 12, -0x8000); break;
    case 3:
        shake(rdram, ctx, ch2, strong ? 512 : 128, strong ? 16 : 8, strong ? 4096 : 0x4000);
        shake(rdram, ctx, ch3, strong ? 1024 : 128, strong ? 32 : 8, strong ? 4096 : 0x4000);
        shake(rdram, ctx, ch4, 256, 48, -0x8000);
        no_extra(rdram);
        break;
    case 4:
        shake(rdram, ctx, ch2, strong ? 1024 : 256, strong ? 32 : 16, strong ? 4096 : 0x4000);
        shake(rdram, ctx, ch3, strong ? 1536 : 256, strong ? 48 : 16, strong ? 4096 : 0x4000);
        shake(rdram, ctx, ch4, 384, 64, -0x8000);
        no_extra(rdram);
        break;
    case 5:
        shake(rdram, ctx, ch2, strong ? 1536 : 384, strong ? 48 : 32, strong ? 4096 : 0x4000);
        shake(rdram, ctx, ch3, strong ? 2048 : 512, strong ? 64 : 32, strong ? 4096 : 0x4000);
        shake(rdram, ctx, ch4, 512, 80, -0x8000);
        no_extra(rdram);
        break;
    case 8:
        // The only preset that loads the extra shake. In this table presets 1, 3, 4 and 5 clear it
        // again.
        swc1(rdram, shake_extra, lwc1(rdram, 0x80337118));
        sw(rdram, shake_extra_speed, lw(rdram, 0x8033711C));
        break;
    case 9:
        shake(rdram, ctx, ch1, 96, 3, -0x8000);
        shake(rdram, ctx, ch3, 96, 3, -0x8000);
        break;
    case 10: {
        // Each channel gets its own random draw: 0.5 gives amplitude 32.
        const int32_t a = trunc_w(objects::random_unit(rdram, ctx) * 64.0f);
        shake(rdram, ctx, ch1, a, 8, -0x8000);
        const int32_t b = trunc_w(objects::random_unit(rdram, ctx) * 64.0f);
        shake(rdram, ctx, ch2, b, 8, -0x8000);
        break;
    }
    default: break;
    }
}

// Camera shake presets 1-10 (second table).
GVDA_FUNC(func_8027F8B8) {
    // Preset 4 has no case here and does nothing.
    switch (static_cast<int16_t>(gpr(ctx, reg::a0))) {
    case 1: shake(rdram, ctx, ch1, 96, 8, 0x4000); break;
    case 2: shake(rdram, ctx, ch1, 192, 8, 0x4000); break;
    case 3: shake(rdram, ctx, ch1, 256, 8, 0x3000); break;
    case 5: shake(rdram, ctx, ch2, -512, 128, 512); break;
    case 6: shake(rdram, ctx, ch3, 128, 16, 0x3000); break;
    case 7: shake(rdram, ctx, ch1, 32, 8, -0x8000); break;
    case 8: shake(rdram, ctx, ch1, 64, 8, -0x8000); break;
    case 9:
        shake(rdram, ctx, ch1, 32, 8, -0x8000);
        shake(rdram, ctx, ch3, 1024, 16, 256);
        break;
    case 10: shake(rdram, ctx, ch1, 64, 2, -0x8000); break;
    default: break;
    }
}
