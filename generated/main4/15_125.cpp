// Surface probe, sequence start and stop, fixed point set-ups and path following of the mode record.
#include "15_124.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4::mode;

namespace {

constexpr uint32_t query_option = global::camera_updating; // s16
constexpr uint32_t saved_first = global::saved_first_point;
constexpr uint32_t saved_second = global::saved_second_point;
constexpr uint32_t path_height = global::height_offset_set_150;
constexpr uint32_t anchor_source = global::sequence_object_link;
constexpr uint32_t first_path = 0x8032F048, second_path = 0x8032F178;

// A surface query (func_80381900 or func_80381264) at (x, y, z) with the surface word at `out`; f0.
float query(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, float x, float y, float z,
            uint32_t out) {
    set_fpr_bits(ctx, 12, fbits(x));
    set_fpr_bits(ctx, 14, fbits(y));
    set_gpr(ctx, reg::a2, fbits(z));
    set_gpr(ctx, reg::a3, out);
    slot(rdram, ctx);
    return get_f32(ctx, 0);
}
#define QUERY(name, x, y, z, out) query(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name], x, y, z, out)

// func_8029053C(M, -0x2000, 0x2000, -0x2000, 0x2000): the angle limiter of the sequences.
void limit_angles(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    StackFrame frame(ctx, 0x18);
    args(ctx, m, s16_word(-0x2000), 0x2000, s16_word(-0x2000));
    sw(rdram, frame.outgoing_arg(0), 0x2000);
    GVDA_CALL(func_8029053C);
}

// func_80378800(to, from).
void copy_call(uint8_t* rdram, velkor_context* ctx, uint32_t to, uint32_t from) {
    args(ctx, to, from);
    GVDA_CALL(func_80378800);
}

uint32_t anchor(uint8_t* rdram) { return lw(rdram, anchor_source) + 0xA0; }

} // namespace

// a0 = probe record S: the surfaces over and under the subject, first with the query option 1, then 0.
GVDA_FUNC(func_8028FC9C) {
    const uint32_t s = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const uint32_t found = frame.slot(0x2C);
    const uint16_t saved = lhu(rdram, query_option);
    sh(rdram, query_option, 1);
    const uint32_t p = subject_position(rdram);
    float h = QUERY(func_80381900, lwc1(rdram, p), lwc1(rdram, p + 4) + 10.0f, lwc1(rdram, p + 8), found);
    sh(rdram, s + 0x08, h != lwc1(rdram, 0x803373B4) ? lhu(rdram, lw(rdram, found)) : 0);
    h = QUERY(func_80381264, lwc1(rdram, p), lwc1(rdram, p + 4) - 10.0f, lwc1(rdram, p + 8), found);
    sh(rdram, s + 0x10, h != lwc1(rdram, 0x803373B8) ? lhu(rdram, lw(rdram, found)) : 0);
    sh(rdram, query_option, 0);
    swc1(rdram, s + 0x04, QUERY(func_80381900, lwc1(rdram, p), lwc1(rdram, p + 4) + 10.0f, lwc1(rdram, p + 8), s));
    swc1(rdram, s + 0x14,
         QUERY(func_80381264, lwc1(rdram, p), lwc1(rdram, p + 4) - 10.0f, lwc1(rdram, p + 8), s + 0x0C));
    set_fpr_bits(ctx, 12, lw(rdram, p));
    set_fpr_bits(ctx, 14, lw(rdram, p + 8));
    GVDA_CALL(func_80381BA0);
    swc1(rdram, s + 0x30, get_f32(ctx, 0));
    sh(rdram, query_option, saved);
}

// a0 = M: starts a sequence from the saved points.
GVDA_FUNC(func_80290104) {
    const uint32_t m = gpr(ctx, reg::a0);
    sh(rdram, sequence_frame, 0x8000);
    sb(rdram, m + 0x30, 0);
    copy_call(rdram, ctx, m + 0x04, saved_first);
    copy_call(rdram, ctx, m + 0x10, saved_second);
}

// a0 = M: v0 = the sequence frame counter, or 0x7FFF when func_80257640 gives 2.
GVDA_FUNC(func_802903B8) {
    const uint32_t m = gpr(ctx, reg::a0);
    args(ctx, m);
    GVDA_CALL(func_80257640);
    const bool ended = gpr(ctx, reg::v0) == 2;
    set_gpr(ctx, reg::v0, ended ? 0x7FFF : s16_word(lh(rdram, sequence_frame)));
}

// a0 = M: ends a sequence, saving M's points and the two distance words.
GVDA_FUNC(func_80290784) {
    const uint32_t m = gpr(ctx, reg::a0);
    copy_vec(rdram, saved_second, m + 0x10);
    copy_vec(rdram, saved_first, m + 0x04);
    sw(rdram, global::stored_distance_offsets, lw(rdram, global::distance_offset_0));
    sw(rdram, global::stored_distance_offsets_8033c844, lw(rdram, global::distance_offset_1));
}

GVDA_FUNC(func_80290E00) {
    const uint32_t m = gpr(ctx, reg::a0);
    set_call(rdram, ctx, m + 0x04, 85.0f, 826.0f, 250.0f);
    set_call(rdram, ctx, m + 0x10, -51.0f, 988.0f, -202.0f);
    limit_angles(rdram, ctx, m);
}

GVDA_FUNC(func_80290F1C) {
    const uint32_t m = gpr(ctx, reg::a0);
    schedule(rdram, ctx, 0x80290E74, m, 0, 0);
    schedule(rdram, ctx, 0x80290EB0, m, 0, -1);
    limit_angles(rdram, ctx, m);
}

// a0 = M: the path starts over, 150.0 above the anchor.
GVDA_FUNC(func_802911C8) {
    GVDA_CALL(func_802900E0);
    swc1(rdram, path_height, 150.0f);
}

// a0 = M: M's second point along the first path, its height eased toward the path's above the anchor.
GVDA_FUNC(func_802912B8) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const uint32_t point = frame.slot(0x24);
    follow_path(rdram, ctx, point, first_path);
    sw(rdram, m + 0x10, lw(rdram, point));
    sw(rdram, m + 0x18, lw(rdram, point + 8));
    const float target = lwc1(rdram, point + 4) + lwc1(rdram, lw(rdram, anchor_source) + 0xA4);
    ease(rdram, ctx, m + 0x14, target, 0.07f);
}

// a0 = M: the path sequence's schedule, then M's first point over the anchor.
GVDA_FUNC(func_80291354) {
    const uint32_t m = gpr(ctx, reg::a0);
    schedule(rdram, ctx, 0x802911C8, m, 0, 0);
    schedule(rdram, ctx, 0x80291208, m, 0, 299);
    schedule(rdram, ctx, 0x802912B8, m, 300, -1);
    schedule(rdram, ctx, 0x8029127C, m, 300, -1);
    const uint32_t a = anchor(rdram);
    sw(rdram, m + 0x04, lw(rdram, a));
    swc1(rdram, m + 0x08, lwc1(rdram, path_height) + lwc1(rdram, a + 4));
    sw(rdram, m + 0x0C, lw(rdram, a + 8));
    limit_angles(rdram, ctx, m);
}

// a0 = M: M's first point along the second path.
GVDA_FUNC(func_802914CC) { follow_path(rdram, ctx, gpr(ctx, reg::a0) + 0x04, second_path); }
