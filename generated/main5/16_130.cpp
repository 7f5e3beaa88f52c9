// Frame-time profiler: the thread loop's stamp and the timeline and summary displays.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Two 200-byte records of console times (timing_banks): S0-S4 from +0x08, T0-T2 from +0x30,
// the A stamps from +0x48 counted by the s16 at +0x00, the B stamps from +0x88 counted by +0x02.
constexpr uint32_t record_size = 200;
using a_count = Field<int16_t, 0x00>;
using b_count = Field<int16_t, 0x02>;
constexpr uint32_t s_stamps = 0x08;
constexpr uint32_t t_stamps = 0x30;
constexpr uint32_t a_stamps = 0x48;
constexpr uint32_t b_stamps = 0x88;
constexpr int16_t stamp_capacity = 8;

constexpr uint32_t timeline_lead_us = 16433; // the origin lies this many microseconds before A0
constexpr int32_t row_game = 212;
constexpr int32_t row_task = 216;
constexpr uint32_t yellow = 0xFFCB;
constexpr uint32_t orange = 0xFBCB;
constexpr uint32_t light_blue = 0x2E39;
constexpr uint32_t red = 0xF94B;

uint32_t record_of(int16_t index) {
    return global::timing_banks + record_size * static_cast<uint32_t>(static_cast<int32_t>(index));
}
// The record finished in the previous frame.
uint32_t previous_record(uint8_t* rdram) { return record_of(static_cast<int16_t>(lh(rdram, global::timing_bank) ^ 1)); }

uint64_t stamp(uint8_t* rdram, uint32_t record, uint32_t offset, uint32_t k) { return ld(rdram, record + offset + 8 * k); }

// Lowers a stamp count to an even number in the record and gives it.
int16_t even_count(uint8_t* rdram, uint32_t at) {
    const auto count = static_cast<int16_t>(lh(rdram, at) & ~1);
    sh(rdram, at, static_cast<uint16_t>(count));
    return count;
}

uint64_t result_pair(velkor_context* ctx) { return (static_cast<uint64_t>(gpr(ctx, reg::v0)) << 32) | gpr(ctx, reg::v1); }

void set_pairs(velkor_context* ctx, uint64_t a, uint64_t b) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(a >> 32));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(a));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(b >> 32));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(b));
}

// A bar of func_8027E65C from `start` to `end`, measured from `origin`, in row y.
void bar(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint64_t origin, uint64_t start, uint64_t end,
         int32_t y, uint32_t colour) {
    set_pairs(ctx, origin, start);
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(end >> 32));
    sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(end));
    sw(rdram, frame.outgoing_arg(2), static_cast<uint32_t>(y));
    sw(rdram, frame.outgoing_arg(3), colour);
    GVDA_CALL(func_8027E65C);
}

} // namespace

// Stamps the console time as the next A stamp of the current record; after 8 in a frame
// the stamp is dropped.
GVDA_FUNC(func_8027E490) {
    const uint32_t record = record_of(lh(rdram, global::timing_bank));
    const int16_t count = a_count::load(rdram, record);
    if (count < stamp_capacity) {
        GVDA_CALL(osGetTime_velkor);
        const uint32_t at = record + a_stamps + 8 * static_cast<uint32_t>(static_cast<int32_t>(count));
        sw(rdram, at, gpr(ctx, reg::v0));
        sw(rdram, at + 4, gpr(ctx, reg::v1));
        a_count::store(rdram, record, static_cast<int16_t>(count + 1));
    }
}

// Timeline of the previous frame: every stage and stamp pair as a bar from an origin
// 16433 microseconds before the first A stamp, then the legend.
GVDA_FUNC(func_8027EBCC) {
    StackFrame frame(ctx, 0x28);
    const uint32_t r = previous_record(rdram);
    set_pairs(ctx, ld(rdram, global::clock_rate), timeline_lead_us);
    GVDA_CALL(__ll_mul_velkor);
    set_pairs(ctx, result_pair(ctx), 1000000);
    GVDA_CALL(__ull_div_velkor);
    const uint64_t origin = stamp(rdram, r, a_stamps, 0) - result_pair(ctx);

    bar(rdram, ctx, frame, origin, stamp(rdram, r, s_stamps, 0), stamp(rdram, r, s_stamps, 1), row_game, yellow);
    bar(rdram, ctx, frame, origin, stamp(rdram, r, s_stamps, 1), stamp(rdram, r, s_stamps, 2), row_game, orange);
    bar(rdram, ctx, frame, origin, stamp(rdram, r, s_stamps, 2), stamp(rdram, r, s_stamps, 3), row_game, light_blue);
    const int16_t a = even_count(rdram, r);
    for (int32_t i = 0; i < a; i += 2) {
        const auto k = static_cast<uint32_t>(i);
        bar(rdram, ctx, frame, origin, stamp(rdram, r, a_stamps, k), stamp(rdram, r, a_stamps, k + 1), row_game, red);
    }

    bar(rdram, ctx, frame, origin, stamp(rdram, r, t_stamps, 0), stamp(rdram, r, t_stamps, 1), row_task, yellow);
    bar(rdram, ctx, frame, origin, stamp(rdram, r, t_stamps, 1), stamp(rdram, r, t_stamps, 2), row_task, orange);
    const int16_t b = even_count(rdram, r + 0x02);
    for (int32_t i = 0; i < b; i += 2) {
        const auto k = static_cast<uint32_t>(i);
        bar(rdram, ctx, frame, origin, stamp(rdram, r, b_stamps, k), stamp(rdram, r, b_stamps, k + 1), row_task, red);
    }
    GVDA_CALL(func_8027E958);
}

// Summary of the previous frame: the durations as bars from column 30 (origin 0), the
// thread loop's work stacked before the game loop's stages, the task stages and the B
// pairs on the row below, then the legend.
GVDA_FUNC(func_8027EEAC) {
    StackFrame frame(ctx, 0x28);
    const uint32_t r = previous_record(rdram);
    const uint64_t s0 = stamp(rdram, r, s_stamps, 0);
    const uint64_t s1 = stamp(rdram, r, s_stamps, 1);
    const uint64_t s2 = stamp(rdram, r, s_stamps, 2);
    const uint64_t a0 = stamp(rdram, r, a_stamps, 0);
    const uint64_t first = a0 < s0 ? a0 : s0;
    uint64_t p = s1 - first;
    uint64_t q = s2 - s1;
    uint64_t a_total = 0;
    const uint64_t t0 = stamp(rdram, r, t_stamps, 0);
    const uint64_t u = stamp(rdram, r, t_stamps, 1) - t0;
    const uint64_t v = stamp(rdram, r, t_stamps, 2) - t0;
    uint64_t b_total = 0;

    const int16_t a = even_count(rdram, r);
    for (int32_t i = 0; i < a; i += 2) {
        const auto k = static_cast<uint32_t>(i);
        const uint64_t begin = stamp(rdram, r, a_stamps, k);
        const uint64_t d = stamp(rdram, r, a_stamps, k + 1) - begin;
        a_total += d;
        if (begin < s1) {
            p -= d;
        } else if (begin < s2) {
            q -= d;
        }
    }
    const int16_t b = even_count(rdram, r + 0x02);
    for (int32_t i = 0; i < b; i += 2) {
        const auto k = static_cast<uint32_t>(i);
        b_total += stamp(rdram, r, b_stamps, k + 1) - stamp(rdram, r, b_stamps, k);
    }

    bar(rdram, ctx, frame, 0, 0, a_total, row_game, red);
    bar(rdram, ctx, frame, 0, a_total, a_total + p, row_game, yellow);
    bar(rdram, ctx, frame, 0, a_total + p, a_total + p + q, row_game, orange);
    bar(rdram, ctx, frame, 0, 0, v, row_task, orange);
    bar(rdram, ctx, frame, 0, 0, u, row_task, yellow);
    bar(rdram, ctx, frame, 0, 0, b_total, row_task, red);
    GVDA_CALL(func_8027E958);
}
