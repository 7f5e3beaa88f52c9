// Image table, index list, texture scales, grid partition and the empty functions.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <cmath>

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;

namespace {

// Registers images with one display-list record each, collects triangle indices, converts texture
// scales and sorts an object's members into a grid of cells. func_801A45E0 fills two tables under
// one index counted from 1, and the lookup and request functions read them with that index. The
// index list must be started with func_801A5B14 before anything is appended, because its base,
// count and capacity are shared words.
constexpr uint32_t image_count = g::data_801a8830;
constexpr uint32_t images = g::image_table;         // 0x801BB1B0, from index 1
constexpr uint32_t image_records = g::data_801bb1f0; // 0x801BB1F0, from index 1
constexpr uint32_t image_capacity = 15;              // indices 1..15 before the second table
constexpr uint32_t requested = g::data_801bb1a8, emitted = g::data_801bb1ac;
constexpr uint32_t list_base = g::hit_buffer, list_count = g::number_halfwords_recorded, list_capacity = g::data_801be910;
constexpr uint32_t scale_s = g::f12; // 0x801BB230, halfwords s and t
// The frame of 0x70 bytes in func_801A5A50 has 104 left from slot 0x08 on, so this limit can grow
// by no more than 4 without a larger frame.
constexpr uint32_t reverse_buffer = 100;
constexpr uint32_t cells = 16;

// Writes the first n register arguments into the argument area at the stack pointer; n may be at
// most 4, for a0 to a3.
void keep_args(uint8_t* rdram, velkor_context* ctx, int n) {
    const uint32_t sp = gpr(ctx, reg::sp);
    for (int i = 0; i < n; ++i) {
        sw(rdram, sp + 4 * static_cast<uint32_t>(i), gpr(ctx, reg::a0 + i));
    }
}

} // namespace

// Registers image a0 (format a1 29 or 31, size a2 33); v0 = its display-list record.
GVDA_FUNC(func_801A45E0) {
    const uint32_t image = gpr(ctx, reg::a0), format = gpr(ctx, reg::a1), size = gpr(ctx, reg::a2);
    if (format != 29 && format != 31) {
        fatal(rdram, ctx, 0x801B94A0);
        return;
    }
    if (size != 33) {
        fatal(rdram, ctx, 0x801B94BC);
        return;
    }
    const uint32_t n = lw(rdram, image_count) + 1;
    // Index 15 is the last usable one: images + 4 * 16 is already 0x801BB1F0, the first word of
    // the record table.
    if (n > image_capacity) {
        fatal(rdram, ctx, 0x801B94D8);
        return;
    }
    sw(rdram, image_count, n);
    sw(rdram, images + 4 * n, image);
    const uint32_t record = call_with(rdram, ctx, fn::func_8019E9F4, {7});
    if (record == 0) {
        fatal(rdram, ctx, 0x801B94D8);
        return;
    }
    GVDA_CALL(func_8019EBAC);
    sw(rdram, image_records + 4 * n, record);
    // Set last, because the func_8019EBAC call above may change v0.
    set_gpr(ctx, reg::v0, record);
}

// Reverses the a1 bytes at a0 in place.
GVDA_FUNC(func_801A5A50) {
    const uint32_t bytes = gpr(ctx, reg::a0);
    const uint32_t length = gpr(ctx, reg::a1);
    if (length > reverse_buffer) {
        // Swaps from both ends inwards without a buffer, leaving a middle byte in place. length -
        // 1 cannot wrap, since this branch needs more than 100 bytes.
        for (uint32_t i = 0, j = length - 1; i < j; ++i, --j) {
            const uint8_t c = lbu(rdram, bytes + i);
            sb(rdram, bytes + i, lbu(rdram, bytes + j));
            sb(rdram, bytes + j, c);
        }
        return;
    }
    StackFrame frame(ctx, 0x70);
    const uint32_t local = frame.slot(0x08);
    // Copying out in reverse and then back keeps unread bytes from being overwritten; length 0
    // changes nothing.
    for (uint32_t i = 0; i < length; ++i) {
        sb(rdram, local + i, lbu(rdram, bytes + length - 1 - i));
    }
    for (uint32_t i = 0; i < length; ++i) {
        sb(rdram, bytes + i, lbu(rdram, local + i));
    }
}

// Starts the index list at a0 with capacity a1.
GVDA_FUNC(func_801A5B14) {
    const uint32_t at = gpr(ctx, reg::a0);
    // These four bytes are cleared whatever the capacity, so the memory must hold at least two
    // halfwords.
    sh(rdram, at, 0);
    sh(rdram, at + 2, 0);
    sw(rdram, list_base, at);
    sw(rdram, list_capacity, gpr(ctx, reg::a1));
    sw(rdram, list_count, 0);
}

// Appends the halfword a0 to the index list; v0 = the new count.
GVDA_FUNC(func_801A5B44) {
    const int32_t count = lw_s(rdram, list_count);
    // A full list drops the value and returns the unchanged count: with capacity 6, a seventh
    // append returns 6 again.
    if (count >= lw_s(rdram, list_capacity)) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(count));
        return;
    }
    sh(rdram, lw(rdram, list_base) + 2 * static_cast<uint32_t>(count), static_cast<uint16_t>(gpr(ctx, reg::a0)));
    sw(rdram, list_count, static_cast<uint32_t>(count + 1));
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(count + 1));
}

// v0 = the number of triangles in the index list.
GVDA_FUNC(func_801A5B8C) { set_gpr(ctx, reg::v0, div32(lw_s(rdram, list_count), 3).lo); }

// v0 = the address of image a0.
GVDA_FUNC(func_801A5BF8) { set_gpr(ctx, reg::v0, lw(rdram, images + 4 * gpr(ctx, reg::a0))); }

// Requests image a0; its record is emitted when it differs from the one emitted last.
GVDA_FUNC(func_801A5C20) {
    const uint32_t index = gpr(ctx, reg::a0);
    // The request is recorded even when the image was the last one emitted and no record is sent.
    sw(rdram, requested, index);
    if (index != lw(rdram, emitted)) {
        call_with(rdram, ctx, fn::func_8019BF08, {lw(rdram, image_records + 4 * index)});
        sw(rdram, emitted, index);
    }
}

// The texture-coordinate scales from f12 and f14, times 512.
GVDA_FUNC(func_801A5C98) {
    const double s = static_cast<double>(get_f32(ctx, 12)) * 512.0;
    const double t = static_cast<double>(get_f32(ctx, 14)) * 512.0;
    // 1.0 is stored as 512 and 0.5 as 256. Only 16 bits are kept, so 128.0 gives 65536 and is
    // stored as 0.
    sh(rdram, scale_s, static_cast<uint16_t>(trunc_w(s)));
    sh(rdram, scale_s + 2, static_cast<uint16_t>(trunc_w(t)));
}

// The first word of the result a0 = the single a2 / 1024; v0 = a0.
GVDA_FUNC(func_801A5D64) {
    const uint32_t result = gpr(ctx, reg::a0);
    // The single arrives as raw bits in an integer register; 2048.0 becomes 2.0.
    const float x = bits_to_f32(gpr(ctx, reg::a2));
    swc1(rdram, result, static_cast<float>(static_cast<double>(x) / 1024.0));
    set_gpr(ctx, reg::v0, result);
}

// Partitions the members of object a0's group +0x1CC into a 16 x 16 grid of cells.
GVDA_FUNC(func_801A730C) {
    const uint32_t o = gpr(ctx, reg::a0);
    if (lw(rdram, o + 0x21C) == 0) {
        sw(rdram, o + 0x21C, call_with(rdram, ctx, fn::func_8017DA04, {0}));
    }
    call_with(rdram, ctx, fn::func_801970E8, {0x801B9824, o + 0xBC});
    const float min_x = lwc1(rdram, o + 0xBC), min_y = lwc1(rdram, o + 0xC0), min_z = lwc1(rdram, o + 0xC4);
    const float max_x = lwc1(rdram, o + 0xC8), max_y = lwc1(rdram, o + 0xCC), max_z = lwc1(rdram, o + 0xD0);
    // A sixteenth of the extent, where the sum equals the extent when min is at most 0 and max at
    // least 0. From -800 to 800 a cell is 100 wide.
    const float width = (std::fabs(min_x) + std::fabs(max_x)) * 0.0625f;
    const float depth = (std::fabs(min_z) + std::fabs(max_z)) * 0.0625f;
    StackFrame frame(ctx, 0x30);
    const uint32_t corners = frame.slot(0x18);
    float cz = min_z + depth / 2.0f;
    for (uint32_t row = 0; row < cells; ++row) {
        float cx = min_x + width / 2.0f;
        for (uint32_t column = 0; column < cells; ++column) {
            // Cells divide only x and z and keep the full height. With the same numbers, the first
            // centre is -750 and its cell spans -800 to -700.
            store_vec3(rdram, corners, {cx - width / 2.0f, min_y, cz - depth / 2.0f});
            store_vec3(rdram, corners + 12, {cx + width / 2.0f, max_y, cz + depth / 2.0f});
            const uint32_t cell = call_with(rdram, ctx, fn::func_8017C810, {0, corners, 0});
            call_with(rdram, ctx, fn::func_8017DC14, {lw(rdram, o + 0x21C), cell});
            sw(rdram, cell + 0x2C, call_with(rdram, ctx, fn::func_8017DA04, {0}));
            cx += width;
        }
        cz += depth;
    }
    for_each_member(rdram, lw(rdram, o + 0x21C), [&](uint32_t cell) {
        uint32_t tried = 0, added = 0;
        for_each_member(rdram, lw(rdram, o + 0x1CC), [&](uint32_t member) {
            ++tried;
            if (call_with(rdram, ctx, fn::func_8017EF9C, {member + 40, cell + 20}) != 0) {
                // A member joins each cell whose test returns nonzero, not just the first; this
                // mark records that it found at least one.
                sw(rdram, member + 0x18, 1);
                call_with(rdram, ctx, fn::func_8017DC14, {lw(rdram, cell + 0x2C), member});
                ++added;
            }
        });
        if (added != 0) {
            call_with(rdram, ctx, fn::func_8019B53C, {0x801A983C, tried, added});
        } else {
            call_with(rdram, ctx, fn::func_8017C010, {cell});
        }
    });
    // Runs after all cells, when the marks are final. This function does not clear them, so a mark
    // must be 0 on entry for an unplaced member to be caught.
    for_each_member(rdram, lw(rdram, o + 0x1CC), [&](uint32_t member) {
        if (lw(rdram, member + 0x18) == 0) {
            call_with(rdram, ctx, fn::func_801970E8, {0x801B9858, member});
            fatal(rdram, ctx, 0x801B9860);
        }
    });
}

// The empty functions.
GVDA_FUNC(func_801A3C20) {}
GVDA_FUNC(func_801A4924) {}
GVDA_FUNC(func_801A49F4) {}
GVDA_FUNC(func_801A7820) {}
// This one and those below still write their register arguments to the stack, so guest memory
// changes even though nothing else happens.
GVDA_FUNC(func_801A451C) { keep_args(rdram, ctx, 1); }
GVDA_FUNC(func_801A4564) { keep_args(rdram, ctx, 1); }
GVDA_FUNC(func_801A4934) { keep_args(rdram, ctx, 1); }
GVDA_FUNC(func_801A4A04) { keep_args(rdram, ctx, 1); }
GVDA_FUNC(func_801A5AD8) { keep_args(rdram, ctx, 1); }
GVDA_FUNC(func_801A5B00) { keep_args(rdram, ctx, 1); }
GVDA_FUNC(func_801A5BD4) { keep_args(rdram, ctx, 1); }
GVDA_FUNC(func_801A6F70) { keep_args(rdram, ctx, 1); }
GVDA_FUNC(func_801A72F8) { keep_args(rdram, ctx, 1); }
GVDA_FUNC(func_801A4A18) { keep_args(rdram, ctx, 1); }
GVDA_FUNC(func_801A4530) { keep_args(rdram, ctx, 4); }
