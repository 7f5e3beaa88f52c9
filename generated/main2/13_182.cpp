// Audio command builders and memory pools.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

constexpr uint32_t main_pool = g::audio_pools;        // 0x80220EA8
constexpr uint32_t engine_pool = g::audio_engine_heap; // 0x80220EC8
constexpr uint32_t cache_pool = g::cache_heap;         // 0x80220EF8

// Audio commands of the game's command table: 0x02 clear, 0x04 load, 0x05 resample,
// 0x06 save, 0x08 buffers (in, out, count), 0x0A copy (from, to, count).
constexpr uint32_t delay_line = 512; // working buffer of the delay effect
constexpr uint32_t resample_state = 0x90;
constexpr uint32_t saved_samples = 0xB0;

// A KSEG0 address as the audio task reads it: physical, plus `offset`.
uint32_t physical(uint32_t address, uint32_t offset) { return address + 0x80000000u + offset; }

class Commands {
public:
    Commands(uint8_t* rdram, uint32_t at) : rdram_(rdram), at_(at) {}
    void emit(uint32_t w0, uint32_t w1) {
        sw(rdram_, at_, w0);
        sw(rdram_, at_ + 4, w1);
        at_ += 8;
    }
    uint32_t end() const { return at_; }

private:
    uint8_t* rdram_;
    uint32_t at_;
};

} // namespace

// The resample pair of a note: buffers (input sp+0x10, a2) and the resampler with the
// flags sp+0x14 and pitch a3 on the note's state (a1+0x34); v0 a0 + 16.
GVDA_FUNC(func_803160DC) {
    const uint32_t at = gpr(ctx, reg::a0), note = gpr(ctx, reg::a1);
    const uint32_t buffers = gpr(ctx, reg::a2), pitch = gpr(ctx, reg::a3);
    sw(rdram, gpr(ctx, reg::sp) + 0x0C, pitch);
    const uint32_t input = stack_arg(rdram, ctx, 0) & 0xFFFF;
    const uint32_t flags = stack_arg(rdram, ctx, 1) & 0xFF;
    Commands c(rdram, at);
    c.emit(0x08000000 | input, buffers);
    c.emit(0x05000000 | ((flags << 16) + (pitch & 0xFFFF)), physical(lw(rdram, note + 0x34), 0x20));
    result(ctx, c.end());
}

// The delay effect of one channel (mode sp+0x10: 1 left at 0x4C0, 2 right at 0x600) of
// the note a1 over a2 bytes with resampler flags a3: the channel is stretched by the
// change of its delay into the delay line after the samples kept from the last update,
// the line's head goes back to the channel and its last samples are kept again.
GVDA_FUNC(func_803166FC) {
    const uint32_t at = gpr(ctx, reg::a0), note = gpr(ctx, reg::a1);
    const uint32_t n = gpr(ctx, reg::a2) & 0xFFFF;
    const uint32_t flags = gpr(ctx, reg::a3);
    const uint32_t mode = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 80);
    uint32_t x, y, channel;
    if (mode == 1) {
        x = lhu(rdram, note + 0x0C);
        y = lhu(rdram, note + 0x10);
        channel = 0x4C0;
        sh(rdram, note + 0x12, 0);
        sh(rdram, note + 0x10, static_cast<uint16_t>(x));
    } else if (mode == 2) {
        x = lhu(rdram, note + 0x0E);
        y = lhu(rdram, note + 0x12);
        channel = 0x600;
        sh(rdram, note + 0x10, 0);
        sh(rdram, note + 0x12, static_cast<uint16_t>(x));
    } else {
        result(ctx, at); // no channel to delay
        return;
    }
    const int32_t dividend = static_cast<int32_t>((n & 0x1FFFF) << 15);
    int32_t divisor;
    if (y == 0) {
        divisor = static_cast<int32_t>(n + x);
        division_guard(dividend, divisor, 0x80316850, 0x80316868);
    } else if (x == 0) {
        divisor = static_cast<int32_t>(n - y);
        division_guard(dividend, divisor, 0x803168B4, 0x803168CC);
    } else {
        divisor = static_cast<int32_t>(n + x - y);
        division_guard(dividend, divisor, 0x80316904, 0x8031691C);
    }
    const uint32_t pitch = div32(dividend, divisor).lo & 0xFFFF;
    const uint32_t state = lw(rdram, note + 0x34);
    Commands c(rdram, at);
    if (y != 0) {
        if (flags == 1) {
            c.emit(0x02000000 | delay_line, y); // a new note keeps nothing: silence
        } else {
            c.emit(0x08000000 | delay_line, y);
            c.emit(0x04000000, physical(state, saved_samples));
        }
    }
    c.emit(0x08000000 | channel, ((delay_line + y) << 16) | ((n + x - y) & 0xFFFF));
    c.emit(0x05000000 | ((flags & 0xFF) << 16) | pitch, physical(state, resample_state));
    c.emit(0x0A000000 | delay_line, (channel << 16) | n);
    if (x != 0) {
        c.emit(0x08000000, ((delay_line + n) << 16) | x);
        c.emit(0x06000000, physical(state, saved_samples));
    }
    result(ctx, c.end());
}

// Resets the main audio pool and carves the engine and cache pools from it (a0 the
// size record: +0x0 and +0xC).
GVDA_FUNC(func_80317184) {
    const uint32_t sizes = gpr(ctx, reg::a0);
    sw(rdram, main_pool + 4, lw(rdram, main_pool));
    const uint32_t m1 = call(rdram, ctx, GVDA_SLOT(func_80317040), {main_pool, lw(rdram, sizes)});
    call(rdram, ctx, GVDA_SLOT(func_803170B4), {engine_pool, m1, lw(rdram, sizes)});
    const uint32_t m2 = call(rdram, ctx, GVDA_SLOT(func_80317040), {main_pool, lw(rdram, sizes + 0xC)});
    call(rdram, ctx, GVDA_SLOT(func_803170B4), {cache_pool, m2, lw(rdram, sizes + 0xC)});
}
